// Test doubles of the other condensed host-name routines, built on the
// expansion double: the count of a pattern, its single-range form (the
// pattern itself) and the re-entrant expansion into the caller's list.
#include "zo.h"
#include "lib.smallset.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

static const int DOUBLE_TOO_MANY_HOSTS = 375;

static void freeNames(char **names, int n)
{
    for (int i = 0; i < n; i++)
        free(names[i]);
    free(names);
}

int64_t checkHostPattern_ext(const char *pattern, int *result)
{
    if (strchr(pattern, '[') == NULL)
        return 1;
    int n = 0;
    char **names = expandCondensedHosts_ext(pattern, &n, 2147483647, result);
    if (names == NULL)
        return -1;
    freeNames(names, n);
    return n;
}

char **convert_multi_to_single_range(const char *pattern, int *count, int max, int *result)
{
    if (checkHostPattern_ext(pattern, result) < 0)
        return NULL;
    (void)max;
    char **out = (char **)calloc(2, sizeof(char *));
    out[0] = strdup(pattern);
    *count = 1;
    return out;
}

int expandCondensedHosts_ext_r(const char *pattern, int *count, int max, int *result,
                               char ***names)
{
    int n = 0;
    char **more = expandCondensedHosts_ext(pattern, &n, 2147483647, result);
    if (more == NULL)
        return -1;
    if (*count + n > max) {
        freeNames(more, n);
        *result = DOUBLE_TOO_MANY_HOSTS;
        zoerrno = ZOE_ASKED_HOSTS;
        *count = 0;
        return -1;
    }
    char **grown = (char **)realloc(*names, (*count + n + 1) * sizeof(char *));
    memcpy(grown + *count, more, n * sizeof(char *));
    free(more);
    *count += n;
    grown[*count] = NULL;
    *names = grown;
    *result = 0;
    return 0;
}
