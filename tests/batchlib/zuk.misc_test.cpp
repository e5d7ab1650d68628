#include <gtest/gtest.h>

#include <netinet/in.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "zuk.h"
#include "zuk.misc.h"

namespace {

std::string orNull(const char *s)
{
    return s != NULL ? s : "<null>";
}

}  // namespace

TEST(DirectorySettings, UnixAndWindowsHalves)
{
    struct {
        const char *dirSpec;
        const char *unixSpool, *ntSpool, *unixCwd, *ntCwd;
    } cases[] = {
        {"/spool/a  |  \\\\srv\\share", "/spool/a", "\\\\srv\\share", "/spool/a", "\\\\srv\\share"},
        {"tmp/x", NULL, NULL, "tmp/x", "tmp/x"},
        {"%U/x", "%U/x", "%U/x", "%U/x", "%U/x"},
        {"%JG/x", "%JG/x", "%JG/x", "%JG/x", "%JG/x"},
        {"%X/x", NULL, NULL, "%X/x", "%X/x"},
        {"C:\\spool", NULL, "C:\\spool", "C:\\spool", "C:\\spool"},
        {"\\\\srv\\s", NULL, "\\\\srv\\s", "\\\\srv\\s", "\\\\srv\\s"},
        {"spool", NULL, NULL, "spool", "spool"},
        {"", NULL, NULL, "", ""},
    };
    for (auto &c : cases) {
        std::string a = c.dirSpec, b = c.dirSpec, d = c.dirSpec, e = c.dirSpec;
        EXPECT_EQ(orNull(getUnixSpoolDir(a.data())), orNull(c.unixSpool)) << c.dirSpec;
        EXPECT_EQ(orNull(getNTSpoolDir(b.data())), orNull(c.ntSpool)) << c.dirSpec;
        EXPECT_EQ(orNull(getUnixCwdDir(d.data())), orNull(c.unixCwd)) << c.dirSpec;
        EXPECT_EQ(orNull(getNTCwdDir(e.data())), orNull(c.ntCwd)) << c.dirSpec;
    }
    EXPECT_EQ(getUnixCwdDir(NULL), nullptr);
    EXPECT_EQ(getNTCwdDir(NULL), nullptr);
    EXPECT_EQ(chkPattern("%"), 0);
    EXPECT_EQ(chkPattern("%J"), 0);
    EXPECT_EQ(chkPattern("%H"), 1);

    char path[] = "a/b\\c/d";
    convertPathByOSType(path, 1);
    EXPECT_STREQ(path, "a\\b\\c\\d");
    convertPathByOSType(path, 0);
    EXPECT_STREQ(path, "a/b/c/d");
}

TEST(NameChecks, JobGroupsAndJobNamePatterns)
{
    struct {
        const char *path;
        int valid;
    } groups[] = {{"/", 1},     {"/a/b", 1}, {"/a/", 0}, {"a/b", 0},
                  {"/a//b", 0}, {"/a b", 0}, {"", 0}};
    for (auto &g : groups)
        EXPECT_EQ(checkJgrpOption(g.path), g.valid) << g.path;
    EXPECT_EQ(checkJgrpOption(NULL), 0);

    for (const char *ok : {"job*", "a*/b", "a**", "plain"})
        EXPECT_EQ(supportJobNamePattern(ok), 0) << ok;
    for (const char *bad : {"a*b", "**x"})
        EXPECT_EQ(supportJobNamePattern(bad), -1) << bad;
}

TEST(TextEdits, TrimAndQuotes)
{
    struct {
        const char *in, *out;
    } spaces[] = {{"  a b \t", "a b"}, {"   ", ""}, {"x", "x"}, {"", ""}};
    for (auto &c : spaces) {
        std::string s = c.in;
        stripSpaces(s.data());
        EXPECT_STREQ(s.c_str(), c.out) << c.in;
    }

    struct {
        const char *in, *out;
    } quotes[] = {{"  \"word\"  ", "word"}, {"\"a \" ", "a "}, {"plain", "plain"}, {"\"", ""}};
    for (auto &c : quotes) {
        char *out = NULL;
        stripQuotes(c.in, &out);
        EXPECT_STREQ(out, c.out) << c.in;
        free(out);
    }
    char *out = (char *)"keep";
    stripQuotes("", &out);
    EXPECT_STREQ(out, "keep");

    char *s = longer_strcpy(strdup("old"), "abc");
    EXPECT_STREQ(s, "abc");
    EXPECT_EQ(s[255], '\0');
    std::string big(300, 'x');
    s = longer_strcpy(s, big.c_str());
    EXPECT_EQ(std::string(s), big);
    EXPECT_EQ(longer_strcpy(s, NULL), nullptr);
    free(s);
}

