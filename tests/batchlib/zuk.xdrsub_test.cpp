#include <gtest/gtest.h>

#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "submit_record.h"
#include "xdr_wire.h"
#include "zuk.xdrsub.h"

namespace {

using namespace submitrec;
using Bytes = std::vector<char>;

// The bytes of fullRecord() as the table of members orders them: as this
// library's encoder writes them at a header version (every always-written
// field), or as a peer of that version writes them (nothing newer).
Wire fullWire(int version, bool encoder, std::vector<std::pair<int, std::string>> extraSet = {},
              int daemonVersion = -1)
{
    auto sent = [&](int gate) { return encoder || version >= gate; };
    Wire w;
    w.i(0x11).s("normal").s("mem>1").i(2).s("hostF").s("done(1)").s("job").s("sleep 1").s("");
    w.s("in").s("out").s("err").s("pre").s("hs");
    w.i(2).s("a1").s("a2");
    w.i(12);
    for (int i = 0; i < 12; i++)
        w.i(i % 3 == 0 ? -1 : i * 10);
    w.i(1000).i(2000).i(3000).i(022).i(9).i(0).i(60);
    // An encoder orders the two directories by the daemon's version.
    bool homeFirst = encoder ? !(daemonVersion >= 1 && daemonVersion <= 20) : version >= 21;
    if (homeFirst)
        w.s("/home/u").s("/ck");
    else
        w.s("/ck").s("/home/u");
    w.s("/w");
    Wire xf;
    xf.s("sf").s("ef").i(1);
    if (version >= 17)
        xf.i(0);
    w.i(1).elem(xf);
    w.i(0);   // no AFS tokens
    mailToRsvWire(w, version, encoder);
    if (sent(13))
        w.s("/g").s("sla").s("es").s("USR1").i(30);
    if (sent(14))
        w.s("lp");
    if (version >= 17)
        w.i(3).opaque("abc");
    if (sent(17))
        w.i(SUBREQ_OPT3_NOTIFY_CMD | SUBREQ_OPT3_JOB_DESCRIPTION).s("app");
    if (version >= 17) {
        std::vector<std::pair<int, std::string>> set = extraSet;
        if (version >= 23) {
            std::string limits;
            for (int i = 0; i < 12; i++)
                limits += "-1 ";
            set.insert(set.end(), {{24, "desc"}, {1086, limits}, {1090, "Y"}});
        }
        w.i((int)set.size());
        for (auto &e : set)
            w.i(e.first).s(e.second);
    }
    if (sent(18))
        w.s("ap");
    if (sent(19))
        w.s("post").i(100);
    if (sent(20))
        w.s("1").i(1).elem(Wire().i(0).i(1).i(1)).i(10).i(20);
    if (sent(21))
        w.s("notify");
    if (sent(25))
        w.i(4);
    if (sent(26))
        w.i(1).s("c1").s("fl");
    if (version >= 26)
        w.i(2).opaque("tk");
    if (sent(26))
        w.s("sub").s("od").s("gt").s("ga");
    if (sent(27))
        w.i(1).i(2).i(1).s("tcp");
    if (sent(30)) {
        w.s("ahp").elem(Wire().i(1).s("ah").i(3));
        w.i(1).elem(Wire().i(1).s("h").s("n").s("x").u64(5).i(6)).s("dg");
    }
    if (version >= 34)
        w.i(1).s("x1");
    return w;
}

}  // namespace

TEST(SubmitReqCodec, EncodesTheMemberTableAtEveryGate)
{
    for (int version : {2, 7, 16, 17, 20, 21, 23, 26, 30, 33, 34, 35}) {
        submitReq r = fullRecord();
        ZORHeader h = hdrOf(version);
        Bytes bytes = encodeWith(xdr_submitReq, &r, &h);
        EXPECT_EQ(bytes, fullWire(version, true).bytes) << "version " << version;
        EXPECT_EQ((h.reserved0 & SUBREQ_HDR_EXT_BLOCK) != 0, version == 34) << version;
        EXPECT_GE(xdrSubReqSize(&r) + xdrIdVarStrSubSize(&r), (int)bytes.size()) << version;
        dispose(&r);
    }
    for (int daemon : {20, 21}) {
        submitReq r = fullRecord();
        ZORHeader h = hdrOf(34);
        kvdClientHdrVersion = daemon;
        Bytes bytes = encodeWith(xdr_submitReq, &r, &h);
        kvdClientHdrVersion = -1;
        EXPECT_EQ(bytes, fullWire(34, true, {}, daemon).bytes) << daemon;
        dispose(&r);
    }
}

