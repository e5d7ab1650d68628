// Messages addressed to a job. The message header carries its source and
// destination in the sender's fixed buffers; the usage pack sends peak
// memory above 32 bits as text in the usage's key/value extension, and an
// older peer's external message gets its poster's name from the user id.
#include "zuk.xdrjobmsg.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include "lib.id.h"
#include "zuk.xdrjob.h"
#include "lib.xdr.h"
#include "zuk.util.h"

// Encodes, decodes and frees job messages, usage packs and external messages with one function per
// record, the stream's mode picking the direction. A 64-bit job id is split into two ints before
// sending; the number goes early, the array index later, and a decoder joins them once it has
// both. The header's version decides which later fields are read, and in the usage pack also which
// are sent. Both directions run the same chain of calls, so the order of the calls is the wire
// format.
#define EXTMSG_USER_BUF_LEN 60

namespace {

// An address of at most ZUK_MSG_ADDR_LEN - 1 characters in the caller's
// buffer; an encoder sends a missing one as the empty string.
bool_t addrField(XDR *xdrs, char *buf)
{
    char empty[1] = "";
    if (buf == NULL) {
        // A decoder without a buffer has to fail: the one-byte substitute below is big enough to
        // be read from, not to be written to.
        if (xdrDecoding_(xdrs))
            return FALSE;
        buf = empty;
    }
    // If the length is refused, the caller sees an empty string instead of stale text.
    if (xdrDecoding_(xdrs))
        buf[0] = '\0';
    // Because p is not null, xdr_string fills the caller's buffer instead of allocating one. The
    // bound leaves out the terminator, so a decoder's buffer needs ZUK_MSG_ADDR_LEN bytes.
    char *p = buf;
    return xdr_string(xdrs, &p, ZUK_MSG_ADDR_LEN - 1);
}

// The header up to the job's array index, which each message sends later.
bool_t msgHeader(XDR *xdrs, struct zukMsgHdr *h, int *number, int *index)
{
    // Nothing here allocates a header, so a decoding caller must supply one as well, with both
    // address buffers set.
    if (h == NULL)
        return FALSE;
    // Both halves are produced here, but the index waits in the caller's variable until indexFrom8
    // sends it.
    if (!xdrDecoding_(xdrs))
        jobId64To32(h->jobId, number, index);
    return xdr_int(xdrs, &h->msgId) && xdr_int(xdrs, &h->userId) && xdr_int(xdrs, number) &&
           xdr_int(xdrs, &h->type) && addrField(xdrs, h->src) && addrField(xdrs, h->dest);
}

// The array index: always sent, read from peers that have it, else 0.
bool_t indexFrom8(XDR *xdrs, ZORHeader *hdr, int *index)
{
    // A version 7 header leaves the stream untouched and gives index 0; version 8 consumes one
    // int.
    if (xdrDecoding_(xdrs) && hdr->version < JOBMSG_INDEX_VERSION) {
        *index = 0;
        return TRUE;
    }
    return xdr_int(xdrs, index);
}

// Releases the two address strings but not the header struct, which stays with the caller.
// Clearing the pointers makes a second call harmless; both must be heap memory or null when a
// record is freed.
void freeMsgHeader(struct zukMsgHdr *h)
{
    if (h == NULL)
        return;
    free(h->src);
    free(h->dest);
    h->src = h->dest = NULL;
}

// Only the entries a receiver can place travel: a real host name and a
// known memory figure.
bool hostSent(const struct hostRusage *hr)
{
    // A mem of -1 or the literal name "NULL" keeps an entry back, while a mem of 0 is sent.
    return hr->name != NULL && strcmp(hr->name, "NULL") != 0 && hr->mem >= 0;
}

// Gives the typed codec the void-pointer signature that xdr_arrayElement calls back.
bool_t hostUsageElement(XDR *xdrs, void *hr, ZORHeader *hdr)
{
    return xdr_hRusage(xdrs, (struct hostRusage *)hr, hdr);
}

bool_t usageExtensionElement(XDR *xdrs, void *ru, ZORHeader *hdr)
{
    return xdr_jRusageExtension(xdrs, (struct jRusage *)ru, hdr);
}

// Handles the count and then that many entries. A decode that fails midway leaves the array and
// its count in the usage, where freeMsgUsage finds them.
bool_t hostList(XDR *xdrs, struct jRusagePackData *u, ZORHeader *hdr)
{
    if (!xdrDecoding_(xdrs)) {
        // The count precedes the entries and must match them, so the same test runs in both
        // passes. Three entries, one of them named "NULL", send 2 and then two entries.
        int sent = 0;
        for (int i = 0; u->hostUsage != NULL && i < u->numHostUsage; i++)
            sent += hostSent(&u->hostUsage[i]);
        if (!xdr_int(xdrs, &sent))
            return FALSE;
        for (int i = 0; u->hostUsage != NULL && i < u->numHostUsage; i++)
            if (hostSent(&u->hostUsage[i]) && !xdr_arrayElement(xdrs, &u->hostUsage[i], hdr, hostUsageElement))
                return FALSE;
        return TRUE;
    }
    u->hostUsage = NULL;
    // An entry holds its length word, a name and four numbers at least.
    if (!xdr_int(xdrs, &u->numHostUsage) || !countFits_(xdrs, u->numHostUsage, 24)) {
        // With the count back at 0, the later release does not walk an array that was never
        // allocated.
        u->numHostUsage = 0;
        return FALSE;
    }
    if (!allocItems_(xdrs, &u->hostUsage, u->numHostUsage)) {
        u->numHostUsage = 0;
        return FALSE;
    }
    for (int i = 0; i < u->numHostUsage; i++)
        if (!xdr_arrayElement(xdrs, &u->hostUsage[i], hdr, hostUsageElement))
            return FALSE;
    return TRUE;
}

// Releases the usage struct and all it owns. It copes with a half-built one, since a decode can
// stop with runRusage or maxRusage still null.
void freeMsgUsage(struct jRusagePackData *u)
{
    if (u == NULL)
        return;
    if (u->runRusage != NULL) {
        // The pair array is reached through runRusage, so the struct itself goes last.
        freeJRusage(u->runRusage);
        freeKeyValue(u->runRusage->kvps.array, u->runRusage->kvps.numKVP);
        free(u->runRusage->kvps.array);
        free(u->runRusage);
    }
    freeHostRusage(u->numHostUsage, &u->hostUsage);
    // The decoder puts plain numbers into maxRusage, so there is nothing inside it to release
    // first.
    free(u->maxRusage);
    free(u);
}

// The user name: always sent; an older peer's poster is looked up by id,
// and a lookup that fails gives the empty name when tolerated.
bool_t posterName(XDR *xdrs, char **userName, int userId, ZORHeader *hdr, bool tolerateUnknown)
{
    // Encoders take this branch at any version; only a decoder with a header below version 9 goes
    // on to the lookup.
    if (!xdrDecoding_(xdrs) || hdr->version >= EXTMSG_USERNAME_VERSION)
        return xdr_var_string(xdrs, userName);
    char name[EXTMSG_USER_BUF_LEN];
    if (getZORUserByUid_((uid_t)userId, name, sizeof name) != 0) {
        if (!tolerateUnknown)
            return FALSE;
        name[0] = '\0';
    }
    // The name needs its own heap copy, because the record's string is released later and the
    // lookup buffer ends with this call.
    return (*userName = strdup(name)) != NULL;
}

}  // namespace

