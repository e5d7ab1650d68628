// Advance reservation codecs. Fields added after the first protocol form
// travel from the version that added them; the key/value lists added at
// version 34 are announced by header flags that the encoders set. A decode
// that fails releases what it had taken.
#include "zuk.xdrrsv.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>
#include <syslog.h>

#include "zuk.xdrelem.h"

namespace {

// Framed minimum sizes that bound a peer's counts.
constexpr int HOSTRSV_ELEM_MIN = 24;
// The oldest form with empty strings and no hosts is an options int, two strings, a host count and
// a time window, 20 bytes, and the element frame adds 4.
constexpr int RSVINFO_ELEM_MIN = 24;
constexpr int POLICY_ELEM_MIN = 20;
// A job travels unframed as three ints: number, index and state.
constexpr int RSVJOB_MIN = 12;
// An event is at least its type and hasShift ints. The shift itself is optional, so it is not part
// of the minimum.
constexpr int ACTION_MIN = 8;

// Just these two event types may carry a shift. An event of another type is still accepted as long
// as hasShift is zero.
bool validShiftType(const struct rsvExecEvent *a)
{
    return a->type == RSV_ACTION_PRE || a->type == RSV_ACTION_POST;
}

// Releases a record at any stage of decoding. The events come from calloc, so shifts not yet read
// are NULL and freeing them does nothing. Unlike zuk_freeRsvExecCmd it does not check event types,
// because a bad type may be the very reason the decode failed.
void releaseExecCmd(struct rsvExecCmd *cmd)
{
    for (int i = 0; cmd->events != NULL && i < cmd->numEvents; i++)
        free(cmd->events[i].shift);
    free(cmd->events);
    free(cmd->cmd);
    free(cmd);
}

// Reads the event count, then the command text, then the events. A count of zero ends the record:
// nothing more is read, *out stays NULL and the call succeeds, so callers must tell "no command"
// from failure by the return value.
bool_t decodeExecCmd(XDR *xdrs, struct rsvExecCmd **out)
{
    int count = 0;
    *out = NULL;
    // The count is checked against the stream before it sizes an allocation. With ACTION_MIN at 8,
    // a count of 100 needs room for at least 800 bytes.
    if (!xdr_int(xdrs, &count) || !countFits_(xdrs, count, ACTION_MIN))
        return FALSE;
    if (count == 0)
        return TRUE;
    struct rsvExecCmd *cmd = (struct rsvExecCmd *)calloc(1, sizeof *cmd);
    if (cmd == NULL)
        return FALSE;
    cmd->events = (struct rsvExecEvent *)calloc((size_t)count, sizeof *cmd->events);
    bool_t ok = cmd->events != NULL && xdr_var_string(xdrs, &cmd->cmd);
    // numEvents is set as soon as the array exists, before any event is read, so that
    // releaseExecCmd walks the whole array after a failure part of the way through.
    if (cmd->events != NULL)
        cmd->numEvents = count;
    for (int i = 0; ok && i < count; i++) {
        struct rsvExecEvent *a = &cmd->events[i];
        ok = xdr_int(xdrs, &a->type) && xdr_int(xdrs, &a->hasShift);
        if (ok && a->hasShift) {
            // The type is tested before the allocation, so a shift on a type that may not have one
            // fails the decode without taking memory. An event with a shift uses 12 bytes of the
            // stream, one without uses 8.
            ok = validShiftType(a) && (a->shift = (int *)malloc(sizeof(int))) != NULL && xdr_int(xdrs, a->shift);
        }
    }
    if (!ok) {
        releaseExecCmd(cmd);
        return FALSE;
    }
    *out = cmd;
    return TRUE;
}

// A NULL record and a record without command text are both sent as a lone zero count, which
// decodeExecCmd turns back into a NULL pointer.
bool_t encodeExecCmd(XDR *xdrs, struct rsvExecCmd *cmd)
{
    int count = cmd != NULL && cmd->cmd != NULL ? cmd->numEvents : 0;
    if (!xdr_int(xdrs, &count))
        return FALSE;
    if (count == 0)
        return TRUE;
    if (count < 0 || cmd->events == NULL || !xdr_var_string(xdrs, &cmd->cmd))
        return FALSE;
    for (int i = 0; i < count; i++) {
        struct rsvExecEvent *a = &cmd->events[i];
        if (!xdr_int(xdrs, &a->type) || !xdr_int(xdrs, &a->hasShift))
            return FALSE;
        // These are the decoder's own conditions, so an event that the peer would refuse is
        // refused here.
        if (a->hasShift && (!validShiftType(a) || a->shift == NULL || !xdr_int(xdrs, a->shift)))
            return FALSE;
    }
    return TRUE;
}

void freePKVPList(PKVPs **list)
{
    // The list struct is freed separately after free_PKVPs, and the pointer is cleared so that a
    // later release does nothing.
    if (*list != NULL) {
        free_PKVPs(*list);
        free(*list);
        *list = NULL;
    }
}

// A new list with no pairs and an empty name, as an older peer's record gets.
bool_t emptyPKVPs(PKVPs **list)
{
    *list = (PKVPs *)calloc(1, sizeof(PKVPs));
    if (*list == NULL)
        return FALSE;
    if (((*list)->name = strdup("")) == NULL) {
        freePKVPList(list);
        return FALSE;
    }
    return TRUE;
}

// The key/value list of the add request and the information entry.
bool_t extList(XDR *xdrs, PKVPs **list, ZORHeader *hdr, const char *codec)
{
    // The flag has to be set before the test below, which reads it. An encoder at exactly
    // RSV_EXT_VERSION therefore sends the list, an older one does not, and a newer one sends it
    // without a flag. Since the header changes while the body is encoded, the flag reaches the
    // peer only if the header is written out afterwards.
    if (xdrs->x_op == XDR_ENCODE && hdr->version == RSV_EXT_VERSION)
        hdr->reserved0 |= RSV_EXT_FLAG;
    bool travels = hdr->version > RSV_EXT_VERSION ||
                   (hdr->version == RSV_EXT_VERSION && (hdr->reserved0 & RSV_EXT_FLAG));
    // Once the list travels, a NULL list is an encoding error. A caller with no pairs has to
    // supply an empty list.
    if (xdrs->x_op == XDR_ENCODE)
        return !travels || (*list != NULL && xdr_PKVPs(xdrs, *list, hdr));
    // The old list is released before a new one is made, so on decode *list must be NULL or own a
    // list. The request and entry codecs here clear it beforehand.
    freePKVPList(list);
    // A list that did not travel is replaced by an empty one, so after a successful decode the
    // pointer is not NULL whatever the peer's version.
    if (!travels)
        return emptyPKVPs(list);
    *list = (PKVPs *)calloc(1, sizeof(PKVPs));
    if (*list == NULL) {
        if (codec != NULL)
            zo_syslog(LOG_ERR, "%s: %s() failed.", codec, "calloc/PKVPs");
        return FALSE;
    }
    // On failure the partly read list stays in *list. The caller's cleanup, freeAddRsv or
    // freeRsvInfo, releases it.
    return xdr_PKVPs(xdrs, *list, hdr);
}

bool_t strs2(XDR *xdrs, char **const *members, int n)
{
    for (int i = 0; i < n; i++)
        if (!xdr_var_string2(xdrs, members[i]))
            return FALSE;
    return TRUE;
}

// Takes the addresses of the members rather than their values, so that the fields in the record
// are cleared as well as freed.
void freeTextMembers(char **const *members, int n)
{
    for (int i = 0; i < n; i++) {
        free(*members[i]);
        *members[i] = NULL;
    }
}

// A decoded string an older peer did not send.
bool_t emptyText(char **text)
{
    // The text must be a heap copy, since freeTextMembers later passes it to free like a decoded
    // string.
    return (*text = strdup("")) != NULL;
}

// Serves both XDR_FREE and a failed decode. It can run on a partly decoded request because
// xdr_addRsvRequest clears the pointers and the host count before reading.
void freeAddRsv(struct addRsvRequest *req)
{
    char **const texts[] = {&req->name, &req->resReq, &req->timeWindow, &req->desc, &req->rsvName, &req->rsvUnit};
    freeTextMembers(texts, 6);
    for (int i = 0; req->askedHosts != NULL && i < req->numAskedHosts; i++)
        free(req->askedHosts[i]);
    free(req->askedHosts);
    req->askedHosts = NULL;
    req->numAskedHosts = 0;
    freePKVPList(&req->keyValues);
}

// One body for encode and decode, so the order of the calls is the wire order and must not change.
// It releases nothing itself: on failure it returns at once and xdr_addRsvRequest cleans up after
// a decode.
bool_t addRsvFields(XDR *xdrs, struct addRsvRequest *req, ZORHeader *hdr)
{
    if (!xdr_int(xdrs, &req->options) || !xdr_var_string(xdrs, &req->name) || !xdr_int(xdrs, &req->minNumProcs) ||
        !xdr_int(xdrs, &req->maxNumProcs) || !xdr_int(xdrs, &req->numAskedHosts))
        return FALSE;
    if (!countFits_(xdrs, req->numAskedHosts, 4) || !allocItems_(xdrs, &req->askedHosts, req->numAskedHosts)) {
        // With the count at zero, later cleanup does not walk an array that was not allocated.
        req->numAskedHosts = 0;
        return FALSE;
    }
    // This catches an encode whose request claims hosts but has no array.
    if (req->numAskedHosts > 0 && req->askedHosts == NULL)
        return FALSE;
    for (int i = 0; i < req->numAskedHosts; i++)
        if (!xdr_var_string(xdrs, &req->askedHosts[i]))
            return FALSE;
    if (!xdr_var_string2(xdrs, &req->resReq) || !xdr_var_string2(xdrs, &req->timeWindow))
        return FALSE;
    // For an older peer these two stay NULL after a decode, whereas rsvUnit below becomes an empty
    // string. Readers of desc and rsvName must allow for NULL.
    if (hdr->version >= RSV_USED_VERSION && (!xdr_var_string2(xdrs, &req->desc) || !xdr_var_string2(xdrs, &req->rsvName)))
        return FALSE;
    if (hdr->version >= RSV_UNIT_VERSION) {
        if (!xdr_var_string2(xdrs, &req->rsvUnit))
            return FALSE;
    } else if (xdrs->x_op == XDR_DECODE && !emptyText(&req->rsvUnit)) {
        return FALSE;
    }
    return extList(xdrs, &req->keyValues, hdr, NULL);
}

void freeHostRsvs(struct rsvInfoEnt *ent)
{
    for (int i = 0; ent->rsvHosts != NULL && i < ent->numRsvHosts; i++)
        free(ent->rsvHosts[i].hostName);
    free(ent->rsvHosts);
    ent->rsvHosts = NULL;
    ent->numRsvHosts = 0;
}

// Releases what the entry owns, not the entry itself. It relies on the memset in xdr_rsvInfoEnt,
// which leaves members that were not reached as NULL.
void freeRsvInfo(struct rsvInfoEnt *ent)
{
    char **const texts[] = {&ent->rsvId,    &ent->name,     &ent->timeWindow, &ent->desc,
                            &ent->nextInstance, &ent->creator, &ent->rsvUnit};
    freeTextMembers(texts, 7);
    freeHostRsvs(ent);
    free(ent->jobIds);
    free(ent->jobStates);
    ent->jobIds = NULL;
    ent->jobStates = NULL;
    ent->numRsvJobs = 0;
    // This list has no stored count. The first NULL slot ends it.
    for (int i = 0; ent->disabledDurations != NULL && ent->disabledDurations[i] != NULL; i++)
        free(ent->disabledDurations[i]);
    free(ent->disabledDurations);
    ent->disabledDurations = NULL;
    freePKVPList(&ent->keyValues);
}

// Job ids and states are parallel arrays sharing one count, but they travel interleaved, as
// number, index and state for one job before the next.
bool_t rsvJobs(XDR *xdrs, struct rsvInfoEnt *ent)
{
    if (!xdr_int(xdrs, &ent->numRsvJobs))
        return FALSE;
    if (xdrs->x_op == XDR_DECODE) {
        if (!countFits_(xdrs, ent->numRsvJobs, RSVJOB_MIN) || !allocItems_(xdrs, &ent->jobIds, ent->numRsvJobs) ||
            !allocItems_(xdrs, &ent->jobStates, ent->numRsvJobs)) {
            // If the second allocation fails, the first array is still held by the entry, and
            // freeRsvInfo releases it.
            ent->numRsvJobs = 0;
            return FALSE;
        }
    } else if (ent->numRsvJobs > 0 && (ent->jobIds == NULL || ent->jobStates == NULL)) {
        return FALSE;
    }
    for (int i = 0; i < ent->numRsvJobs; i++) {
        int num = 0, index = 0;
        // The 64-bit id is split into two ints before the write and, on decode, joined again after
        // the read. The two conversions sit on either side of the same xdr_int calls for that
        // reason.
        if (xdrs->x_op == XDR_ENCODE)
            jobId64To32(ent->jobIds[i], &num, &index);
        if (!xdr_int(xdrs, &num) || !xdr_int(xdrs, &index) || !xdr_int(xdrs, &ent->jobStates[i]))
            return FALSE;
        if (xdrs->x_op == XDR_DECODE)
            jobId32To64(&ent->jobIds[i], num, index);
    }
    return TRUE;
}

// The count exists only on the wire. An encoder finds it by walking to the NULL terminator, and a
// decoder rebuilds the terminator: two texts are sent as count 2 and decoded into three slots.
bool_t disabledDurations(XDR *xdrs, struct rsvInfoEnt *ent)
{
    int count = 0;
    if (xdrs->x_op == XDR_ENCODE)
        while (ent->disabledDurations != NULL && ent->disabledDurations[count] != NULL)
            count++;
    if (!xdr_int(xdrs, &count))
        return FALSE;
    if (xdrs->x_op == XDR_DECODE) {
        // INT_MAX is refused so that the count plus the terminator slot still fits an int.
        if (!countFits_(xdrs, count, 4) || count == INT_MAX)
            return FALSE;
        // Zeroed storage supplies the terminator and also marks the slots not yet read, so cleanup
        // after a failure stops at the first of them.
        ent->disabledDurations = (char **)calloc((size_t)count + 1, sizeof(char *));
        if (ent->disabledDurations == NULL)
            return FALSE;
    }
    for (int i = 0; i < count; i++)
        if (!xdr_var_string(xdrs, &ent->disabledDurations[i]))
            return FALSE;
    return TRUE;
}

// The version blocks follow one another in wire order, and a block that the header's version lacks
// takes no bytes. On decode its members keep the zeros from xdr_rsvInfoEnt, apart from rsvUnit and
// the key/value list, which get empty values.
bool_t rsvInfoFields(XDR *xdrs, struct rsvInfoEnt *ent, ZORHeader *hdr)
{
    if (!xdr_int(xdrs, &ent->options) || !xdr_var_string(xdrs, &ent->rsvId) || !xdr_var_string(xdrs, &ent->name) ||
        !xdr_int(xdrs, &ent->numRsvHosts))
        return FALSE;
    if (!countFits_(xdrs, ent->numRsvHosts, HOSTRSV_ELEM_MIN) ||
        !allocItems_(xdrs, &ent->rsvHosts, ent->numRsvHosts)) {
        ent->numRsvHosts = 0;
        return FALSE;
    }
    if (ent->numRsvHosts > 0 && ent->rsvHosts == NULL)
        return FALSE;
    // Hosts are framed as elements, unlike the jobs and the disabled durations, which are written
    // bare.
    for (int i = 0; i < ent->numRsvHosts; i++)
        if (!xdr_arrayElement(xdrs, &ent->rsvHosts[i], hdr, elemOf_<struct hostRsvInfoEnt, xdr_hostRsvInfoEnt>))
            return FALSE;
    if (!xdr_var_string(xdrs, &ent->timeWindow))
        return FALSE;
    if (hdr->version >= RSV_JOBS_VERSION && !rsvJobs(xdrs, ent))
        return FALSE;
    if (hdr->version >= RSV_USED_VERSION) {
        char **const texts[] = {&ent->nextInstance, &ent->creator};
        if (!disabledDurations(xdrs, ent) || !xdr_var_string2(xdrs, &ent->desc) ||
            !xdr_int(xdrs, &ent->state) || !strs2(xdrs, texts, 2))
            return FALSE;
    }
    if (hdr->version >= RSV_UNIT_VERSION) {
        if (!xdr_var_string2(xdrs, &ent->rsvUnit)) {
            zo_syslog(LOG_ERR, "%s: %s() failed.", "xdr_rsvInfoEnt", "xdr_var_string2/rsvUnit");
            return FALSE;
        }
    } else if (xdrs->x_op == XDR_DECODE && !emptyText(&ent->rsvUnit)) {
        return FALSE;
    }
    return extList(xdrs, &ent->keyValues, hdr, "xdr_rsvInfoEnt");
}

// Counted entries framed as elements; a decode failure releases the
// entries in reverse order from the failing one (whose record may have
// decoded inside a frame that then failed), then the array.
template <typename E, bool_t (*Codec)(XDR *, E *, ZORHeader *)>
bool_t entries(XDR *xdrs, int *count, E **items, ZORHeader *hdr, int minBytes)
{
    // Freeing does not touch the stream or the count. Clearing *items is what makes a second
    // release do nothing, since the loop tests it first.
    if (xdrs->x_op == XDR_FREE) {
        for (int i = 0; *items != NULL && i < *count; i++)
            xdr_zorfree(elemOf_<E, Codec>, &(*items)[i], hdr);
        free(*items);
        *items = NULL;
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE &&
        (!countFits_(xdrs, *count, minBytes) || !allocItems_(xdrs, items, *count))) {
        *count = 0;
        return FALSE;
    }
    if (*count > 0 && *items == NULL)
        return FALSE;
    for (int i = 0; i < *count; i++) {
        if (xdr_arrayElement(xdrs, &(*items)[i], hdr, elemOf_<E, Codec>))
            continue;
        if (xdrs->x_op == XDR_DECODE) {
            // The failing entry may already have been released by its own codec. Both codecs used
            // here clear their pointers when they do so, so the second release finds nothing to
            // free.
            for (int j = i; j >= 0; j--)
                xdr_zorfree(elemOf_<E, Codec>, &(*items)[j], hdr);
            free(*items);
            *items = NULL;
            *count = 0;
        }
        return FALSE;
    }
    return TRUE;
}

int size12(const char *s)
{
    return s == NULL ? 12 : xdrsize_str_(s);
}

int sizeOrEmpty(const char *s)
{
    return xdrsize_str_(s == NULL ? "" : s);
}

}  // namespace

