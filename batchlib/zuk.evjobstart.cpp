// JOB_START, PRE_EXEC_START and JOB_ROUTE share one line: ids, execution
// hosts, queue commands and flags, the cluster ids, networks, the affinity
// text, allocated slots, storage entries, pairs and excluded user groups, the
// later groups behind version gates. JOB_START_ACCEPT and
// HVD_JOB_START_ACCEPT record that a started job was accepted.
#include "zuk.evjobstart.h"
#include "zuk.evfield.h"
#include "zuk.evjobparts.h"
#include "lib.misc.h"

#include <stdlib.h>
#include <string.h>
#include <syslog.h>

static const char readerName[] = "readJobStart";

static void freeStrArray(int count, char **array)
{
    for (int i = 0; array != NULL && i < count; i++)
        evFree_(array[i]);
    evFree_(array);
}

// A count of a list whose entries take at least one character each: one
// larger than what is left of the line cannot be honest and is refused
// before anything is allocated.
static int honest(const char *cp, int count)
{
    return count <= 0 || strnlen(cp, (size_t)count) >= (size_t)count;
}

// A number converted with the cursor moved by its characters only; 0 and
// nothing moved when there is none.
static int takeNumber(char **cp, int *value)
{
    const char *at = *cp;
    long long v;
    if (!evTakeNum_(&at, &v))
        return 0;
    *value = (int)v;
    *cp = (char *)at;
    return 1;
}

// The entries of a host or group list, each quoted and the cursor one past
// its blank; the count is cut to the entries stored on a failure.
static int readNames(char **cp, int *count, char ***array, const char *label)
{
    if (*count < 0) {
        *count = 0;
        return ZUKE_NO_MEM;
    }
    int total = *count;
    // Every entry takes two characters at least: a count the line cannot
    // hold gets no more room than the line, and fails where it runs out.
    size_t room = (size_t)total;
    if (!honest(*cp, total))
        room = strlen(*cp) / 2 + 1;
    *array = (char **)evCalloc_(room > 0 ? room : 1, sizeof(char *));
    if (*array == NULL) {
        *count = 0;
        return ZUKE_NO_MEM;
    }
    for (int i = 0; i < total; i++) {
        int rc = (size_t)i < room ? evElemStr_(cp, &(*array)[i], label, i) : ZUKE_EVENT_FORMAT;
        if ((size_t)i >= room)
            evMessage_("%s offset[%d:1]: %s[%d]", evColumn_(*cp), label, i);
        if (rc != 0) {
            *count = i;
            return rc;
        }
    }
    return 0;
}

static char *startJobText(const struct jobStartLog *rec, char *buf)
{
    uint64_t id = ((uint64_t)(uint32_t)rec->idx << 32) | (uint32_t)rec->jobId;
    return zuk_jobid2str_r((int64_t)id, buf);
}

static int copyExecHosts(struct jobStartLog *rec)
{
    rec->numAllocSlots = 0;
    rec->allocSlots = (char **)evCalloc_(rec->numExHosts > 0 ? (size_t)rec->numExHosts : 1,
                                      sizeof(char *));
    if (rec->allocSlots == NULL)
        return ZUKE_NO_MEM;
    for (int i = 0; i < rec->numExHosts; i++) {
        if ((rec->allocSlots[i] = evStrdup_(rec->execHosts[i])) == NULL)
            return ZUKE_NO_MEM;
        rec->numAllocSlots = i + 1;
    }
    return 0;
}

// The strings a closed gate leaves empty.
static int emptyStrings(std::initializer_list<char **> fields)
{
    for (char **f : fields)
        if (*f == NULL && (*f = evStrdup_("")) == NULL)
            return ZUKE_NO_MEM;
    return 0;
}

int readAffinityField_(char **cp, struct affinityAlloc4JobData **affinity)
{
    char *text = NULL;
    int rc = evHeapStr_(cp, &text, "affinity", EV_AFTER_QUOTE);
    if (rc != 0)
        return rc;
    // The text read is the reader's own writable copy.
    zukerrno = 0;
    if (*text != '\0' && (*affinity = parseAffinityAllocField(text)) == NULL)
        rc = zukerrno == ZUKE_NO_MEM ? ZUKE_NO_MEM : ZUKE_EVENT_FORMAT;
    evFree_(text);
    return rc;
}

