#include <gtest/gtest.h>

#include <rpc/types.h>
#include <rpc/xdr.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "alloc_fail.h"
#include "jobinfo_bytes.h"
#include "lib.id.h"
#include "peers/batchd_peer.h"
#include "transport_support.h"
#include "zuk.jobquery.h"

using namespace peers;
using namespace jobinfo_bytes;
using testsupport::expectInChild;
using transport::Conf;
using transport::portLine;

namespace {

std::string str(const Wire &w)
{
    return std::string(w.bytes.begin(), w.bytes.end());
}

std::vector<int> fieldsOf(const struct jobInfoQuery &q)
{
    return std::vector<int>(q.fields, q.fields + q.numFields);
}

std::string pairOf(const struct jobInfoQuery &q, int key)
{
    for (int i = 0; q.submitExt != NULL && i < q.submitExt->count; i++)
        if (q.submitExt->ids[i] == key)
            return q.submitExt->values[i];
    return "<absent>";
}

std::string python(const std::string &program)
{
    std::string cmd = "python3 -c '" + program + "'";
    FILE *p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[65536];
    size_t n;
    while (p != NULL && (n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    if (p != NULL)
        pclose(p);
    return out;
}

// The request as the master reads it with libtirpc: field ids, query text,
// then the keyed filter values.
struct PeerQuery {
    std::vector<int> fields;
    std::string text;
    std::vector<std::pair<int, std::string>> pairs;
};

PeerQuery readQuery(const PeerRequest &r)
{
    PeerQuery q;
    PeerAuth auth;
    EXPECT_TRUE(parseAuth(r.body, &auth));
    std::string body = r.body.substr(auth.size);
    XDR x;
    xdrmem_create(&x, body.data(), (u_int)body.size(), XDR_DECODE);
    auto s = [&](std::string &out) {
        char *p = NULL;
        EXPECT_TRUE(xdr_string(&x, &p, 1 << 20));
        out = p != NULL ? p : "";
        xdr_free((xdrproc_t)xdr_wrapstring, (char *)&p);
    };
    int n = 0;
    EXPECT_TRUE(xdr_int(&x, &n));
    for (int k = 0; k < n; k++) {
        int id = 0;
        EXPECT_TRUE(xdr_int(&x, &id));
        q.fields.push_back(id);
    }
    s(q.text);
    EXPECT_TRUE(xdr_int(&x, &n));
    for (int k = 0; k < n; k++) {
        std::pair<int, std::string> e;
        EXPECT_TRUE(xdr_int(&x, &e.first));
        s(e.second);
        q.pairs.push_back(e);
    }
    EXPECT_EQ(xdr_getpos(&x), body.size());
    xdr_destroy(&x);
    return q;
}

std::string conf(const BatchdPeer &peer)
{
    return portLine("ZUK_KVD_PORT", peer.port()) + portLine("ZUK_QUERY_PORT", peer.port());
}

}  // namespace

TEST(FieldQueryRequest, QueryTextClausesAndFieldList)
{
    int64_t ids[] = {101, ((int64_t)3 << 32) | 102};
    char *clusters[] = {(char *)"c1", (char *)"c2"};
    struct queryInfo info;
    memset(&info, 0, sizeof info);
    info.jobListNum = 2;
    info.jobList = ids;
    info.sourceClusterName = clusters;
    int marks[JOBINFO_NUM_FIELDS] = {0};
    struct jobInfoQuery q;

    ASSERT_EQ(buildQueryReq(&q, "ann", 16, &info, NULL, marks, JOBINFO_NUM_FIELDS, 0), 0);
    EXPECT_STREQ(q.queryString, "user=(ann) jobIds=(101,102[3])jobSouceClusterNames=(c1,c2) options=16 ");
    EXPECT_EQ(fieldsOf(q), (std::vector<int>{0, 2, 1, 3, 4, 5, 6, 7, 8, 10}));
    EXPECT_EQ(q.submitExt, nullptr);
    freeQueryReq(&q);
    EXPECT_EQ(q.queryString, nullptr);

    // "all" drops the user clause; no ids, no id clauses; reason level 1
    // and the second option word add theirs.
    info.jobListNum = 0;
    info.reasonLevel = 1;
    marks[5] = marks[2] = 1;
    ASSERT_EQ(buildQueryReq(&q, "all", 0, &info, NULL, marks, JOBINFO_NUM_FIELDS, 0x20000), 0);
    EXPECT_STREQ(q.queryString, " options2=131072  reasonLevel=1 ");
    EXPECT_EQ(fieldsOf(q), (std::vector<int>{2, 5}));
    freeQueryReq(&q);
    info.reasonLevel = 2;
    ASSERT_EQ(buildQueryReq(&q, "all", 0, &info, NULL, marks, JOBINFO_NUM_FIELDS, 0), 0);
    EXPECT_STREQ(q.queryString, "");
    freeQueryReq(&q);

    char user[512];
    ASSERT_EQ(getZORUser_(user, sizeof user), 0);
    ASSERT_EQ(buildQueryReq(&q, NULL, 0, &info, NULL, marks, JOBINFO_NUM_FIELDS, 0), 0);
    EXPECT_EQ(std::string(q.queryString), "user=(" + std::string(user) + ") ");
    freeQueryReq(&q);
    EXPECT_EQ(buildQueryReq(NULL, "ann", 0, &info, NULL, marks, JOBINFO_NUM_FIELDS, 0), -1);
}

TEST(FieldQueryRequest, FilterPairsInKeyOrder)
{
    struct queryInfo info;
    memset(&info, 0, sizeof info);
    info.jobName = (char *)"j1";
    info.queueName = (char *)"normal";
    info.appName = (char *)"app";
    info.projectName = (char *)"p";
    info.jobDescription = (char *)"d";
    info.rsvId = (char *)"r#1";
    info.rusageParam = (char *)"mem";
    struct jobInfoQuery q;
    ASSERT_EQ(buildQueryReq(&q, "all", 0, &info, NULL, NULL, 0, 0), 0);
    ASSERT_NE(q.submitExt, nullptr);
    std::vector<int> keys(q.submitExt->ids, q.submitExt->ids + q.submitExt->count);
    EXPECT_EQ(keys, (std::vector<int>{11, 29, 31, 25, 24, 32, 36}));
    EXPECT_EQ(pairOf(q, 29), "normal");
    EXPECT_EQ(pairOf(q, 36), "r#1");
    freeQueryReq(&q);
    freeQueryReq(NULL);
}

TEST(FieldQueryRequest, LongIdListsStayWhole)
{
    std::vector<int64_t> ids;
    std::vector<std::string> names;
    for (int i = 0; i < 5000; i++) {
        ids.push_back(1000000 + i);
        names.push_back(std::string(39, (char)('a' + i % 26)));
    }
    std::vector<char *> clusters;
    for (auto &n : names)
        clusters.push_back(n.data());
    struct queryInfo info;
    memset(&info, 0, sizeof info);
    info.jobListNum = 5000;
    info.jobList = ids.data();
    info.sourceClusterName = clusters.data();
    struct jobInfoQuery q;
    ASSERT_EQ(buildQueryReq(&q, "ann", 4, &info, NULL, NULL, 0, 0), 0);
    std::string expect = python(
        "import string; n=5000; "
        "print(\"user=(ann) jobIds=(\" + \",\".join(str(1000000+i) for i in range(n)) + \")jobSouceClusterNames=(\" + "
        "\",\".join(string.ascii_lowercase[i%26]*39 for i in range(n)) + \") options=4 \", end=\"\")");
    EXPECT_EQ(std::string(q.queryString), expect);
    freeQueryReq(&q);

    char *text = converJobIdlist2string(3, ids.data());
    EXPECT_STREQ(text, "1000000,1000001,1000002");
    free(text);
    char *missing[] = {(char *)"c1", NULL, (char *)"c3"};
    text = converSrcClusters2string(3, missing);
    EXPECT_STREQ(text, "c1,,c3");
    free(text);
    EXPECT_EQ(converJobIdlist2string(0, ids.data()), nullptr);
}

TEST(FieldQueryRequest, PutIntoQueryStringGrowsBeforeAppending)
{
    int size = 8, space = 7;
    char *buf = (char *)calloc(1, (size_t)size);
    EXPECT_EQ(putIntoQueryString(&buf, "user", "ann", &size, &space), 1);
    EXPECT_STREQ(buf, " user=(ann) ");
    EXPECT_GE(space, 1);
    EXPECT_EQ(size - space - 1, (int)strlen(buf));
    EXPECT_EQ(putIntoQueryString(&buf, NULL, "x", &size, &space), 1);
    EXPECT_EQ(putIntoQueryString(&buf, "k", std::string(4901, 'v').c_str(), &size, &space), 0);
    EXPECT_STREQ(buf, " user=(ann) ");
    int negative = -1;
    EXPECT_EQ(putIntoQueryString(&buf, "k", "v", &size, &negative), 0);
    free(buf);
}

TEST(FieldQueryRequest, CheckQueryInfoLimits)
{
    std::string c40(40, 'c'), u512(512, 'u'), j512(512, 'j'), j513(513, 'j'), q61(61, 'q'), a61(61, 'a'),
        l4097(4097, 'l');
    char *cl[] = {(char *)"c1", c40.data()};
    struct Case {
        const char *what;
        void (*fill)(struct queryInfo *, char *);
        std::string *text;
        int error;
    } cases[] = {
        {"job name 512", [](struct queryInfo *i, char *t) { i->jobName = t; }, &j512, 0},
        {"job name 513", [](struct queryInfo *i, char *t) { i->jobName = t; }, &j513, 42},
        {"user", [](struct queryInfo *i, char *t) { i->userName = t; }, &u512, 16},
        {"queue", [](struct queryInfo *i, char *t) { i->queueName = t; }, &q61, 18},
        {"app", [](struct queryInfo *i, char *t) { i->appName = t; }, &a61, 255},
        {"group", [](struct queryInfo *i, char *t) { i->jobGroupName = t; }, &l4097, 35},
        {"service class", [](struct queryInfo *i, char *t) { i->serviceClassName = t; }, &l4097, 35},
        {"description", [](struct queryInfo *i, char *t) { i->jobDescription = t; }, &l4097, 410},
    };
    for (auto &k : cases) {
        struct queryInfo info;
        memset(&info, 0, sizeof info);
        k.fill(&info, k.text->data());
        EXPECT_EQ(checkQueryInfo(&info), k.error) << k.what;
    }
    struct queryInfo info;
    memset(&info, 0, sizeof info);
    int64_t ids[] = {1, 2};
    info.jobListNum = 2;
    info.jobList = ids;
    info.sourceClusterName = cl;
    info.userName = u512.data();
    EXPECT_EQ(checkQueryInfo(&info), 83);
    EXPECT_EQ(checkQueryInfo(NULL), 35);
}

TEST(FieldQueryFetch, NoMatchingJobGivesTheEmptyHead)
{
    BatchdPeer peer;
    Conf c(conf(peer));
    peer.push(codeAnswer(1));
    peer.push(codeAnswer(1));
    expectInChild([&] {
        c.start();
        struct queryInfo info;
        memset(&info, 0, sizeof info);
        struct jobInfoQuery q;
        ASSERT_EQ(buildQueryReq(&q, "all", 0, &info, NULL, NULL, 0, 0), 0);
        struct jobInfoHeadExt *h = zuk_queryjobinfo_ext_2(&q, NULL);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(zukerrno, 1);
        ASSERT_NE(h->jobInfoHead, nullptr);
        EXPECT_EQ(h->jobInfoHead->numJobs, 0);
        EXPECT_EQ(zuk_queryjobinfo_2(&q, NULL), -1);
        freeQueryReq(&q);
    });
    auto got = peer.requests();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].header.opcode, BATCHD_JOB_INFO_QUERY);
}

