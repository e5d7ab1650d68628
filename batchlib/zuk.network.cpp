// Network window requirements of parallel jobs: the "keyword=value" text of
// the -network option and NETWORK_REQ parsed into a networkReq, its protocol
// list normalised, and the copies and releases of the records beside it.
#include "zuk.h"
#include "lib.misc.h"
#include "zuk.misc.h"

#include <ctype.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <syslog.h>

// The defaults describe a record before any keyword is applied. The two limits bound one segment's
// length and the count of a single protocol item; the sum over a list has no limit here.
enum {
    NET_DEFAULT_OPTIONS = NET_SN_ALL | NET_MODE_US | NET_USAGE_SHARED,
    NET_SEGMENT_MAX = 767,
    NET_PROTOCOL_COUNT_MAX = 128,
};

// Blanks, tabs, newlines, carriage returns, vertical tabs and form feeds.
static int isNetSpace(char c)
{
    // The cast matters where char is signed: isspace is undefined for negative values other than
    // EOF.
    return isspace((unsigned char)c);
}

// Releases only the list; the record itself stays the caller's. Clearing the pointer makes a
// second call harmless and lets copyNetworkReq free the field again.
void freeNetworkReq(struct networkReq *req)
{
    if (req == NULL)
        return;
    free(req->protocols);
    req->protocols = NULL;
}

// Rebuilds the list without white space and adds up the counts, an item without one counting as 1:
// " a ( 2 ) , b" gives "a(2),b" and 3. On success the caller owns the new string; on an error
// neither output is touched.
int checkNetworkProtocols(const char *list, char **protocols, int *nProtocol)
{
    if (list == NULL || protocols == NULL || nProtocol == NULL)
        return 35;
    if (*list == '\0')
        return 586;
    size_t size = strlen(list) + 4;
    char *out = (char *)calloc(size, 1);
    char *item = (char *)calloc(size, 1);
    if (out == NULL || item == NULL) {
        free(out);
        free(item);
        return 55;
    }
    int total = 0;
    int rc = 0;
    size_t used = 0;
    const char *p = list;
    for (;;) {
        // Skipping blanks before the end test lets a list end in a comma: "a, " is just "a". An
        // empty item further forward, as in "a,,b", still fails with 586.
        while (isNetSpace(*p))
            p++;
        if (*p == '\0')
            break;
        const char *comma = vyd_strchr(p, ',');
        size_t len = comma != NULL ? (size_t)(comma - p) : strlen(p);
        memcpy(item, p, len);
        item[len] = '\0';
        while (len > 0 && isNetSpace(item[len - 1]))
            item[--len] = '\0';
        if (len == 0) {
            rc = 586;
            break;
        }
        char *name = item;
        const char *count = NULL;
        int n = 1;
        if (item[len - 1] == ')') {
            // The last parenthesis opens the count, so "a(b)(2)" is the name "a(b)" with count 2.
            char *open = vyd_strrchr(item, '(');
            if (open == NULL) {
                rc = 586;
                break;
            }
            item[len - 1] = '\0';
            *open = '\0';
            count = trimInPlace_(open + 1);
            size_t nameLen = strlen(name);
            // Blanks between name and parenthesis are dropped here, before the check below refuses
            // white space left inside the name.
            while (nameLen > 0 && isNetSpace(name[nameLen - 1]))
                name[--nameLen] = '\0';
            if (nameLen == 0) {
                rc = 586;
                break;
            }
            if (!isint_(count)) {
                rc = 613;
                break;
            }
            n = atoi(count);
            if (n < 1 || n > NET_PROTOCOL_COUNT_MAX) {
                rc = 591;
                break;
            }
        }
        for (const char *c = name; *c != '\0'; c++) {
            if (isNetSpace(*c)) {
                rc = 586;
                break;
            }
        }
        // The break above leaves only the scan of the name; this test ends the outer loop.
        if (rc != 0)
            break;
        total += n;
        // The output can never outgrow the input: names keep their length,
        // counts lose their white space, separators stay single.
        int w = count != NULL
                    ? snprintf(out + used, size - used, "%s%s(%d)", used > 0 ? "," : "", name, n)
                    : snprintf(out + used, size - used, "%s%s", used > 0 ? "," : "", name);
        // snprintf's result excludes the terminator, so the next item starts on it and overwrites
        // it.
        used += (size_t)w;
        if (comma == NULL)
            break;
        p = comma + 1;
    }
    free(item);
    // A list of blanks alone leaves the loop with no error but no item either.
    if (rc == 0 && total == 0)
        rc = 586;
    if (rc != 0) {
        free(out);
        return rc;
    }
    *protocols = out;
    *nProtocol = total;
    return 0;
}

