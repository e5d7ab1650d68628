// The affinity allocation text: what reads back and what does not, the
// delimiters put back after a failure, 16-bit ids, sizes with two decimals
// as GNU printf rounds them, and copies of trees that cannot be copied.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "test_support.h"
#include "zuk.h"

namespace {

// Owns one parsed tree for the length of a test. The text is taken by value because the parser
// needs a writable buffer and changes it while it works; the constructor checks that the buffer is
// whole again, for refused texts as well as accepted ones.
struct Parsed {
    affinityAlloc4JobData *job = nullptr;
    explicit Parsed(std::string text)
    {
        std::string before = text;
        job = parseAffinityAllocField(text.data());
        EXPECT_EQ(text, before) << "delimiters put back";
    }
    ~Parsed()
    {
        // The first call releases what hangs below the job but not the job itself, hence the
        // separate free. For a refused text job is null, so both calls must accept null.
        freeupAffinityJobData(job);
        free(job);
    }
    std::string written() const
    {
        // The writer returns a heap string that the caller frees, or null when it refuses the
        // tree. Null is turned into a readable word because a std::string cannot be built from it.
        char *t = convertAffinityAlloc2Str(job);
        std::string out = t != nullptr ? t : "(null)";
        free(t);
        return out;
    }
};

// Braces enclose one part of the request, with its bind level and memory policy; brackets enclose
// one host with its memory size; parentheses enclose one task with its NUMA id. Slashes separate
// the ids of a list and commas separate lists, so "/4,/5/6" is two lists, the second with two ids.
TEST(EventAffinity, TextReadsAndPrintsBack)
{
    const char *const same[] = {
        "{c;1;[100.00;hostA(0;/0/1:c:o:0;)(1;/2/3:c:o:0;)]}",
        "{}",
        "{}{t;2;[1.50;h1(-1;/4,/5/6:t:s:3;/7:n:o:0;)][0.00;h2(2;/0:s:c:1;)]}",
        "{o;0;[1.00;h(0;/0:c:o:0;)]}",
    };
    for (const char *text : same) {
        Parsed p(text);
        ASSERT_NE(p.job, nullptr) << text;
        EXPECT_EQ(p.written(), text);
    }
    // An empty pair of braces counts as a part, held as a null entry, so code that walks resreqs
    // must check each pointer. A job with no parts at all is written as an empty string instead.
    Parsed empty("{}");
    ASSERT_EQ(empty.job->numResreqs, 1);
    EXPECT_EQ(empty.job->resreqs[0], nullptr);

    Parsed two("{c;1;[100.00;hostA(0;/0/1:c:o:0;)(1;/2/3:c:o:0;)]}");
    const affinityAlloc4ResreqData *part = two.job->resreqs[0];
    EXPECT_EQ(part->cpuBindLevel, 4);
    EXPECT_EQ(part->memBindPolicy, 1);
    ASSERT_EQ(part->numHosts, 1);
    EXPECT_STREQ(part->hosts[0].host, "hostA");
    EXPECT_FLOAT_EQ(part->hosts[0].memSize, 100.0f);
    ASSERT_EQ(part->hosts[0].numTasks, 2);
    const affinityAlloc4SubtaskData &sub = part->hosts[0].tasks[1].subtasks[0];
    EXPECT_EQ(part->hosts[0].tasks[1].numaId, 1);
    EXPECT_EQ(sub.puType, 4);
    EXPECT_EQ(sub.exclType, 0);
    ASSERT_EQ(sub.numPuLists, 1);
    ASSERT_EQ(sub.puLists[0].numIds, 2);
    EXPECT_EQ(sub.puLists[0].ids[1], 3);

    affinityAlloc4JobData none = {0, nullptr};
    char *t = convertAffinityAlloc2Str(&none);
    EXPECT_STREQ(t, "");
    free(t);
}

TEST(EventAffinity, LenientPartsOfTheGrammar)
{
    // Ids keep their low 16 bits: 70000 - 65536 gives 4464, and -1 gives 65535. The twenty-digit
    // id is clamped to the largest unsigned long, whose low 16 bits are again 65535. Text after a
    // subtask's last semicolon is dropped, and a missing final number is written as 0.
    struct {
        const char *text, *written;
    } cases[] = {
        {"xx{c;1;[1.00;h(0;/0:c:o:0;)]}yy", "{c;1;[1.00;h(0;/0:c:o:0;)]}"},
        {"{c;1;[1.00;h(0;/0:c:o:0;junk)]}", "{c;1;[1.00;h(0;/0:c:o:0;)]}"},
        {"{c;1;[1.00;h(0;/70000:c:o:0;)]}", "{c;1;[1.00;h(0;/4464:c:o:0;)]}"},
        {"{c;1;[1.25;h(0;/0:c:o;)]}", "{c;1;[1.25;h(0;/0:c:o:0;)]}"},
        // Numbers as the C library's atoi and strtoul take them: blanks and
        // a sign before the digits, text after them, negative and too large
        // ids wrapped to 16 bits.
        {"{c; +3x;[1.00;h( -2x;/-1/+7/ 8/99999999999999999999:c:o:00012x;)]}",
         "{c;3;[1.00;h(-2;/65535/7/8/65535:c:o:12;)]}"},
        {"{c;x;[1.00;h(y;/z:c:o:-9223372036854775809;)]}", "{c;0;[1.00;h(0;/0:c:o:0;)]}"},
    };
    for (const auto &c : cases) {
        Parsed p(c.text);
        ASSERT_NE(p.job, nullptr) << c.text;
        EXPECT_EQ(p.written(), c.written);
    }
    // Two decimals, rounded as the C library's printf rounds them.
    std::string want = testsupport::run("printf '%.2f' 2.125");
    Parsed p("{c;1;[2.125;h(0;/0:c:o:0;)]}");
    ASSERT_NE(p.job, nullptr);
    EXPECT_EQ(p.written(), "{c;1;[" + want + ";h(0;/0:c:o:0;)]}");
}

// Most of these texts lack one delimiter or carry a wrong letter or an empty list. The last has
// two good parts before the bad one, so the parser must also drop what it had already built.
TEST(EventAffinity, RefusedTextsLeaveNothingAndKeepTheirDelimiters)
{
    const char *const bad[] = {
        "", "c;1;[1.00;h(0;/0:c:o:0;)]", "{c;1;[1.00;h(0;/0:c:o:0;)]", "{x;1;[1.00;h(0;/0:c:o:0;)]}",
        "{c;1[1.00;h(0;/0:c:o:0;)]}", "{c;1;x[1.00;h(0;/0:c:o:0;)]}", "{c;1;[1.00;h(0;/0:c:o:0;)}",
        "{c;1;[1.00h(0;/0:c:o:0;)]}", "{c;1;[1.00;h0;/0:c:o:0;]}", "{c;1;[1.00;h(0;/0:c:o:0;]}",
        "{c;1;[1.00;h(0/0:c:o:0)]}", "{c;1;[1.00;h(0;)]}", "{c;1;[1.00;h(0;/0c:o:0;)]}",
        "{c;1;[1.00;h(0;/0:o:o:0;)]}", "{c;1;[1.00;h(0;/0:c:x:0;)]}", "{c;1;[1.00;h(0;/0:c;)]}",
        "{c;1;[1.00;h(0;/0//1:c:o:0;)]}", "{c;1;[1.00;h(0;/:c:o:0;)]}", "{c;1;[1.00;h(0;:c:o:0;)]}",
        "{c;1;[1.00;h(0;/0,:c:o:0;)]}", "{c;1;[1.00;h()]}", "{c;1;[]}", "{c;1;}", "{c}",
        "{}{c;1;[1.00;h(0;/0:c:o:0;)]}{c;1;[1.00;h(0;/0:c:o:0;;)]}",
    };
    // The capture has to begin before the first parse, as the messages checked below are logged
    // while the texts are being refused.
    testsupport::LogCapture capture;
    for (const char *text : bad) {
        Parsed p(text);
        EXPECT_EQ(p.job, nullptr) << text;
    }
    std::string log = capture.text();
    EXPECT_NE(log.find("parseAffinityAllocField: cannot find the matching '}' in the "
                              "affinity allocation string <{c;1;[1.00;h(0;/0:c:o:0;)]>."),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("parseAffinityAlloc4Subtask: incorrect processor unit type <o>."),
              std::string::npos);
}

TEST(EventAffinity, WhatIsWrittenButDoesNotReadBack)
{
    // A unit type of 0 is written with the letter the reader refuses.
    Parsed p("{c;1;[1.00;h(0;/0:c:o:0;)]}");
    ASSERT_NE(p.job, nullptr);
    p.job->resreqs[0]->hosts[0].tasks[0].subtasks[0].puType = 0;
    std::string text = p.written();
    EXPECT_EQ(text, "{c;1;[1.00;h(0;/0:o:o:0;)]}");
    Parsed back(text);
    EXPECT_EQ(back.job, nullptr);

    // A host name the reader would cut is refused by the writer.
    char *saved = p.job->resreqs[0]->hosts[0].host;
    for (const char *name : {"a(b", "a]b"}) {
        p.job->resreqs[0]->hosts[0].host = const_cast<char *>(name);
        EXPECT_EQ(convertAffinityAlloc2Str(p.job), nullptr) << name;
    }
    p.job->resreqs[0]->hosts[0].host = saved;
}

TEST(EventAffinity, CopiesAreDeepAndRefuseEmptyLevels)
{
    Parsed p("{}{t;2;[1.50;h1(-1;/4,/5/6:t:s:3;/7:n:o:0;)][0.00;h2(2;/0:s:c:1;)]}");
    ASSERT_NE(p.job, nullptr);
    // This gives the source task a taskData block so that the check below can show that it is not
    // carried over: the copy's pointer is null, not shared.
    p.job->resreqs[1]->hosts[0].tasks[0].taskData = malloc(8);
    affinityAlloc4JobData *copy = dupAffinityJobData(p.job);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->resreqs[0], nullptr);
    EXPECT_NE(copy->resreqs[1]->hosts[0].host, p.job->resreqs[1]->hosts[0].host);
    EXPECT_EQ(copy->resreqs[1]->hosts[0].tasks[0].taskData, nullptr);
    char *a = convertAffinityAlloc2Str(copy);
    EXPECT_EQ(std::string(a), p.written());
    free(a);
    // The release clears resreqs but leaves the job struct itself to its owner, who frees it next.
    freeupAffinityJobData(copy);
    EXPECT_EQ(copy->resreqs, nullptr);
    free(copy);

