/*
 * Runs the job query client against a scripted peer and checks the requests it sends, the records
 * it reads and the conversion of a wire record into a jobInfoEnt. A test queues answers on the
 * peer, runs the client in a child process, and where the request matters reads it from the peer
 * afterwards. A query is an open, one read for each job, and a close; kvdSock is -1 while no
 * connection is held. Requirement texts and host group tables live for one query. The last tests
 * call the condensing and conversion functions directly, without a peer.
 */
#include <gtest/gtest.h>

#include <rpc/types.h>
#include <rpc/xdr.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "jobinfo_bytes.h"
#include "jobreq_wire.h"
#include "peers/batchd_peer.h"
#include "transport_support.h"
#include "zuk.jobinfo.h"

using namespace peers;
using namespace jobinfo_bytes;
using namespace jobreq_wire;
using testsupport::expectInChild;
using transport::Conf;
using transport::portLine;


namespace {

// Copies by range, so zero bytes inside a message survive.
std::string str(const Wire &w)
{
    return std::string(w.bytes.begin(), w.bytes.end());
}

// Both ports lead to the one peer, so it receives the requests whichever of the two the client
// picks.
std::string conf(const BatchdPeer &peer, const std::string &extra = "")
{
    return portLine("ZUK_KVD_PORT", peer.port()) + portLine("ZUK_QUERY_PORT", peer.port()) + extra;
}

// The number of ids sets the job count that the head announces, and with it the countdown that
// readers see.
HeadFixture headOf(std::vector<int64_t> ids)
{
    HeadFixture h;
    h.jobIds = ids;
    h.hosts = {"hostA", "hostB"};
    return h;
}

// The submission is encoded first and then embedded in the job record; both use version 34 and the
// same peer flags, so the reader can decode them under one header.
std::string jobBody(const JobFixture &j, const SubmissionFixture &sub = SubmissionFixture())
{
    Wire s = submissionWire34(sub, JOBREPLY_PEER_FLAGS);
    return str(jobReplyWire(j, 34, JOBREPLY_PEER_FLAGS, false, &s));
}

// Builds a whole answer: the head is message 0 and job k, counted from 0, is message k + 1.
// Without ids it puts in one id of value 1 per body, so the announced count matches the bodies.
PeerAnswer stream(const std::vector<std::string> &jobs, std::vector<int64_t> ids = {})
{
    if (ids.empty())
        ids.resize(jobs.size(), 1);
    return jobInfoAnswer(str(headWire(headOf(ids), 34)), jobs, 34, JOBREPLY_PEER_FLAGS);
}

}  // namespace

TEST(JobQueryOpen, RequestAsTheMasterReadsIt)
{
    BatchdPeer peer;
    Conf c(conf(peer));
    // The bit 0x80 does not travel. 0 and 0x80 both go out as 16, and 0x80 | 0x10000 as 0x10010;
    // 0x4 goes unchanged, and 0x1000 gains 1 instead of 16.
    struct {
        int options;
        int wire;
    } cases[] = {{0x80, 16}, {0x80 | 0x10000, 0x10010}, {0x4, 0x4}, {0x1000, 0x1001}, {0, 16}};
    // Seven answers are queued: one for each of the five rows and two for the requests after the
    // loop.
    for (size_t k = 0; k < sizeof cases / sizeof cases[0] + 2; k++)
        peer.push(codeAnswer(1));   // no matching job
    expectInChild([&] {
        c.start();
        for (auto &t : cases) {
            struct jobInfoReq req;
            memset(&req, 0, sizeof req);
            req.options = t.options;
            req.userName = (char *)"alice";
            EXPECT_EQ(zuk_openjobinfo_req(&req), nullptr);
            EXPECT_EQ(zukerrno, ZUKE_NO_JOB);
            // An open that finds no job also gives up its connection, so no close is needed.
            EXPECT_EQ(kvdSock, -1);
        }
        // Job ids in the extension list: the four long texts go empty.
        struct jobInfoReq req;
        memset(&req, 0, sizeof req);
        // The id 1234[5] is sent as two fields, checked below as number and index.
        req.jobId = ((int64_t)5 << 32) | 1234;
        req.projectName = (char *)"p1";
        req.jobGroupName = (char *)"/g";
        req.serviceClassName = (char *)"sla1";
        req.licenseProjectName = (char *)"lp";
        req.jobDescription = (char *)"desc";
        req.queueName = (char *)"normal";
        req.reasonLevel = 2;
        add_pair2submit_ext(&req.submitExt, 1003, "1234");
        EXPECT_EQ(zuk_openjobinfo_req(&req), nullptr);
        // The extension list still belongs to the caller after the open, whatever its result.
        freeSubmitExt(&req.submitExt);
        // The same texts without the list travel; -1 through the short form.
        EXPECT_EQ(zuk_openjobinfo(0, "j*", "bob", NULL, NULL, 0x40000000), -1);
    });
    // Requests are kept in the order they arrived: 0 to 4 are the rows, 5 is the one with the id
    // list and 6 the short form.
    auto got = peer.requests();
    ASSERT_EQ(got.size(), sizeof cases / sizeof cases[0] + 2);
    for (size_t k = 0; k < sizeof cases / sizeof cases[0]; k++) {
        EXPECT_EQ(got[k].header.opcode, 2);
        PeerJobReq q = readJobReq(got[k]);
        EXPECT_EQ(q.options, cases[k].wire) << cases[k].options;
        EXPECT_EQ(q.user, "alice");
        EXPECT_EQ(q.options2, 0x4000);
    }
    PeerJobReq ids = readJobReq(got[5]);
    EXPECT_EQ(ids.number, 1234);
    EXPECT_EQ(ids.index, 5);
    EXPECT_EQ(ids.queue, "normal");
    EXPECT_EQ(ids.reasonLevel, 2);
    EXPECT_EQ(ids.of(24), "desc");
    EXPECT_EQ(ids.of(1003), "1234");
    // The description still travels under 24, while the other four texts set in the request arrive
    // as empty strings.
    for (int id : {25, 26, 27, 28})
        EXPECT_EQ(ids.of(id), "") << id;
    PeerJobReq shortForm = readJobReq(got[6]);
    EXPECT_EQ(shortForm.user, "bob");
    EXPECT_EQ(shortForm.jobName, "j*");
    // The short form gets the same added 16 as a request without a selecting option.
    EXPECT_EQ(shortForm.options, 0x40000000 | 16);
    EXPECT_EQ(shortForm.of(1035), "noninteract");
    PeerAuth auth;
    ASSERT_TRUE(parseAuth(got[6].body, &auth));
    EXPECT_EQ(auth.options & 0x4, 0x4);
}

