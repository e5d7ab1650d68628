// Guaranteed pool codecs. Hosts and the third list travel from version 25;
// from version 34 the pool's extra figures follow under header flag 0x1
// and the consumer and host figures under the reserved word's value 6. A
// consumer's pairs travel only when the sender set header flag 0x2 itself.
#include "zuk.xdrgpool.h"

#include <stdlib.h>
#include <string.h>
#include <syslog.h>

#include <initializer_list>

#include "lib.xdrvorn.h"
#include "zuk.xdrbroker.h"
#include "zuk.xdrelem.h"

// Encodes, decodes, releases and sizes pool, consumer, host and power-policy records. A list is
// handled in three steps: the count travels, allocCounted gives a decode its zeroed array, and
// framed runs the element's codec over it. poolFields does this for consumers and, through
// hostsPart, for hosts. One header is shared by the whole tree: encoding sets bits in its reserved
// words, and decoding tests them to learn which optional parts are present. Failed decodes of
// pools and policies release what they had built, while consumers and hosts leave that to the pool
// that holds them.
#define GPOOL_ROW(t, i, m) {i, #m, offsetof(t, m), FIELDTYPE_ELEM, &xdr_prim_int, NULL}
// Describes the struct to both its codec and its size routine, so a field added here reaches the
// two together. Indexes run from 0 to 13 in row order. The admins row is written out because
// GPOOL_ROW makes int rows only; it is also the one field that needs freeing.
const structinfo __structinfo_extrainfo_gpoolent[] = {
    {0, "admins", offsetof(struct extrainfo_gpoolent, admins), FIELDTYPE_ELEM, &xdr_prim_string, NULL},
    GPOOL_ROW(struct extrainfo_gpoolent, 1, memPerPackage),
    GPOOL_ROW(struct extrainfo_gpoolent, 2, slotsPerPackage),
    GPOOL_ROW(struct extrainfo_gpoolent, 3, availSlots),
    GPOOL_ROW(struct extrainfo_gpoolent, 4, availMem),
    GPOOL_ROW(struct extrainfo_gpoolent, 5, totalSlots),
    GPOOL_ROW(struct extrainfo_gpoolent, 6, totalMem),
    GPOOL_ROW(struct extrainfo_gpoolent, 7, totalUsedSlots),
    GPOOL_ROW(struct extrainfo_gpoolent, 8, totalUsedMem),
    GPOOL_ROW(struct extrainfo_gpoolent, 9, slotsUsedByOwner),
    GPOOL_ROW(struct extrainfo_gpoolent, 10, memUsedByOwner),
    GPOOL_ROW(struct extrainfo_gpoolent, 11, loanUse),
    GPOOL_ROW(struct extrainfo_gpoolent, 12, slotsUsedByLoaning),
    GPOOL_ROW(struct extrainfo_gpoolent, 13, memUsedByLoaning),
    STRUCTINFO_END(struct extrainfo_gpoolent),
};

// The rows are ints throughout, so decoding these figures leaves nothing to release, and the
// consumer's free paths pass over them.
const structinfo __structinfo_extConInfo[] = {
    GPOOL_ROW(struct extConInfo, 0, slotUse),
    GPOOL_ROW(struct extConInfo, 1, memUse),
    GPOOL_ROW(struct extConInfo, 2, usedInOwnerPool),
    GPOOL_ROW(struct extConInfo, 3, slotUseInOwnerPool),
    GPOOL_ROW(struct extConInfo, 4, memUseInOwnerPool),
    GPOOL_ROW(struct extConInfo, 5, memLoanUse),
    GPOOL_ROW(struct extConInfo, 6, slotsLoanUse),
    STRUCTINFO_END(struct extConInfo),
};
#undef GPOOL_ROW

