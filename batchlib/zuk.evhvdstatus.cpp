// Status records of the execution daemon. An HVD_JOB_STATUS line that ends
// early from its host count on is complete: the fields not there keep
// their defaults. The host usage of an ended job is written name, utime,
// stime, mem, swap, and only named hosts are counted and written, so that
// every line written reads back.
#include "zuk.evhvdstatus.h"
#include "zuk.evfield.h"
#include "zuk.evjobparts.h"
#include "zuk.evjobstatus.h"
#include "zuk.util.h"

#include <stddef.h>
#include <stdlib.h>
#include <string.h>

// Turns the execution daemon's status records into event-line fields and back. Readers move one
// cursor along the line and use version tests such as evAbove_ to decide which fields to expect,
// so the version state behind those tests must be set first. The two full reports share template
// functions for body and release, and differ in host pairs and closing fields. Host usage is read
// and written for ended jobs, meaning a status with either bit of HVD_ENDED. Writers must keep the
// readers' field order, and stop at the first output error.
enum { HVD_ENDED = 0x20 | 0x40, HVD_NAME_ROOM = 256 };

// Numbers taken in turn until one is missing: how many were there.
static int takeNums(char **cp, long long *v, int n)
{
    // The cursor moves past the numbers that were read even when fewer than n are there. From "7
    // 8" with n = 4 the result is 2, and the caller may use just v[0] and v[1].
    const char *at = *cp;
    int got = 0;
    while (got < n && evTakeNum_(&at, &v[got]))
        got++;
    *cp = (char *)at;
    return got;
}

// Reads one entry such as "hostA 12 3 4096 0" as name, utime, stime, mem and swap. The caller's
// cursor moves only when the whole entry was good.
static int readHvdHost(char **cp, struct hostRusage *host)
{
    const char *at = *cp, *word;
    size_t len = evTakeWord_(&at, &word);
    // The longest name accepted has 255 characters, which leaves room for a terminator within
    // HVD_NAME_ROOM.
    if (len == 0 || len >= HVD_NAME_ROOM)
        return ZUKE_EVENT_FORMAT;
    char *rest = (char *)at;
    long long v[4];
    if (takeNums(&rest, v, 4) != 4)
        return ZUKE_EVENT_FORMAT;
    // The name is copied after the four numbers have been checked, so a badly formed entry has
    // allocated nothing.
    if ((host->name = evStrndup_(word, len)) == NULL)
        return ZUKE_NO_MEM;
    host->utime = v[0];
    host->stime = v[1];
    host->mem = v[2];
    host->swap = v[3];
    *cp = rest;
    return 0;
}

// Drops a host list being read: its pieces may be the reading function's
// arena, which evFree_ leaves alone.
static void dropHosts(int count, struct hostRusage **hosts)
{
    // Runs over the full allocated count, not just the entries already read. It relies on
    // evCalloc_ handing out zeroed entries, so that those not reached have null pointers.
    for (int i = 0; i < count; i++) {
        struct hostRusage *h = &(*hosts)[i];
        evFree_(h->name);
        if (h->extInfo == NULL)
            continue;
        // param is tested as well, because extInfo may exist without its array.
        for (int k = 0; h->extInfo->param != NULL && k < h->extInfo->num; k++) {
            evFree_(h->extInfo->param[k].key);
            evFree_(h->extInfo->param[k].value);
        }
        evFree_(h->extInfo->param);
        evFree_(h->extInfo);
    }
    evFree_(*hosts);
    *hosts = NULL;
}

// The usage of an ended job's hosts; a bad entry drops the whole list.
static int readHvdUsages(char **cp, struct hvdJobStatusLog *rec, int count)
{
    // Set ahead of the early return, so a count of zero is recorded without a list. The error
    // paths below put it back to 0.
    rec->numhRusage = count;
    if (count <= 0)
        return 0;
    // An entry takes at least one character, so a count of 1000000 with 40 characters left is
    // refused before anything is allocated. strnlen looks no further than the count requires.
    if (strnlen(*cp, (size_t)count) < (size_t)count) {
        rec->numhRusage = 0;
        return ZUKE_EVENT_FORMAT;
    }
    rec->hRusages = (struct hostRusage *)evCalloc_((size_t)count, sizeof(struct hostRusage));
    if (rec->hRusages == NULL) {
        rec->numhRusage = 0;
        return ZUKE_NO_MEM;
    }
    for (int i = 0; i < count; i++) {
        int rc = readHvdHost(cp, &rec->hRusages[i]);
        if (rc != 0) {
            // The list is dropped with the full count, then numhRusage is cleared, so a later
            // freeHvdJobStatusLog finds neither list nor count.
            dropHosts(count, &rec->hRusages);
            rec->numhRusage = 0;
            return rc;
        }
    }
    return 0;
}

