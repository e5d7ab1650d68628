/*
 * Checks the library's file-copy calls: splitting a user@host:path argument, copying on one host,
 * copying through a child program such as rcp or rsh, copying through a file server, and telling
 * whether two ends are one file. A test builds an Xfer record, sets up the configuration, stub
 * programs or peers that its route needs, makes the call, and compares the result, the files and
 * sometimes a log of the commands run. The bodies run in child processes, since they change the
 * environment and the library keeps some settings for the life of a process. Configuration and
 * peers must be in place before the call under test. Tests that use host names first let
 * inXferNetwork write /etc/hosts.
 */
#include <gtest/gtest.h>

#include <pwd.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "zo.h"
#include "peers/sorv_peer.h"
#include "peers/vorn_client.h"
#include "rex_client.h"
#include "ssh_server.h"
#include "test_support.h"

using testsupport::expectInChild;
using testsupport::TempDir;

namespace {

// The private /etc with a host of its own and this machine's name.
bool inXferNetwork()
{
    // The write below replaces /etc/hosts, so it may only happen once this has returned true. On
    // false the calling test returns at once.
    if (!peers::inTestNetwork())
        return false;
    // Zero-filled and passed one byte short, so the name stays terminated even if gethostname cuts
    // it off.
    char me[256] = {0};
    gethostname(me, sizeof(me) - 1);
    testsupport::writeFile("/etc/hosts", "127.0.0.1 localhost\n127.0.0.1 " + std::string(me) +
                                             "\n127.0.0.1 hostA.example.com\n"
                                             "127.0.0.1 hostD.example.com hostD\n"
                                             "127.0.0.2 hosta.example hosta\n");
    return true;
}

std::string callingUser()
{
    // getpwuid gives null for a uid without a passwd entry; the name is then empty.
    struct passwd *pw = getpwuid(getuid());
    return pw != nullptr ? pw->pw_name : "";
}

// A record copying src on this host to dest on host.
struct Xfer {
    // The strings put in the record come from strdup, and the destructor hands the record to
    // destroyXfer. A test that changes one frees the old string and stores a new strdup. Don't
    // copy an Xfer, or both copies would pass the same pointers to destroyXfer.
    xferRec x;
    Xfer(const std::string &src, const std::string &dest, const std::string &host)
    {
        memset(&x, 0, sizeof(x));
        createXfer(&x);
        x.srcArg = strdup(src.c_str());
        x.destArg = strdup((host + ":" + dest).c_str());
        x.srcUser = strdup(callingUser().c_str());
        x.destUser = strdup(callingUser().c_str());
        // The source is on this host by default; tests that pull from another host, or want
        // neither end here, replace srcHost afterwards.
        x.srcHost = strdup(zo_getmyhostname2());
        x.destHost = strdup(host.c_str());
        x.srcFile = strdup(src.c_str());
        x.destFile = strdup(dest.c_str());
    }
    ~Xfer() { destroyXfer(&x); }
};

// Stub programs on the search path that log their arguments; "rsh" runs
// its command with sh on this host, reading the copy from its input.
struct Stubs {
    // The constructor changes PATH for the whole process, so a Stubs object belongs inside a
    // child. The call log lies beside the stubs and goes away with them.
    TempDir bin;
    std::string log() const { return bin.file("calls"); }
    Stubs()
    {
        // One line per call: the program's last name, then its arguments joined by blanks. The rcp
        // and mycp stubs only log and succeed, so they copy nothing.
        std::string logLine = "printf '%s\\n' \"$(basename $0) $*\" >> " + log() + "\n";
        for (const char *name : {"rcp", "mycp"}) {
            bin.write(name, "#!/bin/sh\n" + logLine);
            chmod(bin.file(name).c_str(), 0755);
        }
        // $1 is the host and $2 the command. With exec, the command inherits the input, and its
        // exit status becomes that of rsh, so a failing command is seen as a failing remote shell.
        bin.write("rsh", "#!/bin/sh\n" + logLine + "exec sh -c \"$2\"\n");
        chmod(bin.file("rsh").c_str(), 0755);
        // The stub directory comes first and hides any real rcp or rsh; the system directories
        // stay for basename, cat and the like.
        setenv("PATH", (bin.path() + ":/usr/bin:/bin").c_str(), 1);
    }
};

// Writes zor.conf into dir, with the extra lines after ZOR_CONFDIR, and points ZOR_ENVDIR at it.
// Call it before the copy that should see the settings.
void configure(const TempDir &dir, const std::string &lines)
{
    testsupport::writeFile(dir.file("zor.conf"), "ZOR_CONFDIR=" + dir.path() + "\n" + lines);
    setenv("ZOR_ENVDIR", dir.path().c_str(), 1);
}

} // namespace

