#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "peers/batchd_peer.h"
#include "transport_support.h"
#include "xdr_wire.h"
#include "zuk.xdrcluster.h"

using namespace peers;
using testsupport::expectInChild;
using transport::Conf;
using transport::portLine;

namespace {

std::vector<PeerCluster> twoClusters()
{
    PeerCluster a;
    a.name = "c1";
    a.queues = {{"normal", "remote_q", 1, 2}, {"short", "rq2", 3, 4}};
    a.apps = {{"app1", "t1", {{"k1", "v1"}, {"k2", "v2"}}}};
    PeerCluster b;
    b.name = "c2";
    return {a, b};
}

PeerAnswer versioned(const std::string &body, int version, int code = 0)
{
    PeerAnswer a = codeAnswer(code, body);
    a.messages[0].version = (uint8_t)version;
    return a;
}

std::vector<std::string> clusterReqOf(const PeerRequest &r, PeerAuth *auth)
{
    std::vector<std::string> names;
    EXPECT_TRUE(parseAuth(r.body, auth));
    EXPECT_TRUE(parseClusterReq(r.body.substr(auth->size), &names));
    return names;
}

}  // namespace

TEST(ClusterQuery, ClustersAndTheirEntries)
{
    expectInChild([] {
        BatchdPeer peer;
        peer.push(versioned(rmbInfoBody(34, twoClusters()), 34));
        peer.push(versioned(rmbInfoBody(16, twoClusters()), 16));
        peer.push(versioned(rmbInfoBody(26, twoClusters()), 26));
        peer.push(codeAnswer(5));
        Conf conf(portLine("ZUK_KVD_PORT", peer.port()));
        conf.start();

        int n = -1;
        rmbCluInfoEnt *c = zuk_clusterinfo(&n, NULL, 0);
        ASSERT_NE(c, nullptr);
        ASSERT_EQ(n, 2);
        EXPECT_STREQ(c[0].clusterName, "c1");
        ASSERT_EQ(c[0].numQueues, 2);
        EXPECT_STREQ(c[0].queues[1].firstQueue, "short");
        EXPECT_STREQ(c[0].queues[1].secondQueue, "rq2");
        EXPECT_EQ(c[0].queues[1].secondInt, 4);
        ASSERT_EQ(c[0].numApps, 1);
        EXPECT_STREQ(c[0].apps[0].secondText, "t1");
        ASSERT_EQ(c[0].apps[0].numKVs, 2);
        EXPECT_STREQ(c[0].apps[0].kvs[1].val, "v2");
        EXPECT_EQ(c[1].numQueues, 0);
        EXPECT_EQ(c[1].queues, nullptr);

        // A version 16 master sends no application entries, a version 26
        // one no pairs; the previous reply's array is released.
        char c1[] = "c1", c2[] = "c2";
        char *names[] = {c1, c2};
        c = zuk_clusterinfo(&n, names, 2);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c[0].numApps, 0);
        EXPECT_EQ(c[0].apps, nullptr);
        EXPECT_EQ(c[0].numQueues, 2);
        c = zuk_clusterinfo(&n, names, 1);
        ASSERT_NE(c, nullptr);
        ASSERT_EQ(c[0].numApps, 1);
        EXPECT_EQ(c[0].apps[0].numKVs, 0);
        EXPECT_STREQ(c[0].apps[0].firstText, "app1");

        EXPECT_EQ(zuk_clusterinfo(&n, NULL, 0), nullptr);
        EXPECT_EQ(zukerrno, 5);
        EXPECT_EQ(n, 0);

        // Names counted without a list: refused before anything is sent.
        zoerrno = 0;
        EXPECT_EQ(zuk_clusterinfo(&n, NULL, 2), nullptr);
        EXPECT_EQ(zoerrno, ZOE_BAD_ARGS);

        std::vector<PeerRequest> reqs = peer.requests();
        ASSERT_EQ(reqs.size(), 4u);
        PeerAuth auth;
        EXPECT_EQ(reqs[0].header.opcode, BATCHD_CLUSTER_INFO);
        EXPECT_TRUE(clusterReqOf(reqs[0], &auth).empty());
        EXPECT_EQ(clusterReqOf(reqs[1], &auth), (std::vector<std::string>{"c1", "c2"}));
        EXPECT_EQ(clusterReqOf(reqs[2], &auth), (std::vector<std::string>{"c1"}));
    });
}