bool_t xdr_zukMsg(XDR *xdrs, struct zukMsg *msg, ZORHeader *hdr)
{
    if (xdrs == NULL || msg == NULL || hdr == NULL)
        return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        freeMsgHeader(msg->header);
        freeStr_(&msg->msg);
        return TRUE;
    }
    int number = 0, index = 0;
    if (!msgHeader(xdrs, msg->header, &number, &index) || !xdr_var_string(xdrs, &msg->msg) ||
        !indexFrom8(xdrs, hdr, &index))
        return FALSE;
    // Both halves have arrived only now; until here a decoded header has no valid jobId.
    if (xdrDecoding_(xdrs))
        jobId32To64(&msg->header->jobId, number, index);
    return TRUE;
}

// The 20 bytes are five ints: msgId, userId, job number, type and array index.
int xdrsize_zukMsg(const struct zukMsg *msg)
{
    if (msg == NULL || msg->header == NULL)
        return 0;
    return 20 + xdrsize_str_(msg->header->src) + xdrsize_str_(msg->header->dest) + xdrsize_str_(msg->msg);
}

// Unlike the array index, the parts added at versions 24, 30 and 34 are gated in both directions,
// so an encoder must set hdr->version to what the receiver expects. A failed decode leaves its
// allocations in pack->usage for a later XDR_FREE call.
bool_t xdr_jRusagePack(XDR *xdrs, struct jRusagePack *pack, ZORHeader *hdr)
{
    if (xdrs == NULL || pack == NULL || hdr == NULL)
        return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        freeMsgHeader(pack->header);
        freeMsgUsage(pack->usage);
        pack->usage = NULL;
        return TRUE;
    }
    int number = 0, index = 0;
    if (!msgHeader(xdrs, pack->header, &number, &index) || !indexFrom8(xdrs, hdr, &index))
        return FALSE;
    if (xdrDecoding_(xdrs)) {
        jobId32To64(&pack->header->jobId, number, index);
        // Zeroed memory makes fields that an older header does not bring read as 0 or null, and
        // lets a partial record be freed.
        pack->usage = (struct jRusagePackData *)calloc(1, sizeof *pack->usage);
        if (pack->usage == NULL)
            return FALSE;
        pack->usage->runRusage = (struct jRusage *)calloc(1, sizeof(struct jRusage));
        pack->usage->maxRusage = (struct jRusage *)calloc(1, sizeof(struct jRusage));
        if (pack->usage->runRusage == NULL || pack->usage->maxRusage == NULL)
            return FALSE;
    }
    struct jRusagePackData *u = pack->usage;
    if (u == NULL || u->runRusage == NULL || u->maxRusage == NULL)
        return FALSE;
    struct jRusage *max = u->maxRusage;
    if (!xdr_jRusage2(xdrs, u->runRusage, hdr))
        return FALSE;
    // Peak figures above 32 bits travel as 0 here and in full as pairs.
    int mem = max->mem > INT_MAX ? 0 : (int)max->mem;
    // A swap of 2147483647 goes out as it is; 2147483648 goes out as 0, with the real figure in
    // its pair from version 34 on.
    int swap = max->swap > INT_MAX ? 0 : (int)max->swap;
    if (!xdr_int(xdrs, &mem) || !xdr_int(xdrs, &swap) || !xdr_rusage_time_low_half(xdrs, &max->utime, hdr) ||
        !xdr_rusage_time_low_half(xdrs, &max->stime, hdr) || !xdr_int(xdrs, &max->npids) ||
        !xdr_int(xdrs, &max->npgids) || !xdr_int(xdrs, &max->nthreads))
        return FALSE;
    // Stored before the pairs step, which gets pointers to these same two fields and can then put
    // in the full figures.
    if (xdrDecoding_(xdrs)) {
        max->mem = mem;
        max->swap = swap;
    }
    if (!xdr_int(xdrs, &u->packFlags))
        return FALSE;
    if (hdr->version >= RUSAGEPACK_HOSTS_VERSION && !hostList(xdrs, u, hdr))
        return FALSE;
    if (hdr->version >= RUSAGEPACK_EXTENSION_VERSION &&
        !xdr_arrayElement(xdrs, u->runRusage, hdr, usageExtensionElement)) {
        zo_syslog(LOG_ERR, "%s: %s(%s) failed.", "xdr_jRusagePack", "xdr_arrayElement", "xdr_jRusageExtension");
        return FALSE;
    }
    if (hdr->version >= RUSAGEPACK_KVP_VERSION) {
        const struct usageKvpValue_ values[] = {{MAXJOBRUSAGE_MEM_KEY, &max->mem}, {MAXJOBRUSAGE_SWAP_KEY, &max->swap}};
        if (!xdr_usageKvpValues_(xdrs, u->runRusage, hdr, values, 2)) {
            zo_syslog(LOG_ERR, "%s: %s(%s) failed.", "xdr_jRusagePack", "xdr_jruKVP", "xdr_jruKVP");
            return FALSE;
        }
    }
    // The upper halves of the two times close the message, far from their lower halves above; both
    // calls are needed for a full value.
    return xdr_rusage_time_high_half(xdrs, &max->utime, hdr) && xdr_rusage_time_high_half(xdrs, &max->stime, hdr);
}

