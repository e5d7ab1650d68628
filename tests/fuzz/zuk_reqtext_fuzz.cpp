// Queue and submission requirement texts of any bytes: the network
// requirement (with its rendering back when it parses) and the RUV_REQ
// options, each released as their callers release them.
#include <stdlib.h>
#include <string.h>

#include <string>

#include "zuk.h"

// The report's buffer for the rendered text; a longer text is cut there.
static const size_t SHOWN_MAX = 512;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text(reinterpret_cast<const char *>(data), size);
    const char *t = text.c_str();  // cut at the first NUL, as a C text is

    struct networkReq net;
    memset(&net, 0, sizeof net);
    if (getNetworkReqFromString(t, &net) == 0) {
        // What the reports print must read back as the same requirement.
        std::string shown = getNetworkReqAsString(&net);
        struct networkReq again;
        memset(&again, 0, sizeof again);
        if (shown.size() + 1 < SHOWN_MAX) {
            if (getNetworkReqFromString(shown.c_str(), &again) != 0 || again.options != net.options ||
                again.nInstance != net.nInstance || again.nProtocol != net.nProtocol ||
                strcmp(again.protocols, net.protocols) != 0)
                abort();
            freeNetworkReq(&again);
        }
        copyNetworkReq(&again, &net);
        freeNetworkReq(&again);
    }
    freeNetworkReq(&net);

    struct ruvReq ruv;
    memset(&ruv, 0, sizeof ruv);
    getRuvReqFromString(t, &ruv);
    free(ruv.allocFlags);
    free(ruv.ruvReqStr);
    return 0;
}
