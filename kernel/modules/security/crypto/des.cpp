// DES (FIPS 46-3) block cipher for the password texts: a key schedule held
// process-wide in Kns and one 8-byte block at a time through it; the
// S-boxes are combined with the P permutation into eight lookup tables.
#include <stdint.h>
#include <string.h>

#include "des.h"

uint32_t Kns[32];

static const unsigned char IP[64] = {
    58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
    62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
    57, 49, 41, 33, 25, 17, 9, 1, 59, 51, 43, 35, 27, 19, 11, 3,
    61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7,
};

static const unsigned char FP[64] = {
    40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
    38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
    36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
    34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9, 49, 17, 57, 25,
};

static const unsigned char PC1[56] = {
    57, 49, 41, 33, 25, 17, 9, 1, 58, 50, 42, 34, 26, 18,
    10, 2, 59, 51, 43, 35, 27, 19, 11, 3, 60, 52, 44, 36,
    63, 55, 47, 39, 31, 23, 15, 7, 62, 54, 46, 38, 30, 22,
    14, 6, 61, 53, 45, 37, 29, 21, 13, 5, 28, 20, 12, 4,
};

static const unsigned char PC2[48] = {
    14, 17, 11, 24, 1, 5, 3, 28, 15, 6, 21, 10,
    23, 19, 12, 4, 26, 8, 16, 7, 27, 20, 13, 2,
    41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48,
    44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32,
};

// Cumulative left rotations of the two key halves, per round.
static const unsigned char totrot[16] = {1, 2, 4, 6, 8, 10, 12, 14, 15, 17, 19, 21, 23, 25, 27, 28};

static const unsigned char P[32] = {
    16, 7, 20, 21, 29, 12, 28, 17, 1, 15, 23, 26, 5, 18, 31, 10,
    2, 8, 24, 14, 32, 27, 3, 9, 19, 13, 30, 6, 22, 11, 4, 25,
};

static const unsigned char S[8][64] = {
    {14, 4, 13, 1, 2, 15, 11, 8, 3, 10, 6, 12, 5, 9, 0, 7,
     0, 15, 7, 4, 14, 2, 13, 1, 10, 6, 12, 11, 9, 5, 3, 8,
     4, 1, 14, 8, 13, 6, 2, 11, 15, 12, 9, 7, 3, 10, 5, 0,
     15, 12, 8, 2, 4, 9, 1, 7, 5, 11, 3, 14, 10, 0, 6, 13},
    {15, 1, 8, 14, 6, 11, 3, 4, 9, 7, 2, 13, 12, 0, 5, 10,
     3, 13, 4, 7, 15, 2, 8, 14, 12, 0, 1, 10, 6, 9, 11, 5,
     0, 14, 7, 11, 10, 4, 13, 1, 5, 8, 12, 6, 9, 3, 2, 15,
     13, 8, 10, 1, 3, 15, 4, 2, 11, 6, 7, 12, 0, 5, 14, 9},
    {10, 0, 9, 14, 6, 3, 15, 5, 1, 13, 12, 7, 11, 4, 2, 8,
     13, 7, 0, 9, 3, 4, 6, 10, 2, 8, 5, 14, 12, 11, 15, 1,
     13, 6, 4, 9, 8, 15, 3, 0, 11, 1, 2, 12, 5, 10, 14, 7,
     1, 10, 13, 0, 6, 9, 8, 7, 4, 15, 14, 3, 11, 5, 2, 12},
    {7, 13, 14, 3, 0, 6, 9, 10, 1, 2, 8, 5, 11, 12, 4, 15,
     13, 8, 11, 5, 6, 15, 0, 3, 4, 7, 2, 12, 1, 10, 14, 9,
     10, 6, 9, 0, 12, 11, 7, 13, 15, 1, 3, 14, 5, 2, 8, 4,
     3, 15, 0, 6, 10, 1, 13, 8, 9, 4, 5, 11, 12, 7, 2, 14},
    {2, 12, 4, 1, 7, 10, 11, 6, 8, 5, 3, 15, 13, 0, 14, 9,
     14, 11, 2, 12, 4, 7, 13, 1, 5, 0, 15, 10, 3, 9, 8, 6,
     4, 2, 1, 11, 10, 13, 7, 8, 15, 9, 12, 5, 6, 3, 0, 14,
     11, 8, 12, 7, 1, 14, 2, 13, 6, 15, 0, 9, 10, 4, 5, 3},
    {12, 1, 10, 15, 9, 2, 6, 8, 0, 13, 3, 4, 14, 7, 5, 11,
     10, 15, 4, 2, 7, 12, 9, 5, 6, 1, 13, 14, 0, 11, 3, 8,
     9, 14, 15, 5, 2, 8, 12, 3, 7, 0, 4, 10, 1, 13, 11, 6,
     4, 3, 2, 12, 9, 5, 15, 10, 11, 14, 1, 7, 6, 0, 8, 13},
    {4, 11, 2, 14, 15, 0, 8, 13, 3, 12, 9, 7, 5, 10, 6, 1,
     13, 0, 11, 7, 4, 9, 1, 10, 14, 3, 5, 12, 2, 15, 8, 6,
     1, 4, 11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5, 9, 2,
     6, 11, 13, 8, 1, 4, 10, 7, 9, 5, 0, 15, 14, 2, 3, 12},
    {13, 2, 8, 4, 6, 15, 11, 1, 10, 9, 3, 14, 5, 0, 12, 7,
     1, 15, 13, 8, 10, 3, 7, 4, 12, 5, 6, 11, 0, 14, 9, 2,
     7, 11, 4, 1, 9, 12, 14, 2, 0, 6, 10, 13, 15, 3, 5, 8,
     2, 1, 14, 7, 4, 10, 8, 13, 15, 12, 9, 0, 3, 5, 6, 11},
};

