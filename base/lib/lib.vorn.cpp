// Request and reply transport to the load-information daemon: frames a
// request, carries it over UDP or TCP with retries, follows redirections to
// the real master and maps the reply status to zoerrno. The four channel
// slots stay open between calls; the master's address is remembered.
// A UDP reply counts only when it comes from an address the request was
// sent to, and a redirection is followed only to a configured master
// candidate or server host.
#include "lib.vorn.h"
#include "lib.channel.h"
#include "lib.cmdline.h"
#include "lib.host.h"
#include "lib.initenv.h"
#include "lib.master.h"
#include "lib.misc.h"
#include "lib.msleep.h"
#include "lib.param.h"
#include "lib.priv.h"
#include "lib.rdwr.h"
#include "lib.words.h"
#include "lib.xdr.h"
#include "lib.xdrvorn.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netdb.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include <string>
#include <unordered_set>
#include <vector>

#define VORN_SEND_BUF_LEN 262144
#define VORN_RECV_BUF_LEN 524288
#define VORN_SIZE_MARGIN 16384
#define VORN_MASTER_BODY_MAX 16384
#define VORN_DEBUG_PORT 36000
#define VORN_DEFAULT_CONNTIMEOUT 5
#define VORN_DEFAULT_RECVTIMEOUT 20
#define VORN_RETRY_PAUSE_MS 1000
#define VORN_MULTICAST_WAIT_MS 5
#define VORN_SERVER_WAIT_MS 20
#define VORN_MAX_TRIES 65535
#define VORN_NAME_SET_SLOTS 30
#define VORN_BAD_PORT 65535

int vornchans_[VORN_NCHANS] = {-1, -1, -1, -1};
struct sockaddr_storage sockIds_[VORN_NCHANS];
int conntimeout_ = VORN_DEFAULT_CONNTIMEOUT;
int recvtimeout_ = VORN_DEFAULT_RECVTIMEOUT;
int zor_vorn_version = -1;
struct masterInfo masterInfo_;
int masterknown_ = 0;
int flagFloatClient = 0;

static int addrFamily = -1;
static int sockReady = 0;
static char *cachehname = NULL;
static char *mastername = NULL;
static char *vornMasterList = NULL;
static int vornMasterListBuilt = 0;
static int InCallVorn = 0;
static int requestnogpu = 0;
static int udpOptimize = 0;
static int enforceMulticast = 0;
static int isvornmode = 0;

// Hosts re-resolved already in this process: one set for hostNeedRefresh,
// one for the UDP exchange.
static std::unordered_set<std::string> refreshedNames(VORN_NAME_SET_SLOTS);
static std::unordered_set<std::string> udpResolvedNames(VORN_NAME_SET_SLOTS);
static char *udpKeptName = NULL;

// The addresses one top-level UDP exchange sent its request to; a reply
// from anywhere else is not the daemon's.
static std::vector<struct sockaddr_storage> askedAddrs;
static int udpDepth = 0;

// "%M" is expanded by the log output before printf sees the format, so
// the format goes by pointer where the printf checker cannot misread it.
static const char udpFailedFmtText[] = "%s: callVornUdp_(%s) failed, %M";

static void logUdpFailed(const char *fname, const char *name)
{
    const char *fmt = udpFailedFmtText;
    zo_syslog(LOG_DEBUG, fmt, fname, name);
}

struct statusErr {
    int status;
    int err;
};

static const struct statusErr statusTable[] = {
    {2, ZOE_MASTR_UNKNW},      {8, ZOE_MASTR_UNKNW},        {3, ZOE_BAD_RESREQ},
    {4, ZOE_NO_HOST},          {5, ZOE_NO_ELHOST},          {6, ZOE_BAD_ARGS},
    {7, ZOE_PROTOC_VORN},      {9, ZOE_VORN_DENIED},        {10, ZOE_VORN_IGNORE},
    {11, ZOE_BAD_HOST},        {12, ZOE_BAD_MODEL},         {13, ZOE_LOCKED},
    {14, ZOE_NOT_LOCKED},      {15, ZOE_BAD_SERVID},        {16, ZOE_NLSF_HOST},
    {17, ZOE_UNKWN_RESNAME},   {18, ZOE_UNKWN_RESVALUE},    {21, ZOE_VORN_NOMEM},
    {22, ZOE_BAD_NAMELIST},    {24, ZOE_BAD_RESOURCE},      {25, ZOE_NO_RESOURCE},
    {26, ZOE_VORNCONF_NOTREADY}, {28, ZOE_ADDHOST_DENIED},  {29, ZOE_BAD_PASSWD},
    {30, ZOE_NO_PWD_USER},     {31, ZOE_NOT_WINHOST},       {32, ZOE_NOT_MASTERCAND},
    {33, ZOE_BAD_ENV},         {34, ZOE_NO_FILE},           {35, ZOE_HOST_PERM},
    {37, ZOE_UNRESOLVABLE_HOST}, {38, ZOE_RES_NOT_CONSUMABLE}, {39, ZOE_HOST_EXITING},
    {40, ZOE_LIVECONF_PERSIST}, {41, ZOE_LIVECONF_FAIL},    {44, ZOE_CONTAINER_REMOVE},
    {45, ZOE_HOST_REGISTERED}, {46, ZOE_HOST_REGISTER_FAIL}, {47, ZOE_NO_SPACE},
    {48, ZOE_NO_GPU_TOPOLOGY}, {50, ZOE_CPU_BINDING},
};

// Codes above every base error: a status the table does not know.
#define VORN_UNKNOWN_STATUS_BASE 10000

static bool talks(void)
{
    return (logclass & (LC_TRACE | LC_COMM)) != 0;
}

static bool tcpForced(void)
{
    return paramIsYes_(GP_ZOR_CALL_VORN_WITH_TCP);
}

static const char *paramOrNull(int row)
{
    const char *v = genParams_[row].paramValue;
    return v != NULL && *v != '\0' ? v : NULL;
}

int err_return_(int status)
{
    for (const struct statusErr &e : statusTable)
        if (e.status == status) {
            zoerrno = e.err;
            return -1;
        }
    zoerrno = VORN_UNKNOWN_STATUS_BASE + status;
    return -1;
}

int getMyAddressFamily(void)
{
    bool v4 = ipv4enabled() != 0;
    bool v6 = ipv6enabled() > 0;
    alignActivePair_(GP_ZOR_DUALSTACK_PREFER_IPV6, GP_VOQ_DUALSTACK_PREFER_IPV6);
    if (v4 && v6)
        return paramIsYes_(GP_ZOR_DUALSTACK_PREFER_IPV6) ? AF_INET6 : AF_INET;
    if (v4)
        return AF_INET;
    if (v6)
        return AF_INET6;
    return -1;
}

