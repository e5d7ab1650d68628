#include <gtest/gtest.h>

#include <rpc/types.h>
#include <rpc/xdr.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "peers/batchd_peer.h"
#include "transport_support.h"
#include "xdr_wire.h"
#include "zuk.xdrjobctl.h"

using namespace peers;
using testsupport::expectInChild;
using transport::Conf;
using transport::portLine;

namespace {

// The body of a request after its authentication block, read with the
// system's XDR primitives.
struct BodyReader {
    std::string bytes;
    XDR x;
    explicit BodyReader(const PeerRequest &r)
    {
        PeerAuth auth;
        EXPECT_TRUE(parseAuth(r.body, &auth));
        bytes = r.body.substr(auth.size);
        xdrmem_create(&x, bytes.data(), (u_int)bytes.size(), XDR_DECODE);
    }
    BodyReader(const PeerRequest &r, bool noAuth) : bytes(r.body)
    {
        (void)noAuth;
        xdrmem_create(&x, bytes.data(), (u_int)bytes.size(), XDR_DECODE);
    }
    ~BodyReader() { xdr_destroy(&x); }
    int i()
    {
        int v = -999;
        EXPECT_TRUE(xdr_int(&x, &v));
        return v;
    }
    std::string s()
    {
        char *p = NULL;
        EXPECT_TRUE(xdr_string(&x, &p, 65536));
        std::string out = p != NULL ? p : "";
        xdr_free((xdrproc_t)xdr_wrapstring, (char *)&p);
        return out;
    }
    bool done() { return xdr_getpos(&x) == bytes.size(); }
};

int64_t jobid(int number, int index)
{
    return (int64_t)(((uint64_t)(uint32_t)index << 32) | (uint32_t)number);
}

}  // namespace

TEST(LibraryFlags, ZeroUntilSetThenTheStoredValue)
{
    struct {
        void (*set)(int);
        int (*get)(void);
    } flags[] = {
        {setYaskelmFlag4Lib, getYaskelmFlag4Lib},
        {setYaskelmExecutionFlag4Lib, getYaskelmExecutionFlag4Lib},
        {setbConfigInfoFlag4Lib, getbConfigInfoFlag4Lib},
        {setbUsgCfgInfoFlag4Lib, getbUsgCfgInfoFlag4Lib},
        {setbDispGlobalLimitFlag4Lib, getbDispGlobalLimitFlag4Lib},
    };
    expectInChild([&] {
        for (auto &f : flags)
            EXPECT_EQ(f.get(), 0);
        int value = 3;
        for (auto &f : flags)
            f.set(value++);
        value = 3;
        for (auto &f : flags)
            EXPECT_EQ(f.get(), value++);
    });
}

TEST(JobLoanData, ReleasesTheNamesAndKeepsTheArray)
{
    struct jobLoanData entries[3] = {{strdup("a"), 1, 2, 3, 4}, {strdup("b"), 0, 0, 0, 0}, {NULL, 0, 0, 0, 0}};
    EXPECT_EQ(freeJobLoanData(3, entries), 3);
    for (auto &e : entries)
        EXPECT_EQ(e.name, nullptr);
    EXPECT_EQ(entries[0].value4, 4);
    EXPECT_EQ(freeJobLoanData(0, NULL), 0);
}

TEST(RunJob, RefusesBadRequestsBeforeSending)
{
    char host[] = "hostA";
    char *hosts[] = {host};
    int negative[] = {-1};
    struct {
        const char *what;
        int numHosts;
        char **hostname;
        int64_t jobId;
        int options;
        int *slots;
    } cases[] = {
        {"no hosts", 0, hosts, 12, 1, NULL},
        {"no host list", 1, NULL, 12, 1, NULL},
        {"negative index", 1, hosts, jobid(12, -3), 1, NULL},
        {"no run mode", 1, hosts, 12, 0x4, NULL},
        {"negative slots", 1, hosts, 12, 1, negative},
    };
    for (auto &c : cases) {
        struct runJobReq req = {c.jobId, c.numHosts, c.hostname, c.options, c.slots};
        zukerrno = 0;
        EXPECT_EQ(zuk_runjob(&req), -1) << c.what;
        EXPECT_EQ(zukerrno, ZUKE_BAD_ARG) << c.what;
    }
    zukerrno = 0;
    EXPECT_EQ(zuk_runjob(NULL), -1);
    EXPECT_EQ(zukerrno, ZUKE_BAD_ARG);
}

