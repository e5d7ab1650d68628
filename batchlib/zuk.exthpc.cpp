// The RMS, PSET, X1 and CRAYLINUX checkers of the external-scheduler option
// string. RMS parses into a scratch record it discards and keeps its text in
// rmsErrStr; the other three follow the common shape (extract the section,
// parse, copy out on success) and format their code texts on demand.
#include "zuk.h"
#include "zuk.extsched.h"

#include <ctype.h>
#include <errno.h>
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "lib.misc.h"

#define RMS_DEFAULT_MAXNUMRAILS 32
#define RMS_DEFAULT_MAXPTILE 32
#define RMS_DEFAULT_MAXNUMNODES 1024
#define PSET_DEFAULT_MAXPTILE 64
#define PSET_MAX_CELL_ID 127
#define RMS_BASE_MAX 256

enum rmsScheme { RMS_SCHEME_SLOAD = 1, RMS_SCHEME_SNODE = 2, RMS_SCHEME_MCONT = 3 };
// Values repeat across two fields: RMS_PTILE and RMS_NODES go into allocKind, RMS_RAILS and
// RMS_RAILMASK into railKind, so a bare 1 or 2 means nothing without its field.
enum rmsKind { RMS_PTILE = 1, RMS_NODES = 2, RMS_RAILS = 1, RMS_RAILMASK = 2 };

// parseRmsOptions empties this on entry and rmsSyntaxCheck fills it on failure, so a direct call
// to parseRmsOptions yields a code but no text. The buffer is shared by all callers, and a later
// check overwrites it.
static char rmsErrStr[EXTSCHED_MSG_LEN];

// The table ends at the entry whose paramName is NULL. Names compare with case, the first match
// wins, and the result points at the table's own value rather than a copy.
const char *getParamValue(struct config_param *table, const char *name)
{
    if (table == NULL || name == NULL)
        return NULL;
    for (; table->paramName != NULL; table++)
        if (strcmp(table->paramName, name) == 0)
            return table->paramValue;
    return NULL;
}

// Returns 1 when a value was stored and 0 when the name is absent or its value is empty; on 0
// *value is untouched, so a caller may preset a default.
int findExtParamValues(const char *name, struct config_param *table, int *value)
{
    if (name == NULL || table == NULL || value == NULL)
        return 0;
    const char *v = getParamValue(table, name);
    if (v == NULL || v[0] == '\0')
        return 0;
    // Reading in 64 bits lets the next line clamp instead of wrap: "3000000000" becomes INT_MAX.
    // Reading stops at the first character that is not a digit, so "64k" gives 64.
    long long n = strtoll(v, NULL, 10);
    *value = n > INT_MAX ? INT_MAX : n < INT_MIN ? INT_MIN : (int)n;
    return 1;
}

// A 32-bit number written in decimal, "0x" hexadecimal or leading-0 octal,
// with white space and a sign before it and nothing but white space after.
static int readNumber(const char *text, int *out, int trailingWhiteOk)
{
    // strtoll sets errno on overflow but does not clear it on success, so a leftover ERANGE would
    // otherwise reject a good number.
    errno = 0;
    char *end = NULL;
    // Base 0 picks the radix from the prefix: "010" is 8, "0x10" is 16 and "10" is 10.
    long long n = strtoll(text, &end, 0);
    if (end == text || errno == ERANGE || n < INT32_MIN || n > INT32_MAX)
        return 0;
    while (trailingWhiteOk && isSpaceChar_(*end))
        end++;
    if (*end != '\0')
        return 0;
    *out = (int)n;
    return 1;
}

// Returns 1 when accepted, -1 for a NULL argument, -2 for text that is no number and -3 outside
// min..max, both ends included. An empty value is accepted too but leaves *out as it was, so the
// caller has to initialise it.
int verifyFieldWithDigits(const char *value, int min, int max, int *out)
{
    if (out == NULL || value == NULL)
        return -1;
    if (value[0] == '\0')
        return 1;
    // Parsed into a local so that a number out of range does not reach *out.
    int n = 0;
    if (!readNumber(value, &n, 1))
        return -2;
    if (n < min || n > max)
        return -3;
    *out = n;
    return 1;
}

const char *getRmsErrStr(void)
{
    return rmsErrStr;
}

