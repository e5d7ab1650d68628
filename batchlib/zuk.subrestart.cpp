// Restart submission: a child under the real ids finds the job's checkpoint
// directory, reads the job's submission and start records from its
// "chklog" and streams them over a socket pair; the parent rebuilds the
// request from the checkpointed job's own submission and sends it. Texts
// put into the request are borrowed from what the child sent and the
// request is given back as it came once the call is over.
#include "zuk.subrestart.h"

#include <ctype.h>
#include <dirent.h>
#include <errno.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <syslog.h>
#include <unistd.h>

#include <string>

#include "lib.initenv.h"
#include "lib.rdwr.h"
#include "zuk.evjobnew.h"
#include "zuk.mervot.h"
#include "zuk.submit.h"
#include "zuk.subparams.h"
#include "zuk.subuser.h"
#include "lib.misc.h"
#include "zuk.util.h"

// Rebuilds a job submission from a checkpoint log and sends it again. Control runs from
// subRestart, which forks: restartChild writes directory, status, site output, submission, start
// data and an optional scheduler text, and restartReceive_ reads them into a restartLog_ in that
// same order, so a field added on one side needs the same place on the other. buildRequest then
// merges the old job with the present request, mostly by pointer. The log must therefore live
// until send_batch returns, and releaseOwn must run before the request is restored.
static const char restartLabel[] = "subRestart";

#define CHKLOG_NAME "chklog"
#define RESTART_LONG_TEXT 4096   // a text sent must be shorter than this
#define RESTART_SHORT_TEXT 256   // ... or this, for the short fields
#define RESTART_LINGER_SECONDS 5
// Exit code of a child that could not finish its stream; a failure it managed to report in the
// status ends with 0 instead.
#define RESTART_CHILD_FAILED 255

enum { ZUKE_CHKPNT_LOG = 32 };

// A restart sends the run-time estimate with this bit of options2, and
// never the checkpointed job's bit 0x8 of options3.
#define SUB2_RUNTIME_ESTIMATION_WIRE 0x800
#define SUB3_RESTART_CLEARED 0x8

// Fields of the checkpointed job's submission that travel.
static const size_t oldInts[] = {
    offsetof(jobNewLog, options),           offsetof(jobNewLog, options2),
    offsetof(jobNewLog, options3),          offsetof(jobNewLog, options4),
    offsetof(jobNewLog, numProcessors),     offsetof(jobNewLog, maxNumProcessors),
    offsetof(jobNewLog, userPriority),      offsetof(jobNewLog, chkpntPeriod),
    offsetof(jobNewLog, initChkpntPeriod),  offsetof(jobNewLog, migThreshold),
    offsetof(jobNewLog, umask),             offsetof(jobNewLog, sigValue),
    offsetof(jobNewLog, warningTimePeriod), offsetof(jobNewLog, runtimeEstimation),
};

struct oldText {
    char *jobNewLog::*field;
    // Counts the terminator, so RESTART_SHORT_TEXT allows 255 characters.
    int limit;
};
// The order here is the order on the socket. putOldRecord and getOldRecord both walk this table,
// so an entry added or moved changes both sides together.
static const oldText oldTexts[] = {
    {&jobNewLog::jobName, RESTART_LONG_TEXT},        {&jobNewLog::licenseProject, RESTART_LONG_TEXT},
    {&jobNewLog::app, RESTART_LONG_TEXT},            {&jobNewLog::resReq, RESTART_LONG_TEXT},
    {&jobNewLog::warningAction, RESTART_LONG_TEXT},  {&jobNewLog::inFile, RESTART_LONG_TEXT},
    {&jobNewLog::outFile, RESTART_LONG_TEXT},        {&jobNewLog::errFile, RESTART_LONG_TEXT},
    {&jobNewLog::inFileSpool, RESTART_LONG_TEXT},    {&jobNewLog::commandSpool, RESTART_LONG_TEXT},
    {&jobNewLog::command, RESTART_LONG_TEXT},        {&jobNewLog::jobFile, RESTART_SHORT_TEXT},
    {&jobNewLog::subHomeDir, RESTART_SHORT_TEXT},    {&jobNewLog::cwd, RESTART_LONG_TEXT},
    {&jobNewLog::mailUser, RESTART_LONG_TEXT},       {&jobNewLog::loginShell, RESTART_LONG_TEXT},
    {&jobNewLog::projectName, RESTART_LONG_TEXT},    {&jobNewLog::jobGroup, RESTART_LONG_TEXT},
    {&jobNewLog::requeueEValues, RESTART_LONG_TEXT}, {&jobNewLog::notifyCmd, RESTART_LONG_TEXT},
    {&jobNewLog::postExecCmd, RESTART_LONG_TEXT},    {&jobNewLog::jobDescription, RESTART_LONG_TEXT},
    {&jobNewLog::schedHostType, RESTART_LONG_TEXT},  {&jobNewLog::subcwd, RESTART_LONG_TEXT},
    {&jobNewLog::outdir, RESTART_LONG_TEXT},         {&jobNewLog::allocHostfilePath, RESTART_LONG_TEXT},
};

