#include <gtest/gtest.h>

#include <string>

#include "zuk.h"

namespace {

int word(int code, int host)
{
    return (host << 16) | code;
}

// Names in the order the load-information daemon lists the built-in indexes.
char *loadNames[] = {(char *)"r15s", (char *)"r1m", (char *)"r15m", (char *)"ut",  (char *)"pg",
                     (char *)"io",   (char *)"ls",  (char *)"it",   (char *)"swp", (char *)"mem",
                     (char *)"tmp",  (char *)"gpu"};
struct loadIndexLog loadIndex = {12, loadNames};

}  // namespace

TEST(PendReasonText, HostListsNamedAndCounted)
{
    char *hosts[] = {(char *)"hostA", (char *)"hostB", (char *)"hostC"};
    struct jobInfoHead head = {};
    head.numHosts = 3;
    head.hostNames = hosts;

    int two[] = {word(1303, 1), word(1303, 3)};
    EXPECT_STREQ(zuk_pendreason(2, two, &head, &loadIndex, -1), " Not enough job slot(s): hostA, hostC;\n");
    EXPECT_EQ(two[1], word(1303, 3)) << "caller's table unchanged";
    EXPECT_STREQ(zuk_pendreason(2, two, NULL, &loadIndex, -1), " Not enough job slot(s): 2 hosts;\n");
    EXPECT_STREQ(zuk_pendreason(1, two, NULL, &loadIndex, -1), " Not enough job slot(s): 1 host;\n");

    // Job-level and host-level lines in table order; 0 and 1014 print nothing.
    int mixed[] = {word(1, 0), 0, word(1014, 2), word(1303, 2), word(1301, 1), word(1303, 0), word(1303, 3)};
    EXPECT_STREQ(zuk_pendreason(7, mixed, &head, &loadIndex, -1),
                 " New job is waiting for scheduling;\n"
                 " Not enough job slot(s): hostB, hostC;\n"
                 " Closed by ZOR administrator: hostA;\n");

    // A remote cluster's list; a number beyond it counts as a remote host.
    char *remote[] = {(char *)"r1", (char *)"r2"};
    char **remoteHosts[] = {remote};
    int numRemote[] = {2};
    head.numClusters = 1;
    head.numRemoteHosts = numRemote;
    head.remoteHosts = remoteHosts;
    int rem[] = {word(1303, 1), word(1303, 2), word(1303, 5)};
    EXPECT_STREQ(zuk_pendreason(3, rem, &head, &loadIndex, 0), " Not enough job slot(s): r1, r2, 1 remoteHost;\n");

    // A local number beyond the head's list is one unnamed host.
    int beyond[] = {word(1303, 2), word(1303, 9)};
    EXPECT_STREQ(zuk_pendreason(2, beyond, &head, &loadIndex, -1), " Not enough job slot(s): hostB, 1 host;\n");

    zukerrno = 0;
    EXPECT_STREQ(zuk_pendreason(0, two, &head, &loadIndex, -1), "");
    EXPECT_EQ(zukerrno, ZUKE_BAD_ARG);
}