namespace {

// Framed minimum sizes that bound a peer's counts.
constexpr int POOL_ELEM_MIN = 72;
constexpr int CONSUMER_ELEM_MIN = 28;
constexpr int HOST_ELEM_MIN = 28;
// Nine words of 4 bytes, the first being the element's frame.
constexpr int POLICY_ELEM_MIN = 36;   // length, name, count, text, five ints
// Pairs are not framed, so no frame word is counted here.
constexpr int KEYVAL_MIN = 8;

// Returns FALSE so that a caller can log and fail in a single return statement.
bool_t logConsumer(const char *call, const char *what)
{
    zo_syslog(LOG_ERR, "%s: %s() failed, %s.", "xdr_guarConsumer", call, what);
    return FALSE;
}

// The consumer and host figures: sent from version 34 with the reserved
// word's value 6, read when it has bit 0x2 or 0x4.
bool conExtTravels(XDR *xdrs, ZORHeader *hdr)
{
    // The version is tested before anything is set, so a header for an older version is left
    // unmarked.
    if (hdr->version < GPOOL_EXT_VERSION)
        return false;
    if (xdrs->x_op == XDR_ENCODE) {
        // Encoding a body changes the header here. Header bytes written out before the body would
        // lack these bits, and the receiver would not expect the figures.
        hdr->reserved1 |= GPOOL_CON_EXT_WORD;
        return true;
    }
    // Either bit is enough: 2 & 6 gives 2 and the figures are read, while 1 & 6 gives 0 and they
    // are not.
    return (hdr->reserved1 & GPOOL_CON_EXT_WORD) != 0;
}

void freeGuarPairs(struct guarConsumer *con)
{
    // Also works on a half-read array: pairs that were not reached are still zeroed, and free()
    // ignores NULL.
    for (int i = 0; con->kvs != NULL && i < con->numkvs; i++) {
        free(con->kvs[i].key);
        free(con->kvs[i].val);
    }
    free(con->kvs);
    con->kvs = NULL;
    con->numkvs = 0;
}

// Releases what a pool points to and leaves the pool itself, an element of the caller's array, in
// an empty state. A second call then finds nothing to free, which the reply's failure path relies
// on.
void freePool(struct guaranteedResourcePoolEnt *p)
{
    for (char **s : {&p->name, &p->poolText2, &p->poolText3, &p->poolText4, &p->poolText5}) {
        free(*s);
        *s = NULL;
    }
    // Names and pairs have to go first, as they can only be reached through the consumers array.
    for (int i = 0; p->consumers != NULL && i < p->numConsumers; i++) {
        free(p->consumers[i].name);
        freeGuarPairs(&p->consumers[i]);
    }
    free(p->consumers);
    p->consumers = NULL;
    p->numConsumers = 0;
    // A stream without a buffer, made only to carry XDR_FREE: xdrCountedStrings_ then releases the
    // lists instead of moving data.
    XDR none;
    xdrmem_create(&none, NULL, 0, XDR_FREE);
    xdrCountedStrings_(&none, &p->numList1, &p->list1);
    xdrCountedStrings_(&none, &p->numList2, &p->list2);
    for (int i = 0; p->hosts != NULL && i < p->numHosts; i++)
        free(p->hosts[i].name);
    free(p->hosts);
    p->hosts = NULL;
    p->numHosts = 0;
    // list3 and list3Ints are parallel arrays under the one count, so the count is cleared only
    // after both are gone.
    for (int i = 0; p->list3 != NULL && i < p->numList3; i++)
        free(p->list3[i]);
    free(p->list3);
    free(p->list3Ints);
    p->list3 = NULL;
    p->list3Ints = NULL;
    p->numList3 = 0;
    zuk_free_extrainfo_gpoolent(&p->extraInfo);
}

// Counted entries framed as elements.
template <typename E, bool_t (*Codec)(XDR *, E *, ZORHeader *)>
bool_t framed(XDR *xdrs, int count, E *items, ZORHeader *hdr)
{
    // Catches an encode whose record states a count but has no array. Counts of 0 or less need no
    // array and succeed without entering the loop.
    if (count > 0 && items == NULL)
        return FALSE;
    for (int i = 0; i < count; i++)
        if (!xdr_arrayElement(xdrs, &items[i], hdr, elemOf_<E, Codec>))
            return FALSE;
    return TRUE;
}

// Decoding allocates count zeroed items for a count of at least 1; nomem
// tells the base error number of a failed allocation.
template <typename T> bool_t allocCounted(XDR *xdrs, int *count, T **items, int minBytes, bool nomem)
{
    if (xdrs->x_op != XDR_DECODE)
        return TRUE;
    // The count comes from the message, so it is checked against minBytes per item before memory
    // is taken for it. On failure it is set to 0, so no later loop runs over items that do not
    // exist.
    if (!countFits_(xdrs, *count, minBytes)) {
        *count = 0;
        return FALSE;
    }
    if (!allocItems_(xdrs, items, *count)) {
        if (nomem)
            zoerrno = ZOE_NO_MEM;
        *count = 0;
        return FALSE;
    }
    return TRUE;
}

bool_t poolList(XDR *xdrs, int *count, char ***list)
{
    if (!xdr_int(xdrs, count))
        return FALSE;
    // Allocates here so that a shortage of memory can be reported through zoerrno. Each string
    // takes at least its 4-byte length word, hence the 4. The list must be NULL on entry to a
    // decode, which the pool codec ensures by zeroing the record.
    if (xdrs->x_op == XDR_DECODE && countFits_(xdrs, *count, 4) && *count > 0 &&
        (*list = (char **)calloc((size_t)*count, sizeof(char *))) == NULL) {
        zoerrno = ZOE_NO_MEM;
        *count = 0;
        return FALSE;
    }
    // A string that fails midway leaves the rest of the zeroed array NULL, and freePool releases
    // it as it stands.
    if (xdrs->x_op == XDR_DECODE && *count > 0 && *list != NULL) {
        // Allocated above: read the strings into it.
        for (int i = 0; i < *count; i++)
            if (!xdr_var_string(xdrs, &(*list)[i]))
                return FALSE;
        return TRUE;
    }
    // Reached by encodes and by decoded counts for which nothing was allocated above.
    return xdrCountedStrings_(xdrs, count, list);
}

bool_t hostsPart(XDR *xdrs, struct guaranteedResourcePoolEnt *p, ZORHeader *hdr)
{
    // The order of the tests matters: the count must be known before the array is allocated, and
    // the array must exist before the hosts are read into it.
    if (!xdr_int(xdrs, &p->numHosts) || !allocCounted(xdrs, &p->numHosts, &p->hosts, HOST_ELEM_MIN, false) ||
        !framed<struct guarHost, xdr_guarHost>(xdrs, p->numHosts, p->hosts, hdr) || !xdr_int(xdrs, &p->numList3))
        return FALSE;
    // Both arrays are sized by one count. The 8 covers a string's length word and its int
    // together, so the second call asks for no further bytes. If that call fails, the count drops
    // to 0, which loses nothing because no string has been read yet.
    if (xdrs->x_op == XDR_DECODE &&
        (!allocCounted(xdrs, &p->numList3, &p->list3, 8, false) ||
         !allocCounted(xdrs, &p->numList3, &p->list3Ints, 0, false)))
        return FALSE;
    if (p->numList3 > 0 && (p->list3 == NULL || p->list3Ints == NULL))
        return FALSE;
    // The two arrays travel interleaved, each string followed by its int.
    for (int i = 0; i < p->numList3; i++)
        if (!xdr_var_string(xdrs, &p->list3[i]) || !xdr_int(xdrs, &p->list3Ints[i]))
            return FALSE;
    return xdr_int(xdrs, &p->poolInt4);
}

bool_t poolFields(XDR *xdrs, struct guaranteedResourcePoolEnt *p, ZORHeader *hdr)
{
    if (!xdr_var_string(xdrs, &p->name) || !xdr_var_string(xdrs, &p->poolText2) || !xdr_int(xdrs, &p->poolKind) ||
        !xdr_var_string(xdrs, &p->poolText3))
        return FALSE;
    for (int &v : p->poolInts)
        if (!xdr_int(xdrs, &v))
            return FALSE;
    // After the consumers come two texts, the first list, two ints and the second list. An array
    // is allocated between its count and its entries, so the tests cannot be reordered.
    if (!xdr_int(xdrs, &p->numConsumers) ||
        !allocCounted(xdrs, &p->numConsumers, &p->consumers, CONSUMER_ELEM_MIN, true) ||
        !framed<struct guarConsumer, xdr_guarConsumer>(xdrs, p->numConsumers, p->consumers, hdr) ||
        !xdr_var_string(xdrs, &p->poolText4) || !xdr_var_string(xdrs, &p->poolText5) ||
        !poolList(xdrs, &p->numList1, &p->list1) || !xdr_int(xdrs, &p->poolInt2) || !xdr_int(xdrs, &p->poolInt3) ||
        !poolList(xdrs, &p->numList2, &p->list2))
        return FALSE;
    // An older message ends here and still counts as a success. When decoding, the hosts and later
    // fields stay zero from the pool codec's memset.
    if (hdr->version < GPOOL_HOSTS_VERSION)
        return TRUE;
    if (!hostsPart(xdrs, p, hdr))
        return FALSE;
    if (hdr->version < GPOOL_EXT_VERSION)
        return TRUE;
    // The sender marks the header first, so the test below passes for it too. A receiver goes by
    // the bit it was sent, and without it leaves extraInfo zeroed.
    if (xdrs->x_op == XDR_ENCODE)
        hdr->reserved0 |= GPOOL_EXT_FLAG;
    if (!(hdr->reserved0 & GPOOL_EXT_FLAG))
        return TRUE;
    return xdr_extrainfo_gpoolent(xdrs, &p->extraInfo, hdr);
}

// Empties a node but does not free it, because nodes live inside the policies array.
void freePolicy(struct powerPolicyNode *node)
{
    XDR none;
    xdrmem_create(&none, NULL, 0, XDR_FREE);
    xdrCountedStrings_(&none, &node->numHosts, &node->hosts);
    free(node->name);
    free(node->policyText);
    node->name = node->policyText = NULL;
}

// Counts 4 bytes per string on top of the string's own size. A NULL list gives 0 whatever the
// count says.
int strsSize(char *const *list, int count)
{
    int size = 0;
    for (int i = 0; list != NULL && i < count; i++)
        size += xdrsize_str_(list[i]) + 4;
    return size;
}

}  // namespace

