// JOB_NEW and JOB_MODIFY lines: the whole submission of a job. The writer
// writes the newest layout (for a line older than 6.0 that carries a
// licenseProject, without the strings its reader would take for it); the
// reader takes what the record's version and option bits put on the line
// and fills defaults for the rest, then completes the project name and the
// 64-bit limits from the extension pairs. After a quoted field this reader
// steps past the blank as well.
#include "zuk.evjobnew.h"
#include "zuk.evsubmit.h"
#include "zuk.evrmt.h"
#include "lib.confmisc.h"
#include "lib.misc.h"
#include "zuk.evfield.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>

// Option bits that put a field on the line.
enum {
    OPT_DULM_PORT = 0x4000000,
    // The sign bit of a 32-bit int, so the cast is needed to keep the enumerator an int. A job
    // that sets it has a negative options value.
    OPT_NO_UNIT_CONVERSION = (int)0x80000000u,
    // Tested in options2, where it announces a second copy of the same dulmPort that OPT_DULM_PORT
    // announces in options. When a line carries both, the later one stays in the record.
    OPT2_DULM_PORT = 0x4,
    OPT2_WARNING_TIME = 0x2000,
    OPT2_WARNING_ACTION = 0x4000,
    OPT2_RSV = 0x8000,
    OPT2_JOB_GROUP = 0x40000,
    OPT2_SLA = 0x80000,
    OPT2_EXTSCHED = 0x100000,
    OPT2_LICENSE_PROJECT = 0x200000,
    OPT4_ASKED_CLUSTERS = 0x80,
    OPT4_EXCLUDE_GROUPS = 0x1000,
    OPT4_STAGE_IN = 0x200000,
    OPT4_DATA_GROUP = 0x800000,
};

// The size limits that travel in KB unless told otherwise.
static const int sizeLimits[] = {1, 2, 3, 4, 5, 8};

// Reader and writer both ask this one question, so the division by 1024 on reading and the
// multiplication on writing stay a pair. Changing the test for one side alone would scale the
// limits by 1024 at each round trip.
static int unitConversion(int options)
{
    return (unifiedUnit == 0 || unifiedUnit == -1) && !(options & OPT_NO_UNIT_CONVERSION);
}

static int blankStr(char **cp, char **field, const char *label)
{
    return evHeapStr_(cp, field, label, EV_AFTER_BLANK);
}

// The field from the line when the gate is open, else a copy of "".
static int gatedStr(char **cp, int open, char **field, const char *label)
{
    // A closed gate leaves the cursor where it is and still gives the field a heap string, so a
    // field that is not on the line can be released like one that is.
    return open ? blankStr(cp, field, label) : evEmptyStr_(field);
}

// The options of a file transfer: a run of digits that something follows
// gives the length; the value is the number at the text as "%d" takes it,
// sign included, so that whatever " %d" wrote reads back (0 for no number).
static int stripDigit4JobNew(const char *text, int *value, int *length)
{
    const char *p = text;
    while (*p == ' ' || *p == '\t')
        p++;
    if (*p == '\0')
        return -1;
    // Only the length comes from this run. For the text `3 "a"` the run ends at the blank, which
    // gives length 1 and value 3. A number that ends the line is refused, because a transfer's
    // options are followed by a further field.
    while (*p >= '0' && *p <= '9')
        p++;
    if (*p == '\0')
        return -1;
    const char *at = text;
    long long v;
    *value = evTakeNum_(&at, &v) ? (int)v : 0;
    *length = (int)(p - text);
    return 0;
}

static int readTransfers(char **cp, struct jobNewLog *rec)
{
    if (evCount_(cp, &rec->nxf, "%s offset[%d:%d] nxf"))
        return ZUKE_EVENT_FORMAT;
    if (rec->nxf <= 0)
        return 0;
    rec->xf = (struct xFile *)evCalloc_((size_t)rec->nxf, sizeof(struct xFile));
    if (rec->xf == NULL) {
        // Keeps the count in step with the null array, so that nobody walks nxf entries that were
        // not allocated.
        rec->nxf = 0;
        return ZUKE_NO_MEM;
    }
    for (int i = 0; i < rec->nxf; i++) {
        int rc, length;
        // A failure here returns with the array partly filled. The entries read so far stay in the
        // record and are released with it.
        if ((rc = blankStr(cp, &rec->xf[i].subFn, "xf[i].subFn")) ||
            (rc = blankStr(cp, &rec->xf[i].execFn, "xf[i].execFn")))
            return rc;
        if (stripDigit4JobNew(*cp, &rec->xf[i].options, &length) != 0) {
            evMessage_("%s offset[%d:%d] xf[%d].options", evColumn_(*cp), 1, i);
            return ZUKE_EVENT_FORMAT;
        }
        // Steps over the digits and the one blank after them. With `3 "a"` the length is 1, so the
        // cursor moves by 2 and stands on the quote of the next string.
        evAdvance_(cp, length + 1);
    }
    return 0;
}

