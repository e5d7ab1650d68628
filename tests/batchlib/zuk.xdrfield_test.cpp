#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "heap_in_use.h"
#include "test_support.h"
#include "xdr_wire.h"
#include "zuk.xdrelem.h"
#include "zuk.xdrfield.h"

namespace {

using Bytes = std::vector<char>;

// A reply with its submission record, released by the free direction of
// every field.
struct Job {
    jobInfoReply r;
    submitReq sub;
    Job()
    {
        memset(&r, 0, sizeof r);
        memset(&sub, 0, sizeof sub);
        r.jobBill = &sub;
    }
    ~Job()
    {
        ZORHeader hdr = hdrOf(34);
        XDR x;
        xdrmem_create(&x, NULL, 0, XDR_FREE);
        for (const jobInfoReplyField &row : jobInfoReplyXdrFunc)
            row.codec(&x, &r, &hdr);
        xdr_destroy(&x);
        freeSubmitExt(&sub.submitExt);
    }
    Job(const Job &) = delete;
    Job &operator=(const Job &) = delete;
};

jobInfoFieldCodec codecOf(int id)
{
    int row = getJobInfoReplyColIndex(id);
    return row < 0 ? nullptr : jobInfoReplyXdrFunc[row].codec;
}

Bytes encodeField(int id, Job &job, int version = 34, bool_t *ok = nullptr)
{
    ZORHeader hdr = hdrOf(version);
    return encodeWith(codecOf(id), &job.r, &hdr, ok);
}

bool_t decodeField(int id, const Bytes &bytes, Job &job, int version = 34, u_int *used = nullptr)
{
    ZORHeader hdr = hdrOf(version);
    return decodeWith(codecOf(id), bytes, &job.r, &hdr, used);
}

char *text(int id)
{
    return strdup(("v" + std::to_string(id)).c_str());
}
std::string textOf(int id)
{
    return "v" + std::to_string(id);
}

struct FieldCase {
    int id;
    std::function<void(Job &)> fill;
    Wire wire;
    std::function<void(Job &)> check;
};

template <typename Get> FieldCase intCase(int id, Get get)
{
    return {id, [=](Job &j) { get(j) = 1000 + id; }, Wire().i(1000 + id),
            [=](Job &j) { EXPECT_EQ(get(j), 1000 + id) << id; }};
}
template <typename Get> FieldCase timeCase(int id, Get get)
{
    return {id, [=](Job &j) { get(j) = 1700000000 + id; }, Wire().i(1700000000 + id),
            [=](Job &j) { EXPECT_EQ(get(j), 1700000000 + id) << id; }};
}
template <typename Get> FieldCase floatCase(int id, Get get)
{
    return {id, [=](Job &j) { get(j) = (float)id + 0.5f; }, Wire().f((float)id + 0.5f),
            [=](Job &j) { EXPECT_EQ(get(j), (float)id + 0.5f) << id; }};
}
template <typename Get> FieldCase textCase(int id, Get get)
{
    return {id, [=](Job &j) { get(j) = text(id); }, Wire().s(textOf(id)),
            [=](Job &j) { EXPECT_STREQ(get(j), textOf(id).c_str()) << id; }};
}

#define R(member) [](Job &j) -> auto & { return j.r.member; }
#define SUB(member) [](Job &j) -> auto & { return j.sub.member; }

Wire jobIdWire(int number, int index)
{
    return Wire().i(number).i(index);
}

// Every id of the table with a plain form, or a form this test can write
// independently, and the bytes it travels as.
std::vector<FieldCase> fieldCases()
{
    std::vector<FieldCase> c = {
        intCase(1, R(status)), intCase(4, R(numToHosts)), intCase(6, R(reasons)), intCase(9, R(reasons)),
        intCase(10, R(isInProvisioning)), intCase(25, R(excptMask)), intCase(28, R(exitInfo)),
        intCase(29, R(exitStatus)), intCase(37, R(jobpriority)), intCase(39, R(jType)), intCase(57, R(runTime)),
        intCase(67, R(aclmask)), intCase(70, R(nallocslot)), intCase(75, R(pendState)),
        intCase(76, R(pendIneligibleTime)), intCase(77, R(totalPendingTime)),
        intCase(96, R(extJobInfoEnt.numReqSlot)), intCase(87, R(runRusage.nthreads)),
        floatCase(17, R(cpuTime)), floatCase(34, R(idleFactor)),
        timeCase(22, R(endTime)), timeCase(24, R(eStartTime)), timeCase(31, R(fwdtime)), timeCase(62, R(startTime)),
        textCase(2, R(userName)), textCase(8, R(srcCluster)), textCase(20, R(dstCluster)),
        textCase(21, R(effectiveResReq)), textCase(26, R(execCwd)), textCase(27, R(execHome)),
        textCase(30, R(dstCluster)), textCase(48, R(outputdir)), textCase(74, R(combinedResReq)),
        textCase(81, R(apsdetail)), textCase(82, R(chargeGroup)), textCase(105, R(ctnerimage)),
        textCase(106, R(ctxuser)),
        intCase(12, SUB(warningTimePeriod)), intCase(41, SUB(maxNumProcessors)), intCase(42, SUB(numProcessors)),
        intCase(44, SUB(options)), intCase(45, SUB(options2)), intCase(46, SUB(options3)),
        intCase(47, SUB(options4)), intCase(56, SUB(runtimeEstimation)), intCase(101, SUB(numAskedHosts)),
        timeCase(60, SUB(beginTime)), timeCase(61, SUB(termTime)),
        textCase(13, SUB(app)), textCase(15, SUB(command)), textCase(18, SUB(cwd)), textCase(19, SUB(dependCond)),
        textCase(23, SUB(errFile)), textCase(32, SUB(hostSpec)), textCase(35, SUB(inFile)),
        textCase(36, SUB(jobGroup)), textCase(38, SUB(jobDescription)), textCase(49, SUB(outFile)),
        textCase(50, SUB(postExecCmd)), textCase(51, SUB(preExecCmd)), textCase(53, SUB(projectName)),
        textCase(54, SUB(notifyCmd)), textCase(59, SUB(sla)), textCase(63, SUB(subcwd)),
        textCase(64, SUB(warningAction)), textCase(68, SUB(userGroup)), textCase(69, SUB(allocHostfilePath)),
        textCase(83, SUB(licenseProject)), textCase(92, SUB(rsvId)),
    };
    // Job ids: number first, then the index without its sign bit.
    for (int id : {0, 86})
        c.push_back({id, [](Job &j) { j.r.jobId = ((int64_t)7 << 32) | 1234; }, jobIdWire(1234, 7),
                     [=](Job &j) { EXPECT_EQ(j.r.jobId, ((int64_t)7 << 32) | 1234) << id; }});
    c.push_back({7, [](Job &j) { j.r.srcJobId = -1; }, jobIdWire(-1, 0), [](Job &j) { EXPECT_EQ(j.r.srcJobId, -1); }});
    c.push_back({84, [](Job &j) { j.r.srcJobId = 55; }, jobIdWire(55, 0), [](Job &j) { EXPECT_EQ(j.r.srcJobId, 55); }});
    c.push_back({85, [](Job &j) { j.r.dstJobId = ((int64_t)3 << 32) | 9; }, jobIdWire(9, 3),
                 [](Job &j) { EXPECT_EQ(j.r.dstJobId, ((int64_t)3 << 32) | 9); }});
    // Memory in two widths: the int rows send 0 for what does not fit.
    c.push_back({40, [](Job &j) { j.r.maxMem = 3000000000LL; }, Wire().i(0), [](Job &j) { EXPECT_EQ(j.r.maxMem, 0); }});
    c.push_back({14, [](Job &j) { j.r.avgMem = 2147483647; }, Wire().i(2147483647),
                 [](Job &j) { EXPECT_EQ(j.r.avgMem, 2147483647); }});
    c.push_back({100, [](Job &j) { j.r.maxMem = 3000000000LL; }, Wire().u64(3000000000ULL),
                 [](Job &j) { EXPECT_EQ(j.r.maxMem, 3000000000LL); }});
    c.push_back({99, [](Job &j) { j.r.avgMem = 5; }, Wire().u64(5), [](Job &j) { EXPECT_EQ(j.r.avgMem, 5); }});
    // The short submission record as one element (version 24 and later).
    c.push_back({3,
                 [](Job &j) {
                     j.r.jobBillVersion = 34;
                     j.sub.jobName = text(1);
                     j.sub.queue = text(2);
                     j.sub.fromHost = text(3);
                     j.sub.subTime = 99;
                 },
                 Wire().elem(Wire().s("v1").s("v2").s("v3").i(99)),
                 [](Job &j) {
                     EXPECT_STREQ(j.sub.jobName, "v1");
                     EXPECT_STREQ(j.sub.fromHost, "v3");
                     EXPECT_EQ(j.sub.subTime, 99);
                 }});
    // Host-name lists after their counts.
    c.push_back({5,
                 [](Job &j) {
                     j.r.numToHosts = 2;
                     j.r.toHosts = (char **)calloc(3, sizeof(char *));
                     j.r.toHosts[0] = text(5);
                     j.r.toHosts[1] = strdup("h2");
                 },
                 Wire().s("v5").s("h2"),
                 [](Job &j) {
                     ASSERT_EQ(j.r.numToHosts, 2);
                     EXPECT_STREQ(j.r.toHosts[1], "h2");
                 }});
    c.push_back({102,
                 [](Job &j) {
                     j.sub.numAskedHosts = 1;
                     j.sub.askedHosts = (char **)calloc(2, sizeof(char *));
                     j.sub.askedHosts[0] = text(102);
                 },
                 Wire().s("v102"), [](Job &j) { EXPECT_STREQ(j.sub.askedHosts[0], "v102"); }});
    c.push_back({71,
                 [](Job &j) {
                     j.r.nallocslot = 1;
                     j.r.allocslot = (char **)calloc(2, sizeof(char *));
                     j.r.allocslot[0] = text(71);
                 },
                 Wire().s("v71"), [](Job &j) { EXPECT_STREQ(j.r.allocslot[0], "v71"); }});
    c.push_back({16,
                 [](Job &j) {
                     for (int i = 0; i < JGRP_NUM_COUNTERS; i++)
                         j.r.counter[i] = i * 3;
                 },
                 [] {
                     Wire w;
                     for (int i = 0; i < JGRP_NUM_COUNTERS; i++)
                         w.i(i * 3);
                     return w;
                 }(),
                 [](Job &j) { EXPECT_EQ(j.r.counter[13], 39); }});
    c.push_back({66,
                 [](Job &j) {
                     j.r.apsValue1 = 1.5f;
                     j.r.apsValue2 = 2.5f;
                     j.r.apsValue3 = 3.5f;
                     j.r.apsInt = 4;
                     j.r.apsTime = 5;
                 },
                 Wire().f(1.5f).f(2.5f).f(3.5f).i(4).i(5),
                 [](Job &j) {
                     EXPECT_EQ(j.r.apsValue3, 3.5f);
                     EXPECT_EQ(j.r.apsTime, 5);
                 }});
    c.push_back({43,
                 [](Job &j) {
                     j.sub.network = {1, 2, 0, strdup("")};
                 },
                 Wire().i(1).i(2).i(0).s(""),
                 [](Job &j) {
                     EXPECT_EQ(j.sub.network.nInstance, 2);
                     EXPECT_STREQ(j.sub.network.protocols, "");
                 }});
    // 64-bit limits fold into the int limits: too large gives -1.
    c.push_back({55,
                 [](Job &j) {
                     for (int i = 0; i < ZUK_RLIM_NLIMITS; i++)
                         j.sub.rLimits64[i] = i;
                     j.sub.rLimits64[0] = 2147483648LL;
                     j.sub.rLimits64[1] = -1;
                 },
                 [] {
                     Wire w;
                     w.i(12).i(-1).i(-1);
                     for (int i = 2; i < 12; i++)
                         w.i(i);
                     return w;
                 }(),
                 [](Job &j) {
                     EXPECT_EQ(j.sub.rLimits[0], -1);
                     EXPECT_EQ(j.sub.rLimits[11], 11);
                 }});
    c.push_back({52, [](Job &j) { j.sub.rLimits64[10] = 2147483648LL; }, Wire().i(-1),
                 [](Job &j) { EXPECT_EQ(j.sub.rLimits[10], -1); }});
    // Usage records: the framing is this row's, the records those of the
    // usage codecs.
    c.push_back({58,
                 [](Job &j) {
                     j.r.runRusage.mem = 4096;
                     j.r.runRusage.utime = 7;
                 },
                 [] {
                     jRusage ru;
                     memset(&ru, 0, sizeof ru);
                     ru.mem = 4096;
                     ru.utime = 7;
                     ZORHeader h = hdrOf(34);
                     Wire w;
                     w.raw([&](XDR *x) { return xdr_jRusage(x, &ru, &h); });
                     w.raw([&](XDR *x) { return xdr_jruKVP(x, &ru, &h); });
                     XDR f;
                     xdrmem_create(&f, NULL, 0, XDR_FREE);
                     xdr_jruKVP(&f, &ru, &h);
                     xdr_destroy(&f);
                     return w;
                 }(),
                 [](Job &j) {
                     EXPECT_EQ(j.r.runRusage.mem, 4096);
                     EXPECT_EQ(j.r.runRusage.utime, 7);
                 }});
    // Per-host usage: only valid entries travel, each as an element.
    c.push_back({33,
                 [](Job &j) {
                     j.r.numHRusage = 3;
                     j.r.hRusage = (hostRusage *)calloc(3, sizeof(hostRusage));
                     j.r.hRusage[0].name = strdup("NULL");
                     j.r.hRusage[1].name = strdup("h1");
                     j.r.hRusage[1].mem = 10;
                     j.r.hRusage[2].name = strdup("h2");
                     j.r.hRusage[2].mem = -1;
                 },
                 [] {
                     hostRusage h1;
                     memset(&h1, 0, sizeof h1);
                     h1.name = const_cast<char *>("h1");
                     h1.mem = 10;
                     ZORHeader h = hdrOf(34);
                     Wire inner;
                     inner.raw([&](XDR *x) { return xdr_hRusage(x, &h1, &h); });
                     return Wire().i(1).elem(inner);
                 }(),
                 [](Job &j) {
                     ASSERT_EQ(j.r.numHRusage, 1);
                     EXPECT_STREQ(j.r.hRusage[0].name, "h1");
                     EXPECT_EQ(j.r.hRusage[0].mem, 10);
                 }});
    c.push_back({98,
                 [](Job &j) {
                     for (int i = 0; i < ZUK_RLIM_NLIMITS; i++)
                         j.sub.rLimits64[i] = (int64_t)i << 33;
                 },
                 [] {
                     Wire w;
                     w.i(12);
                     for (int i = 0; i < 12; i++)
                         w.u64((uint64_t)i << 33);
                     return w;
                 }(),
                 [](Job &j) { EXPECT_EQ(j.sub.rLimits64[11], (int64_t)11 << 33); }});
    // Values of the submission's extension list in an id/string set.
    struct {
        int id, key;
    } sets[] = {{90, 1021}, {73, 1025}, {79, 1032}, {80, 1033}, {97, 1042}, {93, 1060}, {103, 1098}};
    for (auto s : sets)
        c.push_back({s.id,
                     [=](Job &j) {
                         add_pair2submit_ext(&j.sub.submitExt, 7, "other");
                         add_pair2submit_ext(&j.sub.submitExt, s.key, textOf(s.id).c_str());
                     },
                     Wire().i(1).i(s.key).s(textOf(s.id)),
                     [=](Job &j) {
                         EXPECT_STREQ(get_pairFromSubmit_ext(j.sub.submitExt, s.key), textOf(s.id).c_str()) << s.id;
                         EXPECT_EQ(get_pairFromSubmit_ext(j.sub.submitExt, 7), nullptr) << s.id;
                     }});
    // These two send every pair of the list; the reader keeps its own key.
    for (auto s : {std::pair<int, int>{89, 1030}, {88, 1031}})
        c.push_back({s.first,
                     [=](Job &j) {
                         add_pair2submit_ext(&j.sub.submitExt, 7, "other");
                         add_pair2submit_ext(&j.sub.submitExt, s.second, "x");
                     },
                     Wire().i(2).i(7).s("other").i(s.second).s("x"),
                     [=](Job &j) {
                         EXPECT_STREQ(get_pairFromSubmit_ext(j.sub.submitExt, s.second), "x");
                         EXPECT_EQ(get_pairFromSubmit_ext(j.sub.submitExt, 7), nullptr);
                     }});
    c.push_back({104,
                 [](Job &j) {
                     j.r.extJobInfoEnt.flag = 1;
                     j.r.extJobInfoEnt.futureAlloc.allocStartTime = 1700000123;
                 },
                 Wire().i(1).i(1099).s("1700000123"),
                 [](Job &j) {
                     EXPECT_EQ(j.r.extJobInfoEnt.flag & 1, 1);
                     EXPECT_EQ(j.r.extJobInfoEnt.futureAlloc.allocStartTime, 1700000123);
                 }});
    c.push_back({91,
                 [](Job &j) {
                     j.r.numExtMsg = 2;
                     j.r.extMsg = (jobExternalMsgReply **)calloc(2, sizeof(void *));
                     for (int i = 0; i < 2; i++)
                         j.r.extMsg[i] = (jobExternalMsgReply *)calloc(1, sizeof(jobExternalMsgReply));
                     j.r.extMsg[0]->msgIdx = 1;
                     j.r.extMsg[0]->desc = strdup("a:gpus=1");
                     j.r.extMsg[1]->desc = strdup("h:gpus=2");
                 },
                 Wire().i(1).s("h:gpus=2").i(0),
                 [](Job &j) {
                     ASSERT_EQ(j.r.numExtMsg, 1);
                     EXPECT_STREQ(j.r.extMsg[0]->desc, "h:gpus=2");
                 }});
    c.push_back({95,
                 [](Job &j) {
                     j.r.extJobInfoEnt.sigExt.numkvs = 1;
                     j.r.extJobInfoEnt.sigExt.kvs = (keyVal *)calloc(1, sizeof(keyVal));
                     j.r.extJobInfoEnt.sigExt.kvs[0] = {strdup("k"), strdup("v")};
                 },
                 Wire().i(1).s("k").s("v"),
                 [](Job &j) {
                     ASSERT_EQ(j.r.extJobInfoEnt.sigExt.numkvs, 1);
                     EXPECT_STREQ(j.r.extJobInfoEnt.sigExt.kvs[0].val, "v");
                 }});
    // Records attached by a flag: absent ones travel as the flag alone.
    c.push_back({11, [](Job &) {}, Wire().i(0), [](Job &j) { EXPECT_EQ(j.r.gkinfo, nullptr); }});
    c.push_back({94, [](Job &) {}, Wire().i(0),
                 [](Job &j) {
                     ASSERT_NE(j.r.extJobInfoEnt.gpuAlloc, nullptr);
                     EXPECT_EQ(j.r.extJobInfoEnt.gpuAlloc->num_hosts, 0);
                 }});
    // Pending-reason details shared with another job: only its id travels.
    c.push_back({78, [](Job &j) { j.r.firstJobId = 12; }, jobIdWire(12, 0),
                 [](Job &j) {
                     EXPECT_EQ(j.r.firstJobId, 12);
                     EXPECT_EQ(j.r.pendingReasonInfo, nullptr);
                 }});
    return c;
}

}  // namespace

