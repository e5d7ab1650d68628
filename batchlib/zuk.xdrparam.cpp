// The batch parameters codec. The classic members travel one by one, each
// behind the header version that added it; older peers leave fixed values
// in what they do not send. The members added later travel as text in one
// key/value list, read by key, so new keys need no version gate.
#include "zuk.xdrparam.h"

#include <ctype.h>
#include <inttypes.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>

#include "lib.misc.h"

// Two tables drive the work: each row names a parameterInfo member by byte offset, and small
// helpers code, default or store it through that offset. xdr_parameterInfo walks the wire table in
// order, then hands over to xdr_postZOR701parameterInfo for the key/value list. A sender builds
// that list beforehand with convertPost701paramsToPKVPs; a receiver sets defaults with init_params
// and lets each known key overwrite its member. The structure owns its strings and the
// RUV_VALID_SMT array as heap memory, so it must start zeroed and end with freeParameterInfo.
#define P(member) offsetof(struct parameterInfo, member)

namespace {

// ---- Classic members -------------------------------------------------------

enum wireType { PW_INT, PW_BOOL, PW_FLOAT, PW_STRING };

// One classic member in wire order. gate 0: every version. Otherwise an
// encoder always writes it (bothWays: only from gate on) and a decoder
// reads it from gate on; below, it stores the older peer's value unless
// keep says the member stays as it is.
struct wireRow {
    // at() turns this into a typed pointer without a check, so the row's type must match the
    // member's real C type, or a neighbouring member's bytes are read or overwritten.
    size_t offset;
    wireType type;
    // With gate 8, a version 7 message makes the decoder skip the row and store the older value,
    // while a version 8 message makes it read the member from the stream.
    int gate;
    bool bothWays;
    // Set where a skipped row must not overwrite: the second MAX_JOB_ARRAY_SIZE row leaves the 0
    // that the first one stored, and NO_PREEMPT_RUN_TIME below version 12 stays as the caller had
    // it.
    bool keep;
    bool attaGroup;        // JOB_ATTA_DIR and its two counts fail together
    // A double holds each 32-bit int exactly, so 2147483647 survives the cast back to int; held as
    // a float it would round up to 2147483648 and no longer fit.
    double older;          // int, bool and float members
    const char *olderText; // strings: NULL absent, else a new copy
};

// Row order is the wire format: values follow each other without tags, so moving, removing or
// inserting a row shifts everything after it. A member listed twice, such as
// USER_ADVANCE_RESERVATION, takes two places in the stream, and when both are read the later value
// overwrites the earlier. A new string row also needs an entry in paramStringMembers, or the next
// decode leaks the old text.
const wireRow wireRows[] = {
    {P(DEFAULT_QUEUE), PW_STRING, 0, 0, 0, 0, 0, NULL},
    {P(DEFAULT_HOST_SPEC), PW_STRING, 0, 0, 0, 0, 0, NULL},
    {P(KVD_SLEEP_TIME), PW_INT, 0, 0, 0, 0, 0, NULL},
    {P(HVD_SLEEP_TIME), PW_INT, 0, 0, 0, 0, 0, NULL},
    {P(JOB_ACCEPT_INTERVAL), PW_INT, 0, 0, 0, 0, 0, NULL},
    {P(MAX_RETRY), PW_INT, 0, 0, 0, 0, 0, NULL},
    {P(MAX_HVD_FAIL), PW_INT, 0, 0, 0, 0, 0, NULL},
    {P(PREEM_PERIOD), PW_INT, 0, 0, 0, 0, 0, NULL},
    {P(CLEAN_PERIOD), PW_INT, 0, 0, 0, 0, 0, NULL},
    {P(MAX_JOB_NUM), PW_INT, 0, 0, 0, 0, 0, NULL},
    {P(HIST_HOURS), PW_FLOAT, 0, 0, 0, 0, 0, NULL},
    {P(PG_SUSP_IT), PW_INT, 0, 0, 0, 0, 0, NULL},
    {P(DEFAULT_PROJECT), PW_STRING, 3, 0, 0, 0, 0, ""},
    {P(MAX_JOB_ARRAY_SIZE), PW_INT, 5, 1, 0, 0, 0, NULL},
    {P(JOB_TERMINATE_INTERVAL), PW_INT, 5, 1, 0, 0, 10, NULL},
    {P(DISABLE_UACCT_MAP), PW_BOOL, 5, 0, 0, 0, 0, NULL},
    {P(MAX_JOB_ARRAY_SIZE), PW_INT, 5, 0, 1, 0, 0, NULL},
    {P(FY_START), PW_INT, 5, 0, 1, 0, 0, NULL},
    {P(ENFORCE_FAIRSHARE_PROJ), PW_BOOL, 5, 0, 0, 0, 0, NULL},
    {P(JOB_SPOOL_DIR), PW_STRING, 8, 0, 0, 0, 0, ""},
    {P(MAX_USER_PRIORITY), PW_INT, 8, 0, 0, 0, -1, NULL},
    {P(JOB_PRIORITY_OVER_TIME_VALUE), PW_INT, 8, 0, 0, 0, -1, NULL},
    {P(JOB_PRIORITY_OVER_TIME_MINUTES), PW_INT, 8, 0, 0, 0, -1, NULL},
    {P(JOB_ATTA_DIR), PW_STRING, 8, 0, 0, 1, 0, NULL},
    {P(MAX_JOB_MSG_NUM), PW_INT, 8, 0, 0, 1, -1, NULL},
    {P(MAX_JOB_ATTA_SIZE), PW_INT, 8, 0, 0, 1, -1, NULL},
    {P(KVD_REFRESH_TIME), PW_INT, 8, 0, 0, 0, -1, NULL},
    {P(FL_RUSAGE_UPDATE_INTERVAL), PW_INT, 0, 0, 0, 0, 0, NULL},
    {P(SYSTEM_MAPPING_ACCOUNT), PW_STRING, 8, 0, 0, 0, 0, ""},
    {P(MAX_JOBID), PW_INT, 9, 0, 0, 0, 999999, NULL},
    {P(PREEMPTABLE_RESOURCES), PW_STRING, 9, 0, 0, 0, 0, ""},
    {P(PREEMPTION_WAIT_TIME), PW_INT, 9, 0, 0, 0, -1, NULL},
    {P(MAX_ACCT_ARCHIVE_FILE), PW_INT, 9, 0, 0, 0, -1, NULL},
    {P(ACCT_ARCHIVE_AGE), PW_INT, 9, 0, 0, 0, -1, NULL},
    {P(ACCT_ARCHIVE_SIZE), PW_INT, 9, 0, 0, 0, -1, NULL},
    {P(NQS_QUEUES_FLAGS), PW_INT, 9, 0, 0, 0, -1, NULL},
    {P(NQS_REQUESTS_FLAGS), PW_INT, 9, 0, 0, 0, -1, NULL},
    {P(MAX_PREEXEC_RETRY), PW_INT, 9, 0, 0, 0, -1, NULL},
    {P(ENABLE_AUTOADJUST), PW_INT, 9, 0, 0, 0, -1, NULL},
    {P(AUTOADJUST_AT_NUM_PEND), PW_INT, 9, 0, 0, 0, -1, NULL},
    {P(AUTOADJUST_AT_PERCENT), PW_FLOAT, 9, 0, 0, 0, -1.0, NULL},
    {P(JOB_DEP_LAST_SUB), PW_INT, 9, 0, 0, 0, -1, NULL},
    {P(RUN_TIME_FACTOR), PW_FLOAT, 9, 0, 0, 0, -1.0, NULL},
    {P(SHARED_RESOURCE_UPDATE_FACTOR), PW_INT, 9, 0, 0, 0, -1, NULL},
    {P(RUN_JOB_FACTOR), PW_FLOAT, 9, 0, 0, 0, -1.0, NULL},
    {P(CPU_TIME_FACTOR), PW_FLOAT, 9, 0, 0, 0, -1.0, NULL},
    {P(COMMITTED_RUN_TIME_FACTOR), PW_FLOAT, 9, 0, 0, 0, 0.0, NULL},
    {P(ENABLE_HIST_RUN_TIME), PW_INT, 9, 0, 0, 0, 0, NULL},
    {P(FL_RECLAIM_DELAY), PW_INT, 11, 1, 0, 0, 0, NULL},
    {P(RESOURCE_RESERVE_PER_TASK), PW_INT, 11, 1, 0, 0, 0, NULL},
    {P(CHUNK_JOB_DURATION), PW_INT, 11, 1, 0, 0, -1, NULL},
    {P(USER_ADVANCE_RESERVATION), PW_INT, 11, 1, 0, 0, 0, NULL},
    {P(ENABLE_USER_RESUME), PW_INT, 11, 1, 0, 0, 0, NULL},
    {P(USER_ADVANCE_RESERVATION), PW_INT, 11, 1, 0, 0, 0, NULL},
    {P(JOB_SCHEDULING_INTERVAL), PW_INT, 11, 1, 0, 0, 0, NULL},
    {P(PEND_REASON_MAX_JOBS), PW_INT, 11, 1, 0, 0, 0, NULL},
    {P(PEND_REASON_UPDATE_INTERVAL), PW_INT, 11, 1, 0, 0, 0, NULL},
    {P(FL_PENDING_REASON_UPDATE_INTERVAL), PW_INT, 11, 1, 0, 0, 0, NULL},
    {P(FL_PENDING_REASON_PKG_SIZE), PW_INT, 11, 1, 0, 0, 0, NULL},
    {P(NO_PREEMPT_RUN_TIME), PW_INT, 12, 1, 1, 0, 0, NULL},
    {P(NO_PREEMPT_FINISH_TIME), PW_INT, 12, 1, 1, 0, 0, NULL},
    {P(ACCT_ARCHIVE_TIME), PW_STRING, 12, 0, 0, 0, 0, ""},
    {P(ABS_RUNLIMIT), PW_INT, 13, 1, 0, 0, 0, NULL},
    {P(JOB_EXIT_RATE_DURATION), PW_INT, 13, 0, 0, 0, 2147483647, NULL},
    {P(ROVAIN_TRIGGER_DURATION), PW_INT, 13, 0, 0, 0, 2147483647, NULL},
    {P(SUB_TRY_INTERVAL), PW_INT, 14, 0, 0, 0, -2147483647, NULL},
    {P(MAX_PEND_JOBS), PW_INT, 14, 0, 0, 0, -2147483647, NULL},
    {P(MAX_CONCURRENT_JOB_QUERY), PW_INT, 14, 0, 0, 0, 2147483647, NULL},
    {P(MIN_SWITCH_PERIOD), PW_INT, 14, 0, 0, 0, 0, NULL},
    {P(CONDENSE_PENDING_REASONS), PW_INT, 14, 0, 0, 0, 0, NULL},
    {P(PARALLEL_SCHED_BY_SLOT), PW_BOOL, 14, 0, 0, 0, 0, NULL},
    {P(JOB_POSITION_CONTROL_BY_ADMIN), PW_BOOL, 14, 0, 0, 0, 0, NULL},
    {P(PREEMPT_FOR), PW_INT, 14, 0, 0, 0, 0, NULL},
    {P(DETECT_IDLE_JOB_AFTER), PW_INT, 14, 0, 0, 0, 0, NULL},
    {P(MAX_INFO_DIRS), PW_INT, 15, 0, 0, 0, 0, NULL},
    {P(MAX_HVD_CONNS), PW_INT, 15, 0, 0, 0, -1, NULL},
    {P(EVENT_UPDATE_INTERVAL), PW_INT, 15, 0, 0, 0, -1, NULL},
    {P(ENABLE_HIST_RUN_TIME), PW_BOOL, 15, 0, 0, 0, 0, NULL},
    {P(KVD_REFRESH_TIME_MIN), PW_INT, 15, 0, 0, 0, -1, NULL},
    {P(DEFAULT_APPLICATION), PW_STRING, 17, 0, 0, 0, 0, ""},
    {P(EVENT_STREAM_FILE), PW_STRING, 17, 0, 0, 0, 0, ""},
    {P(ENABLE_EVENT_STREAM), PW_INT, 17, 0, 0, 0, 0, NULL},
    {P(MAX_EVENT_STREAM_SIZE), PW_INT, 17, 0, 0, 0, 0, NULL},
    {P(ZUK_SYNC_HOST_STAT_VORN), PW_INT, 17, 0, 0, 0, 0, NULL},
    {P(ENABLE_DEFAULT_VOQ_SLA), PW_STRING, 17, 0, 0, 0, 0, ""},
    {P(SLA_TIMER), PW_INT, 17, 0, 0, 0, 0, NULL},
    {P(KVD_VOQ_TIME2LIVE), PW_INT, 17, 0, 0, 0, 0, NULL},
    {P(KVD_VOQ_CONNECT_TIMEOUT), PW_INT, 17, 0, 0, 0, 0, NULL},
    {P(KVD_VOQ_READ_TIMEOUT), PW_INT, 17, 0, 0, 0, 0, NULL},
    {P(KVD_USE_VOQ_MXJ), PW_INT, 17, 0, 0, 0, 0, NULL},
    {P(KVD_VOQ_RECLAIM_BY_QUEUE), PW_INT, 17, 0, 0, 0, 0, NULL},
    {P(KVD_QUERY_CPUS), PW_STRING, 17, 0, 0, 0, 0, ""},
    {P(MAX_JOBINFO_QUERY_PERIOD), PW_INT, 0, 0, 0, 0, 0, NULL},
    {P(EXIT_RATE_TYPE), PW_STRING, 18, 0, 0, 0, 0, "JOBEXIT"},
    {P(GLOBAL_EXIT_RATE), PW_FLOAT, 18, 0, 0, 0, 2147483648.0, NULL},
    {P(ENABLE_EXIT_RATE_PER_SLOT), PW_INT, 18, 0, 0, 0, 0, NULL},
    {P(SCHED_METRIC_ENABLE), PW_INT, 18, 0, 0, 0, 0, NULL},
    {P(SCHED_METRIC_SAMPLE_PERIOD), PW_INT, 18, 0, 0, 0, 0, NULL},
    {P(JOB_ACCEPT_INTERVAL_UNIT), PW_INT, 34, 1, 0, 0, 0, NULL},
};

// Every string member, the ones that never travel included.
const size_t paramStringMembers[] = {
    P(DEFAULT_QUEUE),
    P(DEFAULT_HOST_SPEC),
    P(DEFAULT_PROJECT),
    P(DB_SELECT_LOAD),
    P(JOB_SPOOL_DIR),
    P(JOB_ATTA_DIR),
    P(SYSTEM_MAPPING_ACCOUNT),
    P(PREEMPTABLE_RESOURCES),
    P(ACCT_ARCHIVE_TIME),
    P(JOB_PRIORITY_MAPPING),
    P(KVD_QUERY_CPUS),
    P(DEFAULT_APPLICATION),
    P(EVENT_STREAM_FILE),
    P(ENABLE_DEFAULT_VOQ_SLA),
    P(EXIT_RATE_TYPE),
    P(DEFAULT_JOBGROUP),
    P(VENDRA_ACCT_DIR),
    P(COMPUTE_UNIT_TYPES),
    P(PREEXEC_EXCLUDE_HOST_EXIT_VALUES),
    P(DEFAULT_USER_GROUP),
    P(ALLOW_EVENT_TYPE),
    P(GROUP_PEND_JOBS_BY),
    P(PENDING_REASONS_EXCLUDE),
    P(PENDING_TIME_RANKING),
    P(PENDING_REASONS_TMP_DIR),
    P(VX_RES_RATIO),
    P(TARVO_RES_REQ_DISPLAY),
    P(ENABLE_DIAGNOSE),
    P(DIAGNOSE_LOGDIR),
    P(FL_RESOURCE_MATCHING_CRITERIA),
    P(DEFAULT_JOB_CWD),
    P(DEFAULT_JOB_OUTDIR),
    P(DEFAULT_RESREQ_ORDER),
    P(REMOVE_HUNG_JOBS_FOR_STR),
    P(POWER_SUSPEND_CMD),
    P(POWER_RESUME_CMD),
    P(POWER_RESET_CMD),
    P(PERFORMANCE_THRESHOLD_FILE),
    P(ESTIMATOR_CPUS),
    P(HOSTSPEC_ESTIMATED_RUNTIME),
    P(AR_AVAILABLE_STATUS),
    P(ATTR_CREATE_USERS),
    P(ROUNDUP_DIGITS),
    P(RESCHED_UPON_RUV_SETUP_ERROR),
};

// The pointer goes through char because offsetof counts bytes; adding the offset to a
// parameterInfo pointer would step over whole structures.
template <typename T> T *at(struct parameterInfo *param, size_t offset)
{
    return reinterpret_cast<T *>(reinterpret_cast<char *>(param) + offset);
}

// Holds no test of direction: each XDR primitive encodes or decodes as xdrs->x_op says, so both
// directions pass through the same rows in the same order. The caller has already decided that the
// row travels.
bool_t codeWireRow(XDR *xdrs, struct parameterInfo *param, const wireRow &row)
{
    switch (row.type) {
    case PW_INT:
        return xdr_int(xdrs, at<int>(param, row.offset));
    case PW_BOOL:
        return xdr_bool(xdrs, at<bool_t>(param, row.offset));
    case PW_FLOAT:
        return xdr_float(xdrs, at<float>(param, row.offset));
    case PW_STRING:
        // When decoding, the pointer is NULL at this point, because xdr_parameterInfo releases the
        // strings first and no string member has two wire rows.
        return xdr_var_string(xdrs, at<char *>(param, row.offset));
    }
    // Reached only if a row carries a type outside the enumeration; the message then fails instead
    // of running on out of step.
    return FALSE;
}

// What a decoder stores for a member that the peer is too old to send.
bool setOlderValue(struct parameterInfo *param, const wireRow &row)
{
    if (row.keep)
        return true;
    switch (row.type) {
    // Int and bool share one store, which relies on bool_t having the size of int, as it does in
    // the usual RPC headers.
    case PW_INT:
    case PW_BOOL:
        *at<int>(param, row.offset) = (int)row.older;
        return true;
    case PW_FLOAT:
        *at<float>(param, row.offset) = (float)row.older;
        return true;
    case PW_STRING:
        // The member stays absent: it is already NULL, since releaseOwned ran at the start of the
        // decode.
        if (row.olderText == NULL)
            return true;
        // The text is copied rather than pointed at, because releaseOwned later passes the member
        // to free, which must not get a literal. A failed strdup yields false and ends the decode.
        return (*at<char *>(param, row.offset) = strdup(row.olderText)) != NULL;
    }
    return false;
}

// The pointers it frees must be NULL or come from malloc, so a parameterInfo has to be zeroed
// before its first use. They are NULL afterwards, which makes a second call harmless.
void releaseOwned(struct parameterInfo *param)
{
    // Neither row table would do here: the strings come from both of them, and DB_SELECT_LOAD and
    // JOB_PRIORITY_MAPPING are in neither. A string member missing from paramStringMembers is not
    // freed.
    for (size_t offset : paramStringMembers) {
        char **s = at<char *>(param, offset);
        free(*s);
        *s = NULL;
    }
    // The count is reset along with the array, as a leftover count would describe memory that is
    // already freed.
    free(param->RUV_VALID_SMT.values);
    param->RUV_VALID_SMT.values = NULL;
    param->RUV_VALID_SMT.count = 0;
}

// ---- Later members as key/value pairs ---------------------------------------

enum keyType { PK_INT, PK_FLOAT, PK_INT64, PK_STRING, PK_LIST };
// How a received text becomes the member's value.
enum keyDecode {
    PD_INT,          // leading decimal integer, 0 without digits
    PD_FLOAT,        // leading floating-point number, 0.0 without one
    PD_FLOAT_TRUNC,  // read as float, truncated toward zero
    PD_STRICT_INT,   // the whole text an integer, else PARAM_NOT_GIVEN
    PD_SCAN,         // a leading number, else the default stays
    PD_COPY,
    PD_WORDS         // blank-separated ints
};

// Type and decode serve opposite directions: type selects how a member is formatted for sending
// and how it gets its default, decode how a received text is stored. Both must fit the member's C
// type; a PK_INT64 row, for example, needs PD_SCAN, as PD_INT writes only an int.
struct keyRow {
    // Also the name on the wire. findKey compares it exactly, so after a rename here the values
    // from peers with the old spelling are ignored without an error.
    const char *key;
    size_t offset;
    keyType type;
    keyDecode decode;
    // If the message lacks the key, such a member keeps what it held before the decode;
    // PREEMPT_DELAY is one.
    bool keep;             // init_params leaves the member alone
    // Exact for whole numbers up to 2^53, so the 1073741824 of JOB_INFO_MEMORY_CACHE_SIZE reaches
    // its int64_t unchanged.
    double def;
    const char *defText;   // strings: NULL absent, else a new copy
};

// Receivers look rows up by key, so their order only sets the order of sending. PARAM_KVP_ENTRIES
// must equal the number of rows: with more rows the table does not compile, with fewer the rest
// are zero-filled and their NULL keys reach strcmp and strdup. A new string row also needs its
// member in paramStringMembers.
const keyRow keyRows[PARAM_KVP_ENTRIES] = {
    {"DEFAULT_SLA_VELOCITY", P(DEFAULT_SLA_VELOCITY), PK_INT, PD_INT, 0, 1, NULL},
    {"NEWJOB_REFRESH", P(NEWJOB_REFRESH), PK_INT, PD_INT, 0, 0, NULL},
    {"JOB_RUNLIMIT_RATIO", P(JOB_RUNLIMIT_RATIO), PK_INT, PD_INT, 0, 0, NULL},
    {"JOB_INCLUDE_POSTPROC", P(JOB_INCLUDE_POSTPROC), PK_INT, PD_INT, 0, 0, NULL},
    {"JOB_POSTPROC_TIMEOUT", P(JOB_POSTPROC_TIMEOUT), PK_INT, PD_INT, 0, 2147483647, NULL},
    {"DEFAULT_JOBGROUP", P(DEFAULT_JOBGROUP), PK_STRING, PD_COPY, 0, 0, NULL},
    {"VENDRA_UPDATE_SUMMARY_INTERVAL", P(VENDRA_UPDATE_SUMMARY_INTERVAL), PK_INT, PD_INT, 0, -1, NULL},
    {"VENDRA_UPDATE_SUMMARY_BY_TASK", P(VENDRA_UPDATE_SUMMARY_BY_TASK), PK_INT, PD_INT, 0, -1, NULL},
    {"VENDRA_REQUEUE_LIMIT", P(VENDRA_REQUEUE_LIMIT), PK_INT, PD_INT, 0, -1, NULL},
    {"VENDRA_RETRY_LIMIT", P(VENDRA_RETRY_LIMIT), PK_INT, PD_INT, 0, -1, NULL},
    {"VENDRA_MAX_TASKS", P(VENDRA_MAX_TASKS), PK_INT, PD_INT, 0, -1, NULL},
    {"VENDRA_MAX_RUNTIME", P(VENDRA_MAX_RUNTIME), PK_INT, PD_INT, 0, -1, NULL},
    {"VENDRA_ACCT_DIR", P(VENDRA_ACCT_DIR), PK_STRING, PD_COPY, 0, 0, NULL},
    {"PREEMPT_JOBTYPE", P(PREEMPT_JOBTYPE), PK_INT, PD_INT, 0, 0, NULL},
    {"MAX_JOB_PREEMPT", P(MAX_JOB_PREEMPT), PK_INT, PD_INT, 0, 2147483647, NULL},
    {"MAX_JOB_REQUEUE", P(MAX_JOB_REQUEUE), PK_INT, PD_INT, 0, 2147483647, NULL},
    {"NO_PREEMPT_RUN_TIME_PERCENT", P(NO_PREEMPT_RUN_TIME_PERCENT), PK_INT, PD_INT, 0, -1, NULL},
    {"NO_PREEMPT_FINISH_TIME_PERCENT", P(NO_PREEMPT_FINISH_TIME_PERCENT), PK_INT, PD_INT, 0, -1, NULL},
    {"JOB_GROUP_CLEAN", P(JOB_GROUP_CLEAN), PK_INT, PD_INT, 0, 0, NULL},
    {"SLOT_RESERVE_JLU_QLIMIT", P(SLOT_RESERVE_JLU_QLIMIT), PK_INT, PD_INT, 0, 0, NULL},
    {"THRESHOLD_JOBS_DISPATCHED_PER_SESSION", P(THRESHOLD_JOBS_DISPATCHED_PER_SESSION), PK_INT, PD_INT, 0, 2147483647, NULL},
    {"USE_SUSP_SLOTS", P(USE_SUSP_SLOTS), PK_INT, PD_INT, 0, 1, NULL},
    {"EXPIRED_TIME", P(EXPIRED_TIME), PK_INT, PD_INT, 0, -1, NULL},
    {"MAX_EVENT_STREAM_FILE_NUMBER", P(MAX_EVENT_STREAM_FILE_NUMBER), PK_INT, PD_INT, 0, 10, NULL},
    {"LOCAL_MAX_PREEXEC_RETRY", P(LOCAL_MAX_PREEXEC_RETRY), PK_INT, PD_INT, 1, 0, NULL},
    {"LOCAL_MAX_PREEXEC_RETRY_ACTION", P(LOCAL_MAX_PREEXEC_RETRY_ACTION), PK_INT, PD_INT, 0, -1, NULL},
    {"ENABLE_HOST_INTERSECTION", P(ENABLE_HOST_INTERSECTION), PK_INT, PD_INT, 0, 0, NULL},
    {"ENFORCE_ONE_UG_LIMITS", P(ENFORCE_ONE_UG_LIMITS), PK_INT, PD_INT, 0, 0, NULL},
    {"COMPUTE_UNIT_TYPES", P(COMPUTE_UNIT_TYPES), PK_STRING, PD_COPY, 0, 0, NULL},
    {"FAIRSHARE_ADJUSTMENT_FACTOR", P(FAIRSHARE_ADJUSTMENT_FACTOR), PK_FLOAT, PD_FLOAT, 0, 0.0, NULL},
    {"PRIVILEGED_USER_FORCE_SKORV", P(PRIVILEGED_USER_FORCE_SKORV), PK_INT, PD_INT, 1, 0, NULL},
    {"ZUK_STOP_ASKING_LICENSES_TO_DX", P(ZUK_STOP_ASKING_LICENSES_TO_DX), PK_INT, PD_INT, 0, 0, NULL},
    {"FL_SCHEDULING_ENHANCE", P(FL_SCHEDULING_ENHANCE), PK_INT, PD_INT, 0, 0, NULL},
    {"FL_UPDATE_INTERVAL", P(FL_UPDATE_INTERVAL), PK_INT, PD_INT, 0, 0, NULL},
    {"SIM_CPU_FACTOR", P(SIM_CPU_FACTOR), PK_INT, PD_INT, 1, 0, NULL},
    {"EXTEND_JOB_EXCEPTION_NOTIFY", P(EXTEND_JOB_EXCEPTION_NOTIFY), PK_INT, PD_FLOAT_TRUNC, 0, 0, NULL},
    {"PREEXEC_EXCLUDE_HOST_EXIT_VALUES", P(PREEXEC_EXCLUDE_HOST_EXIT_VALUES), PK_STRING, PD_COPY, 0, 0, NULL},
    {"RUN_TIME_DECAY", P(RUN_TIME_DECAY), PK_INT, PD_INT, 0, 0, NULL},
    {"NO_PREEMPT_INTERVAL", P(NO_PREEMPT_INTERVAL), PK_INT, PD_INT, 0, -1, NULL},
    {"MAX_TOTAL_TIME_PREEMPT", P(MAX_TOTAL_TIME_PREEMPT), PK_INT, PD_INT, 0, -1, NULL},
    {"STRICT_UG_CONTROL", P(STRICT_UG_CONTROL), PK_INT, PD_INT, 0, 0, NULL},
    {"DEFAULT_USER_GROUP", P(DEFAULT_USER_GROUP), PK_STRING, PD_COPY, 0, 0, NULL},
    {"ENFORCE_UG_TREE", P(ENFORCE_UG_TREE), PK_INT, PD_INT, 0, 0, NULL},
    {"ADVRSV_USER_LIMIT", P(ADVRSV_USER_LIMIT), PK_INT, PD_INT, 0, 100, NULL},
    {"ALLOW_EVENT_TYPE", P(ALLOW_EVENT_TYPE), PK_STRING, PD_COPY, 0, 0, NULL},
    {"RUNTIME_LOG_INTERVAL", P(RUNTIME_LOG_INTERVAL), PK_INT, PD_INT, 0, -1, NULL},
    {"GROUP_PEND_JOBS_BY", P(GROUP_PEND_JOBS_BY), PK_STRING, PD_COPY, 0, 0, "username&queue"},
    {"PENDING_REASONS_EXCLUDE", P(PENDING_REASONS_EXCLUDE), PK_STRING, PD_COPY, 0, 0, NULL},
    {"PENDING_TIME_RANKING", P(PENDING_TIME_RANKING), PK_STRING, PD_COPY, 0, 0, NULL},
    {"INCLUDE_DETAIL_REASONS", P(INCLUDE_DETAIL_REASONS), PK_INT, PD_INT, 0, 1, NULL},
    {"PREEMPT_DELAY", P(PREEMPT_DELAY), PK_INT, PD_INT, 1, 0, NULL},
    {"JOB_PREPROC_TIMEOUT", P(JOB_PREPROC_TIMEOUT), PK_INT, PD_INT, 0, 2147483647, NULL},
    {"PENDING_REASONS_TMP_DIR", P(PENDING_REASONS_TMP_DIR), PK_STRING, PD_COPY, 0, 0, NULL},
    {"REMOVE_HUNG_JOBS_FOR", P(REMOVE_HUNG_JOBS_FOR), PK_INT, PD_INT, 0, 0, NULL},
    {"VX_RES_RATIO", P(VX_RES_RATIO), PK_STRING, PD_COPY, 0, 0, NULL},
    {"VX_RES_UPDATE_INTERVAL", P(VX_RES_UPDATE_INTERVAL), PK_INT, PD_INT, 0, 0, NULL},
    {"DEP_JOBS_EVAL", P(DEP_JOBS_EVAL), PK_INT, PD_INT, 0, 0, NULL},
    {"FWD_PEND_JOB_FACTOR", P(FWD_PEND_JOB_FACTOR), PK_FLOAT, PD_FLOAT, 0, 0.0, NULL},
    {"SCHEDULER_THREADS", P(SCHEDULER_THREADS), PK_INT, PD_INT, 0, 0, NULL},
    {"TARVO_RES_REQ_DISPLAY", P(TARVO_RES_REQ_DISPLAY), PK_STRING, PD_COPY, 0, 0, NULL},
    {"JOB_SWITCH2_EVENT", P(JOB_SWITCH2_EVENT), PK_INT, PD_INT, 1, 0, NULL},
    {"FL_RESOURCE_MATCHING_CRITERIA", P(FL_RESOURCE_MATCHING_CRITERIA), PK_STRING, PD_COPY, 0, 0, NULL},
    {"TUNDEL_UPDATE_INTERVAL", P(TUNDEL_UPDATE_INTERVAL), PK_INT, PD_INT, 0, -1, NULL},
    {"TUNDEL_UPDATE_INTERVAL_UNIT", P(TUNDEL_UPDATE_INTERVAL_UNIT), PK_INT, PD_INT, 0, 0, NULL},
    {"ENABLE_DIAGNOSE", P(ENABLE_DIAGNOSE), PK_STRING, PD_COPY, 0, 0, NULL},
    {"DIAGNOSE_LOGDIR", P(DIAGNOSE_LOGDIR), PK_STRING, PD_COPY, 0, 0, NULL},
    {"SCHED_PER_JOB_SORT", P(SCHED_PER_JOB_SORT), PK_INT, PD_INT, 1, 0, NULL},
    {"DEFAULT_JOB_CWD", P(DEFAULT_JOB_CWD), PK_STRING, PD_COPY, 0, 0, NULL},
    {"JOB_CWD_TTL", P(JOB_CWD_TTL), PK_INT, PD_STRICT_INT, 0, -1, NULL},
    {"GD_VMJOB_MEM_REQ", P(GD_VMJOB_MEM_REQ), PK_INT, PD_INT, 0, 1024, NULL},
    {"GD_JOB_DISPATCH_RETRY_NUM", P(GD_JOB_DISPATCH_RETRY_NUM), PK_INT, PD_INT, 0, 5, NULL},
    {"GD_JOBVM_RESTORE_DELAY_TIME", P(GD_JOBVM_RESTORE_DELAY_TIME), PK_INT, PD_INT, 0, 0, NULL},
    {"GD_VM_MEMSIZE_STEP", P(GD_VM_MEMSIZE_STEP), PK_INT, PD_INT, 0, 512, NULL},
    {"GD_PERMIT_ALTERNATIVE_RESREQ", P(GD_PERMIT_ALTERNATIVE_RESREQ), PK_INT, PD_INT, 0, 0, NULL},
    {"DEFAULT_JOB_OUTDIR", P(DEFAULT_JOB_OUTDIR), PK_STRING, PD_COPY, 0, 0, NULL},
    {"KINTAR_MODIFY_RUSAGE", P(KINTAR_MODIFY_RUSAGE), PK_INT, PD_INT, 0, 0, NULL},
    {"RESIZABLE_JOBS", P(RESIZABLE_JOBS), PK_INT, PD_INT, 0, 0, NULL},
    {"VOQ_SLOTBASED_VELOCITY_SLA", P(VOQ_SLOTBASED_VELOCITY_SLA), PK_INT, PD_INT, 0, 1, NULL},
    {"RELEASE_MEM_FOR_SUSP_JOBS", P(RELEASE_MEM_FOR_SUSP_JOBS), PK_INT, PD_INT, 0, 0, NULL},
    {"STRIPING_WITH_MINIMUM_NETWORK", P(STRIPING_WITH_MINIMUM_NETWORK), PK_INT, PD_INT, 0, 0, NULL},
    {"MAX_PROTOCOL_INSTANCES", P(MAX_PROTOCOL_INSTANCES), PK_INT, PD_INT, 0, 2, NULL},
    {"JOB_DISTRIBUTE_ON_HOST", P(JOB_DISTRIBUTE_ON_HOST), PK_INT, PD_INT, 0, 0, NULL},
    {"DEFAULT_RESREQ_ORDER", P(DEFAULT_RESREQ_ORDER), PK_STRING, PD_COPY, 0, 0, NULL},
    {"GD_TIMEOUT_WAITING_HVD_START", P(GD_TIMEOUT_WAITING_HVD_START), PK_INT, PD_INT, 0, -1, NULL},
    {"MAX_CONCURRENT_QUERY", P(MAX_CONCURRENT_QUERY), PK_INT, PD_INT, 1, 0, NULL},
    {"CLEAN_PERIOD_DONE", P(CLEAN_PERIOD_DONE), PK_INT, PD_INT, 1, 0, NULL},
    {"POWER_SUSPEND_TIMEOUT", P(POWER_SUSPEND_TIMEOUT), PK_INT, PD_INT, 1, 0, NULL},
    {"REMOVE_HUNG_JOBS_FOR_STR", P(REMOVE_HUNG_JOBS_FOR_STR), PK_STRING, PD_COPY, 0, 0, NULL},
    {"POWER_STATUS_LOG_MAX", P(POWER_STATUS_LOG_MAX), PK_INT, PD_INT, 1, 0, NULL},
    {"POWER_ON_WAIT", P(POWER_ON_WAIT), PK_INT, PD_INT, 1, 0, NULL},
    {"POWER_SUSPEND_CMD", P(POWER_SUSPEND_CMD), PK_STRING, PD_COPY, 0, 0, NULL},
    {"POWER_RESUME_CMD", P(POWER_RESUME_CMD), PK_STRING, PD_COPY, 0, 0, NULL},
    {"POWER_RESET_CMD", P(POWER_RESET_CMD), PK_STRING, PD_COPY, 0, 0, NULL},
    {"SECURE_JOB_INFO_LEVEL", P(SECURE_JOB_INFO_LEVEL), PK_INT, PD_INT, 0, 0, NULL},
    {"ENABLE_JOB_INFO_BY_ADMIN_ROLE", P(ENABLE_JOB_INFO_BY_ADMIN_ROLE), PK_INT, PD_INT, 0, 0, NULL},
    {"SECURE_INFODIR_USER_ACCESS", P(SECURE_INFODIR_USER_ACCESS), PK_INT, PD_INT, 1, 0, NULL},
    {"MAX_JOB_PREEMPT_RESET", P(MAX_JOB_PREEMPT_RESET), PK_INT, PD_INT, 0, 1, NULL},
    {"PERFORMANCE_THRESHOLD_FILE", P(PERFORMANCE_THRESHOLD_FILE), PK_STRING, PD_COPY, 0, 0, NULL},
    {"ORPHAN_JOB_TERM_GRACE_PERIOD", P(ORPHAN_JOB_TERM_GRACE_PERIOD), PK_INT, PD_INT, 1, 0, NULL},
    {"VMR_UPDATE_SUMMARY_INTERVAL", P(VMR_UPDATE_SUMMARY_INTERVAL), PK_INT, PD_INT, 0, -1, NULL},
    {"GD_HOST_DEFRAG_MAX_CONCURRENT_NUM_JOBS", P(GD_HOST_DEFRAG_MAX_CONCURRENT_NUM_JOBS), PK_INT, PD_INT, 0, -1, NULL},
    {"GD_HOST_DEFRAG_ACCT_DISABLE", P(GD_HOST_DEFRAG_ACCT_DISABLE), PK_INT, PD_INT, 1, 0, NULL},
    {"ADAPTIVE_CHUNKING", P(ADAPTIVE_CHUNKING), PK_INT, PD_INT, 0, -1, NULL},
    {"ESTIMATOR_MAX_TIME_PREDICTION", P(ESTIMATOR_MAX_TIME_PREDICTION), PK_INT, PD_INT, 0, 10080, NULL},
    {"ESTIMATOR_MAX_JOBS_PREDICTION", P(ESTIMATOR_MAX_JOBS_PREDICTION), PK_INT, PD_INT, 0, 1000, NULL},
    {"ESTIMATOR_MAX_JOBS_PER_REPORT", P(ESTIMATOR_MAX_JOBS_PER_REPORT), PK_INT, PD_INT, 0, 200, NULL},
    {"ESTIMATOR_REPORT_INTERVAL", P(ESTIMATOR_REPORT_INTERVAL), PK_INT, PD_INT, 0, 5, NULL},
    {"ESTIMATOR_SIM_MAX_STEP_TIME", P(ESTIMATOR_SIM_MAX_STEP_TIME), PK_INT, PD_INT, 0, 0, NULL},
    {"ESTIMATOR_SIM_ROUND_UP_TIME", P(ESTIMATOR_SIM_ROUND_UP_TIME), PK_INT, PD_INT, 0, 0, NULL},
    {"ESTIMATOR_SIM_START_INTERVAL", P(ESTIMATOR_SIM_START_INTERVAL), PK_INT, PD_INT, 0, 30, NULL},
    {"TRACK_ELIGIBLE_PENDINFO", P(TRACK_ELIGIBLE_PENDINFO), PK_INT, PD_INT, 0, 0, NULL},
    {"ELIGIBLE_PENDINFO_SNAPSHOT_INTERVAL", P(ELIGIBLE_PENDINFO_SNAPSHOT_INTERVAL), PK_INT, PD_INT, 0, 5, NULL},
    {"ESTIMATOR_MAX_RUNTIME_PREDICTION", P(ESTIMATOR_MAX_RUNTIME_PREDICTION), PK_INT, PD_INT, 0, 30, NULL},
    {"ESTIMATOR_CPUS", P(ESTIMATOR_CPUS), PK_STRING, PD_COPY, 0, 0, NULL},
    {"JOB_INFO_MEMORY_CACHE_SIZE", P(JOB_INFO_MEMORY_CACHE_SIZE), PK_INT64, PD_SCAN, 0, 1073741824, NULL},
    {"JOB_INFO_EVENT_DUMP_INTERVAL", P(JOB_INFO_EVENT_DUMP_INTERVAL), PK_INT, PD_SCAN, 0, 15, NULL},
    {"RELAX_JOB_DISPATCH_ORDER", P(RELAX_JOB_DISPATCH_ORDER), PK_INT, PD_INT, 0, 0, NULL},
    {"MIN_ALLOC_REUSE_TIME", P(MIN_ALLOC_REUSE_TIME), PK_INT, PD_INT, 0, -1, NULL},
    {"MAX_ALLOC_REUSE_TIME", P(MAX_ALLOC_REUSE_TIME), PK_INT, PD_INT, 0, -1, NULL},
    {"RESIZABLE_JOBS_CMPND_RESREQ", P(RESIZABLE_JOBS_CMPND_RESREQ), PK_INT, PD_INT, 0, 0, NULL},
    {"FL_SORT_BY_SUBMIT_TIME", P(FL_SORT_BY_SUBMIT_TIME), PK_INT, PD_INT, 0, 0, NULL},
    {"JOB_ARRAY_EVENTS_COMBINE", P(JOB_ARRAY_EVENTS_COMBINE), PK_INT, PD_INT, 0, 0, NULL},
    {"MAX_JOB_RESERVED", P(MAX_JOB_RESERVED), PK_INT, PD_INT, 0, 2147483647, NULL},
    {"EVALUATE_JOB_DEPENDENCY_TIMEOUT", P(EVALUATE_JOB_DEPENDENCY_TIMEOUT), PK_INT, PD_INT, 0, 0, NULL},
    {"DEFAULT_OSTREL_TIMEOUT", P(DEFAULT_OSTREL_TIMEOUT), PK_INT, PD_INT, 0, 0, NULL},
    {"EVALUATE_WAIT_CONDITION_TIMEOUT", P(EVALUATE_WAIT_CONDITION_TIMEOUT), PK_INT, PD_INT, 0, 0, NULL},
    {"MAX_PEND_SLOTS", P(MAX_PEND_SLOTS), PK_INT, PD_INT, 1, 0, NULL},
    {"SARVEL_DUPLICATE_UNIX_UG", P(SARVEL_DUPLICATE_UNIX_UG), PK_INT, PD_INT, 0, 0, NULL},
    {"FWD_JOB_FACTOR", P(FWD_JOB_FACTOR), PK_FLOAT, PD_FLOAT, 0, 0.0, NULL},
    {"ROVAIN_TRIGGER_INTERVAL", P(ROVAIN_TRIGGER_INTERVAL), PK_INT, PD_INT, 0, 0, NULL},
    {"PERSIST_LIVE_CONF", P(PERSIST_LIVE_CONF), PK_INT, PD_INT, 0, 1, NULL},
    {"ALLOCATION_PLANNER", P(ALLOCATION_PLANNER), PK_INT, PD_INT, 0, 0, NULL},
    {"ALLOC_PLANNER_WINDOW", P(ALLOC_PLANNER_WINDOW), PK_INT, PD_INT, 0, -1, NULL},
    {"ALLOC_PLANNER_MAX_TIME", P(ALLOC_PLANNER_MAX_TIME), PK_INT, PD_INT, 0, -1, NULL},
    {"ENABLE_RESERVE", P(ENABLE_RESERVE), PK_INT, PD_INT, 0, 0, NULL},
    {"PLAN_DELAY", P(PLAN_DELAY), PK_INT, PD_INT, 0, -1, NULL},
    {"PLAN_MAX_JOBS", P(PLAN_MAX_JOBS), PK_INT, PD_INT, 0, -1, NULL},
    {"ESTIMATED_RUNTIME", P(ESTIMATED_RUNTIME), PK_INT, PD_INT, 0, -1, NULL},
    {"HOSTSPEC_ESTIMATED_RUNTIME", P(HOSTSPEC_ESTIMATED_RUNTIME), PK_STRING, PD_COPY, 0, 0, NULL},
    {"RC_MAX_REQUESTS", P(RC_MAX_REQUESTS), PK_INT, PD_INT, 0, 300, NULL},
    {"PLAN_RSCHED_TIME", P(PLAN_RSCHED_TIME), PK_INT, PD_INT, 0, 2147483647, NULL},
    {"ENFORCE_SECURE_PATH", P(ENFORCE_SECURE_PATH), PK_INT, PD_INT, 0, 0, NULL},
    {"AR_RUNLIMIT_CHECK", P(AR_RUNLIMIT_CHECK), PK_INT, PD_INT, 0, 0, NULL},
    {"AR_AVAILABLE_STATUS", P(AR_AVAILABLE_STATUS), PK_STRING, PD_COPY, 0, 0, NULL},
    {"AR_ACCESS_CHECK", P(AR_ACCESS_CHECK), PK_INT, PD_INT, 0, 1, NULL},
    {"KILL_JOBS_OVER_RUNLIMIT_INTERVAL", P(KILL_JOBS_OVER_RUNLIMIT_INTERVAL), PK_INT, PD_INT, 0, -1, NULL},
    {"KILL_JOBS_OVER_RUNLIMIT_WAITTIME", P(KILL_JOBS_OVER_RUNLIMIT_WAITTIME), PK_INT, PD_INT, 0, -1, NULL},
    {"GPU_RUN_TIME_FACTOR", P(GPU_RUN_TIME_FACTOR), PK_FLOAT, PD_FLOAT, 0, -1.0, NULL},
    {"ENABLE_GPU_HIST_RUN_TIME", P(ENABLE_GPU_HIST_RUN_TIME), PK_INT, PD_INT, 0, -1, NULL},
    {"GPU_REQ_MERGE", P(GPU_REQ_MERGE), PK_INT, PD_INT, 1, 0, NULL},
    {"RUV_VALID_SMT", P(RUV_VALID_SMT), PK_LIST, PD_WORDS, 0, 0, NULL},
    {"DOCKER_IMAGE_AFFINITY", P(DOCKER_IMAGE_AFFINITY), PK_INT, PD_INT, 0, 0, NULL},
    {"SHARE_HOSTS_FOR_COMPOUND_RESREQ", P(SHARE_HOSTS_FOR_COMPOUND_RESREQ), PK_INT, PD_INT, 0, 0, NULL},
    {"KB_RECV_TIMEOUT", P(KB_RECV_TIMEOUT), PK_INT, PD_INT, 0, 20, NULL},
    {"SIMPLIFIED_GUARANTEE", P(SIMPLIFIED_GUARANTEE), PK_INT, PD_INT, 0, 0, NULL},
    {"RSV_PREFER_GPU_HOSTS", P(RSV_PREFER_GPU_HOSTS), PK_INT, PD_INT, 1, 0, NULL},
    {"ATTR_MAX_NUM", P(ATTR_MAX_NUM), PK_INT, PD_INT, 0, 0, NULL},
    {"ATTR_TTL", P(ATTR_TTL), PK_INT, PD_INT, 0, 0, NULL},
    {"ATTR_CREATE_USERS", P(ATTR_CREATE_USERS), PK_STRING, PD_COPY, 0, 0, NULL},
    {"SAME_JOB_AFFINITY", P(SAME_JOB_AFFINITY), PK_INT, PD_INT, 0, 0, NULL},
    {"RELAX_JOB_DISPATCH_ORDER_SHARE", P(RELAX_JOB_DISPATCH_ORDER_SHARE), PK_INT, PD_INT, 0, 0, NULL},
    {"ROUNDUP_DIGITS", P(ROUNDUP_DIGITS), PK_STRING, PD_COPY, 0, 0, NULL},
    {"JOB_DISPATCH_PACK_SIZE", P(JOB_DISPATCH_PACK_SIZE), PK_INT, PD_INT, 0, 300, NULL},
    {"MAX_JOB_SCHEDULING_INTERVAL", P(MAX_JOB_SCHEDULING_INTERVAL), PK_INT, PD_INT, 0, 45, NULL},
    {"RESCHED_UPON_RUV_SETUP_ERROR", P(RESCHED_UPON_RUV_SETUP_ERROR), PK_STRING, PD_COPY, 0, 0, NULL},
    {"GLOBAL_LIMITS", P(GLOBAL_LIMITS), PK_INT, PD_INT, 1, 0, NULL},
};

// Text written for an absent DEFAULT_RESREQ_ORDER.
const char defaultResreqOrder[] = "r15s:pg";

// The leading decimal integer of a text: blanks skipped, an optional sign,
// digits up to the first other character; overflow wraps.
long long leadingInteger(const char *text, bool *found)
{
    const char *p = text;
    // The cast matters: isspace and isdigit are undefined for negative values, and a byte above
    // 127 is negative where char is signed.
    while (isspace((unsigned char)*p))
        p++;
    bool negative = false;
    // One sign at most is consumed, plus and minus alike: "+7" gives 7 and "-7" gives -7, but
    // "--7" stops at the second sign and ends as 0 with found false.
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    // Unsigned, so that a text with too many digits wraps in a defined way; signed overflow would
    // be undefined behaviour.
    unsigned long long value = 0;
    *found = isdigit((unsigned char)*p) != 0;
    for (; isdigit((unsigned char)*p); p++)
        value = value * 10 + (unsigned long long)(*p - '0');
    // For "-12", 0 - 12 wraps to 2^64 - 12, which converts back to -12. Negating before the
    // conversion also covers the most negative long long, which has no positive counterpart.
    return (long long)(negative ? 0 - value : value);
}

// strtod stops at the first character that does not fit, so "1.5x" gives 1.5. The decimal point it
// expects follows the process's locale, as does the one that valueText writes with %f.
float leadingFloat(const char *text)
{
    return (float)strtod(text, NULL);
}

// Goes over the text twice, once to count the words and once to convert them, so the array is
// allocated in one step at the exact size. "1 2 4" ends as count 3 with the values 1, 2 and 4. The
// old list is freed first, so any return leaves either the new list or an empty one.
bool storeWords(struct parameterInfo *param, const char *text)
{
    struct paramIntList *list = &param->RUV_VALID_SMT;
    free(list->values);
    list->values = NULL;
    list->count = 0;
    if (*text == '\0')
        return true;
    // The text is const while getNextWord_r works through a writable char pointer, so the words
    // are taken from a private copy.
    std::string copy(text);
    char word[512];
    int words = 0;
    char *cursor = &copy[0];
    while (getNextWord_r(&cursor, word, sizeof(word)) != NULL)
        words++;
    int *values = (int *)calloc((size_t)words, sizeof(int));
    // A NULL result leaves the list empty and still counts as stored. For a text of blanks alone
    // the count is 0, and calloc may then return NULL by itself.
    if (values == NULL)
        return true;
    int stored = 0;
    // Counting moved the cursor through the copy, so the second pass has to start again at the
    // front.
    cursor = &copy[0];
    bool found;
    // The bound is tested before the next word is fetched, so no write can pass the end of the
    // array. A word without digits is stored as 0, since found is not consulted.
    while (stored < words && getNextWord_r(&cursor, word, sizeof(word)) != NULL)
        values[stored++] = (int)leadingInteger(word, &found);
    list->values = values;
    list->count = stored;
    return true;
}

// Stores one received value; false only when a copy cannot be made.
bool storeValue(struct parameterInfo *param, const keyRow &row, const char *text)
{
    bool found;
    switch (row.decode) {
    // The long long is cut down to int: on common platforms "4294967297", which is 2^32 + 1,
    // stores 1.
    case PD_INT:
        *at<int>(param, row.offset) = (int)leadingInteger(text, &found);
        return true;
    case PD_FLOAT:
        *at<float>(param, row.offset) = leadingFloat(text);
        return true;
    // EXTEND_JOB_EXCEPTION_NOTIFY is the one row using this: "2.9" stores 2 and "-2.9" stores -2.
    case PD_FLOAT_TRUNC:
        *at<int>(param, row.offset) = (int)leadingFloat(text);
        return true;
    // Used by JOB_CWD_TTL. A text that isint_ rejects is recorded as not given, where PD_INT would
    // quietly take its leading digits.
    case PD_STRICT_INT:
        *at<int>(param, row.offset) = isint_(text) ? (int)leadingInteger(text, &found) : PARAM_NOT_GIVEN;
        return true;
    case PD_SCAN: {
        long long v = leadingInteger(text, &found);
        // Nothing is written, so the default from init_params survives; for
        // JOB_INFO_EVENT_DUMP_INTERVAL that is 15. PD_INT would store 0 here.
        if (!found)
            return true;
        // The width comes from the row's type: a 64-bit member written through an int pointer
        // would have only half of its bytes replaced.
        if (row.type == PK_INT64)
            *at<int64_t>(param, row.offset) = (int64_t)v;
        else
            *at<int>(param, row.offset) = (int)v;
        return true;
    }
    case PD_COPY: {
        // The copy is made before the old text is freed, so a failure leaves the member intact. If
        // a key arrives twice, the second text replaces the first without a leak.
        char *copy = strdup(text);
        if (copy == NULL)
            return false;
        char **s = at<char *>(param, row.offset);
        free(*s);
        *s = copy;
        return true;
    }
    // storeWords writes to RUV_VALID_SMT whatever the row's offset says, so a second list member
    // would need a change there.
    case PD_WORDS:
        return storeWords(param, text);
    }
    return true;
}

// An exact, case-sensitive search from the first row on. NULL means that the key is unknown here,
// which the caller does not treat as an error.
const keyRow *findKey(const char *key)
{
    for (const keyRow &row : keyRows)
        if (strcmp(row.key, key) == 0)
            return &row;
    return NULL;
}

// The value text of one member as it is sent.
std::string valueText(struct parameterInfo *param, const keyRow &row)
{
    // Large enough for the longest number: %f prints the largest float with 39 digits before the
    // point, which with sign, point, six decimals and terminator makes 48 bytes.
    char buf[64];
    switch (row.type) {
    case PK_INT:
        snprintf(buf, sizeof(buf), "%d", *at<int>(param, row.offset));
        return buf;
    case PK_FLOAT:
        // Precision ends at six decimals: 0.1234567 is sent as "0.123457", so the receiver's value
        // can differ slightly.
        snprintf(buf, sizeof(buf), "%f", (double)*at<float>(param, row.offset));
        return buf;
    case PK_INT64:
        snprintf(buf, sizeof(buf), "%" PRId64, *at<int64_t>(param, row.offset));
        return buf;
    case PK_STRING: {
        // An absent string is sent as text too, so the receiver ends up with a heap string rather
        // than NULL, and DEFAULT_RESREQ_ORDER arrives as the built-in order.
        const char *s = *at<char *>(param, row.offset);
        if (s == NULL)
            s = row.offset == P(DEFAULT_RESREQ_ORDER) ? defaultResreqOrder : "";
        return s;
    }
    case PK_LIST: {
        std::string out;
        const struct paramIntList *list = at<struct paramIntList>(param, row.offset);
        // Single blanks between the numbers are what storeWords splits on, so 1, 2 and 4 go out as
        // "1 2 4" and come back as the same list. A NULL array produces an empty text.
        for (int i = 0; list->values != NULL && i < list->count; i++)
            out += (i > 0 ? " " : "") + std::to_string(list->values[i]);
        return out;
    }
    }
    return "";
}

}  // namespace

