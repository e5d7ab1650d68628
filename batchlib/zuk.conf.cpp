// The parameters file reader: Parameters sections of zuk.params, read as
// horizontal KEY=value blocks into one keyword table and applied to the
// batch parameter record keyword by keyword, in the keyword list's order.
// Every rejected line or value is logged and left out; the read goes on.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "lib.misc.h"
#include "lib.words.h"
#include "zo.h"
#include "zuk.conf.h"
#include "zuk.h"

// zuk_readparam compares this name without regard to case, while do_Param passes it on to the
// end-of-section test and prints it in messages.
#define PARAM_SECTION "parameters"
#define HVALUE_WORD_MAX 4095         // longest keyword word of a block line
#define HVALUE_RUN_MAX 4094          // longest blank-free run of a value
#define PARAM_INT_MAX 2147483646     // largest integer a keyword accepts
// This is one above PARAM_INT_MAX, so an accepted number can't be confused with a rejected one. It
// also compares greater than any upper limit, so code that clamps must test for it first. Many int
// members in fieldDefaults start at the same number.
#define PARAM_UNSET 2147483647       // my_atoi's answer for a rejected text
// 35791394 * 60 is 2147483640, the last product that fits 32 bits. INT_MINUTES compares with "less
// than", so 35791393 is still multiplied, while 35791394 and above are clamped to PARAM_INT_MAX.
#define CHUNK_MINUTES_MAX 35791394   // minutes whose seconds still fit
#define MEGABYTE 1048576LL
// Lowest and highest refresh time accepted as the first word of KVD_REFRESH_TIME. The high limit
// also bounds the second word, whose own low limit is 0.
#define KVD_REFRESH_LOW 5
#define KVD_REFRESH_HIGH 300
#define KVD_REFRESH_MIN_DEFAULT 10

// Result of the last read. zuk_readparam allocates the outer structure once and keeps its address,
// but frees and replaces the param record at each later call, so a saved pointer to param or to a
// text in it doesn't survive the next read.
struct ParamConf *pConf;
// Stays 1 while the minimum refresh time is a default, and is cleared by doKvdRefreshTime when it
// accepts a second word. A rejected second word changes the minimum but leaves this flag alone.
int isDefaultMinKvdRefreshTime = 1;

