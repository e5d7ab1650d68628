// The later key groups of a Queue section: job controls and termination
// conditions, exit values, requirements, retry counts, preemption timing,
// plans, service partitions, devices, provisioning, the resource connector
// and containers; and the code-range tables of setup error-code lists.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lib.conf.h"
#include "lib.table.h"
#include "queue_read.h"
#include "test_support.h"
#include "zo.h"
#include "zuk.conf.h"
#include "zuk.exitsig.h"
#include "zuk.h"

using testsupport::LogCapture;

namespace {

using Read = QueueRead;

std::string section(const std::string &body, const char *name = "q")
{
    return std::string("Begin Queue\nQUEUE_NAME = ") + name + "\n" + body + "End Queue\n";
}

// The value of a queue's key/value pair, NULL when it has none.
const char *pair(const struct queueInfoEnt *q, const char *key)
{
    for (int i = 0; i < q->queueKVP.numkvs; i++)
        if (strcmp(q->queueKVP.kvs[i].key, key) == 0)
            return q->queueKVP.kvs[i].val;
    return nullptr;
}

}  // namespace

TEST(QueueJobControls, ActionsAndFaults)
{
    const struct {
        const char *text;
        int result;
        const char *suspend, *resume, *terminate;
        const char *message;
    } cases[] = {
        {"SUSPEND[SIGTSTP] RESUME[SIGCONT] TERMINATE[SIGKILL]", 0, "SIGTSTP", "SIGCONT", "SIGKILL", nullptr},
        {"TERMINATE[SIGKILL]  SUSPEND[SIGTSTP]", 0, "SIGTSTP", nullptr, "SIGKILL", nullptr},
        {"SUSPEND[ myscript ]", 0, "myscript ", nullptr, nullptr, nullptr},
        {"SUSPEND[CHKPNT] TERMINATE[CHKPNT]", 0, "SIG_CHKPNT", nullptr, "SIG_CHKPNT", nullptr},
        {"SUSPEND[a] SUSPEND[b]", 0, "b", nullptr, nullptr, nullptr},
        {"SUSPEND[]", 0, "", nullptr, nullptr, nullptr},
        {"RESUME[CHKPNT]", -7, nullptr, nullptr, nullptr, "'CHKPNT' is not valid in RESUME"},
        {"suspend[x]", -2, nullptr, nullptr, nullptr, "wrong KEYWORD"},
        {"SUSPEND SIGSTOP", -3, nullptr, nullptr, nullptr, "'[' is missing"},
        {"SUSPEND[x", -5, nullptr, nullptr, nullptr, "']' is missing"},
        {"SUSPEND[x],RESUME[y]", -1, "x", nullptr, nullptr, "SUSPEND, RESUME or TERMINATE is missing"},
    };
    for (const auto &c : cases) {
        struct queueInfoEnt q;
        memset(&q, 0, sizeof q);
        initQueueInfo(&q);
        int line = 7;
        std::string text = c.text;
        LogCapture log;
        EXPECT_EQ(parseSigActCmd(&q, &text[0], "zuk.queues", &line, "in section Queue ending"), c.result) << c.text;
        std::string seen = log.text();
        EXPECT_STREQ(q.suspendActCmd, c.suspend) << c.text;
        EXPECT_STREQ(q.resumeActCmd, c.resume) << c.text;
        EXPECT_STREQ(q.terminateActCmd, c.terminate) << c.text;
        if (c.message != nullptr) {
            std::string head = c.result == -7 ? "parseSigActCmd: File zuk.queues in section Queue ending at line 7: "
                                              : "parseSigActCmd:File zuk.queues in section Queue ending at line 7: ";
            EXPECT_NE(seen.find(head + c.message), std::string::npos) << seen;
        }
        freeQueueInfo(&q);
    }

    // Without a file the faults are not logged; an overlong action is
    // dropped with its notice and the rest is read.
    struct queueInfoEnt q;
    memset(&q, 0, sizeof q);
    initQueueInfo(&q);
    q.queueName = strdup("long");
    int line = 3;
    std::string text = "SUSPEND[" + std::string(4095, 'a') + "] RESUME[go]";
    LogCapture log;
    zukerrno = 0;
    EXPECT_EQ(parseSigActCmd(&q, &text[0], nullptr, &line, "in section Queue ending"), 0);
    EXPECT_EQ(q.suspendActCmd, nullptr);
    EXPECT_STREQ(q.resumeActCmd, "go");
    EXPECT_EQ(zukerrno, ZUKE_CONF_WARNING);
    std::string bad = "x[y]";
    EXPECT_EQ(parseSigActCmd(&q, &bad[0], nullptr, &line, "in section Queue ending"), -2);
    std::string seen = log.text();
    EXPECT_NE(seen.find("JOB_CONTROLS of the queue <long> is too long;the number of characters must be less than or "
                        "equal to 4094; ignoring"),
              std::string::npos);
    EXPECT_EQ(seen.find("wrong KEYWORD"), std::string::npos);
    freeQueueInfo(&q);
}

