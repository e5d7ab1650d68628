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

// The array of one of a record's host lists while the list is decoded
// again, its names released: each reader holds one for each list of its
// record (HELD_*), asked for each record, so inline.
enum { HELD_TO_HOSTS, HELD_START_HOSTS, HELD_VER30_HOSTS, HELD_SLOT_HOSTS, HELD_HOST_LISTS };
struct heldArray_ {
    char **list;
    int room;
};
// The held array back into the pool.
void dropHeldHostArray_(struct heldArray_ *held);
// Holds the array of the list (of room names).
inline void holdHostArray_(struct heldArray_ *held, char **list, int room)
{
    if (held->list != NULL)
        dropHeldHostArray_(held);
    held->list = list;
    held->room = room;
}
// The held array that has no room for n names back into the pool.
char **heldHostArrayTooSmall_(struct heldArray_ *held, int n);
// The held array when it has room for n names (NULL when none is held or
// it is too small, which goes back into the pool).
inline char **takeHeldHostArray_(struct heldArray_ *held, int n)
{
    char **list = held->list;
    if (list == NULL)
        return NULL;
    // The room held is the last record's count; the array often has more.
    if (held->room >= n) {
        held->list = NULL;
        return list;
    }
    return heldHostArrayTooSmall_(held, n);
}
// Frees every buffer and array the pool has.
void freeHostPool_(void);

#endif
