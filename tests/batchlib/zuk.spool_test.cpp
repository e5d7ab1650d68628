#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "base/lib/log_capture.h"
#include "peers/batchd_param_text.h"
#include "peers/batchd_peer.h"
#include "peers/sorv_peer.h"
#include "base/lib/rex_client.h"
#include "spool_host.h"
#include "test_support.h"
#include "transport_support.h"
#include "zo.h"
#include "zuk.h"
#include "zuk.spool.h"

using testsupport::expectInChild;
using testsupport::TempDir;
using spoolhost::inSpoolHostChild;
using spoolhost::startClock;

namespace {

// The per-job directory of a copy made at time t by process 42.
std::string jobDir(const std::string &spool, long t)
{
    return spool + "/zor_indir/a.x.a.x." + std::to_string(t) + ".42";
}

// Leaves the stack below the caller's frame full of words that are no
// pointers, as a caller's earlier calls may leave it: what a function
// called next reads of its locals unset then shows.
__attribute__((noinline)) void dirtyTheStack()
{
    volatile unsigned char junk[64 * 1024];
    for (size_t i = 0; i < sizeof(junk); i++)
        junk[i] = 0x5a;
}

}  // namespace

// The spool directory named by the cluster, a relative source, and a
// per-job directory that someone else made first.
TEST(SpoolFile, CopiesUnderTheClusterSpoolDirectory)
{
    spoolhost::inSpoolHostProcess(42, [] {
        TempDir t;
        std::string spool = t.file("spool");
        ASSERT_EQ(mkdir(spool.c_str(), 0755), 0);
        spoolhost::SpoolCluster cluster(" \t" + spool + "\t |\\\\srv\\spool");
        startClock();
        ASSERT_EQ(mkdir(t.file("u").c_str(), 0755), 0);
        t.write("u/job.sh", "echo hi\n");
        ASSERT_EQ(chdir(t.file("u").c_str()), 0);

        spoolFileInfoStruct *r = copySpoolFile((char *)"job.sh", ZUK_SPOOL_INPUT_FILE);
        ASSERT_NE(r, nullptr) << zukerrno;
        std::string want = jobDir(spool, 999) + "/job.sh";
        EXPECT_STREQ(r->srcFilePath, t.file("u/job.sh").c_str());
        EXPECT_STREQ(r->spoolFilePath, want.c_str());
        EXPECT_EQ(testsupport::readFile(want), "echo hi\n");
        struct stat st;
        ASSERT_EQ(stat(want.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0700u);
        ASSERT_EQ(stat((spool + "/zor_indir").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 01777u);
        EXPECT_STREQ(getSpoolHostBySpoolFile(r->spoolFilePath), "a.x");

        // The same name again: one second later, a new name.
        sleeps::Record rec;
        r = copySpoolFile((char *)"job.sh", ZUK_SPOOL_INPUT_FILE);
        ASSERT_NE(r, nullptr) << zukerrno;
        EXPECT_EQ(std::string(r->spoolFilePath), jobDir(spool, 1000) + "/job.sh");
        EXPECT_EQ(rec.slept(), std::vector<long>{1000});
        // A per-job directory that another account made first.
        startClock(10);
        ASSERT_EQ(mkdir(jobDir(spool, 1009).c_str(), 0755), 0);
        ASSERT_EQ(chown(jobDir(spool, 1009).c_str(), 1, 1), 0);
        r = copySpoolFile((char *)"job.sh", ZUK_SPOOL_INPUT_FILE);
        ASSERT_NE(r, nullptr) << zukerrno;
        EXPECT_EQ(std::string(r->spoolFilePath), jobDir(spool, 1010) + "/job.sh");
        EXPECT_EQ(testsupport::readFile(r->spoolFilePath), "echo hi\n");
        r = copySpoolFile((char *)"job.sh", ZUK_SPOOL_COMMAND_FILE);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(std::string(r->spoolFilePath).find(spool + "/zor_cmddir/a.x.a.x."), 0u);

        // A command file name from the root directory gets one slash.
        std::string rel = t.file("u/job.sh").substr(1);
        ASSERT_EQ(chdir("/"), 0);
        r = copySpoolFile((char *)rel.c_str(), ZUK_SPOOL_INPUT_FILE);
        ASSERT_NE(r, nullptr);
        EXPECT_STREQ(r->srcFilePath, t.file("u/job.sh").c_str());
    });
}

TEST(SpoolFile, PerJobDirectoryMustBeTheUsersOwn)
{
    expectInChild([] {
        umask(022);
        TempDir t;
        t.write("src", "data\n");
        std::string src = t.file("src");
        ASSERT_EQ(mkdir(t.file("own").c_str(), 0755), 0);
        ASSERT_EQ(mkdir(t.file("open").c_str(), 0775), 0);
        chmod(t.file("open").c_str(), 0775);
        ASSERT_EQ(mkdir(t.file("other").c_str(), 0755), 0);
        ASSERT_EQ(chown(t.file("other").c_str(), 1, 1), 0);
        ASSERT_EQ(symlink(t.file("own").c_str(), t.file("link").c_str()), 0);
        t.write("plain", "");
        EXPECT_EQ(cpLocalFiles(src.c_str(), t.file("own/f").c_str()), SPOOL_COPY_SUCCESS);
        EXPECT_EQ(testsupport::readFile(t.file("own/f")), "data\n");
        EXPECT_EQ(cpLocalFiles(src.c_str(), t.file("own/f").c_str()), SPOOL_COPY_EXISTS);
        for (const char *taken : {"open/f", "other/f", "link/f", "plain/f"})
            EXPECT_EQ(cpLocalFiles(src.c_str(), t.file(taken).c_str()), SPOOL_COPY_EXISTS) << taken;
        EXPECT_NE(access(t.file("own/link").c_str(), F_OK), 0);
        EXPECT_EQ(cpLocalFiles(t.file("none").c_str(), t.file("own/g").c_str()), SPOOL_COPY_FAILURE);
        EXPECT_EQ(cpLocalFiles(src.c_str(), t.file("plain/sub/f").c_str()), SPOOL_COPY_FAILURE);
    });
}

TEST(SpoolFile, RefusalsAndAFailedHost)
{
    inSpoolHostChild([] {
        TempDir t;
        // The cluster names no job spool directory.
        spoolhost::SpoolCluster cluster("");
        startClock();
        t.write("job", "x");
        EXPECT_EQ(copySpoolFile(NULL, 0), nullptr);
        EXPECT_EQ(zukerrno, ZUKE_BAD_ARG);
        EXPECT_EQ(copySpoolFile((char *)t.file("job").c_str(), 2), nullptr);
        EXPECT_EQ(zukerrno, ZUKE_BAD_ARG);
        EXPECT_EQ(copySpoolFile((char *)t.file("none").c_str(), 0), nullptr);
        EXPECT_EQ(zukerrno, ZUKE_SPOOL_NO_SOURCE);
        EXPECT_EQ(copySpoolFile((char *)t.path().c_str(), 0), nullptr);
        EXPECT_EQ(zukerrno, ZUKE_SPOOL_COPY);

        // The default directory, here a plain file.
        std::string notDir = t.write("spool", "");
        defaultSpoolDir = (char *)notDir.c_str();
        {
            StderrLog log;
            EXPECT_EQ(copySpoolFile((char *)t.file("job").c_str(), 0), nullptr);
            EXPECT_NE(log.text().find("Unable to copy file <" + t.file("job") + ">. $JOB_SPOOLDIR <" + notDir +
                                      "> doesn't exist"),
                      std::string::npos);
        }
        // The local host stays out of the list for 300 seconds, even once
        // the directory is there.
        ASSERT_EQ(unlink(notDir.c_str()), 0);
        ASSERT_EQ(mkdir(notDir.c_str(), 0755), 0);
        {
            StderrLog log;
            EXPECT_EQ(copySpoolFile((char *)t.file("job").c_str(), 0), nullptr);
            EXPECT_EQ(log.text().find("Unable to copy"), std::string::npos);
        }
        startClock(301);
        spoolFileInfoStruct *r = copySpoolFile((char *)t.file("job").c_str(), 0);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(std::string(r->spoolFilePath).find(notDir + "/zor_indir/a.x.a.x."), 0u) << "the last directory found";
    });
}

TEST(SpoolFile, LengthLimitOfTheSpoolPath)
{
    inSpoolHostChild([] {
        umask(022);
        TempDir t;
        t.write("src", "s");
        // Directories of 200 characters up to a sub-directory of n
        // characters in all.
        auto subDirOf = [&](size_t n) {
            std::string d = t.path();
            while (d.size() + 201 < n)
                d += "/" + std::string(200, 'd');
            return d + "/" + std::string(n - d.size() - 1, 'e');
        };
        std::string base(10, 'b');
        std::string fits = subDirOf(4094 - 11);
        std::filesystem::create_directories(fits);
        testing::internal::CaptureStderr();
        EXPECT_EQ(copyFileToHost(t.file("src").c_str(), "a.x", fits.c_str(), base.c_str()), SPOOL_COPY_SUCCESS);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(testsupport::readFile(fits + "/" + base), "s");
        std::string over = fits + "e";
        testing::internal::CaptureStderr();
        EXPECT_EQ(copyFileToHost(t.file("src").c_str(), "a.x", over.c_str(), base.c_str()), SPOOL_COPY_FAILURE);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Spool file name too long. The MAX length is 4094\n");
    });
}

TEST(SpoolFile, SpoolHostOfASpoolPath)
{
    inSpoolHostChild([] {
        struct Case {
            const char *path;
            const char *host;
        } cases[] = {
            {"/spool/zor_indir/a.x.b.y.999.42/job.sh", "b.y"},
            {"/spool/zor_indir/a.b.c.d.e.f.999.42/job.sh", "d.e.f"},
            {"/spool/zor_indir/ab.999.42/job.sh", nullptr},
            {"/spool/zor_indir/a.b/job.sh", nullptr},
            {"job.sh", nullptr},
        };
        for (const Case &c : cases) {
            zukerrno = 0;
            const char *got = getSpoolHostBySpoolFile((char *)c.path);
            if (c.host != nullptr) {
                EXPECT_STREQ(got, c.host) << c.path;
            } else {
                EXPECT_EQ(got, nullptr) << c.path;
                EXPECT_EQ(zukerrno, ZUKE_BAD_ARG) << c.path;
            }
        }
    });
}

// Removal here directly, elsewhere by the remote shell when the file
// server cannot be reached.
TEST(SpoolFile, Removal)
{
    inSpoolHostChild([] {
        TempDir t;
        std::string dir = t.file("a.x.a.x.999.42");
        ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
        t.write("a.x.a.x.999.42/job.sh", "x");
        EXPECT_EQ(removeSpoolFile((char *)"a.x", (char *)dir.c_str()), 0);
        EXPECT_NE(access(dir.c_str(), F_OK), 0);
        EXPECT_EQ(removeSpoolFile((char *)"a.x", (char *)t.file("gone").c_str()), 0);
        EXPECT_EQ(removeSpoolFile(NULL, (char *)"x"), -1);
        EXPECT_EQ(zukerrno, ZUKE_BAD_ARG);

        TempDir bin;
        std::string calls = bin.file("calls");
        bin.write("rsh", "#!/bin/sh\nprintf '%s|%s\\n' \"$1\" \"$2\" >> " + calls + "\nexit $RSH_EXIT\n");
        chmod(bin.file("rsh").c_str(), 0755);
        setenv("PATH", (bin.path() + ":/usr/bin:/bin").c_str(), 1);
        setenv("RSH_EXIT", "0", 1);
        EXPECT_EQ(removeSpoolFile((char *)"hostD", (char *)"/s/it's !here"), 0);
        setenv("RSH_EXIT", "3", 1);
        EXPECT_EQ(removeSpoolFile((char *)"hostD", (char *)"/s/d"), -1);
        EXPECT_EQ(zukerrno, ZUKE_SPOOL_DELETE);
        EXPECT_EQ(removeSpoolFile((char *)"hostD", (char *)"/s/a\nb"), -1);
        EXPECT_EQ(testsupport::readFile(calls), "hostD|rm -rf '/s/it'\\''s '\\!'here'\nhostD|rm -rf '/s/d'\n");
    });
}

TEST(SpoolFile, HostList)
{
    spoolListHeader *list = createListHeader();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(getBestListElement(list), nullptr);
    spoolListElement *a = addElementToList("a", list);
    spoolListElement *b = addElementToList("b", list);
    EXPECT_EQ(getBestListElement(list), b) << "the first without a best one";
    EXPECT_EQ(setBestListElement(a, list), 0);
    EXPECT_EQ(getBestListElement(list), a);
    EXPECT_EQ(deleteListHeader(list), -1) << "elements remain";
    EXPECT_EQ(removeElementFromList(a, list), 0);
    EXPECT_EQ(getBestListElement(list), b);
    spoolListElement *stranger = createListElement("c");
    EXPECT_EQ(removeElementFromList(stranger, list), -1);
    EXPECT_EQ(deleteListElement(stranger), 0);
    EXPECT_EQ(deleteList(list), 0);
    char text[] = " \t x y\t ";
    EXPECT_STREQ(getTrimmedString(text), "x y");
}

// Another host: the copy goes through its file-server task; a target that
// its status answer shows is there counts as existing.
TEST(SpoolFile, RemoteCopyThroughTheFileServer)
{
    inSpoolHostChild([] {
        umask(022);
        TempDir t;
        std::string src = t.write("job.sh", std::string(3 * 1024 * 1024 / 2, 'j'));
        std::string sub = t.file("a.x.hostD.example.com.999.42");
        ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
        peers::SorvPeer peer;
        RexClient client(peer.port());
        ASSERT_EQ(zo_initrex(1, 0), 1) << zoerrno;
        EXPECT_EQ(copyFileToHost(src.c_str(), "hostD", sub.c_str(), "job.sh"), SPOOL_COPY_SUCCESS) << zoerrno;
        EXPECT_TRUE(testsupport::readFile(sub + "/job.sh") == testsupport::readFile(src));
        // A target there already is found before the transfer is set up,
        // which then frees nothing.
        dirtyTheStack();
        EXPECT_EQ(cpRemoteFiles(src.c_str(), "hostD", sub.c_str(), (sub + "/job.sh").c_str()), SPOOL_COPY_EXISTS);
        EXPECT_EQ(cpRemoteFiles(src.c_str(), "hostD", "/elsewhere", (sub + "/job.sh").c_str()), SPOOL_COPY_FAILURE);
        EXPECT_EQ(removeSpoolFile((char *)"hostD", (char *)(sub + "/job.sh").c_str()), 0);
        EXPECT_NE(access((sub + "/job.sh").c_str(), F_OK), 0);
    });
}

// A push that the file server refuses falls back to the remote shell
// ("cat >" on the host), whose failure is the copy's.
TEST(SpoolFile, RemoteCopyFallsBackToTheRemoteShell)
{
    inSpoolHostChild([] {
        umask(022);
        TempDir t, bin;
        std::string src = t.write("job.sh", "echo fallback\n");
        std::string sub = t.file("a.x.hostD.example.com.999.42");
        ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
        std::string calls = bin.file("calls");
        bin.write("rsh", "#!/bin/sh\nprintf '%s|%s\\n' \"$1\" \"$2\" >> " + calls +
                             "\n[ \"$RSH_EXIT\" = 0 ] || exit $RSH_EXIT\nexec sh -c \"$2\"\n");
        chmod(bin.file("rsh").c_str(), 0755);
        setenv("PATH", (bin.path() + ":/usr/bin:/bin").c_str(), 1);
        const int fileOpen = 0;   // the file server's open request
        peers::SorvScript script;
        script.onFile(fileOpen, peers::rcAnswer(-1)).onFile(fileOpen, peers::rcAnswer(-1));
        peers::SorvPeer peer(script);
        RexClient client(peer.port());
        ASSERT_EQ(zo_initrex(1, 0), 1) << zoerrno;
        std::string dest = sub + "/job.sh";
        setenv("RSH_EXIT", "0", 1);
        EXPECT_EQ(cpRemoteFiles(src.c_str(), "hostD", sub.c_str(), dest.c_str()), SPOOL_COPY_SUCCESS);
        EXPECT_EQ(testsupport::readFile(dest), "echo fallback\n");
        unlink(dest.c_str());
        setenv("RSH_EXIT", "3", 1);
        EXPECT_EQ(cpRemoteFiles(src.c_str(), "hostD", sub.c_str(), dest.c_str()), SPOOL_COPY_FAILURE);
        EXPECT_NE(access(dest.c_str(), F_OK), 0);
        // The remote shell is given the host's official name.
        std::string call = "hostd.example.com|cat > '" + dest + "'\n";
        EXPECT_EQ(testsupport::readFile(calls), call + call);
    });
}
