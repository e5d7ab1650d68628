/*
 * Exercises the codecs for the smaller records that larger messages are made of: key and value
 * pairs, index ranges, group entries, host lists, files, usage and affinity trees. Records are
 * encoded with encodeWith and compared with bytes built by hand in Wire, then decoded, checked and
 * released with freeWith. Many tests also compare the size estimates with the encoded length and
 * feed in cut or absurd input. Ownership differs between codecs: some leave strings for the caller
 * to free, so the order of the free calls at the end of a test matters.
 */
#include <gtest/gtest.h>

#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "xdr_wire.h"
#include "zuk.xdrelem.h"

namespace {

using Bytes = std::vector<char>;

// Makes a heap copy, because the free pass and the tests' own free calls may not be given a string
// literal.
char *dup(const char *s)
{
    return strdup(s);
}

}  // namespace

TEST(KeyValCodec, RoundTripsAndRefusesMissingValue)
{
    ZORHeader h = hdrOf(34);
    keyVal kv = {dup("k"), dup("value")};
    Bytes bytes = encodeWith(xdr_keyVal, &kv, &h);
    EXPECT_EQ(bytes, Wire().s("k").s("value").bytes);
    // The estimate is exact for this pair: "k" takes 4 + 4 = 8 bytes and "value" takes 4 for its
    // length plus 8 with padding, so 20.
    EXPECT_EQ(xdrsize_keyVal(&kv), 8 + 12);

    keyVal back = {};
    ASSERT_TRUE(decodeWith(xdr_keyVal, bytes, &back, &h));
    EXPECT_STREQ(back.key, "k");
    EXPECT_STREQ(back.val, "value");
    freeWith(xdr_keyVal, &back, &h);
    EXPECT_EQ(back.key, nullptr);

    // A truncated pair leaves nothing behind.
    Bytes cut(bytes.begin(), bytes.end() - 4);
    // The cut falls inside the value, after the key was read. The decoder itself has to release
    // the key and reset the pointer, since no free pass follows.
    EXPECT_FALSE(decodeWith(xdr_keyVal, cut, &back, &h));
    EXPECT_EQ(back.key, nullptr);
    EXPECT_EQ(back.val, nullptr);

    free(kv.val);
    // A null value is an error for this codec and is not sent as an empty string; ok reports the
    // failure.
    kv.val = NULL;
    bool_t ok;
    encodeWith(xdr_keyVal, &kv, &h, &ok);
    EXPECT_FALSE(ok);
    free(kv.key);
}

TEST(JobArrayIndexCodec, FramesEachValueAndRefusesBadCounts)
{
    ZORHeader h = hdrOf(34);
    int starts[] = {1, 20}, ends[] = {10, 30}, steps[] = {1, 5};
    jobArrayIndex idx = {2, starts, ends, steps};
    Bytes bytes = encodeWith(xdr_jobArrayIndex, &idx, &h);
    Wire want;
    // The three arrays follow one another whole, starts, ends, then steps, and are not interleaved
    // per range. Each value has a 4-byte prefix of its own, so the total is 4 + 6 * 8 = 52.
    want.i(2).elemInt(1).elemInt(20).elemInt(10).elemInt(30).elemInt(1).elemInt(5);
    EXPECT_EQ(bytes, want.bytes);
    EXPECT_EQ(xdrsize_jobArrayIndex(&idx), 52);
    EXPECT_EQ((int)bytes.size(), 52);

    jobArrayIndex back = {};
    ASSERT_TRUE(decodeWith(xdr_jobArrayIndex, bytes, &back, &h));
    ASSERT_EQ(back.indexRangeCnt, 2);
    EXPECT_EQ(back.indexRangeEnd[1], 30);
    EXPECT_EQ(back.indexRangeStep[1], 5);
    // The free pass releases what the decode allocated.
    freeWith(xdr_jobArrayIndex, &back, &h);
    EXPECT_EQ(back.indexRangeStart, nullptr);
    EXPECT_EQ(back.indexRangeStep, nullptr);
    EXPECT_EQ(back.indexRangeCnt, 0);

    // Three kinds of bad count: negative, larger than the single value present, and 1 << 30, whose
    // size at 4 bytes per int is 2^32 and would wrap to 0 in 32 bits.
    for (int count : {-1, 3, 1 << 30}) {
        Bytes bad = Wire().i(count).elemInt(1).bytes;
        jobArrayIndex b = {};
        EXPECT_FALSE(decodeWith(xdr_jobArrayIndex, bad, &b, &h)) << count;
        // No free pass is needed after a refusal: the decoder leaves nothing allocated in the
        // record.
        EXPECT_EQ(b.indexRangeStart, nullptr);
    }
}

