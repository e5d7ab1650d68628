#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <pty.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>
#include <string>
#include <thread>
#include "zo.h"
#include "misc.h"
#include "lib.conf.h"
#include "test_support.h"

using namespace testsupport;

TEST(NameMatching, Prefix)
{
    struct { const char *pattern, *name; int want; } cases[] = {
        {"abc", "abc/def", 1}, {"abc", "abcd", 0}, {"a*", "a", 1}, {"", "x", 0},
        {"host*", "hostA", 1}, {"q1", "q1", 1}, {"q1", "q1[2]", 1}, {"q1", "q12", 0},
        {"job[1-5]", "job", 1}, {"job[1-5]", "jo", 0}, {"ab", "a[b", 0}, {"abc", "abd", 0},
    };
    for (auto &c : cases)
        EXPECT_EQ(matchName(c.pattern, c.name), c.want) << c.pattern << " / " << c.name;
    EXPECT_EQ(matchName(NULL, "a"), 0);
    EXPECT_EQ(matchName("a", NULL), 0);
}

TEST(NameMatching, Wildcards)
{
    struct { const char *pattern, *name; int want; } cases[] = {
        {"a*b*c", "aXbYc", 1}, {"a*b*c", "aXbY", 0}, {"**", "", 1}, {"a", "", 0},
        {"*", "anything", 1}, {"*_mem", "max_mem", 1}, {"*_mem", "max_memx", 0},
        {"ab", "ab", 1}, {"ab", "abc", 0}, {"abc", "ab", 0}, {"a**", "a", 1},
    };
    for (auto &c : cases)
        EXPECT_EQ(matchNameEx(c.pattern, c.name), c.want) << c.pattern << " / " << c.name;
    EXPECT_EQ(matchNameExWrap("q*[1]", "queue[7]"), 1);
    EXPECT_EQ(matchNameExWrap("[1]", "queue"), 0);
    EXPECT_EQ(matchNameExWrap("q*", "[x]"), 0);
    EXPECT_EQ(matchNameExWrap(NULL, "q"), 0);
}

TEST(BlockTests, Cases)
{
    EXPECT_EQ(nBlockExist(8, 10, 4), 1);
    EXPECT_EQ(nBlockExist(9, 10, 4), 0);
    EXPECT_EQ(nBlockExist(99, 10, 1), 1);
    EXPECT_EQ(nBlockExist(-1, 10, 1), 0);
    EXPECT_EQ(nBlockExist(1, 0, 1), 0);
    EXPECT_EQ(nBlockExist(1, 10, 0), 0);
    int pairs[] = {0, 4, 0, 3};
    EXPECT_EQ(matchNBlock2(9, 10, 2, pairs), 1);   // 9 <= 9 with block 3
    EXPECT_EQ(matchNBlock2(10, 10, 2, pairs), 0);
    EXPECT_EQ(matchNBlock2(9, 10, 1, pairs), 0);
    EXPECT_EQ(matchNBlock2(9, 10, 2, NULL), 0);
    EXPECT_EQ(matchNBlock2(9, 10, 0, pairs), 0);
}

static std::vector<std::string> args(const char *first, const char *text)
{
    std::vector<char> line;
    char *lp = NULL;
    if (text) {
        line.assign(text, text + strlen(text) + 1);
        lp = line.data();
    }
    char **argv = parseCommandArgs((char *)first, lp);
    std::vector<std::string> out;
    EXPECT_NE(argv, nullptr);
    if (argv) {
        for (char **a = argv; *a; a++)
            out.push_back(*a);
        free(argv);
    }
    return out;
}

