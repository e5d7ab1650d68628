// Module state of the batch configuration readers: the parameter keyword
// list, the group tables and their name indexes, the temporary tables the
// embedding program brackets its reads with, and the reader hooks.
#ifndef ZUK_CONF_H
#define ZUK_CONF_H

#include <sys/time.h>
#include <sys/times.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "zo.h"
#include "zuk.h"

// The keywords of the Parameters section, in the order their handlers run;
// a keyword's position is its number.
#define ZUK_PARAM_KEYWORDS(X) \
    X(ZUK_MANAGER) X(DEFAULT_QUEUE) X(DEFAULT_HOST_SPEC) X(DEFAULT_PROJECT) X(JOB_ACCEPT_INTERVAL) \
    X(PG_SUSP_IT) X(KVD_SLEEP_TIME) X(CLEAN_PERIOD) X(MAX_RETRY) X(HVD_SLEEP_TIME) X(MAX_JOB_NUM) \
    X(RETRY_INTERVAL) X(MAX_HVD_FAIL) X(HIST_HOURS) X(PREEM_PERIOD) X(NQS_QUEUES_FLAGS) \
    X(NQS_REQUESTS_FLAGS) X(MAX_PREEXEC_RETRY) X(ZUK_ENABLE_PJS) X(RUN_TIME_FACTOR) \
    X(WAIT_TIME_FACTOR) X(RUN_JOB_FACTOR) X(SULNAR_CHK_INTVL) X(RUSAGE_UPDATE_RATE) \
    X(RUSAGE_UPDATE_PERCENT) X(COND_CHECK_TIME) X(MAX_HVD_CONNS) X(EVENT_WATCH_TIME) \
    X(MAX_SCHED_STAY) X(FRESH_PERIOD) X(RSCHED_INTERVAL) X(PREEMPT_FOR) X(CPU_TIME_FACTOR) \
    X(FY_START) X(MAX_JOB_ARRAY_SIZE) X(EXCEPT_REPLAY_PERIOD) X(DISABLE_UACCT_MAP) \
    X(JOB_TERMINATE_INTERVAL) X(ENFORCE_FAIRSHARE_PROJ) X(JOB_RUN_TIMES) X(DB_DEFAULT_INTVAL) \
    X(DB_HJOB_COUNT_INTVAL) X(DB_QJOB_COUNT_INTVAL) X(DB_UJOB_COUNT_INTVAL) \
    X(DB_JOB_RES_USAGE_INTVAL) X(DB_LOAD_INTVAL) X(DB_JOB_INFO_INTVAL) X(JOB_DEP_LAST_SUB) \
    X(DB_SELECT_LOAD) X(CHECK_PROJECT_UGRPMEMBERSHIP) X(JOB_SYN_JGRP) X(JOB_SPOOL_DIR) \
    X(MAX_USER_PRIORITY) X(JOB_PRIORITY_OVER_TIME) X(ENABLE_AUTOADJUST) X(AUTOADJUST_AT_NUM_PEND) \
    X(AUTOADJUST_AT_PERCENT) X(SHARED_RESOURCE_UPDATE_FACTOR) X(JOB_ATTA_DIR) X(MAX_JOB_MSG_NUM) \
    X(MAX_JOB_ATTA_SIZE) X(SCHE_RAW_LOAD) X(KVD_REFRESH_TIME) X(FL_RUSAGE_UPDATE_INTERVAL) \
    X(PRE_EXEC_DELAY) X(SYSTEM_MAPPING_ACCOUNT) X(EVENT_UPDATE_INTERVAL) X(SLOT_RESOURCE_RESERVE) \
    X(COMMITTED_RUN_TIME_FACTOR) X(ENABLE_HIST_RUN_TIME) X(PREEMPTABLE_RESOURCES) X(MAX_JOBID) \
    X(MAX_ACCT_ARCHIVE_FILE) X(ACCT_ARCHIVE_SIZE) X(ACCT_ARCHIVE_AGE) X(PREEMPTION_WAIT_TIME) \
    X(FL_RECLAIM_DELAY) X(RESOURCE_RESERVE_PER_SLOT) X(CHUNK_JOB_DURATION) \
    X(JOB_SCHEDULING_INTERVAL) X(PEND_REASON_UPDATE_INTERVAL) X(PEND_REASON_MAX_JOBS) \
    X(ENABLE_USER_RESUME) X(USER_ADVANCE_RESERVATION) X(FL_PENDING_REASON_UPDATE_INTERVAL) \
    X(FL_PENDING_REASON_PKG_SIZE) X(PEND_REASON_UPDATEALL_INTERVAL) X(NO_PREEMPT_RUN_TIME) \
    X(NO_PREEMPT_FINISH_TIME) X(ACCT_ARCHIVE_TIME) X(NQS_UPDATE_INTERVAL) X(ABS_RUNLIMIT) \
    X(JOB_EXIT_RATE_DURATION) X(ROVAIN_TRIGGER_DURATION) X(MAX_JOBINFO_QUERY_PERIOD) \
    X(SUB_TRY_INTERVAL) X(MAX_PEND_JOBS) X(MAX_CONCURRENT_JOB_QUERY) X(MIN_SWITCH_PERIOD) \
    X(CONDENSE_PENDING_REASONS) X(PARALLEL_SCHED_BY_SLOT) X(JOB_POSITION_CONTROL_BY_ADMIN) \
    X(DETECT_IDLE_JOB_AFTER) X(USE_SYMBOLIC_JOB_PRIORITY) X(JOB_PRIORITY_MAPPING_ROUNDING) \
    X(JOB_PRIORITY_MAPPING) X(MAX_INFO_DIRS) X(KVD_QUERY_CPUS) X(DEFAULT_APPLICATION) \
    X(ENABLE_EVENT_STREAM) X(EVENT_STREAM_FILE) X(MAX_EVENT_STREAM_SIZE) \
    X(ZUK_SYNC_HOST_STAT_VORN) X(ENABLE_DEFAULT_VOQ_SLA) X(SLA_TIMER) X(KVD_VOQ_TIME2LIVE) \
    X(KVD_VOQ_READ_TIMEOUT) X(KVD_VOQ_CONNECT_TIMEOUT) X(ZUK_CLEAN_PDONE_TIMEOUT) \
    X(KVD_USE_VOQ_MXJ) X(KVD_VOQ_RECLAIM_BY_QUEUE) X(DEFAULT_SLA_VELOCITY) X(MAX_JOB_NAME_DEP) \
    X(GLOBAL_EXIT_RATE) X(ENABLE_EXIT_RATE_PER_SLOT) X(EXIT_RATE_TYPE) X(SCHED_METRIC_ENABLE) \
    X(SCHED_METRIC_SAMPLE_PERIOD) X(NEWJOB_REFRESH) X(ZUK_STOP_ASKING_LICENSES_TO_DX) \
    X(DEFAULT_JOBGROUP) X(VENDRA_UPDATE_SUMMARY_INTERVAL) X(VENDRA_UPDATE_SUMMARY_BY_TASK) \
    X(VENDRA_REQUEUE_LIMIT) X(VENDRA_MAX_TASKS) X(VENDRA_MAX_RUNTIME) X(VENDRA_ACCT_DIR) \
    X(PREEMPT_JOBTYPE) X(JOB_RUNLIMIT_RATIO) X(JOB_INCLUDE_POSTPROC) X(JOB_POSTPROC_TIMEOUT) \
    X(VENDRA_RETRY_LIMIT) X(JOB_GROUP_CLEAN) X(MAX_JOB_PREEMPT) X(MAX_JOB_REQUEUE) \
    X(SLOT_RESERVE_JLU_QLIMIT) X(THRESHOLD_JOBS_DISPATCHED_PER_SESSION) X(EXPIRED_TIME) \
    X(USE_SUSP_SLOTS) X(MAX_EVENT_STREAM_FILE_NUMBER) X(PRIVILEGED_USER_FORCE_SKORV) \
    X(VENDRA_MAX_RUNLIMIT) X(REMOTE_MAX_PREEXEC_RETRY) X(LOCAL_MAX_PREEXEC_RETRY) \
    X(ENABLE_HOST_INTERSECTION) X(ENFORCE_ONE_UG_LIMITS) X(LOG_RUNTIME_EST_EXCEEDED) \
    X(COMPUTE_UNIT_TYPES) X(FAIRSHARE_ADJUSTMENT_FACTOR) X(FL_PLUGIN_SCHEDULE_ENHANCE) \
    X(FL_PLUGIN_UPDATE_INTERVAL) X(SIM_CPU_FACTOR) X(EXTEND_JOB_EXCEPTION_NOTIFY) \
    X(PREEXEC_EXCLUDE_EXIT_VALUES) X(RUN_TIME_DECAY) X(ADVRSV_USER_LIMIT) X(NO_PREEMPT_INTERVAL) \
    X(MAX_TOTAL_TIME_PREEMPT) X(STRICT_UG_CONTROL) X(DEFAULT_USER_GROUP) X(ENFORCE_UG_TREE) \
    X(PREEXEC_EXCLUDE_HOST_EXIT_VALUES) X(MOCK_PARAM_A) X(MOCK_PARAM_B) X(MOCK_PARAM_C) \
    X(PREEMPT_DELAY) X(JOB_PREPROC_TIMEOUT) X(ALLOW_EVENT_TYPE) X(RUNTIME_LOG_INTERVAL) \
    X(GROUP_PEND_JOBS_BY) X(PENDING_REASONS_EXCLUDE) X(PENDING_TIME_RANKING) \
    X(INCLUDE_DETAIL_REASONS) X(PENDING_REASONS_TMP_DIR) X(REMOVE_HUNG_JOBS_FOR) X(VX_RES_RATIO) \
    X(VX_RES_UPDATE_INTERVAL) X(DEP_JOBS_EVAL) X(FWD_PEND_JOB_FACTOR) X(SCHEDULER_THREADS) \
    X(TARVO_RES_REQ_DISPLAY) X(JOB_SWITCH2_EVENT) X(ENABLE_DIAGNOSE) X(DIAGNOSE_LOGDIR) \
    X(FL_RESOURCE_MATCHING_CRITERIA) X(TUNDEL_UPDATE_INTERVAL) X(SCHED_PER_JOB_SORT) \
    X(DEFAULT_JOB_CWD) X(JOB_CWD_TTL) X(GD_PERMIT_ALTERNATIVE_RESREQ) X(GD_JOB_DISPATCH_RETRY_NUM) \
    X(GD_JOBVM_RESTORE_DELAY_TIME) X(GD_VM_MEMSIZE_STEP) X(GD_VMJOB_MEM_REQ) \
    X(EVALUATE_JOB_DEPENDENCY) X(DEFAULT_JOB_OUTDIR) X(KINTAR_MODIFY_RUSAGE) X(RESIZABLE_JOBS) \
    X(VOQ_SLOTBASED_VELOCITY_SLA) X(RELEASE_MEM_FOR_SUSP_JOBS) X(STRIPING_WITH_MINIMUM_NETWORK) \
    X(MAX_PROTOCOL_INSTANCES) X(JOB_DISTRIBUTE_ON_HOST) X(DEFAULT_RESREQ_ORDER) \
    X(GD_TIMEOUT_WAITING_HVD_START) X(MAX_CONCURRENT_QUERY) X(CLEAN_PERIOD_DONE) \
    X(POWER_SUSPEND_TIMEOUT) X(POWER_STATUS_LOG_MAX) X(POWER_ON_WAIT) X(POWER_SUSPEND_CMD) \
    X(POWER_RESUME_CMD) X(POWER_RESET_CMD) X(SECURE_JOB_INFO_LEVEL) \
    X(ENABLE_JOB_INFO_BY_ADMIN_ROLE) X(SECURE_INFODIR_USER_ACCESS) X(MAX_JOB_PREEMPT_RESET) \
    X(PERFORMANCE_THRESHOLD_FILE) X(IGNORE_HOSTNAME_CHECK) X(ORPHAN_JOB_TERM_GRACE_PERIOD) \
    X(RESOURCE_RESERVE_PER_TASK) X(LOCAL_MAX_PREEXEC_RETRY_ACTION) X(VMR_UPDATE_SUMMARY_INTERVAL) \
    X(GD_HOST_DEFRAG_MAX_CONCURRENT_NUM_JOBS) X(GD_HOST_DEFRAG_ACCT_DISABLE) \
    X(CU_INTERACTION_WITH_HOST_PREF) X(ADAPTIVE_CHUNKING) X(ESTIMATOR_MAX_TIME_PREDICTION) \
    X(ESTIMATOR_MAX_JOBS_PREDICTION) X(ESTIMATOR_MAX_JOBS_PER_REPORT) X(ESTIMATOR_REPORT_INTERVAL) \
    X(ESTIMATOR_SIM_MAX_STEP_TIME) X(ESTIMATOR_SIM_ROUND_UP_TIME) X(ESTIMATOR_SIM_START_INTERVAL) \
    X(TRACK_ELIGIBLE_PENDINFO) X(ELIGIBLE_PENDINFO_SNAPSHOT_INTERVAL) \
    X(ESTIMATOR_MAX_RUNTIME_PREDICTION) X(ESTIMATOR_CPUS) X(JOB_INFO_MEMORY_CACHE_SIZE) \
    X(JOB_INFO_EVENT_DUMP_INTERVAL) X(RELAX_JOB_DISPATCH_ORDER) X(RESIZABLE_JOBS_CMPND_RESREQ) \
    X(FL_SORT_BY_SUBMIT_TIME) X(JOB_ARRAY_EVENTS_COMBINE) X(MAX_JOB_RESERVED) \
    X(EVALUATE_JOB_DEPENDENCY_TIMEOUT) X(DEFAULT_OSTREL_TIMEOUT) \
    X(EVALUATE_WAIT_CONDITION_TIMEOUT) X(MAX_PEND_SLOTS) X(LOG_JOB_SIGNAL_FOR_HOST_UNAVAIL) \
    X(DISABLE_STREAM_METRIC_LOG) X(SARVEL_DUPLICATE_UNIX_UG) X(FWD_JOB_FACTOR) \
    X(ROVAIN_TRIGGER_INTERVAL) X(PERSIST_LIVE_CONFIG) X(ALLOCATION_PLANNER) X(PLAN) \
    X(ESTIMATED_RUNTIME) X(RC_MAX_REQUESTS) X(ENFORCE_SECURE_PATH) X(AR_RUNLIMIT_CHECK) \
    X(AR_AVAILABLE_STATUS) X(AR_ACCESS_CHECK) X(KILL_JOBS_OVER_RUNLIMIT) X(GPU_RUN_TIME_FACTOR) \
    X(ENABLE_GPU_HIST_RUN_TIME) X(RUV_VALID_SMT) X(DOCKER_IMAGE_AFFINITY) X(GPU_REQ_MERGE) \
    X(SHARE_HOSTS_FOR_COMPOUND_RESREQ) X(KB_RECV_TIMEOUT) X(SIMPLIFIED_GUARANTEE) \
    X(RSV_PREFER_GPU_HOSTS) X(ATTR_MAX_NUM) X(ATTR_TTL) X(ATTR_CREATE_USERS) X(SAME_JOB_AFFINITY) \
    X(ROUNDUP_DIGITS) X(JOB_DISPATCH_PACK_SIZE) X(RESCHED_UPON_RUV_SETUP_ERROR) X(GLOBAL_LIMITS)

