/*
 * Checks the XDR coding of message headers, length-prefixed elements, strings and numbers. A codec
 * is run over a memory stream by encode or decode, and its bytes are compared with a Wire built
 * word by word, so the layout is pinned independently of the codec. Several tests run libtirpc's
 * own routine on the same input and demand the same verdict, value and position. Strict header
 * mode depends on the parameter table and logclass, which the whole process shares, so tests that
 * change them put them back or run in a process of their own.
 */
#include <gtest/gtest.h>
#include "lib.xdr.h"
#include "lib.param.h"
#include "test_support.h"
#include "xdr_bytes.h"

#include <arpa/inet.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <type_traits>

using namespace xdrtest;
using testsupport::expectInChild;

namespace {

void setParam(int row, const char *value)
{
    // The table owns its strings: the old value is freed and the new one duplicated, so a row must
    // hold null or heap memory. Null unsets the key.
    free(genParams_[row].paramValue);
    genParams_[row].paramValue = value ? strdup(value) : nullptr;
}

// Sets the two strict-mode keys for one test and forces the header codec's
// strict test to evaluate them again (it does so when logclass changes).
class StrictKeys {
public:
    StrictKeys(const char *strict, const char *secure)
    {
        setParam(GP_ZOR_STRICT_CHECKING, strict);
        setParam(GP_ZOR_SECURE_COMM, secure);
        savedClass_ = logclass;
        // XOR changes logclass whatever the bit was before, which setting the bit would not. The
        // call then evaluates the new keys, and logclass goes back to its former value.
        logclass ^= LC_SCHED;
        isZorSecureDaemon();
        logclass = savedClass_;
    }
    ~StrictKeys()
    {
        // The keys end up unset, not at any earlier values, so two of these objects must not
        // overlap. The forced evaluation keeps a strict answer from reaching the next test.
        setParam(GP_ZOR_STRICT_CHECKING, nullptr);
        setParam(GP_ZOR_SECURE_COMM, nullptr);
        logclass ^= LC_SCHED;
        isZorSecureDaemon();
        logclass = savedClass_;
    }
private:
    int savedClass_;
};

ZORHeader header(int opcode, int refcode, int pktnum, int reserved0, uint32_t length, uint32_t reserved1)
{
    ZORHeader h;
    memset(&h, 0, sizeof h);
    h.opcode = (int16_t)opcode;
    h.refcode = (uint16_t)refcode;
    // Differs on purpose from the 34 that is sent, so a test can see the encoder replace it.
    h.version = 20;
    h.pktnum = (uint8_t)pktnum;
    h.reserved0 = (uint16_t)reserved0;
    h.length = length;
    h.reserved1 = reserved1;
    return h;
}

TEST(MessageHeader, NormalModeWireFormRoundTrips)
{
    StrictKeys keys(nullptr, nullptr);
    // The first word is the opcode in the high half and the refcode in the low half: -3 and 7 give
    // 0xFFFD0007. The second is version 34 (0x22), then pktnum, then reserved0: 0xAB and 0xFFFF
    // give 0x22ABFFFF.
    struct Case {
        ZORHeader h;
        uint32_t w1, w2;
    } cases[] = {
        {header(2, 1, 0, 0, 100, 0), 0x00020001u, 0x22000000u},
        {header(-3, 7, 0, 0, 0, 9), 0xFFFD0007u, 0x22000000u},
        {header(32767, 65535, 0xAB, 0xFFFF, 0xFFFFFFFFu, 0x80000000u), 0x7FFFFFFFu, 0x22ABFFFFu},
    };
    for (auto &c : cases) {
        // A copy, because encoding writes the version into the record it is given.
        ZORHeader h = c.h;
        Bytes got = encode([&](XDR *x) { return xdr_ZORHeader(x, &h); });
        EXPECT_EQ(got, Wire().word(c.w1).word(c.w2).word(c.h.length).word(c.h.reserved1).b);
        EXPECT_EQ(h.version, 34) << "the caller's record carries the version sent";
        EXPECT_EQ(encode([&](XDR *x) { return xdr_VOQHeader(x, &h); }), got)
            << "both copies give the same bytes";

        ZORHeader back;
        // Marks that the 16-byte form does not carry, so a decoder that touched these two fields
        // would show.
        back.reserved2 = 0x1111;
        back.checkSum = 0x2222;
        ASSERT_TRUE(decode(got, [&](XDR *x) { return xdr_ZORHeader(x, &back); }));
        EXPECT_EQ(back.opcode, c.h.opcode);
        EXPECT_EQ(back.refcode, c.h.refcode);
        EXPECT_EQ(back.version, 34);
        EXPECT_EQ(back.pktnum, c.h.pktnum);
        EXPECT_EQ(back.reserved0, c.h.reserved0);
        EXPECT_EQ(back.length, c.h.length);
        EXPECT_EQ(back.reserved1, c.h.reserved1);
        EXPECT_EQ(back.reserved2, 0x1111u) << "normal mode leaves the strict words alone";
        EXPECT_EQ(back.checkSum, 0x2222u);

        // Read where it lies, as a stream of replies reads it: the same
        // fields, and with the version logged the plain reading steps aside.
        for (bool logged : {false, true}) {
            int savedClass = logclass;
            if (logged)
                logclass |= LC_XDRVERSION;
            ZORHeader at = back, plain = back;
            // Cleared so that equal values later must come from the bytes and not from the copy of
            // back.
            at.opcode = plain.opcode = 0;
            at.length = plain.length = 0;
            at.reserved1 = plain.reserved1 = 0;
            EXPECT_TRUE(decodeVOQHeaderAt_((const char *)got.data(), &at));
            EXPECT_EQ(plainVOQHeaderAt_((const char *)got.data(), &plain), !logged);
            logclass = savedClass;
            // With the version logged the plain reader has declined and filled nothing, so back
            // takes its place in the comparison.
            for (const ZORHeader *d : {&at, logged ? &back : &plain}) {
                EXPECT_EQ(d->opcode, back.opcode) << "logged " << logged;
                EXPECT_EQ(d->refcode, back.refcode);
                EXPECT_EQ(d->version, back.version);
                EXPECT_EQ(d->pktnum, back.pktnum);
                EXPECT_EQ(d->reserved0, back.reserved0);
                EXPECT_EQ(d->length, back.length);
                EXPECT_EQ(d->reserved1, back.reserved1);
                EXPECT_EQ(d->reserved2, 0x1111u);
            }
        }
    }
    EXPECT_EQ(getZorHeaderLen(), 16);
}

TEST(MessageHeader, TruncatedHeaderIsRefused)
{
    StrictKeys keys(nullptr, nullptr);
    // Three words, 12 of the 16 bytes a header needs.
    Bytes b = Wire().word(1).word(2).word(3).b;
    ZORHeader h;
    EXPECT_FALSE(decode(b, [&](XDR *x) { return xdr_ZORHeader(x, &h); }));
    EXPECT_FALSE(decode(b, [&](XDR *x) { return xdr_VOQHeader(x, &h); }));
}

// The inclusive OR between the two XOR groups is what strict peers
// compute; it must not be "fixed" into a plain XOR.
TEST(MessageHeader, ChecksumJoinsTheXorGroupsWithOr)
{
    ZORHeader h = header(2, 1, 0, 0, 100, 0);
    // The checksum functions work on the record without the encoder, so the version it would write
    // is set by hand; it is the 0x22 at the top of the sum.
    h.version = 34;
    h.reserved2 = 1234;
    // The parts are 0x00020001, 0x22000000, 100 and 1234. The last two share bits, and 0x64 ^
    // 0x4D2 is 0x4B6; with the bits of the first two that makes 0x220204B7.
    EXPECT_EQ(crtCheckSum(&h), 0x220204B7u);
    EXPECT_EQ(base_crtCheckSum(&h), 0x220204B7u);
    EXPECT_EQ(crtZorHeaderCheckSum(&h), 0x220204B7u);
    EXPECT_EQ(h.checkSum, 0x220204B7u);
    EXPECT_TRUE(validateZorHeaderCheckSum(&h));
    // Bit 3 is clear in the sum, so setting it in reserved1 shows.
    h.reserved1 = 8;
    EXPECT_FALSE(validateZorHeaderCheckSum(&h));
    // The OR hides a change in a bit that the other group has set: peers
    // compute it this way, so the weakness stays.
    h.reserved1 = 1;
    // Bit 0 is already set through refcode 1 in the other group, so the OR gives 0x220204B7 again.
    // A plain XOR would give 0x220204B6.
    EXPECT_TRUE(validateZorHeaderCheckSum(&h));

    uint32_t w[4];
    base_encodeHdr(&w[0], &w[1], &w[2], &w[3], &h);
    EXPECT_EQ(w[0], 0x00020001u);
    EXPECT_EQ(w[1], 0x22000000u);
    EXPECT_EQ(w[2], 100u);
    EXPECT_EQ(w[3], 1u);
    EXPECT_EQ(crtCheckSum(&h), 0x220204B7u);
}

TEST(MessageHeader, StrictModeIsChosenByTheFirstKeySet)
{
    // The strict key decides whenever it is set, even to an empty string, and the secure key
    // counts only when it is unset. Just a single y or Y turns the mode on, so yes does not.
    struct Case {
        const char *strict, *secure;
        int expect;
    } cases[] = {
        {nullptr, nullptr, 0}, {"n", "Y", 0}, {nullptr, "y", 1}, {nullptr, "Y", 1},
        {nullptr, "yes", 0},   {"Y", nullptr, 1}, {"y", "n", 1}, {"", "y", 0},
        {"ENHANCED", nullptr, 0},
    };
    for (auto &c : cases) {
        StrictKeys keys(c.strict, c.secure);
        EXPECT_EQ(isZorSecureDaemon(), c.expect)
            << (c.strict ? c.strict : "(unset)") << " / " << (c.secure ? c.secure : "(unset)");
    }
}

TEST(MessageHeader, HeaderCodecFollowsConfigurationWhenLogclassChanges)
{
    StrictKeys keys(nullptr, nullptr);
    EXPECT_EQ(isZorSecureDaemon(), 0);
    // Set directly and not through StrictKeys, which would force an evaluation. The answer stays 0
    // until logclass differs from its value at the last evaluation.
    setParam(GP_ZOR_STRICT_CHECKING, "y");
    EXPECT_EQ(isZorSecureDaemon(), 0) << "same logclass: the last answer stands";
    int saved = logclass;
    logclass |= LC_EXEC;
    EXPECT_EQ(isZorSecureDaemon(), 1);
    logclass = saved;
}

TEST(MessageHeader, StrictModeAddsPidAndChecksumAndRejectsAlteredHeaders)
{
    // The header length is settled once per process, and other tests need the 16 of normal mode.
    // In a shared run this test therefore starts itself again alone and returns.
    if (!testsupport::runsAlone()) {
        EXPECT_TRUE(testsupport::rerunAlone());
        return;
    }
    {
        setParam(GP_ZOR_SECURE_COMM, "y");
        testing::internal::CaptureStderr();
        zo_openlog("xdrtest", nullptr, 1, "LOG_DEBUG");
        // The 16 bytes of normal mode plus a word for the process id and one for the checksum.
        EXPECT_EQ(getZorHeaderLen(), 24);
        setParam(GP_ZOR_SECURE_COMM, nullptr);
        EXPECT_EQ(getZorHeaderLen(), 24) << "one length for the life of the process";
        EXPECT_EQ(base_isZorSecureDaemon(), 1);

        ZORHeader h;
        initZORHeader_(&h);
        EXPECT_EQ(h.reserved2, (uint32_t)getpid());
        h.opcode = 2;
        h.refcode = 1;
        h.length = 100;
        // The real process id would change the bytes from run to run. With 1234 the record equals
        // the one in the checksum test, so its sum 0x220204B7 applies here too.
        h.reserved2 = 1234;
        Bytes got = encode([&](XDR *x) { return xdr_VOQHeader(x, &h); });
        EXPECT_EQ(got, Wire().word(0x00020001).word(0x22000000).word(100).word(0).word(1234)
                           .word(0x220204B7).b);

        ZORHeader back;
        EXPECT_TRUE(decode(got, [&](XDR *x) { return xdr_VOQHeader(x, &back); }));
        EXPECT_TRUE(decodeVOQHeaderAt_((const char *)got.data(), &back));
        EXPECT_FALSE(plainVOQHeaderAt_((const char *)got.data(), &back)) << "a strict header is checked";
        // Byte 15 is the low byte of the fourth word, reserved1. The flipped bit is one that the
        // sum does not hide.
        got[15] ^= 8;   // w4 altered in transit
        EXPECT_FALSE(decode(got, [&](XDR *x) { return xdr_VOQHeader(x, &back); }));
        EXPECT_FALSE(decodeVOQHeaderAt_((const char *)got.data(), &back));
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("xdr_VOQHeader: Decode failed. Checksum validation failed. This occurs "
                           "when ZOR_STRICT_CHECKING is not enabled properly"),
                  std::string::npos)
            << err;
        zo_closelog_ext();
    }
}

