// Helpers shared by the tests: temporary directories, files and commands.
#include "test_support.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <errno.h>
#include <sched.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "zo.h"
#include "peers/quiet.h"

void ns_setSyslogFuncPointer(void (*hook)(int, const char *));
void ns_logIPv6Options(void);
void ns_setLogClass(int mask);

namespace testsupport {

// The directories alive in this process and the process that made each. A
// forked child whose tested code ends it through exit() runs no destructor
// of its stack: at exit it removes the directories it made itself, and
// leaves those of its parent, which the parent still uses, alone.
namespace {
struct LiveDir {
    const TempDir *dir;
    pid_t maker;
};
std::mutex liveLock;
std::vector<LiveDir> &liveDirs()
{
    static std::vector<LiveDir> *dirs = new std::vector<LiveDir>;  // outlives every destructor
    return *dirs;
}
void removeOwnLiveDirs()
{
    std::lock_guard<std::mutex> hold(liveLock);
    for (const LiveDir &d : liveDirs()) {
        std::error_code ec;
        if (d.maker == getpid())
            std::filesystem::remove_all(d.dir->path(), ec);
    }
    liveDirs().clear();
}
} // namespace

TempDir::TempDir()
{
    const char *base = getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/zotest.XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = buf.data();
    static const bool atExit = atexit(removeOwnLiveDirs) == 0;
    (void)atExit;
    std::lock_guard<std::mutex> hold(liveLock);
    liveDirs().push_back({this, getpid()});
}

TempDir::~TempDir()
{
    {
        std::lock_guard<std::mutex> hold(liveLock);
        std::vector<LiveDir> &dirs = liveDirs();
        for (size_t i = dirs.size(); i-- > 0;) {
            if (dirs[i].dir == this) {
                dirs.erase(dirs.begin() + (long)i);
                break;
            }
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::write(const std::string &name, const std::string &text) const
{
    std::string p = file(name);
    writeFile(p, text);
    return p;
}

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// The test framework's sharding variables of a shuffled whole-binary run
// (tests/scripts/shuffled.sh) would make a test binary that a test starts
// run only its own shard of what it is asked to run.
static const char *const SHARD_VARIABLES[] = {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE"};

std::string run(const std::string &cmd, int *status)
{
    std::string out;
    std::string unsharded = "unset";
    for (const char *v : SHARD_VARIABLES)
        unsharded += std::string(" ") + v;
    FILE *p = popen((unsharded + "; " + cmd).c_str(), "r");
    if (!p)
        throw std::runtime_error("popen failed");
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    int st = pclose(p);
    if (status)
        *status = st;
    return out;
}

std::string hexBytes(const unsigned char *p, size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; i++) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 0xf];
    }
    return s;
}

std::string shellQuote(const std::string &s)
{
    std::string q = "'";
    for (char c : s) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

ScopedEnv::ScopedEnv(const char *name, const char *value) : name_(name)
{
    const char *o = getenv(name);
    had_ = o != nullptr;
    if (o)
        old_ = o;
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

ScopedEnv::~ScopedEnv()
{
    if (had_)
        setenv(name_.c_str(), old_.c_str(), 1);
    else
        unsetenv(name_.c_str());
}

bool passesInChild(const std::function<void()> &fn)
{
    fflush(stdout);
    fflush(stderr);
    pid_t pid = peers::forkQuiet();
    if (pid < 0)
        return false;
    if (pid == 0) {
        // Only the child's own results count: the test may have failed in
        // the parent before the fork.
        const ::testing::TestResult *result =
            ::testing::UnitTest::GetInstance()->current_test_info()->result();
        int before = result->total_part_count();
        // An exception must end the child here: let through, it would reach
        // the test framework, which would go on to run the rest of the
        // binary in the child too.
        try {
            fn();
        } catch (const std::exception &e) {
            fprintf(stderr, "the child's part of the test threw: %s\n", e.what());
            fflush(stderr);
            _exit(1);
        } catch (...) {
            fprintf(stderr, "the child's part of the test threw\n");
            fflush(stderr);
            _exit(1);
        }
        fflush(stdout);
        bool failed = false;
        for (int i = before; i < result->total_part_count(); i++)
            failed = failed || result->GetTestPartResult(i).failed();
        _exit(failed ? 1 : 0);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void expectInChild(const std::function<void()> &fn)
{
    EXPECT_TRUE(passesInChild(fn)) << "the child's failures are printed above";
}

bool passesAsPid(pid_t pid, const std::function<void()> &fn)
{
    return passesInChild([&] {
        ASSERT_EQ(unshare(CLONE_NEWPID), 0) << strerror(errno);
        // The namespace's first process names the pid its next child gets.
        EXPECT_TRUE(passesInChild([&] {
            ASSERT_EQ(getpid(), 1);
            if (pid > 2)
                writeFile("/proc/sys/kernel/ns_last_pid", std::to_string(pid - 1));
            EXPECT_TRUE(passesInChild([&] {
                ASSERT_EQ(getpid(), pid);
                fn();
            }));
        }));
    });
}

static const char PRIVATE_ETC_ENV[] = "ZO_TEST_PRIVATE_ETC";

bool inPrivateEtc()
{
    return getenv(PRIVATE_ETC_ENV) != nullptr;
}

// Runs the current test by itself in a fresh copy of this binary; wrap
// turns the shell command that does it into the one that is run.
static bool rerunCurrentTest(const std::function<std::string(const std::string &)> &wrap)
{
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (n <= 0)
        return false;
    self[n] = '\0';
    std::string command = "exec " + shellQuote(self) + " --gtest_filter=" + shellQuote(name) + " 2>&1";
    int status = 0;
    std::string out = run(wrap(command), &status);
    // A filter that matches nothing also exits 0: the one test must have run.
    bool passed = WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
        out.find("[  PASSED  ] 1 test.") != std::string::npos;
    if (!passed)
        fprintf(stderr, "%s", out.c_str());
    return passed;
}

// The kernel's request record for an IPv6 interface address.
struct ipv6InterfaceAddress {
    struct in6_addr addr;
    uint32_t prefixLen;
    int ifIndex;
};

bool enterPrivateNetwork()
{
    if (unshare(CLONE_NEWNET) != 0)
        return false;
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    if (s < 0)
        return false;
    struct ifreq ifr;
    memset(&ifr, 0, sizeof(ifr));
    snprintf(ifr.ifr_name, sizeof(ifr.ifr_name), "lo");
    bool ok = ioctl(s, SIOCGIFFLAGS, &ifr) == 0;
    ifr.ifr_flags |= IFF_UP | IFF_RUNNING;
    ok = ok && ioctl(s, SIOCSIFFLAGS, &ifr) == 0;
    close(s);
    return ok;
}

bool ownNetworkWithIPv6(const char *address)
{
    if (!enterPrivateNetwork())
        return false;
    int s6 = socket(AF_INET6, SOCK_DGRAM, 0);
    if (s6 < 0)
        return false;
    ipv6InterfaceAddress req;
    memset(&req, 0, sizeof(req));
    req.prefixLen = 128;
    req.ifIndex = (int)if_nametoindex("lo");
    bool ok = inet_pton(AF_INET6, address, &req.addr) == 1 && ioctl(s6, SIOCSIFADDR, &req) == 0;
    close(s6);
    if (!ok)
        return false;
    // The kernel clears the new address's tentative mark from a work queue,
    // so on a busy machine a bind can fail for a while after the ioctl.
    struct sockaddr_in6 sa;
    memset(&sa, 0, sizeof(sa));
    sa.sin6_family = AF_INET6;
    memcpy(&sa.sin6_addr, &req.addr, sizeof(sa.sin6_addr));
    for (int tries = 0; tries < 300; tries++) {
        int b = socket(AF_INET6, SOCK_DGRAM, 0);
        if (b < 0)
            return false;
        bool bound = bind(b, (struct sockaddr *)&sa, sizeof(sa)) == 0;
        close(b);
        if (bound)
            return true;
        usleep(10000);
    }
    return false;
}

bool rerunInPrivateEtc()
{
    TempDir layers;
    std::string upper = layers.file("upper"), work = layers.file("work");
    // -n: mount(8) would otherwise note the mount in /run/mount, which is
    // the machine's, for good.
    std::string script = "mkdir -p " + shellQuote(upper) + " " + shellQuote(work) +
        " && mount -n -t overlay overlay -o lowerdir=/etc,upperdir=" + upper + ",workdir=" + work +
        " /etc && " + PRIVATE_ETC_ENV + "=1 ";
    return rerunCurrentTest([&](const std::string &command) {
        return "unshare -m sh -c " + shellQuote(script + command);
    });
}

bool privateEtcOrRerun()
{
    if (inPrivateEtc())
        return true;
    EXPECT_TRUE(rerunInPrivateEtc());
    return false;
}

int silentNameServer()
{
    int dns = socket(AF_INET, SOCK_DGRAM, 0);
    struct sockaddr_in at;
    memset(&at, 0, sizeof(at));
    at.sin_family = AF_INET;
    at.sin_port = htons(53);
    inet_pton(AF_INET, "127.0.0.53", &at.sin_addr);
    if (dns < 0 || bind(dns, (struct sockaddr *)&at, sizeof(at)) != 0) {
        if (dns >= 0)
            close(dns);
        return -1;
    }
    writeFile("/etc/resolv.conf", "nameserver 127.0.0.53\noptions timeout:5 attempts:1\n");
    writeFile("/etc/nsswitch.conf", "hosts: files dns\n");
    return dns;
}

bool runsAlone()
{
    return ::testing::UnitTest::GetInstance()->test_to_run_count() == 1 &&
        GTEST_FLAG_GET(repeat) == 1;
}

bool rerunAlone()
{
    return rerunCurrentTest([](const std::string &command) { return command; });
}

void setLocalHostName(const char *name)
{
    if (name != nullptr)
        setenv("VIRTUAL_HOSTNAME", name, 1);
    else
        unsetenv("VIRTUAL_HOSTNAME");
}

namespace {
const bool localNameSet = (setenv("VIRTUAL_HOSTNAME", "hostA.example.com", 0), true);
std::vector<std::string> *logSink = nullptr;
void captureLine(int, const char *text)
{
    if (logSink != nullptr)
        logSink->push_back(text);
}
} // namespace

bool noLocalHostName()
{
    (void)localNameSet;
    unsetenv("VIRTUAL_HOSTNAME");
    return unshare(CLONE_NEWUTS) == 0 && sethostname("", 0) == 0;
}

std::vector<std::string> hostCacheLog(const std::function<void()> &fn)
{
    std::vector<std::string> lines;
    logSink = &lines;
    ns_setSyslogFuncPointer(captureLine);
    fn();
    ns_setSyslogFuncPointer(dnscache_syslog);
    logSink = nullptr;
    return lines;
}

std::string hostCacheSettings()
{
    std::vector<std::string> lines = hostCacheLog([] {
        ns_setLogClass(LC_TRACE);
        ns_logIPv6Options();
        ns_setLogClass(logclass);
    });
    return lines.empty() ? std::string() : lines[0];
}

void spendLogRepeats()
{
    static int n;
    FILE *sink = fopen("/dev/null", "w");
    if (sink == nullptr)
        return;
    zo_errlog(sink, "testsupport: earlier log lines end here (%d)", ++n);
    fclose(sink);
}

LogCapture::LogCapture() : savedMask_(logmask), savedDest_(log_dest), capturing_(true)
{
    logmask = 0x7ff;
    log_dest = ZO_LOGDEST_STDERR;
    spendLogRepeats();
    testing::internal::CaptureStderr();
}

LogCapture::~LogCapture()
{
    if (capturing_)
        text();
}

std::string LogCapture::text()
{
    logmask = savedMask_;
    log_dest = savedDest_;
    capturing_ = false;
    return testing::internal::GetCapturedStderr();
}

} // namespace testsupport
