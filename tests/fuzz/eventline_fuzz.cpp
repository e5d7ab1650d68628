// Event lines from a damaged or hostile file: any bytes as one line through
// the header parser and the type's reader, the record released after, and
// the same bytes as a host list and an index-range list of a record.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "zuk.evfield.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string line((const char *)data, size);
    line = line.substr(0, line.find('\0'));
    eventRec rec;
    zuk_readeventrecord(line.data(), &rec);
    freeLogRec(&rec);

    // The same text as the tail of a record: a range list, then a host list
    // expanded as a new record's would be.
    std::string tail = line;
    arrayRange range{};
    int consumed = 0;
    readArrayRange(tail.data(), &range, &consumed);
    char *after = tail.data();
    evAdvance_(&after, consumed + 1);
    if (after > tail.data() + tail.size())
        abort();
    freeArrayRange(&range);
    char *cp = tail.data();
    p0 = cp;
    int count = 0;
    char **hosts = NULL;
    float saved = version;
    version = 10.1f;
    // Expansions up to the library's bound are legal but slow; the fuzzer
    // keeps to lists it can expand many times a second.
    bool small = true;
    int rc = evStrArray_(&cp, &count, &hosts, "%s offset[%d:%d] numHosts", "hosts");
    for (int i = 0; rc == 0 && i < count; i++)
        if (hosts[i] != NULL && strtoll(hosts[i], NULL, 10) > 10000)
            small = false;
    if (rc == 0 && small)
        uncompressHostList(&count, &hosts);
    version = saved;
    freeHostList(count, hosts);
    return 0;
}
