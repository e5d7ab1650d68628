// Knobs of the test doubles used by the configuration-environment tests.
#ifndef TEST_CONF_DOUBLES_H
#define TEST_CONF_DOUBLES_H

#include <string>
#include <vector>

#include "lib.host.h"

// callVorn_: the text answered after the given number of failed requests,
// and the options and file name of every request.
extern const char *double_vornConfText;
extern int double_vornFailures;
extern std::vector<int> double_vornOptions;
extern std::vector<std::string> double_vornFileNames;

#endif
