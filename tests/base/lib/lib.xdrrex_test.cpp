/*
 * Checks the XDR codecs of the rex records by comparing their bytes with an expected message, then
 * decoding those bytes or hand-made ones back into a record. The expected bytes come from Wire, or
 * for the command bill from the plain XDR primitives called item by item. The version in the
 * header passed to a codec decides which fields travel, so peers of other versions are imitated by
 * changing that header alone. Decoding allocates strings and arrays, which go back through
 * xdr_zorfree with the same codec. Failed decodes are expected to clean up after themselves and
 * leave null pointers.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "lib.rex.h"
#include "test_support.h"
#include "xdr_bytes.h"

using xdrtest::Bytes;
using xdrtest::decode;
using xdrtest::encode;
using xdrtest::headerOfVersion;
using xdrtest::Wire;

namespace {

ZORHeader v34 = headerOfVersion(34);

// The returned copy still points at the static argv array and at string literals, so it stays
// usable after the return but must not be handed to xdr_zorfree.
struct sorvCmdBill sampleBill()
{
    struct sorvCmdBill bill;
    memset(&bill, 0, sizeof(bill));
    bill.retport = htons(4321);
    bill.rpid = 7;
    bill.filemask = 022;
    bill.priority = 5;
    bill.options = 0x19;
    strcpy(bill.cwd, "/home/u1/work");
    static char *argv[] = {(char *)"sh", (char *)"-c", (char *)"echo a b", NULL};
    bill.argv = argv;
    // Each limit carries its own index in curl, so a lost or shifted element shows up: element 11
    // has to come back with curl 11.
    for (int i = 0; i < SORV_NLIMITS; i++)
        bill.rlimits[i] = {i, 0, -1, 0x7fffffff};
    return bill;
}

} // namespace

TEST(RexRecords, CommandBillAsLibtirpcWritesIt)
{
    struct sorvCmdBill bill = sampleBill();
    Bytes ours = encode([&](XDR *x) { return xdr_sorvCmdBill(x, &bill, &v34); });
    // The same record through libtirpc's own primitives, item by item.
    Bytes theirs = encode([&](XDR *x) {
        // The port is already in network order and goes out as opaque bytes: a length word of 2,
        // the two bytes, then two bytes of padding.
        char *port = (char *)&bill.retport;
        u_int two = 2;
        char *cwd = bill.cwd;
        // argc counts the three strings only; the closing NULL of argv is not sent.
        int argc = 3, nlim = 12;
        bool ok = xdr_bytes(x, &port, &two, 2) && xdr_int(x, &bill.rpid) && xdr_int(x, &bill.filemask) &&
                  xdr_int(x, &bill.priority) && xdr_int(x, &bill.options) && xdr_string(x, &cwd, 1024) &&
                  xdr_int(x, &argc);
        for (int i = 0; ok && i < argc; i++)
            ok = xdr_string(x, &bill.argv[i], 100);
        ok = ok && xdr_int(x, &nlim);
        for (int i = 0; ok && i < nlim; i++) {
            // The length word in front of a limit counts itself: 4 + 4 * 4 = 20.
            int elem = 20;
            u_int w[4] = {(u_int)bill.rlimits[i].curl, (u_int)bill.rlimits[i].curh, (u_int)bill.rlimits[i].maxl,
                          (u_int)bill.rlimits[i].maxh};
            ok = xdr_int(x, &elem) && xdr_u_int(x, &w[0]) && xdr_u_int(x, &w[1]) && xdr_u_int(x, &w[2]) &&
                 xdr_u_int(x, &w[3]);
        }
        return ok;
    });
    // Two empty results would compare equal, so the check for content has to come first.
    ASSERT_FALSE(ours.empty());
    EXPECT_EQ(ours, theirs);

    struct sorvCmdBill back;
    memset(&back, 0, sizeof(back));
    ASSERT_TRUE(decode(ours, [&](XDR *x) { return xdr_sorvCmdBill(x, &back, &v34); }));
    EXPECT_EQ(back.rpid, 7);
    EXPECT_STREQ(back.cwd, "/home/u1/work");
    ASSERT_NE(back.argv, nullptr);
    EXPECT_STREQ(back.argv[2], "echo a b");
    // The wire holds three strings, and the decoder adds the terminating NULL in slot 3 itself.
    EXPECT_EQ(back.argv[3], nullptr);
    EXPECT_EQ(back.rlimits[11].curl, 11);
    EXPECT_EQ(back.rlimits[11].maxh, 0x7fffffff);
    // Freeing runs the same codec, wrapped by elemOf_, and has to leave argv null instead of
    // dangling.
    xdr_zorfree(elemOf_<struct sorvCmdBill, xdr_sorvCmdBill>, &back, &v34);
    EXPECT_EQ(back.argv, nullptr);
}

TEST(RexRecords, CommandBillLimitsAndBounds)
{
    struct sorvCmdBill bill = sampleBill();
    Bytes ours = encode([&](XDR *x) { return xdr_sorvCmdBill(x, &bill, &v34); });
    // A peer announcing 13 limits: only 12 are read, the 13th stays.
    Bytes more(ours.begin(), ours.end() - 12 * 20 - 4);
    // The tail cut off above is the count word and twelve 20-byte limits, 244 bytes. The new tail
    // has curl 100 + i, so index 11 must read 111.
    Wire extra;
    extra.word(13);
    for (int i = 0; i < 13; i++)
        extra.word(20).word(100 + i).word(0).word(200).word(0);
    more.insert(more.end(), extra.b.begin(), extra.b.end());
    struct sorvCmdBill back;
    memset(&back, 0, sizeof(back));
    u_int pos = 0;
    ASSERT_TRUE(decode(more, [&](XDR *x) { return xdr_sorvCmdBill(x, &back, &v34); }, &pos));
    // Decoding stops 20 bytes short of the end, which is exactly the unread 13th limit.
    EXPECT_EQ(pos, more.size() - 20);
    EXPECT_EQ(back.rlimits[11].curl, 111);
    xdr_zorfree(elemOf_<struct sorvCmdBill, xdr_sorvCmdBill>, &back, &v34);

    // A cut message frees the arguments it had decoded.
    Bytes cut(ours.begin(), ours.end() - 30);
    // Dropping 30 bytes removes the last limit and half of the one before it, so the failure comes
    // after the argument strings were decoded.
    memset(&back, 0, sizeof(back));
    EXPECT_FALSE(decode(cut, [&](XDR *x) { return xdr_sorvCmdBill(x, &back, &v34); }));
    EXPECT_EQ(back.argv, nullptr);

    // A working directory or change-directory path too long for the wire.
    memset(bill.cwd, 'd', 1025);
    // 1025 characters are one more than the 1024 that the directory string allows.
    bill.cwd[1025] = '\0';
    bool ok = true;
    encode([&](XDR *x) { return xdr_sorvCmdBill(x, &bill, &v34); }, &ok);
    EXPECT_FALSE(ok);
    struct sorvChdir cd;
    memset(cd.dir, 'd', 257);
    cd.dir[0] = '/';
    cd.dir[257] = '\0';
    encode([&](XDR *x) { return xdr_sorvChdir(x, &cd, &v34); }, &ok);
    EXPECT_FALSE(ok);
    // Moving the terminator from 257 to 256 leaves the longest path that is accepted. ok is still
    // false from the calls before, so encode has to set it to true here.
    cd.dir[256] = '\0';
    encode([&](XDR *x) { return xdr_sorvChdir(x, &cd, &v34); }, &ok);
    EXPECT_TRUE(ok);
}

TEST(RexRecords, ConnectRecordByPeerVersion)
{
    struct sorvConnect c;
    memset(&c, 0, sizeof(c));
    char data[] = "abcde";
    c.eexec = {5, data};
    c.options = 4;
    Bytes b = encode([&](XDR *x) { return xdr_sorvConnect(x, &c, &v34); });
    EXPECT_EQ(b, Wire().word(0).word(5).str("abcde").word(4).b);
    // Version 2 sends only the first word, 18 adds the eexec data, and 19 adds the options. What a
    // peer does not send must read as 0.
    struct {
        int version;
        Bytes bytes;
        int len;
        int options;
    } cases[] = {
        {2, Wire().word(0).b, 0, 0},
        {18, Wire().word(0).word(2).str("xy").b, 2, 0},
        {19, Wire().word(0).word(2).str("xy").word(9).b, 2, 9},
    };
    for (const auto &cs : cases) {
        ZORHeader h = headerOfVersion(cs.version);
        struct sorvConnect back;
        // Filled with 0xff so that a field the decoder forgets to reset reads as -1 and not as a
        // lucky 0.
        memset(&back, 0xff, sizeof(back));
        u_int pos = 0;
        ASSERT_TRUE(decode(cs.bytes, [&](XDR *x) { return xdr_sorvConnect(x, &back, &h); }, &pos)) << cs.version;
        EXPECT_EQ(pos, cs.bytes.size());
        EXPECT_EQ(back.eexec.len, cs.len) << cs.version;
        EXPECT_EQ(back.options, cs.options) << cs.version;
        xdr_zorfree(elemOf_<struct sorvConnect, xdr_sorvConnect>, &back, &h);
    }
}

TEST(RexRecords, FileServerRequests)
{
    // Open flags are translated to fixed wire bits, because the O_ constants differ between
    // systems. Adding O_EXCL turns 0x61 into 0x8e1, so that flag takes the two bits 0x800 and
    // 0x80.
    struct {
        int flags;
        int wire;
    } opens[] = {
        {O_RDONLY, 0},
        {O_WRONLY | O_CREAT | O_TRUNC, 0x61},
        {O_WRONLY | O_CREAT | O_TRUNC | O_EXCL, 0x8e1},
        {O_RDWR | O_APPEND | O_NONBLOCK | O_NOCTTY, 0x11e},
    };
    for (const auto &o : opens) {
        struct ropenReq r;
        strcpy(r.fn, "/tmp/x");
        r.flags = o.flags;
        r.mode = 0644;
        Bytes b = encode([&](XDR *x) { return xdr_ropenReq(x, &r, &v34); });
        // The last word is the count of the id/string set, 0 here because the path fits in place.
        EXPECT_EQ(b, Wire().str("/tmp/x").word(o.wire).word(0644).word(0).b) << o.flags;
        struct ropenReq back;
        ASSERT_TRUE(decode(b, [&](XDR *x) { return xdr_ropenReq(x, &back, &v34); }));
        EXPECT_EQ(back.flags, o.flags);
    }
    // A wire bit of a two-bit flag alone still reads as the flag.
    struct ropenReq back;
    ASSERT_TRUE(decode(Wire().str("/a").word(0x800 | 0x8).word(0).word(0).b,
                       [&](XDR *x) { return xdr_ropenReq(x, &back, &v34); }));
    EXPECT_EQ(back.flags, O_EXCL | O_NONBLOCK);

    // A path of 300 characters travels in the id/string set.
    struct ropenReq longPath;
    std::string path = "/" + std::string(299, 'p');
    strcpy(longPath.fn, path.c_str());
    longPath.flags = O_RDONLY;
    longPath.mode = 0;
    Bytes b = encode([&](XDR *x) { return xdr_ropenReq(x, &longPath, &v34); });
    // The in-place path goes out empty, and after the flags and the mode the set holds one entry,
    // id 21, with the full 300 characters.
    EXPECT_EQ(b, Wire().str("").word(0).word(0).word(1).word(21).str(path).b);
    ASSERT_TRUE(decode(b, [&](XDR *x) { return xdr_ropenReq(x, &back, &v34); }));
    EXPECT_EQ(std::string(back.fn), path);

    struct rlseekReq seek = {3, SEEK_END, -10};
    EXPECT_EQ(encode([&](XDR *x) { return xdr_rlseekReq(x, &seek, &v34); }), Wire().word(3).word(4).word(-10).b);
    // The 2 bit is looked at before the 4 bit, so 6 reads as SEEK_CUR, and a value with neither
    // bit, such as 1, reads as SEEK_SET.
    struct {
        int wire;
        int whence;
    } seeks[] = {{0, SEEK_SET}, {2, SEEK_CUR}, {4, SEEK_END}, {6, SEEK_CUR}, {1, SEEK_SET}};
    for (const auto &s : seeks) {
        struct rlseekReq r;
        ASSERT_TRUE(decode(Wire().word(1).word(s.wire).word(0).b, [&](XDR *x) { return xdr_rlseekReq(x, &r, &v34); }));
        EXPECT_EQ(r.whence, s.whence) << s.wire;
    }
}

TEST(RexRecords, EnvironmentRewritesTheLocalDisplay)
{
    char local[] = "DISPLAY=:0";
    char other[] = "DISPLAY=far:1";
    char plain[] = "A=1";
    char *env[] = {local, other, plain, NULL};
    struct sorvSetenv e = {env};
    Bytes b = encode([&](XDR *x) { return xdr_sorvSetenv(x, &e, &v34); });
    // Only a display without a host part gets the local host name put in front; one that names a
    // host and unrelated variables pass unchanged.
    EXPECT_EQ(b, Wire().word(3).str("DISPLAY=hostA.example.com:0").str("DISPLAY=far:1").str("A=1").b);
    struct sorvSetenv back = {NULL};
    ASSERT_TRUE(decode(b, [&](XDR *x) { return xdr_sorvSetenv(x, &back, &v34); }));
    EXPECT_STREQ(back.env[2], "A=1");
    EXPECT_EQ(back.env[3], nullptr);
    xdr_zorfree(elemOf_<struct sorvSetenv, xdr_sorvSetenv>, &back, &v34);
}

TEST(RexRecords, SmallRecordsAsTheyTravel)
{
    struct dulmStatus st;
    memset(&st, 0, sizeof(st));
    // A zero status ends the record after its first word, so neither the value nor the usage data
    // is sent.
    EXPECT_EQ(encode([&](XDR *x) { return xdr_dulmStatus(x, &st, &v34); }), Wire().word(0).b);
    st.status = 1;
    st.value = 9;
    st.ru.ru_utime.tv_sec = 3;
    Bytes b = encode([&](XDR *x) { return xdr_dulmStatus(x, &st, &v34); });
    // Three words and nineteen 8-byte items come to 164 bytes.
    EXPECT_EQ(b.size(), 4u + 4u + 4u + 19u * 8u);
    struct dulmStatus back;
    ASSERT_TRUE(decode(b, [&](XDR *x) { return xdr_dulmStatus(x, &back, &v34); }));
    EXPECT_EQ(back.value, 9);
    EXPECT_EQ(back.ru.ru_utime.tv_sec, 3);

    char s1[] = "one", s2[] = "two";
    // The wire order differs from the member order, and seven words carry the six numbers: the
    // value 1 travels first and again in fifth place.
    struct sorvJobAttachInfo a = {1, 2, 3, 4, 5, 6, s1, s2};
    EXPECT_EQ(encode([&](XDR *x) { return xdr_sorvJobAttachInfo(x, &a, &v34); }),
              Wire().word(1).word(4).word(3).word(5).word(1).word(2).word(6).str("one").str("two").b);
    struct sorvJobAttachInfo ab;
    ASSERT_TRUE(decode(Wire().word(1).word(4).word(3).word(5).word(8).word(2).word(6).str("one").str("two").b,
                       [&](XDR *x) { return xdr_sorvJobAttachInfo(x, &ab, &v34); }));
    // The first word said 1 and the fifth said 8; int1 has to take the fifth.
    EXPECT_EQ(ab.int1, 8);
    xdr_zorfree(elemOf_<struct sorvJobAttachInfo, xdr_sorvJobAttachInfo>, &ab, &v34);

    int first[] = {1, 2}, second[] = {3, 4};
    struct sorvMonitorTasks m;
    memset(&m, 0, sizeof(m));
    strcpy(m.text1, "t1");
    m.n = 2;
    m.first = first;
    m.second = second;
    EXPECT_EQ(xdrsize_SorvMonitorTasks(&m), 1828 + 24);
    b = encode([&](XDR *x) { return xdr_sorvMonitorTasks(x, &m, &v34); });
    struct sorvMonitorTasks mb;
    ASSERT_TRUE(decode(b, [&](XDR *x) { return xdr_sorvMonitorTasks(x, &mb, &v34); }));
    EXPECT_EQ(mb.second[1], 4);
    xdr_zorfree(elemOf_<struct sorvMonitorTasks, xdr_sorvMonitorTasks>, &mb, &v34);
    // A cut pair list frees both arrays.
    Bytes cut(b.begin(), b.begin() + (long)(b.size() - 20));
    // mb was released above and is used again. The failed decode must leave null arrays and a
    // count of 0, which is why no release follows.
    EXPECT_FALSE(decode(cut, [&](XDR *x) { return xdr_sorvMonitorTasks(x, &mb, &v34); }));
    EXPECT_EQ(mb.first, nullptr);
    EXPECT_EQ(mb.n, 0);

    char k[] = "key", v[] = "value";
    struct kvp pairs[] = {{k, v}, {k, v}};
    struct dulmReplyKVP r = {2, pairs};
    EXPECT_EQ(xdrsize_dulmReplyKVP(&r), 4 + 2 * (12 + 12 + 4));
    b = encode([&](XDR *x) { return xdr_dulmReplyKVP(x, &r, &v34); });
    struct dulmReplyKVP rb;
    // rb is uninitialised here, so the zero count and the null list prove that the decoder writes
    // them even when it fails, in this case inside the second pair.
    EXPECT_FALSE(decode(Bytes(b.begin(), b.end() - 4), [&](XDR *x) { return xdr_dulmReplyKVP(x, &rb, &v34); }));
    EXPECT_EQ(rb.n, 0);
    EXPECT_EQ(rb.pairs, nullptr);
    ASSERT_TRUE(decode(b, [&](XDR *x) { return xdr_dulmReplyKVP(x, &rb, &v34); }));
    EXPECT_STREQ(rb.pairs[1].value, "value");
    xdr_zorfree(elemOf_<struct dulmReplyKVP, xdr_dulmReplyKVP>, &rb, &v34);
}
