// The queue file: sections into queue records, the record's defaults and
// release, the identity and limit keys, the limit, warning, remote and
// job-size value readers.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>

#include "alloc_fail.h"
#include "lib.conf.h"
#include "test_support.h"
#include "transport_support.h"
#include "zo.h"
#include "zuk.conf.h"
#include "zuk.h"

using testsupport::LogCapture;
using testsupport::TempDir;

namespace {

// A cluster of n dynamic numeric load indices, then one static resource;
// the static one comes first in the table, as a caller may list it.
struct Cluster {
    // Entry 0 is the static resource and entries 1 to n are the load indices, so n can be at most
    // 19.
    struct resItem res[20] = {};
    struct zoInfo info = {};
    // The casts only satisfy the char * type; the names are literals and must not be written to.
    char *names[2] = {(char *)"clusterA", (char *)"clusterB"};
    struct sharedConf shared = {};
    struct clusterConf cluster = {};
    // The structures are linked to this object's own arrays: info.resTable points to res and
    // shared.clusterNames to names. A copy would still point into the original, so a Cluster is
    // passed by pointer.
    explicit Cluster(int n = 11)
    {
        snprintf(res[0].name, sizeof res[0].name, "%s", "licence");
        res[0].valueType = ZO_RES_NUMERIC;
        for (int i = 1; i <= n; i++) {
            snprintf(res[i].name, sizeof res[i].name, "idx%d", i);
            res[i].valueType = ZO_RES_NUMERIC;
            // The dynamic flag is what separates a load index from the static entry 0, which has
            // no flags.
            res[i].flags = RESF_DYNAMIC | RESF_BUILTIN;
        }
        // nRes counts the static resource as well, while numIndx counts only the n load indices.
        info.nRes = n + 1;
        info.resTable = res;
        info.numIndx = n;
        info.nModels = 1;
        snprintf(info.hostModels[0], sizeof info.hostModels[0], "%s", "fast");
        // CPU limits given for model "fast" are multiplied by 4, so one minute becomes 240
        // seconds.
        info.cpuFactor[0] = 4.0f;
        shared.clusterCount = 2;
        shared.clusterNames = names;
    }
};

// What one read left behind. conf is borrowed: it is the reader's own result, refilled by the next
// read, so pointers into it from an earlier QueueRead must not be used after that.
struct QueueRead {
    std::string log;
    int err = 0;
    struct queueConf *conf = nullptr;
};

// Writes the text to a temporary file, loads it and runs the queue reader on it, keeping the log
// and the error number. Without a cluster it uses one that is built once, with 11 load indices,
// and shared by later calls.
QueueRead readQueues(const std::string &text, int options = 0, Cluster *c = nullptr)
{
    static Cluster plain;
    Cluster *use = c != nullptr ? c : &plain;
    TempDir dir;
    QueueRead r;
    std::string file = dir.write("zuk.queues", text);
    struct condConf *doc = zo_getconf(file.c_str());
    EXPECT_NE(doc, nullptr);
    // sConf is put back after the read, so that a Cluster local to one test can't stay reachable
    // through it once that test has ended.
    struct sharedConf *saved = sConf;
    testsupport::spendLogRepeats();
    LogCapture log;
    r.conf = zuk_readqueue(doc, &use->info, options, &use->shared, &use->cluster);
    // The error number is saved straight after the read, before another library call has a chance
    // to change it.
    r.err = zukerrno;
    r.log = log.text();
    sConf = saved;
    zo_freeconf(doc);
    return r;
}

// The body has to end with its own newline, because "End Queue" is appended directly to it.
std::string section(const std::string &body)
{
    return "Begin Queue\n" + body + "End Queue\n";
}

bool has(const std::string &log, const std::string &text)
{
    return log.find(text) != std::string::npos;
}

// The comparison is case-sensitive, so "Default" and "default" are different queues. It returns
// nullptr both for a missing name and for a failed read, whose NULL conf keeps the loop from
// starting.
const struct queueInfoEnt *queue(const QueueRead &r, const char *name)
{
    for (int i = 0; r.conf != nullptr && i < r.conf->numQueues; i++)
        if (strcmp(r.conf->queueInfo[i].queueName, name) == 0)
            return &r.conf->queueInfo[i];
    return nullptr;
}

// The log of a test so far; each look ends one capture and starts the next.
struct Log {
    std::unique_ptr<LogCapture> capture = std::make_unique<LogCapture>();
    std::string seen;
    // Returns all that was logged since the object was made, not only what is new. A check can
    // thus match a message from an earlier step, so repeated messages can't be told apart through
    // it.
    const std::string &text()
    {
        seen += capture->text();
        capture = std::make_unique<LogCapture>();
        return seen;
    }
};

// The working records and the result go with the next read; this one
// leaves none behind.
struct Cleanup {
    // Being a destructor, it also runs when a failed ASSERT leaves the test early, so the next
    // test still starts without old records.
    ~Cleanup()
    {
        freeQConf(qConf, 1);
        freeWorkQueue(0);
    }
};

}  // namespace

TEST(QueueRecord, FreshDefaultsAndRelease)
{
    struct queueInfoEnt q;
    // initQueueInfo is given a zeroed record, so a pointer it does not set is NULL, as the check
    // on queueName shows.
    memset(&q, 0, sizeof q);
    initQueueInfo(&q);
    // The defaults lie just outside what the file may give: the highest PRIORITY accepted is
    // 2147483646, and NICE = 32767 is refused. A default can therefore be told from a written
    // value.
    EXPECT_EQ(q.priority, 2147483647);
    EXPECT_EQ(q.nice, 32767);
    EXPECT_EQ(q.procJobLimit, 2147483648.0f);
    EXPECT_EQ(q.jobIdle, 2147483648.0f);
    EXPECT_EQ(q.hostReallocationWaitTime, 60);
    EXPECT_EQ(q.taskStopGracePeriod, 250);
    EXPECT_EQ(q.gdHostDefragTimeout, -2);
    EXPECT_EQ(q.gdHostDefragMinPendingTime, -2);
    EXPECT_EQ(q.gdHostDefragMinMemsize, -2);
    EXPECT_EQ(q.gdHostDefragOrderBy, -2);
    for (int i = 0; i < ZUK_NRLIMITS; i++) {
        // INT64_MAX is the value of a limit that was not given, which leaves 0 free to be a real
        // limit.
        EXPECT_EQ(q.rLimits64[i], INT64_MAX);
        EXPECT_EQ(q.defLimits64[i], INT64_MAX);
    }
    EXPECT_EQ(q.queueName, nullptr);
    EXPECT_EQ(q.estimatedRuntime, -1);
    freeQueueInfo(&q);   // nothing to free

    q.gkResReq = strdup("select[mem>1]");
    q.numApsFactors = 3;
    // The names inside the factors are allocated one by one, so numApsFactors has to match the
    // array: it tells the release how many names there are.
    q.apsFactors = (struct apsFactorInfo *)calloc(3, sizeof(struct apsFactorInfo));
    for (int i = 0; i < 3; i++)
        q.apsFactors[i].name = strdup("MEM");
    // This pair lives on the stack and the record's pair count is still 0. A release that went by
    // the pointer instead of the count would free memory that was never allocated.
    struct keyVal kept = {NULL, NULL};
    q.queueKVP.kvs = &kept;   // no count: left as it is
    freeQueueInfo(&q);
    EXPECT_EQ(q.gkResReq, nullptr);
    EXPECT_EQ(q.apsFactors, nullptr);
    EXPECT_EQ(q.numApsFactors, 0);
    EXPECT_EQ(q.queueKVP.kvs, &kept);
    // Releasing a second time must do no harm, which depends on the first release having cleared
    // the pointers it freed.
    freeQueueInfo(&q);
}