TEST(QueueJobControls, TerminationConditions)
{
    const struct {
        const char *text;
        int result;
        std::initializer_list<int> slots;
    } cases[] = {
        {"LOAD WINDOW", 0, {5, 7}},
        {"USER PREEMPT", 0, {4, 6}},
        {"load", -1, {}},
        {"USER FOO", -1, {4}},
    };
    for (const auto &c : cases) {
        struct queueInfoEnt q;
        memset(&q, 0, sizeof q);
        int line = 2;
        std::string text = c.text;
        LogCapture log;
        EXPECT_EQ(terminateWhen(&q, &text[0], "f", &line, "in section Queue ending"), c.result) << c.text;
        for (int i = 0; i < ZUK_QINT_ARRAY_LEN; i++) {
            bool marked = std::find(c.slots.begin(), c.slots.end(), i) != c.slots.end();
            EXPECT_EQ(q.sigMap[i], marked ? -10 : 0) << c.text << " slot " << i;
        }
        for (const char *reason : {"USER", "LOAD", "PREEMPT", "WINDOW"})
            EXPECT_EQ(terminateWhen_(q.sigMap, reason) == 1,
                      strstr(c.text, reason) != nullptr && (c.result == 0 || strcmp(reason, "USER") == 0))
                << c.text << " " << reason;
        if (c.result < 0) {
            EXPECT_NE(log.text().find("terminateWhen:File f in section Queue ending at line 2: LOAD, WINDOW or "
                                      "PREEMPT is missing"),
                      std::string::npos);
        }
    }
}

TEST(QueueLaterKeys, JobControlFaultsIgnoreTheQueue)
{
    Read r(section("JOB_CONTROLS = SUSPEND[SIGTSTP] TERMINATE[CHKPNT]\nTERMINATE_WHEN = LOAD\n") +
           section("JOB_CONTROLS = RESUME[CHKPNT]\n", "resume") + section("TERMINATE_WHEN = load\n", "term") +
           section("CPU_REQ = 2\nRES_REQ = select[mem>1]\n", "cpu"));
    const struct queueInfoEnt *q = r.queue();
    ASSERT_NE(q, nullptr);
    EXPECT_STREQ(q->suspendActCmd, "SIGTSTP");
    EXPECT_STREQ(q->terminateActCmd, "SIG_CHKPNT");
    EXPECT_EQ(q->sigMap[5], -10);
    EXPECT_EQ(r.queue("resume"), nullptr);
    EXPECT_EQ(r.queue("term"), nullptr);
    EXPECT_EQ(r.queue("cpu"), nullptr);
    EXPECT_TRUE(r.has("do_Queues: File <")) << r.log;
    EXPECT_TRUE(r.has("> in section Queue ending at line 18: CPU_REQ cannot coexist with REQ_REQ in the same queue"))
        << r.log;
    EXPECT_EQ(r.err, ZUKE_CONF_WARNING);
}

TEST(QueueLaterKeys, RequirementsConditionsAndChunks)
{
    Read r(section("RES_REQ =  select[mem>1]  \nRESUME_COND = ut < 0.1\nSTOP_COND = ut > 0.9\nJOB_STARTER = "
                   "nice\nPREEMPTION = PREEMPTIVEX\nCHUNK_JOB_SIZE = 2\nCHUNK_MAX_WAIT_TIME = 30\nDEFAULT_EXTSCHED = "
                   "a\nMANDATORY_EXTSCHED = b\nGK_RES_REQ = c\nTHREADLIMIT = 4 8\nSJOB_LIMIT = 0\nr15s = 0.5/0.9\n"
                   "REQUEUE_EXIT_VALUES = 1 2 EXCLUDE(3)\n") +
           section("CPU_REQ = -\nCHUNK_JOB_SIZE = 1\nCHUNK_MAX_WAIT_TIME = 0\nSJOB_LIMIT = x\nPREEMPTION = fast\n"
                   "REQUEUE_EXIT_VALUES = " + std::string(512, '1') + "\n",
                   "other") +
           section("RES_REQ = -\n", "dash"));
    const struct queueInfoEnt *q = r.queue();
    ASSERT_NE(q, nullptr);
    EXPECT_STREQ(q->resReq, "select[mem>1]");
    EXPECT_STREQ(q->resumeCond, "ut < 0.1");
    EXPECT_STREQ(q->stopCond, "ut > 0.9");
    EXPECT_STREQ(q->jobStarter, "nice");
    EXPECT_EQ(q->chunkJobSize, 2);
    EXPECT_EQ(q->chunkMaxWaitTime, 30);
    EXPECT_STREQ(q->defaultExtSched, "a");
    EXPECT_STREQ(q->mandatoryExtSched, "b");
    EXPECT_STREQ(q->gkResReq, "c");
    EXPECT_EQ(q->defLimits64[QLIMIT_THREAD], 4);
    EXPECT_EQ(q->rLimits64[QLIMIT_THREAD], 8);
    EXPECT_EQ(q->sliceJobLimit, 0);
    EXPECT_EQ(q->numLoadIndices, 4);
    ASSERT_NE(q->loadSched, nullptr);
    EXPECT_FLOAT_EQ(q->loadSched[0], 0.5f);
    EXPECT_FLOAT_EQ(q->loadStop[0], 0.9f);
    ASSERT_NE(q->requeueEValues, nullptr);
    EXPECT_STREQ(q->requeueEValues, "1 2 EXCLUDE( 3 )");
    EXPECT_EQ(q->preemption, nullptr) << "the glued keyword passes here and is refused after the file";
    EXPECT_EQ(r.queue("dash")->resReq, nullptr) << "a value written as - is empty";

    const struct queueInfoEnt *o = r.queue("other");
    ASSERT_NE(o, nullptr);
    EXPECT_STREQ(o->cpuReq, "");
    EXPECT_EQ(o->chunkJobSize, -1);
    EXPECT_EQ(o->chunkMaxWaitTime, -1);
    EXPECT_EQ(o->sliceJobLimit, 2147483647);
    EXPECT_EQ(o->requeueEValues, nullptr);
    EXPECT_EQ(q->cpuReq, nullptr);
    for (const char *m : {"CHUNK_JOB_SIZE value <1> should be greater than 1; ignored",
                          "in the Queue section ending at line 26: CHUNK_MAX_WAIT_TIME value <0> must be a positive "
                          "integer between 1 and 2147483646. Ignoring.",
                          "SJOB_LIMIT value <x> is not an integer between 0 and 2147483646; ignored",
                          "No valid options specified in <fast> for PREEMPTION; ignored",
                          "REQUEUE_EXIT_VALUES  of the queue <other> is too long <1111"})
        EXPECT_TRUE(r.has(m)) << m << "\n" << r.log;
}

