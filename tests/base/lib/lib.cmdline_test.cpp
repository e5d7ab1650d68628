/*
 * Checks the command-line helpers (option parsing, tokenizing, command and path splitting, version
 * banner, wait-status text, request numbers, administrator and platform queries) against exact
 * expected results. The string helpers are mostly driven by tables of inputs, with the input text
 * added to each failure message. Several helpers keep process-wide state, such as optind, the
 * environment, request counters and cached answers, so the order of calls within a test matters.
 * Tests that such state would disturb run their calls in a child or rerun themselves in a separate
 * process. The two daemon tests start a peer with prepared records, point a client at its port,
 * then change the peer's answers between calls.
 */
#include <gtest/gtest.h>
#include <getopt.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "zo.h"
#include "lib.cmdline.h"
#include "lib.xdr.h"
#include "lib.param.h"
#include "peers/vorn_client.h"
#include "test_support.h"
#include "peers/quiet.h"

using testsupport::ScopedEnv;
using testsupport::TempDir;

namespace {

// One row runs one my_getopt call on a fresh vector. arg is compared only when the expected result
// is an option name, so rows that expect ":" or the end of options can leave it null.
struct GetoptCase {
    std::vector<const char *> words;   // after the program name
    const char *list;
    const char *result;                // nullptr for the end of options
    const char *arg;                   // expected optarg
    int optindAfter;
    const char *message;               // expected message, "" for none
};

// In the option list "|" ends a plain option and ":" one that takes an argument. Entries are tried
// in list order: "-json" matches json in "json|j:", but in "j:json|" the entry j comes first and
// takes "son" as its argument.
TEST(MyGetopt, OptionListRules)
{
    // The optind column pins what is consumed. A rejected word leaves optind at 1, "--" and
    // "--long" both end the options but are stepped over, and "job1" ends them without being
    // consumed. The row with the seventeen-letter option shows that a returned name is cut to 15
    // characters.
    const GetoptCase cases[] = {
        {{"-json"}, "json|j:", "json", nullptr, 2, ""},
        {{"-json"}, "j:json|", "j", "son", 2, ""},
        {{"-q"}, "q:", ":", nullptr, 1, "prog: option requires an argument -- q\n"},
        {{"-qnormal"}, "q:", "q", "normal", 2, ""},
        {{"-q", "-normal"}, "q:", "q", "-normal", 3, ""},
        {{"-x"}, "q:", ":", nullptr, 1, "prog: illegal option -- x\n"},
        {{"-sumx"}, "sum|psum|", ":", nullptr, 1, "prog: option cannot have an argument -- sum\n"},
        {{"-psum"}, "sum|psum|", "psum", nullptr, 2, ""},
        {{"--"}, "q:", nullptr, nullptr, 2, ""},
        {{"--long"}, "q:", nullptr, nullptr, 2, ""},
        {{"job1"}, "q:", nullptr, nullptr, 1, ""},
        {{"-"}, "-|q:", "-", nullptr, 2, ""},
        {{"-q"}, "q", ":", nullptr, 1, ""},            // entry without terminator
        {{"-abcdefghijklmnopq"}, "abcdefghijklmnopq|", "abcdefghijklmno", nullptr, 2, ""},
        {{}, "q:", nullptr, nullptr, 1, ""},
    };
    for (const GetoptCase &c : cases) {
        std::vector<char *> argv;
        argv.push_back((char *)"prog");
        for (const char *w : c.words)
            argv.push_back((char *)w);
        // argv ends with a null pointer that argc must not count, hence size() - 1 in the call:
        // for one word the vector holds three entries and argc is 2.
        argv.push_back(nullptr);
        // optind is global and still holds the previous row's position, so parsing would start in
        // the wrong place without this reset.
        optind = 1;
        // Starts empty so that the rows expecting "" also prove that no message was written.
        char msg[ZO_GETOPT_MSG_LEN] = "";
        char *r = my_getopt((int)argv.size() - 1, argv.data(), c.list, msg);
        std::string label = std::string(c.list) + " " + (c.words.empty() ? "" : c.words[0]);
        if (c.result == nullptr) {
            EXPECT_EQ(r, nullptr) << label;
        } else {
            ASSERT_NE(r, nullptr) << label;
            EXPECT_STREQ(r, c.result) << label;
            // After an error optarg has no defined expectation, so it is compared only for real
            // options.
            if (strcmp(c.result, ":") != 0) {
                EXPECT_STREQ(optarg, c.arg) << label;
            }
        }
        EXPECT_EQ(optind, c.optindAfter) << label;
        EXPECT_STREQ(msg, c.message) << label;
    }
}

TEST(MyGetopt, WalksAVectorAndReportsOnStderrWithoutBuffer)
{
    char *argv[] = {(char *)"/bin/tool", (char *)"-u", (char *)"alice", (char *)"-l",
                    (char *)"-ofmt", (char *)"123", nullptr};
    optind = 1;
    std::vector<std::string> seen;
    char *r;
    // Each call continues from the optind left by the one before: "-u alice" moves it from 1 to 3,
    // "-l" to 4 and "-ofmt" to 5. There "123" has no dash, so the loop ends with optind still at
    // 5.
    while ((r = my_getopt(6, argv, "u:l|o:", nullptr)) != nullptr)
        seen.push_back(std::string(r) + "=" + (optarg ? optarg : ""));
    EXPECT_EQ(seen, (std::vector<std::string>{"u=alice", "l=", "o=fmt"}));
    EXPECT_EQ(optind, 5);
    EXPECT_EQ(my_getopt(6, argv, NULL, nullptr), nullptr);

    char *bad[] = {(char *)"tool", (char *)"-z", nullptr};
    optind = 1;
    // With no message buffer the text goes to standard error, so the capture must start before the
    // call and be read right after it.
    testing::internal::CaptureStderr();
    EXPECT_STREQ(my_getopt(2, bad, "u:", nullptr), ":");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "tool: illegal option -- z\n");
}

