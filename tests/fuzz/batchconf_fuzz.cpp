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

#include "fuzz_support.h"
#include "lib.initenv.h"
#include "zo.h"
#include "zuk.conf.h"
#include "zuk.h"

namespace {

std::string dir;

void writeText(const std::string &file, const char *data, size_t size)
{
    FILE *fp = fopen(file.c_str(), "w");
    if (fp == NULL)
        abort();
    if (size > 0 && fwrite(data, 1, size, fp) != size)
        abort();
    fclose(fp);
}

// Four load indices, two resources, one host model and two clusters.
struct Cluster {
    struct resItem res[6] = {};
    struct zoInfo info = {};
    char *names[2] = {(char *)"c1", (char *)"c2"};
    struct sharedConf shared = {};
    struct clusterConf cluster = {};
    Cluster()
    {
        const char *rows[] = {"r15s", "r1m", "ut", "mem", "ngpus", "licence"};
        for (int i = 0; i < 6; i++) {
            snprintf(res[i].name, sizeof res[i].name, "%s", rows[i]);
            res[i].valueType = ZO_RES_NUMERIC;
            res[i].flags = i < 4 ? RESF_DYNAMIC | RESF_BUILTIN : 0;
        }
        info.nRes = 6;
        info.resTable = res;
        info.numIndx = 4;
        info.nModels = 1;
        snprintf(info.hostModels[0], sizeof info.hostModels[0], "%s", "fast");
        info.cpuFactor[0] = 2.0f;
        shared.clusterCount = 2;
        shared.clusterNames = names;
    }
};

const char *const FILES[] = {"zuk.params", "zuk.users", "zuk.hosts", "zuk.queues"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    char shm[] = "/dev/shm/batchconf_fuzz.XXXXXX", tmp[] = "/tmp/batchconf_fuzz.XXXXXX";
    char *made = mkdtemp(shm) != NULL ? shm : mkdtemp(tmp);
    if (made == NULL)
        abort();
    dir = made;
    atexit([] {
        for (const char *f : FILES)
            unlink((dir + "/" + f).c_str());
        unlink((dir + "/zor.conf").c_str());
        rmdir(dir.c_str());
    });
    std::string conf = "ZOR_CONFDIR=" + dir + "\nZOR_SERVERDIR=" + dir + "\nZOR_ENABLE_VOQ=N\n";
    writeText(dir + "/zor.conf", conf.data(), conf.size());
    setenv("ZOR_ENVDIR", dir.c_str(), 1);
    // Host names are taken as written: the system resolver stays out.
    setenv("DISABLE_HNAME_SERVER", "1", 1);
    if (initenv_(NULL, NULL) < 0)
        abort();
    zo_setlogmask(LOG_UPTO(LOG_CRIT));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Cluster c;
    fuzz::Input in{data, size};
    int which = in.take() % 4;
    std::string file = dir + "/" + FILES[which];
    writeText(file, (const char *)in.data, in.size);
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
