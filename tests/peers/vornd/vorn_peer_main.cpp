// The load-information daemon peer as a program, for scripts and for the
// tests of other programs: serves a fixture on 127.0.0.1 until SIGTERM or
// SIGINT and prints "port N pid P" once it listens.
//   vorn_peer [--port N] [--address A] [--fixture FILE] [--master NAME]
//             [--cluster NAME] [--behave CODE:what,...]... [--port-file FILE]
#include "../vorn_peer.h"

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

// Gathers a fixture, an address and behaviours from the command line, builds one peer from them
// and waits in sigwait. The port is announced only after the peer listens and has its behaviours.
// Exit status is 2 for wrong usage, 1 for a failed set-up and 0 after a stop signal.
static int usage(void)
{
    fprintf(stderr, "usage: vorn_peer [--port N] [--address A] [--fixture FILE] [--master NAME] "
                    "[--cluster NAME] [--behave CODE:what,...]... [--port-file FILE]\n");
    return 2;
}

int main(int argc, char **argv)
{
    peers::VornFixture fixture;
    std::vector<std::pair<int, peers::VornBehaviour>> behaviours;
    int port = 0;
    std::string address = "127.0.0.1", portFile, master, cluster;
    for (int i = 1; i < argc; i++) {
        std::string opt = argv[i];
        // Every option takes a value, so a lone last word such as a trailing --port ends in usage.
        if (i + 1 >= argc)
            return usage();
        std::string value = argv[++i];
        if (opt == "--port") {
            port = atoi(value.c_str());
        } else if (opt == "--address") {
            address = value;
        } else if (opt == "--fixture") {
            std::string error;
            if (!peers::readVornFixture(value, &fixture, &error)) {
                fprintf(stderr, "vorn_peer: %s\n", error.c_str());
                return 1;
            }
        } else if (opt == "--master") {
            master = value;
        } else if (opt == "--cluster") {
            cluster = value;
        } else if (opt == "--behave") {
            int code;
            peers::VornBehaviour b;
            if (!peers::parseVornBehaviour(value, &code, &b)) {
                fprintf(stderr, "vorn_peer: bad behaviour <%s>\n", value.c_str());
                return 1;
            }
            behaviours.push_back({code, b});
        } else if (opt == "--port-file") {
            portFile = value;
        } else {
            return usage();
        }
    }
    // Applied after the loop so that these names win over the fixture file's, whichever option
    // came first.
    if (!master.empty())
        fixture.masterName = master;
    if (!cluster.empty())
        fixture.clusterName = cluster;

    // Blocked before the peer is built, since new threads inherit their creator's mask; an early
    // signal stays pending until sigwait takes it.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    pthread_sigmask(SIG_BLOCK, &set, NULL);

    peers::VornPeer peer(fixture, port, address);
    if (!peer.ok()) {
        fprintf(stderr, "vorn_peer: cannot listen on %s port %d\n", address.c_str(), port);
        return 1;
    }
    // Set before the port is announced, so a client that waits for the announcement meets them
    // from its first request.
    for (const auto &b : behaviours)
        peer.behave(b.first, b.second);
    if (!portFile.empty()) {
        FILE *fp = fopen(portFile.c_str(), "w");
        if (fp == NULL) {
            fprintf(stderr, "vorn_peer: cannot write %s\n", portFile.c_str());
            return 1;
        }
        fprintf(fp, "%d\n", peer.port());
        fclose(fp);
    }
    printf("port %d pid %d\n", peer.port(), (int)getpid());
    // Stdout into a pipe is fully buffered: without the flush a waiting script would not see the
    // line while the peer runs.
    fflush(stdout);
    int sig;
    sigwait(&set, &sig);
    return 0;
}
