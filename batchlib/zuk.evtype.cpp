// The event type table and what hangs off it: names and kinds of the type
// codes, the version text as a number, the process-wide parse state and
// extension bits, and the reader dispatch. One row per code 1 to 88, in
// code order; record sources plug their functions into their rows.
#include "zuk.evtype.h"
#include "lib.decimal.h"
#include "zuk.evaccept.h"
#include "zuk.evadmin.h"
#include "zuk.evattr.h"
#include "zuk.evchkpnt.h"
#include "zuk.evchunk.h"
#include "zuk.evfanout.h"
#include "zuk.evfield.h"
#include "zuk.evforward.h"
#include "zuk.evgroup.h"
#include "zuk.evhvdstatus.h"
#include "zuk.evjobact.h"
#include "zuk.evjobctl.h"
#include "zuk.evjobfinish.h"
#include "zuk.evjobmod.h"
#include "zuk.evjobmsg.h"
#include "zuk.evjobnew.h"
#include "zuk.evjobstart.h"
#include "zuk.evjobstatus.h"
#include "zuk.evoccupy.h"
#include "zuk.evprovision.h"
#include "zuk.evstage.h"
#include "zuk.evswitch.h"
#include "zuk.evresize.h"

#include <ctype.h>
#include <locale.h>
#include <stdlib.h>
#include <string.h>
#include <sys/time.h>
#include <sys/times.h>

// Finds the table row for an event by code or by name and runs that row's reader on the text of a
// record. readEventRecord is the main path: it looks up the row with eventTypeRow_, puts the
// thread in the C locale, calls the reader directly or through timedRead, and leaves the outcome
// in zukerrno. The version text and the extension bits are handled apart from the table, by a
// conversion that only returns its value and a setter that stores into a global. These globals are
// shared by the whole process and are not locked here.
float version;
char *p0;
char zukEventErrMsg[ZUK_EVENT_MSG_LEN];
// Starts at 0, as globals do, so no bit is on until setExtensionFlags stores a mask.
int extensionFlags;