// The tail from the host count on; 1 when the line ends before a field
// (the read is complete), else 0 or an error.
static int readTail(char **cp, struct hvdJobStatusLog *rec, int *rc)
{
    // The return value tells the function's end from an early one, while *rc alone carries errors.
    // A line that stops early returns 1 with *rc still 0.
    long long v[4];
    *rc = 0;
    if (evAbove_(8.0)) {
        if (takeNums(cp, v, 1) != 1)
            return 1;
        // For a job that has not ended the number is taken from the line but no entries are
        // expected, and numhRusage keeps the 0 set by readHvdJobStatus.
        if ((rec->jStatus & HVD_ENDED) && (*rc = readHvdUsages(cp, rec, evClampInt_(v[0]))))
            return 1;
    }
    if (!evAtLeast_(9.13))
        return 0;
    if (takeNums(cp, v, 1) != 1) {
        rec->extValue1 = 0;
        return 1;
    }
    rec->extValue1 = evClampInt_(v[0]);
    // These four count together. If the line ends after two of them, both are ignored and all four
    // fields keep their default 0.
    if (takeNums(cp, v, 4) != 4)
        return 1;
    rec->extValue2 = evClampInt_(v[0]);
    rec->extValue3 = evClampInt_(v[1]);
    rec->extTime1 = evClampInt_(v[2]);
    rec->extTime2 = evClampInt_(v[3]);
    if (!evAtLeast_(10.1))
        return 0;
    // Two of these three numbers are enough. With just one, extValue4 stays 0 and extValue5 stays
    // -1.
    int got = takeNums(cp, v, 3);
    if (got < 2)
        return 1;
    rec->extValue4 = evClampInt_(v[0]);
    rec->extValue5 = evClampInt_(v[1]);
    if (got == 3)
        rec->extValue6 = evClampInt_(v[2]);
    return 0;
}

// Reads twelve required numbers, then sigValue and exitInfo where the version has them, then the
// optional tail. A version that has sigValue or exitInfo must supply it; the leniency about short
// lines begins at the host count.
int readHvdJobStatus(char *line, struct hvdJobStatusLog *rec)
{
    char *cp = line;
    int period = 0, rc;
    if (evInts_(&cp,
                {&rec->jobId, &rec->jStatus, &rec->reasons, &rec->subreasons, &rec->actPid,
                 &rec->actValue, &period, &rec->actFlags, &rec->actStatus, &rec->actReasons,
                 &rec->actSubReasons, &rec->idx},
                "%s offset[%d:%d]: First 12 fields: jobId jStatus reasons subreasons actPid "
                "actValue actPeriod actFlags actStatus actReasons actSubReasons idx"))
        return ZUKE_EVENT_FORMAT;
    // The period goes through a local int because evInts_ stores through int pointers; the
    // assignment converts it to the field's own type.
    rec->actPeriod = period;
    // Defaults are set before the version tests, because an older or shorter line leaves these
    // fields unread.
    rec->sigValue = -65535;
    rec->exitInfo = rec->numhRusage = 0;
    rec->hRusages = NULL;
    rec->extValue1 = rec->extValue2 = rec->extValue3 = 0;
    rec->extTime1 = rec->extTime2 = 0;
    rec->extValue4 = 0;
    rec->extValue5 = -1;
    if (evAbove_(5.0) && evInts_(&cp, {&rec->sigValue}, "%s offset[%d:%d]: sigValue"))
        return ZUKE_EVENT_FORMAT;
    if (evAbove_(6.0) && evInts_(&cp, {&rec->exitInfo}, "%s offset[%d:%d]: exitInfo"))
        return ZUKE_EVENT_FORMAT;
    // The return value is dropped on purpose: a line that ends early is a complete record, and rc
    // is then 0.
    readTail(&cp, rec, &rc);
    return rc;
}

