// Resource-requirement checks on any text: the classification, then the
// checker its class calls for, with caller options from the first byte. The
// composite checkers must give the caller's string back unchanged and only
// ever raise the usage maxima.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "zuk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static const int optionSets[] = {0x67, 0x6f, 0x77, 0x7f};
    int options = optionSets[data[0] % 4];
    std::vector<char> text(data + 1, data + size);
    text.push_back('\0');
    std::vector<char> before = text;
    float max[2] = {1.0f, 1.0f};

    int kind = checkResReqStr_r(text.data());
    switch (kind) {
    case RESREQ_SIMPLE:
        checkResReq_r(text.data(), max, options);
        break;
    case RESREQ_COMPOUND:
        checkCompoundResReq_r(text.data(), max, options);
        break;
    case RESREQ_ALTERNATIVE:
        checkAlternativeResReq_r(text.data(), max, options);
        break;
    default:
        break;
    }
    // Every checker on any text: none may crash or keep an edit.
    checkResReq_r(text.data(), max, options);
    checkCompoundResReq_r(text.data(), max, options);
    checkAlternativeResReq_r(text.data(), max, options);
    if (memcmp(before.data(), text.data(), before.size()) != 0)
        abort();
    if (!(max[0] >= 1.0f && max[1] >= 1.0f))
        abort();
    return 0;
}
