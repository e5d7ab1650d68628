// Test double of the channel table: channel n holds descriptor n + 100.
#include "lib.priv.h"

int chanSock_(int chan)
{
    if (chan < 0 || chan >= 1024) {
        zoerrno = ZOE_BAD_CHAN;
        return -1;
    }
    return chan + 100;
}
