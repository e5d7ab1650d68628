// Helpers shared by the tests: temporary directories, files and commands.
#ifndef TEST_SUPPORT_H
#define TEST_SUPPORT_H

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// A fresh directory under $TMPDIR, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::string &path() const { return path_; }
    std::string file(const std::string &name) const { return path_ + "/" + name; }
    // Writes text to name inside the directory and returns the full path.
    std::string write(const std::string &name, const std::string &text) const;
private:
    std::string path_;
};

std::string readFile(const std::string &path);
void writeFile(const std::string &path, const std::string &text);

// Runs a shell command; returns its standard output. status receives the
// wait status when given.
std::string run(const std::string &cmd, int *status = nullptr);

// Bytes as lower-case hexadecimal, two digits each.
std::string hexBytes(const unsigned char *p, size_t n);

// Quotes a text for the shell.
std::string shellQuote(const std::string &s);

// Sets or unsets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const char *value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;
private:
    std::string name_;
    std::string old_;
    bool had_;
};

// The log line writer holds back a line equal to the one before it and
// reports the count with the next different line, for the whole process:
// this writes a line of its own where nobody reads it, so that the next
// line is written whatever an earlier test logged last.
void spendLogRepeats();

// Sends the library's log to standard error at every level while the
// object lives; text() ends the capture and returns what was written.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;
    std::string text();
private:
    int savedMask_;
    int savedDest_;
    bool capturing_;
};

// Runs fn in a forked child, for code whose state is set once per process;
// true when the child's assertions all held (their messages print there).
bool passesInChild(const std::function<void()> &fn);
// The same as an expectation of the calling test.
void expectInChild(const std::function<void()> &fn);

// Runs fn in a forked child that has the process id pid (2 or more) in a
// pid namespace of its own, whose first process only waits for it; true
// when the child's assertions all held. Needs root.
bool passesAsPid(pid_t pid, const std::function<void()> &fn);

// Moves the calling process (a child of passesInChild) into a network
// namespace of its own with the loopback interface up, so that it may use
// fixed ports, privileged ones included, without meeting other tests.
// False when that is not possible (not root, no namespaces).
bool enterPrivateNetwork();

// Tests that must see their own files in /etc (zor.conf, the sudoers file,
// hosts) run again in a private mount namespace where /etc is an overlay
// whose changes vanish with it; the machine's /etc is never touched.
// inPrivateEtc() is true inside; rerunInPrivateEtc() runs the current test
// there and returns true when it passed.
bool inPrivateEtc();
bool rerunInPrivateEtc();
// The two together: true inside; outside, runs the test there, expects it
// to pass and gives false (the caller then returns at once).
bool privateEtcOrRerun();
// Inside the private /etc and a private network: a name server on
// 127.0.0.53 that reads and never answers, which /etc/resolv.conf names
// and the hosts lookups reach after the files. Its socket, or -1.
int silentNameServer();

// Moves the calling process (a forked child) into a network namespace of
// its own whose loopback is up and also holds the IPv6 address; false when
// that cannot be done here.
bool ownNetworkWithIPv6(const char *address);

// The local host's name as the libraries see it: the virtual host name,
// which every test binary starts with as "hostA.example.com" so that no
// test depends on this machine's name (NULL unsets it). noLocalHostName()
// makes a forked child's own host name empty, so that the local host
// cannot be named at all; false when that cannot be done here.
void setLocalHostName(const char *name);
bool noLocalHostName();

// What the host-name cache logs while fn runs (its log hook is the
// library's again afterwards), and its settings line.
std::vector<std::string> hostCacheLog(const std::function<void()> &fn);
std::string hostCacheSettings();

// Tests of state that a process sets up once (a forked child inherits it
// from whatever ran before) need a process of their own. runsAlone() is
// true when the current test is the only one this process runs;
// rerunAlone() runs it again in a fresh process and returns true when it
// passed there. Use: if (!runsAlone()) { EXPECT_TRUE(rerunAlone()); return; }
bool runsAlone();
bool rerunAlone();

} // namespace testsupport

#endif