// code, name, kind, reader, writer, release, copy, writes nothing
static const struct eventTypeRow typeTable[ZUK_EVENT_CODE_MAX] = {
    {1, "JOB_NEW", 1, EV_READ(readJobNew, jobNewLog),
     EV_WRITE_VERSION(writeJobNew, jobNewLog), EV_RELEASE(free_jobNewLog, jobNewLog),
     EV_COPY(cpJobNewEvent, jobNewLog), 0},
    {2, "JOB_START", 1, EV_READ(readJobStart, jobStartLog),
     EV_WRITE(writeJobStart, jobStartLog), EV_RELEASE(freeJobStartLog, jobStartLog),
     EV_COPY(cpJobStartEvent, jobStartLog), 0},
    {3, "JOB_STATUS", 1, EV_READ(readJobStatus, jobStatusLog),
     EV_WRITE(writeJobStatus, jobStatusLog), EV_RELEASE(freeJobStatusLog, jobStatusLog),
     EV_COPY(cpJobStatusEvent, jobStatusLog), 0},
    {4, "JOB_SWITCH", 1, EV_READ(readJobSwitch, jobSwitchLog),
     EV_WRITE(writeJobSwitch, jobSwitchLog), EV_RELEASE(freeJobSwitchLog, jobSwitchLog),
     EV_COPY(cpJobSwitchEvent, jobSwitchLog), 0},
    {5, "JOB_MOVE", 1, EV_READ(readJobMove, jobMoveLog),
     EV_WRITE(writeJobMove, jobMoveLog), EV_RELEASE(freeJobMoveLog, jobMoveLog),
     EV_COPY(cpJobMoveEvent, jobMoveLog), 0},
    {6, "QUEUE_CTRL", 0, EV_READ(readQueueCtrl, queueCtrlLog),
     EV_WRITE(writeQueueCtrl, queueCtrlLog), NULL,
     NULL, 0},
    {7, "HOST_CTRL", 0, EV_READ(readHostCtrl, hostCtrlLog),
     EV_WRITE(writeHostCtrl, hostCtrlLog), NULL,
     NULL, 0},
    {8, "KVD_DIE", 0, EV_READ(readKvdDie, kvdDieLog),
     EV_WRITE(writeKvdDie, kvdDieLog), NULL,
     NULL, 0},
    {9, "UNFULFILL", 0, EV_READ(readUnfulfill, unfulfillLog),
     EV_WRITE(writeUnfulfill, unfulfillLog), NULL, NULL, 0},
    {10, "JOB_FINISH", 1, EV_READ_TIME(readJobFinish, jobFinishLog),
     EV_WRITE(writeJobFinish, jobFinishLog), EV_RELEASE(freeJobFinishLog, jobFinishLog),
     EV_COPY(cpJobFinishEvent, jobFinishLog), 0},
    {11, "LOAD_INDEX", 0, EV_READ(readLoadIndex, loadIndexLog),
     EV_WRITE(writeLoadIndex, loadIndexLog), EV_RELEASE(freeLoadIndexLog, loadIndexLog),
     EV_COPY(cpLoadIndexEvent, loadIndexLog), 0},
    {12, "CHKPNT", 1, EV_READ(readChkpnt, chkpntLog),
     EV_WRITE(writeChkpnt, chkpntLog), EV_RELEASE(freeChkpntLog, chkpntLog),
     EV_COPY(cpchkpntEvent, chkpntLog), 0},
    {13, "MIG", 1, EV_READ(readMig, migJobLog),
     EV_WRITE(writeMig, migJobLog), EV_RELEASE(free_migJobLog, migJobLog),
     EV_COPY(cpmigEvent, migJobLog), 0},
    {14, "PRE_EXEC_START", 1, EV_READ(readJobStart, jobStartLog),
     EV_WRITE(writeJobStart, jobStartLog), EV_RELEASE(freeJobStartLog, jobStartLog),
     EV_COPY(cpJobStartEvent, jobStartLog), 0},
    {15, "KVD_START", 0, EV_READ(readKvdStart, kvdStartLog),
     EV_WRITE(writeKvdStart, kvdStartLog), NULL,
     NULL, 0},
    {16, "JOB_ROUTE", 1, EV_READ(readJobStart, jobStartLog),
     EV_WRITE(writeJobStart, jobStartLog), EV_RELEASE(freeJobStartLog, jobStartLog),
     EV_COPY(cpJobStartEvent, jobStartLog), 0},
    {17, "JOB_MODIFY", 1, EV_READ(readJobNew, jobNewLog),
     EV_WRITE_VERSION(writeJobNew, jobNewLog), EV_RELEASE(free_jobNewLog, jobNewLog),
     EV_COPY(cpJobNewEvent, jobNewLog), 0},
    {18, "JOB_SIGNAL", 1, EV_READ(readJobSignal, signalLog),
     EV_WRITE(writeJobSignal, signalLog), EV_RELEASE(freeSignalLog, signalLog),
     EV_COPY(cpsignalEvent, signalLog), 0},
    {19, "CAL_NEW", 0, EV_READ(readCalendar, calendarLog),
     EV_WRITE(writeCalendar, calendarLog), EV_RELEASE(freeCalendarLog, calendarLog),
     NULL, 0},
    {20, "CAL_MODIFY", 0, EV_READ(readCalendar, calendarLog),
     EV_WRITE(writeCalendar, calendarLog), EV_RELEASE(freeCalendarLog, calendarLog),
     NULL, 0},
    {21, "CAL_DELETE", 0, EV_READ(readCalendar, calendarLog),
     EV_WRITE(writeCalendar, calendarLog), EV_RELEASE(freeCalendarLog, calendarLog),
     NULL, 0},
    {22, "JOB_FORWARD", 1, EV_READ(readJobForward, jobForwardLog),
     EV_WRITE(writeJobForward, jobForwardLog), EV_RELEASE(freeJobForwardLog, jobForwardLog),
     EV_COPY(cpJobForwardEvent, jobForwardLog), 0},
    {23, "JOB_ACCEPT", 1, EV_READ(readJobAccept, jobAcceptLog),
     EV_WRITE(writeJobAccept, jobAcceptLog), EV_RELEASE(freeJobAcceptLog, jobAcceptLog),
     EV_COPY(cpJobAcceptEvent, jobAcceptLog), 0},
    {24, "JOB_STAT_ACK", 1, EV_READ(readStatusAck, jobStatAckLog),
     EV_WRITE(writeStatusAck, jobStatAckLog), EV_RELEASE(freeStatusAckLog, jobStatAckLog),
     EV_COPY(cpstatusAckEvent, jobStatAckLog), 0},
    {25, "JOB_EXECUTE", 1, EV_READ(readJobExecute, jobExecuteLog),
     EV_WRITE(writeJobExecute, jobExecuteLog), EV_RELEASE(freeJobExecuteLog, jobExecuteLog),
     EV_COPY(cpJobExecuteEvent, jobExecuteLog), 0},
    {26, "JOB_MSG", 1, EV_READ(readJobMsg, jobMsgLog),
     EV_WRITE(writeJobMsg, jobMsgLog), EV_RELEASE(freeJobMsgLog, jobMsgLog),
     EV_COPY(cpJobMsgEvent, jobMsgLog), 0},
    {27, "JOB_MSG_ACK", 1, EV_READ(readJobMsgAck, jobMsgAckLog),
     EV_WRITE(writeJobMsgAck, jobMsgAckLog), EV_RELEASE(freeJobMsgLog, jobMsgAckLog),
     EV_COPY(cpJobMsgEvent, jobMsgAckLog), 0},
    {28, "JOB_REQUEUE", 1, EV_READ(readJobRequeue, jobRequeueLog),
     EV_WRITE(writeJobRqueue, jobRequeueLog), NULL,
     EV_COPY(cpJobRequeueEvent, jobRequeueLog), 0},
    {29, "JOB_OCCUPY_REQ", 1, EV_READ(readJobOccupyReq, jobOccupyReqLog),
     EV_WRITE(writeJobOccupyReq, jobOccupyReqLog), EV_RELEASE(freeJobOccupyReqLog, jobOccupyReqLog),
     EV_COPY(cpJobOccupyReqEvent, jobOccupyReqLog), 0},
    {30, "JOB_VACATED", 1, EV_READ(readJobVacated, jobVacatedLog),
     EV_WRITE(writeJobVacated, jobVacatedLog), NULL,
     EV_COPY(cpJobVacatedEvent, jobVacatedLog), 0},
    {31, NULL, 0, NULL, NULL, NULL, NULL, 0},
    {32, "JOB_SIGACT", 1, EV_READ(readJobSigAct, jobSigactLog),
     EV_WRITE(writeJobSigAct, jobSigactLog), EV_RELEASE(freeJobSigActLog, jobSigactLog),
     EV_COPY(cpSigActEvent, jobSigactLog), 0},
    {33, NULL, 0, NULL, NULL, NULL, NULL, 0},
    {34, "HVD_JOB_STATUS", 1, EV_READ(readHvdJobStatus, hvdJobStatusLog),
     EV_WRITE(writeHvdJobStatus, hvdJobStatusLog), EV_RELEASE(freeHvdJobStatusLog, hvdJobStatusLog),
     EV_COPY(cphvdJobStatusEvent, hvdJobStatusLog), 0},
    {35, "JOB_START_ACCEPT", 1, EV_READ(readJobStartAccept, jobStartAcceptLog),
     EV_WRITE(writeJobStartAccept, jobStartAcceptLog),
     EV_RELEASE(freeJobStartAcceptLog, jobStartAcceptLog),
     EV_COPY(cpJobStartAcceptEvent, jobStartAcceptLog), 0},
    {36, "CAL_UNDELETE", 0, EV_READ(readCalendar, calendarLog),
     EV_WRITE(writeCalendar, calendarLog), EV_RELEASE(freeCalendarLog, calendarLog),
     NULL, 0},
    {37, "JOB_CLEAN", 1, EV_READ(readJobClean, jobCleanLog),
     EV_WRITE(writeJobClean, jobCleanLog), EV_RELEASE(freeJobCleanLog, jobCleanLog),
     EV_COPY(cpJobCleanEvent, jobCleanLog), 0},
    {38, "JOB_EXCEPTION", 1, EV_READ(readJobException, jobExceptionLog),
     EV_WRITE(writeJobException, jobExceptionLog), NULL,
     EV_COPY(cpJobExceptionEvent, jobExceptionLog), 0},
    {39, "GRP_ADD", 0, EV_READ(readJgrpNew, grpAddLog),
     EV_WRITE(writeJgrpNew, grpAddLog), EV_RELEASE(freeJgrpNewLog, grpAddLog),
     EV_COPY(cpJobGroupNewEvent, grpAddLog), 0},
    {40, "GRP_MOD", 0, EV_READ(readJgrpMod, grpModLog),
     EV_WRITE(writeJgrpMod, grpModLog), EV_RELEASE(freeJgrpNewLog, grpModLog),
     EV_COPY(cpJobGroupNewEvent, grpModLog), 0},
    {41, "GRP_CTRL", 0, EV_READ(readJgrpCtrl, grpCtrlLog),
     EV_WRITE(writeJgrpCtrl, grpCtrlLog), EV_RELEASE(freeJgrpCtrlLog, grpCtrlLog),
     EV_COPY(cpJobGroupCtrlEvent, grpCtrlLog), 0},
    {42, "JOB_FORCE", 1, EV_READ(readJobForce, jobForceLog),
     EV_WRITE(writeJobForce, jobForceLog), EV_RELEASE(freeJobForceLog, jobForceLog),
     EV_COPY(cpJobForceRequestEvent, jobForceLog), 0},
    {43, "LOG_SWITCH", 0, EV_READ(readLogSwitch, logSwitchLog),
     EV_WRITE(writeLogSwitch, logSwitchLog), NULL,
     NULL, 0},
    {44, "JOB_MODIFY2", 1, EV_READ(readJobMod, jobMod2Log),
     EV_WRITE_VERSION(writeJobMod, jobMod2Log), EV_RELEASE(freeJobMod2Log, jobMod2Log),
     EV_COPY(cpJobModEvent, jobMod2Log), 0},
    {45, "GRP_STATUS", 0, EV_READ(readJgrpStatus, grpStatusLog),
     EV_WRITE(writeJgrpStatus, grpStatusLog), EV_RELEASE(freeJgrpStatusLog, grpStatusLog),
     EV_COPY(cpJobGroupStatusEvent, grpStatusLog), 0},
    {46, "JOB_ATTR_SET", 1, EV_READ(readJobAttrSet, jobAttrSetLog),
     EV_WRITE(writeJobAttrSet, jobAttrSetLog), NULL,
     EV_COPY(cpJobAttrSetEvent, jobAttrSetLog), 0},
    {47, "JOB_EXT_MSG", 1, EV_READ(readJobExternalMsg, jobExtMsgLog),
     EV_WRITE(writeJobExternalMsg, jobExtMsgLog), EV_RELEASE(freeJobExternalMsgLog, jobExtMsgLog),
     EV_COPY(cpJobExternalMsgEvent, jobExtMsgLog), 0},
    {48, "JOB_ATTA_DATA", 1, EV_READ(readJobAttaData, jobAttaDataLog),
     EV_WRITE(writeJobAttaData, jobAttaDataLog), EV_RELEASE(freeJobExternalMsgLog, jobAttaDataLog),
     EV_COPY(cpJobAttaDataEvent, jobAttaDataLog), 0},
    {49, "JOB_CHUNK", 0, EV_READ(readJobChunk, jobChunkLog),
     EV_WRITE(writeJobChunk, jobChunkLog), EV_RELEASE(freeJobChunkLog, jobChunkLog),
     NULL, 0},
    {50, "HVD_UNREPORTED_STATUS", 0, EV_READ(readHvdUnreportedStatus, hvdUnreportedStatusLog),
     EV_WRITE(writeHvdUnreportedStatus, hvdUnreportedStatusLog), EV_RELEASE(freeHvdUnreportedStatusLog, hvdUnreportedStatusLog),
     NULL, 0},
    {51, "EVENT_ADRSV_FINISH", 0, EV_READ(readRsvFinish, rsvFinishLog),
     EV_WRITE(writeRsvFinish, rsvFinishLog), EV_RELEASE(freeRsvFinishLog, rsvFinishLog),
     NULL, 0},
    {52, "EVENT_HGHOST_CTRL", 0, EV_READ(readHgHostCtrl, eventHghostCtrlLog),
     EV_WRITE(writeHgHostCtrl, eventHghostCtrlLog), NULL,
     NULL, 0},
    {53, "CPUPROFILE_STATUS", 0, EV_READ(readCpuProfile, cpuprofileStatusLog),
     EV_WRITE(writeCpuProfile, cpuprofileStatusLog), NULL,
     NULL, 0},
    {54, NULL, 0, NULL, NULL, NULL, NULL, 0},
    {55, "JOB_RUN_RUSAGE", 0, NULL, NULL, NULL, NULL, 1},
    {56, NULL, 0, NULL, NULL, NULL, NULL, 0},
    {57, NULL, 0, NULL, NULL, NULL, NULL, 1},
    {58, "METRIC_LOG", 0, NULL, NULL, NULL, NULL, 0},
    {59, "TASK_FINISH", 1, EV_READ_TIME(readTaskFinish, taskFinishLog),
     EV_WRITE(writeTaskFinish, taskFinishLog), EV_RELEASE(freeTaskFinishLog, taskFinishLog),
     NULL, 0},
    {60, "JOB_RESIZE_NOTIFY_START", 1, EV_READ(readJobResizeNotifyStart, jobResizeNotifyStartLog),
     EV_WRITE(writeJobResizeNotifyStart, jobResizeNotifyStartLog), EV_RELEASE(free_jobResizeNotifyStartLog, jobResizeNotifyStartLog),
     EV_COPY(cpJobResizeNotifyStartEvent, jobResizeNotifyStartLog), 0},
    {61, "JOB_RESIZE_NOTIFY_ACCEPT", 1, EV_READ(readJobResizeNotifyAccept, jobResizeNotifyAcceptLog),
     EV_WRITE(writeJobResizeNotifyAccept, jobResizeNotifyAcceptLog), NULL,
     EV_COPY(cpJobResizeNotifyAcceptEvent, jobResizeNotifyAcceptLog), 0},
    {62, "JOB_RESIZE_NOTIFY_DONE", 1, EV_READ(readJobResizeNotifyDone, jobResizeNotifyDoneLog),
     EV_WRITE(writeJobResizeNotifyDone, jobResizeNotifyDoneLog), NULL,
     EV_COPY(cpJobResizeNotifyDoneEvent, jobResizeNotifyDoneLog), 0},
    {63, "JOB_RESIZE_RELEASE", 1, EV_READ(readJobResizeRelease, jobResizeReleaseLog),
     EV_WRITE(writeJobResizeRelease, jobResizeReleaseLog), EV_RELEASE(free_jobResizeReleaseLog, jobResizeReleaseLog),
     EV_COPY(cpJobResizeReleaseEvent, jobResizeReleaseLog), 0},
    {64, "JOB_RESIZE_CANCEL", 1, EV_READ(readJobResizeCancel, jobResizeCancelLog),
     EV_WRITE(writeJobResizeCancel, jobResizeCancelLog), EV_RELEASE(free_jobResizeCancelLog, jobResizeCancelLog),
     EV_COPY(cpJobResizeCancelEvent, jobResizeCancelLog), 0},
    {65, "JOB_RESIZE", 1, EV_READ(readJobResize, jobResizeLog),
     EV_WRITE(writeJobResize, jobResizeLog), EV_RELEASE(free_jobResizeLog, jobResizeLog),
     EV_COPY(cpJobResizeEvent, jobResizeLog), 0},
    {66, NULL, 0, NULL, NULL, NULL, NULL, 0},
    {67, NULL, 0, NULL, NULL, NULL, NULL, 0},
    {68, "JOB_FINISH2", 1, NULL, NULL, NULL, NULL, 1},
    {69, "JOB_STARTLIMIT", 1, NULL, NULL, NULL, NULL, 1},
    {70, "JOB_STATUS2", 1, NULL, NULL, NULL, NULL, 1},
    {71, "JOB_PENDING_REASONS", 1, NULL, NULL, NULL, NULL, 1},
    {72, "JOB_SWITCH2", 1, EV_READ(readJobSwitch2, jobSwitch2Log),
     EV_WRITE(writeJobSwitch2, jobSwitch2Log), EV_RELEASE(freeJobSwitch2Log, jobSwitch2Log),
     EV_COPY(cpJobSwitchEvent2, jobSwitch2Log), 0},
    {73, "JOB_ACCEPTACK", 1, EV_READ(readJobAcceptAck, jobAcceptackLog),
     EV_WRITE(writeJobAcceptAck, jobAcceptackLog), EV_RELEASE(freeJobAcceptAckLog, jobAcceptackLog),
     EV_COPY(cpJobAcceptAckEvent, jobAcceptackLog), 0},
    {74, "JOB_PROVISION_START", 1, EV_READ(readJobProvisionStart, jobProvisionStartLog),
     EV_WRITE(writeJobProvisionStart, jobProvisionStartLog), EV_RELEASE(freeJobProvisionStartLog, jobProvisionStartLog),
     NULL, 0},
    {75, "JOB_PROVISION_END", 1, EV_READ(readJobProvisionEnd, jobProvisionEndLog),
     EV_WRITE(writeJobProvisionEnd, jobProvisionEndLog), EV_RELEASE(freeJobProvisionEndLog, jobProvisionEndLog),
     NULL, 0},
    {76, "JOB_FANOUT_INFO", 1, EV_READ(_readJobFanoutInfoLog, jobFanoutInfoLog),
     EV_WRITE(_writeJobFanoutInfoLog, jobFanoutInfoLog), EV_RELEASE(freeFanoutInfoEntry, jobFanoutInfoLog),
     NULL, 0},
    {77, "HOST_POWER_STATUS", 0, EV_READ(readHostPowerStatusLog, hostPowerStatusLog),
     EV_WRITE(writeHostPowerStatusLog, hostPowerStatusLog), EV_RELEASE(free_hostPowerStatusLog, hostPowerStatusLog),
     NULL, 0},
    {78, "JOB_PROV_HOST", 1, EV_READ(readJobProvHostLog, jobProvHostLog),
     EV_WRITE(writeJobProvHostLog, jobProvHostLog), EV_RELEASE(freeJobProvHostLog, jobProvHostLog),
     NULL, 0},
    {79, "MIG_TIMEOUT", 1, EV_READ(readJobMigTimeout, jobMigTimeoutLog),
     EV_WRITE(writeJobMigTimeout, jobMigTimeoutLog), EV_RELEASE(free_jobMigTimeoutLog, jobMigTimeoutLog),
     NULL, 0},
    {80, "HVD_ASYNC_JOB_STATUS_REQ", 0, EV_READ(readHvdAsyncJobStatusReq, hvdAsyncJobStatusReqLog),
     EV_WRITE(writeHvdAsyncJobStatusReq, hvdAsyncJobStatusReqLog), EV_RELEASE(freeHvdAsyncJobStatusReqLog, hvdAsyncJobStatusReqLog),
     NULL, 0},
    {81, "HVD_ASYNC_JOB_STATUS_REPLY", 0, EV_READ(readHvdAsyncJobStatusReply, hvdAsyncJobStatusReplyLog),
     EV_WRITE(writeHvdAsyncJobStatusReply, hvdAsyncJobStatusReplyLog), NULL, NULL, 0},
    {82, "HVD_JOB_START_ACCEPT", 0, EV_READ(readHvdJobStartAccept, hvdJobStartAcceptLog),
     EV_WRITE(writeHvdJobStartAccept, hvdJobStartAcceptLog), NULL, NULL, 0},
    {83, "JOB_RESIZE_REQUEST", 1, EV_READ(readJobResizeRequest, jobResizeRequestLog),
     EV_WRITE(writeJobResizeRequest, jobResizeRequestLog), EV_RELEASE(free_jobResizeRequestLog, jobResizeRequestLog),
     EV_COPY(cpJobResizeRequestEvent, jobResizeRequestLog), 0},
    {84, "JOB_DATA_STAGE", 1, EV_READ(readJobDataStage, jobDataStageLog),
     EV_WRITE(writeJobDataStage, jobDataStageLog), EV_RELEASE(freeJobDataStageLog, jobDataStageLog),
     NULL, 0},
    {85, "HOST_CLOSURE_LOCK_ID_CTRL", 0, EV_READ(readHclosureLockIdCtrl, hclosureLockIdCtrl),
     EV_WRITE(writeHclosureLockIdCtrl, hclosureLockIdCtrl), EV_RELEASE(freeHclosureLockIdCtrl, hclosureLockIdCtrl),
     NULL, 0},
    {86, "ATTR_CREATE", 0, EV_READ_TIME(readAttrCreateLog, attrInfoEntry),
     EV_WRITE(writeAttrCreateLog, attrInfoEntry), EV_RELEASE(freeAttrInfoEntry, attrInfoEntry),
     NULL, 0},
    {87, "ATTR_DELETE", 0, EV_READ(readAttrDeleteLog, attrInfoEntry),
     EV_WRITE(writeAttrDeleteLog, attrInfoEntry), EV_RELEASE(freeAttrInfoEntry, attrInfoEntry),
     NULL, 0},
    {88, "ATTR_INFO", 0, EV_READ(readAttrInfoLog, attrInfoLog),
     EV_WRITE(writeAttrInfoLog, attrInfoLog), EV_RELEASE(freeAttrInfoFields, attrInfoLog),
     NULL, 0},
};