TEST(SubmitReqCodec, DecodesEveryPeerVersionWithItsDefaults)
{
    for (int version : {2, 4, 7, 16, 20, 21, 23, 26, 30, 34, 35}) {
        SCOPED_TRACE(version);
        ZORHeader h = hdrOf(version, SUBREQ_HDR_EXT_BLOCK);
        Bytes bytes = fullWire(version, false).bytes;
        submitReq r = emptyRecord();
        u_int used = 0;
        ASSERT_TRUE(decodeWith(xdr_submitReq, bytes, &r, &h, &used));
        EXPECT_EQ(used, bytes.size());

        EXPECT_STREQ(r.queue, "normal");
        EXPECT_STREQ(r.fromHost, "hostF");
        EXPECT_STREQ(r.errFile, "err");
        EXPECT_STREQ(r.subHomeDir, "/home/u");
        EXPECT_STREQ(r.chkpntDir, "/ck");
        ASSERT_EQ(r.numAskedHosts, 2);
        EXPECT_STREQ(r.askedHosts[1], "a2");
        EXPECT_EQ(r.rLimits[4], 40);
        EXPECT_EQ(r.rLimits[9], -1);
        EXPECT_EQ(r.termTime, 3000);
        ASSERT_EQ(r.nxf, 1);
        EXPECT_STREQ(r.xf[0].execFn, "ef");
        for (int i = 0; i < ZUK_RLIM_NLIMITS; i++)
            EXPECT_EQ(r.rLimits64[i], -1);

        EXPECT_STREQ(r.projectName, version >= 3 ? "proj" : "");
        EXPECT_EQ(r.maxNumProcessors, version >= 4 ? 4 : 2);
        EXPECT_STREQ(r.userGroup, version >= 5 ? "ug" : "");
        EXPECT_STREQ(r.inFileSpool, version >= 8 ? "is" : "");
        EXPECT_EQ(r.userPriority, version >= 8 ? 5 : -1);
        EXPECT_EQ(r.warningTimePeriod, version >= 13 ? 30 : -1);
        EXPECT_EQ(r.jobFileData.len, version >= 17 ? 3 : 0);
        EXPECT_STREQ(r.app, version >= 17 ? "app" : "");
        EXPECT_STREQ(r.jobDescription, version >= 23 ? "desc" : "");
        EXPECT_EQ(get_pairFromSubmit_ext(r.submitExt, 1090) != NULL, version >= 23);
        EXPECT_EQ(r.runtimeEstimation, version >= 19 ? 100 : -1);
        EXPECT_EQ(r.migThreshold, version >= 20 ? 20 : -1);
        EXPECT_STREQ(r.notifyCmd, version >= 21 ? "notify" : "");
        // Older peers lose the notify-command bit below 21 and the description bit below 23.
        int opt3 = (version >= 21 ? SUBREQ_OPT3_NOTIFY_CMD : 0) | (version >= 23 ? SUBREQ_OPT3_JOB_DESCRIPTION : 0);
        EXPECT_EQ(r.options3, opt3);
        EXPECT_EQ(r.options4, version >= 25 ? 4 : 0);
        EXPECT_EQ(r.numAskedClusters, version >= 26 ? 1 : 0);
        EXPECT_STREQ(r.subcwd, version >= 26 ? "sub" : "/w");
        EXPECT_EQ(r.userTgt.len, version >= 26 ? 2 : 0);
        EXPECT_EQ(r.network.nProtocol, version >= 27 ? 1 : 0);
        EXPECT_EQ(r.allocHosts != NULL, version >= 30);
        EXPECT_EQ(r.nStinFile, version >= 30 ? 1 : 0);
        EXPECT_STREQ(r.dataGrp, version >= 30 ? "dg" : "");
        EXPECT_EQ(r.numExcludeUsrGroups, version >= 34 ? 1 : 0);

        // What was decoded encodes again to the same bytes at the same version.
        if (version >= 34) {
            ZORHeader eh = hdrOf(version);
            EXPECT_EQ(encodeWith(xdr_submitReq, &r, &eh), bytes);
        }
        dispose(&r);
    }
}

// A job query decodes reply after reply into one record, keeping its string
// buffers: an older peer's reply must still leave the newer texts at their
// defaults, and a longer text must not be cut to an old buffer.
TEST(SubmitReqCodec, OneRecordDecodesNewerAndOlderPeersInTurn)
{
    submitReq r = emptyRecord();
    for (int version : {35, 2, 35, 16}) {
        SCOPED_TRACE(version);
        ZORHeader h = hdrOf(version, SUBREQ_HDR_EXT_BLOCK);
        Bytes bytes = fullWire(version, false).bytes;
        // The lists the record's owner releases, as the job reply does.
        releaseSubmitReqOwnerLists_(&r);
        ASSERT_TRUE(decodeWith(xdr_submitReq, bytes, &r, &h, nullptr));
        EXPECT_STREQ(r.queue, "normal");
        EXPECT_STREQ(r.projectName, version >= 3 ? "proj" : "");
        EXPECT_STREQ(r.app, version >= 17 ? "app" : "");
        EXPECT_STREQ(r.notifyCmd, version >= 21 ? "notify" : "");
        EXPECT_STREQ(r.subcwd, version >= 26 ? "sub" : "/w");
        EXPECT_STREQ(r.dataGrp, version >= 30 ? "dg" : "");
        EXPECT_STREQ(r.jobDescription, version >= 23 ? "desc" : "");
    }
    dispose(&r);
}

