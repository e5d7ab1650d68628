// The job control, message, daemon report, resize, provisioning, staging and
// switch lines as a reading function that owns its record reads them: a
// copy of such a record outlives the reader's next call, and a line whose
// reader fails after it has allocated leaves nothing behind (run under the
// sanitizers, a member freed or kept wrongly shows as a fault or a leak).
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "event_lines.h"
#include "test_support.h"
#include "zuk.h"

namespace {

using evlines::writeLine;

// A line whose members fill the start of the reader's arena with other
// bytes than those of the line before it.
std::string fillerLine()
{
    // Ten of these 300-character strings go into the line, about 3000 bytes, more than the strings
    // of a case line take, so reading it writes over the memory that the case's members had.
    std::string x(300, 'x');
    return "\"JOB_EXECUTE\" \"10.108\" 5 1 2 3 \"" + x + "\" \"" + x + "\" \"" + x +
           "\" 4 0 \"" + x + "\" 5 \"" + x + "\" 6 7 \"" + x + "\" 1 \"" + x + "\" 2 \"" + x +
           "\" 8 2 \"" + x + "\" \"" + x + "\"";
}

// The text starts after the version, so the caller puts the quoted type and version in front;
// status lands as the fifth number. One field, 5000000000, does not fit in 32 bits.
std::string reportBody(int status)
{
    return " 5 10 11 12 " + std::to_string(status) +
           " 0 0 1.500000 2.000000 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 500 0 \"/w\" \"/h\" \"ann\" "
           "3 0 9 4 1 5000000000 6 7 8 2 1 100 1 100 5 101 100 100 5 100";
}

// Unlike reportBody, this text brings its own version, so a caller adds just the quoted type.
// PRE_EXEC_START and JOB_ROUTE share it, which makes both readers face the same fields.
std::string startBody()
{
    return " \"10.108\" 100 1234 4 99 98 2.0 2 \"hA\" \"hB\" \"pre\" \"post\" 0 \"g\" 0 \"\" 7 0 "
           "\"\" \"\" 0 \"\" 0 0 \"{c;1;[100.00;hostA(0;/0/1:c:o:0;)(1;/2/3:c:o:0;)]}\" -1 5 0 "
           "0 0 0 0 0 0 0 0 0";
}

struct ArenaCase {
    // Compared with the record's type when the line is read; for a failing case there is no
    // record, so it merely labels the entry.
    int type;
    // Also decides whether the test makes a copy, and so whether there is anything to compare and
    // free after the second read.
    bool reads;  // the reader takes the line; else it fails part-way
    std::string line;
};

// The cases that read carry strings and lists for the copy to duplicate. The failing ones break
// late: in the JOB_DATA_STAGE line the first of two entries is whole and the second ends in "oops"
// where a number belongs, so memory has been taken by the time the reader gives up. A new case of
// this kind should keep its fault behind at least one complete element.
std::vector<ArenaCase> arenaCases()
{
    return {
        {EVENT_JOB_SWITCH, true,
         "\"JOB_SWITCH\" \"10.108\" 1000 0 3 \"night\" 0 \"ann\" \"srcA\" 11 \"dstB\" 22 0 0 1 1 5 1"},
        {EVENT_JOB_SWITCH2, true,
         "\"JOB_SWITCH2\" \"10.108\" 5 0 12 \"queue\" \"user\" 1 1 5 1 \"west\" 1 \"east\" 2 0 0"},
        {EVENT_JOB_MOVE, true,
         "\"JOB_MOVE\" \"10.108\" 5 0 1 2 3 4 \"u\" 0 1 \"a\" \"c\" 1 9 1 77 3 "
         "2 1 10 1 20 30 2 1 \"b\" \"d\" 1 5 1 1 2 1 0 6"},
        {EVENT_JOB_MSG, true,
         "\"JOB_MSG\" \"10.108\" 5 1 2 3 4 \"source\" \"destination\" \"message\" 6"},
        {EVENT_JOB_MSG_ACK, true,
         "\"JOB_MSG_ACK\" \"10.108\" 5 1 2 3 4 \"source\" \"\" \"say \"\"hi\"\"\" 9"},
        {EVENT_JOB_SIGACT, true,
         "\"JOB_SIGACT\" \"10.108\" 5 1 2 3 4 5 6 7 \"SIGSTOP\" 0 1 1 \"c\" \"i\" 1 9 0"},
        {EVENT_JOB_FORCE, true,
         "\"JOB_FORCE\" \"10.108\" 5 8 500 0 0 2 \"2*h\" \"g\" \"ann\" \"text\" 1 1 \"c\" \"i\" 0 0"},
        {EVENT_JOB_CLEAN, true,
         "\"JOB_CLEAN\" \"10.108\" 5 3 0 1 5 9 2"},
        {EVENT_JOB_START_ACCEPT, true,
         "\"JOB_START_ACCEPT\" \"9.11\" 5 1 2 3 4 \"alpha\" 6 \"beta\" 7 8"},
        {EVENT_PRE_EXEC_START, true,
         "\"PRE_EXEC_START\"" + startBody()},
        {EVENT_JOB_ROUTE, true,
         "\"JOB_ROUTE\"" + startBody()},
        {EVENT_JOB_EXT_MSG, true,
         "\"JOB_EXT_MSG\" \"10.108\" 5 3 0 1 500 9 7 8 \"description\" \"ann\" 0 -1"},
        {EVENT_JOB_ATTA_DATA, true,
         "\"JOB_ATTA_DATA\" \"10.108\" 5 3 0 1 9 7 \"attached.file\""},
        {EVENT_JOB_MODIFY2, true,
         "\"JOB_MODIFY2\" \"10.108\" 1 \"3\" 1 0 0 0 \"u\" 0 0 0 0 0 0 0 \"name\" -1 -1 -1 -1 -1 -1 -1 "
         "-1 -1 -1 -1 \"h\" \"j\" \"f\" \"c\" 0 0 \"s\" 0 0 0 -1 \"n\" \"d\" 1 7 \"v\" \"sc\" 1 "
         "\"dc\" 2 0 0 0 0 \"o\" \"g\" \"a\" 0 0 0 \"\" \"p\" 1 \"host\" 2 1 \"east\" \"c1\" 1 "
         "7 1 1 5 1 1 100 1 1 5 1 7"},
        {EVENT_JOB_RESIZE_NOTIFY_START, true,
         "\"JOB_RESIZE_NOTIFY_START\" \"10.108\" 50 1234 0 7 2 \"h1\" \"h2\" 0 1 1 \"h3\""},
        {EVENT_JOB_RESIZE_REQUEST, true,
         "\"JOB_RESIZE_REQUEST\" \"10.108\" 50 1 2 3 500 \"user\" \"notify\" 2 8 9"},
        {EVENT_JOB_RESIZE_RELEASE, true,
         "\"JOB_RESIZE_RELEASE\" \"10.108\" 50 1234 5 1 0 0 \"user\" \"notify\" 1 \"h1\" "
         "\"{c;1;[100.00;hostA(0;/0/1:c:o:0;)]}\" 3 1 \"h4\""},
        {EVENT_JOB_RESIZE_CANCEL, true,
         "\"JOB_RESIZE_CANCEL\" \"10.108\" 50 1 2 500 \"user\" 9"},
        {EVENT_JOB_RESIZE, true,
         "\"JOB_RESIZE\" \"10.108\" 50 1234 5 0 0 \"u\" 1 2 3 1 \"h\" 1 \"h\" \"\" "
         "1 \"s1\" 1 \"s2\" 1 4 5 6"},
        {EVENT_HVD_JOB_STATUS, true,
         "\"HVD_JOB_STATUS\" \"10.108\" 100 5 64 1 2 3 4 5 6 7 8 9 0 9 8 1 hA 1 2 3 4"},
        // A bad host drops the host list read so far.
        {EVENT_HVD_JOB_STATUS, false,
         "\"HVD_JOB_STATUS\" \"10.108\" 100 5 64 1 2 3 4 5 6 7 8 9 0 9 8 2 hA 1 2 3 4 hB 1 x"},
        {EVENT_HVD_UNREPORTED_STATUS, false,
         "\"HVD_UNREPORTED_STATUS\" \"10.108\" 1" + reportBody(64) +
         " 7 2 hA 1 2 3 4 1 \"k\" \"v\" hB 5 6 7 8 1 \"k2\""},
        {EVENT_JOB_DATA_STAGE, false,
         "\"JOB_DATA_STAGE\" \"10.108\" 1000 9 0 2 1 3 5000000000 0 -1 2 0 \"h\" \"n\" \"x\" 10 20 "
         "0 \"h2\" \"n2\" \"x2\" oops"},
        {EVENT_JOB_SWITCH2, false,
         "\"JOB_SWITCH2\" \"10.108\" 5 0 12 \"q\" \"u\" 2 1 5 1 7 x \"w\" 1 \"e\" 2 0 0"},
    };
}

// Each case file has two lines, the case and the filler. The first is read and copied, the second
// is read over it, and the copy must still write the same text as before.
TEST(EventArenaRecords, CopiesOutliveTheReadersNextCallAndFailuresLeaveNothing)
{
    for (const ArenaCase &c : arenaCases()) {
        SCOPED_TRACE(c.line);
        testsupport::TempDir dir;
        // The order matters: the filler has to come second, since it is the next call that reuses
        // the reader's memory.
        std::string path = dir.write("ev", c.line + "\n" + fillerLine() + "\n");
        FILE *fp = fopen(path.c_str(), "r");
        ASSERT_NE(fp, nullptr);
        int lineNum = 0;
        // The record returned belongs to the reader, so the test never frees r; it frees the copy
        // alone.
        eventRec *r = zuk_geteventrec(fp, &lineNum);
        // Zeroed, so that the copy starts from no stale pointers.
        eventRec kept{};
        std::string before;
        if (c.reads) {
            ASSERT_NE(r, nullptr) << zukEventErrMsg;
            ASSERT_EQ(r->type, c.type);
            ASSERT_EQ(cpEventRecord(&kept, r), 0);
            // The text is taken from the copy before the next read, while nothing has yet been
            // overwritten, and serves as the reference for the later comparison.
            before = writeLine(&kept);
            // Without this check a writer that failed both times would give "(failed)" twice, and
            // the comparison below would pass.
            ASSERT_NE(before, "(failed)");
        } else {
            EXPECT_EQ(r, nullptr);
        }
        // The same call serves both kinds of case: after a good line it overwrites the arena, and
        // after a bad one it shows that the reader goes on to the next line.
        r = zuk_geteventrec(fp, &lineNum);
        ASSERT_NE(r, nullptr) << zukEventErrMsg;
        EXPECT_EQ(r->type, EVENT_JOB_EXECUTE);
        if (c.reads) {
            // A member still pointing into the arena would now show the filler's bytes, or
            // whatever else lies there, instead of its own text.
            EXPECT_EQ(writeLine(&kept), before);
            freeLogRec(&kept);
        }
        fclose(fp);
    }
}

}  // namespace