// One "keyword=value" segment applied to the record; seen carries which of
// type and instance came before, as the conflicts of mode IP need.
static int applyNetworkSegment(char *segment, struct networkReq *req, int *typeGiven,
                               int *instanceGiven)
{
    // The first "=" divides the segment and any later one stays in the value. The text is cut in
    // place, so the caller must pass a writable copy.
    char *eq = strchr(segment, '=');
    if (eq == NULL)
        return 584;
    *eq = '\0';
    char *key = trimInPlace_(segment);
    char *value = trimInPlace_(eq + 1);
    if (*key == '\0' || *value == '\0')
        return 584;
    if (strcasecmp(key, "type") == 0) {
        req->options &= ~NET_TYPE_OMITTED;
        if (strcasecmp(value, "sn_all") == 0)
            req->options |= NET_SN_ALL;
        else if (strcasecmp(value, "sn_single") == 0)
            req->options &= ~NET_SN_ALL;
        else
            return 585;
        *typeGiven = 1;
        return 0;
    }
    if (strcasecmp(key, "protocol") == 0) {
        char *list = NULL;
        int count = 0;
        // Parsed into locals first, so a refused list leaves the record's old one intact. When the
        // keyword is repeated, the last list wins.
        int rc = checkNetworkProtocols(value, &list, &count);
        if (rc != 0)
            return rc;
        free(req->protocols);
        req->protocols = list;
        req->nProtocol = count;
        return 0;
    }
    if (strcasecmp(key, "mode") == 0) {
        if (strcasecmp(value, "US") == 0) {
            req->options |= NET_MODE_US;
            return 0;
        }
        if (strcasecmp(value, "IP") != 0)
            return 592;
        // Mode IP excludes an instance count and dedicated use. The keywords come in any order, so
        // both sides test: "instance=2:mode=IP" fails here, "mode=IP:instance=2" fails in the
        // instance branch, both with 587.
        if (*instanceGiven)
            return 587;
        if (!(req->options & NET_USAGE_SHARED))
            return 593;
        req->options &= ~NET_MODE_US;
        return 0;
    }
    if (strcasecmp(key, "usage") == 0) {
        if (strcasecmp(value, "shared") == 0) {
            req->options |= NET_USAGE_SHARED;
            return 0;
        }
        if (strcasecmp(value, "dedicated") != 0)
            return 588;
        req->options &= ~NET_USAGE_SHARED;
        // The counterpart of the shared test under mode IP: dedicated use needs mode US to be in
        // force at this point, which it is by default.
        return (req->options & NET_MODE_US) ? 0 : 593;
    }
    if (strcasecmp(key, "instance") == 0) {
        int n = my_atoi(value, INT_MAX, 0);
        // INT_MAX, passed in as the second argument, is the result taken as a refused number.
        if (n == INT_MAX)
            return 589;
        req->nInstance = n;
        *instanceGiven = 1;
        return (req->options & NET_MODE_US) ? 0 : 587;
    }
    return 584;
}