// The configured daemon port in network order, 0 when none is configured,
// or -1 with zoerrno 26 for a number whose low 16 bits are zero.
static int configuredPort(void)
{
    alignActivePair_(GP_ZOR_VORN_PORT, GP_VOQ_VORN_PORT);
    alignActivePair_(GP_ZOR_VORN_DEBUG, GP_VOQ_VORN_DEBUG);
    const char *port = paramOrNull(GP_ZOR_VORN_PORT);
    if (port == NULL && paramOrNull(GP_ZOR_VORN_DEBUG) == NULL)
        return 0;
    if (port == NULL)
        return htons(VORN_DEBUG_PORT);
    unsigned short p = (unsigned short)strtol(port, NULL, 10);
    if (p == 0) {
        zoerrno = ZOE_VORN_NOT_REG;
        return -1;
    }
    return htons(p);
}

static int daemonPort(const char *proto)
{
    alignActivePair_(GP_ZOR_VORN_PORT, GP_VOQ_VORN_PORT);
    if (paramOrNull(GP_ZOR_VORN_PORT) == NULL && initenv_(NULL, NULL) < 0)
        return -1;
    int port = configuredPort();
    if (port != 0)
        return port;
    struct servent *sv = getservbyname("vorn", proto);
    if (sv == NULL) {
        zoerrno = ZOE_VORN_NOT_REG;
        return -1;
    }
    return sv->s_port;
}

unsigned short get_vorn_port(void)
{
    int port = daemonPort("tcp");
    return port < 0 ? VORN_BAD_PORT : (unsigned short)port;
}

static void setLoopback(struct sockaddr_storage *ss, int port)
{
    memset(ss, 0, sizeof(*ss));
    ss->ss_family = (sa_family_t)addrFamily;
    sockaddr_setaddrspecial((struct sockaddr *)ss, SOCKADDR_LOOPBACK);
    sockaddr_setport((struct sockaddr *)ss, port);
}

int initVornSock_(void)
{
    int port = daemonPort("udp");
    if (port < 0)
        return -1;
    addrFamily = getMyAddressFamily();
    if (addrFamily < 0)
        return -1;
    memset(&sockIds_[VORN_TCP], 0, sizeof(sockIds_[VORN_TCP]));
    sockIds_[VORN_TCP].ss_family = (sa_family_t)addrFamily;
    for (int i = VORN_PRIMARY; i <= VORN_UNBOUND; i++)
        setLoopback(&sockIds_[i], port);
    for (int &c : vornchans_)
        c = -1;
    return 0;
}

static int secondsParam(int row, int fallback)
{
    const char *v = paramOrNull(row);
    if (v == NULL)
        return fallback;
    char *end;
    long n = strtol(v, &end, 10);
    return (*end != '\0' || n <= 0 || n > INT32_MAX / 1000) ? fallback : (int)n;
}

int getRetryNum(void)
{
    static int tries = 0;
    if (tries > 0)
        return tries;
    tries = 1;
    const char *v = genParams_[GP_ZOR_VORN_API_NTRIES].paramValue;
    if (v != NULL) {
        bool digits = *v != '\0' && strspn(v, "0123456789") == strlen(v);
        long n = digits && strlen(v) <= 6 ? strtol(v, NULL, 10) : 0;
        if (n > 0 && n <= VORN_MAX_TRIES)
            tries = (int)n;
        else
            zo_syslog(LOG_ERR,
                      "%s: The value you set for ZOR_VORN_API_NTRIES <%s> is not valid. Valid values are "
                      "between 1 and 65535. The default value of 1 is being applied instead",
                      "getRetryNum", v);
    }
    if (talks())
        zo_syslog(LOG_DEBUG, "ZOR_VORN_API_NTRIES is %d", tries);
    return tries;
}

void resetVornChans_(void)
{
    for (int &c : vornchans_)
        c = -1;
}

static void closeSlot(int slot)
{
    if (vornchans_[slot] >= 0)
        chanClose_(vornchans_[slot]);
    vornchans_[slot] = -1;
}

void zo_callVornUdpOptimize(int on)
{
    udpOptimize = on;
}

int zo_isCallVornUdpOptimize(void)
{
    return udpOptimize;
}

void callVornUdpEnforceMulticast_(int on)
{
    enforceMulticast = on;
}

int isCallVornUdpEnforceMulticast_(void)
{
    return enforceMulticast;
}

void zo_setgpuoption(int on)
{
    requestnogpu = on;
}

void setVornMode(int mode)
{
    isvornmode = mode;
}

int hostNeedRefresh(const char *host)
{
    if (host == NULL)
        return 1;
    return refreshedNames.insert(host).second ? 1 : 0;
}

char *getIpAddrString(const struct sockaddr *addr)
{
    static char text[256];
    text[0] = '\0';
    if (addr == NULL || sockaddr_ntop_address(addr, text, (int)sizeof(text), 1) == NULL)
        text[0] = '\0';
    return text;
}

// ---- Hosts and addresses ---------------------------------------------------

// The first address of a resolved host, its port left as given.
static int resolveInto(const char *name, bool refresh, struct sockaddr_storage *out)
{
    struct addrinfo *ai = refresh ? ns_refreshEntryByName_(name) : ns_getAddrinfoByName_(name);
    if (ai == NULL || ai->ai_addr == NULL) {
        if (ai != NULL)
            ns_freeaddrinfo(ai);
        return -1;
    }
    memset(out, 0, sizeof(*out));
    memcpy(out, ai->ai_addr, (size_t)sockaddr_size(ai->ai_addr));
    ns_freeaddrinfo(ai);
    return 0;
}

// Takes the address of `from` into the slot and keeps the slot's port.
static void takeReplyAddress(int slot, const struct sockaddr_storage *from)
{
    int port = sockaddr_getport((struct sockaddr *)&sockIds_[slot]);
    sockIds_[slot] = *from;
    sockaddr_setport((struct sockaddr *)&sockIds_[slot], port);
}

static bool sameAddress(const struct sockaddr_storage *a, const struct sockaddr_storage *b)
{
    return sockaddr_cmpaddr((const struct sockaddr *)a, (const struct sockaddr *)b) == 0;
}

