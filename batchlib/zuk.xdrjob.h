// Job-information codecs of the batch protocol: the classic request, the
// head with its dictionaries, and the whole job record with its sub-records
// and size estimates.
#ifndef ZUK_XDRJOB_H
#define ZUK_XDRJOB_H

#include "zuk.xdrgpu.h"
#include "zuk.xdrsub.h"
#include "zuk.hostpool.h"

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

// The job record's text members, each as X(kind, member, the public
// record's member the conversion hands it to). Kinds:
//   IN_PLACE     the classic codec decodes it, in place in a reader's kept
//                message, each written only by the decode;
//   REPLACEABLE  decoded so too, but the conversion may put a copy of its
//                own over it (the cached requirement texts, a text without
//                its forced-run mark), told apart by address: the next
//                decode releases a copy;
//   FIELD_ONLY   only the field-keyed query sends it.
// The codecs name each text through this list (a text that is not listed
// does not compile), and from it come the pass before a decode in place,
// the record's release and its encoded size, the check of a reader's
// "borrowed only" mark and the public record's copy and release.
#define JOB_RECORD_TEXTS(X)                                                                                      \
    X(IN_PLACE, parentGroup, groupPath)                                                                         \
    X(IN_PLACE, groupName, groupName)                                                                           \
    X(IN_PLACE, execHome, execHome)                                                                             \
    X(IN_PLACE, execCwd, execCwd)                                                                               \
    X(IN_PLACE, execUsername, execUsername)                                                                     \
    X(IN_PLACE, detailReason, detailReason)                                                                     \
    X(IN_PLACE, execRusage, execRusage)                                                                         \
    X(IN_PLACE, chargeGroup, chargeGroup)                                                                       \
    X(IN_PLACE, dstCluster, dstCluster)                                                                         \
    X(IN_PLACE, combinedResReq, combinedResReq)                                                                 \
    X(IN_PLACE, effectiveResReq, effectiveResReq)                                                               \
    X(IN_PLACE, srcCluster, srcCluster)                                                                         \
    X(IN_PLACE, outputdir, outputDir)                                                                           \
    X(IN_PLACE, ver29Text, clusterName)                                                                         \
    X(IN_PLACE, apsdetail, apsDetail)                                                                           \
    X(REPLACEABLE, ver13Text, additionalInfo)                                                                   \
    X(REPLACEABLE, ver26Text1, appResReq)                                                                       \
    X(REPLACEABLE, ver26Text2, queueResReq)                                                                     \
    X(FIELD_ONLY, ctnerimage, ctnerImage)                                                                       \
    X(FIELD_ONLY, ctxuser, ctxUser)
// The public record's texts that come from elsewhere: the record's user
// name (a buffer of the caller's), the submission, the conversion's own.
#define JOB_ENTRY_OTHER_TEXTS(X) X(userName) X(cwd) X(submitText) X(fromHost) X(forceRunUser) X(subcwd) X(hostFile) X(dataGrp)
// A listed member by name: LISTED_TEXT_member whatever its kind,
// LISTED_<kind>_member for its kind.
#define LISTED_TEXT_(kind, member, pub) LISTED_TEXT_##member, LISTED_##kind##_##member = LISTED_TEXT_##member,
enum jobRecordText_ { JOB_RECORD_TEXTS(LISTED_TEXT_) jobRecordTexts_ };
#undef LISTED_TEXT_
#define COUNTED_TEXT_(member) +1
// The public record's texts.
constexpr int jobEntryTexts_ = jobRecordTexts_ JOB_ENTRY_OTHER_TEXTS(COUNTED_TEXT_);
#undef COUNTED_TEXT_

// Versions of the master from which a job record carries a field: the
// gates of the record's codec, of the field codecs and of the conversion.
#define REPLY_V_EXEC 3
#define REPLY_V_RESERVE 4
#define REPLY_V_GROUP 5
#define REPLY_V_LIMITS_IN_BYTES 5
#define REPLY_V_SHORT 6
#define REPLY_V_MSGS 8
#define REPLY_V_POSTER 9
#define REPLY_V_CLUSTER 11
#define REPLY_V_DETAIL 12
#define REPLY_V_IDLE 13
#define REPLY_V_NTHREADS 13
#define REPLY_V_EXECRUSAGE 14
#define REPLY_V_TEXTS 15
#define REPLY_V_APS 18
#define REPLY_V_COUNTERS 19
#define REPLY_V_RESERVEITEMS 21
#define REPLY_V_CHARGE 22
#define REPLY_V_EXITINFO 23
#define REPLY_V_HRUSAGE 24
#define REPLY_V_SHORT_SUBMIT 24
#define REPLY_V_GKINFO 25
#define REPLY_V_FORWARD 26
#define REPLY_V_NETWORK 27
#define REPLY_V_TEXT29 29
#define REPLY_V_SLOTS 30
#define REPLY_V_PENDING 34
// The current version: its trailing blocks travel where header flags mark
// them, and every later version sends them all.
#define REPLY_V_EXT 34
// Whether a record of that version and those header flags carries the
// trailing block that flag marks.
inline bool replySendsBlock_(int version, unsigned flags, unsigned flag)
{
    return version > REPLY_V_EXT || (version == REPLY_V_EXT && (flags & flag) != 0);
}

