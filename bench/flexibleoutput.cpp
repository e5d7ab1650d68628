// The command's output of many jobs: tarvo runs as a user runs it against a
// master-daemon peer (in a child process) that streams 10,000 and then
// 100,000 generated jobs, once for the default table, once for five -o
// columns and once for them as -json. Prints the command's CPU time per
// job, its peak resident size at both counts, the JSON run's size and CPU
// against the table's, and the wall time against a reader that asks the
// same peer for the same fields and only drains the bytes.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "../tests/batchlib/jobinfo_bytes.h"
#include "../tests/peers/batchd_peer.h"
#include "../tests/peers/vorn_peer.h"
#include "goals.h"
#include "lib.channel.h"
#include "peer_support.h"
#include "zuk.h"

namespace {

// The two job counts; a run may name others on its command line.
int SMALL = 10000;
int LARGE = 100000;
const char FIVE_COLUMNS[] = "jobid stat user queue job_name";
// The reply fields of those columns, as the command asks for them.
const std::vector<int> FIVE_FIELDS = {0, 1, 2, 3, 6, 7, 8, 10, 16, 39};
const int KNOWN_FIELDS = 107;
const int HOST_GROUPS = 0x200000;
// The goals: CPU a job of the table and -o, their peak resident size and
// its growth from the small count to the large one (flat: a tenth of the
// ceiling), the wall time against the null reader's, the JSON document's
// peak.
const double CPU_GOAL_US = 3;
const long PEAK_GOAL_KB = 32768, FLAT_GROWTH_KB = PEAK_GOAL_KB / 10;
const double WALL_GOAL = 1.3;
const long JSON_PEAK_GOAL_KB = 1L << 20;

std::string str(const Wire &w)
{
    return std::string(w.bytes.begin(), w.bytes.end());
}

// n running jobs of user u1, each packet made when it is sent.
peers::PeerAnswer jobStream(int n, const peers::PeerRequest &r)
{
    std::vector<int> fields;
    int options = 0;
    if (!peers::readFieldQuery(r, &fields, &options))
        return peers::codeAnswer(0);
    jobinfo_bytes::HeadFixture head;
    for (int i = 0; i < n; i++)
        head.jobIds.push_back(i + 1);
    Wire h = jobinfo_bytes::headWire(head, 34);
    if (options & HOST_GROUPS)
        h.i(0);
    h.i(KNOWN_FIELDS);
    peers::PeerAnswer a;
    a.messages.push_back({0, str(h), (uint32_t)n, 0, -1, 34});
    a.generate = [n, fields](size_t k, peers::PeerMessage *m) {
        if (k >= (size_t)n)
            return false;
        jobinfo_bytes::JobFixture job;
        jobinfo_bytes::SubmissionFixture sub;
        job.jobId = (int64_t)k + 1;
        job.user = "u1";
        job.toHosts = {"hostA"};
        job.srcJobId = 0;
        job.srcCluster = "";
        sub.jobName = "job" + std::to_string(k);
        Wire w;
        jobinfo_bytes::fieldPacketWire(job, sub, fields, &w);
        m->body = str(w);
        m->reserved1 = (uint32_t)(n - 1 - (int)k);
        return true;
    };
    a.closeAfter = true;
    // The daemon's stream comes as fast as it can be read.
    a.coalesceBytes = 1 << 16;
    return a;
}

// A peer of n jobs in its own process, so that its work does not count in
// the measured ones; it lives until hold is closed.
pid_t startPeer(int n, uint16_t *port, int *hold)
{
    return benchpeer::startPeer(
        [n](peers::BatchdPeer &peer) {
            peer.setResponder([n](const peers::PeerRequest &r) { return jobStream(n, r); });
        },
        port, hold);
}

using benchpeer::inChild;
using Measure = benchpeer::ChildCost;

Measure runTarvo(const std::vector<std::string> &args)
{
    return inChild("flexible output", [&] {
        std::vector<char *> argv = {(char *)"tarvo"};
        for (const std::string &a : args)
            argv.push_back((char *)a.c_str());
        argv.push_back(NULL);
        execv(TARVO_BIN, argv.data());
        return 121;
    });
}

// Asks for the five columns' fields and reads the stream's bytes only.
Measure nullReader()
{
    return inChild("flexible output", [] {
        if (zuk_init("tarvo") != 0)
            return 122;
        struct queryInfo info = {};
        struct jobInfoQuery query;
        char *cluster = NULL;
        int marks[KNOWN_FIELDS] = {0};
        for (int f : FIVE_FIELDS)
            marks[f] = 1;
        if (buildQueryReq(&query, "all", 0x1, &info, &cluster, marks, KNOWN_FIELDS, 0) < 0)
            return 123;
        struct jobInfoHeadExt *head = zuk_queryjobinfo_ext_2(&query, cluster);
        if (head == NULL)
            return 124;
        int fd = chanSock_(kvdSock);
        char buf[1 << 16];
        long total = 0;
        for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;)
            total += n;
        benchmark::DoNotOptimize(total);
        return total > 0 ? 0 : 125;
    });
}

