// Knobs of the test doubles that stand in for subsystems not built yet.
#ifndef TEST_DOUBLES_H
#define TEST_DOUBLES_H

#include "zo.h"

// subUsage_: calls and the last two words it was given.
extern int double_subUsageCalls;
extern int double_subUsageOptions;
extern const char *double_subUsageMessage;
void subUsage_(int options, const char *message);

#endif