TEST(Xfer, ParseArguments)
{
    if (!inXferNetwork())
        return;
    expectInChild([] {
        std::string me = zo_getmyhostname2();
        // A null user means the calling user. An empty user, as in "@hosta:/x/y", falls back to
        // that too, but an empty path, as in "hosta:", is an error. Without a host before the
        // colon the whole argument is a local path: "u@:p" gives this host and path "u@:p", not
        // user "u". A host that can't be looked up, "nowhere", keeps its name.
        struct {
            const char *arg;
            int result;
            const char *user, *host, *path;
        } cases[] = {
            {"bob@hosta:/x/y", 0, "bob", "hosta.example", "/x/y"},
            {"@hosta:/x/y", 0, nullptr, "hosta.example", "/x/y"},
            {"nowhere:/x", 0, nullptr, "nowhere", "/x"},
            {"hosta:", -1, nullptr, nullptr, nullptr},
            {"u@:p", 0, nullptr, me.c_str(), "u@:p"},
            {":lead", 0, nullptr, me.c_str(), ":lead"},
            {"/plain/path", 0, nullptr, me.c_str(), "/plain/path"},
            {"", -1, nullptr, nullptr, nullptr},
        };
        for (const auto &c : cases) {
            // Null at the start, so the frees below do no harm where a failing parse sets nothing.
            char *u = nullptr, *h = nullptr, *p = nullptr;
            ASSERT_EQ(parseXferArg(c.arg, &u, &h, &p), c.result) << c.arg;
            if (c.result == 0) {
                EXPECT_EQ(std::string(u), c.user != nullptr ? c.user : callingUser()) << c.arg;
                EXPECT_STREQ(h, c.host) << c.arg;
                EXPECT_STREQ(p, c.path) << c.arg;
            }
            free(u);
            free(h);
            free(p);
        }
        EXPECT_EQ(parseXferArg(nullptr, nullptr, nullptr, nullptr), -1);
    });
}

