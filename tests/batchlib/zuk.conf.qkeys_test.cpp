// Queue keys of checkpoints, policies, fair share, remote queues, factors,
// slot pools and the relaxed dispatch order read through the queue file;
// the reservation keys, the compute-unit EXCLUSIVE check and tables, and
// the value checkers the readers share.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "alloc_fail.h"
#include "lib.conf.h"
#include "lib.param.h"
#include "test_support.h"
#include "zo.h"
#include "zuk.conf.h"
#include "zuk.h"

using testsupport::LogCapture;
using testsupport::TempDir;

namespace {

// Holds the cluster description handed to the readers. info.resTable and shared.clusterNames point
// into the object's own arrays, so a copied or moved Cluster would still refer to the first one's
// storage; it is therefore built in place and passed by address.
struct Cluster {
    struct resItem res[6] = {};
    struct zoInfo info = {};
    char *names[1] = {(char *)"clusterA"};
    struct sharedConf shared = {};
    struct clusterConf cluster = {};
    Cluster()
    {
        const char *names_[] = {"mem", "swp", "tmp", "ngpus", "licence", "type"};
        for (int i = 0; i < 6; i++) {
            snprintf(res[i].name, sizeof res[i].name, "%s", names_[i]);
            res[i].valueType = ZO_RES_NUMERIC;
        }
        // All six resources are numeric, so what sets "type" apart is this flag alone. The
        // reservation limit test relies on it to see [type=1] refused as non-consumable and not as
        // a wrong value type.
        res[5].flags = RESF_NONCONSUMABLE;
        info.nRes = 6;
        info.resTable = res;
        shared.clusterCount = 1;
        shared.clusterNames = names;
    }
};

// Built on the first call and kept until the process ends, so pointers the library holds into it
// stay valid between tests. All tests share the one object, so a test that changed it would change
// what the later ones read.
Cluster &cluster()
{
    static Cluster c;
    return c;
}

// Outcome of one read. The destructor releases the library's global qConf and its work queue, not
// the conf member, so entries obtained through only() must not be used once the Read has gone out
// of scope. A test that makes a second read while the first object is alive is already done with
// the first one's entries.
struct Read {
    std::string log;
    int err = 0;
    struct queueConf *conf = nullptr;
    ~Read()
    {
        freeQConf(qConf, 1);
        freeWorkQueue(0);
    }
};

// Reads one Queue section of the given keys (QUEUE_NAME = q added).
void readQueue(Read &r, const std::string &keys, int options = 0)
{
    // The ASSERT below needs a function returning void, which is why results come back through r.
    // It leaves only this helper, not the calling test: after a failed parse r.conf stays null,
    // and callers notice through their own check of only(r).
    TempDir dir;
    std::string file = dir.write("zuk.queues", "Begin Queue\nQUEUE_NAME = q\n" + keys + "End Queue\n");
    struct condConf *doc = zo_getconf(file.c_str());
    ASSERT_NE(doc, nullptr);
    // The global is put back after the read, so that whatever the reader does to sConf does not
    // reach the next read. RemoteDestinationsChecked depends on this to keep its own sConf across
    // two reads.
    struct sharedConf *saved = sConf;
    testsupport::spendLogRepeats();
    LogCapture log;
    r.conf = zuk_readqueue(doc, &cluster().info, options, &cluster().shared, &cluster().cluster);
    // Taken straight after the read, before collecting the log or freeing the document can disturb
    // the error number.
    r.err = zukerrno;
    r.log = log.text();
    sConf = saved;
    zo_freeconf(doc);
}

// Returns null both when the read failed and when the number of queues kept is not exactly one. A
// check against null thus also tells whether the reader dropped the queue, as it does for a bad
// checkpoint period, or merely ignored one key.
const struct queueInfoEnt *only(const Read &r)
{
    return r.conf != nullptr && r.conf->numQueues == 1 ? &r.conf->queueInfo[0] : nullptr;
}

bool has(const std::string &log, const std::string &text)
{
    return log.find(text) != std::string::npos;
}

// The search resumes one character after the last hit, so overlapping occurrences would be counted
// too.
int count(const std::string &log, const std::string &text)
{
    int n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
        n++;
    return n;
}

// Some keys are stored as text in the queue's key-value list instead of in a field of their own.
// Null means the key was not stored at all, which differs from a stored "-1"; the first entry with
// the key wins.
const char *kv(const struct queueInfoEnt *q, const char *key)
{
    for (int i = 0; i < q->queueKVP.numkvs; i++)
        if (strcmp(q->queueKVP.kvs[i].key, key) == 0)
            return q->queueKVP.kvs[i].val;
    return nullptr;
}

}  // namespace

// The period is written in minutes and kept in seconds, so 10 becomes 600, and a directory without
// a period gives 0. Bit 0x8000 of attribFlags goes together with a kept directory.
TEST(QueueCheckpoint, DirectoryPeriodAndRefusals)
{
    {
        Read r;
        readQueue(r, "CHKPNT = /ckpt 10\n");
        auto *q = only(r);
        ASSERT_NE(q, nullptr);
        EXPECT_STREQ(q->chkpntDir, "/ckpt");
        EXPECT_EQ(q->chkpntPeriod, 600);
        EXPECT_TRUE(q->attribFlags & 0x8000);
    }
    {
        Read r;
        readQueue(r, "CHKPNT = /ckpt\n");
        ASSERT_NE(only(r), nullptr);
        EXPECT_EQ(only(r)->chkpntPeriod, 0);
    }
    // A negative period, and one whose seconds would not fit, ignore the queue.
    for (const char *period : {"-5", "35791395"}) {
        Read r;
        readQueue(r, std::string("CHKPNT = /ckpt ") + period + "\n");
        EXPECT_EQ(only(r), nullptr) << period;
        EXPECT_TRUE(has(r.log, "do_Queues: File ")) << r.log;
        EXPECT_TRUE(has(r.log, ":  options for CHKPNT of the queue <q> is invalid ; ignoring")) << r.log;
        EXPECT_TRUE(has(r.log, "do_Queues: invalid checkpoint period")) << r.log;
    }
    {
        // The largest period that fits: 35791394 minutes are 2147483640 seconds, seven below the
        // largest int. One minute more would be 2147483700, which is why 35791395 is refused
        // above.
        Read r;
        readQueue(r, "CHKPNT = /ckpt 35791394\n");
        ASSERT_NE(only(r), nullptr);
        EXPECT_EQ(only(r)->chkpntPeriod, 35791394 * 60);
    }
    {
        // An overlong directory costs only the key, not the queue: the entry is still there, with
        // no directory and with the flag clear. The failure text is cut to 200 characters because
        // the log repeats the long path.
        Read r;
        readQueue(r, "CHKPNT = /" + std::string(4000, 'd') + " 1\n");
        ASSERT_NE(only(r), nullptr);
        EXPECT_TRUE(has(r.log, "CHKPNT of the queue <q> is too long <")) << r.log.substr(0, 200);
        EXPECT_EQ(only(r)->chkpntDir, nullptr);
        EXPECT_FALSE(only(r)->attribFlags & 0x8000);
    }
}