// ---- the checkpoint directory ----------------------------------------------

// A job id as a checkpoint directory names it: decimal, within 64 bits.
static bool jobIdText(const char *s, int64_t *id)
{
    // Tested first because strtoll would also accept leading blanks and a sign.
    if (!allDigits_(s))
        return false;
    // strtoll reports overflow through errno and does not reset it on success. 9223372036854775808
    // is one too large and is refused this way.
    errno = 0;
    char *end = NULL;
    long long v = strtoll(s, &end, 10);
    if (errno != 0 || *end != '\0')
        return false;
    *id = v;
    return true;
}

// A path with a slash whose last part is a job id, such as /ckpt/1234, is taken as the job's own
// directory without looking at the disk; otherwise the path is opened and searched. After -1 dir
// may hold a cut-off text and must not be used.
int getChkDir(const char *path, char *dir)
{
    if (path == NULL || dir == NULL)
        return -1;
    int64_t id = 0;
    if (strchr(path, '/') != NULL && jobIdText(lastComponent_(path), &id)) {
        if (strlen(path) >= SUBREQ_CHKPNTDIR_LEN)
            return -1;
        mystrncpy(dir, path, SUBREQ_CHKPNTDIR_LEN);
        return 0;
    }
    // The job's directory is the one entry made of digits; none or several
    // leave it unknown.
    DIR *d = opendir(path);
    if (d == NULL)
        return -1;
    std::string found;
    int count = 0;
    // The first digit name is kept but the count goes on, so entries 17 and 42 end with 2 and the
    // call fails instead of picking one.
    for (struct dirent *e; (e = readdir(d)) != NULL;)
        if (allDigits_(e->d_name) && count++ == 0)
            found = e->d_name;
    closedir(d);
    if (count != 1)
        return -1;
    int n = snprintf(dir, SUBREQ_CHKPNTDIR_LEN, "%s/%s", path, found.c_str());
    // snprintf returns the length it wanted, so a value at or above the buffer size means the path
    // was cut.
    return n > 0 && n < SUBREQ_CHKPNTDIR_LEN ? 0 : -1;
}

// ---- the child's stream ----------------------------------------------------

static bool putBytes(int fd, const void *p, int n)
{
    // Zero bytes count as written without a call, which lets absent data come with a null pointer.
    return n == 0 || b_write_fix(fd, (const char *)p, n) == n;
}

static bool writeInt(int fd, int v)
{
    return putBytes(fd, &v, sizeof(v));
}

// A text as its length with the terminator and its bytes; 0 for none.
static bool writeSized(int fd, const char *s, int limit)
{
    if (s == NULL)
        return writeInt(fd, 0);
    // The text abc goes out as 4 and four bytes, an empty text as 1 and its terminator, so the
    // reader can tell empty from absent. A text that reaches the limit fails the stream rather
    // than being cut.
    size_t n = strnlen(s, (size_t)limit);
    if (n >= (size_t)limit)
        return false;
    return writeInt(fd, (int)n + 1) && putBytes(fd, s, (int)n + 1);
}

static bool putStatus(int fd, int failed)
{
    // restartReceive_ unpacks these by position; the error numbers are taken as they stand at this
    // moment.
    int st[4] = {failed, errno, zoerrno, zukerrno};
    return putBytes(fd, st, sizeof(st));
}

static bool putOldRecord(int fd, const struct jobNewLog *old)
{
    // Each offset must belong to an int field, since the value is read through an int pointer.
    for (size_t off : oldInts)
        if (!writeInt(fd, *(const int *)((const char *)old + off)))
            return false;
    if (!writeSized(fd, old->queue, sizeof(old->queue)))
        return false;
    for (const oldText &t : oldTexts)
        if (!writeSized(fd, old->*t.field, t.limit))
            return false;
    // A count without a list is sent as 0, so the loop does not touch a null pointer.
    int nxf = old->xf != NULL ? old->nxf : 0;
    if (!writeInt(fd, nxf))
        return false;
    for (int i = 0; i < nxf; i++)
        if (!writeSized(fd, old->xf[i].subFn, RESTART_LONG_TEXT) || !writeSized(fd, old->xf[i].execFn, RESTART_LONG_TEXT) ||
            !writeInt(fd, old->xf[i].options))
            return false;
    const struct submit_ext *ext = old->submitExt;
    int next = ext != NULL ? ext->count : 0;
    if (!writeInt(fd, next))
        return false;
    for (int i = 0; i < next; i++)
        if (!writeInt(fd, ext->ids[i]) || !writeSized(fd, ext->values[i], RESTART_LONG_TEXT))
            return false;
    const struct allocHostInfo *ah = old->allocHosts;
    // -1 stands for no host list, 0 for a list without hosts. getOldRecord keeps the two apart,
    // and buildRequest sets SUB4_HOST_FILE for the second as well.
    int nah = ah != NULL ? ah->numAllocHosts : -1;
    if (!writeInt(fd, nah))
        return false;
    for (int i = 0; i < nah; i++)
        if (!writeSized(fd, ah->hostNames[i], RESTART_SHORT_TEXT) || !writeInt(fd, ah->numSlots[i]))
            return false;
    return true;
}

