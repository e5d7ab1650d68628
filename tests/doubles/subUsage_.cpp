// Test double of the submission usage printer.
#include "doubles.h"

int double_subUsageCalls = 0;
int double_subUsageOptions = 0;
const char *double_subUsageMessage = NULL;

void subUsage_(int options, const char *message)
{
    double_subUsageCalls++;
    double_subUsageOptions = options;
    double_subUsageMessage = message;
}
