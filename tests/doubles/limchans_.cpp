// Test double of the load-information client's channel numbers.
#include "lib.priv.h"

int limchans_[ZO_LIM_CHANNELS] = {-1, -1, -1};
