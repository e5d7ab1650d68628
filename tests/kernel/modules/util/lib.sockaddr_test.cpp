/*
 * Checks the socket-address helpers mostly against the system's own getaddrinfo, getnameinfo and
 * inet_pton, so that few expected values are written by hand. Input records are built from address
 * text by numeric() and passed on as generic pointers by sa(). Whether IPv6 is accepted is
 * process-wide state set through controlSupport4IPv6, so a test that depends on it sets it first,
 * often with an IPv6Support object that switches it off again on leaving the scope. The IPv6 probe
 * also remembers its answer, which is why its cases run in separate child processes.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <string.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>

#include "lib.sockaddr.h"
#include "test_support.h"

namespace {

// The system resolver's record of a numeric address text.
struct sockaddr_storage numeric(const char *text, socklen_t *len = nullptr)
{
    struct addrinfo hints, *ai = nullptr;
    // Zeroed hints leave the family as AF_UNSPEC, so one call takes IPv4 and IPv6 texts alike;
    // AI_NUMERICHOST keeps it from looking up names.
    memset(&hints, 0, sizeof(hints));
    hints.ai_flags = AI_NUMERICHOST;
    struct sockaddr_storage ss;
    // The resolver fills only ai_addrlen bytes, 16 for IPv4. Clearing the whole record first gives
    // the rest a known value.
    memset(&ss, 0, sizeof(ss));
    EXPECT_EQ(getaddrinfo(text, nullptr, &hints, &ai), 0) << text;
    // EXPECT_EQ does not stop the function, so a failed parse gets here with ai still null. The
    // caller then receives an all-zero record, and its len is left as it was.
    if (ai != nullptr) {
        memcpy(&ss, ai->ai_addr, ai->ai_addrlen);
        if (len != nullptr)
            *len = ai->ai_addrlen;
        freeaddrinfo(ai);
    }
    return ss;
}

// Takes the record by reference, so a setter called through the pointer changes the caller's own
// variable.
struct sockaddr *sa(struct sockaddr_storage &ss)
{
    return (struct sockaddr *)&ss;
}

// Switches IPv6 support for the life of the object.
struct IPv6Support {
    // The destructor sets support to off, not to the value found before. Nested objects would
    // therefore lose support when the inner one ends.
    explicit IPv6Support(int on) { controlSupport4IPv6(on); }
    ~IPv6Support() { controlSupport4IPv6(0); }
};

}  // namespace

// The resolver's records and texts are the oracle for every family form.
TEST(SockaddrText, AgreesWithTheResolver)
{
    IPv6Support on(1);
    // The last text carries interface index 1 as its scope, so it is the one text whose host
    // string contains a '%'.
    static const char *texts[] = {"10.0.0.1", "255.255.255.255", "0.0.0.0", "::1", "2001:db8::5:1",
                                  "::ffff:10.1.2.3", "fe80::1%1"};
    for (const char *text : texts) {
        socklen_t len = 0;
        struct sockaddr_storage ss = numeric(text, &len);
        char host[NI_MAXHOST];
        ASSERT_EQ(getnameinfo(sa(ss), len, host, sizeof(host), nullptr, 0, NI_NUMERICHOST), 0);
        // Our text never carries the scope: the address bytes alone.
        std::string want(host);
        // Without a '%', find() returns npos and substr() keeps the whole text; "fe80::1%..." is
        // cut to "fe80::1".
        want = want.substr(0, want.find('%'));
        char buf[64];
        // Mode 1 would append a port, but these records come from a lookup without a service and
        // have port 0, so the bare address is expected.
        ASSERT_NE(sockaddr_ntop_address(sa(ss), buf, sizeof(buf), 1), nullptr) << text;
        EXPECT_EQ(want, buf) << text;
        EXPECT_EQ(sockaddr_size(sa(ss)), (int)len) << text;

        struct sockaddr_storage parsed;
        memset(&parsed, 0, sizeof(parsed));
        // Reading the text back closes the circle. For fe80::1 the parsed record lacks the scope
        // that ss has, and the two must still compare equal.
        ASSERT_EQ(sockaddr_pton(sa(parsed), want.c_str()), 0) << text;
        EXPECT_EQ(sockaddr_cmpaddr(sa(parsed), sa(ss)), 0) << text;
    }

    // Mixes valid forms with near misses: too few or too many parts, a leading zero, a scope
    // suffix, a leading blank and an empty text. inet_pton decides which of them count as valid.
    static const char *literals[] = {"10.0.0.1", "10.0.0", "1.2.3.4.5", "010.1.1.1", "::", "::ffff:1.2.3.4",
                                     "fe80::1%1", "gggg::1", "1:2:3:4:5:6:7:8:9", "", " 10.0.0.1"};
    for (const char *text : literals) {
        unsigned char buf[sizeof(struct in6_addr)];
        // The helper must return exactly 1 or 0, since it is compared with a bool and not just
        // tested for being nonzero.
        EXPECT_EQ(straddr_isIPv4(text), inet_pton(AF_INET, text, buf) == 1) << text;
        EXPECT_EQ(straddr_isIPv6(text), inet_pton(AF_INET6, text, buf) == 1) << text;
    }
    EXPECT_EQ(straddr_isIPv4(nullptr), 0);
    EXPECT_EQ(straddr_isIPv6(nullptr), 0);
}

TEST(SockaddrText, PortSuffixAndBufferSize)
{
    struct sockaddr_storage ss = numeric("10.0.0.1");
    // Ports go in and come out in network byte order, hence htons on both sides. The direct read
    // of sin_port below shows that the value is stored without a further swap.
    ASSERT_EQ(sockaddr_setport(sa(ss), htons(6881)), 0);
    EXPECT_EQ(sockaddr_getport(sa(ss)), htons(6881));
    EXPECT_EQ(((struct sockaddr_in *)&ss)->sin_port, htons(6881));
    char buf[64];
    // Of the modes tried here, only 1 adds the port; 2 and 0 give the address alone.
    EXPECT_STREQ(sockaddr_ntop_address(sa(ss), buf, sizeof(buf), 1), "10.0.0.1:6881");
    EXPECT_STREQ(sockaddr_ntop_address(sa(ss), buf, sizeof(buf), 2), "10.0.0.1");
    EXPECT_STREQ(sockaddr_ntop_address(sa(ss), buf, sizeof(buf), 0), "10.0.0.1");
    // A port of 0 counts as none, so mode 1 leaves out the suffix instead of printing ":0".
    ASSERT_EQ(sockaddr_setport(sa(ss), 0), 0);
    EXPECT_STREQ(sockaddr_ntop_address(sa(ss), buf, sizeof(buf), 1), "10.0.0.1");

    struct sockaddr_storage wide = numeric("192.168.100.200");
    sockaddr_setport(sa(wide), htons(6881));
    // The address has 15 characters and needs 16 bytes with its terminator; ":6881" adds 5 and
    // makes it 21. Below 16 the call fails, from 16 to 20 the suffix is dropped whole and not cut
    // short, and at 21 everything fits.
    EXPECT_EQ(sockaddr_ntop_address(sa(wide), buf, 10, 1), nullptr);
    EXPECT_STREQ(sockaddr_ntop_address(sa(wide), buf, 16, 1), "192.168.100.200");
    EXPECT_STREQ(sockaddr_ntop_address(sa(wide), buf, 20, 1), "192.168.100.200");
    EXPECT_STREQ(sockaddr_ntop_address(sa(wide), buf, 21, 1), "192.168.100.200:6881");
    EXPECT_EQ(sockaddr_ntop_address(sa(wide), buf, 0, 0), nullptr);
    EXPECT_EQ(sockaddr_ntop_address(sa(wide), nullptr, 64, 0), nullptr);

    struct sockaddr_storage v6 = numeric("2001:db8::1");
    sockaddr_setport(sa(v6), htons(443));
    // The IPv6 form has the port after a plain colon, without brackets around the address.
    EXPECT_STREQ(sockaddr_ntop_address(sa(v6), buf, sizeof(buf), 1), "2001:db8::1:443");
    // A negative port is refused before anything is stored: the 443 set above is still there.
    EXPECT_EQ(sockaddr_setport(sa(v6), -1), -1);
    EXPECT_EQ(sockaddr_getport(sa(v6)), htons(443));
    // Only the low 16 bits are stored.
    ASSERT_EQ(sockaddr_setport(sa(v6), 0x12345), 0);
    EXPECT_EQ(sockaddr_getport(sa(v6)), 0x2345);
}

TEST(SockaddrCompare, MappedFormsAndPorts)
{
    struct sockaddr_storage v4 = numeric("10.1.2.3"), mapped = numeric("::ffff:10.1.2.3"),
                            other = numeric("::ffff:10.1.2.4"), compat = numeric("::a01:203"),
                            v4b = numeric("10.1.2.3");
    // sockaddr_cmpaddr2 sees through the mapped form in either argument order, while
    // sockaddr_cmpaddr answers -1 as soon as the families differ.
    EXPECT_EQ(sockaddr_cmpaddr2(sa(v4), sa(mapped)), 0);
    EXPECT_EQ(sockaddr_cmpaddr2(sa(mapped), sa(v4)), 0);
    EXPECT_EQ(sockaddr_cmpaddr(sa(v4), sa(mapped)), -1);
    EXPECT_NE(sockaddr_cmpaddr2(sa(v4), sa(other)), 0);
    EXPECT_NE(sockaddr_cmpaddr2(sa(v4), sa(compat)), 0);
    EXPECT_EQ(sockaddr_cmpaddr2(sa(mapped), sa(mapped)), 0);
    EXPECT_EQ(sockaddr_cmpaddr2(nullptr, sa(v4)), -1);
    struct sockaddr_storage higher = numeric("10.1.2.4");
    EXPECT_LT(sockaddr_cmpaddr(sa(v4), sa(higher)), 0);

    // Only the address bytes count, not the port or the rest of the record.
    sockaddr_setport(sa(v4b), htons(99));
    EXPECT_EQ(sockaddr_cmpaddr(sa(v4), sa(v4b)), 0);
    // Ports 0 and 99 differ, which gives 1 and no ordering; equal ports give 0, and different
    // families give -1 even before the ports matter.
    EXPECT_EQ(sockaddr_cmpport(sa(v4), sa(v4b)), 1);
    sockaddr_setport(sa(v4), htons(99));
    EXPECT_EQ(sockaddr_cmpport(sa(v4), sa(v4b)), 0);
    EXPECT_EQ(sockaddr_cmpport(sa(v4), sa(mapped)), -1);

    // These two differ only in sin6_scope_id, 1 against 0, which the address comparison leaves
    // out.
    struct sockaddr_storage scoped1 = numeric("fe80::1%1"), scoped2 = numeric("fe80::1");
    EXPECT_EQ(sockaddr_cmpaddr(sa(scoped1), sa(scoped2)), 0);
}

TEST(SockaddrConvert, MappedRoundTrip)
{
    struct sockaddr_storage v4 = numeric("10.1.2.3"), want = numeric("::ffff:10.1.2.3");
    sockaddr_setport(sa(v4), htons(6881));
    struct sockaddr *v6 = convertToIPv4MappedIPv6(sa(v4));
    ASSERT_NE(v6, nullptr);
    EXPECT_EQ(v6->sa_family, AF_INET6);
    // Compares all 16 address bytes: ten zeros, two of 0xff, then the four bytes 10, 1, 2, 3.
    EXPECT_EQ(memcmp(&((struct sockaddr_in6 *)v6)->sin6_addr, &((struct sockaddr_in6 *)&want)->sin6_addr, 16), 0);
    EXPECT_EQ(sockaddr_getport(v6), htons(6881));
    EXPECT_EQ(((struct sockaddr_in6 *)v6)->sin6_scope_id, 0u);

    // v6 is read again further down, so converting back must leave the record behind it intact.
    struct sockaddr *back = convertFromIPv4MappedIPv6(v6);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->sa_family, AF_INET);
    EXPECT_EQ(sockaddr_cmpaddr(back, sa(v4)), 0);
    EXPECT_EQ(sockaddr_cmpport(back, sa(v4)), 0);

    struct sockaddr_in6 out;
    // The fill pattern exposes any byte that the _r form fails to write, because the whole
    // structure is compared with v6 afterwards.
    memset(&out, 0xaa, sizeof(out));
    ASSERT_EQ(convertToIPv4MappedIPv6_r(sa(v4), (struct sockaddr *)&out), 0);
    EXPECT_EQ(memcmp(&out, v6, sizeof(out)), 0);
    // Input that is already IPv6 is refused, and the copy taken here proves that a refused call
    // does not write to the output.
    struct sockaddr_in6 untouched = out;
    EXPECT_EQ(convertToIPv4MappedIPv6_r(v6, (struct sockaddr *)&out), -1);
    EXPECT_EQ(memcmp(&out, &untouched, sizeof(out)), 0);
    EXPECT_EQ(convertToIPv4MappedIPv6_r(sa(v4), nullptr), -1);
    // Each direction takes only its own source family: plain IPv4 cannot be unmapped, and an IPv6
    // record cannot be mapped again.
    EXPECT_EQ(convertFromIPv4MappedIPv6(sa(v4)), nullptr);
    EXPECT_EQ(convertToIPv4MappedIPv6(v6), nullptr);
}

// Records of another family are no address: every operation fails.
TEST(SockaddrCompare, OtherFamiliesAndNullFail)
{
    struct sockaddr_storage un;
    memset(&un, 0, sizeof(un));
    // Only the family is set, since that field alone has to turn the helpers away.
    un.ss_family = AF_UNIX;
    char buf[64];
    EXPECT_EQ(sockaddr_size(sa(un)), -1);
    EXPECT_EQ(sockaddr_size(nullptr), -1);
    EXPECT_EQ(sockaddr_cmpaddr(sa(un), sa(un)), -1);
    EXPECT_EQ(sockaddr_cmpport(sa(un), sa(un)), -1);
    EXPECT_EQ(sockaddr_setport(sa(un), 1), -1);
    EXPECT_EQ(sockaddr_getport(sa(un)), -1);
    EXPECT_EQ(sockaddr_getport(nullptr), -1);
    EXPECT_EQ(sockaddr_ntop_address(sa(un), buf, sizeof(buf), 0), nullptr);
    EXPECT_EQ(sockaddr_setaddrspecial(sa(un), SOCKADDR_LOOPBACK), -1);
    // The yes-or-no queries answer 0 for a foreign or null record, where the other helpers return
    // -1 or nullptr.
    EXPECT_EQ(sockaddr_isaddrspecial(sa(un), SOCKADDR_WILDCARD), 0);
    EXPECT_EQ(sockaddr_isaddrspecial(nullptr, SOCKADDR_WILDCARD), 0);
    EXPECT_EQ(isGlobalIPv6Address(sa(un)), 0);
    EXPECT_EQ(sockaddr_pton(nullptr, "10.0.0.1"), -1);
    EXPECT_EQ(sockaddr_pton(sa(un), nullptr), -1);
}

TEST(SockaddrSpecial, LoopbackAndWildcard)
{
    static const struct {
        const char *text;
        int kind, want;
    } cases[] = {
        {"127.0.0.1", SOCKADDR_LOOPBACK, 1}, {"127.0.0.2", SOCKADDR_LOOPBACK, 0},
        {"::1", SOCKADDR_LOOPBACK, 1}, {"::ffff:127.0.0.1", SOCKADDR_LOOPBACK, 1},
        {"::ffff:127.0.0.2", SOCKADDR_LOOPBACK, 0}, {"::127.0.0.1", SOCKADDR_LOOPBACK, 0},
        {"0.0.0.0", SOCKADDR_WILDCARD, 1}, {"::", SOCKADDR_WILDCARD, 1},
        {"::1", SOCKADDR_WILDCARD, 0}, {"127.0.0.1", 3, 0},
    };
    for (const auto &c : cases) {
        struct sockaddr_storage ss = numeric(c.text);
        EXPECT_EQ(sockaddr_isaddrspecial(sa(ss), c.kind), c.want) << c.text << " kind " << c.kind;
    }

    // The setter writes the address bytes only.
    static const char *families[] = {"10.9.8.7", "2001:db8::7"};
    for (const char *text : families) {
        struct sockaddr_storage ss = numeric(text), want;
        sockaddr_setport(sa(ss), htons(7));
        ASSERT_EQ(sockaddr_setaddrspecial(sa(ss), SOCKADDR_LOOPBACK), 0);
        // The setter keeps the record's family, so the family decides which loopback address to
        // expect.
        want = numeric(ss.ss_family == AF_INET ? "127.0.0.1" : "::1");
        EXPECT_EQ(sockaddr_cmpaddr(sa(ss), sa(want)), 0) << text;
        EXPECT_EQ(sockaddr_getport(sa(ss)), htons(7));
        ASSERT_EQ(sockaddr_setaddrspecial(sa(ss), SOCKADDR_WILDCARD), 0);
        EXPECT_EQ(sockaddr_isaddrspecial(sa(ss), SOCKADDR_WILDCARD), 1) << text;
        EXPECT_EQ(sockaddr_setaddrspecial(sa(ss), 3), -1);
    }
}

TEST(SockaddrText, IPv6LiteralsOnlyWithIPv6Support)
{
    struct sockaddr_storage ss;
    memset(&ss, 0, sizeof(ss));
    // Set explicitly because the switch is shared by the whole process and the tests may run in
    // any order.
    controlSupport4IPv6(0);
    EXPECT_EQ(sockaddr_pton(sa(ss), "fe80::1"), -1);
    // The family is still the 0 from memset, so a refused text has not begun to fill in the
    // record.
    EXPECT_EQ(ss.ss_family, 0);
    // Three-part addresses, which inet_aton would take, are refused; four parts are required.
    EXPECT_EQ(sockaddr_pton(sa(ss), "10.0.0"), -1);
    ASSERT_EQ(sockaddr_pton(sa(ss), "10.0.0.1"), 0);
    EXPECT_EQ(ss.ss_family, AF_INET);
    {
        IPv6Support on(1);
        sockaddr_setport(sa(ss), htons(5));
        // The record still holds the IPv4 address from above, so this also shows that a used
        // record can change its family.
        ASSERT_EQ(sockaddr_pton(sa(ss), "fe80::1"), 0);
        EXPECT_EQ(ss.ss_family, AF_INET6);
        struct sockaddr_storage want = numeric("fe80::1");
        EXPECT_EQ(sockaddr_cmpaddr(sa(ss), sa(want)), 0);
        // A scope suffix is refused even with IPv6 on, although the system resolver takes the same
        // text in numeric().
        EXPECT_EQ(sockaddr_pton(sa(ss), "fe80::1%1"), -1);
    }
}

TEST(SockaddrResolve, FamilyFollowsIPv6Support)
{
    struct addrinfo *ai = nullptr;
    controlSupport4IPv6(0);
    // With support off, asking for AF_INET6 does not help: an IPv6 literal fails, and the IPv4
    // literal below resolves to AF_INET records in spite of the family asked for.
    EXPECT_NE(my_getaddrinfo_("::1", -1, AI_NUMERICHOST, AF_INET6, SOCK_STREAM, &ai), 0);
    ASSERT_EQ(my_getaddrinfo_("127.0.0.1", 6881, AI_NUMERICHOST, AF_INET6, SOCK_STREAM, &ai), 0);
    for (struct addrinfo *p = ai; p != nullptr; p = p->ai_next) {
        EXPECT_EQ(p->ai_family, AF_INET);
        EXPECT_EQ(p->ai_socktype, SOCK_STREAM);
        // The port is passed in host order, 6881, and stands in the result in network order.
        EXPECT_EQ(sockaddr_getport(p->ai_addr), htons(6881));
    }
    freeaddrinfo(ai);
    {
        IPv6Support on(1);
        ai = nullptr;
        ASSERT_EQ(my_getaddrinfo_("::1", -1, AI_NUMERICHOST, AF_INET6, SOCK_DGRAM, &ai), 0);
        EXPECT_EQ(ai->ai_family, AF_INET6);
        // Port -1 means that none is given, and the record comes back with port 0.
        EXPECT_EQ(sockaddr_getport(ai->ai_addr), 0);
        freeaddrinfo(ai);
    }
    // A passive wildcard with a port and no node.
    ai = nullptr;
    ASSERT_EQ(my_getaddrinfo_(nullptr, 0, AI_PASSIVE, AF_INET, SOCK_STREAM, &ai), 0);
    EXPECT_EQ(sockaddr_isaddrspecial(ai->ai_addr, SOCKADDR_WILDCARD), 1);
    freeaddrinfo(ai);
    EXPECT_EQ(my_any_addrinfo("127.0.0.1", 1, AF_INET, SOCK_STREAM, 0), nullptr);
}

TEST(SockaddrProbe, GlobalIPv6Addresses)
{
    static const struct {
        const char *text;
        int want;
    } cases[] = {
        {"::a00:1", 0}, {"::", 0}, {"::1", 0}, {"fe80::1", 0}, {"febf::1", 0}, {"fec0::1", 0},
        {"feff::1", 0}, {"ff02::1", 0}, {"::ffff:10.0.0.1", 0}, {"2001:db8::1", 1}, {"fe00::1", 1},
        {"fd00::1", 1}, {"::1:0:0:1", 1},
    };
    for (const auto &c : cases) {
        struct sockaddr_storage ss = numeric(c.text);
        EXPECT_EQ(isGlobalIPv6Address(sa(ss)), c.want) << c.text;
    }
    struct sockaddr_storage v4 = numeric("8.8.8.8");
    EXPECT_EQ(isGlobalIPv6Address(sa(v4)), 0);
    EXPECT_EQ(isGlobalIPv6Address(nullptr), 0);
}

TEST(SockaddrProbe, IPv4IsUsableAndCached)
{
    // The expected answer comes from opening a socket here, so the test also holds on a host
    // without IPv4. The second call must repeat the first answer.
    int s = socket(AF_INET, SOCK_STREAM, 0);
    int want = s >= 0 ? 1 : 0;
    if (s >= 0)
        close(s);
    EXPECT_EQ(ipv4enabled(), want);
    EXPECT_EQ(ipv4enabled(), want);
}

// The IPv6 probe resolves the local host name: a private hosts file decides
// what it finds. Its answer is cached per process, so each case runs in a
// child of its own.
TEST(SockaddrProbe, IPv6FollowsTheLocalHostsAddresses)
{
    // The rest overwrites files in /etc, so it may run only where inPrivateEtc() holds. The first
    // pass just starts the test again in such a place, reports how that went and returns.
    if (!testsupport::inPrivateEtc()) {
        EXPECT_TRUE(testsupport::rerunInPrivateEtc());
        return;
    }
    char host[256];
    ASSERT_EQ(gethostname(host, sizeof(host)), 0);
    // Limits host lookups to the hosts file, so that no DNS answer can change the outcome.
    testsupport::writeFile("/etc/nsswitch.conf", "hosts: files\n");
    testsupport::expectInChild([&] {
        controlSupport4IPv6(0);
        // This 0 comes from the switch and is not remembered: once support is on, the same process
        // gets -1.
        EXPECT_EQ(ipv6enabled(), 0);
        // Only link-local and loopback addresses: undecided at every call.
        testsupport::writeFile("/etc/hosts", "fe80::1 " + std::string(host) + "\n::1 " + host + "\n");
        controlSupport4IPv6(1);
        EXPECT_EQ(ipv6enabled(), -1);
        EXPECT_EQ(ipv6enabled(), -1);
        // A global address that is not on this host cannot be bound either.
        testsupport::writeFile("/etc/hosts", "2001:db8::dead " + std::string(host) + "\n");
        EXPECT_EQ(ipv6enabled(), -1);
    });
    testsupport::expectInChild([&] {
        // No IPv6 address at all: decided 0 for good.
        testsupport::writeFile("/etc/hosts", "127.0.0.1 " + std::string(host) + "\n");
        controlSupport4IPv6(1);
        EXPECT_EQ(ipv6enabled(), 0);
        // A fresh probe of this file would give -1, as in the first child, so the 0 below can only
        // be the remembered answer.
        testsupport::writeFile("/etc/hosts", "fe80::1 " + std::string(host) + "\n");
        EXPECT_EQ(ipv6enabled(), 0);
        controlSupport4IPv6(0);
        EXPECT_EQ(ipv6enabled(), 0);
    });
    testsupport::expectInChild([&] {
        // A global address on this host's own loopback binds: usable for good.
        ASSERT_TRUE(testsupport::ownNetworkWithIPv6("2001:db8::dead"));
        // The link-local address stands first, so the probe has to go on past an unusable entry to
        // the one that binds.
        testsupport::writeFile("/etc/hosts", "fe80::1 " + std::string(host) + "\n2001:db8::dead " + host + "\n");
        controlSupport4IPv6(1);
        EXPECT_EQ(ipv6enabled(), 1);
        testsupport::writeFile("/etc/hosts", "127.0.0.1 " + std::string(host) + "\n");
        EXPECT_EQ(ipv6enabled(), 1);
        // Switching support off hides the remembered answer without erasing it: the result is 0
        // now and 1 again once support is back, although the hosts file no longer lists an IPv6
        // address.
        controlSupport4IPv6(0);
        EXPECT_EQ(ipv6enabled(), 0);
        controlSupport4IPv6(1);
        EXPECT_EQ(ipv6enabled(), 1);
    });
}
