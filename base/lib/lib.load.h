// Internal steps of the load query of the load-information client.
#ifndef LIB_LOAD_H
#define LIB_LOAD_H

#include "zo.h"

struct hostLoad *loadinfo_(const char *resreq, struct decisionReq *req, const char *fromhost, int *numhosts,
                           char ***namelist);
char *namestofilter_(char **names);
int expSyntax_(const char *resreq);

#endif
