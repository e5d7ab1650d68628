// Knobs of the test doubles that stand in for subsystems not built yet.
#ifndef TEST_DOUBLES_H
#define TEST_DOUBLES_H

#include "zo.h"

// zo_getmyhostname2: the name it answers, or NULL for a failure.
extern const char *double_myHostName;
// zo_getmastername: the master's name, or NULL for a failure.
extern const char *double_masterName;
// zo_gethosttype: the master's type and the local host's type (NULL fails).
extern const char *double_masterType;
extern const char *double_localType;
extern int double_hostTypeCalls;
// zo_clusterinfo: the record it answers, or NULL for a failure.
extern struct clusterInfo *double_clusterInfo;

// resetVornChans_: how often the channel layer called it.
extern int double_resetVornChansCalls;

#endif
