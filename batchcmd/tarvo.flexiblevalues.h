// The value callbacks of the flexible output's columns, and the helpers other areas share with them.
#ifndef TARVO_FLEXIBLEVALUES_H
#define TARVO_FLEXIBLEVALUES_H

#include <time.h>

#include <string>

#include "tarvo.flexibleoutput.h"

int getValue_app(const struct jobInfoEnt *job, char *buf, int size);
int getValue_aps(const struct jobInfoEnt *job, char *buf, int size);
int getValue_chargedGroup(const struct jobInfoEnt *job, char *buf, int size);
int getValue_cmd(const struct jobInfoEnt *job, char *buf, int size);
int getValue_cmdPost(const struct jobInfoEnt *job, char *buf, int size);
int getValue_cmdPre(const struct jobInfoEnt *job, char *buf, int size);
int getValue_cmdResz(const struct jobInfoEnt *job, char *buf, int size);
int getValue_combinedresreq(const struct jobInfoEnt *job, char *buf, int size);
int getValue_complete(const struct jobInfoEnt *job, char *buf, int size);
int getValue_ctnerImage(const struct jobInfoEnt *job, char *buf, int size);
int getValue_ctxuser(const struct jobInfoEnt *job, char *buf, int size);
int getValue_depen(const struct jobInfoEnt *job, char *buf, int size);
int getValue_desc(const struct jobInfoEnt *job, char *buf, int size);
int getValue_dirECwd(const struct jobInfoEnt *job, char *buf, int size);
int getValue_dirEHome(const struct jobInfoEnt *job, char *buf, int size);
int getValue_dirOutput(const struct jobInfoEnt *job, char *buf, int size);
int getValue_dirSCwd(const struct jobInfoEnt *job, char *buf, int size);
int getValue_dstjobid(const struct jobInfoEnt *job, char *buf, int size);
int getValue_eligiblePendingTime(const struct jobInfoEnt *job, char *buf, int size);
int getValue_eplimit(const struct jobInfoEnt *job, char *buf, int size);
int getValue_eptlRemain(const struct jobInfoEnt *job, char *buf, int size);
int getValue_estimatedruntime(const struct jobInfoEnt *job, char *buf, int size);
int getValue_exclusive(const struct jobInfoEnt *job, char *buf, int size);
int getValue_exCode(const struct jobInfoEnt *job, char *buf, int size);
int getValue_excptStat(const struct jobInfoEnt *job, char *buf, int size);
int getValue_exReason(const struct jobInfoEnt *job, char *buf, int size);
int getValue_fileError(const struct jobInfoEnt *job, char *buf, int size);
int getValue_fileInput(const struct jobInfoEnt *job, char *buf, int size);
int getValue_fileOutput(const struct jobInfoEnt *job, char *buf, int size);
int getValue_fwdCluster(const struct jobInfoEnt *job, char *buf, int size);
int getValue_fwdTime(const struct jobInfoEnt *job, char *buf, int size);
int getValue_group(const struct jobInfoEnt *job, char *buf, int size);
int getValue_ineligiblePendingTime(const struct jobInfoEnt *job, char *buf, int size);
int getValue_interactive(const struct jobInfoEnt *job, char *buf, int size);
int getValue_jobId(const struct jobInfoEnt *job, char *buf, int size);
int getValue_jobindex(const struct jobInfoEnt *job, char *buf, int size);
int getValue_k8s(const struct jobInfoEnt *job, char *buf, int size);
int getValue_killFromHost(const struct jobInfoEnt *job, char *buf, int size);
int getValue_killReason(const struct jobInfoEnt *job, char *buf, int size);
int getValue_licproject(const struct jobInfoEnt *job, char *buf, int size);
int getValue_lmtEffectiveEligiblePendTime(const struct jobInfoEnt *job, char *buf, int size);
int getValue_lmtEffectivePendTime(const struct jobInfoEnt *job, char *buf, int size);
int getValue_longjobid(const struct jobInfoEnt *job, char *buf, int size);
int getValue_mervotCmd(const struct jobInfoEnt *job, char *buf, int size);
int getValue_name(const struct jobInfoEnt *job, char *buf, int size);
int getValue_networkReq(const struct jobInfoEnt *job, char *buf, int size);
int getValue_orphan(const struct jobInfoEnt *job, char *buf, int size);
int getValue_pendState(const struct jobInfoEnt *job, char *buf, int size);
int getValue_plimit(const struct jobInfoEnt *job, char *buf, int size);
int getValue_prior(const struct jobInfoEnt *job, char *buf, int size);
int getValue_proj(const struct jobInfoEnt *job, char *buf, int size);
int getValue_ptlRemain(const struct jobInfoEnt *job, char *buf, int size);
int getValue_queue(const struct jobInfoEnt *job, char *buf, int size);
int getValue_reserv(const struct jobInfoEnt *job, char *buf, int size);
int getValue_resreqEfectv(const struct jobInfoEnt *job, char *buf, int size);
int getValue_resreqMaxProc(const struct jobInfoEnt *job, char *buf, int size);
int getValue_resreqMinProc(const struct jobInfoEnt *job, char *buf, int size);
int getValue_resumeFromHost(const struct jobInfoEnt *job, char *buf, int size);
int getValue_resumeReason(const struct jobInfoEnt *job, char *buf, int size);
int getValue_runTime(const struct jobInfoEnt *job, char *buf, int size);
int getValue_singlePendingReason(const struct jobInfoEnt *job, char *buf, int size);
int getValue_sla(const struct jobInfoEnt *job, char *buf, int size);
int getValue_srcjobid(const struct jobInfoEnt *job, char *buf, int size);
int getValue_srcluster(const struct jobInfoEnt *job, char *buf, int size);
int getValue_stat(const struct jobInfoEnt *job, char *buf, int size);
int getValue_suspendFromHost(const struct jobInfoEnt *job, char *buf, int size);
int getValue_suspendReason(const struct jobInfoEnt *job, char *buf, int size);
int getValue_timeESStart(const struct jobInfoEnt *job, char *buf, int size);
int getValue_timeEStart(const struct jobInfoEnt *job, char *buf, int size);
int getValue_timeFinish(const struct jobInfoEnt *job, char *buf, int size);
int getValue_timeLeft(const struct jobInfoEnt *job, char *buf, int size);
int getValue_timePend(const struct jobInfoEnt *job, char *buf, int size);
int getValue_timePStart(const struct jobInfoEnt *job, char *buf, int size);
int getValue_timeSStart(const struct jobInfoEnt *job, char *buf, int size);
int getValue_timeStart(const struct jobInfoEnt *job, char *buf, int size);
int getValue_timeSTmnt(const struct jobInfoEnt *job, char *buf, int size);
int getValue_timeSub(const struct jobInfoEnt *job, char *buf, int size);
int getValue_ugroup(const struct jobInfoEnt *job, char *buf, int size);
int getValue_user(const struct jobInfoEnt *job, char *buf, int size);
int getValue_warnAct(const struct jobInfoEnt *job, char *buf, int size);
int getValue_warnActTime(const struct jobInfoEnt *job, char *buf, int size);