TEST(ClusterQuery, ExtendedFormCarriesTheLease)
{
    expectInChild([] {
        PeerLease lease;
        lease.leadInt = 9;
        lease.consumers = {{"cons1", 1}, {"cons2", 2}};
        lease.providers = {{"prov", 3}};
        BatchdPeer peer;
        peer.push(versioned(cInfoReplyBody(34, twoClusters(), lease), 34));
        peer.push(versioned(cInfoReplyBody(10, twoClusters(), lease), 10));
        PeerAnswer cut = versioned(cInfoReplyBody(34, twoClusters(), lease), 34);
        cut.messages[0].body.resize(cut.messages[0].body.size() - 4);
        peer.push(cut);
        Conf conf(portLine("ZUK_KVD_PORT", peer.port()));
        conf.start();

        int n = 0;
        clusterInfoExReply *ex = zuk_clusterinfoEx_2(&n, NULL, 0, 1);
        ASSERT_NE(ex, nullptr);
        EXPECT_EQ(n, 2);
        EXPECT_STREQ(ex->clusters[1].clusterName, "c2");
        EXPECT_EQ(ex->leaseInt, 9);
        ASSERT_EQ(ex->numConsumers, 2);
        EXPECT_STREQ(ex->consumers[1].clusterName, "cons2");
        EXPECT_EQ(ex->consumers[1].value, 2);
        ASSERT_EQ(ex->numProviders, 1);
        EXPECT_STREQ(ex->providers[0].clusterName, "prov");
        // The record and its lease arrays are the caller's.
        for (int i = 0; i < ex->numConsumers; i++)
            free(ex->consumers[i].clusterName);
        free(ex->consumers);
        free(ex->providers[0].clusterName);
        free(ex->providers);
        free(ex);

        ex = zuk_clusterinfoEx(&n, NULL, 0);
        ASSERT_NE(ex, nullptr);
        EXPECT_EQ(n, 2);
        EXPECT_EQ(ex->numConsumers, 0);
        EXPECT_EQ(ex->consumers, nullptr);
        free(ex);

        EXPECT_EQ(zuk_clusterinfoEx(&n, NULL, 0), nullptr);
        EXPECT_EQ(zukerrno, ZUKE_XDR);

        std::vector<PeerRequest> reqs = peer.requests();
        ASSERT_EQ(reqs.size(), 3u);
        PeerAuth auth;
        clusterReqOf(reqs[0], &auth);
        EXPECT_NE(auth.options & 0x4, 0) << "non-interactive block";
        clusterReqOf(reqs[1], &auth);
        EXPECT_EQ(auth.options & 0x4, 0);
    });
}

TEST(ClusterQuery, SortsPlainNamesFirstThenByCluster)
{
    const char *names[] = {"b@c2", "a", "c@c1", "b", "a@c1"};
    qsort(names, 5, sizeof names[0], sortHostByCluster);
    std::vector<std::string> got(names, names + 5);
    EXPECT_EQ(got, (std::vector<std::string>{"a", "b", "a@c1", "c@c1", "b@c2"}));
}

