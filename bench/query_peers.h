// What the benchmarks over a whole job query share: a stream of running
// jobs, the master-daemon peer serving two streams from a child process (so
// that its copies do not count in the benchmark's own figures), the
// configuration that points the library at it and the load-information
// peer, and the process's CPU seconds.
#ifndef BENCH_QUERY_PEERS_H
#define BENCH_QUERY_PEERS_H

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "../tests/batchlib/jobinfo_bytes.h"
#include "../tests/peers/batchd_peer.h"
#include "../tests/peers/vorn_peer.h"
#include "peer_support.h"
#include "zuk.h"

namespace benchpeers {

inline std::string str(const Wire &w)
{
    return std::string(w.bytes.begin(), w.bytes.end());
}

// A stream of n jobs, each a running job of three hosts.
inline peers::PeerAnswer jobStream(int n)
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

// The peer serves a stream of `first` jobs, then one of `second`, then
// waits until *hold is closed. The peer's pid, or -1.
inline pid_t startPeer(int first, int second, uint16_t *port, int *hold)
{
    return benchpeer::startPeer(
        [&](peers::BatchdPeer &peer) {
            peer.push(jobStream(first));
            peer.push(jobStream(second));
        },
        port, hold);
}

// Writes dir/zor.conf naming the master peer's port and the
// load-information peer, and points ZOR_ENVDIR at it.
inline bool pointAtPeers(const char *dir, uint16_t port, const peers::VornPeer &vorn)
{
    std::string conf = std::string(dir) + "/zor.conf";
    FILE *f = fopen(conf.c_str(), "w");
    if (f == NULL)
        return false;
    fprintf(f, "ZOR_CONFDIR=%s\nZOR_SERVERDIR=%s\nZOR_ENABLE_VOQ=N\nZUK_SHAREDIR=/share\nZUK_KVD_PORT=%u\n"
               "ZUK_QUERY_PORT=%u\n%s",
            dir, dir, port, port, peers::vornConfLines(vorn.port()).c_str());
    fclose(f);
    setenv("ZOR_ENVDIR", dir, 1);
    return true;
}

inline peers::VornFixture loopbackMaster()
{
    // The load-information daemon peer names the loopback address master.
    peers::VornFixture fixture;
    fixture.masterName = "127.0.0.1";
    return fixture;
}

// The peers and configuration of one benchmark run, started by the
// constructor (a master peer only when streams are given) and with the
// library initialised; ok tells whether all of it came up.
struct QueryBench {
    char dir[64] = "/tmp/bench-query-XXXXXX";
    uint16_t port = 0;
    int hold = -1;
    pid_t peer = -1;
    peers::VornPeer vorn{loopbackMaster()};
    bool ok = false;
    QueryBench(int first, int second)
    {
        if (first > 0 && (peer = startPeer(first, second, &port, &hold)) < 0)
            return;
        ok = mkdtemp(dir) != NULL && vorn.ok() && pointAtPeers(dir, port, vorn) && zuk_init("tarvo") == 0;
    }
    ~QueryBench()
    {
        if (peer > 0) {
            close(hold);
            waitpid(peer, NULL, 0);
        }
        unlink((std::string(dir) + "/zor.conf").c_str());
        rmdir(dir);
    }
};

// Sends standard output to /dev/null; the descriptor of the old one, or -1.
inline int outputToNull()
{
    fflush(stdout);
    int out = dup(1);
    int null = open("/dev/null", O_WRONLY);
    if (out < 0 || null < 0 || dup2(null, 1) < 0)
        return -1;
    close(null);
    return out;
}

using benchpeer::cpuSeconds;

}  // namespace benchpeers

#endif
