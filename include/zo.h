/* The base client library: runtime helpers, configuration environment,
 * host naming, messaging layer and the load-information client.
 * Every public zo_ function, the shared records, zoerrno and the
 * constants of the base library are declared here. */
#ifndef ZO_H
#define ZO_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdarg.h>
#include <time.h>
#include <sys/types.h>
#include <syslog.h>
#include <signal.h>

/* ---- Error numbers (zoerrno) ------------------------------------------ */

extern int zoerrno;

enum zoErrorCode {
    ZOE_NO_ERR = 0,
    ZOE_BAD_XDR = 1,
    ZOE_MSG_SYS = 2,
    ZOE_BAD_ARGS = 3,
    ZOE_MASTR_UNKNW = 4,
    ZOE_VORN_DOWN = 5,
    ZOE_PROTOC_VORN = 6,
    ZOE_SOCK_SYS = 7,
    ZOE_ACCEPT_SYS = 8,
    ZOE_BAD_TASKF = 9,
    ZOE_NO_HOST = 10,
    ZOE_NO_ELHOST = 11,
    ZOE_TIME_OUT = 12,
    ZOE_NIOS_DOWN = 13,
    ZOE_VORN_DENIED = 14,
    ZOE_VORN_IGNORE = 15,
    ZOE_BAD_HOST = 16,
    ZOE_LOCKED = 17,
    ZOE_NOT_LOCKED = 18,
    ZOE_BAD_MODEL = 19,
    ZOE_SIG_SYS = 20,
    ZOE_BAD_RESREQ = 21,
    ZOE_NO_RCHILD = 22,
    ZOE_NO_MEM = 23,
    ZOE_NO_CONFFILE = 24,
    ZOE_BAD_ENV = 25,
    ZOE_VORN_NOT_REG = 26,
    ZOE_SORV_NOT_REG = 27,
    ZOE_SORV_TOOMANY = 28,
    ZOE_BADUSER = 29,
    ZOE_ROOTUSER = 30,
    ZOE_PERMISSION = 31,
    ZOE_BAD_OPCODE = 32,
    ZOE_PROTOC_SORV = 33,
    ZOE_SORV_CALLBACK = 34,
    ZOE_SORV_NOMEM = 35,
    ZOE_SORV_FATAL = 36,
    ZOE_SORV_PTY = 37,
    ZOE_SORV_SOCKP = 38,
    ZOE_SORV_FORK = 39,
    ZOE_NOMORE_SOCK = 40,
    ZOE_WDIR = 41,
    ZOE_LOSTCON = 42,
    ZOE_NO_SUCH_RCHILD = 43,
    ZOE_SORV_PERM = 44,
    ZOE_PTYMODE = 45,
    ZOE_BAD_HOSTNAME = 46,
    ZOE_NIOS_PROT = 47,
    ZOE_WAIT_SYS = 48,
    ZOE_SETPARAM = 49,
    ZOE_RPIDLISTLEN = 50,
    ZOE_BAD_CLUSTER = 51,
    ZOE_RES_VERSION = 52,
    ZOE_EXECV_SYS = 53,
    ZOE_NO_DIR = 54,
    ZOE_DIR_ACCESS = 55,
    ZOE_BAD_SERVID = 56,
    ZOE_NLSF_HOST = 57,
    ZOE_UNKWN_RESNAME = 58,
    ZOE_UNKWN_RESVALUE = 59,
    ZOE_TASKEXIST = 60,
    ZOE_BAD_TID = 61,
    ZOE_TOOMANYTASK = 62,
    ZOE_LIMIT_SYS = 63,
    ZOE_BAD_NAMELIST = 64,
    ZOE_RESERVED_65 = 65,
    ZOE_VORN_NOMEM = 66,
    ZOE_NIO_INIT = 67,
    ZOE_CONF_SYNTAX = 68,
    ZOE_FILE_SYS = 69,
    ZOE_CONN_SYS = 70,
    ZOE_SELECT_SYS = 71,
    ZOE_EOF = 72,
    ZOE_ACCT_FORMAT = 73,
    ZOE_BAD_TIME = 74,
    ZOE_FORK = 75,
    ZOE_PIPE = 76,
    ZOE_ESUB = 77,
    ZOE_DCE_EXEC = 78,
    ZOE_EAUTH = 79,
    ZOE_NO_FILE = 80,
    ZOE_NO_CHAN = 81,
    ZOE_BAD_CHAN = 82,
    ZOE_INTERNAL = 83,
    ZOE_PROTOCOL = 84,
    ZOE_THRD_SYS = 85,
    ZOE_MISC_SYS = 86,
    ZOE_LOGON_FAIL = 87,
    ZOE_RES_RUSAGE = 88,
    ZOE_NO_RESOURCE = 89,
    ZOE_BAD_RESOURCE = 90,
    ZOE_RES_PARENT = 91,
    ZOE_NO_PASSWD = 92,
    ZOE_SUDOERS_CONF = 93,
    ZOE_SUDOERS_ROOT = 94,
    ZOE_I18N_SETLC = 95,
    ZOE_I18N_CATOPEN = 96,
    ZOE_I18N_NOMEM = 97,
    ZOE_NO_MEMORY = 98,
    ZOE_REGISTRY_SYS = 99,
    ZOE_FILE_CLOSE = 100,
    ZOE_VORNCONF_NOTREADY = 101,
    ZOE_MASTER_VORN_DOWN = 102,
    ZOE_MLS_INVALID = 103,
    ZOE_MLS_CLEARANCE = 104,
    ZOE_MLS_RHOST = 105,
    ZOE_MLS_DOMINATE = 106,
    ZOE_NO_LICENSE = 107,
    ZOE_HOST_UNREACH = 108,
    ZOE_SERVER_HOSTS_CONF = 109,
    ZOE_TS_SESSION = 110,
    ZOE_ADDHOST_DENIED = 111,
    ZOE_RESERVED_112 = 112,
    ZOE_NO_VOQCONF = 113,
    ZOE_BAD_VOQENV = 114,
    ZOE_VOQCONF_SYNTAX = 115,
    ZOE_VOQ_MASTER_LIST = 116,
    ZOE_NS_LOOKUP = 117,
    ZOE_BAD_PASSWD = 118,
    ZOE_NO_PWD_USER = 119,
    ZOE_NOT_WINHOST = 120,
    ZOE_NOT_MASTERCAND = 121,
    ZOE_HOST_PERM = 122,
    ZOE_UNRESOLVABLE_HOST = 123,
    ZOE_RES_NOT_CONSUMABLE = 124,
    ZOE_HOST_EXITING = 125,
    ZOE_BAD_STRING = 126,
    ZOE_LIVECONF_PERSIST = 127,
    ZOE_LIVECONF_FAIL = 128,
    ZOE_BAD_HOSTTYPE = 129,
    ZOE_RESERVED_130 = 130,
    ZOE_RESERVED_131 = 131,
    ZOE_SLOTS_IN_RUSAGE = 132,
    ZOE_INVALID_EXCLAMATION_MARK = 133,
    ZOE_INVALID_MASTERHOSTS_NUMBER = 134,
    ZOE_CONTAINER_REMOVE = 135,
    ZOE_EMPTY_136 = 136,
    ZOE_HOST_REGISTERED = 137,
    ZOE_HOST_REGISTER_FAIL = 138,
    ZOE_CONDHOST_OPEN_BRACKET = 139,
    ZOE_CONDHOST_END_INDEX = 140,
    ZOE_CONDHOST_COMMA = 141,
    ZOE_CONDHOST_SPEC = 142,
    ZOE_CONDHOST_START_GT_END = 143,
    ZOE_CONDHOST_DIGITS = 144,
    ZOE_CONDHOST_END_DIGITS = 145,
    ZOE_CONDHOST_PREFIX = 146,
    ZOE_CONDHOST_INDEX = 147,
    ZOE_ASKED_HOSTS = 148,
    ZOE_NO_SPACE = 149,
    ZOE_NO_GPU_TOPOLOGY = 150,
    ZOE_CPU_BINDING = 151,
    ZOE_CODE_152 = 152,
    ZOE_CODE_153 = 153,
    ZOE_NERR = 154
};

/* ---- Log levels and classes ---------------------------------------------
 * Levels 0 to 7 are the system log's own priorities (from <syslog.h>). */
#define LOG_DEBUG1 8
#define LOG_DEBUG2 9
#define LOG_DEBUG3 10

extern int logclass;       /* class bit mask */
extern int logmask;        /* level mask of the log output */

#define LC_SCHED      0x00000001
#define LC_EXEC       0x00000002
#define LC_TRACE      0x00000004
#define LC_COMM       0x00000008
#define LC_XDR        0x00000010
#define LC_CHKPNT     0x00000020
#define LC_FILE       0x00000080
#define LC_AFS        0x00000100
#define LC_AUTH       0x00000200
#define LC_HANG       0x00000400
#define LC_MULTI      0x00000800
#define LC_SIGNAL     0x00001000
#define LC_DCE        0x00002000
#define LC_FOSK       0x00004000
#define LC_MEMORY     0x00004000
#define LC_SYS        0x00008000
#define LC_JLIMIT     0x00010000
#define LC_FAIR       0x00020000
#define LC_PREEMPT    0x00040000
#define LC_PEND       0x00080000
#define LC_SULNARD    0x00100000
#define LC_LOADINDX   0x00200000
#define LC_RESOURCE   0x00200000
#define LC_JGRP       0x00400000
#define LC_JARRAY     0x00800000
#define LC_MPI        0x01000000
#define LC_VARSK      0x02000000
#define LC_M_LOG      0x04000000
#define LC_RESREQ     0x04000000
#define LC_PERFM      0x08000000
#define LC_HARVIS     0x10000000
#define LC_ADVRSV     0x10000000
#define LC_HPC        0x20000000
#define LC_DREVANIX   0x40000000
#define LC_XDRVERSION ((int)0x80000000u)

/* ---- Log output ---------------------------------------------------------- */

/* The format may hold "%M" (text of zoerrno), "%m" or "%k" (text of errno),
 * expanded before printf runs. The printf check stays on to catch argument
 * mismatches; a format with "%M" or "%k" is passed through a named constant
 * (static const char fmt[] = "...%M") so the checker does not reject it. */
