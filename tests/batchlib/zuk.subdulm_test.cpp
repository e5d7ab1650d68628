// The interactive start: the listening socket the execution side calls
// back on, and the hand-over to a stand-in I/O helper (a shell script in
// the server directory) that reports its arguments, environment, ids and
// whether it inherited the socket.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "identity_refusal.h"
#include "lib.initenv.h"
#include "test_support.h"
#include "zuk.subdulm.h"

using testsupport::expectInChild;
using testsupport::TempDir;

namespace {

bool connectsOnLoopback(int port)
{
    int c = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons((uint16_t)port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = connect(c, (struct sockaddr *)&a, sizeof(a)) == 0;
    close(c);
    return ok;
}

int freePort()
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in a = {};
    a.sin_family = AF_INET;
    bind(s, (struct sockaddr *)&a, sizeof(a));
    socklen_t len = sizeof(a);
    getsockname(s, (struct sockaddr *)&a, &len);
    close(s);
    return ntohs(a.sin_port);
}

// A server directory whose dulm writes what it was started with.
struct HelperSite {
    TempDir dir;
    std::string out;
    HelperSite()
    {
        chmod(dir.path().c_str(), 0755);
        dir.write("zor.conf", "ZOR_CONFDIR=" + dir.path() + "\nZOR_SERVERDIR=" + dir.path() + "\nZOR_ENABLE_VOQ=N\n");
        out = dir.file("seen");
        std::string dulm = dir.write(
            "dulm", "#!/bin/sh\n{ echo \"$0 $1 $2 $3\"; echo \"$ZUK_JOBID\"; echo \"$ZOR_DULM_DIE_CMD\";"
                    " echo \"${MIRT_BLOCK-unset}\"; id -ru; id -u;"
                    " if [ -e /proc/$$/fd/$2 ]; then echo open; else echo closed; fi; } > " + out + "\n");
        chmod(dulm.c_str(), 0755);
        int fd = open(out.c_str(), O_CREAT | O_WRONLY, 0666);
        fchmod(fd, 0666);
        close(fd);
    }
    // Runs startDulm in a child of its own whose helper socket is fd 9;
    // returns the exit status.
    int start(int options, int options2, const char *dieCmd, bool nobody, bool refused, bool hulmer = false,
              int64_t jobId = 77) const
    {
        pid_t pid = fork();
        if (pid == 0) {
            setenv("ZOR_ENVDIR", dir.path().c_str(), 1);
            if (dieCmd != nullptr)
                setenv("ZOR_DULM_DIE_CMD", dieCmd, 1);
            else
                unsetenv("ZOR_DULM_DIE_CMD");
            unsetenv("MIRT_BLOCK");
            if (nobody && setresuid(65534, 0, 0) != 0)
                _exit(3);
            if (refused)
                refuseIdentityChanges();
            struct submitReq req;
            memset(&req, 0, sizeof(req));
            req.options = options;
            req.options2 = options2;
            int s = createDulmSock(&req);
            if (s < 0 || dup2(s, 9) != 9)
                _exit(4);
            close(s);
            if (hulmer) {
                if (initenv_(NULL, NULL) < 0)
                    _exit(5);
                zukParams[ZP_ZOR_SERVERDIR].paramValue = strdup(dir.path().c_str());
                zoTmpDir_ = strdup(dir.path().c_str());
                struct submit sub;
                memset(&sub, 0, sizeof(sub));
                char queue[] = "normal";
                submitJobReply reply = {queue, jobId, NULL, 0};
                runHulmerAndStartDulm(&sub, &reply, &req, 9, jobId);
            }
            startDulm(&req, 9, jobId);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return status;
    }
};

}  // namespace

TEST(InteractiveStart, ListeningSocketOnAPortOfTheRange)
{
    expectInChild([] {
        // A port found free stays so only where no test beside this one
        // can be given it: in a network of the child's own.
        ASSERT_TRUE(testsupport::enterPrivateNetwork());
        zukParams[ZP_ZOR_DULM_PORT_RANGE].paramValue = NULL;
        struct submitReq req;
        memset(&req, 0, sizeof(req));
        int s = createDulmSock(&req);
        ASSERT_GE(s, 0);
        EXPECT_GT(req.dulmPort, 0);
        EXPECT_TRUE(connectsOnLoopback(req.dulmPort)) << req.dulmPort;
        close(s);

        int p = freePort();
        std::string range = std::to_string(p) + "-" + std::to_string(p);
        zukParams[ZP_ZOR_DULM_PORT_RANGE].paramValue = strdup(range.c_str());
        int port = 0;
        s = createSocketWithNewPort(&port);
        ASSERT_GE(s, 0);
        EXPECT_EQ(port, p);
        EXPECT_TRUE(connectsOnLoopback(port));
        // The one port of the range is taken now.
        EXPECT_EQ(createSocketWithNewPort(&port), -1);
        EXPECT_EQ(zukerrno, ZUKE_ZOLIB);
        close(s);
        EXPECT_GE(s = createSocketWithNewPort(NULL), 0);
        close(s);
    });
}

TEST(InteractiveStart, HelperGetsSocketModeAndDieCommand)
{
    HelperSite site;
    struct Case {
        int options, options2;
        const char *dieCmd;
        const char *mode, *die, *block;
    } cases[] = {
        {SUB_INTERACTIVE | SUB_PTY | SUB_PTY_SHELL, 0, "kill %J %J", "2", "kill 77 77", "unset"},
        {SUB_INTERACTIVE | SUB_PTY, 0, "", "1", "skorv 77", "unset"},
        {SUB_INTERACTIVE, SUB2_BLOCK, nullptr, "0", "skorv 77", "77"},
    };
    for (const Case &c : cases) {
        int status = site.start(c.options, c.options2, c.dieCmd, true, false);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        std::string expected = site.dir.file("dulm") + " -N 9 " + c.mode + "\n77\n" + c.die + "\n" + c.block +
                               "\n65534\n65534\nopen\n";
        EXPECT_EQ(testsupport::readFile(site.out), expected);
    }
}

TEST(InteractiveStart, NoHelperWithoutTheRealIds)
{
    HelperSite site;
    int status = site.start(SUB_INTERACTIVE, 0, nullptr, true, true);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 255);
    EXPECT_EQ(testsupport::readFile(site.out), "") << "the helper never ran";
}

