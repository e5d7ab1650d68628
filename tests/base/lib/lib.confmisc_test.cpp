/*
 * Checks the readers that turn configuration text into logical lines, and the section helpers that
 * work on those lines. Text goes in through a temporary stream, a writable string or a file in a
 * temporary directory, and the returned lines are compared together with the running line counter.
 * Messages are checked by sending the log to standard error and capturing it, so a capture has to
 * be ended before the next one starts. The later tests follow the calling order of a real parse:
 * find a Begin line, match the header or read key = value lines, then stop at End or skip the
 * section.
 */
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

// What a reader gave when drained to its end. The lines are copied into strings, so they do not
// depend on how long a returned pointer stays valid.
struct Read {
    std::vector<std::string> lines;
    std::vector<int> counts;  // the counter after each line
    // Taken after the call that returned null, so it can differ from the last entry of counts: a
    // lone backslash and newline gives no line at all but still leaves the counter at 1.
    int finalCount;
};

typedef char *(*streamReader)(FILE *, int *, int);
// Takes the address of the text pointer, because the reader moves the caller's position forward
// from call to call.
typedef char *(*textReader)(char **, int *, int);

// Puts the text in an unnamed temporary file, which goes away when the caller closes the stream.
// Writing by size rather than by string length keeps NUL bytes in the data.
FILE *memStream(const std::string &text)
{
    FILE *fp = tmpfile();
    fwrite(text.data(), 1, text.size(), fp);
    // Writing leaves the position at the end; without going back, the first read would find
    // nothing.
    rewind(fp);
    return fp;
}

// Calls the reader until it returns null, noting the counter after each line. The counter starts
// at 0 and is shared by the calls, so the recorded numbers are running totals.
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
    // The reader wants a writable char pointer and moves it, so it works on a copy that lives
    // until the loop is done.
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
    // Filled by the initialiser list, before the constructor body changes the two settings they
    // remember.
    int savedMask, savedDest;
    LogCapture() : savedMask(logmask), savedDest(getLog_dest())
    {
        // Sets the eight low bits, one for each syslog priority from 0 to 7, so that no message is
        // masked out.
        logmask = 0xff;
        setLog_dest(ZO_LOGDEST_STDERR);
        testing::internal::CaptureStderr();
    }
    // Restores the mask and destination and ends the capture. There is no destructor to do this,
    // so call it once for each object, before another LogCapture is made: gtest allows one capture
    // of standard error at a time.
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
    // A backslash and the newline after it turn into one blank: "a \", newline, "b" gives "a  b",
    // one blank from the text and one from the join, with two lines counted. A # starts a comment
    // unless it stands inside double quotes, and an escaped quote does not open any. Trailing
    // blanks are cut, but a line of nothing except blanks keeps one if a newline ends it, and at
    // the end of the input gives no line.
    struct Case { const char *text; Lines lines; Counts counts; int final; } cases[] = {
        {"a \\\nb\n", {"a  b"}, {2}, 2},
        {"k=\"x # y\" # note\nnext", {"k=\"x # y\"", "next"}, {1, 2}, 2},
        {"k=\\\"x # y\n", {"k=\\\"x"}, {1}, 1},
        // A quote opened before a continuation stays open on the next line.
        {"k=\t\"a \\\n# b\" c # d\n", {"k= \"a  # b\" c"}, {2}, 2},
        {"k=\"a\\x # b\" c # d\n", {"k=\"a\\x # b\" c"}, {1}, 1},
        {"a \\\n", {"a"}, {2}, 2},
        {"\\\n", {}, {}, 1},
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

// Mode 0 leaves # and a backslash at the line's end as plain text, so nothing is cut or joined.
// The C and plain variants skip blank lines, where the D variant returns them.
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
    // The raw copy keeps the tab and the blank before the comment, and holds the newline of the
    // continuation without its backslash. The cooked line has a blank for the tab and another for
    // the join, and loses its trailing blank.
    EXPECT_STREQ(raw, "a\t b \n c ");
    EXPECT_EQ(n, 2);
    EXPECT_EQ(getNextLineD2_(fp, &n, 1, &raw, 1), nullptr);
    fclose(fp);
}

TEST(LogicalLines, LongLinesGrow)
{
    std::string big(100000, 'x');
    Read r = readStream(getNextLineD_, big + "\nnext\n", 1);
    // Fatal on failure, since the next check indexes into the vector.
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(r.lines[0], big);
    r = readText(getBufNextLineD_, big + "\\\n" + big, 1);
    ASSERT_EQ(r.lines.size(), 1u);
    // Two halves of 100000 bytes and the one blank that replaces the backslash and newline.
    EXPECT_EQ(r.lines[0].size(), 200001u);
}

// The stream reader takes runs of plain bytes straight from the stream's
// buffer, the text reader from the text; the byte reader goes byte by
// byte. All three must agree; the text reader ends at a NUL byte.
static void expectReadersAgree(const TempDir &dir, const std::string &text, int confMode)
{
    Read viaStream = readStream(getNextLineD_, text, confMode);
    std::string path = dir.write("r", text);
    FILE *fp = fopen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    Read viaBytes;
    int n = 0;
    for (char *l; (l = _getNextLine_(fp, &n, confMode)) != nullptr;)
        viaBytes.lines.push_back(l);
    fclose(fp);
    // Lines are compared but counters are not: the text reader does not count a last line that
    // lacks a newline, while the stream reader does.
    EXPECT_EQ(viaStream.lines, viaBytes.lines);
    if (text.find('\0') == std::string::npos) {
        Read viaText = readText(getBufNextLineD_, text, confMode);
        EXPECT_EQ(viaText.lines, viaBytes.lines);
    }
}

