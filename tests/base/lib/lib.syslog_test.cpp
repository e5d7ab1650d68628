/*
 * Tests where log messages end up: in a file, on standard error or in the system log, with the
 * mask, line format, owner, fallback and rotation that go with them. The open calls choose the
 * destination, and each message then checks its file again, so a bad file diverts one message
 * without changing the setting. The library keeps this state in globals, which the fixture resets
 * around each test. Cases that need a private /dev/log or would change the process for good run in
 * a forked child.
 */
#include <gtest/gtest.h>
#include "zo.h"
#include "lib.syslog.h"
#include "lib.initenv.h"
#include "lib.param.h"
#include "test_support.h"
#include "peers/quiet.h"

#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <sched.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

using testsupport::readFile;
using testsupport::ScopedEnv;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

const char *kHost = "loghost";

// Every test starts from the state of a fresh process.
class LogOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        logmask = 0;
        log_dest = ZO_LOGDEST_SYSLOG;
        zo_closelog_ext();
        // The host name is part of every log file name, so it is fixed before a test opens a log.
        testsupport::setLocalHostName(kHost);
        // A line equal to the last one an earlier test logged would be held back.
        testsupport::spendLogRepeats();
    }
    // zoTmpDir_ may still name a directory of the test body that is already gone, so it must not
    // reach the next test. The rows set through setParam are cleared for the same reason.
    void TearDown() override
    {
        zo_closelog_ext();
        logmask = 0;
        log_dest = ZO_LOGDEST_SYSLOG;
        zoTmpDir_ = nullptr;
        setParam(GP_ZOR_LOGFILE_OWNER, nullptr);
        setParam(GP_VOQ_LOGFILE_OWNER, nullptr);
        setParam(GP_ZOR_ENABLE_VOQ, nullptr);
        testsupport::setLocalHostName("hostA.example.com");
    }
    // The row owns its text: the old value is freed, so a new one must come from the heap. A null
    // value clears the row.
    static void setParam(int row, const char *value)
    {
        free(genParams_[row].paramValue);
        genParams_[row].paramValue = value ? strdup(value) : nullptr;
    }
    TempDir dir_;
};

// Ident tozmek in directory d gives d/tozmek.log.loghost.
std::string logName(const std::string &dir, const char *ident, const char *kind = "log")
{
    return dir + "/" + ident + "." + kind + "." + kHost;
}