TEST(QueueFile, SectionsAndQueueNames)
{
    Cleanup cleanup;
    // A file without any queue section still gives a result, with no queues and a warning. NULL is
    // kept for fatal errors.
    QueueRead r = readQueues("# only comments\n\n");
    ASSERT_NE(r.conf, nullptr);
    EXPECT_EQ(r.conf->numQueues, 0);
    EXPECT_EQ(r.err, ZUKE_CONF_WARNING);
    EXPECT_TRUE(has(r.log, "zuk_readqueue: Queue section missing or invalid."));

    // The two names sit on either side of the length limit: 59 characters are accepted and 60 are
    // refused.
    std::string sixty(60, 'q'), fiftyNine(59, 'q');
    r = readQueues("Begin Queues\nQUEUE_NAME = x\nEnd Queues\n" + section("QUEUE_NAME = default\n") +
                   section("QUEUE_NAME = Default\n") + "Begin Queue\nEnd Queue\n" + section("QUEUE_NAME = normal\n") +
                   section("QUEUE_NAME = normal\nPRIORITY = 3\n") + section("QUEUE_NAME = " + sixty + "\n") +
                   section("QUEUE_NAME = " + fiftyNine + "\n") + section("QUEUE_NAME = a b\n") +
                   section("PRIORITY = 4\n") + "begin queue\nqueue_name = low\npriority = 5\nPRIORITY = 6\nEnd Queue\n" +
                   "Begin Queue\nQUEUE_NAME = lost\n");
    ASSERT_NE(r.conf, nullptr);
    EXPECT_EQ(r.err, ZUKE_CONF_WARNING);
    ASSERT_EQ(r.conf->numQueues, 4);
    EXPECT_STREQ(r.conf->queueInfo[0].queueName, "Default");
    EXPECT_STREQ(r.conf->queueInfo[1].queueName, "normal");
    // The first section gives no PRIORITY and gets 1, while the refused one asked for 3. The
    // reader thus replaces the fresh record's 2147483647 with 1.
    EXPECT_EQ(r.conf->queueInfo[1].priority, 1) << "the first of two keeps its place";
    EXPECT_EQ(queue(r, "low")->priority, 6) << "lower-case keys; the later line wins";
    EXPECT_NE(queue(r, fiftyNine.c_str()), nullptr);
    EXPECT_TRUE(has(r.log, "zuk_readqueue: File "));
    EXPECT_TRUE(has(r.log, "Invalid section name <Queues>; ignoring section"));
    EXPECT_TRUE(has(r.log, "do_Queues: File " ) &&
                has(r.log, "in section Queue ending at line 6: Queue name <default> is a reserved word; ignoring the "
                           "queue section")) << r.log;
    EXPECT_TRUE(has(r.log, "Empty queue section"));
    EXPECT_TRUE(has(r.log, "Duplicate queue name <normal>; ignoring section"));
    EXPECT_TRUE(has(r.log, "Queue name <" + sixty + "> too long; ignoring section"));
    EXPECT_TRUE(has(r.log, "Queue name <a b> cannot include blank spaces; ignoring section"));
    EXPECT_TRUE(has(r.log, "Queue name is not given; ignoring section"));
    EXPECT_TRUE(has(r.log, "Incorrect section; ignoring this Queue section"));
    // The last section has no End Queue line, so its queue is dropped although its name is valid.
    EXPECT_EQ(queue(r, "lost"), nullptr);

    // A second read refills the same record.
    struct queueConf *first = r.conf;
    // A lone "-" counts as not given: the priority is 1 and no warning is raised.
    r = readQueues(section("QUEUE_NAME = only\nPRIORITY = -\nSLOT_RESERVE_JLU_QLIMIT = 5\n"));
    EXPECT_EQ(r.conf, first);
    ASSERT_EQ(r.conf->numQueues, 1);
    EXPECT_EQ(r.conf->queueInfo[0].priority, 1);
    EXPECT_EQ(r.err, ZUKE_NO_ERROR) << r.log;
    // The lookup returns the working record in queues, which is separate from the result in qConf.
    // update_qConfAdmins below changes the latter.
    EXPECT_EQ(zuk_getQueueData("only"), queues[0]);
    update_qConfAdmins("only", (char *)"admin1");
    EXPECT_STREQ(r.conf->queueInfo[0].administrators, "admin1");
    // The field is cleared so that Cleanup does not hand this string to the release of the record.
    r.conf->queueInfo[0].administrators = NULL;
    // An unknown name and a NULL name only have to be ignored; returning without a crash is the
    // whole check.
    update_qConfAdmins("missing", (char *)"x");
    update_qConfAdmins(NULL, (char *)"x");
}

TEST(QueueFile, LoadIndexRowsComeFromTheDynamicResources)
{
    Cleanup cleanup;
    // Thirteen is more than the default eleven, so idx13 is accepted only if the rows are built
    // from the table given by the caller.
    Cluster c(13);
    // 13 load-index rows and 154 of named keys: idx13 is a key, the static
    // resource listed first is not.
    QueueRead r = readQueues(section("QUEUE_NAME = q\nidx13 = 0.5\nlicence = 1\n"), 0, &c);
    ASSERT_NE(r.conf, nullptr);
    EXPECT_TRUE(has(r.log, "bad keyword licence")) << r.log;
    EXPECT_FALSE(has(r.log, "bad keyword idx13"));
    EXPECT_EQ(c.info.resTable, c.res) << "the caller's table is not changed";
    EXPECT_STREQ(c.res[0].name, "licence");
}

TEST(QueueFile, MissingArguments)
{
    Cluster c;
    Log log;
    // The document is NULL in all three calls, so the messages about the two other arguments
    // appear only if a NULL document does not end the checks before them.
    EXPECT_EQ(zuk_readqueue(NULL, NULL, 0, &c.shared, &c.cluster), nullptr);
    EXPECT_EQ(zukerrno, ZUKE_CONF_FATAL);
    EXPECT_EQ(zuk_readqueue(NULL, &c.info, 0, NULL, &c.cluster), nullptr);
    EXPECT_EQ(zuk_readqueue(NULL, &c.info, 0, &c.shared, &c.cluster), nullptr);
    EXPECT_TRUE(has(log.text(), "zuk_readqueue: lsinfo is Null"));
    EXPECT_TRUE(has(log.text(), "zuk_readqueue: sharedConf is Null"));
    EXPECT_TRUE(has(log.text(), "zuk_readqueue: conf is Null"));
}

