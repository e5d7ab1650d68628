// Family-neutral socket addresses: IPv4 and IPv6 records compared, printed,
// parsed and converted through one set of calls, ports kept in network order
// as the system stores them. The IPv6 switch and the two probes that tell
// whether each family is usable here are process-wide and cached.
#include "lib.sockaddr.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include "zo.h"

// Each call looks at a record's family tag first and only then casts it to the IPv4 or IPv6
// layout, so NULL or another family ends in a failure value. Comparing, printing and port access
// share the small static helpers for that. Mixed-family comparison first turns the IPv4-mapped
// record into a plain IPv4 one held in static storage. The IPv6 switch steers name resolution,
// text parsing and the IPv6 probe, while conversions and comparisons ignore it. Each probe starts
// at the undecided mark and keeps its 0 or 1 once found.
#define PROBE_UNDECIDED (-1)
// gethostname buffer of the IPv6 probe (longest host name plus one).
#define PROBE_HOSTNAME_SIZE 1025
// Bytes 10 and 11 of ::ffff:a.b.c.d, then the IPv4 address.
#define MAPPED_PREFIX_LEN 12

// Off until controlSupport4IPv6 is called, so lookups ask for IPv4 alone and IPv6 text is refused.
static int supportIPv6 = 0;
static int isIPv4Enabled = PROBE_UNDECIDED;
static int isIPv6Enabled = PROBE_UNDECIDED;
// Results of the two pointer-returning conversions live here, one area per direction and shared by
// all threads. The next conversion in the same direction overwrites the earlier result, so copy
// what must last.
static struct sockaddr_storage fromMappedArea;
static struct sockaddr_storage toMappedArea;

static const unsigned char mappedPrefix[MAPPED_PREFIX_LEN] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};

// NULL counts as no family, which lets the callers below skip their own NULL test.
static int isIPv4(const struct sockaddr *a)
{
    return a != NULL && a->sa_family == AF_INET;
}

static int isIPv6(const struct sockaddr *a)
{
    return a != NULL && a->sa_family == AF_INET6;
}

// The host-address bytes of an IPv4 or IPv6 record and their count; NULL
// for any other family.
static const unsigned char *addrBytes(const struct sockaddr *a, size_t *len)
{
    if (isIPv4(a)) {
        *len = sizeof(struct in_addr);
        return (const unsigned char *)&((const struct sockaddr_in *)a)->sin_addr;
    }
    if (isIPv6(a)) {
        *len = sizeof(struct in6_addr);
        return (const unsigned char *)&((const struct sockaddr_in6 *)a)->sin6_addr;
    }
    return NULL;
}

static int isMappedIPv6(const struct sockaddr *a)
{
    return isIPv6(a) &&
           memcmp(&((const struct sockaddr_in6 *)a)->sin6_addr, mappedPrefix, MAPPED_PREFIX_LEN) == 0;
}

// Cached probe results are left alone: ipv6enabled tests this switch before its cache, so turning
// support off takes effect at once.
void controlSupport4IPv6(int flag)
{
    supportIPv6 = flag;
}

struct addrinfo *my_any_addrinfo(const char *node, int port, int family, int socktype, int flags)
{
    (void)node;
    (void)port;
    (void)family;
    (void)socktype;
    (void)flags;
    return NULL;
}

int my_getaddrinfo_(const char *node, int port, int flags, int family, int socktype,
                    struct addrinfo **result)
{
    struct addrinfo hints;
    memset(&hints, 0, sizeof(hints));
    hints.ai_flags = flags;
    // While support is off the caller's family is overridden, even AF_INET6.
    hints.ai_family = supportIPv6 ? family : AF_INET;
    hints.ai_socktype = socktype;
    // A negative port means no service at all, whereas port 0 is still passed on as the text "0".
    if (port < 0)
        return getaddrinfo(node, NULL, &hints, result);
    struct addrinfo *any = my_any_addrinfo(node, port, hints.ai_family, socktype, flags);
    if (any != NULL) {
        *result = any;
        return 0;
    }
    char service[16];
    snprintf(service, sizeof(service), "%d", port);
    return getaddrinfo(node, service, &hints, result);
}