TEST(CommandArgs, Splitting)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(args(NULL, "a  'b c' d\\\"e"), (V{"a", "b c", "d\"e"}));
    EXPECT_EQ(args("prog", NULL), (V{"prog"}));
    EXPECT_EQ(args("prog", " \t "), (V{"prog"}));
    EXPECT_EQ(args(NULL, "a b  "), (V{"a", "b", ""}));
    EXPECT_EQ(args(NULL, "\"it's\" 'say \"hi\"'"), (V{"it's", "say \"hi\""}));
    EXPECT_EQ(args(NULL, "'a\\b' a\\ b"), (V{"a\\b", "a b"}));
    EXPECT_EQ(args(NULL, "'open quote"), (V{"open quote"}));
    EXPECT_EQ(args(NULL, "end\\"), (V{"end"}));
    std::string many;
    for (int i = 0; i < 50; i++)
        many += "w" + std::to_string(i) + " ";
    many.pop_back();
    auto v = args("x", many.c_str());
    ASSERT_EQ(v.size(), 51u);
    EXPECT_EQ(v[50], "w49");
}

TEST(SmallHelpers, TrimCloseJoin)
{
    char *t = trimCharInStr("a,b,,c", ",");
    EXPECT_STREQ(t, "abc");
    free(t);
    EXPECT_EQ(trimCharInStr(",,,", ","), nullptr);
    EXPECT_EQ(trimCharInStr(NULL, ","), nullptr);

    FILE *fp = NULL;
    zoerrno = 0;
    EXPECT_EQ(FCLOSEUP(&fp), 0);
    EXPECT_EQ(zoerrno, ZOE_FILE_CLOSE);
    fp = tmpfile();
    EXPECT_EQ(FCLOSEUP(&fp), 0);
    EXPECT_EQ(fp, nullptr);

    const char *argv[] = {"tarvo", "-l", "-u", "all", NULL};
    EXPECT_STREQ(argvmsg_(4, (char **)argv), "tarvo -l -u all");
    EXPECT_STREQ(argvmsg_(5, (char **)argv), "tarvo -l -u all");
    std::string longArg(300, 'x');
    const char *big[] = {"a", longArg.c_str()};
    EXPECT_EQ(strlen(argvmsg_(2, (char **)big)), 127u);

    EXPECT_EQ(createFile(NULL, NULL, NULL, NULL, NULL), -100);
    EXPECT_EQ(zo_CC_openAudit(), 2);
    EXPECT_EQ(zo_CC_doAudit() + zo_CC_logEvent(NULL, NULL) + zo_CC_bkConfig(), 0);
}

TEST(SmallHelpers, LocalCopyFile)
{
    TempDir dir;
    std::string data;
    for (int i = 0; i < 1500; i++)
        data += (char)(i * 7);
    std::string src = dir.write("src", data);
    std::string dst = dir.file("dst");
    EXPECT_EQ(localCopyFile(src.c_str(), dst.c_str()), 0);
    EXPECT_EQ(readFile(dst), data);
    EXPECT_EQ(localCopyFile(src.c_str(), src.c_str()), -1);
    EXPECT_EQ(localCopyFile(dir.file("none").c_str(), dst.c_str()), -1);
    EXPECT_EQ(localCopyFile(src.c_str(), dir.file("no/dir").c_str()), -1);
    // A read error (a directory as source) is a failure, not an empty copy.
    EXPECT_EQ(localCopyFile(dir.path().c_str(), dst.c_str()), -1);
    // A full device fails the write or the closing flush.
    EXPECT_EQ(localCopyFile(src.c_str(), "/dev/full"), -1);
}

