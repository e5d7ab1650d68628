// Cluster configuration records: the process-wide result of a cluster-file
// read and the cluster and host records that the load-information client
// also fills. Init empties a record in place; free releases what it owns.
// The shared configuration file (host types, host models, clusters) reads
// into the process-wide sConf and its zoInfo, whose resource table holds
// the built-in resources, the Resource and NewIndex sections and the
// predefined external resources.
#include <stdlib.h>
#include <string.h>
#include <ctype.h>
#include <errno.h>
#include <grp.h>
#include <strings.h>
#include <time.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "zo.h"
#include "lib.conf.h"
#include "lib.confmisc.h"
#include "lib.host.h"
#include "lib.id.h"
#include "lib.initenv.h"
#include "lib.misc.h"
#include "lib.param.h"
#include "lib.table.h"
#include "lib.words.h"

// Loads the shared file and then a cluster file into process-wide records. zo_readshared fills
// sharedZoInfo and sConf and must come first, because zo_readcluster_ex checks host lines and
// resource maps against that resource table while it fills cConf and clinfo. Both walk the Begin
// lines and hand each section to a reader, which matches the keyword line, maps each data line
// onto the keys and releases the values before the next one. Most bad lines are logged and
// skipped, while an unusable section is reported through the return value. A second read releases
// and refills the same records, so pointers kept from an earlier read go stale.
struct clusterInfo clinfo;
// Allocated on first use, by clusterRecord or zo_readcluster_ex, and then kept; a new read
// releases its contents but not the record itself.
struct clusterConf *cConf = NULL;

// Overwrites the pointers without freeing them, so it is meant for a fresh record or one that
// freeClusterInfo has just released, the order zo_readcluster_ex uses.
void initClusterInfo(struct clusterInfo *cl)
{
    if (cl == NULL)
        return;
    cl->clusterName[0] = '\0';
    cl->masterName[0] = '\0';
    cl->managerName[0] = '\0';
    cl->clusterText[0] = '\0';
    cl->status = 0;
    cl->managerId = 0;
    cl->numServers = 0;
    cl->numClients = 0;
    cl->nResources = 0;
    cl->resources = NULL;
    cl->nTypes = 0;
    cl->hostTypes = NULL;
    cl->nModels = 0;
    cl->hostModels = NULL;
    cl->nAdmins = 0;
    cl->adminIds = NULL;
    cl->admins = NULL;
}

// Frees the strings of a list, leaving the array itself to its owner.
static void freeListStrings(char **names, int n)
{
    if (names == NULL)
        return;
    // Clearing each slot makes a second pass over the same list harmless, since free ignores NULL.
    for (int i = 0; i < n; i++) {
        free(names[i]);
        names[i] = NULL;
    }
}

// Only the administrator arrays are released whole. For resources, host types and host models the
// strings go while the arrays and their counts stay, with NULL in each slot.
void freeClusterInfo(struct clusterInfo *cl)
{
    if (cl == NULL)
        return;
    freeListStrings(cl->resources, cl->nResources);
    freeListStrings(cl->hostTypes, cl->nTypes);
    freeListStrings(cl->hostModels, cl->nModels);
    freeListStrings(cl->admins, cl->nAdmins);
    free(cl->admins);
    cl->admins = NULL;
    free(cl->adminIds);
    cl->adminIds = NULL;
    // Nothing is left to count once both administrator arrays are gone.
    cl->nAdmins = 0;
}

// With every pointer NULL, freeHostInfo can be called on the record at any later stage, however
// far it has been filled. The error paths of do_Hosts depend on that.
void initHostInfo(struct hostInfo *host)
{
    if (host == NULL)
        return;
    memset(host, 0, sizeof(*host));
}

// Releases what the record points to, not the record itself. Every pointer is cleared afterwards,
// so a repeated call, such as one after addHost has already freed a duplicate, does no harm.
void freeHostInfo(struct hostInfo *host)
{
    if (host == NULL)
        return;
    free(host->hostType);
    host->hostType = NULL;
    free(host->hostModel);
    host->hostModel = NULL;
    freeListStrings(host->resources, host->nResources);
    free(host->resources);
    host->resources = NULL;
    host->nResources = 0;
    free(host->windows);
    host->windows = NULL;
    free(host->busyThreshold);
    host->busyThreshold = NULL;
    host->numIndx = 0;
    xtree_destroy(host->topology);
    host->topology = NULL;
}

// ---- Resource table ----

struct zoInfo sharedZoInfo;
// Created by the first zo_readshared and reused by later ones; do_Clusters does nothing while it
// is NULL.
struct sharedConf *sConf = NULL;
// Rows allocated in resTable, as opposed to nRes, the rows in use. makeResRoom grows the table
// when the two meet.
int sizeofRes = 0;

// Several of these are syntax elsewhere: addResourceMap splits locations at '@', '[' and ']',
// hostResources splits at '=' and reads a leading '!' as a mark. A name holding one of them could
// not be told from that syntax.
const char zoForbiddenNameChars[] = ",.!-=+*/[]@:&|{}'`\"";

// "%M" is expanded by the log output before printf sees the format; held
// apart so that the printf checker does not misread it.
static const char windowFailedFmt[] = "%s: %s() failed. %M.";

// Must be no smaller than the number of rows in builtInRes, because initResTable copies them in
// without checking for room.
static const int RES_TABLE_START = 1000;
static const int RES_NAME_MAX = ZO_RES_NAME_LEN - 1;   // longest name: 38 characters
// A longer setting is cut at this length, and words beyond the next limit are ignored.
static const int EXTRES_TEXT_MAX = 1023;
static const int EXTRES_WORDS_MAX = 256;

// The order of the rows carries meaning. thresholdDefault picks defaults by position, 0 to 6 for
// r15s to ls, 7 for it and 8 to 10 for tmp, swp and mem, and do_Hosts treats position 3 as ut. A
// new load index placed among these rows would shift those rules onto the wrong resource.
static const struct resItem builtInRes[] = {
    {"r15s", "15-second CPU run queue length", 1, 0, 0x47, 15},
    {"r1m", "1-minute CPU run queue length (alias: cpu)", 1, 0, 0x47, 15},
    {"r15m", "15-minute CPU run queue length", 1, 0, 0x47, 15},
    {"ut", "1-minute CPU utilization (0.0 to 1.0)", 1, 0, 0x7, 15},
    {"pg", "Paging rate (pages/second)", 1, 0, 0x7, 15},
    {"io", "Disk IO rate (Kbytes/second)", 1, 0, 0x7, 15},
    {"ls", "Number of login sessions (alias: login)", 1, 0, 0x7, 30},
    {"it", "Idle time (minutes) (alias: idle)", 1, 1, 0x7, 30},
    {"tmp", "Disk space in /tmp (Mbytes)", 1, 1, 0x7, 120},
    {"swp", "Available swap space (Mbytes) (alias: swap)", 1, 1, 0x7, 15},
    {"mem", "Available memory (Mbytes)", 1, 1, 0x7, 15},
    {"ncpus", "Number of CPUs", 1, 1, 0x105, 0},
    {"ndisks", "Number of local disks", 1, 1, 0x105, 0},
    {"maxmem", "Maximum memory (Mbytes)", 1, 1, 0x105, 0},
    {"maxswp", "Maximum swap space (Mbytes)", 1, 1, 0x105, 0},
    {"maxtmp", "Maximum /tmp space (Mbytes)", 1, 1, 0x105, 0},
    {"cpuf", "CPU factor", 1, 1, 0x105, 0},
    {"type", "Host type", 2, 2, 0x105, 0},
    {"model", "Host model", 2, 2, 0x105, 0},
    {"status", "Host status", 2, 2, 0x105, 0},
    {"rexpri", "Remote execution priority", 1, 2, 0x105, 0},
    {"server", "ZOR server host", 0, 2, 0x105, 0},
    {"hname", "Host name", 2, 2, 0x105, 0},
};

// Runs parallel to builtInMap: the same index describes the same resource in both. The rows with
// an interval become dynamic indices when zo_addBuiltInExtRes adds them, the others stay static.
const struct resItem builtInExtRes[ZO_NBUILTIN_EXTRES] = {
    {"tlu", "Time span since last update (Seconds)", 1, 0, 0, 15},
    {"llu", "Last date and time of VORN update (Seconds)", 1, 0, 0, 15},
    {"nprocs", "Number of physical processors", 1, 1, 0, 0},
    {"ncores", "Number of cores per physical processor", 1, 1, 0, 0},
    {"nthreads", "Number of threads per processor core", 1, 1, 0, 0},
};

// Each row holds a location and an enabled mark. tlu and llu stay off until
// VOQ_PREDEFINED_RESOURCES names them. The last three are on from the start but have no location,
// so they enter the resource table without getting a shared resource map.
struct extResMap builtInMap[ZO_NBUILTIN_EXTRES] = {
    {"[default]", 0}, {"[default]", 0}, {NULL, 1}, {NULL, 1}, {NULL, 1},
};

// Stays -1 until setGpuAutoConfigInLib is called, so a caller can tell "not set" from 0.
static int gpu_autoconfig_inlib = -1;
static int gpuNewSyntax = 0;

// Names of the resource table, hashed to their index plus one, so that
// files with many resources read in linear time. The index follows the
// table as it grows and is rebuilt when the table was emptied or changed
// behind it.
static hTab resIndex;
// Rows 0 to resIndexed - 1 are in the index. A value above nRes shows that the table has shrunk
// since, and the index is then rebuilt.
static int resIndexed;

// The data of the entries are row numbers cast to pointers, not allocated memory, so emptying the
// index has nothing of its own to release there.
static void resetResIndex(void)
{
    if (h_tabReady_(&resIndex))
        h_freeRefTab_(&resIndex);
    h_initTab_(&resIndex, 64);
    resIndexed = 0;
}

// Fallback for resNameDefined when the hash index is incomplete or out of step; it needs no memory
// and returns the first row with the name.
static int linearResLookup(const char *name)
{
    for (int i = 0; i < sharedZoInfo.nRes; i++)
        if (strcmp(sharedZoInfo.resTable[i].name, name) == 0)
            return i;
    return -1;
}

// Returns the row of the name or -1, comparing case exactly. The index is first brought up to date
// with rows added since the last call, so code that appends to the table need not tell it.
int resNameDefined(const char *name)
{
    struct zoInfo *info = &sharedZoInfo;
    if (name == NULL || info->resTable == NULL)
        return -1;
    if (!h_tabReady_(&resIndex) || resIndexed > info->nRes)
        resetResIndex();
    for (; resIndexed < info->nRes && h_tabReady_(&resIndex); resIndexed++) {
        int isNew;
        hEnt *e = h_addEnt_(&resIndex, info->resTable[resIndexed].name, &isNew);
        if (e == NULL)
            break;
        // The row is stored plus one so that row 0, r15s, is kept as 1 and differs from an empty
        // pointer. When a name occurs twice the first row wins, as it does in the linear search.
        if (isNew)
            e->data = (void *)(intptr_t)(resIndexed + 1);
    }
    // The index could not take in every row, so its "not found" would prove nothing; search the
    // table itself.
    if (resIndexed < info->nRes)
        return linearResLookup(name);
    hEnt *e = h_getEnt_(&resIndex, name);
    int i = e != NULL ? (int)(intptr_t)e->data - 1 : -1;
    // Check the hit against the table, because a row may have been rewritten after it was indexed.
    if (i >= 0 && i < info->nRes && strcmp(info->resTable[i].name, name) == 0)
        return i;
    if (i < 0)
        return -1;
    // An entry was renamed behind the index.
    resetResIndex();
    return linearResLookup(name);
}

// Starts the table afresh with the built-in rows. On failure the table pointer is NULL and nRes is
// 0, a state in which resNameDefined finds nothing.
int initResTable(void)
{
    struct zoInfo *info = &sharedZoInfo;
    free(info->resTable);
    info->resTable = (struct resItem *)calloc(RES_TABLE_START, sizeof(struct resItem));
    info->nRes = 0;
    sizeofRes = 0;
    // Needed whenever the table is replaced: the old index could otherwise point at rows of the
    // freed table that now hold other names.
    resetResIndex();
    if (info->resTable == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", "initResTable", "malloc");
        return -1;
    }
    int n = (int)(sizeof(builtInRes) / sizeof(builtInRes[0]));
    info->numIndx = 0;
    for (int i = 0; i < n; i++) {
        info->resTable[i] = builtInRes[i];
        // numIndx counts the load indices, and do_Hosts later sizes its key list and the threshold
        // arrays by it.
        if (builtInRes[i].flags & RESF_DYNAMIC)
            info->numIndx++;
    }
    info->numUsrIndx = 0;
    info->nRes = n;
    sizeofRes = RES_TABLE_START;
    return 0;
}

// Room for one more entry, doubling the table when it is full.
static int makeResRoom(const char *caller)
{
    struct zoInfo *info = &sharedZoInfo;
    if (info->nRes < sizeofRes)
        return 0;
    // The table doubles from 1000 to 2000, 4000 and so on. An empty table is treated as if it had
    // the starting size, so its first allocation has 2000 rows.
    size_t room = (size_t)(sizeofRes > 0 ? sizeofRes : RES_TABLE_START) * 2;
    struct resItem *table = (struct resItem *)realloc(info->resTable, room * sizeof(struct resItem));
    if (table == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", caller, "realloc");
        return -1;
    }
    // The rows may have moved, so callers must take the address of a row after this call and not
    // before. New rows are not cleared.
    info->resTable = table;
    sizeofRes = (int)room;
    return 0;
}

// Words are matched in any letter case; "!" stands for an external resource. Returns -1 for NULL
// or an unknown word.
int validType(const char *type)
{
    if (type == NULL)
        return -1;
    if (strcasecmp(type, "Boolean") == 0)
        return ZO_RES_BOOLEAN;
    if (strcasecmp(type, "String") == 0)
        return ZO_RES_STRING;
    if (strcasecmp(type, "Numeric") == 0)
        return ZO_RES_NUMERIC;
    if (strcmp(type, "!") == 0)
        return ZO_RES_EXTERNAL;
    return -1;
}

// Cuts text in place, so the words point into it and live only as long as it does. Blanks and the
// control characters from tab to carriage return separate words. An empty string counts as one
// empty word, while a string of blanks gives none. Once max words are found the rest is ignored.
int _split(char *text, int *count, char **words, int max)
{
    int n = 0;
    if (text != NULL && words != NULL) {
        if (*text == '\0') {
            if (max > 0)
                words[n++] = text;
        } else {
            char *p = text;
            while (n < max) {
                while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
                    p++;
                if (*p == '\0')
                    break;
                words[n++] = p;
                while (*p != '\0' && *p != ' ' && !(*p >= '\t' && *p <= '\r'))
                    p++;
                if (*p == '\0')
                    break;
                *p++ = '\0';
            }
        }
    }
    if (count != NULL)
        *count = n;
    return n;
}

void zo_initPredefinedExtRes(void)
{
    const char *setting = genParams_[GP_VOQ_PREDEFINED_RESOURCES].paramValue;
    if (setting == NULL)
        return;
    char text[EXTRES_TEXT_MAX + 1];
    // Works on a copy because _split writes terminators into the text, which here belongs to the
    // parameter table.
    mystrncpy(text, setting, sizeof(text));
    char *words[EXTRES_WORDS_MAX];
    int n = 0, found = 0;
    _split(text, &n, words, EXTRES_WORDS_MAX);
    for (int w = 0; w < n; w++)
        for (int i = 0; i < ZO_NBUILTIN_EXTRES; i++)
            if (strcasecmp(words[w], builtInExtRes[i].name) == 0) {
                // Marks are only ever switched on here, so a resource enabled by default cannot be
                // turned off through the setting. Names are matched in any letter case, unlike in
                // zo_isBuiltInExtRes.
                builtInMap[i].enabled = 1;
                found = 1;
            }
    if (!found && (logclass & LC_EXEC))
        zo_syslog(LOG_DEBUG, "There is no valid predefined resource in VOQ_PREDEFINED_RESOURCES");
}

// Tells whether name is an enabled predefined resource, comparing case exactly. The first call
// reads the setting and later calls do not look again, so genParams_ must be loaded before it. A
// NULL name just triggers that first read.
int zo_isBuiltInExtRes(const char *name)
{
    static int initialised;
    if (!initialised) {
        initialised = 1;
        zo_initPredefinedExtRes();
    }
    if (name == NULL)
        return 0;
    for (int i = 0; i < ZO_NBUILTIN_EXTRES; i++)
        if (builtInMap[i].enabled && strcmp(name, builtInExtRes[i].name) == 0)
            return 1;
    return 0;
}

// Appends the enabled predefined resources to the table. A name that is already there keeps its
// existing definition and is only logged. The result is 1 whatever happened, so it says nothing
// about how many rows were added.
int zo_addBuiltInExtRes(void)
{
    struct zoInfo *info = &sharedZoInfo;
    for (int i = 0; i < ZO_NBUILTIN_EXTRES; i++) {
        if (!builtInMap[i].enabled)
            continue;
        const struct resItem *row = &builtInExtRes[i];
        if (resNameDefined(row->name) >= 0) {
            zo_syslog(LOG_WARNING, "%s: resource %s has defined in external resource, varsk will "
                      "override predefined external resource", "zo_addBuiltInExtRes", row->name);
            continue;
        }
        if (info->resTable == NULL || makeResRoom("zo_addBuiltInExtRes") < 0)
            continue;
        struct resItem *e = &info->resTable[info->nRes];
        *e = *row;
        // The flags of the template row are replaced; RESF_DYNAMIC follows only for a numeric row
        // with an interval, which must then be counted in both index totals.
        e->flags = RESF_GLOBAL;
        if (row->valueType == ZO_RES_NUMERIC && row->interval > 0) {
            e->flags |= RESF_DYNAMIC;
            info->numIndx++;
            info->numUsrIndx++;
        }
        info->nRes++;
    }
    return 1;
}

int getGpuAutoConfigInLib(void)
{
    return gpu_autoconfig_inlib;
}

void setGpuAutoConfigInLib(int value)
{
    gpu_autoconfig_inlib = value;
}

int getZukGpuNewSyntax(void)
{
    return gpuNewSyntax;
}

void setZukGpuNewSyntax(int value)
{
    gpuNewSyntax = value;
}

// A missing parameter is fine. "1024-2048" passes, "80-90" fails because the lower end is below
// 1024, and malformed text fails because parseDulmPortRange leaves the zeros set here.
int checkZORUDPPortRangeParam(const char *value)
{
    if (value == NULL)
        return 1;
    uint16_t low = 0, high = 0;
    parseDulmPortRange(value, &low, &high);
    return low >= 1024 && high != 0 && low <= high;
}