TEST(JobQueryOpen, RefusesLongTextsBeforeSending)
{
    std::string s60(60, 'a'), s59(59, 'a'), s40(40, 'r'), s4095(4095, 'd'), s511(511, 'j'), s512(512, 'u');
    // One overlong text, the field it goes into and the error number expected. The lambdas capture
    // nothing, so they convert to plain function pointers and each row can name its own field.
    struct Case {
        const char *what;
        void (*fill)(struct jobInfoReq *, const char *);
        const std::string *text;
        int error;
    } cases[] = {
        {"app", [](struct jobInfoReq *r, const char *t) { r->appName = (char *)t; }, &s60, 255},
        {"queue", [](struct jobInfoReq *r, const char *t) { r->queueName = (char *)t; }, &s59, 18},
        {"reservation", [](struct jobInfoReq *r, const char *t) { r->rsvId = (char *)t; }, &s40, 322},
        {"description", [](struct jobInfoReq *r, const char *t) { r->jobDescription = (char *)t; }, &s4095, 410},
        {"project", [](struct jobInfoReq *r, const char *t) { r->projectName = (char *)t; }, &s4095, 35},
        {"service class", [](struct jobInfoReq *r, const char *t) { r->serviceClassName = (char *)t; }, &s4095, 35},
        {"job name", [](struct jobInfoReq *r, const char *t) { r->jobName = (char *)t; }, &s511, 42},
        {"user", [](struct jobInfoReq *r, const char *t) { r->userName = (char *)t; }, &s512, 16},
        {"cluster", [](struct jobInfoReq *r, const char *t) { r->sourceClusterName = (char *)t; }, &s40, 83},
    };
    BatchdPeer peer;
    Conf c(conf(peer));
    expectInChild([&] {
        c.start();
        for (auto &k : cases) {
            struct jobInfoReq req;
            memset(&req, 0, sizeof req);
            k.fill(&req, k.text->c_str());
            // Cleared before each row, so an error left by the row before cannot pass for this
            // one's.
            zukerrno = 0;
            EXPECT_EQ(zuk_openjobinfo_req(&req), nullptr) << k.what;
            EXPECT_EQ(zukerrno, k.error) << k.what;
        }
        struct jobInfoReq req;
        memset(&req, 0, sizeof req);
        // A high half of 0xfffffffe makes the id negative, which is refused as a bad argument.
        req.jobId = (int64_t)(((uint64_t)0xfffffffeu << 32) | 12);
        EXPECT_EQ(zuk_openjobinfo_req(&req), nullptr);
        EXPECT_EQ(zukerrno, ZUKE_BAD_ARG);
    });
    // Nothing reached the peer, so the checks ran before any request was sent.
    EXPECT_EQ(peer.requests().size(), 0u);
}

TEST(JobQueryOpen, HostArgumentExpandsOrNamesACluster)
{
    Conf c("");
    expectInChild([&] {
        // The load-information daemon knows no host and one cluster, clusterB.
        peers::VornFixture fixture;
        fixture.masterName = "127.0.0.1";
        fixture.clusters = {"clusterB"};
        c.start(&fixture);
        char *cluster = NULL, *list = NULL;
        // The bit 0x8000 is cleared when the argument turns out to be hosts and stays when it
        // names a cluster, so the caller can tell the two results apart.
        int options = 0x8000;
        ASSERT_EQ(processHostname("hostX n[1-2]", &options, &cluster, &list), 0);
        // n[1-2] becomes n1 and n2, and each name is followed by a blank, the last one too.
        EXPECT_STREQ(list, "hostX n1 n2 ");
        EXPECT_EQ(cluster, nullptr);
        EXPECT_EQ(options, 0);
        free(list);

        list = NULL;
        options = 0x8000;
        ASSERT_EQ(processHostname("hostX clusterB", &options, &cluster, &list), 0);
        // One cluster name among the words is enough: the host list is empty although hostX stood
        // before it. The empty list is still allocated and has to be freed.
        EXPECT_STREQ(list, "");
        EXPECT_STREQ(cluster, "clusterB");
        EXPECT_EQ(options, 0x8000);
        free(list);
        free(cluster);

        // Both pointers were just freed; resetting them lets the checks show that a failure stores
        // no list.
        cluster = list = NULL;
        std::string longName(255, 'h');
        EXPECT_EQ(processHostname(longName.c_str(), &options, &cluster, &list), -1);
        EXPECT_EQ(zukerrno, ZUKE_BAD_HOST);
        EXPECT_EQ(list, nullptr);
        // A name with two ranges is refused.
        EXPECT_EQ(processHostname("a[1-2]b[3-4]", &options, &cluster, &list), -1);
        EXPECT_EQ(list, nullptr);
    });
}