TEST(MessageHeader, InitialiserPreparesARequest)
{
    ZORHeader h;
    // A non-zero fill, so the zeros below must have been written by the initialiser.
    memset(&h, 0x5a, sizeof h);
    initZORHeader_(&h);
    EXPECT_EQ(h.opcode, 0);
    EXPECT_EQ(h.refcode, 0);
    EXPECT_EQ(h.version, 34);
    EXPECT_EQ(h.pktnum, 0);
    EXPECT_EQ(h.reserved0, 0);
    EXPECT_EQ(h.length, 0u);
    EXPECT_EQ(h.reserved1, 0u);
    EXPECT_EQ(h.reserved2, (uint32_t)getpid());
    EXPECT_EQ(h.checkSum, 0x5a5a5a5au) << "the encoder fills the checksum";
}

// ---- Length-prefixed elements ----------------------------------------------

struct Three {
    int a, b, c;
};

bool_t codeThree(XDR *x, void *o, ZORHeader *)
{
    Three *t = (Three *)o;
    // Stops at the first word that fails, so a short stream is reported as false.
    return xdr_int(x, &t->a) && xdr_int(x, &t->b) && xdr_int(x, &t->c);
}

bool_t codeTwoPlus(XDR *x, void *o, ZORHeader *, void *extra)
{
    Three *t = (Three *)o;
    // Plays the older reader, which knows two fields on the wire; c comes from the extra argument
    // instead.
    t->c = *(int *)extra;
    return xdr_int(x, &t->a) && xdr_int(x, &t->b);
}

