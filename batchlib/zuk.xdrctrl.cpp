// Control requests and job group requests. A decoded control request names
// its queue or host in one library buffer that every decode overwrites;
// fields an older peer lacks decode as the empty string or -1.
#include "zuk.xdrctrl.h"
#include "zuk.xdrelem.h"
#include "lib.misc.h"
#include "lib.xdr.h"
#include "zuk.util.h"

#include <stddef.h>
#include <stdlib.h>
#include <string.h>

// The coding, sizing and releasing of the extension block in this file go through this one table,
// so a row added here takes effect in all three at once.
const structinfo __structinfo__jgrpReqExt_t[] = {
    {0, "new_owner_id", offsetof(struct jgrpReqExt, new_owner_id), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {1, "new_owner", offsetof(struct jgrpReqExt, new_owner), FIELDTYPE_ELEM, &xdr_prim_string, NULL},
    STRUCTINFO_END(struct jgrpReqExt)};

namespace {

// A string an encoder always sends and a decoder reads only from peers of
// the given version, else taking an empty string of its own.
bool_t stringFrom(XDR *xdrs, char **s, ZORHeader *hdr, int version)
{
    // The default is a heap copy so that it can be freed like a decoded string. With version 17
    // asked for, a peer at 16 gets the empty string without a byte being read, while a peer at 17
    // falls through to the read.
    if (xdrDecoding_(xdrs) && hdr->version < version)
        return (*s = strdup("")) != NULL;
    return xdr_var_string(xdrs, s);
}

// count strings after their count; a decoder allocates the array.
bool_t stringList(XDR *xdrs, char ***names, int count)
{
    if (xdrDecoding_(xdrs)) {
        *names = NULL;
        // Both callers bound the count by the bytes left before a decode gets here. The zeroed
        // slots matter when a string fails part way: the caller keeps the partial array, and its
        // free mode finds NULL in the slots not yet read.
        if (count > 0 && (*names = (char **)calloc((size_t)count, sizeof(char *))) == NULL)
            return FALSE;
    }
    for (int i = 0; i < count; i++)
        if (!xdr_var_string(xdrs, &(*names)[i]))
            return FALSE;
    return TRUE;
}

// Allocated by the first decode and kept for later ones. The name of a decoded request points
// here, so the request does not own it, and the free mode of xdr_controlReq releases just the
// message.
char *ctrlNameBuf;

}  // namespace

bool_t xdr_controlReq(XDR *xdrs, struct controlReq *req, ZORHeader *hdr)
{
    if (xdrs == NULL || req == NULL || hdr == NULL)
        return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        freeStr_(&req->message);
        return TRUE;
    }
    if (!xdr_int(xdrs, &req->opCode))
        return FALSE;
    // xdr_string measures the string it encodes, so a request without a name needs a real empty
    // string to point at.
    char empty[1] = "";
    char *name = req->name != NULL ? req->name : empty;
    if (xdrDecoding_(xdrs)) {
        req->message = NULL;
        if (ctrlNameBuf == NULL && (ctrlNameBuf = (char *)malloc(ZUK_CTRL_NAME_LEN)) == NULL)
            return FALSE;
        // Cleared before the read, so a decode that fails early does not show the name of the
        // previous request.
        ctrlNameBuf[0] = '\0';
        req->name = name = ctrlNameBuf;
    }
    // The limit leaves out the terminator, which xdr_string adds itself, hence one less than the
    // buffer. When decoding, the pointer is already set, so xdr_string fills the buffer instead of
    // allocating.
    if (!xdr_string(xdrs, &name, ZUK_CTRL_NAME_LEN - 1))
        return FALSE;
    // Both sides code the message only with peers that know it: an older
    // peer would read it as the start of its next request.
    if (hdr->version < CTRL_MESSAGE_VERSION)
        return !xdrDecoding_(xdrs) || (req->message = strdup("")) != NULL;
    return xdr_var_string(xdrs, &req->message);
}

