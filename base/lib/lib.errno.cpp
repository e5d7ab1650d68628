// Portable error numbers: the wire carries the row index of a fixed map
// in the classic BSD numbering; each row names the host error it means.
#include <errno.h>
#include <string.h>

#include "zo.h"
#include "lib.errno.h"

static const int errno_map[] = {
    0, EPERM, ENOENT, ESRCH, EINTR, EIO, ENXIO, E2BIG, ENOEXEC, EBADF,
    ECHILD, EAGAIN, ENOMEM, EACCES, EFAULT, ENOTBLK, EBUSY, EEXIST, EXDEV, ENODEV,
    ENOTDIR, EISDIR, EINVAL, ENFILE, EMFILE, ENOTTY, ETXTBSY, EFBIG, ENOSPC, ESPIPE,
    EROFS, EMLINK, EPIPE, EDOM, ERANGE, EWOULDBLOCK, EINPROGRESS, EALREADY, ENOTSOCK, EDESTADDRREQ,
    EMSGSIZE, EPROTOTYPE, ENOPROTOOPT, EPROTONOSUPPORT, ESOCKTNOSUPPORT, EOPNOTSUPP, EPFNOSUPPORT,
    EAFNOSUPPORT, EADDRINUSE, EADDRNOTAVAIL,
    ENETDOWN, ENETUNREACH, ENETRESET, ECONNABORTED, ECONNRESET, ENOBUFS, EISCONN, ENOTCONN,
    ESHUTDOWN, ETOOMANYREFS,
    ETIMEDOUT, ECONNREFUSED, ELOOP, ENAMETOOLONG, EHOSTDOWN, EHOSTUNREACH, ENOTEMPTY,
    ESTALE, EREMOTE, EDEADLK, ENOLCK, ENOSYS,
};

#define NERRNO_MAP (int)(sizeof(errno_map) / sizeof(errno_map[0]))
static_assert(sizeof(errno_map) / sizeof(errno_map[0]) == 72, "errno map has 72 rows");

int errnoEncode_(int eno)
{
    if (eno < 0)
        return eno;
    for (int i = 0; i < NERRNO_MAP; i++)
        if (errno_map[i] == eno)
            return i;
    return eno < NERRNO_MAP ? 0 : eno;
}

int errnoDecode_(int eno)
{
    if (eno < 0)
        return eno;
    if (eno < NERRNO_MAP)
        return errno_map[eno];
    // strerror always has a text here; only a named error is a known one.
    return strerrorname_np(eno) != NULL ? eno : 0;
}