static bool sameEndpoint(const struct sockaddr_storage *a, const struct sockaddr_storage *b)
{
    const struct sockaddr *pa = (const struct sockaddr *)a, *pb = (const struct sockaddr *)b;
    struct sockaddr_storage ma, mb;
    // An IPv6 socket reports IPv4 peers in the mapped form.
    if (pa->sa_family != pb->sa_family) {
        if (pa->sa_family == AF_INET && convertToIPv4MappedIPv6_r(pa, (struct sockaddr *)&ma) == 0)
            pa = (struct sockaddr *)&ma;
        if (pb->sa_family == AF_INET && convertToIPv4MappedIPv6_r(pb, (struct sockaddr *)&mb) == 0)
            pb = (struct sockaddr *)&mb;
    }
    return sockaddr_cmpaddr(pa, pb) == 0 && sockaddr_getport(pa) == sockaddr_getport(pb);
}

// The port written after a colon in a host name, in network order, or -1.
static int nameColonPort(const char *name)
{
    const char *colon = strchr(name, ':');
    if (colon == NULL || colon[1] == '\0')
        return -1;
    char *end;
    long p = strtol(colon + 1, &end, 10);
    if (*end != '\0' || p <= 0 || p > 65535)
        return -1;
    return htons((unsigned short)p);
}

// The part of a name before its first colon, at most 255 characters.
static std::string hostPart(const char *name)
{
    std::string s(name);
    size_t colon = s.find(':');
    if (colon != std::string::npos)
        s.resize(colon);
    if (s.size() > ZO_HOST_NAME_LEN - 1)
        s.resize(ZO_HOST_NAME_LEN - 1);
    return s;
}

// A redirection may name only a host of the configuration.
static bool isConfiguredServer(const char *name)
{
    const int rows[] = {GP_ZOR_MASTER_LIST, GP_VOQ_MASTER_LIST, GP_ZOR_SERVER_HOSTS};
    for (int row : rows) {
        const char *list = paramOrNull(row);
        if (list == NULL)
            continue;
        std::string copy(list);
        char *cursor = copy.data();
        for (char *w; (w = getNextWord_(&cursor)) != NULL;)
            if (equalHost_(w, name))
                return true;
    }
    return false;
}

// The master record and its resolved address become the transport's: the
// MASTER slot keeps its port, the TCP slot takes the record's.
static void adoptMaster(const struct masterInfo *info, const struct sockaddr_storage *addr)
{
    if (info != &masterInfo_)
        masterInfo_ = *info;
    takeReplyAddress(VORN_MASTER, addr);
    sockIds_[VORN_TCP] = *addr;
    sockaddr_setport((struct sockaddr *)&sockIds_[VORN_TCP], info->portno);
    masterknown_ = 1;
}

int applyMasterInfo_(const struct masterInfo *info)
{
    struct sockaddr_storage addr;
    if (resolveInto(info->hostName, false, &addr) < 0)
        return -1;
    if (!sameAddress(&addr, &sockIds_[VORN_MASTER])) {
        closeSlot(VORN_MASTER);
        closeSlot(VORN_TCP);
    }
    adoptMaster(info, &addr);
    return 0;
}

// ---- Datagrams -------------------------------------------------------------

int createVornSock_(const struct sockaddr *addr)
{
    if (addrFamily < 0)
        return -1;
    int family = addr != NULL ? addr->sa_family : addrFamily;
    int chan = chanClientSocketExt_(family, SOCK_DGRAM, 0, geteuid() == 0 ? CHAN_OPT_PRIVPORT : 0);
    if (chan < 0)
        return -1;
    if (addr != NULL && chanConnectExt_(chan, addr, -1, 0) < 0) {
        chanClose_(chan);
        return -1;
    }
    return chan;
}

static int openSlot(int slot)
{
    if (vornchans_[slot] >= 0)
        return 0;
    int family = sockIds_[slot].ss_family;
    vornchans_[slot] = chanClientSocketExt_(family, SOCK_DGRAM, 0, geteuid() == 0 ? CHAN_OPT_PRIVPORT : 0);
    if (vornchans_[slot] < 0)
        return -1;
    if (slot == VORN_MASTER && talks())
        zo_syslog(LOG_DEBUG1, "%s: vornchans_[MASTER] created", "callVornUdp_");
    return 0;
}

static int sendToSlot(int slot, const char *buf, int len)
{
    if (chanSendDgramExt_(vornchans_[slot], buf, len, (struct sockaddr *)&sockIds_[slot]) < 0)
        return -1;
    askedAddrs.push_back(sockIds_[slot]);
    return 0;
}

static bool wasAsked(const struct sockaddr_storage *from)
{
    for (const struct sockaddr_storage &a : askedAddrs)
        if (sameEndpoint(&a, from))
            return true;
    return false;
}

static int receiveDgram(int chan, char *buf, int len, struct sockaddr_storage *from)
{
    memset(from, 0, sizeof(*from));
    return chanRcvDgramExt_(chan, buf, len, (struct sockaddr *)from, recvtimeout_ * 1000);
}

int rcvreply_(int chan, char *buf, int len, int)
{
    struct sockaddr_storage from;
    return receiveDgram(chan, buf, len, &from);
}

static int decodeHeader(char *buf, int len, ZORHeader *hdr)
{
    XDR xdrs;
    xdrmem_create(&xdrs, buf, (u_int)len, XDR_DECODE);
    bool_t ok = xdr_ZORHeader(&xdrs, hdr);
    xdr_destroy(&xdrs);
    if (!ok) {
        zoerrno = ZOE_BAD_XDR;
        return -1;
    }
    return 0;
}

// A master record from a reply body of len bytes; 0, or -1 with zoerrno 1.
static int decodeMaster(char *body, int len, const ZORHeader *replyHdr, struct masterInfo *info)
{
    memset(info, 0, sizeof(*info));
    if (body == NULL || len < 0) {
        zoerrno = ZOE_BAD_XDR;
        return -1;
    }
    ZORHeader hdr = *replyHdr;
    XDR xdrs;
    xdrmem_create(&xdrs, body, (u_int)len, XDR_DECODE);
    bool_t ok = xdr_masterInfo(&xdrs, info, &hdr);
    xdr_destroy(&xdrs);
    if (!ok) {
        zoerrno = ZOE_BAD_XDR;
        return -1;
    }
    return 0;
}

static bool readable(int chan, int ms)
{
    struct timeval tv = {ms / 1000, (ms % 1000) * 1000};
    return rd_select_(chanSock_(chan), &tv) > 0;
}

