#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "zo.h"
#include "lib.param.h"
#include "lib.trivak.h"
#include "lib.xdr.h"
#include "peers/vorn_client.h"
#include "test_support.h"

using testsupport::expectInChild;
using testsupport::readFile;
using testsupport::TempDir;

namespace {

// A server directory that an unprivileged program can enter and write to.
struct ServerDir {
    TempDir dir;
    ServerDir() { chmod(dir.path().c_str(), 0777); }
    void program(const std::string &body) const
    {
        std::string path = dir.write("trivak", "#!/bin/sh\n" + body);
        chmod(path.c_str(), 0755);
    }
    std::string log() const { return readFile(dir.file("log")); }
};

void configure(const ServerDir &d, const char *authKind)
{
    genParams_[GP_ZOR_SERVERDIR].paramValue = strdup(d.dir.path().c_str());
    genParams_[GP_ZOR_AUTH].paramValue = authKind != NULL ? strdup(authKind) : NULL;
}

// A verifier: logs who it runs as and every request line, reads the
// credential that the line announces and accepts the credential "good".
std::string verifier(const ServerDir &d)
{
    std::string log = d.dir.file("log");
    return "echo \"start $(id -u) $$ $ZOR_TRIVAK_SERVER\" >> " + log + "\n"
           "while IFS= read -r line; do\n"
           "  printf '%s\\n' \"$line\" >> " + log + "\n"
           "  set -- $line\n"
           "  cred=$(dd bs=1 count=$6 2>/dev/null)\n"
           "  if [ \"$cred\" = good ]; then printf 1; else printf 0; fi\n"
           "done\n";
}

zorAuth block(const char *name, int kind, const char *cred)
{
    zorAuth a;
    memset(&a, 0, sizeof a);
    a.uid = 1000;
    a.gid = 100;
    strncpy(a.userName, name, sizeof(a.userName) - 1);
    a.kind = kind;
    a.k.trivak.len = cred != NULL ? (int)strlen(cred) : 0;
    a.k.trivak.data = (char *)cred;
    return a;
}

struct sockaddr_in peer()
{
    struct sockaddr_in sin;
    memset(&sin, 0, sizeof sin);
    sin.sin_family = AF_INET;
    sin.sin_port = htons(4242);
    inet_pton(AF_INET, "127.0.0.1", &sin.sin_addr);
    return sin;
}

TEST(Authentication, ClientProgramGivesTheCredential)
{
    ServerDir d;
    expectInChild([&] {
        configure(d, "trivak");
        d.program("printf '%s %s <%s>' \"$1\" \"$2\" \"$ZOR_TRIVAK_SERVER\"\n");
        struct authAuxInfo aux = {};
        aux.server = "vorn";
        zorAuth auth;
        memset(&auth, 0, sizeof auth);
        ASSERT_EQ(getAuth_(&auth, "hostB", &aux), 0);
        EXPECT_EQ(auth.kind, ZOR_AUTH_KIND_EAUTH);
        EXPECT_EQ(auth.uid, (int)getuid());
        ASSERT_EQ(auth.k.trivak.len, 15);
        EXPECT_STREQ(auth.k.trivak.data, "-c hostB <vorn>");
        free(auth.k.trivak.data);

        d.program("exit 0\n");
        memset(&auth, 0, sizeof auth);
        zoerrno = 0;
        EXPECT_EQ(getAuth_(&auth, "hostB", NULL), -1);
        EXPECT_EQ(zoerrno, ZOE_EAUTH);
        EXPECT_EQ(auth.k.trivak.data, nullptr);

        // A directory so long that its program's path would be cut to
        // ".../triv": that other program never runs.
        std::string cut = d.dir.write("triv", "#!/bin/sh\nprintf ran\n");
        chmod(cut.c_str(), 0755);
        std::string dir = d.dir.path() + std::string(1023 - d.dir.path().size() - 5, '/');
        genParams_[GP_ZOR_SERVERDIR].paramValue = strdup(dir.c_str());
        memset(&auth, 0, sizeof auth);
        zoerrno = 0;
        EXPECT_EQ(getAuth_(&auth, "hostB", NULL), -1);
        EXPECT_EQ(zoerrno, ZOE_EAUTH);
        EXPECT_EQ(auth.k.trivak.data, nullptr);
    });
}

TEST(Authentication, VerifierAnswersOverItsPipes)
{
    ServerDir d;
    expectInChild([&] {
        configure(d, "trivak");
        sudoParams_[SP_ZOR_TRIVAK_USER].paramValue = strdup("nobody");
        d.program(verifier(d));
        struct sockaddr_in from = peer();
        struct authAuxInfo aux = {};
        aux.client = "user";
        aux.server = "vorn";

        zorAuth good = block("a b", ZOR_AUTH_KIND_EAUTH, "good");
        EXPECT_EQ(verifyTrivak_(&good, (struct sockaddr *)&from, &aux), 0);
        zorAuth bad = block("carol", ZOR_AUTH_KIND_EAUTH, "bad!");
        EXPECT_EQ(verifyTrivak_(&bad, (struct sockaddr *)&from, NULL), -1);
        zorAuth empty = block("dave", ZOR_AUTH_KIND_CRED, NULL);
        EXPECT_EQ(verifyTrivak_(&empty, NULL, NULL), -1);
        // One program, as the configured account with the first check's
        // variables, for all three checks.
        std::string log = d.log();
        ASSERT_EQ(log.rfind("start 65534 ", 0), 0u);
        pid_t first = atoi(log.c_str() + strlen("start 65534 "));
        EXPECT_EQ(log.substr(log.find(" vorn\n") + 6),
                  "1000 100 a|b 127.0.0.1 4242 4 user vorn NULL NULL\n"
                  "1000 100 carol 127.0.0.1 4242 4 NULL NULL NULL NULL\n"
                  "1000 100 dave  0 0 NULL NULL NULL NULL\n");

        // A program that went away is replaced before the next request.
        ASSERT_GT(first, 0);
        kill(first, SIGKILL);
        usleep(200000);
        EXPECT_EQ(verifyTrivak_(&good, (struct sockaddr *)&from, NULL), 0);
        log = d.log();
        EXPECT_NE(log.find("\nstart 65534 "), std::string::npos);
        EXPECT_EQ(log.substr(log.rfind('\n', log.size() - 2) + 1),
                  "1000 100 a|b 127.0.0.1 4242 4 NULL NULL NULL NULL\n");

        // The descriptors for a caller that talks to the program itself.
        struct authAuxInfo noData = {};
        noData.mode = "TRIVAK_NO_DATA";
        zorAuth fds = block("x", ZOR_AUTH_KIND_DEFAULT, NULL);
        ASSERT_EQ(verifyTrivak_(&fds, NULL, &noData), 0);
        EXPECT_GE(fds.uid, 0);
        EXPECT_GE(fds.gid, 0);
    });
}

TEST(Authentication, VerifierNeverSeesWhatTheLineCannotCarry)
{
    ServerDir d;
    expectInChild([&] {
        configure(d, "trivak");
        sudoParams_[SP_ZOR_TRIVAK_USER].paramValue = strdup("nobody");
        d.program(verifier(d));
        struct sockaddr_in from = peer();
        struct authAuxInfo ok = {};
        zorAuth first = block("eve", ZOR_AUTH_KIND_EAUTH, "good");
        ASSERT_EQ(verifyTrivak_(&first, (struct sockaddr *)&from, &ok), 0);
        std::string before = d.log();

        std::string longName(39, 'n');
        std::string longAux(200, 'a');
        struct {
            const char *name;
            int kind;
            int len;
            const char *client;
            const char *auxData;
        } cases[] = {
            {"eve\n0 0 root", 3, 4, NULL, NULL},
            {"eve\tx", 3, 4, NULL, NULL},
            {"e|ve", 3, 4, NULL, NULL},
            {"eve", 3, 4, "user 1 0 root", NULL},
            {"eve", 3, 4, NULL, "x\ny"},
            {longName.c_str(), 3, 4, NULL, longAux.c_str()},
            {"eve", ZOR_AUTH_KIND_DEFAULT, 4, NULL, NULL},
            {"eve", ZOR_AUTH_KIND_NONE, 4, NULL, NULL},
            {"eve", 3, -1, NULL, NULL},
        };
        for (auto &c : cases) {
            SCOPED_TRACE(c.name);
            zorAuth a = block(c.name, c.kind, "good");
            a.k.trivak.len = c.len;
            struct authAuxInfo aux = {};
            aux.client = c.client;
            aux.auxData = c.auxData;
            EXPECT_EQ(verifyTrivak_(&a, (struct sockaddr *)&from, &aux), -1);
        }
        EXPECT_EQ(d.log(), before);
    });
}

TEST(Authentication, ConfiguredKindDecidesTheServerCheck)
{
    ServerDir d;
    struct {
        const char *setting;
        int result;
    } cases[] = {{"none", 0}, {"NONE", -1}, {NULL, -1}, {"ident", -1}};
    for (auto &c : cases) {
        SCOPED_TRACE(c.setting != NULL ? c.setting : "unset");
        expectInChild([&] {
            configure(d, c.setting);
            zorAuth a = block("eve\nroot", ZOR_AUTH_KIND_DEFAULT, NULL);
            a.k.trivak.len = -5;
            EXPECT_EQ(verifyTrivak_(&a, NULL, NULL), c.result);
        });
    }
}

TEST(Authentication, ExchangeVariablesAndEscapes)
{
    expectInChild([&] {
        setenv("ZOR_TRIVAK_CLUSTERNAME", "old", 1);
        struct authAuxInfo none = {};
        setTrivakEnvVars(&none);
        for (const char *v : {"ZOR_TRIVAK_CLIENT", "ZOR_TRIVAK_SERVER", "ZOR_TRIVAK_AUX_DATA",
                              "ZOR_TRIVAK_AUX_STATUS", "ZOR_TRIVAK_AUX_PASS", "ZOR_TRIVAK_CHUNK"}) {
            ASSERT_NE(getenv(v), nullptr) << v;
            EXPECT_STREQ(getenv(v), "") << v;
        }
        EXPECT_STREQ(getenv("ZOR_TRIVAK_CLUSTERNAME"), "old");
        struct authAuxInfo all = {"user", "sorv", NULL, "d", "s", "yes", "c", "cl"};
        setTrivakEnvVars(&all);
        EXPECT_STREQ(getenv("ZOR_TRIVAK_AUX_PASS"), "yes");
        EXPECT_STREQ(getenv("ZOR_TRIVAK_CLUSTERNAME"), "cl");

        char name[] = "a b  c";
        ChangeSpace2Escape(name);
        EXPECT_STREQ(name, "a|b||c");
        ChangeEscape2Space(name);
        EXPECT_STREQ(name, "a b  c");
        ChangeSpace2Escape(NULL);
    });
}

TEST(Authentication, AdministratorWithAnAccountRunsTheVerifier)
{
    // The cluster record of the load-information daemon names the manager
    // and the administrators; the first of them with an account runs the
    // verifier, and the answer is kept for the process.
    auto cluster = [](const std::string &manager, std::vector<std::string> admins, std::vector<int> ids) {
        peers::VornFixture f;
        f.masterName = "localhost";
        f.clusterName = "cluster1";
        peers::VornCluster c;
        c.name = "cluster1";
        c.master = "localhost";
        c.manager = manager;
        c.admins = admins;
        c.adminIds = ids;
        f.clusterInfos = {c};
        return f;
    };
    expectInChild([&] {
        peers::VornPeer peer(cluster("root", {"no-such-admin-x", "nobody"}, {9999, 65534}));
        ASSERT_TRUE(peer.ok());
        peers::VornClient client(peer.port());
        ASSERT_NE(getZORAdmin(), nullptr) << zoerrno;
        EXPECT_STREQ(getZORAdmin(), "nobody");
        peer.setFixture(cluster("root", {"root"}, {0}));
        EXPECT_STREQ(getZORAdmin(), "nobody");
    });
    expectInChild([&] {
        peers::VornPeer peer(cluster("no-such-manager-x", {}, {}));
        ASSERT_TRUE(peer.ok());
        peers::VornClient client(peer.port());
        EXPECT_EQ(getZORAdmin(), nullptr);
        EXPECT_EQ(getZORAdmin(), nullptr);
    });
}

}  // namespace
