#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <errno.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sched.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "zo.h"
#include "lib.confmisc.h"
#include "lib.host.h"
#include "lib.initenv.h"
#include "param_rows.h"
#include "test_support.h"

using testsupport::expectInChild;
using testsupport::TempDir;

namespace {

// Loads a configuration whose directory holds the hosts text. A process
// that loaded another one before the fork keeps it, so the rows the cache
// reads are set here; rows names more of them.
void useConf(const TempDir &dir, const std::string &hosts, std::vector<std::pair<int, const char *>> rows = {})
{
    dir.write("zor.conf", "ZOR_CONFDIR=" + dir.path() + "\nZOR_SERVERDIR=" + dir.path() + "\nZOR_ENABLE_VOQ=N\n");
    if (!hosts.empty())
        dir.write("hosts", hosts);
    setenv("ZOR_ENVDIR", dir.path().c_str(), 1);
    ASSERT_EQ(initenv_(NULL, NULL), 0);
    voqEnabled = 0;
    setRow(GP_ZOR_CONFDIR, dir.path().c_str());
    for (int row : {GP_ZOR_DHCP_ENV, GP_ZOR_HOST_CACHE_DISABLE, GP_VOQ_HOST_CACHE_DISABLE})
        setRow(row, nullptr);
    for (auto &r : rows)
        setRow(r.first, r.second);
}

// "name +alias ... address ...", or "(none)".
std::string describe(const struct hostent *hp)
{
    if (hp == nullptr)
        return "(none)";
    std::string out = hp->h_name != nullptr ? hp->h_name : "(no name)";
    for (int i = 0; hp->h_aliases != nullptr && hp->h_aliases[i] != nullptr; i++)
        out += std::string(" +") + hp->h_aliases[i];
    for (int i = 0; hp->h_addr_list != nullptr && hp->h_addr_list[i] != nullptr; i++) {
        char text[INET_ADDRSTRLEN];
        out += std::string(" ") + inet_ntop(AF_INET, hp->h_addr_list[i], text, sizeof(text));
    }
    return out;
}

std::string dotted(const struct in_addr *a)
{
    char text[INET_ADDRSTRLEN];
    return a != nullptr ? inet_ntop(AF_INET, a, text, sizeof(text)) : "(none)";
}

struct in_addr addrOf(const char *text)
{
    struct in_addr a;
    EXPECT_EQ(inet_pton(AF_INET, text, &a), 1) << text;
    return a;
}

// A caller's host entry with one address (or none).
struct Entry {
    std::string name;
    struct in_addr addr;
    char *addrs[2];
    char *aliases[1] = {nullptr};
    struct hostent hp;
    Entry(const std::string &n, const char *address) : name(n)
    {
        addrs[0] = nullptr;
        addrs[1] = nullptr;
        if (address != nullptr) {
            addr = addrOf(address);
            addrs[0] = (char *)&addr;
        }
        hp.h_name = name.data();
        hp.h_aliases = aliases;
        hp.h_addrtype = AF_INET;
        hp.h_length = 4;
        hp.h_addr_list = addrs;
    }
};

time_t fakeNow = 1000000;
time_t fakeClock(time_t *out)
{
    if (out != nullptr)
        *out = fakeNow;
    return fakeNow;
}

// The host-net filter of the entries given (nullptr entries kept).
struct Filter {
    std::vector<char *> texts;
    explicit Filter(std::vector<const char *> ranges)
    {
        for (const char *r : ranges)
            texts.push_back(r != nullptr ? strdup(r) : nullptr);
        zorHostNetFilter.nFilters = (int)texts.size();
        zorHostNetFilter.filters = texts.data();
    }
    ~Filter()
    {
        zorHostNetFilter.nFilters = 0;
        zorHostNetFilter.filters = nullptr;
        for (char *t : texts)
            free(t);
    }
};

}  // namespace

