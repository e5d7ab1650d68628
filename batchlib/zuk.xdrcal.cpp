// Calendar, event and NQS status codecs. Decoded calendar and event
// records belong to the caller; the NQS codecs allocate nothing.
#include "zuk.xdrcal.h"

#include <stdlib.h>
#include <string.h>

#include "zuk.xdrelem.h"

namespace {

// A framed calendar entry: its length, four strings, four ints, two times,
// one word each at the least.
constexpr int CALENT_ELEM_MIN = 44;
// A framed event entry: its length, three strings, three ints, two times
// and the job number, one word each at the least.
constexpr int EVENT_ELEM_MIN = 40;

// The order of the members array is the wire order, which differs from the struct order in some
// callers. Coding stops at the first string that fails.
bool_t strs(XDR *xdrs, char **const *members, int n)
{
    for (int i = 0; i < n; i++)
        if (!xdr_var_string(xdrs, members[i]))
            return FALSE;
    return TRUE;
}

// Run before the first read, so that a decode which stops midway leaves NULL, not stray pointers,
// in the strings it never reached.
void clearStrs(XDR *xdrs, char **const *members, int n)
{
    if (xdrs->x_op == XDR_DECODE)
        for (int i = 0; i < n; i++)
            *members[i] = NULL;
}

// A reply of a leading int and counted entries framed as elements.
template <typename E, bool_t (*Codec)(XDR *, E *, ZORHeader *)>
bool_t entryReply(XDR *xdrs, int *leadInt, int *count, E **entries, ZORHeader *hdr, int minBytes)
{
    if (xdrs->x_op != XDR_FREE) {
        if (xdrs->x_op == XDR_DECODE) {
            *entries = NULL;
            *count = 0;
        }
        // The count travels first and the lead int second, the reverse of their order in the
        // parameters and the structs.
        if (!xdr_int(xdrs, count) || !xdr_int(xdrs, leadInt))
            return FALSE;
        // The count is tested before it sizes the allocation: 3 calendar entries need at least 132
        // bytes, so with 100 left the message is refused and nothing is allocated.
        if (xdrs->x_op == XDR_DECODE &&
            (!countFits_(xdrs, *count, minBytes) ||
             (*count > 0 && (*entries = (E *)calloc((size_t)*count, sizeof(E))) == NULL))) {
            *count = 0;
            return FALSE;
        }
    }
    // Runs in free mode too, to release what each entry owns. After a failed decode the count
    // stays whole; entries not reached are still zero from calloc, so a later free pass finds NULL
    // strings in them.
    for (int i = 0; *entries != NULL && i < *count; i++)
        if (!xdr_arrayElement(xdrs, &(*entries)[i], hdr, elemOf_<E, Codec>))
            return FALSE;
    // The array can go only after the loop above has released the entries' strings. Resetting both
    // fields makes a second free harmless.
    if (xdrs->x_op == XDR_FREE && *count != 0) {
        free(*entries);
        *entries = NULL;
        *count = 0;
    }
    return TRUE;
}

// Bounded strings into buffers that hold their bound plus one byte.
bool_t boundedInto(XDR *xdrs, char *buf, u_int bound)
{
    // xdr_string would release the buffer in free mode, and these buffers are not its to free.
    if (xdrs->x_op == XDR_FREE)
        return TRUE;
    // Given a NULL pointer, a decoding xdr_string allocates its own memory; refusing it here keeps
    // the result in the caller's buffer.
    if (buf == NULL)
        return FALSE;
    // Leaves an empty, terminated string if the read then fails.
    if (xdrs->x_op == XDR_DECODE)
        buf[0] = '\0';
    return xdr_string(xdrs, &buf, bound);
}

// One set of buffers serves every decoded NQS request, so a request's three strings last only
// until the next one is decoded. Copy them to keep them longer.
char nqsQueueBuf[NQS_QUEUE_MAX + 1];
char nqsUserBuf[NQS_USER_MAX + 1];
char nqsHostBuf[NQS_HOST_MAX + 1];

}  // namespace