TEST(ReadPassword, NoEchoOnTerminalAndPlainPipe)
{
    int master, slave;
    ASSERT_EQ(openpty(&master, &slave, NULL, NULL, NULL), 0);
    int savedIn = dup(STDIN_FILENO);
    dup2(slave, STDIN_FILENO);
    // Type only once echo is off, as a person would at the prompt.
    std::thread typist([&] {
        struct termios t;
        for (int i = 0; i < 500; i++) {
            tcgetattr(slave, &t);
            if (!(t.c_lflag & ECHO))
                break;
            usleep(2000);
        }
        EXPECT_EQ(write(master, "s3cret rest\n", 12), 12);
    });
    char buf[257] = "";
    EXPECT_EQ(readPassword(buf), 0);
    typist.join();
    EXPECT_STREQ(buf, "s3cret");
    struct termios now;
    tcgetattr(slave, &now);
    EXPECT_TRUE(now.c_lflag & ECHO);
    // Nothing was echoed back to the terminal.
    fcntl(master, F_SETFL, O_NONBLOCK);
    char echo[64];
    EXPECT_LE(read(master, echo, sizeof(echo)), 0);
    int c;
    while ((c = getchar()) != '\n' && c != EOF) {
    }
    dup2(savedIn, STDIN_FILENO);
    close(savedIn);
    close(master);
    close(slave);

    TempDir dir;
    std::string path = dir.write("pw", "  piped\n");
    FILE *saved = stdin;
    stdin = fopen(path.c_str(), "r");
    memset(buf, 0, sizeof(buf));
    EXPECT_EQ(readPassword(buf), -1);   // not a terminal
    EXPECT_STREQ(buf, "piped");
    fclose(stdin);
    stdin = saved;
}

TEST(HostValue, SumOfNameBytes)
{
    testsupport::expectInChild([] {
        ASSERT_TRUE(testsupport::noLocalHostName());
        EXPECT_EQ(hostValue(), 50);
        testsupport::setLocalHostName("ab\xff");
        EXPECT_EQ(hostValue(), ('a' + 'b' - 1) % 256);   // bytes taken as signed
        testsupport::setLocalHostName("other");
        EXPECT_EQ(hostValue(), ('a' + 'b' - 1) % 256);   // cached
    });
}

// This test binary's path when a private mount namespace can be had, where
// a child run of it may see its own files in place of system ones.
static std::string testBinaryInPrivateMounts()
{
    if (geteuid() != 0 || system("unshare -m true 2>/dev/null") != 0)
        return "";
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (n <= 0)
        return "";
    self[n] = '\0';
    return self;
}

TEST(BootTime, RealUptimeAndRestoredEnvironment)
{
    std::string since = run("date -d \"$(uptime -s)\" +%s");
    ASSERT_FALSE(since.empty());
    time_t want = (time_t)atoll(since.c_str());
    ScopedEnv locale("LC_ALL", NULL);
    ScopedEnv ifs("IFS", " \t");
    time_t boot = 0;
    ASSERT_EQ(getBootTime(&boot), 0);
    // uptime prints minutes; allow for that and the seconds between calls.
    EXPECT_LE(llabs((long long)(boot - want)), 120);
    ASSERT_NE(getenv("LC_ALL"), nullptr);
    EXPECT_STREQ(getenv("LC_ALL"), "");
    EXPECT_STREQ(getenv("IFS"), " \t");
    {
        ScopedEnv fr("LC_ALL", "fr_FR");
        ASSERT_EQ(getBootTime(&boot), 0);
        EXPECT_STREQ(getenv("LC_ALL"), "fr_FR");
    }
}

// Runs in a private mount namespace where uptime prints BOOT_CHILD_LINE.
TEST(BootTimeChild, Measure)
{
    const char *expect = getenv("BOOT_CHILD_EXPECT");
    if (expect == NULL)
        GTEST_SKIP() << "run by BootTime.FakeUptimeOutputs";
    ScopedEnv ifs("IFS", ":");
    time_t boot = 0;
    time_t before = time(NULL);
    int rc = getBootTime(&boot);
    time_t after = time(NULL);
    EXPECT_STREQ(getenv("IFS"), ":");
    if (strcmp(expect, "FAIL") == 0) {
        EXPECT_EQ(rc, -1);
        return;
    }
    ASSERT_EQ(rc, 0);
    long up = atol(expect);
    EXPECT_GE(boot, before - up);
    EXPECT_LE(boot, after - up);
}