TEST(KeyValueTokens, SplitsAtColonsAndEquals)
{
    // A writable array, walked by moving cur. Both separators end a token and neighbouring ones
    // are not merged: after "swp" the "=:" and ":=" pairs each enclose an empty token, which gives
    // six tokens in all.
    char text[] = "mem=100:swp=:=x";
    char *cur = text;
    std::vector<std::string> toks;
    char *t;
    while ((t = getNextToken(&cur)) != nullptr)
        toks.push_back(t);
    EXPECT_EQ(toks, (std::vector<std::string>{"mem", "100", "swp", "", "", "x"}));

    char *none = nullptr;
    EXPECT_EQ(getNextToken(&none), nullptr);
    EXPECT_EQ(getNextToken(nullptr), nullptr);

    // ZO_TOKEN_LEN includes the terminating null, so a token of exactly that length is refused and
    // one character less is the longest that fits.
    std::string longTok(ZO_TOKEN_LEN, 'a');
    cur = longTok.data();
    EXPECT_EQ(getNextToken(&cur), nullptr);
    std::string fits(ZO_TOKEN_LEN - 1, 'b');
    cur = fits.data();
    ASSERT_NE(t = getNextToken(&cur), nullptr);
    EXPECT_EQ(strlen(t), (size_t)ZO_TOKEN_LEN - 1);
}

// ZO_ATOI_MARKER stands for a side that was not given. A failure sets both outputs to it, even in
// "3/x" where the first number is valid. An empty text counts as success with neither side given,
// while a lone "," is an error.
TEST(KeyValueTokens, ValuePairs)
{
    struct {
        const char *text;
        int result, first, second;
    } cases[] = {
        {"3/7", 0, 3, 7},
        {"/7", 0, ZO_ATOI_MARKER, 7},
        {"5,", 0, 5, ZO_ATOI_MARKER},
        {",10", 0, ZO_ATOI_MARKER, 10},
        {"42", 0, 42, ZO_ATOI_MARKER},
        {"a/7", -1, ZO_ATOI_MARKER, ZO_ATOI_MARKER},
        {"3/x", -1, ZO_ATOI_MARKER, ZO_ATOI_MARKER},
        {",", -1, ZO_ATOI_MARKER, ZO_ATOI_MARKER},
        {"", 0, ZO_ATOI_MARKER, ZO_ATOI_MARKER},
    };
    for (auto &c : cases) {
        std::string text = c.text;
        char *cur = text.data();
        // Both start at 1, a number no row lists, so a row cannot pass on a value left over from
        // before the call.
        int a = 1, b = 1;
        EXPECT_EQ(getValPair(&cur, &a, &b), c.result) << c.text;
        EXPECT_EQ(a, c.first) << c.text;
        EXPECT_EQ(b, c.second) << c.text;
    }
}

