// JOB_FINISH: a finished job's whole submission, its hosts, usage and exit,
// then behind version gates the usage per host, the forwarding fields, the
// allocations, energy counters, GPU usage (merged into the host usage) and
// extension lists. TASK_FINISH carries the same head up to the application
// profile and then the task's fields. One pass with one cursor; the long
// lists (hosts, host usage, slots, GPU entries) are read in linear time.
#include "zuk.evjobfinish.h"
#include "zuk.evfield.h"
#include "zuk.evjobstart.h"
#include "zuk.evjobstatus.h"
#include "lib.misc.h"
#include "zuk.util.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>

// Lengths here count characters without the terminator. A project name of 70 characters goes out
// in the head as its first 59, and readJobFinish puts the whole name back when the submitExt pairs
// hold one.
static const size_t PROJECT_NAME_CUT = 59;      // what the line keeps of a longer one
// An id of 119 characters stays in the head. One of 120 leaves an empty text there and goes out
// behind lastResizeTime, where readLongRsvId takes it up.
static const size_t LONG_RSV_ID = 120;          // from this length on, rsvId goes last
// Room includes a terminator, so a host name of 255 characters is taken and one of 256 is refused.
static const size_t HOST_NAME_ROOM = 256;
static const char instanceIdsKey[] = "instanceIds";

// The field member points at the record's own pointer, so that evHeapStr_ can store the new string
// there. The label names the field to evHeapStr_.
struct strField {
    char **field;
    const char *label;
};

// The list must name the fields in their order on the line. The first failure stops the read, and
// strings read before it stay in the record for freeJobFinishLog.
static int readStrs(char **cp, std::initializer_list<strField> fields)
{
    for (const strField &f : fields) {
        int rc = evHeapStr_(cp, f.field, f.label, EV_AFTER_QUOTE);
        if (rc != 0)
            return rc;
    }
    return 0;
}

// The strings a closed gate leaves empty; one read already is replaced.
static int setEmpty(std::initializer_list<char **> fields)
{
    for (char **f : fields) {
        // The old value is freed first, so on entry a field must hold NULL or a string the record
        // owns, not uninitialised memory.
        evFree_(*f);
        if ((*f = evStrdup_("")) == NULL)
            return ZUKE_NO_MEM;
    }
    return 0;
}

// One number with the cursor left right behind it (no blank passed over).
static int readTight(char **cp, int *field, const char *literal)
{
    // The scan runs on a local cursor and *cp moves after a success, so a missing number leaves
    // the caller's position where it was.
    const char *at = *cp;
    long long v;
    if (!evTakeNum_(&at, &v))
        return evScanned_(cp, 0, 1, 0, literal);
    *field = (int)v;
    *cp = (char *)at;
    return 0;
}

// With expand set, a packed host list is unpacked in place, so both the count and the array may
// change. This mirrors writeHead, which puts askedHosts name by name but sends execHosts through
// evPutHostList_.
static int readFinishHosts(char **cp, int *count, char ***hosts, const char *countLiteral,
                        const char *label, int expand)
{
    int rc = evStrArray_(cp, count, hosts, countLiteral, label);
    // The condition groups as (rc != 0 || !expand): a failed read hands back its own rc, and a
    // list that is not to be expanded hands back 0.
    return rc != 0 || !expand ? rc : uncompressHostList(count, hosts);
}

static int readUsage(char **cp, struct jobFinishLog *rec)
{
    int n = 0;
    // str2zorRu gives the number of fields it converted and, in n, the characters they took.
    // evScanned_ holds the first against 19 and moves the cursor by the second.
    int got = str2zorRu(*cp, &rec->zorRusage, &n);
    if (evScanned_(cp, got, 19, n,
                   "%s offset[%d:%d]: zorRusage 19 fields: utime stime maxrss ixrss ismrss "
                   "idrss isrss minflt majflt nswap inblock oublock ioch msgsnd msgrcv "
                   "nsignals nvcsw nivcsw exutime"))
        return ZUKE_EVENT_FORMAT;
    // cpuTime is not on the line but derived: 1.5 user and 0.5 system seconds make 2.0. A negative
    // sum, as from -1 and -1, is stored as 0.
    double sum = rec->zorRusage.utime + rec->zorRusage.stime;
    rec->cpuTime = sum < 0 ? 0.0f : (float)sum;
    return 0;
}

