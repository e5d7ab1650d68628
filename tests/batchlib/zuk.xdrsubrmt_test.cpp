#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "alloc_fail.h"
#include "heap_in_use.h"
#include "submit_record.h"
#include "xdr_wire.h"
#include "zuk.xdrsub.h"

namespace {

using namespace submitrec;
using Bytes = std::vector<char>;
using Entries = std::vector<std::pair<int, std::string>>;

const int kOpt3 = 0x1 | 0x10 | 0x80 | 0x800 | SUBREQ_OPT3_NOTIFY_CMD | SUBREQ_OPT3_JOB_DESCRIPTION;

int limitOf(int i)
{
    return i % 3 == 0 ? -1 : i * 10;
}

// fullRecord() with what the forwarded form adds: the third option bits it
// tests, 64-bit limits and a second transfer file.
submitReq rmtRecord()
{
    submitReq r = fullRecord();
    r.options3 = kOpt3;
    for (int i = 0; i < ZUK_RLIM_NLIMITS; i++)
        r.rLimits64[i] = limitOf(i);
    r.xf = (xFile *)realloc(r.xf, 2 * sizeof(xFile));
    r.xf[1] = {dup("sf2"), dup("ef2"), 2};
    r.nxf = 2;
    return r;
}

void replace(char **member, const std::string &text)
{
    free(*member);
    *member = dup(text.c_str());
}

// Counts that a test may replace by a bad value.
enum Count { HOSTS, LIMITS, XFILES, AFS, SET, REQUEUE, POSTSET, OPAQUE, STIN };

// What differs from rmtRecord() in a wire: slot texts, set entries, counts.
struct Opts {
    std::string jobName = "job", inFile = "in", preExec = "pre", project = "proj", subFn0 = "sf", postExec = "post";
    std::vector<int> limits32;
    std::string limits64;
    Entries setHead;      // the pre-6.0 part's long texts, in wire order
    Entries extPairs = {{1090, "Y"}};
    Entries setTail;      // further entries a peer sends
    Entries postSet;
    std::map<Count, int> counts;

    Opts()
    {
        for (int i = 0; i < ZUK_RLIM_NLIMITS; i++) {
            limits32.push_back(limitOf(i));
            limits64 += std::to_string(limitOf(i)) + " ";
        }
    }
    int count(Count c, int value) const
    {
        auto it = counts.find(c);
        return it == counts.end() ? value : it->second;
    }
};

Wire entries(int count, const Entries &list)
{
    Wire w;
    w.i(count);
    for (auto &e : list)
        w.i(e.first).s(e.second);
    return w;
}

// The forwarded form of rmtRecord() written with libtirpc: as this
// library's encoder writes it at a version (every always-written item), or
// as a peer of that version does (nothing newer).
Wire rmtWire(int version, bool encoder, const Opts &o = Opts())
{
    auto sent = [&](int gate) { return encoder || version >= gate; };
    Wire w;
    w.i(0x11).s("normal").s("mem>1").i(2).s("hostF").s("done(1)").s(o.jobName).s("sleep 1").s("");
    w.s(o.inFile).s("out").s("err").s(o.preExec).s("hs");
    w.i(o.count(HOSTS, 2)).s("a1").s("a2");
    w.i(o.count(LIMITS, (int)o.limits32.size()));
    for (int v : o.limits32)
        w.i(v);
    w.i(1000).i(2000).i(3000).i(022).i(9).i(0).i(60);
    w.s("/ck").s("/home/u").s("/w");
    w.i(o.count(XFILES, 2));
    const std::string xfNames[2][2] = {{o.subFn0, "ef"}, {"sf2", "ef2"}};
    for (int k = 0; k < 2; k++) {
        Wire e;
        e.s(xfNames[k][0]).s(xfNames[k][1]).i(k + 1);
        if (version >= 17)
            e.i(0);   // the transfer file's own set
        w.elem(e);
    }
    w.i(o.count(AFS, 0));
    mailToRsvWire(w, version, encoder, o.project);
    // The extension part.
    if (sent(13))
        w.s("/g").s("USR1").i(30);
    if (sent(14))
        w.s("lp");
    if (sent(17))
        w.i(kOpt3).s("app");
    if (version >= 17) {
        Entries set = o.setHead;
        if (version >= 23) {
            set.insert(set.end(), {{24, "desc"}, {1086, o.limits64}});
            set.insert(set.end(), o.extPairs.begin(), o.extPairs.end());
        }
        set.insert(set.end(), o.setTail.begin(), o.setTail.end());
        w.add(entries(o.count(SET, (int)set.size()), set));
    }
    if (sent(19))
        w.s(o.postExec).i(100);
    if (sent(20))
        w.s("1").i(o.count(REQUEUE, 1)).elem(Wire().i(0).i(1).i(1)).i(10).i(20);
    if (version >= 21)
        w.add(entries(o.count(POSTSET, (int)o.postSet.size()), o.postSet));
    if (sent(21))
        w.s("notify");
    if (sent(25))
        w.i(4);
    if (version >= 26)
        w.i(o.count(OPAQUE, 2)).opaque("tk");
    if (sent(26))
        w.s("sub").s("od").s("gt").s("ga");
    if (sent(27))
        w.i(1).i(2).i(1).s("tcp");
    if (sent(30))
        w.i(o.count(STIN, 1)).elem(Wire().i(1).s("h").s("n").s("x").u64(5).i(6)).s("dg");
    return w;
}

std::string repeat(char c, size_t n)
{
    return std::string(n, c);
}

}  // namespace

