// The job affinity parser on any text and flags, each kept record dumped
// with every selection and released.
#include <stdlib.h>
#include <string.h>

#include <string>

#include "fuzz_support.h"
#include "zuk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in{data, size};
    int flags = in.take() & 3;
    std::string text((const char *)in.data, in.size);
    struct jobAffReq *req = NULL;
    if (parseJobAff(text.c_str(), &req, flags) == 0 && req != NULL) {
        for (int select = 0; select < 4; select++)
            free(dumpJobAffReq(req, select));
        freeupJobAffReq(req);
    }
    return 0;
}