TEST(FieldQueryFetch, StreamsOnePacketOfTheAskedFieldsPerJob)
{
    BatchdPeer peer;
    Conf c(conf(peer));
    HeadFixture head;
    head.jobIds = {11, 12, ((int64_t)2 << 32) | 13};
    head.hosts = {"hostA"};
    // Asked: user name (2), status (1), job id (0), in ascending order 0,1,2.
    std::vector<std::string> packets;
    const char *users[] = {"ann", "bob", "cid"};
    for (int k = 0; k < 3; k++) {
        auto id = splitId(head.jobIds[k]);
        packets.push_back(str(Wire().i(id.first).i(id.second).i(0x4 << k).s(users[k])));
    }
    peer.push(fieldQueryAnswer(str(headWire(head, 34)), 107, packets));
    expectInChild([&] {
        c.start();
        struct queryInfo info;
        memset(&info, 0, sizeof info);
        info.queueName = (char *)"normal";
        int marks[JOBINFO_NUM_FIELDS] = {0};
        marks[0] = marks[1] = marks[2] = 1;
        struct jobInfoQuery q;
        ASSERT_EQ(buildQueryReq(&q, "all", 0, &info, NULL, marks, JOBINFO_NUM_FIELDS, 0), 0);
        struct jobInfoHeadExt *h = zuk_queryjobinfo_ext_2(&q, NULL);
        ASSERT_NE(h, nullptr) << zukerrno;
        EXPECT_EQ(h->jobInfoHead->numJobs, 3);
        EXPECT_EQ(h->numReplyFields, 107);
        int more = 1;
        std::vector<int> left;
        for (int k = 0; k < 3; k++) {
            struct jobInfoEnt *e = zuk_fetchjobinfo_ext(&more, q.numFields, q.fields, q.queryString, h);
            ASSERT_NE(e, nullptr) << k << " " << zukerrno;
            EXPECT_EQ(e->jobId, head.jobIds[k]);
            EXPECT_EQ(e->status, 0x4 << k);
            EXPECT_STREQ(e->userName, users[k]);
            EXPECT_EQ(e->pendingReasonInfo, nullptr);
            left.push_back(more);
        }
        EXPECT_EQ(left, (std::vector<int>{2, 1, 0}));
        freeQueryReq(&q);
        zuk_closejobinfo();
    });
    auto got = peer.requests();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].header.opcode, BATCHD_JOB_INFO_QUERY);
    PeerQuery q = readQuery(got[0]);
    EXPECT_EQ(q.fields, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(q.text, "");
    ASSERT_EQ(q.pairs.size(), 1u);
    EXPECT_EQ(q.pairs[0], (std::pair<int, std::string>{29, "normal"}));
}