#define ZUK_PARAM_INDEX(name) PARAM_##name,
enum paramKeyword { ZUK_PARAM_KEYWORDS(ZUK_PARAM_INDEX) PARAM_KEYWORD_COUNT };
#undef ZUK_PARAM_INDEX
#define PARAM_KEYWORDS_IN_FILE 291
static_assert(PARAM_KEYWORD_COUNT == PARAM_KEYWORDS_IN_FILE, "every keyword of the Parameters section");

// Set by KVD_REFRESH_TIME's second word: the minimum is no longer the
// built-in one.
extern int isDefaultMinKvdRefreshTime;

// Group tables and their counts; host groups and compute units share one.
extern struct groupInfoEnt *usergroups[MAX_GROUPS];
extern int numofugroups;
extern struct groupInfoEnt *hostgroups[MAX_GROUPS];
extern int numofhgroups;
extern struct hostPartInfoEnt *hostparts;
extern int numofhparts;

// The working host table of the hosts reader (grown 5, then doubled) and
// the host-name patterns met in its Host sections.
extern struct batchHostInfo **hosts;
extern int numofhosts;
extern int hostsize;
extern char *batch_hosts_pattern;
extern char *re_hosts_pattern;

// Flags and accessors of the hosts reader's state: the CPU-frequency
// flag the embedding program sets, the absolute run limit, and the host
// with the largest CPU factor stored as ESTIMATED_RUNTIME's host spec when
// the parameters asked for it. Member lists are shared, not copied.
extern int isFreqEnabled;
extern int absoluteRunLimit;
extern int needMaxHostSpec;
int getnumofugroups(void);
int getSchMetricsSamplePeriod(void);
int isAbsoluteRunLimitSet(void);
void setFrequencyFlag4Lib(int flag);
int getFrequencyFlag4Lib(void);
int limit_checkClusterName(const char *name, int unused);
int setMaxHostSpec(void);
int updateLocalHostGroups(struct HostConf *conf);
int updateLocalHGInfoEnt(struct groupInfoEnt *grp);
int syncupMemberList(struct groupInfoEnt *grp);

