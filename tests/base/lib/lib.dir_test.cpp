#include <gtest/gtest.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <netdb.h>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include "zo.h"
#include "lib.dir.h"
#include "lib.table.h"
#include "param_rows.h"
#include "test_support.h"

using testsupport::ScopedEnv;
using testsupport::TempDir;

namespace {

struct addrinfo hostNamed(char *canon)
{
    struct addrinfo ai = {};
    ai.ai_canonname = canon;
    return ai;
}

std::string chosen()
{
    return chosenPath;
}

// One entry of the machine's root in the private root at root: a link
// made again, anything else bound in with what is mounted below it.
bool mirrorEntry(const std::string &root, const std::string &name)
{
    std::string from = "/" + name, to = root + from;
    struct stat st;
    if (lstat(from.c_str(), &st) != 0)
        return false;
    if (S_ISLNK(st.st_mode)) {
        char target[PATH_MAX];
        ssize_t n = readlink(from.c_str(), target, sizeof(target) - 1);
        if (n < 0)
            return false;
        target[n] = '\0';
        return symlink(target, to.c_str()) == 0;
    }
    bool made = S_ISDIR(st.st_mode) ? mkdir(to.c_str(), 0755) == 0 : mknod(to.c_str(), S_IFREG | 0644, 0) == 0;
    return made && mount(from.c_str(), to.c_str(), nullptr, MS_BIND | MS_REC, nullptr) == 0;
}

// Runs fn in a child with an empty automounter tree of its own at /net.
// The directory cannot be made on the machine, where a run beside this one
// may use it too (removing it would take that run's tmpfs with it) and a
// real /net must not be written to: the child's root is a tmpfs of its own
// in a private mount namespace, holding the machine's top-level entries
// bound in (its /net left out) and a tmpfs at /net. The top directory that
// fn's files use exists only under /net.
void withNetTree(const std::function<void()> &fn)
{
    TempDir place;
    testsupport::expectInChild([&] {
        const std::string root = place.path();
        char cwd[PATH_MAX];
        ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
        ASSERT_EQ(unshare(CLONE_NEWNS), 0) << strerror(errno);
        ASSERT_EQ(mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0);
        ASSERT_EQ(mount("tmpfs", root.c_str(), "tmpfs", 0, "mode=755"), 0) << strerror(errno);
        // Unbindable, the new root is left out of the binds of the
        // directories above it (its own /tmp among them).
        ASSERT_EQ(mount(nullptr, root.c_str(), nullptr, MS_UNBINDABLE, nullptr), 0) << strerror(errno);
        DIR *top = opendir("/");
        ASSERT_NE(top, nullptr);
        for (struct dirent *e; (e = readdir(top)) != nullptr;) {
            std::string name = e->d_name;
            if (name != "." && name != ".." && name != "net") {
                EXPECT_TRUE(mirrorEntry(root, name)) << name << ": " << strerror(errno);
            }
        }
        closedir(top);
        std::string net = root + "/net";
        ASSERT_EQ(mkdir(net.c_str(), 0755), 0);
        ASSERT_EQ(mount("tmpfs", net.c_str(), "tmpfs", 0, nullptr), 0) << strerror(errno);
        ASSERT_EQ(chroot(root.c_str()), 0) << strerror(errno);
        ASSERT_EQ(chdir(cwd), 0) << cwd;
        fn();
    });
}

void makeTree(const std::string &dir)
{
    std::string cmd = "mkdir -p " + testsupport::shellQuote(dir);
    ASSERT_EQ(system(cmd.c_str()), 0);
}

} // namespace

