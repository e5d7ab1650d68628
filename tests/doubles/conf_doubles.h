// Knobs of the test doubles used by the configuration-environment tests.
#ifndef TEST_CONF_DOUBLES_H
#define TEST_CONF_DOUBLES_H

// controlSupport4IPv6: the last flag handed over, -1 before any call.
extern int double_ipv6Support;

#endif
