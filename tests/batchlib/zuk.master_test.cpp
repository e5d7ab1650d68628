#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include <arpa/inet.h>

#include <memory>

#include "peers/vorn_peer.h"
#include "test_support.h"
#include "zuk.h"
#include "zuk.master.h"
#include "lib.initenv.h"
#include "peers/quiet.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;
using testsupport::expectInChild;
using testsupport::readFile;
using testsupport::run;
using testsupport::shellQuote;
using testsupport::TempDir;

namespace {

// A cluster whose temporary directory is private to the test; start() runs
// zuk_init in the (forked) caller.
struct Cluster {
    TempDir conf;
    TempDir tmp;
    std::string digest;
    Cluster()
    {
        digest = run("printf '%s\\0' " + shellQuote(conf.path()) + " | md5sum | cut -c1-32");
        digest.erase(digest.find_last_not_of('\n') + 1);
        conf.write("zor.conf", "ZOR_CONFDIR=" + conf.path() + "\nZOR_SERVERDIR=" + conf.path() +
                                   "\nZOR_ENABLE_VOQ=N\nZOR_TMPDIR=" + tmp.path() + "\nZUK_SHAREDIR=/share\n");
    }
    // The load-information daemon of the child, its master the loopback.
    mutable std::unique_ptr<peers::VornPeer> vorn;
    mutable peers::VornFixture fixture;
    void start() const
    {
        fixture.masterName = "127.0.0.1";
        vorn = std::make_unique<peers::VornPeer>(fixture);
        ASSERT_TRUE(vorn->ok());
        conf.write("zor.conf", readFile(conf.file("zor.conf")) + peers::vornConfLines(vorn->port()));
        setenv("ZOR_ENVDIR", conf.path().c_str(), 1);
        ASSERT_EQ(zuk_init("tarvo"), 0) << zuk_sysmsg();
        _zuk_conntimeout = 0;
    }
    // The master the daemon names (NULL: it cannot tell).
    void master(const char *name) const
    {
        peers::VornBehaviour b;
        if (name == NULL)
            b.status = 8;
        else
            fixture.masterName = name;
        vorn->setFixture(fixture);
        vorn->behave(5, b);
    }
    int masterCalls() const { return vorn->count(5); }
    std::string cacheName() const
    {
        // The daemon's port in network order read as a little-endian number.
        return tmp.path() + "/." + std::to_string(geteuid()) + "." + std::to_string(htons((uint16_t)vorn->port())) +
               ".hostA.example.com.clientCache." + digest;
    }
    long confMtime() const
    {
        struct stat st;
        return stat(conf.file("zor.conf").c_str(), &st) == 0 ? (long)st.st_mtime : -1;
    }
    void writeRecord(const std::string &text) const
    {
        std::string record = text;
        record.resize(ZUK_CACHE_RECORD_SIZE, '\0');
        testsupport::writeFile(cacheName(), record);
        chmod(cacheName().c_str(), 0644);
    }
};

bool exists(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// Dates the file the given seconds back on the clock the reader reads,
// time(): gettimeofday can stand a tick past it, across a second's edge.
void setAge(const std::string &path, long seconds, time_t now)
{
    struct timeval tv[2] = {};
    tv[0].tv_sec = now - seconds;
    tv[1] = tv[0];
    utimes(path.c_str(), tv);
}

const char *str(const char *s)
{
    return s != NULL ? s : "(null)";
}

}  // namespace

TEST(ClientCacheFile, NameDigestAndOldFormRemoval)
{
    Cluster c;
    expectInChild([&] {
        c.start();
        std::string oldForm = c.cacheName().substr(0, c.cacheName().size() - c.digest.size() - 1);
        testsupport::writeFile(oldForm, "old");
        char *name = getCacheFileName();
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(std::string(name), c.cacheName());
        EXPECT_FALSE(exists(oldForm));
        free(name);
        EXPECT_STREQ(getEffectiveConfDir(), c.conf.path().c_str());
        // A name that does not fit its record is refused, never cut.
        std::string deep = c.tmp.path() + "/" + std::string(ZUK_CACHE_RECORD_SIZE - 40 - c.tmp.path().size(), 'd');
        zoTmpDir_ = deep.c_str();
        EXPECT_EQ(getCacheFileName(), nullptr);
        EXPECT_EQ(checkCachedFileExist(), 0);

        unsigned char bytes[] = {0x00, 0x0f, 0xa5, 0xff};
        char hex[9];
        digestH2S(bytes, 4, hex);
        EXPECT_STREQ(hex, "000fa5ff");
    });
}

TEST(ClientCacheFile, WriteThenReadBack)
{
    Cluster c;
    expectInChild([&] {
        c.start();
        subCachedMasterName = strdup("master9");
        subCachedClusterName = strdup("clusterZ");
        // A longer earlier record is replaced entirely.
        c.writeRecord(std::string(255, 'x'));
        updateMasterAndClusterNameForCache();
        std::string bytes = readFile(c.cacheName());
        ASSERT_EQ(bytes.size(), 256u);
        std::string text = std::to_string(c.confMtime()) + ":master9:clusterZ";
        EXPECT_EQ(bytes, text + std::string(256 - text.size(), '\0'));
        EXPECT_EQ(checkCachedFileExist(), 1);

        clearSubCachedMasterName();
        free(subCachedClusterName);
        subCachedClusterName = NULL;
        getMasterAndClusterNameFromCache();
        EXPECT_STREQ(str(subCachedMasterName), "master9");
        EXPECT_STREQ(str(subCachedClusterName), "clusterZ");
        EXPECT_STREQ(str(orgMasterName), "master9");
        EXPECT_STREQ(str(orgClusterName), "clusterZ");
        EXPECT_TRUE(exists(c.cacheName()));

        delCachedFile();
        EXPECT_EQ(checkCachedFileExist(), 0);
        EXPECT_FALSE(exists(c.cacheName()));
    });
}

TEST(ClientCacheFile, NewFileHasMode0644AndEmptyNamesWriteNothing)
{
    Cluster c;
    expectInChild([&] {
        c.start();
        subCachedMasterName = strdup("m");
        subCachedClusterName = strdup("");
        updateMasterAndClusterNameForCache();
        EXPECT_FALSE(exists(c.cacheName()));
        free(subCachedClusterName);
        subCachedClusterName = strdup("c");
        umask(022);
        updateMasterAndClusterNameForCache();
        struct stat st;
        ASSERT_EQ(stat(c.cacheName().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0644u);
    });
}

TEST(ClientCacheFile, ReaderKeepsValidRecordsAndRemovesTheRest)
{
    struct Case {
        const char *what;
        std::string tail;    // record after the mtime field
        long mtimeShift;     // added to the zor.conf mtime in the record
        long age;            // seconds since the file was written
        bool kept;
        const char *master, *cluster;
    } cases[] = {
        {"valid", ":m1:c1", 0, 0, true, "m1", "c1"},
        {"one second short of a day", ":m1:c1", 0, 86399, true, "m1", "c1"},
        {"a day old", ":m1:c1", 0, 86400, false, NULL, NULL},
        {"zor.conf changed", ":m1:c1", -7, 0, false, NULL, NULL},
        {"empty cluster field", ":m1:", 0, 0, false, NULL, NULL},
        {"runs of separators", "::m1:::c1", 0, 0, true, "m1", "c1"},
        {"colon in the master name", ":m:1:c1", 0, 0, true, "m", "1"},
        {"no fields", "", 0, 0, false, NULL, NULL},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        Cluster c;
        expectInChild([&] {
            c.start();
            // Read again when the clock ticks in between, which would add a
            // second to the age.
            for (int tries = 0; tries < 3; tries++) {
                c.writeRecord(std::to_string(c.confMtime() + k.mtimeShift) + k.tail);
                time_t start = time(NULL);
                if (k.age > 0)
                    setAge(c.cacheName(), k.age, start);
                free(subCachedMasterName);
                subCachedMasterName = strdup("stale");
                getMasterAndClusterNameFromCache();
                if (time(NULL) == start)
                    break;
            }
            EXPECT_EQ(exists(c.cacheName()), k.kept);
            if (k.age >= ZUK_CACHE_MAX_AGE) {
                EXPECT_STREQ(str(subCachedMasterName), "stale");  // expired: removed, nothing read
                return;
            }
            EXPECT_STREQ(str(subCachedMasterName), str(k.master));
            EXPECT_STREQ(str(subCachedClusterName), str(k.cluster));
            EXPECT_STREQ(str(orgMasterName), str(k.master));
        });
    }
}

TEST(ClientCacheFile, RecordFillingTheWholeFileIsTerminated)
{
    Cluster c;
    expectInChild([&] {
        c.start();
        std::string head = std::to_string(c.confMtime()) + ":m:";
        std::string record = head + std::string(256 - head.size(), 'c');
        testsupport::writeFile(c.cacheName(), record + "TRAILING");
        chmod(c.cacheName().c_str(), 0644);
        getMasterAndClusterNameFromCache();
        ASSERT_NE(subCachedClusterName, nullptr);
        EXPECT_EQ(std::string(subCachedClusterName), std::string(256 - head.size(), 'c'));
    });
}

TEST(ClientCacheFile, LinksAndFilesOthersCanWriteAreLeftAlone)
{
    Cluster c;
    expectInChild([&] {
        c.start();
        std::string target = c.tmp.write("target", std::to_string(c.confMtime()) + ":evil:cl");
        ASSERT_EQ(symlink(target.c_str(), c.cacheName().c_str()), 0);
        getMasterAndClusterNameFromCache();
        EXPECT_EQ(subCachedMasterName, nullptr);
        EXPECT_TRUE(exists(c.cacheName()));
        subCachedMasterName = strdup("m");
        subCachedClusterName = strdup("c");
        updateMasterAndClusterNameForCache();
        EXPECT_EQ(readFile(target), std::to_string(c.confMtime()) + ":evil:cl");
        unlink(c.cacheName().c_str());

        clearSubCachedMasterName();
        c.writeRecord(std::to_string(c.confMtime()) + ":m1:c1");
        chmod(c.cacheName().c_str(), 0666);
        getMasterAndClusterNameFromCache();
        EXPECT_EQ(subCachedMasterName, nullptr);
        EXPECT_TRUE(exists(c.cacheName()));
        subCachedMasterName = strdup("m2");
        updateMasterAndClusterNameForCache();
        EXPECT_EQ(std::string(readFile(c.cacheName()).c_str()), std::to_string(c.confMtime()) + ":m1:c1");

        if (geteuid() == 0) {
            chmod(c.cacheName().c_str(), 0644);
            ASSERT_EQ(chown(c.cacheName().c_str(), 65534, 65534), 0);
            clearSubCachedMasterName();
            getMasterAndClusterNameFromCache();
            EXPECT_EQ(subCachedMasterName, nullptr);
            EXPECT_TRUE(exists(c.cacheName()));
        }
    });
}

TEST(ClientCacheFile, LockedFileIsNeitherReadNorRewritten)
{
    Cluster c;
    expectInChild([&] {
        c.start();
        std::string record = std::to_string(c.confMtime()) + ":m1:c1";
        c.writeRecord(record);
        int ready[2], done[2];
        ASSERT_EQ(pipe(ready), 0);
        ASSERT_EQ(pipe(done), 0);
        pid_t holder = peers::forkQuiet();
        if (holder == 0) {
            int fd = open(c.cacheName().c_str(), O_RDWR);
            struct flock fl = {};
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            char x = fcntl(fd, F_SETLK, &fl) == 0 ? 'y' : 'n';
            (void)!write(ready[1], &x, 1);
            (void)!read(done[0], &x, 1);
            _exit(0);
        }
        char x = 0;
        ASSERT_EQ(read(ready[0], &x, 1), 1);
        ASSERT_EQ(x, 'y');
        getMasterAndClusterNameFromCache();
        EXPECT_EQ(subCachedMasterName, nullptr);
        subCachedMasterName = strdup("m2");
        subCachedClusterName = strdup("c2");
        updateMasterAndClusterNameForCache();
        EXPECT_EQ(std::string(readFile(c.cacheName()).c_str()), record);
        EXPECT_EQ(readFile(c.cacheName()).size(), 256u);
        (void)!write(done[1], "x", 1);
        waitpid(holder, NULL, 0);
        updateMasterAndClusterNameForCache();
        EXPECT_EQ(std::string(readFile(c.cacheName()).c_str()), std::to_string(c.confMtime()) + ":m2:c2");
    });
}

TEST(MasterName, FromTheCacheFileElseTheLoadInformationDaemon)
{
    Cluster c;
    expectInChild([&] {
        c.start();
        c.master("localhost");
        // The submission path: a fresh record names the master.
        c.writeRecord(std::to_string(c.confMtime()) + ":cachedM:cl");
        isUsedBySubmission = 1;
        getMasterAndClusterNameFromCache();
        int calls = c.masterCalls();
        EXPECT_STREQ(str(getMasterName()), "cachedM");
        EXPECT_EQ(c.masterCalls(), calls);

        // No record: the daemon answers, the stale file goes, and the
        // submission writes a fresh one.
        c.writeRecord(std::to_string(c.confMtime() - 1) + ":old:cl");
        getMasterAndClusterNameFromCache();
        EXPECT_EQ(subCachedMasterName, nullptr);
        EXPECT_FALSE(exists(c.cacheName()));
        EXPECT_STREQ(str(getMasterName()), "localhost");
        EXPECT_EQ(c.masterCalls(), calls + 1);
        subCachedClusterName = strdup("cl");
        updateMasterAndClusterNameForCache();
        EXPECT_EQ(std::string(readFile(c.cacheName()).c_str()), std::to_string(c.confMtime()) + ":localhost:cl");

        // A fresh lookup in submission mode removes the file.
        clearSubCachedMasterName();
        EXPECT_STREQ(str(getMasterName()), "localhost");
        EXPECT_FALSE(exists(c.cacheName()));
    });
}

TEST(MasterName, ProcessCacheAndItsClearing)
{
    Cluster c;
    expectInChild([&] {
        c.start();
        // No master-name plug-in can be loaded: the daemon answers.
        zukParams[ZP_ZOR_LIBDIR].paramValue = strdup(c.tmp.path().c_str());
        c.master("127.0.0.1");
        EXPECT_STREQ(str(_cacheMasterName()), "127.0.0.1");
        c.master("localhost");
        int calls = c.masterCalls();
        EXPECT_STREQ(str(getMasterName()), "127.0.0.1");
        EXPECT_EQ(c.masterCalls(), calls);
        // The submission takes over the process's name.
        isUsedBySubmission = 1;
        EXPECT_STREQ(str(getMasterName()), "127.0.0.1");
        EXPECT_STREQ(str(subCachedMasterName), "127.0.0.1");
        isUsedBySubmission = 0;
        clearCachedMasterName();
        EXPECT_STREQ(str(getMasterName()), "localhost");
        EXPECT_EQ(c.masterCalls(), calls + 1);
        EXPECT_STREQ(str(cachedMasterName), "localhost");
    });
}

TEST(MasterName, RetriesWhileTheDaemonIsDown)
{
    struct {
        const char *tries;
        const char *verbose;
        int failFirst;
        const char *name;
        int calls;
        int stillTrying;
    } cases[] = {
        {"1", NULL, 5, NULL, 1, 0},
        {"3", NULL, 2, "127.0.0.1", 3, 2},
        {"3", "N", 2, "127.0.0.1", 3, 0},
        {"3", NULL, 9, NULL, 3, 2},
    };
    for (auto &k : cases) {
        SCOPED_TRACE(std::string(k.tries) + " " + std::to_string(k.failFirst));
        Cluster c;
        expectInChild([&] {
            setenv("ZUK_NTRIES", k.tries, 1);
            if (k.verbose != NULL)
                setenv("ZUK_API_VERBOSE", k.verbose, 1);
            c.start();
            peers::VornBehaviour down;
            down.status = 8;
            down.times = k.failFirst;
            c.vorn->behave(5, down);
            CaptureStderr();
            char *name = getMasterName();
            std::string err = GetCapturedStderr();
            EXPECT_STREQ(str(name), str(k.name));
            EXPECT_EQ(c.masterCalls(), k.calls);
            std::string line = "ZOR daemon (VORN) not responding ... still trying\n";
            std::string expected;
            for (int i = 0; i < k.stillTrying; i++)
                expected += line;
            EXPECT_EQ(err, expected);
            if (k.name == NULL) {
                EXPECT_EQ(zukerrno, ZUKE_ZOLIB);
            }
        });
    }
}

TEST(MasterName, FailedLookupRemovesTheCacheFileUnlessFloating)
{
    Cluster c;
    expectInChild([&] {
        c.start();
        c.master(NULL);
        // The daemon cannot name the master; a floating client keeps
        // its cache file when the lookup fails.
        isUsedBySubmission = 1;
        flagFloatClient = 1;
        c.writeRecord("1:m:c");
        setenv("ZUK_NTRIES", "2", 1);
        CaptureStderr();
        EXPECT_EQ(getMasterName(), nullptr);
        GetCapturedStderr();
        EXPECT_TRUE(exists(c.cacheName()));
        flagFloatClient = 0;
        CaptureStderr();
        EXPECT_EQ(getMasterName(), nullptr);
        GetCapturedStderr();
        EXPECT_FALSE(exists(c.cacheName()));
    });
}
