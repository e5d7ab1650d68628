// Log masks, levels and classes: level names from the configuration become
// cumulative level masks, and class-name lists become the class bits and the
// per-class flag bytes that debug messages are guarded with.
#include "zo.h"
#include "lib.logmask.h"
#include "lib.initenv.h"
#include "lib.misc.h"
#include "lib.words.h"

#include <stdlib.h>
#include <string.h>

// Converts between level names, cumulative masks and class settings through two static tables.
// getLogMask looks a name up with parseLogLevel and widens the level to a mask, and zo_setlogmask
// stores a mask in logmask, which checkLogMask and getCurLogMask read. getLogClass_ works apart
// from the levels: it rebuilds logclass, timinglevel and the flag bytes together and passes the
// class mask on to host naming.
int logclass = 0;
int timinglevel = 0;
static char logclassFlags[ZO_LOGCLASS_FLAGS];
// Gives other code access to the flag bytes. A byte is '1' when its class is on and 0 when it is
// off, so it can be tested directly as a condition.
char *logclassArray = logclassFlags;

struct maskRow {
    const char *name;
    int level;
};

// Every search starts at row 1, so "LOG_TRACE" is never matched and level 0
// is named "LOG_EMERG".
static const struct maskRow masks[] = {
    {"LOG_TRACE", LOG_EMERG},
    {"LOG_ALERT", LOG_ALERT},
    {"LOG_ALERT", LOG_ALERT},
    {"LOG_EMERG", LOG_EMERG},
    {"LOG_ERR", LOG_ERR},
    {"LOG_CRIT", LOG_CRIT},
    {"LOG_WARNING", LOG_WARNING},
    {"LOG_NOTICE", LOG_NOTICE},
    {"LOG_INFO", LOG_INFO},
    {"LOG_DEBUG", LOG_DEBUG},
    {"LOG_DEBUG1", LOG_DEBUG1},
    {"LOG_DEBUG2", LOG_DEBUG2},
    {"LOG_DEBUG3", LOG_DEBUG3},
    {NULL, 0},
};

#define LOG_MASK_DEFAULT 31     /* up to LOG_WARNING */

// Mask of a level: every level from 0 up to it.
static int cumulativeMask(int level)
{
    // Level 4 gives (1 << 5) - 1 = 31, and level 7 gives 255. The shift is done in int, so the
    // level has to stay below 30.
    return (1 << (level + 1)) - 1;
}

// Returns a usable mask for any name. *complaint is NULL when there is nothing to report;
// otherwise it points to a static text that the next complaint overwrites and the caller must not
// free.
int getLogMask(const char **complaint, const char *name)
{
    static char msg[512];

    *complaint = NULL;
    // A missing setting is no mistake, so the default comes back without a complaint.
    if (!name)
        return LOG_MASK_DEFAULT;
    // Handled ahead of the lookup, because parseLogLevel does not know this name and it would
    // otherwise fall to the lower default mask.
    if (strcmp(name, "LOG_TRACE") == 0) {
        mystrncpy(msg,
                  "Vorn not supported the log mask setting of LOG_TRACE. The log mask has now "
                  "been automatically set to LOG_DEBUG.",
                  sizeof(msg));
        *complaint = msg;
        return cumulativeMask(LOG_DEBUG);
    }
    int level;
    if (parseLogLevel(name, &level) == 0)
        return cumulativeMask(level);

    // The message names the file and the parameter of the active product, so both are chosen by
    // the same switch.
    const char *file = voqEnabled ? "voq.conf" : "zor.conf";
    snprintf(msg, sizeof(msg),
             "Invalid log mask %s defined in the %s file, system will default to %s. To change "
             "the log mask, modify the %s setting in the %s file.",
             name, file, "LOG_WARNING", voqEnabled ? "VOQ_LOG_MASK" : "ZOR_LOG_MASK", file);
    *complaint = msg;
    return LOG_MASK_DEFAULT;
}

// Returns 0 when the name is found and -1 otherwise, leaving *level untouched on failure. The
// comparison is case-sensitive.
int parseLogLevel(const char *name, int *level)
{
    if (!name)
        return -1;
    // The row with the NULL name ends the loop, so it has to stay last in the table.
    for (const struct maskRow *m = &masks[1]; m->name; m++) {
        if (strcmp(m->name, name) == 0) {
            *level = m->level;
            return 0;
        }
    }
    return -1;
}

// Reverse lookup in which the first row with the level wins. The name returned is a constant of
// the table, and an unknown level gives NULL.
const char *convertInt2StrLogMask(int level)
{
    for (const struct maskRow *m = &masks[1]; m->name; m++)
        if (m->level == level)
            return m->name;
    return NULL;
}

// Stricter than getLogMask: LOG_TRACE is reported as invalid here although getLogMask still turns
// it into a mask.
int isLogMaskValid(const char *name)
{
    int level;
    return parseLogLevel(name, &level) == 0;
}

