#include <gtest/gtest.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "zo.h"
#include "lib.msleep.h"
#include "lib.param.h"
#include "param_rows.h"
#include "lib.rdwr.h"
#include "peers/sock_peers.h"
#include "sleep_record.h"
#include "test_support.h"
#include "peers/quiet.h"

using testsupport::passesInChild;

namespace {

double secondsSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

struct Pair {
    Pair(int type = SOCK_STREAM)
    {
        EXPECT_EQ(socketpair(AF_UNIX, type, 0, fd), 0);
    }
    ~Pair()
    {
        for (int f : fd)
            if (f >= 0)
                close(f);
    }
    void closeSide(int i)
    {
        close(fd[i]);
        fd[i] = -1;
    }
    int fd[2] = {-1, -1};
};

class SocketIO : public ::testing::Test {
protected:
    void SetUp() override { oldPipe = signal(SIGPIPE, SIG_IGN); }
    void TearDown() override { signal(SIGPIPE, oldPipe); }
    sighandler_t oldPipe;
};

TEST_F(SocketIO, BlockingExactTransfers)
{
    Pair p;
    std::string msg(5000, 'a');
    for (size_t i = 0; i < msg.size(); i++)
        msg[i] = (char)('a' + i % 26);
    EXPECT_EQ(b_write_fix(p.fd[0], msg.data(), (int)msg.size()), 5000);
    std::string got(5000, '\0');
    EXPECT_EQ(b_read_fix(p.fd[1], got.data(), 5000), 5000);
    EXPECT_EQ(got, msg);
    EXPECT_EQ(b_read_fix(p.fd[1], got.data(), 0), 0);
    EXPECT_EQ(b_write_fix(p.fd[0], got.data(), 0), 0);

    // A peer that closes after half of the bytes.
    EXPECT_EQ(b_write_fix(p.fd[0], msg.data(), 50), 50);
    p.closeSide(0);
    errno = 0;
    EXPECT_EQ(b_read_fix(p.fd[1], got.data(), 100), 0);
    EXPECT_EQ(errno, ECONNRESET);

    // Writing to a peer that has gone away.
    zoerrno = 0;
    EXPECT_EQ(b_write_fix(p.fd[1], msg.data(), 10), 0);
    EXPECT_EQ(zoerrno, ZOE_SOCK_SYS);
}

TEST_F(SocketIO, BlockingReadAcrossManyChunks)
{
    // A body above the big-transfer threshold arrives in many small pieces.
    const int n = 3072001;
    Pair p;
    pid_t pid = peers::forkQuiet();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::string chunk(997, 'z');
        int left = n;
        while (left > 0) {
            int k = left < (int)chunk.size() ? left : (int)chunk.size();
            if (write(p.fd[0], chunk.data(), (size_t)k) != k)
                _exit(1);
            left -= k;
        }
        _exit(0);
    }
    std::string got((size_t)n, '\0');
    EXPECT_EQ(b_read_fix(p.fd[1], got.data(), n), n);
    EXPECT_EQ(got.find_first_not_of('z'), std::string::npos);
    int status;
    waitpid(pid, &status, 0);
}

TEST_F(SocketIO, NonBlockingReadsHonourTheirLimits)
{
    // The reads nap between tries until their limit on the clock is spent,
    // while the other end stalls.
    sleeps::RealTime realTime;
    if (!testsupport::runsAlone()) {
        EXPECT_TRUE(testsupport::rerunAlone());
        return;
    }
    // The I/O time-out is read once per process: each limit in a child of a
    // process that has not read it.
    struct Case {
        const char *ioTimeout;
        double expect;
    } cases[] = {{nullptr, 2.0}, {"1", 1.0}, {"junk", 2.0}};
    for (const Case &c : cases) {
        EXPECT_TRUE(passesInChild([&c]() {
            setRow(GP_ZOR_IO_TIMEOUT, c.ioTimeout);
            EXPECT_EQ(getIOTimeOut(), (int)(c.expect * 1000));
            Pair p;
            fcntl(p.fd[1], F_SETFL, O_NONBLOCK);
            char buf[8];
            auto t0 = std::chrono::steady_clock::now();
            errno = 0;
            EXPECT_EQ(nb_read_fix(p.fd[1], buf, 8), 0);
            EXPECT_EQ(errno, ETIMEDOUT);
            double took = secondsSince(t0);
            EXPECT_GE(took, c.expect);
            EXPECT_LT(took, c.expect + 1.0);
        })) << (c.ioTimeout ? c.ioTimeout : "unset");
    }

    Pair p;
    fcntl(p.fd[1], F_SETFL, O_NONBLOCK);
    char buf[20];
    auto t0 = std::chrono::steady_clock::now();
    errno = 0;
    EXPECT_EQ(nb_read_fix2(p.fd[1], buf, 4, 300), 0);
    EXPECT_EQ(errno, ETIMEDOUT);
    EXPECT_GE(secondsSince(t0), 0.3);
    EXPECT_LT(secondsSince(t0), 0.8);

    // Bytes that arrive in two parts within the limit.
    pid_t pid = peers::forkQuiet();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        (void)!write(p.fd[0], "0123456789", 10);
        millisleep_(100);
        (void)!write(p.fd[0], "abcdefghij", 10);
        _exit(0);
    }
    EXPECT_EQ(nb_read_fix2(p.fd[1], buf, 20, 2000), 20);
    EXPECT_EQ(std::string(buf, 20), "0123456789abcdefghij");
    waitpid(pid, nullptr, 0);

    p.closeSide(0);
    errno = 0;
    EXPECT_EQ(nb_read_fix2(p.fd[1], buf, 4, 300), 0);
    EXPECT_EQ(errno, ECONNRESET);
}