// The queue table of the queue reader and its capacity.
extern struct queueInfoEnt **queues;
extern int numofqueues;
extern int queuesize;
// Forgets the name index of the queue table (the table was emptied).
void resetQueueIndex(void);

// The named keys of a Queue section, in the order of their rows after the
// load-index rows; a key's position is its number.
#define ZUK_QUEUE_KEYWORDS(X) \
    X(QUEUE_NAME) X(PRIORITY) X(NICE) X(UJOB_LIMIT) X(PJOB_LIMIT) X(RUN_WINDOW) X(CPULIMIT) X(FILELIMIT) \
    X(DATALIMIT) X(STACKLIMIT) X(CORELIMIT) X(MEMLIMIT) X(RUNLIMIT) X(USERS) X(HOSTS) X(EXCLUSIVE) \
    X(DESCRIPTION) X(MIG) X(QJOB_LIMIT) X(POLICIES) X(NQS_QUEUES) X(DISPATCH_WINDOW) X(USER_SHARES) \
    X(DEFAULT_HOST_SPEC) X(SNDJOBS_TO) X(RCVJOBS_FROM) X(PROCLIMIT) X(ADMINISTRATORS) X(PRE_EXEC) X(POST_EXEC) \
    X(REQUEUE_EXIT_VALUES) X(HJOB_LIMIT) X(RES_REQ) X(SLOT_RESERVE) X(RESUME_COND) X(STOP_COND) X(JOB_STARTER) \
    X(SWAPLIMIT) X(PROCESSLIMIT) X(JOB_CONTROLS) X(TERMINATE_WHEN) X(PREEMPTION) X(NEW_JOB_SCHED_DELAY) \
    X(MAX_RSCHED_TIME) X(INTERACTIVE) X(JOB_ACCEPT_INTERVAL) X(BACKFILL) X(IGNORE_DEADLINE) X(CHKPNT) \
    X(RERUNNABLE) X(EXCL_RMTJOB) X(ENQUE_INTERACTIVE_AHEAD) X(FL_FAST_SCHEDULE) X(IMPT_JOBBKLG) \
    X(CHUNK_JOB_SIZE) X(RESOURCE_RESERVE) X(DEFAULT_EXTSCHED) X(MANDATORY_EXTSCHED) X(THREADLIMIT) X(GK_RES_REQ) \
    X(JOB_WARNING_ACTION) X(JOB_ACTION_WARNING_TIME) X(FAIRSHARE_QUEUES) X(DISPATCH_ORDER) X(SLOT_SHARE) \
    X(SLOT_POOL) X(JOB_OVERRUN) X(JOB_UNDERRUN) X(JOB_IDLE) X(FAIRSHARE) X(CPU_REQ) X(LEND_HOSTS) \
    X(BORROW_HOSTS) X(MAX_CPU_LEND) X(HOST_REALLOCATION_WAIT_TIME) X(JOB_SCHEDULING_INTERVAL) \
    X(AMB_TASK_STOP_GRACE_PERIOD) X(MIN_VELK) X(MAX_VELK) X(SJOB_LIMIT) X(PARTITION_TYPE) \
    X(INTERRUPTIBLE_BACKFILL) X(SERVICE_INSTANCE_PREEMPTION) X(APS_PRIORITY) X(QUEUE_GROUP) X(MAX_JOB_PREEMPT) \
    X(MAX_PREEXEC_RETRY) X(MAX_JOB_REQUEUE) X(SLOT_RESERVE_JLU_QLIMIT) X(THRESHOLD_JOBS_DISPATCHED_PER_SESSION) \
    X(USE_PAM_CREDS) X(REMOTE_MAX_PREEXEC_RETRY) X(LOCAL_MAX_PREEXEC_RETRY) X(RESRSV_LIMIT) X(RUN_TIME_FACTOR) \
    X(CPU_TIME_FACTOR) X(RUN_JOB_FACTOR) X(COMMITTED_RUN_TIME_FACTOR) X(FAIRSHARE_ADJUSTMENT_FACTOR) \
    X(HIST_HOURS) X(ENABLE_HIST_RUN_TIME) X(RUN_TIME_DECAY) X(MAX_SLOTS_IN_POOL) X(USE_PRIORITY_IN_POOL) \
    X(NO_PREEMPT_INTERVAL) X(MAX_TOTAL_TIME_PREEMPT) X(SLA_GUARANTEES_IGNORE) X(MOCK_PARAM_A) X(MOCK_PARAM_B) \
    X(MOCK_PARAM_C) X(PREEMPT_DELAY) X(DISPATCH_BY_QUEUE) X(ABS_CLUSTER_PREFERENCE) X(FWD_PEND_JOB_FACTOR) \
    X(IMPT_TASKBKLG) X(JOB_ORDER_BY_MEM) X(GD_IGNORE_MACHINE_TTL) X(SUCCESS_EXIT_VALUES) \
    X(MAX_PROTOCOL_INSTANCES) X(NETWORK_REQ) X(CPU_FREQUENCY) X(HOSTLIMIT_PER_JOB) X(JOB_SIZE_LIST) \
    X(HOST_PRE_EXEC) X(HOST_POST_EXEC) X(IMPT_SLOTBKLG) X(TASKLIMIT) X(LOCAL_MAX_PREEXEC_RETRY_ACTION) \
    X(GD_HOST_DEFRAG_TIMEOUT) X(GD_HOST_DEFRAG_MIN_MEMSIZE) X(GD_HOST_DEFRAG_MIN_PENDING_TIME) \
    X(GD_HOST_DEFRAG_ORDER_BY) X(DATA_TRANSFER) X(CHUNK_MAX_WAIT_TIME) X(RELAX_JOB_DISPATCH_ORDER) \
    X(PEND_TIME_LIMIT) X(ELIGIBLE_PEND_TIME_LIMIT) X(RC_HOSTS) X(RC_ACCOUNT) X(RC_DEMAND_POLICY) X(GPU_REQ) \
    X(FWD_JOB_FACTOR) X(RUV_REQ) X(EXTENDABLE_RUNLIMIT) X(FWD_USERS) X(PLAN) X(ESTIMATED_RUNTIME) \
    X(GPU_RUN_TIME_FACTOR) X(ENABLE_GPU_HIST_RUN_TIME) X(CONTAINER) X(EXEC_DRIVER) X(DOCKER_IMAGE_AFFINITY) \
    X(FL_FORWARD_DELAY)

