// The field-keyed job query: the request naming the wanted job fields, and
// per job only those fields, each by its own codec of the field table, then
// the extended job block.
#ifndef ZUK_XDRFIELD_H
#define ZUK_XDRFIELD_H

#include "zuk.xdrjob.h"

// The fields of the field-keyed query, one row of the codec table each in
// the table's order: FIELD(id, name, codec, member) names its codec
// xdr_jobInfoReply_<name> and the command's RF_<name>; AGAIN(id, name) is a
// further row that names the codec of an earlier one. The codec of a
// FIELD is generated from its form where it moves one member:
//   INT, FLOAT, TIME  the record's member, on the wire as such;
//   TEXT              one of the record's listed texts (JOB_RECORD_TEXTS);
//   BUFFER            the record's user-name buffer;
//   SUB_INT, SUB_TIME, SUB_TEXT  a member of the submission (jobBill);
//   OWN               a codec of its own (member left empty).
#define JOB_QUERY_FIELDS(FIELD, AGAIN) \
    FIELD(0, jobId, OWN, )                                    \
    FIELD(1, status, INT, status)                             \
    FIELD(2, userName, BUFFER, userName)                      \
    FIELD(3, jobBill, OWN, )                                  \
    FIELD(4, numToHosts, OWN, )                               \
    FIELD(5, toHosts, OWN, )                                  \
    FIELD(6, reasons, INT, reasons)                           \
    FIELD(7, srcJobId, OWN, )                                 \
    FIELD(8, srcCluster, OWN, )                               \
    AGAIN(9, reasons)                                         \
    FIELD(10, isInProvisioning, INT, isInProvisioning)        \
    FIELD(11, gkinfo, OWN, )                                  \
    FIELD(12, actionwarningtime, SUB_INT, warningTimePeriod)  \
    FIELD(13, app, SUB_TEXT, app)                             \
    FIELD(14, avgMem, OWN, )                                  \
    FIELD(99, avgMem_long, OWN, )                             \
    FIELD(15, command, SUB_TEXT, command)                     \
    FIELD(16, counter, OWN, )                                 \
    FIELD(17, cpuTime, FLOAT, cpuTime)                        \
    FIELD(18, cwd, SUB_TEXT, cwd)                             \
    FIELD(19, dependency, SUB_TEXT, dependCond)               \
    FIELD(20, dstCluster, TEXT, dstCluster)                   \
    FIELD(21, effectiveResReq, TEXT, effectiveResReq)         \
    FIELD(22, endTime, TIME, endTime)                         \
    FIELD(23, errorfile, SUB_TEXT, errFile)                   \
    FIELD(24, eStartTime, TIME, eStartTime)                   \
    FIELD(25, excptMask, INT, excptMask)                      \
    FIELD(26, execCwd, TEXT, execCwd)                         \
    FIELD(27, execHome, TEXT, execHome)                       \
    FIELD(28, exitInfo, INT, exitInfo)                        \
    FIELD(29, exitStatus, INT, exitStatus)                    \
    FIELD(30, fwdcluster, TEXT, dstCluster)                   \
    FIELD(31, fwdtime, TIME, fwdtime)                         \
    FIELD(32, hostSpec, SUB_TEXT, hostSpec)                   \
    FIELD(33, hRusage, OWN, )                                 \
    FIELD(34, idleFactor, FLOAT, idleFactor)                  \
    FIELD(35, inputfile, SUB_TEXT, inFile)                    \
    FIELD(36, jobgroup, SUB_TEXT, jobGroup)                   \
    FIELD(37, jobpriority, INT, jobpriority)                  \
    FIELD(38, jobDescription, SUB_TEXT, jobDescription)       \
    FIELD(39, jType, INT, jType)                              \
    FIELD(40, maxMem, OWN, )                                  \
    FIELD(100, maxMem_long, OWN, )                            \
    FIELD(41, maxreqProc, SUB_INT, maxNumProcessors)          \
    FIELD(42, minreqProc, SUB_INT, numProcessors)             \
    FIELD(43, networkreq, OWN, )                              \
    FIELD(44, options, SUB_INT, options)                      \
    FIELD(45, options2, SUB_INT, options2)                    \
    FIELD(46, options3, SUB_INT, options3)                    \
    FIELD(47, options4, SUB_INT, options4)                    \
    FIELD(48, outputdir, TEXT, outputdir)                     \
    FIELD(49, outputfile, SUB_TEXT, outFile)                  \
    FIELD(50, postExecCmd, SUB_TEXT, postExecCmd)             \
    FIELD(51, preExecCmd, SUB_TEXT, preExecCmd)               \
    FIELD(52, procsslimit, OWN, )                             \
    FIELD(53, projectName, SUB_TEXT, projectName)             \
    FIELD(54, resizenotificationamd, SUB_TEXT, notifyCmd)     \
    FIELD(55, rlimits, OWN, )                                 \
    FIELD(56, runtimeEstimation, SUB_INT, runtimeEstimation)  \
    FIELD(57, runTime, INT, runTime)                          \
    FIELD(58, runRusage, OWN, )                               \
    FIELD(59, sla, SUB_TEXT, sla)                             \
    FIELD(60, specifiedstarttime, SUB_TIME, beginTime)        \
    FIELD(61, specifiedterminattime, SUB_TIME, termTime)      \
    FIELD(62, startTime, TIME, startTime)                     \
    FIELD(63, subcwd, SUB_TEXT, subcwd)                       \
    FIELD(64, warningaction, SUB_TEXT, warningAction)         \
    FIELD(66, aps, OWN, )                                     \
    FIELD(67, aclmask, INT, aclmask)                          \
    FIELD(68, usergroup, SUB_TEXT, userGroup)                 \
    FIELD(69, hostfile, SUB_TEXT, allocHostfilePath)          \
    FIELD(70, nallocslot, OWN, )                              \
    FIELD(71, allocslot, OWN, )                               \
    FIELD(72, estResults, OWN, )                              \
    FIELD(73, requeueTime, OWN, )                             \
    FIELD(74, combinedResReq, TEXT, combinedResReq)           \
    FIELD(75, pendState, INT, pendState)                      \
    FIELD(76, pendIneligibleTime, INT, pendIneligibleTime)    \
    FIELD(77, totalPendingTime, INT, totalPendingTime)        \
    FIELD(78, pendingReasonInfo, OWN, )                       \
    FIELD(79, effectivePendTimeLimit, OWN, )                  \
    FIELD(80, effectiveEligiblePendTimeLimit, OWN, )          \
    FIELD(82, chargeGroup, TEXT, chargeGroup)                 \
    FIELD(83, licproject, SUB_TEXT, licenseProject)           \
    FIELD(84, srcjobid, OWN, )                                \
    FIELD(85, dstjobid, OWN, )                                \
    FIELD(86, jobindex, OWN, )                                \
    FIELD(87, nthreads, OWN, )                                \
    FIELD(88, EligiblePendTimeLimit, OWN, )                   \
    FIELD(89, PendTimeLimit, OWN, )                           \
    FIELD(90, AbsRunLimit, OWN, )                             \
    FIELD(91, GPUAllocPost, OWN, )                            \
    FIELD(92, reserv, SUB_TEXT, rsvId)                        \
    FIELD(81, apsdetail, TEXT, apsdetail)                     \
    FIELD(93, mervotcmd, OWN, )                               \
    FIELD(105, ctnerimage, TEXT, ctnerimage)                  \
    FIELD(106, ctxuser, TEXT, ctxuser)                        \
    FIELD(94, gpuAlloc, OWN, )                                \
    FIELD(95, sigExt, OWN, )                                  \
    FIELD(96, nreqslot, INT, extJobInfoEnt.numReqSlot)        \
    FIELD(97, gpuEffReqStr, OWN, )                            \
    FIELD(98, rlimits64, OWN, )                               \
    FIELD(101, numAskHosts, OWN, )                            \
    FIELD(102, askHosts, OWN, )                               \
    AGAIN(97, gpuEffReqStr)                                   \
    FIELD(103, k8s, OWN, )                                    \
    FIELD(104, planstarttime, OWN, )

