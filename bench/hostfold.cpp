// Host query in group mode: one run folds 2,000 hosts into 100 groups of
// 20 and then 20,000 hosts into 1,000 groups of 20, both answered by a
// master-daemon peer in a child process; prints the CPU time of both and
// their ratio (within 15 wanted for ten times the hosts and groups).
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "peer_support.h"

namespace {

const int SMALL = 2000;
const int LARGE = 20000;
const int PER_GROUP = 20;

peers::PeerAnswer groupedHosts(int n)
{
    std::vector<peers::PeerHost> hosts((size_t)n);
    for (int i = 0; i < n; i++) {
        hosts[(size_t)i].name = "host" + std::to_string(i);
        hosts[(size_t)i].hStatus = i % 7 == 0 ? 0x20 : 0;
        hosts[(size_t)i].slotLimit = 8;
        hosts[(size_t)i].loadSched = {1, 2, 3, 4};
        hosts[(size_t)i].loadStop = {5, 6, 7, 8};
    }
    std::vector<peers::PeerGroup> groups((size_t)(n / PER_GROUP));
    for (int g = 0; g < n / PER_GROUP; g++) {
        peers::PeerGroup &grp = groups[(size_t)g];
        grp.name = "group" + std::to_string(g);
        grp.options = 0x2;
        for (int m = 0; m < PER_GROUP; m++)
            grp.members += (m ? " host" : "host") + std::to_string(g * PER_GROUP + m);
    }
    return peers::codeAnswer(0, peers::hostDataBody(34, 0x4, 4, hosts) + peers::groupInfoBody(34, groups));
}

// One grouped query; its CPU seconds, or -1 on failure.
double foldAll(int hosts)
{
    double t0 = benchpeer::cpuSeconds();
    int n = 0;
    struct hostGroupSummary *s = zuk_hostinfo_cond(NULL, &n, NULL, HOST_QUERY_GROUPS);
    benchmark::DoNotOptimize(s);
    if (s == NULL || n != hosts / PER_GROUP || s[0].numOk + s[0].numUnreach != PER_GROUP) {
        fprintf(stderr, "folded %d records of %d hosts (error %d)\n", n, hosts, zukerrno);
        return -1;
    }
    return benchpeer::cpuSeconds() - t0;
}

}  // namespace

int main()
{
    uint16_t port = 0;
    int hold = -1;
    pid_t peer = benchpeer::startPeer(
        [](peers::BatchdPeer &p) {
            peers::PeerAnswer small = groupedHosts(SMALL), large = groupedHosts(LARGE);
            small.messages[0].flags = large.messages[0].flags = 0x4;
            p.push(small);
            p.push(large);
        },
        &port, &hold);
    if (peer < 0)
        return 1;
    benchpeer::Library lib;
    if (!lib.start(port, "ZUK_KVD_PORT=%u\n"))
        return 1;

    double small = foldAll(SMALL);
    double large = foldAll(LARGE);
    close(hold);
    waitpid(peer, NULL, 0);
    if (small < 0 || large < 0)
        return 1;
    double ratio = large / small;
    printf("host folding: %.2f ms CPU for %d hosts in %d groups, %.2f ms for %d in %d; ratio %.2f (want <= 15)\n",
           small * 1e3, SMALL, SMALL / PER_GROUP, large * 1e3, LARGE, LARGE / PER_GROUP, ratio);
    return ratio <= 15 ? 0 : 2;
}
