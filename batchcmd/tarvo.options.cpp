// The command line of tarvo: the help path, the long options taken out in a
// fixed order, the single-letter options read with getopt up to the first job
// id, then the job ids, the default user, the -N factor and the state bit.
#include "tarvo.h"

#include <getopt.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "lib.id.h"
#include "lib.misc.h"
#include "zuk.conn.h"


int noheader = 0;
int peiOption = 0;
int conflict_with_O = 0;
int Wflag = 0;
int uflag = 0;
int reasonLevel = 0;
int numJids = 0;
int64_t *usrJids = NULL;

#define TARVO_GETOPT "+VladpsrwxWRg:AhJ:q:U:o:u:G:m:N:P:S:Lp:X"

const char *tarvo_help[][4] = {
    {"", "",  "",
     "tarvo [options] [job_ID | \"job_ID[index_list]\" | job_ID@cluster] ...\n\n"
     "Displays information about batch jobs. Without options, lists your own\n"
     "unfinished jobs, one line per job.\n\n"
     "tarvo " TARVO_USAGE_ARGS "\n"},
    {"", "description", "", "Displays information about batch jobs.\n"},
    {"", "filter", "", "Options that choose which jobs are shown.\n"},
    {"", "format", "", "Options that choose how the jobs are shown.\n"},
    {"", "state", "", "Options that choose jobs by their state.\n"},
    {"-A", "filter", "Shows one summary line per job array.", NULL},
    {"-G", "filter", "Shows the jobs of the named user group.", NULL},
    {"-J", "filter", "Shows the jobs with the named job name.", NULL},
    {"-Jd", "filter", "Shows the jobs with the given job description.", NULL},
    {"-Lp", "filter", "Shows the jobs of the named licence project.", NULL},
    {"-N", "filter, format, state", "Normalises the CPU time of finished jobs by a host, host model or CPU factor.", NULL},
    {"-P", "filter", "Shows the jobs of the named project.", NULL},
    {"-U", "filter", "Shows the jobs of the named advance reservation.", NULL},
    {"-UF", "format", "Shows the long report without wrapping its lines.", NULL},
    {"-V", "", "Prints the version banner and exits.", NULL},
    {"-W", "format", "Shows the wide table with the jobs' times.", NULL},
    {"-WF", "format", "Shows the estimated finish time.", NULL},
    {"-WL", "format", "Shows the estimated time left.", NULL},
    {"-WP", "format", "Shows the estimated percentage complete.", NULL},
    {"-X", "format", "Shows host groups and compute units uncondensed.", NULL},
    {"-a", "state", "Shows jobs in every state.", NULL},
    {"-aff", "filter, format", "Shows CPU and memory affinity in the long report.", NULL},
    {"-app", "filter", "Shows the jobs of the named application profile.", NULL},
    {"-aps", "format", "Shows the absolute priority of pending jobs.", NULL},
    {"-cname", "format", "Shows cluster names with host names.", NULL},
    {"-d", "state", "Shows recently finished jobs.", NULL},
    {"-data", "filter", "Shows the jobs' data requirements.", NULL},
    {"-fwd", "filter", "Shows the jobs forwarded to other clusters.", NULL},
    {"-g", "filter", "Shows the jobs of the named job group.", NULL},
    {"-gpu", "filter", "Shows GPU allocation in the long report.", NULL},
    {"-h", "", "Prints this help and exits.", NULL},
    {"-heading_categories", "", "Categories of options: description, filter, format, state.", NULL},
    {"-heading_options", "", "Options, in alphabetical order.", NULL},
    {"-hms", "format", "Shows times of the -o output as hh:mm:ss.", NULL},
    {"-hostfile", "format", "Shows the user-given host file in the long report.", NULL},
    {"-json", "format", "Shows the -o output as JSON.", NULL},
    {"-l", "format", "Shows the long report of each job.", NULL},
    {"-m", "filter", "Shows the jobs on the named hosts, host groups or cluster.", NULL},
    {"-noheader", "format", "Shows no column headings.", NULL},
    {"-o", "format", "Shows the columns named in a format string.", NULL},
    {"-p", "state", "Shows pending jobs with their reasons.", NULL},
    {"-pe", "state", "Shows eligible pending jobs.", NULL},
    {"-pei", "state", "Shows eligible and ineligible pending jobs in two lists.", NULL},
    {"-pi", "state", "Shows ineligible pending jobs.", NULL},
    {"-plan", "filter", "Shows jobs with a planned allocation.", NULL},
    {"-prio", "filter", "Shows the detailed absolute-priority factors.", NULL},
    {"-psum", "filter, format, state", "Shows a summary of the pending reasons.", NULL},
    {"-q", "filter", "Shows the jobs of the named queue.", NULL},
    {"-r", "state", "Shows running jobs.", NULL},
    {"-rusage", "filter", "Shows the jobs that reserve the named resources.", NULL},
    {"-s", "state", "Shows suspended jobs.", NULL},
    {"-sla", "filter", "Shows the jobs of the named service class.", NULL},
    {"-vl", "filter", "Shows the jobs of the virtual-machine add-on.", NULL},
    {"-sum", "state, format", "Shows job counters by state.", NULL},
    {"-u", "filter", "Shows the jobs of the named user, user group or all users.", NULL},
    {"-w", "format", "Shows the wide table.", NULL},
    {"-x", "state", "Shows jobs that have an exception.", NULL},
    {NULL, NULL, NULL, NULL},
};