TEST(JobQueryOpen, ClusterAsHostAsksThatClusterWithAnEmptyHost)
{
    BatchdPeer peer;
    Conf c(conf(peer));
    peer.push(codeAnswer(1));
    expectInChild([&] {
        // That cluster's master is the peer, by another name than the local
        // master, which answers the cluster question.
        peers::VornFixture fixture;
        fixture.masterName = "127.0.0.1";
        fixture.clusters = {"clusterA", "clusterB"};   // the local cluster first
        peers::VornCluster record;
        record.name = "clusterB";
        record.master = "localhost";
        record.status = 1;
        fixture.clusterInfos = {record};
        c.start(&fixture);
        EXPECT_EQ(zuk_openjobinfo_a_ext(0, NULL, "alice", NULL, "clusterB", 0), nullptr);
        EXPECT_EQ(zukerrno, ZUKE_NO_JOB);
    });
    auto got = peer.requests();
    ASSERT_EQ(got.size(), 1u);
    // The request already went to that cluster's own master, so the cluster name is not repeated
    // as a host.
    EXPECT_EQ(readJobReq(got[0]).host, "");
}

TEST(JobQueryRead, StreamsJobsThenEndOfFile)
{
    BatchdPeer peer;
    Conf c(conf(peer));
    JobFixture a, b, third;
    a.jobId = 101;
    a.ver26Text2 = "queue-text";
    // Element 2 of array 101; firstJobId points back to the first record, whose reasons the client
    // must still have.
    b.jobId = ((int64_t)2 << 32) | 101;
    b.firstJobId = 101;          // shares the first job's reasons
    b.ver26Text2 = "-";          // the queue's cached text
    third.jobId = 101;           // a pending block under a cached key
    third.ver26Text2 = "-";
    SubmissionFixture other;
    other.queue = "night";
    JobFixture fourth;
    fourth.jobId = 104;
    fourth.ver26Text2 = "-";     // never cached for this queue
    fourth.reasonTb.clear();
    fourth.hasPendingBlock = false;
    // The fourth body uses the queue "night", for which no record carries a text.
    peer.push(stream({jobBody(a), jobBody(b), jobBody(third), jobBody(fourth, other)}, {101, 101, 101, 104}));
    expectInChild([&] {
        c.start();
        // A null request is accepted and asks with default values.
        struct jobInfoHeadExt *head = zuk_openjobinfo_req(NULL);
        ASSERT_NE(head, nullptr);
        EXPECT_EQ(head->jobInfoHead->numJobs, 4);
        EXPECT_GE(kvdSock, 0);
        int more = -1;
        // The entry is the reader's own storage and holds until the next read, so each record is
        // checked before another is fetched. The counter tells how many records follow: 3, 2, 1,
        // then 0.
        struct jobInfoEnt *e = zuk_readjobinfo(&more);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(more, 3);
        EXPECT_EQ(e->jobId, 101);
        EXPECT_STREQ(e->userName, "alice");
        ASSERT_EQ(e->numExecHosts, 3);
        EXPECT_STREQ(e->execHosts[2], "hostB");
        EXPECT_STREQ(e->submit.queue, "normal");
        EXPECT_STREQ(e->queueResReq, "queue-text");
        ASSERT_EQ(e->nReasons, 2);
        EXPECT_EQ(e->reasonTb[1], 9);
        ASSERT_NE(e->pendingReasonInfo, nullptr);
        EXPECT_EQ(e->pendingReasonInfo->pendVal2, 2);
        EXPECT_STREQ(e->apsDetail, "aps");
        EXPECT_EQ(e->idleFactor, 0.75f);
        EXPECT_EQ(e->execUid, 5);
        EXPECT_EQ(e->jobPid, 6);
        EXPECT_EQ(e->runRusageTime, 1700000001);
        EXPECT_EQ(e->srcJobId, 77);

        e = zuk_readjobinfo(&more);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(more, 2);
        // These two reasons came with the first record and are found through firstJobId.
        ASSERT_EQ(e->nReasons, 2);
        EXPECT_EQ(e->reasonTb[0], 7);
        EXPECT_NE(e->pendingReasonInfo, nullptr);
        EXPECT_STREQ(e->queueResReq, "queue-text");

        e = zuk_readjobinfo(&more);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(more, 1);
        EXPECT_EQ(e->pendingReasonInfo, nullptr);   // the cached entry is dropped

        e = zuk_readjobinfo(&more);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(more, 0);
        EXPECT_EQ(e->nReasons, 0);
        EXPECT_EQ(e->reasonTb, nullptr);
        EXPECT_EQ(e->pendingReasonInfo, nullptr);
        // With no text known for "night", the "-" reaches the caller as sent.
        EXPECT_STREQ(e->queueResReq, "-");

        // The read after the last record reports the end and closes the connection itself, so the
        // close at the end of this test finds nothing open.
        EXPECT_EQ(zuk_readjobinfo(&more), nullptr);
        EXPECT_EQ(zukerrno, ZUKE_EOF);
        EXPECT_EQ(kvdSock, -1);
        EXPECT_EQ(zuk_readjobinfo(&more), nullptr);
        EXPECT_EQ(zukerrno, ZUKE_EOF);   // nothing announced, no connection
        zuk_closejobinfo();
    });
}