// The head both finish lines share, through the application profile;
// TASK_FINISH takes an empty queue.
static int readHead(char **cp, struct jobFinishLog *rec, int eventTime, int queueNonEmpty)
{
    // The steps below assign rc inside || chains, so the first nonzero result ends the read and is
    // returned. The order of the chains is the order of the fields on the line and cannot be
    // changed alone.
    int rc;
    if ((rc = evInts_(cp,
                      {&rec->jobId, &rec->userId, &rec->options, &rec->numProcessors,
                       &rec->submitTime, &rec->beginTime, &rec->termTime, &rec->startTime},
                      "%s offset[%d:%d]: First 8 fields: jobId userId options numProcessors "
                      "submitTime beginTime termTime startTime")) ||
        (rc = evFixedStr_(cp, rec->userName, sizeof rec->userName, "userName", 1)) ||
        (rc = evFixedStr_(cp, rec->queue, sizeof rec->queue, "queue", queueNonEmpty)) ||
        (rc = readStrs(cp, {{&rec->resReq, "resReq"},
                            {&rec->dependCond, "dependCond"},
                            {&rec->preExecCmd, "preExecCmd"}})) ||
        (rc = evFixedStr_(cp, rec->fromHost, sizeof rec->fromHost, "fromHost", 1)) ||
        (rc = readStrs(cp, {{&rec->cwd, "cwd"},
                            {&rec->inFile, "inFile"},
                            {&rec->outFile, "outFile"},
                            {&rec->errFile, "errFile"},
                            {&rec->jobFile, "jobFile"}})) ||
        (rc = readFinishHosts(cp, &rec->numAskedHosts, &rec->askedHosts,
                           "%s offset[%d:%d]: numAskedHosts", "askedHosts", 0)) ||
        (rc = readFinishHosts(cp, &rec->numExHosts, &rec->execHosts,
                           "%s offset[%d:%d]: numExHosts", "execHosts", 1)))
        return rc;
    // The format has one letter for each field: d for the int jStatus, f for the float hostFactor.
    // The letters must match the types of the pointers, as readEnergy does with g for its doubles.
    if (evNums_(cp, "df", {&rec->jStatus, &rec->hostFactor}, "%s offset[%d:%d]: jStatus hostFactor"))
        return ZUKE_EVENT_FORMAT;
    // The end time has no field of its own here; the time of the event, which the caller took from
    // the line header, stands for it.
    rec->endTime = eventTime;
    if ((rc = readStrs(cp, {{&rec->jobName, "jobName"}, {&rec->command, "command"}})) ||
        (rc = readUsage(cp, rec)))
        return rc;
    // A 2.2 line still has these fields read, which moves the cursor past them, although the
    // branch for lines before 3.0 then replaces their values.
    if (evAtLeast_(2.2) &&
        ((rc = readStrs(cp, {{&rec->mailUser, "mailUser"}, {&rec->projectName, "projectName"}})) ||
         (rc = evInts_(cp, {&rec->exitStatus}, "%s offset[%d:%d]: exitStatus"))))
        return rc;
    if (evAtLeast_(3.0)) {
        if ((rc = evInts_(cp, {&rec->maxNumProcessors}, "%s offset[%d:%d]: maxNumProcessors")) ||
            (rc = readStrs(cp, {{&rec->loginShell, "loginShell"}})))
            return rc;
    } else {
        // Lines before 3.0 carry the mail user, project and exit status
        // in a form that is not kept.
        rec->exitStatus = 0;
        // Older lines give no maximum, so the number of processors asked for serves as both: a job
        // with 4 gets a maximum of 4.
        rec->maxNumProcessors = rec->numProcessors;
        if ((rc = setEmpty({&rec->mailUser, &rec->projectName, &rec->loginShell})))
            return rc;
    }
    // A line of exactly 3.0 has the login shell but not these fields. On such a line timeEvent
    // becomes empty, while idx, maxRMem and maxRSwap stay as the caller handed them in.
    if (evAbove_(3.0)) {
        if ((rc = readStrs(cp, {{&rec->timeEvent, "timeEvent"}})) ||
            (rc = evInts_(cp, {&rec->idx}, "%s offset[%d:%d]: idx")) ||
            (rc = evLongs_(cp, {&rec->maxRMem, &rec->maxRSwap},
                            "%s offset[%d:%d]: maxRMem maxRSwap")))
            return rc;
    } else if ((rc = setEmpty({&rec->timeEvent}))) {
        return rc;
    }
    // evAtLeast_ lets the named version in and evAbove_ does not. A 5.0 line therefore has its two
    // spool names read, while rsvId and sla come out empty.
    if ((rc = evAtLeast_(4.0) ? readStrs(cp, {{&rec->inFileSpool, "inFileSpool"},
                                              {&rec->commandSpool, "commandSpool"}})
                              : setEmpty({&rec->inFileSpool, &rec->commandSpool})) ||
        (rc = evAbove_(5.0) ? readStrs(cp, {{&rec->rsvId, "rsvId"}}) : setEmpty({&rec->rsvId})) ||
        (rc = evAtLeast_(6.0) ? readStrs(cp, {{&rec->sla, "sla"}}) : setEmpty({&rec->sla})))
        return rc;
    // The same gate is tested several times from here on because numbers and strings alternate on
    // the line, and each must be taken in its place.
    if (evAtLeast_(6.0) &&
        (rc = evInts_(cp, {&rec->exceptMask}, "%s offset[%d:%d]: exceptMask")))
        return rc;
    if (evAtLeast_(6.0)) {
        if ((rc = readStrs(cp, {{&rec->additionalInfo, "additionalInfo"}})) ||
            (rc = evInts_(cp, {&rec->exitInfo}, "%s offset[%d:%d]: exitInfo")))
            return rc;
    } else if ((rc = setEmpty({&rec->additionalInfo}))) {
        return rc;
    }
    // The -1 stands for lines older than 6.0; on later ones the number read replaces it.
    rec->warningTimePeriod = -1;
    if (evAtLeast_(6.0)) {
        if ((rc = readStrs(cp, {{&rec->warningAction, "warningAction"}})) ||
            (rc = evInts_(cp, {&rec->warningTimePeriod}, "%s offset[%d:%d]: warningTimePeriod")))
            return rc;
    } else if ((rc = setEmpty({&rec->warningAction}))) {
        return rc;
    }
    if ((rc = evAtLeast_(6.0) ? readStrs(cp, {{&rec->chargedSAAP, "chargedSAAP"}})
                              : setEmpty({&rec->chargedSAAP})) ||
        (rc = evAbove_(6.0) ? readStrs(cp, {{&rec->licenseProject, "licenseProject"}})
                            : setEmpty({&rec->licenseProject})))
        return rc;
    // The application profile closes the shared head. The cursor now stands where readJobTail goes
    // on for a job and readTaskFinish for a task.
    return evAtLeast_(7.0) ? readStrs(cp, {{&rec->app, "app"}}) : setEmpty({&rec->app});
}

// The long reservation id: an empty text keeps the one read before.
static int readLongRsvId(char **cp, struct jobFinishLog *rec)
{
    // The text is owned here until it is either freed or moved into the record.
    char *text = NULL;
    int rc = evHeapStr_(cp, &text, "longer reservation ID", EV_AFTER_QUOTE);
    if (rc != 0)
        return rc;
    // writeJobFinish puts an empty text here for ids shorter than LONG_RSV_ID, whose value
    // readHead has taken already.
    if (*text == '\0') {
        evFree_(text);
        return 0;
    }
    // The head's text is released before the pointer is replaced; text then belongs to the record
    // without a further copy.
    evFree_(rec->rsvId);
    rec->rsvId = text;
    return 0;
}

static int readSubmitExt(char **cp, struct jobFinishLog *rec)
{
    int count = 0, rc;
    if ((rc = evCount_(cp, &count, "%s offset[%d:%d] submitExt")))
        return rc;
    // The list starts as NULL and add_pair2submit_ext gets its address. With a count of zero the
    // loop does not run and the record keeps NULL.
    rec->submitExt = NULL;
    for (int i = 0; i < count; i++) {
        int key = 0;
        char *value = NULL;
        if ((rc = evInts_(cp, {&key}, "%s offset[%d:%d] key")) ||
            (rc = evHeapStr_(cp, &value, "value", EV_AFTER_QUOTE)))
            return rc;
        add_pair2submit_ext(&rec->submitExt, key, value);
        // The list keeps no failure of its own: a pair it did not take is
        // a pair lost, so it is looked for.
        const char *kept = get_pairFromSubmit_ext(rec->submitExt, key);
        // A missing key or a different text under it is reported as memory run out. The comparison
        // needs value, so it must come before the free.
        rc = kept == NULL || strcmp(kept, value) != 0 ? ZUKE_NO_MEM : 0;
        // Freeing ahead of the return covers both outcomes, so a failed pair does not leave its
        // text behind.
        evFree_(value);
        if (rc != 0)
            return rc;
    }
    return 0;
}