// The number of host partitions is a library global that decides whether fairshare is allowed, so
// the test sets it around a read. In the masks, 0x1 stands for exclusive, 0x4 for fairshare, 0x8
// for preemptive and 0x40 for preemptable.
TEST(QueuePolicies, WordsFairshareAndHostPartitions)
{
    int saved = numofhparts;
    {
        Read r;
        readQueue(r, "POLICIES = fairshare preemptive\n");
        ASSERT_NE(only(r), nullptr);
        // The mask 0x4c also covers 0x40, so the check proves that preemptive did not set the
        // preemptable bit as well.
        EXPECT_EQ(only(r)->attribFlags & 0x4c, 0x4 | 0x8);
        // A fair-share queue without any share list gets the default account.
        EXPECT_STREQ(only(r)->userShares, "[default, 1] ");
        EXPECT_TRUE(only(r)->attribFlags2 & 0x40);
    }
    numofhparts = 1;
    {
        Read r;
        readQueue(r, "POLICIES = fairshare preemptive\n");
        // Restored before the ASSERT below, because a failing ASSERT leaves the test at once and
        // would let the changed count leak into later tests.
        numofhparts = saved;
        ASSERT_NE(only(r), nullptr);
        // Only the conflicting word is dropped; preemptive from the same line still takes effect.
        EXPECT_EQ(only(r)->attribFlags & 0x4c, 0x8);
        EXPECT_TRUE(has(r.log, "Fairshare policy cannot be specified when a host partition is defined in the system; "
                               "ignoring <fairshare>"));
    }
    numofhparts = saved;
    {
        Read r;
        readQueue(r, "POLICIES = exclusive preemptable bogus\n");
        ASSERT_NE(only(r), nullptr);
        // The mask 0x45 includes the fairshare bit, which must stay clear. The unknown word is
        // logged and skipped without losing the two good ones beside it.
        EXPECT_EQ(only(r)->attribFlags & 0x45, 0x41);
        EXPECT_TRUE(has(r.log, "POLICIES value <bogus> unrecognizable; ignored"));
    }
}

// The list is rewritten while it is read: the outer brackets go and each share is followed by a
// blank, so the expected texts end in one. Bit 0x40 of attribFlags2 is set when the list has a
// share for default and stays clear for a list with groupA alone.
TEST(QueueFairshare, UserSharesAndItsFaults)
{
    {
        Read r;
        readQueue(r, "FAIRSHARE = USER_SHARES[[groupA, 10] [default, 1]]\n");
        auto *q = only(r);
        ASSERT_NE(q, nullptr);
        EXPECT_STREQ(q->userShares, "[groupA, 10] [default, 1] ");
        EXPECT_TRUE(q->attribFlags & 0x4);
        EXPECT_EQ(q->attribFlags2 & 0x40, 0x40);
    }
    {
        Read r;
        readQueue(r, "FAIRSHARE = USER_SHARES[[groupA, 10]]\n");
        ASSERT_NE(only(r), nullptr);
        EXPECT_STREQ(only(r)->userShares, "[groupA, 10] ");
        EXPECT_EQ(only(r)->attribFlags2 & 0x40, 0);
    }
    // Each row damages the value in another way: keyword absent, keyword not first, bracket pairs
    // unbalanced, no bracket at all, or the last bracket left off. Whatever the fault, the queue
    // survives with neither the fairshare bit nor a share list, so no half-read list is left
    // behind.
    struct {
        const char *value;
        const char *message;
    } faults[] = {
        {"[[a, 1]]", "No USER_SHARES defined in FAIRSHARE parameter; ignoring FAIRSHARE"},
        {"x USER_SHARES[[a, 1]]", "USER_SHARES must follow the equal sign after keyword FAIRSHARE; ignoring <FAIRSHARE>"},
        {"USER_SHARES [a, 1]]", "<USER_SHARES [a, 1]]> in FAIRSHARE parameter"},
        {"USER_SHARES a", "<USER_SHARES a> in FAIRSHARE parameter doesn't have '[' at beginning; ignoring FAIRSHARE"},
        {"USER_SHARES[[a, 1]", "<USER_SHARES[[a, 1]> in FAIRSHARE parameter doesn't have the correct pairs of square "
                               "brackets; ignoring FAIRSHARE"},
    };
    for (auto &f : faults) {
        Read r;
        readQueue(r, std::string("FAIRSHARE = ") + f.value + "\n");
        ASSERT_NE(only(r), nullptr) << f.value;
        EXPECT_TRUE(has(r.log, f.message)) << f.value << "\n" << r.log;
        EXPECT_EQ(only(r)->attribFlags & 0x4, 0) << f.value;
        EXPECT_EQ(only(r)->userShares, nullptr) << f.value;
    }
    {
        // USER_SHARES alone does not turn fairshare on. It counts only beside the fairshare
        // policy, as in the next read, where its list takes the place of the default account that
        // a bare policy gets.
        Read r;
        readQueue(r, "USER_SHARES = [a, 1]\n");
        EXPECT_TRUE(has(r.log, "Fairshare policy is not defined; ignoring <USER_SHARES>"));
    }
    {
        Read r;
        readQueue(r, "POLICIES = FAIRSHARE\nUSER_SHARES = [a, 3]\n");
        ASSERT_NE(only(r), nullptr);
        EXPECT_STREQ(only(r)->userShares, "[a, 3] ");
    }
}

TEST(QueueKeys, FlagsBacklogsIntervalsAndTexts)
{
    Read r;
    // Many unrelated keys share one queue, which also shows that a refused key, such as the
    // overlong POST_EXEC, does not stop the others from being stored.
    readQueue(r, "RERUNNABLE = yes\nINTERACTIVE = ONLY\nJOB_ACCEPT_INTERVAL = 5m\nNEW_JOB_SCHED_DELAY = 7\n"
                 "IMPT_SLOTBKLG = 10\nIMPT_TASKBKLG = 20\nIMPT_JOBBKLG = infinit\nRCVJOBS_FROM = c1\n"
                 "SNDJOBS_TO = q@c2\nMAX_RSCHED_TIME = infinit 30\nABS_CLUSTER_PREFERENCE = Y\n"
                 "MIG = 35791393\nADMINISTRATORS = alice bob\nPRE_EXEC = " + std::string(4094, 'p') +
                 "\nPOST_EXEC = " + std::string(4095, 'p') + "\nHOST_PRE_EXEC = /bin/h\nBACKFILL = y\n"
                 "EXCL_RMTJOB = y\nUSE_PAM_CREDS = limits\nDESCRIPTION = " + std::string(5121, 'd') + "\n");
    auto *q = only(r);
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(q->attribFlags & 0x10000);
    EXPECT_TRUE(q->attribFlags & 0x1000);
    EXPECT_TRUE(q->attribFlags & 0x80);
    // The number stays as written and the unit is kept beside it: 5m is stored as 5 with unit 2,
    // not as 300 seconds.
    EXPECT_EQ(q->jobAcceptInterval, 5);
    EXPECT_EQ(q->jobAcceptIntervalUnit, 2);
    EXPECT_EQ(q->newJobSchedDelay, 7);
    // Both spellings are given, 10 under the obsolete key and 20 under the current one, and the
    // obsolete key's value is the one that ends up in the field.
    EXPECT_EQ(q->importTaskBacklog, 10);
    // The word infinit is stored as the largest int. Plain numbers are accepted only up to
    // 2147483646, so a number can never be mistaken for it.
    EXPECT_EQ(q->importJobBacklog, 2147483647);
    EXPECT_TRUE(has(r.log, "IMPT_SLOTBKLG is obsolete. Please use IMPT_TASKBKLG. IMPT_SLOTBKLG is taken as "
                           "IMPT_TASKBKLG."));
    EXPECT_TRUE(has(r.log, "EXCL_RMTJOB is obsolete. This parameter will be ignored."));
    // With options 0 the destinations are copied unchecked.
    EXPECT_STREQ(q->sndJobsTo, "q@c2");
    EXPECT_STREQ(q->rcvJobsFrom, "c1");
    // MAX_RSCHED_TIME takes two figures, kept in separate fields. Here the first is infinit and
    // the second 30.
    EXPECT_EQ(q->maxRschedTime, 2147483647);
    EXPECT_EQ(q->maxRschedTime2, 30);
    EXPECT_EQ(q->absClusterPreference, 1);
    // The highest threshold accepted; RefusedValues shows 35791394 refused. The bound is one lower
    // than that of the checkpoint period, so the two must not be merged into one limit.
    EXPECT_EQ(q->migThreshold, 35791393);
    EXPECT_STREQ(q->administrators, "alice bob");
    // The two commands sit on either side of the length limit: 4094 characters are kept and 4095
    // are refused whole, not cut.
    EXPECT_EQ(strlen(q->preExec), 4094u);
    EXPECT_EQ(q->postExec, nullptr);
    EXPECT_TRUE(has(r.log, "POST_EXEC of the queue <q> is too long <"));
    EXPECT_STREQ(q->hostPreExec, "/bin/h");
    EXPECT_EQ(q->usePamCreds, 1);
    // Descriptions are cut, not refused, and the cut is one shorter than the longest accepted
    // text: 5121 characters become 5119, while the 5120 of the next read are kept whole and
    // without a warning.
    EXPECT_EQ(strlen(q->description), 5119u);
    EXPECT_TRUE(has(r.log, "Too many characters in DESCRIPTION of the queue; truncated"));
    Read whole;
    readQueue(whole, "DESCRIPTION = " + std::string(5120, 'd') + "\n");
    ASSERT_NE(only(whole), nullptr);
    EXPECT_EQ(strlen(only(whole)->description), 5120u);
    EXPECT_FALSE(has(whole.log, "truncated"));
}