#define ZUK_QUEUE_INDEX(name) QK_##name,
enum queueKeyword { ZUK_QUEUE_KEYWORDS(ZUK_QUEUE_INDEX) QUEUE_KEYWORD_COUNT };
#undef ZUK_QUEUE_INDEX
#define QUEUE_KEYWORDS_IN_SECTION 153
static_assert(QUEUE_KEYWORD_COUNT == QUEUE_KEYWORDS_IN_SECTION, "every named key of the Queue section");

// Attribute bits of a queue record the readers set.
#define QUEUE_ATTR_EXCLUSIVE 0x1
#define QUEUE_ATTR_FAIRSHARE 0x4
#define QUEUE_ATTR_PREEMPTIVE 0x8
#define QUEUE_ATTR_NQS 0x10
#define QUEUE_ATTR_PREEMPTABLE 0x40
#define QUEUE_ATTR_BACKFILL 0x80
#define QUEUE_ATTR_IGNORE_DEADLINE 0x4000
#define QUEUE_ATTR_DISPATCH_BY_QUEUE 0x40000
#define QUEUE_ATTR_ENQUE_INTERACTIVE_AHEAD 0x80000
#define QUEUE_ATTR_APS 0x20000000
#define QUEUE_ATTR3_SLA_GUARANTEES_IGNORE 0x1
#define QUEUE_ATTR3_DATA_TRANSFER 0x10