TEST(LogicalLines, RunsAgreeWithByteByByteReading)
{
    // Blanks and tabs are listed twice to come up more often. The z after \x95 is no hex digit, so
    // it ends the escape and is a letter of its own.
    const char alphabet[] = "abcdefgh  \t\t\r\v\"#\\\n\x95z";
    TempDir dir;
    // A fixed seed gives the same texts on each run, so a failing round can be repeated. The
    // unsigned arithmetic wraps around, which is well defined.
    unsigned seed = 12345;
    for (int round = 0; round < 300; round++) {
        std::string text;
        size_t len = (seed = seed * 1103515245 + 12345) % 400;
        for (size_t i = 0; i < len; i++) {
            seed = seed * 1103515245 + 12345;
            // Long plain stretches now and then, to cross eight-byte chunks.
            if (seed % 13 == 0)
                text += std::string(seed % 29, 'p');
            // The low bits of such a generator repeat after a short period, so the index is taken
            // from higher ones. The subtraction keeps the string's terminating NUL out of the
            // alphabet.
            text += alphabet[(seed >> 8) % (sizeof(alphabet) - 1)];
        }
        SCOPED_TRACE(text);
        // Even rounds read in plain mode, odd ones in configuration mode.
        expectReadersAgree(dir, text, round % 2);
    }
}

// Runs are taken sixteen bytes at a time up to the first byte that needs a
// look: such a byte at each place of the first blocks of a line, beside
// bytes at and above 0x80, and where the stream's buffer ends.
TEST(LogicalLines, RunsAgreeAtBlockAndBufferEnds)
{
    const std::string looks("\t\v\f\r\n\"#\\\x01\x1f", 10);
    TempDir dir;
    // The NUL byte is added here as an extra round. For it the helper leaves out the text reader,
    // which would stop at the first one.
    for (char c : looks + std::string(1, '\0')) {
        std::string text;
        // Offsets 0 to 39 put the byte at each place of two whole sixteen-byte blocks and half of
        // a third. The tail of 0 to 16 b's varies what follows it in the same way.
        for (size_t at = 0; at < 40; at++)
            text += std::string(at, 'a') + c + "\x80\xff" + std::string(at % 17, 'b') + "\n";
        SCOPED_TRACE(testing::PrintToString(text));
        expectReadersAgree(dir, text, 1);
    }
    // Lines of every length up to 70 over several buffers of the stream,
    // so that runs and the bytes that end them meet the buffer's end at
    // many offsets.
    std::string text;
    // 71 lengths and 10 special bytes share no factor, so each length has met each byte after 710
    // lines. With a BUFSIZ of 8192 the loop writes over a thousand lines of about 38 bytes on
    // average.
    for (size_t i = 0; text.size() < 5 * BUFSIZ; i++)
        text += std::string(i % 71, 'x') + looks[i % looks.size()] + "y\n";
    expectReadersAgree(dir, text, 1);
    expectReadersAgree(dir, text, 0);
}

// The stream readers share their stream with the caller's other readers:
// after each logical line the stream stands just past it, so that fgets,
// getc, ftell and fseek go on from there, whatever the readers took in
// between (continuations, comments, a line longer than stdio's buffer).
TEST(LogicalLines, StreamSharedWithOtherReaders)
{
    std::string longText(3 * BUFSIZ, 'L');
    std::string text = "one a\\\n  b\n# note\ntwo\n" + longText + "\nthree\nlast";
    FILE *fp = memStream(text);
    int n = 0;
    EXPECT_STREQ(getNextLineD_(fp, &n, 1), "one a   b");
    // Eleven bytes: both physical lines with the backslash and both newlines. The position counts
    // what was read from the file, not the length of the joined line.
    EXPECT_EQ(ftell(fp), (long)strlen("one a\\\n  b\n"));
    // A comment line reads as an empty line in configuration mode.
    EXPECT_STREQ(getNextLineD_(fp, &n, 1), "");
    char buf[16];
    ASSERT_NE(fgets(buf, sizeof buf, fp), nullptr);
    EXPECT_STREQ(buf, "two\n");
    // Comparing with a std::string checks the contents and not the pointer. The line is three
    // times BUFSIZ long, so it cannot come out of a single buffer of that size.
    EXPECT_EQ(getNextLineD_(fp, &n, 0), longText);
    EXPECT_EQ(getc(fp), 't');
    // Pushes back a capital in place of the byte just read. The next line must begin with it,
    // which shows that the reader honours ungetc and does not go back to the file's own byte.
    ASSERT_EQ(ungetc('T', fp), 'T');
    EXPECT_STREQ(getNextLineD_(fp, &n, 0), "Three");
    // Marks the start of "last", to which the seek below returns after the end of the stream was
    // met. fseek also clears the end-of-file state, so reading can go on.
    long at = ftell(fp);
    EXPECT_STREQ(getNextLineD_(fp, &n, 0), "last");
    EXPECT_EQ(getNextLineD_(fp, &n, 0), nullptr);
    ASSERT_EQ(fseek(fp, at, SEEK_SET), 0);
    EXPECT_STREQ(getNextLine_(fp, 0), "last");
    // Back to the start: the readers keep nothing of the stream between
    // calls.
    rewind(fp);
    EXPECT_STREQ(getNextLineD_(fp, &n, 1), "one a   b");
    // The byte right after the first logical line, the start of "# note", is still there for getc.
    EXPECT_EQ(getc(fp), '#');
    fclose(fp);
}