TEST(QuotedTokens, SplitsAndFreesOnFailure)
{
    char **tok = nullptr;
    int n = -1;
    // The second argument asks for two extra slots beyond the tokens found. The return value and n
    // both give the token count, without the spare slots; the double space produces no empty
    // token.
    ASSERT_EQ(parseString2Tokens("a 'b c'  d\tx", 2, &tok, &n), 3);
    EXPECT_EQ(n, 3);
    EXPECT_STREQ(tok[0], "a");
    EXPECT_STREQ(tok[1], "b c");
    EXPECT_STREQ(tok[2], "d\tx");   // a tab does not end an unquoted token
    tok[3] = tok[4] = nullptr;      // the two spare slots exist
    // The caller owns every token string as well as the array, so the strings are freed first and
    // the array last.
    for (int i = 0; i < n; i++)
        free(tok[i]);
    free(tok);

    // A quote also ends the unquoted token before it, and the text after the closing quote starts
    // another, so one run without blanks becomes three tokens.
    ASSERT_EQ(parseString2Tokens("cp'x y'z", 0, &tok, &n), 3);
    EXPECT_STREQ(tok[0], "cp");
    EXPECT_STREQ(tok[1], "x y");
    EXPECT_STREQ(tok[2], "z");
    for (int i = 0; i < n; i++)
        free(tok[i]);
    free(tok);

    // -2 reports text that cannot be split, here an unclosed quote or blanks alone; -1 reports a
    // null argument.
    EXPECT_EQ(parseString2Tokens("a 'b", 0, &tok, &n), -2);
    EXPECT_EQ(parseString2Tokens("   ", 0, &tok, &n), -2);
    EXPECT_EQ(parseString2Tokens(nullptr, 0, &tok, &n), -1);
    EXPECT_EQ(parseString2Tokens("a", 0, nullptr, &n), -1);
}

TEST(PortRange, ParsesLowHigh)
{
    struct {
        const char *text;
        uint16_t low, high;
    } cases[] = {
        {"20000-30000", 20000, 30000},
        {"20000-70000", 20000, 0},
        {"20000", 7, 8},
        {"a-10", 7, 8},
        {"10-", 7, 8},
        {"70000-80", 70000 & 0xffff, 80},
    };
    for (auto &c : cases) {
        // 7 and 8 are preset so that a row expecting them shows the range was rejected with both
        // outputs untouched. The ends differ when too large: a high end of 70000 becomes 0, while
        // a low end of 70000 keeps its lower 16 bits, 70000 - 65536 = 4464.
        uint16_t lo = 7, hi = 8;
        parseDulmPortRange(c.text, &lo, &hi);
        EXPECT_EQ(lo, c.low) << c.text;
        EXPECT_EQ(hi, c.high) << c.text;
    }
    uint16_t lo = 7, hi = 8;
    parseDulmPortRange(nullptr, &lo, &hi);
    // Makes a text of 512 characters, which must be ignored just like the null pointer; lo and hi
    // are not reset between the two calls, so the checks below cover both.
    std::string longText = "1-" + std::string(510, '1');
    parseDulmPortRange(longText.c_str(), &lo, &hi);
    EXPECT_EQ(lo, 7);
    EXPECT_EQ(hi, 8);
}