// Counts the entries the writer will print. The test for a name must stay the same as in the loop
// of writeHvdJobStatus: of three hosts with the second unnamed, the count is 2 and two entries
// follow.
static int namedHosts(const struct hvdJobStatusLog *rec)
{
    int n = 0;
    for (int i = 0; rec->hRusages != NULL && i < rec->numhRusage; i++)
        if (rec->hRusages[i].name != NULL && rec->hRusages[i].name[0] != '\0')
            n++;
    return n;
}

// Writes every field whatever the version, tail included, and ends the line. For a job that has
// not ended, numhRusage is written as it stands with no entries behind it, which fits the reader,
// since that skips the number for such jobs.
int writeHvdJobStatus(evOut_ *fp, struct hvdJobStatusLog *rec)
{
    int rc;
    int ended = (rec->jStatus & HVD_ENDED) != 0;
    if ((rc = evPutf_(fp, " %d %d %d %d %d %d %d %d %d %d %d %d", rec->jobId, rec->jStatus,
                      rec->reasons, rec->subreasons, rec->actPid, rec->actValue,
                      (int)rec->actPeriod, rec->actFlags, rec->actStatus, rec->actReasons,
                      rec->actSubReasons, rec->idx)) ||
        (rc = evPutf_(fp, " %d %d %d", rec->sigValue, rec->exitInfo,
                      ended ? namedHosts(rec) : rec->numhRusage)))
        return rc;
    // Unnamed hosts are passed over here and were left out of the count above. Writing one would
    // shift all later fields when the line is read.
    for (int i = 0; ended && rec->hRusages != NULL && i < rec->numhRusage; i++) {
        const struct hostRusage *h = &rec->hRusages[i];
        if (h->name == NULL || h->name[0] == '\0')
            continue;
        if ((rc = evPutf_(fp, " %s %lld %lld %lld %lld", h->name, (long long)h->utime,
                          (long long)h->stime, (long long)h->mem, (long long)h->swap)))
            return rc;
    }
    return evPutf_(fp, " %d %d %d %d %d %d %d %d\n", rec->extValue1, rec->extValue2,
                   rec->extValue3, (int)rec->extTime1, (int)rec->extTime2, rec->extValue4,
                   rec->extValue5, rec->extValue6);
}

// Only the leading fields, jobId through exitInfo, are copied; the host
// usage and what follows stay as the destination held them.
int cphvdJobStatusEvent(struct hvdJobStatusLog *dst, const struct hvdJobStatusLog *src)
{
    // The layout of the struct matters here: everything declared before numhRusage is copied
    // bytewise. A pointer field added in front of it would end up shared by both records.
    memcpy(dst, src, offsetof(struct hvdJobStatusLog, numhRusage));
    return 0;
}

void freeHvdJobStatusLog(struct hvdJobStatusLog *rec)
{
    // The release needs the count that belongs to the list, so numhRusage is cleared after the
    // call.
    freeHostRusage(rec->numhRusage, &rec->hRusages);
    rec->hRusages = NULL;
    rec->numhRusage = 0;
}

// ---- The full status reports ------------------------------------------------

// The pairs of one host of an unreported status: the count, then each
// quoted key and value.
static int readHostPairs(char **cp, struct hostRusage *host)
{
    long long n;
    const char *at = *cp;
    if (!evTakeNum_(&at, &n))
        return ZUKE_EVENT_FORMAT;
    // Steps over the digits and the one blank behind them, so the first quoted key is next.
    evAdvance_(cp, (int)(at - *cp) + 1);
    int pairs = evClampInt_(n);
    if (pairs <= 0)
        return 0;
    // A pair needs at least two characters, so 3 pairs need 6. The product is formed in size_t,
    // where doubling a large int count does not overflow int.
    if (strnlen(*cp, (size_t)pairs * 2) < (size_t)pairs * 2)
        return ZUKE_EVENT_FORMAT;
    if (allocHostPairs_(host, pairs) != 0)
        return ZUKE_NO_MEM;
    // The strings are stored straight into the host's own array. If a later pair fails, the
    // caller's dropHosts finds and releases those already read.
    for (int k = 0; k < pairs; k++) {
        struct param_entry *e = &host->extInfo->param[k];
        int rc;
        if ((rc = evHeapStr_(cp, &e->key, "hostExtendInfoPKVPs.key", EV_AFTER_QUOTE)) ||
            (rc = evHeapStr_(cp, &e->value, "hostExtendInfoPKVPs.value", EV_AFTER_QUOTE)))
            return rc;
    }
    return 0;
}

