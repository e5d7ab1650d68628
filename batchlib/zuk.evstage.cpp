// Data staging: which staging record of the job, its state, and by state
// either the transfer (state 2: hosts, user, sizes, commands) or the
// stage-in files (state 3); every line carries the staging job's id and
// exit statuses.
#include "zuk.evstage.h"
#include "zuk.evfield.h"
#include "zuk.evjobparts.h"

#include <stdio.h>
#include <stdlib.h>

enum { STAGE_TRANSFER = 2, STAGE_FILES = 3 };

static int readTransfer(char **cp, struct jobDataStageLog *rec)
{
    int rc;
    char *group = *cp;
    if (evInts_(cp, {&rec->nHosts}, "%s offset[%d:%d]: nHosts"))
        return ZUKE_EVENT_FORMAT;
    if (rec->nHosts > 0) {
        if (evCountFits_(group, *cp, &rec->nHosts, 1, "%s offset[%d:%d]: nHosts"))
            return ZUKE_EVENT_FORMAT;
        if ((rc = evHostNames_(cp, &rec->nHosts, &rec->hosts, "hosts")))
            return rc;
    }
    if ((rc = evHeapStr_(cp, &rec->userName, "userName", EV_AFTER_QUOTE)))
        return rc;
    long long minSize, size;
    const char *at = *cp;
    int got = evTakeNum_(&at, &minSize);
    if (got == 1) {
        rec->minSize = minSize;
        if (evTakeNum_(&at, &size)) {
            rec->size = size;
            got = 2;
        }
    }
    if (evScanned_(cp, got, 2, (int)(at - *cp), "%s offset[%d:%d]: minSize size"))
        return ZUKE_EVENT_FORMAT;
    if ((rc = evHeapStr_(cp, &rec->stageInCmd, "stageInCmd", EV_AFTER_QUOTE)))
        return rc;
    return evHeapStr_(cp, &rec->stageOutCmd, "stageOutCmd", EV_AFTER_QUOTE);
}

// One stage-in file: options, host, name, hash, then size and modifyTime.
// A size or time that does not read cuts the list to the files before.
static int readStinFile(char **cp, struct stinFile *f, int i, int *count)
{
    int rc;
    if (evInts_(cp, {&f->options}, "%s offset[%d:%d] data staging options stinFile[%d].options", i))
        return ZUKE_EVENT_FORMAT;
    f->host = f->name = f->hash = NULL;
    f->size = (uint64_t)-1;
    f->modifyTime = 0;
    char label[512];
    static const char *const names[] = {"host", "name", "hash"};
    char **fields[] = {&f->host, &f->name, &f->hash};
    for (int k = 0; k < 3; k++) {
        snprintf(label, sizeof(label), "stinFile[%d].%s", i, names[k]);
        if ((rc = evHeapStr_(cp, fields[k], label, EV_AFTER_BLANK)))
            return rc;
    }
    long long size = 0, mtime = 0;
    const char *at = *cp;
    int got = evTakeNum_(&at, &size);
    if (got == 1 && evTakeNum_(&at, &mtime))
        got = 2;
    if (evScanned_(cp, got, 2, (int)(at - *cp),
                   "%s offset[%d:%d] stinFile[%d].size stinFile[%d].modifyTime", i, i)) {
        evFreeStrs_({&f->host, &f->name, &f->hash});
        *count = i;
        return ZUKE_EVENT_FORMAT;
    }
    f->size = (uint64_t)size;
    f->modifyTime = (time_t)evClampInt_(mtime);
    return 0;
}