TEST(ReasonRefEntryCodec, PlainVectorOfRefs)
{
    ZORHeader h = hdrOf(34);
    reasonRefEntry none = {NULL, 0, 7, 8, 9};
    // A null array is fine as long as the count is 0; the three codes still follow the count.
    EXPECT_EQ(encodeWith(xdr_reasonRefEntry, &none, &h), Wire().i(0).i(7).i(8).i(9).bytes);

    int refs[] = {4, 5, 6};
    reasonRefEntry e = {refs, 3, 1, 2, 3};
    Bytes bytes = encodeWith(xdr_reasonRefEntry, &e, &h);
    // The refs are bare ints after their count, without the prefix per value that the index ranges
    // above have.
    EXPECT_EQ(bytes, Wire().i(3).i(4).i(5).i(6).i(1).i(2).i(3).bytes);
    EXPECT_LE((int)bytes.size(), xdrsize_reasonRefEntry(&e));
    EXPECT_EQ(xdrsize_reasonRefEntry(NULL), 0);

    reasonRefEntry back = {};
    ASSERT_TRUE(decodeWith(xdr_reasonRefEntry, bytes, &back, &h));
    EXPECT_EQ(back.refs[2], 6);
    EXPECT_EQ(back.code3, 3);
    freeWith(xdr_reasonRefEntry, &back, &h);
    EXPECT_EQ(back.refs, nullptr);
    EXPECT_EQ(back.numRefs, 0);

    // 1000 refs are announced with 4 bytes left in the stream, so the count has to be refused and
    // refs stays null.
    EXPECT_FALSE(decodeWith(xdr_reasonRefEntry, Wire().i(1000).i(1).bytes, &back, &h));
    EXPECT_EQ(back.refs, nullptr);
    // A null stream makes the codec return false instead of being dereferenced.
    EXPECT_FALSE(xdr_reasonRefEntry(NULL, &e, &h));
}

// Estimates of records decoded from outside, whose counts may be anything
// a decoder lets through (a negative count reads as none): never negative,
// never past INT_MAX, and no overflow on the way.
TEST(Estimates, CountsFromOutsideStayInRange)
{
    ZORHeader h = hdrOf(34);
    reasonRefEntry negative = {};
    ASSERT_TRUE(decodeWith(xdr_reasonRefEntry, Wire().i(-889192448).i(0).i(0).i(0).bytes, &negative, &h));
    // The negative count passes the decoder and adds nothing to the estimate: what remains is the
    // count word and three codes, 4 * 4 = 16.
    EXPECT_EQ(xdrsize_reasonRefEntry(&negative), 16);
    freeWith(xdr_reasonRefEntry, &negative, &h);

    jobArrayIndex wide = {};
    // The arrays are null while the count is INT_MAX, so the estimate has to work from the count
    // alone and stop at INT_MAX.
    wide.indexRangeCnt = INT_MAX;
    EXPECT_EQ(xdrsize_jobArrayIndex(&wide), INT_MAX);
    wide.indexRangeCnt = -3;
    // For a negative count just the count word itself is left, 4 bytes.
    EXPECT_EQ(xdrsize_jobArrayIndex(&wide), 4);
    groupInfoReply groups = {};
    // The groups pointer is null here, so the estimate must reach its ceiling without looking into
    // any entry. The affinity tree below is the same case with its hosts.
    groups.numGroups = 1 << 30;
    EXPECT_EQ(sizeofGroupInfoReply(&groups), INT_MAX);
    affinityAlloc4ResreqData tree = {};
    tree.numHosts = INT_MAX;
    EXPECT_EQ(xdrsize_affinityAlloc4ResreqData(&tree), INT_MAX);
}

