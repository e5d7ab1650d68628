#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>
#include "zo.h"
#include "lib.confmisc.h"
#include "test_support.h"

using testsupport::TempDir;

namespace {

struct Read {
    std::vector<std::string> lines;
    std::vector<int> counts;  // the counter after each line
    int finalCount;
};

typedef char *(*streamReader)(FILE *, int *, int);
typedef char *(*textReader)(char **, int *, int);

FILE *memStream(const std::string &text)
{
    FILE *fp = tmpfile();
    fwrite(text.data(), 1, text.size(), fp);
    rewind(fp);
    return fp;
}

Read readStream(streamReader fn, const std::string &text, int confMode)
{
    Read r;
    FILE *fp = memStream(text);
    int n = 0;
    for (char *l; (l = fn(fp, &n, confMode)) != nullptr;) {
        r.lines.push_back(l);
        r.counts.push_back(n);
    }
    r.finalCount = n;
    fclose(fp);
    return r;
}

Read readText(textReader fn, const std::string &text, int confMode)
{
    Read r;
    std::string copy = text;
    char *p = copy.data();
    int n = 0;
    for (char *l; (l = fn(&p, &n, confMode)) != nullptr;) {
        r.lines.push_back(l);
        r.counts.push_back(n);
    }
    r.finalCount = n;
    return r;
}

typedef std::vector<std::string> Lines;
typedef std::vector<int> Counts;

// Captures what zo_syslog writes to standard error; empty when the log
// goes elsewhere.
// Sends the log to standard error and captures it until text() is called.
struct LogCapture {
    int savedMask, savedDest;
    LogCapture() : savedMask(logmask), savedDest(getLog_dest())
    {
        logmask = 0xff;
        setLog_dest(ZO_LOGDEST_STDERR);
        testing::internal::CaptureStderr();
    }
    std::string text()
    {
        logmask = savedMask;
        setLog_dest(savedDest);
        return testing::internal::GetCapturedStderr();
    }
};

} // namespace