// Limit slots of a queue record's limit arrays.
enum { QLIMIT_CPU = 0, QLIMIT_FILE = 1, QLIMIT_DATA = 2, QLIMIT_STACK = 3, QLIMIT_CORE = 4, QLIMIT_MEM = 5,
       QLIMIT_SWAP = 8, QLIMIT_RUN = 9, QLIMIT_PROCESS = 10, QLIMIT_THREAD = 11 };

// Working state of the queue reader: the cluster record of the current
// read and the fastest host of the host configuration, found once a read.
extern float maxFactor;
extern char *maxHName;

// Value readers of the queue keys. Messages name the caller given.
struct unitPair {
    int key;    // row of the named key (0 = QUEUE_NAME), after the load-index rows
    int unit;   // 1 KB ... 7 ZB; -1 the configured unit, else KB
};
void convCustomizedUnit4ConfLimit(struct keymap *keys, const struct unitPair *pairs, int count);
int parseCpuAndRunLimit(struct keymap *keys, struct queueInfoEnt *q, const char *fname, int *lineNum,
                        const char *fn, struct zoInfo *info, int options);
int parseDefAndMaxLimits(const char *key, char *value, int position, int64_t *def, int64_t *max,
                         const char *fname, int *lineNum, const char *fn);
int parseProcLimit(char *value, struct queueInfoEnt *q, const char *fname, int *lineNum, const char *fn);
float *getModelFactor(const char *name, struct zoInfo *info);
float *getHostFactor(const char *name);
int parseLimitAndSpec(char *value, int *limit, char **spec, const char *previous, const char *limitName,
                      const char *fname, int *lineNum, const char *fn);