TEST(QueueKeys, NumbersAndTheirRanges)
{
    Cleanup cleanup;
    // Each line is read in a queue of its own, so one warning can't hide another. The numbers are
    // mostly chosen at the edge of a range, such as 2147483646 and 2147483647 for PRIORITY. Zero
    // depends on the key: CORELIMIT and UJOB_LIMIT take it, FILELIMIT and DATALIMIT do not.
    struct Case {
        const char *line;
        const char *message;   // NULL: accepted
    } cases[] = {
        {"PRIORITY = 0", "Priority value <0> is not a positive integer between 1 and 2147483646; ignored"},
        {"PRIORITY = 2147483647", "Priority value <2147483647>"},
        {"PRIORITY = high", "Priority value <high>"},
        {"PRIORITY = 2147483646", NULL},
        {"NICE = 32767", "Nice value <32767> must be an integer; ignored"},
        {"NICE = -32766", NULL},
        {"UJOB_LIMIT = 0", NULL},
        {"UJOB_LIMIT = -1", "UJOB_LIMIT value <-1> is not an integer between 0 and 2147483646; ignored"},
        {"PJOB_LIMIT = 2.5", NULL},
        {"PJOB_LIMIT = -0.5", "PJOB_LIMIT value <-0.5> is not a positive float number between 0 and"},
        {"JOB_IDLE = 1", "JOB_IDLE value <1> is not a positive float between 0 and 1; ignored"},
        {"JOB_IDLE = 0.5", NULL},
        {"FILELIMIT = 0", "FILELIMIT value <0> is not an integer between 0 and 9223372036854775807; ignored"},
        {"CORELIMIT = 0", NULL},
        {"HJOB_LIMIT = 99999999999", "HJOB_LIMIT value <99999999999> is not an integer between 0 and"},
        {"DATALIMIT = 0", "Maximum value <0> of DATALIMIT is not an integer between 0 and 9223372036854775807"},
        {"TASKLIMIT = 2 4 3", "TASKLIMIT value <2 4 3> is not valid; ignored"},
        {"TASKLIMIT = 1 2 3 4", "TASKLIMIT has too many parameters"},
    };
    for (const Case &c : cases) {
        QueueRead r = readQueues(section(std::string("QUEUE_NAME = q\n") + c.line + "\n"));
        SCOPED_TRACE(c.line);
        // A refused value costs only its key; the queue itself has to remain.
        ASSERT_NE(queue(r, "q"), nullptr);
        if (c.message == NULL) {
            EXPECT_EQ(r.err, ZUKE_NO_ERROR) << r.log;
        } else {
            EXPECT_EQ(r.err, ZUKE_CONF_WARNING);
            EXPECT_TRUE(has(r.log, std::string("do_Queues: File ")) && has(r.log, c.message)) << r.log;
        }
    }
    // Good and bad keys are mixed in one section to show that the refused PRIORITY does not stop
    // the lines after it.
    QueueRead r = readQueues(section("QUEUE_NAME = q\nPRIORITY = 0\nNICE = -32766\nPJOB_LIMIT = 2.5\nJOB_IDLE = 0.5\n"
                                     "CORELIMIT = 0\nUJOB_LIMIT = 0\nPROCLIMIT = 4\n"));
    const struct queueInfoEnt *q = queue(r, "q");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->priority, 1);
    EXPECT_EQ(q->nice, -32766);
    EXPECT_FLOAT_EQ(q->procJobLimit, 2.5f);
    EXPECT_FLOAT_EQ(q->jobIdle, 0.5f);
    // A core limit of 0 is kept as a limit and is not taken for "not given", which would be
    // INT64_MAX.
    EXPECT_EQ(q->rLimits64[QLIMIT_CORE], 0);
    EXPECT_EQ(q->userJobLimit, 0);
    EXPECT_TRUE(has(r.log, "PROCLIMIT is obsolete, please use TASKLIMIT instead"));
    // PROCLIMIT is still read as a task limit when TASKLIMIT is absent. A single number is the
    // maximum, so 4 gives minimum 1, default 1 and maximum 4.
    EXPECT_EQ(q->taskLimitMin, 1);
    EXPECT_EQ(q->taskLimitDefault, 1);
    EXPECT_EQ(q->taskLimitMax, 4);

    // With both keys present TASKLIMIT wins, and PROCLIMIT is not even reported. Two numbers are
    // minimum and maximum, and the default follows the minimum: 2, 2 and 8.
    r = readQueues(section("QUEUE_NAME = q\nPROCLIMIT = 4\nTASKLIMIT = 2 8\n"));
    q = queue(r, "q");
    ASSERT_NE(q, nullptr);
    EXPECT_FALSE(has(r.log, "PROCLIMIT is obsolete"));
    EXPECT_EQ(q->taskLimitMin, 2);
    EXPECT_EQ(q->taskLimitDefault, 2);
    EXPECT_EQ(q->taskLimitMax, 8);
}