// subRestart asks once, before the fork, and hands the answer to both sides; if they disagreed,
// one could wait for a text the other does not send.
static bool extSchedEnabled(void)
{
    struct config_param table[] = {{"ZOR_ENABLE_EXTSCHEDULER", NULL}, {NULL, NULL}};
    bool on = false;
    if (initenv_(table, trustedGetenv_("ZOR_ENVDIR")) >= 0 && table[0].paramValue != NULL)
        on = strcasecmp(table[0].paramValue, "y") == 0 || strcasecmp(table[0].paramValue, "yes") == 0;
    free(table[0].paramValue);
    return on;
}

// Ends with _exit on every path, so that exit handlers and buffered output inherited from the
// parent are not run or written a second time.
[[noreturn]] static void restartChild(int fd, const char *command, bool extEnabled)
{
    struct linger lg = {1, RESTART_LINGER_SECONDS};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &lg, sizeof(lg));
    char dir[SUBREQ_CHKPNTDIR_LEN];
    memset(dir, 0, sizeof(dir));
    FILE *fp = NULL;
    struct eventRec *rec = NULL;
    int lineNum = 0;
    bool ok = true;
    // The real ids are taken before the directory or log is opened, so file access is judged by
    // the caller's own rights; if that fails, nothing is opened.
    if (takeRealIdentity_() < 0) {
        zukerrno = ZUKE_SETUID_FAILED;
        ok = false;
    } else if (getChkDir(command, dir) < 0) {
        // getChkDir may have left a cut-off path behind; the parent gets zeros instead.
        memset(dir, 0, sizeof(dir));
        zukerrno = ZUKE_CHKPNT_LOG;
        ok = false;
    }
    // Sent at full size even after a failure, because the parent reads directory and status before
    // it looks at the failure flag.
    if (!putBytes(fd, dir, sizeof(dir)))
        _exit(RESTART_CHILD_FAILED);
    if (ok) {
        std::string log = std::string(dir) + "/" CHKLOG_NAME;
        zo_syslog(LOG_DEBUG1, "%s: Child tries to open chklog file <%s>", restartLabel, log.c_str());
        fp = fopen(log.c_str(), "r");
        if (fp == NULL) {
            // A refused open is told apart from the other failures to open the log, which share
            // one error number.
            zukerrno = errno == EACCES ? (int)ZUKE_PERMISSION : (int)ZUKE_CHKPNT_LOG;
            ok = false;
        } else if ((rec = zuk_geteventrec(fp, &lineNum)) == NULL || rec->type != EVENT_JOB_NEW) {
            zukerrno = ZUKE_CHKPNT_LOG;
            ok = false;
        } else {
            zo_syslog(LOG_DEBUG1, "%s: Child got job log from chklog file", restartLabel);
        }
    }
    if (!ok) {
        if (fp != NULL)
            fclose(fp);
        bool sent = putStatus(fd, 1);
        close(fd);
        _exit(sent ? 0 : RESTART_CHILD_FAILED);
    }
    // The chain stops at the first failed write. The submission goes out completely before the
    // next record is read, because rec is then reassigned.
    bool sent = putStatus(fd, 0) && writeInt(fd, ed.data != NULL ? ed.len : 0) &&
                putBytes(fd, ed.data, ed.data != NULL ? ed.len : 0) && putOldRecord(fd, &rec->typeData.jobNewLog);
    if (sent) {
        rec = zuk_geteventrec(fp, &lineNum);
        // The record after the submission must be the job's start. If it is not, the stream ends
        // here and the parent, having already seen a good status, fails on its next read.
        if (rec == NULL || rec->type != EVENT_JOB_START) {
            sent = false;
        } else {
            const struct jobStartLog *st = &rec->typeData.jobStartLog;
            const char *host = st->numExHosts > 0 && st->execHosts != NULL ? st->execHosts[0] : NULL;
            sent = writeInt(fd, st->jobPGid) && writeSized(fd, host, RESTART_SHORT_TEXT);
        }
    }
    if (sent && extEnabled) {
        rec = zuk_geteventrec(fp, &lineNum);
        // This record is optional: when it is missing or of another type a 0 is still sent, as the
        // parent reads one text whenever the option is on.
        const char *text = rec != NULL && rec->type == EVENT_JOB_EXT_MSG ? rec->typeData.jobExtMsgLog.desc : NULL;
        sent = text != NULL ? writeSized(fd, text, RESTART_LONG_TEXT) : writeInt(fd, 0);
    }
    if (!sent)
        zo_syslog(LOG_DEBUG, "%s: Child failed in sending messages to parent", restartLabel);
    else
        zo_syslog(LOG_DEBUG1, "%s: Child succeeded in sending messages to parent", restartLabel);
    fclose(fp);
    close(fd);
    _exit(sent ? 0 : RESTART_CHILD_FAILED);
}