namespace {

// A memory stream whose operations are a copy of its own: the same bytes,
// but every word goes through the system's XDR primitives, none straight
// from the buffer.
bool_t decodeThroughOps(const Bytes &bytes, submitReq *r, ZORHeader *h)
{
    Bytes copy(bytes);
    XDR x;
    xdrmem_create(&x, copy.data(), (u_int)copy.size(), XDR_DECODE);
    std::remove_cv_t<std::remove_pointer_t<decltype(x.x_ops)>> ops = *x.x_ops;
    x.x_ops = &ops;
    bool_t ok = xdr_submitReq(&x, r, h);
    bool_t whole = xdr_getpos(&x) == copy.size();
    xdr_destroy(&x);
    return ok && whole;
}

// The message a decode in place leaves its texts in, as the job query's
// reader keeps it until the next read, and the reader's marks of the
// record.
struct KeptMessage {
    std::vector<char> bytes;
    xdrKeptMsg_ msg = {};
    inPlaceMarks_ marks = {};
    bool holds(const char *text) const { return xdrInKept_(&msg, text); }
};

// Decodes bytes into r in place, as the job query's reader does: the
// texts of the message before are passed over first (the old message
// overwritten: they may only be told by address).
bool_t decodeInPlace(const Bytes &bytes, KeptMessage *kept, submitReq *r, ZORHeader *h, bool pass = true)
{
    if (pass)
        dropSubmitTexts_(r, &kept->msg, &kept->marks);
    releaseSubmitReqOwnerLists_(r);
    std::fill(kept->bytes.begin(), kept->bytes.end(), '\x5a');
    kept->bytes.assign(bytes.begin(), bytes.end());
    kept->msg = {kept->bytes.data(), kept->bytes.size(), nullptr};
    XDR x;
    xdrmem_create(&x, kept->bytes.data(), (u_int)kept->bytes.size(), XDR_DECODE);
    xdrMemIn_ m = xdrMemIn(&x, &kept->msg);
    bool_t ok = decodeSubmitInPlace_(m, r, h, &kept->marks);
    xdrMemSync_(m);
    xdr_destroy(&x);
    return ok;
}

Bytes reencoded(submitReq *r)
{
    ZORHeader h = hdrOf(35);
    return encodeWith(xdr_submitReq, r, &h);
}

}  // namespace

TEST(SubmitReqCodec, BufferAndPrimitivesDecodeTheSameRecordAtEveryGate)
{
    for (int version : {2, 3, 4, 5, 8, 11, 13, 14, 17, 18, 19, 20, 21, 23, 25, 26, 27, 30, 34, 35}) {
        SCOPED_TRACE(version);
        Bytes bytes = fullWire(version, false).bytes;
        submitReq fast = emptyRecord(), slow = emptyRecord();
        ZORHeader hf = hdrOf(version, SUBREQ_HDR_EXT_BLOCK), hs = hf;
        ASSERT_TRUE(decodeWith(xdr_submitReq, bytes, &fast, &hf));
        ASSERT_TRUE(decodeThroughOps(bytes, &slow, &hs));
        // Every member, defaults included, as the newest peer is sent it.
        Bytes a = reencoded(&fast);
        EXPECT_FALSE(a.empty());
        EXPECT_EQ(a, reencoded(&slow));
        EXPECT_EQ(memcmp(fast.rLimits64, slow.rLimits64, sizeof fast.rLimits64), 0);
        dispose(&fast);
        dispose(&slow);
    }
}