TEST(InMemoryLines, Readers)
{
    Read r = readText(getBufNextLineD_, "a \\\nb\n  \nlast", 1);
    EXPECT_EQ(r.lines, (Lines{"a  b", " ", "last"}));
    EXPECT_EQ(r.counts, (Counts{2, 3, 3}));  // the final line is not counted
    // A byte of 0xff equals -1 when held in a signed char. It must come back as text and not pass
    // for the end of the input.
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
    // The byte comes back as an unsigned value, which keeps 255 apart from the -1 that means the
    // end.
    EXPECT_EQ(getbufc(&p), 255);
    EXPECT_EQ(getbufc(&p), -1);
    // The pointer stops on the terminating NUL and does not step over it, so asking again at the
    // end gives -1 once more.
    EXPECT_EQ(p, text + 1);
    EXPECT_EQ(getbufc(&p), -1);
}

TEST(SharedBufferLines, Reader)
{
    TempDir dir;
    std::string path = dir.write("ev", "l1 \"a b\"\nl2 # x\n");
    FILE *fp = fopen(path.c_str(), "r");
    int n = 0;
    // The mode goes with the call and not with the stream: the same file is read first in plain
    // mode, then with its comment cut off.
    EXPECT_STREQ(_getNextLine_(fp, &n, 0), "l1 \"a b\"");
    EXPECT_STREQ(_getNextLine_(fp, &n, 1), "l2");
    EXPECT_EQ(_getNextLine_(fp, &n, 0), nullptr);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(_getNextLine_(nullptr, &n, 0), nullptr);
    fclose(fp);
}

TEST(LineHelpers, Small)
{
    // The answer is 1 for a backslash at the end of the text or before a carriage return, and 0
    // for one followed by an ordinary character or for a null pointer.
    EXPECT_EQ(checkLineFeed("a\\"), 1);
    EXPECT_EQ(checkLineFeed("a\\\rb"), 1);
    EXPECT_EQ(checkLineFeed("a\\b\\c"), 0);
    EXPECT_EQ(checkLineFeed(nullptr), 0);
    EXPECT_EQ(isRelativePath("/x"), 0);
    EXPECT_EQ(isRelativePath("x/y"), 1);
    char t[] = "a\nb\n\n";
    // Works in place, so it needs a writable array. Newlines inside the text go as well as those
    // at the end: "a", "b" and two trailing newlines become "ab".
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
    // With this flag set the same kind of line is refused for another reason, and the message
    // changes accordingly. The counter runs on from the first stream, since no check below reads
    // it.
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
    // Each backslash becomes a blank and the next physical line is added while the text still ends
    // in one. Two lines are taken from the stream, hence a counter of 2.
    EXPECT_STREQ(spliceLine("one \\", fp, &n), "one  two three");
    EXPECT_EQ(n, 2);
    // With nothing left to read, the backslash is dropped and the text before it is returned.
    EXPECT_STREQ(spliceLine("end\\", fp, &n), "end");
    fclose(fp);
    std::string big(10000, 'b');
    fp = memStream(big + "\n");
    // 10000 bytes from the stream, the "a" and the blank that took the backslash's place.
    EXPECT_EQ(strlen(spliceLine("a\\", fp, &n)), 10002u);
    fclose(fp);
}

