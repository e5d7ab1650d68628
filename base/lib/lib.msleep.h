// The one sleep of the libraries: every retry pause, nap and start-up delay
// goes through it, so that a test binary can wrap it at link time (C
// linkage keeps the symbol's name plain) and see the delays asked.
#ifndef LIB_MSLEEP_H
#define LIB_MSLEEP_H

#define MS_PER_SECOND 1000

extern "C" void millisleep_(long msec);

#endif