// Record after record into one record with the texts left in the message:
// each must decode as into a fresh record, its travelling texts in the
// message, and what an earlier record allocated (an older peer's defaults,
// set entries) must go with the next decode, also one that fails; the leak
// checker sees any that stays.
TEST(SubmitReqCodec, DecodesInPlaceRecordAfterRecord)
{
    const std::vector<std::pair<int, std::string>> entries = {{SUBREQ_ID_JOBNAME, "set job"},
                                                              {SUBREQ_ID_PROJECT, "p2"}};
    struct Step {
        int version;
        bool withEntries;
    } steps[] = {{35, false}, {2, false}, {35, true}, {16, false}, {23, true}, {35, false}, {30, false}};
    submitReq over = emptyRecord();
    KeptMessage kept;
    for (const Step &st : steps) {
        SCOPED_TRACE(st.version);
        Bytes bytes = fullWire(st.version, false, st.withEntries ? entries : decltype(entries){}).bytes;
        ZORHeader h = hdrOf(st.version, SUBREQ_HDR_EXT_BLOCK), fh = h;
        ASSERT_TRUE(decodeInPlace(bytes, &kept, &over, &h));
        submitReq fresh = emptyRecord();
        ASSERT_TRUE(decodeWith(xdr_submitReq, bytes, &fresh, &fh));
        EXPECT_EQ(reencoded(&over), reencoded(&fresh));
        EXPECT_TRUE(kept.holds(over.queue));
        EXPECT_EQ(kept.holds(over.app), st.version >= 17);
        EXPECT_EQ(kept.holds(over.jobName), !st.withEntries);
        EXPECT_STREQ(over.jobDescription, st.version >= 23 ? "desc" : "");
        dispose(&fresh);
    }
    // Every truncation of a record after one that allocated its defaults.
    Bytes whole = fullWire(35, false).bytes;
    for (size_t cut = 0; cut < whole.size(); cut += 4) {
        SCOPED_TRACE(cut);
        ZORHeader old = hdrOf(2), h = hdrOf(35);
        ASSERT_TRUE(decodeInPlace(fullWire(2, false).bytes, &kept, &over, &old));
        EXPECT_FALSE(decodeInPlace(Bytes(whole.begin(), whole.begin() + cut), &kept, &over, &h));
    }
    dropSubmitTexts_(&over, &kept.msg, &kept.marks);
    dispose(&over);
}

// The pass that forgets a record's texts in the last message frees its own
// too, so that the decode in place after it writes each text with no
// release of its own. A decode in place that no pass preceded (the record
// decoded by copy before, never passed) releases the texts itself: each
// road must decode as into a fresh record, and the leak checker sees any
// text that stays.
TEST(SubmitReqCodec, InPlaceDecodeReleasesWhatThePassDidNot)
{
    const Bytes older = fullWire(2, false).bytes, newer = fullWire(35, false).bytes;
    for (bool pass : {false, true}) {
        SCOPED_TRACE(pass ? "pass" : "no pass");
        submitReq r = emptyRecord();
        KeptMessage kept;
        ZORHeader old = hdrOf(2), h = hdrOf(35, SUBREQ_HDR_EXT_BLOCK), fh = h;
        // Its older peer's defaults are texts of the record's own.
        ASSERT_TRUE(decodeWith(xdr_submitReq, older, &r, &old));
        ASSERT_FALSE(kept.holds(r.mailUser));
        ASSERT_TRUE(decodeInPlace(newer, &kept, &r, &h, pass));
        EXPECT_TRUE(kept.holds(r.mailUser));
        submitReq fresh = emptyRecord();
        ASSERT_TRUE(decodeWith(xdr_submitReq, newer, &fresh, &fh));
        EXPECT_EQ(reencoded(&r), reencoded(&fresh));
        dispose(&fresh);
        dropSubmitTexts_(&r, &kept.msg, &kept.marks);
        dispose(&r);
    }
}

TEST(SubmitReqCodec, ExtensionBlockNeedsTheFlagAtVersion34)
{
    ZORHeader h = hdrOf(34);
    Bytes bytes = fullWire(34, false).bytes;
    bytes.resize(bytes.size() - 12);   // the sender left the block out
    submitReq r = emptyRecord();
    u_int used = 0;
    ASSERT_TRUE(decodeWith(xdr_submitReq, bytes, &r, &h, &used));
    EXPECT_EQ(used, bytes.size());
    EXPECT_EQ(r.numExcludeUsrGroups, 0);
    EXPECT_EQ(r.excludeUsrGroups, nullptr);
    dispose(&r);
}

TEST(SubmitReqCodec, LongTextsTravelInTheSetAndBuffersKeepTheirSize)
{
    std::string longIn(300, 'i');
    std::string inline255(255, 'j');
    submitReq r = fullRecord();
    free(r.inFile);
    r.inFile = buffer(longIn.c_str(), 512);
    strcpy(r.outFile, inline255.c_str());
    ZORHeader h = hdrOf(34);
    Bytes bytes = encodeWith(xdr_submitReq, &r, &h);
    ASSERT_FALSE(bytes.empty());
    EXPECT_GE(xdrSubReqSize(&r) + xdrIdVarStrSubSize(&r), (int)bytes.size());

    submitReq back = emptyRecord();
    ASSERT_TRUE(decodeWith(xdr_submitReq, bytes, &back, &h));
    EXPECT_EQ(std::string(back.inFile), longIn);
    EXPECT_EQ(std::string(back.outFile), inline255);

    // Decoding again into the same record writes a full inline name into the
    // member the set entry replaced.
    free(r.inFile);
    r.inFile = buffer(inline255.c_str());
    Bytes again = encodeWith(xdr_submitReq, &r, &h);
    releaseOwnerLists(&back);
    ASSERT_TRUE(decodeWith(xdr_submitReq, again, &back, &h));
    EXPECT_EQ(std::string(back.inFile), inline255);
    dispose(&back);
    dispose(&r);

    // Encoding a 256-character name without a long form fails.
    submitReq bad = fullRecord();
    memset(bad.hostSpec, 'h', SUBREQ_BUF_LEN - 1);
    bool_t ok;
    encodeWith(xdr_submitReq, &bad, &h, &ok);
    EXPECT_TRUE(ok);   // 255 characters fit
    free(bad.hostSpec);
    bad.hostSpec = buffer(std::string(256, 'h').c_str(), 512);
    encodeWith(xdr_submitReq, &bad, &h, &ok);
    EXPECT_FALSE(ok);
    dispose(&bad);
}