int readNetworkField_(char **cp, int *count, struct networkAlloc **network)
{
    int rc = evCount_(cp, count, "%s offset[%d:%d] num_network");
    if (rc != 0 || *count <= 0)
        return rc;
    *network = (struct networkAlloc *)evCalloc_((size_t)*count, sizeof(struct networkAlloc));
    if (*network == NULL) {
        *count = 0;
        return ZUKE_NO_MEM;
    }
    for (int i = 0; i < *count; i++) {
        if ((rc = evHeapStr_(cp, &(*network)[i].networkID, "networkID[i]", EV_AFTER_QUOTE)) ||
            (rc = evInts_(cp, {&(*network)[i].num_window}, "%s offset[%d:%d] num_window")))
            return rc;
    }
    return 0;
}

static int readSlots(char **cp, struct jobStartLog *rec)
{
    if (!evAtLeast_(9.13))
        return copyExecHosts(rec);
    int n = 0;
    if (evTakeInts_(*cp, {&rec->numAllocSlots}, &n) != 1) {
        char job[64];
        zo_syslog(LOG_ERR, "%s: Read slot allocation for job <%s> failed. ", readerName,
                  startJobText(rec, job));
        rec->numAllocSlots = 0;
        rec->allocSlots = NULL;
        return ZUKE_EVENT_FORMAT;
    }
    evAdvance_(cp, n + 1);
    if (rec->numAllocSlots == 0)
        return copyExecHosts(rec);
    int rc = readNames(cp, &rec->numAllocSlots, &rec->allocSlots, "allocSlots");
    return rc != 0 ? rc : uncompressHostList(&rec->numAllocSlots, &rec->allocSlots);
}

int readStorageField_(char **cp, int *count, char ***storage)
{
    if (!takeNumber(cp, count))
        *count = 0;
    if (*count <= 0)
        return 0;
    if (!honest(*cp, *count)) {
        *count = 0;
        evMessage_("%s offset[%d:1]: %s", evColumn_(*cp), "storageInfo");
        return ZUKE_EVENT_FORMAT;
    }
    *storage = (char **)evCalloc_((size_t)*count, sizeof(char *));
    if (*storage == NULL) {
        *count = 0;
        return ZUKE_NO_MEM;
    }
    for (int i = 0; i < *count; i++) {
        int rc = evHeapStr_(cp, &(*storage)[i], "storageInfo", EV_AFTER_QUOTE);
        if (rc != 0)
            return rc;
        if (*(*storage)[i] == '\0') {
            evFree_((*storage)[i]);
            (*storage)[i] = NULL;
        }
    }
    return 0;
}

static int readStartStorage(char **cp, struct jobStartLog *rec)
{
    int rc = readStorageField_(cp, &rec->numStorageInfo, &rec->storageInfo);
    if (rec->numStorageInfo < 0)
        rec->numStorageInfo = 0;
    return rc;
}

static int readPairs(char **cp, struct jobStartLog *rec)
{
    return evKeyValues_(cp, &rec->numkvs, &rec->kvs, "jobStartLog kvs key", "jobStartLog kvs value");
}

static int readExcluded(char **cp, struct jobStartLog *rec)
{
    char *at = *cp;
    int count = 0;
    if (!takeNumber(cp, &count)) {
        evMessage_("%s offset[%d:%d] numExcludeUsrGroups", evColumn_(at), 1);
        return ZUKE_EVENT_FORMAT;
    }
    if (count < 1)
        return 0;
    evAdvance_(cp, 1);
    rec->numExcludeUsrGroups = count;
    return readNames(cp, &rec->numExcludeUsrGroups, &rec->excludeUsrGroups, "excludeUsrGroups");
}