struct Mode {
    const char *name;
    std::vector<std::string> args;
    Measure at[2];
};

}  // namespace

int main(int argc, char **argv)
{
    if (argc == 3) {
        SMALL = atoi(argv[1]);
        LARGE = atoi(argv[2]);
    }
    const int counts[2] = {SMALL, LARGE};
    uint16_t ports[2];
    int holds[2];
    pid_t peers_[2];
    for (int i = 0; i < 2; i++)
        if ((peers_[i] = startPeer(counts[i], &ports[i], &holds[i])) < 0)
            return 1;
    peers::VornFixture fixture;
    fixture.masterName = "127.0.0.1";
    peers::VornPeer vorn(fixture);
    if (!vorn.ok())
        return 1;

    char dir[] = "/tmp/bench-flexibleoutput-XXXXXX";
    if (mkdtemp(dir) == NULL)
        return 1;
    std::vector<Mode> modes = {
        {"default table", {"-u", "all", "-a"}, {}},
        {"-o of five columns", {"-u", "all", "-a", "-o", FIVE_COLUMNS}, {}},
        {"-json", {"-u", "all", "-a", "-o", FIVE_COLUMNS, "-json"}, {}},
    };
    Measure nulls[2];
    std::string conf = std::string(dir) + "/zor.conf";
    for (int i = 0; i < 2; i++) {
        FILE *f = fopen(conf.c_str(), "w");
        if (f == NULL)
            return 1;
        fprintf(f, "ZOR_CONFDIR=%s\nZOR_SERVERDIR=%s\nZOR_ENABLE_VOQ=N\nZUK_SHAREDIR=%s\nZUK_KVD_PORT=%u\n%s", dir,
                dir, dir, ports[i], peers::vornConfLines(vorn.port()).c_str());
        fclose(f);
        setenv("ZOR_ENVDIR", dir, 1);
        for (Mode &m : modes)
            m.at[i] = runTarvo(m.args);
        nulls[i] = nullReader();
    }
    // The second peer holds the first one's pipe too: it goes first.
    for (int i = 1; i >= 0; i--) {
        close(holds[i]);
        waitpid(peers_[i], NULL, 0);
    }
    unlink(conf.c_str());
    rmdir(dir);

    bool failed = nulls[1].cpu < 0;
    for (const Mode &m : modes)
        failed = failed || m.at[0].cpu < 0 || m.at[1].cpu < 0;
    if (failed)
        return 1;
    for (const Mode &m : modes) {
        // The JSON document's goals are its ratio to the table and its size,
        // printed below.
        bool json = &m == &modes[2];
        double usJob = m.at[1].cpu / LARGE * 1e6, wallRatio = m.at[1].wall / nulls[1].wall;
        long growthKb = m.at[1].peakKb - m.at[0].peakKb;
        bool ok = (json || usJob <= CPU_GOAL_US) && (json || (m.at[1].peakKb < PEAK_GOAL_KB && growthKb <= FLAT_GROWTH_KB)) &&
                  goalFigure(wallRatio) <= WALL_GOAL;
        printf("flexible output, %s: %.2f us CPU a job at %d jobs (goal %s), peak resident %ld KB at %d jobs, "
               "%ld KB at %d, grown by %ld KB (goal %s); wall %.2f s, %.2f times the null reader's %.2f s "
               "(goal <= 1.3)%s\n",
               m.name, usJob, LARGE, json ? "<= 10 times the -o table's" : "<= 3", m.at[0].peakKb, SMALL,
               m.at[1].peakKb, LARGE, growthKb, json ? "< 1 GB" : "< 32768, grown by <= 3276", m.at[1].wall,
               wallRatio, nulls[1].wall, goalAll(ok));
    }
    double jsonCpu = modes[2].at[1].cpu / modes[1].at[1].cpu;
    printf("flexible output, -json: peak resident %ld KB at %d jobs (goal < 1 GB), CPU %.2f times the -o table's "
           "(goal <= 10)%s\n",
           modes[2].at[1].peakKb, LARGE, jsonCpu, goalAll(modes[2].at[1].peakKb < JSON_PEAK_GOAL_KB && goalFigure(jsonCpu) <= 10));
    return goalsExitCode();
}