TEST(ArrayElement, OlderReaderSkipsWhatANewerWriterAppended)
{
    Three t{1, 2, 3};
    Bytes got = encode([&](XDR *x) { return xdr_arrayElement(x, &t, nullptr, codeThree); });
    // The length word counts itself: 4 bytes plus three integers make 16.
    EXPECT_EQ(got, Wire().word(16).word(1).word(2).word(3).b);

    // A further word stands where the next element would begin. The reader takes 12 bytes, yet the
    // position must end at 16, the declared length, and not run on to 20.
    got.insert(got.end(), {0, 0, 0, 9});
    Three back{0, 0, 0};
    u_int pos = 0;
    int extra = 77;
    ASSERT_TRUE(decode(got, [&](XDR *x) {
        return xdr_arrayElement(x, &back, nullptr, codeTwoPlus, &extra);
    }, &pos));
    EXPECT_EQ(pos, 16u);
    EXPECT_EQ(back.a, 1);
    EXPECT_EQ(back.b, 2);
    EXPECT_EQ(back.c, 77) << "the extra argument reaches the item codec";
}

// A memory stream's positions are taken without its operations, any other
// stream's (here a memory stream with a copy of them) through them: both
// refuse the same lengths and skip to the same end.
TEST(ArrayElement, LengthsThatMoveBackOrLeaveTheStreamAreRefused)
{
    for (bool viaOps : {false, true}) {
        SCOPED_TRACE(viaOps ? "through the operations" : "memory stream");
        auto element = [viaOps](XDR *x, Three *back) {
            // Copies the operations into a non-const table at another address. The stream behaves
            // the same but can no longer be recognised by its table pointer.
            std::remove_cv_t<std::remove_pointer_t<decltype(x->x_ops)>> ops = *x->x_ops;
            const auto *own = x->x_ops;
            if (viaOps)
                x->x_ops = &ops;
            bool_t ok = xdr_arrayElement(x, back, nullptr, codeThree);
            // The copy dies with this call, so the stream must get its own table back before
            // anyone uses it again.
            x->x_ops = own;
            return ok;
        };
        // The codec reads up to byte 16, which is also the end of the stream. Lengths 0, 4 and 8
        // would move back, while 18, 20 and the huge ones lead past the end.
        for (uint32_t len : {0u, 4u, 8u, 0xFFFFFFFFu, 0x7FFFFFFFu, 18u, 20u}) {
            Bytes b = Wire().word(len).word(1).word(2).word(3).b;
            Three back{};
            EXPECT_FALSE(decode(b, [&](XDR *x) { return element(x, &back); })) << "length " << len;
        }
        Three back{};
        u_int pos = 0;
        // Here 24 bytes are present and 20 declared, so the unknown word 9 is skipped and the
        // position stops before the 8.
        EXPECT_TRUE(decode(Wire().word(20).word(1).word(2).word(3).word(9).word(8).b,
                           [&](XDR *x) { return element(x, &back); }, &pos));
        EXPECT_EQ(pos, 20u);
        EXPECT_EQ(back.c, 3);
    }
}

