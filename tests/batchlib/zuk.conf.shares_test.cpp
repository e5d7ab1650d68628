// Share lists: pair checks, reserved names, group expansion, the strict
// mode and a group's own shares.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "test_support.h"
#include "zo.h"
#include "zuk.conf.h"
#include "zuk.h"

using testsupport::LogCapture;

namespace {

using Entries = std::vector<std::pair<std::string, int>>;

// Parses a copy of list; the entries, or {"-1", errno} on failure.
Entries parse(const char *list, int flags, std::string *log = nullptr, char *msgBuf = nullptr)
{
    LogCapture capture;
    std::string text = list != nullptr ? list : "";
    char *copy = list != nullptr ? strdup(list) : nullptr;
    char **names = nullptr;
    int *shares = nullptr;
    int line = 7;
    int n = zuk_parseShares(copy, "zuk.users", &line, &names, &shares, " UserGroup", msgBuf, flags);
    Entries out;
    if (n < 0)
        out.push_back({"-1", zukerrno});
    for (int i = 0; i < n; i++) {
        out.push_back({names[i], shares[i]});
        free(names[i]);
    }
    if (n == 0) {
        EXPECT_EQ(names, nullptr);
        EXPECT_EQ(shares, nullptr);
    }
    free(names);
    free(shares);
    free(copy);
    if (log != nullptr)
        *log = capture.text();
    return out;
}

}  // namespace

TEST(ShareList, PairsAreCheckedAndRejectedPairsSkipped)
{
    struct Case {
        const char *list;
        int flags;
        Entries want;
        const char *message;  // a text the log must hold, or nullptr
    } cases[] = {
        {"[user1, 10] [user1, 5]", 0, {{"user1", 10}}, "User name <user1> cannot be specified more than once"},
        {"[a 5] [b, 2]", 0, {{"b", 2}}, "Bad share definition <[a 5]> - expecting ',' but got none"},
        {"[a 5]", 0, {}, "Bad share definition <[a 5]> - expecting ',' but got none"},
        {"[others, 5]", 0, {}, "Bad share definition as a singleton [others, 5] results, ignored"},
        {"[others, 5]", 0x80, {{"others", 5}}, nullptr},
        {"[a, 0] [b, 2147483647] [c, 1] [d, 2147483646]", 0, {{"c", 1}, {"d", 2147483646}},
         "Share value <2147483647> is not a positive integer between 1 and 2147483646; ignored"},
        {"[a, 5x]", 0, {}, "Share value <5x> is not a positive integer"},
        {"   ", 0, {}, "expecting '[' but got none"},
        {"[a, 1] junk", 0, {{"a", 1}}, "Bad share definition <junk> - expecting '[' but got none"},
        {"[others, 1] [default, 2] [a, 3]", 0, {{"others", 1}, {"a", 3}}, "<others> or <default> is multiply defined; ignoring <default>"},
        {"[others, 1] [default, 2]", 0x400, {{"others", 1}, {"default", 2}}, nullptr},
        {"[a, 1] [b, 2", 0, {{"a", 1}}, "Bad share definition <[b, 2> - unmatched [; ignored"},
        {"[a, ] [b, 2]", 0, {}, "Bad share definition <[a, ]> - define one user share for each user."},
        {"[user1@, 10]", 0, {{"user1", 10}}, "Name <user1@> in [user, share] is not a user group name."},
        {"[user1@, 10]", 0x400, {{"user1@", 10}}, "is not a user group name"},
    };
    for (const Case &c : cases) {
        std::string log;
        EXPECT_EQ(parse(c.list, c.flags, &log), c.want) << c.list;
        if (c.message != nullptr) {
            EXPECT_NE(log.find(c.message), std::string::npos) << c.list << "\n" << log;
        }
    }
}

TEST(ShareList, TrailingBlanksAreNoTextAndMessagesNameTheFile)
{
    std::string log;
    EXPECT_EQ(parse("[a, 1]   ", 0, &log), (Entries{{"a", 1}}));
    EXPECT_EQ(log, "");
    parse("[a 5]", 0, &log);
    EXPECT_NE(log.find("zuk_parseShares: File zuk.users UserGroup at line 7: "), std::string::npos) << log;
}

