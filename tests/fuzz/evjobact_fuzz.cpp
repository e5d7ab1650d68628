// Record bodies from a damaged or hostile event file, for the job control
// and action, job message, forwarding and chunk records: the first byte
// picks the type and the second the version, the rest is the body after
// the line header. A body that reads is written back, copied and released;
// one that fails is released as the reader left it.
#include <stdint.h>

#include <string>

#include "event_body.h"

static const char *const TYPES[] = {
    "JOB_SIGNAL", "JOB_SIGACT", "JOB_FORCE", "JOB_CLEAN", "JOB_REQUEUE", "JOB_EXCEPTION",
    "JOB_ATTR_SET", "CHKPNT", "MIG", "MIG_TIMEOUT", "JOB_EXECUTE", "JOB_OCCUPY_REQ",
    "JOB_VACATED", "JOB_MSG", "JOB_MSG_ACK", "JOB_EXT_MSG", "JOB_ATTA_DATA", "JOB_FORWARD",
    "JOB_ACCEPTACK", "JOB_STAT_ACK", "JOB_CHUNK", "LOG_SWITCH",
};
// The gates of these records; user-name lookups (4.0 and older) are left
// out, so that no run waits on the user database.
static const char *const VERSIONS[] = {"4.1", "4.3", "5.0", "5.1", "6.0", "6.1", "6.2", "8.0",
                                       "9.0", "9.1", "9.11", "9.12", "9.13", "10.1", "10.108"};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string line;
    if (!fuzz::eventLine(fuzz::Input{data, size}, TYPES, VERSIONS, &line))
        return 0;
    eventRec rec;
    fuzz::readWriteCopy(line, &rec);
    freeLogRec(&rec);
    return 0;
}