TEST(IncludeFilter, IncludePaths)
{
    // rest is what follows the word #include. A # ends the search for the closing quote, so
    // "/etc/x#y" counts as unclosed. An empty pair of quotes passes here;
    // checkFilePathAndPermission is what turns an empty path down.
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
            // A path that is accepted must not log anything.
            EXPECT_EQ(logged, "");
        }
        if (c.msg) {
            EXPECT_NE(logged.find("getIncludeFileName(): zor.shared around line " + std::to_string(line) + ": "),
                      std::string::npos) << logged;
            EXPECT_NE(logged.find(c.msg), std::string::npos) << logged;
        }
    }
    char path[ZO_INCLUDE_PATH_MAX];
    // The longest path that fits: a slash and 4094 letters make 4095 bytes, leaving one of the
    // 4096 for the terminating NUL. One letter more is refused below.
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
    // The link leads to a regular file, so it has to be accepted like the file itself.
    ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
    std::string sock = dir.file("s");
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    struct sockaddr_un sa = {};
    sa.sun_family = AF_UNIX;
    // snprintf cuts the name to the size of sun_path, so the temporary directory's path must be
    // short enough to fit. Otherwise the socket would be bound under another name than the one
    // checked below.
    snprintf(sa.sun_path, sizeof(sa.sun_path), "%s", sock.c_str());
    // Binding is what creates the socket's entry in the file system; it needs no listener or peer
    // to serve as a file of the wrong kind.
    ASSERT_EQ(bind(fd, (struct sockaddr *)&sa, sizeof(sa)), 0);

    // "inc.conf" is refused although dir holds a file of that name, because it is given without
    // its directory. A null msg means that the check must stay silent.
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
    // A null name, a null mode, a negative buffer size and a file that does not exist each give
    // null instead of a handle.
    EXPECT_EQ(_openfile_(nullptr, "r", 0, 0, 0), nullptr);
    EXPECT_EQ(_openfile_(path.c_str(), nullptr, 0, 0, 0), nullptr);
    EXPECT_EQ(_openfile_(path.c_str(), "r", -1, 0, 0), nullptr);
    EXPECT_EQ(_openfile_(dir.file("none").c_str(), "r", 0, 0, 0), nullptr);
    fileHandler *fh = _openfile_(path.c_str(), "r", 0, 0, 0);
    ASSERT_NE(fh, nullptr);
    // A requested size of 0 stands for the default of 32768 bytes.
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
    // The last argument ends the window: ten bytes can be read, then the mark comes back on each
    // further call, although the file has ten more.
    fileHandler *fh = _openfile_(path.c_str(), "r", 0, 0, 10);
    ASSERT_NE(fh, nullptr);
    std::string got;
    for (int i = 0; i < 10; i++)
        got += (char)_getc3(fh);
    EXPECT_EQ(got, "0123456789");
    EXPECT_EQ(_getc3(fh), ZO_GETC3_MARK);
    EXPECT_EQ(_getc3(fh), ZO_GETC3_MARK);
    _closefile_(fh);

    // Starts at offset 15, the letter f, with a buffer of 4, so the five remaining bytes need a
    // second fill.
    fh = _openfile_(path.c_str(), "r", 4, 15, 0);
    ASSERT_NE(fh, nullptr);
    got.clear();
    // The mark and the end of the file are both negative, so the loop stops at either one; the
    // check after it tells which it was.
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
    // NULs before a byte in the same chunk count, as does a chunk of nothing but NULs: a is 3, b
    // is 4, the empty chunk brings it to 8 and c is 9. The two NULs after d are left out, so e
    // gets 12 although it is the file's 14th byte.
    EXPECT_EQ(counts, (std::vector<int64_t>{3, 4, 9, 10, 12}));  // trailing NULs uncounted
    _closefile_(fh);
}

TEST(FileHandle, LogicalLines)
{
    TempDir dir;
    std::string data = "JOB_NEW \"a b\" 1 # c\nX \\\n Y\n\n";
    // The padding is passed over as if it were not there: after the empty third line the reader
    // reports the end of the file and no line of NULs.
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
    // The joined "X Y" line takes up two physical lines, so three logical lines count as four.
    EXPECT_EQ(n, 4);
    _closefile_(fh);

    // A window that ends inside a line: the part before the mark comes back.
    fh = _openfile_(path.c_str(), "r", 0, 0, 12);
    eof = 0;
    EXPECT_STREQ(_getNextLine3_(fh, &n, 1, &eof), "JOB_NEW \"a b");
    EXPECT_EQ(_getNextLine3_(fh, &n, 1, &eof), nullptr);
    // At the mark the flag stays 0, which lets a caller tell the end of its window from the end of
    // the file.
    EXPECT_EQ(eof, 0);
    _closefile_(fh);
}

TEST(FileHandle, RawBlocks)
{
    TempDir dir;
    std::string data = "line1\nline2\n" + std::string(28, 'z');
    std::string path = dir.write("b", data);
    // A buffer of 16 makes the 40 bytes span three fills, which one read3_ call has to put
    // together.
    fileHandler *fh = _openfile_(path.c_str(), "r", 16, 0, 0);
    ASSERT_NE(fh, nullptr);
    char buf[100];
    // eof starts at 1 to show that a successful read clears it.
    int n = 0, eof = 1;
    EXPECT_EQ(read3_(fh, buf, 100, &n, &eof), 40);
    EXPECT_EQ(std::string(buf, 40), data);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(eof, 0);
    // Reaching the last byte is not yet the end of the file: the flag is set by the next call,
    // which finds nothing and returns 0.
    EXPECT_EQ(read3_(fh, buf, 100, &n, &eof), 0);
    EXPECT_EQ(eof, 1);
    // A length of 0, a null buffer and a null counter are errors and give -1, kept apart from the
    // 0 that marks the end.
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
    // The newline right after "be" was consumed as its delimiter and counted. The second one is
    // counted by the next call, as it skips ahead to "gamma".
    EXPECT_EQ(n, 1);
    // Cut at five bytes: the byte at the cut ('d') is consumed.
    EXPECT_STREQ(getNextWord3_(fh, buf, sizeof(buf), &n, &eof), "gamma");
    EXPECT_EQ(n, 2);
    EXPECT_STREQ(getNextWord3_(fh, buf, sizeof(buf), &n, &eof), "elta");
    EXPECT_STREQ(getNextWord3_(fh, buf, sizeof(buf), &n, &eof), "x");
    // The word "x" runs up to the end of the file, yet the flag is not set until a call finds no
    // word at all.
    EXPECT_EQ(eof, 0);
    EXPECT_EQ(getNextWord3_(fh, buf, sizeof(buf), &n, &eof), nullptr);
    EXPECT_EQ(eof, 1);
    EXPECT_EQ(getNextWord3_(fh, buf, 1, &n, &eof), nullptr);
    _closefile_(fh);
}

// ---- Section toolkit ----

#include "log_capture.h"
#include "lib.words.h"

