#include <gtest/gtest.h>
#include <string.h>

#include <set>
#include <string>

#include "zo.h"
#include "lib.conn.h"
#include "lib.table.h"
#include "test_support.h"

namespace {

// Names resolve through the system resolver over a test hosts file.
class ConnTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!testsupport::inPrivateEtc())
            return;
        testsupport::writeFile("/etc/nsswitch.conf", "hosts: files\n");
        testsupport::writeFile("/etc/hosts", "127.0.0.1 localhost\n"
                                             "10.9.0.1 hosta.zotest.invalid hosta aliasa\n"
                                             "10.9.0.2 hostb.zotest.invalid hostb\n");
        initconntbl_();
        inithostsock_();
    }
    // Runs the test again where it has its own /etc; true when this is it.
    bool inOwnEtc()
    {
        if (testsupport::inPrivateEtc())
            return true;
        EXPECT_TRUE(testsupport::rerunInPrivateEtc());
        return false;
    }
};

TEST_F(ConnTable, RecordsUpdatesAndLookups)
{
    if (!inOwnEtc())
        return;
    EXPECT_EQ(connected_("hosta.zotest.invalid", 5, -1, -1), 0);
    int *rec = _gethostdata_("hosta");
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec[CONN_MAIN_SOCK], 5);
    EXPECT_EQ(rec[CONN_SECOND_SOCK], -1);
    EXPECT_EQ(rec[CONN_SEQNO], -1);
    EXPECT_EQ(connected_("hosta.zotest.invalid", -1, 6, 12), 0);
    EXPECT_EQ(rec[CONN_MAIN_SOCK], 5);
    EXPECT_EQ(rec[CONN_SECOND_SOCK], 6);
    EXPECT_EQ(rec[CONN_SEQNO], 12);

    int socks[2] = {0, 0};
    EXPECT_EQ(_isconnected_("aliasa", socks), 1) << "asked by an alias";
    EXPECT_EQ(socks[0], 5);
    EXPECT_EQ(socks[1], 6);
    EXPECT_EQ(_isconnected_("hostb", socks), 0);
    EXPECT_EQ(_isconnected_("nohost.zotest.invalid", socks), 0);
    EXPECT_EQ(zo_isconnected("HOSTA"), 1);
    EXPECT_EQ(zo_isconnected("hostb"), 0);

    EXPECT_EQ(_getcurseqno_("hosta"), 12);
    _setcurseqno_("hosta", 13);
    EXPECT_EQ(_getcurseqno_("hosta"), 13);
    EXPECT_EQ(_getcurseqno_("hostb"), -1);
    _setcurseqno_("hostb", 4);   // no record: nothing happens
    EXPECT_EQ(zo_isconnected("hostb"), 0);

    char host[1025];
    EXPECT_EQ(gethostbysock_(5, host), 0);
    EXPECT_STREQ(host, "hosta.zotest.invalid");
    EXPECT_EQ(gethostbysock_(6, host), -1) << "only main sockets are listed";
    EXPECT_STREQ(host, "ZOR_HOST_NULL");
    EXPECT_EQ(gethostbysock_(5, nullptr), -1);

    EXPECT_EQ(getConnectionNum_("hostb"), -1);
    EXPECT_EQ(getConnectionNum_("nohost.zotest.invalid"), -1);
    EXPECT_EQ(getConnectionNum_("aliasa"), 5);
    EXPECT_EQ(zo_isconnected("hosta"), 0);
    EXPECT_EQ(gethostbysock_(5, host), -1);
}

TEST_F(ConnTable, ReplacedSocketsAndNodes)
{
    if (!inOwnEtc())
        return;
    connected_("hosta.zotest.invalid", 5, -1, -1);
    connected_("hosta.zotest.invalid", 7, -1, -1);   // a new main socket
    connected_("hostb.zotest.invalid", 8, -1, -1);
    char host[1025];
    EXPECT_EQ(gethostbysock_(5, host), 0) << "the old node stays";
    EXPECT_EQ(gethostbysock_(7, host), 0);
    EXPECT_EQ(delhostbysock_(8), 0);
    EXPECT_EQ(delhostbysock_(8), -1);
    EXPECT_EQ(gethostbysock_(8, host), -1);
    // Removing the record drops every node that names the host.
    EXPECT_EQ(getConnectionNum_("hosta"), 7);
    EXPECT_EQ(gethostbysock_(5, host), -1);
    EXPECT_EQ(gethostbysock_(7, host), -1);
    EXPECT_EQ(getConnectionNum_("hostb"), 8);
}

TEST_F(ConnTable, Listings)
{
    if (!inOwnEtc())
        return;
    struct connRow *rows = (struct connRow *)&rows;
    struct connRow *untouched = rows;
    EXPECT_EQ(_findmyconnections_(&rows), 0);
    EXPECT_EQ(rows, untouched);
    char **names = zo_findmyconnections();
    EXPECT_EQ(names[0], nullptr);

    std::set<std::string> recorded;
    for (int i = 0; i < 300; i++) {
        std::string name = "h" + std::to_string(i) + ".zotest.invalid";
        connected_(name.c_str(), 100 + i, 400 + i, -1);
        recorded.insert(name);
    }
    EXPECT_EQ(_findmyconnections_(&rows), CONN_LIST_MAX);
    std::set<std::string> seen;
    for (int i = 0; i < CONN_LIST_MAX; i++) {
        seen.insert(rows[i].host);
        int n = atoi(rows[i].host + 1);
        EXPECT_EQ(rows[i].mainSock, 100 + n);
        EXPECT_EQ(rows[i].secondSock, 400 + n);
    }
    EXPECT_EQ(seen.size(), (size_t)CONN_LIST_MAX);
    names = zo_findmyconnections();
    int n = 0;
    while (names[n] != nullptr) {
        EXPECT_TRUE(recorded.count(names[n])) << names[n];
        n++;
    }
    EXPECT_EQ(n, CONN_LIST_MAX);
    for (const auto &name : recorded) {
        hEnt *e = h_getEnt_(&conn_table, name.c_str());
        ASSERT_NE(e, nullptr);
        h_delEnt_(&conn_table, e);
    }
    while (delhostbysock_(-2) == 0)
        ;
    for (int i = 0; i < 300; i++)
        delhostbysock_(100 + i);
}

} // namespace