TEST(FieldTable, OrderAndLookup)
{
    // The ids in stored order: 65 has no row, 97 two.
    std::vector<int> want;
    for (int i = 0; i <= 14; i++)
        want.push_back(i);
    want.push_back(99);
    for (int i = 15; i <= 40; i++)
        want.push_back(i);
    want.push_back(100);
    for (int i = 41; i <= 64; i++)
        want.push_back(i);
    for (int i = 66; i <= 80; i++)
        want.push_back(i);
    for (int i = 82; i <= 92; i++)
        want.push_back(i);
    for (int i : {81, 93, 105, 106, 94, 95, 96, 97, 98, 101, 102, 97, 103, 104})
        want.push_back(i);
    ASSERT_EQ(want.size(), (size_t)JOBINFO_FIELD_ROWS);
    for (int i = 0; i < JOBINFO_FIELD_ROWS; i++)
        EXPECT_EQ(jobInfoReplyXdrFunc[i].id, want[i]) << i;
    EXPECT_EQ(getJobInfoReplyColIndex(65), -1);
    EXPECT_EQ(getJobInfoReplyColIndex(107), -1);
    EXPECT_EQ(getJobInfoReplyColIndex(99), 15);
    EXPECT_EQ(getJobInfoReplyColIndex(97), 100);
    EXPECT_EQ(jobInfoReplyXdrFunc[100].codec, jobInfoReplyXdrFunc[104].codec);
    EXPECT_EQ(codecOf(6), codecOf(9));

    int asked[] = {3, 40, 100};
    EXPECT_EQ(askedUnsuptField(3, asked, 100), 1);
    EXPECT_EQ(askedUnsuptField(3, asked, 101), 0);
    EXPECT_EQ(askedUnsuptField(0, asked, 100), 0);
    EXPECT_EQ(askedUnsuptField(3, asked, 0), 0);
    EXPECT_EQ(askedUnsuptField(3, NULL, 50), 0);
}

