// Job-information codecs of the batch protocol: the classic request, the
// head with its dictionaries, and the whole job record with its sub-records
// and size estimates.
#ifndef ZUK_XDRJOB_H
#define ZUK_XDRJOB_H

#include "zuk.xdrgpu.h"
#include "zuk.xdrsub.h"

// Ids of the request's own members in its id/string set.
#define JOBINFOREQ_ID_DESCRIPTION 24
#define JOBINFOREQ_ID_PROJECT 25
#define JOBINFOREQ_ID_JOBGROUP 26
#define JOBINFOREQ_ID_SLA 27
#define JOBINFOREQ_ID_LICENSE_PROJECT 28
#define JOBINFOREQ_ID_RSVID 36

// Header flags of version 34 that mark optional trailing blocks.
#define JOBINFO_HDR_EXT_HEAD 0x1
#define JOBINFO_HDR_APSDETAIL 0x1
#define JOBINFO_HDR_EXT_JOB 0x2
#define JOBINFO_HDR_REPLY_FLAGS 0x7
#define JOBINFO_HEAD_OPT_SEND_EXT 0x1

#define JOBINFORPLY_MAXMEM_KEY "JOBINFORPLY_MAXMEM_KEY"
#define JOBINFORPLY_AVGMEM_KEY "JOBINFORPLY_AVGMEM_KEY"
#define NOT_ENCODE_FIRST_JOB_ID ((int64_t)-1)

// Host-name buffers of HOST_NAME_BUF_LEN bytes that a released host list
// leaves, taken by the next list decoded, classic or field-keyed: a long
// query decodes its jobs' host lists without an allocation per name.
enum { HOST_NAME_BUF_LEN = 256 };
char *takeHostBuf_(void);
// Frees a host list, its count left 0, keeping its name buffers for reuse;
// names left in the message of an in-place decode stay there.
void releaseHostList_(char ***list, int *count);

extern const structinfo __structinfo_extJobInfoHead[];
extern const structinfo __structinfo_extJobInfoEnt[];
extern const structinfo __structinfo_jobAllocRsrcInfoEnt[];
extern const structinfo __structinfo__kubernetesPodData_[];
extern const structinfo __structinfo__kubernetesPodRusage_[];
extern const structinfo __structinfo_guarPoolForJob[];

bool_t xdr_jobInfoReq(XDR *xdrs, struct jobInfoReq *req, ZORHeader *hdr);

bool_t xdr_jobInfoHead(XDR *xdrs, struct jobInfoHead *head, ZORHeader *hdr);
bool_t xdr_StrRefTable(XDR *xdrs, struct StrRefTable *t, ZORHeader *hdr);
bool_t xdr_ReasonMsgConf(XDR *xdrs, struct ReasonMsgConf *r, ZORHeader *hdr);
bool_t xdr_ResourceMsgConf(XDR *xdrs, struct ResourceMsgConf *r, ZORHeader *hdr);
bool_t xdr_jobInfoHeadExt(XDR *xdrs, struct jobInfoHeadExt *ext, ZORHeader *hdr);
bool_t xdr_jobInfoHead4Query(XDR *xdrs, struct jobInfoHead4Query *q, ZORHeader *hdr);
int xdrsize_jobInfoHead(const struct jobInfoHead *head);
int xdrsize_StrRefTable(const struct StrRefTable *t);
int xdrsize_ReasonMsgConf(const struct ReasonMsgConf *r);
int xdrsize_ResourceMsgConf(const struct ResourceMsgConf *r);

bool_t xdr_jobInfoReply(XDR *xdrs, struct jobInfoReply *reply, ZORHeader *hdr);
// Values above 32 bits that travel as decimal text under their own keys in
// a usage's key/value extension: an encoder adds the pairs for the length
// of the coding, a decoder drops the pairs the usage held, reads the list
// and takes these keys back out into the values.
struct usageKvpValue_ {
    const char *key;
    int64_t *value;
};
bool_t xdr_usageKvpValues_(XDR *xdrs, struct jRusage *ru, ZORHeader *hdr, const struct usageKvpValue_ *values,
                           int n);
bool_t xdr_jgrpInfoReply(XDR *xdrs, struct jobInfoReply *reply, ZORHeader *hdr);
bool_t xdrfree_complex_extJobInfoEnt(struct extJobInfoEnt *ext);
// Releases the whole extended block, whoever decoded its members, and
// zeroes it: the one release of the block and the GPU records in it.
void freeExtJobBlock_(struct extJobInfoEnt *ext);
// Decodes a released extended block, one reader's job after job: its
// blocks go into one kept room, which freeExtJobBlock_ releases with the
// block. While one block holds the room, another decodes as xdr_complex.
bool_t xdr_extJobBlockKept_(XDR *xdrs, struct extJobInfoEnt *ext);

int allocLoadIdx(float **loadSched, float **loadStop, int *size, int count);
bool_t xdr_reserveItem(XDR *xdrs, struct reserveItem *item, ZORHeader *hdr);
bool_t xdr_gkInfo(XDR *xdrs, struct gkInfo *gk, ZORHeader *hdr);
int xdrsize_gkInfo(const struct gkInfo *gk);
bool_t xdr_networkAlloc(XDR *xdrs, struct networkAlloc *na, ZORHeader *hdr);
bool_t xdr_hostAffinityAlloc(XDR *xdrs, struct hostAffinityAlloc *ha, ZORHeader *hdr);
bool_t xdr_pendingReasonInfo(XDR *xdrs, struct pendingReasonInfo *pri, ZORHeader *hdr);
int xdrsize_pendingReasonInfo(const struct pendingReasonInfo *pri);
bool_t xdr_jobInfoReply_estResults(XDR *xdrs, struct jobInfoReply *reply, ZORHeader *hdr);
int jobInfoReplyXdrBufLen(const struct jobInfoReply *reply);

// Shared with the per-field codecs.
void freeExtMsgs_(struct jobInfoReply *reply);
// Forgets the texts of the record, of its sub-records and lists and of its
// submission that lie in the buffer the last in-place decode used, before
// that buffer goes. The record's own text members that a decode in place
// fills lose their allocated texts too, so that the decode that follows
// has none to release.
void dropBorrowedTexts_(struct jobInfoReply *reply);
void freeGkInfoOf_(struct jobInfoReply *reply);
void freePendingReasons_(struct jobInfoReply *reply);
// Whether a per-host usage entry is sent: named, not "NULL", memory known.
bool hRusageSent_(const struct hostRusage *h);
// A 64-bit limit as its 32-bit form: -1 when it does not fit.
int rLimit32_(int64_t limit);

#endif
