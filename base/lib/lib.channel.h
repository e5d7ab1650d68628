// Channels of the messaging layer: the process-wide table of sockets that
// callers address by channel number, the send and receive queues of queued
// channels, synchronous I/O and the request/reply exchange, the opens of
// client, server and accepted sockets, datagrams and the multiplexers.
#ifndef LIB_CHANNEL_H
#define LIB_CHANNEL_H

#include <poll.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <rpc/rpc.h>

#include "zo.h"

// Channel types.
#define CHAN_TYPE_DGRAM  0
#define CHAN_TYPE_STREAM 1
#define CHAN_TYPE_SERVER 3

// Channel states.
#define CH_FREE       0
#define CH_OPEN       1
#define CH_CONNECTING 2
#define CH_CONNECTED  3
#define CH_LISTENING  4
#define CH_INACTIVE   5

// Channel error numbers in cherrno.
#define CHERR_NOTREADY 2
#define CHERR_SYSCALL  3
#define CHERR_BADPEER  4
#define CHERR_NOCHAN   5
#define CHERR_NOMEM    6
#define CHERR_BADINDEX 8
#define CHERR_BADSOCK  9
#define CHERR_NOMSG    10

// Causes of an exception mark in chanerr.
#define CHANERR_WRITE  2
#define CHANERR_BADHDR 7
#define CHANERR_READ   11
#define CHANERR_NOMEM  23

// Readiness bits of revents2.
#define CHAN_REV_READ   1
#define CHAN_REV_WRITE  4
#define CHAN_REV_EXCEPT 8

// Bits of flag.
#define CHAN_FLAG_IPV6_DGRAM 1
#define CHAN_FLAG_BORROWED   2

// Modes of chanSetMode_.
#define CHAN_MODE_BLOCK    1
#define CHAN_MODE_NONBLOCK 2

// Options of the opens.
#define CHAN_OPT_PRIVPORT  0x01
#define CHAN_OPT_NOQUEUE   0x04
#define CHAN_OPT_NONBLOCK  0x10
#define CHAN_OPT_REUSEADDR 0x40

// Tail buffers of a send queue grow by merging up to this many bytes.
#define CHAN_MERGE_LIMIT 0x200000

typedef struct chanBuf {
    struct chanBuf *forw;
    struct chanBuf *back;
    char *data;
    int pos;
    int len;
    int stashed;
} chanBuf;

typedef struct chanData {
    int handle;
    int type;
    int state;
    int prestate;
    int chanerr;
    chanBuf *send;
    chanBuf *recv;
    int revents2;
    int flag;
} chanData;

typedef struct chanFdSets {
    fd_set rmask;
    fd_set wmask;
    fd_set emask;
} chanFdSets;

extern chanData *channels;
extern int chanMaxSize;
extern int chanAllocSize;
extern int chanIndex;
extern int *fds;
extern int acceptdup;
extern int cherrno;

// Table.
int chanInit_(void);
int chanRealloc_(void);
int getChanMaxSize_(void);
int chanIndex_(void);
int chanData_(chanData **table);
int chanSock_(int chan);
int chanClose_(int chan);
int chanClose2_(int *chanp);
void chanCloseAll_(void);
void chanCloseAllBut_(int keep);
int checkChan_(int chan);
int chanSetMode_(int chan, int mode);

// Buffers and queues.
chanBuf *newBuf(void);
int chanAllocBuf_(chanBuf **bufp, int size);
int chanFreeBuf_(chanBuf *buf);
int chanFreeStashedBuf_(chanBuf *buf);
int chanQueueOk_(int chan);
int chanEnqueue_(int chan, chanBuf *buf);
int chanEnqueue2_(int chan, chanBuf *buf);
int chanEnqueue3_(int chan, chanBuf *buf, int force);
int chanDequeue_(int chan, chanBuf **bufp);
void enqueueTail_(chanBuf *buf, chanBuf *head);
void dequeue_(chanBuf *buf);

// Diagnostics.
void printChanData(const char *caller, int level, int chan);
void printChanBuff(int level, chanBuf *head, const char *name);
void dump_channel(int chan, int level, const char *caller);
void dump_channel_backlog(int chan, int level, const char *caller);
void dump_buffer(chanBuf *buf, int level);

