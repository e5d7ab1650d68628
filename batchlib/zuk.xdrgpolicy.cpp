// The global policy daemon's messages. Decoders allocate zeroed arrays
// whose counts always match them, so that each record's release routine
// frees all a decode allocated, a failed one included; free mode runs that
// routine. Only the configuration request releases its own partial decode.
#include "zuk.xdrgpolicy.h"
#include "zuk.xdrelem.h"

#include "zuk.xdrentries.h"
#include "lib.misc.h"
#include "zuk.util.h"

#include <stdlib.h>
#include <string.h>

// Frame word plus the smallest item: an empty string and, where given,
// the ints that follow it.
#define GP_ELEM_MIN(words) (4 * (2 + (words)))

// Encodes, decodes, releases and sizes nested records. A codec's work is chosen by xdrs->x_op, and
// fields travel in the order of its && chain, which stops at the first failure. A reply codec
// handles its count, then passes the array to xdrFramedEntries_ with the element's codec, which
// may do the same one level deeper. Before a decode reads anything, it sets the pointers its
// record owns to NULL, so the release routine can run after a failure at a later field. The size
// routines walk the same trees and have to be kept in step with the codecs.
template <typename T> static void freeEntries(T **items, int *count, void (*release)(T *))
{
    for (int i = 0; *items != NULL && i < *count; i++)
        release(&(*items)[i]);
    free(*items);
    *items = NULL;
    *count = 0;
}

// ---- Release routines -------------------------------------------------------

void freeGpolicyReq(struct gpolicyReq *req)
{
    if (req == NULL)
        return;
    freeStr_(&req->name);
    freeStr_(&req->text);
}

// The name is the one pointer to release; opCode and options are plain ints.
void freeJwdCtrlReq(struct jwdCtrlReq *req)
{
    if (req != NULL)
        freeStr_(&req->name);
}

void freeGlobalFairshareConfReq(struct globalFairshareConfReq *req)
{
    // List and count are passed by address, so the helper works on the record's own fields and not
    // on copies.
    if (req != NULL)
        freeStringsCounted_(&req->names, &req->numNames);
}

void freeGlobalFairshareConfEnt(struct globalFairshareConfEnt *ent)
{
    if (ent == NULL)
        return;
    // Releases what the entry points to but not the entry itself, which is an element of the
    // reply's array and goes with that block in freeEntries.
    freeStr_(&ent->name);
    freeStringsCounted_(&ent->members, &ent->numMembers);
    freeStr_(&ent->gcText);
}

void freeGlobalFairshareConfReply(struct globalFairshareConfReply *reply)
{
    if (reply != NULL)
        freeEntries(&reply->ents, &reply->numEnts, freeGlobalFairshareConfEnt);
}

void freeGlobalFairshareLoadReq(struct globalFairshareLoadReq *req)
{
    if (req == NULL)
        return;
    freeStringsCounted_(&req->names, &req->numNames);
    freeStr_(&req->cluster);
}

void freeParticipantShareLoad(struct participantShareLoad *p)
{
    // The load beside the name is made of ints and floats, so it needs no release.
    if (p != NULL)
        freeStr_(&p->name);
}

void freeGlobalShareAcctEnt(struct globalShareAcctEnt *acct)
{
    if (acct == NULL)
        return;
    freeStr_(&acct->name);
    // Innermost level of a load reply: entries hold accounts, and accounts hold participants. Each
    // level empties its elements before it frees the array they live in.
    freeEntries(&acct->participants, &acct->numParticipants, freeParticipantShareLoad);
}

void freeGlobalFairshareLoadEnt(struct globalFairshareLoadEnt *ent)
{
    if (ent == NULL)
        return;
    freeStr_(&ent->name);
    freeEntries(&ent->accts, &ent->numAccts, freeGlobalShareAcctEnt);
}

void freeGlobalFairshareLoadReply(struct globalFairshareLoadReply *reply)
{
    if (reply != NULL)
        freeEntries(&reply->ents, &reply->numEnts, freeGlobalFairshareLoadEnt);
}

