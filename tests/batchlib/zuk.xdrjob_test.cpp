#include <gtest/gtest.h>
#include <set>

#include <pwd.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <type_traits>
#include <vector>

#include "alloc_fail.h"
#include "heap_in_use.h"
#include "jobinfo_bytes.h"
#include "xdr_wire.h"
#include "zuk.xdrjob.h"

namespace {

using Bytes = std::vector<char>;
using namespace jobinfo_bytes;

// ---- Request -----------------------------------------------------------------

jobInfoReq fullRequest()
{
    jobInfoReq r = {};
    r.options = 0x11;
    r.userName = strdup("alice");
    r.jobId = ((int64_t)5 << 32) | 1234;
    r.jobName = strdup("jn");
    r.queueName = strdup("normal");
    r.hostName = strdup("hostA");
    r.appName = strdup("app");
    r.jobDescription = strdup("desc");
    r.jobGroupName = strdup("/g");
    r.projectName = strdup("p1");
    r.licenseProjectName = strdup("lp");
    r.serviceClassName = strdup("sla");
    r.sourceClusterName = strdup("c1");
    r.options2 = 0x4000;
    r.reasonLevel = 1;
    r.rsvId = strdup("r1");
    add_pair2submit_ext(&r.submitExt, 1090, "Y");
    return r;
}

// The request as its field table orders it for a header version.
Wire requestWire(int version, std::vector<std::pair<int, std::string>> ext = {{1090, "Y"}})
{
    Wire w;
    w.s("alice").i(1234).i(0x11).s("normal").s("hostA").s("jn");
    if (version >= 8)
        w.i(5);
    if (version >= 17)
        w.s("app");
    if (version >= 23) {
        std::vector<std::pair<int, std::string>> set = {{24, "desc"}};
        set.insert(set.end(), ext.begin(), ext.end());
        set.insert(set.end(), {{25, "p1"}, {26, "/g"}, {27, "sla"}, {28, "lp"}, {36, "r1"}});
        w.i((int)set.size());
        for (auto &e : set)
            w.i(e.first).s(e.second);
    }
    if (version >= 26)
        w.s("c1");
    if (version >= 34)
        w.i(0x4000).i(1);
    return w;
}

void freeRequest(jobInfoReq *r)
{
    ZORHeader h = hdrOf(34);
    freeWith(xdr_jobInfoReq, r, &h);
}

} // namespace

TEST(JobInfoReqCodec, EncodesAndDecodesTheFieldTableAtEveryGate)
{
    for (int version : {7, 8, 17, 23, 26, 33, 34}) {
        SCOPED_TRACE(version);
        jobInfoReq r = fullRequest();
        ZORHeader h = hdrOf(version);
        Bytes bytes = encodeWith(xdr_jobInfoReq, &r, &h);
        EXPECT_EQ(bytes, requestWire(version).bytes);

        jobInfoReq back = {};
        back.rsvId = strdup("kept");
        back.options2 = 99;
        u_int used = 0;
        ASSERT_TRUE(decodeWith(xdr_jobInfoReq, bytes, &back, &h, &used));
        EXPECT_EQ(used, bytes.size());
        EXPECT_EQ(back.jobId, version >= 8 ? r.jobId : 1234);
        EXPECT_STREQ(back.queueName, "normal");
        EXPECT_STREQ(back.appName, version >= 17 ? "app" : "");
        EXPECT_STREQ(back.projectName, version >= 23 ? "p1" : "");
        EXPECT_STREQ(back.jobDescription, version >= 23 ? "desc" : "");
        EXPECT_STREQ(back.rsvId, version >= 23 ? "r1" : "kept");
        EXPECT_EQ(back.submitExt != NULL, version >= 23);
        EXPECT_EQ(back.sourceClusterName == NULL, version < 26);
        EXPECT_EQ(back.reasonLevel, version >= 34 ? 1 : 0);
        EXPECT_EQ(back.options2, version >= 34 ? 0x4000 : 99);
        freeRequest(&back);
        freeRequest(&r);
    }
}

TEST(JobInfoReqCodec, JobIdsSetLimitsAndWhitelist)
{
    // -1 travels as -1 and 0 and comes back as -1.
    jobInfoReq r = fullRequest();
    r.jobId = -1;
    ZORHeader h = hdrOf(34);
    Bytes bytes = encodeWith(xdr_jobInfoReq, &r, &h);
    jobInfoReq back = {};
    ASSERT_TRUE(decodeWith(xdr_jobInfoReq, bytes, &back, &h));
    EXPECT_EQ(back.jobId, -1);
    EXPECT_EQ(Bytes(bytes.begin() + 12, bytes.begin() + 16), Wire().i(-1).bytes);
    freeRequest(&back);

    // 34 extension pairs fill the set to 40; a 35th fails the encoding.
    freeSubmitExt(&r.submitExt);
    for (int i = 0; i < 34; i++)
        add_pair2submit_ext(&r.submitExt, 2000 + i, "v");
    bool_t ok = FALSE;
    encodeWith(xdr_jobInfoReq, &r, &h, &ok);
    EXPECT_TRUE(ok);
    add_pair2submit_ext(&r.submitExt, 3000, "v");
    encodeWith(xdr_jobInfoReq, &r, &h, &ok);
    EXPECT_FALSE(ok);

    // A NULL string member fails.
    free(r.hostName);
    r.hostName = NULL;
    encodeWith(xdr_jobInfoReq, &r, &h, &ok);
    EXPECT_FALSE(ok);
    freeRequest(&r);

    // Only whitelisted ids reach submitExt; a later entry replaces the first.
    Bytes set = requestWire(34, {{1090, "N"}, {2000, "x"}, {1090, "Y"}}).bytes;
    ASSERT_TRUE(decodeWith(xdr_jobInfoReq, set, &back, &h));
    ASSERT_NE(back.submitExt, nullptr);
    EXPECT_EQ(back.submitExt->count, 1);
    EXPECT_STREQ(get_pairFromSubmit_ext(back.submitExt, 1090), "Y");
    freeRequest(&back);

    // The worked example of a version 34 request.
    jobInfoReq ex = {};
    ex.userName = strdup("alice");
    ex.jobId = ((int64_t)5 << 32) | 1234;
    ex.queueName = strdup("normal");
    ex.projectName = strdup("p1");
    ex.options2 = 0x4000;
    ex.reasonLevel = 1;
    for (char **s : {&ex.jobName, &ex.hostName, &ex.appName, &ex.jobDescription, &ex.jobGroupName,
                     &ex.licenseProjectName, &ex.serviceClassName, &ex.sourceClusterName, &ex.rsvId})
        *s = strdup("");
    Wire want;
    want.s("alice").i(1234).i(0).s("normal").s("").s("").i(5).s("");
    want.i(6).i(24).s("").i(25).s("p1").i(26).s("").i(27).s("").i(28).s("").i(36).s("");
    want.s("").i(0x4000).i(1);
    EXPECT_EQ(encodeWith(xdr_jobInfoReq, &ex, &h), want.bytes);
    freeRequest(&ex);
}

// ---- Head ------------------------------------------------------------------------

namespace {

HeadFixture sampleHead()
{
    HeadFixture h;
    h.jobIds = {1234, ((int64_t)3 << 32) | 99, -1};
    h.hosts = {"hostA", "hostB"};
    h.clusters = {{"c1", {"r1", "r2"}}, {"c2", {}}};
    h.refTables = {{1, {{10, "ten"}, {11, "eleven"}}}};
    h.reasons = {{{1, 2, 3}, "pending text"}};
    h.rsrcMsgs = {{"mem", "not enough memory"}};
    return h;
}

void expectHead(const jobInfoHead &got, const HeadFixture &want, int version)
{
    ASSERT_EQ(got.numJobs, (int)want.jobIds.size());
    for (size_t i = 0; i < want.jobIds.size(); i++) {
        int64_t id = want.jobIds[i];
        EXPECT_EQ(got.jobIds[i], version >= 8 ? id : (int64_t)(int32_t)id) << i;
    }
    ASSERT_EQ(got.numHosts, (int)want.hosts.size());
    for (size_t i = 0; i < want.hosts.size(); i++)
        EXPECT_STREQ(got.hostNames[i], want.hosts[i].c_str());
    if (version >= 11) {
        ASSERT_EQ(got.numClusters, (int)want.clusters.size());
        for (size_t c = 0; c < want.clusters.size(); c++) {
            EXPECT_STREQ(got.clusterNames[c], want.clusters[c].name.c_str());
            ASSERT_EQ(got.numRemoteHosts[c], (int)want.clusters[c].hosts.size());
            for (size_t i = 0; i < want.clusters[c].hosts.size(); i++)
                EXPECT_STREQ(got.remoteHosts[c][i], want.clusters[c].hosts[i].c_str());
        }
    }
    if (version < 34) {
        EXPECT_EQ(got.numStrRefTable + got.numReasonMsgConf + got.numRsrcMsgConf, 0);
        EXPECT_EQ(got.strRefTable, nullptr);
        return;
    }
    ASSERT_EQ(got.numStrRefTable, 1);
    EXPECT_EQ(got.strRefTable[0].tableId, 1);
    ASSERT_EQ(got.strRefTable[0].numRefStrings, 2);
    EXPECT_STREQ(got.strRefTable[0].refStrings[1].refString, "eleven");
    ASSERT_EQ(got.numReasonMsgConf, (int)want.reasons.size());
    if (want.reasons.empty())
        return;
    ASSERT_EQ(got.reasonMsgConf[0].reasonIdCnt, 3);
    EXPECT_EQ(got.reasonMsgConf[0].reasonIds[2], 3);
    EXPECT_STREQ(got.reasonMsgConf[0].reasonMsg, "pending text");
    ASSERT_EQ(got.numRsrcMsgConf, 1);
    EXPECT_STREQ(got.rsrcMsgConf[0].rsrcMsg, "not enough memory");
}

void freeHead(jobInfoHead *h)
{
    ZORHeader hdr = hdrOf(34);
    freeWith(xdr_jobInfoHead, h, &hdr);
}

Bytes extHeadBytes(extJobInfoHead ext)
{
    return encodeWith(
        [](XDR *x, extJobInfoHead *e, ZORHeader *) { return xdr_complex(x, e, __structinfo_extJobInfoHead); }, &ext,
        (ZORHeader *)nullptr);
}

} // namespace

