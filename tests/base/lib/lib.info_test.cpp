#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "lib.info.h"
#include "lib.load.h"
#include "peers/vorn_client.h"
#include "xdr_bytes.h"
#include "test_support.h"
#include "zo.h"

using peers::VornBehaviour;
using peers::VornClient;
using peers::VornFixture;
using peers::VornPeer;
using testsupport::expectInChild;

namespace {

using peers::inTestNetwork;

VornFixture cluster()
{
    VornFixture f;
    f.masterName = "hostA.example.com";
    f.clusters = {"cluster1", "Other"};
    f.resources = {"mem", "gpu", "fast"};
    f.types = {"LINUX64", "NTX64"};
    f.models = {"X86_64", "ARM64"};
    f.factors = {2.5f, 4.0f};
    peers::VornHost a;
    a.name = "hostA.example.com";
    a.resClass = 0x5;           // mem and fast
    a.maxCpus = 8;
    a.busy = {1.5f, 2.5f, 3.5f};
    a.addr = "127.0.0.1";
    peers::VornHost b;
    b.name = "hostB.example.com";
    b.type = 128;               // unknown type
    b.model = 1026;             // unknown model
    b.flags = 0x8 | 0x10;
    f.hosts = {a, b};
    return f;
}

// The host-selection request as it travels: words and XDR strings.
struct Decision {
    int ofWhat = -1, options = 0, numHosts = 0;
    std::string hostType, resReq;
    std::vector<std::string> prefs;
};

Decision decision(const std::string &body)
{
    Decision d;
    size_t at = 0;
    auto word = [&]() {
        uint32_t n = 0;
        if (at + 4 <= body.size())
            memcpy(&n, body.data() + at, 4);
        at += 4;
        return (int)ntohl(n);
    };
    auto str = [&]() {
        int len = word();
        std::string s = at + (size_t)len <= body.size() ? body.substr(at, (size_t)len) : "";
        at += ((size_t)len + 3) / 4 * 4;
        return s;
    };
    d.ofWhat = word();
    d.options = word();
    d.hostType = str();
    d.numHosts = word();
    d.resReq = str();
    int n = word();
    for (int i = 0; i < n && at < body.size(); i++)
        d.prefs.push_back(str());
    return d;
}

Decision lastDecision(VornPeer &peer, int code)
{
    auto reqs = peer.requests();
    for (auto it = reqs.rbegin(); it != reqs.rend(); ++it)
        if (it->code == code)
            return decision(it->body);
    return Decision();
}

TEST(HostInfo, RecordsFromTheCompactReply)
{
    if (!inTestNetwork())
        return;
    expectInChild([] {
        VornPeer peer(cluster());
        VornClient client(peer.port());
        int n = -1;
        struct hostInfo *h = zo_gethostinfo(NULL, &n, NULL, 0, 0);
        ASSERT_NE(h, nullptr) << zoerrno;
        ASSERT_EQ(n, 2);
        EXPECT_STREQ(h[0].hostName, "hostA.example.com");
        EXPECT_STREQ(h[0].hostType, "LINUX64");
        EXPECT_STREQ(h[0].hostModel, "X86_64");
        EXPECT_FLOAT_EQ(h[0].cpuFactor, 2.5f);
        EXPECT_EQ(h[0].maxCpus, 8);
        ASSERT_EQ(h[0].nResources, 2);
        EXPECT_STREQ(h[0].resources[0], "mem");
        EXPECT_STREQ(h[0].resources[1], "fast");
        EXPECT_EQ(h[0].numIndx, 3);
        EXPECT_FLOAT_EQ(h[0].busyThreshold[2], 3.5f);
        EXPECT_EQ(h[0].isServer, 1);
        EXPECT_STREQ(h[0].hostAddr, "127.0.0.1");
        EXPECT_STREQ(h[0].windows, "-");
        EXPECT_STREQ(h[1].hostType, "unknown");
        EXPECT_STREQ(h[1].hostModel, "unknown");
        EXPECT_FLOAT_EQ(h[1].cpuFactor, 1.0f);
        EXPECT_EQ(h[1].isServer, 2);
        EXPECT_EQ(h[1].flag10, 1);
        // The request: any host, the local host first, a blank requirement.
        Decision d = lastDecision(peer, 6);
        EXPECT_EQ(d.ofWhat, 0);
        EXPECT_EQ(d.resReq, " ");
        EXPECT_EQ(d.hostType, " ");
        ASSERT_EQ(d.prefs.size(), 1u);
        EXPECT_EQ(d.prefs[0], "hostA.example.com");
        EXPECT_TRUE(peer.requests().back().tcp);

        EXPECT_STREQ(zo_gethosttype("hostA"), "LINUX64");
        EXPECT_STREQ(zo_gethostmodel(NULL), "X86_64");
        ASSERT_NE(zo_gethostfactor("hostA"), nullptr);
        EXPECT_FLOAT_EQ(*zo_gethostfactor("hostA"), 2.5f);
        EXPECT_EQ(free4hostinfo(), 0);
    });
}

TEST(HostInfo, NameListChecks)
{
    if (!inTestNetwork())
        return;
    expectInChild([] {
        VornPeer peer(cluster());
        VornClient client(peer.port());
        char unknown[] = "nosuchhost", b[] = "hostB", bad[] = "hostB@nocluster", good[] = "hostB@cluster1";
        // An unknown name skipped with its line; the rest goes.
        char *list1[] = {unknown, b};
        testing::internal::CaptureStderr();
        int n = 0;
        EXPECT_NE(zo_gethostinfo(NULL, &n, list1, 2, 0x80000), nullptr) << zoerrno;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "nosuchhost: unknown host name.\n");
        Decision d = lastDecision(peer, 6);
        EXPECT_EQ(d.ofWhat, 1);
        EXPECT_EQ(d.prefs, (std::vector<std::string>{"hostA.example.com", "hostb.example.com"}));
        // Every name unknown, or without the option.
        char *list2[] = {unknown};
        testing::internal::CaptureStderr();
        EXPECT_EQ(zo_gethostinfo(NULL, &n, list2, 1, 0x80000), nullptr);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(zoerrno, ZOE_BAD_HOSTNAME);
        EXPECT_EQ(zo_gethostinfo(NULL, &n, list2, 1, 0), nullptr);
        EXPECT_EQ(zoerrno, ZOE_BAD_HOSTNAME);
        // host@cluster: the cluster must be known.
        char *list3[] = {bad};
        EXPECT_EQ(zo_gethostinfo(NULL, &n, list3, 1, 0), nullptr);
        EXPECT_EQ(zoerrno, ZOE_BAD_CLUSTER);
        char *list4[] = {good};
        EXPECT_NE(zo_gethostinfo(NULL, &n, list4, 1, 0), nullptr);
        EXPECT_EQ(lastDecision(peer, 6).prefs.back(), "hostb.example.com@cluster1");
        // The local daemon only for the local host alone.
        int before = peer.count(6);
        char *list5[] = {b};
        EXPECT_EQ(zo_gethostinfo(NULL, &n, list5, 1, 0x40000), nullptr);
        EXPECT_EQ(zoerrno, ZOE_BAD_ARGS);
        EXPECT_EQ(peer.count(6), before);
        EXPECT_EQ(zo_gethostinfo(NULL, &n, NULL, 1, 0), nullptr);
        EXPECT_EQ(zoerrno, ZOE_BAD_ARGS);
        // One host gives its factor; a cluster answered by two hosts none.
        float factor = -1;
        EXPECT_EQ(zo_gethostfactor4Yaskelm("hostA", &factor), 0);
        EXPECT_FLOAT_EQ(factor, 2.5f);
        EXPECT_EQ(zo_gethostfactor4Yaskelm("cluster1", &factor), -2);
        EXPECT_FLOAT_EQ(factor, 0.0f);
    });
}

