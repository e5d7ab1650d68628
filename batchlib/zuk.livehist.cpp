// The result set of the editing engine: one entry per request batch that the
// hosting daemon recorded, with one result per request handed in (object,
// keys with their values after the change, the file rewritten). A batch that
// ends passes its entry to the daemon's history function and is released.
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <syslog.h>

#include "lib.liveedit.h"
#include "zuk.liveengine.h"

listHeader *LiC_Psis_ResultSet = NULL;
struct zorAuth *LiC_callerAuth = NULL;
int LiC_Psis_effectiveTime = 0;
char LiC_Psis_logVersion[LIC_HIST_VERSION_LEN + 1] = "";

namespace {

// Whether the cursor of LiC_getEntFromResultSet moves on at its next call.
bool advanceCursor = false;

bool listingOn()
{
    return (logclass & (LC_EXEC | LC_TRACE)) != 0;
}

const char *orNull(const char *s)
{
    return s != NULL ? s : "NULL";
}

void destroyEntry(listEntry *e)
{
    LiC_freeResultSetEnt((resultSetEnt *)e);
}

int outcomeOf(const resultSetEnt *entry)
{
    return LiC_getSarvelDoneFlags(entry);
}

// Hands one entry to the history function; false when it could not write.
bool passEntry(resultSetEnt *entry)
{
    if (LiC_Psis_logHistRec == NULL)
        return true;
    int rc = LiC_Psis_logHistRec(entry->request, entry->caller, entry->effectiveTime, LiC_Psis_logVersion,
                                 entry->results, entry->numResults, outcomeOf(entry));
    if (rc < 0) {
        LiC_setHistFailed(LIC_HIST_WRITE_FAILED);
        return false;
    }
    return true;
}

// keyValues of one result; NULL when memory ran out.
char *keyValuesOf(const struct liveConfRequest *req, const struct keymap *keyList)
{
    char *text = strdup("");
    if (text == NULL)
        return NULL;
    for (int i = 0; keyList != NULL && keyList[i].key != NULL; i++) {
        const char *key = keyList[i].key;
        if (keyList[i].value == NULL)
            continue;
        if (req->actions != LIC_ACT_CREATE && LiC_isNameKey(key))
            continue;
        int rc;
        if (req->actions == LIC_ACT_CREATE && req->object_type == LIC_OBJ_HOST2) {
            rc = LiC_setKeyValues(&text, key, keyList[i].value[0] != '\0' ? keyList[i].value : "-");
        } else {
            char *now = LiC_queryItemAttrValue4Hist(req->object_type, req->identity, key);
            rc = LiC_setKeyValues(&text, key, now != NULL ? now : "-");
            free(now);
        }
        if (rc != 0) {
            free(text);
            return NULL;
        }
    }
    return text;
}

} // namespace

// ---- Request-wide values -------------------------------------------------------

int LiC_setCaller(struct zorAuth *auth)
{
    if (auth == NULL)
        return -1;
    LiC_callerAuth = auth;
    return 0;
}

struct zorAuth *LiC_getPsisCaller(void)
{
    return LiC_callerAuth;
}

int LiC_setEffectiveTime(int t)
{
    LiC_Psis_effectiveTime = t;
    return 0;
}

int LiC_getPsisEffectiveTime(void)
{
    return LiC_Psis_effectiveTime;
}

// A version longer than the history record's field is cut to it.
int LiC_setHistVersion(const char *version)
{
    snprintf(LiC_Psis_logVersion, sizeof(LiC_Psis_logVersion), "%s", version != NULL ? version : "");
    return 0;
}

// ---- The result set -------------------------------------------------------------

int LiC_createResultList(const char *name)
{
    if (LiC_Psis_ResultSet != NULL) {
        listDestroy(LiC_Psis_ResultSet, destroyEntry);
        LiC_Psis_ResultSet = NULL;
    }
    advanceCursor = false;
    LiC_Psis_ResultSet = listCreate(name);
    if (LiC_Psis_ResultSet == NULL) {
        liveAllocFailed_("LiC_createResultList", "listCreate");
        return -1;
    }
    return 0;
}

