// Client side of request authentication: the caller's ids, the cluster user
// name and the kind that ZOR_AUTH selects. The external authentication
// program is not run by this library; a request that would need its
// credential fails as if the program had produced nothing.
#include "lib.trivak.h"

#include <string.h>
#include <strings.h>
#include <unistd.h>

#include "lib.id.h"
#include "lib.param.h"
#include "lib.xdr.h"

// "%M" is expanded by the log output: the format goes by pointer so that
// the printf checker does not misread it.
static const char failedZoFmt[] = "%s: %s() failed. %M.";

const char *getZORAuthKind(void)
{
    return genParams_[GP_ZOR_AUTH].paramValue;
}

// The kind by the configured text: "ident" and "trivak" exactly, "none" in
// any letter case, anything else the default kind.
static int authKind(void)
{
    const char *kind = getZORAuthKind();
    if (kind == NULL)
        return ZOR_AUTH_KIND_DEFAULT;
    if (strcmp(kind, "ident") == 0)
        return ZOR_AUTH_KIND_IDENT;
    if (strcmp(kind, "trivak") == 0)
        return ZOR_AUTH_KIND_EAUTH;
    if (strcasecmp(kind, "none") == 0)
        return ZOR_AUTH_KIND_NONE;
    return ZOR_AUTH_KIND_DEFAULT;
}

int getAuth_(zorAuth *auth, const char *host, struct authAuxInfo *)
{
    auth->uid = (int)getuid();
    if (getZORUser_(auth->userName, sizeof(auth->userName)) != 0) {
        const char *fmt = failedZoFmt;
        if (logclass & (LC_AUTH | LC_TRACE))
            zo_syslog(LOG_DEBUG, fmt, "getAuth", "getZORUser_");
        zoerrno = ZOE_BADUSER;
        return -1;
    }
    auth->gid = (int)getgid();
    auth->kind = authKind();
    if (auth->kind == ZOR_AUTH_KIND_EAUTH) {
        // No credential can be had without the external program.
        if (logclass & (LC_AUTH | LC_TRACE))
            zo_syslog(LOG_DEBUG, "runTrivak: <%s> got no data", host != NULL ? host : "");
        auth->k.trivak.len = 0;
        auth->k.trivak.data = NULL;
        zoerrno = ZOE_EAUTH;
        return -1;
    }
    return 0;
}