static const char *candidateList(void)
{
    const char *servers = paramOrNull(GP_ZOR_SERVER_HOSTS);
    return servers != NULL ? servers : vornMasterList;
}

static void buildMasterList(void)
{
    alignActivePair_(GP_ZOR_MASTER_LIST, GP_VOQ_MASTER_LIST);
    if (vornMasterListBuilt)
        return;
    const char *list = paramOrNull(GP_ZOR_MASTER_LIST);
    if (list == NULL)
        return;
    vornMasterListBuilt = 1;
    std::string copy(list);
    char *cursor = copy.data();
    char *w = getNextWord_(&cursor);
    std::string first = w != NULL ? w : "";
    std::string rest;
    while ((w = getNextWord_(&cursor)) != NULL)
        rest += std::string(w) + " ";
    rest += first;
    vornMasterList = putstr_(rest.c_str());
    if (vornMasterList == NULL)
        vornMasterList = putstr_(list);
}

// Outcome of waiting for the reply of the UDP exchange.
enum { RCV_REPLY, RCV_REDIRECT, RCV_FAIL, RCV_TIMEOUT };

// Reads datagrams on the channel until one with the request's sequence
// number from an asked address: RCV_REPLY (0 statuses and others),
// RCV_REDIRECT (a master record was taken), RCV_FAIL or RCV_TIMEOUT.
static int awaitReply(int chan, char *rbuf, int rlen, ZORHeader *reqHdr, int *result)
{
    for (;;) {
        struct sockaddr_storage from;
        memset(rbuf, 0, (size_t)rlen);
        if (receiveDgram(chan, rbuf, rlen, &from) < 0)
            return RCV_TIMEOUT;
        if (!wasAsked(&from)) {
            if (talks())
                zo_syslog(LOG_DEBUG, "%s: reply from <%s> was not asked; ignored", "callVornUdp_",
                          getIpAddrString((struct sockaddr *)&from));
            continue;
        }
        ZORHeader hdr;
        if (decodeHeader(rbuf, rlen, &hdr) < 0) {
            *result = -1;
            return RCV_FAIL;
        }
        if (hdr.refcode != reqHdr->refcode)
            continue;
        if (hdr.opcode == VORNE_NO_MASTER) {
            zoerrno = ZOE_MASTR_UNKNW;
            *result = -1;
            return RCV_FAIL;
        }
        if (hdr.opcode == VORNE_CONF_NOTREADY) {
            zoerrno = ZOE_VORNCONF_NOTREADY;
            *result = -1;
            return RCV_FAIL;
        }
        if (hdr.opcode != VORNE_WRONG_MASTER) {
            *result = 0;
            return RCV_REPLY;
        }
        struct masterInfo info;
        int hlen = getZorHeaderLen();
        if (decodeMaster(rbuf + hlen, rlen - hlen, &hdr, &info) < 0) {
            *result = -1;
            return RCV_FAIL;
        }
        if (!isConfiguredServer(info.hostName)) {
            if (talks())
                zo_syslog(LOG_DEBUG, "%s: redirection to <%s>, not a configured server, ignored",
                          "callVornUdp_", info.hostName);
            continue;
        }
        masterInfo_ = info;
        return RCV_REDIRECT;
    }
}