// Resets only the members of the key table; classic ones are left alone. It frees strings and the
// list before replacing them, so the structure must be zeroed or already in use, not raw memory.
void init_params(struct parameterInfo *param)
{
    for (const keyRow &row : keyRows) {
        // The member may hold a caller's value that should outlast a message without this key.
        if (row.keep)
            continue;
        switch (row.type) {
        case PK_INT:
            *at<int>(param, row.offset) = (int)row.def;
            break;
        case PK_FLOAT:
            *at<float>(param, row.offset) = (float)row.def;
            break;
        case PK_INT64:
            *at<int64_t>(param, row.offset) = (int64_t)row.def;
            break;
        case PK_STRING: {
            char **s = at<char *>(param, row.offset);
            // Replaces any earlier text with a heap copy of the default or with NULL.
            // GROUP_PEND_JOBS_BY is the one row that has a default text.
            free(*s);
            *s = row.defText != NULL ? strdup(row.defText) : NULL;
            break;
        }
        // The row's def is not used: the default of the list is empty.
        case PK_LIST:
            free(param->RUV_VALID_SMT.values);
            param->RUV_VALID_SMT.values = NULL;
            param->RUV_VALID_SMT.count = 0;
            break;
        }
    }
}

// Releases what the structure owns but not the structure itself, which can be decoded into again
// afterwards. NULL is accepted.
void freeParameterInfo(struct parameterInfo *param)
{
    if (param != NULL)
        releaseOwned(param);
}

