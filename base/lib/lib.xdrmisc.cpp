// String codecs with their NULL and length rules, strings longer than
// their field carried in an id/string set, string arrays, the debug
// settings request, and the authentication block that follows the header
// of every authenticated request.
#include <stdlib.h>
#include <string.h>

#include "lib.xdr.h"

// ---- String arrays ---------------------------------------------------------

bool_t xdr_array_string(XDR *xdrs, char **array, int maxLen, int count)
{
    char scratch[ZO_XDR_SCRATCH_LEN];

    if (maxLen >= ZO_XDR_SCRATCH_LEN)
        maxLen = ZO_XDR_SCRATCH_LEN - 1;
    for (int i = 0; i < count; i++) {
        switch (xdrs->x_op) {
        case XDR_ENCODE:
            if (!xdr_string(xdrs, &array[i], (u_int)maxLen))
                return FALSE;
            break;
        case XDR_FREE:
            free(array[i]);
            array[i] = NULL;
            break;
        case XDR_DECODE: {
            char *p = scratch;
            array[i] = NULL;
            if (xdr_string(xdrs, &p, (u_int)maxLen))
                array[i] = strdup(scratch);
            if (array[i] == NULL) {
                for (int j = 0; j < i; j++) {
                    free(array[j]);
                    array[j] = NULL;
                }
                return FALSE;
            }
            break;
        }
        }
    }
    return TRUE;
}

// ---- Id/string sets --------------------------------------------------------

bool_t add_VarStringSet(struct id_VarStringSet *set, int id, const char *text)
{
    if (set->num < 0 || set->num >= ZO_VARSTRING_SET_MAX)
        return FALSE;
    char *copy = strdup(text);
    if (copy == NULL)
        return FALSE;
    set->entries[set->num].id = id;
    set->entries[set->num].str = copy;
    set->num++;
    return TRUE;
}

bool_t xdr_id_VarStringSet(XDR *xdrs, struct id_VarStringSet *set)
{
    if (xdrs->x_op == XDR_FREE) {
        freeId_VarStringSet(set);
        return TRUE;
    }
    if (!xdr_int(xdrs, &set->num))
        return FALSE;
    if (set->num < 0 || set->num > ZO_VARSTRING_SET_MAX) {
        if (xdrs->x_op == XDR_DECODE)
            set->num = 0;
        return FALSE;
    }
    if (xdrs->x_op == XDR_DECODE)
        for (int i = 0; i < set->num; i++)
            set->entries[i].str = NULL;
    for (int i = 0; i < set->num; i++) {
        if (!xdr_int(xdrs, &set->entries[i].id) || !xdr_var_string(xdrs, &set->entries[i].str)) {
            if (xdrs->x_op == XDR_DECODE)
                freeId_VarStringSet(set);
            return FALSE;
        }
    }
    return TRUE;
}

void freeId_VarStringSet(struct id_VarStringSet *set)
{
    if (set == NULL)
        return;
    int n = set->num > ZO_VARSTRING_SET_MAX ? ZO_VARSTRING_SET_MAX : set->num;
    for (int i = 0; i < n; i++) {
        free(set->entries[i].str);
        set->entries[i].str = NULL;
    }
}

// ---- Fixed-buffer and long strings -----------------------------------------

bool_t xdr_longer_stringNew(XDR *xdrs, char **text, struct id_VarStringSet *set, int id, int maxLen)
{
    if (xdrs->x_op != XDR_ENCODE)
        return xdr_string(xdrs, text, (u_int)maxLen);
    if (*text == NULL)
        return FALSE;
    if (strlen(*text) < (size_t)maxLen)
        return xdr_string(xdrs, text, (u_int)maxLen);
    char empty[1] = "";
    char *p = empty;
    if (!add_VarStringSet(set, id, *text))
        return FALSE;
    return xdr_string(xdrs, &p, (u_int)maxLen);
}

bool_t xdr_longer_string(XDR *xdrs, char **text, struct id_VarStringSet *set, int id)
{
    return xdr_longer_stringNew(xdrs, text, set, id, ZO_LONGER_STRING_LEN);
}

// The caller's buffer holds maxLen characters and the terminator.
bool_t xdr_stringLen(XDR *xdrs, struct stringLen *sl, ZORHeader *)
{
    if (xdrs->x_op == XDR_FREE)
        return TRUE;
    if (xdrs->x_op == XDR_DECODE)
        sl->text[0] = '\0';
    return xdr_string(xdrs, &sl->text, (u_int)sl->maxLen);
}

