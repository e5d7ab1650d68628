// The whole command over a long job list: tarvo runs as a user runs it, in
// each output form, against the master-daemon peer program serving 10,000
// and then 100,000 pre-encoded jobs (the peer's own work stays out of the
// figures). Per form: the command's CPU time per job (user + system, the
// median of nine runs after one warm-up), its peak resident size at both
// counts and its growth between them, and its wall time against a reader that sends the
// same request and only drains the reply, measured in the same run.
//   bench_joblisting [SMALL LARGE]
#include <benchmark/benchmark.h>

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../tests/peers/vorn_peer.h"
#include "lib.channel.h"
#include "peer_support.h"
#include "zuk.h"

namespace {

int SMALL = 10000;
int LARGE = 100000;
const int RUNS = 9;
const int KNOWN_FIELDS = 107;
const char EIGHT_COLUMNS[] = "jobid user stat queue from_host exec_host job_name submit_time";
// Flat: from the small count to the large one the peak grows by less than a
// tenth of the form's ceiling. What grows at all is the reply head's list of
// job ids; a peak that held every record would grow ninefold.
const long FLAT_PEAK_DIVISOR = 10;

struct Form {
    const char *name;
    std::vector<std::string> args;
    bool classic;            // the command asks with the classic query
    double cpuGoal;          // us a job
    long peakGoalKb;         // below this
    double wallGoal;         // times the drain reader's wall, 0: none
};

const Form FORMS[] = {
    {"default table, field-keyed", {"-u", "all"}, false, 1.5, 16384, 1.1},
    {"default table, classic", {"-u", "all"}, true, 2.0, 16384, 0},
    {"-o of the eight default columns", {"-u", "all", "-o", EIGHT_COLUMNS}, false, 1.5, 16384, 0},
    {"-l long report", {"-u", "all", "-l"}, true, 5.0, 16384, 0},
    {"-o ... -json", {"-u", "all", "-o", EIGHT_COLUMNS, "-json"}, false, 3.0, 32768, 0},
};
const int NFORMS = (int)(sizeof FORMS / sizeof FORMS[0]);

using benchpeer::inChild;
using Measure = benchpeer::ChildCost;

Measure runTarvo(const Form &f)
{
    return inChild("job listing", [&] {
        std::vector<char *> argv = {(char *)"tarvo"};
        for (const std::string &a : f.args)
            argv.push_back((char *)a.c_str());
        argv.push_back(NULL);
        if (f.classic)
            setenv("ZUK_GD_TARVO_DISABLE_HV_NAME", "y", 1);
        execv(TARVO_BIN, argv.data());
        return 121;
    });
}

// The request the command sent last, as the peer logged it.
struct Request {
    bool classic = false;
    std::vector<int> fields;
    int options = 0, options2 = 0;
};

int wordAfter(const std::string &line, const char *key)
{
    size_t at = line.find(key);
    return at == std::string::npos ? 0 : atoi(line.c_str() + at + strlen(key));
}

bool lastRequest(const std::string &log, Request *r)
{
    FILE *f = fopen(log.c_str(), "r");
    if (f == NULL)
        return false;
    char buf[8192];
    std::string last;
    while (fgets(buf, sizeof buf, f) != NULL)
        if (strstr(buf, ": op 2 user=") != NULL || strstr(buf, ": op 91 fields=") != NULL)
            last = buf;
    fclose(f);
    if (last.empty())
        return false;
    *r = Request();
    r->classic = last.find(": op 2 ") != std::string::npos;
    r->options = wordAfter(last, " options=");
    r->options2 = wordAfter(last, " options2=");
    if (!r->classic) {
        size_t at = last.find("fields=") + strlen("fields=");
        for (const char *p = last.c_str() + at; *p >= '0' && *p <= '9';) {
            char *end;
            r->fields.push_back((int)strtol(p, &end, 10));
            p = *end == ',' ? end + 1 : end;
        }
    }
    return true;
}

// Sends the request and reads the reply's bytes without decoding them.
Measure drainReader(const Request &r)
{
    return inChild("job listing", [&] {
        if (zuk_init("tarvo") != 0)
            return 122;
        if (r.classic) {
            struct jobInfoReq req = {};
            req.options = r.options;
            req.options2 = r.options2;
            req.userName = (char *)"all";
            req.sourceClusterName = (char *)"";
            if (zuk_openjobinfo_req(&req) == NULL)
                return 124;
        } else {
            struct queryInfo info = {};
            struct jobInfoQuery query;
            char *cluster = NULL;
            int marks[KNOWN_FIELDS] = {0};
            for (int f : r.fields)
                if (f >= 0 && f < KNOWN_FIELDS)
                    marks[f] = 1;
            if (buildQueryReq(&query, "all", r.options, &info, &cluster, marks, KNOWN_FIELDS, r.options2) < 0)
                return 123;
            if (zuk_queryjobinfo_ext_2(&query, cluster) == NULL)
                return 124;
        }
        int fd = chanSock_(kvdSock);
        static char buf[1 << 16];
        long total = 0;
        for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;)
            total += n;
        benchmark::DoNotOptimize(total);
        return total > 0 ? 0 : 125;
    });
}