TEST(SubmitReqCodec, SetEntriesAreDispatchedById)
{
    std::string limits = "1 -2 3000000000000";
    ZORHeader h = hdrOf(22);   // no entries of our own below 23
    std::vector<std::pair<int, std::string>> set = {
        {8, "0 a b"}, {9, "7 ignored"}, {5000, "dropped"}, {1090, "Y"}, {1062, "bigproj"},
        {10, "long command"}, {22, "/ckdir"}, {1086, limits}, {4, "/cwd/x"},
    };
    Bytes bytes = fullWire(22, false, set).bytes;
    submitReq r = emptyRecord();
    ASSERT_TRUE(decodeWith(xdr_submitReq, bytes, &r, &h));
    EXPECT_STREQ(r.xf[0].subFn, "a b");
    EXPECT_STREQ(r.xf[0].execFn, "ef");
    EXPECT_STREQ(get_pairFromSubmit_ext(r.submitExt, 1090), "Y");
    EXPECT_EQ(get_pairFromSubmit_ext(r.submitExt, 5000), nullptr);
    EXPECT_STREQ(get_pairFromSubmit_ext(r.submitExt, 1062), "bigproj");
    EXPECT_STREQ(r.projectName, "bigproj");
    EXPECT_STREQ(r.command, "long command");
    EXPECT_STREQ(r.chkpntDir, "/ckdir");
    EXPECT_STREQ(r.cwd, "/cwd/x");
    EXPECT_EQ(r.rLimits64[0], 1);
    EXPECT_EQ(r.rLimits64[1], -2);
    EXPECT_EQ(r.rLimits64[2], 3000000000000LL);
    EXPECT_EQ(r.rLimits64[3], -1);
    dispose(&r);
}

TEST(SubmitReqCodec, LimitListsOfOtherLengths)
{
    for (int count : {13, 10, -3}) {
        Wire w = fullWire(34, false);
        // Rebuild the limit list: it starts after the asked hosts.
        Wire head;
        head.i(0x11).s("normal").s("mem>1").i(2).s("hostF").s("done(1)").s("job").s("sleep 1").s("");
        head.s("in").s("out").s("err").s("pre").s("hs").i(2).s("a1").s("a2");
        size_t at = head.bytes.size();
        Bytes tail(w.bytes.begin() + at + 13 * 4, w.bytes.end());
        Wire list;
        list.i(count);
        for (int i = 0; i < count; i++)
            list.i(100 + i);
        Bytes bytes = head.bytes;
        bytes.insert(bytes.end(), list.bytes.begin(), list.bytes.end());
        bytes.insert(bytes.end(), tail.begin(), tail.end());

        ZORHeader h = hdrOf(34, SUBREQ_HDR_EXT_BLOCK);
        submitReq r = emptyRecord();
        ASSERT_TRUE(decodeWith(xdr_submitReq, bytes, &r, &h)) << count;
        for (int i = 0; i < ZUK_RLIM_NLIMITS; i++)
            EXPECT_EQ(r.rLimits[i], i < count ? 100 + i : -1) << count << " slot " << i;
        EXPECT_STREQ(r.dataGrp, "dg");
        dispose(&r);
    }
}

TEST(SubmitReqCodec, RefusesBadInputAndFullSets)
{
    ZORHeader h = hdrOf(34, SUBREQ_HDR_EXT_BLOCK);
    Bytes bytes = fullWire(34, false).bytes;
    // Every truncation fails cleanly; the sanitizers check what it leaves.
    for (size_t cut = 0; cut < bytes.size(); cut += 4) {
        Bytes part(bytes.begin(), bytes.begin() + cut);
        submitReq r = emptyRecord();
        EXPECT_FALSE(decodeWith(xdr_submitReq, part, &r, &h)) << cut;
        dispose(&r);
    }
    // A huge asked-host count is refused before allocating.
    Wire w;
    w.i(0).s("q").s("").i(1).s("").s("").s("").s("").s("").s("").s("").s("").s("").s("").i(1 << 30);
    submitReq r = emptyRecord();
    EXPECT_FALSE(decodeWith(xdr_submitReq, w.bytes, &r, &h));
    dispose(&r);

    // With entries 24 and 1086 in the set, 39 more pairs do not fit.
    submitReq full = fullRecord();
    for (int i = 0; i < 39; i++)
        add_pair2submit_ext(&full.submitExt, 2000 + i, "v");
    bool_t ok;
    encodeWith(xdr_submitReq, &full, &h, &ok);
    EXPECT_FALSE(ok);
    dispose(&full);

    // A record without its buffers cannot be decoded into.
    submitReq none = {};
    EXPECT_FALSE(decodeWith(xdr_submitReq, bytes, &none, &h));
}