// The texts a queue or application sent stand for its "-" in later
// records: more names than the reader keeps at hand, names apart in their
// last byte, one too long to keep, a text that changes, and a new query,
// after a failed read, that knows none of them.
TEST(JobQueryRead, CachedRequirementTextsFollowTheirNames)
{
    BatchdPeer peer;
    Conf c(conf(peer));
    // Twelve names that differ in their last letter and one of 60 characters make 13 for each
    // pass.
    std::vector<std::string> names;
    for (char last = 'A'; last <= 'L'; last++)
        names.push_back(std::string("queue") + last);
    names.push_back(std::string(60, 'q'));
    struct Step {
        std::string name, appText, queueText;
    };
    std::vector<Step> steps;
    for (const std::string &n : names)
        steps.push_back({n, "app-" + n, "queue-" + n});
    // Each "-" asks for the text sent earlier. Going through the names forwards and then backwards
    // changes which of them were used last, so names still at hand and names pushed out both come
    // up.
    for (const std::string &n : names)
        steps.push_back({n, "-", "-"});
    for (size_t i = names.size(); i-- > 0;)
        steps.push_back({names[i], "-", "-"});
    // Only the application text changes here and only the queue text in the next step, which shows
    // that the two kinds are held apart although they share a name.
    steps.push_back({names[0], "app-new", "-"});
    steps.push_back({names[1], "-", "queue-new"});
    for (const std::string &n : {names[0], names[1], names[2], names.back()})
        steps.push_back({n, "-", "-"});

    std::vector<std::string> bodies;
    for (const Step &s : steps) {
        JobFixture j;
        j.ver26Text1 = s.appText;
        j.ver26Text2 = s.queueText;
        SubmissionFixture sub;
        sub.queue = s.name;
        sub.app = s.name;
        bodies.push_back(jobBody(j, sub));
    }
    // The first record gives texts for queueA and the second cannot be decoded, so the query fails
    // with texts already cached.
    std::vector<std::string> failing = {bodies[0], "\x01\x02\x03"};
    peer.push(stream(bodies));
    peer.push(stream(failing));
    JobFixture later;
    later.ver26Text1 = later.ver26Text2 = "-";
    SubmissionFixture laterSub;
    laterSub.queue = laterSub.app = names[0];
    peer.push(stream({jobBody(later, laterSub)}));
    expectInChild([&] {
        c.start();
        ASSERT_NE(zuk_openjobinfo_req(NULL), nullptr);
        // These maps model the expected state: the last text sent for each name, with "-" for a
        // name that has none.
        std::map<std::string, std::string> app, queue;
        for (size_t i = 0; i < steps.size(); i++) {
            const Step &s = steps[i];
            if (s.appText != "-")
                app[s.name] = s.appText;
            if (s.queueText != "-")
                queue[s.name] = s.queueText;
            struct jobInfoEnt *e = zuk_readjobinfo(NULL);
            ASSERT_NE(e, nullptr) << i;
            EXPECT_EQ(std::string(e->appResReq), app.count(s.name) ? app[s.name] : "-") << i;
            EXPECT_EQ(std::string(e->queueResReq), queue.count(s.name) ? queue[s.name] : "-") << i;
        }
        zuk_closejobinfo();

        ASSERT_NE(zuk_openjobinfo_req(NULL), nullptr);
        ASSERT_NE(zuk_readjobinfo(NULL), nullptr);
        // No close follows this failure; the next open must drop the old texts without one.
        EXPECT_EQ(zuk_readjobinfo(NULL), nullptr);
        EXPECT_EQ(zukerrno, ZUKE_XDR);

        ASSERT_NE(zuk_openjobinfo_req(NULL), nullptr);
        struct jobInfoEnt *e = zuk_readjobinfo(NULL);
        ASSERT_NE(e, nullptr);
        // app-queueA and queue-queueA were sent in the failed query and must not show up here.
        EXPECT_STREQ(e->appResReq, "-");
        EXPECT_STREQ(e->queueResReq, "-");
        zuk_closejobinfo();
    });
}

TEST(JobQueryRead, BadPacketsCloseTheConnection)
{
    BatchdPeer peer;
    // The receive timeout is one second, so the delay of 2.5 seconds set below runs past it.
    Conf c(conf(peer, "ZUK_API_RECVTIMEOUT=1\n"));
    JobFixture j;
    PeerAnswer corrupt = stream({"\x01\x02\x03"});
    PeerAnswer empty = stream({""});
    PeerAnswer stall = stream({jobBody(j), jobBody(j)}, {1, 2});
    // Message 0 is the head and message 1 the first job, so the delay falls on the second job and
    // the first read succeeds.
    stall.messages[2].delayMs = 2500;
    peer.push(corrupt);
    peer.push(empty);
    peer.push(stall);
    expectInChild([&] {
        c.start();
        // The rows must stand in the order of the pushes above, since each open takes the next
        // queued answer. An empty message counts as the end of the stream and not as a decoding
        // error.
        struct {
            const char *what;
            int goodReads;
            int error;
        } cases[] = {{"corrupt", 0, ZUKE_XDR}, {"empty", 0, ZUKE_EOF}, {"stall", 1, ZUKE_ZOLIB}};
        for (auto &k : cases) {
            ASSERT_NE(zuk_openjobinfo_req(NULL), nullptr) << k.what;
            int more;
            for (int i = 0; i < k.goodReads; i++)
                EXPECT_NE(zuk_readjobinfo(&more), nullptr) << k.what;
            EXPECT_EQ(zuk_readjobinfo(&more), nullptr) << k.what;
            EXPECT_EQ(zukerrno, k.error) << k.what;
            EXPECT_EQ(kvdSock, -1) << k.what;
        }
        // The failed read has closed the connection, so a further read gives null instead of
        // waiting for data.
        EXPECT_EQ(zuk_readjobinfo(NULL), nullptr);
    });
}

