// Condensed host-name patterns under batch-library names, with the pattern
// parser's error code carried into the batch error number, and the index
// part of a job name turned into a checked list of index ranges.
#include "zuk.h"

#include <climits>
#include <stdlib.h>
#include <string.h>

static const int IDX_OPEN_END = INT_MAX;
static const int IDXERR_NO_MEM = 2;

int64_t checkHostPattern(const char *pattern, int *result)
{
    return checkHostPattern_ext(pattern, result);
}

char **multi_range_to_single_range(const char *pattern, int *count, int max, int *result)
{
    int code = 0;
    int *rc = result != NULL ? result : &code;
    char **names = convert_multi_to_single_range(pattern, count, max, rc);
    if (names == NULL)
        zukerrno = *rc;
    return names;
}

char **expandCondensedHosts(const char *pattern, int *count, int max, int *result)
{
    int code = 0;
    int *rc = result != NULL ? result : &code;
    char **names = expandCondensedHosts_ext(pattern, count, max, rc);
    if (names == NULL)
        zukerrno = *rc;
    return names;
}

// A failure of the base routine is reported even when the caller's list
// already holds names from earlier patterns: past the caller's limit the
// base routine has also reset the count, and the names of this pattern are
// missing from the list.
int expandCondensedHosts_r(const char *pattern, int *count, int max, int *result, char ***names)
{
    int code = 0;
    int *rc = result != NULL ? result : &code;
    int ret = expandCondensedHosts_ext_r(pattern, count, max, rc, names);
    if (ret < 0 || names == NULL || *names == NULL) {
        zukerrno = *rc;
        return -1;
    }
    return 0;
}

void freeIdxList(struct idxList *list)
{
    while (list != NULL) {
        struct idxList *next = list->next;
        free(list);
        list = next;
    }
}

static struct idxList *indexFailure(struct idxList *list, int code, int *error)
{
    freeIdxList(list);
    *error = code;
    zukerrno = code;
    return NULL;
}

struct idxList *my_parseJobArrayIndex(const char *jobName, int *error, int *maxJLimit, int maxElements)
{
    *error = 0;
    if (jobName == NULL)
        return NULL;
    const char *slash = strrchr(jobName, '/');
    const char *open = strchr(slash != NULL ? slash : jobName, '[');
    if (open == NULL)
        return NULL;

    bool dash = false, endAfterDash = false;
    for (const unsigned char *p = (const unsigned char *)open; *p; p++) {
        if (*p > 127)
            return indexFailure(NULL, ZUKE_BAD_IDX, error);
        if (!dash) {
            dash = *p == '-';
        } else if (*p != ']' && *p != ' ' && *p != '\t' && *p != '\n') {
            endAfterDash = true;
        }
    }
    if (dash && !endAfterDash)
        return indexFailure(NULL, ZUKE_NO_END_INDEX, error);

    *maxJLimit = INT_MAX;
    struct idxList *list = NULL;
    idxerrno = 0;
    yybuff = open;
    if (idxparse(&list, maxJLimit) != 0)
        return indexFailure(list, idxerrno == IDXERR_NO_MEM ? (int)ZUKE_NO_MEM : (int)ZUKE_BAD_JOB_NAME,
                            error);

    // The parser checks written ranges only; single indexes and open ends
    // are checked here. Counts add up in 64 bits so that many large ranges
    // cannot wrap below the maximum.
    int64_t elements = 0;
    int code = 0;
    for (struct idxList *r = list; r != NULL; r = r->next) {
        if (r->start < 1 || r->step < 1)
            code = ZUKE_BAD_IDX;
        if (r->end == IDX_OPEN_END)
            return indexFailure(list, ZUKE_IDX_TOO_LARGE, error);
        if (r->start > r->end)
            code = ZUKE_BAD_IDX;
        if (r->step >= 1 && r->end >= r->start)
            elements += ((int64_t)r->end - r->start) / r->step + 1;
    }
    if (*maxJLimit == INT_MAX)
        *maxJLimit = elements > INT_MAX ? INT_MAX : (int)elements;
    if (elements > maxElements)
        code = ZUKE_IDX_TOO_LARGE;
    if (code != 0)
        return indexFailure(list, code, error);
    return list;
}