void freeGlobalPolicyStatusReq(struct globalPolicyStatusReq *req)
{
    // After a decode without GPOLICY_STATUS_NAMES the list is NULL and the count 0, as the codec
    // sets both before reading.
    if (req != NULL)
        freeStringsCounted_(&req->names, &req->numNames);
}

void freeGlobalFairshareParticipantEnt(struct globalFairshareParticipantEnt *p)
{
    if (p != NULL)
        freeStr_(&p->name);
}

void freeGlobalFairshareStatusEnt(struct globalFairshareStatusEnt *ent)
{
    if (ent == NULL)
        return;
    freeStr_(&ent->name);
    freeEntries(&ent->participants, &ent->numParticipants, freeGlobalFairshareParticipantEnt);
}

void freeGlobalPolicyStatus(struct globalPolicyStatus *status)
{
    if (status == NULL)
        return;
    freeStr_(&status->text1);
    freeStr_(&status->text2);
    freeEntries(&status->fairshares, &status->numFairshares, freeGlobalFairshareStatusEnt);
}

void freeGlobalPolicyStatusReply(struct globalPolicyStatusReply *reply)
{
    if (reply == NULL)
        return;
    // Contents go before the record that points to them. A reply whose code brought no status has
    // NULL here, which both this call and free() accept, so no test is needed.
    freeGlobalPolicyStatus(reply->status);
    free(reply->status);
    reply->status = NULL;
}

// Free mode of every codec below is its record's release routine.
#define RELEASE_IN_FREE_MODE(xdrs, release, rec) \
    if ((xdrs)->x_op == XDR_FREE) {              \
        release(rec);                            \
        return TRUE;                             \
    }

// ---- Requests ---------------------------------------------------------------

bool_t xdr_gpolicyReq(XDR *xdrs, struct gpolicyReq *req, ZORHeader *)
{
    RELEASE_IN_FREE_MODE(xdrs, freeGpolicyReq, req);
    // Both pointers are cleared before the first read: if the name fails, the text is never
    // reached, and a later release must not meet a stray value in it.
    if (xdrs->x_op == XDR_DECODE)
        req->name = req->text = NULL;
    return xdr_var_string(xdrs, &req->name) && xdr_var_string(xdrs, &req->text);
}

bool_t xdr_jwdCtrlReq(XDR *xdrs, struct jwdCtrlReq *req, ZORHeader *)
{
    RELEASE_IN_FREE_MODE(xdrs, freeJwdCtrlReq, req);
    // The opCode is read first, so the name has to be NULL already in case that read fails.
    if (xdrs->x_op == XDR_DECODE)
        req->name = NULL;
    return xdr_int(xdrs, &req->opCode) && xdr_var_string(xdrs, &req->name) && xdr_int(xdrs, &req->options);
}

bool_t xdr_globalFairshareConfReq(XDR *xdrs, struct globalFairshareConfReq *req, ZORHeader *)
{
    RELEASE_IN_FREE_MODE(xdrs, freeGlobalFairshareConfReq, req);
    if (xdrs->x_op == XDR_DECODE)
        req->names = NULL;
    // Nothing has been allocated at this point, so a failed count needs no release.
    if (!xdr_int(xdrs, &req->numNames))
        return FALSE;
    if (xdrCountedStrings_(xdrs, &req->numNames, &req->names))
        return TRUE;
    // Drops the strings read before the failure. An encode must not come here, because its list
    // still belongs to the caller.
    if (xdrs->x_op == XDR_DECODE)
        freeGlobalFairshareConfReq(req);
    return FALSE;
}

int xdrsize_globalFairshareConfReq(const struct globalFairshareConfReq *req)
{
    if (req == NULL)
        return 0;
    int sum = 8;
    for (int i = 0; req->names != NULL && i < req->numNames; i++)
        sum += getXdrStrlen(req->names[i]);
    // Goes to the next multiple of 4 above the sum: 10 becomes 8 + 4 = 12, while an aligned 12
    // still gains a word and becomes 16. The other size routines here round the same way.
    return (sum & ~3) + 4;
}

