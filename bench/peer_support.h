// Helpers of the benchmarks answered by the master-daemon test peer: the
// peer in a child process (its copies of the replies stay out of this
// process's figures), the library configured to reach it, and CPU time.
#ifndef BENCH_PEER_SUPPORT_H
#define BENCH_PEER_SUPPORT_H

#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>

#include "../tests/peers/batchd_peer.h"
#include "../tests/peers/vorn_peer.h"
#include "zuk.h"

namespace benchpeer {

// Starts the peer, which fill gives its answers; it serves until the hold
// descriptor is closed. Returns its process id, or -1.
inline pid_t startPeer(const std::function<void(peers::BatchdPeer &)> &fill, uint16_t *port, int *hold)
{
    int portPipe[2], holdPipe[2];
    if (pipe(portPipe) != 0 || pipe(holdPipe) != 0)
        return -1;
    pid_t pid = fork();
    if (pid == 0) {
        close(portPipe[0]);
        close(holdPipe[1]);
        peers::BatchdPeer peer;
        fill(peer);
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

inline double cpuSeconds()
{
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    return (double)ru.ru_utime.tv_sec + ru.ru_utime.tv_usec / 1e6 + ru.ru_stime.tv_sec + ru.ru_stime.tv_usec / 1e6;
}

inline double monotonicSeconds()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + ts.tv_nsec / 1e9;
}

// What a run in a child cost: CPU seconds (user and system), wall seconds
// and peak resident size; cpu < 0 when the run failed.
struct ChildCost {
    double cpu = -1, wall = -1;
    long peakKb = 0;
};

// Runs fn in a child with standard output thrown away; fn's result is the
// child's exit code, 0 for success. what names the runs in a failure.
template <typename F> ChildCost inChild(const char *what, F fn)
{
    ChildCost m;
    fflush(stdout);
    double t0 = monotonicSeconds();
    pid_t pid = fork();
    if (pid == 0) {
        if (freopen("/dev/null", "w", stdout) == NULL)
            _exit(120);
        _exit(fn());
    }
    int status = 0;
    struct rusage ru;
    if (wait4(pid, &status, 0, &ru) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "%s: a run failed (status %d)\n", what, status);
        return m;
    }
    m.wall = monotonicSeconds() - t0;
    m.cpu = (double)ru.ru_utime.tv_sec + ru.ru_utime.tv_usec / 1e6 + ru.ru_stime.tv_sec + ru.ru_stime.tv_usec / 1e6;
    m.peakKb = ru.ru_maxrss;
    return m;
}

// A configuration in dir (a mkdtemp template, filled in) naming the peer
// on the port for the lines given ("%u" each) and a load-information
// daemon peer that names the loopback address master; then the library's
// start-up. False on any failure.
struct Library {
    char dir[64] = "/tmp/bench-peer-XXXXXX";
    std::string conf;
    std::unique_ptr<peers::VornPeer> vorn;

    bool start(uint16_t port, const char *portLines)
    {
        if (mkdtemp(dir) == NULL)
            return false;
        conf = std::string(dir) + "/zor.conf";
        FILE *f = fopen(conf.c_str(), "w");
        if (f == NULL)
            return false;
        fprintf(f, "ZOR_CONFDIR=%s\nZOR_SERVERDIR=%s\nZOR_ENABLE_VOQ=N\nZUK_SHAREDIR=/share\n", dir, dir);
        fprintf(f, portLines, port, port);
        peers::VornFixture fixture;
        fixture.masterName = "127.0.0.1";
        vorn = std::make_unique<peers::VornPeer>(fixture);
        if (!vorn->ok()) {
            fclose(f);
            return false;
        }
        fputs(peers::vornConfLines(vorn->port()).c_str(), f);
        fclose(f);
        setenv("ZOR_ENVDIR", dir, 1);
        return zuk_init("tarvo") == 0;
    }
    ~Library()
    {
        if (!conf.empty())
            unlink(conf.c_str());
        rmdir(dir);
    }
};

}  // namespace benchpeer

#endif
