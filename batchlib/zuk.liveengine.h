// Live reconfiguration engine, request side: a hosting daemon hands each
// accepted request to LiC_confMappingReq, which edits the model, writes the
// working copy, records the outcome in the result set and, at the end of a
// batch, passes the change-history record to the daemon's history function.
#ifndef ZUK_LIVEENGINE_H
#define ZUK_LIVEENGINE_H

#include "lib.liveconfinit.h"
#include "zuk.h"

#define LIC_HIST_VERSION_LEN 11

/* Request modes (last argument of LiC_confMappingReq). */
enum {
    LIC_MODE_EDIT_ONLY = -1,      /* edit, no result */
    LIC_MODE_COLLECT = 0,         /* edit, add a result */
    LIC_MODE_DONE_OK = 1,         /* edit, add, close succeeded, pass history */
    LIC_MODE_DONE_FAIL = 2,       /* edit, add, close failed, pass history */
    LIC_MODE_RECORD = 3,          /* add a result only */
    LIC_MODE_CLOSE_OK = 4,        /* close succeeded, pass history */
    LIC_MODE_CLOSE_FAIL = 5       /* close failed, pass history */
};

/* Flags of a result-set entry. */
enum { LIC_RS_FAILED = 1, LIC_RS_DONE_OK = 2, LIC_RS_DONE_FAIL = 4 };

/* One recorded request batch; results follow the history record's layout. */
typedef struct resultSetEnt {
    struct resultSetEnt *forw;
    struct resultSetEnt *back;
    int effectiveTime;
    struct liveConfRequest *request;   /* the engine's own copy; seq is 0 */
    char *caller;
    int flags;
    int numResults;
    struct liveConfResult *results;
} resultSetEnt;

/* The daemon's history writer: request, caller, effective time, history
 * version, results and their count, and the outcome (2 done and failed, 1
 * done and succeeded, -1 neither); negative when nothing was written. */
typedef int (*LiC_logHistFn)(struct liveConfRequest *req, const char *caller, int effectiveTime,
                             const char *version, struct liveConfResult *results, int numResults,
                             int outcome);

extern listHeader *LiC_Psis_ResultSet;
extern struct zorAuth *LiC_callerAuth;
extern int LiC_Psis_effectiveTime;
extern char LiC_Psis_logVersion[LIC_HIST_VERSION_LEN + 1];
extern LiC_logHistFn LiC_Psis_logHistRec;

/* Requests (zuk.liveengine.cpp). */
int LiC_registerLogHistFunc(LiC_logHistFn fn);
int LiC_confMappingReq(struct keymap *keyList, void *unused, struct liveConfRequest *req, char createFlag,
                       int mode);
int LiC_liveUpdate(struct keymap *keyList, struct liveConfRequest *req, char createFlag);

/* Result set and change history (zuk.livehist.cpp). */
int LiC_createResultList(const char *name);
resultSetEnt *LiC_recordReq(struct liveConfRequest *req);
int LiC_collectResults(resultSetEnt *entry, struct liveConfRequest *req, struct keymap *keyList,
                       int effectiveTime, const char *callerName);
int LiC_setKeyValues(char **text, const char *key, const char *value);
char *LiC_queryItemAttrValue4Hist(int objectType, const char *identity, const char *key);
int LiC_isBadCharInValue4Hist(int c);
void LiC_setSarvelDoneFlags(resultSetEnt *entry, int mode);
int LiC_getSarvelDoneFlags(const resultSetEnt *entry);
int LiC_logHistroy(int all);
/* A cursor: the host keeps adding to one entry until a request with a final
 * mode (*reqMode 1, 2, 4 or 5) closes it; reqMode may be NULL. */
resultSetEnt *LiC_getEntFromResultSet(resultSetEnt *entry, const int *reqMode);
void LiC_rmReqFromResultSet(resultSetEnt *entry);
void LiC_rmLastReqFromResultSet(void);
/* Marks the entry and the count entries of array failed; either may be
 * NULL. */
void LiC_setResultEntFail(resultSetEnt *entry, int count, resultSetEnt **array);
void LiC_freeResultSetEnt(resultSetEnt *entry);
void LiC_clearResult(struct liveConfResult *result);
int LiC_setCaller(struct zorAuth *auth);
struct zorAuth *LiC_getPsisCaller(void);
int LiC_setEffectiveTime(int t);
int LiC_getPsisEffectiveTime(void);
int LiC_setHistVersion(const char *version);
void dumpLiCPsis_ResultSet(const char *label);

#endif
