#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include "zo.h"
#include "lib.conf.h"

static char **names(int n, const char *stem)
{
    char **v = (char **)calloc(n, sizeof(char *));
    for (int i = 0; i < n; i++) {
        char buf[32];
        snprintf(buf, sizeof(buf), "%s%d", stem, i);
        v[i] = strdup(buf);
    }
    return v;
}

TEST(ClusterInfo, InitClearsOwnFieldsAndKeepsDaemonOnes)
{
    struct clusterInfo cl;
    memset(&cl, 0x5a, sizeof(cl));
    cl.productName[0] = 'p';
    initClusterInfo(&cl);
    EXPECT_STREQ(cl.clusterName, "");
    EXPECT_STREQ(cl.masterName, "");
    EXPECT_STREQ(cl.managerName, "");
    EXPECT_STREQ(cl.description, "");
    EXPECT_EQ(cl.status, 0);
    EXPECT_EQ(cl.managerId, 0);
    EXPECT_EQ(cl.numServers, 0);
    EXPECT_EQ(cl.numClients, 0);
    EXPECT_EQ(cl.nResources, 0);
    EXPECT_EQ(cl.resources, nullptr);
    EXPECT_EQ(cl.hostTypes, nullptr);
    EXPECT_EQ(cl.hostModels, nullptr);
    EXPECT_EQ(cl.nAdmins, 0);
    EXPECT_EQ(cl.adminIds, nullptr);
    EXPECT_EQ(cl.admins, nullptr);
    // Fields that only the daemon's reply fills are left alone.
    EXPECT_EQ(cl.featureFlags, 0x5a5a5a5a);
    EXPECT_EQ(cl.productName[0], 'p');
    initClusterInfo(NULL);
}

TEST(ClusterInfo, FreeReleasesStringsAndAdminArrays)
{
    struct clusterInfo cl;
    initClusterInfo(&cl);
    cl.nResources = 2;
    cl.resources = names(2, "r");
    cl.nTypes = 1;
    cl.hostTypes = names(1, "t");
    cl.nModels = 3;
    cl.hostModels = names(3, "m");
    cl.nAdmins = 2;
    cl.admins = names(2, "a");
    cl.adminIds = (int *)calloc(2, sizeof(int));
    freeClusterInfo(&cl);
    EXPECT_EQ(cl.admins, nullptr);
    EXPECT_EQ(cl.adminIds, nullptr);
    EXPECT_EQ(cl.nAdmins, 0);
    // The other three arrays stay with their owner, emptied.
    ASSERT_NE(cl.resources, nullptr);
    EXPECT_EQ(cl.resources[0], nullptr);
    EXPECT_EQ(cl.resources[1], nullptr);
    EXPECT_EQ(cl.hostTypes[0], nullptr);
    EXPECT_EQ(cl.hostModels[2], nullptr);
    free(cl.resources);
    free(cl.hostTypes);
    free(cl.hostModels);
    freeClusterInfo(NULL);
}

TEST(HostInfo, InitZeroesAndFreeReleasesEverything)
{
    struct hostInfo h;
    memset(&h, 0x33, sizeof(h));
    initHostInfo(&h);
    struct hostInfo zero;
    memset(&zero, 0, sizeof(zero));
    EXPECT_EQ(memcmp(&h, &zero, sizeof(h)), 0);

    strcpy(h.hostName, "hostA");
    h.hostType = strdup("LINUX");
    h.hostModel = strdup("X86");
    h.nResources = 2;
    h.resources = names(2, "!res");
    h.windows = strdup("8:0-18:0");
    h.numIndx = 4;
    h.busyThreshold = (float *)calloc(4, sizeof(float));
    h.topology = (struct xtree *)malloc(16);
    freeHostInfo(&h);   // leaks would fail the sanitised run
    EXPECT_EQ(h.hostType, nullptr);
    EXPECT_EQ(h.hostModel, nullptr);
    EXPECT_EQ(h.resources, nullptr);
    EXPECT_EQ(h.nResources, 0);
    EXPECT_EQ(h.windows, nullptr);
    EXPECT_EQ(h.busyThreshold, nullptr);
    EXPECT_EQ(h.topology, nullptr);
    EXPECT_STREQ(h.hostName, "hostA");
    freeHostInfo(&h);   // a second free finds nothing left
    freeHostInfo(NULL);
    initHostInfo(NULL);
}

TEST(ClusterConf, StartsUnallocated)
{
    EXPECT_EQ(cConf, nullptr);
}
