// How tarvo ends: the usage exit, the rule for a query that found nothing,
// the record-loop time-out (the signal handler only marks the expiry; the
// loop ends the run), the re-run for an older master, and the normal end.
#include "tarvo.h"

#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <time.h>
#include <unistd.h>

#include "lib.misc.h"
#include "lib.sig.h"
#include "zuk.xdrfield.h"
#include "tarvo.outbuf.h"

char **orig_argv = NULL;
int flag_o_field_norlimits64 = 0;

#define RERUN_MARK "ZOR_INTERNAL_TARVO_O_FIELD_NORLIMITS64"

void usage(const char *cmd)
{
    if (!zukPrintCommandHelpMsg(cmd, NULL, tarvo_help))
        fprintf(stderr, "%s %s\n", cmd, TARVO_USAGE_ARGS);
    exit(-1);
}

static volatile sig_atomic_t blockExpired = 0;
static int64_t blockDeadlineMs = 0;   // 0 while no clock runs

static const char timeoutLine[] = "Timeout receiving job information from the server.\n";

static int64_t monotonicMs(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (int64_t)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

// Only the expiry is recorded: the record loop ends the run.
void sigAlarm(int)
{
    blockExpired = 1;
}

void armBlockTimeout(int seconds)
{
    if (seconds <= 0)
        return;
    blockExpired = 0;
    blockDeadlineMs = monotonicMs() + (int64_t)seconds * 1000;
    Signal_(SIGALRM, sigAlarm);
    alarm((unsigned)seconds);
}

void cancelBlockTimeout(void)
{
    alarm(0);
    blockDeadlineMs = 0;
}

int blockTimedOut(void)
{
    return blockExpired != 0;
}

// Waits for the clock's signal, which is due within a second.
static void waitForAlarm(void)
{
    sigset_t alrm, old;
    sigemptyset(&alrm);
    sigaddset(&alrm, SIGALRM);
    sigprocmask(SIG_BLOCK, &alrm, &old);
    sigset_t during = old;
    sigdelset(&during, SIGALRM);
    while (!blockExpired)
        sigsuspend(&during);
    sigprocmask(SIG_SETMASK, &old, NULL);
}

// The library's waits start over after a signal, so a read blocked on a
// stalled master would outlive the clock: a read may wait only the whole
// seconds left of it, and so gives up just before the signal comes.
int blockReadTimeout(int recvTimeout, int *byClock)
{
    *byClock = 0;
    if (blockDeadlineMs == 0 || blockExpired)
        return recvTimeout;
    int64_t left = (blockDeadlineMs - monotonicMs()) / 1000;
    if (left < 1) {
        waitForAlarm();
        return recvTimeout;
    }
    if (recvTimeout > 0 && recvTimeout <= left)
        return recvTimeout;
    *byClock = 1;
    return (int)left;
}

int blockTimedOutAfterRead(int byClock)
{
    if (byClock && !blockExpired && blockDeadlineMs != 0 && monotonicMs() >= blockDeadlineMs - 1000)
        waitForAlarm();
    return blockTimedOut();
}

void endBlockTimeout(void (*closeQuery)(void))
{
    alarm(0);
    outFlush_();
    fflush(stdout);
    fputs(timeoutLine, stderr);
    if (closeQuery != NULL)
        closeQuery();
    fflush(stdout);
    exit(-1);
}

int noJobExitCode(void)
{
    if (zukerrno != ZUKE_NO_JOB)
        return 255;
    const char *consistent = zukParams[ZP_ZUK_TARVO_CONSISTENT_EXIT_CODE].paramValue;
    return consistent != NULL && strcasecmp(consistent, "y") == 0 ? 255 : 0;
}

void checkMasterFields(int maxField, const int *fieldIds, int numFields, char *(*unsupportedNames)(int))
{
    if (maxField == 0) {
        fputs("The master host is using an old version of ZOR that does not support customized tarvo output.\n",
              stderr);
        exit(-1);
    }
    if (maxField >= NUM_REPLY_FIELDS || !askedUnsuptField(numFields, fieldIds, maxField))
        return;
    if (flag_o_field_norlimits64) {
        char *names = unsupportedNames != NULL ? unsupportedNames(maxField) : NULL;
        fprintf(stderr,
                "The master host is using an old version of ZOR that does not support the requested fields: %s.\n",
                names != NULL ? names : "");
        free(names);
        exit(-1);
    }
    putEnv(RERUN_MARK, "y");
    fflush(stdout);
    execvp(orig_argv[0], orig_argv);
    fprintf(stderr, "execvp() failed due to %s.\n", strerror(errno));
    exit(-1);
}

void normalEnd(char **sourceClusterName)
{
    if (sourceClusterName != NULL) {
        for (int i = 0; i < numJids && sourceClusterName[i] != NULL; i++)
            free(sourceClusterName[i]);
        free(sourceClusterName);
    }
    _i18n_end(zo_catd);
}
