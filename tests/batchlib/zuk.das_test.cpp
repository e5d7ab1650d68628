// Data requirements: the -data words and files listing the data turned
// into stage-in records, the state and signatures of local and remote files
// (checked against coreutils), read through a stand-in remote shell and a
// real secure-shell server, and the stage requirement text.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "lib.host.h"
#include "lib.initenv.h"
#include "base/lib/param_rows.h"
#include "ssh_server.h"
#include "test_support.h"
#include "zuk.das.h"
#include "zuk.h"

namespace {

// One configuration row set for a test's length.
struct Param {
    int row;
    char *was;
    Param(int r, const char *value) : row(r), was(zukParams[r].paramValue)
    {
        zukParams[r].paramValue = value != NULL ? strdup(value) : NULL;
    }
    ~Param()
    {
        free(zukParams[row].paramValue);
        zukParams[row].paramValue = was;
    }
};

struct Parsed {
    int rc = -1;
    std::vector<struct stinFile> records;
    std::string err;
};

void dropRecords(struct submitReq *req)
{
    for (int i = 0; i < req->nStinFile; i++) {
        free(req->stinFile[i].host);
        free(req->stinFile[i].name);
        free(req->stinFile[i].hash);
    }
    free(req->stinFile);
    req->stinFile = NULL;
    req->nStinFile = 0;
}

// preProcessDataOption over a -data text; the records' texts as copies.
struct Result {
    int rc;
    std::vector<std::string> names, hosts, hashes;
    std::vector<int> options;
    std::vector<int64_t> sizes;
    std::vector<time_t> times;
};

Result submitData(const std::string &data, const char *jobName = "job", int options4 = 0x200000)
{
    struct submit sub;
    memset(&sub, 0, sizeof sub);
    sub.options4 = options4;
    std::string text = data;
    sub.dataReq = &text[0];
    struct submitReq req;
    memset(&req, 0, sizeof req);
    req.jobName = const_cast<char *>(jobName);
    Result r;
    r.rc = preProcessDataOption(&sub, &req);
    for (int i = 0; i < req.nStinFile; i++) {
        r.names.push_back(req.stinFile[i].name);
        r.hosts.push_back(req.stinFile[i].host);
        r.hashes.push_back(req.stinFile[i].hash);
        r.options.push_back(req.stinFile[i].options);
        r.sizes.push_back((int64_t)req.stinFile[i].size);
        r.times.push_back(req.stinFile[i].modifyTime);
    }
    dropRecords(&req);
    return r;
}

std::string md5(const std::string &text)
{
    std::string out = testsupport::run("printf '%s' " + testsupport::shellQuote(text) + " | md5sum");
    return out.substr(0, 32);
}

std::string sh(const std::string &cmd)
{
    std::string out = testsupport::run(cmd);
    out.erase(out.find_last_not_of("\n") + 1);
    return out;
}

TEST(DataRequirement, TagsAndEntryErrors)
{
    Result r = submitData("tag:A tag:B");
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.names, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(r.options, (std::vector<int>{2, 2}));
    EXPECT_EQ(submitData("tag: A").names, (std::vector<std::string>{"A"}));
    EXPECT_EQ(submitData("tag:owner@name").rc, 0);

    struct {
        const char *data;
        int rc;
        int options4;
    } cases[] = {
        {"tag:", 697, 0x200000},
        {"tag:A tag:", 697, 0x200000},
        {"tag:-x", 697, 0x200000},
        {"tag:.", 697, 0x200000},
        {"tag:a@b@c", 697, 0x200000},
        {"tag:@a", 697, 0x200000},
        {"tag:A /data/x", 713, 0x200000},
        {"/data/x tag:A", 713, 0x200000},
        {"tag:A", 737, 0x200000 | 0x800000},
        {"/data/*/x", 710, 0x200000},
        {"/data/%d", 712, 0x200000},
        {"/data/a$b", 711, 0x200000},
        {"/data/in/.", 708, 0x200000},
        {"localhost:/x", 698, 0x200000},
        {":/data/in", 728, 0x200000},
        {"hostA:/data/in", 708, 0x200000},
        {"", 689, 0x200000},
    };
    for (auto &c : cases) {
        EXPECT_EQ(submitData(c.data, "job", c.options4).rc, c.rc) << c.data;
        EXPECT_EQ(zukerrno, c.rc) << c.data;
    }
    // A staging host never reaches the remote shell as an option.
    EXPECT_EQ(checkHostName("-oProxyCommand=x"), -7);
    EXPECT_EQ(checkHostName("a b"), -7);
    EXPECT_EQ(checkHostName(""), -6);
}

TEST(DataRequirement, OptionConflicts)
{
    struct submit sub;
    memset(&sub, 0, sizeof sub);
    struct submitReq req;
    memset(&req, 0, sizeof req);
    EXPECT_EQ(preProcessDataOption(NULL, &req), 35);
    sub.options4 = sub.delOptions4 = 0x200000;
    EXPECT_EQ(preProcessDataOption(&sub, &req), 690);
    sub.options4 = sub.delOptions4 = 0x800000;
    EXPECT_EQ(preProcessDataOption(&sub, &req), 734);
    sub.options4 = 0x200000;
    sub.delOptions4 = 0;
    sub.options = 0x800;
    EXPECT_EQ(preProcessDataOption(&sub, &req), 699);
    sub.options4 = 0;
    req.nStinFile = 3;
    EXPECT_EQ(preProcessDataOption(&sub, &req), 0);
    EXPECT_EQ(req.nStinFile, 0);
}

TEST(DataRequirement, UninspectedPathsAndArrayIndexes)
{
    const char *me = zo_getmyhostname();
    ASSERT_NE(me, nullptr);
    time_t before = time(NULL);
    Result r = submitData("/data//in///x");
    time_t after = time(NULL);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.names, (std::vector<std::string>{"/data/in/x"}));
    EXPECT_EQ(r.hosts[0], me);
    EXPECT_EQ(r.sizes[0], -1);
    EXPECT_EQ(r.times[0], 0);
    EXPECT_EQ(r.options[0], 1);
    // The signature of an uninspected entry: host, ":", path and the clock.
    std::vector<std::string> allowed;
    for (time_t t = before; t <= after; t++)
        allowed.push_back(md5(std::string(me) + ":/data/in/x" + std::to_string((long long)t)));
    EXPECT_NE(std::find(allowed.begin(), allowed.end(), r.hashes[0]), allowed.end()) << r.hashes[0];

