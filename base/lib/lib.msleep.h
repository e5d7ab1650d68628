// Millisecond sleep shared by the retry loops and the daemon starter.
#ifndef LIB_MSLEEP_H
#define LIB_MSLEEP_H

void millisleep_(int msec);

#endif