// The extension values of one job are not left in the next job's record
// when its packet carries none of them.
TEST(FieldQueryFetch, ExtensionValuesStayWithTheirJob)
{
    BatchdPeer peer;
    Conf c(conf(peer));
    HeadFixture head;
    head.jobIds = {21, 22};
    // Asked: job id (0), the absolute run limit (90) and the effective
    // pending-time limit (79); only the first job has them.
    std::vector<std::string> packets = {
        str(Wire().i(21).i(0).i(1).i(1032).s("600").i(1).i(1021).s("N")),
        str(Wire().i(22).i(0).i(0).i(0)),
    };
    peer.push(fieldQueryAnswer(str(headWire(head, 34)), 107, packets));
    expectInChild([&] {
        c.start();
        struct queryInfo info;
        memset(&info, 0, sizeof info);
        int marks[JOBINFO_NUM_FIELDS] = {0};
        marks[0] = marks[79] = marks[90] = 1;
        struct jobInfoQuery q;
        ASSERT_EQ(buildQueryReq(&q, "all", 0, &info, NULL, marks, JOBINFO_NUM_FIELDS, 0), 0);
        struct jobInfoHeadExt *h = zuk_queryjobinfo_ext_2(&q, NULL);
        ASSERT_NE(h, nullptr) << zukerrno;
        int more = 1;
        struct jobInfoEnt *e = zuk_fetchjobinfo_ext(&more, q.numFields, q.fields, q.queryString, h);
        ASSERT_NE(e, nullptr) << zukerrno;
        char *v = get_pairFromSubmit_ext(e->submit.submitExt, 1032);
        EXPECT_STREQ(v, "600");
        v = get_pairFromSubmit_ext(e->submit.submitExt, 1021);
        EXPECT_STREQ(v, "N");
        e = zuk_fetchjobinfo_ext(&more, q.numFields, q.fields, q.queryString, h);
        ASSERT_NE(e, nullptr) << zukerrno;
        EXPECT_EQ(e->jobId, 22);
        EXPECT_EQ(get_pairFromSubmit_ext(e->submit.submitExt, 1032), nullptr);
        EXPECT_EQ(get_pairFromSubmit_ext(e->submit.submitExt, 1021), nullptr);
        freeQueryReq(&q);
        zuk_closejobinfo();
    });
}

