// The reservation time table that a hosting master daemon keeps: entries,
// their host allocations, the weekly slot planners, disabled days, time
// windows and the table's text files. Everything runs on the daemon's one
// thread; the daemon's hosts, jobs and queues are reached through the ten
// helpers it installs with RsvMod_init.
#ifndef ZUK_RSV_H
#define ZUK_RSV_H

#include <stdint.h>
#include <time.h>

#include "zuk.h"

// Values stored in zukerrno or handed to failWith_. The allocation code pairs several of them by
// kind of reservation: ZUKE_RSV_NOT_ENOUGH and ZUKE_RSV_LAST_SLOT speak of slots,
// ZUKE_RSV_NOT_ENOUGH_HOSTS and ZUKE_RSV_LAST_HOST of whole hosts. The two LAST codes refuse a
// removal that would leave a reservation with nothing.
enum {
    ZUKE_RSV_NOT_ENOUGH = 190,
    ZUKE_RSV_BAD_ID = 191,
    ZUKE_RSV_ID_LIMIT = 192,
    ZUKE_RSV_BAD_POLICY = 208,
    ZUKE_RSV_START_PAST = 247,
    ZUKE_RSV_END_PAST = 248,
    ZUKE_RSV_EXEC_SYNTAX = 306,
    ZUKE_RSV_EXEC_EVENT = 307,
    ZUKE_RSV_MOD_BAD_ID = 311,
    ZUKE_RSV_ADD_NEEDS_N = 316,
    ZUKE_RSV_LAST_SLOT = 317,
    ZUKE_RSV_BAD_DISABLE = 320,
    ZUKE_RSV_NAME_EXISTS = 321,
    ZUKE_RSV_BAD_NAME = 322,
    ZUKE_RSV_ACTIVE_START = 323,
    ZUKE_RSV_DISABLED = 325,
    ZUKE_RSV_HOST_NOT_IN = 327,
    ZUKE_RSV_BUSY = 330,
    ZUKE_RSV_DISABLE_PAST = 334,
    ZUKE_RSV_NEED_DAY = 337,
    ZUKE_RSV_END_BEFORE = 385,
    ZUKE_RSV_NO_USER = 659,
    ZUKE_RSV_NOT_ENOUGH_HOSTS = 660,
    ZUKE_RSV_HOST_BUSY_WINDOW = 661,
    ZUKE_RSV_NOT_MEMBER = 663,
    ZUKE_RSV_LAST_HOST = 664,
};

// Operation codes of the reservation requests.
enum { ZUK_RSV_ADD = 45, ZUK_RSV_REMOVE = 46, ZUK_RSV_INFO = 47, ZUK_RSV_POLICY = 48, ZUK_RSV_MODIFY = 125 };

// Option bits of requests and entries.
enum {
    RSV_OPT_USER = 0x1,
    RSV_OPT_GROUP = 0x2,
    // Overrides the unit: a request with this bit is not treated as a host reservation even when
    // its unit is "host", and one asked host with slots already reserved fails the whole request.
    RSV_OPT_SYSTEM = 0x4,
    // Callers pass the masked value on as the recurring argument, so that argument is 0 or 8, not
    // 0 or 1; test it for non-zero and do not compare it with 1.
    RSV_OPT_RECUR = 0x8,
    RSV_OPT_KIND1 = 0x10,
    RSV_OPT_KIND2 = 0x20,
    RSV_OPT_OPEN = 0x40,
    RSV_OPT_CLOSED = 0x100,
    RSV_OPT_EXEC = 0x200,
    RSV_OPT_DISABLE_NODATE = 0x800,
    RSV_OPT_DISABLE = 0x1000,
    RSV_OPT_ADDRES = 0x2000,
    RSV_OPT_RMRES = 0x4000,
    RSV_OPT_DESC = 0x8000,
    RSV_OPT_TWCHANGED = 0x10000,
    RSV_OPT_SWITCHED = 0x20000,
    RSV_OPT_USERCHANGED = 0x40000,
    RSV_OPT_NAMED = 0x80000,
    RSV_OPT_ONEFIELD1 = 0x200000,
    RSV_OPT_ONEFIELD2 = 0x400000,
    RSV_OPT_EMPTY = 0x800000,
    RSV_OPT_FLAG1 = 0x1000000,
    RSV_OPT_FLAG2 = 0x2000000,
    RSV_OPT_QUEUES = 0x4000000,
    RSV_OPT_PRE = 0x8000000,
    RSV_OPT_PRETIME = 0x10000000,
    RSV_OPT_POST = 0x20000000,
    RSV_OPT_POSTTIME = 0x40000000,
};