TEST(Xfer, LocalCopies)
{
    if (!inXferNetwork())
        return;
    expectInChild([] {
        TempDir t;
        t.write("a", "spooled text\n");
        chmod(t.file("a").c_str(), 0640);
        // copyFile is given no length for this buffer; the tests here all pass 1 MiB, and a
        // smaller one may be overrun.
        std::string buf(1024 * 1024, '\0');
        {
            // Copying a file onto itself succeeds with a message on standard error. The next copy
            // still finds the text in "a", so the source wasn't emptied.
            Xfer same(t.file("a"), t.file("a"), zo_getmyhostname2());
            testing::internal::CaptureStderr();
            EXPECT_EQ(copyFile(&same.x, &buf[0], 0), 0);
            EXPECT_EQ(testing::internal::GetCapturedStderr(), t.file("a") + " and " + t.file("a") + " are identical\n");
        }
        {
            Xfer copy(t.file("a"), t.file("b"), zo_getmyhostname2());
            EXPECT_EQ(copyFile(&copy.x, &buf[0], 0), 0);
            EXPECT_EQ(testsupport::readFile(t.file("b")), "spooled text\n");
            struct stat st;
            ASSERT_EQ(stat(t.file("b").c_str(), &st), 0);
            // The new file takes the mode 0640 of the source.
            EXPECT_EQ(st.st_mode & 0777, 0640u);
            // The same record again, now appending: the old contents stay and the text stands
            // there twice.
            copy.x.options = XFER_APPEND;
            EXPECT_EQ(copyFile(&copy.x, &buf[0], 0), 0);
            EXPECT_EQ(testsupport::readFile(t.file("b")), "spooled text\nspooled text\n");
        }
        {
            // Both ends are on this host but the destination user differs, such as "bob" and
            // "bobX"; the copy is refused with ZOE_FILE_SYS.
            Xfer mapped(t.file("a"), t.file("c"), zo_getmyhostname2());
            free(mapped.x.destUser);
            mapped.x.destUser = strdup((callingUser() + "X").c_str());
            EXPECT_EQ(copyFile(&mapped.x, &buf[0], 0), -1);
            EXPECT_EQ(zoerrno, ZOE_FILE_SYS);
            Xfer third(t.file("a"), t.file("c"), "hosta.example");
            free(third.x.srcHost);
            third.x.srcHost = strdup("hosta.example");
            EXPECT_EQ(copyFile(&third.x, &buf[0], 0), -1) << "neither end is here";
            EXPECT_EQ(zoerrno, ZOE_FILE_SYS);
        }
        // Neither refused copy may leave a destination behind.
        EXPECT_NE(access(t.file("c").c_str(), F_OK), 0);
    });
}

TEST(Xfer, ChildProcessCopies)
{
    // SRC and DEST in the expected calls stand for paths known only once the child has made its
    // directory. The configured command replaces "rcp -p" as a whole, options included. A spool
    // copy goes through rsh and names no source, as the data travels on the command's input.
    struct {
        const char *conf;
        int options, flags, result;
        const char *calls;
    } cases[] = {
        {"", 0, 0, 0, "rcp -p SRC hosta:DEST\n"},
        {"ZOR_REMOTE_COPY_CMD=\"mycp -x\"\n", 0, 0, 0, "mycp -x SRC hosta:DEST\n"},
        {"", 0, XFER_SPOOL_COPY, 0, "rsh hosta cat > 'DEST'\n"},
    };
    for (const auto &c : cases) {
        expectInChild([&c] {
            TempDir t, conf;
            Stubs stubs;
            configure(conf, c.conf);
            t.write("src", "job\n");
            Xfer x(t.file("src"), t.file("dest"), "hosta");
            x.x.options = c.options;
            EXPECT_EQ(doXferRcp(&x.x, c.flags), c.result) << c.conf;
            std::string want = c.calls;
            for (auto [from, to] : {std::make_pair(std::string("SRC"), t.file("src")),
                                    std::make_pair(std::string("DEST"), t.file("dest"))}) {
                // Each search starts again at the front, so a replacement must not contain its own
                // token; the file names are lower case for that reason.
                for (size_t at; (at = want.find(from)) != std::string::npos;)
                    want.replace(at, from.size(), to);
            }
            // An exact match of the whole log also shows that just one program ran, and ran once.
            EXPECT_EQ(testsupport::readFile(stubs.log()), want) << c.conf;
        });
    }
}

