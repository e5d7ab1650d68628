// Records out as event lines: types written, skipped and refused, the whole
// line or nothing, and raw lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "zuk.evfield.h"
#include "zuk.evwrite.h"

namespace {

struct MemOut {
    char *buf = nullptr;
    size_t len = 0;
    FILE *fp = open_memstream(&buf, &len);
    std::string text()
    {
        fflush(fp);
        return std::string(buf, len);
    }
    ~MemOut()
    {
        fclose(fp);
        free(buf);
    }
};

eventRec unfulfill(const char *ver)
{
    eventRec rec{};
    snprintf(rec.version, sizeof(rec.version), "%s", ver);
    rec.type = EVENT_UNFULFILL;
    rec.eventTime = 1700000000;
    rec.typeData.unfulfillLog = {101, 1, 2, 3, 4, 5, 6, 7};
    return rec;
}

TEST(EventWrite, SkippedAndRefusedTypes)
{
    struct { int type, rc, err; } cases[] = {
        {EVENT_JOB_FINISH2, 0, 0}, {EVENT_JOB_RUN_RUSAGE, 0, 0}, {57, 0, 0},
        {EVENT_JOB_PENDING_REASONS, 0, 0}, {EVENT_METRIC_LOG, -1, ZUKE_UNKNOWN_EVENT},
        {54, -1, ZUKE_UNKNOWN_EVENT}, {0, -1, ZUKE_UNKNOWN_EVENT}, {89, -1, ZUKE_UNKNOWN_EVENT},
        {-3, -1, ZUKE_UNKNOWN_EVENT},
    };
    for (const auto &c : cases) {
        MemOut out;
        eventRec rec = unfulfill("10.108");
        rec.type = c.type;
        zukerrno = 99;
        EXPECT_EQ(zuk_puteventrec(out.fp, &rec), c.rc) << c.type;
        EXPECT_EQ(zukerrno, c.err) << c.type;
        EXPECT_EQ(out.text(), "") << c.type;
    }
}

TEST(EventWrite, HeaderThenFields)
{
    MemOut out;
    eventRec rec = unfulfill("10.108");
    ASSERT_EQ(zuk_puteventrec(out.fp, &rec), 0);
    EXPECT_EQ(out.text(), "\"UNFULFILL\" \"10.108\" 1700000000 101 1 2 3 4 5 6 7\n");
    // A line feed in the version text cannot split the line.
    MemOut out2;
    rec = unfulfill("10.1\n08");
    ASSERT_EQ(zuk_puteventrec(out2.fp, &rec), 0);
    EXPECT_EQ(out2.text(), "\"UNFULFILL\" \"10.108\" 1700000000 101 1 2 3 4 5 6 7\n");
}

TEST(EventWrite, RefusingStreamGives54)
{
    FILE *fp = fopen("/dev/full", "w");
    ASSERT_NE(fp, nullptr);
    setvbuf(fp, nullptr, _IONBF, 0);
    eventRec rec = unfulfill("10.108");
    EXPECT_EQ(zuk_puteventrec(fp, &rec), -1);
    EXPECT_EQ(zukerrno, ZUKE_SYS_CALL);
    EXPECT_EQ(zuk_puteventrecRaw(fp, nullptr, "x"), -1);
    EXPECT_EQ(zukerrno, ZUKE_SYS_CALL);
    fclose(fp);
}

int failsMidLine(FILE *fp, union eventLog *)
{
    if (evPutf_(fp, " 1 2 3") != 0 || evPutStr_(fp, "half") != 0)
        return ZUKE_SYS_CALL;
    return ZUKE_NO_MEM;
}

TEST(EventWrite, FailedWriterLeavesTheStreamUnchanged)
{
    MemOut out;
    fputs("before\n", out.fp);
    eventRec rec = unfulfill("10.108");
    EXPECT_EQ(putEventLine_(out.fp, "UNFULFILL", &rec, failsMidLine), ZUKE_NO_MEM);
    EXPECT_EQ(out.text(), "before\n");
}

TEST(EventWrite, RawLines)
{
    MemOut out;
    zukerrno = 46;
    EXPECT_EQ(zuk_puteventrecRaw(out.fp, nullptr, "a b\n"), 0);
    EXPECT_EQ(zuk_puteventrecRaw(out.fp, nullptr, "c"), 0);
    EXPECT_EQ(zuk_puteventrecRaw(out.fp, nullptr, ""), 0);
    EXPECT_EQ(zuk_puteventrecRaw(out.fp, nullptr, nullptr), 0);
    EXPECT_EQ(out.text(), "a b\nc\n");
}

}  // namespace
