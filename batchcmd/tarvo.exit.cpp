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
#include <unistd.h>

#include "lib.misc.h"
#include "lib.sig.h"
#include "zuk.xdrfield.h"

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
static volatile sig_atomic_t endInHandler = 0;

static const char timeoutLine[] = "Timeout receiving job information from the server.\n";

void sigAlarm(int)
{
    blockExpired = 1;
    if (endInHandler) {
        // The library's reads resume after a signal, so a loop blocked on
        // a stalled master would never see the mark: the run ends here.
        ssize_t n = write(STDERR_FILENO, timeoutLine, sizeof(timeoutLine) - 1);
        (void)n;
        _exit(255);
    }
}

void endRunOnBlockTimeout(int on)
{
    endInHandler = on ? 1 : 0;
}

// The handler is installed without SA_RESTART, so a read blocked on the
// master returns when the clock expires and the loop sees the mark.
void armBlockTimeout(int seconds)
{
    if (seconds <= 0)
        return;
    blockExpired = 0;
    Signal_(SIGALRM, sigAlarm);
    alarm((unsigned)seconds);
}

int blockTimedOut(void)
{
    return blockExpired != 0;
}

void endBlockTimeout(void (*closeQuery)(void))
{
    alarm(0);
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