#define JOB_QUERY_ID_(id, ...) id,
constexpr int jobQueryIds_[] = {JOB_QUERY_FIELDS(JOB_QUERY_ID_, JOB_QUERY_ID_)};
#undef JOB_QUERY_ID_
constexpr int jobQueryIdEnd_()
{
    int end = 0;
    for (int id : jobQueryIds_)
        end = id >= end ? id + 1 : end;
    return end;
}
// The rows of the table, and the ids below the highest: the length of an
// array of marks by id.
constexpr int JOBINFO_FIELD_ROWS = (int)(sizeof jobQueryIds_ / sizeof jobQueryIds_[0]);
constexpr int JOBINFO_NUM_FIELDS = jobQueryIdEnd_();
#define JOBINFOQUERY_EXT_VERSION 26
#define JOBINFO_HOSTNAME_LEN 256

struct jobInfoQueryReply {
    struct jobInfoQuery *query;
    struct jobInfoReply *reply;
    // The reader's room for the reply's extended block; NULL: the block is
    // decoded and released as any other.
    struct extBlockRoom_ *extRoom;
};

typedef bool_t (*jobInfoFieldCodec)(XDR *xdrs, struct jobInfoReply *reply, ZORHeader *hdr);
struct jobInfoReplyField {
    int id;
    jobInfoFieldCodec codec;
};
extern const struct jobInfoReplyField jobInfoReplyXdrFunc[JOBINFO_FIELD_ROWS];

int getJobInfoReplyColIndex(int id);
int askedUnsuptField(int numFields, const int *fields, int limit);
bool_t xdr_jobInfoQuery(XDR *xdrs, struct jobInfoQuery *query, ZORHeader *hdr);
int sizeofJobInfoQuery(const struct jobInfoQuery *query);
bool_t xdr_jobInfoQueryReply(XDR *xdrs, struct jobInfoQueryReply *qr, ZORHeader *hdr);

#endif
