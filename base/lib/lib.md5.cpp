// MD5 message digest (RFC 1321) in the reference form: a context fed in
// any number of pieces, 64-byte blocks transformed as they fill, and a
// final step that pads, emits the 16-byte digest and wipes the context.
// Beside it, the master host's official name from the load-information client.
#include <stdio.h>

#include "zo.h"

// Keeps the running hash in the caller's MD5_CTX: MD5Init first, then any number of MD5Update
// calls, then MD5Final. MD5Update gathers partial blocks in the context's buffer and gives full
// ones to MD5Transform, which mixes them into state. MD5Final feeds its padding through MD5Update
// too, and a new message needs MD5Init again because the context has been zeroed. Encode and
// Decode fix the byte order, so digests do not depend on the machine. The master-name function at
// the end shares nothing with the digest code.
#define S11 7
#define S12 12
#define S13 17
#define S14 22
// In these names the first digit is the round and the second the position within each group of
// four steps.
#define S21 5
#define S22 9
#define S23 14
#define S24 20
#define S31 4
#define S32 11
#define S33 16
#define S34 23
#define S41 6
#define S42 10
#define S43 15
#define S44 21

// The remaining 63 bytes are zero by initialisation. The longest padding MD5Final takes is 64
// bytes, so the array is just large enough.
static const unsigned char PADDING[64] = { 0x80 };

// Selects bit by bit: where x is 1 the bit of y is taken, where it is 0 the bit of z. G does the
// same with z as the selector.
#define F(x, y, z) (((x) & (y)) | ((~x) & (z)))
#define G(x, y, z) (((x) & (z)) | ((y) & (~z)))
#define H(x, y, z) ((x) ^ (y) ^ (z))
#define I(x, y, z) ((y) ^ ((x) | (~z)))

// Needs an unsigned 32-bit x, so that the right shift brings in zeros, and n from 1 to 31, because
// a shift by 32 is undefined.
#define ROTATE_LEFT(x, n) (((x) << (n)) | ((x) >> (32 - (n))))

// Updates a in place and relies on 32-bit wraparound. Arguments are evaluated more than once, so
// they must have no side effects.
#define FF(a, b, c, d, x, s, ac) { \
    (a) += F((b), (c), (d)) + (x) + (uint32_t)(ac); \
    (a) = ROTATE_LEFT((a), (s)); (a) += (b); }
#define GG(a, b, c, d, x, s, ac) { \
    (a) += G((b), (c), (d)) + (x) + (uint32_t)(ac); \
    (a) = ROTATE_LEFT((a), (s)); (a) += (b); }
#define HH(a, b, c, d, x, s, ac) { \
    (a) += H((b), (c), (d)) + (x) + (uint32_t)(ac); \
    (a) = ROTATE_LEFT((a), (s)); (a) += (b); }
#define II(a, b, c, d, x, s, ac) { \
    (a) += I((b), (c), (d)) + (x) + (uint32_t)(ac); \
    (a) = ROTATE_LEFT((a), (s)); (a) += (b); }

static void MD5_memcpy(unsigned char *output, const unsigned char *input, size_t len)
{
    for (size_t i = 0; i < len; i++)
        output[i] = input[i];
}

static void MD5_memset(unsigned char *output, int value, size_t len)
{
    for (size_t i = 0; i < len; i++)
        output[i] = (unsigned char)value;
}

// Words to bytes, least significant byte first.
static void Encode(unsigned char *output, const uint32_t *input, size_t len)
{
    // len counts bytes and must be a multiple of 4. The word 0x67452301 is written as 01 23 45 67.
    for (size_t i = 0, j = 0; j < len; i++, j += 4) {
        output[j] = (unsigned char)(input[i] & 0xff);
        output[j + 1] = (unsigned char)((input[i] >> 8) & 0xff);
        output[j + 2] = (unsigned char)((input[i] >> 16) & 0xff);
        output[j + 3] = (unsigned char)((input[i] >> 24) & 0xff);
    }
}

static void Decode(uint32_t *output, const unsigned char *input, size_t len)
{
    // Each byte is widened before it is shifted, since a byte of 0x80 or more moved up by 24 would
    // overflow a signed int.
    for (size_t i = 0, j = 0; j < len; i++, j += 4)
        output[i] = ((uint32_t)input[j]) | (((uint32_t)input[j + 1]) << 8) |
                    (((uint32_t)input[j + 2]) << 16) | (((uint32_t)input[j + 3]) << 24);
}

