// JOB_ACCEPT: the local job number of a job accepted from another cluster,
// its id and cluster there, then from later versions on its array index,
// remote attributes and destination cluster and job id.
#include "zuk.evaccept.h"
#include "lib.decimal.h"
#include "zuk.evfield.h"
#include "lib.misc.h"

#include <stdlib.h>
#include <string.h>

int readJobAccept(char *line, struct jobAcceptLog *rec)
{
    static const char first[] = "%s offset[%d:%d]: jobId remoteJid";
    char *cp = line;
    const char *at = cp;
    long long v;
    int got = evTakeNum_(&at, &v), n = (int)(at - cp);
    if (got == 1) {
        rec->jobId = (int)v;
        // The 64-bit id follows the job number, as the 64-bit conversion
        // reads it: blanks, a sign, digits.
        char *end;
        int64_t jid = mystrtoll(cp + n, &end, 10);
        if (end != cp + n) {
            rec->remoteJid = jid;
            n = (int)(end - cp);
            got = 2;
        }
    }
    int rc;
    if (evScanned_(&cp, got, 2, n, first))
        return ZUKE_EVENT_FORMAT;
    if ((rc = evHeapStr_(&cp, &rec->cluster, "cluster", EV_AFTER_QUOTE)))
        return rc;
    if (evAbove_(3.0)) {
        if (evInts_(&cp, {&rec->idx}, "%s offset[%d:%d]: idx"))
            return ZUKE_EVENT_FORMAT;
    }
    if (evAtLeast_(5.0)) {
        if (evInts_(&cp, {&rec->jobRmtAttr}, "%s offset[%d:%d]: jobRmtAttr"))
            return ZUKE_EVENT_FORMAT;
    }
    if (!evAtLeast_(9.1)) {
        rec->dstCluster = evStrdup_("");
        return rec->dstCluster == NULL ? ZUKE_NO_MEM : 0;
    }
    if ((rc = evHeapStr_(&cp, &rec->dstCluster, "dstCluster", EV_AFTER_QUOTE)))
        return rc;
    unsigned long long dst = 0;
    at = cp;
    got = takeUnsigned_(&at, &dst);
    rec->dstJobId = (int64_t)dst;
    return evScanned_(&cp, got, 1, (int)(at - cp), "%s offset[%d:%d] dstJobId");
}

int writeJobAccept(evOut_ *fp, struct jobAcceptLog *rec)
{
    int rc;
    if ((rc = evPutf_(fp, " %d %lld", rec->jobId, (long long)rec->remoteJid)) ||
        (rc = evPutStr_(fp, rec->cluster)) ||
        (rc = evPutf_(fp, " %d %d", rec->idx, rec->jobRmtAttr)) ||
        (rc = evPutStr_(fp, rec->dstCluster)) ||
        (rc = evPutf_(fp, " %lld\n", (long long)rec->dstJobId)))
        return rc;
    return 0;
}

void freeJobAcceptLog(struct jobAcceptLog *rec)
{
    free(rec->cluster);
    rec->cluster = NULL;
    free(rec->dstCluster);
    rec->dstCluster = NULL;
}

int cpJobAcceptEvent(struct jobAcceptLog *dst, const struct jobAcceptLog *src)
{
    if (dst == NULL || src == NULL)
        return -1;
    *dst = *src;
    dst->cluster = dst->dstCluster = NULL;
    if (src->cluster != NULL && (dst->cluster = strdup(src->cluster)) == NULL)
        return ZUKE_NO_MEM;
    if (src->dstCluster != NULL && (dst->dstCluster = strdup(src->dstCluster)) == NULL)
        return ZUKE_NO_MEM;
    return 0;
}

// The stream forms: the fields made in a line buffer of the call's own.
int writeJobAccept(FILE *fp, struct jobAcceptLog *rec)
{
    return evStreamForm_(fp, writeJobAccept, rec);
}