TEST(QueueKeys, CpuAndRunLimits)
{
    Cleanup cleanup;
    Cluster c;
    // Remembered so that the end of the test can tell whether the user configuration was already
    // there or was made here.
    struct UserConf *savedUsers = uConf;
    // A host of CPU factor 2.0 in the host configuration.
    ASSERT_EQ(handleHostMem(), 0);
    struct batchHostInfo h;
    memset(&h, 0, sizeof h);
    initHostInfo(&h);
    h.host = (char *)"hostA";
    h.cpuFactor = 2.0f;
    ASSERT_EQ(addHost(&h, NULL, 1), 1);
    if (uConf == NULL) {
        ASSERT_EQ(setDefaultUser(), 0);
    }

    // With option 4 the limit is scaled by the host's CPU factor: 10 minutes are 600 seconds,
    // times 2.0 gives 1200.
    QueueRead r = readQueues(section("QUEUE_NAME = q\nCPULIMIT = 10/hostA\n"), 4, &c);
    const struct queueInfoEnt *q = queue(r, "q");
    ASSERT_NE(q, nullptr) << r.log;
    EXPECT_EQ(q->rLimits64[QLIMIT_CPU], 1200);
    EXPECT_STREQ(q->cpuLimitHostSpec, "hostA");

    // The host specification of the first word serves the others too. The CPU maximum 2:30 is 150
    // minutes, 9000 seconds, times 4 gives 36000. RUNLIMIT has a default of 1200 above its maximum
    // of 600, so the default drops to 600, and both are then scaled to 2400.
    r = readQueues(section("QUEUE_NAME = q\nCPULIMIT = 1/fast 2:30\nRUNLIMIT = 20 10\nESTIMATED_RUNTIME = 10 20\n"), 4, &c);
    q = queue(r, "q");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->defLimits64[QLIMIT_CPU], 240) << "the model's factor 4";
    EXPECT_EQ(q->rLimits64[QLIMIT_CPU], 36000);
    EXPECT_EQ(q->defLimits64[QLIMIT_RUN], 2400);
    EXPECT_EQ(q->rLimits64[QLIMIT_RUN], 2400);
    EXPECT_EQ(q->estimatedRuntime, 600) << "checked, not scaled";
    // The message shows 1200 and 600, the unscaled seconds, so the two limits are compared before
    // the CPU factor is applied.
    EXPECT_TRUE(has(r.log, "The default RUNLIMIT 1200 should not be greater than the max RUNLIMIT 600; ignoring the "
                           "default RUNLIMIT and using max RUNLIMIT also as default RUNLIMIT"));
    EXPECT_TRUE(has(r.log, "ESTIMATED_RUNTIME for queue has extra parameters: 20; These parameters will be ignored."));

    // With option 8 no factor is applied. The default of 1200 seconds is still cut to the maximum,
    // so both end at 600.
    r = readQueues(section("QUEUE_NAME = q\nCPULIMIT = 20 10\n"), 8, &c);
    q = queue(r, "q");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->defLimits64[QLIMIT_CPU], 600) << "left as written";
    EXPECT_EQ(q->rLimits64[QLIMIT_CPU], 600);
    EXPECT_TRUE(has(r.log, "The default CPULIMIT 1200 should not be greater than the max CPULIMIT 600"));

    // No CPU-factor host found: the limits are cleared.
    r = readQueues(section("QUEUE_NAME = q\nCPULIMIT = 10\nRUNLIMIT = 10\n"), 4, &c);
    q = queue(r, "q");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->rLimits64[QLIMIT_CPU], INT64_MAX);
    EXPECT_EQ(q->rLimits64[QLIMIT_RUN], INT64_MAX);
    // The fastest host when asked for: hostA.
    r = readQueues(section("QUEUE_NAME = q\nCPULIMIT = 10\n"), 5, &c);
    q = queue(r, "q");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->rLimits64[QLIMIT_CPU], 1200);
    EXPECT_STREQ(q->cpuLimitHostSpec, "hostA");

    r = readQueues(section("QUEUE_NAME = q\nCPULIMIT = 10/nohost\nDEFAULT_HOST_SPEC = nomodel\n"), 4, &c);
    EXPECT_TRUE(has(r.log, "Invalid value <nomodel> for DEFAULT_HOST_SPEC; ignored"));
    EXPECT_TRUE(has(r.log, "Invalid host_spec <nohost>; ignored"));
    // The host table is emptied and set up again, so that hostA is not seen by later tests.
    freeWorkHost(1);
    ASSERT_EQ(handleHostMem(), 0);
    if (savedUsers == NULL)
        handleUserMem();
}

TEST(QueueValues, LimitWords)
{
    int limit = 0;
    char *spec = NULL;
    // A bad number is reported through the limit, which becomes -1, while the call still returns
    // 0. The highest value is 35791394 minutes because 35791394 * 60 = 2147483640 still fits in an
    // int, and one more minute gives 2147483700, which does not.
    struct Case {
        const char *text;
        int seconds;
        const char *spec;
    } cases[] = {{"90", 5400, NULL}, {"1:30", 5400, NULL}, {"30/hostA", 1800, "hostA"}, {"0", 0, NULL},
                 {"35791395", -1, NULL}, {"1:x", -1, NULL}, {"35791394:0", -1, NULL}};
    Log log;
    int line = 7;
    for (const Case &c : cases) {
        // The parser takes a char * and so gets a writable copy instead of the literal.
        char buf[64];
        snprintf(buf, sizeof buf, "%s", c.text);
        EXPECT_EQ(parseLimitAndSpec(buf, &limit, &spec, NULL, "CPULIMIT", "f", &line, "do_Queues"), 0);
        EXPECT_EQ(limit, c.seconds) << c.text;
        // The word after "30/hostA" has no host and must give NULL, so a host from an earlier word
        // must not stay in spec.
        EXPECT_STREQ(spec, c.spec) << c.text;
    }
    free(spec);
    spec = NULL;
    EXPECT_TRUE(has(log.text(), "do_Queues: File f in section Queue at line 7: Value <35791395> of CPULIMIT is not an "
                                "integer between 0 and 35791394; ignored."));
    // Passing "hostA" stands for a host given by an earlier limit. The first one wins: hostB is
    // reported and spec stays NULL.
    char two[] = "30/hostB";
    parseLimitAndSpec(two, &limit, &spec, "hostA", "RUNLIMIT", "f", &line, "do_Queues");
    EXPECT_EQ(spec, nullptr);
    EXPECT_TRUE(has(log.text(), "host_spec for RUNLIMIT is multiply defined; ignoring <hostB> and retaining last "
                                "host_spec <hostA>"));
    // Only a missing text makes the call itself fail with -1, unlike the bad numbers above.
    EXPECT_EQ(parseLimitAndSpec(NULL, &limit, &spec, NULL, "CPULIMIT", "f", &line, "x"), -1);

    // A number without a unit means hours, so "2" and "2h" are both 7200. Units have to be lower
    // case and directly after the number; trailing blanks are allowed. Zero and NULL give no
    // limit, like any text that does not parse.
    struct {
        const char *text;
        int seconds;
    } grace[] = {{"2", 7200}, {"2h", 7200}, {"90m", 5400}, {"45s", 45}, {"5h  ", 18000},
                 {"0", ZUK_NO_LIMIT}, {"2H", ZUK_NO_LIMIT}, {"5 h", ZUK_NO_LIMIT}, {NULL, ZUK_NO_LIMIT}};
    for (auto &g : grace)
        EXPECT_EQ(getGraceTimeVal(g.text), g.seconds) << (g.text != NULL ? g.text : "NULL");
}