    EXPECT_EQ(submitData("/in_%I.dat", "A[1-5,3-4]").names,
              (std::vector<std::string>{"/in_1.dat", "/in_2.dat", "/in_3.dat", "/in_4.dat", "/in_5.dat"}));
    EXPECT_EQ(submitData("/in_%I.dat", "A[1-3]").names,
              (std::vector<std::string>{"/in_1.dat", "/in_2.dat", "/in_3.dat"}));
    EXPECT_EQ(submitData("/in_%I/%I", "A").names, (std::vector<std::string>{"/in_0/0"}));
    // The array parser's own error number ends the parse.
    Result bad = submitData("/in_%I.dat", "A[3-1]");
    EXPECT_NE(bad.rc, 0);
    EXPECT_TRUE(bad.names.empty());
}

// What a call writes to standard error.
std::string errorsOf(const std::function<void()> &fn)
{
    fflush(stderr);
    testing::internal::CaptureStderr();
    fn();
    fflush(stderr);
    return testing::internal::GetCapturedStderr();
}

TEST(DataRequirement, DataListFiles)
{
    testsupport::TempDir dir;
    std::string spec = dir.write("spec", "  \t#@dataspec \t\n/data/a\n\n# note\n/data/b abc 10 # columns ignored\n");
    std::string bad = dir.write("bad", "#@dataspec\n/data/a\n# note\n/data/*/x\n");
    std::string notSpec = dir.write("plain", "#@dataspec extra\n");
    std::string index = dir.write("index", "#@dataspec\n/in_%I abc\n");
    std::string four = dir.write("four", "#@dataspec\n/in/x a 1 b\n");
    EXPECT_EQ(isDataSpecFile(spec.c_str()), 1);
    EXPECT_EQ(isDataSpecFile(notSpec.c_str()), 0);
    EXPECT_EQ(isDataSpecFile(dir.path().c_str()), 0);
    EXPECT_EQ(submitData(spec).names, (std::vector<std::string>{"/data/a", "/data/b"}));

    Result r;
    std::string err = errorsOf([&] { r = submitData(bad); });
    EXPECT_EQ(r.rc, 710);
    EXPECT_EQ(err, "Error in <" + bad + "> at line number <4>: </data/*/x>.\n");
    err = errorsOf([&] { r = submitData(index); });
    EXPECT_EQ(r.rc, 719);
    err = errorsOf([&] { r = submitData(four); });
    EXPECT_EQ(r.rc, 697);
    EXPECT_EQ(err, "Error in <" + four + "> at line number <2>: </in/x a 1 b>.\n");
    // The plain file is a path entry; it has a "." in no component, so it
    // is taken as it stands.
    EXPECT_EQ(submitData(notSpec).names, (std::vector<std::string>{notSpec}));
    err = errorsOf([&] { r = submitData("/data/a$b"); });
    EXPECT_EQ(err, "Error in </data/a$b>.\n");
}

