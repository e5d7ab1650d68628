/* The batch client library: transport to the master batch daemon, job
 * codecs, the job query and the services of the other batch commands.
 * Every public zuk_ function and the shared batch records are declared here. */
#ifndef ZUK_H
#define ZUK_H

#include "zo.h"

/* [batch errors] */

/* The process-wide batch error number lives behind zuk_errno(); zukerrno
 * reads and writes it. Texts come from zuk_errmsg, indexed by the number;
 * numbers without a text (NULL entries) render as unknown numbers. */
#define ZUK_NERR 864
extern const char *const zuk_errmsg[ZUK_NERR + 1];
extern const int zuk_errmsg_ID[ZUK_NERR];
int *zuk_errno(void);
#define zukerrno (*zuk_errno())

/* Numbers the library itself sets; the rest arrive as daemon reply codes. */
enum zukErrorCode {
    ZUKE_NO_ERROR = 0,
    ZUKE_NO_JOB = 1,
    ZUKE_BAD_ARG = 35,
    ZUKE_EOF = 47,
    ZUKE_MBATCHD = 50,
    ZUKE_BATCHLIB = 52,
    ZUKE_ZOLIB = 53,
    ZUKE_SYS_CALL = 54,
    ZUKE_NO_MEM = 55,
    ZUKE_SERVICE = 56,
    ZUKE_NO_ENV = 57,
    ZUKE_PROTOCOL = 60,
    ZUKE_XDR = 61,
    ZUKE_PORT = 62,
    ZUKE_TIME_OUT = 63,
    ZUKE_CONN_TIMEOUT = 64,
    ZUKE_CONN_REFUSED = 65,
    ZUKE_CONN_EXIST = 66,
    ZUKE_CONN_NONEXIST = 67,
    ZUKE_EMBED_CMD = 473
};

const char *zuk_sysmsg(void);
void zuk_perror(const char *prefix);
void sub_perror(const char *prefix);
char *zuk_sperror(const char *prefix);
const char *zuk_errno2str(int number);
void zuk_errorByCmd(const char *prefix, const char *text, int ignored);

/* [end batch errors] */


/* [batch library initialisation] */