// Every row has one faulty key, and in every row the queue is kept and the read ends with
// ZUKE_CONF_WARNING. Keys that depend on SNDJOBS_TO are refused as soon as the queue lacks it,
// even when their own value is good.
TEST(QueueKeys, RefusedValues)
{
    struct {
        const char *keys;
        const char *message;
    } cases[] = {
        {"RERUNNABLE = -\n", ":  options for RERUNNABLE of the queue <q> is not y|yes|n|no; ignoring"},
        {"INTERACTIVE = maybe\n", "INTERACTIVE value <maybe> is not one of 'Y', 'y', 'N', 'n' or 'ONLY'; ignored"},
        {"JOB_ACCEPT_INTERVAL = 5h\n", "Incorrect JOB_ACCEPT_INTERVAL value <5h>. JOB_ACCEPT_INTERVAL must be an "
                                       "integer between 0 and 2147483646. Optional interval units are S|s|M|m. "
                                       "Ignored."},
        {"IMPT_JOBBKLG = 5\n", "IMPT_JOBBKLG value <5> does not apply to a local or sent queue; ignored"},
        {"IMPT_TASKBKLG = x\n", "Value <x> of IMPT_TASKBKLG is not an integer between 0 and 2147483646. Line ignored"},
        {"MIG = 35791394\n", "Invalid value <35791394> for MIG; no MIG threshold is assumed"},
        {"MAX_RSCHED_TIME = 5\n", "MAX_RSCHED_TIME cannot be specified for a queue without SNDJOBS_TO; ignored"},
        {"SNDJOBS_TO = a@b\nMAX_RSCHED_TIME = 0\n", "Invalid value <0> for MAX_RSCHED_TIME;ignoring"},
        {"ABS_CLUSTER_PREFERENCE = y\n", "ABS_CLUSTER_PREFERENCE cannot be specified for a queue without SNDJOBS_TO; "
                                         "ignored"},
        {"USE_PAM_CREDS = sometimes\n", ":  options for USE_PAM_CREDS of the queue <q> is not "
                                        "y|yes|n|no|[limits] [session]; ignoring"},
        {"NEW_JOB_SCHED_DELAY = -1\n", "NEW_JOB_SCHED_DELAY value <-1> is not an integer greater than -1; ignored"},
    };
    for (auto &c : cases) {
        Read r;
        readQueue(r, c.keys);
        ASSERT_NE(only(r), nullptr) << c.keys;
        EXPECT_TRUE(has(r.log, std::string("do_Queues: File ") )) << c.keys;
        EXPECT_TRUE(has(r.log, c.message)) << c.keys << "\n" << r.log;
        EXPECT_EQ(r.err, ZUKE_CONF_WARNING) << c.keys;
    }
    Read r;
    // Looks at what refused values leave behind. The backlog is refused here because the queue
    // sends jobs and does not receive any, and its field stays at -1. For MAX_RSCHED_TIME the
    // first figure is 0 and the second, never given, is -1.
    readQueue(r, "SNDJOBS_TO = a@b\nMAX_RSCHED_TIME = 0\nIMPT_JOBBKLG = 5\n");
    ASSERT_NE(only(r), nullptr);
    EXPECT_EQ(only(r)->maxRschedTime, 0);
    EXPECT_EQ(only(r)->maxRschedTime2, -1);
    EXPECT_EQ(only(r)->importJobBacklog, -1);
}

TEST(QueueKeys, RemoteDestinationsChecked)
{
    // The local cluster's name is asked of the load-information daemon,
    // which leaves the library's set-up state behind: a process of its own.
    testsupport::expectInChild([] {
        struct sharedConf *saved = sConf;
        // With options 1 the destinations are checked, so the global must name the known clusters
        // as well. Both reads below need it, and it survives the first because readQueue puts
        // sConf back to what it found.
        sConf = &cluster().shared;
        {
            Read r;
            readQueue(r, "SNDJOBS_TO = q@clusterA\nMAX_RSCHED_TIME = 5\nABS_CLUSTER_PREFERENCE = n\n", 1);
            ASSERT_NE(only(r), nullptr) << r.log;
            // A checked list is rebuilt entry by entry and ends in a blank, unlike the plain copy
            // "q@c2" made with options 0. Code that compares destinations has to allow for both
            // forms.
            EXPECT_STREQ(only(r)->sndJobsTo, "q@clusterA ");
            EXPECT_EQ(only(r)->maxRschedTime, 5);
            EXPECT_EQ(only(r)->absClusterPreference, 0);
        }
        {
            Read r;
            // The name nowhere is not among the cluster names, so both directions are dropped.
            // MAX_RSCHED_TIME is then refused too: the check looks at the destinations that were
            // kept, not at whether the key was written.
            readQueue(r, "SNDJOBS_TO = q@nowhere\nRCVJOBS_FROM = nowhere\nMAX_RSCHED_TIME = 5\n", 1);
            ASSERT_NE(only(r), nullptr) << r.log;
            EXPECT_EQ(only(r)->sndJobsTo, nullptr);
            EXPECT_EQ(only(r)->rcvJobsFrom, nullptr);
            // The list reader says why; the reader adds nothing of its own.
            EXPECT_FALSE(has(r.log, "No valid remote queues specified in SNDJOBS_TO")) << r.log;
            EXPECT_TRUE(has(r.log, "MAX_RSCHED_TIME cannot be specified for a queue without SNDJOBS_TO")) << r.log;
            EXPECT_EQ(r.err, ZUKE_CONF_WARNING);
        }
        sConf = saved;
    });
}

