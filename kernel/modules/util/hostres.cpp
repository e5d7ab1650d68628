// Preferred address masks: a blank-separated list of address/bits items
// names the networks whose addresses a host lookup puts first; a second
// ordering puts the preferred address family first. The lookup wrappers
// combine a system lookup with these reorders.
#include "hostres.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <string.h>

// Prefix lengths above this are refused for IPv6 masks too: sites write
// their masks with it.
#define MASK_BITS_MAX 32
#define IPV4_BITS 32
#define IPV6_BITS 128

// Item buffers of the two text-based reorders.
static char hostentItem[MASK_ITEM_SIZE];
static char addrinfoItem[MASK_ITEM_SIZE];

const char *getNextHostMask(const char *cursor, char *item, int size)
{
    if (cursor == NULL || item == NULL || size <= 0)
        return NULL;
    const char *blank = strchr(cursor, ' ');
    size_t max = (size_t)size - 1;
    if (blank != NULL) {
        size_t len = (size_t)(blank - cursor);
        if (len > max)
            len = 0;
        memcpy(item, cursor, len);
        item[len] = '\0';
        return blank + 1;
    }
    size_t len = strnlen(cursor, max);
    memcpy(item, cursor, len);
    item[len] = '\0';
    return NULL;
}

int vyd_isdigitstr(const char *text)
{
    if (text == NULL)
        return 0;
    for (; *text != '\0'; text++) {
        if (*text < '0' || *text > '9')
            return 0;
    }
    return 1;
}

int getmaskbits(char *item, uint8_t *bits)
{
    char *slash = item != NULL ? strchr(item, '/') : NULL;
    if (slash == NULL || bits == NULL || !vyd_isdigitstr(slash + 1))
        return -1;
    int value = 0;
    for (const char *p = slash + 1; *p != '\0'; p++) {
        value = value * 10 + (*p - '0');
        if (value > MASK_BITS_MAX)
            return -1;
    }
    *bits = (uint8_t)value;
    *slash = '\0';
    return 0;
}

int dottedQuadWithMaskToIP(char *item, ipMask *mask)
{
    uint8_t bits;
    struct in_addr addr;
    if (item == NULL || mask == NULL || getmaskbits(item, &bits) < 0 || inet_aton(item, &addr) == 0)
        return -1;
    memset(&mask->addr, 0, sizeof(mask->addr));
    struct sockaddr_in *sin = (struct sockaddr_in *)&mask->addr;
    sin->sin_family = AF_INET;
    sin->sin_addr = addr;
    mask->maskBits = bits;
    return 0;
}

int vyd_simplecheckmask(char *addr)
{
    if (addr == NULL)
        return -1;
    int fields = 0;
    for (const char *p = addr; *p != '\0';) {
        size_t len = strcspn(p, ".");
        if (len > 0)
            fields++;
        p += len;
        if (*p == '.')
            p++;
    }
    return fields >= 4 ? 0 : -1;
}

int vyd_validatemask(const char *maskText)
{
    if (maskText == NULL)
        return 0;
    char item[MASK_ITEM_SIZE];
    const char *cursor = maskText;
    do {
        ipMask mask;
        cursor = getNextHostMask(cursor, item, sizeof(item));
        if (item[0] == '\0' || dottedQuadWithMaskToIP(item, &mask) < 0 || vyd_simplecheckmask(item) < 0)
            return -1;
    } while (cursor != NULL);
    return 0;
}

int vyd_init_ip_mask_list(const char *maskText, ipMaskList **list)
{
    if (maskText == NULL)
        return 0;
    if (list == NULL)
        return -1;
    *list = NULL;
    ipMaskList *made = (ipMaskList *)calloc(1, sizeof(*made));
    if (made == NULL)
        return -1;
    char item[MASK_ITEM_SIZE];
    const char *cursor = maskText;
    do {
        ipMask mask;
        cursor = getNextHostMask(cursor, item, sizeof(item));
        if (item[0] == '\0')
            break;
        if (dottedQuadWithMaskToIP(item, &mask) < 0)
            continue;
        ipMask *grown = (ipMask *)realloc(made->masks, (size_t)(made->numMasks + 1) * sizeof(ipMask));
        if (grown == NULL) {
            vyd_free_ip_mask_list(made);
            return -1;
        }
        made->masks = grown;
        made->masks[made->numMasks++] = mask;
    } while (cursor != NULL);
    *list = made;
    return 0;
}

