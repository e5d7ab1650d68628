// The flexible output's column table: one row per job field a format string
// may name, with the reply fields each column needs and its value callback,
// checked and indexed by name once at start-up.
#include "tarvo.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <initializer_list>

#include "lib.table.h"

hTab _keywordsHT;

// The index only points at the rows; freeing it keeps them (the table's
// release mode HTAB_KEEP_DATA does what this function stands for).
void *_emptyFunc(void *p)
{
    return p;
}

void *_cmd_malloc(size_t size, const char *caller)
{
    void *p = malloc(size > 0 ? size : 1);
    if (p == NULL) {
        fprintf(stderr, "%s: %s() failed.", caller, "malloc");
        exit(-1);
    }
    return p;
}

static int failKeywords(const char *fmt, const char *a, int b)
{
    fprintf(stderr, fmt, a, b);
    h_freeTab_(&_keywordsHT, HTAB_KEEP_DATA);
    return -1;
}

int _initKeywordsHT(struct columnDef *table, int rows)
{
    h_initTab_(&_keywordsHT, 2 * rows);
    for (int r = 0; r < rows; r++) {
        struct columnDef *row = &table[r];
        const char *first = row->names[0] != NULL ? row->names[0] : "";
        if (row->width < 1 || row->width > COLUMN_MAX_WIDTH)
            return failKeywords("Recomended width for %s must be between 1 and %d.\n", first,
                                COLUMN_MAX_WIDTH);
        if (row->setFields == NULL || row->getValue == NULL)
            return failKeywords("Except print(), other callback functions of %s cannot be NULL.\n",
                                first, 0);
        int n = 0;
        for (; n <= COLUMN_MAX_NAMES && row->names[n] != NULL; n++) {
            const char *name = row->names[n];
            if (n == COLUMN_MAX_NAMES)
                return failKeywords("Number of name(%s) must be between 1 and %d.\n", name,
                                    COLUMN_MAX_NAMES);
            size_t len = strlen(name);
            if (len == 0 || len > COLUMN_MAX_NAME_LEN)
                return failKeywords("Length of name(%s) must be between 1 and %d.\n", name,
                                    COLUMN_MAX_NAME_LEN);
            if (strstr(name, "delimiter") != NULL) {
                fprintf(stderr, "%s can not occur in keyword(%s).\n", "delimiter", name);
                h_freeTab_(&_keywordsHT, HTAB_KEEP_DATA);
                return -1;
            }
            int isNew = 0;
            hEnt *ent = h_addEnt_(&_keywordsHT, name, &isNew);
            if (!isNew)
                return failKeywords("One name(%s) can not be used twice.\n", name, 0);
            ent->data = row;
        }
        if (n == 0) {
            fprintf(stderr, "No.%d column has no name.\n", r);
            h_freeTab_(&_keywordsHT, HTAB_KEEP_DATA);
            return -1;
        }
    }
    return 0;
}

int init_flexibleoutput(struct columnDef *table, int rows)
{
    if (table == NULL || rows < 1)
        return -1;
    return _initKeywordsHT(table, rows);
}

/* ---- Reply fields of each column ---------------------------------------- */