// ---- Variable strings and numbers ------------------------------------------

TEST(XdrStrings, DecodeIntoASpareBuffer)
{
    Bytes b = Wire().str("hello").b;
    // A spare that holds the text is filled in place.
    char *spare = (char *)malloc(32);
    char *got = nullptr;
    // The spare must come from malloc, as the codec takes it over: it becomes the result or is
    // released.
    ASSERT_TRUE(decode(b, [&](XDR *x) { return xdr_var_stringInto_(x, &got, spare); }));
    EXPECT_EQ(got, spare);
    EXPECT_STREQ(got, "hello");
    free(got);

    // One too small gives way to a buffer of the text's size.
    got = nullptr;
    ASSERT_TRUE(decode(b, [&](XDR *x) { return xdr_var_stringInto_(x, &got, (char *)malloc(1)); }));
    EXPECT_STREQ(got, "hello");
    free(got);

    // A short stream fails and the spare is released (the leak checker
    // watches), leaving the member as it was.
    got = nullptr;
    // Six bytes are the length word and only two of the five letters.
    Bytes cut(b.begin(), b.begin() + 6);
    EXPECT_FALSE(decode(cut, [&](XDR *x) { return xdr_var_stringInto_(x, &got, (char *)malloc(32)); }));
    EXPECT_EQ(got, nullptr);
}