// Returns -1 at the first event that has a shift under a type that may not carry one. The record
// then stays with the caller and *cmd is still set; shifts before that event are already freed and
// cleared, so the events can be walked again. A NULL record counts as success.
int zuk_freeRsvExecCmd(struct rsvExecCmd **cmd)
{
    if (cmd == NULL || *cmd == NULL)
        return 0;
    struct rsvExecCmd *rec = *cmd;
    for (int i = 0; rec->events != NULL && i < rec->numEvents; i++) {
        struct rsvExecEvent *a = &rec->events[i];
        if (a->hasShift && !validShiftType(a))
            return -1;
        free(a->shift);
        a->shift = NULL;
    }
    free(rec->events);
    free(rec->cmd);
    free(rec);
    *cmd = NULL;
    return 0;
}

void rsvPolicy_clearRsvPolicyInfo(struct rsvPolicyInfoEnt *ent)
{
    if (ent == NULL)
        return;
    char **const texts[] = {&ent->policyText1, &ent->policyText2, &ent->policyText3, &ent->policyText4};
    freeTextMembers(texts, 4);
}

// A list is walked only when its count is positive and its storage set;
// every pointer is cleared, so a second release does nothing.
void rsvPolicy_clearRsrcRsvPolicy(struct rsrcRsvPolicy *policy)
{
    if (policy == NULL)
        return;
    free(policy->name);
    policy->name = NULL;
    for (int k = 0; k < RSRC_RSV_POLICY_ITEM_LISTS; k++) {
        if (policy->numItems[k] > 0 && policy->items[k] != NULL)
            for (int i = 0; i < policy->numItems[k]; i++)
                free(policy->items[k][i].name);
        // The array is freed outside the test, so storage held with a zero count is released too.
        // The counts keep their values.
        free(policy->items[k]);
        policy->items[k] = NULL;
    }
    if (policy->numNames > 0 && policy->names != NULL)
        for (int i = 0; i < policy->numNames; i++)
            free(policy->names[i]);
    free(policy->names);
    policy->names = NULL;
}

