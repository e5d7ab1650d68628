// Configuration environment: loads zor.conf (or voq.conf), the root-only
// sudoers file and the process environment into parameter tables, once per
// process for genParams_ and on every call for a caller's own table.
#include "lib.initenv.h"
#include "lib.param.h"

int voqEnabled = 1;
int allowOverride = -1;
char confFullPath[ZO_CONF_PATH_MAX];
int errLineNum_ = 0;
const char *zoTmpDir_ = NULL;
