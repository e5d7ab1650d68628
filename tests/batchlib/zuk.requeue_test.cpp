#include <gtest/gtest.h>

#include <rpc/rpc.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "test_support.h"
#include "zuk.conf.h"
#include "zuk.xdrelem.h"
#include "zuk.h"

using testsupport::LogCapture;

namespace {

struct Checked {
    int rc;
    std::string list;  // "<none>" when no list came back
    std::string err;
    int zukErr;
};

// With captureErr false standard error is left to a LogCapture of the
// caller.
Checked checkList(const char *text, int setting, bool captureErr = true)
{
    char *out = NULL;
    zukerrno = 0;
    if (captureErr)
        testing::internal::CaptureStderr();
    int rc = requeueEValuesCheck(&out, text, "zuk.queues", "normal", 42, setting);
    Checked c = {rc, out != NULL ? out : "<none>", captureErr ? testing::internal::GetCapturedStderr() : "",
                 zukerrno};
    free(out);
    return c;
}

std::vector<std::vector<int>> parsed(const char *text, int setting, int *count, int *mark = NULL)
{
    requeueEStruct *records = NULL;
    zukerrno = 0;
    *count = requeueEStructParse(&records, text, mark, setting);
    std::vector<std::vector<int>> out;
    for (int i = 0; i < *count; i++)
        out.push_back({records[i].excludeFlag, records[i].exitValue, records[i].used});
    free(records);
    return out;
}

}  // namespace

TEST(RequeueWords, ParenthesesSplitOff)
{
    struct {
        const char *text;
        std::vector<std::string> words;
    } cases[] = {
        {"1 2 EXCLUDE(3 4)", {"1", "2", "EXCLUDE(", "3", "4", ")"}},
        {"1 2 EXCLUDE( 3 4 )", {"1", "2", "EXCLUDE(", "3", "4", ")"}},
        {"(3", {"(", "3"}},
        {")x", {")x"}},
        {"a(b(c", {"a(", "c"}},
    };
    for (auto &c : cases) {
        std::vector<std::string> got;
        char *cursor = const_cast<char *>(c.text);
        for (char *w; (w = a_getNextWord_(&cursor)) != NULL;)
            got.push_back(w);
        EXPECT_EQ(got, c.words) << c.text;
    }
}

TEST(RequeueCheck, SubmissionSetting)
{
    struct {
        const char *text;
        int rc;
        const char *list, *err;
        int zukErr;
    } cases[] = {
        {"1 2 3", 0, "1 2 3", "", 0},
        {"all ~1 ~2", 0, "all ~1 ~2", "", 0},
        {"EXCLUDE(1 2) 3", 0, "EXCLUDE( 1 2 ) 3", "", 0},
        {"EXCLUDE(all ~5) 7", 0, "EXCLUDE( all ~5 ) 7", "", 0},
        {"007", 0, "007", "", 0},
        {"0 0", 0, "0 0", "", 0},
        {"all 5", -1, "<none>", "5: ", ZUKE_REQUEUE_WITH_ALL},
        {"~5", -1, "<none>", "~5: ", ZUKE_REQUEUE_WITHOUT_ALL},
        {"all EXCLUDE(~5)", -1, "<none>", "~5: ", ZUKE_REQUEUE_WITHOUT_ALL},
        {"5 5", -1, "<none>", "5: ", ZUKE_REQUEUE_REPEATED},
        {"all all", -1, "<none>", "all: ", ZUKE_REQUEUE_REPEATED},
        {"256", -1, "<none>", "256: ", ZUKE_REQUEUE_NOT_INT},
        {"-1", -1, "<none>", "-1: ", ZUKE_REQUEUE_NOT_INT},
        {"abc", -1, "<none>", "abc: ", ZUKE_REQUEUE_NOT_INT},
        {"allx", -1, "<none>", "allx: ", ZUKE_REQUEUE_NOT_INT},
        {"1 )", -1, "<none>", "): ", ZUKE_REQUEUE_NOT_INT},
        {"EXCLUDEX 1", -1, "<none>", "EXCLUDEX: ", ZUKE_REQUEUE_EXCLUDE},
        {"", -1, "<none>", ": ", ZUKE_REQUEUE_NO_VALUES},
        {"EXCLUDE( )", -1, "<none>", "EXCLUDE( ): ", ZUKE_REQUEUE_NO_VALUES},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.text);
        Checked got = checkList(c.text, REQUEUE_SETTING_SUBMIT);
        EXPECT_EQ(got.rc, c.rc);
        EXPECT_EQ(got.list, c.list);
        EXPECT_EQ(got.err, c.err);
        if (c.rc < 0) {
            EXPECT_EQ(got.zukErr, c.zukErr);
        }
    }
}