TEST(HostInfo, SharedResourceNamesAreCheckedBeforeAnyRequest)
{
    std::string longest(38, 'r'), tooLong(39, 'r');
    char ok[] = "licA";
    char *names[] = {ok, tooLong.data(), longest.data()};
    char *withNull[] = {ok, NULL};
    struct {
        char **names;
        int count;
        bool countGiven;
        int err;
        int countAfter;
    } cases[] = {
        {names, 1, false, ZOE_BAD_ARGS, 0}, {names, -1, true, ZOE_BAD_ARGS, -1},
        {NULL, 2, true, ZOE_BAD_ARGS, 2},   {names, 3, true, ZOE_BAD_RESOURCE, 1},
        {withNull, 2, true, ZOE_BAD_RESOURCE, 1},
    };
    for (const auto &c : cases) {
        int count = c.count;
        zoerrno = 0;
        EXPECT_EQ(zo_sharedresourceinfo(c.names, c.countGiven ? &count : NULL, NULL, 0), nullptr);
        EXPECT_EQ(zoerrno, c.err);
        EXPECT_EQ(count, c.countGiven ? c.countAfter : c.count);
    }
}

// The daemon's shared resources come back as records, the previous reply
// released by the next call; the request names what was asked for (one
// empty name for all) and the host's official name (a blank for none).
TEST(HostInfo, SharedResourcesAsTheDaemonAnswers)
{
    if (!inTestNetwork())
        return;
    expectInChild([] {
        VornFixture f = cluster();
        f.shared = {{"licA", {{"4", {"hostA.example.com", "hostB.example.com"}}, {"2", {"hostC.example.com"}}}},
                    {"scratch", {}}};
        VornPeer peer(f);
        VornClient client(peer.port());
        int n = 0;
        struct zoResourceInfo *r = zo_sharedresourceinfo(NULL, &n, NULL, 0);
        ASSERT_NE(r, nullptr) << zoerrno;
        ASSERT_EQ(n, 2);
        EXPECT_STREQ(r[0].resourceName, "licA");
        ASSERT_EQ(r[0].nInstances, 2);
        EXPECT_STREQ(r[0].instances[0].value, "4");
        ASSERT_EQ(r[0].instances[0].nHosts, 2);
        EXPECT_STREQ(r[0].instances[0].hostList[1], "hostB.example.com");
        EXPECT_STREQ(r[0].instances[1].value, "2");
        ASSERT_EQ(r[0].instances[1].nHosts, 1);
        EXPECT_STREQ(r[0].instances[1].hostList[0], "hostC.example.com");
        EXPECT_STREQ(r[1].resourceName, "scratch");
        EXPECT_EQ(r[1].nInstances, 0);

        char lic[] = "licA";
        char *names[] = {lic};
        n = 1;
        r = zo_sharedresourceinfo(names, &n, "hostB", 8);
        ASSERT_NE(r, nullptr) << zoerrno;
        EXPECT_EQ(n, 2);
        EXPECT_STREQ(r[1].resourceName, "scratch");
        n = 1;
        EXPECT_EQ(zo_sharedresourceinfo(names, &n, "nosuch.invalid", 0), nullptr);
        EXPECT_EQ(zoerrno, ZOE_BAD_HOSTNAME);

        std::vector<std::string> sent;
        for (const auto &q : peer.requests())
            if (q.code == 14) {
                EXPECT_TRUE(q.tcp);
                sent.push_back(q.body);
            }
        auto bytes = [](const xdrtest::Wire &w) { return std::string(w.b.begin(), w.b.end()); };
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0], bytes(xdrtest::Wire().word(1).word(0).str("").str(" ")));
        // The host cache keeps official names in lower case.
        EXPECT_EQ(sent[1], bytes(xdrtest::Wire().word(1).word(8).str("licA").str("hostb.example.com")));
    });
}