// ---- Section lines ----

static const char prematureEOF[] = "%s: %s(%d): Premature EOF in section %s";
static const char horizontalForm[] = "%s: File %s at line %d: Horizontal %s section not "
                                     "implemented yet; use vertical format; section ignored";

// The next line inside a section; #include lines there are refused.
static char *sectionLine(FILE *fp, int *lineNum, const char *fname, int *included)
{
    int warned = 0;
    return getNextLineFilterInclude(fp, lineNum, fname, 1, included, &warned);
}

// The first line after Begin, or NULL when the file ends (logged with
// eofName) or the section ends at once.
static char *firstSectionLine(FILE *fp, int *lineNum, const char *fname, int *included,
                              const char *func, const char *eofName, const char *endName)
{
    char *line = sectionLine(fp, lineNum, fname, included);
    if (line == NULL) {
        zo_syslog(LOG_ERR, prematureEOF, func, fname, *lineNum, eofName);
        return NULL;
    }
    // A cut-off file and an empty section both give NULL; the readers then return 0, and the
    // section does not count as seen.
    return isSectionEnd(line, fname, lineNum, endName) ? NULL : line;
}

// Most readers treat DATA_EOF and DATA_END alike and keep what they have read; do_Clusters reports
// success only for DATA_END.
enum dataLine { DATA_EOF = -1, DATA_END = 0, DATA_LINE = 1 };

// The next data line of a vertical section into *line; the end of the file
// is logged with eofName.
static dataLine nextDataLine(FILE *fp, int *lineNum, const char *fname, int *included,
                             const char *func, const char *eofName, const char *endName,
                             char **line)
{
    *line = sectionLine(fp, lineNum, fname, included);
    if (*line == NULL) {
        zo_syslog(LOG_ERR, prematureEOF, func, fname, *lineNum, eofName);
        return DATA_EOF;
    }
    return isSectionEnd(*line, fname, lineNum, endName) ? DATA_END : DATA_LINE;
}

// A working copy of a key list template with nothing set; n rows and the
// ending row.
static void copyKeys(struct keymap *work, const struct keymap *tmpl, int n)
{
    // The loop includes row n, whose NULL key ends the list. Matching writes positions and values
    // into the copy, so the constant templates can serve every section of the kind.
    for (int i = 0; i <= n; i++)
        work[i] = {tmpl[i].key, NULL, -1};
}

static int nameHasForbidden(const char *name)
{
    // A missing name passes this check, so callers that need a name must test for an empty one
    // separately.
    return name != NULL && setInStr(name, zoForbiddenNameChars);
}

static int isEmpty(const char *value)
{
    return value == NULL || value[0] == '\0';
}

// Bounded copy of a value into a fixed field; description fields are cut.
static void copyField(char *field, size_t size, const char *value)
{
    mystrncpy(field, value ? value : "", size);
}

// ---- Resource section ----

enum { RK_NAME, RK_TYPE, RK_INTERVAL, RK_INCREASING, RK_RELEASE, RK_CONSUMABLE, RK_DESC, RK_N };
// The rows must keep the order of the RK_ constants, which index the values after a line has been
// mapped.
static const struct keymap resourceKeys[RK_N + 1] = {
    {"RESOURCENAME", NULL, -1}, {"TYPE", NULL, -1}, {"INTERVAL", NULL, -1},
    {"INCREASING", NULL, -1}, {"RELEASE", NULL, -1}, {"CONSUMABLE", NULL, -1},
    {"DESCRIPTION", NULL, -1}, {NULL, NULL, -1},
};

static int isNo(const char *v)
{
    // Only a single "n" or "N" counts; "no" is refused by the callers as an invalid value. The
    // value must not be NULL.
    return strcasecmp(v, "N") == 0;
}

// Checks the name of a Resource line; 0 when the line is refused (logged).
static int resourceNameOK(const char *name, const char *fname, int lineNum)
{
    static const char func[] = "do_Resources";
    if (isEmpty(name)) {
        zo_syslog(LOG_ERR, "%s: %s(%d): Resource name missing in section resource, ignoring line",
                  func, fname, lineNum);
        return 0;
    }
    // Refuses 39 characters and more, going by the limit of 38. storeIndex lets an index name be
    // one character longer.
    if ((int)strlen(name) >= RES_NAME_MAX) {
        zo_syslog(LOG_ERR, "%s: %s(%d): Resource name %s too long in section resource. Should be "
                  "less than %d characters,  ignoring line", func, fname, lineNum, name,
                  RES_NAME_MAX);
        return 0;
    }
    // This needs its own check: the predefined resources join the table only after all sections
    // have been read, so resNameDefined would not find them yet.
    if (zo_isBuiltInExtRes(name)) {
        zo_syslog(LOG_WARNING, "%s: %s(%d): Predefined external resource <%s> cannot be "
                  "overridden. Ignoring line", "do_Resource", fname, lineNum, name);
        return 0;
    }
    if (strcmp(name, "slots") == 0 || strcmp(name, "maxslots") == 0) {
        zo_syslog(LOG_WARNING, "%s: %s(%d): Batch built-in resource <%s> cannot be defined. "
                  "Ignoring line", "do_Resource", fname, lineNum, name);
        return 0;
    }
    static const char *const aliases[] = {"login", "swap", "idle", "cpu"};
    // The built-in names are rows of the table already, but their aliases appear only in the
    // description texts and so must be listed here.
    int reserved = resNameDefined(name) >= 0;
    for (const char *a : aliases)
        reserved = reserved || strcmp(name, a) == 0;
    if (reserved) {
        zo_syslog(LOG_ERR, "%s: %s(%d): Resource name %s reserved or previously defined. Ignoring "
                  "line", func, fname, lineNum, name);
        return 0;
    }
    if (nameHasForbidden(name)) {
        zo_syslog(LOG_ERR, "%s: %s(%d): illegal character (one of %s): in resource name:%s, "
                  "section resource, ignoring line", func, fname, lineNum, zoForbiddenNameChars,
                  name);
        return 0;
    }
    if (name[0] >= '0' && name[0] <= '9') {
        zo_syslog(LOG_ERR, "%s: %s(%d): Resource name <%s> begun with a digit is illegal; "
                  "ignored", func, fname, lineNum, name);
        return 0;
    }
    return 1;
}

// Fills entry e from the values of a Resource line; 0 when the line is
// refused (logged).
static int fillResource(struct resItem *e, struct keymap *k, const char *fname, int lineNum)
{
    // Expects a row preset by do_Resources as Boolean, unordered and global, and overrides what
    // the line gives. A line with TYPE Numeric, INTERVAL 60, INCREASING N and the rest empty ends
    // up decreasing, dynamic, released and consumable. A refusal may leave the row half filled,
    // which does no harm because the caller counts the row only on success.
    static const char func[] = "do_Resources";
    const char *name = k[RK_NAME].value;
    const char *v = k[RK_TYPE].value;
    if (!isEmpty(v)) {
        int type = validType(v);
        if (type < 0) {
            zo_syslog(LOG_ERR, "%s: %s(%d): resource type <%s> for resource <%s> is not valid; "
                      "ignoring resource <%s> in section resource", func, fname, lineNum, v, name,
                      name);
            return 0;
        }
        e->valueType = type;
    }
    // TYPE has to be settled first, because the rules for INCREASING, RELEASE and CONSUMABLE all
    // turn on whether the resource is numeric.
    int numeric = e->valueType == ZO_RES_NUMERIC;
    v = k[RK_INTERVAL].value;
    if (!isEmpty(v)) {
        if (!isint_(v) || atoi(v) < 1) {
            zo_syslog(LOG_ERR, "%s: %s(%d): INTERVAL <%s> for resource <%s> should be a integer "
                      "greater than 0; ignoring resource <%s> in section resource", func, fname,
                      lineNum, v, name, name);
            return 0;
        }
        e->interval = atoi(v);
        // An interval makes a resource of any type dynamic, but do_Resources counts only the
        // numeric ones as load indices.
        e->flags |= RESF_DYNAMIC;
    }
    v = k[RK_INCREASING].value;
    if (isEmpty(v)) {
        // A numeric resource has no default direction, so leaving INCREASING out refuses the line.
        if (numeric) {
            zo_syslog(LOG_ERR, "%s: %s(%d): No INCREASING specified for a numeric resource <%s>; "
                      "ignoring resource <%s> in section resource", func, fname, lineNum, name,
                      name);
            return 0;
        }
    } else if (numeric) {
        if (isNo(v)) {
            e->orderType = ZO_ORDER_DECR;
        } else if (isYes_(v)) {
            e->orderType = ZO_ORDER_INCR;
        } else {
            zo_syslog(LOG_ERR, "%s: %s(%d): INCREASING <%s> for resource <%s> is not valid; "
                      "ignoring resource <%s> in section resource", func, fname, lineNum, v, name,
                      name);
            return 0;
        }
    } else {
        // The one misplaced value that is merely reported: the resource itself is kept, whereas
        // RELEASE or CONSUMABLE on a non-numeric resource refuses it.
        zo_syslog(LOG_ERR, "%s: %s(%d): INCREASING <%s> is not used by the resource <%s> with "
                  "type <%s>; ignoring INCREASING", func, fname, lineNum, v, name,
                  e->valueType == ZO_RES_BOOLEAN ? "BOOLEAN" : "STRING");
    }
    v = k[RK_RELEASE].value;
    if (isEmpty(v)) {
        // RELEASE defaults to yes for numeric resources; the others never carry the flag.
        if (numeric)
            e->flags |= RESF_RELEASE;
    } else if (!numeric) {
        zo_syslog(LOG_ERR, "doresources:%s(%d): RELEASE cannot be defined for resource <%s> "
                  "which isn't a numeric resource; ignoring resource <%s> in section resource",
                  fname, lineNum, name, name);
        return 0;
    } else if (isYes_(v)) {
        e->flags |= RESF_RELEASE;
    } else if (!isNo(v)) {
        zo_syslog(LOG_ERR, "doresources:%s(%d): RELEASE defined for resource <%s> should be 'Y', "
                  "'y', 'N' or 'n' not <%s>; ignoring resource <%s> in section resource", fname,
                  lineNum, name, v, name);
        return 0;
    }
    v = k[RK_CONSUMABLE].value;
    if (isEmpty(v)) {
        // A numeric resource already has a direction at this point, so leaving CONSUMABLE out
        // keeps it consumable and marks the other types as not consumable.
        if (!numeric || e->orderType == ZO_ORDER_NA)
            e->flags |= RESF_NONCONSUMABLE;
    } else if (!numeric) {
        zo_syslog(LOG_ERR, "%s: %s(%d): CONSUMABLE cannot be defined for resource <%s>. "
                  "CONSUMABLE must be a numeric resource; ignoring resource <%s> in section "
                  "Resource", "doresources", fname, lineNum, name, name);
        return 0;
    } else if (isNo(v)) {
        e->flags |= RESF_NONCONSUMABLE;
    } else if (!isYes_(v)) {
        zo_syslog(LOG_ERR, "%s: %s(%d): CONSUMABLE defined for resource <%s> should be 'Y', "
                  "'y', 'N' or 'n' not <%s>; ignoring resource <%s> in section Resource",
                  "doresources", fname, lineNum, name, v, name);
        return 0;
    }
    if (k[RK_DESC].value != NULL)
        copyField(e->description, sizeof(e->description), k[RK_DESC].value);
    return 1;
}

// Returns 1 once the data lines have been read, even if some or all were refused or the file ended
// early, and 0 when the section is empty or unusable or memory ran out. The caller marks the
// section as seen only for 1.
int do_Resources(FILE *fp, int *lineNum, const char *fname, int *included)
{
    static const char func[] = "do_Resources";
    struct zoInfo *info = &sharedZoInfo;
    int scratch = 0;
    if (lineNum == NULL)
        lineNum = &scratch;
    if (fname == NULL)
        fname = "";
    char *line = firstSectionLine(fp, lineNum, fname, included, func, "resource", "resource");
    if (line == NULL)
        return 0;
    if (vyd_strchr(line, '=') != NULL) {
        zo_syslog(LOG_ERR, horizontalForm, func, fname, *lineNum, "resource");
        return 0;
    }
    struct keymap keys[RK_N + 1];
    copyKeys(keys, resourceKeys, RK_N);
    if (!keyMatch(keys, line, 0)) {
        zo_syslog(LOG_ERR, "%s: %s(%d): keyword line format error for section resource, "
                  "ignoring section", func, fname, *lineNum);
        zo_syslog(LOG_ERR, "do_Resources: %s", line);
        doSkipSection(fp, lineNum, fname, "resource");
        return 0;
    }
    for (;;) {
        dataLine got = nextDataLine(fp, lineNum, fname, included, func, "resource", "resource",
                                    &line);
        if (got != DATA_LINE)
            return 1;
        if (mapValues(keys, line) < 0) {
            zo_syslog(LOG_ERR, "%s: %s(%d): values do not match keys for section resource, "
                      "ignoring line", func, fname, *lineNum);
            continue;
        }
        const char *name = keys[RK_NAME].value;
        if (resourceNameOK(name, fname, *lineNum)) {
            // Make room before taking the row's address, since growing may move the table.
            if (makeResRoom(func) < 0) {
                freekeyval(keys);
                return 0;
            }
            // The row is built just past the counted ones and becomes part of the table only when
            // nRes is raised below. A refused line leaves the table as it was, and the next line
            // reuses the row.
            struct resItem *e = &info->resTable[info->nRes];
            *e = {};
            copyField(e->name, sizeof(e->name), name);
            e->valueType = ZO_RES_BOOLEAN;
            e->orderType = ZO_ORDER_NA;
            e->flags = RESF_GLOBAL;
            if (fillResource(e, keys, fname, *lineNum)) {
                // Only numeric resources with an interval count as load indices; the totals must
                // agree with the rows that initkeylist selects.
                if (e->valueType == ZO_RES_NUMERIC && e->interval > 0) {
                    info->numIndx++;
                    info->numUsrIndx++;
                }
                info->nRes++;
            }
        }
        freekeyval(keys);
    }
}

// ---- NewIndex section ----

enum { IK_INTERVAL, IK_INCREASING, IK_DESC, IK_NAME, IK_N };
// The rows must keep the order of the IK_ constants.
static const struct keymap indexKeys[IK_N + 1] = {
    {"INTERVAL", NULL, -1}, {"INCREASING", NULL, -1}, {"DESCRIPTION", NULL, -1},
    {"NAME", NULL, -1}, {NULL, NULL, -1},
};

// Defines a load index, or redefines one in place. Returns 1 when the index was stored and 0 when
// the line was refused; the values in k stay with the caller.
static int storeIndex(struct keymap *k, const char *fname, int lineNum)
{
    static const char func[] = "setIndex";
    struct zoInfo *info = &sharedZoInfo;
    const char *name = k[IK_NAME].value ? k[IK_NAME].value : "";
    if (name[0] == '\0') {
        zo_syslog(LOG_ERR, "%s: %s(%d): Name missing; ignoring index", func, fname, lineNum);
        return 0;
    }
    if ((int)strlen(name) >= ZO_RES_NAME_LEN) {
        zo_syslog(LOG_ERR, "%s: %s(%d): Name %s is too long (maximum is %d chars); ignoring index",
                  func, fname, lineNum, name, ZO_RES_NAME_LEN - 1);
        return 0;
    }
    if (nameHasForbidden(name)) {
        zo_syslog(LOG_ERR, "%s: %s(%d): illegal character (one of %s), ignoring index %s", func,
                  fname, lineNum, zoForbiddenNameChars, name);
        return 0;
    }
    if (info->resTable == NULL)
        return 0;
    int at = resNameDefined(name);
    // Any dynamic resource may be redefined, the built-in load indices included. It keeps its row,
    // so the order on which the threshold defaults rely does not change. Static resources are
    // refused.
    if (at >= 0) {
        if (!(info->resTable[at].flags & RESF_DYNAMIC)) {
            zo_syslog(LOG_ERR, "%s: %s(%d): Name %s is not a dynamic resource; ignored", func,
                      fname, lineNum, name);
            return 0;
        }
        zo_syslog(LOG_ERR, "%s: %s(%d): Name %s reserved or previously defined; overriding "
                  "previous index definition", func, fname, lineNum, name);
    } else {
        if (makeResRoom(func) < 0)
            return 0;
        at = info->nRes;
    }
    struct resItem *e = &info->resTable[at];
    const char *interval = k[IK_INTERVAL].value;
    const char *incr = k[IK_INCREASING].value;
    // A missing interval becomes 0; the index is still stored as dynamic.
    e->interval = (int32_t)strtol(interval ? interval : "0", NULL, 10);
    // Only "y" in either case means increasing. Anything else, a missing value included, means
    // decreasing.
    e->orderType = incr != NULL && strcasecmp(incr, "y") == 0 ? ZO_ORDER_INCR : ZO_ORDER_DECR;
    copyField(e->description, sizeof(e->description), k[IK_DESC].value);
    copyField(e->name, sizeof(e->name), name);
    e->valueType = ZO_RES_NUMERIC;
    // Assigned rather than added, so flags from an earlier definition of the same row are dropped.
    e->flags = RESF_DYNAMIC | RESF_GLOBAL;
    // Only an appended row changes the totals; a redefined index has been counted before.
    if (at == info->nRes) {
        info->numIndx++;
        info->numUsrIndx++;
        info->nRes++;
    }
    return 1;
}

// Takes over the values of keyList and releases them whether or not the index was stored, so the
// caller must not use or free them afterwards.
int setIndex(struct keymap *keyList, const char *fname, int lineNum)
{
    if (keyList == NULL)
        return 0;
    int stored = storeIndex(keyList, fname ? fname : "", lineNum);
    freekeyval(keyList);
    return stored;
}

