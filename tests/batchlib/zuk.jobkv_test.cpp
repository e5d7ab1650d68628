#include <gtest/gtest.h>

#include <rpc/types.h>
#include <rpc/xdr.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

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

std::string conf(const BatchdPeer &peer)
{
    return portLine("ZUK_KVD_PORT", peer.port()) + portLine("ZUK_QUERY_PORT", peer.port());
}

std::string command(const std::string &cmd)
{
    FILE *p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    size_t n;
    while (p != NULL && (n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    if (p != NULL)
        pclose(p);
    return out;
}

PeerAnswer pairsAnswer(int code, const PeerPairs &pairs)
{
    return codeAnswer(code, kvPairsBody("reply", pairs));
}

const PeerPairs allCounters = {
    {"Slots of run jobs", "1"},     {"Slots of SSUSP jobs", "2"}, {"Slots of USUSP jobs", "3"},
    {"Slots of UNKNOWN jobs", "4"}, {"Slots of PEND jobs", "5"},  {"Slots of FWDPEND jobs", "6"},
    {"Slots of PROV jobs", "7"},    {"Slots of PSUSP jobs", "8"},
};

std::vector<int> countersOf(const struct jobQueryCounters *c)
{
    return {c->runSlots,  c->ssuspSlots,   c->ususpSlots, c->unknownSlots,
            c->pendSlots, c->fwdPendSlots, c->provSlots,  c->psuspSlots};
}

}  // namespace

TEST(JobCounters, RequestPairsAsTheMasterReadsThem)
{
    BatchdPeer peer;
    Conf c(conf(peer));
    peer.push(pairsAnswer(0, allCounters));
    time_t before = time(NULL);
    expectInChild([&] {
        setenv("TZ", "UTC0", 1);
        tzset();
        c.start();
        int64_t ids[] = {101, ((int64_t)3 << 32) | 102};
        char *clusters[] = {(char *)"c1", (char *)"c2"};
        struct queryInfo info;
        memset(&info, 0, sizeof info);
        info.jobListNum = 2;
        info.jobList = ids;
        info.sourceClusterName = clusters;
        info.options = 0x40000000 | 0x4;
        info.options2 = 7;
        info.userName = (char *)"all";
        info.queueName = (char *)"normal";
        info.projectName = (char *)"proj";
        info.rsvId = (char *)"r1";
        struct jobQueryCounters *got = zuk_queryjobcounters(&info);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(zukerrno, 0);
        // Named jobs: no counter is marked.
        EXPECT_EQ(countersOf(got), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
        free(got);
        EXPECT_STREQ(info.userName, "all");
        EXPECT_EQ(kvdSock, -1);
    });
    time_t after = time(NULL);
    auto reqs = peer.requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].header.opcode, 161);
    PeerAuth auth;
    ASSERT_TRUE(parseAuth(reqs[0].body, &auth));
    EXPECT_EQ(auth.options & 0x4, 0x4) << "the options pair asks for a non-interactive request";
    std::string name;
    std::vector<PeerPair> pairs = readPairs(reqs[0], &name);
    const struct {
        const char *key;
        const char *value;   // NULL: absent
    } want[] = {
        {"jobListNum", "2"},       {"jobList", "101,102[3]"},
        {"options", "1073741828"}, {"userName", NULL},
        {"jobName", NULL},         {"queueName", "normal"},
        {"hostName", NULL},        {"appName", NULL},
        {"jobGroupName", NULL},    {"projectName", "proj"},
        {"licenseProjectName", NULL}, {"serviceClassName", NULL},
        {"jobDescription", NULL},  {"sourceClusterName", "c1,c2"},
        {"options2", "7"},         {"rusageParam", NULL},
        {"rsvId", "r1"},
    };
    ASSERT_EQ(pairs.size(), sizeof want / sizeof want[0]);
    for (size_t i = 0; i < pairs.size(); i++) {
        EXPECT_EQ(pairs[i].key, want[i].key) << i;
        EXPECT_EQ(pairs[i].present, want[i].value != NULL) << want[i].key;
        if (want[i].value != NULL) {
            EXPECT_EQ(pairs[i].value, want[i].value) << want[i].key;
        }
    }
    // The list is named by the time of the request in ctime's form.
    bool named = false;
    for (time_t t = before; t <= after && !named; t++)
        named = name == command("TZ=UTC0 python3 -c 'import time; print(time.ctime(" + std::to_string(t) + "))'");
    EXPECT_TRUE(named) << name;
}

