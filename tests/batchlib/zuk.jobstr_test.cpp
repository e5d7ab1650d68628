#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>

#include "zuk.h"
#include "heap_text.h"

TEST(JobInfoStrings, ForwardedJobTextBothWays)
{
    EXPECT_EQ(take(convert_fwdInfo2str(100, "c2")), "YK[time=100:cluster=c2]");
    EXPECT_EQ(convert_fwdInfo2str(100, NULL), nullptr);
    // Too long for the text area: refused, not cut or overflowed.
    EXPECT_EQ(convert_fwdInfo2str(100, std::string(600, 'c').c_str()), nullptr);

    struct {
        const char *text;
        time_t time;
        const char *cluster;
    } cases[] = {
        {"time=5:cluster=c2", 5, "c2"},
        {"cluster=c1::time=7:cluster=c3", 7, "c3"},
        {"time=x:other=1", 0, "keep"},
        {"time=5:junk", 5, "keep"},
        {"YK[time=5:cluster=c2]", 42, "c2]"},
    };
    for (auto &c : cases) {
        time_t t = 42;
        char keep[] = "keep";
        char *cluster = keep;
        convert_str2fwdInfo(c.text, &t, &cluster);
        EXPECT_EQ(t, c.time) << c.text;
        EXPECT_STREQ(cluster, c.cluster) << c.text;
        if (cluster != keep)
            free(cluster);
    }
    time_t t = 42;
    char *cluster = (char *)"x";
    convert_str2fwdInfo("", &t, &cluster);
    EXPECT_EQ(t, 0);
    EXPECT_EQ(cluster, nullptr);
}

TEST(JobInfoStrings, ForcedRunText)
{
    time_t t = 0;
    char *user = NULL;
    convert_str2runJobInfo("user=alice:time=1700000000:cluster=c9", &t, &user);
    EXPECT_EQ(t, 1700000000);
    EXPECT_EQ(take(user), "alice");
    convert_str2runJobInfo(NULL, &t, &user);
    EXPECT_EQ(t, 0);
    EXPECT_EQ(user, nullptr);
}

TEST(JobInfoStrings, ProvisioningTextRoundTrip)
{
    char vm1[] = "vm1", vm2[] = "vm2";
    char *hosts[] = {vm1, vm2};
    gkInfo info = {};
    info.flag = 1;
    info.provStartTime = 100;
    info.provEndTime = 200;
    info.reqId = (char *)"r7";
    info.numVmHosts = 2;
    info.vmHosts = hosts;
    std::string text = take(convert_gkjobinfo2str(&info));
    EXPECT_EQ(text, "GK[flag=1:provStartTime=100:provEndTime=200:reqId=r7:numVmHosts=2:vmHosts=vm1 vm2 ]");

    std::string items = text.substr(3, text.size() - 4);
    gkInfo *back = convert_str2gkjobinfo(items.c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->flag, 1);
    EXPECT_EQ(back->provStartTime, 100);
    EXPECT_EQ(back->provEndTime, 200);
    EXPECT_STREQ(back->reqId, "r7");
    ASSERT_EQ(back->numVmHosts, 2);
    EXPECT_STREQ(back->vmHosts[0], "vm1");
    EXPECT_STREQ(back->vmHosts[1], "vm2");
    freeGkInfo(back);

    gkInfo none = {};
    EXPECT_EQ(convert_gkjobinfo2str(&none), nullptr);
    EXPECT_EQ(convert_gkjobinfo2str(NULL), nullptr);
    none.numVmHosts = 1;
    none.vmHosts = hosts;
    EXPECT_EQ(take(convert_gkjobinfo2str(&none)),
              "GK[flag=0:provStartTime=0:provEndTime=0:reqId=:numVmHosts=1:vmHosts=vm1 ]");
}

TEST(JobInfoStrings, ProvisioningReaderCountRules)
{
    // The count must come before the list.
    gkInfo *info = convert_str2gkjobinfo("vmHosts=a b:numVmHosts=2");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->vmHosts, nullptr);
    freeGkInfo(info);

    // Fewer words than the count leave the rest empty; a later count does
    // not resize the list it did not allocate.
    info = convert_str2gkjobinfo("numVmHosts=3:vmHosts=a b:numVmHosts=9:bare");
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->numVmHosts, 3);
    EXPECT_STREQ(info->vmHosts[1], "b");
    EXPECT_EQ(info->vmHosts[2], nullptr);
    freeGkInfo(info);

    gkInfo blank = {};
    EXPECT_EQ(_fill_gkjobinfo(&blank, "numVmHosts", "-4"), -1);
    EXPECT_EQ(blank.numVmHosts, 0);
    EXPECT_EQ(_fill_gkjobinfo(&blank, "unknown", "1"), 0);
    EXPECT_EQ(_fill_gkjobinfo(NULL, "flag", "1"), -1);
    EXPECT_EQ(convert_str2gkjobinfo(""), nullptr);
    freeGkInfo(NULL);
}

TEST(JobInfoStrings, NetworkAllocationText)
{
    char text[] = "2:sn0,1:sn1,4";
    int count = -1;
    networkAlloc *array = NULL;
    ASSERT_EQ(getNetworkAllocFromString(text, &count, &array), 0);
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(array[0].networkID, "sn0");
    EXPECT_EQ(array[0].num_window, 1);
    EXPECT_STREQ(array[1].networkID, "sn1");
    EXPECT_EQ(array[1].num_window, 4);
    EXPECT_STREQ(text, "2:sn0,1:sn1,4");
    EXPECT_STREQ(getNetworkAllocAsString(count, array), "2:sn0,1:sn1,4");
    for (int i = 0; i < count; i++)
        free(array[i].networkID);
    free(array);

    for (const char *bad : {"2:sn0,1", "0:x", "1", "1:sn0", "999999999:a,1", "-1:a,1"}) {
        std::string copy = bad;
        count = -1;
        array = (networkAlloc *)&count;
        EXPECT_EQ(getNetworkAllocFromString(copy.data(), &count, &array), -1) << bad;
        EXPECT_EQ(count, 0) << bad;
        EXPECT_EQ(array, nullptr) << bad;
    }
    char empty[] = "";
    EXPECT_EQ(getNetworkAllocFromString(empty, &count, &array), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(getNetworkAllocFromString(NULL, &count, &array), -1);

    EXPECT_STREQ(getNetworkAllocAsString(0, NULL), "");
    EXPECT_EQ(getNetworkAllocAsString(1, NULL), nullptr);
    std::string longId(300, 'n');
    networkAlloc big[1] = {{longId.data(), 7}};
    EXPECT_EQ(std::string(getNetworkAllocAsString(1, big)), "1:" + longId + ",7");
}
