/*
 * Checks the matching of addresses against prefix masks and the reordering of host entries and
 * address-info chains by mask and by family. Masks go in as text or as a list parsed beforehand,
 * the form the calls ending in 2 take, and most reorder cases run through both. Chain and
 * HostEntry build the inputs from address texts; texts() and order() turn the results back into
 * texts to compare. The last tests run the lookup wrappers against a hosts file in a private /etc.
 * The IPv6 switch belongs to no object, so tests that depend on it set it first.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "hostres.h"
#include "test_support.h"

namespace {

// An address-info chain of numeric addresses made here, node by node, and
// released with free() the way the reorders expect of canonical names.
struct Chain {
    // The reorders get the address of this field and may point it at another node; the destructor
    // starts from wherever it points by then.
    struct addrinfo *head = nullptr;

    // Numeric parsing needs no lookup, and the fixed socket type gives one result per address
    // instead of one per type. A text that does not parse is reported and left out, so the chain
    // is then shorter than the list.
    Chain(std::initializer_list<const char *> texts)
    {
        struct addrinfo **tail = &head;
        for (const char *text : texts) {
            struct addrinfo hints, *ai = nullptr;
            memset(&hints, 0, sizeof(hints));
            hints.ai_flags = AI_NUMERICHOST;
            hints.ai_socktype = SOCK_STREAM;
            if (getaddrinfo(text, nullptr, &hints, &ai) != 0) {
                ADD_FAILURE() << text;
                continue;
            }
            struct addrinfo *node = (struct addrinfo *)calloc(1, sizeof(*node));
            *node = *ai;
            // The struct copy still points into memory that freeaddrinfo is about to release, so
            // the address gets its own block and the name and link are cleared. This lets each
            // node be freed on its own.
            node->ai_addr = (struct sockaddr *)calloc(1, sizeof(struct sockaddr_storage));
            memcpy(node->ai_addr, ai->ai_addr, ai->ai_addrlen);
            node->ai_canonname = nullptr;
            node->ai_next = nullptr;
            freeaddrinfo(ai);
            *tail = node;
            tail = &node->ai_next;
        }
    }
    // The name is freed here, so a test that sets one must allocate it, as with strdup.
    ~Chain()
    {
        for (struct addrinfo *p = head, *next; p != nullptr; p = next) {
            next = p->ai_next;
            free(p->ai_canonname);
            free(p->ai_addr);
            free(p);
        }
    }
    // Gives null past the end, which lets a test check the length of a chain.
    struct addrinfo *at(size_t i) const
    {
        struct addrinfo *p = head;
        while (i-- > 0 && p != nullptr)
            p = p->ai_next;
        return p;
    }
};

// Any family but AF_INET is read as IPv6, so the chain may hold only these two; a test that
// changes a family must compare ai_family instead.
std::vector<std::string> texts(const struct addrinfo *p)
{
    std::vector<std::string> out;
    for (; p != nullptr; p = p->ai_next) {
        char buf[INET6_ADDRSTRLEN];
        const void *bytes = p->ai_family == AF_INET
            ? (const void *)&((const struct sockaddr_in *)p->ai_addr)->sin_addr
            : (const void *)&((const struct sockaddr_in6 *)p->ai_addr)->sin6_addr;
        out.push_back(inet_ntop(p->ai_family, bytes, buf, sizeof(buf)));
    }
    return out;
}

// A host entry over IPv4 addresses held by the object.
struct HostEntry {
    // list points into this vector, which therefore gets its full size before the pointers are
    // taken and must not grow later. A copy of the object would still point into the old one.
    std::vector<struct in_addr> addrs;
    std::vector<char *> list;
    struct hostent entry;

    HostEntry(std::initializer_list<const char *> texts) : addrs(texts.size())
    {
        size_t i = 0;
        for (const char *text : texts)
            inet_pton(AF_INET, text, &addrs[i++]);
        for (auto &a : addrs)
            list.push_back((char *)&a);
        // The null pointer ends the address list, for the reorders and for order() alike.
        list.push_back(nullptr);
        memset(&entry, 0, sizeof(entry));
        entry.h_addrtype = AF_INET;
        entry.h_length = 4;
        entry.h_addr_list = list.data();
    }
    // Reads through the entry's pointers, so it shows the order a caller would see. inet_ntoa
    // reuses one buffer, so each text is copied at once.
    std::vector<std::string> order() const
    {
        std::vector<std::string> out;
        for (char **p = entry.h_addr_list; *p != nullptr; p++)
            out.push_back(inet_ntoa(*(struct in_addr *)*p));
        return out;
    }
};

using Names = std::vector<std::string>;

const char MASKS[] = "10.0.0.0/8 192.168.0.0/16";

}  // namespace

// 0 means valid and -1 not. An empty bit count after the slash passes, but a missing slash does
// not; a leading, trailing or doubled blank makes an empty item and fails the whole text.
TEST(MaskText, Validation)
{
    static const struct {
        const char *text;
        int want;
    } cases[] = {
        {"10.0.0.0/8 192.168.1.0/24", 0}, {"10.0.0.1/", 0}, {"10.0.0.0/32", 0}, {"10.0.0.0/0", 0},
        {"10..0.0.0/8", -1}, {"10.0.0.0", -1}, {"10.0.0.0/33", -1}, {"10.0.0.0/8x", -1},
        {"10.0.0.0/-1", -1}, {"10.0/8", -1}, {"10.0.0.0/8  192.168.0.0/16", -1},
        {"10.0.0.0/8 ", -1}, {" 10.0.0.0/8", -1}, {"", -1}, {"300.0.0.0/8", -1},
        {"10.0.0.0/8 x.y.z.w/8", -1},
        // An item of more than 46 characters before a blank is empty.
        {"10.0.0.0/0000000000000000000000000000000000000008 10.0.0.0/8", -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(vyd_validatemask(c.text), c.want) << "'" << c.text << "'";
    // No text at all is valid, while the empty text above is not.
    EXPECT_EQ(vyd_validatemask(nullptr), 0);
}

TEST(MaskText, ItemScanner)
{
    char item[MASK_ITEM_SIZE];
    const char *text = "a/1 bb/2";
    const char *next = getNextHostMask(text, item, sizeof(item));
    EXPECT_STREQ(item, "a/1");
    // "a/1" and the blank take four characters, so the next item starts at offset 4.
    EXPECT_EQ(next, text + 4);
    // A null return marks the last item, not a missing one: item still holds "bb/2", so a caller
    // must use it before it stops.
    EXPECT_EQ(getNextHostMask(next, item, sizeof(item)), nullptr);
    EXPECT_STREQ(item, "bb/2");
    EXPECT_EQ(getNextHostMask(nullptr, item, sizeof(item)), nullptr);
    // A last item that is too long is cut; one before a blank is dropped.
    std::string longItem(60, 'x');
    EXPECT_EQ(getNextHostMask(longItem.c_str(), item, sizeof(item)), nullptr);
    EXPECT_EQ(strlen(item), 46u);
    // The dropped item comes back empty but with a non-null return, because "y" still follows.
    EXPECT_NE(getNextHostMask((longItem + " y").c_str(), item, sizeof(item)), nullptr);
    EXPECT_STREQ(item, "");

    uint8_t bits = 99;
    // These are writable arrays because getmaskbits cuts the text at the slash. On failure the
    // text is left as it was, slash included.
    char ok[] = "10.1.0.0/17", bad[] = "10.1.0.0/1 7";
    EXPECT_EQ(getmaskbits(ok, &bits), 0);
    EXPECT_EQ(bits, 17);
    EXPECT_STREQ(ok, "10.1.0.0");
    EXPECT_EQ(getmaskbits(bad, &bits), -1);
    EXPECT_STREQ(bad, "10.1.0.0/1 7");
    // The empty text counts as digits; null does not.
    EXPECT_EQ(vyd_isdigitstr(""), 1);
    EXPECT_EQ(vyd_isdigitstr("12a"), 0);
    EXPECT_EQ(vyd_isdigitstr(nullptr), 0);
}

TEST(MaskList, ParsesShortFormsAndStopsAtAnEmptyItem)
{
    ipMaskList *list = nullptr;
    // "junk" is skipped without an error, so three items give two masks.
    ASSERT_EQ(vyd_init_ip_mask_list("10/8 junk 192.168.0.0/16", &list), 0);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->numMasks, 2);
    const struct sockaddr_in *first = (const struct sockaddr_in *)&list->masks[0].addr;
    EXPECT_EQ(first->sin_family, AF_INET);
    EXPECT_EQ(first->sin_addr.s_addr, inet_addr("0.0.0.10"));
    EXPECT_EQ(first->sin_port, 0);
    EXPECT_EQ(list->masks[0].maskBits, 8);
    EXPECT_EQ(((const struct sockaddr_in *)&list->masks[1].addr)->sin_addr.s_addr, inet_addr("192.168.0.0"));
    EXPECT_EQ(list->masks[1].maskBits, 16);
    EXPECT_EQ(vyd_free_ip_mask_list(list), 0);

    // The second blank makes an empty item, which ends the parsing: the second mask is never
    // reached and the count is 1.
    ASSERT_EQ(vyd_init_ip_mask_list("10.0.0.0/8  192.168.0.0/16", &list), 0);
    EXPECT_EQ(list->numMasks, 1);
    vyd_free_ip_mask_list(list);
    // A text without a readable mask still succeeds and gives a list of zero masks, which has to
    // be freed like any other.
    ASSERT_EQ(vyd_init_ip_mask_list("junk", &list), 0);
    EXPECT_EQ(list->numMasks, 0);
    vyd_free_ip_mask_list(list);

    // This value is only compared, never followed. A null text returns 0 yet leaves the caller's
    // pointer alone, so a result of 0 does not prove that a list was made.
    ipMaskList *untouched = (ipMaskList *)&list;
    list = untouched;
    EXPECT_EQ(vyd_init_ip_mask_list(nullptr, &list), 0);
    EXPECT_EQ(list, untouched);
    EXPECT_EQ(vyd_init_ip_mask_list("10.0.0.0/8", nullptr), -1);
    EXPECT_EQ(vyd_free_ip_mask_list(nullptr), -1);
}

TEST(MaskMembership, PrefixBits)
{
    // Zero bits match any address. With 17 bits the last one compared is the top bit of the third
    // byte: 129 has it set as 128 does, 127 does not.
    static const struct {
        const char *addr, *mask;
        int bits, want;
    } v4[] = {
        {"10.2.3.4", "10.0.0.0", 8, 1}, {"11.2.3.4", "10.0.0.0", 8, 0},
        {"10.2.3.4", "10.2.3.5", 32, 0}, {"10.2.3.4", "10.2.3.4", 32, 1},
        {"200.1.1.1", "10.0.0.0", 0, 1}, {"192.168.129.1", "192.168.128.0", 17, 1},
        {"192.168.127.1", "192.168.128.0", 17, 0},
    };
    for (const auto &c : v4) {
        struct in_addr a, m;
        inet_pton(AF_INET, c.addr, &a);
        inet_pton(AF_INET, c.mask, &m);
        EXPECT_EQ(ismaskedv4ip(&a, &m, (uint8_t)c.bits), c.want) << c.addr << " " << c.mask << "/" << c.bits;
    }
    // 3f01:dfb8 has every bit of 2001:db8 set and more besides, so it catches a test that only
    // checks the mask's bits for presence. ff and fe differ in their last bit, the 40th of the
    // address, so 39 bits match and 40 do not.
    static const struct {
        const char *addr, *mask;
        int bits, want;
    } v6[] = {
        {"2001:db8:5::1", "2001:db8::", 32, 1}, {"2001:db9::1", "2001:db8::", 32, 0},
        {"3f01:dfb8::1", "2001:db8::", 32, 0}, {"2001:db8:ff00::", "2001:db8:fe00::", 39, 1},
        {"2001:db8:ff00::", "2001:db8:fe00::", 40, 0}, {"::1", "2001:db8::", 0, 1},
        {"2001:db8::1", "2001:db8::1", 128, 1}, {"2001:db8::1", "2001:db8::2", 128, 0},
    };
    for (const auto &c : v6) {
        struct in6_addr a, m;
        inet_pton(AF_INET6, c.addr, &a);
        inet_pton(AF_INET6, c.mask, &m);
        EXPECT_EQ(ismaskedv6ip(&a, &m, c.bits), c.want) << c.addr << " " << c.mask << "/" << c.bits;
    }
    Chain entries{"10.1.1.1", "2001:db8::1"}, masks{"10.0.0.0", "2001:db8::"};
    EXPECT_EQ(is_applicable_mask(entries.at(0), masks.at(0), 8), 1);
    // Zero bits would match any address of the mask's own family, so the 0 here comes from the
    // family check alone.
    EXPECT_EQ(is_applicable_mask(entries.at(0), masks.at(1), 0), 0);  // families differ
    EXPECT_EQ(is_applicable_mask(entries.at(1), masks.at(1), 32), 1);
    EXPECT_EQ(is_applicable_mask(nullptr, masks.at(1), 32), 0);
}

// The first address in list order that lies in any mask changes places with
// the first address.
TEST(HostEntryReorder, FirstMatchingAddressSwapsToTheFront)
{
    ipMaskList *list = nullptr;
    ASSERT_EQ(vyd_init_ip_mask_list(MASKS, &list), 0);
    // Form 0 passes the masks as text, form 1 as the parsed list; both must give the same codes
    // and orders.
    for (int form = 0; form < 2; form++) {
        auto reorder = [&](struct hostent *e) {
            return form == 0 ? vyd_reorderaddrlistbymask(e, MASKS) : vyd_reorderaddrlistbymask2(e, list);
        };
        HostEntry h{"172.16.0.5", "192.168.1.7", "10.2.3.4"};
        EXPECT_EQ(reorder(&h.entry), 1);
        EXPECT_EQ(h.order(), (Names{"192.168.1.7", "172.16.0.5", "10.2.3.4"}));
        HostEntry later{"172.16.0.5", "172.16.0.6", "10.2.3.4"};
        EXPECT_EQ(reorder(&later.entry), 1);
        // A swap, not a shift: the old first address ends up in the place the match came from.
        EXPECT_EQ(later.order(), (Names{"10.2.3.4", "172.16.0.6", "172.16.0.5"}));
        HostEntry first{"10.2.3.4", "172.16.0.5"};
        // A match that is already in front still returns 1, so 1 does not mean that the order
        // changed.
        EXPECT_EQ(reorder(&first.entry), 1);
        EXPECT_EQ(first.order(), (Names{"10.2.3.4", "172.16.0.5"}));
        HostEntry one{"172.16.0.5"}, two{"172.16.0.5", "172.16.0.6"}, none(std::initializer_list<const char *>{});
        // A single address returns 2, though it lies in no mask, while two such addresses return
        // 0: there is nothing to reorder.
        EXPECT_EQ(reorder(&one.entry), 2);
        EXPECT_EQ(reorder(&two.entry), 0);
        EXPECT_EQ(two.order(), (Names{"172.16.0.5", "172.16.0.6"}));
        EXPECT_EQ(reorder(&none.entry), 0);
    }
    HostEntry h{"172.16.0.5", "10.2.3.4"};
    // Missing masks give 3 in both forms and leave the order alone.
    EXPECT_EQ(vyd_reorderaddrlistbymask(&h.entry, nullptr), 3);
    EXPECT_EQ(vyd_reorderaddrlistbymask2(&h.entry, nullptr), 3);
    EXPECT_EQ(h.order(), (Names{"172.16.0.5", "10.2.3.4"}));
    // Unreadable items are skipped, an empty one ends the masks.
    EXPECT_EQ(vyd_reorderaddrlistbymask(&h.entry, "bad 10.0.0.0/8"), 1);
    EXPECT_EQ(h.order(), (Names{"10.2.3.4", "172.16.0.5"}));
    EXPECT_EQ(vyd_reorderaddrlistbymask(&h.entry, "1.0.0.0/8  172.16.0.0/12"), 0);
    vyd_free_ip_mask_list(list);
}

// The first entry that lies in any mask moves to the head; the others keep
// their order.
TEST(AddrinfoReorder, FirstMatchingEntryMovesToTheHead)
{
    ipMaskList *list = nullptr;
    ASSERT_EQ(vyd_init_ip_mask_list(MASKS, &list), 0);
    // As with host entries, form 0 takes the masks as text and form 1 as the parsed list.
    for (int form = 0; form < 2; form++) {
        auto reorder = [&](struct addrinfo **head) {
            return form == 0 ? vyd_reorderaddrinfobymask(head, MASKS) : vyd_reorderaddrinfobymask2(head, list);
        };
        Chain a{"172.16.0.5", "192.168.1.7", "10.2.3.4"};
        EXPECT_EQ(reorder(&a.head), 1);
        EXPECT_EQ(texts(a.head), (Names{"192.168.1.7", "172.16.0.5", "10.2.3.4"}));
        Chain b{"172.16.0.5", "10.2.3.4", "192.168.1.7"};
        EXPECT_EQ(reorder(&b.head), 1);
        EXPECT_EQ(texts(b.head), (Names{"10.2.3.4", "172.16.0.5", "192.168.1.7"}));
        Chain c{"172.16.0.5", "172.16.0.6", "172.16.0.7", "10.9.9.9"};
        EXPECT_EQ(reorder(&c.head), 1);
        EXPECT_EQ(texts(c.head), (Names{"10.9.9.9", "172.16.0.5", "172.16.0.6", "172.16.0.7"}));
        Chain none{"172.16.0.5", "2001:db8::1"};
        EXPECT_EQ(reorder(&none.head), 0);
        EXPECT_EQ(texts(none.head), (Names{"172.16.0.5", "2001:db8::1"}));
        Chain one{"172.16.0.5"};
        // The two forms differ for a single entry: 0 from the text form, 2 from the list form.
        EXPECT_EQ(reorder(&one.head), form == 0 ? 0 : 2);
    }
    Chain a{"172.16.0.5", "10.2.3.4"};
    // Missing masks also give different codes, 0 for text and 3 for a list, so a caller cannot
    // treat the two calls alike.
    EXPECT_EQ(vyd_reorderaddrinfobymask(&a.head, nullptr), 0);
    EXPECT_EQ(vyd_reorderaddrinfobymask2(&a.head, nullptr), 3);
    EXPECT_EQ(texts(a.head), (Names{"172.16.0.5", "10.2.3.4"}));
    vyd_free_ip_mask_list(list);
}

// The text form reads IPv6 masks too, with at most 32 prefix bits: sites'
// mask lists rely on longer ones being skipped.
TEST(AddrinfoReorder, IPv6MasksUpToThirtyTwoBits)
{
    Chain a{"3f01:dfb8::1", "2001:db9::1", "2001:db8:5::1", "10.0.0.1"};
    // The /48 mask is skipped, not shortened to 32 bits: shortened, it would have picked
    // 2001:db8:5::1, which stands before 10.0.0.1.
    EXPECT_EQ(vyd_reorderaddrinfobymask(&a.head, "2001:db8::/48 10.0.0.0/8"), 1);
    EXPECT_EQ(texts(a.head), (Names{"10.0.0.1", "3f01:dfb8::1", "2001:db9::1", "2001:db8:5::1"}));
    // Works on the chain as the call before left it; the three entries ahead of the match keep
    // their order.
    EXPECT_EQ(vyd_reorderaddrinfobymask(&a.head, "2001:db8::/32"), 1);
    EXPECT_EQ(texts(a.head), (Names{"2001:db8:5::1", "10.0.0.1", "3f01:dfb8::1", "2001:db9::1"}));
    EXPECT_EQ(vyd_validatemask("2001:db8::/32"), -1);  // validation is for IPv4 masks
}

// With IPv6 support off only IPv4 is usable, so IPv4 goes first whatever
// the options ask for; the first canonical name moves to the new head.
TEST(FamilyOrder, PreferredFamilyFirstAndCanonicalNameOnTheHead)
{
    controlSupport4IPv6(0);
    ASSERT_EQ(ipv4enabled(), 1);
    // Both values must give the same order, as the preference for IPv6 has no effect while IPv6 is
    // off.
    for (int options : {0, VYD_PREFER_IPV6}) {
        Chain c{"2001:db8::a", "10.0.0.2", "2001:db8::c", "10.0.0.4"};
        // The second name sits on the entry that will become the head, so the test shows it being
        // replaced by the first one.
        c.head->ai_canonname = strdup("a.example");
        c.at(1)->ai_canonname = strdup("b.own");
        vyd_reorderByOptions(&c.head, options);
        EXPECT_EQ(texts(c.head), (Names{"10.0.0.2", "10.0.0.4", "2001:db8::a", "2001:db8::c"}));
        EXPECT_STREQ(c.head->ai_canonname, "a.example");
        // The old head keeps its name as well. Chain frees the name of each node, so the two must
        // be separate allocations.
        EXPECT_STREQ(c.at(2)->ai_canonname, "a.example");
    }
    // Entries of other families go last, in their order.
    Chain odd{"2001:db8::1", "10.0.0.1", "2001:db8::2"};
    // Only the family tag changes; the address behind it stays IPv6, so the checks below compare
    // families and not texts.
    odd.at(0)->ai_family = AF_UNIX;
    vyd_reorderByOptions(&odd.head, 0);
    EXPECT_EQ(odd.head->ai_family, AF_INET);
    EXPECT_EQ(odd.at(1)->ai_family, AF_INET6);
    EXPECT_EQ(odd.at(2)->ai_family, AF_UNIX);
    // Three nodes went in and the fourth place is empty, so none was added or linked twice.
    EXPECT_EQ(odd.at(3), nullptr);

    Chain plain{"10.0.0.1"};
    vyd_reorderByOptions(&plain.head, 0);
    EXPECT_EQ(plain.head->ai_canonname, nullptr);
    struct addrinfo *empty = nullptr;
    // An empty chain and a null head pointer are both accepted and change nothing.
    vyd_reorderByOptions(&empty, 0);
    EXPECT_EQ(empty, nullptr);
    vyd_reorderByOptions(nullptr, 0);
}

// Both families usable: the host's name resolves to an IPv6 address that
// its own (private) loopback holds. The options then choose.
TEST(FamilyOrder, BothFamiliesUsableTheOptionsChoose)
{
    // The first run only starts the test again inside a private /etc and returns; the files below
    // are written in that second run, not in the system's own /etc.
    if (!testsupport::inPrivateEtc()) {
        EXPECT_TRUE(testsupport::rerunInPrivateEtc());
        return;
    }
    char host[256];
    ASSERT_EQ(gethostname(host, sizeof(host)), 0);
    testsupport::writeFile("/etc/nsswitch.conf", "hosts: files\n");
    testsupport::writeFile("/etc/hosts", "2001:db8::dead " + std::string(host) + "\n"
                           "10.2.3.4 dual.zotest.invalid\n172.16.0.5 dual.zotest.invalid\n"
                           "2001:db8::7 dual.zotest.invalid\n");
    // The added address and the IPv6 switch stay in the child, so later tests do not inherit them.
    testsupport::expectInChild([] {
        ASSERT_TRUE(testsupport::ownNetworkWithIPv6("2001:db8::dead"));
        controlSupport4IPv6(1);
        ASSERT_EQ(ipv6enabled(), 1);
        ASSERT_EQ(ipv4enabled(), 1);
        Chain c{"2001:db8::a", "10.0.0.2", "2001:db8::c", "10.0.0.4"};
        c.head->ai_canonname = strdup("a.example");
        vyd_reorderByOptions(&c.head, 0);
        EXPECT_EQ(texts(c.head), (Names{"10.0.0.2", "10.0.0.4", "2001:db8::a", "2001:db8::c"}));
        EXPECT_STREQ(c.head->ai_canonname, "a.example");
        EXPECT_STREQ(c.at(2)->ai_canonname, "a.example");
        // Runs on the chain the call above reordered, so it also shows that IPv6 entries move back
        // in front in their own order.
        vyd_reorderByOptions(&c.head, VYD_PREFER_IPV6);
        EXPECT_EQ(texts(c.head), (Names{"2001:db8::a", "2001:db8::c", "10.0.0.2", "10.0.0.4"}));
        EXPECT_STREQ(c.head->ai_canonname, "a.example");

        // The lookup wrapper: masks choose within a family, the family order
        // has the last word.
        struct addrinfo hints, *ai = nullptr;
        memset(&hints, 0, sizeof(hints));
        hints.ai_socktype = SOCK_STREAM;
        ASSERT_EQ(vyd_getaddrinfoex("dual.zotest.invalid", nullptr, &hints, &ai, "172.16.0.0/12",
                                    VYD_PREFER_IPV6), 0);
        EXPECT_EQ(texts(ai), (Names{"2001:db8::7", "172.16.0.5", "10.2.3.4"}));
        vyd_freeaddrinfo(ai);
        ipMaskList *list = nullptr;
        ASSERT_EQ(vyd_init_ip_mask_list("172.16.0.0/12", &list), 0);
        ai = nullptr;
        ASSERT_EQ(vyd_getaddrinfoex2("dual.zotest.invalid", nullptr, &hints, &ai, list, 0), 0);
        // Without the preference IPv4 comes first, and the mask's choice leads the whole answer.
        EXPECT_EQ(texts(ai), (Names{"172.16.0.5", "10.2.3.4", "2001:db8::7"}));
        vyd_freeaddrinfo(ai);
        vyd_free_ip_mask_list(list);
    });
}

// The lookups go through a private hosts file; nothing is contacted.
TEST(MaskLookup, WrappersReorderTheSystemsAnswer)
{
    if (!testsupport::inPrivateEtc()) {
        EXPECT_TRUE(testsupport::rerunInPrivateEtc());
        return;
    }
    testsupport::writeFile("/etc/nsswitch.conf", "hosts: files\n");
    // Asks the resolver for all addresses a name has in the hosts file, not just the first; the
    // reorder needs more than one.
    testsupport::writeFile("/etc/host.conf", "multi on\n");
    testsupport::writeFile("/etc/hosts",
                           "172.16.0.5 multi.zotest.invalid multi\n"
                           "192.168.1.7 multi.zotest.invalid multi\n"
                           "10.2.3.4 multi.zotest.invalid multi\n");
    controlSupport4IPv6(0);
    ipMaskList *list = nullptr;
    ASSERT_EQ(vyd_init_ip_mask_list(MASKS, &list), 0);
    // Copies the text at once, since inet_ntoa overwrites its buffer on the next call.
    auto first = [](struct hostent *h) { return std::string(inet_ntoa(*(struct in_addr *)h->h_addr_list[0])); };

    struct hostent *h = vyd_gethostbynameex("multi", MASKS);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(first(h), "192.168.1.7");
    ASSERT_NE(h = vyd_gethostbynameex2("multi", list), nullptr);
    EXPECT_EQ(first(h), "192.168.1.7");
    EXPECT_EQ(vyd_gethostbynameex("nohost.zotest.invalid", MASKS), nullptr);

    struct in_addr addr;
    inet_pton(AF_INET, "10.2.3.4", &addr);
    ASSERT_NE(h = vyd_gethostbyaddrex(&addr, sizeof(addr), AF_INET, "10.0.0.0/8"), nullptr);
    EXPECT_STREQ(h->h_name, "multi.zotest.invalid");
    ASSERT_NE(h = vyd_gethostbyaddrex2(&addr, sizeof(addr), AF_INET, list), nullptr);

    struct hostent entry, *result = nullptr;
    char buf[64];
    int err = 0;
    // Success is judged by result, which stays null for an unknown name.
    vyd_gethostbyname_r("nohost.zotest.invalid", &entry, buf, sizeof(buf), &result, &err, MASKS);
    EXPECT_EQ(result, nullptr);
    vyd_gethostbyname_r("multi", &entry, buf, sizeof(buf), &result, &err, "172.16.0.0/12");
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(first(result), "172.16.0.5");
    // Cleared so that the next check cannot pass on the pointer left by the call before.
    result = nullptr;
    vyd_gethostbyname_r2("multi", &entry, buf, sizeof(buf), &result, &err, list);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(first(result), "192.168.1.7");

    struct addrinfo hints, *ai = nullptr;
    memset(&hints, 0, sizeof(hints));
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    // A /32 mask names one address exactly, so the head is certain however the system sorts its
    // answer.
    ASSERT_EQ(vyd_getaddrinfoex("multi", nullptr, &hints, &ai, "192.168.1.7/32", 0), 0);
    EXPECT_EQ(texts(ai)[0], "192.168.1.7");
    EXPECT_EQ(texts(ai).size(), 3u);
    EXPECT_STREQ(ai->ai_canonname, "multi.zotest.invalid");
    vyd_freeaddrinfo(ai);
    ai = nullptr;
    ASSERT_EQ(vyd_getaddrinfoex2("multi", nullptr, &hints, &ai, list, 0), 0);
    // Two of the addresses lie in the masks, and getaddrinfo may sort by its own rules instead of
    // file order, so either may lead.
    EXPECT_TRUE(texts(ai)[0] == "192.168.1.7" || texts(ai)[0] == "10.2.3.4");
    vyd_freeaddrinfo(ai);
    EXPECT_NE(vyd_getaddrinfoex("nohost.zotest.invalid", nullptr, &hints, &ai, MASKS, 0), 0);
    vyd_freeaddrinfo(nullptr);
    vyd_free_ip_mask_list(list);
}