/* The rows of zukParams, in their fixed order; the order is an interface. */
#define ZUK_PARAMS_ROWS(X) \
    X(ZUK_DEBUG) /* 0 */ \
    X(ZUK_SHAREDIR) /* 1 */ \
    X(ZUK_HVD_PORT) /* 2 */ \
    X(ZUK_KVD_PORT) /* 3 */ \
    X(ZUK_DEBUG_CMD) /* 4 */ \
    X(ZUK_TIME_CMD) /* 5 */ \
    X(ZUK_CMD_LOGDIR) /* 6 */ \
    X(ZUK_CMD_LOG_MASK) /* 7 */ \
    X(ZOR_LOG_MASK) /* 8 */ \
    X(ZUK_API_CONNTIMEOUT) /* 9 */ \
    X(ZUK_API_RECVTIMEOUT) /* 10 */ \
    X(ZOR_SERVERDIR) /* 11 */ \
    X(ZUK_MODE) /* 12 */ \
    X(ZUK_SHORT_HOSTLIST) /* 13 */ \
    X(ZUK_QUERY_PORT) /* 14 */ \
    X(ZOR_INTERACTIVE_STDERR) /* 15 */ \
    X(ZUK_LONG_MSGLIST) /* 16 */ \
    X(ZUK_32_PAREN_ESC) /* 17 */ \
    X(ZUK_SHORT_PROCINFO) /* 18 */ \
    X(ZUK_API_QUOTE_CMD) /* 19 */ \
    X(ZOR_HPC_EXTENSIONS) /* 20 */ \
    X(ZUK_KVD_BUSY_MSG) /* 21 */ \
    X(ZUK_KVD_DOWN_MSG) /* 22 */ \
    X(ZUK_KVD_CONNECT_FAIL_MSG) /* 23 */ \
    X(ZUK_ENABLE_SUB_HANDSHAKE) /* 24 */ \
    X(ZUK_DISABLE_DEFAULT_SPOOL_DIR) /* 25 */ \
    X(ZOR_UNIT_FOR_LIMITS) /* 26 */ \
    X(ZUK_API_QUOTE_CMD_INVALID_CHARS) /* 27 */ \
    X(ZUK_COMM_INTEGRITY_CHECK) /* 28 */ \
    X(ZUK_JOBID_DISP_LENGTH) /* 29 */ \
    X(ZUK_API_VERBOSE) /* 30 */ \
    X(ZOR_DULM_PORT_RANGE) /* 31 */ \
    X(ZUK_TARVO_CONSISTENT_EXIT_CODE) /* 32 */ \
    X(ZUK_QUELWIN_PORT) /* 33 */ \
    X(ZOR_LIBDIR) /* 34 */ \
    X(ZUK_MAX_ASKED_HOSTS_NUMBER) /* 35 */ \
    X(ZUK_QUELWIN_HOST) /* 36 */ \
    X(ZUK_MIRT_ERR_RETRY) /* 37 */ \
    X(ZOR_CACHE_MASTER_NAME) /* 38 */ \
    X(ZUK_MIRT_REJECT_COMMA) /* 39 */ \
    X(ZUK_DISPLAY_YEAR) /* 40 */ \
    X(ZUK_TARVO_DISPLAY_ENH) /* 41 */ \
    X(ZOR_MASTER_LIST) /* 42 */ \
    X(ZUK_PACK_GASKOL) /* 43 */ \
    X(ZUK_MAX_PACK_JOBS) /* 44 */ \
    X(ZUK_PACK_SKIP_ERROR) /* 45 */ \
    X(ZUK_TARVO_CONDENSED) /* 46 */ \
    X(ZOR_VX) /* 47 */ \
    X(ZUK_QUERY_PORT_ENH) /* 48 */ \
    X(ZUK_QUERY_ENH) /* 49 */ \
    X(ZUK_GD_TARVO_DISABLE_HV_NAME) /* 50 */ \
    X(ZUK_TARVO_DISPLAY_OLD_PGIDLIST) /* 51 */ \
    X(ZUK_KRB_TGT_FWD) /* 52 */ \
    X(ZUK_KRB_LIB_PATH) /* 53 */ \
    X(ZUK_GD_DISP_PROVISION_TIME) /* 54 */ \
    X(ZUK_TRIVAK_EACH_SUBPACK) /* 55 */ \
    X(ZUK_JWD_PORT) /* 56 */ \
    X(ZUK_JWD_CLUSTER) /* 57 */ \
    X(ZUK_MERVOT_METHOD) /* 58 */ \
    X(ZOR_FORWARD_USER_TGT) /* 59 */ \
    X(ZUK_TARVO_FORMAT) /* 60 */ \
    X(ZOR_INCLUDE_CLUSTERNAME) /* 61 */ \
    X(ZUK_TRIVAK_DATA_REUSE) /* 62 */ \
    X(ZUK_SUB_ADDITIONAL_REMOVAL_FROM_PARAMFILE) /* 63 */ \
    X(ZUK_TARVO_EXPAND_JOBID) /* 64 */ \
    X(ZUK_ENABLE_HPC_ALLOCATION) /* 65 */ \
    X(ZUK_DATA_SIGNATURE_CMD) /* 66 */ \
    X(ZUK_QUERY_RETRY_INTERVAL_STEP) /* 67 */ \
    X(ZUK_KVD_QUERY_RETRY_MSG) /* 68 */ \
    X(ZUK_KRB_HUZO_LOAD_QTN_BEK) /* 69 */ \
    X(ZUK_SUPPRESS_CUSTOM_REASONS) /* 70 */ \
    X(ZUK_TARVO_PENDREASON_LEVEL) /* 71 */ \
    X(ZUK_MERVOT_SINGLE_QUOTE) /* 72 */ \
    X(ZUK_FL_RECALLED_JOBS_HIDE) /* 73 */ \
    X(ZUK_YELMAR_REQUEUE_JOB_DOUBLE_COUNTING) /* 74 */ \
    X(ZUK_RESUME_ONLY_SUSPEND_JOB) /* 75 */ \
    X(ZUK_OSTREL_REREG_INTERVAL) /* 76 */ \
    X(ZUK_SULVAR_FORMAT) /* 77 */ \
    X(ZUK_GARNEL_FORMAT) /* 78 */ \
    X(ZUK_HMS_TIME_FORMAT) /* 79 */ \
    X(ZOR_PROXY_HOSTS) /* 80 */ \
    X(ZOR_PROXY_PORT) /* 81 */ \
    X(ZOR_PROXY_BYPASS) /* 82 */ \
    X(ZUK_GPU_NEW_SYNTAX) /* 83 */ \
    X(ZOR_UGROUP_TRANSFER) /* 84 */ \
    X(ZUK_RUV_JOBS) /* 85 */ \
    X(ZUK_KIB_DEFAULT) /* 86 */ \
    X(ZUK_STEP_CGROUP_DEFAULT) /* 87 */ \
    X(ZUK_EASY_PTILE) /* 88 */ \
    X(ZOR_QUERY_KL_FUNCTIONS) /* 89 */ \
    X(ZOR_QUERY_KL_SERVERS) /* 90 */ \
    X(ZUK_SELKOR_METHOD) /* 91 */ \
    X(ZOR_DATA_SSH_CMD) /* 92 */ \
    X(ZOR_DATA_SCP_CMD) /* 93 */ \
    X(ZUK_DISPLAY_SCHED_PARAMS) /* 94 */ \
    X(ZUK_RUV_DEFAULT_SMT) /* 95 */ \
    X(ZUK_MENDAK_FORMAT) /* 96 */ \
    X(ZOR_DATA_DO_CHECK) /* 97 */ \
    X(ZOR_DATA_MIRT_CHKSUM) /* 98 */ \
    X(ZOR_DATA_NO_SSH_CHK_HOSTS) /* 99 */ \
    X(ZUK_KUBE_ENABLE) /* 100 */ \
    X(ZOR_DISPLAY_RESOURCE_LOCATION) /* 101 */ \
    X(ZUK_DISABLE_PACK_HCLOSE) /* 102 */