TEST(ClusterCodecs, RequestAndSharedResources)
{
    ZORHeader h = hdrOf(34);
    cInfoReq none = {0, NULL};
    EXPECT_EQ(encodeWith(xdr_cInfoReq, &none, &h), Wire().i(0).bytes);
    cInfoReq back = {5, NULL};
    ASSERT_TRUE(decodeWith(xdr_cInfoReq, Wire().i(0).bytes, &back, &h));
    EXPECT_EQ(back.clusters, nullptr);
    // Counts that are negative or beyond the bytes left.
    EXPECT_FALSE(decodeWith(xdr_cInfoReq, Wire().i(-1).bytes, &back, &h));
    EXPECT_FALSE(decodeWith(xdr_cInfoReq, Wire().i(3).s("a").bytes, &back, &h));

    // One resource with one instance on two hosts, in libtirpc's bytes.
    Wire inst = Wire().s("10").s("2").i(2).s("h1").s("host2");
    Wire res = Wire().s("lic").i(1).elem(inst);
    Wire reply = Wire().i(1).i(77).elem(res);
    zukShareResourceInfoReply r;
    memset(&r, 0, sizeof r);
    ASSERT_TRUE(decodeWith(xdr_zukShareResourceInfoReply, reply.bytes, &r, &h));
    ASSERT_EQ(r.numResources, 1);
    EXPECT_EQ(r.extraInt, 77);
    EXPECT_STREQ(r.resources[0].resourceName, "lic");
    ASSERT_EQ(r.resources[0].nInstances, 1);
    EXPECT_STREQ(r.resources[0].instances[0].rsvValue, "2");
    ASSERT_EQ(r.resources[0].instances[0].nHosts, 2);
    EXPECT_STREQ(r.resources[0].instances[0].hostList[1], "host2");
    EXPECT_EQ(encodeWith(xdr_zukShareResourceInfoReply, &r, &h), reply.bytes);
    freeWith(xdr_zukShareResourceInfoReply, &r, &h);
    EXPECT_EQ(r.resources, nullptr);

    // Every strict prefix fails without leaking what it had decoded.
    for (size_t cut = 0; cut < reply.bytes.size(); cut += 4) {
        std::vector<char> part(reply.bytes.begin(), reply.bytes.begin() + (long)cut);
        memset(&r, 0, sizeof r);
        EXPECT_FALSE(decodeWith(xdr_zukShareResourceInfoReply, part, &r, &h)) << cut;
        freeWith(xdr_zukShareResourceInfoReply, &r, &h);
    }
}

TEST(ClusterCodecs, ClusterReplyRoundTripAndPrefixes)
{
    ZORHeader h = hdrOf(34);
    Wire kv = Wire().s("k").s("v");
    Wire app = Wire().s("a1").s("a2").i(1).elem(kv);
    Wire pair = Wire().s("q1").s("q2").i(5).i(6);
    Wire clu = Wire().s("c1").i(1).elem(pair).i(1).elem(app);
    Wire body = Wire().i(1).elem(clu);
    Wire lease = Wire().i(4).i(1).elem(Wire().s("cons").i(1)).i(0);
    Wire full = Wire().add(body).add(lease);

    cInfoReply r;
    memset(&r, 0, sizeof r);
    ASSERT_TRUE(decodeWith(xdr_cInfoReply, full.bytes, &r, &h));
    EXPECT_EQ(encodeWith(xdr_cInfoReply, &r, &h), full.bytes);
    EXPECT_EQ(xdrSize_rmb_cInfo(&r.rmbInfo), 80 + 8 + 136 + (8 + 8 + 4 + 16 + 4) + 4 + 100);
    EXPECT_EQ(xdrSize_lease_cInfo(&r.leaseInfo), 8 + (12 + 4) + 4 + 4);
    freeWith(xdr_leaseInfoReply, &r.leaseInfo, &h);

    // Truncated replies fail; the cluster array stays with the codec, and
    // the lease part a failed decode made is the caller's to free.
    for (size_t cut = 0; cut < full.bytes.size(); cut += 4) {
        std::vector<char> part(full.bytes.begin(), full.bytes.begin() + (long)cut);
        memset(&r, 0, sizeof r);
        EXPECT_FALSE(decodeWith(xdr_cInfoReply, part, &r, &h)) << cut;
        freeWith(xdr_leaseInfoReply, &r.leaseInfo, &h);
    }
}