// Inclusive upper bounds, gathered once per parse and handed to rmsPiece for each piece.
struct rmsLimits {
    int rails, ptile, nodes;
};

// One keyword=value piece of an RMS text; 0 when it passes, else its code.
// inSection tells whether an unknown keyword is a fault.
static int rmsPiece(char *piece, rmsExtOptions *rec, const rmsLimits &lim, int inSection, int *schemes,
                    int seenKinds[4])
{
    while (isSpaceChar_(*piece))
        piece++;
    char *value = strchr(piece, '=');
    if (value != NULL) {
        // Strips white space between the keyword and '=', so "nodes = 4" compares as "nodes". The
        // space left before the 4 is harmless because strtoll skips it.
        char *k = value;
        *value++ = '\0';
        while (k > piece && isSpaceChar_(k[-1]))
            *--k = '\0';
    }
    static const struct {
        const char *name;
        int scheme;
    } schemeWords[] = {{"ALPHASC_MCONT", RMS_SCHEME_MCONT},
                       {"RMS_MCONT", RMS_SCHEME_MCONT},
                       {"RMS_SLOAD", RMS_SCHEME_SLOAD},
                       {"RMS_SNODE", RMS_SCHEME_SNODE}};
    for (const auto &w : schemeWords)
        if (strcmp(piece, w.name) == 0) {
            // The count goes up even when the same word is repeated, so "RMS_SLOAD;RMS_SLOAD" ends
            // as -14 in parseRmsOptions just as two different schemes do.
            rec->scheme = w.scheme;
            (*schemes)++;
            return 0;
        }
    // Each row names the record fields to fill through member pointers. rails and railmask share
    // railValue, ptile and nodes share allocValue, and the kind field tells which keyword wrote
    // the number. noValue answers a missing '=', badValue a number that does not parse or fit.
    static const struct {
        const char *name;
        int rmsExtOptions::*kind;
        int kindValue;
        int rmsExtOptions::*number;
        int noValue, badValue, seenSlot;
    } numberWords[] = {
        {"rails", &rmsExtOptions::railKind, RMS_RAILS, &rmsExtOptions::railValue, -10, -6, 0},
        {"railmask", &rmsExtOptions::railKind, RMS_RAILMASK, &rmsExtOptions::railValue, -11, -7, 1},
        {"ptile", &rmsExtOptions::allocKind, RMS_PTILE, &rmsExtOptions::allocValue, -9, -5, 2},
        {"nodes", &rmsExtOptions::allocKind, RMS_NODES, &rmsExtOptions::allocValue, -8, -4, 3},
    };
    // Both arrays are indexed by seenSlot, so their order has to follow the rows above. railmask
    // takes the whole int range because it is a bit pattern, not a count.
    const int lower[] = {1, INT_MIN, 1, 1}, upper[] = {lim.rails, INT_MAX, lim.ptile, lim.nodes};
    for (const auto &w : numberWords) {
        if (strcmp(piece, w.name) != 0)
            continue;
        // Kind and slot are set before the number is checked, so a failed parse leaves the record
        // partly filled.
        rec->*w.kind = w.kindValue;
        // The flags are needed because a later piece overwrites kind and number. "nodes=4;ptile=2"
        // sets slots 3 and 2 and is refused after the loop with -2, while "nodes=4;nodes=8" sets
        // slot 3 alone and keeps 8.
        seenKinds[w.seenSlot] = 1;
        // -1 can only mean a NULL value here, since the field address is valid. With a rails limit
        // of 32, "rails" gives -10, "rails=33" gives -6, and "rails=" passes with the number
        // unchanged.
        int rc = verifyFieldWithDigits(value, lower[w.seenSlot], upper[w.seenSlot], &(rec->*w.number));
        if (rc == -1)
            return w.noValue;
        if (rc < 0)
            return w.badValue;
        return 0;
    }
    if (strcmp(piece, "base") == 0) {
        if (value == NULL)
            return -12;
        // At most 255 characters pass, which leaves room for the terminator within RMS_BASE_MAX.
        if (strlen(value) >= RMS_BASE_MAX)
            return -13;
        rec->hasBase = 1;
        snprintf(rec->base, sizeof(rec->base), "%s", value);
        return 0;
    }
    // Outside RMS[] the pieces come from the whole option string, where an unknown word may belong
    // to another scheduler, so it is passed over instead of refused.
    if (inSection)
        return -1;
    if (logclass & LC_TRACE)
        zo_syslog(LOG_DEBUG2, "%s: ignore syntax check for <%s>", "parseRmsOptions", piece);
    return 0;
}

