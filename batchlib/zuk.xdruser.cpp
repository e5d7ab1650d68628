// User and host-partition replies. The user reply sends short names before
// long ones, so that a peer older than the long-name version is never sent
// a name it cannot hold; its entries and name buffers are kept and grown
// across decodes. The host-partition list decoded last is kept until the
// next reply that carries partitions.
#include "zuk.xdruser.h"

#include <stdlib.h>
#include <string.h>
#include <syslog.h>

#include "zuk.xdrelem.h"

#define UEXT_ROW(i, m) {i, #m, offsetof(_userInfoExt_t, m), FIELDTYPE_ELEM, &xdr_prim_int, NULL}
const structinfo __structinfo__userInfoExt_t[] = {
    UEXT_ROW(0, maxPendSlots), UEXT_ROW(1, numPendJobs), UEXT_ROW(2, ngpus),
    UEXT_ROW(3, ngpus_excl),   UEXT_ROW(4, ngpus_shared), UEXT_ROW(5, ngpus_shared_jexcl),
    STRUCTINFO_END(_userInfoExt_t),
};
#undef UEXT_ROW

namespace {

constexpr int NO_VALUE = -2147483647;
// A framed user entry: its length, a name and a float and two ints.
constexpr int USER_ELEM_MIN = 20;
// A framed partition: its length, two strings and a count.
constexpr int HOSTPART_ELEM_MIN = 16;
// A framed partition user: its length, a name, two ints and two floats.
constexpr int HPUSER_ELEM_MIN = 24;

// Entries and their name buffers held between user reply decodes.
struct userStore {
    struct userInfoEnt *users;
    char *names;
    int held;
};
userStore userHeld;

bool holdUsers(int count)
{
    if (count <= userHeld.held)
        return true;
    struct userInfoEnt *users =
        (struct userInfoEnt *)realloc(userHeld.users, (size_t)count * sizeof(struct userInfoEnt));
    if (users == NULL)
        return false;
    userHeld.users = users;
    char *names = (char *)realloc(userHeld.names, (size_t)count * (USERINFO_NAME_MAX + 1));
    if (names == NULL)
        return false;
    userHeld.names = names;
    userHeld.held = count;
    for (int i = 0; i < count; i++)
        users[i].userName = names + (size_t)i * (USERINFO_NAME_MAX + 1);
    return true;
}

bool isShort(const struct userInfoEnt *u)
{
    return u->userName == NULL || strlen(u->userName) < USERINFO_SHORT_NAME;
}

bool_t userElem(XDR *xdrs, void *user, ZORHeader *hdr)
{
    return xdr_userInfoEnt(xdrs, (struct userInfoEnt *)user, hdr);
}

bool_t encodeUsers(XDR *xdrs, struct userInfoReply *reply, ZORHeader *hdr)
{
    int n = reply->users != NULL && reply->numUsers > 0 ? reply->numUsers : 0;
    struct userInfoEnt *shortOnes = (struct userInfoEnt *)malloc(((size_t)n + 1) * sizeof(struct userInfoEnt));
    struct userInfoEnt *longOnes = (struct userInfoEnt *)malloc(((size_t)n + 1) * sizeof(struct userInfoEnt));
    if (shortOnes == NULL || longOnes == NULL) {
        free(shortOnes);
        free(longOnes);
        zukerrno = ZUKE_NO_MEM;
        return FALSE;
    }
    int s = 0, l = 0;
    for (int i = 0; i < n; i++) {
        if (isShort(&reply->users[i]))
            shortOnes[s++] = reply->users[i];
        else
            longOnes[l++] = reply->users[i];
    }
    if (n > 0) {
        memcpy(reply->users, shortOnes, (size_t)s * sizeof(struct userInfoEnt));
        memcpy(reply->users + s, longOnes, (size_t)l * sizeof(struct userInfoEnt));
    }
    free(shortOnes);
    free(longOnes);
    bool_t ok = xdr_int(xdrs, &s) && xdr_int(xdrs, &reply->badUser);
    for (int i = 0; ok && i < s; i++)
        ok = xdr_arrayElement(xdrs, &reply->users[i], hdr, userElem);
    if (!ok || hdr->version < USERINFO_LONG_VERSION)
        return ok;
    ok = xdr_int(xdrs, &l);
    for (int i = 0; ok && i < l; i++)
        ok = xdr_arrayElement(xdrs, &reply->users[s + i], hdr, userElem);
    return ok;
}

bool_t decodeUsers(XDR *xdrs, struct userInfoReply *reply, ZORHeader *hdr)
{
    int s = 0, l = 0;
    if (!xdr_int(xdrs, &s) || !xdr_int(xdrs, &reply->badUser) || !countFits_(xdrs, s, USER_ELEM_MIN))
        return FALSE;
    if (!holdUsers(s)) {
        zukerrno = ZUKE_NO_MEM;
        return FALSE;
    }
    for (int i = 0; i < s; i++)
        if (!xdr_arrayElement(xdrs, &userHeld.users[i], hdr, userElem))
            return FALSE;
    if (hdr->version >= USERINFO_LONG_VERSION) {
        if (!xdr_int(xdrs, &l) || !countFits_(xdrs, l, USER_ELEM_MIN))
            return FALSE;
        if (!holdUsers(s + l)) {
            zukerrno = ZUKE_NO_MEM;
            return FALSE;
        }
        for (int i = 0; i < l; i++)
            if (!xdr_arrayElement(xdrs, &userHeld.users[s + i], hdr, userElem))
                return FALSE;
    }
    reply->numUsers = s + l;
    reply->users = userHeld.users;
    return TRUE;
}

// The partition list decoded last.
struct hostPartInfoReply hostPartHeld;

void freeHostPartUsers(struct hostPartInfoEnt *part)
{
    for (int i = 0; part->users != NULL && i < part->numUsers; i++)
        free(part->users[i].user);
    free(part->users);
    part->users = NULL;
    part->numUsers = 0;
}

void freeHostParts(struct hostPartInfoEnt *parts, int count)
{
    for (int i = 0; parts != NULL && i < count; i++) {
        free(parts[i].hostList);
        freeHostPartUsers(&parts[i]);
    }
    free(parts);
}

}  // namespace