int vyd_free_ip_mask_list(ipMaskList *list)
{
    if (list == NULL)
        return -1;
    free(list->masks);
    free(list);
    return 0;
}

int ismaskedv4ip(const void *addr, const void *maskAddr, uint8_t maskBits)
{
    uint32_t a, m;
    memcpy(&a, addr, sizeof(a));
    memcpy(&m, maskAddr, sizeof(m));
    if (maskBits == 0)
        return 1;
    uint32_t keep = maskBits >= IPV4_BITS ? 0xffffffffu : ~(0xffffffffu >> maskBits);
    return (ntohl(a) & keep) == (ntohl(m) & keep);
}

int ismaskedv6ip(const void *addr, const void *maskAddr, int maskBits)
{
    if (maskBits <= 0)
        return 1;
    if (maskBits > IPV6_BITS)
        maskBits = IPV6_BITS;
    const unsigned char *a = (const unsigned char *)addr, *m = (const unsigned char *)maskAddr;
    int whole = maskBits / 8, rest = maskBits % 8;
    if (memcmp(a, m, (size_t)whole) != 0)
        return 0;
    if (rest == 0)
        return 1;
    unsigned char keep = (unsigned char)(0xff << (8 - rest));
    return (a[whole] & keep) == (m[whole] & keep);
}

int is_applicable_mask(const struct addrinfo *entry, const struct addrinfo *mask, int maskBits)
{
    if (entry == NULL || mask == NULL || entry->ai_addr == NULL || mask->ai_addr == NULL ||
        entry->ai_family != mask->ai_family)
        return 0;
    if (entry->ai_family == AF_INET)
        return ismaskedv4ip(&((const struct sockaddr_in *)entry->ai_addr)->sin_addr,
                            &((const struct sockaddr_in *)mask->ai_addr)->sin_addr,
                            (uint8_t)(maskBits < 0 ? 0 : maskBits > IPV4_BITS ? IPV4_BITS : maskBits));
    if (entry->ai_family == AF_INET6)
        return ismaskedv6ip(&((const struct sockaddr_in6 *)entry->ai_addr)->sin6_addr,
                            &((const struct sockaddr_in6 *)mask->ai_addr)->sin6_addr, maskBits);
    return 0;
}

void push_to_top(struct addrinfo *entry, struct addrinfo **head)
{
    if (entry == NULL || head == NULL || *head == NULL || *head == entry)
        return;
    for (struct addrinfo *p = *head; p->ai_next != NULL; p = p->ai_next) {
        if (p->ai_next == entry) {
            p->ai_next = entry->ai_next;
            entry->ai_next = *head;
            *head = entry;
            return;
        }
    }
}

static int hostentAddrCount(const struct hostent *entry)
{
    int n = 0;
    while (entry->h_addr_list != NULL && entry->h_addr_list[n] != NULL)
        n++;
    return n;
}

// Puts the winning address of a host entry first by a swap; the result of
// both host-entry reorders.
static int hostentReorderResult(struct hostent *entry, int winner)
{
    if (winner > 0) {
        char *first = entry->h_addr_list[0];
        entry->h_addr_list[0] = entry->h_addr_list[winner];
        entry->h_addr_list[winner] = first;
    }
    if (winner >= 0)
        return 1;
    return hostentAddrCount(entry) == 1 ? 2 : 0;
}

// The first mask of the text that holds the IPv4 address; an empty item
// ends the masks, an unreadable one is skipped.
static bool inMaskText(const void *addr, const char *maskText, char *item)
{
    const char *cursor = maskText;
    do {
        ipMask mask;
        cursor = getNextHostMask(cursor, item, MASK_ITEM_SIZE);
        if (item[0] == '\0')
            return false;
        if (dottedQuadWithMaskToIP(item, &mask) == 0 &&
            ismaskedv4ip(addr, &((struct sockaddr_in *)&mask.addr)->sin_addr, mask.maskBits))
            return true;
    } while (cursor != NULL);
    return false;
}