// Rows of the first stretch: everything up to options2 and idx.
static int readFirstStretch(char **cpp, struct jobNewLog *rec, int *tail)
{
    // Works on a copy of the cursor. The caller's cursor moves only when the whole stretch has
    // been read, so after an error it still stands at the start.
    char *cp = *cpp;
    int rc;
    if (evInts_(&cp,
                {&rec->jobId, &rec->userId, &rec->options, &rec->numProcessors, &rec->submitTime,
                 &rec->beginTime, &rec->termTime, &rec->sigValue, &rec->chkpntPeriod,
                 &rec->restartPid},
                "%s offset[%d:%d]: First 10 fields: jobId userId options numProcessors subTime "
                "beginTime termTime sigValue chkpntPeriod restartPid"))
        return ZUKE_EVENT_FORMAT;
    if ((rc = evFixedStr_(&cp, rec->userName, sizeof(rec->userName), "userName", 1)))
        return rc;
    // Stops before the thread limit, which is not among these numbers: it stands much later on the
    // line, and only from version 6.0 on. readJobNew fills that entry.
    for (int i = 0; i < ZUK_RLIM_THREAD; i++)
        if (evInts_(&cp, {&rec->rLimits[i]}, "%s offset[%d:%d]: rlimits[%d]", i))
            return ZUKE_EVENT_FORMAT;
    if ((rc = evFixedStr_(&cp, rec->hostSpec, sizeof(rec->hostSpec), "hostSpec", 0)))
        return rc;
    if (evNums_(&cp, "fd", {&rec->hostFactor, &rec->umask}, "%s offset[%d:%d]: hostFactor umask"))
        return ZUKE_EVENT_FORMAT;
    // The calls stand in the order of the fields on the line, and the chain stops at the first
    // that returns nonzero. A call that is moved or added here must match the place of its field
    // in writeJobNew, or the fields after it shift.
    if ((rc = evFixedStr_(&cp, rec->queue, sizeof(rec->queue), "queue", 1)) ||
        (rc = blankStr(&cp, &rec->resReq, "resReq")) ||
        (rc = evFixedStr_(&cp, rec->fromHost, sizeof(rec->fromHost), "fromHost", 1)) ||
        (rc = blankStr(&cp, &rec->cwd, "cwd")) || (rc = blankStr(&cp, &rec->chkpntDir, "chkpntDir")) ||
        (rc = blankStr(&cp, &rec->inFile, "inFile")) || (rc = blankStr(&cp, &rec->outFile, "outFile")) ||
        (rc = blankStr(&cp, &rec->errFile, "errFile")) ||
        (rc = blankStr(&cp, &rec->subHomeDir, "subHomeDir")) ||
        (rc = blankStr(&cp, &rec->jobFile, "jobFile")) ||
        (rc = evStrArray_(&cp, &rec->numAskedHosts, &rec->askedHosts,
                          "%s offset[%d:%d] numAskedHosts", "askedHosts")) ||
        (rc = blankStr(&cp, &rec->dependCond, "dependCond")) ||
        (rc = blankStr(&cp, &rec->preExecCmd, "preExecCmd")) ||
        (rc = blankStr(&cp, &rec->jobName, "jobName")) || (rc = blankStr(&cp, &rec->command, "command")) ||
        (rc = readTransfers(&cp, rec)) ||
        (rc = gatedStr(&cp, evAtLeast_(2.2), &rec->mailUser, "mailUser")) ||
        (rc = gatedStr(&cp, evAtLeast_(2.2), &rec->projectName, "projectName")))
        return rc;
    // Version 3.0 itself falls between the two flags: it has maxNumProcessors, schedHostType and
    // loginShell, but not yet timeEvent, userGroup, exceptList, options2 and idx.
    int at30 = evAtLeast_(3.0), above30 = evAbove_(3.0);
    if (at30 && (rec->options & OPT_DULM_PORT) &&
        evInts_(&cp, {&rec->dulmPort}, "%s offset[%d:%d]: dulmPort"))
        return ZUKE_EVENT_FORMAT;
    // A line older than 3.0 has no maximum of its own, so the maximum equals numProcessors. The
    // read below replaces this value when the field is there.
    rec->maxNumProcessors = rec->numProcessors;
    if (at30 && evInts_(&cp, {&rec->maxNumProcessors}, "%s offset[%d:%d]: maxNumProcessors"))
        return ZUKE_EVENT_FORMAT;
    if ((rc = gatedStr(&cp, at30, &rec->schedHostType, "schedHostType")) ||
        (rc = gatedStr(&cp, at30, &rec->loginShell, "loginShell")) ||
        (rc = gatedStr(&cp, above30, &rec->timeEvent, "timeEvent")) ||
        (rc = gatedStr(&cp, above30, &rec->userGroup, "userGroup")) ||
        (rc = gatedStr(&cp, above30, &rec->exceptList, "exceptList")))
        return rc;
    // options2 and idx do not move the cursor: the second dulmPort or the
    // quoted fields after them are found from where they began.
    *tail = 0;
    if (above30) {
        // A second pointer does the reading, so cp keeps the place where options2 began. The
        // distance covered goes out through tail: for the text ` 4 0 1234` the two numbers take
        // four characters, and tail becomes 4.
        const char *at = cp;
        int *fields[2] = {&rec->options2, &rec->idx};
        int got = 0;
        for (int *f : fields) {
            long long v;
            if (!evTakeNum_(&at, &v))
                break;
            *f = (int)v;
            got++;
        }
        if (got != 2)
            return evScanned_(&cp, got, 2, 0, "%s offset[%d:%d]: options2 idx");
        *tail = (int)(at - cp);
    }
    *cpp = cp;
    return 0;
}

