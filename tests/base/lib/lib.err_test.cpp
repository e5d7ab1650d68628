#include <gtest/gtest.h>
#include "zo.h"
#include "lib.err.h"
#include "test_support.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

using testsupport::run;
using testsupport::TempDir;

// The log writers take the line time from time(); tests move the clock by
// an offset instead of waiting. With offset 0 it is the real clock.
static time_t clockOffset = 0;
extern "C" time_t time(time_t *out)
{
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    time_t now = ts.tv_sec + clockOffset;
    if (out)
        *out = now;
    return now;
}

namespace {

// Captures what is written to standard error while the object lives.
class StderrCapture {
public:
    StderrCapture() : path_(dir_.file("stderr"))
    {
        fflush(stderr);
        saved_ = dup(2);
        int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 2);
        close(fd);
    }
    ~StderrCapture() { restore(); }
    std::string text()
    {
        restore();
        return testsupport::readFile(path_);
    }
private:
    void restore()
    {
        if (saved_ < 0)
            return;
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
    MemStream() { fp = open_memstream(&buf_, &len_); }
    ~MemStream()
    {
        fclose(fp);
        free(buf_);
    }
    std::string text()
    {
        fflush(fp);
        return std::string(buf_, len_);
    }
    FILE *fp;
private:
    char *buf_ = nullptr;
    size_t len_ = 0;
};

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

std::string expand(int errnum, const char *fmt)
{
    char buf[ZO_ERRSTR_BUFSIZE];
    return err_str_(errnum, fmt, buf);
}

// The date of a log line as GNU date prints it.
std::string gnuDate(time_t t)
{
    std::string out = run("date -d @" + std::to_string((long long)t) + " '+%b %e %T %Y'");
    if (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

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

} // namespace

TEST(ErrorTexts, TableTextForEveryCode)
{
    struct {
        int code;
        const char *text;
    } cases[] = {
        {0, "Error 0"},
        {3, "Bad arguments"},
        {5, "VORN is down; try later"},
        {23, "Memory allocation failed"},
        {29, "Bad user ID"},
        {102, "Master VORN is down; try later"},
        {107, "The ZOR file server cannot accept any new connections because there are no more CALs. "
              "We suggest that you license Windows NT Server on a \"per seat\" basis, instead of "
              "\"per server\""},
        {136, ""},
        {151, "Vorn failed to initialize cpu binding information"},
    };
    errno = 0;
    for (auto &c : cases) {
        zoerrno = c.code;
        EXPECT_STREQ(zo_sysmsg(), c.text) << c.code;
    }
    EXPECT_EQ(zo_nerr, 154);
    // Every code without an operating-system reason hands out its table text.
    const int sysCodes[] = {2, 7, 8, 20, 48, 53, 63, 69, 70, 71, 76, 77, 86, 99};
    for (int code = 0; code < 152; code++) {
        zoerrno = code;
        errno = ENOENT;
        if (std::find(std::begin(sysCodes), std::end(sysCodes), code) != std::end(sysCodes))
            EXPECT_EQ(std::string(zo_sysmsg()), std::string(zo_errmsg[code]) + ": " + strerror(ENOENT));
        else
            EXPECT_EQ(zo_sysmsg(), zo_errmsg[code]) << code;
        EXPECT_EQ(zo_errmsg_ID[code], 100 + code);
    }
}

TEST(ErrorTexts, OutOfRangeAndSystemReasons)
{
    for (int code : {152, 153, 154, -1, 100000}) {
        zoerrno = code;
        EXPECT_EQ(zo_sysmsg(), "Error " + std::to_string(code));
    }
    zoerrno = ZOE_FILE_SYS;
    errno = ENOENT;
    std::string want = std::string("File operation failed: ") + run("python3 -c 'import os; print(os.strerror(2))'");
    want.pop_back();
    EXPECT_EQ(zo_sysmsg(), want);
    errno = 0;
    EXPECT_STREQ(zo_sysmsg(), "File operation failed: unknown system error 0");
    errno = 99999;
    EXPECT_STREQ(zo_sysmsg(), "File operation failed: unknown system error 99999");

    zoerrno = ZOE_VORN_DOWN;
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
        zo_perror(nullptr);
        EXPECT_EQ(cap.text(), "Bad arguments\n");
    }
}

TEST(ErrorTexts, FormatDirectives)
{
    zoerrno = ZOE_NO_MEM;
    std::string enoent = strerror(ENOENT);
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
    EXPECT_EQ(expand(99999, "x %m"), "x error 99999");

    // An expansion that does not fit is cut and never ends inside a conversion.
    std::string longFmt = "%M" + std::string(ZO_ERRSTR_BUFSIZE - 27, 'a') + "%-20s tail";
    std::string out = expand(0, longFmt.c_str());
    EXPECT_LT(out.size(), (size_t)ZO_ERRSTR_BUFSIZE);
    EXPECT_EQ(out.find('%'), std::string::npos);
}

TEST(LogLines, FieldsOfALine)
{
    MemStream s;
    time_t before = time(nullptr);
    errno = EACCES;
    logAt(LOG_ERR, s.fp, "%s: open failed: %m", "readFile");
    time_t after = time(nullptr);
    std::string line = s.text();

    std::string tail = " " + pidText() + " 3 3.4.0 readFile: open failed: " + strerror(EACCES) + "\n";
    EXPECT_TRUE(line == gnuDate(before) + tail || line == gnuDate(after) + tail) << line;

    // zo_errlog has no level field.
    MemStream e;
    zo_errlog(e.fp, "no level %d", 7);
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

TEST(LogLines, RepeatsAreCountedThenReported)
{
    MemStream a, b;
    logAt(LOG_ERR, a.fp, "same %d", 1);
    logAt(LOG_INFO, a.fp, "same %d", 1);   // another level still counts as a repeat
    logAt(LOG_ERR, a.fp, "same %d", 1);
    EXPECT_EQ(lines(a.text()).size(), 1u);

    // The count goes to whichever stream writes next.
    logAt(LOG_ERR, b.fp, "different");
    std::vector<std::string> got = lines(b.text());
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(std::regex_match(got[0], std::regex(".* " + pidText() + " Last message repeated 2 time\\(s\\)\\.")))
        << got[0];
    EXPECT_NE(got[1].find(" 3 3.4.0 different"), std::string::npos);
    EXPECT_EQ(lines(a.text()).size(), 1u);
}

TEST(LogLines, RepeatAfterTheWindowIsWrittenAgain)
{
    MemStream s;
    logAt(LOG_ERR, s.fp, "again");
    clockOffset = 100;
    logAt(LOG_ERR, s.fp, "again");           // counted, dated +100
    time_t repeatAt = time(nullptr);
    clockOffset = 100 + ZO_LOG_REPEAT_WINDOW; // 600 s after the written line
    logAt(LOG_ERR, s.fp, "again");
    clockOffset = 0;
    std::vector<std::string> got = lines(s.text());
    ASSERT_EQ(got.size(), 3u) << s.text();
    EXPECT_EQ(got[1].substr(0, got[1].find(' ' + pidText())), gnuDate(repeatAt));
    EXPECT_NE(got[1].find("Last message repeated 1 time(s)."), std::string::npos);
    EXPECT_NE(got[2].find(" 3 3.4.0 again"), std::string::npos);
}

TEST(LogLines, EstimatorField)
{
    logmask = 255;
    setEstimatorLogMode(1);
    EXPECT_EQ(getEstimatorLogMode(), 2);
    MemStream s;
    logAt(LOG_INFO, s.fp, "est");
    EXPECT_TRUE(std::regex_search(s.text(), std::regex(" 6 3\\.4\\.0 <[A-Z][a-z]{2} [ 1-3]\\d [0-9:]{8} \\d{4}> est\n$")))
        << s.text();
    MemStream n;
    zo_errlog(n.fp, "no field");
    EXPECT_EQ(n.text().find('<'), std::string::npos);

    logmask = 127;
    setEstimatorLogMode(1);
    EXPECT_EQ(getEstimatorLogMode(), 1);
    setEstimatorLogMode(0);
    EXPECT_EQ(getEstimatorLogMode(), 0);
    logmask = 0;
}

TEST(LogLines, QueryLine)
{
    MemStream s;
    time_t before = time(nullptr);
    logQuery(s.fp, "q %s", "one");
    logQuery(s.fp, "q %s", "one");   // never suppressed
    time_t after = time(nullptr);
    std::vector<std::string> got = lines(s.text());
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(got[0] == gnuDate(before) + " q one " || got[0] == gnuDate(after) + " q one ") << got[0];
    EXPECT_EQ(got[0].substr(got[0].size() - 7), got[1].substr(got[1].size() - 7));
}
