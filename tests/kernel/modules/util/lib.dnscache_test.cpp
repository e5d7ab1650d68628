/*
 * Checks host-name comparison, bracketed range patterns and the host-name cache that sits on top
 * of them. The string functions run over tables of inputs and wanted results. The cache tests
 * write their own hosts files, start the cache from a block of slots, and compare each address
 * chain after flattening it into one string. Cache, settings and clock belong to the process, so
 * tests that change them lastingly run their body in a child, and tests that write under /etc
 * first make sure they run in a private copy of it. Within a test the steps depend on each other:
 * file contents, clock and earlier lookups decide what a later lookup returns.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "lib.host.h"
#include "test_support.h"

using Names = std::vector<std::string>;

// Each row is tried in both argument orders, so the relation must be symmetric. A shorter name
// matches a longer one only up to a dot: "a.b" equals "A", but "ab" does not equal "a". The empty
// name obeys the same rule, matching ".lab" and not "a". NULL equals nothing, not even another
// NULL.
TEST(EqualHost, CaseAndDomainQualifiedForms)
{
    static const struct {
        const char *a, *b;
        int want;
    } cases[] = {
        {"hostA", "hostA", 1},
        {"hostA", "HOSTa", 1},
        {"host", "HOST.site1.lab", 1},
        {"host.site1", "host.site1.lab", 1},
        {"HOSTA.example.com", "hosta", 1},
        {"a.b", "A", 1},
        {"ab", "a", 0},
        {"a.b.c", "a.b.d", 0},
        {"host.a.lab", "host.b.lab", 0},
        {"hostA", "hostAB", 0},
        {"hostA", "host", 0},
        {"", "", 1},
        {"", ".lab", 1},
        {"", "a", 0},
        {"hostA", NULL, 0},
        {NULL, NULL, 0},
    };
    for (const auto &c : cases) {
        // Rows with NULL are real input here, so the message substitutes printable text before
        // streaming the names.
        EXPECT_EQ(equalHost_(c.a, c.b), c.want) << (c.a ? c.a : "NULL") << " " << (c.b ? c.b : "NULL");
        EXPECT_EQ(equalHost_(c.b, c.a), c.want) << (c.b ? c.b : "NULL") << " " << (c.a ? c.a : "NULL");
    }
}

// Official names come from a private hosts file through the resolver.
TEST(SameHost, ThroughTheOfficialName)
{
    // The body overwrites files under /etc, so outside a private copy this process only reports
    // whether the rerun succeeded and leaves.
    if (!testsupport::inPrivateEtc()) {
        EXPECT_TRUE(testsupport::rerunInPrivateEtc());
        return;
    }
    // Restricting host lookups to files makes the answers depend on the lines written below and on
    // no name server.
    testsupport::writeFile("/etc/nsswitch.conf", "hosts: files\n");
    // The three lines share one address on purpose. aliasone and aliasthree must still differ,
    // which shows that the official name decides and not the address.
    testsupport::writeFile("/etc/hosts",
                           "127.0.0.1 localhost\n"
                           "127.0.0.1 official.zotest.invalid aliasone aliastwo\n"
                           "127.0.0.1 other.zotest.invalid aliasthree\n");
    EXPECT_EQ(sameHost_("aliasone", "aliastwo"), 1);
    EXPECT_EQ(sameHost_("aliasone", "official.zotest.invalid"), 1);
    EXPECT_EQ(sameHost_("aliasone", "aliasthree"), 0);
    EXPECT_EQ(sameHost_("aliasone", "nohost.zotest.invalid"), 0);
    // Neither side has an official name, so this match can only come from comparing the two given
    // texts.
    EXPECT_EQ(sameHost_("nohost.zotest.invalid", "nohost.zotest.invalid"), 1);
    EXPECT_EQ(sameHost_("aliasone", "ALIASONE"), 1);
    EXPECT_EQ(sameHost_(NULL, "aliasone"), 0);
}

// The accepted form is a non-empty prefix followed by one closing bracket group. Blanks around
// values, empty fields and a doubled dash are tolerated, as in "rack[1,,3]" and "rack[1--3]". A
// value is a number or a single letter, the two ends of a range must be of the same kind, and
// nothing but blanks may follow the bracket.
TEST(RangeSyntax, Patterns)
{
    static const struct {
        const char *pattern;
        int want;
    } cases[] = {
        {"rack[1-16]", 1}, {"web[a-c,x]", 1}, {"  rack[1-3,5]  ", 1}, {"rack[ 1 - 3 , 5 ]", 1},
        {"rack[1,,3]", 1}, {"rack[1--3]", 1}, {"rack[01-03]", 1}, {"r[1-2]x[3]", 0},
        {"rack[1x]", 0}, {"rack[ab]", 0}, {"rack[1,a]", 0}, {"rack[a-1]", 0}, {"rack[]", 0},
        {"[1-3]", 0}, {"rack", 0}, {"", 0}, {"rack[1-3", 0}, {"rack]1[", 0}, {"rack[1-3]x", 0},
        {"rack[12*]", 0}, {"rack[1 2]", 0}, {"rack[-3]", 0}, {"rack[1-2-3]", 0}, {"rack[1-]", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(checkRangeSyntax(c.pattern), c.want) << "'" << c.pattern << "'";
    // NULL stays out of the table because the loop's failure message streams the pattern.
    EXPECT_EQ(checkRangeSyntax(NULL), 0);
}

// The result tells the kind of value: 0 for a number, 1 for a single letter, -1 for anything else.
// An accepted field loses its trailing blanks in the caller's buffer but keeps the leading ones,
// so " 7  " becomes " 7". A rejected field is left as it was, even when it is all blanks.
TEST(RangeSyntax, ValueFieldTrimsInPlace)
{
    static const struct {
        const char *field;
        int want;
        const char *after;
    } cases[] = {
        {"12", 0, "12"}, {" 7  ", 0, " 7"}, {"a", 1, "a"}, {"Z\t", 1, "Z"}, {"", -1, ""},
        {"   ", -1, "   "}, {"1x", -1, "1x"}, {"ab", -1, "ab"}, {"a1", -1, "a1"}, {"12*", -1, "12*"},
        {"*", -1, "*"}, {"1 2", -1, "1 2"},
    };
    for (const auto &c : cases) {
        // The function shortens its argument in place, so it needs a writable copy and not the
        // literal. The longest field has four characters, well within the 16 bytes.
        char buf[16];
        strcpy(buf, c.field);
        EXPECT_EQ(chkRangeField(buf), c.want) << "'" << c.field << "'";
        EXPECT_STREQ(buf, c.after);
    }
}

TEST(RangeSyntax, WordSetReader)
{
    char text[] = ",,one,two;;three";
    // The scan keeps its place in this pointer, which each call moves forward. Runs of separators
    // count as one, so the leading ",," and the ";;" produce no empty words.
    char *pos = text;
    std::vector<std::string> words;
    for (char *w; (w = my_getNextWordSet(&pos, ",;")) != NULL;)
        words.push_back(w);
    EXPECT_EQ(words, (Names{"one", "two", "three"}));
    // Once the text is used up the reader keeps returning NULL, also when asked with a different
    // separator set.
    EXPECT_EQ(my_getNextWordSet(&pos, ","), nullptr);
    EXPECT_EQ(charInSet('x', "abx"), 1);
    EXPECT_EQ(charInSet('y', "abx"), 0);
    // Words are kept to 2047 characters; the position passes the whole word.
    std::string longWord(3000, 'w');
    // If the position stopped where the word is cut, the next call would return the remaining 953
    // letters instead of "end".
    longWord += ",end";
    pos = longWord.data();
    EXPECT_EQ(strlen(my_getNextWordSet(&pos, ",")), 2047u);
    EXPECT_STREQ(my_getNextWordSet(&pos, ","), "end");
}

namespace {

// Walks a pattern by handing each name back in as the starting point for the next, until NULL ends
// the walk. The limit of 100 names turns a walk that would go round for ever into a failed
// comparison instead of a hang.
Names enumerate(const char *pattern)
{
    Names out;
    // An empty current name asks for the first one. The function is given no buffer size, so the
    // caller must provide room for the longest name.
    char current[256] = "";
    while (out.size() < 100 && nextAlphaNumericRange(current, pattern) != NULL)
        out.push_back(current);
    return out;
}

}  // namespace

// Names follow the order of the fields, not a sorted order: "r[5,1-2,7]" starts with r5. Leading
// zeros are dropped, so 01-03 gives 1, 2, 3, and a descending range yields just its first value.
// Text that is no valid pattern is returned once as a name of its own, while the valid but empty
// "r[,]" gives no name at all.
TEST(RangeEnumeration, NamesInBodyOrder)
{
    static const struct {
        const char *pattern;
        Names want;
    } cases[] = {
        {"rack[1-3,5]", {"rack1", "rack2", "rack3", "rack5"}},
        {"rack[a-c]", {"racka", "rackb", "rackc"}},
        {"web[x,a-b]", {"webx", "weba", "webb"}},
        {"rack[3-1]", {"rack3"}},
        {"rack[01-03]", {"rack1", "rack2", "rack3"}},
        {"rack[9-11]", {"rack9", "rack10", "rack11"}},
        {"r[5,1-2,7]", {"r5", "r1", "r2", "r7"}},
        {"r[1--2]", {"r1", "r2"}},
        {" r[1-2]", {" r1", " r2"}},
        {"rack[ 1 - 2 , 4 ]", {"rack1", "rack2", "rack4"}},
        // A value repeated in the body is named once, and the walk ends.
        {"r[1-3,2]", {"r1", "r2", "r3"}},
        {"r[2-4,1-5]", {"r2", "r3", "r4", "r1", "r5"}},
        {"r[3,3]", {"r3"}},
        // Not a range pattern: the name itself.
        {"rack[1x]", {"rack[1x]"}},
        {"rack[ab]", {"rack[ab]"}},
        {"rack[]", {"rack[]"}},
        {"[1-3]", {"[1-3]"}},
        {"plain", {"plain"}},
        {"r[,]", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(enumerate(c.pattern), c.want) << c.pattern;

    // A current name that the pattern cannot produce ends the walk rather than restarting it. The
    // cases below are a different prefix, a prefix without a value, a number outside the fields,
    // and a letter against a numeric range.
    char current[32] = "other5";
    EXPECT_EQ(nextAlphaNumericRange(current, "rack[1-9]"), nullptr);
    strcpy(current, "rack");
    EXPECT_EQ(nextAlphaNumericRange(current, "rack[1-9]"), nullptr);
    strcpy(current, "rack4");
    EXPECT_EQ(nextAlphaNumericRange(current, "rack[1-3,5]"), nullptr);  // not one of its names
    // The code of 'a' is 97, which lies within 1-200, so this fails if a letter is ever compared
    // by its code.
    strcpy(current, "racka");
    EXPECT_EQ(nextAlphaNumericRange(current, "rack[1-200]"), nullptr);
    // The walk keeps its place in the name alone: starting at rack2, without the calls before it,
    // still gives rack3.
    strcpy(current, "rack2");
    EXPECT_STREQ(nextAlphaNumericRange(current, "rack[1-3,5]"), "rack3");
    EXPECT_EQ(nextAlphaNumericRange(NULL, "rack[1-3]"), nullptr);
    EXPECT_EQ(nextAlphaNumericRange(current, ""), nullptr);
    EXPECT_EQ(nextAlphaNumericRange(current, NULL), nullptr);
}

// The value is read from the start of what follows the prefix and the rest is ignored: "rack05"
// counts as 5, "rack12x" as 12, "rackbz" as b. The prefix is case-sensitive, unlike host-name
// comparison. A descending range holds only its first value, in agreement with the enumeration
// above.
TEST(RangeEnumeration, Membership)
{
    static const struct {
        const char *node, *pattern;
        int want;
    } cases[] = {
        {"rack05", "rack[1-10]", 1}, {"rack12x", "rack[10-20]", 1}, {"Rack5", "rack[1-10]", 0},
        {"rack11", "rack[1-10]", 0}, {"rack7", "rack[1-3,7]", 1}, {"rackb", "rack[a-c]", 1},
        {"rackd", "rack[a-c]", 0}, {"rackbz", "rack[a-c]", 1}, {"  rack2", "rack[1-3]", 1},
        {"rack", "rack[1-3]", 0}, {"rack3", "rack[3-1]", 1}, {"rack2", "rack[3-1]", 0},
        {"rack2", "rack[ 1 - 3 ]", 1}, {"rack2", "rack[1x]", 0}, {"rack2", "", 0},
        // A letter is not a number: its code does not fall into a numeric range.
        {"rackA", "rack[1-100]", 0}, {"rack1", "rack[a-z]", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(nodeInAlphaNumericRange(c.node, c.pattern), c.want) << c.node << " " << c.pattern;
    EXPECT_EQ(nodeInAlphaNumericRange(NULL, "rack[1-3]"), 0);
    EXPECT_EQ(nodeInAlphaNumericRange("rack1", NULL), 0);
}

// ---- the host-name cache ------------------------------------------------------

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>

using testsupport::TempDir;

namespace {

// The seconds reported by fakeClock. Tests only ever add to it, so a lifetime runs out by
// arithmetic and without sleeping.
time_t fakeNow = 1000000;
time_t fakeClock(time_t *out)
{
    // Follows the contract of time(): the result is returned, and also stored when the caller
    // passes a place for it.
    if (out != nullptr)
        *out = fakeNow;
    return fakeNow;
}

// Starts the cache with the slots given by position (the rest empty).
void startCache(std::vector<std::pair<int, const char *>> texts, std::vector<std::pair<int, long>> nums = {})
{
    // Each slot is a union holding either a text or a number, and zeroing the block makes the
    // unlisted ones read as a null text or as 0. The texts are borrowed: a temporary string in the
    // caller's argument list lives until startCache returns, which covers the ns_init_ call.
    union nsInitSlot block[NS_INIT_SLOTS];
    memset(block, 0, sizeof(block));
    for (auto &t : texts)
        block[t.first].text = t.second;
    for (auto &n : nums)
        block[n.first].num = n.second;
    ns_init_(block);
}

// Addresses of a chain, in order, and the first canonical name.
std::string addrs(struct addrinfo *ai, bool release = true)
{
    std::string out;
    for (struct addrinfo *n = ai; n != nullptr; n = n->ai_next) {
        char text[128];
        out += (out.empty() ? "" : " ") + std::string(sockaddr_ntop_address(n->ai_addr, text, sizeof(text), 0));
    }
    // By the getaddrinfo convention the canonical name sits on the first entry of the chain, so
    // the others are not consulted.
    if (ai != nullptr && ai->ai_canonname != nullptr)
        out += " @" + std::string(ai->ai_canonname);
    // Freed only once the string is complete. With the default argument the caller must not touch
    // the chain again after this call.
    if (release)
        ns_freeaddrinfo(ai);
    return out;
}

std::string lookup(const char *name, int flags = 0)
{
    return addrs(ns_getAddrinfoByNameEx_(name, flags));
}

std::string reverse(const char *text)
{
    // Large enough for both families, as callers pass IPv4 as well as IPv6 text. Zeroing it leaves
    // no stray bytes in the fields the parser does not set.
    struct sockaddr_storage ss;
    memset(&ss, 0, sizeof(ss));
    EXPECT_EQ(sockaddr_pton((struct sockaddr *)&ss, text), 0) << text;
    char name[1025];
    const char *r = ns_getHostNameBySockaddr_((struct sockaddr *)&ss, name, sizeof(name));
    // The result may point into the local buffer, so it is copied into the returned string before
    // that buffer goes away. "(none)" keeps a null result apart from an empty name.
    return r != nullptr ? r : "(none)";
}


} // namespace

// Product hosts file first (patterns and aliases), then the resolver; the
// lifetimes on a clock of our own.
TEST(HostCache, SourcesOrderAndLifetimes)
{
    if (!testsupport::privateEtcOrRerun())
        return;
    testsupport::writeFile("/etc/nsswitch.conf", "hosts: files\n");
    testsupport::writeFile("/etc/hosts", "127.0.0.1 localhost\n10.1.0.5 sysone.zotest.invalid sysone\n"
                                         "10.0.0.1 hosta\n10.1.0.7 revone.zotest.invalid\n");
    TempDir conf;
    conf.write("hosts", "# fixed addresses\n10.0.0.1 host[a-c] alias\n10.0.0.2 hostb  # second line\n"
                        "bad.address hostz\n");
    // Set before the cache starts, so that everything stored from here on is stamped with the fake
    // time.
    ns_setClock_(fakeClock);
    controlSupport4IPv6(1);
    // Slot 1 carries the positive lifetime of 100 seconds and slot 2 the negative one of 10. The
    // steps of 9 and 2 and of 99 and 2 further down are chosen around these limits.
    startCache({{0, conf.path().c_str()}, {1, "100"}, {2, "10"}});

    EXPECT_EQ(lookup("hosta"), "10.0.0.1 @hosta");
    // The qualified name in capitals finds the record by the same first-label match as EqualHost,
    // and the answer shows the spelling of the record.
    EXPECT_EQ(lookup("HOSTC.zotest.invalid"), "10.0.0.1 @hostc");
    EXPECT_EQ(lookup("alias"), "10.0.0.1 @hostc");  // the last expansion of the first field
    EXPECT_EQ(lookup("hostb"), "10.0.0.1 10.0.0.2 @hostb");
    EXPECT_EQ(lookup("hostz"), "");
    // The hosts file wins over the resolver, also with refresh.
    testsupport::writeFile("/etc/hosts", "10.9.9.9 hosta\n10.1.0.5 sysone.zotest.invalid sysone\n"
                                         "10.1.0.7 revone.zotest.invalid\n");
    EXPECT_EQ(lookup("hosta", NS_FLAG_REFRESH), "10.0.0.1 @hosta");

    // Resolver answers do not age; a refresh renews them.
    EXPECT_EQ(lookup("sysone"), "10.1.0.5 @sysone.zotest.invalid");
    testsupport::writeFile("/etc/hosts", "10.1.0.6 sysone.zotest.invalid sysone\n10.1.0.7 revone.zotest.invalid\n");
    // A thousand times the positive lifetime, and the old address must still be returned although
    // the file already holds the new one.
    fakeNow += 100000;
    EXPECT_EQ(lookup("sysone"), "10.1.0.5 @sysone.zotest.invalid");
    EXPECT_EQ(lookup("sysone", NS_FLAG_REFRESH), "10.1.0.6 @sysone.zotest.invalid");

    // A failure is kept for the negative lifetime with its code.
    EXPECT_EQ(lookup("later"), "");
    int code = ns_getLastEAI_();
    EXPECT_NE(code, 0);
    testsupport::writeFile("/etc/hosts", "10.1.0.8 later\n10.1.0.7 revone.zotest.invalid\n");
    // At 9 seconds the stored failure still answers, although /etc/hosts now has the name. Two
    // more make 11, past the limit of 10, and the resolver is asked again. Reading the entry at 9
    // seconds therefore must not restart its lifetime.
    fakeNow += 9;
    EXPECT_EQ(lookup("later"), "");
    EXPECT_EQ(ns_getLastEAI_(), code);
    fakeNow += 2;
    EXPECT_EQ(lookup("later"), "10.1.0.8 @later");
    EXPECT_EQ(ns_getLastEAI_(), 0);

    // Reverse: the hosts file's first name, the resolver's name confirmed
    // forward, loopback the local host; the address cache keeps a name for
    // the positive lifetime.
    EXPECT_EQ(reverse("10.0.0.2"), "hostb");
    EXPECT_EQ(reverse("10.0.0.1"), "hosta");
    // An IPv4 address in its IPv6-mapped form must find the same record as the plain form.
    EXPECT_EQ(reverse("::ffff:10.0.0.1"), "hosta");
    EXPECT_EQ(reverse("127.0.0.1"), "hostA.example.com");
    EXPECT_EQ(reverse("10.1.0.7"), "revone.zotest.invalid");
    testsupport::writeFile("/etc/hosts", "10.1.0.7 revtwo.zotest.invalid\n");
    // 99 seconds stay within the lifetime of 100, so the old name is returned; at 101 the name is
    // asked for anew and revtwo appears.
    fakeNow += 99;
    EXPECT_EQ(reverse("10.1.0.7"), "revone.zotest.invalid");
    fakeNow += 2;
    EXPECT_EQ(reverse("10.1.0.7"), "revtwo.zotest.invalid");
    EXPECT_EQ(reverse("10.1.0.99"), "(none)");

    char buf[8];
    EXPECT_STREQ(ns_getHostNameByName_("hostb.zotest.invalid", buf, sizeof(buf)), "hostb");
    EXPECT_EQ(ns_getHostNameByName_("nohost", buf, sizeof(buf)), nullptr);
    EXPECT_EQ(ns_getHostNameByName_("", buf, sizeof(buf)), nullptr);
    // A size of 4 leaves room for three characters and the terminator.
    EXPECT_STREQ(ns_getHostNameByNameNoCache_("hostc", buf, 4), "hos");  // cut, terminated
    EXPECT_EQ(ns_isValidHost_("hosta"), 1);
    EXPECT_EQ(ns_isValidHost_("nohost"), 0);

    // One address replaces a cached host's chain, with port 0.
    struct sockaddr_in a;
    memset(&a, 0, sizeof(a));
    a.sin_family = AF_INET;
    // A port that must not survive: the stored chain is expected to have port 0.
    a.sin_port = htons(99);
    inet_pton(AF_INET, "10.1.0.6", &a.sin_addr);
    EXPECT_EQ(ns_updateAddrInfoByName("sysone", (struct sockaddr *)&a), 0);
    inet_pton(AF_INET, "10.2.0.1", &a.sin_addr);
    EXPECT_EQ(ns_updateAddrInfoByName("sysone", (struct sockaddr *)&a), 1);
    struct addrinfo *ai = ns_getAddrinfoByName_("sysone");
    ASSERT_NE(ai, nullptr);
    EXPECT_EQ(ai->ai_next, nullptr);
    // The port has to be read before addrs() below, which frees the chain.
    EXPECT_EQ(sockaddr_getport(ai->ai_addr), 0);
    EXPECT_EQ(addrs(ai), "10.2.0.1 @sysone.zotest.invalid");
    EXPECT_EQ(ns_updateAddrInfoByName("nohost", (struct sockaddr *)&a), -1);
    // /etc/hosts no longer lists sysone, so the empty answer that follows proves the cached entry
    // is gone.
    ns_deleteEntryByName_("sysone");
    EXPECT_EQ(lookup("sysone"), "");
    // Returns to the real clock, so that later tests in this process do not run on the frozen one.
    ns_setClock_(nullptr);
}

// The parameter block: lifetimes, strip domains, the mask warning, and
// the name check switched off.
TEST(HostCache, ParameterBlock)
{
    // Runs in a child because the settings, above all the name check switched off at the end,
    // would otherwise stay in force for later tests.
    testsupport::expectInChild([] {
        // The order of the rows matters. Text that gives no usable number leaves the previous
        // value standing, so "letters" and "-5" still expect the 250 of the first row. Leading
        // digits are enough, a missing text restores the default of 86400, and 0 is a valid
        // lifetime.
        static const struct {
            const char *text;
            int want;
        } ttls[] = {{"250", 250}, {"letters", 250}, {"-5", 250}, {"60abc", 60}, {nullptr, 86400}, {"0", 0}};
        for (const auto &t : ttls) {
            startCache({{1, t.text}});
            EXPECT_NE(testsupport::hostCacheSettings().find("hostCachePttl = <" + std::to_string(t.want) + ">"),
                      std::string::npos)
                << (t.text ? t.text : "NULL");
        }
        startCache({{3, "yes"}, {4, "Y"}, {5, ":a.lab::b.net:"}, {7, "not/a/mask"}});
        EXPECT_EQ(testsupport::hostCacheSettings(),
                  "ns_logIPv6Options: preferDualStack = <0> hostCacheDisable = <1> dhcpEnv =<1> "
                  "hostCachePttl = <86400> hostCacheNttl = <60>");
        char *strip = ns_getDupOfStripDomain_();
        ASSERT_NE(strip, nullptr);
        // Each domain is preceded by a byte with its length, and the empty pieces between colons
        // add nothing. The literals are split because a hex escape swallows following hex digits:
        // "\x05a" would be the single byte 0x5a.
        EXPECT_EQ(std::string(strip), "\x05" "a.lab" "\x05" "b.net");
        // The call returns a copy that belongs to the caller.
        free(strip);
        EXPECT_STREQ(getLasLogMsg(), "VOQ_PREFERRED_IP_MASK is malformed/not valid");
        EXPECT_EQ(isInDHCPEnv2(), 1);
        // A block without domains clears the earlier list instead of keeping it.
        startCache({});
        EXPECT_EQ(ns_getDupOfStripDomain_(), nullptr);

        ns_setIgnoreHostNameCheck();
        EXPECT_EQ(ns_getIgnoreHostNameCheck(), 1);
        char buf[64];
        // With the check off, a name that does not resolve comes back exactly as given, capitals
        // included, instead of NULL.
        EXPECT_STREQ(ns_getHostNameByName_("No.Such.Host.zotest.invalid", buf, sizeof(buf)),
                     "No.Such.Host.zotest.invalid");
    });
}

// Domains are stripped before the name is looked up and cached.
TEST(HostCache, StripDomainsAndSharedFirstLabels)
{
    if (!testsupport::privateEtcOrRerun())
        return;
    testsupport::writeFile("/etc/nsswitch.conf", "hosts: files\n");
    // The first line lists x by itself because the stripped name is what gets asked; without that
    // alias the lookup of X.A.LAB would fail.
    testsupport::writeFile("/etc/hosts", "10.3.0.1 x.a.lab x\n10.3.0.2 a.lab\n10.3.0.3 node.b.lab\n10.3.0.4 node.c.lab\n");
    startCache({{5, "a.lab::b.net"}});
    EXPECT_EQ(lookup("X.A.LAB"), "10.3.0.1 @x");  // asked as x; the official name stripped too
    EXPECT_EQ(lookup("a.lab"), "10.3.0.2 @a.lab");  // the domain itself is not shorter
    // Two hosts under one first label: each its own record.
    EXPECT_EQ(lookup("node.b.lab"), "10.3.0.3 @node.b.lab");
    EXPECT_EQ(lookup("node.c.lab"), "10.3.0.4 @node.c.lab");
    char *table = nullptr;
    // The table is gathered by first label, so asking for node.c.lab also lists node.b.lab. The
    // call allocates the text and the caller frees it.
    int len = ns_getHostCacheStr("node.c.lab", &table);
    ASSERT_GT(len, 0);
    EXPECT_EQ(std::string(table), "KEY HOSTNAME OFFICIALNAME IP\n"
                                  "node node.b.lab node.b.lab 10.3.0.3\n"
                                  "node node.c.lab node.c.lab 10.3.0.4\n");
    EXPECT_EQ(len, (int)strlen(table));
    free(table);
    TempDir dir;
    std::string log = dir.file("cache.log");
    EXPECT_EQ(ns_logHostCache("node", log.c_str()), 0);
    // The second call shows that the log file is appended to and not rewritten.
    EXPECT_EQ(ns_logHostCache("node", log.c_str()), 0);
    std::string text = testsupport::readFile(log);
    // Two stamped titles, each with the first record's line only.
    size_t first = text.find("Host cache information for host node:\nKey:node Host name:node.b.lab IP:10.3.0.3 Update time:");
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_NE(text.find("Host cache information for host node:", first + 1), std::string::npos);
    // Unlike the string form above, the log stops after the first record of the label.
    EXPECT_EQ(text.find("node.c.lab"), std::string::npos);
    EXPECT_EQ(text[0], '\n');
    EXPECT_EQ(ns_logHostCache("", nullptr), -1);
    EXPECT_EQ(ns_logHostCache("unknown", nullptr), -1);
    // A negative record: no line in either form.
    EXPECT_EQ(lookup("gone"), "");
    // A remembered failure counts as a known host: the string form gives the bare header and the
    // log call returns 0. A name that was never looked up, like "unknown" above, gives -1.
    ASSERT_GT(ns_getHostCacheStr("gone", &table), 0);
    EXPECT_STREQ(table, "KEY HOSTNAME OFFICIALNAME IP\n");
    free(table);
    std::vector<std::string> lines = testsupport::hostCacheLog([] { EXPECT_EQ(ns_logHostCache("gone", nullptr), 0); });
    EXPECT_TRUE(lines.empty());
    ASSERT_GT(ns_getHostCacheStr("ALL_HOSTS", &table), 0);
    // Only one line is searched for, so the test does not depend on the order in which the hosts
    // are listed.
    EXPECT_NE(strstr(table, "x x x 10.3.0.1\n"), nullptr);
    free(table);
    EXPECT_EQ(ns_logHostCache("ALL_HOSTS", log.c_str()), 0);  // the negative entry writes nothing
}

// The cache of a process of its own: nothing looked up before.
TEST(HostCache, EmptyCacheViews)
{
    if (!testsupport::runsAlone()) {
        EXPECT_TRUE(testsupport::rerunAlone());
        return;
    }
    testsupport::expectInChild([] {
        // Starts as a non-null pointer so that the null found afterwards must have been written by
        // the failing call.
        char *table = (char *)"untouched";
        std::vector<std::string> lines = testsupport::hostCacheLog([&] {
            EXPECT_EQ(ns_getHostCacheStr("ALL_HOSTS", &table), -1);
            EXPECT_EQ(ns_logHostCache("ALL_HOSTS", nullptr), -1);
        });
        EXPECT_EQ(table, nullptr);
        // Has to stop here on a mismatch, because the next check indexes the second line.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_NE(lines[1].find("HTAB_NUM_ELEMENTS = 0"), std::string::npos);
    });
}

// The resolver child bounds the wait on a name service that never answers.
TEST(HostCache, ResolverChildTimeOut)
{
    if (!testsupport::privateEtcOrRerun())
        return;
    testsupport::expectInChild([] {
        ASSERT_TRUE(testsupport::ownNetworkWithIPv6("fd00::14"));
        // The descriptor stays open until the end of the test, so the silent server exists for as
        // long as lookups may reach it.
        int dns = testsupport::silentNameServer();
        ASSERT_GE(dns, 0);
        testsupport::writeFile("/etc/hosts", "10.4.0.1 quick.zotest.invalid\n10.4.0.3 quick2\n");
        startCache({});
        EXPECT_EQ(ns_resolverChild_(), -1);
        EXPECT_EQ(lookup("quick.zotest.invalid"), "10.4.0.1 @quick.zotest.invalid");
        EXPECT_EQ(ns_resolverChild_(), -1);  // no time-out, no child

        // From here on lookups go through a child process, which is started by the next lookup and
        // not by this call.
        ns_setNSLookupTimeout(1000);
        EXPECT_EQ(lookup("quick2"), "10.4.0.3 @quick2");  // answered in time
        int first = ns_resolverChild_();
        EXPECT_GT(first, 0);
        auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(lookup("slow.zotest.invalid"), "");
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
        // The lower limit shows that the lookup really waited for the server rather than failing
        // at once; the upper one shows that it gave up. Both are wide to allow for a busy machine.
        EXPECT_GE(ms, 250);
        EXPECT_LT(ms, 3000);
        // A time-out is reported with the same code as an unknown name, so callers cannot tell the
        // two apart by it.
        EXPECT_EQ(ns_getLastEAI_(), EAI_NONAME);
        EXPECT_EQ(ns_resolverChild_(), -1);  // stopped
        testsupport::writeFile("/etc/hosts", "10.4.0.2 quick3\n");
        // The child that overran was stopped, so this lookup has to start another one, with a
        // process id different from the first.
        EXPECT_EQ(lookup("quick3"), "10.4.0.2 @quick3");
        EXPECT_GT(ns_resolverChild_(), 0);
        EXPECT_NE(ns_resolverChild_(), first);
        // A negative value ends the use of a child, as the check after the next lookup shows.
        ns_setNSLookupTimeout(-1);
        EXPECT_EQ(lookup("quick4"), "");
        EXPECT_EQ(ns_resolverChild_(), -1);
        close(dns);
    });
}

// A daemon writes what the resolver answered, never loopback nor the hosts
// files' records, through a temporary file that a planted link cannot
// redirect; the file is read back at the daemon's next start.
TEST(HostCacheFiles, DnsCacheFileWrittenAndReadBack)
{
    if (!testsupport::privateEtcOrRerun())
        return;
    testsupport::writeFile("/etc/nsswitch.conf", "hosts: files\n");
    testsupport::writeFile("/etc/hosts", "127.0.0.1 loop.zotest.invalid loopy\n10.5.0.1 dns1.zotest.invalid dns1\n"
                                         "10.5.0.2 dns2.zotest.invalid\n");
    TempDir conf;
    conf.write("hosts", "10.5.0.9 fixed\n");
    testsupport::expectInChild([&] {
        // The four lookups after the start fill the cache from each kind of source: two resolver
        // answers, a loopback address and a record of the hosts file. Only the first two may reach
        // the written file.
        setDaemonMode(1);
        startCache({{0, conf.path().c_str()}}, {{16, 1}});
        EXPECT_EQ(lookup("dns1"), "10.5.0.1 @dns1.zotest.invalid");
        EXPECT_EQ(lookup("dns2.zotest.invalid"), "10.5.0.2 @dns2.zotest.invalid");
        EXPECT_EQ(lookup("loopy"), "127.0.0.1 @loop.zotest.invalid");
        EXPECT_EQ(lookup("fixed"), "10.5.0.9 @fixed");
        std::string path = conf.file(".hosts.dnscache");
        // Built inside the child because the temporary name contains the process id of whoever
        // writes the file.
        std::string swap = path + ".swap." + std::to_string(getpid());
        std::string target = conf.file("target");
        testsupport::writeFile(target, "keep\n");
        ASSERT_EQ(symlink(target.c_str(), swap.c_str()), 0);
        // With a link standing at the temporary name the write must fail and leave the link's
        // target alone.
        EXPECT_EQ(flushHostDNSNameCacheToFile(), -1);
        EXPECT_EQ(testsupport::readFile(target), "keep\n");
        unlink(swap.c_str());
        // An ordinary leftover file under the same name does not block the write; it is replaced.
        testsupport::writeFile(swap, "stale of our own\n");
        ASSERT_EQ(flushHostDNSNameCacheToFile(), 0);
        std::string text = testsupport::readFile(path);
        // Fields are separated by tabs: address, official name, then the alias. dns2 was found by
        // its official name and has no alias, so its line ends there.
        EXPECT_NE(text.find("10.5.0.1\tdns1.zotest.invalid\tdns1\n"), std::string::npos) << text;
        EXPECT_NE(text.find("10.5.0.2\tdns2.zotest.invalid\n"), std::string::npos) << text;
        EXPECT_EQ(text.find("127.0.0.1"), std::string::npos);
        EXPECT_EQ(text.find("fixed"), std::string::npos);
        struct stat st;
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0644u);
        EXPECT_NE(access(swap.c_str(), F_OK), 0);
    });
    // The next daemon reads it back before asking the resolver.
    testsupport::writeFile(conf.file(".hosts.dnscache"), "10.5.0.7\tfromfile.zotest.invalid\tff\n");
    testsupport::expectInChild([&] {
        setDaemonMode(1);
        startCache({{0, conf.path().c_str()}}, {{16, 1}});
        // /etc/hosts does not know this name, so the answer can only come from the file just
        // written.
        EXPECT_EQ(lookup("ff"), "10.5.0.7 @fromfile.zotest.invalid");
        EXPECT_EQ(reverse("10.5.0.7"), "fromfile.zotest.invalid");
        // With the file switched off, the daemon's periodic call removes it.
    });
    testsupport::expectInChild([&] {
        setDaemonMode(1);
        startCache({{0, conf.path().c_str()}});
        checkDNSCacheFlush(nullptr);
        EXPECT_NE(access(conf.file(".hosts.dnscache").c_str(), F_OK), 0);
    });
}

TEST(HostCacheFiles, RegisteredHostsFile)
{
    if (!testsupport::runsAlone()) {
        EXPECT_TRUE(testsupport::rerunAlone());
        return;
    }
    TempDir share, conf;
    testsupport::expectInChild([&] {
        ns_setClock_(nullptr);
        // Floating registered hosts: the file in the shared directory.
        std::string path = share.write("reghostscache", "regone 10.6.0.1\nregtwo 10.6.0.2 10.6.0.3\nbadline\n");
        // The line without an address is skipped when the file is loaded, which is why badline is
        // reported as absent below.
        startCache({{0, conf.path().c_str()}, {11, share.path().c_str()}, {13, "y"}});
        ASSERT_STREQ(getRegHostsCacheFilePath(), path.c_str());
        EXPECT_EQ(lookup("RegOne"), "10.6.0.1 @regone");
        EXPECT_EQ(reverse("10.6.0.2"), "regtwo");
        EXPECT_EQ(existInRegHostsCahe("REGTWO"), 1);
        EXPECT_EQ(existInRegHostsCahe("badline"), 0);
        // An address belongs to one name; two addresses are kept against one.
        EXPECT_EQ(updateRegHostsCacheFileMapItem("regone", "10.6.0.1", nullptr), 1);
        EXPECT_EQ(updateRegHostsCacheFileMapItem("moved", "10.6.0.1", nullptr), 0);
        EXPECT_EQ(existInRegHostsCahe("regone"), 0);
        EXPECT_EQ(updateRegHostsCacheFileMapItem("regtwo", "10.6.0.9", nullptr), -1);
        EXPECT_EQ(updateRegHostsCacheFileMapItem("regtwo", "10.6.0.8", "10.6.0.3"), 0);
        ASSERT_EQ(dumpRegHostsCacheFile(), 0);
        std::string text = testsupport::readFile(path);
        EXPECT_NE(text.find("moved\t10.6.0.1\n"), std::string::npos) << text;
        EXPECT_NE(text.find("regtwo\t10.6.0.8\t10.6.0.3\n"), std::string::npos) << text;
        EXPECT_EQ(text.find("regone"), std::string::npos);
        // Reloaded only when its time changes.
        testsupport::writeFile(path, "regthree 10.6.0.4\n");
        // An explicit time far from the present guarantees a changed modification time, even if
        // the file was rewritten within the same second as it was loaded.
        struct timeval times[2] = {{2000000000, 0}, {2000000000, 0}};
        utimes(path.c_str(), times);
        EXPECT_EQ(setLastModifiedTime4RegHostsCache(path.c_str()), 1);
        EXPECT_EQ(setLastModifiedTime4RegHostsCache(path.c_str()), 0);
        EXPECT_EQ(existInRegHostsCahe("regthree"), 1);
        EXPECT_EQ(existInRegHostsCahe("moved"), 1);  // items only grow or change
        // Written in place, never through a link.
        unlink(path.c_str());
        std::string target = share.write("target", "keep\n");
        ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
        EXPECT_EQ(dumpRegHostsCacheFile(), -1);
        EXPECT_EQ(testsupport::readFile(target), "keep\n");
    });
    testsupport::expectInChild([&] {
        startCache({{0, conf.path().c_str()}, {12, "y"}});
        EXPECT_EQ(std::string(getRegHostsCacheFilePath()), conf.path() + "/../reghostscache");
    });
    // The cache is not started here. The earlier steps ran in children of their own, so this
    // process has no directory configured and the path is null.
    testsupport::expectInChild([&] { EXPECT_EQ(getRegHostsCacheFilePath(), nullptr); });
}

// Range patterns give a file tens of thousands of names under one first
// label; each name meets only the records equal to it, so the file is read
// in a moment (walking the label's list for every name took minutes), and
// the records are the same: equal names share their addresses both ways.
TEST(HostCacheFiles, ManyNamesUnderOneFirstLabel)
{
    if (!testsupport::privateEtcOrRerun())
        return;
    testsupport::writeFile("/etc/nsswitch.conf", "hosts: files\n");
    testsupport::writeFile("/etc/hosts", "127.0.0.1 localhost\n");
    std::string text;
    for (int line = 0; line < 5; line++) {
        text += "10.7.0." + std::to_string(line + 1);
        for (int f = 0; f < 90; f++) {
            int i = line * 90 + f;
            text += std::string(" n.") + (char)('a' + i / 26) + (char)('a' + i % 26) + "[0-99]";
        }
        text += "\n";
    }
    text += "10.7.1.1 n.aa1 n\n";
    TempDir conf;
    conf.write("hosts", text);
    testsupport::expectInChild([&] {
        startCache({{0, conf.path().c_str()}});
        EXPECT_EQ(lookup("n.aa1"), "10.7.0.1 10.7.1.1 @n.aa1");
        EXPECT_EQ(lookup("N.AB5"), "10.7.0.1 10.7.1.1 @n.aa99");  // a later field: the first field's last name
        EXPECT_EQ(lookup("n.nw7"), "10.7.0.5 10.7.1.1 @n.nw7");
        EXPECT_EQ(lookup("n"), "10.7.0.1 10.7.1.1 @n.aa0");  // the label's first record equal to it
        EXPECT_EQ(lookup("n.zz"), "10.7.1.1 @n.aa1");     // only the short name is equal to it
    });
}

TEST(HostCacheFiles, BoundedAppend)
{
    // Eight bytes hold seven characters and the terminator. "abcde" plus "fghij" would need ten,
    // so "fg" is added, the text stays terminated and -1 reports the cut.
    char buf[8] = "ab";
    EXPECT_EQ(my_zo_strcat(buf, sizeof(buf), "cde"), 0);
    EXPECT_STREQ(buf, "abcde");
    EXPECT_EQ(my_zo_strcat(buf, sizeof(buf), "fghij"), -1);
    EXPECT_STREQ(buf, "abcdefg");
    EXPECT_EQ(my_zo_strcat(buf, sizeof(buf), nullptr), -1);
}