TEST(RequeueCheck, ConfigurationSettingsLogAndKeepTheRest)
{
    struct {
        const char *text;
        int setting;
        const char *list;
        std::vector<std::string> logged;
    } cases[] = {
        {"all 5", REQUEUE_SETTING_QUEUE, "all",
         {"requeueEValuesCheck: File zuk.queues in section Queue ending at line 42: requeue exit value <5> for "
          "queue <normal> with \"all\"; ignoring"}},
        {"5 5", REQUEUE_SETTING_QUEUE, "5",
         {"requeueEValuesCheck: File zuk.queues in section Queue ending at line 42: requeue exit value <5> for "
          "queue <normal> is repeated; ignoring"}},
        {"~5", REQUEUE_SETTING_QUEUE, "<none>",
         {"requeueEValuesCheck: File zuk.queues in section Queue ending at line 42: requeue exit value <~5> for "
          "queue <normal> without \"all\"; ignoring",
          "requeueEValuesCheck: File zuk.queues in section Queue ending at line 42: No valid requeue exit values "
          "<~5> for queue <normal>; ignoring"}},
        {"x 3", REQUEUE_SETTING_APP, "3",
         {"requeueEValuesCheck: REQUEUE_EXIT_VALUES <x> of application profile <normal> in <zuk.queues> is not an "
          "integer between 0-255; ignoring"}},
        {"0 99 ~99 EXCLUDE(1) 7", REQUEUE_SETTING_PARAMS, "1 7",
         {"Parameters section ending at line 42: Requeue exit value <0> must be an integer between 1-98 or "
          "100-255; ignoring",
          "Requeue exit value <99> must be",
          "Requeue exit value <~99> must be",
          "Requeue exit value <EXCLUDE(> must be",
          "Requeue exit value <)> must be"}},
        {"all all", REQUEUE_SETTING_PARAMS, "all",
         {"An exit value <all> in PREEXEC_EXCLUDE_EXIT_VALUES/PREEXEC_EXCLUDE_HOST_EXIT_VALUES is specified more "
          "than once; ignoring redundant values"}},
        {"all 3", REQUEUE_SETTING_PARAMS, "all", {"The value \"all\" overrides the specific exit value <3>"}},
        {"4 ~3", REQUEUE_SETTING_PARAMS, "4",
         {"The value <~3> can only be specified when using the keyword \"all\"; ignoring the value"}},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.text);
        testsupport::spendLogRepeats();
        LogCapture log;
        Checked got = checkList(c.text, c.setting, false);
        std::string text = log.text();
        EXPECT_EQ(got.rc, -1);
        EXPECT_EQ(got.zukErr, ZUKE_WORDS_DROPPED);
        EXPECT_EQ(got.list, c.list);
        size_t at = 0;
        for (auto &line : c.logged) {
            size_t found = text.find(line, at);
            EXPECT_NE(found, std::string::npos) << line << "\nin:\n" << text;
            if (found != std::string::npos)
                at = found + line.size();
        }
    }
    // Nothing valid in the parameters setting is not reported there.
    testsupport::spendLogRepeats();
    LogCapture log;
    EXPECT_EQ(checkList("", REQUEUE_SETTING_PARAMS, false).rc, -1);
    EXPECT_EQ(log.text().find("requeueEValuesCheck"), std::string::npos);
}