// The host list of an ended job's report; a bad entry drops the list.
static int readReportHosts(char **cp, int *count, struct hostRusage **hosts, bool pairs)
{
    // In contrast to the host count of HVD_JOB_STATUS, this one is required, and a line that ends
    // here is a format error. *count stays 0 until the whole list is in, so a failure leaves no
    // count without a list.
    long long n;
    const char *at = *cp;
    *count = 0;
    if (!evTakeNum_(&at, &n))
        return ZUKE_EVENT_FORMAT;
    evAdvance_(cp, (int)(at - *cp) + 1);
    int total = evClampInt_(n);
    if (total <= 0)
        return 0;
    if (strnlen(*cp, (size_t)total) < (size_t)total)
        return ZUKE_EVENT_FORMAT;
    *hosts = (struct hostRusage *)evCalloc_((size_t)total, sizeof(struct hostRusage));
    if (*hosts == NULL)
        return ZUKE_NO_MEM;
    for (int i = 0; i < total; i++) {
        int rc = readHvdHost(cp, &(*hosts)[i]);
        // Pairs directly follow the numbers of their host, so they are read inside the loop. The
        // asynchronous request has none and passes false.
        if (rc == 0 && pairs)
            rc = readHostPairs(cp, &(*hosts)[i]);
        if (rc != 0) {
            // Takes total, because *count is still 0 at this point and would release no entry.
            dropHosts(total, hosts);
            return rc;
        }
    }
    *count = total;
    return 0;
}

// B6: mem swap utime stime as longs, npids npgids as ints.
static int readRunUsage(char **cp, struct jRusage *ru)
{
    long long v[6];
    char *at = *cp;
    int got = takeNums(&at, v, 6);
    // Nothing is stored from a partial set. The evScanned_ call below then reports how many of the
    // six were found.
    if (got == 6) {
        ru->mem = (long)v[0];
        ru->swap = (long)v[1];
        ru->utime = evClampInt_(v[2]);
        ru->stime = evClampInt_(v[3]);
        ru->npids = evClampInt_(v[4]);
        ru->npgids = evClampInt_(v[5]);
    }
    if (evScanned_(cp, got, 6, (int)(at - *cp),
                   "%s offset[%d:%d]: 6 fields: mem swap utime stimg npids npgids"))
        return ZUKE_EVENT_FORMAT;
    // Counts the line cannot back (a process takes four characters at
    // least, a group one) are refused before anything is allocated.
    if ((ru->npids > 0 && strnlen(*cp, (size_t)ru->npids * 4) < (size_t)ru->npids * 4) ||
        (ru->npgids > 0 && strnlen(*cp, (size_t)ru->npgids) < (size_t)ru->npgids)) {
        // Both counts go back to 0, so that the record does not describe lists that were not
        // allocated. Each count was tested on its own against the same remaining text; the loops
        // below still catch a line that is too short for both.
        ru->npids = ru->npgids = 0;
        evMessage_("%s offset[%d:%d]: 6 fields: mem swap utime stimg npids npgids",
                   evColumn_(*cp), 5);
        return ZUKE_EVENT_FORMAT;
    }
    // Process entries come before the group ids in the line, so this block has to run first.
    if (ru->npids > 0) {
        ru->pidInfo = (struct pidInfo *)evCalloc_((size_t)ru->npids, sizeof(struct pidInfo));
        if (ru->pidInfo == NULL) {
            ru->npids = 0;
            return ZUKE_NO_MEM;
        }
        for (int i = 0; i < ru->npids; i++) {
            struct pidInfo *p = &ru->pidInfo[i];
            // On a bad entry the array and its count stay in the record, to be released with it by
            // freeReport.
            if (evInts_(cp, {&p->pid, &p->ppid, &p->pgid, &p->jobid},
                        "%s offset[%d:%d]: 4 fields: runRusage.pidInfo[%d]: pid ppid pgid jobid", i))
                return ZUKE_EVENT_FORMAT;
        }
    }
    if (ru->npgids > 0) {
        ru->pgid = (int *)evCalloc_((size_t)ru->npgids, sizeof(int));
        // Without the array the count must not stay, or the record would claim group ids it does
        // not have.
        if (ru->pgid == NULL) {
            ru->npgids = 0;
            return ZUKE_NO_MEM;
        }
        for (int i = 0; i < ru->npgids; i++)
            if (evInts_(cp, {&ru->pgid[i]}, "%s offset[%d:%d]: runRusage.pgid[%d]", i))
                return ZUKE_EVENT_FORMAT;
    }
    return 0;
}

