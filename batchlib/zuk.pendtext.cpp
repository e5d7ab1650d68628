// Classic pending reason text: one line per distinct reason of a job, a
// job-level reason alone, a host-level one with the hosts it concerns
// (named from the query head, or counted). Load-index, reservation and limit
// codes come in families whose sentences are computed from the index.
#include "zuk.h"
#include "zuk.pendreason.h"
#include "zuk.pendtext.h"
#include "zuk.conn.h"
#include "lib.table.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// Handed out as the reason sentence itself when neither a levelled info nor a load-index table is
// there to name the index; no error code goes with it.
static const char invalidLoadIndex[] = "Invalid argument (loadIndexLog) specified for zolib call (zuk_pendreason)";
static const char externalIndexBeyond[] = "External load index is beyond threshold";

// Written by the family texts; callers copy the sentence out.
char msgline[PEND_LINE_SIZE];

// Position of the reason being rendered.
static int reasonIndex = 0;

// The job's pending-reason info while a levelled text is asked for: the
// family texts then take their names from its entries.
static struct pendingReasonInfo *tempReasonInfo = NULL;

// Passed by address to getCustomReasonMsg, which allocates it on first need; it then stays for
// later calls, so nothing here frees it.
static char *objTextBuf = NULL;

// The position in this array is the index number: loadThresholdTexts runs parallel to it, and
// INDEX_TMP, INDEX_SWP and INDEX_MEM below are positions in it. Reordering one means reordering
// them together.
static const char *const builtinIndexNames[] = {"r15s", "r1m", "r15m", "ut", "pg", "io",
                                                "ls",   "it",  "tmp",  "swp", "mem"};
static const int BUILTIN_INDEXES = (int)(sizeof(builtinIndexNames) / sizeof(builtinIndexNames[0]));
static const int INDEX_TMP = 8, INDEX_SWP = 9, INDEX_MEM = 10;
// Codes 4751 and 4752 reach getMsgByRes with offset 4706, so they arrive as 4751 - 4706 = 45 and
// 4752 - 4706 = 46.
static const int INDEX_ELIGIBLE_USER = 45, INDEX_ELIGIBLE_QUEUE = 46;

static const char *const loadThresholdTexts[] = {
    "The 15s effective CPU queue length (r15s) is beyond threshold",
    "The 1 min effective CPU queue length (r1m) is beyond threshold",
    "The 15 min effective CPU queue length (r15m) is beyond threshold",
    "The CPU utilization (ut) is beyond threshold",
    "The paging rate (pg) is beyond threshold",
    "The disk IO rate (io) is beyond threshold",
    "There are too many login users (ls)",
    "The idle time (it) is not long enough",
    "The available /tmp space (tmp) is low",
    "The available swap space (swp) is low",
    "The available memory (mem) is low",
};

// Each sentence is used as a printf format with the resource name as its one argument, so a row
// needs exactly one %s and no other directive.
static const struct {
    int family;
    const char *sentence;
} familySentences[] = {
    {PEND_FAM_LOAD, "External load index (%s) is beyond threshold"},
    {PEND_FAM_QUEUE_RSV, "Queue requirements for reserving resource (%s) not satisfied"},
    {PEND_FAM_JOB_THRESHOLD, "Job requirements for threshold of resource (%s) not satisfied"},
    {PEND_FAM_JOB_RSV, "Job's requirements for reserving resource (%s) not satisfied"},
    {PEND_FAM_USER_LIMIT, "Resource (%s) limit defined on user or user group has been reached"},
    {PEND_FAM_QUEUE_LIMIT, "Resource (%s) limit defined on queue has been reached"},
    {PEND_FAM_PROJECT_LIMIT, "Resource (%s) limit defined on project has been reached"},
    {PEND_FAM_CLUSTER_LIMIT, "Resource (%s) limit defined cluster-wide has been reached"},
    {PEND_FAM_HOST_LIMIT, "Resource (%s) limit defined on host(s) and/or host group has been reached"},
    {PEND_FAM_GUARANTEE, "Resource (%s) reserved for SLA guarantees, or not enough resources available"},
    {PEND_FAM_LICPROJ_LIMIT, "Resource (%s) limit defined on license project has been reached"},
    {PEND_FAM_APP_LIMIT, "Resource (%s) limit defined on application has been reached"},
};

// NULL for a family without a row. userIndexReasons tests for that, but builtinIndexText hands the
// result straight to snprintf, so the job-threshold family and the families in isLimitFamily must
// keep their rows.
static const char *familySentence(int family)
{
    for (const auto &f : familySentences) {
        if (f.family == family)
            return f.sentence;
    }
    return NULL;
}

// Limit families speak of index 0 as "slot" instead of "r15s"; both the customised lookup and the
// built-in sentences ask here. A new limit family needs a row in familySentences as well.
static bool isLimitFamily(int family)
{
    return family == PEND_FAM_USER_LIMIT || family == PEND_FAM_QUEUE_LIMIT || family == PEND_FAM_PROJECT_LIMIT ||
           family == PEND_FAM_CLUSTER_LIMIT || family == PEND_FAM_HOST_LIMIT || family == PEND_FAM_LICPROJ_LIMIT ||
           family == PEND_FAM_APP_LIMIT;
}

// The name of load index i, or NULL.
static const char *loadIndexName(int index, const struct loadIndexLog *ld)
{
    // With a levelled info in effect the index argument and ld play no part: the name comes from
    // the entry at the position of the reason being rendered, so classicText must set reasonIndex
    // before it asks for a text.
    if (tempReasonInfo != NULL) {
        const struct pendingReasonInfo *info = tempReasonInfo;
        if (info->reasonRefs == NULL || reasonIndex < 0 || reasonIndex >= info->numReasonRefs)
            return NULL;
        // code1 is a string id within the shared-string table numbered pendVal3; a negative id
        // means the entry has no resource name.
        int id = info->reasonRefs[reasonIndex].code1;
        return id >= 0 ? getStrFromStringTable(info->pendVal3, id) : NULL;
    }
    if (ld == NULL || ld->name == NULL || index < 0 || index >= ld->nIdx)
        return NULL;
    return ld->name[index];
}

