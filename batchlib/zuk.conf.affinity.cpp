// The AFFINITY column of a host line: Y (every CPU), N (none) or a CPU
// list CPU_LIST="0-3,8", and the checker of such a list.
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>

#include "lib.words.h"
#include "zo.h"
#include "zuk.h"

namespace {

constexpr unsigned MAX_CPU_ID = 65535;
constexpr size_t MAX_LIST_TEXT = 16384;
const char listPrefix[] = "CPU_LIST=\"";

enum affinityError { AE_NONE, AE_FORMAT, AE_RANGE, AE_MULTIPLE, AE_KEYWORD };

// The number at *p (digits only); false past 65535 digits' worth.
bool readId(const char *&p, unsigned long *out)
{
    if (!isdigit((unsigned char)*p))
        return false;
    unsigned long v = 0;
    while (isdigit((unsigned char)*p)) {
        if (v <= 10UL * MAX_CPU_ID)
            v = v * 10 + (unsigned long)(*p - '0');
        p++;
    }
    *out = v;
    return true;
}

}  // namespace

int validateCpulist(const char *list, int *count, unsigned short **ids)
{
    static const char fn[] = "validateCpulist";
    if (ids != NULL)
        *ids = NULL;
    if (list == NULL)
        return -1;
    if (count != NULL)
        *count = 0;
    if (list[0] == '\0')
        return 0;
    if (!isdigit((unsigned char)list[0]))
        return -1;
    for (const char *p = list; *p != '\0'; p++)
        if (!isdigit((unsigned char)*p) && *p != ',' && *p != '-')
            return -1;
    size_t cap = 16, n = 0;
    unsigned short *out = NULL;
    if (count != NULL && (out = (unsigned short *)calloc(cap, sizeof(*out))) == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed.", fn, "calloc");
        return -1;
    }
    int rc = 0;
    const char *p = list;
    while (rc == 0) {
        unsigned long start, end;
        if (!readId(p, &start)) {
            rc = -1;
            break;
        }
        end = start;
        if (*p == '-') {
            p++;
            if (!readId(p, &end)) {
                rc = -1;
                break;
            }
        }
        if (*p != '\0' && *p != ',') {
            rc = -1;
            break;
        }
        if (end < start) {
            rc = -1;
            break;
        }
        if (start > MAX_CPU_ID || end > MAX_CPU_ID) {
            rc = -2;
            break;
        }
        for (unsigned long id = start; out != NULL && id <= end; id++) {
            if (n == cap) {
                unsigned short *grown = (unsigned short *)realloc(out, cap * 2 * sizeof(*out));
                if (grown == NULL) {
                    zo_syslog(LOG_ERR, "%s: %s() failed.", fn, "realloc");
                    rc = -1;
                    break;
                }
                out = grown;
                cap *= 2;
            }
            out[n++] = (unsigned short)id;
        }
        if (*p == '\0')
            break;
        p++;
        if (*p == '\0' || *p == ',' || *p == '-')
            rc = -1;
    }
    if (rc != 0) {
        free(out);
        return rc;
    }
    if (count != NULL)
        *count = (int)n;
    if (ids != NULL)
        *ids = out;
    else
        free(out);
    return 0;
}

char *validateAffinityColumn(const char *text, const char *fname, int *lineNum, const char *section)
{
    if (text == NULL)
        return NULL;
    std::string copy(text);
    char *cursor = copy.data();
    bool y = false, n = false, haveList = false;
    std::string list, badWord;
    affinityError err = AE_NONE;
    char *word;
    while (err == AE_NONE && (word = getNextWord_(&cursor)) != NULL) {
        if (strcasecmp(word, "Y") == 0) {
            err = y ? AE_MULTIPLE : AE_NONE;
            y = true;
        } else if (strcasecmp(word, "N") == 0) {
            err = n ? AE_MULTIPLE : AE_NONE;
            n = true;
        } else if (strncmp(word, listPrefix, sizeof(listPrefix) - 1) == 0) {
            if (haveList) {
                err = AE_MULTIPLE;
                break;
            }
            haveList = true;
            std::string got(word + sizeof(listPrefix) - 1);
            bool closed = !got.empty() && got.back() == '"';
            while (!closed) {
                char *next = getNextWord_(&cursor);
                if (next == NULL)
                    break;
                if (!got.empty() && isdigit((unsigned char)got.back()) && isdigit((unsigned char)next[0]))
                    break;
                got += next;
                closed = got.back() == '"';
                if (got.size() >= MAX_LIST_TEXT)
                    break;
            }
            if (!closed || got.size() >= MAX_LIST_TEXT) {
                err = AE_FORMAT;
                break;
            }
            got.pop_back();
            int rc = validateCpulist(got.c_str(), NULL, NULL);
            err = rc == -1 ? AE_FORMAT : rc == -2 ? AE_RANGE : AE_NONE;
            list = got;
        } else {
            badWord = word;
            err = AE_KEYWORD;
        }
    }
    if (err == AE_NONE && (int)y + (int)n + (int)haveList > 1)
        err = AE_MULTIPLE;
    int line = lineNum != NULL ? *lineNum : 0;
    switch (err) {
    case AE_NONE:
        return strdup(y ? "all" : haveList ? list.c_str() : "");
    case AE_FORMAT:
        zo_syslog(LOG_ERR, "File %s section %s at line %d: CPU_LIST format is incorrect in AFFINITY column <%s>. Ignored.",
                  fname, section, line, text);
        break;
    case AE_RANGE:
        zo_syslog(LOG_ERR,
                  "File %s section %s at line %d: error in AFFINITY column <%s>. The CPU list must be between 0 and %d. "
                  "Ignored.",
                  fname, section, line, text, (int)MAX_CPU_ID);
        break;
    case AE_MULTIPLE:
        zo_syslog(LOG_ERR,
                  "File %s section %s at line %d: error in AFFINITY column <%s>. Multiple specifiers are not valid for "
                  "AFFINITY. Ignored.",
                  fname, section, line, text);
        break;
    case AE_KEYWORD:
        zo_syslog(LOG_ERR,
                  "File %s section %s at line %d: error in AFFINITY column <%s>. Incorrect keyword <%s> for AFFINITY. "
                  "Ignored.",
                  fname, section, line, text, badWord.c_str());
        break;
    }
    zoerrno = ZOE_CONF_SYNTAX;
    return strdup("");
}
