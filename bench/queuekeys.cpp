// The queue file reader over 10,000 Queue sections that use every key of a
// Queue section against 1,000 such sections. Prints the time ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>

#include "best_times.h"
#include "zo.h"
#include "zuk.conf.h"
#include "zuk.h"

static std::string dir;

// A value for every key; the keys that need another key (remote queues,
// NQS destinations, CPU_REQ beside RES_REQ) are written on some queues only.
static const std::map<std::string, std::string> values = {
    {"PRIORITY", "30"}, {"NICE", "20"}, {"UJOB_LIMIT", "10"}, {"PJOB_LIMIT", "2.5"},
    {"RUN_WINDOW", "8:00-18:00"}, {"CPULIMIT", "60"}, {"FILELIMIT", "1000"}, {"DATALIMIT", "100 200"},
    {"STACKLIMIT", "300"}, {"CORELIMIT", "50"}, {"MEMLIMIT", "400 800"}, {"RUNLIMIT", "100"},
    {"USERS", "alice bob"}, {"HOSTS", "all"}, {"EXCLUSIVE", "y"}, {"DESCRIPTION", "a queue of the bench"},
    {"MIG", "10"}, {"QJOB_LIMIT", "100"}, {"POLICIES", "fairshare"}, {"NQS_QUEUES", "n@localhost"},
    {"DISPATCH_WINDOW", "9:00-17:00"}, {"USER_SHARES", "[alice, 10]"}, {"DEFAULT_HOST_SPEC", "fast"},
    {"SNDJOBS_TO", "r@c2"}, {"RCVJOBS_FROM", "c2"}, {"PROCLIMIT", "4"}, {"ADMINISTRATORS", "alice"},
    {"PRE_EXEC", "/bin/pre"}, {"POST_EXEC", "/bin/post"}, {"REQUEUE_EXIT_VALUES", "99 EXCLUDE(1)"},
    {"HJOB_LIMIT", "4"}, {"RES_REQ", "select[mem>100]"}, {"SLOT_RESERVE", "MAX_RESERVE_TIME[5]"},
    {"RESUME_COND", "ut < 0.1"}, {"STOP_COND", "ut > 0.9"}, {"JOB_STARTER", "nice"}, {"SWAPLIMIT", "900"},
    {"PROCESSLIMIT", "2 4"}, {"JOB_CONTROLS", "SUSPEND[SIGTSTP] RESUME[SIGCONT] TERMINATE[CHKPNT]"},
    {"TERMINATE_WHEN", "LOAD WINDOW"}, {"PREEMPTION", "PREEMPTIVE[%s]"}, {"NEW_JOB_SCHED_DELAY", "5"},
    {"MAX_RSCHED_TIME", "30"}, {"INTERACTIVE", "y"}, {"JOB_ACCEPT_INTERVAL", "2"}, {"BACKFILL", "y"},
    {"IGNORE_DEADLINE", "y"}, {"CHKPNT", "/ckpt 10"}, {"RERUNNABLE", "y"}, {"EXCL_RMTJOB", "y"},
    {"ENQUE_INTERACTIVE_AHEAD", "y"}, {"FL_FAST_SCHEDULE", "y"}, {"IMPT_JOBBKLG", "5"}, {"CHUNK_JOB_SIZE", "4"},
    {"RESOURCE_RESERVE", "MAX_RESERVE_TIME[5] BACKFILL"}, {"DEFAULT_EXTSCHED", "ext_default"},
    {"MANDATORY_EXTSCHED", "ext_mandatory"}, {"THREADLIMIT", "2 8"}, {"GK_RES_REQ", "select[gk]"},
    {"JOB_WARNING_ACTION", "SIGUSR1"}, {"JOB_ACTION_WARNING_TIME", "1:30"}, {"FAIRSHARE_QUEUES", "%s"},
    {"DISPATCH_ORDER", "QUEUE"}, {"SLOT_SHARE", "50"}, {"SLOT_POOL", "pool"}, {"JOB_OVERRUN", "5"},
    {"JOB_UNDERRUN", "2"}, {"JOB_IDLE", "0.5"}, {"FAIRSHARE", "USER_SHARES[[alice, 10] [default, 1]]"},
    {"CPU_REQ", "4"}, {"LEND_HOSTS", "y"}, {"BORROW_HOSTS", "y"}, {"MAX_CPU_LEND", "8"},
    {"HOST_REALLOCATION_WAIT_TIME", "30"}, {"JOB_SCHEDULING_INTERVAL", "500ms"},
    {"AMB_TASK_STOP_GRACE_PERIOD", "2"}, {"MIN_VELK", "1"}, {"MAX_VELK", "4"}, {"SJOB_LIMIT", "3"},
    {"PARTITION_TYPE", "online"}, {"INTERRUPTIBLE_BACKFILL", "5"}, {"SERVICE_INSTANCE_PREEMPTION", "RECENT"},
    {"APS_PRIORITY", "WEIGHT[[MEM, 10]]"}, {"QUEUE_GROUP", "%s"}, {"MAX_JOB_PREEMPT", "3"},
    {"MAX_PREEXEC_RETRY", "2"}, {"MAX_JOB_REQUEUE", "4"}, {"SLOT_RESERVE_JLU_QLIMIT", "y"},
    {"THRESHOLD_JOBS_DISPATCHED_PER_SESSION", "10"}, {"USE_PAM_CREDS", "y"}, {"REMOTE_MAX_PREEXEC_RETRY", "2"},
    {"LOCAL_MAX_PREEXEC_RETRY", "2"}, {"RESRSV_LIMIT", "[mem=100,2000] [ngpus=4]"}, {"RUN_TIME_FACTOR", "0.7"},
    {"CPU_TIME_FACTOR", "0.2"}, {"RUN_JOB_FACTOR", "3"}, {"COMMITTED_RUN_TIME_FACTOR", "0.5"},
    {"FAIRSHARE_ADJUSTMENT_FACTOR", "0.1"}, {"HIST_HOURS", "5"}, {"ENABLE_HIST_RUN_TIME", "y"},
    {"RUN_TIME_DECAY", "y"}, {"MAX_SLOTS_IN_POOL", "16"}, {"USE_PRIORITY_IN_POOL", "y"},
    {"NO_PREEMPT_INTERVAL", "5"}, {"MAX_TOTAL_TIME_PREEMPT", "60"}, {"SLA_GUARANTEES_IGNORE", "y"},
    {"MOCK_PARAM_A", "1"}, {"MOCK_PARAM_B", "1"}, {"MOCK_PARAM_C", "1"}, {"PREEMPT_DELAY", "10"},
    {"DISPATCH_BY_QUEUE", "y"}, {"ABS_CLUSTER_PREFERENCE", "y"}, {"FWD_PEND_JOB_FACTOR", "0.5"},
    {"IMPT_TASKBKLG", "5"}, {"JOB_ORDER_BY_MEM", "Y"}, {"GD_IGNORE_MACHINE_TTL", "Y"},
    {"SUCCESS_EXIT_VALUES", "0 3"}, {"MAX_PROTOCOL_INSTANCES", "2"}, {"NETWORK_REQ", "type=sn_all"},
    {"CPU_FREQUENCY", "2.6"}, {"HOSTLIMIT_PER_JOB", "2"}, {"JOB_SIZE_LIST", "2 4 1"},
    {"HOST_PRE_EXEC", "/bin/hpre"}, {"HOST_POST_EXEC", "/bin/hpost"}, {"IMPT_SLOTBKLG", "5"},
    {"TASKLIMIT", "1 2 4"}, {"LOCAL_MAX_PREEXEC_RETRY_ACTION", "EXIT"}, {"GD_HOST_DEFRAG_TIMEOUT", "10"},
    {"GD_HOST_DEFRAG_MIN_MEMSIZE", "0"}, {"GD_HOST_DEFRAG_MIN_PENDING_TIME", "5"},
    {"GD_HOST_DEFRAG_ORDER_BY", "freemem"}, {"DATA_TRANSFER", "n"}, {"CHUNK_MAX_WAIT_TIME", "30"},
    {"RELAX_JOB_DISPATCH_ORDER", "ALLOC_REUSE_DURATION[10]"}, {"PEND_TIME_LIMIT", "1:30"},
    {"ELIGIBLE_PEND_TIME_LIMIT", "20"}, {"RC_HOSTS", "awshost"}, {"RC_ACCOUNT", "acct"},
    {"RC_DEMAND_POLICY", "THRESHOLD[[1,10]]"}, {"GPU_REQ", "num=1"}, {"FWD_JOB_FACTOR", "2.5"},
    {"RUV_REQ", "cn_mem=100"}, {"EXTENDABLE_RUNLIMIT", "BASE[60] INCREMENT[30]"}, {"FWD_USERS", "alice"},
    {"PLAN", "delay[10] max_jobs[5]"}, {"ESTIMATED_RUNTIME", "30"}, {"GPU_RUN_TIME_FACTOR", "0.5"},
    {"ENABLE_GPU_HIST_RUN_TIME", "y"}, {"CONTAINER", "docker[image(ubuntu)]"},
    {"EXEC_DRIVER", "context[user(alice)]"}, {"DOCKER_IMAGE_AFFINITY", "y"}, {"FL_FORWARD_DELAY", "5"},
};