// Reply field ids of the job-information reply's per-field table.
enum replyField {
    RF_jobId = 0, RF_status = 1, RF_userName = 2, RF_jobBill = 3, RF_numToHosts = 4,
    RF_toHosts = 5, RF_reasons = 6, RF_srcCluster = 8, RF_isInProvisioning = 10,
    RF_acinfo = 11, RF_actionwarningtime = 12, RF_app = 13, RF_avgMem = 14, RF_command = 15,
    RF_counter = 16, RF_cpuTime = 17, RF_cwd = 18, RF_dependency = 19, RF_effectiveResReq = 21,
    RF_endTime = 22, RF_errorfile = 23, RF_eStartTime = 24, RF_excptMask = 25, RF_execCwd = 26,
    RF_execHome = 27, RF_exitInfo = 28, RF_exitStatus = 29, RF_fwdcluster = 30, RF_fwdtime = 31,
    RF_hostSpec = 32, RF_hRusage = 33, RF_idleFactor = 34, RF_inputfile = 35, RF_jobgroup = 36,
    RF_jobpriority = 37, RF_jobDescription = 38, RF_jType = 39, RF_maxMem = 40,
    RF_maxreqProc = 41, RF_minreqProc = 42, RF_networkreq = 43, RF_options = 44,
    RF_options2 = 45, RF_options3 = 46, RF_options4 = 47, RF_outputdir = 48, RF_outputfile = 49,
    RF_postExecCmd = 50, RF_preExecCmd = 51, RF_procsslimit = 52, RF_projectName = 53,
    RF_resizenotificationamd = 54, RF_rlimits = 55, RF_runtimeEstimation = 56, RF_runTime = 57,
    RF_runRusage = 58, RF_sla = 59, RF_specifiedstarttime = 60, RF_specifiedterminattime = 61,
    RF_startTime = 62, RF_subcwd = 63, RF_warningaction = 64, RF_aps = 66, RF_aclmask = 67,
    RF_usergroup = 68, RF_hostfile = 69, RF_nallocslot = 70, RF_allocslot = 71,
    RF_estResults = 72, RF_requeueTime = 73, RF_combinedResReq = 74, RF_pendState = 75,
    RF_pendIneligibleTime = 76, RF_totalPendingTime = 77, RF_pendingReasonInfo = 78,
    RF_effectivePendTimeLimit = 79, RF_effectiveEligiblePendTimeLimit = 80, RF_chargeGroup = 82,
    RF_licproject = 83, RF_srcjobid = 84, RF_dstjobid = 85, RF_jobindex = 86, RF_nthreads = 87,
    RF_EligiblePendTimeLimit = 88, RF_PendTimeLimit = 89, RF_AbsRunLimit = 90,
    RF_GPUAllocPost = 91, RF_reserv = 92, RF_mervotcmd = 93, RF_gpuAlloc = 94, RF_sigExt = 95,
    RF_nreqslot = 96, RF_gpuEffReqStr = 97, RF_rlimits64 = 98, RF_avgMem_long = 99,
    RF_maxMem_long = 100, RF_numAskHosts = 101, RF_askHosts = 102, RF_k8s = 103,
    RF_planstarttime = 104, RF_ctnerimage = 105, RF_ctxuser = 106,
};

static void mark(int *marks, std::initializer_list<int> fields)
{
    for (int f : fields)
        marks[f] = 1;
}

// The resource limits: the 64-bit array too, unless this run asks for the
// fields an older master knows.
static void markLimits(int *marks)
{
    marks[RF_rlimits] = 1;
    if (!flag_o_field_norlimits64)
        marks[RF_rlimits64] = 1;
}

#define SET_FIELDS(name, ...) \
    static void setFields_##name(int *marks) { mark(marks, {__VA_ARGS__}); }

SET_FIELDS(jobId, RF_jobId)
SET_FIELDS(stat, RF_jType, RF_reasons, RF_counter, RF_isInProvisioning, RF_status)
SET_FIELDS(user, RF_userName)
SET_FIELDS(queue, RF_jobBill)
SET_FIELDS(jobName, RF_jobBill, RF_jobId)
SET_FIELDS(jobDescription, RF_jobDescription)
SET_FIELDS(projName, RF_projectName)
SET_FIELDS(application, RF_app)
SET_FIELDS(serviceClass, RF_sla)
SET_FIELDS(userGroup, RF_usergroup)
SET_FIELDS(jobGroup, RF_jobgroup)
SET_FIELDS(jobPriority, RF_jobpriority)
SET_FIELDS(dependency, RF_dependency)
SET_FIELDS(aps, RF_aps, RF_status)
SET_FIELDS(immedOrphanTerm, RF_options, RF_options4)
SET_FIELDS(resreqEfectv, RF_effectiveResReq)
SET_FIELDS(interactive, RF_options)
SET_FIELDS(pendState, RF_pendState)
SET_FIELDS(pendReason, RF_pendingReasonInfo)
SET_FIELDS(plimitRemain, RF_effectivePendTimeLimit, RF_totalPendingTime)
SET_FIELDS(eplimitRemain, RF_effectiveEligiblePendTimeLimit, RF_pendIneligibleTime,
           RF_totalPendingTime)
