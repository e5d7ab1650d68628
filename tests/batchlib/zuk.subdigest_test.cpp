#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>

#include "test_support.h"
#include "zuk.h"

using testsupport::TempDir;

namespace {

const char kDefaultSeed[] = "7a6f722d7375626d69742d7365656421";

std::string seedBytes(const char *hex)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < strlen(hex); i += 2)
        bytes += (char)strtol(std::string(hex + i, 2).c_str(), nullptr, 16);
    return bytes;
}

// MD5 of the bytes as openssl computes it.
std::string opensslMd5(const std::string &data)
{
    TempDir dir;
    std::string path = dir.write("block", data);
    std::string out = testsupport::run("openssl dgst -md5 -r " + testsupport::shellQuote(path));
    return out.substr(0, 32);
}

struct Request {
    struct submitReq req;
    struct zorAuth auth;
    Request()
    {
        memset(&req, 0, sizeof(req));
        memset(&auth, 0, sizeof(auth));
        req.jobName = (char *)"j";
        req.queue = (char *)"q";
        req.extsched = (char *)"";
        req.subTime = 1700000000;
        auth.uid = 1000;
        auth.gid = 1000;
        strcpy(auth.userName, "u");
    }
    // The new extsched (freed here) after the caller's is put back.
    std::string digestText()
    {
        char *prev = nullptr;
        char *mine = req.extsched;
        EXPECT_EQ(appDigToSubmitReqExt(&req, &auth, &prev), 0);
        EXPECT_EQ(prev, mine);
        std::string text = req.extsched;
        free(req.extsched);
        req.extsched = prev;
        return text;
    }
};

TEST(SubDigest, ExtschedCarriesTheDigestOfRequestAuthTimeAndSeed)
{
    Request r;
    std::string text = r.digestText();
    std::string d = opensslMd5("jq10001000u01700000000" + seedBytes(kDefaultSeed));
    EXPECT_EQ(text, "0||32|" + d + "|10|1700000000");
    EXPECT_STREQ(r.req.extsched, "");

    r.req.extsched = (char *)"a|b";
    text = r.digestText();
    EXPECT_EQ(text.rfind("3|a|b|32|", 0), 0u) << text;
    EXPECT_EQ(text.substr(9, 32), d);
    EXPECT_STREQ(r.req.extsched, "a|b");
}

TEST(SubDigest, EveryFieldAndTheHostsCount)
{
    Request r;
    r.req.extsched = (char *)"x";
    r.req.cwd = (char *)"/w";
    r.req.licenseProject = (char *)"L";
    r.req.resReq = (char *)"R";
    char *hosts[] = {(char *)"h1", (char *)"h2"};
    r.req.askedHosts = hosts;
    r.req.numAskedHosts = 2;
    r.req.subTime = -5;
    r.auth.kind = 2;
    r.auth.k.trivak.len = 3;
    r.auth.k.trivak.data = (char *)"abc";
    EXPECT_EQ(md5SubmitReqSize(&r.req), (int)strlen("jqR/wLh1h2"));
    EXPECT_EQ(md5zorAuthSize(&r.auth), (int)strlen("10001000u3abc"));
    EXPECT_EQ(md5zorAuthSize(nullptr), 0);
    std::string text = r.digestText();
    std::string d = opensslMd5("jqR/wLh1h210001000u3abc-5" + seedBytes(kDefaultSeed));
    EXPECT_EQ(text, "1|x|32|" + d + "|2|-5");

    // Another kind hashes the credential word, not the bytes.
    r.auth.kind = 1;
    r.auth.k.authValue = -7;
    text = r.digestText();
    EXPECT_EQ(text.substr(7, 32), opensslMd5("jqR/wLh1h210001000u-7-5" + seedBytes(kDefaultSeed)));

    // Requests differing only in cwd, or only in time, differ.
    std::string before = r.digestText();
    r.req.cwd = (char *)"/v";
    EXPECT_NE(r.digestText().substr(7, 32), before.substr(7, 32));
    r.req.cwd = (char *)"/w";
    r.req.subTime = -6;
    EXPECT_NE(r.digestText().substr(7, 32), before.substr(7, 32));
}

// The seed is read when the library starts, so each case starts it in a
// child of a process that has not started it.
TEST(SubDigest, SeedFromTheConfigurationFileOrTheEnvironment)
{
    if (!testsupport::runsAlone()) {
        EXPECT_TRUE(testsupport::rerunAlone());
        return;
    }
    const char fileSeed[] = "00112233445566778899AABBCCDDEEFF";
    const char envSeed[] = "ffeeddccbbaa99887766554433221100";
    struct Case {
        const char *file;  // the seed line of zor.conf, or none
        const char *env;   // the environment's seed, or none
        const char *used;  // the seed of the digest; none: the digest fails
    } cases[] = {
        {nullptr, nullptr, kDefaultSeed},
        {fileSeed, nullptr, fileSeed},
        {nullptr, envSeed, envSeed},
        {fileSeed, envSeed, envSeed},
        {"", nullptr, kDefaultSeed},
        {"0011", nullptr, nullptr},
        {nullptr, "zz112233445566778899aabbccddeeff", nullptr},
    };
    for (const Case &c : cases) {
        TempDir dir;
        std::string conf = "ZOR_CONFDIR=" + dir.path() + "\nZOR_SERVERDIR=" + dir.path() +
                           "\nZOR_ENABLE_VOQ=N\nZUK_SHAREDIR=/share\n";
        if (c.file != nullptr)
            conf += std::string("ZUK_COMM_INTEGRITY_SEED=") + c.file + "\n";
        dir.write("zor.conf", conf);
        testsupport::expectInChild([&] {
            setenv("ZOR_ENVDIR", dir.path().c_str(), 1);
            if (c.env != nullptr)
                setenv("ZUK_COMM_INTEGRITY_SEED", c.env, 1);
            else
                unsetenv("ZUK_COMM_INTEGRITY_SEED");
            ASSERT_EQ(zuk_init(NULL), 0);
            Request r;
            if (c.used != nullptr) {
                std::string text = r.digestText();
                EXPECT_EQ(text.substr(6, 32), opensslMd5("jq10001000u01700000000" + seedBytes(c.used)));
                return;
            }
            // A seed that is not 32 hexadecimal digits fails the digest and
            // leaves the request as it was.
            char *prev = nullptr;
            char *mine = r.req.extsched;
            EXPECT_EQ(appDigToSubmitReqExt(&r.req, &r.auth, &prev), -1);
            EXPECT_EQ(r.req.extsched, mine);
            EXPECT_EQ(prev, mine);
        });
    }
}

}  // namespace