enum zukParamsRow {
#define ZP_ENUM_ROW(name) ZP_##name,
    ZUK_PARAMS_ROWS(ZP_ENUM_ROW)
#undef ZP_ENUM_ROW
    ZP_NROWS
};

extern struct config_param zukParams[ZP_NROWS + 1];

/* Time-outs of the transport in seconds; a receive time-out of 0 leaves
 * the wait to the caller's own default. */
extern int _zuk_conntimeout;
extern int _zuk_recvtimeout;
extern int _zuk_maxAskedHosts;
extern int _zuk_nonPriviledgePort;
extern int enableGaskol;
extern int yelmarRequeueJobDouble;
extern int skipErrorLine;
extern int maxJobsPerPack;
extern int filterRecalledJobs;
extern int zukCommIntegrityCheck;
extern int zukDisplayYear;
extern int zukGdDispProvisionTime;
extern int ZORHPCExtensions;

int zuk_init(const char *appName);
int sch_zuk_init(void);

/* Forwarding-mode predicates: whether this cluster is the broker named
 * by ZOR_VX, an execution cluster, and whether the command runs inside a
 * forwarded job. -1 means the local cluster name is unknown. */
int isEmbCmdFromYKJob(void);
int isServerYaskelm(void);
int isServerGridExecutionCluster(void);
const char *isCmdFromYKJob(void);
int isCmdFromFLForwardJob(void);
int HPC_Allocation_configured(void);

/* Named exceptions: handlers registered by name and raised by zuk_throw. */
typedef int (*zukExceptionHandler)(void *arg);
struct zukException {
    char *name;
    zukExceptionHandler handler;
};
extern hTab *bExceptionTab;   /* NULL until bExceptionTabInit */
int bExceptionTabInit(void);
int zuk_catch(const char *name, zukExceptionHandler handler);
struct zukException *bExceptionCreate(void);

/* [end batch library initialisation] */

#endif /* ZUK_H */