namespace {

// A keyword table as the section functions expect it: name, value and column position for each
// row, closed by a row with a null name. Position -1 means that the header did not name the
// keyword. The destructor releases the values, so a test may end at a failed ASSERT without
// cleaning up.
struct Keys {
    struct keymap rows[5] = {
        {"TYPENAME", nullptr, -1}, {"MODEL", nullptr, -1}, {"ARCH", nullptr, -1},
        {"DESC", nullptr, -1}, {nullptr, nullptr, -1},
    };
    ~Keys() { freekeyval(rows); }
    std::string value(int i) const { return rows[i].value ? rows[i].value : "<none>"; }
};

// The section functions report trouble through this variable as well as the log. Unset reads as an
// empty string, so both states can be compared as text.
std::string confWarning()
{
    const char *v = getenv("ZOR_CONF_WARNING");
    return v ? v : "";
}

} // namespace

TEST(SectionToolkit, HeaderLines)
{
    // positions is indexed by table row and holds the column in the header: for "DESC TypeName",
    // TYPENAME is in column 1 and DESC in column 0, the two others stay at -1. With exact set each
    // keyword has to appear. A repeated or unknown word is refused in either case; such cases
    // leave the list empty, so no position is checked.
    struct Case { const char *header; int exact; int ok; std::vector<int> positions; } cases[] = {
        {"typename MODEL Arch DESC", 1, 1, {0, 1, 2, 3}},
        {"DESC TypeName", 0, 1, {1, -1, -1, 0}},
        {"DESC TypeName", 1, 0, {}},
        {"TYPENAME MODEL TYPENAME", 0, 0, {}},
        {"TYPENAME COLOUR", 0, 0, {}},
        {"", 0, 1, {-1, -1, -1, -1}},
    };
    for (const auto &c : cases) {
        Keys k;
        std::string line = c.header;
        EXPECT_EQ(keyMatch(k.rows, line.data(), c.exact), c.ok) << c.header;
        for (size_t i = 0; i < c.positions.size(); i++)
            EXPECT_EQ(k.rows[i].position, c.positions[i]) << c.header << " column " << i;
    }
}

TEST(SectionToolkit, DataLines)
{
    Keys k;
    std::string header = "TYPENAME MODEL ARCH";
    // Fatal on failure, because mapValues assigns the words of a line by the column positions set
    // here.
    ASSERT_EQ(keyMatch(k.rows, header.data(), 0), 1);
    std::string line = "hostA - (x y z)";
    ASSERT_EQ(mapValues(k.rows, line.data()), 0);
    EXPECT_EQ(k.value(0), "hostA");
    // A lone dash stands for an empty value and still fills its column.
    EXPECT_EQ(k.value(1), "");
    EXPECT_EQ(k.value(2), "x y z");
    EXPECT_EQ(k.value(3), "<none>");

    // A value too few, one too many or an unclosed parenthesis: the whole
    // line fails and nothing of it stays in the list.
    for (const char *bad : {"a b", "a b c d", "a b c (d", "a () b c"}) {
        std::string l = bad;
        EXPECT_EQ(mapValues(k.rows, l.data()), -1) << bad;
        // The first round also shows that the values of the good line before, such as "hostA", do
        // not outlive a failed call.
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(k.rows[i].value, nullptr) << bad;
    }
    std::string empty = "a () b";
    ASSERT_EQ(mapValues(k.rows, empty.data()), 0);
    EXPECT_EQ(k.value(1), "");

    // The no-strip form keeps the blanks of a long value and takes values
    // the caller owns already out of the list without freeing them.
    char *mine[3] = {k.rows[0].value, k.rows[1].value, k.rows[2].value};
    std::string longLine = "one  (a  b   c)  three";
    ASSERT_EQ(mapValuesNoStrip(k.rows, longLine.data()), 0);
    // The table now holds the new values, so these older pointers are the last way to reach the
    // memory. Without this it would leak.
    for (char *v : mine)
        free(v);
    EXPECT_EQ(k.value(0), "one");
    EXPECT_EQ(k.value(1), "a  b   c");
    EXPECT_EQ(k.value(2), "three");

    // Sets a value by keyword, whatever its case, even though the header gave DESC no column.
    EXPECT_EQ(putValue(k.rows, "desc", "-"), 0);
    EXPECT_EQ(k.value(3), "");
    EXPECT_EQ(putValue(k.rows, "COLOUR", "red"), -1);
    // Gives the row's index, ignoring case. The whole word has to match, so "ARC" does not find
    // ARCH.
    EXPECT_EQ(LiC_checkKeywords(k.rows, "Arch"), 2);
    EXPECT_EQ(LiC_checkKeywords(k.rows, "ARC"), -1);

    // freeKeyList leaves the values of columns the header did not name.
    k.rows[3].position = -1;
    freeKeyList(k.rows);
    EXPECT_EQ(k.rows[0].value, nullptr);
    // Still the empty string and not null; it is left for the destructor of Keys to release.
    EXPECT_EQ(k.value(3), "");
    freeKeyList(nullptr);
}