SET_FIELDS(chargedSaap, RF_chargeGroup)
SET_FIELDS(jobIndex, RF_jobindex)
SET_FIELDS(rsvId, RF_reserv)
SET_FIELDS(command, RF_command)
SET_FIELDS(preExecCmd, RF_preExecCmd)
SET_FIELDS(postExecCmd, RF_postExecCmd)
SET_FIELDS(resizeCmd, RF_options3, RF_resizenotificationamd)
SET_FIELDS(pids, RF_runRusage)
SET_FIELDS(exitReason, RF_exitInfo, RF_status)
SET_FIELDS(hostFrom, RF_jobBill)
SET_FIELDS(askHosts, RF_numAskHosts, RF_askHosts)
SET_FIELDS(timeSub, RF_jobBill)
SET_FIELDS(timeStart, RF_startTime)
SET_FIELDS(timeEStart, RF_status, RF_eStartTime)
SET_FIELDS(timeSStart, RF_specifiedstarttime)
SET_FIELDS(timeSTerminate, RF_specifiedterminattime)
SET_FIELDS(warnAction, RF_options2, RF_warningaction)
SET_FIELDS(warnTime, RF_options2, RF_actionwarningtime)
SET_FIELDS(timeESimStart, RF_status, RF_estResults)
SET_FIELDS(timeRequeue, RF_requeueTime)
SET_FIELDS(ePendTime, RF_pendIneligibleTime, RF_totalPendingTime)
SET_FIELDS(iPendTime, RF_pendIneligibleTime)
SET_FIELDS(ruutime, RF_runRusage, RF_status)
SET_FIELDS(rustime, RF_runRusage, RF_status)
SET_FIELDS(cpuUsed, RF_hRusage, RF_hostSpec, RF_toHosts, RF_numToHosts, RF_runRusage, RF_status,
           RF_cpuTime)
SET_FIELDS(runTime, RF_runTime)
SET_FIELDS(idleFactor, RF_idleFactor, RF_status)
SET_FIELDS(exceptStat, RF_excptMask)
SET_FIELDS(slots, RF_toHosts, RF_numToHosts, RF_acinfo, RF_status)
SET_FIELDS(mem, RF_status, RF_runRusage)
SET_FIELDS(swap, RF_status, RF_runRusage)
SET_FIELDS(minReqProc, RF_maxreqProc, RF_minreqProc)
SET_FIELDS(maxReqProc, RF_maxreqProc)
SET_FIELDS(networkReq, RF_options4, RF_networkreq)
SET_FIELDS(resreqCombined, RF_combinedResReq)
SET_FIELDS(lmtProcess, RF_procsslimit)
SET_FIELDS(effectivePlimit, RF_effectivePendTimeLimit)
SET_FIELDS(effectiveEplimit, RF_effectiveEligiblePendTimeLimit)
SET_FIELDS(plimit, RF_options4, RF_PendTimeLimit)
SET_FIELDS(eplimit, RF_options4, RF_EligiblePendTimeLimit)
SET_FIELDS(inputFile, RF_options2, RF_options, RF_inputfile)
SET_FIELDS(outputFile, RF_options, RF_outputfile)
SET_FIELDS(errorFile, RF_options, RF_errorfile)
SET_FIELDS(outputDir, RF_outputdir)
SET_FIELDS(subCwd, RF_aclmask, RF_subcwd, RF_cwd)
SET_FIELDS(execHome, RF_execHome)
SET_FIELDS(execCwd, RF_execCwd)
SET_FIELDS(fwdCluster, RF_fwdtime, RF_fwdcluster)
SET_FIELDS(fwdTime, RF_fwdcluster, RF_fwdtime)
SET_FIELDS(srcCluster, RF_srcCluster)
SET_FIELDS(srcJobId, RF_jobId, RF_srcjobid)
SET_FIELDS(dstJobId, RF_dstjobid)
SET_FIELDS(hostFile, RF_options4, RF_hostfile)
SET_FIELDS(allocSlot, RF_nallocslot, RF_allocslot)
SET_FIELDS(nthreads, RF_nthreads)
SET_FIELDS(licProject, RF_licproject)
SET_FIELDS(mervotCmd, RF_mervotcmd)
SET_FIELDS(ctnerImage, RF_ctnerimage)
SET_FIELDS(ctxUser, RF_ctxuser)
SET_FIELDS(killReason, RF_sigExt)
SET_FIELDS(nreqSlot, RF_nreqslot)
SET_FIELDS(k8s, RF_k8s)
SET_FIELDS(planStartTime, RF_planstarttime)

