// Log output: zo_syslog filters by the level mask and writes the message.
// Until a log is opened the mask is empty and every message is dropped.
#include "zo.h"

int logmask = 0;


void zo_syslog(int level, const char *fmt, ...)
{
    if (level < 0 || level > LOG_DEBUG3 || !(logmask & (1 << level)))
        return;
    va_list ap;
    va_start(ap, fmt);
    vfprintf(stderr, fmt, ap);
    va_end(ap);
    fputc('\n', stderr);
}