// A string into a fixed buffer decodes as libtirpc's xdr_string does:
// the same verdict, text and stream position, also at the length limit,
// past it, and on a stream that ends inside the text or its padding.
TEST(XdrStrings, FixedBufferDecodeAsXdrString)
{
    const std::string max(8, 'm');
    const Bytes five = Wire().str("abcde").b;
    // Eight letters just meet the limit and nine exceed it. Cutting "abcde" after 7 bytes ends
    // inside the text, after 10 inside its padding, and two bytes do not even make a length word.
    struct {
        Bytes bytes;
        u_int maxLen;
    } cases[] = {
        {Wire().str("").b, 8},
        {Wire().str("abc").b, 8},
        {Wire().str(max).b, 8},
        {Wire().str(max + "x").b, 8},
        {Wire().str("abcde").b, 5},
        {Bytes(five.begin(), five.begin() + 7), 8},
        {Bytes(five.begin(), five.begin() + 10), 8},
        {Wire().word(0xFFFFFFFFu).b, 8},
        {Bytes(2, 0), 8},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        char mine[16], theirs[16];
        memset(mine, '#', sizeof mine);
        memset(theirs, '#', sizeof theirs);
        u_int minePos = 0, theirPos = 0;
        bool a = decode(cases[i].bytes, [&](XDR *x) { return xdr_fixed_stringIn_(x, mine, cases[i].maxLen); },
                        &minePos);
        // Given a non-null pointer, xdr_string fills that buffer and allocates nothing, which
        // makes it comparable with a fixed buffer.
        char *p = theirs;
        bool b = decode(cases[i].bytes, [&](XDR *x) { return xdr_string(x, &p, cases[i].maxLen); }, &theirPos);
        EXPECT_EQ(a, b) << "case " << i;
        if (a && b) {
            EXPECT_STREQ(mine, theirs) << "case " << i;
            EXPECT_EQ(minePos, theirPos) << "case " << i;
        }
    }
}

// A text decoded into the buffer a member keeps reads as libtirpc's
// xdr_string: the same verdict, text and position for buffers too small,
// just large enough and larger, for no buffer, and for streams cut inside
// the length word, the text or its padding, or claiming more than they hold.
TEST(XdrStrings, KeptTextDecodesAsXdrString)
{
    std::vector<Bytes> inputs;
    for (size_t len : {0, 1, 3, 4, 5, 8, 15, 16, 17, 31, 33, 70}) {
        const Bytes whole = Wire().str(std::string(len, 'a')).b;
        // Each prefix of the encoding is tried, from nothing up to the whole.
        for (size_t cut = 0; cut <= whole.size(); cut++)
            inputs.push_back(Bytes(whole.begin(), whole.begin() + (long)cut));
        Bytes more = whole;
        // Bytes after the string show whether a decoder stops exactly behind the padding.
        more.insert(more.end(), {'n', 'e', 'x', 't'});
        inputs.push_back(more);
    }
    // Eight bytes of text follow the length word, so claims of 5 and 8 can be met and larger ones
    // cannot. 0xFFFFFFFD is a special trap: rounded up to a multiple of four it wraps to 0 in 32
    // bits.
    for (uint32_t claim : {5u, 8u, 9u, 13u, 0x10000u, 0xFFFFFFFDu, 0xFFFFFFFFu})
        inputs.push_back(Wire().word(claim).word(0x61626364).word(0x65666768).b);
    for (size_t i = 0; i < inputs.size(); i++) {
        char *theirs = nullptr;
        u_int theirPos = 0;
        // A bound that refuses no text of these inputs, and no huge allocation.
        bool b = decode(inputs[i], [&](XDR *x) { return xdr_string(x, &theirs, 1u << 20); }, &theirPos);
        // -1 stands for no buffer. The sizes lie around the need of length plus terminator: 16
        // letters need 17 bytes, so 17 just holds them.
        for (int spareSize : {-1, 1, 4, 6, 17, 18, 80}) {
            char *kept = spareSize < 0 ? nullptr : (char *)malloc((size_t)spareSize);
            if (kept != nullptr)
                memset(kept, '#', (size_t)spareSize);
            u_int minePos = 0;
            bool a = decode(inputs[i], [&](XDR *x) { return xdr_var_stringKept_(x, &kept); }, &minePos);
            EXPECT_EQ(a, b) << "input " << i << " spare " << spareSize;
            if (a && b) {
                EXPECT_STREQ(kept, theirs) << "input " << i << " spare " << spareSize;
                EXPECT_EQ(minePos, theirPos) << "input " << i << " spare " << spareSize;
            } else {
                // On failure the kept buffer is given up and the member becomes null, unlike
                // xdr_var_stringInto_, which leaves the member as it was.
                EXPECT_EQ(kept, nullptr) << "input " << i << " spare " << spareSize;
            }
            free(kept);
        }
        free(theirs);
    }
}

