// The machine's secure-shell server, run by a test on a port of its own.
#ifndef TESTS_SSH_SERVER_H
#define TESTS_SSH_SERVER_H

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "peers/sock_peers.h"
#include "test_support.h"

namespace testsupport {

// A secure-shell server of the machine on a free loopback port, with keys
// made for the run, letting in the given accounts (the user running the
// test when none are given) by the run's client key. clientCmd logs in as
// the user running the test; add "-l NAME" for another account.
struct SshServer {
    TempDir dir;
    pid_t pid = -1;
    int port = 0;
    std::string clientCmd;
    std::string failure;

    explicit SshServer(std::vector<std::string> users = {})
    {
        std::string d = shellQuote(dir.path());
        if (system(("ssh-keygen -q -t ed25519 -N '' -f " + d + "/host_key >/dev/null 2>&1 && "
                    "ssh-keygen -q -t ed25519 -N '' -f " + d + "/client_key >/dev/null 2>&1 && "
                    "cp " + d + "/client_key.pub " + d + "/authorized_keys && "
                    "mkdir -p " + d + "/locales " + d + "/home && "
                    "localedef -i en_US -f UTF-8 " + d + "/locales/en_US.UTF-8 >/dev/null 2>&1")
                       .c_str()) != 0) {
            failure = "keys or locale could not be made";
            return;
        }
        // The keys are read as the account logging in.
        chmod(dir.path().c_str(), 0755);
        chmod(dir.file("home").c_str(), 0755);
        chmod(dir.file("authorized_keys").c_str(), 0644);
        // Kept from the tests beside this one until the server listens.
        peers::ReservedPort reserved;
        port = reserved.port;
        struct passwd *pw = getpwuid(getuid());
        if (pw == NULL || port <= 0) {
            failure = "no user or port";
            return;
        }
        if (users.empty())
            users.push_back(pw->pw_name);
        std::string allow;
        for (const auto &u : users)
            allow += " " + u;
        // The sessions start in the account's home, but HOME names an empty
        // one of the run, so that their shells read none of the machine's
        // start-up files, which could change the machine (a bash set-up that
        // rehashes a tool's command links, say).
        std::string cfg = dir.write("sshd_config",
                                    "Port " + std::to_string(port) + "\nListenAddress 127.0.0.1\n"
                                    "HostKey " + dir.file("host_key") + "\n"
                                    "AuthorizedKeysFile " + dir.file("authorized_keys") + "\n"
                                    "PidFile none\nStrictModes no\nUsePAM no\nPasswordAuthentication no\n"
                                    "KbdInteractiveAuthentication no\nPermitRootLogin prohibit-password\n"
                                    "AllowUsers" + allow + "\n"
                                    "SetEnv LOCPATH=" + dir.file("locales") + " HOME=" + dir.file("home") + "\n");
        std::string log = dir.file("sshd.log");
        pid = fork();
        if (pid == 0) {
            // As root the server needs its privilege-separation directory
            // /run/sshd: it gets one on a /run of its own, which vanishes
            // with it, so that the machine's /run and other runs' servers
            // are never touched.
            if (getuid() == 0 && !ownRun())
                _exit(126);
            execl("/usr/sbin/sshd", "/usr/sbin/sshd", "-D", "-e", "-f", cfg.c_str(), "-E", log.c_str(), (char *)NULL);
            _exit(127);
        }
        if (!listening()) {
            failure = "the server did not start";
            return;
        }
        clientCmd = "ssh -F /dev/null -q -p " + std::to_string(port) + " -i " + dir.file("client_key") +
                    " -o BatchMode=yes -o PasswordAuthentication=no -o StrictHostKeyChecking=no"
                    " -o UserKnownHostsFile=/dev/null -o HostName=127.0.0.1";
    }
    ~SshServer()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, NULL, 0);
        }
    }
    SshServer(const SshServer &) = delete;
    SshServer &operator=(const SshServer &) = delete;
    std::string log() const { return readFile(dir.file("sshd.log")); }

    // Moves the calling process into a mount namespace of its own whose
    // /run is an empty tmpfs holding only sshd.
    static bool ownRun()
    {
        return unshare(CLONE_NEWNS) == 0 && mount(NULL, "/", NULL, MS_REC | MS_PRIVATE, NULL) == 0 &&
               mount("tmpfs", "/run", "tmpfs", MS_NOSUID | MS_NODEV, "mode=0755") == 0 &&
               mkdir("/run/sshd", 0755) == 0;
    }
    bool listening() const
    {
        for (int i = 0; i < 100; i++) {
            int s = socket(AF_INET, SOCK_STREAM, 0);
            struct sockaddr_in a = {};
            a.sin_family = AF_INET;
            a.sin_port = htons((uint16_t)port);
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            bool up = connect(s, (struct sockaddr *)&a, sizeof a) == 0;
            close(s);
            if (up)
                return true;
            if (waitpid(pid, NULL, WNOHANG) == pid)
                return false;
            usleep(100000);
        }
        return false;
    }
};

} // namespace testsupport

#endif
