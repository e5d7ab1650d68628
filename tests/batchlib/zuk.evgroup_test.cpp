// Calendar, job-group, event-file switch and reservation finish records:
// gates, defaults, failure texts, written lines, copies and the
// reservation record kept as an allocation of its own.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "alloc_fail.h"
#include "event_lines.h"
#include "zuk.h"

using evlines::blankRecord;
using evlines::readLine;
using evlines::writeLine;

namespace {

TEST(EventCalendar, UserIdBeforeOptions)
{
    char name[] = "cal", desc[] = "", expr[] = "*:*:*:0-6";
    eventRec rec = blankRecord(EVENT_CAL_DELETE);
    calendarLog &c = rec.typeData.calendarLog;
    c.options = 1;
    c.userId = 500;
    c.name = name;
    c.desc = desc;
    c.calExpr = expr;
    std::string line = writeLine(&rec);
    EXPECT_EQ(line, "\"CAL_DELETE\" \"10.108\" 1000 500 1 \"cal\" \"\" \"*:*:*:0-6\"\n");
    eventRec back;
    ASSERT_EQ(readLine(line.substr(0, line.size() - 1), &back), 0);
    EXPECT_EQ(back.typeData.calendarLog.userId, 500);
    EXPECT_EQ(back.typeData.calendarLog.options, 1);
    ASSERT_NE(back.typeData.calendarLog.desc, nullptr);
    EXPECT_STREQ(back.typeData.calendarLog.desc, "");
    freeLogRec(&back);
    EXPECT_EQ(readLine("\"CAL_NEW\" \"10.108\" 50 1001 3 \"cal\"", &back), -1);
    EXPECT_NE(std::string(zukEventErrMsg).find("desc"), std::string::npos) << zukEventErrMsg;
    EXPECT_STREQ(back.typeData.calendarLog.name, "cal");
    freeLogRec(&back);
    c.calExpr = nullptr;
    EXPECT_EQ(writeLine(&rec), "(failed)");
}

TEST(EventLogSwitch, BlankBeforeTheLineEnd)
{
    eventRec rec = blankRecord(EVENT_LOG_SWITCH);
    rec.typeData.logSwitchLog.lastJobId = 42;
    EXPECT_EQ(writeLine(&rec), "\"LOG_SWITCH\" \"10.108\" 1000 42 \n");
}

TEST(EventJobGroup, GatesAndDefaults)
{
    const char *head = "\" 50 500 1700000000 0 \"/g\" \"d\" \"ann\" \"\" \"\"";
    struct {
        const char *ver, *tail;
        int fromVantle, delOptions2;
        const char *sla;
        int maxJLimit, groupFlag;
    } cases[] = {
        {"3.1", " 9 9 \"s\" 9 9", 0, 0, "", INT_MAX, 1},
        {"4.0", " 9 8 \"s\" 9 9", 9, 8, "", INT_MAX, 1},
        {"7.0", " 9 8 \"s\" 7 9", 9, 8, "s", INT_MAX, 1},
        {"7.01", " 9 8 \"s\" 7 9", 9, 8, "s", INT_MAX, 1},
        {"7.02", " 9 8 \"s\" 7 9", 9, 8, "s", 7, 1},
        {"7.03", " 9 8 \"s\" 7 6", 9, 8, "s", 7, 6},
    };
    for (const auto &c : cases) {
        eventRec rec;
        std::string line = std::string("\"GRP_ADD\" \"") + c.ver + head + c.tail;
        ASSERT_EQ(readLine(line, &rec), 0) << c.ver << ": " << zukEventErrMsg;
        const jgrpNewLog &g = rec.typeData.grpAddLog;
        EXPECT_STREQ(g.groupSpec, "/g");
        EXPECT_STREQ(g.userName, "ann");
        EXPECT_EQ(g.fromVantle, c.fromVantle) << c.ver;
        EXPECT_EQ(g.delOptions2, c.delOptions2) << c.ver;
        ASSERT_NE(g.sla, nullptr);
        EXPECT_STREQ(g.sla, c.sla) << c.ver;
        EXPECT_EQ(g.maxJLimit, c.maxJLimit) << c.ver;
        EXPECT_EQ(g.groupFlag, c.groupFlag) << c.ver;
        freeLogRec(&rec);
    }
    // groupFlag has no text of its own: the reason stays as preset.
    eventRec rec;
    EXPECT_EQ(readLine(std::string("\"GRP_ADD\" \"8.0") + head + " 9 8 \"s\" 7", &rec), -1);
    EXPECT_STREQ(zukEventErrMsg, "GRP_ADD 50");
    freeLogRec(&rec);
    EXPECT_EQ(readLine("\"GRP_ADD\" \"10.108\" 50 500 1 0 \"/g\" \"d\" \"\" \"\" \"\" 0 0 \"\" 1 1", &rec), -1);
    EXPECT_NE(std::string(zukEventErrMsg).find("userName"), std::string::npos) << zukEventErrMsg;
    freeLogRec(&rec);
}

TEST(EventJobGroup, NewOwnerOfModifiedGroups)
{
    struct {
        const char *ver;
        int delOptions;
        int id;
        const char *owner;
    } cases[] = {{"10.1", 4, 77, "bob"}, {"10.1", 0, 0, ""}, {"9.1", 4, 0, ""}};
    for (const auto &c : cases) {
        eventRec rec;
        std::string line = std::string("\"GRP_MOD\" \"") + c.ver + "\" 50 500 1 " + std::to_string(c.delOptions) +
                           " \"/g\" \"d\" \"ann\" \"\" \"\" 0 0 \"\" 5 1 77 \"bob\"";
        ASSERT_EQ(readLine(line, &rec), 0) << line << zukEventErrMsg;
        EXPECT_EQ(rec.typeData.grpModLog.new_owner_id, c.id);
        EXPECT_STREQ(rec.typeData.grpModLog.new_owner_name, c.owner);
        freeLogRec(&rec);
    }
    eventRec rec;
    EXPECT_EQ(readLine("\"GRP_MOD\" \"10.1\" 50 500 1 4 \"/g\" \"d\" \"ann\" \"\" \"\" 0 0 \"\" 5 1 77 \"" +
                           std::string(60, 'b') + "\"",
                       &rec),
              -1);
    EXPECT_NE(std::string(zukEventErrMsg).find("new_owner_name"), std::string::npos);
    freeLogRec(&rec);
    // An empty new owner is written as an empty quoted string.
    ASSERT_EQ(readLine("\"GRP_MOD\" \"10.108\" 50 500 1 0 \"/g\" \"d\" \"ann\" \"\" \"\" 0 0 \"\" 5 1", &rec), 0);
    std::string line = writeLine(&rec);
    EXPECT_EQ(line.substr(line.size() - 6), " 0 \"\"\n");
    freeLogRec(&rec);
}

TEST(EventJobGroup, CtrlAndStatus)
{
    eventRec rec;
    EXPECT_EQ(readLine("\"GRP_STATUS\" \"10.108\" 50 \"/g\" 1", &rec), -1);
    EXPECT_STREQ(zukEventErrMsg, "GRP_STATUS 50 offset[30:2]: status oldStatus");
    freeLogRec(&rec);
    ASSERT_EQ(readLine("\"GRP_CTRL\" \"10.108\" 50 500 1 2 \"/g\" \"ann\"", &rec), 0);
    EXPECT_EQ(rec.typeData.grpCtrlLog.ctrlOp, 2);
    freeLogRec(&rec);
}

// Each type written, read back, copied and written again gives the same
// bytes; the copies own their data.
TEST(EventJobGroup, RoundTripsAndCopies)
{
    const char *lines[] = {
        "\"CAL_NEW\" \"10.108\" 50 1001 3 \"cal\" \"d\" \"e\"\n",
        "\"GRP_ADD\" \"10.108\" 50 500 1 2 \"/g\" \"d\" \"ann\" \"done(1)\" \"t\" 3 4 \"s\" 5 6\n",
        "\"GRP_MOD\" \"10.108\" 50 500 1 4 \"/g\" \"d\" \"ann\" \"\" \"\" 3 4 \"s\" 5 6 77 \"bob\"\n",
        "\"GRP_CTRL\" \"10.108\" 50 500 1 2 \"/g\" \"ann\"\n",
        "\"GRP_STATUS\" \"10.108\" 50 \"/g\" 1 2\n",
        "\"EVENT_ADRSV_FINISH\" \"10.108\" 50 1 2 500 \"r#1\" \"n\" \"w\" \"c\" 60 2 \"h1\" 3 \"h2\" 5 \"u\" \"x y\"\n",
    };
    for (const char *line : lines) {
        std::string text(line);
        eventRec rec;
        ASSERT_EQ(readLine(text.substr(0, text.size() - 1), &rec), 0) << line << zukEventErrMsg;
        EXPECT_EQ(writeLine(&rec), text);
        if (rec.type != EVENT_CAL_NEW && rec.type != EVENT_ADRSV_FINISH) {
            allocfail::eachFailure(
                [&] {
                    eventRec dst{};
                    int rc = cpEventRecord(&dst, &rec);
                    EXPECT_EQ(rc, allocfail::hit() ? ZUKE_NO_MEM : 0) << line;
                    if (rc == 0) {
                        EXPECT_EQ(writeLine(&dst), text);
                    }
                    freeLogRec(&dst);
                },
                [](long) {});
        }
        freeLogRec(&rec);
    }
}

TEST(EventRsvFinish, ResourcesAndOldLines)
{
    eventRec rec;
    ASSERT_EQ(readLine("\"EVENT_ADRSV_FINISH\" \"9.12\" 50 1 2 500 \"r#1\" \"n\" \"w\" \"c\" 60 2 \"r1\" 3 \"r2\" 5",
                       &rec),
              0)
        << zukEventErrMsg;
    const rsvFinishLog &r = rec.typeData.rsvFinishLog;
    EXPECT_STREQ(r.alloc[1].resName, "r2");
    EXPECT_EQ(r.alloc[1].count, 5);
    EXPECT_STREQ(r.rsvUnit, "");
    EXPECT_STREQ(r.users, "n");
    std::string line = writeLine(&rec);
    EXPECT_EQ(line, "\"EVENT_ADRSV_FINISH\" \"9.12\" 50 1 2 500 \"r#1\" \"n\" \"w\" \"c\" 60 2 \"r1\" 3 \"r2\" 5 \"\" \"n\"\n");
    freeLogRec(&rec);

    // No resources: " 0" after the duration, then the unit.
    ASSERT_EQ(readLine("\"EVENT_ADRSV_FINISH\" \"10.108\" 50 1 2 500 \"r\" \"n\" \"w\" \"c\" 60 0 \"u\" \"x\"", &rec), 0);
    EXPECT_EQ(writeLine(&rec), "\"EVENT_ADRSV_FINISH\" \"10.108\" 50 1 2 500 \"r\" \"n\" \"w\" \"c\" 60 0 \"u\" \"x\"\n");
    freeLogRec(&rec);
    ASSERT_EQ(readLine("\"EVENT_ADRSV_FINISH\" \"10.108\" 50 1 2 500 \"r\" \"n\" \"w\" \"c\" 60 -1 \"u\" \"x\"", &rec), 0);
    EXPECT_EQ(rec.typeData.rsvFinishLog.numReses, -1);
    EXPECT_EQ(rec.typeData.rsvFinishLog.alloc, nullptr);
    freeLogRec(&rec);
    EXPECT_EQ(readLine("\"EVENT_ADRSV_FINISH\" \"10.108\" 50 1 2 500 \"r\" \"n\" \"w\" \"c\" 60 2 \"r1\" 3 \"r2\" x",
                       &rec),
              -1);
    EXPECT_STREQ(zukEventErrMsg, "EVENT_ADRSV_FINISH 50 offset[74:1]: alloc[1].count");
    EXPECT_STREQ(rec.typeData.rsvFinishLog.alloc[1].resName, "r2");
    EXPECT_EQ(rec.typeData.rsvFinishLog.numReses, 2);
    freeLogRec(&rec);
}

TEST(EventRsvFinish, KeptAsARecordOfItsOwn)
{
    eventRec src;
    ASSERT_EQ(readLine("\"EVENT_ADRSV_FINISH\" \"10.108\" 50 1 2 500 \"r#1\" \"n\" \"w\" \"c\" 60 2 \"h1\" 3 \"h2\" 5 "
                       "\"u\" \"x y\"",
                       &src),
              0);
    std::string text = writeLine(&src);
    allocfail::eachFailure(
        [&] {
            eventRec *copy = zuk_dupRsvEventRec(&src);
            if (allocfail::hit()) {
                EXPECT_EQ(copy, nullptr);
                return;
            }
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(writeLine(copy), text);
            zuk_freeRsvEventRec(copy);
        },
        [](long) {});
    // NULL strings of the source become empty ones.
    free(src.typeData.rsvFinishLog.creator);
    src.typeData.rsvFinishLog.creator = nullptr;
    eventRec *copy = zuk_dupRsvEventRec(&src);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->typeData.rsvFinishLog.creator, "");
    zuk_freeRsvEventRec(copy);
    freeLogRec(&src);
    EXPECT_EQ(zuk_dupRsvEventRec(nullptr), nullptr);
    // Only reservation records are released.
    eventRec other = blankRecord(EVENT_JOB_NEW);
    zuk_freeRsvEventRec(&other);
}

}  // namespace
