// Record bodies from a damaged or hostile event file, for the cluster,
// job-group, reservation and resize records: the first byte picks the type
// and the second the version, the rest is the body after the line header.
// A body that reads is written back, copied and released; one that fails
// is released as the reader left it.
#include <stdint.h>

#include <string>

#include "event_body.h"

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
    std::string line;
    if (!fuzz::eventLine(fuzz::Input{data, size}, TYPES, VERSIONS, &line))
        return 0;
    eventRec rec;
    if (fuzz::readWriteCopy(line, &rec) == 0 && rec.type == EVENT_ADRSV_FINISH)
        zuk_freeRsvEventRec(zuk_dupRsvEventRec(&rec));
    freeLogRec(&rec);
    return 0;
}
