/*
 * Checks a set of XDR codecs by encoding records, comparing the bytes with messages assembled word
 * by word in Wire, and decoding such bytes back into records. The peer version in the ZORHeader
 * decides which fields travel, so many cases repeat one record under versions on both sides of a
 * gate. Damaged, short and oversized messages are decoded as well, to pin what a failed decode
 * leaves in the record. Strings and arrays allocated by a decoder are released by the test, with
 * free or by running the same codec through xdr_zorfree. The job usage tests share the Usage
 * record and its expected bytes from baseRecord, and decodeOn repeats a decode on a stream that
 * the fast paths do not recognise.
 */
#include <gtest/gtest.h>
#include "lib.xdr.h"
#include "test_support.h"
#include "xdr_bytes.h"

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <initializer_list>
#include <string>
#include <type_traits>
#include <utility>

using namespace xdrtest;

namespace {

// ---- Authentication block --------------------------------------------------

zorAuth block(int kind, const char *name)
{
    // Zeroing leaves the credential pointer null and options at 0, so a bit found in options after
    // encoding was set by the codec. The copy of the name is unbounded: it must fit userName with
    // its terminator, which means at most 39 characters.
    zorAuth a;
    memset(&a, 0, sizeof a);
    a.uid = 1001;
    a.gid = 20;
    strcpy(a.userName, name);
    a.kind = kind;
    return a;
}

TEST(AuthBlock, WireFormsOfBothShapes)
{
    ZORHeader v34 = headerOfVersion(34);
    // The element's length word counts itself: 4 bytes of length plus 4 bytes for the value 77
    // give the 8 on the wire. The whole block takes 36 bytes, and the size function may answer
    // more (48 here) but not less, since its result serves as an upper bound.
    zorAuth ident = block(ZOR_AUTH_KIND_IDENT, "alice");
    ident.k.authValue = 77;
    Bytes b = encode([&](XDR *x) { return xdr_zorAuth(x, &ident, &v34); });
    EXPECT_EQ(b, Wire().word(1001).word(20).str("alice").word(1).word(8).word(77).word(2).b);
    EXPECT_EQ(ident.options, 2) << "the encoder sets the value-2 bit in the record";
    EXPECT_EQ(xdr_zorAuthSize(&ident), 48);
    EXPECT_GE(xdr_zorAuthSize(&ident), (int)b.size());

    zorAuth back;
    ASSERT_TRUE(decode(b, [&](XDR *x) { return xdr_zorAuth(x, &back, &v34); }));
    EXPECT_EQ(back.uid, 1001);
    EXPECT_EQ(back.gid, 20);
    EXPECT_STREQ(back.userName, "alice");
    EXPECT_EQ(back.k.authValue, 77);
    EXPECT_EQ(back.options, 2);

    char cred[] = "ABCDE";
    // A credential sends its length twice, once as the field of the record and once as the prefix
    // of the byte block, hence word(5) followed by the string's own 5. The five bytes are padded
    // to eight.
    zorAuth ext = block(ZOR_AUTH_KIND_EAUTH, "alice");
    ext.k.trivak.len = 5;
    ext.k.trivak.data = cred;
    b = encode([&](XDR *x) { return xdr_zorAuth(x, &ext, &v34); });
    Bytes expect = Wire().word(1001).word(20).str("alice").word(3).word(5).str("ABCDE").word(2).b;
    EXPECT_EQ(b, expect);
    // Only the size calculation sees this length. The buffer still holds six bytes, so the record
    // must not be encoded once len is 10.
    ext.k.trivak.len = 10;
    EXPECT_EQ(xdr_zorAuthSize(&ext), 60);
    EXPECT_EQ(xdr_zorAuthSize(nullptr), 0);

    // Older peers send no options word.
    for (int version : {5, 6}) {
        // The same bytes are read under both versions. At version 5 the decoder stops 4 bytes
        // early, leaves the options word unread and reports -1; at version 6 it consumes the word
        // and returns 2. Any reader of options therefore has to tell -1, meaning not sent, from a
        // real set of bits.
        ZORHeader h = headerOfVersion(version);
        zorAuth got;
        u_int pos = 0;
        ASSERT_TRUE(decode(expect, [&](XDR *x) { return xdr_zorAuth(x, &got, &h); }, &pos));
        EXPECT_EQ(got.options, version < 6 ? -1 : 2);
        EXPECT_EQ(pos, expect.size() - (version < 6 ? 4 : 0));
        ASSERT_EQ(got.k.trivak.len, 5);
        EXPECT_EQ(memcmp(got.k.trivak.data, "ABCDE", 5), 0);
        // The decoder allocates the credential, and the caller owns it from then on. It has to be
        // freed in each round because got is a new variable every time.
        free(got.k.trivak.data);
    }

    // Kind 5 carries only the element with its integer; a larger element
    // from a newer peer is skipped to its end.
    Bytes none = Wire().word(1).word(2).str("bob").word(5).word(12).word(9).word(99).word(6).b;
    // The length 12 covers its own word, the 9 and the 99. The decoder takes 9 as the value,
    // passes over 99 by the length, and so finds 6 as the options; without the skip it would read
    // 99 there.
    zorAuth got;
    ASSERT_TRUE(decode(none, [&](XDR *x) { return xdr_zorAuth(x, &got, &v34); }));
    EXPECT_EQ(got.k.authValue, 9);
    EXPECT_EQ(got.options, 6);
}

TEST(AuthBlock, MalformedBlocksAreRefused)
{
    // Version 34 is past the options gate, so each accepted message has to end with an options
    // word, and the last case fails just because that word is absent.
    ZORHeader v34 = headerOfVersion(34);
    std::string name40(40, 'n'), name39(39, 'n');
    struct Case {
        const char *what;
        Bytes bytes;
        bool ok;
    } cases[] = {
        {"39-character name", Wire().word(1).word(2).str(name39).word(0).word(8).word(0).word(0).b, true},
        {"name without room for its terminator", Wire().word(1).word(2).str(name40).word(0).word(8).word(0).word(0).b, false},
        {"negative credential length", Wire().word(1).word(2).str("a").word(3).word(0xFFFFFFFFu).word(0).word(0).b, false},
        {"credential beyond the message", Wire().word(1).word(2).str("a").word(3).word(1000).word(1000).b, false},
        {"credential lengths disagree", Wire().word(1).word(2).str("a").word(3).word(8).word(4).raw("abcd", 4).word(0).b, false},
        {"empty credential", Wire().word(1).word(2).str("a").word(4).word(0).word(0).word(0).b, true},
        {"truncated options", Wire().word(1).word(2).str("a").word(1).word(8).word(0).b, false},
    };
    // The record is cleared before each decode because a message can be refused before its kind is
    // read. Kind and pointer are then still zero, and the cleanup below does not free a stray
    // value. Only the two kinds that carry a credential own a heap block; for others k holds an
    // integer.
    for (auto &c : cases) {
        zorAuth got;
        memset(&got, 0, sizeof got);
        EXPECT_EQ((bool)decode(c.bytes, [&](XDR *x) { return xdr_zorAuth(x, &got, &v34); }), c.ok) << c.what;
        if (got.kind == ZOR_AUTH_KIND_EAUTH || got.kind == ZOR_AUTH_KIND_INTERNAL)
            free(got.k.trivak.data);
    }

    // The encoder has to respect the bounds of the name too: with every byte set to 'u' there is
    // no terminator inside the array, and encoding must fail instead of reading on into the next
    // member.
    zorAuth unterminated = block(0, "x");
    memset(unterminated.userName, 'u', sizeof unterminated.userName);
    bool ok = true;
    encode([&](XDR *x) { return xdr_zorAuth(x, &unterminated, &v34); }, &ok);
    EXPECT_FALSE(ok);
}

// ---- Fixed-buffer, long and id/string strings ------------------------------

TEST(XdrLongStrings, LongTextTravelsInTheIdStringSet)
{
    std::string t300(300, 'a'), t255(255, 'b');
    // The codec takes the address of a char pointer, so each text needs a pointer variable of its
    // own. The set starts at num 0 because its entries are otherwise uninitialised here.
    char *p300 = t300.data(), *p255 = t255.data();
    id_VarStringSet set;
    set.num = 0;
    Bytes b = encode([&](XDR *x) {
        return xdr_longer_string(x, &p300, &set, 9) && xdr_longer_string(x, &p255, &set, 10);
    });
    // The 300-character text leaves an empty string in its place and moves to the set under id 9.
    // The 255-character one still travels in place, so id 10 gets no entry and num is 1.
    EXPECT_EQ(b, Wire().str("").str(t255).b);
    ASSERT_EQ(set.num, 1);
    EXPECT_EQ(set.entries[0].id, 9);
    EXPECT_EQ(std::string(set.entries[0].str), t300);

    Bytes sb = encode([&](XDR *x) { return xdr_id_VarStringSet(x, &set); });
    EXPECT_EQ(sb, Wire().word(1).word(9).str(t300).b);
    // Entries own copies of their texts, and freeing resets the pointers to null, which allows the
    // set to be filled again below.
    freeId_VarStringSet(&set);
    EXPECT_EQ(set.entries[0].str, nullptr);

    set.num = 0;
    // The set holds 40 entries. Ids 0 to 39 fit, and the 41st add returns false without touching
    // the earlier ones. The decoder applies the same limit below: a count of 41 is refused before
    // any entry is read, and 0xFFFFFFFF, which is -1 as an int, is refused too.
    for (int i = 0; i < 40; i++)
        ASSERT_TRUE(add_VarStringSet(&set, i, "x"));
    EXPECT_FALSE(add_VarStringSet(&set, 40, "x"));
    freeId_VarStringSet(&set);
    freeId_VarStringSet(nullptr);

    id_VarStringSet got;
    EXPECT_FALSE(decode(Wire().word(41).b, [&](XDR *x) { return xdr_id_VarStringSet(x, &got); }));
    EXPECT_FALSE(decode(Wire().word(0xFFFFFFFFu).b, [&](XDR *x) { return xdr_id_VarStringSet(x, &got); }));
    // The second entry ends after its id. The first text was already allocated by then, so the
    // decoder has to free it and clear its pointer before it reports the failure.
    EXPECT_FALSE(decode(Wire().word(2).word(1).str("one").word(2).b,
                        [&](XDR *x) { return xdr_id_VarStringSet(x, &got); }));
    EXPECT_EQ(got.entries[0].str, nullptr) << "a failed decode keeps nothing";
}

TEST(XdrLongStrings, StringLen2CarriesLongTextsFromVersion17)
{
    std::string t300(300, 'z');
    char text[400];
    strcpy(text, t300.c_str());
    // The length is the greatest number of characters, not the buffer size: 399 for a buffer of
    // 400 leaves one byte for the terminator. The same holds for 100 and small[101].
    stringLen sl{text, 399};
    ZORHeader v17 = headerOfVersion(17), v16 = headerOfVersion(16);
    // From version 17 a long text leaves the ordinary field empty and follows in an id/string set,
    // here one entry with id 20. At version 16 the codec writes the plain string and no set, as
    // the "short" case shows.
    Bytes b = encode([&](XDR *x) { return xdr_stringLen2(x, &sl, &v17); });
    EXPECT_EQ(b, Wire().str("").word(1).word(20).str(t300).b);

    char small[101];
    stringLen into{small, 100};
    ASSERT_TRUE(decode(b, [&](XDR *x) { return xdr_stringLen2(x, &into, &v17); }));
    EXPECT_EQ(std::string(small), std::string(100, 'z')) << "cut to the caller's limit";

    strcpy(text, "short");
    b = encode([&](XDR *x) { return xdr_stringLen2(x, &sl, &v16); });
    EXPECT_EQ(b, Wire().str("short").b);
    ASSERT_TRUE(decode(b, [&](XDR *x) { return xdr_stringLen2(x, &into, &v16); }));
    EXPECT_STREQ(small, "short");
    // The plain codec does not cut. A text of 101 characters against a limit of 100 fails, and the
    // buffer is left as an empty string, so the "short" from the previous decode does not survive.
    EXPECT_FALSE(decode(Wire().str(std::string(101, 'q')).b, [&](XDR *x) { return xdr_stringLen(x, &into, &v16); }));
    EXPECT_STREQ(small, "");
}

TEST(XdrLongStrings, StringLen3ReplacesTheFieldFromVersion34)
{
    std::string t600(600, 'L');
    char *p = t600.data();
    ZORHeader v34 = headerOfVersion(34), v33 = headerOfVersion(33);
    Bytes b = encode([&](XDR *x) { return xdr_stringLen3(x, &p, &v34); });
    EXPECT_EQ(b, Wire().str("").word(1).word(33).str(t600).b);
    // This codec allocates the text itself, so the pointer starts as null and the caller releases
    // the result. Going through xdr_zorfree also resets the pointer, which a plain free would not
    // do.
    char *got = nullptr;
    ASSERT_TRUE(decode(b, [&](XDR *x) { return xdr_stringLen3(x, &got, &v34); }));
    EXPECT_EQ(std::string(got), t600);
    EXPECT_TRUE(xdr_zorfree([](XDR *x, void *o, ZORHeader *h) { return xdr_stringLen3(x, (char **)o, h); },
                            &got, &v34));
    EXPECT_EQ(got, nullptr);

    char *none = nullptr;
    b = encode([&](XDR *x) { return xdr_stringLen3(x, &none, &v33); });
    EXPECT_EQ(b, Wire().str("").b) << "NULL goes as the empty string";

    // Entries with other ids are dropped.
    b = Wire().str("kept").word(1).word(7).str("other").b;
    // The entry has id 7 while this field looks for 33, so the text sent in place stands. The set
    // still has to be read to its end, or the fields after it would be misaligned.
    ASSERT_TRUE(decode(b, [&](XDR *x) { return xdr_stringLen3(x, &got, &v34); }));
    EXPECT_STREQ(got, "kept");
    free(got);
}

TEST(XdrStringArrays, DecodeFailureFreesTheCopies)
{
    char a[] = "one", c[] = "three";
    char *arr[2] = {a, c};
    // No count travels with the array: the bytes are just the two strings. Sender and receiver
    // must agree on the number from elsewhere, and 40 is the length limit passed for each entry.
    Bytes b = encode([&](XDR *x) { return xdr_array_string(x, arr, 40, 2); });
    EXPECT_EQ(b, Wire().str("one").str("three").b);

    char *got[3] = {nullptr, nullptr, nullptr};
    ASSERT_TRUE(decode(b, [&](XDR *x) { return xdr_array_string(x, got, 40, 2); }));
    EXPECT_STREQ(got[1], "three");
    ASSERT_TRUE(xdr_zorfree([](XDR *x, void *o, ZORHeader *) { return xdr_array_string(x, (char **)o, 40, 2); },
                            got, nullptr));
    EXPECT_EQ(got[0], nullptr);

    // Asking for three strings from a message with two makes the third read fail after two copies
    // were made. Both are freed and their slots set to null, so the caller has nothing to release.
    EXPECT_FALSE(decode(b, [&](XDR *x) { return xdr_array_string(x, got, 40, 3); }));
    EXPECT_EQ(got[0], nullptr);
    EXPECT_EQ(got[1], nullptr);
}

TEST(XdrStringArrays, EncodingRefusesAMissingArrayOrEntry)
{
    char a[] = "one";
    char *withHole[2] = {a, nullptr};
    char **none = nullptr;
    // The first array has a null second entry, the second is no array at all. Both must turn into
    // a failed encode, not into an empty string as xdr_stringLen3 does for null.
    for (char **arr : {withHole, none}) {
        bool ok = true;
        encode([&](XDR *x) { return xdr_array_string(x, arr, 40, 2); }, &ok);
        EXPECT_FALSE(ok);
    }
}

TEST(DebugRequest, VersionGatesAndCodecOwnedStrings)
{
    debugReq req;
    memset(&req, 0, sizeof req);
    req.opCode = 1;
    req.level = 2;
    req.logClass = 3;
    req.options = 4;
    char host[] = "hostA";
    char cls[] = "LC_COMM";
    req.hostName = host;
    strcpy(req.logFileName, "/tmp/log");
    req.logClassStr = cls;
    req.extra = 5;

    struct Case {
        int version;
        Wire tail;
    } cases[] = {
        {23, Wire()},
        {24, Wire().str("LC_COMM")},
        {34, Wire().str("LC_COMM").word(5)},
    };
    // The six leading fields are the same at each version; only the tail grows, with the class
    // string from 24 and the extra word by 34. For an older peer the decoder supplies an empty
    // string for logClassStr, not null. The test does not free hostName or logClassStr, unlike the
    // text from xdr_stringLen3.
    for (auto &c : cases) {
        ZORHeader h = headerOfVersion(c.version);
        Bytes b = encode([&](XDR *x) { return xdr_debugReq(x, &req, &h); });
        EXPECT_EQ(b, Wire().word(1).word(2).word(3).word(4).str("hostA").str("/tmp/log").append(c.tail).b)
            << c.version;
        debugReq got;
        memset(&got, 0, sizeof got);
        ASSERT_TRUE(decode(b, [&](XDR *x) { return xdr_debugReq(x, &got, &h); }));
        EXPECT_STREQ(got.hostName, "hostA");
        EXPECT_STREQ(got.logFileName, "/tmp/log");
        EXPECT_STREQ(got.logClassStr, c.version < 24 ? "" : "LC_COMM");
        EXPECT_EQ(got.extra, c.version < 34 ? 0 : 5);
    }
    ZORHeader h = headerOfVersion(34);
    debugReq got;
    Bytes longName = Wire().word(1).word(2).word(3).word(4).str("h").str(std::string(1024, 'f')).b;
    EXPECT_FALSE(decode(longName, [&](XDR *x) { return xdr_debugReq(x, &got, &h); }))
        << "the inline file name keeps room for its terminator";
}

// ---- Job resource usage ----------------------------------------------------

struct Usage {
    // The pointers in ru refer to the arrays of the same object. A copied Usage would still point
    // into the original, and ru must not go through xdr_zorfree, since its arrays are not on the
    // heap. The counters become 10, 20, 30, 40 and 50, so a swapped or missing one shows.
    jRusage ru;
    pidInfo pids[2] = {{10, 1, 10, 7}, {11, 10, 10, 7}};
    int pgids[1] = {10};
    Usage(int utime = 5)
    {
        memset(&ru, 0, sizeof ru);
        ru.mem = 1000;
        ru.swap = 2000;
        ru.utime = utime;
        ru.stime = 3;
        ru.npids = 2;
        ru.pidInfo = pids;
        ru.npgids = 1;
        ru.pgid = pgids;
        ru.nthreads = 4;
        ru.power = 1.5;
        for (int i = 0; i < 5; i++)
            ru.hwCounters[i] = 10.0 * (i + 1);
    }
};

// Builds the expected bytes of the Usage record. Each element starts with its length including
// that word: a process is five words, so 20, and a group two, so 8. The high 32 bits of the two
// times come after both lists, not beside their low words. That makes 18 words, or 72 bytes,
// without them and 80 with them.
Wire baseRecord(uint32_t utime, bool highHalves, uint32_t utimeHigh = 0)
{
    Wire w;
    w.word(1000).word(2000).word(utime).word(3).word(2);
    w.word(20).word(10).word(1).word(10).word(7);
    w.word(20).word(11).word(10).word(10).word(7);
    w.word(1).word(8).word(10);
    if (highHalves)
        w.word(utimeHigh).word(0);
    return w;
}

// Gives the codec the untyped signature that xdr_zorfree calls, so one function can release
// records of different types. The pointer passed must be a jRusage.
bool_t codeJRusage(XDR *x, void *o, ZORHeader *h)
{
    return xdr_jRusage(x, (jRusage *)o, h);
}

TEST(JobUsage, BaseRecordAndTheTimeHighHalves)
{
    ZORHeader v34 = headerOfVersion(34), v33 = headerOfVersion(33);
    Usage u;
    Bytes b = encode([&](XDR *x) { return xdr_jRusage(x, &u.ru, &v34); });
    EXPECT_EQ(b, baseRecord(5, true).b);
    // A user time of -1 has all bits set in both halves, so the high word is 0xFFFFFFFF. Sending 0
    // there would turn the value into 4294967295 at the receiver.
    Usage minus(-1);
    EXPECT_EQ(encode([&](XDR *x) { return xdr_jRusage(x, &minus.ru, &v34); }), baseRecord(~0u, true, ~0u).b);
    EXPECT_EQ(encode([&](XDR *x) { return xdr_jRusage(x, &u.ru, &v33); }), baseRecord(5, false).b);

    jRusage got;
    memset(&got, 0, sizeof got);
    u_int pos = 0;
    ASSERT_TRUE(decode(b, [&](XDR *x) { return xdr_jRusage(x, &got, &v34); }, &pos));
    EXPECT_EQ(pos, b.size());
    EXPECT_EQ(got.mem, 1000);
    EXPECT_EQ(got.utime, 5);
    ASSERT_EQ(got.npids, 2);
    EXPECT_EQ(got.pidInfo[1].ppid, 10);
    ASSERT_EQ(got.npgids, 1);
    EXPECT_EQ(got.pgid[0], 10);
    // The record is reused for the next decode. Its arrays have to be released first, or the new
    // pointers would overwrite the old ones and leak them.
    xdr_zorfree(codeJRusage, &got, &v34);
    EXPECT_EQ(got.pidInfo, nullptr);

    ASSERT_TRUE(decode(b, [&](XDR *x) { return xdr_jRusage(x, &got, &v33); }, &pos));
    EXPECT_EQ(pos, b.size() - 8) << "no high halves from a version-33 peer";
    xdr_zorfree(codeJRusage, &got, &v33);
    EXPECT_FALSE(decode(baseRecord(5, false).b, [&](XDR *x) { return xdr_jRusage(x, &got, &v34); }))
        << "a version-34 peer must send the high halves";
    xdr_zorfree(codeJRusage, &got, &v34);

    // Bad counts and damaged elements fail; a failed array is released at
    // once, what was decoded before it by the free direction.
    struct Case {
        const char *what;
        Bytes bytes;
    } bad[] = {
        {"negative process count", Wire().word(0).word(0).word(0).word(0).word(~0u).b},
        {"process count beyond the message", Wire().word(0).word(0).word(0).word(0).word(1000000).word(20).b},
        {"truncated process element", Wire().word(0).word(0).word(0).word(0).word(1).word(20).word(1).b},
        {"damaged group element", baseRecord(5, false).b},
    };
    // Byte 67 is the low byte of word 16: five leading words, ten for the two processes, then the
    // group count at word 15. It changes the length from 8 to 2, which is less than the length
    // word itself. The process array is already decoded by then, so this case also needs the
    // release at the end of the loop.
    bad[3].bytes[4 * 16 + 3] = 2;   // the group element's length word
    for (auto &c : bad) {
        memset(&got, 0, sizeof got);
        EXPECT_FALSE(decode(c.bytes, [&](XDR *x) { return xdr_jRusage(x, &got, &v34); })) << c.what;
        EXPECT_EQ(got.pgid, nullptr) << c.what;
        EXPECT_EQ(got.npgids, 0) << c.what;
        xdr_zorfree(codeJRusage, &got, &v34);
    }
}

// A usage record read: whether it was, where the stream stopped.
struct UsageRead {
    bool ok;
    u_int pos;
    jRusage ru;
};

// Decodes from a memory stream, or with viaOps from one with a copy of its
// operations, which the memory-stream fast paths do not recognise.
template <typename F> bool decodeOn(bool viaOps, const Bytes &bytes, F fn, u_int *pos)
{
    return decode(bytes, [&](XDR *x) {
        // The copy has the same functions but a different address. It lives only as long as this
        // lambda, so the stream's own table must be put back before returning; otherwise any later
        // use of the stream would go through a dangling pointer.
        std::remove_cv_t<std::remove_pointer_t<decltype(x->x_ops)>> ops = *x->x_ops;
        const auto *own = x->x_ops;
        if (viaOps)
            x->x_ops = &ops;
        bool_t ok = fn(x);
        x->x_ops = own;
        return ok;
    }, pos);
}

// A memory stream reads a record without processes as one run; a stream
// with a copy of its operations takes the field codecs. Both must give the
// same values, positions and failures, short records included.
TEST(JobUsage, RecordsWithoutProcessesReadAlikeOnAnyStream)
{
    // Builds a record with no processes and no groups, then cuts it: 8 words is complete, 6 ends
    // after the group count, 5 before it. In stime the low half is all ones and the high half 0,
    // so a path that extended the low word with its sign would get -1 where the other gets
    // 4294967295.
    auto noProcs = [](int words) {
        Wire w;
        w.word(7000).word(0xFFFFFFFFu).word(11).word(0xFFFFFFFFu).word(0).word(0).word(0xFFFFFFFFu).word(0);
        w.b.resize((size_t)words * 4);
        return w.b;
    };
    struct Case {
        const char *what;
        int version;
        bool ok;
        Bytes bytes;
    } cases[] = {
        {"version 34, high halves", 34, true, noProcs(8)},
        {"version 33, no high halves", 33, true, noProcs(6)},
        {"words after the record", 34, true, Wire().b},
        {"version 34 without its high halves", 34, false, noProcs(6)},
        {"one high half", 34, false, noProcs(7)},
        {"no group count", 33, false, noProcs(5)},
        {"groups but no processes", 34, true, Wire().word(1).word(2).word(3).word(4).word(0).word(1).word(8).word(9).word(0).word(0).b},
    };
    // The complete record of 32 bytes is followed by 8 bytes of filler. Both readers have to stop
    // at 32 and leave the filler to the next codec.
    cases[2].bytes = noProcs(8);
    cases[2].bytes.resize(40, 0x5a);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ZORHeader h = headerOfVersion(c.version);
        UsageRead got[2];
        for (int viaOps = 0; viaOps < 2; viaOps++) {
            UsageRead &g = got[viaOps];
            // Filling with 0x33 makes the pointers invalid at the start. The decoder must clear
            // them even when it fails on a short record, because the release below would otherwise
            // try to free garbage.
            memset(&g.ru, 0x33, sizeof g.ru);
            g.ok = decodeOn(viaOps, c.bytes, [&](XDR *x) { return xdr_jRusage(x, &g.ru, &h); }, &g.pos);
        }
        EXPECT_EQ(got[0].ok, c.ok);
        EXPECT_EQ(got[1].ok, c.ok);
        // After a failure just the outcome is compared, since the streams may have stopped at
        // different places. Both records are still released before the next case.
        if (!got[1].ok) {
            for (UsageRead &g : got)
                xdr_zorfree(codeJRusage, &g.ru, &h);
            continue;
        }
        EXPECT_EQ(got[0].pos, got[1].pos);
        EXPECT_EQ(got[0].ru.mem, got[1].ru.mem);
        EXPECT_EQ(got[0].ru.swap, got[1].ru.swap);
        EXPECT_EQ(got[0].ru.utime, got[1].ru.utime);
        EXPECT_EQ(got[0].ru.stime, got[1].ru.stime);
        EXPECT_EQ(got[0].ru.npids, got[1].ru.npids);
        EXPECT_EQ(got[0].ru.npgids, got[1].ru.npgids);
        EXPECT_EQ(got[0].ru.pidInfo, nullptr);
        for (UsageRead &g : got)
            xdr_zorfree(codeJRusage, &g.ru, &h);
    }
}

