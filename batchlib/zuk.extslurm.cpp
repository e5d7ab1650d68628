// The SLURM checker of the external-scheduler option string: the SLURM[...]
// section, cut out with its nested brackets, as ';'-separated keyword=value
// options: node counts and ranges, numbers, a constraint expression, node
// lists with bracketed ranges (a[1-3,5]) and a yes/no value.
#include "zuk.h"
#include "zuk.extsched.h"

#include <ctype.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "lib.misc.h"

// A working copy of a value without its surrounding white space. state is
// what the value checks give before looking at it: -3 without a value, -2
// when memory runs out, 0 for white space only, else 1.
struct trimmedCopy {
    // copy is the allocation, while text may point past its leading space, so copy is what gets
    // freed. Members are initialised in declaration order, and text depends on copy and state on
    // text, so the three must keep this order.
    char *copy;
    char *text;
    int state;
    explicit trimmedCopy(const char *value)
        : copy(value != NULL ? putstr_(value) : NULL), text(copy != NULL ? extTrim_(copy) : NULL),
          state(value == NULL ? -3 : text == NULL ? -2 : text[0] == '\0' ? 0 : 1)
    {
    }
    ~trimmedCopy() { free(copy); }
    // Copying is ruled out because two objects would free the same buffer.
    trimmedCopy(const trimmedCopy &) = delete;
    trimmedCopy &operator=(const trimmedCopy &) = delete;
};

int isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

int check_int(int *out, const char *value)
{
    trimmedCopy v(value);
    if (v.state != 1)
        return v.state;
    uint64_t n = 0;
    // A sign or inner space is no digit and gives -1. The limit is tested before the digit is
    // added: with n at most (INT64_MAX - digit) / 10, n * 10 + digit cannot pass INT64_MAX.
    for (const char *p = v.text; *p; p++) {
        if (!isdigit((unsigned char)*p) || n > (uint64_t)(INT64_MAX - (*p - '0')) / 10)
            return -1;
        n = n * 10 + (uint64_t)(*p - '0');
    }
    if (out != NULL)
        *out = (int)(uint32_t)n;
    return 1;
}

int check_range_exp(int *lo, int *hi, const char *text)
{
    trimmedCopy v(text);
    if (v.state != 1)
        return v.state;
    char *dash = strchr(v.text, '-');
    int first = 0, second = 0;
    if (dash == NULL) {
        if (check_int(&first, v.text) != 1)
            return -1;
        // A lone number sets lo and leaves hi alone, so nodes=4 gives nodesMin 4 and nodesMax 0.
        if (lo != NULL)
            *lo = first;
        return 1;
    }
    *dash = '\0';
    // Both ends must be present and in order: "2-4" gives 2 and 4, while "4-2", "2-" and "-4"
    // fail. Nothing is stored until both have passed.
    if (check_int(&first, v.text) != 1 || check_int(&second, dash + 1) != 1 || first > second)
        return -1;
    if (lo != NULL)
        *lo = first;
    if (hi != NULL)
        *hi = second;
    return 1;
}

int check_nodes(int *min, int *max, const char *value)
{
    if (min == NULL || max == NULL || value == NULL)
        return -3;
    // A non-zero field means that nodes was given before, which is why the record must start out
    // zeroed.
    if (*min != 0 || *max != 0)
        return -52;
    int rc = check_range_exp(min, max, value);
    if (rc < 0)
        return -53;
    // An empty value is recorded as -1 in both fields, so a second nodes option still meets
    // non-zero fields and is refused.
    if (rc == 0)
        *min = *max = -1;
    return 1;
}

int check_single_node_name(const char *text)
{
    trimmedCopy v(text);
    if (v.state != 1)
        return v.state;
    for (const char *p = v.text; *p; p++)
        if (!isalnum((unsigned char)*p) && *p != '_' && *p != '-')
            return -1;
    return 1;
}