bool_t xdr_globalFairshareLoadReq(XDR *xdrs, struct globalFairshareLoadReq *req, ZORHeader *)
{
    RELEASE_IN_FREE_MODE(xdrs, freeGlobalFairshareLoadReq, req);
    if (xdrs->x_op == XDR_DECODE) {
        // The cluster is last in the message but is cleared now, since a failure in the count or
        // the names leaves it unread.
        req->names = NULL;
        req->cluster = NULL;
    }
    return xdr_int(xdrs, &req->numNames) && xdrCountedStrings_(xdrs, &req->numNames, &req->names) &&
           xdr_VAR_stringA(xdrs, &req->cluster);
}

int xdrsize_globalFairshareLoadReq(const struct globalFairshareLoadReq *req)
{
    if (req == NULL)
        return 0;
    // A NULL list adds nothing whatever its count says. If the cluster yields 8, the start is 20,
    // and with no names the result is 24.
    int sum = 12 + getXdrStrlen(req->cluster);
    for (int i = 0; req->names != NULL && i < req->numNames; i++)
        sum += getXdrStrlen(req->names[i]);
    return (sum & ~3) + 4;
}

bool_t xdr_globalPolicyStatusReq(XDR *xdrs, struct globalPolicyStatusReq *req, ZORHeader *)
{
    RELEASE_IN_FREE_MODE(xdrs, freeGlobalPolicyStatusReq, req);
    // The count is cleared along with the list because both are optional: without the names option
    // neither is read, and the record must then show an empty list.
    if (xdrs->x_op == XDR_DECODE) {
        req->names = NULL;
        req->numNames = 0;
    }
    if (!xdr_int(xdrs, &req->options))
        return FALSE;
    // Sender and receiver test the same word, the sender its own options and the receiver those it
    // has just read, so they agree on whether names follow.
    if (!(req->options & GPOLICY_STATUS_NAMES))
        return TRUE;
    return xdr_int(xdrs, &req->numNames) && xdrCountedStrings_(xdrs, &req->numNames, &req->names);
}

int xdrsize_globalPolicyStatusReq(const struct globalPolicyStatusReq *req)
{
    if (req == NULL)
        return 0;
    // Equals what the branch below gives for an empty list: 12 rounds to 12 + 4 = 16.
    if (!(req->options & GPOLICY_STATUS_NAMES))
        return 16;
    int sum = 12;
    for (int i = 0; req->names != NULL && i < req->numNames; i++)
        sum += getXdrStrlen(req->names[i]);
    return (sum & ~3) + 4;
}

// ---- Fair-share configuration -----------------------------------------------

bool_t xdr_globalFairshareConfEnt(XDR *xdrs, struct globalFairshareConfEnt *ent, ZORHeader *)
{
    RELEASE_IN_FREE_MODE(xdrs, freeGlobalFairshareConfEnt, ent);
    // Name, members and closing text are cleared together, because the text comes after the list
    // and both ints and may never be reached.
    if (xdrs->x_op == XDR_DECODE) {
        ent->name = ent->gcText = NULL;
        ent->members = NULL;
        ent->numMembers = 0;
    }
    return xdr_var_string(xdrs, &ent->name) && xdr_int(xdrs, &ent->numMembers) &&
           xdrCountedStrings_(xdrs, &ent->numMembers, &ent->members) && xdr_int(xdrs, &ent->gcInt1) &&
           xdr_int(xdrs, &ent->gcInt2) && xdr_var_string(xdrs, &ent->gcText);
}