int do_Index(FILE *fp, int *lineNum, const char *fname, int *included)
{
    static const char func[] = "do_Index";
    int scratch = 0;
    if (lineNum == NULL)
        lineNum = &scratch;
    if (fname == NULL)
        fname = "";
    char *line = sectionLine(fp, lineNum, fname, included);
    if (line == NULL) {
        zo_syslog(LOG_ERR, prematureEOF, func, fname, *lineNum, "index");
        return 0;
    }
    if (isSectionEnd(line, fname, lineNum, "newindex")) {
        zo_syslog(LOG_WARNING, "%s: %s(%d): empty section", func, fname, *lineNum);
        return 0;
    }
    struct keymap keys[IK_N + 1];
    copyKeys(keys, indexKeys, IK_N);
    // An equals sign in the first line means the horizontal form, which describes a single index;
    // the vertical form below takes one index per line.
    if (vyd_strchr(line, '=') != NULL) {
        if (readHvalues(keys, line, fp, fname, lineNum, 1, "newindex") < 0) {
            freekeyval(keys);
            return 0;
        }
        // The section counts as read even if the index itself was refused.
        setIndex(keys, fname, *lineNum);
        return 1;
    }
    if (!keyMatch(keys, line, 1)) {
        zo_syslog(LOG_ERR, "%s: %s(%d): keyword line format error for section newindex; "
                  "ignoring section", func, fname, *lineNum);
        doSkipSection(fp, lineNum, fname, "newindex");
        return 0;
    }
    for (;;) {
        // The values were released by setIndex, so the same key list can be filled again by the
        // next line.
        dataLine got = nextDataLine(fp, lineNum, fname, included, func, "newindex", "newindex",
                                    &line);
        if (got != DATA_LINE)
            return 1;
        if (mapValues(keys, line) < 0) {
            zo_syslog(LOG_ERR, "%s: %s(%d): values do not match keys for section newindex; "
                      "ignoring line", func, fname, *lineNum);
            continue;
        }
        setIndex(keys, fname, *lineNum);
    }
}

// ---- Host types, host models and clusters ----

int addHostType(const char *type, const char *fname, int lineNum)
{
    static const char func[] = "addHostType";
    struct zoInfo *info = &sharedZoInfo;
    if (type == NULL)
        return 0;
    if (fname == NULL)
        fname = "";
    // Checks the length alone, terminator included; do_HostTypes screens the characters before it
    // calls.
    if (strlen(type) >= ZO_TYPE_NAME_LEN) {
        zo_syslog(LOG_ERR, "%s: %s(%d): illegal character (one of %s), ignoring type %s", func,
                  fname, lineNum, zoForbiddenNameChars, type);
        return 0;
    }
    // hostTypes is a fixed array, so the limit must be tested before the new entry is written.
    if (info->nTypes >= ZO_MAX_TYPES) {
        zo_syslog(LOG_ERR, "%s: %s around line %d: Too many host types defined in section "
                  "HostType. You can only define up to %d host types; host type %s ignored", func,
                  fname, lineNum, ZO_MAX_TYPES, type);
        return 0;
    }
    for (int i = 0; i < info->nTypes; i++)
        if (strcmp(info->hostTypes[i], type) == 0) {
            zo_syslog(LOG_ERR, "%s: %s around line %d: host type %s multiply defined", func,
                      fname, lineNum, type);
            return 0;
        }
    copyField(info->hostTypes[info->nTypes++], ZO_TYPE_NAME_LEN, type);
    return 1;
}

// Returns 1 when an entry was added. The same model name may be added repeatedly with different
// architectures, but an architecture may appear only once in the whole table. Entries without an
// architecture skip that test, and theirs is stored as an empty string.
int addHostModel(const char *model, const char *arch, float cpuFactor, const char *fname,
                 int lineNum)
{
    static const char func[] = "addHostModel";
    struct zoInfo *info = &sharedZoInfo;
    if (model == NULL)
        return 0;
    if (fname == NULL)
        fname = "";
    if (strlen(model) >= ZO_TYPE_NAME_LEN || (arch != NULL && strlen(arch) >= ZO_ARCH_NAME_LEN)) {
        zo_syslog(LOG_ERR, "%s: %s(%d): illegal character (one of %s), ignoring model %s", func,
                  fname, lineNum, zoForbiddenNameChars, model);
        return 0;
    }
    if (info->nModels >= ZO_MAX_MODELS) {
        zo_syslog(LOG_ERR, "%s: %s around line %d: Too many host models defined in section "
                  "HostModel. You can only define up to %d host models; host model %s ignored",
                  func, fname, lineNum, ZO_MAX_MODELS, model);
        return 0;
    }
    if (arch != NULL)
        for (int i = 0; i < info->nModels; i++)
            if (strcmp(info->hostArchs[i], arch) == 0) {
                zo_syslog(LOG_ERR, "%s: %s around line %d: Duplicate host architecture type "
                          "found in section HostModel. Architecture type must be unique; host "
                          "model %s ignored", func, fname, lineNum, model);
                return 0;
            }
    // hostModels, hostArchs and cpuFactor are parallel arrays: entry n of each describes the same
    // model.
    int n = info->nModels++;
    copyField(info->hostModels[n], ZO_TYPE_NAME_LEN, model);
    copyField(info->hostArchs[n], ZO_ARCH_NAME_LEN, arch);
    info->cpuFactor[n] = cpuFactor;
    return 1;
}

static const struct keymap typeKeys[] = {{"TYPENAME", NULL, -1}, {NULL, NULL, -1}};

// Reads one type name per line through addHostType. A refused name costs only its own line, so the
// section still returns 1, also when the file ends early.
int do_HostTypes(FILE *fp, int *lineNum, const char *fname, int *included)
{
    static const char func[] = "do_HostTypes";
    int scratch = 0;
    if (lineNum == NULL)
        lineNum = &scratch;
    if (fname == NULL)
        fname = "";
    char *line = firstSectionLine(fp, lineNum, fname, included, func, "hostType", "HostType");
    if (line == NULL)
        return 0;
    if (vyd_strchr(line, '=') != NULL) {
        zo_syslog(LOG_ERR, horizontalForm, func, fname, *lineNum, "HostType");
        doSkipSection(fp, lineNum, fname, "HostType");
        return 0;
    }
    struct keymap keys[2];
    copyKeys(keys, typeKeys, 1);
    if (!keyMatch(keys, line, 1)) {
        zo_syslog(LOG_ERR, "%s: %s(%d): keyword line format error for section HostType, ignoring "
                  "section", func, fname, *lineNum);
        doSkipSection(fp, lineNum, fname, "HostType");
        return 0;
    }
    for (;;) {
        dataLine got = nextDataLine(fp, lineNum, fname, included, func, "hostType", "HostType",
                                    &line);
        if (got != DATA_LINE)
            return 1;
        if (mapValues(keys, line) < 0) {
            zo_syslog(LOG_ERR, "%s: %s(%d): values do not match keys for section HostType, "
                      "ignoring line", func, fname, *lineNum);
            continue;
        }
        const char *type = keys[0].value;
        // A line without a name passes this test too and is then dropped by addHostType.
        if (nameHasForbidden(type))
            zo_syslog(LOG_ERR, "%s: %s(%d): illegal character (one of %s), ignoring type %s",
                      func, fname, *lineNum, zoForbiddenNameChars, type);
        else
            addHostType(type, fname, *lineNum);
        freekeyval(keys);
    }
}

// Indexes modelKeys, so both must list the columns in the same order.
enum { MK_NAME, MK_FACTOR, MK_ARCH, MK_N };
static const struct keymap modelKeys[MK_N + 1] = {
    {"MODELNAME", NULL, -1}, {"CPUFACTOR", NULL, -1}, {"ARCHITECTURE", NULL, -1},
    {NULL, NULL, -1},
};

// Adds the entries of one HostModel line whose values are in keys.
static void hostModelLine(struct keymap *keys, const char *fname, int lineNum)
{
    static const char func[] = "do_HostModels";
    const char *model = keys[MK_NAME].value;
    const char *factor = keys[MK_FACTOR].value;
    if (isEmpty(model)) {
        zo_syslog(LOG_ERR, "%s: %s(%d): Model name missing in section hostmodel, ignoring line",
                  func, fname, lineNum);
        return;
    }
    // The factor must be a number above zero; a missing factor refuses the line just like a bad
    // one.
    if (factor == NULL || !isanumber_(factor) || atof(factor) <= 0) {
        zo_syslog(LOG_ERR, "%s: %s(%d): Bad cpuFactor for host model %s, ignoring line", func,
                  fname, lineNum, model);
        return;
    }
    if (nameHasForbidden(model)) {
        zo_syslog(LOG_ERR, "%s: %s(%d): illegal character (one of %s), ignoring model %s", func,
                  fname, lineNum, zoForbiddenNameChars, model);
        return;
    }
    float cpuFactor = (float)atof(factor);
    char *arch = keys[MK_ARCH].value;
    // A model may be listed without an architecture; it then gets a single entry.
    if (isEmpty(arch)) {
        addHostModel(model, NULL, cpuFactor, fname, lineNum);
        return;
    }
    // Each listed architecture gets an entry of its own: model M1 with factor 2.5 and
    // architectures x1 and x2 gives two entries that share the name and the factor. A duplicate
    // architecture drops only its own entry.
    for (char *cur = arch, *word; (word = getNextWord_(&cur)) != NULL;)
        addHostModel(model, word, cpuFactor, fname, lineNum);
}

// Reads the section in vertical form and leaves the checks on each line to hostModelLine. Returns
// 0 only when the section is empty or its keyword line cannot be used.
int do_HostModels(FILE *fp, int *lineNum, const char *fname, int *included)
{
    static const char func[] = "do_HostModels";
    int scratch = 0;
    if (lineNum == NULL)
        lineNum = &scratch;
    if (fname == NULL)
        fname = "";
    char *line = firstSectionLine(fp, lineNum, fname, included, func, "hostModel", "hostmodel");
    if (line == NULL)
        return 0;
    if (vyd_strchr(line, '=') != NULL) {
        zo_syslog(LOG_ERR, horizontalForm, func, fname, *lineNum, "HostModel");
        doSkipSection(fp, lineNum, fname, "HostModel");
        return 0;
    }
    struct keymap keys[MK_N + 1];
    copyKeys(keys, modelKeys, MK_N);
    if (!keyMatch(keys, line, 0)) {
        zo_syslog(LOG_ERR, "%s: %s(%d): keyword line format error for section hostmodel, "
                  "ignoring section", func, fname, *lineNum);
        doSkipSection(fp, lineNum, fname, "HostModel");
        return 0;
    }
    for (;;) {
        dataLine got = nextDataLine(fp, lineNum, fname, included, func, "HostModel", "hostmodel",
                                    &line);
        if (got != DATA_LINE)
            return 1;
        if (mapValues(keys, line) < 0) {
            zo_syslog(LOG_ERR, "%s: %s(%d): values do not match keys for section hostmodel, "
                      "ignoring line", func, fname, *lineNum);
            continue;
        }
        hostModelLine(keys, fname, *lineNum);
        freekeyval(keys);
    }
}

enum { CK_NAME, CK_SERVERS, CK_N };
static const struct keymap clusterKeys[CK_N + 1] = {
    {"CLUSTERNAME", NULL, -1}, {"SERVERS", NULL, -1}, {NULL, NULL, -1},
};

// Room of the two cluster arrays of sConf; they grow by doubling.
static int clusterRoom;

// Empties the cluster list but keeps the record. clusterRoom has to go back to 0 along with the
// arrays, otherwise addCluster would take the NULL arrays for allocated ones and write into them.
static void freeClusters(struct sharedConf *conf)
{
    for (int i = 0; i < conf->clusterCount; i++) {
        free(conf->clusterNames[i]);
        free(conf->servers[i]);
    }
    free(conf->clusterNames);
    free(conf->servers);
    conf->clusterNames = conf->servers = NULL;
    conf->clusterCount = 0;
    clusterRoom = 0;
}

// Appends one cluster; -1 when memory runs out (logged).
static int addCluster(const char *name, const char *servers)
{
    static const char func[] = "do_Clusters";
    struct sharedConf *conf = sConf;
    // The arrays start with 8 entries and double from there. This also covers the first call, when
    // both the count and the room are 0.
    if (conf->clusterCount == clusterRoom) {
        int room = clusterRoom ? clusterRoom * 2 : 8;
        char **names = (char **)myrealloc(conf->clusterNames, sizeof(char *) * (size_t)room);
        // Stored at once, because the old array is gone after a successful reallocation.
        // clusterRoom changes only when both arrays have grown, so a failure on the second leaves
        // the recorded room valid for both.
        if (names != NULL)
            conf->clusterNames = names;
        char **serv = names ? (char **)myrealloc(conf->servers, sizeof(char *) * (size_t)room)
                            : NULL;
        if (serv == NULL) {
            zo_syslog(LOG_ERR, "%s: %s() failed, %m.", func, "myrealloc");
            return -1;
        }
        conf->servers = serv;
        clusterRoom = room;
    }
    char *n = strdup(name), *s = strdup(servers ? servers : "");
    // Either copy may have failed; free accepts the one that is NULL.
    if (n == NULL || s == NULL) {
        free(n);
        free(s);
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", func, "malloc");
        return -1;
    }
    conf->clusterNames[conf->clusterCount] = n;
    // The count rises last, so freeClusters never meets an entry with only one of its strings.
    conf->servers[conf->clusterCount++] = s;
    return 0;
}

// Appends the clusters of the section to sConf, which zo_readshared must have created. Unlike the
// other shared sections it returns 1 only when the End line was reached, so a file that breaks off
// here does not count as having a Cluster section.
int do_Clusters(FILE *fp, int *lineNum, const char *fname, int *included)
{
    static const char func[] = "do_Clusters";
    int scratch = 0;
    if (lineNum == NULL)
        lineNum = &scratch;
    if (fname == NULL)
        fname = "";
    if (sConf == NULL)
        return 0;
    char *line = firstSectionLine(fp, lineNum, fname, included, func, "cluster", "cluster");
    if (line == NULL)
        return 0;
    if (vyd_strchr(line, '=') != NULL) {
        zo_syslog(LOG_ERR, horizontalForm, func, fname, *lineNum, "cluster");
        doSkipSection(fp, lineNum, fname, "cluster");
        return 0;
    }
    struct keymap keys[CK_N + 1];
    copyKeys(keys, clusterKeys, CK_N);
    int matched = keyMatch(keys, line, 0);
    // keyMatch accepts a keyword line that lacks some keys, so the one column this section cannot
    // do without is tested here.
    if (!matched || keys[CK_NAME].position == -1) {
        if (!matched)
            zo_syslog(LOG_ERR, "%s: %s(%d): keyword line format error for section cluster; "
                      "ignoring section", func, fname, *lineNum);
        else
            zo_syslog(LOG_ERR, "%s: %s(%d): keyword line: key %s is missing in section cluster; "
                      "ignoring section", func, fname, *lineNum, "CLUSTERNAME");
        doSkipSection(fp, lineNum, fname, "cluster");
        return 0;
    }
    for (;;) {
        dataLine got = nextDataLine(fp, lineNum, fname, included, func, "cluster", "cluster",
                                    &line);
        if (got != DATA_LINE)
            return got == DATA_END;
        if (mapValues(keys, line) < 0) {
            zo_syslog(LOG_ERR, "%s: %s(%d): values do not match keys for section cluster, "
                      "ignoring line", func, fname, *lineNum);
            continue;
        }
        const char *name = keys[CK_NAME].value;
        // The first definition of a cluster wins; a later one is logged and dropped together with
        // its server list.
        if (isInlist(sConf->clusterNames, name, sConf->clusterCount)) {
            zo_syslog(LOG_ERR, "%s: %s around line %d: Ignoring duplicate cluster %s", func, fname,
                      *lineNum, name);
        } else if (addCluster(name, keys[CK_SERVERS].value) < 0) {
            freekeyval(keys);
            return 0;
        }
        freekeyval(keys);
    }
}

// ---- The shared file ----

enum sharedSection { SEC_MODEL, SEC_RESOURCE, SEC_CLUSTER, SEC_TYPE, SEC_N };

// Reads the sections of an open shared file (or of a file it includes,
// when included is set); seen[] marks the sections read.
static void readSharedSections(FILE *fp, const char *fname, int included, const char *caller,
                               int *seen[SEC_N])
{
    // Section names are matched in any letter case. The last field says which mark a successful
    // read sets; newindex has -1 because zo_readshared does not require that section.
    static const struct {
        const char *name;
        int (*read)(FILE *, int *, const char *, int *);
        int section;
    } readers[] = {
        {"hosttype", do_HostTypes, SEC_TYPE},   {"hostmodel", do_HostModels, SEC_MODEL},
        {"resource", do_Resources, SEC_RESOURCE}, {"cluster", do_Clusters, SEC_CLUSTER},
        {"newindex", do_Index, -1},
    };
    int lineNum = 0, begun = 0, warned = 0;
    for (char *rest; (rest = getBeginLineFilterInclude(fp, &lineNum, &begun, fname, &included,
                                                       &warned)) != NULL;) {
        char *cur = rest;
        char *word = getNextWord_(&cur);
        if (word == NULL) {
            zo_syslog(LOG_ERR, "%s: %s(%d): Section name expected after Begin; ignoring section",
                      caller, fname, lineNum);
            doSkipSection(fp, &lineNum, fname, "unknown");
            continue;
        }
        char name[4096];
        mystrncpy(name, word, sizeof(name));
        if (strcasecmp(name, "host") == 0) {
            zo_syslog(LOG_INFO, "%s: %s(%d): section %s no longer needed in this version, ignored",
                      caller, fname, lineNum, name);
            continue;
        }
        if (strcasecmp(name, "#include") == 0) {
            // Leads back here by way of zo_readIncludeshared, with the same marks, so a section
            // found in an included file counts for the including file as well.
            zo_doinclude(fp, &lineNum, fname, cur, seen[SEC_MODEL], seen[SEC_RESOURCE],
                         seen[SEC_CLUSTER], seen[SEC_TYPE]);
            continue;
        }
        int known = 0;
        for (const auto &r : readers) {
            if (strcasecmp(name, r.name) != 0)
                continue;
            known = 1;
            // A mark is set by success and not cleared by a later failure, so one usable section
            // of a kind is enough.
            if (r.read(fp, &lineNum, fname, &included) && r.section >= 0)
                *seen[r.section] = 1;
            break;
        }
        if (!known) {
            zo_syslog(LOG_ERR, "%s: %s(%d): Invalid section name %s; ignoring section", caller,
                      fname, lineNum, name);
            doSkipSection(fp, &lineNum, fname, name);
        }
    }
}

