// Suspending reason texts: the first suspending-reason bit that applies
// decides the line; load thresholds, reached limits, held gate jobs and
// pending-while-suspended jobs read the sub-reason word for the detail.
#include "zuk.h"
#include "zuk.pendtext.h"

#include <stdio.h>
#include <string.h>

#include <string>

// Turns a job's suspending-reason word and sub-reason word into one line of text. The tests run
// through two bit tables with a preemption check between them, then through a chain of single
// cases, and the first match ends the search, so a job with several bits set still gets one line.
// The load, limit, gate and pending cases use the sub-reason word in different ways: as an index,
// a bit mask or a code. Apart from the pending case, the text is built in this static buffer, so a
// returned line lasts only until the next call.
static char msgbuf[PEND_LINE_SIZE];

// Flags of the reason word, which may be set together. Their values do not rank them; the order of
// the tests does. For example 0x42 holds SUSP_USER_STOP and SUSP_LOAD_AVAIL, and the user-stop
// line is shown.
enum {
    SUSP_USER_RESUME = 0x1,
    SUSP_USER_STOP = 0x2,
    SUSP_QUEUE_WINDOW = 0x8,
    SUSP_RESCHED_PREEMPT = 0x10,
    SUSP_HOST_LOCK = 0x20,
    SUSP_LOAD_AVAIL = 0x40,
    SUSP_MBD_PREEMPT = 0x80,
    SUSP_HOST_LIMIT = 0x100,
    SUSP_QUE_STOP_COND = 0x200,
    SUSP_QUE_RESUME_COND = 0x400,
    SUSP_PG_IT = 0x800,
    SUSP_LOAD_UNAVAIL = 0x2000,
    SUSP_ADMIN_STOP = 0x4000,
    SUSP_RES_RESERVE = 0x8000,
    SUSP_RES_LIMIT = 0x20000,
    SUSP_HOST_LOCK_MASTER = 0x80000,
    SUSP_ADVRSV_YIELD = 0x100000,
    SUSP_PENDING = 0x200000,
    SUSP_SCHED_PREEMPT = 0x400000,
    SUSP_GATE_HELD = 0x800000,
    SUSP_ADVRSV_EXPIRED = 0x1000000,
};

// Bits with a fixed line, in the order they are tested.
static const struct {
    int bit;
    const char *text;
} fixedLines[] = {
    {SUSP_SCHED_PREEMPT, "The job was preempted by the Drevanix;\n"},
    {SUSP_USER_STOP, " Job was suspended by user;\n"},
    {SUSP_ADMIN_STOP, " Job was suspended by an administrator or root;\n"},
    {SUSP_QUEUE_WINDOW, " The run windows of the queue are closed;\n"},
};

// These rows are tried only after fixedLines and the SUSP_MBD_PREEMPT check have passed. Their
// order is a ranking too: moving a row changes the line of a job that has two of these bits.
static const struct {
    int bit;
    const char *text;
} laterLines[] = {
    {SUSP_HOST_LIMIT, " Job limit of the host/user has been reached;\n"},
    {SUSP_RESCHED_PREEMPT, " The system needs to re-allocate CPU by job priority;\n"},
    {SUSP_HOST_LOCK, " The execution host is locked by ZOR administrator now;\n"},
    {SUSP_HOST_LOCK_MASTER, " The execution host is locked by master VORN now;\n"},
    {SUSP_USER_RESUME, " Waiting for rescheduling after being resumed by the administrator or the user;\n"},
    {SUSP_QUE_STOP_COND, " STOP_COND is true with current host load;\n"},
    {SUSP_QUE_RESUME_COND, " RESUME_COND is false with current host load;\n"},
};

// The position in this array is the load index number, so rows must keep their places. Each entry
// takes exactly one string argument, the prefix passed by loadIndexLine.
static const char *const loadIndexFormats[] = {
    "%s 15-second CPU run queue length (r15s)\n",
    "%s 1-minute CPU run queue length (r1m)\n",
    "%s 15-minute CPU run queue length (r15m)\n",
    "%s 1-minute CPU utilization (ut)\n",
    "%s Paging rate (pg)\n",
    "%s Disk IO rate (io)\n",
    "%s Number of login sessions (ls)\n",
    "%s Idle time (it)\n",
    "%s Available /tmp space (tmp)\n",
    "%s Available swap space (swp)\n",
    "%s Available memory (mem)\n",
};