// Returns 1 or 0; an unknown kind or family gives 0, not an error.
int sockaddr_isaddrspecial(const struct sockaddr *a, int kind)
{
    if (isIPv4(a)) {
        in_addr_t v = ntohl(((const struct sockaddr_in *)a)->sin_addr.s_addr);
        if (kind == SOCKADDR_LOOPBACK)
            return v == INADDR_LOOPBACK;
        if (kind == SOCKADDR_WILDCARD)
            return v == INADDR_ANY;
        return 0;
    }
    if (!isIPv6(a))
        return 0;
    const struct in6_addr *v6 = &((const struct sockaddr_in6 *)a)->sin6_addr;
    if (kind == SOCKADDR_LOOPBACK) {
        in_addr_t v4;
        memcpy(&v4, v6->s6_addr + MAPPED_PREFIX_LEN, sizeof(v4));
        return IN6_IS_ADDR_LOOPBACK(v6) || (isMappedIPv6(a) && ntohl(v4) == INADDR_LOOPBACK);
    }
    if (kind == SOCKADDR_WILDCARD)
        return IN6_IS_ADDR_UNSPECIFIED(v6);
    return 0;
}

int sockaddr_setaddrspecial(struct sockaddr *a, int kind)
{
    // Checked before anything is written, because the assignments below treat every kind other
    // than loopback as the wildcard.
    if (kind != SOCKADDR_LOOPBACK && kind != SOCKADDR_WILDCARD)
        return -1;
    if (isIPv4(a)) {
        ((struct sockaddr_in *)a)->sin_addr.s_addr =
            htonl(kind == SOCKADDR_LOOPBACK ? INADDR_LOOPBACK : INADDR_ANY);
        return 0;
    }
    if (isIPv6(a)) {
        ((struct sockaddr_in6 *)a)->sin6_addr = kind == SOCKADDR_LOOPBACK ? in6addr_loopback : in6addr_any;
        return 0;
    }
    return -1;
}

// Only 0 is a clear answer: -1 stands for records that cannot be compared, but memcmp may also
// return a negative number for a plain difference. Ports are ignored.
int sockaddr_cmpaddr(const struct sockaddr *a, const struct sockaddr *b)
{
    if (a == NULL || b == NULL || a->sa_family != b->sa_family)
        return -1;
    size_t la, lb;
    const unsigned char *pa = addrBytes(a, &la), *pb = addrBytes(b, &lb);
    if (pa == NULL)
        return -1;
    // Equal families mean equal lengths, so la serves for both.
    return memcmp(pa, pb, la);
}

int sockaddr_cmpaddr2(const struct sockaddr *a, const struct sockaddr *b)
{
    if (a == NULL || b == NULL)
        return -1;
    if (isMappedIPv6(a) && isIPv4(b))
        return sockaddr_cmpaddr(convertFromIPv4MappedIPv6(a), b);
    if (isIPv4(a) && isMappedIPv6(b))
        return sockaddr_cmpaddr(a, convertFromIPv4MappedIPv6(b));
    return sockaddr_cmpaddr(a, b);
}

// The stored port of an IPv4 or IPv6 record, network order; -1 otherwise.
static int storedPort(const struct sockaddr *a)
{
    if (isIPv4(a))
        return ((const struct sockaddr_in *)a)->sin_port;
    if (isIPv6(a))
        return ((const struct sockaddr_in6 *)a)->sin6_port;
    return -1;
}

// Gives 0 for equal, 1 for different and -1 for not comparable. There is no ordering, since the
// ports are compared as stored, in network order.
int sockaddr_cmpport(const struct sockaddr *a, const struct sockaddr *b)
{
    if (a == NULL || b == NULL || a->sa_family != b->sa_family)
        return -1;
    int pa = storedPort(a), pb = storedPort(b);
    if (pa < 0)
        return -1;
    return pa == pb ? 0 : 1;
}