// Last resort of getMsgByRes, for indexes without a sentence of their own. The family sentence
// gets the index's name, and any missing piece gives the general threshold line instead.
void userIndexReasons(char *buf, int index, int family, struct loadIndexLog *ld)
{
    const char *sentence = familySentence(family);
    const char *name = loadIndexName(index, ld);
    // The index must lie within ld even when the name came from the reason info, because ld is
    // tested whichever source supplied the name.
    if (ld == NULL || family <= 10 || index < 0 || index >= ld->nIdx || sentence == NULL || name == NULL) {
        snprintf(buf, PEND_LINE_SIZE, "%s", externalIndexBeyond);
        return;
    }
    snprintf(buf, PEND_LINE_SIZE, sentence, name);
}

// The sentence of a built-in index (0 to 10) under a family, or false
// when the family defines none for it.
static bool builtinIndexText(char *buf, int index, int family)
{
    // No range check here: the caller admits only 0 to BUILTIN_INDEXES - 1.
    const char *name = builtinIndexNames[index];
    switch (family) {
    case PEND_FAM_LOAD:
        snprintf(buf, PEND_LINE_SIZE, "%s", loadThresholdTexts[index]);
        return true;
    // r15s, r1m, r15m and ut (indexes 0 to 3) get a trailing blank, so their finished job-level
    // line ends in "satisfied ;" while that of mem ends in "satisfied;".
    case PEND_FAM_QUEUE_RSV:
        snprintf(buf, PEND_LINE_SIZE, "Queue requirements for reserving resource (%s) not satisfied%s", name,
                 index <= 3 ? " " : "");
        return true;
    // The wording differs from the family's row in familySentences ("Job requirements" against
    // "Job's requirements"), so the built-in indexes spell it out here and the row serves the
    // external ones.
    case PEND_FAM_JOB_RSV:
        snprintf(buf, PEND_LINE_SIZE, "Job requirements for reserving resource (%s) not satisfied", name);
        return true;
    case PEND_FAM_JOB_THRESHOLD:
        snprintf(buf, PEND_LINE_SIZE, familySentence(family), name);
        return true;
    default:
        break;
    }
    // Families such as guarantee end here with false, and getMsgByRes goes on to its later cases.
    if (!isLimitFamily(family))
        return false;
    // Under a limit, index 0 stands for slots. Code 3201 gives index 3201 - 3201 = 0 in the
    // user-limit family, hence "Resource (slot) limit defined on user or user group has been
    // reached".
    if (index == 0) {
        snprintf(buf, PEND_LINE_SIZE, familySentence(family), "slot");
        return true;
    }
    // Besides slots, only tmp, swp and mem have a built-in limit sentence; the application family
    // words swp and mem differently from tmp. Indexes 1 to 7 return false and end in
    // userIndexReasons.
    if (index == INDEX_TMP || index == INDEX_SWP || index == INDEX_MEM) {
        if (family == PEND_FAM_APP_LIMIT && index != INDEX_TMP)
            snprintf(buf, PEND_LINE_SIZE, "Resource (%s) limit defined on application project has been reached",
                     name);
        else
            snprintf(buf, PEND_LINE_SIZE, familySentence(family), name);
        return true;
    }
    return false;
}

// Tries the sources from most to least specific: the head's customised text, the built-in index
// sentence, the two eligible-job indexes, then the family sentence with the index's name. The
// result points at msgline, which the next family text overwrites, so it has to be copied out
// first.
void getMsgByRes(int index, int family, char **msg, struct loadIndexLog *ld)
{
    *msg = msgline;
    if (tempReasonInfo == NULL && ld == NULL) {
        snprintf(msgline, sizeof(msgline), "%s", invalidLoadIndex);
        return;
    }
    const char *name = loadIndexName(index, ld);
    // Renamed before the customised lookup, so that the lookup and the object text it builds say
    // "slot", as the built-in limit sentences do.
    if (name != NULL && strcmp(name, "r15s") == 0 && isLimitFamily(family))
        name = "slot";
    // The lookup goes by the family value, not by the single reason code, so one customised text
    // serves a whole code range and the resource name in parentheses tells its members apart.
    const char *custom = getCustomReasonMsg(family, name, &objTextBuf);
    if (custom != NULL) {
        if (objTextBuf == NULL || objTextBuf[0] == '\0')
            snprintf(msgline, sizeof(msgline), "%s", custom);
        else
            snprintf(msgline, sizeof(msgline), "%s (%s)", custom, objTextBuf);
        return;
    }
    if (index >= 0 && index < BUILTIN_INDEXES && builtinIndexText(msgline, index, family))
        return;
    // Tested after the built-in indexes, which end at 10, so the two checks cannot compete for the
    // same number.
    if (index == INDEX_ELIGIBLE_USER) {
        snprintf(msgline, sizeof(msgline), "%s",
                 "ELIGIBLE_PEND_JOBS defined for the user or user group has been reached");
        return;
    }
    if (index == INDEX_ELIGIBLE_QUEUE) {
        snprintf(msgline, sizeof(msgline), "%s", "ELIGIBLE_PEND_JOBS defined for the queue has been reached");
        return;
    }
    userIndexReasons(msgline, index, family, ld);
}

// Holds only the codes with a sentence of their own. familyText also sends 4806 to 4899 here for
// job-level reasons; those find no row and take the general table's text.
static const struct {
    int code;
    const char *text;
} jobLimitTexts[] = {
    {4701, "JOBS limit defined for the user or user group has been reached"},
    {4702, "JOBS limit defined for the queue has been reached"},
    {4703, "JOBS limit defined for the project has been reached"},
    {4704, "JOBS limit defined cluster-wide has been reached"},
    {4705, "JOBS limit defined on host or host group has been reached"},
    {4706, "JOBS limit defined for the license project has been reached"},
    {4707, "JOBS limit defined for the application has been reached"},
    {4801, "FWD_TASKS limit defined for the queue has been reached"},
    {4802, "FWD_TASKS limit defined for the user or user group has been reached"},
    {4803, "FWD_TASKS limit defined for the project has been reached"},
    {4804, "FWD_TASKS limit defined for remote cluster has been reached"},
    {4805, "FWD_TASKS limit defined for the application has been reached"},
};

