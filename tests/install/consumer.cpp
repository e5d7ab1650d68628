// A program written as the libraries' users write theirs, against the
// installed zuk.h alone: lists the jobs of every user in any state through
// the classic job query, one line per job (id, user, status, queue,
// submission host, name), then the number of jobs.
#include <zuk.h>

#include <stdio.h>

int main(int argc, char **argv)
{
    (void)argc;
    if (zuk_init(argv[0]) < 0) {
        zuk_perror("zuk_init");
        return 1;
    }
    struct jobInfoReq req = {};
    req.options = QOPT_ALL;
    req.userName = (char *)"all";
    req.jobId = 0;
    if (zuk_openjobinfo_req(&req) == NULL) {
        zuk_perror("zuk_openjobinfo_req");
        return 1;
    }
    int more = 0, count = 0;
    struct jobInfoEnt *job;
    while ((job = zuk_readjobinfo(&more)) != NULL) {
        printf("%s %s %d %s %s %s\n", zuk_jobid2str(job->jobId), job->userName, job->status,
               job->submit.queue, job->fromHost, job->submit.jobName);
        count++;
    }
    // The end of the records is the only good way out of the loop.
    if (zukerrno != ZUKE_EOF) {
        zuk_perror("zuk_readjobinfo");
        zuk_closejobinfo();
        return 1;
    }
    zuk_closejobinfo();
    printf("%d jobs\n", count);
    return 0;
}
