// Records of calendars, job groups, the event file switch and the end of
// an advance reservation. Fields added by later versions take their
// documented defaults on older lines; a finished reservation can also be
// kept as an allocated record of its own.
#include "zuk.evgroup.h"
#include "zuk.evfield.h"
#include "lib.misc.h"
#include "zuk.util.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>

/* ---- CAL_NEW, CAL_MODIFY, CAL_DELETE, CAL_UNDELETE ----------------------- */

int readCalendar(char *line, struct calendarLog *rec)
{
    char *cp = line;
    int rc;
    if (evInts_(&cp, {&rec->userId, &rec->options}, "%s offset[%d:%d]: First 2 fields: userId options"))
        return ZUKE_EVENT_FORMAT;
    if ((rc = evHeapStr_(&cp, &rec->name, "name", EV_AFTER_QUOTE)) ||
        (rc = evHeapStr_(&cp, &rec->desc, "desc", EV_AFTER_QUOTE)))
        return rc;
    return evHeapStr_(&cp, &rec->calExpr, "calExpr", EV_AFTER_QUOTE);
}

int writeCalendar(evOut_ *fp, struct calendarLog *rec)
{
    int rc;
    if ((rc = evPutf_(fp, " %d %d", rec->userId, rec->options)) || (rc = evPutStr_(fp, rec->name)) ||
        (rc = evPutStr_(fp, rec->desc)) || (rc = evPutStr_(fp, rec->calExpr)))
        return rc;
    return evPutf_(fp, "\n");
}

void freeCalendarLog(struct calendarLog *rec)
{
    freeStr_(&rec->name);
    freeStr_(&rec->desc);
    freeStr_(&rec->calExpr);
}

/* ---- GRP_ADD, GRP_MOD, GRP_CTRL, GRP_STATUS ------------------------------ */

static const int NO_JOB_LIMIT = INT_MAX;
static const int NEW_OWNER = 0x4;

// The fields GRP_ADD and GRP_MOD share; the cursor is left after them.
static int readJgrpFields(char **at, struct jgrpNewLog *rec)
{
    char *cp = *at;
    int rc;
    if (evInts_(&cp, {&rec->userId, &rec->submitTime, &rec->delOptions}, "%s offset[%d:%d]: First 3 fields: userId submitTime delOptions"))
        return ZUKE_EVENT_FORMAT;
    if ((rc = evHeapStr_(&cp, &rec->groupSpec, "groupSpec", EV_AFTER_QUOTE)) ||
        (rc = evHeapStr_(&cp, &rec->descSpec, "descSpec", EV_AFTER_QUOTE)) ||
        (rc = evFixedStr_(&cp, rec->userName, sizeof(rec->userName), "userName", 1)) ||
        (rc = evHeapStr_(&cp, &rec->depCond, "depCond", EV_AFTER_QUOTE)) ||
        (rc = evHeapStr_(&cp, &rec->timeEvent, "timeEvent", EV_AFTER_QUOTE)))
        return rc;
    if (evAbove_(3.1)) {
        if (evInts_(&cp, {&rec->fromVantle}, "%s offset[%d:%d]: fromVantle"))
            return ZUKE_EVENT_FORMAT;
    }
    if (evAtLeast_(4.0)) {
        if (evInts_(&cp, {&rec->delOptions2}, "%s offset[%d:%d]: delOptions2"))
            return ZUKE_EVENT_FORMAT;
    }
    if (evAtLeast_(7.0))
        rc = evHeapStr_(&cp, &rec->sla, "sla", EV_AFTER_QUOTE);
    else if ((rec->sla = evStrdup_("")) == NULL)
        rc = ZUKE_NO_MEM;
    if (rc != 0)
        return rc;
    rec->maxJLimit = NO_JOB_LIMIT;
    if (evAbove_(7.01)) {
        if (evInts_(&cp, {&rec->maxJLimit}, "%s offset[%d:%d]: maxJLimit"))
            return ZUKE_EVENT_FORMAT;
    }
    rec->groupFlag = 1;
    if (evAbove_(7.02)) {
        // This field has no text of its own in the reason.
        const char *at = cp;
        long long v;
        if (!evTakeNum_(&at, &v))
            return ZUKE_EVENT_FORMAT;
        rec->groupFlag = (int)v;
        evAdvance_(&cp, (int)(at - cp) + 1);
    }
    *at = cp;
    return 0;
}

int readJgrpNew(char *line, struct jgrpNewLog *rec)
{
    char *cp = line;
    return readJgrpFields(&cp, rec);
}

