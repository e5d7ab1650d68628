// The load-information client's transport: one request and its reply to a
// daemon over UDP (local daemon, master, named hosts, multicast to the
// master candidates, the server hosts) or TCP to the master, with the four
// cached channel slots and what the transport remembers of the master.
#ifndef LIB_VORN_H
#define LIB_VORN_H

#include "zo.h"

#include <sys/socket.h>
#include <rpc/rpc.h>

// Request codes.
#define VORN_LOAD            2
#define VORN_LOADADJ         3
#define VORN_GET_CLUSTERNAME 4
#define VORN_GET_MASTINFO    5
#define VORN_GET_HOSTINFO    6
#define VORN_GET_CPUF        7
#define VORN_INFO            8
#define VORN_GET_CLUSINFO    9
#define VORN_PING            10
#define VORN_CHK_RESREQ      11
#define VORN_GET_CLUSTERS    12
#define VORN_GET_RESOUINFO   14
#define VORN_GET_CONF        19
#define VORN_GET_GPUTOPO     41
#define VORN_GET_BINDINFO    42
#define VORN_GET_DOCKERIMGS  44
#define VORN_GET_HOSTGPUINFO 210

// Reply statuses the transport acts on itself.
#define VORN_OK               1
#define VORNE_WRONG_MASTER    2
#define VORNE_NO_MASTER       8
#define VORNE_CONF_NOTREADY   26

// Call options.
#define VORN_CALL_NOREPLY  1
#define VORN_CALL_LOCAL    2
#define VORN_CALL_TCP      4
#define VORN_CALL_KEEPCONN 8
#define VORN_CALL_PRIMARY  16

// Channel slots.
#define VORN_PRIMARY 0
#define VORN_MASTER  1
#define VORN_UNBOUND 2
#define VORN_TCP     3
#define VORN_NCHANS  4

// Daemons older than this header version send no further strings.
#define VORN_CONF_STRINGS_VERSION 18

#define ZOR_CONF_FILE_NAME_LEN 256

struct zorConfFile {
    char confFileName[ZOR_CONF_FILE_NAME_LEN];
    char *confText;        // heap, NULL when there is none
    int textLen;
    int nStrings;          // -1 from old daemons
    char **strings;        // heap array of heap strings
};

typedef bool_t (*vornCodec)(XDR *xdrs, void *record, ZORHeader *hdr);
typedef int (*vornSizeFunc)(void *record);

extern int vornchans_[VORN_NCHANS];
extern struct sockaddr_storage sockIds_[VORN_NCHANS];
extern int conntimeout_;
extern int recvtimeout_;
extern int zor_vorn_version;
extern struct masterInfo masterInfo_;
extern int masterknown_;

int callVornVarXdrSize_(int reqCode, void *request, vornCodec requestCodec, vornSizeFunc sizeFunc,
                        void *reply, vornCodec replyCodec, const char *host, int options,
                        ZORHeader *replyHdr);
int callVorn_(int reqCode, void *request, vornCodec requestCodec, void *reply,
              vornCodec replyCodec, const char *host, int options, ZORHeader *replyHdr);
int daemonCallVorn_(int reqCode, void *request, vornCodec requestCodec, void *reply,
                    vornCodec replyCodec, const char *host, int options, ZORHeader *replyHdr);
int cmdCallVORN_(const char *host, char *request, int len, char **replyBody, ZORHeader *replyHdr);
int callVornUdp_(char *sbuf, char *rbuf, int len, int rlen, ZORHeader *reqHdr, const char *host,
                 int options);
int callVornServerHosts(char *sbuf, char *rbuf, int len, int rlen, ZORHeader *reqHdr, int options);
int callVornTcp_(char *sbuf, char **replyBody, int len, ZORHeader *replyHdr, int options,
                 const char *host);
int rcvreply_(int chan, char *buf, int len, int flag);
int createVornSock_(const struct sockaddr *addr);
int initVornSock_(void);
int getRetryNum(void);
int err_return_(int status);

void zo_callVornUdpOptimize(int on);
int zo_isCallVornUdpOptimize(void);
void callVornUdpEnforceMulticast_(int on);
int isCallVornUdpEnforceMulticast_(void);
void zo_setgpuoption(int on);
void setVornMode(int mode);
int getMyAddressFamily(void);
unsigned short get_vorn_port(void);
int hostNeedRefresh(const char *host);
char *getIpAddrString(const struct sockaddr *addr);

// Applies a master record: its host resolved, the MASTER slot takes the
// address (its own port kept), the TCP slot the address and the record's
// port; open channels to another address are closed. 0, or -1 when the
// host does not resolve.
int applyMasterInfo_(const struct masterInfo *info);

bool_t xdr_zorConfFile(XDR *xdrs, void *record, ZORHeader *hdr);

#endif