void checkCpuLimit(char **spec, float **factor, int isDefault, const char *fname, int *lineNum, const char *fn,
                   struct zoInfo *info, int enabled);
int getGraceTimeVal(const char *text);
int parseExtendableRunLimit(struct keymap *keys, struct queueInfoEnt *q, const char *fname, int *lineNum,
                            const char *fn, struct zoInfo *info);
int parseHostLimit(char *value, struct queueInfoEnt *q, const char *fname, int *lineNum, const char *fn);
int parseJobSizeList(char *value, struct queueInfoEnt *q, const char *fname, int *lineNum, const char *fn);
int parseGD_HostDefragOrderBy(const char *key, const char *value, int position, int *orderBy, const char *fn,
                              int *lineNum, const char *fname);
void addBinaryAttributes2(const char *fname, int *lineNum, struct queueInfoEnt *q, struct keymap *row, int bit,
                          const char *key);
void addBinaryAttributes(const char *fname, int *lineNum, struct queueInfoEnt *q, struct keymap *row, int bit,
                         const char *key);
int parseWarnActCmd(struct queueInfoEnt *q, const char *value, const char *fname, int *lineNum, const char *label);
int parseQueueWarnPeriod(struct queueInfoEnt *q, const char *value, const char *fname, int *lineNum,
                         const char *label);
char *parseRemoteQ(struct queueInfoEnt *q, const char *value, const char *fname, int lineNum, const char *section,
                   int options, int sending);
int parseNqsQueues(struct queueInfoEnt *q, const char *value, const char *fname, int *lineNum);
int searchAllRemoteGrp(const char *list);
int parseAbsPriority(struct queueInfoEnt *q, char *value, const char *fname, int *lineNum, const char *section);
struct apsFactorInfo *sanityCheck4Factors(hTab *table, int *count, const char *label, const char *fname,
                                          int *lineNum, const char *section);
void freeApsFactor(void *factor);
int parseConfigExpression(const char *text, KVPairs **result, const char **error);
// The blank-separated words of a value (NULL: none).
std::vector<std::string> queueValueWords(const char *text);
// SLOT_RESERVE or RESOURCE_RESERVE: MAX_RESERVE_TIME[n] with an optional
// BACKFILL; 0, or -1 when refused (logged, batch error 98).
int getReserve(const char *key, const char *value, int position, struct queueInfoEnt *q, const char *fname,
               int lineNum);
// RESRSV_LIMIT into its normalised text at *out: the number of resources
// kept, 0 when empty or refused (batch error 98), -1 without memory.
int parseResRsvLimit(const char *value, const char *fname, int *lineNum, struct zoInfo *info, char **out);
// Groups of queue key rules, each run at its place in the reader's order;
// false: the queue is ignored (batch error 55 when memory ran out).
struct queueRules;
// CHKPNT to HOST_POST_EXEC, right after the user and host lists.
bool queueKeysCheckpointToExec(struct queueRules *at);
// APS_PRIORITY, QUEUE_GROUP, FAIRSHARE_QUEUES.
bool queueKeysApsAndGroups(struct queueRules *at);
// DISPATCH_ORDER, SLOT_SHARE, SLOT_POOL.
bool queueKeysDispatchOrderAndSlots(struct queueRules *at);
// RUN_TIME_FACTOR to FWD_PEND_JOB_FACTOR.
bool queueKeysFactors(struct queueRules *at);
// MAX_SLOTS_IN_POOL, USE_PRIORITY_IN_POOL.
bool queueKeysPoolPriority(struct queueRules *at);
// RELAX_JOB_DISPATCH_ORDER.
bool queueKeysRelaxDispatchOrder(struct queueRules *at);
// A refused value of a Queue section: the message after the section
// prefix of do_Queues, batch error 98.
void queueRefuse(const char *fname, int lineNum, const char *format, ...) __attribute__((format(printf, 3, 4)));
// Appends one key/value pair to a queue's extra parameters; -1 without memory.
int addQueueKvs(struct queueInfoEnt *q, const char *key, const char *value);

// Name indexes: ugroupHT lives with the users reader's call (NULL when
// absent); hGroupInfoTab is one of the temporary tables, valid while
// validUserHostCacheTab is set.
extern hTab *ugroupHT;
extern int validUserHostCacheTab;
extern hTab hGroupInfoTab;
extern hTab hGroupExpandResultTab;

// The other temporary tables: every member word of the user groups and of
// the host groups read so far, the host names found in the host table, and
// the per-user-group limit records of the User section (kept across
// zuk_freeUserHostTmpTbls).
extern hTab uAllMemberTab;
extern hTab hAllMemberTab;
extern hTab hostNameTab;
extern hTab uGroupDataTab;

// Job-VM hosts of the cluster keyed by name (data: the cluster host
// record); NULL until the hosts reader builds it.
extern hTab *jobvmHostsTab;

// The i-th compute unit in the order of definition and its type; NULL
// past the last.
const char *cuUnitAt_(size_t i, int *type);

// Hooks of the embedding daemon; NULL when not set.
extern char *(*pt2RegCompFunc)(const char *);
extern int (*pt2RegExecFunc)(const char *, const char *);
extern int (*pt2HGUpdFunc)(struct groupInfoEnt *, int);
extern int (*pt2validateMemsizeRoundupUnitFunc)(const char *, int *);
extern int (*pt2validateDefaultMemsizeFunc)(const char *, int *);
extern char *(*pt2getGkConfClusterXmlPathFunc)(void);
extern int (*pt2isGkConfEnabledFunc)(void);