// Returns 1 for valid RMS options, 0 when there are none to judge, and a negative code otherwise.
// Options are read from an RMS[...] section, or from the bare string if no section is found.
int parseRmsOptions(const char *extsched, rmsExtOptions *rec, struct config_param *table)
{
    if (logclass & LC_TRACE)
        zo_syslog(LOG_DEBUG, "%s, Entering this routine ...", "parseRmsOptions");
    rmsErrStr[0] = '\0';
    if (extsched == NULL || rec == NULL || table == NULL)
        return 0;
    const rmsLimits lim = {extLimit_(table, "ZUK_RMS_MAXNUMRAILS", RMS_DEFAULT_MAXNUMRAILS),
                           extLimit_(table, "ZUK_RMS_MAXPTILE", RMS_DEFAULT_MAXPTILE),
                           extLimit_(table, "ZUK_RMS_MAXNUMNODES", RMS_DEFAULT_MAXNUMNODES)};
    const char *at = strstr(extsched, "RMS[");
    int inSection = at != NULL && extSectionStart_(extsched, at);
    char *text;
    if (inSection) {
        const char *begin = at + 4;
        while (isSpaceChar_(*begin))
            begin++;
        // The first ']' closes the section; text after it is not looked at. A missing bracket
        // gives -22, and a section holding nothing but white space passes at once with 1.
        const char *close = *begin != '\0' ? strchr(begin, ']') : NULL;
        if (close == NULL)
            return -22;
        if (close == begin)
            return 1;
        // The pieces are cut in place by strtok_r and rmsPiece, so they work on a private copy and
        // extsched stays intact.
        text = strndup(begin, (size_t)(close - begin));
        if (text == NULL)
            return -21;
    } else if ((text = putstr_(extsched)) == NULL) {
        return 0;
    }
    // Slots: rails, railmask, ptile, nodes.
    int schemes = 0, seenKinds[4] = {0, 0, 0, 0}, rc = 0;
    char *save = NULL;
    // The first failing piece ends the walk, so its code is the one reported. strtok_r folds runs
    // of ';', so "a;;b" yields two pieces.
    for (char *p = strtok_r(text, ";", &save); p != NULL && rc == 0; p = strtok_r(NULL, ";", &save))
        rc = rmsPiece(p, rec, lim, inSection, &schemes, seenKinds);
    free(text);
    // Conflicts between pieces can be judged only after all of them have passed. If several apply,
    // the scheme conflict is reported first, then rails against railmask, then nodes against
    // ptile.
    if (rc == 0) {
        if (schemes > 1)
            rc = -14;
        else if (seenKinds[0] && seenKinds[1])
            rc = -3;
        else if (seenKinds[2] && seenKinds[3])
            rc = -2;
        else
            rc = 1;
    }
    // A bare string counts as RMS only if a scheme word was seen. "nodes=99999" alone fails the
    // default limit of 1024 with -4, but this turns the answer into 0 because the text may be
    // meant for another scheduler.
    if (!inSection && schemes == 0)
        return 0;
    return rc;
}

// Each format takes exactly one %s, the function name. Code -21 has no row because its text also
// carries the errno message and is built in rmsSyntaxCheck.
static const struct {
    int code;
    const char *format;
} rmsTexts[] = {
    {-1, "%s: Illegal external scheduling option enclosed in RMS[]."},
    {-2, "%s: Cannot use both nodes and ptile options in -extsched/-ext."},
    {-3, "%s: Railmask and rails are exclusive to each other in -extsched/-ext."},
    {-4, "%s: invalid value for nodes."},
    {-5, "%s: invalid value for ptile."},
    {-6, "%s: invalid value for rails."},
    {-7, "%s: invalid value for railmask."},
    {-8, "%s: invalid syntax of nodes."},
    {-9, "%s: invalid syntax of ptile."},
    {-10, "%s: invalid syntax of rails."},
    {-11, "%s: invalid syntax of railmask."},
    {-12, "%s: invalid syntax of base."},
    {-13, "%s: RMS base value is too long."},
    {-14, " %s: Cannot have more than one RMS scheme option in -extsched/-ext. "},
    {-22, "%s: syntax error, square brackets are mis-matched in the RMS external scheduler section."},
};

