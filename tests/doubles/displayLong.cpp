// Test double of the long job report: the report's first line only, through
// the report line printer, so the command's long-report road runs.
#include "zuk.h"

#include <stdio.h>

void displayLong(struct jobInfoEnt *job, struct jobInfoHead *, float, int, int, time_t)
{
    char line[256];
    snprintf(line, sizeof line, "\nJob <%s>, User <%s>, Status <%s>\n", zuk_jobid2str(job->jobId),
             job->userName != NULL ? job->userName : "", get_status(job));
    prtLine(line);
}