// Every record is read over the message of the one before: a smaller record
// after a larger one, and one after a read that failed once the message
// buffer had grown for it, show their own texts and nothing of the others.
TEST(JobQueryRead, EachRecordReadsOverTheLastMessage)
{
    BatchdPeer peer;
    Conf c(conf(peer));
    JobFixture large;
    // Long texts, six hosts and two messages fill the buffers, so anything left over from this
    // record would show in the small one.
    large.jobId = 201;
    large.execHome = std::string(3000, 'h');
    large.detailReason = std::string(2000, 'd');
    large.toHosts = {"hostA", "hostB", "hostC", "hostD", "hostE", "hostF"};
    large.msgs = {{std::string(500, 'm'), 0, 1, 2, 3, 4, "carol"}, {"second", 1, 1, 2, 3, 4, "dave"}};
    JobFixture small;
    small.jobId = 202;
    small.execHome = "/h";
    small.detailReason = "";
    small.toHosts = {"hostZ"};
    small.msgs.clear();
    small.hasGk = false;
    small.ver15Texts = {};
    peer.push(stream({jobBody(large), jobBody(small)}, {201, 202}));
    // A record announced longer than any so far whose message breaks off.
    PeerAnswer cut = stream({jobBody(small), jobBody(large)}, {202, 201});
    // The client makes room for 100000 bytes, but the peer sends just the real record and stops.
    cut.messages[2].announcedLength = 100000;
    peer.push(cut);
    peer.push(stream({jobBody(small)}, {202}));
    // An ASSERT in here leaves the lambda and not the test body, so after a failed check the child
    // goes on to its next step.
    auto expectSmall = [&](const struct jobInfoEnt *e) {
        ASSERT_NE(e, nullptr) << zukerrno;
        EXPECT_EQ(e->jobId, 202);
        EXPECT_STREQ(e->execHome, "/h");
        EXPECT_STREQ(e->execCwd, "/home/alice/w");
        EXPECT_STREQ(e->detailReason, "");
        ASSERT_EQ(e->numExecHosts, 1);
        EXPECT_STREQ(e->execHosts[0], "hostZ");
        EXPECT_EQ(e->numExternalMsg, 0);
        EXPECT_EQ(e->gkinfo, nullptr);
        EXPECT_EQ(e->numIdxNames, 0);
        EXPECT_STREQ(e->userName, "alice");
        EXPECT_STREQ(e->submit.queue, "normal");
        EXPECT_STREQ(e->submit.command, "sleep 100");
        EXPECT_STREQ(e->effectiveResReq, "select[mem>1] rusage[mem=2]");
    };
    expectInChild([&] {
        c.start();
        ASSERT_NE(zuk_openjobinfo_req(NULL), nullptr);
        struct jobInfoEnt *e = zuk_readjobinfo(NULL);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->execHome, large.execHome);
        EXPECT_EQ(e->detailReason, large.detailReason);
        ASSERT_EQ(e->numExternalMsg, 2);
        EXPECT_EQ(e->externalMsg[0]->desc, large.msgs[0].desc);
        // The small record has no messages, a single host and an empty reason, each of which was
        // larger in the record before.
        expectSmall(zuk_readjobinfo(NULL));
        zuk_closejobinfo();

        ASSERT_NE(zuk_openjobinfo_req(NULL), nullptr);
        expectSmall(zuk_readjobinfo(NULL));
        EXPECT_EQ(zuk_readjobinfo(NULL), nullptr);
        EXPECT_EQ(zukerrno, ZUKE_EOF);   // the last record announced breaks off
        EXPECT_EQ(kvdSock, -1);

        // This query reads with a buffer that grew for a record that never arrived whole.
        ASSERT_NE(zuk_openjobinfo_req(NULL), nullptr);
        expectSmall(zuk_readjobinfo(NULL));
        zuk_closejobinfo();
    });
}

// Records of a long stream lie whole in the channel's read-ahead buffer or
// across its end; each reads back whole, whichever way it was read, and
// the last one still after the query's close.
TEST(JobQueryRead, RecordsAcrossTheReadAheadBufferReadWhole)
{
    BatchdPeer peer;
    Conf c(conf(peer));
    std::vector<JobFixture> jobs;
    std::vector<std::string> bodies;
    std::vector<int64_t> ids;
    // About 160 KB of records of uneven sizes: the 64 KB buffer ends inside some.
    for (int i = 0; i < 40; i++) {
        // execHome runs from 1000 to 3382 characters and detailReason from 500 to 952. The cycles
        // of 7 and 5 repeat together after 35 records, so record boundaries fall at uneven places.
        // The fill letter changes with i, so bytes from a neighbouring record would show.
        JobFixture j;
        j.jobId = 300 + i;
        j.execHome = std::string(1000 + 397 * (i % 7), (char)('a' + i % 26));
        j.detailReason = std::string(500 + 113 * (i % 5), (char)('A' + i % 26));
        j.toHosts = {"host" + std::to_string(i), "hostB"};
        jobs.push_back(j);
        bodies.push_back(jobBody(j));
        ids.push_back(j.jobId);
    }
    peer.push(stream(bodies, ids));
    expectInChild([&] {
        c.start();
        ASSERT_NE(zuk_openjobinfo_req(NULL), nullptr);
        // Declared outside the loop because the last entry is looked at again after the close.
        struct jobInfoEnt *e = NULL;
        for (const JobFixture &j : jobs) {
            e = zuk_readjobinfo(NULL);
            ASSERT_NE(e, nullptr) << j.jobId << " " << zukerrno;
            EXPECT_EQ(e->jobId, j.jobId);
            EXPECT_EQ(e->execHome, j.execHome) << j.jobId;
            EXPECT_EQ(e->detailReason, j.detailReason) << j.jobId;
            ASSERT_EQ(e->numExecHosts, 2) << j.jobId;
            EXPECT_EQ(e->execHosts[0], j.toHosts[0]);
            EXPECT_STREQ(e->userName, "alice");
            EXPECT_STREQ(e->submit.command, "sleep 100");
        }
        // The last record stays whole after the close, until the next read.
        zuk_closejobinfo();
        EXPECT_EQ(e->execHome, jobs.back().execHome);
        EXPECT_EQ(e->execHosts[0], jobs.back().toHosts[0]);
    });
}

