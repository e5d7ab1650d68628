// The Kerberos ticket helpers against the system's MIT Kerberos libraries
// and a real KDC (krb5kdc) that the tests start on 127.0.0.1 with a
// throwaway realm in a temporary directory; MIT's kinit and klist make and
// read the caches. PAG creation against AFS libraries of our own.
#include <gtest/gtest.h>

#include <dirent.h>
#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <krb5/krb5.h>

#include <string>

#include "peers/quiet.h"
#include "test_support.h"
#include "peers/kdc_peer.h"
#include "lib.krb.h"
#include "lib.logmask.h"
#include "zuk.h"

using peers::Kdc;
using peers::kRealm;
using peers::ticketLeftovers;

namespace {

TEST(KerberosTickets, LoadingFromDirectories)
{
    testsupport::expectInChild([] {
        // Only the multiarch directory holds the libraries; an empty one
        // before it is passed over.
        testsupport::TempDir empty;
        std::string list = empty.path() + ":/usr/lib/" ZUK_TEST_MULTIARCH;
        EXPECT_EQ(krb5Init(list.c_str(), 0), 0);
        EXPECT_EQ(newCredAPI, 1);
        EXPECT_EQ(krb5Init(list.c_str(), 0), 1);
        EXPECT_EQ(krb5_unload(), 0);
        EXPECT_EQ(krb5Init(NULL, 0), 0);   // the default directories
        krb5_unload();

        // libkrb5 and two more, but no libcom_err: that directory fails.
        testsupport::TempDir partial;
        for (const char *lib : {"libkrb5support.so.0", "libk5crypto.so.3", "libkrb5.so.3"})
            symlink(("/usr/lib/" ZUK_TEST_MULTIARCH "/" + std::string(lib)).c_str(), partial.file(lib).c_str());
        EXPECT_EQ(krb5Init_real(partial.path().c_str(), 0), -1);
        EXPECT_EQ(krb5Init_real(NULL, 0), -1);
        EXPECT_EQ(krb5Init_real(std::string(1100, 'd').c_str(), 0), -1);
        EXPECT_EQ(krb5Init_real(partial.path().c_str(), 1), -1);   // no archive member there
        // Nothing loaded: the ticket routines refuse.
        struct lenData t = {0, NULL};
        EXPECT_EQ(krb5_getforwardable_ticket(&t), -1);
        EXPECT_EQ(krb5_getTGTtime("FILE:/nonexistent"), -1);
    });
}

TEST(KerberosTickets, AgainstARealKdc)
{
    testsupport::expectInChild([] {
        // Leftovers are counted only in a /tmp of the child's own.
        const bool ownTmp = peers::privateTmp();
        Kdc kdc;
        ASSERT_TRUE(kdc.ok()) << testsupport::readFile(kdc.dir().file("kdc.log"));
        ASSERT_EQ(krb5Init(NULL, 0), 0);

        // The TGT's end time, two minutes ahead.
        ASSERT_TRUE(kdc.kinit("cc", "-r 1d -l 2m"));
        std::string cc = kdc.cache("cc");
        long end = krb5_getTGTtime(cc.c_str());
        time_t now = time(NULL);
        EXPECT_GE(end, now + 100);
        EXPECT_LE(end, now + 121);
        EXPECT_EQ(krb5_getTGTtime(kdc.cache("none").c_str()), -1);

        // Renewed when it ends within the interval, not otherwise.
        EXPECT_EQ(krb5_trytoNewTicket(cc.c_str(), 50), 0);
        EXPECT_EQ(krb5_getTGTtime(cc.c_str()), end);
        sleep(1);
        EXPECT_EQ(krb5_trytoNewTicket(cc.c_str(), 300), 1);
        EXPECT_GT(krb5_getTGTtime(cc.c_str()), end);
        std::string listed = kdc.klist(cc);
        EXPECT_NE(listed.find("Default principal: u1@TEST.REALM"), std::string::npos) << listed;
        EXPECT_NE(listed.find("krbtgt/TEST.REALM@TEST.REALM"), std::string::npos) << listed;
        EXPECT_EQ(krb5_trytoNewTicket(NULL, 300), -1);
        EXPECT_EQ(krb5_trytoNewTicket(cc.c_str(), -1), -1);
        EXPECT_EQ(krb5_trytoNewTicket(kdc.cache("none").c_str(), 300), -1);

        // A ticket that is not renewable cannot be renewed.
        ASSERT_TRUE(kdc.kinit("plain", "-l 2m"));
        EXPECT_EQ(krb5_trytoNewTicket(kdc.cache("plain").c_str(), 300), -1);

        // An expired one.
        ASSERT_TRUE(kdc.kinit("short", "-r 1d -l 1s"));
        sleep(2);
        EXPECT_EQ(krb5_trytoNewTicket(kdc.cache("short").c_str(), 300), -2);

        // The forwardable ticket: the bytes of a file cache that MIT's
        // klist reads back; no temporary file stays.
        int before = ticketLeftovers();
        setenv("KRB5CCNAME", cc.c_str(), 1);
        struct lenData t = {0, NULL};
        ASSERT_EQ(krb5_getforwardable_ticket(&t), 0);
        ASSERT_GT(t.len, 0);
        std::string copy = kdc.dir().write("copy", std::string(t.data, (size_t)t.len));
        free(t.data);
        listed = kdc.klist("FILE:" + copy);
        EXPECT_NE(listed.find("Default principal: u1@TEST.REALM"), std::string::npos) << listed;
        EXPECT_NE(listed.find("krbtgt/TEST.REALM@TEST.REALM"), std::string::npos) << listed;
        if (ownTmp) {
            EXPECT_EQ(ticketLeftovers(), before);
        }
        setenv("KRB5CCNAME", kdc.cache("none").c_str(), 1);
        EXPECT_EQ(krb5_getforwardable_ticket(&t), -1);
        EXPECT_EQ(t.len, 0);
        if (ownTmp) {
            EXPECT_EQ(ticketLeftovers(), before);
        }
        krb5_unload();
    });
}

// The batch library's loader takes a directory only with all four
// libraries; libcom_err and libkrb5 alone, which serve the base library's
// loader, are not enough, and nothing stays open.
TEST(KerberosTickets, DirectoryWithoutTheSupportLibraries)
{
    testsupport::expectInChild([] {
        testsupport::TempDir d;
        for (const char *lib : {"libcom_err.so.2", "libkrb5.so.3"})
            ASSERT_EQ(symlink(("/usr/lib/" ZUK_TEST_MULTIARCH "/" + std::string(lib)).c_str(), d.file(lib).c_str()), 0);
        EXPECT_EQ(krb5Init_real(d.path().c_str(), 0), -1);
        EXPECT_EQ(zor_krb5_handle.loaded, 0);
        for (void *lib : zor_krb5_handle.lib)
            EXPECT_EQ(lib, nullptr);
    });
}

// The last of three credentials for the same client and server, through
// the cache walk; the library's own calls build the cache.
TEST(KerberosTickets, LastMatchingCredential)
{
    testsupport::expectInChild([] {
        Kdc kdc;
        ASSERT_TRUE(kdc.ok());
        ASSERT_EQ(krb5Init(NULL, 0), 0);
        ASSERT_EQ(newCredAPI, 1);
        ASSERT_TRUE(kdc.kinit("cc", "-l 2m"));
        void *lib = dlopen("libkrb5.so.3", RTLD_NOW);
        ASSERT_NE(lib, nullptr);
#define F(name) ((decltype(&::name))dlsym(lib, #name))
        krb5_context ctx;
        ASSERT_EQ(F(krb5_init_context)(&ctx), 0);
        krb5_ccache from, three;
        krb5_principal client;
        ASSERT_EQ(F(krb5_cc_resolve)(ctx, kdc.cache("cc").c_str(), &from), 0);
        ASSERT_EQ(F(krb5_cc_get_principal)(ctx, from, &client), 0);
        krb5_cc_cursor cursor;
        krb5_creds tgt;
        ASSERT_EQ(F(krb5_cc_start_seq_get)(ctx, from, &cursor), 0);
        ASSERT_EQ(F(krb5_cc_next_cred)(ctx, from, &cursor, &tgt), 0);
        F(krb5_cc_end_seq_get)(ctx, from, &cursor);
        ASSERT_EQ(F(krb5_cc_resolve)(ctx, kdc.cache("three").c_str(), &three), 0);
        ASSERT_EQ(F(krb5_cc_initialize)(ctx, three, client), 0);
        krb5_timestamp realEnd = tgt.times.endtime;
        for (int i = 1; i <= 3; i++) {
            tgt.times.endtime = realEnd + i;
            ASSERT_EQ(F(krb5_cc_store_cred)(ctx, three, &tgt), 0);
        }
        krb5_creds out;
        EXPECT_EQ(zor_retrieve_last_matched_cred_from_cache(ctx, three, &tgt, &out), 0);
        EXPECT_EQ(out.times.endtime, realEnd + 3);
        F(krb5_free_cred_contents)(ctx, &out);
        EXPECT_EQ(zor_retrieve_last_matched_cred_from_cache(ctx, three, NULL, &out), -1);
        F(krb5_free_cred_contents)(ctx, &tgt);
        F(krb5_free_principal)(ctx, client);
        F(krb5_cc_close)(ctx, from);
        F(krb5_cc_close)(ctx, three);
        F(krb5_free_context)(ctx);
#undef F
        krb5_unload();
    });
}

// A name that createTmpFileName made, removed with its directory however
// the test ends.
struct TmpName {
    std::string path;
    explicit TmpName(const char *prefix)
    {
        const char *made = createTmpFileName(prefix);
        if (made != nullptr)
            path = made;
    }
    ~TmpName()
    {
        if (path.empty())
            return;
        unlink(path.c_str());
        rmdir(dir().c_str());
    }
    TmpName(const TmpName &) = delete;
    TmpName &operator=(const TmpName &) = delete;
    std::string dir() const { return path.substr(0, path.rfind('/')); }
};

TEST(KerberosTickets, TemporaryNames)
{
    TmpName name("krb5c");
    ASSERT_FALSE(name.path.empty());
    struct stat st;
    ASSERT_EQ(stat(name.path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(name.dir().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(name.path.rfind("/tmp/krb5c.", 0), 0u);
    TmpName other("krb5c");
    ASSERT_FALSE(other.path.empty());
    EXPECT_NE(other.path, name.path);
}

TEST(KerberosTickets, ProcessAuthenticationGroups)
{
    testsupport::expectInChild([] {
        std::string with = AFS_PEER_DIR "_with", without = AFS_PEER_DIR "_without";
        unsetenv("KOPENAFS_PEER_RESULT");
        EXPECT_EQ(createPAG_real(with.c_str()), 0);
        EXPECT_STREQ(getenv("KOPENAFS_PEER_CALLS"), "1");
        setenv("KOPENAFS_PEER_RESULT", "5", 1);
        EXPECT_EQ(createPAG_real(with.c_str()), -3);
        EXPECT_EQ(createPAG_real(without.c_str()), -2);
        EXPECT_EQ(createPAG_real("/nonexistent"), -1);
        EXPECT_EQ(createPAG_real(NULL), -1);
        unsetenv("KOPENAFS_PEER_RESULT");
        // The configured list is tried first.
        EXPECT_EQ(createPAG_2(("/nonexistent," + with).c_str()), 0);
        EXPECT_STREQ(getenv("KOPENAFS_PEER_CALLS"), "3");
        // No AFS library anywhere (none is installed here): both warnings.
        testsupport::LogCapture log;
        EXPECT_LT(createPAG_2(("/nonexistent;" + without).c_str()), 0);
        std::string text = log.text();
        EXPECT_NE(text.find("createPAG_2:Can't load symbol: k_setpag from either libkopenafs.so or libkopenafs.so.1 in "
                            "configured locations: </nonexistent;"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("in defalut locations: </lib /lib64 /usr/lib /usr/lib64 /usr/local/lib /usr/local/lib64>, "
                            "AFS support will not work"),
                  std::string::npos)
            << text;
    });
}

// A directory whose libkrb5 is the stand-in without krb5_get_renewed_creds;
// the other three libraries are the system's.
std::string partialKrbDir(const testsupport::TempDir &d)
{
    for (const char *lib : {"libkrb5support.so.0", "libk5crypto.so.3", "libcom_err.so.2"})
        symlink(("/usr/lib/" ZUK_TEST_MULTIARCH "/" + std::string(lib)).c_str(), d.file(lib).c_str());
    symlink(KRB5_PARTIAL_DIR "/libkrb5.so", d.file("libkrb5.so").c_str());
    return d.path();
}

// The file a looked-up function was found in.
std::string libraryOf(void *fn)
{
    Dl_info info;
    return fn != NULL && dladdr(fn, &info) != 0 && info.dli_fname != NULL ? info.dli_fname : "";
}

// Without one of the optional functions the loader still succeeds, on the
// older calls: a renewal that the first method refuses is not tried again,
// and the forwarded ticket is made as before.
TEST(KerberosTickets, LibraryWithoutAnOptionalFunction)
{
    testsupport::expectInChild([] {
        Kdc kdc;
        ASSERT_TRUE(kdc.ok());
        testsupport::TempDir d;
        std::string dir = partialKrbDir(d);
        getLogClass_("LC2_KRB", nullptr);
        testsupport::LogCapture log;
        ASSERT_EQ(krb5Init(("/nonexistent " + dir).c_str(), 0), 0);
        std::string text = log.text();
        EXPECT_EQ(newCredAPI, 0);
        EXPECT_EQ(libraryOf(zor_krb5_handle.fn[K_krb5_init_context]), dir + "/libkrb5.so");
        EXPECT_EQ(zor_krb5_handle.fn[K_krb5_get_renewed_creds], nullptr);
        EXPECT_NE(zor_krb5_handle.fn[K_krb5_cc_start_seq_get], nullptr);
        EXPECT_NE(text.find("krb5Init_real: loading function : krb5_get_renewed_creds error!"), std::string::npos)
            << text;
        EXPECT_EQ(text.find("loading function : krb5_cc"), std::string::npos) << text;
        EXPECT_NE(text.find("krb5Init: successfully loaded krb5 symbols from " + dir), std::string::npos) << text;

        // This system's libkrb5 refuses the first renewal method (the
        // request without an end time), and nothing else is tried.
        ASSERT_TRUE(kdc.kinit("cc", "-r 1d -l 2m"));
        std::string cc = kdc.cache("cc");
        long end = krb5_getTGTtime(cc.c_str());
        testsupport::LogCapture renewLog;
        EXPECT_EQ(krb5_trytoNewTicket(cc.c_str(), 300), -1);
        text = renewLog.text();
        EXPECT_NE(text.find("krb5_trytoNewTicket: API call krb5_get_credentials_renew failed and returned error code"),
                  std::string::npos)
            << text;
        EXPECT_EQ(text.find("krb5_get_renewed_creds"), std::string::npos) << text;
        EXPECT_EQ(krb5_getTGTtime(cc.c_str()), end);

        setenv("KRB5CCNAME", cc.c_str(), 1);
        struct lenData t = {0, NULL};
        ASSERT_EQ(krb5_getforwardable_ticket(&t), 0);
        std::string listed = kdc.klistOfBytes(t.data, (size_t)t.len);
        free(t.data);
        EXPECT_NE(listed.find("krbtgt/TEST.REALM@TEST.REALM"), std::string::npos) << listed;
        krb5_unload();
    });
}

// With option bit 1 the whole library is one archive member, named in
// the archive's own notation: here a file of that very name, the stand-in
// (whose missing function shows that every function came from it).
TEST(KerberosTickets, OneArchiveMemberHoldsTheWholeLibrary)
{
    testsupport::expectInChild([] {
        testsupport::TempDir d;
        std::string member = d.file("libkrb5.a(libkrb5.a.so)");
        ASSERT_EQ(symlink(KRB5_PARTIAL_DIR "/libkrb5.so", member.c_str()), 0);
        EXPECT_EQ(krb5Init_real(d.path().c_str(), 0), -1) << "no separate libraries there";
        ASSERT_EQ(krb5Init_real(d.path().c_str(), 1), 0);
        EXPECT_EQ(newCredAPI, 0);
        EXPECT_EQ(libraryOf(zor_krb5_handle.fn[K_krb5_init_context]), member);
        for (int lib : {LIB_KRB5SUPPORT, LIB_K5CRYPTO, LIB_COM_ERR})
            EXPECT_EQ(zor_krb5_handle.lib[lib], nullptr) << lib;
        krb5_unload();
    });
}

// Run only as a set-user-id copy of this program: the listed directories
// are passed over, the default ones give the system's library.
TEST(KerberosTickets, ListedDirectoriesOfASetUserIdProcess)
{
    if (!privilegedProcess_())
        GTEST_SKIP() << "run by KerberosTickets.SetUserIdProcessTakesNoLibraryPaths";
    const char *dir = getenv("ZUK_TEST_PARTIAL_KRB");
    ASSERT_NE(dir, nullptr);
    ASSERT_EQ(krb5Init(dir, 0), 0);
    EXPECT_EQ(newCredAPI, 1);
    std::string from = libraryOf(zor_krb5_handle.fn[K_krb5_init_context]);
    EXPECT_EQ(from.find(dir), std::string::npos) << from;
    EXPECT_NE(from.find("libkrb5.so"), std::string::npos) << from;
    krb5_unload();
    // The AFS library of the list has k_setpag, but the list is not read.
    EXPECT_LT(createPAG_2(AFS_PEER_DIR "_with"), 0);
    // All one identity again, so that the leak checker may stop this
    // process's threads at its end.
    uid_t me = geteuid();
    ASSERT_EQ(setresuid(me, me, me), 0);
    ASSERT_EQ(prctl(PR_SET_DUMPABLE, 1, 0, 0, 0), 0);
}

TEST(KerberosTickets, SetUserIdProcessTakesNoLibraryPaths)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to make a set-user-id program";
    testsupport::TempDir d, bin;
    std::string dir = partialKrbDir(d);
    chmod(bin.path().c_str(), 0755);
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    ASSERT_GT(n, 0);
    exe[n] = '\0';
    std::string copy = bin.file("zuk_tests");
    int status = 0;
    testsupport::run("cp " + testsupport::shellQuote(exe) + " " + testsupport::shellQuote(copy), &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(chown(copy.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(copy.c_str(), 04755), 0);
    std::string out = testsupport::run("ZUK_TEST_PARTIAL_KRB=" + testsupport::shellQuote(dir) + " " +
                                           testsupport::shellQuote(copy) +
                                           " --gtest_filter=KerberosTickets.ListedDirectoriesOfASetUserIdProcess 2>&1",
                                       &status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    EXPECT_NE(out.find("[  PASSED  ] 1 test."), std::string::npos) << out;
    EXPECT_EQ(out.find("SKIPPED"), std::string::npos) << out;
}

}  // namespace