TEST(SectionToolkit, EndLines)
{
    // A first word of "End" closes the section in upper or lower case, even when the name after it
    // is missing or wrong; that costs a warning and sets the variable, but the section counts.
    // "Ending" is another word, and an "End" further along the line is ordinary data.
    struct Case { const char *line; int end; const char *logged; } cases[] = {
        {"End", 1, "f.conf(7): section Bar ended without section name. Section should end with "
                   "'End Bar'. Missing section name ignored, creating Bar"},
        {"END Foo", 1, "f.conf(7): section Bar ended with wrong section name, Foo. Section "
                       "should end with 'End Bar'. Incorrect section name ignored, creating Bar."},
        {"end bar", 1, nullptr},
        {"Ending Bar", 0, nullptr},
        {"TYPE End", 0, nullptr},
    };
    for (const auto &c : cases) {
        // Each case starts with the variable unset, or the "y" left by one case would spoil the
        // check for silence in a later one.
        testsupport::ScopedEnv env("ZOR_CONF_WARNING", nullptr);
        int n = 7;
        std::string line = c.line;
        StderrLog log;
        EXPECT_EQ(isSectionEnd(line.data(), "f.conf", &n, "Bar"), c.end) << c.line;
        std::string text = log.text();
        if (c.logged) {
            EXPECT_TRUE(holds(text, c.logged)) << text;
            EXPECT_EQ(confWarning(), "y");
        } else {
            EXPECT_EQ(text, "") << c.line;
            EXPECT_EQ(confWarning(), "");
        }
    }
}

TEST(SectionToolkit, HorizontalSections)
{
    struct keymap rows[] = {
        {"KEY", nullptr, -1}, {"OTHER", nullptr, -1}, {"LIST", nullptr, -1},
        {"DASH", nullptr, -1}, {nullptr, nullptr, -1},
    };
    testsupport::ScopedEnv env("ZOR_CONF_WARNING", nullptr);
    FILE *fp = memStream("OTHER = value with  blanks\n"
                         "LIST= (a b) c\n"
                         "KEY =\n"
                         "KEY value\n"
                         "COLOUR = red\n"
                         "DASH = -\n"
                         "End Params\n"
                         "after\n");
    int n = 1;
    // The caller has already read the section's first line, so it is handed over apart from the
    // stream, and the counter starts at 1 to include it.
    std::string first = "KEY=value";
    StderrLog log;
    EXPECT_EQ(readHvalues(rows, first.data(), fp, "h.conf", &n, 1, "params"), 0);
    std::string text = log.text();
    EXPECT_STREQ(rows[0].value, "value");
    EXPECT_STREQ(rows[1].value, "value with  blanks");
    // What follows the closing parenthesis is dropped without a warning.
    EXPECT_STREQ(rows[2].value, "a b");
    EXPECT_STREQ(rows[3].value, "");
    // The first line and the seven read from the stream. The three faulty lines are skipped, but
    // they keep their numbers, 4 to 6, in the messages.
    EXPECT_EQ(n, 8);
    EXPECT_TRUE(holds(text, "readHvalues: h.conf(4): null value after keyword KEY, section "
                            "params ignoring the line")) << text;
    EXPECT_TRUE(holds(text, "readHvalues: h.conf(5): missing '=' after keyword KEY, section "
                            "params ignoring the line")) << text;
    EXPECT_TRUE(holds(text, "readHvalues: h.conf(6): bad keyword COLOUR in section params, "
                            "ignoring the line")) << text;
    EXPECT_EQ(confWarning(), "y");
    // Reading stopped right after the End line, so the stream is ready for what follows the
    // section.
    EXPECT_STREQ(getNextLine_(fp, 1), "after");
    fclose(fp);
    // The same table serves the two sections below, so its values are released before they are
    // overwritten.
    freekeyval(rows);

    // Every keyword required: a missing one frees what was read.
    fp = memStream("OTHER = 2\nEnd params\n");
    n = 0;
    first = "KEY = 1";
    StderrLog log2;
    EXPECT_EQ(readHvalues(rows, first.data(), fp, "h.conf", &n, 1, "params"), -1);
    text = log2.text();
    EXPECT_TRUE(holds(text, "readHvalues: h.conf(2): required keyword LIST is missing in section "
                            "params, ignoring the section")) << text;
    EXPECT_TRUE(holds(text, "required keyword DASH is missing")) << text;
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(rows[i].value, nullptr);
    fclose(fp);

    // Without End the section fails; what was read stays for the caller.
    fp = memStream("OTHER = 2\n");
    n = 0;
    first = "KEY = 1";
    StderrLog log3;
    // The flag is 0, so missing keywords are allowed and the lack of an End line is the one reason
    // for failure.
    EXPECT_EQ(readHvalues(rows, first.data(), fp, "h.conf", &n, 0, "params"), -1);
    EXPECT_TRUE(holds(log3.text(), "readHvalues: h.conf(1): Premature EOF in section params"));
    EXPECT_STREQ(rows[1].value, "2");
    // After this kind of failure the values belong to the caller, unlike after a missing keyword,
    // where the function has already released them.
    freekeyval(rows);
    fclose(fp);
}