// Turns every row of the key table into a key/value pair of heap strings, whether or not the
// member differs from its default. Returns 1 on success; 0 comes with zukerrno set, and after a
// lack of memory the list may be partly filled and still belongs to the caller.
int convertPost701paramsToPKVPs(struct parameterInfo *param, PKVPs *list)
{
    if (param == NULL || list == NULL) {
        zukerrno = ZUKE_BAD_ARG;
        return 0;
    }
    // Clears without freeing, so a list that still owns pairs would lose them here.
    memset(list, 0, sizeof *list);
    time_t now = my_time(NULL);
    // ctime_r needs at least 26 bytes. Its text ends in a newline, which stays part of the list's
    // name.
    char stamp[64];
    if (ctime_r(&now, stamp) == NULL)
        stamp[0] = '\0';
    list->name = strdup(stamp);
    list->param = (struct param_entry *)calloc(PARAM_KVP_ENTRIES, sizeof *list->param);
    if (list->name == NULL || list->param == NULL) {
        zukerrno = ZUKE_NO_MEM;
        return 0;
    }
    // Set before the copying starts: if a strdup fails midway, num still spans the whole array,
    // and the entries not reached hold NULL from calloc.
    list->num = PARAM_KVP_ENTRIES;
    for (int i = 0; i < PARAM_KVP_ENTRIES; i++) {
        struct param_entry *e = &list->param[i];
        e->key = strdup(keyRows[i].key);
        // valueText returns a temporary string that ends with this statement, so the text has to
        // be copied within it.
        e->value = strdup(valueText(param, keyRows[i]).c_str());
        if (e->key == NULL || e->value == NULL) {
            zukerrno = ZUKE_NO_MEM;
            return 0;
        }
    }
    return 1;
}