TEST(SubmitReq4RmtCodec, EncodesEveryGateAsThePeerExpects)
{
    for (int version : {2, 3, 5, 8, 12, 13, 17, 19, 21, 23, 26, 30, 34}) {
        submitReq r = rmtRecord();
        ZORHeader h = hdrOf(version);
        EXPECT_EQ(encodeWith(xdr_submitReq4Rmt, &r, &h), rmtWire(version, true).bytes) << version;
        dispose(&r);
    }
}

TEST(SubmitReq4RmtCodec, DecodesEveryPeerVersionWithItsDefaults)
{
    for (int version : {2, 3, 4, 5, 8, 11, 12, 13, 14, 17, 19, 20, 21, 23, 25, 26, 27, 30, 34}) {
        SCOPED_TRACE(version);
        auto from = [&](int gate) { return version >= gate; };
        ZORHeader h = hdrOf(version);
        Bytes bytes = rmtWire(version, false).bytes;
        submitReq r = emptyRecord();
        u_int used = 0;
        ASSERT_TRUE(decodeWith(xdr_submitReq4Rmt, bytes, &r, &h, &used));
        EXPECT_EQ(used, bytes.size());

        EXPECT_EQ(r.options, 0x11);
        EXPECT_STREQ(r.resReq, "mem>1");
        EXPECT_STREQ(r.fromHost, "hostF");
        EXPECT_STREQ(r.jobName, "job");
        EXPECT_STREQ(r.preExecCmd, "pre");
        EXPECT_STREQ(r.hostSpec, "hs");
        ASSERT_EQ(r.numAskedHosts, 2);
        EXPECT_STREQ(r.askedHosts[1], "a2");
        EXPECT_EQ(r.chkpntPeriod, 60);
        EXPECT_STREQ(r.chkpntDir, "/ck");
        EXPECT_STREQ(r.subHomeDir, "/home/u");
        EXPECT_STREQ(r.cwd, "/w");
        ASSERT_EQ(r.nxf, 2);
        EXPECT_STREQ(r.xf[1].execFn, "ef2");
        for (int i = 0; i < ZUK_RLIM_NLIMITS; i++) {
            EXPECT_EQ(r.rLimits[i], limitOf(i));
            EXPECT_EQ(r.rLimits64[i], limitOf(i));
        }

        EXPECT_STREQ(r.mailUser, from(3) ? "m@x" : "");
        EXPECT_STREQ(r.projectName, from(3) ? "proj" : "");
        EXPECT_EQ(r.dulmPort, from(4) ? 7 : 0);
        EXPECT_EQ(r.maxNumProcessors, from(4) ? 4 : 2);
        EXPECT_STREQ(r.schedHostType, "");
        EXPECT_STREQ(r.userGroup, from(5) ? "ug" : "");
        EXPECT_EQ(r.options2, from(5) ? 0x22 : 0);
        EXPECT_STREQ(r.commandSpool, from(8) ? "cs" : "");
        EXPECT_EQ(r.userPriority, from(8) ? 5 : -1);
        EXPECT_STREQ(r.rsvId, from(11) ? "r1" : "");
        EXPECT_STREQ(r.sla, "");
        EXPECT_STREQ(r.extsched, "");
        // The version-13 items: a version-12 peer leaves them empty and -1.
        EXPECT_STREQ(r.jobGroup, from(13) ? "/g" : "");
        EXPECT_STREQ(r.warningAction, from(13) ? "USR1" : "");
        EXPECT_EQ(r.warningTimePeriod, from(13) ? 30 : -1);
        EXPECT_STREQ(r.licenseProject, from(14) ? "lp" : "");
        int opt3 = from(17) ? kOpt3 : 0;
        if (!from(21))
            opt3 &= ~SUBREQ_OPT3_NOTIFY_CMD;
        if (!from(23))
            opt3 &= ~SUBREQ_OPT3_JOB_DESCRIPTION;
        EXPECT_EQ(r.options3, opt3);
        EXPECT_STREQ(r.app, from(17) ? "app" : "");
        EXPECT_STREQ(r.jobDescription, from(23) ? "desc" : "");
        EXPECT_EQ(get_pairFromSubmit_ext(r.submitExt, 1090) != NULL, from(23));
        EXPECT_STREQ(r.postExecCmd, from(19) ? "post" : "");
        EXPECT_EQ(r.runtimeEstimation, from(19) ? 100 : -1);
        EXPECT_STREQ(r.requeueEValues, from(20) ? "1" : "");
        EXPECT_EQ(r.requeue.numExitValues, from(20) ? 1 : 0);
        EXPECT_EQ(r.initChkpntPeriod, from(20) ? 10 : 0);
        EXPECT_EQ(r.migThreshold, from(20) ? 20 : -1);
        EXPECT_STREQ(r.notifyCmd, from(21) ? "notify" : "");
        EXPECT_EQ(r.options4, from(25) ? 4 : 0);
        EXPECT_EQ(r.userTgt.len, from(26) ? 2 : 0);
        EXPECT_STREQ(r.subcwd, from(26) ? "sub" : "/w");
        EXPECT_STREQ(r.gdVmActions, from(26) ? "ga" : "");
        EXPECT_EQ(r.network.nProtocol, from(27) ? 1 : 0);
        EXPECT_EQ(r.nStinFile, from(30) ? 1 : 0);
        EXPECT_STREQ(r.dataGrp, from(30) ? "dg" : "");

        // Through the record and back: a newer peer gets the same bytes, and
        // what any peer sent survives a second trip.
        ZORHeader h34 = hdrOf(34);
        Bytes again = encodeWith(xdr_submitReq4Rmt, &r, &h34);
        if (from(30)) {
            EXPECT_EQ(again, bytes);
        }
        submitReq back = emptyRecord();
        ASSERT_TRUE(decodeWith(xdr_submitReq4Rmt, again, &back, &h34));
        EXPECT_STREQ(back.projectName, r.projectName);
        EXPECT_EQ(back.warningTimePeriod, r.warningTimePeriod);
        EXPECT_EQ(back.runtimeEstimation, r.runtimeEstimation);
        EXPECT_STREQ(back.jobDescription, r.jobDescription);
        EXPECT_EQ(back.nStinFile, r.nStinFile);
        dispose(&back);
        dispose(&r);
    }
}