TEST(SectionToolkit, FindingSections)
{
    FILE *fp = memStream("stray words\n# note\n\nBEGIN HostType # types\nx\nbegin  Model\n");
    int n = 0;
    StderrLog log;
    char *rest = getBeginLineWarning(fp, &n, "w.conf");
    std::string text = log.text();
    ASSERT_NE(rest, nullptr);
    // What comes back points just past the word Begin, so the next word is the section's name.
    EXPECT_STREQ(getNextWord_(&rest), "HostType");
    EXPECT_EQ(n, 4);
    EXPECT_TRUE(holds(text, "getBeginLineWarning: line 1 at file w.conf: section begin "
                            "expected, ignore line.")) << text;
    EXPECT_FALSE(holds(text, "line 2 ")) << text;
    // Passes over the line "x" to reach the next Begin; this variant takes no file name to put in
    // a warning.
    rest = getBeginLine(fp, &n);
    ASSERT_NE(rest, nullptr);
    EXPECT_STREQ(getNextWord_(&rest), "Model");
    EXPECT_EQ(getBeginLine(fp, &n), nullptr);
    fclose(fp);

    // An #include before the first section comes back whole; after a
    // section, and anywhere in an included file, it is refused.
    const char *text2 = "  #INCLUDE \"/a\"\nBegin A \\\n  more # c\n#include \"/b\"\nEnd A\n";
    fp = memStream(text2);
    n = 0;
    // The three flags carry the state from call to call, so the same variables have to be passed
    // while one file is read. begun turns to 1 at the first section, and from then on an #include
    // is refused.
    int begun = 0, included = 0, warned = 0;
    StderrLog log2;
    EXPECT_STREQ(getBeginLineFilterInclude(fp, &n, &begun, "s.conf", &included, &warned),
                 "#INCLUDE \"/a\"");
    EXPECT_EQ(begun, 0);
    EXPECT_STREQ(getBeginLineFilterInclude(fp, &n, &begun, "s.conf", &included, &warned),
                 " A    more ");
    EXPECT_EQ(begun, 1);
    EXPECT_EQ(getBeginLineFilterInclude(fp, &n, &begun, "s.conf", &included, &warned), nullptr);
    text = log2.text();
    EXPECT_EQ(warned, 1);
    EXPECT_TRUE(holds(text, "getBeginLineFilterInclude(): s.conf around line 4: All "
                            "configuration #include lines must come before any sections in the "
                            "configuration file. #include line ignored.")) << text;
    fclose(fp);

    fp = memStream(text2);
    n = 0;
    begun = 0;
    included = 1;
    warned = 0;
    StderrLog log3;
    EXPECT_STREQ(getBeginLineFilterInclude(fp, &n, &begun, "inc.conf", &included, &warned),
                 " A    more ");
    EXPECT_TRUE(holds(log3.text(), "getBeginLineFilterInclude(): inc.conf around line 1: Cannot "
                                   "use #include syntax in a file that is already included in "
                                   "configuration. #include line ignored."));
    EXPECT_EQ(warned, 1);
    fclose(fp);
}

TEST(SectionToolkit, SkippingSections)
{
    // A missing or wrong name after End is reported but still ends the skipping; otherwise the
    // rest of the file would be swallowed. A null logged means that nothing may be written.
    struct Case { const char *text; const char *logged; } cases[] = {
        {"a\nb c\nend hosttype\nnext\n", nullptr},
        {"a\nEnd\nnext\n", "k.conf(2): Section ended without section name, ignored"},
        {"End Model\nnext\n", "k.conf(1): Section HostType ended with wrong section name: Model, "
                              "ignored"},
        {"a\nb\n", "doSkipSection: k.conf(2): Premature EOF in section HostType"},
    };
    for (const auto &c : cases) {
        testsupport::ScopedEnv env("ZOR_CONF_WARNING", nullptr);
        FILE *fp = memStream(c.text);
        int n = 0;
        StderrLog log;
        doSkipSection(fp, &n, "k.conf", "HostType");
        std::string text = log.text();
        if (c.logged) {
            EXPECT_TRUE(holds(text, c.logged)) << text;
        } else {
            EXPECT_EQ(text, "");
        }
        // The case that runs into the end of the file has no line left to read.
        if (holds(c.text, "next")) {
            EXPECT_STREQ(getNextLine_(fp, 1), "next");
        }
        // Unlike isSectionEnd, skipping logs its complaint without setting the variable.
        EXPECT_EQ(confWarning(), "");
        fclose(fp);
    }
}

TEST(SectionToolkit, SectionIntegrity)
{
    // The offender is the section left open, or the name on an End that has no Begin. A Begin
    // inside an open section blames the outer one, A, and so does an End with another name. Begin
    // and End lines without a name do not upset the balance, and names match without regard to
    // case.
    struct Case { const char *text; int sound; const char *offender; } cases[] = {
        {"Begin A\nEnd A\nBegin B\n", 0, "B"},
        {"End A\n", 0, "A"},
        {"Begin A\nBegin B\nEnd B\nEnd A\n", 0, "A"},
        {"Begin A\nx\nEnd b\n", 0, "A"},
        {"no sections\n", 1, nullptr},
        {"Begin\nBegin A\nEnd\nend a\n", 1, nullptr},
    };
    for (const auto &c : cases) {
        FILE *fp = memStream(c.text);
        int n = 0;
        char *name = nullptr;
        EXPECT_EQ(checkSectionIntegrity(fp, &n, &name), c.sound) << c.text;
        if (c.offender)
            EXPECT_STREQ(name, c.offender) << c.text;
        else
            EXPECT_EQ(name, nullptr);
        // The name is handed over to the caller to free; it is null when the file is sound, which
        // free accepts.
        free(name);
        fclose(fp);
    }
    char *name = nullptr;
    EXPECT_EQ(checkSectionIntegrity(nullptr, nullptr, &name), 1);
}