int callVornUdp_(char *sbuf, char *rbuf, int len, int rlen, ZORHeader *reqHdr, const char *host, int options)
{
    static const char fname[] = "callVornUdp_";
    if (udpDepth == 0)
        askedAddrs.clear();
    struct depthGuard {
        depthGuard() { udpDepth++; }
        ~depthGuard() { udpDepth--; }
    } guard;

    free(udpKeptName);
    udpKeptName = NULL;
    buildMasterList();
    const char *candidates = candidateList();

    int slot;
    bool fallback = false, reresolve = false, resentAfterSendErr = false;
    bool multicast = false;
    std::string resolveName;
    std::string cands;
    char *cursor = NULL;
    bool sentToCandidate = false;

    if ((options & VORN_CALL_LOCAL) && candidates == NULL) {
        slot = VORN_PRIMARY;
        if (host != NULL && (virtualCluster || getenv("VIRTUAL_HOSTNAME") != NULL)) {
            int port = nameColonPort(host);
            if (port > 0)
                sockaddr_setport((struct sockaddr *)&sockIds_[VORN_PRIMARY], port);
        }
        if (logclass & LC_COMM)
            zo_syslog(LOG_DEBUG1, "%s: Calling vorn using PRIMARY socket, reqCode <%d>", fname, reqHdr->opcode);
    } else if (host == NULL) {
        if ((vornchans_[VORN_MASTER] < 0 || enforceMulticast) && candidates != NULL) {
            multicast = true;
            slot = VORN_UNBOUND;
        } else {
            slot = VORN_MASTER;
            if (logclass & LC_COMM)
                zo_syslog(LOG_DEBUG1, "%s: Calling master vorn, reqCode <%d>", fname, reqHdr->opcode);
        }
    } else {
        struct sockaddr_storage addr;
        std::string lookup = virtualCluster ? hostPart(host) : std::string(host);
        if (resolveInto(lookup.c_str(), false, &addr) < 0 &&
            (lookup = hostPart(host), resolveInto(lookup.c_str(), false, &addr) < 0)) {
            zoerrno = ZOE_BAD_HOSTNAME;
            return -1;
        }
        if (!virtualCluster)
            udpKeptName = putstr_(lookup.c_str());
        if (options & VORN_CALL_PRIMARY) {
            slot = VORN_PRIMARY;
            if (!sameAddress(&addr, &sockIds_[VORN_PRIMARY]))
                closeSlot(VORN_PRIMARY);
            if (logclass & LC_XDR)
                zo_syslog(LOG_DEBUG1, " %s: Calling vorn on host <%s> using PRIMARY socket, reqCode <%d>", fname,
                          host, reqHdr->opcode);
        } else {
            slot = VORN_UNBOUND;
            if (logclass & LC_COMM)
                zo_syslog(LOG_DEBUG1, "%s: Calling vorn on host <%s> using UNBOUND socket, reqCode <%d>", fname,
                          host, reqHdr->opcode);
        }
        takeReplyAddress(slot, &addr);
        int port = nameColonPort(host);
        if (port > 0)
            sockaddr_setport((struct sockaddr *)&sockIds_[slot], port);
    }

    if (multicast) {
        if (logclass & LC_COMM)
            zo_syslog(LOG_DEBUG1, "%s: Multicasting, calling vorn on localhost, reqCode <%d>", fname,
                      reqHdr->opcode);
        const char *me = zo_getmyhostname2();
        if (me == NULL)
            return -1;
        std::string local(me);
        if (callVornUdp_(sbuf, NULL, len, 0, reqHdr, local.c_str(), VORN_CALL_NOREPLY) < 0)
            return -1;
        cands = candidates;
        cursor = cands.data();
        bool arrived = readable(vornchans_[VORN_UNBOUND], VORN_MULTICAST_WAIT_MS);
        while (!arrived) {
            flagFloatClient = 1;
            char *w = getNextWord_(&cursor);
            if (w == NULL)
                break;
            if (logclass & LC_COMM)
                zo_syslog(LOG_DEBUG1, "%s: Multicasting, calling vorn on host <%s>, reqCode <%d>", fname, w,
                          reqHdr->opcode);
            std::string name(w);
            if (callVornUdp_(sbuf, NULL, len, 0, reqHdr, name.c_str(), VORN_CALL_NOREPLY) < 0) {
                if (logclass & LC_COMM)
                    logUdpFailed(fname, name.c_str());
            } else {
                sentToCandidate = true;
            }
            arrived = readable(vornchans_[VORN_UNBOUND], VORN_MULTICAST_WAIT_MS);
        }
        fallback = true;
        goto receive;
    }

send:
    {
        const char *name = udpKeptName != NULL ? udpKeptName : host;
        if (reresolve && name != NULL) {
            struct sockaddr_storage addr;
            std::string lookup = hostPart(name);
            if (resolveInto(lookup.c_str(), hostNeedRefresh(lookup.c_str()) == 1, &addr) == 0)
                takeReplyAddress(slot, &addr);
        }
        if (openSlot(slot) < 0)
            return -1;
        if (sendToSlot(slot, sbuf, len) < 0) {
            if (!fallback && !reresolve && name != NULL && udpResolvedNames.insert(name).second) {
                resolveName = name;
                closeSlot(slot);
                reresolve = true;
                goto send;
            }
            if (zoerrno == ZOE_MSG_SYS && !resentAfterSendErr) {
                resentAfterSendErr = true;
                closeSlot(slot);
                goto send;
            }
            return -1;
        }
    }
    if (options & VORN_CALL_NOREPLY)
        return 0;

receive:
    for (;;) {
        int result = -1;
        int got = awaitReply(vornchans_[slot], rbuf, rlen, reqHdr, &result);
        if (got == RCV_REPLY || got == RCV_FAIL)
            return result;
        if (got == RCV_REDIRECT) {
            struct sockaddr_storage addr;
            if (resolveInto(masterInfo_.hostName, false, &addr) < 0) {
                zoerrno = ZOE_MASTR_UNKNW;
                return -1;
            }
            if (vornchans_[VORN_MASTER] >= 0 && sameAddress(&addr, &sockIds_[VORN_MASTER])) {
                zoerrno = ZOE_TIME_OUT;
                return -1;
            }
            if (talks())
                zo_syslog(LOG_DEBUG, "%s: got reply VORNE_WRONG_MASTER and tried to contact to new master <%s>",
                          fname, masterInfo_.hostName);
            adoptMaster(&masterInfo_, &addr);
            closeSlot(VORN_MASTER);
            closeSlot(VORN_TCP);
            slot = VORN_MASTER;
            free(udpKeptName);
            udpKeptName = NULL;
            host = NULL;
            goto send;
        }
        // Time-out or receive error.
        int err = zoerrno;
        const char *name = udpKeptName != NULL ? udpKeptName : host;
        if (!fallback && !reresolve && name != NULL && udpResolvedNames.insert(name).second) {
            resolveName = name;
            closeSlot(slot);
            reresolve = true;
            goto send;
        }
        if (err != ZOE_TIME_OUT)
            return -1;
        if (host != NULL)
            return -1;
        if (multicast && sentToCandidate && slot == VORN_UNBOUND && readable(vornchans_[slot], 0))
            return -1;
        if (slot == VORN_PRIMARY && fallback) {
            zoerrno = ZOE_VORN_DOWN;
            return -1;
        }
        slot = VORN_PRIMARY;
        fallback = true;
        goto send;
    }
}

int callVornServerHosts(char *sbuf, char *rbuf, int len, int rlen, ZORHeader *reqHdr, int)
{
    static const char fname[] = "callVornServerHosts";
    if (talks())
        zo_syslog(LOG_DEBUG, "%s: Entering ...", fname);
    const char *servers = paramOrNull(GP_ZOR_SERVER_HOSTS);
    if (servers == NULL)
        return -1;
    if (vornchans_[VORN_UNBOUND] < 0 && (vornchans_[VORN_UNBOUND] = createVornSock_(NULL)) < 0)
        return -1;
    askedAddrs.clear();
    udpDepth++;
    std::string copy(servers);
    char *cursor = copy.data();
    int rc = -1;
    for (char *w; (w = getNextWord_(&cursor)) != NULL;) {
        std::string name(w);
        if (callVornUdp_(sbuf, NULL, len, 0, reqHdr, name.c_str(), VORN_CALL_NOREPLY) < 0) {
            if (logclass & LC_COMM)
                logUdpFailed(fname, name.c_str());
            continue;
        }
        bool next = false;
        while (!next) {
            if (!readable(vornchans_[VORN_UNBOUND], VORN_SERVER_WAIT_MS)) {
                if (talks())
                    zo_syslog(LOG_DEBUG, "%s: timeout ...", fname);
                break;
            }
            struct sockaddr_storage from;
            memset(rbuf, 0, (size_t)rlen);
            if (receiveDgram(vornchans_[VORN_UNBOUND], rbuf, rlen, &from) < 0)
                goto done;
            if (!wasAsked(&from))
                continue;
            ZORHeader hdr;
            if (decodeHeader(rbuf, rlen, &hdr) < 0)
                goto done;
            if (hdr.refcode != reqHdr->refcode)
                continue;
            switch (hdr.opcode) {
            case VORNE_WRONG_MASTER:
                zoerrno = ZOE_MASTR_UNKNW;
                goto done;
            case VORNE_NO_MASTER:
                zoerrno = ZOE_MASTR_UNKNW;
                next = true;
                break;
            case VORNE_CONF_NOTREADY:
                zoerrno = ZOE_VORNCONF_NOTREADY;
                next = true;
                break;
            default:
                rc = 0;
                goto done;
            }
        }
    }
    if (talks())
        zo_syslog(LOG_DEBUG, "%s: Communication with all servers defined in ZOR_SERVER_HOSTS (%s) timed out", fname,
                  servers);
done:
    udpDepth--;
    return rc;
}