TEST(LogicalLines, ConfigurationMode)
{
    struct Case { const char *text; Lines lines; Counts counts; int final; } cases[] = {
        {"a \\\nb\n", {"a  b"}, {2}, 2},
        {"k=\"x # y\" # note\nnext", {"k=\"x # y\"", "next"}, {1, 2}, 2},
        {"k=\\\"x # y\n", {"k=\\\"x"}, {1}, 1},
        {"a\\#b\n", {"a\\#b"}, {1}, 1},
        {"a\\\tb\\xc\n", {"a b\\xc"}, {1}, 1},
        {"x   \n", {"x"}, {1}, 1},
        {"z   ", {"z"}, {1}, 1},
        {"   ", {}, {}, 0},
        {"   \nq\n", {" ", "q"}, {1, 2}, 2},
        {"\n\n", {"", ""}, {1, 2}, 2},
        {"a\tb\rc\n", {"a b c"}, {1}, 1},
        {"# whole\n\nz\n", {"", "", "z"}, {1, 2, 3}, 3},
        {"tail #comment", {"tail"}, {1}, 1},
        {"end\\", {"end"}, {1}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        Read r = readStream(getNextLineD_, c.text, 1);
        EXPECT_EQ(r.lines, c.lines);
        EXPECT_EQ(r.counts, c.counts);
        EXPECT_EQ(r.finalCount, c.final);
    }
}

TEST(LogicalLines, PlainModeAndSkipping)
{
    Read r = readStream(getNextLineD_, "a # b \\\nc\n", 0);
    EXPECT_EQ(r.lines, (Lines{"a # b \\", "c"}));
    r = readStream(getNextLineC_, "  \n\nx\n \t \ny", 1);
    EXPECT_EQ(r.lines, (Lines{"x", "y"}));
    EXPECT_EQ(r.counts, (Counts{3, 5}));

    FILE *fp = memStream("\n\none\n");
    EXPECT_STREQ(getNextLine_(fp, 1), "one");
    EXPECT_EQ(getNextLine_(fp, 1), nullptr);
    fclose(fp);
    EXPECT_EQ(getNextLineD_(nullptr, nullptr, 1), nullptr);
}

TEST(LogicalLines, RawCopy)
{
    FILE *fp = memStream("a\t b \\\n c # gone\n");
    char *raw = nullptr;
    int n = 0;
    EXPECT_STREQ(getNextLineD2_(fp, &n, 1, &raw, 1), "a  b   c");
    EXPECT_STREQ(raw, "a\t b \n c ");
    EXPECT_EQ(n, 2);
    EXPECT_EQ(getNextLineD2_(fp, &n, 1, &raw, 1), nullptr);
    fclose(fp);
}

TEST(LogicalLines, LongLinesGrow)
{
    std::string big(100000, 'x');
    Read r = readStream(getNextLineD_, big + "\nnext\n", 1);
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(r.lines[0], big);
    r = readText(getBufNextLineD_, big + "\\\n" + big, 1);
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(r.lines[0].size(), 200001u);
}

// The stream reader takes runs of plain bytes straight from the stream's
// buffer; the shared-buffer reader goes byte by byte. Both must agree.
TEST(LogicalLines, RunsAgreeWithByteByByteReading)
{
    const char alphabet[] = "abcdefgh  \t\t\r\v\"#\\\n\x95z";
    TempDir dir;
    unsigned seed = 12345;
    for (int round = 0; round < 300; round++) {
        std::string text;
        size_t len = (seed = seed * 1103515245 + 12345) % 400;
        for (size_t i = 0; i < len; i++) {
            seed = seed * 1103515245 + 12345;
            // Long plain stretches now and then, to cross eight-byte chunks.
            if (seed % 13 == 0)
                text += std::string(seed % 29, 'p');
            text += alphabet[(seed >> 8) % (sizeof(alphabet) - 1)];
        }
        int confMode = round % 2;
        SCOPED_TRACE(text);
        Read viaStream = readStream(getNextLineD_, text, confMode);
        std::string path = dir.write("r", text);
        FILE *fp = fopen(path.c_str(), "r");
        ASSERT_NE(fp, nullptr);
        Read viaBytes;
        int n = 0;
        for (char *l; (l = _getNextLine_(fp, &n, confMode)) != nullptr;)
            viaBytes.lines.push_back(l);
        fclose(fp);
        EXPECT_EQ(viaStream.lines, viaBytes.lines);
        Read viaText = readText(getBufNextLineD_, text, confMode);
        EXPECT_EQ(viaText.lines, viaBytes.lines);
    }
}

TEST(InMemoryLines, Readers)
{
    Read r = readText(getBufNextLineD_, "a \\\nb\n  \nlast", 1);
    EXPECT_EQ(r.lines, (Lines{"a  b", " ", "last"}));
    EXPECT_EQ(r.counts, (Counts{2, 3, 3}));  // the final line is not counted
    r = readText(getBufNextLineC_, "  \n\xff\xfe x\n\n", 1);
    EXPECT_EQ(r.lines, (Lines{"\xff\xfe x"}));
    // No text at all reads as the end of one.
    char *none = nullptr;
    int n = 0;
    EXPECT_EQ(getBufNextLineD_(&none, &n, 1), nullptr);
    EXPECT_EQ(getBufNextLineC_(&none, &n, 1), nullptr);
    EXPECT_EQ(getBufNextLineD_(nullptr, &n, 1), nullptr);
    EXPECT_EQ(n, 0);

    char text[] = "\xff";
    char *p = text;
    EXPECT_EQ(getbufc(&p), 255);
    EXPECT_EQ(getbufc(&p), -1);
    EXPECT_EQ(p, text + 1);
    EXPECT_EQ(getbufc(&p), -1);
}

TEST(SharedBufferLines, Reader)
{
    TempDir dir;
    std::string path = dir.write("ev", "l1 \"a b\"\nl2 # x\n");
    FILE *fp = fopen(path.c_str(), "r");
    int n = 0;
    EXPECT_STREQ(_getNextLine_(fp, &n, 0), "l1 \"a b\"");
    EXPECT_STREQ(_getNextLine_(fp, &n, 1), "l2");
    EXPECT_EQ(_getNextLine_(fp, &n, 0), nullptr);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(_getNextLine_(nullptr, &n, 0), nullptr);
    fclose(fp);
}

TEST(LineHelpers, Small)
{
    EXPECT_EQ(checkLineFeed("a\\"), 1);
    EXPECT_EQ(checkLineFeed("a\\\rb"), 1);
    EXPECT_EQ(checkLineFeed("a\\b\\c"), 0);
    EXPECT_EQ(checkLineFeed(nullptr), 0);
    EXPECT_EQ(isRelativePath("/x"), 0);
    EXPECT_EQ(isRelativePath("x/y"), 1);
    char t[] = "a\nb\n\n";
    subNewLine_(t);
    EXPECT_STREQ(t, "ab");
    subNewLine_(nullptr);
}

TEST(IncludeFilter, SectionLines)
{
    FILE *fp = memStream("\n  # a comment\n#INCLUDE \"/x\"\nBegin Host \\\n  more # trailing\n"
                         "End Host\n");
    int n = 0, included = 0, warned = 0;
    LogCapture log;
    char *l = getNextLineFilterInclude(fp, &n, "zor.shared", 1, &included, &warned);
    std::string logged = log.text();
    EXPECT_STREQ(l, "Begin Host    more ");
    EXPECT_EQ(warned, 1);
    EXPECT_EQ(n, 5);
    EXPECT_NE(logged.find("getNextLineFilterInclude(): zor.shared around line 3: All "
                          "configuration #include lines must come before any sections"),
              std::string::npos) << logged;
    EXPECT_STREQ(getNextLineFilterInclude(fp, &n, "f", 1, &included, &warned), "End Host");
    EXPECT_EQ(getNextLineFilterInclude(fp, &n, "f", 1, &included, &warned), nullptr);
    fclose(fp);

    fp = memStream("#include \"/y\"\nx\n");
    included = 1;
    warned = 0;
    LogCapture log2;
    EXPECT_STREQ(getNextLineFilterInclude(fp, &n, "inc", 1, &included, &warned), "x");
    logged = log2.text();
    EXPECT_EQ(warned, 1);
    EXPECT_NE(logged.find("Cannot use #include syntax in a file that is already included"),
              std::string::npos) << logged;
    fclose(fp);
}

TEST(IncludeFilter, SpliceLine)
{
    FILE *fp = memStream("two\\\nthree\n");
    int n = 0;
    EXPECT_STREQ(spliceLine("one \\", fp, &n), "one  two three");
    EXPECT_EQ(n, 2);
    EXPECT_STREQ(spliceLine("end\\", fp, &n), "end");
    fclose(fp);
    std::string big(10000, 'b');
    fp = memStream(big + "\n");
    EXPECT_EQ(strlen(spliceLine("a\\", fp, &n)), 10002u);
    fclose(fp);
}

TEST(IncludeFilter, IncludePaths)
{
    struct Case { const char *rest; int ok; const char *path; const char *msg; } cases[] = {
        {" \"/etc/x.conf\"", 1, "/etc/x.conf", nullptr},
        {"\"/a b\"  # note", 1, "/a b", nullptr},
        {"\"\"", 1, "", nullptr},
        {"   ", 0, nullptr, "There is nothing after #include"},
        {" /etc/x", 0, nullptr, "File path must be enclosed by double quotes"},
        {" \"/etc/x", 0, nullptr, "File path must be enclosed by double quotes"},
        {" \"/etc/x#y\"", 0, nullptr, "File path must be enclosed by double quotes"},
        {" \"", 0, nullptr, "File path must be enclosed by double quotes"},
        {" \"/etc/x\\", 0, nullptr, "cannot contain a line feed character (\"\\\")"},
    };
    // Each case has its own line number: the log writer would hold back a
    // message identical to the one before.
    int line = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rest);
        std::string copy(c.rest);
        char *p = copy.data();
        char path[ZO_INCLUDE_PATH_MAX];
        line++;
        LogCapture log;
        int ok = getIncludeFileName(&p, path, "zor.shared", line);
        std::string logged = log.text();
        EXPECT_EQ(ok, c.ok);
        if (c.ok) {
            EXPECT_STREQ(path, c.path);
            EXPECT_EQ(logged, "");
        }
        if (c.msg) {
            EXPECT_NE(logged.find("getIncludeFileName(): zor.shared around line " + std::to_string(line) + ": "),
                      std::string::npos) << logged;
            EXPECT_NE(logged.find(c.msg), std::string::npos) << logged;
        }
    }
    char path[ZO_INCLUDE_PATH_MAX];
    std::string ok = "\"/" + std::string(4094, 'p') + "\"";
    char *p = ok.data();
    EXPECT_EQ(getIncludeFileName(&p, path, "f", 1), 1);
    EXPECT_EQ(strlen(path), 4095u);
    std::string tooLong = "\"/" + std::string(4095, 'p') + "\"";
    p = tooLong.data();
    LogCapture log;
    EXPECT_EQ(getIncludeFileName(&p, path, "f", 1), 0);
    std::string logged = log.text();
    EXPECT_NE(logged.find("getIncludeFileName(): f(1): The file path cannot be longer that 4096 "
                          "characters."), std::string::npos) << logged;
}

