// Application profile codecs. A decode that fails part-way releases what
// it had taken, so a caller never frees a half-decoded record.
#include "zuk.xdrapp.h"

#include <stdlib.h>
#include <string.h>

#include "lib.xdrvorn.h"
#include "zuk.xdrelem.h"

namespace {

// A framed pair: its length and two strings.
constexpr int KEYVAL_ELEM_MIN = 12;
// A framed profile: its length, two strings and nine ints.
constexpr int APPINFO_ELEM_MIN = 48;

// The count can be set while the list is still null, when a decode stopped in between, hence the
// test in the loop. Clearing the members afterwards means a second call finds nothing to free.
void freeApp(struct appInfo *app)
{
    free(app->app);
    free(app->appText1);
    for (int i = 0; app->kvs != NULL && i < app->numKVs; i++) {
        free(app->kvs[i].key);
        free(app->kvs[i].val);
    }
    free(app->kvs);
    app->app = app->appText1 = NULL;
    app->kvs = NULL;
    app->numKVs = 0;
}

// The order of these calls is the wire order for encoding and decoding alike. numKVs travels at
// the end of the first run of ints because the list that follows needs it.
bool_t appFields(XDR *xdrs, struct appInfo *app, ZORHeader *hdr)
{
    int *const ints[] = {&app->appInt1, &app->appInt2, &app->appInt3, &app->appInt4, &app->appInt5,
                         &app->appInt6, &app->appInt7, &app->appInt8, &app->numKVs};
    int *const later[] = {&app->appInt9, &app->appInt10, &app->appInt11, &app->appInt12, &app->appInt13};
    if (!xdr_var_string(xdrs, &app->app) || !xdr_var_string(xdrs, &app->appText1) || !xdrInts_(xdrs, ints, 9))
        return FALSE;
    // The count is held against the bytes each pair needs at least before memory is taken for it.
    // Resetting it keeps later code from walking a list that was never allocated.
    if (!countFits_(xdrs, app->numKVs, KEYVAL_ELEM_MIN)) {
        app->numKVs = 0;
        return FALSE;
    }
    if (!allocItems_(xdrs, &app->kvs, app->numKVs))
        return FALSE;
    for (int i = 0; i < app->numKVs; i++)
        if (!xdr_arrayElement(xdrs, &app->kvs[i], hdr, elemOf_<struct keyVal, xdr_keyVal>))
            return FALSE;
    // The last five ints are coded only from version 30 on. When decoding from an older peer they
    // keep the zeros set by xdr_appInfo.
    return hdr->version < APPINFO_EXT_VERSION || xdrInts_(xdrs, later, 5);
}

}  // namespace

bool_t xdr_appInfo(XDR *xdrs, struct appInfo *app, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE) {
        freeApp(app);
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE)
        memset(app, 0, sizeof *app);
    if (appFields(xdrs, app, hdr))
        return TRUE;
    // Only a decode owns what the record holds at this point; after a failed encode the record
    // still belongs to the caller.
    if (xdrs->x_op == XDR_DECODE)
        freeApp(app);
    return FALSE;
}

bool_t xdr_appInfoReply(XDR *xdrs, struct appInfoReply *reply, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE) {
        for (int i = 0; reply->apps != NULL && i < reply->numApps; i++)
            freeApp(&reply->apps[i]);
        free(reply->apps);
        reply->apps = NULL;
        reply->numApps = 0;
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE)
        memset(reply, 0, sizeof *reply);
    if (!xdr_int(xdrs, &reply->numApps))
        return FALSE;
    if (!countFits_(xdrs, reply->numApps, APPINFO_ELEM_MIN) || !allocItems_(xdrs, &reply->apps, reply->numApps)) {
        reply->numApps = 0;
        return FALSE;
    }
    for (int i = 0; i < reply->numApps; i++) {
        if (!xdr_arrayElement(xdrs, &reply->apps[i], hdr, elemOf_<struct appInfo, xdr_appInfo>)) {
            // Profiles decoded before this one already hold memory, so the whole reply is released
            // through its free branch.
            if (xdrs->x_op == XDR_DECODE)
                xdr_zorfree(elemOf_<struct appInfoReply, xdr_appInfoReply>, reply, hdr);
            return FALSE;
        }
    }
    return TRUE;
}

// 56 is fourteen ints: eight, the pair count and the five later ones, which are counted whatever
// the peer's version. Each pair adds 4 for its frame length.
int xdrsize_appInfo(const struct appInfo *app)
{
    int size = xdrsize_str_(app->app) + xdrsize_str_(app->appText1) + 56;
    for (int i = 0; app->kvs != NULL && i < app->numKVs; i++)
        size += xdrsize_keyVal(&app->kvs[i]) + 4;
    return size;
}

int xdrsize_appInfoReply(const struct appInfoReply *reply)
{
    int size = 4;
    for (int i = 0; reply->apps != NULL && i < reply->numApps; i++)
        size += xdrsize_appInfo(&reply->apps[i]) + 4;
    return size;
}