bool_t xdr_rsvExecCmd(XDR *xdrs, struct rsvExecCmd **cmd, ZORHeader *hdr)
{
    (void)hdr;
    if (cmd == NULL)
        return FALSE;
    switch (xdrs->x_op) {
    case XDR_FREE:
        // The release function reports 0 for success, the opposite sense of bool_t, hence the
        // comparison.
        return zuk_freeRsvExecCmd(cmd) == 0;
    case XDR_ENCODE:
        return encodeExecCmd(xdrs, *cmd);
    default:
        return decodeExecCmd(xdrs, cmd);
    }
}

bool_t xdr_addRsvRequest(XDR *xdrs, struct addRsvRequest *req, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE) {
        freeAddRsv(req);
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE) {
        char **const texts[] = {&req->name, &req->resReq, &req->timeWindow, &req->desc, &req->rsvName, &req->rsvUnit};
        // The pointers are cleared before the first read, so a failure at any field leaves
        // freeAddRsv with either NULL or decoded data. Whatever they pointed to before is not
        // freed, so the request must not own anything when a decode starts.
        for (char **const t : texts)
            *t = NULL;
        req->askedHosts = NULL;
        req->numAskedHosts = 0;
        req->keyValues = NULL;
    }
    if (addRsvFields(xdrs, req, hdr))
        return TRUE;
    // After a failed encode the request still belongs to the caller, so nothing is released.
    if (xdrs->x_op == XDR_DECODE)
        freeAddRsv(req);
    return FALSE;
}