TEST(ShareList, EmptyListMeansEveryoneByDefault)
{
    for (const char *list : {(const char *)nullptr, ""}) {
        defaultShareAcct = 0;
        std::string log;
        EXPECT_EQ(parse(list, 0, &log), (Entries{{"default", 1}}));
        EXPECT_EQ(defaultShareAcct, 1);
        EXPECT_NE(log.find("USER_SHARES not specified"), std::string::npos);
        parse(list, 0x200, &log);
        EXPECT_EQ(log.find("USER_SHARES not specified"), std::string::npos);
    }
    char msg[LIC_MSG_LEN] = "";
    EXPECT_EQ(parse(nullptr, 0x120, nullptr, msg), (Entries{{"-1", ZUKE_NO_MEM}}));
    EXPECT_NE(strstr(msg, "Missing a valid value for keyword <FAIRSHARE>"), nullptr) << msg;
}

TEST(ShareList, StrictModeFailsOnTheFirstRejection)
{
    for (const char *list : {"[a, 2147483647]", "[a, 1] [a, 2]", "[a 5]", "[a, 1] [b, 1"}) {
        EXPECT_EQ(parse(list, 0x820), (Entries{{"-1", ZUKE_NO_MEM}})) << list;
    }
    EXPECT_EQ(parse("[a, 1] [b, 2]", 0x820), (Entries{{"a", 1}, {"b", 2}}));
    // with names checked, an unknown name fails the strict call as well
    char msg[LIC_MSG_LEN] = "";
    EXPECT_EQ(parse("[nosuchuser61, 1]", 0x20, nullptr, msg), (Entries{{"-1", ZUKE_NO_MEM}}));
    EXPECT_NE(strstr(msg, "Unknown name <nosuchuser61> in [user, share]"), nullptr) << msg;
}

TEST(ShareList, CheckOnlyModeCollectsNothing)
{
    std::string log;
    EXPECT_EQ(parse("[a, 1] [a, 2]", 0x40, &log), Entries{});
    EXPECT_NE(log.find("cannot be specified more than once"), std::string::npos);
}

TEST(ShareList, LongPairIsCutInMessages)
{
    std::string list = "[a," + std::string(1100, ' ') + "]";
    std::string log;
    parse(list.c_str(), 0, &log);
    std::string shown = "<" + list.substr(0, 1018) + "...]>";
    EXPECT_NE(log.find(shown), std::string::npos);
}

TEST(ShareList, GroupPairsExpandIntoMembers)
{
    freeWorkUser(1);
    struct groupInfoEnt *g = addGroup(usergroups, "grp", &numofugroups, 0);
    ASSERT_NE(g, nullptr);
    g->memberList = strdup("u1 u2 u3");
    // without 0x2 a group pair stays one entry
    EXPECT_EQ(parse("[grp@, 3]", 0), (Entries{{"grp@", 3}}));
    // a member listed singly keeps its own value; two group pairs both count
    EXPECT_EQ(parse("[u2, 7] [grp@, 3]", 0x802), (Entries{{"u2", 7}, {"u1", 3}, {"u3", 3}}));
    struct groupInfoEnt *h = addGroup(usergroups, "grp2", &numofugroups, 0);
    ASSERT_NE(h, nullptr);
    h->memberList = strdup("u3 u4");
    EXPECT_EQ(parse("[grp@, 3] [grp2@, 4]", 0x802), (Entries{{"u1", 3}, {"u2", 3}, {"u3", 3}, {"u3", 4}, {"u4", 4}}));
    // a group carrying the removal mark is no group
    g->options |= GRP_REMOVED;
    std::string log;
    EXPECT_EQ(parse("[grp@, 3]", 0x802, &log), (Entries{{"grp", 3}}));
    EXPECT_NE(log.find("is not a user group name"), std::string::npos);
    freeWorkUser(1);
}

TEST(ShareList, GroupSharesRefuseTheGroupItself)
{
    struct groupInfoEnt grp;
    initGroupInfo(&grp);
    grp.group = strdup("g1");
    int line = 3;
    char ok[] = "[a, 2] [b, 3]";
    EXPECT_EQ(doUserShares(&grp, ok, &line, 0), 1);
    ASSERT_EQ(grp.numUserShares, 2);
    EXPECT_STREQ(grp.userShares[1].user, "b");
    EXPECT_EQ(grp.userShares[1].shares, 3);
    freeGroupInfo(&grp);

    initGroupInfo(&grp);
    grp.group = strdup("g1");
    char self[] = "[a, 2] [g1, 5]";
    LogCapture capture;
    EXPECT_EQ(doUserShares(&grp, self, &line, 0), 0);
    EXPECT_EQ(zukerrno, ZUKE_CONF_WARNING);
    EXPECT_EQ(grp.numUserShares, 0);
    EXPECT_EQ(grp.userShares, nullptr);
    EXPECT_NE(capture.text().find("doUserGroupShares(): Recursive user group(g1) reference in user share definition,ignored."),
              std::string::npos);
    freeGroupInfo(&grp);
}
