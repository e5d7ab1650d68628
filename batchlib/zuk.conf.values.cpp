// Value readers shared by the queue and application readers and the
// submission options: CPU frequencies with their unit.
#include "zuk.h"

#include <ctype.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "lib.misc.h"

#define FREQ_MAX_KHZ 1000000000.0

int cpuFrequencyCheck(const char *text, int *khz)
{
    if (khz != NULL)
        *khz = 0;
    if (text == NULL)
        return 0;
    const char *p = text;
    while (isspace((unsigned char)*p))
        p++;
    char *end = NULL;
    errno = 0;
    double value = strtod(p, &end);
    if (end == p || errno == ERANGE)
        return -1;
    while (isspace((unsigned char)*end))
        end++;
    size_t unitLen = strlen(end);
    while (unitLen > 0 && isspace((unsigned char)end[unitLen - 1]))
        unitLen--;
    double factor;
    if (unitLen == 0 || (unitLen == 3 && strncasecmp(end, "GHz", 3) == 0))
        factor = 1000000.0;
    else if (unitLen == 3 && strncasecmp(end, "MHz", 3) == 0)
        factor = 1000.0;
    else if (unitLen == 3 && strncasecmp(end, "KHz", 3) == 0)
        factor = 1.0;
    else
        return -1;
    if (value == 0.0)
        return -1;
    double freq = value * factor;
    if (!(freq >= 1.0 && freq <= FREQ_MAX_KHZ))
        return -2;
    if (khz != NULL)
        *khz = (int)freq;
    return 0;
}