TEST(QueueLaterKeys, NqsQueueDropsItsLaterKeys)
{
    int savedMax = maxNqsQueues, savedCount = numNqsQueues;
    maxNqsQueues = 5;
    numNqsQueues = 0;
    {
        Read r(section("NQS_QUEUES = q1@localhost\nRES_REQ = select[mem>1]\nJOB_CONTROLS = SUSPEND[x]\n"
                       "PREEMPTION = PREEMPTIVE\nr15s = 0.5\nJOB_STARTER = nice\n") +
               section("NQS_QUEUES = q2@localhost\nRES_REQ = select[mem>1]\nCPU_REQ = 1\n", "cpu"));
        const struct queueInfoEnt *q = r.queue();
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->resReq, nullptr);
        EXPECT_EQ(q->suspendActCmd, nullptr);
        EXPECT_EQ(q->preemption, nullptr);
        EXPECT_STREQ(q->jobStarter, "nice");
        EXPECT_EQ(r.queue("cpu"), nullptr) << "CPU_REQ still meets the dropped RES_REQ";
        for (const char *m : {"RES_REQ cannot be specified for an NQS queue; ignored",
                              "JOB_CONTROLS cannot be specified for an NQS queue; ignored",
                              "PREEMPTION cannot be specified for an NQS queue; ignored",
                              "Thresholds cannot be specified for an NQS queue; ignored"})
            EXPECT_TRUE(r.has(m)) << m;
    }
    maxNqsQueues = savedMax;
    numNqsQueues = savedCount;
}