TEST(JobInfoHeadCodec, DecodesEveryPeerVersionAndReencodesTheSameBytes)
{
    HeadFixture want = sampleHead();
    for (int version : {7, 8, 11, 33, 34}) {
        SCOPED_TRACE(version);
        ZORHeader h = hdrOf(version);
        Bytes bytes = headWire(want, version).bytes;
        jobInfoHead head = {};
        u_int used = 0;
        ASSERT_TRUE(decodeWith(xdr_jobInfoHead, bytes, &head, &h, &used));
        EXPECT_EQ(used, bytes.size());
        expectHead(head, want, version);
        EXPECT_LE((int)bytes.size(), xdrsize_jobInfoHead(&head));
        // Encoders always write the dictionaries unless the reason count is
        // negative; an older peer's head is the one without them.
        if (version < 34)
            head.numReasonMsgConf = -1;
        ZORHeader eh = hdrOf(version);
        EXPECT_EQ(encodeWith(xdr_jobInfoHead, &head, &eh), bytes);
        EXPECT_EQ(eh.reserved0, 0);
        freeHead(&head);
    }
}

TEST(JobInfoHeadCodec, ExtendedBlockTravelsByFlagAtVersion34AndAlwaysAbove)
{
    HeadFixture want = sampleHead();
    extJobInfoHead ext = {1700000000, JOBINFO_HEAD_OPT_SEND_EXT};
    for (int version : {34, 35}) {
        SCOPED_TRACE(version);
        Bytes bytes = headWire(want, version).bytes;
        Bytes block = extHeadBytes(ext);
        bytes.insert(bytes.end(), block.begin(), block.end());
        ZORHeader h = hdrOf(version, JOBINFO_HDR_EXT_HEAD);
        jobInfoHead head = {};
        ASSERT_TRUE(decodeWith(xdr_jobInfoHead, bytes, &head, &h));
        EXPECT_EQ(head.extJobInfoHead.planTime, 1700000000);
        ZORHeader eh = hdrOf(version);
        EXPECT_EQ(encodeWith(xdr_jobInfoHead, &head, &eh), bytes);
        EXPECT_EQ(eh.reserved0 & JOBINFO_HDR_EXT_HEAD, version == 34 ? JOBINFO_HDR_EXT_HEAD : 0);
        freeHead(&head);
    }
    // Without the flag a version 34 decoder leaves the block as it was.
    ZORHeader h = hdrOf(34);
    jobInfoHead head = {};
    ASSERT_TRUE(decodeWith(xdr_jobInfoHead, headWire(want, 34).bytes, &head, &h));
    EXPECT_EQ(head.extJobInfoHead.planTime, 0);
    freeHead(&head);
}

TEST(JobInfoHeadCodec, KeptArraysAreReusedAndDictionariesReplaced)
{
    HeadFixture big = sampleHead(), small = sampleHead();
    small.jobIds = {5};
    small.hosts = {"hostZ"};
    small.reasons.clear();
    ZORHeader h = hdrOf(34);
    jobInfoHead head = {};
    ASSERT_TRUE(decodeWith(xdr_jobInfoHead, headWire(big, 34).bytes, &head, &h));
    int64_t *ids = head.jobIds;
    char **names = head.hostNames;
    ASSERT_TRUE(decodeWith(xdr_jobInfoHead, headWire(small, 34).bytes, &head, &h));
    EXPECT_EQ(head.jobIds, ids);
    EXPECT_EQ(head.hostNames, names);
    expectHead(head, small, 34);
    EXPECT_EQ(head.reasonMsgConf, nullptr);
    freeHead(&head);
    EXPECT_EQ(head.jobIds, nullptr);
    EXPECT_EQ(head.numStrRefTable, 0);
}

TEST(JobInfoHeadCodec, EncoderSkipsTextlessResourcesAndNegativeDictionaries)
{
    HeadFixture want = sampleHead();
    ZORHeader h = hdrOf(34);
    jobInfoHead head = {};
    ASSERT_TRUE(decodeWith(xdr_jobInfoHead, headWire(want, 34).bytes, &head, &h));

    // A resource entry without text is neither sent nor counted.
    ResourceMsgConf *two = (ResourceMsgConf *)calloc(2, sizeof *two);
    two[0] = {strdup("swap"), NULL};
    two[1] = head.rsrcMsgConf[0];
    free(head.rsrcMsgConf);
    head.rsrcMsgConf = two;
    head.numRsrcMsgConf = 2;
    EXPECT_EQ(encodeWith(xdr_jobInfoHead, &head, &h), headWire(want, 34).bytes);

    // A negative reason count sends no dictionary at all.
    HeadFixture none = want;
    int saved = head.numReasonMsgConf;
    head.numReasonMsgConf = -1;
    Bytes cut = encodeWith(xdr_jobInfoHead, &head, &h);
    head.numReasonMsgConf = saved;
    EXPECT_EQ(cut, headWire(want, 33).bytes);
    freeHead(&head);
}

TEST(JobInfoHeadCodec, RefusesBadCountsAndLongNames)
{
    ZORHeader h = hdrOf(34);
    HeadFixture longName;
    longName.hosts = {std::string(256, 'h')};
    HeadFixture okName;
    okName.hosts = {std::string(255, 'h')};
    Wire negJobs = Wire().i(-1).i(0);
    Wire hugeHosts = Wire().i(0).i(1 << 28);
    Wire negCluster = Wire().i(0).i(0).i(-2);
    Wire hugeDict = Wire().i(0).i(0).i(0).i(1 << 29);
    Wire tooLong = headWire(longName, 34);
    // A dictionary element whose length word is not a whole number of words.
    Wire unaligned = Wire().i(0).i(0).i(0).i(1).i(14).i(0).i(0).i(0).i(0).i(0).i(0);
    for (const Wire *bad : {&negJobs, &hugeHosts, &negCluster, &hugeDict, &tooLong, &unaligned}) {
        jobInfoHead head = {};
        EXPECT_FALSE(decodeWith(xdr_jobInfoHead, bad->bytes, &head, &h));
        freeHead(&head);
    }
    jobInfoHead head = {};
    EXPECT_TRUE(decodeWith(xdr_jobInfoHead, headWire(okName, 34).bytes, &head, &h));
    freeHead(&head);
}

TEST(JobInfoHeadCodec, WrappersReadTheFieldCountWhenItIsThere)
{
    HeadFixture want = sampleHead();
    ZORHeader h = hdrOf(34);
    Wire body = headWire(want, 34);
    body.i(0);   // an empty group reply: no groups
    for (bool withCount : {false, true}) {
        Wire w = body;
        if (withCount)
            w.i(107);
        jobInfoHeadExt ext = {};
        ASSERT_TRUE(decodeWith(xdr_jobInfoHeadExt, w.bytes, &ext, &h));
        EXPECT_EQ(ext.numReplyFields, withCount ? 107 : 0);
        ASSERT_NE(ext.jobInfoHead, nullptr);
        expectHead(*ext.jobInfoHead, want, 34);
        freeWith(xdr_jobInfoHeadExt, &ext, &h);
        EXPECT_EQ(ext.jobInfoHead, nullptr);

        Wire q = headWire(want, 34);
        if (withCount)
            q.i(107);
        jobInfoHead4Query hq = {};
        ASSERT_TRUE(decodeWith(xdr_jobInfoHead4Query, q.bytes, &hq, &h));
        EXPECT_EQ(hq.numReplyFields, withCount ? 107 : 0);
        freeWith(xdr_jobInfoHead4Query, &hq, &h);
    }
}

TEST(JobInfoHeadCodec, EntryEstimates)
{
    refStringEnt refs[] = {{1, (char *)"abc"}};
    StrRefTable t = {0, 1, refs};
    int ids[] = {1, 2};
    ReasonMsgConf r = {2, ids, (char *)"abcd"};
    ResourceMsgConf m = {(char *)"mem", NULL};
    EXPECT_EQ(xdrsize_StrRefTable(&t), 8 + 4 + 8 + 4);
    EXPECT_EQ(xdrsize_ReasonMsgConf(&r), 4 + 16 + 8 + 4);
    EXPECT_EQ(xdrsize_ResourceMsgConf(&m), 8 + 4 + 8);
    EXPECT_EQ(xdrsize_StrRefTable(NULL), 0);
    EXPECT_EQ(xdrsize_jobInfoHead(NULL), -1);
}

// ---- Job record --------------------------------------------------------------------

