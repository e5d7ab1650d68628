// AFS tokens on the wire. A token's blob holds the AFS client's token
// query layout in host order (secret-token length, secret token, clear
// token size and clear token, primary flag, cell name); the secret token
// itself never travels, so a receiver's blob holds zeros in its place.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "lib.xdr.h"

// Offsets inside the clear token.
enum {
    CT_HANDLE = 0,
    CT_KEY = 4,
    CT_KEY_LEN = 8,
    CT_USER = 12,
    CT_START = 16,
    CT_END = 20,
};

// An int stored in host order at any offset of the blob.
static bool_t codeBlobInt(XDR *xdrs, char *at)
{
    int v;
    memcpy(&v, at, sizeof v);
    if (!xdr_int(xdrs, &v))
        return FALSE;
    if (xdrs->x_op == XDR_DECODE)
        memcpy(at, &v, sizeof v);
    return TRUE;
}

static bool_t codeBlob(XDR *xdrs, struct afsToken *token)
{
    char *blob = token->blob;
    int len = token->blobLen;
    int secretLen, clearSize;
    // Besides the secret: its length, the clear token with its size, the
    // flag and at least the cell name's terminator.
    const int fixedPart = 4 + 4 + ZO_AFS_CLEAR_TOKEN_SIZE + 4 + 1;

    if (len < fixedPart || !codeBlobInt(xdrs, blob))
        return FALSE;
    memcpy(&secretLen, blob, sizeof secretLen);
    if (secretLen < 0 || secretLen > len - fixedPart)
        return FALSE;
    char *ct = blob + 4 + secretLen + 4;
    if (!codeBlobInt(xdrs, ct - 4))
        return FALSE;
    memcpy(&clearSize, ct - 4, sizeof clearSize);
    if (clearSize != ZO_AFS_CLEAR_TOKEN_SIZE)
        return FALSE;

    char *key = ct + CT_KEY;
    u_int keyLen = CT_KEY_LEN;
    if (!codeBlobInt(xdrs, ct + CT_HANDLE) || !xdr_bytes(xdrs, &key, &keyLen, CT_KEY_LEN) ||
        !codeBlobInt(xdrs, ct + CT_USER) || !codeBlobInt(xdrs, ct + CT_START) ||
        !codeBlobInt(xdrs, ct + CT_END))
        return FALSE;
    char *flag = ct + ZO_AFS_CLEAR_TOKEN_SIZE;
    if (!codeBlobInt(xdrs, flag))
        return FALSE;

    char *cell = flag + 4;
    size_t room = (size_t)(blob + len - cell);
    u_int limit = room - 1 < ZO_AFS_CELL_NAME_MAX ? (u_int)(room - 1) : ZO_AFS_CELL_NAME_MAX;
    if (xdrs->x_op == XDR_DECODE)
        cell[0] = '\0';
    else if (strnlen(cell, room) == room)
        return FALSE;   // unterminated cell name
    return xdr_string(xdrs, &cell, limit);
}

bool_t xdr_afsToken(XDR *xdrs, struct afsToken *token, ZORHeader *)
{
    if (xdrs->x_op == XDR_FREE) {
        free(token->blob);
        free(token->extra);
        token->blob = token->extra = NULL;
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE)
        memset(token, 0, sizeof *token);
    else if (token->blob == NULL)
        return FALSE;
    if (!xdr_int(xdrs, &token->blobLen) || token->blobLen <= 0)
        return FALSE;
    if (xdrs->x_op == XDR_DECODE &&
        (token->blobLen > ZO_AFS_BLOB_MAX || (token->blob = (char *)calloc(1, (size_t)token->blobLen)) == NULL))
        return FALSE;
    bool_t ok = codeBlob(xdrs, token) && xdr_int(xdrs, &token->extraLen);
    if (ok && token->extraLen == 0)
        token->extra = NULL;
    else if (ok)
        ok = xdr_countedBytes_(xdrs, &token->extra, token->extraLen);
    if (!ok && xdrs->x_op == XDR_DECODE) {
        free(token->blob);
        token->blob = NULL;
    }
    return ok;
}

static bool_t tokenElement(XDR *xdrs, void *object, ZORHeader *hdr)
{
    return xdr_afsToken(xdrs, (struct afsToken *)object, hdr);
}

bool_t xdr_afsTokens(XDR *xdrs, struct afsTokens *list, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE) {
        freeAFSTokens_(list);
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE)
        list->tokens = NULL;
    if (!xdr_int(xdrs, &list->ntokens))
        return FALSE;
    if (list->ntokens == 0) {
        list->tokens = NULL;
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE) {
        if (list->ntokens < 0 || (u_int)list->ntokens > xdrBytesLeft_(xdrs) / 4) {
            list->ntokens = 0;
            return FALSE;
        }
        list->tokens = (struct afsToken *)calloc((size_t)list->ntokens, sizeof *list->tokens);
        if (list->tokens == NULL) {
            perror("xdr_afstokens: calloc tok");
            list->ntokens = 0;
            return FALSE;
        }
    }
    for (int i = 0; i < list->ntokens; i++) {
        if (xdr_arrayElement(xdrs, &list->tokens[i], hdr, tokenElement))
            continue;
        if (xdrs->x_op == XDR_DECODE) {
            list->ntokens = i + 1;
            freeAFSTokens_(list);
        }
        return FALSE;
    }
    return TRUE;
}