TEST(ClusterInfo, NamesAndRecords)
{
    if (!inTestNetwork())
        return;
    expectInChild([] {
        VornFixture f = cluster();
        peers::VornCluster c;
        c.name = "cluster1";
        c.master = "hostA.example.com";
        c.typeClass = 0;
        c.typeBits = {1};
        c.resClass = 0x6;
        c.admins = {"root", "admin1"};
        c.adminIds = {0, 501};
        peers::VornCluster plain;
        plain.name = "Other";
        plain.master = "hostB.example.com";
        plain.typeClass = 0x3;
        f.clusterInfos = {c, plain};
        VornPeer peer(f);
        VornClient client(peer.port());
        EXPECT_EQ(zo_isclustername("cluster1"), 1);
        EXPECT_EQ(zo_isclustername("CLUSTER1"), 0);
        EXPECT_EQ(zo_isclustername(NULL), 0);
        EXPECT_EQ(peer.count(12), 1);
        // A name that is no cluster fails before the request.
        char c1[] = "cluster1", nope[] = "nope";
        char *names[] = {c1, nope};
        EXPECT_EQ(zo_clusterinfo(NULL, NULL, names, 2, 0), nullptr);
        EXPECT_EQ(zoerrno, ZOE_BAD_CLUSTER);
        EXPECT_EQ(peer.count(9), 0);
        EXPECT_EQ(zo_clusterinfo(NULL, NULL, NULL, 1, 0), nullptr);
        EXPECT_EQ(zoerrno, ZOE_BAD_ARGS);

        int n = 0;
        struct clusterInfo *ci = zo_clusterinfo(NULL, &n, names, 1, 0);
        ASSERT_NE(ci, nullptr) << zoerrno;
        ASSERT_EQ(n, 2);
        EXPECT_STREQ(ci[0].clusterName, "cluster1");
        EXPECT_STREQ(ci[0].masterName, "hostA.example.com");
        ASSERT_EQ(ci[0].nTypes, 1);
        EXPECT_STREQ(ci[0].hostTypes[0], "NTX64");
        ASSERT_EQ(ci[0].nResources, 2);
        EXPECT_STREQ(ci[0].resources[0], "gpu");
        EXPECT_STREQ(ci[0].resources[1], "fast");
        ASSERT_EQ(ci[0].nAdmins, 2);
        EXPECT_STREQ(ci[0].admins[1], "admin1");
        EXPECT_EQ(ci[0].adminIds[1], 501);
        EXPECT_EQ(ci[1].nTypes, 2);
        EXPECT_EQ(ci[1].nAdmins, 0);
        EXPECT_EQ(ci[1].admins, nullptr);
        EXPECT_EQ(ci[1].adminIds, nullptr);
        EXPECT_EQ(ci[1].nResources, 0);
        EXPECT_EQ(ci[1].resources, nullptr);
        // The list is fetched again after the release.
        free4hostinfo();
        EXPECT_EQ(zo_isclustername("Other"), 1);
        EXPECT_EQ(peer.count(12), 2);
    });
}