namespace {

// Turns each name of the ZUK_PARAM_KEYWORDS list into a string literal with its comma, so the name
// table follows the list without a second copy to maintain.
#define ZUK_PARAM_NAME(name) #name,
// do_Param copies this table row by row and uses the row number as the keyword's PARAM_ index. The
// order of names must therefore agree with the PARAM_ constants, or a value would go to another
// keyword's handler.
const char *const paramKeywordNames[PARAM_KEYWORD_COUNT] = {ZUK_PARAM_KEYWORDS(ZUK_PARAM_NAME)};
#undef ZUK_PARAM_NAME

// ---- Record defaults ------------------------------------------------------

enum defaultType { DEF_INT, DEF_INT64, DEF_FLOAT, DEF_TEXT };

// One starting value of the record. The offset says where to write and the type says how wide the
// write is, so the type must match the member's declaration: DEF_INT64 on an int member would
// overwrite its neighbour.
struct fieldDefault {
    size_t offset;
    defaultType type;
    // A double holds the 32-bit integers, the 64-bit 1073741824 and the float defaults of this
    // table exactly, so one column serves the three numeric types. initParameterInfo casts it to
    // the member's type.
    double number;
    // Read for DEF_TEXT rows; the numeric rows leave it NULL.
    const char *text;
};

// Offset of a record member, used by both fieldDefaults and intKeywords and undefined after the
// last of them.
#define P(member) offsetof(struct parameterInfo, member)

// Members not listed here start at 0 (the record is allocated cleared).
const fieldDefault fieldDefaults[] = {
    {P(KVD_SLEEP_TIME), DEF_INT, 2147483647, NULL},
    {P(HVD_SLEEP_TIME), DEF_INT, 2147483647, NULL},
    {P(JOB_ACCEPT_INTERVAL), DEF_INT, 2147483647, NULL},
    {P(JOB_ACCEPT_INTERVAL_UNIT), DEF_INT, 0, NULL},
    {P(MAX_RETRY), DEF_INT, 2147483647, NULL},
    {P(MAX_HVD_FAIL), DEF_INT, 2147483647, NULL},
    {P(PREEM_PERIOD), DEF_INT, 2147483647, NULL},
    {P(CLEAN_PERIOD), DEF_INT, 2147483647, NULL},
    {P(MAX_JOB_NUM), DEF_INT, 2147483647, NULL},
    {P(HIST_HOURS), DEF_FLOAT, 2147483648.0, NULL},
    {P(PG_SUSP_IT), DEF_INT, 2147483647, NULL},
    {P(RETRY_INTERVAL), DEF_INT, 2147483647, NULL},
    {P(NQS_QUEUES_FLAGS), DEF_INT, 2147483647, NULL},
    {P(NQS_REQUESTS_FLAGS), DEF_INT, 2147483647, NULL},
    {P(MAX_PREEXEC_RETRY), DEF_INT, 2147483647, NULL},
    {P(LOCAL_MAX_PREEXEC_RETRY), DEF_INT, 2147483647, NULL},
    {P(EVENT_WATCH_TIME), DEF_INT, 2147483647, NULL},
    {P(RUN_TIME_FACTOR), DEF_FLOAT, 2147483648.0, NULL},
    {P(WAIT_TIME_FACTOR), DEF_FLOAT, 2147483648.0, NULL},
    {P(RUN_JOB_FACTOR), DEF_FLOAT, 2147483648.0, NULL},
    {P(SULNAR_CHK_INTVL), DEF_INT, 2147483647, NULL},
    {P(RUSAGE_UPDATE_RATE), DEF_INT, 2147483647, NULL},
    {P(RUSAGE_UPDATE_PERCENT), DEF_INT, 2147483647, NULL},
    {P(COND_CHECK_TIME), DEF_INT, 2147483647, NULL},
    {P(MAX_HVD_CONNS), DEF_INT, 2147483647, NULL},
    {P(RSCHED_INTERVAL), DEF_INT, 2147483647, NULL},
    {P(MAX_SCHED_STAY), DEF_INT, 2147483647, NULL},
    {P(FRESH_PERIOD), DEF_INT, 2147483647, NULL},
    {P(PREEMPT_FOR), DEF_INT, 0, NULL},
    {P(ENABLE_USER_RESUME), DEF_INT, 0, NULL},
    {P(USER_ADVANCE_RESERVATION), DEF_INT, 0, NULL},
    {P(CPU_TIME_FACTOR), DEF_FLOAT, 2147483648.0, NULL},
    {P(FY_START), DEF_INT, 2147483647, NULL},
    {P(MAX_JOB_ARRAY_SIZE), DEF_INT, 2147483647, NULL},
    {P(EXCEPT_REPLAY_PERIOD), DEF_INT, 2147483647, NULL},
    {P(JOB_TERMINATE_INTERVAL), DEF_INT, 2147483647, NULL},
    {P(DISABLE_UACCT_MAP), DEF_INT, 0, NULL},
    {P(ENFORCE_FAIRSHARE_PROJ), DEF_INT, 0, NULL},
    {P(CHECK_PROJECT_UGRPMEMBERSHIP), DEF_INT, 0, NULL},
    {P(JOB_RUN_TIMES), DEF_INT, 2147483647, NULL},
    {P(DB_DEFAULT_INTVAL), DEF_INT, 5, NULL},
    {P(DB_LOAD_INTVAL), DEF_INT, 60, NULL},
    {P(DB_JOB_INFO_INTVAL), DEF_INT, 2147483647, NULL},
    {P(JOB_DEP_LAST_SUB), DEF_INT, 0, NULL},
    {P(MAX_JOB_NAME_DEP), DEF_INT, 2147483647, NULL},
    {P(JOB_SYN_JGRP), DEF_INT, 0, NULL},
    {P(MAX_USER_PRIORITY), DEF_INT, -1, NULL},
    {P(JOB_PRIORITY_OVER_TIME_VALUE), DEF_INT, -1, NULL},
    {P(JOB_PRIORITY_OVER_TIME_MINUTES), DEF_INT, -1, NULL},
    {P(ENABLE_AUTOADJUST), DEF_INT, 0, NULL},
    {P(AUTOADJUST_AT_NUM_PEND), DEF_INT, -1, NULL},
    {P(AUTOADJUST_AT_PERCENT), DEF_FLOAT, -1.0, NULL},
    {P(SHARED_RESOURCE_UPDATE_FACTOR), DEF_INT, 2147483647, NULL},
    {P(SCHE_RAW_LOAD), DEF_INT, 0, NULL},
    {P(MAX_JOB_MSG_NUM), DEF_INT, 2147483647, NULL},
    {P(MAX_JOB_ATTA_SIZE), DEF_INT, 2147483647, NULL},
    {P(KVD_REFRESH_TIME), DEF_INT, 5, NULL},
    {P(FL_RUSAGE_UPDATE_INTERVAL), DEF_INT, -1, NULL},
    {P(PRE_EXEC_DELAY), DEF_INT, 2147483647, NULL},
    {P(EVENT_UPDATE_INTERVAL), DEF_INT, -1, NULL},
    {P(RESOURCE_RESERVE_PER_TASK), DEF_INT, 0, NULL},
    {P(MAX_JOBID), DEF_INT, 2147483647, NULL},
    {P(PREEMPTION_WAIT_TIME), DEF_INT, 2147483647, NULL},
    {P(MAX_ACCT_ARCHIVE_FILE), DEF_INT, -1, NULL},
    {P(ACCT_ARCHIVE_AGE), DEF_INT, -1, NULL},
    {P(ACCT_ARCHIVE_SIZE), DEF_INT, -1, NULL},
    {P(COMMITTED_RUN_TIME_FACTOR), DEF_FLOAT, 0.0, NULL},
    {P(ENABLE_HIST_RUN_TIME), DEF_INT, 0, NULL},
    {P(FL_RECLAIM_DELAY), DEF_INT, 10, NULL},
    {P(CHUNK_JOB_DURATION), DEF_INT, -1, NULL},
    {P(JOB_SCHEDULING_INTERVAL), DEF_INT, 2147483647, NULL},
    {P(PEND_REASON_MAX_JOBS), DEF_INT, 2147483647, NULL},
    {P(PEND_REASON_UPDATE_INTERVAL), DEF_INT, 2147483647, NULL},
    {P(PEND_REASON_UPDATEALL_INTERVAL), DEF_INT, 2147483647, NULL},
    {P(FL_PENDING_REASON_UPDATE_INTERVAL), DEF_INT, 2147483647, NULL},
    {P(FL_PENDING_REASON_PKG_SIZE), DEF_INT, 2147483647, NULL},
    {P(NO_PREEMPT_RUN_TIME), DEF_INT, -1, NULL},
    {P(NO_PREEMPT_FINISH_TIME), DEF_INT, -1, NULL},
    {P(ABS_RUNLIMIT), DEF_INT, 0, NULL},
    {P(JOB_EXIT_RATE_DURATION), DEF_INT, 2147483647, NULL},
    {P(ROVAIN_TRIGGER_DURATION), DEF_INT, 2147483647, NULL},
    {P(MAX_JOBINFO_QUERY_PERIOD), DEF_INT, 2147483647, NULL},
    {P(SUB_TRY_INTERVAL), DEF_INT, 2147483647, NULL},
    {P(MAX_PEND_JOBS), DEF_INT, 2147483647, NULL},
    {P(MAX_PEND_SLOTS), DEF_INT, 2147483647, NULL},
    {P(MAX_CONCURRENT_JOB_QUERY), DEF_INT, 2147483647, NULL},
    {P(MIN_SWITCH_PERIOD), DEF_INT, 0, NULL},
    {P(CONDENSE_PENDING_REASONS), DEF_INT, 0, NULL},
    {P(PARALLEL_SCHED_BY_SLOT), DEF_INT, 0, NULL},
    {P(JOB_POSITION_CONTROL_BY_ADMIN), DEF_INT, 0, NULL},
    {P(DETECT_IDLE_JOB_AFTER), DEF_INT, 0, NULL},
    {P(USE_SYMBOLIC_JOB_PRIORITY), DEF_INT, 0, NULL},
    {P(JOB_PRIORITY_MAPPING_ROUNDING), DEF_INT, 1, NULL},
    {P(MAX_INFO_DIRS), DEF_INT, 0, NULL},
    {P(KVD_REFRESH_TIME_MIN), DEF_INT, 10, NULL},
    {P(ZUK_STOP_ASKING_LICENSES_TO_DX), DEF_INT, 1, NULL},
    {P(EXPIRED_TIME), DEF_INT, -1, NULL},
    {P(ENABLE_EVENT_STREAM), DEF_INT, 0, NULL},
    {P(MAX_EVENT_STREAM_SIZE), DEF_INT, 0, NULL},
    {P(ZUK_SYNC_HOST_STAT_VORN), DEF_INT, 1, NULL},
    {P(SLA_TIMER), DEF_INT, -1, NULL},
    {P(KVD_VOQ_TIME2LIVE), DEF_INT, -1, NULL},
    {P(KVD_VOQ_CONNECT_TIMEOUT), DEF_INT, -1, NULL},
    {P(KVD_VOQ_READ_TIMEOUT), DEF_INT, -1, NULL},
    {P(KVD_USE_VOQ_MXJ), DEF_INT, 0, NULL},
    {P(KVD_VOQ_RECLAIM_BY_QUEUE), DEF_INT, 0, NULL},
    {P(DEFAULT_SLA_VELOCITY), DEF_INT, 0, NULL},
    {P(GLOBAL_EXIT_RATE), DEF_FLOAT, 2147483648.0, NULL},
    {P(ENABLE_EXIT_RATE_PER_SLOT), DEF_INT, 0, NULL},
    {P(SCHED_METRIC_ENABLE), DEF_INT, 0, NULL},
    {P(SCHED_METRIC_SAMPLE_PERIOD), DEF_INT, 60, NULL},
    {P(NEWJOB_REFRESH), DEF_INT, 0, NULL},
    {P(PREEMPT_JOBTYPE), DEF_INT, 0, NULL},
    {P(JOB_RUNLIMIT_RATIO), DEF_INT, 0, NULL},
    {P(JOB_INCLUDE_POSTPROC), DEF_INT, 0, NULL},
    {P(JOB_POSTPROC_TIMEOUT), DEF_INT, 2147483647, NULL},
    {P(VENDRA_UPDATE_SUMMARY_INTERVAL), DEF_INT, 2147483647, NULL},
    {P(VENDRA_UPDATE_SUMMARY_BY_TASK), DEF_INT, 2147483647, NULL},
    {P(VENDRA_REQUEUE_LIMIT), DEF_INT, 2147483647, NULL},
    {P(VENDRA_RETRY_LIMIT), DEF_INT, 2147483647, NULL},
    {P(VENDRA_MAX_TASKS), DEF_INT, 2147483647, NULL},
    {P(VENDRA_MAX_RUNTIME), DEF_INT, 2147483647, NULL},
    {P(JOB_GROUP_CLEAN), DEF_INT, 0, NULL},
    {P(MAX_JOB_PREEMPT), DEF_INT, 2147483647, NULL},
    {P(MAX_JOB_REQUEUE), DEF_INT, 2147483647, NULL},
    {P(NO_PREEMPT_RUN_TIME_PERCENT), DEF_INT, -1, NULL},
    {P(NO_PREEMPT_FINISH_TIME_PERCENT), DEF_INT, -1, NULL},
    {P(SLOT_RESERVE_JLU_QLIMIT), DEF_INT, 0, NULL},
    {P(THRESHOLD_JOBS_DISPATCHED_PER_SESSION), DEF_INT, 2147483647, NULL},
    {P(USE_SUSP_SLOTS), DEF_INT, 1, NULL},
    {P(MAX_EVENT_STREAM_FILE_NUMBER), DEF_INT, 10, NULL},
    {P(PRIVILEGED_USER_FORCE_SKORV), DEF_INT, 0, NULL},
    {P(FL_SCHEDULING_ENHANCE), DEF_INT, 0, NULL},
    {P(FL_UPDATE_INTERVAL), DEF_INT, 0, NULL},
    {P(ENABLE_HOST_INTERSECTION), DEF_INT, 0, NULL},
    {P(ENFORCE_ONE_UG_LIMITS), DEF_INT, 0, NULL},
    {P(LOG_RUNTIME_EST_EXCEEDED), DEF_INT, 1, NULL},
    {P(FAIRSHARE_ADJUSTMENT_FACTOR), DEF_FLOAT, 2147483648.0, NULL},
    {P(SIM_CPU_FACTOR), DEF_INT, 0, NULL},
    {P(EXTEND_JOB_EXCEPTION_NOTIFY), DEF_INT, 0, NULL},
    {P(RUN_TIME_DECAY), DEF_INT, 0, NULL},
    {P(ADVRSV_USER_LIMIT), DEF_INT, 100, NULL},
    {P(NO_PREEMPT_INTERVAL), DEF_INT, -1, NULL},
    {P(MAX_TOTAL_TIME_PREEMPT), DEF_INT, -1, NULL},
    {P(SARVEL_DUPLICATE_UNIX_UG), DEF_INT, 0, NULL},
    {P(STRICT_UG_CONTROL), DEF_INT, 0, NULL},
    {P(ENFORCE_UG_TREE), DEF_INT, 0, NULL},
    {P(PREEMPT_DELAY), DEF_INT, -1, NULL},
    {P(JOB_PREPROC_TIMEOUT), DEF_INT, 2147483647, NULL},
    {P(RUNTIME_LOG_INTERVAL), DEF_INT, -1, NULL},
    {P(INCLUDE_DETAIL_REASONS), DEF_INT, -1, NULL},
    {P(REMOVE_HUNG_JOBS_FOR), DEF_INT, 0, NULL},
    {P(VX_RES_UPDATE_INTERVAL), DEF_INT, 2147483647, NULL},
    {P(DEP_JOBS_EVAL), DEF_INT, 2147483647, NULL},
    {P(FWD_PEND_JOB_FACTOR), DEF_FLOAT, 2147483648.0, NULL},
    {P(SCHEDULER_THREADS), DEF_INT, 0, NULL},
    {P(JOB_SWITCH2_EVENT), DEF_INT, 0, NULL},
    {P(TUNDEL_UPDATE_INTERVAL), DEF_INT, -1, NULL},
    {P(TUNDEL_UPDATE_INTERVAL_UNIT), DEF_INT, 0, NULL},
    {P(SCHED_PER_JOB_SORT), DEF_INT, 0, NULL},
    {P(JOB_CWD_TTL), DEF_INT, -1, NULL},
    {P(GD_VMJOB_MEM_REQ), DEF_INT, 1024, NULL},
    {P(GD_VM_MEMSIZE_STEP), DEF_INT, 512, NULL},
    {P(GD_JOB_DISPATCH_RETRY_NUM), DEF_INT, 5, NULL},
    {P(GD_JOBVM_RESTORE_DELAY_TIME), DEF_INT, 0, NULL},
    {P(GD_PERMIT_ALTERNATIVE_RESREQ), DEF_INT, 0, NULL},
    {P(KINTAR_MODIFY_RUSAGE), DEF_INT, 0, NULL},
    {P(RESIZABLE_JOBS), DEF_INT, 0, NULL},
    {P(VOQ_SLOTBASED_VELOCITY_SLA), DEF_INT, 1, NULL},
    {P(RELEASE_MEM_FOR_SUSP_JOBS), DEF_INT, 0, NULL},
    {P(STRIPING_WITH_MINIMUM_NETWORK), DEF_INT, 0, NULL},
    {P(MAX_PROTOCOL_INSTANCES), DEF_INT, -1, NULL},
    {P(JOB_DISTRIBUTE_ON_HOST), DEF_INT, 0, NULL},
    {P(DEFAULT_RESREQ_ORDER), DEF_TEXT, 0, "r15s:pg"},
    {P(GD_TIMEOUT_WAITING_HVD_START), DEF_INT, 1800, NULL},
    {P(MAX_CONCURRENT_QUERY), DEF_INT, 2147483647, NULL},
    {P(CLEAN_PERIOD_DONE), DEF_INT, 0, NULL},
    {P(POWER_SUSPEND_TIMEOUT), DEF_INT, 600, NULL},
    {P(POWER_STATUS_LOG_MAX), DEF_INT, 10000, NULL},
    {P(POWER_ON_WAIT), DEF_INT, 0, NULL},
    {P(MAX_JOB_PREEMPT_RESET), DEF_INT, 1, NULL},
    {P(SECURE_JOB_INFO_LEVEL), DEF_INT, 0, NULL},
    {P(ENABLE_JOB_INFO_BY_ADMIN_ROLE), DEF_INT, 0, NULL},
    {P(SECURE_INFODIR_USER_ACCESS), DEF_INT, 0, NULL},
    {P(IGNORE_HOSTNAME_CHECK), DEF_INT, 0, NULL},
    {P(ORPHAN_JOB_TERM_GRACE_PERIOD), DEF_INT, 2147483647, NULL},
    {P(LOCAL_MAX_PREEXEC_RETRY_ACTION), DEF_INT, 0, NULL},
    {P(VMR_UPDATE_SUMMARY_INTERVAL), DEF_INT, 2147483647, NULL},
    {P(GD_HOST_DEFRAG_MAX_CONCURRENT_NUM_JOBS), DEF_INT, -1, NULL},
    {P(GD_HOST_DEFRAG_ACCT_DISABLE), DEF_INT, -1, NULL},
    {P(CU_INTERACTION_WITH_HOST_PREF), DEF_INT, 1, NULL},
    {P(ADAPTIVE_CHUNKING), DEF_INT, -1, NULL},
    {P(FL_SORT_BY_SUBMIT_TIME), DEF_INT, 0, NULL},
    {P(ESTIMATOR_MAX_TIME_PREDICTION), DEF_INT, -1, NULL},
    {P(ESTIMATOR_MAX_JOBS_PREDICTION), DEF_INT, -1, NULL},
    {P(ESTIMATOR_MAX_RUNTIME_PREDICTION), DEF_INT, -1, NULL},
    {P(ESTIMATOR_SIM_MAX_STEP_TIME), DEF_INT, -1, NULL},
    {P(ESTIMATOR_MAX_JOBS_PER_REPORT), DEF_INT, -1, NULL},
    {P(ESTIMATOR_REPORT_INTERVAL), DEF_INT, -1, NULL},
    {P(ESTIMATOR_SIM_ROUND_UP_TIME), DEF_INT, -1, NULL},
    {P(ESTIMATOR_SIM_START_INTERVAL), DEF_INT, -1, NULL},
    {P(ELIGIBLE_PENDINFO_SNAPSHOT_INTERVAL), DEF_INT, 5, NULL},
    {P(TRACK_ELIGIBLE_PENDINFO), DEF_INT, 0, NULL},
    {P(JOB_INFO_MEMORY_CACHE_SIZE), DEF_INT64, 1073741824, NULL},
    {P(JOB_INFO_EVENT_DUMP_INTERVAL), DEF_INT, 15, NULL},
    {P(RELAX_JOB_DISPATCH_ORDER), DEF_INT, 0, NULL},
    {P(MIN_ALLOC_REUSE_TIME), DEF_INT, -1, NULL},
    {P(MAX_ALLOC_REUSE_TIME), DEF_INT, -1, NULL},
    {P(JOB_ARRAY_EVENTS_COMBINE), DEF_INT, 0, NULL},
    {P(MAX_JOB_RESERVED), DEF_INT, 2147483647, NULL},
    {P(EVALUATE_JOB_DEPENDENCY_TIMEOUT), DEF_INT, 2147483647, NULL},
    {P(DEFAULT_OSTREL_TIMEOUT), DEF_INT, 2147483647, NULL},
    {P(EVALUATE_WAIT_CONDITION_TIMEOUT), DEF_INT, 2147483647, NULL},
    {P(LOG_JOB_SIGNAL_FOR_HOST_UNAVAIL), DEF_INT, 0, NULL},
    {P(DISABLE_STREAM_METRIC_LOG), DEF_INT, 0, NULL},
    {P(FWD_JOB_FACTOR), DEF_FLOAT, 2147483648.0, NULL},
    {P(ROVAIN_TRIGGER_INTERVAL), DEF_INT, 0, NULL},
    {P(PERSIST_LIVE_CONF), DEF_INT, 1, NULL},
    {P(ALLOCATION_PLANNER), DEF_INT, 0, NULL},
    {P(ALLOC_PLANNER_WINDOW), DEF_INT, -1, NULL},
    {P(ALLOC_PLANNER_MAX_TIME), DEF_INT, -1, NULL},
    {P(ENABLE_RESERVE), DEF_INT, 0, NULL},
    {P(PLAN_DELAY), DEF_INT, -1, NULL},
    {P(PLAN_MAX_JOBS), DEF_INT, -1, NULL},
    {P(ESTIMATED_RUNTIME), DEF_INT, -1, NULL},
    {P(RC_MAX_REQUESTS), DEF_INT, 300, NULL},
    {P(PLAN_RSCHED_TIME), DEF_INT, 2147483647, NULL},
    {P(ENFORCE_SECURE_PATH), DEF_INT, 0, NULL},
    {P(AR_RUNLIMIT_CHECK), DEF_INT, 0, NULL},
    {P(AR_ACCESS_CHECK), DEF_INT, 1, NULL},
    {P(KILL_JOBS_OVER_RUNLIMIT_INTERVAL), DEF_INT, -1, NULL},
    {P(KILL_JOBS_OVER_RUNLIMIT_WAITTIME), DEF_INT, -1, NULL},
    {P(GPU_RUN_TIME_FACTOR), DEF_FLOAT, -1.0, NULL},
    {P(ENABLE_GPU_HIST_RUN_TIME), DEF_INT, 0, NULL},
    {P(DOCKER_IMAGE_AFFINITY), DEF_INT, 0, NULL},
    {P(GPU_REQ_MERGE), DEF_INT, 0, NULL},
    {P(SHARE_HOSTS_FOR_COMPOUND_RESREQ), DEF_INT, 0, NULL},
    {P(KB_RECV_TIMEOUT), DEF_INT, 20, NULL},
    {P(ATTR_MAX_NUM), DEF_INT, 0, NULL},
    {P(ATTR_TTL), DEF_INT, 0, NULL},
    {P(SAME_JOB_AFFINITY), DEF_INT, 0, NULL},
    {P(SIMPLIFIED_GUARANTEE), DEF_INT, 0, NULL},
    {P(RSV_PREFER_GPU_HOSTS), DEF_INT, 0, NULL},
    {P(JOB_DISPATCH_PACK_SIZE), DEF_INT, 300, NULL},
    {P(MAX_JOB_SCHEDULING_INTERVAL), DEF_INT, 45, NULL},
    {P(GLOBAL_LIMITS), DEF_INT, 0, NULL},
};

// ---- Integer keywords -----------------------------------------------------

// Range of a keyword's number and the lower bound its message shows.
enum intRange { RANGE_POSITIVE, RANGE_ZERO_SHOWN_ZERO, RANGE_ZERO_SHOWN_ONE };

// What becomes of an accepted number.
enum intAction {
    // The number goes unchanged into the int member at the row's offset.
    INT_STORE,
    INT_DROP,           // checked only
    INT_SULNAR,         // stored, then traced
    INT_MONTH,          // 1..12 stored as 0..11
    INT_DB_LOAD,        // at least 15 minutes
    // FL_RUSAGE_UPDATE_INTERVAL is the keyword that uses it. Its default is -1, so a configured 0,
    // stored as 2147483647, can still be told from a keyword that was not given.
    INT_ZERO_UNSET,     // 0 stores "not configured"
    INT_MINUTES,        // stored as seconds, clamped
    INT_MEGABYTES,      // 64-bit bytes
    INT_KVD_REFRESH     // one or two words of its own
};

// Describes how doIntParam treats one keyword: the range is checked first, and the action then
// decides what is written at the offset. A new plain integer keyword needs just a row here.
struct intKeyword {
    int index;
    // Must name an int member, or a 64-bit one for INT_MEGABYTES. The INT_DROP row has 0 here
    // because that action writes nothing.
    size_t offset;
    intRange range;
    intAction action;
};

// Rows are found by index, so their order here has no effect. Two keywords may share a member:
// MAX_PREEXEC_RETRY and REMOTE_MAX_PREEXEC_RETRY both write MAX_PREEXEC_RETRY, and when both are
// given the one later in the keyword list wins, whatever their order in the file.
const intKeyword intKeywords[] = {
    {PARAM_KVD_SLEEP_TIME, P(KVD_SLEEP_TIME), RANGE_POSITIVE, INT_STORE},
    {PARAM_CLEAN_PERIOD, P(CLEAN_PERIOD), RANGE_POSITIVE, INT_STORE},
    {PARAM_MAX_RETRY, P(MAX_RETRY), RANGE_POSITIVE, INT_STORE},
    {PARAM_HVD_SLEEP_TIME, P(HVD_SLEEP_TIME), RANGE_POSITIVE, INT_STORE},
    {PARAM_MAX_JOB_NUM, P(MAX_JOB_NUM), RANGE_POSITIVE, INT_STORE},
    {PARAM_RETRY_INTERVAL, P(RETRY_INTERVAL), RANGE_POSITIVE, INT_STORE},
    {PARAM_MAX_HVD_FAIL, P(MAX_HVD_FAIL), RANGE_POSITIVE, INT_STORE},
    {PARAM_PREEM_PERIOD, P(PREEM_PERIOD), RANGE_POSITIVE, INT_STORE},
    {PARAM_NQS_QUEUES_FLAGS, P(NQS_QUEUES_FLAGS), RANGE_POSITIVE, INT_STORE},
    {PARAM_NQS_REQUESTS_FLAGS, P(NQS_REQUESTS_FLAGS), RANGE_POSITIVE, INT_STORE},
    {PARAM_MAX_PREEXEC_RETRY, P(MAX_PREEXEC_RETRY), RANGE_POSITIVE, INT_STORE},
    {PARAM_ZUK_ENABLE_PJS, 0, RANGE_POSITIVE, INT_DROP},
    {PARAM_SULNAR_CHK_INTVL, P(SULNAR_CHK_INTVL), RANGE_POSITIVE, INT_SULNAR},
    {PARAM_RUSAGE_UPDATE_RATE, P(RUSAGE_UPDATE_RATE), RANGE_POSITIVE, INT_STORE},
    {PARAM_RUSAGE_UPDATE_PERCENT, P(RUSAGE_UPDATE_PERCENT), RANGE_POSITIVE, INT_STORE},
    {PARAM_COND_CHECK_TIME, P(COND_CHECK_TIME), RANGE_POSITIVE, INT_STORE},
    {PARAM_MAX_HVD_CONNS, P(MAX_HVD_CONNS), RANGE_POSITIVE, INT_STORE},
    {PARAM_EVENT_WATCH_TIME, P(EVENT_WATCH_TIME), RANGE_POSITIVE, INT_STORE},
    {PARAM_MAX_SCHED_STAY, P(MAX_SCHED_STAY), RANGE_POSITIVE, INT_STORE},
    {PARAM_FRESH_PERIOD, P(FRESH_PERIOD), RANGE_POSITIVE, INT_STORE},
    {PARAM_RSCHED_INTERVAL, P(RSCHED_INTERVAL), RANGE_POSITIVE, INT_STORE},
    {PARAM_FY_START, P(FY_START), RANGE_POSITIVE, INT_MONTH},
    {PARAM_MAX_JOB_ARRAY_SIZE, P(MAX_JOB_ARRAY_SIZE), RANGE_POSITIVE, INT_STORE},
    {PARAM_EXCEPT_REPLAY_PERIOD, P(EXCEPT_REPLAY_PERIOD), RANGE_POSITIVE, INT_STORE},
    {PARAM_JOB_TERMINATE_INTERVAL, P(JOB_TERMINATE_INTERVAL), RANGE_POSITIVE, INT_STORE},
    {PARAM_JOB_RUN_TIMES, P(JOB_RUN_TIMES), RANGE_POSITIVE, INT_STORE},
    {PARAM_DB_DEFAULT_INTVAL, P(DB_DEFAULT_INTVAL), RANGE_POSITIVE, INT_STORE},
    {PARAM_DB_HJOB_COUNT_INTVAL, P(DB_HJOB_COUNT_INTVAL), RANGE_POSITIVE, INT_STORE},
    {PARAM_DB_QJOB_COUNT_INTVAL, P(DB_QJOB_COUNT_INTVAL), RANGE_POSITIVE, INT_STORE},
    {PARAM_DB_UJOB_COUNT_INTVAL, P(DB_UJOB_COUNT_INTVAL), RANGE_POSITIVE, INT_STORE},
    {PARAM_DB_JOB_RES_USAGE_INTVAL, P(DB_JOB_RES_USAGE_INTVAL), RANGE_POSITIVE, INT_STORE},
    {PARAM_DB_LOAD_INTVAL, P(DB_LOAD_INTVAL), RANGE_POSITIVE, INT_DB_LOAD},
    {PARAM_DB_JOB_INFO_INTVAL, P(DB_JOB_INFO_INTVAL), RANGE_POSITIVE, INT_STORE},
    {PARAM_JOB_DEP_LAST_SUB, P(JOB_DEP_LAST_SUB), RANGE_ZERO_SHOWN_ONE, INT_STORE},
    {PARAM_JOB_SYN_JGRP, P(JOB_SYN_JGRP), RANGE_POSITIVE, INT_STORE},
    {PARAM_MAX_USER_PRIORITY, P(MAX_USER_PRIORITY), RANGE_POSITIVE, INT_STORE},
    {PARAM_MAX_JOB_MSG_NUM, P(MAX_JOB_MSG_NUM), RANGE_ZERO_SHOWN_ZERO, INT_STORE},
    {PARAM_MAX_JOB_ATTA_SIZE, P(MAX_JOB_ATTA_SIZE), RANGE_ZERO_SHOWN_ONE, INT_STORE},
    {PARAM_KVD_REFRESH_TIME, P(KVD_REFRESH_TIME), RANGE_POSITIVE, INT_KVD_REFRESH},
    {PARAM_FL_RUSAGE_UPDATE_INTERVAL, P(FL_RUSAGE_UPDATE_INTERVAL), RANGE_ZERO_SHOWN_ZERO,
     INT_ZERO_UNSET},
    {PARAM_PRE_EXEC_DELAY, P(PRE_EXEC_DELAY), RANGE_POSITIVE, INT_STORE},
    {PARAM_FL_RECLAIM_DELAY, P(FL_RECLAIM_DELAY), RANGE_POSITIVE, INT_STORE},
    {PARAM_CHUNK_JOB_DURATION, P(CHUNK_JOB_DURATION), RANGE_POSITIVE, INT_MINUTES},
    {PARAM_MAX_JOB_NAME_DEP, P(MAX_JOB_NAME_DEP), RANGE_POSITIVE, INT_STORE},
    {PARAM_REMOTE_MAX_PREEXEC_RETRY, P(MAX_PREEXEC_RETRY), RANGE_POSITIVE, INT_STORE},
    {PARAM_LOCAL_MAX_PREEXEC_RETRY, P(LOCAL_MAX_PREEXEC_RETRY), RANGE_POSITIVE, INT_STORE},
    {PARAM_CLEAN_PERIOD_DONE, P(CLEAN_PERIOD_DONE), RANGE_POSITIVE, INT_STORE},
    {PARAM_JOB_INFO_MEMORY_CACHE_SIZE, P(JOB_INFO_MEMORY_CACHE_SIZE), RANGE_ZERO_SHOWN_ZERO,
     INT_MEGABYTES},
    {PARAM_JOB_INFO_EVENT_DUMP_INTERVAL, P(JOB_INFO_EVENT_DUMP_INTERVAL), RANGE_POSITIVE,
     INT_STORE},
};

#undef P

// Linear search by keyword index. NULL means that the keyword has no row, which doIntParam reports
// after it has checked the number.
const intKeyword *findIntKeyword(int index)
{
    for (const intKeyword &row : intKeywords)
        if (row.index == index)
            return &row;
    return NULL;
}

// The one or two words of KVD_REFRESH_TIME: the refresh time, then
// optionally its minimum; the two are not compared.
void doKvdRefreshTime(const paramPlace &at, const char *value)
{
    // The handlers log under the name of the section reader that calls them, so messages about a
    // keyword carry "do_Param" whichever function found the problem.
    static const char fn[] = "do_Param";
    struct parameterInfo *param = pConf->param;
    // getNextWord_ takes the address of a char pointer and moves it past the word, hence the cast
    // and a separate cursor; value keeps pointing to the start of the text.
    char *cursor = (char *)value;
    char first[HVALUE_WORD_MAX + 1] = "";
    char *word = getNextWord_(&cursor);
    if (word != NULL)
        sstrncpy(first, word, sizeof(first));
    // The limits passed here are wide, so that a number outside 5 to 300 still comes back as
    // itself and can be clamped to the nearer end below. A value without a word, such as one made
    // of tabs, quietly gives 5.
    int n = word != NULL ? my_atoi(first, PARAM_UNSET, 0) : KVD_REFRESH_LOW;
    if (n >= KVD_REFRESH_LOW && n <= KVD_REFRESH_HIGH) {
        param->KVD_REFRESH_TIME = n;
    } else {
        // PARAM_UNSET is itself above 300, so it has to be excluded before the comparison. With
        // this, 400 becomes 300, 3 becomes 5, and a text such as "abc" becomes 5 as well.
        param->KVD_REFRESH_TIME = (n != PARAM_UNSET && n > KVD_REFRESH_HIGH) ? KVD_REFRESH_HIGH
                                                                             : KVD_REFRESH_LOW;
        zo_syslog(LOG_WARNING,
                  "%s: File%s in section Parameters ending at line %d: KVD_REFRESH_TIME value %s "
                  "is not valid. Specify an integer between %d and %d. Using value %d.",
                  fn, at.fname, at.lineNum, first, KVD_REFRESH_LOW, KVD_REFRESH_HIGH,
                  param->KVD_REFRESH_TIME);
        // A bad refresh time is replaced, not dropped, and the optional second word is still read
        // after it.
        zukerrno = ZUKE_CONF_WARNING;
    }
    word = getNextWord_(&cursor);
    if (word == NULL)
        return;
    // The limits lie one outside the accepted range, so 0 to 300 passes. For "10 20" the refresh
    // time becomes 10 and the minimum 20.
    int low = my_atoi(word, KVD_REFRESH_HIGH + 1, -1);
    if (low != PARAM_UNSET) {
        param->KVD_REFRESH_TIME_MIN = low;
        isDefaultMinKvdRefreshTime = 0;
        return;
    }
    // The first parse can't tell a number that is too large from other bad text, so the word is
    // parsed again with the widest limits. "500" then gives 500 and the minimum becomes 300, while
    // "-3" and "abc" both end at the default of 10.
    int any = my_atoi(word, PARAM_UNSET, -PARAM_UNSET);
    param->KVD_REFRESH_TIME_MIN = (any != PARAM_UNSET && any > KVD_REFRESH_HIGH)
                                      ? KVD_REFRESH_HIGH
                                      : KVD_REFRESH_MIN_DEFAULT;
    zo_syslog(LOG_ERR,
              "%s: File%s in section Parameters ending at line %d: minimum KVD_REFRESH_TIME value "
              "%s is not valid. Specify an integer between %d and %d or let minimum "
              "KVD_REFRESH_TIME use a system generated default value.",
              fn, at.fname, at.lineNum, word, 0, KVD_REFRESH_HIGH);
    zukerrno = ZUKE_CONF_WARNING;
}

// COMPUTE_UNIT_TYPES: the levels of the compute units, kept as written
// once the compute-unit module took them.
int doComputeUnitTypes(const paramPlace &at, const char *key, const char *value)
{
    static const char fn[] = "do_Param";
    // readHvalues_conf strips leading spaces but not tabs, so tabs are skipped here too. A value
    // of tabs alone gets past the empty test in do_Param and is caught just below.
    const char *text = value + strspn(value, " \t");
    if (text[0] == '\0') {
        zo_syslog(LOG_ERR, "%s: File %s in section Parameters ending at line %d: invalid value <%s> of <%s> : ignored;",
                  fn, at.fname, at.lineNum, value, key);
        zukerrno = ZUKE_CONF_WARNING;
        return 0;
    }
    // Receives the offending name from checkCU_param_types for the messages below. It starts
    // empty, so it is printable even if nothing was written to it.
    char bad[512] = "";
    // Zero or more means accepted. The negative codes are told apart in the switch below: -1 is a
    // memory failure, and the others concern the text of the value.
    int rc = checkCU_param_types(text, bad);
    struct parameterInfo *param = pConf->param;
    if (rc >= 0) {
        // The value belongs to the keyword list, which do_Param frees at the end of the section,
        // so the record needs a copy of its own. It is made before the old text is freed, so a
        // failed allocation leaves the earlier setting in place.
        char *copy = putstr_(text);
        if (copy == NULL) {
            zo_syslog(LOG_ERR, "%s: %s() failed, %m.", fn, "malloc");
            zukerrno = ZUKE_NO_MEM;
            return -1;
        }
        // An earlier Parameters section may already have set the types, and the later one replaces
        // them. In a fresh record the pointer is NULL, which free accepts.
        free(param->COMPUTE_UNIT_TYPES);
        param->COMPUTE_UNIT_TYPES = copy;
        return 0;
    }
    // Running out of memory returns -1 and ends the whole section, with ZUKE_NO_MEM telling
    // zuk_readparam to give up. The other codes drop this one value, keep the former setting and
    // let the section go on.
    switch (rc) {
    case -1:
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", fn, "malloc");
        zukerrno = ZUKE_NO_MEM;
        return -1;
    case -2:
        zo_syslog(LOG_ERR,
                  "%s: File %s at line %d: You specified a compute unit type name <%s> more than once for the "
                  "parameter %s. Ignoring line.",
                  fn, at.fname, at.lineNum, bad, key);
        break;
    case -3:
        zo_syslog(LOG_ERR,
                  "%s: File %s at line %d: The compute unit name <%s> is not valid. No special characters are "
                  "allowed. Ignoring line.",
                  fn, at.fname, at.lineNum, bad);
        break;
    case -4:
        zo_syslog(LOG_ERR,
                  "%s: File %s at line %d: compute unit type name <%s> is too long; the number of characters must be "
                  "less than or equal to %d. Ignoring line.",
                  fn, at.fname, at.lineNum, bad, 59);
        break;
    case -5:
        zo_syslog(LOG_ERR, "%s: File %s at line %d: The compute unit name <%s> is not valid. Ignoring line.", fn,
                  at.fname, at.lineNum, bad);
        break;
    // A negative code without a message of its own is not logged here, but it still sets the
    // warning number below and leaves the setting unchanged.
    default:
        break;
    }
    zukerrno = ZUKE_CONF_WARNING;
    return 0;
}

// The common handler of the numeric keywords without one of their own.
// Like every keyword handler it answers 0 to go on with the next row, -1
// to leave the rest of the section unapplied.
int doIntParam(const paramPlace &at, int index, const char *key, const char *value)
{
    static const char fn[] = "do_Param";
    const intKeyword *row = findIntKeyword(index);
    // KVD_REFRESH_TIME can hold two words and replaces bad values instead of ignoring them, so it
    // has to branch off before the single-number parse below.
    if (row != NULL && row->action == INT_KVD_REFRESH) {
        doKvdRefreshTime(at, value);
        return 0;
    }
    // A keyword without a row is checked as a positive integer first. Bad text for it is thus
    // reported as a bad number, and the "Impossible cases" message appears just for a valid
    // number.
    intRange range = row != NULL ? row->range : RANGE_POSITIVE;
    // The lower limit given to my_atoi lies one below the smallest accepted number: 0 admits 1 and
    // up, -1 admits 0 and up.
    int lower = range == RANGE_POSITIVE ? 0 : -1;
    int shown = range == RANGE_ZERO_SHOWN_ZERO ? 0 : 1;
    int n = my_atoi(value, PARAM_UNSET, lower);
    // A rejected value leaves the member as it was, either at its default or at the number set by
    // an earlier Parameters section.
    if (n == PARAM_UNSET) {
        zo_syslog(LOG_ERR,
                  "%s: File %s in section Parameters ending at line %d: Value <%s> of %s is not a "
                  "positive integer between %d and %d; ignored",
                  fn, at.fname, at.lineNum, value, key, shown, PARAM_INT_MAX);
        zukerrno = ZUKE_CONF_WARNING;
        return 0;
    }
    if (row == NULL) {
        zo_syslog(LOG_ERR, "%s: File%s in section Parameters ending at line %d: Impossible cases <%d>.",
                  fn, at.fname, at.lineNum, index);
        zukerrno = ZUKE_CONF_WARNING;
        return 0;
    }
    struct parameterInfo *param = pConf->param;
    // Computed for all actions, but not written through by INT_DROP, where it points at offset 0,
    // nor by INT_MEGABYTES, which takes a 64-bit pointer to the same offset.
    int *field = paramField_<int>(param, row->offset);
    switch (row->action) {
    case INT_STORE:
        *field = n;
        break;
    case INT_DROP:
        break;
    case INT_SULNAR:
        *field = n;
        zo_syslog(LOG_DEBUG, "%s: sulnarCheckIntvl =%d", fn, *field);
        break;
    case INT_MONTH:
        // Just the upper end needs a test, since RANGE_POSITIVE has already refused 0 and negative
        // numbers. April, given as 4, is stored as 3, while 13 is logged and the former month
        // stays.
        if (n > 12) {
            zo_syslog(LOG_ERR,
                      "%s: File %s in section Parameters ending at line %d: Value <%s> of %s is out "
                      "of bound (1-12); ignored",
                      fn, at.fname, at.lineNum, value, key);
            zukerrno = ZUKE_CONF_WARNING;
            break;
        }
        *field = n - 1;
        break;
    case INT_DB_LOAD:
        // A number that is too small is raised and still stored, unlike the month above: 10 gives
        // a warning and an interval of 15.
        if (n < 15) {
            zo_syslog(LOG_ERR,
                      "%s: File %s in section Parameters ending at line %d: Value <%s> of %s is less "
                      "than 15 minutes; 15 minutes is used",
                      fn, at.fname, at.lineNum, value, key);
            zukerrno = ZUKE_CONF_WARNING;
            n = 15;
        }
        *field = n;
        break;
    case INT_ZERO_UNSET:
        *field = n == 0 ? PARAM_UNSET : n;
        break;
    // A value of 10 is stored as 600. Comparing before multiplying keeps the int product from
    // overflowing.
    case INT_MINUTES:
        *field = n < CHUNK_MINUTES_MAX ? n * 60 : PARAM_INT_MAX;
        break;
    // The cast comes before the multiplication so that it is done in 64 bits: 4096 gives
    // 4294967296, which an int could not hold. A value of 0 stores 0.
    case INT_MEGABYTES:
        *paramField_<int64_t>(param, row->offset) = (int64_t)n * MEGABYTE;
        break;
    // Not reached, because KVD_REFRESH_TIME returned near the top; the label keeps the switch
    // complete over intAction.
    case INT_KVD_REFRESH:
        break;
    }
    return 0;
}

// ---- The frame of the Parameters section ----------------------------------

}  // namespace

