// Value checks the parameter keywords share: the form of a spool-directory
// path (a UNIX path, a Windows path, or both joined by '|'), an existing
// directory, the two memory sizes of virtual-machine jobs handed to the
// embedding daemon's hooks, the obsolete-keyword notice and the SMT list.
#include <ctype.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>

#include "lib.misc.h"
#include "lib.table.h"
#include "zo.h"
#include "zuk.conf.h"
#include "zuk.h"

#define SPOOL_PATH_MAX 4095     // a whole path text is shorter
#define SPOOL_NT_PATH_MAX 1023  // the Windows part of a path
#define GD_CONF_NAME_MAX 2047
// Printed in the messages of the two memory-size checks, as the default unit in one and as the
// lowest value in the other; no field is set from it here.
#define MEMSIZE_STEP_DEFAULT 512
#define RUV_SMT_START 10
#define RUV_SMT_WORD 512

namespace {

// An empty text fails the first test, so p[1] is not read past the end. The cast keeps negative
// char values away from isalpha, which is undefined for them.
bool isDriveStart(const char *p)
{
    return isalpha((unsigned char)p[0]) && p[1] == ':';
}

bool isUncStart(const char *p)
{
    return p[0] == '\\' && p[1] == '\\';
}

// The name of the provisioning configuration file, for messages; made only
// when a message needs it, as the cluster name may have to be asked for.
std::string gdConfFileName()
{
    // The hook is optional and may itself return NULL; in both cases the name is built from the
    // cluster name instead.
    if (pt2getGkConfClusterXmlPathFunc != NULL) {
        const char *path = pt2getGkConfClusterXmlPathFunc();
        if (path != NULL)
            return std::string(path).substr(0, GD_CONF_NAME_MAX);
    }
    const char *cluster = zo_getclustername();
    return std::string("gd_conf.") + (cluster != NULL ? cluster : "") + ".xml";
}

}  // namespace

// Writes one debug line per character, with a backslash shown as # and one followed by another
// backslash as ##. For \\a the lines are ## at 0, # at 1 and a at 2.
void traceNtPath(const char *fn, const char *keyword, const char *nt)
{
    if (!(logclass & LC_FILE))
        return;
    for (size_t i = 0; nt[i] != '\0'; i++) {
        if (nt[i] == '\\' && nt[i + 1] == '\\')
            zo_syslog(LOG_DEBUG3, "%s: NT's %s[%d] is ## \n", fn, keyword, (int)i);
        else if (nt[i] == '\\')
            zo_syslog(LOG_DEBUG3, "%s: NT's %s[%d] is # \n", fn, keyword, (int)i);
        else
            zo_syslog(LOG_DEBUG3, "%s: NT's %s[%d] is %c\n", fn, keyword, (int)i, nt[i]);
    }
}

// Returns 0 for an accepted form and -1 for a refused one; it does not look at the disk. A single
// path is edited in place, while a joined one is left as it came.
int checkSpoolDir(char *path)
{
    static const char fn[] = "checkSpoolDir";
    if (path == NULL)
        return -1;
    size_t len = strlen(path);
    if (logclass & LC_EXEC)
        zo_syslog(LOG_DEBUG, "%s: the JOB_SPOOL_DIR is %s, and %d \n", fn, path, (int)len);
    if (len >= SPOOL_PATH_MAX)
        return -1;
    // An empty text counts as accepted, so a caller that needs a real path must test for that
    // itself.
    if (len == 0)
        return 0;
    char *bar = strchr(path, '|');
    if (bar != NULL && strchr(bar + 1, '|') != NULL)
        return -1;
    if (bar == NULL) {
        size_t lead = strspn(path, " \t\r\n\f\v");
        // Source and target overlap, hence memmove. The extra byte carries the terminating NUL:
        // two blanks before "/a" give len 4 and lead 2, so 3 bytes move.
        if (lead > 0)
            memmove(path, path + lead, len - lead + 1);
        return (path[0] == '/' || chkPattern(path) || isUncStart(path) || isDriveStart(path)) ? 0 : -1;
    }
    std::string unixPart(path, (size_t)(bar - path));
    if (logclass & LC_EXEC)
        zo_syslog(LOG_DEBUG, "%s: the UNIX's JOB_SPOOL_DIR is %s \n", fn, unixPart.c_str());
    // Nothing or a single character before the bar passes without a test, so a text that begins
    // with '|' may name just a Windows path.
    if (unixPart.size() > 1 && unixPart[0] != '/' && !chkPattern(unixPart.c_str()))
        return -1;
    const char *nt = bar + 1;
    // Here the blanks are skipped by moving the pointer, not the text, and the length limit below
    // counts from the first character after them.
    nt += strspn(nt, " \t\r\n\f\v");
    size_t ntLen = strlen(nt);
    if (ntLen > SPOOL_NT_PATH_MAX)
        return -1;
    if (logclass & LC_EXEC)
        zo_syslog(LOG_DEBUG, "%s: the NT's JOB_SPOOL_DIR is %s \n", fn, nt);
    if (ntLen <= 1)
        return 0;
    traceNtPath(fn, "JOB_SPOOL_DIR", nt);
    return (isUncStart(nt) || isDriveStart(nt)) ? 0 : -1;
}

