// tarvo's start-up, one step after the other: the version banner before any
// configuration, the batch library, the column table, the options, the
// tables of requested job ids, the command's own parameters and the
// caller's name; then the one step that settles what the options mean,
// before a query path is chosen. A step that ends the run gives its code.
#include "tarvo.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/time.h>
#include <sys/times.h>

#include "lib.channel.h"
#include "lib.id.h"
#include "lib.misc.h"
#include "tarvo.desktop.h"
#include "tarvo.flexibleoutput.h"
#include "tarvo.kelvane.h"
#include "zuk.init.h"

int ignore_formatstring_in_env = 0;
unsigned int queryKLFor = 0;
char *tmpUrl = NULL;
char kelvaneHost[1025];
int kelvanePort = 0;
char zorUserName[512];
int64_t *noneVLJobIds = NULL;
int64_t *noneVmrJobIds = NULL;
int numNoneVLJobIds = 0;
int numNoneVmrJobIds = 0;
struct config_param securetarvoParams[] = {
    {"ZUK_SECURE_JOBINFO_USERS", NULL},
    {"ZUK_BLOCK_JOBINFO_TIMEOUT", NULL},
    {NULL, NULL},
};

// An allocation of start-up failed: the message, then the run ends.
static int failedCall(const char *call)
{
    fprintf(stderr, "%s: %s() failed.", "main", call);
    return TARVO_EXIT_FAILURE;
}

static double elapsedMs(const struct timeval &a, const struct timeval &b)
{
    return (double)(b.tv_sec - a.tv_sec) * 1000.0 + (double)(b.tv_usec - a.tv_usec) / 1000.0;
}

int timingBegin(int level, int *site, struct callTiming *t)
{
    t->profiling = clockticks > 0 && funcProfile_trackTime(level);
    if (clockticks <= 0 || (timinglevel <= level && !t->profiling))
        return 0;
    if (t->profiling)
        funcProfile_enterFunc(site);
    gettimeofday(&t->real, NULL);
    times(&t->proc);
    return 1;
}

void timingEnd(int level, int *site, const char *name, const struct callTiming *t)
{
    struct timeval real;
    struct tms proc;
    gettimeofday(&real, NULL);
    times(&proc);
    double rtime = elapsedMs(t->real, real);
    double utime = (double)(proc.tms_utime - t->proc.tms_utime) * 1000.0 / (double)clockticks;
    double stime = (double)(proc.tms_stime - t->proc.tms_stime) * 1000.0 / (double)clockticks;
    if (t->profiling)
        funcProfile_leaveFunc(site, name, (int)(rtime * 1000), (int)(utime * 1000), (int)(stime * 1000));
    if (timinglevel > level)
        zo_syslog(LOG_INFO, "L%d %s rtime %.2f ms, utime %.2f ms, stime %.2f ms", level, name, rtime, utime, stime);
}

// The re-run needs the arguments as they were before option parsing
// rewrote them.
static int keepArguments(struct startupState *st)
{
    orig_argv = (char **)calloc((size_t)st->argc + 1, sizeof(char *));
    if (orig_argv == NULL)
        return failedCall("calloc");
    for (int i = 0; i < st->argc; i++)
        orig_argv[i] = st->argv[i];
    return TARVO_GO_ON;
}

static int noteReRun(struct startupState *)
{
    if (getenv("ZOR_INTERNAL_TARVO_O_FIELD_NORLIMITS64") != NULL)
        flag_o_field_norlimits64 = 1;
    return TARVO_GO_ON;
}

// -V as the first argument prints the banner before any configuration is
// read, and ends the run there.
static int versionOption(struct startupState *st)
{
    zo_checkOptionV_2(st->argc, st->argv, versionBanner());
    return TARVO_GO_ON;
}

static int convertArguments(struct startupState *st)
{
    zo_convertInput(st->argc, st->argv);
    _i18n_init(1);
    return TARVO_GO_ON;
}

// A desktop client hands the whole command line to the web service before
// the batch library is initialised; the service's answer gives the code.
static int desktopHandOff(struct startupState *st)
{
    if (!isDesktopClient(NULL))
        return TARVO_GO_ON;
    // The status the process reports: -1 is 255.
    return (int)((unsigned)call_HUX(st->argc, st->argv, NULL) % 256u);
}

