#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sched.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mount.h>
#include <syslog.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "zo.h"
#include "lib.param.h"
#include "lib.priv.h"
#include "lib.table.h"
#include "test_support.h"
#include "peers/quiet.h"

using testsupport::passesInChild;

namespace {

bool isOpen(int fd)
{
    return fcntl(fd, F_GETFD) >= 0;
}

// Checks that descriptors 20 .. 20+n-1 are close-on-exec TCP sockets bound
// to privileged ports of the loopback address.
void checkReserved(int n)
{
    for (int fd = ZO_FIRST_RESERVED_SOCK; fd < ZO_FIRST_RESERVED_SOCK + n; fd++) {
        struct stat st;
        EXPECT_TRUE(fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode));
        int type = 0;
        socklen_t tl = sizeof(type);
        EXPECT_TRUE(getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &tl) == 0 && type == SOCK_STREAM);
        struct sockaddr_in sin;
        socklen_t len = sizeof(sin);
        EXPECT_TRUE(getsockname(fd, (struct sockaddr *)&sin, &len) == 0);
        EXPECT_TRUE(ntohs(sin.sin_port) > 0 && ntohs(sin.sin_port) < 1024);
        EXPECT_TRUE((fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0);
    }
    EXPECT_TRUE(!isOpen(ZO_FIRST_RESERVED_SOCK + n));
}

int countSockets()
{
    int n = 0;
    for (int fd = 0; fd < ZO_FIRST_RESERVED_SOCK; fd++) {
        struct stat st;
        if (fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode))
            n++;
    }
    return n;
}

TEST(ReservedSockets, DefaultCountAtFixedDescriptors)
{
    ASSERT_EQ(geteuid(), 0u) << "privileged ports need root";
    for (int asked : {0, 300, -4}) {
        EXPECT_TRUE(passesInChild([asked]() {
                int before = countSockets();
            EXPECT_TRUE(opensocks_(asked) == ZO_DEFAULT_RESERVED_SOCKS);
            EXPECT_TRUE(totsockets_ == ZO_DEFAULT_RESERVED_SOCKS);
            EXPECT_TRUE(currentsocket_ == ZO_FIRST_RESERVED_SOCK);
            EXPECT_TRUE(countSockets() == before);   // the sockets made first were closed
            checkReserved(ZO_DEFAULT_RESERVED_SOCKS);
        })) << "asked " << asked;
    }
    EXPECT_TRUE(passesInChild([]() {
        EXPECT_TRUE(opensocks_(256) == 256);
        checkReserved(256);
    }));
}

// Holds every privileged port but the first `free` ones of the search, on
// descriptors far above the reserved range.
void occupyPrivilegedPorts(int free)
{
    for (int port = 1023 - free; port >= 512; port--) {
        int s = socket(AF_INET, SOCK_STREAM, 0);
        struct sockaddr_in sin = {};
        sin.sin_family = AF_INET;
        sin.sin_port = htons((uint16_t)port);
        ASSERT_EQ(bind(s, (struct sockaddr *)&sin, sizeof(sin)), 0) << port;
        ASSERT_GE(dup2(s, 4000 + port), 0);
        close(s);
    }
}

TEST(ReservedSockets, KeepsWhatItGotBeforeAFailure)
{
    ASSERT_EQ(geteuid(), 0u) << "privileged ports need root";
    EXPECT_TRUE(passesInChild([]() {
        ASSERT_TRUE(testsupport::enterPrivateNetwork());
        occupyPrivilegedPorts(2);
        EXPECT_TRUE(opensocks_(5) == 2);
        EXPECT_TRUE(totsockets_ == 2);
        EXPECT_TRUE(currentsocket_ == ZO_FIRST_RESERVED_SOCK);
        checkReserved(2);
    }));
    EXPECT_TRUE(passesInChild([]() {
        ASSERT_TRUE(testsupport::enterPrivateNetwork());
        occupyPrivilegedPorts(0);
        totsockets_ = 9;
        EXPECT_TRUE(opensocks_(5) == -1);
        EXPECT_TRUE(totsockets_ == 9);
        EXPECT_TRUE(!isOpen(ZO_FIRST_RESERVED_SOCK));
    }));
    // Descriptor 22 is beyond the limit: the move there fails.
    EXPECT_TRUE(passesInChild([]() {
        struct rlimit rl = {22, 22};
        EXPECT_TRUE(setrlimit(RLIMIT_NOFILE, &rl) == 0);
        int before = countSockets();
        zoerrno = 0;
        EXPECT_TRUE(opensocks_(5) == 2);
        EXPECT_TRUE(zoerrno == ZOE_SOCK_SYS);
        EXPECT_TRUE(totsockets_ == 2);
        EXPECT_TRUE(countSockets() == before);
        checkReserved(2);
    }));
}

