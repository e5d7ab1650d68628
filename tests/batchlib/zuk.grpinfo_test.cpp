#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "peers/batchd_peer.h"
#include "transport_support.h"
#include "xdr_wire.h"
#include "zuk.xdrelem.h"
#include "zuk.xdrinfo.h"

using namespace peers;
using testsupport::expectInChild;
using transport::Conf;
using transport::portLine;

namespace {

std::vector<PeerGroup> twoGroups()
{
    PeerGroup a;
    a.name = "g1";
    a.members = "h1 h2";
    a.shares = {{"u1", 10}, {"u2", 20}};
    a.options = 0x2 | 0x20000;
    a.admins = "adm";
    a.cuType = 3;
    a.fsPolicy = {"p1"};
    a.priority = 7;
    PeerGroup b;
    b.name = "g2";
    b.members = "all";
    return {a, b};
}

PeerAnswer groupAnswer(int version, int code = 0)
{
    PeerAnswer a = codeAnswer(code, groupInfoBody(version, twoGroups()));
    a.messages[0].version = (uint8_t)version;
    return a;
}

}  // namespace

TEST(GroupQuery, HostGroupsRequestAndReply)
{
    expectInChild([] {
        BatchdPeer peer;
        peer.push(groupAnswer(34));
        peer.push(groupAnswer(21));
        Conf conf(portLine("ZUK_KVD_PORT", peer.port()));
        conf.start();

        int n = 0;
        groupInfoEnt *g = zuk_hostgrpinfo(NULL, &n, 0);
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(n, 2);
        EXPECT_STREQ(g[0].group, "g1");
        EXPECT_STREQ(g[0].memberList, "h1 h2");
        ASSERT_EQ(g[0].numUserShares, 2);
        EXPECT_STREQ(g[0].userShares[1].user, "u2");
        EXPECT_EQ(g[0].userShares[1].shares, 20);
        EXPECT_STREQ(g[0].adminMemberList, "adm");
        EXPECT_EQ(g[0].cuType, 3);
        ASSERT_EQ(g[0].numFsPolicy, 1);
        EXPECT_STREQ(g[0].fsPolicy[0], "p1");
        EXPECT_EQ(g[0].priority, 7);
        EXPECT_STREQ(g[1].memberList, "all");

        // An older master: no policy tokens, the admin list still there.
        setenv("ZUK_DALVIS_ALLREMOTE_EXPAND", "no", 1);
        g = zuk_hostgrpinfo(NULL, &n, 0x8000);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(n, 2);
        EXPECT_EQ(g[0].numFsPolicy, 0);
        EXPECT_EQ(g[0].cuType, 0);
        EXPECT_STREQ(g[0].adminMemberList, "adm");

        std::vector<PeerRequest> reqs = peer.requests();
        ASSERT_EQ(reqs.size(), 2u);
        EXPECT_EQ(reqs[0].header.opcode, BATCHD_GROUP_INFO);
        PeerInfoReq r0 = infoReqOf(reqs[0]);
        EXPECT_EQ(r0.options, 0x4012);
        EXPECT_TRUE(r0.names.empty());
        EXPECT_EQ(r0.resReq, "");
        EXPECT_EQ(reqs[0].header.reserved0 & 0x1, 0);
        EXPECT_EQ(infoReqOf(reqs[1]).options, 0x8012);
        PeerAuth auth;
        ASSERT_TRUE(parseAuth(reqs[1].body, &auth));
        EXPECT_NE(auth.options & 0x4, 0) << "non-interactive block";
    });
}