TEST(QueueValues, UnitsAndJobSizes)
{
    Cleanup cleanup;
    int savedUnit = unifiedUnit;
    // With MB as the unit, 2G and 4G are stored as 2048 and 4096. The setting is process-wide and
    // is restored straight after the read, before an ASSERT can leave the test.
    unifiedUnit = 2;   // MB
    QueueRead r = readQueues(section("QUEUE_NAME = q\nMEMLIMIT = 2G 4G\nFILELIMIT = 1M\n"));
    unifiedUnit = savedUnit;
    const struct queueInfoEnt *q = queue(r, "q");
    ASSERT_NE(q, nullptr) << r.log;
    EXPECT_EQ(q->defLimits64[QLIMIT_MEM], 2048);
    EXPECT_EQ(q->rLimits64[QLIMIT_MEM], 4096);
    EXPECT_EQ(q->rLimits64[QLIMIT_FILE], 1024) << "FILELIMIT always in KB";

    // The first size is the default and the list is then sorted: "4 2 8" is stored as 2, 4, 8 with
    // default 4. The task limits are filled from it, with the smallest size as minimum and the
    // largest as maximum.
    r = readQueues(section("QUEUE_NAME = q\nJOB_SIZE_LIST = 4 2 8\nHOSTLIMIT_PER_JOB = 4 # comment\n"));
    q = queue(r, "q");
    ASSERT_NE(q, nullptr);
    ASSERT_EQ(q->numJobSizes, 3);
    EXPECT_EQ(q->jobSizeList[0], 2);
    EXPECT_EQ(q->jobSizeList[1], 4);
    EXPECT_EQ(q->jobSizeList[2], 8);
    EXPECT_EQ(q->taskLimitDefault, 4);
    EXPECT_EQ(q->taskLimitMin, 2);
    EXPECT_EQ(q->taskLimitMax, 8);
    EXPECT_EQ(q->hostLimitPerJob, 4);
    EXPECT_EQ(r.err, ZUKE_NO_ERROR) << r.log;

    // The job sizes win over TASKLIMIT: the default changes from 4 to 8, the first size listed.
    // The repeated 4 is dropped, which leaves three sizes.
    r = readQueues(section("QUEUE_NAME = q\nTASKLIMIT = 2 4 8\nJOB_SIZE_LIST = 8 2 4 4\nHOSTLIMIT_PER_JOB = 4 5\n"));
    q = queue(r, "q");
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(has(r.log, "JOB_SIZE_LIST overrides TASKLIMIT to minimum=2, default=8, maximum=8")) << r.log;
    EXPECT_TRUE(has(r.log, "JOB_SIZE_LIST contains duplicate values; ignoring duplicates"));
    EXPECT_EQ(q->numJobSizes, 3);
    EXPECT_TRUE(has(r.log, "HOSTLIMIT_PER_JOB has too many parameters"));
    // A second number makes the whole value invalid; the first one is not used in its place.
    EXPECT_EQ(q->hostLimitPerJob, ZUK_NO_LIMIT);

    // One size out of range discards the whole list, including the valid 2 before it.
    r = readQueues(section("QUEUE_NAME = q\nJOB_SIZE_LIST = 2 0\n"));
    EXPECT_TRUE(has(r.log, "JOB_SIZE_LIST value <0> is out of range of [1-2147483646]; ignored"));
    EXPECT_EQ(queue(r, "q")->numJobSizes, 0);

    // The order starts at -2, the value of a fresh record, so the 2 must come from the parser. The
    // keyword is case-sensitive, and only one may be given.
    int order = -2;
    EXPECT_EQ(parseGD_HostDefragOrderBy("GD_HOST_DEFRAG_ORDER_BY", "freemem", 0, &order, "f", NULL, "x"), 0);
    EXPECT_EQ(order, 2);
    EXPECT_EQ(parseGD_HostDefragOrderBy("GD_HOST_DEFRAG_ORDER_BY", "FREEMEM", 0, &order, "f", NULL, "x"), -1);
    EXPECT_EQ(parseGD_HostDefragOrderBy("GD_HOST_DEFRAG_ORDER_BY", "freemem vmsize", 0, &order, "f", NULL, "x"), -1);
}

TEST(QueueValues, NoMemoryForTheJobSizesFailsTheRead)
{
    Cleanup cleanup;
    TempDir dir;
    std::string file = dir.write("zuk.queues", section("QUEUE_NAME = q\nJOB_SIZE_LIST = 4 2 8\n"));
    Cluster c;
    // Declared outside the lambda so that it collects the outcome over all its runs.
    bool failedRead = false;
    allocfail::eachFailure(
        [&] {
            struct condConf *doc;
            {
                // Loading the document is shielded here, and releasing it below, so that the read
                // itself is the part tested. The inner block ends the pause before zuk_readqueue
                // is called.
                allocfail::Paused paused;
                doc = zo_getconf(file.c_str());
            }
            LogCapture log;
            struct queueConf *conf = zuk_readqueue(doc, &c.info, 0, &c.shared, &c.cluster);
            // A run may also succeed, so NULL is not required each time. When it does come back,
            // it has to carry the fatal error number.
            if (conf == NULL) {
                EXPECT_EQ(zukerrno, ZUKE_CONF_FATAL);
                failedRead = true;
            }
            allocfail::Paused paused;
            zo_freeconf(doc);
        },
        [&](long) {});
    // At least one run has to fail the read; otherwise a failed allocation would be passing
    // unnoticed.
    EXPECT_TRUE(failedRead);
}

TEST(QueueValues, WarningActionsAndYesNoBits)
{
    struct queueInfoEnt q;
    memset(&q, 0, sizeof q);
    initQueueInfo(&q);
    int line = 3;
    Log log;
    EXPECT_EQ(parseWarnActCmd(&q, "FOO", "f", &line, "in section Queue ending"), -1);
    EXPECT_TRUE(has(log.text(), "parseWarnActCmd: File f in section Queue at line 3: Value <FOO> of JOB_WARN_ACTION is "
                                "an invalid signal; ignored."));
    // A signal may be a name with or without SIG, or a number, and is stored as it was written.
    for (const char *ok : {"USR1", "SIGUSR1", "10"}) {
        EXPECT_EQ(parseWarnActCmd(&q, ok, "f", &line, ""), 0);
        EXPECT_STREQ(q.jobWarningAction, ok);
    }
    // CHKPNT is the exception to that: it is stored under the name SIG_CHKPNT.
    EXPECT_EQ(parseWarnActCmd(&q, "CHKPNT", "f", &line, ""), 0);
    EXPECT_STREQ(q.jobWarningAction, "SIG_CHKPNT");
    // The period is given in minutes or hours:minutes and kept in seconds: 2 gives 120, and 1:30
    // is 90 minutes or 5400.
    EXPECT_EQ(parseQueueWarnPeriod(&q, "2", "f", &line, ""), 0);
    EXPECT_EQ(q.jobWarningTimePeriod, 120);
    EXPECT_EQ(parseQueueWarnPeriod(&q, "1:30", "f", &line, ""), 0);
    EXPECT_EQ(q.jobWarningTimePeriod, 5400);
    // A bad period does not keep the 5400 set just before; it resets the field to -1.
    for (const char *bad : {"0", "abc"}) {
        EXPECT_EQ(parseQueueWarnPeriod(&q, bad, "f", &line, ""), -1);
        EXPECT_EQ(q.jobWarningTimePeriod, -1);
    }
    EXPECT_TRUE(has(log.text(), "Value <abc> of JOB_WARN_TIME_PERIOD can't be converted to a positive integer between "
                                "1 and 35791394; ignored."));

    struct keymap row = {"BACKFILL", (char *)"Yes", 0};
    addBinaryAttributes("f", &line, &q, &row, QUEUE_ATTR_BACKFILL, "BACKFILL");
    EXPECT_TRUE(q.attribFlags & QUEUE_ATTR_BACKFILL);
    // The bit is still set from the "Yes" above, so this shows that an unknown word clears it and
    // does not merely leave it alone.
    row.value = (char *)"maybe";
    addBinaryAttributes("f", &line, &q, &row, QUEUE_ATTR_BACKFILL, "BACKFILL");
    EXPECT_FALSE(q.attribFlags & QUEUE_ATTR_BACKFILL);
    EXPECT_TRUE(has(log.text(), "addBinaryAttributes: File f in section Queue ending at line 3: BACKFILL value <maybe> "
                                "is not one of 'Y', 'y', 'n' or 'N'; ignored"));
    row = {"SLA_GUARANTEES_IGNORE", (char *)"yes", 0};
    // Unlike addBinaryAttributes, which works on attribFlags, this call sets its bit in
    // attribFlags3.
    addBinaryAttributes2("f", &line, &q, &row, QUEUE_ATTR3_SLA_GUARANTEES_IGNORE, "SLA_GUARANTEES_IGNORE");
    EXPECT_TRUE(q.attribFlags3 & QUEUE_ATTR3_SLA_GUARANTEES_IGNORE);
    // Both bits are set by hand. For an NQS queue the key is refused before its value counts, so
    // even "n" can't clear BACKFILL.
    q.attribFlags |= QUEUE_ATTR_NQS | QUEUE_ATTR_BACKFILL;
    row = {"BACKFILL", (char *)"n", 0};
    addBinaryAttributes("f", &line, &q, &row, QUEUE_ATTR_BACKFILL, "BACKFILL");
    EXPECT_TRUE(q.attribFlags & QUEUE_ATTR_BACKFILL) << "an NQS queue keeps the bit";
    EXPECT_TRUE(has(log.text(), "BACKFILL cannot be specified for an NQS queue; ignored"));
    freeQueueInfo(&q);
}