// Puts the reader back at the first line of the root node with an empty node stack, so a conf that
// was already read can be read again from its start. The confhandle must not be NULL;
// zuk_readparam checks that before calling.
void rewindConf(struct condConf *conf)
{
    struct confHandle *h = conf->confhandle;
    h->curNode = h->rootNode;
    h->lineIndex = 0;
    if (h->nodeStack != NULL)
        h->nodeStack->top = -1;
}

// Moves on to the next Begin line and returns the word after it, or NULL when there is no further
// Begin. The word is not the caller's to free, and it should be compared or copied before more
// lines are read.
char *nextSectionName(struct condConf *conf, int *lineNum, const char *fname, const char *fn)
{
    for (char *begin; (begin = getBeginLine_conf(conf, lineNum)) != NULL;) {
        char *word = getNextWord_(&begin);
        if (word != NULL)
            return word;
        zo_syslog(LOG_ERR, "%s: File %s at line %d: Section name expected after Begin; ignoring section", fn, fname,
                  *lineNum);
        zukerrno = ZUKE_CONF_WARNING;
        // A section without a name is skipped to its end, so the search resumes behind its body;
        // "unknown" stands in for the missing name.
        doSkipSection_conf(conf, lineNum, fname, "unknown");
    }
    return NULL;
}