static int readStinFiles(char **cp, struct jobDataStageLog *rec)
{
    const char *at = *cp;
    long long n;
    rec->nStinFile = 0;
    // No count, or none above 0: no stage-in files, and no fault.
    if (!evTakeNum_(&at, &n) || n <= 0)
        return 0;
    char *group = *cp;
    evAdvance_(cp, (int)(at - *cp) + 1);
    rec->nStinFile = evClampInt_(n);
    // Each file takes several characters: a count beyond those left on
    // the line is refused before the array is had.
    if (evCountFits_(group, *cp, &rec->nStinFile, 1, "%s offset[%d:%d]: nStinFile"))
        return ZUKE_EVENT_FORMAT;
    rec->stinFile = (struct stinFile *)evCalloc_((size_t)rec->nStinFile, sizeof(struct stinFile));
    if (rec->stinFile == NULL) {
        rec->nStinFile = 0;
        return ZUKE_NO_MEM;
    }
    int total = rec->nStinFile;
    for (int i = 0; i < total; i++) {
        int rc = readStinFile(cp, &rec->stinFile[i], i, &rec->nStinFile);
        if (rc != 0)
            return rc;
    }
    return 0;
}

int readJobDataStage(char *line, struct jobDataStageLog *rec)
{
    char *cp = line;
    int rc;
    if (evInts_(&cp, {&rec->jobId, &rec->idx, &rec->id, &rec->flags, &rec->state},
                "%s offset[%d:%d]: First 5 fields: jobId idx id flags state"))
        return ZUKE_EVENT_FORMAT;
    if (rec->state == STAGE_TRANSFER && (rc = readTransfer(&cp, rec)))
        return rc;
    if (evInt64_(&cp, &rec->stageJobId, "%s offset[%d:%d]: stageJobId") ||
        evInts_(&cp, {&rec->stageJobExitStatus, &rec->exitStatus},
                "%s offset[%d:%d]: stageJobExitStatus exitStatus"))
        return ZUKE_EVENT_FORMAT;
    return rec->state == STAGE_FILES ? readStinFiles(&cp, rec) : 0;
}

int writeJobDataStage(evOut_ *fp, struct jobDataStageLog *rec)
{
    int rc;
    if ((rc = evPutf_(fp, " %d %d %d %d %d", rec->jobId, rec->idx, rec->id, rec->flags, rec->state)))
        return rc;
    if (rec->state == STAGE_TRANSFER) {
        int hosts = rec->hosts != NULL && rec->nHosts > 0 ? rec->nHosts : 0;
        if (writeHostList(fp, hosts, rec->hosts) != 0)
            return ZUKE_SYS_CALL;
        if ((rc = evPutStr_(fp, rec->userName)) ||
            (rc = evPutf_(fp, " %lld %lld", (long long)rec->minSize, (long long)rec->size)) ||
            (rc = evPutStrs_(fp, {rec->stageInCmd, rec->stageOutCmd})))
            return rc;
    }
    if ((rc = evPutf_(fp, " %lld %d %d", (long long)rec->stageJobId, rec->stageJobExitStatus,
                      rec->exitStatus)))
        return rc;
    if (rec->state == STAGE_FILES) {
        int files = rec->stinFile != NULL && rec->nStinFile > 0 ? rec->nStinFile : 0;
        if ((rc = evPutf_(fp, " %d", files)))
            return rc;
        for (int i = 0; i < files; i++) {
            const struct stinFile *f = &rec->stinFile[i];
            if ((rc = evPutf_(fp, " %d", f->options)) ||
                (rc = evPutStrs_(fp, {f->host, f->name, f->hash})) ||
                (rc = evPutf_(fp, " %lld %d", (long long)f->size, (int)f->modifyTime)))
                return rc;
        }
    }
    return evPutf_(fp, "\n");
}

void freeJobDataStageLog(struct jobDataStageLog *rec)
{
    evFreeList_(rec->nHosts, &rec->hosts);
    rec->nHosts = 0;
    evFreeStrs_({&rec->userName, &rec->stageInCmd, &rec->stageOutCmd});
    for (int i = 0; rec->stinFile != NULL && i < rec->nStinFile; i++)
        evFreeStrs_({&rec->stinFile[i].host, &rec->stinFile[i].name, &rec->stinFile[i].hash});
    free(rec->stinFile);
    rec->stinFile = NULL;
    rec->nStinFile = 0;
}

// The stream forms: the fields made in a line buffer of the call's own.
int writeJobDataStage(FILE *fp, struct jobDataStageLog *rec)
{
    return evStreamForm_(fp, writeJobDataStage, rec);
}