namespace {

submitReq *newBill()
{
    submitReq *b = (submitReq *)calloc(1, sizeof *b);
    for (char **p : {&b->fromHost, &b->jobFile, &b->inFile, &b->outFile, &b->errFile, &b->inFileSpool,
                     &b->commandSpool, &b->hostSpec, &b->cwd, &b->subHomeDir})
        *p = (char *)calloc(1, SUBREQ_BUF_LEN);
    b->chkpntDir = (char *)calloc(1, SUBREQ_CHKPNTDIR_LEN);
    return b;
}

// A record whose caller-supplied buffers sit on the heap.
jobInfoReply emptyReply()
{
    jobInfoReply r = {};
    r.userName = (char *)calloc(1, JOBINFO_USER_NAME_LEN);
    r.jobBill = newBill();
    return r;
}

// The thresholds and reason codes stay with the codec for the next record.
void disposeReply(jobInfoReply *r)
{
    freeJobInfoReply(r);
}

Bytes extJobBytes(extJobInfoEnt *ext)
{
    return encodeWith(
        [](XDR *x, extJobInfoEnt *e, ZORHeader *) { return xdr_complex(x, e, __structinfo_extJobInfoEnt); }, ext,
        (ZORHeader *)nullptr);
}

void expectJob(const jobInfoReply &r, const JobFixture &j, int version)
{
    EXPECT_EQ(r.jobId, version >= 8 ? j.jobId : (int64_t)(int32_t)j.jobId);
    EXPECT_EQ(r.status, j.status);
    EXPECT_STREQ(r.userName, j.user.c_str());
    ASSERT_EQ(r.numToHosts, (int)j.toHosts.size());
    EXPECT_STREQ(r.toHosts[2], j.toHosts[2].c_str());
    ASSERT_EQ(r.nIdx, (int)j.loads.size());
    EXPECT_EQ(r.loadStop[1], j.loads[1].second);
    ASSERT_NE(r.reasonTb, nullptr);
    EXPECT_EQ(r.reasonTb[1], j.reasonTb[1]);
    EXPECT_STREQ(r.jobBill->jobName, "job");
    EXPECT_EQ(r.jType, 1);
    // Members read from a version on, else their defaults.
    EXPECT_EQ(r.ver3Int, version >= 3 ? j.ver3Int : j.fixedInt);
    EXPECT_STREQ(r.execHome, version >= 3 ? j.execHome.c_str() : "");
    EXPECT_EQ(r.reserveTime, version >= 4 ? j.reserveTime : 0);
    EXPECT_EQ(r.eStartTime, version >= 5 ? j.eStartTime : 0);
    EXPECT_EQ(r.ver6Short, version >= 6 ? j.ver6Short : 0);
    EXPECT_EQ(r.jobpriority, version >= 8 ? j.jobpriority : -1);
    EXPECT_EQ(r.numExtMsg, version >= 8 ? 1 : 0);
    if (version >= 9) {
        EXPECT_STREQ(r.extMsg[0]->userName, "bob");
    }
    EXPECT_EQ(r.idleFactor, version >= 13 ? j.idleFactor : -1.0f);
    EXPECT_EQ(r.excptMask, version >= 13 ? j.excptMask : -1);
    EXPECT_EQ(r.ver15NumTexts, version >= 15 ? 2 : 0);
    EXPECT_EQ(r.numReserveItems, version >= 21 ? 1 : 0);
    EXPECT_EQ(r.ver21NumHosts, version >= 21 ? 1 : 0);
    EXPECT_STREQ(r.chargeGroup, version >= 22 ? "cg" : "");
    EXPECT_EQ(r.exitInfo, version >= 23 ? j.exitInfo : -1);
    EXPECT_EQ(r.maxMem, version >= 26 ? j.maxMem : 0);
    EXPECT_EQ(r.avgMem, version >= 26 ? j.avgMem : 0);
    EXPECT_STREQ(r.combinedResReq, version >= 26 ? j.combinedResReq.c_str() : "");
    EXPECT_EQ(r.srcJobId, version >= 26 ? j.srcJobId : 0);
    EXPECT_EQ(r.gkinfo != nullptr, version >= 25);
    if (r.gkinfo != nullptr) {
        EXPECT_STREQ(r.gkinfo->reqId, "req1");
        ASSERT_EQ(r.gkinfo->numOtherHosts, 2);
        EXPECT_STREQ(r.gkinfo->otherHosts[1], "o2");
    }
    EXPECT_STREQ(r.outputdir, version >= 26 ? "/out" : "");
    EXPECT_EQ(r.numNetworkAlloc, version >= 27 ? 1 : 0);
    EXPECT_EQ(r.nallocslot, version >= 30 ? 2 : 0);
    EXPECT_EQ(r.numPendingReasonInfo, version >= 34 ? 1 : 0);
    if (version >= 34) {
        EXPECT_EQ(r.pendingReasonInfo[0].pendVal4, 4);
        ASSERT_NE(r.estResults, nullptr);
        EXPECT_STREQ(r.estResults->estJobAlloc, "2*hostA");
        EXPECT_EQ(r.totalPendingTime, j.totalPendingTime);
    } else {
        EXPECT_EQ(r.estResults, nullptr);
    }
}

} // namespace

TEST(JobInfoReplyCodec, DecodesEveryPeerVersionWithItsDefaults)
{
    JobFixture j;
    submitReq *bill = newBill();
    ZORHeader h34 = hdrOf(34, 0x8);
    ASSERT_TRUE(decodeWith(xdr_submitReq, submissionWire34(SubmissionFixture(), 0x8).bytes, bill, &h34));
    for (int version : {2, 4, 5, 6, 7, 9, 13, 15, 21, 22, 23, 24, 25, 26, 27, 29, 30, 33, 34}) {
        SCOPED_TRACE(version);
        unsigned flags = version == 34 ? JOBREPLY_PEER_FLAGS : 0;
        ZORHeader h = hdrOf(version, flags);
        ZORHeader sh = h;
        Wire sub;
        sub.add(Wire().raw([&](XDR *x) { return xdr_submitReq(x, bill, &sh); }));
        Bytes bytes = jobReplyWire(j, version, flags, false, &sub).bytes;
        jobInfoReply r = emptyReply();
        u_int used = 0;
        ASSERT_TRUE(decodeWith(xdr_jobInfoReply, bytes, &r, &h, &used));
        EXPECT_EQ(used, bytes.size());
        expectJob(r, j, version);
        EXPECT_STREQ(r.apsdetail, version == 34 ? "aps" : "");
        EXPECT_LE((int)bytes.size(), jobInfoReplyXdrBufLen(&r));
        disposeReply(&r);
    }
    freeDecodedSubmitReq_(bill, &h34);
}

TEST(JobInfoReplyCodec, EncodesTheFieldTableAtEveryGate)
{
    JobFixture j;
    ZORHeader h34 = hdrOf(34, JOBREPLY_PEER_FLAGS);
    jobInfoReply r = emptyReply();
    ASSERT_TRUE(decodeWith(xdr_jobInfoReply, jobReplyWire(j, 34, JOBREPLY_PEER_FLAGS).bytes, &r, &h34));
    for (int version : {4, 5, 9, 13, 21, 24, 25, 26, 29, 30, 33, 34, 35}) {
        SCOPED_TRACE(version);
        ZORHeader sh = hdrOf(version);
        Wire sub = Wire().raw([&](XDR *x) { return xdr_submitReq(x, r.jobBill, &sh); });
        ZORHeader h = hdrOf(version);
        Bytes got = encodeWith(xdr_jobInfoReply, &r, &h);
        Wire want = jobReplyWire(j, version, 0, true, &sub);
        want.add(Wire{extJobBytes(&r.extJobInfoEnt)});
        EXPECT_EQ(got, want.bytes);
        EXPECT_EQ(h.reserved0 & JOBINFO_HDR_REPLY_FLAGS, version == 34 ? JOBINFO_HDR_REPLY_FLAGS : 0u);

        // Below 26 the encoder writes members an old decoder does not read
        // ahead of ones it does: only the newer forms read back.
        if (version >= 26) {
            jobInfoReply back = emptyReply();
            EXPECT_TRUE(decodeWith(xdr_jobInfoReply, got, &back, &h));
            expectJob(back, j, version);
            disposeReply(&back);
        }
    }
    disposeReply(&r);
}

TEST(JobInfoReplyCodec, VersionFlagsChooseTheTrailingBlocks)
{
    JobFixture j;
    ZORHeader h = hdrOf(34, JOBREPLY_PEER_FLAGS);
    jobInfoReply r = emptyReply();
    ASSERT_TRUE(decodeWith(xdr_jobInfoReply, jobReplyWire(j, 34, JOBREPLY_PEER_FLAGS).bytes, &r, &h));
    // An extended block with a GPU allocation and a pod.
    r.extJobInfoEnt.numReqSlot = 8;
    r.extJobInfoEnt.gpuAlloc = (gpuJobData *)calloc(1, sizeof(gpuJobData));
    r.extJobInfoEnt.gpuAlloc->num_hosts = 1;
    r.extJobInfoEnt.gpuAlloc->hData = (gpuJobHostData *)calloc(1, sizeof(gpuJobHostData));
    r.extJobInfoEnt.gpuAlloc->hData[0].hostname = strdup("hostG");
    r.extJobInfoEnt.nPod = 1;
    r.extJobInfoEnt.pod = (_kubernetesPodData_ *)calloc(1, sizeof(_kubernetesPodData_));
    r.extJobInfoEnt.pod[0].phase = strdup("Running");
    r.extJobInfoEnt.pod[0].name = strdup("pod1");

    ZORHeader enc = hdrOf(34);
    Bytes bytes = encodeWith(xdr_jobInfoReply, &r, &enc);
    ASSERT_FALSE(bytes.empty());
    struct {
        unsigned flags;
        bool aps, ext;
    } cases[] = {{0x8, false, false}, {0x9, true, false}, {0xB, true, true}, {0xF, true, true}};
    for (auto c : cases) {
        SCOPED_TRACE(c.flags);
        ZORHeader dh = hdrOf(34, c.flags);
        jobInfoReply back = emptyReply();
        back.extJobInfoEnt.numReqSlot = 99;
        u_int used = 0;
        ASSERT_TRUE(decodeWith(xdr_jobInfoReply, bytes, &back, &dh, &used));
        EXPECT_STREQ(back.apsdetail, c.aps ? "aps" : "");
        EXPECT_EQ(back.extJobInfoEnt.numReqSlot, c.ext ? 8 : 0);
        EXPECT_EQ(back.extJobInfoEnt.gpuAlloc != nullptr, c.ext);
        if (c.ext) {
            EXPECT_EQ(used, bytes.size());
            EXPECT_STREQ(back.extJobInfoEnt.gpuAlloc->hData[0].hostname, "hostG");
            EXPECT_STREQ(back.extJobInfoEnt.pod[0].phase, "Running");
        }
        disposeReply(&back);
    }
    disposeReply(&r);
}

