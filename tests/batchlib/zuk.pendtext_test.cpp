/*
 * Checks the sentences shown for waiting and suspended jobs. The classic path takes a table of
 * integers, each packing a reason code and a host number, and groups hosts under each reason's
 * text. The level path takes per-host entries with names, resources and objects, and stores its
 * finished text in the job's reason info, so later calls on the same info get that text back.
 * Load-index names are built once per process, so tests that depend on them run in a child
 * process.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "lib.vorn.h"
#include "pend_fixture.h"
#include "peers/vorn_client.h"
#include "test_support.h"
#include "zuk.h"
#include "zuk.pendtext.h"

namespace {

int word(int code, int host)
{
    // The host number sits above the low 16 bits and the code in them: word(1303, 1) is 65536 +
    // 1303 = 66839. Host numbers count from 1, and 0 marks a reason of the whole job.
    return (host << 16) | code;
}

// Names in the order the load-information daemon lists the built-in indexes.
char *loadNames[] = {(char *)"r15s", (char *)"r1m", (char *)"r15m", (char *)"ut",  (char *)"pg",
                     (char *)"io",   (char *)"ls",  (char *)"it",   (char *)"swp", (char *)"mem",
                     (char *)"tmp",  (char *)"gpu"};
// Eleven built-in names at 0 to 10, then gpu at 11 as the one external index.
struct loadIndexLog loadIndex = {12, loadNames};

}  // namespace

TEST(PendReasonText, HostListsNamedAndCounted)
{
    char *hosts[] = {(char *)"hostA", (char *)"hostB", (char *)"hostC"};
    struct jobInfoHead head = {};
    head.numHosts = 3;
    head.hostNames = hosts;

    int two[] = {word(1303, 1), word(1303, 3)};
    // The last argument picks the host list: -1 means the local hosts in the head, 0 or more a
    // remote cluster. Numbers 1 and 3 become hostA and hostC.
    EXPECT_STREQ(zuk_pendreason(2, two, &head, &loadIndex, -1), " Not enough job slot(s): hostA, hostC;\n");
    EXPECT_EQ(two[1], word(1303, 3)) << "caller's table unchanged";
    EXPECT_STREQ(zuk_pendreason(2, two, NULL, &loadIndex, -1), " Not enough job slot(s): 2 hosts;\n");
    EXPECT_STREQ(zuk_pendreason(1, two, NULL, &loadIndex, -1), " Not enough job slot(s): 1 host;\n");

    // Job-level and host-level lines in table order; 0 and 1014 print nothing.
    int mixed[] = {word(1, 0), 0, word(1014, 2), word(1303, 2), word(1301, 1), word(1303, 0), word(1303, 3)};
    // 1303 prints before 1301 because the order is that of the reason table, not of the codes or
    // the input. The entry word(1303, 0) adds neither a name nor a count to the line.
    EXPECT_STREQ(zuk_pendreason(7, mixed, &head, &loadIndex, -1),
                 " New job is waiting for scheduling;\n"
                 " Not enough job slot(s): hostB, hostC;\n"
                 " Closed by ZOR administrator: hostA;\n");

    // A remote cluster's list; a number beyond it counts as a remote host.
    char *remote[] = {(char *)"r1", (char *)"r2"};
    // Indexed by cluster first and host second, in step with numRemote, so cluster 0 has two names
    // and host number 5 lies beyond them.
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

    // Cleared first, so that the error checked below must come from the call with no reasons.
    zukerrno = 0;
    EXPECT_STREQ(zuk_pendreason(0, two, &head, &loadIndex, -1), "");
    EXPECT_EQ(zukerrno, ZUKE_BAD_ARG);
}

TEST(PendReasonText, FamilyTexts)
{
    // In many families the code carries the index of a resource name. With 6000 as the base, 6003
    // gives index 3, which is ut; with 2301 as the base, 2305 gives index 4, which is pg. Some
    // codes have a fixed text instead, and two codes may share one, as 2046 and 4751 do. Texts are
    // compared whole, so the trailing blank of the 2301 text counts.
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
    // Without load indexes the call does not return an empty string: the complaint takes the place
    // of the reason's text.
    int rs[] = {word(2010, 0)};
    EXPECT_STREQ(zuk_pendreason(1, rs, NULL, NULL, -1),
                 " Invalid argument (loadIndexLog) specified for zolib call (zuk_pendreason);\n");
    int host[] = {word(4751, 1)};
    EXPECT_STREQ(zuk_pendreason(1, host, NULL, &loadIndex, -1),
                 " ELIGIBLE_PEND_JOBS defined for the user or user group has been reached: 1 host;\n");
}

TEST(SuspReasonText, FirstBitDecides)
{
    // When several bits are set one of them decides, and not by numeric order: 0x400000 beats the
    // lower 0x2, and 0x100000 beats 0x80. The subreason's meaning depends on that bit. With 0x40
    // it picks a load index, so 9 gives swp and 11 the external gpu; with 0x8000 and 0x200000
    // together it is a pending reason code, so 1303 gives the job slot text. Unknown bits are
    // printed in decimal, hence 65536 for 0x10000.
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
    // A missing load index empties the result even for a reason that uses no index, unlike
    // zuk_pendreason, which prints a message.
    EXPECT_STREQ(zuk_suspreason(0x2, 0, NULL), "");
    EXPECT_STREQ(zuk_suspreason_ex(0x2, 0, NULL, NULL), "");
}

namespace {

char *headHosts[] = {(char *)"h1"};

// A head that lists host names, and one that only counts them.
struct jobInfoHead namedHead()
{
    struct jobInfoHead head = {};
    head.numHosts = 1;
    // The head is returned by value and carries just this pointer, so the array has to outlive the
    // function. The name h1 shows up in no expected level text: a non-NULL list selects naming
    // over counting, while the names printed come from the entries.
    head.hostNames = headHosts;
    return head;
}

char *levelText(int level, pendingReasonInfo *info, struct jobInfoHead *head)
{
    // The job is built afresh for each call, but info belongs to the caller, so a text cached
    // there survives from one call to the next. With no reason words set, the classic path has
    // nothing to print and gives an empty string.
    struct pendJob_ job = {};
    job.jobId = 42;
    job.info = info;
    return pendReasonByLevel_(level, &job, head, -1, false, NULL);
}

// Two candidate hosts (a, b) and three others (c, d, e); entry 4 has the
// reason of candidate b.
void fiveHosts(PendFixture &f)
{
    // Codes are added out of table order on purpose. The table has 1303, then 1310, then 1314, so
    // the lines for a come last although a was added first.
    f.add(1314, "a");
    f.add(1303, "b");
    f.add(1310, "c");
    f.add(1310, "d");
    f.add(1303, "e");
}

}  // namespace

TEST(PendReasonLevels, LevelOneListsEachReasonWithItsHosts)
{
    // The head counting has no host names, which turns host lists into numbers.
    struct jobInfoHead head = namedHead(), counting = {};
    {
        PendFixture f;
        f.add(1303, "a");
        f.add(1303, "b");
        f.add(1310, "d");
        f.add(1303, "c");
        // c was added after d yet joins the first line, because entries are grouped by reason and
        // not by neighbourhood.
        EXPECT_STREQ(levelText(1, f.done(4, 0), &head), " Not enough job slot(s): a, b, c;\n Not usable to the queue: d;\n");
    }
    {
        PendFixture f;
        f.add(1303, "a");
        f.add(1303, "b");
        f.add(1303, "c");
        f.add(1310, "d");
        EXPECT_STREQ(levelText(1, f.done(4, 0), &counting),
                     " Not enough job slot(s): 3 hosts;\n Not usable to the queue: 1 host;\n");
    }
    {
        // One reason, resource and object list make a group; a different
        // object list or resource starts another.
        PendFixture f;
        f.add(1306, "a", NULL, {"q1"});
        f.add(1306, "b", NULL, {"q2"});
        f.add(1306, "c", NULL, {"q1"});
        f.add(2601, "d", "mem");
        // The resource "-job-" stands for the job itself and prints no resource suffix, unlike mem
        // above it.
        f.add(2601, "e", "-job-");
        EXPECT_STREQ(levelText(1, f.done(5, 0), &head),
                     " Queue's per-CPU job slot limit reached (q1): a, c;\n"
                     " Queue's per-CPU job slot limit reached (q2): b;\n"
                     " Job's requirements for resource reservation not satisfied (Resource: mem): d;\n"
                     " Job's requirements for resource reservation not satisfied: e;\n");
    }
    {
        // Job-level entries name their host among the objects and have no
        // host part; "no suitable host" drops the host part at level 1.
        PendFixture f;
        f.add(1, "a", NULL, {"q1"});
        f.add(1, "b");
        // Since the host becomes the first object, the two entries have different object lists and
        // cannot merge into one line.
        EXPECT_STREQ(levelText(1, f.done(0, -2), &head), " New job is waiting for scheduling (Host: a, q1);\n"
                                                         " New job is waiting for scheduling (Host: b);\n");
        PendFixture g;
        g.add(62, "a");
        EXPECT_STREQ(levelText(1, g.done(0, -1), &head), " There are no suitable hosts for the job;\n");
    }
}

TEST(PendReasonLevels, CandidateAndNonCandidateGroups)
{
    struct jobInfoHead head = namedHead();
    {
        PendFixture f;
        fiveHosts(f);
        pendingReasonInfo *info = f.done(2, 0);
        // Read before the first call, since that call stores its text and adds to this
        // process-wide total.
        int before = curSizeForReasonMsg;
        std::string level2 = levelText(2, info, &head);
        // The title counts entries, 2 candidates of 5, while the lines below it list hosts by
        // reason. So e, not a candidate itself, appears next to b because it shares b's reason.
        EXPECT_EQ(level2, " Candidate host pending reasons (2 of 5 hosts):\n"
                          "   Not enough job slot(s): b, e;\n"
                          "   Just started a job recently: a;\n");
        ASSERT_NE(info->reasonMsg, nullptr);
        // The total grows by the text's length without its terminating zero.
        EXPECT_EQ(curSizeForReasonMsg, before + (int)level2.size());
        // The session's cached text answers any level from 1 to 3 ...
        EXPECT_EQ(std::string(levelText(3, info, &head)), level2);
        EXPECT_EQ(std::string(levelText(1, info, &head)), level2);
        // ... but level 0 is always the classic text (the load-index names it
        // builds are the process's, hence the child).
        testsupport::expectInChild([&] { EXPECT_STREQ(levelText(0, info, &head), ""); });

        free(info->reasonMsg);
        // Freeing alone would leave a dangling pointer that the next call takes for a cached text.
        // With NULL the level 3 text is built anew.
        info->reasonMsg = NULL;
        // Level 3 is the level 2 text followed by the rest. The second title says 3, that is 5 -
        // 2, but names just c and d, as e was already listed above.
        EXPECT_STREQ(levelText(3, info, &head), " Candidate host pending reasons (2 of 5 hosts):\n"
                                                "   Not enough job slot(s): b, e;\n"
                                                "   Just started a job recently: a;\n"
                                                "\n Non-candidate host pending reasons (3 of 5 hosts):\n"
                                                "   Not usable to the queue: c, d;\n");
    }
    {
        // Every entry a candidate: the non-candidate title counts 0.
        PendFixture f;
        fiveHosts(f);
        // A count of 0 ends the title with a full stop, and no lines follow it.
        EXPECT_STREQ(levelText(3, f.done(5, 0), &head), " Candidate host pending reasons (5 of 5 hosts):\n"
                                                        "   Not enough job slot(s): b, e;\n"
                                                        "   Not usable to the queue: c, d;\n"
                                                        "   Just started a job recently: a;\n"
                                                        "\n Non-candidate host pending reasons (0 of 5 hosts).\n");
    }
    {
        // No suitable host: level 2 gives the empty candidate title and does
        // not cache it; level 3 lists the non-candidates.
        PendFixture f;
        fiveHosts(f);
        pendingReasonInfo *info = f.done(2, -1);
        EXPECT_STREQ(levelText(2, info, &head), " Candidate host pending reasons (0 of 5 hosts).\n");
        // Had the text been cached, the level 3 call on the same info would return it unchanged.
        EXPECT_EQ(info->reasonMsg, nullptr);
        // Here the title keeps the candidate count but no candidate reasons follow, so e, which
        // shares b's reason, is missing too.
        EXPECT_STREQ(levelText(3, info, &head), " Candidate host pending reasons (2 of 5 hosts):\n"
                                                "\n Non-candidate host pending reasons (3 of 5 hosts):\n"
                                                "   Not usable to the queue: c, d;\n");
        PendFixture g;
        fiveHosts(g);
        EXPECT_STREQ(levelText(3, g.done(5, -1), &head), " Candidate host pending reasons (0 of 5 hosts).\n"
                                                         "\n Non-candidate host pending reasons (0 of 5 hosts).\n");
    }
    {
        PendFixture f;
        f.add(1303, "a");
        // Without a head the call takes the classic path, which sets up the per-process names. The
        // child keeps that state away from later tests, and its cached results do not reach the
        // info used below.
        testsupport::expectInChild(
            [&] { EXPECT_STREQ(levelText(2, f.done(1, 0), NULL), "") << "no head: the classic text of no reasons"; });
        EXPECT_STREQ(levelText(2, f.done(1, 0), &head), " Candidate host pending reasons (1 of 1 host):\n"
                                                        "   Not enough job slot(s): a;\n");
    }
}

TEST(PendReasonLevels, CustomTextsAndBadArguments)
{
    struct jobInfoHead head = namedHead();
    HeadDict reasons(&reasonMsgTab, {{"1310", "Queue says no"}});
    HeadDict rsrc(&rsrcMsgTab, {{"mem", "Memory is scarce here"}});
    PendFixture f;
    f.add(1310, "a", "-job-");
    f.add(1310, "b", "lic");
    f.add(2650, "c", "mem");
    f.add(2650, "d", "swp");
    // The two 1310 entries differ in resource and so stay apart. For 2650 the resource dictionary
    // supplies the text for mem, with no suffix; swp has no entry there and 2650 no built-in text,
    // so the unknown-code text appears with the resource added.
    EXPECT_STREQ(levelText(1, f.done(4, 0), &head), " Queue says no: a;\n"
                                                    " Queue says no (Resource: lic): b;\n"
                                                    " Memory is scarce here: c;\n"
                                                    " Unknown pending reason code <2650> (Resource: swp): d;\n");

    struct pendJob_ job = {};
    // Valid levels run from 0 to 3. A level on either side, or a NULL job, gives an empty string.
    EXPECT_STREQ(pendReasonByLevel_(4, &job, &head, -1, false, NULL), "");
    EXPECT_STREQ(pendReasonByLevel_(-1, &job, &head, -1, true, NULL), "");
    EXPECT_STREQ(pendReasonByLevel_(1, NULL, &head, -1, false, NULL), "");
}

TEST(PendReasonLevels, ClassicPathAndLoadIndexNames)
{
    // The load-index names are built once per process.
    testsupport::expectInChild([] {
        // The caller's cluster record, then the job's own index names.
        const char *resNames[] = {"r15s", "r1m", "r15m", "ut", "pg", "io", "ls", "it", "swp", "mem", "tmp", "licA"};
        struct resItem res[12] = {};
        for (int i = 0; i < 12; i++)
            snprintf(res[i].name, sizeof(res[i].name), "%s", resNames[i]);
        struct zoInfo info = {};
        info.nRes = 12;
        info.resTable = res;
        char *extra[] = {(char *)"gpuX"};
        struct pendJob_ job = {};
        job.numIdxNames = 1;
        job.idxNames = extra;
        // The index is the code less 2001: 2012 gives 11, licA; 2013 gives 12, gpuX; 2014 gives
        // 13, past the last name, so none is printed. 6008 is in the family based at 6000 and
        // gives 8, swp.
        int words[] = {2012, 2013, 2014, 6008};
        job.nReasons = 4;
        job.reasonTb = words;
        const char *expected = " External load index (licA) is beyond threshold;\n"
                               " External load index (gpuX) is beyond threshold;\n"
                               " External load index is beyond threshold;\n"
                               " Resource (swp) reserved for SLA guarantees, or not enough resources available;\n";
        // With no head even level 2 yields the classic text. The fifth argument goes with a
        // caller's cluster record in the last one, which supplies the names so that no daemon has
        // to be asked.
        EXPECT_STREQ(pendReasonByLevel_(2, &job, NULL, -1, true, &info), expected);
        // Kept for the process, as copies: a later record changes nothing.
        snprintf(res[11].name, sizeof(res[11].name), "%s", "other");
        // Index 11 still prints licA although the record now says other, and this call passes no
        // record at all.
        EXPECT_STREQ(pendReasonByLevel_(0, &job, NULL, -1, false, NULL), expected);
    });
    testsupport::expectInChild([] {
        // The daemon's resources, the batch built-in ones it appends, then
        // the job's own index names; asked once per process.
        peers::VornFixture fixture;
        fixture.resources = {"r15s", "r1m", "r15m", "ut", "pg", "io", "ls", "it", "swp", "mem", "tmp", "licA"};
        peers::VornPeer peer(fixture);
        ASSERT_TRUE(peer.ok());
        peers::VornClient client(peer.port());
        char *extra[] = {(char *)"gpuX"};
        struct pendJob_ job = {};
        job.numIdxNames = 1;
        job.idxNames = extra;
        // The twelve daemon names end at 11, slots and maxslots take 12 and 13, and gpuX moves to
        // 14. Code 2016 gives 15 and finds no name.
        int words[] = {2012, 2013, 2014, 2015, 2016};
        job.nReasons = 5;
        job.reasonTb = words;
        const char *expected = " External load index (licA) is beyond threshold;\n"
                               " External load index (slots) is beyond threshold;\n"
                               " External load index (maxslots) is beyond threshold;\n"
                               " External load index (gpuX) is beyond threshold;\n"
                               " External load index is beyond threshold;\n";
        EXPECT_STREQ(pendReasonByLevel_(0, &job, NULL, -1, false, NULL), expected);
        EXPECT_STREQ(pendReasonByLevel_(1, &job, NULL, -1, false, NULL), expected);
        // Two calls, one question: the second is answered from the names kept by the first.
        EXPECT_EQ(peer.count(VORN_INFO), 1);
    });
    testsupport::expectInChild([] {
        // The daemon refuses: the eleven built-in names, swp, mem and tmp
        // last. The question is timed at timing level 2.
        peers::VornPeer peer(peers::VornFixture{});
        ASSERT_TRUE(peer.ok());
        peers::VornBehaviour refuse;
        refuse.status = 8;
        peer.behave(VORN_INFO, refuse);
        peers::VornClient client(peer.port());
        struct pendJob_ job = {};
        // With eleven names the last index is 10. 6008 gives 8 for swp, 6010 gives 10 for tmp, and
        // 2012 gives 11, which has no name here.
        int words[] = {6008, 6010, 2012};
        job.nReasons = 3;
        job.reasonTb = words;
        // Ticks per second, needed to turn measured clock ticks into time. Both globals must be
        // set before the call, and the child keeps them from other tests.
        clockticks = sysconf(_SC_CLK_TCK);
        timinglevel = 2;
        testsupport::LogCapture log;
        EXPECT_STREQ(pendReasonByLevel_(1, &job, NULL, -1, false, NULL),
                     " Resource (swp) reserved for SLA guarantees, or not enough resources available;\n"
                     " Resource (tmp) reserved for SLA guarantees, or not enough resources available;\n"
                     " External load index is beyond threshold;\n");
        EXPECT_NE(log.text().find("L1 zo_info rtime "), std::string::npos) << log.text();
        // Asks for at least one question and leaves the number of tries after a refusal open.
        EXPECT_GE(peer.count(VORN_INFO), 1);
    });
    testsupport::expectInChild([] {
        // With pending-reason info the family texts name the resource of
        // the entry at the reason's position.
        struct jobInfoHead head = namedHead();
        PendFixture f;
        f.add(6003, "a", "licB");
        f.add(6004, "b");
        struct pendJob_ job = {};
        // The words pair with the entries by position: word 0 takes licB from entry 0, and word 1
        // finds no resource in entry 1, so it prints the unnamed text.
        int words[] = {6003, 6004};
        job.nReasons = 2;
        job.reasonTb = words;
        job.info = f.done(2, 0);
        EXPECT_STREQ(pendReasonByLevel_(0, &job, &head, -1, false, NULL),
                     " Resource (licB) reserved for SLA guarantees, or not enough resources available;\n"
                     " External load index is beyond threshold;\n");
        // Without it, the same codes take the load-index names.
        job.info = NULL;
        // Now the name comes from the code again: 6003 gives index 3, ut, and 6004 gives index 4,
        // pg.
        EXPECT_STREQ(pendReasonByLevel_(0, &job, &head, -1, false, NULL),
                     " Resource (ut) reserved for SLA guarantees, or not enough resources available;\n"
                     " Resource (pg) reserved for SLA guarantees, or not enough resources available;\n");
    });
}

TEST(PendReasonLevels, PublicCallsReadTheJobRecord)
{
    struct jobInfoHead head = namedHead();
    PendFixture f;
    f.add(1303, "a");
    f.add(1303, "b");
    f.add(1303, "c");
    f.add(1310, "d");
    struct jobInfoEnt job = {};
    job.jobId = 7;
    // The public calls take this record instead of the internal job, but the cache lives in the
    // same info, which the test then frees and resets by hand.
    job.pendingReasonInfo = f.done(4, 0);
    const char *level1 = " Not enough job slot(s): a, b, c;\n Not usable to the queue: d;\n";
    EXPECT_STREQ(zuk_pendreason_ex(1, &job, &head, -1), level1);
    ASSERT_NE(job.pendingReasonInfo->reasonMsg, nullptr);
    // The cached text answers another level and the other entry point.
    EXPECT_STREQ(zuk_pendreason_ex(2, &job, &head, -1), level1);
    EXPECT_STREQ(zuk_pendreason_ex_kvd(3, &job, &head, -1, NULL), level1);
    free(job.pendingReasonInfo->reasonMsg);
    job.pendingReasonInfo->reasonMsg = NULL;
    EXPECT_STREQ(zuk_pendreason_ex_kvd(2, &job, &head, -1, NULL), " Candidate host pending reasons (4 of 4 hosts):\n"
                                                                   "   Not enough job slot(s): a, b, c;\n"
                                                                   "   Not usable to the queue: d;\n");

    // Level 0 is the classic text of the record's reason table.
    char *hosts[] = {(char *)"hostA", (char *)"hostB", (char *)"hostC"};
    struct jobInfoHead classic = {};
    classic.numHosts = 3;
    classic.hostNames = hosts;
    // These words supply the level 0 text. The info still holds a cached level 2 text at that
    // point, and level 0 must not return it.
    int two[] = {word(1303, 1), word(1303, 3)};
    job.nReasons = 2;
    job.reasonTb = two;
    testsupport::expectInChild([&] {
        EXPECT_STREQ(zuk_pendreason_ex(0, &job, &classic, -1), " Not enough job slot(s): hostA, hostC;\n");
    });

    EXPECT_STREQ(zuk_pendreason_ex(1, NULL, &head, -1), "");
    EXPECT_STREQ(zuk_pendreason_ex_kvd(4, &job, &head, -1, NULL), "");
}
