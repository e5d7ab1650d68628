// Calendar, event and NQS status messages against libtirpc bytes.
#include <gtest/gtest.h>

#include <string>

#include "xdr_wire.h"
#include "zuk.xdrcal.h"

namespace {

// Goes through libtirpc's own xdr_time_t, so the expected bytes take whatever width that routine
// gives a time. Returning the Wire lets a call chain on, as the NQS reply below does.
Wire &t64(Wire &w, int64_t v)   // a time as the messaging layer codes it
{
    time_t t = (time_t)v;
    return w.raw([&](XDR *x) { return xdr_time_t(x, &t); });
}

}  // namespace

// The gate on the two last ints works on decoding alone: the encoder writes them for version 4 as
// well, while a version 4 decode stops in front of them.
TEST(XdrCalendar, RequestCarriesItsLastIntsFromVersion5)
{
    char n1[] = "cal1", n2[] = "cal2", t1[] = "one", t2[] = "two", t3[] = "three";
    char *names[] = {n1, n2};
    struct calendarReq req = {7, 8, t1, 2, names, t2, t3, 9, 10};
    Wire head;
    // Wire order differs from the struct: the name count 2 comes between the two ints, and "two"
    // goes ahead of "one". These fields take 56 bytes, and the two ints after them make 64.
    head.i(7).i(2).i(8).s("two").s("one").s("three").s("cal1").s("cal2");
    Wire full = head;
    full.i(9).i(10);
    ZORHeader v4 = hdrOf(4), v5 = hdrOf(5);
    EXPECT_EQ(encodeWith(xdr_calendarReq, &req, &v4), full.bytes);
    struct calendarReq back = {};
    u_int used = 0;
    ASSERT_TRUE(decodeWith(xdr_calendarReq, full.bytes, &back, &v4, &used));
    // The 8 bytes left over are the ints 9 and 10, so a decode at version 4 succeeds with data
    // still unread.
    EXPECT_EQ(used, head.bytes.size());
    EXPECT_STREQ(back.reqText1, "one");
    EXPECT_STREQ(back.names[1], "cal2");
    freeWith(xdr_calendarReq, &back, &v4);
    EXPECT_EQ(back.names, nullptr);
    ASSERT_TRUE(decodeWith(xdr_calendarReq, full.bytes, &back, &v5, &used));
    EXPECT_EQ(used, full.bytes.size());
    EXPECT_EQ(back.reqInt4, 10);
    freeWith(xdr_calendarReq, &back, &v5);
    EXPECT_FALSE(decodeWith(xdr_calendarReq, Wire().i(1).i(-1).i(0).bytes, &back, &v5));
    // A count of 100 names followed by three empty texts leaves no bytes for any name, so the
    // decode has to fail.
    EXPECT_FALSE(decodeWith(xdr_calendarReq, Wire().i(1).i(100).i(0).s("").s("").s("").bytes, &back, &v5));
    freeWith(xdr_calendarReq, &back, &v5);   // the caller releases a failed decode
    EXPECT_EQ(back.reqText1, nullptr);
}

TEST(XdrCalendar, InfoReplyEntriesKeepTheirFieldOrder)
{
    Wire ent;
    // The fourth text travels before the third, hence "d" ahead of "c"; the checks on calText3 and
    // calText4 would catch a swap.
    ent.s("a").s("b").s("d").s("c").i(1).i(2).i(3).i(4);
    t64(ent, 100);
    t64(ent, 200);
    Wire wire;
    wire.i(1).i(42).elem(ent);
    ZORHeader hdr = hdrOf(34);
    struct calendarInfoReply reply = {};
    ASSERT_TRUE(decodeWith(xdr_calendarInfoReply, wire.bytes, &reply, &hdr));
    ASSERT_EQ(reply.numEntries, 1);
    EXPECT_EQ(reply.leadInt, 42);
    EXPECT_STREQ(reply.entries[0].calText3, "c");
    EXPECT_STREQ(reply.entries[0].calText4, "d");
    EXPECT_EQ(reply.entries[0].calTime2, 200);
    EXPECT_EQ(encodeWith(xdr_calendarInfoReply, &reply, &hdr), wire.bytes);
    freeWith(xdr_calendarInfoReply, &reply, &hdr);
    EXPECT_EQ(reply.entries, nullptr);

    struct calendarOccsReply occs = {};
    ASSERT_TRUE(decodeWith(xdr_calendarOccsReply, Wire().i(2).i(5).i(6).bytes, &occs, &hdr));
    EXPECT_EQ(occs.occs[1], 6);
    freeWith(xdr_calendarOccsReply, &occs, &hdr);
    // Three values are announced and one is present. Unlike the calendar request above, this
    // record needs no free pass after the failure: occs is already null.
    EXPECT_FALSE(decodeWith(xdr_calendarOccsReply, Wire().i(3).i(5).bytes, &occs, &hdr));
    EXPECT_EQ(occs.occs, nullptr);
}