TEST(JobInfoReplyCodec, SharedReasonsLargeMemoryAndLimits)
{
    JobFixture j;
    ZORHeader h = hdrOf(34, JOBREPLY_PEER_FLAGS);

    // A job sharing an earlier job's reasons carries no codes and no block.
    JobFixture shared = j;
    shared.firstJobId = ((int64_t)2 << 32) | 1000;
    jobInfoReply r = emptyReply();
    Bytes bytes = jobReplyWire(shared, 34, JOBREPLY_PEER_FLAGS).bytes;
    u_int used = 0;
    ASSERT_TRUE(decodeWith(xdr_jobInfoReply, bytes, &r, &h, &used));
    EXPECT_EQ(used, bytes.size());
    EXPECT_EQ(r.firstJobId, shared.firstJobId);
    EXPECT_EQ(r.reasonTb, nullptr);
    EXPECT_EQ(r.pendingReasonInfo, nullptr);
    ZORHeader eh = hdrOf(34);
    Bytes again = encodeWith(xdr_jobInfoReply, &r, &eh);
    jobInfoReply back2 = emptyReply();
    ASSERT_TRUE(decodeWith(xdr_jobInfoReply, again, &back2, &eh, &used));
    EXPECT_EQ(used, again.size());
    EXPECT_EQ(back2.firstJobId, shared.firstJobId);
    EXPECT_EQ(back2.reasonTb, nullptr);
    disposeReply(&back2);

    // An id of all ones may not be encoded.
    r.firstJobId = -1;
    bool_t ok = TRUE;
    encodeWith(xdr_jobInfoReply, &r, &eh, &ok);
    EXPECT_FALSE(ok);
    r.firstJobId = 0;
    disposeReply(&r);

    // Memory above 32 bits: the int travels as 0, the value as a pair.
    r = emptyReply();
    ASSERT_TRUE(decodeWith(xdr_jobInfoReply, jobReplyWire(j, 34, JOBREPLY_PEER_FLAGS).bytes, &r, &h));
    r.maxMem = (int64_t)5 << 32;
    r.avgMem = 100;
    r.jobBill->rLimits64[ZUK_RLIM_CPU] = (int64_t)3 << 31;
    r.jobBill->rLimits64[ZUK_RLIM_RSS] = 100;
    eh = hdrOf(34);
    Bytes big = encodeWith(xdr_jobInfoReply, &r, &eh);
    EXPECT_EQ(r.runRusage.kvps.numKVP, 0);
    EXPECT_EQ(r.jobBill->rLimits[ZUK_RLIM_CPU], -1);
    EXPECT_EQ(r.jobBill->rLimits[ZUK_RLIM_RSS], 100);
    std::string text(big.begin(), big.end());
    EXPECT_NE(text.find("JOBINFORPLY_MAXMEM_KEY"), std::string::npos);
    EXPECT_EQ(text.find("JOBINFORPLY_AVGMEM_KEY"), std::string::npos);
    EXPECT_NE(text.find(std::to_string((int64_t)5 << 32)), std::string::npos);
    jobInfoReply back = emptyReply();
    ASSERT_TRUE(decodeWith(xdr_jobInfoReply, big, &back, &eh));
    EXPECT_EQ(back.maxMem, (int64_t)5 << 32);
    EXPECT_EQ(back.avgMem, 100);
    EXPECT_EQ(back.runRusage.kvps.numKVP, 0);
    disposeReply(&back);
    disposeReply(&r);
}

TEST(JobInfoReplyCodec, PerHostUsageSendsOnlyNamedEntries)
{
    JobFixture j;
    ZORHeader h = hdrOf(34, JOBREPLY_PEER_FLAGS);
    jobInfoReply r = emptyReply();
    ASSERT_TRUE(decodeWith(xdr_jobInfoReply, jobReplyWire(j, 34, JOBREPLY_PEER_FLAGS).bytes, &r, &h));
    r.numHRusage = 4;
    r.hRusage = (hostRusage *)calloc(4, sizeof(hostRusage));
    r.hRusage[0] = {strdup("hostA"), 10, 0, 0, 0, NULL};
    r.hRusage[1] = {strdup("NULL"), 10, 0, 0, 0, NULL};
    r.hRusage[2] = {NULL, 10, 0, 0, 0, NULL};
    r.hRusage[3] = {strdup("hostB"), -1, 0, 0, 0, NULL};
    ZORHeader eh = hdrOf(34);
    Bytes bytes = encodeWith(xdr_jobInfoReply, &r, &eh);
    jobInfoReply back = emptyReply();
    ASSERT_TRUE(decodeWith(xdr_jobInfoReply, bytes, &back, &eh));
    ASSERT_EQ(back.numHRusage, 1);
    EXPECT_STREQ(back.hRusage[0].name, "hostA");
    disposeReply(&back);
    disposeReply(&r);
}

TEST(JobInfoReplyCodec, JobGroupRecords)
{
    for (int version : {5, 26}) {
        SCOPED_TRACE(version);
        Wire w;
        w.i(2).s("/parent").s("grp");
        for (int i = 0; i < 8; i++)
            w.i(i + 1);
        w.i(42).i(4).i(0).i(0).i(100).i(101).i(102).i(103).i(104).i(5).f(1.5f).i(0).i(3);
        w.s("bob").s("done(1)").s("te").i(1700000000).s("/parent/grp");
        if (version >= 8)
            w.i(7);
        if (version >= 26)
            w.i(11).i(12).i(0).i(0).s("srcC");
        ZORHeader h = hdrOf(version);
        jobInfoReply r = emptyReply();
        r.srcJobId = 55;
        u_int used = 0;
        ASSERT_TRUE(decodeWith(xdr_jobInfoReply, w.bytes, &r, &h, &used));
        EXPECT_EQ(used, w.bytes.size());
        EXPECT_EQ(r.jType, 2);
        EXPECT_STREQ(r.groupName, "grp");
        EXPECT_EQ(r.counter[7], 8);
        EXPECT_STREQ(r.userName, "bob");
        EXPECT_STREQ(r.jobBill->jobName, "/parent/grp");
        EXPECT_EQ(r.jobId, version >= 8 ? ((int64_t)7 << 32 | 42) : 42);
        EXPECT_EQ(r.srcJobId, version >= 26 ? 11 : 55);
        EXPECT_EQ(r.srcCluster == nullptr, version < 26);
        if (version >= 26) {
            ZORHeader eh = hdrOf(version);
            EXPECT_EQ(encodeWith(xdr_jobInfoReply, &r, &eh), w.bytes);
        }
        disposeReply(&r);
    }
    // A group after a job in the same record: the job's host list goes,
    // whatever host count the group carries.
    {
        ZORHeader h34 = hdrOf(34, JOBREPLY_PEER_FLAGS);
        jobInfoReply r = emptyReply();
        ASSERT_TRUE(decodeWith(xdr_jobInfoReply, jobReplyWire(JobFixture(), 34, JOBREPLY_PEER_FLAGS).bytes, &r, &h34));
        ASSERT_EQ(r.numToHosts, 3);
        Wire g;
        g.i(2).s("").s("");
        for (int i = 0; i < 8; i++)
            g.i(0);
        g.i(42).i(4).i(0).i(0).i(0).i(0).i(0).i(0).i(0).i(0).f(0).i(7).i(0).s("bob");
        g.s("").s("").i(0).s("grp").i(0).i(0).i(0).i(0).i(0).s("");
        ASSERT_TRUE(decodeWith(xdr_jobInfoReply, g.bytes, &r, &h34));
        EXPECT_EQ(r.jType, 2);
        EXPECT_EQ(r.toHosts, nullptr);
        disposeReply(&r);
    }

    // A 40-character owner does not fit.
    Wire w;
    w.i(2).s("").s("");
    for (int i = 0; i < 8; i++)
        w.i(0);
    w.i(1).i(0).i(0).i(0).i(0).i(0).i(0).i(0).i(0).i(0).f(0).i(0).i(0).s(std::string(40, 'u'));
    ZORHeader h = hdrOf(5);
    jobInfoReply r = emptyReply();
    EXPECT_FALSE(decodeWith(xdr_jobInfoReply, w.bytes, &r, &h));
    disposeReply(&r);
}

TEST(JobInfoReplyCodec, VersionEightPostersComeFromTheUserTable)
{
    JobFixture j;
    j.msgs[0].uid = (int)getuid();
    const passwd *pw = getpwuid(getuid());
    ASSERT_NE(pw, nullptr);
    submitReq *bill = newBill();
    ZORHeader h34 = hdrOf(34, 0x8);
    ASSERT_TRUE(decodeWith(xdr_submitReq, submissionWire34(SubmissionFixture(), 0x8).bytes, bill, &h34));
    ZORHeader h = hdrOf(8);
    Wire sub = Wire().raw([&](XDR *x) { return xdr_submitReq(x, bill, &h); });
    jobInfoReply r = emptyReply();
    ASSERT_TRUE(decodeWith(xdr_jobInfoReply, jobReplyWire(j, 8, 0, false, &sub).bytes, &r, &h));
    ASSERT_EQ(r.numExtMsg, 1);
    EXPECT_STREQ(r.extMsg[0]->userName, pw->pw_name);
    disposeReply(&r);
    freeDecodedSubmitReq_(bill, &h34);
}

TEST(JobInfoReplyCodec, EveryTruncationAndBadCountFailsCleanly)
{
    JobFixture j;
    ZORHeader h = hdrOf(34, JOBREPLY_PEER_FLAGS);
    Bytes bytes = jobReplyWire(j, 34, JOBREPLY_PEER_FLAGS).bytes;
    jobInfoReply r = emptyReply();
    for (size_t n = 0; n < bytes.size(); n += 4) {
        ASSERT_FALSE(decodeWith(xdr_jobInfoReply, Bytes(bytes.begin(), bytes.begin() + (long)n), &r, &h)) << n;
    }
    ASSERT_TRUE(decodeWith(xdr_jobInfoReply, bytes, &r, &h));
    // Counts past the bytes left or below zero, at the offsets they travel.
    const size_t numToHosts = 4 * (3 + 8 + 7);
    for (size_t at : {numToHosts, numToHosts + 4, numToHosts + 8}) {
        for (int bad : {-1, 1 << 28}) {
            Bytes b = bytes;
            Bytes word = Wire().i(bad).bytes;
            std::copy(word.begin(), word.end(), b.begin() + (long)at);
            EXPECT_FALSE(decodeWith(xdr_jobInfoReply, b, &r, &h)) << at << " " << bad;
        }
    }
    disposeReply(&r);
}

