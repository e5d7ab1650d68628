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

/* [end text primitives] */


/* [errors, logging, log masks] */

/* [end errors, logging] */


/* [user identity, passwd cache, debug logging] */

/* [end user identity] */


/* [containers: hash table, lists, bit sets, queues, small sets, Base64,
 *  profiler] */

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

/* [end containers] */


/* [units, address ranges, MD5, ciphers, portable encodings, rusage,
 *  host value, name matching] */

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

int setConfEnvOv(const char *key, const char *value, struct config_param *table, int override);
int setConfEnv(const char *key, const char *value, struct config_param *table);
int setConfEnv2(const char *key, const char *value, struct config_param *table);
int matchEnv(const char *key, const struct config_param *table);
int replaceZorByVoq(char **first, char **second);
void convertToVoqParams(void);
void convertAllToZorParams(void);
int setConfParam(const char *name, const char *value);

/* [end configuration] */


/* [parameter display, cluster configuration records, command-line helpers,
 *  privileges] */

/* [end parameter display] */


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

#endif /* ZO_H */
