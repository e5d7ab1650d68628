// The external-scheduler option string of a job: the whole-string check that
// runs the six per-system checkers in a fixed order, the generic section
// extractor and its code texts, and the taking of the option out of a
// command line. Texts live in static 512-byte buffers; one check at a time.
#include "zuk.h"
#include "zuk.extsched.h"

#include <ctype.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "lib.initenv.h"
#include "lib.misc.h"

// Validates an external-scheduler option and removes it from an argument vector. extOptHandle
// finds the option, hands its value to extSyntaxChk and, if that passes, closes the gap in argv.
// extSyntaxChk loads the rows below from the configuration, runs the checkers and frees the row
// values again, so they last for one check. The reason for a failure is left in errStr, where
// extStrError finds it until the next check clears it. The extractors differ in where a section
// ends: extractExtschedOptions follows nested brackets, while extractBracketSection_ and
// getExtSchedOptions stop at the first ']'.
struct config_param extSchedParams[] = {
    {"ZOR_ENABLE_EXTSCHEDULER", NULL}, {"ZUK_RMS_MAXNUMRAILS", NULL}, {"ZUK_RMS_MAXPTILE", NULL},
    {"ZUK_RMS_MAXNUMNODES", NULL},     {"ZUK_PSET_MAXPTILE", NULL},   {NULL, NULL},
};

// Kept apart from extschedErrText because checkWholeString prints the text returned by
// extschedStrError into errStr, and snprintf must not read from the array it writes.
static char errStr[EXTSCHED_MSG_LEN];
static char extschedErrText[EXTSCHED_MSG_LEN];
static char sectionText[EXTSCHED_MSG_LEN];
// The option value found by extOptHandle; it is never cleared, so one
// process takes one option.
static char *savedExtOpt = NULL;

static const char *const EXT_CHK = "extSyntaxChk";

static void errStrf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
static void errStrf(const char *fmt, ...)
{
    // A text longer than errStr is cut to fit and stays terminated.
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(errStr, sizeof(errStr), fmt, ap);
    va_end(ap);
}

int extSectionStart_(const char *str, const char *at)
{
    // In "RMS[x]; PSET[y]" the walk back from PSET reaches ';', so a section starts there; in
    // "XPSET[y]" it stops at X and none does. p[-1] is read only once p == str is ruled out.
    const char *p = at;
    while (p > str && isSpaceChar_(p[-1]))
        p--;
    return p == str || p[-1] == ';';
}

char *extTrim_(char *s)
{
    // Leading space is skipped by moving the pointer, so a caller with heap text must keep the
    // original pointer for free. Trailing space is overwritten, so the text must be writable.
    while (isSpaceChar_(*s))
        s++;
    size_t n = strlen(s);
    while (n > 0 && isSpaceChar_(s[n - 1]))
        s[--n] = '\0';
    return s;
}

int extLimit_(struct config_param *table, const char *name, int dflt)
{
    int value = 0;
    return findExtParamValues(name, table, &value) == 1 && value >= 1 ? value : dflt;
}

int extractBracketSection_(const char *extsched, const char *pattern, char **text)
{
    if (extsched == NULL)
        return 0;
    if (text == NULL)
        return EXT_SECTION_BAD_ARGS;
    size_t plen = strlen(pattern);
    const char *from = extsched, *at;
    // Passes over a keyword inside another section. With "PSET[" and "RMS[PSET[a]];PSET[b]" the
    // first hit follows '[' and is rejected, the search resumes after the ']' behind a, and the
    // second hit follows ';', which gives "b".
    while ((at = strstr(from, pattern)) != NULL && !extSectionStart_(extsched, at)) {
        const char *close = strchr(at + plen, ']');
        if (close == NULL)
            return EXT_SECTION_LOST;
        from = close + 1;
    }
    if (at == NULL)
        return 0;
    const char *begin = at + plen, *close = strchr(begin, ']');
    if (close == NULL)
        return EXT_SECTION_NO_CLOSE;
    // The caller owns the copy and must free it, as checkSection_ does. An empty section gives an
    // empty string and 1, which differs from the 0 for no section.
    if ((*text = strndup(begin, (size_t)(close - begin))) == NULL)
        return EXT_SECTION_NO_MEMORY;
    return 1;
}