namespace {

// One Parameters section; false when it was not applied (the batch error
// number tells why).
bool do_Param(struct condConf *conf, const char *fname, int *lineNum)
{
    static const char fn[] = "do_Param";
    // The extra row holds the NULL key at which the loops over the list stop. A value that is
    // still NULL after the read means that the keyword did not appear in the section.
    struct keymap keyList[PARAM_KEYWORD_COUNT + 1];
    for (int i = 0; i < PARAM_KEYWORD_COUNT; i++)
        keyList[i] = {paramKeywordNames[i], NULL, 0};
    keyList[PARAM_KEYWORD_COUNT] = {NULL, NULL, 0};

    if (conf == NULL)
        return false;
    // Reads the first line after Begin. It decides below whether the section is empty, vertical or
    // horizontal, and is then handed to readHvalues_conf as the first line to parse.
    char *line = getNextLineC_conf(conf, lineNum, 1);
    if (line != NULL && (logclass & LC_EXEC))
        zo_syslog(LOG_DEBUG, "%s: the linep is %s, and %d \n", fn, line, (int)strlen(line));
    if (line == NULL) {
        zo_syslog(LOG_ERR, "%s: File %s at line %d, premature EOF", fn, fname, *lineNum);
        zukerrno = ZUKE_CONF_WARNING;
        return false;
    }
    // An empty section returns false and so doesn't count as a read one. If the file holds nothing
    // else, zuk_readparam also reports that no valid parameters were read.
    if (isSectionEnd(line, fname, lineNum, PARAM_SECTION)) {
        zo_syslog(LOG_WARNING, "%s: File %s at line %d: Empty %s section", fn, fname, *lineNum,
                  PARAM_SECTION);
        zukerrno = ZUKE_CONF_WARNING;
        return false;
    }
    // The format is judged by this first line alone. A first line without '=' costs the whole
    // section, while the same mistake on a later line costs just that line, in readHvalues_conf.
    if (strchr(line, '=') == NULL) {
        zo_syslog(LOG_ERR,
                  "%s: File %s at line %d: Vertical parameters section is not implemented yet; use "
                  "horizontal format; ignoring section",
                  fn, fname, *lineNum);
        zukerrno = ZUKE_CONF_WARNING;
        // The rest of the section has not been read yet, so it is skipped here; otherwise the
        // search for the next Begin would start inside it.
        doSkipSection_conf(conf, lineNum, fname, PARAM_SECTION);
        return false;
    }
    // The 0 makes all keywords optional, so a negative answer here means that the file ended
    // before the section did. Nothing has been applied at that point, and the values collected so
    // far are thrown away.
    if (readHvalues_conf(keyList, line, conf, lineNum, 0, PARAM_SECTION) < 0) {
        zo_syslog(LOG_ERR, "%s: File %s at line %d: Incorrect section; ignored", fn, fname,
                  *lineNum);
        zukerrno = ZUKE_CONF_WARNING;
        freekeyval(keyList);
        return false;
    }
    // Built after the block was read, so its line number is that of the section's end. This is why
    // the handlers' messages say "ending at line" and don't point at the keyword's own line.
    paramPlace at = {fname, *lineNum, keyList, 0};
    for (int i = 0; keyList[i].key != NULL; i++) {
        // Keywords that were not given, or given with nothing between parentheses, keep what the
        // record already holds.
        if (keyList[i].value == NULL || keyList[i].value[0] == '\0')
            continue;
        // doParamKeyword sees each keyword first, apart from COMPUTE_UNIT_TYPES. Its 0 passes the
        // value on to doIntParam, a positive answer ends the work on this keyword, and a negative
        // one ends the section.
        int rc = i == PARAM_COMPUTE_UNIT_TYPES ? doComputeUnitTypes(at, keyList[i].key, keyList[i].value)
                                               : doParamKeyword(&at, i, keyList[i].key, keyList[i].value);
        if (rc == 0 && i != PARAM_COMPUTE_UNIT_TYPES)
            rc = doIntParam(at, i, keyList[i].key, keyList[i].value);
        // Keywords applied before the failure stay in the record; the later ones and the check
        // after the section are left out.
        if (rc < 0) {
            freekeyval(keyList);
            return false;
        }
    }
    // Must run after the last keyword is applied and before the list is freed, since the place
    // record it receives still points to the list.
    checkParamsAfterSection(&at);
    freekeyval(keyList);
    return true;
}

}  // namespace

