/*
 * Tests the error-text and log-line functions of lib.err.h by comparing their output with texts
 * written out here or taken from other programs. One group sets globals such as zoerrno, errno and
 * masterVornDown, then checks the message that comes back or goes to standard error. The other
 * group, built on the LogLines fixture, sends lines into memory streams and checks their fields,
 * the counting of repeats and the estimator field. The log writers keep state from one call to the
 * next, so the fixture resets it around each test, and the clock can be moved by setting fakeNow.
 */
#include <gtest/gtest.h>
#include "zo.h"
#include "lib.err.h"
#include "test_support.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

using testsupport::run;
using testsupport::TempDir;

// This file replaces libc's time() for the whole test binary: the log
// writers take the line time from it, and tests set the clock instead of
// waiting. While fakeNow is 0 it is the real clock.
static time_t fakeNow = 0;
extern "C" time_t time(time_t *out)
{
    // The real time has to come from clock_gettime, since a call to time() here would come
    // straight back into this function.
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    // Zero means "not faked", so the epoch itself can't be used as a test time.
    time_t now = fakeNow != 0 ? fakeNow : ts.tv_sec;
    if (out)
        *out = now;
    return now;
}

namespace {

// Captures what is written to standard error while the object lives.
class StderrCapture {
public:
    // path_ is built from dir_, so dir_ must stay declared before it; members are initialised in
    // declaration order.
    StderrCapture() : path_(dir_.file("stderr"))
    {
        // Text buffered before the capture is pushed out first, or it would end up in the capture
        // file.
        fflush(stderr);
        saved_ = dup(2);
        int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Redirecting descriptor 2 itself catches output written through the stderr stream as well
        // as direct writes to the descriptor. Descriptor 2 keeps the file open, so fd can be
        // closed right after.
        dup2(fd, 2);
        close(fd);
    }
    ~StderrCapture() { restore(); }
    // Reading the text ends the capture: standard error is put back first, so later output is not
    // recorded, and a second call reads the same file again.
    std::string text()
    {
        restore();
        return testsupport::readFile(path_);
    }
private:
    // Runs from both text() and the destructor. saved_ is -1 once the old descriptor is back,
    // which makes the second run do nothing instead of closing a descriptor twice.
    void restore()
    {
        if (saved_ < 0)
            return;
        // Must come before the dup2, or captured text still in the buffer would go to the original
        // standard error and be absent from the file.
        fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        saved_ = -1;
    }
    TempDir dir_;
    std::string path_;
    int saved_ = -1;
};

// A stream into memory; text() returns what was written so far.
class MemStream {
public:
    // The stream keeps the addresses of buf_ and len_ and updates both on a flush or close, so the
    // object must stay where it was built and must not be copied.
    MemStream() { fp = open_memstream(&buf_, &len_); }
    ~MemStream()
    {
        // The stream may still touch the buffer while closing, so it is closed first; the buffer
        // then belongs to this object and is released with free().
        fclose(fp);
        free(buf_);
    }
    std::string text()
    {
        // Without the flush buf_ and len_ could lag behind what was written. The stream stays
        // open, so a test can write more and ask again.
        fflush(fp);
        return std::string(buf_, len_);
    }
    FILE *fp;
private:
    char *buf_ = nullptr;
    size_t len_ = 0;
};

// Wraps the va_list writer so that tests can pass plain arguments. A %m in fmt depends on errno,
// so callers set errno just before this call.
void logAt(int level, FILE *fp, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    verrlog_(level, fp, fmt, ap);
    va_end(ap);
}

void logQuery(FILE *fp, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    verrlogQuery_(fp, fmt, ap);
    va_end(ap);
}

// The result is turned into a std::string before buf goes out of scope, so it stays valid even
// when err_str_ returns a pointer into buf.
std::string expand(int errnum, const char *fmt)
{
    char buf[ZO_ERRSTR_BUFSIZE];
    return err_str_(errnum, fmt, buf);
}

// The date of a log line as GNU date prints it.
std::string gnuDate(time_t t)
{
    // The format pads a one-digit day with a space, and the time is in the local zone of the
    // process. For example, 1700000000 gives "Nov 14 22:13:20 2023" where the zone is UTC.
    std::string out = run("date -d @" + std::to_string((long long)t) + " '+%b %e %T %Y'");
    if (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// Splits at newlines and drops them. A final newline adds no empty entry, a last piece without one
// is kept, and blank lines in the middle count: "a\n\nb" gives "a", "" and "b". Empty text gives
// no lines, so the size is the number of lines written.
std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> out;
    size_t start = 0, nl;
    while ((nl = text.find('\n', start)) != std::string::npos) {
        out.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    if (start < text.size())
        out.push_back(text.substr(start));
    return out;
}

std::string pidText()
{
    return std::to_string((int)getpid());
}

// Line-writer tests start from the writer's state at process start: the
// default version text, no estimator field, no repetition pending.
class LogLines : public ::testing::Test {
protected:
    // Repeats are counted across calls and streams, so a count left by an earlier test would
    // otherwise show up as an extra line in the first stream this test writes to.
    void SetUp() override
    {
        testsupport::spendLogRepeats();
        LOG_VERSION = "3.4.0";
        estMode = 0;
        fakeNow = 0;
    }
    // Runs even after a failed ASSERT has left the test early, so a fake clock or changed version
    // text can't leak into the next test. logmask is reset here as well because EstimatorField
    // changes it.
    void TearDown() override
    {
        LOG_VERSION = "3.4.0";
        estMode = 0;
        fakeNow = 0;
        logmask = 0;
    }
};

} // namespace

// Every text of the table as the system states it, by code. Codes whose
// failure comes with an operating-system reason carry it after ": ".
TEST(ErrorTexts, TableTextForEveryCode)
{
    static const struct {
        int code;
        const char *text;
    } texts[] = {
        {0, "Error 0"},
        {1, "XDR operation error"},
        {2, "Failed in sending/receiving a message"},
        {3, "Bad arguments"},
        {4, "Cannot locate master VORN now, try later"},
        {5, "VORN is down; try later"},
        {6, "VORN protocol error"},
        {7, "A socket operation has failed"},
        {8, "Failed in an accept system call"},
        {9, "Bad ZOR task configuration file format"},
        {10, "Not enough host(s) currently eligible"},
        {11, "No host is eligible"},
        {12, "Communication time out"},
        {13, "Dulm has not been started"},
        {14, "Operation permission denied by VORN"},
        {15, "Operation ignored by VORN"},
        {16, "Host name not recognizable by VORN"},
        {17, "Host already locked"},
        {18, "Host was not locked"},
        {19, "Unknown host model"},
        {20, "A signal related system call failed"},
        {21, "Bad resource requirement syntax"},
        {22, "No remote child"},
        {23, "Memory allocation failed"},
        {24, "Unable to open file zor.conf"},
        {25, "Bad configuration environment, something missing in zor.conf?"},
        {26, "Vorn is not a registered service"},
        {27, "Sorv is not a registered service"},
        {28, "SORV is serving too many connections"},
        {29, "Bad user ID"},
        {30, "Root user rejected"},
        {31, "User permission denied"},
        {32, "Bad operation code"},
        {33, "Protocol error with SORV"},
        {34, "SORV callback fails; see SORV error log for more details"},
        {35, "SORV malloc fails"},
        {36, "Fatal error in SORV; check SORV error log for more details"},
        {37, "SORV cannot alloc pty"},
        {38, "SORV cannot allocate socketpair as stdin/stdout/stderr for task"},
        {39, "SORV fork fails"},
        {40, "Running out of privileged socks"},
        {41, "getwd failed"},
        {42, "Connection is lost"},
        {43, "No such remote child"},
        {44, "Permission denied"},
        {45, "Ptymode inconsistency on zo_rtask"},
        {46, "Bad host name"},
        {47, "DULM protocol error"},
        {48, "A wait system call failed"},
        {49, "Bad parameters for setstdin"},
        {50, "Insufficient list length for returned rpids"},
        {51, "Invalid cluster name"},
        {52, "Incompatible versions of tty params"},
        {53, "Failed in a execv() system call"},
        {54, "No such directory"},
        {55, "Directory may not be accessible"},
        {56, "Invalid service Id"},
        {57, "Request from a non-ZOR host rejected"},
        {58, "Unknown resource name"},
        {59, "Unknown resource value"},
        {60, "Task already exists"},
        {61, "Task does not exist"},
        {62, "Task table is full"},
        {63, "A resource limit system call failed"},
        {64, "Bad index name list"},
        {65, "Reserved error 65"},  // reserved: our own text
        {66, "VORN malloc failed"},
        {67, "NIO not initialized"},
        {68, "Bad syntax in zor.conf"},
        {69, "File operation failed"},
        {70, "A connect sys call failed"},
        {71, "A select system call failed"},
        {72, "End of file"},
        {73, "Bad zor accounting record format"},
        {74, "Bad time specification"},
        {75, "Unable to fork child"},
        {76, "Failed to setup pipe"},
        {77, "Unable to access mervot/ostrik file"},
        {78, "Failed to execute DCE task"},
        {79, "External authentication failed"},
        {80, "Cannot open file"},
        {81, "Out of communication channels"},
        {82, "Bad communication channel"},
        {83, "Internal library error"},
        {84, "Protocol error with server"},
        {85, "A thread system call failed"},
        {86, "A system call failed"},
        {87, "Failed to logon user"},
        {88, "Failed to get rusage"},
        {89, "No shared resources"},
        {90, "Bad resource name"},
        {91, "Failed to contact SORV parent"},
        {92, "Failed to get user password. Use the hoskir command to register user password"},
        {93, "Unable to open zor.sudoers"},
        {94, "zor.sudoers must only be readable by root"},
        {95, "i18n setlocale failed"},
        {96, "i18n catopen failed"},
        {97, "i18n malloc failed"},
        {98, "Cannot allocate memory"},
        {99, "A registry system call failed"},
        {100, "Close a NULL-FILE pointer"},
        {101, "Slave VORN configuration is not ready yet"},
        {102, "Master VORN is down; try later"},
        {103, "Requested label is not valid"},
        {104, "Requested label is above your allowed range"},
        {105, "Request label rejected by /etc/rhost.conf"},
        {106, "Request label doesn't dominate current label"},
        {107, "The ZOR file server cannot accept any new connections because there are no more CALs. We suggest that you license Windows NT Server on a \"per seat\" basis, instead of \"per server\""},
        {108, "The network location cannot be reached. For information about network troubleshooting, see Windows Help"},
        {109, "Failed to get configuration information from hosts specified by the ZOR_SERVER_HOSTS parameter in zor.conf"},
        {110, "Failed to initialize terminal service session."},
        {111, "Dynamic addHost denied."},
        {112, "Reserved error 112"},  // reserved: our own text
        {113, "Unable to open file voq.conf"},
        {114, "There is either a configuration error in voq.conf or some mandatory parameters are missing in voq.conf or in one or more environment variables."},
        {115, "Bad syntax in voq.conf"},
        {116, "Failed to get configuration information from hosts specified by the VOQ_MASTER_LIST parameter in voq.conf"},
        {117, "Failed to lookup hostname from Name server"},
        {118, "User password incorrect."},
        {119, "User name is not in password database."},
        {120, "The host is not a Windows host."},
        {121, "The host is not a master candidate host."},
        {122, "Permission denied. This command must be issued from a master, master candidate or local host."},
        {123, "VOQ_DISABLE_UNRESOLVABLE_HOST is configured, master will ingore unresolvable host."},
        {124, "Resource is not consumable."},
        {125, "Host is in exiting loop for rejected by clusters."},
        {126, "Bad string syntax."},
        {127, "Fail to persist live reconfig in master VORN."},
        {128, "Live reconfig operation is failed in VORN."},
        {129, "The host type can not be recognized. Please check ZOR_WINDOWS_HOST_TYPES, and assure the host types defined by ZOR_WINDOWS_HOST_TYPES also be defined in zor.shared."},
        {130, "Reserved error 130"},  // reserved: our own text
        {131, "Reserved error 131"},  // reserved: our own text
        {132, "Miss error message for ZOE_SLOTS_IN_RUSAGE"},
        {133, "Miss error message for ZOE_INVALID_EXCLAMATION_MARK"},
        {134, "Miss error message for ZOE_INVALID_MASTERHOSTS_NUMBER"},
        {135, "Cannot remove Gadrikel job container"},
        {136, ""},
        {137, "The registering host is recognized as a server or static client"},
        {138, "VORN could not complete the host registration"},
        {139, "An integer must follow an open bracket"},
        {140, "An end index must follow a dash or colon"},
        {141, "Integers must come before and after the comma"},
        {142, "Incorrect condensed host specification"},
        {143, "The start index cannot be greater than the end index"},
        {144, "The index must be fewer than 10 digits"},
        {145, "You specified an end index that has fewer digits than the start index"},
        {146, "The end index you specified has more prefix numbers (zeroes) than that of the start index"},
        {147, "Index must be an integer or a range"},
        {148, "You cannot specify a number of hosts with -m option that exceeds the value of ZUK_MAX_ASKED_HOSTS_NUMBER in zor.conf"},
        {149, "No space left on device."},
        {150, "No nvidia gpu topology on host"},
        {151, "Vorn failed to initialize cpu binding information"},
    };
    // Codes whose text is followed by the reason taken from errno. With errno at 0, code 7 reads
    // "A socket operation has failed: unknown system error 0", while code 3 stays "Bad arguments".
    static const int sysCodes[] = {2, 7, 8, 20, 48, 53, 63, 69, 70, 71, 76, 77, 86, 99};
    ASSERT_EQ(std::size(texts), 152u);
    // The count is two above the table size: codes 152 and 153 have no text of their own, and the
    // next test expects "Error 152" and "Error 153" for them.
    EXPECT_EQ(zo_nerr, 154);
    // With this flag set, the "VORN is down" code gives the master's text instead, and its row
    // here would not match.
    masterVornDown = 0;
    for (int i = 0; i < 152; i++) {
        // Each row must sit at the index of its code. The check stops at the first row out of
        // place, so one added or lost row doesn't produce a mismatch for every row after it.
        ASSERT_EQ(texts[i].code, i);
        bool sys = std::find(std::begin(sysCodes), std::end(sysCodes), i) != std::end(sysCodes);
        zoerrno = i;
        // Set again on every pass, because the calls made in the loop may change errno and the
        // expected suffix depends on it.
        errno = 0;
        EXPECT_EQ(std::string(zo_sysmsg()), std::string(texts[i].text) + (sys ? ": unknown system error 0" : ""))
            << i;
        // Message IDs run in step with the codes: code 0 has ID 100 and code 151 has ID 251.
        EXPECT_EQ(zo_errmsg_ID[i], 100 + i);
    }
}

TEST(ErrorTexts, OutOfRangeAndSystemReasons)
{
    // Covers the two codes under zo_nerr that have no text, zo_nerr itself, a negative code and
    // one far past the end. All fall back to the number instead of indexing a table.
    for (int code : {152, 153, 154, -1, 100000}) {
        zoerrno = code;
        EXPECT_EQ(zo_sysmsg(), "Error " + std::to_string(code));
    }
    zoerrno = ZOE_FILE_SYS;
    errno = ENOENT;
    std::string want = std::string("File operation failed: ") + run("python3 -c 'import os; print(os.strerror(2))'");
    // Drops the newline that print() adds to the text.
    want.pop_back();
    EXPECT_EQ(zo_sysmsg(), want);
    // An errno of 0 is reported as an unknown error, not with the "Success" text that strerror(0)
    // gives under glibc.
    errno = 0;
    EXPECT_STREQ(zo_sysmsg(), "File operation failed: unknown system error 0");
    errno = 99999;
    EXPECT_STREQ(zo_sysmsg(), "File operation failed: unknown system error 99999");

    zoerrno = ZOE_VORN_DOWN;
    // The same zoerrno gives two texts depending on this flag, so it is put back to 0 for the
    // tests that follow.
    masterVornDown = 1;
    EXPECT_STREQ(zo_sysmsg(), "Master VORN is down; try later");
    masterVornDown = 0;
    EXPECT_STREQ(zo_sysmsg(), "VORN is down; try later");
}

TEST(ErrorTexts, PerrorPrintsPrefixAndText)
{
    zoerrno = ZOE_BAD_ARGS;
    {
        StderrCapture cap;
        zo_perror("tarvo");
        EXPECT_EQ(cap.text(), "tarvo: Bad arguments\n");
    }
    {
        StderrCapture cap;
        // A null prefix leaves out the ": " separator too, not just the name.
        zo_perror(nullptr);
        EXPECT_EQ(cap.text(), "Bad arguments\n");
    }
}

// The expanded text is used as a printf format afterwards. That is why ordinary conversions such
// as %s pass through untouched, and why a directive left unexpanded comes back with its percent
// sign doubled.
TEST(ErrorTexts, FormatDirectives)
{
    zoerrno = ZOE_NO_MEM;
    std::string enoent = strerror(ENOENT);
    // %M stands for the zoerrno text, %m and %k for the text of the errno value passed in. Which
    // one is expanded goes by kind, not by position: in "%m and %M" the later %M wins, and in "%k
    // then %m" the later %m wins.
    struct {
        const char *fmt;
        std::string want;
    } cases[] = {
        {"plain %s %d", "plain %s %d"},
        {"f: %M", "f: Memory allocation failed"},
        {"f: %m.", "f: " + enoent + "."},
        {"f: %k.", "f: " + enoent + "."},
        // Only the first kind found is expanded; what is left prints literally.
        {"%m and %M", "%%m and Memory allocation failed"},
        {"%M %M", "Memory allocation failed %%M"},
        {"%k then %m", "%%k then " + enoent},
        // "%%M" is a literal, not a directive.
        {"100%%M %s", "100%%M %s"},
    };
    for (auto &c : cases)
        EXPECT_EQ(expand(ENOENT, c.fmt), c.want) << c.fmt;
    // The wording for an unknown errno differs from that of zo_sysmsg, which says "unknown system
    // error 99999".
    EXPECT_EQ(expand(99999, "x %m"), "x error 99999");

    // An expansion that does not fit is cut and never ends inside a conversion.
    std::string longFmt = "%M" + std::string(ZO_ERRSTR_BUFSIZE - 27, 'a') + "%-20s tail";
    // %M becomes 24 characters, so "%-20s" starts at offset ZO_ERRSTR_BUFSIZE - 3. Only two more
    // characters fit before the terminating null, and a plain cut would leave "%-" at the end. The
    // incomplete conversion has to go as a whole, so no percent sign may remain.
    std::string out = expand(0, longFmt.c_str());
    EXPECT_LT(out.size(), (size_t)ZO_ERRSTR_BUFSIZE);
    EXPECT_EQ(out.find('%'), std::string::npos);
}

TEST_F(LogLines, FieldsOfALine)
{
    MemStream s;
    // The second may change while the line is written, so the time is taken on both sides and
    // either date is accepted.
    time_t before = time(nullptr);
    errno = EACCES;
    logAt(LOG_ERR, s.fp, "%s: open failed: %m", "readFile");
    time_t after = time(nullptr);
    std::string line = s.text();

    // After the date come the process ID, the level number (LOG_ERR is 3), the version text and
    // the message, each separated by one space.
    std::string tail = " " + pidText() + " 3 3.4.0 readFile: open failed: " + strerror(EACCES) + "\n";
    EXPECT_TRUE(line == gnuDate(before) + tail || line == gnuDate(after) + tail) << line;

    // zo_errlog has no level field.
    MemStream e;
    zo_errlog(e.fp, "no level %d", 7);
    // The day is matched as a space or digit followed by a digit, because one-digit days are
    // padded with a space.
    EXPECT_TRUE(std::regex_match(e.text(), std::regex("[A-Z][a-z]{2} [ 1-3][0-9] \\d\\d:\\d\\d:\\d\\d \\d{4} " +
                                                      pidText() + " 3\\.4\\.0 no level 7\n")))
        << e.text();

    // The line carries the version text that is set, and LOG_DEBUG3 as 10.
    MemStream v;
    LOG_VERSION = "10.1";
    logAt(LOG_DEBUG3, v.fp, "deep");
    EXPECT_NE(v.text().find(" " + pidText() + " 10 10.1 deep\n"), std::string::npos) << v.text();
    LOG_VERSION = "3.4.0";
}

TEST_F(LogLines, RepeatsAreCountedThenReported)
{
    MemStream a, b;
    logAt(LOG_ERR, a.fp, "same %d", 1);
    logAt(LOG_INFO, a.fp, "same %d", 1);   // another level still counts as a repeat
    logAt(LOG_ERR, a.fp, "same %d", 1);
    // The first call writes the line; the other two only add to the count, which gives the 2
    // reported below.
    EXPECT_EQ(lines(a.text()).size(), 1u);

    // The count goes to whichever stream writes next.
    logAt(LOG_ERR, b.fp, "different");
    std::vector<std::string> got = lines(b.text());
    ASSERT_EQ(got.size(), 2u);
    // The report has a date and process ID but no level or version field.
    EXPECT_TRUE(std::regex_match(got[0], std::regex(".* " + pidText() + " Last message repeated 2 time\\(s\\)\\.")))
        << got[0];
    EXPECT_NE(got[1].find(" 3 3.4.0 different"), std::string::npos);
    // The first stream gets no report, even though the repeats were sent to it.
    EXPECT_EQ(lines(a.text()).size(), 1u);
}

// A repeat within 599 s of the last written line is counted; at 600 s the
// message is written again, after the line that reports the repeat.
TEST_F(LogLines, RepeatAfterTheWindowIsWrittenAgain)
{
    MemStream s;
    const time_t t0 = 1700000000;
    fakeNow = t0;
    logAt(LOG_ERR, s.fp, "again");
    // This is the last second at which a repeat is only counted.
    fakeNow = t0 + 599;
    logAt(LOG_ERR, s.fp, "again");           // counted
    EXPECT_EQ(lines(s.text()).size(), 1u);
    // The window runs from the line written at t0. The counted repeat at 599 s does not restart
    // it; otherwise this call, one second later, would be counted too.
    fakeNow = t0 + 600;
    logAt(LOG_ERR, s.fp, "again");
    fakeNow = 0;
    std::vector<std::string> got = lines(s.text());
    ASSERT_EQ(got.size(), 3u) << s.text();
    // The report carries the time of the last counted repeat, t0 + 599, and not the time at which
    // it is written, t0 + 600.
    EXPECT_EQ(got[1], gnuDate(t0 + 599) + " " + pidText() + " Last message repeated 1 time(s).");
    EXPECT_EQ(got[2], gnuDate(t0 + 600) + " " + pidText() + " 3 3.4.0 again");
}

TEST_F(LogLines, EstimatorField)
{
    // The mode that results depends on logmask as well as on the argument: asking for 1 gives 2
    // with a mask of 255 but 1 with 127. The two masks differ only in the bit worth 128.
    logmask = 255;
    setEstimatorLogMode(1);
    EXPECT_EQ(getEstimatorLogMode(), 2);
    MemStream s;
    logAt(LOG_INFO, s.fp, "est");
    // The field is a second date in angle brackets, placed between the version and the message.
    EXPECT_TRUE(std::regex_search(s.text(), std::regex(" 6 3\\.4\\.0 <[A-Z][a-z]{2} [ 1-3]\\d [0-9:]{8} \\d{4}> est\n$")))
        << s.text();
    MemStream n;
    zo_errlog(n.fp, "no field");
    // zo_errlog leaves the field out even while the estimator mode is on.
    EXPECT_EQ(n.text().find('<'), std::string::npos);

    logmask = 127;
    setEstimatorLogMode(1);
    EXPECT_EQ(getEstimatorLogMode(), 1);
    setEstimatorLogMode(0);
    EXPECT_EQ(getEstimatorLogMode(), 0);
    logmask = 0;
}

TEST_F(LogLines, QueryLine)
{
    MemStream s;
    time_t before = time(nullptr);
    logQuery(s.fp, "q %s", "one");
    logQuery(s.fp, "q %s", "one");   // never suppressed
    time_t after = time(nullptr);
    std::vector<std::string> got = lines(s.text());
    ASSERT_EQ(got.size(), 2u);
    // A query line holds only the date and the message, followed by a space; process ID, level and
    // version are absent.
    EXPECT_TRUE(got[0] == gnuDate(before) + " q one " || got[0] == gnuDate(after) + " q one ") << got[0];
    // The last 7 characters are " q one ", the part after the date. Comparing only these keeps the
    // check valid when the second changes between the two calls.
    EXPECT_EQ(got[0].substr(got[0].size() - 7), got[1].substr(got[1].size() - 7));
}