int getValue_mem(const struct jobInfoEnt *job, char *buf, int size);
int getValue_swap(const struct jobInfoEnt *job, char *buf, int size);
int getValue_memMax(const struct jobInfoEnt *job, char *buf, int size);
int getValue_memAvg(const struct jobInfoEnt *job, char *buf, int size);
int getValue_memLmt(const struct jobInfoEnt *job, char *buf, int size);
int getValue_swapLmt(const struct jobInfoEnt *job, char *buf, int size);
int getValue_lmtFile(const struct jobInfoEnt *job, char *buf, int size);
int getValue_lmtCore(const struct jobInfoEnt *job, char *buf, int size);
int getValue_lmtStack(const struct jobInfoEnt *job, char *buf, int size);
int getValue_lmtProcess(const struct jobInfoEnt *job, char *buf, int size);
int getValue_lmtRunTime(const struct jobInfoEnt *job, char *buf, int size);
int getValue_hostFrom(const struct jobInfoEnt *job, char *buf, int size);
int getValue_hostExec(const struct jobInfoEnt *job, char *buf, int size);
int getValue_hostFirst(const struct jobInfoEnt *job, char *buf, int size);
int getValue_hostNExec(const struct jobInfoEnt *job, char *buf, int size);
int getValue_slots(const struct jobInfoEnt *job, char *buf, int size);
int getValue_askHosts(const struct jobInfoEnt *job, char *buf, int size);
int getValue_fileHost(const struct jobInfoEnt *job, char *buf, int size);
int getValue_nallocSlot(const struct jobInfoEnt *job, char *buf, int size);
int getValue_allocSlot(const struct jobInfoEnt *job, char *buf, int size);
int getValue_nreqSlot(const struct jobInfoEnt *job, char *buf, int size);
int getValue_gpu_jexclusive(const struct jobInfoEnt *job, char *buf, int size);
int getValue_gpuMode(const struct jobInfoEnt *job, char *buf, int size);
int getValue_gpuNum(const struct jobInfoEnt *job, char *buf, int size);
int getValue_gpuAlloc(const struct jobInfoEnt *job, char *buf, int size);
int getValue_cpuUsed(const struct jobInfoEnt *job, char *buf, int size);
int getValue_ruutime(const struct jobInfoEnt *job, char *buf, int size);
int getValue_rustime(const struct jobInfoEnt *job, char *buf, int size);
int getValue_idleFactor(const struct jobInfoEnt *job, char *buf, int size);
int getValue_pids(const struct jobInfoEnt *job, char *buf, int size);
int getValue_nthreads(const struct jobInfoEnt *job, char *buf, int size);
int getValue_hrusage(const struct jobInfoEnt *job, char *buf, int size);
int getValue_energy(const struct jobInfoEnt *job, char *buf, int size);
int getValue_vuskio(const struct jobInfoEnt *job, char *buf, int size);

// The GPU allocation text "host:gpus=id,...;": moves (or removes) one
// host's entry, adding its GPUs to the array; and the GPUs of a host's
// usage text.
void putHostGPUInfo2Json(const char *host, struct json_object *array, std::string *alloc, int *found);
void removeHostGPUInfo(const char *host, std::string *alloc);
void putGPUInfo2Json(struct json_object *array, const char *usageText);

// The hh:mm:ss form of seconds with a fraction, when the switch is on.
void convertTimeFormat_float(char *buf, float seconds, int on);
void print_name(char *value, struct columnFormat *fmt);
int isExclusive(const struct jobInfoEnt *job);
int cuExclusive(const char *text);
int affinityExclusive(const char *text);
int getExpandFileInfo(const struct jobInfoEnt *job, char *buf, const char *fileName, int size);
void replaceString(char *text, const char *pattern, const char *replacement, int limit);
// The short (or, with ZUK_DISPLAY_YEAR, long) time text; static storage.
const char *_timeFmt4FlexibleOutput(time_t t);
void getDoneTimeFlex(char *buf, int estimate, int limit, const struct jobInfoEnt *job);
const char *get_pendStateString(const struct jobInfoEnt *job);

#endif