#define QUEUE_KEY_NAME(name) #name,
static const char *const keyNames[] = {ZUK_QUEUE_KEYWORDS(QUEUE_KEY_NAME)};
#undef QUEUE_KEY_NAME

static bool onSome(const std::string &key, int q)
{
    if (key == "NQS_QUEUES")
        return q % 100 == 99;
    if (key == "SNDJOBS_TO" || key == "FWD_USERS" || key == "FL_FORWARD_DELAY")
        return q % 10 == 1;
    if (key == "RES_REQ")
        return q % 2 == 0;
    if (key == "CPU_REQ")
        return q % 2 == 1;
    if (key == "PARTITION_TYPE")
        return q % 3 == 0;
    return true;
}

static std::string queuesFile(int queues)
{
    std::string path = dir + "/zuk.queues." + std::to_string(queues);
    FILE *fp = fopen(path.c_str(), "w");
    if (fp == NULL) {
        perror(path.c_str());
        exit(1);
    }
    char other[16];
    for (int q = 0; q < queues; q++) {
        snprintf(other, sizeof other, "q%05d", q > 0 ? q - 1 : queues - 1);
        fprintf(fp, "Begin Queue\nQUEUE_NAME = q%05d\n", q);
        for (const char *key : keyNames) {
            if (strcmp(key, "QUEUE_NAME") == 0 || !onSome(key, q))
                continue;
            std::string v = values.at(key);
            size_t mark = v.find("%s");
            if (mark != std::string::npos)
                v.replace(mark, 2, other);
            fprintf(fp, "%s = %s\n", key, v.c_str());
        }
        fprintf(fp, "End Queue\n\n");
    }
    fclose(fp);
    return path;
}