    // The two copy functions differ on a job without parts: dupAffinityJobData returns null, as it
    // also does on failure, while cpAffinityJobData succeeds and resets the old count of 5 to 0.
    affinityAlloc4JobData none = {0, nullptr};
    EXPECT_EQ(dupAffinityJobData(&none), nullptr);
    EXPECT_EQ(dupAffinityJobData(nullptr), nullptr);
    affinityAlloc4JobData dst = {5, nullptr};
    EXPECT_EQ(cpAffinityJobData(&dst, &none), 0);
    EXPECT_EQ(dst.numResreqs, 0);
    EXPECT_EQ(cpAffinityJobData(nullptr, p.job), -1);

    // A host without tasks cannot be copied, and nothing copied stays.
    affinityAlloc4HostData &h = p.job->resreqs[1]->hosts[1];
    int tasks = h.numTasks;
    // Only the count is changed, so the tasks are still attached. It is restored below because the
    // release of p needs the true count to reach them.
    h.numTasks = 0;
    EXPECT_EQ(dupAffinityJobData(p.job), nullptr);
    EXPECT_EQ(cpAffinityJobData(&dst, p.job), -1);
    EXPECT_EQ(dst.numResreqs, 0);
    EXPECT_EQ(dst.resreqs, nullptr);
    h.numTasks = tasks;
    EXPECT_EQ(dupAffinityTaskData(0, h.tasks), nullptr);
}

