// Job control actions, termination conditions and setup error-code lists on
// any text. The first byte picks the reader; the record's texts are
// released after each input.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "zo.h"
#include "zuk.conf.h"
#include "zuk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool quiet = false;
    if (!quiet) {
        zo_setlogmask(LOG_UPTO(LOG_CRIT));
        quiet = true;
    }
    if (size == 0)
        return 0;
    uint8_t which = data[0];
    std::string text((const char *)data + 1, size - 1);
    text.resize(strnlen(text.c_str(), text.size()));
    struct queueInfoEnt q;
    memset(&q, 0, sizeof q);
    q.queueName = (char *)"q";
    int line = 1;
    char *out = NULL;
    const char *fname = which & 0x80 ? "f" : NULL;
    switch (which % 4) {
    case 0:
        parseSigActCmd(&q, &text[0], fname, &line, "in section Queue ending");
        break;
    case 1:
        terminateWhen(&q, &text[0], fname, &line, "in section Queue ending");
        break;
    case 2:
        checkRequeueSetupRuvApiError(text.c_str(), &out);
        break;
    default:
        isRequeueSetupRuvApiError(text.c_str(), (int)size);
        break;
    }
    free(out);
    free(q.suspendActCmd);
    free(q.resumeActCmd);
    free(q.terminateActCmd);
    return 0;
}
