// tarvo's start-up: the version banner before any configuration, the batch
// library, the column table, the options and the adjustments made after
// them, the tables of requested job ids, the command's own parameters and
// the caller's name, all before a query path is chosen.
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

[[noreturn]] static void failedCall(const char *call)
{
    fprintf(stderr, "%s: %s() failed.", "main", call);
    exit(-1);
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

static const char *param(int row)
{
    return zukParams[row].paramValue;
}

static void checkLength(const char *value, size_t max, const char *fmt, const char *cmd)
{
    if (value != NULL && strlen(value) > max) {
        fprintf(stderr, fmt, cmd);
        exit(-1);
    }
}

// Every requested id goes to the local table or, when it names another
// cluster, to the source table.
static void sortIdsByCluster(struct tarvoOptions *opt, const char *brokerClusterName)
{
    srcIdandClusterArray = (struct srcIdandCluster *)malloc((size_t)numJids * sizeof(*srcIdandClusterArray));
    localIdandClusterArray = (struct localIdandCluster *)malloc((size_t)numJids * sizeof(*localIdandClusterArray));
    if (srcIdandClusterArray == NULL || localIdandClusterArray == NULL)
        failedCall("malloc");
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
                failedCall("malloc");
            srcIdandClusterArray[numSrcIdandCluster++] = {copy, usrJids[i], i};
        }
    }
}