const char *versionBanner(void)
{
    if (isZORVantleCompatible())
        return "ZOR Vantle 1.0.0 build 1, " __DATE__ "\n"
               "Copyright the ZOR authors.\n"
               "Provided without any warranty.\n"
               "\n"
               "  binary type: linux-x86_64\n";
    return "ZOR 1.0.0 build 1, " __DATE__ "\n"
           "Copyright the ZOR authors.\n"
           "Provided without any warranty.\n"
           "\n"
           "  binary type: linux-x86_64\n";
}

// Eligible and ineligible pending time are tracked only when the master's
// batch parameters say so. The master is asked once per process; when its
// parameters cannot be had, nothing is tracked.
int initTrackEligiblePendInfo(void)
{
    static int asked = 0;
    if (!asked) {
        asked = 1;
        int count = 0;
        struct parameterInfo *params = zuk_parameterinfo(NULL, &count, 0);
        trackEligiblePendInfo = params != NULL && params->TRACK_ELIGIBLE_PENDINFO != 0 ? 1 : 0;
    }
    return trackEligiblePendInfo;
}

// "%M" is expanded by the log output before printf sees the format, so
// the format goes by pointer where the printf checker cannot misread it.
static const char userFailedFmt[] = "%s: %s() failed. %M.";

int isZORAdmin(void)
{
    static const char fname[] = "isZORAdmin";
    char *local = zo_getclustername();
    if (local == NULL) {
        if (logclass & LC_TRACE)
            zo_syslog(LOG_ERR, "%s: zo_getclustername(): %m", fname);
        return 0;
    }
    char localName[ZO_CLUSTER_NAME_LEN];
    snprintf(localName, sizeof(localName), "%s", local);
    int num = 0;
    struct clusterInfo *clusters = zo_clusterinfo(NULL, &num, NULL, 0, 0);
    if (clusters == NULL) {
        if (logclass & LC_TRACE)
            zo_syslog(LOG_ERR, "%s: zo_clusterinfo(): %m", fname);
        return 0;
    }
    char user[512];
    if (getZORUser_(user, sizeof(user)) != 0) {
        const char *fmt = userFailedFmt;
        zo_syslog(LOG_ERR, fmt, fname, "getZORUser_");
        return 0;
    }
    for (int i = 0; i < num; i++) {
        if (strcmp(clusters[i].clusterName, localName) != 0)
            continue;
        for (int a = 0; a < clusters[i].nAdmins; a++)
            if (clusters[i].admins != NULL && clusters[i].admins[a] != NULL &&
                strcmp(clusters[i].admins[a], user) == 0)
                return 1;
        return 0;
    }
    return 0;
}

