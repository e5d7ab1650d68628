#include <gtest/gtest.h>
#include "zo.h"

TEST(ErrorNumber, StartsAtZero)
{
    EXPECT_EQ(zoerrno, ZOE_NO_ERR);
    EXPECT_EQ(ZOE_NERR, 154);
}