// A decode first releases target, userName and desc, so the record passed in must hold null or
// heap pointers there, not uninitialised ones.
bool_t xdr_jobExternalMsgReq(XDR *xdrs, struct jobExternalMsgReq *req, ZORHeader *hdr)
{
    if (xdrs == NULL || req == NULL || hdr == NULL)
        return FALSE;
    if (xdrs->x_op == XDR_FREE || xdrDecoding_(xdrs)) {
        freeStr_(&req->target);
        freeStr_(&req->userName);
        freeStr_(&req->desc);
        if (xdrs->x_op == XDR_FREE)
            return TRUE;
    }
    int number = 0, index = 0;
    if (!xdrDecoding_(xdrs))
        jobId64To32(req->jobId, &number, &index);
    if (!xdr_int(xdrs, &number) || !xdr_int(xdrs, &req->options) || !xdr_var_string(xdrs, &req->target) ||
        !xdr_int(xdrs, &req->msgIdx) || !xdr_var_string(xdrs, &req->desc) || !xdr_int(xdrs, &req->userId) ||
        !xdr_long(xdrs, &req->dataSize) || !xdrTime_(xdrs, &req->postTime) || !indexFrom8(xdrs, hdr, &index))
        return FALSE;
    if (xdrDecoding_(xdrs))
        jobId32To64(&req->jobId, number, index);
    // Comes after userId has been read, since the lookup for an older header depends on it. An
    // unknown id is tolerated and gives an empty name.
    if (!posterName(xdrs, &req->userName, req->userId, hdr, true))
        return FALSE;
    // -1 marks values that were not sent; the flag in options, read above, tells whether they
    // follow.
    if (xdrDecoding_(xdrs))
        req->optValue1 = req->optValue2 = -1;
    if (req->options & EXTMSG_OPT_VALUES)
        return xdr_int(xdrs, &req->optValue1) && xdr_int(xdrs, &req->optValue2);
    return TRUE;
}