// A job's detailed pending reasons are copied into the query's cache; when
// memory runs out at any step of the copy, the fetch fails and releases
// each block once.
TEST(FieldQueryFetch, PendingReasonCopyFailuresReleaseOnce)
{
    BatchdPeer peer;
    Conf c(conf(peer));
    HeadFixture head;
    JobFixture j;
    j.jobId = 41;
    head.jobIds = {j.jobId};
    j.reasonRefs = {{{1, 2}, -1, -1, 7}, {{3}, 0, 0, 9}};
    SubmissionFixture s;
    Wire w;
    ASSERT_TRUE(fieldPacketWire(j, s, {0, 78}, &w));
    const int runs = 40;
    for (int k = 0; k < runs; k++)
        peer.push(fieldQueryAnswer(str(headWire(head, 34)), 107, {str(w)}));
    expectInChild([&] {
        c.start();
        struct queryInfo info;
        memset(&info, 0, sizeof info);
        int marks[JOBINFO_NUM_FIELDS] = {0};
        marks[0] = marks[78] = 1;
        bool reachedTheEnd = false;
        for (int n = 1; n <= runs && !reachedTheEnd; n++) {
            struct jobInfoQuery q;
            ASSERT_EQ(buildQueryReq(&q, "all", 0, &info, NULL, marks, JOBINFO_NUM_FIELDS, 0), 0);
            struct jobInfoHeadExt *h = zuk_queryjobinfo_ext_2(&q, NULL);
            ASSERT_NE(h, nullptr) << zukerrno;
            int more = 1;
            allocfail::arm(n);
            struct jobInfoEnt *e = zuk_fetchjobinfo_ext(&more, q.numFields, q.fields, q.queryString, h);
            bool failed = allocfail::hit();
            allocfail::disarm();
            if (!failed) {
                ASSERT_NE(e, nullptr) << zukerrno;
                ASSERT_NE(e->pendingReasonInfo, nullptr);
                EXPECT_EQ(e->pendingReasonInfo->numReasonRefs, 2);
                reachedTheEnd = true;
            }
            freeQueryReq(&q);
            zuk_closejobinfo();
        }
        EXPECT_TRUE(reachedTheEnd);
    });
}

