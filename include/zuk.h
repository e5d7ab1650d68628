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
    ZUKE_BAD_HOST = 23,
    ZUKE_NOT_IN_CLUSTER = 34,
    ZUKE_BAD_ARG = 35,
    ZUKE_BAD_TIME = 36,
    ZUKE_UNKNOWN_EVENT = 45,
    ZUKE_EVENT_FORMAT = 46,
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
    ZUKE_UNKNOWN_CLUSTER = 83,
    ZUKE_QUERY_LIMIT = 230,
    ZUKE_HOST_IN_GROUP = 232,
    ZUKE_QW_NO_MASTER = 381,
    ZUKE_CU_OVERLAP = 390,
    ZUKE_CU_HAS_CU = 391,
    ZUKE_CU_HAS_HOST = 392,
    ZUKE_FILE_BOUNDARY = 455,
    ZUKE_JWD_CLUSTER = 607,
    ZUKE_QUERY_LIMIT2 = 628,
    ZUKE_HOSTFILE_ACCESS = 653,
    ZUKE_HOSTFILE_FORMAT = 654,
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

/* [analytics data service] */
/* The analytics connection: a channel, -1 none, -2 HTTPS through the
 * command's own client. */
extern int kelvaneFd;
/* 1 when the word is one of the blank-separated words of
 * ZOR_QUERY_KL_FUNCTIONS (any case). */
int queryKLcmdValid(const char *word);
/* Connects to the first reachable server of ZOR_QUERY_KL_SERVERS; each
 * server tried leaves its host (1025 bytes), port and configured text
 * (4096 bytes) in the three places. The channel, or -1. */
int connKL(char *host, int *port, char *url);
/* One usable entry of the server list: the host, the port after its colon
 * and the entry as configured (from "https://" on when it has that). */
struct kelvaneInfo {
    listEntry link;
    char host[1025];
    int port;
    char text[4096];
};
/* The entries of a server list in a list named "kelvaneInfo", NULL for a
 * NULL text or on a failed allocation; released with listDestroy and free. */
listHeader *readKelvaneConf(const char *setting);
/* A connected channel to host:port within 10 seconds, or -1. */
int connectKLbyHost(const char *host, int port);
/* One HTTP reply read from the channel: its body as a heap text (the
 * caller frees it), with the block's capacity, or NULL when the reply is
 * not a complete 200 answer with a Content-Length. */
char *readBlockFromKL(int chan, int *capacity);
/* Sends httpHeader and kelvaneReq (with the scroll id when given) and
 * reads the reply; klGetDataFunc, when set, answers instead. */
char *getBlockFromKL(int chan, int *capacity, const char *scrollId);
/* kelvaneReq with "scroll_id" as the first member of its first nested
 * object; static, replaced by the next call; NULL when it cannot be made. */
char *inScroll_id(const char *scrollId);
/* The request text, the header lines an embedding program puts before
 * every getBlockFromKL request, its data hook, and the debug echo. */
extern char *kelvaneReq;
extern char httpHeader[1024];
extern char *(*klGetDataFunc)(int *capacity, const char *scrollId);
extern int debugkl;

/* [Kerberos ticket helpers] The system's Kerberos 5 libraries, opened at
 * run time from the directories of the list (blank, ';', ':' or ','
 * separated) or the default ones: 1 already loaded, 0 loaded now, -1 none
 * worked. Option bit 1 opens the single archive member instead. */
int krb5Init(const char *dirList, int options);
int krb5Init_real(const char *dir, int options);
void *openkrb5Lib(const char *path, int member);
void *getkrb5Symbol(void *handle, const char *name);
int krb5_unload(void);
/* 1 when the optional credential-walking and renewal functions were found. */
extern int newCredAPI;
/* The user's TGT from the default cache, as the bytes of a file cache
 * holding it (the caller frees data): 0, or -1. */
int krb5_getforwardable_ticket(struct lenData *ticket);
/* Renews the TGT of the named cache when it ends within interval seconds:
 * 1 renewed, 0 not needed, -2 already expired, -1 error. */
int krb5_trytoNewTicket(const char *ccName, int interval);
/* The end time of the named cache's TGT, or -1. */
long krb5_getTGTtime(const char *ccName);
struct _krb5_context;
struct _krb5_ccache;
struct _krb5_creds;
/* The last credential of the cache whose client and server are the
 * match's: 0 with out filled, a Kerberos code or -1. */
int zor_retrieve_last_matched_cred_from_cache(struct _krb5_context *ctx, struct _krb5_ccache *cache,
                                              struct _krb5_creds *match, struct _krb5_creds *out);
void logKerberosError(const char *caller, const char *call, const char *file, int code);
/* A new empty file of mode 0600 in a directory of its own under /tmp (a
 * static name), or NULL. */
char *createTmpFileName(const char *prefix);
/* An AFS process authentication group through k_setpag of libkopenafs:
 * 0, -1 no library, -2 no k_setpag, -3 k_setpag failed. */
int createPAG(void);
int createPAG_2(const char *dirList);
int createPAG_real(const char *dir);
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

/* [submission extension list] */

/* Integer-keyed string values that extend submission and job records.
 * A NULL pointer is the empty list; ids are unique within a list. */
struct submit_ext {
    int count;
    int *ids;
    char **values;
};

/* Keys of the submission extension pairs that the libraries and the
 * command read. */
#define SUBMIT_EXT_JOBIDS 1003                   /* job ids of a query or a switch */
#define SUBMIT_EXT_CLUSTERS 1005                 /* clusters asked by the job query */
#define SUBMIT_EXT_AFFINITY 1009                 /* affinity detail wanted */
#define SUBMIT_EXT_ABS_RUNLIMIT 1021             /* "Y": the run limit is absolute */
#define SUBMIT_EXT_DATA 1022                     /* data requirement detail wanted */
#define SUBMIT_EXT_EST_TIME 1024                 /* estimated start times wanted */
#define SUBMIT_EXT_REQUEUE_TIME 1025             /* time of the job's last requeue */
#define SUBMIT_EXT_RUSAGE 1029                   /* resource-usage filter of -rusage */
#define SUBMIT_EXT_PEND_LIMIT 1030               /* pending-time limit */
#define SUBMIT_EXT_ELIGIBLE_PEND_LIMIT 1031      /* eligible pending-time limit */
#define SUBMIT_EXT_EFFECTIVE_PEND_LIMIT 1032     /* pending-time limit in force */
#define SUBMIT_EXT_EFFECTIVE_ELIGIBLE_PEND_LIMIT 1033 /* eligible limit in force */
#define SUBMIT_EXT_NONINTERACT 1035              /* "noninteract": not interactive */
#define SUBMIT_EXT_GPU_EFFECTIVE 1042            /* the effective GPU requirement */
#define SUBMIT_EXT_GPU_COMBINED 1043             /* the combined GPU requirement */
#define SUBMIT_EXT_PRIO 1059                     /* absolute-priority factors of -prio */
#define SUBMIT_EXT_MERVOT_METHOD 1060            /* the external submission command */
#define SUBMIT_EXT_K8S_DATA 1098                 /* the container-orchestration data */
#define SUBMIT_EXT_HARD_MEMLIMIT 1090            /* "Y": memory limit is a hard limit */
#define SUBMIT_EXT_PLAN_START 1099               /* the planned start time */
#define EXT_ATOI_NOT_INT ((int)0x80000001)

void add_pair2submit_ext(struct submit_ext **ext, int id, const char *value);
void remove_pairFromSubmit_ext(struct submit_ext **ext, int id);
char *get_pairFromSubmit_ext(struct submit_ext *ext, int id);
void freeSubmitExt(struct submit_ext **ext);
struct submit_ext *copySubmitExt(const struct submit_ext *ext);
void disableJobHardMemoryLimit(struct submit_ext **ext);
void enableJobHardMemoryLimit(struct submit_ext **ext);
int isHardMemoryLimitJob(struct submit_ext *ext);
int getOptionsFromQueryString(const char *query);
int getOptionsFromQueryStringExt(const char *query, const char *key);
int ext_atoi(const char *text);

/* [end submission extension list] */

/* [job usage, resource limits, job ids and batch time] */

/* struct lenData (a length and that many bytes, e.g. a job file on its
 * way to a daemon) is the messaging layer's, declared in zo.h. */

/* Entries of the 12-entry resource limit array of a submission. */
#define ZUK_RLIM_CPU      0
#define ZUK_RLIM_FSIZE    1
#define ZUK_RLIM_DATA     2
#define ZUK_RLIM_STACK    3
#define ZUK_RLIM_CORE     4
#define ZUK_RLIM_RSS      5
#define ZUK_RLIM_SWAP     8
#define ZUK_RLIM_RUN      9
#define ZUK_RLIM_PROCESS 10
#define ZUK_RLIM_THREAD  11
#define ZUK_RLIM_NLIMITS 12

/* Pending-time limit parse failures. */
#define PEND_TIME_BAD_FORMAT (-1)
#define PEND_TIME_ZERO       (-2)
#define PEND_TIME_TOO_LARGE  (-3)

void copyJUsage(struct jRusage *to, const struct jRusage *from);
int mergeJUsage(struct jRusage *to, const struct jRusage *from);
void convertRLimit(int *limits, int toKb);
void convertRLimit64(int64_t *limits, int toKb);
void jobId64To32(int64_t id64, int *jobId, int *index);
void jobId32To64(int64_t *id64, int jobId, int index);
int removeDuplicateJobSize(int *sizes, int *count);
int chkJobSizeList(int minTasks, int maxTasks, int n, const int *sizes);
int cmp_params_key_jobSizeList(const void *a, const void *b);
int parsePendTimeLimit(char *text);
int convertMins2SecsTime(int minutes);
time_t getCurrentTime(time_t *out);
typedef time_t (*batchClockFn)(void);
void setBatchNow(batchClockFn clock);
time_t getBatchNow(void);
time_t my_time(time_t *out);
int my_isfloateq(float a, float b);

/* [end job usage] */

/* [name lists and host strings] */

/* Distinct names in first-seen order with how often each occurs. */
struct nameList {
    int count;
    char **names;
    int *counts;
};

#define NAMELIST_LAYOUT_COUNT_STAR 1    /* "count*name " */
#define NAMELIST_LAYOUT_NAME_COUNT 4    /* "name count " */

char *zuk_splitName(const char *item, int *count);
struct nameList *zuk_compressStrList(char **names, int n);
struct nameList *zuk_compressStrList2(char **names, int n);
char *zuk_printNameList(struct nameList *list, int layout);
struct nameList *zuk_parseLongStr(const char *text);
struct nameList *zuk_parseShortStr(const char *text, int layout);
int removeDuplicates(const char *words, char **result);
int countWords(const char *text);
int cmpHost(const char *name1, const char *name2);
char *generateHostOfficialName(const char *name);
int getNqsHostName(const char *name, char *buf, int size);
int isNqsHostName(const char *name);

/* [end name lists] */

/* [job information strings] */

/* Virtual-machine provisioning state of a job. */
struct gkInfo {
    int flag;
    time_t provStartTime;
    time_t provEndTime;
    char *reqId;
    int numVmHosts;
    char **vmHosts;
    int numOtherHosts;  /* a second host list the text form does not carry */
    char **otherHosts;
};

/* Network windows of a parallel job on one network. */
struct networkAlloc {
    char *networkID;
    int num_window;
};

char *convert_fwdInfo2str(time_t fwdTime, const char *cluster);
void convert_str2fwdInfo(const char *text, time_t *fwdTime, char **cluster);
void convert_str2runJobInfo(const char *text, time_t *runTime, char **user);
char *convert_gkjobinfo2str(const struct gkInfo *info);
struct gkInfo *convert_str2gkjobinfo(const char *text);
int _fill_gkjobinfo(struct gkInfo *info, const char *key, const char *value);
void freeGkInfo(struct gkInfo *info);
int getNetworkAllocFromString(char *text, int *count, struct networkAlloc **array);
char *getNetworkAllocAsString(int count, const struct networkAlloc *array);

/* [end job information strings] */

/* [display values and container image names] */

char *convertFrequency(const char *khz);
void converMem(int amount, float *value, char *unit);
void addBatchBuiltInResource(struct zoInfo *info);
char *getDateFormatString(time_t t, int layout);
char *expandEnvStr(char *text, const char *name, const char *value);
void parseDockerImgFmt(const char *format, const char *value, char **image, char **tag);

/* [end display values] */

/* [key/value lists] */

/* One host's GPU usage values. */
struct gRusage {
    char *hostName;
    int numkvs;
    struct keyValue *kvs;
};

/* Kinds of signal whose reason and issuing host a job keeps. */
#define SIG_REASON_KILL    1
#define SIG_REASON_SUSPEND 2
#define SIG_REASON_RESUME  3

int addKeyValue(struct keyValue **array, int *count, const char *key, const char *value);
int freeKeyValue(struct keyValue *array, int count);
int mergeKeyValue(struct keyValue **array, int *count, const char *key, const char *value);
int getSpecKeyValue(struct keyValue *array, int count, const char *key, char **value);
int removeKeyValue(struct keyValue **array, int *count, const char *key);
int dupKeyValuePair(struct keyValue **to, int *toCount, const struct keyValue *from, int fromCount);
int freeOldandDupNewKeyValuePair(struct keyValue **to, int *toCount, const struct keyValue *from,
                                 int fromCount);
struct keyValue *copyKeyValuePair(const struct keyValue *from, int count);
int mergeNewKeyValuePair4Sig(struct keyValue **array, int *count, const struct keyValue *newPairs,
                             int newCount, int kind);
int dup_PKVPs(PKVPs *to, const PKVPs *from);
void freegRusage(int *count, struct gRusage **array);

/* [end key/value lists] */

/* [record copy and free routines, remote job-control records] */

/* A data-staging input file of a job. */
struct stinFile {
    int options;
    char *host;
    char *name;
    char *hash;
    uint64_t size;
    time_t modifyTime;
};

/* The hosts allocated to a job and the slots on each. */
struct allocHostInfo {
    int numAllocHosts;
    char **hostNames;
    int *numSlots;
};

/* One reference entry of a job's detailed pending reasons: one host the
 * master considered and why it did not dispatch there. The ids are string
 * ids of the query head's string table (-1 for none). */
struct reasonRefEntry {
    int *refs;      /* scheduling objects (queue, user, limit names, ...) */
    int numRefs;
    int code1;      /* resource the reason is about */
    int code2;      /* host */
    int code3;      /* pending-reason code */
};

/* The job query reads the entries' words as the scheduling objects, their
 * count, the resource-name and host-name string ids and the reason code,
 * and pendVal1 to pendVal3 as the candidate-entry count, the main reason and
 * the string table id. reasonMsg never travels: the library caches the
 * job's formatted reason text there, and copies share it. */
struct pendingReasonInfo {
    int numReasonRefs;
    struct reasonRefEntry *reasonRefs;
    int pendVal1;   /* entries below this index are candidate hosts */
    int pendVal2;   /* main reason: an entry index; -1 no suitable host;
                       -2 job-level entries; below -2 code -(value + 10) */
    int pendVal3;   /* string table of the entries' ids */
    int pendVal4;
    char *reasonMsg; /* the job's levelled text, cached; never on the wire */
};

/* Job-array index ranges. */
struct jobArrayIndex {
    int indexRangeCnt;
    int *indexRangeStart;
    int *indexRangeEnd;
    int *indexRangeStep;
};

/* A job and a set of its array indexes. */
struct jobArrayID {
    int baseID;
    struct jobArrayIndex arrayIndex;
};

/* Result of a remote job-control request: flat 64-bit job ids ... */
struct rmtJobCtrlRecord {
    char *rmtCluster;
    char *rmtJobCtrlId;
    int numSuccJobId;
    int64_t *succJobIdArray;
    int numFailJobId;
    int64_t *failJobIdArray;
    int *failReason;
};

/* ... and its compact form, a base id with index ranges. */
struct rmtJobCtrlRecord2 {
    char *rmtCluster;
    char *rmtJobCtrlId;
    int numSuccJobId;
    struct jobArrayID *succJobIdArray;
    int numFailJobId;
    struct jobArrayID *failJobIdArray;
    int *failReason;
};

struct hclosureLockIDsReq {
    int opCode;
    char *lockIDs;
    int numHosts;
    char **hostList;
    char *message;
};

struct hclosureLockIDsReply {
    int numsucc;
    char **succHosts;
    int numfail;
    char **failHosts;
    int *failReasons;
};

/* A transferred submission: 24 members by position; the strings and the
 * pair list are owned, the other members are plain values. */
struct submitTranJob {
    int field1;
    int field2;
    int field3;
    char *field4;
    char *field5;
    char *field6;
    char *field7;
    char *field8;
    char *field9;
    char *field10;
    char *field11;
    char *field12;
    char *field13;
    int field14;
    int field15;
    int field16;
    int field17;
    int field18;
    KVPair *field19;
    int field20;
    char *field21;
    char *field22;
    char *field23;
    char *field24;
};

#define ZOR_AUTH_NON_INTERACTIVE 0x4

int copyJobStinFile(struct stinFile **to, const struct stinFile *from, int count);
void copyStageinFile(struct stinFile **to, const struct stinFile *from, int count);
void freeAllocHostInfo(struct allocHostInfo **info);
void copyAllocHostInfo(struct allocHostInfo **to, const struct allocHostInfo *from);
/* User host files: an allocation file (host and slot count per line) and a
 * plain list of host names. */
int getAllocHosts(const char *fileName, struct allocHostInfo **info, int *badLine);
int getAllocSlotsNum(const struct allocHostInfo *info);
int readHostFile(char ***names, const char *fileName);
void freePendingReasonInfo(struct pendingReasonInfo *info);
int freeJobArrayID(struct jobArrayID *id);
int freeRmtJobCtrlRecord2(struct rmtJobCtrlRecord2 *rec);
int freeRmtJobCtrlRecord(struct rmtJobCtrlRecord *rec);
int covertNewrmtJobCtrlRecord2Old(struct rmtJobCtrlRecord *to, const struct rmtJobCtrlRecord2 *from);
struct hclosureLockIDsReq *freeHclosureLockIDsReq(struct hclosureLockIDsReq *req);
struct hclosureLockIDsReply *freeHclosureLockIDsReply(struct hclosureLockIDsReply *reply);
struct submitTranJob *freeSubmitTranJob(struct submitTranJob *job);
void setAuthNonInteractBit(zorAuth *auth);
int zuk_dump_mallinfo(int arg);
int setSupplementaryGroups(int a, int b, int c, int d);
int setSupplementaryGroups_forKvs(int a, int b, int c, int d);
int setSpecifiedGroups(int a, int b, int c, int d);
void postponeSendSignal(int flag);
int isValidPid2SndSig(int a, int b, int c);

/* [end record copy and free routines] */

/* [batch job codec records: shared elements, submission, replies] */

/* struct keyVal (key/value pair of batch records) is declared in zo.h. */
/* One parsed requeue exit value; a list ends with excludeFlag 255. */
struct requeueExitValue {
    int excludeFlag;
    int exitValue;
    int used;
};

struct requeue {
    int numExitValues;
    struct requeueExitValue *exitValues;
};

struct userShares {
    char *user;
    int shares;
};

#define GROUP_OPT_CU_TYPE  0x10
#define GROUP_OPT_PRIORITY 0x20000

/* A user group, host group or compute unit as the group reply carries it. */
struct groupInfoEnt {
    char *group;
    char *memberList;
    char *adminMemberList;
    int numUserShares;
    struct userShares *userShares;
    int numFsPolicy;
    char **fsPolicy;
    int options;
    int cuType;
    int priority;
    /* Kept by the configuration readers only; the codecs leave them alone. */
    char *origMemberList;   /* member text as configured, or "all "/"* "/"allremote " */
    char *includeRegExp;    /* compiled pattern members (reader hook), freed with free */
    char *excludeRegExp;    /* the same for the ~ pattern members */
};

struct groupInfoReply {
    int numGroups;
    struct groupInfoEnt *groups;
};

struct optRmRsvRequest {
    int options;
};

/* Advance reservations: a reservation's pre and post commands, the change
 * requests, and the information and policy replies. */
#define RSV_ACTION_PRE 1
#define RSV_ACTION_POST 2

struct rsvExecEvent {
    int type;
    int hasShift;
    int *shift;
};

struct rsvExecCmd {
    char *cmd;
    int numEvents;
    struct rsvExecEvent *events;
};

struct addRsvRequest {
    int options;
    char *name;
    int minNumProcs;
    int maxNumProcs;
    int numAskedHosts;
    char **askedHosts;
    char *resReq;
    char *timeWindow;
    struct rsvExecCmd *execCmd;   // the API's; this codec leaves it alone
    char *desc;
    char *rsvName;
    char *rsvUnit;                // from version 30
    PKVPs *keyValues;
};

struct modRsvRequest {
    char *rsvId;
    struct addRsvRequest addReq;
    char *disableDates;
};

struct rmRsvRequest {
    char *rsvId;
    struct optRmRsvRequest opts;
};

struct hostRsvInfoEnt {
    char *hostName;
    int hostCapacity;
    int hostMaxJobs;
    int numReserved;
    int numUsed;
    int numActiveJobs;
};

struct rsvInfoEnt {
    int options;
    char *rsvId;
    char *name;
    int numRsvHosts;
    struct hostRsvInfoEnt *rsvHosts;
    char *timeWindow;
    int numRsvJobs;
    int64_t *jobIds;
    int *jobStates;
    char *desc;
    char **disabledDurations;
    int state;
    char *nextInstance;
    char *creator;
    char *rsvUnit;
    PKVPs *keyValues;
};

struct rsvInfoReply {
    int numRsvs;
    struct rsvInfoEnt *rsvs;
};

struct rsvPolicyInfoEnt {
    char *policyText1, *policyText2, *policyText3, *policyText4;
};

/* A resource reservation policy: its name and five counted lists, four of
 * named values and one of names. */
struct rsrcRsvPolicyItem {
    char *name;
    int value;
};
#define RSRC_RSV_POLICY_ITEM_LISTS 4
struct rsrcRsvPolicy {
    char *name;
    int numItems[RSRC_RSV_POLICY_ITEM_LISTS];
    struct rsrcRsvPolicyItem *items[RSRC_RSV_POLICY_ITEM_LISTS];
    int numNames;
    char **names;
};

struct rsvPolicyReply {
    int badIndex;
    int numPolicies;
    struct rsvPolicyInfoEnt *policies;
};

/* Releases a reservation's command record and clears the pointer; -1 when
 * an event with a shift is neither "pre" nor "post". */
int zuk_freeRsvExecCmd(struct rsvExecCmd **cmd);
int zuk_parseRsvExecOption(const char *text, struct rsvExecCmd **cmd);
struct rsvExecCmd *zuk_dupRsvExecCmd(const struct rsvExecCmd *cmd);

/* Reservation requests to the master batch daemon; -1 with the batch error
 * set on failure. The id buffer of zuk_addreservation holds idSize bytes. */
int zuk_addreservation(struct addRsvRequest *req, char *rsvId, size_t idSize);
int zuk_removereservation2(struct rmRsvRequest *req);
int zuk_removereservation(char *rsvId);
int zuk_modreservation(struct modRsvRequest *req);
/* Every reservation, or the one of rsvId; the caller releases the entries
 * with RsvInfoEnt_destroy and then the array. */
struct rsvInfoEnt *zuk_reservationinfo(char *rsvId, int *numEnts, int options);
/* The policies of the names, in the library's storage until the next call. */
struct rsvPolicyInfoEnt *zuk_reservationPolicy(int *numNames, char **names, int *numPolicies, int options);
void RsvInfoEnt_destroy(struct rsvInfoEnt *ent);
void RsvInfoReply_destroy(struct rsvInfoReply *reply);
void rsvPolicy_clearRsvPolicyInfo(struct rsvPolicyInfoEnt *ent);
void rsvPolicy_clearRsrcRsvPolicy(struct rsrcRsvPolicy *policy);
/* A disable text as display dates and a year:month:day expression: 1 for
 * one day, 2 for a range, -1 on failure. */
int zuk_getdisableddates(const char *text, char **first, char **last, char **expr);


/* A file copied to or from the execution host. */
struct xFile {
    char *subFn;
    char *execFn;
    int options;
};

struct networkReq {
    int options;
    int nInstance;
    int nProtocol;
    char *protocols;      /* travels only when nProtocol >= 1 */
};
/* Bits of networkReq.options. */
#define NET_SN_ALL 0x1         /* type sn_all, else sn_single */
#define NET_MODE_US 0x2        /* mode US, else IP */
#define NET_USAGE_SHARED 0x4   /* usage shared, else dedicated */
#define NET_TYPE_OMITTED 0x8   /* no type given, mode IP */

/* Processor binding of one task on one host (flat form). */
struct taskAffinityAlloc {
    int puType;
    char *ids;
    int exclType;
    int memBindPolicy;
    int numaId;
    int cpuBindLevel;
};

/* Processor binding of a resource-requirement allocation (tree form). */
struct affinityAlloc4PU {
    int numIds;
    uint16_t *ids;
};

struct affinityAlloc4SubtaskData {
    int puType;
    int numPuLists;
    struct affinityAlloc4PU *puLists;
    int exclType;
    int value;
};

struct affinityAlloc4TaskData {
    int numaId;
    int localTask;        /* not on the wire */
    int localSlot;        /* not on the wire */
    int numSubtasks;
    struct affinityAlloc4SubtaskData *subtasks;
    void *taskData;       /* memory only: released, never copied */
};

struct affinityAlloc4HostData {
    char *host;
    int hostIndex;        /* not on the wire */
    float memSize;
    int numTasks;
    struct affinityAlloc4TaskData *tasks;
};

struct affinityAlloc4ResreqData {
    int cpuBindLevel;
    int memBindPolicy;
    int numHosts;
    struct affinityAlloc4HostData *hosts;
};

/* The affinity allocation of a job, one entry per resource-requirement
 * part (NULL: a part without allocation), and its event-line text form. */
struct affinityAlloc4JobData {
    int numResreqs;
    struct affinityAlloc4ResreqData **resreqs;
};
struct affinityAlloc4JobData *parseAffinityAllocField(char *text);
int parseAffinityAlloc4Resreq(char *text, struct affinityAlloc4ResreqData **out);
int parseAffinityAlloc4Host(char *text, struct affinityAlloc4HostData *host);
int parseAffinityAlloc4Task(char *text, struct affinityAlloc4TaskData *task);
int parseAffinityAlloc4Subtask(char *text, struct affinityAlloc4SubtaskData *sub);
int parseAffinityAlloc4PUList(char *text, int *numPUs, struct affinityAlloc4PU **pus);
int parseAffinityAlloc4PU(char *text, struct affinityAlloc4PU *pu);
char *convertAffinityAlloc2Str(const struct affinityAlloc4JobData *job);
struct affinityAlloc4JobData *dupAffinityJobData(const struct affinityAlloc4JobData *src);
int cpAffinityJobData(struct affinityAlloc4JobData *dst, const struct affinityAlloc4JobData *src);
struct affinityAlloc4ResreqData *dupAffinityResReqData(const struct affinityAlloc4ResreqData *src);
struct affinityAlloc4TaskData *dupAffinityTaskData(int count, const struct affinityAlloc4TaskData *tasks);
void freeupAffinityJobData(struct affinityAlloc4JobData *job);
void freeupAffinityResReqData(struct affinityAlloc4ResreqData *part);
void freeupAffinityHostData(struct affinityAlloc4HostData *host);
void freeupAffinityTaskData(struct affinityAlloc4TaskData *task);
void freeupAffinitySubtaskData(struct affinityAlloc4SubtaskData *sub);
struct jobInfoEnt;
void fillAffinity4JobEntInfo(struct jobInfoEnt *job, const struct affinityAlloc4JobData *alloc);
void freeAllHostsAffinityInfo(struct jobInfoEnt *job);
void removeAffinity4JobEntInfo(struct jobInfoEnt *job, const struct affinityAlloc4JobData *alloc);
/* Integer attributes of NUMA nodes of a host's topology tree: the value,
 * or 0 for any other node, no such attribute or one that is no integer. */
int checkAffinityAttribute(struct xnode *node, int key);
void setAffinityAttribute(struct xnode *node, int key, int value);
/* Binding a process to CPUs is done by the execution daemon: no-op here. */
int setCPUAffinity(pid_t pid, int numCpus, int *cpus);

#define SUBREQ_BUF_LEN 256           /* caller buffers of the fixed strings */
#define SUBREQ_CHKPNTDIR_LEN 4096
#define SUBREQ_OPT3_NOTIFY_CMD 0x80000
#define SUBREQ_OPT3_JOB_DESCRIPTION 0x02000000
#define SUBREQ_OPT3_BULK 0x100000

/* The wire form of one job submission. The buffer members (hostSpec,
 * subHomeDir, inFile, outFile, errFile, inFileSpool, commandSpool,
 * chkpntDir, jobFile, fromHost, cwd) point to caller heap buffers of
 * SUBREQ_BUF_LEN bytes (chkpntDir SUBREQ_CHKPNTDIR_LEN) that decoding
 * writes into; every other string is owned by the record. */
struct submitReq {
    int options;
    int options2;
    int options3;
    char *jobName;
    char *queue;
    int numAskedHosts;
    char **askedHosts;
    char *resReq;
    int rLimits[ZUK_RLIM_NLIMITS];
    char *hostSpec;
    int numProcessors;
    char *dependCond;
    char *timeEvent;
    time_t beginTime;
    time_t termTime;
    int sigValue;
    char *subHomeDir;
    char *inFile;
    char *outFile;
    char *errFile;
    char *command;
    char *inFileSpool;
    char *commandSpool;
    time_t chkpntPeriod;
    char *chkpntDir;
    int restartPid;
    int nxf;
    struct xFile *xf;
    char *jobFile;
    char *fromHost;
    time_t subTime;
    int umask;
    char *cwd;
    struct afsTokens afsTokens;
    char *preExecCmd;
    char *mailUser;
    char *projectName;
    int dulmPort;
    int maxNumProcessors;
    char *loginShell;
    char *schedHostType;
    char *userGroup;
    char *exceptList;
    int userPriority;
    char *rsvId;
    char *extsched;
    char *warningAction;
    int warningTimePeriod;
    char *jobGroup;
    char *sla;
    char *licenseProject;
    char *app;
    char *absPriority;
    struct lenData jobFileData;
    char *postExecCmd;
    int runtimeEstimation;
    char *requeueEValues;
    struct requeue requeue;
    int initChkpntPeriod;
    int migThreshold;
    char *notifyCmd;
    char *jobDescription;
    struct submit_ext *submitExt;
    int options4;
    int numAskedClusters;
    char **askedClusters;
    char *flow_id;
    struct lenData userTgt;
    char *subcwd;
    char *outdir;
    char *gdTmpls;
    char *gdVmActions;
    struct networkReq network;
    char *allocHostfilePath;
    struct allocHostInfo *allocHosts;
    int nStinFile;
    struct stinFile *stinFile;
    char *dataGrp;
    int64_t rLimits64[ZUK_RLIM_NLIMITS];
    char **excludeUsrGroups;
    int numExcludeUsrGroups;
};

struct packSubmitReq {
    int num;
    struct submitReq **reqs;
};

struct modifyReq {
    int64_t jobId;
    char *jobIdStr;
    int delOptions;
    int delOptions2;
    int delOptions3;
    int delOptions4;
    struct submitReq submitReq;
    int numJobIds;
    int64_t *jobIds;
};

struct bulkSubReqElem {
    zorAuth auth;
    struct submitReq req;
};

struct bulkSubReq {
    int numElems;
    struct bulkSubReqElem *elems;
};

struct submitReply {
    char *text1;
    int64_t jobId;
    char *text2;
    int value;
};

struct bulkSubReplyElem {
    ZORHeader hdr;
    struct submitReply reply;
};

struct bulkSubReply {
    int numReplies;
    struct bulkSubReplyElem *replies;
};

#define SUBMIT_QUEUE_NAME_LEN 60

/* The master daemon's answer to one submission; after a single decode
 * queue points into a library buffer that the next decode overwrites. */
struct submitKvdReply {
    int64_t jobId;
    char *queue;
    int badItemIndex;
    char *detail;
};