TEST(JobCounters, StateSelectionMarksTheCountersLeftOut)
{
    const struct Case {
        int options;
        bool withIds;
        std::vector<int> want;
    } cases[] = {
        {0x4, false, {-1, -1, -1, 4, 5, 6, 7, 8}},
        {0x4, true, {1, 2, 3, 4, 5, 6, 7, 8}},
        {0x8, false, {-1, 2, 3, -1, -1, -1, 7, 8}},
        {0x40, false, {1, -1, -1, 4, 5, 6, 7, 8}},
        {0x4 | 0x8, false, {-1, 2, 3, 4, 5, 6, 7, 8}},
        {0x8 | 0x40, false, {1, 2, 3, 4, 5, 6, 7, 8}},
        {0, false, {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    BatchdPeer peer;
    Conf c(conf(peer));
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++)
        peer.push(pairsAnswer(0, allCounters));
    // A reply without the provisioning pair, and unknown keys, leave 0.
    peer.push(pairsAnswer(0, {{"Slots of run jobs", "9"}, {"Slots of nothing", "5"}}));
    // Some named jobs not found: the pairs still count, the message is kept.
    peer.push(pairsAnswer(463, {{"Slots of PEND jobs", "2"}, {"Error Message", "12,13,"}}));
    // Any other code: the reply pairs are gone, the record stays.
    peer.push(pairsAnswer(5, allCounters));
    peer.push(codeAnswer(0, "\x00\x00\x00\x05"));
    expectInChild([&] {
        c.start();
        int64_t ids[] = {12};
        for (const Case &k : cases) {
            struct queryInfo info;
            memset(&info, 0, sizeof info);
            info.options = k.options;
            info.userName = (char *)"ann";
            if (k.withIds) {
                info.jobListNum = 1;
                info.jobList = ids;
            }
            struct jobQueryCounters *got = zuk_queryjobcounters(&info);
            ASSERT_NE(got, nullptr);
            EXPECT_EQ(countersOf(got), k.want) << k.options << (k.withIds ? " with ids" : "");
            free(got);
        }
        struct queryInfo info;
        memset(&info, 0, sizeof info);
        info.userName = (char *)"ann";
        struct jobQueryCounters *got = zuk_queryjobcounters(&info);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(countersOf(got), (std::vector<int>{9, 0, 0, 0, 0, 0, 0, 0}));
        free(got);

        info.options = 0x4;
        got = zuk_queryjobcounters(&info);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(zukerrno, 463);
        EXPECT_STREQ(errorMsg, "12,13,");
        EXPECT_EQ(countersOf(got), (std::vector<int>{-1, -1, -1, 0, 2, 0, 0, 0}));
        free(got);

        got = zuk_queryjobcounters(&info);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(zukerrno, 5);
        EXPECT_EQ(countersOf(got), (std::vector<int>{-1, -1, -1, 0, 0, 0, 0, 0}));
        free(got);

        // A body that is not a pair list.
        EXPECT_EQ(zuk_queryjobcounters(&info), nullptr);
        EXPECT_EQ(zukerrno, ZUKE_XDR);
        EXPECT_EQ(kvdSock, -1);

        // A filter over its limits is refused before anything is sent.
        std::string queue(61, 'q');
        info.queueName = (char *)queue.c_str();
        EXPECT_EQ(zuk_queryjobcounters(&info), nullptr);
        EXPECT_EQ(zukerrno, 18);
        free(errorMsg);
        errorMsg = NULL;
    });
    EXPECT_EQ(peer.requests().size(), sizeof cases / sizeof cases[0] + 4);
}

TEST(JobFile, ScriptAndEnvironmentReplies)
{
    BatchdPeer peer;
    Conf c(conf(peer));
    peer.push(pairsAnswer(0, {{"Content of Job Scipt of 12", "#!/bin/sh\necho hi\n"}}));
    peer.push(pairsAnswer(0, {{"Prefix of Env Key 1", "A=1"},
                              {"Prefix of Env Key 2", "B=2"},
                              {"Prefix of Env Key 3", "C=3"},
                              {"Error Message", "partial"}}));
    // One environment pair alone is read as a single-pair reply: no line.
    peer.push(pairsAnswer(0, {{"Prefix of Env Key 1", "A=1"}}));
    peer.push(pairsAnswer(463, {{"Error Message", "12,"}}));
    peer.push(pairsAnswer(11, {}));
    expectInChild([&] {
        c.start();
        int64_t ids[] = {12};
        struct queryInfo info;
        memset(&info, 0, sizeof info);
        info.jobListNum = 1;
        info.jobList = ids;
        info.userName = (char *)"all";
        info.options2 = JOBFILE_OPT2_SCRIPT;
        struct jobQueryJobFile *f = zuk_queryjob_jobfile(&info);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->numEnvs, 0);
        EXPECT_STREQ(f->jobScript, "#!/bin/sh\necho hi\n");
        free_jobQueryJobFile(f);
        EXPECT_EQ(f->jobScript, nullptr);
        free(f);

        info.options2 = JOBFILE_OPT2_ENV;
        f = zuk_queryjob_jobfile(&info);
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(f->numEnvs, 4);
        EXPECT_STREQ(f->envs[0], "A=1");
        EXPECT_STREQ(f->envs[2], "C=3");
        EXPECT_EQ(f->envs[3], nullptr);
        EXPECT_STREQ(errorMsg, "partial");
        free_jobQueryJobFile(f);
        EXPECT_EQ(f->numEnvs, 0);
        EXPECT_EQ(f->envs, nullptr);
        free(f);

        f = zuk_queryjob_jobfile(&info);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->numEnvs, 0);
        EXPECT_EQ(f->envs, nullptr);
        free(f);

        f = zuk_queryjob_jobfile(&info);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(zukerrno, 463);
        EXPECT_STREQ(errorMsg, "12,");
        EXPECT_EQ(f->envs, nullptr);
        free(f);

        f = zuk_queryjob_jobfile(&info);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(zukerrno, 11);
        EXPECT_EQ(f->numEnvs, 0);
        free(f);

        // Refused before sending: an empty record with the error.
        std::string queue(61, 'q');
        info.queueName = (char *)queue.c_str();
        f = zuk_queryjob_jobfile(&info);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(zukerrno, 18);
        EXPECT_EQ(f->numEnvs, 0);
        EXPECT_EQ(f->jobScript, nullptr);
        free(f);
        info.queueName = NULL;
        info.options2 = 0;
        f = zuk_queryjob_jobfile(&info);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(zukerrno, ZUKE_BAD_ARG);
        free(f);
        free_jobQueryJobFile(NULL);
        free(errorMsg);
        errorMsg = NULL;
    });
    auto reqs = peer.requests();
    ASSERT_EQ(reqs.size(), 5u);
    EXPECT_EQ(reqs[0].header.opcode, 163);
    for (size_t i = 1; i < reqs.size(); i++)
        EXPECT_EQ(reqs[i].header.opcode, 164);
    std::string name;
    std::vector<PeerPair> pairs = readPairs(reqs[1], &name);
    ASSERT_EQ(pairs.size(), 17u);
    EXPECT_EQ(pairs[1].value, "12");
    EXPECT_EQ(pairs[14].value, std::to_string(JOBFILE_OPT2_ENV));
    EXPECT_EQ(pairs[13].value, "") << "no source clusters: an empty text";
    EXPECT_TRUE(pairs[13].present);
}