TEST(JobUsage, ExtendedFormsFollowTheVersionGates)
{
    Usage u;
    ZORHeader v34 = headerOfVersion(34);
    // The second form adds the thread count, the power as a float and four doubles: 80 + 4 + 4 +
    // 32 = 120 bytes, within the estimate of 160. The third form leaves out the thread count and
    // is 4 bytes shorter.
    Bytes b2 = encode([&](XDR *x) { return xdr_jRusage2(x, &u.ru, &v34); });
    EXPECT_EQ(b2, baseRecord(5, true).word(4).flt(1.5f).dbl(10).dbl(20).dbl(30).dbl(40).b);
    EXPECT_EQ(xdrsize_jRusage2(&u.ru), 160);
    EXPECT_GE(xdrsize_jRusage2(&u.ru), (int)b2.size());
    EXPECT_EQ(xdrsize_jRusage2(nullptr), 0);
    Bytes b3 = encode([&](XDR *x) { return xdr_jRusage3(x, &u.ru, &v34); });
    EXPECT_EQ(b3, baseRecord(5, true).flt(1.5f).dbl(10).dbl(20).dbl(30).dbl(40).b);
    EXPECT_GE(xdrsize_jRusage3(&u.ru), (int)b3.size());

    struct Case {
        int version;
        uint32_t reserved1;
        Bytes bytes;
        double power, counter0;
    } cases[] = {
        {27, 0, baseRecord(5, false).word(4).b, 0, 0},
        {28, 0, baseRecord(5, false).word(4).flt(1.5f).b, 1.5, 0},
        {34, 0, b2, 1.5, 10},
    };
    for (auto &c : cases) {
        ZORHeader h = headerOfVersion(c.version);
        h.reserved1 = c.reserved1;
        jRusage got;
        // The 0x7f filler shows that the decoder writes zeros into what an old peer does not send.
        // At version 27 power would otherwise keep the filler, and the fifth counter would do so
        // at version 34 as well.
        memset(&got, 0x7f, sizeof got);
        u_int pos = 0;
        ASSERT_TRUE(decode(c.bytes, [&](XDR *x) { return xdr_jRusage2(x, &got, &h); }, &pos)) << c.version;
        EXPECT_EQ(pos, c.bytes.size());
        EXPECT_EQ(got.nthreads, 4);
        EXPECT_EQ(got.power, c.power);
        EXPECT_EQ(got.hwCounters[0], c.counter0);
        EXPECT_EQ(got.hwCounters[4], 0) << "only four counters travel";
        xdr_zorfree([](XDR *x, void *o, ZORHeader *hh) { return xdr_jRusage2(x, (jRusage *)o, hh); }, &got, &h);
    }

    // A reply marked in reserved1 carries no energy parts in the third form.
    ZORHeader marked = headerOfVersion(34);
    marked.reserved1 = 4;
    jRusage got;
    u_int pos = 0;
    Bytes plain = baseRecord(5, true).b;
    // With the mark set, a version 34 record ends after the high halves. The decoder must not look
    // for the float and the doubles, and sets power to 0 in a record that was not initialised.
    ASSERT_TRUE(decode(plain, [&](XDR *x) { return xdr_jRusage3(x, &got, &marked); }, &pos));
    EXPECT_EQ(pos, plain.size());
    EXPECT_EQ(got.power, 0);
    xdr_zorfree([](XDR *x, void *o, ZORHeader *hh) { return xdr_jRusage3(x, (jRusage *)o, hh); }, &got, &marked);
}