void getMsgForJobLimit(int code, char **msg)
{
    *msg = msgline;
    // A job limit has no resource name, so no object text is asked for and the sentence stands
    // without parentheses.
    const char *text = getCustomReasonMsg(code, NULL, NULL);
    // The test for NULL lets a customised text win over the row, and lets the first matching row
    // stand.
    for (const auto &row : jobLimitTexts) {
        if (text == NULL && row.code == code)
            text = row.text;
    }
    // Codes of the block without a sentence of their own take the table's.
    if (text == NULL)
        text = getMsg(NULL, code);
    snprintf(msgline, sizeof(msgline), "%s", text);
}

// Code ranges whose text is computed: index = code - offset.
static const struct {
    // The offset also joins a family's second block to its first. Load codes 2001 to 2300 give
    // indexes 0 to 299, and 10001 - 9701 = 300 carries on from there. The first matching row wins,
    // so blocks must not overlap.
    int first, last, family, offset;
} familyRanges[] = {
    {2001, 2300, PEND_FAM_LOAD, 2001},          {2301, 2600, PEND_FAM_QUEUE_RSV, 2301},
    {2601, 2900, PEND_FAM_JOB_RSV, 2601},       {3201, 3500, PEND_FAM_USER_LIMIT, 3201},
    {3501, 3800, PEND_FAM_QUEUE_LIMIT, 3501},   {3801, 4100, PEND_FAM_PROJECT_LIMIT, 3801},
    {4101, 4400, PEND_FAM_CLUSTER_LIMIT, 4101}, {4401, 4700, PEND_FAM_HOST_LIMIT, 4401},
    {4751, 4752, PEND_FAM_ELIGIBLE, 4706},      {6000, 6299, PEND_FAM_GUARANTEE, 6000},
    {6400, 6699, PEND_FAM_LICPROJ_LIMIT, 6400}, {7700, 7999, PEND_FAM_APP_LIMIT, 7700},
    {10001, 11000, PEND_FAM_LOAD, 9701},        {12001, 13000, PEND_FAM_JOB_RSV, 11701},
    {13001, 14000, PEND_FAM_USER_LIMIT, 12701}, {14001, 15000, PEND_FAM_QUEUE_LIMIT, 13701},
    {15001, 16000, PEND_FAM_PROJECT_LIMIT, 14701}, {16001, 17000, PEND_FAM_CLUSTER_LIMIT, 15701},
    {17001, 18000, PEND_FAM_HOST_LIMIT, 16701}, {18001, 19000, PEND_FAM_GUARANTEE, 17701},
    {19001, 20000, PEND_FAM_LICPROJ_LIMIT, 18701}, {8001, 9000, PEND_FAM_APP_LIMIT, 7701},
    {7101, 7400, PEND_FAM_JOB_THRESHOLD, 7101}, {9001, 10000, PEND_FAM_JOB_THRESHOLD, 8701},
};

// The text of one code; host-level entries send fewer codes to the
// job-limit sentences.
static const char *familyText(int code, bool hostLevel, struct loadIndexLog *ld)
{
    // Job-limit codes are taken out first, then the computed ranges are searched, and what remains
    // is read from the built-in table. The pointer may be msgline or a static buffer of getMsg,
    // good only until the next text is asked for.
    char *msg = NULL;
    // For a host-level reason 4707 and 4801 to 4899 are not job limits; no row of familyRanges
    // covers them either, so they get the text of getMsg.
    bool jobLimit = hostLevel ? (code >= 4701 && code <= 4706)
                              : ((code >= 4701 && code <= 4707) || (code >= 4801 && code <= 4899));
    if (jobLimit) {
        getMsgForJobLimit(code, &msg);
        return msg;
    }
    for (const auto &r : familyRanges) {
        if (code >= r.first && code <= r.last) {
            getMsgByRes(code - r.offset, r.family, &msg, ld);
            return msg;
        }
    }
    return getMsg(NULL, code);
}

static bool reasonDebugOn(void)
{
    return (logclass & (LC_SCHED | LC_EXEC | LC_TRACE)) != 0;
}

// The name of host number hostId (1-based) in the listable names, or NULL
// when the number lies beyond them.
static const char *hostName(int hostId, char **names, int count)
{
    return hostId >= 1 && hostId <= count ? names[hostId - 1] : NULL;
}

