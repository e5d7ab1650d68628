/*
 * Checks DES and AES blocks, the AES modes, the padded CBC buffer calls and the random byte
 * source. Expected values are fixed vectors or the output of the openssl command on the same key,
 * vector and data, compared as hex. The tests therefore need openssl, od and tr on the path, and
 * the legacy provider for DES. Key setup leaves state that later block calls use, so a change of
 * direction or mode, or a fresh start of a chain, begins with another set-key call.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include "aes.h"
#include "des.h"
#include "rand.h"
#include "test_support.h"

using namespace testsupport;

// OpenSSL's cipher of the given bytes, as hex.
static std::string openssl(const std::string &cipher, const std::string &key, const std::string &iv,
                           const unsigned char *data, size_t n, const std::string &extra = "")
{
    // With -nopad the ECB and CBC input must be whole blocks, and the output is as long as the
    // input. The tr at the end joins od's columns and lines into one hex string.
    TempDir dir;
    std::string in = dir.write("in", std::string((const char *)data, n));
    std::string cmd = "openssl enc -" + cipher + " " + extra + " -nopad -K " + key +
                      (iv.empty() ? "" : " -iv " + iv) + " -in " + shellQuote(in) + " | od -An -v -tx1 | tr -d ' \\n'";
    return run(cmd);
}

// my_deskey takes no context, so its schedule is shared by the my_descrypt calls that follow. The
// direction is fixed there too: the same my_descrypt decrypts once the key is set with
// DES_DECRYPT.
TEST(DesBlock, MatchesOpenssl)
{
    const unsigned char key[8] = {0x13, 0x34, 0x57, 0x79, 0x9b, 0xbc, 0xdf, 0xf1};
    unsigned char data[64], out[64], back[64];
    for (int i = 0; i < 64; i++)
        data[i] = (unsigned char)(i * 37 + 11);
    my_deskey(key, DES_ENCRYPT);
    for (int off = 0; off < 64; off += 8)
        my_descrypt(data + off, out + off);
    // The FIPS worked example: 0123456789abcdef under 133457799bbcdff1.
    const unsigned char fips[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};
    unsigned char fipsOut[8];
    my_descrypt(fips, fipsOut);
    EXPECT_EQ(hexBytes(fipsOut, 8), "85e813540f0ab405");
    EXPECT_EQ(hexBytes(out, 64), openssl("des-ecb", hexBytes(key, 8), "", data, 64, "-provider legacy -provider default"));
    my_deskey(key, DES_DECRYPT);
    for (int off = 0; off < 64; off += 8)
        my_descrypt(out + off, back + off);
    EXPECT_EQ(memcmp(back, data, 64), 0);
}

TEST(AesBlock, MatchesOpensslInEcbAndCbc)
{
    // FIPS 197 appendix C.1.
    unsigned char key[16], pt[16], ct[16];
    for (int i = 0; i < 16; i++) {
        key[i] = (unsigned char)i;
        pt[i] = (unsigned char)(i * 0x11);
    }
    aes_context ctx;
    ASSERT_EQ(aes_set_key(&ctx, key, 128), 0);
    EXPECT_EQ(ctx.nr, 10);
    aes_encrypt(&ctx, pt, ct);
    EXPECT_EQ(hexBytes(ct, 16), "69c4e0d86a7b0430d8cdb78070b4c55a");
    unsigned char back[16];
    aes_decrypt(&ctx, ct, back);
    EXPECT_EQ(memcmp(back, pt, 16), 0);
    // Of the two sizes tried, 128 bits is accepted and 192 is refused with -1.
    EXPECT_EQ(aes_set_key(&ctx, key, 192), -1);

    unsigned char iv[16], data[80], out[80];
    for (int i = 0; i < 16; i++)
        iv[i] = (unsigned char)(0xf0 ^ i);
    for (int i = 0; i < 80; i++)
        data[i] = (unsigned char)(i * 13);
    // The context carries the chain from block to block, so the five calls over 80 bytes must run
    // in order to equal one openssl run.
    ASSERT_EQ(aes_mode_set_key(&ctx, key, 128, AES_MODE_CBC, iv), 0);
    for (int off = 0; off < 80; off += 16)
        aes_mode_encrypt(&ctx, data + off, out + off);
    EXPECT_EQ(hexBytes(out, 80), openssl("aes-128-cbc", hexBytes(key, 16), hexBytes(iv, 16), data, 80));
    // Encryption left the chain at the last cipher block; setting the key again brings back the
    // starting vector.
    aes_mode_set_key(&ctx, key, 128, AES_MODE_CBC, iv);
    // CBC needs each cipher block again for the block after it, so decrypting in place works only
    // if it is kept before being overwritten.
    for (int off = 0; off < 80; off += 16)
        aes_mode_decrypt(&ctx, out + off, out + off);   // in place
    EXPECT_EQ(memcmp(out, data, 80), 0);

    // ECB ignores the vector passed here, and openssl is given none.
    aes_mode_set_key(&ctx, key, 128, AES_MODE_ECB, iv);
    aes_mode_encrypt(&ctx, data, out);
    EXPECT_EQ(hexBytes(out, 16), openssl("aes-128-ecb", hexBytes(key, 16), "", data, 16));
    aes_mode_decrypt(&ctx, out, back);
    EXPECT_EQ(memcmp(back, data, 16), 0);

    aes_mode_set_key(&ctx, key, 128, AES_MODE_OFB, iv);
    for (int off = 0; off < 80; off += 16)
        aes_mode_encrypt(&ctx, data + off, out + off);
    EXPECT_EQ(hexBytes(out, 80), openssl("aes-128-ofb", hexBytes(key, 16), hexBytes(iv, 16), data, 80));

    // Mode 7 is not one the code handles: the output buffer keeps its 0xee filling.
    aes_mode_set_key(&ctx, key, 128, 7, iv);
    memset(out, 0xee, 16);
    aes_mode_encrypt(&ctx, data, out);
    EXPECT_EQ(out[0], 0xee);
}

TEST(AesBuffers, LengthsRoundTripAndBadPadding)
{
    unsigned char key[16];
    for (int i = 0; i < 16; i++)
        key[i] = (unsigned char)(i * 7 + 1);
    unsigned char data[17];
    for (int i = 0; i < 17; i++)
        data[i] = (unsigned char)(200 + i);
    // The output is a 16-byte vector plus the padded data. 15 bytes pad to 16, giving 32; 16 bytes
    // gain a whole block of padding, giving 16 + 32 = 48.
    struct { size_t in, out; } sizes[] = {{0, 32}, {15, 32}, {16, 48}, {17, 48}};
    for (auto &s : sizes) {
        unsigned char *enc = NULL, *dec = NULL;
        size_t elen = 0, dlen = 99;
        ASSERT_EQ(aes_cbc_encrypt(data, s.in, &enc, &elen, key), 0);
        EXPECT_EQ(elen, s.out);
        // OpenSSL agrees with the vector in front and PKCS #7 padding.
        std::string ours = hexBytes(enc + 16, elen - 16);
        TempDir dir;
        std::string in = dir.write("in", std::string((const char *)data, s.in));
        // The vector is read back from the front of our own output, so the comparison holds
        // whatever vector was used. Without -nopad, openssl adds the padding itself.
        EXPECT_EQ(ours, run("openssl enc -aes-128-cbc -K " + hexBytes(key, 16) + " -iv " + hexBytes(enc, 16) + " -in " +
                            shellQuote(in) + " | od -An -v -tx1 | tr -d ' \\n'"));
        ASSERT_EQ(aes_cbc_decrypt(enc, elen, &dec, &dlen, key), 0);
        EXPECT_EQ(dlen, s.in);
        EXPECT_EQ(memcmp(dec, data, s.in), 0);
        free(enc);
        free(dec);
    }
    unsigned char *dec = NULL;
    size_t dlen = 0;
    unsigned char buf[48] = {0};
    // 20 is not a multiple of 16 and 0 lacks even the vector, so both give -2. Exactly 16 is a
    // vector with no data and decrypts to an empty result.
    EXPECT_EQ(aes_cbc_decrypt(buf, 20, &dec, &dlen, key), -2);
    EXPECT_EQ(aes_cbc_decrypt(buf, 0, &dec, &dlen, key), -2);
    ASSERT_EQ(aes_cbc_decrypt(buf, 16, &dec, &dlen, key), 0);
    EXPECT_EQ(dlen, 0u);
    free(dec);
    // Last decrypted byte 0 or 17: forge the blocks with ECB.
    for (unsigned char pad : {0, 17}) {
        unsigned char plain[16];
        memset(plain, pad, 16);
        aes_context ctx;
        aes_set_key(&ctx, key, 128);
        unsigned char msg[32] = {0};   // zero vector: the block is E(plain)
        aes_encrypt(&ctx, plain, msg + 16);
        // Padding bytes for 16-byte blocks run from 1 to 16, so 0 and 17 are refused with the same
        // code as a bad length.
        EXPECT_EQ(aes_cbc_decrypt(msg, 32, &dec, &dlen, key), -2) << (int)pad;
    }
}

TEST(RandomBytes, FillsAndVaries)
{
    unsigned char a[37], b[37];
    memset(a, 0, sizeof(a));
    memset(b, 0, sizeof(b));
    EXPECT_EQ(randbytes(a, 37), 37);
    EXPECT_EQ(randbytes(b, 37), 37);
    EXPECT_NE(memcmp(a, b, 37), 0);
    // randseed holds the last four bytes of the latest call: 33 + 4 = 37.
    uint32_t last;
    memcpy(&last, b + 33, 4);
    EXPECT_EQ(randseed, last);
}