// NQS_QUEUES makes the queue an NQS queue, and the other keys must then be refused one by one
// while the queue itself stays. The two globals are the room for and the number of such queues;
// they are set so that there is room whatever ran before, and restored ahead of the first ASSERT.
TEST(QueueKeys, NqsQueueRefusesItsKeys)
{
    int savedMax = maxNqsQueues, savedCount = numNqsQueues;
    maxNqsQueues = 10;
    numNqsQueues = 0;
    Read r;
    readQueue(r, "NQS_QUEUES = nq@localhost\nCHKPNT = /c 1\nMIG = 3\nPRE_EXEC = /bin/x\nPOLICIES = fairshare\n"
                 "IMPT_TASKBKLG = 3\nEXCLUSIVE = y\n");
    maxNqsQueues = savedMax;
    numNqsQueues = savedCount;
    ASSERT_NE(only(r), nullptr) << r.log;
    EXPECT_EQ(only(r)->chkpntDir, nullptr);
    // The mask joins the fairshare bit, which POLICIES would have set, with the exclusive bit,
    // which EXCLUSIVE would have set.
    EXPECT_EQ(only(r)->attribFlags & 0x5, 0);
    // EXCLUSIVE is refused by a checker of its own with its own message prefix, so only that
    // prefix is looked for here. The full wording is checked in the test of compute-unit forms.
    for (const char *text : {"CHKPNT cannot be specified for an NQS queue; ignored",
                             "MIG cannot be specified for an NQS queue; ignored",
                             "PRE_EXEC cannot be specified for an NQS queue; ignored",
                             "POLICIES cannot be specified for an NQS queue; ignored",
                             "IMPT_TASKBKLG cannot be specified for an NQS queue. Line ignored.",
                             "checkCU_exclusive: File "})
        EXPECT_TRUE(has(r.log, text)) << text << "\n" << r.log;
}

TEST(QueueFactors, PriorityFactorsPoolsAndDispatchOrder)
{
    {
        Read r;
        readQueue(r, "RUN_TIME_FACTOR = 0\nCPU_TIME_FACTOR = -1\nFWD_JOB_FACTOR = 2\n"
                     "FAIRSHARE_ADJUSTMENT_FACTOR = 0.5\nGPU_RUN_TIME_FACTOR = 1.5\nENABLE_GPU_HIST_RUN_TIME = yes\n"
                     "HIST_HOURS = 5\nENABLE_HIST_RUN_TIME = no\nRUN_TIME_DECAY = maybe\nSLOT_SHARE = 101\n"
                     "SLOT_POOL = pool1\nMAX_SLOTS_IN_POOL = 9\nUSE_PRIORITY_IN_POOL = yes\n"
                     "DISPATCH_ORDER = QUEUE\nQUEUE_GROUP = a b\nFAIRSHARE_QUEUES = c d\n");
        auto *q = only(r);
        ASSERT_NE(q, nullptr);
        // Zero is a valid factor and must not be confused with a missing one, for which the
        // refused keys in this test leave -1 or 0 depending on the field.
        EXPECT_EQ(q->runTimeFactor, 0.0f);
        EXPECT_EQ(q->cpuTimeFactor, -1.0f);
        // The field reads -1 and -1 is also what was written, so only this message proves that the
        // value was refused and not stored.
        EXPECT_TRUE(has(r.log, "CPU_TIME_FACTOR <-1> is not a positive number; Parameter ignored."));
        EXPECT_EQ(q->fwdJobFactor, 2.0f);
        // The written 0.5 is not kept. Beside a forward factor of 2 the adjustment factor ends up
        // at 2 as well.
        EXPECT_EQ(q->fairshareAdjustmentFactor, 2.0f);
        EXPECT_TRUE(has(r.log, "FAIRSHARE_ADJUSTMENT_FACTOR <0.5> is not compatiable with FWD_JOB_FACTOR; Parameter "
                               "ignored."));
        // The GPU factors live in the key-value list as text with six decimals, so 1.5 has to be
        // compared as "1.500000". A refused one is stored as "-1.000000", not left out, as the
        // second read shows.
        EXPECT_STREQ(kv(q, "GPU_RUN_TIME_FACTOR"), "1.500000");
        // The word yes is not taken and leaves "-1". The same happens to USE_PRIORITY_IN_POOL,
        // whose message lists y|Y|n|N as the valid values.
        EXPECT_STREQ(kv(q, "ENABLE_GPU_HIST_RUN_TIME"), "-1");
        EXPECT_EQ(q->histHours, 5.0f);
        EXPECT_EQ(q->enableHistRunTime, 0);
        EXPECT_EQ(q->runTimeDecay, -1);
        EXPECT_EQ(q->slotShare, 0);
        EXPECT_TRUE(has(r.log, "do_Queues: invalid value 101 for SLOT_SHARE ignored"));
        EXPECT_STREQ(q->slotPool, "pool1");
        EXPECT_EQ(q->maxSlotsInPool, 9);
        EXPECT_EQ(q->usePriorityInPool, -1);
        EXPECT_TRUE(has(r.log, ":  USE_PRIORITY_IN_POOL value <yes> is not one of valid values y|Y|n|N. Parameter "
                               "ignored."));
        EXPECT_TRUE(q->attribFlags & 0x2000000);
        EXPECT_STREQ(q->queueGroup, "a b");
        // QUEUE_GROUP wins over FAIRSHARE_QUEUES and fills both fields: fairshareQueues holds "a
        // b" and not the "c d" written for it.
        EXPECT_STREQ(q->fairshareQueues, "a b");
        EXPECT_TRUE(has(r.log, "Parameter QUEUE_GROUP is defined. FAIRSHARE_QUEUES ignored"));
    }
    {
        Read r;
        // The other side of several limits: a share of 100 is accepted where 101 was not, and
        // hours with a fraction are refused, so histHours falls back to -1. A forward factor that
        // is no number gives 0.
        readQueue(r, "FWD_JOB_FACTOR = abc\nHIST_HOURS = 5.5\nGPU_RUN_TIME_FACTOR = x\nSLOT_SHARE = 100\n"
                     "USE_PRIORITY_IN_POOL = Y\nDISPATCH_ORDER = user\n");
        auto *q = only(r);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->fwdJobFactor, 0.0f);
        EXPECT_EQ(q->histHours, -1.0f);
        EXPECT_STREQ(kv(q, "GPU_RUN_TIME_FACTOR"), "-1.000000");
        EXPECT_EQ(q->slotShare, 100);
        EXPECT_EQ(q->usePriorityInPool, 1);
        EXPECT_TRUE(has(r.log, "<user> is not supported for DISPATCH_ORDER; ignored"));
    }
}

TEST(QueueFactors, AbsolutePriorityRefusals)
{
    struct {
        const char *keys;
        const char *message;
    } cases[] = {
        {"SLOT_SHARE = 50\n", "Absolute Priority Scheduling policy cannot be specified when queue-level fairshare is "
                              "defined. Ignoring <APS_PRIORITY>"},
        {"DISPATCH_ORDER = queue\n", "Absolute Priority Scheduling policy cannot be specified when DISPATCH_ORDER in "
                                     "queue is defined. Ignoring <APS_PRIORITY>"},
    };
    // APS_PRIORITY is written first and the conflicting key after it, yet the policy is still
    // refused. The conflict therefore has to be judged over the whole section and not while
    // reading line by line. Bit 0x20000000 marks an accepted policy.
    for (auto &c : cases) {
        Read r;
        readQueue(r, std::string("APS_PRIORITY = WEIGHT[FS, 1]\n") + c.keys);
        ASSERT_NE(only(r), nullptr);
        EXPECT_TRUE(has(r.log, c.message)) << r.log;
        EXPECT_EQ(only(r)->attribFlags & 0x20000000, 0);
    }
}

// Whether the priority policy is accepted decides what happens to FAIRSHARE_QUEUES. In the first
// read the queue is an APS queue and the list is ignored; in the second a host partition defeats
// the policy, and the same list is kept. The policy must be settled before the list is looked at.
TEST(QueueFactors, AbsolutePriorityQueueAndItsFairshareQueues)
{
    Read r;
    readQueue(r, "APS_PRIORITY = WEIGHT[[MEM, 10]]\nFAIRSHARE_QUEUES = a b\n");
    auto *q = only(r);
    ASSERT_NE(q, nullptr) << r.log;
    EXPECT_TRUE(q->attribFlags & 0x20000000);
    EXPECT_EQ(q->numApsFactors, 1);
    EXPECT_EQ(q->fairshareQueues, nullptr);
    EXPECT_TRUE(has(r.log, "Parameter FAIRSHARE_QUEUES cannot be used for an APS queue. Use QUEUE_GROUP instead.  "
                           "FAIRSHARE_QUEUES ignored"));
    int saved = numofhparts;
    numofhparts = 1;
    Read p;
    readQueue(p, "APS_PRIORITY = WEIGHT[[MEM, 10]]\nFAIRSHARE_QUEUES = a b\n");
    numofhparts = saved;
    ASSERT_NE(only(p), nullptr);
    EXPECT_EQ(only(p)->attribFlags & 0x20000000, 0);
    EXPECT_STREQ(only(p)->fairshareQueues, "a b");
    EXPECT_TRUE(has(p.log, "Absolute Priority Scheduling policy cannot be specified when a host partition is defined "
                           "in the system. Ignoring <APS_PRIORITY>"));
}