TEST(BootTime, FakeUptimeOutputs)
{
    std::string self = testBinaryInPrivateMounts();
    if (self.empty())
        GTEST_SKIP() << "needs a private mount namespace";
    struct { const char *line; const char *expect; } cases[] = {
        {"10:15 up 3 days, 2:04, 2 users", "266640"},
        {"10:15 up 5 mins, 1 user", "300"},
        {"10:15 up 2 hrs, 1 user", "7200"},
        {"10:15 up 1 day, 5 mins, 1 user", "86700"},
        {"10:15 up 25:00, 1 user", "FAIL"},
        {"10:15 up 2:60, 1 user", "FAIL"},
        {"10:15 up", "FAIL"},
        {"10:15 up 12 secs, 1 user, load", "0"},
    };
    TempDir dir;
    for (auto &c : cases) {
        std::string fake = dir.write("uptime", std::string("#!/bin/sh\necho '") + c.line + "'\n");
        chmod(fake.c_str(), 0755);
        std::string cmd = "BOOT_CHILD_EXPECT=" + std::string(c.expect) + " unshare -m sh -c " +
                          shellQuote("mount -n --bind " + shellQuote(fake) + " /usr/bin/uptime && exec " +
                                     shellQuote(self) + " --gtest_filter=BootTimeChild.Measure") + " 2>&1";
        int status = 0;
        std::string out = run(cmd, &status);
        EXPECT_EQ(status, 0) << c.line << "\n" << out;
    }
}

TEST(FindMyCluster, LocalHostInHostList)
{
    testsupport::expectInChild([] {
        testsupport::TempDir d;
        ASSERT_EQ(initResTable(), 0);
        std::string hosts = "Begin Host\nHOSTNAME model type RESOURCES\n"
                            "hostB m t (vnode)\nhostA.example.com m t (vnode)\nEnd Host\n";
        std::string good = d.write("zor.cluster.c1", "Begin ClusterAdmins\nADMINISTRATORS\n"
                                                     "zoradmin\nEnd ClusterAdmins\n" + hosts);
        std::string noAdmins = d.write("zor.cluster.c2", hosts);
        logclass |= LC_TRACE;
        testsupport::setLocalHostName("hostA.example.com");
        struct clusterConf *conf = findMyZorCluster(good.c_str(), &sharedZoInfo);
        ASSERT_NE(conf, nullptr);
        ASSERT_EQ(conf->clinfo->nAdmins, 1);
        EXPECT_STREQ(conf->clinfo->admins[0], "zoradmin");
        testsupport::setLocalHostName("hostC");
        EXPECT_EQ(findMyZorCluster(good.c_str(), &sharedZoInfo), nullptr);
        EXPECT_EQ(findMyZorCluster(noAdmins.c_str(), &sharedZoInfo), nullptr);
        EXPECT_EQ(zoerrno, ZOE_BAD_ENV);
        EXPECT_EQ(findMyZorCluster(d.file("gone").c_str(), &sharedZoInfo), nullptr);
        EXPECT_EQ(zoerrno, ZOE_NO_FILE);
    });
    testsupport::expectInChild([] {
        ASSERT_TRUE(testsupport::noLocalHostName());
        EXPECT_EQ(findMyZorCluster("/x/zor.cluster.c1", NULL), nullptr);
    });
}

// ---- Password ciphers ---------------------------------------------------------

// Undoes the text form: two characters per byte, low four bits first.
static std::string textBytes(const char *text, int base)
{
    std::string out;
    for (size_t i = 0; text[i] && text[i + 1]; i += 2)
        out += (char)((text[i] - base) | ((text[i + 1] - base) << 4));
    return out;
}

static std::string opensslHex(const std::string &args, const std::string &plain)
{
    TempDir dir;
    std::string in = dir.write("in", plain);
    return run("openssl enc " + args + " -nopad -in " + shellQuote(in) + " | od -An -v -tx1 | tr -d ' \\n'");
}

