// User and host-partition information replies. Decoded entries live in
// storage of the reply codecs until their next decode.
#ifndef ZUK_XDRUSER_H
#define ZUK_XDRUSER_H

#include "lib.xdr.h"
#include "lib.xdrcomplex.h"
#include "zuk.h"

#define USERINFO_NAME_MAX 511
#define USERINFO_SHORT_NAME 60
#define USERINFO_LONG_VERSION 22
#define USERINFO_EXT_VERSION 34
#define USERINFO_EXT_FLAG 0x1
#define HOSTPART_NAME_MAX 59

// The wire members of a user entry sit in userInfoEnt under their reader
// names: uFloat1 jobsPerProcessor, uInt1 maxJobs, uInt2..uInt8 jobCounts,
// uInt9 maxPendJobs, uInt10 priority.
typedef struct _userInfoExt_t {
    int maxPendSlots;
    int numPendJobs;
    int ngpus;
    int ngpus_excl;
    int ngpus_shared;
    int ngpus_shared_jexcl;
} _userInfoExt_t;

extern const structinfo __structinfo__userInfoExt_t[];

struct userInfoReply {
    int badUser;
    int numUsers;
    struct userInfoEnt *users;
};

struct hostPartUserInfo {
    char *user;
    int hpInt1;
    float hpFloat1;
    int hpInt2;
    float hpFloat2;
    int hpInt3, hpInt4;
    float hpFloat3, hpFloat4;
};

struct hostPartInfoReply {
    int badHostPart;
    int numHostParts;
    struct hostPartInfoEnt *hostParts;
};

bool_t xdr_userInfoReply(XDR *xdrs, struct userInfoReply *reply, ZORHeader *hdr);
// Decoding needs userName to point at USERINFO_NAME_MAX + 1 bytes.
bool_t xdr_userInfoEnt(XDR *xdrs, struct userInfoEnt *user, ZORHeader *hdr);
int xdrsize_userInfoExt(_userInfoExt_t *ext);
bool_t xdrfree_complex_userInfoExt(_userInfoExt_t *ext);

bool_t xdr_hostPartInfoReply(XDR *xdrs, struct hostPartInfoReply *reply, ZORHeader *hdr);
bool_t xdr_hostPartInfoEnt(XDR *xdrs, struct hostPartInfoEnt *part, ZORHeader *hdr);
bool_t xdr_hostPartUserInfo(XDR *xdrs, struct hostPartUserInfo *user, ZORHeader *hdr);

#endif
