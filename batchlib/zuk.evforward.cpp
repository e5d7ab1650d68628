// Forwarding of jobs between clusters. The forward line puts the target
// cluster between the count of the reserved hosts and their names; the
// names are compressed on writing when the short event file bit asks and
// expanded on reading lines after 5.1.
#include "zuk.evforward.h"
#include "zuk.evfield.h"
#include "zuk.evjobparts.h"

#include <stdlib.h>

int readJobForward(char *line, struct jobForwardLog *rec)
{
    static const char first[] = "%s offset[%d:%d]: First 2 fields: jobId numReserHosts";
    char *cp = line;
    int rc;
    if (evInts_(&cp, {&rec->jobId, &rec->numReserHosts}, first))
        return ZUKE_EVENT_FORMAT;
    if ((rc = evHeapStr_(&cp, &rec->cluster, "cluster", EV_AFTER_QUOTE)))
        return rc;
    if (rec->numReserHosts <= 0) {
        rec->numReserHosts = 0;
        rec->reserHosts = NULL;
    } else if (evCountFits_(line, cp, &rec->numReserHosts, 2, first)) {
        return ZUKE_EVENT_FORMAT;
    } else if ((rc = evStrElements_(&cp, &rec->numReserHosts, &rec->reserHosts, "reserHosts"))) {
        return rc;
    }
    if ((rc = uncompressHostList(&rec->numReserHosts, &rec->reserHosts)))
        return rc;
    if (evAbove_(3.0) && evInts_(&cp, {&rec->idx}, "%s offset[%d:%d]: idx"))
        return ZUKE_EVENT_FORMAT;
    if (evAtLeast_(5.0) && evInts_(&cp, {&rec->jobRmtAttr}, "%s offset[%d:%d]: jobRmtAttr"))
        return ZUKE_EVENT_FORMAT;
    int at91 = evAtLeast_(9.1);
    if ((rc = evGatedStr_(&cp, at91, &rec->srcCluster, "srcCluster")))
        return rc;
    if (at91 && (evInt64_(&cp, &rec->srcJobId, "%s offset[%d:%d] srcJobId") ||
                 evInt64_(&cp, &rec->dstJobId, "%s offset[%d:%d] dstJobId")))
        return ZUKE_EVENT_FORMAT;
    if ((rc = evGatedStr_(&cp, at91, &rec->effectiveResReq, "effectiveResReq")))
        return rc;
    if (evAtLeast_(10.1) && evInts_(&cp, {&rec->ineligiblePendingTime},
                                    "%s offset[%d:%d] ineligiblePendingTime"))
        return ZUKE_EVENT_FORMAT;
    return 0;
}

// The reserved hosts: count, cluster, names. A list that cannot be
// compressed goes out as it is.
static int putReserved(evOut_ *fp, const struct jobForwardLog *rec)
{
    int count = rec->reserHosts != NULL && rec->numReserHosts > 0 ? rec->numReserHosts : 0;
    char **hosts = rec->reserHosts;
    int shortCount = 0;
    char **shortList = NULL;
    if (count > 0 && compressHostList(count, hosts, &shortCount, &shortList) == 0 &&
        shortList != NULL) {
        count = shortCount;
        hosts = shortList;
    }
    int rc = evPutf_(fp, " %d %d", rec->jobId, count);
    if (rc == 0)
        rc = evPutStr_(fp, rec->cluster);
    for (int i = 0; rc == 0 && i < count; i++)
        rc = evPutStr_(fp, hosts[i]);
    freeHostList(shortCount, shortList);
    return rc;
}

int writeJobForward(evOut_ *fp, struct jobForwardLog *rec)
{
    int rc;
    const char *resReq = rec->effectiveResReq != NULL ? rec->effectiveResReq : "";
    if ((rc = putReserved(fp, rec)) || (rc = evPutf_(fp, " %d %d", rec->idx, rec->jobRmtAttr)) ||
        (rc = evPutStr_(fp, rec->srcCluster)) ||
        (rc = evPutf_(fp, " %lld %lld", (long long)rec->srcJobId, (long long)rec->dstJobId)) ||
        (rc = evPutStr_(fp, resReq)))
        return rc;
    return evPutf_(fp, " %d\n", rec->ineligiblePendingTime);
}

void freeJobForwardLog(struct jobForwardLog *rec)
{
    evFreeList_(rec->numReserHosts, &rec->reserHosts);
    rec->numReserHosts = 0;
    evFreeStrs_({&rec->cluster, &rec->srcCluster, &rec->effectiveResReq});
}

