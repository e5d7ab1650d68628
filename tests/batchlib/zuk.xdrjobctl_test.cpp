#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <vector>

#include "xdr_wire.h"
#include "zuk.xdrjobctl.h"

TEST(DiagnoseCodecs, JobListAndFileQuery)
{
    ZORHeader h = hdrOf(34);
    int64_t jobs[] = {101, ((int64_t)3 << 32) | 102};
    diagnoseJobReq req = {2, jobs};
    std::vector<char> bytes = encodeWith(xdr_diagnoseJobReq, &req, &h);
    EXPECT_EQ(bytes, Wire().i(2).i(101).i(0).i(102).i(3).bytes);
    EXPECT_EQ(xdrsize_diagnoseJobReq(&req), 20);
    EXPECT_EQ(xdrsize_diagnoseJobReq(NULL), 0);

    diagnoseJobReq back = {};
    ASSERT_TRUE(decodeWith(xdr_diagnoseJobReq, bytes, &back, &h));
    ASSERT_EQ(back.numJobs, 2);
    EXPECT_EQ(back.jobs[1], jobs[1]);
    freeWith(xdr_diagnoseJobReq, &back, &h);
    EXPECT_EQ(back.jobs, nullptr);

    // A job id cut short or a count beyond the bytes leaves nothing.
    for (const std::vector<char> &bad : {Wire().i(2).i(101).i(0).i(102).bytes, Wire().i(1 << 28).i(1).bytes}) {
        diagnoseJobReq r = {};
        EXPECT_FALSE(decodeWith(xdr_diagnoseJobReq, bad, &r, &h));
        EXPECT_EQ(r.jobs, nullptr);
        EXPECT_EQ(r.numJobs, 0);
    }

    diagnoseQueryReq q = {(char *)"/tmp/diag.out", 4, 9};
    bytes = encodeWith(xdr_diagnoseQueryReq, &q, &h);
    EXPECT_EQ(bytes, Wire().i(4).i(9).s("/tmp/diag.out").bytes);
    EXPECT_EQ(xdrsize_diagnoseQueryReq(&q), 8 + 12 + 8);
    diagnoseQueryReq qb = {};
    ASSERT_TRUE(decodeWith(xdr_diagnoseQueryReq, bytes, &qb, &h));
    EXPECT_STREQ(qb.fileName, "/tmp/diag.out");
    EXPECT_EQ(qb.options, 4);
    EXPECT_EQ(qb.count, 9);
    freeWith(xdr_diagnoseQueryReq, &qb, &h);
    EXPECT_EQ(qb.fileName, nullptr);

    diagnoseQueryReq none = {NULL, 0, 1};
    EXPECT_EQ(encodeWith(xdr_diagnoseQueryReq, &none, &h), Wire().i(0).i(1).s("").bytes);
    EXPECT_EQ(xdrsize_diagnoseQueryReq(&none), 16);
    EXPECT_EQ(xdrsize_diagnoseQueryReq(NULL), 0);
}
