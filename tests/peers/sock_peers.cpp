// Loopback peers of the messaging-layer tests.
#include "sock_peers.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace peers {

static void loopback(struct sockaddr_in *addr, uint16_t port)
{
    memset(addr, 0, sizeof(*addr));
    addr->sin_family = AF_INET;
    addr->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr->sin_port = htons(port);
}

int listenLoopback(int backlog, struct sockaddr_in *addr)
{
    int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    loopback(addr, 0);
    socklen_t len = sizeof(*addr);
    if (s < 0 || bind(s, (struct sockaddr *)addr, sizeof(*addr)) < 0 || listen(s, backlog) < 0 ||
        getsockname(s, (struct sockaddr *)addr, &len) < 0)
        throw std::runtime_error("loopback listener");
    return s;
}

StalledListener::StalledListener()
{
    listener = listenLoopback(0, &addr);
    // The queue of a zero backlog holds one connection; later SYNs are dropped.
    filler = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connect(filler, (struct sockaddr *)&addr, sizeof(addr)) < 0)
        throw std::runtime_error("filler connect");
}

StalledListener::~StalledListener()
{
    close(filler);
    close(listener);
}

RefusedPort::RefusedPort()
{
    sock = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    loopback(&addr, 0);
    socklen_t len = sizeof(addr);
    if (sock < 0 || bind(sock, (struct sockaddr *)&addr, sizeof(addr)) < 0 ||
        getsockname(sock, (struct sockaddr *)&addr, &len) < 0)
        throw std::runtime_error("refused port");
}

RefusedPort::~RefusedPort()
{
    close(sock);
}

MsgPeer::MsgPeer(const std::string &mode, const std::vector<std::string> &args)
{
    int pipefd[2];
    if (pipe2(pipefd, O_CLOEXEC) < 0)
        throw std::runtime_error("pipe");
    pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork");
    if (pid == 0) {
        dup2(pipefd[1], 1);
        std::string script = std::string(TEST_PEERS_DIR) + "/msg_peer.py";
        std::vector<const char *> argv = {"python3", script.c_str(), mode.c_str()};
        for (const auto &a : args)
            argv.push_back(a.c_str());
        argv.push_back(nullptr);
        execvp("python3", (char *const *)argv.data());
        _exit(127);
    }
    close(pipefd[1]);
    out = pipefd[0];
    char line[32];
    size_t n = 0;
    while (n < sizeof(line) - 1 && read(out, line + n, 1) == 1 && line[n] != '\n')
        n++;
    line[n] = '\0';
    int port = atoi(line);
    if (port <= 0)
        throw std::runtime_error("message peer did not start");
    loopback(&addr, (uint16_t)port);
}

std::string MsgPeer::finish()
{
    std::string text;
    char buf[256];
    ssize_t n;
    while ((n = read(out, buf, sizeof(buf))) > 0)
        text.append(buf, (size_t)n);
    if (pid > 0) {
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
    return text;
}

MsgPeer::~MsgPeer()
{
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    if (out >= 0)
        close(out);
}

int openDescriptors()
{
    int n = 0;
    DIR *d = opendir("/proc/self/fd");
    if (d == NULL)
        return -1;
    while (struct dirent *e = readdir(d)) {
        if (e->d_name[0] != '.')
            n++;
    }
    closedir(d);
    return n - 1;   // the directory's own descriptor
}

} // namespace peers
