/*
 * Feeds affinity requirement strings to the parser and compares the record, return code or message
 * that comes back. A string is either a list of attribute names, bare or inside attribute(...), or
 * a samehost or samecu form that holds one job ID. parseJobAff builds the record, dumpJobAffReq
 * turns it back into text, and freeupJobAffReq releases it, so a test that keeps a record pairs
 * its parse with a free. The order of attributes inside a record is not fixed by the input, so
 * tests compare through a map or take the order from the record itself.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <map>
#include <string>

#include "zuk.h"

namespace {

// Folds the parallel arrays names[i] and preferTypes[i] into a sorted map, so a comparison does
// not depend on the order in which the parser stored them. A null payload gives an empty map. The
// cast is not checked against the record's type, so req must be non-null and hold an attribute
// list.
std::map<std::string, int> attrsOf(const struct jobAffReq *req)
{
    std::map<std::string, int> out;
    const struct attrReq *a = (const struct attrReq *)req->req;
    for (int i = 0; a != NULL && i < a->numAttrs; i++)
        out[a->names[i]] = a->preferTypes[i];
    return out;
}

TEST(JobAffinity, AttributeListsBareAndWithKeyword)
{
    for (int flags : {JOBAFF_KEEP, JOBAFF_KEEP | JOBAFF_STRICT}) {
        struct jobAffReq *req = NULL;
        ASSERT_EQ(parseJobAff("a !b ~c", &req, flags), 0) << getJobaffReqSynErrMsg();
        ASSERT_NE(req, nullptr);
        EXPECT_EQ(req->type, JOBAFF_ATTRIBUTE);
        // The mark before a name becomes a number: none is 1, '#' is 2, '!' is 4 and '~' is 8.
        EXPECT_EQ(attrsOf(req), (std::map<std::string, int>{{"a", 1}, {"b", 4}, {"c", 8}}));
        freeupJobAffReq(req);

        req = NULL;
        // The keyword form allows blanks before the word, on both sides of the brackets and
        // between names, and a name may contain a dot.
        ASSERT_EQ(parseJobAff("  attribute ( #x  y.1 )  ", &req, flags), 0) << getJobaffReqSynErrMsg();
        EXPECT_EQ(attrsOf(req), (std::map<std::string, int>{{"x", 2}, {"y.1", 1}}));
        freeupJobAffReq(req);
    }
    // Without the keep flag the parse only checks, and stores nothing.
    struct jobAffReq *untouched = (struct jobAffReq *)0x1;
    // The address 0x1 is a marker that is compared and never read through; a parse that stored a
    // record or NULL would change it.
    EXPECT_EQ(parseJobAff("a b", &untouched, 0), 0);
    EXPECT_EQ(untouched, (struct jobAffReq *)0x1);

    // Without the strict flag a repeated name is kept once, with the later mark.
    struct jobAffReq *req = NULL;
    ASSERT_EQ(parseJobAff("a ~a", &req, JOBAFF_KEEP), 0);
    EXPECT_EQ(attrsOf(req), (std::map<std::string, int>{{"a", 8}}));
    freeupJobAffReq(req);
}

TEST(JobAffinity, SameHostAndSameUnit)
{
    struct jobAffReq *req = NULL;
    ASSERT_EQ(parseJobAff("samehost(123[4])", &req, JOBAFF_KEEP | JOBAFF_STRICT), 0) << getJobaffReqSynErrMsg();
    EXPECT_EQ(req->type, JOBAFF_SAMEHOST);
    const struct sameHReq *s = (const struct sameHReq *)req->req;
    // The index goes in the upper 32 bits and the job number in the lower: 123[4] becomes 4 * 2^32
    // + 123 = 17179869307. Widening to uint64_t comes before the shift, which would be undefined
    // on a 32-bit value.
    EXPECT_EQ(s->jobId, (int64_t)(((uint64_t)4 << 32) | 123));
    EXPECT_EQ(s->preferType, JOBAFF_PREFER_NONE);
    freeupJobAffReq(req);

    req = NULL;
    ASSERT_EQ(parseJobAff("~samecu ( 77 )", &req, JOBAFF_KEEP | JOBAFF_STRICT), 0) << getJobaffReqSynErrMsg();
    EXPECT_EQ(req->type, JOBAFF_SAMECU);
    // Both job ID forms share one payload struct; the record's type is what tells them apart.
    s = (const struct sameHReq *)req->req;
    EXPECT_EQ(s->jobId, 77);
    EXPECT_EQ(s->preferType, JOBAFF_PREFER_TILDE);
    // The dump does not repeat the blanks of the input, and its text is heap memory that the
    // caller releases with free.
    char *text = dumpJobAffReq(req, JOBAFF_DUMP_PREFERRED);
    EXPECT_STREQ(text, "~samecu(77)");
    free(text);
    // A '~' entry counts as preferred, so asking for plain entries selects nothing and gives null,
    // not an empty string.
    EXPECT_EQ(dumpJobAffReq(req, JOBAFF_DUMP_PLAIN), nullptr);
    freeupJobAffReq(req);
}

// One failing input with its flags, the return code and the whole message. In these rows -10 goes
// with a missing bracket or a misplaced space, and -1 with content that is absent, repeated or not
// valid.
struct ErrorCase {
    const char *text;
    int flags;
    int result;
    const char *message;
};

TEST(JobAffinity, ErrorsAndTheirMessages)
{
    // The loop adds the keep flag to each row. The extra 1 in the "a a" row is what makes the
    // repeat an error, since keep by itself merges repeated names.
    const ErrorCase cases[] = {
        {"   ", 0, -1, "Error in the jobaff requirement: The jobaff requirement string was empty"},
        {"samehost(123[])", 3, -1, "Error in the \"samehost\" string: The job ID was not valid \"123[]\""},
        {"samehost([4])", 3, -1, "Error in the \"samehost\" string: The job ID was not valid \"[4]\""},
        {"samehost(123[4]5)", 3, -1, "Error in the \"samehost\" string: The job ID was not valid \"123[4]5\""},
        {"samehost(12a)", 0, -1, "Error in the \"samehost\" string: The job ID was not valid \"12a\""},
        {"samehost", 0, -1, "Error in the \"samehost\" string: The job ID was empty"},
        {"samecu()", 1, -1, "Error in the \"samecu\" string: The job ID was empty"},
        {"a a", 1, -1, "Error in attributes string: Duplicate attribute \"a\""},
        {"a 1b", 0, -1, "Error in the attributes string: The attribute is not valid \"1b\""},
        {"a samecu2 !", 0, -1, "Error in the attributes string: The attribute name was empty after \"!\""},
        {"! a", 0, -10, "Error in the \"! a\" string: Space is not allowed after \"!\""},
        {"attribute a", 1, -10, "Error in the attributes string near \"attribute\": Expecting \"(\""},
        {"samehost 12", 1, -10, "Error in the \"samehost\" string near \"samehost\": Expecting \"(\""},
        {"attribute (a", 1, -10, "Error in the attributes string near \"(a\": Expecting \")\""},
        {"!attribute (a)", 0, -1, "Error in the attributes string: The attribute is not valid \"(a\""},
        {"attribute()", 0, -1, "Error in the jobaff requirement: The attribute string was empty"},
    };
    for (const ErrorCase &c : cases) {
        struct jobAffReq *req = NULL;
        EXPECT_EQ(parseJobAff(c.text, &req, c.flags | JOBAFF_KEEP), c.result) << c.text;
        EXPECT_STREQ(getJobaffReqSynErrMsg(), c.message) << c.text;
        // A failed parse hands out no record even with the keep flag set, so there is nothing to
        // free here.
        EXPECT_EQ(req, nullptr) << c.text;
    }
}

TEST(JobAffinity, NameAndJobIdChecks)
{
    EXPECT_TRUE(isValidAttr("a=b-c_d.e"));
    EXPECT_TRUE(isValidAttr(std::string(39, 'a').c_str()));
    // The keywords themselves are refused as names; otherwise a list could not be told from the
    // forms that start with them.
    for (const char *bad : {"", "1a", "samehost", "attribute", "a b", "a/b"})
        EXPECT_FALSE(isValidAttr(bad)) << bad;
    EXPECT_FALSE(isValidAttr(std::string(40, 'a').c_str()));

    for (const char *good : {"123", " 123[4] ", "1[22]"}) {
        // isValidJobId takes a writable char pointer, so each literal is copied first. For the
        // empty string &copy[0] is the terminator, which is still a valid address.
        std::string copy = good;
        EXPECT_TRUE(isValidJobId(&copy[0])) << good;
    }
    for (const char *bad : {"", "  ", "123[]", "[4]", "123[4]5", "12a", "1[2", "1]", "1[2][3]"}) {
        std::string copy = bad;
        EXPECT_FALSE(isValidJobId(&copy[0])) << bad;
    }
}

TEST(JobAffinity, DumpSelectsEntriesAndGrows)
{
    struct jobAffReq *req = NULL;
    ASSERT_EQ(parseJobAff("a !b ~c #d", &req, JOBAFF_KEEP), 0);
    // The record's order is the table's; dump it back in that order.
    const struct attrReq *a = (const struct attrReq *)req->req;
    // Both expected texts are built from the record, because its order may differ from the order
    // in "a !b ~c #d".
    std::string all = "attribute(", pref = "attribute(";
    for (int i = 0; i < a->numAttrs; i++) {
        std::string entry = std::string(preferType2ch(a->preferTypes[i])) + a->names[i];
        all += (i > 0 ? " " : "") + entry;
    }
    int shown = 0;
    for (int i = 0; i < a->numAttrs; i++) {
        // Marks 2 and 8 count as preferred, so c and d are shown while a and b are skipped. The
        // blank depends on shown and not on i, or a skipped first entry would leave a leading
        // blank.
        if (a->preferTypes[i] == 2 || a->preferTypes[i] == 8)
            pref += (shown++ > 0 ? " " : "") + std::string(preferType2ch(a->preferTypes[i])) + a->names[i];
    }
    char *text = dumpJobAffReq(req, JOBAFF_DUMP_PREFERRED | JOBAFF_DUMP_PLAIN);
    EXPECT_EQ(std::string(text), all + ")");
    free(text);
    text = dumpJobAffReq(req, JOBAFF_DUMP_PREFERRED);
    EXPECT_EQ(std::string(text), pref + ")");
    free(text);
    freeupJobAffReq(req);

    ASSERT_EQ(parseJobAff("a b", &req, JOBAFF_KEEP), 0);
    // A list in which no entry matches the selection gives null rather than "attribute()".
    EXPECT_EQ(dumpJobAffReq(req, JOBAFF_DUMP_PREFERRED), nullptr);
    freeupJobAffReq(req);

    // Sixty names of 39 characters: far past the first buffer.
    std::string list;
    for (int i = 0; i < 60; i++) {
        // 36 letters and a three-digit number from 100 to 159 make 39 characters, the longest name
        // accepted. The numbers differ, so the strict flag finds no repeat.
        std::string name = std::string(36, 'n') + std::to_string(100 + i);
        list += (i ? " " : "") + name;
    }
    ASSERT_EQ(parseJobAff(list.c_str(), &req, JOBAFF_KEEP | JOBAFF_STRICT), 0) << getJobaffReqSynErrMsg();
    text = dumpJobAffReq(req, JOBAFF_DUMP_PLAIN);
    ASSERT_NE(text, nullptr);
    // Lengths are compared because the order may differ: 60 names of 39 characters and 59 blanks
    // are 2399, plus 11 for the wrapper, so 2410.
    EXPECT_EQ(strlen(text), strlen("attribute()") + list.size());
    free(text);
    freeupJobAffReq(req);

    struct jobAffReq odd = {7, NULL};
    EXPECT_EQ(dumpJobAffReq(&odd, 3), nullptr);
    EXPECT_EQ(dumpJobAffReq(NULL, 3), nullptr);
}

}  // namespace