TEST(RequeueCodecs, ListOfFramedValues)
{
    ZORHeader h = hdrOf(34);
    requeueExitValue vals[] = {{0, 3, 1}, {255, 0, 0}};
    requeue rq = {2, vals};
    Bytes bytes = encodeWith(xdr_requeue, &rq, &h);
    // Each exit value is framed as a whole, one prefix for its three ints, in contrast to the
    // index ranges, where every int has its own.
    EXPECT_EQ(bytes, Wire().i(2).elem(Wire().i(0).i(3).i(1)).elem(Wire().i(255).i(0).i(0)).bytes);
    requeue back = {};
    ASSERT_TRUE(decodeWith(xdr_requeue, bytes, &back, &h));
    EXPECT_EQ(back.exitValues[1].excludeFlag, 255);
    freeWith(xdr_requeue, &back, &h);
    EXPECT_EQ(back.exitValues, nullptr);

    // The last int of the second value is missing. The first value was already read, so the
    // decoder must drop the list and reset the count as well as the pointer.
    Bytes cut(bytes.begin(), bytes.end() - 4);
    EXPECT_FALSE(decodeWith(xdr_requeue, cut, &back, &h));
    EXPECT_EQ(back.numExitValues, 0);
    EXPECT_EQ(back.exitValues, nullptr);
}

namespace {

// One group entry as a peer of the given version writes it.
Wire groupWire(int version, int options)
{
    Wire w;
    w.s("grp").s("a b");
    w.i(1).elem(Wire().s("a").i(3));
    w.i(options);
    // The gates mirror the encoder: the admin list from 21, the next int from 22, and the priority
    // from 34 when the option bit is set. The policy tokens have no gate here because the encoder
    // sends them to all versions.
    if (version >= 21)
        w.s("admin");
    if (version >= 22)
        w.i(4);
    w.i(1).s("tok");
    // The priority depends on the options written earlier in the same entry, so a reader must have
    // the options before it can tell whether this int is there.
    if (version >= 34 && (options & GROUP_OPT_PRIORITY))
        w.i(77);
    return w;
}

void freeGroup(groupInfoEnt *g, ZORHeader *h)
{
    freeWith(xdr_groupInfoEnt, g, h);
}

}  // namespace

TEST(GroupInfoEntCodec, OlderPeersGetDefaults)
{
    userShares share = {dup("a"), 3};
    // The token list and its string are on the heap because the free pass at the end of the test
    // releases them. The share is on the stack and has to be detached before that.
    char **tokens = (char **)calloc(1, sizeof(char *));
    tokens[0] = dup("tok");
    groupInfoEnt g = {dup("grp"), dup("a b"), dup("admin"), 1, &share, 1, tokens, GROUP_OPT_PRIORITY, 4, 77, NULL, NULL, NULL};

    // Encoders always send the shares and the policy tokens.
    for (int version : {20, 21, 22, 27, 34}) {
        ZORHeader h = hdrOf(version);
        EXPECT_EQ(encodeWith(xdr_groupInfoEnt, &g, &h), groupWire(version, g.options).bytes) << version;
    }

    struct Case {
        int version;
        int options;
        const char *admin;
        int cuType;
        int numFs;
        int priority;
    } cases[] = {
        {20, GROUP_OPT_PRIORITY, "", 0, 0, 0},
        {27, GROUP_OPT_PRIORITY, "admin", 4, 1, 0},
        {34, 0, "admin", 4, 1, 0},
        {34, GROUP_OPT_PRIORITY, "admin", 4, 1, 77},
    };
    for (const Case &c : cases) {
        ZORHeader h = hdrOf(c.version);
        Wire w = groupWire(c.version, c.options);
        // The 12 bytes are the token count and "tok", each length or count 4 bytes and the text
        // padded to 4. Nothing follows them at these versions, so trimming the end removes exactly
        // that part.
        if (c.version < 27)
            w.bytes.resize(w.bytes.size() - 12);   // the policy tokens are read from 27 on
        groupInfoEnt back = {};
        u_int used = 0;
        ASSERT_TRUE(decodeWith(xdr_groupInfoEnt, w.bytes, &back, &h, &used)) << c.version;
        EXPECT_EQ(used, w.bytes.size());
        EXPECT_STREQ(back.group, "grp");
        ASSERT_EQ(back.numUserShares, 1);
        EXPECT_STREQ(back.userShares[0].user, "a");
        // A field that the peer's version lacks gets an empty string, not null; numbers become 0
        // and the token list null. At version 27 the priority is 0 although its option bit is set.
        EXPECT_STREQ(back.adminMemberList, c.admin) << c.version;
        EXPECT_EQ(back.cuType, c.cuType);
        EXPECT_EQ(back.numFsPolicy, c.numFs);
        EXPECT_EQ(back.fsPolicy == NULL, c.numFs == 0);
        EXPECT_EQ(back.priority, c.priority);
        freeGroup(&back, &h);
    }
    ZORHeader h34 = hdrOf(34);
    free(share.user);
    share.user = NULL;
    // The share array is on the stack, so the free pass must not see it. Its user string is freed
    // by hand first, then the pointer and the count are cleared together.
    g.userShares = NULL;
    g.numUserShares = 0;
    freeGroup(&g, &h34);
}