// Needs rec->cwd to have been read already, because a line older than 9.1 gets a copy of it as
// subcwd. The other strings of the group become empty there, and the two job ids keep the values
// they had in the record.
static int readClusterIds(char **cp, struct jobNewLog *rec)
{
    int rc;
    if (!evAtLeast_(9.1)) {
        if ((rc = evEmptyStr_(&rec->srcCluster)) || (rc = evEmptyStr_(&rec->dstCluster)) ||
            (rc = evEmptyStr_(&rec->flow_id)) || (rc = evEmptyStr_(&rec->outdir)) ||
            (rc = evEmptyStr_(&rec->gdTmpls)) || (rc = evEmptyStr_(&rec->gdVmActions)))
            return rc;
        rec->subcwd = evStrdup_(rec->cwd != NULL ? rec->cwd : "");
        return rec->subcwd == NULL ? ZUKE_NO_MEM : 0;
    }
    if ((rc = blankStr(cp, &rec->srcCluster, "srcCluster")))
        return rc;
    if (evInt64_(cp, &rec->srcJobId, "%s offset[%d:%d] srcJobId"))
        return ZUKE_EVENT_FORMAT;
    if ((rc = blankStr(cp, &rec->dstCluster, "dstCluster")))
        return rc;
    if (evInt64_(cp, &rec->dstJobId, "%s offset[%d:%d] dstJobId"))
        return ZUKE_EVENT_FORMAT;
    if ((rc = blankStr(cp, &rec->flow_id, "flow_id")) || (rc = blankStr(cp, &rec->subcwd, "subcwd")) ||
        (rc = blankStr(cp, &rec->outdir, "outdir")) || (rc = blankStr(cp, &rec->gdTmpls, "gdTmpls")) ||
        (rc = blankStr(cp, &rec->gdVmActions, "gdVmActions")))
        return rc;
    return 0;
}

