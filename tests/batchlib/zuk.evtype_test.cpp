// The event type table, kinds, version numbers, extension bits and the
// version gates every record reader uses.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "test_support.h"
#include "zuk.evfield.h"
#include "zuk.evtype.h"

namespace {

TEST(EventTypeTable, RowsInCodeOrderWithEightyOneNames)
{
    int named = 0;
    std::set<std::string> names;
    for (int code = 1; code <= ZUK_EVENT_CODE_MAX; code++) {
        const eventTypeRow *row = eventTypeRow_(code);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->code, code);
        if (row->name != nullptr) {
            named++;
            names.insert(row->name);
            int kind = -1;
            EXPECT_EQ(getEventTypeAndKind(row->name, &kind), code) << row->name;
            EXPECT_EQ(kind, row->kind);
        }
    }
    EXPECT_EQ(named, 81);
    EXPECT_EQ(names.size(), 81u);
    for (int code : {31, 33, 54, 56, 57, 66, 67})
        EXPECT_EQ(eventTypeRow_(code)->name, nullptr) << code;
    EXPECT_EQ(eventTypeRow_(0), nullptr);
    EXPECT_EQ(eventTypeRow_(89), nullptr);
}

TEST(EventTypeTable, NameLookup)
{
    struct { const char *name; int code, kind; } cases[] = {
        {"JOB_NEW", 1, 1}, {"HOST_POWER_STATUS", 77, 0}, {"JOB_PROV_HOST", 78, 1},
        {"HVD_JOB_START_ACCEPT", 82, 0}, {"JOB_PENDING_REASONS", 71, 1}, {"UNFULFILL", 9, 0},
        {"job_new", -1, 0}, {"", -1, 0}, {"JOB_NEW ", -1, 0}, {"METRIC_LOG", 58, 0},
    };
    for (const auto &c : cases) {
        zukerrno = 0;
        int kind = 7;
        EXPECT_EQ(getEventTypeAndKind(c.name, &kind), c.code) << c.name;
        EXPECT_EQ(kind, c.kind) << c.name;
        EXPECT_EQ(zukerrno, c.code < 0 ? ZUKE_UNKNOWN_EVENT : 0) << c.name;
    }
}

TEST(EventTypeTable, KindsAreTheJobEvents)
{
    // The job events as listed by code ranges, independent of the table.
    std::set<int> jobEvents = {1, 2, 3, 4, 5, 10, 12, 13, 14, 16, 17, 18, 32, 34, 35, 37, 38, 42,
                               44, 46, 47, 48, 78, 79, 83, 84};
    for (int c = 22; c <= 30; c++)
        jobEvents.insert(c);
    for (int c = 59; c <= 65; c++)
        jobEvents.insert(c);
    for (int c = 68; c <= 76; c++)
        jobEvents.insert(c);
    for (int code = -5; code <= 95; code++)
        EXPECT_EQ(getEventKind(code), jobEvents.count(code) ? 1 : 0) << code;
}

// The single-precision bits Python's struct gives a decimal text.
unsigned pythonFloat32(const std::string &text)
{
    std::string out = testsupport::run(
        "python3 -c 'import struct; print(struct.unpack(\"<I\", struct.pack(\"<f\", float(\"" +
        text + "\")))[0])'");
    return (unsigned)std::stoul(out);
}

unsigned bits(float f)
{
    unsigned u;
    memcpy(&u, &f, sizeof(u));
    return u;
}

TEST(EventVersionNumber, DecimalPrefixAsSinglePrecision)
{
    EXPECT_EQ(getEventLogVersionNumber(nullptr), 0.0f);
    for (const char *zero : {"", "abc", "nan", "inf", "-", ".", "  "})
        EXPECT_EQ(getEventLogVersionNumber(zero), 0.0f) << zero;
    EXPECT_EQ(bits(getEventLogVersionNumber("7.06")), pythonFloat32("7.06"));
    EXPECT_EQ(bits(getEventLogVersionNumber("10.108")), pythonFloat32("10.108"));
    EXPECT_EQ(getEventLogVersionNumber("9.1x"), 9.1f);
    EXPECT_EQ(getEventLogVersionNumber(" 3.5"), 3.5f);
    // Hexadecimal is not a decimal number: its 0 counts, not 16.
    EXPECT_EQ(getEventLogVersionNumber("0x10"), 0.0f);
    EXPECT_EQ(getEventLogVersionNumber("1e1"), 10.0f);
}

TEST(EventExtensionFlags, NegativeMasksAreIgnored)
{
    setExtensionFlags(2);
    setExtensionFlags(-1);
    EXPECT_EQ(extensionFlags, 2);
    setExtensionFlags(0);
    EXPECT_EQ(extensionFlags, 0);
}

TEST(EventVersionGates, ToleranceScalesWithTheVersion)
{
    struct { float v; double x; bool atLeast, above; } cases[] = {
        {8.02f, 8.02, true, false}, {8.020001f, 8.02, true, false}, {3.0f, 3.0, true, false},
        {3.1f, 3.0, true, true}, {9.1f, 9.1, true, false}, {9.1f, 9.0, true, true},
        {9.11f, 9.1, true, true}, {2.9f, 3.0, false, false}, {5.1000001f, 5.1, true, false},
    };
    float saved = version;
    for (const auto &c : cases) {
        version = c.v;
        EXPECT_EQ(evAtLeast_(c.x) != 0, c.atLeast) << c.v << " " << c.x;
        EXPECT_EQ(evAbove_(c.x) != 0, c.above) << c.v << " " << c.x;
    }
    version = 0.0f;
    EXPECT_FALSE(evAtLeast_(3.0));
    version = saved;
}

}  // namespace