static std::string padded(const std::string &pw, size_t block, bool always)
{
    size_t n = always ? (pw.size() / block + 1) * block : (pw.size() + block - 1) / block * block;
    return pw + std::string(n - pw.size(), '\x1c');
}

TEST(PasswordCiphers, DesFormLengthsOracleAndRoundTrip)
{
    for (std::string pw : {"", "seven77", "eight888", "a much longer password~\x7f"}) {
        char *text = encryptPassZOR(pw.c_str());
        ASSERT_NE(text, nullptr) << pw;
        std::string block = padded(pw, 8, true);
        EXPECT_EQ(strlen(text), 2 * block.size()) << pw;
        for (const char *c = text; *c; c++)
            EXPECT_TRUE(*c >= '!' && *c <= '0') << pw;
        std::string cipher = textBytes(text, 33);
        EXPECT_EQ(hexBytes((const unsigned char *)cipher.data(), cipher.size()),
                  opensslHex("-des-ecb -provider legacy -provider default -K " + hexBytes(cblock, 8), block)) << pw;
        char *back = decryptPassZOR(text);
        EXPECT_STREQ(back, pw.c_str());
        free(back);
        free(text);
    }
    char *sas = encryptPassSAS("tab\there\xc8");
    ASSERT_NE(sas, nullptr);
    char *back = decryptPassZOR(sas);
    EXPECT_STREQ(back, "tab\there\xc8");
    free(back);
    free(sas);
    EXPECT_EQ(decryptPassZOR(""), nullptr);
    EXPECT_EQ(decryptPassZOR("!!!!!!!!!!!!!!!"), nullptr);
}

TEST(PasswordCiphers, AesFormsLengthsOracleAndRoundTrip)
{
    struct { char *(*enc)(const char *); char *(*dec)(const char *); unsigned char *key, *iv; } forms[] = {
        {encryptPassAES128ZOR, decryptPassAES128ZOR, ablock, aesIv},
        {encryptPassAES128, decryptPassAES128, fixedAblock, fixedIv},
    };
    for (auto &f : forms)
        for (std::string pw : {"sixteen-bytes-pw", "seventeen-bytes-p", "x"}) {
            char *text = f.enc(pw.c_str());
            ASSERT_NE(text, nullptr);
            std::string block = padded(pw, 16, false);
            EXPECT_EQ(strlen(text), 2 * block.size()) << pw;
            std::string cipher = textBytes(text, 49);
            EXPECT_EQ(hexBytes((const unsigned char *)cipher.data(), cipher.size()),
                      opensslHex("-aes-128-cbc -K " + hexBytes(f.key, 16) + " -iv " + hexBytes(f.iv, 16), block));
            char *back = f.dec(text);
            EXPECT_STREQ(back, pw.c_str());
            free(back);
            free(text);
        }
    char *empty = encryptPassAES128ZOR("");
    EXPECT_STREQ(empty, "");
    EXPECT_EQ(decryptPassAES128ZOR(empty), nullptr);
    free(empty);
    EXPECT_EQ(decryptPassAES128(std::string(48, '1').c_str()), nullptr);
}

TEST(PasswordCiphers, RefusedBytes)
{
    char *ok = encryptPassZOR("del\x7f");
    EXPECT_NE(ok, nullptr);
    free(ok);
    for (const char *bad : {"tab\tx", "high\xc8"}) {
        EXPECT_EQ(encryptPassZOR(bad), nullptr);
        EXPECT_EQ(encryptPassAES128ZOR(bad), nullptr);
        EXPECT_EQ(encryptPassAES128(bad), nullptr);
        char *sas = encryptPassSAS(bad);
        EXPECT_NE(sas, nullptr);
        free(sas);
    }
}