float resolveCpuFactor(const char *value)
{
    float *model = NULL;
    timedCall(0, "getCpuFactor", [&] { model = getCpuFactor(value, 0); });
    if (model != NULL)
        return *model;
    float factor = 0.0f;
    int rc = zo_gethostfactor4Yaskelm(value, &factor);
    if (rc == 0)
        return factor;
    if (rc == -1) {
        if (isanumber_(value) && (float)atof(value) > 0.0f)
            return (float)atof(value);
        fprintf(stderr, "<%s> is neither a host model, nor a host name, nor a CPU factor\n", value);
        exit(-1);
    }
    fprintf(stderr, "host <%s> exists in more than one cluster\n", value);
    exit(-1);
}

static void requireTracking(const char *cmd)
{
    if (!initTrackEligiblePendInfo()) {
        fprintf(stderr, "%s: You must define TRACK_ELIGIBLE_PENDINFO=Y in zuk.params to use this option.\n", cmd);
        exit(-1);
    }
}

// A long option with a value: missing or empty values are usage errors.
static void takeValue(int *argc, char **argv, char **member, const char *option, struct tarvoOptions *opt)
{
    char *value = NULL;
    if (handleMultiCharOpt(argc, argv, &value, option) < 0 || (value != NULL && *value == '\0'))
        usage(argv[0]);
    if (value != NULL) {
        optionTaken(argv[0], option, opt);
        *member = value;
    }
}

static void takeRusage(int *argc, char **argv, struct tarvoOptions *opt)
{
    int before = *argc;
    char *value = NULL;
    int rc = handleMultiCharOpt(argc, argv, &value, "-rusage");
    if (value != NULL && strlen(value) >= 200) {
        fputs("The resource list for rusage exceeds the maximum length (200 characters) supported in the filter.\n",
              stderr);
        exit(-1);
    }
    if (rc < 0 || (value != NULL && *value == '\0'))
        usage(argv[0]);
    int again = before - *argc > 2;
    for (int i = 1; i < *argc && !again; i++)
        again = argv[i] != NULL && strncmp(argv[i], "-rusage", 7) == 0;
    if (again) {
        fprintf(stderr, "%s: multiple -rusage options cannot be used together.\n", argv[0]);
        usage(argv[0]);
    }
    if (value != NULL) {
        optionTaken(argv[0], "-rusage", opt);
        opt->rusageParam = value;
        opt->options2 |= QOPT2_RUSAGE;
    }
}

