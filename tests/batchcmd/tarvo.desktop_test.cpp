// Desktop-client mode against a Python http.server on 127.0.0.1 (and the
// same behind TLS with a CA made by openssl): what reaches the service, the
// files it is sent, and what the command prints and ends with.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <json-c/json.h>

#include <string>
#include <vector>

#include "tarvo.h"
#include "tarvo.desktop.h"
#include "tarvo_support.h"
#include "test_support.h"

using testsupport::TempDir;

namespace {

std::string hostName()
{
    char h[HOST_NAME_MAX + 1] = "";
    gethostname(h, sizeof(h) - 1);
    return h;
}

struct Logged {
    std::string path, cookie, command;
    std::vector<std::pair<std::string, std::string>> parts;
    std::string part(const std::string &name) const
    {
        for (const auto &p : parts)
            if (p.first == name)
                return p.second;
        return "<none>";
    }
};

// The service peer: the user's home with its files, the log of requests
// and the reply the command request gets.
struct AppCenter {
    TempDir home;
    TempDir work;
    pid_t pid = -1;
    int port = 0;
    explicit AppCenter(bool tls = false)
    {
        std::vector<std::string> args = {"/usr/bin/python3", std::string(TEST_PEERS_DIR) + "/appcenter_peer.py",
                                         work.file("log"), work.file("reply")};
        if (tls) {
            makeCertificates();
            args.push_back(work.file("srv.pem"));
            args.push_back(work.file("srv.key"));
        }
        reply("");
        int fds[2];
        if (pipe(fds) != 0)
            return;
        pid = fork();
        if (pid == 0) {
            dup2(fds[1], 1);
            close(fds[0]);
            std::vector<char *> argv;
            for (std::string &a : args)
                argv.push_back(a.data());
            argv.push_back(NULL);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(fds[1]);
        FILE *fp = fdopen(fds[0], "r");
        if (fp == NULL || fscanf(fp, "port %d", &port) != 1)
            port = 0;
        if (fp != NULL)
            fclose(fp);
        mkdir(home.file("ZORClient").c_str(), 0700);
        home.write("ZORClient/server", std::string(tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(port) +
                                           "\n");
        home.write("ZORClient/user", "bob\n");
        home.write(".huxpass", "tok&quot;1\n");
    }
    ~AppCenter()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, NULL, 0);
        }
    }
    void makeCertificates()
    {
        std::string d = testsupport::shellQuote(work.path());
        std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
        testsupport::run("cd " + d + " && openssl req -x509" + ec +
                         " -keyout ca.key -out ca.pem -days 2 -subj /CN=TestCA 2>/dev/null && openssl req" + ec +
                         " -keyout srv.key -out srv.csr -subj /CN=127.0.0.1 2>/dev/null && printf "
                         "'subjectAltName=IP:127.0.0.1\\n' > ext && openssl x509 -req -in srv.csr -CA ca.pem "
                         "-CAkey ca.key -CAcreateserial -out srv.pem -days 2 -extfile ext 2>/dev/null");
    }
    void reply(const std::string &text) { work.write("reply", text); }
    std::vector<Logged> log()
    {
        std::vector<Logged> out;
        std::string text = testsupport::readFile(work.file("log"));
        size_t at = 0, end;
        while ((end = text.find('\n', at)) != std::string::npos) {
            json_object *o = json_tokener_parse(text.substr(at, end - at).c_str());
            at = end + 1;
            if (o == NULL)
                continue;
            Logged l;
            json_object *v;
            auto s = [&](const char *k) {
                return json_object_object_get_ex(o, k, &v) ? std::string(json_object_get_string(v)) : "";
            };
            l.path = s("path");
            l.cookie = s("cookie");
            l.command = s("command");
            if (json_object_object_get_ex(o, "parts", &v)) {
                json_object_object_foreach(v, key, val)
                {
                    l.parts.push_back({std::string(key), std::string(json_object_get_string(val),
                                                                     (size_t)json_object_get_string_len(val))});
                }
            }
            json_object_put(o);
            out.push_back(l);
        }
        work.write("log", "");
        return out;
    }
    std::string env() const { return "HOME=" + testsupport::shellQuote(home.path()) + " ZOR_DESKTOP_CLIENT=YES"; }
    std::string snapshotPath() const { return home.file("ZORClient/dc_env_bob_" + hostName()); }
};

// Runs call_HUX in a child with HOME set and nothing on standard input.
tarvotest::Result callHux(AppCenter &ac, std::vector<std::string> args)
{
    tarvotest::Result r;
    r.code = tarvotest::exitOf(
        [&] {
            setenv("HOME", ac.home.path().c_str(), 1);
            dup2(open("/dev/null", O_RDONLY), 0);
            std::vector<char *> argv;
            for (std::string &a : args)
                argv.push_back(a.data());
            argv.push_back(NULL);
            exit(call_HUX((int)args.size(), argv.data(), NULL));
        },
        &r.out, &r.err);
    return r;
}

}  // namespace