TEST(ClusterInfo, TablesFactorsAndIndexNames)
{
    if (!inTestNetwork())
        return;
    expectInChild([] {
        VornFixture f = cluster();
        f.indexNames = {"r15s", "r1m"};
        f.modelFactors = {{"ARM64", 4.0f}};
        VornPeer peer(f);
        VornClient client(peer.port());
        struct zoInfo *info = zo_info();
        ASSERT_NE(info, nullptr) << zoerrno;
        EXPECT_EQ(info->nRes, 3);
        EXPECT_EQ(info->nModels, 2);
        EXPECT_FLOAT_EQ(info->cpuFactor[1], 4.0f);
        char **names = zo_indexnames(info);
        ASSERT_NE(names, nullptr);
        // The first two resources carry both index flags in the fixture.
        EXPECT_STREQ(names[0], "mem");
        EXPECT_STREQ(names[1], "gpu");
        EXPECT_EQ(names[2], nullptr);
        float *factor = zo_getmodelfactor("ARM64");
        ASSERT_NE(factor, nullptr) << zoerrno;
        EXPECT_FLOAT_EQ(*factor, 4.0f);
        VornBehaviour refuse;
        refuse.status = 12;
        peer.behave(7, refuse);
        EXPECT_EQ(zo_getmodelfactor("NONE"), nullptr);
        EXPECT_EQ(zoerrno, ZOE_BAD_MODEL);
    });
}