// ---- the parent's side -----------------------------------------------------

static bool getBytes(int fd, void *p, int n)
{
    return n == 0 || b_read_fix(fd, (char *)p, n) == n;
}

static bool getInt(int fd, int *v)
{
    return getBytes(fd, v, sizeof(*v));
}

// A text of at most limit bytes with its terminator; NULL for none.
static bool getText(int fd, char **s, int limit)
{
    int n = 0;
    *s = NULL;
    // n includes the terminator, so n equal to limit is the longest text writeSized lets through.
    // The range is checked before n reaches malloc.
    if (!getInt(fd, &n) || n < 0 || n > limit)
        return false;
    if (n == 0)
        return true;
    char *buf = (char *)malloc((size_t)n);
    if (buf == NULL)
        return false;
    // Without a terminator in the last byte, later string calls could run past the buffer.
    if (!getBytes(fd, buf, n) || buf[n - 1] != '\0') {
        free(buf);
        return false;
    }
    *s = buf;
    return true;
}

// A list grown one entry at a time, so that a count never sizes an
// allocation of its own.
template <typename T> static bool growList(T **list, int used, int *room)
{
    if (used < *room)
        return true;
    int want = *room > 0 ? *room * 2 : 4;
    // On failure realloc leaves the old block alone and the list still points to it, so the
    // caller's cleanup can release it.
    T *grown = (T *)realloc(*list, sizeof(T) * (size_t)want);
    if (grown == NULL)
        return false;
    // New entries start as zeros, so one whose texts were not read yet holds null pointers at
    // cleanup.
    memset(grown + *room, 0, sizeof(T) * (size_t)(want - *room));
    *list = grown;
    *room = want;
    return true;
}

// Reads what putOldRecord wrote, step by step. A failure leaves the record partly filled, and
// restartLogFree_ is left to release what had arrived.
static bool getOldRecord(int fd, struct jobNewLog *old)
{
    for (size_t off : oldInts)
        if (!getInt(fd, (int *)((char *)old + off)))
            return false;
    // The queue is an array inside the record, not a pointer, so its text passes through a
    // temporary buffer.
    char *queue = NULL;
    if (!getText(fd, &queue, sizeof(old->queue)))
        return false;
    mystrncpy(old->queue, queue != NULL ? queue : "", sizeof(old->queue));
    free(queue);
    for (const oldText &t : oldTexts)
        if (!getText(fd, &(old->*t.field), t.limit))
            return false;

    int n = 0, room = 0;
    if (!getInt(fd, &n) || n < 0)
        return false;
    for (int i = 0; i < n; i++) {
        if (!growList(&old->xf, i, &room))
            return false;
        // Raised before the texts are read, so that a failure halfway leaves this entry counted in
        // the record.
        old->nxf = i + 1;
        struct xFile *x = &old->xf[i];
        if (!getText(fd, &x->subFn, RESTART_LONG_TEXT) || !getText(fd, &x->execFn, RESTART_LONG_TEXT) ||
            !getInt(fd, &x->options))
            return false;
    }

    if (!getInt(fd, &n) || n < 0)
        return false;
    for (int i = 0; i < n; i++) {
        int id = 0;
        char *value = NULL;
        if (!getInt(fd, &id) || !getText(fd, &value, RESTART_LONG_TEXT))
            return false;
        add_pair2submit_ext(&old->submitExt, id, value != NULL ? value : "");
        free(value);
        // The list must grow by exactly one entry per pair; a pair that was not added as its own
        // entry ends the read.
        if (old->submitExt == NULL || old->submitExt->count != i + 1)
            return false;
    }

    if (!getInt(fd, &n) || n < -1)
        return false;
    if (n < 0)
        return true;
    // Made even when n is 0, since a non-null allocHosts is what buildRequest tests.
    old->allocHosts = (struct allocHostInfo *)calloc(1, sizeof(*old->allocHosts));
    if (old->allocHosts == NULL)
        return false;
    struct allocHostInfo *ah = old->allocHosts;
    // Each array is reallocated on its own, so each needs its own room: one may have grown when
    // the other fails.
    int nameRoom = 0, slotRoom = 0;
    for (int i = 0; i < n; i++) {
        if (!growList(&ah->hostNames, i, &nameRoom) || !growList(&ah->numSlots, i, &slotRoom))
            return false;
        ah->numAllocHosts = i + 1;
        if (!getText(fd, &ah->hostNames[i], RESTART_SHORT_TEXT) || !getInt(fd, &ah->numSlots[i]))
            return false;
    }
    return true;
}

// Works after any return of restartReceive_, since that call zeroes the structure first. The
// request borrows texts from this log, so release it after the send.
void restartLogFree_(struct restartLog_ *log)
{
    free(log->ed.data);
    log->ed.data = NULL;
    log->ed.len = 0;
    free_jobNewLog(&log->old);
    free(log->fromHost);
    log->fromHost = NULL;
    free(log->extsched);
    log->extsched = NULL;
}

