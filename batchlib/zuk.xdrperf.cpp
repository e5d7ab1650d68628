// Daemon metrics and slot information. The metrics have a JSON form built
// from their descriptor and then reshaped: totals become numbers, metrics
// named with a leading digit go, and the daemon's descriptor usage is added
// from the eleventh metric. A failed decode releases what it allocated.
#include "zuk.xdrperf.h"
#include "zuk.xdrelem.h"

#include <ctype.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include "zuk.xdrrsv.h"

// Field table that the JSON conversion walks for one metric. Since total is listed as a string, it
// reaches the JSON as text, and reshapeMetrics relies on that when it turns it into a number.
const structinfo __structinfo_perfmonMetricsEnt[] = {
    {0, "name", offsetof(struct perfmonMetricsEnt, name), FIELDTYPE_ELEM, &xdr_prim_string, NULL},
    {1, "current", offsetof(struct perfmonMetricsEnt, current), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {2, "max", offsetof(struct perfmonMetricsEnt, max), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {3, "min", offsetof(struct perfmonMetricsEnt, min), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {4, "avg", offsetof(struct perfmonMetricsEnt, avg), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {5, "total", offsetof(struct perfmonMetricsEnt, total), FIELDTYPE_ELEM, &xdr_prim_string, NULL},
    STRUCTINFO_END(struct perfmonMetricsEnt)};

// The record row has no codec of its own but points at the metric table, so each array element is
// converted through that. The order here is that of the JSON form; on the wire, period, start and
// end come before the metrics.
const structinfo __structinfo_perfmonInfo[] = {
    {0, "num", offsetof(struct perfmonInfo, num), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {1, "record", offsetof(struct perfmonInfo, record), 0, NULL, __structinfo_perfmonMetricsEnt},
    {2, "period", offsetof(struct perfmonInfo, period), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {3, "start", offsetof(struct perfmonInfo, start), FIELDTYPE_ELEM, &xdr_prim_time, NULL},
    {4, "end", offsetof(struct perfmonInfo, end), FIELDTYPE_ELEM, &xdr_prim_time, NULL},
    STRUCTINFO_END(struct perfmonInfo)};

// The metric whose name carries the daemon's open descriptors and whose
// total is their limit.
#define PERFMON_FD_METRIC 10
// Positions (after the drops) whose totals are reported as 0.
#define PERFMON_ZERO_TOTAL_FIRST 10
// Inclusive bound, so positions 10, 11 and 12 are zeroed. PERFMON_FD_METRIC is also 10 but indexes
// the undropped record array, so the two can mean different metrics once an entry has been
// dropped.
#define PERFMON_ZERO_TOTAL_LAST 12
#define PERFMON_FD_NAME "korvend file descriptor usage"

// ---- Performance monitor ----------------------------------------------------

bool_t xdr_perfmonMetricsEnt(XDR *xdrs, struct perfmonMetricsEnt *ent, ZORHeader *)
{
    if (ent == NULL)
        return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        xdr_var_string(xdrs, &ent->name);
        xdr_var_string(xdrs, &ent->total);
        return TRUE;
    }
    // Clearing first leaves both string pointers NULL, so the failure path below can free them
    // even if decoding stopped before reaching them.
    if (xdrs->x_op == XDR_DECODE)
        memset(ent, 0, sizeof *ent);
    // Wire order is the four numbers, then name and total, which differs from the order in the
    // field table.
    int *numbers[] = {&ent->current, &ent->max, &ent->min, &ent->avg};
    if (!xdrInts_(xdrs, numbers, 4))
        return FALSE;
    if (!xdr_var_string(xdrs, &ent->name) || !xdr_var_string(xdrs, &ent->total)) {
        // When encoding, the strings belong to the caller and must survive a failure, so they are
        // released only on decode. The pointers are then nulled because freeMetrics visits this
        // same entry again.
        if (xdrs->x_op == XDR_DECODE) {
            free(ent->name);
            free(ent->total);
            ent->name = ent->total = NULL;
        }
        return FALSE;
    }
    return TRUE;
}

int xdrsize_perfmonMetricsEnt(const struct perfmonMetricsEnt *ent)
{
    // 16 is the four ints at 4 bytes each.
    return ent == NULL ? 0 : xdrsize_str_(ent->name) + xdrsize_str_(ent->total) + 16;
}

// The count is passed in rather than read from info->num, because a decode that stops midway has
// filled only the front of the array. The strings go first, then the array that holds their
// pointers.
static void freeMetrics(struct perfmonInfo *info, int count)
{
    for (int i = 0; info->record != NULL && i < count; i++)
        xdr_zorfree(elemOf_<struct perfmonMetricsEnt, xdr_perfmonMetricsEnt>, &info->record[i], NULL);
    free(info->record);
    info->record = NULL;
}

bool_t xdr_perfmonInfo(XDR *xdrs, struct perfmonInfo *info, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE) {
        freeMetrics(info, info->num);
        info->num = 0;
        return TRUE;
    }
    bool decode = xdrs->x_op == XDR_DECODE;
    if (decode)
        info->record = NULL;
    if (!xdr_int(xdrs, &info->num) || !xdr_int(xdrs, &info->period) || !xdrTime_(xdrs, &info->start) ||
        !xdrTime_(xdrs, &info->end))
        return FALSE;
    // A framed metric holds its length, four ints and two strings.
    if (!countFits_(xdrs, info->num, 28)) {
        // The count is zeroed whenever there is no array to match it, so a later free or size pass
        // finds nothing to walk.
        info->num = 0;
        return FALSE;
    }
    if (!allocItems_(xdrs, &info->record, info->num)) {
        zukerrno = ZUKE_NO_MEM;
        info->num = 0;
        return FALSE;
    }
    // Catches a struct to be encoded that claims metrics but has no array, before the loop indexes
    // it.
    if (info->num > 0 && info->record == NULL)
        return FALSE;
    for (int i = 0; i < info->num; i++) {
        if (!xdr_arrayElement(xdrs, &info->record[i], hdr, elemOf_<struct perfmonMetricsEnt, xdr_perfmonMetricsEnt>)) {
            if (decode) {
                // The failing entry is included in the count in case it holds strings: a failure
                // at index 2 releases entries 0, 1 and 2.
                freeMetrics(info, i + 1);
                info->num = 0;
            }
            return FALSE;
        }
    }
    return TRUE;
}

int xdrsize_perfmonInfo(const struct perfmonInfo *info)
{
    if (info == NULL)
        return 0;
    // 16 covers num, period, start and end; the 4 added per metric is the length word that frames
    // it.
    int sum = 16;
    for (int i = 0; info->record != NULL && i < info->num; i++)
        sum += xdrsize_perfmonMetricsEnt(&info->record[i]) + 4;
    return sum;
}

// Step 2 of the JSON form: totals as numbers, digit-named metrics dropped.
static int reshapeMetrics(cJSON *root)
{
    cJSON *records = cJSON_GetObjectItem(root, "record");
    if (records == NULL)
        return -1;
    int size = cJSON_GetArraySize(records);
    // The loop header has no increment because deleting an entry moves the next one into the same
    // index. i advances only when an entry is kept, so it is always the position after the drops.
    for (int i = 0; i < size;) {
        cJSON *entry = cJSON_GetArrayItem(records, i);
        cJSON *name = entry != NULL ? cJSON_GetObjectItem(entry, "name") : NULL;
        if (name == NULL || !cJSON_IsString(name))
            return -1;
        // The cast keeps bytes above 127 from reaching isdigit as negative values. An empty name
        // yields the terminator, which is not a digit, so that entry stays.
        if (isdigit((unsigned char)name->valuestring[0])) {
            cJSON_DeleteItemFromArray(records, i);
            size--;
            // Keeps the JSON count in step with the shortened array. The struct's own num is left
            // alone, and perfmonInfo2Json still tests that one afterwards.
            if (cJSON_GetObjectItem(root, "num") != NULL)
                cJSON_ReplaceItemInObject(root, "num", cJSON_CreateNumber(size));
            continue;
        }
        cJSON *total = cJSON_GetObjectItem(entry, "total");
        // With one earlier metric dropped, the entry that was at index 11 arrives here as position
        // 10 and gets 0. In this range total has to exist, but its type is not checked.
        if (i >= PERFMON_ZERO_TOTAL_FIRST && i <= PERFMON_ZERO_TOTAL_LAST) {
            if (total == NULL)
                return -1;
            cJSON_ReplaceItemInObject(entry, "total", cJSON_CreateNumber(0));
        } else {
            if (total == NULL || !cJSON_IsString(total))
                return -1;
            // atoi reads the leading digits, so "12 ms" becomes 12 and text without a number
            // becomes 0. The value is read before the replacement deletes the old string item.
            cJSON_ReplaceItemInObject(entry, "total", cJSON_CreateNumber(atoi(total->valuestring)));
        }
        i++;
    }
    return 0;
}

int perfmonInfo2Json(char **text, struct perfmonInfo *info)
{
    if (text == NULL || info == NULL)
        return -1;
    // The old text is freed, so on entry *text must be NULL or a heap pointer. From the conversion
    // until the final swap it holds the unreshaped JSON.
    free(*text);
    *text = NULL;
    if (convertCtoJSON_string(info, __structinfo_perfmonInfo, text) != 0 || *text == NULL)
        return -1;
    cJSON *root = cJSON_Parse(*text);
    if (root == NULL)
        return -1;
    if (reshapeMetrics(root) != 0) {
        cJSON_Delete(root);
        return -1;
    }
    // Read from the struct, not the tree, because a metric whose name starts with a digit has
    // already been dropped from the records. At least eleven metrics are needed, and a current of
    // -1 suppresses the block.
    if (info->num > PERFMON_FD_METRIC && info->record != NULL && info->record[PERFMON_FD_METRIC].current != -1) {
        const struct perfmonMetricsEnt *m = &info->record[PERFMON_FD_METRIC];
        long used = m->name != NULL ? atol(m->name) : 0;
        long total = m->total != NULL ? atol(m->total) : 0;
        cJSON *fd = cJSON_CreateObject();
        if (fd == NULL) {
            cJSON_Delete(root);
            return -1;
        }
        cJSON_AddItemToObject(fd, "name", cJSON_CreateString(PERFMON_FD_NAME));
        // A name of "1200" with a total of "4096" gives used 1200, total 4096 and free 2896.
        cJSON_AddItemToObject(fd, "free", cJSON_CreateNumber((double)(total - used)));
        cJSON_AddItemToObject(fd, "used", cJSON_CreateNumber((double)used));
        cJSON_AddItemToObject(fd, "total", cJSON_CreateNumber((double)total));
        // The tree owns fd from here on, so deleting root releases it too.
        cJSON_AddItemToObject(root, "fd", fd);
    }
    char *out = cJSON_Print(root);
    cJSON_Delete(root);
    if (out == NULL)
        return -1;
    // The intermediate text is given up only once its replacement exists.
    free(*text);
    *text = out;
    return 0;
}

// ---- Slot information -------------------------------------------------------

bool_t xdr_slotInfoReq(XDR *xdrs, struct slotInfoReq *req, ZORHeader *)
{
    if (xdrs->x_op == XDR_FREE) {
        xdr_var_string(xdrs, &req->resReq);
        return TRUE;
    }
    // A request without the string bit never touches resReq, so it is nulled here for a later free
    // to find nothing.
    if (xdrs->x_op == XDR_DECODE)
        req->resReq = NULL;
    if (!xdr_int(xdrs, &req->options))
        return FALSE;
    // options travels first because the decoder needs this bit to know whether a string follows.
    // xdrsize_slotInfoReq tests the same bit and must stay in agreement.
    if (req->options & SLOTINFO_REQ_STRING)
        return xdr_var_string(xdrs, &req->resReq);
    return TRUE;
}

int xdrsize_slotInfoReq(const struct slotInfoReq *req)
{
    if (req == NULL)
        return 0;
    return 4 + ((req->options & SLOTINFO_REQ_STRING) ? xdrsize_str_(req->resReq) : 0);
}

bool_t xdr_SRInfoEnt(XDR *xdrs, struct SRInfoEnt *ent, ZORHeader *)
{
    return xdr_int(xdrs, &ent->numSlots) && xdrTime_(xdrs, &ent->endTime);
}

int xdrsize_SRInfoEnt(const struct SRInfoEnt *)
{
    return 8;
}

bool_t xdr_hostSRInfoEnt(XDR *xdrs, struct hostSRInfoEnt *ent, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE) {
        xdr_var_string(xdrs, &ent->host);
        free(ent->SRInfo);
        ent->SRInfo = NULL;
        ent->numSR = 0;
        return TRUE;
    }
    bool decode = xdrs->x_op == XDR_DECODE;
    if (decode)
        memset(ent, 0, sizeof *ent);
    // SRInfo entries hold no pointers, so a plain free of the array is enough. On encode this only
    // returns FALSE and leaves the caller's data intact.
    auto fail = [&]() {
        if (decode) {
            free(ent->SRInfo);
            free(ent->host);
            ent->SRInfo = NULL;
            ent->host = NULL;
            ent->numSR = 0;
        }
        return FALSE;
    };
    if (!xdr_var_string(xdrs, &ent->host))
        return FALSE;
    for (int i = 0; i < HOST_SR_INTS; i++)
        if (!xdr_int(xdrs, &ent->hsInts[i]))
            return fail();
    if (!xdr_int(xdrs, &ent->numSR))
        return fail();
    // A framed entry is three words.
    if (!countFits_(xdrs, ent->numSR, 12) || !allocItems_(xdrs, &ent->SRInfo, ent->numSR)) {
        ent->numSR = 0;
        return fail();
    }
    if (ent->numSR > 0 && ent->SRInfo == NULL)
        return FALSE;
    for (int i = 0; i < ent->numSR; i++)
        if (!xdr_arrayElement(xdrs, &ent->SRInfo[i], hdr, elemOf_<struct SRInfoEnt, xdr_SRInfoEnt>))
            return fail();
    // The last int goes at the end and only from the given version on. With an older or absent
    // header it is not read, and a decoded entry keeps the 0 from the memset.
    if (hdr != NULL && hdr->version >= HOST_SR_INT9_VERSION && !xdr_int(xdrs, &ent->hsInt9))
        return fail();
    return TRUE;
}

int xdrsize_hostSRInfoEnt(const struct hostSRInfoEnt *ent)
{
    // 40 allows for the nine ints of the smallest entry plus the versioned one, even when that is
    // not sent. Each SRInfo entry adds 12, its length word and two values, so three add 36.
    return ent == NULL ? 0 : xdrSizeClamp_(xdrsize_str_(ent->host) + 40 + 12 * xdrCount_(ent->numSR));
}

static void freeHostSR(struct slotInfoRep *rep, int count)
{
    // No header is needed, since the free branch of xdr_hostSRInfoEnt never looks at the version.
    for (int i = 0; rep->hosts != NULL && i < count; i++)
        xdr_zorfree(elemOf_<struct hostSRInfoEnt, xdr_hostSRInfoEnt>, &rep->hosts[i], NULL);
    free(rep->hosts);
    rep->hosts = NULL;
    rep->numHosts = 0;
}

static void freeRsvs(struct slotInfoRep *rep, int count, ZORHeader *hdr)
{
    // Unlike for the hosts, the header is handed on to the reservation codec when freeing.
    for (int i = 0; rep->rsvs != NULL && i < count; i++)
        xdr_zorfree(elemOf_<struct rsvInfoEnt, xdr_rsvInfoEnt>, &rep->rsvs[i], hdr);
    free(rep->rsvs);
    rep->rsvs = NULL;
    rep->numRsvs = 0;
}

bool_t xdr_slotInfoRep(XDR *xdrs, struct slotInfoRep *rep, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE) {
        freeHostSR(rep, rep->numHosts);
        freeRsvs(rep, rep->numRsvs, hdr);
        return TRUE;
    }
    bool decode = xdrs->x_op == XDR_DECODE;
    if (decode)
        memset(rep, 0, sizeof *rep);
    if (!xdrTime_(xdrs, &rep->masterTime) || !xdr_int(xdrs, &rep->numHosts))
        return FALSE;
    // A framed host entry holds at least its length, a string and nine ints.
    if (!countFits_(xdrs, rep->numHosts, 44) || !allocItems_(xdrs, &rep->hosts, rep->numHosts)) {
        rep->numHosts = 0;
        return FALSE;
    }
    if (rep->numHosts > 0 && rep->hosts == NULL)
        return FALSE;
    for (int i = 0; i < rep->numHosts; i++) {
        if (!xdr_arrayElement(xdrs, &rep->hosts[i], hdr, elemOf_<struct hostSRInfoEnt, xdr_hostSRInfoEnt>)) {
            // The array was allocated for numHosts entries, but decoding got no further than index
            // i, so the release stops there.
            if (decode)
                freeHostSR(rep, i + 1);
            return FALSE;
        }
    }
    // The host list is complete by now, so a decode failure from here on has to release the whole
    // of it as well.
    if (!xdr_int(xdrs, &rep->numRsvs)) {
        if (decode)
            freeHostSR(rep, rep->numHosts);
        return FALSE;
    }
    if (!countFits_(xdrs, rep->numRsvs, 8) || !allocItems_(xdrs, &rep->rsvs, rep->numRsvs)) {
        rep->numRsvs = 0;
        if (decode)
            freeHostSR(rep, rep->numHosts);
        return FALSE;
    }
    if (rep->numRsvs > 0 && rep->rsvs == NULL)
        return FALSE;
    for (int i = 0; i < rep->numRsvs; i++) {
        if (!xdr_arrayElement(xdrs, &rep->rsvs[i], hdr, elemOf_<struct rsvInfoEnt, xdr_rsvInfoEnt>)) {
            if (decode) {
                freeRsvs(rep, i + 1, hdr);
                freeHostSR(rep, rep->numHosts);
            }
            return FALSE;
        }
    }
    return TRUE;
}

int xdrsize_slotInfoRep(const struct slotInfoRep *rep)
{
    if (rep == NULL)
        return 0;
    // 12 is masterTime and the two counts; each host and reservation then adds its own size and a
    // 4-byte length word.
    int sum = 12;
    for (int i = 0; rep->hosts != NULL && i < rep->numHosts; i++)
        sum += xdrsize_hostSRInfoEnt(&rep->hosts[i]) + 4;
    for (int i = 0; rep->rsvs != NULL && i < rep->numRsvs; i++)
        sum += xdrsize_rsvInfoEnt(&rep->rsvs[i]) + 4;
    return sum;
}