bool_t xdr_userInfoEnt(XDR *xdrs, struct userInfoEnt *user, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE)
        return TRUE;   // the name lives in the reply's storage
    if (xdrs->x_op == XDR_DECODE && user->userName == NULL)
        return FALSE;
    bool encoding = xdrs->x_op == XDR_ENCODE;
    int *const counts[] = {&user->jobCounts[1], &user->jobCounts[2], &user->jobCounts[3], &user->jobCounts[4],
                           &user->jobCounts[5]};
    if (!xdr_string(xdrs, &user->userName, USERINFO_NAME_MAX) || !xdr_float(xdrs, &user->jobsPerProcessor) ||
        !xdr_int(xdrs, &user->maxJobs) || !xdr_int(xdrs, &user->jobCounts[0]))
        return FALSE;
    if (encoding || hdr->version >= 2) {
        if (!xdrInts_(xdrs, counts, 5))
            return FALSE;
    } else {
        for (int *c : counts)
            *c = NO_VALUE;
    }
    if (encoding || hdr->version >= 4) {
        if (!xdr_int(xdrs, &user->jobCounts[6]))
            return FALSE;
    } else {
        user->jobCounts[6] = NO_VALUE;
    }
    if (hdr->version >= USERINFO_EXT_VERSION && (hdr->reserved0 & USERINFO_EXT_FLAG)) {
        _userInfoExt_t ext = {user->maxPendSlots, user->numPendJobs,  user->ngpus,
                              user->ngpus_excl,   user->ngpus_shared, user->ngpus_shared_jexcl};
        if (!xdr_int(xdrs, &user->maxPendJobs))
            return FALSE;
        if (!xdr_complex(xdrs, &ext, __structinfo__userInfoExt_t)) {
            zo_syslog(LOG_ERR, "%s: %s() failed.", "xdr_userInfoEnt", "xdr_complex");
            return FALSE;
        }
        user->maxPendSlots = ext.maxPendSlots;
        user->numPendJobs = ext.numPendJobs;
        user->ngpus = ext.ngpus;
        user->ngpus_excl = ext.ngpus_excl;
        user->ngpus_shared = ext.ngpus_shared;
        user->ngpus_shared_jexcl = ext.ngpus_shared_jexcl;
    } else if (encoding || hdr->version >= 14) {
        if (!xdr_int(xdrs, &user->maxPendSlots))
            return FALSE;
    } else {
        user->maxPendSlots = NO_VALUE;
    }
    if (encoding || hdr->version >= USERINFO_EXT_VERSION)
        return xdr_int(xdrs, &user->priority);
    user->priority = 0;
    return TRUE;
}

bool_t xdr_userInfoReply(XDR *xdrs, struct userInfoReply *reply, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE)
        return TRUE;
    return xdrs->x_op == XDR_ENCODE ? encodeUsers(xdrs, reply, hdr) : decodeUsers(xdrs, reply, hdr);
}

int xdrsize_userInfoExt(_userInfoExt_t *ext)
{
    return xdrsize_complex(ext, __structinfo__userInfoExt_t);
}

