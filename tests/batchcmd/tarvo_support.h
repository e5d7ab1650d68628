// What the command's tests share: the load-information daemon peer as they
// use it (cluster1 with its master, a few more cluster names, a host model
// with a factor, a host), the configuration that leads the client there,
// and a child whose exit code and output are caught.
#ifndef TARVO_SUPPORT_H
#define TARVO_SUPPORT_H

#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "peers/batchd_peer.h"
#include "peers/vorn_client.h"
#include "peers/vorn_peer.h"
#include "test_support.h"
#include "peers/quiet.h"

namespace tarvotest {

// hostCopies: how often the one resolvable host, localhost (model X86_64,
// factor 2.5), is listed.
inline peers::VornFixture fixture(const std::vector<std::string> &admins = {}, int hostCopies = 1)
{
    peers::VornFixture f;
    f.clusterName = "cluster1";
    f.masterName = "localhost";
    f.clusters = {"cluster1", "cA", "cB", "cR"};
    f.models = {"X86_64", "hostModelA"};
    f.factors = {2.5f, 1.5f};
    f.modelFactors = {{"hostModelA", 1.5f}};
    peers::VornHost local;
    local.name = "localhost";
    f.hosts.assign((size_t)hostCopies, local);
    peers::VornCluster c;
    c.name = "cluster1";
    c.master = "localhost";
    c.admins = admins;
    for (size_t i = 0; i < admins.size(); i++)
        c.adminIds.push_back(500 + (int)i);
    f.clusterInfos = {c};
    return f;
}

// Unknown host models: the daemon answers "bad model" (status 12).
inline void refuseModels(peers::VornPeer &peer)
{
    peers::VornBehaviour b;
    b.status = 12;
    peer.behave(7, b);
}

// The master's batch parameters as the command asks for them: whether
// eligible and ineligible pending time is tracked.
inline peers::PeerAnswer trackingAnswer(bool tracked)
{
    return peers::paramInfoAnswer(34, {{"TRACK_ELIGIBLE_PENDINFO", tracked ? "1" : "0"}});
}

// A load-information peer, a master that answers the batch parameters
// (nothing tracked), and the configuration that points this process at
// them.
struct Li {
    peers::VornPeer peer;
    peers::BatchdPeer master;
    peers::VornClient client;
    explicit Li(const peers::VornFixture &f = fixture())
        : peer(f), client(peer.port(), "ZUK_KVD_PORT=" + std::to_string(master.port()) + "\n")
    {
        master.setStandingAnswer(peers::BATCHD_PARAMETER_INFO, trackingAnswer(false));
    }
};

// Runs fn in a child with stdout and stderr in files: the exit code (-1
// when fn returned) and what it wrote. A peer that fn needs is made inside
// fn, so that its thread lives in the process that ends.
inline int exitOf(const std::function<void()> &fn, std::string *out, std::string *err)
{
    testsupport::TempDir dir;
    fflush(stdout);
    fflush(stderr);
    pid_t pid = peers::forkQuiet();
    if (pid == 0) {
        if (!freopen(dir.file("out").c_str(), "w", stdout) || !freopen(dir.file("err").c_str(), "w", stderr))
            _exit(201);
        fn();
        _exit(200);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    *out = testsupport::readFile(dir.file("out"));
    *err = testsupport::readFile(dir.file("err"));
    return WIFEXITED(status) && WEXITSTATUS(status) != 200 ? WEXITSTATUS(status) : -1;
}

struct Result {
    int code = -1;
    std::string out, err;
};

// The command run as a user runs it, found by PATH, with a master-daemon
// peer and a load-information peer of its own.
struct Tarvo {
    testsupport::TempDir dir;
    peers::BatchdPeer peer;
    peers::VornPeer li;
    // kvdPort: the master's port when it is not the peer of this process;
    // hosts: the load-information daemon's view of the cluster.
    explicit Tarvo(const std::string &lines = "", int kvdPort = 0, const peers::VornFixture &hosts = fixture())
        : li(hosts)
    {
        refuseModels(li);
        peer.setStandingAnswer(peers::BATCHD_PARAMETER_INFO, trackingAnswer(false));
        dir.write("zor.conf", "ZOR_CONFDIR=" + dir.path() + "\nZOR_SERVERDIR=" + dir.path() +
                                  "\nZOR_ENABLE_VOQ=N\nZUK_SHAREDIR=" + dir.path() + "\nZUK_KVD_PORT=" +
                                  std::to_string(kvdPort != 0 ? kvdPort : peer.port()) + "\n" +
                                  peers::vornConfLines(li.port()) + lines);
    }
    // env: further "NAME=value" words put before the command; envdir: a
    // configuration directory other than the one written here.
    Result run(const std::string &args, const std::string &env = "", const char *envdir = nullptr)
    {
        std::string cmd = "cd " + testsupport::shellQuote(dir.path()) + " && env TZ=UTC LC_ALL=C PATH=" +
                          testsupport::shellQuote(std::string(TARVO_BIN_DIR) + ":/usr/bin:/bin") +
                          " ZOR_ENVDIR=" + testsupport::shellQuote(envdir ? envdir : dir.path()) + " " + env +
                          " tarvo " + args + " 2>" + testsupport::shellQuote(dir.file("err"));
        int status = 0;
        Result r;
        r.out = testsupport::run(cmd, &status);
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.err = testsupport::readFile(dir.file("err"));
        return r;
    }
};

// The master-daemon peer as the program that scripts start, stopped by its
// pid when the test ends.
struct PeerProgram {
    pid_t pid = -1;
    int port = 0;
    explicit PeerProgram(const std::vector<std::string> &args)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        std::string path = std::string(TARVO_BIN_DIR) + "/tests/batchd_peer";
        pid = peers::forkQuiet();
        if (pid == 0) {
            dup2(fds[1], 1);
            close(fds[0]);
            std::vector<char *> argv = {(char *)path.c_str()};
            for (const std::string &a : args)
                argv.push_back((char *)a.c_str());
            argv.push_back(NULL);
            execv(path.c_str(), argv.data());
            _exit(127);
        }
        close(fds[1]);
        FILE *fp = fdopen(fds[0], "r");
        int peerPid = 0;
        if (fp == NULL || fscanf(fp, "port %d pid %d", &port, &peerPid) != 2)
            port = 0;
        if (fp != NULL)
            fclose(fp);
    }
    ~PeerProgram()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, NULL, 0);
        }
    }
};

}  // namespace tarvotest

#endif
