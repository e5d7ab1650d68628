// The host-name pool of the job codecs: name buffers and list arrays that
// released host lists leave, for the next lists decoded, classic or
// field-keyed.
#ifndef ZUK_HOSTPOOL_H
#define ZUK_HOSTPOOL_H

#include "lib.xdr.h"

// Host-name buffers of HOST_NAME_BUF_LEN bytes.
enum { HOST_NAME_BUF_LEN = 256 };
// A name buffer, from the pool or new; NULL when none can be had.
char *takeHostBuf_(void);
// A name buffer back into the pool (freed when the pool is full or the
// buffer smaller than a host name's).
void giveBackHostBuf_(char *name);
// An array for n names, zeroed unless the caller fills it whole (or gives
// it back with the count it filled); NULL when none can be had.
char **takeHostList_(int n, bool zeroed);
// Frees a host list, its count left 0, its names and its array going back
// into the pool; names that lie in the kept message (NULL: none) stay
// there.
void releaseHostList_(char ***list, int *count, const xdrKeptMsg_ *kept = NULL);
// The list's names back into the pool, but those in the kept message; the
// array stays the caller's.
void releaseHostNames_(char **list, int count, const xdrKeptMsg_ *kept);

// The arrays of a record's host lists while they are decoded again, one
// for each list of the record, their names released; asked for each
// record, so inline.
enum { HELD_TO_HOSTS, HELD_START_HOSTS, HELD_VER30_HOSTS, HELD_SLOT_HOSTS, HELD_HOST_LISTS };
struct heldArrays_ {
    char **list[HELD_HOST_LISTS];
    int room[HELD_HOST_LISTS];
};
extern heldArrays_ heldHostArrays_;
// An array held before goes back into the pool.
void dropHeldHostArray_(int which);
// Holds the array of the list (of room names).
inline void holdHostArray_(int which, char **list, int room)
{
    if (heldHostArrays_.list[which] != NULL)
        dropHeldHostArray_(which);
    heldHostArrays_.list[which] = list;
    heldHostArrays_.room[which] = room;
}
// Whether an array is held for the list.
inline bool hostArrayHeld_(int which)
{
    return heldHostArrays_.list[which] != NULL;
}
// The held array that has no room for n names back into the pool.
char **heldHostArrayTooSmall_(int which, int n);
// The array held for the list when it has room for n names (NULL when
// none is held or it is too small, which goes back into the pool).
inline char **takeHeldHostArray_(int which, int n)
{
    char **held = heldHostArrays_.list[which];
    if (held == NULL)
        return NULL;
    // The room held is the last record's count; the array often has more.
    if (heldHostArrays_.room[which] >= n) {
        heldHostArrays_.list[which] = NULL;
        return held;
    }
    return heldHostArrayTooSmall_(which, n);
}
// Frees every buffer and array the pool and the held arrays have.
void freeHostPool_(void);

#endif