// The table has one entry per host over all parts, and the empty first part adds none, so hosts a
// and b give two entries. A task's ids join those of its subtasks with commas, while its unit type
// is that of the first: 5 for "t", not the value for "n".
TEST(EventAffinity, JobRecordTable)
{
    jobInfoEnt job{};
    Parsed p("{}{t;2;[1.50;a(-1;/4,/5/6:t:s:3;/7:n:o:0;)(0;/1:c:o:0;)]}{c;1;[2.00;b(3;/9:s:c:1;)]}");
    ASSERT_NE(p.job, nullptr);
    // A task without subtasks shows types 0 and no ids.
    affinityAlloc4TaskData &bare = p.job->resreqs[1]->hosts[0].tasks[1];
    int subs = bare.numSubtasks;
    bare.numSubtasks = 0;
    fillAffinity4JobEntInfo(&job, p.job);
    // The real count returns as soon as the table is filled, so that p can release the subtasks
    // hidden from the call.
    bare.numSubtasks = subs;
    ASSERT_EQ(job.numAffinityAlloc, 2);
    const hostAffinityAlloc &a = job.affinityAlloc[0];
    EXPECT_STREQ(a.host, "a");
    EXPECT_FLOAT_EQ(a.memSize, 1.5f);
    ASSERT_EQ(a.numTasks, 2);
    EXPECT_STREQ(a.tasks[0].ids, "/4,/5/6,/7");
    EXPECT_EQ(a.tasks[0].puType, 5);
    EXPECT_EQ(a.tasks[0].exclType, 3);
    EXPECT_EQ(a.tasks[0].cpuBindLevel, 5);
    EXPECT_EQ(a.tasks[0].memBindPolicy, 2);
    EXPECT_EQ(a.tasks[0].numaId, -1);
    EXPECT_EQ(a.tasks[1].puType, 0);
    EXPECT_STREQ(a.tasks[1].ids, "");
    EXPECT_STREQ(job.affinityAlloc[1].tasks[0].ids, "/9");

    // Removing host a empties its entry only; removing b then frees all.
    Parsed onlyA("{c;1;[1.00;a(0;/0:c:o:0;)]}"), onlyB("{c;1;[1.00;b(0;/0:c:o:0;)]}");
    // Hosts are matched by name. A removed entry is blanked in place and the count stays at 2, so
    // b keeps its index and readers must skip entries with a null host. The array goes when no
    // named host is left.
    removeAffinity4JobEntInfo(&job, onlyA.job);
    ASSERT_EQ(job.numAffinityAlloc, 2);
    EXPECT_EQ(job.affinityAlloc[0].host, nullptr);
    EXPECT_STREQ(job.affinityAlloc[1].host, "b");
    removeAffinity4JobEntInfo(&job, onlyB.job);
    EXPECT_EQ(job.numAffinityAlloc, 0);
    EXPECT_EQ(job.affinityAlloc, nullptr);

    // Filling an emptied table starts afresh, and a second fill appends instead of replacing: two
    // hosts and then one make three, even though b now appears twice.
    fillAffinity4JobEntInfo(&job, p.job);
    fillAffinity4JobEntInfo(&job, onlyB.job);
    ASSERT_EQ(job.numAffinityAlloc, 3);
    EXPECT_STREQ(job.affinityAlloc[2].host, "b");
    freeAllHostsAffinityInfo(&job);
    EXPECT_EQ(job.numAffinityAlloc, 0);
    EXPECT_EQ(job.affinityAlloc, nullptr);
}

}  // namespace