TEST(JobInfoReplyCodec, DecodingJobAfterJobIntoOneRecordKeepsMemoryFlat)
{
    JobFixture j;
    ZORHeader h = hdrOf(34, JOBREPLY_PEER_FLAGS);
    jobInfoReply src = emptyReply();
    ASSERT_TRUE(decodeWith(xdr_jobInfoReply, jobReplyWire(j, 34, JOBREPLY_PEER_FLAGS).bytes, &src, &h));
    // Give every per-job attachment something to hold, the extended block too.
    src.numHRusage = 1;
    src.hRusage = (hostRusage *)calloc(1, sizeof(hostRusage));
    src.hRusage[0] = {strdup("hostA"), 10, 0, 0, 0, NULL};
    src.numHostAffinity = 1;
    src.hostAffinity = (hostAffinityAlloc *)calloc(1, sizeof(hostAffinityAlloc));
    src.hostAffinity[0].host = strdup("hostA");
    src.hostAffinity[0].numTasks = 1;
    src.hostAffinity[0].tasks = (taskAffinityAlloc *)calloc(1, sizeof(taskAffinityAlloc));
    src.hostAffinity[0].tasks[0].ids = strdup("0,1");
    src.extJobInfoEnt.gpuAlloc = (gpuJobData *)calloc(1, sizeof(gpuJobData));
    src.extJobInfoEnt.sigExt.numkvs = 1;
    src.extJobInfoEnt.sigExt.kvs = (keyVal *)calloc(1, sizeof(keyVal));
    src.extJobInfoEnt.sigExt.kvs[0] = {strdup("k"), strdup("v")};
    src.maxMem = (int64_t)1 << 40;
    src.jobBill->userTgt = {2, strdup("tk")};
    src.jobBill->nxf = 1;
    src.jobBill->xf = (xFile *)calloc(1, sizeof(xFile));
    src.jobBill->xf[0] = {strdup("sf"), strdup("ef"), 1};
    ZORHeader eh = hdrOf(34);
    Bytes bytes = encodeWith(xdr_jobInfoReply, &src, &eh);
    ASSERT_FALSE(bytes.empty());

    jobInfoReply r = emptyReply();
    size_t before = 0;
    for (int i = 0; i < 100000; i++) {
        XDR x;
        xdrmem_create(&x, bytes.data(), (u_int)bytes.size(), XDR_DECODE);
        ASSERT_TRUE(xdr_jobInfoReply(&x, &r, &eh));
        xdr_destroy(&x);
        if (i == 100)
            before = heapInUse();
    }
    EXPECT_LT(heapInUse(), before + 64 * 1024);
    EXPECT_EQ(r.maxMem, (int64_t)1 << 40);
    ASSERT_NE(r.extJobInfoEnt.gpuAlloc, nullptr);
    disposeReply(&r);
    disposeReply(&src);
}

// The query reader over messages of a test's own: each message kept until
// the next read, the old one overwritten first (its texts may only be told
// by address), the record's texts left in it.
struct TestReader {
    jobReader_ rd = {};
    std::vector<char> kept;
    TestReader()
    {
        jobInfoReply e = emptyReply();
        rd.job = e;
        rd.submit = *e.jobBill;
        free(e.jobBill);
        rd.job.jobBill = &rd.submit;
    }
    ~TestReader() { releaseJobReader_(&rd); }
    bool read(const Bytes &wire, ZORHeader *h)
    {
        std::fill(kept.begin(), kept.end(), '\x5a');
        // An empty message too has a buffer of its own.
        kept.reserve(wire.size() + 1);
        kept.assign(wire.begin(), wire.end());
        return readJobInPlace_(&rd, kept.data(), (u_int)kept.size(), h);
    }
    bool inMessage(const char *text) const { return xdrInKept_(&rd.msg, text); }
};

// A record read over the one before holds what a fresh decode of the same
// bytes holds: re-encoded, both give the same bytes. The reader decodes its
// texts in place in the message it keeps until the next read; records of
// an older peer leave texts of the record's own (the defaults) for the
// next read to release.
TEST(JobInfoReplyCodec, DecodingOverTheLastRecordEqualsAFreshDecode)
{
    JobFixture full;
    JobFixture other;
    other.gkFlag = 0, other.gkStart = 0, other.gkEnd = 0;
    other.gkReqId = "", other.gkVm = {}, other.gkOther = {"x1", "x2", "x3"};
    other.hasEst = false;
    other.execHome = "", other.apsdetail = "";
    SubmissionFixture usual, longer;
    longer.queue = "a-much-longer-queue-name";
    longer.jobName = "";
    JobFixture bare;
    bare.hasGk = false;
    bare.estJobAlloc = "";
    struct Step {
        const JobFixture *job;
        int version;
        const SubmissionFixture *sub;
    } steps[] = {{&full, 34, &usual}, {&other, 34, &longer}, {&full, 34, &usual}, {&bare, 34, &longer},
                 {&other, 34, &usual}, {&full, 24, &usual}, {&full, 34, &longer}, {&full, 2, &usual},
                 {&other, 34, &usual}};
    auto reencoded = [](jobInfoReply *r) {
        ZORHeader eh = hdrOf(34);
        return encodeWith(xdr_jobInfoReply, r, &eh);
    };
    for (bool throughBuffers : {false, true}) {
        SCOPED_TRACE(throughBuffers ? "into buffers" : "in place");
        TestReader reader;
        jobInfoReply over = emptyReply();
        for (const Step &st : steps) {
            SCOPED_TRACE(st.version);
            unsigned flags = st.version == 34 ? JOBREPLY_PEER_FLAGS : 0;
            Wire sub = submissionWire34(*st.sub, flags);
            Bytes wire = jobReplyWire(*st.job, st.version, flags, false, &sub).bytes;
            ZORHeader h = hdrOf(st.version, flags);
            jobInfoReply fresh = emptyReply();
            ASSERT_TRUE(decodeWith(xdr_jobInfoReply, wire, &fresh, &h));
            jobInfoReply *r = &over;
            if (!throughBuffers) {
                r = &reader.rd.job;
                ASSERT_TRUE(reader.read(wire, &h));
                if (st.version == 34) {
                    EXPECT_TRUE(reader.inMessage(r->execUsername));
                    EXPECT_TRUE(reader.inMessage(r->jobBill->queue));
                    // Host names and listed texts stay in the message as well.
                    ASSERT_GT(r->numToHosts, 0);
                    EXPECT_TRUE(reader.inMessage(r->toHosts[0]));
                    ASSERT_GT(r->ver15NumTexts, 0);
                    EXPECT_TRUE(reader.inMessage(r->ver15Texts[r->ver15NumTexts - 1]));
                }
            } else {
                ASSERT_TRUE(decodeWith(xdr_jobInfoReply, wire, &over, &h));
            }
            EXPECT_STREQ(r->jobBill->queue, st.sub->queue.c_str());
            EXPECT_EQ(r->gkinfo != nullptr, st.job->hasGk && st.version >= 25);
            if (r->gkinfo != nullptr) {
                EXPECT_EQ(r->gkinfo->flag, st.job->gkFlag);
                EXPECT_EQ(r->gkinfo->numOtherHosts, (int)st.job->gkOther.size());
            }
            if (st.version >= 34) {
                ASSERT_NE(r->estResults, nullptr);
                EXPECT_EQ(r->estResults->flag, st.job->hasEst ? st.job->estFlag : 0);
            }
            // An older peer leaves members unchanged: only a current record
            // matches a fresh one whole.
            if (st.version == 34) {
                EXPECT_EQ(reencoded(r), reencoded(&fresh));
            }
            disposeReply(&fresh);
        }
        disposeReply(&over);
    }
}

// A record of a peer below version 34 carries no start-time estimation.
// Sent on at version 34 it says so; the record read back has the all-zero
// estimation that a decoder gives every record of that version, and only
// there do its bytes differ (1 and five zero members for the 0). Read
// again, that record gives its own bytes back. Version 29 is the oldest
// whose record, read into a fresh one, goes out again: below it texts the
// encoder needs are not sent, and stay unset.
TEST(JobInfoReplyCodec, OlderPeersRecordSentOnComesBackWithAZeroEstimation)
{
    JobFixture j;
    j.toHosts = {}, j.loads = {}, j.reasonTb = {}, j.msgs = {}, j.ver15Texts = {}, j.reserveItems = {};
    j.ver21Hosts = {}, j.hasGk = false, j.networks = {};
    Wire sub = submissionWire34(SubmissionFixture(), 0, 29);
    Bytes old = jobReplyWire(j, 29, 0, false, &sub).bytes;
    for (bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "in place" : "whole");
        ZORHeader h29 = hdrOf(29);
        TestReader reader;
        jobInfoReply whole = emptyReply();
        jobInfoReply *r = inPlace ? &reader.rd.job : &whole;
        u_int used = 0;
        if (inPlace) {
            ASSERT_TRUE(reader.read(old, &h29));
        } else {
            ASSERT_TRUE(decodeWith(xdr_jobInfoReply, old, r, &h29, &used));
            EXPECT_EQ(used, old.size());
        }
        EXPECT_EQ(r->estResults, nullptr);
        ZORHeader h = hdrOf(34);
        Bytes first = encodeWith(xdr_jobInfoReply, r, &h);
        disposeReply(&whole);
        ASSERT_FALSE(first.empty());

        jobInfoReply back = emptyReply();
        ASSERT_TRUE(decodeWith(xdr_jobInfoReply, first, &back, &h, &used));
        EXPECT_EQ(used, first.size());
        ASSERT_NE(back.estResults, nullptr);
        EXPECT_EQ(back.estResults->flag, 0);
        EXPECT_EQ(back.estResults->estJobStartTime, 0);
        EXPECT_EQ(back.estResults->estJobAlloc, nullptr);
        EXPECT_EQ(back.estResults->estStartTime, 0);
        EXPECT_EQ(back.estResults->estUpdateTime, 0);
        EXPECT_STREQ(back.ver29Text, j.ver29Text.c_str());
        // After the estimation: the pending times, the usage pairs, the
        // priority text and the extended block.
        Wire tail = Wire().i(0).i(0).i(0).add(emptyKvpWire()).s("").add(Wire{extJobBytes(&back.extJobInfoEnt)});
        ASSERT_GT(first.size(), tail.bytes.size() + 4);
        const size_t at = first.size() - tail.bytes.size() - 4;
        Bytes head(first.begin(), first.begin() + (long)at);
        EXPECT_EQ(first, Wire{head}.i(0).add(tail).bytes);
        ZORHeader h2 = hdrOf(34);
        Bytes second = encodeWith(xdr_jobInfoReply, &back, &h2);
        EXPECT_EQ(second, Wire{head}.i(1).i(0).i(0).s("").i(0).i(0).add(tail).bytes);
        disposeReply(&back);

        jobInfoReply again = emptyReply();
        ASSERT_TRUE(decodeWith(xdr_jobInfoReply, second, &again, &h2));
        ZORHeader h3 = hdrOf(34);
        EXPECT_EQ(encodeWith(xdr_jobInfoReply, &again, &h3), second);
        disposeReply(&again);
    }
}