int check_range_exp_list(const char *text)
{
    trimmedCopy v(text);
    if (v.state != 1)
        return v.state;
    char *save = NULL;
    // strtok_r keeps its position in save, so this split can run inside the one in check_node_list
    // without disturbing it. Empty pieces are passed over: "1-3,,5" is checked as 1-3 and 5.
    for (char *piece = strtok_r(v.text, ",", &save); piece != NULL; piece = strtok_r(NULL, ",", &save)) {
        int rc = check_range_exp(NULL, NULL, piece);
        if (rc < 0)
            return rc;
    }
    return 1;
}

static int storeOption(char **out, const char *value)
{
    // On failure *out is left as it was.
    char *copy = putstr_(value);
    if (copy == NULL)
        return -2;
    *out = copy;
    return 1;
}

int check_constraint(char **out, const char *value)
{
    if (out == NULL || value == NULL)
        return -3;
    if (*out != NULL)
        return -52;
    trimmedCopy v(value);
    // An empty value stores a marker string instead of leaving NULL, so the option still counts as
    // given.
    if (v.state <= 0)
        return v.state < 0 ? v.state : storeOption(out, EXTSCH_OPTION_DISABLE);
    char *piece = v.text;
    // Checks the names between operators: "a&b|c" tests a and b here and c after the loop. An
    // empty name before an operator makes check_single_node_name return 0, which fails.
    for (char *sep; (sep = strpbrk(piece, "|&")) != NULL; piece = sep + 1) {
        *sep = '\0';
        if (check_single_node_name(piece) != 1)
            return -57;
    }
    if (piece[0] != '\0' && check_single_node_name(piece) != 1)
        return -57;
    // Stores the value as given, since the working copy has been cut up at its operators.
    return storeOption(out, value);
}

static int isNodeName(const char *name)
{
    // Moves past leading space so that name[0] is the first real character; a name that begins
    // with a digit or '-' is refused.
    while (isspace((unsigned char)*name))
        name++;
    return check_single_node_name(name) == 1 && isLetter(name[0]);
}

// One item of a node list; inBracket carries an open a[... across items.
static int nodeListItem(char *item, int *inBracket)
{
    // The caller splits at commas, so "a[1-3,5]" arrives as "a[1-3" and "5]". The first sets
    // *inBracket and has its name and 1-3 checked; the second finds the flag set, clears it at ']'
    // and checks 5 as a range.
    char *open = strchr(item, '[');
    if (open != NULL) {
        if (*inBracket)
            return -4;
        *inBracket = 1;
        *open = '\0';
        char *range = open + 1, *close = strchr(range, ']');
        if (close != NULL) {
            *inBracket = 0;
            // Nothing may follow the closing bracket here, so "a[1]b" fails.
            if (close[1] != '\0')
                return -1;
            *close = '\0';
        }
        return isNodeName(item) && check_range_exp_list(range) == 1 ? 1 : -1;
    }
    char *close = strchr(item, ']');
    if (*inBracket) {
        if (close != NULL) {
            *inBracket = 0;
            *close = '\0';
        }
        return check_range_exp_list(item) == 1 ? 1 : -1;
    }
    return close == NULL && isNodeName(item) ? 1 : -1;
}

int check_node_list(char **out, const char *value)
{
    if (out == NULL || value == NULL)
        return -3;
    trimmedCopy v(value);
    if (v.state <= 0)
        return v.state < 0 ? v.state : storeOption(out, EXTSCH_OPTION_DISABLE);
    int inBracket = 0;
    char *save = NULL;
    for (char *item = strtok_r(v.text, ",", &save); item != NULL; item = strtok_r(NULL, ",", &save)) {
        item = extTrim_(item);
        if (item[0] == '\0')
            continue;
        int rc = nodeListItem(item, &inBracket);
        if (rc != 1)
            return rc;
    }
    return storeOption(out, value);
}

// A number option: given once; digits are stored, an empty value as -1.
static int numberOption(int *field, const char *value, int fault)
{
    if (*field != 0)
        return -52;
    int n = 0, rc = check_int(&n, value);
    if (rc < 0)
        return fault;
    *field = rc == 0 ? -1 : n;
    return 1;
}

static int nodeListOption(char **field, const char *value, int fault)
{
    // Tested here because any failure of check_node_list, its own duplicate code included, is
    // turned into fault below.
    if (*field != NULL)
        return -52;
    return check_node_list(field, value) == 1 ? 1 : fault;
}

