// The master batch daemon peer as a program, for scripts: answers job
// queries (operation 2) from a fixture of varied jobs on 127.0.0.1 until
// SIGTERM or SIGINT, logs each decoded request on standard error and
// prints "port N pid P" once it listens.
//   batchd_peer [--port N] [--user NAME] [--port-file FILE]
#include "../batchd_peer.h"

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "jobinfo_bytes.h"

using namespace jobinfo_bytes;

namespace {

struct Entry {
    JobFixture job;
    SubmissionFixture sub;
};

// A few dozen jobs: every state, several users, queues, hosts and names,
// array elements and long names and ids.
std::vector<Entry> fixtureJobs(const std::string &caller)
{
    const int states[] = {4, 4, 1, 1, 64, 32, 8, 16, 2, 4};
    const char *queues[] = {"normal", "night", "short"};
    const char *users[] = {caller.c_str(), "u1", "u2", caller.c_str()};
    const std::vector<std::vector<std::string>> hostSets = {
        {"hA"}, {"hA", "hA", "hA", "hB"}, {"hB", "hC"}};
    std::vector<Entry> jobs;
    for (int i = 0; i < 36; i++) {
        Entry e;
        e.job.jobId = 1000 + i;
        if (i % 9 == 5)
            e.job.jobId = ((int64_t)(i % 4 + 1) << 32) | 900;   // elements of one array
        if (i == 35)
            e.job.jobId = 12345678;
        e.job.status = states[i % 10];
        e.job.user = e.job.execUsername = users[i % 4];
        bool pending = (e.job.status & 3) != 0;
        e.job.toHosts = pending ? std::vector<std::string>{} : hostSets[(size_t)i % 3];
        e.job.allocslot = e.job.toHosts;
        e.job.startTime = pending ? 0 : 1700000100 + i * 60;
        e.job.endTime = (e.job.status & 0x60) ? 1700009000 + i * 60 : 0;
        e.job.cpuTime = (float)(i * 37.25);
        e.sub.queue = queues[i % 3];
        e.sub.fromHost = i % 2 ? "hostF" : "hostS";
        e.sub.jobName = i % 9 == 5 ? "arr[1-4]" : (i % 7 == 3 ? "averylongjobname" : "job" + std::to_string(i));
        e.sub.subTime = 1700000000 + i * 3600;
        e.sub.projectName = i % 2 ? "proj" : "default";
        jobs.push_back(e);
    }
    return jobs;
}

struct Query {
    std::string user, queue;
    int number = 0, options = 0, index = 0;
};

bool readQuery(const peers::PeerRequest &r, Query *q)
{
    peers::PeerAuth auth;
    if (!peers::parseAuth(r.body, &auth))
        return false;
    std::string body = r.body.substr(auth.size);
    XDR x;
    xdrmem_create(&x, body.data(), (u_int)body.size(), XDR_DECODE);
    bool ok = true;
    auto s = [&](std::string *out) {
        char *p = NULL;
        ok = ok && xdr_string(&x, &p, 65536);
        if (out != NULL && p != NULL)
            *out = p;
        xdr_free((xdrproc_t)xdr_wrapstring, (char *)&p);
    };
    auto i = [&](int *out) { ok = ok && xdr_int(&x, out); };
    std::string host, name;
    s(&q->user), i(&q->number), i(&q->options), s(&q->queue), s(&host), s(&name), i(&q->index);
    xdr_destroy(&x);
    return ok;
}

bool wanted(const Entry &e, const Query &q)
{
    if (q.user != "all" && !q.user.empty() && e.job.user != q.user)
        return false;
    if (!q.queue.empty() && e.sub.queue != q.queue)
        return false;
    if (q.number != 0) {
        int64_t id = q.index != 0 ? (((int64_t)q.index << 32) | (uint32_t)q.number) : q.number;
        return e.job.jobId == id || (q.index == 0 && (e.job.jobId & 0xffffffff) == q.number);
    }
    bool finished = (e.job.status & 0x60) != 0;
    if (q.options & 0x1)
        return true;
    if (q.options & 0x2)
        return finished;
    return !finished;
}

std::string str(const Wire &w)
{
    return std::string(w.bytes.begin(), w.bytes.end());
}

int usage(void)
{
    fprintf(stderr, "usage: batchd_peer [--port N] [--user NAME] [--port-file FILE]\n");
    return 2;
}

}  // namespace

int main(int argc, char **argv)
{
    int port = 0;
    std::string user = getenv("USER") != NULL ? getenv("USER") : "u1", portFile;
    for (int i = 1; i < argc; i++) {
        std::string opt = argv[i];
        if (i + 1 >= argc)
            return usage();
        std::string value = argv[++i];
        if (opt == "--port")
            port = atoi(value.c_str());
        else if (opt == "--user")
            user = value;
        else if (opt == "--port-file")
            portFile = value;
        else
            return usage();
    }
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    pthread_sigmask(SIG_BLOCK, &set, NULL);

    const std::vector<Entry> jobs = fixtureJobs(user);
    peers::BatchdPeer peer(false, "127.0.0.1", (uint16_t)port);
    if (peer.port() == 0) {
        fprintf(stderr, "batchd_peer: cannot listen on port %d\n", port);
        return 1;
    }
    peer.setResponder([&jobs](const peers::PeerRequest &r) {
        Query q;
        if (r.header.opcode != 2 || !readQuery(r, &q)) {
            fprintf(stderr, "batchd_peer: op %d, answered 0\n", r.header.opcode);
            return peers::codeAnswer(0);
        }
        HeadFixture head;
        head.hosts = {"hA", "hB", "hC"};
        std::vector<std::string> bodies;
        for (const Entry &e : jobs) {
            if (!wanted(e, q))
                continue;
            head.jobIds.push_back(e.job.jobId);
            Wire s = submissionWire34(e.sub, JOBREPLY_PEER_FLAGS);
            bodies.push_back(str(jobReplyWire(e.job, 34, JOBREPLY_PEER_FLAGS, false, &s)));
        }
        fprintf(stderr, "batchd_peer: op 2 user=%s job=%d[%d] options=%d queue=%s: %zu jobs\n", q.user.c_str(),
                q.number, q.index, q.options, q.queue.c_str(), bodies.size());
        if (bodies.empty())
            return peers::codeAnswer(1);
        Wire headBytes = headWire(head, 34);
        if (q.options & 0x200000)
            headBytes.i(0).i(0);   // no condensed host groups, no field count
        return peers::jobInfoAnswer(str(headBytes), bodies, 34, JOBREPLY_PEER_FLAGS);
    });
    if (!portFile.empty()) {
        FILE *fp = fopen(portFile.c_str(), "w");
        if (fp == NULL)
            return 1;
        fprintf(fp, "%d\n", peer.port());
        fclose(fp);
    }
    printf("port %d pid %d\n", peer.port(), (int)getpid());
    fflush(stdout);
    int sig;
    sigwait(&set, &sig);
    return 0;
}