TEST(DescriptorUse, LibraryDescriptorsAreBusy)
{
    int savedChans[VORN_NCHANS];
    memcpy(savedChans, vornchans_, sizeof(savedChans));

    totsockets_ = 15;
    currentsocket_ = 20;
    rootuid_ = 1;
    EXPECT_EQ(zo_fdbusy(20), 1);
    EXPECT_EQ(zo_fdbusy(34), 1);
    EXPECT_EQ(zo_fdbusy(35), 0);
    EXPECT_EQ(zo_fdbusy(19), 0);
    currentsocket_ = 22;          // two handed out already
    EXPECT_EQ(zo_fdbusy(21), 0);
    EXPECT_EQ(zo_fdbusy(22), 1);
    rootuid_ = 0;
    EXPECT_EQ(zo_fdbusy(25), 0);
    totsockets_ = 0;
    currentsocket_ = 0;

    zoerrno = 0;
    EXPECT_EQ(zo_fdbusy(-1), 0);
    EXPECT_EQ(zo_fdbusy(99), 0);
    EXPECT_EQ(zoerrno, 0) << "closed channels are not asked for";
    ASSERT_EQ(chanInit_(), 0);
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    vornchans_[1] = chanOpenSock_(pair[0], CHAN_OPT_NOQUEUE);
    ASSERT_GE(vornchans_[1], 0);
    EXPECT_EQ(zo_fdbusy(pair[0]), 1);
    EXPECT_EQ(zo_fdbusy(pair[1]), 0);
    chanClose_(vornchans_[1]);
    close(pair[1]);

    // Both ends of the I/O helper's pair count.
    cli_dulm_fd[0] = 7;
    cli_dulm_fd[1] = 8;
    EXPECT_EQ(zo_fdbusy(7), 1);
    EXPECT_EQ(zo_fdbusy(8), 1);
    cli_dulm_fd[0] = cli_dulm_fd[1] = -1;

    h_initTab_(&conn_table, 0);
    int pairA[2] = {40, 41};
    int pairB[2] = {50, 51};
    h_addEnt_(&conn_table, "hostA", NULL)->data = pairA;
    h_addEnt_(&conn_table, "hostB", NULL)->data = pairB;
    h_addEnt_(&conn_table, "hostC", NULL);    // no data yet
    EXPECT_EQ(zo_fdbusy(40), 1);
    EXPECT_EQ(zo_fdbusy(51), 1);
    EXPECT_EQ(zo_fdbusy(42), 0);
    h_freeTab_(&conn_table, HTAB_KEEP_DATA);
    EXPECT_EQ(zo_fdbusy(40), 0);

    memcpy(vornchans_, savedChans, sizeof(savedChans));
}