// Taking the time as one word, 36 is nine words: seven fixed fields and the two option values,
// counted even when they are not sent.
int xdrsize_jobExternalMsgReq(const struct jobExternalMsgReq *req)
{
    if (req == NULL)
        return 0;
    return 36 + xdrsize_str_(req->target) + xdrsize_str_(req->desc) + xdrsize_str_(req->userName);
}

bool_t xdr_jobExternalMsgReply(XDR *xdrs, struct jobExternalMsgReply *reply, ZORHeader *hdr)
{
    if (xdrs == NULL || reply == NULL || hdr == NULL)
        return FALSE;
    if (xdrs->x_op == XDR_FREE || xdrDecoding_(xdrs)) {
        freeStr_(&reply->userName);
        freeStr_(&reply->desc);
        if (xdrs->x_op == XDR_FREE)
            return TRUE;
    }
    int number = 0, index = 0;
    if (!xdrDecoding_(xdrs))
        jobId64To32(reply->jobId, &number, &index);
    if (!xdr_int(xdrs, &number) || !xdr_int(xdrs, &reply->msgIdx) || !xdr_var_string(xdrs, &reply->desc) ||
        !xdr_int(xdrs, &reply->userId) || !xdr_long(xdrs, &reply->msgLong) || !xdrTime_(xdrs, &reply->msgTime) ||
        !xdr_int(xdrs, &reply->msgInt) || !indexFrom8(xdrs, hdr, &index))
        return FALSE;
    if (xdrDecoding_(xdrs))
        jobId32To64(&reply->jobId, number, index);
    // Unlike in the request, a poster that cannot be looked up fails the decode.
    if (!posterName(xdrs, &reply->userName, reply->userId, hdr, false))
        return FALSE;
    // This changes the caller's header, so the header must be encoded after this body for the
    // receiver to see the flag.
    if (!xdrDecoding_(xdrs))
        hdr->reserved0 |= EXTMSG_HDR_EXTSTATUS;
    // Without the flag, a decoder leaves extStatus as the caller had it.
    if (hdr->reserved0 & EXTMSG_HDR_EXTSTATUS)
        return xdr_int(xdrs, &reply->extStatus);
    return TRUE;
}

int xdrsize_jobExternalMsgReply(const struct jobExternalMsgReply *reply)
{
    if (reply == NULL)
        return 0;
    return 28 + xdrsize_str_(reply->desc) + xdrsize_str_(reply->userName);
}

// The id is not looked at, because any id takes two four-byte words, number and index.
int xdrsize_longId(int64_t)
{
    return 8;
}