static int initBatchLibrary(struct startupState *st)
{
    calledByTarvoFlag = 1;
    if (zuk_init(st->argv[0]) < 0) {
        zuk_perror("zuk_init");
        return TARVO_EXIT_FAILURE;
    }
    return TARVO_GO_ON;
}

// Option parsing and the format string refer to the column table.
static int loadColumnTable(struct startupState *)
{
    return init_flexibleoutput(column, NUM_JOB_COLUMNS) < 0 ? TARVO_EXIT_FAILURE : TARVO_GO_ON;
}

// Whether this is the forwarding broker, or a job of the broker on an
// execution cluster.
static int brokerRole(struct startupState *st)
{
    isServYaskelm = isServerYaskelm();
    if (isServYaskelm < 0) {
        zo_perror(NULL);
        return TARVO_EXIT_FAILURE;
    }
    if (isServYaskelm == 1)
        setYaskelmFlag4Lib(1);
    if (getenv("ZOR_VX_CLUSTER") != NULL)
        st->brokerClusterName = (char *)isCmdFromYKJob();
    return TARVO_GO_ON;
}

// The figures asked of the analytics service, and its connection; a
// service that cannot be reached leaves the figures empty.
static int analyticsConnection(struct startupState *)
{
    if (queryKLcmdValid("all")) {
        queryKLFor = KL_ALL;
    } else {
        if (queryKLcmdValid("energy"))
            queryKLFor |= KL_ENERGY;
        if (queryKLcmdValid("vuskio"))
            queryKLFor |= KL_VUSKIO;
    }
    if (queryKLFor == 0)
        return TARVO_GO_ON;
    tmpUrl = (char *)calloc(4096, 1);
    if (tmpUrl == NULL)
        return failedCall("calloc");
    kelvaneFd = connKL(kelvaneHost, &kelvanePort, tmpUrl);
    if (kelvaneFd >= 0 && strstr(tmpUrl, "https://") != NULL) {
        chanClose_(kelvaneFd);
        kelvaneFd = -2;
    } else if (kelvaneFd >= 0) {
        tmpUrl[0] = '\0';
    }
    return TARVO_GO_ON;
}

// The configured level, 0 to 3; -p0 to -p3 override it.
static int pendReasonLevel(struct startupState *)
{
    const char *level = zukParam_(ZP_ZUK_TARVO_PENDREASON_LEVEL);
    reasonLevel = 0;
    if (level != NULL && isint_(level)) {
        reasonLevel = atoi(level);
        if (reasonLevel < 0 || reasonLevel > 3)
            reasonLevel = 0;
    }
    return TARVO_GO_ON;
}

// Every error of the command line ends the run inside.
static int parseOptions(struct startupState *st)
{
    timedCall(0, "do_options", [&] { do_options(st->argc, st->argv, st->opt); });
    return TARVO_GO_ON;
}

static int substituteClusters(struct startupState *st)
{
    substituteClusterName(&st->opt->sourceClusterName, st->opt->hostName);
    return TARVO_GO_ON;
}

// The options whose own display replaces a format string.
static bool ownTable(const struct tarvoOptions *opt)
{
    return (opt->options & (QOPT_PEND | QOPT_FWD | QOPT_SUSP)) != 0 || cpuFactor != -1.0f;
}

// The format string that applies: the one of -o, else ZUK_TARVO_FORMAT
// unless the options show a table of their own.
static char *formatInEffect(const struct tarvoOptions *opt)
{
    if (opt->formatString != NULL)
        return opt->formatString;
    const char *envFormat = zukParam_(ZP_ZUK_TARVO_FORMAT);
    if (envFormat == NULL || ownTable(opt) || (opt->options2 & QOPT2_PLAN) || opt->displayFormat == DISP_WIDE)
        return NULL;
    return (char *)envFormat;
}

// -json and -hms mean something only where a format string applies.
static int refuseFormatOnlyOptions(struct startupState *st)
{
    const struct tarvoOptions *opt = st->opt;
    if (formatInEffect(opt) != NULL || conflict_with_O || ownTable(opt))
        return TARVO_GO_ON;
    if (opt->jsonOption == TARVO_JSON_OPTION) {
        fprintf(stderr,
                "%s: You cannot use the -json option when the -o option is not specified or the "
                "ZUK_TARVO_FORMAT parameter is not defined.\n",
                st->argv[0]);
        usage(st->argv[0]);
    }
    if (time_format_change == 1) {
        fprintf(stderr,
                "%s: You cannot use the -hms option when the -o option is not specified or the "
                "ZUK_TARVO_FORMAT parameter is not defined.\n",
                st->argv[0]);
        usage(st->argv[0]);
    }
    return TARVO_GO_ON;
}

