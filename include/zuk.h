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
    ZUKE_QW_NO_MASTER = 381,
    ZUKE_JWD_CLUSTER = 607,
    ZUKE_QUERY_LIMIT2 = 628,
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

#define SUBMIT_EXT_HARD_MEMLIMIT 1090   /* "Y": memory limit is a hard limit */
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
    int numHosts;       /* a second host list the text form does not carry */
    char **hosts;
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

/* One reference entry of a job's detailed pending reasons. */
struct reasonRefEntry {
    int *refs;
    int numRefs;
    int code1;
    int code2;
    int code3;
};

struct pendingReasonInfo {
    int numReasonRefs;
    struct reasonRefEntry *reasonRefs;
    int pendVal1;
    int pendVal2;
    int pendVal3;
    int pendVal4;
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
};

struct groupInfoReply {
    int numGroups;
    struct groupInfoEnt *groups;
};

struct optRmRsvRequest {
    int options;
};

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

struct packSubmitKvdReply {
    int numReplies;
    struct submitKvdReply *replies;
    int *errors;
};

extern int kvdClientHdrVersion;   /* the master daemon's version; -1 unknown */
extern int caller_is_daemon;

/* [end batch job codec records] */

/* [job query services] */

/* "%d" or "%d[%d]" of a job id, in a buffer the next call overwrites. */
char *zuk_jobid2str(int64_t jobId);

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

/* [pending and suspending reason texts] */

/* Load-index names that the reason texts quote, by index. */
struct loadIndexLog {
    int nIdx;
    char **name;
};

char *zuk_pendreason(int numReasons, int *rsTb, struct jobInfoHead *jInfoH, struct loadIndexLog *ld,
                     int clusterId);
char *zuk_suspreason_ex(int reasons, int subreasons, const char *detailReason, struct loadIndexLog *ld);
char *zuk_suspreason(int reasons, int subreasons, struct loadIndexLog *ld);

/* [end pending and suspending reason texts] */

#endif /* ZUK_H */
