/*
 * Checks the XDR coding of AFS token lists against byte sequences built by hand. One helper builds
 * the in-memory blob in host order and another the wire form expected for the same values, so
 * encoding is compared with bytes that the coder did not produce. Decoding is then checked by the
 * rebuilt blob, by the empty list left after a refusal, and by a seed file read from the test
 * data. Lists filled by a successful decode own memory and are released through the free routines
 * under test.
 */
#include <gtest/gtest.h>
#include "lib.xdr.h"
#include "xdr_bytes.h"
#include "test_support.h"

#include <stdlib.h>
#include <string.h>

#include <string>

using namespace xdrtest;

namespace {

// A blob in the AFS client's layout, host order: secret-token length,
// secret token, clear-token size, clear token, primary flag, cell name.
std::string blob(int clearSize, const std::string &cell, int secretLen = 12, size_t slack = 3)
{
    std::string b;
    auto put = [&](int v) { b.append((const char *)&v, 4); };
    put(secretLen);
    b.append(std::string((size_t)secretLen, 'S'));
    // Only the stored number varies: 24 bytes of clear token follow whatever clearSize says, so
    // blob(20, ...) contradicts its own contents.
    put(clearSize);
    put(111);                      // handle
    b.append("KEY45678", 8);       // encryption key
    put(1000);                     // AFS user id
    put(1700000000);               // start
    put(1700086400);               // end
    put(1);                        // primary flag
    b.append(cell);
    // One byte terminates the cell name and the rest is slack. With the defaults and cell "c" the
    // blob has 4 + 12 + 4 + 24 + 4 + 1 + 1 + 3 = 53 bytes.
    b.append(1 + slack, '\0');
    return b;
}

// The secret's length, 12, is written but none of its bytes are. blobLen is passed separately so
// that a test can announce a size that disagrees with the fields.
Wire tokenWire(const std::string &cell, size_t blobLen, const std::string &extra)
{
    Wire w;
    w.word((uint32_t)blobLen).word(12).word(24).word(111).str("KEY45678").word(1000).word(1700000000)
        .word(1700086400).word(1).str(cell).word((uint32_t)extra.size());
    if (!extra.empty())
        w.str(extra);
    return w;
}

// Adapts the typed coder to the void pointer signature that xdr_zorfree is given.
bool_t codeTokens(XDR *x, void *o, ZORHeader *h)
{
    return xdr_afsTokens(x, (afsTokens *)o, h);
}

TEST(AfsTokens, ListWireFormAndTheHiddenSecret)
{
    std::string b1 = blob(24, "cell.example"), b2 = blob(24, "other");
    char extra[] = "XTRA9";
    afsToken toks[2] = {{(int)b1.size(), b1.data(), 0, nullptr}, {(int)b2.size(), b2.data(), 5, extra}};
    afsTokens list{2, toks};
    Bytes b = encode([&](XDR *x) { return xdr_afsTokens(x, &list, nullptr); });
    Wire t1 = tokenWire("cell.example", b1.size(), ""), t2 = tokenWire("other", b2.size(), "XTRA9");
    // The word before each token holds its encoded size plus 4.
    EXPECT_EQ(b, Wire().word(2).word((uint32_t)t1.b.size() + 4).append(t1)
                     .word((uint32_t)t2.b.size() + 4).append(t2).b);

    afsTokens got{0, nullptr};
    ASSERT_TRUE(decode(b, [&](XDR *x) { return xdr_afsTokens(x, &got, nullptr); }));
    ASSERT_EQ(got.ntokens, 2);
    ASSERT_EQ(got.tokens[0].blobLen, (int)b1.size());
    std::string expect = b1;
    // Bytes 4 to 15 are the secret, right after its length word; the length itself must survive.
    std::fill(expect.begin() + 4, expect.begin() + 16, '\0');
    EXPECT_EQ(std::string(got.tokens[0].blob, b1.size()), expect)
        << "zeros where the secret was, everything else at the sender's offsets";
    EXPECT_EQ(got.tokens[0].extra, nullptr);
    EXPECT_EQ(memcmp(got.tokens[1].extra, "XTRA9", 5), 0);
    xdr_zorfree(codeTokens, &got, nullptr);
    EXPECT_EQ(got.tokens, nullptr);
    EXPECT_EQ(got.ntokens, 0);
    // Releasing a list that is already empty must leave it empty.
    freeAFSTokens_(&got);
    EXPECT_EQ(got.tokens, nullptr);

    afsTokens none{0, nullptr};
    EXPECT_EQ(encode([&](XDR *x) { return xdr_afsTokens(x, &none, nullptr); }), Wire().word(0).b);
    // A junk pointer shows that decoding a zero count overwrites the field instead of leaving it.
    got.tokens = (afsToken *)0x1;
    ASSERT_TRUE(decode(Wire().word(0).b, [&](XDR *x) { return xdr_afsTokens(x, &got, nullptr); }));
    EXPECT_EQ(got.tokens, nullptr);
}

TEST(AfsTokens, MalformedTokensAreRefused)
{
    std::string bad = blob(20, "c");
    afsToken t{(int)bad.size(), bad.data(), 0, nullptr};
    afsTokens list{1, &t};
    bool ok = true;
    encode([&](XDR *x) { return xdr_afsTokens(x, &list, nullptr); }, &ok);
    EXPECT_FALSE(ok) << "clear-token size 20";
    afsToken empty{0, nullptr, 0, nullptr};
    list.tokens = &empty;
    encode([&](XDR *x) { return xdr_afsTokens(x, &list, nullptr); }, &ok);
    EXPECT_FALSE(ok) << "an empty blob cannot be coded";
    std::string unterminated = blob(24, "cell", 12, 0);
    // With no slack the last byte is the terminator, so the blob now ends on the last letter of
    // the cell name.
    unterminated.pop_back();
    afsToken u{(int)unterminated.size(), unterminated.data(), 0, nullptr};
    list.tokens = &u;
    encode([&](XDR *x) { return xdr_afsTokens(x, &list, nullptr); }, &ok);
    EXPECT_FALSE(ok) << "a cell name without its terminator inside the blob";

    std::string good = blob(24, "c");
    Wire one = tokenWire("c", good.size(), "");
    auto listOf = [](const Wire &tok) { return Wire().word(1).word((uint32_t)tok.b.size() + 4).append(tok); };
    Wire size20 = one;
    // Byte 11 is the low byte of the third big-endian word, the clear-token size, which turns from
    // 24 into 20.
    size20.b[11] = 20;
    // The fields up to the cell name need 48 bytes with a 12-byte secret, more than the 40
    // announced.
    Wire secretTooLong = tokenWire("c", 40, "");
    Wire cellTooLong = tokenWire(std::string(20, 'c'), good.size(), "");
    Wire hugeBlob = tokenWire("c", 0x7FFFFFFF, "");
    Wire extraBeyond = tokenWire("c", good.size(), "");
    // Drops the zero extra length, then announces 5000 bytes with just one word behind it.
    extraBeyond.b.resize(extraBeyond.b.size() - 4);
    extraBeyond.word(5000).word(5000);
    struct Case {
        const char *what;
        Bytes bytes;
    } cases[] = {
        {"negative count", Wire().word(~0u).b},
        {"count beyond the message", Wire().word(1000).b},
        {"clear-token size 20", listOf(size20).b},
        {"secret leaves no room in the blob", listOf(secretTooLong).b},
        {"cell name larger than the blob", listOf(cellTooLong).b},
        {"blob larger than any token", listOf(hugeBlob).b},
        {"blob too small for its own layout", listOf(tokenWire("c", 2, "")).b},
        {"extra data beyond the message", listOf(extraBeyond).b},
        {"second token truncated", Wire().word(2).word((uint32_t)one.b.size() + 4).append(one).word(8).b},
    };
    for (auto &c : cases) {
        afsTokens got{0, nullptr};
        EXPECT_FALSE(decode(c.bytes, [&](XDR *x) { return xdr_afsTokens(x, &got, nullptr); })) << c.what;
        // A refusal must leave no partial list, even when an earlier token was already read, as in
        // the truncated second token.
        EXPECT_EQ(got.ntokens, 0) << c.what;
        EXPECT_EQ(got.tokens, nullptr) << c.what;
    }
}

// Bytes written with Python's struct (the fuzz seed) decode as the
// layout says.
TEST(AfsTokens, DecodesTheSeedWrittenIndependently)
{
    std::string raw = testsupport::readFile(std::string(TEST_DATA_DIR) + "/fuzz/xdr_afs/one-token");
    Bytes b(raw.begin(), raw.end());
    afsTokens got{0, nullptr};
    ASSERT_TRUE(decode(b, [&](XDR *x) { return xdr_afsTokens(x, &got, nullptr); }));
    ASSERT_EQ(got.ntokens, 1);
    const char *blob = got.tokens[0].blob;
    int clearSize, user;
    // The clear-token size sits at 4 + 12 = 16 and the token itself at 20; the user id follows its
    // 4-byte handle and 8-byte key. The cell name starts after the 24-byte token and the 4-byte
    // flag, at 48.
    memcpy(&clearSize, blob + 16, 4);
    memcpy(&user, blob + 20 + 12, 4);
    EXPECT_EQ(clearSize, 24);
    EXPECT_EQ(user, 1000);
    EXPECT_STREQ(blob + 20 + 24 + 4, "cell.example");
    EXPECT_EQ(memcmp(got.tokens[0].extra, "XTRA9", 5), 0);
    freeAFSTokens_(&got);
}

TEST(AfsTokens, SizeEstimate)
{
    // Null blobs with nonzero lengths suffice because the estimate works from the lengths: 100 +
    // 120, plus 32 for the rest.
    afsToken toks[2] = {{100, nullptr, 0, nullptr}, {120, nullptr, 0, nullptr}};
    afsTokens list{2, toks};
    EXPECT_EQ(xdrsize_afsTokens(&list), 252);
    EXPECT_EQ(xdrsize_afsTokens(nullptr), 0);
}

} // namespace
