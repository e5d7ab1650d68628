// The query paths of tarvo: the field-selective query for the default and
// wide tables, the classic query for the long report and the options that
// need classic records, the slot counters and the pending-reason summary;
// each record passes the client-side filters to one display, then the end
// of the run reports what was asked for and not shown.
#include "tarvo.h"
#include "zuk.outbuf.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include <string>

#include <json-c/json.h>

#include "lib.channel.h"
#include "tarvo.flexiblevalues.h"
#include "tarvo.jobtable.h"
#include "tarvo.kelvane.h"
#include "zuk.jobquery.h"
#include "zuk.report.h"
#include "zuk.util.h"

#define JOBID_TEXT_MAX 20
#define CLUSTER_TEXT_MAX 39
// The master has not stored the job's script or environment yet.
#define JOBFILE_NOT_READY 11
// Some of the requested jobs were not found; the rest was counted.
#define ZUKE_NOT_ALL_FOUND 463
#define LONG_SEPARATOR "------------------------------------------------------------------------------\n"

struct recordLoop {
    struct startupState *st;
    bool classic;
    struct jobInfoHeadExt *head;
    // The reply head the long report is given: none with headExtOption.
    struct jobInfoHead *reportHead;
    int overrideOptions;
    int shownCount;
    int anyShown;
    int copiedShown;
    int displayedVLJob;
    int displayedVmrJob;
    // Whether -o asks for the energy and the I/O columns: fixed for the run.
    bool energyColumn;
    bool vuskioColumn;
    // Whether hypervisor names are hidden: a setting, fixed for the run.
    bool hypervisorsHidden;
};

// One no-job line with the query's filters.
static void reportId(struct tarvoOptions *opt, int64_t jobId, const char *cluster, unsigned options, unsigned options2)
{
    jobInfoErr(jobId, opt->jobName, opt->userName, opt->queueName, opt->hostName, options, opt->appName,
               opt->jobDescription, cluster, options2, opt->rusageParam, &opt->rsvId);
}

// The no-job lines for every requested id, in command-line order; masked,
// the -vl and -mr bits are left out.
static void reportRequestedIds(struct tarvoOptions *opt, bool masked, bool onlyUnmatched)
{
    unsigned options = masked ? opt->options & ~(unsigned)QOPT_VL : opt->options;
    unsigned options2 = masked ? opt->options2 & ~(unsigned)QOPT2_MR : opt->options2;
    for (int i = 0; i < numJids; i++) {
        if (onlyUnmatched && numJobs != NULL && numJobs[i] >= 1)
            continue;
        reportId(opt, usrJids[i], opt->sourceClusterName != NULL ? opt->sourceClusterName[i] : NULL, options,
                 options2);
    }
}

// The JSON document's job count where a path ends early.
static int earlyJsonJobs(const struct tarvoOptions *opt)
{
    return opt->ignoreBadJobId == TARVO_IGNORE_BAD_JOBID ? 0 : numJids;
}

// The JSON document with its job count, then the exit code of the run: 255
// when the document cannot be completed.
static int endWithJsonWrapper(const struct tarvoOptions *opt, int jobs, int code)
{
    if (printJsonWrapper(opt, jobs) < 0)
        code = TARVO_EXIT_FAILURE;
    fflush(stdout);
    return code;
}

// What every path that got nothing from the daemon prints; the result is
// the path's exit code.
static int noJobReport(struct startupState *st, bool masked, int code, bool withJson = true)
{
    struct tarvoOptions *opt = st->opt;
    // The records shown so far go before the messages.
    fflush(stdout);
    if (numJids == 0)
        reportId(opt, 0, NULL, opt->options, opt->options2);
    else
        reportRequestedIds(opt, masked, false);
    if (withJson)
        return endWithJsonWrapper(opt, earlyJsonJobs(opt), code);
    fflush(stdout);
    return code;
}

