// Test double of the interactive I/O helper's descriptor.
#include "lib.priv.h"

int cli_dulm_fd = -1;