void zuk_free_extrainfo_gpoolent(struct extrainfo_gpoolent *extra)
{
    // Frees only the string. The struct is embedded in its pool and goes with it.
    if (extra != NULL && extra->admins != NULL) {
        free(extra->admins);
        extra->admins = NULL;
    }
}

void zuk_freeGuaranteedResourcePoolEntArray(struct guaranteedResourcePoolEnt *pools, int count)
{
    if (pools == NULL || count < 1)
        return;
    for (int i = 0; i < count; i++)
        freePool(&pools[i]);
    // Only the local pointer is known here, so a caller that keeps its record must set its own
    // pointer to NULL, as the reply codec does.
    free(pools);
}

bool_t xdr_guaranteedResourcePoolInfoReq(XDR *xdrs, struct guaranteedResourcePoolInfoReq *req, ZORHeader *hdr)
{
    if (req == NULL)
        return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        xdrCountedStrings_(xdrs, &req->numPools, &req->poolNames);
        return xdr_var_string(xdrs, &req->reqText);
    }
    // Cleared so that the cleanup at the end can run after a failure at any point. The text also
    // stays NULL when the sender's version is too old to carry it.
    if (xdrs->x_op == XDR_DECODE) {
        req->poolNames = NULL;
        req->reqText = NULL;
    }
    if (!xdr_int(xdrs, &req->numPools))
        return FALSE;
    // Allocated here to report a memory shortage through zoerrno. A count that does not fit leaves
    // poolNames NULL and goes on to xdrCountedStrings_ below.
    if (xdrs->x_op == XDR_DECODE && req->numPools > 0 && countFits_(xdrs, req->numPools, 4) &&
        (req->poolNames = (char **)calloc((size_t)req->numPools, sizeof(char *))) == NULL) {
        zoerrno = ZOE_NO_MEM;
        req->numPools = 0;
        return FALSE;
    }
    bool_t ok = TRUE;
    if (xdrs->x_op == XDR_DECODE && req->poolNames != NULL) {
        for (int i = 0; ok && i < req->numPools; i++)
            ok = xdr_var_string(xdrs, &req->poolNames[i]);
    } else {
        ok = xdrCountedStrings_(xdrs, &req->numPools, &req->poolNames);
    }
    // The sender writes the text whatever the version, while the receiver reads it only from
    // GPOOL_REQ_TEXT_VERSION on. It is the last field, so skipping it does not disturb the names.
    if (ok && (xdrs->x_op == XDR_ENCODE || hdr->version >= GPOOL_REQ_TEXT_VERSION))
        ok = xdr_var_string(xdrs, &req->reqText);
    // The stream is still in decode mode, so a second one in free mode is passed to this same
    // function, which then takes its release branch.
    if (!ok && xdrs->x_op == XDR_DECODE) {
        XDR none;
        xdrmem_create(&none, NULL, 0, XDR_FREE);
        xdr_guaranteedResourcePoolInfoReq(&none, req, hdr);
    }
    return ok;
}

