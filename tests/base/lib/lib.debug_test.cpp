#include <gtest/gtest.h>

#include <fcntl.h>
#include <glob.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "lib.initenv.h"
#include "lib.param.h"
#include "sleep_record.h"
#include "test_support.h"
#include "zo.h"

using testsupport::ScopedEnv;
using testsupport::TempDir;
using testsupport::readFile;
using testsupport::passesInChild;

namespace {

// Files matching a shell pattern.
std::vector<std::string> matching(const std::string &pattern)
{
    std::vector<std::string> out;
    glob_t g;
    if (glob(pattern.c_str(), 0, nullptr, &g) == 0) {
        for (size_t i = 0; i < g.gl_pathc; i++)
            out.push_back(g.gl_pathv[i]);
    }
    globfree(&g);
    return out;
}

// Sends standard error of this (child) process to a file.
void stderrTo(const std::string &path)
{
    fflush(stderr);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 2);
    close(fd);
}

// A configuration directory with a zor.conf made of the given lines.
struct ConfDir {
    TempDir dir;
    explicit ConfDir(const std::string &lines)
    {
        dir.write("zor.conf", "ZOR_ENABLE_VOQ=n\nZOR_CONFDIR=" + dir.path()
                                  + "\nZOR_SERVERDIR=" + dir.path() + "\n" + lines);
    }
};

} // namespace

TEST(CommandDebugLog, StandardErrorUnlessALogDirectoryIsSet)
{
    ConfDir conf("ZOR_LOG_MASK=LOG_DEBUG2\nZOR_DEBUG_CMD=\"LC_TRACE LC_EXEC\"\nZOR_TIME_CMD=2\n");
    TempDir out;
    EXPECT_TRUE(passesInChild([&] {
        setenv("ZOR_ENVDIR", conf.dir.path().c_str(), 1);
        stderrTo(out.file("stderr"));
        ASSERT_EQ(zo_initdebug("/opt/bin/mytool"), 0);
        EXPECT_EQ(getLog_dest(), 2);
        EXPECT_TRUE(logmask & (1 << LOG_DEBUG2));
        EXPECT_FALSE(logmask & (1 << LOG_DEBUG3));
        EXPECT_EQ(logclass, LC_TRACE | LC_EXEC);
        EXPECT_EQ(timinglevel, 2);
        zo_syslog(LOG_DEBUG2, "seen %d", 7);
        zo_syslog(LOG_DEBUG3, "not seen");
        fflush(stderr);
        std::string err = readFile(out.file("stderr"));
        EXPECT_NE(err.find("seen 7"), std::string::npos) << err;
        EXPECT_EQ(err.find("not seen"), std::string::npos) << err;
    }));
}

TEST(CommandDebugLog, LogDirectoryAndCommandMask)
{
    TempDir logs;
    ConfDir conf("ZOR_CMD_LOGDIR=" + logs.path()
                 + "\nZOR_CMD_LOG_MASK=LOG_DEBUG\nZOR_LOG_MASK=LOG_DEBUG3\n");
    EXPECT_TRUE(passesInChild([&] {
        setenv("ZOR_ENVDIR", conf.dir.path().c_str(), 1);
        ASSERT_EQ(zo_initdebug("/opt/bin/mytool"), 0);
        EXPECT_EQ(getLog_dest(), 1);
        EXPECT_TRUE(logmask & (1 << LOG_DEBUG));
        EXPECT_FALSE(logmask & (1 << LOG_DEBUG1));
        zo_syslog(LOG_DEBUG, "into the file");
        std::vector<std::string> files = matching(logs.path() + "/mytool.log.*");
        ASSERT_EQ(files.size(), 1u);
        EXPECT_NE(readFile(files[0]).find("into the file"), std::string::npos);
    }));
}

TEST(CommandDebugLog, MissingConfigurationIsReportedOnStandardError)
{
    TempDir empty, out;
    EXPECT_TRUE(passesInChild([&] {
        setenv("ZOR_ENVDIR", empty.path().c_str(), 1);
        stderrTo(out.file("stderr"));
        EXPECT_EQ(_zo_initdebug(nullptr), -1);
        fflush(stderr);
        std::string err = readFile(out.file("stderr"));
        EXPECT_NE(err.find(std::string("_zo_initdebug: initenv_:fopen(") + confFullPath
                           + ") failed, No such file or directory."),
                  std::string::npos)
            << err;
    }));
}