// Keeps a copy in logmask for checkLogMask and returns the previous syslog mask, as setlogmask
// does.
int zo_setlogmask(int mask)
{
    logmask = mask;
    return setlogmask(mask);
}

// Tells whether messages of a level pass the current mask. The numeric comparison works because
// masks are cumulative: with logmask 31, level 4 needs 31 and passes, while level 5 needs 63 and
// does not.
int checkLogMask(int level)
{
    // Negative levels pass whatever the mask is.
    if (level < 0)
        return 1;
    // Keeps the shift count below 64, the width of the type used.
    if (level > 62)
        return 0;
    return (int64_t)logmask >= (((int64_t)1 << (level + 1)) - 1);
}

int getCurLogMask(void)
{
    return logmask;
}

// The two numbers are used differently: bit is a mask for logclass, while flag is an index into
// logclassFlags.
struct classRow {
    const char *lcName;         /* NULL for the flag-only classes */
    const char *lc2Name;
    int bit;                    /* 0 for the flag-only classes */
    int flag;
};

// Every flag value must be below ZO_LOGCLASS_FLAGS, because getLogClass_ writes through it without
// a range check. Rows without a short name can be switched on by their LC2_ name alone and leave
// logclass unchanged.
static const struct classRow classes[] = {
    {"LC_SCHED", "LC2_SCHED", LC_SCHED, LC2_SCHED},
    {"LC_EXEC", "LC2_EXEC", LC_EXEC, LC2_EXEC},
    {"LC_TRACE", "LC2_TRACE", LC_TRACE, LC2_TRACE},
    {"LC_COMM", "LC2_COMM", LC_COMM, LC2_COMM},
    {"LC_XDR", "LC2_XDR", LC_XDR, LC2_XDR},
    {"LC_CHKPNT", "LC2_CHKPNT", LC_CHKPNT, LC2_CHKPNT},
    {"LC_FILE", "LC2_FILE", LC_FILE, LC2_FILE},
    {"LC_AFS", "LC2_AFS", LC_AFS, LC2_AFS},
    {"LC_AUTH", "LC2_AUTH", LC_AUTH, LC2_AUTH},
    {"LC_HANG", "LC2_HANG", LC_HANG, LC2_HANG},
    {"LC_MULTI", "LC2_MULTI", LC_MULTI, LC2_MULTI},
    {"LC_SIGNAL", "LC2_SIGNAL", LC_SIGNAL, LC2_SIGNAL},
    {"LC_DCE", "LC2_DCE", LC_DCE, LC2_DCE},
    {"LC_FOSK", "LC2_FOSK", LC_FOSK, LC2_FOSK},
    {"LC_MEMORY", "LC2_MEMORY", LC_MEMORY, LC2_MEMORY},
    {"LC_SYS", "LC2_SYS", LC_SYS, LC2_SYS},
    {"LC_JLIMIT", "LC2_JLIMIT", LC_JLIMIT, LC2_JLIMIT},
    {"LC_FAIR", "LC2_FAIR", LC_FAIR, LC2_FAIR},
    {"LC_PREEMPT", "LC2_PREEMPT", LC_PREEMPT, LC2_PREEMPT},
    {"LC_PEND", "LC2_PEND", LC_PEND, LC2_PEND},
    {"LC_SULNARD", "LC2_SULNARD", LC_SULNARD, LC2_SULNARD},
    {"LC_LOADINDX", "LC2_LOADINDX", LC_LOADINDX, LC2_LOADINDX},
    {"LC_RESOURCE", "LC2_RESOURCE", LC_RESOURCE, LC2_RESOURCE},
    {"LC_JGRP", "LC2_JGRP", LC_JGRP, LC2_JGRP},
    {"LC_JARRAY", "LC2_JARRAY", LC_JARRAY, LC2_JARRAY},
    {"LC_MPI", "LC2_MPI", LC_MPI, LC2_MPI},
    {"LC_VARSK", "LC2_VARSK", LC_VARSK, LC2_VARSK},
    {"LC_M_LOG", "LC2_M_LOG", LC_M_LOG, LC2_M_LOG},
    {"LC_RESREQ", "LC2_RESREQ", LC_RESREQ, LC2_RESREQ},
    {"LC_PERFM", "LC2_PERFM", LC_PERFM, LC2_PERFM},
    {"LC_HARVIS", "LC2_HARVIS", LC_HARVIS, LC2_HARVIS},
    {"LC_ADVRSV", "LC2_ADVRSV", LC_ADVRSV, LC2_ADVRSV},
    {"LC_HPC", "LC2_HPC", LC_HPC, LC2_HPC},
    {"LC_DREVANIX", "LC2_DREVANIX", LC_DREVANIX, LC2_DREVANIX},
    {"LC_XDRVERSION", "LC2_XDRVERSION", LC_XDRVERSION, LC2_XDRVERSION},
    {NULL, "LC2_USER1", 0, LC2_USER1},
    {NULL, "LC2_USER2", 0, LC2_USER2},
    {NULL, "LC2_SCHMOD_DEFAULT", 0, LC2_SCHMOD_DEFAULT},
    {NULL, "LC2_SCHMOD_FCFS", 0, LC2_SCHMOD_FCFS},
    {NULL, "LC2_SCHMOD_FAIRSHARE", 0, LC2_SCHMOD_FAIRSHARE},
    {NULL, "LC2_SCHMOD_LIMIT", 0, LC2_SCHMOD_LIMIT},
    {NULL, "LC2_SCHMOD_PARALLEL", 0, LC2_SCHMOD_PARALLEL},
    {NULL, "LC2_SCHMOD_RESERVE", 0, LC2_SCHMOD_RESERVE},
    {NULL, "LC2_SCHMOD_FL", 0, LC2_SCHMOD_FL},
    {NULL, "LC2_SCHMOD_PREEMPTION", 0, LC2_SCHMOD_PREEMPTION},
    {NULL, "LC2_SCHMOD_ADVRSV", 0, LC2_SCHMOD_ADVRSV},
    {NULL, "LC2_SCHMOD_PS", 0, LC2_SCHMOD_PS},
    {NULL, "LC2_SCHMOD_APS", 0, LC2_SCHMOD_APS},
    {NULL, "LC2_SCHMOD_CPUSET", 0, LC2_SCHMOD_CPUSET},
    {NULL, "LC2_GUARANTEE", 0, LC2_GUARANTEE},
    {NULL, "LC2_INTERNAL_TEST", 0, LC2_INTERNAL_TEST},
    {NULL, "LC2_LIVECONF", 0, LC2_LIVECONF},
    {NULL, "LC2_PERFTIME", 0, LC2_PERFTIME},
    {NULL, "LC2_FL_RESOURCE", 0, LC2_FL_RESOURCE},
    {NULL, "LC2_KRB", 0, LC2_KRB},
    {NULL, "LC2_GD", 0, LC2_GD},
    {NULL, "LC2_CGROUP", 0, LC2_CGROUP},
    {NULL, "LC2_TOPOLOGY", 0, LC2_TOPOLOGY},
    {NULL, "LC2_AFFINITY", 0, LC2_AFFINITY},
    {NULL, "LC2_G_FAIR", 0, LC2_G_FAIR},
    {NULL, "LC2_HOST_POWER", 0, LC2_HOST_POWER},
    {NULL, "LC2_FANOUT", 0, LC2_FANOUT},
    {NULL, "LC2_CAVRIN", 0, LC2_CAVRIN},
    {NULL, "LC2_EAS", 0, LC2_EAS},
    {NULL, "LC2_DAS", 0, LC2_DAS},
    {NULL, "LC2_EST", 0, LC2_EST},
    {NULL, "LC2_JOBINFO_CACHE", 0, LC2_JOBINFO_CACHE},
    {NULL, "LC2_RC", 0, LC2_RC},
    {NULL, "LC2_DOCKER", 0, LC2_DOCKER},
    {NULL, "LC2_CONTAINER", 0, LC2_CONTAINER},
    {NULL, "LC2_RUV", 0, LC2_RUV},
    {NULL, "LC2_JDL", 0, LC2_JDL},
    {NULL, "LC2_GPU", 0, LC2_GPU},
    {NULL, "LC2_PLAN", 0, LC2_PLAN},
    {NULL, "LC2_K8S", 0, LC2_K8S},
    {NULL, "LC2_DOCKER_JOB_EXEC_TRACE", 0, LC2_DOCKER_JOB_EXEC_TRACE},
    {NULL, "LC2_HATTR", 0, LC2_HATTR},
    {NULL, "LC2_GL", 0, LC2_GL},
};