// Reads the sections of one included file into the same tables. The result is 0 on every path;
// what was read shows only in the marks, and a file that cannot be opened also sets zoerrno.
int zo_readIncludeshared(const char *fname, int lineNum, const char *includeName,
                         int *modelSeen, int *resourceSeen, int *clusterSeen, int *typeSeen)
{
    static const char func[] = "zo_readIncludeshared()";
    if (fname == NULL)
        fname = "";
    FILE *fp = includeName != NULL ? fopen(includeName, "r") : NULL;
    if (fp == NULL) {
        zo_syslog(LOG_ERR, "%s: %s around line %d: Cannot open included configuration file <%s> "
                  "due to the following error: %m. #include line ignored.", func, fname, lineNum,
                  includeName ? includeName : "");
        zoerrno = ZOE_NO_FILE;
        return 0;
    }
    int scanned = 0;
    char *offender = NULL;
    // The whole file is scanned before anything is read, so a file with an unfinished section adds
    // nothing to the tables. The scan uses up the stream, hence the rewind before the real pass.
    if (!checkSectionIntegrity(fp, &scanned, &offender)) {
        zo_syslog(LOG_ERR, "%s: %s around line %d: Section %s incomplete in include file.", func,
                  includeName, scanned, offender ? offender : "");
        free(offender);
        fclose(fp);
        return 0;
    }
    rewind(fp);
    // A caller may pass NULL for marks it does not need; those point here, so the reader can write
    // through each pointer without testing it.
    int scratch[SEC_N] = {};
    int *seen[SEC_N] = {modelSeen ? modelSeen : &scratch[SEC_MODEL],
                        resourceSeen ? resourceSeen : &scratch[SEC_RESOURCE],
                        clusterSeen ? clusterSeen : &scratch[SEC_CLUSTER],
                        typeSeen ? typeSeen : &scratch[SEC_TYPE]};
    readSharedSections(fp, includeName, 1, func, seen);
    fclose(fp);
    return 0;
}

int zo_doinclude(FILE *fp, int *lineNum, const char *fname, char *rest, int *modelSeen,
                 int *resourceSeen, int *clusterSeen, int *typeSeen)
{
    static char path[ZO_INCLUDE_PATH_MAX];
    (void)fp;
    int num = lineNum ? *lineNum : 0;
    path[0] = '\0';
    char *cur = rest;
    // Both the name and the permission check must pass before the file is opened.
    if (!getIncludeFileName(&cur, path, fname, num) ||
        checkFilePathAndPermission(fname, path, num) < 0)
        return 0;
    zo_readIncludeshared(fname, num, path, modelSeen, resourceSeen, clusterSeen, typeSeen);
    // Says that the include line was accepted, not that the file could be read.
    return 1;
}

// Rebuilds sharedZoInfo and sConf from the file. The old contents are dropped before the file is
// opened, so after a failure the previous configuration is gone. The returned record is the global
// sConf and must not be freed.
struct sharedConf *zo_readshared(const char *fname)
{
    static const char func[] = "zo_readshared";
    struct zoInfo *info = &sharedZoInfo;
    zoerrno = ZOE_NO_ERR;
    if (fname == NULL) {
        zo_syslog(LOG_ERR, "%s: filename is NULL", func);
        zoerrno = ZOE_NO_FILE;
        return NULL;
    }
    // Counts and table are reset together; a row count left over from the last read would make
    // lookups run over a table that is no longer there.
    info->nRes = 0;
    free(info->resTable);
    info->resTable = NULL;
    sizeofRes = 0;
    info->nTypes = 0;
    info->nModels = 0;
    info->numIndx = 0;
    info->numUsrIndx = 0;
    if (sConf == NULL) {
        sConf = (struct sharedConf *)calloc(1, sizeof(struct sharedConf));
        if (sConf == NULL) {
            zo_syslog(LOG_ERR, "%s: %s() failed, %m.", func, "malloc");
            zoerrno = ZOE_NO_MEM;
            return NULL;
        }
    } else {
        // A repeated read keeps the record and releases only the clusters inside it.
        freeClusters(sConf);
    }
    sConf->clusterCount = 0;
    sConf->zoinfo = info;
    // The built-in rows must be in place before any section is read, so that Resource lines are
    // checked against them.
    if (initResTable() < 0) {
        zoerrno = ZOE_NO_MEM;
        return NULL;
    }
    FILE *fp = fopen(fname, "r");
    if (fp == NULL) {
        zo_syslog(LOG_ERR, "%s: Can't open configuration file <%s>.", func, fname);
        zoerrno = ZOE_NO_FILE;
        return NULL;
    }
    int flags[SEC_N] = {};
    int *seen[SEC_N] = {&flags[SEC_MODEL], &flags[SEC_RESOURCE], &flags[SEC_CLUSTER],
                        &flags[SEC_TYPE]};
    readSharedSections(fp, fname, 0, func, seen);
    fclose(fp);
    // Missing sections are reported, but the read still succeeds with whatever was found.
    if (!flags[SEC_MODEL])
        zo_syslog(LOG_ERR, "%s: HostModel section missing or invalid", fname);
    if (!flags[SEC_RESOURCE])
        zo_syslog(LOG_ERR, "%s: Resource section missing or invalid", fname);
    if (!flags[SEC_TYPE])
        zo_syslog(LOG_ERR, "%s: HostType section missing or invalid", fname);
    if (!flags[SEC_CLUSTER])
        zo_syslog(LOG_ERR, "%s: Cluster section missing or invalid", fname);
    // Comes last, so that a name a section has already defined keeps its definition.
    zo_addBuiltInExtRes();
    return sConf;
}

// ---- Negated host lists ----

void freeSA_(char **array, int count)
{
    // A count of 0 returns without freeing the array. Callers that may hold an allocated but empty
    // array must free it themselves, as several functions below do.
    if (array == NULL || count <= 0)
        return;
    for (int i = 0; i < count; i++)
        free(array[i]);
    free(array);
}

// Expands "all ~h1 ~h2" against hosts. With h1, h2 and h3 the result is "h3", the return value 1
// and the excluded list h1 and h2. On success every string in hosts has been freed and its slot
// cleared, while the array stays with the caller. Returns -1 for bad syntax or lack of memory.
int resolveBaseNegHosts(const char *list, char **result, int nHosts, char **hosts,
                        char ***excluded, int *nExcluded)
{
    if (result != NULL)
        *result = NULL;
    char *copy = list != NULL ? strdup(list) : NULL;
    // At least one slot, because a zero-sized allocation may return NULL and look like a failure.
    int room = nHosts > 0 ? nHosts : 1;
    char **out = (char **)calloc(room, sizeof(char *));
    if (copy == NULL || out == NULL || (hosts == NULL && nHosts > 0)) {
        free(copy);
        free(out);
        zoerrno = ZOE_NO_MEM;
        return -1;
    }
    int nOut = 0;
    std::string joined;
    // A nonzero argument means that memory ran out and sets zoerrno; syntax errors leave it alone.
    // The extra free is for the empty array that freeSA_ does not release.
    auto fail = [&](int err) {
        if (err)
            zoerrno = ZOE_NO_MEM;
        freeSA_(out, nOut);
        if (nOut == 0)
            free(out);
        free(copy);
        return -1;
    };
    char *cursor = copy;
    char *word = getNextWord_(&cursor);
    // The list must begin with the word "all"; otherwise there is nothing to subtract from.
    if (word == NULL || strcmp(word, "all") != 0)
        return fail(0);
    while ((word = getNextWord_(&cursor)) != NULL) {
        // Words without a tilde are passed over, since "all" covers them already.
        if (word[0] != '~')
            continue;
        // The name must follow the tilde directly, so "~ h1" and a lone "~" are syntax errors.
        if (!isalnum((unsigned char)word[1]))
            return fail(0);
        if (nOut == room) {
            char **grown = (char **)realloc(out, 2 * room * sizeof(char *));
            if (grown == NULL)
                return fail(1);
            out = grown;
            room *= 2;
        }
        if ((out[nOut] = strdup(word + 1)) == NULL)
            return fail(1);
        nOut++;
    }
    for (int i = 0; i < nHosts; i++) {
        for (int j = 0; hosts[i] != NULL && j < nOut; j++) {
            if (equalHost_(hosts[i], out[j])) {
                free(hosts[i]);
                // Clearing the slot also ends the inner loop, whose condition tests it, so a host
                // excluded twice is freed once.
                hosts[i] = NULL;
            }
        }
    }
    int count = 0;
    for (int i = 0; i < nHosts; i++) {
        if (hosts[i] == NULL)
            continue;
        if (count > 0)
            joined += ' ';
        joined += hosts[i];
        free(hosts[i]);
        hosts[i] = NULL;
        count++;
    }
    char *res = strdup(joined.c_str());
    if (res == NULL)
        return fail(1);
    // The excluded list is handed over only when both pointers are given, and then belongs to the
    // caller. With nothing excluded it is NULL with a count of 0.
    if (excluded != NULL && nExcluded != NULL) {
        if (nOut == 0) {
            free(out);
            out = NULL;
        }
        *excluded = out;
        *nExcluded = nOut;
    } else {
        freeSA_(out, nOut);
        if (nOut == 0)
            free(out);
    }
    free(copy);
    if (result != NULL)
        *result = res;
    else
        free(res);
    // The number of hosts left. 0 is a valid answer, meaning that every host was excluded and the
    // result is an empty string.
    return count;
}

// Rewrites the bracket that holds "all " in place: with hosts h1 to h3, "4@[all ~h2]" becomes
// "4@[h1 h3]" and 2 is returned. *text must be heap memory, because it is freed and replaced. On
// failure the text is left as it was.
int convertNegNotation_(char **text, int nHosts, char **hosts, char ***excluded, int *nExcluded)
{
    if (text == NULL || *text == NULL)
        return -1;
    std::string s(*text);
    // The blank is part of the search, so "[all]" without exclusions is not found and gives -1.
    size_t all = s.find("all ");
    if (all == std::string::npos)
        return -1;
    // The nearest bracket on either side of the match encloses it; text outside is carried over
    // unchanged. Only the first such bracket is rewritten.
    size_t open = s.rfind('[', all);
    size_t close = s.find(']', all);
    if (open == std::string::npos || close == std::string::npos)
        return -1;
    if (logclass & LC_EXEC)
        zo_syslog(LOG_DEBUG, "convertNegNotation_: the original string is '%s'", *text);
    std::string inner = s.substr(all, close - all);
    char *expanded = NULL;
    int n = resolveBaseNegHosts(inner.c_str(), &expanded, nHosts, hosts, excluded, nExcluded);
    if (n < 0)
        return n;
    std::string rebuilt = s.substr(0, open) + "[" + expanded + s.substr(close);
    free(expanded);
    char *repl = strdup(rebuilt.c_str());
    if (repl == NULL) {
        zoerrno = ZOE_NO_MEM;
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", "convertNegNotation_", "malloc");
        return -1;
    }
    free(*text);
    *text = repl;
    return n;
}

// ---- Time windows and time zones ----

struct zoneRow {
    // Names are in upper case, and offsets are minutes ahead of UTC, so EST is -300. An
    // abbreviation that several zones share has just one meaning here: CST is 480 and IST is 330.
    const char *name;
    int offset;
};

// Sorted by byte order of the names for the binary search.
static const struct zoneRow zoneTable[] = {
    {"ACDT", 639}, {"ACST", 570}, {"ACWST", 525}, {"ADT", -180}, {"AEDT", 660}, {"AEST", 600},
    {"AFT", 270}, {"AKDT", -480}, {"AKST", -540}, {"ALMT", 360}, {"AMST", -180}, {"AMT", -240},
    {"ANAST", 720}, {"ANAT", 720}, {"AOE", -720}, {"AQTT", 300}, {"ART", -180}, {"AST", -240},
    {"AWDT", 540}, {"AWST", 480}, {"AZOST", 0}, {"AZOT", -60}, {"AZST", 300}, {"AZT", 240},
    {"BNT", 480}, {"BOT", -240}, {"BRST", -120}, {"BRT", -180}, {"BST", 60}, {"BTT", 360},
    {"CAST", 480}, {"CAT", 120}, {"CCT", 390}, {"CDT", -300}, {"CEST", 120}, {"CET", 60},
    {"CHADT", 825}, {"CHAST", 765}, {"CHOST", 540}, {"CHOT", 480}, {"CHST", 600}, {"CHUT", 600},
    {"CIDST", -240}, {"CIST", -300}, {"CKT", -600}, {"CLST", -180}, {"CLT", -240}, {"COT", -300},
    {"CST", 480}, {"CT", -360}, {"CVT", -60}, {"CXT", 420}, {"DAVT", 420}, {"DDUT", 600},
    {"EASST", -300}, {"EAST", -360}, {"EAT", 180}, {"ECT", -300}, {"EDT", -240}, {"EEST", 180},
    {"EET", 120}, {"EGST", 0}, {"EGT", -60}, {"EST", -300}, {"FET", 180}, {"FJST", 780},
    {"FJT", 720}, {"FKST", -180}, {"FKT", -240}, {"FNT", -120}, {"GALT", -360}, {"GAMT", -540},
    {"GET", 240}, {"GFT", -180}, {"GILT", 720}, {"GMT", 0}, {"GST", -120}, {"GYT", -240},
    {"HDT", -540}, {"HKT", 480}, {"HOVST", 480}, {"HOVT", 420}, {"HST", -600}, {"ICT", 420},
    {"IDT", 180}, {"IOT", 360}, {"IRDT", 270}, {"IRKST", 540}, {"IRKT", 480}, {"IRST", 210},
    {"IST", 330}, {"JST", 540}, {"KGT", 360}, {"KOST", 660}, {"KRAST", 480}, {"KRAT", 420},
    {"KST", 540}, {"KUYT", 240}, {"LHDT", 660}, {"LHST", 630}, {"LINT", 840}, {"MAGST", 720},
    {"MAGT", 660}, {"MART", -570}, {"MAWT", 300}, {"MDT", -360}, {"MHT", 720}, {"MMT", 390},
    {"MSD", 240}, {"MSK", 180}, {"MST", -420}, {"MUT", 240}, {"MVT", 300}, {"MYT", 480},
    {"NCT", 660}, {"NDT", -150}, {"NFT", 660}, {"NOVST", 420}, {"NOVT", 420}, {"NPT", 345},
    {"NRT", 720}, {"NST", -210}, {"NUT", -660}, {"NZDT", 780}, {"NZST", 720}, {"OMSST", 420},
    {"OMST", 360}, {"ORAT", 300}, {"PDT", -420}, {"PET", -300}, {"PETST", 720}, {"PETT", 720},
    {"PGT", 600}, {"PHOT", 780}, {"PHT", 480}, {"PKT", 300}, {"PMDT", -120}, {"PMST", -180},
    {"PONT", 660}, {"PST", -480}, {"PWT", 540}, {"PYST", -180}, {"PYT", -240}, {"QYZT", 360},
    {"RET", 240}, {"ROTT", -180}, {"SAKT", 660}, {"SAMT", 240}, {"SAST", 120}, {"SBT", 660},
    {"SCT", 240}, {"SGT", 480}, {"SRET", 660}, {"SRT", -180}, {"SST", -660}, {"SYOT", 180},
    {"TAHT", -600}, {"TFT", 300}, {"TJT", 300}, {"TKT", 780}, {"TLT", 540}, {"TMT", 300},
    {"TOST", 840}, {"TOT", 780}, {"TRT", 180}, {"TVT", 720}, {"ULAST", 540}, {"ULAT", 480},
    {"UTC", 0}, {"UYST", -120}, {"UYT", -180}, {"UZT", 300}, {"VET", -240}, {"VLAST", 660},
    {"VLAT", 600}, {"VOST", 360}, {"VUT", 660}, {"WAKT", 720}, {"WARST", -180}, {"WAST", 120},
    {"WAT", 60}, {"WEDT", 60}, {"WEST", 60}, {"WESZ", 60}, {"WET", 0}, {"WEZ", 0},
    {"WFT", 720}, {"WGST", -120}, {"WGT", -180}, {"WIB", 420}, {"WIT", 540}, {"WITA", 480},
    {"WST", 60}, {"WT", 0}, {"YAKST", 600}, {"YAKT", 540}, {"YAPT", 600}, {"YEKST", 360},
    {"YEKT", 300},
};

// Returned for an unknown zone. It is a full day of minutes, and no offset in the table goes
// beyond 840, so it cannot be mistaken for one.
#define ZO_NO_ZONE 1440

// Splits day:hour:minute, hour:minute or hour; -1 on any bad part.
static int splitTime(char *time, int *day, int *hour, int *minute)
{
    *day = 0;
    *hour = 0;
    *minute = 0;
    if (time == NULL)
        return -1;
    // The text is split from the right, so the last field is the minute once there is a colon:
    // "18" is an hour, "18:30" hour and minute, "5:18:30" day, hour and minute. The colons are
    // overwritten, so the caller's text is used up.
    char *dayPart = NULL, *hourPart = time, *minPart = NULL;
    char *c = strrchr(time, ':');
    if (c != NULL) {
        *c = '\0';
        minPart = c + 1;
        char *d = strrchr(time, ':');
        if (d != NULL) {
            *d = '\0';
            dayPart = time;
            hourPart = d + 1;
        }
    }
    if (!isint_(hourPart) || (*hour = atoi(hourPart)) < 0 || *hour > 23)
        return -1;
    if (minPart != NULL && (!isint_(minPart) || (*minute = atoi(minPart)) < 0 || *minute > 59))
        return -1;
    if (dayPart != NULL) {
        if (!isint_(dayPart) || (*day = atoi(dayPart)) < 0)
            return -1;
        // Day 0 and day 7 both end up as 7. That keeps 0 free to mean that no day was written,
        // which validWindow and transTimeZone depend on.
        if (*day == 0)
            *day = 7;
        if (*day > 7)
            return -1;
    }
    return 0;
}

// Gives the hour as a fraction, so "18:30" becomes 18.5. On failure the outputs are not written.
// The text is cut up in the process.
int parse_time_conf(char *time, float *hour, int *day)
{
    int d, h, m;
    if (splitTime(time, &d, &h, &m) < 0)
        return -1;
    if (hour != NULL)
        *hour = (float)h + (float)m / 60.0f;
    if (day != NULL)
        *day = d;
    return 0;
}

// Unlike parse_time_conf it zeroes the outputs first, so they are defined even when parsing fails;
// transTimeZone uses them without looking at the result.
int parse_time_conf2(char *time, int *day, int *hour, int *minute)
{
    int d, h, m;
    if (day != NULL)
        *day = 0;
    if (hour != NULL)
        *hour = 0;
    if (minute != NULL)
        *minute = 0;
    if (splitTime(time, &d, &h, &m) < 0)
        return -1;
    if (day != NULL)
        *day = d;
    if (hour != NULL)
        *hour = h;
    if (minute != NULL)
        *minute = m;
    return 0;
}