static int bracketsBalanced(const char *s, char open, char close)
{
    if (s == NULL)
        return 1;
    // Equal counts are not enough: "][" fails at its first character because depth drops to -1.
    // The NULL case above counts as balanced, so an absent option gets through chkBrackets.
    long depth = 0;
    for (; *s; s++) {
        if (*s == open)
            depth++;
        else if (*s == close && --depth < 0)
            return 0;
    }
    return depth == 0;
}

int matchBrackets(const char *s, char open, char close)
{
    return bracketsBalanced(s, open, close);
}

int chkBrackets(const char *s, char open, char close)
{
    // Unlike matchBrackets, this leaves a message in errStr on failure.
    if (bracketsBalanced(s, open, close))
        return 1;
    errStrf("%s: \"%c\" and \"%c\" are not properly matched in \"%s\".", "chkBrackets", open, close, s);
    return 0;
}

const char *extStrError(void)
{
    return errStr;
}

void removeQuotes(char *s)
{
    if (s == NULL)
        return;
    char *first = strchr(s, '"');
    if (first == NULL)
        return;
    // Only white space may precede the opening quote; a text such as a"b" is left unchanged.
    for (const char *p = s; p < first; p++)
        if (!isSpaceChar_(*p))
            return;
    char *last = strrchr(s, '"');
    // The last quote goes only if nothing but white space follows it, so "a" b becomes a" b. With
    // a single quote in the string, first and last coincide and just that one is removed.
    if (last != first) {
        const char *p = last + 1;
        while (isSpaceChar_(*p))
            p++;
        if (*p == '\0')
            *last = '\0';
    }
    // Source and destination overlap, hence memmove; the extra byte is the terminator.
    memmove(s, first + 1, strlen(first + 1) + 1);
}

static void releaseExtSchedParams(void)
{
    // The pointers are reset after the free so that no row refers to released text when the next
    // check loads the table.
    for (struct config_param *row = extSchedParams; row->paramName != NULL; row++) {
        free(row->paramValue);
        row->paramValue = NULL;
    }
}

// CPUSET's record could not be made: the check fails with no text.
#define CPUSET_NO_RECORD (-1000)

static int runCpuset(char *s)
{
    cpusetExtSchedOpt *opt = createCpusetExtSchedOptObj();
    if (opt == NULL) {
        // The reason goes to the log; the special code then selects the empty text in extCheckers.
        zo_syslog(LOG_ERR, "%s: %s() failed.", EXT_CHK, "createCpusetExtSchedOptObj()");
        return CPUSET_NO_RECORD;
    }
    int rc = cpusetSyntaxCheck(s, opt);
    freeCpusetExtSchedOptObj(opt);
    return rc;
}

// The six checkers in their order, each on the whole string, with the text
// of a failure.
static const struct {
    // A negative result ends the run. Zero, which slurmSyntaxCheck gives for a string without its
    // section, lets the next checker look at the same string.
    int (*check)(char *s);
    const char *(*text)(int code);
} extCheckers[] = {
    {runCpuset, [](int code) { return code == CPUSET_NO_RECORD ? "" : cpusetStrError(); }},
    {[](char *s) { return rmsSyntaxCheck(s, extSchedParams); }, [](int) { return getRmsErrStr(); }},
    {[](char *s) { return psetSyntaxCheck(s, NULL, extSchedParams); }, psetStrError},
    {[](char *s) { return slurmSyntaxCheck(s, NULL); }, extschedStrError},
    {[](char *s) { return crayX1SyntaxCheck(s, NULL, extSchedParams); }, crayX1StrError},
    {[](char *s) { return craylinuxSyntaxCheck(s, NULL, extSchedParams); }, craylinuxStrError},
};