// Each id encodes to the bytes libtirpc writes for its form, and decodes
// back, twice into the same reply (the second releases the first).
TEST(FieldTable, EveryFieldEncodesAndDecodes)
{
    std::set<int> covered;
    for (FieldCase &c : fieldCases()) {
        SCOPED_TRACE(c.id);
        covered.insert(c.id);
        Job out;
        c.fill(out);
        Bytes bytes = encodeField(c.id, out);
        EXPECT_EQ(bytes, c.wire.bytes);
        Job in;
        for (int pass = 0; pass < 2; pass++) {
            if (c.id == 5 || c.id == 71 || c.id == 102) {   // counts travel first
                in.r.numToHosts = out.r.numToHosts;
                in.r.nallocslot = out.r.nallocslot;
                in.sub.numAskedHosts = out.sub.numAskedHosts;
            }
            u_int used = 0;
            ASSERT_TRUE(decodeField(c.id, c.wire.bytes, in, 34, &used));
            EXPECT_EQ(used, c.wire.bytes.size());
            c.check(in);
        }
    }
    // Every id; the estimate results are among the attached records below.
    for (int id = 0; id < JOBINFO_NUM_FIELDS; id++) {
        if (id != 65 && id != 72) {
            EXPECT_TRUE(covered.count(id)) << id;
        }
    }
}