// The record must come in zeroed. Fields that a version does not carry, options2 and options4
// among them, are not all set here, yet their bits decide which later fields are read. After an
// error the record may be partly filled, and the caller releases it with free_jobNewLog.
int readJobNew(char *line, struct jobNewLog *rec)
{
    char *cp = line;
    int rc, tail;
    if ((rc = readFirstStretch(&cp, rec, &tail)))
        return rc;
    // The one use of tail: the cursor moves past options2 and idx to reach the port. The port is
    // read through a separate pointer, so the cursor stays in front of it, and the search for the
    // next quoted string passes over the number.
    if (evAtLeast_(3.1) && (rec->options2 & OPT2_DULM_PORT)) {
        cp += tail;
        if (*cp != '\0') {
            const char *at = cp;
            long long v;
            if (!evTakeNum_(&at, &v))
                return evScanned_(&cp, 0, 1, 0, "%s offset[%d:%d] dulmPort");
            rec->dulmPort = (int)v;
        }
    }
    // Only positive limits are scaled, so -1 and 0 keep their meaning. The division drops the
    // remainder: 2048 becomes 2 and 1500 becomes 1. It has to come before evCompleteSubmit_, which
    // is handed these limits.
    if (unitConversion(rec->options))
        for (int i : sizeLimits)
            if (rec->rLimits[i] > 0)
                rec->rLimits[i] /= 1024;
    int at40 = evAtLeast_(4.0), at60 = evAtLeast_(6.0);
    if ((rc = gatedStr(&cp, at40, &rec->inFileSpool, "inFileSpool")) ||
        (rc = gatedStr(&cp, at40, &rec->commandSpool, "commandSpool")) ||
        (rc = gatedStr(&cp, at40, &rec->jobSpoolDir, "jobSpoolDir")))
        return rc;
    // The default is set first and the read overwrites it when the version has the field. The same
    // pattern serves the thread limit, warningTimePeriod, SLArunLimit, runtimeEstimation and
    // migThreshold below.
    rec->userPriority = -1;
    if (at40 && evInts_(&cp, {&rec->userPriority}, "%s offset[%d:%d] userPriority"))
        return ZUKE_EVENT_FORMAT;
    int o2 = rec->options2;
    if ((rc = gatedStr(&cp, evAtLeast_(5.0) && (o2 & OPT2_RSV), &rec->rsvId, "rsvId")) ||
        (rc = evEmptyStr_(&rec->jobGroup)) || (rc = evEmptyStr_(&rec->sla)))
        return rc;
    if (at60 && (o2 & OPT2_JOB_GROUP)) {
        // The field already holds the heap copy of an empty string made above, which would leak if
        // the read simply replaced the pointer. It is set to null so that a failed read does not
        // leave a pointer to freed memory in the record.
        evFree_(rec->jobGroup);
        rec->jobGroup = NULL;
        if ((rc = blankStr(&cp, &rec->jobGroup, "jobGroup")))
            return rc;
    }
    if (at60 && (o2 & OPT2_SLA)) {
        evFree_(rec->sla);
        rec->sla = NULL;
        if ((rc = blankStr(&cp, &rec->sla, "sla")))
            return rc;
    }
    rec->rLimits[ZUK_RLIM_THREAD] = -1;
    if (at60 && evInts_(&cp, {&rec->rLimits[ZUK_RLIM_THREAD]},
                        "%s offset[%d:%d] rLimits[ZOR_RLIMIT_THREAD]"))
        return ZUKE_EVENT_FORMAT;
    if ((rc = gatedStr(&cp, at60 && (o2 & OPT2_EXTSCHED), &rec->extsched, "extsched")) ||
        (rc = gatedStr(&cp, at60 && (o2 & OPT2_WARNING_ACTION), &rec->warningAction,
                       "warningAction")))
        return rc;
    rec->warningTimePeriod = -1;
    if (at60 && (o2 & OPT2_WARNING_TIME) &&
        evInts_(&cp, {&rec->warningTimePeriod}, "%s offset[%d:%d]: warningTimePeriod"))
        return ZUKE_EVENT_FORMAT;
    rec->SLArunLimit = -1;
    if (at60 && evInts_(&cp, {&rec->SLArunLimit}, "%s offset[%d:%d]: SLArunLimit"))
        return ZUKE_EVENT_FORMAT;
    // The option bit alone opens this gate, with no test of the version. That is why beforeLicense
    // must drop the strings an older reader does not read: the first one left in between would be
    // taken for licenseProject.
    if ((rc = gatedStr(&cp, o2 & OPT2_LICENSE_PROJECT, &rec->licenseProject, "licenseProject")))
        return rc;
    // Versions are compared as decimal numbers, so 7.02, 7.03, 7.04 and 7.06 are rising steps and
    // 7.1 lies above them all. A new gate has to be chosen with that order in mind.
    int at70 = evAtLeast_(7.0), at702 = evAtLeast_(7.02), at703 = evAtLeast_(7.03);
    if (at70 && evInts_(&cp, {&rec->options3}, "%s offset[%d:%d] options3"))
        return ZUKE_EVENT_FORMAT;
    if ((rc = gatedStr(&cp, at70, &rec->app, "app")) ||
        (rc = gatedStr(&cp, at702, &rec->postExecCmd, "postExecCmd")))
        return rc;
    rec->runtimeEstimation = -1;
    if (at702 && evInts_(&cp, {&rec->runtimeEstimation}, "%s offset[%d:%d] runtimeEstimation"))
        return ZUKE_EVENT_FORMAT;
    if ((rc = gatedStr(&cp, at703, &rec->requeueEValues, "requeueEValues")))
        return rc;
    rec->migThreshold = -1;
    if (at703 && (evInts_(&cp, {&rec->initChkpntPeriod}, "%s offset[%d:%d] initChkpntPeriod") ||
                  evInts_(&cp, {&rec->migThreshold}, "%s offset[%d:%d] migThreshold")))
        return ZUKE_EVENT_FORMAT;
    int at706 = evAtLeast_(7.06);
    if ((rc = gatedStr(&cp, evAtLeast_(7.04), &rec->notifyCmd, "notifyCmd")) ||
        (rc = gatedStr(&cp, at706, &rec->jobDescription, "jobDescription")))
        return rc;
    if (at706 && (rc = evReadSubmitExt_(&cp, &rec->submitExt, EV_AFTER_BLANK)))
        return rc;
    // Records of 8.3 carry no options4.
    int is83 = evAtLeast_(8.3) && !evAbove_(8.3);
    if (evAtLeast_(8.02) && !is83 &&
        evInts_(&cp, {&rec->options4}, "%s offset[%d:%d] options4"))
        return ZUKE_EVENT_FORMAT;
    // When options4 was not on the line this is the value the record came in with. In a zeroed
    // record the gates below that test its bits therefore stay closed.
    int o4 = rec->options4;
    if ((o4 & OPT4_ASKED_CLUSTERS) &&
        (rc = evStrArray_(&cp, &rec->numAskedClusters, &rec->askedClusters,
                          "%s offset[%d:%d] numAskedClusters", "askedClusters")))
        return rc;
    if ((rc = readClusterIds(&cp, rec)))
        return rc;
    if (evAtLeast_(9.11)) {
        struct networkReq *net = &rec->network;
        if (evInts_(&cp, {&net->options, &net->nInstance, &net->nProtocol},
                    "%s offset[%d:%d] network options nInstance nProtocol"))
            return ZUKE_EVENT_FORMAT;
        if ((rc = blankStr(&cp, &net->protocols, "protocols")))
            return rc;
    }
    int at913 = evAtLeast_(9.13);
    if ((rc = gatedStr(&cp, at913, &rec->allocHostfilePath, "allocHostfilePath")))
        return rc;
    rec->allocHosts = NULL;
    if (at913 && (rc = evReadAllocHosts_(&cp, &rec->allocHosts)))
        return rc;
    if (at913 && (o4 & OPT4_STAGE_IN) &&
        (rc = evReadStinFiles_(&cp, &rec->nStinFile, &rec->stinFile, EV_AFTER_BLANK)))
        return rc;
    if ((rc = gatedStr(&cp, at913 && (o4 & OPT4_DATA_GROUP), &rec->dataGrp, "dataGrp")))
        return rc;
    // Runs only now because it needs submitExt, the scaled size limits and the thread limit, all
    // of which are settled above. It may replace projectName, hence the address of the field.
    if ((rc = evCompleteSubmit_(rec->submitExt, &rec->projectName, rec->rLimits, rec->rLimits64)))
        return rc;
    if (evAtLeast_(10.108) && (o4 & OPT4_EXCLUDE_GROUPS)) {
        rc = evStrArray_(&cp, &rec->numExcludeUsrGroups, &rec->excludeUsrGroups,
                         "%s offset[%d:%d] numExcludeUsrGroups", "excludeUsrGroups");
        // A negative count is turned into 0, so that code looping over the groups can rely on the
        // count. An error from the list itself is passed on by the return below.
        if (rc == 0 && rec->numExcludeUsrGroups < 0)
            rec->numExcludeUsrGroups = 0;
    }
    return rc;
}