TEST(UserSwitch, RootToNobodyAndBack)
{
    struct passwd *pw = getpwnam("nobody");
    ASSERT_NE(pw, nullptr);
    ASSERT_EQ(geteuid(), 0u);
    uid_t nobody = pw->pw_uid;
    gid_t nogroup = pw->pw_gid;

    EXPECT_TRUE(passesInChild([nobody]() {
        EXPECT_TRUE(chuser_(nobody, 0, NULL) == 0);
        EXPECT_TRUE(geteuid() == nobody && getuid() == 0);
        EXPECT_TRUE(chuser_(nobody, 0, NULL) == (int)nobody);   // already there
        EXPECT_TRUE(chuser_(0, 1, NULL) == (int)nobody);        // keep: nothing changes
        EXPECT_TRUE(geteuid() == nobody);
        EXPECT_TRUE(chuser_(0, 0, NULL) == (int)nobody);
        EXPECT_TRUE(geteuid() == 0 && getuid() == 0);
    }));

    // From one user to another passes through root: the saved id is root,
    // so only root could take the second user's id.
    EXPECT_TRUE(passesInChild([nobody]() {
        EXPECT_TRUE(seteuid(100) == 0);
        EXPECT_TRUE(chuser_(nobody, 0, NULL) == 100);
        EXPECT_TRUE(geteuid() == nobody && getuid() == 0);
    }));

    // Root as the effective id also becomes the real id; a user id leaves
    // the real id alone.
    EXPECT_TRUE(passesInChild([nobody]() {
        EXPECT_TRUE(setreuid(nobody, 0) == 0);
        EXPECT_TRUE(getuid() == nobody);
        EXPECT_TRUE(chuserId(0, NULL) == 0);
        EXPECT_TRUE(getuid() == 0 && geteuid() == 0);
        EXPECT_TRUE(setreuid(nobody, 0) == 0);
        EXPECT_TRUE(chuserId(200, NULL) == 0);
        EXPECT_TRUE(getuid() == nobody && geteuid() == 200);
    }));

    EXPECT_TRUE(passesInChild([nobody, nogroup]() {
        EXPECT_TRUE(chuserAndGroup(nobody) == 0);
        EXPECT_TRUE(geteuid() == nobody && getegid() == nogroup);
        EXPECT_TRUE(chuserAndGroup(0) == (int)nobody);
        EXPECT_TRUE(geteuid() == 0 && getegid() == 0);
        // An id without an account switches the user only.
        EXPECT_TRUE(chuserAndGroup(54321) == 0);
        EXPECT_TRUE(geteuid() == 54321 && getegid() == 0);
    }));
}

int handlerCalls = 0;
int handlerArg = -1;
void onSwitchFailure(int which)
{
    handlerCalls++;
    handlerArg = which;
}

TEST(UserSwitch, FailuresAreReportedNeverSuccess)
{
    struct passwd *pw = getpwnam("nobody");
    ASSERT_NE(pw, nullptr);
    uid_t nobody = pw->pw_uid;
    gid_t nogroup = pw->pw_gid;

    EXPECT_TRUE(passesInChild([nobody, nogroup]() {
        // All ids dropped: root is out of reach for good.
        EXPECT_TRUE(setresgid(nogroup, nogroup, nogroup) == 0);
        EXPECT_TRUE(setresuid(nobody, nobody, nobody) == 0);
        handlerCalls = 0;
        EXPECT_TRUE(chuserId(0, onSwitchFailure) == -1);
        EXPECT_TRUE(handlerCalls == 1 && handlerArg == 0);
        EXPECT_TRUE(chuserId(1234, NULL) == -1);
        EXPECT_TRUE(chuser_(0, 0, onSwitchFailure) == -1);
        EXPECT_TRUE(chuser_(1234, 0, NULL) == -1);
        EXPECT_TRUE(geteuid() == nobody);
        EXPECT_TRUE(chuserAndGroup(0) == -1);
        EXPECT_TRUE(chuserAndGroup(1234) == -1);
        EXPECT_TRUE(geteuid() == nobody);
        // Staying the same user is no switch and succeeds.
        EXPECT_TRUE(chuser_(nobody, 0, NULL) == (int)nobody);
    }));
}

TEST(UserSwitch, EstimatorModeSwitchesNothing)
{
    EXPECT_TRUE(passesInChild([]() {
        setBatchEstimatorMode(ZO_ESTIMATOR_MODE);
        EXPECT_TRUE(getBatchEstimatorMode() == ZO_ESTIMATOR_MODE);
        EXPECT_TRUE(chuserId(4321, NULL) == 0);
        EXPECT_TRUE(chuser_(4321, 0, NULL) == 0);
        EXPECT_TRUE(geteuid() == 0);
        setBatchEstimatorMode(0);
        EXPECT_TRUE(chuser_(4321, 0, NULL) == 0);
        EXPECT_TRUE(geteuid() == 4321);
    }));
}