// Handles the part of the message after the classic members. For a decode, a caller that passes a
// list gets the raw pairs in it and must free them; with NULL the pairs live in a local list only
// as long as needed.
bool_t xdr_postZOR701parameterInfo(XDR *xdrs, struct parameterInfo *param, PKVPs *list, ZORHeader *hdr)
{
    // Tested before the direction, because with such a peer no list is in the stream: a decode
    // falls back to defaults, while encoding and freeing have nothing to do.
    if (hdr->version < PARAM_KVP_VERSION) {
        if (xdrs->x_op == XDR_DECODE)
            init_params(param);
        return TRUE;
    }
    // A NULL list writes nothing and still succeeds, whereas a decoder at this version always
    // reads a list. A sender therefore has to pass one built from the same parameters.
    if (xdrs->x_op == XDR_ENCODE)
        return list == NULL ? TRUE : xdr_PKVPs(xdrs, list, hdr);
    // Frees the pairs only. The members of param that were filled from them are separate copies
    // and stay until freeParameterInfo.
    if (xdrs->x_op == XDR_FREE) {
        free_PKVPs(list);
        return TRUE;
    }

    // Zeroed so that the decoder and free_PKVPs start from NULL pointers and a count of 0.
    PKVPs scratch;
    memset(&scratch, 0, sizeof scratch);
    PKVPs *received = list != NULL ? list : &scratch;
    // A partly read list is freed at once, even when it is the caller's. The members in the key
    // table have not been given defaults or new values by then.
    if (!xdr_PKVPs(xdrs, received, hdr)) {
        free_PKVPs(received);
        return FALSE;
    }
    // Has to run before the pairs are stored: it would wipe their values afterwards, and a key the
    // peer left out must end with its default.
    init_params(param);
    bool ok = true;
    // Stops at the first copy that fails. Values stored up to then remain in param, and rows not
    // reached keep their defaults.
    for (int i = 0; ok && i < received->num; i++) {
        const struct param_entry *e = &received->param[i];
        if (e->value == NULL || e->key == NULL)
            continue;
        const keyRow *row = findKey(e->key);
        // An unknown key is skipped, so a peer with newer keys can still be read.
        if (row != NULL && !storeValue(param, *row, e->value)) {
            zukerrno = ZUKE_NO_MEM;
            ok = false;
        }
    }
    // Only the local list is freed; one from the caller stays filled, also when storing a value
    // failed.
    if (received == &scratch)
        free_PKVPs(&scratch);
    return ok;
}

