// Advance reservation messages: add, modify and remove requests, the
// information and policy replies, the commands run around a reservation,
// and the planner's records with their size estimates.
#ifndef ZUK_XDRRSV_H
#define ZUK_XDRRSV_H

#include <stdint.h>

#include "lib.xdr.h"
#include "lib.xdrcomplex.h"
#include "zuk.h"

#define RSV_JOBS_VERSION 15
#define RSV_USED_VERSION 20
#define RSV_UNIT_VERSION 30
#define RSV_EXT_VERSION 34
#define RSV_EXT_FLAG 0x1
#define RSV_RM_EXT_FLAG 0x2
#define RSV_ACTION_PRE 1
#define RSV_ACTION_POST 2

struct rsvAction {
    int type;
    int hasShift;
    int *shift;
};

struct rsvExecCmd {
    char *command;
    int numActions;
    struct rsvAction *actions;
};

struct addRsvRequest {
    int options;
    char *name;
    int minNumProcs;
    int maxNumProcs;
    int numAskedHosts;
    char **askedHosts;
    char *resReq;
    char *timeWindow;
    struct rsvExecCmd *execCmd;   // the API's; this codec leaves it alone
    char *desc;
    char *rsvName;
    char *addText;                // from version 30
    PKVPs *pkvps;
};

struct modRsvRequest {
    char *modText1;
    struct addRsvRequest addReq;
    char *modText2;
};

struct rmRsvRequest {
    char *rsvId;
    struct optRmRsvRequest opts;
};

struct hostRsvInfoEnt {
    char *host;
    int capacity1;
    int capacity2;
    int numRsvSlots;
    int usedAmt;
    int numRunJobs;
};

struct rsvInfoEnt {
    int options;
    char *rsvId;
    char *name;
    int numRsvHosts;
    struct hostRsvInfoEnt *rsvHosts;
    char *timeWindow;
    int numRsvJobs;
    int64_t *rsvJobIds;
    int *rsvJobStatus;
    char *rsvText1;
    char **disabledDurations;
    int rsvInt1;
    char *rsvText2;
    char *rsvText3;
    char *rsvUnit;
    PKVPs *pkvps;
};

struct rsvInfoReply {
    int numRsvs;
    struct rsvInfoEnt *rsvInfo;
};

struct rsvPolicyInfoEnt {
    char *policyText1, *policyText2, *policyText3, *policyText4;
};

struct rsvPolicyReply {
    int badPolicy;
    int numPolicies;
    struct rsvPolicyInfoEnt *policies;
};

struct ResAlloc {
    char *resName;
    int count;
    int usedAmt;
    int suspAmt;
};

struct tmDay {
    int tmInt1, tmInt2, tmInt3, tmInt4;
};

// The planner's reservation entry, as far as its size estimate reads it.
#define RSVENT_NUM_TEXTS 7
#define RSVENT_NAME_LEN 64
struct rsvEntSlot {
    int slotInt1, slotInt2, slotInt3;
};
struct rsvEntPeriod {
    int64_t periodStart, periodEnd;
    int periodInt1, periodInt2, periodInt3, periodInt4;
};
struct RsvEnt {
    char *texts[RSVENT_NUM_TEXTS];
    char name[RSVENT_NAME_LEN];
    int numResAllocs;
    struct ResAlloc *resAllocs;
    int numSlots;
    struct rsvEntSlot *slots;
    struct rsvExecCmd *execCmd;
    int numPeriods;
    struct rsvEntPeriod *periods;
    int numNames;
    char **names;
    PKVPs *pkvps;
};

bool_t xdr_rsvExecCmd(XDR *xdrs, struct rsvExecCmd **cmd, ZORHeader *hdr);
bool_t xdr_addRsvRequest(XDR *xdrs, struct addRsvRequest *req, ZORHeader *hdr);
bool_t xdr_modRsvRequestOnly(XDR *xdrs, struct modRsvRequest *req, ZORHeader *hdr);
bool_t xdr_modRsvRequest(XDR *xdrs, struct modRsvRequest *req, ZORHeader *hdr);
bool_t xdr_rmRsvRequest(XDR *xdrs, struct rmRsvRequest *req, ZORHeader *hdr);
bool_t xdr_hostRsvInfoEnt(XDR *xdrs, struct hostRsvInfoEnt *ent, ZORHeader *hdr);
bool_t xdr_rsvInfoEnt(XDR *xdrs, struct rsvInfoEnt *ent, ZORHeader *hdr);
bool_t xdr_rsvInfoReply(XDR *xdrs, struct rsvInfoReply *reply, ZORHeader *hdr);
bool_t xdr_rsvPolicyInfoEnt(XDR *xdrs, struct rsvPolicyInfoEnt *ent, ZORHeader *hdr);
bool_t xdr_rsvPolicyReply(XDR *xdrs, struct rsvPolicyReply *reply, ZORHeader *hdr);
bool_t xdr_ResAlloc(XDR *xdrs, struct ResAlloc *ra, ZORHeader *hdr);
bool_t xdr_tmDay(XDR *xdrs, struct tmDay *day, ZORHeader *hdr);

int xdrsize_rsvExecCmd(const struct rsvExecCmd *cmd);
int xdrsize_addRsvRequest(const struct addRsvRequest *req);
int xdrsize_modRsvRequest(const struct modRsvRequest *req);
int xdrsize_rmRsvRequest(struct rmRsvRequest *req);
int xdrsize_hostRsvInfoEnt(const struct hostRsvInfoEnt *ent);
int xdrsize_rsvInfoEnt(const struct rsvInfoEnt *ent);
int xdrsize_rsvInfoReply(const struct rsvInfoReply *reply);
int xdrsize_rsvPolicyInfoEnt(const struct rsvPolicyInfoEnt *ent);
int xdrsize_rsvPolicyReply(const struct rsvPolicyReply *reply);
int xdrsize_ResAlloc(const struct ResAlloc *ra);
int xdrsize_RsvEnt(const struct RsvEnt *ent);
int xdrsize_RsvEnt_Vector(const struct RsvEnt *ents, int count);

void rsvPolicy_clearRsvPolicyInfo(struct rsvPolicyInfoEnt *ent);

#endif