int readJgrpMod(char *line, struct jgrpNewLog *rec)
{
    char *cp = line;
    int rc = readJgrpFields(&cp, rec);
    rec->new_owner_id = 0;
    rec->new_owner_name[0] = '\0';
    if (rc != 0 || !evAtLeast_(10.1) || !(rec->delOptions & NEW_OWNER))
        return rc;
    const char *at = cp;
    long long v;
    if (!evTakeNum_(&at, &v))
        return ZUKE_EVENT_FORMAT;
    rec->new_owner_id = (int)v;
    evAdvance_(&cp, (int)(at - cp) + 1);
    return evFixedStr_(&cp, rec->new_owner_name, sizeof(rec->new_owner_name), "new_owner_name", 0);
}

static int writeJgrpFields(evOut_ *fp, struct jgrpNewLog *rec)
{
    int rc;
    if ((rc = evPutf_(fp, " %d %d %d", rec->userId, rec->submitTime, rec->delOptions)) ||
        (rc = evPutStr_(fp, rec->groupSpec)) || (rc = evPutStr_(fp, rec->descSpec)) ||
        (rc = evPutStr_(fp, rec->userName)) || (rc = evPutStr_(fp, rec->depCond)) ||
        (rc = evPutStr_(fp, rec->timeEvent)) || (rc = evPutf_(fp, " %d %d", rec->fromVantle, rec->delOptions2)) ||
        (rc = evPutStr_(fp, rec->sla)))
        return rc;
    return evPutf_(fp, " %d %d", rec->maxJLimit, rec->groupFlag);
}

int writeJgrpNew(evOut_ *fp, struct jgrpNewLog *rec)
{
    int rc = writeJgrpFields(fp, rec);
    return rc != 0 ? rc : evPutf_(fp, "\n");
}

// The number before the new owner's name goes out whatever the options;
// a reader takes the two only when the options announce a new owner.
int writeJgrpMod(evOut_ *fp, struct jgrpNewLog *rec)
{
    int rc;
    if ((rc = writeJgrpFields(fp, rec)) || (rc = evPutf_(fp, " %d", rec->new_owner_id)) ||
        (rc = evPutStr_(fp, rec->new_owner_name)))
        return rc;
    return evPutf_(fp, "\n");
}

void freeJgrpNewLog(struct jgrpNewLog *rec)
{
    freeStr_(&rec->depCond);
    freeStr_(&rec->timeEvent);
    freeStr_(&rec->groupSpec);
    freeStr_(&rec->descSpec);
    freeStr_(&rec->sla);
}

int cpJobGroupNewEvent(struct jgrpNewLog *dst, const struct jgrpNewLog *src)
{
    *dst = *src;
    dst->depCond = dst->timeEvent = dst->groupSpec = dst->descSpec = dst->sla = NULL;
    int rc;
    if ((rc = evCopyStr_(&dst->depCond, src->depCond)) || (rc = evCopyStr_(&dst->timeEvent, src->timeEvent)) ||
        (rc = evCopyStr_(&dst->groupSpec, src->groupSpec)) || (rc = evCopyStr_(&dst->descSpec, src->descSpec)))
        return rc;
    return evCopyStr_(&dst->sla, src->sla);
}

int readJgrpCtrl(char *line, struct jgrpCtrlLog *rec)
{
    char *cp = line;
    int rc;
    if (evInts_(&cp, {&rec->userId, &rec->options, &rec->ctrlOp}, "%s offset[%d:%d]: First 3 fields: userId options ctrlOp"))
        return ZUKE_EVENT_FORMAT;
    if ((rc = evHeapStr_(&cp, &rec->groupSpec, "groupSpec", EV_AFTER_QUOTE)))
        return rc;
    return evFixedStr_(&cp, rec->userName, sizeof(rec->userName), "userName", 1);
}

int writeJgrpCtrl(evOut_ *fp, struct jgrpCtrlLog *rec)
{
    int rc;
    if ((rc = evPutf_(fp, " %d %d %d", rec->userId, rec->options, rec->ctrlOp)) ||
        (rc = evPutStr_(fp, rec->groupSpec)) || (rc = evPutStr_(fp, rec->userName)))
        return rc;
    return evPutf_(fp, "\n");
}

void freeJgrpCtrlLog(struct jgrpCtrlLog *rec)
{
    freeStr_(&rec->groupSpec);
}

int cpJobGroupCtrlEvent(struct jgrpCtrlLog *dst, const struct jgrpCtrlLog *src)
{
    *dst = *src;
    return evCopyStr_(&dst->groupSpec, src->groupSpec);
}