resultSetEnt *LiC_recordReq(struct liveConfRequest *req)
{
    static const char fn[] = "LiC_recordReq";
    if (LiC_Psis_ResultSet == NULL || req == NULL)
        return NULL;
    resultSetEnt *entry = (resultSetEnt *)calloc(1, sizeof(*entry));
    if (entry == NULL || (entry->request = LiC_copyLiveConfReq(req)) == NULL) {
        free(entry);
        liveAllocFailed_(fn, "calloc");
        return NULL;
    }
    LiC_lockResultSetMutex();
    listInsertEntryAtBack(LiC_Psis_ResultSet, (listEntry *)entry);
    LiC_unlockResultSetMutex();
    if (listingOn())
        dumpLiCPsis_ResultSet(fn);
    return entry;
}

int LiC_setKeyValues(char **text, const char *key, const char *value)
{
    static const char fn[] = "LiC_setKeyValues";
    if (text == NULL || key == NULL || value == NULL)
        return -1;
    size_t pair = strlen(key) + 1 + strlen(value);
    if (*text == NULL || (*text)[0] == '\0') {
        char *t = (char *)calloc(pair + 1, 1);
        if (t == NULL) {
            liveAllocFailed_(fn, "calloc");
            return -1;
        }
        snprintf(t, pair + 1, "%s=%s", key, value);
        free(*text);
        *text = t;
        return 0;
    }
    size_t used = strlen(*text);
    char *t = (char *)realloc(*text, used + 2 + pair + 1);
    if (t == NULL) {
        liveAllocFailed_(fn, "realloc");
        return -1;
    }
    snprintf(t + used, 2 + pair + 1, "; %s=%s", key, value);
    *text = t;
    return 0;
}

int LiC_isBadCharInValue4Hist(int c)
{
    return isspace((unsigned char)c) ? 1 : 0;
}

char *LiC_queryItemAttrValue4Hist(int objectType, const char *identity, const char *key)
{
    char *value = LiC_queryItemAttrValue(objectType, identity, key);
    if (value == NULL)
        return NULL;
    // A value continued over several lines is recorded on one line: every
    // backslash before white space goes, with the white space after it.
    char *out = value;
    for (const char *p = value; *p != '\0';) {
        if (p[0] == '\\' && p[1] != '\0' && LiC_isBadCharInValue4Hist(p[1])) {
            p++;
            while (*p != '\0' && LiC_isBadCharInValue4Hist(*p))
                p++;
            continue;
        }
        *out++ = *p++;
    }
    *out = '\0';
    return value;
}