TEST(XdrStrings, NullAndEmptyRules)
{
    char *none = nullptr;
    bool ok = true;
    encode([&](XDR *x) { return xdr_var_string(x, &none); }, &ok);
    EXPECT_FALSE(ok) << "a NULL string cannot be sent";
    // An error message may be null and then goes out as an empty string.
    EXPECT_EQ(encode([&](XDR *x) { return xdr_var_errMsg(x, &none); }), Wire().word(0).b);

    char *got = nullptr;
    ASSERT_TRUE(decode(Wire().word(0).b, [&](XDR *x) { return xdr_var_string(x, &got); }));
    // Length 0 decodes to an empty string and not to null, so the receiver still has something to
    // release.
    ASSERT_NE(got, nullptr);
    EXPECT_STREQ(got, "");
    // Releases through the codec itself, and the member is null afterwards, ready for the next
    // decode.
    EXPECT_TRUE(xdr_zorfree([](XDR *x, void *o, ZORHeader *) { return xdr_var_string(x, (char **)o); },
                            &got, nullptr));
    EXPECT_EQ(got, nullptr);

    char text[] = "hello";
    char *p = text;
    Bytes b = encode([&](XDR *x) { return xdr_var_string(x, &p); });
    EXPECT_EQ(b, Wire().str("hello").b);
    ASSERT_TRUE(decode(b, [&](XDR *x) { return xdr_var_string4CallVorn(x, &got, nullptr); }));
    EXPECT_STREQ(got, "hello");
    free(got);

    // A length beyond the message is refused before anything is allocated.
    got = (char *)0x1;
    EXPECT_FALSE(decode(Wire().word(0xFFFFFFF0u).word(0).b, [&](XDR *x) { return xdr_var_string(x, &got); }));
    EXPECT_EQ(got, nullptr);
    EXPECT_FALSE(decode(Wire().word(6).raw("abc", 3).b, [&](XDR *x) { return xdr_var_string(x, &got); }));
    EXPECT_EQ(got, nullptr);
}

TEST(XdrStrings, EncodedLengthEstimate)
{
    struct Case {
        const char *s;
        int n;
    } cases[] = {{nullptr, 4}, {"", 4}, {"abc", 8}, {"abcd", 8}, {"abcde", 12}};
    for (auto &c : cases)
        EXPECT_EQ(getXdrStrlen(c.s), c.n) << (c.s ? c.s : "NULL");
}

TEST(XdrNumbers, SixtyFourBitWordOrders)
{
    uint64_t u = 0x0000000100000002ull;
    Bytes b = encode([&](XDR *x) { return xdr_ulonglong(x, &u); });
    EXPECT_EQ(b, Wire().word(2).word(1).b) << "low half first";
    uint64_t back = 0;
    ASSERT_TRUE(decode(b, [&](XDR *x) { return xdr_ulonglong(x, &back); }));
    EXPECT_EQ(back, u);
    EXPECT_FALSE(xdr_ulonglong(nullptr, &u));

    long minus1 = -1;
    EXPECT_EQ(encode([&](XDR *x) { return xdr_ZORlong(x, &minus1); }), Wire().word(~0u).word(~0u).b);
    struct Case {
        uint32_t high, low;
        long expect;
    } cases[] = {
        {0xFFFFFFFFu, 0xFFFFFFFFu, -1}, {1, 0, INT_MAX}, {0xFFFFFFFEu, 0, INT_MIN},
        {0, 5, 5}, {0, 0x80000000u, INT_MAX}, {0xFFFFFFFFu, 0x80000000u, INT_MIN},
    };
    for (auto &c : cases) {
        long v = 0;
        ASSERT_TRUE(decode(Wire().word(c.high).word(c.low).b, [&](XDR *x) { return xdr_ZORlong(x, &v); }));
        EXPECT_EQ(v, c.expect) << std::hex << c.high << " " << c.low;
    }
}