// B1 to B8, shared by both reports.
template <typename R> static int readReportBody(char **cp, R *rec)
{
    // Works for both report types through the field names they share. exitInfo is not read here,
    // although putReportBody writes it, because the unreported report tests the version before
    // reading it and the request does not. A change of field order here needs the same change in
    // putReportBody.
    int rc, n = 0;
    if (evInts_(cp,
                {&rec->jobId, &rec->actPid, &rec->jobPid, &rec->jobPGid, &rec->newStatus,
                 &rec->reason, &rec->subreasons},
                "%s offset[%d:%d]: First 7 fields: jobId actPid jobPid jobPGid newStatus reason "
                "subreasons"))
        return ZUKE_EVENT_FORMAT;
    // All 19 usage numbers are required; n receives the length of the text they took, by which
    // evScanned_ is to move on.
    int got = str2zorRu(*cp, &rec->zorRusage, &n);
    if (evScanned_(cp, got, 19, n,
                   "%s offset[%d:%d]: zorRusage 19 fields: utime stime maxrss ixrss ismrss idrss "
                   "isrss minflt majflt nswap inblock oublock ioch msgsnd msgrcv nsignals nvcsw "
                   "nivcsw exutime"))
        return ZUKE_EVENT_FORMAT;
    if (evInts_(cp, {&rec->execUid, &rec->exitStatus}, "%s offset[%d:%d]: 2 fields: execUid exitStatus"))
        return ZUKE_EVENT_FORMAT;
    if ((rc = evHeapStr_(cp, &rec->execCwd, "execCwd", EV_AFTER_QUOTE)) ||
        (rc = evHeapStr_(cp, &rec->execHome, "execHome", EV_AFTER_QUOTE)) ||
        (rc = evHeapStr_(cp, &rec->execUsername, "execUsername", EV_AFTER_QUOTE)))
        return rc;
    if (evInts_(cp, {&rec->msgId, &rec->actStatus, &rec->sigValue, &rec->seq, &rec->idx},
                "%s offset[%d:%d]: 5 fields: msgId actStatus sigValue seq idx"))
        return ZUKE_EVENT_FORMAT;
    // Comes last because its process and group lists vary in length; what follows in the line
    // starts where they end.
    return readRunUsage(cp, &rec->runRusage);
}

// A null resize selects the form with two numbers, otherwise three are wanted. The outputs are
// written only when all are there, and the result is nonzero on failure.
static int takeMemory(char **cp, int64_t *maxMem, int64_t *avgMem, int *resize, const char *literal)
{
    long long v[3];
    char *at = *cp;
    int want = resize != NULL ? 3 : 2;
    int got = takeNums(&at, v, want);
    if (got == want) {
        *maxMem = v[0];
        *avgMem = v[1];
        if (resize != NULL)
            *resize = evClampInt_(v[2]);
    }
    return evScanned_(cp, got, want, (int)(at - *cp), literal);
}