// Returns 0 for a usable window and -1, with a log entry, otherwise. The text is cut at the dash
// and at the colons, so a caller that still needs it must keep a copy, as parsewindow does.
int validWindow(char *window, const char *section)
{
    char *dash = window != NULL ? strchr(window, '-') : NULL;
    float h;
    int startDay, endDay;
    if (dash == NULL) {
        zo_syslog(LOG_ERR, "Bad time expression in %s", section);
        return -1;
    }
    *dash = '\0';
    if (parse_time_conf(dash + 1, &h, &endDay) < 0 || parse_time_conf(window, &h, &startDay) < 0) {
        zo_syslog(LOG_ERR, "Bad time expression in %s", section);
        return -1;
    }
    // Either both ends name a day or neither does: "5:18:00-8:00" is refused because only its
    // start has one.
    if ((startDay == 0) != (endDay == 0)) {
        zo_syslog(LOG_ERR, "Ambiguous time in %s", section);
        return -1;
    }
    return 0;
}

// Looks the name up in any letter case and returns its offset in minutes, so "est" gives -300;
// NULL or an unknown name gives ZO_NO_ZONE.
int validTimeZone(const char *name)
{
    if (name == NULL)
        return ZO_NO_ZONE;
    std::string up(name);
    for (char &ch : up)
        ch = (char)toupper((unsigned char)ch);
    // The search relies on strcmp order, so a new zone must be inserted at its sorted place or it,
    // and possibly its neighbours, will not be found.
    int lo = 0, hi = (int)(sizeof(zoneTable) / sizeof(zoneTable[0])) - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int c = strcmp(up.c_str(), zoneTable[mid].name);
        if (c == 0)
            return zoneTable[mid].offset;
        if (c < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return ZO_NO_ZONE;
}

// Local offset from UTC in minutes, from minutes since the start of the week.
static int localOffset(void)
{
    // Takes the offset in force at this moment, so windows converted while daylight saving time
    // applies are shifted by that amount.
    time_t now = time(NULL);
    struct tm lt, ut;
    localtime_r(&now, &lt);
    gmtime_r(&now, &ut);
    int diff = (lt.tm_wday * 1440 + lt.tm_hour * 60 + lt.tm_min) -
               (ut.tm_wday * 1440 + ut.tm_hour * 60 + ut.tm_min);
    // Corrects for the turn of the week. Local Sunday 01:00 is minute 60 while UTC Saturday 23:00
    // is minute 10020; the difference of -9960 plus 10080 gives the true 120.
    if (diff <= -1440)
        diff += 10080;
    else if (diff >= 1440)
        diff -= 10080;
    return diff;
}

static void shiftTime(int *day, int *hour, int *minute, int zone, int local, int withDay)
{
    // Goes from the named zone to UTC and on to local time. For 18:30 in a zone of 60 with a local
    // offset of -300, the minutes are 30 - 60 - 300 = -330.
    int minutes = *minute - zone + local;
    *hour += minutes / 60;
    *minute = minutes % 60;
    // Division truncates towards zero, so -330 gives -5 hours and -30 minutes. Borrowing an hour
    // turns 18:30 into 12:30.
    if (*minute < 0) {
        *minute += 60;
        *hour -= 1;
    }
    if (*hour >= 24) {
        *hour -= 24;
        *day += 1;
    } else if (*hour < 0) {
        *hour += 24;
        *day -= 1;
    }
    // Days run from 1 to 7, so stepping over either end wraps. Without days in the window the day
    // change is dropped, and only the hours wrap.
    if (withDay) {
        if (*day == 8)
            *day = 1;
        else if (*day == 0)
            *day = 7;
    }
}

// Returns the window in local time as a new string for the caller to free, or NULL. It expects
// text that validWindow has accepted, and cuts it apart while reading.
char *transTimeZone(char *window, int offset)
{
    if (window == NULL)
        return NULL;
    char *dash = strchr(window, '-');
    char *end = NULL;
    if (dash != NULL) {
        *dash = '\0';
        end = dash + 1;
    }
    // Bare hours stay bare; a window written with minutes keeps them.
    int bare = strchr(window, ':') == NULL && (end == NULL || strchr(end, ':') == NULL);
    int sd, sh, sm, ed, eh, em;
    parse_time_conf2(window, &sd, &sh, &sm);
    parse_time_conf2(end, &ed, &eh, &em);
    int local = localOffset();
    // Looking at the start is enough, because validWindow has made sure that both ends carry a day
    // or neither does.
    int withDay = sd != 0;
    shiftTime(&sd, &sh, &sm, offset, local, withDay);
    shiftTime(&ed, &eh, &em, offset, local, withDay);
    char buf[64];
    // A zone with a part hour can force minutes onto bare hours: "9-17" at offset 330 with local
    // offset 0 becomes "3:30-11:30". At offset 60 it stays short, as "8-16".
    if (withDay)
        snprintf(buf, sizeof(buf), "%d:%02d:%02d-%d:%02d:%02d", sd, sh, sm, ed, eh, em);
    else if (bare && sm == 0 && em == 0)
        snprintf(buf, sizeof(buf), "%d-%d", sh, eh);
    else
        snprintf(buf, sizeof(buf), "%d:%02d-%d:%02d", sh, sm, eh, em);
    return strdup(buf);
}

// Returns the accepted windows, converted to local time where zones are given, joined by blanks in
// a new string for the caller to free. Bad windows are logged and left out. NULL means no input,
// no memory or not one valid window.
char *parsewindow(const char *windows, const char *fname, int *lineNum, const char *section)
{
    if (windows == NULL)
        return NULL;
    int line = lineNum != NULL ? *lineNum : 0;
    // A single letter anywhere means that zone names are in use, and then the word after each
    // window is read as its zone. Windows with and without a zone therefore cannot be mixed in one
    // list.
    int hasLetter = 0;
    for (const char *p = windows; *p != '\0'; p++)
        if (isalpha((unsigned char)*p))
            hasLetter = 1;
    char *list = strdup(windows);
    if (list == NULL)
        return NULL;
    std::string result;
    char *cursor = list;
    char *word;
    while ((word = getNextWord_(&cursor)) != NULL) {
        // validWindow cuts the word apart, so the original is kept for the messages and for the
        // conversion.
        std::string kept(word);
        if (validWindow(word, section) < 0) {
            zo_syslog(LOG_ERR, "File %s section %s at line %d: Bad time expression <%s>; ignored.",
                      fname, section, line, kept.c_str());
            zoerrno = ZOE_CONF_SYNTAX;
            continue;
        }
        std::string accepted = kept;
        if (hasLetter) {
            char *zone = getNextWord_(&cursor);
            if (zone != NULL) {
                int offset = validTimeZone(zone);
                // A window with an unknown zone is dropped rather than read as local time, which
                // would open it at the wrong hours.
                if (offset == ZO_NO_ZONE) {
                    zo_syslog(LOG_ERR,
                              "File %s section %s at line %d: Invalid time zone <%s>; ignored.",
                              fname, section, line, zone);
                    zoerrno = ZOE_CONF_SYNTAX;
                    continue;
                }
                // A second copy, because transTimeZone writes into its argument.
                std::string w = kept;
                char *t = transTimeZone(w.data(), offset);
                if (t == NULL) {
                    free(list);
                    return NULL;
                }
                accepted = t;
                free(t);
            }
        }
        if (!result.empty())
            result += ' ';
        result += accepted;
    }
    free(list);
    if (result.empty())
        return NULL;
    return strdup(result.c_str());
}

// ---- Resource maps ----

static struct clusterConf *clusterRecord(void)
{
    // Creates the record on demand, so resources and hosts can be added before any cluster file
    // has been read. Returns NULL only when that allocation fails.
    if (cConf == NULL)
        cConf = (struct clusterConf *)calloc(1, sizeof(struct clusterConf));
    return cConf;
}

// Adds one value with the hosts it applies to. Value and names are copied, so the caller keeps its
// own. Returns -1 for an empty host list or lack of memory, and the instance count is then
// unchanged.
int addHostInstance(struct sharedResource *entry, int nHosts, char **hosts, const char *value)
{
    if (entry == NULL || nHosts < 1 || hosts == NULL)
        return -1;
    struct resourceInstance *grown = (struct resourceInstance *)realloc(
        entry->instances, (entry->numInstances + 1) * sizeof(struct resourceInstance));
    if (grown == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", "addHostInstance", "myrealloc");
        return -1;
    }
    // Stored at once, because the old array may have been released by the reallocation even if a
    // later step fails.
    entry->instances = grown;
    struct resourceInstance *inst = &grown[entry->numInstances];
    inst->value = putstr_(value != NULL ? value : "");
    inst->nHosts = 0;
    inst->hostList = NULL;
    if (inst->value == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", "addHostInstance", "putstr_");
        return -1;
    }
    inst->hostList = (char **)calloc(nHosts, sizeof(char *));
    if (inst->hostList == NULL) {
        zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", "addHostInstance", "malloc",
                  (int)(nHosts * sizeof(char *)));
        free(inst->value);
        return -1;
    }
    for (int i = 0; i < nHosts; i++) {
        if ((inst->hostList[i] = putstr_(hosts[i])) == NULL) {
            zo_syslog(LOG_ERR, "%s: %s() failed, %m.", "addHostInstance", "putstr_");
            freeSA_(inst->hostList, i);
            // freeSA_ leaves the array alone when the count is 0, so a failure on the very first
            // host needs this.
            if (i == 0)
                free(inst->hostList);
            free(inst->value);
            return -1;
        }
    }
    inst->nHosts = nHosts;
    // Counted only when complete; a failure above frees the parts, and the next call reuses the
    // slot.
    entry->numInstances++;
    return 0;
}

// Appends a shared resource with its first instance. It does not look for an existing record of
// that name, so two calls with one name give two records. The returned pointer goes into an array
// that the next addResource may move, so it must not be kept past that call.
struct sharedResource *addResource(const char *name, int nHosts, char **hosts, const char *value,
                                   const char *fname, int lineNum)
{
    (void)fname;
    (void)lineNum;
    struct clusterConf *conf = clusterRecord();
    if (name == NULL || hosts == NULL || conf == NULL)
        return NULL;
    struct sharedResource *grown = (struct sharedResource *)realloc(
        conf->sharedResources, (conf->numSharedResources + 1) * sizeof(struct sharedResource));
    if (grown == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", "addHostResource", "myrealloc");
        return NULL;
    }
    conf->sharedResources = grown;
    struct sharedResource *e = &grown[conf->numSharedResources];
    e->numInstances = 0;
    e->instances = NULL;
    if ((e->resourceName = putstr_(name)) == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", "addHostResource", "malloc");
        return NULL;
    }
    // On failure the record was never counted, so releasing its name and instance array restores
    // the old state.
    if (addHostInstance(e, nHosts, hosts, value) < 0) {
        free(e->resourceName);
        free(e->instances);
        return NULL;
    }
    conf->numSharedResources++;
    return e;
}

int parseHostList(const char *text, const char *fname, int lineNum, char ***hosts)
{
    (void)fname;
    (void)lineNum;
    // Splits at any white space and returns the number of words in a new array that the caller
    // frees with freeSA_. A blank list gives -1, not 0, with *hosts set to NULL.
    if (text == NULL || hosts == NULL)
        return -1;
    *hosts = NULL;
    std::vector<std::string> words;
    for (const char *p = text; *p != '\0';) {
        while (*p != '\0' && isspace((unsigned char)*p))
            p++;
        const char *start = p;
        while (*p != '\0' && !isspace((unsigned char)*p))
            p++;
        if (p > start)
            words.emplace_back(start, p - start);
    }
    if (words.empty())
        return -1;
    char **out = (char **)calloc(words.size(), sizeof(char *));
    if (out == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", "parseHostList", "malloc");
        return -1;
    }
    for (size_t i = 0; i < words.size(); i++) {
        if ((out[i] = strdup(words[i].c_str())) == NULL) {
            zo_syslog(LOG_ERR, "%s: %s() failed, %m.", "parseHostList", "malloc");
            freeSA_(out, (int)i);
            if (i == 0)
                free(out);
            return -1;
        }
    }
    *hosts = out;
    return (int)words.size();
}

// Reads locations such as "4@[h1 h2] 8@[h3]" into one shared resource with two instances: value 4
// on h1 and h2, value 8 on h3. A dynamic resource is written without values, as "[h1 h2]". Returns
// -1 when the line as a whole cannot be used. Faulty instances are logged and skipped, so 0 does
// not prove that one was stored.
int addResourceMap(const char *name, const char *location, const char *fname, int lineNum)
{
    static const char func[] = "addResourceMap";
    if (name == NULL || location == NULL) {
        zo_syslog(LOG_ERR, "%s: %s(%d): Resource name <%s> location <%s>", func, fname, lineNum,
                  name != NULL ? name : "NULL", location != NULL ? location : "NULL");
        return -1;
    }
    // An external resource is recorded with a single host named "!" and an empty value. This
    // happens before the name lookup, so the caller has to check that name.
    if (strcmp(location, "!") == 0) {
        char bang[] = "!";
        char *one[] = {bang};
        if (addResource(name, 1, one, "", fname, lineNum) == NULL) {
            zo_syslog(LOG_ERR, "%s: %s(%d): %s() failed; ignoring the instance <%s>", func, fname,
                      lineNum, "addResource", "!");
            return -1;
        }
        return 0;
    }
    int idx = resNameDefined(name);
    if (idx < 0) {
        zo_syslog(LOG_ERR, "%s: %s(%d): Resource name <%s> is  not defined; ignoring line", func,
                  fname, lineNum, name);
        return -1;
    }
    // Decides whether instances need a value: static resources must have one, and for dynamic ones
    // it is discarded.
    int dynamic = (sharedZoInfo.resTable[idx].flags & RESF_DYNAMIC) != 0;
    int opens = 0, closes = 0;
    for (const char *p = location; *p != '\0'; p++) {
        opens += *p == '[';
        closes += *p == ']';
    }
    // Checked up front, so that a missing bracket is reported for the whole line before any
    // instance is stored.
    if (opens != closes) {
        zo_syslog(LOG_ERR, "%s: %s(%d): number of '[' is not match that of ']' in <%s> for "
                  "resource <%s>; ignoring", func, fname, lineNum, location, name);
        return -1;
    }
    struct sharedResource *entry = NULL;
    // Tells trailing blanks, which end the line normally, from a location that holds nothing but
    // blanks, which is an error.
    int read = 0;
    const char *p = location;
    while (*p != '\0') {
        const char *instStart = p;
        std::string value;
        int badForm = 0;
        while (*p == ' ')
            p++;
        if (*p == '\0')
            return read ? 0 : -1;
        read = 1;
        if (*p != '[') {
            const char *v = p;
            // A value written straight before its bracket ends there too.
            while (*p != '\0' && *p != '@' && *p != ' ' && *p != '\t' && *p != '[')
                p++;
            value.assign(v, p - v);
            if (!value.empty()) {
                if (isspace((unsigned char)*p))
                    p++;
                // A single blank may stand between the value and '@'. With '@' missing, as in
                // "4[h1]", the instance is only marked here, so that the scan can still move past
                // its bracket before refusing it.
                if (*p != '@')
                    badForm = 1;
                else
                    p++;
            }
        }
        if (*p != '\0' && isspace((unsigned char)*p))
            p++;
        if (*p != '\0' && *p != '[') {
            zo_syslog(LOG_ERR, "%s: %s(%d): Bad character <%c> in instance; ignoring", func, fname,
                      lineNum, *p);
            p++;
        }
        if (*p != '\0' && isspace((unsigned char)*p))
            p++;
        // Recovers by resuming behind the next ']', so one broken instance does not cost those
        // after it.
        if (*p != '[') {
            zo_syslog(LOG_ERR, "%s: %s(%d): No <[>  for instance in <%s>; ignoring", func, fname,
                      lineNum, location);
            const char *close = strchr(p, ']');
            if (close == NULL)
                return -1;
            p = close + 1;
            continue;
        }
        const char *close = strchr(p, ']');
        if (close == NULL) {
            zo_syslog(LOG_ERR, "%s: %s(%d): Bad format for instance <%s>; ignoring the instance",
                      func, fname, lineNum, instStart);
            return -1;
        }
        // Holds the text of the instance for messages, without its closing bracket; that is why
        // the messages add "]".
        std::string upTo(instStart, close - instStart);
        std::string list(p + 1, close - p - 1);
        p = close + 1;
        if (badForm) {
            zo_syslog(LOG_ERR, "%s: %s(%d): Bad format for instance <%s>; ignoringthe instance",
                      func, fname, lineNum, (upTo + "]").c_str());
            continue;
        }
        if (value.empty() && !dynamic) {
            zo_syslog(LOG_ERR, "%s: %s(%d): Value must be defined for static resource; ignoring "
                      "resource <%s>, instance <%s%s>", func, fname, lineNum, name, upTo.c_str(),
                      "]");
            continue;
        }
        // The hosts still count; only the value is cleared.
        if (!value.empty() && dynamic) {
            zo_syslog(LOG_ERR, "%s: %s(%d): Value <%s> ignored for dynamic resource <%s>, "
                      "instance <%s%s>", func, fname, lineNum, value.c_str(), name, upTo.c_str(),
                      "]");
            value.clear();
        }
        char **hosts = NULL;
        int n = parseHostList(list.c_str(), fname, lineNum, &hosts);
        if (n < 1) {
            zo_syslog(LOG_ERR, "%s: %s(%d): %s(%s) failed; ignoring the instance <%s%s>", func,
                      fname, lineNum, "parseHostList", list.c_str(), upTo.c_str(), "]");
            continue;
        }
        // The first usable instance creates the record and the later ones extend it. entry stays
        // valid meanwhile, because addHostInstance grows the array inside the record and not the
        // one that holds it. If creating it fails, the next instance tries again.
        if (entry == NULL) {
            if ((entry = addResource(name, n, hosts, value.c_str(), fname, lineNum)) == NULL)
                zo_syslog(LOG_ERR, "%s: %s(%d): %s() failed; ignoring the instance <%s%s>", func,
                          fname, lineNum, "addResource", upTo.c_str(), "]");
        } else if (addHostInstance(entry, n, hosts, value.c_str()) < 0) {
            zo_syslog(LOG_ERR, "%s: %s(%d): %s() failed; ignoring the instance <%s%s>", func,
                      fname, lineNum, "addHostInstance", upTo.c_str(), "]");
        }
        // Both functions have copied the names, so the list is released whether or not they
        // succeeded.
        freeSA_(hosts, n);
    }
    return 0;
}