// Where the reader stopped, for the records that embed a start record and
// read on behind it.
int readJobStartAt_(char **cursor, struct jobStartLog *rec)
{
    char *cp = *cursor;
    int rc;
    if (evNums_(&cp, "ddddfd",
                {&rec->jobId, &rec->jStatus, &rec->jobPid, &rec->jobPGid, &rec->hostFactor,
                 &rec->numExHosts},
                "%s offset[%d:%d]: First 6 fields: jobId jStatus jobPid jobPGid hostFactor "
                "numExHosts")) {
        *cursor = cp;
        return ZUKE_EVENT_FORMAT;
    }
    rc = 0;
    if (rec->numExHosts == 0) {
        char job[64];
        zo_syslog(LOG_ERR, "%s: The number of execution hosts is zero for job <%s>", readerName,
                  startJobText(rec, job));
        rc = ZUKE_EVENT_FORMAT;
    }
    if (rc == 0 && (rc = readNames(&cp, &rec->numExHosts, &rec->execHosts, "execHosts")) == 0)
        rc = uncompressHostList(&rec->numExHosts, &rec->execHosts);
    if (rc == 0)
        rc = evAtLeast_(2.2)
                 ? ((rc = evHeapStr_(&cp, &rec->queuePreCmd, "queuePreCmd", EV_AFTER_QUOTE)) ? rc
                    : evHeapStr_(&cp, &rec->queuePostCmd, "queuePostCmd", EV_AFTER_QUOTE))
                 : emptyStrings({&rec->queuePreCmd, &rec->queuePostCmd});
    if (rc == 0 && evAtLeast_(3.0))
        rc = evInts_(&cp, {&rec->jFlags}, "%s offset[%d:%d]: jFlags");
    if (rc == 0)
        rc = evAbove_(3.0)
                 ? ((rc = evHeapStr_(&cp, &rec->userGroup, "userGroup", EV_AFTER_QUOTE)) ? rc
                    : evInts_(&cp, {&rec->idx}, "%s offset[%d:%d]: idx"))
                 : emptyStrings({&rec->userGroup});
    if (rc == 0)
        rc = evAtLeast_(6.0) ? evHeapStr_(&cp, &rec->additionalInfo, "additionalInfo", EV_AFTER_QUOTE)
                             : emptyStrings({&rec->additionalInfo});
    rec->duration4PreemptBackfill = ZUK_NO_LIMIT;
    if (rc == 0 && evAbove_(6.1))
        rc = evInts_(&cp, {&rec->duration4PreemptBackfill},
                     "%s offset[%d:%d]: duration4PreemptBackfill");
    if (rc == 0 && evAbove_(7.03))
        rc = evInts_(&cp, {&rec->jFlags2}, "%s offset[%d:%d]: jFlags2");
    if (rc == 0 && evAtLeast_(9.1)) {
        if ((rc = evHeapStr_(&cp, &rec->effectiveResReq, "effectiveResReq", EV_AFTER_QUOTE)) == 0 &&
            (rc = evHeapStr_(&cp, &rec->srcCluster, "srcCluster", EV_AFTER_QUOTE)) == 0 &&
            (rc = evInt64_(&cp, &rec->srcJobId, "%s offset[%d:%d] srcJobId")) == 0 &&
            (rc = evHeapStr_(&cp, &rec->dstCluster, "dstCluster", EV_AFTER_QUOTE)) == 0)
            rc = evInt64_(&cp, &rec->dstJobId, "%s offset[%d:%d] dstJobId");
    } else if (rc == 0) {
        rc = emptyStrings({&rec->effectiveResReq, &rec->srcCluster, &rec->dstCluster});
    }
    rec->nextStatusNo = -1;
    if (rc == 0 && evAtLeast_(9.11) &&
        (rc = readNetworkField_(&cp, &rec->num_network, &rec->network)) == 0 &&
        (rc = readAffinityField_(&cp, &rec->affinity)) == 0)
        rc = evInts_(&cp, {&rec->nextStatusNo}, "%s offset[%d:%d] nextStatusNo");
    if (rc == 0 && evAtLeast_(9.12) && takeNumber(&cp, &rec->jStartInt1))
        evAdvance_(&cp, 1);
    if (rc == 0)
        rc = readSlots(&cp, rec);
    if (rc != 0 || !evAtLeast_(10.1)) {
        *cursor = cp;
        return rc;
    }
    int *ints[] = {&rec->jStartInt2, &rec->jStartInt3, &rec->jStartInt4,
                   &rec->jStartInt5, &rec->jStartInt6, &rec->jStartInt7};
    for (int i = 0; i < 6; i++) {
        if (takeNumber(&cp, ints[i]) && i < 5)
            evAdvance_(&cp, 1);
    }
    if (*cp != '\0' && (rc = readStartStorage(&cp, rec)) == 0 && *cp != '\0' &&
        (rc = readPairs(&cp, rec)) == 0 && evAtLeast_(10.108))
        rc = readExcluded(&cp, rec);
    *cursor = cp;
    return rc;
}

int readJobStart(char *line, struct jobStartLog *rec)
{
    char *cp = line;
    return readJobStartAt_(&cp, rec);
}

static int putQuotedOrEmpty(evOut_ *fp, const char *text)
{
    return evPutStr_(fp, text != NULL ? text : "");
}