// Gives a pointer into the constant table, which lives as long as the process and must not be
// freed. A row that is found can still be empty in part: code 31 has neither name nor functions,
// and 55 has a name but no reader. Callers therefore test the member they want as well as the row.
const struct eventTypeRow *eventTypeRow_(int code)
{
    // Both ends are checked before the subtraction below, because code 0 would index the element
    // before the table and a code over the maximum one past its end.
    if (code < 1 || code > ZUK_EVENT_CODE_MAX)
        return NULL;
    // Code 4 lands on index 3, the JOB_SWITCH row. This holds only while the rows stand in code
    // order without a gap, which is why codes such as 31 and 33 keep a placeholder row; dropping
    // one would shift every later code to the wrong functions.
    return &typeTable[code - 1];
}

// The way back from name to code, by a walk through the table. JOB_SWITCH returns 4 with kind 1,
// QUEUE_CTRL returns 6 with kind 0. The comparison is exact, so a name in lower case is not found.
// zukerrno is written only on failure and keeps its former value when a row matches.
int getEventTypeAndKind(const char *name, int *kind)
{
    // A NULL name skips the search and ends in the same failure as an unknown one.
    if (name != NULL) {
        for (const struct eventTypeRow &row : typeTable) {
            // The first letter sorts out most rows before a whole compare.
            if (row.name != NULL && row.name[0] == name[0] && strcmp(row.name, name) == 0) {
                // A caller who needs just the code may pass NULL for kind.
                if (kind != NULL)
                    *kind = row.kind;
                return row.code;
            }
        }
    }
    // The 0 keeps the caller's variable from staying unset, but it is also the kind of valid rows
    // such as HOST_CTRL. Failure has to be told by the -1, not by the kind.
    if (kind != NULL)
        *kind = 0;
    zukerrno = ZUKE_UNKNOWN_EVENT;
    return -1;
}

