/*
 * Tests the XDR codecs for job messages, usage packs and external message requests and replies
 * against bytes written out by hand with Wire. Encoded bytes are decoded into new records and
 * compared field by field, while shortened or altered input must fail. The version in the
 * ZORHeader handed to a codec picks the wire form, so a record is tried under several versions.
 * Records the codecs allocate into go through freeWith, also after a failed decode. The usage pack
 * depends on a process-wide client version too, which its test sets and restores around the
 * encoding.
 */
#include <gtest/gtest.h>

#include <limits.h>
#include <pwd.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "lib.xdr.h"
#include "xdr_wire.h"
#include "zuk.xdrjobmsg.h"

namespace {

// The low 32 bits hold the job number 321 and the high 32 bits the array index 4. The two travel
// as separate ints, so expected bytes carry 321 in one place and 4 further on.
const int64_t kJob = ((int64_t)4 << 32) | 321;
// A user id no account has.
const int kNoUser = 0x7ffffff0;

// hdr points at the arrays of its own object, so a copied MsgHeader would still refer to the first
// one's addresses. Use it in place; writing to src or dest changes what hdr encodes.
struct MsgHeader {
    char src[ZUK_MSG_ADDR_LEN] = "hostA";
    char dest[ZUK_MSG_ADDR_LEN] = "hostB";
    zukMsgHdr hdr = {501, kJob, 9, 3, src, dest};
};

// The wire order is not the field order: message id 9 goes before user id 501. The index is left
// out because its place varies, after the text in a message but right after the header in a usage
// pack.
Wire headerWire()
{
    return Wire().i(9).i(501).i(321).i(3).s("hostA").s("hostB");
}

// getpwuid returns storage that a later call may overwrite, so the name is copied out. An account
// without an entry gives "", the same name the request codec must give for an unknown id.
std::string ownUserName()
{
    struct passwd *pw = getpwuid(getuid());
    return pw != NULL ? pw->pw_name : "";
}

}  // namespace

TEST(JobMsgCodecs, MessageIndexFromVersion8AndBoundedAddresses)
{
    MsgHeader mh;
    zukMsg msg = {&mh.hdr, (char *)"checkpoint now"};
    ZORHeader h = hdrOf(34);
    std::vector<char> bytes = encodeWith(xdr_zukMsg, &msg, &h);
    EXPECT_EQ(bytes, headerWire().s("checkpoint now").i(4).bytes);
    // Five ints make 20 bytes, each 5-character address takes 4 + 8 with its padding, and the
    // 14-character text takes 4 + 16: 64 bytes together.
    EXPECT_EQ(xdrsize_zukMsg(&msg), 20 + 12 + 12 + 20);
    EXPECT_EQ(xdrsize_longId(kJob), 8);

    // The old text in src shows that decoding overwrites the caller's buffer. Addresses go into
    // buffers the caller supplies, whereas the text starts as a null pointer and is allocated,
    // hence the free calls.
    char src[ZUK_MSG_ADDR_LEN] = "stale", dest[ZUK_MSG_ADDR_LEN];
    zukMsgHdr bh = {};
    bh.src = src;
    bh.dest = dest;
    zukMsg back = {&bh, NULL};
    ASSERT_TRUE(decodeWith(xdr_zukMsg, bytes, &back, &h));
    EXPECT_EQ(bh.jobId, kJob);
    EXPECT_EQ(bh.msgId, 9);
    EXPECT_EQ(bh.userId, 501);
    EXPECT_EQ(bh.type, 3);
    EXPECT_STREQ(src, "hostA");
    EXPECT_STREQ(dest, "hostB");
    EXPECT_STREQ(back.msg, "checkpoint now");
    free(back.msg);

    // A version 7 peer sends no index: the job id has index 0.
    ZORHeader old = hdrOf(7);
    // The block was just freed, and the standard XDR string decode allocates only when it finds a
    // null pointer, so a stale one must not be left here.
    back.msg = NULL;
    u_int used = 0;
    ASSERT_TRUE(decodeWith(xdr_zukMsg, headerWire().s("m").bytes, &back, &old, &used));
    // bh still held kJob from the decode before, so a plain 321 shows that the upper half is
    // cleared and not kept.
    EXPECT_EQ(bh.jobId, 321);
    EXPECT_EQ(used, headerWire().s("m").bytes.size());
    free(back.msg);

    // Addresses hold 127 characters; no buffer to decode into fails.
    std::string longName(ZUK_MSG_ADDR_LEN, 'x');
    // 127 characters and the terminator fill the array exactly. mh.hdr already points at it, so
    // msg encodes the new address without further change.
    strcpy(mh.src, longName.substr(0, ZUK_MSG_ADDR_LEN - 1).c_str());
    EXPECT_FALSE(encodeWith(xdr_zukMsg, &msg, &h).empty());
    back.msg = NULL;
    // This source has 128 characters and leaves no room for the terminator. back.msg has to stay
    // null, so there is nothing to free.
    EXPECT_FALSE(decodeWith(xdr_zukMsg, Wire().i(9).i(501).i(321).i(3).s(longName).s("b").s("m").i(0).bytes, &back,
                            &h));
    EXPECT_EQ(back.msg, nullptr);
    // These bytes decoded correctly above, so only the missing address buffer, and next the
    // missing header, can cause the failure.
    bh.src = NULL;
    EXPECT_FALSE(decodeWith(xdr_zukMsg, bytes, &back, &h));
    zukMsg noHeader = {NULL, NULL};
    EXPECT_FALSE(decodeWith(xdr_zukMsg, bytes, &noHeader, &h));
}