// ---- Streams ---------------------------------------------------------------

static void noteRefused(void)
{
    zoerrno = ZOE_VORN_DOWN;
    if (!getIsMasterCandidate_())
        masterVornDown = 1;
}

static int connectSlot(int *errOut)
{
    *errOut = 0;
    if (vornchans_[VORN_TCP] >= 0)
        return 0;
    vornchans_[VORN_TCP] = chanClientSocketExt_(sockIds_[VORN_TCP].ss_family, SOCK_STREAM, 0, 0);
    if (vornchans_[VORN_TCP] < 0)
        return -1;
    errno = 0;
    if (chanConnectExt_(vornchans_[VORN_TCP], (struct sockaddr *)&sockIds_[VORN_TCP], conntimeout_ * 1000, 0) < 0) {
        *errOut = errno != 0 ? errno : ECONNREFUSED;
        return -1;
    }
    return 0;
}

static bool differs(const char *a, const char *b)
{
    return a == NULL || b == NULL || strcmp(a, b) != 0;
}

static void setHeap(char **slot, const char *value)
{
    free(*slot);
    *slot = value != NULL ? putstr_(value) : NULL;
}

static void forgetTcpTarget(void)
{
    int family = sockIds_[VORN_TCP].ss_family;
    memset(&sockIds_[VORN_TCP], 0, sizeof(sockIds_[VORN_TCP]));
    sockIds_[VORN_TCP].ss_family = (sa_family_t)family;
}

static bool tcpTargetKnown(void)
{
    return !sockaddr_isaddrspecial((struct sockaddr *)&sockIds_[VORN_TCP], SOCKADDR_WILDCARD);
}

// One exchange of a header-only master request on the open TCP channel.
static int askMasterOverTcp(const char *candidate)
{
    ZORHeader hdr;
    initZORHeader_(&hdr);
    hdr.opcode = VORN_GET_MASTINFO;
    hdr.refcode = (uint16_t)getRefNum_();
    hdr.version = ZOR_HEADER_VERSION;
    char sbuf[ZOR_STRICT_HEADER_LEN];
    XDR xdrs;
    xdrmem_create(&xdrs, sbuf, sizeof(sbuf), XDR_ENCODE);
    bool_t ok = xdr_encodeMsg(&xdrs, NULL, &hdr, NULL, 0, NULL);
    int slen = (int)XDR_GETPOS(&xdrs);
    xdr_destroy(&xdrs);
    if (!ok) {
        zoerrno = ZOE_BAD_XDR;
        return -1;
    }
    chanBuf req, rep;
    memset(&req, 0, sizeof(req));
    memset(&rep, 0, sizeof(rep));
    req.data = sbuf;
    req.len = slen;
    ZORHeader rhdr;
    if (chanRpc_(vornchans_[VORN_TCP], &req, &rep, &rhdr, recvtimeout_ * 1000) < 0)
        return -2;
    if (rhdr.opcode == VORNE_NO_MASTER) {
        free(rep.data);
        zoerrno = ZOE_MASTR_UNKNW;
        return -1;
    }
    struct masterInfo info;
    int rc = decodeMaster(rep.data, rep.len, &rhdr, &info);
    free(rep.data);
    if (rc < 0)
        return -1;
    struct sockaddr_storage addr;
    if (resolveInto(info.hostName, false, &addr) < 0) {
        zoerrno = ZOE_MASTR_UNKNW;
        return -1;
    }
    adoptMaster(&info, &addr);
    setHeap(&cachehname, candidate);
    setHeap(&mastername, info.hostName);
    return 0;
}

static int discoverOverTcp(const char *host)
{
    static const char fname[] = "callVornTcp_";
    std::vector<std::string> cands;
    if (host != NULL) {
        cands.push_back(host);
    } else {
        const char *me = zo_getmyhostname2();
        if (me != NULL)
            cands.push_back(me);
        buildMasterList();
        const char *list = paramOrNull(GP_ZOR_SERVER_HOSTS) != NULL ? paramOrNull(GP_ZOR_SERVER_HOSTS) : vornMasterList;
        if (list != NULL) {
            std::string copy(list);
            char *cursor = copy.data();
            for (char *w; (w = getNextWord_(&cursor)) != NULL;)
                cands.push_back(w);
        }
    }
    for (const std::string &cand : cands) {
        if (talks())
            zo_syslog(LOG_DEBUG2, "%s: Trying host (%s) use tcp", fname, cand.c_str());
        struct sockaddr_storage addr;
        std::string lookup = hostPart(cand.c_str());
        if (resolveInto(lookup.c_str(), false, &addr) < 0) {
            zoerrno = ZOE_BAD_HOSTNAME;
            return -1;
        }
        int port = nameColonPort(cand.c_str());
        sockIds_[VORN_TCP] = addr;
        sockaddr_setport((struct sockaddr *)&sockIds_[VORN_TCP],
                         port > 0 ? port : sockaddr_getport((struct sockaddr *)&sockIds_[VORN_PRIMARY]));
        int err;
        bool connected = false;
        for (int attempt = 0; attempt < 2 && !connected; attempt++) {
            if (connectSlot(&err) == 0) {
                connected = true;
                break;
            }
            if (talks())
                zo_syslog(LOG_DEBUG, "%s: == failed in connecting to vornChans_[TCP]=<%d> <%s>", fname,
                          vornchans_[VORN_TCP], getIpAddrString((struct sockaddr *)&sockIds_[VORN_TCP]));
            closeSlot(VORN_TCP);
            if (attempt == 0 && hostNeedRefresh(lookup.c_str()) == 1 &&
                resolveInto(lookup.c_str(), true, &addr) == 0)
                takeReplyAddress(VORN_TCP, &addr);
            else if (attempt == 1 && err == ECONNREFUSED)
                noteRefused();
        }
        if (!connected)
            continue;
        if (host == NULL) {
            int rc = askMasterOverTcp(cand.c_str());
            closeSlot(VORN_TCP);
            if (rc == -2)
                continue;
            if (rc < 0)
                return -1;
        } else {
            setHeap(&cachehname, host);
            closeSlot(VORN_TCP);
        }
        return 0;
    }
    return -1;
}

