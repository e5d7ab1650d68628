// Authentication of requests: what goes into the authentication block that
// follows every request header, chosen by ZOR_AUTH, and the server-side
// check of received blocks through the external authentication program.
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

struct sockaddr;

const char *getZORAuthKind(void);
int getAuth_(zorAuth *auth, const char *host, struct authAuxInfo *aux);
// Frees the credential of the kinds that carry one.
void releaseCredential_(zorAuth *auth);
int getTrivak(zorAuth *auth, const char *host, struct authAuxInfo *aux);
int verifyTrivak_(zorAuth *auth, const struct sockaddr *from, struct authAuxInfo *aux);
int createPipes(char **argv, int *writeFd, int *readFd, struct authAuxInfo *aux);
int areValidPipes(int writeFd, int readFd);
const char *getZORAdmin(void);
void ChangeSpace2Escape(char *text);
void ChangeEscape2Space(char *text);
void setTrivakEnvVars(struct authAuxInfo *aux);

// Whether the authentication steps are logged (LC_AUTH or LC_TRACE).
inline bool authTrace_(void)
{
    return (logclass & (LC_AUTH | LC_TRACE)) != 0;
}

#endif
