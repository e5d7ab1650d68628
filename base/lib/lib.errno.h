// Error-number encodings internal to the libraries.
#ifndef LIB_ERRNO_H
#define LIB_ERRNO_H

int errnoEncode_(int eno);
int errnoDecode_(int eno);

#endif
