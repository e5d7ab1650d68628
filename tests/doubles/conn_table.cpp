// Test double of the remote execution client's connection table.
#include "lib.priv.h"

hTab conn_table;
