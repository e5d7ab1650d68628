// The query paths of tarvo: the job file, the counters, the pending summary,
// the classic query and the field-selective query, chosen by the options.
#include "tarvo.h"

#include <stdio.h>

int runQueryPath(int, char **argv, struct startupState *)
{
    fprintf(stderr, "%s: job queries are not available in this build.\n", argv[0]);
    return 255;
}