// The limits as written: from the 64-bit values, size limits in KB
// unless the job asks otherwise; a product past 32 bits is written -1.
static void limitsOut(const struct jobNewLog *rec, int *out)
{
    // The 32-bit rLimits are not consulted for output. Code that changes a limit before writing
    // has to change rLimits64, or the line will carry the old value.
    evLimitsOut_(rec->rLimits64, out);
    if (!unitConversion(rec->options))
        return;
    for (int i : sizeLimits) {
        // Widened before the multiplication, so the product itself cannot overflow. A value of 2
        // becomes 2048; 2097151 gives 2147482624 and still fits; 2097152 gives 2147483648, one
        // more than INT_MAX, and is written as -1.
        int64_t kb = (int64_t)out[i] * 1024;
        if (out[i] > 0)
            out[i] = kb > INT_MAX ? -1 : (int)kb;
    }
}

// The string fields whose line feeds the writer removes in the record.
static void flatten(struct jobNewLog *rec)
{
    // A record takes one line in the log, so a line feed inside a string would cut it in two. The
    // change is made in the caller's strings, which is why the writers take a record that is not
    // const. A new free-text field belongs in this list.
    char *fields[] = {rec->resReq, rec->dependCond, rec->preExecCmd, rec->command,
                      rec->mailUser, rec->timeEvent, rec->postExecCmd, rec->requeueEValues,
                      rec->flow_id, rec->network.protocols};
    for (char *f : fields)
        subNewLine_(f);
}