TEST(RunJob, SendsHostsWithSlotsAndTheDefaultRunMode)
{
    BatchdPeer peer;
    Conf conf(portLine("ZUK_KVD_PORT", peer.port()));
    peer.push(codeAnswer(0));
    peer.push(codeAnswer(17));
    expectInChild([&] {
        conf.start();
        char a[] = "hostA", b[] = "hostB";
        char *hosts[] = {a, b};
        int slots[] = {4, 0};
        struct runJobReq req = {jobid(123, 5), 2, hosts, 0, slots};
        ASSERT_EQ(zuk_runjob(&req), 0);
        EXPECT_EQ(req.options, RUNJOB_OPT_NORMAL);   // the caller's record too
        req.options = RUNJOB_OPT_NOSTOP;
        EXPECT_EQ(zuk_runjob(&req), -1);
        EXPECT_EQ(zukerrno, 17);
    });
    {
        auto got = peer.requests();
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0].header.opcode, 37);
        BodyReader r(got[0]);
        EXPECT_EQ(r.i(), 2);
        EXPECT_EQ(r.i(), 123);
        EXPECT_EQ(r.i(), 0x1);
        EXPECT_EQ(r.s(), "hostA#4");
        EXPECT_EQ(r.s(), "hostB");
        EXPECT_EQ(r.i(), 5);
        EXPECT_TRUE(r.done());
        BodyReader second(got[1]);
        second.i(), second.i();
        EXPECT_EQ(second.i(), RUNJOB_OPT_NOSTOP);
    }
}

TEST(RunJob, CodecReadsSlotsBackFromTheLastHash)
{
    Wire w;
    w.i(2).i(77).i(1).s("host#a#3").s("plain").i(9);
    struct runJobReq req;
    memset(&req, 0, sizeof req);
    ZORHeader hdr = hdrOf(34);
    ASSERT_TRUE(decodeWith(xdr_runJobReq, w.bytes, &req, &hdr));
    EXPECT_EQ(req.jobId, jobid(77, 9));
    ASSERT_EQ(req.numHosts, 2);
    EXPECT_STREQ(req.hostname[0], "host#a");
    EXPECT_EQ(req.slots[0], 3);
    EXPECT_STREQ(req.hostname[1], "plain");
    EXPECT_EQ(req.slots[1], 0);
    freeWith(xdr_runJobReq, &req, &hdr);
    EXPECT_EQ(req.numHosts, 0);

    // A master before version 8 sends no index; a short list fails clean.
    Wire old;
    old.i(1).i(77).i(1).s("h");
    hdr = hdrOf(7);
    ASSERT_TRUE(decodeWith(xdr_runJobReq, old.bytes, &req, &hdr));
    EXPECT_EQ(req.jobId, jobid(77, 0));
    freeWith(xdr_runJobReq, &req, &hdr);
    Wire cut;
    cut.i(3).i(77).i(1).s("h");
    EXPECT_FALSE(decodeWith(xdr_runJobReq, cut.bytes, &req, &hdr));
    EXPECT_EQ(req.hostname, nullptr);
}

TEST(JobsForQueues, SendsTheQueuesAndDecodesTheJobs)
{
    BatchdPeer peer;
    Conf conf(portLine("ZUK_KVD_PORT", peer.port()));
    // A version-12 master: no thread count, no usage extension.
    Wire job;
    job.i(42).i(3).i(7).i(1700000000).i(100).i(200).i(5).i(6).i(0).i(0);
    Wire body;
    body.i(1).elem(job);
    PeerAnswer answer = codeAnswer(0, std::string(body.bytes.begin(), body.bytes.end()));
    answer.messages[0].version = 12;
    peer.push(answer);
    peer.push(codeAnswer(8));
    Wire cut;
    cut.i(2).elem(job);
    peer.push(codeAnswer(0, std::string(cut.bytes.begin(), cut.bytes.end())));
    expectInChild([&] {
        conf.start();
        char q1[] = "normal", q2[] = "night";
        char *queues[] = {q1, q2};
        struct jobExtschInfoReq req = {2, queues};
        struct jobExtschInfoReply reply = {5, NULL};
        ASSERT_EQ(getjobinfo4queues(&req, &reply), 0);
        ASSERT_EQ(reply.numJobs, 1);
        EXPECT_EQ(reply.jobs[0]->jobId, jobid(42, 3));
        EXPECT_EQ(reply.jobs[0]->value, 7);
        EXPECT_EQ(reply.jobs[0]->timeValue, 1700000000);
        EXPECT_EQ(reply.jobs[0]->runRusage.mem, 100);
        EXPECT_EQ(reply.jobs[0]->runRusage.stime, 6);
        EXPECT_EQ(reply.jobs[0]->runRusage.nthreads, 0);
        free_jobExtschInfoReply(&reply);

        // A refusal leaves the reply empty; a truncated body is a decode error.
        EXPECT_EQ(getjobinfo4queues(&req, &reply), -5);
        EXPECT_EQ(zukerrno, 8);
        EXPECT_EQ(reply.numJobs, 0);
        EXPECT_EQ(reply.jobs, nullptr);
        EXPECT_EQ(getjobinfo4queues(&req, &reply), -5);
        EXPECT_EQ(zukerrno, ZUKE_XDR);
        EXPECT_EQ(reply.numJobs, 0);
        EXPECT_EQ(getjobinfo4queues(NULL, &reply), -1);
    });
    {
        auto got = peer.requests();
        ASSERT_EQ(got.size(), 3u);
        EXPECT_EQ(got[0].header.opcode, 80);
        BodyReader r(got[0], true);   // no authentication block
        EXPECT_EQ(r.i(), 2);
        for (const char *q : {"normal", "night"}) {
            int elemLen = r.i();
            std::string name = r.s();
            EXPECT_EQ(name, q);
            EXPECT_EQ(elemLen, (int)(4 + 4 + ((name.size() + 3) & ~3u)));
        }
        EXPECT_TRUE(r.done());
    }
}