int rmsSyntaxCheck(const char *extsched, struct config_param *table)
{
    static const char fn[] = "rmsSyntaxCheck";
    if (logclass & LC_TRACE)
        zo_syslog(LOG_DEBUG, "%s, Entering this routine ...", fn);
    // The record must start zeroed, since an empty value such as "ptile=" passes without writing
    // its number.
    rmsExtOptions *rec = (rmsExtOptions *)calloc(1, sizeof(*rec));
    if (rec == NULL) {
        snprintf(rmsErrStr, sizeof(rmsErrStr), "%s: %s() failed, %s.", fn, "calloc", strerror(errno));
        return -21;
    }
    int rc = parseRmsOptions(extsched, rec, table);
    free(rec);
    if (rc == 1 || rc == 0) {
        if (logclass & LC_TRACE)
            zo_syslog(LOG_DEBUG, rc == 1 ? "%s, RMS -extsched/-ext syntax check ok"
                                         : "%s, No RMS external scheduling options defined.",
                      fn);
        return rc;
    }
    if (rc == -21)
        snprintf(rmsErrStr, sizeof(rmsErrStr), "%s: %s() failed, %s.", fn, "putstr_", strerror(errno));
    // No row matches -21, so the text formatted just above survives this loop.
    for (const auto &row : rmsTexts)
        if (row.code == rc)
            snprintf(rmsErrStr, sizeof(rmsErrStr), row.format, fn);
    return rc;
}

// ---- PSET ------------------------------------------------------------------

int extractPsetOptions(const char *extsched, char **text)
{
    return extractBracketSection_(extsched, "PSET[", text);
}

// Walks the ';'-separated pieces of text, each without surrounding white
// space and cut at its first '=' into a keyword and a value (NULL without
// '='); the first answer other than 1 ends the walk.
template <typename Piece>
static int eachKeywordPiece(const char *text, Piece piece)
{
    char *copy = putstr_(text);
    if (copy == NULL)
        return -1;
    int rc = 1;
    char *save = NULL;
    // Blank text skips the walk and answers 1, so an empty section is valid. White space between
    // two ';' is skipped in the same way.
    if (extTrim_(copy)[0] != '\0')
        for (char *p = strtok_r(copy, ";", &save); p != NULL && rc == 1; p = strtok_r(NULL, ";", &save)) {
            char *keyword = extTrim_(p);
            if (keyword[0] == '\0')
                continue;
            char *eq = strchr(keyword, '=');
            char *value = NULL;
            if (eq != NULL) {
                *eq = '\0';
                // The first trim saw the piece as a whole, so white space before '=' is still
                // there: "CELLS = 4" needs this second trim to become "CELLS" and "4".
                keyword = extTrim_(keyword);
                value = extTrim_(eq + 1);
            }
            // Both pointers lead into copy, which is freed below, so the callback has to duplicate
            // whatever it wants to keep.
            rc = piece(keyword, value);
        }
    free(copy);
    return rc;
}

// Decimal digits only, fitting 64 bits; the low 32 bits count.
static int psetNumber(const char *value, int *number, int max, int fault)
{
    if (value == NULL)
        return fault;
    // -1 records "given but empty". It differs from 0, which parsePsetExtOptions takes as "not
    // given yet"; that is also why a plain "0" is refused below.
    if (value[0] == '\0') {
        *number = -1;
        return 1;
    }
    uint64_t n = 0;
    for (const char *p = value; *p; p++) {
        // The limit is tested before multiplying, so n cannot overflow. After 922337203685477580 a
        // final 7 gives exactly INT64_MAX and passes, while a final 8 lowers the bound to
        // 922337203685477579 and fails.
        if (!isdigit((unsigned char)*p) || n > (uint64_t)(INT64_MAX - (*p - '0')) / 10)
            return fault;
        n = n * 10 + (uint64_t)(*p - '0');
    }
    // Because only the low half counts, 4294967298 (2^32 + 2) reads as 2, while 4294967296 reads
    // as 0 and is refused.
    int low = (int)(uint32_t)n;
    if (low < 1 || low > max)
        return fault;
    *number = low;
    return 1;
}

