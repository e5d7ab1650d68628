/*
 * Compares the library's MD5 with published vectors and with the openssl program, feeding the data
 * whole or in pieces, and checks that finishing wipes the context. A last test asks for the
 * master's official name against a fake daemon, first with a good host record, then with refused
 * requests and with no record at all.
 */
#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include "zo.h"
#include "peers/vorn_client.h"
#include "test_support.h"

using namespace testsupport;

// Gives the digest as hex text. Piece sizes are used in rotation and the last one is cut to what
// is left: 1000 bytes with {63, 64, 65} go in as 63, 64, 65, 63 and so on. At least one size must
// be above zero, or the loop does not end. Empty data makes no update call.
static std::string hexDigest(const std::string &data, const std::vector<size_t> &pieces = {})
{
    MD5_CTX ctx;
    unsigned char digest[16];
    MD5Init(&ctx);
    size_t off = 0;
    for (size_t i = 0; off < data.size(); i++) {
        size_t n = pieces.empty() ? data.size() : pieces[i % pieces.size()];
        n = std::min(n, data.size() - off);
        MD5Update(&ctx, (const unsigned char *)data.data() + off, n);
        off += n;
    }
    MD5Final(digest, &ctx);
    char text[33];
    for (int i = 0; i < 16; i++)
        snprintf(text + 2 * i, 3, "%02x", digest[i]);
    return text;
}

// With -r openssl prints the digest before the file name, so the first 32 characters are the
// digest.
static std::string opensslMd5(const std::string &data)
{
    TempDir dir;
    std::string path = dir.write("in", data);
    std::string out = run("openssl dgst -md5 -r " + shellQuote(path));
    return out.substr(0, 32);
}

TEST(Md5, RfcVectors)
{
    EXPECT_EQ(hexDigest(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(hexDigest("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(hexDigest("12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
              "57edf4a22be3c955ac49da2e2107b67a");
}

TEST(Md5, MatchesOpensslAroundBlockBoundaries)
{
    // Padding adds one byte and an 8-byte length: 55 + 9 fills one 64-byte block, while 56 spills
    // into a second. 119 and 120 are the same edge one block later.
    for (size_t len : {0, 1, 55, 56, 57, 63, 64, 65, 119, 120, 128, 1000, 100000}) {
        std::string data;
        for (size_t i = 0; i < len; i++)
            data += (char)(i * 31 + 7);
        EXPECT_EQ(hexDigest(data), opensslMd5(data)) << "length " << len;
    }
}

TEST(Md5, PiecesGiveTheSameDigest)
{
    std::string data(1000, '\0');
    for (size_t i = 0; i < data.size(); i++)
        data[i] = (char)(i ^ 0x5a);
    std::string whole = hexDigest(data);
    EXPECT_EQ(hexDigest(data, {1}), whole);
    EXPECT_EQ(hexDigest(data, {63, 64, 65}), whole);
    // Every other update is empty and must leave the state alone.
    EXPECT_EQ(hexDigest(data, {0, 7}), whole);
}

TEST(Md5, FinalWipesTheContext)
{
    MD5_CTX ctx;
    unsigned char digest[16];
    MD5Init(&ctx);
    MD5Update(&ctx, (const unsigned char *)"secret", 6);
    MD5Final(digest, &ctx);
    const unsigned char *p = (const unsigned char *)&ctx;
    // Goes over the raw bytes of the whole structure, not just the named fields.
    for (size_t i = 0; i < sizeof(ctx); i++)
        ASSERT_EQ(p[i], 0) << "byte " << i;
}

// The master's official name is the one of its host record at the
// load-information daemon; names resolve through a private hosts file.
TEST(MasterName, OfficialNameFromHostInfo)
{
    if (!testsupport::inPrivateEtc()) {
        EXPECT_TRUE(testsupport::rerunInPrivateEtc());
        return;
    }
    testsupport::writeFile("/etc/nsswitch.conf", "hosts: files\n");
    testsupport::writeFile("/etc/hosts", "127.0.0.1 master1.example.com master1\n"
                                         "127.0.0.1 hostA.example.com\n");
    peers::VornFixture fixture;
    fixture.masterName = "master1";
    peers::VornHost master;
    master.name = "master1.example.com";
    fixture.hosts = {master};
    peers::VornPeer daemon(fixture);
    ASSERT_TRUE(daemon.ok());
    peers::VornClient client(daemon.port());

    char *name = zo_getmasternameByHostinfo();
    ASSERT_NE(name, nullptr) << zoerrno;
    EXPECT_STREQ(name, "master1.example.com");

    peers::VornBehaviour refuse;
    refuse.status = 11;
    // The refusal serves one request, so it is set again for the next call. Two different requests
    // are refused in turn, and either failure is enough to give no name.
    refuse.times = 1;
    daemon.behave(6, refuse);
    EXPECT_EQ(zo_getmasternameByHostinfo(), nullptr);
    refuse.status = 8;
    daemon.behave(5, refuse);
    EXPECT_EQ(zo_getmasternameByHostinfo(), nullptr);
    // A reply without the master's record gives no name.
    fixture.hosts.clear();
    daemon.setFixture(fixture);
    EXPECT_EQ(zo_getmasternameByHostinfo(), nullptr);
}
