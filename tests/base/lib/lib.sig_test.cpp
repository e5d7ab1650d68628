/*
 * Checks the mapping between host signals and the library's own signal numbers, the lookup of
 * signals by name, and the wrappers that install handlers and block signals. The wrapper test
 * changes the handler of SIGUSR1 and the signal mask of the process, so it saves both and puts
 * them back.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include "zo.h"
#include "lib.sig.h"

TEST(SignalMap, EncodeDecodeSharedRows)
{
    EXPECT_EQ(sig_encode(SIGBUS), 7);
    EXPECT_EQ(sig_decode(7), SIGBUS);
    // Several numbers can decode to one signal, but encoding gives just one of them: 10 decodes to
    // SIGBUS, which encodes as 7, and 28 to SIGIO, which encodes as 12. Such numbers cannot make
    // the round trip, so the loop below leaves the shared ones out.
    EXPECT_EQ(sig_decode(10), SIGBUS);
    EXPECT_EQ(sig_encode(SIGIO), 12);
    EXPECT_EQ(sig_decode(12), SIGIO);
    EXPECT_EQ(sig_decode(28), SIGIO);
    EXPECT_EQ(sig_encode(SIGUSR1), 29);
    EXPECT_EQ(sig_decode(29), SIGUSR1);
    EXPECT_EQ(sig_encode(SIGTERM), 15);
    EXPECT_EQ(sig_encode(0), 0);
    EXPECT_EQ(sig_encode(-3), -3);
    // A host signal outside the map: below 31 gives 0, else unchanged.
    EXPECT_EQ(sig_encode(SIGSTKFLT), 0);
    EXPECT_EQ(sig_encode(SIGRTMIN), SIGRTMIN);
    EXPECT_EQ(sig_decode(-2), -2);
    EXPECT_EQ(sig_decode(31), 31);
    EXPECT_EQ(sig_decode(32), 0);
    for (int p = 1; p < NSIG_MAP; p++)
        if (p != 7 && p != 10 && p != 12 && p != 22 && p != 28) {
            EXPECT_EQ(sig_encode(sig_decode(p)), p) << p;
        }
}

TEST(SignalMap, NamesAndValues)
{
    // Names work with or without the SIG prefix, but case matters. Numbers are taken as text too,
    // with 32 accepted and 40 refused.
    struct { const char *text; int sig; } cases[] = {
        {"TERM", SIGTERM}, {"SIGTERM", SIGTERM}, {"sigterm", -1}, {"9", 9},
        {"40", -1}, {"32", 32}, {"", -1}, {"SIG", 0}, {"USR2", SIGUSR2}, {"SIGEMT", SIGBUS},
        {"SIGXYZ", -1},
    };
    for (auto &c : cases)
        EXPECT_EQ(getSigVal(c.text), c.sig) << c.text;
    EXPECT_EQ(getSigVal(NULL), -1);

    EXPECT_STREQ(getSigSymbol(30), "USR2");
    EXPECT_STREQ(getSigSymbol(0), "");
    EXPECT_STREQ(getSigSymbol(31), "UNKNOWN");
    EXPECT_STREQ(getSigSymbol(-1), "UNKNOWN");
    const char *list = getSigSymbolList();
    EXPECT_EQ(strncmp(list, "HUP INT QUIT ILL ", 17), 0);
    EXPECT_NE(strstr(list, " USR1 USR2 "), nullptr);
    EXPECT_EQ(list[strlen(list) - 1], ' ');
}

// The handler may interrupt the code at any point, and this is the type C allows it to write.
static volatile sig_atomic_t seen;
static void onSignal(int) { seen = 1; }

TEST(SignalWrappers, InstallRestoreAndBlock)
{
    SIGFUNCTYPE old = Signal_(SIGUSR1, onSignal);
    ASSERT_NE(old, SIG_ERR);
    seen = 0;
    raise(SIGUSR1);
    EXPECT_EQ(seen, 1);
    // Each install returns the handler it replaces, so getting onSignal back proves that the first
    // call took effect. The new mask must hold the signal itself as well as the extra one.
    EXPECT_EQ(Signal_mask(SIGUSR1, old, SIGUSR2), onSignal);
    struct sigaction cur;
    sigaction(SIGUSR1, NULL, &cur);
    EXPECT_TRUE(sigismember(&cur.sa_mask, SIGUSR1));
    EXPECT_TRUE(sigismember(&cur.sa_mask, SIGUSR2));
    EXPECT_EQ(Signal_(-5, onSignal), SIG_ERR);
    Signal_(SIGUSR1, old);

    sigset_t newMask, oldMask, now;
    ASSERT_EQ(blockALL_SIGS_(&newMask, &oldMask), 0);
    sigprocmask(SIG_SETMASK, NULL, &now);
    // SIGTRAP and SIGBUS stay open even though the call is meant to block everything else tested
    // here.
    EXPECT_TRUE(sigismember(&now, SIGTERM));
    EXPECT_FALSE(sigismember(&now, SIGTRAP));
    EXPECT_FALSE(sigismember(&now, SIGBUS));
    sigprocmask(SIG_SETMASK, &oldMask, NULL);
}