// Both key lists handed to checkAndAddResourceMap, in doResourceMap and hostResources, are laid
// out in this order.
enum { RM_NAME, RM_LOCATION, RM_N };

// Returns 0 when the map was added, 1 when the line was ignored with a log entry, and -1 when
// memory ran out. The values in keys are released on every path, so the caller must treat them as
// gone.
int checkAndAddResourceMap(struct keymap *keys, const char *fname, int *lineNum)
{
    static const char func[] = "checkAndAddResourceMap()";
    int line = lineNum != NULL ? *lineNum : 0;
    const char *name = keys[RM_NAME].value;
    int rc = 1;
    int idx = name != NULL ? resNameDefined(name) : -1;
    if (name != NULL && zo_isBuiltInExtRes(name)) {
        zo_syslog(LOG_WARNING, "%s: %s(%d): Resource <%s> is already specified as a predefined "
                  "external resource in zor.conf or voq.conf with the parameter "
                  "VOQ_PREDEFINED_RESOURCES; ignoring resource <%s> as a shared resource",
                  func, fname, line, name, name);
    } else if (idx < 0) {
        zo_syslog(LOG_ERR, "%s: %s(%d): Resource name <%s> is not defined; ignoring line", func,
                  fname, line, name != NULL ? name : "NULL");
    } else if (sharedZoInfo.resTable[idx].flags & RESF_BUILTIN) {
        zo_syslog(LOG_ERR, "%s: %s(%d): Built-in resource %s can't be redefined as shared "
                  "resource here. Ignoring line", func, fname, line, name);
    } else if (keys[RM_LOCATION].value == NULL || keys[RM_LOCATION].value[0] == '\0') {
        zo_syslog(LOG_ERR, "%s: %s(%d): No LOCATION specified for resource <%s>; ignoring the "
                  "line", func, fname, line, name);
    } else {
        // A reference and not a copy of the pointer: convertNegNotation_ frees the string and
        // installs a new one, and freeKeyList must later see the new one.
        char *&loc = keys[RM_LOCATION].value;
        // Exclusions are expanded against the hosts known at this moment. A Host section that
        // follows the map in the file adds hosts the expansion has not seen.
        if (strstr(loc, "all ") != NULL && strchr(loc, '~') != NULL) {
            struct clusterConf *conf = clusterRecord();
            int n = conf != NULL ? conf->numHosts : 0;
            // One slot more than needed, so that an empty host list does not ask for zero bytes.
            char **names = (char **)calloc(n + 1, sizeof(char *));
            if (names == NULL) {
                zo_syslog(LOG_ERR, "%s: %s() failed, %m.", "doresourcemap", "malloc");
                freeKeyList(keys);
                return -1;
            }
            for (int i = 0; i < n; i++) {
                // The names are copied because the expansion frees each string it is given.
                if ((names[i] = strdup(conf->hosts[i].hostName)) == NULL) {
                    zo_syslog(LOG_ERR, "%s: %s() failed, %m.", "doresourcemap", "malloc");
                    freeSA_(names, n);
                    freeKeyList(keys);
                    return -1;
                }
            }
            int got = convertNegNotation_(&loc, n, names, NULL, NULL);
            if (got == 0)
                zo_syslog(LOG_WARNING, "%s: %s(%d): convertNegNotation_: all the hosts are to be "
                          "excluded %s !", func, fname, line, loc);
            else if (got < 0)
                zo_syslog(LOG_WARNING, "%s: %s(%d): convertNegNotation_: Wrong syntax '%s'", func,
                          fname, line, loc);
            // After a successful expansion the slots are NULL and only the array is left to free;
            // after a syntax error the names are still there.
            freeSA_(names, n);
            if (n == 0)
                free(names);
        }
        if (addResourceMap(name, loc, fname, line) < 0) {
            zo_syslog(LOG_ERR, "%s: %s(%d): addResourceMap() failed for resource <%s>; ignoring "
                      "line", func, fname, line, name);
        } else {
            struct resItem *r = &sharedZoInfo.resTable[idx];
            // A mapped resource no longer exists on every host, so the global mark gives way to
            // the shared one.
            r->flags &= ~RESF_GLOBAL;
            r->flags |= RESF_SHARED;
            if (strcmp(loc, "all") == 0)
                r->flags |= RESF_ALLHOSTS;
            rc = 0;
        }
    }
    freeKeyList(keys);
    return rc;
}

// Returns 0 once the data lines have been read, also when the file ends early, and -1 when the
// section is empty or unusable or memory ran out. zo_readcluster_ex takes -1 as a failed read.
int doResourceMap(FILE *fp, const char *fname, int *lineNum)
{
    static const char func[] = "doResourceMap";
    struct keymap keys[RM_N + 1] = {
        {"RESOURCENAME", NULL, -1}, {"LOCATION", NULL, -1}, {NULL, NULL, -1}};
    char *line = getNextLineC_(fp, lineNum, 1);
    if (line == NULL) {
        zo_syslog(LOG_ERR, prematureEOF, func, fname, *lineNum, "resourceMap");
        return -1;
    }
    if (isSectionEnd(line, fname, lineNum, "resourceMap")) {
        zo_syslog(LOG_WARNING, "%s: %s(%d): Empty resourceMap, no keywords or resources defined.",
                  func, fname, *lineNum);
        return -1;
    }
    if (strchr(line, '=') != NULL) {
        zo_syslog(LOG_ERR, horizontalForm, func, fname, *lineNum, "resource");
        return -1;
    }
    if (!keyMatch(keys, line, 1)) {
        zo_syslog(LOG_ERR, "%s: %s(%d): keyword line format error for section resource, "
                  "ignoring section", func, fname, *lineNum);
        doSkipSection(fp, lineNum, fname, "resourceMap");
        return -1;
    }
    for (;;) {
        if ((line = getNextLineC_(fp, lineNum, 1)) == NULL) {
            zo_syslog(LOG_ERR, prematureEOF, func, fname, *lineNum, "resourceMap");
            return 0;
        }
        if (isSectionEnd(line, fname, lineNum, "resourceMap"))
            return 0;
        if (mapValues(keys, line) < 0) {
            zo_syslog(LOG_ERR, "%s: %s(%d): values do not match keys for resourceMap section, "
                      "ignoring line", func, fname, *lineNum);
            continue;
        }
        // Ignored lines return 1 and the loop goes on; only lack of memory stops the section.
        if (checkAndAddResourceMap(keys, fname, lineNum) < 0)
            return -1;
    }
}

// Maps the enabled predefined resources that have a location. Those without one, such as nprocs,
// are passed over and stay global. It needs their rows in the resource table, which zo_readshared
// adds.
void zo_addBuiltInExtResourceMap(void)
{
    static const char func[] = "zo_addBuiltInExtResourceMap";
    // The NULL name asks nothing; the call makes sure the setting has been read before the enabled
    // marks are used.
    zo_isBuiltInExtRes(NULL);
    for (int i = 0; i < ZO_NBUILTIN_EXTRES; i++) {
        if (!builtInMap[i].enabled || builtInMap[i].location == NULL)
            continue;
        const char *name = builtInExtRes[i].name;
        int idx = resNameDefined(name);
        if (idx < 0) {
            zo_syslog(LOG_WARNING, "%s: no built-in resource <%s> defined in resource list", func,
                      name);
            continue;
        }
        if (addResourceMap(name, builtInMap[i].location, "built-in", 0) < 0) {
            zo_syslog(LOG_WARNING, "%s: addResourceMap() failed for built-in resource <%s>", func,
                      name);
            // A failed map ends the whole pass, so resources later in the list stay unmapped.
            return;
        }
        sharedZoInfo.resTable[idx].flags &= ~RESF_GLOBAL;
        sharedZoInfo.resTable[idx].flags |= RESF_SHARED;
    }
}

// ---- Hosts section ----

#define HOST_NAME_MAX_WRITTEN 512
// A power of two that a float holds exactly, which matters because do_Hosts compares against it to
// recognise an untouched default.
#define THRESHOLD_HIGH 2147483648.0f
#define THRESHOLD_LOW (-2147483648.0f)
#define THRESHOLD_LOWEST (-9223372036854775808.0f)
#define ZO_NBUILTIN_INDICES 11

// The order must follow the HK_ constants, since do_Hosts and fileListsHost reach these columns by
// them. HK_N is their number.
static const char *const hostFixedKeys[] = {"HOSTNAME", "MODEL",  "TYPE",   "ND", "RESOURCES",
                                            "RUNWINDOW", "REXPRI", "SERVER", "R",  "S"};
enum { HK_HOSTNAME, HK_MODEL, HK_TYPE, HK_ND, HK_RESOURCES, HK_RUNWINDOW, HK_REXPRI, HK_SERVER,
       HK_R, HK_S, HK_N };

// Fills the front of a key list with the names of the numeric load indices and clears value and
// position in nRows rows. The fixed columns are set afterwards by the caller. The keys borrow the
// names from the resource table, so the list is usable only as long as that table exists.
void initkeylist(struct keymap *keys, int *positions, int nNames, int nRows, struct zoInfo *info)
{
    for (int i = 0; i < nNames - 1; i++)
        keys[i].key = "";
    for (int i = 0; i < nRows; i++) {
        keys[i].value = NULL;
        keys[i].position = -1;
    }
    int taken = 0;
    // positions, when given, records which table row each key came from. The search stops at
    // numIndx keys, the space set aside for indices.
    if (info != NULL) {
        for (int r = 0; r < info->nRes && taken < info->numIndx; r++) {
            const struct resItem *e = &info->resTable[r];
            if ((e->flags & RESF_DYNAMIC) && e->valueType == ZO_RES_NUMERIC) {
                keys[taken].key = e->name;
                if (positions != NULL)
                    positions[taken] = r;
                taken++;
            }
        }
        return;
    }
    for (size_t r = 0; r < sizeof(builtInRes) / sizeof(builtInRes[0]); r++)
        if (builtInRes[r].flags & RESF_DYNAMIC)
            keys[taken++].key = builtInRes[r].name;
}

// An index without a column, or with an empty field, gets the default. The threshold array must
// already be allocated and reach beyond index.
void putThreshold(int index, struct hostInfo *host, int position, const char *value, float def)
{
    if (host == NULL)
        return;
    if (position == -1 || value == NULL || value[0] == '\0')
        host->busyThreshold[index] = def;
    else
        host->busyThreshold[index] = (float)atof(value);
}

// Hosts already appended, chained by lower-case short name, so that the
// redefinition check compares a new host only with hosts of its short
// name: the map holds the last host of each short name, sameShort the one
// before it (-1 ends a chain).
static std::unordered_map<std::string, int> hostIndex;
static std::vector<int> sameShort;
// Number of entries of cConf->hosts that the chains cover.
static int hostIndexed;

// Host names compare without regard to case and may be written with or without a domain, so
// "HostA.dom" and "hosta" both give "hosta". equalHost_ makes the final decision.
static std::string shortKey(const char *name)
{
    std::string k;
    for (const char *p = name; *p != '\0' && *p != '.'; p++)
        k += (char)tolower((unsigned char)*p);
    return k;
}

static void indexShortName(int i)
{
    // emplace leaves an existing entry alone and returns it, which yields the previous host of
    // that short name. With a.x as host 0 and A.y as host 2, sameShort[2] becomes 0 and the map
    // entry for "a" then moves to 2.
    auto slot = hostIndex.emplace(shortKey(cConf->hosts[i].hostName), i);
    sameShort.resize((size_t)i + 1);
    sameShort[(size_t)i] = slot.second ? -1 : slot.first->second;
    slot.first->second = i;
}

static void syncHostIndex(void)
{
    // Fewer hosts than indexed means that the list was released by a new read, so the chains refer
    // to hosts that are gone.
    if (cConf == NULL || hostIndexed > cConf->numHosts) {
        hostIndex.clear();
        sameShort.clear();
        hostIndexed = 0;
    }
    for (; cConf != NULL && hostIndexed < cConf->numHosts; hostIndexed++)
        indexShortName(hostIndexed);
}

// Returns 1 when the host was appended, and its strings then belong to cConf. Returns 0 for a
// redefinition, with the record freed here, and also when memory runs out. In that last case
// zoerrno is ZOE_NO_MEM and the record stays with the caller. The first definition of a host wins.
int addHost(struct hostInfo *host, const char *fname, int *lineNum)
{
    // Survives between reads: after a read that needed 128 slots, the next one allocates 128 from
    // the start.
    static int capacity = 32;
    if (host == NULL || clusterRecord() == NULL)
        return 0;
    int line = lineNum != NULL ? *lineNum : 0;
    syncHostIndex();
    auto found = hostIndex.find(shortKey(host->hostName));
    if (found != hostIndex.end()) {
        for (int i = found->second; i >= 0; i = sameShort[(size_t)i]) {
            if (equalHost_(cConf->hosts[i].hostName, host->hostName)) {
                zo_syslog(LOG_WARNING, "%s: %s(%d): host <%s> redefined, using previous definition",
                          "addHost", fname, line, host->hostName);
                freeHostInfo(host);
                return 0;
            }
        }
    }
    if (cConf->hosts == NULL) {
        size_t bytes = (size_t)capacity * sizeof(struct hostInfo);
        if ((cConf->hosts = (struct hostInfo *)calloc(capacity, sizeof(struct hostInfo))) == NULL) {
            zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", "addHost", "calloc", (int)bytes);
            zoerrno = ZOE_NO_MEM;
            return 0;
        }
        cConf->numHosts = 0;
    } else if (cConf->numHosts >= capacity) {
        size_t bytes = (size_t)capacity * 2 * sizeof(struct hostInfo);
        struct hostInfo *grown = (struct hostInfo *)realloc(cConf->hosts, bytes);
        if (grown == NULL) {
            // The hosts read so far stay as they are.
            zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", "addHost", "realloc", (int)bytes);
            zoerrno = ZOE_NO_MEM;
            return 0;
        }
        // The hosts may have moved, so pointers to entries taken before this call are no longer
        // good.
        cConf->hosts = grown;
        capacity *= 2;
    }
    // A plain structure copy: the pointers now belong to the array, and the caller must not free
    // its own record.
    cConf->hosts[cConf->numHosts] = *host;
    indexShortName(cConf->numHosts);
    cConf->numHosts++;
    hostIndexed = cConf->numHosts;
    return 1;
}

// Kept between calls and replaced by the next do_Hosts.
static struct keymap *hostKeys;
static int *hostKeyPos;

static void hostsSkip(FILE *fp, int *lineNum, const char *fname)
{
    doSkipSection(fp, lineNum, fname, "host");
}

// Looks for a whole word with exact case, so "vnode2" does not count as "vnode". NULL is treated
// as an empty text.
static int hasWord(const char *text, const char *word)
{
    std::string copy = text != NULL ? text : "";
    char *cursor = copy.data();
    for (char *w; (w = getNextWord_(&cursor)) != NULL;)
        if (strcmp(w, word) == 0)
            return 1;
    return 0;
}

// Defaults chosen so that a threshold left out is not reached: very high for indices where a
// larger value means more load, very low where a smaller one does. Positions refer to the table
// copy made by zo_readcluster_ex, in which the load indices come first.
static float thresholdDefault(int i, const struct zoInfo *info)
{
    if (i <= 6)
        return THRESHOLD_HIGH;
    if (i == 7)
        return THRESHOLD_LOW;
    if (i <= 10)
        return THRESHOLD_LOWEST;
    // Indices added by the configuration start at position 11, and their direction decides between
    // the two limits.
    if (i <= 10 + info->numUsrIndx && i < info->nRes)
        return info->resTable[i].orderType != 0 ? THRESHOLD_LOW : THRESHOLD_HIGH;
    return THRESHOLD_HIGH;
}

// Copies of the line's strings and thresholds for one more host.
static int copyLineHost(struct hostInfo *dst, const struct hostInfo *src)
{
    *dst = *src;
    // The structure copy has just duplicated the pointers of src, so each one must be replaced or
    // cleared before anything can fail. Otherwise freeing dst would release strings that src still
    // uses.
    dst->hostType = putstr_(src->hostType);
    dst->hostModel = putstr_(src->hostModel);
    dst->windows = src->windows != NULL ? putstr_(src->windows) : NULL;
    dst->busyThreshold = NULL;
    // Left empty on purpose: hostResources fills the list once the host is in the table.
    dst->resources = NULL;
    dst->nResources = 0;
    if (src->numIndx > 0) {
        dst->busyThreshold = (float *)malloc(src->numIndx * sizeof(float));
        if (dst->busyThreshold != NULL)
            memcpy(dst->busyThreshold, src->busyThreshold, src->numIndx * sizeof(float));
    }
    if (dst->hostType == NULL || dst->hostModel == NULL ||
        (src->windows != NULL && dst->windows == NULL) ||
        (src->numIndx > 0 && dst->busyThreshold == NULL)) {
        // By now dst holds only its own copies or NULL, so releasing it leaves src intact.
        freeHostInfo(dst);
        return -1;
    }
    return 0;
}