TEST(JobQueryRead, CondensedGroupsReplaceExecutionHosts)
{
    BatchdPeer peer;
    Conf c(conf(peer));
    // The extended head: the plain head, one condensed group, the field count.
    Wire group;
    group.s("grpX").s("hostA hostC").i(0).i(0x2).s("").i(0).i(0);
    Wire ext = headWire(headOf({1}), 34);
    ext.i(1).elem(group).i(0);
    JobFixture j;
    // hostA is listed twice and each mention is replaced by itself, so the list keeps its length
    // of 3 and reads grpX, grpX, hostB.
    j.toHosts = {"hostA", "hostA", "hostB"};
    // The next record's names, the longest a host name may be, go into the
    // buffers of this one's list, of which two now hold the group's name.
    JobFixture next;
    // If putting in the group's name left a buffer just long enough for "grpX", a name of 255
    // characters would overrun it.
    const std::string longest(255, 'h');
    next.toHosts = {longest, longest, longest, longest};
    peer.push(jobInfoAnswer(str(ext), {jobBody(j), jobBody(next)}, 34, JOBREPLY_PEER_FLAGS));
    expectInChild([&] {
        c.start();
        struct jobInfoReq req;
        memset(&req, 0, sizeof req);
        // This option makes the client expect the extended head; a plain head would have no groups
        // for the reader to use.
        req.options = JOBINFO_OPT_HOST_GROUPS;
        struct jobInfoHeadExt *head = zuk_openjobinfo_req(&req);
        ASSERT_NE(head, nullptr);
        ASSERT_NE(head->hostGroupInfo, nullptr);
        EXPECT_EQ(isCondHost, 1);
        // The condensing read needs the head from the open, because that is where the groups are.
        struct jobInfoEnt *e = zuk_readjobinfo_cond(NULL, head);
        ASSERT_NE(e, nullptr);
        ASSERT_EQ(e->numExecHosts, 3);
        EXPECT_STREQ(e->execHosts[0], "grpX");
        EXPECT_STREQ(e->execHosts[1], "grpX");
        EXPECT_STREQ(e->execHosts[2], "hostB");
        e = zuk_readjobinfo_cond(NULL, head);
        ASSERT_NE(e, nullptr);
        ASSERT_EQ(e->numExecHosts, 4);
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(e->execHosts[i], longest) << i;
        zuk_closejobinfo();
        // The close turns condensing off and drops the member table, so a later query starts
        // without either.
        EXPECT_EQ(isCondHost, 0);
        EXPECT_EQ(condHMemberTab, nullptr);
    });
}

// A group of all hosts takes every local name; the next query's groups,
// which have none, leave the names as they are.
TEST(JobQueryRead, GroupOfAllHostsHoldsForItsQueryOnly)
{
    BatchdPeer peer;
    Conf c(conf(peer));
    // Each answer has the same three hosts in two equal records, so differences in the result come
    // from the group alone.
    auto answer = [&](const char *name, const char *members) {
        Wire group;
        group.s(name).s(members).i(0).i(0x2).s("").i(0).i(0);
        Wire ext = headWire(headOf({1}), 34);
        ext.i(1).elem(group).i(0);
        JobFixture j;
        // The name with "@c2" is not local, so a group of all hosts leaves it alone.
        j.toHosts = {"hostA", "hostB@c2", "hostC"};
        return jobInfoAnswer(str(ext), {jobBody(j), jobBody(j)}, 34, JOBREPLY_PEER_FLAGS);
    };
    peer.push(answer("grpAll", "all"));
    peer.push(answer("grpC", "hostC"));
    peer.push(answer("grpNone", "-"));   // no members: the hosts as sent
    expectInChild([&] {
        c.start();
        struct {
            std::vector<std::string> hosts;
        } queries[] = {{{"grpAll", "hostB@c2", "grpAll"}}, {{"hostA", "hostB@c2", "grpC"}},
                       {{"hostA", "hostB@c2", "hostC"}}};
        // The three queries share one child, so a group kept from an earlier query would change
        // the names in a later one.
        for (auto &k : queries) {
            struct jobInfoReq req;
            memset(&req, 0, sizeof req);
            req.options = JOBINFO_OPT_HOST_GROUPS;
            struct jobInfoHeadExt *head = zuk_openjobinfo_req(&req);
            ASSERT_NE(head, nullptr);
            // The second record checks that names replaced in the first do not carry over and that
            // the group still holds.
            for (int r = 0; r < 2; r++) {
                struct jobInfoEnt *e = zuk_readjobinfo_cond(NULL, head);
                ASSERT_NE(e, nullptr);
                ASSERT_EQ(e->numExecHosts, 3);
                for (int i = 0; i < 3; i++)
                    EXPECT_EQ(e->execHosts[i], k.hosts[(size_t)i]) << k.hosts[2] << " " << r << " " << i;
            }
            zuk_closejobinfo();
        }
    });
}