// The pass before a read frees the texts that an older peer's defaults or
// the conversion left in the record and its lists, and forgets those of
// the message before: records read in turn, their lists growing and
// shrinking, some of an older peer, match a fresh decode of the same bytes
// and leave the leak checker nothing.
TEST(JobInfoReplyCodec, InPlaceReadsOverTextsOfTheRecordsOwn)
{
    JobFixture more;
    more.msgs.push_back({"second", 1, 1002, 9, 1700000160, 3, "carol"});
    more.ver15Texts = {"x", "y", "zz"};
    more.reserveItems = {{"mem", {512.0f}, 1}, {"slots", {}, 2}};
    more.networks = {{2, "net0"}, {3, "net1"}};
    more.gkVm = {"vm1", "vm2"};
    JobFixture fewer;
    fewer.msgs = {};
    fewer.ver15Texts = {"x"};
    fewer.reserveItems = {};
    fewer.networks = {};
    fewer.gkOther = {"o1"};
    fewer.hasEst = false;
    struct Step {
        const JobFixture *job;
        int version;
    } steps[] = {{&more, 24}, {&more, 34}, {&fewer, 24}, {&more, 34}, {&more, 26}, {&fewer, 34}, {&more, 34},
                 {&fewer, 2}};
    ZORHeader eh = hdrOf(34);
    TestReader reader;
    jobInfoReply &over = reader.rd.job;
    for (const Step &st : steps) {
        SCOPED_TRACE(std::string(st.job == &more ? "more " : "fewer ") + std::to_string(st.version));
        unsigned flags = st.version == 34 ? JOBREPLY_PEER_FLAGS : 0;
        ZORHeader h = hdrOf(st.version, flags);
        Bytes wire = jobReplyWire(*st.job, st.version, flags).bytes;
        jobInfoReply fresh = emptyReply();
        ASSERT_TRUE(decodeWith(xdr_jobInfoReply, wire, &fresh, &h));
        ASSERT_TRUE(reader.read(wire, &h));
        if (st.version == 34) {
            EXPECT_TRUE(reader.inMessage(over.execHome));
            EXPECT_TRUE(reader.inMessage(over.ver15Texts[0]));
            ASSERT_NE(over.gkinfo, nullptr);
            EXPECT_TRUE(reader.inMessage(over.gkinfo->otherHosts[0]));
            if (st.job == &more) {
                EXPECT_TRUE(reader.inMessage(over.extMsg[1]->userName));
                EXPECT_TRUE(reader.inMessage(over.reserveItems[1].rsrcName));
                EXPECT_TRUE(reader.inMessage(over.networkAlloc[1].networkID));
                EXPECT_TRUE(reader.inMessage(over.estResults->estJobAlloc));
            }
            EXPECT_EQ(encodeWith(xdr_jobInfoReply, &over, &eh), encodeWith(xdr_jobInfoReply, &fresh, &eh));
        } else {
            EXPECT_FALSE(reader.inMessage(over.apsdetail));   // a default of the record's own
        }
        // As the conversion puts a host group's name over a host's.
        if (over.numToHosts > 0)
            over.toHosts[0] = strdup("group1");
        disposeReply(&fresh);
    }
}

// The pass before a read leaves no text of the last record behind, in a
// member the decode fills or in a list: a record read whole in place, or
// one whose every text of its message is then swapped for a copy of the
// record's own, is passed over by a read that fails at once.
// After it no member of the record or of its submission, nor of its lists,
// points into the last message or at one of the copies, but the texts the
// conversion replaces, whose copies the next decode releases, and the job
// description, whose buffer the next decode reuses.
TEST(JobInfoReplyCodec, ThePassBeforeAReadLeavesNoTextBehind)
{
    JobFixture j;
    j.msgs.push_back({"second", 1, 1002, 9, 1700000160, 3, "carol"});
    j.reserveItems = {{"mem", {512.0f}, 1}, {"slots", {}, 2}};
    j.networks = {{2, "net0"}, {3, "net1"}};
    SubmissionFixture sub;
    Wire subWire = submissionWire34(sub, JOBREPLY_PEER_FLAGS);
    Bytes wire = jobReplyWire(j, 34, JOBREPLY_PEER_FLAGS, false, &subWire).bytes;
    ZORHeader h = hdrOf(34, JOBREPLY_PEER_FLAGS);
    for (bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "copies of the record's own" : "texts in the message");
        TestReader reader;
        // The second read takes the road of a record read whole in place.
        ASSERT_TRUE(reader.read(wire, &h));
        ASSERT_TRUE(reader.read(wire, &h));
        jobInfoReply &r = reader.rd.job;
        const uintptr_t start = (uintptr_t)reader.rd.msg.start, len = reader.rd.msg.len;
        // Every pointer-sized word of the two records, as the members lie.
        auto words = [](void *record, size_t size) {
            std::vector<char **> w;
            for (size_t at = 0; at + sizeof(char *) <= size; at += alignof(char *))
                w.push_back((char **)((char *)record + at));
            return w;
        };
        std::vector<char **> slots = words(&r, sizeof r), subSlots = words(&reader.rd.submit, sizeof reader.rd.submit);
        slots.insert(slots.end(), subSlots.begin(), subSlots.end());
        const std::set<char **> kept = {&r.ver13Text, &r.ver26Text1, &r.ver26Text2, &reader.rd.submit.jobDescription};
        std::set<char *> copies;
        size_t inMessage = 0;
        for (char **slot : slots) {
            if ((uintptr_t)*slot - start >= len)
                continue;
            inMessage++;
            if (swapped && kept.count(slot) == 0) {
                *slot = strdup("the record's own copy");
                copies.insert(*slot);
            }
        }
        // Every text member of the record and of its submission that travels.
        EXPECT_GE(inMessage, 40u);
        // Texts of the record's own: the reader's marks no longer say that
        // its texts all lie in the message (the conversion's copies go only
        // where the marks allow them).
        if (swapped)
            reader.rd.jobMarks.borrowedOnly = reader.rd.submitMarks.borrowedOnly = false;
        Bytes none;
        ASSERT_FALSE(reader.read(none, &h));
        for (char **slot : slots) {
            SCOPED_TRACE((char *)slot < (char *)&r + sizeof r ? (char *)slot - (char *)&r
                                                             : (char *)slot - (char *)&reader.rd.submit);
            EXPECT_FALSE((uintptr_t)*slot - start < len && kept.count(slot) == 0);
            EXPECT_EQ(copies.count(*slot), 0u);
        }
        // The lists' texts too.
        auto outside = [&](const char *text) { return text == nullptr || (uintptr_t)text - start >= len; };
        for (int i = 0; i < r.ver15NumTexts; i++)
            EXPECT_TRUE(outside(r.ver15Texts[i])) << i;
        for (int i = 0; i < r.numExtMsg; i++)
            EXPECT_TRUE(outside(r.extMsg[i]->desc) && outside(r.extMsg[i]->userName)) << i;
        for (int i = 0; i < r.numReserveItems; i++)
            EXPECT_TRUE(outside(r.reserveItems[i].rsrcName)) << i;
        for (int i = 0; i < r.numNetworkAlloc; i++)
            EXPECT_TRUE(outside(r.networkAlloc[i].networkID)) << i;
        ASSERT_NE(r.estResults, nullptr);
        EXPECT_TRUE(outside(r.estResults->estJobAlloc));
        ASSERT_NE(r.gkinfo, nullptr);
        EXPECT_TRUE(outside(r.gkinfo->reqId));
        for (int i = 0; i < r.gkinfo->numOtherHosts; i++)
            EXPECT_TRUE(outside(r.gkinfo->otherHosts[i])) << i;
        for (int i = 0; r.toHosts != nullptr && i < r.numToHosts; i++)
            EXPECT_TRUE(outside(r.toHosts[i])) << i;
    }
}

// A decode in place keeps a host list's array for the next record when a
// record sends no list (a pending job's hosts), and puts a longer list in
// it when the array holds more than the last count: every list, vanishing,
// coming back shorter and growing past its array, matches a fresh decode,
// and the address checker sees any name put past an array's end.
TEST(JobInfoReplyCodec, InPlaceHostListsVanishAndGrowOverTheirArrays)
{
    auto hostsOf = [](size_t n) {
        std::vector<std::string> names;
        for (size_t i = 0; i < n; i++)
            names.push_back("host" + std::to_string(i));
        return names;
    };
    ZORHeader h = hdrOf(34, JOBREPLY_PEER_FLAGS), eh = hdrOf(34);
    TestReader reader;
    jobInfoReply &over = reader.rd.job;
    for (size_t n : {3, 0, 1, 3, 0, 0, 2, 6, 1, 6}) {
        SCOPED_TRACE(n);
        JobFixture job;
        job.toHosts = job.ver21Hosts = job.ver30Hosts = job.allocslot = hostsOf(n);
        Bytes wire = jobReplyWire(job, 34, JOBREPLY_PEER_FLAGS).bytes;
        jobInfoReply fresh = emptyReply();
        ASSERT_TRUE(decodeWith(xdr_jobInfoReply, wire, &fresh, &h));
        ASSERT_TRUE(reader.read(wire, &h));
        for (int count : {over.numToHosts, over.ver21NumHosts, over.ver30NumHosts, over.nallocslot})
            EXPECT_EQ(count, (int)n);
        if (n > 0) {
            EXPECT_TRUE(reader.inMessage(over.toHosts[n - 1]));
            EXPECT_TRUE(reader.inMessage(over.allocslot[n - 1]));
        }
        EXPECT_EQ(encodeWith(xdr_jobInfoReply, &over, &eh), encodeWith(xdr_jobInfoReply, &fresh, &eh));
        disposeReply(&fresh);
    }
}