// The command line goes to the service instead of the master; the first run
// sends the environment snapshot, an unchanged one is not sent again.
TEST(DesktopClient, CommandLineGoesToTheService)
{
    tarvotest::Tarvo t;
    AppCenter ac;
    ASSERT_NE(ac.port, 0);
    ac.reply("3~hello %d");
    tarvotest::Result r = t.run("-q night </dev/null", ac.env());
    EXPECT_EQ(r.code, 3) << r.err;
    EXPECT_EQ(r.out, "hello %d");
    EXPECT_EQ(r.err, "");
    std::vector<Logged> log = ac.log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].path, "/ws/jobfiles/file/upload");
    EXPECT_EQ(log[0].part("workdir"), "desktopclient/dc_env_dir_bob");
    EXPECT_EQ(log[0].part("filename"), "dc_env_bob_" + hostName());
    EXPECT_NE(log[0].part("file").find(std::string("ZOR_DESKTOP_CLIENT=YES") + '\0'), std::string::npos);
    EXPECT_EQ(log[0].cookie, "vantle_token=tok#quote#1");
    EXPECT_EQ(log[1].path, "/ws/scripts/execute");
    EXPECT_EQ(log[1].cookie, "vantle_token=tok#quote#1");
    EXPECT_EQ(log[1].command, "cd ~;tarvo -q night  #" + hostName());
    struct stat st;
    ASSERT_EQ(stat(ac.snapshotPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(testsupport::readFile(ac.snapshotPath()), log[0].part("file"));
    EXPECT_TRUE(t.peer.requests().empty());
    EXPECT_TRUE(t.li.requests().empty());

    ac.reply("{\"message\":\"done\"}");
    r = t.run("-q night </dev/null", ac.env());
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "done\n");
    log = ac.log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].path, "/ws/scripts/execute");
    EXPECT_TRUE(t.peer.requests().empty());
}

// Without a logon token nothing is sent; "1" is not desktop-client mode.
TEST(DesktopClient, NotLoggedOnAndOtherValues)
{
    tarvotest::Tarvo t;
    AppCenter ac;
    unlink(ac.home.file(".huxpass").c_str());
    tarvotest::Result r = t.run("-q night </dev/null", ac.env());
    EXPECT_EQ(r.code, 255);
    EXPECT_EQ(r.err, "You are not logged on to QTN Morvel ZOR Huxendor. Use the huxlogon command to log on\n");
    EXPECT_TRUE(ac.log().empty());

    r = t.run("-q night </dev/null", "HOME=" + testsupport::shellQuote(ac.home.path()) + " ZOR_DESKTOP_CLIENT=1");
    EXPECT_TRUE(ac.log().empty());
    EXPECT_FALSE(t.peer.requests().empty()) << r.err;
}

// Standard input, from a file or a pipe that already holds data, is sent as
// temp.sh and the command runs in the work directory.
TEST(DesktopClient, StandardInputIsSentAsAFile)
{
    tarvotest::Tarvo t;
    AppCenter ac;
    ac.reply("0~");
    t.dir.write("input", "echo from stdin\n");
    tarvotest::Result r = t.run("-q night <input", ac.env());
    EXPECT_EQ(r.code, 0) << r.err;
    std::vector<Logged> log = ac.log();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].part("filename"), "temp.sh");
    EXPECT_EQ(log[0].part("file"), "echo from stdin\n");
    std::string workdir = log[0].part("workdir");
    ASSERT_EQ(workdir.rfind("desktopclient/bob_", 0), 0u) << workdir;
    EXPECT_EQ(log[2].command, "cd ~/" + workdir + ";tarvo -q night 0x3c temp.sh #" + hostName());

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], "piped\n", 6), 6);
    close(fds[1]);
    // The shell reopens the pipe the child inherits.
    r = t.run("-u all </dev/fd/" + std::to_string(fds[0]), ac.env());
    close(fds[0]);
    EXPECT_EQ(r.code, 0) << r.err;
    log = ac.log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].part("filename"), "temp.sh");
    EXPECT_EQ(log[0].part("file"), "piped\n");
    EXPECT_NE(log.back().command.find(";tarvo -u all 0x3c temp.sh #"), std::string::npos) << log.back().command;
}