// The remote shell of the VOQ configuration (voq.conf) goes first; when it
// fails, plain rsh is tried once. The VOQ settings are read once per
// process, so the case needs a process of its own.
TEST(Xfer, ConfiguredRemoteShellFallsBackToRsh)
{
    if (!testsupport::runsAlone()) {
        EXPECT_TRUE(testsupport::rerunAlone());
        return;
    }
    expectInChild([] {
        TempDir t, conf;
        Stubs stubs;
        // Logs its call and fails without reading its input, which forces the second try.
        stubs.bin.write("myrsh", "#!/bin/sh\nprintf '%s\\n' \"$(basename $0) $*\" >> " + stubs.log() + "\nexit 1\n");
        chmod(stubs.bin.file("myrsh").c_str(), 0755);
        configure(conf, "");
        // The value may carry options: "myrsh -q" must reach the log as a program and a separate
        // argument before the host.
        conf.write("voq.conf", "VOQ_RSH=\"myrsh -q\"\n");
        setenv("VOQ_ENVDIR", conf.path().c_str(), 1);
        t.write("src", "job\n");
        Xfer x(t.file("src"), t.file("dest"), "hosta");
        EXPECT_EQ(doXferRcp(&x.x, XFER_SPOOL_COPY), 0);
        EXPECT_EQ(testsupport::readFile(stubs.log()), "myrsh -q hosta cat > '" + t.file("dest") + "'\nrsh hosta cat > '" +
                                                          t.file("dest") + "'\n");
        // The full text arrives through the second shell, though a first one had already been
        // started for the same source.
        EXPECT_EQ(testsupport::readFile(t.file("dest")), "job\n");
    });
}

TEST(Xfer, ShellCopyKeepsAnAwkwardPathOneWord)
{
    expectInChild([] {
        TempDir t, conf;
        Stubs stubs;
        configure(conf, "");
        t.write("src", "line one\n");
        // Blanks, a quote and "!" all mean something to some shell. The rsh stub hands the command
        // to sh, so bad quoting would end in a syntax error or a file of another name.
        std::string dest = t.path() + "/it's a !dest";
        Xfer x(t.file("src"), dest, "hosta");
        EXPECT_EQ(doXferRcp(&x.x, XFER_SPOOL_COPY), 0);
        EXPECT_EQ(testsupport::readFile(dest), "line one\n");

        // A path with a newline is refused, as is the one of more than 600 characters below.
        Xfer newline(t.file("src"), t.path() + "/a\nb", "hosta");
        EXPECT_EQ(doXferRcp(&newline.x, XFER_SPOOL_COPY), -1);
        Xfer tooLong(t.file("src"), t.path() + "/" + std::string(600, 'x'), "hosta");
        EXPECT_EQ(doXferRcp(&tooLong.x, XFER_SPOOL_COPY), -1);
        // The log already holds the first, successful copy, so this looks for the refused path
        // instead of expecting an empty log.
        EXPECT_EQ(testsupport::readFile(stubs.log()).find("a\nb"), std::string::npos) << "nothing ran";
    });
}