// The cache is made on the first look-up, which may come while a caller
// holds a line of the shared reader: that line stays as it was.
TEST(LegacyHostsFile, FirstLookUpLeavesTheCallersLineAlone)
{
    expectInChild([] {
        TempDir dir;
        useConf(dir, "10.0.0.1 hosta a1\n10.0.0.2 hostb\n");
        setenv("DISABLE_HNAME_SERVER", "1", 1);
        dropHostsHashCache_();
        FILE *fp = fopen(dir.write("list", "the caller's first line\nsecond\n").c_str(), "r");
        ASSERT_NE(fp, nullptr);
        char *line = getNextLine_(fp, 1);
        ASSERT_STREQ(line, "the caller's first line");
        EXPECT_EQ(describe(my_gethostbyname("hosta")), "hosta +a1 10.0.0.1");
        EXPECT_STREQ(line, "the caller's first line");
        fclose(fp);
    });
}

// Lines of one official name make one entry; alias ranges become keys; a
// name some line already holds stays with that line.
TEST(LegacyHostsFile, HashCacheGroupsLinesAndExpandsRanges)
{
    expectInChild([] {
        TempDir dir;
        useConf(dir, "10.0.0.1 hosta a1\n"
                     "10.0.1.1\thosta   # its second address\n"
                     "10.0.2.1 nodes node[1-3]\n"
                     "10.0.2.2 other node2 o2\n"
                     "fe80::1 six\n"
                     "10.0.0.1 hosta\n"
                     "lonely\n");
        setenv("DISABLE_HNAME_SERVER", "1", 1);
        logclass = LC_TRACE;
        std::string log;
        {
            testsupport::LogCapture capture;
            EXPECT_EQ(describe(my_gethostbyname("hosta")), "hosta +a1 10.0.0.1 10.0.1.1");
            log = capture.text();
        }
        EXPECT_NE(log.find("Host alias node2 has duplicate definition"), std::string::npos) << log;
        static const struct {
            const char *key, *want;
        } cases[] = {
            {"a1", "hosta +a1 10.0.0.1 10.0.1.1"},
            {"node2", "nodes +node1 +node2 +node3 10.0.2.1"},
            {"other", "other +o2 10.0.2.2"},
            {"six", "(none)"},  // no IPv4 address: not a host of this file
            {"lonely", "(none)"},
            {"HOSTA", "(none)"},  // keys are exact
        };
        for (const auto &c : cases)
            EXPECT_EQ(describe(getHashCacheEnt(c.key)), c.want) << c.key;

        // Through the cache the name is lower-cased first; the reverse line
        // names the host, whose forward entry is what is kept.
        EXPECT_EQ(describe(Gethostbyname_("HostA")), "hosta +a1 10.0.0.1 10.0.1.1");
        struct in_addr a = addrOf("10.0.2.2");
        EXPECT_EQ(describe(Gethostbyaddr_(&a, 4, AF_INET)), "other +o2 10.0.2.2");
        EXPECT_STREQ(getHostOfficialByAddr_(&a), "other");

        int before = nPERF_FindHostInCacheByNameCnt;
        zoerrno = 0;
        EXPECT_EQ(Gethostbyname_(std::string(128, 'h').c_str()), nullptr);
        EXPECT_EQ(zoerrno, ZOE_BAD_HOSTNAME);
        EXPECT_EQ(nPERF_FindHostInCacheByNameCnt, before);  // refused without a lookup
        EXPECT_EQ(Gethostbyname_(std::string(127, 'h').c_str()), nullptr);
        EXPECT_EQ(nPERF_FindHostInCacheByNameCnt, before + HOST_NS_CACHE_SLOTS);
        zoerrno = 0;
        EXPECT_EQ(Gethostbyname_(nullptr), nullptr);
        EXPECT_EQ(zoerrno, ZOE_BAD_ARGS);
    });
}