// Boolean resources into the host, the others into one-host resource maps.
static int hostResources(struct hostInfo *host, const std::vector<std::string> &words,
                         const char *fname, int *lineNum)
{
    static const char func[] = "do_Hosts";
    int line = *lineNum;
    // One slot per word is enough, since a word adds at most one entry; the extra slot avoids a
    // zero-sized request.
    host->resources = (char **)calloc(words.size() + 1, sizeof(char *));
    if (host->resources == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", func, "malloc");
        zoerrno = ZOE_NO_MEM;
        return -1;
    }
    for (const std::string &w : words) {
        std::string name = w, value;
        int hasValue = 0;
        size_t eq = w.find('=');
        if (eq != std::string::npos) {
            name = w.substr(0, eq);
            value = w.substr(eq + 1);
            hasValue = 1;
            // The value is about to be put into a location of the form value@[host], where these
            // characters would be read as syntax.
            if (value.find_first_of("@[]") != std::string::npos) {
                zo_syslog(LOG_ERR, "%s: %s(%d): character \"@\", \"[\", and \"]\" are not allowed "
                          "in <%s> of resource <%s>; ignoring the resource", func, fname, line,
                          value.c_str(), name.c_str());
                continue;
            }
        }
        // A leading '!' is skipped for the lookup only; the host's list keeps the name as written.
        const char *bare = name.c_str() + (name[0] == '!');
        int idx = resNameDefined(bare);
        if (idx >= 0 && sharedZoInfo.resTable[idx].valueType == ZO_RES_BOOLEAN) {
            if (hasValue)
                zo_syslog(LOG_ERR, "%s: %s(%d): boolean resource <%s> cannot have value <%s>; "
                          "ignoring the value", func, fname, line, name.c_str(), value.c_str());
            if ((host->resources[host->nResources] = putstr_(name.c_str())) == NULL) {
                zo_syslog(LOG_ERR, "%s: %s() failed, %m.", func, "malloc");
                zoerrno = ZOE_NO_MEM;
                return -1;
            }
            host->nResources++;
            continue;
        }
        // Turns the word into the LOCATION of a resource map: "lic=4" on hostA gives "4@[hostA]",
        // and a name without a value gives "[hostA]".
        std::string loc = !value.empty() ? value + "@[" + host->hostName + "]"
                                         : std::string("[") + host->hostName + "]";
        struct keymap keys[RM_N + 1] = {
            {"RESOURCENAME", putstr_(name.c_str()), 0}, {"LOCATION", putstr_(loc.c_str()), 1},
            {NULL, NULL, -1}};
        if (keys[0].value == NULL || keys[1].value == NULL) {
            zo_syslog(LOG_ERR, "%s: %s() failed.", fname, "malloc");
            freeKeyList(keys);
            return -1;
        }
        // The call releases both strings whatever the outcome. An ignored resource returns 1 and
        // does not fail the host.
        if (checkAndAddResourceMap(keys, fname, lineNum) < 0)
            return -1;
    }
    return 0;
}

// Reads a Host section into cConf->hosts. info must be a table with the load indices in front, as
// zo_readcluster_ex prepares it. Returns 1 when the lines were read, even if single hosts were
// skipped, and 0 when the section is unusable, a run window has no valid part or memory ran out.
// Hosts added before such a failure stay in the list.
int do_Hosts(FILE *fp, const char *fname, int *lineNum, struct zoInfo *info)
{
    static const char func[] = "do_Hosts";
    int numIndx = info->numIndx;
    free(hostKeys);
    free(hostKeyPos);
    // Room for the load index columns, the ten fixed columns and the ending row.
    hostKeys = (struct keymap *)calloc(numIndx + 11, sizeof(struct keymap));
    hostKeyPos = (int *)calloc(numIndx + 11, sizeof(int));
    if (hostKeys == NULL || hostKeyPos == NULL)
        return 0;
    initkeylist(hostKeys, hostKeyPos, numIndx, numIndx + 10, info);
    for (int i = 0; i < HK_N; i++)
        hostKeys[numIndx + i].key = hostFixedKeys[i];
    hostKeys[numIndx + HK_N].key = NULL;
    // The fixed columns follow the index columns, so fixed[HK_...] reaches them however many
    // indices there are.
    struct keymap *fixed = hostKeys + numIndx;

    char *line = getNextLineC_(fp, lineNum, 1);
    if (line == NULL) {
        zo_syslog(LOG_ERR, prematureEOF, func, fname, *lineNum, "host");
        return 0;
    }
    if (isSectionEnd(line, fname, lineNum, "host")) {
        zo_syslog(LOG_ERR, "%s: %s(%d): empty host section", func, fname, *lineNum);
        return 0;
    }
    if (strchr(line, '=') != NULL) {
        zo_syslog(LOG_ERR, horizontalForm, func, fname, *lineNum, "host");
        hostsSkip(fp, lineNum, fname);
        return 0;
    }
    if (!keyMatch(hostKeys, line, 0)) {
        zo_syslog(LOG_ERR, "%s: %s(%d): keyword line format error for section host, ignoring "
                  "section", func, fname, *lineNum);
        hostsSkip(fp, lineNum, fname);
        return 0;
    }
    // These four columns must be present. The code below uses the name and the resources without a
    // further NULL test.
    for (int k : {HK_HOSTNAME, HK_MODEL, HK_TYPE, HK_RESOURCES}) {
        if (fixed[k].position < 0) {
            zo_syslog(LOG_ERR, "%s: %s(%d): keyword line: key %s is missing in section host, "
                      "ignoring section", func, fname, *lineNum, fixed[k].key);
            hostsSkip(fp, lineNum, fname);
            freekeyval(hostKeys);
            return 0;
        }
    }
    int useR = fixed[HK_R].position >= 0;
    if (useR && fixed[HK_SERVER].position >= 0) {
        zo_syslog(LOG_WARNING, "%s: %s(%d): keyword line: conflicting keyword definition: you "
                  "cannot define both 'R' and 'SERVER'. 'R' ignored", func, fname, *lineNum);
        useR = 0;
    }

    for (;;) {
        // At the top of the loop, so that each continue below leaves the release of the current
        // line's values to this one call.
        freekeyval(hostKeys);
        if ((line = getNextLineC_(fp, lineNum, 1)) == NULL) {
            zo_syslog(LOG_ERR, prematureEOF, func, fname, *lineNum, "host");
            return 1;
        }
        if (isSectionEnd(line, fname, lineNum, "host"))
            return 1;
        if (mapValues(hostKeys, line) < 0) {
            zo_syslog(LOG_ERR, "%s: %s(%d): values do not match keys for section host, ignoring "
                      "line", func, fname, *lineNum);
            continue;
        }
        const char *written = fixed[HK_HOSTNAME].value;
        if (strlen(written) > HOST_NAME_MAX_WRITTEN) {
            zo_syslog(LOG_ERR, "%s: %s(%d): too long host name, ignored.", func, fname, *lineNum);
            continue;
        }
        // Hosts carrying the vnode resource keep their names as written and are not looked up.
        int vnode = hasWord(fixed[HK_RESOURCES].value, "vnode");
        // A bracket marks a condensed name that stands for several hosts; it is expanded further
        // down, once the rest of the line has proved usable.
        int pattern = strchr(written, '[') != NULL;
        std::vector<std::string> names;
        char resolved[1025];
        // Adds a name to the hosts of this line, in resolved form unless it is a vnode. Returns 0,
        // after logging, for a name that cannot be resolved.
        auto resolve = [&](const char *name) -> int {
            if (vnode) {
                names.emplace_back(name);
                return 1;
            }
            if (ns_getHostNameByName_(name, resolved, sizeof(resolved)) == NULL) {
                zo_syslog(LOG_ERR, "%s: %s(%d): Invalid hostname %s in section host. Ignoring host",
                          func, fname, *lineNum, name);
                return 0;
            }
            names.emplace_back(resolved);
            return 1;
        };
        if (!pattern && !resolve(written))
            continue;

        // Holds the values shared by all hosts of the line. Each host gets its own deep copy, and
        // this record is released at the end of the line.
        struct hostInfo proto;
        initHostInfo(&proto);
        proto.hostModel = putstr_(fixed[HK_MODEL].value);
        proto.hostType = putstr_(fixed[HK_TYPE].value);
        // A missing ND column is stored as the largest int, which sets it apart from a written 0.
        proto.nDisks = fixed[HK_ND].position >= 0 ? atoi(fixed[HK_ND].value) : 2147483647;
        proto.numIndx = numIndx;
        if (numIndx > 0)
            proto.busyThreshold = (float *)calloc(numIndx, sizeof(float));
        if (proto.hostModel == NULL || proto.hostType == NULL ||
            (numIndx > 0 && proto.busyThreshold == NULL)) {
            zo_syslog(LOG_ERR, "%s: %s() failed, %m.", func, "malloc");
            zoerrno = ZOE_NO_MEM;
            freeHostInfo(&proto);
            freekeyval(hostKeys);
            hostsSkip(fp, lineNum, fname);
            return 0;
        }
        for (int i = 0; i < numIndx; i++) {
            int read = i <= 10 + info->numUsrIndx;
            putThreshold(i, &proto, read ? hostKeys[i].position : -1,
                         read ? hostKeys[i].value : NULL, thresholdDefault(i, info));
            // ut is a fraction from 0 to 1, so a larger value is read as a percentage: 90 becomes
            // 0.9. The upper test leaves out the default, which would otherwise be divided as
            // well.
            if (i == 3 && proto.busyThreshold[3] > 1.0f && proto.busyThreshold[3] < THRESHOLD_HIGH) {
                zo_syslog(LOG_INFO, "%s: %s(%d): value for threshold ut <%2.2f> is greater than 1, "
                          "assumming <%5.1f%%>", func, fname, *lineNum, proto.busyThreshold[3],
                          proto.busyThreshold[3]);
                proto.busyThreshold[3] /= 100.0f;
            }
        }
        std::vector<std::string> words;
        {
            std::string copy = fixed[HK_RESOURCES].value;
            char *cursor = copy.data();
            for (char *w; (w = getNextWord_(&cursor)) != NULL;) {
                // Exact duplicates are dropped, so a boolean resource is not listed twice and no
                // second map is made for the same host.
                if (std::find(words.begin(), words.end(), w) != words.end()) {
                    zo_syslog(LOG_ERR, "%s: %s(%d): Resource <%s> multiply specified for host %s "
                              "in section host. Ignored.", func, fname, *lineNum, w, written);
                    continue;
                }
                words.emplace_back(w);
            }
        }
        proto.rexPriority = fixed[HK_REXPRI].position >= 0 ? atoi(fixed[HK_REXPRI].value) : 0;
        // A host is a server unless the line says otherwise. SERVER is read after R and therefore
        // decides.
        int server = 1;
        if (useR)
            server = atoi(fixed[HK_R].value);
        if (fixed[HK_SERVER].position >= 0)
            server = atoi(fixed[HK_SERVER].value);
        proto.isServer = (char)server;
        const char *rw = fixed[HK_RUNWINDOW].value;
        if (fixed[HK_RUNWINDOW].position >= 0 && rw != NULL && rw[0] != '\0') {
            // parsewindow returns NULL both for lack of memory and for a list without a valid
            // window; clearing errno first lets the message below tell them apart.
            errno = 0;
            proto.windows = parsewindow(rw, fname, lineNum, "Host");
            if (proto.windows == NULL) {
                const char *windowFmt = windowFailedFmt;
                if (errno != 0)
                    zo_syslog(LOG_ERR, "%s: %s() failed, %m.", func, "malloc");
                else
                    zo_syslog(LOG_ERR, windowFmt, func, "validWindow");
                zoerrno = ZOE_NO_MEM;
                freeHostInfo(&proto);
                freekeyval(hostKeys);
                hostsSkip(fp, lineNum, fname);
                return 0;
            }
        }
        if (pattern) {
            int count = 0, berr = 0;
            char **list = expandCondensedHosts_ext(written, &count, 2147483647, &berr);
            if (list == NULL) {
                zo_syslog(LOG_ERR, "%s: %s(%d): Invalid hostname %s in section host. Ignoring host",
                          func, fname, *lineNum, written);
                if (logclass & LC_EXEC)
                    zo_syslog(LOG_DEBUG, "%s: hostList is NULL, result=%d", fname, berr);
                freeHostInfo(&proto);
                continue;
            }
            // A member that cannot be resolved is logged and left out, and the others are still
            // added.
            for (int i = 0; i < count; i++)
                resolve(list[i]);
            freeSA_(list, count);
        }
        int failed = 0;
        for (const std::string &name : names) {
            // The resolved name must fit hostName with its terminator; a cut name would stand for
            // a different host.
            if (name.size() >= ZO_HOST_NAME_LEN) {
                zo_syslog(LOG_ERR, "%s: %s(%d): too long host name, ignored.", func, fname,
                          *lineNum);
                continue;
            }
            struct hostInfo host;
            if (copyLineHost(&host, &proto) < 0) {
                zo_syslog(LOG_ERR, "%s: %s() failed, %m.", func, "malloc");
                zoerrno = ZOE_NO_MEM;
                failed = 1;
                break;
            }
            mystrncpy(host.hostName, name.c_str(), sizeof(host.hostName));
            // 0 has two meanings. For a redefinition addHost has already freed the record and the
            // line goes on; when memory ran out the record is still ours to free.
            if (!addHost(&host, fname, lineNum)) {
                if (zoerrno == ZOE_NO_MEM) {
                    freeHostInfo(&host);
                    failed = 1;
                    break;
                }
                continue;
            }
            // The new host is the last entry. The pointer holds during the next call because
            // adding resources does not touch the host array.
            struct hostInfo *added = &cConf->hosts[cConf->numHosts - 1];
            if (hostResources(added, words, fname, lineNum) < 0) {
                failed = 1;
                break;
            }
        }
        freeHostInfo(&proto);
        if (failed) {
            freekeyval(hostKeys);
            hostsSkip(fp, lineNum, fname);
            return 0;
        }
    }
}

// ---- Cluster configuration file ----

static struct admins sectionAdmins;

struct admins *getAdmins(const char *value, const char *fname, int *lineNum,
                         const char *section, int checkAdmins)
{
    (void)fname;
    (void)lineNum;
    (void)section;
    // The result lives in one static record, so the list returned by the previous call is released
    // here and must no longer be used. The pointer returned is never NULL; a failure shows as a
    // count of 0 or as a shorter list.
    freeListStrings(sectionAdmins.names, sectionAdmins.count);
    free(sectionAdmins.names);
    free(sectionAdmins.uids);
    free(sectionAdmins.gids);
    sectionAdmins = {};
    std::vector<std::string> words;
    {
        std::string copy = value != NULL ? value : "";
        char *cursor = copy.data();
        for (char *w; (w = getNextWord_(&cursor)) != NULL;)
            words.emplace_back(w);
    }
    if (words.empty())
        return &sectionAdmins;
    // A starting size of one slot per word. A group can expand to more names, so putInLists is
    // given the address of the capacity along with the lists.
    int capacity = (int)words.size();
    sectionAdmins.uids = (int *)calloc(capacity, sizeof(int));
    sectionAdmins.gids = (int *)calloc(capacity, sizeof(int));
    sectionAdmins.names = (char **)calloc(capacity, sizeof(char *));
    if (sectionAdmins.uids == NULL || sectionAdmins.gids == NULL || sectionAdmins.names == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", "getAdmins", "malloc");
        free(sectionAdmins.uids);
        free(sectionAdmins.gids);
        free(sectionAdmins.names);
        sectionAdmins = {};
        zoerrno = ZOE_NO_MEM;
        return &sectionAdmins;
    }
    static const char phrase[] = "for ZOR administrator";
    for (const std::string &w : words) {
        int rc = 0;
        struct group *gr;
        // With checkAdmins set, a word that is a known user is taken as it stands, a group name is
        // replaced by its members, and an unknown word is still passed on. Without it the words
        // are used unchecked. The user lookup comes first, so a user wins over a group of the same
        // name.
        if (!checkAdmins || getpwzoruser_(w.c_str()) != NULL) {
            rc = putInLists(w.c_str(), &sectionAdmins, &capacity, phrase);
        } else if ((gr = getgrnam(w.c_str())) != NULL) {
            for (char **m = gr->gr_mem; m != NULL && *m != NULL && rc >= 0; m++)
                rc = putInLists(*m, &sectionAdmins, &capacity, phrase);
        } else {
            rc = putInLists(w.c_str(), &sectionAdmins, &capacity, phrase);
        }
        if (rc < 0)
            break;
    }
    return &sectionAdmins;
}

// Merges list into clinfo. Mode 3 replaces the old administrators, mode 1 keeps the old ones in
// front, and mode 2 puts the new ones in front. With m1 present and a1 and m1 in the list, mode 1
// gives m1 and a1. Returns -1 when memory runs out, with clinfo unchanged.
int setAdmins(struct admins *list, int mode)
{
    // An upper bound that assumes no duplicates, so the arrays never need to grow.
    int total = list->count + (mode == 3 ? 0 : clinfo.nAdmins);
    int *ids = (int *)calloc(total > 0 ? total : 1, sizeof(int));
    char **names = (char **)calloc(total > 0 ? total : 1, sizeof(char *));
    int n = 0;
    auto fail = [&]() {
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", "setAdmins", "malloc");
        freeListStrings(names, n);
        free(names);
        free(ids);
        return -1;
    };
    if (ids == NULL || names == NULL)
        return fail();
    // Skips names already taken, so the first occurrence fixes both the position and the user id.
    auto add = [&](const char *name, int id) -> int {
        if (isInlist(names, name, n))
            return 0;
        if ((names[n] = strdup(name)) == NULL)
            return -1;
        ids[n++] = id;
        return 0;
    };
    for (int pass = 0; pass < 2; pass++) {
        int fromList = (mode == 1) ? pass == 1 : pass == 0;
        if (!fromList && mode == 3)
            continue;
        if (fromList) {
            for (int i = 0; i < list->count; i++)
                if (add(list->names[i], list->uids[i]) < 0)
                    return fail();
        } else {
            for (int i = 0; i < clinfo.nAdmins; i++)
                if (add(clinfo.admins[i], clinfo.adminIds[i]) < 0)
                    return fail();
        }
    }
    // The old list is released only after the new one is complete, because its strings were copied
    // from it above.
    freeListStrings(clinfo.admins, clinfo.nAdmins);
    free(clinfo.admins);
    free(clinfo.adminIds);
    clinfo.admins = names;
    clinfo.adminIds = ids;
    clinfo.nAdmins = n;
    return 0;
}

int getClusAdmins(const char *value, const char *fname, int *lineNum, const char *section,
                  int checkAdmins)
{
    // Remembers the section of the last successful call, which is what lets the two administrator
    // sections be merged instead of the second replacing the first.
    static char lastSecName[40];
    struct admins *list = getAdmins(value, fname, lineNum, section, checkAdmins);
    if (list->count == 0) {
        zo_syslog(LOG_ERR, "%s: %s(%d): No valid user for section %s: %s", "getClusAdmins", fname,
                  *lineNum, section, value != NULL ? value : "");
        return -1;
    }
    int mode = 3;
    // Managers end up in front of the administrators whichever section comes first in the file: a
    // manager section read second is put in front, and an administrator section read second is
    // added behind.
    if (strcmp(section, "clustermanager") == 0 && strcmp(lastSecName, "clusteradmins") == 0) {
        mode = 2;
        lastSecName[0] = '\0';
    } else if (strcmp(section, "clusteradmins") == 0 &&
               strcmp(lastSecName, "clustermanager") == 0) {
        mode = 1;
        lastSecName[0] = '\0';
    }
    if (setAdmins(list, mode) < 0)
        return -1;
    mystrncpy(lastSecName, section, sizeof(lastSecName));
    return 0;
}

