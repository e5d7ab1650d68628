// Set-up and release of the live reconfiguration engine, the functions its
// host registers, and the persistence failure state that decides whether the
// engine may still edit: the first disabling failure stays until a check
// passes or the model is released.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <syslog.h>
#include <unistd.h>

#include "lib.liveconfinit.h"
#include "lib.liveedit.h"
#include "lib.table.h"

int LiC_Psis_logHistFailed = LIC_HIST_OK;

namespace {

const char *const errMsgs[] = {
    "",
    "Live reconfiguration disabled because of internal persistence failure.",
    "Live reconfiguration disabled because ZOR_LIVE_CONFDIR parameter is not defined in zor.conf.",
    "Live reconfiguration disabled because ZOR_LIVE_CONFDIR directory does not exist.",
    "Live reconfiguration cannot access",
    "Live reconfiguration disabled due to error writing configuration file",
    "",
    "Live reconfiguration cannot create",
    "Live reconfiguration disabled due to manual change in configuration file",
    "Live reconfiguration disabled by incomplete operation.",
    "Live reconfiguration disabled by primary ZOR administrator",
    "Live reconfiguration disabled because request was made to reorder user group, but zuk.users "
    "contains time-based configuration.",
    "Live reconfiguration disabled because request was made to reorder host group, but zuk.hosts "
    "contains time-based configuration.",
};
constexpr int numCodes = (int)(sizeof(errMsgs) / sizeof(errMsgs[0]));

// Action texts by code, for the roles vorn and kvd.
struct actionRow {
    const char *vorn;
    const char *kvd;
};
const actionRow restartAct = {"You must run gurmesh vornrestart or gurmesh reconfig to use sarvel.",
                              "You must run dorvik kvdrestart or dorvik reconfig to use sarvel."};
const actionRow confdirAct = {
    "You must configure ZOR_LIVE_CONFDIR and run gurmesh vornrestart or gurmesh reconfig to use sarvel.",
    "You must configure ZOR_LIVE_CONFDIR, run gurmesh reconfig and dorvik kvdrestart to use sarvel."};
const actionRow accessAct = {"You must make ZOR_LIVE_CONFDIR accessible and run gurmesh vornrestart or "
                             "gurmesh reconfig to use sarvel.",
                             "You must make ZOR_LIVE_CONFDIR accessible and run dorvik kvdrestart or "
                             "dorvik reconfig to use sarvel."};
const actionRow usersAct = {"", "To complete this request, remove time-based configuration from zuk.users "
                                "and run dorvik kvdrestart or dorvik reconfig. After removing time-based "
                                "configuration, run sarvel again."};
const actionRow hostsAct = {"", "To complete this request, remove time-based configuration from zuk.hosts "
                                "and run dorvik kvdrestart or dorvik reconfig. After removing time-based "
                                "configuration, run sarvel again."};
const actionRow *const actMsgs[] = {
    NULL, &restartAct, &confdirAct, &accessAct, &accessAct, &accessAct, NULL,
    &accessAct, &restartAct, &restartAct, &restartAct, &usersAct, &hostsAct,
};

bool isDisablingCode(int code)
{
    switch (code) {
    case LIC_PF_INTERNAL: case LIC_PF_NO_CONFDIR: case LIC_PF_WRITE: case LIC_PF_MANUAL_CHANGE:
    case LIC_PF_INCOMPLETE: case LIC_PF_BY_ADMIN: case LIC_PF_TIMEBASED_UG: case LIC_PF_TIMEBASED_HG:
        return true;
    default:
        return false;
    }
}

void destroyLineListEntry(listEntry *entry)
{
    LiC_freeFileLineEntry((fileLineListEntry *)entry);
}

void destroyOperationEntry(listEntry *entry)
{
    LiC_freeOperationEntry((operationEntry *)entry);
}

// Releases the model and the control sums; the failure state is left alone.
void releaseModel()
{
    // What the reader still holds goes into its file before the files go.
    LiC_flushReader_();
    confMappingFile *map = LiC_Psis_confMappingFile;
    if (map != NULL) {
        LiC_freeItemTable();
        if (map->listOfLineList != NULL)
            listDestroy(map->listOfLineList, destroyLineListEntry);
        if (map->listOfOperationTable != NULL)
            listDestroy(map->listOfOperationTable, destroyOperationEntry);
        free(map);
        LiC_Psis_confMappingFile = NULL;
        LiC_releaseTokenPool_();
    }
    free(LiC_Psis_confWorkingDir);
    LiC_Psis_confWorkingDir = NULL;
    if (attrCmpFuncList != NULL) {
        listDestroy(attrCmpFuncList, LiC_freeAttrCmpFuncEntry);
        attrCmpFuncList = NULL;
    }
    LiC_freeConfCheckSum();
}

} // namespace