// S-box i combined with P: the 32-bit round output of each 6-bit input.
static uint32_t SP[8][64];
static int spReady;

static void buildSP(void)
{
    for (int i = 0; i < 8; i++)
        for (int v = 0; v < 64; v++) {
            int row = ((v >> 4) & 2) | (v & 1);
            int col = (v >> 1) & 0xf;
            uint32_t s = (uint32_t)S[i][row * 16 + col] << (28 - 4 * i);
            uint32_t out = 0;
            for (int j = 0; j < 32; j++)
                if (s & (0x80000000u >> (P[j] - 1)))
                    out |= 0x80000000u >> j;
            SP[i][v] = out;
        }
    spReady = 1;
}

// Bit n (1 = most significant) of a 64-bit block moved by a table.
static uint64_t permute(uint64_t in, const unsigned char *table, int n, int inBits)
{
    uint64_t out = 0;
    for (int i = 0; i < n; i++)
        out = (out << 1) | ((in >> (inBits - table[i])) & 1);
    return out;
}

// Each 48-bit subkey is kept as two words of four 6-bit groups.
static void cookey(const uint64_t *sub, uint32_t *cooked)
{
    for (int r = 0; r < 16; r++) {
        cooked[2 * r] = (uint32_t)(sub[r] >> 24) & 0xffffff;
        cooked[2 * r + 1] = (uint32_t)sub[r] & 0xffffff;
    }
}

static void usekey(const uint32_t *cooked)
{
    memcpy(Kns, cooked, sizeof(Kns));
}

void my_deskey(const unsigned char *key, int direction)
{
    uint64_t k = 0;
    for (int i = 0; i < 8; i++)
        k = (k << 8) | key[i];
    uint64_t cd = permute(k, PC1, 56, 64);
    uint32_t c = (uint32_t)(cd >> 28) & 0xfffffff, d = (uint32_t)cd & 0xfffffff;

    uint64_t sub[16];
    for (int r = 0; r < 16; r++) {
        int n = totrot[r];
        uint32_t cr = ((c << n) | (c >> (28 - n))) & 0xfffffff;
        uint32_t dr = ((d << n) | (d >> (28 - n))) & 0xfffffff;
        uint64_t sel = permute(((uint64_t)cr << 28) | dr, PC2, 48, 56);
        sub[direction == DES_ENCRYPT ? r : 15 - r] = sel;
    }
    uint32_t cooked[32];
    cookey(sub, cooked);
    usekey(cooked);
}

static uint32_t feistel(uint32_t r, const uint32_t *k)
{
    // The expansion E: the eight 6-bit groups overlap by one bit each side.
    uint64_t x = ((uint64_t)(r & 1) << 33) | ((uint64_t)r << 1) | (r >> 31);
    uint64_t key = ((uint64_t)k[0] << 24) | k[1];
    uint32_t out = 0;
    for (int i = 0; i < 8; i++) {
        int g = (int)(((x >> (28 - 4 * i)) ^ (key >> (42 - 6 * i))) & 0x3f);
        out |= SP[i][g];
    }
    return out;
}

static uint64_t scrunch(const unsigned char *in)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; i++)
        v = (v << 8) | in[i];
    return v;
}

static void unscrun(uint64_t v, unsigned char *out)
{
    for (int i = 7; i >= 0; i--) {
        out[i] = (unsigned char)v;
        v >>= 8;
    }
}

static void desnewde(uint32_t *l, uint32_t *r)
{
    for (int round = 0; round < 16; round++) {
        uint32_t t = *r;
        *r = *l ^ feistel(*r, &Kns[2 * round]);
        *l = t;
    }
}

void my_descrypt(const unsigned char *in, unsigned char *out)
{
    if (!spReady)
        buildSP();
    uint64_t b = permute(scrunch(in), IP, 64, 64);       // initp
    uint32_t l = (uint32_t)(b >> 32), r = (uint32_t)b;
    desnewde(&l, &r);
    uint64_t pre = ((uint64_t)r << 32) | l;              // the halves swap back
    unscrun(permute(pre, FP, 64, 64), out);              // invsp
}