// The pieces of text that each end with sep.
std::vector<std::string> split(const std::string &text, char sep)
{
    std::vector<std::string> out;
    std::string cur;
    for (char c : text) {
        if (c == sep) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    // Text after the last separator is dropped: "a\nb" gives only "a". A log line without its
    // newline is therefore missing from the count.
    return out;
}

std::vector<std::string> fileLines(const std::string &path)
{
    return split(readFile(path), '\n');
}

mode_t modeOf(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

bool exists(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// A file line: date, pid, level, version and message.
::testing::AssertionResult isLine(const std::string &line, int level, const std::string &msg,
                                  pid_t pid = getpid())
{
    // The pattern must match the whole line. The message is only captured and then compared as
    // plain text, so characters special to a pattern do no harm in it. Lines written in a child
    // need the child's pid instead of the default.
    std::regex re("[A-Z][a-z]{2} [ 1-3]\\d \\d\\d:\\d\\d:\\d\\d \\d{4} " + std::to_string(pid) + " " +
                  std::to_string(level) + " 10\\.1 (.*)");
    std::smatch m;
    if (!std::regex_match(line, m, re))
        return ::testing::AssertionFailure() << "not a level " << level << " line: " << line;
    if (m[1] != msg)
        return ::testing::AssertionFailure() << "message " << m[1] << " != " << msg;
    return ::testing::AssertionSuccess();
}

// Runs body in a child process with a private mount namespace in which a
// datagram listener stands at /dev/log; returns the datagrams it received.
std::vector<std::string> withSyslog(const std::function<void()> &body, pid_t *child)
{
    TempDir out;
    std::string outFile = out.file("datagrams");
    // Empties the output buffers first, since the child gets a copy of them and could print it a
    // second time.
    fflush(nullptr);
    pid_t pid = peers::forkQuiet();
    if (pid == 0) {
        int sock = -1;
        struct sockaddr_un addr = {};
        addr.sun_family = AF_UNIX;
        snprintf(addr.sun_path, sizeof(addr.sun_path), "/dev/log");
        closelog();  // a connection left open would pass the private /dev/log
        // The order matters: the mounts are made private before tmpfs covers /dev, or the new
        // mount could spread to the namespace outside. Any failed step exits with 2, which the
        // parent reports.
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("none", "/dev", "tmpfs", 0, nullptr) != 0 ||
            (sock = socket(AF_UNIX, SOCK_DGRAM, 0)) < 0 ||
            bind(sock, (struct sockaddr *)&addr, sizeof(addr)) != 0)
            _exit(2);
        // The body runs in the child, so changes to captured variables never reach the caller.
        body();
        std::string all;
        char buf[65536];
        ssize_t n;
        // The datagrams waited in the socket's queue while the body ran, with nobody reading, so a
        // body must not send more than the queue holds. MSG_DONTWAIT ends the loop once the queue
        // is empty.
        while ((n = recv(sock, buf, sizeof(buf), MSG_DONTWAIT)) > 0) {
            all.append(buf, n);
            // A NUL ends each datagram, so split can part them even if a text contains a newline.
            all += '\0';
        }
        writeFile(outFile, all);
        // _exit skips the destructors, so the child's copy of out does not clean up the directory
        // the parent still has to read.
        _exit(0);
    }
    *child = pid;
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "syslog listener child failed";
    return split(readFile(outFile), '\0');
}

// A datagram of the system log: priority (daemon facility), ident, pid, text.
::testing::AssertionResult isGram(const std::string &gram, int level, const std::string &ident,
                                  const std::string &msg, pid_t pid)
{
    // The priority is facility and level in one number: LOG_DAEMON is 24, so LOG_ERR (3) gives 27.
    std::string want = "<" + std::to_string(LOG_DAEMON | level) + ">";
    if (gram.compare(0, want.size(), want) != 0)
        return ::testing::AssertionFailure() << "priority of " << gram << " is not " << want;
    // Only the start and the end are compared, because a time stamp stands between them. The
    // leading blank keeps a longer ident with the same ending from matching.
    std::string tail = " " + ident + "[" + std::to_string(pid) + "]: " + msg;
    if (gram.size() < tail.size() || gram.compare(gram.size() - tail.size(), tail.size(), tail) != 0)
        return ::testing::AssertionFailure() << gram << " does not end with" << tail;
    return ::testing::AssertionSuccess();
}

} // namespace

TEST_F(LogOutput, FileLinesFollowTheMask)
{
    zo_openlog("/opt/zor/bin/tozmek", dir_.path().c_str(), 0, "LOG_INFO");
    std::string path = logName(dir_.path(), "tozmek");
    EXPECT_EQ(getLogFile(), path);
    EXPECT_EQ(getLog_dest(), ZO_LOGDEST_FILE);
    // One bit for each level up to LOG_INFO (6): 2^7 - 1 = 127. LOG_DEBUG (7) would need the bit
    // worth 128, so that message is dropped below.
    EXPECT_EQ(logmask, 127);
    EXPECT_EQ(modeOf(path), 0644u);
    EXPECT_STREQ(LOG_VERSION, "10.1");

    // Set directly before the call, because %m is filled in from errno.
    errno = ENOENT;
    zo_syslog(LOG_ERR, "%s: open failed: %m", "reader");
    zo_syslog(LOG_DEBUG, "dropped");
    zo_syslog(LOG_INFO, "kept %d", 6);
    std::vector<std::string> got = fileLines(path);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(isLine(got[0], LOG_ERR, std::string("reader: open failed: ") + strerror(ENOENT)));
    EXPECT_TRUE(isLine(got[1], LOG_INFO, "kept 6"));

    // The file is not held open between messages: a removed file comes back.
    unlink(path.c_str());
    zo_syslog(LOG_ERR, "recreated");
    ASSERT_EQ(fileLines(path).size(), 1u);

    char p[ZO_LOGPATH_SIZE], ident[ZO_LOGIDENT_SIZE], d[ZO_LOGPATH_SIZE];
    int size = -1, copies = -1;
    EXPECT_EQ(_zo_getSysLogInfo(p, ident, d, &size, &copies), 0);
    EXPECT_EQ(std::string(p), path);
    EXPECT_STREQ(ident, "tozmek");
    EXPECT_EQ(std::string(d), dir_.path());
    EXPECT_EQ(size, 0);
    EXPECT_EQ(copies, 0);
}

TEST_F(LogOutput, ModesIdentsAndComplaint)
{
    // Debug masks and the ident "sorv" share the main log with everybody.
    zo_openlog("sorv", dir_.path().c_str(), 0, nullptr);
    EXPECT_EQ(modeOf(logName(dir_.path(), "sorv")), 0666u);
    zo_openlog("a/b/verylongidentname", dir_.path().c_str(), 0, "LOG_DEBUG2");
    std::string path = logName(dir_.path(), "verylongidentname");
    EXPECT_EQ(modeOf(path), 0666u);
    char ident[ZO_LOGIDENT_SIZE];
    _zo_getSysLogInfo(nullptr, ident, nullptr, nullptr, nullptr);
    // The reported ident is cut to nine characters, while the file name keeps the full one.
    EXPECT_STREQ(ident, "verylongi");

    // A mask name that is not accepted still opens the log and is reported.
    zo_openlog_version("cmd", dir_.path().c_str(), 0, "LOG_LOUD", "9.9");
    // The fallback mask covers levels 0 to 4, up to LOG_WARNING: 2^5 - 1 = 31. The complaint
    // itself has level 3 and passes it.
    EXPECT_EQ(logmask, 31);
    std::vector<std::string> got = fileLines(logName(dir_.path(), "cmd"));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NE(got[0].find(" 3 9.9 Invalid log mask LOG_LOUD defined in the "), std::string::npos) << got[0];
    LOG_VERSION = "3.4.0";
}

TEST_F(LogOutput, StandardErrorDestination)
{
    zo_openlog("tarvo", dir_.path().c_str(), 1, "LOG_DEBUG");
    EXPECT_EQ(getLog_dest(), ZO_LOGDEST_STDERR);
    EXPECT_STREQ(getLogFile(), "");
    // The query log keeps its own file while the main log is on stderr.
    zo_openquerylog("tarvo", dir_.path().c_str(), 0, "LOG_DEBUG");
    setLog_dest(ZO_LOGDEST_STDERR);

    TempDir capDir;
    std::string capPath = capDir.file("err");
    // Earlier output is flushed to the real descriptor 2, and the flush after the messages sends
    // theirs to the capture file before 2 is put back.
    fflush(stderr);
    int saved = dup(2);
    int fd = open(capPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 2);
    close(fd);
    zo_syslog(LOG_DEBUG, "to stderr");
    zo_syslog(LOG_DEBUG1, "dropped");
    zo_querylog(LOG_INFO, "query %d", 1);
    fflush(stderr);
    dup2(saved, 2);
    close(saved);

    std::vector<std::string> got = fileLines(capPath);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(isLine(got[0], LOG_DEBUG, "to stderr"));
    std::vector<std::string> q = fileLines(logName(dir_.path(), "tarvo", "querylog"));
    ASSERT_EQ(q.size(), 1u);
    // A query line has no pid, level or version, and its message is followed by a blank.
    EXPECT_TRUE(std::regex_match(q[0], std::regex("[A-Z][a-z]{2} [ 1-3]\\d [0-9:]{8} \\d{4} query 1 "))) << q[0];
}

TEST_F(LogOutput, PerformanceLogHasItsOwnFile)
{
    zo_openperflog("/x/mbd", dir_.path().c_str(), 0, "LOG_INFO");
    std::string path = logName(dir_.path(), "mbd", "perflog");
    EXPECT_EQ(modeOf(path), 0644u);
    zo_perflog(LOG_INFO, "L%d %s", 1, "timed");
    std::vector<std::string> got = fileLines(path);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(isLine(got[0], LOG_INFO, "L1 timed"));
    // getLogFile reports the main log only, which was not opened here.
    EXPECT_STREQ(getLogFile(), "");
}

TEST_F(LogOutput, UnusableFilesAreNeverWritten)
{
    // Each case puts something at the log path before the open. target starts empty, so a write
    // through a link would show, and the missing file behind the dangling link must not come into
    // being.
    TempDir other;
    std::string target = other.file("target");
    writeFile(target, "");
    struct {
        const char *what;
        std::function<void(const std::string &)> make;
    } cases[] = {
        {"symlink", [&](const std::string &p) { ASSERT_EQ(symlink(target.c_str(), p.c_str()), 0); }},
        {"dangling symlink", [&](const std::string &p) { ASSERT_EQ(symlink(other.file("none").c_str(), p.c_str()), 0); }},
        {"directory", [](const std::string &p) { ASSERT_EQ(mkdir(p.c_str(), 0755), 0); }},
        {"two links", [&](const std::string &p) { ASSERT_EQ(link(target.c_str(), p.c_str()), 0); }},
    };
    for (auto &c : cases) {
        TempDir d;
        std::string path = logName(d.path(), "tozmek");
        c.make(path);
        zo_openlog("tozmek", d.path().c_str(), 0, "LOG_INFO");
        EXPECT_STREQ(getLogFile(), "") << c.what;
        EXPECT_EQ(getLog_dest(), ZO_LOGDEST_SYSLOG) << c.what;
        EXPECT_EQ(readFile(target), "") << c.what;
        EXPECT_FALSE(exists(other.file("none"))) << c.what;
    }

    // A file swapped for a link after opening diverts only the message.
    zo_openlog("tozmek", dir_.path().c_str(), 0, "LOG_INFO");
    std::string path = logName(dir_.path(), "tozmek");
    ASSERT_EQ(getLogFile(), path);
    unlink(path.c_str());
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
    pid_t child;
    // The file is examined again for each message, so this one goes to the system log while the
    // setting stays on the path.
    std::vector<std::string> grams = withSyslog([] { zo_syslog(LOG_ERR, "diverted"); }, &child);
    ASSERT_EQ(grams.size(), 1u);
    EXPECT_TRUE(isGram(grams[0], LOG_ERR, "tozmek", "diverted", child));
    EXPECT_EQ(readFile(target), "");
    EXPECT_EQ(getLogFile(), path);
}

TEST_F(LogOutput, TemporaryDirectoryWhenTheDirectoryCannotBeExamined)
{
    // A log directory below a regular file cannot be searched.
    std::string notDir = dir_.write("plainfile", "");
    TempDir tmp;
    zoTmpDir_ = tmp.path().c_str();
    zo_openlog("tozmek", notDir.c_str(), 0, "LOG_INFO");
    std::string path = logName(tmp.path(), "tozmek");
    EXPECT_EQ(getLogFile(), path);
    EXPECT_EQ(getLog_dest(), ZO_LOGDEST_FILE);
    EXPECT_EQ(modeOf(path), 0644u);
    char d[ZO_LOGPATH_SIZE];
    _zo_getSysLogInfo(nullptr, nullptr, d, nullptr, nullptr);
    EXPECT_EQ(std::string(d), tmp.path());
    zo_syslog(LOG_WARNING, "in tmp");
    EXPECT_EQ(fileLines(path).size(), 1u);

    // No directory, no host name, or an over-long directory: system log.
    zo_openlog("tozmek", "", 0, "LOG_INFO");
    EXPECT_STREQ(getLogFile(), "");
    testsupport::expectInChild([this] {
        ASSERT_TRUE(testsupport::noLocalHostName());
        zo_openlog("tozmek", dir_.path().c_str(), 0, "LOG_INFO");
        EXPECT_STREQ(getLogFile(), "");
    });
    zo_openlog("first", dir_.path().c_str(), 0, "LOG_ERR");
    std::string longDir(1100, 'd');
    zo_openlog("second", longDir.c_str(), 0, "LOG_DEBUG");
    EXPECT_STREQ(getLogFile(), "");
    EXPECT_EQ(getLog_dest(), ZO_LOGDEST_SYSLOG);
    // Still the mask of the first open: 2^4 - 1 = 15 for LOG_ERR (3). A directory that is too long
    // drops the file but leaves mask and ident as they were.
    EXPECT_EQ(logmask, 15);
    char ident[ZO_LOGIDENT_SIZE];
    _zo_getSysLogInfo(nullptr, ident, nullptr, nullptr, nullptr);
    EXPECT_STREQ(ident, "first");
}

TEST_F(LogOutput, RootGivesNewFilesToTheAdministrator)
{
    if (getuid() != 0)
        GTEST_SKIP() << "needs root";
    struct passwd *nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    // Copied at once, because getpwnam returns static storage that a later lookup may overwrite.
    uid_t nobodyUid = nobody->pw_uid;
    gid_t nobodyGid = nobody->pw_gid;

    // Named owner first.
    setParam(GP_ZOR_LOGFILE_OWNER, "nobody");
    zo_openlog("tozmek", dir_.path().c_str(), 0, "LOG_INFO");
    struct stat st;
    ASSERT_EQ(lstat(logName(dir_.path(), "tozmek").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, nobodyUid);
    EXPECT_EQ(st.st_gid, nobodyGid);

    // Else the owner of voq.conf, then of zor.conf.
    setParam(GP_ZOR_LOGFILE_OWNER, nullptr);
    TempDir voqDir, zorDir;
    ScopedEnv voq("VOQ_CONFDIR", voqDir.path().c_str());
    ScopedEnv zor("ZOR_ENVDIR", zorDir.path().c_str());
    std::string zorConf = zorDir.write("zor.conf", "");
    // No voq.conf exists yet, so the owner of zor.conf is used until that file is written below.
    ASSERT_EQ(chown(zorConf.c_str(), nobodyUid, nobodyGid), 0);
    uid_t uid = 0;
    gid_t gid = 0;
    ASSERT_EQ(getAdminID(&uid, &gid), 0);
    EXPECT_EQ(uid, nobodyUid);
    std::string voqConf = voqDir.write("voq.conf", "");
    ASSERT_EQ(chown(voqConf.c_str(), 1, 1), 0);
    ASSERT_EQ(getAdminID_r(&uid, &gid), 0);
    EXPECT_EQ(uid, 1u);
    // With the parameter at N, voq.conf is passed over although it still exists.
    setParam(GP_ZOR_ENABLE_VOQ, "N");
    ASSERT_EQ(getAdminID_r(&uid, &gid), 0);
    EXPECT_EQ(uid, nobodyUid);

    // A file written to as a message creates it gets the same owner.
    zo_openlog("cmd", dir_.path().c_str(), 0, "LOG_INFO");
    std::string path = logName(dir_.path(), "cmd");
    unlink(path.c_str());
    zo_syslog(LOG_ERR, "created by a message");
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, nobodyUid);

    unlink(zorConf.c_str());
    EXPECT_EQ(getAdminID_r(&uid, &gid), -1);
    std::string longDir(1100, 'x');
    ScopedEnv tooLong("ZOR_ENVDIR", longDir.c_str());
    EXPECT_EQ(getAdminID_r(&uid, &gid), -1);
}

TEST_F(LogOutput, RotationMovesCopiesAndKeepsTheTriggeringLine)
{
    // Rotation, once set, stays on for the process: it runs in a child.
    testsupport::expectInChild([&] {
        zo_openlog("tozmek", dir_.path().c_str(), 0, "LOG_INFO");
        std::string path = logName(dir_.path(), "tozmek");
        zo_setlogRotation(1, 3);
        zo_setlogRotation(0, 5);    // ignored: both must be at least 1
        int size = 0, copies = 0;
        _zo_getSysLogInfo(nullptr, nullptr, nullptr, &size, &copies);
        EXPECT_EQ(size, 1);
        EXPECT_EQ(copies, 3);

        sleep(1);   // the rotation check runs at most once a second
        // 2 << 20 bytes are 2 MiB, enough to go over the limit of size 1.
        writeFile(path, std::string(2 << 20, 'x'));
        writeFile(path + ".1", "one");
        writeFile(path + ".2", "two");
        writeFile(path + ".3", "three");
        zo_syslog(LOG_ERR, "trigger");
        EXPECT_FALSE(exists(path));
        // Each copy moves up one number and "three" falls out, since only 3 copies are kept.
        EXPECT_EQ(readFile(path + ".3"), "two");
        EXPECT_EQ(readFile(path + ".2"), "one");
        std::string rotated = readFile(path + ".1");
        // The line was written before the move, so it lies in .1 behind the 2 MiB of x, where the
        // search starts. No new file exists until the next message.
        EXPECT_NE(rotated.find(" 3 10.1 trigger\n", 2 << 20), std::string::npos);
        zo_syslog(LOG_ERR, "next");
        ASSERT_EQ(fileLines(path).size(), 1u);

        time_t checked = 0;
        // A missing file is no error, and the time of the check is stored all the same.
        EXPECT_EQ(zo_rotatelog_r(dir_.file("missing").c_str(), 1, 3, nullptr, nullptr, &checked), 0);
        EXPECT_NE(checked, 0);
        EXPECT_EQ(zo_rotatelog_r(path.c_str(), 1, 3, nullptr, nullptr, nullptr), 0);
        EXPECT_TRUE(exists(path));  // small: stays
    });
}

TEST_F(LogOutput, ClosingAndSwitching)
{
    zo_openlog("sorv", dir_.path().c_str(), 0, "LOG_INFO");
    std::string path = logName(dir_.path(), "sorv");
    EXPECT_EQ(modeOf(path), 0666u);
    // 0 leaves the destination alone; 1 narrows the file from 0666 to 0644 and switches to the
    // system log.
    zo_changeSorvLog(0);
    EXPECT_EQ(getLog_dest(), ZO_LOGDEST_FILE);
    zo_changeSorvLog(1);
    EXPECT_EQ(modeOf(path), 0644u);
    EXPECT_EQ(getLog_dest(), ZO_LOGDEST_SYSLOG);

    EXPECT_EQ(std::string(setLogFile(path.c_str())), path);
    zo_closelog_ext();
    EXPECT_STREQ(getLogFile(), "");
    std::string huge(3000, 'p');
    // A longer path is cut to 1023 characters, which with the NUL fill 1024 bytes.
    EXPECT_EQ(strlen(setLogFile(huge.c_str())), 1023u);
}

TEST_F(LogOutput, SystemLogGetsIdentAndPriority)
{
    pid_t child;
    std::vector<std::string> grams = withSyslog([] {
        zo_syslog(LOG_ERR, "before any open");              // dropped: empty mask
        // An empty directory selects the system log, and the ident keeps its full length there.
        zo_openlog("/usr/sbin/longdaemonname", "", 0, "LOG_DEBUG3");
        errno = EACCES;
        zo_syslog(LOG_ERR, "opened %m");
        zo_syslog(LOG_DEBUG2, "deep");                      // sent as LOG_DEBUG
        for (int i = 0; i < 12; i++)
            zo_syslog(LOG_WARNING, "same");                 // first and twelfth
        zo_syslog(LOG_INFO, "other");
    }, &child);
    ASSERT_EQ(grams.size(), 5u);
    EXPECT_TRUE(isGram(grams[0], LOG_ERR, "longdaemonname", std::string("opened ") + strerror(EACCES), child));
    EXPECT_TRUE(isGram(grams[1], LOG_DEBUG, "longdaemonname", "deep", child));
    EXPECT_TRUE(isGram(grams[2], LOG_WARNING, "longdaemonname", "same", child));
    EXPECT_TRUE(isGram(grams[3], LOG_WARNING, "longdaemonname", "same", child));
    EXPECT_TRUE(isGram(grams[4], LOG_INFO, "longdaemonname", "other", child));
}

// Identical system-log texts are sent once, then every eleventh time.
TEST_F(LogOutput, SystemLogRepeatLimit)
{
    // The sent count is 1 + (messages - 1) / 11 in whole numbers: 11 messages give 1 + 0 = 1, 12
    // give 1 + 1 = 2 and 23 give 1 + 2 = 3.
    static const struct {
        int messages;
        int sent;
    } runs[] = {{9, 1}, {10, 1}, {11, 1}, {12, 2}, {22, 2}, {23, 3}};
    pid_t child;
    std::vector<std::string> grams = withSyslog([] {
        zo_openlog("repeats", "", 0, "LOG_DEBUG");
        // Each run has its own text, so the repeat count starts afresh with it.
        for (const auto &r : runs)
            for (int i = 0; i < r.messages; i++)
                zo_syslog(LOG_ERR, "run of %d", r.messages);
    }, &child);
    for (const auto &r : runs) {
        std::string text = "run of " + std::to_string(r.messages);
        int sent = 0;
        for (const std::string &g : grams)
            sent += isGram(g, LOG_ERR, "repeats", text, child) ? 1 : 0;
        EXPECT_EQ(sent, r.sent) << r.messages << " messages";
    }
}

TEST_F(LogOutput, UnusableFileAtWriteFallsBackWithTheShortIdent)
{
    std::string dir = dir_.path();
    pid_t child;
    std::vector<std::string> grams = withSyslog([dir] {
        zo_openlog("longdaemonname", dir.c_str(), 0, "LOG_INFO");
        std::string path = getLogFile();
        unlink(path.c_str());
        // A directory cannot be opened for writing, so the message goes to the system log. There
        // the ident is the nine-character form, unlike the full one used when the log was opened
        // without a file.
        mkdir(path.c_str(), 0755);
        zo_syslog(LOG_NOTICE, "first");
        rmdir(path.c_str());
        zo_syslog(LOG_NOTICE, "back to the file");
    }, &child);
    ASSERT_EQ(grams.size(), 1u);
    EXPECT_TRUE(isGram(grams[0], LOG_NOTICE, "longdaemo", "first", child));
    std::vector<std::string> got = fileLines(logName(dir, "longdaemonname"));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(isLine(got[0], LOG_NOTICE, "back to the file", child));
}

TEST_F(LogOutput, TemporaryDirectoryWhenTheFileCannotBeCreated)
{
    // The log directory is read-only inside the child's own mount namespace.
    std::string dir = dir_.path();
    TempDir tmp, out;
    std::string tmpPath = tmp.path(), result = out.file("result");
    pid_t child;
    withSyslog([&] {
        // A bind mount of the directory on itself makes it a mount of its own, which the second
        // call can then set read-only; the flag would have no effect on the first call. Unlike
        // permission bits, this stops root too.
        if (mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            _exit(3);
        zoTmpDir_ = tmpPath.c_str();
        zo_openlog("tozmek", dir.c_str(), 0, "LOG_INFO");
        char d[ZO_LOGPATH_SIZE];
        _zo_getSysLogInfo(nullptr, nullptr, d, nullptr, nullptr);
        zo_syslog(LOG_ERR, "created in tmp");
        // Written outside the read-only directory, and to a file because the child's globals are
        // lost when it ends.
        writeFile(result, std::string(getLogFile()) + "\n" + d + "\n" + std::to_string(getLog_dest()) + "\n");
    }, &child);
    std::vector<std::string> got = fileLines(result);
    ASSERT_EQ(got.size(), 3u);
    std::string path = logName(tmpPath, "tozmek");
    EXPECT_EQ(got[0], path);
    EXPECT_EQ(got[1], tmpPath);
    EXPECT_EQ(got[2], std::to_string(ZO_LOGDEST_FILE));
    EXPECT_EQ(modeOf(path), 0644u);
    std::vector<std::string> lines = fileLines(path);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(isLine(lines[0], LOG_ERR, "created in tmp", child));
    EXPECT_FALSE(exists(logName(dir, "tozmek")));
}
