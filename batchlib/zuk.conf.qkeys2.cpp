// The later key groups of a Queue section: exit values, resource
// requirements, job controls, preemption, thresholds, chunking, retry counts,
// pending-time limits and plans, service partitions, devices, provisioning,
// the resource connector and containers. The rules run in one fixed order,
// each seeing what the earlier ones set; a refused value costs the value,
// only a syntax error in the job controls, CPU_REQ beside RES_REQ or
// exhausted memory the queue.
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>

#include "lib.misc.h"
#include "zo.h"
#include "zuk.conf.h"
#include "zuk.h"
#include "zuk.util.h"

// Turns the key values read from one Queue section into fields, attribute bits and key/value pairs
// of the queue entry. applyLaterQueueRules walks a fixed table of rules that share one queueRules:
// each looks up its key rows, checks the text and writes to the queue. The order carries meaning,
// since the partition type must be known before the partition times are read, and the preemption
// text before the CU notice. A rule returns true to go on, even after refusing a value, and false
// to give up the queue, with the reason left in zukerrno.
int enableGPUCompactUsage;
// Both switches start at zero and are read by gpuReq. With enableGPUCompactUsage zero, GPU_REQ is
// refused outright; with this one zero, a GPU_REQ that names a model, memory, tile, nvlink or
// affinity is not accepted.
int enableNewGPUSynatxEnh;

// One below the largest int, so that atoiIn can hand high + 1 to my_atoi without overflowing.
#define COUNT_MAX 2147483646
// The largest int, just past COUNT_MAX, so a number that passed atoiIn can never be mistaken for
// this mark.
#define NOT_SET 2147483647
#define NO_LIMIT64 INT64_MAX
// Counts the terminating byte: a list of 511 characters is taken, one of 512 is refused.
#define EXIT_VALUES_MAX 512
// The last whole minute whose seconds fit an int: 35791394 * 60 = 2147483640, while one minute
// more gives 2147483700, beyond 2147483647.
#define PEND_MINUTES_MAX 35791394
#define SECONDS_IN_MS_MAX 2147483  // the most seconds a millisecond field holds
#define QUEUE_ATTR_RESOURCE_RESERVE 0x1000000
#define QUEUE_ATTR_INTERRUPTIBLE_BACKFILL 0x10000000
// lendAndBorrow sets either this bit or the online one, and isOnline tests only the online one.
#define QUEUE_ATTR_BATCH_PARTITION 0x4000000
#define QUEUE_ATTR_ONLINE_PARTITION 0x8000000
#define QUEUE_ATTR3_JOB_ORDER_BY_MEM 0x2
#define QUEUE_ATTR3_GD_IGNORE_MACHINE_TTL 0x4
#define QUEUE_ATTR3_GD_HOST_DEFRAG 0x8
// plan sets this bit and clears QUEUE_ATTR3_NO_PLAN, or the reverse, so the two are not left on
// together by it. Without a PLAN key neither is touched.
#define QUEUE_ATTR3_PLAN 0x100
#define QUEUE_ATTR3_NO_PLAN 0x200
#define QUEUE_ATTR3_RC_DEMAND_POLICY 0x400
#define LEND_HOSTS_BIT 0x1
#define BORROW_HOSTS_BIT 0x2
// The grace period an online partition falls back to when its own value is refused; a batch
// partition falls back to NOT_SET.
#define ONLINE_GRACE_MS 250
// The one unit that millisecondsIn leaves unscaled; whatever else getTimeConfigUnit returns is
// treated as seconds.
#define TIME_UNIT_MS 1

