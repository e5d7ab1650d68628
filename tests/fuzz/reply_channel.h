// Shared by the targets of replies read from a connection: the input as
// what a server sent before it stopped sending, on a channel of the
// library's table.
#ifndef FUZZ_REPLY_CHANNEL_H
#define FUZZ_REPLY_CHANNEL_H

#include <stddef.h>
#include <stdint.h>
#include <sys/socket.h>
#include <unistd.h>

#include "lib.channel.h"

namespace fuzz {

// A channel whose peer (*peer, the caller's to close) has sent the bytes
// and shut its sending side; what is written to the channel stays unread.
// -1 when no channel can be had.
inline int replyChannel(const uint8_t *data, size_t size, int *peer)
{
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
        return -1;
    size_t at = 0;
    while (at < size) {
        ssize_t n = write(fds[1], data + at, size - at);
        if (n <= 0)
            break;
        at += (size_t)n;
    }
    shutdown(fds[1], SHUT_WR);
    int chan = chanOpenSock_(fds[0], CHAN_OPT_NOQUEUE);
    if (chan < 0) {
        close(fds[0]);
        close(fds[1]);
        return -1;
    }
    *peer = fds[1];
    return chan;
}

}  // namespace fuzz

#endif