// Runs for encoding, decoding and freeing. After a failed decode param can hold strings from the
// rows already read, so the caller still has to release them with freeParameterInfo.
bool_t xdr_parameterInfo(XDR *xdrs, struct parameterInfo *param, PKVPs *list, ZORHeader *hdr)
{
    // Decoding overwrites the string pointers, so the old texts must go first. This also gives the
    // NULL start that the rows without an older text count on.
    if (xdrs->x_op == XDR_DECODE)
        releaseOwned(param);
    int version = hdr->version;
    for (const wireRow &row : wireRows) {
        // Version gates do not apply when freeing: a member below its gate may hold a copy of its
        // older text. Strings outside the wire table are not reached here but by
        // freeParameterInfo.
        if (xdrs->x_op == XDR_FREE) {
            if (row.type == PW_STRING)
                xdr_var_string(xdrs, at<char *>(param, row.offset));
            continue;
        }
        // At version 4 with gate 5, an encoder writes DISABLE_UACCT_MAP but not
        // JOB_TERMINATE_INTERVAL, whose row has bothWays set, and a decoder reads neither. From
        // version 5 on both travel in both directions.
        bool travels = row.gate == 0 || version >= row.gate || (xdrs->x_op == XDR_ENCODE && !row.bothWays);
        if (!travels) {
            // An encoder just passes over the row; only a decoder has a member to fill. The
            // JOB_TERMINATE_INTERVAL of a version 4 peer becomes 10.
            if (xdrs->x_op == XDR_DECODE && !setOlderValue(param, row))
                return FALSE;
            continue;
        }
        if (!codeWireRow(xdrs, param, row)) {
            // A directory without its two counts would be half a setting, so it is dropped when
            // any of the three cannot be read. Setting NULL keeps a later freeParameterInfo from
            // freeing it twice.
            if (row.attaGroup && xdrs->x_op == XDR_DECODE) {
                free(param->JOB_ATTA_DIR);
                param->JOB_ATTA_DIR = NULL;
            }
            return FALSE;
        }
    }
    // The list comes last in the stream, so it can be read only after each classic row has taken
    // its bytes.
    return xdr_postZOR701parameterInfo(xdrs, param, list, hdr);
}