TEST(IncludeFilter, FileChecks)
{
    TempDir dir;
    std::string file = dir.write("inc.conf", "x\n");
    std::string link = dir.file("link");
    ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
    std::string sock = dir.file("s");
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    struct sockaddr_un sa = {};
    sa.sun_family = AF_UNIX;
    snprintf(sa.sun_path, sizeof(sa.sun_path), "%s", sock.c_str());
    ASSERT_EQ(bind(fd, (struct sockaddr *)&sa, sizeof(sa)), 0);

    struct Case { std::string path; int result; const char *msg; } cases[] = {
        {file, 0, nullptr},
        {link, 0, nullptr},
        {"", -1, "You must specify a valid absolute file path"},
        {"inc.conf", -1, "is not valid or does not exist"},
        {dir.file("missing"), -1, "is not valid or does not exist"},
        {dir.path(), -1, "is not a regular file or a link to regular file"},
        {sock, -1, "is not a regular file or a link to regular file"},
        {"/dev/null", -1, "is not a regular file or a link to regular file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        LogCapture log;
        EXPECT_EQ(checkFilePathAndPermission("main.conf", c.path.c_str(), 4), c.result);
        std::string logged = log.text();
        if (c.msg) {
            EXPECT_NE(logged.find("checkFilePathAndPermission(): main.conf around line 4: "),
                      std::string::npos) << logged;
            EXPECT_NE(logged.find(c.msg), std::string::npos) << logged;
        } else {
            EXPECT_EQ(logged, "");
        }
    }
    close(fd);
}

TEST(FileHandle, OpenAndClose)
{
    TempDir dir;
    std::string path = dir.write("f", "abc");
    EXPECT_EQ(_openfile_(nullptr, "r", 0, 0, 0), nullptr);
    EXPECT_EQ(_openfile_(path.c_str(), nullptr, 0, 0, 0), nullptr);
    EXPECT_EQ(_openfile_(path.c_str(), "r", -1, 0, 0), nullptr);
    EXPECT_EQ(_openfile_(dir.file("none").c_str(), "r", 0, 0, 0), nullptr);
    fileHandler *fh = _openfile_(path.c_str(), "r", 0, 0, 0);
    ASSERT_NE(fh, nullptr);
    EXPECT_EQ(fh->bufSize, 32768);
    EXPECT_STREQ(fh->fileName, path.c_str());
    _closefile_(fh);
    _closefile_(nullptr);
    _freefilehandler_(nullptr);
}

TEST(FileHandle, BytesOffsetAndMark)
{
    TempDir dir;
    std::string path = dir.write("f", "0123456789abcdefghij");
    fileHandler *fh = _openfile_(path.c_str(), "r", 0, 0, 10);
    ASSERT_NE(fh, nullptr);
    std::string got;
    for (int i = 0; i < 10; i++)
        got += (char)_getc3(fh);
    EXPECT_EQ(got, "0123456789");
    EXPECT_EQ(_getc3(fh), ZO_GETC3_MARK);
    EXPECT_EQ(_getc3(fh), ZO_GETC3_MARK);
    _closefile_(fh);

    fh = _openfile_(path.c_str(), "r", 4, 15, 0);
    ASSERT_NE(fh, nullptr);
    got.clear();
    for (int c; (c = _getc3(fh)) >= 0;)
        got += (char)c;
    EXPECT_EQ(got, "fghij");
    EXPECT_EQ(_getc3(fh), ZO_GETC3_EOF);
    _closefile_(fh);
}

TEST(FileHandle, NulBytesAtChunkEnds)
{
    TempDir dir;
    // With a buffer of 4: chunks "\0\0ab", "\0\0\0\0", "cd\0\0", "\0e".
    std::string data("\0\0ab\0\0\0\0cd\0\0\0e", 14);
    std::string path = dir.write("n", data);
    fileHandler *fh = _openfile_(path.c_str(), "r", 4, 0, 0);
    ASSERT_NE(fh, nullptr);
    std::string got;
    std::vector<int64_t> counts;
    for (int c; (c = _getc3(fh)) >= 0;) {
        got += (char)c;
        counts.push_back(fh->consumed);
    }
    EXPECT_EQ(got, "abcde");
    EXPECT_EQ(counts, (std::vector<int64_t>{3, 4, 9, 10, 12}));  // trailing NULs uncounted
    _closefile_(fh);
}

TEST(FileHandle, LogicalLines)
{
    TempDir dir;
    std::string data = "JOB_NEW \"a b\" 1 # c\nX \\\n Y\n\n";
    data += std::string(100, '\0');
    std::string path = dir.write("ev", data);
    fileHandler *fh = _openfile_(path.c_str(), "r", 0, 0, 0);
    ASSERT_NE(fh, nullptr);
    int n = 0, eof = 0;
    EXPECT_STREQ(_getNextLine3_(fh, &n, 1, &eof), "JOB_NEW \"a b\" 1");
    EXPECT_STREQ(_getNextLine3_(fh, &n, 1, &eof), "X   Y");
    EXPECT_STREQ(_getNextLine3_(fh, &n, 1, &eof), "");
    EXPECT_EQ(eof, 0);
    EXPECT_EQ(_getNextLine3_(fh, &n, 1, &eof), nullptr);
    EXPECT_EQ(eof, 1);
    EXPECT_EQ(n, 4);
    _closefile_(fh);

    // A window that ends inside a line: the part before the mark comes back.
    fh = _openfile_(path.c_str(), "r", 0, 0, 12);
    eof = 0;
    EXPECT_STREQ(_getNextLine3_(fh, &n, 1, &eof), "JOB_NEW \"a b");
    EXPECT_EQ(_getNextLine3_(fh, &n, 1, &eof), nullptr);
    EXPECT_EQ(eof, 0);
    _closefile_(fh);
}

TEST(FileHandle, RawBlocks)
{
    TempDir dir;
    std::string data = "line1\nline2\n" + std::string(28, 'z');
    std::string path = dir.write("b", data);
    fileHandler *fh = _openfile_(path.c_str(), "r", 16, 0, 0);
    ASSERT_NE(fh, nullptr);
    char buf[100];
    int n = 0, eof = 1;
    EXPECT_EQ(read3_(fh, buf, 100, &n, &eof), 40);
    EXPECT_EQ(std::string(buf, 40), data);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(eof, 0);
    EXPECT_EQ(read3_(fh, buf, 100, &n, &eof), 0);
    EXPECT_EQ(eof, 1);
    EXPECT_EQ(read3_(fh, buf, 0, &n, &eof), -1);
    EXPECT_EQ(read3_(fh, nullptr, 4, &n, &eof), -1);
    EXPECT_EQ(read3_(fh, buf, 4, nullptr, &eof), -1);
    _closefile_(fh);
}

TEST(FileHandle, Words)
{
    TempDir dir;
    std::string path = dir.write("w", "  alpha\tbe\n\ngammadelta x");
    fileHandler *fh = _openfile_(path.c_str(), "r", 0, 0, 0);
    ASSERT_NE(fh, nullptr);
    char buf[6];
    int n = 0, eof = 0;
    EXPECT_STREQ(getNextWord3_(fh, buf, sizeof(buf), &n, &eof), "alpha");
    EXPECT_STREQ(getNextWord3_(fh, buf, sizeof(buf), &n, &eof), "be");
    EXPECT_EQ(n, 1);
    // Cut at five bytes: the byte at the cut ('d') is consumed.
    EXPECT_STREQ(getNextWord3_(fh, buf, sizeof(buf), &n, &eof), "gamma");
    EXPECT_EQ(n, 2);
    EXPECT_STREQ(getNextWord3_(fh, buf, sizeof(buf), &n, &eof), "elta");
    EXPECT_STREQ(getNextWord3_(fh, buf, sizeof(buf), &n, &eof), "x");
    EXPECT_EQ(eof, 0);
    EXPECT_EQ(getNextWord3_(fh, buf, sizeof(buf), &n, &eof), nullptr);
    EXPECT_EQ(eof, 1);
    EXPECT_EQ(getNextWord3_(fh, buf, 1, &n, &eof), nullptr);
    _closefile_(fh);
}