bool_t xdr_globalFairshareConfReply(XDR *xdrs, struct globalFairshareConfReply *reply, ZORHeader *hdr)
{
    RELEASE_IN_FREE_MODE(xdrs, freeGlobalFairshareConfReply, reply);
    if (xdrs->x_op == XDR_DECODE) {
        reply->ents = NULL;
        reply->numEnts = 0;
    }
    // The minimum of 4 * (2 + 4) = 24 bytes is one entry with nothing in it: frame, empty name,
    // member count, two ints and empty text. A field added to the entry changes this figure and
    // the 24 in the size routine.
    return xdr_int(xdrs, &reply->code) && xdr_int(xdrs, &reply->numEnts) &&
           xdrFramedEntries_<xdr_globalFairshareConfEnt>(xdrs, &reply->numEnts, &reply->ents, hdr, GP_ELEM_MIN(4));
}

int xdrsize_globalFairshareConfReply(const struct globalFairshareConfReply *reply)
{
    if (reply == NULL)
        return 0;
    // The sum is kept in 64 bits while it grows and is brought to the int result only at the end,
    // through xdrSizeClamp_.
    int64_t sum = 24 * xdrCount_(reply->numEnts) + 12;
    for (int i = 0; reply->ents != NULL && i < reply->numEnts; i++) {
        const struct globalFairshareConfEnt *e = &reply->ents[i];
        // Each entry costs its two strings and 4 more, on top of the 24 already counted; its
        // members are added one by one below.
        sum += getXdrStrlen(e->name) + getXdrStrlen(e->gcText) + 4;
        for (int j = 0; e->members != NULL && j < e->numMembers; j++)
            sum += getXdrStrlen(e->members[j]);
    }
    return xdrSizeClamp_((sum & ~3) + 4);
}

// ---- Share loads ------------------------------------------------------------

bool_t xdr_shareLoad(XDR *xdrs, struct shareLoad *load, ZORHeader *)
{
    // A load owns no memory, so free mode has nothing to do.
    if (xdrs->x_op == XDR_FREE)
        return TRUE;
    // The ints travel as a block before the floats. The element minimums and the fixed sums in the
    // size routines, such as GP_ELEM_MIN(7) and the 28 for a participant, are plain numbers that
    // do not follow these two array lengths.
    for (int i = 0; i < SHARE_LOAD_INTS; i++)
        if (!xdr_int(xdrs, &load->slInts[i]))
            return FALSE;
    for (int i = 0; i < SHARE_LOAD_FLOATS; i++)
        if (!xdr_float(xdrs, &load->slFloats[i]))
            return FALSE;
    return TRUE;
}

bool_t xdr_participantShareLoad(XDR *xdrs, struct participantShareLoad *p, ZORHeader *hdr)
{
    RELEASE_IN_FREE_MODE(xdrs, freeParticipantShareLoad, p);
    if (xdrs->x_op == XDR_DECODE)
        p->name = NULL;
    // The name travels inline, but the load goes through xdr_arrayElement and so has a frame of
    // its own inside the participant's frame.
    return xdr_var_string(xdrs, &p->name) &&
           xdr_arrayElement(xdrs, &p->load, hdr, elemOf_<struct shareLoad, xdr_shareLoad>);
}

int xdrsize_participantShareLoad(const struct participantShareLoad *p)
{
    // With a name that yields 8, the sum is 36 and the result 40. The participant's own frame is
    // not in it; the account's routine adds that.
    return p == NULL ? 0 : ((getXdrStrlen(p->name) + 28) & ~3) + 4;
}

bool_t xdr_globalShareAcctEnt(XDR *xdrs, struct globalShareAcctEnt *acct, ZORHeader *hdr)
{
    RELEASE_IN_FREE_MODE(xdrs, freeGlobalShareAcctEnt, acct);
    if (xdrs->x_op == XDR_DECODE) {
        acct->name = NULL;
        acct->participants = NULL;
        acct->numParticipants = 0;
    }
    // A framed participant: its frame, a string, the framed load of 7 words.
    return xdr_var_string(xdrs, &acct->name) &&
           xdr_arrayElement(xdrs, &acct->load, hdr, elemOf_<struct shareLoad, xdr_shareLoad>) &&
           xdr_int(xdrs, &acct->numParticipants) &&
           xdrFramedEntries_<xdr_participantShareLoad>(xdrs, &acct->numParticipants, &acct->participants, hdr,
                                                       GP_ELEM_MIN(7));
}