// Reads the shared body, then the fields that came with later versions. An error returns at once
// and leaves the strings and lists read so far in the record, for freeHvdUnreportedStatusLog to
// release.
int readHvdUnreportedStatus(char *line, struct hvdUnreportedStatusLog *rec)
{
    char *cp = line;
    int rc;
    if ((rc = readReportBody(&cp, rec)))
        return rc;
    if (evAbove_(6.0) && evInts_(&cp, {&rec->exitInfo}, "%s offset[%d:%d]: exitInfo"))
        return ZUKE_EVENT_FORMAT;
    // Only ended jobs carry hosts, so newStatus, read in the body, decides whether a host count is
    // expected next.
    if (evAbove_(8.0) && (rec->newStatus & HVD_ENDED) &&
        (rc = readReportHosts(&cp, &rec->numhRusage, &rec->hRusages, true)))
        return rc;
    // Lines before 9.1 stop here. The memory figures become 0 and outdir gets an allocated empty
    // string, so it is a string in this branch as in the other.
    if (!evAtLeast_(9.1)) {
        rec->maxMem = rec->avgMem = 0;
        return (rec->outdir = evStrdup_("")) == NULL ? ZUKE_NO_MEM : 0;
    }
    if (takeMemory(&cp, &rec->maxMem, &rec->avgMem, NULL, "%s offset[%d:%d]: 2 fileds maxMem avgMem"))
        return ZUKE_EVENT_FORMAT;
    return evHeapStr_(&cp, &rec->outdir, "outdir", EV_AFTER_QUOTE);
}

// Reads the shared body and then its own tail. exitInfo and the hosts are read without a version
// test, and the hosts come without pairs.
int readHvdAsyncJobStatusReq(char *line, struct hvdAsyncJobStatusReqLog *rec)
{
    char *cp = line;
    int rc;
    if ((rc = readReportBody(&cp, rec)))
        return rc;
    if (evInts_(&cp, {&rec->exitInfo}, "%s offset[%d:%d]: exitInfo"))
        return ZUKE_EVENT_FORMAT;
    if ((rec->newStatus & HVD_ENDED) &&
        (rc = readReportHosts(&cp, &rec->numhRusage, &rec->hRusages, false)))
        return rc;
    if (takeMemory(&cp, &rec->maxMem, &rec->avgMem, &rec->resizeEvent,
                   "%s offset[%d:%d]: 3 fileds maxMem avgMem resizeEvent"))
        return ZUKE_EVENT_FORMAT;
    if ((rc = evHeapStr_(&cp, &rec->outdir, "outdir", EV_AFTER_QUOTE)) ||
        (rc = evHeapStr_(&cp, &rec->additionalInfo, "additionalInfo", EV_AFTER_QUOTE)))
        return rc;
    // evInts_ fills ints, so the time is read into a local and then converted to the type of the
    // field.
    int stamp = 0;
    if (evInts_(&cp, {&rec->reqType, &stamp, &rec->seqno},
                "%s offset[%d:%d]: 3 fileds reqType timestamp, seqno"))
        return ZUKE_EVENT_FORMAT;
    rec->timestamp = stamp;
    // Both are optional even from 10.1 on. A line with just the first number sets extValue1 and
    // leaves extTime1 at 0, and is still a complete record.
    rec->extValue1 = 0;
    rec->extTime1 = 0;
    if (!evAtLeast_(10.1))
        return 0;
    long long v;
    if (takeNums(&cp, &v, 1) != 1)
        return 0;
    rec->extValue1 = evClampInt_(v);
    if (takeNums(&cp, &v, 1) == 1)
        rec->extTime1 = evClampInt_(v);
    return 0;
}