#define RSV_VERSION "10.108"
#define RSV_NAME_MAX 40
#define RSV_DESC_MAX 512
#define RSV_CREATOR_LEN 40
#define RSV_STATE_INACTIVE 1
#define RSV_STATE_ACTIVE 4
#define RSV_MODFLAG_COUNT 0x2
#define RSV_TAB_BUCKETS 37
#define RSV_DAYS 7
// Ten minutes a slot: 24 * 60 / 144 = 10.
#define RSV_SLOTS_PER_DAY 144

// A calendar day without a time. Months count from 0 as in struct tm, but the year is the full
// one, so moving between the two means adding or subtracting 1900.
struct tmDay {
    int mday;   // 1-31
    int wday;   // 0-6, Sunday 0
    int mon;    // 0-11
    int year;   // full year
};

struct RsvWeek {
    struct tmDay firstDay;   // the Sunday
    struct tmDay lastDay;    // the Saturday
};
extern struct RsvWeek rsvWeekRecur;

struct RsvDisableDuration {
    listEntry links;
    struct tmDay start;
    struct tmDay end;
};

// One host's share of a reservation. numRun and numSusp are parts of count, so what can still be
// given back is count - numRun - numSusp: with 8 reserved, 3 running and 2 suspended, 3 are free.
// The vector owns resName, which RsvEnt_freeAllocVector releases.
struct ResAlloc {
    char *resName;
    int count;
    int numRun;
    int numSusp;
};

// One attached job; the id travels low word first.
struct rsvJobEnt {
    listEntry links;
    int64_t jobId;
};

struct RsvEnt {
    time_t rsvReqTime;
    time_t activeTime;
    char *version;
    int options;
    int uid;
    char *rsvId;
    char *name;
    // The length of alloc. The two change together, and the old vector has to be freed with the
    // old length before a new one is stored here.
    int numAlloc;
    struct ResAlloc *alloc;
    char *timeWindow;
    time_t duration;
    char creator[RSV_CREATOR_LEN];
    int numRsvJobs;
    listHeader *jobList;
    int state;
    int daemonInt1, daemonInt2, daemonInt3;   // the hosting daemon's
    struct rsvExecCmd *execCmd;
    char *description;
    char *nextInstance;
    listHeader *disabledDurations;
    char *rsvUnit;
    int numUsers;
    char **users;
    int modFlags;
    PKVPs *keyValues;
};

// The two tables describe the same bookings from two sides: an entry's alloc vector says which
// hosts it holds, and the planners say how full those hosts are per slot. Code that changes a
// count or a host in one has to make the matching change in the other, or later requests are
// measured against wrong free slots.
struct RsvTimeTbl {
    hTab rsvTab;       // reservation id -> RsvEnt
    hTab plannerTab;   // host name -> planner list (listHeader)
    char *rsvFile;
    char *idFile;
};

struct ResPlannerEnt {
    int reserved;
    int otherReserved;
    int exclusive;
};

// One host's bookings for one week: 7 * 144 = 1008 slots, held inside the record, so copying a
// planner by value copies the whole grid but shares the name pointer.
struct ResPlanner {
    listEntry links;
    char *name;
    struct RsvWeek week;
    struct ResPlannerEnt slots[RSV_DAYS][RSV_SLOTS_PER_DAY];
};

struct ResPlannerSummary {
    int numFree;
    int numNonExclReserved;
    int numExclReserved;
};