namespace {

const char queueSectionText[] = "in section Queue ending";

// Common end of refuseAt and warn. The caller owns ap and must end it.
void logQueueAt(int level, const struct queueRules *at, const char *format, va_list ap)
{
    // A longer message is cut to 2047 characters and still terminated, so a very long configured
    // value cannot overrun the buffer.
    char text[2048];
    vsnprintf(text, sizeof text, format, ap);
    zo_syslog(level, "%s: File %s in section Queue ending at line %d: %s", queueReaderFn_, at->fname, *at->lineNum, text);
}

// A refused value: its message after the section prefix, batch error 98.
void refuseAt(const struct queueRules *at, const char *format, ...) __attribute__((format(printf, 2, 3)));
void refuseAt(const struct queueRules *at, const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    logQueueAt(LOG_ERR, at, format, ap);
    va_end(ap);
    // Only marks that something was refused. The calling rule decides what the field falls back to
    // and whether the queue survives, and a later failure may overwrite this code.
    zukerrno = ZUKE_CONF_WARNING;
}

// Differs from refuseAt in the log level alone; zukerrno is set the same way. The attribute lets
// the compiler check the arguments against the format.
void warn(const struct queueRules *at, const char *format, ...) __attribute__((format(printf, 2, 3)));
void warn(const struct queueRules *at, const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    logQueueAt(LOG_WARNING, at, format, ap);
    va_end(ap);
    zukerrno = ZUKE_CONF_WARNING;
}

// The table starts with one row for each load index, followed by the keyword rows, so a QK_ number
// has to be shifted. With 11 load rows, key 3 is row 14. Parsers that take a row number need the
// same sum, loadRows + key.
struct keymap *queueKeyRow(const struct queueRules *at, int key)
{
    return &at->keys[at->loadRows + key];
}

// Points into the key table, not to a copy, so a text that must outlive the table has to be copied
// into the queue. NULL means the key has no value.
char *value(const struct queueRules *at, int key)
{
    return queueKeyRow(at, key)->value;
}

// Gives an empty text for a missing name, because the result goes straight into %s.
const char *qname(const struct queueRules *at)
{
    return at->q->queueName != NULL ? at->q->queueName : "";
}

// True, after the key's message, when the queue is an NQS queue.
bool nqsRefused(const struct queueRules *at, const char *key)
{
    // The NQS bit must already be in attribFlags when the rules start asking. Callers test for a
    // value first, so an NQS queue gets a message only for keys it really sets.
    if ((at->q->attribFlags & QUEUE_ATTR_NQS) == 0)
        return false;
    refuseAt(at, "%s cannot be specified for an NQS queue; ignored", key);
    return true;
}

// Returns false on every call so that a rule can log, set the code and give up the queue in one
// return statement. The %m prints errno, so nothing that may change errno should come between the
// failed call and this one.
bool outOfMemory(size_t size)
{
    zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", queueReaderFn_, "malloc", (int)size);
    zukerrno = ZUKE_NO_MEM;
    return false;
}

// A text field takes a copy of the value; false without memory (the
// message gives the size with the terminating byte unless told not to).
bool copyTo(char **field, const char *v, bool countTerminator = true)
{
    // The copy is made before the old text is freed, so a failure leaves the field as it was.
    char *copy = putstr_(v);
    if (copy == NULL)
        return outOfMemory(strlen(v) + (countTerminator ? 1 : 0));
    free(*field);
    *field = copy;
    return true;
}

// A whole decimal number within [low, high].
bool atoiIn(const char *v, int low, int high, int *out)
{
    // my_atoi gets the first numbers outside the range on either side. For [1, 2147483646] these
    // are 2147483647 and 0, both still valid ints; a high of 2147483647 would overflow here.
    int n = my_atoi(v, high + 1, low - 1);
    // On refusal *out is not written. Callers that need a definite value afterwards, such as -1 or
    // NOT_SET, must store it themselves.
    if (n == ZO_ATOI_MARKER)
        return false;
    *out = n;
    return true;
}

bool appendPair(struct queueInfoEnt *q, const char *key, const char *v)
{
    if (addQueueKvs(q, key, v) == 0)
        return true;
    return outOfMemory(strlen(v) + 1);
}

// Meaningful only once lendAndBorrow has read PARTITION_TYPE, which is why that rule stands before
// partitionTimes in the table.
bool isOnline(const struct queueInfoEnt *q)
{
    return (q->attribFlags & QUEUE_ATTR_ONLINE_PARTITION) != 0;
}

// ---- Exit values, resource requirements, reservation and conditions --------

bool requeueExitValues(struct queueRules *at)
{
    char *v = value(at, QK_REQUEUE_EXIT_VALUES);
    if (!present_(v) || nqsRefused(at, "REQUEUE_EXIT_VALUES"))
        return true;
    if (strlen(v) >= EXIT_VALUES_MAX) {
        refuseAt(at, "REQUEUE_EXIT_VALUES  of the queue <%s> is too long <%s>; ignoring", qname(at), v);
        return true;
    }
    // A list that the checker rejects costs only the value; the queue is given up just when the
    // failure was for lack of memory.
    return checkRequeEValues(at->q, v, at->fname, at->lineNum) || zukerrno != ZUKE_NO_MEM;
}

bool resReq(struct queueRules *at)
{
    if (!present_(value(at, QK_RES_REQ)))
        return true;
    // The conversion gets the address of the row's own pointer and may put another text there. The
    // value is therefore read again below and tested for NULL; a pointer taken before this call
    // must not be used after it.
    convertCusValInResreq(&queueKeyRow(at, QK_RES_REQ)->value);
    char *v = value(at, QK_RES_REQ);
    if (v == NULL || nqsRefused(at, "RES_REQ"))
        return true;
    // The result is a separate text that the queue then owns, so it is stored directly without
    // another copy. The old requirement is freed only once the new one exists.
    char *text = replaceDashwithTypeEqualAny(v);
    if (text == NULL)
        return outOfMemory(strlen(v) + 1);
    free(at->q->resReq);
    at->q->resReq = text;
    return true;
}

// RESOURCE_RESERVE wins when both keys are given: SLOT_RESERVE is then reported and not parsed. On
// an NQS queue each key that is set gets its own refusal instead.
bool reservation(struct queueRules *at)
{
    const char *slot = value(at, QK_SLOT_RESERVE), *resource = value(at, QK_RESOURCE_RESERVE);
    if (present_(slot) && !nqsRefused(at, "SLOT_RESERVE")) {
        if (present_(resource))
            refuseAt(at, "RESOURCE_RESERVE has been specified; ignoring SLOT_RESERVE");
        else
            getReserve("SLOT_RESERVE", slot, at->loadRows + QK_SLOT_RESERVE, at->q, at->fname, *at->lineNum);
    }
    if (present_(resource) && !nqsRefused(at, "RESOURCE_RESERVE"))
        getReserve("RESOURCE_RESERVE", resource, at->loadRows + QK_RESOURCE_RESERVE, at->q, at->fname,
                   *at->lineNum);
    return true;
}

bool conditions(struct queueRules *at)
{
    static const struct {
        int key;
        const char *name;
        // A pointer to member lets one loop serve both conditions; it is combined with the queue
        // at the copy below.
        char *queueInfoEnt::*field;
    } conds[] = {{QK_RESUME_COND, "RESUME_COND", &queueInfoEnt::resumeCond},
                 {QK_STOP_COND, "STOP_COND", &queueInfoEnt::stopCond}};
    for (const auto &c : conds) {
        if (!present_(value(at, c.key)))
            continue;
        // As with RES_REQ, the row's text may be replaced here, so it has to be fetched again
        // before use.
        convertCusValInResreq(&queueKeyRow(at, c.key)->value);
        const char *v = value(at, c.key);
        if (v == NULL || nqsRefused(at, c.name))
            continue;
        // The last argument only changes the size shown in an out-of-memory message: RESUME_COND
        // reports the bare length, STOP_COND one byte more.
        if (!copyTo(&(at->q->*c.field), v, c.key != QK_RESUME_COND))
            return false;
    }
    // Unlike the two conditions, the job starter is neither converted nor refused for an NQS
    // queue.
    const char *starter = value(at, QK_JOB_STARTER);
    return !present_(starter) || copyTo(&at->q->jobStarter, starter);
}

// The strict rule of the set: a negative result from either parser gives up the whole queue
// instead of dropping the value. An NQS queue never reaches the parsers, so there the keys are
// merely refused.
bool jobControls(struct queueRules *at)
{
    char *v = value(at, QK_JOB_CONTROLS);
    if (present_(v) && !nqsRefused(at, "JOB_CONTROLS") &&
        parseSigActCmd(at->q, v, at->fname, at->lineNum, queueSectionText) < 0) {
        // Memory failure keeps its own code so the caller can tell it apart; every other cause is
        // reported as a configuration warning.
        if (zukerrno != ZUKE_NO_MEM)
            zukerrno = ZUKE_CONF_WARNING;
        return false;
    }
    v = value(at, QK_TERMINATE_WHEN);
    if (present_(v) && !nqsRefused(at, "TERMINATE_WHEN") &&
        terminateWhen(at->q, v, at->fname, at->lineNum, queueSectionText) < 0) {
        zukerrno = ZUKE_CONF_WARNING;
        return false;
    }
    return true;
}

bool preemption(struct queueRules *at)
{
    const char *v = value(at, QK_PREEMPTION);
    if (!present_(v) || nqsRefused(at, "PREEMPTION"))
        return true;
    // A case-sensitive search for either word anywhere in the text, so PREEMPTIVE followed by a
    // bracketed list passes and lower-case preemptive does not. Nothing else in the text is
    // checked here, and it is stored as written.
    if (strstr(v, "PREEMPTIVE") == NULL && strstr(v, "PREEMPTABLE") == NULL) {
        refuseAt(at, "No valid options specified in <%s> for PREEMPTION; ignored", v);
        return true;
    }
    return copyTo(&at->q->preemption, v, false);
}

bool thresholds(struct queueRules *at)
{
    struct queueInfoEnt *q = at->q;
    struct zoInfo *info = at->info;
    // Without load index information the count is 0, and no arrays are allocated or filled.
    int n = info != NULL ? info->numIndx : 0;
    if (n > 0) {
        free(q->loadSched);
        free(q->loadStop);
        // One float per load index in each array, in step with numLoadIndices below. Whichever
        // allocation succeeds already belongs to the queue, so the failure path frees nothing
        // itself.
        q->loadSched = (float *)malloc((size_t)n * sizeof(float));
        q->loadStop = (float *)malloc((size_t)n * sizeof(float));
        if (q->loadSched == NULL || q->loadStop == NULL)
            return outOfMemory((size_t)n * sizeof(float));
        getThresh(info, at->keys, q->loadSched, q->loadStop, at->fname, at->lineNum, " in section Queue ending");
    }
    q->numLoadIndices = n;
    // An NQS queue keeps its arrays but has them reset, so code that walks numLoadIndices entries
    // still finds them. The message appears only when threshValue reports that a threshold was
    // really given.
    if (n > 0 && (q->attribFlags & QUEUE_ATTR_NQS) != 0 && threshValue(info, q->loadSched, q->loadStop)) {
        initThresholds(info, q->loadSched, q->loadStop);
        refuseAt(at, "Thresholds cannot be specified for an NQS queue; ignored");
    }
    return true;
}

// The number keys fall back to -1 when refused, while the scheduler texts and GK_RES_REQ are
// copied unchecked and can fail only for memory.
bool chunksAndExtsched(struct queueRules *at)
{
    struct queueInfoEnt *q = at->q;
    const char *v;
    // The lowest size is 2, so a value of 1 is refused just like a malformed one.
    if (present_(v = value(at, QK_CHUNK_JOB_SIZE)) && !atoiIn(v, 2, COUNT_MAX, &q->chunkJobSize)) {
        refuseAt(at, "CHUNK_JOB_SIZE value <%s> should be greater than 1; ignored", v);
        q->chunkJobSize = -1;
    }
    if (present_(v = value(at, QK_CHUNK_MAX_WAIT_TIME)) && !atoiIn(v, 1, COUNT_MAX, &q->chunkMaxWaitTime)) {
        zo_syslog(LOG_WARNING,
                  "%s: File %s in the Queue section ending at line %d: CHUNK_MAX_WAIT_TIME value <%s> must be a "
                  "positive integer between 1 and %d. Ignoring.",
                  queueReaderFn_, at->fname, *at->lineNum, v, COUNT_MAX);
        zukerrno = ZUKE_CONF_WARNING;
        q->chunkMaxWaitTime = -1;
    }
    if (present_(v = value(at, QK_DEFAULT_EXTSCHED)) && !copyTo(&q->defaultExtSched, v))
        return false;
    if (present_(v = value(at, QK_MANDATORY_EXTSCHED)) && !copyTo(&q->mandatoryExtSched, v))
        return false;
    // One value fills two slots, the default and the maximum thread limit; the row number goes
    // along for the parser's use.
    if (present_(v = value(at, QK_THREADLIMIT)))
        parseDefAndMaxLimits("THREADLIMIT", value(at, QK_THREADLIMIT), at->loadRows + QK_THREADLIMIT,
                             &q->defLimits64[QLIMIT_THREAD], &q->rLimits64[QLIMIT_THREAD], at->fname, at->lineNum,
                             queueReaderFn_);
    return !present_(v = value(at, QK_GK_RES_REQ)) || copyTo(&q->gkResReq, v);
}

// ---- Slice limit, CPU requirement, interruptible backfill -------------------

bool sliceAndCpuReq(struct queueRules *at)
{
    const char *v = value(at, QK_SJOB_LIMIT);
    if (present_(v) && !atoiIn(v, 0, COUNT_MAX, &at->q->sliceJobLimit))
        refuseAt(at, "SJOB_LIMIT value <%s> is not an integer between 0 and %d; ignored", v, COUNT_MAX);
    // The test is against NULL and not through present_, so it is the mere existence of CPU_REQ
    // that leads to the conflict check below.
    if ((v = value(at, QK_CPU_REQ)) == NULL)
        return true;
    // One of the few conflicts that cost the queue: neither requirement is preferred, the rule
    // returns false and later rules do not run.
    if (present_(value(at, QK_RES_REQ))) {
        zo_syslog(LOG_ERR,
                  "%s: File <%s> in section Queue ending at line %d: CPU_REQ cannot coexist with REQ_REQ in the same "
                  "queue",
                  queueReaderFn_, at->fname, *at->lineNum);
        zukerrno = ZUKE_CONF_WARNING;
        return false;
    }
    return copyTo(&at->q->cpuReq, v);
}

bool interruptibleBackfill(struct queueRules *at)
{
    struct queueInfoEnt *q = at->q;
    const char *v = value(at, QK_INTERRUPTIBLE_BACKFILL);
    if (!present_(v))
        return true;
    if (!atoiIn(v, 1, COUNT_MAX, &q->interruptibleBackfill)) {
        refuseAt(at, "INTERRUPTIBLE_BACKFILL value <%s> is not an integer between 1 and %d; ignored", v, COUNT_MAX);
        return true;
    }
    // The policy bit needs a finite run limit and the BACKFILL bit together, so both must have
    // been put on the queue before this rule runs. The number alone does not switch the bit on.
    if (q->rLimits64[QLIMIT_RUN] < NO_LIMIT64 && (q->attribFlags & QUEUE_ATTR_BACKFILL) != 0)
        q->attribFlags |= QUEUE_ATTR_INTERRUPTIBLE_BACKFILL;
    else
        refuseAt(at, "INTERRUPTIBLE_BACKFILL policy requires both BACKFILL and RUNLIMIT parameters to be defined; "
                   "ignored");
    return true;
}

// ---- Retry, requeue and preemption counts ------------------------------------

bool retryCounts(struct queueRules *at)
{
    static const struct {
        int key;
        // Rows may share a field. MAX_PREEXEC_RETRY and REMOTE_MAX_PREEXEC_RETRY both write
        // maxPreExecRetry and the later row wins: with 5 and 3 given, the queue ends up with 3.
        int queueInfoEnt::*field;
        const char *message;
    } counts[] = {
        {QK_MAX_JOB_PREEMPT, &queueInfoEnt::maxJobPreempt,
         "MAX_JOB_PREEMPT must be an integer greater than 0 and less than %d"},
        {QK_MAX_PREEXEC_RETRY, &queueInfoEnt::maxPreExecRetry,
         "MAX_PREEXEC_RETRY must be an integer greater than 0 and less than %d"},
        {QK_REMOTE_MAX_PREEXEC_RETRY, &queueInfoEnt::maxPreExecRetry,
         "REMOTE_MAX_PREEXEC_RETRY must be an integer greater than 0 and less than %d"},
        {QK_LOCAL_MAX_PREEXEC_RETRY, &queueInfoEnt::localMaxPreExecRetry,
         "LOCAL_MAX_PREEXEC_RETRY must be an integer greater than 0 and less than %d"},
        {QK_MAX_JOB_REQUEUE, &queueInfoEnt::maxJobRequeue,
         "MAX_JOB_REQUEUE must be an integer greater than 0 and less than %d"},
    };
    struct queueInfoEnt *q = at->q;
    for (const auto &c : counts) {
        const char *v = value(at, c.key);
        if (v == NULL)
            continue;
        if (!atoiIn(v, 1, COUNT_MAX, &(q->*c.field))) {
            // NOT_SET fills the %d as the exclusive upper bound; the largest count accepted is
            // 2147483646. Each message in the table must therefore keep exactly one %d.
            refuseAt(at, c.message, NOT_SET);
            q->*c.field = NOT_SET;
        }
    }
    // Stored as 1 for EXIT and 0 for SUSPEND in any letter case, and -1 for an action that is not
    // recognised.
    const char *v = value(at, QK_LOCAL_MAX_PREEXEC_RETRY_ACTION);
    if (v != NULL) {
        if (strcasecmp(v, "EXIT") == 0) {
            q->localMaxPreExecRetryAction = 1;
        } else if (strcasecmp(v, "SUSPEND") == 0) {
            q->localMaxPreExecRetryAction = 0;
        } else {
            refuseAt(at, "<%s> action is not supported for LOCAL_MAX_PREEXEC_RETRY_ACTION; Ignoring...", v);
            q->localMaxPreExecRetryAction = -1;
        }
    }
    // Every negative result is taken as exhausted memory and gives up the queue.
    if (present_(v = value(at, QK_RESRSV_LIMIT)) &&
        parseResRsvLimit(v, at->fname, at->lineNum, at->info, &q->resRsvLimit) < 0) {
        zukerrno = ZUKE_NO_MEM;
        return false;
    }
    return true;
}

// ---- SLA guarantees and compute-unit exclusivity ----------------------------

bool slaAndCuNotice(struct queueRules *at)
{
    struct queueInfoEnt *q = at->q;
    if (value(at, QK_SLA_GUARANTEES_IGNORE) != NULL)
        addBinaryAttributes2(at->fname, at->lineNum, q, queueKeyRow(at, QK_SLA_GUARANTEES_IGNORE),
                             QUEUE_ATTR3_SLA_GUARANTEES_IGNORE, "SLA_GUARANTEES_IGNORE");
    // Runs after the preemption rule because it looks at the stored text, so a refused PREEMPTION
    // raises no notice. Neither setting is changed; the message merely tells the administrator
    // that such jobs take no part in preemption.
    if (q->preemption != NULL && q->exclusiveCuType != NULL) {
        zo_syslog(LOG_WARNING,
                  "%s: File %s in section Queue: Both EXCLUSIVE=CU and PREEMPTION are configured in the queue <%s>. "
                  "No change needs to be made, however note that CU-level exclusive jobs cannot preempt or be "
                  "preempted.",
                  queueReaderFn_, at->fname, qname(at));
        zukerrno = ZUKE_CONF_WARNING;
    }
    return true;
}

// ---- Preemption timing, dispatch by queue, order by memory -------------------

bool preemptTimes(struct queueRules *at)
{
    static const struct {
        int key;
        int queueInfoEnt::*field;
        // The smallest number accepted: 0 is valid for the interval and the delay, while the total
        // time needs at least 1.
        int lowest;
        const char *message;
    } times[] = {
        {QK_NO_PREEMPT_INTERVAL, &queueInfoEnt::noPreemptInterval, 0,
         "NO_PREEMPT_INTERVAL must be 0 or a positive integer; setting to the default value (0)."},
        {QK_MAX_TOTAL_TIME_PREEMPT, &queueInfoEnt::maxTotalTimePreempt, 1,
         "MAX_TOTAL_TIME_PREEMPT must be a positive integer; setting to the default value (largest allowed "
         "integer)."},
        {QK_PREEMPT_DELAY, &queueInfoEnt::preemptDelay, 0,
         "PREEMPT_DELAY must be a non-negative integer. Parameter ignored"},
    };
    struct queueInfoEnt *q = at->q;
    for (const auto &t : times) {
        const char *v = value(at, t.key);
        if (v == NULL)
            continue;
        // The number goes into the field before it is checked, so anything below the row's lowest
        // must be overwritten with -1. A MAX_TOTAL_TIME_PREEMPT of 0 is below 1 and ends as -1.
        q->*t.field = ext_atoi(v);
        if (q->*t.field < t.lowest) {
            // The text is passed as an argument, not as the format, so a percent sign added to a
            // table message would stay harmless.
            refuseAt(at, "%s", t.message);
            q->*t.field = -1;
        }
    }
    if (value(at, QK_DISPATCH_BY_QUEUE) != NULL)
        addBinaryAttributes(at->fname, at->lineNum, q, queueKeyRow(at, QK_DISPATCH_BY_QUEUE), QUEUE_ATTR_DISPATCH_BY_QUEUE,
                            "DISPATCH_BY_QUEUE");
    const char *v = value(at, QK_JOB_ORDER_BY_MEM);
    if (v != NULL) {
        // Y in either case sets the bit and N leaves it as it was; any other text is reported and
        // also leaves it alone.
        if (strcasecmp(v, "Y") == 0)
            q->attribFlags3 |= QUEUE_ATTR3_JOB_ORDER_BY_MEM;
        else if (strcasecmp(v, "N") != 0)
            refuseAt(at, "JOB_ORDER_BY_MEM value must be Y|N; setting to the default value");
    }
    return true;
}

// ---- Success exit values ---------------------------------------------------------

bool successExitValues(struct queueRules *at)
{
    const char *v = value(at, QK_SUCCESS_EXIT_VALUES);
    if (!present_(v))
        return true;
    if (strlen(v) >= EXIT_VALUES_MAX) {
        refuseAt(at, "SUCCESS_EXIT_VALUES for the queue <%s> is too long <%s>. Ignoring", qname(at), v);
        return true;
    }
    // The old list goes before the new one is checked, and the pointer is cleared so that a
    // checker that stores nothing does not leave it dangling. A refused list thus ends without the
    // earlier one.
    free(at->q->successExitValues);
    at->q->successExitValues = NULL;
    return successEValuesCheck(&at->q->successExitValues, v, at->fname, qname(at), *at->lineNum, 0) >= 0 ||
           zukerrno != ZUKE_NO_MEM;
}

// ---- Host limit per job and job sizes ---------------------------------------

bool jobSizes(struct queueRules *at)
{
    struct queueInfoEnt *q = at->q;
    char *v;
    if (present_(v = value(at, QK_HOSTLIMIT_PER_JOB)) && parseHostLimit(v, q, at->fname, at->lineNum, queueReaderFn_) == 0)
        zukerrno = ZUKE_CONF_WARNING;
    if (!present_(v = value(at, QK_JOB_SIZE_LIST)))
        return true;
    // A positive result means a usable list. Zero or a negative result costs only the value,
    // unless memory ran out.
    int r = parseJobSizeList(v, q, at->fname, at->lineNum, queueReaderFn_);
    if (r < 0 && zukerrno == ZUKE_NO_MEM)
        return false;
    if (r <= 0) {
        zukerrno = ZUKE_CONF_WARNING;
        return true;
    }
    // The list is shortened in place and numJobSizes is updated through the pointer, so list and
    // count must be passed together.
    if (removeDuplicateJobSize(q->jobSizeList, &q->numJobSizes))
        warn(at, "JOB_SIZE_LIST contains duplicate values; ignoring duplicates");
    return true;
}

// ---- Pending-time limits -----------------------------------------------------

bool pendTimeLimits(struct queueRules *at)
{
    struct queueInfoEnt *q = at->q;
    char *v = value(at, QK_PEND_TIME_LIMIT);
    if (present_(v)) {
        int minutes = parsePendTimeLimit(v);
        if (minutes < 0)
            refuseAt(at, "PEND_TIME_LIMIT <%s> is not a positive integer between 1 and %d; ignored.", v,
                   PEND_MINUTES_MAX);
        else
            q->pendTimeLimit = minutes * 60;
    }
    if (!present_(v = value(at, QK_ELIGIBLE_PEND_TIME_LIMIT)))
        return true;
    // The parameter tables may not have been loaded, so both pointers are tested before the switch
    // is read. Without tracking the limit is forced to 0, whatever the text says.
    if (pConf == NULL || pConf->param == NULL || !pConf->param->TRACK_ELIGIBLE_PENDINFO) {
        refuseAt(at,
               "ELIGIBLE_PEND_TIME_LIMIT<%s> cannot be set without enabling TRACK_ELIGIBLE_PENDINFO in zuk.params; "
               "ignored.",
               v);
        q->eligiblePendTimeLimit = 0;
        return true;
    }
    int minutes = parsePendTimeLimit(v);
    if (minutes < 0)
        refuseAt(at, "ELIGIBLE_PEND_TIME_LIMIT <%s> is not a positive integer between 1 and %d; ignored.", v,
               PEND_MINUTES_MAX);
    else
        q->eligiblePendTimeLimit = minutes * 60;
    return true;
}

// ---- Plan --------------------------------------------------------------------

bool plan(struct queueRules *at)
{
    struct queueInfoEnt *q = at->q;
    const char *v = value(at, QK_PLAN);
    if (v == NULL)
        return true;
    int delay, maxJobs, rsched;
    // The result has three meanings: positive for a plan, zero for an explicit no, negative for a
    // text that is not valid. The three numbers are used only in the positive case.
    int r = validatePlanSettings(v, &delay, &maxJobs, &rsched);
    if (r <= 0) {
        // An invalid text turns planning off just as n does, and differs only in the warning that
        // follows.
        q->attribFlags3 = (q->attribFlags3 | QUEUE_ATTR3_NO_PLAN) & ~QUEUE_ATTR3_PLAN;
        if (r < 0)
            warn(at,
                 "PLAN value <%s> is not valid. Valid values are y|yes|n|no, delay[n] (minutes), or max_jobs[m], or "
                 "rsched_time[t] where n or t is a positive integer between 0 and %d, and m is a positive integer "
                 "between 1 and %d. ",
                 v, 525600, NOT_SET);
        return true;
    }
    q->attribFlags3 = (q->attribFlags3 | QUEUE_ATTR3_PLAN) & ~QUEUE_ATTR3_NO_PLAN;
    const struct {
        const char *key;
        int number;
    } pairs[] = {{"delay", delay}, {"MAX_PLAN_JOBS", maxJobs}, {"PLAN_RSCHED_TIME", rsched}};
    for (const auto &p : pairs) {
        // Room for any int: the longest, -2147483648, takes 11 characters and the terminating
        // byte.
        char text[16];
        snprintf(text, sizeof text, "%d", p.number);
        if (addQueueKvs(q, p.key, text) < 0) {
            zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", queueReaderFn_, "malloc", (int)strlen(text));
            return true;
        }
    }
    return true;
}

// ---- Forwarding delay --------------------------------------------------------

bool forwardDelay(struct queueRules *at)
{
    struct queueInfoEnt *q = at->q;
    const char *v = value(at, QK_FL_FORWARD_DELAY);
    if (v == NULL)
        return true;
    // Cleared before any check, so each way of refusing the key ends with no delay.
    q->flForwardDelay = 0;
    // SNDJOBS_TO must already be on the queue at this point, or a valid delay is refused.
    if (q->sndJobsTo == NULL) {
        refuseAt(at, "%s cannot be specified for a queue without SNDJOBS_TO; ignored", "FL_FORWARD_DELAY");
        return true;
    }
    // Negative delays are accepted and only 0 is not, so -30 and 30 both pass. The lower bound
    // handed on is -2147483647, which still fits an int.
    if (!atoiIn(v, -COUNT_MAX, COUNT_MAX, &q->flForwardDelay) || q->flForwardDelay == 0) {
        refuseAt(at, "Invalid value <%s> for %s; ignored", v, "FL_FORWARD_DELAY");
        q->flForwardDelay = 0;
    }
    return true;
}

// ---- Service partitions --------------------------------------------------------

bool lendAndBorrow(struct queueRules *at)
{
    struct queueInfoEnt *q = at->q;
    const char *v = value(at, QK_HOST_REALLOCATION_WAIT_TIME);
    if (present_(v) && !atoiIn(v, 0, COUNT_MAX, &q->hostReallocationWaitTime)) {
        refuseAt(at,
               "For service partition<%s>, HOST_REALLOCATION_WAIT_TIME value <%s> is invalid. Valid values are 0 or "
               "a positive integer. The wait time will be 60 seconds.",
               qname(at), v);
        // A refused number is replaced by a working default, which the message announces; a
        // missing key leaves the field alone.
        q->hostReallocationWaitTime = 60;
    }
    static const struct {
        int key;
        int bit;
        const char *name, *what;
    } flags[] = {{QK_LEND_HOSTS, LEND_HOSTS_BIT, "LEND_HOSTS", "Lending"},
                 {QK_BORROW_HOSTS, BORROW_HOSTS_BIT, "BORROW_HOSTS", "Borrowing"}};
    for (const auto &f : flags) {
        if ((v = value(at, f.key)) == NULL)
            continue;
        if (strcasecmp(v, "y") == 0 || strcasecmp(v, "yes") == 0) {
            q->lendBorrowFlags |= f.bit;
            continue;
        }
        // Both an explicit no and an unknown word clear the bit; only the unknown word is
        // reported. A missing key leaves the bit unchanged.
        q->lendBorrowFlags &= ~f.bit;
        if (strcasecmp(v, "n") != 0 && strcasecmp(v, "no") != 0)
            refuseAt(at, " For service partition<%s>, %s<%s> is invalid. Valid values are y|yes|n|no; %s will be "
                       "disabled",
                   qname(at), f.name, v, f.what);
    }
    if (present_(v = value(at, QK_MAX_CPU_LEND)) && !atoiIn(v, 0, COUNT_MAX, &q->maxCpuLend)) {
        refuseAt(at,
               "For service partition<%s>, MAX_CPU_LEND value <%s> is invalid. Valid values are 0 or a positive "
               "integer. There will be no lending limit.",
               qname(at), v);
        // NOT_SET stands for no lending limit. It cannot be typed in as a number, because atoiIn
        // stops at 2147483646.
        q->maxCpuLend = NOT_SET;
    }
    v = value(at, QK_PARTITION_TYPE);
    if (present_(v) && strcasecmp(v, "ONLINE") == 0) {
        q->attribFlags |= QUEUE_ATTR_ONLINE_PARTITION;
    } else {
        // Everything but ONLINE ends here, a missing key included, so a queue that says nothing
        // about partitions still gets the batch bit. An unknown type is logged and treated the
        // same way.
        q->attribFlags |= QUEUE_ATTR_BATCH_PARTITION;
        if (present_(v) && strcasecmp(v, "BATCH") != 0)
            zo_syslog(LOG_ERR,
                      "%s: File %s in section Queue ending at line %d: <%s> is not a recognized partition type. "
                      "ignored. The partition will be BATCH type by default.",
                      queueReaderFn_, at->fname, *at->lineNum, v);
    }
    return true;
}

// A time in the given unit as milliseconds within [low, 2147483646];
// seconds that would not fit are refused.
bool millisecondsIn(char *v, int low, int *out)
{
    // The unit is taken before the number is read, and v is passed as modifiable text, so keep
    // this order and do not use v as the original wording afterwards.
    int unit = getTimeConfigUnit(v);
    int n;
    if (!atoiIn(v, low, COUNT_MAX, &n))
        return false;
    if (unit != TIME_UNIT_MS) {
        // Tested before multiplying, since the product must fit an int: 2147483 seconds give
        // 2147483000 ms, while 2147484 would overflow. The low bound applies to the number as
        // typed, not to the milliseconds.
        if (n > SECONDS_IN_MS_MAX)
            return false;
        n *= 1000;
    }
    *out = n;
    return true;
}

// Depends on the partition bits that lendAndBorrow set. Online and batch partitions differ in
// which keys they may use and in the defaults they receive.
bool partitionTimes(struct queueRules *at)
{
    struct queueInfoEnt *q = at->q;
    char *v = value(at, QK_JOB_SCHEDULING_INTERVAL);
    if (present_(v)) {
        if (!isOnline(q))
            refuseAt(at,
                   "For Non Express service partition<%s>, partition level JOB_SCHEDULING_INTERVAL is not supported; "
                   "ignored.",
                   qname(at));
        else if (!millisecondsIn(v, 1, &q->jobSchedulingInterval))
            refuseAt(at,
                   "For service partition<%s>, JOB_SCHEDULING_INTERVAL value <%s> is not positive; ignored. The "
                   "partition will use the cluster level JOB_SCHEDULING_INTERVAL configured in zuk.params, or 5 "
                   "seconds by default.",
                   qname(at), v);
    }
    // A batch partition gets its default before the key is read, so a valid value still replaces
    // it. An online partition without the key keeps what the field already held.
    if (!isOnline(q))
        q->taskStopGracePeriod = NOT_SET;
    if (present_(v = value(at, QK_AMB_TASK_STOP_GRACE_PERIOD)) && !millisecondsIn(v, 0, &q->taskStopGracePeriod)) {
        if (isOnline(q)) {
            refuseAt(at,
                   "For service partition<%s>, AMB_TASK_STOP_GRACE_PERIOD value <%s> is invalid. Valid values are 0 "
                   "or a positive integer. The grace period of stopping ambrisk task granularity will be 250 ms by "
                   "default.",
                   qname(at), v);
            q->taskStopGracePeriod = ONLINE_GRACE_MS;
        } else {
            refuseAt(at,
                   "For batch partition<%s>, AMB_TASK_STOP_GRACE_PERIOD value <%s> is invalid. Valid values are 0 or "
                   "a positive integer. The grace period of stopping ambrisk batch job will be INFINIT by default.",
                   qname(at), v);
            q->taskStopGracePeriod = NOT_SET;
        }
    }

    // The pair is checked in steps, each seeing the result of the last. With a malformed MIN_VELK
    // and a MAX_VELK of 10, the minimum becomes 0, both keys count as given, 10 is not below 0,
    // and the last check then resets both to 0.
    const char *minV = value(at, QK_MIN_VELK), *maxV = value(at, QK_MAX_VELK);
    if (present_(minV) && !atoiIn(minV, 0, COUNT_MAX, &q->minVelk)) {
        refuseAt(at,
               "For service partition<%s>, MIN_VELK value <%s> is invalid. Valid values are 0 or a positive integer. "
               "The number of minimum VELK will be 0 ms by default.",
               qname(at), minV);
        q->minVelk = 0;
    }
    if (present_(maxV) && !atoiIn(maxV, 0, COUNT_MAX, &q->maxVelk)) {
        refuseAt(at,
               "For service partition<%s>, MAX_VELK value <%s> is invalid. Valid values are 0 or a positive integer. "
               "The number of maximum VELK will be 0 ms by default.",
               qname(at), maxV);
        q->maxVelk = 0;
    }
    // Tests whether the keys exist, not whether they were accepted: one without the other clears
    // both, even when the one given is valid.
    if ((minV == NULL) != (maxV == NULL)) {
        refuseAt(at, "For service partition<%s>, one of the MIN_VELK value and MAX_VELK value is not set. Reset both of "
                   "them to 0.",
               qname(at));
        q->minVelk = q->maxVelk = 0;
    }
    if (q->maxVelk < q->minVelk) {
        refuseAt(at,
               "For service partition<%s>, MAX_VELK value <%d> should not less than MIN_VELK value <%d>. Reset both "
               "of them to 0.",
               qname(at), q->maxVelk, q->minVelk);
        q->minVelk = q->maxVelk = 0;
    }
    // A positive maximum needs a positive minimum, so 0 and 10 become 0 and 0. After this check
    // either both are 0 or the minimum is nonzero and no larger than the maximum.
    if (q->maxVelk > 0 && q->minVelk == 0) {
        refuseAt(at,
               "For service partition<%s>, MIN_VELK value <%d> should not be 0 if the MAX_VELK value <%d> is great "
               "then 0. Reset both of them to 0.",
               qname(at), q->minVelk, q->maxVelk);
        q->minVelk = q->maxVelk = 0;
    }
    // Comes last on purpose: an online partition ends with 1 and 1 whatever was configured, though
    // messages about its values have already been logged.
    if (isOnline(q))
        q->minVelk = q->maxVelk = 1;

    v = value(at, QK_SERVICE_INSTANCE_PREEMPTION);
    // Stored when the key is absent, on batch partitions too, so the field is normally filled.
    // NULL means leave the field alone and is used only when a batch partition sets the key.
    const char *chosen = "RANDOM";
    if (present_(v) && !isOnline(q)) {
        refuseAt(at, "For service partition <%s>, SERVICE_INSTANCE_PREEMPTION parameter not supported.", qname(at));
        chosen = NULL;
    } else if (present_(v)) {
        // Case matters here, unlike for the partition type: random is refused and replaced by
        // RANDOM.
        if (strcmp(v, "RANDOM") == 0 || strcmp(v, "RECENT") == 0)
            chosen = v;
        else
            refuseAt(at,
                   "For service partition<%s>, SERVICE_INSTANCE_PREEMPTION value <%s> should %s, or %s, set to "
                   "default value <%s>.",
                   qname(at), v, "RANDOM", "RECENT", "RANDOM");
    }
    if (chosen != NULL && !copyTo(&q->serviceInstancePreemption, chosen))
        return false;
    return true;
}

// Only Y changes anything: it sets the bit. N and unknown words leave it as it was, the latter
// with a message.
bool ignoreMachineTtl(struct queueRules *at)
{
    const char *v = value(at, QK_GD_IGNORE_MACHINE_TTL);
    if (v == NULL)
        return true;
    if (strcasecmp(v, "Y") == 0)
        at->q->attribFlags3 |= QUEUE_ATTR3_GD_IGNORE_MACHINE_TTL;
    else if (strcasecmp(v, "N") != 0)
        refuseAt(at, "GD_IGNORE_MACHINE_TTL value must be Y|N; setting to the default value");
    return true;
}

// ---- Devices and frequency -----------------------------------------------------

// A requirement text parsed by its own parser, kept as written when it
// parses or when nothing is checked (options 0).
bool checkedRequirement(struct queueRules *at, const char *v, bool parsed, const char *failure, char **field,
                        const char *copyName)
{
    // The failure text is itself the format and must take the function name, file name, line
    // number and value in that order. It may be NULL only when parsed is true.
    if (at->options != 0 && !parsed) {
        zo_syslog(LOG_ERR, failure, queueReaderFn_, at->fname, *at->lineNum, v);
        zukerrno = ZUKE_CONF_WARNING;
        return true;
    }
    char *copy = putstr_(v);
    if (copy == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed.", queueReaderFn_, copyName);
        zukerrno = ZUKE_NO_MEM;
        return false;
    }
    free(*field);
    *field = copy;
    return true;
}

bool networkReq(struct queueRules *at)
{
    const char *v = value(at, QK_NETWORK_REQ);
    if (!present_(v))
        return true;
    bool parsed = true;
    if (at->options != 0) {
        struct networkReq req;
        // Zeroed because it is freed below whether or not the parser filled it. The struct exists
        // only to test the text; the queue keeps the string, not the parsed form.
        memset(&req, 0, sizeof req);
        parsed = getNetworkReqFromString(v, &req) == 0;
        freeNetworkReq(&req);
    }
    return checkedRequirement(at, v,
                              parsed, "%s: File %s in sectionQueue ending at line %d: Invalid NETWORK_REQ string <%s>; "
                                      "ignored",
                              &at->q->networkReq, "putstr_/networkReq");
}

bool gpuReq(struct queueRules *at)
{
    const char *v = value(at, QK_GPU_REQ);
    if (v == NULL)
        return true;
    // Checked before the value is looked at, so with the switch off even an empty GPU_REQ is
    // reported.
    if (!enableGPUCompactUsage) {
        refuseAt(at,
               "Should not define GPU_REQ if ZUK_GPU_NEW_SYNTAX not defined or defined to N/n, GPU_REQ string <%s>; "
               "ignored",
               v);
        return true;
    }
    if (!present_(v))
        return true;
    struct gpuReqEnt req;
    // Must run before the parse: the comparisons below depend on unused fields being empty, and on
    // aff being -1, when the text does not name them.
    initGpuReq(&req);
    bool accepted = getGpuReqFromString(v, &req) == 0;
    if (!enableNewGPUSynatxEnh &&
        (req.gmodel[0] != '\0' || req.gmem[0] != '\0' || req.gtile[0] != '\0' || req.nvlink[0] != '\0' ||
         req.aff != -1))
        accepted = false;
    // The text is parsed in any case, but the verdict counts only when options asks for checking;
    // with options 0 it is kept as written.
    if (at->options != 0 && !accepted) {
        refuseAt(at, "Invalid GPU_REQ string <%s>; ignored", v);
        return true;
    }
    // The refusal was already reported above, so parsed is passed as true and no failure text is
    // needed.
    return checkedRequirement(at, v, true, NULL, &at->q->gpuReq, "putstr_/gpuReq");
}

bool ruvReq(struct queueRules *at)
{
    const char *v = value(at, QK_RUV_REQ);
    if (!present_(v))
        return true;
    bool parsed = true;
    if (at->options != 0) {
        struct ruvReq req;
        // Both pointers freed below must be NULL if the parser stops before setting them; free
        // accepts NULL.
        memset(&req, 0, sizeof req);
        parsed = getRuvReqFromString(v, &req) == 0;
        free(req.allocFlags);
        free(req.ruvReqStr);
    }
    return checkedRequirement(at, v, parsed,
                              "%s: File %s in sectionQueue ending at line %d: Invalid RUV string <%s>; ignored",
                              &at->q->ruvReq, "putstr_/ruvReq");
}

// Only lack of memory in one of the three requirement texts gives up the queue here. A refused
// number, run limit or frequency lets the rest of the rule go on.
bool devices(struct queueRules *at)
{
    struct queueInfoEnt *q = at->q;
    const char *v = value(at, QK_MAX_PROTOCOL_INSTANCES);
    if (present_(v) && !atoiIn(v, 1, COUNT_MAX, &q->maxProtocolInstances)) {
        refuseAt(at, "MAX_PROTOCOL_INSTANCES value <%s> is not a positive integer between 1 and %d; ignored", v,
               COUNT_MAX);
        q->maxProtocolInstances = -1;
    }
    if (!networkReq(at) || !gpuReq(at))
        return false;
    if (parseExtendableRunLimit(at->keys, q, at->fname, at->lineNum, queueReaderFn_, at->info) == 0)
        zukerrno = ZUKE_CONF_WARNING;
    if (!ruvReq(at))
        return false;
    // Reset first, so that a missing, refused or disabled frequency leaves 0 in the field.
    q->cpuFrequency = 0;
    if (!present_(v = value(at, QK_CPU_FREQUENCY)))
        return true;
    if (!getFrequencyFlag4Lib()) {
        zo_syslog(LOG_WARNING,
                  "%s: CPU frequency management is disabled. CPU_FREQUENCY<%s> for the queue <%s> is not valid. "
                  "Ignoring",
                  queueReaderFn_, v, qname(at));
        return true;
    }
    int khz = 0;
    // Needs both a successful check and at least 1, because a text may parse and still come to 0.
    // The stored number is in KHz; the 1000GHz named in the message is 1000000000, which fits an
    // int.
    if (cpuFrequencyCheck(v, &khz) != 0 || khz < 1) {
        q->cpuFrequency = 0;
        refuseAt(at,
               "CPU_FREQUENCY<%s> is not valid. CPU frequency must be between 1KHz and 1000GHz and include a "
               "supported unit (KHz, MHz, or GHz - unit is GHz if not specified). Parameter ignored",
               v);
        return true;
    }
    q->cpuFrequency = khz;
    return true;
}

// ---- Provisioning and data transfer -------------------------------------------

bool hostDefrag(struct queueRules *at)
{
    struct queueInfoEnt *q = at->q;
    const char *v = value(at, QK_GD_HOST_DEFRAG_TIMEOUT);
    if (present_(v)) {
        if (!atoiIn(v, 1, COUNT_MAX, &q->gdHostDefragTimeout)) {
            refuseAt(at, "%s must be an integer greater than 0 and less than %d; ignored", "GD_HOST_DEFRAG_TIMEOUT",
                   NOT_SET);
            // A negative timeout also tells the loop below that defragmentation is off, so the
            // other keys are then refused as well.
            q->gdHostDefragTimeout = -1;
        } else if (isGkConfEnabled()) {
            // The bit is set only with a valid timeout and Gadrikel enabled; the other
            // defragmentation keys never set it.
            q->attribFlags3 |= QUEUE_ATTR3_GD_HOST_DEFRAG;
        } else {
            zo_syslog(LOG_WARNING,
                      "%s: File %s at line %d: %s cannot be specified when Gadrikel is not enabled. Ignoring line.",
                      queueReaderFn_, at->fname, *at->lineNum, "GD_HOST_DEFRAG_TIMEOUT");
            zukerrno = ZUKE_CONF_WARNING;
            q->gdHostDefragTimeout = -1;
        }
    }
    static const struct {
        int key;
        const char *name;
        int queueInfoEnt::*field;
    } bounds[] = {
        {QK_GD_HOST_DEFRAG_MIN_PENDING_TIME, "GD_HOST_DEFRAG_MIN_PENDING_TIME",
         &queueInfoEnt::gdHostDefragMinPendingTime},
        {QK_GD_HOST_DEFRAG_MIN_MEMSIZE, "GD_HOST_DEFRAG_MIN_MEMSIZE", &queueInfoEnt::gdHostDefragMinMemsize},
        {QK_GD_HOST_DEFRAG_ORDER_BY, "GD_HOST_DEFRAG_ORDER_BY", &queueInfoEnt::gdHostDefragOrderBy},
    };
    for (const auto &b : bounds) {
        if (!present_(v = value(at, b.key)))
            continue;
        // A reference to the field chosen by the row, so the parsers and the resets to -1 below
        // all write into the queue.
        int &field = q->*b.field;
        if (b.key == QK_GD_HOST_DEFRAG_ORDER_BY) {
            if (parseGD_HostDefragOrderBy(b.name, v, at->loadRows + b.key, &field, queueReaderFn_, at->lineNum, at->fname) < 0) {
                refuseAt(at, "%s value <%s> is not valid. Valid values are vmsize | freemem; ignored", b.name, v);
                field = -1;
                continue;
            }
        } else if (!atoiIn(v, 0, COUNT_MAX, &field)) {
            refuseAt(at, "%s must be an integer greater than 0 and less than %d; ignored", b.name, NOT_SET);
            field = -1;
            continue;
        }
        // Checked after the value itself, so a malformed value gets its own message and not this
        // one as well. A valid minimum of 5 without a timeout is stored first and then put back to
        // -1.
        if (q->gdHostDefragTimeout < 0) {
            refuseAt(at, "%s cannot be specified for a queue without %s; ignored", b.name, "GD_HOST_DEFRAG_TIMEOUT");
            field = -1;
        }
    }
    if (value(at, QK_DATA_TRANSFER) != NULL)
        addBinaryAttributes2(at->fname, at->lineNum, q, queueKeyRow(at, QK_DATA_TRANSFER), QUEUE_ATTR3_DATA_TRANSFER,
                             "DATA_TRANSFER");
    return true;
}

// ---- Resource connector and containers ------------------------------------------

bool resourceConnector(struct queueRules *at)
{
    struct queueInfoEnt *q = at->q;
    const char *v = value(at, QK_RC_HOSTS);
    // The word none, in lower case only, adds no pair, as if the key were missing.
    if (present_(v) && strcmp(v, "none") != 0 && !appendPair(q, "RC_HOSTS", v))
        return false;
    if (present_(v = value(at, QK_RC_ACCOUNT)) && !appendPair(q, "RC_ACCOUNT", v))
        return false;
    if (!present_(v = value(at, QK_RC_DEMAND_POLICY)))
        return true;
    // The demand policy excludes fairshare queues and a queue group. Both the key and the stored
    // field are tested, so the message appears only when there is something to drop. This rule has
    // to run after those fields are filled, or they would survive beside the policy.
    if (present_(value(at, QK_FAIRSHARE_QUEUES)) && q->fairshareQueues != NULL) {
        refuseAt(at, "Cannot specify the FAIRSHARE_QUEUES parameter if RC_DEMAND_POLICY is defined. Ignoring "
                   "FAIRSHARE_QUEUES.");
        free(q->fairshareQueues);
        // Cleared after the free, so that code that later reads or frees the queue does not touch
        // the old text.
        q->fairshareQueues = NULL;
    }
    if (present_(value(at, QK_QUEUE_GROUP)) && q->queueGroup != NULL) {
        refuseAt(at, "Cannot specify the QUEUE_GROUP parameter if RC_DEMAND_POLICY is defined. Ignoring QUEUE_GROUP.");
        free(q->queueGroup);
        q->queueGroup = NULL;
    }
    if (!appendPair(q, "RC_DEMAND_POLICY", v))
        return false;
    // Set only once the pair is stored, so the bit does not stand without its text.
    q->attribFlags3 |= QUEUE_ATTR3_RC_DEMAND_POLICY;
    return true;
}

// The texts are passed on without being parsed, so a mistake in them is not noticed here. The pair
// names are the keys to look them up by and may differ from the configuration keyword.
bool containers(struct queueRules *at)
{
    static const struct {
        int key;
        const char *pair;
    } pairs[] = {{QK_CONTAINER, "CONTAINER_STR"},
                 {QK_EXEC_DRIVER, "EXEC_DRIVER_STR"},
                 {QK_DOCKER_IMAGE_AFFINITY, "DOCKER_IMAGE_AFFINITY"}};
    for (const auto &p : pairs) {
        const char *v = value(at, p.key);
        if (present_(v) && !appendPair(at->q, p.pair, v))
            return false;
    }
    return true;
}

// The rules after HOST_POST_EXEC, in the order they run.
bool (*const laterRules[])(struct queueRules *) = {
    requeueExitValues, resReq, reservation, conditions, jobControls, preemption, thresholds, chunksAndExtsched,
    queueKeysApsAndGroups,
    sliceAndCpuReq,
    lendAndBorrow,
    interruptibleBackfill,
    partitionTimes,
    queueKeysDispatchOrderAndSlots,
    retryCounts,
    queueKeysFactors,
    slaAndCuNotice,
    queueKeysPoolPriority,
    preemptTimes,
    ignoreMachineTtl,
    successExitValues,
    devices,
    jobSizes,
    hostDefrag,
    queueKeysRelaxDispatchOrder,
    pendTimeLimits,
    resourceConnector,
    plan,
    containers,
    forwardDelay,
};

}  // namespace

bool checkRequeEValues(struct queueInfoEnt *q, const char *value, const char *fname, int *lineNum)
{
    // Starts as NULL because it is stored even when the check fails; the queue then holds whatever
    // the checker left there, and the old list is gone in either case.
    char *out = NULL;
    int r = requeueEValuesCheck(&out, value, fname, q->queueName, lineNum != NULL ? *lineNum : 0, 0);
    free(q->requeueEValues);
    q->requeueEValues = out;
    // Only -1 counts as failure. requeueExitValues then looks at zukerrno to tell a bad list from
    // exhausted memory.
    return r != -1;
}

// Stops at the first rule that returns false and undoes nothing, so the caller gets a partly
// filled queue to dispose of, with the cause in zukerrno. A true result may still come with
// zukerrno set to a configuration warning from a refused value.
bool applyLaterQueueRules(struct queueRules *at)
{
    for (auto rule : laterRules)
        if (!rule(at))
            return false;
    return true;
}