// The peer program serving n jobs, its log in logFile; its pid, or -1.
pid_t startPeer(int n, const std::string &logFile, int *port)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        if (freopen(logFile.c_str(), "w", stderr) == NULL)
            _exit(126);
        std::string jobs = std::to_string(n);
        execl(BENCH_BATCHD_PEER, "batchd_peer", "--jobs", jobs.c_str(), "--user", "u0", "--pre-encode", "1",
              (char *)NULL);
        _exit(127);
    }
    close(fds[1]);
    FILE *fp = fdopen(fds[0], "r");
    int peerPid = 0;
    if (fp == NULL || fscanf(fp, "port %d pid %d", port, &peerPid) != 2) {
        kill(pid, SIGTERM);
        waitpid(pid, NULL, 0);
        pid = -1;
    }
    if (fp != NULL)
        fclose(fp);
    return pid;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

struct Figures {
    double cpu = -1, wall = -1, drainWall = -1;
    double wallRatio = -1;  // the median of the pairs' ratios
    long peakKb = 0;
};

// One warm-up run (the peer encodes the query's records then), then RUNS
// runs of the command and of the drain reader, alternately. The wall ratio
// is taken pair by pair, each run beside the drain reader's next to it: the
// host's speed moves over seconds, and a ratio of medians taken apart
// would compare a command run in a slow moment with drains in a fast one.
Figures measure(const Form &f, const std::string &log)
{
    Figures out;
    if (runTarvo(f).cpu < 0)
        return out;
    Request r;
    if (!lastRequest(log, &r) || r.classic != f.classic) {
        fprintf(stderr, "job listing, %s: the peer did not log the expected query\n", f.name);
        return out;
    }
    std::vector<double> cpu, wall, drain, ratio;
    for (int i = 0; i < RUNS; i++) {
        Measure m = runTarvo(f);
        Measure d = drainReader(r);
        if (m.cpu < 0 || d.cpu < 0)
            return out;
        cpu.push_back(m.cpu);
        wall.push_back(m.wall);
        drain.push_back(d.wall);
        ratio.push_back(m.wall / d.wall);
        out.peakKb = std::max(out.peakKb, m.peakKb);
    }
    out.cpu = median(cpu);
    out.wall = median(wall);
    out.drainWall = median(drain);
    out.wallRatio = median(ratio);
    return out;
}

}  // namespace

int main(int argc, char **argv)
{
    // The two counts may be given on the command line.
    SMALL = argc == 3 ? atoi(argv[1]) : SMALL;
    LARGE = argc == 3 ? atoi(argv[2]) : LARGE;
    const int counts[2] = {SMALL, LARGE};
    peers::VornFixture fixture;
    fixture.masterName = "127.0.0.1";
    peers::VornPeer vorn(fixture);
    char dir[] = "/tmp/bench-joblisting-XXXXXX";
    if (!vorn.ok() || mkdtemp(dir) == NULL)
        return 1;
    std::string conf = std::string(dir) + "/zor.conf", log = std::string(dir) + "/peer.log";
    setenv("ZOR_ENVDIR", dir, 1);
    setenv("TZ", "UTC", 1);
    setenv("LC_ALL", "C", 1);

    Figures at[2][NFORMS];
    bool failed = false;
    for (int c = 0; c < 2 && !failed; c++) {
        int port = 0;
        pid_t peer = startPeer(counts[c], log, &port);
        FILE *f = peer > 0 ? fopen(conf.c_str(), "w") : NULL;
        if (f == NULL)
            return 1;
        fprintf(f, "ZOR_CONFDIR=%s\nZOR_SERVERDIR=%s\nZOR_ENABLE_VOQ=N\nZUK_SHAREDIR=%s\nZUK_KVD_PORT=%d\n%s", dir,
                dir, dir, port, peers::vornConfLines(vorn.port()).c_str());
        fclose(f);
        for (int i = 0; i < NFORMS && !failed; i++) {
            at[c][i] = measure(FORMS[i], log);
            failed = at[c][i].cpu < 0;
        }
        kill(peer, SIGTERM);
        waitpid(peer, NULL, 0);
    }
    unlink(conf.c_str());
    unlink(log.c_str());
    rmdir(dir);
    if (failed)
        return 1;

    bool met = true;
    for (int i = 0; i < NFORMS; i++) {
        const Form &f = FORMS[i];
        const Figures &s = at[0][i], &l = at[1][i];
        double usJob = l.cpu / LARGE * 1e6, wallRatio = l.wallRatio;
        long growthKb = l.peakKb - s.peakKb, growthGoalKb = f.peakGoalKb / FLAT_PEAK_DIVISOR;
        bool ok = usJob <= f.cpuGoal && l.peakKb < f.peakGoalKb && growthKb <= growthGoalKb &&
                  (f.wallGoal == 0 || wallRatio <= f.wallGoal);
        met = met && ok;
        printf("job listing, %s: %.2f us CPU a job at %d jobs (goal <= %.1f), %.2f at %d; peak %ld KB at %d jobs, "
               "%ld KB at %d (goal < %ld), grown by %ld KB (goal <= %ld); wall %.3f s, the drain reader's %.3f s, "
               "%.2f times it run by run (goal %s)%s\n",
               f.name, usJob, LARGE, f.cpuGoal, s.cpu / SMALL * 1e6, SMALL, s.peakKb, SMALL, l.peakKb, LARGE,
               f.peakGoalKb, growthKb, growthGoalKb, l.wall, l.drainWall, wallRatio,
               f.wallGoal == 0 ? "none" : (std::string("<= ") + std::to_string(f.wallGoal).substr(0, 3)).c_str(),
               ok ? "" : " MISSED");
    }
    printf("job listing: median of %d runs each; %s\n", RUNS, met ? "every goal met" : "a goal was missed");
    return met ? 0 : 2;
}