TEST(JobsForQueues, EmptyRequestSizeAndEncoding)
{
    struct jobExtschInfoReq req = {0, NULL};
    EXPECT_EQ(xdrsize_jobExtschInfoReq(&req), 4);
    ZORHeader hdr = hdrOf(34);
    EXPECT_EQ(encodeWith(xdr_jobExtschInfoReq, &req, &hdr), Wire().i(0).bytes);
    struct jobExtschInfoReply reply = {3, NULL};
    free_jobExtschInfoReply(&reply);
    EXPECT_EQ(reply.numJobs, 0);
}

TEST(JobDiagnose, SendsTheRequestAndReturnsTheReplyCode)
{
    BatchdPeer peer;
    Conf conf(portLine("ZUK_KVD_PORT", peer.port()));
    peer.push(codeAnswer(0, "ignored body"));
    peer.push(codeAnswer(5));
    expectInChild([&] {
        conf.start();
        char file[] = "/tmp/diag.out";
        struct jobDiagnoseReq req = {321, 4, file, 2, 9};
        EXPECT_EQ(zuk_jobDiagnose(&req), 0);
        EXPECT_EQ(zuk_jobDiagnose(&req), -1);
        EXPECT_EQ(zukerrno, 5);
    });
    {
        auto got = peer.requests();
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0].header.opcode, 138);
        // The body travels in the engine's self-described form, whose own
        // tests check its bytes; here it must carry every field back.
        PeerAuth auth;
        ASSERT_TRUE(parseAuth(got[0].body, &auth));
        std::string rest = got[0].body.substr(auth.size);
        struct jobDiagnoseReq back;
        memset(&back, 0, sizeof back);
        ZORHeader hdr = hdrOf(34);
        ASSERT_TRUE(decodeWith(xdr_jobDiagnoseReq, std::vector<char>(rest.begin(), rest.end()), &back, &hdr));
        EXPECT_EQ(back.jobId, 321);
        EXPECT_EQ(back.arrayIdx, 4);
        EXPECT_STREQ(back.fileName, "/tmp/diag.out");
        EXPECT_EQ(back.options, 2);
        EXPECT_EQ(back.count, 9);
        free(back.fileName);
    }
}

TEST(ArchiveAccounting, AuthenticationBlockAloneAndTheReplyCode)
{
    BatchdPeer peer;
    Conf conf(portLine("ZUK_KVD_PORT", peer.port()));
    peer.push(codeAnswer(0));
    peer.push(codeAnswer(ZUKE_BAD_ARG));
    expectInChild([&] {
        conf.start();
        zukerrno = 99;
        EXPECT_EQ(zuk_archiveAcct(), 0);
        EXPECT_EQ(zukerrno, 0);
        EXPECT_EQ(zuk_archiveAcct(), -1);
        EXPECT_EQ(zukerrno, ZUKE_BAD_ARG);
    });
    auto got = peer.requests();
    ASSERT_EQ(got.size(), 2u);
    for (const PeerRequest &r : got) {
        EXPECT_EQ(r.header.opcode, BATCHD_ARCHIVE_ACCT);
        PeerAuth auth;
        ASSERT_TRUE(parseAuth(r.body, &auth));
        EXPECT_EQ(auth.size, r.body.size()) << "nothing after the authentication block";
    }
}