TEST(QueueLaterKeys, CountsTimesAndFlags)
{
    Read r(section("MAX_JOB_PREEMPT = 3\nMAX_PREEXEC_RETRY = 3\nREMOTE_MAX_PREEXEC_RETRY = x\n"
                   "LOCAL_MAX_PREEXEC_RETRY = 2\nMAX_JOB_REQUEUE = 0\nLOCAL_MAX_PREEXEC_RETRY_ACTION = exit\n"
                   "NO_PREEMPT_INTERVAL = 0\nMAX_TOTAL_TIME_PREEMPT = 0\nPREEMPT_DELAY = abc\nDISPATCH_BY_QUEUE = y\n"
                   "JOB_ORDER_BY_MEM = y\nSLA_GUARANTEES_IGNORE = Y\nPEND_TIME_LIMIT = 1:30\n"
                   "ELIGIBLE_PEND_TIME_LIMIT = 10\nINTERRUPTIBLE_BACKFILL = 5\nFL_FORWARD_DELAY = 5\n"
                   "JOB_SIZE_LIST = 4 2 4\n") +
           section("MAX_PREEXEC_RETRY = 4\nLOCAL_MAX_PREEXEC_RETRY_ACTION = stop\nNO_PREEMPT_INTERVAL = -1\n"
                   "JOB_ORDER_BY_MEM = yes\nPEND_TIME_LIMIT = 0\nINTERRUPTIBLE_BACKFILL = 0\n",
                   "other"));
    const struct queueInfoEnt *q = r.queue();
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->maxJobPreempt, 3);
    EXPECT_EQ(q->maxPreExecRetry, 2147483647) << "a refused REMOTE_MAX_PREEXEC_RETRY decides";
    EXPECT_EQ(q->localMaxPreExecRetry, 2);
    EXPECT_EQ(q->maxJobRequeue, 2147483647);
    EXPECT_EQ(q->localMaxPreExecRetryAction, 1);
    EXPECT_EQ(q->noPreemptInterval, 0);
    EXPECT_EQ(q->maxTotalTimePreempt, -1);
    EXPECT_EQ(q->preemptDelay, -1);
    EXPECT_TRUE(q->attribFlags & QUEUE_ATTR_DISPATCH_BY_QUEUE);
    EXPECT_EQ(q->attribFlags3 & 0x3, 0x3);
    EXPECT_EQ(q->pendTimeLimit, 5400);
    EXPECT_EQ(q->eligiblePendTimeLimit, 0);
    EXPECT_EQ(q->interruptibleBackfill, 5);
    EXPECT_FALSE(q->attribFlags & 0x10000000);
    EXPECT_EQ(q->flForwardDelay, 0);
    ASSERT_EQ(q->numJobSizes, 2);
    EXPECT_EQ(q->jobSizeList[0] + q->jobSizeList[1], 6);

    const struct queueInfoEnt *o = r.queue("other");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->maxPreExecRetry, 4);
    EXPECT_EQ(o->localMaxPreExecRetryAction, -1);
    EXPECT_EQ(o->noPreemptInterval, -1);
    EXPECT_EQ(o->attribFlags3 & 0x2, 0);
    EXPECT_EQ(o->pendTimeLimit, 0);
    EXPECT_EQ(o->interruptibleBackfill, 0);
    for (const char *m : {
             "REMOTE_MAX_PREEXEC_RETRY must be an integer greater than 0 and less than 2147483647",
             "MAX_JOB_REQUEUE must be an integer greater than 0 and less than 2147483647",
             "MAX_TOTAL_TIME_PREEMPT must be a positive integer; setting to the default value (largest allowed "
             "integer).",
             "PREEMPT_DELAY must be a non-negative integer. Parameter ignored",
             "NO_PREEMPT_INTERVAL must be 0 or a positive integer; setting to the default value (0).",
             "<stop> action is not supported for LOCAL_MAX_PREEXEC_RETRY_ACTION; Ignoring...",
             "JOB_ORDER_BY_MEM value must be Y|N; setting to the default value",
             "PEND_TIME_LIMIT <0> is not a positive integer between 1 and 35791394; ignored.",
             "ELIGIBLE_PEND_TIME_LIMIT<10> cannot be set without enabling TRACK_ELIGIBLE_PENDINFO in zuk.params; "
             "ignored.",
             "INTERRUPTIBLE_BACKFILL policy requires both BACKFILL and RUNLIMIT parameters to be defined; ignored",
             "INTERRUPTIBLE_BACKFILL value <0> is not an integer between 1 and 2147483646; ignored",
             "FL_FORWARD_DELAY cannot be specified for a queue without SNDJOBS_TO; ignored",
             "JOB_SIZE_LIST contains duplicate values; ignoring duplicates",
         })
        EXPECT_TRUE(r.has(m)) << m << "\n" << r.log;
}

TEST(QueueLaterKeys, Plans)
{
    const struct {
        const char *value;
        int bits;
        const char *delay, *maxJobs, *rsched;
    } cases[] = {
        {"y", 0x100, "-1", "-1", "2147483647"},
        {"-", 0x100, "-1", "-1", "2147483647"},
        {"delay[10] max_jobs[5]", 0x100, "10", "5", "2147483647"},
        {"n", 0x200, nullptr, nullptr, nullptr},
        {"delay[x]", 0x200, nullptr, nullptr, nullptr},
    };
    for (const auto &c : cases) {
        Read r(section(std::string("PLAN = ") + c.value + "\n"));
        const struct queueInfoEnt *q = r.queue();
        ASSERT_NE(q, nullptr) << c.value;
        EXPECT_EQ(q->attribFlags3 & 0x300, c.bits) << c.value;
        EXPECT_STREQ(pair(q, "delay"), c.delay) << c.value;
        EXPECT_STREQ(pair(q, "MAX_PLAN_JOBS"), c.maxJobs) << c.value;
        EXPECT_STREQ(pair(q, "PLAN_RSCHED_TIME"), c.rsched) << c.value;
        EXPECT_EQ(r.has("PLAN value <delay[x]> is not valid. Valid values are y|yes|n|no, delay[n] (minutes), or "
                        "max_jobs[m], or rsched_time[t] where n or t is a positive integer between 0 and 525600, and "
                        "m is a positive integer between 1 and 2147483647. \n"),
                  strcmp(c.value, "delay[x]") == 0)
            << r.log;
    }
    Read none(section("PRIORITY = 2\n"));
    EXPECT_EQ(none.queue()->attribFlags3 & 0x300, 0);
}