// B1 to B9; the unreported report refuses a missing string, the request
// writes it empty.
template <typename R> static int putReportBody(evOut_ *fp, R *rec, bool strict)
{
    int rc;
    if ((rc = evPutf_(fp, " %d %d %d %d %d %d %d", rec->jobId, rec->actPid, rec->jobPid,
                      rec->jobPGid, rec->newStatus, rec->reason, rec->subreasons)))
        return rc;
    if ((rc = evPutUsage_(fp, &rec->zorRusage)))
        return rc;
    if ((rc = evPutf_(fp, " %d %d", rec->execUid, rec->exitStatus)))
        return rc;
    // In strict form the strings go out as they are, so that a null one is refused; otherwise
    // orEmpty_ replaces it first.
    if (strict)
        rc = evPutStrs_(fp, {rec->execCwd, rec->execHome, rec->execUsername});
    else
        rc = evPutStrs_(fp, {orEmpty_(rec->execCwd), orEmpty_(rec->execHome),
                             orEmpty_(rec->execUsername)});
    if (rc)
        return rc;
    const struct jRusage *ru = &rec->runRusage;
    // A count is written as 0 when its array is missing. With npids 3 and a null pidInfo, writing
    // 3 would make the reader take the following fields for process entries.
    int npids = ru->pidInfo != NULL && ru->npids > 0 ? ru->npids : 0;
    int npgids = ru->pgid != NULL && ru->npgids > 0 ? ru->npgids : 0;
    if ((rc = evPutf_(fp, " %d %d %d %d %d", rec->msgId, rec->actStatus, rec->sigValue, rec->seq,
                      rec->idx)) ||
        (rc = evPutf_(fp, " %ld %ld %ld %ld %d %d", (long)ru->mem, (long)ru->swap, (long)ru->utime,
                      (long)ru->stime, npids, npgids)))
        return rc;
    for (int i = 0; i < npids; i++)
        if ((rc = evPutf_(fp, " %d %d %d %d", ru->pidInfo[i].pid, ru->pidInfo[i].ppid,
                          ru->pidInfo[i].pgid, ru->pidInfo[i].jobid)))
            return rc;
    for (int i = 0; i < npgids; i++)
        if ((rc = evPutf_(fp, " %d", ru->pgid[i])))
            return rc;
    // exitInfo closes the shared part; the host list or the memory figures come next.
    return evPutf_(fp, " %d", rec->exitInfo);
}

// The named hosts of an ended job's report, with their pairs when asked.
static int putReportHosts(evOut_ *fp, int count, const struct hostRusage *hosts, bool pairs)
{
    // The count goes out before the entries, so the names are gone through twice, with the same
    // test both times.
    int named = 0, rc;
    for (int i = 0; hosts != NULL && i < count; i++)
        named += hosts[i].name != NULL && hosts[i].name[0] != '\0';
    if ((rc = evPutf_(fp, " %d", named)))
        return rc;
    for (int i = 0; hosts != NULL && i < count; i++) {
        const struct hostRusage *h = &hosts[i];
        if (h->name == NULL || h->name[0] == '\0')
            continue;
        if ((rc = evPutf_(fp, " %s %lld %lld %lld %lld", h->name, (long long)h->utime,
                          (long long)h->stime, (long long)h->mem, (long long)h->swap)))
            return rc;
        if (!pairs)
            continue;
        // A host without pairs still writes a 0, since the reader expects a pair count after each
        // host of this report.
        int n = h->extInfo != NULL && h->extInfo->param != NULL && h->extInfo->num > 0
                    ? h->extInfo->num
                    : 0;
        if ((rc = evPutf_(fp, " %d", n)))
            return rc;
        for (int k = 0; k < n; k++) {
            const struct param_entry *e = &h->extInfo->param[k];
            // A pair lacking its key or its value is written as two empty strings. Skipping it
            // would leave fewer pairs than the count n just written.
            bool whole = e->key != NULL && e->value != NULL;
            if ((rc = evPutStrs_(fp, {whole ? e->key : "", whole ? e->value : ""})))
                return rc;
        }
    }
    return 0;
}

// Writes the newest form of the record whatever the version. The host list depends on the same
// status bits that the reader tests; for other jobs not even a count is written.
int writeHvdUnreportedStatus(evOut_ *fp, struct hvdUnreportedStatusLog *rec)
{
    int rc;
    if ((rc = putReportBody(fp, rec, true)))
        return rc;
    if ((rec->newStatus & HVD_ENDED) &&
        (rc = putReportHosts(fp, rec->numhRusage, rec->hRusages, true)))
        return rc;
    if ((rc = evPutf_(fp, " %lld %lld", (long long)rec->maxMem, (long long)rec->avgMem)) ||
        (rc = evPutStr_(fp, orEmpty_(rec->outdir))))
        return rc;
    // The newline is written apart because the last field is a string, put out by evPutStr_.
    return evPutf_(fp, "\n");
}

