// The batch configuration files read in order (parameters, users, hosts,
// queues) from sample files that use every key group of a Queue section:
// each queue record's fields against the expected values, and the block
// reader's key values against a reader of its own written from the
// documented syntax (tests/data/queuefiles/queues_reader.py).
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lib.conf.h"
#include "params_read.h"
#include "queue_read.h"
#include "test_support.h"
#include "zo.h"
#include "zuk.conf.h"
#include "zuk.h"

using testsupport::LogCapture;

namespace {

// The trailing slash lets a bare file name be appended. TEST_DATA_DIR has to be a string literal,
// since it is joined to the rest by literal concatenation.
const std::string data = TEST_DATA_DIR "/queuefiles/";

// A document that can't be read is recorded as a failure but still returned as NULL, because an
// ASSERT can't be used in a function that returns a value. Callers check the pointer or the read
// that follows, and release the document with zo_freeconf.
struct condConf *open(const char *name)
{
    struct condConf *doc = zo_getconf((data + name).c_str());
    EXPECT_NE(doc, nullptr) << name;
    return doc;
}

// The fields of a queue record that differ from a fresh record's, one
// "name = value" line each, in record order; lists and pairs in full.
#define TEXTS(X)                                                                                                   \
    X(description) X(userList) X(hostList) X(hostsAsWritten) X(runWindows) X(cpuLimitHostSpec) X(dispatchWindows) \
    X(nqsQueues) X(userShares) X(defaultHostSpec) X(administrators) X(preExec) X(postExec) X(requeueEValues)       \
    X(resReq) X(sndJobsTo) X(rcvJobsFrom) X(resumeCond) X(stopCond) X(jobStarter) X(suspendActCmd)               \
    X(resumeActCmd) X(terminateActCmd) X(preemption) X(chkpntDir) X(fairshareQueues) X(defaultExtSched)           \
    X(mandatoryExtSched) X(slotPool) X(jobWarningAction) X(gkResReq) X(cpuReq) X(serviceInstancePreemption)       \
    X(queueGroup) X(exclusiveCuType) X(resRsvLimit) X(successExitValues) X(networkReq) X(hostPreExec)            \
    X(hostPostExec) X(gpuReq) X(ruvReq) X(fwdUsers)
// The order of names here is the order of the output lines, so moving one changes the text
// compared with queues.expected. The spelling matters too: INT_LINE picks hexadecimal from the
// name.
#define INTS(X)                                                                                                    \
    X(priority) X(nice) X(userJobLimit) X(attribFlags) X(attribFlags2) X(queueJobLimit) X(migThreshold)           \
    X(newJobSchedDelay) X(jobAcceptInterval) X(taskLimitMax) X(hostJobLimit) X(maxReserveTime) X(maxRschedTime)   \
    X(chkpntPeriod) X(importJobBacklog) X(chunkJobSize) X(taskLimitMin) X(taskLimitDefault) X(slotShare)          \
    X(jobUnderrun) X(jobOverrun) X(jobWarningTimePeriod) X(sliceJobLimit) X(lendBorrowFlags) X(maxCpuLend)        \
    X(hostReallocationWaitTime) X(jobSchedulingInterval) X(taskStopGracePeriod) X(minVelk) X(maxVelk)             \
    X(interruptibleBackfill) X(numApsFactors) X(maxJobPreempt) X(maxPreExecRetry) X(localMaxPreExecRetry)         \
    X(maxJobRequeue) X(usePamCreds) X(enableHistRunTime) X(runTimeDecay) X(maxSlotsInPool) X(usePriorityInPool)   \
    X(noPreemptInterval) X(maxTotalTimePreempt) X(attribFlags3) X(preemptDelay) X(absClusterPreference)           \
    X(importTaskBacklog) X(maxProtocolInstances) X(cpuFrequency) X(hostLimitPerJob) X(localMaxPreExecRetryAction) \
    X(gdHostDefragTimeout) X(gdHostDefragMinPendingTime) X(gdHostDefragMinMemsize) X(gdHostDefragOrderBy)         \
    X(chunkMaxWaitTime) X(allocReuseDurationMin) X(allocReuseDurationMax) X(pendTimeLimit)                        \
    X(eligiblePendTimeLimit) X(estimatedRuntime) X(flForwardDelay)
#define FLOATS(X)                                                                                                  \
    X(procJobLimit) X(jobIdle) X(runTimeFactor) X(cpuTimeFactor) X(runJobFactor) X(histHours)                      \
    X(committedRunTimeFactor) X(fairshareAdjustmentFactor) X(fwdPendJobFactor) X(fwdJobFactor)

// Turns one record into text by comparing it with a newly initialised one, so a field left at its
// default gives no line. The expected file therefore lists just what the sample file changed, and
// a changed default shows up as a difference.
std::string dump(const struct queueInfoEnt *q)
{
    // Defaults are not all zero, so the comparison needs a record filled by initQueueInfo. It is
    // zeroed first, as the other callers in these tests do.
    struct queueInfoEnt fresh;
    memset(&fresh, 0, sizeof fresh);
    initQueueInfo(&fresh);
    std::string out;
    char line[8192];
    // Formats into the shared buffer and appends the result to out. The queue name leads each
    // line, so that lines of different queues stay apart once the dumps are joined.
    auto add = [&](const char *name, const std::string &value) {
        snprintf(line, sizeof line, "%s.%s = %s\n", q->queueName, name, value.c_str());
        out += line;
    };
// Texts are tested against NULL and quoted, so an empty string given in the file prints as "" and
// differs from a key that was not given.
#define TEXT_LINE(f)                                                                                               \
    if (q->f != NULL)                                                                                              \
        add(#f, std::string("\"") + q->f + "\"");
// Fields with "Flags" in their name, such as attribFlags2 and lendBorrowFlags, print in
// hexadecimal so that single bits can be read; a value of 16 gives 0x10. The rest print as
// decimal.
#define INT_LINE(f)                                                                                                \
    if (q->f != fresh.f) {                                                                                         \
        char hex[32];                                                                                              \
        snprintf(hex, sizeof hex, strstr(#f, "Flags") != NULL ? "0x%x" : "%d", (int)q->f);                         \
        add(#f, hex);                                                                                              \
    }
// %g keeps six significant digits and drops trailing zeros, so 2.0 prints as 2. The expected file
// has to use the same form.
#define FLOAT_LINE(f)                                                                                              \
    if (q->f != fresh.f) {                                                                                         \
        char num[32];                                                                                              \
        snprintf(num, sizeof num, "%g", (double)q->f);                                                             \
        add(#f, num);                                                                                              \
    }
    TEXTS(TEXT_LINE)
    INTS(INT_LINE)
    FLOATS(FLOAT_LINE)
    for (int i = 0; i < ZUK_NRLIMITS; i++) {
        // The limits are 64-bit and go through std::to_string, not through the int cast of
        // INT_LINE. A limit of 0 is printed, because the default is INT64_MAX.
        if (q->rLimits64[i] != fresh.rLimits64[i])
            add(("rLimits64[" + std::to_string(i) + "]").c_str(), std::to_string(q->rLimits64[i]));
        if (q->defLimits64[i] != fresh.defLimits64[i])
            add(("defLimits64[" + std::to_string(i) + "]").c_str(), std::to_string(q->defLimits64[i]));
    }
    // The signal map is compared with 0 and not with the fresh record, so each entry that is not
    // zero is shown.
    for (int i = 0; i < ZUK_QINT_ARRAY_LEN; i++)
        if (q->sigMap[i] != 0)
            add(("sigMap[" + std::to_string(i) + "]").c_str(), std::to_string(q->sigMap[i]));
    // A threshold not given is the largest float of an index's direction.
    auto set = [](float v) { return v > -2147483648.0f && v < 2147483648.0f; };
    // A record without load thresholds has a NULL loadSched and gives no lines. loadStop is read
    // under the same check, so the two arrays have to be present together.
    for (int i = 0; i < q->numLoadIndices && q->loadSched != NULL; i++) {
        // An index is skipped only when both thresholds are unset. With one of them set, both are
        // printed and the unset one appears as its huge number. The bounds in set are strict, so
        // exactly 2147483648 counts as unset.
        if (!set(q->loadSched[i]) && !set(q->loadStop[i]))
            continue;
        snprintf(line, sizeof line, "%g/%g", (double)q->loadSched[i], (double)q->loadStop[i]);
        // Passing line to add is sound although add formats into the same buffer: the argument
        // becomes a std::string first, so the text is copied before it is overwritten.
        add(("loadSched/loadStop[" + std::to_string(i) + "]").c_str(), line);
    }
    // The sizes go on one line with single blanks between them, for example "2 4 8", in the order
    // the record holds them.
    std::string sizes;
    for (int i = 0; i < q->numJobSizes; i++)
        sizes += (i ? " " : "") + std::to_string(q->jobSizeList[i]);
    if (q->numJobSizes > 0)
        add("jobSizeList", sizes);
    // The key becomes part of the name, as in kvs.KEY, so each pair has its own line in the order
    // it is stored.
    for (int i = 0; i < q->queueKVP.numkvs; i++)
        add(("kvs." + std::string(q->queueKVP.kvs[i].key)).c_str(),
            std::string("\"") + q->queueKVP.kvs[i].val + "\"");
    freeQueueInfo(&fresh);
    return out;
}

}  // namespace

TEST(QueueFiles, SampleFilesReadInOrder)
{
    // Process-wide reader state (users, hosts, parameters and the GPU and
    // frequency switches) is set here, so the test runs in a process of
    // its own.
    testsupport::expectInChild([] {
        QueueCluster c;
        enableGPUCompactUsage = 1;
        setFrequencyFlag4Lib(1);
        testsupport::spendLogRepeats();
        // One capture spans all four reads, so the messages looked for below may come from any of
        // the files.
        LogCapture log;
        struct condConf *params = open("zuk.params"), *users = open("zuk.users"), *hosts = open("zuk.hosts"),
                        *queues = open("zuk.queues");
        // Each read is asserted before the next one starts, since the later files are read against
        // the state the earlier ones set. An ASSERT leaves only the lambda, which ends the child's
        // work.
        ASSERT_NE(zuk_readparam(params), nullptr);
        ASSERT_NE(zuk_readuser(users, 0, &c.cluster), nullptr);
        ASSERT_NE(zuk_readhost(hosts, &c.info, 0, &c.cluster), nullptr);
        struct queueConf *conf = zuk_readqueue(queues, &c.info, 0, &c.shared, &c.cluster);
        // The log is taken before the result is checked, so that a failed read is reported
        // together with its messages.
        std::string text = log.text();
        ASSERT_NE(conf, nullptr) << text;
        std::string got;
        for (int i = 0; i < conf->numQueues; i++)
            got += dump(&conf->queueInfo[i]);
        // The dumps are compared as one text, so the order of queues counts as well as their
        // fields.
        std::string expected = testsupport::readFile(data + "queues.expected");
        EXPECT_EQ(got, expected) << text;
        // Each message only has to appear somewhere in the log; its position and the number of
        // times it appears are not checked.
        for (const char *m : {"FL_FORWARD_DELAY cannot be specified for a remote only queue; ignored",
                              "Success exit value <3> for queue <normal> is repeated. Ignoring",
                              "JOB_SIZE_LIST contains duplicate values; ignoring duplicates",
                              "GD_HOST_DEFRAG_TIMEOUT cannot be specified when Gadrikel is not enabled."})
            EXPECT_NE(text.find(m), std::string::npos) << m << "\n" << text;
        zo_freeconf(params);
        zo_freeconf(users);
        zo_freeconf(hosts);
        zo_freeconf(queues);
    });
}

// The block reader gives every key of every section as the documented
// syntax does.
TEST(QueueFiles, BlockReaderMatchesIndependentReader)
{
    // The script's output has to match the text built below character for character: a list with
    // one object per section, keys sorted, and a newline at the end.
    std::string expected = testsupport::run("python3 " + data + "queues_reader.py " + data + "zuk.queues");
    ASSERT_FALSE(expected.empty());

#define QUEUE_KEY_NAME(name) #name,
    // The names are made from the keyword macro itself, so a key added there is covered here
    // without a second list to maintain.
    static const char *const named[] = {ZUK_QUEUE_KEYWORDS(QUEUE_KEY_NAME)};
#undef QUEUE_KEY_NAME
    std::vector<struct keymap> keys;
    // Load indices are named by the resource table and not by the keyword macro, so the ones
    // wanted here are added by hand.
    for (const char *index : {"r15s", "r1m", "ut", "mem"})
        keys.push_back({index, NULL, 0});
    for (const char *name : named)
        keys.push_back({name, NULL, 0});
    // The NULL key marks the end of the table; the loop over keys below stops at it.
    keys.push_back({NULL, NULL, 0});

    struct condConf *doc = open("zuk.queues");
    ASSERT_NE(doc, nullptr);
    int lineNum = 0;
    std::string got = "[";
    // lineNum is passed through all three calls and carries the position in the document, so they
    // have to run in this order: the Begin line, the first line after it, then the rest of the
    // section.
    for (int s = 0; getBeginLine_conf(doc, &lineNum) != NULL; s++) {
        char *first = getNextLineC_conf(doc, &lineNum, 1);
        ASSERT_NE(first, nullptr);
        ASSERT_EQ(readHvalues_conf(keys.data(), first, doc, &lineNum, 0, "queue"), 0);
        std::vector<std::pair<std::string, std::string>> rows;
        // A key that the section did not give still has a NULL value and is left out.
        for (size_t i = 0; keys[i].key != NULL; i++)
            if (keys[i].value != NULL)
                rows.push_back({keys[i].key, keys[i].value});
        // The table is in keyword order, so the rows are sorted by key to match the script's
        // output.
        std::sort(rows.begin(), rows.end());
        got += s > 0 ? ", {" : "{";
        for (size_t i = 0; i < rows.size(); i++)
            got += (i ? ", \"" : "\"") + rows[i].first + "\": \"" + rows[i].second + "\"";
        got += "}";
        // The same table serves the next section. Without this, a key given only in an earlier
        // section would still have its value there.
        freekeyval(keys.data());
    }
    got += "]\n";
    zo_freeconf(doc);
    EXPECT_EQ(got, expected);
}

// Each queue starts from the forwarding factor of the parameters file: a
// file that gives none leaves every queue its own adjustment factor, one
// that gives a factor refuses it.
TEST(QueueFiles, ForwardingFactorOfTheParametersDecidesTheAdjustment)
{
    // a and b are the adjustment factors expected for the two queues, and err is the expected
    // error number. With FWD_JOB_FACTOR = 3 the written 0.5 and 2 are both refused, and both
    // queues show -1.
    static const struct {
        const char *params;
        float a, b;
        int err;
    } cases[] = {
        {"DEFAULT_QUEUE = a\n", 0.5f, 2.0f, 0},
        {"FWD_JOB_FACTOR = 3\n", -1.0f, -1.0f, 98},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.params);
        // Each case has a child process of its own, so the parameters read by one can't reach the
        // next.
        testsupport::expectInChild([&] {
            // As in a process that has read no FWD_JOB_FACTOR yet.
            ParamfwdJobFactor = 0.0f;
            ParamadjustFactor = 0.0f;
            testsupport::TempDir dir;
            // The parameters have to be read before the queues, because the queue reader takes the
            // forwarding factor from them.
            paramsread::ReadResult p = paramsread::readParams(dir, paramsread::section(c.params));
            ASSERT_NE(p.conf, nullptr) << p.log;
            QueueRead r("Begin Queue\nQUEUE_NAME = a\nFAIRSHARE_ADJUSTMENT_FACTOR = 0.5\nEnd Queue\n"
                        "Begin Queue\nQUEUE_NAME = b\nFAIRSHARE_ADJUSTMENT_FACTOR = 2\nEnd Queue\n");
            ASSERT_NE(r.queue("a"), nullptr) << r.log;
            ASSERT_NE(r.queue("b"), nullptr) << r.log;
            EXPECT_EQ(r.err, c.err) << r.log;
            EXPECT_EQ(r.queue("a")->fairshareAdjustmentFactor, c.a);
            EXPECT_EQ(r.queue("b")->fairshareAdjustmentFactor, c.b);
            // The message has to be there exactly when an error is expected. Its spelling is the
            // one the reader logs.
            EXPECT_EQ(r.has("not compatiable with FWD_JOB_FACTOR"), c.err != 0) << r.log;
        });
    }
}