static void takeLongOptions(int *argc, char **argv, struct tarvoOptions *opt)
{
    const char *cmd = argv[0];
    auto flag = [&](const char *option) { return handleMultiCharOptWithoutArg(argc, argv, option) == 1; };
    // Checked against what was taken before, before its own effects.
    auto take = [&](const char *option) {
        if (!flag(option))
            return false;
        optionTaken(cmd, option, opt);
        return true;
    };

    if (take("-env"))
        opt->options2 |= QOPT2_ENV;
    if (take("-script"))
        opt->options2 |= QOPT2_SCRIPT;
    if (take("-k8s")) {
        opt->options |= QOPT_CUR | QOPT_BRIEF;
        opt->options2 |= QOPT2_K8S;
    }
    if (take("-pei")) {
        requireTracking(cmd);
        peiOption = 1;
        opt->options |= QOPT_PEND;
        opt->options2 |= QOPT2_PEND_SPLIT;
    }
    if (take("-pe")) {
        requireTracking(cmd);
        opt->options |= QOPT_PEND;
        opt->options2 |= QOPT2_PEND_ELIGIBLE;
    }
    if (take("-pi")) {
        requireTracking(cmd);
        opt->options |= QOPT_PEND;
        opt->options2 |= QOPT2_PEND_INELIGIBLE;
    }
    if (take("-noheader"))
        noheader = 1;
    if (take("-sum"))
        opt->displayFormat = DISP_SUM;
    if (take("-psum")) {
        opt->options |= QOPT_PEND;
        opt->options2 |= QOPT2_PEND_SUMMARY;
        opt->displayFormat = DISP_PSUM;
    }
    takeValue(argc, argv, &opt->serviceClassName, "-sla", opt);
    takeValue(argc, argv, &opt->licenseProjectName, "-Lp", opt);
    takeValue(argc, argv, &opt->appName, "-app", opt);
    if (take("-prio")) {
        opt->prioOption = 1;
        opt->options2 |= QOPT2_PRIO;
    }
    if (take("-aps")) {
        opt->options |= QOPT_APS;
        opt->options2 &= ~(unsigned)QOPT2_PRIO;
    }
    if (take("-fwd"))
        opt->options |= QOPT_FWD;
    if (flag("-cname")) {
        if (isServerYaskelm() == 0) {
            fputs("The -cname option is only supported on ZOR/VX submission clusters.\n", stderr);
            exit(-1);
        }
        optionTaken(cmd, "-cname", opt);
        bShowClusterName = 1;
    }
    if (take("-WL"))
        opt->options |= QOPT_WL;
    if (take("-WF"))
        opt->options |= QOPT_WF;
    if (take("-WP"))
        opt->options |= QOPT_WP;
    if (take("-vl")) {
        opt->options |= QOPT_VL;
        opt->options2 &= ~(unsigned)QOPT2_PEND_SPLIT;
        peiOption = 0;
    }
    if (take("-mr")) {
        opt->options2 |= QOPT2_MR;
        opt->options2 &= ~(unsigned)QOPT2_PEND_SPLIT;
        peiOption = 0;
    }
    if (take("-UF")) {
        unFormatSig = 1;
        opt->displayFormat = DISP_LONG;
        opt->options &= ~(unsigned)QOPT_HOST_GROUPS;
        opt->options |= QOPT_LONG;
    }
    takeValue(argc, argv, &opt->jobDescription, "-Jd", opt);
    if (take("-hux")) {
        opt->huxOption = TARVO_HUX_OPTION;
        opt->dataOption = 1;
    }
    if (take("-debugkl"))
        debugkl = 1;
    if (take("-aff"))
        opt->affOption = 1;
    if (take("-hostfile"))
        opt->hostfileOption = 1;
    if (take("-data"))
        opt->dataOption = 1;
    takeRusage(argc, argv, opt);
    static const char *const levels[] = {"-p0", "-p1", "-p2", "-p3"};
    for (int level = 0; level < 4; level++) {
        if (!take(levels[level]))
            continue;
        opt->options |= QOPT_PEND;
        reasonLevel = level;
        if (initTrackEligiblePendInfo())
            opt->options2 |= QOPT2_PEND_TRACKED;
    }
    if (take("-gpu"))
        opt->gpuOption = 1;
    if (take("-ignorebadjobid")) {
        opt->ignoreBadJobId = TARVO_IGNORE_BAD_JOBID;
        opt->options2 |= QOPT2_IGNORE_BAD_JOBID;
    }
    if (take("-hms")) {
        time_format_change = 1;
        opt->options2 |= QOPT2_HMS;
    }
    if (take("-plan"))
        opt->options2 |= QOPT2_PLAN;
    if (take("-json")) {
        opt->jsonOption = TARVO_JSON_OPTION;
        opt->options2 |= QOPT2_JSON;
    }
}

// A value option that may be given once, with a non-empty value.
static void takeOnce(const char *cmd, char **member, char *value)
{
    if (*member != NULL || value == NULL || *value == '\0')
        usage(cmd);
    *member = value;
}

static void helpPath(int argc, char **argv)
{
    if (argc < 2 || (strcmp(argv[1], "-h") != 0 && strcmp(argv[1], "-help") != 0))
        return;
    if (argc == 2)
        exit(zukPrintCommandHelpMsg(argv[0], NULL, tarvo_help) ? 0 : -1);
    for (int i = 2; i < argc; i++) {
        if (!zukPrintCommandHelpMsg(argv[0], argv[i], tarvo_help)) {
            fprintf(stderr, "%s %s\n", argv[0], TARVO_USAGE_ARGS);
            exit(-1);
        }
    }
    exit(0);
}

