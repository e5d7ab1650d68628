/*
 * Checks the library's small helpers: growable bit sets, base64 both ways, key-value lists,
 * host-list expansion, string splitting and the broker's host and port settings. The tests share
 * no data, so they can run in any order. Most checks go through return values and output
 * arguments, and one base64 test also compares with the coreutils program. Arrays handed out by
 * the helpers belong to the test, which frees them before it reuses the pointer.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "test_support.h"
#include "zo.h"

using testsupport::readFile;
using testsupport::run;
using testsupport::TempDir;
using testsupport::writeFile;

TEST(SmallBitSet, SizesGrowthAndBits)
{
    ZOBitSet *set = newZOBitSet(0);
    ASSERT_NE(set, nullptr);
    // A request for no bits still gets 64 words, or bits 0 to 2047, so bit 5000 lies outside and
    // reads as clear.
    EXPECT_EQ(set->numWords, 64);
    EXPECT_EQ(zoBitIsSet(set, 5000), 0);
    EXPECT_EQ(zoAddBit(set, 5000), 0);
    // Growth follows (5000 + 31) / 32 + 2 = 157 + 2 = 159 words, while the bit itself sits in word
    // 5000 / 32 = 156.
    EXPECT_EQ(set->numWords, 159);
    EXPECT_NE(zoBitIsSet(set, 5000), 0);
    EXPECT_EQ(zoAddBit(set, 31), 0);
    EXPECT_LT(zoBitIsSet(set, 31), 0);  // the sign bit: callers test against zero
    EXPECT_EQ(zoAddBit(set, -1), -1);
    EXPECT_EQ(zoAddBit(NULL, 1), -1);
    zoRemoveBit(set, 31);
    zoRemoveBit(set, 999999);
    zoRemoveBit(set, -3);
    EXPECT_EQ(zoBitIsSet(set, 31), 0);
    EXPECT_EQ(zoBitIsSet(set, 0xffffffffu), 0);
    zoZeroBitSet(set);
    EXPECT_EQ(zoBitIsSet(set, 5000), 0);
    freeZOBitSet(set);
    EXPECT_EQ(zoBitIsSet(NULL, 1), 0);
    freeZOBitSet(NULL);
    zoZeroBitSet(NULL);

    set = newZOBitSet(33);
    EXPECT_EQ(set->numWords, 2);
    zoAddBit(set, 64);  // first bit beyond: (64 + 31) / 32 + 2
    EXPECT_EQ(set->numWords, 4);
    freeZOBitSet(set);
}

TEST(Base64, SpecifiedCases)
{
    char out[16];
    EXPECT_EQ(encodeBase64((const unsigned char *)"abc", 3, out, sizeof(out)), 5);
    EXPECT_STREQ(out, "YWJj");
    EXPECT_EQ(encodeBase64((const unsigned char *)"a", 1, out, sizeof(out)), 5);
    EXPECT_STREQ(out, "YQ==");
    EXPECT_EQ(encodeBase64((const unsigned char *)"ab", 2, out, sizeof(out)), 5);
    EXPECT_STREQ(out, "YWI=");
    // The buffer must be larger than the result, NUL included: 5 bytes are refused for a result of
    // 5, and 6 are enough. For four input bytes the result is 8 + 1 = 9, so 9 is refused as well.
    EXPECT_EQ(encodeBase64((const unsigned char *)"abc", 3, out, 5), -1);
    EXPECT_EQ(encodeBase64((const unsigned char *)"abc", 3, out, 6), 5);
    EXPECT_EQ(encodeBase64((const unsigned char *)"abcd", 4, out, 9), -1);
    EXPECT_EQ(encodeBase64((const unsigned char *)"", 0, out, sizeof(out)), 1);
    EXPECT_STREQ(out, "");

    unsigned char b[8];
    // size is the room offered and want the decoded length or -1. A padded group needs one byte
    // more than it yields: "YQ==" gives one byte but fails with room for 1, and "YWI=" gives two
    // but fails with room for 2. The unpadded "YWJj" fits exactly in 3.
    const struct { const char *text; size_t size; bool nullOut; int want; } cases[] = {
        {"YWJj", 0, true, 3},
        {"YQ==", 1, false, -1},
        {"YQ==", 2, false, 1},
        {"YQ=", 8, false, -1},
        {"YR==", 2, false, -1},   // leftover bits not zero
        {"YR==", 0, true, 1},     // only checked with a buffer
        {"YWI=", 3, false, 2},
        {"YWI=", 2, false, -1},
        {"YWJj", 3, false, 3},
        {"YWJj", 2, false, -1},
        {" Y W\nJ j\t", 3, false, 3},
        {"YQ= =\n", 2, false, 1},
        {"YQ==x", 8, false, -1},
        {"YWI=YWJj", 8, false, -1},
        {"=YWJ", 8, false, -1},
        {"Y===", 8, false, -1},
        {"YWJ", 8, false, -1},     // unfinished group
        {"YW*j", 8, false, -1},
        {"", 8, false, 0},
    };
    // R stands for 17, or 010001, and "YR==" uses only its top two bits, so the leftover 0001
    // makes the decoder refuse it once it has a buffer.
    for (const auto &c : cases)
        EXPECT_EQ(decodeBase64(c.text, c.nullOut ? NULL : b, c.size), c.want) << c.text << " " << c.size;
    EXPECT_EQ(decodeBase64("YWJj", b, sizeof(b)), 3);
    EXPECT_EQ(std::string((char *)b, 3), "abc");
    EXPECT_EQ(decodeBase64(NULL, b, sizeof(b)), -1);
}

TEST(Base64, AgainstCoreutilsEveryLengthBothWays)
{
    TempDir dir;
    std::mt19937 rng(64);
    std::string script;
    std::vector<std::string> inputs;
    for (int len = 0; len <= 70; len++) {
        std::string bytes;
        for (int i = 0; i < len; i++)
            bytes += (char)(rng() & 0xff);
        inputs.push_back(bytes);
        writeFile(dir.file("in" + std::to_string(len)), bytes);
        char text[128];
        int n = encodeBase64((const unsigned char *)bytes.data(), bytes.size(), text, sizeof(text));
        // This must stop the test on failure: with n at -1 the string built below would get a huge
        // length from n - 1.
        ASSERT_EQ(n, (int)(4 * ((len + 2) / 3)) + 1);
        writeFile(dir.file("ours" + std::to_string(len)), std::string(text, n - 1));
    }
    // One shell for all: coreutils encodes each input and decodes ours.
    for (int len = 0; len <= 70; len++) {
        std::string l = std::to_string(len);
        // Without -w0 the tool breaks its output after 76 characters, and the longest text here
        // has 96. The && links make one failed step fail the whole script.
        script += "base64 -w0 in" + l + " > theirs" + l + " && base64 -d ours" + l + " > back" + l + " && ";
    }
    int status = -1;
    run("cd " + testsupport::shellQuote(dir.path()) + " && " + script + "true", &status);
    ASSERT_EQ(status, 0);
    for (int len = 0; len <= 70; len++) {
        std::string l = std::to_string(len);
        EXPECT_EQ(readFile(dir.file("ours" + l)), readFile(dir.file("theirs" + l))) << len;
        EXPECT_EQ(readFile(dir.file("back" + l)), inputs[len]) << len;
        std::string theirs = readFile(dir.file("theirs" + l));
        // The extra byte meets the decoder's need for room after padding, and keeps data() from
        // being null at length 0, where a null buffer would mean counting only.
        std::vector<unsigned char> out(len + 1);
        ASSERT_EQ(decodeBase64(theirs.c_str(), out.data(), out.size()), len);
        EXPECT_EQ(std::string((char *)out.data(), len), inputs[len]) << len;
        EXPECT_EQ(decodeBase64(theirs.c_str(), NULL, 0), len);
    }
}

TEST(KVPairs, AddRemoveCopyFree)
{
    KVPairs kv = {0, NULL};
    addKVPairs(&kv, "a", "1");
    addKVPairs(&kv, "b", "2");
    addKVPairs(&kv, "a", "3");
    addKVPairs(&kv, "", "x");
    addKVPairs(&kv, "c", NULL);
    addKVPairs(NULL, "c", "4");
    // The entries with an empty key, no value or no list are ignored, while the second "a" is kept
    // as a duplicate.
    ASSERT_EQ(kv.count, 3);
    removeKVPairs(&kv, "a");  // the first one only
    ASSERT_EQ(kv.count, 2);
    EXPECT_STREQ(kv.pairs[0].key, "b");
    EXPECT_STREQ(kv.pairs[1].value, "3");
    removeKVPairs(&kv, "zz");
    EXPECT_EQ(kv.count, 2);

    KVPairs copy = {0, NULL};
    // The old entry must be gone after the copy: a count of 3 would mean that copyKVPairs had
    // appended.
    addKVPairs(&copy, "old", "gone");
    copyKVPairs(&copy, &kv);
    ASSERT_EQ(copy.count, 2);
    EXPECT_STREQ(copy.pairs[1].key, "a");
    // The copy has its own strings, so each list can be freed without harming the other.
    EXPECT_NE(copy.pairs[1].key, kv.pairs[1].key);
    KVPairs empty = {0, NULL};
    copyKVPairs(&copy, &empty);  // an empty source changes nothing
    EXPECT_EQ(copy.count, 2);

    removeKVPairs(&kv, "b");
    removeKVPairs(&kv, "a");
    EXPECT_EQ(kv.count, 0);
    EXPECT_EQ(kv.pairs, nullptr);
    freeKVPairs(&copy);
    EXPECT_EQ(copy.count, 0);
    EXPECT_EQ(copy.pairs, nullptr);
    freeKVPairs(NULL);

    char **arr = (char **)calloc(3, sizeof(char *));
    arr[0] = strdup("x");
    arr[2] = strdup("z");
    int n = 3;
    free_strArray(&arr, &n);
    EXPECT_EQ(arr, nullptr);
    EXPECT_EQ(n, 0);
    free_strArray(NULL, &n);
}

TEST(HostList, ExpandsCondensedNames)
{
    char a[] = "a", b[] = "b[1-2]";
    char *names[] = {a, NULL, b};
    char **out = NULL;
    int fail = -1, result = -1;
    // A NULL name keeps its place as a NULL entry: 1 + 1 + 2 = 4.
    ASSERT_EQ(expandHostlist(names, 3, &out, &fail, &result), 4);
    EXPECT_STREQ(out[0], "a");
    EXPECT_EQ(out[1], nullptr);
    EXPECT_STREQ(out[2], "b1");
    EXPECT_STREQ(out[3], "b2");
    int n = 4;
    free_strArray(&out, &n);

    // Growth past count + 10, and every word of a multi-word element.
    char big[] = "h[1-30]", multi[] = "x[1-2] y z[5]";
    char *more[] = {big, multi};
    // 30 + 2 + 1 + 1 = 34 names, so h30 is at index 29 and the words of the second element start
    // at 30.
    ASSERT_EQ(expandHostlist(more, 2, &out, &fail, &result), 34);
    EXPECT_STREQ(out[29], "h30");
    EXPECT_STREQ(out[31], "x2");
    EXPECT_STREQ(out[32], "y");
    EXPECT_STREQ(out[33], "z5");
    n = 34;
    free_strArray(&out, &n);

    char bad[] = "c[x]";
    char *withBad[] = {a, bad};
    zoerrno = 0;
    EXPECT_EQ(expandHostlist(withBad, 2, &out, &fail, &result), -1);
    EXPECT_EQ(out, nullptr);
    // fail holds the index of the element that could not be expanded, here "c[x]" at 1.
    EXPECT_EQ(fail, 1);
    EXPECT_EQ(result, 341);
    EXPECT_EQ(zoerrno, ZOE_CONDHOST_OPEN_BRACKET);

    EXPECT_EQ(expandHostlist(names, -1, &out, &fail, &result), -1);
    EXPECT_EQ(zoerrno, ZOE_BAD_ARGS);
    EXPECT_EQ(expandHostlist(names, 0, &out, &fail, &result), 0);
    EXPECT_EQ(out, nullptr);
}

TEST(SplitString, QuotesAndPieces)
{
    char text[] = "a 'b c'  d ";
    int n = -1;
    char **pieces = splitString(text, ' ', &n);
    ASSERT_NE(pieces, nullptr);
    ASSERT_EQ(n, 3);
    EXPECT_STREQ(pieces[0], "a");
    // Quotes shield the blank inside them but stay part of the piece; doubled and trailing
    // separators give no empty piece.
    EXPECT_STREQ(pieces[1], "'b c'");
    EXPECT_STREQ(pieces[2], "d");
    free(pieces);

    char comma[] = "x,,y";
    pieces = splitString(comma, ',', &n);
    ASSERT_EQ(n, 2);
    EXPECT_STREQ(pieces[1], "y");
    free(pieces);

    char unmatched[] = "a 'b";
    EXPECT_EQ(splitString(unmatched, ' ', &n), nullptr);
    EXPECT_EQ(n, 0);
    char blanks[] = "   ";
    EXPECT_EQ(splitString(blanks, ' ', &n), nullptr);
    char empty[] = "";
    // The wrong start value shows that the call itself sets the count to 0.
    n = 5;
    EXPECT_EQ(splitString(empty, ' ', &n), nullptr);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(splitString(text, ' ', NULL), nullptr);
}

TEST(BrokerInfo, HostsAndPorts)
{
    char **hosts = NULL;
    int count = 0, port = 0;
    EXPECT_EQ(get_broker_info(NULL, NULL, NULL, &hosts, &count, &port), -1);

    char single[] = "mq1";
    ASSERT_EQ(get_broker_info(NULL, single, NULL, &hosts, &count, &port), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(hosts[0], single);  // the text itself, not a copy
    EXPECT_EQ(port, 1883);
    free(hosts);
    ASSERT_EQ(get_broker_info(NULL, single, "2000", &hosts, &count, &port), 0);
    EXPECT_EQ(port, 2000);
    free(hosts);
    for (const char *bad : {"1023", "65536", "abc"}) {
        // The earlier free left a stale pointer, so this reset is needed for the check that a
        // refused port hands out no array.
        hosts = NULL;
        EXPECT_EQ(get_broker_info(NULL, single, bad, &hosts, &count, &port), -1) << bad;
        EXPECT_EQ(hosts, nullptr);
    }

    // The list wins over the single host, and a doubled blank adds no empty host.
    char list[] = "b1 b2  b3";
    ASSERT_EQ(get_broker_info(list, single, "2000", &hosts, &count, &port), 0);
    EXPECT_EQ(count, 3);
    EXPECT_STREQ(hosts[2], "b3");
    EXPECT_EQ(port, 1883);  // the port setting is not used with a list
    free(hosts);
    char blank[] = "  ";
    EXPECT_EQ(get_broker_info(blank, NULL, NULL, &hosts, &count, &port), -1);
}