// A redirection over TCP: 1 to send again, -1 to fail.
static int tcpRedirect(chanBuf *rep, const ZORHeader *replyHdr, bool *secondUsed)
{
    struct masterInfo info;
    int n = rep->len < VORN_MASTER_BODY_MAX ? rep->len : VORN_MASTER_BODY_MAX;
    if (decodeMaster(rep->data, n, replyHdr, &info) < 0)
        return -1;
    if (!isConfiguredServer(info.hostName)) {
        zoerrno = ZOE_MASTR_UNKNW;
        return -1;
    }
    struct sockaddr_storage addr;
    if (resolveInto(info.hostName, false, &addr) < 0) {
        zoerrno = ZOE_MASTR_UNKNW;
        return -1;
    }
    if (sameAddress(&addr, &sockIds_[VORN_MASTER])) {
        zoerrno = ZOE_TIME_OUT;
        return -1;
    }
    adoptMaster(&info, &addr);
    closeSlot(VORN_TCP);
    closeSlot(VORN_MASTER);
    if (*secondUsed) {
        noteRefused();
        return -1;
    }
    *secondUsed = true;
    return 1;
}

int callVornTcp_(char *sbuf, char **replyBody, int len, ZORHeader *replyHdr, int options, const char *host)
{
    static const char fname[] = "callVornTcp_";
    if (talks())
        zo_syslog(LOG_DEBUG2, "%s: Entering...req_size=%d host %s", fname, len, host != NULL ? host : "NULL");
    *replyBody = NULL;

    if ((host != NULL && (differs(host, cachehname) || differs(host, mastername))) ||
        (cachehname != NULL && mastername != NULL && strcmp(cachehname, mastername) != 0)) {
        closeSlot(VORN_TCP);
        forgetTcpTarget();
    }
    if (!tcpTargetKnown()) {
        if (paramIsYes_(GP_ZOR_CALL_VORN_WITH_TCP)) {
            if (discoverOverTcp(host) < 0)
                return -1;
        } else if (zo_getmastername() == NULL) {
            return -1;
        }
    }

    bool secondUsed = false;
    for (;;) {
        int err;
        while (connectSlot(&err) < 0) {
            if (vornchans_[VORN_TCP] < 0 && err == 0)
                return -1;
            if (talks())
                zo_syslog(LOG_DEBUG, "%s: 000 failed in connecting to vornChans_[TCP]=<%d> <%s> errno <%d>", fname,
                          vornchans_[VORN_TCP], getIpAddrString((struct sockaddr *)&sockIds_[VORN_TCP]), err);
            if (err == ECONNREFUSED)
                noteRefused();
            bool retry = !secondUsed && (!(err == ECONNREFUSED || err == ENETUNREACH) ||
                                         !paramIsYes_(GP_ZOR_CALL_VORN_WITH_TCP));
            char *name = retry ? zo_getmastername() : NULL;
            if (name == NULL) {
                closeSlot(VORN_TCP);
                forgetTcpTarget();
                sockaddr_setport((struct sockaddr *)&sockIds_[VORN_TCP], 0);
                if (err != ECONNREFUSED && zoerrno == 0)
                    zoerrno = ZOE_CONN_SYS;
                if (err == ECONNREFUSED)
                    noteRefused();
                return -1;
            }
            secondUsed = true;
            struct sockaddr_storage addr;
            if (resolveInto(name, hostNeedRefresh(name) == 1, &addr) == 0)
                takeReplyAddress(VORN_TCP, &addr);
            closeSlot(VORN_TCP);
        }

        chanBuf req, rep;
        memset(&req, 0, sizeof(req));
        memset(&rep, 0, sizeof(rep));
        req.data = sbuf;
        req.len = len;
        if (chanRpc_(vornchans_[VORN_TCP], &req, &rep, replyHdr, recvtimeout_ * 1000) < 0) {
            closeSlot(VORN_TCP);
            return -1;
        }
        if (replyHdr->opcode == VORNE_WRONG_MASTER) {
            int rc = tcpRedirect(&rep, replyHdr, &secondUsed);
            free(rep.data);
            if (rc < 0)
                return -1;
            continue;
        }
        if (replyHdr->opcode == VORNE_NO_MASTER) {
            free(rep.data);
            closeSlot(VORN_TCP);
            zoerrno = ZOE_MASTR_UNKNW;
            return -1;
        }
        if (!(options & VORN_CALL_KEEPCONN))
            closeSlot(VORN_TCP);
        *replyBody = rep.data;
        return 0;
    }
}

int cmdCallVORN_(const char *host, char *request, int len, char **replyBody, ZORHeader *replyHdr)
{
    static const char fname[] = "cmdCallVORN_";
    if (logclass & LC_COMM)
        zo_syslog(LOG_DEBUG, "%s: Entering this routine ... host=<%s>", fname, host != NULL ? host : "");
    *replyBody = NULL;
    zoerrno = 0;
    unsigned short port = get_vorn_port();
    if (port == VORN_BAD_PORT)
        return -1;
    if (logclass & LC_COMM)
        zo_syslog(LOG_DEBUG, "%s: vorn_port = %d", fname, ntohs(port));
    struct sockaddr_storage addr;
    if (host == NULL || resolveInto(host, false, &addr) < 0) {
        zoerrno = ZOE_BAD_HOSTNAME;
        if (logclass & LC_TRACE)
            zo_syslog(LOG_DEBUG, "cmdCallVORN: ns_getAddrinfoByName_(%s) failed:%m", host != NULL ? host : "");
        return -1;
    }
    sockaddr_setport((struct sockaddr *)&addr, port);
    if (logclass & LC_TRACE) {
        const char *text = getIpAddrString((struct sockaddr *)&addr);
        zo_syslog(LOG_DEBUG1, "serv_connect: Server host address is <%s>, port number is <%d>",
                  *text != '\0' ? text : "<unknown>", ntohs(port));
    }
    int chan = chanClientSocketExt_(addr.ss_family, SOCK_STREAM, 0, 0);
    if (chan < 0)
        return -1;
    errno = 0;
    if (chanConnectExt_(chan, (struct sockaddr *)&addr, conntimeout_ * 1000, 0) < 0) {
        if (errno == ECONNREFUSED)
            zoerrno = ZOE_VORN_DOWN;
        chanClose_(chan);
        return -1;
    }
    chanBuf req, rep;
    memset(&req, 0, sizeof(req));
    memset(&rep, 0, sizeof(rep));
    req.data = request;
    req.len = len;
    int rc = chanRpc_(chan, &req, &rep, replyHdr, recvtimeout_ * 1000);
    chanClose_(chan);
    if (rc < 0)
        return -1;
    *replyBody = rep.data;
    return (int)replyHdr->length;
}

// ---- One call --------------------------------------------------------------

