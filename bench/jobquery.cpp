// Classic job query: one run reads 10,000 and then 100,000 jobs streamed by
// a master-daemon peer in a child process; prints the CPU time per job of
// both (ratio within 1.2 wanted) and how much the peak resident size grew
// between them (at most 8 bytes a job plus 1 MB wanted).
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "../tests/batchlib/jobinfo_bytes.h"
#include "../tests/peers/batchd_peer.h"
#include "../tests/peers/vorn_peer.h"
#include "zuk.h"


namespace {

const int SMALL = 10000;
const int LARGE = 100000;

std::string str(const Wire &w)
{
    return std::string(w.bytes.begin(), w.bytes.end());
}

// A stream of n jobs, each a running job of three hosts.
peers::PeerAnswer jobStream(int n)
{
    jobinfo_bytes::HeadFixture head;
    head.hosts = {"hostA", "hostB"};
    for (int i = 0; i < n; i++)
        head.jobIds.push_back(i + 1);
    jobinfo_bytes::JobFixture job;
    job.reasonTb.clear();
    job.hasPendingBlock = false;
    Wire sub = jobinfo_bytes::submissionWire34(jobinfo_bytes::SubmissionFixture(), JOBREPLY_PEER_FLAGS);
    std::vector<std::string> jobs;
    jobs.reserve((size_t)n);
    for (int i = 0; i < n; i++) {
        job.jobId = i + 1;
        jobs.push_back(str(jobinfo_bytes::jobReplyWire(job, 34, JOBREPLY_PEER_FLAGS, false, &sub)));
    }
    return peers::jobInfoAnswer(str(jobinfo_bytes::headWire(head, 34)), jobs, 34, JOBREPLY_PEER_FLAGS);
}

// The peer runs in its own process so that its copies of the stream do not
// count in this process's peak; it serves both streams, then waits.
pid_t startPeer(uint16_t *port, int *hold)
{
    int portPipe[2], holdPipe[2];
    if (pipe(portPipe) != 0 || pipe(holdPipe) != 0)
        return -1;
    pid_t pid = fork();
    if (pid == 0) {
        close(portPipe[0]);
        close(holdPipe[1]);
        peers::BatchdPeer peer;
        peer.push(jobStream(SMALL));
        peer.push(jobStream(LARGE));
        uint16_t p = peer.port();
        if (write(portPipe[1], &p, sizeof p) != sizeof p)
            _exit(1);
        char c;
        while (read(holdPipe[0], &c, 1) > 0) {
        }
        _exit(0);
    }
    close(portPipe[1]);
    close(holdPipe[0]);
    if (read(portPipe[0], port, sizeof *port) != sizeof *port)
        return -1;
    close(portPipe[0]);
    *hold = holdPipe[1];
    return pid;
}

double cpuSeconds()
{
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    return (double)ru.ru_utime.tv_sec + ru.ru_utime.tv_usec / 1e6 + ru.ru_stime.tv_sec + ru.ru_stime.tv_usec / 1e6;
}

long peakKb()
{
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

// Reads one whole query; the CPU seconds per job, or -1 on failure.
double readAll(int expected)
{
    double t0 = cpuSeconds();
    if (zuk_openjobinfo_req(NULL) == NULL) {
        zuk_perror("zuk_openjobinfo_req");
        return -1;
    }
    int n = 0, more = 0;
    struct jobInfoEnt *e;
    while ((e = zuk_readjobinfo(&more)) != NULL) {
        benchmark::DoNotOptimize(e);
        n++;
    }
    zuk_closejobinfo();
    if (n != expected) {
        fprintf(stderr, "read %d of %d jobs\n", n, expected);
        return -1;
    }
    return (cpuSeconds() - t0) / n;
}

}  // namespace

int main()
{
    uint16_t port = 0;
    int hold = -1;
    pid_t peer = startPeer(&port, &hold);
    if (peer < 0)
        return 1;
    char dir[] = "/tmp/bench-jobquery-XXXXXX";
    if (mkdtemp(dir) == NULL)
        return 1;
    std::string conf = std::string(dir) + "/zor.conf";
    FILE *f = fopen(conf.c_str(), "w");
    if (f == NULL)
        return 1;
    fprintf(f, "ZOR_CONFDIR=%s\nZOR_SERVERDIR=%s\nZOR_ENABLE_VOQ=N\nZUK_SHAREDIR=/share\nZUK_KVD_PORT=%u\n"
               "ZUK_QUERY_PORT=%u\n",
            dir, dir, port, port);
    // The load-information daemon peer names the loopback address master.
    peers::VornFixture fixture;
    fixture.masterName = "127.0.0.1";
    peers::VornPeer vorn(fixture);
    if (!vorn.ok())
        return 1;
    fputs(peers::vornConfLines(vorn.port()).c_str(), f);
    fclose(f);
    setenv("ZOR_ENVDIR", dir, 1);
    if (zuk_init("tarvo") != 0)
        return 1;

    double small = readAll(SMALL);
    long peakSmall = peakKb();
    double large = readAll(LARGE);
    long peakLarge = peakKb();
    close(hold);
    waitpid(peer, NULL, 0);
    unlink(conf.c_str());
    rmdir(dir);
    if (small < 0 || large < 0)
        return 1;

    double ratio = large / small;
    long grownBytes = (peakLarge - peakSmall) * 1024;
    long allowed = 8L * (LARGE - SMALL) + 1024L * 1024;
    printf("job query: %.2f us CPU a job at %d jobs, %.2f us at %d; ratio %.2f (want <= 1.20)\n", small * 1e6,
           SMALL, large * 1e6, LARGE, ratio);
    printf("job query: peak resident %ld KB after %d jobs, %ld KB after %d; grew %ld bytes (allowed %ld)\n",
           peakSmall, SMALL, peakLarge, LARGE, grownBytes, allowed);
    return ratio <= 1.2 && grownBytes <= allowed ? 0 : 2;
}