TEST(QueueRelaxDispatchOrder, Forms)
{
    // In attribFlags3, 0x20 means switched on and 0x40 switched off; a refused value sets neither,
    // so "n" can be told from a bad line. One duration is the maximum and leaves the minimum at
    // -1, as [10] gives -1 and 10, while two are minimum and maximum in that order. SHARE alone
    // leaves both at 0, and a plain Y gives -1 for both.
    struct {
        const char *value;
        int flags3;
        int min, max;
        const char *share;
        const char *message;
    } cases[] = {
        {"Y", 0x20, -1, -1, nullptr, nullptr},
        {"n", 0x40, 0, 0, nullptr, nullptr},
        {"ALLOC_REUSE_DURATION[10]", 0x20, -1, 10, nullptr, nullptr},
        {"ALLOC_REUSE_DURATION[5 10] SHARE[user]", 0x20, 5, 10, "user", nullptr},
        {"ALLOC_REUSE_DURATION[10 5]", 0, 0, 0, nullptr, "minimum is greater than maximum; ignored"},
        {"ALLOC_REUSE_DURATION[x]", 0, 0, 0, nullptr, "does not consist of 1 or 2 positive integers between 0 and "
                                                      "2147483646; ignored"},
        {"SHARE[user project]", 0x20, 0, 0, "user project", nullptr},
        {"SHARE[host]", 0, 0, 0, nullptr, "SHARE[host] of RELAX_JOB_DISPATCH_ORDER is not valid."},
        {"Yes", 0, 0, 0, nullptr, "RELAX_JOB_DISPATCH_ORDER value <Yes> is not valid; ignored"},
        {"bogus", 0, 0, 0, nullptr, "RELAX_JOB_DISPATCH_ORDER value <bogus> is not valid; ignored"},
    };
    for (auto &c : cases) {
        Read r;
        readQueue(r, std::string("RELAX_JOB_DISPATCH_ORDER = ") + c.value + "\n");
        auto *q = only(r);
        ASSERT_NE(q, nullptr) << c.value;
        EXPECT_EQ(q->attribFlags3 & 0x60, c.flags3) << c.value;
        EXPECT_EQ(q->allocReuseDurationMin, c.min) << c.value;
        EXPECT_EQ(q->allocReuseDurationMax, c.max) << c.value;
        // The share words have no field of their own and are found in the key-value list, where
        // the key must be missing altogether when no valid SHARE was given.
        const char *share = kv(q, "RELAX_JOB_DISPATCH_ORDER_SHARE");
        if (c.share != nullptr) {
            EXPECT_STREQ(share, c.share) << c.value;
        } else {
            EXPECT_EQ(share, nullptr) << c.value;
        }
        if (c.message != nullptr) {
            EXPECT_TRUE(has(r.log, c.message)) << c.value << "\n" << r.log;
        }
    }
}

TEST(Reserve, MaxReserveTime)
{
    // A refused period returns -1 and leaves the time at the largest int with no flag set. Blanks
    // are not treated evenly: "[7 ]" is read as 7, but "[ 5]" is refused. BACKFILL after a period
    // on RESOURCE_RESERVE adds two bits, of which 0x80 is also the one that BACKFILL = y sets;
    // without a period the word is refused.
    struct {
        const char *key;
        const char *value;
        int rc;
        int time;
        int flags;
        const char *message;
    } cases[] = {
        {"SLOT_RESERVE", "MAX_RESERVE_TIME[5]", 0, 5, 0, nullptr},
        {"RESOURCE_RESERVE", "MAX_RESERVE_TIME[5] BACKFILL", 0, 5, 0x80 | 0x1000000, nullptr},
        {"SLOT_RESERVE", "MAX_RESERVE_TIME[7 ]", 0, 7, 0, nullptr},
        {"SLOT_RESERVE", "MAX_RESERVE_TIME[ 5]", -1, 2147483647, 0,
         "MAX_RESERVE_TIME is specified without ']';ignoring SLOT_RESERVE"},
        {"SLOT_RESERVE", "MAX_RESERVE_TIME[0]", -1, 2147483647, 0,
         "Value <0> of MAX_RESERVE_TIME for queue <q> is not an integer between 1 and 2147483646, inclusive; ignored."},
        {"SLOT_RESERVE", "MAX_RESERVE_TIME[]", -1, 2147483647, 0, "Value <> of MAX_RESERVE_TIME"},
        {"SLOT_RESERVE", "BACKFILL", -1, 2147483647, 0,
         "getReserve: File f in section Queue ending at line 3: You must specify keyword MAX_RESERVE_TIME; ignoring "
         "BACKFILL"},
        {"SLOT_RESERVE", "MAX_RESERVE_TIME ", -1, 2147483647, 0,
         "you must specify a time period for MAX_RESERVE_TIME; ignoring SLOT_RESERVE"},
        {"SLOT_RESERVE", "MAX_RESERVE_TIME 5", -1, 2147483647, 0,
         "MAX_RESERVE_TIME <MAX_RESERVE_TIME 5> is specified without '['; ignoring SLOT_RESERVE"},
        {"SLOT_RESERVE", "MAX_RESERVE_TIME[5x]", -1, 2147483647, 0,
         "MAX_RESERVE_TIME is specified without ']'; ignoring SLOT_RESERVE"},
    };
    for (auto &c : cases) {
        struct queueInfoEnt q;
        memset(&q, 0, sizeof q);
        // initQueueInfo runs after the zeroing because the expected defaults are not all zero: the
        // reserve time of a refused row is the largest int.
        initQueueInfo(&q);
        q.queueName = (char *)"q";
        LogCapture log;
        zukerrno = 0;
        EXPECT_EQ(getReserve(c.key, c.value, 0, &q, "f", 3), c.rc) << c.value;
        EXPECT_EQ(q.maxReserveTime, c.time) << c.value;
        EXPECT_EQ(q.attribFlags, c.flags) << c.value;
        std::string text = log.text();
        if (c.message != nullptr) {
            EXPECT_TRUE(has(text, c.message)) << c.value << "\n" << text;
            EXPECT_EQ(zukerrno, ZUKE_CONF_WARNING);
        }
    }
}