TEST(PasswordCiphers, KeyDerivation)
{
    unsigned char saved[16];
    memcpy(saved, ablock, 16);
    updateKeyZOR("abcde");
    EXPECT_EQ(std::string((char *)ablock, 16), "abcdeabcdeabcdea");
    updateKeyZOR("0123456789abcde");   // 15 bytes: repeated
    EXPECT_EQ(std::string((char *)ablock, 16), "0123456789abcde0");
    updateKeyZOR("0123456789abcdef");  // 16 bytes: one byte per position
    EXPECT_EQ(std::string((char *)ablock, 16), "0123456789abcdef");
    updateKeyZOR("0123456789abcdefB");  // 17 bytes: position 0 is the mean of '0' and 'B'
    EXPECT_EQ(ablock[0], ('0' + 'B') / 2);
    EXPECT_EQ(std::string((char *)ablock + 1, 15), "123456789abcdef");
    std::string neg = std::string(16, 'a') + "\xff";   // signed bytes: (97 - 1) / 2
    updateKeyZOR(neg.c_str());
    EXPECT_EQ(ablock[0], 48);
    updateKeyZOR(NULL);
    EXPECT_EQ(ablock[0], 48);
    updateKeyZOR("");
    EXPECT_EQ(ablock[0], 48);

    char *t1 = encryptByKey_("key-one", "pw");
    char *t2 = encryptByKey_("key-two", "pw");
    EXPECT_STRNE(t1, t2);
    char *back = decryptByKey_("key-one", t1);
    EXPECT_STREQ(back, "pw");
    free(back);
    free(t1);
    free(t2);
    memcpy(ablock, saved, 16);
}

TEST(PasswordCiphers, ConfigurationChoosesFixedKey)
{
    TempDir dir;
    EXPECT_EQ(readAesConf(dir.path().c_str()), -1);   // no zor.conf
    dir.write("zor.conf", "ZOR_EXEC_PASSWORD_CIPHER=aes128\nZOR_ENABLE_VOQ=Y\nVOQ_EXEC_PASSWORD_CIPHER=des\n");
    ASSERT_EQ(readAesConf(dir.path().c_str()), 0);
    EXPECT_EQ(isEnableAes(), 0);   // VOQ on: its own choice counts
    dir.write("zor.conf", "ZOR_ENABLE_VOQ=Y\nVOQ_EXEC_PASSWORD_CIPHER=AES128\n");
    ASSERT_EQ(readAesConf(dir.path().c_str()), 0);
    EXPECT_EQ(isEnableAes(), 1);
    char *t1 = encryptByKey_("key-one", "pw");
    char *t2 = encryptByKey_("key-two", "pw");
    char *fixed = encryptPassAES128("pw");
    EXPECT_STREQ(t1, t2);
    EXPECT_STREQ(t1, fixed);
    char *back = decryptByKey_("anything", t1);
    EXPECT_STREQ(back, "pw");
    free(back);
    free(t1);
    free(t2);
    free(fixed);
    enableAes = 0;

    // A directory that leaves no room for "/zor.conf" is refused, never
    // cut into a neighbouring name such as "<dir>/zor.co".
    std::string longDir = dir.path() + "/" + std::string(247 - dir.path().size(), 'd');
    ASSERT_EQ(longDir.size(), 248u);
    ASSERT_EQ(mkdir(longDir.c_str(), 0755), 0);
    writeFile(longDir + "/zor.co", "ZOR_EXEC_PASSWORD_CIPHER=aes128\n");
    errno = 0;
    EXPECT_EQ(readAesConf(longDir.c_str()), -1);
    EXPECT_EQ(errno, ENAMETOOLONG);
    EXPECT_EQ(isEnableAes(), 0);
}

