// The text form of the classic usage record as event and accounting
// files hold it, and the conversion of what was read to the system's
// usage record.
#include <stdio.h>
#include <string.h>
#include <sys/resource.h>

#include <string>

#include "zo.h"
#include "lib.zor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text((const char *)data, size);
    struct zorRusage ru, acc;
    cleanZorRusage(&ru);
    int consumed = -1;
    int n = str2zorRu(text.c_str(), &ru, &consumed);
    if (n < 0 || n > ZOR_RUSAGE_NVALUES || consumed < 0 || (size_t)consumed > strlen(text.c_str()))
        __builtin_trap();
    struct rusage os;
    zo_ruzor2unix(&ru, &os);
    cleanZorRusage(&acc);
    zorRusageAdd_(&acc, &ru);
    return 0;
}