namespace {

// The bytes of a usage pack as each gate lays them out; the embedded usage,
// host entries and extension blocks come from their own codecs.
Wire packWire(ZORHeader h, jRusage *run, const jRusage &max, int maxMemInt, hostRusage *hosts, int nHosts,
              int packFlags)
{
    // h is a copy made for this call, so changes the embedded codecs make to it do not reach the
    // caller's header.
    Wire w = headerWire();
    w.i(4).raw([&](XDR *x) { return xdr_jRusage2(x, run, &h); });
    // maxMemInt takes the place of max.mem, because a peak too large for an int is sent as 0 here.
    w.i(maxMemInt).i((int)max.swap).i(max.utime).i(max.stime).i(max.npids).i(max.npgids).i(max.nthreads);
    w.i(packFlags);
    // Below this version not even a zero count is written.
    if (h.version >= RUSAGEPACK_HOSTS_VERSION) {
        w.i(nHosts);
        for (int i = 0; i < nHosts; i++)
            w.elem(Wire().raw([&](XDR *x) { return xdr_hRusage(x, &hosts[i], &h); }));
    }
    if (h.version >= RUSAGEPACK_EXTENSION_VERSION)
        w.elem(Wire().raw([&](XDR *x) { return xdr_jRusageExtension(x, run, &h); }));
    if (h.version >= RUSAGEPACK_KVP_VERSION) {
        // The peak memory above 32 bits rides in the usage's pairs.
        jRusage withPeak = *run;
        std::string peak = std::to_string(max.mem);
        struct keyValue pair = {(char *)MAXJOBRUSAGE_MEM_KEY, peak.data()};
        withPeak.kvps = {1, &pair};
        // With max.mem at 3000000000, above INT_MAX (2147483647), the pair holds the text
        // "3000000000". A smaller peak encodes run with its own pairs. Only the copy's list is
        // replaced, so run itself stays as it was.
        w.raw([&](XDR *x) { return xdr_jruKVP(x, max.mem > INT_MAX ? &withPeak : run, &h); });
        // Local ints are used because max is const while the codec gets a plain pointer.
        int t = max.utime, s = max.stime;
        w.raw([&](XDR *x) { return xdr_rusage_time_high_half(x, &t, &h) && xdr_rusage_time_high_half(x, &s, &h); });
    }
    return w;
}

}  // namespace