// A code out of range and a placeholder row both give 0, the same as a known type of kind 0.
// Unlike the search by name, this leaves zukerrno alone, so it cannot be used to find out whether
// a code exists.
int getEventKind(int type)
{
    const struct eventTypeRow *row = eventTypeRow_(type);
    return row != NULL ? row->kind : 0;
}

// The length of the decimal number at the start of text: sign, digits,
// fraction, exponent; hexadecimal, inf and nan are not version numbers.
static size_t decimalPrefix(const char *text)
{
    // i is the length accepted so far, while digits counts those on both sides of the point
    // together, so that either side may be missing.
    size_t i = 0, digits = 0;
    if (text[i] == '+' || text[i] == '-')
        i++;
    for (; text[i] >= '0' && text[i] <= '9'; i++)
        digits++;
    // The point is taken even when no digit follows: "10." has length 3, and ".5" has length 2.
    if (text[i] == '.')
        for (i++; text[i] >= '0' && text[i] <= '9'; i++)
            digits++;
    // A sign or a point alone is no number, and neither is text that starts with a letter. The
    // length 0 tells the caller so.
    if (digits == 0)
        return 0;
    // The exponent is tried with a second index, and i moves only if at least one digit follows.
    // "1e5" has length 3, but "1e+" has length 1, and "10.1extra" has length 4 because the e there
    // begins a word.
    if (text[i] == 'e' || text[i] == 'E') {
        size_t j = i + 1;
        if (text[j] == '+' || text[j] == '-')
            j++;
        if (text[j] >= '0' && text[j] <= '9') {
            while (text[j] >= '0' && text[j] <= '9')
                j++;
            i = j;
        }
    }
    return i;
}