TEST(JobUsage, ExtensionBlockFromVersion30)
{
    Usage u;
    ZORHeader v29 = headerOfVersion(29), v30 = headerOfVersion(30);
    EXPECT_TRUE(encode([&](XDR *x) { return xdr_jRusageExtension(x, &u.ru, &v29); }).empty());
    // Here power is a double, and the counters have a count in front: 8 + 4 + 5 * 8 = 52 bytes.
    // The encoder also stores the count 5 in the record, which the constructor left at 0. A
    // version 29 peer gets no bytes at all.
    Bytes b = encode([&](XDR *x) { return xdr_jRusageExtension(x, &u.ru, &v30); });
    EXPECT_EQ(b, Wire().dbl(1.5).word(5).dbl(10).dbl(20).dbl(30).dbl(40).dbl(50).b);
    EXPECT_EQ(u.ru.nHwCounters, 5);
    EXPECT_EQ(xdrsize_jRusageExtension(&u.ru), 72);
    EXPECT_EQ((int)b.size(), 52);

    jRusage got;
    ASSERT_TRUE(decode(Wire().dbl(2).word(1).dbl(7).b, [&](XDR *x) { return xdr_jRusageExtension(x, &got, &v30); }));
    EXPECT_EQ(got.power, 2);
    EXPECT_EQ(got.nHwCounters, 1);
    EXPECT_EQ(got.hwCounters[0], 7);
    EXPECT_EQ(got.hwCounters[1], 0);
    // The message has six doubles after the count, so a count of 6 is refused for exceeding the
    // five counters and not for lack of data. The other value is -1 as an int.
    for (uint32_t n : {6u, ~0u})
        EXPECT_FALSE(decode(Wire().dbl(2).word(n).dbl(1).dbl(1).dbl(1).dbl(1).dbl(1).dbl(1).b,
                            [&](XDR *x) { return xdr_jRusageExtension(x, &got, &v30); }));
}