TEST(GroupInfoReplyCodec, GatedAtVersion15AndSizedAboveItsBytes)
{
    ZORHeader h14 = hdrOf(14);
    groupInfoReply empty = {5, NULL};
    // For version 14 no bytes come out, although the record claims five groups behind a null
    // pointer.
    EXPECT_TRUE(encodeWith(xdr_groupInfoReply, &empty, &h14).empty());
    groupInfoReply r14 = {3, NULL};
    // An empty stream is a valid reply at version 14. The count is reset from 3 to 0, so a stale
    // value cannot make a caller walk a null list.
    ASSERT_TRUE(decodeWith(xdr_groupInfoReply, Bytes{}, &r14, &h14));
    EXPECT_EQ(r14.numGroups, 0);

    ZORHeader h = hdrOf(34);
    groupInfoReply zero = {0, NULL};
    Bytes zbytes = encodeWith(xdr_groupInfoReply, &zero, &h);
    groupInfoReply zback = {};
    ASSERT_TRUE(decodeWith(xdr_groupInfoReply, zbytes, &zback, &h));
    EXPECT_EQ(zback.groups, nullptr);

    Wire w;
    // One entry carries the priority and the next does not, which shows that the option bit is
    // looked at per entry and that the following data stays aligned.
    w.i(2).elem(groupWire(34, GROUP_OPT_PRIORITY)).elem(groupWire(34, 0));
    groupInfoReply back = {};
    ASSERT_TRUE(decodeWith(xdr_groupInfoReply, w.bytes, &back, &h));
    ASSERT_EQ(back.numGroups, 2);
    EXPECT_EQ(back.groups[0].priority, 77);
    Bytes again = encodeWith(xdr_groupInfoReply, &back, &h);
    EXPECT_EQ(again, w.bytes);
    // Just a lower limit is checked: the estimate must cover the real bytes but may exceed them.
    EXPECT_GE(sizeofGroupInfoReply(&back), (int)again.size());
    freeWith(xdr_groupInfoReply, &back, &h);
    EXPECT_EQ(back.groups, nullptr);

    // A count the stream cannot hold is refused before allocating.
    EXPECT_FALSE(decodeWith(xdr_groupInfoReply, Wire().i(1 << 28).bytes, &back, &h));
    // A negative count is an error in this codec, whereas the reason entry above accepts one and
    // reads it as none.
    EXPECT_FALSE(decodeWith(xdr_groupInfoReply, Wire().i(-2).bytes, &back, &h));

    optRmRsvRequest opt = {3};
    // The record itself is on the stack, so this call may release what the record points to but
    // not the record.
    EXPECT_TRUE(xdrfree_complex_optRmRsvRequest(&opt));
}