// ---- Registered host functions ----------------------------------------------

int LiC_registerChUserFunc(LiC_chUserFn toManager, LiC_chUserFn toBatch)
{
    if (toManager == NULL || toBatch == NULL)
        return -1;
    LiC_Psis_chToManagerUser = toManager;
    LiC_Psis_chToBatchUser = toBatch;
    return 0;
}

int LiC_registerwhichFileReadingFunc(LiC_whichFileFn fn)
{
    if (fn == NULL)
        return -1;
    LiC_Psis_whichFileReading = fn;
    return 0;
}

int LiC_registerGetNameFunc(LiC_getNameFn fn)
{
    if (fn == NULL)
        return -1;
    LiC_Psis_getName4LimitV = fn;
    return 0;
}

// ---- Set-up and release ----------------------------------------------------------

int LiC_confMappingInit(const char *workingDir, int threadFlag, const char *role)
{
    static const char fn[] = "LiC_confMappingInit";
    if (role != NULL && strcmp(role, "vorn") == 0)
        Lic_flagCaller = LIC_ROLE_VORN;
    else if (role != NULL && strcmp(role, "kvd") == 0)
        Lic_flagCaller = LIC_ROLE_KVD;

    // A second set-up without release would leak the first model.
    releaseModel();

    LiC_ConfCheckSum = (hTab *)calloc(1, sizeof(hTab));
    if (LiC_ConfCheckSum == NULL) {
        liveAllocFailed_(fn, "calloc");
        LiC_setPersistFail(LIC_PF_INTERNAL, NULL);
        return -1;
    }
    h_initTab_(LiC_ConfCheckSum, LIC_CONTROL_SUM_SLOTS);
    LiC_Psis_enableThread = threadFlag;

    confMappingFile *map = (confMappingFile *)calloc(1, sizeof(*map));
    if (map == NULL) {
        liveAllocFailed_(fn, "calloc");
        LiC_setPersistFail(LIC_PF_INTERNAL, NULL);
        return -1;
    }
    LiC_Psis_confMappingFile = map;
    map->listOfLineList = listCreate("listOfLineList");
    map->listOfOperationTable = listCreate("listOfOperationTable");
    if (map->listOfLineList == NULL || map->listOfOperationTable == NULL) {
        liveAllocFailed_(fn, "listCreate");
        LiC_setPersistFail(LIC_PF_INTERNAL, NULL);
        return -1;
    }
    h_initTab_(&map->itemTable, LIC_ITEM_TABLE_SLOTS);
    attrCmpFuncList = listCreate("attrCmpFunc list");
    if (attrCmpFuncList == NULL)
        return -1;

    if (workingDir == NULL || workingDir[0] == '\0') {
        LiC_setPersistFail(LIC_PF_NO_CONFDIR, NULL);
        zo_syslog(LOG_DEBUG, "%s: %s", fn, LiC_Psis_persistFailMsg);
        return -1;
    }
    int result = 0;
    if (Lic_flagCaller == LIC_ROLE_VORN)
        result = -1;
    else if (LiC_checkWorkingDir(workingDir) != 0)
        result = -1;

    LiC_Psis_confWorkingDir = strdup(workingDir);
    if (LiC_Psis_confWorkingDir == NULL) {
        liveAllocFailed_(fn, "calloc");
        LiC_setPersistFail(LIC_PF_INTERNAL, NULL);
        return -1;
    }
    LiC_Psis_newStart = 1;
    return result;
}

void LiC_confMappingFree(void)
{
    if (!LiC_Psis_enablePersist || LiC_Psis_confMappingFile == NULL)
        return;
    releaseModel();
    LiC_setPersistFail(LIC_PF_NONE, NULL);
    if (LiC_Psis_whichFileReading != NULL)
        LiC_Psis_whichFileReading(NULL);
    LiC_setHistFailed(LIC_HIST_OK);
}

int LiC_checkWorkingDir(const char *dir)
{
    static const char fn[] = "LiC_checkWorkingDir";
    if (LiC_Psis_persistCheckMode)
        return 0;
    LiC_toManager_();
    int code = LIC_PF_NONE;
    if (LiC_chkCrtAPathDir(dir) != 0)
        code = LIC_PF_CREATE;
    else if (!LiC_isDirWritable(dir))
        code = LIC_PF_ACCESS;
    if (code != LIC_PF_NONE) {
        LiC_setPersistFail(code, dir);
        zo_syslog(LOG_WARNING, "%s: %s", fn, LiC_Psis_persistFailMsg);
        LiC_toBatch_();
        return -1;
    }
    LiC_toBatch_();
    LiC_setPersistFail(LIC_PF_NONE, NULL);
    return 0;
}

