// Word buffers of the queue reader and the PREEMPTION and HOSTS word checks.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "test_support.h"
#include "zo.h"
#include "zuk.conf.h"
#include "zuk.h"

using testsupport::LogCapture;

TEST(QueueWords, BufferKeepsEachWordOnce)
{
    char *list = NULL;
    int size = 0;
    LogCapture log;
    ASSERT_NE(putIntoList(&list, &size, "hostA", "in queue's HOSTS list"), nullptr);
    putIntoList(&list, &size, "hostB", "in queue's HOSTS list");
    putIntoList(&list, &size, "hostA", "in queue's HOSTS list");
    EXPECT_STREQ(list, "hostA hostB ");
    EXPECT_NE(log.text().find("putIntoList: hostA is repeatedly specified in queue's HOSTS list; ignoring"),
              std::string::npos);
    // a word longer than the whole capacity: the buffer doubles until it fits
    std::string longWord(300, 'h');
    int before = size;
    putIntoList(&list, &size, longWord.c_str(), "x");
    EXPECT_GT(size, before);
    EXPECT_EQ(std::string(list), "hostA hostB " + longWord + " ");
    EXPECT_GT((size_t)size, strlen(list) + 1);
    EXPECT_EQ(isInList(list, "hostB"), 1);
    EXPECT_EQ(isInList(list, "host"), 0);
    EXPECT_EQ(isInList(list, "hosta"), 0);
    EXPECT_EQ(isInList(NULL, "hostA"), 0);
    EXPECT_EQ(putIntoList(&list, &size, NULL, "x"), list);
    EXPECT_EQ(putIntoList(NULL, &size, "w", "x"), nullptr);
    free(list);
}

TEST(QueueWords, TrimsAndKeywordChecks)
{
    char *s = stripStrDup("  a b \t ");
    EXPECT_STREQ(s, "a b \t");
    free(s);
    EXPECT_EQ(stripStrDup(NULL), nullptr);

    struct {
        const char *value;
        const char *keyword;
        int want;
    } cases[] = {
        {"PREEMPTIVE[q1]", "PREEMPTIVE", 0},
        {"PREEMPTABLE PREEMPTIVE", "PREEMPTIVE", 0},
        {"x]PREEMPTIVE", "PREEMPTIVE", 0},
        {"NOPREEMPTIVE", "PREEMPTIVE", -1},
        {"PREEMPTIVEX", "PREEMPTIVE", -1},
    };
    for (const auto &c : cases) {
        const char *at = strstr(c.value, c.keyword);
        EXPECT_EQ(isPreemptionKeyword(c.value, at, (int)strlen(c.keyword)), c.want) << c.value;
    }
    struct {
        const char *name;
        int want;
        const char *after;
    } prefs[] = {
        {"normal", 1, "normal"}, {"normal+2", 1, "normal"}, {"normal+", 1, "normal"},
        {"normal+x", 0, "normal+x"}, {"normal+1+2", 0, "normal+1+2"},
    };
    for (const auto &p : prefs) {
        char *name = strdup(p.name);
        EXPECT_EQ(checkForQueuePreference(name), p.want) << p.name;
        EXPECT_STREQ(name, p.after);
        free(name);
    }
}

TEST(QueueWords, HostsWordsAgainstGroupsAndPartitions)
{
    for (int i = 0; i < numofhgroups; i++) {
        freeGroupInfo(hostgroups[i]);
        free(hostgroups[i]);
    }
    numofhgroups = 0;
    struct groupInfoEnt *all1 = addGroup(hostgroups, "hgall", &numofhgroups, 0);
    struct groupInfoEnt *all2 = addGroup(hostgroups, "hgall2", &numofhgroups, 0);
    struct groupInfoEnt *g = addGroup(hostgroups, "hgb", &numofhgroups, 0);
    ASSERT_TRUE(all1 && all2 && g);
    all1->memberList = strdup("all");
    all2->memberList = strdup("all");
    g->memberList = strdup("hostB hostC");
    int others = 0;
    EXPECT_EQ(checkAllOthers("hgall", &others), 0);
    EXPECT_EQ(others, 1);
    EXPECT_EQ(checkAllOthers("hgb", &others), 0);
    EXPECT_EQ(checkAllOthers("hgall2", &others), -1);

    struct hostPartInfoEnt part = {};
    char hostsAB[] = "hostA hostB", all[] = "all";
    part.hostList = hostsAB;
    EXPECT_EQ(isInHpart("hgb", &part), 1);
    EXPECT_EQ(isInHpart("hostC", &part), 0);
    EXPECT_EQ(isInHpart("hostA", &part), 1);
    part.hostList = all;
    EXPECT_EQ(isInHpart("allremote", &part), 0);
    EXPECT_EQ(isInHpart("hostZ", &part), 1);
    EXPECT_EQ(isInHpart(NULL, &part), 0);
    for (int i = 0; i < numofhgroups; i++) {
        freeGroupInfo(hostgroups[i]);
        free(hostgroups[i]);
        hostgroups[i] = NULL;
    }
    numofhgroups = 0;
}