TEST(Environment, PutEnvAndLoaderVariables)
{
    ScopedEnv keep1("ZO_TEST_PUTENV", nullptr);
    // A null or empty name is accepted as a no-op that reports success.
    EXPECT_EQ(putEnv(nullptr, "x"), 0);
    EXPECT_EQ(putEnv("", "x"), 0);
    EXPECT_EQ(putEnv("ZO_TEST_PUTENV", "one"), 0);
    EXPECT_STREQ(getenv("ZO_TEST_PUTENV"), "one");
    // A null value stores an empty string; the variable stays defined, so getenv returns "" and
    // not null.
    EXPECT_EQ(putEnv("ZO_TEST_PUTENV", nullptr), 0);
    EXPECT_STREQ(getenv("ZO_TEST_PUTENV"), "");

    // An assertion and not a skip: the test fails at once unless it runs as root.
    ASSERT_EQ(getuid(), 0u) << "the loader variables are cleaned for root only";
    ScopedEnv ld("LD_LIBRARY_PATH", "/opt/evil/lib");
    ScopedEnv pre("LD_PRELOAD", "/opt/evil/hook.so");
    EXPECT_EQ(removeLDenvVariables(), 0);
    EXPECT_EQ(getenv("LD_LIBRARY_PATH"), nullptr);
    EXPECT_EQ(getenv("LD_PRELOAD"), nullptr);
    // Succeeds again with both variables already gone, so repeating the call is harmless.
    EXPECT_EQ(removeLDenvVariables(), 0);
}

TEST(Display, LocalDisplaysNameTheHost)
{
    struct {
        const char *entry, *expect;
    } cases[] = {
        {"DISPLAY=:0.0", "DISPLAY=hostA.example.com:0.0"},
        {"DISPLAY=unix:0.0", "DISPLAY=hostA.example.com:0.0"},
        {"DISPLAY=localhost:10.0", "DISPLAY=hostA.example.com:10.0"},
        {"DISPLAY=otherhost:0", "DISPLAY=otherhost:0"},
        {"DISPLAY=", "DISPLAY="},
        {"DISP", "DISP"},
    };
    for (auto &c : cases) {
        // chDisplay_ takes a writable pointer, so each row gets its own copy of the literal.
        std::string e = c.entry;
        EXPECT_STREQ(chDisplay_(e.data()), c.expect) << c.entry;
    }
    std::string plain = "DISPLAY=:1";
    // Running this in a child keeps the missing host name away from the checks that follow.
    // Pointers are compared here, not text: an entry that cannot be rewritten is returned itself,
    // not as a copy.
    testsupport::expectInChild([&] {
        ASSERT_TRUE(testsupport::noLocalHostName());
        EXPECT_EQ(chDisplay_(plain.data()), plain.data());
    });
    // A host name that leaves no room in the buffer keeps the entry as it is.
    std::string longName(ZO_DISPLAY_LEN, 'h');
    testsupport::setLocalHostName(longName.c_str());
    EXPECT_EQ(chDisplay_(plain.data()), plain.data());
    // The name is process-wide state, so the one the rows above rely on is put back for later
    // tests.
    testsupport::setLocalHostName("hostA.example.com");
}

TEST(CommandWords, FirstWordAndItsReplacement)
{
    struct {
        const char *cmd;
        const char *word;
    } words[] = {
        {"  /bin/ls -l", "/bin/ls"},
        {"\t\nmake;echo", "make"},
        {"a|b", "a"},
        {"'my prog' x", "my prog"},
        {"\"unterminated", "unterminated"},
        {"", ""},
    };
    for (auto &w : words) {
        int len = -1;
        // The result points at a word that is delimited by len alone, so the string is built from
        // pointer and length. Quotes are left out of the word, and an unclosed quote runs to the
        // end of the text.
        char *p = getCmdPathName_(w.cmd, &len);
        EXPECT_EQ(std::string(p, (size_t)len), w.word) << w.cmd;
    }

    int len = -1;
    EXPECT_EQ(getCmdPathName_(nullptr, &len), nullptr);
    EXPECT_EQ(len, 0);

    char out[64];
    EXPECT_EQ(replace1stCmd_(nullptr, "x", out, sizeof(out)), -1);
    // Only the first word of the replacement is used, without its quotes; its "-a" is dropped. The
    // command's leading blanks and its own arguments stay.
    EXPECT_EQ(replace1stCmd_("  ls -l /tmp", "\"/usr/bin/ls\" -a", out, sizeof(out)), 0);
    EXPECT_STREQ(out, "  /usr/bin/ls -l /tmp");
    // Quotes around the old word are kept, so the new word ends up inside them.
    EXPECT_EQ(replace1stCmd_("'old cmd' arg", "new", out, sizeof(out)), 0);
    EXPECT_STREQ(out, "'new' arg");

    // The result needs strlen + 1 bytes: 8 characters fit 9, not 8.
    char small[16];
    strcpy(small, "untouched");
    // The size passed is smaller than the real array, which makes the limit testable; a refused
    // call must leave the output as it was.
    EXPECT_EQ(replace1stCmd_("ab cdef", "xyz", small, 8), -1);
    EXPECT_STREQ(small, "untouched");
    EXPECT_EQ(replace1stCmd_("ab cdef", "xyz", small, 9), 0);
    EXPECT_STREQ(small, "xyz cdef");
}