bool_t xdr_guarConsumer(XDR *xdrs, struct guarConsumer *con, ZORHeader *hdr)
{
    if (con == NULL)
        return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        free(con->name);
        con->name = NULL;
        freeGuarPairs(con);
        return TRUE;
    }
    // A failure below returns without cleanup; these values let the pool's release walk the
    // consumer safely afterwards.
    if (xdrs->x_op == XDR_DECODE) {
        con->name = NULL;
        con->numkvs = 0;
        con->kvs = NULL;
    }
    if (!xdr_var_string(xdrs, &con->name))
        return FALSE;
    for (int &v : con->conInts)
        if (!xdr_int(xdrs, &v))
            return FALSE;
    // This codec tests the flag but does not set it, so the pairs depend on what the sender put in
    // the header beforehand.
    if (hdr->reserved0 & GPOOL_PAIRS_FLAG) {
        // A count too large for the message at 8 bytes a pair is refused before calloc sees it.
        if (!xdr_int(xdrs, &con->numkvs) || !countFits_(xdrs, con->numkvs, KEYVAL_MIN)) {
            con->numkvs = 0;
            return logConsumer("xdr_int", "numkvs");
        }
        if (xdrs->x_op == XDR_DECODE && con->numkvs > 0 &&
            (con->kvs = (struct keyVal *)calloc((size_t)con->numkvs, sizeof *con->kvs)) == NULL) {
            con->numkvs = 0;
            return FALSE;
        }
        // Reached when encoding a record that states pairs but has no array.
        if (con->numkvs > 0 && con->kvs == NULL)
            return logConsumer("xdr_kvs", "kvs/NULL");
        for (int i = 0; i < con->numkvs; i++)
            if (!xdr_keyVal(xdrs, &con->kvs[i], hdr))
                return logConsumer("xdr_kvs", "kvs");
    }
    // When the figures do not travel the result is TRUE and extCon is left as it was; otherwise
    // the result is that of reading or writing them.
    return !conExtTravels(xdrs, hdr) || xdr_extConInfo(xdrs, &con->extCon, hdr);
}