// With a filter, a host's addresses go in filter order and addresses no
// entry holds are dropped; read line by line, the best line wins.
TEST(LegacyHostsFile, HostNetFilterRanksAddresses)
{
    expectInChild([] {
        TempDir dir;
        const std::string hosts = "10.0.0.5 hostf\n172.16.0.1 hostf\n192.168.0.5 hostf\n10.0.0.6 hostf\n"
                                  "172.16.0.9 outside\n10.0.2.1 nodes node[01-03]\n";
        static const struct {
            bool filtered, hashed;
            const char *name, *want;
        } cases[] = {
            {true, true, "hostf", "hostf 192.168.0.5 10.0.0.5 10.0.0.6"},
            {true, false, "hostf", "hostf 192.168.0.5"},
            {true, false, "outside", "(none)"},
            {false, true, "hostf", "hostf 10.0.0.5 172.16.0.1 192.168.0.5 10.0.0.6"},
            {false, false, "hostf", "hostf 10.0.0.5"},
            {false, false, "node02", "nodes +node[01-03] 10.0.2.1"},
        };
        for (const auto &c : cases) {
            useConf(dir, hosts, {{GP_ZOR_HOST_CACHE_DISABLE, c.hashed ? nullptr : "y"}});
            dropHostsHashCache_();
            Filter filter(c.filtered ? std::vector<const char *>{nullptr, "192.168.*.*", "10.*.*.*"}
                                     : std::vector<const char *>{});
            EXPECT_EQ(describe(my_gethostbyname(c.name)), c.want)
                << c.name << (c.filtered ? " filtered" : "") << (c.hashed ? " hashed" : "");
        }
    });
}

// An address whose name does not resolve back is not cached; a failed
// forced reload keeps the entry as it was.
TEST(LegacyHostCache, AddressMustResolveBack)
{
    expectInChild([] {
        TempDir dir;
        useConf(dir, "172.16.0.7 noback\n10.0.0.7 fwd\n", {{GP_ZOR_HOST_CACHE_DISABLE, "y"}});
        setenv("DISABLE_HNAME_SERVER", "1", 1);
        Filter filter({"10.*.*.*"});
        hostNSCacheSetClock_(fakeClock);
        struct in_addr fwd = addrOf("10.0.0.7"), noback = addrOf("172.16.0.7");
        EXPECT_EQ(describe(Gethostbyaddr_(&fwd, 4, AF_INET)), "fwd 10.0.0.7");
        zoerrno = 0;
        EXPECT_EQ(Gethostbyaddr_(&noback, 4, AF_INET), nullptr);
        EXPECT_EQ(zoerrno, ZOE_BAD_HOSTNAME);

        Entry planted("noback", "172.16.0.7");
        hostNSCacheEnt *slot = setHostEntry_(&planted.hp);
        ASSERT_NE(slot, nullptr);
        time_t loaded = slot->loadTime;
        fakeNow += 10;
        std::string log;
        {
            testsupport::LogCapture capture;
            EXPECT_STREQ(refreshHostName_(&noback), "noback");
            log = capture.text();
        }
        EXPECT_NE(log.find("failed to update expired cache for host <noback>.  Keeping old cache entry."),
                  std::string::npos)
            << log;
        EXPECT_EQ(describe(&slot->hp), "noback 172.16.0.7");
        EXPECT_EQ(slot->loadTime, loaded);
        EXPECT_EQ(Gethostbyaddr_(nullptr, 4, AF_INET), nullptr);
        EXPECT_EQ(zoerrno, ZOE_BAD_ARGS);
    });
}