// What the hosting daemon's host and job records show the table.
#define RSV_HOST_UNLIMITED 2147483647
#define RSV_HOST_UNAVAIL 0x40
// Reads the other way round from its name: it is tested in hStatus, and a host counts as local
// while the bit is clear.
#define RSV_HOST_LOCAL_KIND 0x80000000u
// Tested in flags, not in hStatus. The two kinds are thus independent bits, and a host may be both
// or neither.
#define RSV_HOST_REMOTE_KIND 0x20
#define RSV_HOST_EXTRA_UNAVAIL 0x10000
struct rsvHostData {
    int maxJobs;
    int numSlots;          // the fallback count when maxJobs is unlimited
    unsigned int hStatus;
    int flags;
    int *extra;            // first word: more status bits
};
#define RSV_JOB_STARTED_MASK 0x1e
#define RSV_JOB_FLAG_INACTIVE 0x1
#define RSV_JOB_FLAG_ACTIVE 0x2
struct rsvJobData {
    int status;
    int flags;
    int numExecHosts;
    struct rsvHostData **execHosts;
};

// The unused members hold their positions, so that a table filled by position still lines up. A
// member may be null: the allocation code tests officialName and getHost before it calls them.
struct rsvMiscFuncs {
    void (*unused0)(void);
    void *(*alloc)(size_t count, size_t size, const char *caller);
    void (*unused2)(void);
    char *(*copy)(const char *text);
    // Takes the job id in two 32-bit halves, low half first: id 4294967301 (2^32 + 5) is low 5,
    // high 1.
    struct rsvJobData *(*getJob)(int low, int high);
    struct rsvHostData *(*getHost)(const char *host);
    // The result belongs to the caller, who releases it with free or keeps it as a resName. A null
    // result is treated as an unknown host.
    char *(*officialName)(const char *host);
    hTab *(*nameTable)(void);
    int (*rsvLimit)(void);
    void *(*getQueue)(const char *queue);
};

// Planner slot operations.
typedef void (*ResPlannerOp)(struct ResPlannerEnt *ent, void *arg);
// For incr and decr, arg points to an int with the number of slots. They have to be paired: the
// same count over the same window that went in must come out, or the planner drifts from the alloc
// vectors.
void ResPlannerEnt_incr(struct ResPlannerEnt *ent, void *arg);
void ResPlannerEnt_decr(struct ResPlannerEnt *ent, void *arg);
// Host reservations use this pair in place of incr and decr. The release is called with the count
// by Rsv_dealloc and with 0 when single hosts are removed.
void ResPlannerEnt_allocExcl(struct ResPlannerEnt *ent, void *arg);
void ResPlannerEnt_deallocExcl(struct ResPlannerEnt *ent, void *arg);
// arg points to an int that the caller sets to 0 beforehand and afterwards reads as the peak of
// reserved slots in the window. The peak matters, not the sum: 3 slots in one hour and 5 in the
// next leave 8 - 5 = 3 on a host of 8.
void ResPlannerEnt_getMaxRsv(struct ResPlannerEnt *ent, void *arg);
void ResPlannerEnt_getStatus(struct ResPlannerEnt *ent, void *arg);

// Time windows.
int isValidTimeWindow(const char *timeWindow, int recurring);
int isRecValidTimeWindow(const char *timeWindow);
int isNonRecValidTimeWindow(const char *timeWindow);
time_t Rsv_timeToOccurFromGivenTime(const char *expr, time_t fromTime, int mode);
time_t Rsv_time2occur(const char *expr, int mode);
time_t RsvTimeWindow_toDuration(const char *timeWindow);
time_t RsvEnt_getDuration(const struct RsvEnt *ent);
time_t RsvEnt_getLeftTime(const struct RsvEnt *ent);
void RsvTimeWindow_getCurrentInstance(const char *timeWindow, listHeader *disabled, time_t atTime, time_t *start,
                                      time_t *end);
void RsvEnt_getCurrentInstanceAtTime(const struct RsvEnt *ent, int useDisabled, time_t atTime, time_t *start,
                                     time_t *end);
