/*
 * Exercises the master candidate list, the port decisions and the switches read from the parameter
 * rows. A test fills rows with setRow, calls the function that turns them into process state, and
 * then asks the getters. Several of these results are computed once and kept, so those cases run
 * in a child process, where a decision cannot leak into the next case. Tests that stay in the main
 * process restore voqEnabled and clear the rows when they change them and need to.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <stdlib.h>
#include <string.h>

#include "zo.h"
#include "lib.initenv.h"
#include "lib.master.h"
#include "lib.param.h"
#include "param_rows.h"
#include "test_support.h"

using testsupport::expectInChild;
using testsupport::TempDir;

namespace {

// Empties the rows one by one, so that values set by one test do not reach the next.
void clearGenParams()
{
    for (int i = 0; i < GP_NROWS; i++)
        setRow(i, NULL);
}

}  // namespace

TEST(MasterList, NoListMakesTheLocalHostACandidate)
{
    // An unset list is not an error: the call succeeds and the local host counts as a candidate,
    // although the list itself is empty.
    expectInChild([] {
        EXPECT_EQ(initMasterList_(), 0);
        EXPECT_EQ(getIsMasterCandidate_(), 1);
        EXPECT_EQ(getNumMasterCandidates_(), 0);
        // A non-null start value shows that the call itself stores the null.
        char **list = (char **)1;
        EXPECT_EQ(getMasterCandidateList(&list), 0);
        EXPECT_EQ(list, nullptr);
        EXPECT_EQ(getMasterCandidateList(NULL), 0);
        EXPECT_EQ(getMasterCandidateNameByNo_(0), nullptr);
        EXPECT_EQ(isFirstMaster("hostA"), 0);
    });
}

TEST(MasterList, AListOfNoWordsFailsOnce)
{
    expectInChild([] {
        voqEnabled = 0;
        // The value is set but holds only quotes and blanks, which is an error, unlike an unset
        // row.
        setRow(GP_ZOR_MASTER_LIST, "\"  \"");
        zoerrno = 0;
        EXPECT_EQ(initMasterList_(), -1);
        EXPECT_EQ(zoerrno, ZOE_NO_HOST);
        EXPECT_EQ(initMasterList_(), 0);  // built once, even when it failed
        clearGenParams();
    });
}

// Names resolve through the system resolver over a test hosts file.
TEST(MasterList, ResolvesDropsDuplicatesAndLocalhost)
{
    // The test overwrites files in /etc, so it runs itself again with a private copy; the outer
    // process only checks how that run ended.
    if (!testsupport::inPrivateEtc()) {
        EXPECT_TRUE(testsupport::rerunInPrivateEtc());
        return;
    }
    testsupport::writeFile("/etc/nsswitch.conf", "hosts: files\n");
    testsupport::writeFile("/etc/hosts",
                           "127.0.0.1 localhost\n"
                           "127.0.0.1 mhost1.zotest.invalid mhost1\n"
                           "127.0.0.1 mhost2.zotest.invalid mhost2 alias2\n");
    voqEnabled = 0;
    // Six words leave two hosts: the second is mhost1 in another spelling, localhost and nohost
    // are dropped, and alias2 and mhost2 share one official name.
    setRow(GP_ZOR_MASTER_LIST, "\"mhost1 MHOST1.zotest.invalid localhost nohost alias2 mhost2\"");
    testsupport::setLocalHostName("mhost2.zotest.invalid");
    zoerrno = 0;
    ASSERT_EQ(initMasterList_(), 0);
    // Success can still leave an error number behind, so callers must judge by the return value.
    EXPECT_EQ(zoerrno, ZOE_VORN_IGNORE);
    ASSERT_EQ(getNumMasterCandidates_(), 2);
    EXPECT_STREQ(getMasterCandidateNameByNo_(0), "mhost1.zotest.invalid");
    EXPECT_STREQ(getMasterCandidateNameByNo_(1), "mhost2.zotest.invalid");
    EXPECT_EQ(getMasterCandidateNameByNo_(2), nullptr);
    EXPECT_EQ(getMasterCandidateNameByNo_(-1), nullptr);
    // The local host name set above is that of the second entry.
    EXPECT_EQ(getIsMasterCandidate_(), 1);
    // Lookups ignore case and accept the short form of a name.
    EXPECT_EQ(getMasterCandidateNoByName_("MHOST2"), 1);
    EXPECT_EQ(getMasterCandidateNoByName_("mhost3"), -1);
    EXPECT_EQ(isAMasterCandidate("mhost1.zotest.invalid"), 1);
    EXPECT_EQ(isAMasterCandidate(NULL), 0);
    EXPECT_EQ(isFirstMaster("mhost1.zotest.invalid"), 1);
    EXPECT_EQ(isFirstMaster("mhost2"), 0);

    char **list = NULL;
    EXPECT_EQ(getMasterCandidateList(&list), 2);
    ASSERT_NE(list, nullptr);
    // Releasing an entry leaves a null hole: the count stays 2 and later entries keep their
    // numbers. The change shows through list because it points to the library's own array, not to
    // a copy.
    freeupMasterCandidate_(0);
    EXPECT_EQ(list[0], nullptr);
    EXPECT_EQ(getNumMasterCandidates_(), 2);
    EXPECT_EQ(isAMasterCandidate("mhost1"), 0);
    freeupMasterCandidate_(1);
    free(list);
    clearGenParams();
}

TEST(MasterList, LocalHostMustBeKnown)
{
    // These words only say "this host", so the list cannot be built when the host's own name is
    // not to be had.
    expectInChild([] {
        setRow(GP_VOQ_MASTER_LIST, "localhost.localdomain 127.0.0.1");
        ASSERT_TRUE(testsupport::noLocalHostName());
        zoerrno = 0;
        EXPECT_EQ(initMasterList_(), -1);
        EXPECT_EQ(zoerrno, ZOE_NO_HOST);
        clearGenParams();
    });
}

TEST(Ports, NonPrivilegedPortsDecision)
{
    // Each case forks from a process that has not decided yet.
    if (!testsupport::runsAlone()) {
        EXPECT_TRUE(testsupport::rerunAlone());
        return;
    }
    // A WEM value of Y wins over the port row, while "no" leaves the choice to it. In that row
    // only n or N gives 0; unset or unknown text gives 1.
    static const struct {
        const char *wem, *value;
        int want;
    } cases[] = {
        {NULL, NULL, 1}, {NULL, "y", 1}, {NULL, "n", 0}, {NULL, "N", 0},
        {NULL, "maybe", 1}, {"Y", "N", 1}, {"no", "N", 0},
    };
    for (const auto &c : cases) {
        expectInChild([&] {
            setRow(GP_VOQ_SIMPLIFIED_WEM, c.wem);
            setRow(GP_ZOR_NON_PRIVILEGED_PORTS, c.value);
            EXPECT_EQ(nonPrivilegedPorts(), c.want);
            // The row now says the opposite, so an unchanged answer proves that it is not read
            // again.
            setRow(GP_ZOR_NON_PRIVILEGED_PORTS, c.want ? "N" : "Y");
            EXPECT_EQ(nonPrivilegedPorts(), c.want);  // decided once
            clearGenParams();
        });
    }
}

TEST(Ports, RootOnlyFlags)
{
    expectInChild([] {
        EXPECT_EQ(enforcePPort(), 0);
        EXPECT_EQ(overrideNonPriPortsSetting(), 0);
        setEnforcePPort();
        setGurmeshUsed();
        // The setters take effect only for root, so the expected value follows the real user id
        // and the test holds under either kind of account.
        int root = getuid() == 0;
        EXPECT_EQ(enforcePPort(), root);
        EXPECT_EQ(overrideNonPriPortsSetting(), root);
    });
}

TEST(Ports, VornPortIsCachedInNetworkOrder)
{
    expectInChild([] {
        // With no port configured the answer is 0, and this is not cached: the rows set next are
        // still read.
        EXPECT_EQ(getVornPort(), 0);
        setRow(GP_ZOR_VORN_PORT, "6879");  // ZOR side wins without the integration
        setRow(GP_VOQ_VORN_PORT, "7000");
        voqEnabled = 0;
        EXPECT_EQ(getVornPort(), htons(6879));
        // 6879 is 0x1adf. In network order on a little-endian machine it reads 0xdf1a, whose low
        // byte 0x1a is 6879 >> 8.
        EXPECT_EQ(getVornPort() & 0xff, 6879 >> 8);
        // The winning value is also written over the other side's row, so both rows agree
        // afterwards.
        EXPECT_STREQ(genParams_[GP_VOQ_VORN_PORT].paramValue, "6879");
        setGenParamsVornPort("7001");
        EXPECT_STREQ(genParams_[GP_VOQ_VORN_PORT].paramValue, "7001");
        EXPECT_EQ(getVornPort(), htons(6879));  // stays cached
        clearGenParams();
    });
    expectInChild([] {
        setRow(GP_ZOR_VORN_PORT, "6879");
        setRow(GP_VOQ_VORN_PORT, "7000");
        EXPECT_EQ(getVornPort(), htons(7000));  // VOQ side wins with it
        EXPECT_STREQ(genParams_[GP_ZOR_VORN_PORT].paramValue, "7000");
        clearGenParams();
    });
    // Text, a number above 65535 and a negative number are each treated as no port.
    for (const char *bad : {"port", "70000", "-1"}) {
        expectInChild([&] {
            setRow(GP_VOQ_VORN_PORT, bad);
            EXPECT_EQ(getVornPort(), 0);
            clearGenParams();
        });
    }
}

TEST(Switches, IPv6SupportFollowsTheActiveSideFirst)
{
    // The active side's row decides whenever it is set, even when it says no; the other side's row
    // counts only if the first is null. With both null the support is off.
    static const struct {
        int voq;
        const char *voqValue, *zorValue;
        int want;
    } cases[] = {
        {1, "y", "n", 1}, {1, NULL, "Yes", 1}, {1, "n", "y", 0},
        {0, "y", "n", 0}, {0, "y", NULL, 1}, {0, NULL, NULL, 0},
    };
    for (const auto &c : cases) {
        voqEnabled = c.voq;
        setRow(GP_VOQ_ENABLE_SUPPORT_IPV6, c.voqValue);
        setRow(GP_ZOR_ENABLE_SUPPORT_IPV6, c.zorValue);
        setEnableSupport4IPv6();
        EXPECT_EQ(isEnableSupport4IPv6(), c.want);
        // The socket-address layer follows: IPv6 text parses only when on.
        struct sockaddr_storage ss;
        memset(&ss, 0, sizeof(ss));
        EXPECT_EQ(sockaddr_pton((struct sockaddr *)&ss, "::1") == 0, c.want == 1);
    }
    voqEnabled = 1;
    clearGenParams();

    setDisableDNSCache(1);
    EXPECT_EQ(isDNSCacheDisabled(), 1);
    // 7 must read back as 1, not as the number passed in.
    setDisableDNSCache(7);
    EXPECT_EQ(isDNSCacheDisabled(), 1);
    setDisableDNSCache(0);
    EXPECT_EQ(isDNSCacheDisabled(), 0);

    setVoqMode();
    EXPECT_EQ(isVoqMode(), 1);
    // The mode flag alone is not enough: it reads as off while voqEnabled is 0.
    voqEnabled = 0;
    EXPECT_EQ(isVoqMode(), 0);
    voqEnabled = 1;
    unsetVoqMode();
    EXPECT_EQ(isVoqMode(), 0);
    setVoqOperationMode(42);
    EXPECT_EQ(getVoqOperationMode(), 42);
}

TEST(Switches, HpcExtensionWords)
{
    // Words change a default of 0x8008 from left to right, in either case, and unknown words are
    // skipped. In the last row no_host_rusage takes away 0x8000 and leaves 8, and the two known
    // words before it add 0x4400, giving 0x4408.
    static const struct {
        const char *text;
        int want;
    } cases[] = {
        {NULL, 0x8008},
        {"", 0x8008},
        {"NO_HOST_RUSAGE NO_CUMULATIVE_RUSAGE", 0},
        {"short_pidlist", 0x8009},
        {"NO_CUMULATIVE_RUSAGE CUMULATIVE_RUSAGE", 0x8008},
        {"TASK_MEMLIMIT  unknown\tTAZIK_SORV_PING_ENH no_host_rusage", 0x4408},
    };
    for (const auto &c : cases)
        EXPECT_EQ(getZORHPCExtensions_(c.text), c.want) << (c.text ? c.text : "NULL");
}

TEST(Switches, GatekeeperRows)
{
    // The whole text must be a number of at least 0, otherwise the default of 5 applies: "12s"
    // gives 5, not 12. The row is read again on each call.
    static const struct {
        const char *value;
        int want;
    } cases[] = {{NULL, 5}, {"-3", 5}, {"word", 5}, {"0", 0}, {"12", 12}, {"12s", 5}};
    for (const auto &c : cases) {
        setRow(GP_ZOR_GD_TIMEOUT, c.value);
        EXPECT_EQ(get_GK_timeout(), c.want) << (c.value ? c.value : "NULL");
    }
    // The install directory row alone switches this on; the configuration directory stays null.
    EXPECT_EQ(isGKEnabled(), 0);
    setRow(GP_ZOR_OSKRA_INSTALL_DIR, "/opt/gk");
    EXPECT_EQ(isGKEnabled(), 1);
    EXPECT_STREQ(getGK_qevTopDir(), "/opt/gk");
    EXPECT_EQ(getGKConfDir(), nullptr);

    resetGenParamsStrictCheck(NULL);
    EXPECT_EQ(genParams_[GP_ZOR_STRICT_CHECKING].paramValue, nullptr);
    resetGenParamsStrictCheck("ENHANCED");
    EXPECT_STREQ(genParams_[GP_ZOR_STRICT_CHECKING].paramValue, "ENHANCED");
    clearGenParams();
}

TEST(Switches, BadHostNetFilterComponentsAreLogged)
{
    TempDir dir;
    std::string logPath = dir.file("stderr");
    expectInChild([&] {
        // The log goes to stderr, so the child points it at a file that can be read back, leaving
        // the parent's stderr alone.
        FILE *err = freopen(logPath.c_str(), "w", stderr);
        ASSERT_NE(err, nullptr);
        _zo_openlog("zotest", NULL, 1, "LOG_DEBUG");
        logBadZorHostNetFIlters("caller", "extra words");  // nothing bad yet
        char bad1[] = "10.0.0/8x";
        char *bad[] = {bad1, NULL};
        // The count covers the null entry as well, which must be logged as <NULL> and not end the
        // list. A null caller name is replaced by the function's own name.
        zorHostNetFilter.nBad = 2;
        zorHostNetFilter.badFilters = bad;
        logBadZorHostNetFIlters(NULL, "extra words");
        fflush(stderr);
        std::string log = testsupport::readFile(logPath);
        EXPECT_EQ(log.find("caller"), std::string::npos) << log;
        EXPECT_NE(log.find("logBadZorHostNetFIlters: extra words"), std::string::npos) << log;
        EXPECT_NE(log.find("logBadZorHostNetFIlters: a component of ZOR_HOST_NET_FILTER has an "
                           "incorrect format, <10.0.0/8x>"), std::string::npos) << log;
        EXPECT_NE(log.find("incorrect format, <NULL>"), std::string::npos) << log;
    });
}