TEST(ResRsvLimit, NormalisedAndRefused)
{
    // The parser returns how many resources it kept and writes their list in a canonical form: "[
    // mem = 100 , 2000 ]" becomes "[mem=100,2000]", and the empty minimum of "[mem=,100]"
    // disappears. A fault inside one bracket pair usually costs that resource only, so the count
    // is then 1 out of 2; text outside the brackets or unmatched ones lose the whole line. With
    // nothing kept the output is null.
    struct {
        const char *value;
        int rc;
        const char *text;
        const char *message;
    } cases[] = {
        {"[mem=100,2000] [ngpus=4]", 2, "[mem=100,2000] [ngpus=4]", nullptr},
        {"  [ mem = 100 , 2000 ]   [ngpus=4]  ", 2, "[mem=100,2000] [ngpus=4]", nullptr},
        {"[mem=2000,100] [ngpus=4]", 1, "[ngpus=4]",
         "RESRSV_LIMIT <[mem=2000,100] [ngpus=4]>, minimum value <2000> cannot be larger than maximum value <100>; "
         "ignoring the resource <[mem=2000,100]>."},
        {"[mem=1][swp=2]", 1, "[swp=2]", "RESRSV_LIMIT <[mem=1][swp=2]>, missing space between ']' and '[' near"},
        {"[mem=1] [mem=2]", 1, "[mem=1]", "resource name <mem> cannot be specified more than once; ignoring after "
                                          "first appearance."},
        {"[mem=,100]", 1, "[mem=100]", nullptr},
        {"[licence=5] [bogus=1] [type=1]", 1, "[licence=5]", "resource <bogus> not recognized; ignoring the resource "
                                                             "<[bogus=1]>."},
        {"[type=1]", 0, nullptr, "non-consumable resource <type> cannot be specified; ignoring the resource "
                                 "<[type=1]>."},
        {"[mem=1 2]", 0, nullptr, "duplicate maximum value specified for resource <mem>"},
        {"[mem=]", 0, nullptr, "no maximum value specified in <[mem=]>"},
        {"[mem]", 0, nullptr, "RESRSV_LIMIT <[mem]> missing '=' near <[mem]>; ignoring the resource."},
        {"[ngpus=2147483648]", 0, nullptr, "maximum value <2147483648> is not a float number between 0.0 and "
                                           "2147483648.0; ignoring the resource <[ngpus=2147483648]>."},
        {"[mem=2147483648]", 1, "[mem=2147483648]", nullptr},
        {"[ngpus=-1,2]", 0, nullptr, "minimum value <-1> is not a float number between 0.0 and 2147483648.0"},
        {"mem=100", 0, nullptr, "RESRSV_LIMIT <mem=100>, resources must be in square brackets; ignoring RESRSV_LIMIT."},
        {"[mem=1] x", 0, nullptr, "resources must be in square brackets; ignoring RESRSV_LIMIT."},
        {"[[mem=1]]", 0, nullptr, "syntax error. Expecting '[res={min,} max] ...'; ignoring RESRSV_LIMIT."},
        {"[]", 0, nullptr, "RESRSV_LIMIT <[]> syntax error."},
        {"[mem=1", 0, nullptr, "RESRSV_LIMIT <[mem=1> has mismatched square brackets; ignoring RESRSV_LIMIT."},
        {"", 0, nullptr, nullptr},
    };
    for (auto &c : cases) {
        char *out = nullptr;
        int line = 12;
        LogCapture log;
        zukerrno = 0;
        EXPECT_EQ(parseResRsvLimit(c.value, "zuk.queues", &line, &cluster().info, &out), c.rc) << c.value;
        if (c.text != nullptr) {
            EXPECT_STREQ(out, c.text) << c.value;
        } else {
            EXPECT_EQ(out, nullptr) << c.value;
        }
        std::string text = log.text();
        if (c.message != nullptr) {
            EXPECT_TRUE(has(text, c.message)) << c.value << "\n" << text;
            EXPECT_TRUE(has(text, "parseResRsvLimit: File zuk.queues in section Queue ending at line 12: ")) << text;
            EXPECT_EQ(zukerrno, ZUKE_CONF_WARNING) << c.value;
        }
        // When nothing was kept, the log must say so in closing, in addition to the message for
        // the single fault. The empty value is exempt: it returns 0 without a message.
        if (c.rc == 0 && c.value[0] != '\0') {
            EXPECT_TRUE(has(text, "has no valid resource defined") || has(text, "ignoring RESRSV_LIMIT.")) << text;
        }
        free(out);
    }
}

TEST(ResRsvLimit, MemoryUnits)
{
    // The unit of limits as ZOR_UNIT_FOR_LIMITS = GB leaves it.
    int saved = unifiedUnit;
    // A process-wide setting that the parser consults, so it is put back right after the call and
    // before any check.
    unifiedUnit = 3;
    char *out = nullptr;
    int line = 1;
    int rc = parseResRsvLimit("[mem=2G] [swp=2048] [tmp=1G] [ngpus=2G]", "f", &line, &cluster().info, &out);
    unifiedUnit = saved;
    // Four resources are given and three kept: ngpus is a plain count and is dropped for carrying
    // a unit. For mem, 2G read in GB is 2.00; for tmp, 1G is 1024.00 MB; swp has no suffix and
    // keeps its text, without added decimals.
    EXPECT_EQ(rc, 3);
    // tmp is read in MB unless ZOR_ENABLE_TMP_UNIT says otherwise.
    EXPECT_STREQ(out, "[mem=2.00] [swp=2048] [tmp=1024.00]");
    free(out);
}

TEST(ComputeUnitExclusive, Forms)
{
    // The position in the list gives the level: enclosure 1, rack 2, cabinet 3. The exclamation
    // mark makes rack the default, which is why a bare CU gets level 2.
    ASSERT_EQ(checkCU_param_types("enclosure rack! cabinet", nullptr), 0);
    initCU_info();
    // A bare CU stores an empty type, whereas a plain y stores none, and that is how compute-unit
    // exclusive is told from ordinary exclusive. A faulty CU form returns -1 and a word that is no
    // known form returns -30.
    struct {
        const char *value;
        int rc;
        int bit;
        int level;
        const char *type;
        const char *message;
    } cases[] = {
        {"CU", 0, 1, 2, "", nullptr},
        {"CU[rack]", 0, 1, 2, "rack", nullptr},
        {"cu[ enclosure ]", 0, 1, 1, "enclosure", nullptr},
        {"CU[cabinet]", 0, 1, 3, "cabinet", nullptr},
        {"y", 0, 1, 0, nullptr, nullptr},
        {"NO", 0, 0, 0, nullptr, nullptr},
        {"CU[rack] x", -1, 0, 0, nullptr, "Error near \" x\", no value expected after ']'. Ignoring line."},
        {"CU rack", -1, 0, 0, nullptr, "Error near \" rack\", Expected \"[compute unit type]\". Ignoring line."},
        {"CU[row]", -1, 0, 0, nullptr, "The type <row> is not defined in COMPUTE_UNIT_TYPES in zuk.params. Ignoring "
                                       "line."},
        {"maybe", -30, 0, 0, nullptr, "checkCU_exclusive: File f in section Queue ending at line 4: EXCLUSIVE value "
                                      "<maybe> is not valid; line ignored"},
    };
    for (auto &c : cases) {
        struct queueInfoEnt q;
        memset(&q, 0, sizeof q);
        // Rows that are to be refused start with the exclusive bit set and a level of 9, so the
        // expected zeros prove that a refusal clears earlier settings and does not just leave them
        // alone.
        q.attribFlags = c.rc < 0 ? 1 : 0;
        q.exclusiveCuLevel = c.rc < 0 ? 9 : 0;
        struct keymap row = {};
        row.value = (char *)c.value;
        int line = 4;
        LogCapture log;
        EXPECT_EQ(checkCU_exclusive("f", &line, &q, &row, 1, "EXCLUSIVE"), c.rc) << c.value;
        EXPECT_EQ(q.attribFlags & 1, c.bit) << c.value;
        EXPECT_EQ(q.exclusiveCuLevel, c.level) << c.value;
        if (c.type != nullptr) {
            EXPECT_STREQ(q.exclusiveCuType, c.type) << c.value;
        } else {
            EXPECT_EQ(q.exclusiveCuType, nullptr) << c.value;
        }
        std::string text = log.text();
        if (c.message != nullptr) {
            EXPECT_TRUE(has(text, c.message)) << c.value << "\n" << text;
        }
        // The type string belongs to the queue entry, so whoever owns the entry has to free it.
        free(q.exclusiveCuType);
    }
    struct queueInfoEnt q;
    memset(&q, 0, sizeof q);
    // Bit 0x10 marks an NQS queue, for which even a plain y is refused with -1.
    q.attribFlags = 0x10;
    struct keymap row = {};
    row.value = (char *)"y";
    int line = 4;
    {
        LogCapture log;
        EXPECT_EQ(checkCU_exclusive("f", &line, &q, &row, 1, "EXCLUSIVE"), -1);
        EXPECT_TRUE(has(log.text(), "EXCLUSIVE cannot be specified for an NQS queue; ignored"));
    }
    // Dropping the types changes the answer for a value that was good above: CU[rack] is now
    // refused because no types are defined, with a message that tells the administrator where to
    // define them.
    resetCU_info();
    q.attribFlags = 0;
    row.value = (char *)"CU[rack]";
    LogCapture log;
    EXPECT_EQ(checkCU_exclusive("f", &line, &q, &row, 1, "EXCLUSIVE"), -1);
    EXPECT_TRUE(has(log.text(), "checkCU_exclusive: File f at line 4: You cannot set a queue to EXCLUSIVE=CU until "
                                "you have specified COMPUTE_UNIT_TYPES in zuk.params. Ignoring the exclusive setting."));
    // Without types the CU form with trailing text is no CU form at all.
    row.value = (char *)"CU[rack] x";
    EXPECT_EQ(checkCU_exclusive("f", &line, &q, &row, 1, "EXCLUSIVE"), -30);
}

