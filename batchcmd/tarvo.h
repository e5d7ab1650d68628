// The job-status command's shared state and the functions its areas call of
// each other: the option record, the start-up globals, the column table of
// the flexible output, the end-of-run helpers and the job-id filter.
#ifndef TARVO_H
#define TARVO_H

#include <stdint.h>
#include <sys/time.h>
#include <sys/times.h>
#include <time.h>

#include <string>

#include "zo.h"
#include "zuk.h"

/* ---- Option record ------------------------------------------------------ */
#define TARVO_USAGE_ARGS "-h[elp] [all] [description] [category_name ...] [-option_name ...]"

enum tarvoDisplay {
    DISP_DEFAULT = 0,
    DISP_LONG = 1,
    DISP_WIDE = 2,
    DISP_SUM = 3,
    DISP_PSUM = 5,
};

#define TARVO_HUX_OPTION 4
#define TARVO_JSON_OPTION 6
#define TARVO_IGNORE_BAD_JOBID 7

struct tarvoOptions {
    unsigned int options;
    char *userName;
    char *queueName;
    char *hostName;
    char *jobName;
    int displayFormat;
    char *projectName;
    char *jobGroupName;
    char *serviceClassName;
    char *licenseProjectName;
    char *appName;
    char *jobDescription;
    char *rsvId;
    char **sourceClusterName;
    int huxOption;
    int jsonOption;
    int ignoreBadJobId;
    int affOption;
    char *formatString;
    int hostfileOption;
    unsigned int options2;
    int dataOption;
    int needEstTime;
    char *rusageParam;
    int prioOption;
    int gpuOption;
};

extern int noheader;
extern int peiOption;
extern int conflict_with_O;
extern int Wflag;
extern int uflag;
extern int reasonLevel;
extern int numJids;
extern int64_t *usrJids;

extern const char *tarvo_help[][4];
// The version banner, in the wording the configuration asks for.
const char *versionBanner(void);

void do_options(int argc, char **argv, struct tarvoOptions *opt);
int isZORAdmin(void);
int initTrackEligiblePendInfo(void);
// The value of -N as a CPU factor; ends the process when it is none.
float resolveCpuFactor(const char *value);

/* ---- Option conflict checks ---------------------------------------------- */
// The last option taken that excludes -o, -psum, -env or -script.
extern const char *oConflictOpt;
extern const char *psumConflictOpt;
extern const char *envConflictOpt;
extern const char *scriptConflictOpt;
// One option taken (by its name with the dash): refuses it against what was
// taken before, else notes it and writes its conflict slots.
void optionTaken(const char *cmd, const char *name, const struct tarvoOptions *opt);
int optionGiven(const char *name);
void checkUserGroupValue(const char *cmd, const char *value);
void checkHostValue(const char *value);
// After all options: the conflict slots and the long-report-only options.
void checkConflictSlots(const char *cmd, const struct tarvoOptions *opt);
// After the job ids: -hux, -json and -plan.
void checkAfterJobIds(const char *cmd, const struct tarvoOptions *opt, int numIds);

/* ---- Command library: job ids, help, long options ----------------------- */
int getJobIdIndexList(const char *word, int *jobNumber, struct idxList **list);
struct idxList *parseJobArrayIndex(const char *word);
int getSpecJobIds(int argc, char **argv, int64_t **ids, unsigned int *options, char ***clusters);
int getSpecIdxs(const char *text, int **idxs);
int getOneJobId(const char *word, int64_t *jobId);
int getJobIdList(const char *word, int64_t **ids);
int getJobIds(int argc, char **argv, char *jobName, char *user, char *queue, char *host, int64_t **ids, int options,
              char *jobGroup, char *sla, char *app);