TEST(PendReasonText, FamilyTexts)
{
    struct {
        int code;
        const char *text;
    } cases[] = {
        {2010, "The available swap space (swp) is low"},
        {2001, "The 15s effective CPU queue length (r15s) is beyond threshold"},
        {2012, "External load index (gpu) is beyond threshold"},
        {2046, "ELIGIBLE_PEND_JOBS defined for the user or user group has been reached"},
        {4751, "ELIGIBLE_PEND_JOBS defined for the user or user group has been reached"},
        {4752, "ELIGIBLE_PEND_JOBS defined for the queue has been reached"},
        {2301, "Queue requirements for reserving resource (r15s) not satisfied "},
        {2305, "Queue requirements for reserving resource (pg) not satisfied"},
        {2611, "Job requirements for reserving resource (mem) not satisfied"},
        {2612, "Job's requirements for reserving resource (gpu) not satisfied"},
        {3201, "Resource (slot) limit defined on user or user group has been reached"},
        {3502, "Resource (r1m) limit defined on queue has been reached"},
        {7709, "Resource (swp) limit defined on application project has been reached"},
        {7708, "Resource (tmp) limit defined on application has been reached"},
        {6003, "Resource (ut) reserved for SLA guarantees, or not enough resources available"},
        {7112, "Job requirements for threshold of resource (gpu) not satisfied"},
        {10001, "External load index is beyond threshold"},
        {4701, "JOBS limit defined for the user or user group has been reached"},
        {4805, "FWD_TASKS limit defined for the application has been reached"},
        {20002, "Customized pending reason number 20002"},
    };
    for (auto &c : cases) {
        int rs[] = {word(c.code, 0)};
        EXPECT_EQ(std::string(zuk_pendreason(1, rs, NULL, &loadIndex, -1)), std::string(" ") + c.text + ";\n")
            << c.code;
    }
    int rs[] = {word(2010, 0)};
    EXPECT_STREQ(zuk_pendreason(1, rs, NULL, NULL, -1),
                 " Invalid argument (loadIndexLog) specified for zolib call (zuk_pendreason);\n");
    int host[] = {word(4751, 1)};
    EXPECT_STREQ(zuk_pendreason(1, host, NULL, &loadIndex, -1),
                 " ELIGIBLE_PEND_JOBS defined for the user or user group has been reached: 1 host;\n");
}

TEST(SuspReasonText, FirstBitDecides)
{
    struct {
        int reasons, subreasons;
        const char *detail, *text;
    } cases[] = {
        {0x2 | 0x8, 0, NULL, " Job was suspended by user;\n"},
        {0x400000 | 0x2, 0, NULL, "The job was preempted by the Drevanix;\n"},
        {0x80, 0, "1234", " Job was preempted by a higher priority job <1234>;\n"},
        {0x80, 0, "", " Job was preempted by a higher priority job;\n"},
        {0x80, 0, NULL, " Job was preempted by a higher priority job;\n"},
        {0x80 | 0x100000, 0, "1234", " Job was suspended to yield slots to an advance reservation\n"},
        {0x40, 9, NULL, " Host load exceeded threshold:  Available swap space (swp)\n"},
        {0x40, 0, NULL, " Host load exceeded threshold:  15-second CPU run queue length (r15s)\n"},
        {0x40, 11, NULL, " Host load exceeded threshold:   External load index (gpu) is beyond threshold\n"},
        {0x40, -1, NULL, " Host load exceeded threshold:   External load index is beyond threshold\n"},
        {0x20000, 0x18, NULL, " CPULIMIT was reached;\n"},
        {0x20000, 0x21, NULL, " RUNLIMIT was reached;\n"},
        {0x20000, 0, NULL, ""},
        {0x800000, 0x30, NULL, " Cray X1 job 'posted', depth does not match those allowed by the gate;\n"},
        {0x800000, 0, NULL, " Cray X1 job 'posted', unknown reason;\n"},
        {0x8000 | 0x200000, 1303, NULL, " Not enough job slot(s);\n"},
        {0x8000, 0, NULL, " Job's requirements for resource reservation not satisfied;\n"},
        {0x1000000, 0, NULL, " Job was suspended when its advance reservation expired or was deleted;\n"},
        {0, 0, NULL, " Unknown pending reason code: 0\n"},
        {0x10000, 0, NULL, " Unknown pending reason code: 65536\n"},
    };
    for (auto &c : cases)
        EXPECT_STREQ(zuk_suspreason_ex(c.reasons, c.subreasons, c.detail, &loadIndex), c.text)
            << std::hex << c.reasons;
    EXPECT_STREQ(zuk_suspreason(0x2, 0, &loadIndex), " Job was suspended by user;\n");
    EXPECT_STREQ(zuk_suspreason(0x2, 0, NULL), "");
    EXPECT_STREQ(zuk_suspreason_ex(0x2, 0, NULL, NULL), "");
}