// A full cache gives the slot used longest ago (the lowest one among
// equal times) to a new host; every name lookup walks all slots.
TEST(LegacyHostCache, FullCacheReplacesLeastRecentlyUsed)
{
    expectInChild([] {
        TempDir dir;
        useConf(dir, "");
        setenv("DISABLE_HNAME_SERVER", "1", 1);
        hostNSCacheSetClock_(fakeClock);
        std::vector<hostNSCacheEnt *> slots;
        for (int i = 0; i < HOST_NS_CACHE_SLOTS; i++) {
            fakeNow = (i == 10 || i == 20) ? 500 : 1000 + i;
            char address[32];
            snprintf(address, sizeof(address), "10.1.%d.%d", i / 256, i % 256);
            Entry e("lru" + std::to_string(i), address);
            slots.push_back(setHostEntry_(&e.hp));
            ASSERT_NE(slots.back(), nullptr);
        }
        fakeNow = 9000;
        int before = nPERF_FindHostInCacheByNameCnt;
        EXPECT_EQ(isValidHost_("missing"), 0);
        EXPECT_EQ(nPERF_FindHostInCacheByNameCnt - before, HOST_NS_CACHE_SLOTS);

        Entry fresh("fresh", "10.2.0.1");
        EXPECT_EQ(setHostEntry_(&fresh.hp), slots[10]);
        EXPECT_EQ(isValidHost_("lru10"), 0);
        EXPECT_EQ(isValidHost_("lru20"), 1);  // used now: no longer the oldest
        Entry fresh2("fresh2", "10.2.0.2");
        EXPECT_EQ(setHostEntry_(&fresh2.hp), slots[0]);
        EXPECT_STREQ(getHostOfficialByName_("FRESH"), "fresh");
        // A host stored without an address is known, but has none to give.
        Entry bare("bare", nullptr);
        ASSERT_NE(setHostEntry_(&bare.hp), nullptr);
        EXPECT_EQ(isValidHost_("bare"), 1);
        EXPECT_EQ(getHostEntryByName_("bare"), nullptr);
        EXPECT_EQ(getHostFirstAddr_("bare"), nullptr);
        // A caller may hand back an entry the cache returned.
        struct hostent *own = Gethostbyname_("fresh");
        ASSERT_NE(own, nullptr);
        hostNSCacheEnt *again = setHostEntry_(own);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(describe(&again->hp), "fresh 10.2.0.1");
    });
}

namespace {

int hookAnswer(const char *name, int)
{
    if (name == nullptr)
        return 0;
    std::string n = name;
    if (n == "st")
        return 8;
    if (n == "dhcp1")
        return 2;
    if (n == "dhcp8")
        return 2 | 8;
    return -1;
}

}  // namespace

// Entries expire after a day, except in DHCP mode where ordinary entries
// expire at once but only lookups that ask for it load them again.
TEST(LegacyHostCache, LifetimesAndReloads)
{
    expectInChild([] {
        TempDir dir;
        useConf(dir, "10.2.0.1 ttlhost\n", {{GP_ZOR_HOST_CACHE_DISABLE, "y"}});
        setenv("DISABLE_HNAME_SERVER", "1", 1);
        hostNSCacheSetClock_(fakeClock);
        auto cached = [](const char *name) { return describe(Gethostbyname_ex_(name, HOSTNS_NO_LOAD)); };
        EXPECT_EQ(describe(Gethostbyname_("ttlhost")), "ttlhost 10.2.0.1");
        EXPECT_EQ(isInDHCPEnv(), 0);
        dir.write("hosts", "10.2.0.2 ttlhost\n");
        fakeNow += 86400;
        EXPECT_EQ(describe(Gethostbyname_("ttlhost")), "ttlhost 10.2.0.1");
        fakeNow += 1;
        EXPECT_EQ(isValidHost_("ttlhost"), 1);  // outside DHCP mode any lookup reloads
        EXPECT_EQ(cached("ttlhost"), "ttlhost 10.2.0.2");
        dir.write("hosts", "10.2.0.4 ttlhost\n");
        EXPECT_EQ(dotted(refreshHostAddr_("ttlhost")), "10.2.0.4");
        dir.write("hosts", "");
        EXPECT_EQ(dotted(refreshHostAddr_("ttlhost")), "10.2.0.4");  // a failed reload keeps the entry
    });
    expectInChild([] {
        TempDir dir;
        useConf(dir, "10.3.0.1 dh\n10.3.0.9 st\n", {{GP_ZOR_HOST_CACHE_DISABLE, "y"}, {GP_ZOR_DHCP_ENV, "y"}});
        setenv("DISABLE_HNAME_SERVER", "1", 1);
        hostNSCacheSetClock_(fakeClock);
        getHostAttribFuncP = hookAnswer;
        auto cached = [](const char *name) { return describe(Gethostbyname_ex_(name, HOSTNS_NO_LOAD)); };
        EXPECT_EQ(describe(Gethostbyname_("dh")), "dh 10.3.0.1");
        EXPECT_EQ(describe(Gethostbyname_("st")), "st 10.3.0.9");
        EXPECT_EQ(isInDHCPEnv(), 1);
        dir.write("hosts", "10.3.0.2 dh\n10.3.0.8 st\n");
        fakeNow += 100;
        EXPECT_EQ(isValidHost_("dh"), 1);
        EXPECT_STREQ(getHostOfficialByName_("dh"), "dh");
        EXPECT_EQ(cached("dh"), "dh 10.3.0.1");  // neither of them reloaded it
        EXPECT_EQ(describe(Gethostbyname_("dh")), "dh 10.3.0.2");
        EXPECT_EQ(describe(Gethostbyname_("st")), "st 10.3.0.9");  // bit 8: a day
        fakeNow += 86400;
        EXPECT_EQ(describe(Gethostbyname_("st")), "st 10.3.0.8");

        // A host no source knows, kept without address when its attributes
        // say so.
        std::string log;
        {
            testsupport::LogCapture capture;
            logclass = LC_TRACE;
            EXPECT_EQ(Gethostbyname_("dhcp1"), nullptr);
            log = capture.text();
        }
        EXPECT_NE(log.find("Gethostbyname_ex_: host <dhcp1> is a DHCP client without addr"), std::string::npos)
            << log;
        EXPECT_EQ(isValidHost_("dhcp1"), 1);
        EXPECT_EQ(isValidHost_("dhcp8"), 0);
        EXPECT_EQ(isValidHost_("nohost"), 0);

        // The daily attribute refresh asks the hook again for every host.
        Entry dh("dh", "10.3.0.2");
        hostNSCacheEnt *slot = setHostEntry_(&dh.hp);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->attrib, 0);
        getHostAttribFuncP = [](const char *name, int ttl) { return name != nullptr && ttl == 86400 ? 5 : 0; };
        updateHostCacheAttrib_();
        EXPECT_EQ(slot->attrib, 5);
        getHostAttribFuncP = nullptr;
    });
}