static int jobIdColumnWidth(struct startupState *)
{
    const char *idWidth = zukParam_(ZP_ZUK_JOBID_DISP_LENGTH);
    if (idWidth == NULL)
        return TARVO_GO_ON;
    for (struct columnDef &c : column) {
        if (c.fieldId == 0) {
            c.width = atoi(idWidth);
            break;
        }
    }
    return TARVO_GO_ON;
}

// Every requested id goes to the local table or, when it names another
// cluster, to the source table.
static int sortIdsByCluster(struct tarvoOptions *opt, const char *brokerClusterName)
{
    srcIdandClusterArray = (struct srcIdandCluster *)malloc((size_t)numJids * sizeof(*srcIdandClusterArray));
    localIdandClusterArray = (struct localIdandCluster *)malloc((size_t)numJids * sizeof(*localIdandClusterArray));
    if (srcIdandClusterArray == NULL || localIdandClusterArray == NULL)
        return failedCall("malloc");
    const char *local = zo_getclustername();
    char localName[ZO_CLUSTER_NAME_LEN] = "";
    if (local != NULL)
        snprintf(localName, sizeof(localName), "%s", local);
    for (int i = 0; i < numJids; i++) {
        const char *c = opt->sourceClusterName != NULL ? opt->sourceClusterName[i] : NULL;
        if (c == NULL || c[0] == '\0' || (local != NULL && strcmp(c, localName) == 0) ||
            (brokerClusterName != NULL && strcmp(brokerClusterName, c) == 0) || clusterSpecified) {
            localIdandClusterArray[numLocalIdandCluster++] = {usrJids[i], i};
        } else {
            char *copy = putstr_(c);
            if (copy == NULL)
                return failedCall("malloc");
            srcIdandClusterArray[numSrcIdandCluster++] = {copy, usrJids[i], i};
        }
    }
    return TARVO_GO_ON;
}

// The counts of records matched to each requested id, the ids of the
// wrong kind for -vl and -mr, and the ids sorted by cluster.
static int requestedIdTables(struct startupState *st)
{
    st->singleJobId = numJids == 1 ? usrJids[0] : 0;
    if (numJids <= 0)
        return TARVO_GO_ON;
    numJobs = (int *)calloc((size_t)numJids, sizeof(int));
    noneVLJobIds = (int64_t *)calloc((size_t)numJids, sizeof(int64_t));
    noneVmrJobIds = (int64_t *)calloc((size_t)numJids, sizeof(int64_t));
    if (numJobs == NULL || noneVLJobIds == NULL || noneVmrJobIds == NULL)
        return failedCall("calloc");
    return sortIdsByCluster(st->opt, st->brokerClusterName);
}

static int nameLengths(struct startupState *st)
{
    const struct tarvoOptions *opt = st->opt;
    const struct {
        const char *value;
        size_t max;
        const char *message;
    } limits[] = {
        {opt->projectName, 511, "%s: The length of the project name cannot exceed 511 characters.\n"},
        {opt->serviceClassName, 59, "%s: service_class_name is too long.\n"},
        {opt->licenseProjectName, 2047, "%s: licenseProject is too long.\n"},
        {opt->jobGroupName, 511, "%s: jobGroup is too long.\n"},
    };
    for (const auto &l : limits) {
        if (l.value != NULL && strlen(l.value) > l.max) {
            fprintf(stderr, l.message, st->argv[0]);
            return TARVO_EXIT_FAILURE;
        }
    }
    return TARVO_GO_ON;
}

// ZUK_SECURE_JOBINFO_USERS and ZUK_BLOCK_JOBINFO_TIMEOUT.
static int commandParameters(struct startupState *st)
{
    if (zo_readconfenv(securetarvoParams, NULL) != 0) {
        zo_perror("zo_readconfenv");
        return TARVO_EXIT_FAILURE;
    }
    const char *timeout = securetarvoParams[BLOCK_JOBINFO_TIMEOUT].paramValue;
    st->blockTimeout = timeout != NULL && atoi(timeout) >= 1 ? 60 * atoi(timeout) : 0;
    return TARVO_GO_ON;
}

