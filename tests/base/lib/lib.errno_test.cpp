#include <gtest/gtest.h>
#include <errno.h>
#include "zo.h"
#include "lib.errno.h"

TEST(ErrnoMap, EncodeDecode)
{
    EXPECT_EQ(errnoEncode_(EAGAIN), 11);
    EXPECT_EQ(errnoDecode_(11), EAGAIN);
    EXPECT_EQ(errnoDecode_(35), EAGAIN);
    EXPECT_EQ(errnoEncode_(ECONNREFUSED), 61);
    EXPECT_EQ(errnoDecode_(61), ECONNREFUSED);
    EXPECT_EQ(errnoEncode_(ENOTEMPTY), 66);
    EXPECT_EQ(errnoDecode_(71), ENOSYS);
    EXPECT_EQ(errnoEncode_(ENOSYS), 71);
    EXPECT_EQ(errnoEncode_(0), 0);
    EXPECT_EQ(errnoEncode_(-4), -4);
    EXPECT_EQ(errnoDecode_(-4), -4);
    // Not in the map: below 72 gives 0, else unchanged.
    EXPECT_EQ(errnoEncode_(ECHRNG), 0);
    EXPECT_EQ(errnoEncode_(ECANCELED), ECANCELED);
    // Beyond the map: known host errors pass, unknown numbers become 0.
    EXPECT_EQ(errnoDecode_(ECANCELED), ECANCELED);
    EXPECT_EQ(errnoDecode_(5000), 0);
    for (int p = 1; p < 72; p++)
        if (p != 35) {
            EXPECT_EQ(errnoEncode_(errnoDecode_(p)), p) << p;
        }
}