static void setFields_exCode(int *marks)
{
    marks[RF_exitStatus] = 1;
    setFields_stat(marks);
}

static void setFields_hostExec(int *marks)
{
    mark(marks, {RF_toHosts, RF_numToHosts, RF_acinfo});
    setFields_stat(marks);
}

static void setFields_hostFirst(int *marks) { setFields_hostExec(marks); }
static void setFields_hostNExec(int *marks) { setFields_hostExec(marks); }

static void setFields_estimatedruntime(int *marks)
{
    marks[RF_runtimeEstimation] = 1;
    setFields_hostExec(marks);
}

static void setFields_hrusage(int *marks)
{
    mark(marks, {RF_hRusage, RF_GPUAllocPost});
    setFields_hostExec(marks);
}

static void setFields_exclusive(int *marks)
{
    mark(marks, {RF_options, RF_combinedResReq});
    setFields_resreqEfectv(marks);
}

static void setFields_runLimits(int *marks)
{
    mark(marks, {RF_runTime, RF_runtimeEstimation, RF_status, RF_toHosts, RF_numToHosts,
                 RF_hostSpec});
    markLimits(marks);
}

static void setFields_timeLeft(int *marks) { setFields_runLimits(marks); }
static void setFields_complete(int *marks) { setFields_runLimits(marks); }

static void setFields_timeFinish(int *marks)
{
    mark(marks, {RF_startTime, RF_endTime});
    setFields_runLimits(marks);
}

static void setFields_timePend(int *marks)
{
    mark(marks, {RF_endTime, RF_status, RF_totalPendingTime});
    setFields_timeSub(marks);
    setFields_timeStart(marks);
    setFields_timeRequeue(marks);
}

static void setFields_maxMem(int *marks)
{
    mark(marks, {RF_status, RF_cpuTime, flag_o_field_norlimits64 ? RF_maxMem : RF_maxMem_long});
}

static void setFields_avgMem(int *marks)
{
    mark(marks, {RF_status, RF_cpuTime, flag_o_field_norlimits64 ? RF_avgMem : RF_avgMem_long});
}

static void setFields_lmtMem(int *marks) { markLimits(marks); }
static void setFields_lmtSwap(int *marks) { markLimits(marks); }
static void setFields_lmtCore(int *marks) { markLimits(marks); }
static void setFields_lmtStack(int *marks) { markLimits(marks); }
[[maybe_unused]] static void setFields_lmtStackLimit(int *marks) { markLimits(marks); }

static void setFields_lmtFile(int *marks)
{
    marks[RF_status] = 1;
    markLimits(marks);
}

static void setFields_lmtRunTime(int *marks)
{
    mark(marks, {RF_AbsRunLimit, RF_hostSpec, RF_toHosts, RF_numToHosts, RF_status});
    markLimits(marks);
}

static void setFields_nallocSlot(int *marks) { setFields_allocSlot(marks); }

static void setFields_energy(int *marks)
{
    setFields_timeStart(marks);
    setFields_timeFinish(marks);
    setFields_hostExec(marks);
    setFields_exclusive(marks);
}

static void setFields_vuskio(int *marks)
{
    setFields_stat(marks);
    setFields_timeSub(marks);
}

// The GPU columns need the extended GPU syntax (or none configured).
static void requireGpuSyntax(const char *name)
{
    const char *syntax = zukParams[ZP_ZUK_GPU_NEW_SYNTAX].paramValue;
    if (syntax != NULL && strcasecmp(syntax, "extend") != 0) {
        fprintf(stderr,
                "tarvo: You can use the -o option with %s only when the ZUK_GPU_NEW_SYNTAX "
                "parameter is extend.\n",
                name);
        exit(-1);
    }
}