TEST(QueueValues, RemoteDestinations)
{
    // The local cluster's name is asked of the load-information daemon,
    // which leaves the library's set-up state behind: a process of its own.
    testsupport::expectInChild([] {
        Cluster c;
        struct sharedConf *saved = sConf;
        // parseRemoteQ gets no cluster list as an argument and looks the names up through sConf.
        // The old pointer is restored at the end because c is local.
        sConf = &c.shared;
        struct queueInfoEnt q;
        memset(&q, 0, sizeof q);
        initQueueInfo(&q);
        // The name has to be on the heap, since freeQueueInfo releases it. It also serves as the
        // queue name for a destination that gives only a cluster.
        q.queueName = strdup("local");
        Log log;
        // The last argument is 1 for sending, which allows a preference such as +2 after the
        // cluster. Each entry of the result ends with a blank, and the caller frees the list.
        char *list = parseRemoteQ(&q, "q@clusterB+2", "f", 4, " in section Queue ending", 1, 1);
        EXPECT_STREQ(list, "q@clusterB+2 ");
        free(list);
        // Three cases in one list: the bare cluster becomes local@clusterB, the preference +x is
        // no number and is dropped, and the last word is kept as it is.
        list = parseRemoteQ(&q, "clusterB q@clusterB+x q@clusterB", "f", 4, " in section Queue ending", 1, 1);
        EXPECT_STREQ(list, "local@clusterB q@clusterB ");
        EXPECT_TRUE(has(log.text(), "Cluster <clusterB+x> is specified with bad cluster preference expression; ignored"));
        free(list);
        // With 0 as the last argument "+2" is taken as part of the cluster name, which is then
        // unknown. No destination is left, so the result is NULL and not an empty text.
        list = parseRemoteQ(&q, "q@clusterB+2", "f", 4, " in section Queue ending", 1, 0);
        EXPECT_EQ(list, nullptr) << "no preference when receiving";
        EXPECT_TRUE(has(log.text(), "clusterB+2 is not a recognized cluster name"));
        EXPECT_TRUE(has(log.text(), "No valid remote queues <q@clusterB+2>"));
        list = parseRemoteQ(&q, "q@clusterB q@clusterB", "f", 4, " in section Queue ending", 1, 1);
        EXPECT_STREQ(list, "q@clusterB ");
        EXPECT_TRUE(has(log.text(), "queue <q@clusterB> is multiply defined in SNDJOBS_TO string. Ignored."));
        free(list);
        // The word allclusters is replaced by one entry for each name in sConf, in the order of
        // that table.
        list = parseRemoteQ(&q, "q@allclusters", "f", 4, "", 2, 1);
        EXPECT_STREQ(list, "q@clusterA q@clusterB ");
        free(list);

        // The official name of a destination host, as the resolver gives it.
        std::string official;
        // The name is looked up at run time because localhost may resolve to a different official
        // name from one machine to the next.
        FILE *p = popen("getent hosts localhost | awk '{print $2; exit}'", "r");
        ASSERT_NE(p, nullptr);
        char buf[256] = "";
        if (fgets(buf, sizeof buf, p) != NULL)
            official.assign(buf, strcspn(buf, "\n"));
        pclose(p);
        ASSERT_FALSE(official.empty());
        int line = 9;
        // Only the first of the three words has both a queue and a host. The bad ones are reported
        // and left out, and the stored name is the official one, not the word as written.
        EXPECT_EQ(parseNqsQueues(&q, "q1@localhost q1@ @localhost", "f", &line), 1);
        EXPECT_EQ(std::string(q.nqsQueues), "q1@" + official + " ");
        EXPECT_TRUE(q.attribFlags & QUEUE_ATTR_NQS);
        EXPECT_TRUE(has(log.text(), "Bad destination word definition <q1@>; ignored"));
        EXPECT_TRUE(has(log.text(), "Bad destination word definition <@localhost>; ignored"));
        // The host part is 300 characters long, to check that an overlong word is refused with 0.
        std::string longWord = "q@" + std::string(300, 'h');
        EXPECT_EQ(parseNqsQueues(&q, longWord.c_str(), "f", &line), 0);
        freeQueueInfo(&q);
        sConf = saved;
    });
}