TEST(XdrNumbers, IntRunsMatchWordByWordCoding)
{
    // The extremes test the sign, and 0x01020304 has four different bytes, so a wrong byte order
    // would show.
    int values[5] = {1, -1, INT_MAX, INT_MIN, 0x01020304};
    Bytes wire = Wire().word(1).word(~0u).word(0x7FFFFFFFu).word(0x80000000u).word(0x01020304u).b;
    EXPECT_EQ(encode([&](XDR *x) { return xdr_intRun_(x, values, 5); }), wire);
    int back[5] = {};
    ASSERT_TRUE(decode(wire, [&](XDR *x) { return xdr_intRun_(x, back, 5); }));
    EXPECT_EQ(memcmp(back, values, sizeof values), 0);
    Bytes cut(wire.begin(), wire.end() - 1);
    EXPECT_FALSE(decode(cut, [&](XDR *x) { return xdr_intRun_(x, back, 5); })) << "one byte short";

    // A buffer that lends words at an odd address (UBSan checks the reads).
    std::vector<char> odd(wire.size() + 1);
    memcpy(odd.data() + 1, wire.data(), wire.size());
    XDR at;
    xdrmem_create(&at, odd.data() + 1, (u_int)wire.size(), XDR_DECODE);
    int fromOdd[5] = {};
    ASSERT_TRUE(xdr_intRun_(&at, fromOdd, 5));
    xdr_destroy(&at);
    EXPECT_EQ(memcmp(fromOdd, values, sizeof values), 0);
    xdrmem_create(&at, odd.data() + 1, (u_int)wire.size(), XDR_ENCODE);
    ASSERT_TRUE(xdr_intRun_(&at, values, 5));
    xdr_destroy(&at);
    EXPECT_EQ(Bytes(odd.begin() + 1, odd.end()), wire);

    // A stream without a buffer to lend goes word by word.
    char mem[64] = {};
    FILE *f = fmemopen(mem, sizeof mem, "w+");
    ASSERT_NE(f, nullptr);
    XDR x;
    xdrstdio_create(&x, f, XDR_ENCODE);
    ASSERT_TRUE(xdr_intRun_(&x, values, 5));
    xdr_destroy(&x);
    // Written words may still sit in the stdio buffer, so they are flushed before mem is compared.
    fflush(f);
    EXPECT_EQ(Bytes(mem, mem + wire.size()), wire);
    rewind(f);
    xdrstdio_create(&x, f, XDR_DECODE);
    int again[5] = {};
    ASSERT_TRUE(xdr_intRun_(&x, again, 5));
    EXPECT_EQ(memcmp(again, values, sizeof values), 0);
    xdr_destroy(&x);
    fclose(f);
}

// The memory-stream shortcut reads what libtirpc's own xdr_int and
// xdr_u_int read, at even and odd addresses, leaves the stream where they
// leave it, refuses a last partial word as they do, and other streams and
// directions go through libtirpc.
TEST(XdrNumbers, WordShortcutReadsAsTheLibraryDoes)
{
    Bytes wire = Wire().word(1).word(~0u).word(0x7FFFFFFFu).word(0x80000000u).word(0x01020304u).b;
    wire.push_back(0x55);   // a partial word at the end
    for (size_t offset : {0, 1, 3}) {
        std::vector<char> buf(wire.size() + offset);
        memcpy(buf.data() + offset, wire.data(), wire.size());
        XDR ours, theirs;
        xdrmem_create(&ours, buf.data() + offset, (u_int)wire.size(), XDR_DECODE);
        xdrmem_create(&theirs, buf.data() + offset, (u_int)wire.size(), XDR_DECODE);
        // Five whole words and then the lone byte. On the sixth read both must fail, leave the 7
        // alone alike and stand at the same position.
        for (int k = 0; k < 6; k++) {
            int a = 7, b = 7;
            u_int ua = 7, ub = 7;
            bool_t gotA = k % 2 ? xdrUInt_(&ours, &ua) : xdrInt_(&ours, &a);
            bool_t gotB = k % 2 ? xdr_u_int(&theirs, &ub) : xdr_int(&theirs, &b);
            EXPECT_EQ(gotA, gotB) << offset << " word " << k;
            EXPECT_EQ(a, b) << offset << " word " << k;
            EXPECT_EQ(ua, ub) << offset << " word " << k;
            EXPECT_EQ(xdr_getpos(&ours), xdr_getpos(&theirs)) << offset << " word " << k;
            EXPECT_EQ(xdrBytesLeft_(&ours), xdrBytesLeft_(&theirs)) << offset << " word " << k;
        }
        xdr_destroy(&ours);
        xdr_destroy(&theirs);
    }
    int values[3] = {5, -6, INT_MIN};
    auto three = [&](XDR *x) { return xdrInt_(x, &values[0]) && xdrInt_(x, &values[1]) && xdrInt_(x, &values[2]); };
    EXPECT_EQ(encode(three), Wire().word(5).word((uint32_t)-6).word(0x80000000u).b);
    // One big-endian 9 behind a stdio stream, which the memory shortcut cannot serve.
    char mem[16] = {0, 0, 0, 9};
    FILE *f = fmemopen(mem, sizeof mem, "r");
    ASSERT_NE(f, nullptr);
    XDR x;
    xdrstdio_create(&x, f, XDR_DECODE);
    int v = 0;
    EXPECT_TRUE(xdrInt_(&x, &v));
    EXPECT_EQ(v, 9);
    xdr_destroy(&x);
    fclose(f);
}