TEST(SubmitReq4RmtCodec, LongTextsTravelInTheSets)
{
    submitReq r = rmtRecord();
    std::string in300 = repeat('i', 300), job300 = repeat('j', 300), sub300 = repeat('s', 300);
    std::string pre600 = repeat('p', 600), post600 = repeat('q', 600), project = repeat('P', 70);
    free(r.inFile);
    r.inFile = buffer(in300.c_str(), 512);
    replace(&r.jobName, job300);
    replace(&r.preExecCmd, pre600);
    replace(&r.postExecCmd, post600);
    replace(&r.xf[0].subFn, sub300);
    replace(&r.projectName, project);
    add_pair2submit_ext(&r.submitExt, SUBREQ_ID_PROJECT, project.c_str());

    Opts o;
    o.jobName = o.inFile = o.preExec = o.subFn0 = o.postExec = "";
    o.project = project.substr(0, 59);
    o.setHead = {{11, job300}, {1, in300}, {16, pre600}, {8, "0 " + sub300}};
    o.extPairs = {{1090, "Y"}, {1062, project}};
    o.postSet = {{15, post600}};
    for (int version : {17, 21, 34}) {
        SCOPED_TRACE(version);
        ZORHeader h = hdrOf(version);
        Bytes bytes = encodeWith(xdr_submitReq4Rmt, &r, &h);
        EXPECT_EQ(bytes, rmtWire(version, true, o).bytes);

        submitReq back = emptyRecord();
        ASSERT_TRUE(decodeWith(xdr_submitReq4Rmt, bytes, &back, &h));
        EXPECT_EQ(std::string(back.inFile), in300);
        EXPECT_EQ(std::string(back.jobName), job300);
        EXPECT_EQ(std::string(back.preExecCmd), pre600);
        EXPECT_EQ(std::string(back.xf[0].subFn), sub300);
        // Below 21 the post-execution command's own set does not travel;
        // below 23 the project name's whole form does not.
        EXPECT_EQ(std::string(back.postExecCmd), version >= 21 ? post600 : "");
        EXPECT_EQ(std::string(back.projectName), version >= 23 ? project : project.substr(0, 59));
        dispose(&back);
    }
    dispose(&r);

    // With entries 24, 1086 and 1090 in the set, 38 more pairs do not fit.
    submitReq full = rmtRecord();
    for (int i = 0; i < 38; i++)
        add_pair2submit_ext(&full.submitExt, 2000 + i, "v");
    ZORHeader h = hdrOf(34);
    bool_t ok;
    encodeWith(xdr_submitReq4Rmt, &full, &h, &ok);
    EXPECT_FALSE(ok);
    dispose(&full);
}