static int checkWholeString(char *extsched)
{
    // strnlen stops one character past the limit, so an overlong string is refused without being
    // read to its end.
    if (extsched != NULL && strnlen(extsched, EXTSCHED_MAX_LEN + 1) > EXTSCHED_MAX_LEN) {
        errStrf("%s: extsched option is too long.", EXT_CHK);
        return 0;
    }
    // Must come before the checkers, which receive these rows. extSyntaxChk frees the values after
    // the early returns below as well.
    if (initenv_(extSchedParams, trustedGetenv_("ZOR_ENVDIR")) < 0) {
        errStrf("%s: Unable to open file zor.conf.", EXT_CHK);
        return 0;
    }
    const char *on = extSchedParams[EXTSCHED_ENABLE].paramValue;
    // A missing row value counts as disabled, and the check then fails even when extsched is NULL.
    if (on == NULL || (strcasecmp(on, "y") != 0 && strcasecmp(on, "yes") != 0)) {
        errStrf("     %s: ZOR_ENABLE_EXTSCHEDULER not enabled in zor.conf.", EXT_CHK);
        return 0;
    }
    if (!chkBrackets(extsched, '[', ']'))
        return 0;
    // Edits the caller's buffer, so the checkers and later users of the same pointer see the
    // unquoted text.
    removeQuotes(extsched);
    for (const auto &checker : extCheckers) {
        int rc = checker.check(extsched);
        if (rc < 0) {
            // The first failing checker decides the message; those after it do not run.
            snprintf(errStr, sizeof(errStr), "%s", checker.text(rc));
            return 0;
        }
    }
    return 1;
}

int extSyntaxChk(char *extsched)
{
    if (logclass & LC_TRACE)
        zo_syslog(LOG_DEBUG, "%s, Entering this routine ...", EXT_CHK);
    // Without this, a failure that sets no text would show the message of an earlier check.
    errStr[0] = '\0';
    int rc = checkWholeString(extsched);
    releaseExtSchedParams();
    return rc;
}

static const char *optionValue(char **argv, int i, int *consumed)
{
    const char *arg = argv[i];
    if (strcmp(arg, "-extsched") == 0 || strcmp(arg, "-ext") == 0) {
        *consumed = 2;
        return argv[i + 1];
    }
    *consumed = 1;
    // The joined form: "-extschedSLURM[]" yields "SLURM[]" after 9 characters, "-extSLURM[]" after
    // 4. The long name is tested first because it begins with the short one.
    return arg + (strncmp(arg, "-extsched", 9) == 0 ? 9 : 4);
}

int extOptHandle(int *argc, char **argv, char **extsched)
{
    // A value that is already set wins: options in argv bring one warning and stay where they are.
    if (*extsched != NULL) {
        for (int i = 1; i < *argc - 1; i++)
            if (strncmp(argv[i], "-ext", 4) == 0) {
                fprintf(stderr, "%s.\n",
                        "\"-extsched\" options are defined both in command line and script file. \"-extsched\" "
                        "options in the script file will be ignored");
                break;
            }
        return 0;
    }
    // The bound keeps the last argument out of the search, so argv[i + 1] exists for a two-word
    // option. After a removal i stays, as the next argument has moved into its slot: with *argc 5
    // and i 1, a two-word option leaves 3 and the old argv[3] at 1.
    for (int i = 1; i < *argc - 1;) {
        if (strncmp(argv[i], "-ext", 4) != 0) {
            i++;
            continue;
        }
        if (savedExtOpt != NULL) {
            fprintf(stderr, ". %s.\n", "The -extsched/-ext option was used more than once. Job not submitted");
            return -1;
        }
        int consumed = 0;
        const char *value = optionValue(argv, i, &consumed);
        if (consumed == 2 && value[0] == '-') {
            fprintf(stderr, ". %s.\n", "-extsched/-ext: Missing external scheduling definition. Job not submitted.");
            return -1;
        }
        // No copy is made, so *extsched ends up pointing into the argument text, which must
        // outlive its use.
        savedExtOpt = const_cast<char *>(value);
        if (!extSyntaxChk(savedExtOpt)) {
            fprintf(stderr, "%s\n", extStrError());
            fprintf(stderr, "Extsched option syntax error");
            return -1;
        }
        // The terminating null entry moves down with the rest.
        for (int j = i; j + consumed <= *argc; j++)
            argv[j] = argv[j + consumed];
        *argc -= consumed;
    }
    *extsched = savedExtOpt;
    return 0;
}