// Reads what lies between the application profile and the host usage, with gates that rise from
// 7.02 to 7.06. A line of 7.03, for example, yields requeueEValues but gets an empty notifyCmd and
// jobDescription.
static int readJobTail(char **cp, struct jobFinishLog *rec)
{
    int rc;
    if ((rc = evAtLeast_(7.02) ? readStrs(cp, {{&rec->postExecCmd, "postExecCmd"}})
                               : setEmpty({&rec->postExecCmd})))
        return rc;
    // Set ahead of the gate, so a line before 7.02 ends with -1 instead of a value left from
    // earlier use of the record.
    rec->runtimeEstimation = -1;
    if (evAtLeast_(7.02) &&
        (rc = evInts_(cp, {&rec->runtimeEstimation}, "%s offset[%d:%d]: runtimeEstimation")))
        return rc;
    if ((rc = evAtLeast_(7.02) ? readStrs(cp, {{&rec->jgroup, "jgroup"}})
                               : setEmpty({&rec->jgroup})) ||
        (rc = evAtLeast_(7.03) ? readStrs(cp, {{&rec->requeueEValues, "requeueEValues"}})
                               : setEmpty({&rec->requeueEValues})))
        return rc;
    // On older lines notifyCmd becomes empty, while options2 and lastResizeTime are left as the
    // caller set them.
    if (evAtLeast_(7.04)) {
        if ((rc = evInts_(cp, {&rec->options2}, "%s offset[%d:%d]: options2")) ||
            (rc = readStrs(cp, {{&rec->notifyCmd, "notifyCmd"}})) ||
            (rc = evInts_(cp, {&rec->lastResizeTime}, "%s offset[%d:%d]: lastResizeTime")))
            return rc;
    } else if ((rc = setEmpty({&rec->notifyCmd}))) {
        return rc;
    }
    // This has to follow readHead, since it replaces the rsvId the head has set. Lines before 7.05
    // keep the head's value.
    if (evAtLeast_(7.05) && (rc = readLongRsvId(cp, rec)))
        return rc;
    // submitExt must be set on this path too, because readJobFinish looks for the long project
    // name in it whatever the version of the line.
    if (!evAtLeast_(7.06)) {
        rec->submitExt = NULL;
        return setEmpty({&rec->jobDescription});
    }
    if ((rc = readStrs(cp, {{&rec->jobDescription, "jobDescription"}})))
        return rc;
    return readSubmitExt(cp, rec);
}

// One entry is a bare, unquoted host name, four numbers, a count of pairs and then the quoted
// pairs. The name and numbers are scanned with a local cursor, which keeps the work proportional
// to the entry's own length.
static int readHostUsage(char **cp, struct hostRusage *host)
{
    static const char literal[] = "%s offset[%d:%d] host name mem swap utime stime";
    const char *at = *cp, *word;
    size_t len = evTakeWord_(&at, &word);
    // A length of 0 means that no word is left. Both this and a name too long count as none of the
    // five fields read.
    if (len == 0 || len >= HOST_NAME_ROOM)
        return evScanned_(cp, 0, 5, 0, literal);
    long long v[4];
    // The name counts as the first field, so a missing swap value, at i = 1, is reported as 2 of 5
    // fields.
    for (int i = 0; i < 4; i++)
        if (!evTakeNum_(&at, &v[i]))
            return evScanned_(cp, i + 1, 5, 0, literal);
    // The word points into the line and has no terminator of its own, so it is copied by length.
    // The copy waits until the four numbers are there, which leaves nothing to release when one is
    // missing.
    if ((host->name = evStrndup_(word, len)) == NULL)
        return ZUKE_NO_MEM;
    host->mem = evClampInt_(v[0]);
    host->swap = evClampInt_(v[1]);
    host->utime = evClampInt_(v[2]);
    host->stime = evClampInt_(v[3]);
    // With 5 of 5 fields this call is there to move the caller's cursor over what the local one
    // has scanned; the result is not needed.
    evScanned_(cp, 5, 5, (int)(at - *cp), literal);
    int pairs = 0, rc;
    // A count of zero or less returns rc, which is then 0: the entry is complete and has no
    // extInfo. This is the form writeJobFinish puts out.
    if ((rc = evCount_(cp, &pairs, "%s offset[%d:%d] number of hostExtendInfo")) || pairs <= 0)
        return rc;
    // The pair array must exist before the loop, which stores the strings straight into its
    // entries.
    if (allocHostPairs_(host, pairs) != 0)
        return ZUKE_NO_MEM;
    for (int k = 0; k < pairs; k++) {
        struct param_entry *e = &host->extInfo->param[k];
        if ((rc = readStrs(cp, {{&e->key, "hostExtendInfoPKVPs.key"},
                                {&e->value, "hostExtendInfoPKVPs.value"}})))
            return rc;
    }
    return 0;
}

// The array allocated here is used again by readAllocations, which hands it to readGpuUsage_, so
// the host usage has to be read before the GPU entries.
static int readHostUsages(char **cp, struct jobFinishLog *rec)
{
    int rc = evCount_(cp, &rec->numhRusage, "%s offset[%d:%d] numhRusage");
    if (rc != 0 || rec->numhRusage == 0)
        return rc;
    // A negative count ends in the same result as a failed allocation. In both cases the count
    // goes back to 0, so that the record does not claim entries it has no array for.
    if (rec->numhRusage < 0 ||
        (rec->hRusages = (struct hostRusage *)evCalloc_((size_t)rec->numhRusage,
                                                     sizeof(struct hostRusage))) == NULL) {
        rec->numhRusage = 0;
        return ZUKE_NO_MEM;
    }
    // A failure part way leaves the count and the array in place, so freeJobFinishLog can release
    // the names read so far.
    for (int i = 0; i < rec->numhRusage; i++)
        if ((rc = readHostUsage(cp, &rec->hRusages[i])))
            return rc;
    return 0;
}

static int readForwarding(char **cp, struct jobFinishLog *rec)
{
    int rc;
    if (evAtLeast_(8.0) && (rc = readHostUsages(cp, rec)))
        return rc;
    // The 8.3 fields lie behind the host usage of 8.0, so an 8.0 line has the hosts but leaves
    // runLimit and options3 untouched.
    if (evAtLeast_(8.3) &&
        ((rc = evInts_(cp, {&rec->runLimit}, "%s offset[%d:%d] runLimit")) ||
         (rc = evInts_(cp, {&rec->options3}, "%s offset[%d:%d] options3"))))
        return rc;
    // Lines before 9.1 get empty strings here, while the numbers of this group, such as avgMem,
    // srcJobId and runTime, stay as the caller set them.
    if (!evAtLeast_(9.1))
        return setEmpty({&rec->effectiveResReq, &rec->srcCluster, &rec->dstCluster,
                         &rec->flow_id, &rec->outdir, &rec->subcwd});
    if ((rc = evLongs_(cp, {&rec->avgMem}, "%s offset[%d:%d] avgMem")) ||
        (rc = readStrs(cp, {{&rec->effectiveResReq, "effectiveResReq"},
                            {&rec->srcCluster, "srcCluster"}})) ||
        (rc = evInt64_(cp, &rec->srcJobId, "%s offset[%d:%d] number of srcJobId")) ||
        (rc = readStrs(cp, {{&rec->dstCluster, "dstCluster"}})) ||
        (rc = evInt64_(cp, &rec->dstJobId, "%s offset[%d:%d] number of dstJobId")) ||
        (rc = evInts_(cp, {&rec->forwardTime}, "%s offset[%d:%d] number of forwardTime")) ||
        (rc = readStrs(cp, {{&rec->flow_id, "flow_id"}})) ||
        (rc = evInts_(cp, {&rec->gkJobWaitTime, &rec->totalProvisionTime},
                      "%s offset[%d:%d]: gkJobWaitTime totalProvisionTime")) ||
        (rc = readStrs(cp, {{&rec->outdir, "outdir"}})) ||
        (rc = evInts_(cp, {&rec->runTime}, "%s offset[%d:%d] number of runTime")))
        return rc;
    return readStrs(cp, {{&rec->subcwd, "subcwd"}});
}