// The record's conversion replaces some decoded texts with copies of its
// own (a cached requirement text, a text without its forced-run mark): a
// record decoded whole in place still hands those copies to the next decode,
// which releases them; the leak checker sees any that is dropped instead.
TEST(JobInfoReplyCodec, CopiesPutOverInPlaceTextsAreReleasedByTheNextDecode)
{
    JobFixture j;
    Bytes wire = jobReplyWire(j, 34, JOBREPLY_PEER_FLAGS).bytes;
    ZORHeader h = hdrOf(34, JOBREPLY_PEER_FLAGS);
    TestReader reader;
    jobInfoReply &r = reader.rd.job;
    ASSERT_TRUE(reader.read(wire, &h));
    ASSERT_TRUE(reader.inMessage(r.execUsername));
    for (char **s : {&r.ver13Text, &r.ver26Text1, &r.ver26Text2})
        *s = strdup("the conversion's own copy");
    ASSERT_TRUE(reader.read(wire, &h));
    EXPECT_TRUE(reader.inMessage(r.ver26Text1));
    EXPECT_TRUE(reader.inMessage(r.ver13Text));
}

// The records a reader meets, of the versions before and after the
// trailing blocks, read in place (each over the one before) and decoded
// into a plain record (its texts then the record's own), then released
// with the codec's shared state: every block taken goes back, counted
// exactly, so that a text the release or the pass before a read drops
// shows. After each read in place the reader's mark that the record was
// read whole in place is set only where it holds: no text the pass would
// merely clear is one of the record's own.
TEST(JobInfoReplyCodec, RecordsReadAndReleasedGiveBackEveryBlock)
{
    JobFixture j;
    j.parentGroup = "/grp", j.groupName = "grp";
    j.msgs.push_back({"second", 1, 1002, 9, 1700000160, 3, "carol"});
    struct Case {
        int version;
        unsigned flags;
        bool readWhole;   // every text of the record in the message
    } cases[] = {{33, 0, false}, {34, 0, false}, {34, JOBREPLY_PEER_FLAGS, true}, {35, 0, true}};
    // The first pass also fills what the process keeps for good (the
    // descriptor engine's shapes of the extended block): the second counts.
    for (bool counted : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::to_string(c.version) + " flags " + std::to_string(c.flags));
            // Above 34 every trailing block travels: the submission's and
            // the extended job block too.
            Wire sub = submissionWire34(SubmissionFixture(), c.version > 34 ? 0x8 : c.flags);
            Bytes wire = jobReplyWire(j, c.version, c.flags, false, &sub).bytes;
            if (c.version > 34) {
                extJobInfoEnt ext = {};
                Bytes block = extJobBytes(&ext);
                wire.insert(wire.end(), block.begin(), block.end());
            }
            ZORHeader h = hdrOf(c.version, c.flags);
            const long before = allocfail::liveBlocks();
            {
                TestReader reader;
                for (int read = 0; read < 2; read++) {
                    ASSERT_TRUE(reader.read(wire, &h));
                    EXPECT_EQ(reader.rd.jobMarks.borrowedOnly, c.readWhole);
                    EXPECT_TRUE(jobReaderBorrowsOnly_(&reader.rd));
                    EXPECT_STREQ(reader.rd.job.execCwd, j.execCwd.c_str());
                }
            }
            {
                jobInfoReply r = emptyReply();
                for (int read = 0; read < 2; read++) {
                    ASSERT_TRUE(decodeWith(xdr_jobInfoReply, wire, &r, &h));
                    EXPECT_STREQ(r.dstCluster, j.dstCluster.c_str());
                }
                disposeReply(&r);
            }
            XDR x;
            xdrmem_create(&x, nullptr, 0, XDR_FREE);
            jobInfoReply none = {};
            xdr_jobInfoReply(&x, &none, &h);
            xdr_destroy(&x);
            if (counted) {
                EXPECT_EQ(allocfail::liveBlocks(), before);
            }
        }
    }
}

// The decoder reads a memory stream through a copy of its position and any
// other stream (here a memory stream with a copy of its operations) through
// the stream's operations: both read the same record at every peer
// version, to its last byte, and refuse every truncation alike.
TEST(JobInfoReplyCodec, MemoryAndOtherStreamsDecodeAlike)
{
    auto throughOps = [](const Bytes &bytes, jobInfoReply *r, ZORHeader *h, u_int *used) {
        Bytes copy(bytes);
        XDR x;
        xdrmem_create(&x, copy.data(), (u_int)copy.size(), XDR_DECODE);
        std::remove_cv_t<std::remove_pointer_t<decltype(x.x_ops)>> ops = *x.x_ops;
        x.x_ops = &ops;
        bool_t ok = xdr_jobInfoReply(&x, r, h);
        *used = xdr_getpos(&x);
        xdr_destroy(&x);
        return ok;
    };
    JobFixture j;
    // A message's long word reads as libtirpc's xdr_long reads it, also
    // with its top bit set.
    j.msgs[0].msgLong = -2;
    ZORHeader eh = hdrOf(34);
    for (int version : {2, 6, 13, 21, 24, 25, 26, 30, 34}) {
        SCOPED_TRACE(version);
        unsigned flags = version == 34 ? JOBREPLY_PEER_FLAGS : 0;
        Bytes bytes = jobReplyWire(j, version, flags).bytes;
        ZORHeader hf = hdrOf(version, flags), hs = hf;
        jobInfoReply fast = emptyReply(), slow = emptyReply();
        u_int usedFast = 0, usedSlow = 0;
        ASSERT_TRUE(decodeWith(xdr_jobInfoReply, bytes, &fast, &hf, &usedFast));
        ASSERT_TRUE(throughOps(bytes, &slow, &hs, &usedSlow));
        EXPECT_EQ(usedFast, bytes.size());
        EXPECT_EQ(usedSlow, bytes.size());
        EXPECT_EQ(encodeWith(xdr_jobInfoReply, &fast, &eh), encodeWith(xdr_jobInfoReply, &slow, &eh));
        if (version >= 8) {
            ASSERT_EQ(fast.numExtMsg, 1);
            EXPECT_EQ(fast.extMsg[0]->msgLong, slow.extMsg[0]->msgLong);
        }
        for (size_t n = 0; version == 34 && n < bytes.size(); n += 4)
            EXPECT_FALSE(throughOps(Bytes(bytes.begin(), bytes.begin() + (long)n), &slow, &hs, &usedSlow)) << n;
        disposeReply(&fast);
        disposeReply(&slow);
    }
}

// Cut or damaged, a record reads alike on a memory stream (its items and
// their frames decoded on the copied position), through the stream's
// operations and in place in a kept message, as the query reader decodes:
// the same refusals, and where all read it, the same record to the same
// position. Each word of the record takes values that break counts,
// lengths and frames.
TEST(JobInfoReplyCodec, CutAndDamagedRecordsReadAlikeOnAnyStream)
{
    enum { ON_MEMORY, VIA_OPS, IN_PLACE, READERS };
    // kept holds the message of an in-place read while its record is compared.
    auto read = [](const Bytes &bytes, int how, std::vector<char> *kept, jobInfoReply *r, ZORHeader *h,
                   u_int *used) {
        kept->assign(bytes.begin(), bytes.end());
        XDR x;
        xdrmem_create(&x, kept->data(), (u_int)kept->size(), XDR_DECODE);
        std::remove_cv_t<std::remove_pointer_t<decltype(x.x_ops)>> ops = *x.x_ops;
        if (how == VIA_OPS)
            x.x_ops = &ops;
        bool_t ok = xdr_jobInfoReply(&x, r, h);
        *used = xdr_getpos(&x);
        xdr_destroy(&x);
        return ok;
    };
    // The reader reports no position: where it reads a record whole, the
    // record's encoding tells how far it read.
    auto encodedLength = [](jobInfoReply *r) {
        ZORHeader eh = hdrOf(34);
        return (u_int)encodeWith(xdr_jobInfoReply, r, &eh).size();
    };
    JobFixture j;
    j.reserveItems = {{"mem", {512.0f, 3.0f}, 1}, {"slots", {}, 2}};
    j.networks = {{2, "net0"}, {3, ""}};
    unsigned flags = JOBREPLY_PEER_FLAGS;
    Bytes whole = jobReplyWire(j, 34, flags).bytes;
    std::vector<Bytes> inputs;
    for (size_t n = 0; n < whole.size(); n += 4)
        inputs.push_back(Bytes(whole.begin(), whole.begin() + (long)n));
    for (size_t at = 0; at + 4 <= whole.size(); at += 4) {
        uint32_t was;
        memcpy(&was, &whole[at], 4);
        for (uint32_t put : {0u, 1u, 0x7fffffffu, 0xffffffffu, ntohl(was) + 1, ntohl(was) + 4, ntohl(was) - 4}) {
            Bytes damaged = whole;
            uint32_t w = htonl(put);
            memcpy(&damaged[at], &w, 4);
            inputs.push_back(damaged);
        }
    }
    ZORHeader eh = hdrOf(34);
    // The in-place reader decodes each input over the record before, as
    // the query reader does; its texts of a refused input are forgotten
    // by the next read.
    TestReader reader;
    jobInfoReply &over = reader.rd.job;
    for (const Bytes &in : inputs) {
        jobInfoReply got[IN_PLACE] = {emptyReply(), emptyReply()};
        std::vector<char> kept[IN_PLACE];
        bool_t ok[READERS];
        u_int used[READERS];
        for (int how = 0; how < READERS; how++) {
            ZORHeader h = hdrOf(34, flags);
            if (how == IN_PLACE) {
                ok[how] = reader.read(in, &h);
                used[how] = ok[how] ? encodedLength(&over) : 0;
            } else {
                ok[how] = read(in, how, &kept[how], &got[how], &h, &used[how]);
            }
        }
        EXPECT_EQ(ok[ON_MEMORY], ok[VIA_OPS]) << in.size();
        EXPECT_EQ(ok[ON_MEMORY], ok[IN_PLACE]) << in.size();
        if (ok[ON_MEMORY] && ok[VIA_OPS] && ok[IN_PLACE]) {
            EXPECT_EQ(used[ON_MEMORY], used[VIA_OPS]);
            EXPECT_EQ(encodedLength(&got[ON_MEMORY]), used[IN_PLACE]);
            Bytes onMemory = encodeWith(xdr_jobInfoReply, &got[ON_MEMORY], &eh);
            EXPECT_EQ(onMemory, encodeWith(xdr_jobInfoReply, &got[VIA_OPS], &eh));
            EXPECT_EQ(onMemory, encodeWith(xdr_jobInfoReply, &over, &eh));
        }
        for (jobInfoReply &r : got)
            disposeReply(&r);
    }
}

