#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "peers/batchd_peer.h"
#include "transport_support.h"

using namespace peers;
using testsupport::expectInChild;
using transport::Conf;
using transport::portLine;

namespace {

// The request body after the authentication block.
std::string requestBody(const PeerRequest &r, PeerAuth *auth)
{
    EXPECT_TRUE(parseAuth(r.body, auth));
    return r.body.substr(auth->size);
}

std::string words(std::initializer_list<uint32_t> ws)
{
    std::string out;
    for (uint32_t w : ws)
        for (int shift = 24; shift >= 0; shift -= 8)
            out += (char)((w >> shift) & 0xff);
    return out;
}

}  // namespace

TEST(ParameterQuery, NewAndOldPeers)
{
    expectInChild([] {
        BatchdPeer peer;
        peer.push(paramInfoAnswer(34, {{"TRACK_ELIGIBLE_PENDINFO", "1"}, {"MAX_PEND_SLOTS", "40"}}));
        peer.push(paramInfoAnswer(18, {}));
        Conf conf(portLine("ZUK_KVD_PORT", peer.port()));
        conf.start();

        parameterInfo *p = zuk_parameterinfo(NULL, NULL, 0);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(zukerrno, 0);
        EXPECT_STREQ(p->DEFAULT_QUEUE, "p1");
        EXPECT_STREQ(p->JOB_SPOOL_DIR, "p20");
        EXPECT_EQ(p->MAX_JOBID, paramRowInt(30));
        EXPECT_EQ(p->JOB_ACCEPT_INTERVAL_UNIT, paramRowInt(99));
        EXPECT_EQ(p->TRACK_ELIGIBLE_PENDINFO, 1);
        EXPECT_EQ(p->MAX_PEND_SLOTS, 40);

        // The second call reuses the record; an old peer sends no later
        // members, and MAX_PEND_SLOTS stays unlimited.
        parameterInfo *again = zuk_parameterinfo(NULL, NULL, 1);
        EXPECT_EQ(again, p);
        EXPECT_STREQ(p->DEFAULT_QUEUE, "p1");
        EXPECT_EQ(p->JOB_ACCEPT_INTERVAL_UNIT, 0);
        EXPECT_EQ(p->TRACK_ELIGIBLE_PENDINFO, 0);
        EXPECT_EQ(p->MAX_PEND_SLOTS, 2147483647);
        EXPECT_EQ(p->ESTIMATOR_MAX_JOBS_PREDICTION, 1000);

        std::vector<PeerRequest> reqs = peer.requests();
        ASSERT_EQ(reqs.size(), 2u);
        PeerAuth auth;
        for (size_t i = 0; i < 2; i++) {
            EXPECT_EQ(reqs[i].header.opcode, BATCHD_PARAMETER_INFO);
            // Options, no counted name, the empty resource requirement.
            EXPECT_EQ(requestBody(reqs[i], &auth), words({(uint32_t)i, 0, 0}));
            EXPECT_EQ((auth.options & 0x4) != 0, i == 1) << "non-interactive bit";
        }
    });
}

TEST(ParameterQuery, ReplyCodesAndRefusals)
{
    expectInChild([] {
        BatchdPeer peer;
        peer.push(paramInfoAnswer(34, {}, 16));
        peer.push(codeAnswer(20));
        PeerAnswer cut = paramInfoAnswer(34, {});
        cut.messages[0].body.resize(40);
        peer.push(cut);
        Conf conf(portLine("ZUK_KVD_PORT", peer.port()));
        conf.start();

        // "Unknown user" still carries the record.
        parameterInfo *p = zuk_parameterinfo(NULL, NULL, 0);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(zukerrno, 16);
        EXPECT_STREQ(p->DEFAULT_HOST_SPEC, "p2");

        EXPECT_EQ(zuk_parameterinfo(NULL, NULL, 0), nullptr);
        EXPECT_EQ(zukerrno, 20);
        EXPECT_EQ(p->DEFAULT_HOST_SPEC, nullptr);   // cleared by the failed call
        EXPECT_EQ(p->MAX_PEND_SLOTS, 2147483647);

        EXPECT_EQ(zuk_parameterinfo(NULL, NULL, 0), nullptr);
        EXPECT_EQ(zukerrno, ZUKE_XDR);

        // Without names only the one empty name can be described.
        int two = 2;
        EXPECT_EQ(zuk_parameterinfo(NULL, &two, 0), nullptr);
        EXPECT_EQ(zukerrno, ZUKE_BAD_ARG);
        int one = 1;
        EXPECT_EQ(zuk_parameterinfo(NULL, &one, INFOREQ_EXTRA_NAME1), nullptr);
        EXPECT_EQ(zukerrno, ZUKE_BAD_ARG);
        // Names that do not fit the request buffer.
        std::string big(300, 'n');
        char *names[] = {&big[0]};
        EXPECT_EQ(zuk_parameterinfo(names, &one, 0), nullptr);
        EXPECT_EQ(zukerrno, ZUKE_XDR);
        EXPECT_EQ(peer.requests().size(), 3u);

        // One given name and no names with a count of one travel as named.
        peer.push(paramInfoAnswer(34, {}));
        peer.push(paramInfoAnswer(34, {}));
        char q[] = "q";
        char *mine[] = {q};
        ASSERT_NE(zuk_parameterinfo(mine, &one, 0), nullptr);
        ASSERT_NE(zuk_parameterinfo(NULL, &one, 0), nullptr);
        std::vector<PeerRequest> reqs = peer.requests();
        ASSERT_EQ(reqs.size(), 5u);
        PeerAuth auth;
        EXPECT_EQ(requestBody(reqs[3], &auth), words({0, 1, 1}) + "q" + std::string(3, '\0') + words({0}));
        EXPECT_EQ(requestBody(reqs[4], &auth), words({0, 1, 0, 0}));
    });
}

TEST(ParameterQuery, TransportFailure)
{
    expectInChild([] {
        transport::ClosedPort closed;
        Conf conf(portLine("ZUK_KVD_PORT", closed.port()));
        setenv("ZUK_NTRIES", "1", 1);
        conf.start();
        testing::internal::CaptureStderr();
        EXPECT_EQ(zuk_parameterinfo(NULL, NULL, 0), nullptr);
        testing::internal::GetCapturedStderr();
        EXPECT_NE(zukerrno, 0);
    });
}