int xdrsize_globalShareAcctEnt(const struct globalShareAcctEnt *acct)
{
    if (acct == NULL)
        return 0;
    // The fixed part is taken once per account, with or without participants.
    int sum = getXdrStrlen(acct->name) + 36;
    // The 4 added per participant is its frame word, so one sized 40 costs 44 here.
    for (int i = 0; acct->participants != NULL && i < acct->numParticipants; i++)
        sum += xdrsize_participantShareLoad(&acct->participants[i]) + 4;
    return (sum & ~3) + 4;
}

// Handles one entry and its accounts. The accounts' minimum is 4 * (2 + 8) = 40 bytes: frame,
// empty name, the framed load of 7 words and the participant count.
bool_t xdr_globalFairshareLoadEnt(XDR *xdrs, struct globalFairshareLoadEnt *ent, ZORHeader *hdr)
{
    RELEASE_IN_FREE_MODE(xdrs, freeGlobalFairshareLoadEnt, ent);
    if (xdrs->x_op == XDR_DECODE) {
        ent->name = NULL;
        ent->accts = NULL;
        ent->numAccts = 0;
    }
    // The count travels before the type; the accounts follow both.
    return xdr_var_string(xdrs, &ent->name) && xdr_int(xdrs, &ent->numAccts) && xdr_enum(xdrs, (enum_t *)&ent->type) &&
           xdrFramedEntries_<xdr_globalShareAcctEnt>(xdrs, &ent->numAccts, &ent->accts, hdr, GP_ELEM_MIN(8));
}

int xdrsize_globalFairshareLoadEnt(const struct globalFairshareLoadEnt *ent)
{
    if (ent == NULL)
        return 0;
    int sum = getXdrStrlen(ent->name) + 16;
    // Each account's size is already rounded and covers its participants; only its frame word is
    // added here.
    for (int i = 0; ent->accts != NULL && i < ent->numAccts; i++)
        sum += xdrsize_globalShareAcctEnt(&ent->accts[i]) + 4;
    return (sum & ~3) + 4;
}

bool_t xdr_globalFairshareLoadReply(XDR *xdrs, struct globalFairshareLoadReply *reply, ZORHeader *hdr)
{
    RELEASE_IN_FREE_MODE(xdrs, freeGlobalFairshareLoadReply, reply);
    if (xdrs->x_op == XDR_DECODE) {
        reply->ents = NULL;
        reply->numEnts = 0;
    }
    // The minimum of 4 * (2 + 2) = 16 bytes covers the frame, an empty name, the account count and
    // the type.
    return xdr_int(xdrs, &reply->code) && xdr_int(xdrs, &reply->numEnts) &&
           xdrFramedEntries_<xdr_globalFairshareLoadEnt>(xdrs, &reply->numEnts, &reply->ents, hdr, GP_ELEM_MIN(2));
}

int xdrsize_globalFairshareLoadReply(const struct globalFairshareLoadReply *reply)
{
    if (reply == NULL)
        return 0;
    // A reply without entries comes to 12 + 4 = 16. Each level below has rounded its own result,
    // so the total may exceed the bytes sent.
    int sum = 12;
    for (int i = 0; reply->ents != NULL && i < reply->numEnts; i++)
        sum += xdrsize_globalFairshareLoadEnt(&reply->ents[i]) + 4;
    return (sum & ~3) + 4;
}

// ---- Policy status ----------------------------------------------------------

bool_t xdr_globalFairshareParticipantEnt(XDR *xdrs, struct globalFairshareParticipantEnt *p, ZORHeader *)
{
    RELEASE_IN_FREE_MODE(xdrs, freeGlobalFairshareParticipantEnt, p);
    if (xdrs->x_op == XDR_DECODE)
        p->name = NULL;
    return xdr_var_string(xdrs, &p->name) && xdr_int(xdrs, &p->status);
}

