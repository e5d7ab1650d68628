// Internal side of the log masks and classes.
#ifndef LIB_LOGMASK_H
#define LIB_LOGMASK_H


int getLogClass_(const char *classList, const char *timing);

// Host naming keeps its own copy of the class mask for its debug messages.
void ns_setLogClass(int mask);

#endif
