// Exact-size and time-limited socket I/O of the messaging layer: blocking
// and non-blocking transfers that never return a partial count, bounded
// waits on one descriptor, time-limited connects and the signal masks
// they use.
#ifndef LIB_RDWR_H
#define LIB_RDWR_H

#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>

// Event bits of the descriptor wait.
#define FD_EV_READ   1
#define FD_EV_WRITE  2
#define FD_EV_EXCEPT 4

int b_read_fix(int s, char *buf, int n);
int b_write_fix(int s, const char *buf, int n);
// b_write_fix in the writer shape the message sender takes.
inline int bWriteFixIo_(int s, char *buf, int n)
{
    return b_write_fix(s, buf, n);
}

int nb_read_fix(int s, char *buf, int n);
int nb_read_fix2(int s, char *buf, int n, int timeoutMs);
int nb_write_fix(int s, const char *buf, int n);
int nb_write_fix2(int s, const char *buf, int n, int timeoutMs);
int getIOTimeOut(void);
int nb_read_timeout(int s, char *buf, int n, int seconds);
int nb_connect(int s, const struct sockaddr *addr, socklen_t len, int seconds);
int b_connect_(int s, const struct sockaddr *addr, socklen_t len, int seconds);
void alarmer_(int sig);
int fd_select(int fd, int *events, struct timeval *timeout);
int rd_select_(int fd, struct timeval *timeout);
int detectTimeout_(int fd, int seconds);
int b_accept_(int s, struct sockaddr *addr, socklen_t *len);
int blockSigs_(int keep, sigset_t *newMask, sigset_t *oldMask);
int unblocksig(int sig);

#endif