TEST(QueueLaterKeys, PartitionDefaultsAndOnlineKeys)
{
    Read r(section("SERVICE_INSTANCE_PREEMPTION = RECENT\nJOB_SCHEDULING_INTERVAL = 3\nMIN_VELK = 2\n"
                   "LEND_HOSTS = maybe\nBORROW_HOSTS = YES\nHOST_REALLOCATION_WAIT_TIME = abc\nMAX_CPU_LEND = -1\n"
                   "AMB_TASK_STOP_GRACE_PERIOD = x\n") +
           section("PARTITION_TYPE = online\nJOB_SCHEDULING_INTERVAL = 500ms\nAMB_TASK_STOP_GRACE_PERIOD = 0\n"
                   "MIN_VELK = 3\nMAX_VELK = 2\nSERVICE_INSTANCE_PREEMPTION = RECENT\nLEND_HOSTS = y\n"
                   "HOST_REALLOCATION_WAIT_TIME = 0\nMAX_CPU_LEND = 4\n",
                   "online") +
           section("PARTITION_TYPE = ONLINE\nJOB_SCHEDULING_INTERVAL = 2\nAMB_TASK_STOP_GRACE_PERIOD = 3 ms\n"
                   "SERVICE_INSTANCE_PREEMPTION = oldest\n",
                   "online2") +
           section("PARTITION_TYPE = ONLINE\nJOB_SCHEDULING_INTERVAL = 2147484\nAMB_TASK_STOP_GRACE_PERIOD = -1\n",
                   "online3") +
           section("PARTITION_TYPE = web\nMIN_VELK = 1\nMAX_VELK = 3\n", "web") +
           section("MIN_VELK = 0\nMAX_VELK = 3\n", "zero"));
    const struct queueInfoEnt *b = r.queue();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->attribFlags & 0xC000000, 0x4000000);
    EXPECT_EQ(b->taskStopGracePeriod, 2147483647);
    EXPECT_EQ(b->serviceInstancePreemption, nullptr);
    EXPECT_EQ(b->jobSchedulingInterval, 2147483647);
    EXPECT_EQ(b->minVelk, 0);
    EXPECT_EQ(b->maxVelk, 0);
    EXPECT_EQ(b->lendBorrowFlags, 0x2);
    EXPECT_EQ(b->hostReallocationWaitTime, 60);
    EXPECT_EQ(b->maxCpuLend, 2147483647);

    const struct queueInfoEnt *o = r.queue("online");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->attribFlags & 0xC000000, 0x8000000);
    EXPECT_EQ(o->jobSchedulingInterval, 500);
    EXPECT_EQ(o->taskStopGracePeriod, 0);
    EXPECT_EQ(o->minVelk, 1);
    EXPECT_EQ(o->maxVelk, 1);
    EXPECT_STREQ(o->serviceInstancePreemption, "RECENT");
    EXPECT_EQ(o->lendBorrowFlags, 0x1);
    EXPECT_EQ(o->hostReallocationWaitTime, 0);
    EXPECT_EQ(o->maxCpuLend, 4);

    const struct queueInfoEnt *o2 = r.queue("online2");
    EXPECT_EQ(o2->jobSchedulingInterval, 2000);
    EXPECT_EQ(o2->taskStopGracePeriod, 3);
    EXPECT_STREQ(o2->serviceInstancePreemption, "RANDOM");
    const struct queueInfoEnt *o3 = r.queue("online3");
    EXPECT_EQ(o3->jobSchedulingInterval, 2147483647) << "seconds that do not fit are refused";
    EXPECT_EQ(o3->taskStopGracePeriod, 250);
    const struct queueInfoEnt *w = r.queue("web");
    EXPECT_EQ(w->attribFlags & 0xC000000, 0x4000000);
    EXPECT_EQ(w->minVelk, 1);
    EXPECT_EQ(w->maxVelk, 3);
    EXPECT_STREQ(w->serviceInstancePreemption, "RANDOM");
    EXPECT_EQ(r.queue("zero")->maxVelk, 0);

    for (const char *m : {
             "For service partition <q>, SERVICE_INSTANCE_PREEMPTION parameter not supported.",
             "For Non Express service partition<q>, partition level JOB_SCHEDULING_INTERVAL is not supported; "
             "ignored.",
             "For service partition<q>, one of the MIN_VELK value and MAX_VELK value is not set. Reset both of them "
             "to 0.",
             "in section Queue ending at line 11:  For service partition<q>, LEND_HOSTS<maybe> is invalid. Valid "
             "values are y|yes|n|no; Lending will be disabled",
             "For service partition<q>, HOST_REALLOCATION_WAIT_TIME value <abc> is invalid. Valid values are 0 or a "
             "positive integer. The wait time will be 60 seconds.",
             "For service partition<q>, MAX_CPU_LEND value <-1> is invalid. Valid values are 0 or a positive "
             "integer. There will be no lending limit.",
             "For batch partition<q>, AMB_TASK_STOP_GRACE_PERIOD value <x> is invalid. Valid values are 0 or a "
             "positive integer. The grace period of stopping ambrisk batch job will be INFINIT by default.",
             "For service partition<online>, MAX_VELK value <2> should not less than MIN_VELK value <3>. Reset both "
             "of them to 0.",
             "For service partition<online2>, SERVICE_INSTANCE_PREEMPTION value <oldest> should RANDOM, or RECENT, "
             "set to default value <RANDOM>.",
             "For service partition<online3>, JOB_SCHEDULING_INTERVAL value <2147484> is not positive; ignored.",
             "For service partition<online3>, AMB_TASK_STOP_GRACE_PERIOD value <-1> is invalid. Valid values are 0 "
             "or a positive integer. The grace period of stopping ambrisk task granularity will be 250 ms by "
             "default.",
             "<web> is not a recognized partition type. ignored. The partition will be BATCH type by default.",
             "For service partition<zero>, MIN_VELK value <0> should not be 0 if the MAX_VELK value <3> is great "
             "then 0. Reset both of them to 0.",
         })
        EXPECT_TRUE(r.has(m)) << m << "\n" << r.log;
}