// Jobs of one query are decoded one over the other; a query that asks
// other fields starts from a released record, so nothing that only the
// earlier packets carried is shown.
TEST(FieldQueryFetch, NothingOfAnEarlierFieldListStaysInTheRecord)
{
    BatchdPeer peer;
    Conf c(conf(peer));
    HeadFixture head;
    head.jobIds = {31, 32};
    // First query: job id (0) and execution directory (26); second: job id
    // and execution home (27).
    peer.push(fieldQueryAnswer(str(headWire(head, 34)), 107,
                               {str(Wire().i(31).i(0).s("/cwd31")), str(Wire().i(32).i(0).s("/cwd32"))}));
    peer.push(fieldQueryAnswer(str(headWire(head, 34)), 107,
                               {str(Wire().i(31).i(0).s("/home31")), str(Wire().i(32).i(0).s("/home32"))}));
    expectInChild([&] {
        c.start();
        for (int field : {26, 27}) {
            struct queryInfo info;
            memset(&info, 0, sizeof info);
            int marks[JOBINFO_NUM_FIELDS] = {0};
            marks[0] = marks[field] = 1;
            struct jobInfoQuery q;
            ASSERT_EQ(buildQueryReq(&q, "all", 0, &info, NULL, marks, JOBINFO_NUM_FIELDS, 0), 0);
            struct jobInfoHeadExt *h = zuk_queryjobinfo_ext_2(&q, NULL);
            ASSERT_NE(h, nullptr) << zukerrno;
            int more = 1;
            for (int64_t id : head.jobIds) {
                struct jobInfoEnt *e = zuk_fetchjobinfo_ext(&more, q.numFields, q.fields, q.queryString, h);
                ASSERT_NE(e, nullptr) << zukerrno;
                EXPECT_EQ(e->jobId, id);
                std::string n = std::to_string(id);
                if (field == 26) {
                    EXPECT_STREQ(e->execCwd, ("/cwd" + n).c_str());
                    EXPECT_EQ(e->execHome, nullptr);
                } else {
                    EXPECT_EQ(e->execCwd, nullptr) << id;
                    EXPECT_STREQ(e->execHome, ("/home" + n).c_str());
                }
            }
            freeQueryReq(&q);
            zuk_closejobinfo();
        }
    });
}

