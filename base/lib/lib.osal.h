// Internal OS abstraction: one-time set-up of the base library, paths
// passed through unchanged and no-op critical sections.
#ifndef LIB_OSAL_H
#define LIB_OSAL_H

#include <sys/types.h>

#define ZO_PATH_BUF 4096

int osInit_(void);
char *osPathName_(char *path);
char *osHomeEnvVar_(void);
void osConvertPath_(char *path);
void *critSectInit_(void *lock);
void *critSectEnter_(void *lock);
void *critSectLeave_(void *lock);
int osProcAlive_(pid_t pid);

// The channel table of the messaging layer, set up once by osInit_.
int chanInit_(void);

#endif