TEST(QueueLaterKeys, DevicesAndFrequency)
{
    int savedGpu = enableGPUCompactUsage, savedSyntax = enableNewGPUSynatxEnh, savedFreq = getFrequencyFlag4Lib();
    enableGPUCompactUsage = 0;
    {
        Read r(section("GPU_REQ = num=1\nMAX_PROTOCOL_INSTANCES = 0\nCPU_FREQUENCY = 2.6\n"));
        ASSERT_NE(r.queue(), nullptr);
        EXPECT_EQ(r.queue()->gpuReq, nullptr);
        EXPECT_EQ(r.queue()->maxProtocolInstances, -1);
        EXPECT_EQ(r.queue()->cpuFrequency, 0);
        EXPECT_TRUE(r.has("Should not define GPU_REQ if ZUK_GPU_NEW_SYNTAX not defined or defined to N/n, GPU_REQ "
                          "string <num=1>; ignored"));
        EXPECT_TRUE(r.has("MAX_PROTOCOL_INSTANCES value <0> is not a positive integer between 1 and 2147483646; "
                          "ignored"));
        EXPECT_TRUE(r.has("do_Queues: CPU frequency management is disabled. CPU_FREQUENCY<2.6> for the queue <q> is "
                          "not valid. Ignoring"));
    }
    enableGPUCompactUsage = 1;
    enableNewGPUSynatxEnh = 0;
    setFrequencyFlag4Lib(1);
    {
        Read r(section("GPU_REQ = num=2\nCPU_FREQUENCY = 2.6\nMAX_PROTOCOL_INSTANCES = 4\n") +
               section("GPU_REQ = num=1:gmodel=T4\nCPU_FREQUENCY = 2500MHz\n", "model") +
               section("CPU_FREQUENCY = 1001\n", "fast"));
        EXPECT_STREQ(r.queue()->gpuReq, "num=2");
        EXPECT_EQ(r.queue()->cpuFrequency, 2600000);
        EXPECT_EQ(r.queue()->maxProtocolInstances, 4);
        EXPECT_STREQ(r.queue("model")->gpuReq, "num=1:gmodel=T4") << "nothing is checked with options 0";
        EXPECT_EQ(r.queue("model")->cpuFrequency, 2500000);
        EXPECT_EQ(r.queue("fast")->cpuFrequency, 0);
        EXPECT_TRUE(r.has("CPU_FREQUENCY<1001> is not valid. CPU frequency must be between 1KHz and 1000GHz and "
                          "include a supported unit (KHz, MHz, or GHz - unit is GHz if not specified). Parameter "
                          "ignored"));
    }
    enableGPUCompactUsage = savedGpu;
    enableNewGPUSynatxEnh = savedSyntax;
    setFrequencyFlag4Lib(savedFreq);
}