static struct resItem res[6];
static struct zoInfo info;
static char *clusterNames[] = {(char *)"c1", (char *)"c2"};
static struct sharedConf shared;
static struct clusterConf cluster;

static void BM_readQueuesOfEveryKey(benchmark::State &state)
{
    int queues = (int)state.range(0);
    std::string path = queuesFile(queues);
    struct condConf *doc = zo_getconf(path.c_str());
    if (doc == NULL) {
        state.SkipWithError("zo_getconf");
        return;
    }
    for (auto _ : state) {
        numNqsQueues = 0;
        struct queueConf *conf = zuk_readqueue(doc, &info, 0, &shared, &cluster);
        if (conf == NULL || conf->numQueues != queues) {
            state.SkipWithError("not every queue was read");
            break;
        }
        benchmark::DoNotOptimize(conf);
    }
    zo_freeconf(doc);
    unlink(path.c_str());
}

BENCHMARK(BM_readQueuesOfEveryKey)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(repetitions(3));

int main(int argc, char **argv)
{
    for (const char *key : keyNames)
        if (strcmp(key, "QUEUE_NAME") != 0 && values.count(key) == 0) {
            fprintf(stderr, "no value for the key %s\n", key);
            return 1;
        }
    char tmp[] = "/tmp/queuekeysXXXXXX";
    if (mkdtemp(tmp) == NULL) {
        perror("mkdtemp");
        return 1;
    }
    dir = tmp;
    const char *rows[] = {"r15s", "r1m", "ut", "mem", "ngpus", "licence"};
    for (int i = 0; i < 6; i++) {
        snprintf(res[i].name, sizeof res[i].name, "%s", rows[i]);
        res[i].valueType = ZO_RES_NUMERIC;
        res[i].flags = i < 4 ? RESF_DYNAMIC | RESF_BUILTIN : 0;
    }
    info.nRes = 6;
    info.resTable = res;
    info.numIndx = 4;
    shared.clusterCount = 2;
    shared.clusterNames = clusterNames;
    maxNqsQueues = 1000000;
    enableGPUCompactUsage = 1;
    setFrequencyFlag4Lib(1);
    zo_openlog("bench_queuekeys", NULL, 0, "LOG_EMERG");
    initializeInterleaved(argc, argv);
    bestTimesReporter reporter(bestTimesReporter::BY_ARGS);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    rmdir(tmp);
    printSizeRatios(reporter, "10000", "1000", "queues of every key, 10,000 / 1,000");
    return goalsExitCode();
}