// Applies the segments from left to right and stops at the first error, whose code it returns. An
// empty text is valid and yields the defaults: US, shared, sn_all, one instance and protocol
// "mpi". After a parsing error the protocol list is already released.
int getNetworkReqFromString(const char *text, struct networkReq *req)
{
    if (text == NULL || req == NULL)
        return 35;
    size_t textLen = strlen(text);
    char *copy = NULL;
    // The length test keeps a lone quote from counting as both the opening and the closing one.
    if (textLen >= 2 && text[0] == '"' && text[textLen - 1] == '"') {
        copy = strndup(text + 1, textLen - 2);
        if (copy == NULL)
            return 55;
        text = copy;
    }
    req->options = NET_DEFAULT_OPTIONS;
    req->nInstance = 1;
    req->nProtocol = 0;
    // Whatever pointer the record held is overwritten, not freed, so a list from earlier use must
    // be released before the call.
    req->protocols = NULL;

    int rc = 0;
    int typeGiven = 0;
    int instanceGiven = 0;
    char segment[NET_SEGMENT_MAX + 1];
    for (const char *p = text; rc == 0;) {
        const char *colon = vyd_strchr(p, ':');
        size_t len = colon != NULL ? (size_t)(colon - p) : strlen(p);
        // Empty segments are skipped, so doubled, leading or trailing colons do no harm.
        if (len > 0) {
            if (len > NET_SEGMENT_MAX)
                len = NET_SEGMENT_MAX;
            memcpy(segment, p, len);
            segment[len] = '\0';
            rc = applyNetworkSegment(segment, req, &typeGiven, &instanceGiven);
        }
        if (colon == NULL)
            break;
        p = colon + 1;
    }
    // The default type depends on the final mode, so it waits until the segments are done:
    // "mode=IP" alone ends with NET_TYPE_OMITTED set and NET_SN_ALL clear.
    if (rc == 0 && !typeGiven) {
        if (req->options & NET_MODE_US) {
            req->options &= ~NET_TYPE_OMITTED;
            req->options |= NET_SN_ALL;
        } else {
            req->options &= ~NET_SN_ALL;
            req->options |= NET_TYPE_OMITTED;
        }
    }
    if (rc == 0 && req->protocols == NULL) {
        // Duplicated rather than pointed to, because freeNetworkReq passes the field to free.
        req->protocols = strdup("mpi");
        if (req->protocols == NULL)
            rc = 55;
        else
            req->nProtocol = 1;
    }
    free(copy);
    if (rc != 0)
        freeNetworkReq(req);
    return rc;
}

int copyNetworkReq(struct networkReq *dst, const struct networkReq *src)
{
    if (dst == NULL || src == NULL)
        return -1;
    // The new list is made before the old one is freed: a failure leaves dst unchanged, and
    // copying a record onto itself works. The protocols field of dst must be NULL or heap memory
    // beforehand.
    char *list = putstr_(src->protocols);
    if (list == NULL)
        return -1;
    free(dst->protocols);
    dst->options = src->options;
    dst->nInstance = src->nInstance;
    dst->nProtocol = src->nProtocol;
    dst->protocols = list;
    return 0;
}

// Returns a deep copy to be released with freeNetworkAlloc and the same count. NULL stands for an
// empty request as well as for failed memory.
struct networkAlloc *copyNetworkAlloc(int count, const struct networkAlloc *src)
{
    if (count < 1 || src == NULL)
        return NULL;
    struct networkAlloc *out = (struct networkAlloc *)calloc((size_t)count, sizeof(*out));
    if (out == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", "copyNetworkAlloc", "malloc");
        return NULL;
    }
    for (int i = 0; i < count; i++) {
        out[i].networkID = putstr_(src[i].networkID);
        if (out[i].networkID == NULL) {
            zo_syslog(LOG_ERR, "%s: %s() failed, %m.", "copyNetworkAlloc", "malloc");
            // calloc left the entries not reached NULL, so all go at once.
            freeNetworkAlloc(count, out);
            return NULL;
        }
        out[i].num_window = src[i].num_window;
    }
    return out;
}

// The count must be that of the allocation, or strings leak or memory past the array is read. The
// caller's own pointer is left dangling.
void freeNetworkAlloc(int count, struct networkAlloc *array)
{
    if (count < 1 || array == NULL)
        return;
    for (int i = 0; i < count; i++)
        free(array[i].networkID);
    free(array);
}
