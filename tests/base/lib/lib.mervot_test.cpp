/*
 * Runs small shell scripts through the functions that start helper programs, and checks the
 * account they run under, their arguments, environment and input, and what comes back of their
 * output and exit status. Each script is written into a directory open to other users, and the
 * call is made in a child process because it needs its own environment, parameters and user ids.
 * Output returns in a lenData whose buffer the caller frees. Most cases switch users and so need a
 * start as root.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "zo.h"
#include "lib.mervot.h"
#include "lib.param.h"
#include "lib.trivak.h"
#include "test_support.h"

using testsupport::expectInChild;
using testsupport::readFile;
using testsupport::TempDir;

namespace {

const uid_t NOBODY = 65534;

// A directory that an unprivileged program can enter and write to.
struct OpenDir {
    TempDir dir;
    OpenDir() { chmod(dir.path().c_str(), 0777); }
    // Writes a shell script and makes it executable for everybody, since it is run under another
    // account than the one that wrote it.
    std::string script(const std::string &name, const std::string &body) const
    {
        std::string path = dir.write(name, "#!/bin/sh\n" + body);
        chmod(path.c_str(), 0755);
        return path;
    }
};

// Goes by the length and not by the closing null, and turns missing data into an empty string.
std::string text(const struct lenData &out)
{
    return out.data != NULL ? std::string(out.data, (size_t)out.len) : std::string();
}

TEST(ProgramRunner, RunsAsTheUserWithTheExchangeVariables)
{
    OpenDir d;
    std::string prog = d.script("show", "id -u; id -G\n"
                                        "printf '%s|' \"$ZOR_TRIVAK_CLIENT\" \"$ZOR_TRIVAK_SERVER\" "
                                        "\"$ZOR_TRIVAK_AUX_DATA\" \"${ZOR_TRIVAK_CLUSTERNAME-unset}\"\n"
                                        "echo \"$@\"\n");
    expectInChild([&] {
        ASSERT_EQ(geteuid(), 0u) << "runs as root to switch users";
        struct authAuxInfo aux = {};
        aux.client = "user";
        aux.server = "vorn";
        char *argv[] = {(char *)prog.c_str(), (char *)"a", (char *)"b", NULL};
        // The odd length shows that the call sets the field itself.
        struct lenData out = {-7, NULL};
        ASSERT_EQ(getEData(&out, argv, "nobody", 0, &aux), 0);
        // Root's supplementary groups are gone with its ids.
        EXPECT_EQ(text(out), "65534\n65534\nuser|vorn||unset|a b\n");
        // The closing null lies beyond len, so the buffer holds at least len + 1 bytes.
        EXPECT_EQ(out.data[out.len], '\0');
        free(out.data);
    });
}

TEST(ProgramRunner, CollectsLongOutputAndEmptyOutput)
{
    OpenDir d;
    // Long enough that the runner has to put the output together from more than one small buffer.
    std::string big = d.script("big", "head -c 40000 /dev/zero | tr '\\0' x\n");
    std::string quiet = d.script("quiet", "exit 0\n");
    expectInChild([&] {
        char *argv[] = {(char *)big.c_str(), NULL};
        struct lenData out = {};
        ASSERT_EQ(getEData(&out, argv, "nobody", 0, NULL), 0);
        ASSERT_EQ(out.len, 40000);
        EXPECT_EQ(std::string(out.data, 40000), std::string(40000, 'x'));
        EXPECT_EQ(out.data[40000], '\0');
        free(out.data);

        argv[0] = (char *)quiet.c_str();
        // out still holds the pointer freed above, so the runner must not use it and has to store
        // null when there is no output.
        ASSERT_EQ(getEData(&out, argv, "nobody", 0, NULL), 0);
        EXPECT_EQ(out.len, 0);
        EXPECT_EQ(out.data, nullptr);
    });
}

TEST(ProgramRunner, AbortValueDiscardsTheOutput)
{
    OpenDir d;
    // With an abort value set, an exit with that code or a death by signal gives -1 and drops the
    // output. Without one the way the program ended is ignored and the output is kept.
    struct {
        const char *body;
        const char *abortValue;
        int result;
        const char *output;
    } cases[] = {
        {"echo out; exit 97\n", "97", -1, ""},
        {"echo out; exit 0\n", "97", 0, "out\n"},
        {"echo out; kill -9 $$\n", "97", -1, ""},
        {"echo out; kill -9 $$\n", NULL, 0, "out\n"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.body);
        std::string prog = d.script("ab", c.body);
        expectInChild([&] {
            if (c.abortValue != NULL)
                setenv("ZUK_SUB_ABORT_VALUE", c.abortValue, 1);
            else
                unsetenv("ZUK_SUB_ABORT_VALUE");
            char *argv[] = {(char *)prog.c_str(), NULL};
            struct lenData out = {};
            EXPECT_EQ(getEData(&out, argv, "nobody", 0, NULL), c.result);
            EXPECT_EQ(text(out), c.output);
            free(out.data);
        });
    }
}

TEST(ProgramRunner, FailedSwitchNeverRunsTheProgram)
{
    OpenDir d;
    std::string marker = d.dir.file("ran");
    std::string prog = d.script("mark", "touch " + marker + "; echo ran\n");
    expectInChild([&] {
        // A caller that is not root cannot become root: the child ends
        // before the program starts.
        ASSERT_EQ(setgid(NOBODY), 0);
        // The group has to go first: once the user id is given up, the process may no longer
        // change its group.
        ASSERT_EQ(setuid(NOBODY), 0);
        char *argv[] = {(char *)prog.c_str(), NULL};
        struct lenData out = {};
        // The result is 0 with no output, just as for a program that prints nothing, so the marker
        // file is what proves that it did not run.
        EXPECT_EQ(getEData(&out, argv, "root", 0, NULL), 0);
        EXPECT_EQ(out.len, 0);
        EXPECT_NE(access(marker.c_str(), F_OK), 0);
        // As itself it runs.
        EXPECT_EQ(getEData(&out, argv, "nobody", 0, NULL), 0);
        EXPECT_EQ(text(out), "ran\n");
        free(out.data);
    });
}

TEST(ProgramRunner, SubmissionProgramsByDirectory)
{
    OpenDir server, other, pathDir, cwd;
    // Prints the path it was started by and its arguments, which tells the copies in the different
    // directories apart.
    const char *show = "echo \"$0 [$*]\"\n";
    std::string inServer = server.script("mervot", show);
    server.script("gaskol", show);
    std::string inOther = other.script("mervot", show);
    std::string onPath = pathDir.script("gaskol", show);
    cwd.script("mervot", show);   // beside the caller, not on PATH
    expectInChild([&] {
        genParams_[GP_ZOR_SERVERDIR].paramValue = strdup(server.dir.path().c_str());
        setenv("PATH", (pathDir.dir.path() + ":/usr/bin:/bin").c_str(), 1);
        ASSERT_EQ(chdir(cwd.dir.path().c_str()), 0);
        struct lenData out = {};
        // Without a directory the copy in the server directory runs with no arguments; a named
        // directory adds -r.
        ASSERT_EQ(runMervot_(&out, NULL), 0);
        EXPECT_EQ(text(out), inServer + " []\n");
        free(out.data);
        ASSERT_EQ(runMervot_(&out, other.dir.path().c_str()), 0);
        EXPECT_EQ(text(out), inOther + " [-r]\n");
        free(out.data);
        // An empty directory: the file found on PATH is the one checked and run.
        ASSERT_EQ(runGaskol_(&out, ""), 0);
        EXPECT_EQ(text(out), onPath + " [-r]\n");
        free(out.data);
        zoerrno = 0;
        // With an empty directory only PATH is searched, so the copy in the current directory must
        // not be found.
        EXPECT_EQ(runMervot_(&out, ""), -1);
        EXPECT_EQ(zoerrno, ZOE_ESUB);
        EXPECT_EQ(runGaskol_(&out, other.dir.path().c_str()), -1);
        EXPECT_EQ(out.data, nullptr);

        // An abort gives -2, which callers can tell from the -1 for a program that is not there.
        setenv("ZUK_SUB_ABORT_VALUE", "3", 1);
        other.script("gaskol", "exit 3\n");
        EXPECT_EQ(runGaskol_(&out, other.dir.path().c_str()), -2);
    });
}

TEST(ProgramRunner, ExecutionEnvironmentProgramReadsTheJobData)
{
    OpenDir server, dir;
    std::string seen = dir.dir.file("seen");
    // Records the user id, the exported account, the arguments and the whole standard input; cat
    // returns only once the input is closed.
    const std::string body = "{ id -u; echo \"$ZUK_JOB_EXECUSER [$*]\"; cat; } > " + seen + "\n";
    server.script("ostrik", body);
    dir.script("ostrik", body);
    expectInChild([&] {
        genParams_[GP_ZOR_SERVERDIR].paramValue = strdup(server.dir.path().c_str());
        unsetenv("ZUK_JOB_EXECUSER");
        // Stands in for the job's account, which is unset, and the program then finds that name in
        // ZUK_JOB_EXECUSER.
        setenv("ZORUSER", "nobody", 1);
        char data[] = "job data";
        // The length 8 leaves out the closing null, so exactly "job data" reaches the program.
        struct lenData job = {8, data};
        ASSERT_EQ(runOstrik_("-r", 12, &job, dir.dir.path().c_str()), 0);
        EXPECT_EQ(readFile(seen), "65534\nnobody [-r]\njob data");

        // The configured account comes first; no data closes the input at once.
        sudoParams_[SP_ZOR_OSTRIK_USER].paramValue = strdup("root");
        // Cleared again so that the account of the first run cannot carry over into this one.
        unsetenv("ZUK_JOB_EXECUSER");
        struct lenData none = {0, NULL};
        ASSERT_EQ(runOstrik_("-p", 12, &none, NULL), 0);
        // The option is passed on only together with a directory: -p does not show up here.
        EXPECT_EQ(readFile(seen), "0\nroot []\n");
        ASSERT_EQ(runOstrik_(NULL, 12, &job, NULL), 0);
        EXPECT_EQ(readFile(seen), "0\nroot []\njob data");

        zoerrno = 0;
        EXPECT_EQ(runOstrik_("-r", 12, &job, "/nonexistent"), -1);
        EXPECT_EQ(zoerrno, ZOE_ESUB);
    });
}

TEST(ProgramRunner, SetIdCallerTakesNoAccountFromTheEnvironment)
{
    OpenDir server;
    std::string seen = server.dir.file("seen");
    server.script("ostrik", "id -u > " + seen + "\n");
    for (bool setId : {false, true}) {
        SCOPED_TRACE(setId ? "set-id" : "plain");
        expectInChild([&] {
            genParams_[GP_ZOR_SERVERDIR].paramValue = strdup(server.dir.path().c_str());
            unlink(seen.c_str());
            setenv("ZORUSER", "nobody", 1);
            setenv("USER", "nobody", 1);
            // Real and effective group ids apart: the process is set-id.
            if (setId) {
                // Only the effective group changes, so the real group stays what it was and the
                // two differ.
                ASSERT_EQ(setegid(NOBODY), 0);
            }
            char data[] = "x";
            struct lenData job = {1, data};
            // Returns 0 in both cases, so only the file tells whether the program ran.
            ASSERT_EQ(runOstrik_("-p", 1, &job, NULL), 0);
            if (setId) {
                EXPECT_NE(access(seen.c_str(), F_OK), 0) << "ran with an account from the environment";
            } else {
                EXPECT_EQ(readFile(seen), "65534\n");
            }
        });
    }
}

TEST(ProgramRunner, GroupMembershipProgram)
{
    OpenDir server;
    expectInChild([&] {
        genParams_[GP_ZOR_SERVERDIR].paramValue = strdup(server.dir.path().c_str());
        char *err = NULL;
        // A missing program gives null and, if asked for, a message that the caller frees.
        EXPECT_EQ(runTundel_("-g", "staff", &err), nullptr);
        ASSERT_NE(err, nullptr);
        EXPECT_STREQ(err, ("Checking file " + server.dir.file("tundel") +
                           ", No such file or directory").c_str());
        free(err);

        server.script("tundel", "id -u; echo \"$@\"\n");
        // This is the user id the program must run under, as its first output line shows.
        setenv("ZUK_MANAGERID", "65534", 1);
        char *members = runTundel_("-g", "staff", NULL);
        ASSERT_NE(members, nullptr);
        EXPECT_STREQ(members, "65534\n-g staff\n");
        free(members);

        server.script("tundel", "exit 0\n");
        // No output gives null, the same answer as a failure.
        EXPECT_EQ(runTundel_("-g", "staff", NULL), nullptr);
    });
}

}  // namespace