// Expects a freshly cleared record: members not in the table are left as they are, and a text
// pointer is overwritten without being freed. A NULL record is ignored.
void initParameterInfo(struct parameterInfo *param)
{
    if (param == NULL)
        return;
    for (const fieldDefault &d : fieldDefaults) {
        switch (d.type) {
        case DEF_INT:
            *paramField_<int>(param, d.offset) = (int)d.number;
            break;
        case DEF_INT64:
            *paramField_<int64_t>(param, d.offset) = (int64_t)d.number;
            break;
        // The 2147483648.0 that many float rows use is a power of two, so the cast to float keeps
        // it exact; 2147483647 would be rounded.
        case DEF_FLOAT:
            *paramField_<float>(param, d.offset) = (float)d.number;
            break;
        // The record gets its own copy, not a pointer to the table's constant text.
        case DEF_TEXT:
            *paramField_<char *>(param, d.offset) = putstr_(d.text);
            break;
        }
    }
}

// Answers 1 for the keywords whose values may hold blank-free runs of any length, and 0 for the
// others and for NULL. The comparison is case-sensitive, so a key written in lower case is still
// subject to the limit.
int ingoreCheckSpecKeyValueLen(const char *key)
{
    static const char *const exempt[] = {"RES_REQ",   "RES_SELECT",           "NETWORK_REQ", "RESUME_COND",
                                         "STOP_COND", "DEFAULT_RESREQ_ORDER", "RUV_REQ"};
    if (key == NULL)
        return 0;
    for (const char *name : exempt) {
        if (strcmp(key, name) != 0)
            continue;
        if (logclass & LC_TRACE)
            zo_syslog(LOG_DEBUG, "%s: ignore check <%s> value's size", "ingoreCheckSpecKeyValueLen",
                      key);
        return 1;
    }
    return 0;
}