TEST(AllocHostInfoCodec, ListRoundTripEmptyListAndEstimate)
{
    ZORHeader h = hdrOf(34);
    char *names[] = {dup("host1"), dup("h2")};
    int slots[] = {4, 2};
    allocHostInfo list = {2, names, slots};
    EXPECT_EQ(xdrsize_allocHostInfo(&list), 52);
    EXPECT_EQ(xdrsize_allocHostInfo(NULL), 8);

    // The codec takes the address of a pointer to the record. That lets a decode allocate the
    // record, and lets a null pointer stand for an empty list.
    allocHostInfo *p = &list;
    Bytes bytes = encodeWith(xdr_allocHostInfo, &p, &h);
    // The names come first and all the slot counts after them, not in pairs of host and count.
    EXPECT_EQ(bytes, Wire().i(2).s("host1").s("h2").i(4).i(2).bytes);
    allocHostInfo *back = NULL;
    ASSERT_TRUE(decodeWith(xdr_allocHostInfo, bytes, &back, &h));
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->hostNames[1], "h2");
    EXPECT_EQ(back->numSlots[0], 4);
    freeWith(xdr_allocHostInfo, &back, &h);
    EXPECT_EQ(back, nullptr);

    Bytes cut(bytes.begin(), bytes.end() - 4);
    // The pointer is aimed at a stack record before a decode that will fail. The decoder must
    // replace it with null, and must neither fill in nor free the old target.
    back = &list;
    EXPECT_FALSE(decodeWith(xdr_allocHostInfo, cut, &back, &h));
    EXPECT_EQ(back, nullptr);

    allocHostInfo *none = NULL;
    EXPECT_EQ(encodeWith(xdr_allocHostInfo, &none, &h), Wire().i(0).bytes);
    back = &list;
    ASSERT_TRUE(decodeWith(xdr_allocHostInfo, Wire().i(0).bytes, &back, &h));
    // A count of 0 gives no record at all, so callers have to test the pointer before they read
    // hostNames.
    EXPECT_EQ(back, nullptr);
    free(names[0]);
    free(names[1]);
}

