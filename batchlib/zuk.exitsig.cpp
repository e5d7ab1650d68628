// Termination reasons and batch signals: the names and texts of the codes
// the system ends a job with, and the negative batch signal values with
// their names, default host signals and the tests of their kinds.
#include "zuk.h"
#include "zuk.exitsig.h"

#include <signal.h>
#include <stdio.h>
#include <string.h>

// Translates codes into text and signals through fixed tables. Termination codes index termReasons
// directly, from which one function makes a full sentence and another the bare name. Batch signals
// are negative, so the three signal tables are indexed by the negated value and their rows must
// stay in step. getDefSigValue_ turns a batch signal into the one to send, reading a queue's
// action text through sigNameToValue_. Functions that return text hand out static buffers, which
// the next call of the same function overwrites.
static const int UNKNOWN_SIG = 0x7fffffff;
// Fills rows 0, 26 and 27 of the value tables, which carry no signal. It lies far below the real
// values, so the range tests further down do not take it for a signal.
static const int SIG_NULL_VALUE = -65535;

// The name and the format are separate because a code may have one without the other: codes 4 and
// 23 have a name but no sentence, code 30 a sentence but no name.
struct termReason {
    const char *name;  // bare name; NULL where the code has none
    const char *fmt;   // "NAME: %s", or NULL for the unknown text
    const char *text;
};

// Indexed by the termination code; row 0 is unused.
static const struct termReason termReasons[] = {
    {NULL, NULL, NULL},
    {"TERM_PREEMPT", "TERM_PREEMPT: %s", "job killed after preemption"},
    {"TERM_WINDOW", "TERM_WINDOW: %s", "job killed after queue run window is closed"},
    {"TERM_LOAD", "TERM_LOAD: %s", "job killed after load exceeds threshold"},
    {"TERM_OTHER", NULL, NULL},
    {"TERM_RUNLIMIT", "TERM_RUNLIMIT: %s", "job killed after reaching ZOR run time limit"},
    {"TERM_DEADLINE", "TERM_DEADLINE: %s", "job killed after deadline expires"},
    {"TERM_PROCESSLIMIT", "TERM_PROCESSLIMIT: %s", "job killed after reaching ZOR process limit"},
    {"TERM_FORCE_OWNER", "TERM_FORCE_OWNER: %s", "job killed by owner without time for cleanup"},
    {"TERM_FORCE_ADMIN", "TERM_FORCE_ADMIN: %s",
     "job killed by root or ZOR administrator without time for cleanup"},
    {"TERM_REQUEUE_OWNER", "TERM_REQUEUE_OWNER: %s", "job killed and requeued by owner"},
    {"TERM_REQUEUE_ADMIN", "TERM_REQUEUE_ADMIN: %s", "job killed and requeued by root or ZOR administrator"},
    {"TERM_CPULIMIT", "TERM_CPULIMIT: %s", "job killed after reaching ZOR CPU usage limit"},
    {"TERM_CHKPNT", "TERM_CHKPNT: %s", "job killed after checkpointing"},
    {"TERM_OWNER", "TERM_OWNER: %s", "job killed by owner"},
    {"TERM_ADMIN", "TERM_ADMIN: %s", "job killed by root or an administrator"},
    {"TERM_MEMLIMIT", "TERM_MEMLIMIT: %s", "job killed after reaching ZOR memory usage limit"},
    {"TERM_EXTERNAL_SIGNAL", "TERM_EXTERNAL_SIGNAL: %s", "job killed by a signal external to ZOR"},
    {"TERM_RMS", "TERM_RMS: %s", "job terminated abnormally in RMS"},
    {"TERM_ZOMBIE", "TERM_ZOMBIE: %s", "job killed when ZOR is not available"},
    {"TERM_SWAP", "TERM_SWAP: %s", "job killed after reaching ZOR swap usage limit"},
    {"TERM_THREADLIMIT", "TERM_THREADLIMIT: %s", "job killed after reaching ZOR thread limit"},
    {"TERM_SLURM", "TERM_SLURM: %s", "job terminated abnormally in SLURM"},
    {"TERM_BUCKET_KILL", NULL, NULL},
    {"TERM_CTRL_PID", "TERM_CTRL_PID: %s", "job terminated after control PID died"},
    {"TERM_CWD_NOTEXIST", "TERM_CWD_NOTEXIST: %s",
     "Current working directory is not accessible or does not exist on the execution host"},
    {"TERM_REMOVE_HUNG_JOB", "TERM_REMOVE_HUNG_JOB: %s", "hung job removed from the ZOR system"},
    {"TERM_ORPHAN_SYSTEM", "TERM_ORPHAN_SYSTEM: %s", "orphaned job terminated automatically by ZOR"},
    {"TERM_PRE_EXEC_FAIL", "TERM_PRE_EXEC_FAIL: %s", "Job has reached its pre-execution retry limit"},
    {"TERM_DATA", "TERM_DATA: %s", "job killed by ZOR due to failed data staging"},
    {NULL, "TERM_FL_RECALL: %s", "job killed by ZOR due to Fostrel job recall"},
    {"TERM_RC_RECLAIM", "TERM_RC_RECLAIM: %s", "job killed and requeued by ZOR due to execution host reclaim"},
    {"TERM_RUV_ALLOC", "TERM_RUV_ALLOC: %s", "job killed by ZOR due to RUV allocation API error"},
    {"TERM_KUBE", "TERM_KUBE: %s", "job killed by ZOR due to Kubernetes integration"},
};
// The last valid code, derived from the table's size: 34 rows give 33. A new reason belongs at the
// end, since a row put in between would shift the codes of those after it.
static const int TERM_REASON_MAX = (int)(sizeof(termReasons) / sizeof(termReasons[0])) - 1;