// File name for messages: that of the node being read if it has one, otherwise that of the handle,
// otherwise an empty string. The result is never NULL, so it can go straight to a %s. It belongs
// to conf and must not be freed.
const char *curConfFile(struct condConf *conf)
{
    if (conf == NULL || conf->confhandle == NULL)
        return "";
    struct confHandle *h = conf->confhandle;
    if (h->curNode != NULL && h->curNode->fileName != NULL)
        return h->curNode->fileName;
    return h->fileName != NULL ? h->fileName : "";
}

// Collects the KEY=value lines of a section into keyList, starting with the line the caller has
// already read, until the section's end. A bad line is logged and skipped; the answer is -1 if the
// file ends first, if line or conf is NULL, or if exact is set and a keyword is missing.
int readHvalues_conf(struct keymap *keyList, char *line, struct condConf *conf, int *lineNum,
                     int exact, const char *sectionName)
{
    static const char fn[] = "readHvalues_conf";
    int scratch = 0;
    // Callers may pass no line counter, but the line reader and the messages below need one, so a
    // local counter takes its place.
    if (lineNum == NULL)
        lineNum = &scratch;
    const char *sec = sectionName != NULL ? sectionName : "";
    while (line != NULL && conf != NULL) {
        // Asked for again on each line, because reading on may change the current node and with it
        // the file name.
        const char *file = curConfFile(conf);
        char key[HVALUE_WORD_MAX + 1] = "";
        char *cursor = line;
        char *word = getNextWord_(&cursor);
        if (word != NULL) {
            // The key is a copy, so cutting it at '=' leaves the line whole for the value. Both
            // "KEY=5", read as one word, and "KEY = 5" give the key KEY.
            sstrncpy(key, word, sizeof(key));
            char *eq = strchr(key, '=');
            if (eq != NULL)
                *eq = '\0';
        }
        // The first '=' of the line separates key and value, so further ones belong to the value:
        // in "A=b=c" the value is "b=c".
        char *value = strchr(line, '=');
        if (value == NULL) {
            zo_syslog(LOG_ERR, "%s: %s(%d): missing '=' after keyword %s, section %s ignoring the line",
                      fn, file, *lineNum, key, sec);
            zukerrno = ZUKE_CONF_WARNING;
        } else {
            value++;
            value += strspn(value, " ");
            if (*value == '\0') {
                zo_syslog(LOG_ERR, "%s: %s(%d): null value after keyword %s, section %s ignoring the line",
                          fn, file, *lineNum, key, sec);
                zukerrno = ZUKE_CONF_WARNING;
            } else {
                // One outer pair of parentheses is removed. The search for ')' runs from the end,
                // so "((a) b)" becomes "(a) b", and whatever follows the last ')' is lost. Without
                // a ')' the opening one is still dropped.
                if (*value == '(') {
                    value++;
                    char *close = strrchr(value, ')');
                    if (close != NULL)
                        *close = '\0';
                }
                if (!ingoreCheckSpecKeyValueLen(key)) {
                    // Measures the stretches of the value that end in a space; tabs count as part
                    // of a stretch.
                    for (char *run = value, *blank; (blank = strchr(run, ' ')) != NULL; run = blank + 1) {
                        if (blank - run <= HVALUE_RUN_MAX)
                            continue;
                        // The value is cut inside the first stretch that is too long, and all text
                        // after it is lost. The shortened value is still stored below, with a
                        // warning set.
                        run[HVALUE_RUN_MAX + 1] = '\0';
                        zo_syslog(LOG_ERR,
                                  "%s: %s(%d): the seriate characters of %s is too long, the number "
                                  "of seriate characters must be less than or equal to %d",
                                  fn, file, *lineNum, key, HVALUE_RUN_MAX);
                        zukerrno = ZUKE_CONF_WARNING;
                        break;
                    }
                }
                // A negative answer is reported as an unknown keyword. It costs this line alone,
                // and reading continues with the next one.
                if (putValue(keyList, key, value) < 0) {
                    zo_syslog(LOG_ERR, "%s: %s(%d): bad keyword %s in section %s, ignoring the line",
                              fn, file, *lineNum, key, sec);
                    zukerrno = ZUKE_CONF_WARNING;
                }
            }
        }
        // Reached after good and bad lines alike, so a rejected line can't stall the loop.
        line = getNextLineC_conf(conf, lineNum, 1);
        if (line == NULL) {
            zo_syslog(LOG_ERR, "%s: %s(%d): Premature EOF in section %s", fn, curConfFile(conf),
                      *lineNum, sec);
            // Values already stored stay in keyList, and the caller has to free them, as do_Param
            // does.
            return -1;
        }
        if (isSectionEnd(line, curConfFile(conf), lineNum, sectionName))
            break;
    }
    // The loop is left with a valid line at the section's end, so this catches calls that came in
    // with a NULL line or a NULL conf and never entered it.
    if (line == NULL || conf == NULL)
        return -1;
    // All missing keywords are logged before the section is refused, so one run shows the whole
    // list. Unlike the return at the end of the file, this one has already freed the values.
    if (exact) {
        int missing = 0;
        for (int i = 0; keyList[i].key != NULL; i++) {
            if (keyList[i].value != NULL)
                continue;
            zo_syslog(LOG_ERR, "%s: %s(%d): required keyword %s is missing in section %s, ignoring the section",
                      fn, curConfFile(conf), *lineNum, keyList[i].key, sec);
            missing = 1;
        }
        if (missing) {
            freekeyval(keyList);
            return -1;
        }
    }
    return 0;
}