// Returns -1 both for a broken stream and for a failure the child reported; childFailed tells the
// two apart, and then the child's three error numbers are kept.
int restartReceive_(int fd, int extEnabled, struct restartLog_ *log)
{
    memset(log, 0, sizeof(*log));
    int st[4];
    if (!getBytes(fd, log->dir, sizeof(log->dir)) || !getBytes(fd, st, sizeof(st)))
        return -1;
    // The directory came as raw bytes, so its end is forced here.
    log->dir[sizeof(log->dir) - 1] = '\0';
    if (st[0] != 0) {
        log->childFailed = 1;
        log->sysErr = st[1];
        log->baseErr = st[2];
        log->batchErr = st[3];
        return -1;
    }
    int n = 0;
    if (!getInt(fd, &n) || n < 0)
        return -1;
    if (n > 0) {
        // Grown as the bytes come, so a count alone allocates nothing.
        size_t room = 0;
        for (int got = 0; got < n;) {
            int chunk = n - got < RESTART_LONG_TEXT ? n - got : RESTART_LONG_TEXT;
            // One more byte is counted for the terminator. For n = 10000 the chunks are 4096, 4096
            // and 1808, and room goes from 4097 to 8194 to 16388, the larger of the need and
            // double the old room.
            size_t need = (size_t)got + (size_t)chunk + 1;
            if (need > room) {
                size_t want = need > 2 * room ? need : 2 * room;
                char *grown = (char *)realloc(log->ed.data, want);
                if (grown == NULL)
                    return -1;
                log->ed.data = grown;
                room = want;
            }
            if (!getBytes(fd, log->ed.data + got, chunk))
                return -1;
            got += chunk;
            // Length and terminator follow each chunk, so the data stays consistent if a later
            // read fails.
            log->ed.len = got;
            log->ed.data[got] = '\0';
        }
    }
    if (!getOldRecord(fd, &log->old) || !getInt(fd, &log->jobPGid) ||
        !getText(fd, &log->fromHost, RESTART_SHORT_TEXT))
        return -1;
    if (extEnabled && !getText(fd, &log->extsched, RESTART_LONG_TEXT))
        return -1;
    return 0;
}

// ---- the request from the checkpointed job ---------------------------------

// What the build makes of its own; released when the call ends.
struct restartOwn {
    char *jobName;
    char *resReq;
    struct submit_ext *ext;
    struct lenData jobFile;
    // Set when requeueEValues and requeue.exitValues may come from parseJobRequeue and so must be
    // freed, unlike the borrowed texts.
    bool requeueParsed;
};

// Shared by request fields that would otherwise be null. It is not on the heap and must not reach
// free, which is why buildRequest sets requeueEValues to null before parsing.
static char emptyField[] = "";

// Replaces the chosen bits, clearing as well as setting them: *dst 5, src 2 and bits 3 give 6. An
// option the old job lacked is thus removed from the request.
static void copyBits(int *dst, int src, int bits)
{
    *dst = (*dst & ~bits) | (src & bits);
}

static bool within(const char *s, size_t longest)
{
    // The limit is inclusive, and the scan stops one character after it. A null text passes.
    return s == NULL || strnlen(s, longest + 1) <= longest;
}

// The caller's record takes a fresh copy; its old text is released only
// when the record is the driver's private copy.
static int giveRecord(char **field, const char *text, int copyFlag)
{
    // Copied before the old text is freed, so a failed strdup leaves the field as it was.
    char *copy = strdup(text != NULL ? text : "");
    if (copy == NULL) {
        zukerrno = ZUKE_NO_MEM;
        return -1;
    }
    if (copyFlag & SUB_RESTART_OWN_COPY)
        free(*field);
    *field = copy;
    return 0;
}

// The job name of the checkpointed job, with an array element's index
// taken from the job id at the end of the checkpoint path.
static char *restartJobName(const char *name, int hasName, const char *command)
{
    std::string n = name != NULL ? name : "";
    size_t open = n.find('[');
    // With the name arr[1-10] and a path ending in a job id whose index is 7, the result is
    // arr[7]; a last part that is no job id leaves arr. Without a slash in the path, or a dash
    // after the bracket, the name keeps its brackets.
    if (hasName && open != std::string::npos && command != NULL && strchr(command, '/') != NULL &&
        n.find('-', open) != std::string::npos) {
        n.erase(open);
        int64_t id = 0;
        if (jobIdText(lastComponent_(command), &id))
            n += "[" + std::to_string(zuk_jobid_index(id)) + "]";
    }
    size_t slash = n.find('/');
    // A single slash drops everything up to it, so dir/run becomes run, while a/b/c stays whole.
    if (slash != std::string::npos && n.find('/', slash + 1) == std::string::npos)
        n.erase(0, slash + 1);
    return strdup(n.c_str());
}

static char *fieldOrEmpty(char *s)
{
    return s != NULL ? s : emptyField;
}

