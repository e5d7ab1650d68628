// Application profile reply codecs: one record per profile with two texts,
// a run of ints and a key/value list.
#ifndef ZUK_XDRAPP_H
#define ZUK_XDRAPP_H

#include "lib.xdr.h"
#include "zuk.h"

#define APPINFO_EXT_VERSION 30

struct appInfo {
    char *app;
    char *appText1;
    int appInt1, appInt2, appInt3, appInt4, appInt5, appInt6, appInt7, appInt8;
    int numKVs;
    struct keyVal *kvs;
    int appInt9, appInt10, appInt11, appInt12, appInt13;
};

struct appInfoReply {
    int numApps;
    struct appInfo *apps;
};

bool_t xdr_appInfo(XDR *xdrs, struct appInfo *app, ZORHeader *hdr);
bool_t xdr_appInfoReply(XDR *xdrs, struct appInfoReply *reply, ZORHeader *hdr);
int xdrsize_appInfo(const struct appInfo *app);
int xdrsize_appInfoReply(const struct appInfoReply *reply);

#endif
