// Millisecond sleep of the libraries: a select on no descriptors with the
// delay as its time limit; a signal ends it early, as it ends sleep().
#include <sys/select.h>

#include "lib.msleep.h"

void millisleep_(long msec)
{
    if (msec < 1)
        return;
    struct timeval tv;
    tv.tv_sec = msec / 1000;
    tv.tv_usec = (msec % 1000) * 1000;
    select(0, nullptr, nullptr, nullptr, &tv);
}