TEST(SectionToolkit, AdministratorLists)
{
    // The capacity of the three arrays, which must match the sizes allocated below, since
    // putInLists goes by it when deciding whether to grow them.
    int room = 2;
    struct admins a = {0, (int *)calloc(2, sizeof(int)), (int *)calloc(2, sizeof(int)),
                       (char **)calloc(2, sizeof(char *))};
    StderrLog log;
    EXPECT_EQ(putInLists("root", &a, &room, "for cluster administrator"), 0);
    EXPECT_EQ(putInLists("root", &a, &room, "for cluster administrator"), 0);
    EXPECT_EQ(putInLists("no-such-user-here", &a, &room, "for cluster administrator"), 0);
    EXPECT_EQ(putInLists("third", &a, &room, "x"), 0);
    std::string text = log.text();
    EXPECT_TRUE(holds(text, "putInLists: Duplicate user name <root> for cluster administrator; "
                            "ignored")) << text;
    ASSERT_EQ(a.count, 3);
    // The third name did not fit into two places, so the arrays were enlarged and the caller's
    // capacity was updated with them. The duplicate root took no place.
    EXPECT_EQ(room, 4);
    EXPECT_STREQ(a.names[0], "root");
    EXPECT_EQ(a.uids[0], 0);
    EXPECT_EQ(a.gids[0], 0);
    EXPECT_STREQ(a.names[1], "no-such-user-here");
    // A name the system does not know is kept, with -1 for both ids, instead of being refused.
    EXPECT_EQ(a.uids[1], -1);
    EXPECT_EQ(a.gids[1], -1);
    EXPECT_EQ(isInlist(a.names, "third", 3), 1);
    // The count limits the search: "third" has index 2, outside the first two entries.
    EXPECT_EQ(isInlist(a.names, "third", 2), 0);
    // User names are compared with regard to case, unlike keywords and section names.
    EXPECT_EQ(isInlist(a.names, "Root", 3), 0);
    // Each name is an allocation of its own and has to go before the array that points to it.
    for (int i = 0; i < a.count; i++)
        free(a.names[i]);
    free(a.names);
    free(a.uids);
    free(a.gids);
}

// A vertical and a horizontal section read in the usual calling order,
// with the warnings a reader sees along the way.
TEST(SectionToolkit, ReadingAFile)
{
    testsupport::ScopedEnv env("ZOR_CONF_WARNING", nullptr);
    FILE *fp = memStream("Begin HostModel\n"
                         "MODEL   TYPENAME\n"
                         "m1      (linux x86)  # first\n"
                         "m2      -\n"
                         "m3\n"
                         "End\n"
                         "Begin Params\n"
                         "DESC = a text\n"
                         "ARCH = (p q)\n"
                         "End Parameters\n"
                         "Begin Other\n"
                         "MODEL MODEL\n"
                         "x x\n"
                         "End Other\n");
    int n = 0;
    std::vector<std::string> rows;
    StderrLog log;
    char *rest = getBeginLine(fp, &n);
    ASSERT_NE(rest, nullptr);
    // Copied into a string, as the name is needed at the End line, after further lines have been
    // read.
    std::string section = getNextWord_(&rest);
    Keys k;
    char *line = getNextLineC_(fp, &n, 1);
    ASSERT_EQ(keyMatch(k.rows, line, 0), 1);
    // The test for null comes first, so isSectionEnd is not called once the stream has ended.
    while ((line = getNextLineC_(fp, &n, 1)) != nullptr && !isSectionEnd(line, "r.conf", &n,
                                                                           section.c_str()))
        if (mapValues(k.rows, line) == 0)
            rows.push_back(k.value(1) + "/" + k.value(0));
        else
            rows.push_back("rejected at " + std::to_string(n));
    // The header puts MODEL before TYPENAME, the reverse of the table, yet the values land in the
    // right rows. The line "m3" lacks a column and is rejected without ending the section.
    EXPECT_EQ(rows, (std::vector<std::string>{"m1/linux x86", "m2/", "rejected at 5"}));

    rest = getBeginLine(fp, &n);
    section = getNextWord_(&rest);
    Keys h;
    // readHvalues expects the first line of the section from its caller.
    line = getNextLineC_(fp, &n, 1);
    EXPECT_EQ(readHvalues(h.rows, line, fp, "r.conf", &n, 0, section.c_str()), 0);
    EXPECT_EQ(h.value(3), "a text");
    EXPECT_EQ(h.value(2), "p q");

    rest = getBeginLine(fp, &n);
    section = getNextWord_(&rest);
    Keys o;
    line = getNextLineC_(fp, &n, 1);
    EXPECT_EQ(keyMatch(o.rows, line, 0), 0);
    // The repeated column makes the header unusable, so the rest of the section is skipped.
    // Without this step its data lines would still be in the stream for the next reader.
    doSkipSection(fp, &n, "r.conf", section.c_str());
    EXPECT_EQ(getBeginLine(fp, &n), nullptr);
    std::string text = log.text();
    EXPECT_TRUE(holds(text, "r.conf(6): section HostModel ended without section name")) << text;
    EXPECT_TRUE(holds(text, "r.conf(10): section Params ended with wrong section name, "
                            "Parameters.")) << text;
    EXPECT_EQ(confWarning(), "y");
    fclose(fp);
}
