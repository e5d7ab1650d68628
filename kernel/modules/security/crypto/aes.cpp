// AES-128 (FIPS 197) with its mode layer: one context per operation holding
// both round-key schedules and a chaining block for CBC and OFB, plus whole
// buffers in CBC with a random vector in front and PKCS #7 padding.
#include <stdlib.h>
#include <string.h>

#include "aes.h"
#include "rand.h"

// Key expansion reads sbox and rcon, so aes_set_key fills these before its first schedule; every
// context then shares the same copies.
static unsigned char sbox[256], inv_sbox[256];
static uint32_t rcon[10];
static int tablesReady;

// Multiplies by x in GF(2^8): a bit shifted out of the top is folded back as 0x1b, so 0x80 becomes
// 0x1b and 0x40 simply 0x80.
static unsigned char xtime(unsigned char x)
{
    return (unsigned char)((x << 1) ^ ((x & 0x80) ? 0x1b : 0));
}

static unsigned char gmul(unsigned char a, unsigned char b)
{
    unsigned char p = 0;
    // Shift-and-add: a doubles each turn and is added for each set bit of b, so b = 9 yields 8a ^
    // a.
    for (; b; b >>= 1) {
        if (b & 1)
            p ^= a;
        a = xtime(a);
    }
    return p;
}

// The S-box from its definition: inverse in GF(2^8), then the affine map.
static void buildTables(void)
{
    unsigned char p = 1, q = 1;
    // p is multiplied by 3 and q divided by 3 each turn, which keeps q the inverse of p; the first
    // turn gives p = 0x03, q = 0xf6. Powers of 3 visit all 255 nonzero values before p returns to
    // 1, hence the test at the bottom.
    do {
        p = (unsigned char)(p ^ (p << 1) ^ ((p & 0x80) ? 0x1b : 0));
        q ^= (unsigned char)(q << 1);
        q ^= (unsigned char)(q << 2);
        q ^= (unsigned char)(q << 4);
        if (q & 0x80)
            q ^= 0x09;
        // XOR of q with its left rotations by 1 to 4. For p = q = 1 this is 0x1f, and adding 0x63
        // gives sbox[1] = 0x7c.
        unsigned char x = (unsigned char)(q ^ (q << 1 | q >> 7) ^ (q << 2 | q >> 6) ^ (q << 3 | q >> 5) ^
                                          (q << 4 | q >> 4));
        sbox[p] = (unsigned char)(x ^ 0x63);
    } while (p != 1);
    // Zero has no inverse and p never reaches it, so its entry is set by hand. It must be in place
    // before the inverse table is built.
    sbox[0] = 0x63;
    for (int i = 0; i < 256; i++)
        inv_sbox[sbox[i]] = (unsigned char)i;
    unsigned char r = 1;
    for (int i = 0; i < 10; i++) {
        rcon[i] = (uint32_t)r << 24;
        r = xtime(r);
    }
    tablesReady = 1;
}

static uint32_t subWord(uint32_t w)
{
    return (uint32_t)sbox[w >> 24] << 24 | (uint32_t)sbox[(w >> 16) & 0xff] << 16 |
           (uint32_t)sbox[(w >> 8) & 0xff] << 8 | sbox[w & 0xff];
}

// Packs key bytes big-endian into words and returns the round count. A 128-bit key gives nk = 4,
// nr = 10 and 44 words.
static int rijndaelSetupEncrypt(uint32_t *rk, const unsigned char *key, int keybits)
{
    int nk = keybits / 32, nr = nk + 6;
    for (int i = 0; i < nk; i++)
        rk[i] = (uint32_t)key[4 * i] << 24 | (uint32_t)key[4 * i + 1] << 16 | (uint32_t)key[4 * i + 2] << 8 |
                key[4 * i + 3];
    for (int i = nk; i < 4 * (nr + 1); i++) {
        uint32_t t = rk[i - 1];
        // Each nk-th word is rotated by a byte, substituted and given a round constant. With nk =
        // 4, i = 4 uses rcon[0] and i = 40 uses rcon[9], the last entry.
        if (i % nk == 0)
            t = subWord((t << 8) | (t >> 24)) ^ rcon[i / nk - 1];
        rk[i] = rk[i - nk] ^ t;
    }
    return nr;
}

// The inverse cipher walks the same round keys from the last round back.
static int rijndaelSetupDecrypt(uint32_t *rk, const unsigned char *key, int keybits)
{
    uint32_t enc[AES_MAX_RK];
    int nr = rijndaelSetupEncrypt(enc, key, keybits);
    // Reverses whole round keys but keeps the word order inside each: with ten rounds, rk[0..3]
    // receives enc[40..43].
    for (int r = 0; r <= nr; r++)
        memcpy(&rk[4 * r], &enc[4 * (nr - r)], 4 * sizeof(uint32_t));
    return nr;
}

