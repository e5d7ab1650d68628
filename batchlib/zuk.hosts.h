// The batch library's own string splitting, for its callers inside the
// library. The base library exports a function of the same name with other
// failure rules, so this one has internal linkage and a namespace of its
// own: each caller names it batchlib::splitString.
#ifndef ZUK_HOSTS_H
#define ZUK_HOSTS_H

#include <stdlib.h>
#include <string.h>

#include "zo.h"
#include "zuk.h"

namespace batchlib {

// Cuts s in place at every separator outside single quotes (the quotes stay
// in the text) and gives the array of its non-empty pieces, which point
// into s; the caller frees the array only. NULL for a NULL or empty text
// or no count (count 0), a failed allocation (count 0, batch error 55), an
// unmatched quote or no piece (count left as it was).
static inline char **splitString(char *s, char separator, int *count)
{
    static const char fn[] = "splitString()";
    if (s == NULL || s[0] == '\0' || count == NULL) {
        if (count != NULL)
            *count = 0;
        zo_syslog(LOG_DEBUG, "%s: invalid parameter", fn);
        return NULL;
    }
    char **pieces = (char **)calloc(strlen(s) + 1, sizeof(char *));
    if (pieces == NULL) {
        zukerrno = ZUKE_NO_MEM;
        *count = 0;
        zo_syslog(LOG_DEBUG, "%s: calloc() failed", fn);
        return NULL;
    }
    int n = 0;
    bool quoted = false;
    char *start = s;
    for (char *p = s; *p != '\0'; p++) {
        if (*p == '\'') {
            quoted = !quoted;
        } else if (*p == separator && !quoted) {
            *p = '\0';
            if (*start != '\0')
                pieces[n++] = start;
            start = p + 1;
        }
    }
    if (quoted) {
        free(pieces);
        zo_syslog(LOG_DEBUG, "Unmatched '");
        return NULL;
    }
    if (*start != '\0')
        pieces[n++] = start;
    if (n == 0) {
        free(pieces);
        zo_syslog(LOG_DEBUG, "%s: there is no valid parameters", fn);
        return NULL;
    }
    *count = n;
    return pieces;
}

}  // namespace batchlib

#endif
