#include <gtest/gtest.h>
#include "lib.xdr.h"
#include "test_support.h"
#include "xdr_bytes.h"

#include <stdlib.h>
#include <string.h>

#include <string>

using namespace xdrtest;

namespace {

// ---- Authentication block --------------------------------------------------

zorAuth block(int kind, const char *name)
{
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
    zorAuth ext = block(ZOR_AUTH_KIND_EAUTH, "alice");
    ext.k.trivak.len = 5;
    ext.k.trivak.data = cred;
    b = encode([&](XDR *x) { return xdr_zorAuth(x, &ext, &v34); });
    Bytes expect = Wire().word(1001).word(20).str("alice").word(3).word(5).str("ABCDE").word(2).b;
    EXPECT_EQ(b, expect);
    ext.k.trivak.len = 10;
    EXPECT_EQ(xdr_zorAuthSize(&ext), 60);
    EXPECT_EQ(xdr_zorAuthSize(nullptr), 0);

    // Older peers send no options word.
    for (int version : {5, 6}) {
        ZORHeader h = headerOfVersion(version);
        zorAuth got;
        u_int pos = 0;
        ASSERT_TRUE(decode(expect, [&](XDR *x) { return xdr_zorAuth(x, &got, &h); }, &pos));
        EXPECT_EQ(got.options, version < 6 ? -1 : 2);
        EXPECT_EQ(pos, expect.size() - (version < 6 ? 4 : 0));
        ASSERT_EQ(got.k.trivak.len, 5);
        EXPECT_EQ(memcmp(got.k.trivak.data, "ABCDE", 5), 0);
        free(got.k.trivak.data);
    }

    // Kind 5 carries only the element with its integer; a larger element
    // from a newer peer is skipped to its end.
    Bytes none = Wire().word(1).word(2).str("bob").word(5).word(12).word(9).word(99).word(6).b;
    zorAuth got;
    ASSERT_TRUE(decode(none, [&](XDR *x) { return xdr_zorAuth(x, &got, &v34); }));
    EXPECT_EQ(got.k.authValue, 9);
    EXPECT_EQ(got.options, 6);
}

TEST(AuthBlock, MalformedBlocksAreRefused)
{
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
    for (auto &c : cases) {
        zorAuth got;
        memset(&got, 0, sizeof got);
        EXPECT_EQ((bool)decode(c.bytes, [&](XDR *x) { return xdr_zorAuth(x, &got, &v34); }), c.ok) << c.what;
        if (got.kind == ZOR_AUTH_KIND_EAUTH || got.kind == ZOR_AUTH_KIND_INTERNAL)
            free(got.k.trivak.data);
    }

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
    char *p300 = t300.data(), *p255 = t255.data();
    id_VarStringSet set;
    set.num = 0;
    Bytes b = encode([&](XDR *x) {
        return xdr_longer_string(x, &p300, &set, 9) && xdr_longer_string(x, &p255, &set, 10);
    });
    EXPECT_EQ(b, Wire().str("").str(t255).b);
    ASSERT_EQ(set.num, 1);
    EXPECT_EQ(set.entries[0].id, 9);
    EXPECT_EQ(std::string(set.entries[0].str), t300);

    Bytes sb = encode([&](XDR *x) { return xdr_id_VarStringSet(x, &set); });
    EXPECT_EQ(sb, Wire().word(1).word(9).str(t300).b);
    freeId_VarStringSet(&set);
    EXPECT_EQ(set.entries[0].str, nullptr);

    set.num = 0;
    for (int i = 0; i < 40; i++)
        ASSERT_TRUE(add_VarStringSet(&set, i, "x"));
    EXPECT_FALSE(add_VarStringSet(&set, 40, "x"));
    freeId_VarStringSet(&set);
    freeId_VarStringSet(nullptr);

    id_VarStringSet got;
    EXPECT_FALSE(decode(Wire().word(41).b, [&](XDR *x) { return xdr_id_VarStringSet(x, &got); }));
    EXPECT_FALSE(decode(Wire().word(0xFFFFFFFFu).b, [&](XDR *x) { return xdr_id_VarStringSet(x, &got); }));
    EXPECT_FALSE(decode(Wire().word(2).word(1).str("one").word(2).b,
                        [&](XDR *x) { return xdr_id_VarStringSet(x, &got); }));
    EXPECT_EQ(got.entries[0].str, nullptr) << "a failed decode keeps nothing";
}

TEST(XdrLongStrings, StringLen2CarriesLongTextsFromVersion17)
{
    std::string t300(300, 'z');
    char text[400];
    strcpy(text, t300.c_str());
    stringLen sl{text, 399};
    ZORHeader v17 = headerOfVersion(17), v16 = headerOfVersion(16);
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
    ASSERT_TRUE(decode(b, [&](XDR *x) { return xdr_stringLen3(x, &got, &v34); }));
    EXPECT_STREQ(got, "kept");
    free(got);
}

TEST(XdrStringArrays, DecodeFailureFreesTheCopies)
{
    char a[] = "one", c[] = "three";
    char *arr[2] = {a, c};
    Bytes b = encode([&](XDR *x) { return xdr_array_string(x, arr, 40, 2); });
    EXPECT_EQ(b, Wire().str("one").str("three").b);

    char *got[3] = {nullptr, nullptr, nullptr};
    ASSERT_TRUE(decode(b, [&](XDR *x) { return xdr_array_string(x, got, 40, 2); }));
    EXPECT_STREQ(got[1], "three");
    ASSERT_TRUE(xdr_zorfree([](XDR *x, void *o, ZORHeader *) { return xdr_array_string(x, (char **)o, 40, 2); },
                            got, nullptr));
    EXPECT_EQ(got[0], nullptr);

    EXPECT_FALSE(decode(b, [&](XDR *x) { return xdr_array_string(x, got, 40, 3); }));
    EXPECT_EQ(got[0], nullptr);
    EXPECT_EQ(got[1], nullptr);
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

} // namespace