/* Access control over job events, from the JSON access-control file. */
struct aclUserInfo {
    char *name;
    int userIndex;
    bitSet *ancestors;   /* indices of the groups it belongs to */
    bitSet *descendants; /* indices of a group's members */
    char **parents;      /* groups it belongs to directly */
    int nParents;
    hTab adminTab;       /* administrator name -> rights word (int) */
};
struct aclTables {
    hTab userTab;        /* user or group name -> aclUserInfo */
    hTab queueTab;       /* queue name -> administrator text */
    char **clusterAdmins;
    int nAdmin;
};
/* The job as the checks see it. */
struct aclJobDesc {
    char *owner;
    char *userGroup;     /* may be NULL or empty */
    char *queue;
};
extern struct aclTables *aclInfo;
int readACLInfo(const char *path);
int aclCheckJobEvent(const struct aclJobDesc *job, const char *user, int mode, int flags);
int isSameGroup(const struct aclJobDesc *job, const char *user);
int aclCheckAdminRights(const struct aclJobDesc *job, const char *user, int mask);
struct aclUserInfo *getUserInfo(const char *name);
int isAclQueAdmin(const struct aclJobDesc *job, const char *user);
int isUserGroupAdminEX(const struct aclJobDesc *job, const char *user);
int isClusterAdmin(const char *user);
int checkUserGroupAdminRight(struct aclUserInfo *group, struct aclUserInfo *user, int rights);
void freeUtabHdata(void *data);
void freeQtabHdata(void *data);
void cleanupACL(void);
int handleMultiCharOpt(int *argc, char **argv, char **value, const char *option);
int handleMultiSectOpt(int *argc, char **argv, char ***values, const char *option);
int handleMultiCharOptWithOptionalArg(int *argc, char **argv, char **value, const char *option);

/* ---- Start-up globals ------------------------------------------------------ */
extern char **orig_argv;
extern int flag_o_field_norlimits64;
extern int ignore_formatstring_in_env;
extern unsigned int queryKLFor;
#define KL_ENERGY 0x4
#define KL_VUSKIO 0x8
#define KL_ALL 0xffffffffu
extern char kelvaneHost[1025];
extern int kelvanePort;
extern char *tmpUrl;

/* ---- The analytics client ------------------------------------------------ */
// The HTTPS URL of the current request, and the plain I/O request text.
extern char *kelvaneUrl;
extern char *kelvaneIOReq;
// A reply collected by libcurl: NUL-terminated, its length in size.
struct MemoryStruct {
    char *memory;
    size_t size;
};
size_t WriteMemoryCallback(void *contents, size_t size, size_t nmemb, void *userp);
// One HTTPS transfer of kelvaneReq to kelvaneUrl: the 200 reply's body
// (the caller frees it) and its length, else NULL and 0.
char *getBlockFromKelvane(int *len, const char *scrollId);
int createJEnergyJsonReq(const struct jobInfoEnt *job, const char *host, int port, const char *url);
struct jobEnergy *getJEnergyResp(void);
struct jobEnergy *getEnergyFromKL(const struct jobInfoEnt *job, const char *host, int port, const char *url);
int createJIOJsonReq(const struct jobInfoEnt *job, const char *host, int port, const char *url);
struct jobIO *getJIOResp(void);
// The I/O figures; renews the plain connection after 200 requests and
// after a reply that closed it (host, port and url may be refilled).
struct jobIO *getIOFromKL(const struct jobInfoEnt *job, char *host, int *port, char *url);
void freeupVUSKIO(struct jobIO *io);
// jEnergy and jIO of the record about to be shown, and their release.
void fetchAnalytics(const struct jobInfoEnt *job, bool energy, bool io);
void releaseAnalytics(void);
extern char zorUserName[512];
extern int64_t *noneVLJobIds;
extern int64_t *noneVmrJobIds;
extern int numNoneVLJobIds;
extern int numNoneVmrJobIds;
extern struct config_param securetarvoParams[];
enum { SECURE_JOBINFO_USERS, BLOCK_JOBINFO_TIMEOUT };

/* ---- End of run ------------------------------------------------------------ */
[[noreturn]] void usage(const char *cmd);
void sigAlarm(int sig);
// Arms the record-loop clock; 0 seconds arms nothing.
void armBlockTimeout(int seconds);
void cancelBlockTimeout(void);
// True once the clock has expired.
int blockTimedOut(void);
// The receive time-out for the next read while the clock runs; byClock is
// set when the clock, not recvTimeout, limits it.
int blockReadTimeout(int recvTimeout, int *byClock);
// After a failed read: whether the clock ended it.
int blockTimedOutAfterRead(int byClock);
// The end of a timed-out loop: message, close, flush, 255.
[[noreturn]] void endBlockTimeout(void (*closeQuery)(void));
// The exit code of a path that got nothing from the daemon.
int noJobExitCode(void);
// After a successful field-selective query: goes on, runs once more with
// the older limit fields, or ends for an old master.
// unsupportedNames gives the names of the chosen columns that need a field
// at or above the master's highest one (allocated), NULL for none.
void checkMasterFields(int maxField, const int *fieldIds, int numFields, char *(*unsupportedNames)(int));
void normalEnd(char **sourceClusterName);