TEST(SubmitReq4RmtCodec, LimitsBeyond32BitsTravelAsText)
{
    submitReq r = rmtRecord();
    r.rLimits64[1] = 1LL << 33;
    Opts o;
    o.limits32[1] = -1;
    o.limits64 = "-1 8589934592 20 -1 40 50 -1 70 80 -1 100 110 ";
    ZORHeader h23 = hdrOf(23);
    Bytes bytes = encodeWith(xdr_submitReq4Rmt, &r, &h23);
    EXPECT_EQ(bytes, rmtWire(23, true, o).bytes);
    submitReq back = emptyRecord();
    ASSERT_TRUE(decodeWith(xdr_submitReq4Rmt, bytes, &back, &h23));
    EXPECT_EQ(back.rLimits[1], -1);
    EXPECT_EQ(back.rLimits64[1], 1LL << 33);
    EXPECT_EQ(back.rLimits64[2], 20);
    dispose(&back);

    // An older peer gets only the 32-bit -1.
    ZORHeader h22 = hdrOf(22);
    bytes = encodeWith(xdr_submitReq4Rmt, &r, &h22);
    EXPECT_EQ(bytes, rmtWire(22, true, o).bytes);
    back = emptyRecord();
    ASSERT_TRUE(decodeWith(xdr_submitReq4Rmt, bytes, &back, &h22));
    EXPECT_EQ(back.rLimits64[1], -1);
    dispose(&back);
    dispose(&r);

    // Longer lists lose their tail, shorter ones leave -1.
    for (size_t n : {13u, 10u}) {
        Opts other;
        other.limits32.assign(n, 7);
        ZORHeader h = hdrOf(34);
        submitReq s = emptyRecord();
        ASSERT_TRUE(decodeWith(xdr_submitReq4Rmt, rmtWire(34, false, other).bytes, &s, &h)) << n;
        for (int i = 0; i < ZUK_RLIM_NLIMITS; i++)
            EXPECT_EQ(s.rLimits[i], (size_t)i < n ? 7 : -1) << n << " slot " << i;
        dispose(&s);
    }
}

