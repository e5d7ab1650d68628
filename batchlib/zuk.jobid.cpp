// Job ids as text: "%d" or "%d[%d]" (job number, array index) and the
// decimal form of the whole 64-bit id. The non-reentrant forms write into
// one static buffer each; the _r forms into the caller's.
#include "zuk.h"

#include <ctype.h>
#include <errno.h>
#include <inttypes.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

char *zuk_jobid2str_r(int64_t jobId, char *buf)
{
    int number, index;
    jobId64To32(jobId, &number, &index);
    if (index > 0)
        snprintf(buf, ZUK_JOBID_TEXT_LEN, "%d[%d]", number, index);
    else
        snprintf(buf, ZUK_JOBID_TEXT_LEN, "%d", number);
    return buf;
}

char *zuk_jobid2str(int64_t jobId)
{
    static char text[ZUK_JOBID_TEXT_LEN];
    return zuk_jobid2str_r(jobId, text);
}

char *zuk_jobidinstr_r(int64_t jobId, char *buf)
{
    snprintf(buf, ZUK_JOBID_TEXT_LEN, "%" PRId64, jobId);
    return buf;
}

char *zuk_jobidinstr(int64_t jobId)
{
    static char text[ZUK_JOBID_TEXT_LEN];
    return zuk_jobidinstr_r(jobId, text);
}

// One "%d" conversion: leading white space, an optional sign, digits. A
// value outside a signed 32-bit int fails rather than wrapping.
static bool readInt(const char **text, int *value)
{
    const char *p = *text;
    while (isspace((unsigned char)*p))
        p++;
    const char *digits = p + (*p == '+' || *p == '-');
    if (!isdigit((unsigned char)*digits))
        return false;
    char *end;
    errno = 0;
    long long v = strtoll(p, &end, 10);
    if (errno == ERANGE || v < INT_MIN || v > INT_MAX)
        return false;
    *value = (int)v;
    *text = end;
    return true;
}

int64_t zuk_str2jobid(const char *text)
{
    if (text == NULL)
        return -1;
    const char *p = text;
    int number, index = 0;
    if (!readInt(&p, &number))
        return -1;
    if (strchr(text, '[') != NULL && (*p++ != '[' || !readInt(&p, &index)))
        return -1;
    if (number < 1 || index < 0)
        return -1;
    int64_t id;
    jobId32To64(&id, number, index);
    return id;
}