/* ---- Cluster substitution and the job-id filter ------------------------- */
extern int clusterSpecified;
struct localIdandCluster {
    int64_t jobId;
    int index;
};
struct srcIdandCluster {
    char *clusterName;
    int64_t jobId;
    int index;
};
extern struct localIdandCluster *localIdandClusterArray;
extern int numLocalIdandCluster;
extern struct srcIdandCluster *srcIdandClusterArray;
extern int numSrcIdandCluster;
extern int *numJobs;
extern int foundJids;

void substituteClusterName(char ***sourceClusterName, const char *hostName);
// One requested-id filter over the record's own and source ids.
int skip_job_ids(int64_t jobId, int64_t srcJobId, const char *srcCluster, char **sourceClusterName);
// Drops the lookup tables built from the id tables (they are rebuilt on
// the next call after the tables changed).
void resetSkipJobIndex(void);

/* ---- Flexible output: the column table ---------------------------------- */
#define NUM_REPLY_FIELDS 107
#define COLUMN_MAX_WIDTH 4096
#define COLUMN_MAX_NAMES 8
#define COLUMN_MAX_NAME_LEN 64
#define NUM_JOB_COLUMNS 115

struct jobInfoEnt;
struct columnFormat;

struct columnDef {
    int fieldId;
    void (*setFields)(int *marks);
    int (*getValue)(const struct jobInfoEnt *job, char *buf, int size);
    void (*print)(char *value, struct columnFormat *fmt);
    int width;
    const char *names[COLUMN_MAX_NAMES + 1];
    const char *fixedHeader;
};

extern struct columnDef column[NUM_JOB_COLUMNS];
extern hTab _keywordsHT;

int init_flexibleoutput(struct columnDef *table, int rows);
int _initKeywordsHT(struct columnDef *table, int rows);
void *_emptyFunc(void *p);
void *_cmd_malloc(size_t size, const char *caller);

/* ---- Flexible output: format strings, table and JSON ---------------------- */
#define FORMAT_STRING_MAX 2048
#define MAX_COLUMN_FORMATS 1024
#define COLUMN_ALIGN_LEFT 0
#define COLUMN_ALIGN_CENTER 1
#define COLUMN_ALIGN_RIGHT 2

struct columnFormat {
    char name[COLUMN_MAX_NAME_LEN + 1];
    char header[COLUMN_MAX_NAME_LEN + 1];
    char unit[4];
    int width;
    int align;
    char emptyChar;
    char delimiter;
    struct columnDef *row;
};

struct json_object;
extern struct columnFormat colFmt[MAX_COLUMN_FORMATS];
extern int nColFmt;
extern struct columnFormat *_colFmt;
extern int _nColFmt;
extern struct json_object *json_hrusage;
extern int Jflag;
extern char *the_local_cluster_name;
extern struct jobInfoHead *tmpHeadForSingleReason;

int parseFormatString(const char *format, int noHeader, struct columnFormat *cols);
int _isSpaceString(const char *s);
int _getAndRemoveDelimiter(char *copy, char *delimiter);
int _isDelimiter(const char *s, const char *at, char *delimiter);
void _selfDisappear(char *at, int count);
int _getColumnFormat(char *field, int noHeader, char delimiter, struct columnFormat *rec);
void _toLowerString(const char *src, char *dst, int size);
void _toUpperString(const char *src, char *dst, int size);
void display_flexibleOutput(struct jobInfoEnt *job, struct columnFormat *cols, int n);
void _displayHeaders(struct columnFormat *cols, int n);
void print_default(char *value, struct columnFormat *fmt);
struct json_object *displayJobsWithJson(struct jobInfoEnt *job, struct columnFormat *cols, int n);
char *getUnsuptKeyword(int firstUnknown);
int _isToken(const char *s, const char *at, int len);
// Whether -json output applies to this run.
int jsonOutputApplies(const struct tarvoOptions *opt);
// The JSON document: created before a query path, printed (when JSON
// output applies) with its job count, or released. Each record added is
// printed and released at once; the document keeps only its text.
void createJsonWrapper(const struct tarvoOptions *opt);
int jsonDocumentOpen(void);
void addJsonRecord(struct json_object *record);
void printJsonWrapper(const struct tarvoOptions *opt, int jobs);
void releaseJsonWrapper(void);