// Reads all Parameters sections of conf into a new record and returns the shared pConf. NULL means
// a fatal error; a result other than NULL can still come with ZUKE_CONF_WARNING in zukerrno, so a
// caller that cares about rejected values must look at both.
struct ParamConf *zuk_readparam(struct condConf *conf)
{
    static const char fn[] = "zuk_readparam";
    zukerrno = ZUKE_NO_ERROR;
    if (conf == NULL || conf->confhandle == NULL) {
        zo_syslog(LOG_ERR, "%s: %s is Null", fn, conf == NULL ? "conf" : "confhandle");
        zukerrno = ZUKE_CONF_FATAL;
        return NULL;
    }
    // On a repeated read the contents of the old record are released first, then the record
    // itself. The pointer is cleared so that a failed allocation below doesn't leave pConf
    // pointing at freed memory.
    if (pConf != NULL) {
        freeParameterInfo(pConf->param);
        free(pConf->param);
        pConf->param = NULL;
    } else {
        pConf = (struct ParamConf *)malloc(sizeof(struct ParamConf));
        if (pConf == NULL) {
            zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", fn, "malloc", (int)sizeof(struct ParamConf));
            zukerrno = ZUKE_CONF_FATAL;
            return NULL;
        }
        // malloc doesn't clear the structure, and the early return below would otherwise leave a
        // random pointer for the next call to free.
        pConf->param = NULL;
    }
    const char *fname = conf->confhandle->fileName != NULL ? conf->confhandle->fileName : "";
    // calloc matters here: fieldDefaults lists just the members with a row of their own and relies
    // on zero for the rest.
    struct parameterInfo *param = (struct parameterInfo *)calloc(1, sizeof(struct parameterInfo));
    if (param == NULL) {
        zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", fn, "malloc", (int)sizeof(struct parameterInfo));
        zukerrno = ZUKE_CONF_FATAL;
        return NULL;
    }
    pConf->param = param;
    // Defaults, compute-unit state and reading position are all reset before the first section, so
    // the keywords are laid over the defaults and nothing of an earlier read remains in the
    // record.
    initParameterInfo(param);
    resetCU_info();
    rewindConf(conf);

