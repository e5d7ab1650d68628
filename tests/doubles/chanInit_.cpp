// Test double of the channel table set-up: succeeds unless told to fail.
#include "lib.osal.h"

int double_chanInitFails = 0;
int double_chanInitCalls = 0;

int chanInit_(void)
{
    double_chanInitCalls++;
    return double_chanInitFails ? -1 : 0;
}