void startUp(int argc, char **argv, struct startupState *st)
{
    struct tarvoOptions &opt = *st->opt;

    orig_argv = (char **)calloc((size_t)argc + 1, sizeof(char *));
    if (orig_argv == NULL)
        failedCall("calloc");
    for (int i = 0; i < argc; i++)
        orig_argv[i] = argv[i];

    if (getenv("ZOR_INTERNAL_TARVO_O_FIELD_NORLIMITS64") != NULL)
        flag_o_field_norlimits64 = 1;

    zo_checkOptionV_2(argc, argv, versionBanner());
    zo_convertInput(argc, argv);
    _i18n_init(1);
    if (isDesktopClient(NULL))
        exit(call_HUX(argc, argv, NULL));

    calledByTarvoFlag = 1;
    if (zuk_init(argv[0]) < 0) {
        zuk_perror("zuk_init");
        exit(-1);
    }
    if (init_flexibleoutput(column, NUM_JOB_COLUMNS) < 0)
        exit(-1);

    isServYaskelm = isServerYaskelm();
    if (isServYaskelm < 0) {
        zo_perror(NULL);
        exit(-1);
    }
    if (isServYaskelm == 1)
        setYaskelmFlag4Lib(1);
    if (getenv("ZOR_VX_CLUSTER") != NULL)
        st->brokerClusterName = (char *)isCmdFromYKJob();

    if (queryKLcmdValid("all")) {
        queryKLFor = KL_ALL;
    } else {
        if (queryKLcmdValid("energy"))
            queryKLFor |= KL_ENERGY;
        if (queryKLcmdValid("vuskio"))
            queryKLFor |= KL_VUSKIO;
    }
    if (queryKLFor != 0) {
        tmpUrl = (char *)calloc(4096, 1);
        if (tmpUrl == NULL)
            failedCall("calloc");
        // A service that cannot be reached leaves the figures empty.
        kelvaneFd = connKL(kelvaneHost, &kelvanePort, tmpUrl);
        if (kelvaneFd >= 0 && strstr(tmpUrl, "https://") != NULL) {
            chanClose_(kelvaneFd);
            kelvaneFd = -2;
        } else if (kelvaneFd >= 0) {
            tmpUrl[0] = '\0';
        }
    }

    const char *level = param(ZP_ZUK_TARVO_PENDREASON_LEVEL);
    reasonLevel = 0;
    if (level != NULL && isint_(level)) {
        reasonLevel = atoi(level);
        if (reasonLevel < 0 || reasonLevel > 3)
            reasonLevel = 0;
    }

    timedCall(0, "do_options", [&] { do_options(argc, argv, &opt); });
    if (isNonInteractiveReqEnv())
        opt.options |= QOPT_NON_INTERACTIVE;

    substituteClusterName(&opt.sourceClusterName, opt.hostName);

    const char *envFormat = param(ZP_ZUK_TARVO_FORMAT);
    int ownTable = (opt.options & (QOPT_PEND | QOPT_FWD | QOPT_SUSP)) != 0 || cpuFactor != -1.0f;
    if (opt.formatString == NULL && envFormat != NULL && !ownTable && !(opt.options2 & QOPT2_PLAN) &&
        opt.displayFormat != DISP_WIDE)
        opt.formatString = (char *)envFormat;
    if (opt.formatString == NULL && ownTable)
        ignore_formatstring_in_env = 1;
    if (opt.formatString == NULL && !conflict_with_O && !ignore_formatstring_in_env) {
        if (opt.jsonOption == TARVO_JSON_OPTION) {
            fprintf(stderr,
                    "%s: You cannot use the -json option when the -o option is not specified or the "
                    "ZUK_TARVO_FORMAT parameter is not defined.\n",
                    argv[0]);
            usage(argv[0]);
        }
        if (time_format_change == 1) {
            fprintf(stderr,
                    "%s: You cannot use the -hms option when the -o option is not specified or the "
                    "ZUK_TARVO_FORMAT parameter is not defined.\n",
                    argv[0]);
            usage(argv[0]);
        }
    }
    const char *hms = param(ZP_ZUK_HMS_TIME_FORMAT);
    if (hms != NULL && strcasecmp(hms, "Y") == 0)
        time_format_change = 1;
    const char *idWidth = param(ZP_ZUK_JOBID_DISP_LENGTH);
    if (idWidth != NULL) {
        for (struct columnDef &c : column) {
            if (c.fieldId == 0) {
                c.width = atoi(idWidth);
                break;
            }
        }
    }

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

    if (numJids > 0) {
        numJobs = (int *)calloc((size_t)numJids, sizeof(int));
        noneVLJobIds = (int64_t *)calloc((size_t)numJids, sizeof(int64_t));
        noneVmrJobIds = (int64_t *)calloc((size_t)numJids, sizeof(int64_t));
        if (numJobs == NULL || noneVLJobIds == NULL || noneVmrJobIds == NULL)
            failedCall("calloc");
    }
    st->singleJobId = numJids == 1 ? usrJids[0] : 0;
    if (numJids > 0)
        sortIdsByCluster(&opt, st->brokerClusterName);

    if (opt.displayFormat != DISP_LONG && !(opt.options & (QOPT_LONG_PEND | QOPT_PEND)))
        opt.options |= QOPT_BRIEF;
    if (opt.displayFormat == DISP_LONG && opt.hostfileOption)
        opt.options |= QOPT_HOSTFILE;

    checkLength(opt.projectName, 511, "%s: The length of the project name cannot exceed 511 characters.\n", argv[0]);
    checkLength(opt.serviceClassName, 59, "%s: service_class_name is too long.\n", argv[0]);
    checkLength(opt.licenseProjectName, 2047, "%s: licenseProject is too long.\n", argv[0]);
    checkLength(opt.jobGroupName, 511, "%s: jobGroup is too long.\n", argv[0]);

    if (zo_readconfenv(securetarvoParams, NULL) != 0) {
        zo_perror("zo_readconfenv");
        exit(-1);
    }
    const char *timeout = securetarvoParams[BLOCK_JOBINFO_TIMEOUT].paramValue;
    st->blockTimeout = timeout != NULL && atoi(timeout) >= 1 ? 60 * atoi(timeout) : 0;
    const char *suppress = param(ZP_ZUK_SUPPRESS_CUSTOM_REASONS);
    if (suppress != NULL && strcasecmp(suppress, "y") == 0)
        opt.options2 |= QOPT2_NO_CUSTOM_REASONS;

    int userRc = 0;
    timedCall(0, "getZORUser_", [&] { userRc = getZORUser_(zorUserName, sizeof(zorUserName)); });
    if (userRc != 0)
        exit(-1);

    bShowData = opt.dataOption;
    bShowAffinity = opt.affOption;
    bShowAllocFile = opt.hostfileOption;
    bShowGPU = opt.gpuOption;
    bShowEstResults = opt.needEstTime;
}