// Fills the request from the old job and carries name, project and processor counts back into sub.
// It can return -1 halfway, with the request partly changed; subRestart puts the request back.
static int buildRequest(struct submit *sub, struct submitReq *req, struct restartLog_ *log, int copyFlag,
                         struct restartOwn *own)
{
    struct jobNewLog *old = &log->old;
    const int o1 = old->options, o2 = old->options2, o3 = old->options3, o4 = old->options4;
    // Tighter than the limits of the stream: a command of 4095 characters arrives but is refused
    // here, where 4094 is the most.
    const size_t LONG_TEXT = 4094, NAME_TEXT = 4095, QUEUE_TEXT = 58, SHORT_TEXT = 254;

    // Texts over their limit, and values the request cannot carry.
    struct {
        const char *text;
        size_t longest;
    } limits[] = {
        {old->queue, QUEUE_TEXT},          {old->licenseProject, QUEUE_TEXT}, {old->app, QUEUE_TEXT},
        {old->inFile, LONG_TEXT},          {old->outFile, LONG_TEXT},         {old->errFile, LONG_TEXT},
        {old->inFileSpool, NAME_TEXT},     {old->commandSpool, NAME_TEXT},    {old->command, LONG_TEXT},
        {log->dir, LONG_TEXT},             {old->jobFile, SHORT_TEXT},        {old->subHomeDir, SHORT_TEXT},
        {old->cwd, LONG_TEXT},             {old->postExecCmd, LONG_TEXT},     {old->subcwd, LONG_TEXT},
        {old->outdir, LONG_TEXT},          {old->allocHostfilePath, LONG_TEXT},
        {log->fromHost, SHORT_TEXT},
    };
    for (const auto &l : limits)
        if (!within(l.text, l.longest))
            return -1;
    if (old->numProcessors < 0 || old->maxNumProcessors < 0)
        return -1;
    if ((o1 & SUB_WINDOW_SIG) && (old->sigValue < 0 || old->sigValue > 31))
        return -1;

    own->jobName = restartJobName(old->jobName, o1 & SUB_JOB_NAME, sub->command);
    if (own->jobName == NULL || !within(own->jobName, NAME_TEXT))
        return -1;
    req->jobName = own->jobName;
    copyBits(&req->options, o1, SUB_JOB_NAME);
    // The record gets its own copy, because own->jobName is freed at the end of the call while sub
    // lives on.
    if (giveRecord(&sub->jobName, own->jobName, copyFlag) < 0)
        return -1;
    sub->options |= SUB_JOB_NAME;

    // A queue chosen for this restart wins; the old job's fills in when none was given.
    if (!(sub->options & SUB_QUEUE) && old->queue[0] != '\0') {
        req->queue = old->queue;
        req->options |= SUB_QUEUE;
    }
    req->licenseProject = fieldOrEmpty(old->licenseProject);
    copyBits(&req->options2, o2, SUB2_LICENSE_PROJECT);
    req->app = fieldOrEmpty(old->app);
    copyBits(&req->options3, o3, SUB3_APP);

    // A resource requirement given now replaces the old one; otherwise text and option bit both
    // come from the old job.
    if (req->options & SUB_RES_REQ) {
        own->resReq = strdup(sub->resReq != NULL ? sub->resReq : "");
        if (own->resReq == NULL) {
            zukerrno = ZUKE_NO_MEM;
            return -1;
        }
        req->resReq = own->resReq;
    } else {
        req->resReq = fieldOrEmpty(old->resReq);
        copyBits(&req->options, o1, SUB_RES_REQ);
    }

    req->warningAction = fieldOrEmpty(old->warningAction);
    req->warningTimePeriod = old->warningTimePeriod;
    copyBits(&req->options2, o2, SUB2_WARNING_ACTION | SUB2_WARNING_TIME_PERIOD);
    // An action bit without text is dropped even if the old job had it set; the time period keeps
    // its own bit.
    if (req->warningAction[0] == '\0')
        req->options2 &= ~SUB2_WARNING_ACTION;

    req->numProcessors = sub->numProcessors = old->numProcessors;
    req->maxNumProcessors = sub->maxNumProcessors = old->maxNumProcessors;