TEST(JobQueryRead, GroupWalkWithoutTheMemberTable)
{
    struct groupInfoEnt groups[2];
    memset(groups, 0, sizeof groups);
    // "all" takes names without an "@" and "allremote" takes names with one, so h1 becomes local
    // and h2@c2 becomes remote@c2.
    groups[0] = {(char *)"local", (char *)"all", NULL, 0, NULL, 0, NULL, 0x2, 0, 0, NULL, NULL, NULL};
    groups[1] = {(char *)"remote@c2", (char *)"allremote", NULL, 0, NULL, 0, NULL, 0x2, 0, 0, NULL, NULL, NULL};
    struct groupInfoReply reply = {2, groups};
    struct jobInfoHeadExt cond = {NULL, &reply, 0};
    // The names are heap strings because condenseExecHosts may put other strings in their place,
    // and the caller frees whatever is there at the end.
    char *hosts[] = {strdup("h1"), strdup("h2@c2")};
    expectInChild([&] {
        condenseExecHosts(2, hosts, &cond);
        EXPECT_STREQ(hosts[0], "local");
        EXPECT_STREQ(hosts[1], "remote@c2");
        free(hosts[0]);
        free(hosts[1]);
    });
    // The child worked on its own copy of memory, so the parent still holds the two original
    // strings and frees them here.
    free(hosts[0]);
    free(hosts[1]);
}

TEST(JobRecordConversion, OlderMastersGetDefaults)
{
    struct submitReq sub;
    memset(&sub, 0, sizeof sub);
    sub.rLimits[1] = 2048;   // a file size limit in bytes
    sub.rLimits[2] = -1;
    for (int i = 0; i < ZUK_RLIM_NLIMITS; i++)
        sub.rLimits64[i] = -1;
    sub.rLimits64[1] = 4096;
    sub.queue = (char *)"normal";
    // The reply holds real values even in fields that an older master would not send, so a default
    // in the result comes from the version in the header and not from an empty field.
    struct jobInfoReply r;
    memset(&r, 0, sizeof r);
    r.jobBill = &sub;
    r.jobId = 5;
    r.idleFactor = 0.5f;
    r.excptMask = 3;
    r.exitInfo = 7;
    r.remoteClusterIdx = 4;
    r.runRusage.utime = -5;
    r.runRusage.stime = 9;
    r.ver13Text = strdup("abc RUSKELJOB[time=100:user=bob] def");
    expectInChild([&] {
        // Set in the child, so the change to this global does not reach other tests.
        unifiedUnit = 0;
        struct jobInfoEnt e;
        memset(&e, 0, sizeof e);
        ZORHeader hdr = hdrOf(4);
        ASSERT_EQ(convertJobInfoReply_(&e, &r, &hdr, NULL), 0);
        // At version 4 the limits are divided by 1024: 2048 becomes 2 and 4096 becomes 4. The
        // value -1 is passed on unscaled.
        EXPECT_EQ(e.submit.rLimits[1], 2);
        EXPECT_EQ(e.submit.rLimits[2], -1);
        EXPECT_EQ(e.submit.rLimits64[1], 4);
        // A negative time is raised to 0, while 9 is kept as it is.
        EXPECT_EQ(e.runRusage.utime, 0);
        EXPECT_EQ(e.runRusage.stime, 9);

        memset(&e, 0, sizeof e);
        hdr = hdrOf(10);
        ASSERT_EQ(convertJobInfoReply_(&e, &r, &hdr, NULL), 0);
        // At version 10 the reply's 0.5, 3 and 7 are ignored in favour of defaults. The limits are
        // no longer scaled, so 2048 stays 2048.
        EXPECT_EQ(e.idleFactor, -1.0f);
        EXPECT_EQ(e.excptMask, -1);
        EXPECT_EQ(e.exitInfo, -1);
        EXPECT_STREQ(e.apsDetail, "-");
        EXPECT_EQ(e.gkinfo, nullptr);
        EXPECT_EQ(e.numIdxNames, 0);
        EXPECT_EQ(e.clusterId, 0);
        EXPECT_EQ(e.detailReason, nullptr);
        EXPECT_EQ(e.submit.rLimits[1], 2048);
        EXPECT_EQ(e.additionalInfo, nullptr);

        hdr = hdrOf(13);
        ASSERT_EQ(convertJobInfoReply_(&e, &r, &hdr, NULL), 0);
        // The marker and its bracket are cut out of the text and the blanks on both sides stay,
        // hence two between "abc" and "def". Its time and user go to fields of their own.
        EXPECT_STREQ(e.additionalInfo, "abc  def");
        EXPECT_EQ(e.forceRunTime, 100);
        EXPECT_STREQ(e.forceRunUser, "bob");
        EXPECT_EQ(e.clusterId, 4);
        EXPECT_EQ(e.idleFactor, 0.5f);

        // No closing bracket: only the text before the marker stays, an
        // 'R' and a cut marker ahead of it included.
        free(r.ver13Text);
        r.ver13Text = strdup("Read RUSKELJO RUSKELJOB[time=5");
        ASSERT_EQ(convertJobInfoReply_(&e, &r, &hdr, NULL), 0);
        EXPECT_STREQ(e.additionalInfo, "Read RUSKELJO ");
        EXPECT_EQ(e.forceRunTime, 5);
        // The entry still held "bob" from the conversion before; a marker without a user must
        // reset it.
        EXPECT_EQ(e.forceRunUser, nullptr);
        free(r.ver13Text);
        // These arrays were attached to the entry by the conversion and are released by the
        // caller.
        free(e.idxNames);
        free(e.runRusage.pidInfo);
        free(e.runRusage.pgid);
    });
    // The child freed its own copy; this releases the string that the parent allocated.
    free(r.ver13Text);
}