bool_t codeJruKVP(XDR *x, void *o, ZORHeader *h)
{
    return xdr_jruKVP(x, (jRusage *)o, h);
}

TEST(JobUsage, LargeMemoryTravelsInTheKeyValueList)
{
    ZORHeader v34 = headerOfVersion(34);
    char k[] = "own", v[] = "pair";
    keyValue own[1] = {{k, v}};
    jRusage ru;
    memset(&ru, 0, sizeof ru);
    // This value does not fit a signed 32-bit word, whose maximum is 2147483647, so it needs the
    // list. The swap of 5 fits and is not added, which is why the receiver below ends with swap 0.
    ru.mem = 3000000000L;
    ru.swap = 5;
    ru.kvps.numKVP = 1;
    // The carrier pairs are appended to the caller's (heap) array.
    ru.kvps.array = (keyValue *)malloc(sizeof own);
    memcpy(ru.kvps.array, own, sizeof own);
    Bytes b = encode([&](XDR *x) { return xdr_jruKVP(x, &ru, &v34); });
    ASSERT_FALSE(b.empty());
    ASSERT_EQ(ru.kvps.numKVP, 1) << "the sender keeps only its own pairs";
    EXPECT_STREQ(ru.kvps.array[0].key, "own");
    EXPECT_LE((int)b.size(), xdrsize_jruKVP(&ru.kvps)) << "the estimate leaves room for the carrier pairs";
    // The array is freed through the record, not through a pointer saved before encoding, because
    // appending pairs may have moved it. The key and value are local arrays and must not be freed.
    free(ru.kvps.array);

    // On the wire: the caller's pair and the memory as decimal text.
    KVPair raw;
    memset(&raw, 0, sizeof raw);
    // Reading the same bytes with the plain list codec skips the step that takes the carrier pairs
    // out, so both pairs can be seen.
    ASSERT_TRUE(decode(b, [&](XDR *x) { return xdr_KVPair(x, &raw, &v34); }));
    ASSERT_EQ(raw.numKVP, 2);
    EXPECT_STREQ(raw.array[1].key, "JOBRUSAGE_MEM_KEY");
    EXPECT_STREQ(raw.array[1].value, "3000000000");
    xdr_zorfree([](XDR *x, void *o, ZORHeader *h) { return xdr_KVPair(x, (KVPair *)o, h); }, &raw, &v34);

    jRusage got;
    memset(&got, 0, sizeof got);
    got.mem = 1;
    ASSERT_TRUE(decode(b, [&](XDR *x) { return xdr_jruKVP(x, &got, &v34); }));
    EXPECT_EQ(got.mem, 3000000000L);
    EXPECT_EQ(got.swap, 0);
    ASSERT_EQ(got.kvps.numKVP, 1) << "the receiver does not see the carrier pair";
    EXPECT_STREQ(got.kvps.array[0].value, "pair");
    xdr_zorfree(codeJruKVP, &got, &v34);
    EXPECT_EQ(got.kvps.array, nullptr);

    // A record with only small values and no pairs sends an empty list.
    jRusage small;
    memset(&small, 0, sizeof small);
    small.swap = 4000000000L;
    // A swap of 4000000000 is also too large for 32 bits, so the encoder needs a pair although the
    // caller has no array. Afterwards count and array are back at 0 and null, and the caller has
    // nothing to free.
    b = encode([&](XDR *x) { return xdr_jruKVP(x, &small, &v34); });
    EXPECT_EQ(small.kvps.numKVP, 0);
    EXPECT_EQ(small.kvps.array, nullptr);
    memset(&got, 0, sizeof got);
    ASSERT_TRUE(decode(b, [&](XDR *x) { return xdr_jruKVP(x, &got, &v34); }));
    EXPECT_EQ(got.swap, 4000000000L);
    EXPECT_EQ(got.kvps.numKVP, 0);
    EXPECT_EQ(got.kvps.array, nullptr);
    EXPECT_EQ(xdrsize_KVPair(nullptr), 0);
}