// The path is cut at its last slash or backslash, whichever comes later, so "/a/b/" loses only the
// trailing slash. Null means there is no directory part, which includes "/x", where nothing
// precedes the slash.
TEST(CommandWords, LowestDirectory)
{
    struct {
        const char *path, *dir;
    } cases[] = {
        {"/tmp/x", "/tmp"},
        {"x", nullptr},
        {"/x", nullptr},
        {"a/b\\c", "a/b"},
        {"c:\\dir\\f", "c:\\dir"},
        {"/a/b/", "/a/b"},
    };
    for (auto &c : cases) {
        char *d = getLowestDir_(c.path);
        if (c.dir == nullptr)
            EXPECT_EQ(d, nullptr) << c.path;
        else
            EXPECT_STREQ(d, c.dir) << c.path;
    }
    // The directory part is ZO_LOWESTDIR_LEN + 1 characters long with its leading slash, too long
    // to be returned.
    std::string longPath = "/" + std::string(ZO_LOWESTDIR_LEN, 'd') + "/f";
    EXPECT_EQ(getLowestDir_(longPath.c_str()), nullptr);
    EXPECT_EQ(getLowestDir_(nullptr), nullptr);
}

// Runs the -V option in a child whose standard error goes to path; true
// when the child exited with 0.
static bool versionInChild(const std::string &path)
{
    return testsupport::passesInChild([&path]() {
        // Exit codes 3 and 4 mark a failed reopen and a call that returned, so only an exit with 0
        // from inside zo_checkOptionV counts as success. Mode "w" also clears the banner of an
        // earlier run.
        if (freopen(path.c_str(), "w", stderr) == nullptr)
            _exit(3);
        char *argv[] = {(char *)"/usr/local/bin/tarvo", (char *)"-V", nullptr};
        zo_checkOptionV(2, argv);
        _exit(4);   // -V must have ended the process
    });
}

TEST(VersionOption, BannerAndInvokedCommand)
{
    ScopedEnv inv("ZOR_INVOKE_CMD", nullptr);
    TempDir dir;
    ScopedEnv envdir("ZOR_ENVDIR", dir.path().c_str());
    ScopedEnv compat("ZOR_VANTLE_COMPATIBILITY", nullptr);

    // The switch behind the banner is read once per process: the calls run
    // in children so that no other test's state decides them.
    testsupport::expectInChild([] {
        // The command name is stored without its directory, and a second call replaces it. Since
        // this happens in the child, the parent's environment keeps its value.
        char *argv[] = {(char *)"/opt/bin/tarvo", (char *)"-l", nullptr};
        zo_checkOptionV(2, argv);
        EXPECT_STREQ(getenv("ZOR_INVOKE_CMD"), "tarvo");
        char *bare[] = {(char *)"tool", nullptr};
        zo_checkOptionV(1, bare);
        EXPECT_STREQ(getenv("ZOR_INVOKE_CMD"), "tool");
    });

    std::string out = dir.file("banner");
    ASSERT_TRUE(versionInChild(out));
    std::string banner = testsupport::readFile(out);
    std::vector<std::string> lines;
    size_t at = 0, nl;
    // Collects only lines closed by a newline; at then equals the text's size exactly when nothing
    // follows the last newline.
    while ((nl = banner.find('\n', at)) != std::string::npos) {
        lines.push_back(banner.substr(at, nl - at));
        at = nl + 1;
    }
    EXPECT_EQ(at, banner.size()) << "the banner ends with a newline";
    ASSERT_EQ(lines.size(), 5u) << banner;
    EXPECT_NE(lines[0].find(" ZOR "), std::string::npos);
    EXPECT_NE(lines[0].find(" build "), std::string::npos);
    EXPECT_NE(lines[0].find(", "), std::string::npos);
    EXPECT_EQ(lines[0].find("Vantle"), std::string::npos);
    EXPECT_EQ(lines[3], "");
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(lines[4].rfind("  binary type: ", 0), 0u);

    // The direct query sees each rewrite of the file within this process, as the answers 1 and
    // then 0 show, while the banner needs a new child to pick up the setting.
    dir.write("zor.conf", "ZOR_VANTLE_COMPATIBILITY=Y\n");
    EXPECT_EQ(isZORVantleCompatible(), 1);
    ASSERT_TRUE(versionInChild(out));
    banner = testsupport::readFile(out);
    EXPECT_NE(banner.find("Vantle"), std::string::npos) << banner;
    dir.write("zor.conf", "ZOR_VANTLE_COMPATIBILITY=no\n");
    EXPECT_EQ(isZORVantleCompatible(), 0);
}