static int readEnergy(char **cp, struct jobFinishLog *rec)
{
    // Versions compare as decimal numbers, so 9.111 lies between 9.11 and 9.13. Lines from 9.111
    // up to but not including 9.13 carry one energy value; from 9.13 on there are five.
    if (evAtLeast_(9.111) && !evAtLeast_(9.13)) {
        // The f format stores a float while the record's field is a double, so the value passes
        // through a local of the right type.
        float energy = 0.0f;
        int rc = evNums_(cp, "f", {&energy}, "%s offset[%d:%d] number of serial_job_energy");
        rec->serial_job_energy = energy;
        if (rc)
            return ZUKE_EVENT_FORMAT;
        rec->cpi = rec->gips = rec->gbs = rec->gflops = 0;
        return 0;
    }
    // Zeroes come first, so lines older than 9.111 return with defined counters although they
    // carry none.
    rec->serial_job_energy = rec->cpi = rec->gips = rec->gbs = rec->gflops = 0;
    if (!evAtLeast_(9.13))
        return 0;
    // Each value has its own literal so that the message names the one that failed. The order must
    // match fields below, as both are used with the same index.
    static const char *const literals[] = {
        "%s offset[%d:%d] number of serial_job_energy", "%s offset[%d:%d] number of cpi",
        "%s offset[%d:%d] number of gips", "%s offset[%d:%d] number of gbs",
        "%s offset[%d:%d] number of gflops"};
    double *fields[] = {&rec->serial_job_energy, &rec->cpi, &rec->gips, &rec->gbs, &rec->gflops};
    for (int i = 0; i < 5; i++) {
        if (evNums_(cp, "g", {fields[i]}, literals[i]))
            return ZUKE_EVENT_FORMAT;
    }
    return 0;
}

static int readFinishRanges(char **cp, struct jobFinishLog *rec)
{
    static const char literal[] =
        "%s offset[%d:%d] index.indexRangeStart index.indexRangeEnd index.indexRangeStep";
    // The three arrays of the range run in parallel: entry i of start, end and step together make
    // one range.
    struct arrayRange *range = &rec->arrayIndex;
    int rc;
    if ((rc = evInts_(cp, {&rec->ineligiblePendingTime},
                      "%s offset[%d:%d] number of ineligiblePendingTime")) ||
        (rc = evInts_(cp, {&range->indexRangeCnt}, "%s offset[%d:%d] index.indexRangeCnt")))
        return rc;
    // Each range takes six characters at least.
    if (range->indexRangeCnt > 0 && strnlen(*cp, (size_t)range->indexRangeCnt * 6) <
                                        (size_t)range->indexRangeCnt * 6) {
        // A count of 3 needs at least 18 characters, so with 17 left it is refused before memory
        // is asked for. The count returns to 0 because no arrays stand behind it.
        range->indexRangeCnt = 0;
        return evScanned_(cp, 0, 3, 0, literal);
    }
    if (mallocArrayRange(range) != 0) {
        range->indexRangeCnt = 0;
        return ZUKE_NO_MEM;
    }
    for (int i = 0; i < range->indexRangeCnt; i++) {
        const char *at = *cp;
        int got = 0;
        long long v;
        for (int *field : {&range->indexRangeStart[i], &range->indexRangeEnd[i],
                           &range->indexRangeStep[i]}) {
            // The break leaves the inner loop with got below 3, and the test behind it turns that
            // into a message with the number of values found. The caller's cursor moves by whole
            // ranges.
            if (!evTakeNum_(&at, &v))
                break;
            *field = (int)v;
            got++;
        }
        if (got != 3)
            return evScanned_(cp, got, 3, 0, literal);
        *cp = (char *)at;
    }
    // This can be the last field of a line. readTight leaves the cursor on the character behind
    // the number, which readAllocations tests to see whether more follows.
    return readTight(cp, &rec->requeueTime, "%s offset[%d:%d]: requeueTime");
}

// The extension pairs report a bad string by the result alone.
static int readExtendInfo(char **cp, struct jobFinishLog *rec)
{
    rec->extendInfo = NULL;
    // The local cursor keeps *cp in front of the count when it is missing, zero or negative.
    const char *at = *cp;
    long long v;
    // A count that is not there is no failure: the list is empty.
    rec->numExtendInfo = evTakeNum_(&at, &v) ? (int)v : 0;
    if (rec->numExtendInfo <= 0)
        return 0;
    *cp = (char *)at;
    // evTakeNum_ stops right behind the digits, so the separator is stepped over before the first
    // string.
    evAdvance_(cp, 1);
    // The check asks for one character a pair at least: a count of 5 with 4 characters left is
    // refused before the array is allocated for it.
    if (strnlen(*cp, (size_t)rec->numExtendInfo) < (size_t)rec->numExtendInfo) {
        rec->numExtendInfo = 0;
        return ZUKE_EVENT_FORMAT;
    }
    rec->extendInfo = (struct keyValue *)evCalloc_((size_t)rec->numExtendInfo, sizeof(struct keyValue));
    if (rec->extendInfo == NULL) {
        rec->numExtendInfo = 0;
        return ZUKE_NO_MEM;
    }
    // This is the length of the message before the strings are read. Cutting back to it after a
    // failure removes what was added behind and keeps the earlier text.
    size_t said = strnlen(zukEventErrMsg, sizeof zukEventErrMsg - 1);
    for (int i = 0; i < rec->numExtendInfo; i++) {
        for (char **field : {&rec->extendInfo[i].key, &rec->extendInfo[i].value}) {
            int rc = evHeapStr_(cp, field, "extendInfo", EV_AFTER_BLANK);
            if (rc != 0) {
                zukEventErrMsg[said] = '\0';
                return rc;
            }
        }
    }
    return 0;
}