TEST(ChildDebugLog, IdentDirectoryClassesAndLevelFromTheEnvironment)
{
    struct Case {
        const char *what;
        const char *defIdent;
        int toStderr;
        const char *fileName, *logClass, *classArray, *level;
        const char *expectIdent; // log file ident, NULL: no file expected
        int expectClass;
        const char *expectMask;  // caller's mask text afterwards
        int maskLevel;           // highest level logged
    } cases[] = {
        {"named child", "sbd", 0, "job", nullptr, nullptr, nullptr, "jobc", 0, "LOG_ERR", LOG_ERR},
        {"execution server", "sorv", 0, "job", nullptr, nullptr, nullptr, "job", 0, "LOG_ERR",
         LOG_ERR},
        {"default ident", "sbd", 0, nullptr, nullptr, nullptr, nullptr, "sbd", 0, "LOG_ERR",
         LOG_ERR},
        {"class list wins", "sbd", 0, "job", "4", "LC_EXEC LC_COMM", nullptr, "jobc",
         LC_EXEC | LC_COMM, "LOG_ERR", LOG_ERR},
        {"class mask", "sbd", 0, "job", "12", nullptr, nullptr, "jobc", 12, "LOG_ERR", LOG_ERR},
        {"debug step", "sbd", 0, "job", nullptr, nullptr, "2", "jobc", 0, "LOG_DEBUG2",
         LOG_DEBUG2},
        {"step out of range", "sbd", 0, "job", nullptr, nullptr, "4", "jobc", 0, "LOG_ERR",
         LOG_ERR},
        {"server on stderr", "sorv", 1, nullptr, nullptr, nullptr, nullptr, nullptr, 0,
         "LOG_ERR", LOG_DEBUG},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir logs;
        EXPECT_TRUE(passesInChild([&] {
            setenv("DYN_DBG_LOGDIR", logs.path().c_str(), 1);
            // Empty counts as absent.
            setenv("DYN_DBG_LOGFILENAME", c.fileName ? c.fileName : "", 1);
            setenv("DYN_DBG_LOGCLASS", c.logClass ? c.logClass : "", 1);
            setenv("DYN_DBG_LOGCLASSARRAY", c.classArray ? c.classArray : "", 1);
            setenv("DYN_DBG_LOGLEVEL", c.level ? c.level : "", 1);
            logclass = 0;
            char *mask = strdup("LOG_ERR");
            openChildLog(c.defIdent, "/nonexistent", c.toStderr, &mask);
            EXPECT_STREQ(mask, c.expectMask);
            free(mask);
            EXPECT_EQ(logclass, c.expectClass);
            EXPECT_TRUE(logmask & (1 << c.maskLevel));
            EXPECT_FALSE(logmask & (1 << (c.maskLevel + 1)));
            if (c.expectIdent) {
                zo_syslog(LOG_ERR, "child line");
                std::vector<std::string> files = matching(logs.path() + "/*.log.*");
                ASSERT_EQ(files.size(), 1u);
                EXPECT_EQ(files[0].find(logs.path() + "/" + c.expectIdent + ".log."), 0u)
                    << files[0];
            }
        }));
    }
}

TEST(ChildDebugLog, LongIdentFromTheEnvironmentIsBounded)
{
    TempDir logs;
    EXPECT_TRUE(passesInChild([&] {
        std::string name(400, 'n');
        setenv("DYN_DBG_LOGFILENAME", name.c_str(), 1);
        setenv("DYN_DBG_LOGDIR", logs.path().c_str(), 1);
        char *mask = strdup("LOG_ERR");
        openChildLog("sbd", nullptr, 0, &mask);
        zo_syslog(LOG_ERR, "still alive");
        free(mask);
    }));
}

