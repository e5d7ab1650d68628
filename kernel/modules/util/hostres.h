// Preferred address masks: the item scanner, the parsers of one item and
// the membership tests under the public reorders (zo.h).
#ifndef HOSTRES_H
#define HOSTRES_H

#include <netdb.h>
#include <stdint.h>

#include "zo.h"

// One mask item and its terminating zero.
#define MASK_ITEM_SIZE 47

// Copies the item at cursor (text up to the next blank) into item; returns
// the position after that blank, or NULL after the last item.
const char *getNextHostMask(const char *cursor, char *item, int size);
int getmaskbits(char *item, uint8_t *bits);
int vyd_isdigitstr(const char *text);
int dottedQuadWithMaskToIP(char *item, ipMask *mask);
int vyd_simplecheckmask(char *addr);
int ismaskedv4ip(const void *addr, const void *maskAddr, uint8_t maskBits);
int ismaskedv6ip(const void *addr, const void *maskAddr, int maskBits);
int is_applicable_mask(const struct addrinfo *entry, const struct addrinfo *mask, int maskBits);
void push_to_top(struct addrinfo *entry, struct addrinfo **head);

#endif