// Returns 1 for an existing directory and 0 otherwise, the reverse of checkSpoolDir's convention.
// The caller's text may lose its leading blanks and one trailing separator, and callers store that
// shortened text.
int checkJobAttaDir(char *path)
{
    // This also turns NULL away, so the strlen calls below have a text to read.
    if (checkSpoolDir(path) < 0)
        return 0;
    bool unc = strlen(path) >= 3 && isUncStart(path);
    size_t len = strlen(path);
    // The length test keeps the root "/" whole, which would otherwise become an empty path.
    if (len > 1 && (path[len - 1] == '/' || path[len - 1] == '\\'))
        path[len - 1] = '\0';
    if (unc) {
        int names = 0;
        // Counts the names between runs of separators; each pass moves past a name, a run or both,
        // so the loop ends. \\srv has one name and is refused, \\srv\share has two and goes on to
        // stat.
        for (const char *p = path + 2; *p != '\0';) {
            size_t n = strcspn(p, "/\\");
            if (n > 0)
                names++;
            p += n;
            p += strspn(p, "/\\");
        }
        if (names == 1)
            return 0;
    }
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode) ? 1 : 0;
}

// The hook judges the value and is handed the field; this function turns its negative codes into
// messages and zukerrno. Without a hook the result is 0 and nothing is touched.
int setMemsizeRoundupUnit(const char *value, const char *fname, int *lineNum, const char *key, int *field)
{
    static const char fn[] = "setMemsizeRoundupUnit";
    if (pt2validateMemsizeRoundupUnitFunc == NULL)
        return 0;
    int rc = pt2validateMemsizeRoundupUnitFunc(value, field);
    if (rc >= 0)
        return 0;
    int line = lineNum != NULL ? *lineNum : 0;
    switch (rc) {
    case -4:
        zo_syslog(LOG_WARNING,
                  "%s: File %s in section Parameters ending at line %d: %s cannot be configured when "
                  "GD_VM_MEMSIZE_DEFINED is configured in %s; Ignored.",
                  fn, fname, line, key, gdConfFileName().c_str());
        break;
    case -3:
        zo_syslog(LOG_WARNING,
                  "%s: File %s in section Parameters ending at line %d: Value <%s> of %s isn't a positive "
                  "integer between %d and %d; use the default value %d.",
                  fn, fname, line, value, key, 1, 2147483646, MEMSIZE_STEP_DEFAULT);
        break;
    // Leaves at once, so that the warning code set at the end does not replace ZUKE_NO_MEM.
    case -2:
        zo_syslog(LOG_ERR, "%s: %s() failed.", fn, "malloc");
        zukerrno = ZUKE_NO_MEM;
        return -1;
    default:
        break;
    }
    zukerrno = ZUKE_CONF_WARNING;
    return -1;
}