TEST(DataRequirement, LocalInspectionInChecksumMode)
{
    Param sum(ZP_ZOR_DATA_MIRT_CHKSUM, "y");
    testsupport::TempDir dir;
    std::string f = dir.write("in.dat", std::string(1536, 'x'));
    ASSERT_EQ(mkdir(dir.file("D").c_str(), 0755), 0);
    dir.write("D/a", "aaa");
    ASSERT_EQ(mkdir(dir.file("D/sub").c_str(), 0755), 0);
    dir.write("D/sub/b", "bbbbbbb");
    ASSERT_EQ(symlink(dir.file("gone").c_str(), dir.file("dangling").c_str()), 0);

    Result r = submitData(f);
    ASSERT_EQ(r.rc, 0);
    std::string q = testsupport::shellQuote(f);
    EXPECT_EQ(std::to_string(r.sizes[0]), sh("stat -c %s " + q));
    EXPECT_EQ(std::to_string((long long)r.times[0]), sh("stat -c %Y " + q));
    EXPECT_EQ(r.hashes[0], md5(sh("stat -c '%n%i%s%Y' " + q)));

    r = submitData(dir.file("D") + "/");
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.names[0], dir.file("D") + "/");
    EXPECT_EQ(r.hashes[0].size(), 32u);
    EXPECT_EQ(r.hashes[0].find_first_not_of("0123456789abcdef"), std::string::npos);
    std::string du = sh("du --apparent-size --block-size=1 -s " + testsupport::shellQuote(dir.file("D")));
    EXPECT_EQ(std::to_string(r.sizes[0]), du.substr(0, du.find_first_of(" \t")));
    // The top level counts the folder's own files only.
    Result top = submitData(dir.file("D") + "/*");
    ASSERT_EQ(top.rc, 0);
    EXPECT_EQ(top.names[0], dir.file("D") + "/*");
    EXPECT_LT(top.sizes[0], r.sizes[0]);

    // Columns: a hash replaces the signature text, a size in MB the size.
    std::string spec = dir.write("spec", "#@dataspec\n" + f + " myhash 1.5\n");
    r = submitData(spec);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.hashes[0], md5("myhash"));
    EXPECT_EQ(r.sizes[0], 1572864);
    for (const char *size : {"-1", "abc", "1.2.3"}) {
        std::string s = dir.write("s", "#@dataspec\n" + f + " h " + size + "\n");
        errorsOf([&] { r = submitData(s); });
        EXPECT_EQ(r.rc, 706) << size;
    }

    struct {
        std::string path;
        int rc;
    } errors[] = {
        {dir.file("D"), 770},
        {f + "/", 703},
        {dir.file("missing") + "/", 771},
        {dir.file("missing"), 707},
        {dir.file("dangling"), 769},
    };
    for (auto &e : errors) {
        errorsOf([&] { r = submitData(e.path); });
        EXPECT_EQ(r.rc, e.rc) << e.path;
    }
}

TEST(DataRequirement, SignatureCommand)
{
    Param check(ZP_ZOR_DATA_DO_CHECK, "Y");
    testsupport::TempDir dir;
    std::string f = dir.write("in.dat", "data");
    {
        Param cmd(ZP_ZUK_DATA_SIGNATURE_CMD, "echo SIG");
        time_t before = time(NULL);
        Result r = submitData(f);
        time_t after = time(NULL);
        ASSERT_EQ(r.rc, 0);
        std::vector<std::string> allowed;
        for (time_t t = before; t <= after; t++)
            allowed.push_back(md5("SIG " + f + std::to_string((long long)t)));
        EXPECT_NE(std::find(allowed.begin(), allowed.end(), r.hashes[0]), allowed.end());
    }
    Param cmd(ZP_ZUK_DATA_SIGNATURE_CMD, "false");
    Result r;
    errorsOf([&] { r = submitData(f); });
    EXPECT_EQ(r.rc, 694);
}