static int readAllocations(char **cp, struct jobFinishLog *rec)
{
    int rc;
    // The network field comes before the affinity field on the line, and both come before the
    // energy counters.
    if (evAtLeast_(9.11) &&
        ((rc = readNetworkField_(cp, &rec->num_network, &rec->network)) ||
         (rc = readAffinityField_(cp, &rec->affinity))))
        return rc;
    // This call has no gate around it because readEnergy tests the version itself and also sets
    // the counters for lines that carry none.
    if ((rc = readEnergy(cp, rec)))
        return rc;
    if (evAtLeast_(9.13) &&
        (rc = readFinishHosts(cp, &rec->numAllocSlots, &rec->allocSlots,
                           "%s offset[%d:%d]: numAllocSlots", "allocSlots", 1)))
        return rc;
    if (!evAtLeast_(10.1))
        return 0;
    if ((rc = readFinishRanges(cp, rec)))
        return rc;
    // The GPU and storage fields may be missing even on a new enough line, so the end of the text
    // is tested before each. The host usage read earlier goes along because the GPU values are
    // merged into it.
    if (**cp != '\0' && (rc = readGpuUsage_(cp, &rec->numGPURusages, &rec->gpuRusages,
                                             rec->numhRusage, rec->hRusages)))
        return rc;
    if (**cp != '\0' && (rc = readStorageField_(cp, &rec->numStorageInfo, &rec->storageInfo)))
        return rc;
    // 10.108 compares as a number just above 10.1. No test for the end of the line is needed here,
    // since readExtendInfo takes a missing count as an empty list.
    return evAtLeast_(10.108) ? readExtendInfo(cp, rec) : 0;
}

int readJobFinish(char *line, struct jobFinishLog *rec, int eventTime)
{
    char *cp = line;
    int rc;
    // The four parts share one cursor and must run in this order. After a failure the record keeps
    // what was read so far and nothing is released here; freeJobFinishLog does that.
    if ((rc = readHead(&cp, rec, eventTime, 1)) || (rc = readJobTail(&cp, rec)) ||
        (rc = readForwarding(&cp, rec)) || (rc = readAllocations(&cp, rec)))
        return rc;
    const char *project = get_pairFromSubmit_ext(rec->submitExt, SUBMIT_EXT_LONG_PROJECT);
    if (project != NULL) {
        // The record gets a copy because the pair in submitExt and projectName are released
        // separately. The copy is made before the old name is freed, so a failure leaves the short
        // name in place.
        char *full = evStrdup_(project);
        if (full == NULL)
            return ZUKE_NO_MEM;
        evFree_(rec->projectName);
        rec->projectName = full;
    }
    return 0;
}

int readTaskFinish(char *line, struct taskFinishLog *rec, int eventTime)
{
    char *cp = line;
    int rc;
    // A task line may have an empty queue, hence the 0. Before 7.0 there are no task fields, and
    // the rc returned is then 0 with those fields left untouched.
    if ((rc = readHead(&cp, &rec->jobFinishLog, eventTime, 0)) || !evAtLeast_(7.0))
        return rc;
    if ((rc = evInts_(&cp, {&rec->taskId, &rec->taskIdx}, "%s offset[%d:%d]: taskId taskIdx")) ||
        (rc = readStrs(&cp, {{&rec->taskName, "taskName"}})))
        return rc;
    return evInts_(&cp, {&rec->taskOptions, &rec->taskExitReason},
                   "%s offset[%d:%d]: taskOptions taskExitReason");
}

static int putCut(evOut_ *fp, const char *text, size_t max)
{
    if (text == NULL)
        return ZUKE_SYS_CALL;
    // strnlen stops at max, so text[len] is the terminator just when the whole text fits. With a
    // max of 59, a name of 59 characters goes out whole and one of 60 loses its last.
    size_t len = strnlen(text, max);
    if (text[len] == '\0')
        return evPutStr_(fp, text);
    // evPutStr_ takes no length, so the shortened text needs a terminated copy, which is freed
    // whether or not the put succeeds.
    char *cut = evStrndup_(text, len);
    if (cut == NULL)
        return ZUKE_NO_MEM;
    int rc = evPutStr_(fp, cut);
    evFree_(cut);
    return rc;
}

// The head both writers share, through the application profile. A task's
// line keeps the project name and reservation id whole.
static int writeHead(evOut_ *fp, const struct jobFinishLog *rec, int task)
{
    // There are no version gates on this side: the newest layout is written in full, in the order
    // readHead takes it. A field added here needs its gated counterpart there.
    int rc;
    if ((rc = evPutf_(fp, " %d %d %d %d %d %d %d %d", rec->jobId, rec->userId, rec->options,
                      rec->numProcessors, rec->submitTime, rec->beginTime, rec->termTime,
                      rec->startTime)) ||
        (rc = evPutStrs_(fp, {rec->userName, rec->queue, rec->resReq, rec->dependCond,
                           rec->preExecCmd, rec->fromHost, rec->cwd, rec->inFile, rec->outFile,
                           rec->errFile, rec->jobFile})) ||
        (rc = evPutf_(fp, " %d", rec->numAskedHosts)))
        return rc;
    for (int i = 0; rec->numAskedHosts > 0 && i < rec->numAskedHosts; i++)
        if ((rc = evPutStr_(fp, rec->askedHosts != NULL ? rec->askedHosts[i] : NULL)))
            return rc;
    // One decimal is kept of the host factor, so 2.26 goes out as 2.3 and reads back as that.
    if ((rc = evPutHostList_(fp, rec->numExHosts, rec->execHosts)) ||
        (rc = evPutf_(fp, " %d %3.1f", rec->jStatus, (double)rec->hostFactor)) ||
        (rc = evPutStrs_(fp, {rec->jobName, rec->command})))
        return rc;
    if ((rc = evPutUsage_(fp, &rec->zorRusage)))
        return rc;
    // The id is measured with strlen just below, so NULL has to be turned away first.
    if (rec->rsvId == NULL)
        return ZUKE_SYS_CALL;
    // A task's line has neither the later place for a long id nor the submitExt pairs for a long
    // project name, so both must go out whole here.
    int longRsv = !task && strlen(rec->rsvId) >= LONG_RSV_ID;
    if ((rc = evPutStr_(fp, rec->mailUser)) ||
        (rc = task ? evPutStr_(fp, rec->projectName)
                   : putCut(fp, rec->projectName, PROJECT_NAME_CUT)) ||
        (rc = evPutf_(fp, " %d %d", rec->exitStatus, rec->maxNumProcessors)) ||
        (rc = evPutStrs_(fp, {rec->loginShell, rec->timeEvent})) ||
        (rc = evPutf_(fp, " %d %ld %ld", rec->idx, (long)rec->maxRMem, (long)rec->maxRSwap)) ||
        (rc = evPutStrs_(fp, {rec->inFileSpool, rec->commandSpool, longRsv ? "" : rec->rsvId,
                           rec->sla})) ||
        (rc = evPutf_(fp, " %d", rec->exceptMask)) ||
        (rc = evPutStr_(fp, orEmpty_(rec->additionalInfo))) ||
        (rc = evPutf_(fp, " %d", rec->exitInfo)) ||
        (rc = evPutStr_(fp, orEmpty_(rec->warningAction))) ||
        (rc = evPutf_(fp, " %d", rec->warningTimePeriod)) ||
        (rc = evPutStr_(fp, orEmpty_(rec->chargedSAAP))))
        return rc;
    return evPutStrs_(fp, {rec->licenseProject, rec->app});
}