static void setFields_gpu_jexclusive(int *marks)
{
    requireGpuSyntax("j_exclusive");
    mark(marks, {RF_gpuEffReqStr, RF_gpuAlloc});
}

static void setFields_gpuMode(int *marks)
{
    requireGpuSyntax("gpu_mode");
    mark(marks, {RF_gpuEffReqStr, RF_gpuAlloc});
}

static void setFields_gpuNum(int *marks)
{
    requireGpuSyntax("gpu_num");
    marks[RF_gpuAlloc] = 1;
}

static void setFields_gpuAlloc(int *marks)
{
    requireGpuSyntax("gpu_alloc");
    marks[RF_gpuAlloc] = 1;
}

/* ---- Values --------------------------------------------------------------- */

// Stand-in value of every column until its family's rule is built: the
// empty value, which the outputs show as the column's empty character.
static int getValue_empty(const struct jobInfoEnt *, char *buf, int size)
{
    if (buf != NULL && size > 0)
        buf[0] = '\0';
    return 0;
}

#define COL(id, set, width, ...) {id, setFields_##set, getValue_empty, NULL, width, {__VA_ARGS__, NULL}, NULL}

struct columnDef column[NUM_JOB_COLUMNS] = {
    COL(0, jobId, 7, "jobid", "id"),
    COL(1, stat, 5, "stat"),
    COL(2, user, 7, "user"),
    COL(3, queue, 10, "queue"),
    COL(4, jobName, 10, "job_name", "name"),
    COL(5, jobDescription, 17, "job_description", "description"),
    COL(6, projName, 11, "proj_name", "proj", "project"),
    COL(7, application, 13, "application", "app"),
    COL(8, serviceClass, 13, "service_class", "sla"),
    COL(9, userGroup, 15, "user_group", "ugroup"),
    COL(10, jobGroup, 10, "job_group", "group"),
    COL(11, jobPriority, 12, "job_priority", "priority"),
    COL(12, dependency, 15, "dependency"),
    COL(62, aps, 14, "aps"),
    COL(63, immedOrphanTerm, 21, "immediate_orphan_term", "immed_orph_term"),
    COL(69, exclusive, 15, "exclusive"),
    COL(70, interactive, 15, "interactive"),
    COL(72, pendState, 9, "pendstate"),
    COL(75, pendReason, 60, "pend_reason"),
    COL(76, plimitRemain, 15, "plimit_remain"),
    COL(77, eplimitRemain, 16, "eplimit_remain"),
    COL(80, chargedSaap, 50, "charged_saap", "saap"),
    COL(85, jobIndex, 8, "jobindex"),
    COL(94, rsvId, 40, "rsvid"),
    COL(13, command, 15, "command", "cmd"),
    COL(14, preExecCmd, 16, "pre_exec_command", "pre_cmd"),
    COL(15, postExecCmd, 17, "post_exec_command", "post_cmd"),
    COL(16, resizeCmd, 27, "resize_notification_command", "resize_cmd"),
    COL(17, pids, 20, "pids"),
    COL(18, exCode, 10, "exit_code"),
    COL(19, exitReason, 50, "exit_reason"),
    COL(20, hostFrom, 11, "from_host"),
    COL(21, hostFirst, 11, "first_host"),
    COL(22, hostExec, 11, "exec_host"),
    COL(23, hostNExec, 10, "nexec_host"),
    COL(104, askHosts, 30, "ask_hosts"),
    COL(24, timeSub, 12, "submit_time"),
    COL(25, timeStart, 12, "start_time"),
    COL(26, timeEStart, 20, "estimated_start_time", "estart_time"),
    COL(27, timeSStart, 20, "specified_start_time", "sstart_time"),
    COL(28, timeSTerminate, 24, "specified_terminate_time", "sterminate_time"),
    COL(29, timeLeft, 11, "time_left"),
    COL(30, timeFinish, 14, "finish_time"),
    COL(31, complete, 11, "%complete"),
    COL(32, warnAction, 15, "warning_action", "warn_act"),
    COL(33, warnTime, 19, "action_warning_time", "warn_time"),
    COL(67, timeESimStart, 24, "estimated_sim_start_time", "esstart_time"),
    COL(68, timePend, 12, "pend_time"),
    COL(73, ePendTime, 12, "ependtime"),
    COL(74, iPendTime, 12, "ipendtime"),
    COL(86, estimatedruntime, 20, "estimated_run_time", "ertime"),
    COL(89, ruutime, 12, "ru_utime"),
    COL(90, rustime, 12, "ru_stime"),
    COL(34, cpuUsed, 10, "cpu_used"),
    COL(35, runTime, 15, "run_time"),
    COL(36, idleFactor, 11, "idle_factor"),
    COL(37, exceptStat, 16, "exception_status", "except_stat"),
    COL(38, slots, 5, "slots"),
    COL(39, mem, 10, "mem"),
    COL(40, maxMem, 10, "max_mem"),
    COL(41, avgMem, 10, "avg_mem"),
    COL(42, lmtMem, 10, "memlimit"),
    COL(43, swap, 10, "swap"),
    COL(44, lmtSwap, 10, "swaplimit"),
    COL(45, minReqProc, 12, "min_req_proc"),
    COL(46, maxReqProc, 12, "max_req_proc"),
    COL(47, resreqEfectv, 17, "effective_resreq", "eresreq"),
    COL(48, networkReq, 15, "network_req"),
    COL(81, resreqCombined, 20, "combined_resreq", "cresreq"),
    COL(49, lmtFile, 10, "filelimit"),
    COL(50, lmtCore, 10, "corelimit"),
    COL(51, lmtStack, 10, "stacklimit"),
    COL(52, lmtProcess, 12, "processlimit"),
    COL(71, lmtRunTime, 12, "runtimelimit", "rtlimit"),
    COL(78, effectivePlimit, 18, "effective_plimit"),
    COL(79, effectiveEplimit, 19, "effective_eplimit"),
    COL(87, plimit, 10, "plimit"),
    COL(88, eplimit, 10, "eplimit"),
    COL(53, inputFile, 10, "input_file"),
    COL(54, outputFile, 11, "output_file"),
    COL(55, errorFile, 10, "error_file"),
    COL(56, outputDir, 15, "output_dir"),
    COL(57, subCwd, 10, "sub_cwd"),
    COL(58, execHome, 10, "exec_home"),
    COL(59, execCwd, 10, "exec_cwd"),
    COL(60, fwdCluster, 15, "forward_cluster", "fwd_cluster"),
    COL(61, fwdTime, 12, "forward_time", "fwd_time"),
    COL(93, srcCluster, 15, "source_cluster", "srcluster"),
    COL(83, srcJobId, 8, "srcjobid"),
    COL(84, dstJobId, 8, "dstjobid"),
    COL(64, hostFile, 10, "host_file"),
    COL(65, nallocSlot, 10, "nalloc_slot"),
    COL(66, allocSlot, 20, "alloc_slot"),
    COL(92, hrusage, 50, "hrusage"),
    COL(91, nthreads, 10, "nthreads"),
    COL(82, licProject, 20, "licproject"),
    COL(95, mervotCmd, 20, "mervot"),
    COL(108, ctnerImage, 20, "image"),
    COL(109, ctxUser, 20, "ctxuser"),
    COL(96, energy, 50, "energy"),
    COL(97, vuskio, 50, "vuskio"),
    COL(98, killReason, 50, "kill_reason"),
    COL(99, nreqSlot, 10, "nreq_slot"),
    COL(110, killReason, 50, "suspend_reason"),
    COL(111, killReason, 50, "resume_reason"),
    COL(112, killReason, 50, "kill_issue_host"),
    COL(113, killReason, 50, "suspend_issue_host"),
    COL(114, killReason, 50, "resume_issue_host"),
    COL(100, gpu_jexclusive, 15, "j_exclusive", "j_excl"),
    COL(101, gpuMode, 20, "gpu_mode", "gmode"),
    COL(102, gpuNum, 10, "gpu_num", "gnum"),
    COL(103, gpuAlloc, 30, "gpu_alloc", "galloc"),
    COL(105, jobId, 30, "longjobid"),
    COL(106, k8s, 30, "k8s"),
    COL(107, planStartTime, 24, "plan_start_time", "pstart_time"),
};
