// Checkpoints and migrations of jobs. The migration request names its
// hosts one quoted name each, unexpanded; its user name is on the line
// above 4.0 and taken from the user id before.
#include "zuk.evchkpnt.h"
#include "zuk.evfield.h"
#include "zuk.evjobparts.h"

#include <stdlib.h>

// Turns checkpoint, migration and migration timeout lines into records and back. Each reader moves
// one cursor through the line in field order, with release checks deciding which later fields are
// expected, while the writers put the fields in that same order without such checks. The copy
// functions start from a struct assignment and then replace the pointers with duplicates, so that
// source and copy can be released apart. A failure ends a reader or writer at once, and fields
// already stored stay in the record.
int readChkpnt(char *line, struct chkpntLog *rec)
{
    char *cp = line;
    // The period is kept only when the whole group converts.
    int period = rec->period;
    if (evInts_(&cp, {&rec->jobId, &period, &rec->pid, &rec->ok, &rec->flags},
                "%s offset[%d:%d]: First 5 fields: jobId period pid ok flags"))
        return ZUKE_EVENT_FORMAT;
    rec->period = period;
    // A line of 3.0 or older has no idx: the record keeps the value it came with and the cursor
    // stays where the cluster fields are looked for.
    if (evAbove_(3.0) && evInts_(&cp, {&rec->idx}, "%s offset[%d:%d]: idx"))
        return ZUKE_EVENT_FORMAT;
    return evJobClusters_(&cp, &rec->srcCluster, &rec->srcJobId, &rec->dstCluster,
                          &rec->dstJobId);
}

int writeChkpnt(evOut_ *fp, struct chkpntLog *rec)
{
    int rc;
    if ((rc = evPutf_(fp, " %d %d %d %d %d %d", rec->jobId, rec->period, rec->pid, rec->ok,
                      rec->flags, rec->idx)) ||
        (rc = evPutJobClusters_(fp, rec->srcCluster, rec->srcJobId, rec->dstCluster,
                                rec->dstJobId)))
        return rc;
    return evPutf_(fp, "\n");
}

void freeChkpntLog(struct chkpntLog *rec)
{
    evFreeStrs_({&rec->srcCluster, &rec->dstCluster});
}

int cpchkpntEvent(struct chkpntLog *dst, const struct chkpntLog *src)
{
    if (dst == NULL || src == NULL)
        return -1;
    *dst = *src;
    // Both strings are duplicated before ok is looked at, so even after a failure dst no longer
    // shares a string with src.
    int ok = 1;
    dst->srcCluster = evDupStr_(src->srcCluster, &ok);
    dst->dstCluster = evDupStr_(src->dstCluster, &ok);
    return ok ? 0 : ZUKE_NO_MEM;
}

int readMig(char *line, struct migJobLog *rec)
{
    static const char first[] = "%s offset[%d:%d]: First 2 fields: jobId numAskedHosts";
    char *cp = line;
    int rc;
    // -1 marks what an older line does not carry: userId is read from 2.2 on and gkAction from 8.0
    // on.
    rec->userId = -1;
    rec->gkAction = -1;
    if (evInts_(&cp, {&rec->jobId, &rec->numAskedHosts}, first))
        return ZUKE_EVENT_FORMAT;
    // This has to come before evStrElements_, which makes an array of that many names: a count of
    // 1000 with 50 characters left is refused here.
    if (evCountFits_(line, cp, &rec->numAskedHosts, 2, first))
        return ZUKE_EVENT_FORMAT;
    if (rec->numAskedHosts != 0 &&
        (rc = evStrElements_(&cp, &rec->numAskedHosts, &rec->askedHosts, "askedHosts")))
        return rc;
    if (evAtLeast_(2.2) && evInts_(&cp, {&rec->userId}, "%s offset[%d:%d]: userId"))
        return ZUKE_EVENT_FORMAT;
    if (evAbove_(3.0) && evInts_(&cp, {&rec->idx}, "%s offset[%d:%d]: idx"))
        return ZUKE_EVENT_FORMAT;
    // This needs userId as set above, so the order of the two matters for lines that carry no
    // name.
    if ((rc = evJobUserName_(&cp, rec->userId, rec->userName, "readmig")))
        return rc;
    // The two numbers are converted by separate calls so that the message names the one that
    // failed.
    if (evAtLeast_(8.0) &&
        (evInts_(&cp, {&rec->sig1Flags}, "%s offset[%d:%d]: signal related 1 field: sig1Flags") ||
         evInts_(&cp, {&rec->gkAction}, "%s offset[%d:%d]: signal related 1 field: gkAction")))
        return ZUKE_EVENT_FORMAT;
    if ((rc = evJobClusters_(&cp, &rec->srcCluster, &rec->srcJobId, &rec->dstCluster,
                             &rec->dstJobId)))
        return rc;
    return evGatedStr_(&cp, evAtLeast_(9.12), &rec->gkActionStr, "gkActionStr");
}