TEST(QueueLaterKeys, ProvisioningConnectorAndContainers)
{
    int (*savedGk)(void) = pt2isGkConfEnabledFunc;
    pt2isGkConfEnabledFunc = nullptr;
    {
        Read r(section("GD_HOST_DEFRAG_TIMEOUT = 10\nGD_HOST_DEFRAG_MIN_MEMSIZE = 0\nGD_IGNORE_MACHINE_TTL = y\n"
                       "DATA_TRANSFER = y\nRC_HOSTS = none\nRC_ACCOUNT = acct\nRC_DEMAND_POLICY = THRESHOLD[[1,10]]\n"
                       "CONTAINER = docker[image(x)]\nEXEC_DRIVER = context[user(a)]\nDOCKER_IMAGE_AFFINITY = y\n") +
               section("GD_HOST_DEFRAG_TIMEOUT = 0\nGD_IGNORE_MACHINE_TTL = maybe\nGD_HOST_DEFRAG_ORDER_BY = size\n"
                       "RC_HOSTS = awshost\n",
                       "other"));
        const struct queueInfoEnt *q = r.queue();
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->gdHostDefragTimeout, -1);
        EXPECT_EQ(q->gdHostDefragMinMemsize, -1);
        EXPECT_EQ(q->gdHostDefragMinPendingTime, -2);
        EXPECT_EQ(q->attribFlags3 & (0x4 | 0x8 | 0x10 | 0x400), 0x4 | 0x10 | 0x400);
        EXPECT_EQ(pair(q, "RC_HOSTS"), nullptr);
        EXPECT_STREQ(pair(q, "RC_ACCOUNT"), "acct");
        EXPECT_STREQ(pair(q, "RC_DEMAND_POLICY"), "THRESHOLD[[1,10]]");
        EXPECT_STREQ(pair(q, "CONTAINER_STR"), "docker[image(x)]");
        EXPECT_STREQ(pair(q, "EXEC_DRIVER_STR"), "context[user(a)]");
        EXPECT_STREQ(pair(q, "DOCKER_IMAGE_AFFINITY"), "y");
        const struct queueInfoEnt *o = r.queue("other");
        EXPECT_EQ(o->gdHostDefragTimeout, -1);
        EXPECT_EQ(o->gdHostDefragOrderBy, -1);
        EXPECT_EQ(o->attribFlags3 & 0x4, 0);
        EXPECT_STREQ(pair(o, "RC_HOSTS"), "awshost");
        for (const char *m : {
                 "do_Queues: File ",
                 " at line 13: GD_HOST_DEFRAG_TIMEOUT cannot be specified when Gadrikel is not enabled. Ignoring "
                 "line.",
                 "GD_HOST_DEFRAG_MIN_MEMSIZE cannot be specified for a queue without GD_HOST_DEFRAG_TIMEOUT; "
                 "ignored",
                 "GD_HOST_DEFRAG_TIMEOUT must be an integer greater than 0 and less than 2147483647; ignored",
                 "GD_IGNORE_MACHINE_TTL value must be Y|N; setting to the default value",
                 "GD_HOST_DEFRAG_ORDER_BY value <size> is not valid. Valid values are vmsize | freemem; ignored",
             })
            EXPECT_TRUE(r.has(m)) << m << "\n" << r.log;
    }
    pt2isGkConfEnabledFunc = [] { return 1; };
    {
        Read r(section("GD_HOST_DEFRAG_TIMEOUT = 10\nGD_HOST_DEFRAG_MIN_MEMSIZE = 0\n"
                       "GD_HOST_DEFRAG_MIN_PENDING_TIME = 5\nGD_HOST_DEFRAG_ORDER_BY = freemem\n"));
        const struct queueInfoEnt *q = r.queue();
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->gdHostDefragTimeout, 10);
        EXPECT_EQ(q->gdHostDefragMinMemsize, 0);
        EXPECT_EQ(q->gdHostDefragMinPendingTime, 5);
        EXPECT_EQ(q->gdHostDefragOrderBy, 2);
        EXPECT_TRUE(q->attribFlags3 & 0x8);
    }
    pt2isGkConfEnabledFunc = savedGk;
}

TEST(SetupCodeTables, MergeAndCopy)
{
    EXPECT_EQ(myDupData(nullptr), nullptr);
    const struct {
        std::initializer_list<std::pair<int, int>> ranges;
        std::initializer_list<std::pair<int, int>> merged;
    } cases[] = {
        {{{1, 5}, {3, 8}}, {{1, 8}}},
        {{{1, 5}, {6, 8}}, {{1, 8}}},
        {{{6, 8}, {1, 5}}, {{1, 8}}},
        {{{1, 5}, {7, 8}}, {{1, 5}, {7, 8}}},
        {{{1, 10}, {2, 3}, {4, 4}}, {{1, 10}}},
        {{{5, 5}}, {{5, 5}}},
    };
    for (const auto &c : cases) {
        hTab tab;
        h_initTab_(&tab, 5);
        int n = 0;
        for (const auto &r : c.ranges) {
            int isNew = 0;
            hEnt *e = h_addEnt_(&tab, ("w" + std::to_string(n++)).c_str(), &isNew);
            int range[2] = {r.first, r.second};
            e->data = myDupData(range);
        }
        int isNew = 0;
        if (c.ranges.size() > 1)
            h_addEnt_(&tab, "empty", &isNew);   // an entry without a range goes
        mergeEntriesInTbl(&tab);
        std::vector<std::pair<int, int>> got;
        hTabIter iter;
        for (hEnt *e = h_firstEnt_(&tab, &iter); e != nullptr; e = h_nextEnt_(&iter)) {
            ASSERT_NE(e->data, nullptr);
            got.push_back({((int *)e->data)[0], ((int *)e->data)[1]});
        }
        std::sort(got.begin(), got.end());
        std::vector<std::pair<int, int>> want(c.merged);
        EXPECT_EQ(got, want) << c.ranges.size();
        h_freeTab_(&tab, HTAB_FREE_DATA);
    }
}

TEST(QueueLaterKeys, RequirementsCheckedWithOptions)
{
    // With options the readers check users and hosts, whose defaults are
    // made once per process.
    testsupport::expectInChild([] {
        enableGPUCompactUsage = 1;
        enableNewGPUSynatxEnh = 0;
        hConf = NULL;
        if (uConf == NULL) {
            ASSERT_EQ(setDefaultUser(), 0);
        }
        Read r(section("NETWORK_REQ = nosuchkey=1\nRUV_REQ = nosuchkey=1\nGPU_REQ = num=1:gmodel=T4\n") +
                   section("NETWORK_REQ = type=sn_all\nGPU_REQ = num=1\n", "good"),
               4);
        const struct queueInfoEnt *q = r.queue();
        ASSERT_NE(q, nullptr) << r.log;
        EXPECT_EQ(q->networkReq, nullptr);
        EXPECT_EQ(q->ruvReq, nullptr);
        EXPECT_EQ(q->gpuReq, nullptr);
        const struct queueInfoEnt *g = r.queue("good");
        ASSERT_NE(g, nullptr);
        EXPECT_STREQ(g->networkReq, "type=sn_all");
        EXPECT_STREQ(g->gpuReq, "num=1");
        for (const char *m : {"in sectionQueue ending at line 6: Invalid NETWORK_REQ string <nosuchkey=1>; ignored",
                              "in sectionQueue ending at line 6: Invalid RUV string <nosuchkey=1>; ignored",
                              "in section Queue ending at line 6: Invalid GPU_REQ string <num=1:gmodel=T4>; ignored"})
            EXPECT_TRUE(r.has(m)) << m << "\n" << r.log;
        enableNewGPUSynatxEnh = 1;
        Read ext(section("GPU_REQ = num=1:gmodel=T4\n"), 4);
        EXPECT_STREQ(ext.queue()->gpuReq, "num=1:gmodel=T4");
    });
}