// A memory stream being decoded moves past an empty list as this library
// writes it without the descriptor engine; any other stream, and any other
// bytes, go through the engine. Both read the same list, cut or damaged.
TEST(JobUsage, EmptyListsReadAlikeOnAnyStream)
{
    ZORHeader v34 = headerOfVersion(34);
    jRusage none;
    memset(&none, 0, sizeof none);
    Bytes empty = encode([&](XDR *x) { return xdr_jruKVP(x, &none, &v34); });
    ASSERT_GT(empty.size(), 4u);
    jRusage big;
    memset(&big, 0, sizeof big);
    big.mem = 3000000000L;
    Bytes pair = encode([&](XDR *x) { return xdr_jruKVP(x, &big, &v34); });

    std::vector<std::pair<std::string, Bytes>> inputs = {{"empty", empty}, {"a pair", pair}};
    Bytes trailing = empty;
    trailing.resize(empty.size() + 8, 0x5a);
    inputs.push_back({"bytes after it", trailing});
    // Every shorter prefix is tried, from no bytes up to one byte less than the list, so a fast
    // path that checks the remaining length wrongly differs from the engine at some cut.
    for (size_t n = 0; n < empty.size(); n++)
        inputs.push_back({"cut at " + std::to_string(n), Bytes(empty.begin(), empty.begin() + (long)n)});
    // Words are big-endian, so at + 3 is the low byte of a word. Flipping bit 0 turns 0xFFFFFFFF
    // into 0xFFFFFFFE, for example, and a 0 into a 1. Flipping 0x80 gives a larger change in the
    // same byte.
    for (size_t at = 0; at < empty.size(); at += 4) {
        for (uint8_t flip : {0x01, 0x80}) {
            Bytes damaged = empty;
            damaged[at + 3] ^= flip;
            inputs.push_back({"word " + std::to_string(at / 4) + " ^ " + std::to_string(flip), damaged});
        }
    }
    for (const auto &[what, bytes] : inputs) {
        SCOPED_TRACE(what);
        UsageRead got[2];
        for (int viaOps = 0; viaOps < 2; viaOps++) {
            UsageRead &g = got[viaOps];
            memset(&g.ru, 0, sizeof g.ru);
            // The 7 stands for a value read earlier from the base record. It must survive a list
            // without a memory pair, and both streams must agree on that.
            g.ru.mem = 7;
            g.pos = 0;
            g.ok = decodeOn(viaOps, bytes, [&](XDR *x) { return xdr_jruKVP(x, &g.ru, &v34); }, &g.pos);
        }
        // Whether a damaged list is accepted is left open; the two readers only have to agree.
        // Arrays are compared by being null or not, because each decode allocates its own.
        EXPECT_EQ(got[0].ok, got[1].ok);
        if (got[0].ok && got[1].ok) {
            EXPECT_EQ(got[0].pos, got[1].pos);
            EXPECT_EQ(got[0].ru.mem, got[1].ru.mem);
            EXPECT_EQ(got[0].ru.kvps.numKVP, got[1].ru.kvps.numKVP);
            EXPECT_EQ(got[0].ru.kvps.array == nullptr, got[1].ru.kvps.array == nullptr);
        }
        for (UsageRead &g : got)
            xdr_zorfree(codeJruKVP, &g.ru, &v34);
    }
}

