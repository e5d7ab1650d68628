// Authentication of requests: what goes into the authentication block that
// follows every request header, chosen by ZOR_AUTH.
#ifndef LIB_TRIVAK_H
#define LIB_TRIVAK_H

#include "zo.h"

// The caller's description of an exchange, each text optional: who asks,
// which daemon is asked, and free texts for the authentication program.
struct authAuxInfo {
    const char *client;
    const char *server;
    const char *mode;
    const char *auxData;
    const char *auxStatus;
    const char *auxPass;
    const char *chunk;
    const char *clusterName;
};

const char *getZORAuthKind(void);
int getAuth_(zorAuth *auth, const char *host, struct authAuxInfo *aux);

#endif
