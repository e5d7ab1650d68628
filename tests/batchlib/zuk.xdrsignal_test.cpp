/*
 * Checks that the codecs for three signal messages, to one job, to a list of jobs and to ranges of
 * a job array, produce exact bytes and read them back. The tests encode a request, compare it with
 * words ordered by hand, then decode the same bytes into another record and free that. Key-value
 * pairs travel only from version 34 with SIGNAL_HDR_KVS in the header; otherwise the encoder
 * leaves them out even if the request holds some. Truncated or overstated lists must fail with
 * nothing left allocated.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <vector>

#include "xdr_wire.h"
#include "zuk.xdrsignal.h"

namespace {

using Bytes = std::vector<char>;

// The array index is the upper 32 bits of a job id and the job number the lower 32. The wire
// carries them as two words, number first: 123, then 7.
const int64_t ELEMENT_7_OF_123 = ((int64_t)7 << 32) | 123;

}  // namespace

TEST(SignalReqCodec, FieldsFollowTheVersionAndFlagGates)
{
    keyVal pair = {(char *)"k", (char *)"v"};
    // Signals -1, -3 and -27 put the period 600 and the word 3 between job number and index; -2
    // does not, although it lies among them. The options word goes from version 24, so the version
    // 23 row ends with the index. The same pair is in the request for each row, yet only version
    // 34 with the flag sends it.
    struct {
        int version;
        unsigned flags;
        int sigValue;
        Wire wire;
    } cases[] = {
        {34, 0, 9, Wire().i(9).i(123).i(7).i(2)},
        {34, SIGNAL_HDR_KVS, 9, Wire().i(9).i(123).i(7).i(2).i(1).elem(Wire().s("k").s("v"))},
        {33, SIGNAL_HDR_KVS, 9, Wire().i(9).i(123).i(7).i(2)},
        {23, 0, 9, Wire().i(9).i(123).i(7)},
        {34, 0, -1, Wire().i(-1).i(123).i(600).i(3).i(7).i(2)},
        {34, 0, -3, Wire().i(-3).i(123).i(600).i(3).i(7).i(2)},
        {34, 0, -27, Wire().i(-27).i(123).i(600).i(3).i(7).i(2)},
        {34, 0, -2, Wire().i(-2).i(123).i(7).i(2)},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " sig " << c.sigValue);
        ZORHeader h = hdrOf(c.version, c.flags);
        signalReq req = {c.sigValue, ELEMENT_7_OF_123, 600, 3, 2, 1, &pair};
        Bytes bytes = encodeWith(xdr_signalReq, &req, &h);
        EXPECT_EQ(bytes, c.wire.bytes);

        signalReq back = {};
        back.period = 11;
        ASSERT_TRUE(decodeWith(xdr_signalReq, bytes, &back, &h));
        EXPECT_EQ(back.sigValue, c.sigValue);
        EXPECT_EQ(back.jobId, ELEMENT_7_OF_123);
        bool checkpoint = c.sigValue == -1 || c.sigValue == -3 || c.sigValue == -27;
        EXPECT_EQ(back.period, checkpoint ? 600 : 11) << "left unchanged without the action fields";
        EXPECT_EQ(back.options, c.version >= 24 ? 2 : 0);
        if (c.flags && c.version >= 34) {
            ASSERT_EQ(back.numKvs, 1);
            EXPECT_STREQ(back.kvs[0].key, "k");
            EXPECT_STREQ(back.kvs[0].val, "v");
        } else {
            EXPECT_EQ(back.kvs, nullptr);
        }
        freeWith(xdr_signalReq, &back, &h);
        EXPECT_EQ(back.kvs, nullptr);
        EXPECT_EQ(back.numKvs, 0);
    }

    // A peer before version 8 sends no array index.
    ZORHeader old = hdrOf(7);
    signalReq back = {};
    ASSERT_TRUE(decodeWith(xdr_signalReq, Wire().i(15).i(123).bytes, &back, &old));
    EXPECT_EQ(back.jobId, 123);

    signalReq req = {9, 5, 0, 0, 0, 1, &pair};
    EXPECT_EQ(xdrsize_signalJobReq(&req), 8 + 4 + xdrsize_keyVal(&pair));
    EXPECT_EQ(xdrsize_signalJobReq(NULL), 0);
}

TEST(SignalBulkJobsCodec, RoundTripsAndReleasesOnABadPair)
{
    int64_t jobs[] = {ELEMENT_7_OF_123, 44};
    keyVal pair = {(char *)"key", (char *)"val"};
    signalBulkJobs req = {-5, 2, jobs, 1, 1, &pair};
    ZORHeader h = hdrOf(34, SIGNAL_HDR_KVS);
    Bytes bytes = encodeWith(xdr_signalBulkJobs, &req, &h);
    Wire want;
    // The order is signal, job count, options, the jobs as number and index (44 has index 0), then
    // the pair count and the framed pair.
    want.i(-5).i(2).i(1).i(123).i(7).i(44).i(0).i(1).elem(Wire().s("key").s("val"));
    EXPECT_EQ(bytes, want.bytes);

    signalBulkJobs back = {};
    ASSERT_TRUE(decodeWith(xdr_signalBulkJobs, bytes, &back, &h));
    ASSERT_EQ(back.numJobs, 2);
    EXPECT_EQ(back.jobs[0], ELEMENT_7_OF_123);
    EXPECT_EQ(back.jobs[1], 44);
    EXPECT_EQ(back.options, 1);
    ASSERT_EQ(back.numKvs, 1);
    EXPECT_STREQ(back.kvs[0].val, "val");
    freeWith(xdr_signalBulkJobs, &back, &h);
    EXPECT_EQ(back.jobs, nullptr);

    // No jobs: an empty list.
    ZORHeader plain = hdrOf(34);
    signalBulkJobs none = {};
    ASSERT_TRUE(decodeWith(xdr_signalBulkJobs, Wire().i(9).i(0).i(0).bytes, &none, &plain));
    EXPECT_EQ(none.numJobs, 0);
    EXPECT_EQ(none.jobs, nullptr);

    // A pair cut short releases the jobs and the pairs (the leak check
    // sees anything left).
    Bytes cut(bytes.begin(), bytes.end() - 4);
    signalBulkJobs bad = {};
    EXPECT_FALSE(decodeWith(xdr_signalBulkJobs, cut, &bad, &h));
    EXPECT_EQ(bad.jobs, nullptr);
    EXPECT_EQ(bad.kvs, nullptr);
    // A count beyond the bytes, or a job id cut short.
    for (const Bytes &b : {Wire().i(9).i(1 << 29).i(0).bytes, Wire().i(9).i(2).i(0).i(5).i(0).i(6).bytes}) {
        // The first message claims 1 << 29 jobs; at 8 bytes each that is 2^32, a size that wraps
        // to 0 in 32 bits. The second holds one whole job and ends before the index of the next.
        signalBulkJobs r = {};
        EXPECT_FALSE(decodeWith(xdr_signalBulkJobs, b, &r, &plain));
        EXPECT_EQ(r.jobs, nullptr);
    }
    EXPECT_EQ(xdrsize_signalBulkJobs(&req), 64 + 4 + xdrsize_keyVal(&pair));
}

TEST(SignalJobArrayReqCodec, RangesThenSignal)
{
    int starts[] = {1}, ends[] = {10}, steps[] = {2};
    signalJobArrayReq req = {ELEMENT_7_OF_123, {1, starts, ends, steps}, -9, 4, 0, NULL};
    for (int version : {33, 34}) {
        ZORHeader h = hdrOf(version, SIGNAL_HDR_KVS);
        Bytes bytes = encodeWith(xdr_signalJobArrayReq, &req, &h);
        Wire want;
        // Starts, ends and steps follow one shared range count as three separate arrays, here
        // holding 1, 10 and 2.
        want.i(123).i(7).i(1).elemInt(1).elemInt(10).elemInt(2).i(-9).i(4);
        // With the flag set, version 34 sends a pair count even when there are no pairs.
        if (version >= 34)
            want.i(0);
        EXPECT_EQ(bytes, want.bytes) << version;

        signalJobArrayReq back = {};
        ASSERT_TRUE(decodeWith(xdr_signalJobArrayReq, bytes, &back, &h));
        EXPECT_EQ(back.jobId, ELEMENT_7_OF_123);
        ASSERT_EQ(back.arrayIndex.indexRangeCnt, 1);
        EXPECT_EQ(back.arrayIndex.indexRangeEnd[0], 10);
        EXPECT_EQ(back.sigValue, -9);
        EXPECT_EQ(back.options, 4);
        freeWith(xdr_signalJobArrayReq, &back, &h);
        EXPECT_EQ(back.arrayIndex.indexRangeStart, nullptr);
        EXPECT_EQ(back.arrayIndex.indexRangeStep, nullptr);
    }
    EXPECT_EQ(xdrsize_signalJobArrayReq(&req), 16 + xdrsize_jobArrayIndex(&req.arrayIndex));
}