void RsvEnt_getCurrentInstance(const struct RsvEnt *ent, int useDisabled, time_t *start, time_t *end);
void RsvEnt_getNextInstance(const struct RsvEnt *ent, int skipDisabled, time_t *start, time_t *end);
void RsvEnt_setNextInstance(struct RsvEnt *ent, time_t start, time_t end);
void setCalendarTimeDuration(time_t start, time_t end, char **text);
void RsvTime_toWeek(time_t t, struct RsvWeek *week);
struct RsvWeek *Rsv_thisWeek(void);
char *RsvTime_toZorTimexpr(time_t t);
int RsvTimeWindow_toTimeRange(const char *timeWindow, char *start, char *end);
int tmDay_earlierThan(const struct tmDay *a, const struct tmDay *b, int orEqual);
int tmDay_dayAfter(const struct tmDay *a, const struct tmDay *b);
int tmDay_getDayFromTime(time_t t, struct tmDay *day);

// 1 for a non-empty text of at most 18 decimal digits.
int Rsv_isDigits_(const char *s);

// Exec commands.
int parseRsvEventOptions(char **pos, int type, int *hasShift, int **shift);

// Requests.
int checkRsvName(const char *name);
int null2Empty(char **text);
const char *RsvReq_ToString(const struct addRsvRequest *req);

// The time table.
void RsvMod_init(const struct rsvMiscFuncs *funcs);
const struct rsvMiscFuncs *Rsv_getHelperFuncs(void);
struct RsvTimeTbl *RsvTimeTbl_new(const char *path);
void RsvTimeTbl_destroy(struct RsvTimeTbl *tbl);
struct RsvEnt *RsvTimeTbl_addEntry(struct RsvTimeTbl *tbl, struct addRsvRequest *req, const char *creator, int uid);
// Returns the table's own record, null when the id is unknown. The paths that add and remove hosts
// change it in place and do not free it.
struct RsvEnt *RsvTimeTbl_getEntry(struct RsvTimeTbl *tbl, const char *rsvId);
int RsvTimeTbl_replaceEntry(struct RsvTimeTbl *tbl, const char *rsvId, struct RsvEnt *ent);
void RsvTimeTbl_restoreEntry(struct RsvTimeTbl *tbl, struct RsvEnt *ent);
int RsvTimeTbl_removeEntry(struct RsvTimeTbl *tbl, const char *rsvId);
struct RsvEnt *RsvEnt_new(int options, const char *name, const char *timeWindow);
void RsvEnt_destroy(struct RsvEnt *ent);
int RsvEnt_setUser(struct RsvTimeTbl *tbl, const char *addNames, const char *removeNames, struct RsvEnt *ent);
char *RsvId_new(struct RsvTimeTbl *tbl, const struct addRsvRequest *req, const char *creator);
void RsvId_setCur(const char *rsvId);
void RsvId_reset(void);
// One creator's counter: the last number used, and when it was first seen,
// which orders the id file.
struct rsvIdCounter_ {
    int last;
    long seq;
};
struct rsvIdCounter_ *RsvId_counter_(hEnt *h, int isNew);
hTab *RsvId_table_(void);
int RsvTimeTbl_addNameEntry(hTab *nameTab, const char *rsvName);
int RsvTimeTbl_removeNameEntry(hTab *nameTab, const char *rsvId);
void setRsvActive(struct RsvTimeTbl *tbl, struct RsvEnt *ent);
void setRsvInactive(struct RsvTimeTbl *tbl, struct RsvEnt *ent);
int isRsvActive(const struct RsvEnt *ent);
void setJobRsvInActive(int low, int high, int which);
void RsvTimeTbl_logStat(struct RsvTimeTbl *tbl);
void RsvTimeTbl_checkEntries(struct RsvTimeTbl *tbl);
void RsvTimeTbl_checkHost(struct RsvTimeTbl *tbl, const char *host);
int fillRsvFinishLog(struct rsvFinishLog *rec, struct RsvTimeTbl *tbl, const char *rsvId);
char *RsvEnt_getUserNameAsString(const struct RsvEnt *ent);
int cmpString(const void *a, const void *b);
int jobListRsvId_equal(listEntry *ent, void *key, int unused);
int Rsv_isHostRsv(const struct RsvEnt *ent);
int Rsv_eligibleSlots(const struct rsvHostData *host);
// The memory has to come back zeroed: Rsv_alloc fills in resName and count and leaves numRun and
// numSusp as they arrive.
void *Rsv_alloc_(size_t count, size_t size, const char *caller);
char *Rsv_copy_(const char *text);
// Appends a pair (a NULL value is an absent one); 0, or -1 without memory.
int RsvKv_add_(PKVPs *list, const char *key, const char *value);
const char *RsvKv_get_(const PKVPs *list, const char *key);

