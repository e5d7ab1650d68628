// Lowest layer of the batch transport: one connection to a batch daemon,
// the optional handshake, one framed request and its reply through the
// channel layer, the receive side of streamed queries and the
// authentication blocks that precede request bodies.
#ifndef ZUK_CONN_H
#define ZUK_CONN_H

#include <stdint.h>
#include <time.h>
#include <sys/times.h>

#include "zuk.h"
#include "lib.channel.h"
#include "lib.trivak.h"
#include "lib.xdr.h"

// Options of call_server.
#define CALL_SERVER_NO_WAIT_REPLY  0x1
#define CALL_SERVER_USE_SOCKET     0x2
#define CALL_SERVER_NO_HANDSHAKE   0x4
#define CALL_SERVER_ENQUEUE_ONLY   0x8
#define CALL_SERVER_NO_PRIVPORT    0x10
#define CALL_SERVER_NO_TIMEOUT     0x40
#define CALL_SERVER_NO_TIMEOUT2    0x80
#define CALL_SERVER_WAIT_ONLY      0x800
#define CALL_SERVER_KEEP_SOCK      0x1000
#define CALL_SERVER_PROXY          0x2000

// Handshake operation codes: the request and the daemon's acceptance.
#define ZUK_HANDSHAKE_REQ 1024
#define ZUK_HANDSHAKE_OK  1023

// The largest reply body read straight from a socket.
#define ZUK_MAX_RAW_REPLY (16 * 1024 * 1024)

// Room for the master daemon's service principal, "korvend@<cluster>".
#define ZUK_SERVICE_PRINCIPAL_LEN 1024

extern chanBuf *sndBuf;
extern time_t preConnTime;
extern int zuk_kvd_version;

// A clock reading for the timing log of a library call.
struct callClock_ {
    clock_t real;
    struct tms cpu;
};
void callClockRead_(struct callClock_ *reading);
// Logs "L<level> <label> rtime ..." for the time since start.
void logCallTime_(int level, const char *label, const struct callClock_ *start);

int call_server(const char *host, uint16_t port, char *request, int requestLength, char **reply,
                ZORHeader *header, int connectTimeout, int receiveTimeout, int *socket, int hasExtra,
                struct lenData *extra, int options);
int serv_connect(const char *host, uint16_t port, int timeout, int privileged);
int handShake_(int chan, char perform, int timeout);
int getServerMsg(int fd, ZORHeader *header, char **body);
int readNextPacket(char **body, int timeout, ZORHeader *header, int socket);
// readNextPacket into *kept, a buffer of *keptSize bytes the reader keeps
// from packet to packet: the body is at *kept, or at *body when body is not
// NULL (see chanReadReplyKept_).
int readNextPacketKept_(char **kept, int *keptSize, char **body, int timeout, ZORHeader *header, int socket);
int closeSession(int socket);
int authWithoutTrivak_(zorAuth *auth);
int authTicketTokens_(zorAuth *auth, int *ticket, const char *host, struct authAuxInfo *principal);
// Releases the credential that authTicketTokens_ put into an authentication block.
// Encodes header, optional authentication block and body into a new
// buffer of size bytes; the encoded length, or -1 with the batch error set.
int encodeRequest_(int opcode, void *body, zoXdrFunc codec, zorAuth *auth, int size, char **buf);
void _setInternalKey(const char *key);
float *getCpuFactor(const char *name, int isHost);

#endif