TEST(LoadQuery, RequestAndRecords)
{
    if (!inTestNetwork())
        return;
    expectInChild([] {
        VornFixture f = cluster();
        peers::VornLoad l;
        l.name = "hostA.example.com";
        l.status = {0, 0};
        l.li = {0.5f, 1.0f, 2.0f};
        f.loads = {l};
        f.loadFlags = 0x3;
        VornPeer peer(f);
        VornClient client(peer.port());
        int n = 0;
        struct hostLoad *loads = zo_load(NULL, &n, 0x1, NULL);
        ASSERT_NE(loads, nullptr) << zoerrno;
        ASSERT_EQ(n, 1);
        EXPECT_STREQ(loads[0].hostName, "hostA.example.com");
        EXPECT_FLOAT_EQ(loads[0].li[2], 2.0f);
        EXPECT_EQ(isGD_unknown_, 1);
        Decision d = lastDecision(peer, 2);
        EXPECT_EQ(d.numHosts, 99999);
        EXPECT_EQ(d.options & 0x1, 0);
        EXPECT_EQ(d.resReq, " ");
        EXPECT_TRUE(peer.requests().back().tcp);

        // Index names become a filter after the requirement.
        char r15s[] = "r15s", ut[] = "ut";
        char *wanted[] = {r15s, ut, NULL};
        char **names = wanted;
        n = 1;
        ASSERT_NE(zo_loadinfo("select[type==any]", &n, 0, NULL, NULL, 0, &names), nullptr);
        EXPECT_EQ(lastDecision(peer, 2).resReq, "select[type==any] filter[r15s:ut:]");
        ASSERT_NE(names, nullptr);
        EXPECT_STREQ(names[0], "r15s");
        names = wanted;
        ASSERT_NE(zo_loadinfo(NULL, &n, 0, NULL, NULL, 0, &names), nullptr);
        EXPECT_EQ(lastDecision(peer, 2).resReq, "filter[r15s:ut:]");
        EXPECT_EQ(zo_loadinfo(NULL, &n, 0, NULL, NULL, 0, NULL), nullptr);
        EXPECT_EQ(zoerrno, ZOE_BAD_ARGS);

        // The local host alone goes by UDP, unless TCP is forced.
        char a[] = "hostA";
        char *self[] = {a};
        n = 1;
        ASSERT_NE(zo_loadofhosts(NULL, &n, 0, NULL, self, 1), nullptr) << zoerrno;
        EXPECT_FALSE(peer.requests().back().tcp);
        set_loadinfo_UseTcp();
        ASSERT_NE(zo_loadofhosts(NULL, &n, 0, NULL, self, 1), nullptr);
        EXPECT_TRUE(peer.requests().back().tcp);

        // Fewer names than wanted with the exact bit; unknown names skipped.
        char b[] = "hostB", c1[] = "cluster1", none[] = "nosuchhost";
        char *two[] = {a, b};
        n = 3;
        EXPECT_EQ(zo_loadofhosts(NULL, &n, 0x1, NULL, two, 2), nullptr);
        EXPECT_EQ(zoerrno, ZOE_NO_HOST);
        char *withCluster[] = {a, c1};
        n = 3;
        EXPECT_NE(zo_loadofhosts(NULL, &n, 0x1, NULL, withCluster, 2), nullptr);
        char *three[] = {a, none, b};
        n = 0;
        testing::internal::CaptureStderr();
        EXPECT_NE(zo_loadofhosts(NULL, &n, 0x80000, NULL, three, 3), nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "lovmek: unknown host name nosuchhost\n");
        d = lastDecision(peer, 2);
        EXPECT_EQ(d.prefs.size(), 3u);
        EXPECT_EQ(d.numHosts, 2);
        n = 1;
        EXPECT_EQ(zo_loadofhosts(NULL, &n, 0, NULL, three, 3), nullptr);
        EXPECT_EQ(zoerrno, ZOE_BAD_HOSTNAME);
    });
}

TEST(LoadQuery, AdjustmentAndSyntaxCheck)
{
    if (!inTestNetwork())
        return;
    expectInChild([] {
        VornPeer peer(cluster());
        VornClient client(peer.port());
        struct placeInfo place[2];
        memset(place, 0, sizeof(place));
        strcpy(place[0].hostName, "hostA");
        place[0].numTask = -3;
        strcpy(place[1].hostName, "hostB");
        place[1].numTask = 2;
        EXPECT_EQ(zo_loadadj(NULL, place, 2), 0) << zoerrno;
        EXPECT_STREQ(place[0].hostName, "hosta.example.com");
        EXPECT_EQ(place[0].numTask, 0);
        EXPECT_EQ(peer.count(3), 1);
        EXPECT_EQ(zo_loadadj(NULL, place, 0), -1);
        EXPECT_EQ(zoerrno, ZOE_BAD_ARGS);
        strcpy(place[1].hostName, "nosuchhost");
        EXPECT_EQ(zo_loadadj(NULL, place, 2), -1);

        EXPECT_EQ(expSyntax_("select[mem>1]"), 0);
        VornBehaviour refuse;
        refuse.status = 3;
        peer.behave(11, refuse);
        EXPECT_EQ(expSyntax_(NULL), -1);
        EXPECT_EQ(zoerrno, ZOE_BAD_RESREQ);
        auto reqs = peer.requests();
        // The empty text: a length word of 0.
        EXPECT_EQ(reqs.back().body.substr(0, 4), std::string(4, '\0'));
    });
}

TEST(LoadQuery, GpuResourceNames)
{
    struct {
        const char *name;
        int want;
    } cases[] = {{"gpu_mode0", 1},  {"gpu_model0", 1}, {"gpu_ut", 1},     {"gpu_shared_avg_ut", 1},
                 {"gpu_driver", 1}, {"gpu_driver1", 0}, {"gpu", 0},       {"ngpus", 0},
                 {NULL, 0},         {"gpu_topology", 1}};
    for (const auto &c : cases)
        EXPECT_EQ(zo_isgpures(c.name), c.want) << (c.name ? c.name : "NULL");
}