TEST(ComputeUnitTables, HashTablesOfTheModule)
{
    // The tables are module globals, so the test starts by clearing whatever an earlier one left.
    resetCU_info();
    EXPECT_EQ(getCUtypesTab(), nullptr);
    ASSERT_EQ(checkCU_param_types("enclosure rack!", nullptr), 0);
    hTab *types = getCUtypesTab();
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(HTAB_NUM_ELEMENTS(types), 2);
    // Checking the type list builds the type table only. The tables of units and members exist
    // after initCU_info, so that call has to come before any unit or host is added.
    EXPECT_EQ(getCUmembersTab(), nullptr);
    initCU_info();
    hTab *members = getCUmembersTab(), *units = getCUsTab();
    ASSERT_NE(members, nullptr);
    ASSERT_NE(units, nullptr);
    struct groupInfoEnt unit = {};
    unit.group = (char *)"encl1";
    unit.options = GRP_COMPUTE_UNIT;
    unit.cuType = 1;
    ASSERT_EQ(addCU_name(&unit), 0);
    // The invalid domain is reserved, so the host name cannot belong to a real machine.
    addCU_aHost("encl1", "no-such-host.invalid");
    EXPECT_EQ(HTAB_NUM_ELEMENTS(units), 1);
    EXPECT_EQ(HTAB_NUM_ELEMENTS(members), 1);
    int type = 0;
    EXPECT_STREQ(cuUnitAt_(0, &type), "encl1");
    EXPECT_EQ(type, 1);
    // The host already belongs to a unit of type 1, so offering it again for that type gives -17.
    // Once removed, it leaves the member table empty.
    EXPECT_EQ(checkCU_dupHost(1, "no-such-host.invalid", nullptr), -17);
    removeCU_aHost("no-such-host.invalid");
    EXPECT_EQ(HTAB_NUM_ELEMENTS(members), 0);
    // A failing type list leaves no type table behind.
    EXPECT_EQ(checkCU_param_types("a a", nullptr), -2);
    EXPECT_EQ(getCUtypesTab(), nullptr);
    resetCU_info();
    EXPECT_EQ(getCUsTab(), nullptr);
}

// The return value and the output are independent: -1 says that something was refused, while the
// good values are still handed back, so callers must free the output even on failure. The last
// argument selects the wording: 0 for a queue, 1 for an application profile, and 2 keeps quiet.
TEST(SuccessExitValues, KeptRepeatedAndRefused)
{
    char *out = nullptr;
    {
        LogCapture log;
        zukerrno = 0;
        EXPECT_EQ(successEValuesCheck(&out, "0 1 1 300 abc", "zuk.queues", "q", 5, 0), -1);
        std::string text = log.text();
        // Of "0 1 1 300 abc" the second 1 is a repeat, and 300 and abc are no exit values, which
        // leaves "0 1 " with its closing blank. If nothing is left, the output is a single blank
        // and not null.
        EXPECT_STREQ(out, "0 1 ");
        EXPECT_EQ(zukerrno, ZUKE_CONF_WARNING);
        EXPECT_EQ(count(text, "is repeated. Ignoring"), 1) << text;
        EXPECT_EQ(count(text, "is not an integer between 0-255. Ignoring"), 2) << text;
        EXPECT_TRUE(has(text, "successEValueCheck: File zuk.queues in section Queue ending at line 5: Success exit "
                              "value <300> for queue <q> is not an integer between 0-255. Ignoring"));
        free(out);
    }
    {
        LogCapture log;
        EXPECT_EQ(successEValuesCheck(&out, "abc", "zuk.apps", "app1", 5, 1), -1);
        std::string text = log.text();
        EXPECT_STREQ(out, " ");
        EXPECT_TRUE(has(text, "successEValueCheck: Success exit value <abc> for application profile <app1> in "
                              "<zuk.apps> is not an integer between 0-255; ignoring"));
        EXPECT_TRUE(has(text, "successEValueCheck: SUCCESS_EXIT_VALUES <abc> are not valid for application profile "
                              "<app1> in <zuk.apps>; ignoring"));
        free(out);
    }
    {
        LogCapture log;
        EXPECT_EQ(successEValuesCheck(&out, "abc", "f", "q", 5, 2), -1);
        EXPECT_EQ(log.text(), "");
        EXPECT_STREQ(out, " ");
        free(out);
    }
    EXPECT_EQ(successEValuesCheck(&out, NULL, "f", "q", 5, 0), -1);
    // A long list is kept whole.
    std::string all;
    // The leading zeros lengthen the list to 1426 characters without repeating a value, and they
    // must come back unchanged: entries are checked as numbers but stored as written.
    for (int i = 0; i < 256; i++)
        all += "00" + std::to_string(i) + " ";
    out = nullptr;
    EXPECT_EQ(successEValuesCheck(&out, all.c_str(), "f", "q", 5, 0), 0);
    EXPECT_EQ(std::string(out), all);
    free(out);
}

TEST(CpuFrequency, UnitsAndBounds)
{
    // Frequencies are stored in kHz, and a bare number is in GHz, so 2.6 gives 2600000 and 1000
    // gives 1000000000. Text that is no positive number with a known unit returns -1; a number
    // outside the range, such as 1001 GHz or 0.5 KHz, returns -2.
    struct {
        const char *text;
        int rc;
        int khz;
    } cases[] = {
        {"2.6", 0, 2600000},       {"2500MHz", 0, 2500000}, {"1000", 0, 1000000000}, {"1001", -2, 0},
        {"0.5KHz", -2, 0},         {"GHz", -1, 0},          {"2.5 GHz", 0, 2500000}, {"2500 mhz", -1, 0},
        {"0.000001", -2, 0},       {"  3GHz ", 0, 3000000}, {"100KHz", 0, 100},      {"-2", -1, 0},
        {"abc", -1, 0},            {"0", -1, 0},
    };
    for (auto &c : cases) {
        // Starting from 7 shows that a refused text sets the result to 0 and does not leave the
        // old value standing. A null text also gives 0, but counts as success.
        int khz = 7;
        EXPECT_EQ(cpuFrequencyCheck(c.text, &khz), c.rc) << c.text;
        EXPECT_EQ(khz, c.khz) << c.text;
    }
    int khz = 7;
    EXPECT_EQ(cpuFrequencyCheck(NULL, &khz), 0);
    EXPECT_EQ(khz, 0);
}