// Gives 0 for NULL, for text without a number, for a number too long and for a failed conversion,
// so a caller cannot tell these from a version written as 0. The result is only returned; the
// global version is not set here.
float getEventLogVersionNumber(const char *text)
{
    if (text == NULL)
        return 0.0f;
    // The cast is needed because isspace is undefined for negative values, which a plain char
    // above 127 can have. The loop stops at the end of the text, as the terminator is not a space.
    while (isspace((unsigned char)*text))
        text++;
    size_t len = decimalPrefix(text);
    char number[64];
    // The buffer holds 63 characters and the terminator. A longer number is refused, not cut,
    // because losing digits before the point or in the exponent would change its value.
    if (len == 0 || len >= sizeof(number))
        return 0.0f;
    // Only the accepted prefix is copied, so whatever follows the number stays out of the
    // conversion: from "10.1 rest" just the four characters of 10.1 go in. memcpy adds no
    // terminator, hence the next line.
    memcpy(number, text, len);
    number[len] = '\0';
    // Files are written with the C locale's decimal point whatever ours is;
    // the hand conversion takes it so, with strtod's value.
    const char *at = number;
    double value;
    // The narrowing matters to comparisons: the float nearest to 10.1 is about 10.10000038 and
    // does not equal the double constant 10.1, while 3.0 and 4.0 are exact.
    return takeDouble_(&at, &value) ? (float)value : 0.0f;
}