// Builds the text in one pass over a copy of the reason words. A host-level word gathers the later
// words with its code into one line. The result lives in a static string, so the pointer holds
// until the next call that gets past the argument check.
static char *classicText(int numReasons, int *rsTb, struct jobInfoHead *jInfoH, struct loadIndexLog *ld,
                         int clusterId)
{
    static const char fn[] = "zuk_pendreason";
    static std::vector<int> reasons;
    static std::string result;

    if (reasonDebugOn())
        zo_syslog(LOG_DEBUG1, "%s: numReasons=%d", fn, numReasons);
    if (numReasons <= 0 || rsTb == NULL) {
        zukerrno = ZUKE_BAD_ARG;
        return (char *)"";
    }
    // Copied because the loop below zeroes words it has merged; the caller's table must stay as it
    // was.
    reasons.assign(rsTb, rsTb + numReasons);
    result.clear();

    char **names = NULL;
    int nameCount = 0;
    bool remote = false;
    if (jInfoH != NULL) {
        // A negative clusterId means the local hosts, any other the hosts of that remote cluster.
        // When the chosen list is absent or empty, names stays NULL and the lines give a number of
        // hosts instead of their names.
        if (clusterId < 0 && jInfoH->numHosts >= 1 && jInfoH->hostNames != NULL) {
            names = jInfoH->hostNames;
            nameCount = jInfoH->numHosts;
        } else if (clusterId >= 0 && clusterId < jInfoH->numClusters && jInfoH->numRemoteHosts != NULL &&
                   jInfoH->remoteHosts != NULL && jInfoH->numRemoteHosts[clusterId] >= 1) {
            names = jInfoH->remoteHosts[clusterId];
            nameCount = jInfoH->numRemoteHosts[clusterId];
            remote = true;
        }
    }

    std::string hostList;
    for (int i = 0; i < numReasons; i++) {
        // Read by loadIndexName, which takes the reason info's entry at this same position for the
        // resource name.
        reasonIndex = i;
        int word = reasons[i];
        // The low 16 bits hold the reason code and the high 16 bits the host number. 198609 is 3 *
        // 65536 + 2001: host 3, code 2001. The cast to unsigned keeps host numbers from 32768 up
        // from turning negative in the shift.
        int code = word & 0xffff;
        int hostId = (int)((unsigned)word >> 16);
        // A zero word is one that an earlier line has already merged, or an empty slot in the
        // caller's table.
        if (word == 0 || code == 0 || code == PEND_HOST_IGNORED)
            continue;
        if (reasonDebugOn())
            zo_syslog(LOG_DEBUG2, "%s: hostId=%d, reason=%d reasonTb[%d]=%d", fn, hostId, code, i, word);

        // Host number 0 marks a reason of the job as a whole. It is written at once and does not
        // look for repeats, so two such words with the same code give two lines.
        if (hostId == 0) {
            result += " ";
            result += familyText(code, false, ld);
            result += ";\n";
            continue;
        }

        int count = 0, unnamed = 0;
        hostList.clear();
        // Without names it only counts. With names it extends the list, and numbers the list
        // cannot resolve are tallied for the tail added below.
        auto addHost = [&](int id) {
            if (names == NULL) {
                count++;
                return;
            }
            const char *name = hostName(id, names, nameCount);
            if (name == NULL) {
                unnamed++;
                return;
            }
            if (!hostList.empty())
                hostList += ", ";
            hostList += name;
        };
        addHost(hostId);
        for (int j = i + 1; j < numReasons; j++) {
            int wordJ = reasons[j];
            if ((wordJ & 0xffff) != code)
                continue;
            int hostIdJ = (int)((unsigned)wordJ >> 16);
            if (reasonDebugOn()) {
                zo_syslog(LOG_DEBUG2, "%s: reasonJ=%d reasonTb[j]=%d", fn, code, wordJ);
                zo_syslog(LOG_DEBUG2, "%s: j=%d, hostIdJ=%d", fn, j, hostIdJ);
            }
            // Marks the word as merged so the outer loop skips it. A job-level word of the same
            // code is absorbed too, but adds no host to the line.
            reasons[j] = 0;
            if (hostIdJ != 0)
                addHost(hostIdJ);
        }
        if (names != NULL && unnamed > 0) {
            // A local number beyond the head's list is one host without a name.
            const char *word = remote ? "remoteHost" : (unnamed == 1 ? "host" : "hosts");
            char tail[64];
            // The separator is needed only after at least one name. With two known names A and B
            // and host numbers 1, 2 and 5 the list becomes "A, B, 1 host"; with number 5 alone it
            // is "1 host".
            snprintf(tail, sizeof(tail), hostList.empty() ? "%d %s" : ", %d %s", unnamed, word);
            hostList += tail;
        }

        // Asked for only now, after the hosts are gathered, and appended before any other text is
        // requested, since the buffer behind it is shared.
        const char *text = familyText(code, true, ld);
        char unknown[64];
        if (text == NULL || text[0] == '\0') {
            snprintf(unknown, sizeof(unknown), "Unknown suspending reason code <%d>", code);
            text = unknown;
        }
        result += " ";
        result += text;
        if (names != NULL) {
            result += ": " + hostList + ";\n";
        } else {
            char tail[64];
            // The singular format has no directive; printf evaluates the extra argument and
            // ignores it.
            snprintf(tail, sizeof(tail), count == 1 ? ": 1 host;\n" : ": %d hosts;\n", count);
            result += tail;
        }
    }
    return (char *)result.c_str();
}

// Keeps an allocation failure from leaving as an exception: callers get an empty string and
// zukerrno instead. The empty result is a literal, so callers must not write to the returned text.
char *zuk_pendreason(int numReasons, int *rsTb, struct jobInfoHead *jInfoH, struct loadIndexLog *ld,
                     int clusterId)
{
    try {
        return classicText(numReasons, rsTb, jInfoH, ld, clusterId);
    } catch (const std::bad_alloc &) {
        zukerrno = ZUKE_NO_MEM;
        return (char *)"";
    }
}

// ---- Shared strings and load-index names ----------------------------------

char *getStrFromStringTable(int tableId, int strId)
{
    static const char fn[] = "getStrFromStringTable";
    // The strings belong to the query head, so without an opened head that brought them there is
    // nothing to look up.
    if (strTabCnt < 1 || strRefTab == NULL || strRefTabAddr == NULL) {
        zo_syslog(LOG_DEBUG, "%s: can not find the specific string", fn);
        return NULL;
    }
    char key[21];
    snprintf(key, sizeof(key), "%d", tableId);
    // Two lookups with decimal keys: the table number finds an inner hash table, and the string
    // number finds the text in that. String 7 of table 2 is key "2", then key "7". The text stays
    // owned by the tables.
    hEnt *ent = h_getEnt_(strRefTabAddr, key);
    if (ent == NULL || ent->data == NULL) {
        zo_syslog(LOG_DEBUG, "%s: can not find the specific string", fn);
        return NULL;
    }
    snprintf(key, sizeof(key), "%d", strId);
    ent = h_getEnt_((hTab *)ent->data, key);
    // An unknown string number gives NULL without a log line, unlike an unknown table.
    return ent != NULL ? (char *)ent->data : NULL;
}

// Load-index names in the order the daemon lists the built-in indexes.
static const char *const fallbackIndexNames[] = {"r15s", "r1m", "r15m", "ut",  "pg", "io",
                                                 "ls",   "it",  "swp",  "mem", "tmp"};

