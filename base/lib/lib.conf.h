// Process-wide records of the cluster configuration file reader.
#ifndef LIB_CONF_H
#define LIB_CONF_H

#include "zo.h"

extern struct clusterInfo clinfo;       // administrators from the cluster file
extern struct clusterConf *cConf;       // allocated by the first read

#endif