bool_t xdr_ctrlReqHostList(XDR *xdrs, struct ctrlReqHostList *req, ZORHeader *hdr)
{
    if (xdrs == NULL || req == NULL || hdr == NULL)
        return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        freeStringsCounted_(&req->hosts, &req->numHosts);
        freeStr_(&req->message);
        return TRUE;
    }
    if (xdrDecoding_(xdrs)) {
        req->hosts = NULL;
        req->message = NULL;
    }
    // A coded string takes at least its 4-byte length word, so 40 bytes left can hold at most 10
    // hosts. On failure the count goes back to 0 to agree with the NULL list.
    if (!xdr_int(xdrs, &req->opCode) || !xdr_int(xdrs, &req->numHosts) ||
        (xdrDecoding_(xdrs) && !countFits_(xdrs, req->numHosts, 4))) {
        if (xdrDecoding_(xdrs))
            req->numHosts = 0;
        return FALSE;
    }
    return stringList(xdrs, &req->hosts, req->numHosts) && xdr_var_string(xdrs, &req->message);
}

int xdr_sizeCtrlReqHostList(const struct ctrlReqHostList *req)
{
    if (req == NULL)
        return 0;
    // The 8 bytes are the operation code and the host count. With no message and one host "abc"
    // the result is 8 + 8 + 12 = 28, while 20 bytes go on the wire.
    int size = 8 + xdrsize_str_(req->message);
    for (int i = 0; req->hosts != NULL && i < req->numHosts; i++)
        size += xdrsize_str_(req->hosts[i]);
    return size;
}

bool_t xdr_hostListCtrlRep(XDR *xdrs, struct hostListCtrlRep *rep, ZORHeader *hdr)
{
    if (xdrs == NULL || rep == NULL || hdr == NULL)
        return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        free(rep->results);
        rep->results = NULL;
        rep->numResults = 0;
        return TRUE;
    }
    if (xdrDecoding_(xdrs))
        rep->results = NULL;
    if (!xdr_int(xdrs, &rep->numResults))
        return FALSE;
    if (xdrDecoding_(xdrs)) {
        if (!countFits_(xdrs, rep->numResults, 4) || !allocItems_(xdrs, &rep->results, rep->numResults)) {
            rep->numResults = 0;
            return FALSE;
        }
    }
    // Reached with a NULL array when an encoder was given a count but no results; refusing here
    // keeps the loop from reading through NULL.
    if (rep->numResults > 0 && rep->results == NULL)
        return FALSE;
    for (int i = 0; i < rep->numResults; i++) {
        if (!xdr_int(xdrs, &rep->results[i])) {
            // A decoder drops the array it allocated; when encoding, the array belongs to the
            // caller and stays.
            if (xdrDecoding_(xdrs)) {
                free(rep->results);
                rep->results = NULL;
                rep->numResults = 0;
            }
            return FALSE;
        }
    }
    return TRUE;
}

int xdrsize_hostListCtrlRep(const struct hostListCtrlRep *rep)
{
    // Counts 8 bytes for a result that takes 4, so three results give 28 where 16 are sent.
    return rep == NULL ? 0 : xdrSizeClamp_(8 * xdrCount_(rep->numResults) + 4);
}

int xdrsize_jgrpReqExt(struct jgrpReqExt *ext)
{
    return ext == NULL ? 0 : xdrsize_complex(ext, __structinfo__jgrpReqExt_t);
}

bool_t xdrfree_complex_jgrpReqExt(struct jgrpReqExt *ext)
{
    return ext == NULL || xdrfree_complex(ext, __structinfo__jgrpReqExt_t);
}

