// Reserved privileged sockets and the identity state of the process, and
// the services of the channel layer, the load-information client and the
// remote execution client that the descriptor check reads.
#ifndef LIB_PRIV_H
#define LIB_PRIV_H

#include <sys/socket.h>

#include "zo.h"
#include "lib.channel.h"
#include "lib.conn.h"
#include "lib.sock.h"

// Reserved descriptors run from ZO_FIRST_RESERVED_SOCK upwards.
#define ZO_FIRST_RESERVED_SOCK 20
#define ZO_DEFAULT_RESERVED_SOCKS 15
#define ZO_MAX_RESERVED_SOCKS 256

extern int totsockets_;        // number of reserved sockets
extern int currentsocket_;     // next reserved descriptor to hand out
extern int rootuid_;           // set when the process started as root
extern int isBatchEstimatorMode;

int opensocks_(int num);
int Bind_(int s, const struct sockaddr *addr, socklen_t len);
int chuser_(uid_t uid, int keep, void (*handler)(int));

// Owned by the channel layer, the load-information client and the remote
// execution client.
#include "lib.vorn.h"
extern int cli_dulm_fd[2];   // the I/O helper's socket pair

#endif