// Which strings before licenseProject a line of the given version carries:
// the spooled files (all three or none) and the options2 bits of the
// others. A reader takes licenseProject, whatever its version, from the
// first string after those its version reads, so a line of an older
// version that carries licenseProject leaves out the strings that version
// passes over; it reads them as empty strings all the same.
static void beforeLicense(const char *version, int o2, int *spool, int *o2Strings)
{
    *spool = 1;
    *o2Strings = o2;
    // Without a version, or without a licenseProject on the line, nothing is left out: the spooled
    // files are written and the bits pass through unchanged.
    if (version == NULL || !(o2 & OPT2_LICENSE_PROJECT))
        return;
    double v = getEventLogVersionNumber(version);
    // For version 3.5 all three tests hold, so the spooled files, rsvId and the four strings of
    // 6.0 are dropped. For 5.0 only the last test holds. Numbers need no such care, since they
    // cannot be taken for a quoted string.
    if (!evAtLeast_(v, 4.0))
        *spool = 0;
    if (!evAtLeast_(v, 5.0))
        *o2Strings &= ~OPT2_RSV;
    if (!evAtLeast_(v, 6.0))
        *o2Strings &= ~(OPT2_JOB_GROUP | OPT2_SLA | OPT2_EXTSCHED | OPT2_WARNING_ACTION);
}

