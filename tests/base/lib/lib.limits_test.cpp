#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>
#include "zo.h"
#include "lib.limits.h"

TEST(LimitCodec, SplitAndJoin)
{
    struct rlimit rl = {0x123456789abcULL, RLIM_INFINITY}, back;
    zoRlimit pl;
    rlimitEncode_(&pl, &rl, 2);
    EXPECT_EQ((uint32_t)pl.curl, 0x56789abcu);
    EXPECT_EQ(pl.curh, 0x1234);
    EXPECT_EQ(pl.maxl, -1);
    EXPECT_EQ(pl.maxh, 0x7fffffff);
    rlimitDecode_(&pl, &back, 2);
    EXPECT_EQ(back.rlim_cur, rl.rlim_cur);
    EXPECT_EQ(back.rlim_max, RLIM_INFINITY);

    // A low half with its top bit set joins as unsigned.
    zoRlimit high = {(int)0x80000000u, 1, 5, 0};
    rlimitDecode_(&high, &back, 0);
    EXPECT_EQ(back.rlim_cur, 0x180000000ULL);
    EXPECT_EQ(back.rlim_max, 5u);
}

TEST(LimitCodec, OpenFilesCappedToHostMaximum)
{
    long openMax = sysconf(_SC_OPEN_MAX);
    rlim_t cap = openMax < 1024 ? 1024 : (rlim_t)openMax;
    zoRlimit inf = {-1, 0x7fffffff, -1, 0x7fffffff};
    struct rlimit back;
    for (int limit : {6, 7}) {
        rlimitDecode_(&inf, &back, limit);
        EXPECT_EQ(back.rlim_cur, cap);
        EXPECT_EQ(back.rlim_max, cap);
    }
    rlimitDecode_(&inf, &back, 5);
    EXPECT_EQ(back.rlim_cur, RLIM_INFINITY);
    zoRlimit small = {10, 0, 20, 0};
    rlimitDecode_(&small, &back, 6);
    EXPECT_EQ(back.rlim_cur, 10u);
    EXPECT_EQ(back.rlim_max, 20u);
}