// Appends text to a growing buffer; 0 when memory runs out.
static int appendGrowing(char **buf, size_t *len, size_t *room, const char *text, size_t n)
{
    // The 1 is for the terminator. With 500 characters held, 20 to add and room for 512, 521 is
    // too much and the room doubles to 1024. The room must start above 0, or doubling would not
    // raise it.
    while (*len + n + 1 > *room) {
        // The result goes to a separate pointer, so after a failure *buf still points at the old
        // block and the caller can free it.
        char *grown = (char *)evRealloc_(*buf, *room * 2);
        if (grown == NULL)
            return 0;
        *buf = grown;
        *room *= 2;
    }
    // The n characters need no terminator of their own; one is set behind them, so the buffer is a
    // complete string after each append.
    memcpy(*buf + *len, text, n);
    *len += n;
    (*buf)[*len] = '\0';
    return 1;
}

// The instance names of an "instanceIds" value, each quoted in the text,
// as one text of quoted names, repeated ones compressed when the short
// event file bit asks for it; NULL when memory runs out.
static char *instanceIdsText(const char *value)
{
    int count = 0, room = 16;
    // The name array and its strings come from malloc and strndup and are released by
    // freeHostList. The returned text comes from evMalloc_ and is released by the caller with
    // evFree_.
    char **names = (char **)malloc((size_t)room * sizeof(char *));
    char *out = NULL;
    int ok = names != NULL;
    // Here p finds an opening quote and end its closing one; whatever lies between two names is
    // skipped. The value "a" "b" gives a and b, and a last quote without a partner ends the
    // search.
    for (const char *p = value; ok && (p = strchr(p, '"')) != NULL;) {
        const char *end = strchr(p + 1, '"');
        if (end == NULL)
            break;
        if (count == room) {
            // The old array stays in names until realloc has succeeded, so it can still be
            // released below when memory runs out.
            char **grown = (char **)realloc(names, (size_t)room * 2 * sizeof(char *));
            ok = grown != NULL;
            if (!ok)
                break;
            names = grown;
            room *= 2;
        }
        ok = (names[count] = strndup(p + 1, (size_t)(end - p - 1))) != NULL;
        // ok is 1 or 0 here, so count grows just for a name that was really stored, and
        // freeHostList gets the right number.
        count += ok;
        p = end + 1;
    }
    int packedCount = 0;
    char **packed = NULL;
    if (ok && compressHostList(count, names, &packedCount, &packed) != 0)
        ok = 0;
    // packed still being NULL means that no compressed list was made, and the names go out as they
    // were found.
    int n = packed != NULL ? packedCount : count;
    char **list = packed != NULL ? packed : names;
    size_t len = 0, size = 512;
    // After an earlier failure out stays NULL, which tells the caller that memory ran out. A value
    // without quoted names gives an empty text instead, which is no failure.
    if (ok && (out = (char *)evMalloc_(size)) != NULL) {
        out[0] = '\0';
        for (int i = 0; i < n && out != NULL; i++) {
            size_t k = strlen(list[i]);
            // Each name gets a quote on both sides and a blank behind it unless it is the last: a
            // and b become "a" "b".
            if (!appendGrowing(&out, &len, &size, "\"", 1) || !appendGrowing(&out, &len, &size, list[i], k) ||
                !appendGrowing(&out, &len, &size, i + 1 < n ? "\" " : "\"", i + 1 < n ? 2 : 1)) {
                evFree_(out);
                out = NULL;
            }
        }
    }
    // Both lists are released on success and failure alike, since out holds its own characters and
    // points into neither.
    freeHostList(packedCount, packed);
    freeHostList(count, names);
    return out;
}

static int putExtendInfo(evOut_ *fp, const struct jobFinishLog *rec)
{
    // The number written is also the loop's bound, so the reader's count agrees with the pairs
    // that follow, even when the record has a count but no array.
    int n = rec->extendInfo != NULL && rec->numExtendInfo > 0 ? rec->numExtendInfo : 0;
    int rc = evPutf_(fp, " %d", n);
    for (int i = 0; rc == 0 && i < n; i++) {
        const struct keyValue *kv = &rec->extendInfo[i];
        if ((rc = evPutStr_(fp, kv->key)))
            break;
        // Values under other keys go out unchanged, and so does a NULL value. The continue returns
        // to the loop condition, which tests rc.
        if (kv->key == NULL || strcmp(kv->key, instanceIdsKey) != 0 || kv->value == NULL) {
            rc = evPutStr_(fp, kv->value);
            continue;
        }
        char *text = instanceIdsText(kv->value);
        if (text == NULL)
            return ZUKE_NO_MEM;
        rc = evPutStr_(fp, text);
        evFree_(text);
    }
    return rc;
}

static int putGpus(evOut_ *fp, const struct jobFinishLog *rec)
{
    // A positive count without an array is written as 0, since no entries could follow it. A count
    // of zero or less goes out as it is, and the loop does not run.
    int n = rec->gpuRusages != NULL || rec->numGPURusages <= 0 ? rec->numGPURusages : 0;
    int rc = evPutf_(fp, " %d", n);
    for (int i = 0; rc == 0 && i < n; i++) {
        const struct gRusage *g = &rec->gpuRusages[i];
        int kvs = g->kvs != NULL || g->numkvs <= 0 ? g->numkvs : 0;
        if ((rc = evPutStr_(fp, g->hostName)) || (rc = evPutf_(fp, " %d", kvs)))
            break;
        for (int k = 0; rc == 0 && k < kvs; k++)
            rc = evPutStrs_(fp, {g->kvs[k].key, g->kvs[k].value});
    }
    return rc;
}

