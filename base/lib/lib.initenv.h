// Configuration environment of a process: zor.conf, voq.conf, the sudoers
// file and the environment loaded into parameter tables, with the override
// policy of ZOR_ENV_OVERRIDE.  Internal entry points and process state.
#ifndef LIB_INITENV_H
#define LIB_INITENV_H

#include "zo.h"

// Size of the cached configuration paths and of confFullPath.
#define ZO_CONF_PATH_MAX 256

extern int voqEnabled;          // VOQ integration on (1) or switched off (0)
extern int allowOverride;       // -1 until read, then 1 or 0
extern char confFullPath[ZO_CONF_PATH_MAX];  // file that failed to open
extern int errLineNum_;         // first bad line of the file last read, or 0
extern const char *zoTmpDir_;   // temporary directory, NULL until known
extern struct ipMaskList *voqPreferredIPMaskList;

int initenv_(struct config_param *table, const char *dir);
int readconfenv_(struct config_param *table1, struct config_param *table2, const char *where);
int doEnvParams_(struct config_param *table);
int getZorConfPath_(const char *dir, char **path);
int getVoqConfPath_(const char *dir, char **path);
int getOverride_(void);
// Parses the logical lines of a stream (or, with fp NULL, of an in-memory
// text through its cursor) and stores each known key into both tables;
// bad lines are skipped, the first one's number going into errLineNum_.
// seen, when given, is shown every good line.  0, or -1 with zoerrno.
int storeConfLines_(FILE *fp, char **text, struct config_param *table1, struct config_param *table2,
                    const char *skipPrefix, int override, void (*seen)(const char *key, const char *value));
// The environment variable, or NULL in a set-id process.
const char *trustedGetenv_(const char *name);

#endif