// Sub-reason bits for SUSP_RES_LIMIT, ranked by row and not by value: 0x28 gives the THREADLIMIT
// line, because 0x20 stands before 0x8.
static const struct {
    int bit;
    const char *text;
} limitLines[] = {
    {0x1, " RUNLIMIT was reached;\n"},    {0x2, " DEADLINE was reached;\n"}, {0x4, " PROCESSLIMIT was reached;\n"},
    {0x20, " THREADLIMIT was reached;\n"}, {0x8, " CPULIMIT was reached;\n"}, {0x10, " MEMLIMIT was reached;\n"},
    {0x40, " SWAPLIMIT was reached;\n"},
};

// Row i belongs to bit 1 << i of the sub-reason word, so row 2 is 0x4 and row 13 is 0x2000.
// Inserting a row in the middle would shift the meaning of those after it. The parenthesised entry
// is two literals joined into one row.
static const char *const gateLines[] = {
    " Cray X1 job 'posted', account ID does not match those allowed by the gate;\n",
    " Cray X1 job 'posted', attribute does not match those allowed by the gate;\n",
    " Cray X1 job 'posted', blocked by one or more gates;\n",
    (" Cray X1 job 'posted', application is in the process of being restarted and it is under the control of "
     "CPR;\n"),
    " Cray X1 job 'posted', depth does not match those allowed by the gate;\n",
    " Cray X1 job 'posted', GID does not match those allowed by the gate;\n",
    " Cray X1 job 'posted', no GASID is available;\n",
    " Cray X1 job 'posted', hard label does not match those allowed by the gate;\n",
    " Cray X1 job 'posted', limit exceeded in regions or domains;\n",
    " Cray X1 job 'posted', memory size does not match those allowed by the gate;\n",
    " Cray X1 job 'posted', soft label does not match those allowed by the gate;\n",
    " Cray X1 job 'posted', size gate (width times depth larger than gate allows);\n",
    " Cray X1 job 'posted', time limit does not match those allowed by the gate;\n",
    " Cray X1 job 'posted', UID does not match those allowed by the gate;\n",
    " Cray X1 job 'posted', width does not match those allowed by the gate;\n",
};

// The text is passed as an argument and not as the format, so a percent sign in it is printed as
// it stands. Text longer than the buffer is cut and still terminated.
static void put(const char *text)
{
    snprintf(msgbuf, sizeof(msgbuf), "%s", text);
}

// Here the sub-reason is an index, not a mask. 0 to 10 pick a built-in line, a negative one gets a
// general external-index text, and 11 or more is described by userIndexReasons from ld.
static void loadIndexLine(int index, struct loadIndexLog *ld)
{
    static const char prefix[] = " Host load exceeded threshold: ";
    int count = (int)(sizeof(loadIndexFormats) / sizeof(loadIndexFormats[0]));
    if (index >= 0 && index < count) {
        snprintf(msgbuf, sizeof(msgbuf), loadIndexFormats[index], prefix);
        return;
    }
    char description[PEND_LINE_SIZE];
    if (index < 0)
        snprintf(description, sizeof(description), "%s", "External load index is beyond threshold");
    else
        userIndexReasons(description, index, PEND_FAM_LOAD, ld);
    // The temporary string lives until the end of this statement, so its characters stay valid
    // while put copies them.
    put((std::string(prefix) + "  " + description + "\n").c_str());
}

// The lowest set bit among the first count decides: bits 0x12 give lines[1], and bit 4 is not
// reported. The fallback text is used when none of those bits is set.
static void firstBitLine(int bits, const char *const *lines, int count, const char *none)
{
    for (int i = 0; i < count; i++) {
        if (bits & (1 << i)) {
            put(lines[i]);
            return;
        }
    }
    put(none);
}