// Wait status of a shell child that runs script.
static int shellStatus(const char *script, const char *cwd, bool untraced)
{
    pid_t pid = peers::forkQuiet();
    if (pid == 0) {
        // 99 and 98 keep a failed chdir or exec apart from the exit codes the scripts use.
        if (cwd != nullptr && chdir(cwd) != 0)
            _exit(99);
        execl("/bin/sh", "sh", "-c", script, (char *)nullptr);
        _exit(98);
    }
    int status = 0;
    // Without WUNTRACED the wait would not return for a child that is merely stopped.
    waitpid(pid, &status, untraced ? WUNTRACED : 0);
    // A stopped child still exists, so it is killed and reaped here. The second wait writes to its
    // own variable because the caller needs the stop status.
    if (untraced && WIFSTOPPED(status)) {
        kill(pid, SIGKILL);
        int ignored;
        waitpid(pid, &ignored, 0);
    }
    return status;
}

TEST(WaitStatus, TextsOfRealChildren)
{
    EXPECT_STREQ(exitStatus2str(shellStatus("exit 0", nullptr, false)), "Exited with code 0");
    EXPECT_STREQ(exitStatus2str(shellStatus("exit 3", nullptr, false)), "Exited with code 3");
    EXPECT_STREQ(exitStatus2str(shellStatus("kill -TERM $$", nullptr, false)), "Terminated by signal 15");
    EXPECT_STREQ(exitStatus2str(shellStatus("kill -KILL $$", nullptr, false)), "Terminated by signal 9");
    int stopped = shellStatus("kill -STOP $$", nullptr, true);
    ASSERT_TRUE(WIFSTOPPED(stopped));
    EXPECT_STREQ(exitStatus2str(stopped), "Stopped by signal 19");

    // A dumped core sets bit 7 beside the signal; the signal row comes
    // first, so the text names the signal alone.
    TempDir dir;
    // Runs in the temporary directory so that a core file written to the working directory is
    // removed with it. Whether one is written depends on the system, so the core bit is checked
    // only if present.
    int core = shellStatus("ulimit -c unlimited; kill -QUIT $$", dir.path().c_str(), false);
    ASSERT_TRUE(WIFSIGNALED(core));
    EXPECT_EQ(WTERMSIG(core), SIGQUIT);
    if (WCOREDUMP(core))
        EXPECT_EQ(core & 0x80, 0x80);
    else
        printf("note: no core was written; the signal row is checked alone\n");
    EXPECT_STREQ(exitStatus2str(core), "Terminated by signal 3");
}

// The low seven bits hold the signal, bit 7 the core flag and the next byte the exit code or stop
// signal. 0x008B is 0x80 + 11, so signal 11 wins over the core flag; 0x137F has the stop mark 0x7F
// and signal 0x13 = 19; 0x0180 has the core flag but no signal. 0x0105 has both a signal and a
// nonzero upper byte, fits no row and is printed as decimal 261.
TEST(WaitStatus, SyntheticRows)
{
    EXPECT_STREQ(exitStatus2str(0x0100), "Exited with code 1");
    EXPECT_STREQ(exitStatus2str(0x000F), "Terminated by signal 15");
    EXPECT_STREQ(exitStatus2str(0x008B), "Terminated by signal 11");
    EXPECT_STREQ(exitStatus2str(0x137F), "Stopped by signal 19");
    EXPECT_STREQ(exitStatus2str(0x0180), "Core dump");
    EXPECT_STREQ(exitStatus2str(0x0105), "Invalid status 261");
}

