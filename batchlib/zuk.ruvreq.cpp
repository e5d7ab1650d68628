// Compute-node options of the cluster-management integration: the RUV_REQ
// text of a queue parsed into a ruvReq. The parser only adds to the record
// its caller prepared; the caller releases both texts whatever the result.
#include "zuk.h"
#include "lib.misc.h"
#include "zuk.misc.h"

#include <ctype.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

enum {
    RUV_CORE_ISOLATED = 0x2,
    RUV_KIB_YES = 0x4,
    RUV_STEP_CGROUP_YES = 0x8,
    RUV_CORE_ISOLATION_NONE = 0x10,
    RUV_KIB_NO = 0x20,
    RUV_STEP_CGROUP_NO = 0x40,
    RUV_SMT_GIVEN = 0x80,
    RUV_CORE_ISOLATION_MAX = 6,
};

// y sets the first bit, n the second, anything else fails with rc.
static int ruvYesNo(const char *value, int yes, int no, int rc, struct ruvReq *req)
{
    if (strcasecmp(value, "y") == 0)
        req->options |= yes;
    else if (strcasecmp(value, "n") == 0)
        req->options |= no;
    else
        return rc;
    return 0;
}

static int applyRuvSegment(char *segment, struct ruvReq *req)
{
    char *eq = strchr(segment, '=');
    if (eq == NULL)
        return 776;
    *eq = '\0';
    char *key = trimInPlace_(segment);
    char *value = trimInPlace_(eq + 1);
    if (*key == '\0' || *value == '\0')
        return 776;
    if (strcmp(key, "kib") == 0)
        return ruvYesNo(value, RUV_KIB_YES, RUV_KIB_NO, 777, req);
    if (strcmp(key, "step_cgroup") == 0)
        return ruvYesNo(value, RUV_STEP_CGROUP_YES, RUV_STEP_CGROUP_NO, 778, req);
    if (strcmp(key, "core_isolation") == 0) {
        int level = my_atoi(value, RUV_CORE_ISOLATION_MAX + 1, -1);
        if (level == INT_MAX)
            return 779;
        req->options |= level == 0 ? RUV_CORE_ISOLATION_NONE : RUV_CORE_ISOLATED;
        req->coreIsolation = level;
        return 0;
    }
    if (strcmp(key, "cn_mem") == 0) {
        // A decimal prefix, as the queue files have always written it
        // (cn_mem=12abc is 12); out-of-range prefixes saturate and then fail.
        long mem = strtol(value, NULL, 10);
        if (mem < 1 || mem > INT_MAX)
            return 780;
        req->cnMem = (int)mem;
        return 0;
    }
    if (strcmp(key, "alloc_flags") == 0) {
        char *flags = strdup(value);
        if (flags == NULL)
            return 55;
        free(req->allocFlags);
        req->allocFlags = flags;
        return 0;
    }
    if (strcmp(key, "smt") == 0) {
        if (!isint_(value) || atoi(value) < 0)
            return 813;
        req->options |= RUV_SMT_GIVEN;
        req->smt = atoi(value);
        return 0;
    }
    return 782;
}

int getRuvReqFromString(const char *text, struct ruvReq *req)
{
    if (text == NULL || req == NULL)
        return 35;
    char *copy = NULL;
    stripQuotes(text, &copy);
    if (copy == NULL)
        return 35;
    free(req->ruvReqStr);
    req->ruvReqStr = strdup(copy);
    if (req->ruvReqStr == NULL) {
        free(copy);
        return 55;
    }
    int rc = 0;
    char *save = NULL;
    for (char *seg = strtok_r(copy, ":", &save); seg != NULL && rc == 0;
         seg = strtok_r(NULL, ":", &save))
        rc = applyRuvSegment(seg, req);
    free(copy);
    return rc;
}
