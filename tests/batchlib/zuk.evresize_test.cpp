// The resize records of a running job: version gates, zero and oversized
// host counts, the job id of the log lines, the lines the writers make and
// the records' copies and releases through the type table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "alloc_fail.h"
#include "event_lines.h"
#include "test_support.h"
#include "zuk.h"

using evlines::blankRecord;
using evlines::readLine;
using evlines::writeLine;

namespace {

// Joins the first n names with commas. With n = 0 the list is not touched, so a null list is fine
// then.
std::string hosts(int n, char **list)
{
    std::string out;
    for (int i = 0; i < n; i++)
        out += std::string(i ? "," : "") + list[i];
    return out;
}

TEST(EventResizeNotify, GatesByVersion)
{
    // One and the same line is read under four versions, and the expected values show where
    // reading stops. 9.0 ends after the hosts, 9.1 adds the flags, 9.11 the next status number and
    // 9.13 the slot hosts. A field above the gate gets its default, 0 or -1, although the line has
    // a value for it.
    struct {
        const char *ver;
        int flags, next, slots;
    } cases[] = {{"9.0", 0, -1, 0}, {"9.1", 11, -1, 0}, {"9.11", 11, 12, 0}, {"9.13", 11, 12, 2}};
    for (const auto &c : cases) {
        std::string line = std::string("\"JOB_RESIZE_NOTIFY_START\" \"") + c.ver +
                           "\" 50 1234 0 7 2 \"2*hA\" \"hB\" 11 12 2 \"s1\" \"s2\"";
        eventRec rec;
        ASSERT_EQ(readLine(line, &rec), 0) << c.ver << ": " << zukEventErrMsg;
        const jobResizeNotifyStartLog &s = rec.typeData.jobResizeNotifyStartLog;
        EXPECT_EQ(s.notifyId, 7);
        // The 2 on the line counts the written entries, not the hosts: "2*hA" and "hB" expand to
        // three names, and numResizeHosts has to be 3 afterwards.
        EXPECT_EQ(hosts(s.numResizeHosts, s.resizeHosts), "hA,hA,hB") << c.ver;
        EXPECT_EQ(s.flags, c.flags) << c.ver;
        EXPECT_EQ(s.nextStatusNo, c.next) << c.ver;
        EXPECT_EQ(s.numResizeHosts4Slots, c.slots) << c.ver;
        EXPECT_EQ(s.resizeHosts4Slots == nullptr, c.slots == 0) << c.ver;
        freeLogRec(&rec);
        // The release also clears the pointer, so a second release of the record finds nothing to
        // free.
        EXPECT_EQ(rec.typeData.jobResizeNotifyStartLog.resizeHosts, nullptr);
    }
    eventRec rec;
    // Under 9.1 the trailing 99 is left unread and nextStatusNo is -1; the 9.11 line below takes
    // its 99.
    ASSERT_EQ(readLine("\"JOB_RESIZE_NOTIFY_ACCEPT\" \"9.1\" 50 1 0 7 300 301 0 99", &rec), 0);
    EXPECT_EQ(rec.typeData.jobResizeNotifyAcceptLog.resizeNotifyCmdPGid, 301);
    EXPECT_EQ(rec.typeData.jobResizeNotifyAcceptLog.nextStatusNo, -1);
    ASSERT_EQ(readLine("\"JOB_RESIZE_NOTIFY_DONE\" \"9.11\" 50 1 0 7 4 99", &rec), 0);
    EXPECT_EQ(rec.typeData.jobResizeNotifyDoneLog.status, 4);
    EXPECT_EQ(rec.typeData.jobResizeNotifyDoneLog.nextStatusNo, 99);
}

// The readers refuse zero host and slot counts (logged, the message left
// as preset) that the writers can write.
TEST(EventResizeNotify, ZeroCountsAreLoggedAndRefused)
{
    // The expected texts also fix how a job is named in the log. JOB_RESIZE adds the array index
    // when it is not zero, so 1234 with index 5 is logged as <1234[5]> and with index 0 as <1234>.
    // JOB_RESIZE_RELEASE logs <1234> even for index 5.
    struct {
        const char *line, *log;
    } cases[] = {
        {"\"JOB_RESIZE_NOTIFY_START\" \"10.108\" 50 1234 0 7 0",
         "readJobResizeNotifyStart: The numResizeHosts for JOB_RESIZE_NOTIFY_START is zero for job <1234>"},
        {"\"JOB_RESIZE_NOTIFY_START\" \"9.13\" 50 1234 0 7 1 \"h\" 0 1 0",
         "readJobResizeNotifyStart: The numResizeHosts4Slots for JOB_RESIZE_NOTIFY_START is zero for job <1234>"},
        {"\"JOB_RESIZE_RELEASE\" \"10.108\" 50 1234 5 1 0 0 \"u\" \"\" 0",
         "readJobResizeRelease: The numResizeHosts for JOB_RESIZE_RELEASE is zero for job <1234>"},
        {"\"JOB_RESIZE\" \"10.108\" 50 1234 5 0 0 \"u\" 1 2 3 0",
         "readJobResize: The number of execution hosts is zero for job <1234[5]>"},
        {"\"JOB_RESIZE\" \"10.108\" 50 1234 0 0 0 \"u\" 1 2 3 1 \"h\" 0",
         "readJobResize: The numResizeHosts for JOB_RESIZE is zero for job <1234>"},
        {"\"JOB_RESIZE\" \"10.108\" 50 1234 5 0 0 \"u\" 1 2 3 1 \"h\" 1 \"h\" \"\" 0",
         "readJobResize: The number of slot execution hosts is zero for job <1234[5]>"},
    };
    for (const auto &c : cases) {
        testsupport::spendLogRepeats();
        testsupport::LogCapture log;
        eventRec rec;
        EXPECT_EQ(readLine(c.line, &rec), -1) << c.line;
        EXPECT_EQ(zukerrno, ZUKE_EVENT_FORMAT);
        std::string text = log.text();
        EXPECT_NE(text.find(c.log), std::string::npos) << text;
        // A field that cannot be read is told with an offset in zukEventErrMsg. A zero count is
        // not, so only the log says why the line was refused.
        EXPECT_EQ(std::string(zukEventErrMsg).find("offset"), std::string::npos) << zukEventErrMsg;
        freeLogRec(&rec);
    }
}

TEST(EventResize, FailureTexts)
{
    // In offset[column:field] the column counts from 1 and the field is the position within the
    // group of fields read together. The ACCEPT line gives five of the six numbers of its group,
    // so it fails as [40:6], column 40 being where the job id starts. The trigger has 4 and 5 but
    // no third value and fails as field 3.
    struct {
        std::string line;
        int rc;
        const char *msg;
    } cases[] = {
        {"\"JOB_RESIZE_NOTIFY_START\" \"10.108\" 50 1234 0 7 -1", ZUKE_NO_MEM, nullptr},
        {"\"JOB_RESIZE_NOTIFY_START\" \"10.108\" 50 1234 0 7 2 \"hA\" \"hB", ZUKE_EVENT_FORMAT,
         "JOB_RESIZE_NOTIFY_START 50 offset[55:1]: resizeHosts[1]"},
        {"\"JOB_RESIZE_NOTIFY_START\" \"10.108\" 50 1 0 7 900 \"h\"", ZUKE_EVENT_FORMAT,
         "JOB_RESIZE_NOTIFY_START 50 offset[39:5]: jodId idx notifyId numResizeHosts"},
        {"\"JOB_RESIZE_NOTIFY_START\" \"9.13\" 50 1 0 7 1 \"h\" 0 1", ZUKE_EVENT_FORMAT,
         "JOB_RESIZE_NOTIFY_START 50 offset[52:1]: numResizeHosts4Slots"},
        {"\"JOB_RESIZE_NOTIFY_ACCEPT\" \"10.108\" 50 1 0 7 300 301", ZUKE_EVENT_FORMAT,
         "JOB_RESIZE_NOTIFY_ACCEPT 50 offset[40:6]: jodId idx notifyId, resizeNotifyCmdPid "
         "resizeNotifyCmdPGid status"},
        {"\"JOB_RESIZE_REQUEST\" \"10.108\" 50 1 0 0 500 \"u\" \"cmd\" 2", ZUKE_EVENT_FORMAT,
         "JOB_RESIZE_REQUEST 50 offset[53:2] nextStatusNo"},
        {"\"JOB_RESIZE\" \"10.108\" 50 1 0 0 0 \"\" 1 2 3 1 \"h\" 1 \"h\" \"\" 1 \"h\" 0 0", ZUKE_EVENT_FORMAT,
         "JOB_RESIZE 50 offset[37:1]: userName"},
        {"\"JOB_RESIZE\" \"10.108\" 50 1 0 0 0 \"" + std::string(60, 'u') + "\" 1 2 3 1 \"h\"",
         ZUKE_EVENT_FORMAT, nullptr},
        {"\"JOB_RESIZE\" \"10.108\" 50 1 0 0 0 \"u\" 1 2 3 1 \"h\" 1 \"h\" \"\" 1 \"h\" 0 1 4 5", ZUKE_EVENT_FORMAT,
         "JOB_RESIZE 50 offset[69:3] trigger"},
        {"\"JOB_RESIZE_RELEASE\" \"10.108\" 50 1 0 1 0 0 \"u\" \"\" 1 \"h\" \"no braces\" 3 0", ZUKE_EVENT_FORMAT,
         nullptr},
    };
    for (const auto &c : cases) {
        eventRec rec;
        testsupport::LogCapture log;
        EXPECT_EQ(readLine(c.line, &rec), -1) << c.line;
        EXPECT_EQ(zukerrno, c.rc) << c.line;
        // A case with a null message checks only the result and the error number.
        if (c.msg != nullptr) {
            EXPECT_STREQ(zukEventErrMsg, c.msg) << c.line;
        }
        // A count of -1 ends as ZUKE_NO_MEM and not as a format error. The count must be back at
        // 0, or a release would walk an array that was not allocated.
        if (c.rc == ZUKE_NO_MEM) {
            EXPECT_EQ(rec.typeData.jobResizeNotifyStartLog.numResizeHosts, 0);
        }
        // The line promises two hosts but the second lacks its closing quote. The count is cut
        // from 2 to the one host that was read, so it matches what the release below has to free.
        if (c.line.find("hB") != std::string::npos) {
            EXPECT_EQ(rec.typeData.jobResizeNotifyStartLog.numResizeHosts, 1);
        }
        // A failed read can leave hosts and strings in the record, so the caller releases it after
        // a failure as well.
        freeLogRec(&rec);
    }
    // A user name of 59 characters fits.
    eventRec rec;
    // This is the exact limit: the same field with 60 characters is among the refused lines above.
    std::string line = "\"JOB_RESIZE\" \"10.108\" 50 1 0 0 0 \"" + std::string(59, 'u') + "\" 1 2 3 1 \"h\" 1 \"h\" \"\" 1 \"h\" 0 0";
    EXPECT_EQ(readLine(line, &rec), 0) << zukEventErrMsg;
    freeLogRec(&rec);
}


// A heap string leaves the cursor on the blank after its closing quote:
// the field after it that fails is told at that column.
TEST(EventResize, FieldAfterAHeapStringToldAtItsBlank)
{
    // The x is no number, so the field it stands for fails. In the JOB_RESIZE_CANCEL line the
    // closing quote of "u" is column 41, the blank 42 and the x 43, and the message must say 42.
    static const struct {
        const char *line, *msg;
    } cases[] = {
        {"\"JOB_RESIZE_RELEASE\" \"10.108\" 50 1 0 1 0 0 \"u\" \"cmd\" x",
         "JOB_RESIZE_RELEASE 50 offset[53:1]: numResizeHosts"},
        {"\"JOB_RESIZE_RELEASE\" \"10.108\" 50 1 0 1 0 0 \"u\" \"\" 1 \"h\" \"\" x",
         "JOB_RESIZE_RELEASE 50 offset[59:1] nextStatusNo"},
        {"\"JOB_RESIZE_CANCEL\" \"10.108\" 50 1 0 0 \"u\" x", "JOB_RESIZE_CANCEL 50 offset[42:1] nextStatusNo"},
    };
    for (const auto &c : cases) {
        eventRec rec;
        EXPECT_EQ(readLine(c.line, &rec), -1) << c.line;
        EXPECT_STREQ(zukEventErrMsg, c.msg) << c.line;
        freeLogRec(&rec);
    }
}
TEST(EventResize, OldLinesAndOptionalSlots)
{
    // The record has no initialiser, so the nulls and zeros expected below have to come from the
    // reading and not from the declaration.
    eventRec rec;
    // 9.1: the line ends after the resize hosts whatever follows.
    ASSERT_EQ(readLine("\"JOB_RESIZE\" \"9.1\" 50 1 0 0 0 \"u\" 1 2 3 1 \"h\" 1 \"h\" junk", &rec), 0);
    // The reference stays good across the release and the next read, because both work on the same
    // rec object.
    const jobResizeLog &r = rec.typeData.jobResizeLog;
    EXPECT_EQ(r.allocSlots, nullptr);
    EXPECT_EQ(r.numAllocSlots, 0);
    EXPECT_EQ(r.hasTrigger, 0);
    EXPECT_EQ(r.trigger, nullptr);
    freeLogRec(&rec);
    // No resize slots is valid; then the trigger.
    ASSERT_EQ(readLine("\"JOB_RESIZE\" \"9.13\" 50 1 0 0 0 \"u\" 1 2 3 1 \"h\" 1 \"h\" \"\" 1 \"2*h\" 0 1 4 5 6", &rec),
              0)
        << zukEventErrMsg;
    // One written entry, "2*h", gives two slots. The 0 after it is the number of resize slots, the
    // 1 says that a trigger follows, and 4 5 6 are its values.
    EXPECT_EQ(r.numAllocSlots, 2);
    EXPECT_EQ(r.resizeSlots, nullptr);
    ASSERT_NE(r.trigger, nullptr);
    EXPECT_EQ(r.trigger->value[2], 6);
    freeLogRec(&rec);
    // A release without slots keeps the count as read.
    for (const char *count : {"0", "-2"}) {
        // Zero is valid here, while JOB_RESIZE_NOTIFY_START and JOB_RESIZE refuse a zero count of
        // their own.
        std::string line = std::string("\"JOB_RESIZE_RELEASE\" \"9.13\" 50 1 0 1 0 0 \"u\" \"\" 1 \"h\" \"\" 3 ") + count;
        ASSERT_EQ(readLine(line, &rec), 0) << zukEventErrMsg;
        EXPECT_EQ(rec.typeData.jobResizeReleaseLog.numResizeHosts4Slots, atoi(count));
        // With -2 the count and the null array do not match, so code that walks these slots must
        // test for a count above zero, and freeLogRec has to accept the pair.
        EXPECT_EQ(rec.typeData.jobResizeReleaseLog.resizeHosts4Slots, nullptr);
        freeLogRec(&rec);
    }
    // At 9.1 a release line ends after its hosts: the x is not read and so is no error.
    ASSERT_EQ(readLine("\"JOB_RESIZE_RELEASE\" \"9.1\" 50 1 0 1 0 0 \"u\" \"\" 1 \"h\" x", &rec), 0);
    EXPECT_EQ(rec.typeData.jobResizeReleaseLog.nextStatusNo, -1);
    freeLogRec(&rec);
}

TEST(EventResize, WrittenLines)
{
    // The records below point into these local arrays, and one host string is used several times
    // over. They must not be passed to freeLogRec.
    char h[] = "h", a[] = "a", user[] = "u", cmd[] = "c";
    char *four[] = {h, h, h, h};
    // The flag folds repeated hosts when writing: the four allocated slots become one entry, 1
    // "4*h".
    setExtensionFlags(EXTENSION_SHORT_EVENTFILE);
    eventRec rec = blankRecord(EVENT_JOB_RESIZE);
    jobResizeLog &r = rec.typeData.jobResizeLog;
    r.jobId = 1234;
    snprintf(r.userName, sizeof(r.userName), "u");
    r.numExecHosts = 1;
    r.execHosts = four;
    r.numResizeHosts = 1;
    r.resizeHosts = four;
    r.numAllocSlots = 4;
    r.allocSlots = four;
    EXPECT_EQ(writeLine(&rec),
              "\"JOB_RESIZE\" \"10.108\" 1000 1234 0 0 0 \"u\" 0 0 0 1 \"h\" 1 \"h\" \"\" 1 \"4*h\" 0 0\n");
    r.hasTrigger = 1;
    // By the whole-line rule a missing trigger leaves nothing.
    EXPECT_EQ(writeLine(&rec), "(failed)");
    EXPECT_EQ(zukerrno, ZUKE_SYS_CALL);
    // The flag outlives the record, so it is cleared before the next one is written. The release
    // line below then lists its two equal hosts singly, as 2 "h" "h".
    setExtensionFlags(0);

    eventRec rel = blankRecord(EVENT_JOB_RESIZE_RELEASE);
    jobResizeReleaseLog &l = rel.typeData.jobResizeReleaseLog;
    l.jobId = 7;
    l.userName = user;
    l.resizeNotifyCmd = cmd;
    l.numResizeHosts = 2;
    l.resizeHosts = four;
    l.nextStatusNo = 3;
    l.numResizeHosts4Slots = 1;
    char *one[] = {a};
    l.resizeHosts4Slots = one;
    EXPECT_EQ(writeLine(&rel), "\"JOB_RESIZE_RELEASE\" \"10.108\" 1000 7 0 0 0 0 \"u\" \"c\" 2 \"h\" \"h\" \"\" 3 1 \"a\"\n");
    // A null user name makes the whole write fail; it is not written as an empty string.
    l.userName = nullptr;
    EXPECT_EQ(writeLine(&rel), "(failed)");
}

// Each type written, read back and written again gives the same bytes.
TEST(EventResize, RoundTripsAtTheNewestVersion)
{
    // Quotes inside a string are doubled on the line, so the command notify "x" stands there as
    // "notify ""x""" and must come back doubled.
    const char *lines[] = {
        "\"JOB_RESIZE_NOTIFY_START\" \"10.108\" 50 1234 2 7 2 \"hA\" \"hB\" 11 12 1 \"s1\"\n",
        "\"JOB_RESIZE_NOTIFY_ACCEPT\" \"10.108\" 50 1 2 7 300 301 0 99\n",
        "\"JOB_RESIZE_NOTIFY_DONE\" \"10.108\" 50 1 2 7 4 99\n",
        "\"JOB_RESIZE_REQUEST\" \"10.108\" 50 1 2 3 500 \"u\" \"notify \"\"x\"\"\" 2 8 9\n",
        "\"JOB_RESIZE_RELEASE\" \"10.108\" 50 1 2 3 4 500 \"u\" \"\" 1 \"h\" \"\" 3 2 \"a\" \"b\"\n",
        "\"JOB_RESIZE_CANCEL\" \"10.108\" 50 1 2 500 \"u\" 9\n",
        "\"JOB_RESIZE\" \"10.108\" 50 1 2 3 500 \"u\" 1 2 3 2 \"a\" \"b\" 1 \"b\" \"\" 2 \"a\" \"b\" 1 \"b\" 1 4 5 6\n",
        // With the allocation's affinity text.
        "\"JOB_RESIZE_RELEASE\" \"10.108\" 50 1 2 3 4 500 \"u\" \"\" 1 \"h\" \"{c;1;[100.00;h(0;/0/1:c:o:0;)]}\" 3 2 \"a\" \"b\"\n",
        "\"JOB_RESIZE\" \"10.108\" 50 1 2 3 500 \"u\" 1 2 3 2 \"a\" \"b\" 1 \"b\" \"{c;1;[100.00;b(0;/0/1:c:o:0;)]}\" 2 \"a\" \"b\" 1 \"b\" 1 4 5 6\n",
    };
    for (const char *line : lines) {
        std::string text(line);
        eventRec rec;
        // The reader gets the line without its newline; the writer puts it back, so the comparison
        // is with the full text.
        ASSERT_EQ(readLine(text.substr(0, text.size() - 1), &rec), 0) << line << zukEventErrMsg;
        EXPECT_EQ(writeLine(&rec), text);
        eventRec copy{};
        ASSERT_EQ(cpEventRecord(&copy, &rec), 0) << line;
        // The original is released before the copy is written, so a pointer shared by the two
        // would show up here.
        freeLogRec(&rec);
        EXPECT_EQ(writeLine(&copy), text);
        freeLogRec(&copy);
    }
}

TEST(EventResize, CopiesAndReadsUnderEachAllocationFailure)
{
    // JOB_RESIZE_NOTIFY_ACCEPT and JOB_RESIZE_NOTIFY_DONE are not listed, as their lines hold
    // nothing but numbers after the header. "2*hA" brings in the expansion of a repeated host, and
    // the last line the affinity text.
    const char *lines[] = {
        "\"JOB_RESIZE_NOTIFY_START\" \"10.108\" 50 1234 2 7 2 \"2*hA\" \"hB\" 11 12 1 \"s1\"",
        "\"JOB_RESIZE_REQUEST\" \"10.108\" 50 1 2 3 500 \"u\" \"c\" 2 8 9",
        "\"JOB_RESIZE_RELEASE\" \"10.108\" 50 1 2 3 4 500 \"u\" \"\" 1 \"h\" \"\" 3 2 \"a\" \"b\"",
        "\"JOB_RESIZE_CANCEL\" \"10.108\" 50 1 2 500 \"u\" 9",
        "\"JOB_RESIZE\" \"10.108\" 50 1 2 3 500 \"u\" 1 2 3 2 \"a\" \"b\" 1 \"b\" \"\" 2 \"a\" \"b\" 1 \"b\" 1 4 5 6",
        "\"JOB_RESIZE_RELEASE\" \"10.108\" 50 1 2 3 4 500 \"u\" \"\" 1 \"h\" \"{c;1;[100.00;h(0;/0/1:c:o:0;)]}\" 3 2 \"a\" \"b\"",
    };
    for (const char *line : lines)
        evlines::readAndCopyUnderEachFailure(line);
}

}  // namespace
