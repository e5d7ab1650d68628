// The CPUSET checker of the external-scheduler option string: the
// CPUSET[...] (or SGI_CPUSET[...]) section of keyword=value pairs, three
// keywords that may stand outside any section, and the rules on which
// keywords go together. The value checkers fill one process-wide scratch
// record; the first fault leaves its text in cpusetErr.
#include "zuk.h"
#include "zuk.extsched.h"

#include <ctype.h>
#include <errno.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <initializer_list>

#include "lib.misc.h"

// Checks an option string and turns it into a cpusetExtSchedOpt. cpusetSyntaxCheck resets the
// shared state and makes the scratch record; checkCopy then cuts out the bracketed section, gives
// it to checkNewSyntax and the remainder to checkOldSyntax. Both split their text with eachPiece
// and pass values to checkers that write the scratch record and its specified bits. Only after
// checkCombinations accepts the whole is the record copied to the caller. The state is static and
// has no lock, so two checks must not run at once.
#define CPUSET_VALUE_CHECK_MAX 511
#define CPUSET_OPTIONS_CHECK_MAX 2047

static char cpusetErr[EXTSCHED_MSG_LEN];
// Exists only while cpusetSyntaxCheck runs and is NULL otherwise. The value checkers write through
// it without a test, so they may be called only during a check.
static cpusetExtSchedOpt *tmpCpusetExtSchedOpt = NULL;
// Raised when the options text contains CPUSET_MEMORY_MANDATORY, in either syntax;
// checkCombinations reads it once both are done.
static int memMandatory = 0;

// One seen flag per keyword, shared by both syntaxes.
enum cpusetKey {
    // The keys index the seen array, and KEY_COUNT, which must stay last, gives its size.
    KEY_TYPE,
    KEY_NAME,
    KEY_CPU_LIST,
    KEY_MEM_LIST,
    KEY_OPTIONS,
    KEY_MAX_CPU_PER_NODE,
    KEY_MAX_RADIUS,
    KEY_RESUME_OPTION,
    KEY_NODE_EX,
    KEY_COUNT
};
static int seen[KEY_COUNT];

// The position is the meaning: entry i stands for bit 1 << i of cpusetOptions, so
// CPUSET_POLICY_PAGE at 5 is 32. The order must agree with the CPUSET_ masks tested in
// checkCombinations, and the printing code relies on it as well.
static const char *const cpusetOptionNames[] = {
    "CPUSET_CPU_EXCLUSIVE",   "CPUSET_MEMORY_LOCAL", "CPUSET_MEMORY_EXCLUSIVE", "CPUSET_MEMORY_KERNEL_AVOID",
    "CPUSET_MEMORY_MANDATORY", "CPUSET_POLICY_PAGE", "CPUSET_POLICY_KILL",
};

