// Condensed host-name patterns: the helpers under the public checker and
// expanders (zo.h).
#ifndef LIB_PATTERN_H
#define LIB_PATTERN_H

#include "zo.h"

// The batch error number of the last memory failure of the expanders (the
// batch library's "Cannot allocate memory"), which their callers copy.
extern int myerr;

// Character class of the checker's state machine: 0 ',', 1 '-', 2 '[',
// 3 ']', 4 digit, 5 any other, 6 end of text, 7 ':'.
int getIndex(char c);
// heap (or NULL) reallocated with text appended; unchanged when memory runs
// out (myerr and zoerrno then set). The label is not used.
char *mycat(char *heap, const char *text, const char *label);

#endif