// Mixes exactly 64 bytes into state; callers must guarantee that many are readable.
static void MD5Transform(uint32_t state[4], const unsigned char block[64])
{
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], x[16];

    Decode(x, block, 64);

    // The roles of a, b, c and d rotate through the argument order, so no values are moved between
    // steps. Each round uses every message word once, and this one takes them in order.
    FF(a, b, c, d, x[0], S11, 0xd76aa478);
    FF(d, a, b, c, x[1], S12, 0xe8c7b756);
    FF(c, d, a, b, x[2], S13, 0x242070db);
    FF(b, c, d, a, x[3], S14, 0xc1bdceee);
    FF(a, b, c, d, x[4], S11, 0xf57c0faf);
    FF(d, a, b, c, x[5], S12, 0x4787c62a);
    FF(c, d, a, b, x[6], S13, 0xa8304613);
    FF(b, c, d, a, x[7], S14, 0xfd469501);
    FF(a, b, c, d, x[8], S11, 0x698098d8);
    FF(d, a, b, c, x[9], S12, 0x8b44f7af);
    FF(c, d, a, b, x[10], S13, 0xffff5bb1);
    FF(b, c, d, a, x[11], S14, 0x895cd7be);
    FF(a, b, c, d, x[12], S11, 0x6b901122);
    FF(d, a, b, c, x[13], S12, 0xfd987193);
    FF(c, d, a, b, x[14], S13, 0xa679438e);
    FF(b, c, d, a, x[15], S14, 0x49b40821);

    // Here the word index starts at 1 and advances by 5 modulo 16: 1, 6, 11, 0.
    GG(a, b, c, d, x[1], S21, 0xf61e2562);
    GG(d, a, b, c, x[6], S22, 0xc040b340);
    GG(c, d, a, b, x[11], S23, 0x265e5a51);
    GG(b, c, d, a, x[0], S24, 0xe9b6c7aa);
    GG(a, b, c, d, x[5], S21, 0xd62f105d);
    GG(d, a, b, c, x[10], S22, 0x02441453);
    GG(c, d, a, b, x[15], S23, 0xd8a1e681);
    GG(b, c, d, a, x[4], S24, 0xe7d3fbc8);
    GG(a, b, c, d, x[9], S21, 0x21e1cde6);
    GG(d, a, b, c, x[14], S22, 0xc33707d6);
    GG(c, d, a, b, x[3], S23, 0xf4d50d87);
    GG(b, c, d, a, x[8], S24, 0x455a14ed);
    GG(a, b, c, d, x[13], S21, 0xa9e3e905);
    GG(d, a, b, c, x[2], S22, 0xfcefa3f8);
    GG(c, d, a, b, x[7], S23, 0x676f02d9);
    GG(b, c, d, a, x[12], S24, 0x8d2a4c8a);

    // The index starts at 5 and advances by 3 modulo 16: 5, 8, 11, 14, 1.
    HH(a, b, c, d, x[5], S31, 0xfffa3942);
    HH(d, a, b, c, x[8], S32, 0x8771f681);
    HH(c, d, a, b, x[11], S33, 0x6d9d6122);
    HH(b, c, d, a, x[14], S34, 0xfde5380c);
    HH(a, b, c, d, x[1], S31, 0xa4beea44);
    HH(d, a, b, c, x[4], S32, 0x4bdecfa9);
    HH(c, d, a, b, x[7], S33, 0xf6bb4b60);
    HH(b, c, d, a, x[10], S34, 0xbebfbc70);
    HH(a, b, c, d, x[13], S31, 0x289b7ec6);
    HH(d, a, b, c, x[0], S32, 0xeaa127fa);
    HH(c, d, a, b, x[3], S33, 0xd4ef3085);
    HH(b, c, d, a, x[6], S34, 0x04881d05);
    HH(a, b, c, d, x[9], S31, 0xd9d4d039);
    HH(d, a, b, c, x[12], S32, 0xe6db99e5);
    HH(c, d, a, b, x[15], S33, 0x1fa27cf8);
    HH(b, c, d, a, x[2], S34, 0xc4ac5665);

    // The index starts at 0 and advances by 7 modulo 16: 0, 7, 14, 5.
    II(a, b, c, d, x[0], S41, 0xf4292244);
    II(d, a, b, c, x[7], S42, 0x432aff97);
    II(c, d, a, b, x[14], S43, 0xab9423a7);
    II(b, c, d, a, x[5], S44, 0xfc93a039);
    II(a, b, c, d, x[12], S41, 0x655b59c3);
    II(d, a, b, c, x[3], S42, 0x8f0ccc92);
    II(c, d, a, b, x[10], S43, 0xffeff47d);
    II(b, c, d, a, x[1], S44, 0x85845dd1);
    II(a, b, c, d, x[8], S41, 0x6fa87e4f);
    II(d, a, b, c, x[15], S42, 0xfe2ce6e0);
    II(c, d, a, b, x[6], S43, 0xa3014314);
    II(b, c, d, a, x[13], S44, 0x4e0811a1);
    II(a, b, c, d, x[4], S41, 0xf7537e82);
    II(d, a, b, c, x[11], S42, 0xbd3af235);
    II(c, d, a, b, x[2], S43, 0x2ad7d2bb);
    II(b, c, d, a, x[9], S44, 0xeb86d391);

    // The result is added to the earlier state rather than replacing it, which chains each block
    // to those before it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;

    // The message words are key material of the caller's data.
    MD5_memset((unsigned char *)x, 0, sizeof(x));
}