TEST(DataRequirement, HostsReadLocally)
{
    EXPECT_EQ(isHostIn_ZOR_DATA_NO_SSH_CHK_HOSTS("NODE12", "[ ^node"), 1);
    EXPECT_EQ(isHostIn_ZOR_DATA_NO_SSH_CHK_HOSTS("xnode12", "ode1"), 1);
    EXPECT_EQ(isHostIn_ZOR_DATA_NO_SSH_CHK_HOSTS("xnode12", "^node"), 0);
    EXPECT_EQ(isHostIn_ZOR_DATA_NO_SSH_CHK_HOSTS("node12", ""), 0);
    EXPECT_EQ(isLocalHost(""), -1);
    EXPECT_EQ(isLocalHost(zo_getmyhostname()), 1);
    Param list(ZP_ZOR_DATA_NO_SSH_CHK_HOSTS, "^stage");
    EXPECT_EQ(isLocalHost("STAGE7"), 1);
    EXPECT_EQ(isLocalHost("other7"), 0);
}

// A remote shell stand-in: runs its last argument with sh -c, as the remote
// shell would on the staging host.
std::string fakeRemoteShell(const testsupport::TempDir &dir)
{
    std::string p = dir.write("rsh", "#!/bin/sh\nfor last; do :; done\nexec sh -c \"$last\"\n");
    chmod(p.c_str(), 0755);
    return p;
}

struct dataSpecInfo *entry(const std::string &host, const std::string &path)
{
    struct dataSpecInfo *info = (struct dataSpecInfo *)calloc(1, sizeof *info);
    initDataSpecInfo(info);
    info->specText = strdup((host + ":" + path).c_str());
    info->path = strdup(path.c_str());
    info->host = strdup(host.c_str());
    return info;
}

std::vector<struct stinFile> recordsOf(struct dataSpecInfo *info)
{
    std::vector<struct stinFile> out;
    for (listEntry *e = info->stinfileList->forw; e != (listEntry *)info->stinfileList; e = e->forw)
        out.push_back(*((struct stinFile **)(e + 1))[0]);
    return out;
}

// Reads a folder holding a name built to run a command, a file and the
// error cases on host through the configured remote shell, whose commands
// start in remoteCwd.
void checkRemoteReading(const testsupport::TempDir &dir, const std::string &host, const std::string &remoteCwd)
{
    ASSERT_EQ(mkdir(dir.file("D").c_str(), 0755), 0);
    dir.write("D/x;touch pwned", "1");
    dir.write("D/plain", "22");
    std::string f = dir.write("in.dat", "abc");

    char errText[5120] = "";
    int err = 0;
    struct dataSpecInfo *info = entry(host, dir.file("D") + "/");
    EXPECT_EQ(sshGetFileInfo(info, &err, errText, sizeof errText), 0) << err << " " << errText;
    EXPECT_EQ(info->pathType, 1);
    auto recs = recordsOf(info);
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(strlen(recs[0].hash), 32u);
    // A command run by a walked name would leave its file here.
    EXPECT_EQ(access((remoteCwd + "/pwned").c_str(), F_OK), -1) << "a walked name ran as a command";
    EXPECT_EQ(access(dir.file("D/pwned").c_str(), F_OK), -1);
    freeDataSpecInfo((listEntry *)info);

    info = entry(host, f);
    err = 0;
    EXPECT_EQ(sshGetFileInfo(info, &err, errText, sizeof errText), 0) << errText;
    recs = recordsOf(info);
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(std::to_string(recs[0].size), "3");
    EXPECT_EQ(std::string(recs[0].hash), sh("stat -c '%n%i%s%Y' " + testsupport::shellQuote(f)));
    freeDataSpecInfo((listEntry *)info);

    struct {
        std::string path;
        int rc;
    } errors[] = {{dir.file("D"), 770}, {f + "/", 721}, {dir.file("none"), 703}, {dir.file("none") + "/", 771}};
    for (auto &e : errors) {
        info = entry(host, e.path);
        err = 0;
        EXPECT_EQ(sshGetFileInfo(info, &err, errText, sizeof errText), -1) << e.path;
        EXPECT_EQ(err, e.rc) << e.path;
        freeDataSpecInfo((listEntry *)info);
    }
}