// Reads, writes and the exchange.
int chanRead_(int chan, void *buf, int n);
// From now until the channel closes, its reads go through a buffer that
// takes whatever the socket holds: for a stream of many small replies.
// A reader asks again before each record: the channel that got or kept its
// buffer last (-1 once that buffer is dropped or taken) is answered inline.
int chanReadAheadOpen_(int chan);
extern int chanReadAheadLast_;
inline int chanReadAhead_(int chan)
{
    return chan >= 0 && chan == chanReadAheadLast_ ? 0 : chanReadAheadOpen_(chan);
}
// Hands the channel's read-ahead buffer to the caller, who frees it (NULL
// without one): replies decoded in place outlive the channel's close.
char *chanTakeReadAhead_(int chan);
int chanWrite_(int chan, const void *buf, int n);
int chanReadNonBlock_(int chan, void *buf, int n, int seconds);
int chanRpc_(int chan, chanBuf *request, chanBuf *reply, ZORHeader *replyHeader, int timeoutMs);
// The reply half of chanRpc_ for a stream of replies: the body goes into
// *kept, a buffer of *keptSize bytes that the caller keeps from reply to
// reply and frees, grown (moved) when a body does not fit. With body not
// NULL, *body tells where it lies: a body whole in the read-ahead buffer
// stays there, valid until the channel's next read or its close. The
// body's length, or -1; a failed read may have overwritten the buffer.
int chanReadReplyKept_(int chan, char **kept, int *keptSize, char **body, ZORHeader *replyHeader, int timeoutMs);
void doread(int chan, chanFdSets *results, int more);
void dowrite(int chan, chanFdSets *results);
void doread_more(int chan, chanFdSets *results);
int chanReadMore(int chan, int maxCount, int ignored, int timeoutMs);
int chanWriteMore(int chan, int maxCount, chanFdSets *results);
int chanFlush_(int chan);
int chanNoMsg(int chan);

// Opens, connects and datagrams.
int chanClientSocketExt_(int family, int socktype, int protocol, int options);
int chanClientSocket_(int family, int socktype, int options);
int parseUDPPortRange(const char *text, unsigned short *low, unsigned short *high);
void setUdpDaemonMode(int mode);
int getUdpDaemonMode(void);
int chanServSocketExt_(int socktype, unsigned short port, int backlog, int options);
int chanServSocket_(int socktype, unsigned short port, int backlog, int options);
int chanAddServSocket_(int socket, int socktype, int flags);
int chanAcceptExt_(int chan, struct sockaddr *from);
int chanAccept_(int chan, struct sockaddr *from);
int chanAccept2Ext_(int chan, struct sockaddr *from);
int chanAccept2_(int chan, struct sockaddr *from);
int chanOpenSock_(int socket, int options);
int chanOpenSock2_(int socket, int options, int events);
int chanConnectExt_(int chan, const struct sockaddr *peer, int timeoutMs, int ignored);
int chanConnect_(int chan, const struct sockaddr *peer, int timeoutMs);
int chanOpenExt_(const struct sockaddr *peer, unsigned short port, int options);
int chanOpen_(unsigned int addr, unsigned short port, int options);
int chanOpen2Ext_(int chan, const struct sockaddr *peer, int ignored);
int chanSendDgramExt_(int chan, const void *buf, int len, const struct sockaddr *to);
int chanSendDgram_(int chan, const void *buf, int len, const struct sockaddr *to);
int chanRcvDgramExt_(int chan, void *buf, int len, struct sockaddr *from, int timeoutMs);
int chanRcvDgram_(int chan, void *buf, int len, struct sockaddr *from, int timeoutMs);

// Multiplexing.
int chanSelect_(chanFdSets *sockets, chanFdSets *results, struct timeval *timeout);
int chanSelect2_(chanFdSets *sockets, chanFdSets *results, struct timeval *timeout);
int chanSelectReadMore(chanFdSets *sockets, chanFdSets *results, fd_set *readMore, struct timeval *timeout);
int chanSelectLocal_(int mode, chanFdSets *sockets, chanFdSets *results, fd_set *readMore,
                     struct timeval *timeout);
int chanPoll_(struct pollfd *extra, int nExtra, chanData **table, struct timeval *timeout);
int chanPoll2_(struct pollfd *extra, int nExtra, chanData **table, int *count, int *ready,
               struct timeval *timeout);
void chanInactivate_(int chan);
void chanActivate_(int chan);
void clean_illchannels(const int *openFds, int num, const char *caller);

// The epoll multiplexer is not used in this system: these do nothing.
#define CHAN_EV_READ  1
#define CHAN_EV_WRITE 4
#define CHAN_EV_RW    5
int epoll_add(int socket, int chan);
int epoll_add_(int socket, int chan, int events);
int epoll_mod(int socket, int chan, int events);
int epoll_del(int socket, int chan);
int chanEPoll_(struct pollfd *extra, int nExtra, chanData **table, struct timeval *timeout);
void setUseEPoll(int flag);
void closeEPollSocket(void);

// Forgets the load-information client's cached channels.
void resetVornChans_(void);

#endif