    req->inFile = fieldOrEmpty(old->inFile);
    req->outFile = fieldOrEmpty(old->outFile);
    req->errFile = fieldOrEmpty(old->errFile);
    copyBits(&req->options, o1, SUB_IN_FILE | SUB_OUT_FILE | SUB_ERR_FILE);
    copyBits(&req->options2, o2, SUB2_OVERWRITE_OUT_FILE | SUB2_OVERWRITE_ERR_FILE);
    req->inFileSpool = fieldOrEmpty(old->inFileSpool);
    req->commandSpool = fieldOrEmpty(old->commandSpool);
    copyBits(&req->options2, o2, SUB2_IN_FILE_SPOOL | SUB2_JOB_CMD_SPOOL);
    req->command = fieldOrEmpty(old->command);
    // A priority of zero or less leaves the request's own value in place.
    if (old->userPriority > 0)
        req->userPriority = old->userPriority;
    req->chkpntPeriod = old->chkpntPeriod;
    copyBits(&req->options, o1, SUB_CHKPNT_PERIOD);
    // Points into the log rather than at a copy. The option is set whatever the old job had.
    req->chkpntDir = log->dir;
    req->options |= SUB_CHKPNT_DIR;
    req->initChkpntPeriod = old->initChkpntPeriod;
    req->migThreshold = old->migThreshold;
    copyBits(&req->options3, o3, SUB3_INIT_CHKPNT_PERIOD | SUB3_MIG);
    req->jobFile = fieldOrEmpty(old->jobFile);
    req->subHomeDir = fieldOrEmpty(old->subHomeDir);
    req->umask = old->umask;
    req->cwd = fieldOrEmpty(old->cwd);
    copyBits(&req->options3, o3, SUB3_CWD);
    req->sigValue = (o1 & SUB_WINDOW_SIG) ? sig_encode(old->sigValue) : 0;

    // The text counts when its option bit was set; otherwise the field is empty even if the log
    // held one.
    req->mailUser = (o1 & SUB_MAIL_USER) ? fieldOrEmpty(old->mailUser) : emptyField;
    req->loginShell = (o1 & SUB_LOGIN_SHELL) ? fieldOrEmpty(old->loginShell) : emptyField;
    copyBits(&req->options, o1, SUB_MAIL_USER | SUB_LOGIN_SHELL);
    req->projectName = (o1 & SUB_PROJECT_NAME) ? fieldOrEmpty(old->projectName) : emptyField;
    copyBits(&req->options, o1, SUB_PROJECT_NAME);
    if (o1 & SUB_PROJECT_NAME) {
        if (giveRecord(&sub->projectName, req->projectName, copyFlag) < 0)
            return -1;
        sub->options |= SUB_PROJECT_NAME;
    }
    // A job group already in the request outranks the old job's.
    if (!(req->options2 & SUB2_JOB_GROUP)) {
        req->jobGroup = (o2 & SUB2_JOB_GROUP) ? fieldOrEmpty(old->jobGroup) : emptyField;
        copyBits(&req->options2, o2, SUB2_JOB_GROUP);
    }

    req->requeueEValues = emptyField;
    memset(&req->requeue, 0, sizeof(req->requeue));
    copyBits(&req->options3, o3, SUB3_JOB_REQUEUE);
    if (o3 & SUB3_JOB_REQUEUE) {
        req->requeueEValues = NULL;
        // Set before the call, so that what a failing parse leaves in these fields is freed as
        // well.
        own->requeueParsed = true;
        if (parseJobRequeue(req, fieldOrEmpty(old->requeueEValues)) < 0)
            return -1;
    }
    req->notifyCmd = (o3 & SUB3_RESIZE_NOTIFY_CMD) ? fieldOrEmpty(old->notifyCmd) : emptyField;
    copyBits(&req->options3, o3, SUB3_RESIZE_NOTIFY_CMD);
    if (o3 & SUB3_POST_EXEC)
        req->postExecCmd = fieldOrEmpty(old->postExecCmd);
    copyBits(&req->options3, o3, SUB3_POST_EXEC);

    // Bit, count and list are kept in step: a set bit with no files ends as no bit, 0 and null.
    if ((o1 & SUB_OTHER_FILES) && old->nxf > 0) {
        req->nxf = old->nxf;
        req->xf = old->xf;
        req->options |= SUB_OTHER_FILES;
    } else {
        req->nxf = 0;
        req->xf = NULL;
        req->options &= ~SUB_OTHER_FILES;
    }
    // Nothing is cleared when the old job had no estimate, so one already in the request survives.
    if (o3 & SUB3_RUNTIME_ESTIMATION) {
        req->runtimeEstimation = old->runtimeEstimation;
        req->options2 |= SUB2_RUNTIME_ESTIMATION_WIRE;
        req->options3 |= SUB3_RUNTIME_ESTIMATION;
    }
    if (!(sub->options3 & SUB3_JOB_DESCRIPTION)) {
        req->jobDescription = (o3 & SUB3_JOB_DESCRIPTION) ? fieldOrEmpty(old->jobDescription) : emptyField;
        copyBits(&req->options3, o3, SUB3_JOB_DESCRIPTION);
    }
    req->schedHostType = fieldOrEmpty(old->schedHostType);
    req->subcwd = fieldOrEmpty(old->subcwd);
    if ((o4 & SUB4_OUTDIR) && old->outdir != NULL && old->outdir[0] != '\0') {
        req->outdir = old->outdir;
        req->options4 |= SUB4_OUTDIR;
    }
    req->allocHostfilePath = fieldOrEmpty(old->allocHostfilePath);
    req->allocHosts = old->allocHosts;
    if (old->allocHosts != NULL)
        req->options4 |= SUB4_HOST_FILE;
    req->restartPid = log->jobPGid;
    req->fromHost = fieldOrEmpty(log->fromHost);
    // A text sets the option, an empty text clears it, and null, when the child sent none or the
    // feature is off, leaves the request's own value.
    if (log->extsched != NULL && log->extsched[0] != '\0') {
        req->extsched = log->extsched;
        req->options2 |= SUB2_EXTSCHED;
    } else if (log->extsched != NULL) {
        req->options2 &= ~SUB2_EXTSCHED;
    }