void zo_syslog(int level, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

/* ---- Sections filled by the areas of the library, in building order. ---- */

/* [text primitives: numbers, strings, character sets, dates, scanners,
 *  line readers, thread wrappers, OS abstraction] */

/* Range conversions: each answers its marker for text that is not a
 * number strictly between the two bounds (note: upper bound first). */
#define ZO_ATOI_MARKER   2147483647
#define ZO_ATOLL_MARKER  INT64_MAX
int64_t mystrtoll(const char *s, char **end, int base);
int my_atoi(const char *s, int upper, int lower);
int64_t my_atoll(const char *s, int64_t upper, int64_t lower);
float my_atof(const char *s, float upper, float lower);
float my_strtopf(const char *s);
double my_strtodf(const char *s);

/* Bounded string and memory operations. */
char *upperStr(const char *src, char *dst);
char *mystrncpy(char *dst, const char *src, size_t n);
int sstrncpy(char *dst, const char *src, size_t n);
int ssnprintf(char *buf, size_t n, const char *fmt, ...) __attribute__((format(printf, 3, 4)));
ssize_t sstrnlen(const char *s, size_t n);
int snprintfcat(char *buf, size_t n, const char *fmt, ...) __attribute__((format(printf, 3, 4)));
int zo_strcat(char *buf, size_t n, const char *src);
char *zo_appendstring(char *s, const char *add);
int repeatedName(const char *name, const char *const *array, int n);
int indexof(const char *const *array, int n, const char *name);
int in_array(const char *name, const char *const *array, int n);
int startswith(const char *s, const char *prefix);
int endswith(const char *s, const char *suffix);
void *myrealloc(void *p, size_t n);
void *safe_calloc(size_t count, size_t size);
void setZero(int64_t from, int64_t to, char *buf);
void freeObjectArray(int n, void **array, size_t size, void (*freeFn)(void *));
int dumpmallinfo(int a, int b);

/* Message catalogue (built in: the calls only set a flag; the handle is
 * ignored) and the fixed time layouts 0 to 6. */
#define I18N_CT_FORMATS 7
extern int I18nInitFlag;
extern int zo_catd;
extern const int i18n_ct_format_ID[I18N_CT_FORMATS];
extern const char *i18nCTFormatStr[I18N_CT_FORMATS];
int _i18n_init(int set);
int _i18n_end(int catd = 0);
void _i18n_ctime_init(int catd);
void i18n_ctime_r(int catd, int layout, const time_t *t, char *buf, int size);
char *i18n_ctime(int catd, int layout, const time_t *t);
char *_i18n_printf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

/* Shift-JIS-aware byte searches and escaped-argument rewriting. */
extern int use_SHIFT_JIS;
int isSJIS1(unsigned char c);
int isSJIS2(unsigned char c);
void vyd_set_shift_jis(int on);
int isSHIFT_JIS(const char *p);
char *vyd_strchr(const char *s, int c);
char *vyd_strrchr(const char *s, int c);
void convertToUTF8(char *s);
void zo_convertInput(int argc, char **argv);

/* Word scanners: each takes the address of the caller's text pointer and
 * advances it past the word it returns. */
char *getNextWord_r(char **cursor, char *buf, size_t size);
char *getNextWord2_r(char **cursor, char *buf, size_t size);
char *getNextWordSet(char **cursor, const char *set);
char *getNextWordSet2(char **cursor, const char *set);
int charInSet(int c, const char *set);
int setInStr(const char *text, const char *set);
int stripQStr(const char *in, char *out);
int addQStr(FILE *fp, const char *text);
char *stripBlanksBetweenBrackets(const char *text);
char *reverse_strstr(const char *text, const char *part);

/* Logical-line readers: byte sources and the include-line checks. */
#define ZO_INCLUDE_PATH_MAX 4096
int getbufc(char **cursor);
int getc2(FILE *fp);
char *getNextLineFilterInclude(FILE *fp, int *lineNum, const char *fname, int confMode,
                               int *included, int *warned);
char *spliceLine(const char *line, FILE *fp, int *lineNum);
int getIncludeFileName(char **cursor, char *path, const char *fname, int lineNum);
int checkFilePathAndPermission(const char *fname, const char *path, int lineNum);
int checkLineFeed(const char *text);
int isRelativePath(const char *path);

/* Buffered file handle: reads through its own buffer from a start offset
 * up to an end mark and never delivers NUL bytes. */
#define ZO_GETC3_EOF   (-1)
#define ZO_GETC3_MARK  (-2)
struct fileHandler {
    char *fileName;
    FILE *fp;
    int bufSize;
    char *buf;
    int pos;            /* next byte in buf */
    int len;            /* usable bytes in buf */
    int64_t startOffset;
    int64_t endMark;    /* > 0: stop after this many bytes */
    int64_t consumed;   /* bytes counted since opening */
    char *lineBuf;
    size_t lineBufSize;
};
int _getc3(struct fileHandler *fh);

/* Thread, lock and event wrappers: the libraries run in one thread, so
 * each succeeds at once, starts nothing and the thread id is always 0. */
int ts_mutex_create(void *mutex);
int ts_mutexRecursive_create(void *mutex);
int ts_mutex_init(void *mutex, void *attr);
int ts_mutex_lock(void *mutex);
int ts_mutex_unlock(void *mutex);
int ts_mutex_destroy(void *mutex);
int ts_cond_init(void *cond);
int ts_cond_destroy(void *cond);
int ts_cond_wait(void *cond, void *mutex);
int ts_cond_timedwait(void *cond, void *mutex, const struct timespec *limit);
int ts_cond_signal(void *cond);
int ts_cond_broadcast(void *cond);
int ts_event_create(void *event);
int ts_event_destroy(void *event);
int ts_event_trigger(void *event);
int ts_event_wait(void *event);
int ts_thread_create(void *thread, void *(*start)(void *), void *arg);
int ts_thread_join(void *thread, void **result);
int ts_thread_detach(void *thread);
void ts_thread_exit(void *value);
int ts_thread_atfork(void (*prepare)(void), void (*parent)(void), void (*child)(void));
int ts_thread_sigmask(int how, const sigset_t *set, sigset_t *old);
void ts_thread_once(void *once, void (*init)(void));
void ts_block_signals(sigset_t *set);
int ts_current_thread_id(void);

/* Priority and OS helpers. */
extern long clockticks;     /* clock ticks per second; -1 before osInit_ */
int zo_getpriority(int *prio);
int zo_setpriority(int prio);
int osIsVista(void);
long getTicksPerSec(void);

/* [end text primitives] */


/* [errors, logging, log masks] */

/* Error texts: zo_errmsg is indexed by zoerrno (codes 0 to 151); zo_nerr
 * also counts the two codes without text. */
extern int zo_nerr;
extern const char *zo_errmsg[];
extern const int zo_errmsg_ID[];
extern int masterVornDown;      /* code 5 reads as code 102 while set */
const char *zo_sysmsg(void);
void zo_perror(const char *usrmsg);

/* Checked, zone-translated window list; the caller frees it. */
char *parsewindow(const char *windows, const char *fname, int *lineNum, const char *section);

/* Log lines: version text of every line and the estimator mode
 * (0 off, 1 on, 2 on with a bracketed time field). */
extern const char *LOG_VERSION;
extern int estMode;
void zo_errlog(FILE *fp, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void setEstimatorLogMode(int on);
int getEstimatorLogMode(void);

/* Log masks and levels: a level mask has bit n set when level n is logged;
 * the masks made from level names are cumulative. */
int getLogMask(const char **complaint, const char *name);
int parseLogLevel(const char *name, int *level);
const char *convertInt2StrLogMask(int level);
int isLogMaskValid(const char *name);
int zo_setlogmask(int mask);
int checkLogMask(int level);
int getCurLogMask(void);
int getCurLogClass(void);

/* Log classes: besides its bit (LC_*), every class has a flag byte in
 * logclassArray, on when it holds '1'. Flag indices: */
enum zoLogClassFlag {
    LC2_SCHED = 1, LC2_EXEC = 2, LC2_TRACE = 3, LC2_COMM = 4, LC2_XDR = 5,
    LC2_CHKPNT = 6, LC2_FILE = 9, LC2_AFS = 10, LC2_AUTH = 11, LC2_HANG = 12,
    LC2_MULTI = 13, LC2_SIGNAL = 14, LC2_DCE = 15, LC2_FOSK = 16,
    LC2_MEMORY = 17, LC2_SYS = 18, LC2_JLIMIT = 19, LC2_FAIR = 20,
    LC2_PREEMPT = 21, LC2_PEND = 22, LC2_SULNARD = 23, LC2_LOADINDX = 24,
    LC2_RESOURCE = 25, LC2_JGRP = 26, LC2_JARRAY = 27, LC2_MPI = 28,
    LC2_VARSK = 29, LC2_M_LOG = 30, LC2_PERFM = 31, LC2_HARVIS = 32,
    LC2_HPC = 33, LC2_DREVANIX = 34, LC2_XDRVERSION = 35, LC2_ADVRSV = 37,
    LC2_RESREQ = 38, LC2_USER1 = 39, LC2_USER2 = 40,
    LC2_SCHMOD_DEFAULT = 41, LC2_SCHMOD_FCFS = 42, LC2_SCHMOD_FAIRSHARE = 43,
    LC2_SCHMOD_LIMIT = 44, LC2_SCHMOD_PARALLEL = 45, LC2_SCHMOD_RESERVE = 46,
    LC2_SCHMOD_FL = 47, LC2_SCHMOD_PREEMPTION = 48, LC2_SCHMOD_ADVRSV = 49,
    LC2_SCHMOD_PS = 50, LC2_SCHMOD_APS = 51, LC2_SCHMOD_CPUSET = 52,
    LC2_GUARANTEE = 53, LC2_INTERNAL_TEST = 54, LC2_LIVECONF = 55,
    LC2_PERFTIME = 56, LC2_FL_RESOURCE = 57, LC2_KRB = 59, LC2_GD = 60,
    LC2_CGROUP = 61, LC2_TOPOLOGY = 62, LC2_AFFINITY = 63, LC2_G_FAIR = 65,
    LC2_HOST_POWER = 66, LC2_FANOUT = 67, LC2_CAVRIN = 68, LC2_EAS = 69,
    LC2_DAS = 70, LC2_EST = 71, LC2_JOBINFO_CACHE = 72, LC2_RC = 73,
    LC2_DOCKER = 74, LC2_CONTAINER = 74, LC2_RUV = 75, LC2_JDL = 76,
    LC2_GPU = 77, LC2_PLAN = 78, LC2_K8S = 79, LC2_DOCKER_JOB_EXEC_TRACE = 80,
    LC2_HATTR = 81, LC2_GL = 82
};
#define ZO_LOGCLASS_FLAGS 1024
extern char *logclassArray;     /* ZO_LOGCLASS_FLAGS flag bytes */
extern int timinglevel;         /* operations of a lower level are timed */

/* Configuration text of a class mask, a debug step and a timing level;
 * each frees the previous text and stores a new heap copy. */
void putLogClass(int mask, char **text);
void _putMaskLevel(int step, char **text);
void putMaskLevel(int step, char **text);
void putTimeLevel(int level, char **text);

/* Log output. Three kinds of log file share one destination: the main log
 * "%s/%s.log.%s" (directory, ident, host), the performance log
 * "%s/%s.perflog.%s" and the query log "%s/%s.querylog.%s". */
#define ZO_LOG_MAIN 0
#define ZO_LOG_PERF 1
#define ZO_LOG_QUERY 2
#define ZO_LOGDEST_SYSLOG 0
#define ZO_LOGDEST_FILE 1
#define ZO_LOGDEST_STDERR 2
#define ZO_LOGPATH_SIZE 1024    /* log path and directory buffers */
#define ZO_LOGIDENT_SIZE 12     /* ident buffer (at most 9 characters) */
extern int log_dest;
void zo_perflog(int level, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void zo_querylog(int level, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void _zo_syslog(char *path, int level, const char *fmt, va_list ap, int kind);
int zo_openlog(const char *ident, const char *logdir, int toStderr, const char *maskName);
int zo_openlog_version(const char *ident, const char *logdir, int toStderr, const char *maskName,
                       const char *version);
int zo_openperflog(const char *ident, const char *logdir, int toStderr, const char *maskName);
int zo_openquerylog(const char *ident, const char *logdir, int toStderr, const char *maskName);
int _zo_openlog(const char *ident, const char *logdir, int toStderr, const char *maskName);
int _zo_openperflog(const char *ident, const char *logdir, int toStderr, const char *maskName);
int _zo_openquerylog(const char *ident, const char *logdir, int toStderr, const char *maskName);
void zo_setlogRotation(int sizeMB, int copies);
int zo_rotatelog(void);
int zo_rotatelog_r(const char *file, int sizeMB, int copies, const char *dir, const char *ident,
                   time_t *lastCheck);
void zo_closelog(void);
void zo_closelog_ext(void);
void zo_changeSorvLog(int on);
char *getLogFile(void);
char *setLogFile(const char *path);
void setLogVersion(const char *version);
void setLog_dest(int dest);
int getLog_dest(void);
/* Buffers: path and dir ZO_LOGPATH_SIZE bytes, ident ZO_LOGIDENT_SIZE. */
int _zo_getSysLogInfo(char *path, char *ident, char *dir, int *sizeMB, int *copies);
int getAdminID(uid_t *uid, gid_t *gid);
int getAdminID_r(uid_t *uid, gid_t *gid);

/* [end errors, logging] */


/* [user identity, passwd cache, debug logging] */

/* User identity: cluster user names and operating-system accounts. The
 * table operations (getZORUser_ and the others) are in lib.id.h. */
struct passwd;
struct group;

extern uint32_t nPERF_Getpwzoruser;   /* cluster-user passwd lookups made */

struct passwd *getpwzoruser_r(const char *zorName);
struct passwd *my_getpwnamRetry(const char *zorName, const char *caller);
struct passwd *getpwnamEnforceRetry(const char *name);
struct group *getgrnamEnforceRetry(const char *name);
struct passwd *duppw(const struct passwd *pw);
void freepw(struct passwd *copy);
char *stripDomainFromUsrName(const char *name);

/* Passwd cache in front of getpwzoruser_. */
struct userCacheEntry {
    time_t refreshed;          /* when the record was last filled */
    struct passwd *account;    /* copy of the account, NULL: no account */
};

struct passwd *getpwzoruserEnh(const char *zorName);
int initUserTable(void);
int updateUserCacheEntry(struct userCacheEntry *rec, const struct passwd *pw);
void freeUserCacheEntry(void *rec);

/* Debug logging of commands and children, daemon start-up. */
extern int virtualCluster;        /* 1 in a virtual daemon copy */
extern char *myVirtualHostname;   /* host:port name of this virtual daemon */

int zo_initdebug(const char *appName);
int _zo_initdebug(const char *appName);
void openChildLog(const char *defIdent, const char *defDir, int toStderr, char **maskName);
void cleanDynDbgEnv(void);
void zo_checkOptionV_2(int argc, char **argv, const char *banner);
void startVirtualClusterDaemons(const char *name, char **argv, int argc, int debugLevel);
int getPluginLib(const char *pathList, char *buf, size_t size);

/* [end user identity] */


/* [containers: hash table, lists, bit sets, queues, small sets, Base64,
 *  profiler] */

#include <pthread.h>

/* Hash table: string-keyed entries chained in rings of doubly linked nodes.
 * The h_*_ operations are declared in lib.table.h. */
typedef struct hLink {
    struct hLink *forw;
    struct hLink *back;
} hLink;

typedef struct hEnt {
    struct hEnt *forw;
    struct hEnt *back;
    void *data;
    char *key;
} hEnt;

typedef struct hTab {
    hLink *slots;
    int numEnts;
    int size;
    void *(*callocFn)(size_t, size_t);
    void *(*mallocFn)(size_t);
    void (*freeFn)(void *);
    char *(*strdupFn)(const char *);
} hTab;

typedef struct hTabIter {
    hTab *tab;
    int slotIndex;
    hEnt *next;
    hLink *chainHead;
} hTabIter;

/* Release mode of h_freeTab_: 0 frees data with the table's freeFn,
 * HTAB_KEEP_DATA leaves it alone, any other value is called on the data. */
typedef void (*hTabFreeFn)(void *);
#define HTAB_FREE_DATA ((hTabFreeFn)0)
#define HTAB_KEEP_DATA ((hTabFreeFn)1)
#define HTAB_NUM_ELEMENTS(tab) ((tab)->numEnts)

int nextHTabSize(int request);
int getAddr(hTab *tab, const char *key);
hEnt *h_findEnt(const char *key, hLink *chainHead);
hEnt *h_addEntByNumber(hTab *tab, uint64_t number, int *isNew);
hEnt *h_getEntByNumber(hTab *tab, uint64_t number);

/* Named lists: intrusive circular lists whose records begin with the two
 * links of a listEntry, with iterators and insert/remove observers. */
typedef struct listEntry {
    struct listEntry *forw;
    struct listEntry *back;
} listEntry;

typedef struct listHeader {
    listEntry *forw;
    listEntry *back;
    char *name;
    int numEnts;
    int allowObservers;
    struct listHeader *observers;
} listHeader;

typedef struct listIterator {
    char *name;
    listHeader *list;
    listEntry *curEnt;
} listIterator;

enum listEventType {
    LIST_EV_INSERT = 0,
    LIST_EV_REMOVE = 1,
    LIST_EV_END = 2
};

typedef struct listEvent {
    int type;
    listEntry *entry;
} listEvent;

/* Observer functions see the subject (a listHeader, or a bitSet), the
 * observer's entity and the event (a listEvent, or a setEvent). */
typedef int (*listSelectFn)(void *entity, void *event);
typedef int (*listEventFn)(void *subject, void *entity, void *event);

typedef struct listObserver {
    listEntry *forw;
    listEntry *back;
    char *name;
    void *list;
    void *entity;
    listSelectFn selectFn;
    listEventFn onInsert;
    listEventFn onRemove;
} listObserver;

typedef void (*listDestroyFn)(listEntry *entry);

extern int listerrno;

listHeader *listCreate(const char *name);
void listInit(listHeader *list);
void listDestroy(listHeader *list, listDestroyFn destroy);
void listHeaderDestroy(listHeader *list);
void listRemoveAllEntries(listHeader *list);
void listDestroyAllEntries(listHeader *list, listDestroyFn destroy);
int listInsertEntryBefore(listHeader *list, listEntry *succ, listEntry *entry);
int listInsertEntryAfter(listHeader *list, listEntry *pred, listEntry *entry);
int listInsertEntryAtFront(listHeader *list, listEntry *entry);
int listInsertEntryAtBack(listHeader *list, listEntry *entry);
void listRemoveEntry(listHeader *list, listEntry *entry);
listEntry *listGetFrontEntry(listHeader *list);
listEntry *listGetBackEntry(listHeader *list);
void listLinkTogether(listHeader *list1, listHeader *list2);
void listInsertListAfter(listHeader *list1, listEntry *pred, listHeader *list2);
int listSort(listHeader *list, int (*compare)(const void *, const void *));
listEntry *listSearchEntry(listHeader *list, void *subject,
                           int (*equal)(listEntry *, void *, int), int hint);
void listProcessAllEntries(listHeader *list, int (*process)(listEntry *));
void list2Vector(listHeader *list, int direction, void *vector,
                 int (*put)(void *vector, int index, listEntry *entry));
void listDisplay(listHeader *list, int direction,
                 void (*display)(listEntry *, void *), void *hint);
void listCat(listHeader *list, int direction, char *buffer, size_t bufferSize,
             char *(*text)(listEntry *, void *), void *hint);
listHeader *listDup(listHeader *list, size_t entrySize);
listHeader *listDup_Custom(listHeader *list, listEntry *(*copy)(listEntry *),
                           listDestroyFn destroy);
void listDump(listHeader *list);

listIterator *listIteratorCreate(const char *name);
void listIteratorDestroy(listIterator *iter);
int listIteratorAttach(listIterator *iter, listHeader *list);
void listIteratorDetach(listIterator *iter);
listHeader *listIteratorGetSubjectList(listIterator *iter);
listEntry *listIteratorGetCurEntry(listIterator *iter);
int listIteratorSetCurEntry(listIterator *iter, listEntry *entry, int check);
void listIteratorNext(listIterator *iter, listEntry **entry);
void listIteratorPrev(listIterator *iter, listEntry **entry);
int listIteratorIsEndOfList(listIterator *iter);

int listAllowObservers(listHeader *list);
/* Then pairs of event type and listEventFn, closed by LIST_EV_END. */
listObserver *listObserverCreate(const char *name, void *entity, listSelectFn select, ...);
void listObserverDestroy(listObserver *observer);
int listObserverAttach(listObserver *observer, listHeader *list);
void listObserverDetach(listObserver *observer, listHeader *list);
int listNotifyObservers(listHeader *list, listEvent *event);

const char *listStrError(int errnum);
void listPError(const char *prefix);

/* Plain rings without header record: mkListHeader gives a three-word head. */
void inList(listEntry *head, listEntry *entry);
void offList(listEntry *entry);
listEntry *mkListHeader(void);

/* Named bit sets of small non-negative integers, optionally mapped from
 * the caller's elements by a direct and an inverse function. */
typedef int (*setDirectFn)(int element);
typedef int (*setInverseFn)(unsigned int index);

typedef struct bitSet {
    char *name;
    unsigned int *words;
    unsigned int setSize;
    unsigned int setWidth;
    int setNumElements;
    int allowObservers;
    listHeader *observers;
    setDirectFn directFunction;
    setInverseFn inverseFunction;
} bitSet;

typedef struct setIterator {
    bitSet *set;
    unsigned int position;
    unsigned int end;
} setIterator;

typedef struct setEvent {
    int type;
    int element;
} setEvent;

enum setOperation {
    SET_OR = 0,
    SET_AND = 1,
    SET_XOR = 2,
    SET_COPY = 5
};

extern int bitseterrno;

bitSet *setCreate(int size, setDirectFn direct, setInverseFn inverse, const char *name);
bitSet *simpleSetCreate(int size, const char *name);
int setDestroy(bitSet *set);
bitSet *setDup(bitSet *set);
void setResetFunc(bitSet *set, setDirectFn direct, setInverseFn inverse);
int setAddElement(bitSet *set, int element);
int setRemoveElement(bitSet *set, int element);
int setIsMember(bitSet *set, int element);
int setTestValue(bitSet *set, int index);
int setClear(bitSet *set);
int setGetNumElements(bitSet *set);
int getNum1BitsInWord(unsigned int word);
void setOperate(bitSet *dest, bitSet *src, int operation);
int setIsOverlap(bitSet *a, bitSet *b);
int setIsEqual(bitSet *a, bitSet *b);
void setCat(bitSet *set, char *buffer, size_t bufferSize,
            char *(*text)(int element, void *hint), void *hint);
int setDumpSet(bitSet *set, const char *caller);

setIterator *setIteratorCreate(bitSet *set);
int setIteratorAttach(setIterator *iter, bitSet *set, const char *caller);
int setIteratorBegin(setIterator *iter);
int setIteratorGetNextElement(setIterator *iter);
int setIteratorIsEndOfSet(setIterator *iter);
void setIteratorDetach(setIterator *iter);
void setIteratorDestroy(setIterator *iter);

int setAllowObservers(bitSet *set);
/* Then pairs of event type and listEventFn, closed by LIST_EV_END. */
listObserver *setObserverCreate(const char *name, void *entity, listSelectFn select, ...);
int setObserverAttach(listObserver *observer, bitSet *set);
void setObserverDestroy(bitSet *set);
void observerDestroy(listObserver *observer);
void setDestoryObserverEnt(listObserver *observer);
int setNotifyObservers(bitSet *set, setEvent *event);

const char *setPerror(int errnum);

/* Small growable bit sets indexed by small integers. */
typedef struct ZOBitSet {
    unsigned int *words;
    int numWords;
} ZOBitSet;

ZOBitSet *newZOBitSet(int bits);
void freeZOBitSet(ZOBitSet *set);
int zoBitIsSet(ZOBitSet *set, unsigned int bit);
int zoAddBit(ZOBitSet *set, int bit);
void zoRemoveBit(ZOBitSet *set, int bit);
void zoZeroBitSet(ZOBitSet *set);

/* Standard Base64 (RFC 4648 alphabet, '=' padding). */
int encodeBase64(const unsigned char *bytes, size_t count, char *out, size_t size);
int decodeBase64(const char *text, unsigned char *out, size_t size);

/* String key/value pairs; a KVPairs owns its strings. */
typedef struct kvPair {
    char *key;
    char *value;
} kvPair;

typedef struct KVPairs {
    int count;
    kvPair *pairs;
} KVPairs;

void addKVPairs(KVPairs *kvs, const char *key, const char *value);
void removeKVPairs(KVPairs *kvs, const char *key);
void freeKVPairs(KVPairs *kvs);
void copyKVPairs(KVPairs *dest, KVPairs *src);

void free_strArray(char ***array, int *count);
int expandHostlist(char **names, int count, char ***newNames, int *failIndex, int *result);
char **splitString(char *s, char separator, int *count);
int get_broker_info(char *hostList, char *host, const char *portText, char ***hosts,
                    int *count, int *port);

/* Locked queues of data pointers; the zoQueue*_ operations are declared
 * in lib.queue.h. The lock is the queue's own recursive mutex. */
typedef struct zoQueueEntry {
    struct zoQueueEntry *forw;
    struct zoQueueEntry *back;
    void *data;
    pthread_mutex_t *lock;
} zoQueueEntry;

/* 0 when data matches key; for sorting, a positive result ranks a after b. */
typedef int (*zoQueueCompareFn)(void *key, void *data, void *extra);

typedef struct zoQueue {
    zoQueueEntry *head;
    zoQueueCompareFn compare;
    void (*destroy)(void *);
} zoQueue;

/* Function profiler: counts and times profiled call sites per call path
 * and writes the totals to the log when dumped. */
typedef void (*funcProfileLogFn)(int level, const char *fmt, ...);

enum funcProfileFlag {
    FUNC_PROFILE_ON = 1,
    FUNC_PROFILE_TIME_LEVEL = 2,
    FUNC_PROFILE_INTERVAL = 4,
    FUNC_PROFILE_THRESHOLD = 8,
    FUNC_PROFILE_LOG_LEVEL = 16,
    FUNC_PROFILE_LOG_FUNC = 32
};

typedef struct funcProfileConfig {
    int flags;
    int timeLevel;
    int interval;
    float threshold;
    int logLevel;
    funcProfileLogFn logFunc;
} funcProfileConfig;

extern int funcProfileTimeLevel;
extern int funcProfileInterval;
extern float funcProfileThreshold;
extern int funcProfileLogLevel;
extern funcProfileLogFn funcProfileLogFunc;

int funcProfile_parseConfig(const char *text, funcProfileConfig *config, const char **errText);
int funcProfile_init(funcProfileConfig *config);
int funcProfile_enabled(void);
int funcProfile_trackTime(int level);
void funcProfile_enterFunc(int *site);
void funcProfile_leaveFunc(int *site, const char *name, int rtime, int utime, int stime);
void funcProfile_myCost(double rtime, double utime, double stime);
int funcProfile_dump(void);
int funcProfile_clear(void);

/* [end containers] */


/* [units, address ranges, MD5, ciphers, portable encodings, rusage,
 *  host value, name matching] */

/* Units: index 0 bytes, 1 K ... 7 Z, each a step of 1024. */
#define ZO_UNIT_MAX 7
extern int unifiedUnit;              /* -1 unset, 0 none, 1..7 the unit */
extern const char ZOR_UNIT_C[];      /* " KMGTPEZ" */
int getUnifiedUnit(const char *unit);
int64_t convUnifiedUnit(int64_t value, int steps);
uint64_t convBase2UnifiedUnit(uint64_t value, int fromUnit, int toUnit);
float convFloat2UnifiedUnit(float value, int fromUnit, int toUnit);
double convDouble2UnifiedUnit(double value, int fromUnit, int toUnit);
uint64_t convUnifiedUnit2Bytes(uint64_t value, int steps, uint64_t ceiling);
int convCustomized2UnifiedUnit(const char *text, int toUnit, double *value);
int convCustomizedUnit4Limit(const char *text, int unit);
int64_t convCustomizedUnit4Limit64(const char *text, int unit);
double convCustomizedUnit4Resreq(const char *text, int unit);
char *convCustomizedUnitString4Resreq(const char *text, int tmpFlag, int gmemFlag, int gmodelMemFlag);
void convertCusValInResreq(char **resReq);
int adjScaledIntValue(int amount, int unit, int *outAmount, int *outUnit);
int adjScaledLongIntValue(int64_t amount, int unit, int64_t *outAmount, int *outUnit);
int adjScaledInt2Float(int amount, int unit, float *outAmount, int *outUnit);
int adjScaledLongInt2Float(int64_t amount, int unit, float *outAmount, int *outUnit);
int adjScaledFloat2Float(float amount, int unit, float *outAmount, int *outUnit);
int adjScaledFloatValue(float amount, int unit, float *outAmount, int *outUnit);
char *dataSize2String(int64_t amount, int unit);

/* Address ranges: blank-separated IPv4/IPv6 patterns of fields. */
int withinAddrRange(const char *rangeList, char *address);
int validateAddrRange(const char *rangeList);
int isAddressRangeAvaileble4Family(const char *rangeList, int family);
int validateAddrValue(const char *field, int family);
int compareAddrValues(const char *patternField, const char *addressField, int family);
char *convertCompressZeros(const char *text);
int hasIPv4Separator(char *text);
int hasIPv6Separator(const char *text);
int isIPv4MappedIPv6Format(char *text);

/* MD5 (RFC 1321). */
typedef struct {
    uint32_t state[4];
    uint32_t count[2];          /* bits fed, low word first */
    unsigned char buffer[64];
} MD5_CTX;
void MD5Init(MD5_CTX *context);
void MD5Update(MD5_CTX *context, const unsigned char *input, size_t inputLen);
void MD5Final(unsigned char digest[16], MD5_CTX *context);
char *zo_getmasternameByHostinfo(void);
struct hostInfo;
struct hostInfo *zo_gethostinfo(const char *resReq, int *numhosts, char **hostlist, int listsize,
                                int options);      /* load-information client */

/* Password ciphers: heap texts, NULL on refusal. */
char *encryptPassZOR(const char *password);
char *encryptPassSAS(const char *password);
char *decryptPassZOR(const char *text);
char *encryptPassAES128ZOR(const char *password);
char *decryptPassAES128ZOR(const char *text);
char *encryptPassAES128(const char *password);
char *decryptPassAES128(const char *text);
void updateKeyZOR(const char *keyString);
int readAesConf(const char *confDir);
int isEnableAes(void);

/* Portable signals. */
#define NSIG_MAP 31
typedef void (*SIGFUNCTYPE)(int);
int sig_encode(int sig);
int sig_decode(int sig);
int getSigVal(const char *sigString);
char *getSigSymbol(int sig);
char *getSigSymbolList(void);
SIGFUNCTYPE Signal_mask(int sig, SIGFUNCTYPE handler, int sig2);

/* Portable resource limit: low and high halves of soft and hard limit. */
typedef struct {
    int curl;
    int curh;
    int maxl;
    int maxh;
} zoRlimit;

/* Resource usage of a job (wire record of the messaging layer). */
struct pidInfo {
    int pid;
    int ppid;
    int pgid;
    int jobid;
};
struct keyValue {
    char *key;
    char *value;
};
typedef struct KVPair {
    int numKVP;
    struct keyValue *array;
} KVPair;
#define JRUSAGE_HW_COUNTERS 5
struct jRusage {
    long mem;
    long swap;
    int utime;
    int stime;
    int npids;
    struct pidInfo *pidInfo;
    int npgids;
    int *pgid;
    int nthreads;
    double power;
    double hwCounters[JRUSAGE_HW_COUNTERS];
    int nHwCounters;
    KVPair kvps;
};

/* Usage of a job on one execution host. */
struct hostRusage {
    char *name;
    int64_t mem;
    int64_t swap;
    int64_t utime;
    int64_t stime;
    struct PKVPs *extInfo;      /* owned or NULL; key HOST_GPU_USAGE holds
                                   the host's GPU usage summary */
};
struct PKVPs;
void freeHostRusage(int count, struct hostRusage **array);
void dumpHostRusage(int count, struct hostRusage *array, const char *caller);
void dumpHostRusage2(int level, int count, struct hostRusage *array, const char *caller);
void dumpJRusage(int level, struct jRusage *ru, const char *label);
char *mergeGPUUsage(char **total, const char *gpuUsage, int mode);
int isDetectGPUError(struct hostRusage *array, int count, char **names, int *nNames);
struct hostInfo;
int isVNode(struct hostInfo *host);
int handleMultiCharOptWithoutArg(int *argc, char **argv, const char *option);
char *my_strndup(const char *buf, size_t n);
char *HMS(time_t t);
void disableMPICVD(void);

/* Host value and boot time. */
int hostValue(void);
int getBootTime(time_t *bootTime);

/* Name matching, argument and small file functions. */
int matchName(const char *pattern, const char *name);
int matchNameEx(const char *pattern, const char *name);
int matchNameExWrap(const char *pattern, const char *name);
int nBlockExist(int count, int total, int block);
int matchNBlock2(int count, int total, int n, int *pairs);
int readPassword(char *buffer);
char **parseCommandArgs(char *firstArg, char *line);
char *trimCharInStr(const char *text, const char *set);
int FCLOSEUP(FILE **fp);
void getExeFileName(void *arg);
int localCopyFile(const char *src, const char *dst);
int createFile(void *a1, void *a2, void *a3, void *a4, void *a5);
int zo_CC_openAudit(void);
int zo_CC_doAudit(void);
int zo_CC_logEvent(void *a1, void *a2);
int zo_CC_bkConfig(void);
struct zoInfo;
struct clusterConf;
struct clusterConf *zo_readcluster(const char *file, struct zoInfo *info);   /* cluster file */
struct clusterConf *findMyZorCluster(const char *file, struct zoInfo *info);

/* [end units] */


/* [configuration environment, parameter tables, master candidates,
 *  configuration from the master] */

/* One row of a parameter table: a constant key name and an owned value
 * (NULL when the key is not set).  A table ends with a row whose name is
 * NULL; code reads a value by the row's fixed position. */
struct config_param {
    const char *paramName;
    char *paramValue;
};

/* Size of the key and value buffers of parseLine; a line of this length
 * less one or more is refused. */
#define ZO_PARAM_LINE_MAX 4096

int parseLine(char *line, char **key, char **value);
int setConfEnvOv(const char *key, const char *value, struct config_param *table, int override);
int setConfEnv(const char *key, const char *value, struct config_param *table);
int setConfEnv2(const char *key, const char *value, struct config_param *table);
int matchEnv(const char *key, const struct config_param *table);
int replaceZorByVoq(char **first, char **second);
void convertToVoqParams(void);
void convertAllToZorParams(void);
int setConfParam(const char *name, const char *value);
int getConfParam(const char *name, char *buffer, int size);

/* Loading the configuration: zor.conf found through ZOR_ENVDIR (unless
 * ZOR_ENV_OVERRIDE=N in /etc/zor.conf), then the environment. */
int zo_readconfenv(struct config_param *table, const char *dir);
int readfileconfenv(struct config_param *table1, struct config_param *table2,
                    const char *path, const char *skipPrefix);
int matchVOQInZORPara(const char *name);
int getAllowOverride(void);
void setInitenvMode(int on);
int isInitenvMode(void);
void setCallByzo_readconfenv(int on);
int isCalledByzo_readconfenv(void);

/* Configuration taken from the master host, and the start of the
 * host-name cache. */
int getConfFromVorn(void);
void setCallvorn(int on);
int readvornconfenv(struct config_param *table1, struct config_param *table2);
void ns_init_wrapper(void);
void dnscache_syslog(int level, const char *message);

/* Master candidates, ports and feature switches. */
int isAMasterCandidate(const char *name);
int getMasterCandidateList(char ***list);
int isFirstMaster(const char *host);
int nonPrivilegedPorts(void);
int enforcePPort(void);
int overrideNonPriPortsSetting(void);
void setEnforcePPort(void);
void setGurmeshUsed(void);
unsigned short getVornPort(void);
void setGenParamsVornPort(const char *text);
void setEnableSupport4IPv6(void);
int isEnableSupport4IPv6(void);
int isDNSCacheDisabled(void);
void setDisableDNSCache(int value);
void setVoqMode(void);
void unsetVoqMode(void);
int isVoqMode(void);
void setVoqOperationMode(int value);
int getVoqOperationMode(void);
void resetGenParamsStrictCheck(const char *text);
char *getGKConfDir(void);
char *getGK_qevTopDir(void);
int isGKEnabled(void);
int get_GK_timeout(void);

/* Host network filter of ZOR_HOST_NET_FILTER, filled by the host naming;
 * the components that failed to parse are kept for the warning below. */
struct hostNetFilter {
    int nFilters;          /* components in use */
    char **filters;        /* address-range texts, most preferred first (an
                              entry may be NULL) */
    int nBad;              /* components that failed to parse */
    char **badFilters;     /* their texts (an entry may be NULL) */
};
extern struct hostNetFilter zorHostNetFilter;
void logBadZorHostNetFIlters(const char *caller, const char *extraMsg);

/* Task eligibility lists: remote tasks (with a resource requirement after
 * the separator, '/' or the first character of ZOR_TRS) and local tasks.
 * zo_eligible_wrap mode 2: eligible unless a local task; other modes:
 * eligible only as a remote task. Listings belong to the library. */
int zo_eligible_wrap(const char *command, char **resreq, const char *cluster, int mode);
int zo_eligible(const char *command, char **resreq, int mode);
char *zo_resreq(const char *command);
int zo_insertrtask(const char *task);
int zo_insertltask(const char *task);
int zo_deletertask(const char *task);
int zo_deleteltask(const char *task);
int zo_listrtask(char ***list, int sort);
int zo_listltask(char ***list, int sort);

/* [end configuration] */


/* [parameter display, cluster configuration records, command-line helpers,
 *  privileges] */

/* Message header of every request and reply, and the authentication block
 * that follows it in a request (the messaging layer codes them). */
typedef struct ZORHeader {
    int16_t opcode;
    uint16_t refcode;
    uint8_t version;
    uint8_t pktnum;
    uint16_t reserved0;
    uint32_t length;
    uint32_t reserved1;
    uint32_t reserved2;     /* sender's process id, strict mode only */
    uint32_t checkSum;      /* strict mode only */
} ZORHeader;

#define ZOR_HEADER_VERSION 34

#define ZOR_AUTH_USERNAME_LEN 40

typedef struct zorAuth {
    int uid;
    int gid;
    char userName[ZOR_AUTH_USERNAME_LEN];
    int kind;
    union {
        struct {
            int len;
            char *data;
        } trivak;
        int authValue;
    } k;
    int options;
} zorAuth;

/* AFS tokens of a submitter, carried inline in submission records. */
struct afsToken {
    int blobLen;
    char *blob;
    int extraLen;
    char *extra;
};

struct afsTokens {
    int ntokens;
    struct afsToken *tokens;
};

/* Key/value list carrying fields added to older records. */
#define PKVP_VALUE_PRESENT  0x1
#define PKVP_VALUE2_PRESENT 0x2

struct param_entry {
    int mask;
    char *key;
    char *value;
    char *value2;
};

typedef struct PKVPs {
    int num;
    char *name;
    struct param_entry *param;
} PKVPs;

/* Cluster configuration records. */
#define ZO_CLUSTER_NAME_LEN 40
#define ZO_HOST_NAME_LEN 256
#define ZO_USER_NAME_LEN 40
#define ZO_CLUSTER_TEXT_LEN 512
#define ZO_ADDR_TEXT_LEN 46
#define ZO_NDISKS_UNSET 2147483647

struct xnode;   /* host topology tree of the load-information client */
void xtree_destroy(struct xnode *node);

struct clusterInfo {
    char clusterName[ZO_CLUSTER_NAME_LEN];
    int status;
    char masterName[ZO_HOST_NAME_LEN];
    char managerName[ZO_USER_NAME_LEN];
    int managerId;
    int numServers;
    int numClients;
    int nResources;
    char **resources;
    int nTypes;
    char **hostTypes;
    int nModels;
    char **hostModels;
    int nAdmins;
    int *adminIds;
    char **admins;
    int clusterAttr;
    void *clusterAttrData;      /* not filled by this client */
    char clusterText[ZO_CLUSTER_TEXT_LEN];
    char clusterTag1[ZO_CLUSTER_NAME_LEN];
    char clusterTag2[ZO_CLUSTER_NAME_LEN];
};

struct hostInfo {
    char hostName[ZO_HOST_NAME_LEN];
    char *hostType;
    char *hostModel;
    float cpuFactor;
    int maxCpus;
    int maxMem;
    int maxSwap;
    int maxTmp;
    int nDisks;
    int nResources;
    char **resources;
    int nDRes;
    char **dResources;
    char *windows;
    int numIndx;
    float *busyThreshold;
    char isServer;
    char hostFlag;            /* not filled by this client */
    int rexPriority;
    int extraFlags;
    int classCode;
    int numCores;
    char hostAddr[ZO_ADDR_TEXT_LEN];
    int numProcs;
    int coresPerProc;
    int threadsPerCore;
    struct xnode *topology;
    time_t statusTime;
    int flag10;
};

struct resourceInstance {
    char *value;
    int nHosts;
    char **hostList;
};

struct sharedResource {
    char *resourceName;
    int numInstances;
    struct resourceInstance *instances;
};

struct clusterConf {
    struct clusterInfo *clinfo;
    int numHosts;
    struct hostInfo *hosts;
    int numSharedResources;
    struct sharedResource *sharedResources;
};

void initClusterInfo(struct clusterInfo *cl);
void freeClusterInfo(struct clusterInfo *cl);
void initHostInfo(struct hostInfo *host);
void freeHostInfo(struct hostInfo *host);

/* Command-line, environment and administrator helpers. */
#define ZO_GETOPT_MSG_LEN 256   /* my_getopt's message buffer, at least */
char *my_getopt(int argc, char **argv, const char *optList, char *errMsg);
char *getNextToken(char **cursor);
int getValPair(char **cursor, int *first, int *second);
int parseString2Tokens(const char *text, int extra, char ***tokens, int *count);
void parseDulmPortRange(const char *text, uint16_t *low, uint16_t *high);
int putEnv(const char *name, const char *value);
int removeLDenvVariables(void);
int zo_checkOptionV(int argc, char **argv);
int isZORVantleCompatible(void);
char *exitStatus2str(int status);
int isZORAdmin(const zorAuth *auth);
int isMasterCrossPlatform(void);
int isAllowCross(const char *setting);

/* Host naming and load-information services these helpers rely on. */
char *zo_getmyhostname2(void);
char *zo_getmastername(void);
char *zo_gethosttype(const char *hostName);
struct clusterInfo *zo_clusterinfo(const char *resReq, int *numClusters,
                                   char **clusterList, int listSize, int options);

/* Privileged sockets, user switching and process start. The identity call
 * given to zorSetXUid is setuid, seteuid or setreuid, passed through
 * ZO_IDCALL so that one pointer type carries all three. */
typedef void (*zoIdCall)(void);
#define ZO_IDCALL(fn) ((zoIdCall)(fn))
#define ZO_ESTIMATOR_MODE 1
int zo_fdbusy(int fd);
int zorSetXUid(int flag, uid_t ruid, uid_t euid, uid_t suid, zoIdCall func);
int chuserId(uid_t uid, void (*handler)(int));
int chuserAndGroup(uid_t uid);
void setBatchEstimatorMode(int mode);
int getBatchEstimatorMode(void);
int zorExecX(const char *path, char *const argv[], int (*execFn)(const char *, char *const[]));
void zorSetPgid(void);
void zorExecLog(const char *cmd);
int zorNewLabel(void *label);
int zorVerifyMac(void *a, void *b, void *c, void *d);
void zorChcap(void);

/* Remote execution client: one authenticated connection per host to its
 * remote execution server, remote tasks with the local I/O helper, their
 * environment, directory, terminal, signals and usage. -1 (or NULL) with
 * zoerrno set on failure. */
int zo_initrex(int num, int options);
int zo_connect(const char *host);
int zo_connect_ext(const char *host, int options);
int zo_tazik_connect(const char *host);
int zo_rtask(const char *host, char **argv, int options);
int zo_rtaske(const char *host, char **argv, int options, char **envp);
int zo_rtask2(const char *host, char **argv, int options, char **envp);
int zo_rsetenv(const char *host, char **envp);
int zo_rsetenv_async(const char *host, char **envp);
int zo_chdir(const char *host, const char *dir);
int zo_rstty(const char *host);
int zo_createdir(const char *host, const char *path);
int zo_rkill(int tid, int sig);
int zoRGetRusage(int tid, struct jRusage *ru, int options);
int zoGetRProcRusage(const char *host, int pid, struct jRusage *ru, int options);
int zoGetRProcRusageTimeout(const char *host, int pid, struct jRusage *ru, int options,
                            struct timeval *timeout);
int zoSendSigTimeout(const char *host, int id, int sig, int options, struct timeval *timeout);
FILE *zo_popen(char **argv, const char *mode, int options);
int zo_pclose(FILE *stream);
int zo_stdinmode(int on);
int zo_setstdin(int on, int *tids, int n);
int zo_getstdin(int on, int *tids, int max);
int zo_donerex(void);
int zo_stoprex(void);
int zo_setstdout(int on, const char *format);
int zo_dulmsync(int value);

/* Remote files through a file-server task on the host: descriptors index
 * the client's own table. -1 (NULL) with zoerrno set; after a refusal of
 * the server zoerrno is 69 and errno the server's error. */
struct stat;
int zo_ropen(const char *host, const char *path, int flags, int mode);
int zo_rread(int fd, void *buf, int len);
int zo_rwrite(int fd, void *buf, int len);
int64_t zo_rlseek(int fd, int64_t offset, int whence);
int zo_rclose(int fd);
int zo_rfstat(int fd, struct stat *st);
int zo_rstat(const char *host, const char *path, struct stat *st);
char *zo_rgetmnthost(const char *host, const char *path);
int zo_runlink(const char *host, const char *path);
int zo_rfcontrol(int command, int value);
int zo_rfterminate(const char *host);
int zo_conntaskport(int tid);

/* Spool directories and paths. createFullPath explains a failure in
 * message, which holds ZO_FULLPATH_MSG_LEN bytes. */
#define ZO_FULLPATH_MSG_LEN (8192 + 256)
int createSpoolSubDir(const char *filePath);
int rmDirAndFiles(const char *path);
int rmDirAndFilesEx(const char *path, int recurse);
int createFullPath(const char *path, char *message);
int createFullPathMode(const char *path, char *message, int mode);
int my_access(const char *path, int mode, int retries);
void getUnixPath(char *text, const char *separator);
void getNTPath(char *text, const char *separator);

/* File transfer between hosts for one user. The record's strings are
 * malloc'd and owned by it; copyFile's buffer holds 1 MiB. */
#define XFER_APPEND 0x8       /* options: append to the destination */
#define XFER_SPOOL_COPY 0x1   /* call flag: exclusive remote create / overwrite by shell */
struct addrinfo;
typedef struct xferRec {
    char *srcArg;
    char *destArg;
    char *srcUser;
    char *destUser;
    char *srcHost;
    char *destHost;
    int numFiles;
    char *srcFile;
    char *destFile;
    struct addrinfo *srcAddr;
    struct addrinfo *destAddr;
    int options;
} xferRec;
int createXfer(xferRec *x);
int destroyXfer(xferRec *x);
int parseXferArg(const char *arg, char **user, char **host, char **path);
int equivalentXferFile(xferRec *x, const char *localPath, const char *remotePath, struct stat *localStat,
                       struct stat *remoteStat, const char *remoteHost);
int copyFile(xferRec *x, char *buf, int flags);
int doXferRcp(xferRec *x, int flags);

/* Configuration parameter display. A record made by collect_conf_params
 * points at the tables' own strings: release it by freeing only its name
 * and its entry array, never with free_PKVPs. */
int collect_conf_params(PKVPs *record, struct config_param *table);
int simplify_confparams_to_hTab(PKVPs *record, hTab *index);
int filter_confparams_from_hTab(char **names, hTab *index, int checkVOQ);
int display_confparams_in_hTab(hTab *index, char **names);
struct param_entry **sort_confparams_from_hTab(hTab *index, int *count);
int cmp_params_key(const void *a, const void *b);
void display_params_array(struct param_entry **array, int count);
void free_PKVPs(PKVPs *record);

/* [end parameter display] */


/* [messaging layer: resource usage records, byte blocks] */

/* Messaging layer: the classic resource usage record, its conversions
 * and text form, and the length-prefixed byte block. A negative value
 * means "not available". */
struct zorRusage {
    double utime;
    double stime;
    double maxrss;
    double ixrss;
    double ismrss;
    double idrss;
    double isrss;
    double minflt;
    double majflt;
    double nswap;
    double inblock;
    double oublock;
    double ioch;
    double msgsnd;
    double msgrcv;
    double nsignals;
    double nvcsw;
    double nivcsw;
    double exutime;
};
#define ZOR_RUSAGE_NVALUES 19

struct lenData {
    int len;
    char *data;
};

struct rusage;
void zo_ruunix2zor(const struct rusage *unixRu, struct zorRusage *zorRu);
void zo_ruzor2unix(const struct zorRusage *zorRu, struct rusage *unixRu);
int zorRu2Str(FILE *fp, const struct zorRusage *ru);
int str2zorRu(const char *text, struct zorRusage *ru, int *consumed);
struct zorRusage *cleanZorRusage(struct zorRusage *ru);
struct rusage *cleanRusage(struct rusage *ru);

/* [end messaging layer] */


/* [expressions: scanner, index lists, integer sets, calendars,
 *  time expressions] */

/* Input of the expression scanner and the text of the last parse error. */
extern const char *yybuff;
extern char yyerr[512];
extern int idxerrno;   /* 1 bad range, 2 no memory */
extern int calerrno;   /* 1 year, 2 month, 3 day, 4 calendar, 5 syntax, 7 memory */

int checkNameSpec(const char *name, char **message);

/* Job-array index ranges; an end of 2147483647 is an open end. */
struct idxList {
    int start;
    int end;
    int step;
    struct idxList *next;
};

int idxparse(struct idxList **list, int *limit);

/* Sorted integer sets: ascending lists whose elements are pooled. */
struct listSet {
    int value;
    struct listSet *next;
};

struct listSetIterator {
    struct listSet *pos;
};

struct listSet *listSetAlloc(int value);
void listSetFree(struct listSet *set);
void collectFreeSet(void);
struct listSet *listSetInsert(int value, struct listSet *set);
struct listSet *listSetDel(int value, struct listSet *set);
int listSetMember(int value, struct listSet *set);
int listSetNumEle(struct listSet *set);
int listSetGetEle(int n, struct listSet *set);
int listSetEqual(struct listSet *a, struct listSet *b);
struct listSet *listSetDuplicate(struct listSet *set);
struct listSet *listSetUnion(struct listSet *a, struct listSet *b);
struct listSet *listSetIntersect(struct listSet *a, struct listSet *b);
struct listSet *listSetSub(struct listSet *a, struct listSet *b);
struct listSet *listSetSelect(int low, int high, struct listSet *set);
struct listSetIterator *listSetIteratorCreate(void);
void listSetIteratorAttach(struct listSet *set, struct listSetIterator *iter);
struct listSet *listSetIteratorBegin(struct listSetIterator *iter);
struct listSet *listSetIteratorGetNext(struct listSetIterator *iter);
struct listSet *listSetIteratorEnd(struct listSetIterator *iter);
void listSetIteratorDetach(struct listSetIterator *iter);
void listSetIteratorDestroy(struct listSetIterator *iter);

/* Calendar expressions. Dates are packed as year * 10000 + month * 100 +
 * day, the month counted from 0. */
#define CAL_ATOM       0
#define CAL_NOT        1
#define CAL_AND        2
#define CAL_OR         3
#define CAL_SUB        4
#define CAL_DATES      5

#define CAL_OPEN_END   2147483647   /* "*" as an index end, open date range */

struct indexData {
    int start;
    int end;
    int step;
};

struct dateRange {
    int from;
    int to;
    int reserved;
};

struct yearData {
    int type;
    void *data;
    struct yearData *next;
};

struct periodData {
    int type;
    struct indexData *index;
    struct periodData *next;
};

struct calRecord;

struct dayData {
    int type;
    struct calRecord *calendar;
    char *calName;
    struct indexData *index;
    struct dayData *next;
};

struct calAtom {
    struct yearData *years;
    struct periodData *periods;
    struct dayData *days;
};

struct calExpr {
    int type;
    void *left;
    void *right;
};

/* A host program's calendar: the fields the evaluation reads and keeps. */
struct calRecord {
    char *name;
    char *user;
    char *text;
    int flags;
    int status;          /* -1 not to be evaluated, 1 today is a day, else 0 */
    int reserved[3];
    int lastDay;
    int nextDay;         /* 0 when none */
    struct calExpr *expr;
    int refCount;
};

/* Calendars of the host program: release a record, look one up by name. */
struct kvdFuncs {
    void (*freeCal)(struct calRecord *cal);
    struct calRecord *(*getCal)(const char *name);
};
extern struct kvdFuncs kvd_func;

struct calExpr *calCreate(const char *text, const char *user);
void freeCalExpr(struct calExpr *expr);
void freeCalAtom(struct calAtom *atom);
struct calRecord *createCalRef(struct calRecord *cal);

int dateToInt(int year, int month, int day);
int timeToInt(int hour, int minute);
int dayInYear(int day, int month, int year);
int dayInWeek(int day, int month, int year);
int nextDays(int date, int n);
int getNowday(time_t t);
int getToday(void);
int getNow(time_t t);
char *intToDate(int date);

struct listSet *getCalDays(int from, int to, struct calExpr *expr);
int getCalExprOccs(struct calExpr *expr, int from, int to, int **days);
struct listSet *getAllCalDays(struct calRecord *cal, int *from, int *to);
struct calRecord *calUpdate(struct calRecord *cal, int date);
void setLCNdays(struct listSet *days, int *last, int *current, int *next);
void freeCal(struct calRecord *cal);

/* Time events and [[day:]hour:]minute times. */
int parseTimeEvent(const char *text, char **calName, int **hours, int **minutes,
                   int *duration);
void sortIntArray(int *array);
int parse_time_ex(char *text, float *minute, float *hour, int *day);
int parse_time2(char *text, double *hours, int *day);
int parse_time(char *text, float *hours, int *day);

/* [end expressions] */

/* [section files: section toolkit, conditional reader, shared file, resources] */

/* One row of a section reader's key list: the keyword as files write it,
 * its value on the current line (heap, NULL when none) and its column in
 * the header line (-1 when the header does not name it). A list ends with
 * a row whose key is NULL. */
struct keymap {
    const char *key;
    char *value;
    int position;
};

/* One live-reconfiguration request: the checker of the batch library
 * sends it, the editing engine of a hosting daemon applies it. */
struct liveConfRequest {
    int actions;       /* enumeration: the action to perform */
    int object_type;   /* enumeration: the kind of configuration object */
    char *identity;
    char *key_value;
    char *comments;
    int seq;           /* carried to the daemon unchanged */
};

/* Live-reconfiguration actions and object types. */
enum {
    LIC_ACT_ADDMEMBER = 0, LIC_ACT_RMMEMBER = 1, LIC_ACT_UPDATE = 2, LIC_ACT_CREATE = 3,
    LIC_ACT_DELETE = 4, LIC_ACT_DELETE2 = 5, LIC_ACT_DISABLE = 6, LIC_ACT_SET = 7
};
enum {
    LIC_OBJ_USER = 0, LIC_OBJ_USERGROUP = 1, LIC_OBJ_HOST = 2, LIC_OBJ_HOSTGROUP = 3,
    LIC_OBJ_HOSTPARTITION = 4, LIC_OBJ_QUEUE = 5, LIC_OBJ_LIMIT = 6, LIC_OBJ_APPLICATION = 7,
    LIC_OBJ_COMPUTEUNIT = 8, LIC_OBJ_GPOOL = 9, LIC_OBJ_SERVICECLASS = 10, LIC_OBJ_ADVRSV = 11,
    LIC_OBJ_RESOURCEMAP = 12, LIC_OBJ_RESRSV = 13, LIC_OBJ_HOST2 = 14,
    LIC_NUM_OBJECT_TYPES = 15
};
/* Users of an administrator section: three parallel arrays of count
 * entries; ids are -1 for names that are no user of this host. */
struct admins {
    int count;
    int *uids;
    int *gids;
    char **names;
};

int keyMatch(struct keymap *keyList, char *line, int exact);
int isSectionEnd(char *line, const char *fname, int *lineNum, const char *sectionName);
char *getBeginLine(FILE *fp, int *lineNum);
char *getBeginLineWarning(FILE *fp, int *lineNum, const char *fname);
char *getBeginLineFilterInclude(FILE *fp, int *lineNum, int *sectionBegun, const char *fname,
                                int *included, int *warned);
int readHvalues(struct keymap *keyList, char *line, FILE *fp, const char *fname, int *lineNum,
                int exact, const char *sectionName);
int putValue(struct keymap *keyList, const char *key, const char *value);
int LiC_checkKeywords(struct keymap *keyList, const char *key);
int mapValues(struct keymap *keyList, char *line);
int mapValuesNoStrip(struct keymap *keyList, char *line);
char *getNextValue(char **line);
void doSkipSection(FILE *fp, int *lineNum, const char *fname, const char *sectionName);
int checkSectionIntegrity(FILE *fp, int *lineNum, char **sectionName);
int putInLists(const char *user, struct admins *admins, int *capacity, const char *phrase);
int isInlist(char **names, const char *name, int count);
void freekeyval(struct keymap *keyList);
void freeKeyList(struct keymap *keyList);

/* Conditional configuration files: #define, #if, #elif, #else and #endif
 * build a tree of line blocks and condition nodes; readers walk the branch
 * that each condition's value (set by the record's owner) selects. */
struct confNode {
    struct confNode *thenNode;
    struct confNode *elseNode;
    struct confNode *nextNode;
    char *cond;             /* condition nodes only */
    int firstLine;
    int lineCount;
    char **lines;           /* raw lines of a block */
    int state;
    char *fileName;         /* NULL: the handle's file */
};

struct confStack {
    int top;                /* -1 when empty */
    int capacity;
    struct confNode **items;
};

struct confHandle {
    struct confNode *rootNode;
    char *fileName;
    struct confNode *curNode;
    int lineIndex;
    struct confStack *nodeStack;
};

struct condConf {
    struct confHandle *confhandle;
    int condCount;
    char **condNames;
    int *condValues;        /* 0 false, otherwise true */
};

struct condConf *zo_getconf(const char *fname);
void zo_freeconf(struct condConf *conf);
char *getNextLineC_conf(struct condConf *conf, int *lineNum, int confMode);
char *getNextLine_conf(struct condConf *conf, int confMode);
char *getBeginLine_conf(struct condConf *conf, int *lineNum);
void doSkipSection_conf(struct condConf *conf, int *lineNum, const char *fname,
                        const char *sectionName);
int checkCond(struct condConf *conf, const char *cond);

/* The cluster-wide resource, host-type and host-model record, and one
 * entry of its resource table. */
#define ZO_RES_NAME_LEN 40
#define ZO_RES_DESC_LEN 256
#define ZO_TYPE_NAME_LEN 40
#define ZO_ARCH_NAME_LEN 128
#define ZO_MAX_TYPES 128
#define ZO_MAX_MODELS 1026

enum resValueType { ZO_RES_BOOLEAN = 0, ZO_RES_NUMERIC = 1, ZO_RES_STRING = 2, ZO_RES_EXTERNAL = 4 };
enum resOrderType { ZO_ORDER_INCR = 0, ZO_ORDER_DECR = 1, ZO_ORDER_NA = 2 };

#define RESF_BUILTIN     0x1
#define RESF_DYNAMIC     0x2
#define RESF_GLOBAL      0x4
#define RESF_SHARED      0x8
#define RESF_RELEASE     0x40
#define RESF_NONCONSUMABLE 0x100
#define RESF_ALLHOSTS    0x100000

struct resItem {
    char name[ZO_RES_NAME_LEN];
    char description[ZO_RES_DESC_LEN];
    int32_t valueType;
    int32_t orderType;
    int32_t flags;
    int32_t interval;       /* seconds; 0 for a static resource */
};

struct zoInfo {
    int32_t nRes;
    struct resItem *resTable;
    int32_t nTypes;
    char hostTypes[ZO_MAX_TYPES][ZO_TYPE_NAME_LEN];
    int32_t nModels;
    char hostModels[ZO_MAX_MODELS][ZO_TYPE_NAME_LEN];
    char hostArchs[ZO_MAX_MODELS][ZO_ARCH_NAME_LEN];
    int32_t modelRefs[ZO_MAX_MODELS];
    float cpuFactor[ZO_MAX_MODELS];
    int32_t numIndx;
    int32_t numUsrIndx;
};

/* The shared configuration file: its zoInfo and the clusters. */
struct sharedConf {
    struct zoInfo *zoinfo;
    int clusterCount;
    char **clusterNames;
    char **servers;         /* SERVERS of each cluster, "" when none */
};
extern struct sharedConf *sConf;

struct sharedConf *zo_readshared(const char *fname);
int zo_doinclude(FILE *fp, int *lineNum, const char *fname, char *rest, int *modelSeen,
                 int *resourceSeen, int *clusterSeen, int *typeSeen);
int zo_readIncludeshared(const char *fname, int lineNum, const char *includeName,
                         int *modelSeen, int *resourceSeen, int *clusterSeen, int *typeSeen);
int do_HostTypes(FILE *fp, int *lineNum, const char *fname, int *included);
int do_HostModels(FILE *fp, int *lineNum, const char *fname, int *included);
int do_Clusters(FILE *fp, int *lineNum, const char *fname, int *included);
int addHostType(const char *type, const char *fname, int lineNum);
int addHostModel(const char *model, const char *arch, float cpuFactor, const char *fname,
                 int lineNum);

/* Resource table of the shared file's zoInfo: built-in resources, the
 * Resource and NewIndex sections and the predefined external resources. */
extern int sizeofRes;
int initResTable(void);
int do_Resources(FILE *fp, int *lineNum, const char *fname, int *included);
int do_Index(FILE *fp, int *lineNum, const char *fname, int *included);
int setIndex(struct keymap *keyList, const char *fname, int lineNum);
int resNameDefined(const char *name);
int zo_addBuiltInExtRes(void);
int zo_isBuiltInExtRes(const char *name);
void zo_initPredefinedExtRes(void);
int validType(const char *type);
int getGpuAutoConfigInLib(void);
void setGpuAutoConfigInLib(int value);
int getZukGpuNewSyntax(void);
void setZukGpuNewSyntax(int value);
int checkZORUDPPortRangeParam(const char *value);

/* [end section files] */

/* [container images] */

/* Container images known to the load-information daemons: the images of
 * one host, and the cluster view with a host bit map per image version.
 * Every string and array is owned by its record. */
typedef struct DockerImgVer {
    char *version;
    int bitMapLen;
    int *hostBitMap;            /* bitMapLen words over the cluster's hosts */
} DockerImgVer;

typedef struct DockerImgInfo {
    char *imageName;
    int versionNum;
    DockerImgVer *versions;
} DockerImgInfo;

typedef struct hostDockerImgs {
    int imageNum;
    DockerImgInfo *images;
} hostDockerImgs;

typedef struct clsDockerImgs {
    int hostNum;
    char **hosts;
    int imageNum;
    DockerImgInfo *images;
} clsDockerImgs;

/* "Fields" releases what a record owns; the plain form also frees the
 * record and clears the caller's pointer. */
void freeDockerImgVerFields(DockerImgVer *ver);
void freeDockerImgVer(DockerImgVer **ver);
void freeDockerImgInfoFields(DockerImgInfo *info);
void freeDockerImgInfo(DockerImgInfo **info);
void freeHostDockerImgsFields(hostDockerImgs *imgs);
void freeHostDockerImgs(hostDockerImgs **imgs);
void freeClsDockerImgsFields(clsDockerImgs *imgs);
void freeClsDockerImgs(clsDockerImgs **imgs);

void zo_setDockerImgXDRFlag(int flag);
int zo_vornReportDockerImg(void);
int isDockerEnv(struct hTab *tab);

/* [end container images] */


/* [host naming: socket addresses, preferred address masks, condensed
 *  host-name patterns] */

#include <sys/socket.h>
struct addrinfo;
struct hostent;

/* Socket addresses: IPv4 and IPv6 records (any other family is no address);
 * ports stay in network byte order. The IPv6 switch follows the
 * configuration; the probes answer 1 usable, 0 not, -1 undecided. */
#define SOCKADDR_LOOPBACK 1
#define SOCKADDR_WILDCARD 2
void controlSupport4IPv6(int flag);
int sockaddr_isaddrspecial(const struct sockaddr *a, int kind);
int sockaddr_setaddrspecial(struct sockaddr *a, int kind);
int sockaddr_cmpaddr(const struct sockaddr *a, const struct sockaddr *b);
int sockaddr_cmpaddr2(const struct sockaddr *a, const struct sockaddr *b);
int sockaddr_cmpport(const struct sockaddr *a, const struct sockaddr *b);
int sockaddr_setport(struct sockaddr *a, int port);
int sockaddr_getport(const struct sockaddr *a);
int sockaddr_size(const struct sockaddr *a);
char *sockaddr_ntop_address(const struct sockaddr *a, char *buf, int size, int withPort);
int sockaddr_pton(struct sockaddr *a, const char *text);
int straddr_isIPv4(const char *text);
int straddr_isIPv6(const char *text);
/* The two forms without _r return static storage, overwritten per call. */
struct sockaddr *convertFromIPv4MappedIPv6(const struct sockaddr *a);
int convertToIPv4MappedIPv6_r(const struct sockaddr *a, struct sockaddr *out);
struct sockaddr *convertToIPv4MappedIPv6(const struct sockaddr *a);
int ipv4enabled(void);
int ipv6enabled(void);
int isGlobalIPv6Address(const struct sockaddr *a);

/* Preferred address masks: blank-separated address/bits items (bits 0 to
 * 32) that put a host's preferred address first. */
typedef struct ipMask {
    struct sockaddr_storage addr;  /* an IPv4 socket address */
    uint8_t maskBits;
} ipMask;
typedef struct ipMaskList {
    int numMasks;
    ipMask *masks;
} ipMaskList;
/* Bit 0 of the family options: IPv6 before IPv4 when both are usable. */
#define VYD_PREFER_IPV6 0x1
int vyd_validatemask(const char *maskText);
int vyd_init_ip_mask_list(const char *maskText, ipMaskList **list);
int vyd_free_ip_mask_list(ipMaskList *list);
int vyd_reorderaddrlistbymask(struct hostent *entry, const char *maskText);
int vyd_reorderaddrlistbymask2(struct hostent *entry, const ipMaskList *list);
int vyd_reorderaddrinfobymask(struct addrinfo **head, const char *maskText);
int vyd_reorderaddrinfobymask2(struct addrinfo **head, const ipMaskList *list);
void vyd_reorderByOptions(struct addrinfo **head, int options);
struct hostent *vyd_gethostbynameex(const char *name, const char *maskText);
struct hostent *vyd_gethostbynameex2(const char *name, const ipMaskList *list);
struct hostent *vyd_gethostbyaddrex(const void *addr, int len, int type, const char *maskText);
struct hostent *vyd_gethostbyaddrex2(const void *addr, int len, int type, const ipMaskList *list);
void vyd_gethostbyname_r(const char *name, struct hostent *entry, char *buf, int buflen,
                         struct hostent **result, int *error, const char *maskText);
void vyd_gethostbyname_r2(const char *name, struct hostent *entry, char *buf, int buflen,
                          struct hostent **result, int *error, const ipMaskList *list);
int vyd_getaddrinfoex(const char *node, const char *service, const struct addrinfo *hints,
                      struct addrinfo **result, const char *maskText, int options);
int vyd_getaddrinfoex2(const char *node, const char *service, const struct addrinfo *hints,
                       struct addrinfo **result, const ipMaskList *list, int options);
void vyd_freeaddrinfo(struct addrinfo *list);

/* Condensed host-name patterns such as node[01-10,15]: counted, expanded
 * into names, or split into patterns of one bracket group each. Failures
 * set zoerrno (139 to 148, 98) and the batch error number through berr.
 * The arrays and their names belong to the caller. */
int64_t checkHostPattern_ext(const char *pattern, int *berr);
char **expandCondensedHostName(const char *pattern, int *count, int mode);
char **expandCondensedHostName_r(const char *pattern, int *count, char ***array);
char **condensed_parser(const char *pattern, int *count, int limit, int *berr,
                        int64_t *total, char ***array, int *entries, int mode);
/* A count of 0 on entry starts a new accumulation; otherwise the names are
 * appended to the array of the previous call. */
char **expandCondensedHosts_ext(const char *pattern, int *count, int limit, int *berr);
char **convert_multi_to_single_range(const char *pattern, int *count, int limit, int *berr);
int expandCondensedHosts_ext_r(const char *pattern, int *count, int limit, int *berr,
                               char ***array);

/* [end host naming] */

/* [load-information messages: load, placement, host, cluster,
 *  configuration, administration and GPU records] */

#define ZO_RESREQ_LEN 512          /* a requirement text travels in place below this */
#define ZO_WINDOWS_LEN 512         /* time windows text and its terminator */
#define ZO_GPU_TEXT_LEN 64
#define ZO_GPU_STATE_LEN 1024
#define ZO_PASSWD_BLOCK_LEN 64

struct decisionReq {
    int ofWhat;
    int options;
    char hostType[ZO_TYPE_NAME_LEN];
    int numHosts;
    char *resReq;
    int numPrefs;
    char **preferredHosts;
};

struct placeInfo {
    char hostName[ZO_HOST_NAME_LEN];
    int numTask;
};

struct placeReply {
    int numHosts;
    struct placeInfo *placeInfo;
};

struct jobXfer {
    int numHosts;
    char *resReq;
    struct placeInfo *placeInfo;
};

struct loadReply {
    int nEntry;
    int nIndex;
    char **indicies;            /* nIndex names and a NULL */
    struct hostLoad *loadMatrix;
    int flags;
    unsigned int loadOpts;
};

/* Compact cluster table of host and cluster replies; names point into
 * the decoder's block. */
struct shortZoInfo {
    int nRes;
    char **resName;
    int nTypes;
    char *hostTypes[ZO_MAX_TYPES];
    int nModels;
    char *hostModels[ZO_MAX_MODELS];
    float cpuFactors[ZO_MAX_MODELS];
};

/* Host flag bits of shortHInfo. */
#define HINFO_SHARED_RESOURCE 0x4
#define HINFO_MEM_64BIT       0x40

struct shortHInfo {
    char hostName[ZO_HOST_NAME_LEN];
    int hTypeIndx;
    int hModelIndx;
    int maxCpus;
    int maxMem;
    int maxSwap;
    int maxTmp;
    int nDisks;
    int resClass;
    char *windows;              /* "-" when the host has none */
    float *busyThreshold;
    int flags;
    int rexPriority;
    int nRInt;
    int *resBitMaps;
    int *dResBitMaps;
    int extraFlags;
    int classCode;
    int numCores;
    struct sockaddr_storage addr;
    int numProcs;
    int coresPerProc;
    int threadsPerCore;
    struct xnode *topology;     /* NULL: none */
    time_t statusTime;
};

struct hostInfoReply {
    int nHost;
    int nIndex;
    struct shortZoInfo *shortZoInfo;
    struct shortHInfo *hostMatrix;
};

struct vornHostAnnReq {
    int numHosts;
    char **hostNames;
    int options;
};

struct masterInfo {
    char hostName[ZO_HOST_NAME_LEN];
    uint32_t addr;              /* network order */
    uint16_t portno;            /* network order */
};

struct clusterInfoReq {
    char *resReq;
    int listsize;
    char **clusters;
    int options;
};

struct clusterList {
    int nClus;
    char **clusterNames;
};

struct shortCInfo {
    char clName[ZO_CLUSTER_NAME_LEN];
    char masterName[ZO_HOST_NAME_LEN];
    char managerName[ZO_USER_NAME_LEN];
    int managerId;
    int status;
    int resClass;
    int typeClass;
    int modelClass;
    int numIndx;
    int numUsrIndx;
    int usrIndxClass;
    int numServers;
    int numClients;
    int nAdmins;
    int *adminIds;
    char **admins;
    int nRes;                   /* bits; the map has nRes/32 + 1 words */
    int *resBitMaps;
    int nTypes;
    int *hostTypeBitMaps;
    int nModels;
    int *hostModelBitMaps;
    int clusterAttr;
    char clusterText[ZO_CLUSTER_TEXT_LEN];
    char clusterTag1[ZO_CLUSTER_NAME_LEN];
    char clusterTag2[ZO_CLUSTER_NAME_LEN];
};

struct clusterInfoReply {
    int nClus;
    struct shortZoInfo *shortZoInfo;
    struct shortCInfo *clusterMatrix;
};

struct cInfo {
    char clName[ZO_CLUSTER_NAME_LEN];
    char masterName[ZO_HOST_NAME_LEN];
    char managerName[ZO_USER_NAME_LEN];
    int managerId;
    int status;
    int resClass;
    int typeClass;
    int modelClass;
    int numIndx;
    int numUsrIndx;
    int usrIndxClass;
    int numServers;
    int numClients;
    int nAdmins;
    int *adminIds;
    char **admins;
    int nRes;
    int *resBitMaps;
    int clusterAttr;
    char **indexNames;          /* numIndx names */
    struct shortZoInfo shortZoInfo;
    int nTypes;
    int *hostTypeBitMaps;
    int nModels;
    int *hostModelBitMaps;
    char clusterText[ZO_CLUSTER_TEXT_LEN];
    char clusterTag1[ZO_CLUSTER_NAME_LEN];
};

struct zoResourceInstance {
    char *value;
    int nHosts;
    char **hostList;
};

struct zoResourceInfo {
    char *resourceName;
    int nInstances;
    struct zoResourceInstance *instances;
};

struct resourceInfoReq {
    int numResourceNames;
    char **resourceNames;
    char *hostName;
    int options;
};

struct resourceInfoReply {
    int numResources;
    struct zoResourceInfo *resources;
    int badResource;
};

struct zorUpdConf {
    int numPairs;
    char **keys;
    char **values;
};

struct zorUpdAdmins {
    int nAdmins;
    char **admins;
};

struct zorAddHost {
    char *hostName;
    int numPairs;
    char **keys;
    char **values;
};

struct zorRemoveHost {
    char *hostName;
};

struct vornLock {
    int uid;
    int lockOp;
    time_t lockTime;
    char userName[ZO_USER_NAME_LEN];
};

/* Password blocks travel as the sender prepared them. */
struct userPasswd {
    char *user;
    char *passwd;               /* ZO_PASSWD_BLOCK_LEN bytes */
    char *passwd2;
};

struct userPasswdWithAuth {
    char *user;
    char *passwd;
    char *passwd2;
    zorAuth *auth;
};

struct voqActivate {
    int unused;                 /* not sent */
    int activate;
};

struct voqVarskEnv {
    int unused;                 /* not sent */
    char *envName;
    char *envValue;
};

struct zorLiveConf {
    int objectType;
    int operation;
    char *objectName;
    int numPairs;
    char **keys;
    char **values;
};

struct liveHostReplay {
    int status;
    struct hostInfoReply *hostInfoReply;   /* status 0 */
    char *errMsg;                          /* otherwise */
};

struct keyVal {
    char *key;
    char *val;
};

struct keyValList {
    int numkvs;
    struct keyVal *kvs;
};

struct gpuAttr {
    int gpuId;
    char gpuText1[ZO_GPU_TEXT_LEN];
    char gpuText2[ZO_GPU_TEXT_LEN];
    char gpuText3[ZO_GPU_TEXT_LEN];
    float gpuFactor;
    char gpuText4[ZO_GPU_TEXT_LEN];
    int nNvlinks;
    int *nvlinkMasks;
};

struct gpuLoad {
    int gpuId;
    float loadValue1;
    int gpuState;
    char stateText[ZO_GPU_STATE_LEN];
    int loadCount1;
    int loadCount2;
    float loadValue2;
    float loadValue3;
    float loadValue4;
};

struct hostGpuInfo {
    char hostName[ZO_HOST_NAME_LEN];
    char gpuHostText[ZO_GPU_TEXT_LEN];
    int ngpus;
    float gpuValue1;
    float gpuValue2;
    float gpuValue3;
    struct gpuAttr *gpuAttrs;
    struct gpuLoad *gpuLoads;
    struct xnode *topology;     /* NULL: none */
    struct keyValList gKvs;
};

struct hostGpuInfoReply {
    int nHosts;
    int options;
    struct hostGpuInfo **hosts;
};

#define CPUBIND_MBD 1
#define CPUBIND_SBD 2
#define CPUBIND_VORN 3
struct cpuBindInfo {
    int daemonType;
    int threadTag;
    int numCpus;
    int *cpuList;
};

struct cpuBindInfoList {
    int numBind;
    struct cpuBindInfo *bindList;
};

/* [end load-information messages] */

/* [topology tree: growable arrays, typed attributes, host topology nodes] */

/* Objects of one size stored contiguously; initFn runs on each new object
 * (negative: refused), finiFn on each object when the array is finalised. */
typedef struct xarray {
    int numObjs;
    int capacity;
    int step;
    int objSize;
    void *objs;
    int (*initFn)(void *obj);
    int (*finiFn)(void *obj);
} xarray;

#define XARRAY_STEP 5
#define XTREE_ENOMEM (-12)

/* Type codes of attribute values. */
#define XDATA_UNKNOWN 0
#define XDATA_INT     1
#define XDATA_UINT    2
#define XDATA_FLOAT   3
#define XDATA_LONG64  4
#define XDATA_STRING  5
#define XDATA_NTYPES  6

typedef struct xdata {
    int type;
    union {
        int i;
        unsigned int u;
        float f;
        int64_t l;
        char *s;        /* owned */
    } data;
} xdata;

typedef struct xattr {
    int key;
    xdata value;
} xattr;

/* Node types; a deeper level has a larger number. */
#define XNODE_CLUSTER 1
#define XNODE_HOST    2
#define XNODE_NUMA    3
#define XNODE_SOCKET  4
#define XNODE_CACHE   5
#define XNODE_CORE    6
#define XNODE_PU      7
#define XNODE_GROUP   8
#define XNODE_BRIDGE  9
#define XNODE_PCIDEV  10

/* Attribute keys. */
#define XATTR_NAME        1
#define XATTR_FLAGS       2
#define XATTR_CACHE_SIZE  3
#define XATTR_MEM         4    /* float megabytes of a host or NUMA node */
#define XATTR_USED_MEM    5    /* float */
#define XATTR_L           6
#define XATTR_BIND_ENABLE 7
#define XATTR_INUSE       8    /* int 1 when the processing unit is in use */
#define XATTR_GPU_BUSID   11   /* string on PCI device nodes */
#define XATTR_AVAIL_GPUS  12   /* int */
#define XATTR_HOST_MARK   14   /* int 1 on host nodes of expanded host records */

/* A node owns its attributes (xattr) and its children (xnode pointers). */
typedef struct xnode {
    int type;
    int index;
    xarray attrs;
    xarray children;
} xnode;

/* Options of xtree_print. */
#define XPRINT_HOST_TEXT 0x1    /* append text to the host line */
#define XPRINT_DETAIL    0x4    /* node numbers, used memory, in-use marks */
typedef struct xprintOptions {
    int flags;
    int indent;
    int unit;       /* index into ZOR_UNIT_C; 0 or -1: megabytes unscaled */
    char *text;
} xprintOptions;

#define XTREE_ALL_CPUS 2147483647

int xarray_init(xarray *array, int step, int objSize, int (*initFn)(void *), int (*finiFn)(void *));
int xarray_new_obj(xarray *array, void **obj);
int xarray_add_obj(xarray *array, const void *obj);
int xarray_increase_capacity(xarray *array);
int xarray_fini(xarray *array);
int xarray_kill_objs(xarray *array);

int xattr_init(xattr *attr);
int xattr_fini(xattr *attr);
int xdata_va_assign(xdata *value, int type, va_list ap);
int xtree_new_attr(xnode *node, int key, int type, ...);
xattr *xtree_get_attr(xnode *node, int key);
xattr *xtree_nth_attr(xnode *node, int n);
void xattr_copy(xnode *dest, const xnode *src);
const char *xtree_attrKey2Name(int key);
const char *xtree_objType2Name(int type);

int xtree_init(xnode *node);
int xtree_new(xnode **slot);
int xtree_kill(xnode **slot);
int xtree_fini(xnode *node);
int xtree_new_child(xnode *node, xnode **child);
int xtree_add_child(xnode *node, xnode *child);
xnode *xtree_nth_child(xnode *node, int n);
xnode *xtree_getSpecificNode(xnode *root, int n, int type);
int xtree_getNodeAmt(xnode *node, int type);
int xtree_traverse(xnode *node, int (*fn)(xnode *));
int xtree_traverse_backRoot(xnode *node, int arg, int (*fn)(xnode *, int));
int xtree_compare(xnode *a, xnode *b);
float xnode_get_mem(xnode *node);
int xtree_ignoreObj(int type);
xnode *xtree_filter(xnode *root);
int xtree_setNode(xnode *dest, xnode *src);
xnode *xtree_duplicate(xnode *root);
void xnode_copy(xnode *dest, xnode *src);
xnode *xtree_trim(xnode *root, unsigned short *cpus, int numCpus);
int xnode_trim(xnode *dest, xnode *src, unsigned short *cpus, int numCpus);
int inCpuList(int cpu, unsigned short *cpus, int numCpus);

void xtree_print(xnode *node, int depth, xprintOptions *opt);
void print_attr(xnode *node, int depth, xprintOptions *opt);
char *format_pu(xnode *node, char **text, int markInUse);
char *format_mem(xnode *node, int unit, char buf[32], int total);
void dumpHostTopology(xnode *node, int level);

/* [end topology tree] */

/* [host naming: the host-name cache, its files and views] */

/* The host-name cache answers from its name and address caches, then the
 * registered-hosts cache file, the product hosts file and the resolver.
 * Chains it hands out are the caller's, released with ns_freeaddrinfo. */
void ns_freeaddrinfo(struct addrinfo *chain);
void ns_setLogClass(int mask);
void ns_setSyslogFuncPointer(void (*hook)(int level, const char *text));
void ns_setIgnoreHostNameCheck(void);
int ns_getIgnoreHostNameCheck(void);
int ns_setP4RegHostsCache(const char *clusterName);
void setDaemonMode(int flag);
int getDaemonMode(void);
int isInDHCPEnv2(void);
const char *getLasLogMsg(void);
void ns_setNSLookupTimeout(int milliseconds);
int ns_getnameinfo(const struct sockaddr *addr, socklen_t len, char *host, socklen_t hostLen,
                   char *serv, socklen_t servLen, int flags);
void ns_addHostCacheEntrys(char **names, int count);
int ns_updateAddrInfoByName(const char *name, const struct sockaddr *addr);
void ns_updateCache(void);
void ns_rebuildHostCache(void);
/* The DNS cache file of a daemon and the registered-hosts cache file. */
int my_zo_strcat(char *buf, int size, const char *text);
int getDNSCachingFilePath(char *buf, int size);
int flushHostDNSNameCacheToFile(void);
void checkDNSCacheFlush(const char *intervalText);
void setDNSCacheFlushTime(time_t t);
time_t getDNSCacheFlushTime(void);
const char *getRegHostsCacheFilePath(void);
int setLastModifiedTime4RegHostsCache(const char *path);
int loadRegHostsCacheFile(const char *path);
int updateRegHostsCacheFileMapItem(const char *name, const char *addr, const char *secondAddr);
int dumpRegHostsCacheFile(void);
int existInRegHostsCahe(const char *name);
/* Views: "ALL_HOSTS" asks for every cached host. */
int ns_logHostCache(const char *host, const char *fileName);
int logAllHostCache(const char *fileName);
int logOneHostCache(void *hostList, const char *key, const char *fileName, int mode);
int ns_getHostCacheStr(const char *host, char **text);
char *stringCat(char *text, const char *addition, int count, int *capacity);
void ns_logIPv6Options(void);
/* One line per node of an address-info chain at the given level, whatever
 * the log class, after the headline when there is one; label NULL is
 * "dumpAddrinfo". */
void dumpAddrinfo(const struct addrinfo *chain, const char *label, int level, const char *headline);

/* Helpers of the older host interface: the normalised official name (strip
 * domains, lower case; NULL with zoerrno 23), domain cutting in place, the
 * "address:port" text of an IPv4 socket address (static) and the port of a
 * "host:port" text plus the service id (0 to 3), -1 without a port. */
struct sockaddr_in;
char *unifyOfficialName(const char *name);
void stripDomain_(char *name);
char *sockAdd2Str_(const struct sockaddr_in *addr);
int Getportbyhost_(const char *text, int serviceId);

/* The older host cache and its sources. The hook answers the attribute
 * bits of a host (or -1); the daemon identity and the name-lookup counter
 * are the embedding daemon's; libHostLookupTimeout (milliseconds, negative
 * for none) bounds a system lookup through a resolver child. Host entries
 * returned are the library's own, valid until the next lookup. */
extern int (*getHostAttribFuncP)(const char *name, int ttl);
extern int daemonId;
extern int nPERF_FindHostInCacheByNameCnt;
extern int libHostLookupTimeout;
int whichDaemonAmI(void);
int isInDHCPEnv(void);
char *zo_getmyhostname(void);
struct hostent *my_gethostbyname(const char *name);
struct hostent *getHashCacheEnt(const char *name);
struct hostent *filteredGetHostByName(const char *name);

/* Asked hosts and clusters of a command option, and the host serving the
 * file system of a path. */
int getAskedHosts_(const char *text, char ***list, int *count, int *badIndex, int resolve);
int getAskedHosts2_(const char *text, char ***list, int *count, int *badIndex, int resolve);
int getAskedClusters_(const char *text, char ***list, int *count);
char *zo_getmnthost(const char *path);
/* 1 when the name is a known cluster, 0 when not, -1 when the list of
 * clusters cannot be fetched. */
int zo_isclustername(const char *name);

/* [end host naming: the host-name cache] */

/* [load-information services the batch library relies on] */

/* Load of one host: its name, status words and load indices. */
struct hostLoad {
    char hostName[ZO_HOST_NAME_LEN];
    int *status;
    float *li;
};
/* Bit of the first status word that marks a host to skip. */
#define ZO_HOST_STATUS_SKIP 0x10000

extern int flagFloatClient;     /* 1 when this host is a floating client */
char *zo_getclustername(void);
struct hostLoad *zo_load(const char *resReq, int *numHosts, int options, const char *fromHost);
/* CPU factor of a host or of a host model, in a static float. */
float *zo_gethostfactor(const char *host);
float *zo_getmodelfactor(const char *model);
int pingVorn(const char *host);

/* Cluster, host, load, GPU and container questions to the load-information
 * daemon. Records handed out belong to the library and stay valid until the
 * next call of the same kind, unless said otherwise. */
char *zo_gethostmodel(const char *hostName);
int zo_gethostfactor4Yaskelm(const char *host, float *factor);
struct zoInfo *zo_info(void);
char **zo_indexnames(struct zoInfo *info);
struct zoResourceInfo *zo_sharedresourceinfo(char **resources, int *numResources, const char *hostName,
                                             int options);
int free4hostinfo(void);
struct hostLoad *zo_loadinfo(const char *resReq, int *numHosts, int options, const char *fromHost,
                             char **hostList, int listSize, char ***nameList);
struct hostLoad *zo_loadofhosts(const char *resReq, int *numHosts, int options, const char *fromHost,
                                char **hostList, int listSize);
int zo_loadadj(const char *resReq, struct placeInfo *entries, int count);
int zo_isgpures(const char *name);
void set_loadinfo_UseTcp(void);
int is_loadinfo_useTcp(void);
extern int isGD_unknown_;
/* The caller owns the tree and the list these two fill. */
int zo_getGpuTopo(struct xnode **out);
int zo_bindinfo(int daemonType, struct cpuBindInfoList *list);
void cpuBindInfo2Env(struct cpuBindInfoList *list);
void destroyCpuBindInfoList(struct cpuBindInfoList *list);
struct hostGpuInfo *zo_gethostgpuinfo(const char *resReq, int *numhosts, char **hostlist, int listsize,
                                      int options);
void zo_freeHostGpuInfoFields(struct hostGpuInfo *record);
void zo_freeHostGpuInfo(struct hostGpuInfo **record);
void freeupZorLiveConf(struct zorLiveConf *conf);
/* The caller releases the result with freeClsDockerImgs. */
struct clsDockerImgs *zo_getDockerImgs(const char *host);

/* [end load-information services] */

/* [connection table of the remote execution client] */

/* 1 when the host, by its official name, has a recorded connection. */
int zo_isconnected(const char *host);
/* Official names of the connected hosts (at most 256), NULL-ended; a
 * static list overwritten by the next call. */
char **zo_findmyconnections(void);

/* [end connection table] */

#endif /* ZO_H */