// Runs where /etc is a private tmpfs holding only the key settings file:
// the DES key in use must be the one named, or with FAIL every cipher call
// must fail after the reason is logged (to standard error here).
TEST(CipherKeysChild, SettingsFile)
{
    const char *want = getenv("CIPHER_CHILD_DES_KEY");
    if (want == NULL)
        GTEST_SKIP() << "run by PasswordCiphers.KeysFromSettingsFile";
    if (strcmp(want, "FAIL") == 0) {
        zo_openlog("ciphers", NULL, 1, "LOG_DEBUG");
        zoerrno = 0;
        EXPECT_EQ(encryptPassZOR("pw"), nullptr);
        EXPECT_EQ(zoerrno, ZOE_FILE_SYS);
        EXPECT_EQ(decryptPassZOR("!!!!!!!!!!!!!!!!"), nullptr);
        EXPECT_EQ(encryptPassAES128ZOR("pw"), nullptr);
        EXPECT_EQ(encryptPassAES128("pw"), nullptr);
        EXPECT_EQ(encryptByKey_("key", "pw"), nullptr);
        return;
    }
    char *text = encryptPassZOR("pw");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(hexBytes(cblock, 8), want);
    std::string cipher = textBytes(text, 33);
    EXPECT_EQ(hexBytes((const unsigned char *)cipher.data(), cipher.size()),
              opensslHex("-des-ecb -provider legacy -provider default -K " + std::string(want), padded("pw", 8, true)));
    free(text);
}

// One key set serves every program of an installation: root and an
// ordinary user read the same file, and a file that is there but cannot be
// read fails the ciphers loudly instead of falling back to other keys.
TEST(PasswordCiphers, KeysFromSettingsFile)
{
    std::string self = testBinaryInPrivateMounts();
    if (self.empty())
        GTEST_SKIP() << "needs a private mount namespace";
    TempDir dir;
    std::string file = dir.write("keys", "ZOR_CIPHER_DES_KEY=0011223344556677\nZOR_CIPHER_AES_KEY=tooshort\n");
    std::string builtin = hexBytes(cblock, 8);
    const char *const fromFile = "0011223344556677";
    struct {
        const char *setup;   // shell commands that make /etc/zor.ciphers
        const char *user;    // run as root, or as uid 65534
        const char *expect;  // DES key in use, or FAIL
        const char *logged;  // text the failing child must log
    } cases[] = {
        {"chmod 600 /etc/zor.ciphers", "root", fromFile, ""},
        {"chmod 644 /etc/zor.ciphers", "root", fromFile, ""},
        {"chmod 644 /etc/zor.ciphers", "nobody", fromFile, ""},
        {"chmod 600 /etc/zor.ciphers", "nobody", "FAIL", "open(/etc/zor.ciphers) failed, Permission denied"},
        {"chmod 664 /etc/zor.ciphers", "root", builtin.c_str(), ""},
        {"chmod 646 /etc/zor.ciphers", "nobody", builtin.c_str(), ""},
        {"chmod 644 /etc/zor.ciphers && chown 65534 /etc/zor.ciphers", "root", builtin.c_str(), ""},
        {"rm /etc/zor.ciphers && mkdir /etc/zor.ciphers", "root", "FAIL", "/etc/zor.ciphers is not a regular file"},
        {"rm /etc/zor.ciphers", "nobody", builtin.c_str(), ""},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(std::string(c.setup) + " as " + c.user);
        std::string as = strcmp(c.user, "root") == 0 ? "" : "setpriv --reuid=65534 --regid=65534 --clear-groups ";
        std::string script = "mount -n -t tmpfs -o mode=755 none /etc && cp " + shellQuote(file) +
                             " /etc/zor.ciphers && " + c.setup + " && exec " + as + shellQuote(self) +
                             " --gtest_filter=CipherKeysChild.SettingsFile";
        int status = 0;
        std::string out = run("CIPHER_CHILD_DES_KEY=" + std::string(c.expect) + " unshare -m sh -c " +
                              shellQuote(script) + " 2>&1", &status);
        EXPECT_EQ(status, 0) << out;
        EXPECT_NE(out.find("[  PASSED  ] 1 test."), std::string::npos) << out;
        EXPECT_NE(out.find(c.logged), std::string::npos) << out;
    }
}