namespace {

// The extended block of an empty reply as the descriptor engine writes it.
Wire emptyExtBlock()
{
    extJobInfoEnt ext;
    memset(&ext, 0, sizeof ext);
    return Wire().raw([&](XDR *x) { return xdr_complex(x, &ext, __structinfo_extJobInfoEnt); });
}

}  // namespace

// Older peers: fields that a version lacks move nothing, or are read and
// dropped, as each field's form says.
TEST(FieldTable, OlderPeerForms)
{
    Job j;
    j.r.srcJobId = 5;
    j.r.dstJobId = 6;
    j.r.runRusage.nthreads = 9;
    j.r.firstJobId = 3;
    EXPECT_EQ(encodeField(7, j, 25), Bytes());   // nothing, and success
    bool_t ok;
    encodeField(7, j, 25, &ok);
    EXPECT_TRUE(ok);
    u_int used;
    Bytes two = jobIdWire(77, 0).bytes;
    ASSERT_TRUE(decodeField(7, two, j, 25, &used));
    EXPECT_EQ(used, 0u);
    for (int id : {84, 85}) {
        ASSERT_TRUE(decodeField(id, two, j, 25, &used));
        EXPECT_EQ(used, 8u);
    }
    EXPECT_EQ(j.r.srcJobId, 5);
    EXPECT_EQ(j.r.dstJobId, 6);
    // srcCluster: always sent, read from 26 on.
    j.r.srcCluster = strdup("c1");
    EXPECT_EQ(encodeField(8, j, 25), Wire().s("c1").bytes);
    ASSERT_TRUE(decodeField(8, Wire().s("c2").bytes, j, 25, &used));
    EXPECT_EQ(used, 0u);
    EXPECT_STREQ(j.r.srcCluster, "c1");
    ASSERT_TRUE(decodeField(87, two, j, 12, &used));
    EXPECT_EQ(used, 0u);
    EXPECT_EQ(j.r.runRusage.nthreads, 0);
    ASSERT_TRUE(decodeField(78, two, j, 33, &used));
    EXPECT_EQ(used, 0u);
    EXPECT_EQ(j.r.firstJobId, 0);
    EXPECT_EQ(j.r.pendingReasonInfo, nullptr);

    // Below 24 the whole submission record travels in the element: a record
    // holding only the short form's members is too sparse for it.
    Job sparse;
    sparse.sub.jobName = strdup("j");
    sparse.sub.queue = strdup("q");
    sparse.sub.fromHost = strdup("h");
    sparse.r.jobBillVersion = 23;
    encodeField(3, sparse, 34, &ok);
    EXPECT_FALSE(ok);
    sparse.r.jobBillVersion = 24;
    EXPECT_EQ(encodeField(3, sparse, 34), Wire().elem(Wire().s("j").s("q").s("h").i(0)).bytes);
    // A reader of version 23 takes the element as the full form.
    EXPECT_FALSE(decodeField(3, Wire().elem(Wire().s("j").s("q").s("h").i(0)).bytes, sparse, 23));
}

// Each case below fails or keeps a value as its field's form says.
TEST(FieldTable, EdgeCases)
{
    // The job whose details are shared with another cannot be -1.
    Job j;
    j.r.firstJobId = -1;
    bool_t ok;
    encodeField(78, j, 34, &ok);
    EXPECT_FALSE(ok);

    // A host name of 256 characters does not fit its buffer.
    j.r.numToHosts = 2;
    EXPECT_FALSE(decodeField(5, Wire().s("h1").s(std::string(256, 'h')).bytes, j));
    EXPECT_EQ(j.r.toHosts, nullptr);
    EXPECT_EQ(j.r.numToHosts, 0);
    j.r.numToHosts = 1;
    EXPECT_TRUE(decodeField(5, Wire().s(std::string(255, 'h')).bytes, j));

    // A count decoded anew releases the list it counted (LSan).
    Job slots;
    ASSERT_TRUE(decodeField(70, Wire().i(2).bytes, slots));
    ASSERT_TRUE(decodeField(71, Wire().s("a").s("b").bytes, slots));
    ASSERT_TRUE(decodeField(70, Wire().i(1).bytes, slots));
    EXPECT_EQ(slots.r.allocslot, nullptr);

    // Short and long limit lists.
    Wire ten = Wire().i(10);
    for (int i = 0; i < 10; i++)
        ten.i(i + 1);
    ASSERT_TRUE(decodeField(55, ten.bytes, j));
    EXPECT_EQ(j.sub.rLimits[9], 10);
    EXPECT_EQ(j.sub.rLimits[10], -1);
    EXPECT_EQ(j.sub.rLimits[11], -1);
    Wire fourteen = Wire().i(14);
    for (int i = 0; i < 14; i++)
        fourteen.i(i + 1);
    u_int used;
    ASSERT_TRUE(decodeField(55, fourteen.bytes, j, 34, &used));
    EXPECT_EQ(used, 60u);
    EXPECT_EQ(j.sub.rLimits[11], 12);
    Wire ten64 = Wire().i(10);
    for (int i = 0; i < 10; i++)
        ten64.u64(1);
    ASSERT_TRUE(decodeField(98, ten64.bytes, j));
    EXPECT_EQ(j.sub.rLimits64[10], -1);
    EXPECT_FALSE(decodeField(55, Wire().i(3).i(1).bytes, j));

    // More pairs than a set holds.
    Job many;
    for (int i = 0; i < 41; i++)
        add_pair2submit_ext(&many.sub.submitExt, 2000 + i, "x");
    for (int id : {88, 89}) {
        encodeField(id, many, 34, &ok);
        EXPECT_FALSE(ok) << id;
    }
    encodeField(90, many, 34, &ok);
    EXPECT_TRUE(ok);

    // No qualifying message, no planned start: the empty forms.
    Job none;
    EXPECT_EQ(encodeField(91, none), Wire().i(0).bytes);
    EXPECT_EQ(encodeField(104, none), Wire().i(0).bytes);
    none.r.extJobInfoEnt.futureAlloc.allocStartTime = 5;
    ASSERT_TRUE(decodeField(104, Wire().i(0).bytes, none));
    EXPECT_EQ(none.r.extJobInfoEnt.flag, 0);
    ASSERT_TRUE(decodeField(91, Wire().i(0).bytes, none));
    EXPECT_EQ(none.r.extMsg, nullptr);

    // A value left from the previous job: emptied for 93, kept for 73.
    add_pair2submit_ext(&none.sub.submitExt, 1060, "cmd");
    add_pair2submit_ext(&none.sub.submitExt, 1025, "t");
    ASSERT_TRUE(decodeField(93, Wire().i(0).bytes, none));
    ASSERT_TRUE(decodeField(73, Wire().i(0).bytes, none));
    EXPECT_STREQ(get_pairFromSubmit_ext(none.sub.submitExt, 1060), "");
    EXPECT_STREQ(get_pairFromSubmit_ext(none.sub.submitExt, 1025), "t");
    Wire big = Wire().i(41);
    EXPECT_FALSE(decodeField(73, big.bytes, none));

    // Submission fields need the submission record, except to free.
    Job bare;
    bare.r.jobBill = NULL;
    for (int id : {12, 13, 43, 55, 73, 102}) {
        EXPECT_FALSE(decodeField(id, Wire().i(0).bytes, bare)) << id;
        XDR f;
        xdrmem_create(&f, NULL, 0, XDR_FREE);
        ZORHeader h = hdrOf(34);
        EXPECT_TRUE(codecOf(id)(&f, &bare.r, &h)) << id;
        xdr_destroy(&f);
    }
}