TEST(PendingSummary, RequestAsTheMasterReadsIt)
{
    std::string s40(40, 'r'), s59(59, 'q');
    BatchdPeer peer;
    Conf c(conf(peer));
    const int optionCases[][2] = {
        {0, 16},
        {0x2380 | 0x10000, 16 | 0x10000},
        {0x4 | 0x10000, 0x4 | 0x10000},
        {0x40000000, 0x40000000},
        {0x1000, 0x1000},
    };
    for (size_t i = 0; i <= sizeof optionCases / sizeof optionCases[0]; i++)
        peer.push(codeAnswer(ZUKE_NO_JOB));
    expectInChild([&] {
        c.start();
        for (auto &o : optionCases) {
            struct jobInfoReq req;
            memset(&req, 0, sizeof req);
            req.options = o[0];
            req.options2 = 0x8;
            req.userName = (char *)"alice";
            EXPECT_EQ(zuk_jobpendingsummary(&req), nullptr);
            EXPECT_EQ(zukerrno, ZUKE_NO_JOB);
        }
        struct jobInfoReq req;
        memset(&req, 0, sizeof req);
        req.jobId = ((int64_t)5 << 32) | 1234;
        req.projectName = (char *)"p1";
        req.jobGroupName = (char *)"/g";
        req.serviceClassName = (char *)"sla1";
        req.licenseProjectName = (char *)"lp";
        req.jobDescription = (char *)"desc";
        req.reasonLevel = 2;
        add_pair2submit_ext(&req.submitExt, 1003, "1234");
        EXPECT_EQ(zuk_jobpendingsummary(&req), nullptr);
        freeSubmitExt(&req.submitExt);

        // Refused before anything is sent.
        struct jobInfoReq bad;
        memset(&bad, 0, sizeof bad);
        bad.rsvId = (char *)s40.c_str();
        EXPECT_EQ(zuk_jobpendingsummary(&bad), nullptr);
        EXPECT_EQ(zukerrno, 322);
        bad.rsvId = NULL;
        bad.queueName = (char *)s59.c_str();
        EXPECT_EQ(zuk_jobpendingsummary(&bad), nullptr);
        EXPECT_EQ(zukerrno, 18);
        bad.queueName = NULL;
        bad.jobId = (int64_t)(((uint64_t)0xfffffffeu << 32) | 12);
        EXPECT_EQ(zuk_jobpendingsummary(&bad), nullptr);
        EXPECT_EQ(zukerrno, ZUKE_BAD_ARG);
    });
    auto got = peer.requests();
    ASSERT_EQ(got.size(), sizeof optionCases / sizeof optionCases[0] + 1);
    for (size_t k = 0; k < sizeof optionCases / sizeof optionCases[0]; k++) {
        EXPECT_EQ(got[k].header.opcode, 226);
        PeerJobReq q = readJobReq(got[k]);
        EXPECT_EQ(q.options, optionCases[k][1]) << optionCases[k][0];
        EXPECT_EQ(q.options2, 0x8) << "sent as given";
        EXPECT_EQ(q.user, "alice");
    }
    PeerJobReq ids = readJobReq(got.back());
    EXPECT_EQ(ids.number, 1234);
    EXPECT_EQ(ids.index, 5);
    EXPECT_EQ(ids.reasonLevel, 2);
    EXPECT_EQ(ids.of(24), "desc");
    for (int id : {25, 26, 27, 28})
        EXPECT_EQ(ids.of(id), "") << id;
}