// Same course as the unreported report, but missing strings are written empty and hosts have no
// pairs. The two closing numbers are written even when they are 0.
int writeHvdAsyncJobStatusReq(evOut_ *fp, struct hvdAsyncJobStatusReqLog *rec)
{
    int rc;
    if ((rc = putReportBody(fp, rec, false)))
        return rc;
    if ((rec->newStatus & HVD_ENDED) &&
        (rc = putReportHosts(fp, rec->numhRusage, rec->hRusages, false)))
        return rc;
    if ((rc = evPutf_(fp, " %lld %lld %d ", (long long)rec->maxMem, (long long)rec->avgMem,
                      rec->resizeEvent)) ||
        (rc = evPutStrs_(fp, {orEmpty_(rec->outdir), orEmpty_(rec->additionalInfo)})) ||
        (rc = evPutf_(fp, " %d %d %d %d %d\n", rec->reqType, (int)rec->timestamp, rec->seqno,
                      rec->extValue1, (int)rec->extTime1)))
        return rc;
    return 0;
}

// Releases what both report types have in common and leaves the struct itself to its owner.
// Pointers and counts are reset together, so a record is not left with a count and no list.
template <typename R> static void freeReport(R *rec)
{
    evFreeStrs_({&rec->execCwd, &rec->execHome, &rec->execUsername, &rec->outdir});
    free(rec->runRusage.pidInfo);
    rec->runRusage.pidInfo = NULL;
    free(rec->runRusage.pgid);
    rec->runRusage.pgid = NULL;
    rec->runRusage.npids = rec->runRusage.npgids = 0;
    freeHostRusage(rec->numhRusage, &rec->hRusages);
    rec->hRusages = NULL;
    rec->numhRusage = 0;
}

void freeHvdUnreportedStatusLog(struct hvdUnreportedStatusLog *rec)
{
    freeReport(rec);
}

void freeHvdAsyncJobStatusReqLog(struct hvdAsyncJobStatusReqLog *rec)
{
    freeReport(rec);
    // This string exists in the request alone, so the shared release cannot name it.
    evFreeStrs_({&rec->additionalInfo});
}

// All five numbers are required. The fields filled here are plain ints, so a failed read leaves
// nothing to release.
int readHvdAsyncJobStatusReply(char *line, struct hvdAsyncJobStatusReplyLog *rec)
{
    char *cp = line;
    if (evInts_(&cp, {&rec->jobId, &rec->idx, &rec->reqType, &rec->seqno, &rec->replycode},
                "%s offset[%d:%d]: First 5 fields: jobId idx reqType seqno replycode"))
        return ZUKE_EVENT_FORMAT;
    return 0;
}

// The order must match readHvdAsyncJobStatusReply, which tells the fields apart by position alone.
int writeHvdAsyncJobStatusReply(evOut_ *fp, struct hvdAsyncJobStatusReplyLog *rec)
{
    return evPutf_(fp, " %d %d %d %d %d\n", rec->jobId, rec->idx, rec->reqType, rec->seqno,
                   rec->replycode);
}

// The stream forms: the fields made in a line buffer of the call's own.
int writeHvdJobStatus(FILE *fp, struct hvdJobStatusLog *rec)
{
    // The name stands for both overloads; the parameter type of evStreamForm_ has to select the
    // evOut_ one, which makes the fields.
    return evStreamForm_(fp, writeHvdJobStatus, rec);
}

int writeHvdUnreportedStatus(FILE *fp, struct hvdUnreportedStatusLog *rec)
{
    return evStreamForm_(fp, writeHvdUnreportedStatus, rec);
}

int writeHvdAsyncJobStatusReq(FILE *fp, struct hvdAsyncJobStatusReqLog *rec)
{
    return evStreamForm_(fp, writeHvdAsyncJobStatusReq, rec);
}

int writeHvdAsyncJobStatusReply(FILE *fp, struct hvdAsyncJobStatusReplyLog *rec)
{
    return evStreamForm_(fp, writeHvdAsyncJobStatusReply, rec);
}
