// The parent's side of a restart on any stream: the first byte says whether
// external-scheduler options follow, the rest is what the child would send.
#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include "zuk.subrestart.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    int fd = memfd_create("restart", 0);
    if (fd < 0)
        abort();
    if (size > 1 && write(fd, data + 1, size - 1) != (ssize_t)(size - 1))
        abort();
    lseek(fd, 0, SEEK_SET);
    static struct restartLog_ log;
    restartReceive_(fd, data[0] & 1, &log);
    restartLogFree_(&log);
    close(fd);
    return 0;
}
