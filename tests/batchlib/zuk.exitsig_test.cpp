#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "zuk.exitsig.h"
#include "zuk.h"

namespace {

// The host's number of a signal name as the shell reports it.
int shellSignal(const char *name)
{
    std::string cmd = std::string("bash -c 'kill -l ") + name + "'";
    FILE *p = popen(cmd.c_str(), "r");
    if (p == NULL)
        return -1;
    int value = -1;
    if (fscanf(p, "%d", &value) != 1)
        value = -1;
    pclose(p);
    return value;
}

std::string orNull(const char *s)
{
    return s != NULL ? s : "<null>";
}

}  // namespace

TEST(ExitReasons, TextsAndBareNames)
{
    struct {
        int code;
        const char *text, *bare;
    } cases[] = {
        {1, "TERM_PREEMPT: job killed after preemption", "TERM_PREEMPT"},
        {4, "TERM_UNKNOWN: job exited, reason unknown", "TERM_OTHER"},
        {23, "TERM_UNKNOWN: job exited, reason unknown", "TERM_BUCKET_KILL"},
        {25, "TERM_CWD_NOTEXIST: Current working directory is not accessible or does not exist on the execution host",
         "TERM_CWD_NOTEXIST"},
        {30, "TERM_FL_RECALL: job killed by ZOR due to Fostrel job recall", "<null>"},
        {33, "TERM_KUBE: job killed by ZOR due to Kubernetes integration", "TERM_KUBE"},
        {34, "TERM_UNKNOWN: job exited, reason unknown", "<null>"},
        {0, "TERM_UNKNOWN: job exited, reason unknown", "<null>"},
        {-1, "TERM_UNKNOWN: job exited, reason unknown", "<null>"},
    };
    for (auto &c : cases) {
        EXPECT_STREQ(exitInfo2Str(c.code), c.text) << c.code;
        EXPECT_EQ(orNull(isZORInternalSig(c.code)), c.bare) << c.code;
    }
}

TEST(BatchSignals, NamesAndValues)
{
    int hostKill = shellSignal("KILL"), hostStop = shellSignal("STOP");
    ASSERT_GT(hostKill, 0);
    ASSERT_GT(hostStop, 0);
    EXPECT_EQ(sigNameToValue_("KILL"), hostKill);
    EXPECT_EQ(sigNameToValue_("SIGKILL"), hostKill);
    EXPECT_EQ(sigNameToValue_("SIG_SUSP_LOAD"), -5);
    EXPECT_EQ(sigNameToValue_("SIG_NULL"), -65535);
    EXPECT_EQ(sigNameToValue_("SIG_TERM_SWAPLIMIT"), -29);
    EXPECT_EQ(sigNameToValue_("SIG_TERM_CTRL_PID"), 2147483647);
    EXPECT_EQ(sigNameToValue_("sig_susp_load"), 2147483647);
    EXPECT_EQ(sigNameToValue_(""), 2147483647);
    EXPECT_EQ(sigNameToValue_(NULL), 2147483647);

    EXPECT_STREQ(getZukSigSymbol(-4), "SIG_SUSP_USER");
    EXPECT_STREQ(getZukSigSymbol(-26), "SIG_NULL");
    EXPECT_STREQ(getZukSigSymbol(-29), "SIG_TERM_SWAPLIMIT");
    EXPECT_STREQ(getZukSigSymbol(-30), "UNKNOWN");
    EXPECT_STREQ(getZukSigSymbol(-65535), "UNKNOWN");
    EXPECT_STREQ(getZukSigSymbol(9), getSigSymbol(9));
}

TEST(BatchSignals, DefaultsAndKinds)
{
    int hostStop = shellSignal("STOP"), hostCont = shellSignal("CONT"), hostKill = shellSignal("KILL");
    EXPECT_EQ(getDefSigValue_(-5, NULL), hostStop);
    EXPECT_EQ(getDefSigValue_(-5, ""), hostStop);
    EXPECT_EQ(getDefSigValue_(-9, NULL), hostCont);
    EXPECT_EQ(getDefSigValue_(-30, NULL), hostKill);
    EXPECT_EQ(getDefSigValue_(-5, "SIG_CHKPNT"), -5);
    EXPECT_EQ(getDefSigValue_(-5, "nonsense"), -5);
    EXPECT_EQ(getDefSigValue_(-5, "SIG_TERM_USER"), -14);
    EXPECT_EQ(getDefSigValue_(-5, "KILL"), hostKill);
    EXPECT_EQ(getDefSigValue_(-23, NULL), -23);
    EXPECT_EQ(getDefSigValue_(-27, NULL), -27);
    EXPECT_EQ(getDefSigValue_(-31, NULL), -31);
    EXPECT_EQ(getDefSigValue_(15, "KILL"), 15);

    struct {
        int sig, term, susp;
    } cases[] = {{-23, 1, 0}, {-26, 0, 0}, {-3, 1, 0}, {-8, 0, 1}, {-4, 0, 1},
                 {-30, 1, 0}, {-13, 0, 0}, {-31, 0, 0}, {9, 0, 0}};
    for (auto &c : cases) {
        EXPECT_EQ(isSigTerm(c.sig), c.term) << c.sig;
        EXPECT_EQ(isSigSusp(c.sig), c.susp) << c.sig;
    }

    int acts[ZUK_NSIG] = {0};
    acts[7] = 1;
    acts[5] = -1;
    EXPECT_EQ(terminateWhen_(acts, "WINDOW"), 1);
    EXPECT_EQ(terminateWhen_(acts, "LOAD"), 1);
    EXPECT_EQ(terminateWhen_(acts, "USER"), 0);
    EXPECT_EQ(terminateWhen_(acts, "PREEMPT"), 0);
    EXPECT_EQ(terminateWhen_(acts, "window"), 0);
}
