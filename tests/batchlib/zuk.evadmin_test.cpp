// The cluster records of the event log: master daemon start and stop,
// queue, host and host-group control, closure locks, host power, load
// index names and service partition slots: gates, user-name lookups,
// failure texts, written lines and round trips.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <sstream>
#include <string>

#include "alloc_fail.h"
#include "event_lines.h"
#include "test_support.h"
#include "zuk.h"

using evlines::blankRecord;
using evlines::readLine;
using evlines::writeLine;

namespace {

TEST(EventQueueCtrl, GatesByVersion)
{
    // The name expected for uid 0 is asked of the system, because the reader's lookup gives
    // whatever the account database holds there. Only the first line of the answer is kept.
    std::string root = testsupport::run("getent passwd 0 | cut -d: -f1");
    root = root.substr(0, root.find('\n'));
    struct {
        const char *ver;
        int uid;
        std::string user, msg;
    } cases[] = {
        {"4.0", 0, root, ""}, {"4.1", 0, "ann", ""}, {"5.0", 0, "ann", ""}, {"6.0", 0, "ann", "m \"x\""},
    };
    for (const auto &c : cases) {
        std::string line = std::string("\"QUEUE_CTRL\" \"") + c.ver + "\" 50 3 \"normal\" 0 \"ann\" \"m \"\"x\"\"\"";
        eventRec rec;
        ASSERT_EQ(readLine(line, &rec), 0) << c.ver << ": " << zukEventErrMsg;
        const queueCtrlLog &q = rec.typeData.queueCtrlLog;
        EXPECT_EQ(q.opCode, 3);
        EXPECT_STREQ(q.queue, "normal");
        EXPECT_EQ(q.userId, c.uid);
        EXPECT_EQ(q.userName, c.user) << c.ver;
        EXPECT_EQ(q.message, c.msg) << c.ver;
    }
    // Below 2.2 the id is -1 and its name cannot be found.
    testsupport::spendLogRepeats();
    testsupport::LogCapture log;
    eventRec rec;
    // The 0 in this line is not taken as the id. The read fails as a library error and not a
    // format error, because the fault lies in the lookup and not in the text.
    EXPECT_EQ(readLine("\"QUEUE_CTRL\" \"2.1\" 50 3 \"normal\" 0 \"ann\"", &rec), -1);
    EXPECT_EQ(zukerrno, ZUKE_ZOLIB);
    EXPECT_EQ(rec.typeData.queueCtrlLog.userId, -1);
    std::string text = log.text();
    EXPECT_NE(text.find("readQueueCtrl: getZORUserByUid_() failed."), std::string::npos) << text;
}

// The lengths sit on each side of a limit that leaves room for the ending null: a queue name of 59
// characters fits and 60 does not, a message of 511 fits and 512 does not. An empty queue or user
// name is refused, but an empty host is accepted.
TEST(EventQueueCtrl, NamesAndFailureTexts)
{
    struct {
        std::string line;
        int rc;
        const char *msg;
    } cases[] = {
        {"\"QUEUE_CTRL\" \"10.108\" 50 3 \"" + std::string(59, 'q') + "\" 0 \"ann\" \"\"", 0, nullptr},
        {"\"QUEUE_CTRL\" \"10.108\" 50 3 \"" + std::string(60, 'q') + "\" 0 \"ann\" \"\"", ZUKE_EVENT_FORMAT,
         nullptr},
        {"\"QUEUE_CTRL\" \"10.108\" 50 3 \"\" 0 \"ann\" \"\"", ZUKE_EVENT_FORMAT, "QUEUE_CTRL 50 offset[31:1]: queue"},
        {"\"HOST_CTRL\" \"10.108\" 50 3 \"\" 0 \"ann\" \"\"", 0, nullptr},
        {"\"HOST_CTRL\" \"10.108\" 50 3 \"" + std::string(256, 'h') + "\" 0 \"ann\" \"\"", ZUKE_EVENT_FORMAT,
         nullptr},
        {"\"HOST_CTRL\" \"10.108\" 50 3 \"h\" 0 \"\" \"\"", ZUKE_EVENT_FORMAT, nullptr},
        {"\"HOST_CTRL\" \"10.108\" 50 3 \"h\" 0 \"ann\" \"" + std::string(511, 'm') + "\"", 0, nullptr},
        {"\"HOST_CTRL\" \"10.108\" 50 3 \"h\" 0 \"ann\" \"" + std::string(512, 'm') + "\"", ZUKE_EVENT_FORMAT,
         nullptr},
        {"\"HOST_CTRL\" \"10.108\" 50 x", ZUKE_EVENT_FORMAT, "HOST_CTRL 50 offset[25:1]: opCode"},
        {"\"EVENT_HGHOST_CTRL\" \"10.108\" 50 3 \"h\" \"" + std::string(256, 'g') + "\" 0 \"ann\" \"\"",
         ZUKE_EVENT_FORMAT, nullptr},
    };
    // A failed read returns just -1, so the table's rc is compared with zukerrno. For the empty
    // queue the reported column is 31, the start of the next field, since the empty text at column
    // 28 had already been consumed when it was refused.
    for (const auto &c : cases) {
        eventRec rec;
        EXPECT_EQ(readLine(c.line, &rec), c.rc ? -1 : 0) << c.line;
        if (c.rc != 0) {
            EXPECT_EQ(zukerrno, c.rc);
        }
        if (c.msg != nullptr) {
            EXPECT_STREQ(zukEventErrMsg, c.msg);
        }
    }
    eventRec rec;
    // This version reads without trouble, although QUEUE_CTRL at 2.1 fails on its user lookup. The
    // "msg" in the line is gated out, so the message is empty.
    ASSERT_EQ(readLine("\"EVENT_HGHOST_CTRL\" \"2.0\" 50 3 \"h\" \"\" 0 \"ann\" \"msg\"", &rec), 0);
    EXPECT_EQ(rec.typeData.eventHghostCtrlLog.userId, 0);
    EXPECT_STREQ(rec.typeData.eventHghostCtrlLog.message, "");
    // Records without owned data are not copied.
    eventRec dst = blankRecord(EVENT_HOST_CTRL);
    EXPECT_EQ(cpEventRecord(&dst, &rec), -1);
}

TEST(EventDaemon, StartDieAndLoadIndex)
{
    eventRec rec;
    // The cluster name holds at most 39 characters; the same line with 40 is refused below. An
    // empty master host name is accepted.
    ASSERT_EQ(readLine("\"KVD_START\" \"10.108\" 50 \"\" \"" + std::string(39, 'c') + "\" 12 4", &rec), 0);
    EXPECT_EQ(rec.typeData.kvdStartLog.numQueues, 4);
    EXPECT_EQ(readLine("\"KVD_START\" \"10.108\" 50 \"m\" \"" + std::string(40, 'c') + "\" 12 4", &rec), -1);
    EXPECT_EQ(readLine("\"KVD_START\" \"10.108\" 50 \"m\" \"c\" 12", &rec), -1);
    // The counts are read as one group that starts at column 33. The 12 is read and numQueues is
    // missing, so the second value is the one reported.
    EXPECT_STREQ(zukEventErrMsg, "KVD_START 50 offset[33:2]: numHosts numQueues");

    // KVD_DIE gains its last fields in two steps: at 5.0 both message and count are ignored, at
    // 9.1 only the message is kept, and at 9.111 the count is required, so a line that stops after
    // the message fails.
    ASSERT_EQ(readLine("\"KVD_DIE\" \"5.0\" 50 \"m\" 2 1 \"bye\" 7", &rec), 0);
    EXPECT_STREQ(rec.typeData.kvdDieLog.message, "");
    EXPECT_EQ(rec.typeData.kvdDieLog.numHostStautsLogs, 0);
    ASSERT_EQ(readLine("\"KVD_DIE\" \"9.1\" 50 \"m\" 2 1 \"bye\" 7", &rec), 0);
    EXPECT_STREQ(rec.typeData.kvdDieLog.message, "bye");
    EXPECT_EQ(rec.typeData.kvdDieLog.numHostStautsLogs, 0);
    EXPECT_EQ(readLine("\"KVD_DIE\" \"9.111\" 50 \"m\" 2 1 \"bye\"", &rec), -1);
    EXPECT_STREQ(zukEventErrMsg, "KVD_DIE 50 offset[35]: numHostStautsLogs");

    ASSERT_EQ(readLine("\"LOAD_INDEX\" \"10.108\" 50 0", &rec), 0);
    EXPECT_EQ(rec.typeData.loadIndexLog.nIdx, 0);
    // Three names are promised and two given. The record keeps the promised count of 3 with a null
    // third entry, so whoever walks the names after a failed read must expect nulls.
    EXPECT_EQ(readLine("\"LOAD_INDEX\" \"10.108\" 50 3 \"r15s\" \"r1m\"", &rec), -1);
    EXPECT_EQ(zukerrno, ZUKE_EVENT_FORMAT);
    EXPECT_NE(std::string(zukEventErrMsg).find("name[i]"), std::string::npos) << zukEventErrMsg;
    ASSERT_EQ(rec.typeData.loadIndexLog.nIdx, 3);
    EXPECT_STREQ(rec.typeData.loadIndexLog.name[1], "r1m");
    EXPECT_EQ(rec.typeData.loadIndexLog.name[2], nullptr);
    freeLogRec(&rec);
    // A negative count is reported as ZUKE_NO_MEM, not as a format error, and nIdx is left at 0 so
    // that no loop over the names uses the bad value.
    EXPECT_EQ(readLine("\"LOAD_INDEX\" \"10.108\" 50 -1", &rec), -1);
    EXPECT_EQ(zukerrno, ZUKE_NO_MEM);
    EXPECT_EQ(rec.typeData.loadIndexLog.nIdx, 0);

    // The load index names are copied with the record.
    eventRec src;
    ASSERT_EQ(readLine("\"LOAD_INDEX\" \"10.108\" 50 2 \"r15s\" \"u\"\"t\"", &src), 0);
    allocfail::eachFailure(
        [&] {
            // The copy starts zeroed and is released whether or not cpEventRecord succeeded, so a
            // copy that stopped between two names has to be releasable too.
            eventRec dst{};
            int rc = cpEventRecord(&dst, &src);
            EXPECT_EQ(rc, allocfail::hit() ? ZUKE_NO_MEM : 0);
            if (rc == 0) {
                EXPECT_STREQ(dst.typeData.loadIndexLog.name[1], "u\"t");
            }
            freeLogRec(&dst);
        },
        [](long) {});
    freeLogRec(&src);
}

TEST(EventHostLocks, LockIdsCountedAlone)
{
    eventRec rec;
    // With one lock id counted, the second is the host.
    ASSERT_EQ(readLine("\"HOST_CLOSURE_LOCK_ID_CTRL\" \"10.108\" 50 2 1 \"L1\" \"L2\" 500 \"ann\" \"\"", &rec), 0)
        << zukEventErrMsg;
    const host_closure_lock_id_log &l = rec.typeData.hclosureLockIdCtrl;
    EXPECT_STREQ(l.lockIds[0], "L1");
    EXPECT_STREQ(l.host, "L2");
    EXPECT_EQ(l.userId, 500);
    freeLogRec(&rec);
    // Unlike the name count of LOAD_INDEX, a negative lock count is no error here: it stays in the
    // record as read, no array is made, and the next field is taken as the host. Code that uses
    // numLockIds must therefore allow for values below 0.
    ASSERT_EQ(readLine("\"HOST_CLOSURE_LOCK_ID_CTRL\" \"2.0\" 50 2 -3 \"h\" 500 \"ann\" \"\"", &rec), 0);
    EXPECT_EQ(rec.typeData.hclosureLockIdCtrl.numLockIds, -3);
    EXPECT_EQ(rec.typeData.hclosureLockIdCtrl.lockIds, nullptr);
    // The line ends one id short. As with LOAD_INDEX, the count stays at the promised 2 and the
    // unread slot is null, which the release below has to cope with.
    EXPECT_EQ(readLine("\"HOST_CLOSURE_LOCK_ID_CTRL\" \"10.108\" 50 2 2 \"L1\"", &rec), -1);
    EXPECT_NE(std::string(zukEventErrMsg).find("lockIds"), std::string::npos) << zukEventErrMsg;
    EXPECT_EQ(rec.typeData.hclosureLockIdCtrl.numLockIds, 2);
    EXPECT_EQ(rec.typeData.hclosureLockIdCtrl.lockIds[1], nullptr);
    freeLogRec(&rec);
    // With a count of 0 the field after it is the host at once, so the first thing missing is
    // userId.
    EXPECT_EQ(readLine("\"HOST_CLOSURE_LOCK_ID_CTRL\" \"10.108\" 50 2 0 \"h\"", &rec), -1);
    EXPECT_NE(std::string(zukEventErrMsg).find("userId"), std::string::npos) << zukEventErrMsg;
    EXPECT_EQ(readLine("\"HOST_CLOSURE_LOCK_ID_CTRL\" \"10.108\" 50 2 0 \"h\" 1 \"\" \"\"", &rec), -1);
    EXPECT_NE(std::string(zukEventErrMsg).find("userName"), std::string::npos) << zukEventErrMsg;
}

TEST(EventHostPower, HostsAsWritten)
{
    // These strings and the array of pointers live on the stack, so this record must not be given
    // to freeLogRec; only the one read back is released.
    char h[] = "h", trig[] = "t", msg[] = "";
    char *three[] = {h, h, h};
    eventRec rec = blankRecord(EVENT_HOST_POWER_STATUS);
    hostPowerStatusLog &p = rec.typeData.hostPowerStatusLog;
    p.reqId = 1;
    p.status = 2;
    p.trigger = 3;
    p.triggerName = trig;
    p.message = msg;
    p.opCode = 4;
    p.numHosts = 3;
    p.hosts = three;
    // With this flag the writer folds a run of equal hosts into one entry: three times "h" becomes
    // a count of 1 and "3*h". The flag stays set until changed, so it is cleared before anything
    // else is written.
    setExtensionFlags(EXTENSION_SHORT_EVENTFILE);
    std::string line = writeLine(&rec);
    setExtensionFlags(0);
    EXPECT_EQ(line, "\"HOST_POWER_STATUS\" \"10.108\" 1000 1 2 3 \"t\" \"\" 4 1 \"3*h\"\n");
    // The reader keeps the compressed entry as it stands.
    eventRec back;
    ASSERT_EQ(readLine(line.substr(0, line.size() - 1), &back), 0) << zukEventErrMsg;
    ASSERT_EQ(back.typeData.hostPowerStatusLog.numHosts, 1);
    EXPECT_STREQ(back.typeData.hostPowerStatusLog.hosts[0], "3*h");
    EXPECT_STREQ(back.typeData.hostPowerStatusLog.message, "");
    freeLogRec(&back);
    EXPECT_EQ(back.typeData.hostPowerStatusLog.numHosts, 0);

    // Here the count shrinks to the hosts actually read, 2 of the promised 3, where LOAD_INDEX and
    // the lock ids keep the promised number.
    EXPECT_EQ(readLine("\"HOST_POWER_STATUS\" \"10.108\" 50 1 2 3 \"t\" \"\" 4 3 \"a\" \"b\"", &back), -1);
    EXPECT_STREQ(zukEventErrMsg, "HOST_POWER_STATUS 50 offset[57:1]: hosts[2]");
    EXPECT_EQ(back.typeData.hostPowerStatusLog.numHosts, 2);
    freeLogRec(&back);
    // A negative host count ends like a failed allocation and leaves the count at 0.
    EXPECT_EQ(readLine("\"HOST_POWER_STATUS\" \"10.108\" 50 1 2 3 \"t\" \"\" 4 -1", &back), -1);
    EXPECT_EQ(zukerrno, ZUKE_NO_MEM);
    EXPECT_EQ(back.typeData.hostPowerStatusLog.numHosts, 0);
    freeLogRec(&back);
}

TEST(EventCpuProfile, LentBeforeBorrowed)
{
    eventRec rec = blankRecord(EVENT_CPUPROFILE_STATUS);
    cpuProfileLog &c = rec.typeData.cpuprofileStatusLog;
    snprintf(c.servicePartition, sizeof(c.servicePartition), "sp");
    // Four different values make a swap visible. The line carries 8 6 7 3, so slotsLent comes
    // before slotsBorrowed whatever order the members are set in.
    c.slotsRequired = 8;
    c.slotsAllocated = 6;
    c.slotsBorrowed = 3;
    c.slotsLent = 7;
    EXPECT_EQ(writeLine(&rec), "\"CPUPROFILE_STATUS\" \"10.108\" 1000 \"sp\" 8 6 7 3\n");
    // The reader takes either one count or all four. A lone 8 is the required number and is copied
    // to slotsAllocated, with nothing lent or borrowed. Two counts are refused, though both values
    // are already in the record by then.
    struct {
        const char *counts;
        int rc, req, alloc, lent, borrowed;
    } cases[] = {
        {"8 6 2 1", 0, 8, 6, 2, 1},
        {"8", 0, 8, 8, 0, 0},
        {"8 6", ZUKE_EVENT_FORMAT, 8, 6, 0, 0},
    };
    for (const auto &k : cases) {
        eventRec back;
        int rc = readLine(std::string("\"CPUPROFILE_STATUS\" \"10.108\" 50 \"sp\" ") + k.counts, &back);
        EXPECT_EQ(rc, k.rc ? -1 : 0) << k.counts;
        const cpuProfileLog &b = back.typeData.cpuprofileStatusLog;
        EXPECT_EQ(b.slotsRequired, k.req);
        EXPECT_EQ(b.slotsAllocated, k.alloc);
        if (k.rc != 0) {
            // The group starts at column 38 and the third value is the first one missing, hence
            // 38:3.
            EXPECT_STREQ(zukEventErrMsg,
                         "CPUPROFILE_STATUS 50 offset[38:3]: slotsRequired slotsAllocated slotsLent slotsBorrowed");
            // After a failure the lent and borrowed members are not compared, so the zeros in that
            // table row claim nothing about them.
            continue;
        }
        EXPECT_EQ(b.slotsLent, k.lent);
        EXPECT_EQ(b.slotsBorrowed, k.borrowed);
    }
    eventRec back;
    EXPECT_EQ(readLine("\"CPUPROFILE_STATUS\" \"10.108\" 50 \"\" 8", &back), -1);
    EXPECT_NE(std::string(zukEventErrMsg).find("servicePartition"), std::string::npos);
}

// Each type written, read back and written again gives the same bytes.
TEST(EventAdmin, RoundTripsAtTheNewestVersion)
{
    // The lines are spelled exactly as the writer spells them, newline included, because the
    // comparison is byte for byte. Among them are a doubled quote, an empty host and a list of no
    // names.
    const char *lines[] = {
        "\"KVD_START\" \"10.108\" 50 \"master\" \"c1\" 12 4\n",
        "\"KVD_DIE\" \"10.108\" 50 \"master\" 2 1 \"b\"\"ye\" 7\n",
        "\"QUEUE_CTRL\" \"10.108\" 50 3 \"normal\" 500 \"ann\" \"closed\"\n",
        "\"HOST_CTRL\" \"10.108\" 50 3 \"\" 500 \"ann\" \"\"\n",
        "\"EVENT_HGHOST_CTRL\" \"10.108\" 50 3 \"h\" \"g\" 500 \"ann\" \"m\"\n",
        "\"HOST_CLOSURE_LOCK_ID_CTRL\" \"10.108\" 50 2 2 \"L1\" \"L2\" \"h\" 500 \"ann\" \"m\"\n",
        "\"HOST_POWER_STATUS\" \"10.108\" 50 1 2 3 \"t\" \"m\" 4 2 \"a\" \"b\"\n",
        "\"LOAD_INDEX\" \"10.108\" 50 3 \"r15s\" \"r1m\" \"ut\"\n",
        "\"LOAD_INDEX\" \"10.108\" 50 0\n",
        "\"CPUPROFILE_STATUS\" \"10.108\" 50 \"sp\" 8 6 7 3\n",
    };
    for (const char *line : lines) {
        std::string text(line);
        eventRec rec;
        ASSERT_EQ(readLine(text.substr(0, text.size() - 1), &rec), 0) << line << zukEventErrMsg;
        EXPECT_EQ(writeLine(&rec), text);
        freeLogRec(&rec);
    }
}

// The first three lines carry counted lists, so a failure can fall between two elements of a list
// as well as before or after it.
TEST(EventAdmin, ReadsAndCopiesUnderEachAllocationFailure)
{
    const char *lines[] = {
        "\"HOST_CLOSURE_LOCK_ID_CTRL\" \"10.108\" 50 2 2 \"L1\" \"L2\" \"h\" 500 \"ann\" \"m\"",
        "\"HOST_POWER_STATUS\" \"10.108\" 50 1 2 3 \"t\" \"m\" 4 2 \"a\" \"b\"",
        "\"LOAD_INDEX\" \"10.108\" 50 3 \"r15s\" \"r1m\" \"ut\"",
        "\"QUEUE_CTRL\" \"10.108\" 50 3 \"normal\" 500 \"ann\" \"closed\"",
    };
    for (const char *line : lines)
        evlines::readAndCopyUnderEachFailure(line);
}

// Lines of every gate version from the Python writer of the record
// layouts: read and written back, each gives the line the oracle's reader
// and newest writer give; at the newest version, the line itself.
TEST(EventRecordOracle, LinesOfEachGateVersionReadAndWrittenBack)
{
    int rows, same;
    evlines::oracleRoundTrips("record_oracle.py 51", &rows, &same);
    // The lower bounds keep the test from passing on little or no oracle output, where there would
    // be nothing to disagree about.
    EXPECT_GE(rows, 250);
    EXPECT_GE(same, 100);
}

}  // namespace