bool_t xdr_calendarReq(XDR *xdrs, struct calendarReq *req, ZORHeader *hdr)
{
    // Wire order: reqText2 goes before reqText1.
    char **const texts[] = {&req->reqText2, &req->reqText1, &req->reqText3};
    clearStrs(xdrs, texts, 3);
    if (xdrs->x_op != XDR_FREE &&
        (!xdr_int(xdrs, &req->reqInt1) || !xdr_int(xdrs, &req->numNames) || !xdr_int(xdrs, &req->reqInt2)))
        return FALSE;
    if (!strs(xdrs, texts, 3) || !xdrCountedStrings_(xdrs, &req->numNames, &req->names))
        return FALSE;
    // Encoding always appends the last two ints, but decoding expects them only from version 5 on.
    // For a version 4 message reqInt3 and reqInt4 keep whatever the caller had in them.
    if (xdrs->x_op == XDR_ENCODE || (xdrs->x_op == XDR_DECODE && hdr->version >= CALENDAR_REQ_EXT_VERSION))
        return xdr_int(xdrs, &req->reqInt3) && xdr_int(xdrs, &req->reqInt4);
    return TRUE;
}

bool_t xdr_calendarInfoEnt(XDR *xdrs, struct calendarInfoEnt *ent, ZORHeader *hdr)
{
    (void)hdr;
    // Wire order again: calText4 goes before calText3.
    char **const texts[] = {&ent->calText1, &ent->calText2, &ent->calText4, &ent->calText3};
    int *const ints[] = {&ent->calInt1, &ent->calInt2, &ent->calInt3, &ent->calInt4};
    clearStrs(xdrs, texts, 4);
    if (!strs(xdrs, texts, 4))
        return FALSE;
    // Only the strings own memory, so free mode is finished here.
    return xdrs->x_op == XDR_FREE ||
           (xdrInts_(xdrs, ints, 4) && xdrTime_(xdrs, &ent->calTime1) && xdrTime_(xdrs, &ent->calTime2));
}

bool_t xdr_calendarInfoReply(XDR *xdrs, struct calendarInfoReply *reply, ZORHeader *hdr)
{
    return entryReply<struct calendarInfoEnt, xdr_calendarInfoEnt>(xdrs, &reply->leadInt, &reply->numEntries,
                                                                    &reply->entries, hdr, CALENT_ELEM_MIN);
}

bool_t xdr_calendarOccsReply(XDR *xdrs, struct calendarOccsReply *reply, ZORHeader *hdr)
{
    (void)hdr;
    if (xdrs->x_op == XDR_FREE) {
        if (reply->numOccs != 0) {
            free(reply->occs);
            reply->occs = NULL;
            reply->numOccs = 0;
        }
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE)
        reply->occs = NULL;
    if (!xdr_int(xdrs, &reply->numOccs))
        return FALSE;
    // Occurrences are bare 4-byte ints without a frame, so a count of 11 needs 44 bytes and is
    // refused when 40 are left.
    if (xdrs->x_op == XDR_DECODE &&
        (!countFits_(xdrs, reply->numOccs, 4) || !allocItems_(xdrs, &reply->occs, reply->numOccs))) {
        reply->numOccs = 0;
        return FALSE;
    }
    for (int i = 0; i < reply->numOccs; i++)
        if (!xdr_int(xdrs, &reply->occs[i]))
            return FALSE;
    return TRUE;
}

bool_t xdr_calendarOpReply(XDR *xdrs, struct calendarOpReply *reply, ZORHeader *hdr)
{
    (void)hdr;
    return xdr_var_string(xdrs, &reply->text);
}

bool_t xdr_eventReq(XDR *xdrs, struct eventReq *req, ZORHeader *hdr)
{
    (void)hdr;
    if (xdrs->x_op == XDR_DECODE)
        req->reqText = NULL;
    // The number of names travels ahead of reqText, while the names themselves follow it.
    if (xdrs->x_op != XDR_FREE && (!xdr_int(xdrs, &req->reqInt) || !xdr_int(xdrs, &req->numNames)))
        return FALSE;
    return xdr_var_string(xdrs, &req->reqText) && xdrCountedStrings_(xdrs, &req->numNames, &req->names);
}

