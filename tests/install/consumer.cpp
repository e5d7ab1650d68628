// A program written as the libraries' users write theirs, against the
// installed zuk.h alone: lists the jobs of every user in any state through
// the classic job query, one line per job (id, user, status, queue,
// submission host, name), then the number of jobs; on the standard error,
// the host cache's dump of an address-info chain, as a daemon logs one.
#include <zuk.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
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

    struct sockaddr_in sin = {};
    sin.sin_family = AF_INET;
    sin.sin_port = htons(4242);
    sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    struct addrinfo node = {};
    node.ai_flags = AI_CANONNAME;
    node.ai_family = AF_INET;
    node.ai_socktype = SOCK_STREAM;
    node.ai_protocol = IPPROTO_TCP;
    node.ai_addrlen = sizeof(sin);
    node.ai_addr = (struct sockaddr *)&sin;
    node.ai_canonname = (char *)"localhost";
    zo_openlog("consumer", NULL, 1, "LOG_DEBUG");
    dumpAddrinfo(&node, "consumer", LOG_INFO, "Address returned for host localhost");
    return 0;
}
