// The batch configuration files on any bytes an administrator may leave:
// the first byte picks the file (parameters, users with their user groups,
// hosts with host groups, partitions and compute units, queues), the rest
// is its text, with the conditional lines of the configuration toolkit.
// Each file is read twice from its document, as a reconfiguration does,
// every read replacing the records of the one before; the records go with
// the reader's own release.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "../batchlib/queue_cluster.h"
#include "conf_env.h"
#include "fuzz_support.h"
#include "zo.h"
#include "zuk.conf.h"
#include "zuk.h"

namespace {

std::string dir;

const char *const FILES[] = {"zuk.params", "zuk.users", "zuk.hosts", "zuk.queues"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    dir = fuzz::workDir("batchconf_fuzz");
    atexit([] {
        for (const char *f : FILES)
            unlink((dir + "/" + f).c_str());
        unlink((dir + "/zor.conf").c_str());
        rmdir(dir.c_str());
    });
    fuzz::confEnvironment(dir);
    zo_setlogmask(LOG_UPTO(LOG_CRIT));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QueueCluster c;
    fuzz::Input in{data, size};
    int which = in.take() % 4;
    std::string file = dir + "/" + FILES[which];
    fuzz::writeFile(file, in.data, in.size);
    struct condConf *doc = zo_getconf(file.c_str());
    if (doc == NULL)
        return 0;
    struct sharedConf *savedShared = sConf;
    for (int round = 0; round < 2; round++) {
        switch (which) {
        case 0: zuk_readparam(doc); break;
        case 1: zuk_readuser_ex(doc, 0, &c.cluster, &c.shared); break;
        case 2: zuk_readhost(doc, &c.info, 0, &c.cluster); break;
        default: zuk_readqueue(doc, &c.info, 0, &c.shared, &c.cluster); break;
        }
    }
    sConf = savedShared;
    zo_freeconf(doc);
    switch (which) {
    case 1:
        if (uConf != NULL)
            handleUserMem();
        break;
    case 2: handleHostMem(); break;
    case 3:
        freeQConf(qConf, 1);
        freeWorkQueue(0);
        break;
    default: break;
    }
    return 0;
}