// Integer attributes are read and set on NUMA nodes only; an attribute of
// another type reads as 0 and is overwritten by the setter.
TEST(EventAffinity, NumaNodeAttributes)
{
    xnode *numa = nullptr, *socket = nullptr;
    ASSERT_EQ(xtree_new(&numa), 0);
    ASSERT_EQ(xtree_new(&socket), 0);
    numa->type = XNODE_NUMA;
    socket->type = XNODE_SOCKET;
    // The socket does hold this attribute with the value 4, so the 0 read below comes from the
    // node type and not from a missing attribute. The setter likewise adds nothing to it.
    xtree_new_attr(socket, XATTR_AVAIL_GPUS, XDATA_INT, 4);
    EXPECT_EQ(checkAffinityAttribute(socket, XATTR_AVAIL_GPUS), 0);
    setAffinityAttribute(socket, XATTR_INUSE, 1);
    EXPECT_EQ(xtree_get_attr(socket, XATTR_INUSE), nullptr);
    EXPECT_EQ(checkAffinityAttribute(nullptr, XATTR_INUSE), 0);
    setAffinityAttribute(nullptr, XATTR_INUSE, 1);

    EXPECT_EQ(checkAffinityAttribute(numa, XATTR_INUSE), 0);
    setAffinityAttribute(numa, XATTR_INUSE, 7);
    EXPECT_EQ(checkAffinityAttribute(numa, XATTR_INUSE), 7);
    xtree_new_attr(numa, XATTR_USED_MEM, XDATA_FLOAT, 2.5);
    EXPECT_EQ(checkAffinityAttribute(numa, XATTR_USED_MEM), 0);
    setAffinityAttribute(numa, XATTR_USED_MEM, 9);
    EXPECT_EQ(checkAffinityAttribute(numa, XATTR_USED_MEM), 9);
    // Setting XATTR_USED_MEM over its float value replaced it instead of adding a second entry, so
    // the node holds just that one and XATTR_INUSE.
    EXPECT_EQ(numa->attrs.numObjs, 2);
    EXPECT_EQ(setCPUAffinity(0, 0, nullptr), 0);
    xtree_kill(&numa);
    xtree_kill(&socket);
}