static bool inMaskList(const void *addr, const ipMaskList *list)
{
    for (int j = 0; j < list->numMasks; j++) {
        const ipMask *mask = &list->masks[j];
        if (mask->addr.ss_family == AF_INET &&
            ismaskedv4ip(addr, &((const struct sockaddr_in *)&mask->addr)->sin_addr, mask->maskBits))
            return true;
    }
    return false;
}

int vyd_reorderaddrlistbymask(struct hostent *entry, const char *maskText)
{
    if (maskText == NULL)
        return 3;
    if (entry == NULL)
        return 0;
    int winner = -1;
    for (int i = 0; winner < 0 && i < hostentAddrCount(entry); i++) {
        if (inMaskText(entry->h_addr_list[i], maskText, hostentItem))
            winner = i;
    }
    return hostentReorderResult(entry, winner);
}

int vyd_reorderaddrlistbymask2(struct hostent *entry, const ipMaskList *list)
{
    if (list == NULL)
        return 3;
    if (entry == NULL)
        return 0;
    int winner = -1;
    for (int i = 0; winner < 0 && i < hostentAddrCount(entry); i++) {
        if (inMaskList(entry->h_addr_list[i], list))
            winner = i;
    }
    return hostentReorderResult(entry, winner);
}

// Whether an address-info entry lies in a mask item of the text; the mask
// address is read as a numeric host of either family.
static bool entryInMaskItem(const struct addrinfo *entry, char *item)
{
    uint8_t bits;
    if (getmaskbits(item, &bits) < 0)
        return false;
    struct addrinfo hints, *masks = NULL;
    memset(&hints, 0, sizeof(hints));
    hints.ai_flags = AI_NUMERICHOST;
    hints.ai_family = AF_UNSPEC;
    if (getaddrinfo(item, NULL, &hints, &masks) != 0)
        return false;
    bool hit = false;
    for (const struct addrinfo *m = masks; !hit && m != NULL; m = m->ai_next)
        hit = is_applicable_mask(entry, m, bits);
    freeaddrinfo(masks);
    return hit;
}

int vyd_reorderaddrinfobymask(struct addrinfo **head, const char *maskText)
{
    if (head == NULL || maskText == NULL)
        return 0;
    for (struct addrinfo *e = *head; e != NULL; e = e->ai_next) {
        const char *cursor = maskText;
        do {
            cursor = getNextHostMask(cursor, addrinfoItem, sizeof(addrinfoItem));
            if (addrinfoItem[0] == '\0')
                break;
            if (entryInMaskItem(e, addrinfoItem)) {
                push_to_top(e, head);
                return 1;
            }
        } while (cursor != NULL);
    }
    return 0;
}

int vyd_reorderaddrinfobymask2(struct addrinfo **head, const ipMaskList *list)
{
    if (list == NULL)
        return 3;
    if (head == NULL || *head == NULL)
        return 0;
    for (struct addrinfo *e = *head; e != NULL; e = e->ai_next) {
        for (int j = 0; j < list->numMasks; j++) {
            struct addrinfo mask;
            memset(&mask, 0, sizeof(mask));
            mask.ai_family = list->masks[j].addr.ss_family;
            mask.ai_addr = (struct sockaddr *)&list->masks[j].addr;
            if (is_applicable_mask(e, &mask, list->masks[j].maskBits)) {
                push_to_top(e, head);
                return 1;
            }
        }
    }
    return (*head)->ai_next == NULL ? 2 : 0;
}

// The family that goes first: IPv6 only where asked for or where IPv4 is
// not usable.
static int preferredFamily(int options)
{
    bool v4 = ipv4enabled() == 1, v6 = ipv6enabled() == 1;
    bool askV6 = (options & VYD_PREFER_IPV6) != 0;
    if (v4 && v6)
        return askV6 ? AF_INET6 : AF_INET;
    if (v4)
        return AF_INET;
    return v6 || askV6 ? AF_INET6 : AF_INET;
}

