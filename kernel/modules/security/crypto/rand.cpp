// Random bytes for the vectors of the buffer cipher, from the system's
// random source; randseed keeps the last word drawn. -1 when the source
// cannot be read.
#include <errno.h>
#include <string.h>
#include <sys/random.h>

#include "rand.h"

uint32_t randseed;

int randbytes(unsigned char *buf, int count)
{
    int done = 0;
    while (done < count) {
        ssize_t n = getrandom(buf + done, (size_t)(count - done), 0);
        if (n < 0 && errno != EINTR)
            return -1;
        if (n > 0)
            done += (int)n;
    }
    if (count >= 4)
        memcpy(&randseed, buf + count - 4, sizeof(randseed));
    return count;
}
