// Field parts shared by the job control, message, forwarding and chunk
// records. See zuk.evjobparts.h.
#include "zuk.evjobparts.h"
#include "zuk.evfield.h"
#include "lib.misc.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>

// Before 9.1 the strings become empty and the ids are not touched, so the caller must have set
// them. If a later field fails, strings already read stay with the caller.
int evJobClusters_(char **cp, char **src, int64_t *srcId, char **dst, int64_t *dstId)
{
    int rc;
    int taken = evAtLeast_(9.1);
    if ((rc = evGatedStr_(cp, taken, src, "srcCluster")))
        return rc;
    if (taken && evInt64_(cp, srcId, "%s offset[%d:%d] srcJobId"))
        return ZUKE_EVENT_FORMAT;
    if ((rc = evGatedStr_(cp, taken, dst, "dstCluster")))
        return rc;
    if (taken && evInt64_(cp, dstId, "%s offset[%d:%d] dstJobId"))
        return ZUKE_EVENT_FORMAT;
    return 0;
}

int evPutJobClusters_(evOut_ *fp, const char *src, int64_t srcId, const char *dst, int64_t dstId)
{
    int rc;
    if ((rc = evPutStr_(fp, src)) || (rc = evPutf_(fp, " %lld", (long long)srcId)) ||
        (rc = evPutStr_(fp, dst)) || (rc = evPutf_(fp, " %lld", (long long)dstId)))
        return rc;
    return 0;
}

// Either way the field gets heap memory of its own, so callers release it without asking for the
// version.
int evGatedStr_(char **cp, int taken, char **field, const char *label)
{
    if (taken)
        return evHeapStr_(cp, field, label, EV_AFTER_QUOTE);
    *field = evStrdup_("");
    return *field == NULL ? ZUKE_NO_MEM : 0;
}

// The name buffer must hold at least 60 bytes. Up to version 4.0 the name is derived from uid and
// the cursor does not move.
int evJobUserName_(char **cp, int uid, char *name, const char *reader)
{
    if (evAbove_(4.0))
        return evFixedStr_(cp, name, 60, "userName", 1);
    return evUserName_(uid, name, 60, reader);
}

// Zero means the count fits. Each element needs at least one character, so a count of 5 with 3
// characters left is refused before memory is requested for it. strnlen looks no further than
// count.
int evCountFits_(const char *group, const char *cp, int *count, int field, const char *literal)
{
    if (*count <= 0 || strnlen(cp, (size_t)*count) >= (size_t)*count)
        return 0;
    *count = 0;
    evMessage_(literal, evColumn_(group), field);
    return ZUKE_EVENT_FORMAT;
}

// The caller has already read the count. Expanding the host list may change both count and array,
// so neither may be cached across this call.
int evHostNames_(char **cp, int *count, char ***hosts, const char *label)
{
    if (*count == 0)
        return 0;
    int rc = evStrElements_(cp, count, hosts, label);
    return rc != 0 ? rc : uncompressHostList(count, hosts);
}

int evKeyValues_(char **cp, int *count, struct keyValue **kvs, const char *keyLabel,
                 const char *valueLabel)
{
    static const char literal[] = "%s offset[%d:%d] numkvs";
    char *at = *cp;
    const char *end = *cp;
    long long n;
    *kvs = NULL;
    // A line without the number is accepted up to version 10.1 as having no pairs, with the cursor
    // unmoved; above that it is a format error.
    if (!evTakeNum_(&end, &n)) {
        *count = 0;
        if (!evAbove_(10.1))
            return 0;
        evMessage_(literal, evColumn_(at), 1);
        return ZUKE_EVENT_FORMAT;
    }
    *cp = (char *)end;
    *count = (int)n;
    if (*count <= 0)
        return 0;
    if (evCountFits_(at, *cp, count, 2, literal))
        return ZUKE_EVENT_FORMAT;
    *kvs = (struct keyValue *)evCalloc_((size_t)*count, sizeof(struct keyValue));
    if (*kvs == NULL) {
        *count = 0;
        return ZUKE_NO_MEM;
    }
    // If a string fails, the array and its full count stay with the caller for release.
    for (int i = 0; i < *count; i++) {
        int rc;
        if ((rc = evHeapStr_(cp, &(*kvs)[i].key, keyLabel, EV_AFTER_QUOTE)) ||
            (rc = evHeapStr_(cp, &(*kvs)[i].value, valueLabel, EV_AFTER_QUOTE)))
            return rc;
    }
    return 0;
}

// ok is only ever cleared, so a caller sets it to 1 once, makes several copies and tests it at the
// end. A null source is not a failure.
char *evDupStr_(const char *s, int *ok)
{
    if (s == NULL)
        return NULL;
    char *d = evStrdup_(s);
    if (d == NULL)
        *ok = 0;
    return d;
}

char **evDupList_(char **list, int count, int *ok)
{
    if (list == NULL || count < 1)
        return NULL;
    char **d = dupStrArray(list, count);
    if (d == NULL)
        *ok = 0;
    return d;
}

// Takes the addresses of the pointers so that it can clear them too.
void evFreeStrs_(std::initializer_list<char **> fields)
{
    for (char **s : fields) {
        evFree_(*s);
        *s = NULL;
    }
}

// The stream forms: the fields made in a line buffer of the call's own.
int evPutJobClusters_(FILE *fp, const char *src, int64_t srcId, const char *dst, int64_t dstId)
{
    return evStreamForm_(fp, evPutJobClusters_, src, srcId, dst, dstId);
}