bool_t xdr_guarHost(XDR *xdrs, struct guarHost *host, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE) {
        free(host->name);
        host->name = NULL;
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE)
        host->name = NULL;
    if (!xdr_var_string(xdrs, &host->name))
        return FALSE;
    for (int &v : host->hostInts)
        if (!xdr_int(xdrs, &v))
            return FALSE;
    // Uses the same header word as the consumers. Setting the bits again for each host changes
    // nothing, since they are combined with OR.
    return !conExtTravels(xdrs, hdr) || xdr_extHostInfo(xdrs, &host->extHost, hdr);
}

bool_t xdr_guaranteedResourcePoolEnt(XDR *xdrs, struct guaranteedResourcePoolEnt *pool, ZORHeader *hdr)
{
    if (pool == NULL)
        return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        freePool(pool);
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE) {
        // A decode frees these two strings first, so the record passed in must be zeroed or hold
        // heap pointers there; an uninitialised one would hand free() stray values. The reply's
        // zeroed array meets this.
        free(pool->name);
        free(pool->poolText2);
        // Zero counts and NULL pointers let freePool run after a failure at any field, and parts
        // that the message's version lacks read as zero.
        memset(pool, 0, sizeof *pool);
    }
    if (poolFields(xdrs, pool, hdr))
        return TRUE;
    // Only a decode owns what is in the pool. After a failed encode the record is still the
    // caller's.
    if (xdrs->x_op == XDR_DECODE)
        freePool(pool);
    return FALSE;
}