// The names are copied: the daemon's record is replaced by its next fetch,
// and the table lives as long as the process.
static struct loadIndexLog *initLoadIndex(const struct pendJob_ *job, struct zoInfo *info)
{
    static struct loadIndexLog table;
    // Without a record from the caller one is fetched, and only such a fetched record has the
    // batch built-in resources added; a record passed in is read as it is.
    if (info == NULL) {
        bool timed = clockticks > 0 && timinglevel >= 2;
        struct callClock_ start;
        if (timed)
            callClockRead_(&start);
        info = zo_info();
        if (timed)
            logCallTime_(1, "zo_info", &start);
        if (info != NULL)
            addBatchBuiltInResource(info);
    }
    // Resources come first, then the job's own index names. With 40 resources and 3 job names the
    // table has 43 entries, and index 41 is idxNames[41 - 40], the job's second name. If no record
    // could be had, the fallback list is used alone and the job's names are left out.
    int numRes = info != NULL && info->resTable != NULL && info->nRes > 0 ? info->nRes : 0;
    int extra = job != NULL && job->idxNames != NULL && job->numIdxNames > 0 ? job->numIdxNames : 0;
    int count = info != NULL ? numRes + extra : (int)(sizeof(fallbackIndexNames) / sizeof(fallbackIndexNames[0]));
    // At least one element is asked for, because calloc of zero may return NULL and would pass for
    // a failure. The zeroed array also lets the cleanup below free entries that were not filled
    // yet.
    char **names = (char **)calloc(count > 0 ? (size_t)count : 1, sizeof(char *));
    bool ok = names != NULL;
    for (int i = 0; ok && i < count; i++) {
        const char *name = info == NULL ? fallbackIndexNames[i]
                           : i < numRes ? info->resTable[i].name
                                        : job->idxNames[i - numRes];
        // A missing name becomes an empty string, so the names after it keep their index.
        names[i] = strdup(name != NULL ? name : "");
        ok = names[i] != NULL;
    }
    // The static table is not touched on this path. pendLoadIndex_ gets NULL, stores nothing
    // usable, and tries again on its next call.
    if (!ok) {
        for (int i = 0; names != NULL && i < count; i++)
            free(names[i]);
        free(names);
        zoerrno = ZOE_NO_MEM;
        zo_perror("initLoadIndex");
        return NULL;
    }
    table.nIdx = count;
    table.name = names;
    return &table;
}

static struct loadIndexLog *loadIndexNames = NULL;

// The first successful call fixes the names for the life of the process; the job and info of later
// calls are not looked at.
struct loadIndexLog *pendLoadIndex_(const struct pendJob_ *job, struct zoInfo *info)
{
    if (loadIndexNames == NULL)
        loadIndexNames = initLoadIndex(job, info);
    return loadIndexNames;
}

// ---- Texts by level --------------------------------------------------------
//
// Level 1 lists each distinct reason with the hosts it concerns; levels 2
// and 3 group the candidate (and non-candidate) hosts' reasons under titles,
// largest group first. Entries of one reason, resource and set of scheduling
// objects form one group; they are found through a hash of that key, so a
// text costs time linear in the entries.

enum {
    // Chosen once in prepareReasons. Zero means running text: lines are appended to msg directly,
    // with no titles and no grouping by candidate. The two non-candidate flags exclude each other.
    WANT_CAND_GROUPS = 0x1,
    WANT_NONCAND_GROUPS = 0x2,
    ONLY_CAND_TITLE = 0x4,
    EMPTY_NONCAND_TITLE = 0x8,
};

// Special values of pendVal2. The first says no host is a candidate, the second that the reasons
// concern the job itself, so no host part is written.
enum {
    MAIN_NO_SUITABLE_HOST = -1,
    MAIN_JOB_LEVEL = -2,
};

struct sortReasonMsg {
    int numHosts;
    std::string text;
};

// The working storage of one text builder, reused from call to call.
struct reasonMsgInfo {
    // When set, a group lists its host names; otherwise it gives their number.
    bool hostListOn;
    std::string hostList;
    // Has two uses: with flags zero it collects the whole text, and under titles it holds one
    // group at a time until fileGroup moves it away, then the finished text.
    std::string msg;
    std::string objMsg;
    int flags;
    std::vector<sortReasonMsg> candGroups, nonCandGroups;
    std::unordered_set<std::string> candKeys, nonCandKeys;
    // One mark per entry, set once hostsText has taken it into an earlier group; the main loop
    // passes over marked entries.
    std::vector<char> consumed;
    // Entry index -> the later entries of its group, in order.
    std::vector<int> nextInGroup;
};

struct levelCall {
    const char *label;
    int level;
    const struct pendingReasonInfo *info;
    struct reasonMsgInfo *rec;
};

static const char *pendString(const struct pendingReasonInfo *info, int id)
{
    return id >= 0 ? getStrFromStringTable(info->pendVal3, id) : NULL;
}

static void appendf(std::string &to, const char *format, ...) __attribute__((format(printf, 2, 3)));
// Cuts at 255 characters, so it is meant for titles and counts; names and sentences of open length
// are appended to the string directly.
static void appendf(std::string &to, const char *format, ...)
{
    char buf[256];
    va_list ap;
    va_start(ap, format);
    // vsnprintf returns the length the full text would have had, which can exceed the buffer,
    // hence the min below. A negative result appends nothing.
    int n = vsnprintf(buf, sizeof(buf), format, ap);
    va_end(ap);
    if (n > 0)
        to.append(buf, (size_t)std::min(n, (int)sizeof(buf) - 1));
}

// The group key of an entry: its reason, its resource and its scheduling
// objects in order.
static std::string groupKey(const struct reasonRefEntry &e)
{
    // The key is the raw bytes of the numbers, not text. The host (code2) is left out on purpose
    // of grouping: entries that differ only in host must fall together. Objects 4, 7 and 7, 4 give
    // different keys, since order counts.
    std::string key;
    int head[] = {e.code3, e.code1, e.refs != NULL && e.numRefs > 0 ? e.numRefs : 0};
    key.append((const char *)head, sizeof(head));
    if (head[2] > 0)
        key.append((const char *)e.refs, (size_t)head[2] * sizeof(int));
    return key;
}