static void addRoundKey(unsigned char *s, const uint32_t *rk)
{
    for (int c = 0; c < 4; c++)
        for (int r = 0; r < 4; r++)
            s[4 * c + r] ^= (unsigned char)(rk[c] >> (24 - 8 * r));
}

static void rijndaelEncrypt(const uint32_t *rk, int nr, const unsigned char *in, unsigned char *out)
{
    unsigned char s[16], t[16];
    memcpy(s, in, 16);
    addRoundKey(s, rk);
    for (int round = 1; round <= nr; round++) {
        // i % 4 is the row, and row r is taken from r columns to the right: t[1] comes from s[5],
        // t[13] from s[1]. A separate t keeps unread bytes from being overwritten.
        for (int i = 0; i < 16; i++)          // SubBytes and ShiftRows
            t[i] = sbox[s[(i + 4 * (i % 4)) % 16]];
        if (round != nr)
            for (int c = 0; c < 4; c++) {     // MixColumns
                unsigned char *col = &t[4 * c];
                unsigned char a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
                col[0] = (unsigned char)(xtime(a0) ^ (xtime(a1) ^ a1) ^ a2 ^ a3);
                col[1] = (unsigned char)(a0 ^ xtime(a1) ^ (xtime(a2) ^ a2) ^ a3);
                col[2] = (unsigned char)(a0 ^ a1 ^ xtime(a2) ^ (xtime(a3) ^ a3));
                col[3] = (unsigned char)((xtime(a0) ^ a0) ^ a1 ^ a2 ^ xtime(a3));
            }
        memcpy(s, t, 16);
        addRoundKey(s, rk + 4 * round);
    }
    // Output is written only after the input has been consumed, so in and out may be the same
    // block; the OFB case depends on this.
    memcpy(out, s, 16);
}

static void rijndaelDecrypt(const uint32_t *rk, int nr, const unsigned char *in, unsigned char *out)
{
    unsigned char s[16], t[16];
    memcpy(s, in, 16);
    addRoundKey(s, rk);
    for (int round = 1; round <= nr; round++) {
        // Same index as in encryption, but on the destination, so s[1] goes back to t[5].
        for (int i = 0; i < 16; i++)          // InvShiftRows and InvSubBytes
            t[(i + 4 * (i % 4)) % 16] = inv_sbox[s[i]];
        // The key is added before InvMixColumns, mirroring encryption exactly; this is why the
        // decryption schedule can hold untransformed round keys.
        addRoundKey(t, rk + 4 * round);
        if (round != nr)
            for (int c = 0; c < 4; c++) {     // InvMixColumns
                unsigned char *col = &t[4 * c];
                unsigned char a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
                col[0] = (unsigned char)(gmul(a0, 14) ^ gmul(a1, 11) ^ gmul(a2, 13) ^ gmul(a3, 9));
                col[1] = (unsigned char)(gmul(a0, 9) ^ gmul(a1, 14) ^ gmul(a2, 11) ^ gmul(a3, 13));
                col[2] = (unsigned char)(gmul(a0, 13) ^ gmul(a1, 9) ^ gmul(a2, 14) ^ gmul(a3, 11));
                col[3] = (unsigned char)(gmul(a0, 11) ^ gmul(a1, 13) ^ gmul(a2, 9) ^ gmul(a3, 14));
            }
        memcpy(s, t, 16);
    }
    memcpy(out, s, 16);
}

int aes_set_key(aes_context *ctx, const unsigned char *key, int keybits)
{
    if (keybits > 128)
        return -1;
    if (!tablesReady)
        buildTables();
    ctx->nr = keybits / 32 + 6;
    rijndaelSetupEncrypt(ctx->erk, key, keybits);
    rijndaelSetupDecrypt(ctx->drk, key, keybits);
    return 0;
}

void aes_encrypt(aes_context *ctx, const unsigned char in[16], unsigned char out[16])
{
    rijndaelEncrypt(ctx->erk, ctx->nr, in, out);
}

void aes_decrypt(aes_context *ctx, const unsigned char in[16], unsigned char out[16])
{
    rijndaelDecrypt(ctx->drk, ctx->nr, in, out);
}

// Copies the vector into the context, where CBC and OFB overwrite it block by block. Set the
// context up again for each message and direction, and pass blocks in order.
int aes_mode_set_key(aes_context *ctx, const unsigned char *key, int keybits, unsigned char mode,
                     const unsigned char iv[16])
{
    ctx->mode = mode;
    memcpy(ctx->iv, iv, 16);
    return aes_set_key(ctx, key, keybits);
}