TEST(GroupQuery, NameListsAndLimits)
{
    expectInChild([] {
        BatchdPeer peer;
        peer.push(groupAnswer(34));
        Conf conf(portLine("ZUK_KVD_PORT", peer.port()));
        conf.start();

        // The largest list travels whole.
        std::vector<std::string> text;
        std::vector<char *> names;
        for (int i = 0; i < 4097; i++)
            text.push_back(std::string(251, 'a' + i % 26) + std::to_string(1000 + i));
        for (std::string &t : text)
            names.push_back(&t[0]);
        int n = 4096;
        ASSERT_NE(zuk_hostgrpinfo(names.data(), &n, 0), nullptr);
        std::vector<PeerRequest> reqs = peer.requests();
        ASSERT_EQ(reqs.size(), 1u);
        PeerInfoReq r = infoReqOf(reqs[0]);
        EXPECT_EQ(r.options, 0x4002);
        ASSERT_EQ(r.names.size(), 4096u);
        EXPECT_EQ(r.names[4095], text[4095]);
        EXPECT_EQ(r.names[4095].size(), 255u);

        // Counts out of range, and compute units with no place for the
        // text, are refused before anything is sent.
        for (int count : {4097, -1}) {
            n = count;
            zukerrno = 0;
            EXPECT_EQ(zuk_hostgrpinfo(names.data(), &n, 0), nullptr);
            EXPECT_EQ(zukerrno, ZUKE_BAD_ARG);
        }
        n = 0;
        zukerrno = 0;
        EXPECT_EQ(zuk_cu_info(NULL, &n, 0x1000, NULL), nullptr);
        EXPECT_EQ(zukerrno, ZUKE_BAD_ARG);
        EXPECT_EQ(zuk_usergrpinfo(NULL, NULL, 0), nullptr);
        EXPECT_EQ(zukerrno, ZUKE_BAD_ARG);
        EXPECT_EQ(peer.requests().size(), 1u);
    });
}

TEST(GroupQuery, UserGroupsClusterNamesAndCodes)
{
    expectInChild([] {
        BatchdPeer peer;
        peer.push(groupAnswer(34, 28));
        peer.push(groupAnswer(34));
        peer.push(codeAnswer(20));
        PeerAnswer cut = groupAnswer(34);
        cut.messages[0].body.resize(30);
        peer.push(cut);
        Conf conf(portLine("ZUK_KVD_PORT", peer.port()));
        VornFixture f;
        f.masterName = "127.0.0.1";
        f.clusters = {"cluster1", "other"};
        VornCluster local;
        local.name = "cluster1";
        local.master = "127.0.0.1";
        f.clusterInfos = {local};
        conf.start(&f);

        // A cluster name is a group name to a user-group query; the
        // daemon's "no such group" still carries the groups it knew.
        char c1[] = "cluster1", ug[] = "ug";
        char *names[] = {ug, c1};
        int n = 2;
        groupInfoEnt *g = zuk_usergrpinfo(names, &n, 0);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(n, 2);
        EXPECT_EQ(zukerrno, 28);

        // To a host-group query it is the cluster asked, and no name travels.
        n = 2;
        ASSERT_NE(zuk_hostgrpinfo(names, &n, 0), nullptr) << zukerrno;
        EXPECT_EQ(zukerrno, 0);

        n = 2;
        EXPECT_EQ(zuk_hostgrpinfo(names, &n, 0), nullptr);
        EXPECT_EQ(zukerrno, 20);
        EXPECT_EQ(n, 0);
        n = 0;
        EXPECT_EQ(zuk_hostgrpinfo(NULL, &n, 0), nullptr);
        EXPECT_EQ(zukerrno, ZUKE_XDR);

        std::vector<PeerRequest> reqs = peer.requests();
        ASSERT_EQ(reqs.size(), 4u);
        PeerInfoReq r0 = infoReqOf(reqs[0]);
        EXPECT_EQ(r0.options, 0x1);
        EXPECT_EQ(r0.names, (std::vector<std::string>{"ug", "cluster1"}));
        EXPECT_EQ(reqs[0].header.reserved0 & 0x1, 1) << "user groups to a version 34 master";
        PeerInfoReq r1 = infoReqOf(reqs[1]);
        EXPECT_EQ(r1.options, 0x4012);
        EXPECT_TRUE(r1.names.empty());
    });
}