int writeJobFinish(evOut_ *fp, struct jobFinishLog *rec)
{
    int rc;
    // This is the same test as in writeHead, so a long id is written empty there and whole below,
    // and a short one the other way round. NULL is checked here as well because strlen runs before
    // writeHead can refuse it.
    int longRsv = rec->rsvId != NULL && strlen(rec->rsvId) >= LONG_RSV_ID;
    if ((rc = writeHead(fp, rec, 0)) || (rc = evPutStr_(fp, rec->postExecCmd)) ||
        (rc = evPutf_(fp, " %d", rec->runtimeEstimation)) ||
        (rc = evPutStrs_(fp, {rec->jgroup, rec->requeueEValues})) ||
        (rc = evPutf_(fp, " %d", rec->options2)) || (rc = evPutStr_(fp, rec->notifyCmd)) ||
        (rc = evPutf_(fp, " %d", rec->lastResizeTime)) ||
        (rc = evPutStr_(fp, longRsv ? rec->rsvId : "")) ||
        (rc = evPutStr_(fp, rec->jobDescription)))
        return rc;
    // From here on the order is the one readSubmitExt, readForwarding and readAllocations expect.
    const struct submit_ext *ext = rec->submitExt;
    if ((rc = evPutf_(fp, " %d", ext != NULL ? ext->count : 0)))
        return rc;
    for (int i = 0; ext != NULL && i < ext->count; i++)
        if ((rc = evPutf_(fp, " %d", ext->ids[i])) || (rc = evPutStr_(fp, ext->values[i])))
            return rc;
    int hosts = rec->hRusages != NULL && rec->numhRusage > 0 ? rec->numhRusage : 0;
    if ((rc = evPutf_(fp, " %d", hosts)))
        return rc;
    for (int i = 0; i < hosts; i++) {
        const struct hostRusage *h = &rec->hRusages[i];
        // The host name is printed with %s and without quotes, so it has to be there.
        if (h->name == NULL)
            return ZUKE_SYS_CALL;
        // The closing 0 is the number of extension pairs readHostUsage expects behind the four
        // numbers; the pairs in extInfo are not written.
        if ((rc = evPutf_(fp, " %s %ld %ld %ld %ld 0", h->name, (long)h->mem, (long)h->swap,
                          (long)h->utime, (long)h->stime)))
            return rc;
    }
    int nets = rec->network != NULL && rec->num_network > 0 ? rec->num_network : 0;
    if ((rc = evPutf_(fp, " %d %d %ld", rec->runLimit, rec->options3, (long)rec->avgMem)) ||
        (rc = evPutStr_(fp, orEmpty_(rec->effectiveResReq))) ||
        (rc = evPutStr_(fp, rec->srcCluster)) ||
        (rc = evPutf_(fp, " %lld", (long long)rec->srcJobId)) ||
        (rc = evPutStr_(fp, rec->dstCluster)) ||
        (rc = evPutf_(fp, " %lld %d", (long long)rec->dstJobId, rec->forwardTime)) ||
        (rc = evPutStr_(fp, rec->flow_id)) ||
        (rc = evPutf_(fp, " %d %d", rec->gkJobWaitTime, rec->totalProvisionTime)) ||
        (rc = evPutStr_(fp, rec->outdir)) || (rc = evPutf_(fp, " %d", rec->runTime)) ||
        (rc = evPutStr_(fp, rec->subcwd)) || (rc = evPutf_(fp, " %d", nets)))
        return rc;
    for (int i = 0; i < nets; i++)
        if ((rc = evPutStr_(fp, rec->network[i].networkID)) ||
            (rc = evPutf_(fp, " %d", rec->network[i].num_window)))
            return rc;
    // The energy value keeps six decimals, the other four counters two, so a cpi of 1.234 reads
    // back as 1.23.
    if ((rc = putAffinityField_(fp, rec->affinity)) ||
        (rc = evPutf_(fp, " %f %.2f %.2f %.2f %.2f", rec->serial_job_energy, rec->cpi, rec->gips,
                      rec->gbs, rec->gflops)) ||
        (rc = evPutHostList_(fp, rec->numAllocSlots, rec->allocSlots)) ||
        (rc = evPutf_(fp, " %d", rec->ineligiblePendingTime)) ||
        (rc = writeArrayRange(fp, &rec->arrayIndex)) ||
        (rc = evPutf_(fp, " %d", rec->requeueTime)) || (rc = putGpus(fp, rec)))
        return rc;
    // The same rule as in putGpus: a positive count without its array becomes 0.
    int stored = rec->storageInfo != NULL || rec->numStorageInfo <= 0 ? rec->numStorageInfo : 0;
    if ((rc = evPutf_(fp, " %d", stored)))
        return rc;
    for (int i = 0; i < stored; i++)
        if ((rc = evPutStr_(fp, orEmpty_(rec->storageInfo[i]))))
            return rc;
    if ((rc = putExtendInfo(fp, rec)))
        return rc;
    return evPutf_(fp, "\n");
}

int writeTaskFinish(evOut_ *fp, struct taskFinishLog *rec)
{
    int rc;
    // The task fields follow the application profile directly; the job's tail, forwarding and
    // allocation fields have no place on a task's line.
    if ((rc = writeHead(fp, &rec->jobFinishLog, 1)) ||
        (rc = evPutf_(fp, " %d %d", rec->taskId, rec->taskIdx)) ||
        (rc = evPutStr_(fp, rec->taskName)))
        return rc;
    return evPutf_(fp, " %d %d\n", rec->taskOptions, rec->taskExitReason);
}

// The owned strings of the record, for its release and its copy.
#define FINISH_STRINGS(r)                                                                       \
    &(r)->resReq, &(r)->cwd, &(r)->inFile, &(r)->outFile, &(r)->errFile, &(r)->inFileSpool,     \
        &(r)->commandSpool, &(r)->jobFile, &(r)->jobName, &(r)->command, &(r)->dependCond,      \
        &(r)->timeEvent, &(r)->preExecCmd, &(r)->mailUser, &(r)->projectName, &(r)->loginShell, \
        &(r)->rsvId, &(r)->sla, &(r)->additionalInfo, &(r)->warningAction, &(r)->chargedSAAP,   \
        &(r)->licenseProject, &(r)->app, &(r)->postExecCmd, &(r)->jgroup, &(r)->requeueEValues, \
        &(r)->notifyCmd, &(r)->jobDescription, &(r)->effectiveResReq, &(r)->srcCluster,         \
        &(r)->dstCluster, &(r)->flow_id, &(r)->outdir, &(r)->subcwd

static void freeLists(int count, char ***list)
{
    // A list with a count of zero or less skips evFreeList_, but its array is still released
    // below.
    if (count > 0)
        evFreeList_(count, list);
    evFree_(*list);
    *list = NULL;
}