// Handles the two strings that modRsvRequest adds to the embedded add request. disableDates comes
// first on the wire.
bool_t xdr_modRsvRequestOnly(XDR *xdrs, struct modRsvRequest *req, ZORHeader *hdr)
{
    (void)hdr;
    if (xdrs->x_op == XDR_DECODE)
        req->rsvId = req->disableDates = NULL;
    return xdr_var_string2(xdrs, &req->disableDates) && xdr_var_string2(xdrs, &req->rsvId);
}

// The request travels as two framed elements, its own strings and then the embedded add request.
// Freeing bypasses the frames and calls the two codecs directly.
bool_t xdr_modRsvRequest(XDR *xdrs, struct modRsvRequest *req, ZORHeader *hdr)
{
    if (xdrs == NULL || req == NULL)
        return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        xdr_modRsvRequestOnly(xdrs, req, hdr);
        return xdr_addRsvRequest(xdrs, &req->addReq, hdr);
    }
    if (!xdr_arrayElement(xdrs, req, hdr, elemOf_<struct modRsvRequest, xdr_modRsvRequestOnly>))
        return FALSE;
    if (xdr_arrayElement(xdrs, &req->addReq, hdr, elemOf_<struct addRsvRequest, xdr_addRsvRequest>))
        return TRUE;
    if (xdrs->x_op == XDR_DECODE) {
        // The add request has its own cleanup, so after its codec fails just the strings from the
        // first element remain to be released.
        char **const texts[] = {&req->rsvId, &req->disableDates};
        freeTextMembers(texts, 2);
    }
    return FALSE;
}

