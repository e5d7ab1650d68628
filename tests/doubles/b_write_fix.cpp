// Test double of the exact-length blocking write: write until all n bytes
// went out, retrying interrupted calls; fewer on an error.
#include <errno.h>
#include <unistd.h>

int b_write_fix(int fd, const char *buf, int n)
{
    int done = 0;
    for (int calls = 0; done < n && calls < 3000; calls++) {
        ssize_t cc = write(fd, buf + done, n - done);
        if (cc < 0 && errno == EINTR)
            continue;
        if (cc < 0)
            break;
        done += (int)cc;
    }
    return done;
}