TEST(SubmitReqCodec, EstimatesBoundRandomRecords)
{
    std::mt19937 rng(22);
    auto text = [&](size_t max) {
        std::string s(rng() % max, 'a');
        for (char &c : s)
            c = (char)('a' + rng() % 26);
        return s;
    };
    for (int round = 0; round < 40; round++) {
        submitReq r = fullRecord();
        free(r.queue);
        r.queue = dup(text(100).c_str());
        free(r.jobName);
        r.jobName = dup(text(600).c_str());
        free(r.resReq);
        r.resReq = dup(text(700).c_str());
        strcpy(r.inFile, text(255).c_str());
        free(r.cwd);
        r.cwd = buffer(text(900).c_str(), 1024);
        free(r.jobDescription);
        r.jobDescription = dup(text(400).c_str());
        for (int i = 0; i < (int)(rng() % 10); i++)
            add_pair2submit_ext(&r.submitExt, 1040 + i, text(300).c_str());
        for (int i = 0; i < ZUK_RLIM_NLIMITS; i++)
            r.rLimits64[i] = (int64_t)(((uint64_t)rng() << 32) | rng());
        ZORHeader h = hdrOf(34);
        Bytes bytes = encodeWith(xdr_submitReq, &r, &h);
        ASSERT_FALSE(bytes.empty());
        EXPECT_GE(xdrSubReqSize(&r) + xdrIdVarStrSubSize(&r), (int)bytes.size()) << round;
        dispose(&r);
    }
    // Lengths and counts near the top of the int range (UBSan watches the
    // sum): the estimate stops at the largest one.
    submitReq wide = emptyRecord();
    wide.jobFileData.len = INT_MAX - 3;
    wide.requeue.numExitValues = INT_MAX / 16;
    EXPECT_EQ(xdrSubReqSize(&wide), INT_MAX);
    wide.jobFileData.len = 0;
    wide.requeue.numExitValues = 0;
    dispose(&wide);
}

TEST(SubmitReqCodec, ShortFormAndPacks)
{
    ZORHeader h = hdrOf(34);
    submitReq s = {};
    s.jobName = dup("j");
    s.queue = dup("q");
    s.fromHost = dup("f");
    s.subTime = 77;
    Bytes bytes = encodeWith(xdr_submitReq_short, &s, &h);
    EXPECT_EQ(bytes, Wire().s("j").s("q").s("f").i(77).bytes);
    submitReq back = {};
    ASSERT_TRUE(decodeWith(xdr_submitReq_short, bytes, &back, &h));
    EXPECT_STREQ(back.fromHost, "f");
    EXPECT_EQ(back.subTime, 77);
    freeWith(xdr_submitReq_short, &back, &h);
    freeWith(xdr_submitReq_short, &s, &h);
    EXPECT_EQ(s.jobName, nullptr);

    submitReq a = fullRecord(), b = fullRecord();
    free(b.queue);
    b.queue = dup("other");
    submitReq *reqs[] = {&a, &b};
    packSubmitReq pack = {2, reqs};
    ZORHeader ph = hdrOf(34);
    Bytes pbytes = encodeWith(xdr_packSubmitReq, &pack, &ph);
    Wire want;
    ZORHeader flagged = hdrOf(34, SUBREQ_HDR_EXT_BLOCK);
    want.i(2).elem(Wire().add(fullWire(34, true))).elem(Wire().raw([&](XDR *x) { return xdr_submitReq(x, &b, &flagged); }));
    EXPECT_EQ(pbytes, want.bytes);

    packSubmitReq pback = {};
    ASSERT_TRUE(decodeWith(xdr_packSubmitReq, pbytes, &pback, &ph));
    ASSERT_EQ(pback.num, 2);
    EXPECT_STREQ(pback.reqs[0]->queue, "normal");
    EXPECT_STREQ(pback.reqs[1]->queue, "other");
    // Each record keeps its own lists after the next one is decoded.
    EXPECT_STREQ(pback.reqs[0]->askedHosts[0], "a1");
    EXPECT_STREQ(pback.reqs[0]->allocHosts->hostNames[0], "ah");
    freeWith(xdr_packSubmitReq, &pback, &ph);
    EXPECT_EQ(pback.reqs, nullptr);

    Bytes cut(pbytes.begin(), pbytes.end() - 8);
    EXPECT_FALSE(decodeWith(xdr_packSubmitReq, cut, &pback, &ph));
    EXPECT_EQ(pback.reqs, nullptr);
    dispose(&a);
    dispose(&b);
}