void MD5Init(MD5_CTX *context)
{
    context->count[0] = context->count[1] = 0;
    context->state[0] = 0x67452301;
    context->state[1] = 0xefcdab89;
    context->state[2] = 0x98badcfe;
    context->state[3] = 0x10325476;
}

// With 10 bytes buffered and 100 more coming in, 54 complete the first block, no further full
// block fits, and the last 46 go to the start of the buffer.
void MD5Update(MD5_CTX *context, const unsigned char *input, size_t inputLen)
{
    // Bytes already waiting in the buffer, from the bit count: 80 bits are 10 bytes. It must be
    // read before the count is advanced.
    size_t index = (size_t)((context->count[0] >> 3) & 0x3F);

    // The bit count is 64 bits wide over two words; a length beyond 2^29
    // bytes carries into the high word through the shifted part.
    uint64_t bits = ((uint64_t)context->count[1] << 32 | context->count[0]) + ((uint64_t)inputLen << 3);
    context->count[0] = (uint32_t)bits;
    context->count[1] = (uint32_t)(bits >> 32);

    size_t partLen = 64 - index;
    size_t i = 0;
    if (inputLen >= partLen) {
        MD5_memcpy(&context->buffer[index], input, partLen);
        MD5Transform(context->state, context->buffer);
        // The condition i + 63 < inputLen holds only while a whole block is left; these blocks are
        // hashed straight from the input without being copied.
        for (i = partLen; i + 63 < inputLen; i += 64)
            MD5Transform(context->state, &input[i]);
        index = 0;
    }
    // Keeps the tail, always shorter than a block, for the next call. When no block was filled, i
    // is 0 and the input is appended behind the bytes already there.
    MD5_memcpy(&context->buffer[index], &input[i], inputLen - i);
}

void MD5Final(unsigned char digest[16], MD5_CTX *context)
{
    unsigned char bits[8];

    // The message length has to be saved before padding, because MD5Update adds the padding to the
    // count.
    Encode(bits, context->count, 8);
    size_t index = (size_t)((context->count[0] >> 3) & 0x3f);
    // Pads by at least one byte up to position 56 of a block, leaving 8 for the length. An index
    // of 55 gives 1 byte; 56 has no room left and gives 64, running into another block.
    size_t padLen = (index < 56) ? (56 - index) : (120 - index);
    MD5Update(context, PADDING, padLen);
    // These 8 bytes complete the block, so the last transform runs here and state is final before
    // it is encoded.
    MD5Update(context, bits, 8);
    Encode(digest, context->state, 16);

    MD5_memset((unsigned char *)context, 0, sizeof(*context));
}

// Looks up the current master's host record and returns the name in a static buffer that the next
// successful call overwrites. NULL means that there is no master name or no record for it.
char *zo_getmasternameByHostinfo(void)
{
    static char officialName[256];

    char *master = zo_getmastername();
    if (master == NULL)
        return NULL;
    char *list[1] = {master};
    int count = 0;
    struct hostInfo *info = zo_gethostinfo("-", &count, list, 1, 0);
    if (info == NULL || count < 1)
        return NULL;
    // Copied so that the result does not depend on how long the host records stay valid.
    mystrncpy(officialName, info[0].hostName, sizeof(officialName));
    return officialName;
}