int checkPsetCells(const char *value, int *cells)
{
    return psetNumber(value, cells, INT_MAX, -6);
}

int checkPsetPtile(const char *value, int *ptile, int max)
{
    return psetNumber(value, ptile, max, -7);
}

// Despite the name, this accepts the hexadecimal, octal and signed forms of readNumber. White
// space after the number is refused, so checkPsetCellList trims each end first.
int checkPsetDigit(const char *text, int *number)
{
    if (text == NULL || number == NULL)
        return -3;
    if (text[0] == '\0' || !readNumber(text, number, 0))
        return -9;
    return 1;
}

// Checks a list such as "0-3,5" and stores its text, not the parsed ids. An empty list is kept as
// a flag because cellList stays NULL and could not otherwise be told from "not given".
int checkPsetCellList(const char *value, psetExtOptions *rec)
{
    if (value == NULL || rec == NULL)
        return -3;
    if (value[0] == '\0') {
        rec->flags |= PSET_EMPTY_CELL_LIST;
        return 1;
    }
    char *copy = putstr_(value);
    if (copy == NULL)
        return -1;
    int rc = 1;
    char *save = NULL;
    for (char *item = strtok_r(copy, ",", &save); item != NULL; item = strtok_r(NULL, ",", &save)) {
        item = extTrim_(item);
        if (item[0] == '\0')
            continue;
        // The first '-' splits the range, so "-5" has an empty start and gives -10. In "1--3" the
        // end reads as -3, which is a number but below 0, hence -11.
        char *dash = strchr(item, '-');
        const char *ends[2] = {item, NULL};
        if (dash != NULL) {
            *dash = '\0';
            ends[0] = extTrim_(item);
            ends[1] = extTrim_(dash + 1);
        }
        int ids[2] = {0, 0}, fault = 0;
        for (int e = 0; e < 2 && ends[e] != NULL && fault == 0; e++) {
            if (checkPsetDigit(ends[e], &ids[e]) != 1)
                fault = -10;
            else if (ids[e] < 0 || ids[e] > PSET_MAX_CELL_ID)
                fault = -11;
        }
        if (fault != 0) {
            free(copy);
            return fault;
        }
        // A reversed range does not stop the loop, so a later bad item decides the code: "5-2"
        // gives -10 but "5-2,200" gives -11. The text is still stored after a reversed range, so
        // rec has to be released on failure as well.
        if (dash != NULL && ids[0] > ids[1])
            rc = -10;
    }
    free(copy);
    // The new copy is made before the old list is freed, so a failed allocation leaves rec
    // unchanged.
    char *kept = putstr_(value);
    if (kept == NULL)
        return -1;
    free(rec->cellList);
    rec->cellList = kept;
    return rc;
}

// rec has to arrive zeroed, since a nonzero cells or ptile means the keyword was already seen.
// Keywords ignore case, unlike those of RMS, and repeating one gives -4 even if its first value
// was empty.
int parsePsetExtOptions(const char *text, psetExtOptions *rec, struct config_param *table)
{
    if (text == NULL || rec == NULL)
        return -3;
    const int maxPtile = extLimit_(table, "ZUK_PSET_MAXPTILE", PSET_DEFAULT_MAXPTILE);
    return eachKeywordPiece(text, [&](const char *keyword, const char *value) {
        if (strcasecmp(keyword, "CELLS") == 0) {
            if (value == NULL)
                return -9;
            if (rec->cells != 0)
                return -4;
            if (checkPsetCells(value, &rec->cells) != 1)
                return -6;
            // The conflict needs two real numbers. "CELLS=4;PTILE=2" gives -5 when PTILE is
            // reached, whereas "CELLS=;PTILE=2" passes because cells is -1. Both branches test it
            // because either keyword may come second.
            return rec->cells != -1 && rec->ptile != 0 && rec->ptile != -1 ? -5 : 1;
        }
        if (strcasecmp(keyword, "PTILE") == 0) {
            if (value == NULL)
                return -9;
            if (rec->ptile != 0)
                return -4;
            if (checkPsetPtile(value, &rec->ptile, maxPtile) != 1)
                return -7;
            return rec->ptile != -1 && rec->cells != 0 && rec->cells != -1 ? -5 : 1;
        }
        if (strcasecmp(keyword, "CELL_LIST") == 0) {
            if (value == NULL)
                return -9;
            if (rec->cellList != NULL || (rec->flags & PSET_EMPTY_CELL_LIST))
                return -4;
            return checkPsetCellList(value, rec);
        }
        return -8;
    });
}

