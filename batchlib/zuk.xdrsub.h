// Submission codecs of the batch protocol: the submission request in its
// full, short and packed forms, job modification, bulk submission and the
// master daemon's replies to submissions.
#ifndef ZUK_XDRSUB_H
#define ZUK_XDRSUB_H

#include "zuk.xdrelem.h"

// Ids of the submission's id/string set.
#define SUBREQ_ID_INFILE 1
#define SUBREQ_ID_OUTFILE 2
#define SUBREQ_ID_ERRFILE 3
#define SUBREQ_ID_CWD 4
#define SUBREQ_ID_COMMAND 10
#define SUBREQ_ID_JOBNAME 11
#define SUBREQ_ID_INFILE_SPOOL 12
#define SUBREQ_ID_COMMAND_SPOOL 13
#define SUBREQ_ID_POSTEXEC 15
#define SUBREQ_ID_PREEXEC 16
#define SUBREQ_ID_CHKPNTDIR 22
#define SUBREQ_ID_USERGROUP 23
#define SUBREQ_ID_JOB_DESCRIPTION 24
#define SUBREQ_ID_PROJECT 1062
#define SUBREQ_ID_RLIMITS64 1086
#define SUBREQ_USERGROUP_LONG 60
#define SUBREQ_HDR_EXT_BLOCK 0x8
#define SUBMIT_REPLY_DETAIL_ID 11

bool_t xdr_submitReq(XDR *xdrs, struct submitReq *req, ZORHeader *hdr);
// Frees each transfer file's texts, then the array; the count becomes 0.
void freeStinFiles_(struct stinFile **files, int *count);
bool_t xdr_submitReq_short(XDR *xdrs, struct submitReq *req, ZORHeader *hdr);
// The submission as forwarded to another cluster: the layout of releases
// before 6.0 and an extension part, which share one id/string set.
bool_t xdr_submitReq4Rmt(XDR *xdrs, struct submitReq *req, ZORHeader *hdr);
bool_t xdr_submitReq4Rmt_pre60(XDR *xdrs, struct submitReq *req, ZORHeader *hdr, struct id_VarStringSet *set);
bool_t xdr_submitReq4Rmt_ext(XDR *xdrs, struct submitReq *req, ZORHeader *hdr, struct id_VarStringSet *set);
bool_t xdr_packSubmitReq(XDR *xdrs, struct packSubmitReq *pack, ZORHeader *hdr);
int xdrSubReqSize(const struct submitReq *req);
// The lists a decode leaves to the record's owner: transfer files, the
// user ticket and the excluded user groups.
void releaseSubmitReqOwnerLists_(struct submitReq *req);
// Everything a heap submission record owns, its buffers and the record too.
void freeDecodedSubmitReq_(struct submitReq *req, ZORHeader *hdr);
int xdrIdVarStrSubSize(const struct submitReq *req);
// What a reader's last decode in place left in its record: borrowedOnly,
// every text of the members the decode fills is null or lies in the kept
// message (none is the record's own), so that the pass before the next
// decode only clears them; cleared, that pass has left them all null, so
// that the decode writes its texts with no release of its own.
struct inPlaceMarks_ {
    bool borrowedOnly;
    bool cleared;
};
// The submission of a reader's record decoded in place on the copied
// position of its kept message (m.kept), the record's marks kept in marks.
bool_t decodeSubmitInPlace_(xdrMemIn_ &m, struct submitReq *req, ZORHeader *hdr, struct inPlaceMarks_ *marks);
// The pass before that decode: forgets the texts that lie in the kept
// message of the last decode (by address: it may be gone) and frees the
// record's own, but the job description's, each member left null.
void dropSubmitTexts_(struct submitReq *req, const xdrKeptMsg_ *kept, struct inPlaceMarks_ *marks);
// Everything a record owns except its buffers, pointers left null.
void freeSubmitReqMembers_(struct submitReq *req);