// Replaces the whole set of bits instead of adding to it, so a caller who wants to keep the
// present ones must include them in the mask. 0 turns all of them off, and a negative mask is
// ignored.
void setExtensionFlags(int mask)
{
    if (mask >= 0)
        extensionFlags = mask;
}

// The modification reader is the costly one; it is timed for the profiler
// and the timing log when either asks.
static int timedRead(const struct eventTypeRow *row, char *text, struct eventRec *logRec)
{
    // Static so that its address is the same in every call; that address identifies this place to
    // the profiler on entry and on leaving.
    static int site;
    // Asked once and kept, so that enter and leave stay paired even if the profiler's answer
    // changes during the read.
    int profiled = funcProfile_trackTime(1);
    if (profiled)
        funcProfile_enterFunc(&site);
    struct timeval t0, t1;
    struct tms c0, c1;
    // Elapsed time comes from gettimeofday and processor time from times, both taken right around
    // the reader so that the reporting below is not measured.
    gettimeofday(&t0, NULL);
    times(&c0);
    int rc = row->read(text, &logRec->typeData, logRec->eventTime);
    gettimeofday(&t1, NULL);
    times(&c1);
    // The microseconds can come out negative and are mended when the two are added. From 5 s
    // 900000 to 6 s 100000 gives 1 and -800000, and 1000000 - 800000 is the true 200000.
    long secs = t1.tv_sec - t0.tv_sec, usecs = t1.tv_usec - t0.tv_usec;
    // times counts for the whole process, so work done by other threads during the read is
    // included in both figures.
    unsigned long uticks = (unsigned long)(c1.tms_utime - c0.tms_utime);
    unsigned long sticks = (unsigned long)(c1.tms_stime - c0.tms_stime);
    // The divisor below, so it must not be 0; readEventRecord checks that before it comes here. At
    // 100 ticks a second, 3 ticks become 30000 microseconds for the profiler and 30.00 ms in the
    // log.
    unsigned long tick = (unsigned long)clockticks;
    // The name is fixed text here and in the log line, so another row sent through this function
    // would be reported as readJobMod.
    if (profiled)
        funcProfile_leaveFunc(&site, "readJobMod", (int)(secs * 1000000 + usecs),
                              (int)(uticks * 1000000UL / tick), (int)(sticks * 1000000UL / tick));
    // Depends on the timing level alone: the log line can appear without the profiler, and the
    // profiler can run without the log line.
    if (timinglevel > 1)
        zo_syslog(LOG_INFO, "L%d %s rtime %.2f ms, utime %.2f ms, stime %.2f ms", 1, "readJobMod",
                  secs * 1000.0 + usecs / 1000.0, uticks * 1000.0 / tick, sticks * 1000.0 / tick);
    return rc;
}

