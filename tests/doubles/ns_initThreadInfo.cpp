// Test double of the host-name cache's per-thread set-up: counts calls.
#include "conf_doubles.h"
#include "lib.host.h"

int double_nsThreadInfoCalls = 0;

void ns_initThreadInfo(void)
{
    double_nsThreadInfoCalls++;
}
