// Job chunk and log switch lines: the slot list that stands for the
// execution hosts, 64-bit member ids, and the failures the readers name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "alloc_fail.h"
#include "event_lines.h"
#include "zuk.h"

using evlines::blankRecord;
using evlines::joined;
using evlines::readLine;
using evlines::writeLine;

namespace {

// The array and every name are separate heap blocks, even though the names are equal, because the
// record that receives them frees each one.
char **names(int n, const char *name)
{
    char **list = (char **)calloc((size_t)n, sizeof(char *));
    for (int i = 0; i < n; i++)
        list[i] = strdup(name);
    return list;
}

TEST(EventJobChunk, WriterLeavesSlotsEqualToTheHostsOut)
{
    eventRec rec = blankRecord(EVENT_JOB_CHUNK);
    jobChunkLog &c = rec.typeData.jobChunkLog;
    c.memSize = 2;
    c.memJobId = (int64_t *)calloc(2, sizeof(int64_t));
    c.memJobId[0] = 11;
    // 2 to the 40th, 1099511627776, would be lost if an id passed through 32 bits on the way out
    // or back.
    c.memJobId[1] = 1LL << 40;
    c.numExHosts = 1;
    c.execHosts = names(1, "h");
    c.nextStatusNo = 5;
    // One slot "h" equals the one execution host "h", so the writer puts 0 in place of the slot
    // list.
    c.numAllocSlots = 1;
    c.allocSlots = names(1, "h");
    EXPECT_EQ(writeLine(&rec), "\"JOB_CHUNK\" \"10.108\" 1000 2 11 1099511627776 1 \"h\" 5 0\n");
    // The old list goes first, while the count still matches it.
    freeHostList(c.numAllocSlots, c.allocSlots);
    // Three slots against one host no longer match, so the list must be written. In the short form
    // its count is 1, the number of strings, and the reader expands "3*h" back to three slots.
    c.numAllocSlots = 3;
    c.allocSlots = names(3, "h");
    setExtensionFlags(EXTENSION_SHORT_EVENTFILE);
    std::string line = writeLine(&rec);
    setExtensionFlags(0);
    EXPECT_EQ(line, "\"JOB_CHUNK\" \"10.108\" 1000 2 11 1099511627776 1 \"h\" 5 1 \"3*h\"\n");
    freeLogRec(&rec);
    ASSERT_EQ(readLine(line, &rec), 0) << zukEventErrMsg;
    EXPECT_EQ(rec.typeData.jobChunkLog.memJobId[1], 1LL << 40);
    EXPECT_EQ(joined(rec.typeData.jobChunkLog.numAllocSlots, rec.typeData.jobChunkLog.allocSlots), "h,h,h");
    freeLogRec(&rec);
}

TEST(EventJobChunk, ReaderGatesAndFailures)
{
    // The same line is read under three versions. At 9.1 the status number stays -1 and the slots
    // come from the hosts; at 9.11 the 7 is read but the slots are still the hosts; at 9.13 the
    // line's own slots are taken.
    struct {
        const char *ver;
        int next;
        const char *slots;
    } cases[] = {{"9.1", -1, "a,a,b"}, {"9.11", 7, "a,a,b"}, {"9.13", 7, "s,t,u"}};
    for (const auto &c : cases) {
        eventRec rec;
        std::string line = std::string("\"JOB_CHUNK\" \"") + c.ver +
                           "\" 5 2 11 12 2 \"2*a\" \"b\" 7 3 \"s\" \"t\" \"u\"";
        ASSERT_EQ(readLine(line, &rec), 0) << c.ver << ": " << zukEventErrMsg;
        const jobChunkLog &k = rec.typeData.jobChunkLog;
        EXPECT_EQ(joined(k.numExHosts, k.execHosts), "a,a,b") << c.ver;
        EXPECT_EQ(k.nextStatusNo, c.next) << c.ver;
        EXPECT_EQ(joined(k.numAllocSlots, k.allocSlots), c.slots) << c.ver;
        // Slots that stand for the hosts must be a separate array, since both lists are freed with
        // the record.
        EXPECT_NE(k.allocSlots, k.execHosts);
        freeLogRec(&rec);
    }
    eventRec rec;
    // Even where the version carries slots, a count of 0 means the slots are the execution hosts.
    ASSERT_EQ(readLine("\"JOB_CHUNK\" \"9.13\" 5 0 1 \"h\" 7 0", &rec), 0);
    EXPECT_EQ(joined(rec.typeData.jobChunkLog.numAllocSlots, rec.typeData.jobChunkLog.allocSlots), "h");
    freeLogRec(&rec);

    // The first number in an offset is the column, counted from 1, of the text that did not parse:
    // in the second line "h" stands at column 27, where the second member id was due.
    struct {
        const char *line, *why;
        int slots;
    } bad[] = {
        {"\"JOB_CHUNK\" \"9.13\" 5 1 11 1 \"h\" 7 3 \"s\" \"t\"", "allocSlots[2]", 2},
        {"\"JOB_CHUNK\" \"9.13\" 5 2 11 \"h\"", "offset[27:1]: memJobId[1]", 0},
        {"\"LOG_SWITCH\" \"10.108\" 5 x", "offset[25:1]: lastJobId", 0},
        {"\"JOB_CHUNK\" \"9.13\" 5 1 11 1 \"h\" x", "offset[33:1] nextStatusNo", 0},
    };
    for (const auto &b : bad) {
        EXPECT_NE(readLine(b.line, &rec), 0) << b.line;
        EXPECT_EQ(zukerrno, ZUKE_EVENT_FORMAT);
        EXPECT_NE(std::string(zukEventErrMsg).find(b.why), std::string::npos) << zukEventErrMsg;
        // With 3 slots counted and two given the count ends at 2, which matches what there is to
        // free.
        EXPECT_EQ(rec.typeData.jobChunkLog.numAllocSlots, b.slots);
        freeLogRec(&rec);
    }
    allocfail::eachFailure(
        [&] {
            eventRec r;
            int rc = readLine("\"JOB_CHUNK\" \"10.108\" 5 2 11 12 2 \"2*a\" \"b\" 7 3 \"s\" \"t\" \"u\"", &r);
            // A refused allocation must show as ZUKE_NO_MEM in zukerrno; the run in which none is
            // refused must return 0.
            EXPECT_EQ(allocfail::hit() ? zukerrno : rc, allocfail::hit() ? ZUKE_NO_MEM : 0);
            freeLogRec(&r);
        },
        [](long) {});
}

}  // namespace