// A record that carries every field is copied in runs; one of the version
// before without the submission's tail goes field by field. On both roads
// the two must fill every byte they write alike, the tail aside. Each
// record is converted over a record of zero bytes and over one of 0xff
// bytes: a byte that differs between the two was not written.
TEST(JobRecordConversion, CopiedRunsMatchTheFieldByFieldRecord)
{
    struct submitReq sub;
    struct jobInfoReply r;
    unsigned char *subBytes = (unsigned char *)&sub, *wireBytes = (unsigned char *)&r;
    // An odd multiplier gives 256 different values in each run of 256 bytes, so a field copied
    // from a slightly wrong offset does not match.
    for (size_t i = 0; i < sizeof sub; i++)
        subBytes[i] = (unsigned char)(i * 131 + 7);
    for (size_t i = 0; i < sizeof r; i++)
        wireBytes[i] = (unsigned char)(i * 37 + 11);
    // What the conversion reads through, or frees, holds sound values.
    r.jobBill = &sub;
    r.numReasons = r.numPendingReasonInfo = 0;
    r.firstJobId = 0;
    r.ver13Text = (char *)"text";
    memset(&r.runRusage, 0, sizeof r.runRusage);
    r.extJobInfoEnt.gpuAlloc = NULL;
    sub.app = sub.queue = NULL;
    sub.options4 &= ~0x200;
    BatchdPeer peer;
    Conf c(conf(peer));
    peer.push(stream({jobBody(JobFixture())}, {101}));
    expectInChild([&] {
        // A first read makes the reader's buffers.
        c.start();
        ASSERT_NE(zuk_openjobinfo_req(NULL), nullptr);
        int more = -1;
        ASSERT_NE(zuk_readjobinfo(&more), nullptr);
        // Converts the same reply over a record filled with one byte value and returns the raw
        // bytes of the result. fieldRoad picks the road, and version and flags make the header
        // that decides which fields count as sent.
        auto convert = [&](bool fieldRoad, int fill, int version, unsigned flags, std::vector<unsigned char> *out) {
            struct jobInfoEnt e;
            memset(&e, fill, sizeof e);
            // A fill of 0xff would leave a wild pointer here, so it is set to null before the
            // conversion sees it.
            e.forceRunUser = NULL;
            ZORHeader hdr = hdrOf(version, flags);
            ASSERT_EQ(convertJobInfoReply_(&e, &r, &hdr, NULL, fieldRoad), 0);
            // The submission's tail is copied from version 35 on and is null before. It is then
            // cleared in both, because it is the one part in which the two records may differ.
            EXPECT_EQ(e.submit.excludeUsrGroups, version >= 35 ? sub.excludeUsrGroups : NULL);
            e.submit.excludeUsrGroups = NULL;
            e.submit.numExcludeUsrGroups = 0;
            out->assign((unsigned char *)&e, (unsigned char *)&e + sizeof e);
        };
        for (bool fieldRoad : {false, true}) {
            std::vector<unsigned char> runs0, runs1, fields0, fields1;
            // Four records per road: version 35 and version 34 with flag 0x4, each over both
            // fills.
            convert(fieldRoad, 0, 35, 0, &runs0);
            convert(fieldRoad, 0xff, 35, 0, &runs1);
            convert(fieldRoad, 0, 34, 0x4, &fields0);
            convert(fieldRoad, 0xff, 34, 0x4, &fields1);
            size_t written = 0;
            for (size_t i = 0; i < fields0.size(); i++) {
                // A byte that is 0x00 in one record and 0xff in the other still shows the fill, as
                // padding does, and has no value to compare.
                if (fields0[i] != fields1[i])
                    continue;
                written++;
                ASSERT_EQ(runs0[i], fields0[i]) << "byte " << i << (fieldRoad ? " field road" : "");
                // Checking the second fill too catches a byte that the copied runs left unwritten
                // but that happened to equal the first fill.
                ASSERT_EQ(runs1[i], fields0[i]) << "byte " << i << (fieldRoad ? " field road" : "");
            }
            // Without this bound a conversion that wrote almost nothing would pass, since
            // unwritten bytes are skipped above.
            EXPECT_GT(written, sizeof(struct jobInfoEnt) / 2);
        }
        zuk_closejobinfo();
    });
}

TEST(JobRecordConversion, NetworkRequirementText)
{
    // Bit 0x1 gives sn_all, 0x2 selects mode US instead of IP, 0x4 makes the usage shared instead
    // of dedicated, and 0x8 leaves out the type. The instance count is printed with mode US and
    // left out with IP. A null protocol prints as an empty value, and an instance count of -1
    // gives an empty text.
    struct {
        int options;
        const char *protocols;
        int nInstance;
        const char *text;
    } cases[] = {
        {0x3, NULL, 2, "type=sn_all:protocol=:mode=US:usage=dedicated:instance=2"},
        {0x2 | 0x4, "mpi", 1, "type=sn_single:protocol=mpi:mode=US:usage=shared:instance=1"},
        {0x8, "tcp", 1, "protocol=tcp:mode=IP:usage=dedicated"},
        {0x1 | 0x4, "lapi", 1, "type=sn_all:protocol=lapi:mode=IP:usage=shared"},
        {0x3, "x", -1, ""},
    };
    for (auto &c : cases) {
        struct networkReq n = {c.options, c.nInstance, 1, (char *)c.protocols};
        EXPECT_STREQ(getNetworkReqAsString(&n), c.text);
    }
    EXPECT_STREQ(getNetworkReqAsString(NULL), "");
}
