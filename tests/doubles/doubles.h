// Knobs of the test doubles that stand in for subsystems not built yet.
#ifndef TEST_DOUBLES_H
#define TEST_DOUBLES_H

#include "zo.h"

// zo_isclustername: the cluster names it knows (NULL ends the list).
extern const char *double_clusterNames[8];
// zo_getmastername: the master's name, or NULL for a failure.
extern const char *double_masterName;
// ... its calls, and how many first calls fail as if the daemon were down.
extern int double_masterNameCalls;
extern int double_masterNameFailFirst;
// zo_gethosttype: the master's type and the local host's type (NULL fails).
extern const char *double_masterType;
extern const char *double_localType;
extern int double_hostTypeCalls;
// zo_clusterinfo: the record it answers, or NULL for a failure.
extern struct clusterInfo *double_clusterInfo;

// resetVornChans_: how often the channel layer called it.
extern int double_resetVornChansCalls;

// zo_getclustername: the local cluster's name, or NULL for a failure.
extern const char *double_clusterName;
extern int double_clusterNameCalls;
// zo_load: the records it answers (NULL fails) and the options it saw.
extern struct hostLoad *double_hostLoads;
extern int double_numHostLoads;
extern int double_loadOptions;
// subUsage_: calls and the last two words it was given.
extern int double_subUsageCalls;
extern int double_subUsageOptions;
extern const char *double_subUsageMessage;
void subUsage_(int options, const char *message);

// zo_gethostfactor, zo_getmodelfactor: the factor, and how many first
// calls fail with the error number; pingVorn: its calls.
extern float double_cpuFactor;
extern int double_cpuFactorFailFirst;
extern int double_cpuFactorError;
extern int double_cpuFactorCalls;
extern int double_pingVornCalls;
// zo_gethostfactor4Yaskelm: answers through the same knobs; a non-zero
// value here replaces a successful answer (-2: several clusters).
extern int double_hostFactor4YaskelmResult;

#endif