TEST(EnvVars, ListsAndPairs)
{
    // A reserved variable is dropped with a message while the rest of the list is kept and the
    // result stays 0. A malformed pair or stray quote returns -1 and loses the whole list. The
    // name home is refused in lower case too, and the empty item between two commas is skipped
    // silently.
    struct {
        const char *value;
        int rc;
        const char *out;
        const char *message;
    } cases[] = {
        {"\"A='1',B='2'\"", 0, "\"A='1',B='2'\"", nullptr},
        {"\"A='1',ZUK_JOBID='2'\"", 0, "\"A='1'\"",
         "checkEnvVars: The value for ENV_VARS <\"A='1',ZUK_JOBID='2'\"> in the application profile <app> is not "
         "valid. Ignoring ZOR internal/local specific environment variable ZUK_JOBID='2'"},
        {"\" A='1' ,, home='x'\"", 0, "\"A='1'\"", "Ignoring ZOR internal/local specific environment variable "
                                                   " home='x'"},
        {"\"A=1\"", -1, nullptr, "checkEnvPair: The defined environment variable <A=1> in the <app> must have no "
                                 "space around =."},
        {"A='1'", -1, nullptr, "checkEnvVars: The value for ENV_VARS <A='1'> in the application profile <app> is not "
                               "defined inside \"\". Parameter ENV_VARS ignored."},
        {"\"A='1'\"B='2'\"", -1, nullptr, "checkEnvVars: The value for ENV_VARS  <\"A='1'\"B='2'\"> in the "
                                          "application profile <app> contains too many \". Parameter ENV_VARS "
                                          "ignored."},
        {"\"ZUK_JOBID='1'\"", 0, nullptr, "The value for ENV_VARS is empty in the application profile <app>."},
        {"", 0, nullptr, nullptr},
    };
    for (auto &c : cases) {
        // checkEnvVars edits the text it is given, so each row works on a copy, and the untouched
        // c.value remains for the failure messages.
        std::string value(c.value);
        // A start value other than null makes the null results meaningful: the function must have
        // written them itself.
        char *out = (char *)"unset";
        LogCapture log;
        EXPECT_EQ(checkEnvVars(value.data(), "app", &out), c.rc) << c.value;
        if (c.out != nullptr) {
            EXPECT_STREQ(out, c.out) << c.value;
        } else {
            EXPECT_EQ(out, nullptr) << c.value;
        }
        std::string text = log.text();
        if (c.message != nullptr) {
            EXPECT_TRUE(has(text, c.message)) << c.value << "\n" << text;
        }
        free(out);
    }
    std::string blanks = "\"   \"";
    char *out = nullptr;
    LogCapture log;
    EXPECT_EQ(checkEnvVars(blanks.data(), "app", &out), 0);
    // The blanks were squeezed out in place, but the string object still has its old length of
    // five. Going through c_str() stops at the new end of the text.
    EXPECT_EQ(std::string(blanks.c_str()), "\"\"");
    EXPECT_EQ(out, nullptr);
    EXPECT_TRUE(has(log.text(), "checkEnvVars: The value for ENV_VARS is empty in the application profile <app>. "
                                "Parameter ENV_VARS ignored."));

    // 0 accepts the pair, -1 reports a malformed one, and -2 marks a reserved name. Reserved names
    // match as a whole and in either case: zuk_jobid and ZUK_SUB_ are refused, ZUK_SUB_X is not.
    struct {
        const char *pair;
        int rc;
        const char *message;
    } pairs[] = {
        {"A=''", 0, nullptr},
        {"  A='x'  ", 0, nullptr},
        {"   ", 0, nullptr},
        {"A ='x'", -1, "must have no space around ="},
        {"A= 'x'", -1, "must have no space around ="},
        {"='x'", -1, "checkEnvPair: The defined environment variable <='x'> in the <app> did not contain a name."},
        {"=x", -1, "must have no space around ="},
        {"A'x'", -1, "did not contain =. Parameter ENV_VARS ignored."},
        {"A='x'y'", -1, "checkEnvPair: The defined environment variable <A='x'y'> in the <app> contains too many '. "
                        "Parameter ENV_VARS ignored."},
        {"B'=x'", -1, "must have no space around ="},
        {"zuk_jobid='1'", -2, nullptr},
        {"ZUK_SUB_='1'", -2, nullptr},
        {"ZUK_SUB_X='1'", 0, nullptr},
    };
    for (auto &p : pairs) {
        LogCapture plog;
        EXPECT_EQ(checkEnvPair(p.pair, "app"), p.rc) << p.pair;
        std::string text = plog.text();
        if (p.message != nullptr) {
            EXPECT_TRUE(has(text, p.message)) << p.pair << "\n" << text;
        } else {
            // No text is logged for -2: this function only returns the code, and the message about
            // the ignored variable comes from checkEnvVars.
            EXPECT_EQ(text, "") << p.pair;
        }
    }
}

TEST(Watchdog, Items)
{
    char *script = nullptr;
    int init = 0, period = 0;
    EXPECT_EQ(validateWatchdog("script[/bin/wd] init[60] period[30]", &script, &init, &period), 0);
    EXPECT_STREQ(script, "/bin/wd");
    EXPECT_EQ(init, 60);
    EXPECT_EQ(period, 30);
    // period[30] was taken above and 29 is refused. An unknown item name, a value that is no
    // number and an item without a name fail likewise.
    EXPECT_EQ(validateWatchdog("PERIOD[29]", &script, &init, &period), -1);
    EXPECT_EQ(validateWatchdog("name[1]", &script, &init, &period), -1);
    EXPECT_EQ(validateWatchdog("init[x]", &script, &init, &period), -1);
    EXPECT_EQ(validateWatchdog("[]", &script, &init, &period), -1);
    // A missing closing bracket is tolerated for the script, and the new path replaces the earlier
    // one, so the caller has one string to free in the end.
    EXPECT_EQ(validateWatchdog("script[/bin/other", &script, &init, &period), 0);
    EXPECT_STREQ(script, "/bin/other");
    free(script);
    EXPECT_EQ(isDefMinKvdRefreshTime(), isDefaultMinKvdRefreshTime);
}

// Three checkers run in a row under induced allocation failures. Each must either finish its work
// or report the failure through its result, and the output is freed and cleared between them so
// that a null seen later comes from the call just made.
TEST(ValueCheckers, ExhaustedMemory)
{
    allocfail::eachFailure(
        [] {
            std::string value = "\"A='1',B='2'\"";
            char *out = nullptr;
            zukerrno = 0;
            int rc = checkEnvVars(value.data(), "app", &out);
            if (allocfail::hit()) {
                EXPECT_EQ(rc, -1);
                EXPECT_EQ(zukerrno, ZUKE_NO_MEM);
                EXPECT_EQ(out, nullptr);
            } else {
                EXPECT_EQ(rc, 0);
            }
            free(out);
            out = nullptr;
            rc = successEValuesCheck(&out, "1 2", "f", "q", 1, 0);
            // A failure may already have struck in the call before, in which case this one
            // succeeds. Only a null output shows that it was this call that ran out of memory.
            if (allocfail::hit() && out == nullptr) {
                EXPECT_EQ(rc, -1);
                EXPECT_EQ(zukerrno, ZUKE_NO_MEM);
            }
            free(out);
            out = nullptr;
            int line = 1;
            rc = parseResRsvLimit("[mem=1]", "f", &line, &cluster().info, &out);
            // Either the resource is kept and counted, or -1 comes back with no output; a failure
            // must not pass as 0, which would mean that the line held nothing valid.
            EXPECT_TRUE(rc == 1 || (rc == -1 && out == nullptr)) << rc;
            free(out);
        },
        [](long) {});
}