TEST(GroupQuery, ComputeUnits)
{
    expectInChild([] {
        BatchdPeer peer;
        PeerAnswer cu = codeAnswer(0, cuInfoBody(34, "cu text", twoGroups()));
        peer.push(cu);
        peer.push(codeAnswer(398, cuInfoBody(34, "cu2", twoGroups())));
        PeerAnswer old = codeAnswer(0, "");
        old.messages[0].version = 21;
        peer.push(old);
        peer.push(codeAnswer(0, cuInfoBody(34, "", twoGroups())));
        Conf conf(portLine("ZUK_KVD_PORT", peer.port()));
        conf.start();

        int n = 0;
        char *text = NULL;
        groupInfoEnt *g = zuk_cu_info(NULL, &n, 0x1000, &text);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(n, 2);
        EXPECT_STREQ(g[1].group, "g2");
        EXPECT_STREQ(text, "cu text");
        free(text);

        text = NULL;
        ASSERT_NE(zuk_cu_info(NULL, &n, 0x1000, &text), nullptr);
        EXPECT_EQ(zukerrno, 398);
        EXPECT_STREQ(text, "cu2");
        free(text);

        // An old master sends no compute units; an empty text is a failure.
        for (int i = 0; i < 2; i++) {
            text = NULL;
            n = 5;
            EXPECT_EQ(zuk_cu_info(NULL, &n, 0x1000, &text), nullptr);
            EXPECT_EQ(n, 0);
            EXPECT_EQ(text, nullptr);
        }
        std::vector<PeerRequest> reqs = peer.requests();
        ASSERT_EQ(reqs.size(), 4u);
        EXPECT_EQ(infoReqOf(reqs[0]).options, 0x5012);
    });
}

TEST(GroupCodecs, ComputeUnitReplyAndEstimates)
{
    // From version 22: the text, then the group reply as one element.
    Wire groups = Wire().i(1).elem(Wire().s("cu1").s("h1 h2").i(0).i(0x12).s("").i(2).i(0));
    Wire body = Wire().s("rack").elem(groups);
    ZORHeader v34 = hdrOf(34), v21 = hdrOf(21);
    groupInfoReply g;
    memset(&g, 0, sizeof g);
    cuInfoReply cu = {&g, NULL};
    ASSERT_TRUE(decodeWith(xdr_cuInfoReply, body.bytes, &cu, &v34));
    EXPECT_STREQ(cu.cuText, "rack");
    ASSERT_EQ(g.numGroups, 1);
    EXPECT_STREQ(g.groups[0].memberList, "h1 h2");
    EXPECT_EQ(g.groups[0].cuType, 2);
    EXPECT_EQ(encodeWith(xdr_cuInfoReply, &cu, &v34), body.bytes);
    // 8 + S("rack") + 4 + the group reply's own estimate, word-aligned, + 4.
    EXPECT_EQ(xdrsize_cuInfoReply(&cu), ((8 + 12 + 4 + sizeofGroupInfoReply(&g)) & ~3) + 4);
    // 52 + 8 + 4 + 4, the name and member list with their words and 12, and 4.
    EXPECT_EQ(xdrsize_groupInfoReply(&g), 52 + 8 + 4 + 4 + (4 + 4) + (4 + 4) + 12 + 4);
    freeCuInfoReply(&cu);
    EXPECT_EQ(cu.cuText, nullptr);
    EXPECT_EQ(g.groups, nullptr);

    // A version 21 peer sends nothing and reports no groups.
    g.numGroups = 3;
    EXPECT_TRUE(encodeWith(xdr_cuInfoReply, &cu, &v21).empty());
    ASSERT_TRUE(decodeWith(xdr_cuInfoReply, std::vector<char>{}, &cu, &v21));
    EXPECT_EQ(g.numGroups, 0);

    setKvdClientHdrVersion(25);
    EXPECT_EQ(kvdClientHdrVersion, 25);
    setKvdClientHdrVersion(-1);
}