// A host name may have 255 characters, decoded in place or into buffers;
// a longer one fails the record, wherever its list travels.
TEST(JobInfoReplyCodec, HostNamesAreBoundedInPlaceToo)
{
    const std::string longest(255, 'h'), tooLong(256, 'h');
    struct Case {
        const char *list;
        void (*set)(JobFixture *, const std::string &);
    } cases[] = {{"exec", [](JobFixture *j, const std::string &n) { j->toHosts = {"a", n}; }},
                 {"start", [](JobFixture *j, const std::string &n) { j->ver21Hosts = {n}; }},
                 {"slots", [](JobFixture *j, const std::string &n) { j->allocslot = {"a", "b", n}; }}};
    ZORHeader h = hdrOf(34, JOBREPLY_PEER_FLAGS);
    for (const Case &c : cases) {
        for (bool inPlace : {false, true}) {
            SCOPED_TRACE(std::string(c.list) + (inPlace ? " in place" : " into buffers"));
            jobInfoReply buffers = emptyReply();
            TestReader reader;
            jobInfoReply &r = inPlace ? reader.rd.job : buffers;
            for (const std::string *name : {&longest, &tooLong, &longest}) {
                JobFixture j;
                c.set(&j, *name);
                Bytes wire = jobReplyWire(j, 34, JOBREPLY_PEER_FLAGS).bytes;
                bool ok = inPlace ? reader.read(wire, &h) : decodeWith(xdr_jobInfoReply, wire, &r, &h);
                EXPECT_EQ(ok, name == &longest);
                if (ok) {
                    EXPECT_STREQ(r.toHosts[r.numToHosts - 1], j.toHosts.back().c_str());
                    EXPECT_STREQ(r.ver21Hosts[0], j.ver21Hosts[0].c_str());
                    EXPECT_STREQ(r.allocslot[r.nallocslot - 1], j.allocslot.back().c_str());
                }
            }
            disposeReply(&buffers);
        }
    }
}

// The floats of a record read as libtirpc's xdr_float reads them, bit for
// bit, also for values that compare unequal or equal to others.
TEST(JobInfoReplyCodec, FloatsKeepTheirBits)
{
    const uint32_t bits[] = {0x7fc00001u, 0xff800000u, 0x80000000u, 0x00000001u, 0x7f7fffffu, 0x3f800000u};
    auto asFloat = [](uint32_t b) {
        float f;
        memcpy(&f, &b, sizeof f);
        return f;
    };
    JobFixture j;
    j.cpuTime = asFloat(bits[0]);
    j.loads.clear();
    for (size_t i = 1; i + 1 < sizeof bits / sizeof bits[0]; i += 2)
        j.loads.push_back({asFloat(bits[i]), asFloat(bits[i + 1])});
    ZORHeader h = hdrOf(34, JOBREPLY_PEER_FLAGS);
    jobInfoReply r = emptyReply();
    ASSERT_TRUE(decodeWith(xdr_jobInfoReply, jobReplyWire(j, 34, JOBREPLY_PEER_FLAGS).bytes, &r, &h));
    auto viaLibrary = [](float f) {
        // The word the wire carries, read back by xdr_float.
        char buf[4];
        XDR x;
        xdrmem_create(&x, buf, sizeof buf, XDR_ENCODE);
        EXPECT_TRUE(xdr_float(&x, &f));
        xdr_destroy(&x);
        float back = 0;
        xdrmem_create(&x, buf, sizeof buf, XDR_DECODE);
        EXPECT_TRUE(xdr_float(&x, &back));
        xdr_destroy(&x);
        uint32_t b;
        memcpy(&b, &back, sizeof b);
        return b;
    };
    auto bitsOf = [](float f) {
        uint32_t b;
        memcpy(&b, &f, sizeof b);
        return b;
    };
    EXPECT_EQ(bitsOf(r.cpuTime), viaLibrary(j.cpuTime));
    ASSERT_EQ(r.nIdx, (int)j.loads.size());
    for (int i = 0; i < r.nIdx; i++) {
        EXPECT_EQ(bitsOf(r.loadSched[i]), viaLibrary(j.loads[(size_t)i].first));
        EXPECT_EQ(bitsOf(r.loadStop[i]), viaLibrary(j.loads[(size_t)i].second));
    }
    disposeReply(&r);
}

// ---- Sub-records ----------------------------------------------------------------

TEST(JobSubRecords, LoadArraysReserveItemsAndEstimates)
{
    float *s = NULL, *t = NULL;
    int size = 7;
    EXPECT_EQ(allocLoadIdx(&s, &t, &size, 0), 0);
    EXPECT_EQ(size, 0);
    EXPECT_NE(s, nullptr);
    EXPECT_EQ(allocLoadIdx(&s, &t, &size, 3), 0);
    EXPECT_EQ(size, 3);
    EXPECT_EQ(t[2], 0.0f);
    free(s);
    free(t);

    ZORHeader h = hdrOf(34);
    float v = 2.0f;
    for (const char *name : {"slots", "mem"}) {
        reserveItem item = {(char *)name, 1, &v, 9};
        std::string sent = strcmp(name, "slots") == 0 ? "slot" : name;
        EXPECT_EQ(encodeWith(xdr_reserveItem, &item, &h), Wire().s(sent).i(1).i(9).f(2.0f).bytes);
    }

    // An old peer sends no provisioning data.
    gkInfo gk = {};
    ZORHeader h24 = hdrOf(24);
    u_int used = 9;
    EXPECT_TRUE(decodeWith(xdr_gkInfo, Wire().i(1).bytes, &gk, &h24, &used));
    EXPECT_EQ(used, 0u);
    EXPECT_EQ(gk.vmHosts, nullptr);

    int refs[] = {1, 2};
    reasonRefEntry e = {refs, 2, 0, 0, 0};
    pendingReasonInfo pri = {1, &e, 0, 0, 0, 0, NULL};
    EXPECT_EQ(xdrsize_pendingReasonInfo(&pri), 4 + (4 + xdrsize_reasonRefEntry(&e)) + 16);
    EXPECT_EQ(xdrsize_pendingReasonInfo(NULL), 0);

    char req[] = "r", vm[] = "vm1";
    char *vms[] = {vm};
    gkInfo g = {0, 0, 0, req, 1, vms, 0, NULL};
    EXPECT_EQ(xdrsize_gkInfo(&g), 60 + 0 + 8 + 4 + 4);
}

TEST(JobSubRecords, EstimatesAreAlwaysPresentAtVersion34)
{
    JobFixture j;
    j.hasEst = false;
    ZORHeader h = hdrOf(34, JOBREPLY_PEER_FLAGS);
    jobInfoReply r = emptyReply();
    ASSERT_TRUE(decodeWith(xdr_jobInfoReply, jobReplyWire(j, 34, JOBREPLY_PEER_FLAGS).bytes, &r, &h));
    ASSERT_NE(r.estResults, nullptr);
    EXPECT_EQ(r.estResults->flag, 0);
    EXPECT_EQ(r.estResults->estJobAlloc, nullptr);
    disposeReply(&r);
}

TEST(JobSubRecords, AffinityAndPendingBlocksFailWithoutLeaks)
{
    ZORHeader h = hdrOf(34);
    Wire task = Wire().s("0-3").i(1).i(0).i(0).i(0).i(0);
    Wire ha = Wire().s("hostA").i(2).f(1.0f).elem(task).elem(task);
    hostAffinityAlloc a = {};
    ASSERT_TRUE(decodeWith(xdr_hostAffinityAlloc, ha.bytes, &a, &h));
    EXPECT_STREQ(a.tasks[1].ids, "0-3");
    EXPECT_EQ(encodeWith(xdr_hostAffinityAlloc, &a, &h), ha.bytes);
    freeWith(xdr_hostAffinityAlloc, &a, &h);
    Bytes cut(ha.bytes.begin(), ha.bytes.end() - 4);
    EXPECT_FALSE(decodeWith(xdr_hostAffinityAlloc, cut, &a, &h));
    EXPECT_EQ(a.tasks, nullptr);
    EXPECT_FALSE(xdr_hostAffinityAlloc(NULL, NULL, &h));

    Wire ref = Wire().i(2).i(5).i(6).i(1).i(2).i(3);
    Wire pb = Wire().i(1).elem(ref).i(1).i(2).i(3).i(4);
    pendingReasonInfo p = {};
    Bytes pcut(pb.bytes.begin(), pb.bytes.end() - 4);
    EXPECT_FALSE(decodeWith(xdr_pendingReasonInfo, pcut, &p, &h));
    EXPECT_EQ(p.reasonRefs, nullptr);
    EXPECT_FALSE(decodeWith(xdr_pendingReasonInfo, Wire().i(-3).bytes, &p, &h));
}