int readJgrpStatus(char *line, struct jgrpStatusLog *rec)
{
    char *cp = line;
    int rc = evHeapStr_(&cp, &rec->groupSpec, "groupSpec", EV_AFTER_QUOTE);
    if (rc != 0)
        return rc;
    return evInts_(&cp, {&rec->status, &rec->oldStatus}, "%s offset[%d:%d]: status oldStatus");
}

int writeJgrpStatus(evOut_ *fp, struct jgrpStatusLog *rec)
{
    int rc = evPutStr_(fp, rec->groupSpec);
    return rc != 0 ? rc : evPutf_(fp, " %d %d\n", rec->status, rec->oldStatus);
}

void freeJgrpStatusLog(struct jgrpStatusLog *rec)
{
    freeStr_(&rec->groupSpec);
}

int cpJobGroupStatusEvent(struct jgrpStatusLog *dst, const struct jgrpStatusLog *src)
{
    *dst = *src;
    return evCopyStr_(&dst->groupSpec, src->groupSpec);
}

/* ---- LOG_SWITCH ---------------------------------------------------------- */

// The blank after the number is part of the line.
int writeLogSwitch(evOut_ *fp, struct logSwitchLog *rec)
{
    return evPutf_(fp, " %d \n", rec->lastJobId);
}

/* ---- EVENT_ADRSV_FINISH -------------------------------------------------- */

int readRsvFinish(char *line, struct rsvFinishLog *rec)
{
    if (line == NULL || rec == NULL)
        return ZUKE_SYS_CALL;
    char *cp = line;
    int rc;
    if (evInts_(&cp, {&rec->rsvReqTime, &rec->options, &rec->uid}, "%s offset[%d:%d]: First 3 fields: rsvReqTime options uid"))
        return ZUKE_EVENT_FORMAT;
    if ((rc = evHeapStr_(&cp, &rec->rsvId, "rsvId", EV_AFTER_QUOTE)) ||
        (rc = evHeapStr_(&cp, &rec->name, "name", EV_AFTER_QUOTE)) ||
        (rc = evHeapStr_(&cp, &rec->timeWindow, "timeWindow", EV_AFTER_QUOTE)) ||
        (rc = evHeapStr_(&cp, &rec->creator, "creator", EV_AFTER_QUOTE)))
        return rc;
    static const char counts[] = "%s offset[%d:%d]: duration numReses";
    char *group = cp;
    if (evInts_(&cp, {&rec->duration, &rec->numReses}, counts))
        return ZUKE_EVENT_FORMAT;
    if (rec->numReses > 0) {
        // Each entry takes at least four characters of the line.
        if ((size_t)rec->numReses > strlen(cp)) {
            rec->numReses = 0;
            evMessage_(counts, p0 != NULL ? (int)(group - p0) + 1 : 1, 3);
            return ZUKE_EVENT_FORMAT;
        }
        rec->alloc = (struct rsvAllocEntry *)evCalloc_((size_t)rec->numReses, sizeof(*rec->alloc));
        if (rec->alloc == NULL) {
            rec->numReses = 0;
            return ZUKE_EVENT_FORMAT;
        }
    }
    for (int i = 0; i < rec->numReses; i++) {
        if ((rc = evHeapStr_(&cp, &rec->alloc[i].resName, "resName", EV_AFTER_QUOTE)))
            return rc;
        if (evInts_(&cp, {&rec->alloc[i].count}, "%s offset[%d:%d]: alloc[%d].count", i))
            return ZUKE_EVENT_FORMAT;
    }
    if (evAtLeast_(9.13)) {
        if ((rc = evHeapStr_(&cp, &rec->rsvUnit, "rsvUnit", EV_AFTER_QUOTE)))
            return rc;
        return evHeapStr_(&cp, &rec->users, "users", EV_AFTER_QUOTE);
    }
    if ((rec->rsvUnit = evStrdup_("")) == NULL || (rec->users = evStrdup_(rec->name)) == NULL)
        return ZUKE_NO_MEM;
    return 0;
}

