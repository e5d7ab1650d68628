// Configuration from the master host and the start of the host-name cache:
// internal entry points used by the configuration environment.
#ifndef LIB_INIT_H
#define LIB_INIT_H

#include "zo.h"

extern int getvornconfTries;    // retries after the first request
extern char *stripDomainList_;  // process copy of the strip-domain list

// The from-master step after a main-file read: opens the log of the
// configuration request, then fills the empty rows from the master.
int readconfFromMaster_(struct config_param *table1, struct config_param *table2);
// Starts the host-name cache with the block built after the alignment pass.
void startHostCacheFromInitenv_(void);

#endif