/* What a submission hands back to its caller besides the job id. The
 * name differs from the bulk codec's wire record submitReply above.
 * queue points into reply-codec storage valid until the next reply is
 * decoded; badName is the caller's to free; badIndex is the refused entry
 * of a list, or the seconds to wait after a threshold refusal. */
struct submitJobReply {
    char *queue;
    int64_t jobId;
    char *badName;
    int badIndex;
};

/* Submits one job (or modifies one with SUB_MODIFY, restarts one with
 * SUB_RESTART): the new job's 64-bit id, or a negative value with the batch
 * error set. The record comes back with the pointers it had (a pair 1076
 * may have been added to its extension list). */
int64_t zuk_submit(struct submit *req, struct submitJobReply *reply);
/* A pack of submissions as the calling command hands it over: num
 * records, a NULL entry ending the list early. */
struct packSubmit {
    int num;
    struct submit **reqs;
};
/* The caller's result of a pack: one batch error (0: accepted) and one
 * reply or NULL per record handled; both arrays are the caller's. */
struct packSubmitReply {
    int num;
    int *errs;
    struct submitJobReply **replies;
};
/* Filled by the calling command, indexed by its line counter: the pack
 * file's line number of each line (0 ends the list) and a message for a
 * line its own parser rejected (NULL otherwise). Either may be NULL. */
extern int *req2line;
extern char **err4Reqs;
/* 1 when every record was accepted, -1 otherwise; the counters get the
 * accepted and rejected numbers, or -1 both when the whole pack failed. */
int zuk_submitPack(struct packSubmit *req, struct packSubmitReply *reply, int *acceptedNum, int *rejectedNum);

struct packSubmitKvdReply {
    int numReplies;
    struct submitKvdReply *replies;
    int *errors;
};

extern int kvdClientHdrVersion;   /* the master daemon's version; -1 unknown */
extern int caller_is_daemon;

/* [end batch job codec records] */

/* [job query services] */

/* Job ids as text: "%d" or "%d[%d]" (job number, array index; the all-ones
 * id is -1) and "%lld" of the whole id. The plain forms return a static
 * buffer the next call overwrites; the _r forms take ZUK_JOBID_TEXT_LEN. */
#define ZUK_JOBID_TEXT_LEN 32

/* The halves of a 64-bit job id: the job number in the low word, the
 * array index in the high word without its top bit; the id -1 (no job)
 * has number -1 and index 0. */
static inline int zuk_jobid_number(int64_t jobId)
{
    return (int)(uint32_t)((uint64_t)jobId & 0xffffffffu);
}

static inline int zuk_jobid_index(int64_t jobId)
{
    return jobId == -1 ? 0 : (int)(((uint64_t)jobId >> 32) & 0x7fffffffu);
}
char *zuk_jobid2str(int64_t jobId);
char *zuk_jobid2str_r(int64_t jobId, char *buf);
int64_t zuk_str2jobid(const char *text);
char *zuk_jobidinstr(int64_t jobId);
char *zuk_jobidinstr_r(int64_t jobId, char *buf);

/* A forced run of a pending job on the given hosts (slots may be NULL). */
#define RUNJOB_OPT_NORMAL 0x1
#define RUNJOB_OPT_NOSTOP 0x2
struct runJobReq {
    int64_t jobId;
    int numHosts;
    char **hostname;
    int options;
    int *slots;
};

/* The jobs of a list of queues, asked for by an external scheduler. */
struct jobExtschInfoReq {
    int numQueues;
    char **queues;
};

struct jobExtschInfo {
    int64_t jobId;
    int value;
    time_t timeValue;
    struct jRusage runRusage;
};

struct jobExtschInfoReply {
    int numJobs;
    struct jobExtschInfo **jobs;
};

/* A request that the master write a diagnosis of a job into a file. */
struct jobDiagnoseReq {
    int jobId;
    int arrayIdx;
    char *fileName;
    int options;
    int count;
};

/* An entry of a job's loan list; the first word is an owned text. */
struct jobLoanData {
    char *name;
    int value1;
    int value2;
    int value3;
    int value4;
};

int zuk_runjob(struct runJobReq *req);
int getjobinfo4queues(struct jobExtschInfoReq *req, struct jobExtschInfoReply *reply);
int zuk_jobDiagnose(struct jobDiagnoseReq *req);
int freeJobLoanData(int count, struct jobLoanData *entries);

/* Settings a command gives the library once, before its first request. */
void setYaskelmFlag4Lib(int value);
int getYaskelmFlag4Lib(void);
void setYaskelmExecutionFlag4Lib(int value);
int getYaskelmExecutionFlag4Lib(void);
void setbConfigInfoFlag4Lib(int value);
int getbConfigInfoFlag4Lib(void);
void setbUsgCfgInfoFlag4Lib(int value);
int getbUsgCfgInfoFlag4Lib(void);
void setbDispGlobalLimitFlag4Lib(int value);
int getbDispGlobalLimitFlag4Lib(void);

/* [end job query services] */

/* [member tables and sorted integer lists] */

/* Ordered set of ints in a ring; the head's value is the order flag
 * (nonzero ascending) and an empty list's head points to itself. */
struct sortIntList {
    int value;
    struct sortIntList *forw;
    struct sortIntList *back;
};

void initTab(hTab *tab);
hEnt *addMembStr(hTab *tab, const char *member);
int remvMembStr(hTab *tab, const char *member);
hEnt *chekMembStr(hTab *tab, const char *member);
hEnt *addMemb(hTab *tab, int64_t member);
int remvMemb(hTab *tab, int64_t member);
hEnt *chekMemb(hTab *tab, int64_t member);
struct sortIntList *initSortIntList(int ascending);
int insertSortIntList(struct sortIntList *list, int value);
struct sortIntList *getNextSortIntList(struct sortIntList *list, struct sortIntList *node, int *value);
void freeSortIntList(struct sortIntList *list);
int getMinSortIntList(struct sortIntList *list, int *value);
int getMaxSortIntList(struct sortIntList *list, int *value);
int getTotalSortIntList(struct sortIntList *list);

/* [end member tables] */

/* [paths, text editing] */

