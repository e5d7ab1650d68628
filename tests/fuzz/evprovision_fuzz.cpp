// Record bodies from a damaged or hostile event file, for the provisioning,
// provisioning host, fan-out, data staging, host attribute and
// execution-daemon status records: the first byte picks the type and the
// second the version, the rest is the body after the line header. A body
// that reads is written back, copied and released; one that fails is
// released as the reader left it.
#include <stdint.h>

#include <string>

#include "event_body.h"

static const char *const TYPES[] = {
    "JOB_PROV_HOST", "JOB_DATA_STAGE", "HVD_JOB_STATUS", "HVD_ASYNC_JOB_STATUS_REPLY",
    "JOB_PROVISION_START", "JOB_PROVISION_END", "JOB_FANOUT_INFO", "ATTR_CREATE", "ATTR_DELETE",
    "ATTR_INFO", "HVD_UNREPORTED_STATUS", "HVD_ASYNC_JOB_STATUS_REQ",
};
// The gates of these records and of the start record JOB_PROV_HOST carries.
static const char *const VERSIONS[] = {"5.0", "5.01", "5.1", "6.0", "6.01", "8.0", "8.01",
                                       "9.1", "9.12", "9.13", "10.1", "10.108"};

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