// The submission command's arguments: quoting, a file option whose file is
// sent, a transfer with its operator spelled out, and a refused transfer.
TEST(DesktopClient, SubmissionArgumentsAreTranslated)
{
    AppCenter ac;
    ac.reply("0~");
    std::string local = ac.work.write("in file.txt", "data\n");
    tarvotest::Result r =
        callHux(ac, {"mirt", "-cwd", "/w", "a b", "c d\\", "", "-i", local, "-f", local + " > rem", "sleep"});
    EXPECT_EQ(r.code, 0) << r.err;
    std::vector<Logged> log = ac.log();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].part("file"), "data\n");
    EXPECT_EQ(log[0].part("filename"), "in%20file.txt");
    std::string cmd = log.back().command;
    size_t semi = cmd.find(';');
    ASSERT_NE(semi, std::string::npos);
    EXPECT_EQ(cmd.substr(semi + 1), "mirt -cwd /w \"a b\" \"c d\\\\\" \"\" -i \"in file.txt\" -f \"in file.txt 0x3e rem\" sleep  #" +
                                        hostName());

    r = callHux(ac, {"mirt", "-f", "nothing"});
    EXPECT_EQ(r.code, 255);
    EXPECT_EQ(r.err, "Invalid file operation \"\" specification in -f \"nothing\"\n");
}

// Over TLS the service's CA is taken from ~/ZORClient/cacert.pem; one in the
// working directory is not used. The refused run has written the snapshot
// already, so the next run sends only the command.
TEST(DesktopClient, TlsTrustsTheHomeAuthorityOnly)
{
    tarvotest::Tarvo t;
    AppCenter ac(true);
    ASSERT_NE(ac.port, 0);
    ac.reply("0~secure");
    std::string ca = testsupport::readFile(ac.work.file("ca.pem"));
    ASSERT_FALSE(ca.empty());
    t.dir.write("cacert.pem", ca);
    tarvotest::Result r = t.run("-q night </dev/null", ac.env());
    EXPECT_EQ(r.code, 255);
    EXPECT_EQ(r.err, "You are not logged on to QTN Morvel ZOR Huxendor. Use the huxlogon command to log on\n");
    EXPECT_TRUE(ac.log().empty());

    ac.home.write("ZORClient/cacert.pem", ca);
    r = t.run("-q night </dev/null", ac.env());
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "secure");
    EXPECT_EQ(ac.log().size(), 1u);
}

TEST(DesktopClient, ModeAndBatchJobPredicates)
{
    for (auto [value, desktop] : {std::pair{"y", 1}, {"YES", 1}, {"Yes", 1}, {"1", 0}, {"no", 0}, {"", 0}}) {
        testsupport::ScopedEnv e("ZOR_DESKTOP_CLIENT", value);
        EXPECT_EQ(isDesktopClient(NULL), desktop) << value;
    }
    struct Case {
        const char *jobId, *interactive;
        int result;
    } cases[] = {{"12", NULL, 1}, {"12", "n", 1}, {"12", "Y", 0}, {"12", "y", 0}, {NULL, NULL, 0}, {NULL, "n", 0}};
    for (const Case &c : cases) {
        testsupport::ScopedEnv j("ZUK_JOBID", c.jobId);
        testsupport::ScopedEnv i("ZUK_INTERACTIVE", c.interactive);
        EXPECT_EQ(isNonInteractiveReqEnv(), c.result) << (c.jobId ? c.jobId : "-") << " "
                                                      << (c.interactive ? c.interactive : "-");
    }
}

// A service named by host name (a dotted one and a single label, resolved
// through a private /etc/hosts) gets the logon cookie on the environment
// upload and on the command alike; the token is shown nowhere.
TEST(DesktopClient, CookieReachesAServiceNamedByHostName)
{
    if (!testsupport::inPrivateEtc() && (geteuid() != 0 || system("unshare -m true 2>/dev/null") != 0))
        GTEST_SKIP() << "needs root and unshare -m for a private /etc/hosts";
    if (!testsupport::privateEtcOrRerun())
        return;
    testsupport::writeFile("/etc/hosts", "127.0.0.1 appcenter.example.test appcenter localhost\n");
    testsupport::writeFile("/etc/nsswitch.conf", "hosts: files\npasswd: files\ngroup: files\n");
    for (const char *name : {"appcenter.example.test", "appcenter"}) {
        SCOPED_TRACE(name);
        tarvotest::Tarvo t;
        AppCenter ac;
        ASSERT_NE(ac.port, 0);
        ac.home.write("ZORClient/server", std::string("http://") + name + ":" + std::to_string(ac.port) + "\n");
        ac.reply("0~named");
        tarvotest::Result r = t.run("-q night </dev/null", ac.env());
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, "named");
        EXPECT_EQ(r.err, "");
        std::vector<Logged> log = ac.log();
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[0].path, "/ws/jobfiles/file/upload");
        EXPECT_EQ(log[0].cookie, "vantle_token=tok#quote#1");
        EXPECT_EQ(log[1].path, "/ws/scripts/execute");
        EXPECT_EQ(log[1].cookie, "vantle_token=tok#quote#1");
        EXPECT_EQ((r.out + r.err).find("tok"), std::string::npos);
    }
}