TEST(GpuInfo, TopologyBindingAndHostRecords)
{
    if (!inTestNetwork())
        return;
    expectInChild([] {
        VornFixture f = cluster();
        peers::VornGpuHost g;
        g.name = "hostA.example.com";
        g.gpus = {{0, "TeslaX", 2.0f, 0.5f}, {1, "TeslaY", 1.0f, 0.25f}};
        peers::VornGpuHost empty;
        empty.name = "hostB.example.com";
        f.gpuHosts = {g, empty};
        f.binds = {{3, 5, {2, 7}}};
        VornPeer peer(f);
        VornClient client(peer.port());

        int n = 0;
        struct hostGpuInfo *h = zo_gethostgpuinfo(NULL, &n, NULL, 0, 0);
        ASSERT_NE(h, nullptr) << zoerrno;
        ASSERT_EQ(n, 2);
        EXPECT_STREQ(h[0].hostName, "hostA.example.com");
        ASSERT_EQ(h[0].ngpus, 2);
        EXPECT_STREQ(h[0].gpuAttrs[1].gpuText1, "TeslaY");
        ASSERT_EQ(h[0].gpuAttrs[1].nNvlinks, 1);
        EXPECT_EQ(h[0].gpuAttrs[1].nvlinkMasks[0], 101);
        EXPECT_FLOAT_EQ(h[0].gpuLoads[0].loadValue1, 0.5f);
        EXPECT_STREQ(h[1].hostName, "hostB.example.com");
        EXPECT_EQ(h[1].ngpus, 0);
        EXPECT_EQ(h[1].gpuAttrs, nullptr);
        EXPECT_NE(zo_gethostgpuinfo(NULL, &n, NULL, 0, 0), nullptr);   // the previous records go

        // No topology on the host: success without a tree.
        xnode *tree = (xnode *)0x1;
        VornBehaviour noTopo;
        noTopo.status = 48;
        peer.behave(41, noTopo);
        EXPECT_EQ(zo_getGpuTopo(&tree), 0);
        EXPECT_EQ(tree, (xnode *)0x1);
        noTopo.status = 9;
        peer.behave(41, noTopo);
        EXPECT_EQ(zo_getGpuTopo(&tree), -1);

        struct cpuBindInfoList *list = (struct cpuBindInfoList *)calloc(1, sizeof(*list));
        ASSERT_EQ(zo_bindinfo(3, list), 1) << zoerrno;
        cpuBindInfo2Env(list);
        EXPECT_STREQ(getenv("VORN_UDP"), "2 7");
        EXPECT_STREQ(getenv("ZOR_INTELLIGENT_CPU_BIND_ENABLED"), "Y");
        destroyCpuBindInfoList(list);
        destroyCpuBindInfoList(NULL);

        // No container images from a daemon that refuses.
        VornBehaviour refuse;
        refuse.status = 9;
        peer.behave(44, refuse);
        EXPECT_EQ(zo_getDockerImgs(NULL), nullptr);
        EXPECT_EQ(zoerrno, ZOE_VORN_DENIED);
    });
}