// Helpers of the group sections reader: a name among the member or
// administrator words of the groups read so far, and whether a member list
// reaches "all", "*" (or only ~words) or "allremote", nested groups included.
int isInGroupsMember(const char *name, struct groupInfoEnt **groups, int count, hTab *allMembers);
int isInGroupMemberSingle(const char *name, const struct groupInfoEnt *grp);
int isInGroupsAdminMember(const char *name, struct groupInfoEnt **groups, int count);
int isInGroupAdminMemberSingle(const char *name, const struct groupInfoEnt *grp);
int isAllInGroupMemberList(const char *list, int type);
int isAsteriskAllInGroup(const char *value, int type);
int searchAllRemoteInGroup(const char *value, int type);

// Cluster administrators' user ids, filled by setAdminIds.
extern int *adminIDarray;

// Rewinds a document's reading state to its first line; a condition left
// open by an earlier read is dropped.
void rewindConf(struct condConf *conf);

// The name of the document's next section, its Begin line read; a Begin
// line without a name is logged for fn and its section skipped. NULL at
// the end of the document.
char *nextSectionName(struct condConf *conf, int *lineNum, const char *fname, const char *fn);

// Working tables of the users file, kept between reads: the user records
// (grown 5, then doubled), the user equivalents and the user mappings.
// userInfoTab indexes the users while validUserHostCacheTab is set.
extern struct userInfoEnt **users;
extern int numofusers;
extern int usersize;
extern struct userEquivalentInfo *userEquivalent[MAX_USER_EQUIVALENT];
extern int numOfUserEquivalent;
extern struct userMappingInfo *userMapping[MAX_USER_MAPPING];
extern int numOfUserMapping;
extern hTab userInfoTab;

// Calls fn, measured when the clock ticks are known and the timing level
// is above 1 or the profiler tracks level-1 calls: the profiler gets the
// call under label, and acc[] (real, user, system; microseconds) adds it.
template <typename Fn> auto timedConfCall(int *site, const char *label, double acc[3], Fn fn) -> decltype(fn())
{
    bool tracked = funcProfile_trackTime(1) != 0;
    if (clockticks <= 0 || (timinglevel <= 1 && !tracked))
        return fn();
    struct timeval t0, t1;
    struct tms p0, p1;
    if (tracked)
        funcProfile_enterFunc(site);
    gettimeofday(&t0, NULL);
    ::times(&p0);
    auto result = fn();
    gettimeofday(&t1, NULL);
    ::times(&p1);
    double r = (double)(t1.tv_sec - t0.tv_sec) * 1e6 + (double)(t1.tv_usec - t0.tv_usec);
    double u = (double)(p1.tms_utime - p0.tms_utime) * 1e6 / (double)clockticks;
    double s = (double)(p1.tms_stime - p0.tms_stime) * 1e6 / (double)clockticks;
    if (tracked)
        funcProfile_leaveFunc(site, label, (int)r, (int)u, (int)s);
    acc[0] += r;
    acc[1] += u;
    acc[2] += s;
    return result;
}

// Where the key rules of one Queue section stand: the record being built,
// the section's key table (load-index rows first), the file, the line
// counter, the cluster's indices and resources, and the reader's options.
struct queueRules {
    struct queueInfoEnt *q;
    struct keymap *keys;
    int loadRows;
    const char *fname;
    int *lineNum;
    struct zoInfo *info;
    int options;
};
// The rules of the keys after HOST_POST_EXEC, in their fixed order; false
// when the queue is ignored (batch error 55 when memory ran out).
bool applyLaterQueueRules(struct queueRules *at);
// REQUEUE_EXIT_VALUES into the record's normal form; false only when the
// check failed outright.
bool checkRequeEValues(struct queueInfoEnt *q, const char *value, const char *fname, int *lineNum);

// JOB_CONTROLS: SUSPEND[..] RESUME[..] TERMINATE[..] into the record's
// action texts; 0, or -1 missing keyword, -2 unknown keyword, -3 no '[',
// -5 no ']', -7 CHKPNT as the resume action.
int parseSigActCmd(struct queueInfoEnt *q, char *value, const char *fname, int *lineNum, const char *section);
// TERMINATE_WHEN: the suspend reasons that terminate a job, marked in the
// record's signal map; 0, or -1 at an unknown word.
int terminateWhen(struct queueInfoEnt *q, char *value, const char *fname, int *lineNum, const char *section);

// The word splitter of exit-value lists: the next word as getNextWord_
// reads it, with a '(' ending a word right after it and a ')' inside a word
// left to start the next one, so that EXCLUDE(1 2) reads as "EXCLUDE(",
// "1", "2", ")". The word lives in getNextWord_'s buffer; NULL at the end.
char *a_getNextWord_(char **cursor);

// Adds the blank-separated words of list (NULL for none) to words; false
// when memory ran out.
bool addListWords_(std::unordered_set<std::string> &words, const char *list);