// Text record and id file.
char *RsvEnt_ToString(struct RsvEnt *ent);
struct RsvEnt *RsvEnt_newByString(const char *record);
void RsvTimeTbl_logId(struct RsvTimeTbl *tbl);
void initRsvIdTbl(const char *path);

// Planner.
listHeader *RsvTimeTbl_getPlannerList(struct RsvTimeTbl *tbl, const char *host);
struct ResPlanner *ResPlanner_new(const char *host, const struct RsvWeek *week);
void ResPlanner_destroy(struct ResPlanner *planner);
// The releases of a host's planner list (a hash-table data pointer) and of
// one planner of it; a copied planner holds no name of its own.
void freePlanner(void *list);
void freePlanner_t(struct ResPlanner *planner);
int ResPlanner_equal(listEntry *planner, void *week, int unused);
int RsvWeek_equal(const struct RsvWeek *a, const struct RsvWeek *b);
// A null ent stands for a reservation that has no entry yet, as when Rsv_alloc books new hosts.
// insert is 0 while RsvTimeTbl_getReservableAlloc looks and 1 while Rsv_alloc books.
void ResPlannerList_map(listHeader *list, struct RsvTimeTbl *tbl, const char *host, const char *timeWindow,
                        int recurring, ResPlannerOp op, void *arg, int insert, const struct RsvEnt *ent);
void ResPlanner_map(struct ResPlanner *planner, const char *expr, ResPlannerOp op, void *arg,
                    const struct RsvEnt *ent);
void ResPlanner_addRecurs(struct ResPlanner *planner, struct RsvTimeTbl *tbl, const char *host);
struct RsvWeek *ResPlannerList_getWeeks(listHeader *list, int *count);
struct RsvWeek *RsvTimeWindow_getWeeks(const char *timeWindow, int *count);
char *RsvWeek_getOverlapTimeWindow(const struct RsvWeek *week, const char *timeWindow);
void ResPlannerList_trimOutdatedPlanners(listHeader *list);
int ResPlanner_isOutdated(const struct ResPlanner *planner, const struct RsvWeek *now);
void getDisabledDaysInWeek(const struct RsvWeek *week, const struct RsvEnt *ent, int days[RSV_DAYS]);
void getDisabledDaysInPreviousWeek(const struct RsvWeek *week, const struct RsvEnt *ent, int days[RSV_DAYS]);
void Rsv_getPlannerSummary(struct RsvTimeTbl *tbl, const char *host, const char *timeWindow, int recurring,
                           const struct RsvEnt *ent, struct ResPlannerSummary *summary);
int Rsv_getMaxAvailonHost(struct RsvTimeTbl *tbl, const char *host, const char *timeWindow, int recurring,
                          const struct RsvEnt *ent);
void Rsv_mapEntry_(struct RsvTimeTbl *tbl, const struct RsvEnt *ent, const char *host, const char *timeWindow,
                   ResPlannerOp op, void *arg, int insert);

// Host allocation.
int RsvTimeTbl_getReservableAlloc(struct RsvTimeTbl *tbl, const struct addRsvRequest *req, int *numCand,
                                  struct ResAlloc **cand, const struct RsvEnt *ent);
struct ResAlloc *ResAlloc_new(int n);
int Rsv_alloc(struct RsvTimeTbl *tbl, int numCand, struct ResAlloc *cand, const struct addRsvRequest *req,
              struct ResAlloc **vector, const char *policy);
int Rsv_allocHost(struct RsvTimeTbl *tbl, int numCand, struct ResAlloc *cand, const struct addRsvRequest *req,
                  struct ResAlloc **vector, const char *policy);