int putAffinityField_(evOut_ *fp, const struct affinityAlloc4JobData *affinity)
{
    if (affinity == NULL)
        return evPutStr_(fp, "");
    char *text = convertAffinityAlloc2Str(affinity);
    if (text == NULL)
        return ZUKE_SYS_CALL;
    int rc = evPutStr_(fp, text);
    evFree_(text);
    return rc;
}

int writeJobStart_ex(evOut_ *fp, struct jobStartLog *rec, int newline)
{
    int rc;
    if ((rc = evPutf_(fp, " %d %d %d %d %3.1f", rec->jobId, rec->jStatus, rec->jobPid,
                      rec->jobPGid, (double)rec->hostFactor)) ||
        (rc = evPutHostList_(fp, rec->numExHosts, rec->execHosts)) ||
        (rc = evPutStr_(fp, rec->queuePreCmd)) || (rc = evPutStr_(fp, rec->queuePostCmd)) ||
        (rc = evPutf_(fp, " %d", rec->jFlags)) || (rc = evPutStr_(fp, rec->userGroup)) ||
        (rc = evPutf_(fp, " %d", rec->idx)) || (rc = putQuotedOrEmpty(fp, rec->additionalInfo)) ||
        (rc = evPutf_(fp, " %d %d", rec->duration4PreemptBackfill, rec->jFlags2)) ||
        (rc = putQuotedOrEmpty(fp, rec->effectiveResReq)) ||
        (rc = evPutStr_(fp, rec->srcCluster)) ||
        (rc = evPutf_(fp, " %lld", (long long)rec->srcJobId)) ||
        (rc = evPutStr_(fp, rec->dstCluster)) ||
        (rc = evPutf_(fp, " %lld %d", (long long)rec->dstJobId, rec->num_network)))
        return rc;
    for (int i = 0; rec->network != NULL && i < rec->num_network; i++)
        if ((rc = evPutStr_(fp, rec->network[i].networkID)) ||
            (rc = evPutf_(fp, " %d", rec->network[i].num_window)))
            return rc;
    if ((rc = putAffinityField_(fp, rec->affinity)) ||
        (rc = evPutf_(fp, " %d %d", rec->nextStatusNo, rec->jStartInt1)))
        return rc;
    rc = rec->numAllocSlots == rec->numExHosts ? evPutf_(fp, " 0")
                                               : evPutHostList_(fp, rec->numAllocSlots, rec->allocSlots);
    if (rc || (rc = evPutf_(fp, " %d %d %d %d %d %d %d", rec->jStartInt2, rec->jStartInt3,
                            rec->jStartInt4, rec->jStartInt5, rec->jStartInt6, rec->jStartInt7,
                            rec->numStorageInfo)))
        return rc;
    for (int i = 0; rec->storageInfo != NULL && i < rec->numStorageInfo; i++)
        if ((rc = putQuotedOrEmpty(fp, rec->storageInfo[i])))
            return rc;
    if ((rc = evPutf_(fp, " %d", rec->numkvs)))
        return rc;
    for (int i = 0; rec->kvs != NULL && i < rec->numkvs; i++)
        if ((rc = evPutStr_(fp, rec->kvs[i].key)) || (rc = evPutStr_(fp, rec->kvs[i].value)))
            return rc;
    if (rec->numExcludeUsrGroups < 1 || rec->excludeUsrGroups == NULL) {
        rc = evPutf_(fp, " 0");
    } else {
        rc = evPutf_(fp, " %d", rec->numExcludeUsrGroups);
        for (int i = 0; rc == 0 && i < rec->numExcludeUsrGroups; i++)
            rc = evPutStr_(fp, rec->excludeUsrGroups[i]);
    }
    if (rc == 0 && newline)
        rc = evPutf_(fp, "\n");
    return rc;
}

int writeJobStart(evOut_ *fp, struct jobStartLog *rec)
{
    return writeJobStart_ex(fp, rec, 1);
}