// A destination in the local cluster, as the load-information daemon
// names it, is refused; the others stay.
TEST(QueueValues, LocalClusterIsNoDestination)
{
    testsupport::expectInChild([] {
        transport::Conf conf("");
        // The fixture answers in the daemon's place, so the test decides which cluster is the
        // local one. It has to be filled in before conf.start.
        peers::VornFixture f;
        f.masterName = "127.0.0.1";
        f.clusterName = "clusterA";
        f.clusters = {"clusterA"};
        conf.start(&f);
        // Checked first, because without an answer about the local cluster the refusal below could
        // not happen.
        ASSERT_STREQ(zo_getclustername(), "clusterA");
        Cluster c;
        struct sharedConf *saved = sConf;
        sConf = &c.shared;
        struct queueInfoEnt q;
        memset(&q, 0, sizeof q);
        initQueueInfo(&q);
        q.queueName = strdup("local");
        Log log;
        char *list = parseRemoteQ(&q, "q@clusterA q@clusterB", "f", 4, " in section Queue ending", 1, 1);
        EXPECT_STREQ(list, "q@clusterB ");
        EXPECT_TRUE(has(log.text(), "Not valid. clusterA is local cluster; ignored.")) << log.text();
        // A list is returned and the warning is still raised, so a caller can't judge by the
        // result alone.
        EXPECT_EQ(zukerrno, ZUKE_CONF_WARNING);
        free(list);
        freeQueueInfo(&q);
        sConf = saved;
    });
}

TEST(QueueFile, NqsQueuesAreCounted)
{
    Cleanup cleanup;
    // Both globals are changed below and later reads in this process use them, so they are
    // restored at the end.
    int savedMax = maxNqsQueues, savedCount = numNqsQueues;
    // With a maximum of 0 a queue that names NQS destinations is dropped as a whole, not just its
    // NQS_QUEUES key.
    maxNqsQueues = 0;
    QueueRead r = readQueues(section("QUEUE_NAME = n\nNQS_QUEUES = q1@localhost\n"));
    EXPECT_TRUE(has(r.log, "No nqs queue is allowed. Queue n will be ignored."));
    EXPECT_EQ(queue(r, "n"), nullptr);
    maxNqsQueues = 1;
    numNqsQueues = 0;
    // Queue n takes the only place and m is refused. The keys that do not suit an NQS queue are
    // ignored with a message, but n itself is kept.
    r = readQueues(section("QUEUE_NAME = n\nNQS_QUEUES = q1@localhost\nPJOB_LIMIT = 2\nRUN_WINDOW = 8:00-18:00\n"
                           "RUNLIMIT = 10\n") +
                   section("QUEUE_NAME = m\nNQS_QUEUES = q2@localhost\n"));
    ASSERT_NE(queue(r, "n"), nullptr);
    EXPECT_TRUE(has(r.log, "PJOB_LIMIT cannot be specified for an NQS queue; ignored"));
    EXPECT_TRUE(has(r.log, "RUN_WINDOW cannot be specified for an NQS queue; ignored"));
    EXPECT_EQ(queue(r, "m"), nullptr);
    EXPECT_TRUE(has(r.log, "The maximal number of allowed nqs queue is reached. Nqs queue m will be ignored.(MAX:1 "
                           "Exist:1 Queue:1)"));
    EXPECT_EQ(numNqsQueues, 1) << "the reader never resets the count";
    maxNqsQueues = savedMax;
    numNqsQueues = savedCount;
}

TEST(QueueFile, PreemptionTextsAreNormalised)
{
    Cleanup cleanup;
    // The queue that preempts has the higher priority, 20 against 10.
    QueueRead r = readQueues(section("QUEUE_NAME = low\nPRIORITY = 10\n") + section("QUEUE_NAME = high\nPRIORITY = 20\n"));
    ASSERT_EQ(r.conf->numQueues, 2);
    struct queueInfoEnt *high = zuk_getQueueData("high");
    ASSERT_NE(high, nullptr);
    Log log;
    // The text is put into the working record by hand, so that checkPreemptQueues is tested apart
    // from the file reader. It has to be allocated, because the check replaces or releases it.
    high->preemption = strdup("PREEMPTIVE[low]");
    EXPECT_EQ(checkPreemptQueues(high), 0);
    // The text is rebuilt from the queues that were accepted, each followed by a blank, hence the
    // one at the end.
    EXPECT_STREQ(high->preemption, "PREEMPTIVE[low] ");
    EXPECT_TRUE(high->attribFlags & QUEUE_ATTR_PREEMPTIVE);
    free(high->preemption);
    high->preemption = strdup("XPREEMPTIVE");
    // An invalid text is not an error of the call: it returns 0 and removes the text, so callers
    // have to look at preemption itself.
    EXPECT_EQ(checkPreemptQueues(high), 0);
    EXPECT_EQ(high->preemption, nullptr);
    EXPECT_TRUE(has(log.text(), "checkPreemptQueues: Invalid keyword <PREEMPTIVE> specified in <XPREEMPTIVE> for "
                                "PREEMPTION in queue <high>"));
    high->preemption = strdup("nothing");
    EXPECT_EQ(checkPreemptQueues(high), 0);
    EXPECT_EQ(high->preemption, nullptr);
    EXPECT_TRUE(has(log.text(), "No Valid options specified in <nothing> for PREEMPTION in queue <high>; ignored"));
}