// Gives out its own copy of the list, so both records can be released separately. A list already
// held by out is not freed here.
int setPsetExtOptions(psetExtOptions *out, const psetExtOptions *rec)
{
    if (out == NULL || rec == NULL)
        return -3;
    char *list = NULL;
    // Copied before any field is written, so on failure out keeps its former contents.
    if (rec->cellList != NULL && (list = putstr_(rec->cellList)) == NULL)
        return -1;
    out->flags = rec->flags;
    out->ptile = rec->ptile;
    out->cells = rec->cells;
    out->cellList = list;
    return 1;
}

int psetSyntaxCheck(const char *extsched, psetExtOptions *out, struct config_param *table)
{
    // The lambdas adapt the parser by binding table and release the list owned by the scratch
    // record; out is unaffected because setPsetExtOptions duplicated it.
    return checkSection_(
        extsched, out, extractPsetOptions,
        [table](const char *text, psetExtOptions *rec) { return parsePsetExtOptions(text, rec, table); },
        setPsetExtOptions, [](psetExtOptions *rec) { free(rec->cellList); });
}

// Code texts of the three section checkers, formatted into the buffer of
// the checker that asks.
struct codeText {
    int code;
    const char *text;
};

template <size_t N>
static const char *formatCode(char *buf, size_t size, const codeText (&rows)[N], int code, const char *other)
{
    // Written first as the fallback, then overwritten when a row matches. A row may use at most
    // one conversion, a %d, which receives PSET_MAX_CELL_ID; rows without it ignore the argument.
    snprintf(buf, size, other, code);
    for (const auto &row : rows)
        if (row.code == code)
            snprintf(buf, size, row.text, PSET_MAX_CELL_ID);
    return buf;
}

static const codeText psetTexts[] = {
    {-1, "Failed to allocate memory"},
    {-2, "Syntax error, square brackets are mismatched in the PSET external scheduler option"},
    {-3, "Incorrect function parameters"},
    {-4, "Syntax error, you can specify only one PSET external scheduler option"},
    {-5, "Syntax error, you cannot specify both CELLS and PTILE in the PSET external scheduler option"},
    {-6, "Syntax error, value of PSET CELLS is not correct"},
    {-7, "Syntax error, value of PSET PTILE is not correct"},
    {-8, "Syntax error, unknown PSET option"},
    {-9, "Syntax error, incorrect PSET option format"},
    {-10, "Syntax error, value of PSET CELL_LIST is not correct"},
    {-11, "Syntax error, cell id in PSET CELL_LIST must be between 0 and %d"},
    {-100, "External scheduler options syntax error"},
};

const char *psetStrError(int code)
{
    // Each checker has its own buffer, so a PSET text survives a request for an X1 text but not
    // the next call here. A code without a row yields an empty string.
    static char buf[EXTSCHED_MSG_LEN];
    return formatCode(buf, sizeof(buf), psetTexts, code, "");
}

// ---- X1 --------------------------------------------------------------------

int extractCrayX1Options(const char *extsched, char **text)
{
    if (extsched != NULL && extsched[0] == '\0')
        return 0;
    return extractBracketSection_(extsched, "X1[", text);
}

// The table parameter is unnamed because no limit applies here. rec->mode has to start at 0, which
// stands for "no mode chosen".
int parseCrayX1ExtOptions(const char *text, crayX1ExtOptions *rec, struct config_param *)
{
    if (text == NULL || rec == NULL)
        return -3;
    return eachKeywordPiece(text, [rec](const char *keyword, const char *value) {
        int mode = strcasecmp(keyword, "MSP") == 0 ? CRAYX1_MODE_MSP
                   : strcasecmp(keyword, "SSP") == 0 ? CRAYX1_MODE_SSP
                                                     : 0;
        if (mode == 0)
            return -5;
        // Any '=' makes value non-NULL, so even "MSP=" is refused.
        if (value != NULL)
            return -6;
        // Tells repetition from contradiction: "MSP;msp" gives -4 and "MSP;SSP" gives -7.
        if (rec->mode == mode)
            return -4;
        if (rec->mode != 0)
            return -7;
        rec->mode = mode;
        return 1;
    });
}

