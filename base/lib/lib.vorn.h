// The load-information client as the configuration environment uses it:
// one request to the daemon of the master candidates, and the record of
// the configuration file that it answers with.
#ifndef LIB_VORN_H
#define LIB_VORN_H

#include "zo.h"

#include <rpc/rpc.h>

// Request code of the configuration file.
#define VORN_GET_CONF 19
// callVorn_ option: over TCP rather than UDP.
#define VORN_CALL_TCP 4
// Daemons older than this header version send no further strings.
#define VORN_CONF_STRINGS_VERSION 18

#define ZOR_CONF_FILE_NAME_LEN 256

struct zorConfFile {
    char confFileName[ZOR_CONF_FILE_NAME_LEN];
    char *confText;        // heap, NULL when there is none
    int textLen;
    int nStrings;          // -1 from old daemons
    char **strings;        // heap array of heap strings
};

typedef bool_t (*vornCodec)(XDR *xdrs, void *record, ZORHeader *hdr);

int callVorn_(int reqCode, void *request, vornCodec requestCodec, void *reply,
              vornCodec replyCodec, const char *host, int options, ZORHeader *replyHdr);
bool_t xdr_zorConfFile(XDR *xdrs, void *record, ZORHeader *hdr);

#endif
