/*
 * Checks the XDR codecs for job dependency queries and conditional waits by comparing encoded
 * structs with hand-built Wire sequences, decoding them again and freeing the result. A dependency
 * reply carries two lists, and the first must hold at least one queried job in both directions.
 * Failure paths cover bad counts, shortened input and NULL strings. An encode that fails shows up
 * as an empty byte vector.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <vector>

#include "xdr_wire.h"
#include "zuk.xdrjobdep.h"

namespace {

// Both halves are nonzero, so a dropped or swapped half changes the value: the id is sent as 55,
// then 2. The other id fits in the low word and is sent as 99, then 0.
const int64_t kJob = ((int64_t)2 << 32) | 55;
const int64_t kOther = 99;

}  // namespace

TEST(JobDepCodecs, DependencyReplyLists)
{
    queriedJobs asked[] = {{kJob, (char *)"build", 1}};
    DepJobs deps[] = {{kOther, (char *)"test", 11, 12, 13, (char *)"done(55)", 14, kJob}};
    jobDependency reply = {7, 1, asked, 8, 1, deps};
    ZORHeader h = hdrOf(34);
    std::vector<char> bytes = encodeWith(xdr_jobDependency, &reply, &h);
    // The fourth value travels before the third.
    Wire dep = Wire().i(99).i(0).s("test").i(11).i(12).i(14).i(13).s("done(55)").i(55).i(2);
    EXPECT_EQ(bytes, Wire().i(7).i(1).elem(Wire().i(55).i(2).s("build").i(1)).i(8).i(1).elem(dep).bytes);
    // The variable parts are 12 for "build", 12 for "test" and 16 for "done(55)": each length is
    // rounded down to a multiple of 4, plus 8. With the fixed amounts the total is 144.
    EXPECT_EQ(xdrsize_jobDependency(&reply), 24 + 20 + 12 + 4 + 44 + 12 + 16 + 8 + 4);

    jobDependency back = {};
    ASSERT_TRUE(decodeWith(xdr_jobDependency, bytes, &back, &h));
    ASSERT_EQ(back.numQueriedJobs, 1);
    EXPECT_EQ(back.queriedJobs[0].jobId, kJob);
    EXPECT_STREQ(back.queriedJobs[0].name, "build");
    ASSERT_EQ(back.numDepJobs, 1);
    EXPECT_EQ(back.depJobs[0].value3, 13);
    EXPECT_EQ(back.depJobs[0].value4, 14);
    EXPECT_EQ(back.depJobs[0].relatedJobId, kJob);
    EXPECT_STREQ(back.depJobs[0].text, "done(55)");
    freeWith(xdr_jobDependency, &back, &h);
    EXPECT_EQ(back.queriedJobs, nullptr);
    EXPECT_EQ(back.depJobs, nullptr);

    // One queried job and no entries.
    jobDependency none = {};
    // An empty dependency list is valid as long as a job was queried; its array stays NULL.
    ASSERT_TRUE(decodeWith(xdr_jobDependency,
                           Wire().i(0).i(1).elem(Wire().i(55).i(0).s("a").i(0)).i(0).i(0).bytes, &none, &h));
    EXPECT_EQ(none.depJobs, nullptr);
    freeWith(xdr_jobDependency, &none, &h);

    // No queried job is an XDR error either way.
    jobDependency empty = {1, 0, NULL, 0, 0, NULL};
    // The error number is cleared before each attempt, otherwise the value left by the failed
    // encode would satisfy the check after the decode.
    zukerrno = 0;
    EXPECT_TRUE(encodeWith(xdr_jobDependency, &empty, &h).empty());
    EXPECT_EQ(zukerrno, ZUKE_XDR);
    zukerrno = 0;
    EXPECT_FALSE(decodeWith(xdr_jobDependency, Wire().i(1).i(0).i(0).i(0).bytes, &empty, &h));
    EXPECT_EQ(zukerrno, ZUKE_XDR);

    // Counts beyond the bytes and cut entries fail; the free operation
    // takes what the decode left.
    std::vector<std::vector<char>> bad = {Wire().i(0).i(1 << 24).bytes,
                                          Wire().i(0).i(1).elem(Wire().i(55).i(0).s("a").i(0)).i(0).i(-1).bytes,
                                          std::vector<char>(bytes.begin(), bytes.end() - 8)};
    // The three inputs are a queried count of 1 << 24 with no entries, a dependency count of -1,
    // and a reply without its last eight bytes, which hold relatedJobId. Each pass starts from a
    // zeroed struct, and the free operation must cope with partly filled lists.
    for (const std::vector<char> &b : bad) {
        jobDependency r = {};
        EXPECT_FALSE(decodeWith(xdr_jobDependency, b, &r, &h));
        freeWith(xdr_jobDependency, &r, &h);
    }

    jobDepRequest req = {kJob, 3, 4}, rb = {};
    bytes = encodeWith(xdr_jobDepRequest, &req, &h);
    EXPECT_EQ(bytes, Wire().i(55).i(2).i(3).i(4).bytes);
    ASSERT_TRUE(decodeWith(xdr_jobDepRequest, bytes, &rb, &h));
    EXPECT_EQ(rb.jobId, kJob);
    EXPECT_EQ(rb.param, 4);
}

TEST(JobDepCodecs, ConditionalWait)
{
    ZORHeader h = hdrOf(34);
    // The size function accepts the NULL text and counts 8 for it, next to 16 for the condition
    // and 8 for the two integers. Encoding does not accept it, so the text is replaced by an empty
    // string before the bytes are built.
    condWaitReq req = {(char *)"done(55)", NULL, 30, 2};
    EXPECT_EQ(xdrsize_condWaitReq(&req), 16 + 8 + 8);
    req.text = (char *)"";
    std::vector<char> bytes = encodeWith(xdr_condWaitReq, &req, &h);
    EXPECT_EQ(bytes, Wire().s("done(55)").s("").i(30).i(2).bytes);
    EXPECT_EQ(xdrsize_condWaitReq(NULL), 0);
    condWaitReq back = {};
    ASSERT_TRUE(decodeWith(xdr_condWaitReq, bytes, &back, &h));
    EXPECT_STREQ(back.condition, "done(55)");
    EXPECT_EQ(back.value1, 30);
    freeWith(xdr_condWaitReq, &back, &h);
    EXPECT_EQ(back.text, nullptr);

    waitReply reply = {1, (char *)"satisfied"}, rb = {};
    bytes = encodeWith(xdr_waitReply, &reply, &h);
    EXPECT_EQ(bytes, Wire().i(1).s("satisfied").bytes);
    ASSERT_TRUE(decodeWith(xdr_waitReply, bytes, &rb, &h));
    EXPECT_STREQ(rb.text, "satisfied");
    freeWith(xdr_waitReply, &rb, &h);
    waitReply noText = {0, NULL};
    // 4 for the integer and 8 for the absent text: a size can be computed even for a reply that
    // cannot be encoded.
    EXPECT_EQ(xdrsize_waitReply(&noText), 12);
    // The input ends after the integer, where the string's length word is expected.
    EXPECT_FALSE(decodeWith(xdr_waitReply, Wire().i(1).bytes, &rb, &h));
}

// A missing string is not sent as an empty one: the encode fails.
TEST(JobDepCodecs, MissingStringFailsTheEncode)
{
    ZORHeader h = hdrOf(34);
    // Each struct lacks exactly one string and has its other fields filled in, so a failed encode
    // points to that string. Both strings of DepJobs and of condWaitReq are tried separately,
    // since a check on one would not cover the other.
    queriedJobs asked = {kJob, NULL, 1};
    DepJobs noName = {kOther, NULL, 11, 12, 13, (char *)"t", 14, kJob};
    DepJobs noText = {kOther, (char *)"n", 11, 12, 13, NULL, 14, kJob};
    condWaitReq noCondition = {NULL, (char *)"t", 1, 2}, noWaitText = {(char *)"c", NULL, 1, 2};
    waitReply reply = {1, NULL};
    EXPECT_TRUE(encodeWith(xdr_queriedJobs, &asked, &h).empty());
    EXPECT_TRUE(encodeWith(xdr_DepJobs, &noName, &h).empty());
    EXPECT_TRUE(encodeWith(xdr_DepJobs, &noText, &h).empty());
    EXPECT_TRUE(encodeWith(xdr_condWaitReq, &noCondition, &h).empty());
    EXPECT_TRUE(encodeWith(xdr_condWaitReq, &noWaitText, &h).empty());
    EXPECT_TRUE(encodeWith(xdr_waitReply, &reply, &h).empty());
}
