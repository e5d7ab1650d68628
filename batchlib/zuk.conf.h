// Module state of the batch configuration readers: the parameter keyword
// list, the group tables and their name indexes, the temporary tables the
// embedding program brackets its reads with, and the reader hooks.
#ifndef ZUK_CONF_H
#define ZUK_CONF_H

#include <sys/time.h>
#include <sys/times.h>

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
// A CPU frequency: a number with an optional unit GHz (the default), MHz
// or KHz, blanks around allowed. 0 with the kilohertz stored when it lies
// from 1 to 10^9 kHz; -1 for a value of 0, -2 for anything else (0 stored
// then); a NULL text gives 0 and stores 0.
int cpuFrequencyCheck(const char *text, int *khz);
int setMaxHostSpec(void);
int updateLocalHostGroups(struct HostConf *conf);
int updateLocalHGInfoEnt(struct groupInfoEnt *grp);
int syncupMemberList(struct groupInfoEnt *grp);

// The queue table of the queue reader and its capacity.
extern struct queueInfoEnt **queues;
extern int numofqueues;
extern int queuesize;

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

// The word splitter of exit-value lists: the next word as getNextWord_
// reads it, with a '(' ending a word right after it and a ')' inside a word
// left to start the next one, so that EXCLUDE(1 2) reads as "EXCLUDE(",
// "1", "2", ")". The word lives in getNextWord_'s buffer; NULL at the end.
char *a_getNextWord_(char **cursor);

#endif