bool_t xdrfree_complex_userInfoExt(_userInfoExt_t *ext)
{
    return xdrfree_complex(ext, __structinfo__userInfoExt_t);
}

bool_t xdr_hostPartUserInfo(XDR *xdrs, struct hostPartUserInfo *user, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE) {
        free(user->user);
        user->user = NULL;
        return TRUE;
    }
    bool encoding = xdrs->x_op == XDR_ENCODE;
    if (!xdr_var_string(xdrs, &user->user) || !xdr_int(xdrs, &user->hpInt1) || !xdr_int(xdrs, &user->hpInt2) ||
        !xdr_float(xdrs, &user->hpFloat1) || !xdr_float(xdrs, &user->hpFloat2))
        return FALSE;
    if (encoding || hdr->version >= 4) {
        if (!xdr_int(xdrs, &user->hpInt3) || !xdr_int(xdrs, &user->hpInt4))
            return FALSE;
    } else {
        user->hpInt3 = user->hpInt4 = NO_VALUE;
    }
    if (encoding || hdr->version >= USERINFO_LONG_VERSION) {
        if (!xdr_float(xdrs, &user->hpFloat3))
            return FALSE;
    } else {
        user->hpFloat3 = 0.0f;
    }
    if (hdr->version < USERINFO_EXT_VERSION ||
        (hdr->version == USERINFO_EXT_VERSION && !(hdr->reserved0 & USERINFO_EXT_FLAG))) {
        user->hpFloat4 = 0.0f;
        return TRUE;
    }
    return xdr_float(xdrs, &user->hpFloat4);
}

bool_t xdr_hostPartInfoEnt(XDR *xdrs, struct hostPartInfoEnt *part, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE) {
        free(part->hostList);
        part->hostList = NULL;
        freeHostPartUsers(part);
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE) {
        part->partName[0] = '\0';
        free(part->hostList);
        part->hostList = NULL;
        part->users = NULL;
    }
    char *name = part->partName;
    if (!xdr_string(xdrs, &name, HOSTPART_NAME_MAX) || !xdr_var_string(xdrs, &part->hostList) ||
        !xdr_int(xdrs, &part->numUsers))
        return FALSE;
    if (!countFits_(xdrs, part->numUsers, HPUSER_ELEM_MIN) || !allocItems_(xdrs, &part->users, part->numUsers)) {
        part->numUsers = 0;
        return FALSE;
    }
    for (int i = 0; i < part->numUsers; i++) {
        if (!xdr_arrayElement(xdrs, &part->users[i], hdr, elemOf_<struct hostPartUserInfo, xdr_hostPartUserInfo>)) {
            if (xdrs->x_op == XDR_DECODE)
                freeHostPartUsers(part);
            return FALSE;
        }
    }
    return TRUE;
}

bool_t xdr_hostPartInfoReply(XDR *xdrs, struct hostPartInfoReply *reply, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE)
        return TRUE;   // the decoded list is the codec's
    if (!xdr_int(xdrs, &reply->numHostParts) || !xdr_int(xdrs, &reply->badHostPart))
        return FALSE;
    if (reply->numHostParts == 0)
        return TRUE;
    if (xdrs->x_op == XDR_ENCODE) {
        for (int i = 0; i < reply->numHostParts; i++)
            if (!xdr_arrayElement(xdrs, &reply->hostParts[i], hdr,
                                  elemOf_<struct hostPartInfoEnt, xdr_hostPartInfoEnt>))
                return FALSE;
        return TRUE;
    }
    int count = reply->numHostParts;
    if (!countFits_(xdrs, count, HOSTPART_ELEM_MIN))
        return FALSE;
    freeHostParts(hostPartHeld.hostParts, hostPartHeld.numHostParts);
    hostPartHeld.hostParts = reply->hostParts = NULL;
    hostPartHeld.numHostParts = 0;
    struct hostPartInfoEnt *parts = (struct hostPartInfoEnt *)calloc((size_t)count, sizeof *parts);
    if (parts == NULL) {
        zukerrno = ZUKE_NO_MEM;
        reply->numHostParts = 0;
        return FALSE;
    }
    for (int i = 0; i < count; i++) {
        if (!xdr_arrayElement(xdrs, &parts[i], hdr, elemOf_<struct hostPartInfoEnt, xdr_hostPartInfoEnt>)) {
            freeHostParts(parts, i + 1);
            reply->numHostParts = 0;
            return FALSE;
        }
    }
    hostPartHeld.hostParts = parts;
    hostPartHeld.numHostParts = count;
    reply->hostParts = parts;
    return TRUE;
}