bool_t xdr_rmRsvRequest(XDR *xdrs, struct rmRsvRequest *req, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE) {
        free(req->rsvId);
        req->rsvId = NULL;
        return xdrfree_complex_optRmRsvRequest(&req->opts);
    }
    if (xdrs->x_op == XDR_DECODE)
        req->rsvId = NULL;
    if (!xdr_var_string(xdrs, &req->rsvId))
        return FALSE;
    // The encoder decides by version alone, because its flag is not set until the options have
    // been written. The decoder at exactly RSV_EXT_VERSION needs the flag; above that version the
    // options are expected without it.
    bool travels = xdrs->x_op == XDR_ENCODE ? hdr->version >= RSV_EXT_VERSION
                                            : hdr->version > RSV_EXT_VERSION ||
                                                  (hdr->version == RSV_EXT_VERSION && (hdr->reserved0 & RSV_RM_EXT_FLAG));
    // When the options do not travel, req->opts is left as it was, so a decoding caller should
    // fill in defaults first.
    bool_t ok = !travels || xdr_complex(xdrs, &req->opts, __structinfo_optRmRsvRequest);
    if (ok && xdrs->x_op == XDR_ENCODE && hdr->version == RSV_EXT_VERSION)
        hdr->reserved0 |= RSV_RM_EXT_FLAG;
    if (!ok && xdrs->x_op == XDR_DECODE) {
        free(req->rsvId);
        req->rsvId = NULL;
    }
    return ok;
}