static void linkGroups(struct levelCall *c)
{
    int n = c->info->numReasonRefs;
    // Holds the latest entry of each key, so a new member is linked behind it without walking the
    // chain. Keys A, B, A, A give nextInGroup 2, -1, 3, -1: entry 0 leads to 2 and 2 to 3.
    std::unordered_map<std::string, int> lastOfGroup;
    lastOfGroup.reserve((size_t)n);
    c->rec->nextInGroup.assign((size_t)n, -1);
    for (int i = 0; i < n; i++) {
        auto ins = lastOfGroup.emplace(groupKey(c->info->reasonRefs[i]), i);
        if (!ins.second) {
            c->rec->nextInGroup[(size_t)ins.first->second] = i;
            ins.first->second = i;
        }
    }
}

// Resets the whole record, since it is reused and would otherwise carry text and marks of the
// previous job. Needs info and jInfoH non-NULL, which pendReasonByLevel_ checks first.
static void prepareReasons(struct levelCall *c, struct jobInfoHead *jInfoH)
{
    const struct pendingReasonInfo *info = c->info;
    struct reasonMsgInfo *rec = c->rec;
    int n = info->numReasonRefs;
    // The head only decides whether names are listed at all; the names themselves are read from
    // the shared strings through each entry's code2.
    rec->hostListOn = info->pendVal2 != MAIN_JOB_LEVEL && jInfoH->numHosts >= 1 && jInfoH->hostNames != NULL;
    rec->hostList.clear();
    rec->msg.clear();
    rec->objMsg.clear();
    rec->consumed.assign((size_t)n, 0);
    rec->candGroups.clear();
    rec->nonCandGroups.clear();
    rec->candKeys.clear();
    rec->nonCandKeys.clear();
    rec->flags = 0;
    // The first pendVal1 entries are candidates, the rest are not. At level 3 with 5 entries and
    // pendVal1 = 2 both kinds of group are wanted; with pendVal1 = 5 the non-candidate title
    // stands empty. Level 2 leaves the non-candidates out.
    if ((c->level == 2 || c->level == 3) && info->pendVal2 != MAIN_JOB_LEVEL && info->pendVal1 >= 0) {
        if (info->pendVal2 != MAIN_NO_SUITABLE_HOST)
            rec->flags |= WANT_CAND_GROUPS;
        else if (c->level == 2)
            rec->flags |= ONLY_CAND_TITLE;
        if (c->level == 3)
            rec->flags |= info->pendVal1 < n ? WANT_NONCAND_GROUPS : EMPTY_NONCAND_TITLE;
    }
    linkGroups(c);
}

static void setResourceObject(struct reasonMsgInfo *rec, const char *rsrcName)
{
    rec->objMsg = "Resource: ";
    rec->objMsg += rsrcName;
}

// Looks for the sentence in order: the resource's customised text (reservation codes 2601 to 2900
// only), the code's customised text, the built-in table. It appends to msg and leaves the
// resource, where it is to be shown, in objMsg for objectsText to complete.
static void reasonText(struct levelCall *c, int code, const char *rsrcName)
{
    struct reasonMsgInfo *rec = c->rec;
    const char *text = NULL;
    bool nameShown = rsrcName != NULL && strcmp(rsrcName, "-job-") != 0;
    if (!h_TabEmpty_(rsrcMsgTab) && rsrcName != NULL && code >= PEND_RSRC_FIRST && code <= PEND_RSRC_LAST) {
        hEnt *ent = h_getEnt_(rsrcMsgTab, rsrcName);
        // The text found was written for this very resource, so the name is not repeated as an
        // object.
        if (ent != NULL)
            text = (const char *)ent->data;
        else
            setResourceObject(rec, rsrcName);
    }
    if (text == NULL && !h_TabEmpty_(reasonMsgTab)) {
        char key[21];
        snprintf(key, sizeof(key), "%d", code);
        hEnt *ent = h_getEnt_(reasonMsgTab, key);
        if (ent != NULL) {
            text = (const char *)ent->data;
            if (nameShown)
                setResourceObject(rec, rsrcName);
        }
    }
    if (text == NULL) {
        text = getMsg(NULL, code);
        if (nameShown)
            setResourceObject(rec, rsrcName);
    }
    rec->msg += text != NULL ? text : "";
}

// Completes objMsg and adds it in parentheses, as in " (Resource: mem, Host: h1, obj)". An empty
// object list adds no parentheses.
static void objectsText(struct levelCall *c, const struct reasonRefEntry &e)
{
    std::string &obj = c->rec->objMsg;
    // Job-level reasons get no host part later, so a host the entry names has to appear here.
    if (c->info->pendVal2 == MAIN_JOB_LEVEL) {
        const char *host = pendString(c->info, e.code2);
        if (host != NULL) {
            obj += obj.empty() ? "Host: " : ", Host: ";
            obj += host;
        }
    }
    for (int k = 0; e.refs != NULL && k < e.numRefs; k++) {
        const char *name = pendString(c->info, e.refs[k]);
        if (name == NULL)
            continue;
        if (!obj.empty())
            obj += ", ";
        obj += name;
    }
    if (!obj.empty())
        c->rec->msg += " (" + obj + ")";
}

static void addHostName(struct levelCall *c, const struct reasonRefEntry &e)
{
    if (!c->rec->hostListOn)
        return;
    // A host whose name cannot be resolved is left out of the list without a trace.
    const char *host = pendString(c->info, e.code2);
    if (host == NULL)
        return;
    if (!c->rec->hostList.empty())
        c->rec->hostList += ", ";
    c->rec->hostList += host;
}