int writeRsvFinish(evOut_ *fp, struct rsvFinishLog *rec)
{
    if (fp == NULL || rec == NULL)
        return ZUKE_SYS_CALL;
    int rc;
    if ((rc = evPutf_(fp, " %d %d %d", rec->rsvReqTime, rec->options, rec->uid)) ||
        (rc = evPutStr_(fp, rec->rsvId)) || (rc = evPutStr_(fp, rec->name)) ||
        (rc = evPutStr_(fp, rec->timeWindow)) || (rc = evPutStr_(fp, rec->creator)) ||
        (rc = evPutf_(fp, " %d %d", rec->duration, rec->numReses)))
        return rc;
    if (rec->numReses > 0 && rec->alloc == NULL)
        return ZUKE_SYS_CALL;
    for (int i = 0; i < rec->numReses; i++)
        if ((rc = evPutStr_(fp, rec->alloc[i].resName)) || (rc = evPutf_(fp, " %d", rec->alloc[i].count)))
            return rc;
    if ((rc = evPutStr_(fp, rec->rsvUnit)) || (rc = evPutStr_(fp, rec->users)))
        return rc;
    return evPutf_(fp, "\n");
}

void freeRsvFinishLog(struct rsvFinishLog *rec)
{
    if (rec->alloc != NULL) {
        for (int i = 0; i < rec->numReses; i++)
            free(rec->alloc[i].resName);
        free(rec->alloc);
        rec->alloc = NULL;
    }
    freeStr_(&rec->rsvId);
    freeStr_(&rec->name);
    freeStr_(&rec->timeWindow);
    freeStr_(&rec->creator);
    freeStr_(&rec->rsvUnit);
    freeStr_(&rec->users);
}

struct eventRec *zuk_dupRsvEventRec(const struct eventRec *src)
{
    if (src == NULL)
        return NULL;
    struct eventRec *dst = (struct eventRec *)calloc(1, sizeof(*dst));
    if (dst == NULL)
        return NULL;
    memcpy(dst->version, src->version, sizeof(dst->version));
    dst->type = src->type;
    dst->eventTime = src->eventTime;
    const struct rsvFinishLog *from = &src->typeData.rsvFinishLog;
    struct rsvFinishLog *to = &dst->typeData.rsvFinishLog;
    to->rsvReqTime = from->rsvReqTime;
    to->options = from->options;
    to->uid = from->uid;
    to->numReses = from->numReses;
    to->duration = from->duration;
    bool ok = true;
    if (from->numReses > 0) {
        to->alloc = (struct rsvAllocEntry *)calloc((size_t)from->numReses, sizeof(*to->alloc));
        ok = to->alloc != NULL;
        for (int i = 0; ok && i < from->numReses; i++) {
            to->alloc[i].count = from->alloc != NULL ? from->alloc[i].count : 0;
            to->alloc[i].resName = putstr_(from->alloc != NULL ? from->alloc[i].resName : NULL);
            ok = to->alloc[i].resName != NULL;
        }
    }
    // NULL strings of the source become empty ones.
    ok = ok && (to->rsvId = putstr_(from->rsvId)) != NULL && (to->name = putstr_(from->name)) != NULL &&
         (to->timeWindow = putstr_(from->timeWindow)) != NULL && (to->creator = putstr_(from->creator)) != NULL &&
         (to->rsvUnit = putstr_(from->rsvUnit)) != NULL && (to->users = putstr_(from->users)) != NULL;
    if (!ok) {
        freeRsvFinishLog(to);
        free(dst);
        return NULL;
    }
    return dst;
}

void zuk_freeRsvEventRec(struct eventRec *rec)
{
    if (rec == NULL || rec->type != EVENT_ADRSV_FINISH)
        return;
    freeRsvFinishLog(&rec->typeData.rsvFinishLog);
    free(rec);
}

// The stream forms: the fields made in a line buffer of the call's own.
int writeCalendar(FILE *fp, struct calendarLog *rec)
{
    return evStreamForm_(fp, writeCalendar, rec);
}

int writeJgrpNew(FILE *fp, struct jgrpNewLog *rec)
{
    return evStreamForm_(fp, writeJgrpNew, rec);
}

int writeJgrpMod(FILE *fp, struct jgrpNewLog *rec)
{
    return evStreamForm_(fp, writeJgrpMod, rec);
}

int writeJgrpCtrl(FILE *fp, struct jgrpCtrlLog *rec)
{
    return evStreamForm_(fp, writeJgrpCtrl, rec);
}

int writeJgrpStatus(FILE *fp, struct jgrpStatusLog *rec)
{
    return evStreamForm_(fp, writeJgrpStatus, rec);
}

int writeLogSwitch(FILE *fp, struct logSwitchLog *rec)
{
    return evStreamForm_(fp, writeLogSwitch, rec);
}

int writeRsvFinish(FILE *fp, struct rsvFinishLog *rec)
{
    return evStreamForm_(fp, writeRsvFinish, rec);
}