// Through the machine's secure-shell server as VOQ_RSH, into accounts of
// the run whose login shells are sh and csh: the path with a blank, a
// quote and "!" is one word for both. The append form ("cat >>!") wants a
// csh-like shell, so it goes to csh alone.
TEST(Xfer, ShellCopyThroughSecureShellUnderShAndCsh)
{
    if (access("/usr/sbin/sshd", X_OK) != 0 || access("/bin/csh", X_OK) != 0 || getuid() != 0)
        GTEST_SKIP() << "needs root, a secure-shell server and csh";
    // The test rewrites /etc/passwd, so it goes on only with a private /etc.
    if (!testsupport::privateEtcOrRerun())
        return;
    struct Account {
        const char *name, *shell;
        uid_t uid;
    } accounts[] = {{"zxfersh", "/bin/sh", 61571}, {"zxfercsh", "/bin/csh", 61572}};
    TempDir homes;
    // The new accounts are added to the existing entries, so root and the others can still be
    // looked up.
    std::string passwd = testsupport::readFile("/etc/passwd");
    for (const auto &a : accounts) {
        std::string home = homes.file(a.name);
        ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
        ASSERT_EQ(chown(home.c_str(), a.uid, a.uid), 0);
        passwd += std::string(a.name) + ":*:" + std::to_string(a.uid) + ":" + std::to_string(a.uid) + "::" +
                  home + ":" + a.shell + "\n";
    }
    // The accounts aren't root and need search permission here to reach their homes.
    chmod(homes.path().c_str(), 0755);
    testsupport::writeFile("/etc/passwd", passwd);
    // Started after passwd is written, since it is given the names of the new accounts.
    testsupport::SshServer server({accounts[0].name, accounts[1].name});
    ASSERT_TRUE(server.failure.empty()) << server.failure << "\n" << server.log();

    // Every byte value once, NUL and newline included, then a text line: 256 + 11 = 267 bytes. A
    // copy that treats the data as text or stops at NUL would show up.
    std::string data;
    for (int i = 0; i < 256; i++)
        data.push_back((char)i);
    data += "\nlast line\n";
    // A null "before" means the destination doesn't exist yet; otherwise it is the text already
    // there, which the append must keep.
    struct {
        const Account &account;
        int options, flags;
        const char *before;
    } cases[] = {
        {accounts[0], 0, XFER_SPOOL_COPY, NULL},
        {accounts[1], 0, XFER_SPOOL_COPY, NULL},
        {accounts[1], XFER_APPEND, 0, "first\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.account.shell) + (c.before != NULL ? " append" : " spool copy"));
        // The VOQ settings are read once per process.
        expectInChild([&] {
            TempDir t, conf, bin;
            // The remote shell runs as the account, not as root, so it must own the directory to
            // create the destination in it.
            ASSERT_EQ(chown(t.path().c_str(), c.account.uid, c.account.uid), 0);
            chmod(t.path().c_str(), 0755);
            // Plain rsh, tried after a failed VOQ_RSH, fails here.
            bin.write("rsh", "#!/bin/sh\nexit 1\n");
            chmod(bin.file("rsh").c_str(), 0755);
            setenv("PATH", (bin.path() + ":/usr/bin:/bin").c_str(), 1);
            configure(conf, "");
            conf.write("voq.conf", "VOQ_RSH=\"" + server.clientCmd + " -l " + c.account.name + "\"\n");
            setenv("VOQ_ENVDIR", conf.path().c_str(), 1);
            std::string src = t.write("src", data);
            std::string dest = t.path() + "/it's a !dest";
            std::string want = data;
            if (c.before != NULL) {
                testsupport::writeFile(dest, c.before);
                // Root has just created this file, so without the change of owner the account
                // couldn't append to it.
                ASSERT_EQ(chown(dest.c_str(), c.account.uid, c.account.uid), 0);
                want = c.before + data;
            }
            Xfer x(src, dest, "sshhost");
            x.x.options = c.options;
            EXPECT_EQ(doXferRcp(&x.x, c.flags), 0);
            EXPECT_EQ(testsupport::readFile(dest), want);
            struct stat st;
            ASSERT_EQ(stat(dest.c_str(), &st), 0);
            EXPECT_EQ(st.st_uid, c.account.uid) << "written by the account logged in";
            // A shell that took the "!" of "cat >>!" for a file name would leave a file called "!"
            // in the login directory.
            EXPECT_EQ(access((homes.file(c.account.name) + "/!").c_str(), F_OK), -1) << "nothing beside it";
            if (::testing::Test::HasFailure())
                ADD_FAILURE() << "server log:\n" << server.log();
        });
    }
}

// One end on another host: the copy goes through its file-server task.
TEST(Xfer, PushAndPullThroughTheFileServer)
{
    if (!inXferNetwork())
        return;
    expectInChild([] {
        TempDir t;
        // 1.5 MiB, or 1,572,864 bytes, plus "end\n" is more than the 1 MiB buffer holds, so the
        // copy can't be done in one bufferful, and the ending shows that the last part came too.
        std::string block(3 * 1024 * 1024 / 2, 'b');
        t.write("src", block + "end\n");
        // An unusual mode, which a default creation mode would hardly give by chance.
        chmod(t.file("src").c_str(), 0604);
        peers::SorvPeer peer;
        // The client needs the port of a running peer, and zo_initrex comes after both.
        RexClient client(peer.port());
        ASSERT_EQ(zo_initrex(1, 0), 1);
        std::string buf(1024 * 1024, '\0');
        Xfer push(t.file("src"), t.file("pushed"), "hostD.example.com");
        ASSERT_EQ(copyFile(&push.x, &buf[0], XFER_SPOOL_COPY), 0) << zoerrno;
        EXPECT_EQ(testsupport::readFile(t.file("pushed")), block + "end\n");
        struct stat st;
        ASSERT_EQ(stat(t.file("pushed").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0604u);

        // Turns the direction round: the destination is this host and the source host is replaced
        // by the remote one.
        Xfer pull(t.file("pushed"), t.file("pulled"), zo_getmyhostname2());
        free(pull.x.srcHost);
        pull.x.srcHost = strdup("hostD.example.com");
        ASSERT_EQ(copyFile(&pull.x, &buf[0], 0), 0) << zoerrno;
        EXPECT_EQ(testsupport::readFile(t.file("pulled")), block + "end\n");

        Xfer missing(t.file("none"), t.file("x"), zo_getmyhostname2());
        free(missing.x.srcHost);
        missing.x.srcHost = strdup("hostD.example.com");
        EXPECT_EQ(copyFile(&missing.x, &buf[0], 0), -1);
        // A source that doesn't exist must not leave an empty destination.
        EXPECT_NE(access(t.file("x").c_str(), F_OK), 0);
    });
}

// Whether the remote end of a copy is the local file itself: never on a
// Windows host; otherwise the same inode, the same last name and the same
// mount host (the local one from the mount table, the remote one from the
// file server).
TEST(Xfer, EquivalentFileOnAnotherHost)
{
    if (!inXferNetwork())
        return;
    // Result 0 means the same file, 1 a different one. The first case agrees in everything, and
    // each later case changes one thing, so a 1 can be put down to that one check. "type" is an
    // index into the fixture's types: 0 is LINUX64, 1 is NTX86.
    struct {
        int type;
        bool sameInode;
        const char *destName;
        bool sameMount;
        int result;
    } cases[] = {
        {0, true, "a", true, 0},
        {1, true, "a", true, 1},
        {0, false, "a", true, 1},
        {0, true, "other", true, 1},
        {0, true, "a", false, 1},
    };
    for (const auto &c : cases) {
        expectInChild([&c] {
            TempDir t;
            t.write("a", "x");
            const char *m = zo_getmnthost(t.file("a").c_str());
            ASSERT_NE(m, nullptr);
            // Copied at once, after the null check, so later library calls can't change the
            // expected name.
            std::string mnt = m;
            peers::VornFixture f;
            f.masterName = "hostA.example.com";
            f.types = {"LINUX64", "NTX86"};
            peers::VornHost d;
            d.name = "hostD.example.com";
            d.type = c.type;
            d.addr = "127.0.0.1";
            f.hosts = {d};
            peers::VornPeer vorn(f);
            peers::SorvScript script;
            script.mountHost = c.sameMount ? mnt : "nowhere.example";
            peers::SorvPeer peer(script);
            // Both peers must be up by now, as their ports go into the client's configuration.
            RexClient client(peer.port(), peers::vornConfLines(vorn.port()));
            ASSERT_EQ(zo_initrex(1, 0), 1);
            Xfer x(t.file("a"), t.file(c.destName), "hostD.example.com");
            struct stat local, remote;
            ASSERT_EQ(stat(t.file("a").c_str(), &local), 0);
            // The remote status starts as a copy of the local one, so at most the inode differs.
            // For "other" no such file is made; only the name in the record changes.
            remote = local;
            if (!c.sameInode)
                remote.st_ino++;
            EXPECT_EQ(equivalentXferFile(&x.x, t.file("a").c_str(), x.x.destFile, &local, &remote, "hostD.example.com"),
                      c.result)
                << c.type << " " << c.sameInode << " " << c.destName << " " << c.sameMount;
        });
    }
}