// Whether the list of users (ZUK_SECURE_JOBINFO_USERS) leaves the caller
// out (whole names only). Out of line: most runs have no list.
static bool callerUnlisted(const char *users)
{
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

// Whether the caller may see only its own jobs: ZUK_SECURE_JOBINFO_USERS is
// set and does not list the caller.
static inline bool secureJobInfo(void)
{
    const char *users = securetarvoParams[SECURE_JOBINFO_USERS].paramValue;
    return users != NULL && callerUnlisted(users);
}

// The filters both loops share: the requested ids and secure job
// information. True when the record is to be skipped.
static bool filteredOut(struct tarvoOptions *opt, struct jobInfoEnt *job)
{
    if (numJids > 0 && skip_job(job, opt->sourceClusterName) == 1)
        return true;
    if (!secureJobInfo() || (job->userName != NULL && strcmp(job->userName, zorUserName) == 0))
        return false;
    if (numJids > 0) {
        // The caller reads that the job was not found.
        zukerrno = ZUKE_NO_JOB;
        int64_t number = job->jobId == -1 ? -1 : (int64_t)(uint32_t)zuk_jobid_number(job->jobId);
        reportId(opt, number, NULL, opt->options, opt->options2);
    }
    return true;
}

static void printEligibleHeading(const char *text)
{
    fputs(text, stdout);
}

// The report of an empty eligibility section.
static void reportEmptySection(struct startupState *st, unsigned extra)
{
    struct tarvoOptions *opt = st->opt;
    zukerrno = ZUKE_NO_JOB;
    int64_t number = st->singleJobId == -1 ? -1 : (int64_t)(uint32_t)zuk_jobid_number(st->singleJobId);
    reportId(opt, number, NULL, opt->options, opt->options2 | extra);
}

// -pei with the table: the headings of the eligible, ineligible and
// not-pending sections before the first job of each.
static void eligibilitySections(struct recordLoop *loop, const struct jobInfoEnt *job)
{
    if (job->pendState == 0) {
        if (!startShowEligibleJob)
            printEligibleHeading(loop->shownCount == 0 ? "Jobs eligible for scheduling:\n"
                                                       : "\nJobs eligible for scheduling:\n");
        startShowEligibleJob = 1;
    } else if (job->pendState < 0) {
        if (!startShowNotPendingJob)
            printEligibleHeading("Jobs not pending:\n");
        startShowNotPendingJob = 1;
    } else {
        if (!startShowEligibleJob) {
            printEligibleHeading(startShowNotPendingJob ? "\nJobs eligible for scheduling:\n"
                                                        : "Jobs eligible for scheduling:\n");
            reportEmptySection(loop->st, QOPT2_PEND_ELIGIBLE);
            startShowEligibleJob = 1;
        }
        if (!startShowIneligibleJob)
            printEligibleHeading("\nJobs ineligible for scheduling:\n");
        startShowIneligibleJob = 1;
    }
}

// A requested id whose record is not of the kind -vl or -mr shows, kept
// for the end of the run; false when the list cannot grow.
static bool noteOtherKind(int64_t **list, int *count, int *room, int64_t id)
{
    if (*room < numJids)
        *room = numJids;
    if (*count >= *room) {
        int grown = *room + *count + 1000;
        int64_t *more = (int64_t *)realloc(*list, (size_t)grown * sizeof(int64_t));
        if (more == NULL) {
            fprintf(stderr, "%s: %s() failed.", "main", "realloc");
            return false;
        }
        *list = more;
        *room = grown;
    }
    (*list)[(*count)++] = id;
    return true;
}

static bool isRequestedId(int64_t id)
{
    int64_t number = id == -1 ? -1 : (int64_t)(uint32_t)zuk_jobid_number(id);
    for (int i = 0; i < numJids; i++)
        if (usrJids[i] == id || usrJids[i] == number)
            return true;
    return false;
}

enum kindAnswer { KIND_SHOWN, KIND_OTHER, KIND_FAILED };

// -vl and -mr show only Vendrasil or Vmr jobs; a requested job of another
// kind is reported at the end.
static enum kindAnswer ofAskedKind(struct recordLoop *loop, struct jobInfoEnt *job)
{
    static int vlRoom = 0, vmrRoom = 0;
    struct tarvoOptions *opt = loop->st->opt;
    struct {
        bool asked;
        bool isKind;
        int *displayed;
        int64_t **list;
        int *count;
        int *room;
    } kinds[2] = {
        {(opt->options & QOPT_VL) != 0, false, &loop->displayedVLJob, &noneVLJobIds, &numNoneVLJobIds, &vlRoom},
        {(opt->options2 & QOPT2_MR) != 0, false, &loop->displayedVmrJob, &noneVmrJobIds, &numNoneVmrJobIds, &vmrRoom},
    };
    int pend, run, done, exited;
    if (kinds[0].asked)
        kinds[0].isKind = isVLJob(job, &pend, &run, &done, &exited) == 1;
    if (kinds[1].asked)
        kinds[1].isKind = isVmrJob(job) == 1;
    for (auto &k : kinds) {
        if (!k.asked)
            continue;
        if (!k.isKind) {
            if (isRequestedId(job->jobId)) {
                if (!noteOtherKind(k.list, k.count, k.room, job->jobId))
                    return KIND_FAILED;
                *k.displayed = 1;
            }
            return KIND_OTHER;
        }
        *k.displayed = 1;
    }
    return KIND_SHOWN;
}

static inline enum kindAnswer ofShownKind(struct recordLoop *loop, struct jobInfoEnt *job)
{
    const struct tarvoOptions *opt = loop->st->opt;
    if (!(opt->options & QOPT_VL) && !(opt->options2 & QOPT2_MR))
        return KIND_SHOWN;
    return ofAskedKind(loop, job);
}

// The long form of a classic record.
static void showLong(struct recordLoop *loop, struct jobInfoEnt *job)
{
    if (loop->shownCount != 0)
        prtLiteral_(LONG_SEPARATOR);
    time_t scout = loop->reportHead != NULL ? loop->reportHead->extJobInfoHead.planTime : 0;
    if (loop->st->opt->options & QOPT_PEND) {
        displayLong(job, loop->reportHead, cpuFactor, trackEligiblePendInfo, reasonLevel, scout);
    } else {
        fetchAnalytics(job, (queryKLFor & KL_ENERGY) != 0, (queryKLFor & KL_VUSKIO) != 0);
        displayLong(job, NULL, cpuFactor, trackEligiblePendInfo, reasonLevel, scout);
        releaseAnalytics();
    }
}

// The columns of the format string, as text or as JSON.
static void showFormatted(struct recordLoop *loop, struct jobInfoEnt *job)
{
    fetchAnalytics(job, loop->energyColumn, loop->vuskioColumn);
    if (jsonOutputApplies(loop->st->opt)) {
        addJobJsonRecord(job, colFmt, nColFmt);
    } else {
        display_flexibleOutput(job, colFmt, nColFmt);
    }
    releaseAnalytics();
}

// Whether the format string has a column of this value.
static bool columnChosen(int (*getValue)(const struct jobInfoEnt *, char *, int))
{
    for (int i = 0; i < nColFmt; i++)
        if (colFmt[i].row->getValue == getValue)
            return true;
    return false;
}

// Filters, then shows one record: TARVO_GO_ON, or the exit code when the
// run cannot go on.
static int handleRecord(struct recordLoop *loop, struct jobInfoEnt *job)
{
    struct startupState *st = loop->st;
    struct tarvoOptions *opt = st->opt;
    if (loop->classic) {
        // On the forwarding broker clusters are not named unless -cname.
        if (!bShowClusterName && isServYaskelm)
            job->clusterName = NULL;
        if (loop->overrideOptions >= 0) {
            // Only a running guest job can be shown as pending, and only
            // where hypervisors are hidden.
            if (loop->hypervisorsHidden && job->gkinfo != NULL && (job->status & JST_RUN))
                fakePredispatchedGKJobToPending(job);
            if (((opt->options & QOPT_PEND) && (job->status & JST_RUN)) || ((opt->options & QOPT_RUN) && (job->status & JST_PEND)))
                return TARVO_GO_ON;
        }
        // Finished jobs are not listed as forwarded.
        if ((opt->options & QOPT_FWD) && (job->status & (JST_DONE | JST_EXIT)))
            return TARVO_GO_ON;
    }
    if (filteredOut(opt, job))
        return TARVO_GO_ON;
    if (loop->classic) {
        enum kindAnswer kind = ofShownKind(loop, job);
        if (kind == KIND_FAILED)
            return TARVO_EXIT_FAILURE;
        if (kind == KIND_OTHER)
            return TARVO_GO_ON;
        if (st->showJobGroups == 1) {
            outFlush_(stdoutBuffer_);
            if (opt->displayFormat == DISP_LONG)
                displayJgrpLong(job);
            else
                displayJgrp(job, opt->displayFormat);
        }
        if (job->jType == 2)
            return TARVO_GO_ON;
        if (opt->huxOption == TARVO_HUX_OPTION) {
            outFlush_(stdoutBuffer_);
            displayJobsWithHuxFormat(job, loop->reportHead, cpuFactor);
        } else if (opt->displayFormat == DISP_LONG) {
            outFlush_(stdoutBuffer_);
            showLong(loop, job);
        } else {
            if (peiOption && trackEligiblePendInfo) {
                outFlush_(stdoutBuffer_);
                eligibilitySections(loop, job);
            }
            displayJobs(job, loop->head != NULL ? loop->head->jobInfoHead : NULL, opt->options, opt->displayFormat,
                        opt->options2);
        }
    } else if (opt->formatString != NULL) {
        // Its lines go through the buffer too.
        showFormatted(loop, job);
    } else {
        displayJobs(job, NULL, opt->options, opt->displayFormat, opt->options2);
    }
    loop->shownCount++;
    loop->anyShown = 1;
    return TARVO_GO_ON;
}

static void closeQuery(void)
{
    zuk_closejobinfo();
}

// The sentence for a run that showed nothing and was given no job id.
static std::string composedNoJobMessage(struct tarvoOptions *opt, const struct recordLoop *loop)
{
    std::string m;
    std::string kind = (opt->options & QOPT_FWD) ? " forwarded" : "";
    bool vl = (opt->options & QOPT_VL) != 0, mr = (opt->options2 & QOPT2_MR) != 0, wl = (opt->options & QOPT_WL) != 0;
    const char *vlText = "No Vendrasil job found or no Vendrasil job information for jobs";
    const char *mrText = "No MapReduce job found or there is no MapReduce information for jobs";
    auto opening = [&](bool withWl) {
        if (withWl && wl)
            return "No" + kind + " running or suspended job found";
        if (vl)
            return std::string(vlText);
        if (mr)
            return std::string(mrText);
        return withWl ? "No" + kind + " job found" : std::string("No job found");
    };
    if (opt->projectName != NULL)
        m += opening(true) + " in project " + opt->projectName;
    if (opt->jobGroupName != NULL)
        m += (opt->projectName != NULL ? std::string(" and") : opening(true)) + " in job group " + opt->jobGroupName;
    if (opt->serviceClassName != NULL)
        m += (opt->projectName != NULL || opt->jobGroupName != NULL ? std::string(" and") : opening(false)) +
             " in service class " + opt->serviceClassName;
    if (opt->licenseProjectName != NULL) {
        std::string start = vl ? vlText : mr ? mrText : "No" + kind + " job found";
        m += start + " in license project " + opt->licenseProjectName;
    }
    if (opt->projectName != NULL || opt->jobGroupName != NULL || opt->serviceClassName != NULL ||
        opt->licenseProjectName != NULL)
        m += "\n";
    else if (vl && !loop->displayedVLJob)
        m += std::string(vlText) + "\n";
    else if (mr && !loop->displayedVmrJob)
        m += std::string(mrText) + "\n";
    if (securetarvoParams[SECURE_JOBINFO_USERS].paramValue != NULL)
        m += "No" + kind + " job found \n";
    return m;
}

static int endOfRun(struct recordLoop *loop)
{
    struct startupState *st = loop->st;
    struct tarvoOptions *opt = st->opt;
    // The records go before any message of the end.
    fflush(stdout);
    if (loop->overrideOptions >= 0 && !loop->anyShown && (unsigned)loop->overrideOptions != opt->options) {
        reportEmptySection(st, 0);
        if (opt->jsonOption != TARVO_JSON_OPTION) {
            fflush(stdout);
            return 0;
        }
    }
    if (st->blockTimeout > 0)
        cancelBlockTimeout();
    if (numJids > 0) {
        zukerrno = ZUKE_NO_JOB;
        if (opt->options & QOPT_VL)
            for (int i = 0; i < numNoneVLJobIds; i++)
                reportId(opt, noneVLJobIds[i], NULL, opt->options, opt->options2);
        if (opt->options2 & QOPT2_MR)
            for (int i = 0; i < numNoneVmrJobIds; i++)
                reportId(opt, noneVmrJobIds[i], NULL, opt->options, opt->options2);
    }
    if ((opt->options & QOPT_ALL) && (opt->options & QOPT_FWD) && !loop->anyShown && numJids == 0) {
        zukerrno = ZUKE_NO_JOB;
        reportId(opt, 0, NULL, opt->options, opt->options2);
    }
    if (numJids == 0 && !loop->anyShown) {
        if (loop->displayedVLJob) {
            fflush(stdout);
            return TARVO_EXIT_FAILURE;
        }
        fputs(composedNoJobMessage(opt, loop).c_str(), stderr);
    }
    if (numJids > 0) {
        zukerrno = ZUKE_NO_JOB;
        bool reported = false;
        for (int i = 0; i < numJids; i++)
            reported = reported || (numJobs != NULL && numJobs[i] < 1);
        reportRequestedIds(opt, true, true);
        if (reported)
            return endWithJsonWrapper(opt, opt->ignoreBadJobId == TARVO_IGNORE_BAD_JOBID ? loop->copiedShown : numJids,
                                      TARVO_EXIT_FAILURE);
    }
    if (!loop->anyShown)
        return endWithJsonWrapper(opt, 0, 0);
    if (printJsonWrapper(opt, opt->ignoreBadJobId == TARVO_IGNORE_BAD_JOBID ? loop->copiedShown : loop->shownCount) < 0)
        return TARVO_EXIT_FAILURE;
    releaseJsonWrapper();
    normalEnd(opt->sourceClusterName);
    return 0;
}

static struct jobInfoReq classicRequest(struct startupState *st, bool withPrio, struct submit_ext **ext)
{
    struct tarvoOptions *opt = st->opt;
    struct jobInfoReq req = {};
    req.options = st->overrideOptions >= 0 ? st->overrideOptions : (int)opt->options;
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
    req.sourceClusterName = numJids == 0 || opt->sourceClusterName == NULL ? (char *)"" : opt->sourceClusterName[0];
    req.options2 = (int)opt->options2;
    req.reasonLevel = reasonLevel;
    req.rsvId = opt->rsvId;
    if (opt->rusageParam != NULL && *opt->rusageParam != '\0' && (opt->options2 & QOPT2_RUSAGE))
        add_pair2submit_ext(ext, SUBMIT_EXT_RUSAGE, opt->rusageParam);
    if (numJids > 1) {
        std::string ids, clusters;
        for (int i = 0; i < numJids; i++) {
            ids += std::string(zuk_jobidinstr(usrJids[i])).substr(0, JOBID_TEXT_MAX) + ",";
            const char *c = opt->sourceClusterName != NULL && opt->sourceClusterName[i] != NULL
                                ? opt->sourceClusterName[i] : "";
            clusters += std::string(c).substr(0, CLUSTER_TEXT_MAX) + ",";
        }
        add_pair2submit_ext(ext, SUBMIT_EXT_JOBIDS, ids.c_str());
        add_pair2submit_ext(ext, SUBMIT_EXT_CLUSTERS, clusters.c_str());
    }
    add_pair2submit_ext(ext, SUBMIT_EXT_AFFINITY, opt->affOption ? "affinity" : "");
    add_pair2submit_ext(ext, SUBMIT_EXT_DATA, opt->dataOption ? "data" : "");
    add_pair2submit_ext(ext, SUBMIT_EXT_EST_TIME, opt->needEstTime ? "estTime" : "");
    if (withPrio)
        add_pair2submit_ext(ext, SUBMIT_EXT_PRIO, opt->prioOption ? "prio" : "");
    req.submitExt = *ext;
    return req;
}

// Reads one record of the classic stream while the record-loop clock may
// run: a read never waits past the clock. A clock not armed (clocked
// false) cannot run out.
static struct jobInfoEnt *readClassicRecord(struct jobInfoHeadExt *head, bool clocked)
{
    int byClock = 0;
    int saved = _zuk_recvtimeout;
    if (clocked) {
        _zuk_recvtimeout = blockReadTimeout(saved, &byClock);
        if (blockTimedOut())
            endBlockTimeout(closeQuery);
    }
    struct jobInfoEnt *job = NULL;
    timedCall(0, "zuk_readjobinfo_cond", [&] { job = zuk_readjobinfo_cond(NULL, head); });
    _zuk_recvtimeout = saved;
    if (clocked && job == NULL && blockTimedOutAfterRead(byClock))
        endBlockTimeout(closeQuery);
    return job;
}

static int classicPath(struct startupState *st)
{
    struct tarvoOptions *opt = st->opt;
    struct submit_ext *ext = NULL;
    struct jobInfoReq req = classicRequest(st, true, &ext);
    struct jobInfoHeadExt *head = NULL;
    timedCall(0, "zuk_openjobinfo_req", [&] { head = zuk_openjobinfo_req(&req); });
    freeSubmitExt(&ext);
    if (head == NULL || head->jobInfoHead == NULL)
        return noJobReport(st, true, noJobExitCode());

    struct recordLoop loop = {};
    loop.st = st;
    loop.classic = true;
    loop.head = head;
    loop.reportHead = st->headExtOption ? NULL : head->jobInfoHead;
    loop.overrideOptions = st->overrideOptions;
    loop.hypervisorsHidden = hypervisorsHidden_();
    int records = head->jobInfoHead->numJobs;
    armBlockTimeout(st->blockTimeout);
    // Only an armed clock can run out.
    bool clocked = st->blockTimeout > 0;
    opt->options &= ~(unsigned)QOPT_BRIEF;
    for (int i = 0; i < records; i++) {
        struct jobInfoEnt *job = readClassicRecord(head, clocked);
        if (job == NULL) {
            outFlush_(stdoutBuffer_);
            return noJobReport(st, false, TARVO_EXIT_FAILURE);
        }
        int code = handleRecord(&loop, job);
        if (code != TARVO_GO_ON) {
            outFlush_(stdoutBuffer_);
            return code;
        }
        if (clocked && blockTimedOut())
            endBlockTimeout(closeQuery);
    }
    outFlush_(stdoutBuffer_);
    if (peiOption && trackEligiblePendInfo && opt->huxOption != TARVO_HUX_OPTION && opt->displayFormat != DISP_LONG) {
        if (!startShowEligibleJob) {
            printEligibleHeading("\nJobs eligible for scheduling:\n");
            reportEmptySection(st, QOPT2_PEND_ELIGIBLE);
        }
        if (!startShowIneligibleJob) {
            printEligibleHeading("\nJobs ineligible for scheduling:\n");
            reportEmptySection(st, QOPT2_PEND_INELIGIBLE);
        }
    }
    if (opt->displayFormat == DISP_LONG) {
        prtLine("\n");
        outFlush_(stdoutBuffer_);
    }
    timedCall(0, "zuk_closejobinfo", [] { zuk_closejobinfo(); });
    if (kelvaneFd >= 0)
        chanClose_(kelvaneFd);
    return endOfRun(&loop);
}

// The query record of the command's filters; withOptions adds the option
// bits and the user, which the field-selective query sends on their own.
static struct queryInfo queryInfoOf(struct tarvoOptions *opt, bool withOptions)
{
    struct queryInfo info = {};
    info.jobListNum = numJids;
    info.jobList = usrJids;
    info.jobName = opt->jobName;
    info.queueName = opt->queueName;
    info.hostName = opt->hostName;
    info.appName = opt->appName;
    info.jobGroupName = opt->jobGroupName;
    info.projectName = opt->projectName;
    info.licenseProjectName = opt->licenseProjectName;
    info.serviceClassName = opt->serviceClassName;
    info.jobDescription = opt->jobDescription;
    info.sourceClusterName = opt->sourceClusterName;
    info.rusageParam = opt->rusageParam;
    info.rsvId = opt->rsvId;
    if (withOptions) {
        info.options = (int)opt->options;
        info.userName = opt->userName;
        info.options2 = (int)opt->options2;
    }
    return info;
}

// The format string's columns and the reply fields they need; the result
// is the reason level the query asks for, -1 for a format refused (the
// parser has said why).
static int markFormatFields(struct tarvoOptions *opt, int *marks)
{
    nColFmt = parseFormatString(opt->formatString, noheader, colFmt);
    if (nColFmt < 0)
        return -1;
    the_local_cluster_name = zo_getclustername();
    marks[RF_jobId] = marks[RF_srcJobId] = marks[RF_srcCluster] = 1;
    for (int i = 0; i < nColFmt; i++)
        colFmt[i].row->setFields(marks);
    return marks[RF_pendingReasonInfo] ? 1 : 0;
}

// The field-selective query: the default and wide tables and the
// flexible output.
static int newerPath(struct startupState *st)
{
    struct tarvoOptions *opt = st->opt;
    // The option bits and the user travel beside the record on this query.
    struct queryInfo info = queryInfoOf(opt, false);

    // Without a format the daemon sends the default table's fields.
    int fieldIndexArray[NUM_REPLY_FIELDS] = {0};
    if (opt->formatString != NULL) {
        info.reasonLevel = markFormatFields(opt, fieldIndexArray);
        if (info.reasonLevel < 0)
            return TARVO_EXIT_FAILURE;
    }
    struct jobInfoQuery query;
    char *cluster = NULL;
    if (buildQueryReq(&query, opt->userName, (int)opt->options, &info, &cluster, fieldIndexArray, NUM_REPLY_FIELDS,
                      (int)opt->options2) < 0) {
        perror("BuildQueryReq");
        return TARVO_EXIT_FAILURE;
    }
    if (opt->options & QOPT_NON_INTERACTIVE)
        add_pair2submit_ext(&query.submitExt, SUBMIT_EXT_NONINTERACT, "noninteract");
    struct jobInfoHeadExt *head = NULL;
    zukerrno = checkQueryInfo(&info);
    if (zukerrno == 0)
        head = zuk_queryjobinfo_ext_2(&query, cluster);
    free(cluster);
    if (opt->formatString != NULL && head != NULL && zukerrno == 0)
        checkMasterFields(head->numReplyFields, query.fields, query.numFields, getUnsuptKeyword);
    if (head == NULL || head->jobInfoHead == NULL) {
        freeQueryReq(&query);
        return noJobReport(st, false, TARVO_EXIT_FAILURE, false);
    }
    if (head->jobInfoHead->numJobs == 0) {
        zukerrno = ZUKE_NO_JOB;
        if (numJids == 0)
            reportId(opt, 0, NULL, opt->options, opt->options2);
        else
            reportRequestedIds(opt, false, false);
        zuk_closejobinfo();
        freeQueryReq(&query);
        return endWithJsonWrapper(opt, earlyJsonJobs(opt), noJobExitCode());
    }
    tmpHeadForSingleReason = head->jobInfoHead;

    struct recordLoop loop = {};
    loop.st = st;
    loop.head = head;
    loop.overrideOptions = -1;
    loop.energyColumn = columnChosen(getValue_energy);
    loop.vuskioColumn = columnChosen(getValue_vuskio);
    int more = 1;
    while (more) {
        struct jobInfoEnt *job = zuk_fetchjobinfo_ext(&more, query.numFields, query.fields, query.queryString, head);
        if (job == NULL) {
            outFlush_(stdoutBuffer_);
            freeQueryReq(&query);
            return noJobReport(st, false, TARVO_EXIT_FAILURE);
        }
        int code = handleRecord(&loop, job);
        if (code != TARVO_GO_ON) {
            outFlush_(stdoutBuffer_);
            freeQueryReq(&query);
            return code;
        }
    }
    outFlush_(stdoutBuffer_);
    loop.copiedShown = loop.shownCount;
    zuk_closejobinfo();
    freeQueryReq(&query);
    if (kelvaneFd >= 0)
        chanClose_(kelvaneFd);
    return endOfRun(&loop);
}

// The job-file answer and the daemon's error text both go before the end.
static void releaseJobFile(struct jobQueryJobFile *file)
{
    free_jobQueryJobFile(file);
    free(file);
    free(errorMsg);
    errorMsg = NULL;
}

// -script and -env print one job's stored script or environment lines.
static int jobFilePath(char **argv, struct startupState *st)
{
    struct tarvoOptions *opt = st->opt;
    bool script = (opt->options2 & JOBFILE_OPT2_SCRIPT) != 0;
    const char *what = script ? "-script" : "-env";
    struct queryInfo info = queryInfoOf(opt, true);
    if (numJids == 0) {
        fprintf(stderr, "%s: You must specify a job ID when the %s option is specified.\n", argv[0], what);
        usage(argv[0]);
    }
    if (numJids > 1) {
        fprintf(stderr, "%s: You can only specify a single job ID with the %s option.\n", argv[0], what);
        usage(argv[0]);
    }
    struct jobQueryJobFile *file = zuk_queryjob_jobfile(&info);
    if (zukerrno == ZUKE_NO_JOB || file == NULL) {
        reportId(opt, usrJids[0], opt->sourceClusterName != NULL ? opt->sourceClusterName[0] : NULL, opt->options,
                 opt->options2);
        releaseJobFile(file);
        return 255;
    }
    if (zukerrno != ZUKE_NO_ERROR) {
        if (zukerrno == JOBFILE_NOT_READY)
            fprintf(stderr, "The job %s is currently not ready to be read.\n", script ? "script" : "environment");
        else if (zukerrno == ZUKE_PROTOCOL)
            fprintf(stderr,
                    "The master host is using an old version of ZOR that does not support the requested fields: "
                    "%s.\n",
                    what);
        else
            zuk_perror(NULL);
        releaseJobFile(file);
        return 255;
    }
    // A reply pair that carried no line (the daemon's error text among the
    // environment lines) leaves its slot empty; it prints nothing.
    if (script && file->jobScript != NULL)
        printf("%s\n", file->jobScript);
    for (int i = 0; !script && file->envs != NULL && i < file->numEnvs; i++)
        if (file->envs[i] != NULL)
            printf("%s\n", file->envs[i]);
    releaseJobFile(file);
    normalEnd(opt->sourceClusterName);
    return 0;
}

// Whether the options need the records of the classic query.
static bool needsClassicQuery(const struct tarvoOptions *opt)
{
    if ((opt->options & (QOPT_VL | QOPT_A | QOPT_APS | QOPT_R | QOPT_WL | QOPT_WF | QOPT_WP)) ||
        (opt->options2 & (QOPT2_MR | QOPT2_PRIO)))
        return true;
    if (opt->formatString == NULL && (opt->options & (QOPT_PEND | QOPT_SUSP | QOPT_EXCEPTION | QOPT_FWD)))
        return true;
    if (opt->formatString == NULL && cpuFactor != -1.0f)
        return true;
    return opt->displayFormat == DISP_LONG || Wflag == 1 || opt->dataOption ||
           zukParamIs_(ZP_ZUK_GD_TARVO_DISABLE_HV_NAME, "y");
}

// -sum: the slot counters, then the requested ids the master did not find.
static int countersPath(struct startupState *st)
{
    struct tarvoOptions *opt = st->opt;
    struct queryInfo info = queryInfoOf(opt, true);
    struct jobQueryCounters *counters = zuk_queryjobcounters(&info);
    // The reply lists the ids not found, each followed by a comma.
    std::string notFound = zukerrno == ZUKE_NOT_ALL_FOUND && errorMsg != NULL ? errorMsg : "";
    // A refusal of the master comes back as a record of zeros: it is
    // reported as such, not shown as counters.
    if (counters != NULL && zukerrno != ZUKE_NO_ERROR && zukerrno != ZUKE_NOT_ALL_FOUND) {
        free(counters);
        counters = NULL;
    }
    if (counters == NULL)
        return noJobReport(st, false, noJobExitCode());
    displayJobstatusCount(counters);
    for (size_t at = 0, comma; (comma = notFound.find(',', at)) != std::string::npos; at = comma + 1)
        jobInfoErrFortarvoSum(notFound.substr(at, comma - at).c_str(), opt->jobName, opt->userName,
                              opt->queueName, opt->hostName, opt->options, opt->appName, opt->jobDescription,
                              opt->options2);
    free(counters);
    normalEnd(opt->sourceClusterName);
    return 0;
}

#define PEND_SUMMARY_MIN_TIMEOUT 60

// -psum: why the selected jobs pend; the summary takes the master longer
// than a job list.
static int pendingSummaryPath(struct startupState *st)
{
    struct tarvoOptions *opt = st->opt;
    if (_zuk_recvtimeout > 0 && _zuk_recvtimeout < PEND_SUMMARY_MIN_TIMEOUT)
        _zuk_recvtimeout = PEND_SUMMARY_MIN_TIMEOUT;
    struct submit_ext *ext = NULL;
    struct jobInfoReq req = classicRequest(st, false, &ext);
    struct jobPendingSummary *summary = NULL;
    timedCall(0, "zuk_jobpendingsummary", [&] { summary = zuk_jobpendingsummary(&req); });
    freeSubmitExt(&ext);
    if (summary == NULL)
        return noJobReport(st, false, noJobExitCode());
    displayJobPendingSummary(summary, reasonLevel, opt->hostName);
    fflush(stdout);
    return 0;
}

int runQueryPath(int, char **argv, struct startupState *st)
{
    struct tarvoOptions *opt = st->opt;
    if (opt->options2 & (JOBFILE_OPT2_SCRIPT | JOBFILE_OPT2_ENV))
        return jobFilePath(argv, st);
    if (opt->displayFormat == DISP_SUM)
        return countersPath(st);
    createJsonWrapper(opt);
    if (!needsClassicQuery(opt))
        return newerPath(st);
    if (opt->displayFormat == DISP_PSUM)
        return pendingSummaryPath(st);
    return classicPath(st);
}