static int callerName(struct startupState *)
{
    int userRc = 0;
    timedCall(0, "getZORUser_", [&] { userRc = getZORUser_(zorUserName, sizeof(zorUserName)); });
    return userRc != 0 ? TARVO_EXIT_FAILURE : TARVO_GO_ON;
}

// The order is part of the behaviour: -V before any configuration, the
// desktop hand-off before the batch library, the column table before the
// options.
static int (*const startSteps[])(struct startupState *) = {
    keepArguments,
    noteReRun,
    versionOption,
    convertArguments,
    desktopHandOff,
    initBatchLibrary,
    loadColumnTable,
    brokerRole,
    analyticsConnection,
    pendReasonLevel,
    parseOptions,
    substituteClusters,
    refuseFormatOnlyOptions,
    jobIdColumnWidth,
    requestedIdTables,
    nameLengths,
    commandParameters,
    callerName,
};

int startUp(int argc, char **argv, struct startupState *st)
{
    st->argc = argc;
    st->argv = argv;
    for (auto step : startSteps) {
        int code = step(st);
        if (code != TARVO_GO_ON)
            return code;
    }
    return TARVO_GO_ON;
}

// The overriding options of ZUK_GD_TARVO_DISABLE_HV_NAME: a pending list
// asks for running jobs too, so that jobs still being provisioned can be
// shown as pending; -1 when the parameter is not set.
static int overrideOptionsFor(const struct tarvoOptions *opt)
{
    const char *v = zukParam_(ZP_ZUK_GD_TARVO_DISABLE_HV_NAME);
    if (v == NULL || strcasecmp(v, "y") != 0)
        return -1;
    return (int)(opt->options | ((opt->options & QOPT_PEND) ? (unsigned)QOPT_RUN : 0u));
}

void adjustOptions(struct startupState *st)
{
    struct tarvoOptions &opt = *st->opt;
    if (isNonInteractiveReqEnv())
        opt.options |= QOPT_NON_INTERACTIVE;

    bool ownDisplay = ownTable(&opt);
    opt.formatString = formatInEffect(&opt);
    if (opt.formatString == NULL && ownDisplay)
        ignore_formatstring_in_env = 1;
    // The parameter alone never draws the -hms refusal.
    const char *hms = zukParam_(ZP_ZUK_HMS_TIME_FORMAT);
    if (hms != NULL && strcasecmp(hms, "Y") == 0)
        time_format_change = 1;

    st->headExtOption = (int)(opt.options & QOPT_HOST_GROUPS);
    if (opt.displayFormat == DISP_LONG && (opt.options & QOPT_PEND))
        opt.options |= QOPT_LONG_PEND;
    if ((opt.options & (QOPT_JOB_GROUP | QOPT_A)) && numJids == 0) {
        st->showJobGroups = (zukMode_ & ZUK_MODE_QO) ? 1 : 0;
        if (opt.jobName == NULL)
            opt.jobName = (char *)"/";
    } else {
        st->showJobGroups = opt.jobName != NULL;
    }
    if (opt.displayFormat != DISP_LONG && !(opt.options & (QOPT_LONG_PEND | QOPT_PEND)))
        opt.options |= QOPT_BRIEF;
    if (opt.displayFormat == DISP_LONG && opt.hostfileOption)
        opt.options |= QOPT_HOSTFILE;
    const char *suppress = zukParam_(ZP_ZUK_SUPPRESS_CUSTOM_REASONS);
    if (suppress != NULL && strcasecmp(suppress, "y") == 0)
        opt.options2 |= QOPT2_NO_CUSTOM_REASONS;

    // -N without a format shows the jobs in the long report (-sum, -env and
    // -script refuse -N).
    if (opt.formatString == NULL && cpuFactor != -1.0f) {
        opt.displayFormat = DISP_LONG;
        opt.options |= QOPT_LONG;
    }
    st->overrideOptions = overrideOptionsFor(&opt);

    bShowData = opt.dataOption;
    bShowAffinity = opt.affOption;
    bShowAllocFile = opt.hostfileOption;
    bShowGPU = opt.gpuOption;
    bShowEstResults = opt.needEstTime;
}