// A usage pair list as a peer writes it: the two types (the list: its
// count an int, its array a reference to the pairs; a pair: two strings),
// the list's own block holding count and reference, the further blocks,
// then the terminator; blocks come in any order.
const uint32_t NO_BLOCK = ~0u;
// Builds the message from the type table on: the number of types, then for each its index, its
// member count and three words per member. INT and REF have the same code, and the third word
// separates them: NO_BLOCK for the integer, the target type 1 for the reference. An empty list is
// 1 + 8 + 8 + 6 + 4 = 27 words, or 108 bytes. The count and arrayRef are written as given, so they
// can contradict the blocks.
Wire usagePairs(uint32_t count, uint32_t arrayRef, const Wire &blocks = Wire(), bool listLast = false)
{
    const uint32_t STRING = (uint32_t)-2, INT = 4, REF = 4;
    Wire w;
    w.word(2);
    w.word(0).word(2).word(0).word(INT).word(NO_BLOCK).word(1).word(REF).word(1);
    w.word(1).word(2).word(0).word(STRING).word(NO_BLOCK).word(1).word(STRING).word(NO_BLOCK);
    Wire list = Wire().word(0).word(0).word(1).word(8).word(count).word(arrayRef);
    if (listLast)
        w.append(blocks).append(list);
    else
        w.append(list).append(blocks);
    return w.word(NO_BLOCK).word(NO_BLOCK).word(NO_BLOCK).word(NO_BLOCK);
}