// Encodes one pack at versions 23, 24, 30 and 34, compares it with packWire, then decodes, frees
// and truncates it. A last part forges the host count.
TEST(JobMsgCodecs, UsagePackAcrossTheHostListAndPairGates)
{
    MsgHeader mh;
    int pgids[] = {77};
    jRusage run = {};
    run.mem = 2048;
    run.swap = 4096;
    run.utime = 12;
    run.stime = 3;
    run.npgids = 1;
    run.pgid = pgids;
    run.nthreads = 5;
    jRusage max = {};
    max.mem = 3000000000L;
    max.swap = 6000;
    max.utime = 40;
    max.stime = 8;
    max.npids = 2;
    max.npgids = 1;
    max.nthreads = 6;
    // Only h1 is expected on the wire, with a count of 1 although the pack lists four entries. The
    // others are one named "NULL", one whose first figure is -1 and one without a name.
    hostRusage hosts[] = {{(char *)"h1", 100, 200, 1, 2, NULL},
                          {(char *)"NULL", 5, 5, 0, 0, NULL},
                          {(char *)"h3", -1, 0, 0, 0, NULL},
                          {NULL, 1, 1, 0, 0, NULL}};
    jRusagePackData usage = {&run, &max, 4, hosts, 0x10};
    jRusagePack pack = {&mh.hdr, &usage};

    struct Gate {
        int version;
        int sentHosts;
    } gates[] = {{23, 0}, {24, 1}, {30, 1}, {34, 1}};
    for (const Gate &g : gates) {
        SCOPED_TRACE(g.version);
        // The embedded usage codes its energy figures for the peer's version.
        int client = getClientXdrVersion();
        setClientXdrVersion(g.version);
        ZORHeader h = hdrOf(g.version);
        std::vector<char> bytes = encodeWith(xdr_jRusagePack, &pack, &h);
        // A fresh header keeps anything the encoder may have changed in h out of the expected
        // bytes.
        ZORHeader oracle = hdrOf(g.version);
        // The peak memory above 32 bits travels as 0 in its int.
        Wire want = packWire(oracle, &run, max, 0, hosts, g.sentHosts, 0x10);
        // Restored only now, because packWire runs the usage codec too and must see the same
        // client version as the encode above.
        setClientXdrVersion(client);
        EXPECT_EQ(bytes, want.bytes);
        EXPECT_EQ(run.kvps.numKVP, 0);  // the pairs the encoder added are gone

        // The free operation releases the address buffers with the rest.
        zukMsgHdr bh = {};
        // These buffers must come from malloc, since freeWith releases them and sets bh.src to
        // null. The arrays in MsgHeader could not be used here.
        bh.src = (char *)malloc(ZUK_MSG_ADDR_LEN);
        bh.dest = (char *)malloc(ZUK_MSG_ADDR_LEN);
        jRusagePack back = {&bh, NULL};
        ASSERT_TRUE(decodeWith(xdr_jRusagePack, bytes, &back, &h));
        EXPECT_EQ(bh.jobId, kJob);
        ASSERT_NE(back.usage, nullptr);
        EXPECT_EQ(back.usage->runRusage->mem, 2048);
        ASSERT_EQ(back.usage->runRusage->npgids, 1);
        EXPECT_EQ(back.usage->runRusage->pgid[0], 77);
        // At version 30 and below the pair is not sent, so the peak comes back as the 0 of its
        // int. Version 34 restores the full figure.
        EXPECT_EQ(back.usage->maxRusage->mem, g.version >= 34 ? 3000000000L : 0);
        EXPECT_EQ(back.usage->maxRusage->swap, 6000);
        EXPECT_EQ(back.usage->maxRusage->nthreads, 6);
        EXPECT_EQ(back.usage->packFlags, 0x10);
        // The pair that carried the peak must not show up in the decoded usage; its list ends
        // empty at version 34 as well.
        EXPECT_EQ(back.usage->runRusage->kvps.numKVP, 0);
        EXPECT_EQ(back.usage->runRusage->kvps.array, nullptr);
        ASSERT_EQ(back.usage->numHostUsage, g.sentHosts);
        if (g.sentHosts > 0) {
            EXPECT_STREQ(back.usage->hostUsage[0].name, "h1");
        }
        EXPECT_STREQ(bh.src, "hostA");
        freeWith(xdr_jRusagePack, &back, &h);
        EXPECT_EQ(back.usage, nullptr);
        EXPECT_EQ(bh.src, nullptr);

        // Cut anywhere: the decode fails and the free operation takes the rest.
        for (size_t cut : {(size_t)8, bytes.size() / 2, bytes.size() - 4}) {
            // A cut of 8 ends inside the message header, after its first two ints, and the last
            // cut drops just the final int.
            std::vector<char> part(bytes.begin(), bytes.begin() + (long)cut);
            bh.src = (char *)malloc(ZUK_MSG_ADDR_LEN);
            bh.dest = (char *)malloc(ZUK_MSG_ADDR_LEN);
            jRusagePack b = {&bh, NULL};
            EXPECT_FALSE(decodeWith(xdr_jRusagePack, part, &b, &h));
            freeWith(xdr_jRusagePack, &b, &h);
        }
    }

    // A host count beyond the bytes is refused.
    ZORHeader h = hdrOf(24);
    // This peak fits its int, and no hosts are listed, which makes the forged input below simple
    // to build.
    max.mem = 10;
    usage.numHostUsage = 0;
    int client = getClientXdrVersion();
    setClientXdrVersion(24);
    std::vector<char> bytes = encodeWith(xdr_jRusagePack, &pack, &h);
    setClientXdrVersion(client);
    // At version 24 the host count is the last int. Dropping 4 bytes and appending 1 << 20 turns
    // the count 0 into 1048576 with no entries behind it.
    bytes.resize(bytes.size() - 4);
    Wire bad;
    bad.bytes = bytes;
    bad.i(1 << 20);
    zukMsgHdr bh = {0, 0, 0, 0, (char *)malloc(ZUK_MSG_ADDR_LEN), (char *)malloc(ZUK_MSG_ADDR_LEN)};
    jRusagePack back = {&bh, NULL};
    EXPECT_FALSE(decodeWith(xdr_jRusagePack, bad.bytes, &back, &h));
    // The usage is still allocated after this failure, so the record needs the free that follows.
    EXPECT_EQ(back.usage->hostUsage, nullptr);
    freeWith(xdr_jRusagePack, &back, &h);
}

