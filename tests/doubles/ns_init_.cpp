// Test double of the host-name cache's start: keeps a copy of the block.
#include "conf_doubles.h"
#include "lib.host.h"

#include <string.h>

int double_nsInitCalls = 0;
union nsInitSlot double_nsInitBlock[NS_INIT_SLOTS];

void ns_init_(union nsInitSlot block[NS_INIT_SLOTS])
{
    double_nsInitCalls++;
    memcpy(double_nsInitBlock, block, sizeof(double_nsInitBlock));
}
