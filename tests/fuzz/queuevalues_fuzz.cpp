// Value readers of queue and application settings on any text: the
// reservation limit and reserve-time keys, success exit values, ENV_VARS
// lists and pairs, CPU frequencies, watchdog items and the compute-unit
// EXCLUSIVE form. The first byte picks the reader; everything a reader
// hands back is released after each input.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "zo.h"
#include "zuk.conf.h"
#include "zuk.h"

namespace {

struct zoInfo *cluster()
{
    static struct resItem res[4] = {};
    static struct zoInfo info = {};
    if (info.nRes == 0) {
        const char *names[] = {"mem", "tmp", "ngpus", "type"};
        for (int i = 0; i < 4; i++)
            snprintf(res[i].name, sizeof res[i].name, "%s", names[i]);
        res[3].flags = RESF_NONCONSUMABLE;
        info.nRes = 4;
        info.resTable = res;
        zo_setlogmask(LOG_UPTO(LOG_CRIT));
        checkCU_param_types("enclosure rack! cabinet", NULL);
    }
    return &info;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    struct zoInfo *info = cluster();
    if (size == 0)
        return 0;
    uint8_t which = data[0];
    std::string text((const char *)data + 1, size - 1);
    text.resize(strnlen(text.c_str(), text.size()));
    char *out = NULL;
    int line = 1;
    struct queueInfoEnt q;
    memset(&q, 0, sizeof q);
    q.queueName = (char *)"q";
    switch (which % 7) {
    case 0:
        parseResRsvLimit(text.c_str(), "f", &line, info, &out);
        break;
    case 1:
        getReserve(which & 0x80 ? "RESOURCE_RESERVE" : "SLOT_RESERVE", text.c_str(), 0, &q, "f", 1);
        break;
    case 2:
        successEValuesCheck(&out, text.c_str(), "f", "q", 1, which & 0x80 ? 1 : 0);
        break;
    case 3:
        checkEnvVars(text.data(), "app", &out);
        checkEnvPair(text.c_str(), "app");
        break;
    case 4: {
        int khz = 0;
        cpuFrequencyCheck(text.c_str(), &khz);
        break;
    }
    case 5: {
        int init = 0, period = 0;
        validateWatchdog(text.c_str(), &out, &init, &period);
        break;
    }
    case 6: {
        struct keymap row = {};
        row.value = text.data();
        q.attribFlags = which & 0x80 ? 0x10 : 0;
        checkCU_exclusive("f", &line, &q, &row, 1, "EXCLUSIVE");
        free(q.exclusiveCuType);
        break;
    }
    }
    free(out);
    return 0;
}
