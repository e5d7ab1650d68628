// Test double of the condensed host-name expansion: prefix[a-b,c]suffix
// with decimal ranges; anything else fails with result 1 and zoerrno 146.
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>
#include "zo.h"
#include "lib.smallset.h"

// Parses the bracketed list into names first and allocates the result only when the whole pattern
// is good, so a failure returns null with nothing to free and count untouched. For example,
// n[1-3,7]x gives n1x, n2x, n3x and n7x.
char **expandCondensedHosts_ext(const char *pattern, int *count, int max, int *result)
{
    const char *open = strchr(pattern, '['), *close = open ? strchr(open, ']') : NULL;
    std::vector<std::string> names;
    bool ok = open != NULL && close != NULL && close > open + 1;
    for (const char *p = ok ? open + 1 : close; ok && p < close;) {
        char *end;
        long lo = strtol(p, &end, 10), hi = lo;
        ok = end != p;
        if (ok && *end == '-') {
            p = end + 1;
            hi = strtol(p, &end, 10);
            ok = end != p && hi >= lo;
        }
        // Numbers are printed afresh, so leading zeros are lost: [01-02] gives 1 and 2.
        for (long i = lo; ok && i <= hi; i++)
            names.push_back(std::string(pattern, open) + std::to_string(i) + (close + 1));
        ok = ok && (*end == ',' || end == close);
        // Steps over the comma, or past the closing bracket, which ends the loop.
        p = end + 1;
    }
    if (!ok || (int)names.size() > max) {
        *result = 1;
        zoerrno = ZOE_CONDHOST_PREFIX;
        return NULL;
    }
    // The extra zeroed slot ends the list with a null pointer.
    char **out = (char **)calloc(names.size() + 1, sizeof(char *));
    for (size_t i = 0; i < names.size(); i++)
        out[i] = strdup(names[i].c_str());
    *count = (int)names.size();
    *result = 0;
    return out;
}