bool_t xdr_hostRsvInfoEnt(XDR *xdrs, struct hostRsvInfoEnt *ent, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE) {
        free(ent->hostName);
        ent->hostName = NULL;
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE)
        ent->hostName = NULL;
    int *const ints[] = {&ent->numReserved, &ent->numActiveJobs, &ent->hostCapacity, &ent->hostMaxJobs};
    // If the ints fail on decode, hostName may already be set. Within a reservation entry,
    // freeHostRsvs releases it, as the host is part of the counted array.
    if (!xdr_var_string(xdrs, &ent->hostName) || !xdrInts_(xdrs, ints, 4))
        return FALSE;
    if (hdr->version >= RSV_USED_VERSION)
        return xdr_int(xdrs, &ent->numUsed);
    // Older peers do not send this count, so it is set rather than left undefined.
    if (xdrs->x_op == XDR_DECODE)
        ent->numUsed = 0;
    return TRUE;
}

bool_t xdr_rsvInfoEnt(XDR *xdrs, struct rsvInfoEnt *ent, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE) {
        freeRsvInfo(ent);
        return TRUE;
    }
    // Zeroing the whole entry gives defaults to fields an older peer omits and makes freeRsvInfo
    // usable after a failure at any point. Earlier contents are overwritten without being freed.
    if (xdrs->x_op == XDR_DECODE)
        memset(ent, 0, sizeof *ent);
    if (rsvInfoFields(xdrs, ent, hdr))
        return TRUE;
    if (xdrs->x_op == XDR_DECODE)
        freeRsvInfo(ent);
    return FALSE;
}

bool_t xdr_rsvInfoReply(XDR *xdrs, struct rsvInfoReply *reply, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_DECODE) {
        // An empty reply is set up first, so a failure while reading the count leaves nothing to
        // release.
        reply->numRsvs = 0;
        reply->rsvs = NULL;
    }
    if (xdrs->x_op != XDR_FREE && !xdr_int(xdrs, &reply->numRsvs))
        return FALSE;
    return entries<struct rsvInfoEnt, xdr_rsvInfoEnt>(xdrs, &reply->numRsvs, &reply->rsvs, hdr, RSVINFO_ELEM_MIN);
}