char *exitInfo2Str(int code)
{
    static char buf[512];
    // The range test guards the index, so 0, negative codes and codes above 33 get the unknown
    // text. Code 14 gives "TERM_OWNER: job killed by owner"; code 4 is in range but has no format
    // and gets the unknown text too.
    const struct termReason *row = code >= 1 && code <= TERM_REASON_MAX ? &termReasons[code] : NULL;
    if (row != NULL && row->fmt != NULL)
        snprintf(buf, sizeof(buf), row->fmt, row->text);
    else
        snprintf(buf, sizeof(buf), "TERM_UNKNOWN: %s", "job exited, reason unknown");
    return buf;
}

char *isZORInternalSig(int code)
{
    static char buf[512];
    // Code 30 is in range but has no bare name, so it gives NULL like a code outside the table.
    // Code 4, which has no sentence in exitInfo2Str, does give "TERM_OTHER" here.
    if (code < 1 || code > TERM_REASON_MAX || termReasons[code].name == NULL)
        return NULL;
    snprintf(buf, sizeof(buf), "%s", termReasons[code].name);
    return buf;
}

// Indexed by the negated signal value. The row number is the value's
// negation except for the unused SIG_NULL rows.
static const char zukSigSymbol[ZUK_NSIG][40] = {
    "SIG_NULL",           "SIG_CHKPNT",         "SIG_CHKPNT_COPY",      "SIG_DELETE_JOB",
    "SIG_SUSP_USER",      "SIG_SUSP_LOAD",      "SIG_SUSP_PREEMPT",     "SIG_SUSP_WINDOW",
    "SIG_SUSP_OTHER",     "SIG_RESUME_USER",    "SIG_RESUME_LOAD",      "SIG_RESUME_PREEMPT",
    "SIG_RESUME_WINDOW",  "SIG_RESUME_OTHER",   "SIG_TERM_USER",        "SIG_TERM_LOAD",
    "SIG_TERM_PREEMPT",   "SIG_TERM_WINDOW",    "SIG_TERM_OTHER",       "SIG_TERM_RUNLIMIT",
    "SIG_TERM_DEADLINE",  "SIG_TERM_PROCESSLIMIT", "SIG_TERM_FORCE",    "SIG_KILL_REQUEUE",
    "SIG_TERM_CPULIMIT",  "SIG_TERM_MEMLIMIT",  "SIG_NULL",             "SIG_NULL",
    "SIG_TERM_THREADLIMIT", "SIG_TERM_SWAPLIMIT", "SIG_TERM_CTRL_PID",
};

// The name "SIG_NULL" is first met in row 0, so looking it up yields -65535 and not 0.
static const int zukSig_map[ZUK_NSIG] = {
    SIG_NULL_VALUE, -1,  -2,  -3,  -4,  -5,  -6,  -7,  -8,  -9,  -10,
    -11,  -12, -13, -14, -15, -16, -17, -18, -19, -20, -21,
    -22,  -23, -24, -25, SIG_NULL_VALUE, SIG_NULL_VALUE, -28, -29, -30,
};

