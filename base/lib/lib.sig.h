// Signal wrappers internal to the libraries.
#ifndef LIB_SIG_H
#define LIB_SIG_H

#include <signal.h>
#include "zo.h"

SIGFUNCTYPE Signal_(int sig, SIGFUNCTYPE handler);
int blockALL_SIGS_(sigset_t *newMask, sigset_t *oldMask);

#endif