TEST(QueueValues, AbsolutePriorityFactors)
{
    struct queueInfoEnt q;
    memset(&q, 0, sizeof q);
    initQueueInfo(&q);
    int line = 12;
    Log log;
    // The values are arrays and not literals because the parser takes a char *. MEM gets weight 10
    // and a grace period of 10 minutes, which is 600 seconds; the limit is not given and becomes
    // 1000000.
    char v1[] = "WEIGHT[[MEM, 10]] GRACE_PERIOD[[MEM, 10m]]";
    ASSERT_EQ(parseAbsPriority(&q, v1, "f", &line, "in section Queue ending"), 0);
    ASSERT_EQ(q.numApsFactors, 1);
    EXPECT_STREQ(q.apsFactors[0].name, "MEM");
    EXPECT_FLOAT_EQ(q.apsFactors[0].weight, 10.0f);
    EXPECT_FLOAT_EQ(q.apsFactors[0].limit, 1000000.0f);
    EXPECT_EQ(q.apsFactors[0].gracePeriod, 600);

    // A second WEIGHT group makes the whole value invalid. The factors from v1 stay in the record,
    // so a refusal leaves no half-changed state.
    char v2[] = "WEIGHT[[MEM, 10]] WEIGHT[[SWAP, 1]]";
    EXPECT_EQ(parseAbsPriority(&q, v2, "f", &line, "in section Queue ending"), -1);
    EXPECT_TRUE(has(log.text(), "Only one instance of WEIGHT/LIMIT/GRACE_PERIOD is allowed in APS_PRIORITY line."));
    EXPECT_EQ(q.numApsFactors, 1) << "a refused value keeps what was there";
    // A limit needs a weight for the same resource in the same value; the MEM weight still stored
    // from v1 does not count.
    char v3[] = "LIMIT[[MEM, 100]]";
    EXPECT_EQ(parseAbsPriority(&q, v3, "f", &line, "in section Queue ending"), -1);
    EXPECT_TRUE(has(log.text(), "There is no WEIGHT Factor defined for the resource MEM; Ignoring."));
    // Here single entries are dropped and the rest is kept: the second MEM is a repeat, SWAP has
    // weight 0 and NOPE is unknown. MEM with its first weight, 10, is all that remains.
    char v4[] = "WEIGHT[[MEM, 10] [MEM, 20] [SWAP, 0] [NOPE, 1]]";
    ASSERT_EQ(parseAbsPriority(&q, v4, "f", &line, "in section Queue ending"), 0);
    ASSERT_EQ(q.numApsFactors, 1);
    EXPECT_FLOAT_EQ(q.apsFactors[0].weight, 10.0f);
    EXPECT_TRUE(has(log.text(), "Factor <MEM> cannot be specified more than once"));
    EXPECT_TRUE(has(log.text(), "The WEIGHT of an APS factor must be non-zero"));
    EXPECT_TRUE(has(log.text(), "Invalid factor value <NOPE>, ignored"));
    // Two brackets are opened and one is closed, so the value is refused before any factor is
    // used.
    char v5[] = "WEIGHT[[MEM, 10]";
    EXPECT_EQ(parseAbsPriority(&q, v5, "f", &line, "in section Queue ending"), -1);
    EXPECT_TRUE(has(log.text(), "'[' or ']' is missing. Ignoring APS_PRIORITY"));
    freeQueueInfo(&q);

    // count is the number of KEY[value] sections expected and matters only for the text that
    // parses; the others are matched by their error text.
    struct {
        const char *text;
        const char *error;   // NULL: parsed
        int count;
    } exprs[] = {{"BASE[60] INCREMENT[30]", NULL, 2},
                 {"A[1] B", "characters appear after the final ']'", 0},
                 {"A[[1]]", "mismatching brackets", 0},
                 {"[1]", "expression contains a section without a key", 0},
                 {"none", "no section found", 0}};
    for (auto &e : exprs) {
        KVPairs *pairs = NULL;
        const char *error = NULL;
        int rc = parseConfigExpression(e.text, &pairs, &error);
        SCOPED_TRACE(e.text);
        if (e.error == NULL) {
            ASSERT_EQ(rc, 0);
            EXPECT_EQ(pairs->count, e.count);
            // The blank between the two sections does not become part of the second key.
            EXPECT_STREQ(pairs->pairs[1].key, "INCREMENT");
            EXPECT_STREQ(pairs->pairs[1].value, "30");
            // freeKVPairs releases only what the structure holds, so the structure itself is freed
            // separately.
            freeKVPairs(pairs);
            free(pairs);
        } else {
            EXPECT_EQ(rc, -1);
            EXPECT_STREQ(error, e.error);
        }
    }
}

TEST(QueueKeys, HostLists)
{
    Cleanup cleanup;
    // The table is set up with exactly two hosts, so that "all ~hostA" can only come out as hostB.
    ASSERT_EQ(handleHostMem(), 0);
    for (const char *name : {"hostA", "hostB"}) {
        struct batchHostInfo h;
        memset(&h, 0, sizeof h);
        initHostInfo(&h);
        h.host = (char *)name;
        ASSERT_EQ(addHost(&h, NULL, 1), 1);
    }
    // Each queue shows one rule. HOSTS = none is allowed only with SNDJOBS_TO, so remote stays and
    // lost is dropped; fwd is dropped because FWD_USERS needs SNDJOBS_TO as well.
    QueueRead r = readQueues(section("QUEUE_NAME = ex\nHOSTS = all ~hostA\n") +
                             section("QUEUE_NAME = remote\nHOSTS = none\nSNDJOBS_TO = q@clusterB\n") +
                             section("QUEUE_NAME = lost\nHOSTS = none\n") +
                             section("QUEUE_NAME = fwd\nFWD_USERS = u1\n"));
    // The exclusion is resolved against the host table before the list
    // check (which asks the host configuration's own names).
    EXPECT_TRUE(has(r.log, "resolveBatchNegHosts: for do_Queues the string is 'all ~hostA'")) << r.log;
    EXPECT_TRUE(has(r.log, "resolveBatchNegHosts: for do_Queues the string is replaced with 'hostB'"));
    const struct queueInfoEnt *q;
    q = queue(r, "remote");
    ASSERT_NE(q, nullptr) << r.log;
    // Only the presence of the word is checked, not the exact text of the stored list.
    EXPECT_NE(strstr(q->hostList, "none"), nullptr);
    EXPECT_EQ(queue(r, "lost"), nullptr);
    EXPECT_TRUE(has(r.log, "\"none\" specified but the queue does not have any SNDJOBS_TO specification, queue ignored"));
    EXPECT_EQ(queue(r, "fwd"), nullptr);
    EXPECT_TRUE(has(r.log, "\"FWD_USERS\" specified but the queue does not have any SNDJOBS_TO specification, queue "
                           "ignored"));
    // The two hosts are removed again, so that a later test does not resolve "all" to them.
    freeWorkHost(1);
    ASSERT_EQ(handleHostMem(), 0);
}

TEST(QueueFile, DefaultHostsFromTheClusterFile)
{
    // With options and no host configuration, the cluster's hosts become
    // batch hosts with their models' CPU factors; hConf is made once per
    // process, so this runs in a process of its own.
    testsupport::expectInChild([] {
        Cluster c;
        // The first host has a model the cluster knows, the second one it does not. Both have to
        // become batch hosts; an unknown model must not drop the host.
        struct hostInfo clusterHosts[2] = {};
        snprintf(clusterHosts[0].hostName, sizeof clusterHosts[0].hostName, "%s", "fastHost");
        clusterHosts[0].hostModel = (char *)"fast";
        snprintf(clusterHosts[1].hostName, sizeof clusterHosts[1].hostName, "%s", "plainHost");
        clusterHosts[1].hostModel = (char *)"unknownModel";
        c.cluster.numHosts = 2;
        c.cluster.hosts = clusterHosts;
        // A NULL host configuration is what makes the reader build one from the cluster's hosts.
        hConf = NULL;
        if (uConf == NULL) {
            ASSERT_EQ(setDefaultUser(), 0);
        }
        // Option 4 asks for scaling, and fastHost can be found only if the hosts were made before
        // the limit is read. 10 minutes are 600 seconds, times the factor 4 gives 2400.
        QueueRead r = readQueues(section("QUEUE_NAME = q\nCPULIMIT = 10/fastHost\n"), 4, &c);
        EXPECT_TRUE(has(r.log, "zuk_readqueue: hConf is Null")) << r.log;
        ASSERT_NE(hConf, nullptr);
        struct batchHostInfo *fast = getHostData("fastHost");
        ASSERT_NE(fast, nullptr);
        EXPECT_FLOAT_EQ(fast->cpuFactor, 4.0f);
        EXPECT_NE(getHostData("plainHost"), nullptr);
        const struct queueInfoEnt *q = queue(r, "q");
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->rLimits64[QLIMIT_CPU], 2400) << "the host's factor, from its model";
    });
}