// Block 1: the given pairs, each its key and value as XDR strings.
Wire pairBlock(std::initializer_list<std::pair<const char *, const char *>> pairs)
{
    Wire body;
    for (const auto &[key, value] : pairs)
        body.str(key).str(value);
    return Wire().word(1).word(1).word((uint32_t)pairs.size()).word((uint32_t)body.b.size()).append(body);
}

// Whatever a peer sends, the decoded list counts no more pairs than its
// array holds, and what it holds encodes again.
TEST(JobUsage, DecodedPairListsCountTheirArray)
{
    ZORHeader v34 = headerOfVersion(34);
    const Bytes emptyList = usagePairs(0, NO_BLOCK).b;
    struct {
        const char *what;
        Wire wire;
        bool decodes;
        int pairs;
        long mem;
    } cases[] = {
        {"a count without an array", usagePairs(3, NO_BLOCK), true, 0, 7},
        {"a negative count without an array", usagePairs((uint32_t)-2, NO_BLOCK), true, 0, 7},
        {"a count above its array", usagePairs(2, 1, pairBlock({{"own", "pair"}})), false, 0, 7},
        {"the memory pair beside an own one",
         usagePairs(2, 1, pairBlock({{"own", "pair"}, {"JOBRUSAGE_MEM_KEY", "3000000000"}})), true, 1, 3000000000L},
        {"the memory pair alone", usagePairs(1, 1, pairBlock({{"JOBRUSAGE_MEM_KEY", "3000000000"}})), true, 0,
         3000000000L},
    };
    // With two pairs of which one is the memory, the decoder moves 3000000000 into mem and leaves
    // a list of 1. If the memory pair was alone, the array goes too and the pointer is null.
    // Without a memory pair mem stays 7.
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        jRusage ru;
        memset(&ru, 0, sizeof ru);
        ru.mem = 7;
        EXPECT_EQ(decode(c.wire.b, [&](XDR *x) { return xdr_jruKVP(x, &ru, &v34); }), c.decodes);
        EXPECT_EQ(ru.kvps.numKVP, c.pairs);
        EXPECT_EQ(ru.kvps.array == nullptr, c.pairs == 0);
        if (c.decodes) {
            EXPECT_EQ(ru.mem, c.mem);
            for (int i = 0; i < ru.kvps.numKVP; i++)
                EXPECT_STREQ(ru.kvps.array[i].key, "own");
            // A small memory value keeps the encoder from adding a carrier pair, so a list without
            // pairs must give exactly the empty form.
            ru.mem = 5;
            bool ok = false;
            Bytes again = encode([&](XDR *x) { return xdr_jruKVP(x, &ru, &v34); }, &ok);
            EXPECT_TRUE(ok);
            EXPECT_EQ(ru.kvps.numKVP, c.pairs);
            if (c.pairs == 0) {
                EXPECT_EQ(again, emptyList);
            }
        }
        xdr_zorfree(codeJruKVP, &ru, &v34);
    }

    // A caller's list with a count but no array sends no pairs of its own,
    // with or without the carrier pair.
    jRusage ru;
    memset(&ru, 0, sizeof ru);
    ru.kvps.numKVP = 2;
    Bytes b = encode([&](XDR *x) { return xdr_jruKVP(x, &ru, &v34); });
    EXPECT_EQ(b, emptyList);
    EXPECT_EQ(ru.kvps.numKVP, 0);
    // The previous encode corrected the count to 0, so the contradiction has to be set up again
    // before the carrier case.
    ru.kvps.numKVP = 2;
    ru.mem = 3000000000L;
    b = encode([&](XDR *x) { return xdr_jruKVP(x, &ru, &v34); });
    Wire carrier = pairBlock({{"JOBRUSAGE_MEM_KEY", "3000000000"}});
    // The list block may come before or after the block with the pairs, and either layout is
    // accepted as correct output.
    EXPECT_TRUE(b == usagePairs(1, 1, carrier).b || b == usagePairs(1, 1, carrier, true).b);
    EXPECT_EQ(ru.kvps.numKVP, 0);
    EXPECT_EQ(ru.kvps.array, nullptr);
}

// ---- Key/value lists, byte blocks, ticket text, file status ----------------

bool_t codePKVPs(XDR *x, void *o, ZORHeader *h)
{
    return xdr_PKVPs(x, (PKVPs *)o, h);
}