    // The request's own pairs first, then the checkpointed job's.
    for (const struct submit_ext *from : {req->submitExt, old->submitExt})
        for (int i = 0; from != NULL && i < from->count; i++)
            add_pair2submit_ext(&own->ext, from->ids[i], from->values[i]);
    req->submitExt = own->ext;

    copyBits(&req->options, o1, SUB_RERUNNABLE);
    copyBits(&req->options2, o2, SUB2_HOLD);
    copyBits(&req->options3, o3, SUB3_AUTO_RESIZABLE);
    req->options3 &= ~SUB3_RESTART_CLEARED;
    // Either of the two bits also makes the restart interactive.
    if (o3 & (SUB3_XFJOB | SUB3_XFJOB_EXCLUSIVE)) {
        req->options |= SUB_INTERACTIVE;
        copyBits(&req->options3, o3, SUB3_XFJOB | SUB3_XFJOB_EXCLUSIVE);
    }
    return 0;
}

// Reads the requeue pointers out of the request, so it must run before the caller's request is put
// back; after that they would be the caller's own.
static void releaseOwn(struct submitReq *req, struct restartOwn *own)
{
    free(own->jobName);
    free(own->resReq);
    freeSubmitExt(&own->ext);
    free(own->jobFile.data);
    if (own->requeueParsed) {
        free(req->requeueEValues);
        free(req->requeue.exitValues);
    }
    memset(own, 0, sizeof(*own));
}

// Both modes fork, read and build alike, and part just before the send. The end of the function
// reaps the child, frees both helpers and restores the request, so a new early return after the
// fork would have to do the same.
int64_t subRestart(struct submit *sub, struct submitReq *req, struct submitJobReply *reply, struct zorAuth *auth,
                   int mode, int copyFlag)
{
    zo_syslog(LOG_DEBUG, "%s: Entering this routine...", restartLabel);
    bool extEnabled = extSchedEnabled();
    makeCleanToRunMervot();
    int fd = -1;
    pid_t pid = forkReporter_(&fd, NULL);
    if (pid < 0)
        return -1;
    if (pid == 0)
        restartChild(fd, sub->command, extEnabled);

    struct restartLog_ log;
    struct restartOwn own;
    // Zeroed up front, since releaseOwn runs even when buildRequest was not called.
    memset(&own, 0, sizeof(own));
    // A plain structure copy: it keeps the caller's pointers, not the texts behind them.
    const struct submitReq given = *req;
    int64_t jobId = -1;
    bool received = restartReceive_(fd, extEnabled, &log) == 0;
    int savedErrno = errno;
    if (received) {
        zo_syslog(LOG_DEBUG1, "%s: Parent got the job log from child", restartLabel);
        // The received output moves into the global ed, and log.ed is emptied so that
        // restartLogFree_ does not free it too.
        free(ed.data);
        ed = log.ed;
        log.ed.data = NULL;
        log.ed.len = 0;
    }
    bool built = received && buildRequest(sub, req, &log, copyFlag, &own) == 0;
    int buildErr = zukerrno;
    // Closed before the wait: if reading stopped early, the child may be blocked on a full socket,
    // and the wait might not end while this end stayed open.
    close(fd);
    int status = 0;
    bool waited = waitChild_(pid, &status) >= 0;

    // The child's report comes first, as received is false in that case too and would give the
    // general error.
    if (log.childFailed) {
        errno = log.sysErr;
        zoerrno = log.baseErr;
        zukerrno = log.batchErr;
    } else if (!received || !built) {
        zo_syslog(LOG_DEBUG, "%s: Parent failed in receiving messages from child", restartLabel);
        zukerrno = received && buildErr == ZUKE_NO_MEM ? ZUKE_NO_MEM : ZUKE_SYS_CALL;
        errno = savedErrno;
    } else if (!waited) {
        zukerrno = ZUKE_SYS_CALL;
    } else if (mode == SUB_RESTART_SEND) {
        int rc = createJobInfoFile(sub, &own.jobFile);
        // Both structures hold the same pointer; releaseOwn frees it after the send.
        req->jobFileData = own.jobFile;
        req->submitExt = sub->submitExt;
        if (rc >= 0) {
            jobId = send_batch(req, 0, reply, auth);
            if (jobId > 0 && getenv("MIRT_QUIET") == NULL)
                postSubMsg(sub, jobId, reply);
        }
    }
    // Saved around the cleanup, so the caller sees the error of the restart itself.
    int err = zukerrno;
    releaseOwn(req, &own);
    restartLogFree_(&log);
    *req = given;
    zukerrno = err;
    return jobId;
}
