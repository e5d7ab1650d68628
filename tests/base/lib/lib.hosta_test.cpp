/*
 * Checks the parsing of host and cluster lists, the lookup of the server behind a mount, and small
 * helpers for ports, addresses and domain names. The tests that resolve names run in a private
 * /etc, because they overwrite nsswitch.conf and hosts, and they write both before the first
 * lookup. Cluster names are answered by a peer daemon started within the test.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "zo.h"
#include "lib.host.h"
#include "peers/vorn_client.h"
#include "test_support.h"

using Names = std::vector<std::string>;

static Names names(char **list, int n)
{
    Names out;
    for (int i = 0; i < n; i++)
        out.push_back(list[i]);
    return out;
}

// Official names come from a private hosts file through the host-name cache.
TEST(AskedHosts, OfficialNamesPatternsAndClusters)
{
    // Outside the private /etc the test only reruns itself there and reports that result, so the
    // real files are not overwritten.
    if (!testsupport::inPrivateEtc()) {
        EXPECT_TRUE(testsupport::rerunInPrivateEtc());
        return;
    }
    testsupport::writeFile("/etc/nsswitch.conf", "hosts: files\n");
    testsupport::writeFile("/etc/hosts", "10.7.0.1 hosta.zotest.invalid hostA good\n");
    // Cluster names come from the load-information daemon.
    peers::VornFixture fixture;
    fixture.clusters = {"cluster1"};
    peers::VornPeer daemon(fixture);
    ASSERT_TRUE(daemon.ok());
    peers::VornClient client(daemon.port());
    char **list = nullptr;
    int n = -1, bad = -1;
    // The blank inside the brackets does not split the word: hostB[1- 3] comes back as hostB[1-3],
    // not expanded. cluster1 is in no hosts file and passes as a cluster name.
    EXPECT_EQ(getAskedHosts_("hostA  hostB[1- 3] cluster1", &list, &n, &bad, 1), 0);
    EXPECT_EQ(names(list, n), (Names{"hosta.zotest.invalid", "hostB[1-3]", "cluster1"}));
    zoerrno = 0;
    // A bad name does not cut the list short: all four words come back, repeats included, and bad
    // holds the index of the first unresolved one, 1 for bad1.
    EXPECT_EQ(getAskedHosts_("good bad1 bad2 good", &list, &n, &bad, 1), -1);
    EXPECT_EQ(zoerrno, ZOE_BAD_HOSTNAME);
    EXPECT_EQ(names(list, n), (Names{"hosta.zotest.invalid", "bad1", "bad2", "hosta.zotest.invalid"}));
    EXPECT_EQ(bad, 1);
    // With a last argument of 0 names are neither checked nor replaced, so good keeps its
    // spelling.
    EXPECT_EQ(getAskedHosts_("bad1 good", &list, &n, &bad, 0), 0);
    EXPECT_EQ(names(list, n), (Names{"bad1", "good"}));
    EXPECT_EQ(getAskedHosts_("", &list, &n, &bad, 1), 0);
    EXPECT_EQ(n, 0);

    // A list handed over survives the next call; it is the caller's.
    char **mine = nullptr;
    int m = 0;
    EXPECT_EQ(getAskedHosts2_("good x", &mine, &m, &bad, 0), 0);
    EXPECT_EQ(getAskedHosts_("y", &list, &n, &bad, 0), 0);
    EXPECT_EQ(names(mine, m), (Names{"good", "x"}));
    for (int i = 0; i < m; i++)
        free(mine[i]);
    free(mine);

    // Many words grow the list; long words are cut to the word limit.
    std::string text, longWord(300, 'w');
    for (int i = 0; i < 150; i++)
        text += "h" + std::to_string(i) + " ";
    text += longWord;
    EXPECT_EQ(getAskedHosts_(text.c_str(), &list, &n, &bad, 0), 0);
    ASSERT_EQ(n, 151);
    EXPECT_STREQ(list[149], "h149");
    EXPECT_EQ(strlen(list[150]), 256u);
}

TEST(AskedClusters, SplitsAndKeepsOrder)
{
    char **list = nullptr;
    int n = -1;
    EXPECT_EQ(getAskedClusters_(" c1  c2 c1 ", &list, &n), 0);
    EXPECT_EQ(names(list, n), (Names{"c1", "c2", "c1"}));
    EXPECT_EQ(getAskedClusters_(nullptr, &list, &n), 0);
    EXPECT_EQ(n, 0);
}

// A file system mounted from server1:/export names server1; a local one the
// local host; a device or a missing path nothing.
TEST(MountHost, ServerOfTheFileSystem)
{
    if (!testsupport::inPrivateEtc()) {
        EXPECT_TRUE(testsupport::rerunInPrivateEtc());
        return;
    }
    testsupport::writeFile("/etc/nsswitch.conf", "hosts: files\n");
    testsupport::writeFile("/etc/hosts", "10.7.0.9 server1.zotest.invalid server1\n");
    testsupport::TempDir dir;
    std::string remote = dir.file("remote"), unknown = dir.file("unknown");
    mkdir(remote.c_str(), 0755);
    mkdir(unknown.c_str(), 0755);
    // A tmpfs takes any source string, so server1:/export needs no real server. The name nohost is
    // not in the hosts file, hence the null result below.
    ASSERT_EQ(mount("server1:/export", remote.c_str(), "tmpfs", 0, "size=64k"), 0);
    ASSERT_EQ(mount("nohost:/x", unknown.c_str(), "tmpfs", 0, "size=64k"), 0);
    std::string file = remote + "/file";
    testsupport::writeFile(file, "x");
    EXPECT_STREQ(zo_getmnthost(remote.c_str()), "server1.zotest.invalid");
    EXPECT_STREQ(zo_getmnthost(file.c_str()), "server1.zotest.invalid");
    EXPECT_EQ(zo_getmnthost(unknown.c_str()), nullptr);
    EXPECT_STREQ(zo_getmnthost(dir.path().c_str()), "hostA.example.com");
    EXPECT_EQ(zo_getmnthost("/dev/null"), nullptr);
    EXPECT_EQ(zo_getmnthost((dir.path() + "/missing").c_str()), nullptr);
    umount(remote.c_str());
    umount(unknown.c_str());
}

#include <arpa/inet.h>
#include <netinet/in.h>

#include "lib.init.h"

TEST(OlderHostHelpers, PortsAddressesAndDomains)
{
    // An offset of 2 is added to the port, 6881 + 2 = 6883, while 7 leaves it unchanged. A port
    // that is no number gives 0, a missing one -1.
    EXPECT_EQ(Getportbyhost_("hostA:6881", 2), 6883);
    EXPECT_EQ(Getportbyhost_("hostA:6881", 7), 6881);
    EXPECT_EQ(Getportbyhost_("hostA:x", 0), 0);
    EXPECT_EQ(Getportbyhost_("hostA", 0), -1);
    EXPECT_EQ(Getportbyhost_(nullptr, 0), -1);

    struct sockaddr_in a;
    memset(&a, 0, sizeof(a));
    a.sin_family = AF_INET;
    a.sin_port = htons(6881);
    inet_pton(AF_INET, "10.0.0.1", &a.sin_addr);
    EXPECT_STREQ(sockAdd2Str_(&a), "10.0.0.1:6881");

    char abc[] = "a.b.c", plain[] = "abc";
    stripDomain_(abc);
    stripDomain_(plain);
    EXPECT_STREQ(abc, "a");
    EXPECT_STREQ(plain, "abc");

    char *saved = stripDomainList_;
    // The first byte is the length of the domain after it, 0x0b = 11 for example.com. The literal
    // is split because the e would otherwise be read as another hex digit.
    char packed[] = "\x0b" "example.com";
    stripDomainList_ = packed;
    // Case is ignored and the result is lower-case. The suffix needs no dot before it, so
    // nodeexample.com becomes node, but a name equal to the whole domain is kept.
    static const struct {
        const char *in, *out;
    } cases[] = {{"node1.Example.COM", "node1"}, {"nodeexample.com", "node"}, {"example.com", "example.com"},
                 {"HostA", "hosta"}};
    for (const auto &c : cases) {
        char *n = unifyOfficialName(c.in);
        EXPECT_STREQ(n, c.out) << c.in;
        free(n);
    }
    stripDomainList_ = saved;
    zoerrno = 0;
    EXPECT_EQ(unifyOfficialName(nullptr), nullptr);
    EXPECT_EQ(zoerrno, ZOE_NO_MEM);
}