TEST(JobMsgCodecs, ExternalMessageRequestNamesItsPoster)
{
    jobExternalMsgReq req = {EXTMSG_OPT_VALUES | 1, kJob, (char *)"t", 2, (char *)"log file", 501, 8192, 1700000000,
                             (char *)"alice", 7, -3};
    ZORHeader h = hdrOf(34);
    std::vector<char> bytes = encodeWith(xdr_jobExternalMsgReq, &req, &h);
    Wire head = Wire().i(321).i(EXTMSG_OPT_VALUES | 1).s("t").i(2).s("log file").i(501).i(8192).i(1700000000).i(4);
    // Wire calls append to the object they are made on, so head is added to an empty Wire and
    // stays reusable for the truncated input at the end.
    EXPECT_EQ(bytes, Wire().add(head).s("alice").i(7).i(-3).bytes);
    // Nine ints give 36 bytes. The size leaves room for string terminators: "log file" counts 4 +
    // 12 here but fills only 4 + 8 on the wire, so the estimate is 72 for 68 bytes.
    EXPECT_EQ(xdrsize_jobExternalMsgReq(&req), 36 + 8 + 16 + 12);

    jobExternalMsgReq back = {};
    ASSERT_TRUE(decodeWith(xdr_jobExternalMsgReq, bytes, &back, &h));
    EXPECT_EQ(back.jobId, kJob);
    EXPECT_EQ(back.dataSize, 8192);
    EXPECT_EQ(back.postTime, 1700000000);
    EXPECT_STREQ(back.desc, "log file");
    EXPECT_STREQ(back.userName, "alice");
    EXPECT_EQ(back.optValue1, 7);
    EXPECT_EQ(back.optValue2, -3);
    freeWith(xdr_jobExternalMsgReq, &back, &h);
    EXPECT_EQ(back.desc, nullptr);

    // Without the option bit the values stay -1; a version 8 peer's poster
    // is looked up by id, an unknown id giving the empty name.
    ZORHeader v8 = hdrOf(8);
    struct Case {
        int uid;
        std::string name;
    } cases[] = {{(int)getuid(), ownUserName()}, {kNoUser, ""}};
    for (const Case &c : cases) {
        // The bytes stop at the index 4, with neither a name nor option values, so the decoder has
        // to fill in those fields itself.
        Wire w = Wire().i(321).i(0).s("").i(1).s("d").i(c.uid).i(0).i(0).i(4);
        jobExternalMsgReq r = {};
        ASSERT_TRUE(decodeWith(xdr_jobExternalMsgReq, w.bytes, &r, &v8));
        EXPECT_EQ(r.userName, c.name);
        EXPECT_EQ(r.optValue1, -1);
        EXPECT_EQ(r.optValue2, -1);
        freeWith(xdr_jobExternalMsgReq, &r, &v8);
    }
    // A version 7 peer sends no array index either.
    ZORHeader v7 = hdrOf(7);
    jobExternalMsgReq r7 = {};
    u_int used = 0;
    Wire w7 = Wire().i(321).i(0).s("").i(1).s("d").i(kNoUser).i(0).i(0);
    ASSERT_TRUE(decodeWith(xdr_jobExternalMsgReq, w7.bytes, &r7, &v7, &used));
    EXPECT_EQ(r7.jobId, 321);
    EXPECT_EQ(used, w7.bytes.size());
    EXPECT_STREQ(r7.userName, "");
    freeWith(xdr_jobExternalMsgReq, &r7, &v7);

    jobExternalMsgReq cut = {};
    // head has the option bit set, which makes both values required; with only the 7 present the
    // decode fails.
    EXPECT_FALSE(decodeWith(xdr_jobExternalMsgReq, Wire().add(head).s("alice").i(7).bytes, &cut, &h));
    freeWith(xdr_jobExternalMsgReq, &cut, &h);
}