static int slurmOption(slurmExtOptions *rec, const char *keyword, const char *value)
{
    if (strcasecmp(keyword, "nodes") == 0)
        return check_nodes(&rec->nodesMin, &rec->nodesMax, value);
    if (strcasecmp(keyword, "mincpus") == 0)
        return numberOption(&rec->mincpus, value, -54);
    if (strcasecmp(keyword, "mem") == 0)
        return numberOption(&rec->mem, value, -55);
    if (strcasecmp(keyword, "tmp") == 0)
        return numberOption(&rec->tmp, value, -56);
    if (strcasecmp(keyword, "constraint") == 0)
        return check_constraint(&rec->constraint, value) == 1 ? 1 : -57;
    if (strcasecmp(keyword, "nodelist") == 0)
        return nodeListOption(&rec->nodelist, value, -58);
    if (strcasecmp(keyword, "exclude") == 0)
        return nodeListOption(&rec->exclude, value, -59);
    if (strcasecmp(keyword, "contiguous") == 0) {
        if (rec->contiguous != 0)
            return -52;
        // No and an empty value are stored as -1 and yes as 1, which leaves 0 to mean that the
        // option was not given.
        if (value[0] == '\0' || strcasecmp(value, "no") == 0)
            rec->contiguous = -1;
        else if (strcasecmp(value, "yes") == 0)
            rec->contiguous = 1;
        else
            return -60;
        return 1;
    }
    return -51;
}

int parseSlurmExtOptions(const char *sectionText, slurmExtOptions *rec)
{
    if (sectionText == NULL || rec == NULL)
        return -3;
    trimmedCopy v(sectionText);
    // State 0 goes on: an empty section has no pieces to split, so "SLURM[]" returns 1.
    if (v.state < 0)
        return v.state;
    int rc = 1;
    char *save = NULL;
    for (char *piece = strtok_r(v.text, ";", &save); piece != NULL && rc == 1;
         piece = strtok_r(NULL, ";", &save)) {
        piece = extTrim_(piece);
        if (piece[0] == '\0')
            continue;
        // The first '=' separates keyword and value; later ones stay in the value.
        char *eq = strchr(piece, '=');
        if (eq == NULL)
            return -6;
        *eq = '\0';
        rc = slurmOption(rec, extTrim_(piece), extTrim_(eq + 1));
    }
    // After a failure rec may still own strings from earlier options, so the caller releases it on
    // both outcomes, as checkSection_ does.
    return rc;
}

static char *copyPresent(const char *s)
{
    return s != NULL ? putstr_(s) : NULL;
}

void setSlurmExtOptions(slurmExtOptions *out, const slurmExtOptions *rec)
{
    if (out == NULL || rec == NULL)
        return;
    *out = *rec;
    // The structure copy shares rec's strings, and checkSection_ frees those right afterwards, so
    // out needs its own. Strings that out held before are not released here.
    out->constraint = copyPresent(rec->constraint);
    out->nodelist = copyPresent(rec->nodelist);
    out->exclude = copyPresent(rec->exclude);
}

void freeSlurmExtOptions(slurmExtOptions *rec)
{
    if (rec == NULL)
        return;
    free(rec->constraint);
    free(rec->nodelist);
    free(rec->exclude);
    // Cleared pointers make a second call harmless.
    rec->constraint = rec->nodelist = rec->exclude = NULL;
}

int slurmSyntaxCheck(const char *extsched, slurmExtOptions *out)
{
    if (logclass & (LC_HPC | LC_TRACE))
        zo_syslog(LOG_DEBUG, "%s: entering ...", "slurmSyntaxCheck");
    // The lambda puts the extractor's arguments in the order checkSection_ uses. The result is 0
    // without a SLURM section, 1 for a valid one and otherwise a negative code for
    // extschedStrError.
    return checkSection_(
        extsched, out, [](const char *s, char **text) { return extractExtschedOptions(text, "SLURM", s); },
        parseSlurmExtOptions, setSlurmExtOptions, freeSlurmExtOptions);
}