bool_t xdr_rsvPolicyInfoEnt(XDR *xdrs, struct rsvPolicyInfoEnt *ent, ZORHeader *hdr)
{
    (void)hdr;
    if (xdrs->x_op == XDR_FREE) {
        rsvPolicy_clearRsvPolicyInfo(ent);
        return TRUE;
    }
    char **const texts[] = {&ent->policyText1, &ent->policyText2, &ent->policyText3, &ent->policyText4};
    if (xdrs->x_op == XDR_DECODE)
        for (char **const t : texts)
            *t = NULL;
    for (char **const t : texts) {
        if (!xdr_var_string(xdrs, t)) {
            if (xdrs->x_op == XDR_DECODE)
                rsvPolicy_clearRsvPolicyInfo(ent);
            return FALSE;
        }
    }
    return TRUE;
}

bool_t xdr_rsvPolicyReply(XDR *xdrs, struct rsvPolicyReply *reply, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_DECODE) {
        reply->numPolicies = 0;
        reply->policies = NULL;
    }
    // badIndex sits between the count and the entries on the wire, so it must be read before the
    // entries are decoded.
    if (xdrs->x_op != XDR_FREE && (!xdr_int(xdrs, &reply->numPolicies) || !xdr_int(xdrs, &reply->badIndex)))
        return FALSE;
    return entries<struct rsvPolicyInfoEnt, xdr_rsvPolicyInfoEnt>(xdrs, &reply->numPolicies, &reply->policies, hdr,
                                                                 POLICY_ELEM_MIN);
}

bool_t xdr_ResAlloc(XDR *xdrs, struct ResAlloc *ra, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE) {
        free(ra->resName);
        ra->resName = NULL;
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE)
        ra->resName = NULL;
    // Holds the name of the group of fields that failed, so that the log message and the cleanup
    // are written once for both version forms.
    const char *failed = NULL;
    if (!xdr_var_string(xdrs, &ra->resName) || !xdr_int(xdrs, &ra->count) || !xdr_int(xdrs, &ra->numRun))
        failed = "resName/count/numRun";
    else if (hdr->version >= RSV_USED_VERSION && !xdr_int(xdrs, &ra->numSusp))
        failed = "numSusp";
    if (failed == NULL) {
        if (hdr->version < RSV_USED_VERSION && xdrs->x_op == XDR_DECODE)
            ra->numSusp = 0;
        return TRUE;
    }
    zo_syslog(LOG_ERR, "%s: %s() failed.", "xdr_ResAlloc", failed);
    if (xdrs->x_op == XDR_DECODE) {
        free(ra->resName);
        ra->resName = NULL;
    }
    return FALSE;
}

bool_t xdr_tmDay(XDR *xdrs, struct tmDay *day, ZORHeader *hdr)
{
    (void)hdr;
    if (xdrs == NULL || day == NULL)
        return FALSE;
    if (xdrs->x_op == XDR_FREE)
        return TRUE;
    // The weekday travels second, between the day of the month and the month. The record owns no
    // memory, so freeing has nothing to do.
    int *const ints[] = {&day->mday, &day->wday, &day->mon, &day->year};
    return xdrInts_(xdrs, ints, 4);
}

// Counts 4 bytes for the event count and 8 for an event's type and hasShift, plus 4 for a valid
// shift. Two events, one of them with a shift, come to 4 + 8 + 12 = 24 bytes besides the text.
int xdrsize_rsvExecCmd(const struct rsvExecCmd *cmd)
{
    if (cmd == NULL)
        return 0;
    int size = xdrsize_str_(cmd->cmd) + 4;
    for (int i = 0; cmd->events != NULL && i < cmd->numEvents; i++)
        size += 8 + (cmd->events[i].hasShift && validShiftType(&cmd->events[i]) ? 4 : 0);
    return size;
}

int xdrsize_addRsvRequest(const struct addRsvRequest *req)
{
    // The 16 bytes are the four ints: options, the two processor limits and the host count. No
    // header is passed, so version-dependent fields are counted even if the peer is too old to get
    // them.
    int size = 16 + xdrsize_str_(req->name) + xdrsize_str_(req->resReq) + sizeOrEmpty(req->timeWindow) +
               xdrsize_str_(req->desc) + sizeOrEmpty(req->rsvName) + xdrsize_str_(req->rsvUnit) +
               xdrsize_PKVPs(req->keyValues);
    for (int i = 0; req->askedHosts != NULL && i < req->numAskedHosts; i++)
        size += xdrsize_str_(req->askedHosts[i]);
    return size;
}