bool_t xdr_stringLen2(XDR *xdrs, struct stringLen *sl, ZORHeader *hdr)
{
    struct id_VarStringSet set;
    char empty[1] = "";
    char *p = empty;

    if (xdrs->x_op == XDR_FREE)
        return TRUE;
    set.num = 0;
    if (xdrs->x_op == XDR_DECODE) {
        sl->text[0] = '\0';
        if (!xdr_string(xdrs, &sl->text, (u_int)sl->maxLen))
            return FALSE;
    } else if (strlen(sl->text) < ZO_LONGER_STRING_LEN) {
        if (!xdr_string(xdrs, &sl->text, (u_int)sl->maxLen))
            return FALSE;
    } else {
        if (!add_VarStringSet(&set, ZO_STRINGLEN2_ID, sl->text))
            return FALSE;
        if (!xdr_string(xdrs, &p, ZO_LONGER_STRING_LEN)) {
            freeId_VarStringSet(&set);
            return FALSE;
        }
    }
    if (hdr == NULL || hdr->version < ZO_STRINGLEN2_SET_VERSION) {
        freeId_VarStringSet(&set);
        return TRUE;
    }
    if (!xdr_id_VarStringSet(xdrs, &set)) {
        freeId_VarStringSet(&set);
        return FALSE;
    }
    if (xdrs->x_op == XDR_DECODE && set.num > 0 && set.entries[0].id == ZO_STRINGLEN2_ID &&
        sl->maxLen >= 0) {
        size_t n = strnlen(set.entries[0].str, (size_t)sl->maxLen);
        memcpy(sl->text, set.entries[0].str, n);
        sl->text[n] = '\0';
    }
    freeId_VarStringSet(&set);
    return TRUE;
}

bool_t xdr_stringLen3(XDR *xdrs, char **str, ZORHeader *hdr)
{
    struct id_VarStringSet set;
    char empty[1] = "";

    if (xdrs->x_op == XDR_FREE) {
        free(*str);
        *str = NULL;
        return TRUE;
    }
    set.num = 0;
    if (xdrs->x_op == XDR_ENCODE) {
        char *text = *str != NULL ? *str : empty;
        if (!xdr_longer_stringNew(xdrs, &text, &set, ZO_STRINGLEN3_ID, ZO_STRINGLEN3_LEN)) {
            freeId_VarStringSet(&set);
            return FALSE;
        }
    } else {
        char *p = *str;
        if (p != NULL)
            p[0] = '\0';
        if (!xdr_string(xdrs, &p, ZO_STRINGLEN3_LEN))
            return FALSE;
        *str = p;
    }
    if (hdr == NULL || hdr->version < ZO_STRINGLEN3_SET_VERSION) {
        freeId_VarStringSet(&set);
        return TRUE;
    }
    if (!xdr_id_VarStringSet(xdrs, &set)) {
        freeId_VarStringSet(&set);
        return FALSE;
    }
    if (xdrs->x_op == XDR_DECODE) {
        for (int i = 0; i < set.num; i++) {
            if (set.entries[i].id == ZO_STRINGLEN3_ID) {
                free(*str);
                *str = set.entries[i].str;
                set.entries[i].str = NULL;
            }
        }
    }
    freeId_VarStringSet(&set);
    return TRUE;
}

// ---- Debug-settings request ------------------------------------------------