TEST(XdrEvent, EntryFromVersion7HasIndex0)
{
    Wire ent;
    ent.s("e1").s("e2").s("e3").i(1).i(3).i(4);
    t64(ent, 10);
    t64(ent, 20);
    ent.i(1234);
    Wire v8 = ent;
    v8.i(5);
    ZORHeader h7 = hdrOf(7), h8 = hdrOf(8);
    struct eventInfoEnt e = {};
    u_int used = 0;
    ASSERT_TRUE(decodeWith(xdr_eventInfoEnt, v8.bytes, &e, &h7, &used));
    // Version 7 stops after the job number and leaves the trailing 5 unread, so jobId is plain
    // 1234 with no index in it.
    EXPECT_EQ(used, ent.bytes.size());
    EXPECT_EQ(e.jobId, 1234);
    freeWith(xdr_eventInfoEnt, &e, &h7);
    ASSERT_TRUE(decodeWith(xdr_eventInfoEnt, v8.bytes, &e, &h8));
    int num = 0, idx = 0;
    // From version 8 the number and the index are packed into one 64-bit id; splitting it gives
    // back 1234 and 5.
    jobId64To32(e.jobId, &num, &idx);
    EXPECT_EQ(num, 1234);
    EXPECT_EQ(idx, 5);
    EXPECT_STREQ(e.evText3, "e3");
    EXPECT_EQ(e.evInt4, 4);
    EXPECT_EQ(encodeWith(xdr_eventInfoEnt, &e, &h8), v8.bytes);
    freeWith(xdr_eventInfoEnt, &e, &h8);

    struct eventInfoReply reply = {};
    Wire bad;
    // The first entry is whole and the second ends after one string, so the failure comes when
    // there is already an entry to release.
    bad.i(2).i(0).elem(v8).elem(Wire().s("x"));
    EXPECT_FALSE(decodeWith(xdr_eventInfoReply, bad.bytes, &reply, &h8));
    freeWith(xdr_eventInfoReply, &reply, &h8);   // the caller releases a failed decode
}

TEST(XdrNqs, StatusRequestBoundsItsStrings)
{
    ZORHeader hdr = hdrOf(34);
    // The two names sit on either side of the limit: 60 characters pass, 61 are refused by the
    // encoder and by the decoder alike.
    std::string user60(60, 'u'), user61(61, 'u');
    char queue[] = "nq", host[] = "hostA";
    struct nqsStatusReq req = {1, 2, 3, queue, 4, user60.data(), host};
    Wire expect;
    expect.i(1).i(2).i(3).i(4).s("hostA").s("nq").s(user60);
    auto bytes = encodeWith(xdr_nqsStatusReq, &req, &hdr);
    EXPECT_EQ(bytes, expect.bytes);
    struct nqsStatusReq back = {};
    ASSERT_TRUE(decodeWith(xdr_nqsStatusReq, bytes, &back, &hdr));
    EXPECT_EQ(back.fromUserName, user60);
    EXPECT_STREQ(back.nqsQueue, "nq");
    req.fromUserName = user61.data();
    bool_t ok = TRUE;
    encodeWith(xdr_nqsStatusReq, &req, &hdr, &ok);
    EXPECT_FALSE(ok);
    Wire longUser;
    longUser.i(1).i(2).i(3).i(4).s("h").s("q").s(user61);
    EXPECT_FALSE(decodeWith(xdr_nqsStatusReq, longUser.bytes, &back, &hdr));

    // The reply decodes into arrays the caller supplies, so each pointer must be set beforehand
    // and each array needs one byte above its limit for the terminator.
    char b1[NQS_QUEUE_MAX + 1], b2[NQS_USER_MAX + 1], b3[NQS_TEXT_MAX + 1], b4[NQS_TEXT_MAX + 1],
        b5[NQS_USER_MAX + 1], b6[NQS_TEXT_MAX + 1], b7[NQS_TEXT_MAX + 1];
    struct nqsStatusReply reply = {b1, b2, 0, b3, b4, b5, 0, b6, b7};
    Wire rw;
    // The last three strings travel in reverse of the struct: the fifth on the wire lands in b7
    // and the seventh in b5.
    t64(rw, 99).i(7).s("s1").s("s2").s("s3").s("s4").s("s7").s("s6").s("s5");
    ASSERT_TRUE(decodeWith(xdr_nqsStatusReply, rw.bytes, &reply, &hdr));
    EXPECT_STREQ(b5, "s5");
    EXPECT_STREQ(b7, "s7");
    EXPECT_EQ(reply.value, 7);
    EXPECT_EQ(encodeWith(xdr_nqsStatusReply, &reply, &hdr), rw.bytes);
}

// Entries whose strings are all empty are the smallest a peer can send;
// a reply that ends with one still decodes, and encodes back the same.
template <typename R, typename Check>
void smallestEntryDecodes(bool_t (*codec)(XDR *, R *, ZORHeader *), const Wire &entry, Check check)
{
    ZORHeader hdr = hdrOf(34);
    Wire wire;
    // Nothing follows the entry, so a decoder that checks the count against the bytes left would
    // refuse this reply if it overrated the smallest entry.
    wire.i(1).i(7).elem(entry);
    R reply = {};
    ASSERT_TRUE(decodeWith(codec, wire.bytes, &reply, &hdr));
    check(reply);
    EXPECT_EQ(encodeWith(codec, &reply, &hdr), wire.bytes);
    freeWith(codec, &reply, &hdr);
}

TEST(XdrCalendar, SmallestEntriesDecodeAtTheEndOfAReply)
{
    Wire cal;
    cal.s("").s("").s("").s("").i(1).i(2).i(3).i(4);
    t64(cal, 100);
    t64(cal, 200);
    smallestEntryDecodes(xdr_calendarInfoReply, cal, [](const calendarInfoReply &r) {
        // A failed ASSERT returns from this lambda alone; the helper still goes on to encode and
        // free the reply.
        ASSERT_EQ(r.numEntries, 1);
        EXPECT_EQ(r.entries[0].calTime2, 200);
    });

    Wire ev;
    ev.s("").s("").s("").i(1).i(3).i(4);
    t64(ev, 10);
    t64(ev, 20);
    // The helper uses version 34, above the gate at 8, so the entry must carry the index 5 after
    // the job number.
    ev.i(1234).i(5);
    smallestEntryDecodes(xdr_eventInfoReply, ev, [](const eventInfoReply &r) {
        ASSERT_EQ(r.numEntries, 1);
        EXPECT_EQ(r.entries[0].evInt4, 4);
    });
}