// Accepts MANAGER or ADMINISTRATORS, depending on the section, either as key = value or as a
// keyword line followed by one data line. The section name must be given in lower case, as it is
// compared exactly. Returns 1 when the list was stored.
int do_Manager(FILE *fp, const char *fname, int *lineNum, const char *section, int checkAdmins)
{
    static const char func[] = "do_Manager";
    struct keymap keys[2] = {
        {strcmp(section, "clustermanager") == 0 ? "MANAGER" : "ADMINISTRATORS", NULL, -1},
        {NULL, NULL, -1}};
    char *line = getNextLineC_(fp, lineNum, 1);
    if (line == NULL) {
        zo_syslog(LOG_ERR, prematureEOF, func, fname, *lineNum, section);
        return 0;
    }
    if (isSectionEnd(line, fname, lineNum, section))
        return 0;
    // The equals sign tells the two forms apart; both leave the value in keys[0].
    if (strchr(line, '=') != NULL) {
        if (readHvalues(keys, line, fp, fname, lineNum, 1, section) < 0) {
            freekeyval(keys);
            return 0;
        }
    } else {
        if (!keyMatch(keys, line, 1)) {
            zo_syslog(LOG_ERR, "%s: %s(%d): keyword line format error for section %s, ignoring "
                      "section", func, fname, *lineNum, section);
            doSkipSection(fp, lineNum, fname, section);
            return 0;
        }
        if ((line = getNextLineC_(fp, lineNum, 1)) == NULL)
            return 1;
        if (isSectionEnd(line, fname, lineNum, section))
            return 0;
        if (mapValues(keys, line) < 0) {
            zo_syslog(LOG_ERR, "%s: %s(%d): values do not match keys for section %s, ignoring "
                      "section", func, fname, *lineNum, section);
            doSkipSection(fp, lineNum, fname, section);
            return 0;
        }
    }
    int rc = getClusAdmins(keys[0].value, fname, lineNum, section, checkAdmins);
    freekeyval(keys);
    return rc == 0;
}

static const struct keymap clusterParamKeys[] = {
    {"EXINTERVAL", NULL, -1}, {"VARSKARGS", NULL, -1}, {"PROBE_TIMEOUT", NULL, -1},
    {"VARSK_POLL_INTERVAL", NULL, -1}, {"HOST_INACTIVITY_LIMIT", NULL, -1},
    {"MASTER_INACTIVITY_LIMIT", NULL, -1}, {"RETRY_LIMIT", NULL, -1},
    {"ADJUST_DURATION", NULL, -1}, {"CLUSTER_CACHE_INTERVAL", NULL, -1},
    {"FLOAT_CLIENTS", NULL, -1}, {"FLOAT_CLIENTS_ADDR_RANGE", NULL, -1},
    {"ZOR_VARSK_DEBUG", NULL, -1}, {"ZOR_VARSK_BLOCKTIME", NULL, -1},
    {"ZOR_VARSK_RESTARTS", NULL, -1}, {"ZOR_HOST_ADDR_RANGE", NULL, -1},
    {"VARSK_REPEAT_INTERVAL", NULL, -1}, {"VOQ_VARSK_DEBUG", NULL, -1},
    {"VOQ_VARSK_BLOCKTIME", NULL, -1}, {"VOQ_VARSK_RESTARTS", NULL, -1},
    {"VOQ_HOST_ADDR_RANGE", NULL, -1}, {NULL, NULL, -1},
};

// Parses the section against the known keys and then drops the values, so none of them is stored
// here. An empty section is fine; the vertical form is refused.
int do_Clparams(FILE *fp, const char *fname, int *lineNum)
{
    static const char func[] = "do_Clparams";
    char *line = getNextLineC_(fp, lineNum, 1);
    if (line == NULL) {
        zo_syslog(LOG_ERR, prematureEOF, func, fname, *lineNum, "parameters");
        return 0;
    }
    if (isSectionEnd(line, fname, lineNum, "parameters"))
        return 1;
    if (strchr(line, '=') == NULL) {
        zo_syslog(LOG_ERR, "%s: %s(%d): vertical section not supported, ignoring section", func,
                  fname, *lineNum);
        doSkipSection(fp, lineNum, fname, "parameters");
        return 0;
    }
    const int n = (int)(sizeof(clusterParamKeys) / sizeof(clusterParamKeys[0]));
    struct keymap keys[n];
    // readHvalues fills in the list it is given, so it works on a copy and the constant table
    // stays empty.
    memcpy(keys, clusterParamKeys, sizeof(keys));
    int rc = readHvalues(keys, line, fp, fname, lineNum, 0, "parameters");
    freekeyval(keys);
    return rc >= 0;
}

// Empties the record but keeps it allocated, so cConf itself stays valid across reads. Both counts
// must reach 0; the drop in numHosts is also what tells syncHostIndex to discard its chains.
static void releaseClusterContents(struct clusterConf *conf)
{
    for (int i = 0; i < conf->numHosts; i++)
        freeHostInfo(&conf->hosts[i]);
    free(conf->hosts);
    conf->hosts = NULL;
    for (int i = 0; i < conf->numSharedResources; i++) {
        struct sharedResource *r = &conf->sharedResources[i];
        free(r->resourceName);
        for (int j = 0; j < r->numInstances; j++) {
            free(r->instances[j].value);
            freeListStrings(r->instances[j].hostList, r->instances[j].nHosts);
            free(r->instances[j].hostList);
        }
        free(r->instances);
    }
    free(conf->sharedResources);
    conf->sharedResources = NULL;
    conf->numHosts = 0;
    conf->numSharedResources = 0;
}

// Reads a cluster file into cConf and returns it, or NULL on failure. zo_readshared must have
// filled info. The previous contents are released before the file is opened, so a failed read does
// not bring them back. With checkAdmins set, administrator names are looked up and a file without
// either administrator section is refused.
struct clusterConf *zo_readcluster_ex(const char *file, struct zoInfo *info, int checkAdmins)
{
    static const char func[] = "zo_readcluster";
    zoerrno = ZOE_NO_ERR;
    if (file == NULL || info == NULL) {
        zo_syslog(LOG_ERR, file == NULL ? "%s: filename is NULL" : "%s: ZOR information is NULL",
                  func);
        zoerrno = ZOE_NO_FILE;
        return NULL;
    }
    if (cConf != NULL) {
        releaseClusterContents(cConf);
    } else if ((cConf = (struct clusterConf *)calloc(1, sizeof(struct clusterConf))) == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", func, "malloc");
        zoerrno = ZOE_NO_MEM;
        return NULL;
    }
    // Release first and then initialise; the other order would lose the old administrator lists.
    freeClusterInfo(&clinfo);
    initClusterInfo(&clinfo);
    cConf->clinfo = &clinfo;

    // The load indices head the Host section's copy of the resource table.
    struct zoInfo copy = *info;
    copy.resTable = (struct resItem *)calloc(info->nRes > 0 ? info->nRes : 1,
                                             sizeof(struct resItem));
    if (copy.resTable == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", func, "malloc");
        zoerrno = ZOE_NO_MEM;
        return NULL;
    }
    // Two passes move the dynamic rows to the front and keep the order within each group. The 23
    // built-in rows take 0 to 22, so the first index defined in the file may sit at row 23 of
    // info; in the copy it follows mem at row 11, which is where thresholdDefault expects it.
    int k = 0;
    for (int i = 0; i < info->nRes; i++)
        if (info->resTable[i].flags & RESF_DYNAMIC)
            copy.resTable[k++] = info->resTable[i];
    for (int i = 0; i < info->nRes; i++)
        if (!(info->resTable[i].flags & RESF_DYNAMIC))
            copy.resTable[k++] = info->resTable[i];

    FILE *fp = fopen(file, "r");
    if (fp == NULL) {
        free(copy.resTable);
        if (logclass & LC_EXEC)
            zo_syslog(LOG_DEBUG, "%s: %s(%s) failed.", func, "fopen", file);
        zoerrno = ZOE_NO_FILE;
        return NULL;
    }
    // failed is remembered and not acted on at once, so the rest of the file is still read and its
    // errors are logged in the same run.
    int lineNum = 0, failed = 0, managerSeen = 0, adminsSeen = 0, managerOK = 0;
    char *line;
    while ((line = getBeginLine(fp, &lineNum)) != NULL) {
        char *word = getNextWord_(&line);
        if (word == NULL) {
            zo_syslog(LOG_ERR, "%s: %s(%d): Keyword expected after Begin. Ignoring section",
                      "zo_readclusterfname", file, lineNum);
            doSkipSection(fp, &lineNum, file, "unknown");
            continue;
        }
        std::string name = word;
        if (strcasecmp(word, "clustermanager") == 0 || strcasecmp(word, "clusteradmins") == 0) {
            int manager = strcasecmp(word, "clustermanager") == 0;
            int &seen = manager ? managerSeen : adminsSeen;
            // Only the first section of each kind is used, even if it turned out to be faulty.
            if (seen) {
                zo_syslog(LOG_ERR, "%s: %s(%d): More than one %s section defined; ignored.", func,
                          file, lineNum, name.c_str());
                doSkipSection(fp, &lineNum, file, name.c_str());
                continue;
            }
            seen = 1;
            // One good administrator section excuses a faulty one that follows it. A faulty one
            // that comes first still fails the read.
            if (do_Manager(fp, file, &lineNum, manager ? "clustermanager" : "clusteradmins",
                           checkAdmins))
                managerOK = 1;
            else if (!managerOK)
                failed = 1;
        } else if (strcasecmp(word, "parameters") == 0) {
            if (!do_Clparams(fp, file, &lineNum))
                failed = 1;
        } else if (strcasecmp(word, "remoteclusters") == 0) {
            doSkipSection(fp, &lineNum, file, name.c_str());
        } else if (strcasecmp(word, "host") == 0) {
            // Gets the reordered copy, while doResourceMap works on sharedZoInfo, the table that
            // resNameDefined searches.
            if (!do_Hosts(fp, file, &lineNum, &copy))
                failed = 1;
        } else if (strcasecmp(word, "resourceMap") == 0) {
            if (doResourceMap(fp, file, &lineNum) < 0)
                failed = 1;
        } else {
            zo_syslog(LOG_ERR, "%s %s(%d): Invalid section name %s, ignoring section", func, file,
                      lineNum, name.c_str());
            doSkipSection(fp, &lineNum, file, name.c_str());
        }
    }
    fclose(fp);
    free(copy.resTable);
    // Asks only whether a section was present; its contents were judged when it was read.
    if (checkAdmins && !managerSeen && !adminsSeen) {
        zo_syslog(LOG_ERR, "%s: %s(%d): ClusterAdmins section missing or not valid", func, file,
                  lineNum);
        return NULL;
    }
    // Tested before failed, so a file without hosts yields the record even if one of its sections
    // was faulty. The predefined resource maps are not added in that case.
    if (cConf->numHosts == 0) {
        zo_syslog(LOG_ERR, "%s: %s(%d): No hosts configured.", func, file, lineNum);
        return cConf;
    }
    if (failed)
        return NULL;
    // Done last and only for a good read, when the file's own resource maps are already in place.
    zo_addBuiltInExtResourceMap();
    return cConf;
}

struct clusterConf *zo_readcluster(const char *file, struct zoInfo *info)
{
    // The usual entry point, with administrator names checked and an administrator section
    // required.
    return zo_readcluster_ex(file, info, 1);
}

// ---- Local cluster discovery ----

// The Host sections of one candidate file: 1 when they list myHost.
static int fileListsHost(FILE *fp, const char *path, const char *myHost, const char *cluster,
                         const char **found, struct zoInfo *info)
{
    static const char func[] = "getmyclustername";
    int numIndx = info != NULL ? info->numIndx : 0;
    // Index columns, the ten fixed columns and the ending row, as in do_Hosts, but owned by this
    // call so that it is freed on each way out.
    std::vector<struct keymap> keys(numIndx + 11);
    int lineNum = 0, listed = 0;
    char *line;
    while ((line = getBeginLine(fp, &lineNum)) != NULL) {
        char *word = getNextWord_(&line);
        if (word == NULL) {
            // Messages about faulty sections appear only while no cluster has been found; after
            // that, faults elsewhere in the file do not matter to the search.
            if (*found == NULL)
                zo_syslog(LOG_ERR, "%s: %s(%d): Section name expected after Begin; section "
                          "ignored.", func, path, lineNum);
            continue;
        }
        // Other sections need no skipping, because getBeginLine goes on to the next Begin line.
        if (strcasecmp(word, "host") != 0)
            continue;
        if ((line = getNextLineC_(fp, &lineNum, 1)) == NULL) {
            if (*found == NULL)
                zo_syslog(LOG_ERR, prematureEOF, func, path, lineNum, "host");
            break;
        }
        if (isSectionEnd(line, path, &lineNum, "host"))
            continue;
        if (strchr(line, '=') != NULL) {
            if (*found == NULL)
                zo_syslog(LOG_ERR, horizontalForm, func, path, lineNum, "host");
            continue;
        }
        // The index columns must be known here too, although only HOSTNAME is used: the keyword
        // line has to match as a whole.
        initkeylist(keys.data(), NULL, numIndx, numIndx + 9, info);
        for (int i = 0; i < HK_N; i++)
            keys[numIndx + i].key = hostFixedKeys[i];
        keys[numIndx + HK_N].key = NULL;
        struct keymap *name = &keys[numIndx + HK_HOSTNAME];
        if (!keyMatch(keys.data(), line, 0)) {
            if (*found == NULL)
                zo_syslog(LOG_ERR, "%s: %s(%d): keyword line format error for section Host, "
                          "section ignored", func, path, lineNum);
            continue;
        }
        if (name->position < 0) {
            if (*found == NULL)
                zo_syslog(LOG_ERR, "%s: %s(%d): key HOSTNAME is missing in section host, section "
                          "ignored", func, path, lineNum);
            continue;
        }
        while ((line = getNextLineC_(fp, &lineNum, 1)) != NULL &&
               !isSectionEnd(line, path, &lineNum, "host")) {
            if (mapValues(keys.data(), line) < 0) {
                if (*found == NULL)
                    zo_syslog(LOG_ERR, "%s: %s(%d): values do not match keys for section Host, "
                              "section ignored", func, path, lineNum);
                // Ends this section only; the outer loop goes on to any further Host section.
                break;
            }
            char resolved[1025];
            if (ns_getHostNameByName_(name->value, resolved, sizeof(resolved)) == NULL) {
                if (*found == NULL)
                    zo_syslog(LOG_ERR, "%s: %s(%d): Invalid hostname %s in section host, host "
                              "ignored", func, path, lineNum, name->value);
            } else if (strcasecmp(resolved, myHost) == 0) {
                if (*found == NULL) {
                    if (logclass & LC_EXEC)
                        zo_syslog(LOG_DEBUG, "%s: local host %s belongs to cluster %s", func,
                                  myHost, cluster);
                    *found = cluster;
                    listed = 1;
                    freekeyval(keys.data());
                    break;
                }
                zo_syslog(LOG_ERR, "%s: %s(%d): local host %s defined in more than one cluster "
                          "file. Previous definition was in zor.cluster.%s, ignoring current "
                          "definition", func, path, lineNum, myHost, *found);
            }
            // Released after each line, so that mapValues starts with an empty list. The call
            // behind the loop covers the lines that left it early.
            freekeyval(keys.data());
        }
        freekeyval(keys.data());
    }
    return listed;
}

// Returns the name of the first cluster whose file lists this host, or NULL. The result is one of
// the strings in clusters, so it must not be freed and lives as long as that array's strings.
char *getmyclustername(char **clusters, int count, struct zoInfo *info)
{
    static const char func[] = "getmyclustername";
    static struct config_param voqParams[] = {{"VOQ_CONFDIR", NULL}, {NULL, NULL}};
    const char *dir = NULL;
    // With voqEnabled the directory comes from VOQ_ENVDIR, then VOQ_CONFDIR, then /etc; otherwise
    // it stays NULL.
    if (voqEnabled) {
        dir = getenv("VOQ_ENVDIR");
        if (dir == NULL)
            dir = getenv("VOQ_CONFDIR");
        if (dir == NULL)
            dir = "/etc";
    }
    if (initenv_(voqParams, dir) < 0)
        return NULL;
    const char *me = zo_getmyhostname2();
    if (me == NULL)
        return NULL;
    std::string myHost = me;
    if (!voqEnabled)
        replaceZorByVoq(&voqParams[0].paramValue, &genParams_[GP_ZOR_VOQ_ENVDIR].paramValue);
    const char *found = NULL;
    // Stops at the first match, so the order of clusters decides when several files list the host.
    for (int i = 0; i < count && found == NULL; i++) {
        if (logclass & LC_EXEC)
            zo_syslog(LOG_DEBUG, "getmyclustername: searching cluster files ...");
        std::string voqPath, zorPath = std::string(genParams_[GP_ZOR_CONFDIR].paramValue != NULL
                                                       ? genParams_[GP_ZOR_CONFDIR].paramValue
                                                       : "") +
                                           "/zor.cluster." + clusters[i];
        FILE *fp = NULL;
        const char *path = zorPath.c_str();
        // For a cluster c1 this tries voq.cluster.c1 first when VOQ_CONFDIR is known, and falls
        // back to zor.cluster.c1. path follows the file actually opened, so that messages name the
        // right one.
        if (voqParams[0].paramValue != NULL) {
            voqPath = std::string(voqParams[0].paramValue) + "/voq.cluster." + clusters[i];
            if ((fp = fopen(voqPath.c_str(), "r")) != NULL)
                path = voqPath.c_str();
        }
        if (fp == NULL && (fp = fopen(zorPath.c_str(), "r")) == NULL) {
            zo_syslog(LOG_ERR, "%s: Can't open file <%s>, ignored.", func, zorPath.c_str());
            zoerrno = ZOE_NO_FILE;
            // A cluster file that cannot be opened is passed over, and the remaining clusters are
            // still searched.
            continue;
        }
        if (!fileListsHost(fp, path, myHost.c_str(), clusters[i], &found, info) &&
            (logclass & LC_EXEC))
            zo_syslog(LOG_DEBUG, "getmyclustername: Local host %s not defined in cluster file %s",
                      myHost.c_str(), path);
        fclose(fp);
    }
    // The parameter array is static, so the value is released and cleared to let the next call
    // start without a leftover directory.
    free(voqParams[0].paramValue);
    voqParams[0].paramValue = NULL;
    if (found == NULL) {
        zo_syslog(LOG_ERR, "%s: unable to find the cluster file containing local host %s", func,
                  myHost.c_str());
        return NULL;
    }
    return (char *)found;
}