// Field order and option bits must mirror readJobNew. The limits, the cleaned strings and the
// choice of strings are settled before the first field goes out. After an error the output may
// already hold part of the line.
int writeJobNew(evOut_ *fp, struct jobNewLog *rec, const char *version)
{
    int lim[ZUK_RLIM_NLIMITS], rc, spool, s2;
    limitsOut(rec, lim);
    flatten(rec);
    beforeLicense(version, rec->options2, &spool, &s2);
    if ((rc = evPutf_(fp, " %d %d %d %d %d %d %d %d %d %d", rec->jobId, rec->userId, rec->options,
                      rec->numProcessors, rec->submitTime, rec->beginTime, rec->termTime,
                      rec->sigValue, rec->chkpntPeriod, rec->restartPid)) ||
        (rc = evPutStr_(fp, rec->userName)))
        return rc;
    // Leaves out the thread limit, as readFirstStretch expects. It goes out after sla, from the
    // same array.
    for (int i = 0; i < ZUK_RLIM_THREAD; i++)
        if ((rc = evPutf_(fp, " %d", lim[i])))
            return rc;
    if ((rc = evPutStr_(fp, rec->hostSpec)) ||
        (rc = evPutf_(fp, " %6.2f %d", rec->hostFactor, rec->umask)) ||
        (rc = evPutStrs_(fp, {rec->queue, rec->resReq, rec->fromHost, rec->cwd, rec->chkpntDir,
                           rec->inFile, rec->outFile, rec->errFile, rec->subHomeDir,
                           rec->jobFile})) ||
        (rc = evPutStrList_(fp, rec->numAskedHosts, rec->askedHosts)) ||
        (rc = evPutStrs_(fp, {rec->dependCond, rec->preExecCmd, rec->jobName, rec->command})) ||
        (rc = evPutf_(fp, " %d", rec->nxf)))
        return rc;
    // Each options number is followed by a blank and a further string, the last one by mailUser.
    // stripDigit4JobNew relies on this, since it refuses a number with nothing after it.
    for (int i = 0; i < rec->nxf; i++)
        if ((rc = evPutStr_(fp, rec->xf[i].subFn)) || (rc = evPutStr_(fp, rec->xf[i].execFn)) ||
            (rc = evPutf_(fp, " %d", rec->xf[i].options)))
            return rc;
    int o2 = rec->options2, o4 = rec->options4;
    // The bits in s2 decide which strings before licenseProject are written, while the options2
    // number itself goes out unchanged from o2. An older reader may thus see a bit whose string is
    // absent, but its version gate keeps it from looking for the string. Both dulmPort places are
    // filled from the one field.
    if ((rc = evPutStr_(fp, rec->mailUser)) || (rc = evPutProject_(fp, rec->projectName)) ||
        ((rec->options & OPT_DULM_PORT) && (rc = evPutf_(fp, " %d", rec->dulmPort))) ||
        (rc = evPutf_(fp, " %d", rec->maxNumProcessors)) ||
        (rc = evPutStrs_(fp, {rec->schedHostType, rec->loginShell, rec->timeEvent, rec->userGroup,
                           rec->exceptList})) ||
        (rc = evPutf_(fp, " %d %d", o2, rec->idx)) ||
        ((o2 & OPT2_DULM_PORT) && (rc = evPutf_(fp, " %d", rec->dulmPort))) ||
        (spool && (rc = evPutStrs_(fp, {rec->inFileSpool, rec->commandSpool, rec->jobSpoolDir}))) ||
        (rc = evPutf_(fp, " %d", rec->userPriority)) ||
        (rc = evPutIf_(fp, s2 & OPT2_RSV, rec->rsvId)) ||
        (rc = evPutIf_(fp, s2 & OPT2_JOB_GROUP, rec->jobGroup)) ||
        (rc = evPutIf_(fp, s2 & OPT2_SLA, rec->sla)) ||
        (rc = evPutf_(fp, " %d", lim[ZUK_RLIM_THREAD])) ||
        (rc = evPutIf_(fp, s2 & OPT2_EXTSCHED, rec->extsched)) ||
        (rc = evPutIf_(fp, s2 & OPT2_WARNING_ACTION, rec->warningAction)) ||
        ((o2 & OPT2_WARNING_TIME) && (rc = evPutf_(fp, " %d", rec->warningTimePeriod))) ||
        (rc = evPutf_(fp, " %d", rec->SLArunLimit)) ||
        (rc = evPutIf_(fp, o2 & OPT2_LICENSE_PROJECT, rec->licenseProject)) ||
        (rc = evPutf_(fp, " %d", rec->options3)) || (rc = evPutStrs_(fp, {rec->app, rec->postExecCmd})) ||
        (rc = evPutf_(fp, " %d", rec->runtimeEstimation)) ||
        (rc = evPutStr_(fp, rec->requeueEValues)) ||
        (rc = evPutf_(fp, " %d %d", rec->initChkpntPeriod, rec->migThreshold)) ||
        (rc = evPutStrs_(fp, {rec->notifyCmd, rec->jobDescription})) ||
        (rc = evPutSubmitExt_(fp, rec->submitExt)) || (rc = evPutf_(fp, " %d", o4)) ||
        (rc = evPutStrList_(fp, rec->numAskedClusters, rec->askedClusters)) ||
        (rc = evPutStr_(fp, rec->srcCluster)) ||
        (rc = evPutf_(fp, " %lld", (long long)rec->srcJobId)) ||
        (rc = evPutStr_(fp, rec->dstCluster)) ||
        (rc = evPutf_(fp, " %lld", (long long)rec->dstJobId)) ||
        (rc = evPutStrs_(fp, {rec->flow_id, rec->subcwd, rec->outdir, rec->gdTmpls,
                           rec->gdVmActions})) ||
        (rc = evPutf_(fp, " %d %d %d", rec->network.options, rec->network.nInstance,
                      rec->network.nProtocol)) ||
        (rc = evPutStr_(fp, rec->network.protocols != NULL ? rec->network.protocols : "")) ||
        (rc = evPutStr_(fp, rec->allocHostfilePath)) ||
        (rc = evPutAllocHosts_(fp, rec->allocHosts)) ||
        ((o4 & OPT4_STAGE_IN) && (rc = evPutStinFiles_(fp, rec->nStinFile, rec->stinFile))) ||
        (rc = evPutIf_(fp, o4 & OPT4_DATA_GROUP, rec->dataGrp)))
        return rc;
    // The last field of the line, and the last the reader looks for, so a reader older than 10.108
    // can stop before it without losing its place.
    if ((o4 & OPT4_EXCLUDE_GROUPS) &&
        (rc = evPutStrList_(fp, rec->numExcludeUsrGroups, rec->excludeUsrGroups)))
        return rc;
    return evPutf_(fp, "\n");
}

