// Test double of the floating-client flag of the load-information client.
#include "doubles.h"

int flagFloatClient = 0;
