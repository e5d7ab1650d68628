// The query paths of tarvo: the classic query streams the records of the
// master's reply through the record handler, then the end of the run
// reports what was asked for and not shown.
#include "tarvo.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

struct recordLoop {
    struct startupState *st;
    struct jobInfoHeadExt *head;
    int shownCount;
    int anyShown;
};

// The no-job lines for every requested id, in command-line order.
static void reportRequestedIds(struct tarvoOptions *opt, bool masked, bool onlyUnmatched)
{
    unsigned options = masked ? opt->options & ~0x20000000u : opt->options;
    unsigned options2 = masked ? opt->options2 & ~0x1u : opt->options2;
    for (int i = 0; i < numJids; i++) {
        if (onlyUnmatched && numJobs != NULL && numJobs[i] >= 1)
            continue;
        const char *cluster = opt->sourceClusterName != NULL ? opt->sourceClusterName[i] : NULL;
        jobInfoErr(usrJids[i], opt->jobName, opt->userName, opt->queueName, opt->hostName, options, opt->appName,
                   opt->jobDescription, cluster, options2, opt->rusageParam, &opt->rsvId);
    }
}

[[noreturn]] static void noJobReport(struct startupState *st, bool masked, int code)
{
    struct tarvoOptions *opt = st->opt;
    if (numJids == 0)
        jobInfoErr(0, opt->jobName, opt->userName, opt->queueName, opt->hostName, opt->options, opt->appName,
                   opt->jobDescription, NULL, opt->options2, opt->rusageParam, &opt->rsvId);
    else
        reportRequestedIds(opt, masked, false);
    fflush(stdout);
    exit(code);
}

// Whether the caller may see only its own jobs: ZUK_SECURE_JOBINFO_USERS is
// set and does not list the caller.
static bool secureJobInfo(void)
{
    const char *users = securetarvoParams[SECURE_JOBINFO_USERS].paramValue;
    if (users == NULL)
        return false;
    std::string list = users;
    size_t at = 0;
    while (at < list.size()) {
        size_t start = list.find_first_not_of(" \t\n", at);
        if (start == std::string::npos)
            break;
        size_t end = list.find_first_of(" \t\n", start);
        if (list.compare(start, end == std::string::npos ? std::string::npos : end - start, zorUserName) == 0)
            return false;
        at = end == std::string::npos ? list.size() : end;
    }
    return true;
}

// Filters, then shows one record; true when it was shown.
static bool handleRecord(struct recordLoop *loop, struct jobInfoEnt *job)
{
    struct tarvoOptions *opt = loop->st->opt;
    if ((opt->options & 0x40000) && (job->status & (0x40 | 0x20)))
        return false;
    if (numJids > 0 && skip_job_ids(job->jobId, job->srcJobId, job->srcCluster, opt->sourceClusterName) == 1)
        return false;
    if (secureJobInfo() && (job->userName == NULL || strcmp(job->userName, zorUserName) != 0)) {
        if (numJids > 0) {
            zukerrno = ZUKE_NO_JOB;
            int64_t number = job->jobId == -1 ? -1 : (job->jobId & 0xffffffff);
            jobInfoErr(number, opt->jobName, opt->userName, opt->queueName, opt->hostName, opt->options, opt->appName,
                       opt->jobDescription, NULL, opt->options2, opt->rusageParam, &opt->rsvId);
        }
        return false;
    }
    if (job->jType == 2)
        return false;
    displayJobs(job, loop->head != NULL ? loop->head->jobInfoHead : NULL, opt->options, opt->displayFormat,
                opt->options2);
    loop->shownCount++;
    loop->anyShown = 1;
    return true;
}

static void closeQuery(void)
{
    zuk_closejobinfo();
}

static int endOfRun(struct recordLoop *loop)
{
    struct startupState *st = loop->st;
    struct tarvoOptions *opt = st->opt;
    if (st->blockTimeout > 0)
        alarm(0);
    if (numJids == 0 && !loop->anyShown) {
        zukerrno = ZUKE_NO_JOB;
        if (opt->options & 0x40000)
            jobInfoErr(0, opt->jobName, opt->userName, opt->queueName, opt->hostName, opt->options, opt->appName,
                       opt->jobDescription, NULL, opt->options2, opt->rusageParam, &opt->rsvId);
        const char *kind = (opt->options & 0x40000) ? " forwarded" : "";
        if (opt->projectName != NULL)
            fprintf(stderr, "No%s job found in project %s\n", kind, opt->projectName);
        if (securetarvoParams[SECURE_JOBINFO_USERS].paramValue != NULL)
            fprintf(stderr, "No%s job found \n", kind);
        return 0;
    }
    if (numJids > 0) {
        zukerrno = ZUKE_NO_JOB;
        bool reported = false;
        for (int i = 0; i < numJids; i++)
            if (numJobs != NULL && numJobs[i] < 1)
                reported = true;
        reportRequestedIds(opt, true, true);
        if (reported) {
            fflush(stdout);
            exit(255);
        }
    }
    if (!loop->anyShown)
        return 0;
    normalEnd(opt->sourceClusterName);
    return 0;
}