TEST(AutomountPaths, NetFormsAndOptions)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root for a private mount namespace";
    withNetTree([] {
        std::string top = "/zo-am-" + std::to_string(getpid());
        std::string file = top + "/f.txt";
        makeTree("/net/hostA" + top);
        makeTree("/net/hostB.example.com" + top);
        testsupport::writeFile("/net/hostA" + file, "a");
        testsupport::writeFile("/net/hostB.example.com" + file, "b");
        char canonA[] = "hostA.example.com", canonB[] = "hostB.example.com";
        struct addrinfo hostA = hostNamed(canonA), hostB = hostNamed(canonB);

        // The short name's tree is taken when it can be entered.
        setRow(GP_ZOR_AM_OPTIONS, nullptr);
        int fd = myopen_(file.c_str(), O_RDONLY, 0, &hostA);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(chosen(), "/net/hostA" + file);
        close(fd);
        FILE *fp = myfopen_(file.c_str(), "r", &hostB);
        ASSERT_NE(fp, nullptr);
        EXPECT_EQ(fgetc(fp), 'b');
        fclose(fp);
        EXPECT_EQ(chosen(), "/net/hostB.example.com" + file);

        // Without a host, for a relative path, and under AMNEVER nothing
        // but the path itself is tried.
        EXPECT_EQ(myopen_(file.c_str(), O_RDONLY, 0, nullptr), -1);
        EXPECT_EQ(chosen(), file);
        setRow(GP_ZOR_AM_OPTIONS, "AMNEVER");
        struct stat st;
        EXPECT_EQ(mystat_(file.c_str(), &st, &hostA), -1);
        EXPECT_EQ(errno, ENOENT);
        EXPECT_EQ(chosen(), file);

        // A path already under /net is never given a second prefix.
        setRow(GP_ZOR_AM_OPTIONS, nullptr);
        std::string net = "/net/hostA" + top + "/missing";
        EXPECT_EQ(mystat_(net.c_str(), &st, &hostA), -1);
        EXPECT_EQ(chosen(), net);

        // AMFIRST: the net form first, the path itself when that fails.
        TempDir local;
        std::string here = local.write("g.txt", "g");
        setRow(GP_ZOR_AM_OPTIONS, "AMFIRST");
        EXPECT_EQ(mystat_(here.c_str(), &st, &hostA), 0);
        EXPECT_EQ(chosen(), here);
        EXPECT_EQ(mystat_(file.c_str(), &st, &hostA), 0);
        EXPECT_EQ(chosen(), "/net/hostA" + file);

        setRow(GP_ZOR_AM_OPTIONS, nullptr);
        std::string sub = top + "/d";
        EXPECT_EQ(mymkdir_(sub.c_str(), 0700, &hostA), 0);
        EXPECT_EQ(chosen(), "/net/hostA" + sub);
        EXPECT_EQ(mychmod_(sub.c_str(), 0750, &hostA), 0);
        ASSERT_EQ(stat(("/net/hostA" + sub).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0750u);

        // Rename gives both absolute paths the prefix.
        std::string moved = top + "/moved.txt";
        EXPECT_EQ(myrename_(file.c_str(), moved.c_str(), &hostA), 0);
        EXPECT_EQ(access(("/net/hostA" + moved).c_str(), F_OK), 0);

        // Unlink: with the retry flag 0 the net form is never tried.
        EXPECT_EQ(myunlink_(moved.c_str(), &hostA, 0), -1);
        EXPECT_EQ(chosen(), moved);
        EXPECT_EQ(myunlink_(moved.c_str(), &hostA, 1), 0);
        EXPECT_NE(access(("/net/hostA" + moved).c_str(), F_OK), 0);
        EXPECT_EQ(myunlink_(here.c_str(), nullptr, 0), 0);

        // Exec under AMFIRST starts the program from the host's tree.
        std::string prog = top + "/prog";
        testsupport::writeFile("/net/hostA" + prog, "#!/bin/sh\nexit 7\n");
        chmod(("/net/hostA" + prog).c_str(), 0755);
        setRow(GP_ZOR_AM_OPTIONS, "AMFIRST");
        pid_t pid = fork();
        if (pid == 0) {
            char *argv[] = {(char *)"prog", nullptr};
            myexecv_(prog.c_str(), argv, &hostA);
            _exit(99);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7) << status;
        setRow(GP_ZOR_AM_OPTIONS, "AMNEVER");
        char *argv[] = {(char *)"prog", nullptr};
        EXPECT_EQ(myexecv_(prog.c_str(), argv, &hostA), -1);
        setRow(GP_ZOR_AM_OPTIONS, nullptr);
    });
}

TEST(AutomountPaths, ChangeOfDirectoryGuesses)
{
    testsupport::expectInChild([] {
        TempDir d;
        makeTree(d.file("w"));
        char real[PATH_MAX];
        ASSERT_NE(realpath(d.path().c_str(), real), nullptr);
        std::string dir = real;  // /<top>/<name>
        std::string name = dir.substr(dir.rfind('/'));
        std::string top = dir.substr(0, dir.rfind('/'));
        ScopedEnv noPwd("PWD", nullptr);
        setRow(GP_ZOR_AM_OPTIONS, nullptr);
        char canon[] = "nohost.example.com";
        struct addrinfo host = hostNamed(canon);

        // A relative path is the plain change of directory, host or not.
        EXPECT_EQ(mychdir_("no-such-dir", &host), -1);
        EXPECT_EQ(chosen(), "no-such-dir");
        EXPECT_EQ(mychdir_(nullptr, nullptr), -1);

        // The old automounter's prefix is dropped first.
        EXPECT_EQ(mychdir_(("/tmp_mnt" + dir + "/w").c_str(), nullptr), 0);
        EXPECT_EQ(chosen(), dir + "/w");

        // Guesses from $PWD: its first component before the path or the
        // path without its first component.
        EXPECT_EQ(tryPwd("/x/y", "/"), -1);
        EXPECT_EQ(tryPwd("/x/y", nullptr), -1);
        std::string elsewhere = "/zz" + name + "/w";
        EXPECT_EQ(tryPwd(elsewhere.c_str(), (top + "/q/r").c_str()), 0);
        EXPECT_EQ(chosen(), dir + "/w");
        {
            ScopedEnv pwd("PWD", (top + "/q").c_str());
            EXPECT_EQ(mychdir_(elsewhere.c_str(), nullptr), 0);
            EXPECT_EQ(chosen(), dir + "/w");
        }

        // No NIS domain here: the first load of the map fails that call;
        // later calls walk the table as it stands.
        std::string deeper = "/zz/yy" + name + "/w";
        EXPECT_EQ(mychdir_(deeper.c_str(), nullptr), -1);
        EXPECT_EQ(mychdir_(deeper.c_str(), nullptr), -1);
        EXPECT_EQ(errno, ENOENT);
        int isNew;
        h_addEnt_(&hashTab, top.c_str(), &isNew);
        EXPECT_EQ(mychdir_(deeper.c_str(), nullptr), 0);
        EXPECT_EQ(chosen(), dir + "/w");
        std::string twoDeep = "/zz/yy/xx" + name + "/w";
        EXPECT_EQ(mychdir_(twoDeep.c_str(), nullptr), -1);

        // Under /tmp_mnt a host component in third place is dropped.
        std::string hosted = "/tmp_mnt" + top + name + "/host9/w";
        if (std::count(top.begin(), top.end(), '/') == 1) {
            EXPECT_EQ(mychdir_(hosted.c_str(), nullptr), 0);
            EXPECT_EQ(chosen(), dir + "/w");
        }
        setRow(GP_ZOR_AM_OPTIONS, "AMNEVER");
        EXPECT_EQ(mychdir_(deeper.c_str(), nullptr), -1);
        EXPECT_EQ(chosen(), deeper);
        setRow(GP_ZOR_AM_OPTIONS, nullptr);
    });
}
