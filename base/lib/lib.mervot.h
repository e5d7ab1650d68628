// Runner of the site programs plugged in at fixed points: started as the
// right user, their standard output collected or their input fed.
#ifndef LIB_MERVOT_H
#define LIB_MERVOT_H

#include <sys/types.h>

#include "zo.h"

struct authAuxInfo;

int getEData(struct lenData *out, char **argv, const char *zorUser, int flag,
             struct authAuxInfo *aux);
int runEClient_(struct lenData *out, char **argv, struct authAuxInfo *aux);
int runMervot_(struct lenData *out, const char *dir);
int runGaskol_(struct lenData *out, const char *dir);
int runOstrik_(const char *option, int jobId, struct lenData *data, const char *dir);
char *runTundel_(const char *arg1, const char *arg2, char **errText);

// In a child about to run a program: takes the group, the supplementary
// groups and the user id of the account, checking each step; -1 (logged
// under fname) when one fails. A caller that is not root and already runs
// as uid keeps its ids.
int switchToUser_(const char *fname, const char *account, uid_t uid, gid_t gid);
// Resets signals 1 to 31 to their default action and cancels any alarm.
void resetChildSignals_(void);
// Closes every descriptor from 3 up to the descriptor limit (at most 65535).
void closeExtraFds_(void);

#endif