bool_t xdr_guaranteedResourcePoolInfoReply(XDR *xdrs, struct guaranteedResourcePoolInfoReply *reply, ZORHeader *hdr)
{
    if (reply == NULL)
        return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        zuk_freeGuaranteedResourcePoolEntArray(reply->pools, reply->numPools);
        reply->pools = NULL;
        reply->numPools = 0;
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE)
        reply->pools = NULL;
    // A refused count or failed allocation has already set numPools to 0, so there is nothing to
    // undo on this return.
    if (!xdr_int(xdrs, &reply->numPools) || !allocCounted(xdrs, &reply->numPools, &reply->pools, POOL_ELEM_MIN, true))
        return FALSE;
    if (framed<struct guaranteedResourcePoolEnt, xdr_guaranteedResourcePoolEnt>(xdrs, reply->numPools, reply->pools,
                                                                               hdr))
        return TRUE;
    // The pool that failed has already emptied itself. Of the others, earlier ones are complete
    // and later ones still zeroed, so one pass over the array suits them.
    if (xdrs->x_op == XDR_DECODE) {
        zuk_freeGuaranteedResourcePoolEntArray(reply->pools, reply->numPools);
        reply->pools = NULL;
        reply->numPools = 0;
    }
    return FALSE;
}

bool_t xdr_extrainfo_gpoolent(XDR *xdrs, struct extrainfo_gpoolent *extra, ZORHeader *hdr)
{
    // The table decides which fields are handled; one without a row is not touched here.
    return xdr_complexNamed_("xdr_extrainfo_gpoolent", xdrs, extra, __structinfo_extrainfo_gpoolent, hdr);
}

bool_t xdr_extConInfo(XDR *xdrs, struct extConInfo *ext, ZORHeader *hdr)
{
    return xdr_complexNamed_("xdr_extConInfo", xdrs, ext, __structinfo_extConInfo, hdr);
}

bool_t xdr_rsrcInfoReq(XDR *xdrs, struct rsrcInfoReq *req, ZORHeader *hdr)
{
    (void)hdr;
    // Free mode succeeds without touching the stream, as the request is a single int. A NULL
    // request fails in every mode.
    return req != NULL && (xdrs->x_op == XDR_FREE || xdr_int(xdrs, &req->kind));
}

