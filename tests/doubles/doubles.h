// Knobs of the test doubles that stand in for subsystems not built yet.
#ifndef TEST_DOUBLES_H
#define TEST_DOUBLES_H

#include "zo.h"

// controlSupport4IPv6: the last flag handed over, -1 before any call.
extern int double_ipv6Support;

#endif