// Files the text of one group under its table. Under titles a group that no
// table takes is dropped rather than left to run into the next group's text.
static void fileGroup(struct levelCall *c, int index, int code, int numHosts)
{
    // The position of the group's first entry decides the table. With flags zero no table is
    // wanted, and the text stays in msg as part of the running text.
    struct reasonMsgInfo *rec = c->rec;
    int numCand = c->info->pendVal1;
    std::vector<sortReasonMsg> *groups = NULL;
    std::unordered_set<std::string> *keys = NULL;
    if ((rec->flags & WANT_CAND_GROUPS) && index < numCand) {
        groups = &rec->candGroups;
        keys = &rec->candKeys;
    } else if ((rec->flags & WANT_NONCAND_GROUPS) && index >= numCand) {
        groups = &rec->nonCandGroups;
        keys = &rec->nonCandKeys;
    }
    if (groups == NULL) {
        if (rec->flags != 0)
            rec->msg.clear();
        return;
    }
    // The code is part of the key, so two codes that happen to share a sentence and hosts are both
    // kept.
    std::string key = rec->msg + std::to_string(code);
    if (keys->insert(key).second)
        groups->push_back({numHosts, rec->msg});
    else
        zo_syslog(LOG_WARNING, "%s: Reason message already exists. Ignored.", c->label);
    // The next group must start from an empty msg, since its text is built by appending.
    rec->msg.clear();
}

// Follows the chain from the group's first entry, marks the members so that the main loop skips
// them, writes the names or the count, and files the result. Must run after reasonText and
// objectsText, as fileGroup empties msg.
static void hostsText(struct levelCall *c, int index)
{
    struct reasonMsgInfo *rec = c->rec;
    const struct reasonRefEntry *entries = c->info->reasonRefs;
    int count = 1;
    addHostName(c, entries[index]);
    for (int j = rec->nextInGroup[(size_t)index]; j >= 0; j = rec->nextInGroup[(size_t)j]) {
        addHostName(c, entries[j]);
        rec->consumed[(size_t)j] = 1;
        count++;
    }
    if (rec->hostListOn)
        rec->msg += ": " + rec->hostList + ";";
    else
        appendf(rec->msg, count == 1 ? ": %d host;" : ": %d hosts;", count);
    fileGroup(c, index, entries[index].code3, count);
}

static void appendGroups(std::string &msg, std::vector<sortReasonMsg> &groups)
{
    // Stable, so groups with equally many hosts keep the order of their first entries. The text
    // already starts with the blank set in levelledText, so a line is indented by three.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const sortReasonMsg &a, const sortReasonMsg &b) { return a.numHosts > b.numHosts; });
    for (const auto &g : groups) {
        msg += "  ";
        msg += g.text;
        msg += "\n";
    }
}

// Runs after the groups are filed and builds the final text in msg. Numbers in the titles count
// entries, not groups: 5 entries with 2 candidates give "(2 of 5 hosts)" and "(3 of 5 hosts)".
static void titlesAndGroups(struct levelCall *c)
{
    struct reasonMsgInfo *rec = c->rec;
    int n = c->info->numReasonRefs, numCand = c->info->pendVal1;
    const char *word = n == 1 ? "host" : "hosts";
    std::string &msg = rec->msg;
    if (rec->flags & WANT_CAND_GROUPS) {
        msg.clear();
        appendf(msg, " Candidate host pending reasons (%d of %d %s):\n", numCand, n, word);
        appendGroups(msg, rec->candGroups);
        if (rec->flags & EMPTY_NONCAND_TITLE)
            appendf(msg, "\n Non-candidate host pending reasons (%d of %d %s).\n", 0, n, word);
    } else if (rec->flags == EMPTY_NONCAND_TITLE) {
        // No suitable host and every entry a candidate: both titles, empty.
        msg.clear();
        appendf(msg, " Candidate host pending reasons (%d of %d %s).\n", 0, n, word);
        appendf(msg, "\n Non-candidate host pending reasons (%d of %d %s).\n", 0, n, word);
    }
    if (rec->flags & WANT_NONCAND_GROUPS) {
        if (rec->flags & WANT_CAND_GROUPS) {
            msg += "\n";
        } else {
            msg.clear();
            // No candidate groups were collected here, so the title stands alone; it ends in a
            // full stop when there are no candidates.
            appendf(msg, numCand == 0 ? " Candidate host pending reasons (%d of %d %s).\n"
                                      : " Candidate host pending reasons (%d of %d %s):\n",
                    numCand, n, word);
            msg += "\n";
        }
        appendf(msg, " Non-candidate host pending reasons (%d of %d %s):\n", n - numCand, n, word);
        appendGroups(msg, rec->nonCandGroups);
    }
}

// Writes one block per group: sentence, objects, then hosts, with titles added last if flags ask
// for them. The result is the record's own string, overwritten by the next text built in the same
// record.
static char *levelledText(struct levelCall *c, struct jobInfoHead *jInfoH, struct pendingReasonInfo *info)
{
    struct reasonMsgInfo *rec = c->rec;
    int n = info->numReasonRefs;
    prepareReasons(c, jInfoH);
    // Level 2 with no suitable host has nothing to list, so the title is the whole answer and is
    // not stored in info.
    if (rec->flags & ONLY_CAND_TITLE) {
        rec->msg.clear();
        appendf(rec->msg, " Candidate host pending reasons (0 of %d %s).\n", n, n == 1 ? "host" : "hosts");
        return (char *)rec->msg.c_str();
    }
    // Without a host part entries are not merged either, since hostsText does the merging: each
    // entry then gives its own line.
    bool noHostPart = info->pendVal2 == MAIN_JOB_LEVEL || (c->level == 1 && info->pendVal2 == MAIN_NO_SUITABLE_HOST);
    for (int i = 0; i < n; i++) {
        if (rec->consumed[(size_t)i])
            continue;
        const struct reasonRefEntry &e = info->reasonRefs[i];
        rec->msg += " ";
        reasonText(c, e.code3, pendString(info, e.code1));
        objectsText(c, e);
        if (!noHostPart)
            hostsText(c, i);
        // hostsText has already closed its part with a semicolon, so only a line without hosts
        // needs one here. Under titles appendGroups ends the lines instead.
        if (c->level == 1 || rec->flags == 0)
            rec->msg += noHostPart ? ";\n" : "\n";
        rec->hostList.clear();
        rec->objMsg.clear();
    }
    if (rec->flags != 0)
        titlesAndGroups(c);

    size_t len = rec->msg.size();
    // The finished text is kept with the job's info so that a later call can return it at once, as
    // long as the total of kept texts stays below the limit. The sum is taken in long long so it
    // cannot overflow int. A failed copy costs only the reuse; the text is still returned.
    if ((long long)curSizeForReasonMsg + (long long)len < PEND_CACHE_LIMIT) {
        info->reasonMsg = strdup(rec->msg.c_str());
        if (info->reasonMsg == NULL)
            zo_syslog(LOG_ERR, "%s: %s() failed, %m.", c->label, "strdup");
        else
            curSizeForReasonMsg += (int)len;
    }
    return (char *)rec->msg.c_str();
}