TEST(SubmitReq4RmtCodec, SetEntriesAreAppliedOrDropped)
{
    Opts o;
    o.setTail = {{5000, "dropped"}, {8, "5 far"},       {9, "1 exec-two"}, {23, "long group"},
                 {1008, "not kept"}, {1109, "kept"},    {22, "/ckdir"},    {16, "pre-long"},
                 {15, "wrong set"}, {1062, "bigproj"}, {12, "/spool/in"}};
    o.postSet = {{15, "post-long"}, {4, "/elsewhere"}};
    ZORHeader h = hdrOf(34);
    submitReq r = emptyRecord();
    ASSERT_TRUE(decodeWith(xdr_submitReq4Rmt, rmtWire(34, false, o).bytes, &r, &h));
    EXPECT_STREQ(r.xf[0].subFn, "sf");
    EXPECT_STREQ(r.xf[1].subFn, "sf2");
    EXPECT_STREQ(r.xf[1].execFn, "exec-two");
    EXPECT_STREQ(r.userGroup, "ug");
    EXPECT_EQ(get_pairFromSubmit_ext(r.submitExt, 5000), nullptr);
    EXPECT_EQ(get_pairFromSubmit_ext(r.submitExt, 1008), nullptr);
    EXPECT_STREQ(get_pairFromSubmit_ext(r.submitExt, 1109), "kept");
    EXPECT_STREQ(get_pairFromSubmit_ext(r.submitExt, 1062), "bigproj");
    EXPECT_STREQ(r.projectName, "bigproj");
    EXPECT_STREQ(r.chkpntDir, "/ckdir");
    EXPECT_STREQ(r.preExecCmd, "pre-long");
    EXPECT_STREQ(r.postExecCmd, "post-long");
    EXPECT_STREQ(r.inFileSpool, "/spool/in");
    EXPECT_STREQ(r.cwd, "/w");
    dispose(&r);
}

// A failed decode leaves nothing allocated behind, whatever it failed on.
TEST(SubmitReq4RmtCodec, RefusedInputReleasesEverything)
{
    if (!heapCountIsExact)
        GTEST_SKIP() << heapCountNotExact;
    ZORHeader h = hdrOf(34);
    // Only the buffers are left to the caller; a set entry may have taken
    // the place of one.
    auto refused = [&](const Bytes &bytes, const std::string &what) {
        size_t before = heapInUse();
        submitReq r = emptyRecord();
        EXPECT_FALSE(decodeWith(xdr_submitReq4Rmt, bytes, &r, &h)) << what;
        freeBuffers(&r);
        EXPECT_EQ(heapInUse(), before) << what;
    };
    const struct {
        Count count;
        int value;
    } bad[] = {
        {HOSTS, -1},  {HOSTS, 1 << 30}, {LIMITS, -1},  {LIMITS, 1 << 30}, {XFILES, -1},    {XFILES, 1 << 30},
        {AFS, -1},    {AFS, 1 << 30},   {SET, -1},     {SET, 41},         {REQUEUE, -1},   {REQUEUE, 1 << 30},
        {POSTSET, -1}, {POSTSET, 41},   {OPAQUE, -1},  {OPAQUE, 1 << 30}, {STIN, -1},      {STIN, 1 << 30},
    };
    for (const auto &b : bad) {
        Opts o;
        o.setTail = {{1, repeat('i', 300)}, {1090, "Y"}};
        o.counts[b.count] = b.value;
        refused(rmtWire(34, false, o).bytes, "count " + std::to_string(b.count) + " = " + std::to_string(b.value));
    }
    // Every truncation of a message with long texts and pairs.
    Opts o;
    o.setTail = {{1, repeat('i', 300)}, {8, "1 " + repeat('s', 300)}, {1109, "v"}};
    o.postSet = {{15, "post-long"}};
    Bytes whole = rmtWire(34, false, o).bytes;
    for (size_t cut = 0; cut < whole.size(); cut += 4)
        refused(Bytes(whole.begin(), whole.begin() + cut), "cut at " + std::to_string(cut));

    // A record without its buffers cannot be decoded into.
    submitReq none = {};
    EXPECT_FALSE(decodeWith(xdr_submitReq4Rmt, whole, &none, &h));
}

TEST(SubmitReq4RmtCodec, AllocationFailuresReleaseEverything)
{
    if (!heapCountIsExact)
        GTEST_SKIP() << heapCountNotExact;
    Opts o;
    o.setTail = {{1, repeat('i', 300)}, {8, "1 " + repeat('s', 300)}, {1109, "v"}, {1062, "bigproj"}};
    o.postSet = {{15, "post-long"}};
    Bytes bytes = rmtWire(34, false, o).bytes;
    ZORHeader h = hdrOf(34);
    long total = allocfail::eachFailure(
        [&] {
            size_t before = heapInUse();
            submitReq r;
            {
                allocfail::Paused setUp;
                r = emptyRecord();
            }
            if (decodeWith(xdr_submitReq4Rmt, bytes, &r, &h))
                freeWith(xdr_submitReq4Rmt, &r, &h);
            freeBuffers(&r);
            EXPECT_EQ(heapInUse(), before);
        },
        [](long) {});
    EXPECT_GT(total, 20);
}