bool_t xdr_eventInfoEnt(XDR *xdrs, struct eventInfoEnt *ent, ZORHeader *hdr)
{
    char **const texts[] = {&ent->evText1, &ent->evText2, &ent->evText3};
    int *const ints[] = {&ent->evInt1, &ent->evInt3, &ent->evInt4};
    clearStrs(xdrs, texts, 3);
    if (!strs(xdrs, texts, 3))
        return FALSE;
    if (xdrs->x_op == XDR_FREE)
        return TRUE;
    // The 64-bit job id travels as two ints. The index starts at 0, which is what a decode joins
    // to the job number when the header is too old to carry one.
    int jobNum = 0, index = 0;
    if (xdrs->x_op == XDR_ENCODE)
        jobId64To32(ent->jobId, &jobNum, &index);
    if (!xdrInts_(xdrs, ints, 3) || !xdrTime_(xdrs, &ent->evTime1) || !xdrTime_(xdrs, &ent->evTime2) ||
        !xdr_int(xdrs, &jobNum))
        return FALSE;
    // Unlike the trailing ints of the calendar request, this test also binds the encoder: below
    // version 8 the index is neither written nor read.
    if (hdr->version >= EVENT_INDEX_VERSION && !xdr_int(xdrs, &index))
        return FALSE;
    if (xdrs->x_op == XDR_DECODE)
        jobId32To64(&ent->jobId, jobNum, index);
    return TRUE;
}

bool_t xdr_eventInfoReply(XDR *xdrs, struct eventInfoReply *reply, ZORHeader *hdr)
{
    return entryReply<struct eventInfoEnt, xdr_eventInfoEnt>(xdrs, &reply->leadInt, &reply->numEntries,
                                                              &reply->entries, hdr, EVENT_ELEM_MIN);
}

bool_t xdr_nqsStatusReq(XDR *xdrs, struct nqsStatusReq *req, ZORHeader *hdr)
{
    (void)hdr;
    if (xdrs->x_op == XDR_FREE)
        return TRUE;
    int *const ints[] = {&req->nqsInt1, &req->nqsInt2, &req->nqsInt3, &req->nqsInt4};
    if (!xdrInts_(xdrs, ints, 4))
        return FALSE;
    // The pointers must be set before the reads below, which fill the buffers they point to; an
    // encoder uses the caller's own strings.
    if (xdrs->x_op == XDR_DECODE) {
        req->fromHostName = nqsHostBuf;
        req->nqsQueue = nqsQueueBuf;
        req->fromUserName = nqsUserBuf;
    }
    return boundedInto(xdrs, req->fromHostName, NQS_HOST_MAX) && boundedInto(xdrs, req->nqsQueue, NQS_QUEUE_MAX) &&
           boundedInto(xdrs, req->fromUserName, NQS_USER_MAX);
}

bool_t xdr_nqsStatusReply(XDR *xdrs, struct nqsStatusReply *reply, ZORHeader *hdr)
{
    (void)hdr;
    if (xdrs->x_op == XDR_FREE)
        return TRUE;
    // The wire order is not the member order: text7 goes before text6, and text5 comes last. A
    // buffer left NULL by the caller fails the whole reply.
    return xdrTime_(xdrs, &reply->when) && xdr_int(xdrs, &reply->value) &&
           boundedInto(xdrs, reply->text1, NQS_QUEUE_MAX) && boundedInto(xdrs, reply->text2, NQS_USER_MAX) &&
           boundedInto(xdrs, reply->text3, NQS_TEXT_MAX) && boundedInto(xdrs, reply->text4, NQS_TEXT_MAX) &&
           boundedInto(xdrs, reply->text7, NQS_TEXT_MAX) && boundedInto(xdrs, reply->text6, NQS_TEXT_MAX) &&
           boundedInto(xdrs, reply->text5, NQS_USER_MAX);
}