void aes_mode_encrypt(aes_context *ctx, const unsigned char in[16], unsigned char out[16])
{
    switch (ctx->mode) {
    case AES_MODE_ECB:
        aes_encrypt(ctx, in, out);
        break;
    case AES_MODE_CBC:
        for (int i = 0; i < 16; i++)
            ctx->iv[i] ^= in[i];
        aes_encrypt(ctx, ctx->iv, out);
        // The ciphertext just produced is chained into the next block.
        memcpy(ctx->iv, out, 16);
        break;
    case AES_MODE_OFB:
        // The keystream comes from iv alone, never from the data, so decryption can run the same
        // code.
        aes_encrypt(ctx, ctx->iv, ctx->iv);
        for (int i = 0; i < 16; i++)
            out[i] = in[i] ^ ctx->iv[i];
        break;
    default:
        break;
    }
}

void aes_mode_decrypt(aes_context *ctx, const unsigned char in[16], unsigned char out[16])
{
    unsigned char saved[16];

    switch (ctx->mode) {
    case AES_MODE_ECB:
        aes_decrypt(ctx, in, out);
        break;
    case AES_MODE_CBC:
        memcpy(saved, in, 16);      // in and out may be the same block
        aes_decrypt(ctx, in, out);
        for (int i = 0; i < 16; i++)
            out[i] ^= ctx->iv[i];
        memcpy(ctx->iv, saved, 16);
        break;
    case AES_MODE_OFB:
        aes_mode_encrypt(ctx, in, out);
        break;
    default:
        break;
    }
}

#define AES_BLOCK 16

int aes_cbc_encrypt(const unsigned char *in, size_t len, unsigned char **out, size_t *outLen,
                    const unsigned char key[16])
{
    // One block for the vector plus padded data. Padding is always added: len 20 and len 16 both
    // give 48, len 0 gives 32.
    size_t total = AES_BLOCK + (len / AES_BLOCK + 1) * AES_BLOCK;
    unsigned char *buf = (unsigned char *)malloc(total);
    if (buf == NULL)
        return -1;
    if (randbytes(buf, AES_BLOCK) != AES_BLOCK) {
        free(buf);
        return -1;
    }
    aes_context ctx;
    aes_mode_set_key(&ctx, key, 128, AES_MODE_CBC, buf);
    size_t full = len / AES_BLOCK * AES_BLOCK;
    for (size_t off = 0; off < full; off += AES_BLOCK)
        aes_mode_encrypt(&ctx, in + off, buf + AES_BLOCK + off);
    unsigned char last[AES_BLOCK];
    size_t rest = len - full;
    // rest is 0 to 15. With len 20, 4 data bytes are followed by 12 bytes of value 12; with rest 0
    // the block is sixteen bytes of 16.
    memcpy(last, in + full, rest);
    memset(last + rest, (int)(AES_BLOCK - rest), AES_BLOCK - rest);
    aes_mode_encrypt(&ctx, last, buf + AES_BLOCK + full);
    memset(&ctx, 0, sizeof(ctx));
    *out = buf;
    *outLen = total;
    return 0;
}

// Returns -2 for a bad length or padding value and -1 when allocation fails, leaving the outputs
// untouched. On success the caller must free *out.
int aes_cbc_decrypt(const unsigned char *in, size_t len, unsigned char **out, size_t *outLen,
                    const unsigned char key[16])
{
    if (len == 0 || len % AES_BLOCK != 0)
        return -2;
    size_t dataLen = len - AES_BLOCK;
    // One spare byte keeps an empty result a valid allocation.
    unsigned char *buf = (unsigned char *)malloc(dataLen + 1);
    if (buf == NULL)
        return -1;
    aes_context ctx;
    aes_mode_set_key(&ctx, key, 128, AES_MODE_CBC, in);
    for (size_t off = 0; off < dataLen; off += AES_BLOCK)
        aes_mode_decrypt(&ctx, in + AES_BLOCK + off, buf + off);
    memset(&ctx, 0, sizeof(ctx));
    size_t n = dataLen;
    if (dataLen > 0) {
        unsigned char pad = buf[dataLen - 1];
        if (pad == 0 || pad > AES_BLOCK) {
            free(buf);
            return -2;
        }
        // pad is at most 16 and dataLen at least 16 here, so n cannot wrap: 32 with pad 12 leaves
        // 20.
        n -= pad;
    }
    *out = buf;
    *outLen = n;
    return 0;
}