TEST(FieldQuery, DriverWalksTheWantedIds)
{
    Job out;
    out.r.jobId = 42;
    out.r.userName = strdup("u");
    int ids[] = {0, 65, 2};
    jobInfoQuery q = {3, ids, NULL, NULL};
    jobInfoQueryReply qr = {&q, &out.r, NULL};
    ZORHeader hdr = hdrOf(34);
    Bytes bytes = encodeWith(xdr_jobInfoQueryReply, &qr, &hdr);
    Bytes want = Wire().i(42).i(0).s("u").add(emptyExtBlock()).bytes;
    EXPECT_EQ(bytes, want);
    EXPECT_EQ(hdr.reserved0 & JOBINFO_HDR_EXT_JOB, JOBINFO_HDR_EXT_JOB);

    // Decoding many jobs into one reply: nothing stays behind (LSan).
    Job in;
    jobInfoQueryReply back = {&q, &in.r, NULL};
    for (int k = 0; k < 50; k++) {
        u_int used;
        ASSERT_TRUE(decodeWith(xdr_jobInfoQueryReply, want, &back, &hdr, &used));
        EXPECT_EQ(used, want.size());
    }
    EXPECT_EQ(in.r.jobId, 42);
    EXPECT_STREQ(in.r.userName, "u");

    // Ids outside the table's numbers fail before anything moves.
    for (int bad : {107, -1}) {
        int one[] = {bad};
        jobInfoQuery b = {1, one, NULL, NULL};
        jobInfoQueryReply br = {&b, &out.r, NULL};
        bool_t ok;
        encodeWith(xdr_jobInfoQueryReply, &br, &hdr, &ok);
        EXPECT_FALSE(ok) << bad;
    }

    // No wanted ids: the block alone. Its reading follows version and flag.
    jobInfoQuery empty = {0, NULL, NULL, NULL};
    jobInfoQueryReply er = {&empty, &in.r, NULL};
    ZORHeader v34 = hdrOf(34);
    EXPECT_EQ(encodeWith(xdr_jobInfoQueryReply, &er, &v34), emptyExtBlock().bytes);
    struct {
        int version;
        unsigned flags;
        u_int used;
    } reads[] = {{33, 2, 0}, {34, 0, 0}, {34, 2, (u_int)emptyExtBlock().bytes.size()},
                 {35, 0, (u_int)emptyExtBlock().bytes.size()}};
    for (auto &r : reads) {
        in.r.extJobInfoEnt.numReqSlot = 9;
        ZORHeader h = hdrOf(r.version, r.flags);
        u_int used;
        ASSERT_TRUE(decodeWith(xdr_jobInfoQueryReply, emptyExtBlock().bytes, &er, &h, &used));
        EXPECT_EQ(used, r.used) << r.version << "/" << r.flags;
        EXPECT_EQ(in.r.extJobInfoEnt.numReqSlot, 0);
    }
}

// The extended block of a reply that a reader decodes into its room lies
// there until the reply's next decode or its free direction gives the room
// back, each once (ASan); a second reply decoded meanwhile holds blocks of
// its own, which the library's public release frees.
TEST(FieldQuery, ExtendedBlockInTheReadersRoom)
{
    keyVal pairs[2] = {{(char *)"k1", (char *)"v1"}, {(char *)"k2", (char *)"v2"}};
    extJobInfoEnt ext;
    memset(&ext, 0, sizeof ext);
    ext.sigExt.numkvs = 2;
    ext.sigExt.kvs = pairs;
    Wire block = Wire().raw([&](XDR *x) { return xdr_complex(x, &ext, __structinfo_extJobInfoEnt); });

    jobInfoQuery empty = {0, NULL, NULL, NULL};
    Job in, other;
    extBlockRoom_ room = {};
    jobInfoQueryReply qr = {&empty, &in.r, &room}, or2 = {&empty, &other.r, &room};
    ZORHeader h = hdrOf(34, JOBINFO_HDR_EXT_JOB);
    for (int k = 0; k < 3; k++) {
        ASSERT_TRUE(decodeWith(xdr_jobInfoQueryReply, block.bytes, &qr, &h));
        ASSERT_EQ(in.r.extJobInfoEnt.sigExt.numkvs, 2);
        EXPECT_STREQ(in.r.extJobInfoEnt.sigExt.kvs[1].val, "v2");
        EXPECT_EQ(room.block, &in.r.extJobInfoEnt);
        ASSERT_TRUE(decodeWith(xdr_jobInfoQueryReply, block.bytes, &or2, &h));
        EXPECT_STREQ(other.r.extJobInfoEnt.sigExt.kvs[0].key, "k1");
        EXPECT_EQ(room.block, &in.r.extJobInfoEnt);
        EXPECT_TRUE(xdrfree_complex_extJobInfoEnt(&other.r.extJobInfoEnt));
        EXPECT_STREQ(in.r.extJobInfoEnt.sigExt.kvs[1].key, "k2");
    }
    // A block cut short goes with the room once, and the room takes the
    // next block.
    std::vector<char> cut(block.bytes.begin(), block.bytes.end() - 4);
    EXPECT_FALSE(decodeWith(xdr_jobInfoQueryReply, cut, &qr, &h));
    EXPECT_EQ(room.block, nullptr);
    ASSERT_TRUE(decodeWith(xdr_jobInfoQueryReply, block.bytes, &qr, &h));
    EXPECT_EQ(room.block, &in.r.extJobInfoEnt);
    XDR f;
    xdrmem_create(&f, NULL, 0, XDR_FREE);
    EXPECT_TRUE(xdr_jobInfoQueryReply(&f, &qr, &h));
    xdr_destroy(&f);
    EXPECT_EQ(room.block, nullptr);
    EXPECT_EQ(in.r.extJobInfoEnt.sigExt.kvs, nullptr);
    releaseExtBlockRoom_(&room, true);
}