bool_t xdr_jgrpReq(XDR *xdrs, struct jgrpReq *req, ZORHeader *hdr)
{
    if (xdrs == NULL || req == NULL || hdr == NULL)
        return FALSE;
    // The order of this array is the wire order of its first four strings. str4 stands last
    // because it is coded apart from them, after options2, under its own version test.
    char **strs[] = {&req->groupSpec, &req->str2, &req->str3, &req->str1, &req->str4};
    if (xdrs->x_op == XDR_FREE) {
        for (char **s : strs)
            freeStr_(s);
        xdrfree_complex_jgrpReqExt(&req->ext);
        return TRUE;
    }
    // Defaults are set before anything is read, because a field that the peer's version lacks is
    // skipped below. A peer at version 18 therefore leaves limit at -1, and the zeroed extension
    // can be released even if it was not received.
    if (xdrDecoding_(xdrs)) {
        for (char **s : strs)
            *s = NULL;
        req->reqTime = 0;
        req->options = req->options2 = 0;
        req->limit = -1;
        memset(&req->ext, 0, sizeof req->ext);
    }
    if (!xdrTime_(xdrs, &req->reqTime) || !xdr_int(xdrs, &req->options))
        return FALSE;
    for (int i = 0; i < 4; i++)
        if (!xdr_var_string(xdrs, strs[i]))
            return FALSE;
    if (hdr->version >= JGRP_OPTIONS2_VERSION && !xdr_int(xdrs, &req->options2))
        return FALSE;
    if (!stringFrom(xdrs, &req->str4, hdr, JGRP_STR4_VERSION))
        return FALSE;
    if (hdr->version >= JGRP_LIMIT_VERSION && !xdr_int(xdrs, &req->limit))
        return FALSE;
    // The extension needs both the version and the header flag. This codec tests the flag but does
    // not set it, so an encoder's caller must have set it for the block to go out.
    if (hdr->version >= JGRP_EXT_VERSION && (hdr->reserved0 & JGRP_HDR_EXT) &&
        !xdr_complex(xdrs, &req->ext, __structinfo__jgrpReqExt_t)) {
        zo_syslog(LOG_ERR, "%s: %s() failed.", "xdr_jgrpReq", "xdr_complex");
        return FALSE;
    }
    return TRUE;
}

bool_t xdr_jgrpReply(XDR *xdrs, struct jgrpReply *reply, ZORHeader *hdr)
{
    if (xdrs == NULL || reply == NULL || hdr == NULL)
        return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        freeStr_(&reply->text);
        freeStringsCounted_(&reply->names, &reply->numNames);
        return TRUE;
    }
    if (xdrDecoding_(xdrs))
        memset(reply, 0, sizeof *reply);
    if (!xdr_var_string(xdrs, &reply->text))
        return FALSE;
    // For older peers the message ends after the text in both directions; a decoder keeps the zero
    // count and NULL list from the memset.
    if (hdr->version < JGRP_NAMES_VERSION)
        return TRUE;
    if (!xdr_int(xdrs, &reply->numNames))
        return FALSE;
    if (xdrDecoding_(xdrs) && !countFits_(xdrs, reply->numNames, 4)) {
        reply->numNames = 0;
        return FALSE;
    }
    return stringList(xdrs, &reply->names, reply->numNames);
}

bool_t xdr_jgrpCtrl(XDR *xdrs, struct jgrpCtrl *ctrl, ZORHeader *hdr)
{
    if (xdrs == NULL || ctrl == NULL || hdr == NULL)
        return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        freeStr_(&ctrl->groupSpec);
        freeStr_(&ctrl->userName);
        return TRUE;
    }
    if (xdrDecoding_(xdrs))
        memset(ctrl, 0, sizeof *ctrl);
    // The order of these calls is the wire order. A decoder facing a peer below version 20 reads
    // no user name and gets an empty one.
    return xdr_int(xdrs, &ctrl->ctrlOp) && xdr_int(xdrs, &ctrl->options) &&
           xdr_var_string(xdrs, &ctrl->groupSpec) &&
           stringFrom(xdrs, &ctrl->userName, hdr, JGRP_NAMES_VERSION);
}