int xdrsize_modRsvRequest(const struct modRsvRequest *req)
{
    return xdrsize_addRsvRequest(&req->addReq) + 128 + size12(req->disableDates) + size12(req->rsvId);
}

int xdrsize_rmRsvRequest(struct rmRsvRequest *req)
{
    return xdrsize_str_(req->rsvId) + xdrsize_complex(&req->opts, __structinfo_optRmRsvRequest);
}

int xdrsize_hostRsvInfoEnt(const struct hostRsvInfoEnt *ent)
{
    // Five ints, including numUsed, which older peers are not sent.
    return xdrsize_str_(ent->hostName) + 20;
}

int xdrsize_rsvInfoEnt(const struct rsvInfoEnt *ent)
{
    // The sum is kept in 64 bits and clamped to an int at the end, since many jobs could overflow
    // it. Jobs are counted at 20 bytes although rsvJobs writes 12, so three jobs count as 60
    // against 36 sent.
    int64_t size = 4 + xdrsize_str_(ent->rsvId) + xdrsize_str_(ent->name) + 8 + xdrsize_str_(ent->timeWindow) +
               20 * xdrCount_(ent->numRsvJobs) + 4 + size12(ent->desc) + 4 +
               size12(ent->nextInstance) + xdrsize_str_(ent->creator) + xdrsize_str_(ent->rsvUnit) +
               xdrsize_PKVPs(ent->keyValues);
    // The extra 4 bytes for a host allow for its element frame.
    for (int i = 0; ent->rsvHosts != NULL && i < ent->numRsvHosts; i++)
        size += xdrsize_hostRsvInfoEnt(&ent->rsvHosts[i]) + 4;
    for (int i = 0; ent->disabledDurations != NULL && ent->disabledDurations[i] != NULL; i++)
        size += xdrsize_str_(ent->disabledDurations[i]) + 8;
    return xdrSizeClamp_(size);
}

int xdrsize_rsvInfoReply(const struct rsvInfoReply *reply)
{
    int size = 4;
    for (int i = 0; reply->rsvs != NULL && i < reply->numRsvs; i++)
        size += xdrsize_rsvInfoEnt(&reply->rsvs[i]) + 4;
    return size;
}

int xdrsize_rsvPolicyInfoEnt(const struct rsvPolicyInfoEnt *ent)
{
    return xdrsize_str_(ent->policyText1) + xdrsize_str_(ent->policyText2) + xdrsize_str_(ent->policyText3) +
           xdrsize_str_(ent->policyText4);
}

int xdrsize_rsvPolicyReply(const struct rsvPolicyReply *reply)
{
    // Two ints come before the entries: the policy count and badIndex.
    int size = 8;
    for (int i = 0; reply->policies != NULL && i < reply->numPolicies; i++)
        size += xdrsize_rsvPolicyInfoEnt(&reply->policies[i]) + 4;
    return size;
}

int xdrsize_ResAlloc(const struct ResAlloc *ra)
{
    return xdrsize_str_(ra->resName) + 12;
}

int xdrsize_RsvEnt(const struct RsvEnt *ent)
{
    int64_t jobs = xdrCount_(ent->numRsvJobs);
    // The periods hang off a separate record that may be NULL, which counts as none.
    int64_t periods = ent->disabledDurations != NULL ? xdrCount_(ent->disabledDurations->numEnts) : 0;
    // Two jobs and one period add 12 * 2 + 32 = 56 bytes to the fixed part. As in
    // xdrsize_rsvInfoEnt, the total is built in 64 bits and then clamped.
    int64_t size = 44 + xdrsize_str_(ent->creator) + 12 * jobs + 32 * periods + xdrsize_rsvExecCmd(ent->execCmd) +
               xdrsize_PKVPs(ent->keyValues);
    for (const char *text : {ent->version, ent->rsvId, ent->name, ent->timeWindow, ent->description,
                             ent->nextInstance, ent->rsvUnit})
        size += xdrsize_str_(text);
    for (int i = 0; ent->alloc != NULL && i < ent->numAlloc; i++)
        size += xdrsize_ResAlloc(&ent->alloc[i]) + 4;
    for (int i = 0; ent->users != NULL && i < ent->numUsers; i++)
        size += xdrsize_str_(ent->users[i]) + 4;
    return xdrSizeClamp_(size);
}

// A NULL array gives 4, the size of the count alone, whatever count says.
int xdrsize_RsvEnt_Vector(const struct RsvEnt *ents, int count)
{
    int size = 4;
    for (int i = 0; ents != NULL && i < count; i++)
        size += xdrsize_RsvEnt(&ents[i]) + 4;
    return size;
}
