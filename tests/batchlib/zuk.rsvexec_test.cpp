/*
 * Checks the parser for texts of the form events=command, where an event is pre or post with an
 * optional shift in brackets. Accepted texts are parsed, compared field by field, duplicated with
 * zuk_dupRsvExecCmd and released with zuk_freeRsvExecCmd. Refused texts must leave the output
 * pointer null. The parser returns its error code directly, whereas the duplicate function reports
 * through zukerrno.
 */
#include <gtest/gtest.h>

#include <string>

#include "zuk.rsv.h"

namespace {

// An expected event: type is 1 for pre and 2 for post, and value counts only when has is true.
struct Shift {
    int type;
    bool has;
    int value;
};

TEST(RsvExec, ParsesEventsAndCommand)
{
    struct Case {
        const char *text;
        const char *cmd;
        std::vector<Shift> events;
    } cases[] = {
        {"pre=/bin/true", "/bin/true", {{1, false, 0}}},
        {"pre[shift=-10],post[ shift = 5 ]=cmd", "cmd", {{1, true, -10}, {2, true, 5}}},
        {"post = cmd with blanks", "cmd with blanks", {{2, false, 0}}},
        {"pre,pre=cmd", "cmd", {{1, false, 0}, {1, false, 0}}},
    };
    // Blanks around names, brackets and the equals sign are dropped, blanks inside the command
    // stay, and a repeated event is kept twice.
    for (const Case &c : cases) {
        struct rsvExecCmd *cmd = NULL;
        ASSERT_EQ(zuk_parseRsvExecOption(c.text, &cmd), 0) << c.text;
        ASSERT_NE(cmd, nullptr);
        EXPECT_STREQ(cmd->cmd, c.cmd);
        ASSERT_EQ(cmd->numEvents, (int)c.events.size()) << c.text;
        for (size_t i = 0; i < c.events.size(); i++) {
            EXPECT_EQ(cmd->events[i].type, c.events[i].type) << c.text;
            EXPECT_EQ(cmd->events[i].hasShift, c.events[i].has ? 1 : 0) << c.text;
            // The shift is held by pointer, which stays null when the text gives none, so hasShift
            // must be checked before reading it.
            if (c.events[i].has)
                EXPECT_EQ(*cmd->events[i].shift, c.events[i].value) << c.text;
            else
                EXPECT_EQ(cmd->events[i].shift, nullptr);
        }
        // The original is still read and released after the copy, so the copy needs its own
        // command text and shifts.
        struct rsvExecCmd *copy = zuk_dupRsvExecCmd(cmd);
        ASSERT_NE(copy, nullptr);
        EXPECT_STREQ(copy->cmd, c.cmd);
        ASSERT_EQ(copy->numEvents, cmd->numEvents);
        for (int i = 0; i < copy->numEvents; i++) {
            if (copy->events[i].hasShift) {
                EXPECT_EQ(*copy->events[i].shift, *cmd->events[i].shift);
            }
        }
        EXPECT_EQ(zuk_freeRsvExecCmd(&copy), 0);
        EXPECT_EQ(copy, nullptr);
        EXPECT_EQ(zuk_freeRsvExecCmd(&cmd), 0);
    }
}

TEST(RsvExec, RefusesBadText)
{
    // A second equals sign is refused even inside the command. So is a shift of 2147483647,
    // although it fits a 32-bit int; -2147483646 is accepted below.
    const char *bad[] = {"pre=",         "cmd",          "PRE=cmd",         "pre,=cmd",
                         "pre[shift=x]=cmd", "pre[shft=1]=cmd", "pre[shift=1=cmd", "pre=a=b",
                         "pre[shift=2147483647]=c", "pre[shift=1 x]=c", "pre[shift=]=c", "pre post=c"};
    for (const char *text : bad) {
        struct rsvExecCmd *cmd = NULL;
        EXPECT_EQ(zuk_parseRsvExecOption(text, &cmd), ZUKE_RSV_EXEC_SYNTAX) << text;
        EXPECT_EQ(cmd, nullptr);
    }
    struct rsvExecCmd *cmd = NULL;
    // A null text means no command was asked for: success, with the output left null.
    EXPECT_EQ(zuk_parseRsvExecOption(NULL, &cmd), 0);
    EXPECT_EQ(cmd, nullptr);
    EXPECT_EQ(zuk_parseRsvExecOption("pre=x", NULL), ZUKE_ZOLIB);
    ASSERT_EQ(zuk_parseRsvExecOption("pre[shift=-2147483646]=x", &cmd), 0);
    EXPECT_EQ(*cmd->events[0].shift, -2147483646);
    struct rsvExecCmd *held = cmd;
    // An output pointer that already holds a command is refused and left alone, so the held
    // command is not lost. Callers must start from null.
    EXPECT_EQ(zuk_parseRsvExecOption("post=y", &cmd), ZUKE_ZOLIB);
    EXPECT_EQ(cmd, held);

    // A shifted event of an unknown type is neither copied nor released.
    cmd->events[0].type = 9;
    zukerrno = 0;
    EXPECT_EQ(zuk_dupRsvExecCmd(cmd), nullptr);
    EXPECT_EQ(zukerrno, ZUKE_RSV_EXEC_EVENT);
    // The failed release keeps cmd intact, which is why restoring the type lets the next call free
    // it.
    EXPECT_EQ(zuk_freeRsvExecCmd(&cmd), -1);
    cmd->events[0].type = RSV_ACTION_PRE;
    EXPECT_EQ(zuk_freeRsvExecCmd(&cmd), 0);
    EXPECT_EQ(zuk_freeRsvExecCmd(NULL), 0);
}

}  // namespace