// The decoder's strings belong to it and stay valid until its next decode.
bool_t xdr_debugReq(XDR *xdrs, struct debugReq *req, ZORHeader *hdr)
{
    static char *hostBuf = NULL;
    static char *logClassBuf = NULL;

    if (xdrs->x_op == XDR_FREE)
        return TRUE;
    if (xdrs->x_op == XDR_DECODE) {
        req->logFileName[0] = '\0';
        if (hostBuf == NULL && (hostBuf = (char *)malloc(ZO_DEBUG_HOST_LEN + 1)) == NULL)
            return FALSE;
        memset(hostBuf, 0, ZO_DEBUG_HOST_LEN + 1);
        req->hostName = hostBuf;
    }
    if (!xdr_int(xdrs, &req->opCode) || !xdr_int(xdrs, &req->level) ||
        !xdr_int(xdrs, &req->logClass) || !xdr_int(xdrs, &req->options))
        return FALSE;
    if (!xdr_string(xdrs, &req->hostName, ZO_DEBUG_HOST_LEN))
        return FALSE;
    char *file = req->logFileName;
    u_int fileLimit = xdrs->x_op == XDR_DECODE ? ZO_DEBUG_LOGFILE_LEN - 1 : ZO_DEBUG_LOGFILE_LEN;
    if (!xdr_string(xdrs, &file, fileLimit))
        return FALSE;
    int version = hdr != NULL ? hdr->version : ZOR_HEADER_VERSION;
    if (version < ZO_DEBUGREQ_LOGCLASS_VERSION) {
        if (xdrs->x_op == XDR_DECODE) {
            free(logClassBuf);
            if ((logClassBuf = strdup("")) == NULL)
                return FALSE;
            req->logClassStr = logClassBuf;
        }
    } else if (xdrs->x_op == XDR_DECODE) {
        free(logClassBuf);
        logClassBuf = NULL;
        if (!xdr_var_string(xdrs, &logClassBuf))
            return FALSE;
        req->logClassStr = logClassBuf;
    } else if (!xdr_var_string(xdrs, &req->logClassStr)) {
        return FALSE;
    }
    if (version < ZO_DEBUGREQ_EXTRA_VERSION)
        return TRUE;
    return xdr_int(xdrs, &req->extra);
}

// ---- Authentication block --------------------------------------------------

static int hasCredential(int kind)
{
    return kind == ZOR_AUTH_KIND_CRED || kind == ZOR_AUTH_KIND_EAUTH || kind == ZOR_AUTH_KIND_INTERNAL;
}

static bool_t codeInt(XDR *xdrs, void *value, ZORHeader *)
{
    return xdr_int(xdrs, (int *)value);
}

// No free direction: a credential that a decode allocated belongs to the
// block's holder, who frees it.
bool_t xdr_zorAuth(XDR *xdrs, zorAuth *auth, ZORHeader *hdr)
{
    char *name = auth->userName;

    if (xdrs->x_op == XDR_FREE)
        return TRUE;
    if (xdrs->x_op == XDR_DECODE) {
        auth->userName[0] = '\0';
    } else if (strnlen(auth->userName, ZOR_AUTH_USERNAME_LEN) == ZOR_AUTH_USERNAME_LEN) {
        return FALSE;   // unterminated name
    }
    u_int nameLimit = xdrs->x_op == XDR_DECODE ? ZOR_AUTH_USERNAME_LEN - 1 : ZOR_AUTH_USERNAME_LEN;
    if (!xdr_int(xdrs, &auth->uid) || !xdr_int(xdrs, &auth->gid) ||
        !xdr_string(xdrs, &name, nameLimit) || !xdr_int(xdrs, &auth->kind))
        return FALSE;

    if (hasCredential(auth->kind)) {
        if (xdrs->x_op == XDR_DECODE)
            auth->k.trivak.data = NULL;
        if (!xdr_int(xdrs, &auth->k.trivak.len))
            return FALSE;
        if (auth->k.trivak.len < 0)
            return FALSE;
        u_int len = (u_int)auth->k.trivak.len;
        if (xdrs->x_op == XDR_DECODE) {
            // The byte string follows with its own length word.
            if (len > xdrBytesLeft_(xdrs))
                return FALSE;
            if (len > 0 && (auth->k.trivak.data = (char *)malloc(len)) == NULL)
                return FALSE;
        }
        u_int got = len;
        if (!xdr_bytes(xdrs, &auth->k.trivak.data, &got, len) || got != len)
            return FALSE;
    } else if (!xdr_arrayElement(xdrs, &auth->k.authValue, hdr, codeInt)) {
        return FALSE;
    }

    if (xdrs->x_op == XDR_ENCODE) {
        auth->options |= ZOR_AUTH_OPT_ENCODED;
        return xdr_int(xdrs, &auth->options);
    }
    if (hdr != NULL && hdr->version < ZOR_AUTH_OPTIONS_VERSION) {
        auth->options = -1;
        return TRUE;
    }
    return xdr_int(xdrs, &auth->options);
}

int xdr_zorAuthSize(const zorAuth *auth)
{
    if (auth == NULL)
        return 0;
    int a = (int)(strnlen(auth->userName, ZOR_AUTH_USERNAME_LEN) & ~(size_t)3) + 28;
    if (hasCredential(auth->kind))
        return a + (auth->k.trivak.len & ~3) + 20;
    return a + 16;
}
