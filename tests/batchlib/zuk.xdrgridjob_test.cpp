/*
 * Covers the array codecs for job status updates and for the replies to them, comparing the
 * encoded bytes with nested Wire elements and the size estimates with sums written out term by
 * term. Each array is encoded, decoded and released through the codec's free operation, then
 * decoded again from cut input. NULL texts do not survive the trip: they are sent as empty strings
 * and come back as such.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <vector>

#include "xdr_wire.h"
#include "zuk.xdrgridjob.h"

namespace {

// Index 6 of job 1234 packed into 64 bits; on the wire it becomes the word 1234 followed by the
// word 6.
const int64_t kJob = ((int64_t)6 << 32) | 1234;

}  // namespace

TEST(GridJobCodecs, UpdatesTravelAsArraysOfElements)
{
    ambJobStatus statuses[] = {{(char *)"RUNNING"}, {NULL}};
    // The first update fills its members apart from one text, and the second is as empty as an
    // update can be, so both ends of the encoding sit in one array.
    ambJobStatusUpdateReq upd[] = {
        {kJob, 5, {(char *)"i1", 42, (char *)"i2", NULL, (char *)"i4"}, 2, statuses, {(char *)"50%"}},
        {7, 0, {NULL, 0, NULL, NULL, NULL}, 0, NULL, {NULL}}};
    ambJobStatusUpdateReqArray reqs = {2, upd};
    ZORHeader h = hdrOf(34);
    std::vector<char> bytes = encodeWith(xdr_ambJobStatusUpdateReqArray, &reqs, &h);
    // A NULL text goes out empty; no status is a count of 0.
    Wire first = Wire().i(1234).i(6).i(5).s("i1").i(42).s("i2").s("").s("i4").i(2).elem(Wire().s("RUNNING"))
                     .elem(Wire().s("")).s("50%");
    Wire second = Wire().i(7).i(0).i(0).s("").i(0).s("").s("").s("").i(0).s("");
    EXPECT_EQ(bytes, Wire().i(2).elem(first).elem(second).bytes);
    // Terms in order: job id, code and count (16), the info block (36), the progress text (12),
    // then each status with 4 bytes of element overhead (20 and 12), 96 in all.
    int one = 16 + (4 + 8 + 8 + 8 + 8) + 12 + (16 + 4) + (8 + 4);
    // A NULL text is estimated at 8 bytes, so four of them and the info code make 36, and the
    // missing progress adds 8: 60 in all.
    int two = 16 + (4 + 32) + 8;
    EXPECT_EQ(xdrsize_ambJobStatusUpdateReq(&upd[0]), one);
    EXPECT_EQ(xdrsize_ambJobStatusUpdateReqArray(&reqs), 4 + one + 4 + two + 4);

    ambJobStatusUpdateReqArray back = {};
    ASSERT_TRUE(decodeWith(xdr_ambJobStatusUpdateReqArray, bytes, &back, &h));
    ASSERT_EQ(back.numReqs, 2);
    EXPECT_EQ(back.reqs[0].jobId, kJob);
    EXPECT_EQ(back.reqs[0].jobInfo.infoCode, 42);
    EXPECT_STREQ(back.reqs[0].jobInfo.info3, "");
    ASSERT_EQ(back.reqs[0].numStatus, 2);
    EXPECT_STREQ(back.reqs[0].statusList[0].status, "RUNNING");
    EXPECT_STREQ(back.reqs[0].jobProgress.progress, "50%");
    EXPECT_EQ(back.reqs[1].statusList, nullptr);
    freeWith(xdr_ambJobStatusUpdateReqArray, &back, &h);
    EXPECT_EQ(back.reqs, nullptr);
    EXPECT_EQ(back.numReqs, 0);

    // Cut inside the second update, or a count beyond the bytes: the
    // decode fails and the free operation releases what it left.
    for (size_t cut : {bytes.size() - 4, (size_t)12}) {
        ambJobStatusUpdateReqArray b = {};
        EXPECT_FALSE(decodeWith(xdr_ambJobStatusUpdateReqArray, std::vector<char>(bytes.begin(), bytes.begin() + (long)cut),
                                &b, &h));
        freeWith(xdr_ambJobStatusUpdateReqArray, &b, &h);
    }
    ambJobStatusUpdateReqArray huge = {};
    // A count of 16777216 with nothing after it must be refused before any array is left in the
    // record.
    EXPECT_FALSE(decodeWith(xdr_ambJobStatusUpdateReqArray, Wire().i(1 << 24).bytes, &huge, &h));
    EXPECT_EQ(huge.reqs, nullptr);
}

TEST(GridJobCodecs, RepliesCarryThreeAcknowledgements)
{
    ambJobStatusUpdateReply rep[] = {{kJob, {{0, (char *)"ok"}, {1, NULL}, {2, (char *)"late"}}}};
    ambJobStatusUpdateReplyArray replies = {1, rep};
    ZORHeader h = hdrOf(20);
    std::vector<char> bytes = encodeWith(xdr_ambJobStatusUpdateReplyArray, &replies, &h);
    // The three acknowledgements form a fixed array, so no count precedes them; adding one would
    // break the format.
    Wire one = Wire().i(1234).i(6).elem(Wire().i(0).s("ok")).elem(Wire().i(1).s("")).elem(Wire().i(2).s("late"));
    EXPECT_EQ(bytes, Wire().i(1).elem(one).bytes);

    ambJobStatusUpdateReply blank = {};
    // 8 bytes for the job id plus three times 4 + 8 + 4 for a code, a NULL text and the element
    // overhead.
    EXPECT_EQ(xdrsize_ambJobStatusUpdateReply(&blank), 56);
    EXPECT_EQ(xdrsize_ambJobStatusUpdateReplyArray(&replies), 4 + 8 + (4 + 8 + 4) + (4 + 8 + 4) + (4 + 12 + 4) + 4);
    EXPECT_EQ(xdrsize_ambJobUpdateAck(&rep[0].acks[0]), 12);

    ambJobStatusUpdateReplyArray back = {};
    ASSERT_TRUE(decodeWith(xdr_ambJobStatusUpdateReplyArray, bytes, &back, &h));
    ASSERT_EQ(back.numReplies, 1);
    EXPECT_EQ(back.replies[0].jobId, kJob);
    EXPECT_EQ(back.replies[0].acks[2].ackCode, 2);
    EXPECT_STREQ(back.replies[0].acks[1].ackText, "");
    EXPECT_STREQ(back.replies[0].acks[2].ackText, "late");
    freeWith(xdr_ambJobStatusUpdateReplyArray, &back, &h);
    EXPECT_EQ(back.replies, nullptr);

    ambJobStatusUpdateReplyArray cut = {};
    // The missing 4 bytes are the letters of the last text, whose length word still promises them.
    EXPECT_FALSE(decodeWith(xdr_ambJobStatusUpdateReplyArray, std::vector<char>(bytes.begin(), bytes.end() - 4), &cut,
                            &h));
    freeWith(xdr_ambJobStatusUpdateReplyArray, &cut, &h);
}