TEST(UserSwitch, IdentityCallDispatch)
{
    EXPECT_EQ(zorSetXUid(0, 0, 0, 0, ZO_IDCALL(getpid)), 0);
    EXPECT_EQ(zorSetXUid(0, 0, 0, 0, nullptr), 0);
    EXPECT_TRUE(passesInChild([]() {
        EXPECT_TRUE(zorSetXUid(0, 0, 300, 0, ZO_IDCALL(seteuid)) == 0);
        EXPECT_TRUE(geteuid() == 300 && getuid() == 0);
        EXPECT_TRUE(zorSetXUid(0, 0, 0, 0, ZO_IDCALL(seteuid)) == 0);
        EXPECT_TRUE(zorSetXUid(0, 310, 320, 0, ZO_IDCALL(setreuid)) == 0);
        EXPECT_TRUE(getuid() == 310 && geteuid() == 320);
        EXPECT_TRUE(zorSetXUid(0, 0, 0, 0, ZO_IDCALL(setuid)) == -1);   // root is gone
    }));
    EXPECT_TRUE(passesInChild([]() {
        EXPECT_TRUE(zorSetXUid(0, 330, 0, 0, ZO_IDCALL(setuid)) == 0);
        EXPECT_TRUE(getuid() == 330 && geteuid() == 330);
    }));
}

TEST(ProcessStart, ExecAndProcessGroup)
{
    pid_t pid = peers::forkQuiet();
    if (pid == 0) {
        char *argv[] = {(char *)"sh", (char *)"-c", (char *)"exit 7", nullptr};
        zorExecX("/bin/sh", argv, execv);
        _exit(99);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7);

    char *argv[] = {(char *)"none", nullptr};
    errno = 0;
    EXPECT_EQ(zorExecX("/nonexistent/prog", argv, execv), -1);
    EXPECT_EQ(errno, ENOENT);

    EXPECT_TRUE(passesInChild([]() {
        EXPECT_TRUE(getpgrp() != getpid());
        zorSetPgid();
        EXPECT_TRUE(getpgrp() == getpid());
    }));
    EXPECT_TRUE(passesInChild([]() {
        EXPECT_TRUE(setsid() == getpid());
        zorSetPgid();                 // a session leader cannot move; logged only
        EXPECT_TRUE(getpgrp() == getpid());
    }));

    EXPECT_EQ(zorNewLabel(nullptr), 0);
    EXPECT_EQ(zorVerifyMac(nullptr, nullptr, nullptr, nullptr), 0);
    zorChcap();
}

TEST(ProcessStart, BindWrapper)
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    struct sockaddr_in sin = {};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(Bind_(s, (struct sockaddr *)&sin, sizeof(sin)), 0);
    EXPECT_EQ(Bind_(s, (struct sockaddr *)&sin, sizeof(sin)), -1);
    close(s);
}

// The audit line goes straight to the system log: catch it on a private
// /dev/log inside a mount namespace of the child.
TEST(ProcessStart, ExecLogGoesToTheSystemLog)
{
    ASSERT_EQ(geteuid(), 0u);
    EXPECT_TRUE(passesInChild([]() {
        // A connection to the machine's system log that an earlier test left
        // open would carry the line past the private /dev/log, and a level
        // mask that an earlier log fall-back set would drop it.
        closelog();
        setlogmask(LOG_UPTO(LOG_DEBUG));
        ASSERT_EQ(unshare(CLONE_NEWNS), 0);
        ASSERT_EQ(mount(NULL, "/", NULL, MS_REC | MS_PRIVATE, NULL), 0);
        ASSERT_EQ(mount("tmpfs", "/dev", "tmpfs", 0, "size=64k"), 0);
        int s = socket(AF_UNIX, SOCK_DGRAM, 0);
        struct sockaddr_un sun = {};
        sun.sun_family = AF_UNIX;
        strcpy(sun.sun_path, "/dev/log");
        ASSERT_EQ(bind(s, (struct sockaddr *)&sun, sizeof(sun)), 0);
        struct timeval tv = {2, 0};
        setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));

        setConfParam("ZOR_MLS_LOG", NULL);      // whatever an earlier test set
        zorExecLog("/bin/not-logged");
        setConfParam("ZOR_MLS_LOG", "Yes");
        zorExecLog("/bin/true -x");
        char buf[1024];
        ssize_t n = recv(s, buf, sizeof(buf) - 1, 0);
        ASSERT_GT(n, 0) << "no log line";
        buf[n] = '\0';
        std::string got = buf;
        EXPECT_NE(got.find("zorExecLog: user - root cmd - '/bin/true -x'"), std::string::npos) << got;
        EXPECT_EQ(got.find("not-logged"), std::string::npos) << got;
        // Priority LOG_INFO, in whatever facility the process last opened
        // the system log with (the user facility when it never did).
        ASSERT_EQ(got[0], '<') << got;
        EXPECT_EQ(atoi(got.c_str() + 1) & 7, LOG_INFO) << got;
    }));
}

} // namespace