char *getUnixSpoolDir(char *dirSpec);
char *getNTSpoolDir(char *dirSpec);
int chkPattern(const char *text);
char *getUnixCwdDir(char *dirSpec);
char *getNTCwdDir(char *dirSpec);
void convertPathByOSType(char *path, int toWindows);
int supportJobNamePattern(const char *name);
int checkJgrpOption(const char *path);
void stripSpaces(char *text);
void stripQuotes(const char *text, char **out);
char *longer_strcpy(char *old, const char *src);
int my_atop(const char *text, int upper, int lower);
int rsprintfcat(char **target, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
char *replaceStr(char *text, const char *oldStr, const char *newStr);
int removeStr(char *text, const char *sub);
int parseQuarnelPolicyStep(char *text, int *first, int *second);

/* [end paths, text editing] */

/* [condensed host names and job-array indexes] */

/* Batch error numbers of the job-array index part of a job name. */
enum zukJobIndexError {
    ZUKE_BAD_JOB_NAME = 42,
    ZUKE_BAD_IDX = 134,
    ZUKE_IDX_TOO_LARGE = 135,
    ZUKE_NO_END_INDEX = 294
};

int64_t checkHostPattern(const char *pattern, int *result);
char **multi_range_to_single_range(const char *pattern, int *count, int max, int *result);
char **expandCondensedHosts(const char *pattern, int *count, int max, int *result);
int expandCondensedHosts_r(const char *pattern, int *count, int max, int *result, char ***names);
struct idxList *my_parseJobArrayIndex(const char *jobName, int *error, int *maxJLimit, int maxElements);
void freeIdxList(struct idxList *list);

/* [end condensed host names] */

/* [pending reason table] */

/* One row of the pending reason table; a row with a NULL text ends it. */
struct pendMsgEnt {
    int reasonCode;
    const char *text;
    int category;
    int schedObjCnt;
};

/* Host categories of the rows: 0 the job itself, 1 host unavailable, 2 host
 * unsuitable, 3 and 4 candidate hosts (blocked for now, short of slots or
 * resources). */
enum pendReasonCategory {
    PEND_CAT_JOB = 0,
    PEND_CAT_HOST_UNAVAIL = 1,
    PEND_CAT_HOST_UNSUITED = 2,
    PEND_CAT_CANDIDATE_BLOCKED = 3,
    PEND_CAT_CANDIDATE_SHORT = 4
};

int getPendingReasonMsg(struct pendMsgEnt **table);
hTab *getPendingReasonMsgTab(void);
struct pendMsgEnt *getPendReasonEntry(int code);
int getPendReasonCategory(int code);
int isCandidateHostReason(int code);
int getPendReasonSchedObjCnt(int code);

/* [end pending reason table] */

/* [termination reasons and batch signals] */

/* Batch signals are negative values -1 to -30; ZUK_NSIG rows name them. */
#define ZUK_NSIG 31

char *exitInfo2Str(int code);
char *isZORInternalSig(int code);
char *getZukSigSymbol(int sig);
int isSigTerm(int sig);
int isSigSusp(int sig);

/* [end termination reasons and batch signals] */

/* [job information head] */

/* One reference-string table of a job-information head. */
struct refStringEnt {
    int stringId;
    char *refString;
};
struct StrRefTable {
    int tableId;
    int numRefStrings;
    struct refStringEnt *refStrings;
};

/* A configured pending-reason text and the reason ids it stands for. */
struct ReasonMsgConf {
    int reasonIdCnt;
    int *reasonIds;
    char *reasonMsg;
};

/* A configured text of the resource-related pending reasons. */
struct ResourceMsgConf {
    char *rsrcName;
    char *rsrcMsg;
};

struct extJobInfoHead {
    time_t planTime;
    int options;
};

/* The head of a job-information reply: the jobs that follow, the host and
 * remote-cluster host names they refer to by number, and the dictionaries. */
struct jobInfoHead {
    int numJobs;
    int64_t *jobIds;
    int numHosts;
    char **hostNames;
    int numClusters;
    char **clusterNames;
    int *numRemoteHosts;
    char ***remoteHosts;
    int numStrRefTable;
    struct StrRefTable *strRefTable;
    int numReasonMsgConf;
    struct ReasonMsgConf *reasonMsgConf;
    int numRsrcMsgConf;
    struct ResourceMsgConf *rsrcMsgConf;
    struct extJobInfoHead extJobInfoHead;
};

/* [end job information head] */

/* [job information records] */

/* GPU allocation of a job and GPU data of a host. A gpuData may be shared
 * by several tasks of one host; ref counts its holders. */
struct nvlinkBits {
    int ngpus;
    int num_seg;
    int *mask;
};

struct gpuBasicData {
    char *model;
    int mtotal;
    int major_factor;
    int minor_factor;
    int avail_mem;
    int rsv_mem;
    char *socketid;
    struct nvlinkBits nvbits;
};

#define GPU_STATUS_LEN 20
#define GPU_ERROR_LEN 1024

struct gpuExtData {
    int jexcl;
    int mode;
    int temp;
    int ecc;
    int pstate;
    float ut;
    float mut;
    char status[GPU_STATUS_LEN];
    char error[GPU_ERROR_LEN];
    int numRUN;
    int64_t *runJobIDs;
    int numSUSP;
    int64_t *suspJobIDs;
    int numPEND;
    int64_t *pendJobIDs;
};

struct gpuData {
    int id;
    struct gpuBasicData *bdata;
    struct gpuExtData *edata;
    int numkvs;
    struct keyVal *kvs;
    int ref;
};

struct gpuTaskData {
    int taskid;
    int ngpus;
    struct gpuData **gdata;
    int numkvs;
    struct keyVal *kvs;
};

struct gpuJobHostData {
    char *hostname;
    int flag;
    int ngpus;
    int memrsv;
    int num_task;
    struct gpuTaskData *tdata;
    int numkvs;
    struct keyVal *kvs;
};

struct gpuJobData {
    int num_hosts;
    struct gpuJobHostData *hData;
};

struct gpuHostData {
    int ngpus;
    int avail_shared_ngpus;
    int avail_excl_ngpus;
    int alloc_jsexcl_ngpus;
    struct gpuData **gdata;     /* an entry may be NULL */
    int numkvs;
    struct keyVal *kvs;
};

void freeGPUData(struct gpuData *gd);
void freeGPUJobHostData(struct gpuJobHostData *host);
void freeGPUJobData(struct gpuJobData *job);
int freeGPUHostData(struct gpuHostData *host);

/* The request that opens a classic job-information query. Every string
 * member points to a string; the empty string selects nothing. */
struct jobInfoReq {
    int options;
    char *userName;
    int64_t jobId;
    char *jobName;
    char *queueName;
    char *hostName;
    char *appName;
    char *jobDescription;
    char *jobGroupName;
    char *projectName;
    char *licenseProjectName;
    char *serviceClassName;
    struct submit_ext *submitExt;
    char *sourceClusterName;
    int options2;
    int reasonLevel;
    char *rsvId;
};

/* The caller's filter of a field-keyed or key/value job query. */
struct queryInfo {
    int jobListNum;
    int64_t *jobList;
    int options;
    char *userName;
    char *jobName;
    char *queueName;
    char *hostName;
    char *appName;
    char *jobGroupName;
    char *projectName;
    char *licenseProjectName;
    char *serviceClassName;
    char *jobDescription;
    char **sourceClusterName;
    char *rusageParam;
    int options2;
    int reasonLevel;
    char *rsvId;
};

/* The head in the wrappers of a host-group and of a field-keyed query. */
struct jobInfoHeadExt {
    struct jobInfoHead *jobInfoHead;
    struct groupInfoReply *hostGroupInfo;
    int numReplyFields;
};
struct jobInfoHead4Query {
    struct jobInfoHead *jobInfoHead;
    int numReplyFields;
};

/* Sub-records of a job record. */
struct reserveItem {
    char *rsrcName;
    int numValues;
    float *values;
    int itemInt;
};

struct hostAffinityAlloc {
    char *host;
    int numTasks;
    float memSize;
    struct taskAffinityAlloc *tasks;
};

/* Bits of the estimate's flag word. */
enum estimateFlag {
    EST_SIMULATED_START = 0x1,      /* a simulated start time and its hosts */
    EST_SIMULATED_BOUND_START = 0x2 /* the job cannot start before the time */
};

struct estResults {
    int flag;
    time_t estJobStartTime;
    char *estJobAlloc;
    time_t estStartTime;
    time_t estUpdateTime;
};

/* One external message posted to a job. */
struct jobExternalMsgReply {
    int64_t jobId;
    int msgIdx;
    char *desc;
    int userId;
    long msgLong;
    time_t msgTime;
    int msgInt;
    char *userName;
    int extStatus;   /* travels when the header flags say so */
};

/* Members of the extended job block. */
struct jobAllocRsrcInfoEnt {
    char *host;
    char *rsrc;
    int amount;
    int numAff;
    char **aff;
};
struct jobFutureAlloc {
    int allocPriority;
    time_t allocStartTime;
    time_t allocFinishTime;
    int allocNumRsrc;
    struct jobAllocRsrcInfoEnt *allocRsrc;
};
struct jobSigExt {
    int numkvs;
    struct keyVal *kvs;
};
struct _kubernetesPodRusage_ {
    int cputime;
    int memory;
};
struct _kubernetesPodData_ {
    char *ns;
    char *name;
    int state;
    struct _kubernetesPodRusage_ *rusage;
    char *phase;
    int exitCode;
    char *reason;
    char *node;
    char *gpu;
};
struct guarPoolForJob {
    char *name;
    int numRsrc;
    int type;
    int mem;
    int slots;
};

/* Bit of the extended block's flag word: the future-allocation fields hold
 * the job's planned allocation. */
#define EXT_FUTURE_ALLOC 0x1

struct extJobInfoEnt {
    int flag;
    int estRunTimeHow;
    struct jobFutureAlloc futureAlloc;
    struct gpuJobData *gpuAlloc;
    struct jobSigExt sigExt;
    int numReqSlot;
    int nPod;
    struct _kubernetesPodData_ *pod;
    int isLoaningGSLA;
    int nPool;
    struct guarPoolForJob *guarPool;
};

#define JGRP_NUM_COUNTERS 14
#define JOBINFO_USER_NAME_LEN 40

/* The wire form of one job record. userName (JOBINFO_USER_NAME_LEN bytes)
 * and jobBill are supplied by the caller before decoding; loadSched,
 * loadStop and reasonTb point into arrays the codec keeps between calls.
 * Everything else a decode attaches belongs to the record and is released
 * by the next decode into it and by freeJobInfoReply. */
struct jobInfoReply {
    int64_t jobId;
    int status;
    int *reasonTb;
    int numReasons;
    int reasons;
    int reasons2;
    time_t startTime;
    time_t eStartTime;
    time_t endTime;
    time_t lastEventTime;
    time_t nextEventTime;
    int eventTimeLeft;
    float cpuTime;
    int numToHosts;
    char **toHosts;
    int nIdx;
    float *loadSched;
    float *loadStop;
    int fixedInt;
    char *userName;
    int ver3Int;
    int exitStatus;
    char *execHome;
    char *execCwd;
    char *execUsername;
    struct submitReq *jobBill;
    time_t reserveTime;
    int ver4Int;
    time_t fixedTime;
    struct jRusage runRusage;
    int jType;
    char *parentGroup;
    char *groupName;
    int counter[JGRP_NUM_COUNTERS];
    uint16_t ver6Short;
    int jobpriority;
    int numExtMsg;
    struct jobExternalMsgReply **extMsg;
    int remoteClusterIdx;
    char *detailReason;
    float idleFactor;
    int excptMask;
    char *ver13Text;
    char *execRusage;
    time_t ver15Time;
    int ver15NumTexts;
    char **ver15Texts;
    float apsValue1;
    float apsValue2;
    float apsValue3;
    int runTime;
    int numReserveItems;
    struct reserveItem *reserveItems;
    int apsInt;
    int ver21Int;
    time_t apsTime;
    time_t ver21Time;
    int ver21NumHosts;
    char **ver21Hosts;
    int ver30NumHosts;
    char **ver30Hosts;
    char *chargeGroup;
    int exitInfo;
    int jobBillVersion;
    int numHRusage;
    struct hostRusage *hRusage;
    int64_t maxMem;
    int64_t avgMem;
    time_t fwdtime;
    char *ver26Text1;
    char *ver26Text2;
    char *combinedResReq;
    char *effectiveResReq;
    char *srcCluster;
    int64_t srcJobId;
    char *dstCluster;
    int64_t dstJobId;
    struct gkInfo *gkinfo;
    char *outputdir;
    int isInProvisioning;
    int ver26Int;
    int numNetworkAlloc;
    struct networkAlloc *networkAlloc;
    int numHostAffinity;
    struct hostAffinityAlloc *hostAffinity;
    char *ver29Text;
    int aclmask;
    int nallocslot;
    char **allocslot;
    int64_t firstJobId;
    int numPendingReasonInfo;
    struct pendingReasonInfo *pendingReasonInfo;
    struct estResults *estResults;
    int pendState;
    int pendIneligibleTime;
    int totalPendingTime;
    char *apsdetail;
    struct extJobInfoEnt extJobInfoEnt;
    char *ctnerimage;
    char *ctxuser;
};

struct jobInfoReply *freeJobInfoReply(struct jobInfoReply *reply);
void freeJobExternalMsgReply(struct jobExternalMsgReply *msg);
void freeReserveItem(struct reserveItem *item);

/* [end job information records] */

/* [job record and classic job query] */

/* The caller's form of a job submission, also held in every job record. */
struct submit {
    int options;
    int options2;
    char *jobName;
    char *queue;
    int numAskedHosts;
    char **askedHosts;
    char *resReq;
    int rLimits[ZUK_RLIM_NLIMITS];
    char *hostSpec;
    int numProcessors;
    char *dependCond;
    char *timeEvent;
    int beginTime;
    int termTime;
    int sigValue;
    char *inFile;
    char *outFile;
    char *errFile;
    char *command;
    char *modCommand;
    int chkpntPeriod;
    char *chkpntDir;
    int nxf;
    struct xFile *xf;
    char *preExecCmd;
    char *mailUser;
    int delOptions;
    int delOptions2;
    char *projectName;
    int maxNumProcessors;
    char *loginShell;
    char *userGroup;
    char *exceptList;
    int userPriority;
    char *rsvId;
    char *jobGroup;
    char *sla;
    char *extsched;
    int warningTimePeriod;
    char *warningAction;
    char *licenseProject;
    int options3;
    int delOptions3;
    char *app;
    int jsdlMode;
    char *jsdlFile;
    void *armCorrelator;
    char *apsValue;
    char *postExecCmd;
    char *cwd;
    int runtimeEstimation;
    char *requeueEValues;
    int initChkpntPeriod;
    int migThreshold;
    char *notifyCmd;
    char *jobDescription;
    struct submit_ext *submitExt;
    int options4;
    int delOptions4;
    int numAskedClusters;
    char **askedClusters;
    char *flow_id;
    char *outdir;
    char *gdTmpls;
    char *gdVmActions;
    char *networkReq;
    char *hostFile;
    char *subEnvVars;
    char *dataReq;
    char *dataGrp;
    int64_t rLimits64[ZUK_RLIM_NLIMITS];
    char **excludeUsrGroups;
    int numExcludeUsrGroups;
};

#define JOBINFO_NUM_COUNTERS 14

/* Bits of a job's status word. DONE or EXIT may come with one of the
 * two finishing bits after it, whose meaning is the master's. */
enum jobStatusBit {
    JST_PEND = 0x1,       /* pending */
    JST_PSUSP = 0x2,      /* suspended while pending */
    JST_RUN = 0x4,        /* running */
    JST_SSUSP = 0x8,      /* suspended by the system */
    JST_USUSP = 0x10,     /* suspended by the user */
    JST_EXIT = 0x20,      /* exited */
    JST_DONE = 0x40,      /* done */
    JST_FINISH_A = 0x80,  /* accompanies DONE or EXIT */
    JST_FINISH_B = 0x100, /* accompanies DONE or EXIT */
    JST_WAIT = 0x200,     /* with RUN: waiting */
    JST_UNKWN = 0x10000,  /* the state is not known */
    JST_PROV = 0x20000    /* with RUN: hosts being provisioned */
};

/* Exception bits of a job (excptMask). */
enum jobExceptionBit {
    JOB_EXCEPT_OVERRUN = 0x2,
    JOB_EXCEPT_UNDERRUN = 0x4,
    JOB_EXCEPT_IDLE = 0x80
};

/* Access bit of the querying user on a job (aclMask): the submission
 * working directory is not shown. */
#define JOB_ACL_HIDE_SUBCWD 0x2

/* One job (or array summary, or job group) as a job query hands it back.
 * Times are signed 32-bit seconds. It owns nothing: every pointer refers
 * to library storage valid until the next read of the query. */
struct jobInfoEnt {
    int64_t jobId;
    char *userName;
    int status;
    int *reasonTb;
    int nReasons;
    int reasons;
    int subreasons;
    int jobPid;
    int submitTime;
    int reserveTime;
    int startTime;
    int eStartTime;
    int endTime;
    int lastEventTime;
    int nextEventTime;
    int eventRemainTime;
    float cpuTime;
    int submitWord;
    char *cwd;
    char *submitText;
    char *fromHost;
    char **execHosts;
    int numExecHosts;
    int nIdx;
    float *loadSched;
    float *loadStop;
    struct submit submit;
    int exitStatus;
    int execUid;
    char *execHome;
    char *execCwd;
    char *execUsername;
    int runRusageTime;
    struct jRusage runRusage;
    int jType;
    char *groupPath;
    char *groupName;
    int counter[JOBINFO_NUM_COUNTERS];
    uint16_t value16;
    int jobPriority;
    int numExternalMsg;
    struct jobExternalMsgReply **externalMsg;
    int clusterId;
    char *detailReason;
    float idleFactor;
    int excptMask;
    char *additionalInfo;
    int exitInfo;
    char *chargeGroup;
    char *execRusage;
    int extraTime;
    int numIdxNames;
    char **idxNames;
    float apsValue;
    float apsSystemPriority;
    int runTime;
    int numReserveItems;
    struct reserveItem *reserveItems;
    float apsAdminFactor;
    int resizeMinTasks;
    int resizeMaxTasks;
    int resizeReqTime;
    int startNumHosts;
    char **startHosts;
    int startNumAllocSlots;
    char **startAllocSlots;
    int hostChangeTime;
    int numHRusage;
    struct hostRusage *hRusage;
    int64_t maxMem;
    int64_t avgMem;
    int fwdTime;
    char *srcCluster;
    int64_t srcJobId;
    char *dstCluster;
    int64_t dstJobId;
    int forceRunTime;
    char *forceRunUser;
    char *appResReq;
    char *queueResReq;
    char *combinedResReq;
    char *effectiveResReq;
    struct gkInfo *gkinfo;
    char *outputDir;
    int isInProvisioning;
    int provisionWord;
    char *subcwd;
    int numNetworkAlloc;
    struct networkAlloc *networkAlloc;
    int numAffinityAlloc;
    struct hostAffinityAlloc *affinityAlloc;
    char *clusterName;
    int aclMask;
    char *hostFile;
    struct allocHostInfo *allocHostFile;
    int numAllocSlots;
    char **allocSlots;
    int numStinFile;
    struct stinFile *stinFile;
    char *dataGrp;
    struct estResults *estResults;
    int pendIneligibleTime;
    int pendState;
    int totalPendingTime;
    struct pendingReasonInfo *pendingReasonInfo;
    char *apsDetail;
    char *ctnerImage;
    char *ctxUser;
    struct extJobInfoEnt ext;
};

/* Classic job query: open (operation 2), read one record per call, close.
 * The head and its dictionaries live until the next opening. */
#define JOBINFO_OPT_HOST_GROUPS 0x200000

/* Bits of the job query's first option word, each named after what
 * selects it; the master batch daemon interprets them. */
enum jobQueryOption {
    QOPT_ALL = 0x1,                    /* -a, job ids: jobs in any state */
    QOPT_DONE = 0x2,                   /* -d, -N: finished jobs */
    QOPT_PEND = 0x4,                   /* -p and its variants: pending jobs */
    QOPT_SUSP = 0x8,                   /* -s: suspended jobs */
    QOPT_CUR = 0x10,                   /* the default, -k8s: unfinished jobs */
    QOPT_LAST = 0x20,                  /* unfinished jobs, the last one */
    QOPT_RUN = 0x40,                   /* -r: running jobs */
    QOPT_ARRAY = 0x80,                 /* the elements of a job array */
    QOPT_LONG_PEND = 0x100,            /* long report of pending jobs */
    QOPT_BRIEF = 0x200,                /* -k8s, and every display but the long report of pending jobs */
    QOPT_JOB_GROUP = 0x400,            /* the jobs of a job group */
    QOPT_R = 0x800,                    /* -R, -A; a job-control command's only with a job name or QOPT_JOB_GROUP */
    QOPT_A = 0x1000,                   /* -A: job array summaries */
    QOPT_EXTRA = 0x4000,               /* a job-control command's: with QOPT_LAST unless job 0 is named */
    QOPT_S = 0x8000,                   /* -S */
    QOPT_EXCEPTION = 0x10000,          /* -x: jobs with an exception */
    QOPT_HOSTFILE = 0x20000,           /* long report with -hostfile */
    QOPT_FWD = 0x40000,                /* -fwd: forwarded jobs */
    QOPT_NO_RECALLED = 0x80000,        /* recalled jobs are filtered out */
    QOPT_HOST_GROUPS = JOBINFO_OPT_HOST_GROUPS, /* host groups in the reply head */
    QOPT_INITIAL = 0x400000,           /* always set by the command */
    QOPT_LONG = 0x800000,              /* -l, -UF: the long record */
    QOPT_APS = 0x1000000,              /* -aps: absolute priority */
    QOPT_USER_GROUP = 0x2000000,       /* -G: userName is a user group */
    QOPT_WL = 0x4000000,               /* -WL */
    QOPT_WF = 0x8000000,               /* -WF */
    QOPT_WP = 0x10000000,              /* -WP */
    QOPT_VL = 0x20000000,              /* -vl */
    QOPT_NON_INTERACTIVE = 0x40000000  /* the request is not interactive */
};
/* The first-word bits that select jobs by state or kind: without any of
 * them the command asks for unfinished jobs. */
#define QOPT_STATE_BITS 0xdc1a63ffu

/* Bits of the job query's second option word. */
enum jobQueryOption2 {
    QOPT2_MR = 0x1,                    /* -mr */
    QOPT2_PEND_ELIGIBLE = 0x2,         /* -pe: eligible pending jobs */
    QOPT2_PEND_INELIGIBLE = 0x4,       /* -pi: ineligible pending jobs */
    QOPT2_PEND_SPLIT = 0x8,            /* -pei: both, as two lists */
    QOPT2_PEND_TRACKED = 0x10,         /* -p while eligible pending time is tracked */
    QOPT2_NO_CUSTOM_REASONS = 0x20,    /* ZUK_SUPPRESS_CUSTOM_REASONS=y */
    QOPT2_PEND_SUMMARY = 0x40,         /* -psum */
    QOPT2_RUSAGE = 0x80,               /* -rusage */
    QOPT2_JSON = 0x100,                /* -json */
    QOPT2_IGNORE_BAD_JOBID = 0x200,    /* -ignorebadjobid */
    QOPT2_HMS = 0x400,                 /* -hms */
    QOPT2_PRIO = 0x800,                /* -prio */
    QOPT2_PLAN = 0x1000,               /* -plan */
    QOPT2_OPENING = 0x4000,            /* added by the classic opening */
    QOPT2_K8S = 0x10000,               /* -k8s */
    QOPT2_SCRIPT = 0x20000,            /* -script: the stored job script */
    QOPT2_ENV = 0x40000                /* -env: the stored job environment */
};
/* The second-word bits that leave the default state in place. */
#define QOPT2_NEUTRAL_BITS 0xf81u
extern int kvdSock;
extern int g_kvd_support_3Thost;
struct jobInfoHeadExt *zuk_openjobinfo_req(struct jobInfoReq *req);
struct jobInfoHeadExt *zuk_openjobinfo_a_p_ext(int64_t jobId, const char *jobName, const char *userName,
                                               const char *queue, const char *host, int options, int reasonLevel);
struct jobInfoHeadExt *zuk_openjobinfo_a_ext(int64_t jobId, const char *jobName, const char *userName,
                                             const char *queue, const char *host, int options);
struct jobInfoHead *zuk_openjobinfo_a_p(int64_t jobId, const char *jobName, const char *userName,
                                        const char *queue, const char *host, int options, int reasonLevel);
struct jobInfoHead *zuk_openjobinfo_a(int64_t jobId, const char *jobName, const char *userName,
                                      const char *queue, const char *host, int options);
int zuk_openjobinfo(int64_t jobId, const char *jobName, const char *userName, const char *queue,
                    const char *host, int options);
struct jobInfoEnt *zuk_readjobinfo_cond(int *more, struct jobInfoHeadExt *cond);
struct jobInfoEnt *zuk_readjobinfo(int *more);
int zuk_closejobinfo(void);
int isJobIdInSubmit_Ext(struct submit_ext *ext);
char *getNetworkReqAsString(struct networkReq *req);

/* Network requirement texts ("type=sn_all:protocol=mpi(2):mode=US:..."):
 * the parsers answer 0 or a batch error number. */
int getNetworkReqFromString(const char *text, struct networkReq *req);
int checkNetworkProtocols(const char *list, char **protocols, int *nProtocol);
void freeNetworkReq(struct networkReq *req);
int copyNetworkReq(struct networkReq *dst, const struct networkReq *src);
struct networkAlloc *copyNetworkAlloc(int count, const struct networkAlloc *src);
void freeNetworkAlloc(int count, struct networkAlloc *array);

/* Compute-node options of a queue's RUV_REQ. */
struct ruvReq {
    int options;
    int cnMem;
    char *allocFlags;
    int coreIsolation;
    char *ruvReqStr;
    int smt;
};

int getRuvReqFromString(const char *text, struct ruvReq *req);

/* Job selection of the job-control commands. */
struct arrayIndexRange {
    listEntry link;  /* of the list "Array index range List" */
    int start;
    int end;
    int step;
};

/* The array indices of one job while job ids are ordered. */
struct indexBuf {
    int capacity;
    int count;
    int *indices;
    int wholeCount;  /* ids of the whole job beside its elements */
};

void findLastJob(const struct jobInfoEnt *job, int64_t *lastId, time_t *lastTime);
int isNeed2CallKvd(int kind);
int addJobIndex2RangeList(int low, int high, listHeader **list);
int createNewArrayIndexRange2List(listHeader *list, int index);
int fillJobArrayIdRange(struct jobArrayIndex *ranges, listHeader *list);
int sortJobIds(int64_t *ids, int count);
int cmpint(const void *a, const void *b);
void freeIndexBuf(struct indexBuf *buf);

/* Copies and releases of a job's structured pending reasons. */
int copyReasonInfo(struct pendingReasonInfo *to, const struct pendingReasonInfo *from);
void freeReasonInfo(struct pendingReasonInfo *info);

/* GPU allocation records: release, deep copy, debug dump, lookup tables. */
struct MPSEnvs {
    int num;
    struct keyValue *envs;
};
void freeMPSEnvs(struct MPSEnvs *envs);
int copyGPUData(struct gpuData *to, const struct gpuData *from);
int copyGPUJobHostData(struct gpuJobHostData *to, const struct gpuJobHostData *from);
int copyGPUJobData(struct gpuJobData **to, const struct gpuJobData *from);
int copyGPUHostData(struct gpuHostData *to, const struct gpuHostData *from);
void dumpGPUJobData(struct gpuJobData *job, int64_t jobId);
void dumpGPUJobHostData(struct gpuJobHostData *host);
void dumpGPUData(struct gpuData *gd);
int add2GPUHDataTab(void *record, hTab *tab);
void *getGPUHDataFromTab(const char *host, hTab *tab);
int addGPUJob2HostTab(int64_t jobId, hTab *tab);
int removeGPUJobFromHostTab(int64_t jobId, hTab *tab);
int mergeGpuData4Job(struct gpuJobData *job, int unused);
char *findSockid4Gpu(const char *gpuId, struct gpuJobData *job);
int addGPUPersistAllocString(char **text, int *capacity, const char *piece, int length, const char *caller);
int encodeNvlinkStringForGPU(struct nvlinkBits *bits, char **text);

/* A job's GPU allocation as five texts, in this order, each possibly NULL. */
typedef char *GPUJobPersistAlloc;
enum {
    GPU_PERSIST_ALLOC,
    GPU_PERSIST_MODELS,
    GPU_PERSIST_FACTORS,
    GPU_PERSIST_SOCKETS,
    GPU_PERSIST_NVLINK,
    GPU_PERSIST_TEXTS
};
int createGPUJobPersistAlloc(GPUJobPersistAlloc **set, const char *caller);
int freeGPUJobPersistAlloc(GPUJobPersistAlloc **set);
void dumpGPUJobPersistAlloc(GPUJobPersistAlloc *set);
int parseGPUAllocSegment(char *text, char ***prefix, char ***content, int *count, int level);
int saveGPUAllocTmpInfo(hTab *tabs, int numHosts, int hostGpus, int hostIndex, struct gpuData *gd);
int generateGPUAllocStringFromTab(char **text, hTab *tab, int style);
void freeGPUAllocTabEntry(void *data);
int generateGPUPersistAllocString(GPUJobPersistAlloc **out, struct gpuJobData *job, int mode, const char *cluster);
int parseGPUPersistAllocString(GPUJobPersistAlloc *set, struct gpuJobData *job, const char *host);
int decodeGPUAllocString(char *text, struct gpuJobData *job, const char *host, int *hostIndex, hTab *tab);
int decodeGPUModelString(char *text, int hostIndex, hTab *tab);
int decodeGPUFactorString(char *text, int hostIndex, hTab *tab);
int decodeGPUSocketString(char *text, int hostIndex, hTab *tab);
int decodeGPUNVLinkString(char *text, int hostIndex, hTab *tab);
struct gpuData *addGPU2JobAlloc(int hostIndex, int gpuId, hTab *tab);
struct gpuData *getGPUDataFromTab(const char *hostIndex, const char *gpuId, hTab *tab);
int parseGPUModelName(const char *value, char *name, int *mtotal);
int parseGPUFactor(const char *value, int *major, int *minor);
int parseGPUNvlinkString(const char *item, int *gpuId, char **bits);

/* Data requirements of a submission and the stage requirement text. */
struct dataSpecInfo {
    struct dataSpecInfo *forw; /* links of the owning list */
    struct dataSpecInfo *back;
    char *specText;
    char *path;
    char *host;
    char *userHash;
    int hostKnown;
    int pathType;     /* 0 file, 1 folder with sub-folders, 2 folder top level */
    int accessMethod; /* 0 not read, 1 local, 2 mount table, 3 remote shell */
    listHeader *stinfileList;
};
extern int datachkFlag;
extern int disableMirtEnh;
int initDataSpecInfo(struct dataSpecInfo *info);
int insertStinfile(struct dataSpecInfo *info, struct stinFile *record);
void freeStinfile(struct stinFile *record);
void freeStinfileNode(listEntry *entry);
void freeDataSpecInfo(listEntry *entry);
int preProcessDataOption(struct submit *sub, struct submitReq *req);
int parseDataReq(struct submit *sub, struct submitReq *req);
int parseDataSpecFile(const char *jobName, const char *entry, listHeader *list, int *err);
int isDataSpecFile(const char *path);
int parseDataSpecPath(const char *jobName, const char *text, listHeader *list, int *err, char *errText, int size);
int splitDataSrcPath(const char *entry, char **host, char **path);
int checkFileName(const char *path);
int checkHostName(const char *host);
int checkTagNameStr(const char *tag);
int containsIllegalDASPathChar(const char *path);
void CutDirSlash(const char *from, char *to);
int getIndexFrPath(const char *path, int *offsets, int capacity);
int replaceArrayindex(const char *jobName, const char *path, const int *offsets, int numMarks, char ***paths,
                      int *count, int *err);
void fillStinfile(struct submitReq *req, listHeader *list);
int parseStageReq(const char *text, int64_t *minStorage, int64_t *maxStorage, char **stageIn, char **stageOut);
/* The state and signatures of the named files. */
int getFileInfo(struct dataSpecInfo *info, int *err, char *errText, int size);
int isLocalHost(const char *host);
int isHostIn_ZOR_DATA_NO_SSH_CHK_HOSTS(const char *host, const char *list);
int localGetFileInfo(struct dataSpecInfo *info, int *err, char *errText, int size);
int mtabGetFileInfo(struct dataSpecInfo *info, int *err, char *errText, int size);
int sshGetFileInfo(struct dataSpecInfo *info, int *err, char *errText, int size);
int sshCheckFile(const char *host, const char *path, int folder);
int getFolderCmdOptions(struct dataSpecInfo *info, int *depth, char **signatureCmd, char **filter, char **sizeCmd);
int makeSignature(struct stinFile *record, int accessMethod);
char *doSimpleLocalSignature(const char *path, const char *cmd);
char *doMtabSignature(const char *host, const char *path, const char *cmd);
char *doSshSignature(const char *host, const char *path, const char *cmd);
void MD5Sigature(struct stinFile *record);
void MD5Sigature_wrapper(struct stinFile *record);
/* Data and stage requirement sections of the reports. */
void prtJobDataStagingInfo(struct stinFile *files, int count, int header, int form);
void prtJobStageReq(const char *text, int header, int form);

/* GPU allocation message of job finish records, and MPS shared allocations. */
struct MPSSharedAlloc {
    int64_t jobId;
    int32_t value[3];
};
char *encodeGPULogMessage(GPUJobPersistAlloc *set);
int decodeGPULogMessage(GPUJobPersistAlloc **set, const char *message);
char *convertGPUAlloc2Msg(GPUJobPersistAlloc **set, struct gpuJobData *job, const char *jobIdText,
                          const char *cluster);
int fillGPUAllocForPersistenceLog(const char *host, int *count, struct gRusage **list, struct gpuJobData *job,
                                  const char *jobIdText);
int fillJobGpuAllocFromEventMsg(const char *message, struct jobInfoEnt *job);
int fillGPUAllocFromJobFinishLog(struct gRusage *entry, struct jobInfoEnt *job);
char *MPSSharedAlloc2Str(const struct MPSSharedAlloc *alloc);
struct MPSSharedAlloc *str2MPSSharedAlloc(const char *text);

/* [end job record and classic job query] */

/* [field-selective query, key/value job queries and pending summary] */
/* Field-selective query (operation 91): request from a filter record,
 * opening, one record of the asked fields per packet. */
struct jobInfoQuery {
    int numFields;
    int *fields;
    char *queryString;
    struct submit_ext *submitExt;
};
int buildQueryReq(struct jobInfoQuery *req, const char *userName, int options, struct queryInfo *info,
                  char **cluster, const int *fieldMarks, int numMarks, int options2);
int checkQueryInfo(const struct queryInfo *info);
int freeQueryReq(struct jobInfoQuery *req);
void clearjobInfoQueryContent(struct jobInfoQuery *req);
struct jobInfoHeadExt *zuk_queryjobinfo_ext_2(struct jobInfoQuery *req, const char *cluster);
struct jobInfoHeadExt *zuk_queryjobinfo_ext(int numFields, int *fields, char *queryStr);
int zuk_queryjobinfo(int numFields, int *fields, char *queryStr);
int zuk_queryjobinfo_2(struct jobInfoQuery *req, const char *cluster);
struct jobInfoEnt *zuk_fetchjobinfo_ext(int *more, int numFields, int *fields, char *queryStr,
                                        struct jobInfoHeadExt *head);
struct jobInfoEnt *zuk_fetchjobinfo(int *more, int numFields, int *fields, char *queryStr);

/* Key/value job questions: slot counters by state (operation 161) and a
 * job's stored script (163) or environment (164). Results belong to the
 * caller; errorMsg holds the reply's "Error Message" until the next one. */
#define JOBFILE_OPT2_SCRIPT QOPT2_SCRIPT
#define JOBFILE_OPT2_ENV QOPT2_ENV
struct jobQueryCounters {
    int runSlots;
    int ssuspSlots;
    int ususpSlots;
    int unknownSlots;
    int pendSlots;
    int fwdPendSlots;
    int provSlots;
    int psuspSlots;
};
struct jobQueryJobFile {
    int numEnvs;
    char **envs;
    char *jobScript;
};
extern char *errorMsg;
int zuk_queryjobinfo2(PKVPs *pairs, const char *cluster, int opCode);
int collect_queryInfo_info(PKVPs *pairs, int count, struct queryInfo *info);
int queryInfo2PKVPs(PKVPs *pairs, struct queryInfo *info);
struct jobQueryCounters *zuk_queryjobcounters(struct queryInfo *info);
void ConvertPKVPs2jobQueryCounters(PKVPs *reply, struct jobQueryCounters *counters);
void modifyJobstatusCount(struct jobQueryCounters *counters, int options, struct queryInfo *info);
struct jobQueryJobFile *zuk_queryjob_jobfile(struct queryInfo *info);
void ConvertPKVPs2jobQueryJobFile(PKVPs *reply, struct jobQueryJobFile *file);
void free_jobQueryJobFile(struct jobQueryJobFile *file);

/* Pending-reason summary (operation 226) of the jobs a classic request
 * selects; the returned record is the library's, overwritten by the next
 * call. */
struct jobPendingSummaryElem {
    char *reasonmsg;
    int reasoncategory;
    int pendjobsnum;
    int occurrence;
    int candidateflag;
};
struct jobPendingSummary {
    int nMainreasons;
    struct jobPendingSummaryElem *mainreasons;
    int nHostreasons;
    struct jobPendingSummaryElem *hostreasons;
    int nCandidaterns;
    struct jobPendingSummaryElem *candidaterns;
    int nNoncandidaterns;
    struct jobPendingSummaryElem *noncandidaterns;
};
struct jobPendingSummary *zuk_jobpendingsummary(struct jobInfoReq *req);
void free_jobPendingSummary(struct jobPendingSummary *summary);
/* [end field-selective query, key/value job queries and pending summary] */

/* [signal requests] */

/* A signal or batch action (negative values) for one job, a list of jobs or
 * index ranges of a job array; the pairs travel when the header asks. */
struct signalReq {
    int sigValue;
    int64_t jobId;
    time_t period;
    int actFlags;
    int options;
    int numKvs;
    struct keyVal *kvs;
};

struct signalBulkJobs {
    int sigValue;
    int numJobs;
    int64_t *jobs;
    int options;
    int numKvs;
    struct keyVal *kvs;
};

struct signalJobArrayReq {
    int64_t jobId;
    struct jobArrayIndex arrayIndex;
    int sigValue;
    int options;
    int numKvs;
    struct keyVal *kvs;
};

/* Jobs to diagnose, and a diagnosis that names a file. */
struct diagnoseJobReq {
    int numJobs;
    int64_t *jobs;
};

struct diagnoseQueryReq {
    char *fileName;
    int options;
    int count;
};

/* [end signal requests] */

/* [job switch, move, migrate, peek and attribute requests] */

#define JOBSWITCH_QUEUE_LEN 60
#define JOBATTR_HOST_LEN 256

struct jobPeekReq {
    int64_t jobId;
};

struct jobPeekReply {
    char *outFile;        /* at most 255 characters */
    char *outLocation;
};

struct jobSwitchReq {
    int64_t jobId;
    char queue[JOBSWITCH_QUEUE_LEN];
};

struct jobArraySwitchReq {
    int64_t jobId;
    struct jobArrayIndex arrayIndex;
    char queue[JOBSWITCH_QUEUE_LEN];
};

struct jobMoveReq {
    int moveOp;
    int64_t jobId;
    int position;
};

struct migReq {
    int64_t jobId;
    int options;
    int numAskedHosts;
    char **askedHosts;
    int action;           /* -1 from masters before version 26 */
    char *actionStr;
};

struct jobAttrReq {
    int64_t jobId;
    unsigned short port;
    char host[JOBATTR_HOST_LEN];
};

/* [end job switch, move, migrate, peek and attribute requests] */

/* [pending summary and proxy records] */

/* struct jobPendingSummary: see the pending summary above. */

/* A request a query proxy forwards for a client; data holds its bytes. */
struct proxyReq {
    int options;
    char *fromHost;
    char *fromIPaddrs;
    int fromPort;
    struct lenData data;  /* coded as an opaque block */
};

/* [end pending summary and proxy records] */

/* [resize and clean requests] */

struct job_resize_request {
    int64_t jobId;
    int options;
    int min;
    int max;
    char *notifyCmd;
};

struct jobResizeRelease {
    int64_t jobId;
    int options;
    int numResizeHosts;
    char **resizeHosts;
    int *resizeSlots;
    char *notifyCmd;
};

struct jobResizeCancel {
    int64_t jobId;
};

struct jobCleanReq {
    int options;
    int options2;
    int numJobs;
    int64_t *jobs;
    char *name1;
    char *name2;
    char *name3;
    char *name4;
};

struct jobCleanReply {
    int result;
    int numJobs;
    int64_t *jobs;
    int *resultCodes;
};

/* [end resize and clean requests] */

/* [job messages, daemon control, job groups, dependencies, grid updates] */

/* A short message addressed to a job. The sender supplies src and dest,
 * buffers of ZUK_MSG_ADDR_LEN bytes that a decode fills. */
#define ZUK_MSG_ADDR_LEN 128
struct zukMsgHdr {
    int userId;
    int64_t jobId;
    int msgId;
    int type;
    char *src;
    char *dest;
};

struct zukMsg {
    struct zukMsgHdr *header;
    char *msg;
};

/* A job's usage as the batch daemons pass it on; of maxRusage only the
 * scalar members travel. */
struct jRusagePackData {
    struct jRusage *runRusage;
    struct jRusage *maxRusage;
    int numHostUsage;
    struct hostRusage *hostUsage;
    int packFlags;
};

struct jRusagePack {
    struct zukMsgHdr *header;
    struct jRusagePackData *usage;
};

/* An external message posted to a job. */
#define EXTMSG_OPT_VALUES 0x200   /* optValue1 and optValue2 travel */
struct jobExternalMsgReq {
    int options;
    int64_t jobId;
    char *target;
    int msgIdx;
    char *desc;
    int userId;
    long dataSize;
    time_t postTime;
    char *userName;
    int optValue1;   /* -1 when absent */
    int optValue2;
};

/* Control of one queue or host, or of a list of hosts. */
#define ZUK_CTRL_NAME_LEN 256
struct controlReq {
    int opCode;
    char *name;      /* after a decode: a library buffer the next decode overwrites */
    char *message;
};

struct ctrlReqHostList {
    int opCode;
    int numHosts;
    char **hosts;
    char *message;
};

struct hostListCtrlRep {
    int numResults;
    int *results;
};

/* Job group requests. */
typedef struct jgrpReqExt {
    int new_owner_id;
    char *new_owner;
} jgrpReqExt_t;

struct jgrpReq {
    char *groupSpec;
    char *str1;
    char *str2;
    char *str3;
    char *str4;
    time_t reqTime;
    int options;
    int options2;
    int limit;       /* -1 when not given */
    struct jgrpReqExt ext;
};

struct jgrpReply {
    char *text;
    int numNames;
    char **names;
};

struct jgrpCtrl {
    char *groupSpec;
    char *userName;
    int ctrlOp;
    int options;
};

/* Job dependency query and conditional wait. */
struct jobDepRequest {
    int64_t jobId;
    int options;
    int param;
};

struct queriedJobs {
    int64_t jobId;
    char *name;
    int value;
};

struct DepJobs {
    int64_t jobId;
    char *name;
    int value1;
    int value2;
    int value3;
    char *text;
    int value4;
    int64_t relatedJobId;
};

struct jobDependency {
    int value1;
    int numQueriedJobs;   /* never 0 on the wire */
    struct queriedJobs *queriedJobs;
    int value2;
    int numDepJobs;
    struct DepJobs *depJobs;
};

struct condWaitReq {
    char *condition;
    char *text;
    int value1;
    int value2;
};

struct waitReply {
    int result;
    char *text;
};

/* Job status updates exchanged with the sibling grid product. */
struct ambJobInfo {
    char *info1;
    int infoCode;
    char *info2;
    char *info3;
    char *info4;
};

struct ambJobStatus {
    char *status;
};

struct ambJobProgress {
    char *progress;
};

struct ambJobStatusUpdateReq {
    int64_t jobId;
    int updateFlags;
    struct ambJobInfo jobInfo;
    int numStatus;
    struct ambJobStatus *statusList;
    struct ambJobProgress jobProgress;
};

struct ambJobStatusUpdateReqArray {
    int numReqs;
    struct ambJobStatusUpdateReq *reqs;
};

struct ambJobUpdateAck {
    int ackCode;
    char *ackText;
};

#define AMB_JOB_UPDATE_ACKS 3
struct ambJobStatusUpdateReply {
    int64_t jobId;
    struct ambJobUpdateAck acks[AMB_JOB_UPDATE_ACKS];
};

struct ambJobStatusUpdateReplyArray {
    int numReplies;
    struct ambJobStatusUpdateReply *replies;
};

/* [end job messages, daemon control, job groups, dependencies, grid updates] */

/* [record copies and releases] */

/* Deep copies of lists: NULL for a count below 1, a NULL source or no
 * memory; NULL strings copy as "". */
float *copyFloatArray(int count, const float *values);
float *copyLoadValues(int count, const float *values);
int *copyIntArray(int count, const int *values);
struct pidInfo *copyPidInfoArray(int count, const struct pidInfo *pids);
char **copyStringArray(int count, char *const *strings);
struct xFile *copyXF(int count, const struct xFile *files);
struct jobExternalMsgReply **copyExternalMsgReply(int count, struct jobExternalMsgReply *const *msgs);
struct reserveItem *copyReserveItemArray(int count, const struct reserveItem *items);
KVPair copyKeyValPairInfo(int count, const struct keyValue *pairs);
void copyJRusage(struct jRusage *to, const struct jRusage *from);
void freeJRusage(struct jRusage *ru);
void freeXFile(struct xFile *file);
/* Releases of what a record owns; the record itself stays. A head's job
 * ids and host names must be the caller's, a reply's queue the caller's. */
struct jobInfoHead *freeCompleteJobHead(struct jobInfoHead *head);
struct submitKvdReply *freeSubmitKvdReply(struct submitKvdReply *reply);
struct infoReq *freeInfoReq(struct infoReq *req);
void freeLenData(struct lenData *data);
void freeRequeue(struct requeue *rq);
void freeSubmitReq(struct submitReq *req);
void freeSubmit(struct submit *s);
void freeJobInfoEnt(struct jobInfoEnt *job);
/* copySubmit fills to from scratch (what to held is not released); a
 * copied job record is released with freeJobInfoEnt and then free. The
 * copy holds none of the query's per-host usage, provisioning, network,
 * affinity, pending-reason or extended-block storage. */
void copySubmit(struct submit *to, const struct submit *from);
struct jobInfoEnt *copyJobInfoEnt(const struct jobInfoEnt *from);

/* [end record copies and releases] */

/* [pending and suspending reason texts] */

/* Load-index names that the reason texts quote, by index. */
struct loadIndexLog {
    int nIdx;
    char **name;
};

char *zuk_pendreason(int numReasons, int *rsTb, struct jobInfoHead *jInfoH, struct loadIndexLog *ld,
                     int clusterId);

/* A job's pending reasons as records; the library owns every record and
 * overwrites it on the next call. */
struct reasonMessage {
    int reasonCode;     /* -1 in a cleared record */
    char *reasonText;   /* the sentence, without object text */
    char *objects;
    char *hostName;
};

struct allLevelReason {
    int numLevel1;
    struct reasonMessage *level1;   /* one per classic reason word */
    struct reasonMessage *mainReason;
    int numLevel2;
    struct reasonMessage *level2;   /* candidate hosts, NULL when none */
    int numLevel3;
    struct reasonMessage *level3;   /* non-candidate hosts, NULL when none */
};

struct reasonMessage *zuk_getOneReason(struct jobInfoHead *jInfoH, struct pendingReasonInfo *info, int index);
struct allLevelReason *zuk_getAllLevelReason(struct jobInfoEnt *job, struct jobInfoHead *jInfoH);
int copyReasonMessage(struct reasonMessage *to, const struct reasonMessage *from);
int freeReasonMessage(struct reasonMessage *rec);
char *zuk_suspreason_ex(int reasons, int subreasons, const char *detailReason, struct loadIndexLog *ld);
char *zuk_suspreason(int reasons, int subreasons, struct loadIndexLog *ld);
/* A job's pending-reason text at a level of detail (0 classic, 1 per reason,
 * 2 candidate hosts, 3 all hosts), cached in its pending-reason info for the
 * query session. The _kvd form builds the load-index names from the given
 * cluster record. */
char *zuk_pendreason_ex(int level, struct jobInfoEnt *job, struct jobInfoHead *jInfoH, int clusterId);
char *zuk_pendreason_ex_kvd(int level, struct jobInfoEnt *job, struct jobInfoHead *jInfoH, int clusterId,
                            struct zoInfo *clusterInfo);

/* [end pending and suspending reason texts] */

/* [batch parameters] */

/* An owned list of ints. */
struct paramIntList {
    int count;
    int *values;
};

/* The cluster's batch parameters, one member per zuk.params keyword, in
 * declaration order. Strings and the RUV_VALID_SMT list are owned by the
 * record; -1 marks most values as not set, 2147483647 as unlimited. */
struct parameterInfo {
    char *DEFAULT_QUEUE;
    char *DEFAULT_HOST_SPEC;
    int KVD_SLEEP_TIME;
    int HVD_SLEEP_TIME;
    int JOB_ACCEPT_INTERVAL;
    int JOB_ACCEPT_INTERVAL_UNIT;
    int MAX_RETRY;
    int MAX_HVD_FAIL;
    int PREEM_PERIOD;
    int CLEAN_PERIOD;
    int MAX_JOB_NUM;
    float HIST_HOURS;
    int PG_SUSP_IT;
    char *DEFAULT_PROJECT;
    int RETRY_INTERVAL;   /* not on the wire */
    int NQS_QUEUES_FLAGS;
    int NQS_REQUESTS_FLAGS;
    int MAX_PREEXEC_RETRY;
    int LOCAL_MAX_PREEXEC_RETRY;
    int EVENT_WATCH_TIME;   /* not on the wire */
    float RUN_TIME_FACTOR;
    float WAIT_TIME_FACTOR;   /* not on the wire */
    float RUN_JOB_FACTOR;
    int SULNAR_CHK_INTVL;   /* not on the wire */
    int RUSAGE_UPDATE_RATE;   /* not on the wire */
    int RUSAGE_UPDATE_PERCENT;   /* not on the wire */
    int COND_CHECK_TIME;   /* not on the wire */
    int MAX_HVD_CONNS;
    int RSCHED_INTERVAL;   /* not on the wire */
    int MAX_SCHED_STAY;   /* not on the wire */
    int FRESH_PERIOD;   /* not on the wire */
    int PREEMPT_FOR;
    int ENABLE_USER_RESUME;
    int USER_ADVANCE_RESERVATION;
    float CPU_TIME_FACTOR;
    int FY_START;
    int MAX_JOB_ARRAY_SIZE;
    int EXCEPT_REPLAY_PERIOD;   /* not on the wire */
    int JOB_TERMINATE_INTERVAL;
    int DISABLE_UACCT_MAP;
    int ENFORCE_FAIRSHARE_PROJ;
    int CHECK_PROJECT_UGRPMEMBERSHIP;   /* not on the wire */
    int JOB_RUN_TIMES;   /* not on the wire */
    int DB_DEFAULT_INTVAL;   /* not on the wire */
    int DB_HJOB_COUNT_INTVAL;   /* not on the wire */
    int DB_QJOB_COUNT_INTVAL;   /* not on the wire */
    int DB_UJOB_COUNT_INTVAL;   /* not on the wire */
    int DB_JOB_RES_USAGE_INTVAL;   /* not on the wire */
    int DB_LOAD_INTVAL;   /* not on the wire */
    int DB_JOB_INFO_INTVAL;   /* not on the wire */
    int JOB_DEP_LAST_SUB;
    int MAX_JOB_NAME_DEP;   /* not on the wire */
    char *DB_SELECT_LOAD; /* not on the wire */
    int JOB_SYN_JGRP;   /* not on the wire */
    char *JOB_SPOOL_DIR;
    int MAX_USER_PRIORITY;
    int JOB_PRIORITY_OVER_TIME_VALUE;
    int JOB_PRIORITY_OVER_TIME_MINUTES;
    int ENABLE_AUTOADJUST;
    int AUTOADJUST_AT_NUM_PEND;
    float AUTOADJUST_AT_PERCENT;
    int SHARED_RESOURCE_UPDATE_FACTOR;
    int SCHE_RAW_LOAD;   /* not on the wire */
    char *JOB_ATTA_DIR;
    int MAX_JOB_MSG_NUM;
    int MAX_JOB_ATTA_SIZE;
    int KVD_REFRESH_TIME;
    int FL_RUSAGE_UPDATE_INTERVAL;
    char *SYSTEM_MAPPING_ACCOUNT;
    int PRE_EXEC_DELAY;   /* not on the wire */
    int EVENT_UPDATE_INTERVAL;
    int RESOURCE_RESERVE_PER_TASK;
    int MAX_JOBID;
    char *PREEMPTABLE_RESOURCES;
    int PREEMPTION_WAIT_TIME;
    int MAX_ACCT_ARCHIVE_FILE;
    int ACCT_ARCHIVE_AGE;
    int ACCT_ARCHIVE_SIZE;
    float COMMITTED_RUN_TIME_FACTOR;
    int ENABLE_HIST_RUN_TIME;
    int FL_RECLAIM_DELAY;
    int CHUNK_JOB_DURATION;
    int JOB_SCHEDULING_INTERVAL;
    int PEND_REASON_MAX_JOBS;
    int PEND_REASON_UPDATE_INTERVAL;
    int PEND_REASON_UPDATEALL_INTERVAL;   /* not on the wire */
    int FL_PENDING_REASON_UPDATE_INTERVAL;
    int FL_PENDING_REASON_PKG_SIZE;
    int NO_PREEMPT_RUN_TIME;
    int NO_PREEMPT_FINISH_TIME;
    char *ACCT_ARCHIVE_TIME;
    int ABS_RUNLIMIT;
    int JOB_EXIT_RATE_DURATION;
    int ROVAIN_TRIGGER_DURATION;
    int MAX_JOBINFO_QUERY_PERIOD;
    int SUB_TRY_INTERVAL;
    int MAX_PEND_JOBS;
    int MAX_PEND_SLOTS;
    int MAX_CONCURRENT_JOB_QUERY;
    int MIN_SWITCH_PERIOD;
    int CONDENSE_PENDING_REASONS;
    int PARALLEL_SCHED_BY_SLOT;
    int JOB_POSITION_CONTROL_BY_ADMIN;
    int DETECT_IDLE_JOB_AFTER;
    int USE_SYMBOLIC_JOB_PRIORITY;   /* not on the wire */
    int JOB_PRIORITY_MAPPING_ROUNDING;   /* not on the wire */
    char *JOB_PRIORITY_MAPPING;   /* not on the wire */
    int MAX_INFO_DIRS;
    int KVD_REFRESH_TIME_MIN;
    int ZUK_STOP_ASKING_LICENSES_TO_DX;
    int EXPIRED_TIME;
    char *KVD_QUERY_CPUS;
    char *DEFAULT_APPLICATION;
    int ENABLE_EVENT_STREAM;
    char *EVENT_STREAM_FILE;
    int MAX_EVENT_STREAM_SIZE;
    int ZUK_SYNC_HOST_STAT_VORN;
    char *ENABLE_DEFAULT_VOQ_SLA;
    int SLA_TIMER;
    int KVD_VOQ_TIME2LIVE;
    int KVD_VOQ_CONNECT_TIMEOUT;
    int KVD_VOQ_READ_TIMEOUT;
    int KVD_USE_VOQ_MXJ;
    int KVD_VOQ_RECLAIM_BY_QUEUE;
    int DEFAULT_SLA_VELOCITY;
    char *EXIT_RATE_TYPE;
    float GLOBAL_EXIT_RATE;
    int ENABLE_EXIT_RATE_PER_SLOT;
    int SCHED_METRIC_ENABLE;
    int SCHED_METRIC_SAMPLE_PERIOD;
    int NEWJOB_REFRESH;
    int PREEMPT_JOBTYPE;
    char *DEFAULT_JOBGROUP;
    int JOB_RUNLIMIT_RATIO;
    int JOB_INCLUDE_POSTPROC;
    int JOB_POSTPROC_TIMEOUT;
    int VENDRA_UPDATE_SUMMARY_INTERVAL;
    int VENDRA_UPDATE_SUMMARY_BY_TASK;
    int VENDRA_REQUEUE_LIMIT;
    int VENDRA_RETRY_LIMIT;
    int VENDRA_MAX_TASKS;
    int VENDRA_MAX_RUNTIME;
    char *VENDRA_ACCT_DIR;
    int JOB_GROUP_CLEAN;
    int MAX_JOB_PREEMPT;
    int MAX_JOB_REQUEUE;
    int NO_PREEMPT_RUN_TIME_PERCENT;
    int NO_PREEMPT_FINISH_TIME_PERCENT;
    int SLOT_RESERVE_JLU_QLIMIT;
    int THRESHOLD_JOBS_DISPATCHED_PER_SESSION;
    int USE_SUSP_SLOTS;
    int MAX_EVENT_STREAM_FILE_NUMBER;
    int PRIVILEGED_USER_FORCE_SKORV;
    int FL_SCHEDULING_ENHANCE;
    int FL_UPDATE_INTERVAL;
    int ENABLE_HOST_INTERSECTION;
    int ENFORCE_ONE_UG_LIMITS;
    int LOG_RUNTIME_EST_EXCEEDED;   /* not on the wire */
    char *COMPUTE_UNIT_TYPES;
    float FAIRSHARE_ADJUSTMENT_FACTOR;
    int SIM_CPU_FACTOR;
    int EXTEND_JOB_EXCEPTION_NOTIFY;
    char *PREEXEC_EXCLUDE_HOST_EXIT_VALUES;
    int RUN_TIME_DECAY;
    int ADVRSV_USER_LIMIT;
    int NO_PREEMPT_INTERVAL;
    int MAX_TOTAL_TIME_PREEMPT;
    int SARVEL_DUPLICATE_UNIX_UG;
    int STRICT_UG_CONTROL;
    char *DEFAULT_USER_GROUP;
    int ENFORCE_UG_TREE;
    int PREEMPT_DELAY;
    int JOB_PREPROC_TIMEOUT;
    char *ALLOW_EVENT_TYPE;
    int RUNTIME_LOG_INTERVAL;
    char *GROUP_PEND_JOBS_BY;
    char *PENDING_REASONS_EXCLUDE;
    char *PENDING_TIME_RANKING;
    int INCLUDE_DETAIL_REASONS;
    char *PENDING_REASONS_TMP_DIR;
    int REMOVE_HUNG_JOBS_FOR;
    char *VX_RES_RATIO;
    int VX_RES_UPDATE_INTERVAL;
    int DEP_JOBS_EVAL;
    float FWD_PEND_JOB_FACTOR;
    int SCHEDULER_THREADS;
    char *TARVO_RES_REQ_DISPLAY;
    int JOB_SWITCH2_EVENT;
    char *ENABLE_DIAGNOSE;
    char *DIAGNOSE_LOGDIR;
    char *FL_RESOURCE_MATCHING_CRITERIA;
    int TUNDEL_UPDATE_INTERVAL;
    int TUNDEL_UPDATE_INTERVAL_UNIT;
    int SCHED_PER_JOB_SORT;
    char *DEFAULT_JOB_CWD;
    int JOB_CWD_TTL;
    int GD_VMJOB_MEM_REQ;
    int GD_VM_MEMSIZE_STEP;
    int GD_JOB_DISPATCH_RETRY_NUM;
    int GD_JOBVM_RESTORE_DELAY_TIME;
    int GD_PERMIT_ALTERNATIVE_RESREQ;
    char *DEFAULT_JOB_OUTDIR;
    int KINTAR_MODIFY_RUSAGE;
    int RESIZABLE_JOBS;
    int VOQ_SLOTBASED_VELOCITY_SLA;
    int RELEASE_MEM_FOR_SUSP_JOBS;
    int STRIPING_WITH_MINIMUM_NETWORK;
    int MAX_PROTOCOL_INSTANCES;
    int JOB_DISTRIBUTE_ON_HOST;
    char *DEFAULT_RESREQ_ORDER;
    int GD_TIMEOUT_WAITING_HVD_START;
    int MAX_CONCURRENT_QUERY;
    int CLEAN_PERIOD_DONE;
    int POWER_SUSPEND_TIMEOUT;
    char *REMOVE_HUNG_JOBS_FOR_STR;
    int POWER_STATUS_LOG_MAX;
    int POWER_ON_WAIT;
    char *POWER_SUSPEND_CMD;
    char *POWER_RESUME_CMD;
    char *POWER_RESET_CMD;
    int MAX_JOB_PREEMPT_RESET;
    int SECURE_JOB_INFO_LEVEL;
    int ENABLE_JOB_INFO_BY_ADMIN_ROLE;
    int SECURE_INFODIR_USER_ACCESS;
    char *PERFORMANCE_THRESHOLD_FILE;
    int IGNORE_HOSTNAME_CHECK;   /* not on the wire */
    int ORPHAN_JOB_TERM_GRACE_PERIOD;
    int LOCAL_MAX_PREEXEC_RETRY_ACTION;
    int VMR_UPDATE_SUMMARY_INTERVAL;
    int GD_HOST_DEFRAG_MAX_CONCURRENT_NUM_JOBS;
    int GD_HOST_DEFRAG_ACCT_DISABLE;
    int CU_INTERACTION_WITH_HOST_PREF;   /* not on the wire */
    int ADAPTIVE_CHUNKING;
    int FL_SORT_BY_SUBMIT_TIME;
    int ESTIMATOR_MAX_TIME_PREDICTION;
    int ESTIMATOR_MAX_JOBS_PREDICTION;
    int ESTIMATOR_MAX_RUNTIME_PREDICTION;
    int ESTIMATOR_SIM_MAX_STEP_TIME;
    int ESTIMATOR_MAX_JOBS_PER_REPORT;
    int ESTIMATOR_REPORT_INTERVAL;
    int ESTIMATOR_SIM_ROUND_UP_TIME;
    int ESTIMATOR_SIM_START_INTERVAL;
    int ELIGIBLE_PENDINFO_SNAPSHOT_INTERVAL;
    int TRACK_ELIGIBLE_PENDINFO;
    char *ESTIMATOR_CPUS;
    int64_t JOB_INFO_MEMORY_CACHE_SIZE;
    int JOB_INFO_EVENT_DUMP_INTERVAL;
    int RELAX_JOB_DISPATCH_ORDER;
    int MIN_ALLOC_REUSE_TIME;
    int MAX_ALLOC_REUSE_TIME;
    int RESIZABLE_JOBS_CMPND_RESREQ;
    int JOB_ARRAY_EVENTS_COMBINE;
    int MAX_JOB_RESERVED;
    int EVALUATE_JOB_DEPENDENCY_TIMEOUT;
    int DEFAULT_OSTREL_TIMEOUT;
    int EVALUATE_WAIT_CONDITION_TIMEOUT;
    int LOG_JOB_SIGNAL_FOR_HOST_UNAVAIL;   /* not on the wire */
    int DISABLE_STREAM_METRIC_LOG;   /* not on the wire */
    float FWD_JOB_FACTOR;
    int ROVAIN_TRIGGER_INTERVAL;
    int PERSIST_LIVE_CONF;
    int ALLOCATION_PLANNER;
    int ALLOC_PLANNER_WINDOW;
    int ALLOC_PLANNER_MAX_TIME;
    int ENABLE_RESERVE;
    int PLAN_DELAY;
    int PLAN_MAX_JOBS;
    int ESTIMATED_RUNTIME;
    char *HOSTSPEC_ESTIMATED_RUNTIME;
    int RC_MAX_REQUESTS;
    int PLAN_RSCHED_TIME;
    int ENFORCE_SECURE_PATH;
    int AR_RUNLIMIT_CHECK;
    char *AR_AVAILABLE_STATUS;
    int AR_ACCESS_CHECK;
    int KILL_JOBS_OVER_RUNLIMIT_INTERVAL;
    int KILL_JOBS_OVER_RUNLIMIT_WAITTIME;
    float GPU_RUN_TIME_FACTOR;
    int ENABLE_GPU_HIST_RUN_TIME;
    struct paramIntList RUV_VALID_SMT;
    int DOCKER_IMAGE_AFFINITY;
    int GPU_REQ_MERGE;
    int SHARE_HOSTS_FOR_COMPOUND_RESREQ;
    int KB_RECV_TIMEOUT;
    int ATTR_MAX_NUM;
    int ATTR_TTL;
    char *ATTR_CREATE_USERS;
    int SAME_JOB_AFFINITY;
    int SIMPLIFIED_GUARANTEE;
    int RSV_PREFER_GPU_HOSTS;
    int RELAX_JOB_DISPATCH_ORDER_SHARE;
    char *ROUNDUP_DIGITS;
    int JOB_DISPATCH_PACK_SIZE;
    int MAX_JOB_SCHEDULING_INTERVAL;
    char *RESCHED_UPON_RUV_SETUP_ERROR;
    int GLOBAL_LIMITS;
};

/* The information request that several batch queries send: option bits,
 * counted names (two more follow with options 0x80 and 0x100), and a
 * resource requirement. */
#define INFOREQ_EXTRA_NAME1 0x80
#define INFOREQ_EXTRA_NAME2 0x100
struct infoReq {
    int options;
    int numNames;
    char **names;
    char *resReq;
};

/* The batch parameters of the master daemon; the record belongs to the
 * library and is refilled by the next call. */
struct parameterInfo *zuk_parameterinfo(char **names, int *count, int options);
void freeParameterInfo(struct parameterInfo *param);

/* [end batch parameters] */

/* [report printer and field builders] */

/* Display switches of the job-status command, read by the report code. */
extern int bShowClusterName;
extern int bShowData;
extern int bShowEstResults;
extern int bShowAffinity;
extern int bShowAllocFile;
extern int bShowGPU;
extern int calledByTarvoFlag;
extern float cpuFactor;
extern int idSpecified;
extern int isServYaskelm;
extern int time_format_change;
extern int trackEligiblePendInfo;
extern int unFormatSig;

/* Column of the report's current output line, plus one. */
extern int cursor;

void prtLine(const char *text);
int getBlankLen(void);
int prtWord(int width, const char *text, int align);
int prtWordL(int width, const char *text);
char *prtValue(int width, int value);
char *prtValue2(int width, int value);
char *prtDash(int width);
char *prtDash2(int width);
int getNames(int argc, char **argv, int first, char ***names, int *all, const char *kind);

struct mrStatusRec {
    char *id;
    int pend, run, done, error;
    int mapPend, mapRun, mapDone, mapError, mapCancel;
    int reducePend, reduceRun, reduceDone, reduceError, reduceCancel;
    int mapProgress, reduceProgress;
};

char *getExecHostWideFormat(struct jobInfoEnt *job, const char *first, struct nameList *list);
char *getToHost4SlotsWideFormat(struct jobInfoEnt *job, const char *first, struct nameList *list);
int stringReplace(char *text, const char *from, const char *to);
void rtrim(char *text);
char *ltrim(char *text);
char *trim(char *text);
int countHostnameTimes(const char *host, char **names, int n, int cut);
int countHostnameTimes_Forextern(const char *host, char **names, int n, int cut);
char *truncateNum(int number, int width, char *buf, int right);
char *Time2String(time_t t);
void convertTimeFormat(char *buf, long seconds, int on);
int convertRunTime(struct jobInfoEnt *job, int *estimate, int *limit);
int getTimeLeft(char *buf, int estimate, int limit, struct jobInfoEnt *job);
int getDoneTime(char *buf, int estimate, int limit, struct jobInfoEnt *job);
int getComPercentage(char *buf, int estimate, int limit, struct jobInfoEnt *job);
int canDisplayAPS(struct jobInfoEnt *job);
int comp(const void *a, const void *b);
int processOneMRExtMessage(char *piece, struct mrStatusRec *rec);
int getTotalMap(struct mrStatusRec *rec);
int getTotalReduce(struct mrStatusRec *rec);
int getMapFinish(struct mrStatusRec *rec);
int getReduceFinish(struct mrStatusRec *rec);

const char *get_status(struct jobInfoEnt *job);
void prtHeader(struct jobInfoEnt *job, int showStatus, int continued);
void prtHeader_ex(struct jobInfoEnt *job, int showStatus, int continued, int endLine);
void prtTimeEvent(struct jobInfoEnt *job);
void prtJobSubmit(struct jobInfoEnt *job, int showQueue, int showJobId);
void prtBTTime(struct jobInfoEnt *job);
void prtFileNames(struct jobInfoEnt *job, int showDirs);
char *replaceString(char *text, const char *pattern, const char *replacement);
char *strXfOptions(int bits);

/* GPU requirement of a job. */
#define GPU_REQ_TEXT_SIZE 60
struct gpuReqEnt {
    int num;
    int mode;
    int mps;
    int j_exclusive;
    char gmodel[GPU_REQ_TEXT_SIZE];
    char gmem[GPU_REQ_TEXT_SIZE];
    char gtile[GPU_REQ_TEXT_SIZE];
    char nvlink[GPU_REQ_TEXT_SIZE];
    int reserved;
    int aff;
    int block;
    int gpack;
    int numScope;
};

struct gpuReqEnt *initGpuReq(struct gpuReqEnt *req);
int getGpuReqFromString(const char *text, struct gpuReqEnt *req);
char *getGpuReqAsString(const struct gpuReqEnt *req);
const char *getGpuModeString(int mode);

/* Start section: the start line, slots held and guaranteed resources. */
void prtJobStart(struct jobInfoEnt *job, int mode, int pid, int showId);
void printSlotAllocInfo(struct jobInfoEnt *job);
void printSlotRunningInfo(struct jobInfoEnt *job);
void prtGSLAUtilization(struct jobInfoEnt *job, int header);

/* Resource usage of a job that has not finished. */
void prtJobRusage(struct jobInfoEnt *job);
char *fakePredispatchedGKJobPendingReason(struct jobInfoEnt *job);

/* Resource limits, job sizes and authentication setting of the long report. */
void prtLimit(int seconds, const char *host, float factor);
void prtResourceLimit(int *limits, int64_t *limits64, const char *host, float factor, int *taskLimits,
                      int *hostLimits, int flags);
void prtAppMemLimitType(int type);
void prtJobSizeList(int count, int *sizes, int defaultSize);
void prtPamInfo(int value, int bits);

/* GPU sections of the long report. */
void prtGPUInfo(const char *indent, const char *value, double *energy);
void prtGpuAllocation(struct jobInfoEnt *job, int mode);
char *genNvlinkStr(struct gpuData *gpu, struct gpuJobHostData *host);

/* Tables of -aff and -hostfile. */
void prtJobAffinity(struct jobInfoEnt *job, int mode, int showCluster, int unformatted);
void prtJobAllocFile(struct jobInfoEnt *job, int mode);

/* Planned allocation of a pending job and the pods of a Kubernetes job;
 * the planner's run time is the one the last report was given. */
extern time_t scoutStartedTime;
void prtAllocPlanner(struct jobInfoEnt *job);
void prtKubeInfo(struct jobInfoEnt *job);

/* Finish section: reasons, usage or the outcome by the job's state. */
void prtJobFinish(struct jobInfoEnt *job, struct jobInfoHead *head, struct zoInfo *clusterInfo, int level);
/* The load-index names of the reason texts: the cluster's resources (of
 * clusterInfo, else the load-information daemon's) and the job's own. */
struct loadIndexLog *initLoadIndex(struct jobInfoEnt *job, struct zoInfo *clusterInfo);
void prtAcctFinish(struct jobInfoEnt *job);
void prtEstimatedRuntime(struct jobInfoEnt *job, const char *host, float factor, int flags);

/* Reservation lines of a pending job. */
void prtJobReserv(struct jobInfoEnt *job);

/* Scheduling and suspending thresholds of the long report. */
int printThresholds(float *loadSched, float *loadStop, int *markSched, int *markStop, int nIdx,
                    struct zoInfo *info, int showAll);
void fill_load(float *values, char (*cells)[40], int *bits, int n, struct resItem *table);
int fillDefal(char *cell, const char *format, int index, float value);
char *getPrtFmt(const char *name);
int getDispEnd(struct resItem *table, int first, int n, int *shown);

/* Submission details: the rest of the submission line, ended by ";\n". */
void prtSubDetails(struct jobInfoEnt *job);
int getProcessorsInfo(char *buf, struct jobInfoEnt *job);

/* Forwarding and acceptance lines of multi-cluster jobs. */
void prtJobForwardAndAccept(struct jobInfoEnt *job);
void prtJobForward(struct jobInfoEnt *job);
void prtJobAccept(struct jobInfoEnt *job);

/* Dated provisioning and virtual-machine lines. */
void prtJobGKVMSaved(struct jobInfoEnt *job);
void prtJobRuskel(struct jobInfoEnt *job);
void prtJobPredispatched(struct jobInfoEnt *job, int mode, int unused1, int unused2);
void prtJobProvInfo(struct jobInfoEnt *job);
void prtJobGKRestoringVM(struct jobInfoEnt *job);
void prtJobGKMigratingVM(struct jobInfoEnt *job);
void prtJobGKCheckpoint(struct jobInfoEnt *job);

/* Estimation and resize-request sections. */
void prtEstResults(struct jobInfoEnt *job);
void prtEstAllocation(struct jobInfoEnt *job, const char *updated, const char *start);
void prtResizeRequest(struct jobInfoEnt *job);
void prtJobResizeHosts(int count, char **hosts);
/* Dated lines of a completed resize: kind 1 or more takes a
 * jobResizeNotifyStartLog (growth), less than 1 a jobResizeReleaseLog. */
void prtJobResizeInfo(int kind, const char *timeText, const void *record);
void prtSlotGrowInfo(const struct jobResizeNotifyStartLog *grow);
void prtSlotReleaseInfo(const struct jobResizeReleaseLog *release);

/* Memory usage and data sizes. */
void prtMemoryUtilization(struct jobInfoEnt *job, int mode);
char *dataSize2StrBytes(int64_t amount, int unit);

/* Energy and parallel file-system I/O of the job being reported, from the
 * analytics data service; NULL when there are none. */
struct jobEnergy {
    char jobId[128];
    double totalEnergy;
};
struct poolIO {
    char *storagePool;
    double totalReadBytes;
    double totalWriteBytes;
    double lastReadIops;
    double lastWriteIops;
    double lastReadBps;
    double lastWriteBps;
    double lastReadTpo;
    double lastWriteTpo;
};
struct jobIO {
    double totalReadBytes;
    double totalWriteBytes;
    int numPools;
    struct poolIO *pools;
};
extern struct jobEnergy *jEnergy;
extern struct jobIO *jIO;

/* The long job report and the job-record helpers other displays share. */
void displayLong(struct jobInfoEnt *job, struct jobInfoHead *head, float cpuFactor, int trackEligiblePendInfo,
                 int reasonLevel, time_t scoutStartedTime);
void truncateClusterName(char **names, int count);
int getExHosts(struct jobInfoEnt *job, char ***hosts, int *count);
void fakePredispatchedGKJobToPending(struct jobInfoEnt *job);

/* Pending time, exceptions, messages and requirement details. */
void printPendInfo(struct jobInfoEnt *job);
void prtException(struct jobInfoEnt *job);
void prtExternalMsg(struct jobInfoEnt *job);
void prtResReq(struct jobInfoEnt *job);
void prtPendTimeLimit(struct jobInfoEnt *job);
void prtGPUReq(struct jobInfoEnt *job);

/* [end report printer and field builders] */

/* [batch configuration readers] */

/* Batch error numbers of the readers: a read abandoned, something logged
 * and left out, a live-reconfiguration value refused. */
enum {
    ZUKE_CONF_FATAL = 97,
    ZUKE_CONF_WARNING = 98,
    ZUKE_LIVECONF_REJECTED = 431
};

/* The parameters file zuk.params read into one record. pConf is made by
 * the first read and kept; every read replaces its record. */
struct ParamConf {
    struct parameterInfo *param;
};
extern struct ParamConf *pConf;

struct ParamConf *zuk_readparam(struct condConf *conf);
void initParameterInfo(struct parameterInfo *param);
int readHvalues_conf(struct keymap *keyList, char *line, struct condConf *conf, int *lineNum,
                     int exact, const char *sectionName);
int ingoreCheckSpecKeyValueLen(const char *key);
const char *curConfFile(struct condConf *conf);

/* Group kinds, the table limit and the option bits of a group record. */
#define USER_GRP  1
#define HOST_GRP  2
#define HOST_PART 4
#define MAX_GROUPS 4096
#define MAX_GROUP_NAME_LEN 511
#define GRP_NOT_CONDENSED 0x1
#define GRP_CONDENSED     0x2
#define GRP_HAS_PATTERN   0x4
#define GRP_COMPUTE_UNIT  0x10
#define GRP_EXTERNAL      0x20
#define GRP_USER_LISTED   0x100
#define GRP_IN_USER_INDEX 0x400
#define GRP_REMOVED       0x1000
#define GRP_IN_HOST_INDEX 0x10000

/* Reader option bits that the member code reads. */
#define RDOPT_UNIX_GROUPS   0x2      /* UNIX groups become user groups */
#define RDOPT_KEEP_TILDE    0x8      /* keep ~words as written */
#define RDOPT_COMPUTE_UNIT  0x10     /* a ComputeUnit section */
#define RDOPT_HOSTS_AS_IS   0x2000   /* host words unchecked, no duplicate test */

/* A host partition of the hosts file. */
struct hostPartUserInfo;
struct hostPartInfoEnt {
    char partName[60];
    char *hostList;
    int numUsers;
    struct hostPartUserInfo *users;
    char *hostsText;
};

/* A batch host of the hosts file's Host sections. 0x7fffffff and
 * 2147483648.0 mean unlimited or no threshold; the spare members are the
 * embedding daemon's and never set by the readers. */
struct networkInfoEnt;
struct batchHostInfo {
    char *host;
    int spareInt1, spareInt2, spareInt3;
    float cpuFactor;
    int nIdx;
    char *spareText;
    float *loadSched;
    float *loadStop;
    char *windows;
    int userJobLimit;
    int maxJobs;
    int spareInt4, spareInt5, spareInt6, spareInt7;
    int mig;
    int attr;
    int spareInt8, spareInt9;
    int chkpnt;
    int spareInt10, spareInt11, spareInt12, spareInt13, spareInt14;
    float exitRate;
    float spareFloat;
    int spareInt15;
    int numNetworks;
    struct networkInfoEnt *networks;
    char *affinity;
    int spareTail[13];
};

/* The hosts reader's result: copies of the working records. */
struct HostConf {
    int numHosts;
    struct batchHostInfo *hosts;
    int numHparts;
    struct hostPartInfoEnt *hparts;
    int numHgroups;
    struct groupInfoEnt *hgroups;
};
extern struct HostConf *hConf;

#define RDOPT_LATER_HOST_SECTION 0x1000  /* a Host section after the first */
#define BHOST_ATTR_VNODE 4               /* the host is a virtual node */
#define BHOST_CHKPNT_C (-2)              /* CHKPNT column "C" */

struct HostConf *zuk_readhost(struct condConf *conf, struct zoInfo *info, int options, struct clusterConf *cluster);
int handleHostMem(void);
void freeWorkHost(int full);
void freeHConf(struct HostConf *conf, int full);
void resetHConf(struct HostConf *conf);
int setDefaultUser(void);
char *get_re_hosts_pattern(void);
int do_hPartition(struct condConf *conf, const char *fname, int *lineNum, int options);
void initHostPartInfo(struct hostPartInfoEnt *part);
int do_Hosts(struct condConf *conf, const char *fname, int *lineNum, struct zoInfo *info, int options);
int addHost(struct batchHostInfo *host, struct hostInfo *clusterHost, int override);
struct batchHostInfo *getHostData(const char *name);
int isHostName(const char *name);
int copyHostInfo(struct batchHostInfo *dst, const struct batchHostInfo *src);
void initHostInfo(struct batchHostInfo *host);
void freeHostInfo(struct batchHostInfo *host);
int assignHostDefaultValue(struct batchHostInfo *host, int mode);
void initDefHostLimits(void);
void setUJLtoDefHost(int limit);
void setMaxJERtoDefHost(float rate);
int getUJLfromDefHost(void);
float getMaxJERfromDefHost(void);
int defHostIsSet(void);
int chkFirstHost(char *word, int *maybeGroup);
int haveCondHostGroup(void);
int updateHGConf(struct groupInfoEnt *grp);
void updateClusterConf(struct clusterConf *cluster);

/* The AFFINITY column: "all", "" or the CPU list; ids 0 to 65535. */
char *validateAffinityColumn(const char *text, const char *fname, int *lineNum, const char *section);
int validateCpulist(const char *list, int *count, unsigned short **ids);

/* A host list with ~exclusions resolved (mode 1: words may carry +level);
 * the count of hosts removed, -1 failure, -2 bad list, -3 nothing left. */
int resolveBatchNegHosts(const char *list, char **out, int mode, char **workList);

/* Queue and host-partition name lists: kind USER_GRP, HOST_GRP (a queue's
 * HOSTS) or HOST_PART; saved, when given, loses the words taken out. */
char *parseGroups(const char *list, const char *fname, int *lineNum, const char *section, int kind, int options,
                  char **saved);
int parseQFirstHost(char *word, int *firstHost, const char *caller, int *lineNum, const char *fname,
                    const char *section);
int extractUserList(const char *value, char *included, char *excluded);
char *parseUConfig(const char *value, const char *fname, int *lineNum, int options);
int parseUsePamCreds(const char *value, int *flag, int *mask);

/* Host-type and host-model lines kept for hosts that join later: slot
 * counts (flags 0x200 type, 0x400 model) and whole host templates. */
struct predefinedPtile {
    char *name;
    int slots;
};
struct predefinedTemplate {
    char *name;
    struct batchHostInfo *host;
};
int handlePredefinedPtile(struct predefinedPtile *entry, int action, int flags);
int predefinedThresholdTypeModel(struct predefinedTemplate *entry, int action, const char *first,
                                 const char *second);

/* Compute units: the types of COMPUTE_UNIT_TYPES (1 the finest), the
 * units of the ComputeUnit sections and their members. */
int checkCU_param_types(const char *value, char *badWord);
void resetCU_info(void);
void initCU_info(void);
int getCUTypeDefault(void);
int getCUNumTypes(void);
const char *getCUTypeName(int index);
int checkCU_name(const char *name, const char *fname, int lineNum, int options);
int checkCU_type(const char *type, const char *fname, int lineNum, int options, int *index);
int isA_CU(const char *name);
int addCU_name(struct groupInfoEnt *unit);
int checkCU_regExp(const char *handle, const char *name);
char *getCU_regExp(const char *list);
int checkCU_dupHost(int type, const char *name, char **bad);
int ckeckCU_dupInGrp(struct groupInfoEnt *unit, struct groupInfoEnt *grp, char **bad);
int checkCU_aMember(struct groupInfoEnt *unit, const char *name, char **bad);
void displayCU_warningOverMember(const char *fname, int lineNum, const char *fn, struct groupInfoEnt *unit,
                                 const char *member, int code, int mode, const char *bad);
void addCU_aHost(const char *unitName, const char *name);
void addCU_aMember(struct groupInfoEnt *unit, const char *name);
int checkCU_member(struct groupInfoEnt *unit, const char *name, const char *fname, int lineNum, int options,
                   int flags);
void removeCU_aHost(const char *name);
int checkCU_dupMember(const char *unitName, const char *name, char **bad);
int addCU_member(const char *unitName, const char *name);
int checkCU_dynMember(struct groupInfoEnt *grp, const char *host);
struct groupInfoEnt *getCU_HostGrpInfoEnt(const char *name);
struct hostPartInfoEnt *getCU_HpartData(const char *name);
char *expandCU_regExp(const char *word, int numElements);
/* The three tables of the module (hTab, string keys): types to their
 * index, members to the name of the unit holding them, units to their
 * type; NULL while not set up (members and units also while no type is
 * configured). The tables stay the module's. */
hTab *getCUtypesTab(void);
hTab *getCUmembersTab(void);
hTab *getCUsTab(void);
/* A queue's EXCLUSIVE value (y, n, or CU[type]) into its exclusive bit,
 * exclusive level and compute-unit type; 0, -1 refused (batch error 98,
 * 55 without memory), -30 neither a yes/no word nor the CU form. */
int checkCU_exclusive(const char *fname, int *lineNum, struct queueInfoEnt *q, struct keymap *row, int bit,
                      const char *key);
/* Pattern and ~ members of a unit's member value resolved against the
 * hosts, host groups and lower units; the value is rewritten in place. */
int checkCU_memberRegExp(char **value, struct groupInfoEnt *unit, const char *fname, int lineNum,
                         struct batchHostInfo **hostTab, int numHosts, struct groupInfoEnt **groups, int numGroups,
                         int options);

/* Load thresholds of a host or queue, one per load index. */
void initThresholds(struct zoInfo *info, float *loadSched, float *loadStop);
void getThresh(struct zoInfo *info, struct keymap *keys, float *loadSched, float *loadStop, const char *fname,
               int *lineNum, const char *section);
int threshValue(struct zoInfo *info, const float *loadSched, const float *loadStop);

struct groupInfoEnt *addGroup(struct groupInfoEnt **groups, const char *name, int *count, int insert);
void initGroupInfo(struct groupInfoEnt *grp);
void freeGroupInfo(struct groupInfoEnt *grp);
struct groupInfoEnt *getGrpData(struct groupInfoEnt **groups, const char *name, int count);
struct groupInfoEnt *getUGrpData(const char *name);
struct groupInfoEnt *getHGrpData(const char *name);
struct hostPartInfoEnt *getHpartData(const char *name);
void rmGrpInfoCache(struct groupInfoEnt *grp);
void addGroupInfo(const char *group, int maxJobs, float jobsPerProcessor, int maxPendJobs, int maxPendSlots,
                  int priority);

/* Temporary lookup tables the embedding program keeps around its reads. */
void zuk_initUserHostTmpTbls(int freeGroupLimits);
void zuk_freeUserHostTmpTbls(void);

/* One UserGroup, HostGroup or ComputeUnit section into a group table. */
extern int haveCondHG;
unsigned char do_Groups(struct groupInfoEnt **groups, struct condConf *conf, const char *fname, int *lineNum,
                        int *count, int options);
int str2UniqueTokens(const char *text, char ***tokens);

/* Token lists: blank-separated words; "~" and a "+level" suffix are
 * ignored when tokens are compared. */
int Str2ArrayList(const char *text, char ***array);
void freeSA(char **array, int count);
int isTokenMatch(char **tokens, int count, const char *name, int hostMode);
int searchTokenInString(const char *list, const char *name);
int addToken2String(char **list, const char *token, int hostMode);
int removeTokenFromString(char **list, const char *name, int hostMode);
int ArrayList2Str(char **list, char **tokens, int count);

/* Group membership and expansion. */
int handleMemberAdd(struct groupInfoEnt *grp, char *value, const char *fname, int *lineNum,
                    int type, int options, int allRemote, int exclusion);
int addMember(struct groupInfoEnt *grp, hTab *members, int type, const char *fname, int lineNum,
              const char *suffix, int options, int allSwitch, char **origMemberList);
char **expandGrp(const char *word, int *count, int type);
int isInGrp(const char *word, struct groupInfoEnt *grp, int type, int allSwitch);
int isInGrp2(const char *word, struct groupInfoEnt *grp, int type, int allSwitch);
int isUGrp(const char *name);
int isInHGrp(const char *host, const char *group);
int excludeByConf(const char *hostList, const char *host);
int hasClusterName(const char *words);
int isServerHost(const char *host);
int searchAll(const char *words);
int searchAsterik(const char *words);
int searchAllRemote(const char *words);
int isRegExp(const char *word);
int checkClusterName(const char *name, int unused);

/* Job-VM hosts of the provisioning add-on. */
int isGkConfEnabled(void);
int is_jobvmHost(const char *host);
int check_if_member_is_a_jobvm(struct groupInfoEnt *grp, const char *host, const char *fname,
                               int lineNum, int options, int flag);
/* Job-VM hosts of the cluster collected for the hosts reader; those the
 * Host section does not list (listed: their names) get default records. */
int init_jobvmHostsTab(struct clusterConf *cluster);
int gk_addJobvmHost(struct zoInfo *info, hTab *listed);

/* Hooks the embedding daemon sets before the readers run. */
void setRegCompFunc(char *(*fn)(const char *));
void setRegExecFunc(int (*fn)(const char *, const char *));
void setHGUpdFunc(int (*fn)(struct groupInfoEnt *, int));
void setGkMemSizeRoundupUnitFunc(int (*fn)(const char *, int *));
void setGkVmJobDefaultMemSizeFunc(int (*fn)(const char *, int *));
void setGkConfClusterXmlPathFunc(char *(*fn)(void));
void setGkConfEnabledFunc(int (*fn)(void));

/* UNIX groups and group administrators. */
struct group *mygetgrnam(const char *name);
struct group *copyUnixGrp(const struct group *grp);
void freeUnixGrp(struct group *grp);
struct groupInfoEnt *addUnixGrp(struct group *unixGrp, const char *name, const char *fname,
                                int lineNum, const char *section, int insert);
int zuk_addAdminMember(struct groupInfoEnt *grp, const char *word, const char *fname, int lineNum,
                       int live, char *msgBuf);
char *checkAdminString(const char *group, char *word, const char *fname, int lineNum);
int isInAdminGrp(const char *name, struct groupInfoEnt *grp);
int setAdminIds(struct clusterInfo *info);
void setZorGroupEnh(int on);
int getZorGroupEnh(void);

/* Live-reconfiguration message helper and UNIX-group test. */
#define LIC_MSG_LEN 4096
void LiC_msglog(int level, const char *func, char *msgBuf, const char *fmt, ...)
    __attribute__((format(printf, 4, 5)));
struct group *LiC_isANewUnixusergroup(const char *name);

/* [end batch configuration readers] */
/* [job submission: record bits, hook settings, option words, usage, digest, value checks] */

/* Bits of the submit record's option words; the delete words use the same
 * layout. A field is meaningful only when its bit is set. */
#define SUB_JOB_NAME 0x1
#define SUB_QUEUE 0x2
#define SUB_HOST 0x4
#define SUB_IN_FILE 0x8
#define SUB_OUT_FILE 0x10
#define SUB_ERR_FILE 0x20
#define SUB_EXCLUSIVE 0x40
#define SUB_NOTIFY_END 0x80
#define SUB_NOTIFY_BEGIN 0x100
#define SUB_USER_GROUP 0x200
#define SUB_CHKPNT_PERIOD 0x400
#define SUB_CHKPNT_DIR 0x800
#define SUB_RESTART_FORCE 0x1000
#define SUB_RESTART 0x2000
#define SUB_RERUNNABLE 0x4000
#define SUB_WINDOW_SIG 0x8000
#define SUB_HOST_SPEC 0x10000
#define SUB_DEPEND_COND 0x20000
#define SUB_RES_REQ 0x40000
#define SUB_OTHER_FILES 0x80000
#define SUB_PRE_EXEC 0x100000
#define SUB_LOGIN_SHELL 0x200000
#define SUB_MAIL_USER 0x400000
#define SUB_MODIFY 0x800000
#define SUB_MODIFY_ONCE 0x1000000
#define SUB_PROJECT_NAME 0x2000000
#define SUB_INTERACTIVE 0x4000000
#define SUB_PTY 0x8000000
#define SUB_PTY_SHELL 0x10000000
#define SUB_EXCEPTION 0x20000000
#define SUB_TIME_EVENT 0x40000000

#define SUB2_HOLD 0x1
#define SUB2_MODIFY_CMD 0x2
#define SUB2_BLOCK 0x4
#define SUB2_IN_FILE_SPOOL 0x80
#define SUB2_JOB_CMD_SPOOL 0x100
#define SUB2_JOB_PRIORITY 0x200
#define SUB2_DEFAULT_PROCS 0x400
#define SUB2_WARNING_TIME_PERIOD 0x2000
#define SUB2_WARNING_ACTION 0x4000
#define SUB2_USE_RSV 0x8000
#define SUB2_JOB_GROUP 0x40000
#define SUB2_SLA 0x80000
#define SUB2_EXTSCHED 0x100000
#define SUB2_LICENSE_PROJECT 0x200000
#define SUB2_OVERWRITE_OUT_FILE 0x400000
#define SUB2_OVERWRITE_ERR_FILE 0x800000

#define SUB3_APP 0x1
#define SUB3_ABSOLUTE_PRIORITY 0x4
#define SUB3_POST_EXEC 0x10
#define SUB3_USER_SHELL_LIMITS 0x20
#define SUB3_CWD 0x40
#define SUB3_RUNTIME_ESTIMATION 0x80
#define SUB3_NOT_RERUNNABLE 0x100
#define SUB3_JOB_REQUEUE 0x200
#define SUB3_INIT_CHKPNT_PERIOD 0x400
#define SUB3_MIG 0x800
#define SUB3_CHECK_RES_REQ 0x2000
#define SUB3_RUNTIME_ESTIMATION_ACC 0x4000
#define SUB3_RUNTIME_ESTIMATION_PERC 0x8000
#define SUB3_INTERACTIVE_SSH 0x10000
#define SUB3_XJOB_SSH 0x20000
#define SUB3_AUTO_RESIZABLE 0x40000
#define SUB3_RESIZE_NOTIFY_CMD 0x80000
#define SUB3_INTERACTIVE_TTY 0x200000
#define SUB3_XFJOB 0x800000
#define SUB3_XFJOB_EXCLUSIVE 0x1000000
#define SUB3_JOB_DESCRIPTION 0x2000000

#define SUB4_GD_TEMPLATE 0x2
#define SUB4_GD_MTYPE_VM 0x4
#define SUB4_GD_MTYPE_PM 0x8
#define SUB4_GD_PREEMPTACTION_VM 0x10
#define SUB4_GD_MTYPE_ANY 0x20
#define SUB4_OUTDIR 0x40
#define SUB4_CLUSTERS 0x80
#define SUB4_NETWORK 0x200
#define SUB4_FREQUENCY 0x800
#define SUB4_EXCLUDE_USER_GROUPS 0x1000
#define SUB4_ENERGY_POLICY_DATA 0x2000
#define SUB4_ENERGY_POLICY 0x4000
#define SUB4_ORPHAN_TERM_NO_WAIT 0x8000
#define SUB4_HOST_FILE 0x10000
#define SUB4_MEM_SWAP_HOST_LIMIT 0x20000
#define SUB4_SUB_ENV_VARS 0x40000
#define SUB4_GD_MIGRATABLE 0x80000
#define SUB4_GD_NOT_MIGRATABLE 0x100000
#define SUB4_DATA_REQ 0x200000
#define SUB4_DATA_USER_GROUP 0x800000
#define SUB4_COLLECT_ENERGY_USAGE 0x1000000
#define SUB4_PEND_TIME_LIMIT 0x2000000
#define SUB4_ELIGIBLE_PEND_TIME_LIMIT 0x4000000
#define SUB4_GPU_REQ 0x10000000
#define SUB4_USER_GROUPS_SENT 0x20000000
#define SUB4_STAGE 0x40000000

/* Bits of the fifth and sixth option words, which travel in submitExt as
 * decimal text under SUBMIT_EXT_OPTIONS5 and SUBMIT_EXT_OPTIONS6. */
#define SUB5_RUV 0x1
#define SUB5_CORE_ISOLATION 0x2
#define SUB5_CN_MEM 0x4
#define SUB5_KIB 0x8
#define SUB5_STEP_CGROUP 0x10
#define SUB5_ALLOC_FLAGS 0x20
#define SUB5_NNODES 0x40
#define SUB5_SMT 0x80
#define SUB6_NOTIFY_EXIT 0x1   /* notify when the job exits instead of ends */
#define SUB6_NOTIFY_STATE 0x4  /* notify at the state named under SUBMIT_EXT_NOTIFY_LIST */
#define SUB6_JOBAFF 0x10       /* host attributes asked under SUBMIT_EXT_JOBAFF */

/* Transfer bits of an xFile entry. */
#define XF_OP_SUB2EXEC 0x1
#define XF_OP_EXEC2SUB 0x2
#define XF_OP_SUB2EXEC_APPEND 0x4
#define XF_OP_EXEC2SUB_APPEND 0x8
#define XF_OP_AT 0x20

/* submitExt keys of the submission side. */
#define SUBMIT_EXT_GROUP_IDS 1044
#define SUBMIT_EXT_LONG_PROJECT 1062
#define SUBMIT_EXT_NO_ENV_OVERRIDE 1076
#define SUBMIT_EXT_PACK_ADDITIONAL 1004
#define SUBMIT_EXT_OPTIONS5 1045
#define SUBMIT_EXT_OPTIONS6 1088

/* submitExt keys that the option setter writes; the long report reads
 * most of them back. */
#define SUBMIT_EXT_GD_CHKPNT 1010
#define SUBMIT_EXT_FREQUENCY 1012
#define SUBMIT_EXT_RUV 1046
#define SUBMIT_EXT_CORE_ISOLATION 1047
#define SUBMIT_EXT_CN_MEM 1048
#define SUBMIT_EXT_KIB 1049
#define SUBMIT_EXT_STEP_CGROUP 1050
#define SUBMIT_EXT_ALLOC_FLAGS 1051
#define SUBMIT_EXT_NNODES 1054
#define SUBMIT_EXT_LN_SLOTS 1055
#define SUBMIT_EXT_LN_MEM 1056
#define SUBMIT_EXT_CN_CU 1057
#define SUBMIT_EXT_STDIN_UNREAD 1058
#define SUBMIT_EXT_STAGE 1063
#define SUBMIT_EXT_SMT 1084
#define SUBMIT_EXT_NOTIFY_LIST 1089
#define SUBMIT_EXT_DATACHK 1093
#define SUBMIT_EXT_USER 1096
#define SUBMIT_EXT_K8S 1097
#define SUBMIT_EXT_JOBAFF 1104

/* Hook settings read by the external submission programs' runner. */
extern int packMode;
extern char *additionMervotInfo;
char *setMervotAdditonal(const char *text);
void setMervotAdditonal4PackJob(struct submit *rec, const char *text);

/* The fifth and sixth option words, kept as decimal text in submitExt. */
int setbit4options5(struct submit_ext **ext, unsigned int bit);
int setbit4key(struct submit_ext **ext, unsigned int bit, int key);
int clrbit4options5(struct submit_ext **ext, unsigned int bit);
int clrbit4key(struct submit_ext **ext, unsigned int bit, int key);
unsigned int getvalue4options5(struct submit_ext *ext);
unsigned int getvalue4key(struct submit_ext *ext, int key);
unsigned int mapSub5_to_delSub5(unsigned int bit);
int mapSub6_to_delSub6(int bit);

/* Raises a named exception of bExceptionTab: its handler's result, or 0
 * when nothing handles the name. */
int zuk_throw(const char *name, void *arg);

/* The built-in help printer of the commands, from a table of
 * {option, categories, summary, long text} rows ended by a NULL row. */
int zukPrintCommandHelpMsg(const char *cmd, const char *word, const char *table[][4]);
int zukCmdHelpTableNullEntry(const char *row[4]);
int zukCmdCategoryStrCmp(const char *field, const char *word);
int zukCmdOptionStrCmp(const char *field, const char *word);
void zukStripAllWhiteSpaces(char **text);
/* The help table of the submission command (113 rows and the end row). */
extern const char *mirt_help[][4];

/* The digest of a submission request, packed into its extsched. */
struct zukByteBuf {
    int len;
    char *data;
};
int appDigToSubmitReqExt(struct submitReq *req, const struct zorAuth *auth, char **prevExtsched);
int md5SubmitReqData(const struct submitReq *req, struct zukByteBuf *out);
int md5SubmitReqSize(const struct submitReq *req);
int md5zorAuthData(const struct zorAuth *auth, struct zukByteBuf *out);
int md5zorAuthSize(const struct zorAuth *auth);
int genDigest(const struct zukByteBuf *reqText, const struct zorAuth *auth, int submitTime, char digest[33]);
char *getNewExtsched(const char *prev, const char *digest, int submitTime);

/* Checks of single option values. With a message pointer a refusal is
 * written into the caller's buffer, which holds ZUK_SUB_MSG_LEN bytes;
 * without one it goes to standard error. */
#define ZUK_SUB_MSG_LEN 1024
#define ZUKE_UGROUP_EXCLUDE 830   /* -G exclusion word without "~" */
int checkLimit(int value, int factor);
void trimSpaces(char *text);
int parseXF(struct submit *rec, const char *spec, char **msg);
int processXFReq(const char *name, const char *value, struct submit *rec);
int compactXFReq(struct submit *rec);
char *extractStringValue(const char *text);
char *extractStringValue2(const char *text);
int stringIsToken(const char *text, const char *token);
int stringIsDigitNumber(const char *text);
int checkEmptyString(const char *text);
int addExcept(struct submit *rec, const char *text, char **msg);
char *checkNotificationStatus(const char *list);
char *checkDataUserGroup(const char *text);
char *mergeDataSpec(char *old, const char *add);
int processUserGroups(const char *text, char ***groups, int *count);
int gettimeforTodayNew(const char *text, time_t *when);
int gettimefortoday(const char *text, time_t *when);
int gettimefor(const char *text, time_t *when);

/* Resource-requirement sections, in keyword order. getSections splits one
 * requirement into them (texts in its own buffer until the next call; an
 * empty bracket gives " ", a missing section ""), raising the counter of
 * every section found: 0, -1 on a syntax error, -5 without memory. */
#define RESREQ_NSECTIONS 8
enum {
    ZUKE_SETUID_CHILD = 16,
    ZUKE_BAD_TIME_SPEC = 36,
    ZUKE_BAD_RESREQ = 95,
    ZUKE_BAD_WARN_PERIOD = 187,
    ZUKE_BAD_WARN_ACTION = 224,
    ZUKE_GPU_SYNTAX = 755
};
extern const char *const resReqKeywords[RESREQ_NSECTIONS];
int getSections(const char *resReq, char *sections[RESREQ_NSECTIONS], int counts[RESREQ_NSECTIONS]);

/* Several -R options of one setter call: classifiers, the sorter that
 * merges one text into the accumulated sections, the crossing of usage
 * alternatives and the final writer (its text begins with a blank). */
int chkCompoundResReq(const char *text);
int chkMultiPhaseResReq(char *text);
int chkResOptions(int severalR, int compound, int multiPhase, char **msg);
int sortBySections(char *resReq, char *sects[RESREQ_NSECTIONS], int first[RESREQ_NSECTIONS],
                   int counts[RESREQ_NSECTIONS], char ***alts, int *altCount);
int checkRSibling(char *usage, char ***alts, int *altCount);
char *mergeSections(char *sects[RESREQ_NSECTIONS], const int counts[RESREQ_NSECTIONS]);
int isFakeResString(const char *text);
int isExclamationMarkValidInOrderSection(const char *order, int *leading);
int isSlotsInRusageSection(const char *text);
char *replaceDashwithTypeEqualAny(char *text);
int checkGkResReq(const char *text);

/* The option setter and the option-file parser. A message pointer points
 * to the caller's buffer of ZUK_OPT_MSG_LEN bytes; every refusal is written
 * into it bounded, quoted values cut to fit. */
#define ZUK_OPT_MSG_LEN 4096
#define ZUK_OPTLINE_MAX 2047
#define ZUK_OPTFILE_NAME_MAX 39
#define SUB2_MARK_NEW 0x800
#define SUB2_MARK_OLD 0x1000
#define SUB4_GD_TEMPLATE_NONE 0x1
#define SUB4_GD_CHKPNT_VM 0x400
extern int optionFlag;
extern char optionFileName[ZUK_OPTFILE_NAME_MAX + 1];
extern char *pFile;
extern int disableSpoolDir;
extern char **usageAlternatives;
extern int *usageAlternativeCount;
int setOption_(int argc, char **argv, char *optList, struct submit *req, int mask, int mask2, int mask3,
               int mask4, int mask5, int mask6, char **msg);
struct submit *parseOptFile_(const char *file, struct submit *req, char **msg);
int readOptFile(const char *file, char *text);
int parseLine_(const char *line, int *argc, char ***argv, char **msg);

/* Value readers of the queue and application settings also used by the
 * submission options. */
int cpuFrequencyCheck(const char *text, int *khz);
/* Success exit values of a queue (kind 0) or an application profile
 * (kind 1; any other kind logs nothing): the kept values, each followed
 * by a blank, into a new text (a single blank when none); -1 when a word
 * was refused. */
int successEValuesCheck(char **out, const char *value, const char *fname, const char *name, int lineNum, int kind);
/* ENV_VARS of an application profile, "NAME='value',...": the cleaned
 * list into a new text (NULL when nothing is kept); -1 when refused. A
 * value of blanks between the quotes is shortened in place. */
int checkEnvVars(char *value, const char *profile, char **out);
/* One NAME='value' pair: 0 good, -1 bad (logged), -2 a reserved name. */
int checkEnvPair(const char *pair, const char *profile);
/* script[...] init[...] period[...] in any order; 0, or -1. */
int validateWatchdog(const char *value, char **script, int *init, int *period);
/* 1 while the master's minimum refresh time is the built-in one. */
int isDefMinKvdRefreshTime(void);
char *parseWarningAction(const char *text);
int parseWarningPeriod(const char *text);

/* Set by the program that embeds the queue reader: GPU requirements are
 * enabled (ZUK_GPU_NEW_SYNTAX defined and not N), and their extended
 * syntax is. Both are 0 until it sets them. */
extern int enableGPUCompactUsage;
extern int enableNewGPUSynatxEnh;

/* [end job submission] */

/* [resource-requirement syntax checks] */

/* Classification codes of checkResReqStr_r. */
#define RESREQ_SIMPLE 0
#define RESREQ_COMPOUND 1
#define RESREQ_ALTERNATIVE 2
#define RESREQ_UNBALANCED (-1)
#define RESREQ_SINGLE_BAR 3
#define RESREQ_SINGLE_AMP 4

/* Caller options of the checks. */
#define RESREQ_OPT_LOCATE_ONLY 0x8
#define RESREQ_OPT_NO_USAGE_ALT 0x10

int checkResReqStr_r(const char *resReq);
int isAltResReq_r(const char *resReq);
int checkResReq_r(const char *resReq, float maxMemVal[2], int options);
int checkCompoundResReq_r(char *resReq, float maxMemVal[2], int options);
int checkAlternativeResReq_r(char *resReq, float maxMemVal[2], int options);

/* [end resource-requirement syntax checks] */

/* [external-scheduler option checks and requeue exit values] */

/* The external-scheduler option string: sections CPUSET[...] (or
 * SGI_CPUSET[...]), RMS[...], PSET[...], SLURM[...], X1[...] and
 * CRAYLINUX[...], separated by ';'. Every text is handed out in a static
 * 512-byte buffer that the next check overwrites. */
#define EXTSCHED_MAX_LEN 1048576
#define EXTSCHED_MSG_LEN 512
#define EXTSCH_OPTION_DISABLE "EXTSCH_OPTION_DISABLE"

int extSyntaxChk(char *extsched);
const char *extStrError(void);
int chkBrackets(const char *s, char open, char close);
void removeQuotes(char *s);
int extOptHandle(int *argc, char **argv, char **extsched);
int matchBrackets(const char *s, char open, char close);
int extractExtschedOptions(char **text, const char *keyword, const char *extsched);
const char *extschedStrError(int code);
const char *getExtSchedOptions(const char *extsched, const char *keyword);

/* The configuration rows the checkers read, filled by extSyntaxChk. */
extern struct config_param extSchedParams[];
enum extSchedParamRow {
    EXTSCHED_ENABLE = 0,
    EXTSCHED_RMS_MAXNUMRAILS,
    EXTSCHED_RMS_MAXPTILE,
    EXTSCHED_RMS_MAXNUMNODES,
    EXTSCHED_PSET_MAXPTILE
};

/* CPUSET options. */
#define CPUSET_TYPE_NONE_GIVEN 0
#define CPUSET_TYPE_STATIC 1
#define CPUSET_TYPE_DYNAMIC 2
#define CPUSET_TYPE_NONE 3
#define CPUSET_RESUME_ANY_CPUS 1
#define CPUSET_RESUME_ORIG_CPUS 2
#define CPUSET_CPU_EXCLUSIVE 0x01
#define CPUSET_MEMORY_LOCAL 0x02
#define CPUSET_MEMORY_EXCLUSIVE 0x04
#define CPUSET_MEMORY_KERNEL_AVOID 0x08
#define CPUSET_MEMORY_MANDATORY 0x10
#define CPUSET_POLICY_PAGE 0x20
#define CPUSET_POLICY_KILL 0x40
/* Bits of cpusetExtSchedOpt.specified: the keywords given. */
#define CPUSET_SPEC_TYPE 0x001
#define CPUSET_SPEC_NAME 0x002
#define CPUSET_SPEC_MAX_RADIUS 0x004
#define CPUSET_SPEC_RESUME_OPTION 0x008
#define CPUSET_SPEC_CPU_LIST 0x010
#define CPUSET_SPEC_OPTIONS 0x020
#define CPUSET_SPEC_MAX_CPU_PER_NODE 0x040
#define CPUSET_SPEC_NODE_EX 0x080
#define CPUSET_SPEC_MEM_LIST 0x100

typedef struct cpusetExtSchedOpt {
    int cpusetType;
    char *cpusetName;
    int maxRadius;
    int resumeOption;
    char *cpuList;
    char *memList;
    int cpusetOptions;
    int maxCpuPerNode;
    int nodeEx;
    int specified;
} cpusetExtSchedOpt;

int cpusetSyntaxCheck(const char *extsched, cpusetExtSchedOpt *out);
const char *cpusetStrError(void);
cpusetExtSchedOpt *createCpusetExtSchedOptObj(void);
void freeCpusetExtSchedOptObj(cpusetExtSchedOpt *opt);
int dupCpusetExtSchedOptObj(cpusetExtSchedOpt *to, const cpusetExtSchedOpt *from);
void prtCpusetExtSchedOpt(const cpusetExtSchedOpt *opt);
int checkNewSyntax(const char *sectionText);
int checkOldSyntax(const char *rest);
int checkCpusetType(const char *value);
int checkCpuList(const char *value);
int checkMemList(const char *value);
int checkCpusetOptions(const char *value);
int checkResumeOption(const char *value);
int checkNodeexOption(const char *value);
int isNumeric(const char *text);
const char *stripSpace(const char *text);
int checkCpusetBooleanRsrc(const struct hostInfo *host);

/* RMS options: checked into a scratch record that is discarded. */
typedef struct rmsExtOptions {
    int scheme;       /* 1 RMS_SLOAD, 2 RMS_SNODE, 3 RMS_MCONT or ALPHASC_MCONT */
    int allocKind;    /* 1 ptile, 2 nodes */
    int allocValue;
    int hasBase;
    char base[256];
    int railKind;     /* 1 rails, 2 railmask */
    int railValue;
} rmsExtOptions;

int rmsSyntaxCheck(const char *extsched, struct config_param *table);
int parseRmsOptions(const char *extsched, rmsExtOptions *rec, struct config_param *table);
int findExtParamValues(const char *name, struct config_param *table, int *value);
int verifyFieldWithDigits(const char *value, int min, int max, int *out);
const char *getRmsErrStr(void);

/* PSET options. */
#define PSET_EMPTY_CELL_LIST 0x1
typedef struct psetExtOptions {
    int flags;
    int ptile;        /* 0 not given, -1 given empty */
    int cells;        /* 0 not given, -1 given empty */
    char *cellList;
} psetExtOptions;

int psetSyntaxCheck(const char *extsched, psetExtOptions *out, struct config_param *table);
int extractPsetOptions(const char *extsched, char **text);
int parsePsetExtOptions(const char *text, psetExtOptions *rec, struct config_param *table);
int setPsetExtOptions(psetExtOptions *out, const psetExtOptions *rec);
const char *psetStrError(int code);
const char *getParamValue(struct config_param *table, const char *name);
int checkPsetCells(const char *value, int *cells);
int checkPsetPtile(const char *value, int *ptile, int max);
int checkPsetCellList(const char *value, psetExtOptions *rec);
int checkPsetDigit(const char *text, int *number);

/* X1 options. */
#define CRAYX1_MODE_MSP 1
#define CRAYX1_MODE_SSP 2
typedef struct crayX1ExtOptions {
    int mode;
} crayX1ExtOptions;

int crayX1SyntaxCheck(const char *extsched, crayX1ExtOptions *out, struct config_param *table);
int extractCrayX1Options(const char *extsched, char **text);
int parseCrayX1ExtOptions(const char *text, crayX1ExtOptions *rec, struct config_param *table);
void setCrayX1ExtOptions(crayX1ExtOptions *out, const crayX1ExtOptions *rec);
const char *crayX1StrError(int code);

/* CRAYLINUX options: the section text, unchecked. */
typedef struct crayLinuxExtOptions {
    char *text;
    int reserved;
} crayLinuxExtOptions;

int craylinuxSyntaxCheck(const char *extsched, crayLinuxExtOptions *out, struct config_param *table);
int extractCrayLinuxOptions(const char *extsched, char **text);
int parseCrayLinuxExtOptions(const char *text, crayLinuxExtOptions *rec, struct config_param *table);
int setCrayLinuxExtOptions(crayLinuxExtOptions *out, const crayLinuxExtOptions *rec);
const char *craylinuxStrError(int code);

/* SLURM options. */
typedef struct slurmExtOptions {
    int nodesMin;
    int nodesMax;
    int mincpus;
    int mem;
    int tmp;
    char *constraint;
    char *nodelist;
    char *exclude;
    int contiguous;
} slurmExtOptions;

int slurmSyntaxCheck(const char *extsched, slurmExtOptions *out);
int parseSlurmExtOptions(const char *sectionText, slurmExtOptions *rec);
void setSlurmExtOptions(slurmExtOptions *out, const slurmExtOptions *rec);
void freeSlurmExtOptions(slurmExtOptions *rec);
int check_nodes(int *min, int *max, const char *value);
int check_int(int *out, const char *value);
int check_constraint(char **out, const char *value);
int check_node_list(char **out, const char *value);
int check_range_exp(int *lo, int *hi, const char *text);
int check_range_exp_list(const char *text);
int check_single_node_name(const char *text);
int isLetter(char c);

/* Requeue exit values. The records are the wire submission's exit-value
 * entries: excludeFlag is the record's type (0 outside an EXCLUDE group,
 * 1 inside, REQUEUE_END_TYPE ends an array), exitValue its value and used
 * its flag. */
typedef struct requeueExitValue requeueEStruct;
#define REQUEUE_END_TYPE 255
#define REQUEUE_VALUE_ALL 2147483647
#define REQUEUE_VALUE_NOT_ZERO 2147483646
enum requeueSetting {
    REQUEUE_SETTING_QUEUE = 0,
    REQUEUE_SETTING_APP = 1,
    REQUEUE_SETTING_SUBMIT = 2,
    REQUEUE_SETTING_PARAMS = 3
};
enum {
    ZUKE_WORDS_DROPPED = 98,
    ZUKE_REQUEUE_NOT_INT = 299,
    ZUKE_REQUEUE_REPEATED = 300,
    ZUKE_REQUEUE_WITH_ALL = 301,
    ZUKE_REQUEUE_WITHOUT_ALL = 302,
    ZUKE_REQUEUE_NO_VALUES = 303,
    ZUKE_REQUEUE_EXCLUDE = 333
};
extern const char *const rq_errmsg_fmt[14];
int requeueEValuesCheck(char **out, const char *list, const char *file, const char *name, int line,
                        int setting);
int requeueEStructParse(requeueEStruct **out, const char *list, int *errMark, int setting);
int fill_struct(requeueEStruct **records, int index, int value, int type);

/* [end external-scheduler option checks and requeue exit values] */

/* [batch information queries] */

/* Option bits of the group and compute-unit queries. */
#define GRP_QUERY_USER       0x1
#define GRP_QUERY_HOST       0x2
#define GRP_QUERY_ALL        0x10
#define GRP_QUERY_CU         0x1000
#define GRP_QUERY_REMOTE     0x4000
#define GRP_QUERY_NONINTERACT 0x8000

/* The compute-unit reply: the group reply and the compute-unit text. */
struct cuInfoReply {
    struct groupInfoReply *groupInfo;
    char *cuText;
};

/* User groups, host groups and compute units as the master daemon knows
 * them. The entries belong to the library until the next group query. */
struct groupInfoEnt *zuk_usergrpinfo(char **groups, int *count, int options);
struct groupInfoEnt *zuk_hostgrpinfo(char **groups, int *count, int options);
struct groupInfoEnt *zuk_cu_info(char **groups, int *count, int options, char **cuText);
void freeGroupInfoReply(struct groupInfoReply *reply);
void freeCuInfoReply(struct cuInfoReply *reply);
int xdrsize_groupInfoReply(const struct groupInfoReply *reply);

/* Cluster information (request code 24): the remote clusters' queue pairs
 * and application entries, and the clusters of resource leasing. */
struct cInfoReq {
    int numClusters;
    char **clusters;
};

struct queuePairEnt {
    char *firstQueue;
    char *secondQueue;
    int firstInt;
    int secondInt;
};

struct rmbCluAppEnt {
    char *firstText;
    char *secondText;
    int numKVs;
    struct keyVal *kvs;
};

struct rmbCluInfoEnt {
    char *clusterName;
    int numQueues;
    struct queuePairEnt *queues;
    int numApps;
    struct rmbCluAppEnt *apps;
};

/* The cluster array a decode produces belongs to the codec until its next
 * decode. */
struct rmbInfoReply {
    int numClusters;
    struct rmbCluInfoEnt *clusters;
};

struct consumerCluEnt {
    char *clusterName;
    int value;
};

struct providerCluEnt {
    char *clusterName;
    int value;
};

struct leaseInfoReply {
    int leaseInt;
    int numConsumers;
    struct consumerCluEnt *consumers;
    int numProviders;
    struct providerCluEnt *providers;
};

struct cInfoReply {
    struct rmbInfoReply rmbInfo;
    struct leaseInfoReply leaseInfo;
};

struct zukShareResourceInstance {
    char *totalValue;
    char *rsvValue;
    int nHosts;
    char **hostList;
};

struct zukSharedResourceInfo {
    char *resourceName;
    int nInstances;
    struct zukShareResourceInstance *instances;
};

struct zukShareResourceInfoReply {
    int numResources;
    struct zukSharedResourceInfo *resources;
    int extraInt;
};

/* What zuk_clusterinfoEx_2 returns; the record and its lease arrays are
 * the caller's, the cluster array the codec's. */
struct clusterInfoExReply {
    struct rmbCluInfoEnt *clusters;
    int leaseInt;
    int numConsumers;
    struct consumerCluEnt *consumers;
    int numProviders;
    struct providerCluEnt *providers;
};

struct rmbCluInfoEnt *zuk_clusterinfo(int *count, char **clusters, int numClusters);
struct clusterInfoExReply *zuk_clusterinfoEx(int *count, char **clusters, int numClusters);
struct clusterInfoExReply *zuk_clusterinfoEx_2(int *count, char **clusters, int numClusters, int options);
/* Orders host names: plain names first, then by cluster part (from '@'). */
int sortHostByCluster(const void *a, const void *b);

/* The batch host record as the master daemon reports it. */
struct networkInfoEnt {
    char *name;
    int netInt1;
    int netInt2;
    int netInt3;
};

struct hostAttrInfo {
    char *attr;
    time_t ttl;
    char *creator;
    char *desc;
};

struct hostInfoExtEnt {
    char *instanceID;
    int attrNum;
    struct hostAttrInfo *attrs;
};

#define ZUK_MAXHOSTNAMELEN 256
#define ZUK_HOSTTEXT1_LEN 512

struct hostInfoEnt {
    char *host;
    int hStatus;
    int *busySched;
    int *busyStop;
    float hostFloat1;
    int nIdx;
    float *load;
    float *loadSched;
    float *loadStop;
    char *hostText1;
    int hostInt1;
    int slotLimit;
    int count1, count2, count3, count4;
    int hostInt2, hostInt3;
    float *realLoad;
    int count5;
    int hostInt4;
    float hostFloat2, hostFloat3, hostFloat4, hostFloat5, hostFloat6;
    float hostFloat7, hostFloat8;
    char *hostText2;
    int numNetwork;
    struct networkInfoEnt *networkInfoArray;
    char *hostText3;
    struct xnode *topology;
    int hostInt5, hostInt6, hostInt7;
    int countExt1, countExt2, countExt3, countExt4, countExt5;
    struct gpuHostData *gpuData;
    struct hostInfoExtEnt hostInfoExt;
};

struct hostDataReply {
    int badHost;
    int numHosts;
    int nIdx;
    int replyFlags;
    struct hostInfoEnt *hosts;
};

struct hostAndHostGrpDataReply {
    struct hostDataReply *hostData;
    struct groupInfoReply *groupInfo;
};

/* One host group of a group-mode host query (name NULL for a host in no
 * group), or the single record of a plain query. */
struct hostGroupSummary {
    char *name;
    int numOk;
    int numBusy;
    int numClosed;
    int numFull;
    int numUnreach;
    int numUnavail;
    struct hostInfoEnt *hostEnt;
};

/* Option bits of the host query. */
#define HOST_QUERY_GROUPS      0x8
#define HOST_QUERY_LOCAL_EXTRA 0x80
#define HOST_QUERY_RESREQ      0x200
#define HOST_QUERY_NONINTERACT 0x800

/* Host status bits. */
#define HOST_STAT_BUSY      0x1
#define HOST_STAT_WIND      0x2
#define HOST_STAT_DISABLED  0x4
#define HOST_STAT_LOCKED    0x8
#define HOST_STAT_FULL      0x10
#define HOST_STAT_UNREACH   0x20
#define HOST_STAT_UNAVAIL   0x40
#define HOST_STAT_NO_VORN   0x80
#define HOST_STAT_EXCLUSIVE 0x200
#define HOST_STAT_VORN_DOWN 0x100
#define HOST_STAT_VOQ       0x10000
#define HOST_STAT_CU_EXCL   0x40000
#define HOST_STAT_IGNORED   0x100000
#define HOST_STAT_CLOSED_MASK 0x4171e
#define HOST_STAT_CLOSED_EXTRA 0x800000

struct hostInfoEnt *zuk_hostinfo(char **hosts, int *count);
struct hostInfoEnt *zuk_hostinfo_ex(char **hosts, int *count, const char *resReq, int options);
struct hostGroupSummary *zuk_hostinfo_cond(char **hosts, int *count, const char *resReq, int options);
const char *hStatusToStr(int status);
void freeHostInfo4API(struct hostInfoEnt *host);
int copyHostInfo(struct hostInfoEnt *to, const struct hostInfoEnt *from, const char *name);
void freeNetworkInfoEnt(struct networkInfoEnt *net);
/* A host record the caller owns (a copy): the name, the status bit and
 * load arrays and two texts. A copy shares the other pointer members. */
void freeHostInfoEnt(struct hostInfoEnt *host);
struct hostDataReply *freeHostDataReply(struct hostDataReply *reply);
int copyHostInfoEnt(struct hostInfoEnt *to, const struct hostInfoEnt *from);

/* The batch queues as the master daemon reports them. Members named by
 * kind and number carry daemon values this library only transports. */
#define ZUK_QUEUE_NAME_LEN 60
#define ZUK_NRLIMITS 12
#define ZUK_QINT_ARRAY_LEN 30

struct shareAcctInfoEnt {
    char *shareAcct;
    int saInt1;
    float saFloat1;
    int saInt2;
    float saFloat2;
    int saInt3, saInt4;
    float saFloat3;
    int saInt5;
    float saFloat4;
    int saInt6;
    int saInt7;
    float saFloat5;
};

struct apsFactorInfo {
    char *name;
    float weight;
    float limit;
    int gracePeriod;   /* seconds */
};

/* One queue: what the queue file reader builds from a Queue section and
 * what a queue query returns. Members are declared in the order the reader
 * fills them; the reply codec keeps its own wire order. Members named
 * replyIntN, replyTextN and replyFigures are carried in query replies only;
 * the reader leaves them at their defaults. */
struct queueInfoEnt {
    char *queueName;
    char *description;
    int priority;
    short nice;
    char *userList, *hostList, *hostsAsWritten;
    int numLoadIndices;
    float *loadSched;
    float *loadStop;
    int userJobLimit;
    float procJobLimit;
    char *runWindows;
    int rLimits[ZUK_NRLIMITS];
    char *cpuLimitHostSpec;
    int attribFlags, attribFlags2, queueJobLimit;
    int replyFigures[5];
    int migThreshold, newJobSchedDelay, jobAcceptInterval, jobAcceptIntervalUnit;
    char *dispatchWindows, *nqsQueues, *userShares, *defaultHostSpec;
    int taskLimitMax;
    char *administrators, *preExec, *postExec, *requeueEValues;
    int hostJobLimit;
    char *resReq;
    int qInt17;
    int maxReserveTime;
    char *sndJobsTo, *rcvJobsFrom, *resumeCond, *stopCond, *jobStarter;
    char *suspendActCmd, *resumeActCmd, *terminateActCmd;
    int sigMap[ZUK_QINT_ARRAY_LEN];
    char *preemption;
    int maxRschedTime;
    int numShareAccts;
    struct shareAcctInfoEnt *shareAccts;
    char *chkpntDir;
    int chkpntPeriod, importJobBacklog;
    int defLimits[ZUK_NRLIMITS];
    int chunkJobSize, taskLimitMin, taskLimitDefault;
    char *fairshareQueues, *defaultExtSched, *mandatoryExtSched;
    int slotShare;
    char *slotPool;
    int jobUnderrun, jobOverrun;
    float jobIdle;
    int qInt28, qInt29, qInt30;
    int jobWarningTimePeriod;
    char *jobWarningAction;
    char *qText31;
    char *gkResReq;
    int sliceJobLimit;
    char *cpuReq;
    int lendBorrowFlags, maxCpuLend, hostReallocationWaitTime;
    int qInt36, qInt37, qInt38, qInt39;
    int jobSchedulingInterval, taskStopGracePeriod, minVelk, maxVelk;
    int qInt44;
    char *serviceInstancePreemption;
    int qInt45;
    int interruptibleBackfill;
    char *queueGroup;
    int numApsFactors;
    struct apsFactorInfo *apsFactors;
    struct keyVal *apsFactorMap;
    struct keyVal *apsLongNameMap;
    int maxJobPreempt, maxPreExecRetry, localMaxPreExecRetry, maxJobRequeue, usePamCreds;
    int exclusiveCuLevel;   /* type index of EXCLUSIVE = CU[...], 0 for plain exclusivity */
    char *exclusiveCuType, *resRsvLimit;
    float runTimeFactor, cpuTimeFactor, runJobFactor, histHours, committedRunTimeFactor, fairshareAdjustmentFactor;
    int enableHistRunTime, runTimeDecay;
    float fwdPendJobFactor, fwdJobFactor;
    int maxSlotsInPool, usePriorityInPool, noPreemptInterval, maxTotalTimePreempt;
    int attribFlags3;
    int preemptDelay;
    int absClusterPreference, maxRschedTime2, importTaskBacklog;
    int qInt59;
    char *successExitValues;
    int qInt60;
    char *qText39;
    int maxProtocolInstances;
    char *networkReq;
    char *qText38;
    int cpuFrequency, hostLimitPerJob;
    int *jobSizeList;
    int numJobSizes;
    char *hostPreExec, *hostPostExec;
    int localMaxPreExecRetryAction;
    int gdHostDefragTimeout, gdHostDefragMinPendingTime;
    uint64_t qLong1;
    int gdHostDefragMinMemsize, gdHostDefragOrderBy;
    int chunkMaxWaitTime;
    int allocReuseDurationMin, allocReuseDurationMax;
    int pendTimeLimit, eligiblePendTimeLimit;
    char *gpuReq;
    struct keyValList queueKVP;
    char *ruvReq, *fwdUsers;
    int estimatedRuntime;
    int64_t rLimits64[ZUK_NRLIMITS];
    int64_t defLimits64[ZUK_NRLIMITS];
    int flForwardDelay;
    int pamCredsOptions;
};

/* The queue array a decode produces belongs to the codec until its next
 * decode. */
struct queueInfoReply {
    int badQueue;
    int numQueues;
    int nIdx;
    struct queueInfoEnt *queues;
};

/* Announced optional parts of a queue record (bits of attribFlags3). */
#define QUEUE_EXT_LIMITS64 0x800
#define QUEUE_EXT_LONG1    0x1000
#define QUEUE_EXT_PAM_CREDS 0x4000

/* The queue parameters that travel as one key/value list. */
int translatePost80_queueParamsToPKVPs(struct queueInfoEnt *queue, PKVPs *pkvps, int *size);
int convertPost80_queueParamsToPKVPs(struct queueInfoEnt *queue, PKVPs *pkvps);
int xdrsize_postZOR80_queueInfoEnt(struct queueInfoEnt *queue);
void init_post80_queue_params(struct queueInfoEnt *queue);
int xdrsize_queueKVP(struct keyValList *kvp);
int xdrsize_QueueInfoReply(struct queueInfoReply *reply);

/* Releases and deep copies of queue records. A reply's queues must be the
 * caller's (copies): those a decode produced belong to the reply codec. */
void freeShareAcctInfoEnt(struct shareAcctInfoEnt *sa);
void freeApsFactorInfo(struct apsFactorInfo *f);
void freeApsFactorMap(struct keyVal *pair);
void freeApsLongNameMap(struct keyVal *pair);
void freeQueueInfoEnt(struct queueInfoEnt *q);
struct queueInfoReply *freeCompleteQueueInfoReply(struct queueInfoReply *reply);
struct shareAcctInfoEnt *copyShareAcctInfoEnt(int count, const struct shareAcctInfoEnt *from);
struct apsFactorInfo *copyApsFactorInfo(int count, const struct apsFactorInfo *from);
struct keyVal *copyApsFactorMap(int count, const struct keyVal *from);
struct keyVal *copyApsLongNameMap(int count, const struct keyVal *from);
int copyQueueInfoEnt(struct queueInfoEnt *to, const struct queueInfoEnt *from);

/* The provisioning add-on's replies: requests with their actions, the
 * add-on's parameters, provisioned hosts and machine templates. Members
 * named by kind and number carry daemon values this library only
 * transports; they are declared in wire order. */
struct gkActionInfoEnt {
    int gaInt1;
    int gaInt2;
    int gaInt3;
    int gaEnum1;
    char *gaText1;
    char *gaText2;
    char *gaText3;
    int gaEnum2;
    char *gaText4;
};

struct gkProvisionInfoEnt {
    char *gpText1;
    char *gpText2;
    char *gpText3;
    time_t gpTime1;
    time_t gpTime2;
    int gpEnum1;
    int numNames;
    char **names;
    int numActions;
    struct gkActionInfoEnt *actions;
};

struct gkProvisionReply {
    int numProvisions;
    struct gkProvisionInfoEnt *provisions;
    int numNames;
    char **names;
};

#define GK_PARAM_INTS 12
struct gkParameterDataReply {
    char *gmText1;
    char *gmText2;
    int gmInts[GK_PARAM_INTS];
    char *gmText3;
    int gmInt13;
    char *gmText4;
    int gmInt14;
    char *gmText5;
    int gmInt15;
    int gmInt16;
    char *gmText6;
    int gmInt17;
    int gmInt18;
    char *gmText7;   /* NULL from peers before version 27 */
};

struct gkHostInfoEnt {
    char *ghText1;
    char *ghText2;
    int ghInt1;
    int ghInt2;
    int ghEnum1;
    char *ghText3;
    char *ghText4;
    char *ghText5;
    int ghLong1;
    int ghInt3;
    int ghLong2;
    char *ghText6;
    char *ghText7;
    char *ghText8;
    char *ghText9;
    char *ghText10;
    char *ghText11;
    char *ghText12;
    int numJobIds;
    int numNames;
    int ghLong3;
    time_t ghTime1;
    time_t ghTime2;
    time_t ghTime3;
    int ghInt4;
    int64_t *jobIds;
    char **names;
};

struct gkHostDataReply {
    int numHosts;
    struct gkHostInfoEnt *hosts;
    int ghdInt1;   /* -1 from peers before version 26 */
};

struct gkTemplateInfoEnt {
    int gtEnum1;
    char *gtText1;
    char *gtText2;
    int gtInt1;
    char *gtText3;
    char *gtText4;
    char *gtText5;
    char *gtText6;
    char *gtText7;
    int gtInt2;
    int numNames1;
    char **names1;
    int numNames2;   /* 0 from peers before version 25 */
    char **names2;
};

struct gkTemplateDataReply {
    int numTemplates;
    struct gkTemplateInfoEnt *templates;
};

void freeGkActionInfoEnt(struct gkActionInfoEnt *a);
void freeGkProvisionInfoEnt(struct gkProvisionInfoEnt *p);
void freeGkProvisionReply(struct gkProvisionReply *reply);
void freeGkHostInfoEnt(struct gkHostInfoEnt *h);
struct gkHostDataReply *freeGkHostDataReply(struct gkHostDataReply *reply);
void freeGkTemplateInfoEnt(struct gkTemplateInfoEnt *t);
struct gkTemplateDataReply *freeGkTemplateDataReply(struct gkTemplateDataReply *reply);
struct gkParameterDataReply *freeGkParameterDataReply(struct gkParameterDataReply *reply);

/* Host-group control: one operation on a host group for a list of hosts;
 * the reply names the hosts it worked for and those it failed for, each
 * failure with its reason. */
struct hgCtrlReq {
    int opCode;
    char *grpName;
    int numHosts;
    char **hosts;
    char *message;
};

struct hgCtrlReply {
    int numSucc;
    int numFail;
    char **succHosts;
    char **failHosts;
    int *failReasons;
};

/* Daemon metrics over a sampling period. */
struct perfmonMetricsEnt {
    char *name;
    int current;
    int max;
    int min;
    int avg;
    char *total;
};

struct perfmonInfo {
    int num;
    struct perfmonMetricsEnt *record;
    int period;
    time_t start;
    time_t end;
};

/* Writes the JSON form of the metrics into *text (a text held before is
 * freed): totals as numbers, metrics named with a leading digit dropped,
 * the daemon's descriptor usage as "fd". 0, or -1 with *text holding the
 * plain JSON form. */
int perfmonInfo2Json(char **text, struct perfmonInfo *info);

/* Slot information: per host its slot reservations, then the advance
 * reservations. */
#define SLOTINFO_REQ_STRING 0x1
struct slotInfoReq {
    int options;
    char *resReq;            /* travels when options has SLOTINFO_REQ_STRING */
};

struct SRInfoEnt {
    int numSlots;
    time_t endTime;
};

#define HOST_SR_INTS 8
struct hostSRInfoEnt {
    char *host;
    int hsInts[HOST_SR_INTS];
    int numSR;
    struct SRInfoEnt *SRInfo;
    int hsInt9;              /* 0 from peers before version 24 */
};

struct slotInfoRep {
    time_t masterTime;
    int numHosts;
    struct hostSRInfoEnt *hosts;
    int numRsvs;
    struct rsvInfoEnt *rsvs;
};

/* The global policy daemon: global fair-share configuration, share loads
 * per share account and participant, and the policy status. Each record
 * has a release routine that frees all its decoder allocated, also after
 * a failed decode. */
struct gpolicyReq {
    char *name;
    char *text;
};

struct jwdCtrlReq {
    int opCode;
    char *name;
    int options;
};

struct globalFairshareConfReq {
    int numNames;
    char **names;
};

struct globalFairshareConfEnt {
    char *name;
    int numMembers;
    char **members;
    int gcInt1;
    int gcInt2;
    char *gcText;
};

struct globalFairshareConfReply {
    int code;
    int numEnts;
    struct globalFairshareConfEnt *ents;
};

struct globalFairshareLoadReq {
    int numNames;
    char **names;
    char *cluster;           /* NULL travels as "" */
};

#define SHARE_LOAD_INTS 4
#define SHARE_LOAD_FLOATS 2
struct shareLoad {
    int slInts[SHARE_LOAD_INTS];
    float slFloats[SHARE_LOAD_FLOATS];
};

struct participantShareLoad {
    char *name;
    struct shareLoad load;
};

struct globalShareAcctEnt {
    char *name;
    struct shareLoad load;
    int numParticipants;
    struct participantShareLoad *participants;
};

struct globalFairshareLoadEnt {
    char *name;
    int numAccts;
    int type;
    struct globalShareAcctEnt *accts;
};

struct globalFairshareLoadReply {
    int code;
    int numEnts;
    struct globalFairshareLoadEnt *ents;
};

#define GPOLICY_STATUS_NAMES 0x2
struct globalPolicyStatusReq {
    int options;
    int numNames;            /* with its names only under GPOLICY_STATUS_NAMES */
    char **names;
};

struct globalFairshareParticipantEnt {
    char *name;
    int status;
};

struct globalFairshareStatusEnt {
    char *name;
    int numParticipants;
    struct globalFairshareParticipantEnt *participants;
};

struct globalPolicyStatus {
    char *text1;
    char *text2;
    int numFairshares;
    struct globalFairshareStatusEnt *fairshares;
};

#define GPOLICY_STATUS_FOLLOWS (-1)
struct globalPolicyStatusReply {
    int code;
    struct globalPolicyStatus *status;   /* travels when code is GPOLICY_STATUS_FOLLOWS */
};

void freeGpolicyReq(struct gpolicyReq *req);
void freeJwdCtrlReq(struct jwdCtrlReq *req);
void freeGlobalFairshareConfReq(struct globalFairshareConfReq *req);
void freeGlobalFairshareConfEnt(struct globalFairshareConfEnt *ent);
void freeGlobalFairshareConfReply(struct globalFairshareConfReply *reply);
void freeGlobalFairshareLoadReq(struct globalFairshareLoadReq *req);
void freeParticipantShareLoad(struct participantShareLoad *p);
void freeGlobalShareAcctEnt(struct globalShareAcctEnt *acct);
void freeGlobalFairshareLoadEnt(struct globalFairshareLoadEnt *ent);
void freeGlobalFairshareLoadReply(struct globalFairshareLoadReply *reply);
void freeGlobalPolicyStatusReq(struct globalPolicyStatusReq *req);
void freeGlobalFairshareParticipantEnt(struct globalFairshareParticipantEnt *p);
void freeGlobalFairshareStatusEnt(struct globalFairshareStatusEnt *ent);
void freeGlobalPolicyStatus(struct globalPolicyStatus *status);
void freeGlobalPolicyStatusReply(struct globalPolicyStatusReply *reply);

/* Tags: a query and its tag records, each with K rows of five values kept
 * column by column, and the clean-up reply. */
struct tagInfoReq {
    int options;
    int numTags;
    char *name;
    char **tags;
};

struct tagInfo {
    char *name;
    char *text2;
    char *text3;
    char *text4;
    int tagInt;
    int numValues;
    int *valInt1;
    double *valDbl1;
    double *valDbl2;
    int *valInt2;
    double *valDbl3;
};

struct tagInfoReply {
    int numTags;
    struct tagInfo *tags;
};

struct tagInfoCleanReply {
    int numNames;
    int numCoded;
    char **names;
    char **codedNames;
    int *codes;
};

/* Container images known to the hosts. */
struct container_info_req {
    int options;
    char *imageName;
    int nHosts;
    char **hosts;
};

struct hostCnrInfo {
    char *hostName;
    int lastUsedTime;
    int nUsed;
};

struct imageInfo {
    char *imageName;
    int nDemand;
    int nHosts;
    struct hostCnrInfo *hostCnrInfo;
};

struct container_info_set {
    int nImageInfo;
    struct imageInfo *imageInfo;
};

/* Status of the resource connector's providers. */
struct rcProviderStatusReq {
    int providerCount;
    char **providers;
    int options;
};

struct EBD_HF_Policy {
    char *name;
    int nProviders;
    char **providers;
    int nTemplates;
    char **templates;
    int nRcAccounts;
    char **rcAccounts;
    int flags;
    int max;
    char *step;
};

struct EBD_HF_HostAttribute {
    char *name;
    int type;
    struct {
        int boolean;
        char *string;
        struct {
            float min;
            float max;
        } numeric;
    } val;
};

struct rcPolicyWrapper {
    struct EBD_HF_Policy *policy;
};

struct rcDemandStatus {
    char *templName;
    char *account;
    int demand;
    int processing;
    int waiting;
    int joined;
};

struct rcTemplateStatus {
    char *name;
    KVPair *KVP;
    int numAttributes;
    struct EBD_HF_HostAttribute *attributes;
    int availNumber;
};

struct rcProviderStatus {
    char *name;
    int numDemands;
    struct rcDemandStatus *demand;
    int numTemplates;
    struct rcTemplateStatus *tmpl;
};

struct rcProviderStatusRep {
    int numProviders;
    struct rcProviderStatus *providers;
    char *status;
    int numPolicies;
    struct rcPolicyWrapper *policies;
    time_t schDemandTime;
    time_t ebdDemandTime;
};

/* Several job diagnosis requests in one message. */
struct packJobDiagnoseReq {
    int nReqs;
    struct jobDiagnoseReq *req;
};

/* [end batch information queries] */
/* [event log] */

/* One change of state of the master batch daemon is one line of the event
 * file: the quoted type name, the quoted version text, the event time, then
 * the fields of the type, each after one blank. A line is read into an
 * eventRec whose typeData member is chosen by the type; the release
 * (freeLogRec) and the deep copy (cpEventRecord) dispatch on the type too.
 *
 * How a record type joins: define its record below and add it to union
 * eventLog, write its reader and writer with the field toolkit of
 * batchlib/zuk.evfield.h, and fill its row of the type table in
 * batchlib/zuk.evtype.cpp (reader, writer, release, copy). */

#define ZUK_EVENT_VERSION_LEN 12    /* version text, NUL included */
#define ZUK_EVENT_NAME_LEN 60       /* type name, NUL included */
#define ZUK_EVENT_MSG_LEN 1024      /* zukEventErrMsg */
#define ZUK_EVENT_CODE_MAX 88

enum eventTypeCode {
    EVENT_JOB_NEW = 1, EVENT_JOB_START = 2, EVENT_JOB_STATUS = 3, EVENT_JOB_SWITCH = 4,
    EVENT_JOB_MOVE = 5, EVENT_QUEUE_CTRL = 6, EVENT_HOST_CTRL = 7, EVENT_KVD_DIE = 8,
    EVENT_UNFULFILL = 9, EVENT_JOB_FINISH = 10, EVENT_LOAD_INDEX = 11, EVENT_CHKPNT = 12,
    EVENT_MIG = 13, EVENT_PRE_EXEC_START = 14, EVENT_KVD_START = 15, EVENT_JOB_ROUTE = 16,
    EVENT_JOB_MODIFY = 17, EVENT_JOB_SIGNAL = 18, EVENT_CAL_NEW = 19, EVENT_CAL_MODIFY = 20,
    EVENT_CAL_DELETE = 21, EVENT_JOB_FORWARD = 22, EVENT_JOB_ACCEPT = 23,
    EVENT_JOB_STAT_ACK = 24, EVENT_JOB_EXECUTE = 25, EVENT_JOB_MSG = 26,
    EVENT_JOB_MSG_ACK = 27, EVENT_JOB_REQUEUE = 28, EVENT_JOB_OCCUPY_REQ = 29,
    EVENT_JOB_VACATED = 30, EVENT_JOB_SIGACT = 32, EVENT_HVD_JOB_STATUS = 34,
    EVENT_JOB_START_ACCEPT = 35, EVENT_CAL_UNDELETE = 36, EVENT_JOB_CLEAN = 37,
    EVENT_JOB_EXCEPTION = 38, EVENT_GRP_ADD = 39, EVENT_GRP_MOD = 40, EVENT_GRP_CTRL = 41,
    EVENT_JOB_FORCE = 42, EVENT_LOG_SWITCH = 43, EVENT_JOB_MODIFY2 = 44,
    EVENT_GRP_STATUS = 45, EVENT_JOB_ATTR_SET = 46, EVENT_JOB_EXT_MSG = 47,
    EVENT_JOB_ATTA_DATA = 48, EVENT_JOB_CHUNK = 49, EVENT_HVD_UNREPORTED_STATUS = 50,
    EVENT_ADRSV_FINISH = 51, EVENT_HGHOST_CTRL = 52, EVENT_CPUPROFILE_STATUS = 53,
    EVENT_JOB_RUN_RUSAGE = 55, EVENT_UNNAMED_57 = 57, EVENT_METRIC_LOG = 58,
    EVENT_TASK_FINISH = 59, EVENT_JOB_RESIZE_NOTIFY_START = 60,
    EVENT_JOB_RESIZE_NOTIFY_ACCEPT = 61, EVENT_JOB_RESIZE_NOTIFY_DONE = 62,
    EVENT_JOB_RESIZE_RELEASE = 63, EVENT_JOB_RESIZE_CANCEL = 64, EVENT_JOB_RESIZE = 65,
    EVENT_JOB_FINISH2 = 68, EVENT_JOB_STARTLIMIT = 69, EVENT_JOB_STATUS2 = 70,
    EVENT_JOB_PENDING_REASONS = 71, EVENT_JOB_SWITCH2 = 72, EVENT_JOB_ACCEPTACK = 73,
    EVENT_JOB_PROVISION_START = 74, EVENT_JOB_PROVISION_END = 75,
    EVENT_JOB_FANOUT_INFO = 76, EVENT_HOST_POWER_STATUS = 77, EVENT_JOB_PROV_HOST = 78,
    EVENT_MIG_TIMEOUT = 79, EVENT_HVD_ASYNC_JOB_STATUS_REQ = 80,
    EVENT_HVD_ASYNC_JOB_STATUS_REPLY = 81, EVENT_HVD_JOB_START_ACCEPT = 82,
    EVENT_JOB_RESIZE_REQUEST = 83, EVENT_JOB_DATA_STAGE = 84,
    EVENT_HOST_CLOSURE_LOCK_ID_CTRL = 85, EVENT_ATTR_CREATE = 86, EVENT_ATTR_DELETE = 87,
    EVENT_ATTR_INFO = 88
};

/* Job-array index ranges. Filled by readArrayRange, the three arrays are
 * the thirds (start, end, step) of one block owned through indexRangeStart:
 * freeArrayRange releases that block only and copyArrayRange moves it whole.
 * A reader that fills three separate arrays releases them itself. */
struct arrayRange {
    int indexRangeCnt;          /* below 1: no ranges, no arrays */
    int *indexRangeStart;
    int *indexRangeEnd;
    int *indexRangeStep;
};

/* UNFULFILL: requests on a job the master has not carried out yet. */
struct unfulfillLog {
    int jobId;
    int notSwitched;
    int sig;
    int sig1;
    int sig1Flags;
    int chkPeriod;
    int notModified;
    int idx;                    /* 0 in records of version 3.0 or older */
};

/* JOB_SIGNAL: a signal sent to a job. The line begins jobId userId runCount. */
struct signalLog {
    int userId;                 /* -1: user name "unknown" on old lines */
    int jobId;
    char *signalSymbol;         /* owned */
    int runCount;
    int idx;
    char userName[60];
    char *srcCluster;           /* owned */
    int64_t srcJobId;
    char *dstCluster;           /* owned */
    int64_t dstJobId;
    struct arrayRange arrayIndex;   /* one block, as readArrayRange fills it */
    int jStatus;
    int numkvs;
    struct keyValue *kvs;       /* owned, NULL when there are none */
};

/* JOB_SIGACT: the state of a signal action on a job; actStatus comes before
 * the symbol on the line. */
struct jobSigActLog {
    int jobId;
    int period;
    int pid;
    int jStatus;
    int reasons;
    int flags;
    char *signalSymbol;         /* owned */
    int actStatus;
    int idx;
    int rmtJobCtrlStage;        /* -1 before 9.1 */
    int numRmtCtrlResult;
    struct rmtJobCtrlRecord *rmtCtrlResult;     /* owned */
};

/* JOB_FORCE: a job forced to run on the given hosts (expanded list). */
struct jobForceLog {
    int userId;
    int numExecHosts;
    char **execHosts;           /* owned */
    int jobId;
    int idx;
    int options;
    char userName[60];          /* never empty */
    char *forceText;            /* owned, at most 512 characters */
    int rmtJobCtrlStage;        /* -1 before 9.1 */
    int numRmtCtrl;
    struct rmtJobCtrlRecord *rmtCtrlResult;     /* owned */
};

/* JOB_CLEAN: a job cleaned up, with the index ranges concerned. */
struct jobCleanLog {
    int jobId;
    int idx;
    struct arrayRange arrayIndex;   /* one block; none before 10.1 */
};

/* JOB_REQUEUE: a job put back into its queue. */
struct jobRequeueLog {
    int jobId;
    int idx;
    int jobStatus;              /* 0 before 9.13 */
};

/* JOB_EXCEPTION: exceptions raised on a job. */
struct jobExceptionLog {
    int jobId;
    int exceptMask;
    int actMask;
    int timeEvent;
    int exceptInfo;
    int idx;
};

/* CHKPNT: a job was checkpointed. */
struct chkpntLog {
    int jobId;
    int period;
    int pid;
    int ok;
    int flags;
    int idx;
    char *srcCluster;           /* owned */
    int64_t srcJobId;
    char *dstCluster;           /* owned */
    int64_t dstJobId;
};

/* MIG: a job was asked to migrate. */
struct migJobLog {
    int jobId;
    int numAskedHosts;
    char **askedHosts;          /* owned, NULL when there are none */
    int userId;                 /* -1 before 2.2 */
    int idx;
    char userName[60];
    char *srcCluster;           /* owned */
    int64_t srcJobId;
    char *dstCluster;           /* owned */
    int64_t dstJobId;
    int sig1Flags;
    int gkAction;               /* -1 before 8.0 */
    char *gkActionStr;          /* owned */
};

/* MIG_TIMEOUT: a migration timed out. */
struct jobMigTimeoutLog {
    int jobId;
    int idx;
};

/* JOB_ATTR_SET: attributes set for a job. */
struct jobAttrSetLog {
    int jobId;
    int idx;
    int uid;
    int port;
};

/* JOB_EXECUTE: a job executing on its hosts. The line holds execCwd before
 * execHome. A storage entry is NULL where the line held "". */
struct jobExecuteLog {
    int jobId;
    int execUid;
    char *execHome;             /* every string owned */
    char *execCwd;
    int jobPGid;
    char *execUsername;
    int jobPid;
    int idx;
    char *additionalInfo;
    int SLAscaledRunLimit;      /* -1 before 6.0 */
    int position;
    char *execRusage;
    int duration4PreemptBackfill;   /* 2147483647 up to 6.1 */
    char *srcCluster;
    int64_t srcJobId;
    char *dstCluster;
    int64_t dstJobId;
    char *outdir;
    int nextStatusNo;           /* -1 before 9.11 */
    int numStorageInfo;
    char **storageInfo;
};

/* One request of a job to occupy hosts of another cluster. */
struct occupyReq {
    int64_t jobId;              /* the record's job id */
    int64_t execJid;            /* the job's id in the executing cluster */
    char *execCluster;          /* owned */
    int numOccupyHosts;
    char **occupyHosts;         /* owned */
};

/* JOB_OCCUPY_REQ: a job's occupy requests, a locked queue of struct
 * occupyReq made with occupyReqCompare and occupyReqDestroy. Cluster and
 * host names are single words on the line. */
struct jobOccupyReqLog {
    int userId;
    int jobId;
    int numOccupyRequests;
    zoQueue *occupyRequests;    /* owned */
    int idx;
    char userName[60];          /* never empty */
};

/* JOB_VACATED: hosts vacated by a job. */
struct jobVacatedLog {
    int userId;
    int jobId;
    int idx;
    char userName[60];          /* never empty */
};

/* JOB_MSG and JOB_MSG_ACK: a message sent to a job, its acknowledgement. */
struct jobMsgLog {
    int userId;
    int jobId;
    int msgId;
    int type;
    char *src;                  /* owned */
    char *dest;                 /* owned */
    char *msg;                  /* owned */
    int idx;
};

/* JOB_EXT_MSG and JOB_ATTA_DATA: an external message of a job and the data
 * file attached to it; each line fills its own fields, the others stay 0. */
struct jobExternalMsgLog {
    int jobId;
    int idx;
    int msgIdx;
    char *desc;                 /* owned, JOB_EXT_MSG */
    int userId;
    int dataSize;               /* read as a long, saturated */
    int postTime;
    int dataStatus;
    char *fileName;             /* owned, JOB_ATTA_DATA */
    char userName[60];
    int options;                /* bit 0x4: notify_level follows; cleared when read or written */
    int nextStatusNo;           /* -1 before 9.11 */
    int notify_level;           /* -1 when the line carries none */
};

/* JOB_FORWARD: a job forwarded to another cluster, with its reserved hosts. */
struct jobForwardLog {
    int jobId;
    char *cluster;              /* owned: the cluster the job goes to */
    int numReserHosts;
    char **reserHosts;          /* owned, NULL when there are none */
    int idx;
    int jobRmtAttr;
    char *srcCluster;           /* owned */
    int64_t srcJobId;
    int64_t dstJobId;
    char *effectiveResReq;      /* owned */
    int ineligiblePendingTime;
};

/* JOB_ACCEPTACK: a forwarded job was accepted. */
struct jobAcceptAckLog {
    int jobId;
    int idx;
    int jobRmtAttr;
    char *srcCluster;           /* owned */
    int64_t srcJobId;
    char *dstCluster;           /* owned */
    int64_t dstJobId;
};

/* JOB_STAT_ACK: a numbered status update of a job acknowledged. */
struct statusAckLog {
    int jobId;
    int statusNum;
    int idx;
    char *srcCluster;           /* owned */
    int64_t srcJobId;
    char *dstCluster;           /* owned */
    int64_t dstJobId;
};

/* JOB_CHUNK: small jobs run together on the same hosts. A slot count of 0
 * on the line stands for slots equal to the execution hosts. */
struct jobChunkLog {
    int memSize;                /* read as a long, saturated */
    int64_t *memJobId;          /* owned, memSize entries */
    int numExHosts;
    char **execHosts;           /* owned, expanded */
    int nextStatusNo;           /* -1 before 9.11 */
    int numAllocSlots;
    char **allocSlots;          /* owned, one host per slot */
};

/* JOB_ACCEPT: a job from another cluster accepted here. */
struct jobAcceptLog {
    int jobId;
    int64_t remoteJid;          /* its id in the cluster it came from */
    char *cluster;              /* owned */
    int idx;
    int jobRmtAttr;
    char *dstCluster;           /* owned */
    int64_t dstJobId;
};

/* JOB_START, PRE_EXEC_START and JOB_ROUTE: what a job was started with.
 * Every string and array is owned by the record; a storage entry may be
 * NULL. The excluded-group count follows its array here, on the line it
 * comes first. */
struct jobStartLog {
    int jobId;
    int jStatus;
    int jobPid;
    int jobPGid;
    float hostFactor;
    int numExHosts;
    char **execHosts;
    char *queuePreCmd;
    char *queuePostCmd;
    int jFlags;
    char *userGroup;
    int idx;
    char *additionalInfo;
    int duration4PreemptBackfill;
    int jFlags2;
    char *effectiveResReq;
    char *srcCluster;
    int64_t srcJobId;
    char *dstCluster;
    int64_t dstJobId;
    int num_network;
    struct networkAlloc *network;
    struct affinityAlloc4JobData *affinity;
    int nextStatusNo;
    int jStartInt1;
    int numAllocSlots;
    char **allocSlots;
    int jStartInt2, jStartInt3, jStartInt4, jStartInt5, jStartInt6, jStartInt7;
    int numStorageInfo;
    char **storageInfo;
    int numkvs;
    struct keyValue *kvs;
    char **excludeUsrGroups;
    int numExcludeUsrGroups;
};

/* JOB_STATUS: a change of a job's status, its usage so far, and for an
 * exited or done job (jStatus 0x20, 0x40) its exit data and host usage. */
struct jobStatusLog {
    int jobId;
    int jStatus;
    int reason;
    int subreasons;
    float cpuTime;
    time_t endTime;
    int ru;                     /* nonzero: zorRusage is on the line */
    struct zorRusage zorRusage;
    int exitStatus;
    int idx;
    int exitInfo;
    int numhRusage;
    struct hostRusage *hRusages;
    long maxMem;
    long avgMem;
    char *srcCluster;           /* owned */
    int64_t srcJobId;
    char *dstCluster;           /* owned */
    int64_t dstJobId;
    int maskedJStatus;
    int nextStatusNo;
    int ineligiblePendingTime;
    struct arrayRange arrayIndex;
    int numGPURusages;
    struct gRusage *gpuRusages;
};

/* JOB_START_ACCEPT: the started job accepted by its execution host. */
struct jobStartAcceptLog {
    int jobId;
    int jobPid;
    int jobPGid;
    int idx;
    char *srcCluster;           /* owned */
    int64_t srcJobId;
    char *dstCluster;           /* owned */
    int64_t dstJobId;
    int nextStatusNo;
};

/* HVD_JOB_START_ACCEPT: the host daemon's acceptance; acceptInt0 is not on
 * the line. */
struct hvdJobStartAcceptLog {
    int jobId;
    int jobPid;
    int jobPGid;
    int idx;
    int acceptInt0;
    int acceptInt1;
    int acceptInt2;
};

/* JOB_FINISH: a finished job, as submitted, where and how it ran, its usage
 * and exit. Strings, arrays and lists are owned by the record; a storage
 * entry may be NULL. The long fields of the line are 32 bits wide here, as
 * in the files (read saturated). endTime is the line's event time, cpuTime
 * utime + stime of zorRusage (never negative); neither is written. */
struct jobFinishLog {
    int jobId;
    int userId;
    char userName[60];
    int options;
    int numProcessors;
    int jStatus;
    int submitTime;
    int beginTime;
    int termTime;
    int startTime;
    int endTime;
    char queue[60];
    char *resReq;
    char fromHost[256];
    char *cwd;
    char *inFile;
    char *outFile;
    char *errFile;
    char *inFileSpool;
    char *commandSpool;
    char *jobFile;
    int numAskedHosts;          /* may stay negative as read, no hosts then */
    char **askedHosts;
    float hostFactor;
    int numExHosts;
    char **execHosts;
    float cpuTime;
    char *jobName;
    char *command;
    struct zorRusage zorRusage;
    char *dependCond;
    char *timeEvent;
    char *preExecCmd;
    char *mailUser;
    char *projectName;          /* the full name, also when the line cuts it */
    int exitStatus;
    int maxNumProcessors;
    char *loginShell;
    int idx;
    int maxRMem;
    int maxRSwap;
    char *rsvId;
    char *sla;
    int exceptMask;
    char *additionalInfo;
    int exitInfo;
    int warningTimePeriod;
    char *warningAction;
    char *chargedSAAP;
    char *licenseProject;
    char *app;
    char *postExecCmd;
    int runtimeEstimation;
    char *jgroup;
    int options2;
    char *requeueEValues;
    char *notifyCmd;
    int lastResizeTime;
    char *jobDescription;
    struct submit_ext *submitExt;   /* 1062: the full project name */
    int numhRusage;
    struct hostRusage *hRusages;
    int avgMem;
    char *effectiveResReq;
    char *srcCluster;
    int64_t srcJobId;
    char *dstCluster;
    int64_t dstJobId;
    int forwardTime;
    int runLimit;
    int options3;
    char *flow_id;
    int gkJobWaitTime;
    int totalProvisionTime;
    char *outdir;
    int runTime;
    char *subcwd;
    int num_network;
    struct networkAlloc *network;
    struct affinityAlloc4JobData *affinity;
    double serial_job_energy;
    double cpi;
    double gips;
    double gbs;
    double gflops;
    char **allocSlots;          /* before its count, as on the line */
    int numAllocSlots;
    int ineligiblePendingTime;
    struct arrayRange arrayIndex;
    int requeueTime;
    int numGPURusages;
    struct gRusage *gpuRusages;
    int numStorageInfo;
    char **storageInfo;
    int numExtendInfo;
    struct keyValue *extendInfo;    /* "instanceIds": quoted instance names */
};

/* TASK_FINISH: one task of a job ended; the job part carries the fields of
 * the finish line up to app, the rest of it stays zero. */
struct taskFinishLog {
    struct jobFinishLog jobFinishLog;
    int taskId;
    int taskIdx;
    char *taskName;             /* NULL in lines older than 7.0 */
    int taskOptions;
    int taskExitReason;
};

/* JOB_NEW and JOB_MODIFY: a job's whole submission, as accepted or as
 * modified. Strings, arrays and lists are owned by the record. */
struct jobNewLog {
    int jobId;
    int userId;
    char userName[60];
    int options;
    int options2;
    int numProcessors;
    int submitTime;
    int beginTime;
    int termTime;
    int sigValue;
    int chkpntPeriod;
    int restartPid;
    int rLimits[ZUK_RLIM_NLIMITS];      /* as on the line; -1 no limit */
    char hostSpec[256];
    float hostFactor;
    int umask;
    char queue[60];
    char *resReq;
    char fromHost[256];
    char *cwd;
    char *chkpntDir;
    char *inFile;
    char *outFile;
    char *errFile;
    char *inFileSpool;
    char *commandSpool;
    char *jobSpoolDir;
    char *subHomeDir;
    char *jobFile;
    int numAskedHosts;
    char **askedHosts;
    char *dependCond;
    char *timeEvent;
    char *jobName;
    char *command;
    int nxf;
    struct xFile *xf;
    char *preExecCmd;
    char *mailUser;
    char *projectName;
    int dulmPort;
    int maxNumProcessors;
    char *schedHostType;
    char *loginShell;
    char *userGroup;
    char *exceptList;
    int idx;
    int userPriority;
    char *rsvId;
    char *jobGroup;
    char *extsched;
    int warningTimePeriod;
    char *warningAction;
    char *sla;
    int SLArunLimit;
    char *licenseProject;
    int options3;
    char *app;
    char *postExecCmd;
    int runtimeEstimation;
    char *requeueEValues;
    int initChkpntPeriod;
    int migThreshold;
    char *notifyCmd;
    char *jobDescription;
    struct submit_ext *submitExt;   /* 1062 full project name, 1086 limits */
    char *srcCluster;
    int64_t srcJobId;
    char *dstCluster;
    int64_t dstJobId;
    int options4;
    int numAskedClusters;
    char **askedClusters;
    char *flow_id;
    char *subcwd;
    char *outdir;
    char *gdTmpls;
    char *gdVmActions;
    struct networkReq network;
    char *allocHostfilePath;
    struct allocHostInfo *allocHosts;
    int nStinFile;
    struct stinFile *stinFile;
    char *dataGrp;
    int64_t rLimits64[ZUK_RLIM_NLIMITS]; /* full width; the writer's source */
    char **excludeUsrGroups;
    int numExcludeUsrGroups;
};

/* JOB_MODIFY2: one modification; the option words say which submission
 * fields it carries, the delete-option words which it resets. */
struct jobMod2Log {
    char *jobIdStr;
    int options;
    int options2;
    int delOptions;
    int delOptions2;
    int userId;
    char *userName;
    int submitTime;
    int umask;
    int numProcessors;
    int beginTime;
    int termTime;
    int sigValue;
    int restartPid;
    char *jobName;
    char *queue;
    int numAskedHosts;
    char **askedHosts;
    char *resReq;
    int rLimits[ZUK_RLIM_NLIMITS];
    char *hostSpec;
    char *dependCond;
    char *timeEvent;
    char *subHomeDir;
    char *inFile;
    char *outFile;
    char *errFile;
    char *command;
    char *inFileSpool;
    char *commandSpool;
    int chkpntPeriod;
    char *chkpntDir;
    int nxf;
    struct xFile *xf;
    char *jobFile;
    char *fromHost;
    char *cwd;
    char *preExecCmd;
    char *mailUser;
    char *projectName;
    int dulmPort;
    int maxNumProcessors;
    char *loginShell;
    char *schedHostType;
    char *userGroup;
    char *exceptList;
    int userPriority;
    char *rsvId;
    char *extsched;
    int warningTimePeriod;
    char *warningAction;
    char *jobGroup;
    char *sla;
    char *licenseProject;
    int options3;
    int delOptions3;
    char *app;
    char *spsString;
    char *postExecCmd;
    int runtimeEstimation;
    char *requeueEValues;
    int initChkpntPeriod;
    int migThreshold;
    char *notifyCmd;
    char *jobDescription;
    struct submit_ext *submitExt;
    char *srcCluster;
    int64_t srcJobId;
    char *dstCluster;
    int64_t dstJobId;
    int options4;
    int delOptions4;
    int numAskedClusters;
    char **askedClusters;
    int rmtJobCtrlStage;
    int numRmtCtrl;
    struct rmtJobCtrlRecord *rmtCtrlResult;
    char *outdir;
    char *gdTmpls;
    char *gdVmActions;
    struct networkReq network;
    char *allocHostfilePath;
    struct allocHostInfo *allocHosts;
    int nStinFile;
    struct stinFile *stinFile;
    char *dataGrp;
    int numRmtCtrlResult2;
    struct rmtJobCtrlRecord2 *rmtCtrlResult2;
    int64_t rLimits64[ZUK_RLIM_NLIMITS];
    char **excludeUsrGroups;
    int numExcludeUsrGroups;
};

/* JOB_SWITCH, JOB_SWITCH2 and JOB_MOVE: a job switched to another queue or
 * moved within its queue, with the results in remote clusters. Their index
 * ranges are three separate arrays (not readArrayRange's one block). */
struct jobSwitchLog {
    int userId;
    int jobId;
    char queue[60];
    int idx;
    char userName[60];
    char *srcCluster;
    int64_t srcJobId;
    char *dstCluster;
    int64_t dstJobId;
    int rmtJobCtrlStage;        /* -1 when the record has none */
    int numRmtCtrlResult;
    struct rmtJobCtrlRecord *rmtCtrlResult;
    struct arrayRange arrayIndex;
};

struct jobSwitch2Log {
    int userId;
    int jobId;
    char queue[60];
    char userName[60];
    struct arrayRange arrayIndex;
    char *srcCluster;
    int64_t srcJobId;
    char *dstCluster;
    int64_t dstJobId;
    int rmtJobCtrlStage;
    int numRmtCtrlResult;
    struct rmtJobCtrlRecord *rmtCtrlResult;
};

struct jobMoveLog {
    int userId;
    int jobId;
    int position;
    int base;
    int idx;
    char userName[60];
    int rmtJobCtrlStage;
    int numRmtCtrlResult;
    struct rmtJobCtrlRecord *rmtCtrlResult;
    struct arrayRange arrayIndex;
    int numRmtCtrlResult2;
    struct rmtJobCtrlRecord2 *rmtCtrlResult2;
    int moveFlags;              /* last number of a 10.1 record */
};

/* CPU and memory affinity allocation of a job (its text form is the
 * quoted field of the start, finish and resize lines). */
struct affinityAlloc4JobData;

/* JOB_RESIZE_NOTIFY_START: a notification of a changed allocation began. */
struct jobResizeNotifyStartLog {
    int jobId;
    int idx;
    int notifyId;
    int numResizeHosts;
    char **resizeHosts;         /* owned, expanded: one entry per host use */
    int flags;                  /* 0 before 9.1 */
    int nextStatusNo;           /* -1 before 9.11 */
    int numResizeHosts4Slots;   /* 0 before 9.13 */
    char **resizeHosts4Slots;   /* owned, one entry per slot */
};

/* JOB_RESIZE_NOTIFY_ACCEPT: the notification command was started. */
struct jobResizeNotifyAcceptLog {
    int jobId;
    int idx;
    int notifyId;
    int resizeNotifyCmdPid;
    int resizeNotifyCmdPGid;
    int status;
    int nextStatusNo;           /* -1 before 9.11 */
};

/* JOB_RESIZE_NOTIFY_DONE: the notification ended. */
struct jobResizeNotifyDoneLog {
    int jobId;
    int idx;
    int notifyId;
    int status;
    int nextStatusNo;           /* -1 before 9.11 */
};

/* JOB_RESIZE_REQUEST: a running job asked to grow. */
struct jobResizeRequestLog {
    int jobId;
    int idx;
    int options;
    int userId;
    char *userName;             /* owned */
    char *resizeNotifyCmd;      /* owned */
    int min;
    int max;
    int nextStatusNo;
};

/* JOB_RESIZE_RELEASE: hosts given back by a running job. */
struct jobResizeReleaseLog {
    int jobId;
    int idx;
    int reqId;
    int options;
    int userId;
    char *userName;             /* owned */
    char *resizeNotifyCmd;      /* owned */
    int numResizeHosts;
    char **resizeHosts;         /* owned, expanded */
    struct affinityAlloc4JobData *affinity;     /* owned, or NULL */
    int nextStatusNo;           /* -1 before 9.11 */
    int numResizeHosts4Slots;   /* 0 before 9.13 */
    char **resizeHosts4Slots;   /* owned, or NULL */
};

/* JOB_RESIZE_CANCEL: a pending resize request was withdrawn. */
struct jobResizeCancelLog {
    int jobId;
    int idx;
    int userId;
    char *userName;             /* owned */
    int nextStatusNo;           /* -1 before 9.11 */
};

/* What set off a change of allocation, its three numbers as logged. */
struct jobResizeTrigger {
    int value[3];
};

/* JOB_RESIZE: the allocation of a running job changed. Each slot array
 * stands before its count here, while the line carries the count first. */
struct jobResizeLog {
    int jobId;
    int idx;
    int startTime;
    int userId;
    char userName[60];          /* never empty */
    int resizeType;
    int lastResizeStartTime;
    int lastResizeFinishTime;
    int numExecHosts;
    char **execHosts;           /* owned, expanded */
    int numResizeHosts;
    char **resizeHosts;         /* owned, expanded */
    struct affinityAlloc4JobData *affinity;     /* owned, or NULL */
    char **allocSlots;          /* owned, or NULL */
    int numAllocSlots;          /* 0 before 9.13 */
    char **resizeSlots;         /* owned, or NULL */
    int numResizeSlots;         /* 0 before 9.13 */
    int hasTrigger;
    struct jobResizeTrigger *trigger;   /* owned, set when hasTrigger */
};

/* KVD_START: the master batch daemon started. */
struct kvdStartLog {
    char master[256];
    char cluster[40];
    int numHosts;
    int numQueues;
};

/* KVD_DIE: the master batch daemon stopped. */
struct kvdDieLog {
    char master[256];
    int numRemoveJobs;
    int exitCode;
    char message[512];          /* from 6.0 on */
    int numHostStautsLogs;      /* from 9.111 on */
};

/* QUEUE_CTRL: an administrator's operation on a queue. */
struct queueCtrlLog {
    int opCode;
    char queue[60];             /* never empty */
    int userId;                 /* -1 before 2.2 */
    char userName[60];
    char message[512];          /* empty before 6.0 */
};

/* HOST_CTRL: an administrator's operation on a host. */
struct hostCtrlLog {
    int opCode;
    char host[256];
    int userId;                 /* -1 before 2.2 */
    char userName[60];
    char message[512];          /* empty before 6.0 */
};

/* EVENT_HGHOST_CTRL: an operation on a host of a host group. */
struct hgHostCtrlLog {
    int opCode;
    char host[256];
    char grpname[256];
    int userId;
    char userName[60];
    char message[512];          /* empty before 6.0 */
};

/* HOST_CLOSURE_LOCK_ID_CTRL: closure lock ids of a host set or cleared.
 * The line carries opCode and the lock ids before the host. */
struct host_closure_lock_id_log {
    char host[256];
    int opCode;
    int numLockIds;
    char **lockIds;             /* owned; NULL for a count of 0 or less */
    int userId;
    char userName[60];
    char message[512];
};

/* HOST_POWER_STATUS: a power operation on hosts. */
struct hostPowerStatusLog {
    int reqId;
    int status;
    int trigger;
    char *triggerName;          /* owned */
    int opCode;
    int numHosts;
    char **hosts;               /* owned, as written (not expanded) */
    char *message;              /* owned */
};

/* CAL_NEW, CAL_MODIFY, CAL_DELETE, CAL_UNDELETE. The line carries userId
 * before options. */
struct calendarLog {
    int options;
    int userId;
    char *name;                 /* owned */
    char *desc;                 /* owned */
    char *calExpr;              /* owned */
};

/* GRP_ADD and GRP_MOD: a job group added or changed; the new owner
 * fields belong to GRP_MOD. */
struct jgrpNewLog {
    int userId;
    int submitTime;
    char userName[60];          /* never empty */
    char *depCond;              /* owned */
    char *timeEvent;            /* owned */
    char *groupSpec;            /* owned */
    char *descSpec;             /* owned */
    int delOptions;             /* GRP_MOD: bit 0x4 announces a new owner */
    int delOptions2;
    int fromVantle;
    char *sla;                  /* owned */
    int maxJLimit;              /* 2147483647 up to 7.01 */
    int groupFlag;              /* 1 up to 7.02 */
    int new_owner_id;
    char new_owner_name[60];
};

/* GRP_CTRL: a control operation on a job group. */
struct jgrpCtrlLog {
    int userId;
    char userName[60];          /* never empty */
    char *groupSpec;            /* owned */
    int options;
    int ctrlOp;
};

/* GRP_STATUS: a job group's status changed. */
struct jgrpStatusLog {
    char *groupSpec;            /* owned */
    int status;
    int oldStatus;
};

/* LOG_SWITCH: the event file was switched; the last job id given out. */
struct logSwitchLog {
    int lastJobId;
};

/* One reserved resource of an advance reservation. */
struct rsvAllocEntry {
    char *resName;              /* owned */
    int count;
    int unused;                 /* not on the line, stays 0 */
};

/* EVENT_ADRSV_FINISH: an advance reservation ended. */
struct rsvFinishLog {
    int rsvReqTime;
    int options;
    int uid;
    char *rsvId;                /* owned */
    char *name;                 /* owned */
    int numReses;
    struct rsvAllocEntry *alloc;    /* owned, numReses entries when above 0 */
    char *timeWindow;           /* owned */
    int duration;
    char *creator;              /* owned */
    char *rsvUnit;              /* owned; empty before 9.13 */
    char *users;                /* owned; the name before 9.13 */
};

/* CPUPROFILE_STATUS: slot figures of a service partition. The line
 * carries slotsLent before slotsBorrowed. */
struct cpuProfileLog {
    char servicePartition[60];  /* never empty */
    int slotsRequired;
    int slotsAllocated;
    int slotsBorrowed;
    int slotsLent;
};

/* JOB_PROV_HOST: the provisioning state of a job's hosts, one status per
 * host (the names are never compressed), and the job's start record when
 * hasJobStartLog is set. */
struct jobProvHostLog {
    int jobId;
    int idx;
    int status;
    int hasJobStartLog;
    int numHost;
    char **hosts;               /* owned, numHost entries, as written */
    int *hostStatusList;        /* owned, numHost entries */
    struct jobStartLog jobStartLog; /* all zero without hasJobStartLog */
};

/* JOB_DATA_STAGE: a step of a job's data staging. State 2 carries the
 * transfer (hosts to stageOutCmd), state 3 the stage-in files. */
struct jobDataStageLog {
    int jobId;
    int idx;
    int id;
    int flags;
    int state;
    int nHosts;
    char **hosts;               /* owned, expanded */
    char *userName;             /* owned */
    int64_t minSize;
    int64_t size;
    char *stageInCmd;           /* owned */
    char *stageOutCmd;          /* owned */
    int64_t stageJobId;
    int stageJobExitStatus;
    int exitStatus;
    int nStinFile;
    struct stinFile *stinFile;  /* owned, nStinFile entries */
};

/* HVD_JOB_STATUS: a job status as the execution daemon reported it, with
 * the per-host usage of an ended job (name, utime, stime, mem, swap). */
struct hvdJobStatusLog {
    int jobId;
    int jStatus;
    int reasons;
    int subreasons;
    int actPid;
    int actValue;
    time_t actPeriod;
    int actFlags;
    int actStatus;
    int actReasons;
    int actSubReasons;
    int idx;
    int sigValue;               /* -65535 up to 5.0 */
    int exitInfo;
    int numhRusage;
    struct hostRusage *hRusages; /* owned */
    int extValue1;
    int extValue2;
    int extValue3;
    time_t extTime1;
    time_t extTime2;
    int extValue4;
    int extValue5;              /* -1 when the line does not carry it */
    int extValue6;
};

/* HVD_ASYNC_JOB_STATUS_REPLY: the answer to an asynchronous status
 * request of the execution daemon. */
struct hvdAsyncJobStatusReplyLog {
    int jobId;
    int idx;
    int reqType;
    int seqno;
    int replycode;
};

/* JOB_PROVISION_START and JOB_PROVISION_END: a provisioning request for a
 * job begun and ended. Bit 0x80 of provisionFlags: the record names the
 * host of a live migration. */
#define PROVISION_LIVE_MIGRATE 0x80
struct jobProvisionStartLog {
    int jobId;
    int idx;
    char *provision_reqid;      /* owned */
    int provisionFlags;
    int hasJobStartLog;
    struct jobStartLog startLog; /* all zero without hasJobStartLog */
    char *liveMigrateHost;      /* owned or NULL */
};

struct jobProvisionEndLog {
    int jobId;
    int idx;
    char *provision_reqid;      /* owned */
    int provisionFlags;
    int state;
    int numExecHosts;
    char **execHosts;           /* owned, expanded */
    int numHosts;
    char **hosts;               /* owned, expanded */
    char *liveMigrateHost;      /* owned or NULL */
};

/* ATTR_CREATE and ATTR_DELETE: host attributes created or deleted by a
 * user on hosts (the host names are never compressed). */
struct attrInfoEntry {
    char *user;                 /* owned */
    int attrNum;
    char **attrs;               /* owned */
    int hostNum;
    char **hosts;               /* owned */
    int createTime;             /* ATTR_CREATE: the line's event time; not written */
    char *desc;                 /* owned */
};

/* ATTR_INFO is an attribute as the attribute query returns it. */
struct attrUserHostInfo {
    char *creator;
    char *desc;
    int hostNum;
    char **hosts;
};

struct attrInfo {
    char *attrName;
    time_t ttl;
    int uNum;
    struct attrUserHostInfo *uHostInfos;
};

/* The fan-out of a parallel job: per task, the CPUs it is bound to, its
 * NUMA node and memory policy and its thread factors, and key/value
 * pairs such as the per-task GPU lists. */
struct taskAffSpec {
    int memBindPolicy;          /* 0 none, 1 local only, 2 local preferred */
    int numaId;
    int threadFactor1;
    int threadFactor2;          /* factor1 * factor2: the default thread count */
    int numCpus;
    unsigned short *cpuIds;     /* owned */
};

struct fanoutInfo {
    int numTaskAffSpec;
    struct taskAffSpec *taskAffSpecs; /* owned */
    int value;
    int numKvs;
    struct keyVal *kvs;         /* owned */
};

/* One host's fan-out; numKvs and kvs sit where fanoutInfo has them. */
struct fanoutHostSpec {
    char *hostName;             /* owned */
    int numTaskAffSpec;
    struct taskAffSpec *taskAffSpecs; /* owned */
    int numKvs;
    struct keyVal *kvs;         /* owned */
};

/* The job number in the low 32 bits, the array index in the high ones;
 * -1 for no particular job. */
struct fanoutInfoReq {
    int64_t jobId;
};

/* JOB_FANOUT_INFO: the fan-out information of one host of a job. */
struct jobFanoutInfoLog {
    int reserved1;              /* neither written nor read */
    int reserved2;
    int64_t jobId;
    int timeStamp;
    struct fanoutHostSpec *hostSpec; /* owned */
    int value1;
    int value2;
    int value3;
};

/* HVD_UNREPORTED_STATUS and HVD_ASYNC_JOB_STATUS_REQ: a full status report
 * of the execution daemon, held as not yet reported or sent as an
 * asynchronous request. The host usage of an ended job is written name,
 * utime, stime, mem, swap (with its pairs in the unreported record). */
struct hvdUnreportedStatusLog {
    int jobId;
    int actPid;
    int jobPid;
    int jobPGid;
    int newStatus;
    int reason;
    int subreasons;
    struct zorRusage zorRusage;
    int execUid;
    int exitStatus;
    char *execCwd;              /* owned */
    char *execHome;             /* owned */
    char *execUsername;         /* owned */
    int msgId;
    struct jRusage runRusage;   /* pidInfo and pgid owned */
    int sigValue;
    int actStatus;
    int seq;
    int idx;
    int exitInfo;
    int numhRusage;
    struct hostRusage *hRusages; /* owned */
    int64_t maxMem;
    int64_t avgMem;
    char *outdir;               /* owned */
};

struct hvdAsyncJobStatusReqLog {
    int jobId;
    int idx;
    int reqType;
    int seqno;
    time_t timestamp;
    int actPid;
    int jobPid;
    int jobPGid;
    int newStatus;
    int reason;
    int subreasons;
    struct zorRusage zorRusage;
    int execUid;
    int exitStatus;
    char *execCwd;              /* owned */
    char *execHome;             /* owned */
    char *execUsername;         /* owned */
    int msgId;
    struct jRusage runRusage;   /* pidInfo and pgid owned */
    int sigValue;
    int actStatus;
    int seq;
    int exitInfo;
    int numhRusage;
    struct hostRusage *hRusages; /* owned, without pairs */
    int64_t maxMem;
    int64_t avgMem;
    int resizeEvent;
    char *outdir;               /* owned */
    char *additionalInfo;       /* owned */
    int extValue1;              /* from 10.1 */
    time_t extTime1;            /* from 10.1 */
};

/* The per-type records, one member per record, named after the record. */
union eventLog {
    struct jobNewLog jobNewLog;
    struct jobMod2Log jobMod2Log;
    struct jobSwitchLog jobSwitchLog;
    struct jobSwitch2Log jobSwitch2Log;
    struct jobMoveLog jobMoveLog;
    struct unfulfillLog unfulfillLog;
    struct signalLog signalLog;
    struct jobSigActLog jobSigactLog;
    struct jobForceLog jobForceLog;
    struct jobCleanLog jobCleanLog;
    struct jobRequeueLog jobRequeueLog;
    struct jobExceptionLog jobExceptionLog;
    struct chkpntLog chkpntLog;
    struct migJobLog migJobLog;
    struct jobMigTimeoutLog jobMigTimeoutLog;
    struct jobAttrSetLog jobAttrSetLog;
    struct jobExecuteLog jobExecuteLog;
    struct jobOccupyReqLog jobOccupyReqLog;
    struct jobVacatedLog jobVacatedLog;
    struct jobMsgLog jobMsgLog;
    struct jobMsgLog jobMsgAckLog;
    struct jobExternalMsgLog jobExtMsgLog;
    struct jobExternalMsgLog jobAttaDataLog;
    struct jobForwardLog jobForwardLog;
    struct jobAcceptAckLog jobAcceptackLog;
    struct statusAckLog jobStatAckLog;
    struct jobChunkLog jobChunkLog;
    struct jobAcceptLog jobAcceptLog;
    struct jobResizeNotifyStartLog jobResizeNotifyStartLog;
    struct jobResizeNotifyAcceptLog jobResizeNotifyAcceptLog;
    struct jobResizeNotifyDoneLog jobResizeNotifyDoneLog;
    struct jobResizeRequestLog jobResizeRequestLog;
    struct jobResizeReleaseLog jobResizeReleaseLog;
    struct jobResizeCancelLog jobResizeCancelLog;
    struct jobResizeLog jobResizeLog;
    struct kvdStartLog kvdStartLog;
    struct kvdDieLog kvdDieLog;
    struct queueCtrlLog queueCtrlLog;
    struct hostCtrlLog hostCtrlLog;
    struct hgHostCtrlLog eventHghostCtrlLog;
    struct host_closure_lock_id_log hclosureLockIdCtrl;
    struct hostPowerStatusLog hostPowerStatusLog;
    struct loadIndexLog loadIndexLog;
    struct calendarLog calendarLog;
    struct jgrpNewLog grpAddLog;
    struct jgrpNewLog grpModLog;
    struct jgrpCtrlLog grpCtrlLog;
    struct jgrpStatusLog grpStatusLog;
    struct logSwitchLog logSwitchLog;
    struct rsvFinishLog rsvFinishLog;
    struct cpuProfileLog cpuprofileStatusLog;
    struct jobStartLog jobStartLog;
    struct jobStatusLog jobStatusLog;
    struct jobStartAcceptLog jobStartAcceptLog;
    struct hvdJobStartAcceptLog hvdJobStartAcceptLog;
    struct jobFinishLog jobFinishLog;
    struct taskFinishLog taskFinishLog;
    struct jobProvHostLog jobProvHostLog;
    struct jobDataStageLog jobDataStageLog;
    struct hvdJobStatusLog hvdJobStatusLog;
    struct hvdAsyncJobStatusReplyLog hvdAsyncJobStatusReplyLog;
    struct jobProvisionStartLog jobProvisionStartLog;
    struct jobProvisionEndLog jobProvisionEndLog;
    struct jobFanoutInfoLog jobFanoutInfoLog;
    struct attrInfoEntry attrInfoEntry;
    struct attrInfo attrInfoLog;
    struct hvdUnreportedStatusLog hvdUnreportedStatusLog;
    struct hvdAsyncJobStatusReqLog hvdAsyncJobStatusReqLog;
};

struct eventRec {
    char version[ZUK_EVENT_VERSION_LEN];
    int type;                   /* enum eventTypeCode */
    int eventTime;
    union eventLog typeData;
};

/* Parse state of the line read last, shared with every record reader: the
 * numeric version, the start of the line (message columns count from it)
 * and the reason of the last failure, which begins with "TYPE time". */
extern float version;
extern char *p0;
extern char zukEventErrMsg[ZUK_EVENT_MSG_LEN];

/* Extension bits of the program that writes event files; bit 0x2
 * (SHORT_EVENTFILE) makes the writers compress repeated host names. */
#define EXTENSION_SHORT_EVENTFILE 0x2
extern int extensionFlags;
void setExtensionFlags(int mask);

int getEventTypeAndKind(const char *name, int *kind);
int getEventKind(int type);
float getEventLogVersionNumber(const char *text);

/* Lines held in memory, streams and buffered range readers. */
int zuk_readeventrecord(char *line, struct eventRec *logRec);
int zuk_geteventrecbyline(char *line, struct eventRec *logRec);
struct fileHandler;
struct eventRec *zuk_geteventrecordEx(FILE *fp, int *lineNum, char **rawLine);
struct eventRec *zuk_geteventrecord(FILE *fp, int *lineNum);
struct eventRec *zuk_geteventrecordEx2(struct fileHandler *fh, int *lineNum, char **rawLine);
struct eventRec *zuk_geteventrecord2(struct fileHandler *fh, int *lineNum);

/* Event files: the live zuk.events and its rotated copies zuk.events.N. */
struct elogWindow {
    char elogDir[4096];
    time_t windowStart;
    time_t windowEnd;
};

struct elogHandle {
    FILE *fp;
    char openPath[4096];
    int curFileNum;             /* 0: the live file */
    int lastFileNum;            /* newest file to read; -1: the open one is the last */
};

struct elogHandle *zuk_openelog(struct elogWindow *window, int *lineNum);
struct eventRec *zuk_getelogrec(struct elogHandle *handle, int *lineNum);
void zuk_closeelog(struct elogHandle *handle);
void countLineNum(FILE *fp, long offset, int *lineNum);
struct eventRec *zuk_geteventrec(FILE *fp, int *lineNum);
struct eventRec *zuk_geteventrec_ex(FILE *fp, int *lineNum, char *rawLine);
struct eventRec *zuk_geteventrec2(FILE *fp, int *lineNum);
struct eventRec *zuk_geteventrec_decrypt(FILE *fp, int *lineNum);

/* Writing: one whole line per record, or nothing. */
int zuk_puteventrec(FILE *fp, struct eventRec *logRec);
int zuk_puteventrecRaw(FILE *fp, void *unused, const char *line);

/* The provisioning records' readers and writers, for callers that parse
 * the header themselves: the readers take the text after the header under
 * the version the last header parse left. */
int zuk_readJobProvisionStart(char *line, struct jobProvisionStartLog *rec);
int zuk_writeJobProvisionStart(FILE *fp, struct jobProvisionStartLog *rec);
int zuk_readJobProvisionEnd(char *line, struct jobProvisionEndLog *rec);
int zuk_writeJobProvisionEnd(FILE *fp, struct jobProvisionEndLog *rec);

/* Release and deep copy of records.
 *
 * freeLogRec releases what a record owns, by its type, and clears each
 * pointer it released. Given the record that a reading function
 * (zuk_geteventrec, zuk_geteventrec_ex, zuk_geteventrecord,
 * zuk_geteventrecordEx, zuk_geteventrecord2, zuk_geteventrecordEx2,
 * zuk_geteventrecKL, zuk_geteventrecbyline, zuk_getnewjob_from_string,
 * zukGetNextJobRecFromFile, zukGetNextJobRecFromKL) returned and still
 * owns, it does nothing (but for a JOB_OCCUPY_REQ record, which it
 * releases as any other): that function's next call releases the record's
 * members all at once, and until then they stay as they were read, pointers
 * included. A record to keep is copied with cpEventRecord; the copy belongs
 * to the caller, who releases it with freeLogRec. The copy that
 * zuk_geteventrecbyline fills shares the members of the function's own
 * record and is released by nobody. */
void freeLogRec(struct eventRec *logRec);
int cpEventRecord(struct eventRec *dst, const struct eventRec *src);
/* A reservation finish record as a whole allocation of its own. */
struct eventRec *zuk_dupRsvEventRec(const struct eventRec *src);
void zuk_freeRsvEventRec(struct eventRec *rec);
char **dupStrArray(char **array, int count);
char **dupAllocSlots(char **array, int count);
char **dupResizeHosts4Slots(char **array, int count);
char **dupResizeSlots(char **array, int count);
struct hostRusage *dupHRusage(const struct hostRusage *array, int count);

/* Host lists and array ranges of the records. */
int compressHostList(int count, char **hosts, int *outCount, char ***outHosts);
int writeHostList(FILE *fp, int count, char **hosts);
int uncompressHostList(int *count, char ***hosts);
void freeHostList(int count, char **hosts);
int mallocArrayRange(struct arrayRange *range);
void freeArrayRange(struct arrayRange *range);
int copyArrayRange(struct arrayRange *dst, const struct arrayRange *src);
int writeArrayRange(FILE *fp, const struct arrayRange *range);
int readArrayRange(char *cursor, struct arrayRange *range, int *consumed);

/* Scrambled lines, as the event-log forwarding daemon writes them; the
 * plain form of the last line written stays in harvisdEventBuf. */
int zuk_puteventrec_encrypt(FILE *fp, struct eventRec *logRec);
extern char *harvisdEventBuf;

/* Following chosen jobs through the rotated files and the live file (or
 * the analytics data service when kelvaneFd is connected). Job ids are
 * 64-bit: the job id in the low word, the array index in the high one.
 * Per requested job, the local ids learned from JOB_NEW records of jobs
 * that came from another cluster; room counts the entries the array holds
 * (0: the sizeOfJobId entries a caller allocates at first). */
struct localJobIdList {
    int numJobIds;
    int64_t *jobIds;
    int room;
};
extern int sizeOfJobId;
/* 1 or more: watch for log switches while reading; 0: only between rotated
 * files; -1: not at all. */
extern int maxOpenFiles;
struct jobIdIndexReader;
struct eventRec *zukGetNextJobEvent(struct elogHandle *handle, int *lineNum, int numJobs, int64_t *jobIds,
                                    struct jobIdIndexReader *indexReader, char **clusterNames,
                                    struct localJobIdList *localJobIds, char **origClusterNames);
struct eventRec *zukGetNextJobRecFromFile(FILE *fp, int *lineNum, int numJobs, int64_t *jobIds,
                                          char **clusterNames, struct localJobIdList *localJobIds,
                                          char **origClusterNames);
/* The same records from the analytics data service's pages. */
char *getNextLineKL(int chan);
struct eventRec *zuk_geteventrecKL(int chan, int *lineNum, char *rawLine);
struct eventRec *zukGetNextJobRecFromKL(int chan, int *lineNum, int numJobs, int64_t *jobIds,
                                        char **clusterNames, struct localJobIdList *localJobIds,
                                        char **origClusterNames);

/* Accounting files: the time a file starts at (its first record's, an
 * empty file's modification time, else -1), and the request that the
 * master archive its accounting file. */
time_t zuk_getAcctFileTime(const char *path);
int zuk_archiveAcct(void);

/* The live-reconfiguration history file, one line per request the master
 * applied: version, time, user, the request, done, the results, reserved. */
struct liveConfResult {
    int object_type;
    char *identity;
    int actions;
    char *keyValues;
    char *impactedFile;
};
struct sarvelHistRec {
    char *version;
    int time;
    char *user;
    struct liveConfRequest *request;
    int numResult;
    struct liveConfResult *results;
    int done;
    char *reserved;
};
/* The next record (the caller frees it after LiC_clearLogRec), or NULL with
 * the batch error number; *msgBuf receives a new LIC_MSG_LEN buffer of the
 * messages at every call, which the caller frees. */
struct sarvelHistRec *zuk_getSarvelHistRec(FILE *fp, int *lineNum, char **msgBuf);
int readSarvelHistRecord(char *line, struct sarvelHistRec **rec, char *msgBuf);
int readLiveConfReq(char **cursor, struct liveConfRequest **req, char *msgBuf);
int readLiveConfResults(char **cursor, struct liveConfResult **results, int numResult, char *msgBuf);
/* Releases what the record holds, not the record. */
void LiC_clearLogRec(struct sarvelHistRec *rec);

/* A whole JOB_NEW or JOB_ACCEPT line into the library's record, valid
 * until the next call; NULL with the batch error number (unchanged for
 * the other types). */
struct eventRec *zuk_getnewjob_from_string(char *line);

/* [end event log] */

/* [share lists, host-name patterns, users file] */

/* A host list no pattern conversion can take. */
enum { ZUKE_BAD_REGEXP = 249 };

/* Share lists: [name, shares] pairs into parallel arrays owned by the
 * caller. defaultShareAcct is set when a list was empty. */
extern int defaultShareAcct;
int zuk_parseShares(char *list, const char *fname, int *lineNum, char ***names, int **shares,
                    const char *section, char *msgBuf, int flags);
int doUserShares_ex(struct groupInfoEnt *grp, char *list, const char *fname, int *lineNum, int options);
int doUserShares(struct groupInfoEnt *grp, char *list, int *lineNum, int options);

/* Host-name patterns: wildcards and numeric ranges as one extended regular
 * expression for the compile hook; rangeToRegex and toRegForRange answer in
 * static buffers. */
char *convertToRegExp(const char *list);
int handleRegMember(const char *list, char **positive, char **negative);
char *expandMultiplePattern(const char *pattern, int numElements);
int preprocess_reg_exp(const char *list, char **out);
int split_multi_pattern(const char *word, char **out);
int is_multi_range_condensed(const char *word);
char *adjust_reg_exp(const char *prefix, const char *range, const char *suffix);
int extract_leading_zeros(const char *range, char **newRange);
int parse_range_type(const char *range);
void split_range(const char *range, char **low, char **high);
char *rangeToRegex(int start, int end);
char *toRegForRange(int low, int high);
int supportedRegExp(const char *pattern);
char *changeHostNametoRegExp(char *name);
char *regExpHaveRange(const char *pattern, char c);
char *expandRegExpWithRange(char *group);
void fini_jobvmHostsTab(void);

/* The users file zuk.users: per-user limits, user groups and user mappings
 * between clusters. uConf is made by the first read and refilled by each. */
#define ZUK_NO_LIMIT 2147483647
#define ZUK_NO_JL_P 2147483648.0f
#define MAX_USER_EQUIVALENT 128
#define MAX_USER_MAPPING 128

struct userInfoEnt {
    char *userName;
    float jobsPerProcessor;
    int maxJobs;
    int jobCounts[7];
    int maxPendJobs;
    int maxPendSlots;
    int numPendJobs;
    int priority;
    int ngpus;
    int ngpus_excl;
    int ngpus_shared;
    int ngpus_shared_jexcl;
};

struct userEquivalentInfo {
    char *equivalentUser;
};

struct userMappingInfo {
    char *local;
    char *remote;
    char *direction;
};

struct UserConf {
    int numUgroups;
    struct groupInfoEnt *ugroups;
    int numUsers;
    struct userInfoEnt *users;
    int numUserEquivalent;
    struct userEquivalentInfo *userEquivalent;
    int numUserMapping;
    struct userMappingInfo *userMapping;
};
extern struct UserConf *uConf;

struct UserConf *zuk_readuser(struct condConf *conf, int options, struct clusterConf *clusterConf);
struct UserConf *zuk_readuser_ex(struct condConf *conf, int options, struct clusterConf *clusterConf,
                                 struct sharedConf *sharedConf);
int handleUserMem(void);
void freeWorkUser(int deep);
void freeUConf(struct UserConf *conf, int deep);
void initUserInfo(struct userInfoEnt *user);
void initUserEquivalentInfo(struct userEquivalentInfo *equiv);
void initUserMappingInfo(struct userMappingInfo *map);
void freeUserInfo(struct userInfoEnt *user);
void freeUserInfo_(struct userInfoEnt *user);
void freeUserEquivalentInfo(struct userEquivalentInfo *equiv);
void freeUserMappingInfo(struct userMappingInfo *map);
int do_Users(struct condConf *conf, const char *fname, int *lineNum, int options);
int addUser(const char *name, int maxJobs, float jobsPerProcessor, int maxPendJobs, int maxPendSlots,
            const char *fname, int override, int priority);
struct userInfoEnt *getUserData(const char *name);

/* User mappings of the UserMap section. */
int do_UserMapping(struct condConf *conf, const char *fname, int *lineNum, int options);
int checkUMapUserEntry(char **value, const char *fname, int *lineNum, int checkUser, int allowAll,
                       int needCluster);
struct userMappingInfo *addUserMapping(const char *local, const char *remote, const char *direction);
char *findCluster(const char *name);

/* Word buffers and list checks of the queue reader. */
int isInList(const char *list, const char *word);
char *putIntoList(char **list, int *size, const char *word, const char *listText);
char *stripStrDup(const char *text);
void resetUConf(struct UserConf *conf);
int isPreemptionKeyword(const char *value, const char *at, int len);
int checkForQueuePreference(char *name);
int checkAllOthers(const char *word, int *othersSeen);
int isInHpart(const char *name, struct hostPartInfoEnt *part);

/* The queue reader's queue table (grown 5, then doubled) and host
 * partitions; a table entry owns what its record points to. */
int addQueue(struct queueInfoEnt *queue);
int copyPreemptionQueues(char *text, char **out, struct queueInfoEnt *queue, int preemptive);
struct queueInfoEnt *zuk_getQueueData(const char *name);
void freeHostPartInfo(struct hostPartInfoEnt *part);
int addHpart(struct hostPartInfoEnt *part, const char *fname, int lineNum);

/* The queue file reader: one queueInfoEnt per accepted Queue section, in
 * file order. qConf is made by the first read and refilled by every read;
 * its records share their texts and arrays with the reader's queue table. */
struct queueConf {
    int numQueues;
    struct queueInfoEnt *queueInfo;
};
extern struct queueConf *qConf;

/* NQS destinations the embedding program allows, and those accepted so far
 * (never reset by the reader). */
extern int maxNqsQueues;
extern int numNqsQueues;

struct queueConf *zuk_readqueue(struct condConf *conf, struct zoInfo *info, int options,
                                struct sharedConf *sharedConf, struct clusterConf *clusterConf);
int do_Queues(struct condConf *conf, const char *fname, int *lineNum, struct zoInfo *info, int options);
int setDefaultHost(struct zoInfo *info);
void freeQConf(struct queueConf *conf, int deep);
void freeWorkQueue(int deep);
void initQueueInfo(struct queueInfoEnt *queue);
void freeQueueInfo(struct queueInfoEnt *queue);
int checkPreemptQueues(struct queueInfoEnt *queue);
void update_qConfAdmins(const char *queueName, char *admins);

/* [end share lists, host-name patterns, users file] */

/* [live reconfiguration, host attributes, job affinity and resource limits] */

/* One live-reconfiguration request (request code 136). */
#define ZUK_LIVE_CONF_REQ 136
/* struct liveConfRequest, the action and object-type codes: zo.h, where the
 * engine of the base library reads them too. */

/* Several live-reconfiguration requests in one message (request code 137). */
#define ZUK_LIVE_CONF_PACK_REQ 137
struct liveConfPackRequest {
    int numRequests;
    struct liveConfRequest *requests;
};

/* Daemon answers to a live-reconfiguration request. */
enum {
    ZUKE_SLA_NOT_EXIST = 220,
    ZUKE_LIVECONF_PARTIAL = 430,
    ZUKE_LIVECONF_EMPTY = 432,
    ZUKE_LIVECONF_RESTARTING = 453,
    ZUKE_SLA_FIRST = 815, ZUKE_SLA_LAST = 828
};

/* Sending: the number of messages (0 when applied), -1 on failure; *msg
 * receives a heap text of messages joined by "; ", duplicates merged. */
int zuk_liveconfig(struct liveConfRequest *req, char **msg);
int zuk_liveconfigPack(struct liveConfPackRequest *pack, char **msg);
void LiC_setRetErrCode(struct keymap *keyList, const char *msg);
int LiC_succeedPartiallyOrTotally(const char *msg);
void LiC_setInvokeLevel(int level);
int LiC_getInvokeLevel(void);
int LiC_isDelUGReq(const struct liveConfRequest *req);
int LiC_isDelHostReq(const struct liveConfRequest *req);
int LiC_isDelSLAReq(const struct liveConfRequest *req);
int LiC_isConfirmNeededReq(const struct liveConfRequest *req);
struct liveConfRequest *LiC_clearLiveConfReq(struct liveConfRequest *req);

/* Vocabulary and the actions each object type supports. */
const char *LiC_dumpObjectType(int objectType);
const char *LiC_dumpActions(int action, int objectType);
int LiC_getObjectActions(int objectType, int action);
int LiC_checkObjectActions(struct liveConfRequest *req, char *msgBuf);
void LiC_dump_liveconfigReq(struct liveConfRequest *req);
char *LiC_generateOperationTableString(const char *prefix);
void LiC_strcatActionsPerObject(int objectType, const char *prefix, char **text);

/* Copies and releases; key lists are keymap rows whose position holds the
 * value-type flags, ended by a row without a key. */
struct keymap *LiC_copyKeyList(const struct keymap *keyList, int rows);
void LiC_freeKeyList(struct keymap *keyList);
void LiC_freeVal4KeyList(struct keymap *keyList);
struct liveConfRequest *LiC_copyLiveConfReq(const struct liveConfRequest *req);
void LiC_freeupLiveConfReq(struct liveConfRequest *req);
void LiC_freeLiveConfReq(struct liveConfRequest *req);
void LiC_mySleep(float seconds);

/* One message of a reply text: its format with "<%s>" for each of up to
 * three bracketed arguments. */
typedef struct outputMsg {
    struct listEntry *forw, *back;
    int formatLen;
    char *format;
    char *args[3];
    int mergedPos;     /* 0, or the argument (from 1) whose values were joined */
} outputMsg;
void LiC_mergeDupMsgs(char *msgStr);
int LiC_msgStr2msgList(const char *msgStr, listHeader **list);
void LiC_msgList2msgStr(listHeader *list, char *msgStr);
int LiC_dupMsgCmp(listEntry *entry, void *subject, int hint);
int LiC_sortMsgCmp(const void *a, const void *b);
void LiC_freeupOutputMsg(outputMsg *msg);
void LiC_destoryMsgList(listEntry *entry);

/* Keys of each object type, which action may carry which key, and the
 * check that ties them to an object type. */
typedef int LiC_keyActions[8];
typedef int (*LiC_checkFunc)(struct liveConfRequest *req, struct keymap *keyList, char *msgBuf, int strict);
struct LiC_checkParseEntry {
    struct keymap *(*initKeyList)(void);
    const LiC_keyActions *(*initMatrix)(int *rows);
    LiC_checkFunc check;
};
struct keymap *LiC_init_user_keylist(void);
struct keymap *LiC_init_usergroup_keylist(void);
struct keymap *LiC_init_host_keylist(void);
struct keymap *LiC_init_hostgroup_keylist(void);
struct keymap *LiC_init_queue_keylist(void);
struct keymap *LiC_init_limit_keylist(void);
struct keymap *LiC_init_guarpool_keylist(void);
struct keymap *LiC_init_serviceclass_keylist(void);
struct keymap *LiC_init_sla_keylist(void);
struct keymap *LiC_init_AdvRsv_keylist(void);
struct keymap *LiC_init_ARPolicy_keylist(void);
struct keymap *LiC_init_hp_keylist(void);
struct keymap *LiC_init_computeunit_keylist(void);
const LiC_keyActions *LiC_init_user_key_action_matrix(int *rows);
const LiC_keyActions *LiC_init_usergroup_key_action_matrix(int *rows);
const LiC_keyActions *LiC_init_host_key_action_matrix(int *rows);
const LiC_keyActions *LiC_init_hostgroup_key_action_matrix(int *rows);
const LiC_keyActions *LiC_init_queue_key_action_matrix(int *rows);
const LiC_keyActions *LiC_init_limit_key_action_matrix(int *rows);
const LiC_keyActions *LiC_init_guarpool_key_action_matrix(int *rows);
const LiC_keyActions *LiC_init_serviceclass_key_action_matrix(int *rows);
const struct LiC_checkParseEntry *LiC_initCheckParseFuncs(void);
int LiC_checkKeywordsActions(const LiC_keyActions *matrix, int rows, struct keymap *keyList,
                             struct liveConfRequest *req, char *msgBuf);
int LiC_isDefinedKey(struct keymap *keyList, const char *key);
struct keymap *LiC_resetAKey(struct keymap *keyList, int row);

/* Reading and checking a request's KEY=value string. */
int LiC_checkIdentity(struct liveConfRequest *req, char *msgBuf);
int LiC_parseCheckKeyValues(struct liveConfRequest *req, struct keymap **keyList, int strict, char *msgBuf);
int LiC_readKeyValueString(struct keymap *keyList, const char *keyValue, char *msgBuf);
void LiC_preHandleingKeyVaules(struct keymap *keyList, struct liveConfRequest *req);

/* One key's value against the value language: 1 valid, 0 not, -1 none. */
int LiC_checkValue(struct keymap *keyList, int row, struct liveConfRequest *req, char *msgBuf);
int LiC_initChecking(struct keymap *keyList, int row);
int LiC_checkMatchedValType(void);
char *LiC_checkDupItems(void);
int LiC_checkDefaultWithOthers(void);
void LiC_checkValue4Actions(struct liveConfRequest *req, struct keymap *keyList, int row, char *msgBuf);
void LiC_checkValue4KeyObj(struct liveConfRequest *req, struct keymap *keyList, int row, char *msgBuf);

/* Object checks, and the fair-share helpers the queue reader shares. */
int LiC_parseCheckKeyValues4User(struct liveConfRequest *req, struct keymap *keyList, char *msgBuf, int strict);
int LiC_parseCheckKeyValues4UserGrp(struct liveConfRequest *req, struct keymap *keyList, char *msgBuf, int strict);
int LiC_parseCheckKeyValues4Host(struct liveConfRequest *req, struct keymap *keyList, char *msgBuf, int strict);
int LiC_parseCheckKeyValues4HostGrp(struct liveConfRequest *req, struct keymap *keyList, char *msgBuf, int strict);
int LiC_parseCheckKeyValues4Queue(struct liveConfRequest *req, struct keymap *keyList, char *msgBuf, int strict);
int LiC_parseCheckKeyValues4Limit(struct liveConfRequest *req, struct keymap *keyList, char *msgBuf, int strict);
int LiC_parseCheckKeyValues4GuarPool(struct liveConfRequest *req, struct keymap *keyList, char *msgBuf, int strict);
int LiC_parseCheckKeyValues4ServiceClass(struct liveConfRequest *req, struct keymap *keyList, char *msgBuf,
                                         int strict);
int LiC_checkULimits(struct keymap *keyList, char *msgBuf);
int LiC_checkQLimits(struct keymap *keyList, char *msgBuf);
int LiC_checkHostBaseParams(struct keymap *keyList, char *msgBuf);
int LiC_checkHostBatchParams(struct keymap *keyList, char *msgBuf);
int LiC_checkLoadThreshold(struct keymap *keyList, int row, double lower, double upper, char *msgBuf);
int LiC_checkHLimits(struct keymap *keyList, char *msgBuf);
int LiC_checkHostGroupMember(struct liveConfRequest *req, struct keymap *keyList, char *msgBuf);
int LiC_checkGuarPoolName(const char *name);
struct guarConsumer *LiC_checkGuarPoolDistribution(struct keymap *keyList, char *msgBuf, int *count);
int LiC_trimQueueFairShare(char **text);
int LiC_checkQueueFairShare(const char *text, char *msgBuf, int *code);
int LiC_checkUGnameValid(const char *name, char *msgBuf);

struct simStatusReply {
    int status;
    time_t startTime;
    time_t currentTime;
};

/* Host attributes: create, delete (request code 233) and list (234). */
/* Batch error numbers of the attribute requests and their reply codes. */
enum {
    ZUKE_PERMISSION = 17,
    ZUKE_BAD_HOST_NAME = 238,
    ZUKE_BAD_ATTR_NAME = 850,
    ZUKE_ATTR_BAD_HOST = 852,
    ZUKE_ATTR_EXISTS = 853,
    ZUKE_ATTR_NOT_FOUND = 855,
    ZUKE_ATTR_NOT_ON_HOST = 856
};
#define ZUK_ATTR_REQ 233
#define ZUK_ATTR_INFO 234
#define ATTR_ACTION_CREATE 0
#define ATTR_ACTION_DELETE 1
#define ATTR_ACTION_SHOW 2
#define ATTR_MSG_LEN 4096
#define ATTR_NAME_LEN 40
#define ATTR_HOST_NAME_LEN 1025
#define ATTR_DESC_LEN 512

struct attrInfoReq {
    int action;
    int attrNum;
    char **attrs;
    int hostNum;
    char **hosts;
    char *user;
    char *desc;
};

struct attrErrReply {
    char *attrName;
    char *hostName;
};

struct attrInfoReply {
    int attrNum;
    struct attrInfo *attrInfos;
};

/* Daemon-side records, only released here. */
struct attrInfoKvd {
    void *owner;
    int num;
    hTab *users;      /* entry data: struct attrUserKvd */
};

struct attrUserKvd {
    char *name;
    hTab *hosts;      /* reference table: data owned elsewhere */
};

int zuk_attrReq(struct attrInfoReq *req, char **msg);
int zuk_attrInfo(struct attrInfoReq *req, struct attrInfoReply **reply);
const char *getActionName(int action);
int trimSpaces(char **text);
void freeAttrInfoReqFields(struct attrInfoReq *req);
void freeAttrInfoReq(struct attrInfoReq **req);
void freeAttrErrReplyFields(struct attrErrReply *reply);
void freeAttrErrReply(struct attrErrReply **reply);
void freeAttrInfoReplyFields(struct attrInfoReply *reply);
void freeAttrInfoReply(struct attrInfoReply **reply);
void freeAttrInfoFields(struct attrInfo *info);
void freeAttrInfo(struct attrInfo **info);
void freeAttrUserHostInfoFields(struct attrUserHostInfo *info);
void freeAttrUserHostInfo(struct attrUserHostInfo **info);
void freeAttrInfoKvdFields(struct attrInfoKvd *kvd);
void freeAttrInfoKvd(struct attrInfoKvd **kvd);
void freeHostAttrInfoFields(struct hostAttrInfo *info);
void freeHostAttrInfo(struct hostAttrInfo **info);
void freeAttrUserKvdFields(struct attrUserKvd *user);
void freeAttrUserKvd(struct attrUserKvd **user);
void freeAttrUserKvd4HData(void *data);

/* Job affinity requirements. */
#define JOBAFF_ATTRIBUTE 0
#define JOBAFF_SAMEHOST 1
#define JOBAFF_SAMECU 2
#define JOBAFF_PREFER_NONE 1
#define JOBAFF_PREFER_HASH 2
#define JOBAFF_PREFER_NOT 4
#define JOBAFF_PREFER_TILDE 8
#define JOBAFF_STRICT 0x1
#define JOBAFF_KEEP 0x2
#define JOBAFF_DUMP_PREFERRED 0x1
#define JOBAFF_DUMP_PLAIN 0x2
#define JOBAFF_SYNTAX_ERR (-1)
#define JOBAFF_NO_MEM (-5)
#define JOBAFF_UNKNOWN_KIND (-10)

struct attrReq {
    int numAttrs;
    char **names;
    int *preferTypes;
};

struct sameHReq {
    int64_t jobId;
    int preferType;
};

struct jobAffReq {
    int type;
    void *req;
};

int parseJobAff(const char *text, struct jobAffReq **req, int flags);
int checkAttrReqType(char *text, int flags);
int parseAttrs(char *text, void **sub, int kind, int flags);
int parseSameHostOrCu(char *text, void **sub, int kind, int flags);
int isValidAttr(const char *name);
int isValidJobId(char *text);
int getPreferType(char c);
const char *preferType2ch(int type);
void freeupJobAffReq(struct jobAffReq *req);
void freeupAttrReq(struct attrReq *req);
void freeupSameHReq(struct sameHReq *req);
char *dumpJobAffReq(const struct jobAffReq *req, int select);
void setJobaffReqSynErrMsg(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
char *getJobaffReqSynErrMsg(void);

/* Resource limits: the limit query, the configuration table, the usage
 * tables and the whole limit replies. */
#define LIMIT_RSRC_BOOL 0
#define LIMIT_RSRC_FLOAT 1
#define LIMIT_RSRC_STRING 2

struct limitConsumer {
    int type;
    char *name;
};

struct limitInfoReq {
    char *name;
    int consumerC;
    struct limitConsumer *consumerV;
};

struct Limit_RL_ConsRef {
    int numNames;
    char **names;
    char *extra;
};

struct Limit_ExtraInfo {
    int numkvs;
    struct keyVal *kvs;
};

struct Limit_RL_Reference {
    int numLimits;                   /* N */
    int numCons;                     /* M */
    int numRsrc;                     /* R */
    char **consNames;                /* M */
    char **rsrcNames;                /* R */
    struct Limit_RL_ConsRef **cells; /* N rows of M */
    float **values;                  /* N rows of R */
    char **firstStrs;                /* N */
    char **secondStrs;               /* N */
    struct Limit_ExtraInfo *extra;   /* N, with header flag LIMIT_HDR_EXTRA_INFO */
};

struct Limit_RsrcInfo {
    char *name;
    int number;
    int type;                        /* LIMIT_RSRC_* */
    union {
        int boolean;
        float real;
        char *text;
    } value;
};

struct Limit_RL_ResourceSet {
    int num;
    struct Limit_RsrcInfo *rsrcs;
};

struct Limit_RL_RsrcUsageItem {
    char *name;
    struct Limit_RL_ResourceSet *rsrcSet;
};

struct Limit_RL_RsrcUsage {
    int num;
    struct Limit_RL_RsrcUsageItem *items;
    int trailer;
};

struct Limit_RL_Info {
    int code;
    struct Limit_RL_Reference ref;
    struct Limit_RL_RsrcUsage usage;
    struct groupInfoReply firstGroups;
    struct groupInfoReply secondGroups;
    struct zoInfo zoInfo;
};

struct Limit_RL_Info_List {
    int num;
    char **names;
    struct Limit_RL_Info **infos;
};

struct globalLimitInfoReply {
    struct Limit_RL_Reference ref;
    struct Limit_RL_RsrcUsage usage;
    int num;
    char **names;
    struct Limit_RL_RsrcUsage *usages;
};

/* [guaranteed resource pools] */

/* Slot and memory figures of a pool host, a consumer and a pool; each
 * travels in the self-described form. */
struct extHostInfo {
    int totalSlot, totalMem, totalPkg;
    int availSlot, availMem, availPkg;
    int ownerSlotUse, ownerMemUse;
    int otherSlotUse, otherMemUse;
    int loanSlotUse, loanMemUse;
};
struct extConInfo {
    int slotUse, memUse, usedInOwnerPool, slotUseInOwnerPool, memUseInOwnerPool, memLoanUse, slotsLoanUse;
};
struct extrainfo_gpoolent {
    char *admins;
    int memPerPackage, slotsPerPackage, availSlots, availMem, totalSlots, totalMem, totalUsedSlots, totalUsedMem;
    int slotsUsedByOwner, memUsedByOwner, loanUse, slotsUsedByLoaning, memUsedByLoaning;
};

/* A consumer of a pool (a service class); conInts[2], [3] and [4] are its
 * guarantee figures, the pair "allochosts" names its allocated hosts. */
struct guarConsumer {
    char *name;
    int conInts[5];
    int numkvs;
    struct keyVal *kvs;
    struct extConInfo extCon;
};
struct guarHost {
    char *name;
    int hostInts[5];
    struct extHostInfo extHost;
};
struct guaranteedResourcePoolEnt {
    char *name;
    char *poolText2;
    int poolKind;
    char *poolText3;
    int poolInts[6];
    int numConsumers;
    struct guarConsumer *consumers;
    char *poolText4, *poolText5;
    int numList1;
    char **list1;
    int poolInt2, poolInt3;
    int numList2;
    char **list2;
    int numHosts;
    struct guarHost *hosts;
    int numList3;
    char **list3;
    int *list3Ints;
    int poolInt4;
    struct extrainfo_gpoolent extraInfo;
};
struct guaranteedResourcePoolInfoReq {
    int numPools;
    char **poolNames;
    char *reqText;   /* never NULL when sent; "" for none */
};
struct guaranteedResourcePoolInfoReply {
    int numPools;
    struct guaranteedResourcePoolEnt *pools;
};

int zuk_guaranteedResourcePoolInfo(struct guaranteedResourcePoolInfoReq *req,
                                   struct guaranteedResourcePoolEnt **pools, int *numPools);
void zuk_freeGuaranteedResourcePoolEntArray(struct guaranteedResourcePoolEnt *pools, int count);
void zuk_free_extrainfo_gpoolent(struct extrainfo_gpoolent *extra);

/* [end guaranteed resource pools] */

/* The header of the request a daemon is answering; reply encoders read
 * its version. A plain client leaves it zero. */
extern ZORHeader clientReqHdr;

/* [end live reconfiguration, host attributes, job affinity and resource limits] */

#endif /* ZUK_H */