TEST(GpuInfo, TopologyTreeAndContainerImagesOfTheFixture)
{
    if (!inTestNetwork())
        return;
    expectInChild([] {
        VornFixture f = cluster();
        peers::VornNode gpu0, gpu1, bridge;
        gpu0.type = XNODE_PCIDEV;
        gpu0.strings = {{XATTR_GPU_BUSID, "0000:3b:00.0"}};
        gpu1.type = XNODE_PCIDEV;
        gpu1.index = 1;
        gpu1.strings = {{XATTR_GPU_BUSID, "0000:af:00.0"}};
        bridge.type = XNODE_BRIDGE;
        bridge.children = {gpu0, gpu1};
        f.gpuTopology.type = XNODE_HOST;
        f.gpuTopology.ints = {{XATTR_AVAIL_GPUS, 2}};
        f.gpuTopology.children = {bridge};
        f.imageHosts = {"hostA.example.com", "hostB.example.com"};
        f.images = {{"ubuntu", {{"22.04", {0x3}}, {"20.04", {0x2}}}}, {"scratch", {}}};
        f.masterFlags = 0x1;
        VornPeer peer(f);
        VornClient client(peer.port());

        // The master's reply header tells whether images are reported.
        EXPECT_EQ(zo_vornReportDockerImg(), 0);
        ASSERT_NE(zo_getmastername(), nullptr) << zoerrno;
        EXPECT_EQ(zo_vornReportDockerImg(), 1);

        xnode *tree = NULL;
        ASSERT_EQ(zo_getGpuTopo(&tree), 0) << zoerrno;
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(tree->type, XNODE_HOST);
        xattr *avail = xtree_get_attr(tree, XATTR_AVAIL_GPUS);
        ASSERT_NE(avail, nullptr);
        EXPECT_EQ(avail->value.data.i, 2);
        xnode *br = xtree_nth_child(tree, 0);
        ASSERT_NE(br, nullptr);
        ASSERT_EQ(br->children.numObjs, 2);
        xattr *bus = xtree_get_attr(xtree_nth_child(br, 1), XATTR_GPU_BUSID);
        ASSERT_NE(bus, nullptr);
        EXPECT_STREQ(bus->value.data.s, "0000:af:00.0");
        EXPECT_EQ(xtree_nth_child(br, 1)->index, 1);
        xtree_destroy(tree);
        // The request went to the local daemon by the local host's name.
        EXPECT_FALSE(peer.requests().back().tcp);

        clsDockerImgs *imgs = zo_getDockerImgs(NULL);
        ASSERT_NE(imgs, nullptr) << zoerrno;
        ASSERT_EQ(imgs->hostNum, 2);
        EXPECT_STREQ(imgs->hosts[1], "hostB.example.com");
        ASSERT_EQ(imgs->imageNum, 2);
        EXPECT_STREQ(imgs->images[0].imageName, "ubuntu");
        ASSERT_EQ(imgs->images[0].versionNum, 2);
        EXPECT_STREQ(imgs->images[0].versions[1].version, "20.04");
        ASSERT_EQ(imgs->images[0].versions[0].bitMapLen, 1);
        EXPECT_EQ(imgs->images[0].versions[0].hostBitMap[0], 0x3);
        EXPECT_EQ(imgs->images[1].versionNum, 0);
        EXPECT_EQ(imgs->images[1].versions, nullptr);
        freeClsDockerImgs(&imgs);
        EXPECT_EQ(imgs, nullptr);

        // A cluster without images or hosts.
        VornFixture none = cluster();
        peer.setFixture(none);
        imgs = zo_getDockerImgs("hostA");
        ASSERT_NE(imgs, nullptr) << zoerrno;
        EXPECT_EQ(imgs->hostNum, 0);
        EXPECT_EQ(imgs->hosts, nullptr);
        EXPECT_EQ(imgs->imageNum, 0);
        EXPECT_EQ(imgs->images, nullptr);
        freeClsDockerImgs(&imgs);
    });
}

TEST(GpuInfo, BindingVariablesByDaemonAndTag)
{
    expectInChild([] {
        int cpus[] = {1, 3};
        struct cpuBindInfo entries[] = {{2, 1, 2, cpus}, {4, 0, 2, cpus}, {1, 3, 0, cpus}};
        struct cpuBindInfoList list = {3, entries};
        unsetenv("KORSIND_MAIN");
        testsupport::LogCapture log;
        cpuBindInfo2Env(&list);
        std::string text = log.text();
        EXPECT_NE(text.find("cpuBindInfo2Env: Unknown thread/process tag <1>"), std::string::npos) << text;
        EXPECT_EQ(getenv("KORSIND_MAIN"), nullptr);
        EXPECT_STREQ(getenv("KORVEND_LOG"), "");
        struct hostGpuInfo *none = NULL;
        zo_freeHostGpuInfo(&none);
        zo_freeHostGpuInfo(NULL);
        struct zorLiveConf conf;
        memset(&conf, 0, sizeof(conf));
        conf.objectName = strdup("host1");
        conf.numPairs = 1;
        conf.keys = (char **)calloc(1, sizeof(char *));
        conf.values = (char **)calloc(1, sizeof(char *));
        conf.keys[0] = strdup("k");
        conf.values[0] = strdup("v");
        freeupZorLiveConf(&conf);
        EXPECT_EQ(conf.keys, nullptr);
        EXPECT_EQ(conf.numPairs, 1);
    });
}

} // namespace
