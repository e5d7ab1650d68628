// Classic pending reason text: one line per distinct reason of a job, a
// job-level reason alone, a host-level one with the hosts it concerns
// (named from the query head, or counted). Load-index, reservation and limit
// codes come in families whose sentences are computed from the index.
#include "zuk.h"
#include "zuk.pendreason.h"
#include "zuk.pendtext.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

static const char invalidLoadIndex[] = "Invalid argument (loadIndexLog) specified for zolib call (zuk_pendreason)";
static const char externalIndexBeyond[] = "External load index is beyond threshold";

// Written by the family texts; callers copy the sentence out.
char msgline[PEND_LINE_SIZE];

// Position of the reason being rendered.
static int reasonIndex = 0;

static char *objTextBuf = NULL;

static const char *const builtinIndexNames[] = {"r15s", "r1m", "r15m", "ut", "pg", "io",
                                                "ls",   "it",  "tmp",  "swp", "mem"};
static const int BUILTIN_INDEXES = (int)(sizeof(builtinIndexNames) / sizeof(builtinIndexNames[0]));
static const int INDEX_TMP = 8, INDEX_SWP = 9, INDEX_MEM = 10;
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

static const char *familySentence(int family)
{
    for (const auto &f : familySentences) {
        if (f.family == family)
            return f.sentence;
    }
    return NULL;
}

static bool isLimitFamily(int family)
{
    return family == PEND_FAM_USER_LIMIT || family == PEND_FAM_QUEUE_LIMIT || family == PEND_FAM_PROJECT_LIMIT ||
           family == PEND_FAM_CLUSTER_LIMIT || family == PEND_FAM_HOST_LIMIT || family == PEND_FAM_LICPROJ_LIMIT ||
           family == PEND_FAM_APP_LIMIT;
}

// The name of load index i, or NULL.
static const char *indexName(int index, const struct loadIndexLog *ld)
{
    if (ld == NULL || ld->name == NULL || index < 0 || index >= ld->nIdx)
        return NULL;
    return ld->name[index];
}

void userIndexReasons(char *buf, int index, int family, struct loadIndexLog *ld)
{
    const char *sentence = familySentence(family);
    const char *name = indexName(index, ld);
    if (ld == NULL || family <= 10 || sentence == NULL || name == NULL) {
        snprintf(buf, PEND_LINE_SIZE, "%s", externalIndexBeyond);
        return;
    }
    snprintf(buf, PEND_LINE_SIZE, sentence, name);
}

// The sentence of a built-in index (0 to 10) under a family, or false
// when the family defines none for it.
static bool builtinIndexText(char *buf, int index, int family)
{
    const char *name = builtinIndexNames[index];
    switch (family) {
    case PEND_FAM_LOAD:
        snprintf(buf, PEND_LINE_SIZE, "%s", loadThresholdTexts[index]);
        return true;
    case PEND_FAM_QUEUE_RSV:
        snprintf(buf, PEND_LINE_SIZE, "Queue requirements for reserving resource (%s) not satisfied%s", name,
                 index <= 3 ? " " : "");
        return true;
    case PEND_FAM_JOB_RSV:
        snprintf(buf, PEND_LINE_SIZE, "Job requirements for reserving resource (%s) not satisfied", name);
        return true;
    case PEND_FAM_JOB_THRESHOLD:
        snprintf(buf, PEND_LINE_SIZE, familySentence(family), name);
        return true;
    default:
        break;
    }
    if (!isLimitFamily(family))
        return false;
    if (index == 0) {
        snprintf(buf, PEND_LINE_SIZE, familySentence(family), "slot");
        return true;
    }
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

void getMsgByRes(int index, int family, char **msg, struct loadIndexLog *ld)
{
    *msg = msgline;
    if (ld == NULL) {
        snprintf(msgline, sizeof(msgline), "%s", invalidLoadIndex);
        return;
    }
    const char *name = indexName(index, ld);
    if (name != NULL && strcmp(name, "r15s") == 0 && isLimitFamily(family))
        name = "slot";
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
    const char *text = getCustomReasonMsg(code, NULL, NULL);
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
    char *msg = NULL;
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

static bool debugOn(void)
{
    return (logclass & (LC_SCHED | LC_EXEC | LC_TRACE)) != 0;
}

// The name of host number hostId (1-based) in the listable names, or NULL
// when the number lies beyond them.
static const char *hostName(int hostId, char **names, int count)
{
    return hostId >= 1 && hostId <= count ? names[hostId - 1] : NULL;
}

char *zuk_pendreason(int numReasons, int *rsTb, struct jobInfoHead *jInfoH, struct loadIndexLog *ld,
                     int clusterId)
{
    static const char fn[] = "zuk_pendreason";
    static std::vector<int> reasons;
    static std::string result;

    if (debugOn())
        zo_syslog(LOG_DEBUG1, "%s: numReasons=%d", fn, numReasons);
    if (numReasons <= 0 || rsTb == NULL) {
        zukerrno = ZUKE_BAD_ARG;
        return (char *)"";
    }
    reasons.assign(rsTb, rsTb + numReasons);
    result.clear();

    char **names = NULL;
    int nameCount = 0;
    bool remote = false;
    if (jInfoH != NULL) {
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
        reasonIndex = i;
        int word = reasons[i];
        int code = word & 0xffff;
        int hostId = (int)((unsigned)word >> 16);
        if (word == 0 || code == 0 || code == PEND_HOST_IGNORED)
            continue;
        if (debugOn())
            zo_syslog(LOG_DEBUG2, "%s: hostId=%d, reason=%d reasonTb[%d]=%d", fn, hostId, code, i, word);

        if (hostId == 0) {
            result += " ";
            result += familyText(code, false, ld);
            result += ";\n";
            continue;
        }

        int count = 0, unnamed = 0;
        hostList.clear();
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
            if (debugOn()) {
                zo_syslog(LOG_DEBUG2, "%s: reasonJ=%d reasonTb[j]=%d", fn, code, wordJ);
                zo_syslog(LOG_DEBUG2, "%s: j=%d, hostIdJ=%d", fn, j, hostIdJ);
            }
            reasons[j] = 0;
            if (hostIdJ != 0)
                addHost(hostIdJ);
        }
        if (names != NULL && unnamed > 0) {
            // A local number beyond the head's list is one host without a name.
            const char *word = remote ? "remoteHost" : (unnamed == 1 ? "host" : "hosts");
            char tail[64];
            snprintf(tail, sizeof(tail), hostList.empty() ? "%d %s" : ", %d %s", unnamed, word);
            hostList += tail;
        }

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
            snprintf(tail, sizeof(tail), count == 1 ? ": 1 host;\n" : ": %d hosts;\n", count);
            result += tail;
        }
    }
    return (char *)result.c_str();
}
