#include <gtest/gtest.h>

#include <malloc.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>

#include "alloc_fail.h"
#include "test_support.h"
#include "zuk.h"

namespace {

struct Record {
    struct submit rec;
    Record() { memset(&rec, 0, sizeof(rec)); }
    ~Record()
    {
        // The transfer array and the exception buffer are the module's:
        // a SUB_RESET gives the array back.
        processXFReq("ZUK_SUB_OTHER_FILES", "SUB_RESET", &rec);
    }
};

TEST(SubCheckXF, CommandLineRequests)
{
    struct {
        const char *spec;
        int rc;
        const char *sub, *exec;
        int options;
        const char *message;
    } cases[] = {
        {"a > b", 0, "a", "b", 1, ""},
        {"a >", 0, "a", "a", 1, ""},
        {"a@ < b", 0, "a", "b", 0x22, ""},
        {"a@< b", 0, "a", "b", 0x22, ""},
        {"a << b", 0, "a", "b", 10, ""},
        {"a <> b", 0, "a", "b", 3, ""},
        {" a  >< b ", 0, "a", "b", 3, ""},
        {"a > ", 0, "a", "a", 1, ""},
        {"a> b", -1, nullptr, nullptr, 0, "Invalid file operation \">\" specification in -f \"a> b\""},
        {"a >> b", -1, nullptr, nullptr, 0, "Invalid file operation \">>\" specification in -f \"a >> b\""},
        {"a b", -1, nullptr, nullptr, 0, "Invalid file operation \"\" specification in -f \"a b\""},
        {"a >b", -1, nullptr, nullptr, 0, "Invalid file operation \">\" specification in -f \"a >b\""},
        {"a < b > c", -1, nullptr, nullptr, 0, "Invalid file operation \"<\" specification in -f \"a < b > c\""},
        {"> b", -1, nullptr, nullptr, 0, "Invalid local file specification in -f \"> b\""},
        {"  > b", -1, nullptr, nullptr, 0, "Invalid local file specification in -f \"  > b\""},
    };
    for (const auto &c : cases) {
        Record r;
        char buf[ZUK_SUB_MSG_LEN] = "";
        char *msg = buf;
        EXPECT_EQ(parseXF(&r.rec, c.spec, &msg), c.rc) << c.spec;
        EXPECT_STREQ(buf, c.message) << c.spec;
        if (c.rc == 0) {
            ASSERT_EQ(r.rec.nxf, 1);
            EXPECT_STREQ(r.rec.xf[0].subFn, c.sub) << c.spec;
            EXPECT_STREQ(r.rec.xf[0].execFn, c.exec) << c.spec;
            EXPECT_EQ(r.rec.xf[0].options, c.options) << c.spec;
        } else
            EXPECT_EQ(r.rec.nxf, 0);
    }
}

TEST(SubCheckXF, ArrayGrowsByTenAndMessagesGoToStderrWithoutABuffer)
{
    Record r;
    for (int i = 0; i < 11; i++) {
        std::string spec = "f" + std::to_string(i) + " > g";
        ASSERT_EQ(parseXF(&r.rec, spec.c_str(), nullptr), 0);
    }
    ASSERT_EQ(r.rec.nxf, 11);
    EXPECT_STREQ(r.rec.xf[10].subFn, "f10");
    EXPECT_GE(malloc_usable_size(r.rec.xf), 20 * sizeof(struct xFile));
    EXPECT_LT(malloc_usable_size(r.rec.xf), 30 * sizeof(struct xFile));

    testing::internal::CaptureStderr();
    EXPECT_EQ(parseXF(&r.rec, "a >> b", nullptr), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Invalid file operation \">>\" specification in -f \"a >> b\"\n");
}

TEST(SubCheckXF, PackRecordsStartArraysOfTheirOwn)
{
    Record a, b;
    ASSERT_EQ(parseXF(&a.rec, "x > y", nullptr), 0);
    packMode = 1;
    ASSERT_EQ(parseXF(&b.rec, "p > q", nullptr), 0);
    packMode = 0;
    EXPECT_NE(a.rec.xf, b.rec.xf);
    EXPECT_STREQ(a.rec.xf[0].subFn, "x");
    EXPECT_STREQ(b.rec.xf[0].subFn, "p");
    // b's array is now the module's; a's is its own.
    processXFReq("ZUK_SUB_OTHER_FILES", "SUB_RESET", &a.rec);
}

TEST(SubCheckXF, ModifyFileLines)
{
    Record r;
    r.rec.options = 0;
    r.rec.delOptions = SUB_OTHER_FILES;
    ASSERT_EQ(processXFReq("ZUK_SUB_OTHER_FILES", " 6 ", &r.rec), 0);
    EXPECT_EQ(r.rec.nxf, 6);
    EXPECT_EQ(r.rec.options, SUB_OTHER_FILES);
    EXPECT_EQ(r.rec.delOptions, 0);
    struct {
        const char *name, *value;
        int rc;
        int index, options;
        const char *sub, *exec;
    } cases[] = {
        {"ZUK_SUB_OTHER_FILES_0", "\" a >> b\"", 0, 0, 5, "a", "b"},
        {"ZUK_SUB_OTHER_FILES_1", "\"a < c\"", 0, 1, 2, "a", "c"},
        // The operator is the word after the local file.
        {"ZUK_SUB_OTHER_FILES_5", "\"a<c\"", 0, 5, 0, "a", ""},
        {"ZUK_SUB_OTHER_FILES_2", "\"a @<< c d\"", 0, 2, 0x2a, "a", "c d"},
        {"ZUK_SUB_OTHER_FILES_3", "\"a <> c\"", 0, 3, 3, "a", "c"},
        {"ZUK_SUB_OTHER_FILES_4", "\"a => c\"", 0, 4, 0, "a", "c"},
        {"ZUK_SUB_OTHER_FILES_5", "a > c", -1, 5, 0, nullptr, nullptr},
        {"ZUK_SUB_OTHER_FILES_1", "\"\"", -1, 1, 0, nullptr, nullptr},
        {"ZUK_SUB_OTHER_FILES_9", "\"a > c\"", 0, -1, 0, nullptr, nullptr},
        {"ZUK_SUB_OTHER_FILES_x", "\"a > c\"", -1, -1, 0, nullptr, nullptr},
        {"ZUK_SUB_OTHER_FILES", "many", -1, -1, 0, nullptr, nullptr},
        {"OTHER", "x", 0, -1, 0, nullptr, nullptr},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(processXFReq(c.name, c.value, &r.rec), c.rc) << c.name;
        if (c.index < 0)
            continue;
        EXPECT_EQ(r.rec.xf[c.index].options, c.options) << c.name;
        if (c.sub != nullptr) {
            EXPECT_STREQ(r.rec.xf[c.index].subFn, c.sub) << c.name;
            EXPECT_STREQ(r.rec.xf[c.index].execFn, c.exec) << c.name;
        }
    }
    EXPECT_EQ(r.rec.nxf, 6);
    // Entries 1, 4 and 5 carry no operator now.
    EXPECT_EQ(compactXFReq(&r.rec), 3);
    EXPECT_STREQ(r.rec.xf[1].execFn, "c d");
    EXPECT_STREQ(r.rec.xf[2].execFn, "c");
    EXPECT_EQ(r.rec.xf[2].options, 3);
    EXPECT_EQ(r.rec.xf[3].subFn, nullptr);

    ASSERT_EQ(processXFReq("ZUK_SUB_OTHER_FILES", "SUB_RESET", &r.rec), 0);
    EXPECT_EQ(r.rec.xf, nullptr);
    EXPECT_EQ(r.rec.nxf, 0);
    EXPECT_EQ(r.rec.options, 0);
    EXPECT_EQ(r.rec.delOptions, SUB_OTHER_FILES);
}

// Every refused transfer line of the modify file is logged under the
// transfer lines' own label.
TEST(SubCheckXF, ModifyFileWarningsCarryTheTransferLabel)
{
    Record r;
    ASSERT_EQ(processXFReq("ZUK_SUB_OTHER_FILES", "1", &r.rec), 0);
    struct {
        const char *name, *value, *line;
    } cases[] = {
        {"ZUK_SUB_OTHER_FILES", "many",
         "processXFRequest: Bad value(many) read from $ZUK_SUB_MODIFY_FILE for parameter ZUK_SUB_OTHER_FILES, the "
         "setting will be ignored. The value of this parameter can only be SUB_RESET or an integer."},
        {"ZUK_SUB_OTHER_FILES_x", "\"a > b\"",
         "processXFRequest: Bad parameter variable name(ZUK_SUB_OTHER_FILES_x) read from $ZUK_SUB_MODIFY_FILE, the "
         "setting will be ignored."},
        {"ZUK_SUB_OTHER_FILES_0", "a > b",
         "processXFRequest: Bad value(a > b) read from $ZUK_SUB_MODIFY_FILE for parameter ZUK_SUB_OTHER_FILES_0, the "
         "setting will be ignored."},
        {"ZUK_SUB_OTHER_FILES_0", "\"a => b\"",
         "processXFRequest: unknown file transfer operator =>, this transfer request will be ignored."},
    };
    for (const auto &c : cases) {
        testsupport::LogCapture log;
        processXFReq(c.name, c.value, &r.rec);
        std::string text = log.text();
        EXPECT_NE(text.find(c.line), std::string::npos) << c.name << ": " << text;
        EXPECT_EQ(text.find("processXFReq:"), std::string::npos) << text;
    }
}

// Any count sizes a new array; only an array that cannot be made (also
// for a count the record cannot hold) is refused, with the allocation
// message, and leaves the records as they were.
TEST(SubCheckXF, ModifyFileCountOfAnySize)
{
    Record r;
    ASSERT_EQ(processXFReq("ZUK_SUB_OTHER_FILES", "2", &r.rec), 0);
    ASSERT_EQ(processXFReq("ZUK_SUB_OTHER_FILES_1", "\"a > b\"", &r.rec), 0);
    struct xFile *kept = r.rec.xf;
    auto refused = [&](const char *count, bool failAllocation) {
        testsupport::LogCapture log;
        if (failAllocation)
            allocfail::arm(1);
        int rc = processXFReq("ZUK_SUB_OTHER_FILES", count, &r.rec);
        allocfail::disarm();
        std::string text = log.text();
        EXPECT_EQ(rc, -1) << count;
        EXPECT_NE(text.find("processXFRequest: Memory allocate failed for file transfer request."), std::string::npos)
            << count << ": " << text;
        EXPECT_EQ(r.rec.xf, kept) << count;
        EXPECT_EQ(r.rec.nxf, 2) << count;
        EXPECT_STREQ(r.rec.xf[1].execFn, "b");
    };
    refused("3", true);
    refused("2147483648", false);
    refused("99999999999999999999", false);
    ASSERT_EQ(processXFReq("ZUK_SUB_OTHER_FILES", "65537", &r.rec), 0);
    EXPECT_EQ(r.rec.nxf, 65537);
    EXPECT_EQ(r.rec.xf[65536].subFn, nullptr);
    EXPECT_EQ(r.rec.options & SUB_OTHER_FILES, SUB_OTHER_FILES);
}

TEST(SubCheckText, StringTests)
{
    EXPECT_STREQ(extractStringValue("  \"a b\"  "), "a b");
    EXPECT_STREQ(extractStringValue("\"\""), "");
    EXPECT_EQ(extractStringValue("\"a\" x"), nullptr);
    EXPECT_EQ(extractStringValue("a"), nullptr);
    EXPECT_EQ(extractStringValue(nullptr), nullptr);
    EXPECT_STREQ(extractStringValue2(" \"a \"b\" c\" \n"), "a \"b\" c");
    EXPECT_EQ(extractStringValue2("\"\""), nullptr);
    EXPECT_EQ(extractStringValue2("\""), nullptr);
    EXPECT_STREQ(extractStringValue2("\"x\""), "x");

    EXPECT_EQ(stringIsToken("  SUB_RESET \n", "SUB_RESET"), 1);
    EXPECT_EQ(stringIsToken("SUB_RESETX", "SUB_RESET"), 0);
    struct {
        const char *text;
        int yes;
    } digits[] = {{"0", 1}, {" 12 ", 1}, {"012", 0}, {"00", 0}, {"", 0}, {"1a", 0}, {"-1", 0}};
    for (const auto &d : digits)
        EXPECT_EQ(stringIsDigitNumber(d.text), d.yes) << d.text;
    EXPECT_EQ(checkEmptyString(" \t"), 1);
    EXPECT_EQ(checkEmptyString(" x"), 0);
    char t[] = "  a b \t";
    trimSpaces(t);
    EXPECT_STREQ(t, "a b");
}

TEST(SubCheckLists, ExceptionsNotificationsDataAndGroups)
{
    struct submit rec;
    memset(&rec, 0, sizeof(rec));
    ASSERT_EQ(addExcept(&rec, "  h1", nullptr), 0);
    ASSERT_EQ(addExcept(&rec, "h2", nullptr), 0);
    EXPECT_STREQ(rec.exceptList, "h1;h2");
    std::string longer(600, 'x');
    ASSERT_EQ(addExcept(&rec, longer.c_str(), nullptr), 0);
    EXPECT_EQ(std::string(rec.exceptList), "h1;h2;" + longer);
    char *first = rec.exceptList;
    // A list the caller set is copied, not grown in place.
    char own[] = "c1";
    rec.exceptList = own;
    ASSERT_EQ(addExcept(&rec, "c2", nullptr), 0);
    EXPECT_STREQ(rec.exceptList, "c1;c2");
    EXPECT_STREQ(own, "c1");
    free(rec.exceptList);
    free(first);

    char *n = checkNotificationStatus("EXIT done exit");
    EXPECT_STREQ(n, "exit done");
    free(n);
    n = checkNotificationStatus(" suspend Start ");
    EXPECT_STREQ(n, "suspend start");
    free(n);
    EXPECT_EQ(checkNotificationStatus("exit other"), nullptr);
    EXPECT_EQ(checkNotificationStatus("   "), nullptr);

    char *g = checkDataUserGroup("  grp \n");
    EXPECT_STREQ(g, "grp");
    free(g);
    EXPECT_EQ(checkDataUserGroup("  "), nullptr);
    char *d = mergeDataSpec(nullptr, "a");
    d = mergeDataSpec(d, "b");
    d = mergeDataSpec(d, nullptr);
    EXPECT_STREQ(d, "a b");
    free(d);

    char **groups = nullptr;
    int count = 0;
    ASSERT_EQ(processUserGroups("~g1 ~g2", &groups, &count), 0);
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(groups[0], "g1");
    EXPECT_STREQ(groups[1], "g2");
    std::string many;
    for (int i = 0; i < 130; i++)
        many += " ~u" + std::to_string(i);
    ASSERT_EQ(processUserGroups(many.c_str(), &groups, &count), 0);
    EXPECT_EQ(count, 130);
    EXPECT_STREQ(groups[129], "u129");
    EXPECT_EQ(processUserGroups("~g1 g2", &groups, &count), -1);
    EXPECT_EQ(zukerrno, 830);
    ASSERT_EQ(processUserGroups("", &groups, &count), 0);
    EXPECT_EQ(count, 0);
}

TEST(SubCheckLimits, SinglePrecisionProduct)
{
    EXPECT_EQ(checkLimit(35791394, 60), 1);
    EXPECT_EQ(checkLimit(35791395, 60), 0);
    EXPECT_EQ(checkLimit(0, 60), 1);
    EXPECT_EQ(checkLimit(-5, 60), 1);
}

long gnuDate(const std::string &expr)
{
    return atol(testsupport::run("date -d " + testsupport::shellQuote(expr) + " +%s").c_str());
}

TEST(SubCheckTime, TimesOfDayAgainstGnuDate)
{
    time_t t = 0;
    // Minutes near midnight could straddle the day between the two reads.
    time_t now = time(nullptr);
    struct tm tm;
    localtime_r(&now, &tm);
    if (tm.tm_hour == 23 && tm.tm_min == 59)
        GTEST_SKIP() << "too close to midnight";
    ASSERT_EQ(gettimeforTodayNew("0:0", &t), 0);
    EXPECT_EQ(t, gnuDate("tomorrow 00:00"));
    ASSERT_EQ(gettimeforTodayNew("23:59", &t), 0);
    EXPECT_EQ(t, gnuDate("today 23:59"));
    ASSERT_EQ(gettimeforTodayNew("2030:7:4:12:30", &t), 0);
    EXPECT_EQ(t, gnuDate("2030-07-04 12:30"));
    ASSERT_EQ(gettimeforTodayNew("1:1:0:0", &t), 0);
    EXPECT_EQ(t, gnuDate(std::to_string(tm.tm_year + 1901) + "-01-01 00:00"));
    ASSERT_EQ(gettimefortoday("0:0", &t), 0);
    EXPECT_EQ(t, gnuDate("today 00:00"));
    ASSERT_EQ(gettimefor("0:0", &t), 0);
    EXPECT_EQ(t, gnuDate("today 00:00") + 86400);

    struct {
        const char *text;
        int rc;
    } bad[] = {
        {"2040:1:1:0:0", -2}, {"1969:12:31:0:0", -1}, {"24:00", -1}, {"1:60", -1}, {"5", -1},
        {"1:1:1:1:1:1", -1},  {"0:1:0", -1},          {"13:1:0:0", -1}, {"a:0", -1}, {"1::0", -1},
    };
    for (const auto &b : bad)
        EXPECT_EQ(gettimeforTodayNew(b.text, &t), b.rc) << b.text;
    EXPECT_EQ(gettimefortoday("2030:1:1:0:0", &t), -1);
}

}  // namespace