TEST(QueueLaterKeys, LaterRulesSeeEarlierOnes)
{
    Read r(section("SLOT_RESERVE = MAX_RESERVE_TIME[3]\nRESOURCE_RESERVE = MAX_RESERVE_TIME[5]\nBACKFILL = y\n"
                   "INTERRUPTIBLE_BACKFILL = 5\nSNDJOBS_TO = a@b\nFL_FORWARD_DELAY = -5\n"
                   "QUEUE_GROUP = x y\nRC_DEMAND_POLICY = THRESHOLD[[1,10]]\nSUCCESS_EXIT_VALUES = 0 1 1 300 abc\n") +
           section("SNDJOBS_TO = a@b\nFL_FORWARD_DELAY = 0\nSUCCESS_EXIT_VALUES = " + std::string(512, '2') + "\n",
                   "other"));
    const struct queueInfoEnt *q = r.queue();
    ASSERT_NE(q, nullptr) << r.log;
    EXPECT_EQ(q->maxReserveTime, 5);
    EXPECT_TRUE(q->attribFlags & 0x1000000);
    EXPECT_EQ(q->interruptibleBackfill, 5);
    EXPECT_EQ(q->flForwardDelay, -5);
    EXPECT_STREQ(pair(q, "FL_FORWARD_DELAY"), "-5");
    EXPECT_EQ(q->queueGroup, nullptr);
    EXPECT_STREQ(q->successExitValues, "0 1 ");
    const struct queueInfoEnt *o = r.queue("other");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->flForwardDelay, 0);
    EXPECT_EQ(pair(o, "FL_FORWARD_DELAY"), nullptr);
    EXPECT_EQ(o->successExitValues, nullptr);
    for (const char *m : {"RESOURCE_RESERVE has been specified; ignoring SLOT_RESERVE",
                          "Cannot specify the QUEUE_GROUP parameter if RC_DEMAND_POLICY is defined. Ignoring "
                          "QUEUE_GROUP.",
                          "Invalid value <0> for FL_FORWARD_DELAY; ignored",
                          "SUCCESS_EXIT_VALUES for the queue <other> is too long <2222"})
        EXPECT_TRUE(r.has(m)) << m << "\n" << r.log;
}

TEST(QueueLaterKeys, InterruptibleBackfillNeedsBackfillAndRunLimit)
{
    // Options 8 keep the run limit as written; with options the user and
    // host defaults are made once per process.
    testsupport::expectInChild([] {
        hConf = NULL;
        if (uConf == NULL) {
            ASSERT_EQ(setDefaultUser(), 0);
        }
        Read r(section("BACKFILL = y\nRUNLIMIT = 10\nINTERRUPTIBLE_BACKFILL = 5\n") +
                   section("RUNLIMIT = 10\nINTERRUPTIBLE_BACKFILL = 5\n", "plain"),
               8);
        ASSERT_NE(r.queue(), nullptr) << r.log;
        EXPECT_TRUE(r.queue()->attribFlags & 0x10000000);
        EXPECT_FALSE(r.queue("plain")->attribFlags & 0x10000000);
        EXPECT_EQ(r.queue("plain")->interruptibleBackfill, 5);
    });
}

TEST(QueueLaterKeys, ComputeUnitExclusivityWithPreemption)
{
    testsupport::expectInChild([] {
        ASSERT_EQ(checkCU_param_types("enclosure rack! cabinet", nullptr), 0);
        initCU_info();
        Read r(section("EXCLUSIVE = CU[rack]\nPREEMPTION = PREEMPTIVE\n") +
               section("EXCLUSIVE = CU[rack]\n", "alone"));
        ASSERT_NE(r.queue(), nullptr) << r.log;
        EXPECT_NE(r.queue()->exclusiveCuType, nullptr) << r.log;
        EXPECT_NE(r.queue()->preemption, nullptr);
        EXPECT_TRUE(r.has("do_Queues: File ")) << r.log;
        EXPECT_TRUE(r.has(" in section Queue: Both EXCLUSIVE=CU and PREEMPTION are configured in the queue <q>. No "
                          "change needs to be made, however note that CU-level exclusive jobs cannot preempt or be "
                          "preempted."))
            << r.log;
        EXPECT_FALSE(r.has("queue <alone>"));
    });
}