void freeJobStartLog(struct jobStartLog *rec)
{
    freeStrArray(rec->numExHosts, rec->execHosts);
    rec->execHosts = NULL;
    freeStrArray(rec->numAllocSlots, rec->allocSlots);
    rec->allocSlots = NULL;
    freeStrArray(rec->numStorageInfo, rec->storageInfo);
    rec->storageInfo = NULL;
    freeStrArray(rec->numExcludeUsrGroups, rec->excludeUsrGroups);
    rec->excludeUsrGroups = NULL;
    for (char **s : {&rec->queuePreCmd, &rec->queuePostCmd, &rec->userGroup, &rec->additionalInfo,
                     &rec->effectiveResReq, &rec->srcCluster, &rec->dstCluster}) {
        evFree_(*s);
        *s = NULL;
    }
    for (int i = 0; rec->network != NULL && i < rec->num_network; i++)
        evFree_(rec->network[i].networkID);
    evFree_(rec->network);
    rec->network = NULL;
    if (rec->kvs != NULL)
        freeKeyValue(rec->kvs, rec->numkvs);
    evFree_(rec->kvs);
    rec->kvs = NULL;
    if (rec->affinity != NULL) {
        freeupAffinityJobData(rec->affinity);
        evFree_(rec->affinity);
        rec->affinity = NULL;
    }
}

// A list copied entry by entry; null entries stay null.
static int copyStrs(char ***dst, char **src, int count)
{
    *dst = NULL;
    if (src == NULL || count <= 0)
        return 0;
    if ((*dst = (char **)evCalloc_((size_t)count, sizeof(char *))) == NULL)
        return ZUKE_NO_MEM;
    for (int i = 0; i < count; i++)
        if (src[i] != NULL && ((*dst)[i] = evStrdup_(src[i])) == NULL)
            return ZUKE_NO_MEM;
    return 0;
}

int cpJobStartEvent(struct jobStartLog *dst, const struct jobStartLog *src)
{
    if (dst == NULL || src == NULL)
        return -1;
    *dst = *src;
    char **strs[] = {&dst->queuePreCmd, &dst->queuePostCmd, &dst->userGroup, &dst->additionalInfo,
                     &dst->effectiveResReq, &dst->srcCluster, &dst->dstCluster};
    for (char **s : strs)
        *s = NULL;
    dst->execHosts = dst->allocSlots = dst->storageInfo = dst->excludeUsrGroups = NULL;
    dst->network = NULL;
    dst->kvs = NULL;
    dst->affinity = NULL;
    int nets = dst->num_network, pairs = dst->numkvs;
    // A count below 1 has nothing to copy and stays as it is; the others
    // are set with their copies below.
    dst->num_network = evListCount_(nets, NULL);
    dst->numkvs = evListCount_(pairs, NULL);
    const char *const from[] = {src->queuePreCmd, src->queuePostCmd, src->userGroup,
                                src->additionalInfo, src->effectiveResReq, src->srcCluster,
                                src->dstCluster};
    for (size_t i = 0; i < sizeof strs / sizeof strs[0]; i++)
        if (from[i] != NULL && (*strs[i] = evStrdup_(from[i])) == NULL)
            return ZUKE_NO_MEM;
    int rc;
    if ((rc = copyStrs(&dst->execHosts, src->execHosts, src->numExHosts)) ||
        (rc = copyStrs(&dst->allocSlots, src->allocSlots, src->numAllocSlots)) ||
        (rc = copyStrs(&dst->storageInfo, src->storageInfo, src->numStorageInfo)) ||
        (rc = copyStrs(&dst->excludeUsrGroups, src->excludeUsrGroups, src->numExcludeUsrGroups)))
        return rc;
    if (src->network != NULL && nets > 0) {
        if ((dst->network = (struct networkAlloc *)evCalloc_((size_t)nets, sizeof(struct networkAlloc))) ==
            NULL)
            return ZUKE_NO_MEM;
        dst->num_network = nets;
        for (int i = 0; i < nets; i++) {
            dst->network[i].num_window = src->network[i].num_window;
            if (src->network[i].networkID != NULL &&
                (dst->network[i].networkID = evStrdup_(src->network[i].networkID)) == NULL)
                return ZUKE_NO_MEM;
        }
    }
    if (src->kvs != NULL && pairs > 0) {
        if (dupKeyValuePair(&dst->kvs, &dst->numkvs, src->kvs, pairs) != 0)
            return ZUKE_NO_MEM;
    }
    if (src->affinity != NULL && src->affinity->numResreqs > 0 &&
        (dst->affinity = dupAffinityJobData(src->affinity)) == NULL)
        return ZUKE_NO_MEM;
    return 0;
}

