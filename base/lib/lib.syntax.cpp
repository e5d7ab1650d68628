// Resource-requirement syntax check by the load-information daemon: the
// text goes as it is and the daemon's refusal comes back as zoerrno.
#include "lib.load.h"
#include "lib.initenv.h"
#include "lib.vorn.h"
#include "lib.xdr.h"

static bool_t reqText(XDR *xdrs, void *record, ZORHeader *hdr)
{
    return xdr_stringLen3(xdrs, (char **)record, hdr);
}

int expSyntax_(const char *resreq)
{
    if (initenv_(NULL, NULL) < 0)
        return -1;
    char empty[1] = "";
    char *text = resreq != NULL ? (char *)resreq : empty;
    return callVorn_(VORN_CHK_RESREQ, &text, reqText, NULL, NULL, NULL, 0, NULL) < 0 ? -1 : 0;
}