// The post-submission programs run first, with "-1" and no queue for a
// failed submission, then the helper starts.
TEST(InteractiveStart, PostSubmissionProgramsBeforeTheHelper)
{
    HelperSite site;
    std::string hulmer = site.dir.write("hulmer", "#!/bin/sh\n");
    chmod(hulmer.c_str(), 0755);
    std::string post = site.dir.file("post");
    std::string gaskol = site.dir.write(
        "gaskol", "#!/bin/sh\necho \"$ZUK_SUB_POST [$ZUK_SUB_JOB_ID] [$ZUK_SUB_JOB_QUEUE]\" >> " + post + "\n");
    chmod(gaskol.c_str(), 0755);
    for (int64_t jobId : {int64_t(-1), int64_t(77)}) {
        int status = site.start(SUB_INTERACTIVE, 0, nullptr, false, false, true, jobId);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(testsupport::readFile(site.out).substr(0, site.dir.file("dulm").size() + 7),
                  site.dir.file("dulm") + " -N 9 0");
    }
    EXPECT_EQ(testsupport::readFile(post), "Y [-1] []\nY [77] [normal]\n");
}

TEST(InteractiveStart, ReplaceString)
{
    struct Case {
        const char *text, *pattern, *with, *result;
    } cases[] = {
        {"kill %J %J", "%J", "77", "kill 77 77"},
        {"%J%J", "%J", "", ""},
        {"aaa", "aa", "b", "ba"},
        {"none", "%J", "1", "none"},
    };
    for (const Case &c : cases) {
        char *r = replaceString(c.text, c.pattern, c.with);
        EXPECT_STREQ(r, c.result) << c.text;
        free(r);
    }
    EXPECT_EQ(replaceString((const char *)nullptr, "a", "b"), nullptr);
    EXPECT_EQ(replaceString("a", "", "b"), nullptr);
}
