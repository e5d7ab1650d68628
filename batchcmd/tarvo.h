// The job-status command's shared state and the functions its areas call of
// each other: the option record, the start-up globals, the road from
// start-up to a query path, the end-of-run helpers and the job-id filter.
// The flexible output, the default table, the web clients and the access
// check have headers of their own.
#ifndef TARVO_H
#define TARVO_H

#include <stdint.h>
#include <sys/time.h>
#include <sys/times.h>
#include <time.h>

#include "zo.h"
#include "zuk.h"
#include "zuk.xdrfield.h"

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
int handleMultiCharOpt(int *argc, char **argv, char **value, const char *option);
int handleMultiSectOpt(int *argc, char **argv, char ***values, const char *option);
int handleMultiCharOptWithOptionalArg(int *argc, char **argv, char **value, const char *option);

/* ---- Start-up globals ------------------------------------------------------ */
extern char **orig_argv;
extern int flag_o_field_norlimits64;
extern int ignore_formatstring_in_env;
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
// skip_job_ids on the ids of a record just read.
int skip_job(const struct jobInfoEnt *job, char **sourceClusterName);
// Drops the lookup tables built from the id tables (they are rebuilt on
// the next call after the tables changed).
void resetSkipJobIndex(void);

// The reply fields of the field-selective query, by the names of the
// library's list, and how many the command knows.
#define RF_NAME_(id, name, ...) RF_##name = id,
#define RF_AGAIN_(id, name)
enum replyField { JOB_QUERY_FIELDS(RF_NAME_, RF_AGAIN_) };
#undef RF_AGAIN_
#undef RF_NAME_
constexpr int NUM_REPLY_FIELDS = JOBINFO_NUM_FIELDS;

/* ---- The road: start-up, the adjustment of the options, a query path --- */
// A step's answer when the run goes on; any other answer is the exit code.
#define TARVO_GO_ON (-1)
#define TARVO_EXIT_FAILURE 255

struct startupState {
    int argc;
    char **argv;
    struct tarvoOptions *opt;
    int headExtOption;
    int showJobGroups;
    int64_t singleJobId;
    int blockTimeout;
    char *brokerClusterName;
    // The options the classic query sends in place of opt->options, or -1.
    int overrideOptions;
};
// The start-up steps in their order, up to the adjustment of the options:
// TARVO_GO_ON, or the exit code of a run that ends there.
int startUp(int argc, char **argv, struct startupState *st);
// Settles what the options mean once all are read: the bits and displays
// they imply, the format string that applies, the job-group display.
void adjustOptions(struct startupState *st);
// Takes the query path chosen by the options and returns the exit code.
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

/* ---- Key:value blocks ------------------------------------------------------ */
void displayJobsWithHuxFormat(struct jobInfoEnt *job, struct jobInfoHead *head, float cpuFactor);
// The remaining and the expected finish time with their source letter.
int getTimeLeft_hux(char *buf, int estimate, int limit, struct jobInfoEnt *job);
int getDoneTime_hux(char *buf, int estimate, int limit, struct jobInfoEnt *job);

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