bool_t xdr_globalFairshareStatusEnt(XDR *xdrs, struct globalFairshareStatusEnt *ent, ZORHeader *hdr)
{
    RELEASE_IN_FREE_MODE(xdrs, freeGlobalFairshareStatusEnt, ent);
    if (xdrs->x_op == XDR_DECODE) {
        ent->name = NULL;
        ent->participants = NULL;
        ent->numParticipants = 0;
    }
    // Here GP_ELEM_MIN(1), 12 bytes, stands for a participant: frame, empty name and status.
    return xdr_var_string(xdrs, &ent->name) && xdr_int(xdrs, &ent->numParticipants) &&
           xdrFramedEntries_<xdr_globalFairshareParticipantEnt>(xdrs, &ent->numParticipants, &ent->participants, hdr,
                                                                 GP_ELEM_MIN(1));
}

bool_t xdr_globalPolicyStatus(XDR *xdrs, struct globalPolicyStatus *status, ZORHeader *hdr)
{
    RELEASE_IN_FREE_MODE(xdrs, freeGlobalPolicyStatus, status);
    if (xdrs->x_op == XDR_DECODE) {
        status->text1 = status->text2 = NULL;
        status->fairshares = NULL;
        status->numFairshares = 0;
    }
    // The same 12 bytes here mean a fair-share entry: frame, empty name and participant count. The
    // participants are bounded separately, by the entry's own codec.
    return xdr_var_string(xdrs, &status->text1) && xdr_var_string(xdrs, &status->text2) &&
           xdr_int(xdrs, &status->numFairshares) &&
           xdrFramedEntries_<xdr_globalFairshareStatusEnt>(xdrs, &status->numFairshares, &status->fairshares, hdr,
                                                            GP_ELEM_MIN(1));
}

int xdrsize_globalPolicyStatus(const struct globalPolicyStatus *status)
{
    if (status == NULL)
        return 0;
    // Status entries and participants have no size routines of their own, so both levels are
    // summed in place and rounded once at the end.
    int sum = 16 + getXdrStrlen(status->text1) + getXdrStrlen(status->text2);
    for (int i = 0; status->fairshares != NULL && i < status->numFairshares; i++) {
        const struct globalFairshareStatusEnt *e = &status->fairshares[i];
        // An entry without participants adds its name plus 16; each participant then adds its name
        // plus 8.
        sum += 12 + getXdrStrlen(e->name) + 4;
        for (int j = 0; e->participants != NULL && j < e->numParticipants; j++)
            sum += 8 + getXdrStrlen(e->participants[j].name);
    }
    return (sum & ~3) + 4;
}

bool_t xdr_globalPolicyStatusReply(XDR *xdrs, struct globalPolicyStatusReply *reply, ZORHeader *hdr)
{
    RELEASE_IN_FREE_MODE(xdrs, freeGlobalPolicyStatusReply, reply);
    bool decode = xdrs->x_op == XDR_DECODE;
    if (decode)
        reply->status = NULL;
    if (!xdr_int(xdrs, &reply->code))
        return FALSE;
    // With another code the message ends after this one word, and an encode leaves out a status
    // even if the record holds one.
    if (reply->code != GPOLICY_STATUS_FOLLOWS)
        return TRUE;
    // Zeroed memory lets the release routine run on the status even if its first field fails.
    if (decode && (reply->status = (struct globalPolicyStatus *)calloc(1, sizeof *reply->status)) == NULL) {
        zukerrno = ZUKE_NO_MEM;
        return FALSE;
    }
    // The NULL test serves the encoder: a code that promises a status without one fails here,
    // after the code has been written. A failed decode leaves the status attached for the caller
    // to release.
    return reply->status != NULL && xdr_globalPolicyStatus(xdrs, reply->status, hdr);
}

int xdrsize_globalPolicyStatusReply(const struct globalPolicyStatusReply *reply)
{
    if (reply == NULL)
        return 0;
    // Without a status the inner size is 0, and the result is 12 + 4 = 16.
    return ((12 + xdrsize_globalPolicyStatus(reply->status)) & ~3) + 4;
}
