// A Kerberos KDC for the tests: MIT's krb5kdc on 127.0.0.1 with a
// throwaway realm in a temporary directory, and MIT's kinit and klist to
// make and read caches.
#ifndef KDC_PEER_H
#define KDC_PEER_H

#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sched.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "peers/quiet.h"
#include "peers/sock_peers.h"
#include "test_support.h"

namespace peers {

inline const char kRealm[] = "TEST.REALM";

// The top-level entries of the shared /tmp that the calling process works
// from: those that hold its working directory, its own program, the source
// tree, its TMPDIR and the directories of its PATH (a checkout or a build
// tree under /tmp, the folder the tests make their own folders in, a
// program put first on the PATH).
inline std::vector<std::string> tmpEntriesInUse()
{
    std::vector<std::string> paths = {".", "/proc/self/exe"};
#ifdef TEST_DATA_DIR
    paths.push_back(TEST_DATA_DIR);
#endif
    if (const char *tmpdir = getenv("TMPDIR"))
        paths.push_back(tmpdir);
    const char *path = getenv("PATH");
    for (std::string rest = path != NULL ? path : ""; !rest.empty();) {
        size_t colon = rest.find(':');
        paths.push_back(rest.substr(0, colon));
        rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
    }
    std::vector<std::string> names;
    for (const std::string &p : paths) {
        char *real = realpath(p.c_str(), NULL);
        if (real == NULL)
            continue;
        std::string r = real;
        free(real);
        if (r.rfind("/tmp/", 0) != 0)
            continue;
        std::string name = r.substr(5, r.find('/', 5) - 5);
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
    return names;
}

// Gives the calling process (a test's child) a /tmp of its own, a tmpfs in
// a mount namespace of its own, so that the entries it counts there are
// its own and not those of a test running beside it; the entries it works
// from (tmpEntriesInUse) are bound back into it, so that a tree kept under
// /tmp stays in reach. False where that cannot be had (no root): /tmp is
// then shared, and counts in it mean nothing.
inline bool privateTmp()
{
    if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", NULL, MS_REC | MS_PRIVATE, NULL) != 0)
        return false;
    // Opened in the new namespace, before the tmpfs hides them: a bind
    // mount takes its source from the caller's own namespace.
    std::vector<std::pair<std::string, int>> kept;
    for (const std::string &name : tmpEntriesInUse()) {
        int fd = open(("/tmp/" + name).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0)
            kept.emplace_back("/tmp/" + name, fd);
    }
    bool ok = mount("tmpfs", "/tmp", "tmpfs", 0, "mode=1777") == 0;
    for (const auto &[place, fd] : kept) {
        ok = ok && mkdir(place.c_str(), 0755) == 0 &&
             mount(("/proc/self/fd/" + std::to_string(fd)).c_str(), place.c_str(), NULL, MS_BIND | MS_REC, NULL) == 0;
        close(fd);
    }
    // Half made, it would hide what the test needs: the shared /tmp again.
    if (!ok)
        umount2("/tmp", MNT_DETACH);
    return ok;
}

// Entries of /tmp that the ticket routine would leave behind.
inline int ticketLeftovers()
{
    int n = 0;
    DIR *d = opendir("/tmp");
    for (struct dirent *e; d != NULL && (e = readdir(d)) != NULL;)
        n += strncmp(e->d_name, "krb5c.", 6) == 0;
    if (d != NULL)
        closedir(d);
    return n;
}

// A KDC for TEST.REALM with the user u1 (password "userpw"), renewable
// tickets for a week, stopped with the object.
class Kdc {
public:
    Kdc()
    {
        // Until the KDC answers: both its ports are its own from the start.
        ReservedPort reserved(true);
        int port = reserved.port;
        dir_.write("krb5.conf", "[libdefaults]\n default_realm = TEST.REALM\n dns_lookup_kdc = false\n"
                                " dns_lookup_realm = false\n rdns = false\n[realms]\n TEST.REALM = {\n  kdc = 127.0.0.1:" +
                                    std::to_string(port) + "\n }\n");
        dir_.write("kdc.conf", "[kdcdefaults]\n kdc_listen = 127.0.0.1:" + std::to_string(port) +
                                   "\n kdc_tcp_listen = 127.0.0.1:" + std::to_string(port) +
                                   "\n[realms]\n TEST.REALM = {\n  database_name = " + dir_.file("principal") +
                                   "\n  key_stash_file = " + dir_.file("stash") +
                                   "\n  max_life = 1h\n  max_renewable_life = 7d\n }\n[logging]\n kdc = FILE:" +
                                   dir_.file("kdc.log") + "\n");
        setenv("KRB5_CONFIG", dir_.file("krb5.conf").c_str(), 1);
        setenv("KRB5_KDC_PROFILE", dir_.file("kdc.conf").c_str(), 1);
        int status = 0;
        testsupport::run("kdb5_util create -s -r TEST.REALM -P masterpw >/dev/null 2>&1 && "
                         "kadmin.local -q 'addprinc -pw userpw -maxrenewlife 7d u1' >/dev/null 2>&1 && "
                         "kadmin.local -q 'modprinc -maxrenewlife 7d krbtgt/TEST.REALM' >/dev/null 2>&1",
                         &status);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return;
        pid_ = peers::forkQuiet();
        if (pid_ == 0) {
            execlp("krb5kdc", "krb5kdc", "-n", (char *)NULL);
            _exit(127);
        }
        // Ready once a ticket can be had.
        for (int i = 0; i < 100 && !ok_; i++) {
            ok_ = kinit("probe", "-l 1m");
            if (!ok_)
                usleep(50000);
        }
    }
    ~Kdc()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, NULL, 0);
        }
    }
    bool ok() const { return ok_; }
    std::string cache(const std::string &name) const { return "FILE:" + dir_.file(name); }
    // A ticket for u1 in the named cache, with kinit's further options.
    bool kinit(const std::string &name, const std::string &options) const
    {
        int status = 0;
        testsupport::run("echo userpw | KRB5CCNAME=" + testsupport::shellQuote(cache(name)) + " kinit -f " + options +
                             " u1 >/dev/null 2>&1",
                         &status);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    std::string klist(const std::string &ccache) const
    {
        return testsupport::run("klist -c " + testsupport::shellQuote(ccache) + " 2>&1");
    }
    // What klist shows of a credential cache given as the bytes of its file.
    std::string klistOfBytes(const char *data, size_t len) const
    {
        return klist("FILE:" + dir_.write("bytes", std::string(data, len)));
    }
    const testsupport::TempDir &dir() const { return dir_; }

private:
    testsupport::TempDir dir_;
    pid_t pid_ = -1;
    bool ok_ = false;
};

}  // namespace peers

#endif