static bool_t encodeRequest(XDR *xdrs, void *request, ZORHeader *hdr, vornCodec codec)
{
    return xdr_encodeMsg(xdrs, request, hdr, codec, 0, NULL);
}

int callVornVarXdrSize_(int reqCode, void *request, vornCodec requestCodec, vornSizeFunc sizeFunc, void *reply,
                        vornCodec replyCodec, const char *host, int options, ZORHeader *replyHdr)
{
    static const char fname[] = "callVorn_";
    int slen = VORN_SEND_BUF_LEN;
    if (sizeFunc != NULL && request != NULL) {
        int est = sizeFunc(request);
        if (est >= 0 && est <= INT32_MAX - VORN_SIZE_MARGIN)
            slen = est + VORN_SIZE_MARGIN;
    }
    char *sbuf = (char *)calloc(1, (size_t)slen);
    if (sbuf == NULL) {
        zo_syslog(LOG_ERR, "%s: %s(%s) failed.", fname, "malloc", "sbuf");
        return -1;
    }
    char *rbuf = (char *)calloc(1, VORN_RECV_BUF_LEN);
    if (rbuf == NULL) {
        zo_syslog(LOG_ERR, "%s: %s(%s) failed.", fname, "malloc", "rbuf");
        free(sbuf);
        return -1;
    }
    char *body = NULL;
    int rc = -1;
    ZORHeader reqHdr, hdr;
    XDR xdrs;
    bool_t ok;

    masterVornDown = 0;
    if (!sockReady) {
        if (initVornSock_() < 0)
            goto out;
        sockReady = 1;
        conntimeout_ = secondsParam(GP_ZOR_API_CONNTIMEOUT, VORN_DEFAULT_CONNTIMEOUT);
        recvtimeout_ = secondsParam(GP_ZOR_API_RECVTIMEOUT, VORN_DEFAULT_RECVTIMEOUT);
    }

    initZORHeader_(&reqHdr);
    reqHdr.opcode = (int16_t)reqCode;
    reqHdr.refcode = (uint16_t)getRefNum_();
    reqHdr.version = ZOR_HEADER_VERSION;
    if (requestnogpu)
        reqHdr.reserved0 |= ZOR_HDR_EXT_JOBINFO_HEAD;
    xdrmem_create(&xdrs, sbuf, (u_int)slen, XDR_ENCODE);
    ok = encodeRequest(&xdrs, request, &reqHdr, requestCodec);
    {
        int len = (int)XDR_GETPOS(&xdrs);
        xdr_destroy(&xdrs);
        if (!ok) {
            zoerrno = ZOE_BAD_XDR;
            goto out;
        }
        if (tcpForced())
            options |= VORN_CALL_TCP;

        if (!(options & VORN_CALL_TCP)) {
            for (int tries = 1;; tries++) {
                rc = callVornUdp_(sbuf, rbuf, len, VORN_RECV_BUF_LEN, &reqHdr, host, options);
                if (rc < 0 && paramOrNull(GP_ZOR_SERVER_HOSTS) != NULL && reqCode != VORN_LOAD && host == NULL &&
                    (zoerrno == ZOE_MASTR_UNKNW || zoerrno == ZOE_VORNCONF_NOTREADY))
                    rc = callVornServerHosts(sbuf, rbuf, len, VORN_RECV_BUF_LEN, &reqHdr, options);
                if (rc >= 0 || tries >= getRetryNum() || InCallVorn)
                    break;
                if (talks())
                    zo_syslog(LOG_DEBUG, "ZOR daemon (VORN) not responding ... still trying");
                millisleep_(VORN_RETRY_PAUSE_MS);
            }
            if (rc < 0)
                goto out;
            if (options & VORN_CALL_NOREPLY) {
                rc = 0;
                goto out;
            }
            rc = -1;
            if (decodeHeader(rbuf, VORN_RECV_BUF_LEN, &hdr) < 0)
                goto out;
            xdrmem_create(&xdrs, rbuf + getZorHeaderLen(), (u_int)(VORN_RECV_BUF_LEN - getZorHeaderLen()),
                          XDR_DECODE);
        } else {
            InCallVorn = 1;
            for (int tries = 1;; tries++) {
                const char *target = tcpForced() ? host : NULL;
                rc = callVornTcp_(sbuf, &body, len, &hdr, options, target);
                if (rc >= 0 || tries >= getRetryNum())
                    break;
                if (talks())
                    zo_syslog(LOG_DEBUG, "ZOR daemon (VORN) not responding ... still trying");
                millisleep_(VORN_RETRY_PAUSE_MS);
            }
            InCallVorn = 0;
            if (rc < 0)
                goto out;
            rc = -1;
            if (body != NULL && hdr.length > 0)
                xdrmem_create(&xdrs, body, hdr.length, XDR_DECODE);
            else
                xdrmem_create(&xdrs, rbuf, VORN_RECV_BUF_LEN, XDR_DECODE);
        }
    }

    zor_vorn_version = hdr.version;
    if (hdr.opcode != VORN_OK) {
        xdr_destroy(&xdrs);
        err_return_(hdr.opcode);
        goto out;
    }
    if (reply != NULL && replyCodec != NULL && !replyCodec(&xdrs, reply, &hdr)) {
        xdr_destroy(&xdrs);
        zoerrno = ZOE_BAD_XDR;
        goto out;
    }
    xdr_destroy(&xdrs);
    if (replyHdr != NULL)
        *replyHdr = hdr;
    rc = 0;
out:
    free(body);
    free(sbuf);
    free(rbuf);
    return rc;
}

int callVorn_(int reqCode, void *request, vornCodec requestCodec, void *reply, vornCodec replyCodec,
              const char *host, int options, ZORHeader *replyHdr)
{
    return callVornVarXdrSize_(reqCode, request, requestCodec, NULL, reply, replyCodec, host, options, replyHdr);
}

int daemonCallVorn_(int reqCode, void *request, vornCodec requestCodec, void *reply, vornCodec replyCodec,
                    const char *host, int options, ZORHeader *replyHdr)
{
    return callVorn_(reqCode, request, requestCodec, reply, replyCodec, host, options | VORN_CALL_TCP, replyHdr);
}

int pingVorn(const char *host)
{
    ZORHeader hdr;
    memset(&hdr, 0, sizeof(hdr));
    if (callVorn_(VORN_PING, NULL, NULL, NULL, NULL, host, 0, &hdr) < 0)
        return -1;
    return hdr.opcode == VORN_OK ? 0 : -1;
}