TEST(JobMsgCodecs, ExternalMessageReplyFlagsItsStatus)
{
    jobExternalMsgReply reply = {kJob, 2, (char *)"desc", 501, 100, 1700000001, 3, (char *)"bob", 9};
    ZORHeader h = hdrOf(34);
    std::vector<char> bytes = encodeWith(xdr_jobExternalMsgReply, &reply, &h);
    Wire head = Wire().i(321).i(2).s("desc").i(501).i(100).i(1700000001).i(3).i(4);
    EXPECT_EQ(bytes, Wire().add(head).s("bob").i(9).bytes);
    // The encoder raises the flag in the header it is given, so the header is final only after the
    // body is encoded. The decode below gets the same h and learns from it that a status follows.
    EXPECT_EQ(h.reserved0 & EXTMSG_HDR_EXTSTATUS, EXTMSG_HDR_EXTSTATUS);
    // The estimate is 52 for 48 bytes on the wire: eight ints, and 8 bytes each for "desc" and
    // "bob". "desc" fills its four bytes, so room for a terminator costs four more.
    EXPECT_EQ(xdrsize_jobExternalMsgReply(&reply), 28 + 12 + 12);

    jobExternalMsgReply back = {};
    ASSERT_TRUE(decodeWith(xdr_jobExternalMsgReply, bytes, &back, &h));
    EXPECT_EQ(back.jobId, kJob);
    EXPECT_EQ(back.msgInt, 3);
    EXPECT_STREQ(back.userName, "bob");
    EXPECT_EQ(back.extStatus, 9);
    freeWith(xdr_jobExternalMsgReply, &back, &h);

    // A header without the flag carries no status.
    ZORHeader plain = hdrOf(34);
    jobExternalMsgReply nb = {};
    u_int used = 0;
    ASSERT_TRUE(decodeWith(xdr_jobExternalMsgReply, Wire().add(head).s("bob").bytes, &nb, &plain, &used));
    EXPECT_EQ(nb.extStatus, 0);
    EXPECT_EQ(used, Wire().add(head).s("bob").bytes.size());
    freeWith(xdr_jobExternalMsgReply, &nb, &plain);

    // From a version 8 peer an unknown poster fails the reply.
    ZORHeader v8 = hdrOf(8);
    for (int uid : {(int)getuid(), kNoUser}) {
        jobExternalMsgReply r = {};
        bool_t ok = decodeWith(xdr_jobExternalMsgReply, Wire().i(321).i(2).s("d").i(uid).i(0).i(0).i(0).i(4).bytes,
                               &r, &v8);
        // The expected result comes from the same account lookup, so the test also holds where the
        // current user has no entry. An unknown id is an error here, unlike in the request, which
        // accepts an empty name.
        EXPECT_EQ(ok, getpwuid((uid_t)uid) != NULL);
        if (ok) {
            EXPECT_EQ(r.userName, ownUserName());
        }
        freeWith(xdr_jobExternalMsgReply, &r, &v8);
    }
}

// A missing string is not sent as an empty one: the encode fails.
TEST(JobMsgCodecs, MissingStringFailsTheEncode)
{
    ZORHeader h = hdrOf(34);
    MsgHeader mh;
    zukMsg msg = {&mh.hdr, NULL};
    // encodeWith gives an empty vector when the codec fails, which is how a refused encode is seen
    // here.
    EXPECT_TRUE(encodeWith(xdr_zukMsg, &msg, &h).empty());
    // Each request and reply string missing in turn (-1: none missing).
    for (int i = -1; i < 3; i++) {
        char *texts[3] = {(char *)"t", (char *)"d", (char *)"u"};
        if (i >= 0)
            texts[i] = NULL;
        jobExternalMsgReq req = {};
        req.jobId = kJob;
        req.target = texts[0];
        req.desc = texts[1];
        req.userName = texts[2];
        EXPECT_EQ(encodeWith(xdr_jobExternalMsgReq, &req, &h).empty(), i >= 0) << i;
        jobExternalMsgReply reply = {};
        reply.jobId = kJob;
        reply.desc = texts[1];
        reply.userName = texts[2];
        // The reply has no target string, so i = 0 must still encode; only a missing desc or
        // userName (1 or 2) fails it.
        EXPECT_EQ(encodeWith(xdr_jobExternalMsgReply, &reply, &h).empty(), i >= 1) << i;
    }
}