// The host's own numbers of the stop, continue and kill signals.
static const int defaultSigValue[ZUK_NSIG] = {
    SIG_NULL_VALUE, -1, -2, -3,
    SIGSTOP, SIGSTOP, SIGSTOP, SIGSTOP, SIGSTOP,
    SIGCONT, SIGCONT, SIGCONT, SIGCONT, SIGCONT,
    SIGKILL, SIGKILL, SIGKILL, SIGKILL, SIGKILL, SIGKILL, SIGKILL, SIGKILL, SIGKILL, SIGKILL,
    SIGKILL, SIGKILL, SIG_NULL_VALUE, SIG_NULL_VALUE, SIGKILL, SIGKILL, SIGKILL,
};

int sigNameToValue_(const char *name)
{
    if (name == NULL || name[0] == '\0')
        return UNKNOWN_SIG;
    // Host signal names go first. A result of 1 or more counts as found; anything lower falls
    // through to the batch names, which are compared with case.
    int sig = getSigVal(name);
    if (sig >= 1)
        return sig;
    // The last row is deliberately not found by name.
    for (int i = 0; i < ZUK_NSIG - 1; i++) {
        if (strcmp(name, zukSigSymbol[i]) == 0)
            return zukSig_map[i];
    }
    return UNKNOWN_SIG;
}

char *getZukSigSymbol(int sig)
{
    static char symbol[30];
    symbol[0] = '\0';
    const char *name;
    // The bound is tested before the negation, so a very low value such as SIG_NULL_VALUE never
    // becomes an index. The last row's value reads "UNKNOWN" too, in line with the lookup by name,
    // which skips that row.
    if (sig < 0)
        name = sig <= -(ZUK_NSIG - 1) ? "UNKNOWN" : zukSigSymbol[-sig];
    else
        name = getSigSymbol(sig);
    mystrncpy(symbol, name, sizeof(symbol));
    return symbol;
}

// Batch signals whose host signal a queue may configure.
static bool isConfigurableSig(int sig)
{
    // Leaves out -1 to -3, -23 and -27. What passes lies between -30 and -4, so its negation is a
    // valid row of defaultSigValue.
    return (sig >= -30 && sig <= -28) || (sig >= -26 && sig <= -24) || (sig >= -22 && sig <= -4);
}

int getDefSigValue_(int sig, const char *action)
{
    // Host signals and batch signals that are not configurable come back unchanged, whatever the
    // action says.
    if (sig >= 0 || !isConfigurableSig(sig))
        return sig;
    // Without an action the table decides: -4 gives SIGSTOP, -9 SIGCONT and -14 SIGKILL.
    if (action == NULL || action[0] == '\0')
        return defaultSigValue[-sig];
    int value = sigNameToValue_(action);
    // An action that names a checkpoint signal (-1 or -2) is treated like an unknown name. So -4
    // with "SIG_CHKPNT" stays -4, while -4 with "SIG_TERM_USER" gives -14.
    if (value != UNKNOWN_SIG && value != -1 && value != -2)
        return value;
    return sig;
}

int isSigTerm(int sig)
{
    // Job deletion (-3) and the requeue kill (-23) count as terminations; -26 and -27, between the
    // two ranges, do not.
    return (sig >= -30 && sig <= -28) || (sig >= -25 && sig <= -14) || sig == -3 ? 1 : 0;
}

int isSigSusp(int sig)
{
    return sig >= -8 && sig <= -4 ? 1 : 0;
}

int terminateWhen_(const int *sigActs, const char *keyword)
{
    static const struct {
        // The entry is the negated suspend signal, such as 7 for SIG_SUSP_WINDOW (-7), so sigActs
        // needs at least 8 elements. SIG_SUSP_OTHER (-8) has no keyword.
        const char *keyword;
        int entry;
    } entries[] = {{"WINDOW", 7}, {"USER", 4}, {"LOAD", 5}, {"PREEMPT", 6}};
    if (sigActs == NULL || keyword == NULL)
        return 0;
    for (const auto &e : entries) {
        if (strcmp(keyword, e.keyword) == 0)
            return sigActs[e.entry] != 0 ? 1 : 0;
    }
    return 0;
}
