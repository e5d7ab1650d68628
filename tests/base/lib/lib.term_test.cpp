#include <gtest/gtest.h>
#include <termios.h>
#include <string.h>
#include <rpc/xdr.h>
#include "zo.h"
#include "lib.term.h"

// Encodes settings, returns the wire words: 4 modes, speed, 18 chars.
static std::vector<int32_t> wire(struct termios *t, size_t *len = nullptr)
{
    char buf[512];
    XDR x;
    xdrmem_create(&x, buf, sizeof(buf), XDR_ENCODE);
    EXPECT_TRUE(encodeTermios_(&x, t));
    size_t n = xdr_getpos(&x);
    if (len)
        *len = n;
    std::vector<int32_t> words;
    for (size_t i = 0; i + 4 <= n; i += 4) {
        uint32_t w;
        memcpy(&w, buf + i, 4);
        words.push_back((int32_t)ntohl(w));
    }
    xdr_destroy(&x);
    return words;
}

TEST(TermiosCodec, BitPositionsAndLayout)
{
    struct termios t;
    memset(&t, 0, sizeof(t));
    t.c_iflag = ICRNL | IXON;          // positions 8 and 10
    t.c_oflag = OPOST | ONLCR | TAB3;  // 0, 2, TABDLY 16, TAB3 20 and the TAB values inside it
    t.c_cflag = CS8 | CREAD | PARENB;  // CSIZE 2, CS5..CS8 inside, CREAD 1, PARENB 9 and 11
    t.c_lflag = ECHO | ICANON;         // 3 and 1
    cfsetospeed(&t, B9600);
    t.c_cc[VINTR] = 3;
    t.c_cc[VSUSP] = 26;
    size_t len;
    auto w = wire(&t, &len);
    EXPECT_EQ(len, 4u * 5 + 4u * 18);
    EXPECT_EQ(w[0], (1 << 8) | (1 << 10));
    EXPECT_EQ(w[1] & 0x7, (1 << 0) | (1 << 2));
    EXPECT_TRUE(w[1] & (1 << 16));
    EXPECT_TRUE(w[1] & (1 << 20));
    EXPECT_FALSE(w[1] & (1 << 17));   // TAB0 has value 0: never sent
    EXPECT_EQ(w[2] & ((1 << 1) | (1 << 2) | (1 << 9) | (1 << 11)), (1 << 1) | (1 << 2) | (1 << 9) | (1 << 11));
    EXPECT_FALSE(w[2] & (1 << 3));    // CS5 is 0
    EXPECT_EQ(w[3], (1 << 1) | (1 << 3));
    EXPECT_EQ(w[4], 13);
    EXPECT_EQ(w[5], 3);               // VINTR first
    EXPECT_EQ(w[5 + 12], 26);         // VSUSP at position 12
    EXPECT_EQ(w[5 + 13], _POSIX_VDISABLE);  // no delayed suspend here
}

TEST(TermiosCodec, RoundTripAndUnknownSpeed)
{
    struct termios t, back;
    memset(&t, 0, sizeof(t));
    t.c_iflag = BRKINT | ICRNL | IXOFF;
    t.c_oflag = OPOST | ONLCR;
    t.c_cflag = CS7 | CREAD | HUPCL;
    t.c_lflag = ISIG | ICANON | ECHO | ECHOE | IEXTEN;
    cfsetospeed(&t, B38400);
    for (int i = 0; i < NCCS; i++)
        t.c_cc[i] = (cc_t)(i + 1);

    char buf[512];
    XDR x;
    xdrmem_create(&x, buf, sizeof(buf), XDR_ENCODE);
    ASSERT_TRUE(encodeTermios_(&x, &t));
    xdr_destroy(&x);
    memset(&back, 0x55, sizeof(back));
    xdrmem_create(&x, buf, sizeof(buf), XDR_DECODE);
    ASSERT_TRUE(decodeTermios_(&x, &back));
    xdr_destroy(&x);
    EXPECT_EQ(back.c_iflag, t.c_iflag);
    EXPECT_EQ(back.c_oflag, t.c_oflag);
    EXPECT_EQ(back.c_cflag & ~CBAUD, t.c_cflag & ~CBAUD);
    EXPECT_EQ(back.c_lflag, t.c_lflag);
    EXPECT_EQ(cfgetospeed(&back), (speed_t)B38400);
    for (int slot : {VINTR, VQUIT, VERASE, VKILL, VEOF, VEOL, VEOL2, VSWTC, VSTART, VSTOP, VMIN, VTIME,
                     VSUSP, VREPRINT, VDISCARD, VWERASE, VLNEXT})
        EXPECT_EQ(back.c_cc[slot], t.c_cc[slot]) << slot;

    cfsetospeed(&t, B115200);
    EXPECT_EQ(wire(&t)[4], 0);
}

TEST(TermiosCodec, ShortStreamFails)
{
    struct termios t;
    memset(&t, 0, sizeof(t));
    char buf[30];
    XDR x;
    xdrmem_create(&x, buf, sizeof(buf), XDR_ENCODE);
    EXPECT_FALSE(encodeTermios_(&x, &t));
    xdr_destroy(&x);
    xdrmem_create(&x, buf, sizeof(buf), XDR_DECODE);
    EXPECT_FALSE(decodeTermios_(&x, &t));
    xdr_destroy(&x);
}