// Pieces the submission forms share.
struct SpareStrings;
struct subIdRange_ {
    int first;
    int last;
};
// The set ids one form applies: member ids, and ranges kept in the
// extension list under their own id; other ids are dropped.
struct subSetForm_ {
    const int *members;
    size_t numMembers;
    const struct subIdRange_ *ext;
    size_t numExt;
};
// A text decoded into the record's buffer: at most SUBREQ_BUF_LEN - 1
// characters inline. The long form sends longer texts as "" and puts them
// into set under id.
bool_t subFixed_(XDR *xdrs, char *buf);
bool_t subFixedLong_(XDR *xdrs, char *buf, struct id_VarStringSet *set, int id);
// A heap string whose encoder sends a text of limit characters or more as
// "" and in full under id; decoding reads a plain string.
bool_t subStringLong_(XDR *xdrs, char **s, struct id_VarStringSet *set, int id, int limit,
                      struct SpareStrings *spare = NULL);
bool_t subStringArray_(XDR *xdrs, int *count, char ***array, bool_t logAlloc);
// len as an int, then len bytes; decoding allocates len + extra bytes.
// Not coded, a decode leaves no bytes.
bool_t subLenOpaque_(XDR *xdrs, struct lenData *ld, int extra, bool_t coded);
// The 32-bit limits (a count, 12 when encoding, then that many ints), the
// three times, umask, signal, restart pid and checkpoint period.
bool_t subLimitsTimes_(XDR *xdrs, struct submitReq *r, bool_t refuseNegative);
// An int an older peer does not send: not coded, a decode sets dflt.
bool_t subGatedInt_(XDR *xdrs, int *value, bool_t coded, int dflt);
bool_t subNetwork_(XDR *xdrs, struct submitReq *r, ZORHeader *hdr, bool_t coded);
bool_t subXfiles_(XDR *xdrs, struct submitReq *r, ZORHeader *hdr, struct id_VarStringSet *set);
bool_t subStinFiles_(XDR *xdrs, struct submitReq *r, ZORHeader *hdr);
bool_t subEmptyBuffers_(struct submitReq *r);
bool_t subSetDefault_(char **member, const char *value);
// Entry 24, the 64-bit limits as entry 1086 and the extension pairs.
bool_t subAddSetEntries_(struct submitReq *r, struct id_VarStringSet *set);
// Applies the set's entries that form takes and releases the set.
// Texts it replaces that lie in the kept message (NULL: none) stay there.
bool_t subDispatchSet_(struct submitReq *r, struct id_VarStringSet *set, const struct subSetForm_ *form,
                       const xdrKeptMsg_ *kept = NULL);

bool_t xdr_modifyReq(XDR *xdrs, struct modifyReq *req, ZORHeader *hdr);

bool_t xdr_bulkSubReq(XDR *xdrs, struct bulkSubReq *req, ZORHeader *hdr);
bool_t xdr_bulkSubReqElem(XDR *xdrs, struct bulkSubReqElem *elem, ZORHeader *hdr);
bool_t xdr_bulkSubReply(XDR *xdrs, struct bulkSubReply *reply, ZORHeader *hdr);
bool_t xdr_bulkSubReplyElem(XDR *xdrs, struct bulkSubReplyElem *elem, ZORHeader *hdr);
bool_t xdr_submitReply(XDR *xdrs, struct submitReply *reply, ZORHeader *hdr);
int xdrsize_bulkSubReq(const struct bulkSubReq *req);
int xdrsize_bulkSubReqElem(const struct bulkSubReqElem *elem);
int xdrsize_bulkSubReply(int count, const struct bulkSubReplyElem *replies);
int xdrsize_bulkSubReplyElem(const struct bulkSubReplyElem *elem);
int xdrsize_submitReply(const struct submitReply *reply);

bool_t xdr_submitKvdReply(XDR *xdrs, struct submitKvdReply *reply, ZORHeader *hdr);
int xdrsize_submitKvdReply(struct submitKvdReply reply);
bool_t xdr_packSubmitKvdReply(XDR *xdrs, struct packSubmitKvdReply *pack, ZORHeader *hdr);
int xdrsize_packSubmitKvdReply(const struct packSubmitKvdReply *pack);

#endif