// A job of every field, decoded job after job into one reply as a long
// query does: each field releases what the previous job left in it, so the
// heap holds one job's worth whatever the number of jobs.
TEST(FieldQuery, EveryFieldJobAfterJobKeepsMemoryFlat)
{
    std::map<int, Wire> wires;
    for (FieldCase &c : fieldCases())
        wires[c.id] = c.wire;
    // Counts that agree with the lists that follow them.
    wires[4] = Wire().i(2);
    wires[70] = Wire().i(1);
    wires[101] = Wire().i(1);
    std::vector<int> ids;
    Wire job;
    for (auto &[id, w] : wires) {
        ids.push_back(id);
        job.add(w);
    }
    job.add(emptyExtBlock());

    jobInfoQuery q = {(int)ids.size(), ids.data(), NULL, NULL};
    Job in;
    jobInfoQueryReply qr = {&q, &in.r, NULL};
    ZORHeader h = hdrOf(34, JOBINFO_HDR_EXT_JOB);
    size_t before = 0;
    for (int k = 0; k < 20000; k++) {
        XDR x;
        xdrmem_create(&x, job.bytes.data(), (u_int)job.bytes.size(), XDR_DECODE);
        ASSERT_TRUE(xdr_jobInfoQueryReply(&x, &qr, &h)) << k;
        ASSERT_EQ(xdr_getpos(&x), job.bytes.size());
        xdr_destroy(&x);
        if (k == 100)
            before = heapInUse();
    }
    EXPECT_LT(heapInUse(), before + 64 * 1024);
    ASSERT_EQ(in.r.numToHosts, 2);
    EXPECT_STREQ(in.r.toHosts[1], "h2");
    EXPECT_STREQ(in.sub.askedHosts[0], "v102");
    EXPECT_STREQ(get_pairFromSubmit_ext(in.sub.submitExt, 1098), "v103");
    EXPECT_EQ(in.r.extJobInfoEnt.gpuAlloc, nullptr);   // the block decoded last holds none
}

TEST(FieldQuery, QueryRequestWire)
{
    int ids[] = {1, 3, 40};
    char qs[] = "user=(u1)";
    struct submit_ext *ext = NULL;
    add_pair2submit_ext(&ext, 1003, "abc");
    jobInfoQuery q = {3, ids, qs, ext};
    ZORHeader v26 = hdrOf(26), v25 = hdrOf(25);
    Bytes head = Wire().i(3).i(1).i(3).i(40).s("user=(u1)").bytes;
    EXPECT_EQ(encodeWith(xdr_jobInfoQuery, &q, &v26), Wire().add(Wire{head}).i(1).i(1003).s("abc").bytes);
    EXPECT_EQ(encodeWith(xdr_jobInfoQuery, &q, &v25), head);
    EXPECT_EQ(sizeofJobInfoQuery(&q), 20 + 24 + 8 + 8 + 4 + 12 + 4);

    jobInfoQuery back;
    ASSERT_TRUE(decodeWith(xdr_jobInfoQuery, Wire().add(Wire{head}).i(1).i(1003).s("abc").bytes, &back, &v26));
    ASSERT_EQ(back.numFields, 3);
    EXPECT_EQ(back.fields[2], 40);
    EXPECT_STREQ(get_pairFromSubmit_ext(back.submitExt, 1003), "abc");
    freeWith(xdr_jobInfoQuery, &back, &v26);
    ASSERT_TRUE(decodeWith(xdr_jobInfoQuery, head, &back, &v25));
    EXPECT_EQ(back.submitExt, nullptr);
    freeWith(xdr_jobInfoQuery, &back, &v25);
    EXPECT_EQ(back.fields, nullptr);
    EXPECT_EQ(back.numFields, 0);

    // A count the body cannot hold, and a body cut among the ids.
    EXPECT_FALSE(decodeWith(xdr_jobInfoQuery, Wire().i(100000).bytes, &back, &v26));
    EXPECT_EQ(back.numFields, 0);
    EXPECT_FALSE(decodeWith(xdr_jobInfoQuery, Wire().i(3).i(1).i(2).bytes, &back, &v26));
    EXPECT_EQ(back.fields, nullptr);
    freeWith(xdr_jobInfoQuery, &back, &v26);
    freeSubmitExt(&ext);
}

// Fields that attach a record of their own: the flag or count this row
// writes, then the record's own codec; a reused reply takes each job's
// record in place of the last one's.
TEST(FieldTable, AttachedRecords)
{
    struct {
        int id;
        std::function<void(Job &)> fill;
        Wire prefix;
    } cases[] = {
        {11,
         [](Job &j) {
             j.r.gkinfo = (gkInfo *)calloc(1, sizeof(gkInfo));
             j.r.gkinfo->flag = 3;
             j.r.gkinfo->reqId = strdup("r1");
         },
         Wire().i(1).i(3)},
        {72,
         [](Job &j) {
             j.r.estResults = (estResults *)calloc(1, sizeof(estResults));
             j.r.estResults->flag = 2;
             j.r.estResults->estJobAlloc = strdup("h*2");
         },
         Wire().i(1).i(2)},
        {78,
         [](Job &j) {
             j.r.firstJobId = 0;
             j.r.numPendingReasonInfo = 2;
             j.r.pendingReasonInfo = (pendingReasonInfo *)calloc(2, sizeof(pendingReasonInfo));
             j.r.pendingReasonInfo[0].pendVal1 = 5;
             j.r.pendingReasonInfo[1].pendVal1 = 6;
         },
         Wire().i(0).i(0).i(2).i(0)},
        {94,
         [](Job &j) {
             j.r.extJobInfoEnt.gpuAlloc = (gpuJobData *)calloc(1, sizeof(gpuJobData));
         },
         Wire().i(1)},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.id);
        Job out;
        c.fill(out);
        Bytes bytes = encodeField(c.id, out);
        ASSERT_GE(bytes.size(), c.prefix.bytes.size());
        EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + (long)c.prefix.bytes.size()), c.prefix.bytes);
        Job in;
        for (int pass = 0; pass < 3; pass++) {
            u_int used;
            ASSERT_TRUE(decodeField(c.id, bytes, in, 34, &used));
            EXPECT_EQ(used, bytes.size());
        }
        EXPECT_EQ(encodeField(c.id, in), bytes);
        if (c.id == 78) {
            // Only the first record travels; the rest of the list stays zero.
            ASSERT_EQ(in.r.numPendingReasonInfo, 2);
            EXPECT_EQ(in.r.pendingReasonInfo[0].pendVal1, 5);
            EXPECT_EQ(in.r.pendingReasonInfo[1].pendVal1, 0);
        }
        // A record cut short fails and leaves none behind.
        if (c.id == 11 || c.id == 72) {
            EXPECT_FALSE(decodeField(c.id, Bytes(bytes.begin(), bytes.end() - 4), in));
            EXPECT_TRUE(c.id == 72 || in.r.gkinfo == nullptr);
        }
        // A job without the record clears it.
        Bytes absent = c.id == 78 ? jobIdWire(8, 0).bytes : Wire().i(0).bytes;
        ASSERT_TRUE(decodeField(c.id, absent, in));
    }
}