TEST(SubRecordCodecs, TransferFileNetworkStageInAndStrings)
{
    ZORHeader h = hdrOf(34);
    std::string longName(300, 'f');
    xFile xf = {dup(longName.c_str()), dup("exec"), 6};
    id_VarStringSet set;
    set.num = 0;
    xFileCtx ctx = {2, &set};
    // The file codec needs a context as a fourth argument, while the helpers call with three; the
    // lambda supplies it.
    auto codeXf = [&](XDR *x, xFile *f, ZORHeader *hh) { return xdr_xFile(x, f, hh, &ctx); };
    Bytes bytes = encodeWith(codeXf, &xf, &h);
    // The 300-character name does not go inline: an empty string takes its place, and the name is
    // put in the shared set for the enclosing message to carry. The closing 0 is the count of the
    // file's own set.
    EXPECT_EQ(bytes, Wire().s("").s("exec").i(6).i(0).bytes);
    ASSERT_EQ(set.num, 1);
    EXPECT_EQ(set.entries[0].id, XFILE_SUBFN_ID);
    // The number in front is the index from the context, 2 here, which ties the long name to its
    // file when several files share one set.
    EXPECT_EQ(std::string(set.entries[0].str), "2 " + longName);
    // The set belongs to the caller, and the free pass over the file does not stand in for this
    // call.
    freeId_VarStringSet(&set);
    freeWith(codeXf, &xf, &h);

    // The file's own set replaces a name on decoding.
    Wire own;
    // Two extra strings follow the file. The first has the id of the exec name and replaces "e";
    // the second has the id 99, which matches no field, and is read and dropped.
    own.s("short").s("e").i(1).i(2).i(XFILE_EXECFN_ID).s(longName).i(99).s("dropped");
    xFile back = {};
    ASSERT_TRUE(decodeWith(codeXf, own.bytes, &back, &h));
    EXPECT_STREQ(back.subFn, "short");
    EXPECT_EQ(std::string(back.execFn), longName);
    freeWith(codeXf, &back, &h);

    networkReq nr = {1, 2, 0, NULL};
    Bytes nbytes = encodeWith(xdr_networkReq, &nr, &h);
    EXPECT_EQ(nbytes, Wire().i(1).i(2).i(0).bytes);
    networkReq nback = {0, 0, 0, dup("x")};
    // The pointer now dangles on purpose. For an empty protocol string the decoder has to store
    // null without reading or freeing what was there.
    free(nback.protocols);
    ASSERT_TRUE(decodeWith(xdr_networkReq, nbytes, &nback, &h));
    EXPECT_EQ(nback.protocols, nullptr);
    EXPECT_EQ(xdrsize_networkReq(&nr), 12);

    // A null host is sent as an empty string and comes back as one. The size has bits in both
    // 32-bit halves, so a lost or swapped half would change it.
    stinFile sf = {3, NULL, dup("n"), dup("hash"), 0x100000002ULL, 1000};
    Bytes sbytes = encodeWith(xdr_stinfile_, &sf, &h);
    EXPECT_EQ(sbytes, Wire().i(3).s("").s("n").s("hash").u64(0x100000002ULL).i(1000).bytes);
    EXPECT_LE((int)sbytes.size(), xdrsize_stinfile_(&sf));
    stinFile sback = {};
    ASSERT_TRUE(decodeWith(xdr_stinfile_, sbytes, &sback, &h));
    EXPECT_EQ(sback.size, 0x100000002ULL);
    EXPECT_STREQ(sback.host, "");
    // The strings of this record are released one by one by the caller; the test runs no free pass
    // for it.
    free(sback.host);
    free(sback.name);
    free(sback.hash);
    free(sf.name);
    free(sf.hash);

    auto varA = [](XDR *x, char **str, ZORHeader *) { return xdr_VAR_stringA(x, str); };
    char *null = NULL;
    // This string codec writes a null as an empty string. On the way back it allocates an empty
    // string, so the result is never null here and the caller must free it.
    EXPECT_EQ(encodeWith(varA, &null, &h), Wire().s("").bytes);
    char *sback2 = NULL;
    ASSERT_TRUE(decodeWith(varA, Wire().s("").bytes, &sback2, &h));
    ASSERT_NE(sback2, nullptr);
    EXPECT_STREQ(sback2, "");
    free(sback2);
    EXPECT_FALSE(xdr_var_string2(NULL, NULL));
}

TEST(HostUsageCodec, MemoryAbove32BitsTravelsWhenFlagged)
{
    ZORHeader enc = hdrOf(34);
    // 5 << 32 has nothing in its low 32 bits, so a reader that takes just the low half gets 0 and
    // not some plausible size.
    hostRusage hr = {dup("hostA"), 5LL << 32, 12, 7, 9, NULL};
    Bytes bytes = encodeWith(xdr_hRusage, &hr, &enc);
    // The encoder changes the header it is given, setting the flag that tells the receiver to look
    // for the high half. The header therefore has to go out after the body is coded.
    EXPECT_TRUE(enc.reserved0 & ZOR_HDR_HOST_MEM64);
    EXPECT_LE((int)bytes.size(), xdrsize_hRusage(&hr));

    for (bool flagged : {true, false}) {
        ZORHeader dec = hdrOf(34, flagged ? ZOR_HDR_HOST_MEM64 : 0);
        hostRusage back = {};
        ASSERT_TRUE(decodeWith(xdr_hRusage, bytes, &back, &dec));
        EXPECT_STREQ(back.name, "hostA");
        // The bytes are the same in both passes. Without the flag the memory reads as its low
        // half, 0, and the other fields are unaffected.
        EXPECT_EQ(back.mem, flagged ? (5LL << 32) : 0);
        EXPECT_EQ(back.swap, 12);
        EXPECT_EQ(back.utime, 7);
        EXPECT_EQ(back.stime, 9);
        freeWith(xdr_hRusage, &back, &dec);
        EXPECT_EQ(back.extInfo, nullptr);
        // The free pass releases the extra info but not the name, so the caller frees the name
        // separately.
        free(back.name);
    }
    free(hr.name);

    debugReq req = {};
    req.hostName = NULL;
    strcpy(req.logFileName, "log");
    EXPECT_EQ(xdrsize_debugReq(&req), 24 + 0 + 4 + 8 + 0 + 8);
    EXPECT_EQ(xdrsize_debugReq(NULL), 0);
}