int cpJobForwardEvent(struct jobForwardLog *dst, const struct jobForwardLog *src)
{
    if (dst == NULL || src == NULL)
        return -1;
    *dst = *src;
    int ok = 1;
    dst->reserHosts = evDupList_(src->reserHosts, src->numReserHosts, &ok);
    dst->numReserHosts = evListCount_(src->numReserHosts, dst->reserHosts);
    dst->cluster = evDupStr_(src->cluster, &ok);
    dst->srcCluster = evDupStr_(src->srcCluster, &ok);
    dst->effectiveResReq = evDupStr_(src->effectiveResReq, &ok);
    return ok ? 0 : ZUKE_NO_MEM;
}

int readJobAcceptAck(char *line, struct jobAcceptAckLog *rec)
{
    char *cp = line;
    int rc;
    if (evInts_(&cp, {&rec->jobId}, "%s offset[%d:%d]: jobId") ||
        evInts_(&cp, {&rec->idx}, "%s offset[%d:%d]: idx") ||
        evInts_(&cp, {&rec->jobRmtAttr}, "%s offset[%d:%d]: jobRmtAttr"))
        return ZUKE_EVENT_FORMAT;
    if ((rc = evHeapStr_(&cp, &rec->srcCluster, "srcCluster", EV_AFTER_QUOTE)))
        return rc;
    if (evInt64_(&cp, &rec->srcJobId, "%s offset[%d:%d] srcJobId"))
        return ZUKE_EVENT_FORMAT;
    if ((rc = evHeapStr_(&cp, &rec->dstCluster, "dstCluster", EV_AFTER_QUOTE)))
        return rc;
    return evInt64_(&cp, &rec->dstJobId, "%s offset[%d:%d] dstJobId");
}

int writeJobAcceptAck(evOut_ *fp, struct jobAcceptAckLog *rec)
{
    int rc;
    if ((rc = evPutf_(fp, " %d %d %d", rec->jobId, rec->idx, rec->jobRmtAttr)) ||
        (rc = evPutJobClusters_(fp, rec->srcCluster, rec->srcJobId, rec->dstCluster,
                                rec->dstJobId)))
        return rc;
    return evPutf_(fp, "\n");
}

// The acknowledgements own their two cluster names only.
template <typename R> static void freeClusters(R *rec)
{
    evFreeStrs_({&rec->srcCluster, &rec->dstCluster});
}

template <typename R> static int copyClusters(R *dst, const R *src)
{
    if (dst == NULL || src == NULL)
        return -1;
    *dst = *src;
    int ok = 1;
    dst->srcCluster = evDupStr_(src->srcCluster, &ok);
    dst->dstCluster = evDupStr_(src->dstCluster, &ok);
    return ok ? 0 : ZUKE_NO_MEM;
}

void freeJobAcceptAckLog(struct jobAcceptAckLog *rec)
{
    freeClusters(rec);
}

int cpJobAcceptAckEvent(struct jobAcceptAckLog *dst, const struct jobAcceptAckLog *src)
{
    return copyClusters(dst, src);
}

int readStatusAck(char *line, struct statusAckLog *rec)
{
    char *cp = line;
    if (evInts_(&cp, {&rec->jobId, &rec->statusNum}, "%s offset[%d:%d]: jobId statusNum"))
        return ZUKE_EVENT_FORMAT;
    if (evAbove_(3.0) && evInts_(&cp, {&rec->idx}, "%s offset[%d:%d]: idx"))
        return ZUKE_EVENT_FORMAT;
    return evJobClusters_(&cp, &rec->srcCluster, &rec->srcJobId, &rec->dstCluster,
                          &rec->dstJobId);
}

int writeStatusAck(evOut_ *fp, struct statusAckLog *rec)
{
    int rc;
    if ((rc = evPutf_(fp, " %d %d %d", rec->jobId, rec->statusNum, rec->idx)) ||
        (rc = evPutJobClusters_(fp, rec->srcCluster, rec->srcJobId, rec->dstCluster,
                                rec->dstJobId)))
        return rc;
    return evPutf_(fp, "\n");
}

void freeStatusAckLog(struct statusAckLog *rec)
{
    freeClusters(rec);
}

int cpstatusAckEvent(struct statusAckLog *dst, const struct statusAckLog *src)
{
    return copyClusters(dst, src);
}

// The stream forms: the fields made in a line buffer of the call's own.
int writeJobForward(FILE *fp, struct jobForwardLog *rec)
{
    return evStreamForm_(fp, writeJobForward, rec);
}

int writeJobAcceptAck(FILE *fp, struct jobAcceptAckLog *rec)
{
    return evStreamForm_(fp, writeJobAcceptAck, rec);
}

int writeStatusAck(FILE *fp, struct statusAckLog *rec)
{
    return evStreamForm_(fp, writeStatusAck, rec);
}