// The caller must have set type and eventTime in the record, since the first picks the row and the
// second is handed to the reader. Nothing is returned: the reader's code goes to zukerrno, and
// what it parsed goes to typeData.
void readEventRecord(char *text, struct eventRec *logRec)
{
    const struct eventTypeRow *row = eventTypeRow_(logRec->type);
    // For a code without a reader, such as 31 or 55, both zukerrno and typeData stay as they were.
    // A caller who judges by zukerrno has to clear it before the call.
    if (row == NULL || row->read == NULL)
        return;
    locale_t cLocale = evCLocale_();
    // uselocale changes the calling thread only and returns the locale it had, which is kept for
    // the way out. If no C locale could be had, the text is read under the present one; saved is
    // then 0 and nothing is put back.
    locale_t saved = cLocale != (locale_t)0 ? uselocale(cLocale) : (locale_t)0;
    // The type is tested first, so other records do not ask the profiler at all. The test of
    // clockticks keeps timedRead from dividing by 0; without a tick rate the record is still read,
    // just not timed.
    if (row->code == EVENT_JOB_MODIFY2 && clockticks > 0 &&
        (funcProfile_trackTime(1) || timinglevel > 1))
        zukerrno = timedRead(row, text, logRec);
    else
        zukerrno = row->read(text, &logRec->typeData, logRec->eventTime);
    // Reached after a failed read too, as readers report errors by their return value. A return
    // added between the switch and this point would leave the thread in the C locale.
    if (saved != (locale_t)0)
        uselocale(saved);
}