// Host lists decoded job after job take the name buffers the last ones
// left; a name the reader replaced by a shorter text (a group's name) gives
// no buffer for a host name.
TEST(FieldTable, HostNamesKeepBuffersOfTheirFullSize)
{
    const std::string longest(JOBINFO_HOSTNAME_LEN - 1, 'h');
    Job in;
    for (int k = 0; k < 4; k++) {
        SCOPED_TRACE(k);
        ASSERT_TRUE(decodeField(4, Wire().i(2).bytes, in));
        ASSERT_TRUE(decodeField(5, Wire().s(longest).s(longest).bytes, in));
        ASSERT_EQ(in.r.numToHosts, 2);
        EXPECT_EQ(in.r.toHosts[0], longest);
        EXPECT_EQ(in.r.toHosts[1], longest);
        for (int i = 0; i < 2; i++) {
            free(in.r.toHosts[i]);
            in.r.toHosts[i] = strdup("g");
        }
    }
}

// Host names read from a memory stream as from any other: the same result,
// position and names for whole lists, lists cut anywhere, names too long
// and lengths beyond the message, job after job into one record.
TEST(FieldTable, HostNamesReadAlikeOnAnyStream)
{
    const std::string longest(JOBINFO_HOSTNAME_LEN - 1, 'h');
    const Bytes whole = Wire().s("hA").s(longest).s("").bytes;
    std::vector<Bytes> inputs;
    for (size_t cut = 0; cut <= whole.size(); cut++)
        inputs.push_back(Bytes(whole.begin(), whole.begin() + (long)cut));
    inputs.push_back(Wire().s("hA").s(longest + "h").s("").bytes);
    inputs.push_back(Wire().s("hA").i(-1).i(0).bytes);
    inputs.push_back(Wire().s("hA").i(9).s("x").bytes);
    Job viaMem, viaOps;
    for (const Bytes &in : inputs) {
        SCOPED_TRACE(testing::PrintToString(in));
        ZORHeader hdr = hdrOf(34);
        bool_t ok[2];
        u_int pos[2];
        for (int k = 0; k < 2; k++) {
            Job &job = k == 0 ? viaMem : viaOps;
            ASSERT_TRUE(decodeField(4, Wire().i(3).bytes, job));
            Bytes copy = in;
            XDR x;
            xdrmem_create(&x, copy.data(), (u_int)copy.size(), XDR_DECODE);
            std::remove_cv_t<std::remove_pointer_t<decltype(x.x_ops)>> ops = *x.x_ops;
            if (k == 1)
                x.x_ops = &ops;
            ok[k] = codecOf(5)(&x, &job.r, &hdr);
            pos[k] = xdr_getpos(&x);
            xdr_destroy(&x);
        }
        EXPECT_EQ(ok[0], ok[1]);
        ASSERT_EQ(viaMem.r.numToHosts, viaOps.r.numToHosts);
        if (ok[0] && ok[1]) {
            EXPECT_EQ(pos[0], pos[1]);
            for (int i = 0; i < viaMem.r.numToHosts; i++)
                EXPECT_STREQ(viaMem.r.toHosts[i], viaOps.r.toHosts[i]);
        }
    }
}

// Gatekeeper records of other sizes decoded one over the other, as the job
// query decodes job after job: each shows its own request and hosts only.
TEST(FieldTable, GatekeeperRecordsDecodeOverEachOther)
{
    const struct {
        const char *reqId;
        std::vector<std::string> vm, other;
    } records[] = {
        {"request-one", {"vm1", "vm2"}, {"o1"}},
        {"r2", {"a-much-longer-virtual-host-name"}, {}},
        {"request-three-is-longer", {"x", "y", "z"}, {"p", "q"}},
        {"", {}, {}},
    };
    std::vector<Bytes> wires;
    for (const auto &rec : records) {
        Job out;
        out.r.gkinfo = (gkInfo *)calloc(1, sizeof(gkInfo));
        out.r.gkinfo->flag = 1;
        out.r.gkinfo->reqId = strdup(rec.reqId);
        for (auto [names, count, list] : {std::tuple(&rec.vm, &out.r.gkinfo->numVmHosts, &out.r.gkinfo->vmHosts),
                                          std::tuple(&rec.other, &out.r.gkinfo->numOtherHosts,
                                                     &out.r.gkinfo->otherHosts)}) {
            *count = (int)names->size();
            *list = names->empty() ? nullptr : (char **)calloc(names->size(), sizeof(char *));
            for (size_t i = 0; i < names->size(); i++)
                (*list)[i] = strdup((*names)[i].c_str());
        }
        wires.push_back(encodeField(11, out));
    }
    Job in;
    for (int round = 0; round < 2; round++) {
        for (size_t k = 0; k < wires.size(); k++) {
            SCOPED_TRACE(k);
            ASSERT_TRUE(decodeField(11, wires[k], in));
            ASSERT_NE(in.r.gkinfo, nullptr);
            EXPECT_STREQ(in.r.gkinfo->reqId, records[k].reqId);
            ASSERT_EQ(in.r.gkinfo->numVmHosts, (int)records[k].vm.size());
            for (size_t i = 0; i < records[k].vm.size(); i++)
                EXPECT_STREQ(in.r.gkinfo->vmHosts[i], records[k].vm[i].c_str());
            ASSERT_EQ(in.r.gkinfo->numOtherHosts, (int)records[k].other.size());
            for (size_t i = 0; i < records[k].other.size(); i++)
                EXPECT_STREQ(in.r.gkinfo->otherHosts[i], records[k].other[i].c_str());
            EXPECT_EQ(encodeField(11, in), wires[k]);
        }
    }
}

namespace {

// An extended block written word by word in the engine's wire form, with
// only the fields it needs: the signal pairs and the GPU host's pairs are
// one block, and the tasks' GPU records are one record or one each, with
// a holder count of the peer's choosing.
Wire sharedExtBlock(int tasks, bool oneGpu, int ref)
{
    Wire w;
    // Metadata: ext, gpuJobData, host, task, GPU pointer, gpuData, keyVal.
    w.i(7);
    w.i(0).i(3).i(7).i(4).i(1).i(8).i(4).i(-1).i(9).i(4).i(6);
    w.i(1).i(2).i(0).i(4).i(-1).i(1).i(4).i(2);
    w.i(2).i(4).i(4).i(4).i(-1).i(5).i(4).i(3).i(6).i(4).i(-1).i(7).i(4).i(6);
    w.i(3).i(2).i(1).i(4).i(-1).i(2).i(4).i(4);
    w.i(4).i(1).i(0).i(4).i(5);
    w.i(5).i(2).i(0).i(4).i(-1).i(5).i(4).i(-1);
    w.i(6).i(2).i(0).i(-2).i(-1).i(1).i(-2).i(-1);
    // Blocks: header (id, entry, count, length), then the contents.
    w.i(0).i(0).i(1).i(12).i(1).i(1).i(10);
    w.i(1).i(1).i(1).i(8).i(1).i(2);
    w.i(2).i(2).i(1).i(16).i(tasks).i(3).i(1).i(10);
    w.i(3).i(3).i(tasks).i(8 * tasks);
    for (int t = 0; t < tasks; t++)
        w.i(1).i(4 + t);
    for (int t = 0; t < tasks; t++)
        w.i(4 + t).i(4).i(1).i(4).i(oneGpu ? 20 : 20 + t);
    for (int g = 0; g < (oneGpu ? 1 : tasks); g++)
        w.i(20 + g).i(5).i(1).i(8).i(g).i(ref);
    w.i(10).i(6).i(1).i(16).s("k").s("v");
    return w.i(-1).i(-1).i(-1).i(-1);
}

}  // namespace