TEST(DataRequirement, RemoteReadingQuotesEveryPath)
{
    EXPECT_EQ(shellQuote_("a'b"), "'a'\\''b'");
    EXPECT_EQ(sh("sh -c " + testsupport::shellQuote("printf %s " + shellQuote_("a'b"))), "a'b");

    testsupport::TempDir dir;
    Param rsh(ZP_ZOR_DATA_SSH_CMD, fakeRemoteShell(dir).c_str());
    // The stand-in runs its commands where the test stands.
    char *cwd = getcwd(NULL, 0);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    checkRemoteReading(dir, "stagehost", dir.path());
    EXPECT_EQ(chdir(cwd), 0);
    free(cwd);
}

TEST(DataRequirement, RemoteReadingThroughSecureShell)
{
    if (access("/usr/sbin/sshd", X_OK) != 0)
        GTEST_SKIP() << "no secure-shell server on this machine";
    testsupport::SshServer server;
    ASSERT_TRUE(server.failure.empty()) << server.failure << "\n" << server.log();
    Param ssh(ZP_ZOR_DATA_SSH_CMD, server.clientCmd.c_str());
    struct passwd *pw = getpwuid(getuid());
    ASSERT_NE(pw, nullptr);
    testsupport::TempDir dir;
    checkRemoteReading(dir, "stagehost", pw->pw_dir);
    if (::testing::Test::HasFailure())
        ADD_FAILURE() << "server log:\n" << server.log();
}

TEST(DataRequirement, OptionLikeHostRunsNothing)
{
    // A host the product's hosts file names "-oProxyCommand=..." is refused
    // before any remote shell starts.
    testsupport::expectInChild([] {
        testsupport::TempDir dir;
        dir.write("zor.conf", "ZOR_CONFDIR=" + dir.path() + "\nZOR_SERVERDIR=" + dir.path() + "\nZOR_ENABLE_VOQ=N\n");
        dir.write("hosts", "10.9.9.9 -oProxyCommand=x\n");
        setenv("ZOR_ENVDIR", dir.path().c_str(), 1);
        ASSERT_EQ(initenv_(NULL, NULL), 0);
        setRow(GP_ZOR_CONFDIR, dir.path().c_str());
        std::string marker = dir.file("ran");
        std::string rsh = dir.write("rsh", "#!/bin/sh\ntouch " + marker + "\n");
        chmod(rsh.c_str(), 0755);
        Param ssh(ZP_ZOR_DATA_SSH_CMD, rsh.c_str());
        Param check(ZP_ZOR_DATA_DO_CHECK, "y");
        char buf[1025];
        ASSERT_NE(ns_getHostNameByNameNoCache_("-oProxyCommand=x", buf, sizeof buf), nullptr);
        Result r;
        errorsOf([&] { r = submitData("-oProxyCommand=x:/data/in"); });
        EXPECT_EQ(r.rc, 727);
        EXPECT_EQ(access(marker.c_str(), F_OK), -1);
    });
}

TEST(StageRequirement, Texts)
{
    struct {
        const char *text;
        int rc;
        int64_t lo, hi;
        const char *in, *out;
    } cases[] = {
        {"storage=5", 0, 5, 5, NULL, NULL},
        {"storage=10,20:in=/s/in.sh", 0, 10, 20, "/s/in.sh", NULL},
        {" IN = /a : out=/b ", 0, 0, 0, "/a", "/b"},
        {"storage=5,3", -2, 0, 0, NULL, NULL},
        {"storage=0", -2, 0, 0, NULL, NULL},
        {"storage=2147483646", -2, 0, 0, NULL, NULL},
        {":storage=5", -2, 0, 0, NULL, NULL},
        {"storage=5:", -2, 0, 0, NULL, NULL},
        {"storage=5::in=/a", -2, 0, 0, NULL, NULL},
        {"in=", -2, 0, 0, NULL, NULL},
        {"size=5", -2, 0, 0, NULL, NULL},
        {"in=/a:in=/b", -2, 0, 0, NULL, NULL},
        {"storage", -2, 0, 0, NULL, NULL},
        {"", -1, 0, 0, NULL, NULL},
    };
    for (auto &c : cases) {
        int64_t lo = -9, hi = -9;
        char *in = NULL, *out = NULL;
        EXPECT_EQ(parseStageReq(c.text, &lo, &hi, &in, &out), c.rc) << c.text;
        if (c.rc == 0) {
            EXPECT_EQ(lo, c.lo) << c.text;
            EXPECT_EQ(hi, c.hi) << c.text;
            EXPECT_STREQ(in, c.in) << c.text;
            EXPECT_STREQ(out, c.out) << c.text;
        }
        free(in);
        free(out);
    }
}

} // namespace
