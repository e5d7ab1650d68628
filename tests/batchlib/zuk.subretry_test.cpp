#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>

#include "test_support.h"
#include "zuk.submit.h"

using testsupport::expectInChild;
using testsupport::LogCapture;

namespace {

// Reads ZUK_MIRT_ERR_RETRY set to value; the count, the list and the log.
struct Read {
    int count;
    std::string types;
    std::string log;
};

Read readRetry(const char *value)
{
    char *saved = zukParams[ZP_ZUK_MIRT_ERR_RETRY].paramValue;
    std::string copy = value != NULL ? value : "";
    zukParams[ZP_ZUK_MIRT_ERR_RETRY].paramValue = value != NULL ? &copy[0] : NULL;
    char *types = (char *)"untouched";
    Read r;
    {
        testsupport::spendLogRepeats();
        LogCapture log;
        r.count = getRetryTimesAndTypes(&types);
        r.log = log.text();
    }
    r.types = types != NULL ? types : "(null)";
    free(types);
    zukParams[ZP_ZUK_MIRT_ERR_RETRY].paramValue = saved;
    return r;
}

}  // namespace

TEST(RetryConfig, CountAndTypeListFromTheKey)
{
    struct Case {
        const char *value;
        int count;
        const char *types;
        const char *logged;   // a piece of the log, or ""
    } cases[] = {
        {"RETRY_CNT[3] ERR_TYPE[BAD_XDR TIMEOUT]", 3, "1 12",
         "retry times is <3>, retry type (and error number) is <BAD_XDR:1 TIMEOUT:12>."},
        {"ERR_TYPE[MSG_SYS]", 5, "2", "The format for RETRY_CNT is not valid. The default value (5)"},
        {"RETRY_CNT[80] ERR_TYPE[2]", 50, "2", "exceeds the maximum value. The maximum value (50)"},
        {"RETRY_CNT[3] ERR_TYPE[FOO 0 155]", 0, "(null)", "No valid error type defined in ZUK_MIRT_ERR_RETRY"},
        {"ERR_TYPE[ALL TIMEOUT]", 5, "154", "Type ALL is enabled"},
        {"ERR_TYPE[INTERNAL 7] RETRY_CNT[2]", 2, "83 7", "is <INTERNAL:83 7>."},
        {"RETRY_CNT[x] ERR_TYPE[154]", 5, "154", "default value (5)"},
        {"RETRY_CNT[2]", 0, "(null)", "No valid error type"},
        {"RETRY_CNT[", 0, "(null)", ""},
        {"", 0, "(null)", ""},
        {NULL, 0, "(null)", ""},
    };
    expectInChild([&] {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.value != NULL ? c.value : "unset");
            Read r = readRetry(c.value);
            EXPECT_EQ(r.count, c.count);
            EXPECT_EQ(r.types, c.types);
            EXPECT_NE(r.log.find(c.logged), std::string::npos) << r.log;
        }
    });
}

TEST(RetryConfig, ErrorTypesNamedAndLookedUp)
{
    struct {
        int err;
        const char *name;
    } names[] = {{0, ""}, {1, "BAD_XDR"}, {2, "MSG_SYS"}, {12, "TIMEOUT"}, {83, "INTERNAL"}, {154, "154"}, {7, "7"}};
    for (auto &n : names)
        EXPECT_STREQ(getErrorTypeByIndex(n.err), n.name) << n.err;

    for (const char *w : {"BAD_XDR", "MSG_SYS", "INTERNAL", "TIMEOUT", "ALL", "1", "154"})
        EXPECT_EQ(isValidErrorType(w), 1) << w;
    for (const char *w : {"0", "155", "-1", "1x", "bad_xdr", "", "99999999999999999999"})
        EXPECT_EQ(isValidErrorType(w), 0) << w;
    EXPECT_EQ(isValidErrorType(NULL), 0);

    expectInChild([] {
        testsupport::spendLogRepeats();
        LogCapture log;
        EXPECT_EQ(isRetryErrorType("1 12", 12), 1);
        EXPECT_EQ(isRetryErrorType("1 12", 2), 0);
        EXPECT_EQ(isRetryErrorType("154", 2), 1);
        EXPECT_EQ(isRetryErrorType("21", 2), 0);   // whole numbers only
        EXPECT_EQ(isRetryErrorType(NULL, 2), 0);
        EXPECT_EQ(isRetryErrorType("1 12", 0), 0);
        std::string text = log.text();
        EXPECT_NE(text.find("Error type <TIMEOUT> is defined in ZUK_MIRT_ERR_RETRY."), std::string::npos);
        EXPECT_NE(text.find("Error type <MSG_SYS> is not defined in ZUK_MIRT_ERR_RETRY."), std::string::npos);
    });
}

TEST(RetryConfig, MasterNameCacheOffOnlyForN)
{
    expectInChild([] {
        char n[] = "n", y[] = "Y";
        zukParams[ZP_ZOR_CACHE_MASTER_NAME].paramValue = NULL;
        EXPECT_EQ(masterNameCacheEnabled(), 1);
        zukParams[ZP_ZOR_CACHE_MASTER_NAME].paramValue = y;
        EXPECT_EQ(masterNameCacheEnabled(), 1);
        zukParams[ZP_ZOR_CACHE_MASTER_NAME].paramValue = n;
        EXPECT_EQ(masterNameCacheEnabled(), 0);
        zukParams[ZP_ZOR_CACHE_MASTER_NAME].paramValue = NULL;
    });
}
