// Knobs of the test doubles that stand in for subsystems not built yet.
#ifndef TEST_DOUBLES_H
#define TEST_DOUBLES_H

#include "zo.h"

#endif
