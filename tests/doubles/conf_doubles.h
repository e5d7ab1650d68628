// Knobs of the test doubles used by the configuration-environment tests.
#ifndef TEST_CONF_DOUBLES_H
#define TEST_CONF_DOUBLES_H

#include <string>
#include <vector>

#include "lib.host.h"

// ns_initThreadInfo and ns_init_: calls, and a copy of the last block.
extern int double_nsThreadInfoCalls;
extern int double_nsInitCalls;
extern union nsInitSlot double_nsInitBlock[NS_INIT_SLOTS];
// callVorn_: the text answered after the given number of failed requests,
// and the options and file name of every request.
extern const char *double_vornConfText;
extern int double_vornFailures;
extern std::vector<int> double_vornOptions;
extern std::vector<std::string> double_vornFileNames;

#endif
