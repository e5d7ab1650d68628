// The fields of job event records by name, in the text forms that the job
// line oracle (tests/data/events/job_oracle.py) prints them: numbers in
// decimal, strings as they are ("<null>" for none), lists as their count
// under their own name and their entries as name[i].
#ifndef TESTS_EVENT_FIELDS_H
#define TESTS_EVENT_FIELDS_H

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "zuk.h"

namespace evfields {

struct Fields {
    std::map<std::string, std::string> m;
    void i(const std::string &name, long long v) { m[name] = std::to_string(v); }
    void s(const std::string &name, const char *v) { m[name] = v != nullptr ? v : "<null>"; }
    void strs(const std::string &count, const std::string &name, int n, char **a)
    {
        i(count, n);
        for (int k = 0; a != nullptr && k < n; k++)
            s(name + "[" + std::to_string(k) + "]", a[k]);
    }
    void ranges(const std::string &name, int n, const int *a, const int *b, const int *c)
    {
        i(name + ".indexRangeCnt", n);
        for (int k = 0; a != nullptr && k < n; k++)
            m[name + "[" + std::to_string(k) + "]"] =
                std::to_string(a[k]) + " " + std::to_string(b[k]) + " " + std::to_string(c[k]);
    }
};

inline std::string at(const std::string &name, int k)
{
    return name + "[" + std::to_string(k) + "]";
}

inline void rmtOld(Fields &f, const std::string &name, int n, const rmtJobCtrlRecord *r)
{
    for (int k = 0; r != nullptr && k < n; k++) {
        std::string p = at(name, k) + ".";
        f.s(p + "rmtCluster", r[k].rmtCluster);
        f.s(p + "rmtJobCtrlId", r[k].rmtJobCtrlId);
        f.i(p + "numSuccJobId", r[k].numSuccJobId);
        for (int j = 0; j < r[k].numSuccJobId; j++)
            f.i(p + at("succJobIdArray", j), r[k].succJobIdArray[j]);
        f.i(p + "numFailJobId", r[k].numFailJobId);
        for (int j = 0; j < r[k].numFailJobId; j++) {
            f.i(p + at("failJobIdArray", j), r[k].failJobIdArray[j]);
            f.i(p + at("failReason", j), r[k].failReason[j]);
        }
    }
}

inline void rmtNew(Fields &f, const std::string &name, int n, const rmtJobCtrlRecord2 *r)
{
    for (int k = 0; r != nullptr && k < n; k++) {
        std::string p = at(name, k) + ".";
        f.s(p + "rmtCluster", r[k].rmtCluster);
        f.s(p + "rmtJobCtrlId", r[k].rmtJobCtrlId);
        f.i(p + "numSuccJobId", r[k].numSuccJobId);
        for (int j = 0; j < r[k].numSuccJobId; j++) {
            const jobArrayID &e = r[k].succJobIdArray[j];
            f.i(p + at("succ", j) + ".baseID", e.baseID);
            f.ranges(p + at("succ", j), e.arrayIndex.indexRangeCnt, e.arrayIndex.indexRangeStart,
                     e.arrayIndex.indexRangeEnd, e.arrayIndex.indexRangeStep);
        }
        f.i(p + "numFailJobId", r[k].numFailJobId);
        for (int j = 0; j < r[k].numFailJobId; j++) {
            const jobArrayID &e = r[k].failJobIdArray[j];
            f.i(p + at("fail", j) + ".baseID", e.baseID);
            f.ranges(p + at("fail", j), e.arrayIndex.indexRangeCnt, e.arrayIndex.indexRangeStart,
                     e.arrayIndex.indexRangeEnd, e.arrayIndex.indexRangeStep);
            f.i(p + at("failReason", j), r[k].failReason[j]);
        }
    }
}

#define EVF_I(x) f.i(#x, r.x)
#define EVF_S(x) f.s(#x, r.x)

// What JOB_NEW, JOB_MODIFY and JOB_MODIFY2 share by name.
template <typename R> void submission(Fields &f, const R &r)
{
    EVF_I(userId); EVF_I(options); EVF_I(options2); EVF_I(options3); EVF_I(options4);
    EVF_I(numProcessors); EVF_I(submitTime); EVF_I(beginTime); EVF_I(termTime);
    EVF_I(sigValue); EVF_I(chkpntPeriod); EVF_I(restartPid); EVF_I(umask);
    EVF_S(userName); EVF_S(queue); EVF_S(hostSpec); EVF_S(fromHost);
    EVF_S(resReq); EVF_S(cwd); EVF_S(chkpntDir); EVF_S(inFile); EVF_S(outFile); EVF_S(errFile);
    EVF_S(inFileSpool); EVF_S(commandSpool); EVF_S(subHomeDir); EVF_S(jobFile);
    EVF_S(dependCond); EVF_S(timeEvent); EVF_S(jobName); EVF_S(command); EVF_S(preExecCmd);
    EVF_S(mailUser); EVF_S(projectName); EVF_I(dulmPort); EVF_I(maxNumProcessors);
    EVF_S(schedHostType); EVF_S(loginShell); EVF_S(userGroup); EVF_S(exceptList);
    EVF_I(userPriority); EVF_S(rsvId); EVF_S(jobGroup); EVF_S(extsched);
    EVF_I(warningTimePeriod); EVF_S(warningAction); EVF_S(sla); EVF_S(licenseProject);
    EVF_S(app); EVF_S(postExecCmd); EVF_I(runtimeEstimation); EVF_S(requeueEValues);
    EVF_I(initChkpntPeriod); EVF_I(migThreshold); EVF_S(notifyCmd); EVF_S(jobDescription);
    EVF_S(srcCluster); EVF_I(srcJobId); EVF_S(dstCluster); EVF_I(dstJobId);
    EVF_S(outdir); EVF_S(gdTmpls); EVF_S(gdVmActions); EVF_S(allocHostfilePath); EVF_S(dataGrp);
    f.strs("numAskedHosts", "askedHosts", r.numAskedHosts, r.askedHosts);
    f.strs("numAskedClusters", "askedClusters", r.numAskedClusters, r.askedClusters);
    f.strs("numExcludeUsrGroups", "excludeUsrGroups", r.numExcludeUsrGroups, r.excludeUsrGroups);
    f.i("nxf", r.nxf);
    for (int k = 0; r.xf != nullptr && k < r.nxf; k++)
        f.m[at("xf", k)] = std::string(r.xf[k].subFn ? r.xf[k].subFn : "<null>") + "|" +
                           (r.xf[k].execFn ? r.xf[k].execFn : "<null>") + "|" +
                           std::to_string(r.xf[k].options);
    f.i("submitExt", r.submitExt != nullptr ? r.submitExt->count : 0);
    for (int k = 0; r.submitExt != nullptr && k < r.submitExt->count; k++)
        f.s(at("submitExt", r.submitExt->ids[k]), r.submitExt->values[k]);
    f.m["network"] = std::to_string(r.network.options) + " " + std::to_string(r.network.nInstance) +
                     " " + std::to_string(r.network.nProtocol);
    f.s("protocols", r.network.protocols);
    f.i("allocHosts", r.allocHosts != nullptr ? r.allocHosts->numAllocHosts : 0);
    for (int k = 0; r.allocHosts != nullptr && k < r.allocHosts->numAllocHosts; k++)
        f.m[at("allocHosts", k)] = std::string(r.allocHosts->hostNames[k]) + " " +
                                   std::to_string(r.allocHosts->numSlots[k]);
    f.i("nStinFile", r.nStinFile);
    for (int k = 0; r.stinFile != nullptr && k < r.nStinFile; k++) {
        const stinFile &e = r.stinFile[k];
        f.m[at("stinFile", k)] = std::to_string(e.options) + "|" + e.host + "|" + e.name + "|" +
                                 e.hash + "|" + std::to_string((long long)e.size) + "|" +
                                 std::to_string((long long)e.modifyTime);
    }
    for (int k = 0; k < ZUK_RLIM_NLIMITS; k++) {
        f.i(at("rLimits", k), r.rLimits[k]);
        f.i(at("rLimits64", k), r.rLimits64[k]);
    }
}

inline std::string usageText(const zorRusage &u)
{
    char buf[64];
    std::string ru;
    for (double x : {u.utime, u.stime}) {
        snprintf(buf, sizeof buf, " %1.6f", x);
        ru += buf;
    }
    for (double x : {u.maxrss, u.ixrss, u.ismrss, u.idrss, u.isrss, u.minflt, u.majflt, u.nswap,
                     u.inblock, u.oublock, u.ioch, u.msgsnd, u.msgrcv, u.nsignals, u.nvcsw,
                     u.nivcsw, u.exutime}) {
        snprintf(buf, sizeof buf, " %1.0f", x);
        ru += buf;
    }
    return ru.substr(1);
}

inline void hostUsages(Fields &f, int n, const hostRusage *hosts)
{
    f.i("numhRusage", n);
    for (int k = 0; hosts != nullptr && k < n; k++) {
        const hostRusage &h = hosts[k];
        f.m[at("hRusages", k)] = std::string(h.name ? h.name : "<null>") + " " +
                                 std::to_string(h.mem) + " " + std::to_string(h.swap) + " " +
                                 std::to_string(h.utime) + " " + std::to_string(h.stime);
        std::string ext;
        for (int j = 0; h.extInfo != nullptr && j < h.extInfo->num; j++)
            ext += std::string(j ? ";" : "") + h.extInfo->param[j].key + "=" +
                   h.extInfo->param[j].value;
        f.m[at("hRusages", k) + ".ext"] = ext;
    }
}

inline void gpuUsages(Fields &f, int n, const gRusage *gpus)
{
    f.i("numGPURusages", n);
    for (int k = 0; gpus != nullptr && k < n; k++) {
        const gRusage &g = gpus[k];
        std::string kv;
        for (int j = 0; g.kvs != nullptr && j < g.numkvs; j++)
            kv += std::string(j ? ";" : "") + g.kvs[j].key + "=" + g.kvs[j].value;
        f.m[at("gpuRusages", k)] = std::string(g.hostName) + " " + kv;
    }
}

inline void networksAndAffinity(Fields &f, int n, const networkAlloc *network,
                                const affinityAlloc4JobData *affinity)
{
    f.i("num_network", n);
    for (int k = 0; network != nullptr && k < n; k++)
        f.m[at("network", k)] =
            std::string(network[k].networkID) + " " + std::to_string(network[k].num_window);
    char *aff = affinity != nullptr ? convertAffinityAlloc2Str(affinity) : nullptr;
    f.s("affinity", aff);
    free(aff);
}

// The finish record's fields; a task's line fills them up to app.
inline void finishFields(Fields &f, const jobFinishLog &r)
{
    EVF_I(jobId); EVF_I(userId); EVF_I(options); EVF_I(numProcessors); EVF_I(submitTime);
    EVF_I(beginTime); EVF_I(termTime); EVF_I(startTime); EVF_I(jStatus); EVF_I(endTime);
    EVF_S(userName); EVF_S(queue); EVF_S(fromHost);
    EVF_S(resReq); EVF_S(dependCond); EVF_S(preExecCmd); EVF_S(cwd); EVF_S(inFile);
    EVF_S(outFile); EVF_S(errFile); EVF_S(jobFile); EVF_S(jobName); EVF_S(command);
    f.strs("numAskedHosts", "askedHosts", r.numAskedHosts, r.askedHosts);
    f.strs("numExHosts", "execHosts", r.numExHosts, r.execHosts);
    char buf[64];
    snprintf(buf, sizeof buf, "%.2f", r.hostFactor);
    f.m["hostFactor"] = buf;
    snprintf(buf, sizeof buf, "%.4f", r.cpuTime);
    f.m["cpuTime"] = buf;
    f.m["zorRusage"] = usageText(r.zorRusage);
    EVF_S(mailUser); EVF_S(projectName); EVF_I(exitStatus); EVF_I(maxNumProcessors);
    EVF_S(loginShell); EVF_S(timeEvent); EVF_I(idx); EVF_I(maxRMem); EVF_I(maxRSwap);
    EVF_S(inFileSpool); EVF_S(commandSpool); EVF_S(rsvId); EVF_S(sla); EVF_I(exceptMask);
    EVF_S(additionalInfo); EVF_I(exitInfo); EVF_S(warningAction); EVF_I(warningTimePeriod);
    EVF_S(chargedSAAP); EVF_S(licenseProject); EVF_S(app); EVF_S(postExecCmd);
    EVF_I(runtimeEstimation); EVF_S(jgroup); EVF_S(requeueEValues); EVF_I(options2);
    EVF_S(notifyCmd); EVF_I(lastResizeTime); EVF_S(jobDescription);
    const submit_ext *ext = r.submitExt;
    f.i("submitExt", ext != nullptr ? ext->count : 0);
    for (int k = 0; ext != nullptr && k < ext->count; k++)
        f.m[at("submitExt", k)] = std::to_string(ext->ids[k]) + "=" + ext->values[k];
    hostUsages(f, r.numhRusage, r.hRusages);
    EVF_I(runLimit); EVF_I(options3); EVF_I(avgMem); EVF_S(effectiveResReq); EVF_S(srcCluster);
    EVF_I(srcJobId); EVF_S(dstCluster); EVF_I(dstJobId); EVF_I(forwardTime); EVF_S(flow_id);
    EVF_I(gkJobWaitTime); EVF_I(totalProvisionTime); EVF_S(outdir); EVF_I(runTime);
    EVF_S(subcwd);
    networksAndAffinity(f, r.num_network, r.network, r.affinity);
    snprintf(buf, sizeof buf, "%f", r.serial_job_energy);
    f.m["serial_job_energy"] = buf;
    const char *names[] = {"cpi", "gips", "gbs", "gflops"};
    const double values[] = {r.cpi, r.gips, r.gbs, r.gflops};
    for (int k = 0; k < 4; k++) {
        snprintf(buf, sizeof buf, "%.2f", values[k]);
        f.m[names[k]] = buf;
    }
    f.strs("numAllocSlots", "allocSlots", r.numAllocSlots, r.allocSlots);
    EVF_I(ineligiblePendingTime); EVF_I(requeueTime);
    f.ranges("arrayIndex", r.arrayIndex.indexRangeCnt, r.arrayIndex.indexRangeStart,
             r.arrayIndex.indexRangeEnd, r.arrayIndex.indexRangeStep);
    gpuUsages(f, r.numGPURusages, r.gpuRusages);
    f.strs("numStorageInfo", "storageInfo", r.numStorageInfo, r.storageInfo);
    EVF_I(numExtendInfo);
    for (int k = 0; r.extendInfo != nullptr && k < r.numExtendInfo; k++)
        f.m[at("extendInfo", k)] = std::string(r.extendInfo[k].key) + "=" + r.extendInfo[k].value;
}

inline Fields of(const eventRec &rec)
{
    Fields f;
    switch (rec.type) {
    case EVENT_JOB_NEW:
    case EVENT_JOB_MODIFY: {
        const jobNewLog &r = rec.typeData.jobNewLog;
        submission(f, r);
        EVF_I(jobId); EVF_I(idx); EVF_I(SLArunLimit); EVF_S(jobSpoolDir); EVF_S(flow_id);
        EVF_S(subcwd);
        char hf[32];
        snprintf(hf, sizeof hf, "%.2f", r.hostFactor);
        f.m["hostFactor"] = hf;
        break;
    }
    case EVENT_JOB_MODIFY2: {
        const jobMod2Log &r = rec.typeData.jobMod2Log;
        submission(f, r);
        EVF_S(jobIdStr); EVF_I(delOptions); EVF_I(delOptions2); EVF_I(delOptions3);
        EVF_I(delOptions4); EVF_S(spsString); EVF_I(rmtJobCtrlStage); EVF_I(numRmtCtrl);
        EVF_I(numRmtCtrlResult2);
        rmtOld(f, "rmtCtrlResult", r.numRmtCtrl, r.rmtCtrlResult);
        rmtNew(f, "rmtCtrlResult2", r.numRmtCtrlResult2, r.rmtCtrlResult2);
        break;
    }
    case EVENT_JOB_SWITCH: {
        const jobSwitchLog &r = rec.typeData.jobSwitchLog;
        EVF_I(userId); EVF_I(jobId); EVF_S(queue); EVF_I(idx); EVF_S(userName);
        EVF_S(srcCluster); EVF_I(srcJobId); EVF_S(dstCluster); EVF_I(dstJobId);
        EVF_I(rmtJobCtrlStage); EVF_I(numRmtCtrlResult);
        rmtOld(f, "rmtCtrlResult", r.numRmtCtrlResult, r.rmtCtrlResult);
        f.ranges("arrayIndex", r.arrayIndex.indexRangeCnt, r.arrayIndex.indexRangeStart,
                 r.arrayIndex.indexRangeEnd, r.arrayIndex.indexRangeStep);
        break;
    }
    case EVENT_JOB_SWITCH2: {
        const jobSwitch2Log &r = rec.typeData.jobSwitch2Log;
        EVF_I(userId); EVF_I(jobId); EVF_S(queue); EVF_S(userName);
        EVF_S(srcCluster); EVF_I(srcJobId); EVF_S(dstCluster); EVF_I(dstJobId);
        EVF_I(rmtJobCtrlStage); EVF_I(numRmtCtrlResult);
        rmtOld(f, "rmtCtrlResult", r.numRmtCtrlResult, r.rmtCtrlResult);
        f.ranges("arrayIndex", r.arrayIndex.indexRangeCnt, r.arrayIndex.indexRangeStart,
                 r.arrayIndex.indexRangeEnd, r.arrayIndex.indexRangeStep);
        break;
    }
    case EVENT_JOB_MOVE: {
        const jobMoveLog &r = rec.typeData.jobMoveLog;
        EVF_I(userId); EVF_I(jobId); EVF_I(position); EVF_I(base); EVF_I(idx); EVF_S(userName);
        EVF_I(rmtJobCtrlStage); EVF_I(numRmtCtrlResult); EVF_I(numRmtCtrlResult2);
        EVF_I(moveFlags);
        rmtOld(f, "rmtCtrlResult", r.numRmtCtrlResult, r.rmtCtrlResult);
        rmtNew(f, "rmtCtrlResult2", r.numRmtCtrlResult2, r.rmtCtrlResult2);
        f.ranges("arrayIndex", r.arrayIndex.indexRangeCnt, r.arrayIndex.indexRangeStart,
                 r.arrayIndex.indexRangeEnd, r.arrayIndex.indexRangeStep);
        break;
    }
    case EVENT_JOB_START:
    case EVENT_PRE_EXEC_START:
    case EVENT_JOB_ROUTE: {
        const jobStartLog &r = rec.typeData.jobStartLog;
        EVF_I(jobId); EVF_I(jStatus); EVF_I(jobPid); EVF_I(jobPGid);
        char hf[32];
        snprintf(hf, sizeof hf, "%.2f", r.hostFactor);
        f.m["hostFactor"] = hf;
        f.strs("numExHosts", "execHosts", r.numExHosts, r.execHosts);
        EVF_S(queuePreCmd); EVF_S(queuePostCmd); EVF_I(jFlags); EVF_S(userGroup); EVF_I(idx);
        EVF_S(additionalInfo); EVF_I(duration4PreemptBackfill); EVF_I(jFlags2);
        EVF_S(effectiveResReq); EVF_S(srcCluster); EVF_I(srcJobId); EVF_S(dstCluster);
        EVF_I(dstJobId); EVF_I(nextStatusNo);
        networksAndAffinity(f, r.num_network, r.network, r.affinity);
        EVF_I(jStartInt1); EVF_I(jStartInt2); EVF_I(jStartInt3); EVF_I(jStartInt4);
        EVF_I(jStartInt5); EVF_I(jStartInt6); EVF_I(jStartInt7);
        f.strs("numAllocSlots", "allocSlots", r.numAllocSlots, r.allocSlots);
        f.strs("numStorageInfo", "storageInfo", r.numStorageInfo, r.storageInfo);
        EVF_I(numkvs);
        for (int k = 0; r.kvs != nullptr && k < r.numkvs; k++)
            f.m[at("kvs", k)] = std::string(r.kvs[k].key) + "=" + r.kvs[k].value;
        f.strs("numExcludeUsrGroups", "excludeUsrGroups", r.numExcludeUsrGroups,
               r.excludeUsrGroups);
        break;
    }
    case EVENT_JOB_STATUS: {
        const jobStatusLog &r = rec.typeData.jobStatusLog;
        EVF_I(jobId); EVF_I(jStatus); EVF_I(reason); EVF_I(subreasons); EVF_I(endTime); EVF_I(ru);
        char buf[64];
        snprintf(buf, sizeof buf, "%.4f", r.cpuTime);
        f.m["cpuTime"] = buf;
        f.m["zorRusage"] = usageText(r.zorRusage);
        EVF_I(exitStatus); EVF_I(idx); EVF_I(exitInfo); EVF_I(numhRusage);
        hostUsages(f, r.numhRusage, r.hRusages);
        EVF_I(maxMem); EVF_I(avgMem); EVF_S(srcCluster); EVF_I(srcJobId); EVF_S(dstCluster);
        EVF_I(dstJobId); EVF_I(maskedJStatus); EVF_I(nextStatusNo); EVF_I(ineligiblePendingTime);
        f.ranges("arrayIndex", r.arrayIndex.indexRangeCnt, r.arrayIndex.indexRangeStart,
                 r.arrayIndex.indexRangeEnd, r.arrayIndex.indexRangeStep);
        gpuUsages(f, r.numGPURusages, r.gpuRusages);
        break;
    }
    case EVENT_JOB_START_ACCEPT: {
        const jobStartAcceptLog &r = rec.typeData.jobStartAcceptLog;
        EVF_I(jobId); EVF_I(jobPid); EVF_I(jobPGid); EVF_I(idx); EVF_S(srcCluster);
        EVF_I(srcJobId); EVF_S(dstCluster); EVF_I(dstJobId); EVF_I(nextStatusNo);
        break;
    }
    case EVENT_HVD_JOB_START_ACCEPT: {
        const hvdJobStartAcceptLog &r = rec.typeData.hvdJobStartAcceptLog;
        EVF_I(jobId); EVF_I(jobPid); EVF_I(jobPGid); EVF_I(idx); EVF_I(acceptInt0);
        EVF_I(acceptInt1); EVF_I(acceptInt2);
        break;
    }
    case EVENT_JOB_FINISH:
        finishFields(f, rec.typeData.jobFinishLog);
        break;
    case EVENT_TASK_FINISH: {
        const taskFinishLog &r = rec.typeData.taskFinishLog;
        finishFields(f, r.jobFinishLog);
        EVF_I(taskId); EVF_I(taskIdx); EVF_S(taskName); EVF_I(taskOptions); EVF_I(taskExitReason);
        break;
    }
    default:
        break;
    }
    return f;
}

#undef EVF_I
#undef EVF_S

} // namespace evfields

#endif