int LiC_collectResults(resultSetEnt *entry, struct liveConfRequest *req, struct keymap *keyList,
                       int effectiveTime, const char *callerName)
{
    static const char fn[] = "LiC_collectResults";
    if (listingOn())
        dumpLiCPsis_ResultSet("Before LiC_collectResults");
    if (entry == NULL && LiC_Psis_ResultSet != NULL) {
        LiC_lockResultSetMutex();
        entry = (resultSetEnt *)listGetFrontEntry(LiC_Psis_ResultSet);
        LiC_unlockResultSetMutex();
    }
    if (entry == NULL || req == NULL)
        return -1;
    struct liveConfResult *grown =
        (struct liveConfResult *)realloc(entry->results, ((size_t)entry->numResults + 1) * sizeof(*grown));
    if (grown == NULL) {
        liveAllocFailed_(fn, "realloc");
        return -1;
    }
    entry->results = grown;
    // The result counts only once it is whole, so the history function
    // never sees a half-made one.
    struct liveConfResult *r = &entry->results[entry->numResults];
    memset(r, 0, sizeof(*r));
    r->object_type = req->object_type;
    r->actions = req->actions == LIC_ACT_ADDMEMBER || req->actions == LIC_ACT_RMMEMBER ? LIC_ACT_UPDATE
                                                                                      : req->actions;
    r->identity = strdup(req->identity != NULL ? req->identity : "");
    r->keyValues = r->identity != NULL ? keyValuesOf(req, keyList) : NULL;
    if (r->keyValues == NULL) {
        LiC_clearResult(r);
        liveAllocFailed_(fn, "calloc");
        return -1;
    }
    operationEntry *op = LiC_getObjectConf(req->object_type);
    if (op == NULL) {
        LiC_clearResult(r);
        entry->flags |= LIC_RS_FAILED;
        liveAllocFailed_(fn, "LiC_getObjectConf");
        LiC_setPersistFail(LIC_PF_INTERNAL, NULL);
        return -1;
    }
    r->impactedFile = strdup(op->fileName != NULL ? op->fileName : "");
    if (r->impactedFile == NULL) {
        LiC_clearResult(r);
        liveAllocFailed_(fn, "calloc");
        return -1;
    }
    entry->numResults++;
    if (effectiveTime > entry->effectiveTime)
        entry->effectiveTime = effectiveTime;
    if (callerName != NULL && (entry->caller == NULL || entry->caller[0] == '\0')) {
        char *c = strdup(callerName);
        if (c != NULL) {
            free(entry->caller);
            entry->caller = c;
        }
    }
    if (listingOn())
        dumpLiCPsis_ResultSet("After LiC_collectResults");
    return 0;
}

void LiC_setSarvelDoneFlags(resultSetEnt *entry, int mode)
{
    if (entry == NULL)
        return;
    if (mode == LIC_MODE_DONE_FAIL || mode == LIC_MODE_CLOSE_FAIL)
        entry->flags |= LIC_RS_DONE_FAIL;
    else if (mode == LIC_MODE_DONE_OK || mode == LIC_MODE_CLOSE_OK)
        entry->flags |= LIC_RS_DONE_OK;
}

int LiC_getSarvelDoneFlags(const resultSetEnt *entry)
{
    if (entry == NULL)
        return -1;
    if (entry->flags & LIC_RS_DONE_FAIL)
        return 2;
    if (entry->flags & LIC_RS_DONE_OK)
        return 1;
    return -1;
}

int LiC_logHistroy(int all)
{
    if (LiC_Psis_ResultSet != NULL && !all) {
        resultSetEnt *front = (resultSetEnt *)listGetFrontEntry(LiC_Psis_ResultSet);
        if (front != NULL) {
            passEntry(front);
            LiC_rmReqFromResultSet(front);
        }
    } else if (LiC_Psis_ResultSet != NULL) {
        listEntry *head = (listEntry *)LiC_Psis_ResultSet;
        for (listEntry *e = head->forw; e != head;) {
            resultSetEnt *entry = (resultSetEnt *)e;
            listEntry *next = e->forw;
            if (entry->flags == 0 && LiC_Psis_persistFailFlag == LIC_PF_NONE) {
                e = next;
                continue;
            }
            if ((entry->flags & (LIC_RS_DONE_OK | LIC_RS_DONE_FAIL)) && !passEntry(entry))
                break;
            LiC_rmReqFromResultSet(entry);
            e = next;
        }
    }
    return LiC_checkHistFailed() == LIC_HIST_OK ? 0 : -1;
}

resultSetEnt *LiC_getEntFromResultSet(resultSetEnt *entry, const int *reqMode)
{
    if (LiC_Psis_ResultSet == NULL)
        return NULL;
    LiC_lockResultSetMutex();
    resultSetEnt *got;
    if (entry == NULL) {
        got = (resultSetEnt *)listGetFrontEntry(LiC_Psis_ResultSet);
        advanceCursor = false;
    } else if (!advanceCursor) {
        got = entry;
    } else {
        got = entry->forw != (resultSetEnt *)LiC_Psis_ResultSet ? entry->forw : NULL;
        advanceCursor = false;
    }
    if (reqMode != NULL && (*reqMode == LIC_MODE_DONE_OK || *reqMode == LIC_MODE_DONE_FAIL ||
                            *reqMode == LIC_MODE_CLOSE_OK || *reqMode == LIC_MODE_CLOSE_FAIL)) {
        advanceCursor = true;
        LiC_setSarvelDoneFlags(got, *reqMode);
    }
    LiC_unlockResultSetMutex();
    return got;
}