// Live reconfiguration's view of the readers' state. The update hooks take
// the given record's texts over; the next read of the file releases them.
struct groupInfoEnt *getUgrpInfoEnt(const char *name);
struct groupInfoEnt *LiC_getUgrpData4GroupInfoEntry(const char *name);
struct groupInfoEnt *LiC_getHgrpData4GroupInfoEntry(const char *name);
struct hostPartInfoEnt *LiC_getHPData4HPInfoEntry(const char *name);
struct groupInfoEnt *LiC_addGroupInfoEnt(const char *name);
int LiC_updateUsergroups(struct groupInfoEnt *grp);
int LiC_updateHostparts(struct hostPartInfoEnt *part);
int LiC_updateNewHost(const char *name);
void syncUpUConf(struct UserConf **place);
void freeUserConf1(struct UserConf **place);
void releaseTakenUserGroups(void);
void releaseTakenHostParts(void);


// Where the handlers of one Parameters section stand: the file and the
// section's End line for their messages, the section's keyword table (some
// handlers look at another keyword's value) and what earlier rows of the
// same section left for later ones.
struct paramPlace {
    const char *fname;
    int lineNum;
    struct keymap *keys;
    int secureLevelRejected;
};

// The handler of a keyword with a rule of its own: 1 when the keyword was
// handled, 0 when it goes to the common integer handler, -1 when the rest
// of the section is not applied (the batch error number says why).
int doParamKeyword(struct paramPlace *at, int index, const char *key, char *value);

// The consistency checks run once after the last row of a section.
void checkParamsAfterSection(const struct paramPlace *at);

// Shared value checks of the parameter keywords and the queue reader.
int checkSpoolDir(char *path);
int checkJobAttaDir(char *path);
int setMemsizeRoundupUnit(const char *value, const char *fname, int *lineNum, const char *key, int *field);
int setVmJobDefaultMemsize(const char *value, const char *fname, int *lineNum, const char *key, int *field);
void anounceObsoleteParam(const char *function, const char *fileName, int lineNum, const char *keyword);
int checkRuvValidSmt(const char *text, int *count, int **values);
// The characters of a path's Windows part, one debug line each (LC_FILE).
void traceNtPath(const char *fn, const char *keyword, const char *nt);
// A copy without the white space around it.
std::string confTrimmed(const std::string &s);

// Parsers of the involved parameter values. checkEventTypes answers the
// first event name it could not map (kept until its next call) or NULL.
const char *checkEventTypes(const char *text, const char *fname, int *lineNum);
int checkPerClusSlotFactor(char *text);
int isFloat(const char *text);
int parseRemoveHungJob(const char *text, int apply);
int checkJobCwdDir(char *path, const char *keyword);
int checkParamTimeUnit(char *text, int unit);
char *dupStringCommand(const char *text);
int parseSymbolicMap(const char *text);
int checkPreExecRequeEValues(struct parameterInfo *param, const char *text, const char *fname, int *lineNum);

// Parsers shared with the queue reader: time units, plan settings, the
// relaxed dispatch order, run-time limits, the over-run-limit kill and the
// setup error-code lists.
int getTimeConfigUnit(char *text);
int validatePlanSettings(const char *value, int *delay, int *maxJobs, int *rschedTime);
int checkRelaxJobDispatchOrderStr(const char *value, char *durationText, char *shareText);
int checkRelaxJobDispatchOrderShareStr(const char *text);
void processRelaxJobDispatchOrder(const char *value, struct parameterInfo *param, const char *caller,
                                  const char *fname, int lineNum);
int parseTimeLimit(const char *value, const char *key, const char *caller, const char *fname, int lineNum,
                   int *limit, char **hostSpec);
int parseKillJobsOverRunlimit(const char *value, struct parameterInfo *param, const char *fname, int lineNum);
int parseRequeueSetupRuvApiError(const char *word, int *exclude, int *low, int *high, const char **reason);
int checkRequeueSetupRuvApiError(const char *list, char **text);
int isRequeueSetupRuvApiError(const char *list, int code);
// Merges the code ranges (data of each entry) of a table in place; a copy
// of one range (NULL without memory).
void mergeEntriesInTbl(hTab *tab);
void *myDupData(void *range);

// The strict resource-requirement syntax is in force (set by the embedding
// program); the default resource-requirement order the section gave.
extern int isNewParserEnabled;
void setNewParserEnabled(int enabled);
extern char *config_resreq_order;

// What REMOVE_HUNG_JOBS_FOR applies when the daemon parses it for use.
extern int forceKillRunLimit;
extern int forceKillRunLimitTimeout;
extern int removeJobHostUnavailable;
extern int removeJobHostUnavailableTimeout;

// Set by the parameters reader for the queue reader and the daemon.
extern int appendSyncHostStatMsgForExpress;
extern float ParamadjustFactor;
extern float ParamfwdJobFactor;
extern int cleanTimeoutJobWait4PDone;

// Logs that call (for size bytes) failed inside fn and sets the batch
// error to no memory.
void confNoMemory_(const char *fn, const char *call, size_t size);
// The same log line, the batch error left as it is.
void confLogNoMemory_(const char *fn, const char *call, size_t size);
// Room for a host's official name and its terminator.
constexpr int OFFICIAL_NAME_LEN = 1025;

// The queue reader's name in its log messages.
inline constexpr char queueReaderFn_[] = "do_Queues";

// Frees a share list as zuk_parseShares hands it out: count names and their
// shares.
void freeShares_(char **names, int *shares, int count);

// A field of the parameter record at a byte offset.
template <typename T> T *paramField_(struct parameterInfo *param, size_t offset)
{
    return (T *)((char *)param + offset);
}

#endif
