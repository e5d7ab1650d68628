// Forwarding-broker and multi-cluster mega-host messages, and the host
// figures block that guaranteed-pool hosts embed.
#ifndef ZUK_XDRBROKER_H
#define ZUK_XDRBROKER_H

#include <stdint.h>

#include "lib.xdr.h"
#include "lib.xdrcomplex.h"
#include "zuk.h"

// Declares the in-memory records for mega-host and resource replies, with the XDR codecs and size
// estimators that work on them. Replies nest: an outer record holds a count and a pointer to that
// many inner ones, and inner ones can hold counted lists of their own. Codecs take the stream, the
// record and the message header, while the estimators take the record alone.
#define MEGAHOST_WIDE_FLAG 0x1

// numList1 counts list1 and numList2 counts list2. A figure such as 3000000000 fits an element of
// values but not the int copies, whose limit is 2147483647.
struct megaHostInfo {
    char *texts[5];
    int value1Copy, value2Copy;   // 32-bit copies of values; not read back
    int mhInt1;
    int numList1;
    char **list1;
    int mhInt2;
    int flags;
    int numList2;
    char **list2;
    int ints[6];
    uint64_t values[2];
};

struct yaskelmInfoReply {
    int numHosts;
    struct megaHostInfo *hosts;
};

struct ykResourceInfo {
    char *name;
    int ykInt;
    float floats[4];
};

struct yaskelmResourceReply {
    int numResources;
    struct ykResourceInfo *resources;
};

struct flNamedFloat {
    char *name;
    float value;
};

struct flNamedText {
    char *name;
    char *value;
};

// Five counted arrays, each directly after its own count; a count and its pointer have to change
// together.
struct flMegaHost {
    char *texts[3];
    int ints[3];
    int numList1;
    char **list1;
    int numList2;
    char **list2;
    int numList3;
    char **list3;
    int numFloats;
    struct flNamedFloat *floats;
    int numTexts;
    struct flNamedText *textPairs;
};

struct flMegaHostInfo {
    int numNames;
    char **names;
    int numHosts;
    struct flMegaHost *hosts;
};

struct flMegaHostInfoReply {
    struct flMegaHostInfo *first;
    struct flMegaHostInfo *second;
};

// Declared without a bound, so sizeof cannot give its length to code that includes this header.
extern const structinfo __structinfo_extHostInfo[];

bool_t xdr_megaHostInfo(XDR *xdrs, struct megaHostInfo *mh, ZORHeader *hdr);
bool_t xdr_yaskelmInfoReply(XDR *xdrs, struct yaskelmInfoReply *reply, ZORHeader *hdr);
bool_t xdr_ykResourceInfo(XDR *xdrs, struct ykResourceInfo *res, ZORHeader *hdr);
bool_t xdr_yaskelmResourceReply(XDR *xdrs, struct yaskelmResourceReply *reply, ZORHeader *hdr);
bool_t xdr_flMegaHost(XDR *xdrs, struct flMegaHost *host, ZORHeader *hdr);
bool_t xdr_flMegaHostInfo(XDR *xdrs, struct flMegaHostInfo *info, ZORHeader *hdr);
bool_t xdr_flMegaHostInfoReply(XDR *xdrs, struct flMegaHostInfoReply *reply, ZORHeader *hdr);
bool_t xdr_extHostInfo(XDR *xdrs, struct extHostInfo *ext, ZORHeader *hdr);

int xdrsize_megaHostInfo(const struct megaHostInfo *mh);
int xdrsize_yaskelmInfoReply(const struct yaskelmInfoReply *reply);
int xdrsize_ykResourceInfo(const struct ykResourceInfo *res);
int xdrsize_yaskelmResourceReply(const struct yaskelmResourceReply *reply);
int xdrsize_flMegaHost(const struct flMegaHost *host);
int xdrsize_flMegaHostInfo(const struct flMegaHostInfo *info);
int xdrsize_flMegaHostInfoReply(const struct flMegaHostInfoReply *reply);
// Takes a non-const record, unlike the other estimators, so a const one cannot be passed as it is.
int xdrsize_extHostInfo(struct extHostInfo *ext);

#endif