// Works like setMemsizeRoundupUnit, with a hook and codes of its own.
int setVmJobDefaultMemsize(const char *value, const char *fname, int *lineNum, const char *key, int *field)
{
    static const char fn[] = "setVmJobDefaultMemsize";
    if (pt2validateDefaultMemsizeFunc == NULL)
        return 0;
    int rc = pt2validateDefaultMemsizeFunc(value, field);
    if (rc >= 0)
        return 0;
    int line = lineNum != NULL ? *lineNum : 0;
    // Read after the hook has run, so the messages quote what the field holds now and not what it
    // held before the call.
    long now = (long)*field;
    switch (rc) {
    case -2:
        zo_syslog(LOG_ERR, "%s: %s() failed.", fn, "malloc");
        zukerrno = ZUKE_NO_MEM;
        return -1;
    case -3:
        zo_syslog(LOG_WARNING,
                  "%s: File %s in section Parameters ending at line %d: Value <%s> of %s isn't a positive "
                  "integer between %d and %ld; setting to the default value %ld.",
                  fn, fname, line, value, key, 1, 9223372036854775806L, now);
        break;
    case -5:
        zo_syslog(LOG_WARNING,
                  "%s: File %s in section Parameters ending at line %d: Value <%s> of %s is greater than the "
                  "largest memory size %ld in GD_VM_MEMSIZE_DEFINED configured in %s; setting to the largest "
                  "value %ld.",
                  fn, fname, line, value, key, now, gdConfFileName().c_str(), now);
        break;
    case -6:
        zo_syslog(LOG_ERR,
                  "%s: File %s in section Parameters ending at line %d: Value <%s> of %s is less than minimum "
                  "value (%d), setting to %ld.",
                  fn, fname, line, value, key, MEMSIZE_STEP_DEFAULT, now);
        break;
    case -7:
        zo_syslog(LOG_WARNING,
                  "%s: File %s in section Parameters ending at line %d: Value <%s> of %s is not found in "
                  "GD_VM_MEMSIZE_DEFINED configured in %s; setting to %ld which is the closest value greater "
                  "than or equal to %s.",
                  fn, fname, line, value, key, gdConfFileName().c_str(), now, value);
        break;
    default:
        break;
    }
    zukerrno = ZUKE_CONF_WARNING;
    return -1;
}

// Only reports: the caller decides what, if anything, to write into the keyword's field.
void anounceObsoleteParam(const char *function, const char *fileName, int lineNum, const char *keyword)
{
    zo_syslog(LOG_ERR, "%s: File %s in section Parameters ending at line %d: %s is obsolete. This parameter will be ignored.",
              function, fileName, lineNum, keyword);
    zukerrno = ZUKE_CONF_WARNING;
}

// Returns 0 for a clean list, 1 when repeated words were dropped and -1 on failure, which leaves
// both outputs unwritten. A non-empty list is malloc'ed and passes to the caller, who must free
// it.
int checkRuvValidSmt(const char *text, int *count, int **values)
{
    static const char fn[] = "checkRuvValidSmt";
    if (count == NULL || values == NULL)
        return -1;
    if (text == NULL || *text == '\0') {
        *count = 0;
        *values = NULL;
        return 0;
    }
    int cap = RUV_SMT_START;
    int *list = (int *)malloc(sizeof(int) * cap);
    if (list == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed.", fn, "malloc");
        return -1;
    }
    hTab seen;
    h_initTab_(&seen, 3);
    int n = 0, result = 0;
    std::string copy = text;
    char *cursor = &copy[0];
    char word[RUV_SMT_WORD];
    while (getNextWord_r(&cursor, word, sizeof(word)) != NULL) {
        // The value 2147483647 serves as upper limit and as my_atoi's refusal, so it cannot itself
        // be listed; the lower limit of -1 lets 0 through.
        if (!isint_(word) || atol(word) < 0 || my_atoi(word, 2147483647, -1) == 2147483647) {
            result = -1;
            break;
        }
        int isNew = 0;
        h_addEnt_(&seen, word, &isNew);
        // Repeats are found by the word's text. The loop goes on, so a bad word later still turns
        // the result into -1.
        if (!isNew) {
            result = 1;
            continue;
        }
        // The eleventh value finds the array of 10 full and doubles it to 20, the next growth
        // gives 40. The new pointer is held apart, since list must still be freed when realloc
        // fails.
        if (n == cap) {
            int *grown = (int *)realloc(list, sizeof(int) * cap * 2);
            if (grown == NULL) {
                zo_syslog(LOG_ERR, "%s: %s() failed.", fn, "realloc");
                result = -1;
                break;
            }
            list = grown;
            cap *= 2;
        }
        list[n++] = atoi(word);
    }
    h_freeTab_(&seen, HTAB_KEEP_DATA);
    // Ownership of the array passes to the caller here; the paths below free it instead, among
    // them a text of blanks that held no word.
    if (result >= 0 && n > 0) {
        *count = n;
        *values = list;
        return result;
    }
    free(list);
    if (result < 0)
        return -1;
    *count = 0;
    *values = NULL;
    return 0;
}
