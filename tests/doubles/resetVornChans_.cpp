// Test double of the load-information client's channel reset: counts calls.
#include "doubles.h"
#include "lib.channel.h"

int double_resetVornChansCalls = 0;

void resetVornChans_(void)
{
    double_resetVornChansCalls++;
}