void vyd_reorderByOptions(struct addrinfo **head, int options)
{
    if (head == NULL || *head == NULL)
        return;
    int first = preferredFamily(options);
    int second = first == AF_INET ? AF_INET6 : AF_INET;
    const char *canon = NULL;
    for (struct addrinfo *e = *head; canon == NULL && e != NULL; e = e->ai_next)
        canon = e->ai_canonname;

    // Three queues, rejoined in order; each keeps its entries' order.
    struct addrinfo *heads[3] = {NULL, NULL, NULL}, **tails[3] = {&heads[0], &heads[1], &heads[2]};
    for (struct addrinfo *e = *head, *next; e != NULL; e = next) {
        next = e->ai_next;
        int q = e->ai_family == first ? 0 : e->ai_family == second ? 1 : 2;
        e->ai_next = NULL;
        *tails[q] = e;
        tails[q] = &e->ai_next;
    }
    struct addrinfo *joined = NULL, **tail = &joined;
    for (int q = 0; q < 3; q++) {
        if (heads[q] != NULL) {
            *tail = heads[q];
            tail = tails[q];
        }
    }
    *head = joined;

    if (canon != NULL && (*head)->ai_canonname != canon) {
        char *copy = strdup(canon);
        if (copy != NULL) {
            free((*head)->ai_canonname);
            (*head)->ai_canonname = copy;
        }
    }
}

struct hostent *vyd_gethostbynameex(const char *name, const char *maskText)
{
    struct hostent *entry = name != NULL ? gethostbyname(name) : NULL;
    if (entry != NULL)
        vyd_reorderaddrlistbymask(entry, maskText);
    return entry;
}

struct hostent *vyd_gethostbynameex2(const char *name, const ipMaskList *list)
{
    struct hostent *entry = name != NULL ? gethostbyname(name) : NULL;
    if (entry != NULL)
        vyd_reorderaddrlistbymask2(entry, list);
    return entry;
}

struct hostent *vyd_gethostbyaddrex(const void *addr, int len, int type, const char *maskText)
{
    struct hostent *entry = addr != NULL ? gethostbyaddr(addr, (socklen_t)len, type) : NULL;
    if (entry != NULL)
        vyd_reorderaddrlistbymask(entry, maskText);
    return entry;
}

struct hostent *vyd_gethostbyaddrex2(const void *addr, int len, int type, const ipMaskList *list)
{
    struct hostent *entry = addr != NULL ? gethostbyaddr(addr, (socklen_t)len, type) : NULL;
    if (entry != NULL)
        vyd_reorderaddrlistbymask2(entry, list);
    return entry;
}

void vyd_gethostbyname_r(const char *name, struct hostent *entry, char *buf, int buflen,
                         struct hostent **result, int *error, const char *maskText)
{
    (void)entry;
    (void)buf;
    (void)buflen;
    (void)error;
    struct hostent *found = vyd_gethostbynameex(name, maskText);
    if (found != NULL && result != NULL)
        *result = found;
}

void vyd_gethostbyname_r2(const char *name, struct hostent *entry, char *buf, int buflen,
                          struct hostent **result, int *error, const ipMaskList *list)
{
    (void)entry;
    (void)buf;
    (void)buflen;
    (void)error;
    struct hostent *found = vyd_gethostbynameex2(name, list);
    if (found != NULL && result != NULL)
        *result = found;
}

int vyd_getaddrinfoex(const char *node, const char *service, const struct addrinfo *hints,
                      struct addrinfo **result, const char *maskText, int options)
{
    int rc = getaddrinfo(node, service, hints, result);
    if (rc != 0)
        return rc;
    vyd_reorderaddrinfobymask(result, maskText);
    vyd_reorderByOptions(result, options);
    return 0;
}

int vyd_getaddrinfoex2(const char *node, const char *service, const struct addrinfo *hints,
                       struct addrinfo **result, const ipMaskList *list, int options)
{
    int rc = getaddrinfo(node, service, hints, result);
    if (rc != 0)
        return rc;
    vyd_reorderaddrinfobymask2(result, list);
    vyd_reorderByOptions(result, options);
    return 0;
}

void vyd_freeaddrinfo(struct addrinfo *list)
{
    if (list != NULL)
        freeaddrinfo(list);
}