// The port is stored without swapping, so the caller passes network order, such as htons(80).
int sockaddr_setport(struct sockaddr *a, int port)
{
    if (port < 0)
        return -1;
    if (isIPv4(a))
        ((struct sockaddr_in *)a)->sin_port = (in_port_t)port;
    else if (isIPv6(a))
        ((struct sockaddr_in6 *)a)->sin6_port = (in_port_t)port;
    else
        return -1;
    return 0;
}

// The result is in network order too and needs ntohs before it is shown or counted with.
int sockaddr_getport(const struct sockaddr *a)
{
    return storedPort(a);
}

int sockaddr_size(const struct sockaddr *a)
{
    if (isIPv4(a))
        return (int)sizeof(struct sockaddr_in);
    if (isIPv6(a))
        return (int)sizeof(struct sockaddr_in6);
    return -1;
}

char *sockaddr_ntop_address(const struct sockaddr *a, char *buf, int size, int withPort)
{
    size_t len;
    const unsigned char *bytes = addrBytes(a, &len);
    if (bytes == NULL || buf == NULL || size <= 0)
        return NULL;
    if (inet_ntop(a->sa_family, bytes, buf, (socklen_t)size) == NULL)
        return NULL;
    int port = storedPort(a);
    // Only the exact value 1 asks for the port, and port 0 is left out as not set.
    if (withPort != 1 || port == 0)
        return buf;
    // The longest suffix, ":65535", takes seven bytes with its terminator.
    char suffix[8];
    int slen = snprintf(suffix, sizeof(suffix), ":%d", ntohs((uint16_t)port));
    size_t alen = strlen(buf);
    if (alen + (size_t)slen < (size_t)size)
        memcpy(buf + alen, suffix, (size_t)slen + 1);
    return buf;
}

int straddr_isIPv4(const char *text)
{
    struct in_addr v;
    return text != NULL && inet_pton(AF_INET, text, &v) == 1;
}

int straddr_isIPv6(const char *text)
{
    struct in6_addr v;
    return text != NULL && inet_pton(AF_INET6, text, &v) == 1;
}

// Text is tested before the record is touched, so a failure leaves it unchanged. Success writes
// the address and family only; the port and other fields remain the caller's to set. The record
// must have room for the family that the text turns out to be.
int sockaddr_pton(struct sockaddr *a, const char *text)
{
    if (a == NULL || text == NULL)
        return -1;
    if (straddr_isIPv4(text)) {
        inet_pton(AF_INET, text, &((struct sockaddr_in *)a)->sin_addr);
        a->sa_family = AF_INET;
        return 0;
    }
    if (supportIPv6 && straddr_isIPv6(text)) {
        inet_pton(AF_INET6, text, &((struct sockaddr_in6 *)a)->sin6_addr);
        a->sa_family = AF_INET6;
        return 0;
    }
    return -1;
}

// Takes the last four address bytes of any IPv6 record without testing the mapped prefix, so
// callers check isMappedIPv6 first, as sockaddr_cmpaddr2 does.
struct sockaddr *convertFromIPv4MappedIPv6(const struct sockaddr *a)
{
    if (!isIPv6(a))
        return NULL;
    const struct sockaddr_in6 *v6 = (const struct sockaddr_in6 *)a;
    memset(&fromMappedArea, 0, sizeof(fromMappedArea));
    struct sockaddr_in *v4 = (struct sockaddr_in *)&fromMappedArea;
    v4->sin_family = AF_INET;
    v4->sin_port = v6->sin6_port;
    memcpy(&v4->sin_addr, v6->sin6_addr.s6_addr + MAPPED_PREFIX_LEN, sizeof(v4->sin_addr));
    return (struct sockaddr *)&fromMappedArea;
}

