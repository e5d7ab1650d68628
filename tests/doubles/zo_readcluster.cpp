// Test double of the cluster configuration file reader: answers the record
// that double_clusterConf points to, or NULL with zoerrno left as set.
#include "zo.h"

struct clusterConf *double_clusterConf;

struct clusterConf *zo_readcluster(const char *, struct zoInfo *)
{
    return double_clusterConf;
}