#define JOBINFORPLY_MAXMEM_KEY "JOBINFORPLY_MAXMEM_KEY"
#define JOBINFORPLY_AVGMEM_KEY "JOBINFORPLY_AVGMEM_KEY"
#define NOT_ENCODE_FIRST_JOB_ID ((int64_t)-1)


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
// The room a reader's extended blocks are decoded into, job after job, and
// the block that holds it: the block's members lie in the room, which only
// its release gives back (a block's own release, freeExtJobBlock_, must not
// be called on it).
struct extBlockRoom_ {
    complexPool pool;
    struct extJobInfoEnt *block;
};
// Decodes a released extended block into the room. While another block
// holds the room, this one decodes as xdr_complex.
bool_t xdr_extJobBlockKept_(XDR *xdrs, struct extJobInfoEnt *ext, struct extBlockRoom_ *room);
// The room's memory freed; its block must be released before.
void freeExtBlockRoom_(struct extBlockRoom_ *room);
// The room given back and its block zeroed; the room's memory is kept for
// the next block, or freed too with all. Inline: each job's read gives the
// room back.
inline void releaseExtBlockRoom_(struct extBlockRoom_ *room, bool all = false)
{
    if (room->block != NULL) {
        releaseComplexPool_(&room->pool);
        *room->block = extJobInfoEnt{};
        room->block = NULL;
    }
    if (all)
        freeExtBlockRoom_(room);
}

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

// Shared with the per-field codecs; texts in the kept message (NULL: none)
// stay there.
void freeExtMsgs_(struct jobInfoReply *reply, const xdrKeptMsg_ *kept = NULL);
void freeGkInfoOf_(struct jobInfoReply *reply, const xdrKeptMsg_ *kept = NULL);

// The thresholds and reason codes that decoded records point into, kept
// and grown from record to record.
struct replyArrays_ {
    float *loadSched, *loadStop;
    int loadSize;
    int *reasons;
    int reasonCap;
};

// The query reader: the message it keeps until its next read, the record
// it decodes each message into and that record's submission, and what the
// last decode left in them. The record's texts lie in the kept message or
// are the record's own.
struct jobReader_ {
    xdrKeptMsg_ msg;   // the last message decoded
    // Where a message that spans the channel's read-ahead buffer is copied
    // (one whole in that buffer is decoded where it lies).
    char *keptBody;
    int keptBodySize;
    struct jobInfoReply job;
    struct submitReq submit;
    struct inPlaceMarks_ jobMarks, submitMarks;
    struct replyArrays_ arrays;   // the record's thresholds and reason codes
    struct heldArray_ held[HELD_HOST_LISTS];   // its host lists' arrays
};
// Decodes the job record of the message at body (len bytes, the header's
// length) into rd->job, its texts left in the message, which becomes the
// kept message. Before: rd->job.jobBill is &rd->submit and rd->job has its
// user-name buffer and the submission its fixed buffers; the record holds
// what the reader's last decode left (or zeros), its texts in rd->msg or
// its own. The old message need not be readable: its texts are told by
// address. The new one must stay as it is until the next call. False for
// a record that does not decode; the record then holds what was read, to
// be passed over by the next call.
bool_t readJobInPlace_(struct jobReader_ *rd, char *body, u_int len, ZORHeader *hdr);
// Whether the reader's mark that its record was read whole in place holds:
// unset, or each text the pass before a read would only clear lies in the
// kept message (or is null). Checked after every read in place where
// assertions are on, and by the tests.
bool jobReaderBorrowsOnly_(const struct jobReader_ *rd);
// Everything the reader and its record hold, the reader left zeroed.
void releaseJobReader_(struct jobReader_ *rd);
void freePendingReasons_(struct jobInfoReply *reply);
// Whether a per-host usage entry is sent: named, not "NULL", memory known.
bool hRusageSent_(const struct hostRusage *h);
// A 64-bit limit as its 32-bit form: -1 when it does not fit.
int rLimit32_(int64_t limit);

#endif
