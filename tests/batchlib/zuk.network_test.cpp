// Network requirement texts: defaults, the mode IP conflicts in either
// order, protocol list normalisation and its errors, and the record copies.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <string>

#include "zuk.h"

namespace {

struct Parsed {
    int rc;
    networkReq req;
};

Parsed parse(const char *text)
{
    Parsed p;
    memset(&p.req, 0, sizeof(p.req));
    p.rc = getNetworkReqFromString(text, &p.req);
    return p;
}

TEST(NetworkReq, DefaultsAndModes)
{
    struct Case {
        const char *text;
        int options;
        int nInstance;
        const char *protocols;
        int nProtocol;
    } cases[] = {
        {"", 7, 1, "mpi", 1},
        {"\"\"", 7, 1, "mpi", 1},
        {"mode=IP", 0xC, 1, "mpi", 1},
        {"type=sn_single:mode=IP", 0x4, 1, "mpi", 1},
        {"TYPE=SN_ALL", 7, 1, "mpi", 1},
        {":type=sn_all::mode=US:", 7, 1, "mpi", 1},
        {"\"type=sn_single:protocol=mpi(2),xyz:mode=US:usage=dedicated:instance=2\"", 0x2, 2,
         "mpi(2),xyz", 3},
        {"protocol= mpi ( 2 ) , xyz", 7, 1, "mpi(2),xyz", 3},
        {"protocol=mpi(2)x", 7, 1, "mpi(2)x", 1},
        {"protocol=mpi(2)(3),", 7, 1, "mpi(2)(3)", 3},
        {"protocol=a:protocol=b(4)", 7, 1, "b(4)", 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        Parsed p = parse(c.text);
        ASSERT_EQ(p.rc, 0);
        EXPECT_EQ(p.req.options, c.options);
        EXPECT_EQ(p.req.nInstance, c.nInstance);
        ASSERT_NE(p.req.protocols, nullptr);
        EXPECT_STREQ(p.req.protocols, c.protocols);
        EXPECT_EQ(p.req.nProtocol, c.nProtocol);
        // The text the reports show reads back as the same requirement.
        Parsed again = parse(getNetworkReqAsString(&p.req));
        ASSERT_EQ(again.rc, 0);
        EXPECT_EQ(again.req.options, c.options);
        EXPECT_STREQ(again.req.protocols, c.protocols);
        freeNetworkReq(&again.req);
        freeNetworkReq(&p.req);
        EXPECT_EQ(p.req.protocols, nullptr);
    }
}

TEST(NetworkReq, ErrorsLeaveNoProtocolList)
{
    struct Case {
        const char *text;
        int rc;
    } cases[] = {
        {"instance=2:mode=IP", 587}, {"mode=IP:instance=2", 587},
        {"usage=dedicated:mode=IP", 593}, {"mode=IP:usage=dedicated", 593},
        {"instance=0", 589}, {"instance=-3", 589}, {"instance=x", 589},
        {"instance=99999999999", 589},
        {"protocol=mpi(129)", 591}, {"protocol=mpi(0)", 591},
        {"protocol=mpi()", 613}, {"protocol=mpi(two)", 613},
        {"protocol=(2)", 586}, {"protocol=m pi", 586}, {"protocol=mpi)", 586},
        {"protocol=,mpi", 586}, {"protocol=mpi,,xyz", 586},
        {"type", 584}, {"=sn_all", 584}, {"type=", 584}, {"speed=fast", 584},
        {"type=sn_many", 585}, {"usage=some", 588}, {"mode=XX", 592},
        // An error after a good protocol segment still releases its list.
        {"protocol=mpi(2):mode=bad", 592},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        Parsed p = parse(c.text);
        EXPECT_EQ(p.rc, c.rc);
        EXPECT_EQ(p.req.protocols, nullptr);
    }
    networkReq r{};
    EXPECT_EQ(getNetworkReqFromString(NULL, &r), 35);
    EXPECT_EQ(getNetworkReqFromString("", NULL), 35);
}

TEST(NetworkReq, LongSegmentIsCutNotOverrun)
{
    // A protocol list past the working buffer is cut there; the cut list
    // still parses as names of its own.
    std::string text = "protocol=" + std::string(2000, 'a');
    Parsed p = parse(text.c_str());
    ASSERT_EQ(p.rc, 0);
    EXPECT_EQ(strlen(p.req.protocols), 767u - strlen("protocol="));
    freeNetworkReq(&p.req);
}

TEST(NetworkReq, CheckProtocolsLeavesOutputsOnError)
{
    char *list = (char *)"untouched";
    int n = -5;
    EXPECT_EQ(checkNetworkProtocols("mpi(0)", &list, &n), 591);
    EXPECT_STREQ(list, "untouched");
    EXPECT_EQ(n, -5);
    EXPECT_EQ(checkNetworkProtocols("", &list, &n), 586);
    EXPECT_EQ(checkNetworkProtocols(NULL, &list, &n), 35);
    EXPECT_EQ(checkNetworkProtocols("   ", &list, &n), 586);
}

TEST(NetworkReq, CopiesOwnTheirTexts)
{
    networkReq src{3, 2, 4, (char *)"a(4)"};
    networkReq dst{};
    dst.protocols = strdup("old");
    ASSERT_EQ(copyNetworkReq(&dst, &src), 0);
    EXPECT_EQ(dst.options, 3);
    EXPECT_EQ(dst.nInstance, 2);
    EXPECT_EQ(dst.nProtocol, 4);
    EXPECT_STREQ(dst.protocols, "a(4)");
    EXPECT_NE(dst.protocols, src.protocols);
    src.protocols = NULL;
    ASSERT_EQ(copyNetworkReq(&dst, &src), 0);
    EXPECT_STREQ(dst.protocols, "");
    freeNetworkReq(&dst);
    EXPECT_EQ(copyNetworkReq(NULL, &src), -1);
    EXPECT_EQ(copyNetworkReq(&dst, NULL), -1);

    networkAlloc allocs[] = {{(char *)"net1", 4}, {NULL, 2}};
    networkAlloc *copy = copyNetworkAlloc(2, allocs);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy[0].networkID, "net1");
    EXPECT_EQ(copy[0].num_window, 4);
    EXPECT_STREQ(copy[1].networkID, "");
    EXPECT_EQ(copy[1].num_window, 2);
    freeNetworkAlloc(2, copy);
    EXPECT_EQ(copyNetworkAlloc(0, allocs), nullptr);
    EXPECT_EQ(copyNetworkAlloc(1, NULL), nullptr);
    freeNetworkAlloc(0, allocs);  // releases nothing: the entries are not ours
}

}  // namespace
