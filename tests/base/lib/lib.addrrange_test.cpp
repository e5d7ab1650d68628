/*
 * Checks matching and validation of address pattern lists, where patterns are separated by spaces
 * and an address needs to fit only one of them. Patterns are compared field by field, with "*" and
 * low-high ranges, in decimal for IPv4 and hexadecimal for IPv6. inet_pton serves as an
 * independent reference for expanding "::" and for judging plain addresses.
 */
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <string.h>
#include <string>
#include "zo.h"

// Hands withinAddrRange a writable copy, since the cases are string literals. The copy holds 255
// characters, so the test with a longer address calls the function directly.
static int within(const char *list, const char *address)
{
    char buf[256];
    snprintf(buf, sizeof(buf), "%s", address);
    return withinAddrRange(list, buf);
}

// The address written field by field from inet_pton's bytes.
static std::string fieldsByPton(const char *address)
{
    unsigned char b[16];
    char out[128] = "";
    if (inet_pton(AF_INET, address, b) == 1) {
        snprintf(out, sizeof(out), "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
    } else if (inet_pton(AF_INET6, address, b) == 1) {
        // Joins two bytes into one field without leading zeros: 0x0d and 0xb8 give "db8". A text
        // that is no address leaves out empty, which the caller asserts against.
        for (int i = 0; i < 8; i++)
            snprintf(out + strlen(out), sizeof(out) - strlen(out), "%s%x", i ? ":" : "", b[2 * i] << 8 | b[2 * i + 1]);
    }
    return out;
}

TEST(AddrRange, MatchingExamples)
{
    // A pattern with fewer fields matches as a prefix, so "10.1" covers 10.1.2.3. An address in
    // ::ffff: form is matched as IPv4.
    struct { const char *list, *addr; int want; } cases[] = {
        {"192.168.*.* 10.1", "10.1.2.3", 1},
        {"10.2", "10.1.2.3", 0},
        {"fe80:*:*:*:*:*:*:1-ff", "fe80::1", 1},
        {"fe80", "fe80::1", 1},
        {"10.1", "fe80::1", 0},
        {"10.1.2.0-255", "::ffff:10.1.2.3", 1},
        {"10-20", "15.0.0.1", 1},
        {"10-20", "fe80::1", 0},
        {"*", "1.2.3.4", 1},
        {"*", "::1", 1},
        {"*-9.*", "9.250.0.0", 1},
        {"1.2.3.4", "1.2.3.5", 0},
        {"", "1.2.3.4", 0},
        {"1.2.3.4", "", 0},
        {"1.2.3.4", "nohost", 0},
        {"2001:DB8::1", "2001:db8:0:0:0:0:0:1", 1},
    };
    for (auto &c : cases)
        EXPECT_EQ(within(c.list, c.addr), c.want) << c.list << " / " << c.addr;
    // A NULL list lets the address through, while an empty list in the table above matches
    // nothing.
    EXPECT_EQ(withinAddrRange(NULL, NULL), 1);
}

TEST(AddrRange, ExpansionAgreesWithInetPton)
{
    for (const char *a : {"fe80::1", "::1", "1::", "::", "2001:db8::8:800:200c:417a", "ff01::101", "1:2:3:4:5:6:7:8"}) {
        std::string exact = fieldsByPton(a);
        ASSERT_FALSE(exact.empty()) << a;
        char copy[64];
        snprintf(copy, sizeof(copy), "%s", a);
        EXPECT_EQ(std::string(convertCompressZeros(copy)), exact) << a;
        // The written-out form must also work as a pattern for the short address it came from.
        EXPECT_EQ(within(exact.c_str(), a), 1) << a;
    }
    EXPECT_EQ(within(fieldsByPton("10.1.2.3").c_str(), "10.1.2.3"), 1);
    EXPECT_EQ(convertCompressZeros(NULL), nullptr);
}

TEST(AddrRange, ValidationAgreesWithInetPtonOnAddresses)
{
    unsigned char b[16];
    for (const char *p : {"1.2.3.4", "192.168.1.1", "::1", "fe80::1", "1.2.3.4.5", "300.1.1.1", "1::2::3",
                          "1:2:3:4:5:6:7:8:9"}) {
        // inet_pton can also return 0 or -1, so comparing with 1 reduces it to the same 0 or 1
        // that validateAddrRange gives.
        int pton = inet_pton(strchr(p, ':') ? AF_INET6 : AF_INET, p, b) == 1;
        EXPECT_EQ(validateAddrRange(p), pton) << p;
    }
    struct { const char *list; int want; } cases[] = {
        {"192.168.1.1-100 ::1 fe80::1", 1},
        {"10-5", 0},
        {"*", 1},
        {"::ffff:10.1.*.1-9", 1},
        {"10.*.1-", 0},
        {"1:2:3:4:5:6:7::", 0},
        {"::3:4:5:6:7:8", 1},
        {"10.1.1.1 1.2.3.4.5", 0},
        {"gg", 0},
    };
    for (auto &c : cases)
        EXPECT_EQ(validateAddrRange(c.list), c.want) << c.list;
    EXPECT_EQ(validateAddrRange(NULL), 1);
}

TEST(AddrRange, FieldRules)
{
    // Format 1 is decimal up to 255 and format 2 hexadecimal up to ffff; other formats are
    // refused. The low end of a range may be missing, but "5-" without a high end is invalid.
    for (const char *f : {"5", "5-10", "*", "*-10", "10-*", "-10", "", "255"})
        EXPECT_EQ(validateAddrValue(f, 1), 1) << f;
    for (const char *f : {"10-5", "5-", "256", "a", "1x", "*5"})
        EXPECT_EQ(validateAddrValue(f, 1), 0) << f;
    EXPECT_EQ(validateAddrValue("ffff", 2), 1);
    EXPECT_EQ(validateAddrValue("10000", 2), 0);
    EXPECT_EQ(validateAddrValue("5", 3), 0);

    EXPECT_EQ(compareAddrValues("10-20", "15", 1), 1);
    EXPECT_EQ(compareAddrValues("10-20", "1f", 1), 0);
    EXPECT_EQ(compareAddrValues("10-20", "1f", 2), 1);  // 0x10 <= 0x1f <= 0x20
    // "*" accepts the value without a range check, so even 99999 matches.
    EXPECT_EQ(compareAddrValues("*", "99999", 1), 1);
    EXPECT_EQ(compareAddrValues("5", "-1", 1), 0);
    EXPECT_EQ(compareAddrValues("-5-9", "1", 1), 1);  // empty low end reads as 0
    EXPECT_EQ(compareAddrValues("1", "1", 7), 0);
}

TEST(AddrRange, FamilyAvailability)
{
    EXPECT_EQ(isAddressRangeAvaileble4Family("fe80::1", AF_INET), 0);
    EXPECT_EQ(isAddressRangeAvaileble4Family("fe80::1", AF_INET6), 1);
    EXPECT_EQ(isAddressRangeAvaileble4Family("*", AF_INET), 1);
    EXPECT_EQ(isAddressRangeAvaileble4Family("*", AF_INET6), 1);
    // The list fits IPv6 only if a pattern does, and the ::ffff: form counts as IPv4, so neither
    // pattern here qualifies.
    EXPECT_EQ(isAddressRangeAvaileble4Family("10.1 ::ffff:1.2.3.4", AF_INET6), 0);
    EXPECT_EQ(isAddressRangeAvaileble4Family("::ffff:1.2.3.4", AF_INET), 1);
    EXPECT_EQ(isAddressRangeAvaileble4Family("", AF_INET), 0);
    EXPECT_EQ(isAddressRangeAvaileble4Family("*", AF_UNIX), 0);
}

TEST(AddrRange, SeparatorsAndMappedForm)
{
    // The check lowercases the text in place, so it needs an array and not a literal.
    char mapped[] = "::FFFF:10.1.2.3";
    EXPECT_EQ(isIPv4MappedIPv6Format(mapped), 1);
    EXPECT_STREQ(mapped, "::ffff:10.1.2.3");
    // The mapped form contains both dots and colons, yet neither separator check reports it.
    EXPECT_EQ(hasIPv4Separator(mapped), 0);
    char v4[] = "10.1.2.3";
    EXPECT_EQ(hasIPv4Separator(v4), 1);
    EXPECT_EQ(hasIPv6Separator("fe80::1"), 1);
    EXPECT_EQ(hasIPv6Separator("::ffff:1.2.3.4"), 0);
}

TEST(AddrRange, LongTextsAreCutNotOverrun)
{
    std::string list(5000, '1');
    std::string addr = "1." + std::string(4000, '2');
    EXPECT_EQ(within(list.c_str(), "1.2.3.4"), 0);
    EXPECT_EQ(validateAddrRange(list.c_str()), 0);
    std::vector<char> a(addr.begin(), addr.end());
    // The range copied from the string has no terminator, so it is added by hand.
    a.push_back('\0');
    // Only the first field is compared with the pattern "1", so the cut in the second field does
    // not matter.
    EXPECT_EQ(withinAddrRange("1", a.data()), 1);
    std::string v6 = std::string(3000, 'f') + "::1";
    EXPECT_NE(convertCompressZeros(v6.c_str()), nullptr);
}

// Lists are read in copies of 2047 characters. A pattern that the cut
// shortens is dropped, so the list never matches more than it says.
TEST(AddrRange, CutListNeverWidens)
{
    // The loop stops at 2040 characters, 255 copies of 8, and resize adds three spaces. The next
    // pattern then starts at offset 2043, so four of its characters fit before the cut.
    std::string pad;
    while (pad.size() + 8 < 2043)
        pad += "192.168 ";
    pad.resize(2043, ' ');               // "10.1" then ends at character 2047
    std::string list = pad + "10.1.2.3";
    ASSERT_EQ(list.substr(2043, 4), "10.1");
    // Taking the cut "10.1" as a pattern would wrongly match here; the earlier patterns still
    // count, as the next check shows.
    EXPECT_EQ(within(list.c_str(), "10.1.9.9"), 0);
    EXPECT_EQ(within(list.c_str(), "192.168.4.4"), 1);
    EXPECT_EQ(validateAddrRange(list.c_str()), 0);

    // A pattern that ends right at the cut is whole and still counts.
    std::string whole = pad + "10.1 20.2.2.2";
    EXPECT_EQ(within(whole.c_str(), "10.1.9.9"), 1);
    EXPECT_EQ(validateAddrRange(whole.c_str()), 1);
}