// Starts from zero each time, so classes absent from the new list are switched off. A NULL list
// clears everything, and the result is 0 in every case.
int getLogClass_(const char *classList, const char *timing)
{
    logclass = 0;
    timinglevel = 0;
    memset(logclassFlags, 0, sizeof(logclassFlags));

    // A timing text that is not an integer leaves the level at 0.
    if (timing && isint_(timing))
        timinglevel = atoi(timing);

    int mask = 0;
    if (classList) {
        char *cursor = (char *)classList;
        const char *word;
        while ((word = getNextWord_(&cursor)) != NULL) {
            // Either spelling of a class sets both its bit and its flag byte. "LC_EXEC LC2_GPU"
            // sets the LC_EXEC bit and two flag bytes, and a word that matches no row is ignored
            // silently.
            for (const struct classRow &c : classes) {
                if ((c.lcName && strcmp(word, c.lcName) == 0) || strcmp(word, c.lc2Name) == 0) {
                    mask |= c.bit;
                    logclassFlags[c.flag] = '1';
                }
            }
        }
    }
    // The bits are gathered in a local variable and published once the list has been read; host
    // naming must then be told, since it does not read logclass itself.
    logclass = mask;
    ns_setLogClass(logclass);
    return 0;
}

int getCurLogClass(void)
{
    return logclass;
}