int extractExtschedOptions(char **text, const char *keyword, const char *extsched)
{
    if (extsched == NULL)
        return 0;
    if (text == NULL || keyword == NULL)
        return -3;
    char pattern[EXTSCHED_MSG_LEN];
    snprintf(pattern, sizeof(pattern), "%s[", keyword);
    size_t plen = strlen(pattern);
    const char *at = strstr(extsched, pattern);
    while (at != NULL && !extSectionStart_(extsched, at))
        at = strstr(at + plen, pattern);
    if (at == NULL)
        return 0;
    const char *begin = at + plen;
    // Starts at 1 for the bracket that the pattern has consumed. "SLURM[nodelist=a[1-3,5]]" thus
    // gives "nodelist=a[1-3,5]", where stopping at the first ']' would lose the end.
    long depth = 1;
    const char *p = begin;
    for (; *p; p++) {
        if (*p == '[')
            depth++;
        else if (*p == ']' && --depth == 0)
            break;
    }
    if (depth != 0)
        return -4;
    if ((*text = strndup(begin, (size_t)(p - begin))) == NULL)
        return -2;
    return 1;
}

static const struct {
    int code;
    const char *text;
} extschedTexts[] = {
    {-1, "External scheduler options syntax error"},
    {-2, "Failed to allocate memory"},
    {-3, "Incorrect function parameters"},
    {-4, "Syntax error, square brackets are mismatched"},
    {-5, "Syntax error, same external scheduler option keyword is specified more than once"},
    {-6, "Syntax error, external scheduler option does not follow \"keyword=value\" format"},
    {-51, "Syntax error, unknown SLURM option"},
    {-52, "Syntax error, duplicated SLURM options specified"},
    {-53, "Syntax error, incorrect SLURM option for NODES"},
    {-54, "Syntax error, incorrect SLURM option for MINCPUS"},
    {-55, "Syntax error, incorrect SLURM option for MEM"},
    {-56, "Syntax error, incorrect SLURM option for TMP"},
    {-57, "Syntax error, incorrect SLURM option for CONSTRAINT"},
    {-58, "Syntax error, incorrect SLURM option for NODELIST"},
    {-59, "Syntax error, incorrect SLURM option for EXCLUDE"},
    {-60, "Syntax error, incorrect SLURM option for CONTIGUOUS"},
};

const char *extschedStrError(int code)
{
    // A code that is not in the table gives an empty text, and the next call overwrites the
    // buffer.
    extschedErrText[0] = '\0';
    for (const auto &row : extschedTexts)
        if (row.code == code)
            snprintf(extschedErrText, sizeof(extschedErrText), "%s", row.text);
    return extschedErrText;
}

const char *getExtSchedOptions(const char *extsched, const char *keyword)
{
    static const char fn[] = "getExtSchedOptions";
    if (logclass & LC_TRACE)
        zo_syslog(LOG_DEBUG, "%s:Entering ...", fn);
    // The 2 allows for the brackets: for "SLURM" the string needs at least the 7 characters of
    // "SLURM[]".
    if (extsched == NULL || keyword == NULL || keyword[0] == '\0' || extsched[0] == '\0' ||
        strlen(extsched) < strlen(keyword) + 2)
        return NULL;
    if (!matchBrackets(extsched, '[', ']'))
        return NULL;
    char pattern[EXTSCHED_MSG_LEN];
    snprintf(pattern, sizeof(pattern), "%s[", keyword);
    const char *at = strstr(extsched, pattern);
    if (at == NULL || !extSectionStart_(extsched, at)) {
        if (logclass & LC_TRACE)
            zo_syslog(LOG_DEBUG, "%s: No option string for integration %s  was found", fn, keyword);
        return NULL;
    }
    const char *begin = at + strlen(pattern), *close = strchr(begin, ']');
    if (close == NULL) {
        if (logclass & LC_TRACE)
            zo_syslog(LOG_DEBUG, "%s: square brackets do not match.", fn);
        return NULL;
    }
    size_t n = (size_t)(close - begin);
    // A section that does not fit is cut to the buffer, leaving room for the terminator.
    if (n > sizeof(sectionText) - 1)
        n = sizeof(sectionText) - 1;
    memcpy(sectionText, begin, n);
    sectionText[n] = '\0';
    if (logclass & LC_TRACE)
        zo_syslog(LOG_DEBUG, "%s:The integration %s option string is %s", fn, keyword, sectionText);
    // Points to static storage: the caller must not free it and must copy it before a later call
    // replaces it.
    return sectionText;
}