TEST(ParamLists, WireFormMaskAndDamagedEntries)
{
    char name[] = "queue", k1[] = "A", v1[] = "one", k2[] = "B", v2b[] = "two2";
    // The masks start at 0 and are computed by the encoder from the pointers that are not null: 1
    // for value, 2 for value2, 3 for both. Each entry's length covers itself, the mask, the key
    // and the value present: 4 + 4 + 8 + 8 = 24.
    param_entry entries[2] = {{0, k1, v1, nullptr}, {0, k2, nullptr, v2b}};
    PKVPs list{2, name, entries};
    ZORHeader v34 = headerOfVersion(34);
    Bytes b = encode([&](XDR *x) { return xdr_PKVPs(x, &list, &v34); });
    Wire expect;
    expect.word(2).str("queue");
    expect.word(4 + 4 + 8 + 8).word(1).str("A").str("one");
    expect.word(4 + 4 + 8 + 8).word(2).str("B").str("two2");
    EXPECT_EQ(b, expect.b);
    EXPECT_EQ(entries[1].mask, 2) << "value2 alone";
    EXPECT_GE(xdrsize_PKVPs(&list), (int)b.size());
    // The estimate is 16 + 36 + 36 = 88 bytes against 64 really written.
    EXPECT_EQ(xdrsize_PKVPs(&list), 12 + 4 + (12 + 0 + 8 + 4 + 8 + 0 + 4) + (12 + 0 + 8 + 0 + 8 + 4 + 4));
    EXPECT_EQ(xdrsize_PKVPs(nullptr), 0);

    PKVPs got;
    ASSERT_TRUE(decode(b, [&](XDR *x) { return xdr_PKVPs(x, &got, &v34); }));
    ASSERT_EQ(got.num, 2);
    EXPECT_STREQ(got.name, "queue");
    EXPECT_STREQ(got.param[0].value, "one");
    EXPECT_EQ(got.param[1].value, nullptr);
    EXPECT_STREQ(got.param[1].value2, "two2");
    xdr_zorfree(codePKVPs, &got, &v34);
    EXPECT_EQ(got.param, nullptr);

    // The third entry is damaged: everything decoded so far is released
    // (the sanitizer run fails on a leak).
    Wire three;
    three.word(3).str("q");
    for (int i = 0; i < 2; i++)
        three.word(4 + 4 + 8 + 8).word(1).str("k").str("val");
    // Mask 3 announces both values, but the message ends after the first. The length 24 is also
    // too small for the 40 bytes that the length word, mask, key and value take up.
    three.word(24).word(3).str("k").str("value-without-value2");
    ASSERT_FALSE(decode(three.b, [&](XDR *x) { return xdr_PKVPs(x, &got, &v34); }));
    EXPECT_EQ(got.num, 0);
    EXPECT_EQ(got.name, nullptr);
    EXPECT_EQ(got.param, nullptr);
    // A count of 268435456 with no entry behind it must fail and leave no array.
    EXPECT_FALSE(decode(Wire().word(0x10000000).str("q").b, [&](XDR *x) { return xdr_PKVPs(x, &got, &v34); }));
    EXPECT_EQ(got.param, nullptr);
}

TEST(ByteBlocks, LenDataAndTicketText)
{
    // The pointer starts as a value that is neither null nor usable, which proves that a zero
    // length makes the decoder store null without following the old pointer.
    lenData empty{0, (char *)0x1};
    ASSERT_TRUE(decode(Wire().word(0).b, [&](XDR *x) { return xdr_lenData(x, &empty); }));
    EXPECT_EQ(empty.data, nullptr);

    char bytes[] = "hello";
    lenData ld{5, bytes};
    Bytes b = encode([&](XDR *x) { return xdr_lenData(x, &ld); });
    EXPECT_EQ(b, Wire().word(5).str("hello").b);
    lenData got{0, nullptr};
    ASSERT_TRUE(decode(b, [&](XDR *x) { return xdr_lenData(x, &got); }));
    EXPECT_EQ(memcmp(got.data, "hello", 5), 0);
    xdr_zorfree([](XDR *x, void *o, ZORHeader *) { return xdr_lenData(x, (lenData *)o); }, &got, nullptr);
    EXPECT_EQ(got.data, nullptr);
    // The three messages promise 100 bytes that are not there, give two lengths that disagree (8
    // and 4), and give a length of -1. None may leave a block in got.
    for (const Bytes &bad : {Wire().word(100).word(100).b, Wire().word(8).word(4).raw("abcd", 4).b,
                             Wire().word(~0u).b})
        EXPECT_FALSE(decode(bad, [&](XDR *x) { return xdr_lenData(x, &got); }));
    EXPECT_EQ(got.data, nullptr);

    ktext kt;
    memset(&kt, 0, sizeof kt);
    kt.length = 3;
    memcpy(kt.dat, "tkt", 3);
    b = encode([&](XDR *x) { return xdr_ktext(x, &kt, nullptr); });
    EXPECT_EQ(b, Wire().word(3).str("tkt").b);
    ktext back;
    // The member mbz does not travel, as the encoded bytes show. The decoder sets it to 0, so the
    // 9 must be gone afterwards.
    back.mbz = 9;
    ASSERT_TRUE(decode(b, [&](XDR *x) { return xdr_ktext(x, &back, nullptr); }));
    EXPECT_EQ(back.length, 3);
    EXPECT_EQ(back.mbz, 0u);
    // Each refusal prints a line on stderr, and the capture must be ended by GetCapturedStderr,
    // which also returns the text. The comparison is exact, so a change of wording in the codec
    // has to be made here too.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(decode(Wire().word(1251).word(1251).b, [&](XDR *x) { return xdr_ktext(x, &back, nullptr); }));
    EXPECT_FALSE(decode(Wire().word(~0u).b, [&](XDR *x) { return xdr_ktext(x, &back, nullptr); }));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "xdr_ktext: failed length 1251\nxdr_ktext: failed length -1\n");
}

TEST(FileStatus, ElevenWordsAndTheSignOfTheSize)
{
    struct stat st;
    memset(&st, 0, sizeof st);
    st.st_dev = 1;
    st.st_ino = 2;
    st.st_mode = S_IFREG | 0644;
    st.st_nlink = 3;
    st.st_uid = 4;
    st.st_gid = 5;
    st.st_rdev = 6;
    // Only the low 32 bits of the size are sent. For 0x1FFFFFFFF they are all ones, and the
    // receiver extends them to -1, so sizes from 2 GiB up do not survive the trip.
    st.st_size = 0x1FFFFFFFFll;
    st.st_atime = 7;
    st.st_mtime = 8;
    st.st_ctime = 9;
    Bytes b = encode([&](XDR *x) { return xdr_stat(x, &st, nullptr); });
    EXPECT_EQ(b, Wire().word(1).word(2).word(S_IFREG | 0644).word(3).word(4).word(5).word(6).word(~0u)
                     .word(7).word(8).word(9).b);
    struct stat got;
    memset(&got, 0x55, sizeof got);
    // The block size is not among the eleven words. The decoder must leave it alone, so its filler
    // value is noted before decoding and compared afterwards.
    blksize_t untouched = got.st_blksize;
    ASSERT_TRUE(decode(b, [&](XDR *x) { return xdr_stat(x, &got, nullptr); }));
    EXPECT_EQ(got.st_size, -1) << "the size widens with its sign";
    EXPECT_EQ(got.st_mode, (mode_t)(S_IFREG | 0644));
    EXPECT_EQ(got.st_mtime, 8);
    EXPECT_EQ(got.st_blksize, untouched);

    zorRusage ru;
    // The record is filled as 19 doubles in a row starting at utime, so its layout must stay that
    // way. The values 0.5 to 18.5 all differ, and an exchanged pair of fields would change the 152
    // expected bytes.
    double *v = &ru.utime;
    for (int i = 0; i < 19; i++)
        v[i] = i + 0.5;
    Wire w;
    for (int i = 0; i < 19; i++)
        w.dbl(i + 0.5);
    EXPECT_EQ(encode([&](XDR *x) { return xdr_zorRusage(x, &ru); }), w.b);
}

} // namespace
