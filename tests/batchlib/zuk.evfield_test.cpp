// The field toolkit of the record readers and writers: cursor steps, the
// failure texts with their columns, quoted strings, counted lists, the user
// name of old records and the quoted writer.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "test_support.h"
#include "zuk.evfield.h"

namespace {

// A line whose body starts after a 20-character stand-in for the header,
// with the parse state the header parser would leave.
struct Line {
    std::string text;
    char *body;
    explicit Line(const std::string &rest, const char *prefix = "T 1000")
        : text(std::string(20, 'h') + rest)
    {
        p0 = text.data();
        body = text.data() + 20;
        memset(zukEventErrMsg, 0, sizeof(zukEventErrMsg));
        snprintf(zukEventErrMsg, sizeof(zukEventErrMsg), "%s", prefix);
    }
};

TEST(EventFieldScan, FailedGroupNamesColumnAndField)
{
    Line line("1 2 3 4 x 6");
    char *cp = line.body;
    int v[10] = {}, n = 0;
    int got = sscanf(cp, "%d%d%d%d%d%d%d%d%d%d%n", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
                     &v[6], &v[7], &v[8], &v[9], &n);
    EXPECT_EQ(evScanned_(&cp, got, 10, n, "%s offset[%d:%d]: First 10 fields: a b c"),
              ZUKE_EVENT_FORMAT);
    EXPECT_STREQ(zukEventErrMsg, "T 1000 offset[21:5]: First 10 fields: a b c");
    EXPECT_EQ(cp, line.body);
    EXPECT_EQ(v[3], 4);

    Line end("");
    cp = end.body;
    got = sscanf(cp, "%d%n", &v[0], &n);
    EXPECT_EQ(evScanned_(&cp, got, 1, n, "%s offset[%d:%d] count[%d]", 3), ZUKE_EVENT_FORMAT);
    EXPECT_STREQ(zukEventErrMsg, "T 1000 offset[21:1] count[3]");
}

TEST(EventFieldScan, CursorStopsOnTheLinesEnd)
{
    Line line("12 34");
    char *cp = line.body;
    int a, b, n = 0;
    int got = sscanf(cp, "%d%n", &a, &n);
    ASSERT_EQ(evScanned_(&cp, got, 1, n, "%s offset[%d:%d]: a"), 0);
    EXPECT_EQ(*cp, '3');
    got = sscanf(cp, "%d%n", &b, &n);
    ASSERT_EQ(evScanned_(&cp, got, 1, n, "%s offset[%d:%d]: b"), 0);
    EXPECT_EQ(cp, line.body + 5);
    EXPECT_EQ(*cp, '\0');
    // A gated field the line lacks fails as at the end of the text.
    got = sscanf(cp, "%d%n", &b, &n);
    EXPECT_EQ(evScanned_(&cp, got, 1, n, "%s offset[%d:%d]: c"), ZUKE_EVENT_FORMAT);
    EXPECT_EQ(cp, line.body + 5);
}

TEST(EventFieldStrings, FailureColumns)
{
    char field[8];
    struct { const char *rest; const char *want; } cases[] = {
        {"\"abc", "T 1000 offset[21:1]: queue"},       // no closing quote: column + 1
        {"", "T 1000 offset[20:1]: queue"},            // on the NUL: without the + 1
    };
    for (const auto &c : cases) {
        Line line(c.rest);
        char *cp = line.body;
        EXPECT_EQ(evFixedStr_(&cp, field, sizeof(field), "queue", 0), ZUKE_EVENT_FORMAT);
        EXPECT_STREQ(zukEventErrMsg, c.want);
    }
    Line none("x");
    char *cp = nullptr;
    (void)none;
    EXPECT_EQ(evFixedStr_(&cp, field, sizeof(field), "queue", 0), ZUKE_EVENT_FORMAT);
    EXPECT_STREQ(zukEventErrMsg, "T 1000: queue");
}

TEST(EventFieldStrings, FixedLengthAndEmptyChecks)
{
    char field[8];
    {
        Line line("\"1234567\" next");
        char *cp = line.body;
        ASSERT_EQ(evFixedStr_(&cp, field, sizeof(field), "queue", 1), 0);
        EXPECT_STREQ(field, "1234567");
        EXPECT_STREQ(cp, "next");
    }
    {
        Line line("\"12345678\" next");
        char *cp = line.body;
        EXPECT_EQ(evFixedStr_(&cp, field, sizeof(field), "queue", 0), ZUKE_EVENT_FORMAT);
        // The column is that of the cursor after the string.
        EXPECT_STREQ(zukEventErrMsg, "T 1000 offset[32:1]: queue");
    }
    {
        Line line("\"\" 5");
        char *cp = line.body;
        EXPECT_EQ(evFixedStr_(&cp, field, sizeof(field), "user", 1), ZUKE_EVENT_FORMAT);
        cp = line.body;
        EXPECT_EQ(evFixedStr_(&cp, field, sizeof(field), "user", 0), 0);
        EXPECT_STREQ(field, "");
    }
}

TEST(EventFieldStrings, HeapCopiesAndTheirSteps)
{
    Line line("\"say \"\"hi\"\"\" \"\" 7");
    char *cp = line.body;
    char *a = nullptr, *b = nullptr;
    ASSERT_EQ(evHeapStr_(&cp, &a, "a", EV_AFTER_QUOTE), 0);
    EXPECT_STREQ(a, "say \"hi\"");
    EXPECT_EQ(*cp, ' ');
    ASSERT_EQ(evHeapStr_(&cp, &b, "b", EV_AFTER_BLANK), 0);
    EXPECT_STREQ(b, "");
    EXPECT_STREQ(cp, "7");
    free(a);
    free(b);
}

// Doubled quotes next to the closing one, at the start and in runs, read
// into the heap and into an arena alike; the cursor ends on the blank.
TEST(EventFieldStrings, DoubledQuotesBesideTheEnds)
{
    const struct {
        const char *field, *text;
    } cases[] = {
        {"\"\"", ""},           {"\"\"\"\"", "\""},         {"\"a\"\"\"", "a\""},
        {"\"\"\"a\"", "\"a"},   {"\"a\"\"\"\"b\"", "a\"\"b"}, {"\"ab\"", "ab"},
        {"  \"lead\"", "lead"}, {"\"\"\"\"\"\"", "\"\""},
    };
    evArena_ arena{};
    for (int inArena = 0; inArena < 2; inArena++) {
        for (const auto &c : cases) {
            Line line(std::string(c.field) + " 7");
            char *cp = line.body;
            char *got = nullptr;
            if (inArena)
                evReadBegin_(&arena);
            int rc = evHeapStr_(&cp, &got, "f", EV_AFTER_QUOTE);
            if (inArena)
                evReadEnd_(&arena);
            ASSERT_EQ(rc, 0) << c.field;
            EXPECT_STREQ(got, c.text) << c.field;
            EXPECT_STREQ(cp, " 7") << c.field;
            EXPECT_EQ(evArenaHolds_(&arena, got), inArena) << c.field;
            if (!inArena)
                free(got);
        }
    }
    evArenaReset_(&arena);
    EXPECT_EQ(evArenaHolds_(&arena, arena.next), 1);
    free(arena.blocks);
}

TEST(EventFieldLists, CountsAndElements)
{
    struct { const char *rest; int rc, count; const char *msg; } cases[] = {
        {"0 \"x\"", 0, 0, "T 1000"},
        {"2 \"a\" \"b\"", 0, 2, "T 1000"},
        {"3 \"a\" \"b x y", ZUKE_EVENT_FORMAT, 1, "T 1000 offset[27:1]: hosts[1]"},
        // Whatever stands before an element's opening quote is passed over.
        {"2 \"a\" b \"c\"", 0, 2, "T 1000"},
        // More entries than characters left cannot be; nothing is allocated.
        {"999999999 \"a\"", ZUKE_EVENT_FORMAT, 0, "T 1000 offset[21:2] numHosts"},
        {"x", ZUKE_EVENT_FORMAT, 0, "T 1000 offset[21:1] numHosts"},
    };
    for (const auto &c : cases) {
        Line line(c.rest);
        char *cp = line.body;
        int count = 0;
        char **list = nullptr;
        EXPECT_EQ(evStrArray_(&cp, &count, &list, "%s offset[%d:%d] numHosts", "hosts"), c.rc)
            << c.rest;
        EXPECT_EQ(count, c.count) << c.rest;
        EXPECT_STREQ(zukEventErrMsg, c.msg) << c.rest;
        if (c.count == 0) {
            EXPECT_EQ(list, nullptr) << c.rest;
        }
        for (int i = 0; i < count; i++)
            EXPECT_NE(list[i], nullptr);
        freeHostList(count, list);
    }
}

TEST(EventFieldMessages, BoundedToTheBuffer)
{
    Line line("x", "T 1000");
    std::string big(3000, 'n');
    evMessage_("%s %s", big.c_str());
    EXPECT_EQ(strlen(zukEventErrMsg), sizeof(zukEventErrMsg) - 1);
    EXPECT_EQ(std::string(zukEventErrMsg, 7), "T 1000 ");
}

TEST(EventFieldUserName, FromTheUserIdOfOldRecords)
{
    char name[60] = "";
    ASSERT_EQ(evUserName_(0, name, sizeof(name), "readX"), 0);
    std::string root = testsupport::run("getent passwd 0 | cut -d: -f1");
    EXPECT_EQ(name + std::string("\n"), root);

    testsupport::spendLogRepeats();
    testsupport::LogCapture log;
    EXPECT_EQ(evUserName_(INT_MAX - 7, name, sizeof(name), "readX"), ZUKE_ZOLIB);
    std::string text = log.text();
    EXPECT_NE(text.find("readX: getZORUserByUid_() failed."), std::string::npos) << text;
}

TEST(EventFieldWrite, QuotedWithoutLineFeeds)
{
    char *buf = nullptr;
    size_t len = 0;
    FILE *fp = open_memstream(&buf, &len);
    EXPECT_EQ(evPutStr_(fp, "a\"b\nc\n"), 0);
    EXPECT_EQ(evPutStr_(fp, ""), 0);
    EXPECT_EQ(evPutStr_(fp, nullptr), ZUKE_SYS_CALL);
    EXPECT_EQ(evPutf_(fp, " %d", 5), 0);
    fclose(fp);
    EXPECT_EQ(std::string(buf, len), " \"a\"\"bc\" \"\" 5");
    free(buf);
}

}  // namespace