// The heap strings of the record, for its release and its copy.
static char *jobNewLog::*const newHeapStrings[] = {
    &jobNewLog::resReq, &jobNewLog::cwd, &jobNewLog::chkpntDir, &jobNewLog::inFile,
    &jobNewLog::outFile, &jobNewLog::errFile, &jobNewLog::inFileSpool, &jobNewLog::commandSpool,
    &jobNewLog::jobSpoolDir, &jobNewLog::subHomeDir, &jobNewLog::jobFile,
    &jobNewLog::dependCond, &jobNewLog::timeEvent, &jobNewLog::jobName, &jobNewLog::command,
    &jobNewLog::preExecCmd, &jobNewLog::mailUser, &jobNewLog::projectName,
    &jobNewLog::schedHostType, &jobNewLog::loginShell, &jobNewLog::userGroup,
    &jobNewLog::exceptList, &jobNewLog::rsvId, &jobNewLog::jobGroup, &jobNewLog::extsched,
    &jobNewLog::warningAction, &jobNewLog::sla, &jobNewLog::licenseProject, &jobNewLog::app,
    &jobNewLog::postExecCmd, &jobNewLog::requeueEValues, &jobNewLog::notifyCmd,
    &jobNewLog::jobDescription, &jobNewLog::srcCluster, &jobNewLog::dstCluster,
    &jobNewLog::flow_id, &jobNewLog::subcwd, &jobNewLog::outdir, &jobNewLog::gdTmpls,
    &jobNewLog::gdVmActions, &jobNewLog::allocHostfilePath, &jobNewLog::dataGrp,
};

// Each pointer is cleared after its release, so these strings are not freed twice if the record is
// released again. A new heap string has to be added to newHeapStrings, which serves both this
// function and the copy.
void free_jobNewLog(struct jobNewLog *rec)
{
    for (char *jobNewLog::*f : newHeapStrings) {
        evFree_(rec->*f);
        rec->*f = NULL;
    }
    evFreeSubmitLists_(rec);
}

// What dst held before is overwritten without being released, so it must not own anything. On
// ZUKE_NO_MEM the copy is incomplete but holds no string of src from the table, and the caller can
// release it with free_jobNewLog.
int cpJobNewEvent(struct jobNewLog *dst, const struct jobNewLog *src)
{
    if (dst == NULL || src == NULL)
        return -1;
    *dst = *src;
    // The assignment above also copied the string pointers. They are cleared before anything can
    // fail, or releasing dst would free strings that belong to src.
    for (char *jobNewLog::*f : newHeapStrings)
        dst->*f = NULL;
    int ok = evCopySubmitLists_(dst, src);
    for (char *jobNewLog::*f : newHeapStrings) {
        // These two, and the protocols, are never null in a copy.
        int empty = f == &jobNewLog::allocHostfilePath || f == &jobNewLog::dataGrp;
        const char *from = src->*f != NULL ? src->*f : empty ? "" : NULL;
        // A failed copy is noted and the loop goes on, so every field ends up either null or a
        // string of its own.
        if (from != NULL && (dst->*f = evStrdup_(from)) == NULL)
            ok = 0;
    }
    return ok ? 0 : ZUKE_NO_MEM;
}

// The stream forms: the fields made in a line buffer of the call's own.
int writeJobNew(FILE *fp, struct jobNewLog *rec)
{
    // The null version selects the newest layout in beforeLicense. The cast makes it a pointer
    // argument, as a bare NULL may have an integer type.
    return evStreamForm_(fp, writeJobNew, rec, (const char *)NULL);
}