TEST(XdrNumbers, TimeValuesAboveTheSignedRangeAreClamped)
{
    testing::internal::CaptureStderr();
    zo_openlog("xdrtest", nullptr, 1, "LOG_INFO");
    // 2^31 is one more than a signed 32-bit word holds. The encoder lowers the caller's variable
    // as well as the word sent.
    time_t t = 2147483648;
    Bytes b = encode([&](XDR *x) { return xdr_time_t(x, &t); });
    zo_closelog_ext();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(b, Wire().word(0x7FFFFFFF).b);
    EXPECT_EQ(t, 2147483647);
    EXPECT_NE(err.find("xdr_time_t: The time value is not valid. Changing to the maximum allowed value "
                       "(2147483647)."),
              std::string::npos)
        << err;

    time_t back = 0;
    ASSERT_TRUE(decode(Wire().word(0xFFFFFFFFu).b, [&](XDR *x) { return xdr_time_t(x, &back); }));
    // Reading does not limit the value: the word is widened without a sign, so it becomes
    // 4294967295 and not -1.
    EXPECT_EQ(back, (time_t)4294967295u) << "read as unsigned";
}

TEST(XdrNumbers, PortsAddressesAndLimitsKeepTheirByteOrder)
{
    // Port and address are already in network order and travel as counted bytes, not as integers,
    // so no swap may take place on either side.
    uint16_t port = htons(0x1234);
    Bytes b = encode([&](XDR *x) { return xdr_portno(x, &port); });
    EXPECT_EQ(b, Wire().word(2).raw("\x12\x34", 2).b);
    uint16_t portBack = 0xFFFF;
    ASSERT_TRUE(decode(b, [&](XDR *x) { return xdr_portno(x, &portBack); }));
    EXPECT_EQ(portBack, port);

    uint32_t addr = inet_addr("10.1.2.3");
    b = encode([&](XDR *x) { return xdr_address(x, &addr); });
    EXPECT_EQ(b, Wire().word(4).raw("\x0a\x01\x02\x03", 4).b);
    uint32_t addrBack = 0;
    ASSERT_TRUE(decode(b, [&](XDR *x) { return xdr_address(x, &addrBack); }));
    EXPECT_EQ(addrBack, addr);
    // An address must claim exactly four bytes.
    EXPECT_FALSE(decode(Wire().word(5).raw("abcde", 5).b, [&](XDR *x) { return xdr_address(x, &addrBack); }));

    zorLimit lim{1, 2, 3, 0xFFFFFFFFu};
    EXPECT_EQ(encode([&](XDR *x) { return xdr_zorLimit(x, &lim); }),
              Wire().word(1).word(2).word(3).word(0xFFFFFFFFu).b);

    char pw[66];
    memset(pw, 'x', sizeof pw);
    char *pp = pw;
    // One more than the limit of 65.
    u_int n = 66;
    bool ok = true;
    encode([&](XDR *x) { return xdr_passwd(x, &pp, &n); }, &ok);
    EXPECT_FALSE(ok) << "passwords hold at most 65 bytes";
}

TEST(XdrNumbers, ClientVersionStartsUnknown)
{
    // The version belongs to the whole process, so a child sets it and the tests here are not
    // affected. The setter returns the previous value, hence -1.
    expectInChild([] {
        EXPECT_EQ(getClientXdrVersion(), -1);
        EXPECT_EQ(setClientXdrVersion(30), -1);
        EXPECT_EQ(getClientXdrVersion(), 30);
    });
}

} // namespace
