// Portable signal numbers: the wire carries the row index of a fixed map
// whose rows name the host signal they stand for; plus the signal-name
// lookups and the sigaction wrappers used by the daemons and clients.
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "zo.h"
#include "lib.misc.h"
#include "lib.sig.h"

struct sigMapRow {
    const char *name;
    int sig;
};

// Row index = portable number. EMT, SYS and LOST have no host signal of
// their own here and share SIGBUS and SIGIO; the first row wins on encode.
static const struct sigMapRow sig_map[NSIG_MAP] = {
    {"", 0},
    {"HUP", SIGHUP},
    {"INT", SIGINT},
    {"QUIT", SIGQUIT},
    {"ILL", SIGILL},
    {"TRAP", SIGTRAP},
    {"IOT", SIGIOT},
    {"EMT", SIGBUS},
    {"FPE", SIGFPE},
    {"KILL", SIGKILL},
    {"BUS", SIGBUS},
    {"SEGV", SIGSEGV},
    {"SYS", SIGIO},
    {"PIPE", SIGPIPE},
    {"ALRM", SIGALRM},
    {"TERM", SIGTERM},
    {"STOP", SIGSTOP},
    {"TSTP", SIGTSTP},
    {"CONT", SIGCONT},
    {"CHLD", SIGCHLD},
    {"TTIN", SIGTTIN},
    {"TTOU", SIGTTOU},
    {"IO", SIGIO},
    {"XCPU", SIGXCPU},
    {"XFSZ", SIGXFSZ},
    {"VTALRM", SIGVTALRM},
    {"PROF", SIGPROF},
    {"WINCH", SIGWINCH},
    {"LOST", SIGIO},
    {"USR1", SIGUSR1},
    {"USR2", SIGUSR2},
};

// Portable numbers above the map's last row that still pass unchanged.
#define SIG_PASS_PORTABLE 31
// Texts that are numbers name a signal when they are below this.
#define SIG_NUMBER_LIMIT 33

int sig_encode(int sig)
{
    if (sig < 0)
        return sig;
    for (int i = 0; i < NSIG_MAP; i++)
        if (sig_map[i].sig == sig)
            return i;
    return sig < NSIG_MAP ? 0 : sig;
}

int sig_decode(int sig)
{
    if (sig < 0)
        return sig;
    if (sig < NSIG_MAP)
        return sig_map[sig].sig;
    return sig == SIG_PASS_PORTABLE ? sig : 0;
}

int getSigVal(const char *sigString)
{
    if (sigString == NULL || sigString[0] == '\0')
        return -1;
    if (isint_(sigString)) {
        int sig = atoi(sigString);
        return sig < SIG_NUMBER_LIMIT ? sig : -1;
    }
    for (int i = 0; i < NSIG_MAP; i++) {
        if (strcmp(sigString, sig_map[i].name) == 0)
            return sig_map[i].sig;
        if (strncmp(sigString, "SIG", 3) == 0 && strcmp(sigString + 3, sig_map[i].name) == 0)
            return sig_map[i].sig;
    }
    return -1;
}

char *getSigSymbol(int sig)
{
    static char symbol[32];

    mystrncpy(symbol, (sig >= 0 && sig < NSIG_MAP) ? sig_map[sig].name : "UNKNOWN", sizeof(symbol));
    return symbol;
}

char *getSigSymbolList(void)
{
    static char list[512];
    size_t len = 0;

    list[0] = '\0';
    for (int i = 1; i < NSIG_MAP && len < sizeof(list); i++) {
        int n = snprintf(list + len, sizeof(list) - len, "%s ", sig_map[i].name);
        if (n < 0)
            break;
        len += (size_t)n;
    }
    return list;
}

static SIGFUNCTYPE installHandler(int sig, SIGFUNCTYPE handler, int sig2)
{
    struct sigaction act, oact;

    memset(&act, 0, sizeof(act));
    act.sa_handler = handler;
    act.sa_flags = 0;
    sigemptyset(&act.sa_mask);
    sigaddset(&act.sa_mask, sig);
    if (sig2 > 0)
        sigaddset(&act.sa_mask, sig2);
    if (sigaction(sig, &act, &oact) == -1)
        return SIG_ERR;
    return oact.sa_handler;
}

SIGFUNCTYPE Signal_(int sig, SIGFUNCTYPE handler)
{
    return installHandler(sig, handler, 0);
}

SIGFUNCTYPE Signal_mask(int sig, SIGFUNCTYPE handler, int sig2)
{
    return installHandler(sig, handler, sig2);
}

int blockALL_SIGS_(sigset_t *newMask, sigset_t *oldMask)
{
    // SIGTRAP and SIGBUS stay deliverable so debuggers and bus faults work.
    sigfillset(newMask);
    sigdelset(newMask, SIGTRAP);
    sigdelset(newMask, SIGBUS);
    return sigprocmask(SIG_BLOCK, newMask, oldMask);
}