static struct jobInfoReq classicRequest(struct startupState *st, struct submit_ext **ext)
{
    struct tarvoOptions *opt = st->opt;
    struct jobInfoReq req = {};
    req.options = (int)opt->options;
    req.userName = opt->userName;
    req.jobId = st->singleJobId;
    req.jobName = opt->jobName;
    req.queueName = opt->queueName;
    req.hostName = opt->hostName;
    req.appName = opt->appName;
    req.jobDescription = opt->jobDescription;
    if (numJids == 0) {
        req.jobGroupName = opt->jobGroupName;
        req.projectName = opt->projectName;
        req.licenseProjectName = opt->licenseProjectName;
        req.serviceClassName = opt->serviceClassName;
    }
    req.sourceClusterName =
        numJids == 0 || opt->sourceClusterName == NULL ? (char *)"" : opt->sourceClusterName[0];
    req.options2 = (int)opt->options2;
    req.reasonLevel = reasonLevel;
    req.rsvId = opt->rsvId;
    if (opt->rusageParam != NULL && *opt->rusageParam != '\0' && (opt->options2 & 0x80))
        add_pair2submit_ext(ext, 1029, opt->rusageParam);
    if (numJids > 1) {
        std::string ids, clusters;
        for (int i = 0; i < numJids; i++) {
            ids += std::string(zuk_jobidinstr(usrJids[i])) + ",";
            const char *c = opt->sourceClusterName != NULL && opt->sourceClusterName[i] != NULL
                                ? opt->sourceClusterName[i] : "";
            clusters += std::string(c).substr(0, 39) + ",";
        }
        add_pair2submit_ext(ext, 1003, ids.c_str());
        add_pair2submit_ext(ext, 1005, clusters.c_str());
    }
    if (opt->affOption)
        bShowAffinity = 1;
    add_pair2submit_ext(ext, 1009, opt->affOption ? "affinity" : "");
    if (opt->dataOption)
        bShowData = 1;
    add_pair2submit_ext(ext, 1022, opt->dataOption ? "data" : "");
    add_pair2submit_ext(ext, 1059, opt->prioOption ? "prio" : "");
    req.submitExt = *ext;
    return req;
}

static int classicPath(struct startupState *st)
{
    struct tarvoOptions *opt = st->opt;
    struct submit_ext *ext = NULL;
    struct jobInfoReq req = classicRequest(st, &ext);
    struct jobInfoHeadExt *head = NULL;
    timedCall(0, "zuk_openjobinfo_req", [&] { head = zuk_openjobinfo_req(&req); });
    freeSubmitExt(&ext);
    if (head == NULL || head->jobInfoHead == NULL)
        noJobReport(st, true, noJobExitCode());

    int records = head->jobInfoHead->numJobs;
    endRunOnBlockTimeout(st->blockTimeout > 0);
    armBlockTimeout(st->blockTimeout);
    opt->options &= ~0x200u;
    struct recordLoop loop = {st, head, 0, 0};
    for (int i = 0; i < records; i++) {
        struct jobInfoEnt *job = NULL;
        timedCall(0, "zuk_readjobinfo_cond", [&] { job = zuk_readjobinfo_cond(NULL, head); });
        if (job == NULL) {
            if (blockTimedOut())
                endBlockTimeout(closeQuery);
            noJobReport(st, false, 255);
        }
        handleRecord(&loop, job);
        if (st->blockTimeout > 0)
            fflush(stdout);
        if (blockTimedOut())
            endBlockTimeout(closeQuery);
    }
    timedCall(0, "zuk_closejobinfo", [] { zuk_closejobinfo(); });
    return endOfRun(&loop);
}

// -script and -env ask for one job's file; the library has no job-file
// query yet, so after the argument checks the path ends with 255.
static int jobFilePath(char **argv, struct startupState *st)
{
    const char *what = (st->opt->options2 & 0x20000) ? "-script" : "-env";
    if (numJids == 0) {
        fprintf(stderr, "%s: You must specify a job ID when the %s option is specified.\n", argv[0], what);
        usage(argv[0]);
    }
    if (numJids > 1) {
        fprintf(stderr, "%s: You can only specify a single job ID with the %s option.\n", argv[0], what);
        usage(argv[0]);
    }
    fprintf(stderr, "%s: job files cannot be queried in this build.\n", argv[0]);
    return 255;
}

int runQueryPath(int, char **argv, struct startupState *st)
{
    if (st->opt->options2 & (0x20000 | 0x40000))
        return jobFilePath(argv, st);
    return classicPath(st);
}
