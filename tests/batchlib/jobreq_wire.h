// The job-information request as the master peer reads it, field by field
// with libtirpc after the authentication block: the classic query and the
// pending-reason summary send the same record. The key/value questions
// (counters, job file) are read pair by pair.
#ifndef JOBREQ_WIRE_H
#define JOBREQ_WIRE_H

#include <gtest/gtest.h>

#include <rpc/types.h>
#include <rpc/xdr.h>

#include <string>
#include <utility>
#include <vector>

#include "peers/batchd_peer.h"

namespace jobreq_wire {

// A job-information request as the peer reads it with libtirpc.
struct PeerJobReq {
    std::string user, queue, host, jobName, app, sourceCluster;
    int number = 0, options = 0, index = 0, options2 = 0, reasonLevel = 0;
    std::vector<std::pair<int, std::string>> set;
    std::string of(int id) const
    {
        for (auto &p : set)
            if (p.first == id)
                return p.second;
        return "<absent>";
    }
};

inline PeerJobReq readJobReq(const peers::PeerRequest &r)
{
    PeerJobReq q;
    peers::PeerAuth auth;
    EXPECT_TRUE(peers::parseAuth(r.body, &auth));
    std::string body = r.body.substr(auth.size);
    XDR x;
    xdrmem_create(&x, body.data(), (u_int)body.size(), XDR_DECODE);
    auto s = [&](std::string &out) {
        char *p = NULL;
        EXPECT_TRUE(xdr_string(&x, &p, 65536));
        out = p != NULL ? p : "";
        xdr_free((xdrproc_t)xdr_wrapstring, (char *)&p);
    };
    auto i = [&](int &out) { EXPECT_TRUE(xdr_int(&x, &out)); };
    s(q.user), i(q.number), i(q.options), s(q.queue), s(q.host), s(q.jobName), i(q.index), s(q.app);
    int n = 0;
    i(n);
    for (int k = 0; k < n; k++) {
        std::pair<int, std::string> e;
        i(e.first), s(e.second);
        q.set.push_back(e);
    }
    s(q.sourceCluster), i(q.options2), i(q.reasonLevel);
    EXPECT_EQ(xdr_getpos(&x), body.size());
    xdr_destroy(&x);
    return q;
}

// One request pair as the master reads it; absent values are told apart.
struct PeerPair {
    std::string key, value;
    bool present = false;
};

// The key/value request as the master reads it with libtirpc: count, name,
// then one length-framed element per pair (flags, key, value when flagged).
inline std::vector<PeerPair> readPairs(const peers::PeerRequest &r, std::string *name)
{
    std::vector<PeerPair> out;
    peers::PeerAuth auth;
    EXPECT_TRUE(peers::parseAuth(r.body, &auth));
    std::string body = r.body.substr(auth.size);
    XDR x;
    xdrmem_create(&x, body.data(), (u_int)body.size(), XDR_DECODE);
    auto s = [&](std::string &text) {
        char *p = NULL;
        EXPECT_TRUE(xdr_string(&x, &p, 1 << 20));
        text = p != NULL ? p : "";
        xdr_free((xdrproc_t)xdr_wrapstring, (char *)&p);
    };
    int n = 0;
    EXPECT_TRUE(xdr_int(&x, &n));
    s(*name);
    for (int i = 0; i < n; i++) {
        int len = 0, flags = 0;
        u_int at = xdr_getpos(&x);
        EXPECT_TRUE(xdr_int(&x, &len));
        EXPECT_TRUE(xdr_int(&x, &flags));
        PeerPair p;
        s(p.key);
        if (flags & 1) {
            p.present = true;
            s(p.value);
        }
        EXPECT_EQ(xdr_getpos(&x) - at, (u_int)len) << p.key;
        out.push_back(p);
    }
    EXPECT_EQ(xdr_getpos(&x), body.size());
    xdr_destroy(&x);
    return out;
}

}  // namespace jobreq_wire

#endif