bool_t xdr_powerPolicyNode(XDR *xdrs, struct powerPolicyNode *node, ZORHeader *hdr)
{
    (void)hdr;
    if (xdrs->x_op == XDR_FREE) {
        freePolicy(node);
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE) {
        node->name = node->policyText = NULL;
        node->hosts = NULL;
    }
    bool_t ok = xdr_var_string(xdrs, &node->name) && xdr_int(xdrs, &node->numHosts) &&
                xdrCountedStrings_(xdrs, &node->numHosts, &node->hosts) && xdr_var_string(xdrs, &node->policyText);
    // The ints follow the text and are tried only while the earlier fields succeeded.
    for (int i = 0; ok && i < 5; i++)
        ok = xdr_int(xdrs, &node->policyInts[i]);
    // The node cleans up after itself here and has its texts set back to NULL, since
    // xdr_powerEntries runs the same release over it again when it fails.
    if (!ok && xdrs->x_op == XDR_DECODE)
        freePolicy(node);
    return ok;
}

bool_t xdr_powerEntries(XDR *xdrs, struct powerEntries *power, ZORHeader *hdr)
{
    if (power == NULL)
        return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        // Nodes are emptied before their array is freed. The powerEntries record itself is left to
        // the owner, xdr_rsrcInfoReply.
        for (int i = 0; power->policies != NULL && i < power->numPolicies; i++)
            freePolicy(&power->policies[i]);
        free(power->policies);
        power->policies = NULL;
        power->numPolicies = 0;
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE)
        power->policies = NULL;
    if (!xdr_int(xdrs, &power->numPolicies) ||
        !allocCounted(xdrs, &power->numPolicies, &power->policies, POLICY_ELEM_MIN, false))
        return FALSE;
    if (framed<struct powerPolicyNode, xdr_powerPolicyNode>(xdrs, power->numPolicies, power->policies, hdr))
        return TRUE;
    // Calls itself with a free-mode stream, because xdrs still says decode and would start a new
    // read.
    if (xdrs->x_op == XDR_DECODE) {
        XDR none;
        xdrmem_create(&none, NULL, 0, XDR_FREE);
        xdr_powerEntries(&none, power, hdr);
    }
    return FALSE;
}

bool_t xdr_rsrcInfoReply(XDR *xdrs, struct rsrcInfoReply *reply, ZORHeader *hdr)
{
    if (reply == NULL)
        return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        // The contents must go first, since they are reached only through this record.
        if (reply->power != NULL)
            xdr_powerEntries(xdrs, reply->power, hdr);
        free(reply->power);
        reply->power = NULL;
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE)
        reply->power = NULL;
    if (!xdr_int(xdrs, &reply->leadInt) || !xdr_int(xdrs, &reply->hasPower))
        return FALSE;
    // hasPower decides whether entries follow. With 0 the message ends here, and a decode returns
    // success with power still NULL.
    if (reply->hasPower < 1)
        return TRUE;
    if (xdrs->x_op == XDR_DECODE && (reply->power = (struct powerEntries *)calloc(1, sizeof *reply->power)) == NULL) {
        zoerrno = ZOE_NO_MEM;
        return FALSE;
    }
    // An encode with hasPower set but no record fails here, because xdr_powerEntries rejects NULL.
    if (xdr_powerEntries(xdrs, reply->power, hdr))
        return TRUE;
    // xdr_powerEntries has already released its own contents on failure, so only the record is
    // left to free.
    if (xdrs->x_op == XDR_DECODE) {
        free(reply->power);
        reply->power = NULL;
    }
    return FALSE;
}

int xdrSize_guaranteedResourcePoolInfoReq(const struct guaranteedResourcePoolInfoReq *req)
{
    if (req == NULL)
        return 0;
    return 8 + strsSize(req->poolNames, req->numPools) + xdrsize_str_(req->reqText == NULL ? "" : req->reqText);
}

int xdrSize_guaranteedResourcePoolInfoReply(const struct guaranteedResourcePoolInfoReply *reply)
{
    if (reply == NULL)
        return 0;
    // Starts with the word for the pool count; each pool then adds its size and 4 for its frame.
    // An empty reply therefore takes 4 bytes.
    int size = 4;
    for (int i = 0; reply->pools != NULL && i < reply->numPools; i++)
        size += xdrSize_guaranteedResourcePoolEnt(&reply->pools[i]) + 4;
    return size;
}

