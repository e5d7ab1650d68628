/*
 * Checks the codecs for control requests, host lists and job groups against bytes put together by
 * hand with Wire. A typical test encodes a record, compares the bytes, decodes them into another
 * record and then runs the free pass on it. The header from hdrOf goes into each of these steps,
 * because its version and flags decide which fields travel and which get defaults. Truncated
 * input, oversized counts and missing strings are tried too; encodeWith gives back an empty vector
 * when an encode fails.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "xdr_wire.h"
#include "zuk.xdrctrl.h"

// The two strings of a decoded request have different owners: the message belongs to the record,
// while the name points into storage shared by all decodes. A caller that needs the name beyond
// the next decode has to copy it.
TEST(CtrlCodecs, ControlRequestNameBufferAndMessageGate)
{
    ZORHeader h = hdrOf(34);
    controlReq req = {3, (char *)"normal", (char *)"closed for upgrade"};
    std::vector<char> bytes = encodeWith(xdr_controlReq, &req, &h);
    EXPECT_EQ(bytes, Wire().i(3).s("normal").s("closed for upgrade").bytes);

    // The decoded name lives in one library buffer: a second decode shows
    // through the first record.
    controlReq first = {}, second = {};
    ASSERT_TRUE(decodeWith(xdr_controlReq, bytes, &first, &h));
    EXPECT_STREQ(first.name, "normal");
    EXPECT_STREQ(first.message, "closed for upgrade");
    ASSERT_TRUE(decodeWith(xdr_controlReq, Wire().i(4).s("hostX").s("").bytes, &second, &h));
    EXPECT_STREQ(first.name, "hostX");
    EXPECT_EQ(first.name, second.name);
    // Both records hold the same name pointer here, so the free pass must leave the name alone;
    // releasing it would free one address twice.
    freeWith(xdr_controlReq, &first, &h);
    freeWith(xdr_controlReq, &second, &h);
    EXPECT_EQ(first.message, nullptr);

    // A version 12 peer sends no message.
    ZORHeader v12 = hdrOf(12);
    controlReq old = {};
    u_int used = 0;
    ASSERT_TRUE(decodeWith(xdr_controlReq, Wire().i(1).s("q").bytes, &old, &v12, &used));
    EXPECT_STREQ(old.message, "");
    // 4 bytes for the code, 4 for the string length and "q" padded to 4 make 12. The message is
    // set to an empty string, not null, so readers need no null check.
    EXPECT_EQ(used, 12u);
    freeWith(xdr_controlReq, &old, &v12);

    // Names hold 255 characters.
    std::string longest(ZUK_CTRL_NAME_LEN - 1, 'q'), tooLong(ZUK_CTRL_NAME_LEN, 'q');
    controlReq lr = {};
    ASSERT_TRUE(decodeWith(xdr_controlReq, Wire().i(1).s(longest).s("").bytes, &lr, &h));
    EXPECT_EQ(lr.name, longest);
    freeWith(xdr_controlReq, &lr, &h);
    EXPECT_FALSE(decodeWith(xdr_controlReq, Wire().i(1).s(tooLong).s("").bytes, &lr, &h));
    req.name = tooLong.data();
    EXPECT_TRUE(encodeWith(xdr_controlReq, &req, &h).empty());
}

// The message is coded by both sides from version 13 on: a version 12 peer
// neither sends nor expects it.
TEST(CtrlCodecs, ControlRequestMessageOnlyWithPeersThatKnowIt)
{
    const struct {
        int version;
        Wire wire;
        const char *decodedMessage;
    } cases[] = {
        {12, Wire().i(2).s("hostA"), ""},
        {13, Wire().i(2).s("hostA").s("maintenance"), "maintenance"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.version);
        ZORHeader h = hdrOf(c.version);
        controlReq req = {2, (char *)"hostA", (char *)"maintenance"};
        // The record holds a message in both cases; for version 12 the encoder drops it and still
        // succeeds, so the sender is not told that the text is lost.
        EXPECT_EQ(encodeWith(xdr_controlReq, &req, &h), c.wire.bytes);

        controlReq got = {};
        u_int used = 0;
        ASSERT_TRUE(decodeWith(xdr_controlReq, c.wire.bytes, &got, &h, &used));
        // Comparing the bytes used with the whole input shows that the decoder neither stops early
        // nor expects a field the peer did not send.
        EXPECT_EQ(used, c.wire.bytes.size());
        EXPECT_EQ(got.opCode, 2);
        EXPECT_STREQ(got.name, "hostA");
        EXPECT_STREQ(got.message, c.decodedMessage);
        freeWith(xdr_controlReq, &got, &h);
    }
    // The code takes 4 bytes, and "hostA" takes 4 for its length plus 5 characters padded to 8, so
    // 16 in all with no trace of a message.
    EXPECT_EQ(cases[0].wire.bytes.size(), 16u);
}

TEST(CtrlCodecs, HostListRequestAndReply)
{
    ZORHeader h = hdrOf(34);
    char *hosts[] = {(char *)"hostA", (char *)"hostB"};
    ctrlReqHostList req = {2, 2, hosts, (char *)"drain"};
    std::vector<char> bytes = encodeWith(xdr_ctrlReqHostList, &req, &h);
    EXPECT_EQ(bytes, Wire().i(2).i(2).s("hostA").s("hostB").s("drain").bytes);
    // The estimate is exact here: two ints make 8, and each of the three five-letter strings takes
    // 4 + 8 = 12, for a total of 44.
    EXPECT_EQ(xdr_sizeCtrlReqHostList(&req), 8 + 12 + 12 + 12);

    ctrlReqHostList back = {};
    ASSERT_TRUE(decodeWith(xdr_ctrlReqHostList, bytes, &back, &h));
    ASSERT_EQ(back.numHosts, 2);
    EXPECT_STREQ(back.hosts[1], "hostB");
    EXPECT_STREQ(back.message, "drain");
    freeWith(xdr_ctrlReqHostList, &back, &h);
    EXPECT_EQ(back.hosts, nullptr);
    EXPECT_EQ(back.numHosts, 0);
    // The first input announces two hosts and ends after one. The second announces 16777216 hosts
    // with bytes for a single short name, so the count cannot be taken at its word.
    for (const std::vector<char> &bad : {Wire().i(2).i(2).s("hostA").bytes, Wire().i(2).i(1 << 24).s("a").bytes}) {
        ctrlReqHostList r = {};
        EXPECT_FALSE(decodeWith(xdr_ctrlReqHostList, bad, &r, &h));
        // A failed decode may leave hosts already read in the record, so the free pass runs in
        // this case too.
        freeWith(xdr_ctrlReqHostList, &r, &h);
    }

    int results[] = {0, 17};
    hostListCtrlRep rep = {2, results};
    bytes = encodeWith(xdr_hostListCtrlRep, &rep, &h);
    EXPECT_EQ(bytes, Wire().i(2).i(0).i(17).bytes);
    // This estimate is an upper bound, not the exact size: the bytes compared above are 12, a
    // count and two results.
    EXPECT_EQ(xdrsize_hostListCtrlRep(&rep), 20);
    hostListCtrlRep rb = {};
    ASSERT_TRUE(decodeWith(xdr_hostListCtrlRep, bytes, &rb, &h));
    EXPECT_EQ(rb.results[1], 17);
    freeWith(xdr_hostListCtrlRep, &rb, &h);

    // The record starts with a count of 5 and a pointer to a stack array. Decoding a zero count
    // has to overwrite that pointer with null, without freeing it or leaving it in place.
    hostListCtrlRep none = {5, results};
    ASSERT_TRUE(decodeWith(xdr_hostListCtrlRep, Wire().i(0).bytes, &none, &h));
    EXPECT_EQ(none.results, nullptr);
    hostListCtrlRep cut = {};
    EXPECT_FALSE(decodeWith(xdr_hostListCtrlRep, Wire().i(2).i(0).bytes, &cut, &h));
    EXPECT_EQ(cut.results, nullptr);
}

// Walks one request through the versions and the header flag that add fields. Each case encodes
// the same record, so the differences between the wires come from the header alone.
TEST(CtrlCodecs, JobGroupRequestAcrossItsGates)
{
    jgrpReq req = {(char *)"/proj/a", (char *)"s1", (char *)"s2", (char *)"s3", (char *)"s4", 1700000000, 0x21, 0x4,
                   50, {1007, (char *)"carol"}};
    // The part shared by all cases. The time and the options go first, and "s1" comes after "s3"
    // although str1 precedes them in the struct.
    Wire common = Wire().i(1700000000).i(0x21).s("/proj/a").s("s2").s("s3").s("s1");
    // The extension's expected bytes come from the descriptor engine itself, so this test proves
    // when the extension is sent, and that it follows the limit, rather than how it is laid out.
    Wire ext = Wire().raw([&](XDR *x) { return xdr_complex(x, &req.ext, __structinfo__jgrpReqExt_t); });

    struct Gate {
        int version;
        unsigned flags;
        Wire wire;
    } gates[] = {
        {7, 0, Wire().add(common).s("s4")},
        {18, 0, Wire().add(common).i(0x4).s("s4")},
        {34, 0, Wire().add(common).i(0x4).s("s4").i(50)},
        {34, JGRP_HDR_EXT, Wire().add(common).i(0x4).s("s4").i(50).add(ext)},
    };
    for (const Gate &g : gates) {
        // The flag is added to the number so that the two version 34 cases can be told apart in a
        // failure message.
        SCOPED_TRACE(g.version * 10 + (int)g.flags);
        ZORHeader h = hdrOf(g.version, g.flags);
        EXPECT_EQ(encodeWith(xdr_jgrpReq, &req, &h), g.wire.bytes);
        jgrpReq back;
        // Filling the record with garbage shows up any field the decoder forgets to set. It also
        // means the decoder must not treat the old pointers as buffers to reuse or release.
        memset(&back, 0x5a, sizeof back);
        ASSERT_TRUE(decodeWith(xdr_jgrpReq, g.wire.bytes, &back, &h));
        EXPECT_STREQ(back.groupSpec, "/proj/a");
        EXPECT_STREQ(back.str1, "s1");
        EXPECT_STREQ(back.str3, "s3");
        EXPECT_STREQ(back.str4, g.version >= JGRP_STR4_VERSION ? "s4" : "");
        EXPECT_EQ(back.options2, g.version >= JGRP_OPTIONS2_VERSION ? 0x4 : 0);
        // A field the peer is too old to send gets a default: 0 for options2, but -1 for the
        // limit. At version 7 both defaults apply, at version 18 just the second.
        EXPECT_EQ(back.limit, g.version >= JGRP_LIMIT_VERSION ? 50 : -1);
        if (g.flags & JGRP_HDR_EXT) {
            EXPECT_EQ(back.ext.new_owner_id, 1007);
            EXPECT_STREQ(back.ext.new_owner, "carol");
        } else {
            // Without the flag the extension must still be cleared, since the record came in full
            // of garbage and new_owner would otherwise be a wild pointer.
            EXPECT_EQ(back.ext.new_owner_id, 0);
            EXPECT_EQ(back.ext.new_owner, nullptr);
        }
        freeWith(xdr_jgrpReq, &back, &h);
        EXPECT_EQ(back.groupSpec, nullptr);
        EXPECT_EQ(back.ext.new_owner, nullptr);
    }
    EXPECT_EQ(xdrsize_jgrpReqExt(&req.ext), xdrsize_complex(&req.ext, __structinfo__jgrpReqExt_t));

    ZORHeader h = hdrOf(34, JGRP_HDR_EXT);
    std::vector<char> full = gates[3].wire.bytes;
    jgrpReq cut = {};
    // Dropping the last 4 bytes cuts into the extension, which is the last thing on the wire, so
    // the failure comes after all the other strings were read.
    EXPECT_FALSE(decodeWith(xdr_jgrpReq, std::vector<char>(full.begin(), full.end() - 4), &cut, &h));
    freeWith(xdr_jgrpReq, &cut, &h);
}

TEST(CtrlCodecs, JobGroupReplyAndControl)
{
    char *names[] = {(char *)"/a", (char *)"/a/b"};
    jgrpReply reply = {(char *)"Job group created", 2, names};
    ZORHeader h = hdrOf(34);
    std::vector<char> bytes = encodeWith(xdr_jgrpReply, &reply, &h);
    EXPECT_EQ(bytes, Wire().s("Job group created").i(2).s("/a").s("/a/b").bytes);
    jgrpReply back = {};
    ASSERT_TRUE(decodeWith(xdr_jgrpReply, bytes, &back, &h));
    ASSERT_EQ(back.numNames, 2);
    EXPECT_STREQ(back.names[1], "/a/b");
    freeWith(xdr_jgrpReply, &back, &h);
    EXPECT_EQ(back.names, nullptr);

    // A version 19 peer sends the text alone.
    ZORHeader v19 = hdrOf(19);
    // The record still lists two names, but they and their count are left out for version 19 and
    // the encode succeeds.
    EXPECT_EQ(encodeWith(xdr_jgrpReply, &reply, &v19), Wire().s("Job group created").bytes);
    ASSERT_TRUE(decodeWith(xdr_jgrpReply, Wire().s("ok").bytes, &back, &v19));
    EXPECT_STREQ(back.text, "ok");
    // The count is set to 0 when the peer sends no names, so a loop over names stays valid.
    EXPECT_EQ(back.numNames, 0);
    freeWith(xdr_jgrpReply, &back, &v19);
    jgrpReply bad = {};
    EXPECT_FALSE(decodeWith(xdr_jgrpReply, Wire().s("t").i(1 << 24).bytes, &bad, &h));
    freeWith(xdr_jgrpReply, &bad, &h);

    jgrpCtrl ctrl = {(char *)"/a", (char *)"dave", 2, 8};
    bytes = encodeWith(xdr_jgrpCtrl, &ctrl, &v19);
    // The two ints travel ahead of the strings, the reverse of the struct. The user name is
    // written even for version 19, and the version 34 decode below reads these same bytes.
    EXPECT_EQ(bytes, Wire().i(2).i(8).s("/a").s("dave").bytes);
    jgrpCtrl cb = {};
    ASSERT_TRUE(decodeWith(xdr_jgrpCtrl, bytes, &cb, &h));
    EXPECT_STREQ(cb.userName, "dave");
    EXPECT_EQ(cb.options, 8);
    freeWith(xdr_jgrpCtrl, &cb, &h);
    // At version 19 a decode accepts input that ends after the group and sets the user name to an
    // empty string.
    ASSERT_TRUE(decodeWith(xdr_jgrpCtrl, Wire().i(2).i(8).s("/a").bytes, &cb, &v19));
    EXPECT_STREQ(cb.userName, "");
    freeWith(xdr_jgrpCtrl, &cb, &v19);
    EXPECT_EQ(cb.groupSpec, nullptr);
}

// A missing string is not sent as an empty one: the encode fails.
TEST(CtrlCodecs, MissingStringFailsTheEncode)
{
    ZORHeader h = hdrOf(34);
    controlReq ctrl = {3, (char *)"normal", NULL};
    EXPECT_TRUE(encodeWith(xdr_controlReq, &ctrl, &h).empty());
    char *hosts[] = {(char *)"hA", NULL};
    // The first record fails on its null second host. The second counts one host, so that null is
    // out of reach and the missing message alone can fail it.
    ctrlReqHostList noHost = {1, 2, hosts, (char *)"m"}, noMessage = {1, 1, hosts, NULL};
    EXPECT_TRUE(encodeWith(xdr_ctrlReqHostList, &noHost, &h).empty());
    EXPECT_TRUE(encodeWith(xdr_ctrlReqHostList, &noMessage, &h).empty());
    // The pass at -1 leaves all five strings set and must encode. It proves that the failures at 0
    // to 4 come from the one string made null.
    for (int i = -1; i < 5; i++) {
        jgrpReq req = {};
        char *texts[5] = {(char *)"/g", (char *)"a", (char *)"b", (char *)"c", (char *)"d"};
        if (i >= 0)
            texts[i] = NULL;
        req.groupSpec = texts[0];
        req.str1 = texts[1];
        req.str2 = texts[2];
        req.str3 = texts[3];
        req.str4 = texts[4];
        req.limit = -1;
        EXPECT_EQ(encodeWith(xdr_jgrpReq, &req, &h).empty(), i >= 0) << i;
    }
    char *names[] = {NULL};
    jgrpReply noText = {NULL, 0, NULL}, noName = {(char *)"t", 1, names};
    EXPECT_TRUE(encodeWith(xdr_jgrpReply, &noText, &h).empty());
    EXPECT_TRUE(encodeWith(xdr_jgrpReply, &noName, &h).empty());
    jgrpCtrl noSpec = {NULL, (char *)"u", 1, 0}, noUser = {(char *)"/g", NULL, 1, 0};
    EXPECT_TRUE(encodeWith(xdr_jgrpCtrl, &noSpec, &h).empty());
    EXPECT_TRUE(encodeWith(xdr_jgrpCtrl, &noUser, &h).empty());
}