/* ---- Flexible output: unit-aware columns and resource value tables ------- */
// Steps every format-string parser takes first (length, framework, blanks
// only, delimiter): the working copy, or NULL after a message.
char *_prepareFormatString(const char *format, const void *cols, char *delimiter);
#define RSC_VALUE_NUMERIC 1
struct unitResource {
    char *name;
    int valueType;
};
struct unitResourceTable {
    int nRes;
    struct unitResource *res;
};
#define PARSE_FIELD_NAME_LEN 65
struct unitParseState {
    char *field;          // the field being matched, split at its colon
    char *afterColon;
    char fieldName[PARSE_FIELD_NAME_LEN];
    int noHeader;
    char delimiter;
    int count;
    int hadColon;
    struct columnFormat *next;
    int capacity;
    struct columnFormat *array;
    struct unitResourceTable *resources;
    int keepCase;
    int firstOfField;
};
extern hTab _keywordsDR;
int parseFormatStringForUnit(const char *format, int noHeader, int *capacity, struct columnFormat **array,
                             struct unitResourceTable *resources, int keepCase);
int tryToMatchField(struct unitParseState *st);
int _getColumnFormatWithUnit(struct unitParseState *st, hEnt *row, hEnt *dynamicResource);
int _CheckUnit(const char *unit, struct columnFormat *rec, const char *fieldName);
void display_flexibleOutput_ForUnit(void *record, struct columnFormat *cols, int n);
struct json_object *display_JSON_Records_ForUnit(void *record, struct columnFormat *cols, int n);
struct json_object *display_JSON_Records(struct jobInfoEnt *job, struct columnFormat *cols, int n);
int adjustSizeAutoScale(double value, int startUnit, double *scaled, int *unit);
int adjustTimeAutoScale(double value, int startUnit, double *scaled, int *unit);
int AddDynamicResourceName(const char *name);
void init_DynamicResource_HashTab(int count);

struct gpuResourceValue {
    const char *name;
    int valueCount;
    char **values;
    unsigned int presentMask;
    int valid;
};
#define GPU_RV_HOST_WIDE 1
#define GPU_RV_PER_GPU 2
extern hTab allRscHT;
extern struct gpuResourceValue gpuRVs[];
extern struct gpuResourceValue gpuLoadRVs[];
struct rscNameValue {
    char *name;
    char *value;
};
struct rscNameValueFormat {
    char *name;
    char *value;
    char *format;
};
void initAllRscHT(int count);
void freeAllRscHT(void);
int fillAllRscHT(int total, struct rscNameValue *first, int nFirst, struct rscNameValueFormat *second, int nSecond,
                 int padding);
int addRscNameValHT(const char *name, const char *value);
char *getRscValHT(const char *name);
int getNgpus(void);
void initGpuRscVal(struct gpuResourceValue *table, int n, int slots);
void freeGpuRscVal(struct gpuResourceValue *table, int n);
void resetGpuRscVal(struct gpuResourceValue *table, int n, int slots);
void fillGpuRscVals(struct gpuResourceValue *table, int n, int ngpus, int mode);
void fillLovmekGpuRVs(struct gpuResourceValue **table, int *n, int *ngpus);
void fillLovmekGpuloadRVs(struct gpuResourceValue **table, int *n, int *ngpus);
const char **getValidGpuRscHeaders(struct gpuResourceValue *table, int n);
void displayGpuRscValues(struct gpuResourceValue *table, int n, int ngpus, int index, char flag1, char flag2);

/* ---- The query paths ------------------------------------------------------- */
struct startupState {
    struct tarvoOptions *opt;
    int headExtOption;
    int showJobGroups;
    int64_t singleJobId;
    int blockTimeout;
    char *brokerClusterName;
};
// Start-up up to the choice of a query path; every failure ends the process.
void startUp(int argc, char **argv, struct startupState *st);
// Takes the query path chosen by the options and returns the exit status.
int runQueryPath(int argc, char **argv, struct startupState *st);

/* ---- Timed calls ----------------------------------------------------------- */
// A call of level L is measured when the clock rate is known and the timing
// level exceeds L or profiling is on for L; it is then logged, profiled or
// both. Nothing else changes.
struct callTiming {
    int profiling;
    struct timeval real;
    struct tms proc;
};
int timingBegin(int level, int *site, struct callTiming *t);
void timingEnd(int level, int *site, const char *name, const struct callTiming *t);

template <typename F> void timedCall(int level, const char *name, F call)
{
    static int site;
    struct callTiming t;
    if (!timingBegin(level, &site, &t)) {
        call();
        return;
    }
    call();
    timingEnd(level, &site, name, &t);
}