// ---- Persistence state -------------------------------------------------------------

void LiC_disablePersist(void)
{
    LiC_Psis_enablePersist = 0;
    if (LiC_debugOn_())
        zo_syslog(LOG_DEBUG, "%s: persistence is disabled.", "LiC_disablePersist");
}

void LiC_enablePersist(void)
{
    LiC_Psis_enablePersist = 1;
    if (LiC_debugOn_())
        zo_syslog(LOG_DEBUG, "%s: persistence is enabled...", "LiC_enablePersist");
}

int LiC_isPersistDisabled(void)
{
    return !LiC_Psis_enablePersist || isDisablingCode(LiC_Psis_persistFailFlag);
}

int LiC_checkPersistFail(void)
{
    return LiC_Psis_persistFailFlag;
}

void LiC_setPersistFail(int code, const char *file)
{
    if (code != LIC_PF_NONE && LiC_isPersistDisabled())
        return;
    if (LiC_debugOn_())
        zo_syslog(LOG_DEBUG, "Set persist fail flag %d->%d", LiC_Psis_persistFailFlag, code);
    LiC_Psis_persistFailFlag = code;
    if (file != NULL)
        snprintf(LiC_Psis_persistFailMsg, sizeof(LiC_Psis_persistFailMsg), "%s <%s>.\n%s",
                 LiC_getPersistDefErrMsg(), file, LiC_getPersistDefActMsg());
    else
        snprintf(LiC_Psis_persistFailMsg, sizeof(LiC_Psis_persistFailMsg), "%s\n%s",
                 LiC_getPersistDefErrMsg(), LiC_getPersistDefActMsg());
}

void LiC_setPersistFailString(const char *text)
{
    snprintf(LiC_Psis_persistFailMsg, sizeof(LiC_Psis_persistFailMsg), "%s", text != NULL ? text : "");
}

const char *LiC_getPersistFailString(void)
{
    return LiC_Psis_persistFailMsg;
}

const char *LiC_getPersistDefErrMsg(void)
{
    int code = LiC_Psis_persistFailFlag;
    return code >= 0 && code < numCodes ? errMsgs[code] : "";
}

const char *LiC_getPersistDefActMsg(void)
{
    int code = LiC_Psis_persistFailFlag;
    if (code < 0 || code >= numCodes || actMsgs[code] == NULL)
        return "";
    if (Lic_flagCaller == LIC_ROLE_VORN)
        return actMsgs[code]->vorn;
    if (Lic_flagCaller == LIC_ROLE_KVD)
        return actMsgs[code]->kvd;
    return "";
}

void LiC_setPersistCheckMode(int mode)
{
    if (LiC_debugOn_())
        zo_syslog(LOG_DEBUG, "Set persist check mode %d->%d", LiC_Psis_persistCheckMode, mode);
    LiC_Psis_persistCheckMode = mode;
}

// ---- History failure flag ----------------------------------------------------------

void LiC_setHistFailed(int value)
{
    if (LiC_debugOn_())
        zo_syslog(LOG_DEBUG, "Set history fail flag %d->%d", LiC_Psis_logHistFailed, value);
    LiC_Psis_logHistFailed = value;
}

int LiC_checkHistFailed(void)
{
    return LiC_Psis_logHistFailed;
}

void LiC_checkHistFilePermission(const char *path)
{
    if (!LiC_Psis_enablePersist || path == NULL || path[0] == '\0')
        return;
    LiC_toManager_();
    if (LiC_isFileExist(path) && !LiC_isFileWritable(path))
        LiC_setHistFailed(LIC_HIST_NO_ACCESS);
    else
        LiC_setHistFailed(LIC_HIST_OK);
    LiC_toBatch_();
}

void LiC_getHistFailedString(char *buf, int size, const char *path)
{
    if (buf == NULL || size <= 0 || path == NULL)
        return;
    if (LiC_Psis_logHistFailed == LIC_HIST_WRITE_FAILED)
        snprintf(buf, (size_t)size, "%s", "Live reconfiguration disabled because of history recording failure.");
    else if (LiC_Psis_logHistFailed == LIC_HIST_NO_ACCESS)
        snprintf(buf, (size_t)size, "Live reconfiguration cannot access history file <%s>", path);
    else
        buf[0] = '\0';
}

void liveAllocFailed_(const char *label, const char *call)
{
    zo_syslog(LOG_ERR, "%s: %s() failed.", label, call);
}
