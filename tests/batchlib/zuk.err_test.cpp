#include <gtest/gtest.h>

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "zuk.h"
#include "zuk.err.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

std::string sysmsgOf(int n)
{
    zukerrno = n;
    return zuk_sysmsg();
}

}  // namespace

TEST(BatchErrors, NumberIsOneProcessWideCell)
{
    EXPECT_EQ(zuk_errno(), zuk_errno());
    zukerrno = 17;
    EXPECT_EQ(*zuk_errno(), 17);
    zukerrno = 0;
}

TEST(BatchErrors, TextsOfTheTableAndItsEdges)
{
    struct {
        int n;
        const char *text;
    } cases[] = {
        {0, "No error"},
        {1, "No matching job found"},
        {57, "ZUK_SHAREDIR not defined"},
        {264, "Current sampling period has already been set to %%s,seconds. Ignored..."},
        {359, "Error 343"},
        {432, ""},
        {473, "This command cannot be embedded within mirt."},
        {712, "Incorrect use of the job array index '%' character"},
        {806, ""},
        {842, "Kubernetes job cannot work with compound or alternative resreq or \"||\" used in rusage[]"},
        {863, "Invalid gpack in gpu requirement"},
        // Numbers without a text read as unknown numbers.
        {73, "Unknown batch system error number 73"},
        {843, "Unknown batch system error number 843"},
        {864, "Unknown batch system error number 864"},
        {-1, "Unknown batch system error number -1"},
    };
    for (auto &c : cases) {
        EXPECT_EQ(sysmsgOf(c.n), c.text) << c.n;
        EXPECT_STREQ(zuk_errno2str(c.n), c.text) << c.n;
    }
    EXPECT_EQ(zuk_errmsg[ZUK_NERR], nullptr);
}

TEST(BatchErrors, EveryNumberRendersItsOwnEntry)
{
    int withText = 0;
    for (int n = 0; n < ZUK_NERR; n++) {
        if (n == ZUKE_ZOLIB || n == ZUKE_SYS_CALL)
            continue;
        std::string unknown = "Unknown batch system error number " + std::to_string(n);
        if (zuk_errmsg[n] == nullptr) {
            EXPECT_LT(zuk_errmsg_ID[n], 0) << n;
            EXPECT_EQ(sysmsgOf(n), unknown);
        } else {
            withText++;
            EXPECT_EQ(zuk_errmsg_ID[n], 100 + n);
            EXPECT_EQ(sysmsgOf(n), zuk_errmsg[n]);
        }
    }
    EXPECT_EQ(withText, ZUK_NERR - 6 - 2);  // six numbers carry no text
}

TEST(BatchErrors, SystemAndBaseLibraryFailuresCarryTheirCause)
{
    errno = 0;
    EXPECT_EQ(sysmsgOf(ZUKE_SYS_CALL), "System call failed:unknown system error 0");
    errno = ENOENT;
    EXPECT_EQ(sysmsgOf(ZUKE_SYS_CALL), std::string("System call failed: ") + strerror(ENOENT));
    zoerrno = ZOE_TIME_OUT;
    EXPECT_EQ(sysmsgOf(ZUKE_ZOLIB), "Failed in an ZOR library call: Communication time out");
    zoerrno = 0;
}

TEST(BatchErrors, PrintersWriteThePrefixAndTheText)
{
    zukerrno = ZUKE_NO_JOB;
    CaptureStderr();
    zuk_perror(NULL);
    EXPECT_EQ(GetCapturedStderr(), "No matching job found\n");
    CaptureStderr();
    zuk_perror("tarvo");
    EXPECT_EQ(GetCapturedStderr(), "tarvo: No matching job found\n");
    CaptureStderr();
    sub_perror("tarvo");
    EXPECT_EQ(GetCapturedStderr(), "tarvo: No matching job found");
    CaptureStderr();
    zuk_errorByCmd("tarvo", "bad thing", 99);
    zuk_errorByCmd(NULL, "alone", 0);
    zuk_errorByCmd("only", NULL, 0);
    EXPECT_EQ(GetCapturedStderr(), "tarvo: bad thing\nalone\nonly: ");
}

TEST(BatchErrors, SperrorStaysWithin255Characters)
{
    zukerrno = ZUKE_NO_JOB;
    char *s = zuk_sperror("tarvo");
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s, "tarvo: No matching job found");
    free(s);
    s = zuk_sperror(NULL);
    EXPECT_STREQ(s, "No matching job found");
    free(s);
    std::string longPrefix(300, 'p');
    s = zuk_sperror(longPrefix.c_str());
    EXPECT_EQ(strlen(s), 255u);
    free(s);
    std::string prefix(240, 'q');
    s = zuk_sperror(prefix.c_str());
    EXPECT_EQ(std::string(s), prefix + ": No matching j");
    free(s);
}

TEST(BatchErrors, DaemonTextsDefaultReplaceOrFallSilent)
{
    struct {
        void (*print)(void);
        int row;
        const char *dflt;
    } printers[] = {
        {printKvdBusyMsg, ZP_ZUK_KVD_BUSY_MSG, "ZOR is processing your request. Please wait ...\n"},
        {printKvdDownMsg, ZP_ZUK_KVD_DOWN_MSG, "ZOR is down. Please wait ...\n"},
        {printKvdConnectFailMsg, ZP_ZUK_KVD_CONNECT_FAIL_MSG, "Cannot connect to ZOR. Please wait ...\n"},
        {printKvdRetryMsg, ZP_ZUK_KVD_QUERY_RETRY_MSG, "Batch system concurrent query limit exceeded ... "},
    };
    for (auto &p : printers) {
        char *saved = zukParams[p.row].paramValue;
        zukParams[p.row].paramValue = NULL;
        CaptureStderr();
        p.print();
        EXPECT_EQ(GetCapturedStderr(), p.dflt);
        char empty[] = "";
        zukParams[p.row].paramValue = empty;
        CaptureStderr();
        p.print();
        EXPECT_EQ(GetCapturedStderr(), "");
        char mine[] = "hold on";
        zukParams[p.row].paramValue = mine;
        CaptureStderr();
        p.print();
        EXPECT_EQ(GetCapturedStderr(), "hold on\n");
        zukParams[p.row].paramValue = saved;
    }
}
