// Internal: the working directory as the user's shell names it.
#ifndef LIB_CWD_H
#define LIB_CWD_H

char *mygetwd_(char *buf);

#endif