TEST_F(SocketIO, NonBlockingWrites)
{
    sleeps::RealTime realTime;
    Pair p;
    fcntl(p.fd[0], F_SETFL, O_NONBLOCK);
    EXPECT_EQ(nb_write_fix2(p.fd[0], "hello", 5, 500), 5);
    char buf[5];
    EXPECT_EQ(b_read_fix(p.fd[1], buf, 5), 5);

    // A full socket whose reader never reads: the limit ends the write.
    std::string big(4 << 20, 'q');
    errno = 0;
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(nb_write_fix2(p.fd[0], big.data(), (int)big.size(), 300), 0);
    EXPECT_EQ(errno, ETIMEDOUT);
    EXPECT_LT(secondsSince(t0), 1.0);

    p.closeSide(1);
    zoerrno = 0;
    EXPECT_EQ(nb_write_fix(p.fd[0], "x", 1), 0);
    EXPECT_EQ(zoerrno, ZOE_LOSTCON);
}

TEST_F(SocketIO, ReadWithWaitBeforeEachChunk)
{
    Pair p;
    char buf[8];
    zoerrno = 0;
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(nb_read_timeout(p.fd[1], buf, 4, 0), 0);
    EXPECT_EQ(zoerrno, ZOE_TIME_OUT);
    EXPECT_LT(secondsSince(t0), 0.2) << "0 seconds does not wait";

    (void)!write(p.fd[0], "abcd", 4);
    EXPECT_EQ(nb_read_timeout(p.fd[1], buf, 4, 1), 4);
    zoerrno = 0;
    EXPECT_EQ(nb_read_timeout(p.fd[1], buf, 4, 1), 0);
    EXPECT_EQ(zoerrno, ZOE_TIME_OUT);
    p.closeSide(0);
    errno = 0;
    EXPECT_EQ(nb_read_timeout(p.fd[1], buf, 4, 1), 0);
    EXPECT_EQ(errno, ECONNRESET);
}

TEST_F(SocketIO, DescriptorWaitBelowAndAboveTheSetSize)
{
    int events = 1;
    zoerrno = 0;
    EXPECT_EQ(fd_select(-1, &events, nullptr), -1);
    EXPECT_EQ(zoerrno, ZOE_BAD_ARGS);
    EXPECT_EQ(fd_select(0, nullptr, nullptr), -1);

    Pair p;
    int high = dup2(p.fd[1], 2000);
    ASSERT_EQ(high, 2000);
    for (int fd : {p.fd[1], high}) {
        struct timeval tv = {0, 500000};
        events = FD_EV_READ;
        auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(fd_select(fd, &events, &tv), 0) << fd;
        EXPECT_GE(secondsSince(t0), 0.45) << fd;
        EXPECT_LT(secondsSince(t0), 1.0) << fd;

        events = FD_EV_READ | FD_EV_WRITE;
        EXPECT_EQ(fd_select(fd, &events, nullptr), 1) << fd;
        EXPECT_EQ(events, FD_EV_WRITE) << fd;
    }
    (void)!write(p.fd[0], "x", 1);
    for (int fd : {p.fd[1], high}) {
        struct timeval tv = {1, 0};
        EXPECT_EQ(rd_select_(fd, &tv), 1) << fd;
        EXPECT_EQ(detectTimeout_(fd, 1), 0) << fd;
    }
    char c;
    (void)!read(p.fd[1], &c, 1);
    zoerrno = 0;
    EXPECT_EQ(detectTimeout_(high, 1), -1);
    EXPECT_EQ(zoerrno, ZOE_TIME_OUT);
    close(high);
    zoerrno = 0;
    EXPECT_EQ(detectTimeout_(high, 1), -1);
    EXPECT_EQ(zoerrno, ZOE_SELECT_SYS);
}

