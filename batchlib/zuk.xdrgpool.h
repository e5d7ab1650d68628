// Guaranteed resource pool request and reply codecs, and the resource
// information messages whose one reply kind lists power policies.
#ifndef ZUK_XDRGPOOL_H
#define ZUK_XDRGPOOL_H

#include "lib.xdr.h"
#include "lib.xdrcomplex.h"
#include "zuk.h"

// Declares the wire routines for guaranteed resource pools and for resource information messages,
// together with the structs that the latter fill. Each codec works on a stream, a record and the
// message header, and has a matching size function that takes only the record, so a size can't
// depend on what the header says. Power data nests three deep: rsrcInfoReply points to
// powerEntries, which holds the policy nodes, and each node has its own host list.
#define ZUK_OP_GUAR_POOL_INFO 135
#define GPOOL_REQ_TEXT_VERSION 26
#define GPOOL_HOSTS_VERSION 25
#define GPOOL_EXT_VERSION 34
// This flag and the next are separate bits, so one word can carry both as 0x3; a further flag
// needs a bit of its own, such as 0x4.
#define GPOOL_EXT_FLAG 0x1
#define GPOOL_PAIRS_FLAG 0x2
#define GPOOL_CON_EXT_WORD 0x6

extern const structinfo __structinfo_extrainfo_gpoolent[];
extern const structinfo __structinfo_extConInfo[];

// Name, host list and policy text are pointers outside the node, so copying the struct shares
// them, while the five policyInts are copied with it.
struct powerPolicyNode {
    char *name;
    int numHosts;
    char **hosts;
    char *policyText;
    int policyInts[5];
};

struct powerEntries {
    int numPolicies;
    struct powerPolicyNode *policies;
};

struct rsrcInfoReq {
    int kind;
};

struct rsrcInfoReply {
    int leadInt;
    int hasPower;
    struct powerEntries *power;
};

bool_t xdr_guaranteedResourcePoolInfoReq(XDR *xdrs, struct guaranteedResourcePoolInfoReq *req, ZORHeader *hdr);
bool_t xdr_guaranteedResourcePoolInfoReply(XDR *xdrs, struct guaranteedResourcePoolInfoReply *reply, ZORHeader *hdr);
bool_t xdr_guaranteedResourcePoolEnt(XDR *xdrs, struct guaranteedResourcePoolEnt *pool, ZORHeader *hdr);
bool_t xdr_guarConsumer(XDR *xdrs, struct guarConsumer *con, ZORHeader *hdr);
bool_t xdr_guarHost(XDR *xdrs, struct guarHost *host, ZORHeader *hdr);
bool_t xdr_extrainfo_gpoolent(XDR *xdrs, struct extrainfo_gpoolent *extra, ZORHeader *hdr);
bool_t xdr_extConInfo(XDR *xdrs, struct extConInfo *ext, ZORHeader *hdr);
bool_t xdr_rsrcInfoReq(XDR *xdrs, struct rsrcInfoReq *req, ZORHeader *hdr);
bool_t xdr_rsrcInfoReply(XDR *xdrs, struct rsrcInfoReply *reply, ZORHeader *hdr);
bool_t xdr_powerEntries(XDR *xdrs, struct powerEntries *power, ZORHeader *hdr);
bool_t xdr_powerPolicyNode(XDR *xdrs, struct powerPolicyNode *node, ZORHeader *hdr);

int xdrSize_guaranteedResourcePoolInfoReq(const struct guaranteedResourcePoolInfoReq *req);
int xdrSize_guaranteedResourcePoolInfoReply(const struct guaranteedResourcePoolInfoReply *reply);
int xdrSize_guaranteedResourcePoolEnt(const struct guaranteedResourcePoolEnt *pool);
int xdrSize_guarConsumer(const struct guarConsumer *con);
int xdrsize_guarHost(const struct guarHost *host);
int xdrsize_extrainfo_gpoolent(const struct extrainfo_gpoolent *extra);
int xdrsize_extConInfo(const struct extConInfo *ext);
int xdrSize_rsrcInfoReq(const struct rsrcInfoReq *req);
int xdrSize_rsrcInfoReply(const struct rsrcInfoReply *reply);
// This is the size counterpart of xdr_powerEntries, although the two names differ.
int xdrSize_powerRsrcInfoEnt(const struct powerEntries *power);
int xdrsize_powerPolicyNode(const struct powerPolicyNode *node);

#endif