// Releases what the record owns, not the record itself. The pointers are cleared while several
// counts keep their values, so code that uses the record afterwards must test the pointer and not
// the count alone.
void freeJobFinishLog(struct jobFinishLog *rec)
{
    // A new heap string in the record has to be added to FINISH_STRINGS, or it will be neither
    // released here nor given its own copy in cpJobFinishEvent.
    for (char **s : {FINISH_STRINGS(rec)}) {
        evFree_(*s);
        *s = NULL;
    }
    freeLists(rec->numAskedHosts, &rec->askedHosts);
    freeLists(rec->numExHosts, &rec->execHosts);
    freeLists(rec->numAllocSlots, &rec->allocSlots);
    freeLists(rec->numStorageInfo, &rec->storageInfo);
    freeSubmitExt(&rec->submitExt);
    freeHostRusage(rec->numhRusage, &rec->hRusages);
    rec->hRusages = NULL;
    // The ids hang on the array's entries, so they are released before the array. The loop tests
    // the pointer because num_network may still be positive when it is NULL.
    for (int i = 0; rec->network != NULL && i < rec->num_network; i++)
        evFree_(rec->network[i].networkID);
    evFree_(rec->network);
    rec->network = NULL;
    if (rec->affinity != NULL) {
        // This takes care of what hangs on the structure; the structure itself is freed after it.
        freeupAffinityJobData(rec->affinity);
        evFree_(rec->affinity);
        rec->affinity = NULL;
    }
    freeArrayRange(&rec->arrayIndex);
    rec->arrayIndex.indexRangeStart = rec->arrayIndex.indexRangeEnd = NULL;
    rec->arrayIndex.indexRangeStep = NULL;
    freegRusage(&rec->numGPURusages, &rec->gpuRusages);
    evFree_(rec->gpuRusages);
    rec->gpuRusages = NULL;
    // The keys and values go first, while the array that leads to them still exists.
    if (rec->extendInfo != NULL)
        freeKeyValue(rec->extendInfo, rec->numExtendInfo);
    evFree_(rec->extendInfo);
    rec->extendInfo = NULL;
}

void freeTaskFinishLog(struct taskFinishLog *rec)
{
    freeJobFinishLog(&rec->jobFinishLog);
    // taskName lies in the outer record, outside FINISH_STRINGS, and needs its own release.
    evFree_(rec->taskName);
    rec->taskName = NULL;
}

static int copyList(char ***dst, char **src, int count)
{
    *dst = NULL;
    // A missing or empty source is no failure: the target stays NULL and the result is 0.
    if (src == NULL || count <= 0)
        return 0;
    return (*dst = dupStrArray(src, count)) == NULL ? ZUKE_NO_MEM : 0;
}

// The structure is copied whole first, then the pointers it shares with src are cleared, then each
// part is duplicated. What dst pointed at before is overwritten and not freed, so it must own
// nothing on entry.
int cpJobFinishEvent(struct jobFinishLog *dst, const struct jobFinishLog *src)
{
    if (dst == NULL || src == NULL)
        return -1;
    *dst = *src;
    // Both arrays come from the same macro, so index i names the same field in dst and in src.
    char **strs[] = {FINISH_STRINGS(dst)};
    char *const *from[] = {FINISH_STRINGS(src)};
    // The clearing has to be complete before the first allocation. Otherwise a copy that fails
    // half way would leave dst with pointers to strings that src owns.
    for (char **s : strs)
        *s = NULL;
    dst->askedHosts = dst->execHosts = dst->allocSlots = dst->storageInfo = NULL;
    dst->submitExt = NULL;
    dst->hRusages = NULL;
    dst->network = NULL;
    dst->affinity = NULL;
    dst->arrayIndex = arrayRange{};
    dst->gpuRusages = NULL;
    dst->extendInfo = NULL;
    // A count below 1 has nothing to copy and stays as it is; the others
    // are set with their copies below.
    dst->numhRusage = evListCount_(src->numhRusage, NULL);
    dst->num_network = evListCount_(src->num_network, NULL);
    dst->numGPURusages = evListCount_(src->numGPURusages, NULL);
    dst->numExtendInfo = evListCount_(src->numExtendInfo, NULL);
    // A NULL string in src stays NULL in dst rather than becoming an empty text.
    for (size_t i = 0; i < sizeof strs / sizeof strs[0]; i++)
        if (*from[i] != NULL && (*strs[i] = evStrdup_(*from[i])) == NULL)
            return ZUKE_NO_MEM;
    int rc;
    // The four counts are already right from the copy of the structure, so only the arrays are
    // made here.
    if ((rc = copyList(&dst->askedHosts, src->askedHosts, src->numAskedHosts)) ||
        (rc = copyList(&dst->execHosts, src->execHosts, src->numExHosts)) ||
        (rc = copyList(&dst->allocSlots, src->allocSlots, src->numAllocSlots)) ||
        (rc = copyList(&dst->storageInfo, src->storageInfo, src->numStorageInfo)))
        return rc;
    if (src->submitExt != NULL && (dst->submitExt = copySubmitExt(src->submitExt)) == NULL)
        return ZUKE_NO_MEM;
    if (src->hRusages != NULL && src->numhRusage > 0) {
        if ((dst->hRusages = dupHRusage(src->hRusages, src->numhRusage)) == NULL)
            return ZUKE_NO_MEM;
        // The count is set once the array exists, so a failed dupHRusage does not leave a count
        // without entries. The network list below keeps the same order.
        dst->numhRusage = src->numhRusage;
    }
    if (src->network != NULL && src->num_network > 0) {
        if ((dst->network = copyNetworkAlloc(src->num_network, src->network)) == NULL)
            return ZUKE_NO_MEM;
        dst->num_network = src->num_network;
    }
    // An affinity structure without resource requirements is not copied; dst then has NULL where
    // src has a structure.
    if (src->affinity != NULL && src->affinity->numResreqs > 0 &&
        (dst->affinity = dupAffinityJobData(src->affinity)) == NULL)
        return ZUKE_NO_MEM;
    if (copyArrayRange(&dst->arrayIndex, &src->arrayIndex) != 0)
        return ZUKE_NO_MEM;
    if ((rc = copyGpuUsage_(&dst->numGPURusages, &dst->gpuRusages, src->numGPURusages,
                            src->gpuRusages)))
        return rc;
    if (src->extendInfo != NULL && src->numExtendInfo > 0 &&
        dupKeyValuePair(&dst->extendInfo, &dst->numExtendInfo, src->extendInfo,
                        src->numExtendInfo) != 0)
        return ZUKE_NO_MEM;
    return 0;
}

// The stream forms: the fields made in a line buffer of the call's own.
int writeJobFinish(FILE *fp, struct jobFinishLog *rec)
{
    // The name writeJobFinish stands for two functions. The one with the evOut_ parameter is
    // handed over here, which is what keeps this form from calling itself.
    return evStreamForm_(fp, writeJobFinish, rec);
}

int writeTaskFinish(FILE *fp, struct taskFinishLog *rec)
{
    return evStreamForm_(fp, writeTaskFinish, rec);
}