// The official name of an address's entry carries the port unless it is
// the default one.
TEST(LegacyHostCache, PortQualifiedNames)
{
    if (!testsupport::privateEtcOrRerun())
        return;
    testsupport::writeFile("/etc/nsswitch.conf", "hosts: files\n");
    testsupport::writeFile("/etc/hosts", "10.5.0.1 peer.lab\n");
    expectInChild([] {
        TempDir dir;
        useConf(dir, "");
        setenv("DISABLE_HNAME_SERVER", "1", 1);
        Entry peer("Peer.Lab", "10.5.0.1");
        ASSERT_NE(setHostEntry_(&peer.hp), nullptr);
        struct sockaddr_in a;
        memset(&a, 0, sizeof(a));
        a.sin_family = AF_INET;
        a.sin_port = htons(6881);
        a.sin_addr = addrOf("10.5.0.1");
        static const struct {
            bool withRecord;
            uint16_t word, defaultPort;
            const char *want;
        } cases[] = {
            {false, 0, 6881, "peer.lab"},
            {false, 0, 1, "peer.lab:6881"},
            {true, 7000, 7000, "peer.lab"},
            {true, 7001, 7000, "peer.lab:7001"},
        };
        // The host-name cache, which finds the address in /etc/hosts, names
        // its peers the same way.
        for (const auto &c : cases) {
            uint16_t record[4] = {0, 0, 0, c.word};
            struct hostent *hp = Gethostbyport_(&a, c.withRecord ? record : nullptr, htons(c.defaultPort));
            ASSERT_NE(hp, nullptr);
            EXPECT_STREQ(hp->h_name, c.want);
            struct addrinfo *named =
                ns_gethostbyport_((struct sockaddr *)&a, c.withRecord ? record : nullptr, htons(c.defaultPort));
            ASSERT_NE(named, nullptr);
            EXPECT_STREQ(named->ai_canonname, c.want);
            ns_freeaddrinfo(named);
        }
        a.sin_addr = addrOf("10.5.0.2");
        EXPECT_EQ(Gethostbyport_(&a, nullptr, 0), nullptr);
    });
}