int readJobStartAccept(char *line, struct jobStartAcceptLog *rec)
{
    char *cp = line;
    int rc;
    if ((rc = evInts_(&cp, {&rec->jobId, &rec->jobPid, &rec->jobPGid},
                      "%s offset[%d:%d]: First 3 fields: jobId jobPid jobPGid")))
        return rc;
    if (evAbove_(3.0) && (rc = evInts_(&cp, {&rec->idx}, "%s offset[%d:%d]: idx")))
        return rc;
    if (!evAtLeast_(9.1)) {
        rc = emptyStrings({&rec->srcCluster, &rec->dstCluster});
    } else if ((rc = evHeapStr_(&cp, &rec->srcCluster, "srcCluster", EV_AFTER_QUOTE)) == 0 &&
               (rc = evInt64_(&cp, &rec->srcJobId, "%s offset[%d:%d] srcJobId")) == 0 &&
               (rc = evHeapStr_(&cp, &rec->dstCluster, "dstCluster", EV_AFTER_QUOTE)) == 0) {
        rc = evInt64_(&cp, &rec->dstJobId, "%s offset[%d:%d] dstJobId");
    }
    rec->nextStatusNo = -1;
    if (rc == 0 && evAtLeast_(9.11))
        rc = evInts_(&cp, {&rec->nextStatusNo}, "%s offset[%d:%d] nextStatusNo");
    return rc;
}

int writeJobStartAccept(evOut_ *fp, struct jobStartAcceptLog *rec)
{
    int rc;
    if ((rc = evPutf_(fp, " %d %d %d %d", rec->jobId, rec->jobPid, rec->jobPGid, rec->idx)) ||
        (rc = evPutStr_(fp, rec->srcCluster)) ||
        (rc = evPutf_(fp, " %lld", (long long)rec->srcJobId)) ||
        (rc = evPutStr_(fp, rec->dstCluster)))
        return rc;
    return evPutf_(fp, " %lld %d\n", (long long)rec->dstJobId, rec->nextStatusNo);
}

void freeJobStartAcceptLog(struct jobStartAcceptLog *rec)
{
    evFree_(rec->srcCluster);
    rec->srcCluster = NULL;
    evFree_(rec->dstCluster);
    rec->dstCluster = NULL;
}

int cpJobStartAcceptEvent(struct jobStartAcceptLog *dst, const struct jobStartAcceptLog *src)
{
    if (dst == NULL || src == NULL)
        return -1;
    *dst = *src;
    dst->srcCluster = dst->dstCluster = NULL;
    if (src->srcCluster != NULL && (dst->srcCluster = evStrdup_(src->srcCluster)) == NULL)
        return ZUKE_NO_MEM;
    if (src->dstCluster != NULL && (dst->dstCluster = evStrdup_(src->dstCluster)) == NULL)
        return ZUKE_NO_MEM;
    return 0;
}

int readHvdJobStartAccept(char *line, struct hvdJobStartAcceptLog *rec)
{
    char *cp = line;
    int rc;
    if ((rc = evInts_(&cp, {&rec->jobId, &rec->jobPid, &rec->jobPGid},
                      "%s offset[%d:%d]: First 3 fields: jobId jobPid jobPGid")) ||
        (rc = evInts_(&cp, {&rec->idx}, "%s offset[%d:%d]: idx")))
        return rc;
    rec->acceptInt1 = rec->acceptInt2 = 0;
    if (evAtLeast_(10.1)) {
        for (int *field : {&rec->acceptInt1, &rec->acceptInt2})
            if (takeNumber(&cp, field))
                evAdvance_(&cp, 1);
    }
    return 0;
}

int writeHvdJobStartAccept(evOut_ *fp, struct hvdJobStartAcceptLog *rec)
{
    return evPutf_(fp, " %d %d %d %d %d %d\n", rec->jobId, rec->jobPid, rec->jobPGid, rec->idx,
                   rec->acceptInt1, rec->acceptInt2);
}

// The stream forms: the fields made in a line buffer of the call's own.
int putAffinityField_(FILE *fp, const struct affinityAlloc4JobData *affinity)
{
    return evStreamForm_(fp, putAffinityField_, affinity);
}

int writeJobStart_ex(FILE *fp, struct jobStartLog *rec, int newline)
{
    return evStreamForm_(fp, writeJobStart_ex, rec, newline);
}

int writeJobStart(FILE *fp, struct jobStartLog *rec)
{
    return evStreamForm_(fp, writeJobStart, rec);
}

int writeJobStartAccept(FILE *fp, struct jobStartAcceptLog *rec)
{
    return evStreamForm_(fp, writeJobStartAccept, rec);
}

int writeHvdJobStartAccept(FILE *fp, struct hvdJobStartAcceptLog *rec)
{
    return evStreamForm_(fp, writeHvdJobStartAccept, rec);
}