// The format attribute lets the compiler check the arguments of calls with a literal format.
static void cpusetMsg(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
static void cpusetMsg(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    // Each message replaces the one before, and a text too long for the buffer is cut.
    vsnprintf(cpusetErr, sizeof(cpusetErr), fmt, ap);
    va_end(ap);
}

static void callocFailed(const char *fn)
{
    // Reads errno, so it has to be called right after the failed allocation, before another call
    // can change it.
    cpusetMsg("%s: %s() failed, %s.", fn, "calloc", strerror(errno));
}

const char *cpusetStrError(void)
{
    // The text belongs to this file and lasts until the next message or check; it is empty when
    // the last check met no fault.
    return cpusetErr;
}

// Accepts digits with optional white space around them. " 12 " passes; "", "-1", "+1" and "1 2" do
// not, so a value that passed is never negative.
int isNumeric(const char *text)
{
    if (text == NULL)
        return 0;
    const char *p = text;
    while (isSpaceChar_(*p))
        p++;
    const char *digits = p;
    while (isdigit((unsigned char)*p))
        p++;
    if (p == digits)
        return 0;
    while (isSpaceChar_(*p))
        p++;
    return *p == '\0';
}

const char *stripSpace(const char *text)
{
    // The result lives in one static buffer: the next call overwrites it, and a text longer than
    // the buffer is cut. The argument itself is not changed.
    static char buf[EXTSCHED_MSG_LEN];
    buf[0] = '\0';
    if (text == NULL)
        return buf;
    while (isSpaceChar_(*text))
        text++;
    size_t n = strnlen(text, sizeof(buf) - 1);
    memcpy(buf, text, n);
    // Trailing space is cut in the copy, so the caller's text can stay const.
    while (n > 0 && isSpaceChar_(buf[n - 1]))
        n--;
    buf[n] = '\0';
    return buf;
}

// A decimal value that passed isNumeric; numbers beyond an int stay at
// its largest value.
static int decimalValue(const char *text)
{
    long long v = strtoll(text, NULL, 10);
    return v > INT_MAX ? INT_MAX : (int)v;
}

cpusetExtSchedOpt *createCpusetExtSchedOptObj(void)
{
    cpusetExtSchedOpt *opt = (cpusetExtSchedOpt *)calloc(1, sizeof(*opt));
    if (opt == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed.", "createCpusetExtSchedOptObj()", "calloc()");
        return NULL;
    }
    // calloc leaves the type at 0 (none given) and the strings NULL. These three start at -1
    // because 0 is a real value for the radius and for NODE_EX.
    opt->maxRadius = -1;
    opt->maxCpuPerNode = -1;
    opt->nodeEx = -1;
    return opt;
}

static void freeCpusetStrings(cpusetExtSchedOpt *opt)
{
    free(opt->cpusetName);
    free(opt->cpuList);
    free(opt->memList);
    // Clearing the pointers makes a second release harmless, which matters when a failed copy is
    // later freed by its owner.
    opt->cpusetName = opt->cpuList = opt->memList = NULL;
}

void freeCpusetExtSchedOptObj(cpusetExtSchedOpt *opt)
{
    if (opt == NULL)
        return;
    freeCpusetStrings(opt);
    free(opt);
}

// Makes an independent copy, strings included. The target must be initialised, since its old
// strings are freed first, and must not be the source itself, which would lose its strings that
// way.
int dupCpusetExtSchedOptObj(cpusetExtSchedOpt *to, const cpusetExtSchedOpt *from)
{
    if (to == NULL || from == NULL) {
        zo_syslog(LOG_ERR, "%s: cpusetExtSchedOpt object is NULL. Syntax check cannot proceed.",
                  "dupCpusetExtSchedOptObj()");
        return -1;
    }
    freeCpusetStrings(to);
    *to = *from;
    // The assignment above left the target pointing at the source's strings. All three are
    // replaced before the test below, so the cleanup after a failure cannot free what the source
    // owns.
    to->cpusetName = putstr_(from->cpusetName);
    to->cpuList = putstr_(from->cpuList);
    to->memList = putstr_(from->memList);
    if (to->cpusetName == NULL || to->cpuList == NULL || to->memList == NULL) {
        freeCpusetStrings(to);
        cpusetMsg("%s: %s() failed.", "dupCpusetExtSchedOptObj()", "putstr_()");
        return -1;
    }
    return 0;
}

static int storeCpusetText(char **field, const char *value, const char *fn)
{
    // The copy is made before the old text is freed, so a failed allocation leaves the field as it
    // was.
    char *copy = putstr_(value);
    if (copy == NULL) {
        cpusetMsg("%s: %s() failed.", fn, "putstr_()");
        return -1;
    }
    free(*field);
    *field = copy;
    return 0;
}

int checkCpusetType(const char *value)
{
    // The index of the matching name is stored as the type, so the order must agree with the
    // CPUSET_TYPE_ constants checkCombinations switches on. An empty value matches entry 0 and
    // counts as specified without choosing a type.
    static const char *const types[] = {"", "static", "dynamic", "none"};
    const char *v = stripSpace(value);
    for (int t = 0; t < 4; t++)
        if (strcasecmp(v, types[t]) == 0) {
            tmpCpusetExtSchedOpt->cpusetType = t;
            tmpCpusetExtSchedOpt->specified |= CPUSET_SPEC_TYPE;
            return 0;
        }
    cpusetMsg("%s: unknown CPUSET_TYPE %s.", "checkCpusetType()", v);
    return -1;
}

// The id lists of CPU_LIST and MEM_LIST: ids and ranges of ids, split at
// commas; stored whole without trailing commas and white space.
struct idListTexts {
    const char *fn;
    // Both texts are used as formats whose single %s receives fn.
    const char *bad;
    const char *badAfter;
};

static int checkIdList(const char *value, const idListTexts &texts, char **field, int bit)
{
    // An empty value skips the check and is stored as an empty list, with its bit raised.
    if (value != NULL && value[0] != '\0') {
        // Both strtok_r and the cut at the dash write into the text, so the check works on a copy
        // and the stored list keeps its commas and dashes.
        char copy[CPUSET_VALUE_CHECK_MAX + 1];
        snprintf(copy, sizeof(copy), "%s", value);
        char *save = NULL;
        // strtok_r skips empty items, so "1,,3" is read as 1 and 3.
        for (char *item = strtok_r(copy, ",", &save); item != NULL; item = strtok_r(NULL, ",", &save)) {
            char *dash = strchr(item, '-');
            if (dash != NULL)
                *dash = '\0';
            // With the dash cut away, "0-3" is tested as "0" and "3". An item "-3" fails here
            // because nothing stands before the dash.
            if (!isNumeric(item)) {
                cpusetMsg(texts.bad, texts.fn);
                return -1;
            }
            // Only the first dash splits the item, so "1-2-3" fails on "2-3", and "4-" fails on
            // the empty text after its dash.
            if (dash != NULL && !isNumeric(dash + 1)) {
                cpusetMsg(texts.badAfter, texts.fn);
                return -1;
            }
        }
    }
    const char *whole = value != NULL ? value : "";
    size_t n = strlen(whole);
    // Only the end is trimmed: "0-3,5, " is kept as "0-3,5".
    while (n > 0 && (whole[n - 1] == ',' || isSpaceChar_(whole[n - 1])))
        n--;
    char *kept = strndup(whole, n);
    if (kept == NULL) {
        cpusetMsg("%s: %s() failed.", texts.fn, "putstr_()");
        return -1;
    }
    free(*field);
    *field = kept;
    tmpCpusetExtSchedOpt->specified |= bit;
    return 0;
}

int checkCpuList(const char *value)
{
    static const idListTexts texts = {"checkCpuList()", "%s: The CPU ID must be a positive integer or 0",
                                      "%s: The CPU ID after '-' must be a positive integer or 0"};
    return checkIdList(value, texts, &tmpCpusetExtSchedOpt->cpuList, CPUSET_SPEC_CPU_LIST);
}

int checkMemList(const char *value)
{
    static const idListTexts texts = {"checkMemList()", "%s: The MEM NODE ID must be a positive integer or 0",
                                      "%s: The MEM NODE ID after '-' must be a positive integer or 0"};
    if (logclass & LC_HPC)
        zo_syslog(LOG_DEBUG, "%s: input memory = %s", texts.fn, value != NULL ? value : "NULL");
    return checkIdList(value, texts, &tmpCpusetExtSchedOpt->memList, CPUSET_SPEC_MEM_LIST);
}

int checkCpusetOptions(const char *value)
{
    static const char fn[] = "checkCpusetOptions()";
    char copy[CPUSET_OPTIONS_CHECK_MAX + 1];
    snprintf(copy, sizeof(copy), "%s", value != NULL ? value : "");
    char *save = NULL;
    for (char *item = strtok_r(copy, "|", &save); item != NULL; item = strtok_r(NULL, "|", &save)) {
        char *name = extTrim_(item);
        // strtok_r never returns an empty piece, so this catches one made of white space, as in
        // "A| |B".
        if (name[0] == '\0') {
            cpusetMsg("%s: empty option in front of '|'.", fn);
            return -1;
        }
        // Stays 0 until a name matches, which both ends the search and tells an unknown option
        // from a known one.
        int bit = 0;
        for (size_t i = 0; i < sizeof(cpusetOptionNames) / sizeof(cpusetOptionNames[0]) && bit == 0; i++)
            if (strcasecmp(name, cpusetOptionNames[i]) == 0)
                bit = 1 << i;
        if (bit == 0) {
            cpusetMsg("%s: %s is not a valid CPUSET option", fn, name);
            return -1;
        }
        // Options add up, so naming one twice changes nothing. An empty value adds none but still
        // raises the specified bit below.
        tmpCpusetExtSchedOpt->cpusetOptions |= bit;
    }
    tmpCpusetExtSchedOpt->specified |= CPUSET_SPEC_OPTIONS;
    return 0;
}

// A keyword whose values are a few names, each with its stored number.
static int checkNamedValue(const char *value, const char *const names[], const int numbers[], int count,
                           int *field, int bit, const char *fmt, const char *fn)
{
    // The trimming works on this copy; v points into it and is used only until the function
    // returns.
    char text[CPUSET_VALUE_CHECK_MAX + 1];
    snprintf(text, sizeof(text), "%s", value != NULL ? value : "");
    const char *v = extTrim_(text);
    // The two arrays run in parallel and need count entries each. The callers put "" first, so a
    // keyword with an empty value gets the number of that entry.
    for (int i = 0; i < count; i++)
        if (strcasecmp(v, names[i]) == 0) {
            *field = numbers[i];
            tmpCpusetExtSchedOpt->specified |= bit;
            return 0;
        }
    // The caller's format must take two strings, the function name and the value.
    cpusetMsg(fmt, fn, v);
    return -1;
}

int checkResumeOption(const char *value)
{
    static const char *const names[] = {"", "ANY_CPUS", "ORIG_CPUS"};
    // An empty value means the same as ANY_CPUS.
    static const int numbers[] = {CPUSET_RESUME_ANY_CPUS, CPUSET_RESUME_ANY_CPUS, CPUSET_RESUME_ORIG_CPUS};
    return checkNamedValue(value, names, numbers, 3, &tmpCpusetExtSchedOpt->resumeOption,
                           CPUSET_SPEC_RESUME_OPTION, "%s: unknown RESUME_OPTION %s.", "checkResumeOption()");
}

int checkNodeexOption(const char *value)
{
    static const char *const names[] = {"", "n", "y"};
    // An empty value counts as n. Names are compared without case, so Y is as good as y.
    static const int numbers[] = {0, 0, 1};
    return checkNamedValue(value, names, numbers, 3, &tmpCpusetExtSchedOpt->nodeEx, CPUSET_SPEC_NODE_EX,
                           "%s: unknown NODE_EX %s.", "checkNodeexOption()");
}

static int raiseMemMandatory(const char *value)
{
    // Called only after checkCpusetOptions accepted the value. The flag is not lowered here;
    // cpusetSyntaxCheck clears it at the start of the next check.
    if (strstr(value, "CPUSET_MEMORY_MANDATORY") != NULL)
        memMandatory = 1;
    return 0;
}

static const char NEW_FN[] = "checkNewSyntax()";

static int newType(const char *v) { return checkCpusetType(v); }
static int newName(const char *v)
{
    if (storeCpusetText(&tmpCpusetExtSchedOpt->cpusetName, v, NEW_FN) < 0)
        return -1;
    tmpCpusetExtSchedOpt->specified |= CPUSET_SPEC_NAME;
    return 0;
}
static int newCpuList(const char *v) { return checkCpuList(v); }
static int newMemList(const char *v) { return checkMemList(v); }
static int newOptions(const char *v) { return checkCpusetOptions(v) < 0 ? -1 : raiseMemMandatory(v); }
static int newMaxCpu(const char *v, const char *keyword)
{
    // A blank value is accepted: the number keeps its initial -1, but the keyword still counts as
    // specified.
    if (stripSpace(v)[0] != '\0') {
        // isNumeric lets 0 through, so the second test is needed to refuse it.
        if (!isNumeric(v) || decimalValue(v) < 1) {
            cpusetMsg("%s: syntax error, the value of %s should be a positive integer.", NEW_FN, keyword);
            return -1;
        }
        tmpCpusetExtSchedOpt->maxCpuPerNode = decimalValue(v);
    }
    tmpCpusetExtSchedOpt->specified |= CPUSET_SPEC_MAX_CPU_PER_NODE;
    return 0;
}
static int newMaxRadius(const char *v, const char *keyword)
{
    if (stripSpace(v)[0] != '\0') {
        // Unlike MAX_CPU_PER_NODE, 0 is allowed here, and isNumeric already excludes negative
        // numbers.
        if (!isNumeric(v)) {
            cpusetMsg("%s: syntax error, the value of %s should be a positive integer or 0.", NEW_FN, keyword);
            return -1;
        }
        tmpCpusetExtSchedOpt->maxRadius = decimalValue(v);
    }
    tmpCpusetExtSchedOpt->specified |= CPUSET_SPEC_MAX_RADIUS;
    return 0;
}
static int newResume(const char *v) { return checkResumeOption(v); }
static int newNodeEx(const char *v) { return checkNodeexOption(v); }

static const struct {
    const char *name;
    cpusetKey key;
    // Each row sets exactly one of the two function pointers, and checkNewSyntax calls checkNamed
    // when check is NULL. The second form also gets the keyword as the user typed it, for its
    // messages.
    int (*check)(const char *value);
    int (*checkNamed)(const char *value, const char *keyword);
} newKeywords[] = {
    {"CPUSET_TYPE", KEY_TYPE, newType, NULL},
    {"CPUSET_NAME", KEY_NAME, newName, NULL},
    {"CPU_LIST", KEY_CPU_LIST, newCpuList, NULL},
    {"MEM_LIST", KEY_MEM_LIST, newMemList, NULL},
    {"CPUSET_OPTIONS", KEY_OPTIONS, newOptions, NULL},
    {"MAX_CPU_PER_NODE", KEY_MAX_CPU_PER_NODE, NULL, newMaxCpu},
    {"MAX_RADIUS", KEY_MAX_RADIUS, NULL, newMaxRadius},
    {"RESUME_OPTION", KEY_RESUME_OPTION, newResume, NULL},
    {"NODE_EX", KEY_NODE_EX, newNodeEx, NULL},
};

// Raises the keyword's flag; a flag already raised is a fault.
static int firstUse(cpusetKey key, const char *keyword, const char *fn)
{
    // The flags are shared by both syntaxes, so a CPU_LIST inside the section and another outside
    // it is a fault, reported when the outer one is read.
    if (seen[key]) {
        cpusetMsg("%s: syntax error, %s has been previously defined.", fn, keyword);
        return -1;
    }
    seen[key] = 1;
    return 0;
}

// Walks the ';'-separated pieces of a copy of text; each piece goes to fn,
// the first negative answer ends the walk.
template <typename Piece>
static int eachPiece(const char *text, const char *fn, Piece piece)
{
    // The pieces are writable parts of this copy, so a callback may cut them at the '='. They end
    // with the copy, so what is to be kept has to be duplicated.
    char *copy = putstr_(text);
    if (copy == NULL) {
        callocFailed(fn);
        return -1;
    }
    int rc = 0;
    char *save = NULL;
    for (char *p = strtok_r(copy, ";", &save); p != NULL && rc == 0; p = strtok_r(NULL, ";", &save))
        rc = piece(p);
    free(copy);
    return rc;
}

int checkNewSyntax(const char *sectionText)
{
    return eachPiece(sectionText, NEW_FN, [](char *piece) {
        // The split is at the first '=', so a value may itself contain one. "MAX_RADIUS = 2" gives
        // the keyword MAX_RADIUS and the value " 2", whose space the value checker deals with.
        char *eq = strchr(piece, '=');
        if (eq == NULL) {
            // A blank piece, as a space after the last ';' leaves, is no fault; any other text
            // without '=' is.
            if (extTrim_(piece)[0] == '\0')
                return 0;
            cpusetMsg("%s: syntax error, %s does not follow 'keyword = value' format.", NEW_FN, piece);
            return -1;
        }
        *eq = '\0';
        const char *keyword = extTrim_(piece), *value = eq + 1;
        for (const auto &k : newKeywords) {
            if (strcasecmp(keyword, k.name) != 0)
                continue;
            // The flag is raised before the value is checked, so a repeated keyword is reported as
            // such even when its second value is bad.
            if (firstUse(k.key, keyword, NEW_FN) < 0)
                return -1;
            return k.check != NULL ? k.check(value) : k.checkNamed(value, keyword);
        }
        cpusetMsg("%s: syntax error, unknown keyword %s.", NEW_FN, keyword);
        return -1;
    });
}

int checkOldSyntax(const char *rest)
{
    // Static, so that the lambda can use it without a capture.
    static const char fn[] = "checkOldSyntax()";
    return eachPiece(rest, fn, [](char *piece) {
        char *eq = strchr(piece, '=');
        // More lenient than checkNewSyntax: pieces without '=' and keywords other than the three
        // below are passed over without a message.
        if (eq == NULL)
            return 0;
        *eq = '\0';
        const char *keyword = extTrim_(piece), *value = eq + 1;
        if (strcasecmp(keyword, "CPU_LIST") == 0)
            return firstUse(KEY_CPU_LIST, keyword, fn) < 0 ? -1 : checkCpuList(value);
        if (strcasecmp(keyword, "CPUSET_OPTIONS") == 0)
            return firstUse(KEY_OPTIONS, keyword, fn) < 0 ? -1 : newOptions(value);
        if (strcasecmp(keyword, "MAX_CPU_PER_NODE") == 0) {
            if (firstUse(KEY_MAX_CPU_PER_NODE, keyword, fn) < 0)
                return -1;
            if (!isNumeric(value)) {
                cpusetMsg("%s: syntax error, the value of %s should be a positive integer or 0.", fn, keyword);
                return -1;
            }
        }
        return 0;
    });
}

static int anyGiven(std::initializer_list<cpusetKey> keys)
{
    for (cpusetKey k : keys)
        if (seen[k])
            return 1;
    return 0;
}

// The rules on which keywords go together, once both syntaxes are read.
static int checkCombinations(void)
{
    static const char fn[] = "cpusetSyntaxCheck()";
    cpusetExtSchedOpt *t = tmpCpusetExtSchedOpt;
    // CPUSET_NAME and NODE_EX are kept out of this set because the cases below treat them
    // differently. It looks at the seen flags, so a keyword given with an empty value counts too.
    const bool listed = anyGiven({KEY_CPU_LIST, KEY_OPTIONS, KEY_MAX_RADIUS, KEY_RESUME_OPTION, KEY_MEM_LIST,
                                  KEY_MAX_CPU_PER_NODE});
    switch (t->cpusetType) {
    case CPUSET_TYPE_STATIC:
        // A static cpuset is one referred to by name, so the name is required and the keywords
        // that describe a cpuset are refused.
        if (!seen[KEY_NAME]) {
            cpusetMsg("%s: CPUSET_NAME parameter must be defined, if CPUSET_TYPE=static.", fn);
            return -1;
        }
        if (listed || seen[KEY_NODE_EX]) {
            cpusetMsg("%s: CPUSET_TYPE=static cannot coexist with CPU_LIST, CPUSET_OPTIONS, MAX_RADIUS, "
                      "RESUME_OPTION, NODE_EX, MEM_LIST, and MAX_CPU_PER_NODE.",
                      fn);
            return -1;
        }
        break;
    case CPUSET_TYPE_DYNAMIC:
        if (seen[KEY_NAME]) {
            cpusetMsg("%s: CPUSET_NAME parameter cannot coexist with CPUSET_TYPE=dynamic.", fn);
            return -1;
        }
        break;
    case CPUSET_TYPE_NONE:
        if (seen[KEY_NAME] || listed || seen[KEY_NODE_EX]) {
            cpusetMsg("%s: CPUSET_TYPE=none cannot coexist with other parameters.", fn);
            return -1;
        }
        break;
    default:
        // Reached when no type was given or its value was empty.
        if (seen[KEY_NAME] && listed) {
            cpusetMsg("%s: CPUSET_NAME cannot coexist with CPU_LIST, CPUSET_OPTIONS, MAX_CPU_PER_NODE, "
                      "MAX_RADIUS, MEM_LIST and RESUME_OPTION. ",
                      fn);
            return -1;
        }
        // A name alone implies the static type: CPUSET_NAME=abc ends up as if CPUSET_TYPE=static
        // had been written, specified bit included.
        if (seen[KEY_NAME]) {
            t->cpusetType = CPUSET_TYPE_STATIC;
            t->specified |= CPUSET_SPEC_TYPE;
        }
        break;
    }
    if (seen[KEY_MAX_CPU_PER_NODE] && memMandatory) {
        cpusetMsg("%s: MAX_CPU_PER_NODE and CPUSET_MEMORY_MANDATORY cannot be used together.", fn);
        return -1;
    }
    // Leaving NODE_EX out is fine with mandatory memory; giving it as n or empty is not.
    if (memMandatory && seen[KEY_NODE_EX] && t->nodeEx != 1) {
        cpusetMsg("%s: NODE_EX must be y|Y if CPUSET_MEMORY_MANDATORY is specified.", fn);
        return -1;
    }
    // Only NODE_EX=y clashes with MAX_CPU_PER_NODE; with n both may be given.
    if (seen[KEY_NODE_EX] && t->nodeEx == 1 && seen[KEY_MAX_CPU_PER_NODE]) {
        cpusetMsg("%s: NODE_EX cannot coexist with MAX_CPU_PER_NODE.", fn);
        return -1;
    }
    if (seen[KEY_OPTIONS] && (t->cpusetOptions & (CPUSET_POLICY_PAGE | CPUSET_POLICY_KILL)) && !memMandatory) {
        cpusetMsg("%s: CPUSET_POLICY_PAGE or CPUSET_POLICY_KILL require CPUSET_MEMORY_MANDATORY.", fn);
        return -1;
    }
    return 0;
}

// Finds the section, checks both syntaxes and the rules; copy is the
// caller's copy of the option string, which loses the section.
static int checkCopy(char *copy, cpusetExtSchedOpt *out)
{
    static const char fn[] = "cpusetSyntaxCheck()";
    // The longer name has to be tried first: "CPUSET[" also occurs inside "SGI_CPUSET[", and a
    // match there would start four characters late. klen is the length of the name with its
    // bracket, 11 or 7.
    char *at = strstr(copy, "SGI_CPUSET[");
    size_t klen = 11;
    if (at == NULL) {
        at = strstr(copy, "CPUSET[");
        klen = 7;
    }
    if (at != NULL && extSectionStart_(copy, at)) {
        char *begin = at + klen, *close = strchr(begin, ']');
        // "CPUSET[]" passes, as an empty section. The section ends at the first ']', so a value
        // cannot contain one.
        if (*begin == '\0' || close == NULL) {
            cpusetMsg("%s: syntax error, [] are not matched in cpuset external scheduling option.", fn);
            return -1;
        }
        // Taken before the memmove below, which overwrites the section in place.
        char *section = strndup(begin, (size_t)(close - begin));
        if (section == NULL) {
            callocFailed(fn);
            return -1;
        }
        // Closes the gap, terminator included; the ranges overlap, hence memmove.
        // "CPUSET[CPU_LIST=1];X=2" becomes ";X=2". Left in place, the section's later keywords
        // would be read again by checkOldSyntax and reported as repeated.
        memmove(at, close + 1, strlen(close + 1) + 1);
        int rc = checkNewSyntax(section);
        free(section);
        if (rc < 0)
            return -1;
    }
    // The rules run last because they depend on flags raised by both syntaxes.
    if (checkOldSyntax(copy) < 0 || checkCombinations() < 0)
        return -1;
    // The caller's record is first touched here, so a faulty option string leaves it unchanged. If
    // the copy fails, this message replaces the one it left.
    if (dupCpusetExtSchedOptObj(out, tmpCpusetExtSchedOpt) < 0) {
        cpusetMsg("%s: %s() failed.", fn, "dupCpusetExtSchedOpt()");
        return -1;
    }
    if (logclass & LC_TRACE)
        prtCpusetExtSchedOpt(out);
    return 0;
}

int cpusetSyntaxCheck(const char *extsched, cpusetExtSchedOpt *out)
{
    static const char fn[] = "cpusetSyntaxCheck()";
    if (logclass & LC_HPC)
        zo_syslog(LOG_DEBUG, "%s, Entering this routine ...", fn);
    // The flags are static, so without this reset the keywords of an earlier check would count as
    // repeated.
    memset(seen, 0, sizeof(seen));
    memMandatory = 0;
    cpusetErr[0] = '\0';
    if (out == NULL) {
        zo_syslog(LOG_ERR, "%s: cpusetExtSchedOpt object is NULL. Syntax check cannot proceed.", fn);
        return -1;
    }
    char *copy = putstr_(extsched);
    if (copy == NULL) {
        callocFailed(fn);
        return -1;
    }
    if ((tmpCpusetExtSchedOpt = createCpusetExtSchedOptObj()) == NULL) {
        free(copy);
        cpusetMsg("%s: %s() failed.", fn, "createCpusetExtSchedOptObj()");
        return -1;
    }
    int rc = checkCopy(copy, out);
    // The result has its own strings by now, so the scratch record can go on success and failure
    // alike.
    freeCpusetExtSchedOptObj(tmpCpusetExtSchedOpt);
    tmpCpusetExtSchedOpt = NULL;
    free(copy);
    return rc;
}

void prtCpusetExtSchedOpt(const cpusetExtSchedOpt *opt)
{
    if (opt == NULL) {
        zo_syslog(LOG_DEBUG, "NULL cpuset ext sched opt");
        return;
    }
    static const char *const typeNames[] = {"NO_TYPE", "static", "dynamic", "none"};
    static const char *const resumeNames[] = {"NULL", "ANY_CPUS", "ORIG_CPUS"};
    int s = opt->specified;
    zo_syslog(LOG_DEBUG, "The CPUSET external scheduling options are:");
    // The specified bits decide what is printed, not the values, so a keyword given with a blank
    // number shows up as -1.
    if (!(s & CPUSET_SPEC_TYPE))
        zo_syslog(LOG_DEBUG, "CPUSET_TYPE is not specified");
    else
        zo_syslog(LOG_DEBUG, "CPUSET_TYPE=%s",
                  opt->cpusetType >= 0 && opt->cpusetType <= 3 ? typeNames[opt->cpusetType] : "UNKNOWN");
    if (!(s & CPUSET_SPEC_NAME))
        zo_syslog(LOG_DEBUG, "CPUSET_NAME is not specified");
    else
        zo_syslog(LOG_DEBUG, "CPUSET_NAME=%s", opt->cpusetName != NULL ? opt->cpusetName : "");
    if (!(s & CPUSET_SPEC_MAX_RADIUS))
        zo_syslog(LOG_DEBUG, "MAXRADIUS is not specified");
    else
        zo_syslog(LOG_DEBUG, "MAX_RADIUS=%d", opt->maxRadius);
    if (!(s & CPUSET_SPEC_RESUME_OPTION))
        zo_syslog(LOG_DEBUG, "RESUME_OPTION is not specified");
    else
        zo_syslog(LOG_DEBUG, "RESUME_OPTION=%s",
                  opt->resumeOption >= 0 && opt->resumeOption <= 2 ? resumeNames[opt->resumeOption] : "UNKNOWN");
    if (!(s & CPUSET_SPEC_CPU_LIST))
        zo_syslog(LOG_DEBUG, "CPULIST is not specified");
    else
        zo_syslog(LOG_DEBUG, "CPULIST=%s", opt->cpuList != NULL ? opt->cpuList : "");
    if (!(s & CPUSET_SPEC_MEM_LIST))
        zo_syslog(LOG_DEBUG, "MEMLIST is not specified");
    else
        zo_syslog(LOG_DEBUG, "MEMLIST=%s", opt->memList != NULL ? opt->memList : "");
    if (!(s & CPUSET_SPEC_OPTIONS)) {
        zo_syslog(LOG_DEBUG, "CPUSET_OPTIONS is not specified");
    } else {
        // The seven names and six separators take 153 characters, so the buffer holds them; more
        // options may need a larger one.
        char names[256] = "";
        for (size_t i = 0; i < sizeof(cpusetOptionNames) / sizeof(cpusetOptionNames[0]); i++)
            if (opt->cpusetOptions & (1 << i)) {
                size_t n = strlen(names);
                snprintf(names + n, sizeof(names) - n, "%s%s", n > 0 ? "|" : "", cpusetOptionNames[i]);
            }
        zo_syslog(LOG_DEBUG, "CPUSET_OPTIONS=%s", names[0] != '\0' ? names : "CPUSET_NO_OPTION");
    }
    if (!(s & CPUSET_SPEC_MAX_CPU_PER_NODE))
        zo_syslog(LOG_DEBUG, "MAX_CPU_PER_NODE is not specified");
    else
        zo_syslog(LOG_DEBUG, "MAX_CPU_PER_NODE=%d", opt->maxCpuPerNode);
    if (!(s & CPUSET_SPEC_NODE_EX))
        zo_syslog(LOG_DEBUG, "NODE_EX is not specified");
    else
        zo_syslog(LOG_DEBUG, "NODE_EX=%s", opt->nodeEx >= 1 ? "y" : opt->nodeEx == 0 ? "n" : "NULL");
}

int checkCpusetBooleanRsrc(const struct hostInfo *host)
{
    static const char fn[] = "checkCpusetBooleanRsrc";
    if (host == NULL) {
        zo_syslog(LOG_DEBUG, "%s: function called with NULL pointer", fn);
        return 0;
    }
    int found = 0;
    // A NULL resource array counts as having none, and NULL entries are skipped. The name must be
    // exactly "cpuset", case included, and the loop stops at the first match.
    for (int i = 0; i < host->nResources && host->resources != NULL && !found; i++)
        found = host->resources[i] != NULL && strcmp(host->resources[i], "cpuset") == 0;
    if (logclass & LC_HPC)
        zo_syslog(LOG_DEBUG, "%s: This host %s configured with cpuset resource", fn, found ? "is" : "is not");
    return found;
}