/* ---- The default job table and the no-job messages ----------------------- */
extern int startShowEligibleJob;
extern int startShowIneligibleJob;
extern int startShowNotPendingJob;
char *Timer2String(float seconds);
struct mrStatusRec *processExternalMessage(int numMsgs, struct jobExternalMsgReply **msgs);
int parseTaskStatus(const char *text, int *pend, int *run, int *done, int *exited);
// The id column width from ZUK_JOBID_DISP_LENGTH: 7 to 10, else 7.
int jobIdWidth(void);
void displayJobs(struct jobInfoEnt *job, struct jobInfoHead *head, unsigned options, int displayFormat,
                 unsigned options2);
// Re-arms the header (for a run that starts over).
void resetJobTable_(void);
// The field texts of one record that every row form of the table reuses.
struct jobRowTexts {
    int w;                     // the id column width
    const char *owner;
    const char *status;
    const char *queue;
    const char *fromHost;
    const char *hostText;      // execution hosts of the narrow rows
    std::string wideHostText;  // and of the wide rows
    std::string name;
    const char *submitText;
    int number;
    int index;
};
// The -WL, -WP and -WF columns of a row, each after one blank.
void printTimeColumns(struct jobInfoEnt *job, unsigned options);
// The header base of -aps, -prio, -fwd or -plan; NULL for the default one.
const char *variantHeaderBase(unsigned options, unsigned options2);
// The -aps, -plan or -fwd row when one applies: 1, else 0.
int printVariantRow(struct jobInfoEnt *job, const struct jobRowTexts *rt, unsigned options, unsigned options2,
                    int displayFormat);
void printPrioRow(struct jobInfoEnt *job, const struct jobRowTexts *rt);
// The array, -vl or -mr summary row when one applies: 1, else 0.
int printSummaryRow(struct jobInfoEnt *job, const struct jobRowTexts *rt, unsigned options, unsigned options2,
                    int displayFormat);
int isVLJob(struct jobInfoEnt *job, int *pend, int *run, int *done, int *exited);
int isVmrJob(struct jobInfoEnt *job);

/* ---- Key:value blocks and the desktop client ----------------------------- */
void displayJobsWithHuxFormat(struct jobInfoEnt *job, struct jobInfoHead *head, float cpuFactor);
// The remaining and the expected finish time with their source letter.
int getTimeLeft_hux(char *buf, int estimate, int limit, struct jobInfoEnt *job);
int getDoneTime_hux(char *buf, int estimate, int limit, struct jobInfoEnt *job);
int isDesktopClient(const char *unused);
int isNonInteractiveReqEnv(void);
// Sends the command line to the application-center service; the exit code.
int call_HUX(int argc, char **argv, char **unused);
char *curl_file_upload(const char *path, const char *workId, const char *url, const char *token,
                       const char *caFile, int secure);
int uploadEnvFile(const char *user, const char *host, const char *url, const char *token, const char *caFile,
                  int secure);
size_t write_data(void *ptr, size_t size, size_t nmemb, void *stream);
int hasOption(int argc, char **argv, const char *option);
char *getNameFromFilePath(const char *path);
char *str_replace(const char *text, const char *from, const char *to);
char *getEnvVars(void);
int isChanged(const char *path, const char *snapshot);
int writeFile(const char *path, const char *block);
char *readFile(const char *path);
int equalStr(const char *a, const char *b);
size_t strSize(const char *block);
size_t strArraySize(char **array);

/* ---- Summaries and job groups ------------------------------------------- */
void displayJobstatusCount(const struct jobQueryCounters *counters);
// Shortens the reason texts of the summary in place.
void displayJobPendingSummary(struct jobPendingSummary *summary, int level, const char *hostName);
// One record of the group view: the group rows and the section breaks.
void displayJgrp(struct jobInfoEnt *job, int displayFormat);
void displayJgrpLong(struct jobInfoEnt *job);
void jobInfoErr(int64_t jobId, const char *jobName, const char *user, const char *queue, const char *hosts,
                unsigned options, const char *app, const char *desc, const char *cluster, unsigned options2,
                const char *rusage, char **rsvId);
// The counters' form: one requested id (as text) the daemon did not find.
void jobInfoErrFortarvoSum(const char *jobId, const char *jobName, const char *user, const char *queue,
                           const char *hosts, unsigned options, const char *app, const char *desc, unsigned options2);

#endif