TEST(RequestNumbers, RefNumSeedAndWrap)
{
    // Must be the first getRefNum_ call in the process, since only that one shows the seed. For
    // pid 5000 the seed is 5000 % 1638 = 86, times 20, plus 1 = 1721.
    int first = getRefNum_();
    EXPECT_EQ(first, (int)(getpid() % 1638) * 20 + 1);
    int prev = first, max = first;
    bool wrapped = false;
    // The numbers run from 1 to ZO_REFNUM_LIMIT - 1, one fewer than the loop's steps, so the wrap
    // is reached from whatever seed the pid gives.
    for (int i = 0; i < ZO_REFNUM_LIMIT; i++) {
        int n = getRefNum_();
        ASSERT_GE(n, 1);
        ASSERT_LT(n, ZO_REFNUM_LIMIT);
        if (n < prev) {
            EXPECT_EQ(prev, ZO_REFNUM_LIMIT - 1);
            EXPECT_EQ(n, 1);
            wrapped = true;
        } else {
            EXPECT_EQ(n, prev + 1);
        }
        max = n > max ? n : max;
        prev = n;
    }
    EXPECT_TRUE(wrapped);
    EXPECT_EQ(max, ZO_REFNUM_LIMIT - 1);

    // The lower 16 bits keep the caller's number and the upper half counts the calls: 1 after the
    // first, 2 after the second. The expected values hold only if nothing in this process packed a
    // number before.
    uint32_t w = 0x1234;
    packRefNum_(&w);
    EXPECT_EQ(w, 0x00011234u);
    w = 0;
    packRefNum_(&w);
    EXPECT_EQ(w, 0x00020000u);
}

TEST(RequestNumbers, HeaderSetUp)
{
    ZORHeader h;
    // Filling with 0xff makes untouched fields recognizable: reserved2 and checkSum must still be
    // all ones afterwards, and the opcode set beforehand must survive.
    memset(&h, 0xff, sizeof(h));
    h.opcode = 19;
    initVOQHeader_(&h);
    EXPECT_EQ(h.opcode, 19);
    EXPECT_EQ(h.refcode, 0);
    EXPECT_EQ(h.version, 34);
    EXPECT_EQ(h.pktnum, 0);
    EXPECT_EQ(h.reserved0, 0);
    EXPECT_EQ(h.length, 0u);
    EXPECT_EQ(h.reserved1, 0u);
    EXPECT_EQ(h.reserved2, 0xffffffffu);
    EXPECT_EQ(h.checkSum, 0xffffffffu);
}

// The administrators come from the cluster record of the load-information
// daemon; a process of its own reads the peer's port.
TEST(Administrators, ListFromTheClusterRecord)
{
    // ZORAdmins is global and starts empty only in a fresh process, so the body runs in a rerun of
    // this test and the outer run just reports its result.
    if (!testsupport::runsAlone()) {
        EXPECT_TRUE(testsupport::rerunAlone());
        return;
    }
    peers::VornFixture fixture;
    peers::VornCluster cluster;
    cluster.name = "cluster1";
    cluster.master = "localhost";
    cluster.admins = {"admin1", "DOM\\admin2"};
    cluster.adminIds = {501, 502};
    fixture.clusterInfos = {cluster};
    peers::VornPeer daemon(fixture);
    ASSERT_TRUE(daemon.ok());
    peers::VornClient client(daemon.port());

    zorAuth auth;
    memset(&auth, 0, sizeof(auth));
    auth.uid = 0;
    EXPECT_EQ(isZORAdmin(&auth), 1);   // root needs no list
    // Still zero, which shows that the root answer came without fetching the list.
    EXPECT_EQ(ZORAdmins.nAdmins, 0);

    auth.uid = 1000;
    strcpy(auth.userName, "admin1");
    EXPECT_EQ(isZORAdmin(&auth), 1);
    ASSERT_EQ(ZORAdmins.nAdmins, 2);
    // The record holds "DOM\admin2", so the bare name does not match until a user domain is
    // configured.
    strcpy(auth.userName, "admin2");
    EXPECT_EQ(isZORAdmin(&auth), 0);          // no user domain configured
    strcpy(auth.userName, "bob");
    EXPECT_EQ(isZORAdmin(&auth), 0);
    EXPECT_EQ(isZORAdmin(nullptr), 0);

    // With the domain set, matching works both ways: bare "admin2" finds "DOM\admin2", and
    // "DOM\admin1" finds the bare "admin1".
    ASSERT_EQ(setConfParam("ZOR_USER_DOMAIN", "DOM"), 0);
    strcpy(auth.userName, "admin2");
    EXPECT_EQ(isZORAdmin(&auth), 1);
    strcpy(auth.userName, "DOM\\admin1");
    EXPECT_EQ(isZORAdmin(&auth), 1);
    setConfParam("ZOR_USER_DOMAIN", nullptr);

    // A failed query keeps the list last fetched.
    peers::VornBehaviour refuse;
    refuse.status = 9;
    refuse.times = 1;
    daemon.behave(9, refuse);
    strcpy(auth.userName, "admin1");
    EXPECT_EQ(isZORAdmin(&auth), 1);
    EXPECT_EQ(ZORAdmins.nAdmins, 2);

    // Changing the local fixture has no effect on the peer until setFixture passes it on. Unlike
    // the failed query, a successful answer with no administrators replaces the old list.
    fixture.clusterInfos[0].admins.clear();
    fixture.clusterInfos[0].adminIds.clear();
    daemon.setFixture(fixture);
    EXPECT_EQ(isZORAdmin(&auth), 0);
    EXPECT_EQ(ZORAdmins.nAdmins, 0);
}

