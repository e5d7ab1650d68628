// Host attribute lines: the create time from the line, counted lists that
// take what follows when the count says so, and the failures named.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "event_lines.h"
#include "zuk.h"

using evlines::blankRecord;
using evlines::joined;
using evlines::readLine;
using evlines::writeLine;

namespace {

// One record is used for three lines in turn, so each is freed before the next is read into it.
TEST(EventAttr, CreateDeleteAndInfoReadBack)
{
    eventRec rec;
    std::string create = "\"ATTR_CREATE\" \"10.108\" 777 \"ann\" 2 \"a1\" \"a2\" 2 \"h\" \"h\" \"d\"\n";
    // With this flag the chunk writer folds equal names into forms such as "3*h"; attribute hosts
    // must still come out as "h" "h", so the line has to match exactly.
    setExtensionFlags(EXTENSION_SHORT_EVENTFILE);
    ASSERT_EQ(readLine(create, &rec), 0) << zukEventErrMsg;
    EXPECT_EQ(rec.typeData.attrInfoEntry.createTime, 777);
    EXPECT_EQ(joined(2, rec.typeData.attrInfoEntry.hosts), "h,h");
    EXPECT_EQ(writeLine(&rec), create);
    // The flag outlives the call that needed it, so it is put back before the later writes.
    setExtensionFlags(0);
    // A count without its array is written alone.
    for (int i = 0; i < 2; i++)
        free(rec.typeData.attrInfoEntry.attrs[i]);
    free(rec.typeData.attrInfoEntry.attrs);
    // The pointer is cleared but attrNum stays 2, so the writer puts out the 2 with no names
    // behind it, and the host count follows directly.
    rec.typeData.attrInfoEntry.attrs = nullptr;
    EXPECT_EQ(writeLine(&rec), "\"ATTR_CREATE\" \"10.108\" 777 \"ann\" 2 2 \"h\" \"h\" \"d\"\n");
    // The count is brought into line with the missing array before the record is released.
    rec.typeData.attrInfoEntry.attrNum = 0;
    freeLogRec(&rec);

    std::string del = "\"ATTR_DELETE\" \"10.108\" 5 \"ann\" 0 -1 \"\"\n";
    ASSERT_EQ(readLine(del, &rec), 0) << zukEventErrMsg;
    // The line's time is 5, yet a delete leaves the create time at 0; a create line takes it from
    // there.
    EXPECT_EQ(rec.typeData.attrInfoEntry.createTime, 0);
    // A count of -1 is kept as read, not turned into 0, so that the line is written back
    // unchanged.
    EXPECT_EQ(rec.typeData.attrInfoEntry.hostNum, -1);
    EXPECT_EQ(writeLine(&rec), del);
    freeLogRec(&rec);

    // Each user has a name, a description and a host list with its own count: ann has three hosts,
    // bob an empty description and one host.
    std::string info = "\"ATTR_INFO\" \"10.108\" 5 \"gpu\" 60 2 \"ann\" \"d1\" 3 \"h1\" \"h2\" \"h3\" "
                       "\"bob\" \"\" 1 \"h4\"\n";
    ASSERT_EQ(readLine(info, &rec), 0) << zukEventErrMsg;
    const attrInfo &a = rec.typeData.attrInfoLog;
    EXPECT_EQ(a.ttl, 60);
    ASSERT_EQ(a.uNum, 2);
    EXPECT_EQ(joined(a.uHostInfos[0].hostNum, a.uHostInfos[0].hosts), "h1,h2,h3");
    EXPECT_STREQ(a.uHostInfos[1].desc, "");
    EXPECT_EQ(writeLine(&rec), info);
    freeLogRec(&rec);
}

TEST(EventAttr, CountsRuleTheListsAndFailuresAreNamed)
{
    eventRec rec;
    // Two attributes counted, one given: the first host is taken as the second.
    ASSERT_EQ(readLine("\"ATTR_CREATE\" \"10.108\" 5 \"ann\" 2 \"a1\" \"h\" 1 \"h2\" \"d\"", &rec), 0)
        << zukEventErrMsg;
    // The count of 2 takes "a1" and "h"; the 1 that follows is then the host count, "h2" the host
    // and "d" the description, so the line reads without error.
    EXPECT_EQ(joined(2, rec.typeData.attrInfoEntry.attrs), "a1,h");
    freeLogRec(&rec);
    // The fault may be named later than where the line went wrong: with 3 hosts counted and two
    // given, "d" becomes the third host and it is the description that is missing. The 900000
    // users are refused at the count itself.
    struct {
        const char *line, *why;
    } bad[] = {
        {"\"ATTR_CREATE\" \"10.108\" 5 \"ann\" 0 3 \"h1\" \"h2\" \"d\"", "desc"},
        {"\"ATTR_CREATE\" \"10.108\" 5 \"ann\" 0 2 \"h1\"", "hosts[1]"},
        {"\"ATTR_CREATE\" \"10.108\" 5 \"ann\" x", "attrNum"},
        {"\"ATTR_DELETE\" \"10.108\" 5 \"ann\" 1 \"a", "attrs[i]"},
        {"\"ATTR_INFO\" \"10.108\" 5 \"gpu\" 60", "ttl uNum"},
        {"\"ATTR_INFO\" \"10.108\" 5 \"gpu\" 60 2 \"a\" \"d\" 0 \"b\" \"d\" x", "hostNum"},
        {"\"ATTR_INFO\" \"10.108\" 5 \"gpu\" 60 900000 \"a\"", "ttl uNum"},
    };
    for (const auto &b : bad) {
        EXPECT_NE(readLine(b.line, &rec), 0) << b.line;
        EXPECT_EQ(zukerrno, ZUKE_EVENT_FORMAT);
        EXPECT_NE(std::string(zukEventErrMsg).find(b.why), std::string::npos) << zukEventErrMsg;
        // The create time is set before the lists are read, so it holds even when the line fails.
        if (rec.type == EVENT_ATTR_CREATE) {
            EXPECT_EQ(rec.typeData.attrInfoEntry.createTime, 5);
        }
        freeLogRec(&rec);
    }
    ASSERT_NE(readLine("\"ATTR_CREATE\" \"10.108\" 5 \"ann\" 0 2 \"h1\"", &rec), 0);
    // Two hosts were counted but one was read; the count is cut to 1 so that freeing covers just
    // the names that exist.
    EXPECT_EQ(rec.typeData.attrInfoEntry.hostNum, 1);
    freeLogRec(&rec);
    // Two users with host lists of different lengths give nested allocations, so a failure can
    // fall inside the second user's list when the first is complete.
    evlines::readAndCopyUnderEachFailure(
        "\"ATTR_INFO\" \"10.108\" 5 \"gpu\" 60 2 \"a\" \"d\" 1 \"h\" \"b\" \"d\" 2 \"h\" \"i\"");
    evlines::readAndCopyUnderEachFailure("\"ATTR_CREATE\" \"10.108\" 5 \"ann\" 1 \"a\" 2 \"h\" \"i\" \"d\"");
}

}  // namespace