char *zuk_suspreason_ex(int reasons, int subreasons, const char *detailReason, struct loadIndexLog *ld)
{
    static const char fn[] = "zuk_suspreason_ex";
    // Clears the line of the previous call. The empty text is what the caller gets for a null ld,
    // and for SUSP_RES_LIMIT when the sub-reason matches no row of limitLines.
    msgbuf[0] = '\0';
    // The load record is required for every reason, even those whose text never uses it.
    if (ld == NULL) {
        zo_syslog(LOG_ERR, "%s: The input parameters are invalid.", fn);
        return msgbuf;
    }
    if (logclass & (LC_SCHED | LC_EXEC | LC_TRACE))
        zo_syslog(LOG_DEBUG1, "%s: reasons=%x, subreasons=%d", fn, reasons, subreasons);

    for (const auto &line : fixedLines) {
        if (reasons & line.bit) {
            put(line.text);
            return msgbuf;
        }
    }
    // With an advance reservation bit also set, this line is passed over so that a later case can
    // name the reservation: 0x100080 ends at the line about yielding slots.
    if ((reasons & SUSP_MBD_PREEMPT) && !(reasons & (SUSP_ADVRSV_YIELD | SUSP_ADVRSV_EXPIRED))) {
        if (detailReason != NULL && detailReason[0] != '\0')
            snprintf(msgbuf, sizeof(msgbuf), " Job was preempted by a higher priority job <%s>;\n", detailReason);
        else
            put(" Job was preempted by a higher priority job;\n");
        return msgbuf;
    }
    for (const auto &line : laterLines) {
        if (reasons & line.bit) {
            put(line.text);
            return msgbuf;
        }
    }
    // When SUSP_PENDING is set as well, the general reservation line is skipped, so that the
    // pending branch can give the exact reason from the sub-reason code.
    if ((reasons & SUSP_RES_RESERVE) && !(reasons & SUSP_PENDING))
        put(" Job's requirements for resource reservation not satisfied;\n");
    else if (reasons & SUSP_PG_IT)
        put(" Job was suspended due to paging rate (pg) and the host is not idle yet\n");
    else if (reasons & SUSP_LOAD_UNAVAIL)
        put(" Load information on execution host(s) is unavailable\n");
    else if (reasons & SUSP_LOAD_AVAIL)
        loadIndexLine(subreasons, ld);
    else if (reasons & SUSP_RES_LIMIT) {
        for (const auto &line : limitLines) {
            if (subreasons & line.bit) {
                put(line.text);
                break;
            }
        }
    } else if (reasons & SUSP_ADVRSV_YIELD)
        put(" Job was suspended to yield slots to an advance reservation\n");
    else if (reasons & SUSP_PENDING) {
        // zuk_pendreason takes an array of reason codes, so the single code is passed as an array
        // of one. Its return value goes straight to the caller and msgbuf is left empty.
        int word = subreasons;
        return zuk_pendreason(1, &word, NULL, ld, 0);
    } else if (reasons & SUSP_GATE_HELD)
        firstBitLine(subreasons, gateLines, (int)(sizeof(gateLines) / sizeof(gateLines[0])),
                     " Cray X1 job 'posted', unknown reason;\n");
    else if (reasons & SUSP_ADVRSV_EXPIRED)
        put(" Job was suspended when its advance reservation expired or was deleted;\n");
    else
        snprintf(msgbuf, sizeof(msgbuf), " Unknown pending reason code: %d\n", reasons);
    return msgbuf;
}

char *zuk_suspreason(int reasons, int subreasons, struct loadIndexLog *ld)
{
    msgbuf[0] = '\0';
    if (ld == NULL) {
        // Checked here as well as in zuk_suspreason_ex, so that the log names the function the
        // caller used.
        zo_syslog(LOG_ERR, "%s: The input parameters are invalid.", "zuk_suspreason");
        return msgbuf;
    }
    return zuk_suspreason_ex(reasons, subreasons, NULL, ld);
}