void setCrayX1ExtOptions(crayX1ExtOptions *out, const crayX1ExtOptions *rec)
{
    if (out != NULL && rec != NULL)
        out->mode = rec->mode;
}

int crayX1SyntaxCheck(const char *extsched, crayX1ExtOptions *out, struct config_param *table)
{
    if (extsched == NULL || extsched[0] == '\0')
        return 0;
    // The release step is empty because the X1 parser stores a mode number and allocates nothing
    // in the record.
    return checkSection_(
        extsched, out, extractCrayX1Options,
        [table](const char *text, crayX1ExtOptions *rec) { return parseCrayX1ExtOptions(text, rec, table); },
        setCrayX1ExtOptions, [](crayX1ExtOptions *) {});
}

static const codeText crayX1Texts[] = {
    {-1, "Failed to allocate memory"},
    {-2, "Syntax error, square brackets are mismatched in the X1 external scheduler option"},
    {-3, "Incorrect function parameters"},
    {-4, "Syntax error, you can specify only one X1 external scheduler option"},
    {-5, "Syntax error, unknown X1 option"},
    {-6, "Syntax error, incorrect X1 option format"},
    {-7, "Syntax error, you cannot specify both MSP and SSP in the X1 external scheduler option"},
    {-100, "External scheduler options syntax error"},
};

const char *crayX1StrError(int code)
{
    static char buf[EXTSCHED_MSG_LEN];
    return formatCode(buf, sizeof(buf), crayX1Texts, code, "");
}

// ---- CRAYLINUX -------------------------------------------------------------

int extractCrayLinuxOptions(const char *extsched, char **text)
{
    return extractBracketSection_(extsched, "CRAYLINUX[", text);
}

// The section text is kept verbatim, with no keyword check. It is copied before the old text is
// freed, so a failed copy leaves rec as it was.
int parseCrayLinuxExtOptions(const char *text, crayLinuxExtOptions *rec, struct config_param *)
{
    if (rec == NULL)
        return -3;
    char *copy = putstr_(text);
    if (copy == NULL)
        return -1;
    free(rec->text);
    rec->text = copy;
    return 1;
}

// Duplicates the text so that out does not depend on the scratch record, whose own text
// psychically separate release step frees.
int setCrayLinuxExtOptions(crayLinuxExtOptions *out, const crayLinuxExtOptions *rec)
{
    if (out == NULL || rec == NULL)
        return -3;
    char *copy = putstr_(rec->text);
    if (copy == NULL)
        return -1;
    out->text = copy;
    out->reserved = rec->reserved;
    return 1;
}

int craylinuxSyntaxCheck(const char *extsched, crayLinuxExtOptions *out, struct config_param *table)
{
    return checkSection_(
        extsched, out, extractCrayLinuxOptions,
        [table](const char *text, crayLinuxExtOptions *rec) { return parseCrayLinuxExtOptions(text, rec, table); },
        setCrayLinuxExtOptions, [](crayLinuxExtOptions *rec) { free(rec->text); });
}

static const codeText crayLinuxTexts[] = {
    {-1, "Failed to allocate memory"},
    {-2, "Syntax error, square brackets are mismatched in the CRAYLINUX external scheduler option"},
    {-3, "Incorrect function parameters"},
    {-4, "Syntax error, you can specify only one CRAYLINUX external scheduler option"},
    {-5, "Syntax error, unknown CRAYLINUX option"},
    {-6, "Syntax error, incorrect CRAYLINUX option format"},
    {-100, "External scheduler options syntax error"},
};

const char *craylinuxStrError(int code)
{
    static char buf[EXTSCHED_MSG_LEN];
    // Unlike the PSET and X1 versions, a code without a row is named in the text: 7 gives "Syntax
    // error, Unknown Error <7>".
    return formatCode(buf, sizeof(buf), crayLinuxTexts, code, "Syntax error, Unknown Error <%d>");
}