TEST(RequeueParse, RecordsAndTheirWireForm)
{
    Checked checked = checkList("EXCLUDE(1 2) 3", REQUEUE_SETTING_SUBMIT);
    ASSERT_EQ(checked.rc, 0);
    ASSERT_EQ(checked.list, "EXCLUDE( 1 2 ) 3");
    requeueEStruct *records = NULL;
    int count = requeueEStructParse(&records, checked.list.c_str(), NULL, REQUEUE_SETTING_SUBMIT);
    ASSERT_EQ(count, 4);
    const int expected[4][3] = {{1, 1, 1}, {1, 2, 1}, {0, 3, 1}, {255, 0, 0}};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(records[i].excludeFlag, expected[i][0]);
        EXPECT_EQ(records[i].exitValue, expected[i][1]);
        EXPECT_EQ(records[i].used, expected[i][2]);
    }

    // The list as libtirpc writes it: the count, then each record framed
    // by its length in bytes, that length word included.
    char want[256], got[256];
    XDR x;
    xdrmem_create(&x, want, sizeof(want), XDR_ENCODE);
    int n = count;
    ASSERT_TRUE(xdr_int(&x, &n));
    for (auto &r : expected) {
        int frame = 16, type = r[0], value = r[1], flag = r[2];
        ASSERT_TRUE(xdr_int(&x, &frame) && xdr_int(&x, &type) && xdr_int(&x, &value) && xdr_int(&x, &flag));
    }
    u_int wantLen = xdr_getpos(&x);
    xdr_destroy(&x);

    struct requeue rq = {count, records};
    ZORHeader hdr;
    memset(&hdr, 0, sizeof(hdr));
    hdr.version = 34;
    xdrmem_create(&x, got, sizeof(got), XDR_ENCODE);
    ASSERT_TRUE(xdr_requeue(&x, &rq, &hdr));
    ASSERT_EQ(xdr_getpos(&x), wantLen);
    xdr_destroy(&x);
    EXPECT_EQ(memcmp(got, want, wantLen), 0);
    free(records);
}

TEST(RequeueParse, ValuesSettingsAndGrowth)
{
    int count = 0;
    auto recs = parsed("all ~1 ~0 ~2", REQUEUE_SETTING_SUBMIT, &count);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(recs, (std::vector<std::vector<int>>{
                        {0, REQUEUE_VALUE_ALL, 1}, {0, -1, 1}, {0, REQUEUE_VALUE_NOT_ZERO, 1}, {0, -2, 1}, {255, 0, 0}}));

    parsed("0 0", REQUEUE_SETTING_SUBMIT, &count);
    EXPECT_EQ(count, -1);
    EXPECT_EQ(zukerrno, ZUKE_REQUEUE_REPEATED);
    parsed("300", REQUEUE_SETTING_SUBMIT, &count);
    EXPECT_EQ(count, -1);
    EXPECT_EQ(zukerrno, ZUKE_REQUEUE_NOT_INT);

    int mark = 0;
    recs = parsed("EXCLUDE(5) 5 300 6", REQUEUE_SETTING_QUEUE, &count, &mark);
    EXPECT_EQ(mark, 1);
    EXPECT_EQ(recs, (std::vector<std::vector<int>>{{1, 5, 1}, {0, 6, 1}, {255, 0, 0}}));
    recs = parsed("4 9", REQUEUE_SETTING_PARAMS, &count);
    EXPECT_EQ(recs, (std::vector<std::vector<int>>{{1, 4, 1}, {1, 9, 1}, {255, 0, 0}}));
    recs = parsed("", REQUEUE_SETTING_SUBMIT, &count);
    EXPECT_EQ(recs, (std::vector<std::vector<int>>{{255, 0, 0}}));

    // Past 16, 32 and 64 records nothing is lost.
    std::string many;
    for (int v = 0; v < 100; v++)
        many += std::to_string(v) + " ";
    recs = parsed(many.c_str(), REQUEUE_SETTING_SUBMIT, &count);
    ASSERT_EQ(count, 101);
    for (int v = 0; v < 100; v++)
        EXPECT_EQ(recs[v][1], v);
    EXPECT_EQ(recs[100][0], 255);
}
