// RUV_REQ texts: options bits, the stored text without quotes, and the
// error of each keyword.
#include <gtest/gtest.h>

#include <stdlib.h>

#include "zuk.h"

namespace {

// Owns the two strings the parser allocates in req and frees them at the end of the scope. A copy
// would free them twice, so parse fills the object by reference.
struct Parsed {
    int rc;
    ruvReq req;
    ~Parsed()
    {
        free(req.allocFlags);
        free(req.ruvReqStr);
    }
};

void parse(const char *text, Parsed &p)
{
    // free accepts the null pointers left here when the parser stores nothing.
    p.req = ruvReq{};
    p.rc = getRuvReqFromString(text, &p.req);
}

TEST(RuvReq, FullTextAndQuotes)
{
    Parsed p;
    parse("kib=y:step_cgroup=n:core_isolation=2:cn_mem=1024:alloc_flags=flagA flagB:smt=4", p);
    ASSERT_EQ(p.rc, 0);
    EXPECT_EQ(p.req.options, 0x4 | 0x40 | 0x2 | 0x80);
    EXPECT_EQ(p.req.coreIsolation, 2);
    EXPECT_EQ(p.req.cnMem, 1024);
    EXPECT_STREQ(p.req.allocFlags, "flagA flagB");
    EXPECT_EQ(p.req.smt, 4);

    Parsed q;
    // Outer blanks and quotes are dropped, the empty field between two colons is skipped, and
    // smt=0 still counts as given.
    parse("  \"kib=Y::smt=0\" ", q);
    ASSERT_EQ(q.rc, 0);
    EXPECT_EQ(q.req.options, 0x84);
    EXPECT_EQ(q.req.smt, 0);
    EXPECT_STREQ(q.req.ruvReqStr, "kib=Y::smt=0");

    Parsed blank;
    parse("   ", blank);
    EXPECT_EQ(blank.rc, 0);
    EXPECT_STREQ(blank.req.ruvReqStr, "");
    EXPECT_EQ(blank.req.options, 0);
}

TEST(RuvReq, ValuesAndErrors)
{
    // Keywords are case-sensitive, though the value Y was accepted above. cn_mem reads leading
    // digits, so 12abc gives 12, while smt refuses 2x.
    struct Case {
        const char *text;
        int rc;
        int options;
        int cnMem;
    } cases[] = {
        {"KIB=y", 782, 0, 0},
        {"kib=yes", 777, 0, 0},
        {"step_cgroup=x", 778, 0, 0},
        {"core_isolation=0", 0, 0x10, 0},
        {"core_isolation=7", 779, 0, 0},
        {"core_isolation=-1", 779, 0, 0},
        {"cn_mem=12abc", 0, 0, 12},
        {"cn_mem=0", 780, 0, 0},
        {"cn_mem=abc", 780, 0, 0},
        {"cn_mem=99999999999", 780, 0, 0},
        {"smt=-1", 813, 0, 0},
        {"smt=2x", 813, 0, 0},
        {"cn_mem", 776, 0, 0},
        {"=1", 776, 0, 0},
        {"kib= ", 776, 0, 0},
        {"", 35, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        Parsed p;
        parse(c.text, p);
        EXPECT_EQ(p.rc, c.rc);
        if (c.rc == 0) {
            EXPECT_EQ(p.req.options, c.options);
            EXPECT_EQ(p.req.cnMem, c.cnMem);
        }
    }
    Parsed p;
    parse("cn_mem", p);
    // The text is stored even when parsing fails, so a caller has to free it after an error too.
    EXPECT_STREQ(p.req.ruvReqStr, "cn_mem");
    ruvReq r{};
    EXPECT_EQ(getRuvReqFromString(NULL, &r), 35);
    EXPECT_EQ(getRuvReqFromString("kib=y", NULL), 35);
}

TEST(RuvReq, RepeatedFlagsReplaceTheCopy)
{
    Parsed p;
    // p frees just the last pointer, so the copy of a would leak if the parser did not release it.
    parse("alloc_flags=a:alloc_flags=b", p);
    ASSERT_EQ(p.rc, 0);
    EXPECT_STREQ(p.req.allocFlags, "b");
}

}  // namespace