int writeMig(evOut_ *fp, struct migJobLog *rec)
{
    int rc;
    // A count below 0, or one without its array, is written as 0, so the line does not announce
    // names that do not follow.
    int count = rec->askedHosts != NULL && rec->numAskedHosts > 0 ? rec->numAskedHosts : 0;
    if ((rc = evPutf_(fp, " %d %d", rec->jobId, count)))
        return rc;
    for (int i = 0; i < count; i++)
        if ((rc = evPutStr_(fp, rec->askedHosts[i])))
            return rc;
    if ((rc = evPutf_(fp, " %d %d", rec->userId, rec->idx)) ||
        (rc = evPutStr_(fp, rec->userName)) ||
        (rc = evPutf_(fp, " %d %d", rec->sig1Flags, rec->gkAction)) ||
        (rc = evPutJobClusters_(fp, rec->srcCluster, rec->srcJobId, rec->dstCluster,
                                rec->dstJobId)) ||
        (rc = evPutStr_(fp, rec->gkActionStr)))
        return rc;
    return evPutf_(fp, "\n");
}

void free_migJobLog(struct migJobLog *rec)
{
    // The release needs the count to reach each name, so the count is cleared only afterwards.
    evFreeList_(rec->numAskedHosts, &rec->askedHosts);
    rec->numAskedHosts = 0;
    evFreeStrs_({&rec->srcCluster, &rec->dstCluster, &rec->gkActionStr});
}

int cpmigEvent(struct migJobLog *dst, const struct migJobLog *src)
{
    if (dst == NULL || src == NULL)
        return -1;
    *dst = *src;
    int ok = 1;
    dst->askedHosts = evDupList_(src->askedHosts, src->numAskedHosts, &ok);
    // The count is worked out again from the new array, since the one assigned from src describes
    // the list of src.
    dst->numAskedHosts = evListCount_(src->numAskedHosts, dst->askedHosts);
    dst->srcCluster = evDupStr_(src->srcCluster, &ok);
    dst->dstCluster = evDupStr_(src->dstCluster, &ok);
    dst->gkActionStr = evDupStr_(src->gkActionStr, &ok);
    return ok ? 0 : ZUKE_NO_MEM;
}

int readJobMigTimeout(char *line, struct jobMigTimeoutLog *rec)
{
    char *cp = line;
    if (evInts_(&cp, {&rec->jobId, &rec->idx}, "%s offset[%d:%d]: jodId idx"))
        return ZUKE_EVENT_FORMAT;
    return 0;
}

int writeJobMigTimeout(evOut_ *fp, struct jobMigTimeoutLog *rec)
{
    return evPutf_(fp, " %d %d\n", rec->jobId, rec->idx);
}

// The reader fills two numbers and allocates nothing, so there is nothing to release.
void free_jobMigTimeoutLog(struct jobMigTimeoutLog *)
{
}

// The stream forms: the fields made in a line buffer of the call's own.
int writeChkpnt(FILE *fp, struct chkpntLog *rec)
{
    return evStreamForm_(fp, writeChkpnt, rec);
}

int writeMig(FILE *fp, struct migJobLog *rec)
{
    return evStreamForm_(fp, writeMig, rec);
}

int writeJobMigTimeout(FILE *fp, struct jobMigTimeoutLog *rec)
{
    return evStreamForm_(fp, writeJobMigTimeout, rec);
}