// The output needs room for a whole sockaddr_in6, which is larger than the IPv4 input.
int convertToIPv4MappedIPv6_r(const struct sockaddr *a, struct sockaddr *out)
{
    if (!isIPv4(a) || out == NULL)
        return -1;
    const struct sockaddr_in *v4 = (const struct sockaddr_in *)a;
    struct sockaddr_in6 v6;
    memset(&v6, 0, sizeof(v6));
    v6.sin6_family = AF_INET6;
    v6.sin6_port = v4->sin_port;
    memcpy(v6.sin6_addr.s6_addr, mappedPrefix, MAPPED_PREFIX_LEN);
    memcpy(v6.sin6_addr.s6_addr + MAPPED_PREFIX_LEN, &v4->sin_addr, sizeof(v4->sin_addr));
    // Built aside and copied last, so out may be the same storage as a.
    memcpy(out, &v6, sizeof(v6));
    return 0;
}

struct sockaddr *convertToIPv4MappedIPv6(const struct sockaddr *a)
{
    // A local result keeps the previous contents of toMappedArea when the conversion fails.
    struct sockaddr_storage result;
    if (convertToIPv4MappedIPv6_r(a, (struct sockaddr *)&result) < 0)
        return NULL;
    toMappedArea = result;
    return (struct sockaddr *)&toMappedArea;
}

int isGlobalIPv6Address(const struct sockaddr *a)
{
    if (!isIPv6(a))
        return 0;
    const unsigned char *b = ((const struct sockaddr_in6 *)a)->sin6_addr.s6_addr;
    static const unsigned char zeros[MAPPED_PREFIX_LEN] = {0};
    if (memcmp(b, zeros, MAPPED_PREFIX_LEN) == 0)
        return 0;                              // ::, ::1 and ::a.b.c.d
    if (b[0] == 0xff)
        return 0;                              // group addresses
    // The mask keeps the top two bits of the second byte, so fe80 to febf all match: 0x9a & 0xc0
    // is 0x80.
    if (b[0] == 0xfe && (b[1] & 0xc0) == 0x80)
        return 0;                              // link-local
    if (b[0] == 0xfe && (b[1] & 0xc0) == 0xc0)
        return 0;                              // site-local
    // Mapped addresses pass the zero test above because their bytes 10 and 11 are 0xff, so they
    // are excluded here.
    return !isMappedIPv6(a);
}

int ipv4enabled(void)
{
    if (isIPv4Enabled != PROBE_UNDECIDED)
        return isIPv4Enabled;
    int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s >= 0) {
        close(s);
        isIPv4Enabled = 1;
    } else if (errno == EAFNOSUPPORT) {
        // Only a missing address family settles the answer as no. Another error, such as running
        // out of descriptors, leaves it undecided and the next call probes again.
        isIPv4Enabled = 0;
    }
    return isIPv4Enabled;
}

int ipv6enabled(void)
{
    // This 0 is not cached, so the probe can still run once support is switched on.
    if (!supportIPv6)
        return 0;
    if (isIPv6Enabled != PROBE_UNDECIDED)
        return isIPv6Enabled;
    char host[PROBE_HOSTNAME_SIZE];
    if (gethostname(host, sizeof(host)) < 0) {
        isIPv6Enabled = 0;
        return 0;
    }
    // gethostname need not terminate a name that it had to cut short.
    host[sizeof(host) - 1] = '\0';
    struct addrinfo hints, *list = NULL;
    memset(&hints, 0, sizeof(hints));
    hints.ai_family = AF_INET6;
    if (getaddrinfo(host, NULL, &hints, &list) != 0) {
        isIPv6Enabled = 0;
        return 0;
    }
    for (struct addrinfo *ai = list; ai != NULL; ai = ai->ai_next) {
        if (!isGlobalIPv6Address(ai->ai_addr))
            continue;
        int s = socket(ai->ai_family, ai->ai_socktype, ai->ai_protocol);
        if (s < 0)
            continue;
        // Binding succeeds only for an address this host really holds, which a resolver entry
        // alone does not prove. No service was asked for, so the port is 0 and the system picks a
        // free one.
        int bound = bind(s, ai->ai_addr, ai->ai_addrlen) == 0;
        close(s);
        if (bound) {
            isIPv6Enabled = 1;
            // One usable address is enough; leaving by break still reaches the release of the
            // list.
            break;
        }
    }
    freeaddrinfo(list);
    return isIPv6Enabled;
}
