// The product hosts file as the older host cache reads it: hashed once
// per build, read line by line, ranked by the host-net filter, and looked
// up by name and by address. The first input byte chooses the filter and
// whether the hash is built; the rest is the file.
#include <arpa/inet.h>
#include <netdb.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "conf_env.h"
#include "fuzz_support.h"
#include "zo.h"
#include "lib.host.h"
#include "lib.initenv.h"
#include "lib.param.h"

namespace {

std::string confDir;
char filterTexts[3][32] = {"192.168.*.*", "10.*.*.*", "1-100.*.*.*"};
char *filterList[3] = {filterTexts[0], filterTexts[1], filterTexts[2]};

void setRow(int row, const char *value)
{
    free(genParams_[row].paramValue);
    genParams_[row].paramValue = value != NULL ? strdup(value) : NULL;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The file is written once per input.
    confDir = fuzz::workDir("hostsfile_fuzz");
    atexit([] {
        unlink((confDir + "/hosts").c_str());
        unlink((confDir + "/zor.conf").c_str());
        rmdir(confDir.c_str());
    });
    // Only the file is read: the system resolver stays out of it.
    fuzz::confEnvironment(confDir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (fuzz::asksForLongRange(data, size))
        return 0;
    fuzz::Input in{data, size};
    uint8_t mode = in.take();
    fuzz::writeFile(confDir + "/hosts", in.data, in.size);
    zorHostNetFilter.nFilters = mode & 3;
    zorHostNetFilter.filters = filterList;
    const char *noHash = (mode & 4) ? "y" : NULL;
    setRow(GP_ZOR_HOST_CACHE_DISABLE, noHash);
    setRow(GP_VOQ_HOST_CACHE_DISABLE, noHash);
    dropHostsHashCache_();

    // Names and addresses taken from the input itself, so that lookups meet
    // the lines they came from.
    std::string text((const char *)in.data, in.size);
    for (const std::string &n : fuzz::firstWords(text, 3)) {
        if (n.empty() || n.size() > 200)
            continue;
        struct hostent *hp = my_gethostbyname(n.c_str());
        if (hp != NULL && hp->h_name == NULL)
            __builtin_trap();
        getHashCacheEnt(n.c_str());
        struct in_addr a;
        if (inet_aton(n.c_str(), &a) != 0)
            Gethostbyaddr_(&a, 4, AF_INET);
    }
    zorHostNetFilter.nFilters = 0;
    return 0;
}
