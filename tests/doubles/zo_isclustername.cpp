// Test double of the cluster-name test: the names of the knob are clusters.
#include "doubles.h"

#include <string.h>

const char *double_clusterNames[8] = {NULL};

int zo_isclustername(const char *name)
{
    for (const char *c : double_clusterNames)
        if (c != NULL && name != NULL && strcmp(c, name) == 0)
            return 1;
    return 0;
}
