/*
 * Tests the XDR codecs for requests that act on a job: peek, switch, move, attributes, array
 * switch and migration, with the peek reply. Records without allocated parts share the roundTrip
 * helper, which checks the version 34 bytes both ways and then reads a version 7 form. The others
 * are decoded and freed one by one. The job number comes early in a request and the array index
 * later, so a version 7 peer's request simply lacks the index. Refused inputs are followed by
 * checks that no pointer is left behind.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "xdr_wire.h"
#include "zuk.xdrjobop.h"

namespace {

const int64_t arrayJob = ((int64_t)5 << 32) | 4321;   // job 4321, index 5

// Each record encodes to the bytes built from its layout, decodes back,
// and from a peer before version 8 reads without the index.
template <typename T, typename Codec>
void roundTrip(Codec codec, T *rec, const Wire &v34, const Wire &v7, T *back34, T *back7)
{
    // The version 7 bytes are only decoded, never compared with an encoding of rec, so callers may
    // give them other values. Both results are left for the caller to check, and nothing here
    // frees them. A failed ASSERT leaves this helper only, not the calling test.
    ZORHeader h = hdrOf(34);
    EXPECT_EQ(encodeWith(codec, rec, &h), v34.bytes);
    ASSERT_TRUE(decodeWith(codec, v34.bytes, back34, &h));
    ZORHeader old = hdrOf(7);
    ASSERT_TRUE(decodeWith(codec, v7.bytes, back7, &old));
}

} // namespace

TEST(JobOpCodecs, OneJobRequestsAcrossTheIndexGate)
{
    jobPeekReq peek = {arrayJob}, p34 = {}, p7 = {};
    roundTrip(xdr_jobPeekReq, &peek, Wire().i(4321).i(5), Wire().i(4321), &p34, &p7);
    EXPECT_EQ(p34.jobId, arrayJob);
    EXPECT_EQ(p7.jobId, 4321);

    jobSwitchReq sw = {arrayJob, ""}, s34 = {}, s7 = {};
    // 59 characters and the terminator fill the 60-byte queue array, so this is the longest name
    // that must pass. The index follows the name on the wire.
    std::string queue59(59, 'q');
    strcpy(sw.queue, queue59.c_str());
    roundTrip(xdr_jobSwitchReq, &sw, Wire().i(4321).s(queue59).i(5), Wire().i(4321).s("night"), &s34, &s7);
    EXPECT_EQ(s34.jobId, arrayJob);
    EXPECT_EQ(std::string(s34.queue), queue59);
    EXPECT_STREQ(s7.queue, "night");
    EXPECT_EQ(s7.jobId, 4321);
    // The size is fixed and does not depend on the record, as the null case shows. The longest
    // request takes 4 + 4 + 60 + 4 = 72 bytes, which fits.
    EXPECT_EQ(xdrsize_jobSwitchReq(&sw), 76);
    EXPECT_EQ(xdrsize_jobSwitchReq(NULL), 76);
    // A queue name of 60 characters does not fit the record's array.
    jobSwitchReq tooLong = {};
    ZORHeader h = hdrOf(34);
    EXPECT_FALSE(decodeWith(xdr_jobSwitchReq, Wire().i(1).s(std::string(60, 'q')).i(0).bytes, &tooLong, &h));

    jobMoveReq mv = {2, arrayJob, 9}, m34 = {}, m7 = {};
    roundTrip(xdr_jobMoveReq, &mv, Wire().i(2).i(4321).i(9).i(5), Wire().i(1).i(4321).i(3), &m34, &m7);
    EXPECT_EQ(m34.jobId, arrayJob);
    EXPECT_EQ(m34.position, 9);
    EXPECT_EQ(m7.moveOp, 1);
    EXPECT_EQ(m7.position, 3);

    jobAttrReq attr = {arrayJob, 6881, "hostA"}, a34 = {}, a7 = {};
    roundTrip(xdr_jobAttrReq, &attr, Wire().i(4321).u16(6881).s("hostA").i(5),
              Wire().i(4321).u16(7).s("hB"), &a34, &a7);
    EXPECT_EQ(a34.port, 6881);
    EXPECT_STREQ(a34.host, "hostA");
    EXPECT_EQ(a34.jobId, arrayJob);
    EXPECT_STREQ(a7.host, "hB");

    // The array switch always carries the index.
    int starts[] = {1, 10}, ends[] = {5, 20}, steps[] = {1, 2};
    // Two index ranges, 1 to 5 by 1 and 10 to 20 by 2, go with the array's job id.
    jobArraySwitchReq as = {arrayJob, {2, starts, ends, steps}, "short"};
    std::vector<char> bytes = encodeWith(xdr_jobArraySwitchReq, &as, &h);
    ASSERT_FALSE(bytes.empty());
    jobArraySwitchReq asBack = {};
    ZORHeader old = hdrOf(7);
    // Bytes encoded under version 34 are read with a version 7 header and must still give the full
    // id.
    ASSERT_TRUE(decodeWith(xdr_jobArraySwitchReq, bytes, &asBack, &old));
    EXPECT_EQ(asBack.jobId, arrayJob);
    ASSERT_EQ(asBack.arrayIndex.indexRangeCnt, 2);
    EXPECT_EQ(asBack.arrayIndex.indexRangeEnd[1], 20);
    EXPECT_STREQ(asBack.queue, "short");
    EXPECT_EQ(xdrsize_jobArraySwitchReq(&as), xdrsize_jobArrayIndex(&as.arrayIndex) + 76);
    freeWith(xdr_jobArraySwitchReq, &asBack, &h);
    EXPECT_EQ(asBack.arrayIndex.indexRangeStart, nullptr);
}

TEST(JobOpCodecs, PeekReplyLocationFromVersion8)
{
    ZORHeader h = hdrOf(34);
    jobPeekReply r = {(char *)"/home/u/.zor/job.out", (char *)"/net/hA/out"};
    std::vector<char> bytes = encodeWith(xdr_jobPeekReply, &r, &h);
    EXPECT_EQ(bytes, Wire().s("/home/u/.zor/job.out").s("/net/hA/out").bytes);
    jobPeekReply back = {};
    ASSERT_TRUE(decodeWith(xdr_jobPeekReply, bytes, &back, &h));
    EXPECT_STREQ(back.outFile, "/home/u/.zor/job.out");
    EXPECT_STREQ(back.outLocation, "/net/hA/out");
    freeWith(xdr_jobPeekReply, &back, &h);
    EXPECT_EQ(back.outFile, nullptr);

    ZORHeader old = hdrOf(7);
    jobPeekReply b7 = {};
    ASSERT_TRUE(decodeWith(xdr_jobPeekReply, Wire().s("/o").bytes, &b7, &old));
    // The location is missing from a version 7 reply, yet it must come back as an empty string and
    // not as null.
    EXPECT_STREQ(b7.outLocation, "");
    freeWith(xdr_jobPeekReply, &b7, &old);

    jobPeekReply bad = {};
    // The path is one of 256 characters. bad is not freed afterwards, so the decoder has to
    // release what it took before it fails.
    EXPECT_FALSE(decodeWith(xdr_jobPeekReply, Wire().s(std::string(256, 'x')).s("").bytes, &bad, &h));
    EXPECT_EQ(bad.outFile, nullptr);
}

TEST(JobOpCodecs, MigrationSendsLongHostNamesApart)
{
    std::string longName(300, 'L');
    char *hosts[] = {(char *)"hA", (char *)longName.c_str(), (char *)"hC"};
    migReq m = {arrayJob, 3, 3, hosts, 2, (char *)"requeue"};
    ZORHeader h = hdrOf(34);
    std::vector<char> bytes = encodeWith(xdr_migReq, &m, &h);
    // The short names go first with their own count of 2. After the index comes the count of long
    // names, then position 1 with the long name, then the action and its text. Positions refer to
    // the full list, so decoding puts hA and hC at 0 and 2.
    Wire want = Wire().i(4321).i(3).i(2).s("hA").s("hC").i(5).i(1).i(1).s(longName).i(2).s("requeue");
    EXPECT_EQ(bytes, want.bytes);
    migReq back = {};
    ASSERT_TRUE(decodeWith(xdr_migReq, bytes, &back, &h));
    ASSERT_EQ(back.numAskedHosts, 3);
    EXPECT_STREQ(back.askedHosts[0], "hA");
    EXPECT_EQ(std::string(back.askedHosts[1]), longName);
    EXPECT_STREQ(back.askedHosts[2], "hC");
    EXPECT_EQ(back.jobId, arrayJob);
    EXPECT_EQ(back.action, 2);
    EXPECT_STREQ(back.actionStr, "requeue");
    freeWith(xdr_migReq, &back, &h);
    EXPECT_EQ(back.askedHosts, nullptr);

    // A peer of version 21 neither gets nor reads the long list, the
    // action or its text.
    ZORHeader v21 = hdrOf(21);
    bytes = encodeWith(xdr_migReq, &m, &v21);
    // The action text still closes these bytes; the long name, its list and the action number are
    // left out. The count is 2, not 3.
    EXPECT_EQ(bytes, Wire().i(4321).i(3).i(2).s("hA").s("hC").i(5).s("requeue").bytes);
    migReq b21 = {};
    // This input ends at the index, so the action falls back to -1 and the text to an empty
    // string.
    ASSERT_TRUE(decodeWith(xdr_migReq, Wire().i(4321).i(3).i(2).s("hA").s("hC").i(5).bytes, &b21, &v21));
    EXPECT_EQ(b21.numAskedHosts, 2);
    EXPECT_EQ(b21.action, -1);
    EXPECT_STREQ(b21.actionStr, "");
    freeWith(xdr_migReq, &b21, &v21);

    // Long positions out of order, repeated or past the list refuse the
    // record and leave nothing allocated.
    for (const Wire &tail : {Wire().i(2).i(1).s("x").i(0).s("y"), Wire().i(2).i(1).s("x").i(1).s("y"),
                             Wire().i(1).i(3).s("x"), Wire().i(1).i(-1).s("x"), Wire().i(1 << 28)}) {
        // A valid action and text follow the tail, so the tail alone is at fault. With two short
        // names and one long one, valid positions run from 0 to 2, which makes 3 the first one
        // past the list.
        Wire w = Wire().i(1).i(0).i(2).s("hA").s("hC").i(0).add(tail).i(0).s("");
        migReq bad = {};
        EXPECT_FALSE(decodeWith(xdr_migReq, w.bytes, &bad, &h));
        EXPECT_EQ(bad.askedHosts, nullptr);
        EXPECT_EQ(bad.numAskedHosts, 0);
    }
    migReq cut = {};
    // Three hosts are announced and one is present, so the names already read must be released
    // again.
    EXPECT_FALSE(decodeWith(xdr_migReq, Wire().i(1).i(0).i(3).s("hA").bytes, &cut, &h));
    EXPECT_EQ(cut.askedHosts, nullptr);
}