// Behind the hosts file, the system resolver (a private /etc/hosts here).
TEST(LegacyHostCache, SystemResolverBehindTheHostsFile)
{
    if (!testsupport::privateEtcOrRerun())
        return;
    testsupport::writeFile("/etc/nsswitch.conf", "hosts: files\n");
    testsupport::writeFile("/etc/hosts", "127.0.0.1 localhost\n"
                                         "10.9.0.1 sys1.zotest.invalid sys1\n"
                                         "10.9.0.2 both.zotest.invalid both\n"
                                         "10.0.0.9 rev9.zotest.invalid\n"
                                         "10.0.0.5 multi.zotest.invalid\n"
                                         "10.0.0.6 multi.zotest.invalid\n"
                                         "172.16.0.1 multi.zotest.invalid\n"
                                         "10.6.0.1 legacyhost.zotest.invalid legacyhost\n");
    expectInChild([] {
        TempDir dir;
        useConf(dir, "10.8.0.2 both\n10.0.0.8 rev9.zotest.invalid\n");
        EXPECT_EQ(describe(Gethostbyname_("SYS1")), "sys1.zotest.invalid +sys1 10.9.0.1");
        EXPECT_EQ(describe(Gethostbyname_("both")), "both 10.8.0.2");  // the hosts file first
        EXPECT_EQ(Gethostbyname_ex_("legacyhost", HOSTNS_FILE_ONLY), nullptr);
        EXPECT_EQ(describe(Gethostbyname_("legacyhost")), "legacyhost.zotest.invalid +legacyhost 10.6.0.1");
        // 10.0.0.9 is named rev9.zotest.invalid, which the hosts file puts
        // at 10.0.0.8: both are kept, the forward answer first.
        struct in_addr a = addrOf("10.0.0.9");
        EXPECT_EQ(describe(Gethostbyaddr_(&a, 4, AF_INET)), "rev9.zotest.invalid 10.0.0.8 10.0.0.9");
        setenv("DISABLE_HNAME_SERVER", "1", 1);
        EXPECT_EQ(Gethostbyname_("localhost"), nullptr);
        unsetenv("DISABLE_HNAME_SERVER");
        EXPECT_EQ(dotted(getHostFirstAddr_("localhost")), "127.0.0.1");
        // A timing level times the system lookups.
        timinglevel = 1;
        {
            testsupport::LogCapture capture;
            EXPECT_NE(filteredGetHostByName("sys1"), nullptr);
            std::string log = capture.text();
            EXPECT_NE(log.find("L0 gethostbyname rtime "), std::string::npos) << log;
        }
        timinglevel = 0;

        vyd_free_ip_mask_list(voqPreferredIPMaskList);
        voqPreferredIPMaskList = nullptr;
        EXPECT_EQ(vyd_init_ip_mask_list("172.16.0.0/16", &voqPreferredIPMaskList), 0);
        EXPECT_EQ(describe(filteredGetHostByName("multi.zotest.invalid")),
                  "multi.zotest.invalid 172.16.0.1 10.0.0.6 10.0.0.5");  // the preferred one goes first
        {
            Filter filter({"192.168.*.*", "10.*.*.*"});
            EXPECT_EQ(describe(filteredGetHostByName("multi.zotest.invalid")), "multi.zotest.invalid 10.0.0.5");
        }
        {
            Filter filter({"192.168.*.*"});
            EXPECT_EQ(filteredGetHostByName("multi.zotest.invalid"), nullptr);
        }
    });
    // The local host name: the virtual one whenever it is set, else the
    // official name of the system's host name.
    expectInChild([] {
        TempDir dir;
        useConf(dir, "");
        testsupport::setLocalHostName("virt1");
        EXPECT_STREQ(zo_getmyhostname(), "virt1");
        ASSERT_EQ(unshare(CLONE_NEWUTS), 0);
        ASSERT_EQ(sethostname("legacyhost", 10), 0);
        testsupport::setLocalHostName(nullptr);
        EXPECT_STREQ(zo_getmyhostname(), "legacyhost.zotest.invalid");
        ASSERT_EQ(sethostname("unknownhost", 11), 0);
        EXPECT_STREQ(zo_getmyhostname(), "legacyhost.zotest.invalid");  // kept once known
        virtualCluster = 1;
        testsupport::setLocalHostName("virt2");
        EXPECT_STREQ(zo_getmyhostname(), "virt2");
        testsupport::setLocalHostName("virt3");
        EXPECT_STREQ(zo_getmyhostname(), "virt2");  // a virtual daemon keeps its name
        virtualCluster = 0;
    });
    expectInChild([] {
        TempDir dir;
        useConf(dir, "");
        ASSERT_EQ(unshare(CLONE_NEWUTS), 0);
        ASSERT_EQ(sethostname("unknownhost", 11), 0);
        testsupport::setLocalHostName(nullptr);
        EXPECT_EQ(zo_getmyhostname(), nullptr);
    });
}