TEST_F(SocketIO, NonBlockingConnect)
{
    struct sockaddr_in addr;
    int lis = peers::listenLoopback(4, &addr);
    int s = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    zoerrno = 0;
    EXPECT_EQ(nb_connect(s, (struct sockaddr *)&addr, 0, 1), -1);
    EXPECT_EQ(zoerrno, ZOE_BAD_ARGS);
    EXPECT_EQ(nb_connect(s, nullptr, sizeof(addr), 1), -1);
    EXPECT_EQ(nb_connect(s, (struct sockaddr *)&addr, sizeof(addr), 1), 0);
    close(s);
    close(lis);

    // Refused: never reported as connected.
    peers::RefusedPort refused;
    s = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    errno = 0;
    EXPECT_EQ(nb_connect(s, (struct sockaddr *)&refused.addr, sizeof(refused.addr), 1), -1);
    EXPECT_EQ(errno, ECONNREFUSED);
    close(s);

    peers::StalledListener stalled;
    s = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    zoerrno = 0;
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(nb_connect(s, (struct sockaddr *)&stalled.addr, sizeof(stalled.addr), 1), -1);
    EXPECT_EQ(zoerrno, ZOE_TIME_OUT);
    EXPECT_GE(secondsSince(t0), 0.95);
    EXPECT_LT(secondsSince(t0), 2.0);
    close(s);
}

void countAlarm(int)
{
}

TEST_F(SocketIO, BlockingConnectKeepsTheCallersAlarm)
{
    EXPECT_TRUE(passesInChild([]() {
        signal(SIGALRM, countAlarm);
        sigset_t usr, before, after;
        sigemptyset(&usr);
        sigaddset(&usr, SIGUSR1);
        sigprocmask(SIG_BLOCK, &usr, &before);
        alarm(30);

        peers::StalledListener stalled;
        int s = socket(AF_INET, SOCK_STREAM, 0);
        errno = 0;
        auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(b_connect_(s, (struct sockaddr *)&stalled.addr, sizeof(stalled.addr), 1), -1);
        EXPECT_EQ(errno, ETIMEDOUT);
        EXPECT_GE(secondsSince(t0), 0.95);
        EXPECT_LT(secondsSince(t0), 2.5);
        close(s);

        struct sockaddr_in addr;
        int lis = peers::listenLoopback(4, &addr);
        s = socket(AF_INET, SOCK_STREAM, 0);
        EXPECT_EQ(b_connect_(s, (struct sockaddr *)&addr, sizeof(addr), 5), 0);
        close(s);
        close(lis);

        peers::RefusedPort refused;
        s = socket(AF_INET, SOCK_STREAM, 0);
        errno = 0;
        EXPECT_EQ(b_connect_(s, (struct sockaddr *)&refused.addr, sizeof(refused.addr), 5), -1);
        EXPECT_EQ(errno, ECONNREFUSED);
        close(s);

        // The caller's alarm, handler and mask are as they were.
        unsigned left = alarm(0);
        EXPECT_GE(left, 27u);
        EXPECT_LE(left, 30u);
        struct sigaction act;
        sigaction(SIGALRM, nullptr, &act);
        EXPECT_EQ(act.sa_handler, countAlarm);
        sigprocmask(SIG_SETMASK, nullptr, &after);
        EXPECT_TRUE(sigismember(&after, SIGUSR1));
        EXPECT_FALSE(sigismember(&after, SIGUSR2));
        EXPECT_FALSE(sigismember(&after, SIGALRM));
    }));
}

TEST_F(SocketIO, SignalMasksAndAccept)
{
    sigset_t saved, mask, prev, now;
    sigprocmask(SIG_SETMASK, nullptr, &saved);
    EXPECT_EQ(blockSigs_(SIGUSR1, &mask, &prev), 0);
    sigprocmask(SIG_SETMASK, nullptr, &now);
    EXPECT_TRUE(sigismember(&now, SIGUSR2));
    EXPECT_TRUE(sigismember(&now, SIGALRM));
    for (int sig : {SIGUSR1, SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP, SIGFPE, SIGBUS, SIGSEGV, SIGPIPE, SIGTERM})
        EXPECT_FALSE(sigismember(&now, sig)) << sig;
    EXPECT_EQ(unblocksig(SIGUSR2), 0);
    sigprocmask(SIG_SETMASK, nullptr, &now);
    EXPECT_FALSE(sigismember(&now, SIGUSR2));
    sigprocmask(SIG_SETMASK, &saved, nullptr);

    struct sockaddr_in addr;
    int lis = peers::listenLoopback(4, &addr);
    int c = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(connect(c, (struct sockaddr *)&addr, sizeof(addr)), 0);
    struct sockaddr_storage from;
    socklen_t len = sizeof(from);
    int a = b_accept_(lis, (struct sockaddr *)&from, &len);
    EXPECT_GE(a, 0);
    sigprocmask(SIG_SETMASK, nullptr, &now);
    for (int sig = 1; sig < SIGRTMIN; sig++)
        EXPECT_EQ(sigismember(&now, sig), sigismember(&saved, sig)) << "the mask is restored: " << sig;
    close(a);
    close(c);
    close(lis);
}

} // namespace