TEST(ModifyReqCodec, OlderPeersAndJobLists)
{
    // A version-5 request: job word, delOptions, the submission, the index
    // is taken as 0 and jobIdStr is the id's text.
    ZORHeader h5 = hdrOf(5);
    Wire w5;
    w5.i(123).i(0x4).elem(fullWire(5, false));
    modifyReq m = {};
    m.submitReq = emptyRecord();
    m.delOptions2 = 99;
    m.delOptions3 = 98;
    m.delOptions4 = 97;
    ASSERT_TRUE(decodeWith(xdr_modifyReq, w5.bytes, &m, &h5));
    EXPECT_EQ(m.jobId, 123);
    EXPECT_STREQ(m.jobIdStr, "123");
    EXPECT_EQ(m.delOptions2, 99);
    EXPECT_EQ(m.delOptions3, 98);
    EXPECT_EQ(m.delOptions4, 0);
    EXPECT_EQ(m.numJobIds, 0);
    EXPECT_STREQ(m.submitReq.queue, "normal");

    // Version 34 carries everything and the list of further jobs.
    ZORHeader h = hdrOf(34);
    m.jobId = (3LL << 32) | 55;
    free(m.jobIdStr);
    m.jobIdStr = dup("55[3]");
    m.delOptions = 1;
    m.delOptions2 = 2;
    m.delOptions3 = 3;
    m.delOptions4 = 4;
    m.numJobIds = 2;
    m.jobIds = (int64_t *)calloc(2, sizeof(int64_t));
    m.jobIds[0] = -1;
    m.jobIds[1] = (2LL << 32) | 9;
    Bytes bytes = encodeWith(xdr_modifyReq, &m, &h);
    ZORHeader inner = hdrOf(34);
    Wire want;
    want.i(55).i(1).elem(Wire().raw([&](XDR *x) { return xdr_submitReq(x, &m.submitReq, &inner); }));
    want.s("55[3]").i(2).i(3).i(3).i(4).i(2).i(-1).i(0).i(9).i(2);
    EXPECT_EQ(bytes, want.bytes);

    modifyReq back = {};
    back.submitReq = emptyRecord();
    ZORHeader dh = hdrOf(34, SUBREQ_HDR_EXT_BLOCK);
    ASSERT_TRUE(decodeWith(xdr_modifyReq, bytes, &back, &dh));
    EXPECT_EQ(back.jobId, (3LL << 32) | 55);
    EXPECT_EQ(back.delOptions4, 4);
    ASSERT_EQ(back.numJobIds, 2);
    EXPECT_EQ(back.jobIds[0], -1);
    EXPECT_EQ(back.jobIds[1], (2LL << 32) | 9);

    // No further jobs: one int 0, and a null list.
    free(m.jobIds);
    m.jobIds = NULL;
    m.numJobIds = 0;
    Bytes none = encodeWith(xdr_modifyReq, &m, &h);
    releaseOwnerLists(&back.submitReq);
    EXPECT_EQ(Bytes(none.end() - 8, none.end()), Wire().i(4).i(0).bytes);
    ASSERT_TRUE(decodeWith(xdr_modifyReq, none, &back, &dh));
    EXPECT_EQ(back.jobIds, nullptr);

    for (modifyReq *p : {&m, &back}) {
        freeWith(xdr_modifyReq, p, &h);
        EXPECT_EQ(p->jobIdStr, nullptr);
        dispose(&p->submitReq);
    }
}

TEST(BulkSubmitCodecs, RequestEncodesOnlyAndRepliesDecode)
{
    ZORHeader h = hdrOf(34);
    bulkSubReqElem elem = {};
    elem.auth.uid = 10;
    strcpy(elem.auth.userName, "u");
    elem.auth.kind = ZOR_AUTH_KIND_DEFAULT;
    elem.req = fullRecord();
    bulkSubReq req = {1, &elem};
    Bytes bytes = encodeWith(xdr_bulkSubReq, &req, &h);
    EXPECT_TRUE(elem.req.options3 & SUBREQ_OPT3_BULK);
    ASSERT_FALSE(bytes.empty());
    EXPECT_GE(xdrsize_bulkSubReq(&req), (int)bytes.size());

    bulkSubReq dreq = {};
    u_int used = 0;
    ASSERT_TRUE(decodeWith(xdr_bulkSubReq, bytes, &dreq, &h, &used));
    EXPECT_EQ(dreq.numElems, 1);
    EXPECT_EQ(used, 4u);
    dispose(&elem.req);

    bulkSubReply zero = {0, NULL};
    EXPECT_EQ(encodeWith(xdr_bulkSubReply, &zero, &h), Wire().i(0).bytes);

    bulkSubReplyElem replies[2] = {};
    replies[0].hdr = hdrOf(34);
    replies[0].hdr.opcode = 0;
    replies[0].reply = {dup("t1"), (4LL << 32) | 8, dup("t2"), 3};
    replies[1].hdr = hdrOf(34);
    replies[1].hdr.opcode = 12;
    replies[1].reply = {dup(""), -1, dup("bad"), 0};
    bulkSubReply reply = {2, replies};
    Bytes rbytes = encodeWith(xdr_bulkSubReply, &reply, &h);
    EXPECT_GE(xdrsize_bulkSubReply(2, replies), (int)rbytes.size());
    EXPECT_EQ(Bytes(rbytes.end() - 28, rbytes.end()), Wire().i(28).s("").s("bad").i(0).i(-1).i(0).bytes);

    bulkSubReply back = {};
    ASSERT_TRUE(decodeWith(xdr_bulkSubReply, rbytes, &back, &h));
    ASSERT_EQ(back.numReplies, 2);
    EXPECT_EQ(back.replies[0].reply.jobId, (4LL << 32) | 8);
    EXPECT_STREQ(back.replies[1].reply.text2, "bad");
    EXPECT_EQ(back.replies[1].hdr.opcode, 12);
    freeWith(xdr_bulkSubReply, &back, &h);
    for (bulkSubReplyElem &e : replies)
        freeWith(xdr_submitReply, &e.reply, &h);
    EXPECT_FALSE(decodeWith(xdr_bulkSubReply, Wire().i(1 << 29).bytes, &back, &h));
}

