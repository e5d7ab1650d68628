// Descriptor-driven messages: round trips through the engine, with the
// record form read back by the independent Python reader of the peers.
#include <gtest/gtest.h>

#include <string>

#include "test_support.h"
#include "xdr_wire.h"
#include "zuk.xdrdesc.h"

namespace {

// Turns the encoded bytes into text so that they can be passed as a command argument to the Python
// reader.
std::string hexOf(const std::vector<char> &bytes)
{
    return testsupport::hexBytes((const unsigned char *)bytes.data(), bytes.size());
}

// Runs the peers' selfdesc.py on the bytes and returns the record it prints as JSON. Because that
// reader shares no code with the codecs, a mistake made the same way in encoder and decoder still
// shows.
std::string pythonRead(const std::string &type, const std::vector<char> &bytes)
{
    std::string out = testsupport::run(std::string("python3 ") + TEST_PEERS_DIR + "/selfdesc.py read " + type + " " +
                                       hexOf(bytes));
    // Trailing newlines are cut so the output can be compared as an exact string. The test for
    // empty comes first because back() must not be called on an empty string.
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

}  // namespace

// One count, numfail, governs two parallel arrays, the failed hosts and their reasons. With a
// count of zero both may be null on encoding, and both come back null.
TEST(XdrDescribed, LockIdReplyCarriesFailuresOnlyWhenCounted)
{
    ZORHeader hdr = hdrOf(34);
    char s1[] = "hA", f1[] = "hX", f2[] = "hY";
    char *succ[] = {s1}, *fail[] = {f1, f2};
    int reasons[] = {3, 4};
    struct hclosureLockIDsReply reply = {1, succ, 2, fail, reasons};
    auto bytes = encodeWith(xdr_hclosureLockIDsReply, &reply, &hdr);
    ASSERT_FALSE(bytes.empty());
    // The size function promises an upper bound, so the check is "at least" and not "equal".
    EXPECT_GE(xdrsize_hclosureLockIDsReply(&reply), (int)bytes.size());
    // The reader prints its keys in alphabetical order, so the order in this text says nothing
    // about the order on the wire.
    EXPECT_EQ(pythonRead("hclosureLockIDsReply", bytes),
              "{\"failHosts\": [\"hX\", \"hY\"], \"failReasons\": [3, 4], \"numfail\": 2, \"numsucc\": 1, "
              "\"succHosts\": [\"hA\"]}");
    struct hclosureLockIDsReply back = {};
    ASSERT_TRUE(decodeWith(xdr_hclosureLockIDsReply, bytes, &back, &hdr));
    ASSERT_EQ(back.numfail, 2);
    EXPECT_STREQ(back.failHosts[1], "hY");
    EXPECT_EQ(back.failReasons[1], 4);
    EXPECT_STREQ(back.succHosts[0], "hA");
    freeWith(xdr_hclosureLockIDsReply, &back, &hdr);

    struct hclosureLockIDsReply none = {0, NULL, 0, NULL, NULL};
    bytes = encodeWith(xdr_hclosureLockIDsReply, &none, &hdr);
    ASSERT_FALSE(bytes.empty());
    // The record is used again, which works because the free pass above has released what the
    // first decode put into it.
    ASSERT_TRUE(decodeWith(xdr_hclosureLockIDsReply, bytes, &back, &hdr));
    EXPECT_EQ(back.failHosts, nullptr);
    EXPECT_EQ(back.failReasons, nullptr);
    freeWith(xdr_hclosureLockIDsReply, &back, &hdr);
}

TEST(XdrDescribed, PackedDiagnosisRequestsNest)
{
    ZORHeader hdr = hdrOf(34);
    char f0[] = "/tmp/a", f2[] = "/tmp/c";
    struct jobDiagnoseReq reqs[3] = {};
    // The values stand for jobId, arrayIdx, fileName, options and count, in that order. They
    // differ between the requests so that a mixed-up field or entry shows.
    reqs[0] = {101, 0, f0, 1, 5};
    // A null string is legal in a described message: the reader below prints fileName as null, not
    // as an empty string. The hand-written control codecs instead fail the encode on a null.
    reqs[1] = {102, 7, NULL, 0, 0};
    reqs[2] = {103, 2, f2, 4, 9};
    struct packJobDiagnoseReq pack = {3, reqs};
    auto bytes = encodeWith(xdr_packJobDiagnoseReq, &pack, &hdr);
    ASSERT_FALSE(bytes.empty());
    EXPECT_GE(xdrsize_packJobDiagnoseReq(&pack), (int)bytes.size());
    EXPECT_EQ(pythonRead("packJobDiagnoseReq", bytes),
              "{\"nReqs\": 3, \"req\": [{\"arrayIdx\": 0, \"count\": 5, \"fileName\": \"/tmp/a\", \"jobId\": 101, "
              "\"options\": 1}, {\"arrayIdx\": 7, \"count\": 0, \"fileName\": null, \"jobId\": 102, \"options\": 0}, "
              "{\"arrayIdx\": 2, \"count\": 9, \"fileName\": \"/tmp/c\", \"jobId\": 103, \"options\": 4}]}");
    struct packJobDiagnoseReq back = {};
    ASSERT_TRUE(decodeWith(xdr_packJobDiagnoseReq, bytes, &back, &hdr));
    ASSERT_EQ(back.nReqs, 3);
    EXPECT_EQ(back.req[2].jobId, 103);
    EXPECT_EQ(back.req[1].arrayIdx, 7);
    EXPECT_STREQ(back.req[2].fileName, "/tmp/c");
    freeWith(xdr_packJobDiagnoseReq, &back, &hdr);
    // Cutting 8 bytes off the end makes the decode fail after part of the input was read; the free
    // pass that follows cleans up the partly filled record.
    bytes.resize(bytes.size() - 8);
    EXPECT_FALSE(decodeWith(xdr_packJobDiagnoseReq, bytes, &back, &hdr));
    freeWith(xdr_packJobDiagnoseReq, &back, &hdr);
}

TEST(XdrDescribed, ProviderStatusAndContainerSetsRoundTrip)
{
    ZORHeader hdr = hdrOf(34);
    char k[] = "k", v[] = "v", pn[] = "aws", tn[] = "t1", an[] = "gpu", st[] = "ok", pol[] = "p1", step[] = "2";
    struct keyValue kv = {k, v};
    KVPair kvp = {1, &kv};
    // Zeroed first because just the name, the type and the numeric range are set below; the rest
    // would otherwise be indeterminate when encoded.
    struct EBD_HF_HostAttribute attr = {};
    attr.name = an;
    attr.type = 2;
    attr.val.numeric.min = 1.5f;
    attr.val.numeric.max = 4.0f;
    struct rcTemplateStatus tmpl = {tn, &kvp, 1, &attr, 6};
    struct rcDemandStatus demand = {tn, pn, 1, 2, 3, 4};
    struct rcProviderStatus prov = {pn, 1, &demand, 1, &tmpl};
    char *provs[] = {pn};
    // One provider is listed, and the two lists after it have a count of 0 with a null pointer,
    // which the encoder has to accept.
    struct EBD_HF_Policy policy = {pol, 1, provs, 0, NULL, 0, NULL, 1, 10, step};
    // The wrapper holds a pointer to the policy, not the policy itself, so the decoder has to
    // allocate one more level for each entry.
    struct rcPolicyWrapper wrap = {&policy};
    struct rcProviderStatusRep rep = {1, &prov, st, 1, &wrap, 1000, 2000};
    auto bytes = encodeWith(xdr_rcProviderStatusRep, &rep, &hdr);
    ASSERT_FALSE(bytes.empty());
    EXPECT_GE(xdrsize_rcProviderStatusRep(&rep), (int)bytes.size());
    struct rcProviderStatusRep back = {};
    ASSERT_TRUE(decodeWith(xdr_rcProviderStatusRep, bytes, &back, &hdr));
    ASSERT_EQ(back.numProviders, 1);
    EXPECT_STREQ(back.providers[0].tmpl[0].KVP->array[0].value, "v");
    // Exact comparison of floats is sound here: 1.5 and 4.0 have exact binary forms, and the value
    // is carried over, not computed.
    EXPECT_EQ(back.providers[0].tmpl[0].attributes[0].val.numeric.max, 4.0f);
    EXPECT_EQ(back.providers[0].demand[0].joined, 4);
    EXPECT_STREQ(back.policies[0].policy->step, "2");
    EXPECT_STREQ(back.policies[0].policy->providers[0], "aws");
    EXPECT_EQ(back.ebdDemandTime, 2000);
    // A single free pass covers the whole decoded tree. The records it was encoded from live on
    // the stack and must never be given to it.
    freeWith(xdr_rcProviderStatusRep, &back, &hdr);

    char img[] = "ubuntu", hn[] = "hostA";
    struct hostCnrInfo hc = {hn, 500, 2};
    struct imageInfo ii = {img, 3, 1, &hc};
    // Three levels deep: a set of images, each with its own list of hosts. The checks read the
    // innermost record, which proves that the nested counts were followed.
    struct container_info_set set = {1, &ii};
    bytes = encodeWith(xdr_container_info_set, &set, &hdr);
    ASSERT_FALSE(bytes.empty());
    EXPECT_GE(xdrsize_container_info_set(&set), (int)bytes.size());
    struct container_info_set sback = {};
    ASSERT_TRUE(decodeWith(xdr_container_info_set, bytes, &sback, &hdr));
    EXPECT_STREQ(sback.imageInfo[0].hostCnrInfo[0].hostName, "hostA");
    EXPECT_EQ(sback.imageInfo[0].hostCnrInfo[0].lastUsedTime, 500);
    freeWith(xdr_container_info_set, &sback, &hdr);
    EXPECT_GT(xdrsize_host_conainter_info(&hc), 0);
}