TEST(AffinityCodecs, TreeWireFormEstimateAndFlatTask)
{
    ZORHeader h = hdrOf(34);
    affinityAlloc4ResreqData zero = {5, 6, 0, NULL};
    // With no hosts, just the count is sent; the bind levels 5 and 6 are dropped. A null record
    // gives the same 4 bytes.
    EXPECT_EQ(encodeWith(xdr_affinityAlloc4ResreqData, &zero, &h), Wire().i(0).bytes);
    affinityAlloc4ResreqData *nullRec = NULL;
    auto codeNull = [](XDR *x, affinityAlloc4ResreqData **r, ZORHeader *hh) {
        return xdr_affinityAlloc4ResreqData(x, *r, hh);
    };
    EXPECT_EQ(encodeWith(codeNull, &nullRec, &h), Wire().i(0).bytes);
    affinityAlloc4ResreqData kept = {5, 6, 9, NULL};
    ASSERT_TRUE(decodeWith(xdr_affinityAlloc4ResreqData, Wire().i(0).bytes, &kept, &h));
    EXPECT_EQ(kept.numHosts, 0);
    // Since the levels are absent from the wire, the decoder resets the count from 9 to 0 and
    // keeps whatever level the record held before.
    EXPECT_EQ(kept.cpuBindLevel, 5);

    uint16_t ids[] = {1, 2, 3};
    affinityAlloc4PU pu = {3, ids};
    // Each 16-bit id is an element with its own prefix, like the ints of the index ranges.
    EXPECT_EQ(encodeWith(xdr_affinityAlloc4PU, &pu, &h),
              Wire().i(3).elem(Wire().u16(1)).elem(Wire().u16(2)).elem(Wire().u16(3)).bytes);

    // The tree is built from the leaves up: processor list, subtask, task, host, and then the
    // record that holds the hosts.
    uint16_t two[] = {4, 5};
    affinityAlloc4PU list = {2, two};
    affinityAlloc4SubtaskData sub = {4, 1, &list, 3, 11};
    affinityAlloc4TaskData task = {0, 0, 0, 1, &sub, NULL};
    char host[] = "hst";
    affinityAlloc4HostData hd = {host, 0, 2.5f, 1, &task};
    affinityAlloc4ResreqData r = {4, 1, 1, &hd};
    EXPECT_EQ(xdrsize_affinityAlloc4ResreqData(&r), 132);
    EXPECT_EQ(xdrsize_affinityAlloc4ResreqData(NULL), 0);

    Bytes bytes = encodeWith(xdr_affinityAlloc4ResreqData, &r, &h);
    Wire puW = Wire().i(2).elem(Wire().u16(4)).elem(Wire().u16(5));
    // Wire forms, innermost first. A subtask sends 4, 3 and 11 ahead of its list count, although
    // the count and the list come second in the struct.
    Wire subW = Wire().i(4).i(3).i(11).i(1).elem(puW);
    Wire taskW = Wire().i(0).i(1).elem(subW);
    Wire hostW = Wire().s("hst").i(1).f(2.5f).elem(taskW);
    // The host count goes first, and with a count above 0 the two levels, 4 and 1, follow it
    // before the hosts.
    EXPECT_EQ(bytes, Wire().i(1).i(4).i(1).elem(hostW).bytes);

    affinityAlloc4ResreqData back = {};
    ASSERT_TRUE(decodeWith(xdr_affinityAlloc4ResreqData, bytes, &back, &h));
    ASSERT_EQ(back.numHosts, 1);
    EXPECT_STREQ(back.hosts[0].host, "hst");
    EXPECT_EQ(back.hosts[0].tasks[0].subtasks[0].puLists[0].ids[1], 5);
    // The free pass releases the whole tree.
    freeWith(xdr_affinityAlloc4ResreqData, &back, &h);
    EXPECT_EQ(back.hosts, nullptr);
    EXPECT_EQ(back.numHosts, 0);

    // A host list whose second entry fails is dropped with what the first
    // one read (the sanitizers' leak check watches this).
    Bytes twoHosts = Wire().i(2).i(4).i(1).elem(hostW).i(40).s("h2").bytes;
    affinityAlloc4ResreqData dropped = {};
    EXPECT_FALSE(decodeWith(xdr_affinityAlloc4ResreqData, twoHosts, &dropped, &h));
    EXPECT_EQ(dropped.hosts, nullptr);
    EXPECT_EQ(dropped.numHosts, 0);

    // A list whose entry fails is released and counted 0.
    Bytes bad = Wire().i(2).elem(Wire().u16(1)).i(3).bytes;
    affinityAlloc4PU pback = {};
    EXPECT_FALSE(decodeWith(xdr_affinityAlloc4PU, bad, &pback, &h));
    EXPECT_EQ(pback.ids, nullptr);
    EXPECT_EQ(pback.numIds, 0);

    taskAffinityAlloc t = {4, dup("0-3"), 3, 1, -1, 4};
    Bytes tb = encodeWith(xdr_taskAffinityAlloc, &t, &h);
    // The string goes first although an int precedes it in the struct. The -1 checks that a
    // negative value survives.
    EXPECT_EQ(tb, Wire().s("0-3").i(4).i(3).i(1).i(-1).i(4).bytes);
    taskAffinityAlloc tback = {};
    ASSERT_TRUE(decodeWith(xdr_taskAffinityAlloc, tb, &tback, &h));
    EXPECT_EQ(tback.numaId, -1);
    freeWith(xdr_taskAffinityAlloc, &tback, &h);
    // The source record can be given to the free pass as well, because its string was allocated
    // with dup.
    freeWith(xdr_taskAffinityAlloc, &t, &h);
    EXPECT_FALSE(xdr_taskAffinityAlloc(NULL, &t, NULL));

    int64_t id = -1;
    // The number goes first and the index second. For -1 the high half is all ones, yet the index
    // is sent as 0, and the decoder restores -1 from the number alone.
    EXPECT_EQ(encodeWith(xdr_longId, &id, &h), Wire().i(-1).i(0).bytes);
    int64_t idBack = 0;
    ASSERT_TRUE(decodeWith(xdr_longId, Wire().i(-1).i(0).bytes, &idBack, &h));
    EXPECT_EQ(idBack, -1);
    int64_t arr = (7LL << 32) | 12;
    // Number 12 with index 7 is held as 7 in the high half and 12 in the low half.
    EXPECT_EQ(encodeWith(xdr_longId, &arr, &h), Wire().i(12).i(7).bytes);
    // An index with the sign bit, which no sender sets, reads without it:
    // the id goes out again as the one read.
    struct {
        int number, index;
        int64_t id;
    } reads[] = {{0, INT32_MIN, 0}, {12, INT32_MIN | 7, (7LL << 32) | 12}, {-5, INT32_MIN, -5}};
    for (auto &r : reads) {
        ASSERT_TRUE(decodeWith(xdr_longId, Wire().i(r.number).i(r.index).bytes, &idBack, &h));
        EXPECT_EQ(idBack, r.id) << r.number << "/" << r.index;
        Bytes again = encodeWith(xdr_longId, &idBack, &h);
        // Starts at 1, which is none of the expected ids, so a decode that leaves it unset cannot
        // pass.
        int64_t twice = 1;
        ASSERT_TRUE(decodeWith(xdr_longId, again, &twice, &h));
        EXPECT_EQ(twice, idBack);
    }

    networkAlloc na = {host, 3};
    EXPECT_EQ(xdrsize_networkAlloc(&na), 4 + 12);
}