// Decode, release pass, decode into the same reply, as the job query does:
// every block goes exactly once whatever two fields share it and whatever
// holder count the peer sent (ASan and LSan judge).
TEST(FieldQuery, SharedExtendedBlocksAreReleasedOnce)
{
    struct {
        int tasks;
        bool oneGpu;
        int ref;
    } cases[] = {{2, true, 1}, {1, true, 2}, {2, false, 0}, {2, true, 7}, {2, false, -3}};
    int ids[] = {94, 95};
    jobInfoQuery q = {2, ids, NULL, NULL};
    for (auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.tasks) + (c.oneGpu ? " tasks, one GPU, ref " : " tasks, ref ") +
                     std::to_string(c.ref));
        Bytes job = Wire().i(0).i(0).add(sharedExtBlock(c.tasks, c.oneGpu, c.ref)).bytes;
        Job in;
        jobInfoQueryReply qr = {&q, &in.r, NULL};
        for (int pass = 0; pass < 3; pass++) {
            ZORHeader h = hdrOf(35);
            u_int used;
            ASSERT_TRUE(decodeWith(xdr_jobInfoQueryReply, job, &qr, &h, &used));
            EXPECT_EQ(used, job.size());
            const extJobInfoEnt &ext = in.r.extJobInfoEnt;
            ASSERT_NE(ext.gpuAlloc, nullptr);
            ASSERT_EQ(ext.gpuAlloc->num_hosts, 1);
            const gpuJobHostData &host = ext.gpuAlloc->hData[0];
            ASSERT_EQ(ext.sigExt.numkvs, 1);
            EXPECT_EQ(ext.sigExt.kvs, host.kvs);
            EXPECT_STREQ(ext.sigExt.kvs[0].key, "k");
            ASSERT_EQ(host.num_task, c.tasks);
            EXPECT_EQ(host.tdata[0].gdata[0] == host.tdata[c.tasks - 1].gdata[0], c.oneGpu);
            if (pass == 1)
                continue;   // the next decode releases what this one left
            XDR f;
            xdrmem_create(&f, NULL, 0, XDR_FREE);
            for (const jobInfoReplyField &row : jobInfoReplyXdrFunc)
                row.codec(&f, &in.r, &h);
            EXPECT_TRUE(xdr_jobInfoQueryReply(&f, &qr, &h));
            xdr_destroy(&f);
            EXPECT_EQ(in.r.extJobInfoEnt.gpuAlloc, nullptr);
            EXPECT_EQ(in.r.extJobInfoEnt.sigExt.kvs, nullptr);
        }
    }
}

// A peer's extended block may carry a pair count without the pairs; the
// signal field cannot send such a count on, as nothing would follow it.
TEST(FieldTable, SignalPairCountWithoutPairsIsNotSent)
{
    Job j;
    bool_t ok = TRUE;
    for (int count : {1, -1}) {
        j.r.extJobInfoEnt.sigExt.numkvs = count;
        encodeField(95, j, 34, &ok);
        EXPECT_FALSE(ok) << count;
    }
    j.r.extJobInfoEnt.sigExt.numkvs = 0;
    EXPECT_EQ(encodeField(95, j, 34, &ok), Wire().i(0).bytes);
    EXPECT_TRUE(ok);
}

// From a peer below version 24 the whole submission record arrives in the
// element and writes into its fixed buffers; fields that replaced those
// buffers with texts of their own length on an earlier job must not be
// written past (ASan), and the lists it brings are not lost (LeakSanitizer).
TEST(FieldTable, FullSubmissionFormAfterOwnTexts)
{
    Job src;
    char *submitReq::*texts[] = {&submitReq::queue, &submitReq::command, &submitReq::jobName,
                                 &submitReq::preExecCmd, &submitReq::dependCond, &submitReq::timeEvent,
                                 &submitReq::resReq, &submitReq::mailUser, &submitReq::projectName,
                                 &submitReq::userGroup, &submitReq::exceptList, &submitReq::loginShell,
                                 &submitReq::schedHostType, &submitReq::rsvId, &submitReq::jobGroup,
                                 &submitReq::sla, &submitReq::extsched, &submitReq::warningAction,
                                 &submitReq::licenseProject, &submitReq::app, &submitReq::absPriority,
                                 &submitReq::postExecCmd, &submitReq::requeueEValues, &submitReq::notifyCmd,
                                 &submitReq::jobDescription, &submitReq::flow_id, &submitReq::subcwd,
                                 &submitReq::outdir, &submitReq::gdTmpls, &submitReq::gdVmActions,
                                 &submitReq::allocHostfilePath, &submitReq::dataGrp};
    for (auto m : texts)
        src.sub.*m = strdup("");
    char *submitReq::*buffers[] = {&submitReq::fromHost, &submitReq::jobFile, &submitReq::inFile,
                                   &submitReq::outFile, &submitReq::errFile, &submitReq::inFileSpool,
                                   &submitReq::commandSpool, &submitReq::hostSpec, &submitReq::cwd,
                                   &submitReq::subHomeDir, &submitReq::chkpntDir};
    for (auto m : buffers)
        src.sub.*m = (char *)calloc(1, SUBREQ_CHKPNTDIR_LEN);
    strcpy(src.sub.cwd, std::string(200, 'w').c_str());
    // The transfer files of each decode belong to the field: a later decode
    // and the release pass free them (LeakSanitizer).
    src.sub.nxf = 1;
    src.sub.xf = (xFile *)calloc(1, sizeof(xFile));
    src.sub.xf->subFn = strdup("in.dat");
    src.sub.xf->execFn = strdup("run.dat");
    ZORHeader v23 = hdrOf(23);
    Bytes whole = encodeWith(xdr_submitReq, &src.sub, &v23);
    ASSERT_FALSE(whole.empty());
    Wire inner;
    inner.bytes = whole;
    Bytes job = Wire().elem(inner).s("c").bytes;   // ids 3 and 18

    int ids[] = {3, 18};
    jobInfoQuery q = {2, ids, NULL, NULL};
    Job in;
    jobInfoQueryReply qr = {&q, &in.r, NULL};
    for (int k = 0; k < 3; k++) {
        ASSERT_TRUE(decodeWith(xdr_jobInfoQueryReply, job, &qr, &v23));
        EXPECT_STREQ(in.sub.cwd, "c");
        ASSERT_EQ(in.sub.nxf, 1);
        EXPECT_STREQ(in.sub.xf->execFn, "run.dat");
    }
}
