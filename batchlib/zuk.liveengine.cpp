// Handling one live-reconfiguration request inside the hosting daemon: the
// edit on the line model, the working copy, the result of the request and,
// with a final mode, the batch's change-history record. A request whose
// object name or values could add lines to the files is refused unedited.
#include <ctype.h>
#include <stdio.h>
#include <string.h>
#include <syslog.h>

#include "lib.liveedit.h"
#include "zuk.liveengine.h"

LiC_logHistFn LiC_Psis_logHistRec = NULL;

namespace {

bool editsFiles(int mode)
{
    return mode != LIC_MODE_RECORD && mode != LIC_MODE_CLOSE_OK && mode != LIC_MODE_CLOSE_FAIL;
}

bool isFinal(int mode)
{
    return mode == LIC_MODE_DONE_OK || mode == LIC_MODE_DONE_FAIL || mode == LIC_MODE_CLOSE_OK ||
           mode == LIC_MODE_CLOSE_FAIL;
}

// The client's checks are not trusted: an object name must be one word of
// printable characters, and no value may hold a control character but tab,
// or a line feed would add lines or sections to the file.
bool isSafeRequest(const struct keymap *keyList, const struct liveConfRequest *req)
{
    const char *id = req->identity;
    if (id == NULL || id[0] == '\0' || strcmp(id, "-") == 0)
        return false;
    for (const unsigned char *p = (const unsigned char *)id; *p != '\0'; p++) {
        if (isspace(*p) || iscntrl(*p))
            return false;
    }
    for (int i = 0; keyList != NULL && keyList[i].key != NULL; i++) {
        for (const unsigned char *p = (const unsigned char *)keyList[i].value; p != NULL && *p != '\0'; p++) {
            if (iscntrl(*p) && *p != '\t')
                return false;
        }
    }
    return true;
}

} // namespace

int LiC_registerLogHistFunc(LiC_logHistFn fn)
{
    if (fn == NULL)
        return -1;
    LiC_Psis_logHistRec = fn;
    return 0;
}

int LiC_liveUpdate(struct keymap *keyList, struct liveConfRequest *req, char createFlag)
{
    forceCreateFlag = 0;
    if (req == NULL)
        return -1;
    switch (req->actions) {
    case LIC_ACT_ADDMEMBER:
        return LiC_addMember(keyList, req);
    case LIC_ACT_RMMEMBER:
        return LiC_rmMember(keyList, req);
    case LIC_ACT_UPDATE:
        return LiC_update(keyList, req);
    case LIC_ACT_CREATE:
        return LiC_create(keyList, req, createFlag);
    case LIC_ACT_DELETE:
        return LiC_delete(keyList, req);
    case LIC_ACT_SET: {
        forceCreateFlag = 1;
        needCreateFlag = 0;
        int rc = LiC_update(keyList, req);
        if (rc != 0 && needCreateFlag)
            rc = LiC_create(keyList, req, createFlag);
        return rc;
    }
    default:
        return -1;
    }
}

int LiC_confMappingReq(struct keymap *keyList, void *, struct liveConfRequest *req, char createFlag, int mode)
{
    static const char fn[] = "LiC_confMappingReq";
    if (!LiC_Psis_enablePersist)
        return 0;
    if (req == NULL)
        return -1;
    int result = 0;
    if (editsFiles(mode)) {
        bool edited = false;
        if (!isSafeRequest(keyList, req)) {
            zo_syslog(LOG_WARNING, "%s: refused request with an object name or value the files cannot hold. "
                      "actions<%d>, object_type<%d>", fn, req->actions, req->object_type);
        } else if (LiC_liveUpdate(keyList, req, createFlag) != 0) {
            LiC_setPersistFail(LIC_PF_INTERNAL, NULL);
            zo_syslog(LOG_WARNING,
                      "%s: Failed to handle request. actions<%d>, object_type<%d>, identity<%s>, key_value<%s>", fn,
                      req->actions, req->object_type, req->identity != NULL ? req->identity : "",
                      req->key_value != NULL ? req->key_value : "");
        } else {
            edited = true;
        }
        if (!edited) {
            mode = LIC_MODE_DONE_FAIL;
            result = -1;
        }
        operationEntry *op = LiC_getObjectConf(req->object_type);
        if (op == NULL) {
            zo_syslog(LOG_ERR, "%s: %s() failed.", fn, "LiC_getObjectConf");
            LiC_setPersistFail(LIC_PF_INTERNAL, NULL);
            mode = LIC_MODE_DONE_FAIL;
            result = -1;
        } else if (edited && LiC_dumpWorkingFile(op) != 0) {
            const char *name = op->fileName != NULL ? op->fileName : "";
            if (LiC_Psis_confWorkingDir != NULL)
                zo_syslog(LOG_ERR, "%s: dump file failed. file name:<%s/%s>", fn, LiC_Psis_confWorkingDir, name);
            else
                zo_syslog(LOG_ERR, "%s: dump file failed. file name:<%s>", fn, name);
            mode = LIC_MODE_DONE_FAIL;
            result = -1;
        }
    }

    resultSetEnt *front = (resultSetEnt *)listGetFrontEntry(LiC_Psis_ResultSet);
    if (mode != LIC_MODE_CLOSE_OK && mode != LIC_MODE_CLOSE_FAIL && mode != LIC_MODE_EDIT_ONLY && front != NULL) {
        struct zorAuth *caller = LiC_getPsisCaller();
        LiC_collectResults(front, req, keyList, LiC_getPsisEffectiveTime(), caller != NULL ? caller->userName : NULL);
    }
    if (isFinal(mode)) {
        if (front != NULL)
            LiC_setSarvelDoneFlags(front, mode);
        if (LiC_logHistroy(0) != 0 || result != 0)
            return -1;
    }
    return result;
}