TEST(PendingSummary, DecodesTheFourListsAndKeepsThePreviousHead)
{
    BatchdPeer peer;
    Conf c(conf(peer));
    HeadFixture head;
    head.jobIds = {1};
    head.hosts = {"hostA", "hostB"};
    JobFixture job;
    Wire sub = submissionWire34(SubmissionFixture(), JOBREPLY_PEER_FLAGS);
    Wire jobWire = jobReplyWire(job, 34, JOBREPLY_PEER_FLAGS, false, &sub);
    Wire headBytes = headWire(head, 34);
    peer.push(jobInfoAnswer(std::string(headBytes.bytes.begin(), headBytes.bytes.end()),
                            {std::string(jobWire.bytes.begin(), jobWire.bytes.end())}, 34, JOBREPLY_PEER_FLAGS));
    std::vector<std::vector<PeerSummaryElem>> lists = {
        {{"Job's resource requirements not satisfied", 3, 10, 40, 0}, {"User has reached the job limit", 1, 2, 2, 0}},
        {},
        {{"Not enough job slots", 4, 7, 21, 1}},
        {{"Load threshold reached", 5, 1, 3, 0}, {"", 0, 0, 0, 0}, {"Closed by administrator", 6, 2, 8, 0}},
    };
    peer.push(codeAnswer(0, pendingSummaryBody(lists)));
    peer.push(codeAnswer(463, pendingSummaryBody({{}, {{"Host is closed", 2, 1, 1, 0}}})));
    peer.push(codeAnswer(5));
    peer.push(codeAnswer(0, std::string("\x00\x00\x00\x02\x00\x00\x00\x00", 8)));
    expectInChild([&] {
        c.start();
        struct jobInfoHeadExt *h = zuk_openjobinfo_a_ext(0, NULL, "all", NULL, NULL, 0);
        ASSERT_NE(h, nullptr);
        int more = 0;
        ASSERT_NE(zuk_readjobinfo(&more), nullptr);

        struct jobPendingSummary *s = zuk_jobpendingsummary(NULL);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(zukerrno, 0);
        EXPECT_EQ(kvdSock, -1);
        // The previous head's texts stay readable.
        ASSERT_EQ(h->jobInfoHead->numHosts, 2);
        EXPECT_STREQ(h->jobInfoHead->hostNames[1], "hostB");
        ASSERT_EQ(s->nMainreasons, 2);
        EXPECT_STREQ(s->mainreasons[0].reasonmsg, "Job's resource requirements not satisfied");
        EXPECT_EQ(s->mainreasons[0].reasoncategory, 3);
        EXPECT_EQ(s->mainreasons[0].pendjobsnum, 10);
        EXPECT_EQ(s->mainreasons[0].occurrence, 40);
        EXPECT_EQ(s->mainreasons[1].pendjobsnum, 2);
        EXPECT_EQ(s->nHostreasons, 0);
        EXPECT_EQ(s->hostreasons, nullptr);
        ASSERT_EQ(s->nCandidaterns, 1);
        EXPECT_EQ(s->candidaterns[0].candidateflag, 1);
        ASSERT_EQ(s->nNoncandidaterns, 3);
        EXPECT_STREQ(s->noncandidaterns[1].reasonmsg, "");
        EXPECT_STREQ(s->noncandidaterns[2].reasonmsg, "Closed by administrator");
        EXPECT_EQ(s->noncandidaterns[2].occurrence, 8);

        // No matching job still brings the summary; the last one is replaced.
        s = zuk_jobpendingsummary(NULL);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(zukerrno, 463);
        EXPECT_EQ(s->nMainreasons, 0);
        ASSERT_EQ(s->nHostreasons, 1);
        EXPECT_STREQ(s->hostreasons[0].reasonmsg, "Host is closed");

        EXPECT_EQ(zuk_jobpendingsummary(NULL), nullptr);
        EXPECT_EQ(zukerrno, 5);
        EXPECT_EQ(zuk_jobpendingsummary(NULL), nullptr);
        EXPECT_EQ(zukerrno, ZUKE_XDR);
        EXPECT_EQ(kvdSock, -1);

        // A caller's own copy is released whole.
        struct jobPendingSummary *own = (struct jobPendingSummary *)calloc(1, sizeof *own);
        own->nHostreasons = 1;
        own->hostreasons = (struct jobPendingSummaryElem *)calloc(1, sizeof *own->hostreasons);
        own->hostreasons[0].reasonmsg = strdup("kept");
        free_jobPendingSummary(own);
        free_jobPendingSummary(NULL);
    });
    auto got = peer.requests();
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(readJobReq(got[1]).options, 16);
}
