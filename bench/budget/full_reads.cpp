// Preloaded into the command whose instructions the budget check counts:
// a read from a socket waits until it has all the bytes it asked for (or
// the stream ends), as with MSG_WAITALL. How a reply's bytes then split
// between reads no longer depends on how far the peer got when the command
// read, so that the count of a run does not follow the machine's load.
#include <errno.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

extern "C" ssize_t read(int fd, void *buf, size_t n)
{
    ssize_t got = recv(fd, buf, n, MSG_WAITALL);
    if (got >= 0 || errno != ENOTSOCK)
        return got;
    return syscall(SYS_read, fd, buf, n);
}
