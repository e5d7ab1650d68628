/*
 * Checks the XDR codecs for job control messages: each test fills a struct, encodes it, compares
 * the bytes with a hand-built Wire sequence or decodes them into a second struct, then releases
 * what the decode allocated. The expected sequences pin field order, which often differs from the
 * order in the struct. Truncated input and oversized counts are decoded too, and must fail without
 * leaving arrays behind. The xdrsize functions are held to exact figures or lower bounds, and
 * these may exceed the encoded length.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <vector>

#include "xdr_wire.h"
#include "zuk.xdrjobctl.h"

TEST(DiagnoseCodecs, JobListAndFileQuery)
{
    ZORHeader h = hdrOf(34);
    // The second id needs both halves of its 64 bits. An id travels as two words, low half first,
    // so this one becomes 102 then 3, and 101 becomes 101 then 0.
    int64_t jobs[] = {101, ((int64_t)3 << 32) | 102};
    diagnoseJobReq req = {2, jobs};
    std::vector<char> bytes = encodeWith(xdr_diagnoseJobReq, &req, &h);
    EXPECT_EQ(bytes, Wire().i(2).i(101).i(0).i(102).i(3).bytes);
    // 4 bytes for the count plus two ids of 8 bytes.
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
        // The first input announces two ids but ends after the low word of the second. The second
        // announces 1 << 28 ids and supplies a single word. In both cases the count must return to
        // 0 along with the pointer, so that no later loop walks a NULL array.
        diagnoseJobReq r = {};
        EXPECT_FALSE(decodeWith(xdr_diagnoseJobReq, bad, &r, &h));
        EXPECT_EQ(r.jobs, nullptr);
        EXPECT_EQ(r.numJobs, 0);
    }

    diagnoseQueryReq q = {(char *)"/tmp/diag.out", 4, 9};
    bytes = encodeWith(xdr_diagnoseQueryReq, &q, &h);
    EXPECT_EQ(bytes, Wire().i(4).i(9).s("/tmp/diag.out").bytes);
    // The two integers take 8. The 13-character name counts as 13 rounded down to 12, plus 8 for
    // the length word and padding, giving 28 in all.
    EXPECT_EQ(xdrsize_diagnoseQueryReq(&q), 8 + 12 + 8);
    diagnoseQueryReq qb = {};
    ASSERT_TRUE(decodeWith(xdr_diagnoseQueryReq, bytes, &qb, &h));
    EXPECT_STREQ(qb.fileName, "/tmp/diag.out");
    EXPECT_EQ(qb.options, 4);
    EXPECT_EQ(qb.count, 9);
    freeWith(xdr_diagnoseQueryReq, &qb, &h);
    EXPECT_EQ(qb.fileName, nullptr);

    // A NULL file name is encoded as an empty string. Its size is still 8 + 8 = 16, although an
    // empty XDR string needs only its 4-byte length, so the size is an upper estimate.
    diagnoseQueryReq none = {NULL, 0, 1};
    EXPECT_EQ(encodeWith(xdr_diagnoseQueryReq, &none, &h), Wire().i(0).i(1).s("").bytes);
    EXPECT_EQ(xdrsize_diagnoseQueryReq(&none), 16);
    EXPECT_EQ(xdrsize_diagnoseQueryReq(NULL), 0);
}

TEST(ResizeCodecs, ReleaseCancelAndRequest)
{
    ZORHeader h = hdrOf(34);
    const int64_t job = ((int64_t)2 << 32) | 77;
    char *hosts[] = {(char *)"hostA", (char *)"hostB"};
    int slots[] = {4, 1};
    // On the wire the id's two words come first, then 8, the host count, all host names, all slot
    // counts and finally the command. Names and slots are not interleaved, so a decoder has to
    // finish the name array before it reads any slot.
    jobResizeRelease rel = {job, 8, 2, hosts, slots, (char *)"notify.sh"};
    std::vector<char> bytes = encodeWith(xdr_jobResizeRelease, &rel, &h);
    EXPECT_EQ(bytes, Wire().i(77).i(2).i(8).i(2).s("hostA").s("hostB").i(4).i(1).s("notify.sh").bytes);
    // Each five-letter host counts 12 plus 4 more, each slot 4, and the nine-letter command 8 + 8
    // = 16. With the fixed 16 and 8 the total is 80.
    EXPECT_EQ(xdrsize_jobResizeRelease(&rel), 16 + (12 + 4) * 2 + 4 * 2 + 16 + 8);
    EXPECT_EQ(xdrsize_jobResizeRelease(NULL), 0);
    jobResizeRelease back = {};
    ASSERT_TRUE(decodeWith(xdr_jobResizeRelease, bytes, &back, &h));
    EXPECT_EQ(back.jobId, job);
    ASSERT_EQ(back.numResizeHosts, 2);
    EXPECT_STREQ(back.resizeHosts[1], "hostB");
    EXPECT_EQ(back.resizeSlots[0], 4);
    EXPECT_STREQ(back.notifyCmd, "notify.sh");
    freeWith(xdr_jobResizeRelease, &back, &h);
    EXPECT_EQ(back.resizeHosts, nullptr);
    EXPECT_EQ(back.numResizeHosts, 0);

    // No hosts: NULL arrays, and the command is still read.
    jobResizeRelease none = {};
    ASSERT_TRUE(decodeWith(xdr_jobResizeRelease, Wire().i(1).i(0).i(0).i(0).s("cmd").bytes, &none, &h));
    EXPECT_EQ(none.resizeHosts, nullptr);
    EXPECT_EQ(none.resizeSlots, nullptr);
    EXPECT_STREQ(none.notifyCmd, "cmd");
    freeWith(xdr_jobResizeRelease, &none, &h);
    // Cut inside the slot counts: nothing stays allocated.
    jobResizeRelease cut = {};
    // Both names are read before the input runs out at the second slot, so the failing decode has
    // already allocated strings that it must release itself.
    EXPECT_FALSE(decodeWith(xdr_jobResizeRelease, Wire().i(1).i(0).i(0).i(2).s("a").s("b").i(1).bytes, &cut, &h));
    EXPECT_EQ(cut.resizeHosts, nullptr);
    EXPECT_EQ(cut.numResizeHosts, 0);
    EXPECT_FALSE(xdr_jobResizeRelease(NULL, NULL, &h));

    jobResizeCancel cancel = {job}, cb = {};
    bytes = encodeWith(xdr_jobResizeCancel, &cancel, &h);
    EXPECT_EQ(bytes, Wire().i(77).i(2).bytes);
    ASSERT_TRUE(decodeWith(xdr_jobResizeCancel, bytes, &cb, &h));
    EXPECT_EQ(cb.jobId, job);

    job_resize_request rq = {job, 1, 2, 8, (char *)"n"}, rb = {};
    bytes = encodeWith(xdr_jobResizeRequest, &rq, &h);
    ASSERT_FALSE(bytes.empty());
    ASSERT_TRUE(decodeWith(xdr_jobResizeRequest, bytes, &rb, &h));
    EXPECT_EQ(rb.jobId, job);
    EXPECT_EQ(rb.max, 8);
    EXPECT_STREQ(rb.notifyCmd, "n");
    EXPECT_GT(xdrsize_jobResizeRequest(&rq), 0);
    // The decoded command is a heap string owned by the caller; here it is released directly
    // instead of through the codec's free operation.
    free(rb.notifyCmd);
}

TEST(CleanCodecs, RequestAndReply)
{
    ZORHeader h = hdrOf(34);
    int64_t jobs[] = {5, ((int64_t)9 << 32) | 6};
    // The job count is sent between the two option words, hence 3, 2, 4 on the wire. The NULL
    // second name goes out as an empty string and cannot be told apart from the empty fourth one.
    jobCleanReq req = {3, 4, 2, jobs, (char *)"q1", NULL, (char *)"user", (char *)""};
    std::vector<char> bytes = encodeWith(xdr_jobCleanReq, &req, &h);
    EXPECT_EQ(bytes, Wire().i(3).i(2).i(4).i(5).i(0).i(6).i(9).s("q1").s("").s("user").s("").bytes);
    // The bracketed sum is 72, already a multiple of 4, so the mask changes nothing and the result
    // is 76.
    EXPECT_EQ(xdrsize_jobCleanReq(&req), ((16 + 8 + 4 + 8 + 4 + 32) & ~3) + 4);
    jobCleanReq back = {};
    ASSERT_TRUE(decodeWith(xdr_jobCleanReq, bytes, &back, &h));
    EXPECT_EQ(back.options2, 4);
    EXPECT_EQ(back.jobs[1], jobs[1]);
    EXPECT_STREQ(back.name3, "user");
    freeWith(xdr_jobCleanReq, &back, &h);
    EXPECT_EQ(back.jobs, nullptr);
    EXPECT_EQ(back.name1, nullptr);
    jobCleanReq huge = {};
    // The count is the second word, so 1 << 28 is read as the number of jobs with no ids behind
    // it.
    EXPECT_FALSE(decodeWith(xdr_jobCleanReq, Wire().i(0).i(1 << 28).i(0).bytes, &huge, &h));
    EXPECT_EQ(huge.jobs, nullptr);

    int codes[] = {0, 12, 3};
    int64_t three[] = {1, 2, 3};
    jobCleanReply rep = {1, 3, three, codes};
    // The reply encodes to eleven words, 44 bytes, while the size function reports 56. All three
    // ids precede the three result codes.
    EXPECT_EQ(xdrsize_jobCleanReply(&rep), 56);
    bytes = encodeWith(xdr_jobCleanReply, &rep, &h);
    EXPECT_EQ(bytes, Wire().i(1).i(3).i(1).i(0).i(2).i(0).i(3).i(0).i(0).i(12).i(3).bytes);
    jobCleanReply rb = {};
    ASSERT_TRUE(decodeWith(xdr_jobCleanReply, bytes, &rb, &h));
    EXPECT_EQ(rb.resultCodes[1], 12);
    EXPECT_EQ(rb.jobs[2], 3);
    freeWith(xdr_jobCleanReply, &rb, &h);
    EXPECT_EQ(rb.jobs, nullptr);
}

TEST(PendingSummaryCodecs, ListsAndProxiedBytesRoundTrip)
{
    ZORHeader h = hdrOf(34);
    jobPendingSummaryElem main[] = {{(char *)"Not enough slots", 1, 40, 2, 0},
                                    {(char *)"Queue closed", 3, 5, 1, 0}};
    jobPendingSummaryElem cand[] = {{(char *)"Load above threshold", 2, 7, 9, 1}};
    // Four count and array pairs: main, host, candidate and non-candidate reasons. Two are left
    // empty so that a list following an empty one is also read from the right place.
    jobPendingSummary sum = {2, main, 0, NULL, 1, cand, 0, NULL};
    std::vector<char> bytes = encodeWith(xdr_jobPendingSummary, &sum, &h);
    ASSERT_FALSE(bytes.empty());
    EXPECT_GT(xdrsize_jobPendingSummary(&sum), 0);
    jobPendingSummary back = {};
    ASSERT_TRUE(decodeWith(xdr_jobPendingSummary, bytes, &back, &h));
    ASSERT_EQ(back.nMainreasons, 2);
    EXPECT_STREQ(back.mainreasons[1].reasonmsg, "Queue closed");
    EXPECT_EQ(back.mainreasons[0].pendjobsnum, 40);
    EXPECT_EQ(back.nHostreasons, 0);
    ASSERT_EQ(back.nCandidaterns, 1);
    EXPECT_EQ(back.candidaterns[0].occurrence, 9);
    EXPECT_EQ(back.candidaterns[0].candidateflag, 1);
    xdrfree_complex(&back, __structinfo_jobPendingSummary);

    // The target starts with counts of 1 and NULL arrays, so the sum below reaches 0 only if the
    // decode overwrites the counts. A zeroed target would pass even if they were left untouched.
    jobPendingSummary empty = {}, emptyBack = {1, NULL, 1, NULL, 1, NULL, 1, NULL};
    bytes = encodeWith(xdr_jobPendingSummary, &empty, &h);
    ASSERT_TRUE(decodeWith(xdr_jobPendingSummary, bytes, &emptyBack, &h));
    EXPECT_EQ(emptyBack.nMainreasons + emptyBack.nHostreasons + emptyBack.nCandidaterns +
                  emptyBack.nNoncandidaterns,
              0);
    xdrfree_complex(&emptyBack, __structinfo_jobPendingSummary);

    // The data begins with a zero byte, so any string function would see it as empty. Its length
    // has to come from sizeof, which gives 14 including the terminator, and the comparison below
    // uses memcmp.
    char request[] = "\x00\x01\x02 forwarded";
    proxyReq p = {5, (char *)"client.example.com", (char *)"127.0.0.9", 40123, {(int)sizeof(request), request}};
    bytes = encodeWith(xdr_proxyReq, &p, &h);
    ASSERT_FALSE(bytes.empty());
    proxyReq pb = {};
    ASSERT_TRUE(decodeWith(xdr_proxyReq, bytes, &pb, &h));
    EXPECT_EQ(pb.options, 5);
    EXPECT_STREQ(pb.fromHost, "client.example.com");
    EXPECT_STREQ(pb.fromIPaddrs, "127.0.0.9");
    EXPECT_EQ(pb.fromPort, 40123);
    ASSERT_EQ(pb.data.len, (int)sizeof(request));
    EXPECT_EQ(memcmp(pb.data.data, request, sizeof(request)), 0);
    EXPECT_GT(xdrsize_proxyReq(&p), (int)sizeof(request));
    xdrfree_complex(&pb, __structinfo_proxyReq);
    EXPECT_EQ(xdr_proxyReq(NULL, &p, &h), FALSE);
}

TEST(ExtschCodecs, ReplyEntriesCarryThreadsAndPairsAtVersion34)
{
    ZORHeader h = hdrOf(34);
    struct keyValue pair = {(char *)"GPU_UT", (char *)"40"};
    jobExtschInfo job = {};
    job.jobId = ((int64_t)3 << 32) | 42;
    job.value = 7;
    job.timeValue = 1700000000;
    job.runRusage.mem = 100;
    job.runRusage.nthreads = 9;
    job.runRusage.kvps = {1, &pair};
    // One job is listed three times by pointer; decoding builds separate entries, which
    // free_jobExtschInfoReply releases together with the array.
    jobExtschInfo *jobs[] = {&job, &job, &job};
    jobExtschInfoReply reply = {3, jobs};
    std::vector<char> bytes = encodeWith(xdr_jobExtschInfoReply, &reply, &h);
    Wire one = Wire().i(42).i(3).i(7).i(1700000000);
    // The expected usage bytes come from the library's own codecs, so this checks where they sit
    // rather than their content: usage, then the thread count 9, then the key-value pairs.
    one.raw([&](XDR *x) { return xdr_jRusage(x, &job.runRusage, &h); }).i(9);
    one.raw([&](XDR *x) { return xdr_jruKVP(x, &job.runRusage, &h); });
    EXPECT_EQ(bytes, Wire().i(3).elem(one).elem(one).elem(one).bytes);

    jobExtschInfoReply back = {};
    ASSERT_TRUE(decodeWith(xdr_jobExtschInfoReply, bytes, &back, &h));
    ASSERT_EQ(back.numJobs, 3);
    EXPECT_EQ(back.jobs[2]->jobId, job.jobId);
    EXPECT_EQ(back.jobs[2]->runRusage.nthreads, 9);
    ASSERT_EQ(back.jobs[2]->runRusage.kvps.numKVP, 1);
    EXPECT_STREQ(back.jobs[2]->runRusage.kvps.array[0].value, "40");
    free_jobExtschInfoReply(&back);

    // The third entry cut short: an empty reply with nothing left allocated.
    bytes.resize(bytes.size() - 8);
    // Two entries decode completely before the third fails, so they have to be released as well.
    // The target is reused without being zeroed here.
    EXPECT_FALSE(decodeWith(xdr_jobExtschInfoReply, bytes, &back, &h));
    EXPECT_EQ(back.numJobs, 0);
    EXPECT_EQ(back.jobs, nullptr);
}