TEST(SubmitKvdReplyCodec, QueueBufferDetailSetAndOlderPeers)
{
    ZORHeader h = hdrOf(34);
    std::string longQueue(70, 'q');
    std::string detail255(255, 'd'), detail256(256, 'e');
    char *queue = dup(longQueue.c_str());
    submitKvdReply r = {(2LL << 32) | 41, queue, 5, dup(detail255.c_str())};
    Bytes bytes = encodeWith(xdr_submitKvdReply, &r, &h);
    EXPECT_EQ(bytes, Wire().i(41).i(5).s(std::string(59, 'q')).s(detail255).i(2).i(0).bytes);
    EXPECT_GE(xdrsize_submitKvdReply(r), (int)bytes.size());

    free(r.detail);
    r.detail = dup(detail256.c_str());
    Bytes longBytes = encodeWith(xdr_submitKvdReply, &r, &h);
    EXPECT_EQ(longBytes, Wire().i(41).i(5).s(std::string(59, 'q')).s("").i(2).i(1).i(11).s(detail256).bytes);
    submitKvdReply back = {};
    ASSERT_TRUE(decodeWith(xdr_submitKvdReply, longBytes, &back, &h));
    EXPECT_EQ(std::string(back.detail), detail256);
    EXPECT_EQ(back.jobId, (2LL << 32) | 41);
    free(back.detail);

    // A version-7 peer sends no index and no set.
    ZORHeader h7 = hdrOf(7);
    submitKvdReply old = {};
    ASSERT_TRUE(decodeWith(xdr_submitKvdReply, Wire().i(9).i(0).s("night").s("").bytes, &old, &h7));
    EXPECT_EQ(old.jobId, 9);
    EXPECT_STREQ(old.queue, "night");
    // The next single decode overwrites the shared queue buffer.
    submitKvdReply next = {};
    ASSERT_TRUE(decodeWith(xdr_submitKvdReply, Wire().i(10).i(0).s("day").s("").bytes, &next, &h7));
    EXPECT_STREQ(old.queue, "day");
    free(old.detail);
    free(next.detail);

    packSubmitKvdReply pack = {};
    Wire pw;
    pw.i(2).elem(Wire().i(1).i(0).s("qa").s("").i(0).i(0)).elem(Wire().i(2).i(0).s("qb").s("x").i(0).i(0));
    pw.elemInt(0).elemInt(12);
    ASSERT_TRUE(decodeWith(xdr_packSubmitKvdReply, pw.bytes, &pack, &h));
    ASSERT_EQ(pack.numReplies, 2);
    EXPECT_STREQ(pack.replies[0].queue, "qa");
    EXPECT_STREQ(pack.replies[1].queue, "qb");
    EXPECT_EQ(pack.errors[1], 12);
    EXPECT_GE(xdrsize_packSubmitKvdReply(&pack), (int)pw.bytes.size());
    Bytes again = encodeWith(xdr_packSubmitKvdReply, &pack, &h);
    EXPECT_EQ(again, pw.bytes);
    freeWith(xdr_packSubmitKvdReply, &pack, &h);
    EXPECT_EQ(pack.replies, nullptr);

    packSubmitKvdReply empty = {};
    ASSERT_TRUE(decodeWith(xdr_packSubmitKvdReply, Wire().i(0).bytes, &empty, &h));
    EXPECT_EQ(empty.replies, nullptr);

    Bytes cut(pw.bytes.begin(), pw.bytes.end() - 4);
    EXPECT_FALSE(decodeWith(xdr_packSubmitKvdReply, cut, &pack, &h));
    EXPECT_EQ(pack.replies, nullptr);
    EXPECT_EQ(pack.errors, nullptr);

    free(queue);
    free(r.detail);
}