// The resolver child bounds a lookup on a name service that never answers.
TEST(LegacyHostCache, ResolverChildTimeOut)
{
    if (!testsupport::privateEtcOrRerun())
        return;
    expectInChild([] {
        ASSERT_TRUE(testsupport::enterPrivateNetwork());
        int dns = testsupport::silentNameServer();
        ASSERT_GE(dns, 0);
        testsupport::writeFile("/etc/hosts", "10.4.0.1 quick.zotest.invalid\n10.4.0.3 quick2\n10.4.0.4 quick3\n"
                                             "10.4.0.5 byaddr\n");
        TempDir dir;
        useConf(dir, "");
        EXPECT_EQ(describe(Gethostbyname_("quick.zotest.invalid")), "quick.zotest.invalid 10.4.0.1");
        EXPECT_EQ(hostResolverChild_(), -1);  // no time-out, no child

        libHostLookupTimeout = 500;
        EXPECT_EQ(describe(Gethostbyname_("quick2")), "quick2 10.4.0.3");  // answered in time
        int first = hostResolverChild_();
        EXPECT_GT(first, 0);
        struct in_addr a = addrOf("10.4.0.5");
        EXPECT_STREQ(getHostOfficialByAddr_(&a), "byaddr");  // by address too
        EXPECT_EQ(hostResolverChild_(), first);

        auto timed = [](const char *name) {
            auto t0 = std::chrono::steady_clock::now();
            EXPECT_EQ(Gethostbyname_(name), nullptr);
            return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0)
                .count();
        };
        long ms = timed("slow.zotest.invalid");
        EXPECT_GE(ms, 450);
        EXPECT_LT(ms, 2500);
        EXPECT_EQ(zoerrno, ZOE_BAD_HOSTNAME);
        EXPECT_EQ(hostResolverChild_(), -1);  // stopped, and reaped
        EXPECT_EQ(waitpid(first, nullptr, WNOHANG), -1);
        EXPECT_EQ(errno, ECHILD);

        EXPECT_EQ(describe(Gethostbyname_("quick3")), "quick3 10.4.0.4");
        int second = hostResolverChild_();
        EXPECT_GT(second, 0);
        EXPECT_NE(second, first);

        libHostLookupTimeout = 2000;
        ms = timed("slow2.zotest.invalid");
        EXPECT_GE(ms, 1900);
        EXPECT_LT(ms, 4500);

        // A child that died is noticed at the next request and replaced.
        EXPECT_EQ(describe(filteredGetHostByName("quick2")), "quick2 10.4.0.3");
        int third = hostResolverChild_();
        ASSERT_GT(third, 0);
        kill(third, SIGKILL);
        waitpid(third, nullptr, 0);
        EXPECT_EQ(describe(filteredGetHostByName("quick2")), "quick2 10.4.0.3");
        EXPECT_GT(hostResolverChild_(), 0);
        EXPECT_NE(hostResolverChild_(), third);

        libHostLookupTimeout = -1;
        EXPECT_EQ(describe(filteredGetHostByName("quick2")), "quick2 10.4.0.3");
        EXPECT_EQ(hostResolverChild_(), -1);
        close(dns);
    });
}
