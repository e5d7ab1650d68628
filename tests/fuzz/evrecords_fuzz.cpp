// Record bodies from a damaged or hostile event file, for the cluster,
// job-group, reservation and resize records: the first byte picks the type
// and the second the version, the rest is the body after the line header.
// A body that reads is written back, copied and released; one that fails
// is released as the reader left it.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "fuzz_support.h"
#include "zuk.h"

static const char *const TYPES[] = {
    "KVD_START", "KVD_DIE", "QUEUE_CTRL", "HOST_CTRL", "EVENT_HGHOST_CTRL", "HOST_CLOSURE_LOCK_ID_CTRL",
    "HOST_POWER_STATUS", "LOAD_INDEX", "CAL_NEW", "CAL_UNDELETE", "GRP_ADD", "GRP_MOD", "GRP_CTRL",
    "GRP_STATUS", "EVENT_ADRSV_FINISH", "CPUPROFILE_STATUS", "JOB_RESIZE_NOTIFY_START",
    "JOB_RESIZE_NOTIFY_ACCEPT", "JOB_RESIZE_NOTIFY_DONE", "JOB_RESIZE_REQUEST", "JOB_RESIZE_RELEASE",
    "JOB_RESIZE_CANCEL", "JOB_RESIZE",
};
// The gates of these records; user-name lookups (4.0 and older) are left
// out, so that no run waits on the user database.
static const char *const VERSIONS[] = {"4.1", "5.1", "6.0", "7.01", "7.02", "7.03", "9.0", "9.1",
                                       "9.11", "9.111", "9.12", "9.13", "10.1", "10.108"};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in{data, size};
    const char *type = TYPES[in.take() % (sizeof(TYPES) / sizeof(TYPES[0]))];
    const char *ver = VERSIONS[in.take() % (sizeof(VERSIONS) / sizeof(VERSIONS[0]))];
    std::string body((const char *)in.data, in.size);
    body = body.substr(0, body.find('\0'));
    // Expansions up to the library's bound are legal but slow.
    for (size_t at = body.find('*'); at != std::string::npos; at = body.find('*', at + 1)) {
        size_t start = at;
        while (start > 0 && body[start - 1] >= '0' && body[start - 1] <= '9')
            start--;
        if (at - start > 3)
            return 0;
    }
    std::string line = std::string("\"") + type + "\" \"" + ver + "\" 1000 " + body;
    eventRec rec;
    if (zuk_readeventrecord(line.data(), &rec) == 0) {
        char *buf = NULL;
        size_t len = 0;
        FILE *fp = open_memstream(&buf, &len);
        zuk_puteventrec(fp, &rec);
        fclose(fp);
        free(buf);
        eventRec copy{};
        cpEventRecord(&copy, &rec);
        freeLogRec(&copy);
        if (rec.type == EVENT_ADRSV_FINISH)
            zuk_freeRsvEventRec(zuk_dupRsvEventRec(&rec));
    }
    freeLogRec(&rec);
    return 0;
}