// Sets the job's pending-reason info for the family texts' name lookups and
// clears it on every way out.
struct reasonInfoInEffect {
    // Tied to a scope because pendReasonByLevel_ has several returns and may be left by an
    // exception; a pointer left behind would steer the name lookup of a later zuk_pendreason call
    // to this job.
    explicit reasonInfoInEffect(struct pendingReasonInfo *info) { tempReasonInfo = info; }
    ~reasonInfoInEffect() { tempReasonInfo = NULL; }
};

// Chooses between the levelled builder, which needs level 1 or more, a head, and reason entries
// whose first code is not zero, and the classic text for the rest. Level 0 goes to the classic
// text even when the job has an info record.
char *pendReasonByLevel_(int level, const struct pendJob_ *job, struct jobInfoHead *jInfoH, int clusterId,
                         bool kvd, struct zoInfo *clusterInfo)
{
    // One record for each entry point, so a levelled text from one is not overwritten by building
    // a levelled text through the other.
    static struct reasonMsgInfo plainRecord, kvdRecord;
    const char *label = kvd ? "zuk_pendreason_ex_kvd" : "zuk_pendreason_ex";
    if (level < 0 || level > 3 || job == NULL) {
        zo_syslog(LOG_ERR, "%s: The input parameters are invalid.", label);
        return (char *)"";
    }
    struct pendingReasonInfo *info = job->info;
    reasonInfoInEffect inEffect(info);
    try {
        if (level >= 1 && jInfoH != NULL && info != NULL && info->reasonRefs != NULL && info->numReasonRefs > 0 &&
            info->reasonRefs[0].code3 != 0) {
            // The stored pointer itself is returned, not a copy.
            if (info->reasonMsg != NULL)
                return info->reasonMsg;
            struct levelCall call = {label, level, info, kvd ? &kvdRecord : &plainRecord};
            return levelledText(&call, jInfoH, info);
        }
        if (info == NULL && level >= 1 && reasonDebugOn()) {
            char id[32];
            snprintf(id, sizeof(id), "%lld", (long long)job->jobId);
            zo_syslog(LOG_DEBUG2,
                      "%s: This function dose not support analyzing the pending reason info from old KVD(Job Id: "
                      "%s). The old api will be used instead.",
                      label, id);
        }
        // Only the kvd variant passes its cluster record on; with NULL the names are fetched the
        // first time they are needed.
        struct loadIndexLog *ld = pendLoadIndex_(job, kvd ? clusterInfo : NULL);
        return classicText(job->nReasons, job->reasonTb, jInfoH, ld, clusterId);
    } catch (const std::bad_alloc &) {
        zukerrno = ZUKE_NO_MEM;
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", label, "calloc");
        return (char *)"";
    }
}

// What the reason texts read of a job record; NULL stays NULL so the
// levelled builder reports the missing record.
const struct pendJob_ *pendView_(const struct jobInfoEnt *job, struct pendJob_ *view)
{
    if (job == NULL)
        return NULL;
    // Only pointers are copied, so the view is good no longer than the job record behind it.
    view->jobId = job->jobId;
    view->nReasons = job->nReasons;
    view->reasonTb = job->reasonTb;
    view->info = job->pendingReasonInfo;
    view->numIdxNames = job->numIdxNames;
    view->idxNames = job->idxNames;
    return view;
}

// Gives the sentence and the objects of one entry separately, for callers that lay them out
// themselves. Without an entry only the sentence for the code is looked up. It has a record of its
// own, so texts returned by the levelled calls stay intact.
void pendEntryText_(const struct pendingReasonInfo *info, int code, const struct reasonRefEntry *e, std::string &msg,
                    std::string &objects)
{
    static struct reasonMsgInfo rec;
    struct levelCall c = {"zuk_getOneReason", 0, info, &rec};
    rec.msg.clear();
    rec.objMsg.clear();
    reasonText(&c, code, e != NULL ? pendString(info, e->code1) : NULL);
    // objectsText adds the objects to msg in parentheses as well as to objMsg. The length noted
    // here lets that addition be cut off again, so msg ends with the sentence and objects holds
    // the bare list.
    size_t sentence = rec.msg.size();
    if (e != NULL)
        objectsText(&c, *e);
    rec.msg.resize(sentence);
    msg = rec.msg;
    objects = rec.objMsg;
}

char *zuk_pendreason_ex(int level, struct jobInfoEnt *job, struct jobInfoHead *jInfoH, int clusterId)
{
    // The view may live on the stack because the builder reads it only during the call; the
    // returned text does not point into it.
    struct pendJob_ view = {};
    return pendReasonByLevel_(level, pendView_(job, &view), jInfoH, clusterId, false, NULL);
}

char *zuk_pendreason_ex_kvd(int level, struct jobInfoEnt *job, struct jobInfoHead *jInfoH, int clusterId,
                            struct zoInfo *clusterInfo)
{
    // As above, but with the kvd record and the caller's cluster info as the source of index
    // names.
    struct pendJob_ view = {};
    return pendReasonByLevel_(level, pendView_(job, &view), jInfoH, clusterId, true, clusterInfo);
}
