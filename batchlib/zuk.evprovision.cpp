// Provisioning records. JOB_PROV_HOST: the job's overall status, the host
// names as written (never compressed, since one status follows per host),
// the statuses, and the job's start record behind hasJobStartLog, read and
// written by the start record's own code under this line's version.
#include "zuk.evprovision.h"
#include "zuk.evfield.h"
#include "zuk.evjobparts.h"
#include "zuk.evjobstart.h"

#include <stdlib.h>
#include <string.h>

static int readHostStatuses(char **cp, struct jobProvHostLog *rec)
{
    rec->hostStatusList = (int *)evCalloc_((size_t)rec->numHost, sizeof(int));
    if (rec->hostStatusList == NULL)
        return ZUKE_NO_MEM;
    for (int i = 0; i < rec->numHost; i++)
        if (evInts_(cp, {&rec->hostStatusList[i]}, "%s offset[%d:%d]: hostStatusList"))
            return ZUKE_EVENT_FORMAT;
    return 0;
}

int readJobProvHostLog(char *line, struct jobProvHostLog *rec)
{
    static const char literal[] = "%s offset[%d:%d]: jodId idx status numHost";
    char *cp = line;
    int rc;
    if (evInts_(&cp, {&rec->jobId, &rec->idx, &rec->status, &rec->numHost}, literal))
        return ZUKE_EVENT_FORMAT;
    if (rec->numHost > 0) {
        // A name and a status per host: a count beyond the characters left
        // is refused before the arrays are had.
        if (evCountFits_(line, cp, &rec->numHost, 4, literal))
            return ZUKE_EVENT_FORMAT;
        int total = rec->numHost;
        if ((rc = evStrElements_(&cp, &rec->numHost, &rec->hosts, "hosts")))
            return rc;
        if ((rc = readHostStatuses(&cp, rec))) {
            if (rc == ZUKE_NO_MEM) {
                evFreeList_(total, &rec->hosts);
                rec->numHost = 0;
            }
            return rc;
        }
    }
    if (evInts_(&cp, {&rec->hasJobStartLog}, "%s offset[%d:%d]: hasJobStartLog"))
        return ZUKE_EVENT_FORMAT;
    if (rec->hasJobStartLog == 0)
        return 0;
    memset(&rec->jobStartLog, 0, sizeof(rec->jobStartLog));
    rc = readJobStartAt_(&cp, &rec->jobStartLog);
    zukerrno = rc;
    return rc;
}

int writeJobProvHostLog(evOut_ *fp, struct jobProvHostLog *rec)
{
    int rc;
    int hosts = rec->hosts != NULL && rec->numHost > 0 ? rec->numHost : 0;
    if ((rc = evPutf_(fp, " %d %d %d %d", rec->jobId, rec->idx, rec->status, hosts)))
        return rc;
    for (int i = 0; i < hosts; i++)
        if ((rc = evPutStr_(fp, rec->hosts[i])))
            return rc;
    for (int i = 0; i < hosts; i++)
        if ((rc = evPutf_(fp, " %d", rec->hostStatusList != NULL ? rec->hostStatusList[i] : 0)))
            return rc;
    if ((rc = evPutf_(fp, " %d", rec->hasJobStartLog)))
        return rc;
    // Any hasJobStartLog but 0 has the reader take a start record after it.
    if (rec->hasJobStartLog != 0 && (rc = writeJobStart_ex(fp, &rec->jobStartLog, 0)))
        return rc;
    return evPutf_(fp, "\n");
}

void freeJobProvHostLog(struct jobProvHostLog *rec)
{
    evFreeList_(rec->numHost, &rec->hosts);
    free(rec->hostStatusList);
    rec->hostStatusList = NULL;
    rec->numHost = 0;
    freeJobStartLog(&rec->jobStartLog);
}

// The job, its index and the request id that both provisioning lines
// begin with.
static int readProvisionReq(char **cp, int *jobId, int *idx, char **reqid)
{
    if (evInts_(cp, {jobId, idx}, "%s offset[%d:%d]: jodId idx"))
        return ZUKE_EVENT_FORMAT;
    return evHeapStr_(cp, reqid, "provision_reqid", EV_AFTER_QUOTE);
}

// JOB_PROVISION_START: the request id and flags, the start record behind
// hasJobStartLog, and from 9.1 the live-migration host behind bit 0x80,
// read where the start record ended.
int readJobProvisionStart(char *line, struct jobProvisionStartLog *rec)
{
    char *cp = line;
    int rc;
    if ((rc = readProvisionReq(&cp, &rec->jobId, &rec->idx, &rec->provision_reqid)))
        return rc;
    if (evInts_(&cp, {&rec->provisionFlags, &rec->hasJobStartLog},
                "%s offset[%d:%d]: provisionFlags, hasJobStartLog"))
        return ZUKE_EVENT_FORMAT;
    if (rec->hasJobStartLog != 0) {
        memset(&rec->startLog, 0, sizeof(rec->startLog));
        rc = readJobStartAt_(&cp, &rec->startLog);
        zukerrno = rc;
        if (rc != 0)
            return rc;
    }
    if (!evAtLeast_(9.1) || !(rec->provisionFlags & PROVISION_LIVE_MIGRATE))
        return 0;
    return evHeapStr_(&cp, &rec->liveMigrateHost, "liveMigrateHost", EV_AFTER_QUOTE);
}