void do_options(int argc, char **argv, struct tarvoOptions *opt)
{
    const char *cmd = argv[0];
    opt->options = QOPT_HOST_GROUPS | QOPT_INITIAL;
    cpuFactor = -1.0f;

    helpPath(argc, argv);
    takeLongOptions(&argc, argv, opt);

    char *nValue = NULL;
    int c;
    optind = 0;   // a fresh scan, also when called more than once
    while ((c = getopt(argc, argv, TARVO_GETOPT)) != -1) {
        const char name[3] = {'-', (char)c, '\0'};
        optionTaken(cmd, name, opt);
        switch (c) {
        case 'V':
            fputs(versionBanner(), stderr);
            exit(0);
        case 'l':
            opt->displayFormat = DISP_LONG;
            opt->options &= ~(unsigned)QOPT_HOST_GROUPS;
            opt->options |= QOPT_LONG;
            initTrackEligiblePendInfo();
            break;
        case 'a': opt->options |= QOPT_ALL; break;
        case 'd': opt->options |= QOPT_DONE; break;
        case 'p':
            opt->options |= QOPT_PEND;
            if (initTrackEligiblePendInfo())
                opt->options2 |= QOPT2_PEND_TRACKED;
            break;
        case 's': opt->options |= QOPT_SUSP; break;
        case 'r': opt->options |= QOPT_RUN; break;
        case 'w': opt->displayFormat = DISP_WIDE; break;
        case 'x': opt->options |= QOPT_EXCEPTION; break;
        case 'W':
            Wflag = 1;
            opt->displayFormat = DISP_WIDE;
            break;
        case 'R': opt->options |= QOPT_R; break;
        case 'g':
            if (optarg == NULL || *optarg == '\0')
                usage(cmd);
            opt->jobGroupName = optarg;
            break;
        case 'A':
            opt->options |= QOPT_R | QOPT_A;
            opt->options2 &= ~(unsigned)QOPT2_PEND_SPLIT;
            peiOption = 0;
            break;
        case 'J': takeOnce(cmd, &opt->jobName, optarg); break;
        case 'q': takeOnce(cmd, &opt->queueName, optarg); break;
        case 'U': takeOnce(cmd, &opt->rsvId, optarg); break;
        case 'o':
            takeOnce(cmd, &opt->formatString, optarg);
            opt->needEstTime = 1;
            break;
        case 'u':
            takeOnce(cmd, &opt->userName, optarg);
            uflag = 1;
            break;
        case 'G':
            checkUserGroupValue(cmd, optarg);
            takeOnce(cmd, &opt->userName, optarg);
            uflag = 1;
            opt->options |= QOPT_USER_GROUP;
            break;
        case 'm':
            checkHostValue(optarg);
            takeOnce(cmd, &opt->hostName, optarg);
            break;
        case 'N': nValue = optarg; break;
        case 'P': takeOnce(cmd, &opt->projectName, optarg); break;
        case 'S': opt->options |= QOPT_S; break;
        case 'X': opt->options &= ~(unsigned)QOPT_HOST_GROUPS; break;
        default:   // -h, -L and every letter getopt does not know
            usage(cmd);
        }
    }

    if (opt->displayFormat == DISP_LONG)
        opt->needEstTime = 1;
    checkConflictSlots(cmd, opt);

    timedCall(1, "getSpecJobIds",
              [&] { numJids = getSpecJobIds(argc, argv, &usrJids, NULL, &opt->sourceClusterName); });

    if (numJids > 0) {
        opt->userName = (char *)"all";
        opt->options |= QOPT_ALL;
    } else if (!uflag && Wflag && (getuid() == 0 || isZORAdmin() == 1)) {
        opt->userName = (char *)"all";
    }
    checkAfterJobIds(cmd, opt, numJids);

    if (nValue != NULL) {
        opt->options |= QOPT_DONE;
        opt->options &= ~(unsigned)QOPT_HOST_GROUPS;
        if (noheader && opt->formatString == NULL)
            usage(cmd);
        cpuFactor = resolveCpuFactor(nValue);
    }

    if ((opt->options & QOPT_STATE_BITS) == 0 && (opt->options2 & ~QOPT2_NEUTRAL_BITS) == 0)
        opt->options |= QOPT_CUR;
    if (filterRecalledJobs)
        opt->options |= QOPT_NO_RECALLED;
    conflict_with_O = oConflictOpt != NULL;
}