TEST(TextEdits, ReplaceRemoveAndFormat)
{
    char text[] = "a-b-c";
    char *r = replaceStr(text, "-", "--");
    EXPECT_STREQ(r, "a--b--c");
    free(r);
    r = replaceStr(text, "aa", "x");
    EXPECT_STREQ(r, "a-b-c");
    EXPECT_NE(r, text);
    free(r);

    char t2[] = "xxabxxabx";
    EXPECT_EQ(removeStr(t2, "xx"), 1);
    EXPECT_STREQ(t2, "ababx");
    EXPECT_EQ(removeStr(t2, ""), 0);
    EXPECT_EQ(removeStr(NULL, "a"), 0);

    char *grow = NULL;
    EXPECT_EQ(rsprintfcat(&grow, "%s=%d", "a", 1), 0);
    EXPECT_EQ(rsprintfcat(&grow, ";%s", std::string(40000, 'y').c_str()), 0);
    EXPECT_EQ(std::string(grow), "a=1;" + std::string(40000, 'y'));
    EXPECT_EQ(rsprintfcat(&grow, NULL), -1);
    free(grow);
}

TEST(TextEdits, PercentagesAndPolicySteps)
{
    EXPECT_EQ(my_atop("50%", 101, -1), 50);
    EXPECT_EQ(my_atop("50", 101, -1), 2147483647);
    EXPECT_EQ(my_atop("150%", 101, -1), 2147483647);
    EXPECT_EQ(my_atop("5%0%", 101, -1), 2147483647);
    EXPECT_EQ(my_atop(NULL, 101, -1), 2147483647);

    struct {
        const char *text;
        int rc, first, second;
    } steps[] = {
        {"10:5", 0, 10, 5}, {"10", 0, 10, 2147483647}, {"0:5", -1, 0, 0},
        {"10:x", -1, 0, 0}, {"10:0", -1, 0, 0},        {"", 0, 2147483647, 2147483647},
    };
    for (auto &c : steps) {
        std::string s = c.text;
        int a = 0, b = 0;
        EXPECT_EQ(parseQuarnelPolicyStep(s.data(), &a, &b), c.rc) << c.text;
        if (c.rc == 0) {
            EXPECT_EQ(a, c.first) << c.text;
            EXPECT_EQ(b, c.second) << c.text;
        }
        EXPECT_EQ(s, c.text);
    }
    EXPECT_EQ(parseQuarnelPolicyStep(NULL, NULL, NULL), -1);
}

TEST(BlockingConnect, ConnectsRefusesAndRejectsBadNames)
{
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, (sockaddr *)&addr, sizeof(addr)), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    socklen_t len = sizeof(addr);
    ASSERT_EQ(getsockname(listener, (sockaddr *)&addr, &len), 0);
    int port = ntohs(addr.sin_port);

    int sock = BlockingTcpConnect_("127.0.0.1", port);
    ASSERT_GE(sock, 0);
    int peer = accept(listener, NULL, NULL);
    ASSERT_GE(peer, 0);
    ASSERT_EQ(write(sock, "z", 1), 1);
    char c = 0;
    EXPECT_EQ(read(peer, &c, 1), 1);
    EXPECT_EQ(c, 'z');
    close(peer);
    close(sock);
    close(listener);

    zoerrno = 0;
    EXPECT_EQ(BlockingTcpConnect_("127.0.0.1", port), -1);
    EXPECT_EQ(zoerrno, ZOE_CONN_SYS);
    zoerrno = 0;
    EXPECT_EQ(BlockingTcpConnect_("no-such-host.invalid", port), -1);
    EXPECT_EQ(zoerrno, ZOE_BAD_HOSTNAME);
}