TEST(ChildDebugLog, CleaningEmptiesOnlyTheVariablesThatAreSet)
{
    ScopedEnv a("DYN_DBG_LOGCLASS", "4");
    ScopedEnv b("DYN_DBG_LOGLEVEL", "1");
    ScopedEnv c("DYN_DBG_LOGFILENAME", "x");
    ScopedEnv d("DYN_DBG_LOGDIR", nullptr);
    ScopedEnv e("DYN_DBG_LOGCLASSARRAY", nullptr);
    cleanDynDbgEnv();
    for (const char *name : {"DYN_DBG_LOGCLASS", "DYN_DBG_LOGLEVEL", "DYN_DBG_LOGFILENAME"}) {
        ASSERT_NE(getenv(name), nullptr) << name;
        EXPECT_STREQ(getenv(name), "") << name;
    }
    EXPECT_EQ(getenv("DYN_DBG_LOGDIR"), nullptr);
    EXPECT_EQ(getenv("DYN_DBG_LOGCLASSARRAY"), nullptr);
}

TEST(CallerBannerOption, BannerOnlyForDashVFirst)
{
    struct Case {
        std::vector<const char *> args;
        bool exits;
    } cases[] = {
        {{"/usr/local/bin/tarvo", "-V", "-l"}, true},
        {{"tarvo", "-V"}, true},
        {{"./bin/tarvo", "-l", "-V"}, false},
        {{"tarvo", "-Vx"}, false},
        {{"tarvo"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args[0]);
        TempDir out;
        static std::string invokeFile;
        invokeFile = out.file("invoke");
        EXPECT_TRUE(passesInChild([&] {
            unsetenv("ZOR_INVOKE_CMD");
            stderrTo(out.file("stderr"));
            // Records the variable also when the call ends the process.
            atexit([] {
                const char *v = getenv("ZOR_INVOKE_CMD");
                testsupport::writeFile(invokeFile, v ? v : "(unset)");
            });
            std::vector<char *> argv;
            for (const char *a : c.args)
                argv.push_back(const_cast<char *>(a));
            argv.push_back(nullptr);
            zo_checkOptionV_2((int)c.args.size(), argv.data(), "Banner 1.0\n");
            const char *v = getenv("ZOR_INVOKE_CMD");
            testsupport::writeFile(out.file("returned"), v ? v : "(unset)");
        }));
        EXPECT_EQ(readFile(out.file("stderr")), c.exits ? "Banner 1.0\n" : "");
        EXPECT_EQ(readFile(out.file(c.exits ? "invoke" : "returned")), "tarvo");
        EXPECT_EQ(access(out.file("returned").c_str(), F_OK) == 0, !c.exits);
    }
}

TEST(PluginLib, FirstExistingPieceOfTheList)
{
    TempDir dir;
    std::string a = dir.write("a.so", "x");
    std::string b = dir.write("b.so", "x");
    std::string missing = dir.file("none.so");
    struct Case {
        std::string list;
        int rc;
        std::string chosen;
    } cases[] = {
        {missing + ":  " + b + " \t:" + a, 0, b},
        {a + ":" + b, 0, a},
        {"::  :" + a, 0, a},
        {missing, -1, ""},
        {"", -1, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.list);
        char buf[256];
        memset(buf, 'x', sizeof(buf));
        EXPECT_EQ(getPluginLib(c.list.c_str(), buf, sizeof(buf)), c.rc);
        EXPECT_EQ(std::string(buf), c.chosen);
    }
    char small[5];
    EXPECT_EQ(getPluginLib(a.c_str(), small, sizeof(small)), 0);
    EXPECT_EQ(std::string(small), a.substr(0, 4));
    char buf[8];
    EXPECT_EQ(getPluginLib(nullptr, buf, sizeof(buf)), -1);
    EXPECT_EQ(getPluginLib(a.c_str(), nullptr, 8), -1);
}

namespace {

struct Started {
    double at;
    std::string args;
};

// The daemon stand-in records when it started and with which arguments.
std::vector<Started> startedCopies(const std::string &file)
{
    std::vector<Started> out;
    std::istringstream in(readFile(file));
    for (std::string line; std::getline(in, line);) {
        size_t sp = line.find(' ');
        out.push_back({std::stod(line.substr(0, sp)), line.substr(sp + 1)});
    }
    std::sort(out.begin(), out.end(), [](const Started &a, const Started &b) { return a.at < b.at; });
    return out;
}

struct VirtualCase {
    const char *what;
    const char *hostmap; // "%h" stands for the local host; NULL: no file
    bool program;        // the daemon program exists
    int copies;
    bool virtualAfter;
};

} // namespace

TEST(VirtualDaemons, CopiesFromTheHostMap)
{
    const char *me = zo_getmyhostname2();
    ASSERT_NE(me, nullptr);
    const std::string host = me;
    VirtualCase cases[] = {
        {"three copies", "# test cluster\nother 5\n%h 3\n", true, 3, true},
        {"host not listed", "other 5\n", true, 0, false},
        {"no count", "%h\n", true, 0, false},
        {"no host map", nullptr, true, 0, false},
        {"program missing", "%h 1\n", false, 1, true},
    };
    for (const VirtualCase &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        if (c.program) {
            std::string vd = dir.write("vd", "#!/bin/sh\necho \"$(date +%s.%N) $*\" >> "
                                                 + testsupport::shellQuote(dir.file("started"))
                                                 + "\n");
            ASSERT_EQ(chmod(vd.c_str(), 0755), 0);
        }
        if (c.hostmap) {
            std::string text = c.hostmap;
            for (size_t at; (at = text.find("%h")) != std::string::npos;)
                text.replace(at, 2, host);
            dir.write("hostmap", text);
        }
        EXPECT_TRUE(passesInChild([&] {
            voqEnabled = 0;
            setConfParam("ZOR_CONFDIR", dir.path().c_str());
            setConfParam("ZOR_SERVERDIR", dir.path().c_str());
            setConfParam("ZOR_LOGDIR", dir.path().c_str());
            setConfParam("ZOR_VORN_PORT", "6879");
            char arg0[] = "vd", arg1[] = "-f";
            char *argv[] = {arg0, arg1, nullptr};
            // The pause after each start stands for the copy's own start-up:
            // it returns once the copy has written its line, so the lines
            // come in the order of the starts.
            sleeps::Record pauses([&](int n) {
                for (int tries = 0; c.program && tries < 10000; tries++) {
                    std::string text = readFile(dir.file("started"));
                    if (std::count(text.begin(), text.end(), '\n') >= n)
                        break;
                    usleep(1000);
                }
            });
            startVirtualClusterDaemons("vd", argv, 2, 0);
            // A second after each start.
            EXPECT_EQ(pauses.slept(), std::vector<long>((size_t)c.copies, 1000));
            EXPECT_EQ(virtualCluster, c.virtualAfter ? 1 : 0);
            if (c.virtualAfter) {
                ASSERT_NE(myVirtualHostname, nullptr);
                EXPECT_EQ(std::string(myVirtualHostname), host + ":6879");
                EXPECT_STREQ(genParams_[GP_VOQ_VORN_PORT].paramValue, "6879");
            }
            int children = 0, status;
            while (wait(&status) > 0) {
                children++;
                EXPECT_TRUE(WIFEXITED(status));
                EXPECT_EQ(WEXITSTATUS(status), c.program ? 0 : 255);
            }
            EXPECT_EQ(children, c.copies);
        }));
        if (!c.program)
            continue;
        std::vector<Started> started = startedCopies(dir.file("started"));
        ASSERT_EQ(started.size(), (size_t)c.copies);
        for (int i = 0; i < c.copies; i++) {
            EXPECT_EQ(started[i].args, "-f -m " + host + ":" + std::to_string(6879 + 10 * (i + 1)));
        }
    }
}

TEST(VirtualDaemons, ACopyOnlyOpensItsLog)
{
    TempDir dir;
    EXPECT_TRUE(passesInChild([&] {
        voqEnabled = 0;
        setConfParam("ZOR_LOGDIR", dir.path().c_str());
        setConfParam("ZOR_LOG_MASK", "LOG_DEBUG");
        virtualCluster = 1;
        myVirtualHostname = strdup("hostA:6889");
        char arg0[] = "vd";
        char *argv[] = {arg0, nullptr};
        startVirtualClusterDaemons("vd", argv, 1, 0);
        EXPECT_EQ(wait(nullptr), -1);
        std::vector<std::string> files = matching(dir.path() + "/vd.log.*");
        ASSERT_EQ(files.size(), 1u);
        EXPECT_NE(readFile(files[0]).find("startVirtualClusterDaemons(): VIRTUAL <vd> on "
                                          "virtualHost=<hostA:6889> running in virtualCluster"),
                  std::string::npos);
        free(myVirtualHostname);
    }));
}