// Packets are read into one buffer: a short one after a long one, and one
// of a new query after a read that broke off once the buffer had grown for
// it, show their own values.
TEST(FieldQueryFetch, EachPacketReadsOverTheLastOne)
{
    BatchdPeer peer;
    Conf c(conf(peer));
    HeadFixture head;
    head.jobIds = {41, 42};
    const std::string longCwd = "/" + std::string(5000, 'c');
    // Job id (0) and execution directory (26).
    peer.push(fieldQueryAnswer(str(headWire(head, 34)), 107,
                               {str(Wire().i(41).i(0).s(longCwd)), str(Wire().i(42).i(0).s("/c42"))}));
    PeerAnswer cut = fieldQueryAnswer(str(headWire(head, 34)), 107,
                                      {str(Wire().i(41).i(0).s("/c41")), str(Wire().i(42).i(0).s(longCwd))});
    cut.messages[2].announcedLength = 100000;
    peer.push(cut);
    peer.push(fieldQueryAnswer(str(headWire(head, 34)), 107,
                               {str(Wire().i(42).i(0).s("/c42")), str(Wire().i(41).i(0).s("/c41"))}));
    expectInChild([&] {
        c.start();
        struct {
            std::vector<int64_t> ids;
            std::vector<std::string> cwds;
            bool breaksOff;
        } queries[] = {{{41, 42}, {longCwd, "/c42"}, false}, {{41}, {"/c41"}, true}, {{42, 41}, {"/c42", "/c41"}, false}};
        for (auto &k : queries) {
            struct queryInfo info;
            memset(&info, 0, sizeof info);
            int marks[JOBINFO_NUM_FIELDS] = {0};
            marks[0] = marks[26] = 1;
            struct jobInfoQuery q;
            ASSERT_EQ(buildQueryReq(&q, "all", 0, &info, NULL, marks, JOBINFO_NUM_FIELDS, 0), 0);
            struct jobInfoHeadExt *h = zuk_queryjobinfo_ext_2(&q, NULL);
            ASSERT_NE(h, nullptr) << zukerrno;
            int more = 1;
            for (size_t i = 0; i < k.ids.size(); i++) {
                struct jobInfoEnt *e = zuk_fetchjobinfo_ext(&more, q.numFields, q.fields, q.queryString, h);
                ASSERT_NE(e, nullptr) << zukerrno;
                EXPECT_EQ(e->jobId, k.ids[i]);
                EXPECT_EQ(e->execCwd, k.cwds[i]) << k.ids[i];
            }
            if (k.breaksOff) {
                EXPECT_EQ(zuk_fetchjobinfo_ext(&more, q.numFields, q.fields, q.queryString, h), nullptr);
                EXPECT_EQ(zukerrno, ZUKE_EOF);   // the last packet announced breaks off
                EXPECT_EQ(kvdSock, -1);
            }
            freeQueryReq(&q);
            zuk_closejobinfo();
        }
    });
}