int Rsv_dealloc(struct RsvTimeTbl *tbl, struct RsvEnt *ent);
void RsvEnt_freeAllocVector(struct ResAlloc **vector, int n);
struct ResAlloc *RsvEnt_DupAllocVector(const struct RsvEnt *ent);
int Rsv_getNumSlotsReserved(const struct RsvEnt *ent);
// Removal modes: hosts named, a number given, "all", "allremote".
enum { RSV_RM_HOSTS = 0x1, RSV_RM_NUMBER = 0x2, RSV_RM_ALL = 0x4, RSV_RM_ALLREMOTE = 0x8 };
int RsvTimeTbl_modEntrywithAddHosts(struct RsvTimeTbl *tbl, const struct modRsvRequest *req);
// Replaces ent->alloc but leaves ent->numAlloc alone and returns the new length, which the caller
// has to store at once.
int Rsv_reallocwithAddHosts(struct RsvTimeTbl *tbl, int numCand, struct ResAlloc *cand,
                            const struct modRsvRequest *req, struct RsvEnt *ent, const char *policy);
// RSV_RM_ALL and RSV_RM_ALLREMOTE have an effect only together with RSV_RM_HOSTS; RSV_RM_NUMBER
// may stand alone or limit the named hosts. Success returns the number removed: slots, or hosts
// for a host reservation.
int RsvTimeTbl_modEntryWithRmHosts(struct RsvTimeTbl *tbl, const struct modRsvRequest *req, hTab *hosts, int modes);
int RsvTimeTbl_modHostARWithRmHosts(struct RsvTimeTbl *tbl, const struct modRsvRequest *req, hTab *hosts, int modes,
                                    struct RsvEnt *ent);
int RsvMod_aHostInTab(hTab **tab, const char *host);
int Rsv_rmHosts_checkHostsInRsv(hTab *tab);
void Rsv_updateAlloc4HostAR(struct RsvTimeTbl *tbl, struct RsvEnt *ent, struct ResAlloc *alloc, int count);

// Disabled days.
struct RsvDisableDuration *createRsvDisableDuration(const char *text, int checkPast);
int fillInRsvDisableDurationDate(const char *text, struct tmDay *day, int form, int checkPast);
struct RsvDisableDuration *createNextDisableDuration(const struct RsvEnt *ent);
int addDurationToDisabledList(struct RsvEnt *ent, struct RsvDisableDuration *dur);
int RsvTimeTbl_addDurationToDisabledList(struct RsvTimeTbl *tbl, struct RsvEnt *ent, struct RsvDisableDuration *dur);
void RsvTimeTbl_cleanDisabledDurations(struct RsvTimeTbl *tbl);
void setCalendarDayDuration(const struct tmDay *start, const struct tmDay *end, char **text);

// Modification.
char *RsvMod_buildTimeWindow(const char *current, const char *change);
int isValidModTimeWindow(const char *newWindow, const struct RsvEnt *ent, int recurring);
int RsvMod_updateModReqTimeWindow(struct modRsvRequest *req, const struct RsvEnt *ent);
int Rsv_dupTimeTbl4CurrRsv(struct RsvTimeTbl *tbl, const struct RsvEnt *ent, struct RsvTimeTbl *tmp);
void RsvTimeTbl_freeTmpTable(struct RsvTimeTbl *tmp);
int Rsv_chkupdRsv4NewTimeWindow(struct RsvTimeTbl *tbl, struct RsvEnt *ent, const char *newWindow, int update);
void RsvEnt_updateWithMod(struct RsvEnt *ent, const struct modRsvRequest *req);
void RsvEnt_cleanModOptFlag(struct RsvEnt *ent);

// Information reply.
int RsvTimeTbl_ToRsvInfoReply(hTab *rsvTab, struct rsvInfoReply *reply);

// Whether the reservation code's debug messages are logged.
inline bool rsvDebugOn_(void)
{
    // One of the two class bits is enough. Callers test this before zo_syslog, so the message's
    // arguments are not evaluated when debugging is off.
    return (logclass & (LC_TRACE | LC_ADVRSV)) != 0;
}

#endif
