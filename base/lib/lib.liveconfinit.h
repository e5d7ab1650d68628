// Live reconfiguration engine, hosting side: set-up and release of the model,
// the host's registered functions, the persistence failure state, the
// history failure flag, the control sums of the files and the reference and
// key-list views. Internal to the libraries; the request mapping and the
// result set sit in the batch library (batchlib/zuk.liveengine.h).
#ifndef LIB_LIVECONFINIT_H
#define LIB_LIVECONFINIT_H

#include "lib.liveconf.h"

/* Persistence failure codes. */
enum {
    LIC_PF_NONE = 0,
    LIC_PF_INTERNAL = 1,
    LIC_PF_NO_CONFDIR = 2,
    LIC_PF_CONFDIR_MISSING = 3,
    LIC_PF_ACCESS = 4,
    LIC_PF_WRITE = 5,
    LIC_PF_UNUSED = 6,
    LIC_PF_CREATE = 7,
    LIC_PF_MANUAL_CHANGE = 8,
    LIC_PF_INCOMPLETE = 9,
    LIC_PF_BY_ADMIN = 10,
    LIC_PF_TIMEBASED_UG = 11,
    LIC_PF_TIMEBASED_HG = 12
};

/* Roles of the hosting daemon. */
enum { LIC_ROLE_UNSET = 0, LIC_ROLE_VORN = 1, LIC_ROLE_KVD = 2 };

/* History failure flag values. */
enum { LIC_HIST_OK = 0, LIC_HIST_WRITE_FAILED = 1, LIC_HIST_NO_ACCESS = 2 };

#define LIC_CONTROL_SUM_SLOTS 23
#define LIC_CLUSTER_FILE_PREFIX "zor.cluster."

/* Set-up and release (lib.liveconfinit.cpp). */
int LiC_confMappingInit(const char *workingDir, int threadFlag, const char *role);
void LiC_confMappingFree(void);
int LiC_checkWorkingDir(const char *dir);
int LiC_registerChUserFunc(LiC_chUserFn toManager, LiC_chUserFn toBatch);
int LiC_registerwhichFileReadingFunc(LiC_whichFileFn fn);
int LiC_registerGetNameFunc(LiC_getNameFn fn);

/* Persistence state (lib.liveconfinit.cpp; LiC_setPersistFail and
 * LiC_isPersistDisabled are declared in lib.liveconf.h). */
void LiC_disablePersist(void);
void LiC_enablePersist(void);
int LiC_checkPersistFail(void);
void LiC_setPersistFailString(const char *text);
const char *LiC_getPersistFailString(void);
const char *LiC_getPersistDefErrMsg(void);
const char *LiC_getPersistDefActMsg(void);
void LiC_setPersistCheckMode(int mode);

/* History failure flag (lib.liveconfinit.cpp): release clears it. */
extern int LiC_Psis_logHistFailed;
void LiC_setHistFailed(int value);
int LiC_checkHistFailed(void);
void LiC_checkHistFilePermission(const char *path);
void LiC_getHistFailedString(char *buf, int size, const char *path);

/* Control sums (lib.liveconfsum.cpp; LiC_CreateAConfControlSum is declared
 * in lib.liveconf.h). */
void LiC_CreateObjectConfControlSum(void);
int LiC_CheckObjectConfControlSum(void);
void LiC_freeConfCheckSum(void);
void LiC_freeACheckSum(void *sum);

/* One place that refers to a group (lib.liveconfref.cpp). */
typedef struct refInfoEntry {
    struct refInfoEntry *forw;
    struct refInfoEntry *back;
    int objectType;               /* -1: the section belongs to no registered type */
    char *identity;
    char *key;                    /* upper case */
    char *member;
    char *value;                  /* may be absent */
} refInfoEntry;

#define LIC_GROUP_NAME_FORMS 4
#define LIC_KEYLIST_FIRST_ROOM 32
#define LIC_END_MARKER_SECTION_LEN 63

listHeader *LiC_getRefInfo(const char *groupName);
int LiC_reGetRefInfo(listHeader *refList, itemInfoEntry *first, itemInfoEntry *end,
                     const refInfoEntry *tmpl, char **forms, int numForms);
refInfoEntry *LiC_createTempRefInfoEntry(int objectType, const char *identity, const char *key,
                                         const char *member, const char *value);
void LiC_freeRefInfoEntry(refInfoEntry *entry);
/* Destroys a list made by LiC_getRefInfo with its entries. */
void LiC_freeRefInfoList_(listHeader *refList);
/* 1 when two refInfoEntry records are equal, else 0; the hint is not read. */
int LiC_refInfoCmp(listEntry *entry, void *subject, int hint);
int LiC_initGroupNameArray(const char *groupName, char ***forms, int *count);
void LiC_freeGroupNameArray(char **forms, int count);
int LiC_toUpperString(char *text);
char **LiC_getKeyList4LinesOfObjectSection(int objectType, int *count, int endMarker);
int LiC_getKeys4LineOfSection(section *sect, char ***keys, int *count, int endMarker);

#endif