    int lineNum = 0;
    bool anyRead = false;
    // A file may hold several Parameters sections. They are applied to the same record in file
    // order, so a later section overrides the keywords it repeats and leaves the others.
    for (char *word; (word = nextSectionName(conf, &lineNum, fname, fn)) != NULL;) {
        if (strcasecmp(word, PARAM_SECTION) != 0) {
            char name[HVALUE_WORD_MAX + 1];
            // The name is copied because doSkipSection_conf reads further lines while it still
            // needs the name.
            sstrncpy(name, word, sizeof(name));
            zo_syslog(LOG_ERR, "%s: File %s at line %d: Invalid section name <%s>; ignoring section", fn,
                      fname, lineNum, name);
            zukerrno = ZUKE_CONF_WARNING;
            doSkipSection_conf(conf, &lineNum, fname, name);
            continue;
        }
        if (do_Param(conf, fname, &lineNum)) {
            // A section that failed for another reason has been logged and the search goes on.
            // Lack of memory ends the read and is turned into ZUKE_CONF_FATAL; pConf then keeps
            // its partly filled record, which the next call frees.
            anyRead = true;
        } else if (zukerrno == ZUKE_NO_MEM) {
            zukerrno = ZUKE_CONF_FATAL;
            return NULL;
        }
    }
    // Not fatal: the caller still gets a record, which may hold nothing but defaults, together
    // with the warning number.
    if (!anyRead) {
        zo_syslog(LOG_ERR, "%s:File %s at line %d: No valid parameters are read", fn, fname, lineNum);
        zukerrno = ZUKE_CONF_WARNING;
    }
    return pConf;
}

// For failures that must stop the read: ZUKE_NO_MEM is the number that zuk_readparam checks after
// a failed section to tell lack of memory from a section that was merely refused.
void confNoMemory_(const char *fn, const char *call, size_t size)
{
    confLogNoMemory_(fn, call, size);
    zukerrno = ZUKE_NO_MEM;
}

// Logs without touching zukerrno, for callers that set their own error number. The %m prints the
// text for errno, so call it right after the failed allocation, before another call can change
// errno.
void confLogNoMemory_(const char *fn, const char *call, size_t size)
{
    zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", fn, call, (int)size);
}