// The master's and the local host's types come from the daemon's host
// records; the names resolve through a private hosts file.
TEST(CrossPlatform, FailuresAreRetriedAndAnswerIsCached)
{
    // The test overwrites files under /etc, so it goes on only inside a private copy and otherwise
    // reruns itself there.
    if (!testsupport::inPrivateEtc()) {
        EXPECT_TRUE(testsupport::rerunInPrivateEtc());
        return;
    }
    testsupport::writeFile("/etc/nsswitch.conf", "hosts: files\n");
    testsupport::writeFile("/etc/hosts", "127.0.0.1 master1.example.com master1\n"
                                         "127.0.0.1 hostA.example.com\n");
    peers::VornFixture fixture;
    fixture.masterName = "master1.example.com";
    fixture.types = {"LINUX64", "NTX64"};
    peers::VornHost master;
    master.name = "master1.example.com";
    master.type = 1;
    fixture.hosts = {master};
    peers::VornPeer daemon(fixture);
    ASSERT_TRUE(daemon.ok());
    peers::VornClient client(daemon.port());

    // The first call fails on the master query, the second on the missing local host record. Both
    // return 0, and neither answer may be cached, or the later 1 could not appear.
    peers::VornBehaviour noMaster;
    noMaster.status = 8;
    noMaster.times = 1;
    daemon.behave(5, noMaster);
    EXPECT_EQ(isMasterCrossPlatform(), 0);
    EXPECT_EQ(isMasterCrossPlatform(), 0);    // the local host is not known yet
    peers::VornHost local;
    local.name = "hostA.example.com";
    fixture.hosts.push_back(local);
    daemon.setFixture(fixture);
    // Counting requests separates a fresh lookup from a cached one: the successful call adds two,
    // the repeat adds none.
    int before = daemon.count(6);
    EXPECT_EQ(isMasterCrossPlatform(), 1);   // the master's type survives the second query
    EXPECT_EQ(daemon.count(6), before + 2);
    EXPECT_EQ(isMasterCrossPlatform(), 1);   // cached for the process
    EXPECT_EQ(daemon.count(6), before + 2);
}

// Only the full word "no", in any mix of case, turns the setting off; "N", other text and a
// missing value all leave it on.
TEST(CrossPlatform, AllowCrossSetting)
{
    EXPECT_EQ(isAllowCross("NO"), 0);
    EXPECT_EQ(isAllowCross("no"), 0);
    EXPECT_EQ(isAllowCross("nO"), 0);
    EXPECT_EQ(isAllowCross("N"), 1);
    EXPECT_EQ(isAllowCross("yes"), 1);
    EXPECT_EQ(isAllowCross(nullptr), 1);
}

} // namespace