void LiC_rmReqFromResultSet(resultSetEnt *entry)
{
    if (entry == NULL || LiC_Psis_ResultSet == NULL)
        return;
    LiC_lockResultSetMutex();
    listRemoveEntry(LiC_Psis_ResultSet, (listEntry *)entry);
    LiC_unlockResultSetMutex();
    LiC_freeResultSetEnt(entry);
}

void LiC_rmLastReqFromResultSet(void)
{
    if (LiC_Psis_ResultSet == NULL)
        return;
    LiC_lockResultSetMutex();
    resultSetEnt *last = (resultSetEnt *)listGetBackEntry(LiC_Psis_ResultSet);
    if (last != NULL)
        listRemoveEntry(LiC_Psis_ResultSet, (listEntry *)last);
    LiC_unlockResultSetMutex();
    LiC_freeResultSetEnt(last);
}

void LiC_setResultEntFail(resultSetEnt *entry, int count, resultSetEnt **array)
{
    if (entry != NULL)
        entry->flags |= LIC_RS_FAILED;
    for (int i = 0; array != NULL && i < count; i++) {
        if (array[i] != NULL)
            array[i]->flags |= LIC_RS_FAILED;
    }
}

void LiC_clearResult(struct liveConfResult *result)
{
    if (result == NULL)
        return;
    free(result->identity);
    free(result->keyValues);
    free(result->impactedFile);
    result->identity = result->keyValues = result->impactedFile = NULL;
}

void LiC_freeResultSetEnt(resultSetEnt *entry)
{
    if (entry == NULL)
        return;
    LiC_freeLiveConfReq(entry->request);
    for (int i = 0; entry->results != NULL && i < entry->numResults; i++)
        LiC_clearResult(&entry->results[i]);
    free(entry->results);
    free(entry->caller);
    free(entry);
}

void dumpLiCPsis_ResultSet(const char *label)
{
    static const char fn[] = "dumpLiCPsis_ResultSet";
    const char *by = label != NULL ? label : fn;
    zo_syslog(LOG_DEBUG3, "%s by %s: Begin ...", fn, by);
    if (LiC_Psis_ResultSet == NULL || listGetFrontEntry(LiC_Psis_ResultSet) == NULL) {
        zo_syslog(LOG_DEBUG3, "%s: LiC_Psis_ResultSet is empty", fn);
    } else {
        int i = 0;
        listEntry *head = (listEntry *)LiC_Psis_ResultSet;
        for (listEntry *e = head->forw; e != head; e = e->forw, i++) {
            const resultSetEnt *entry = (const resultSetEnt *)e;
            const struct liveConfRequest *q = entry->request;
            zo_syslog(LOG_DEBUG3,
                      "i=%d caller=%s action=%d identity=%s obj_type=%d key_value=%s comments=%s numResul=%d", i,
                      orNull(entry->caller), q != NULL ? q->actions : -1, orNull(q != NULL ? q->identity : NULL),
                      q != NULL ? q->object_type : -1, orNull(q != NULL ? q->key_value : NULL),
                      orNull(q != NULL ? q->comments : NULL), entry->numResults);
            for (int j = 0; j < entry->numResults; j++) {
                const struct liveConfResult *r = &entry->results[j];
                zo_syslog(LOG_DEBUG3, "result[%d] object=%d identify=%s action=%d keyvalues=%s impactedFile=%s", j,
                          r->object_type, orNull(r->identity), r->actions, orNull(r->keyValues),
                          orNull(r->impactedFile));
            }
        }
    }
    zo_syslog(LOG_DEBUG3, "%s by %s: End ...", fn, by);
}