int xdrSize_guaranteedResourcePoolEnt(const struct guaranteedResourcePoolEnt *p)
{
    if (p == NULL)
        return 0;
    // No header is passed in, so the sum cannot depend on the version: hosts, the third list and
    // the extra figures are counted even where poolFields would leave them out.
    int size = xdrsize_str_(p->name) + xdrsize_str_(p->poolText3) + xdrsize_str_(p->poolText2) + 32;
    for (int i = 0; p->consumers != NULL && i < p->numConsumers; i++)
        size += xdrSize_guarConsumer(&p->consumers[i]) + 4;
    size += xdrsize_str_(p->poolText4) + xdrsize_str_(p->poolText5) + 4 + strsSize(p->list1, p->numList1) + 12 +
            strsSize(p->list2, p->numList2) + 4;
    for (int i = 0; p->hosts != NULL && i < p->numHosts; i++)
        size += xdrsize_guarHost(&p->hosts[i]) + 4;
    // The 4 that strsSize adds per string matches the int that travels beside each list3 string.
    size += 4 + strsSize(p->list3, p->numList3) + xdrsize_extrainfo_gpoolent(&p->extraInfo) + 4;
    return size;
}

int xdrSize_guarConsumer(const struct guarConsumer *con)
{
    if (con == NULL)
        return 0;
    // The extra figures are included whether or not the version carries them, and the pairs below
    // whether or not their flag is set.
    int size = xdrsize_str_(con->name) + 24 + xdrsize_extConInfo(&con->extCon);
    for (int i = 0; con->kvs != NULL && i < con->numkvs; i++)
        size += xdrsize_keyVal(&con->kvs[i]);
    // Rounds to the next multiple of 4 above the sum: 82 becomes 80 + 4 = 84, and 84 becomes 88.
    return (size & ~3) + 4;
}

int xdrsize_guarHost(const struct guarHost *host)
{
    if (host == NULL)
        return 0;
    // The cast is needed because the size routine takes a pointer to non-const. The host's frame
    // is left for the pool's routine to add.
    return xdrsize_str_(host->name) + 20 + xdrsize_extHostInfo(const_cast<struct extHostInfo *>(&host->extHost));
}

int xdrsize_extrainfo_gpoolent(const struct extrainfo_gpoolent *extra)
{
    // Walks the same table as the codec, so the size follows the table's rows.
    return extra == NULL ? 0 : xdrsize_complex(const_cast<struct extrainfo_gpoolent *>(extra),
                                               __structinfo_extrainfo_gpoolent);
}

int xdrsize_extConInfo(const struct extConInfo *ext)
{
    return ext == NULL ? 0 : xdrsize_complex(const_cast<struct extConInfo *>(ext), __structinfo_extConInfo);
}

int xdrSize_rsrcInfoReq(const struct rsrcInfoReq *req)
{
    return req == NULL ? 0 : 4;
}

int xdrSize_rsrcInfoReply(const struct rsrcInfoReply *reply)
{
    // Without power entries the inner size is 0 and the reply takes 12.
    return reply == NULL ? 0 : xdrSize_powerRsrcInfoEnt(reply->power) + 12;
}

int xdrSize_powerRsrcInfoEnt(const struct powerEntries *power)
{
    if (power == NULL)
        return 0;
    // The fixed 12 applies even with no policies; each policy adds its size and 4 for its frame.
    int size = 8 + 4;
    for (int i = 0; power->policies != NULL && i < power->numPolicies; i++)
        size += xdrsize_powerPolicyNode(&power->policies[i]) + 4;
    return size;
}

int xdrsize_powerPolicyNode(const struct powerPolicyNode *node)
{
    if (node == NULL)
        return 0;
    // Besides the strings, a node has 4 + 24 = 28 fixed bytes, which leave room for the host count
    // and the five ints, 24 bytes together.
    return xdrsize_str_(node->name) + 4 + strsSize(node->hosts, node->numHosts) + xdrsize_str_(node->policyText) + 24;
}