// The live-migration host behind bit 0x80, then the line end.
static int putMigrationHost(evOut_ *fp, int flags, const char *host)
{
    int rc;
    if ((flags & PROVISION_LIVE_MIGRATE) && (rc = evPutStr_(fp, host)))
        return rc;
    return evPutf_(fp, "\n");
}

int writeJobProvisionStart(evOut_ *fp, struct jobProvisionStartLog *rec)
{
    int rc;
    if ((rc = evPutf_(fp, " %d %d", rec->jobId, rec->idx)) ||
        (rc = evPutStr_(fp, rec->provision_reqid)) ||
        (rc = evPutf_(fp, " %d %d", rec->provisionFlags, rec->hasJobStartLog)))
        return rc;
    if (rec->hasJobStartLog != 0) {
        rc = writeJobStart_ex(fp, &rec->startLog, 0);
        zukerrno = rc;
        if (rc != 0)
            return rc;
    }
    return putMigrationHost(fp, rec->provisionFlags, rec->liveMigrateHost);
}

void freeJobProvisionStartLog(struct jobProvisionStartLog *rec)
{
    evFreeStrs_({&rec->provision_reqid, &rec->liveMigrateHost});
    freeJobStartLog(&rec->startLog);
}

// One host list of the end record whose count closes the group at group.
static int readEndHosts(char **cp, const char *group, int *count, char ***hosts, int field,
                        const char *literal, const char *label)
{
    if (*count <= 0)
        return 0;
    if (evCountFits_(group, *cp, count, field, literal))
        return ZUKE_EVENT_FORMAT;
    return evHostNames_(cp, count, hosts, label);
}

int readJobProvisionEnd(char *line, struct jobProvisionEndLog *rec)
{
    static const char execLiteral[] = "%s offset[%d:%d]: provisionFlags, state, numExecHosts";
    static const char hostLiteral[] = "%s offset[%d:%d]: numHosts";
    char *cp = line;
    int rc;
    if ((rc = readProvisionReq(&cp, &rec->jobId, &rec->idx, &rec->provision_reqid)))
        return rc;
    char *group = cp;
    if (evInts_(&cp, {&rec->provisionFlags, &rec->state, &rec->numExecHosts}, execLiteral))
        return ZUKE_EVENT_FORMAT;
    if ((rc = readEndHosts(&cp, group, &rec->numExecHosts, &rec->execHosts, 3, execLiteral,
                           "execHosts")))
        return rc;
    group = cp;
    if (evInts_(&cp, {&rec->numHosts}, hostLiteral))
        return ZUKE_EVENT_FORMAT;
    if ((rc = readEndHosts(&cp, group, &rec->numHosts, &rec->hosts, 1, hostLiteral, "hosts")))
        return rc;
    if (!(rec->provisionFlags & PROVISION_LIVE_MIGRATE))
        return 0;
    return evHeapStr_(&cp, &rec->liveMigrateHost, "liveMigrateHost", EV_AFTER_QUOTE);
}

int writeJobProvisionEnd(evOut_ *fp, struct jobProvisionEndLog *rec)
{
    int rc;
    if ((rc = evPutf_(fp, " %d %d", rec->jobId, rec->idx)) ||
        (rc = evPutStr_(fp, rec->provision_reqid)) ||
        (rc = evPutf_(fp, " %d %d", rec->provisionFlags, rec->state)) ||
        (rc = evPutHosts_(fp, rec->numExecHosts, rec->execHosts)) ||
        (rc = evPutHosts_(fp, rec->numHosts, rec->hosts)))
        return rc;
    return putMigrationHost(fp, rec->provisionFlags, rec->liveMigrateHost);
}

void freeJobProvisionEndLog(struct jobProvisionEndLog *rec)
{
    evFreeStrs_({&rec->provision_reqid, &rec->liveMigrateHost});
    evFreeList_(rec->numExecHosts, &rec->execHosts);
    evFreeList_(rec->numHosts, &rec->hosts);
    rec->numExecHosts = rec->numHosts = 0;
}

int zuk_readJobProvisionStart(char *line, struct jobProvisionStartLog *rec)
{
    return readJobProvisionStart(line, rec);
}

int zuk_writeJobProvisionStart(FILE *fp, struct jobProvisionStartLog *rec)
{
    return writeJobProvisionStart(fp, rec);
}

int zuk_readJobProvisionEnd(char *line, struct jobProvisionEndLog *rec)
{
    return readJobProvisionEnd(line, rec);
}

int zuk_writeJobProvisionEnd(FILE *fp, struct jobProvisionEndLog *rec)
{
    return writeJobProvisionEnd(fp, rec);
}

// The stream forms: the fields made in a line buffer of the call's own.
int writeJobProvHostLog(FILE *fp, struct jobProvHostLog *rec)
{
    return evStreamForm_(fp, writeJobProvHostLog, rec);
}

int writeJobProvisionStart(FILE *fp, struct jobProvisionStartLog *rec)
{
    return evStreamForm_(fp, writeJobProvisionStart, rec);
}

int writeJobProvisionEnd(FILE *fp, struct jobProvisionEndLog *rec)
{
    return evStreamForm_(fp, writeJobProvisionEnd, rec);
}

