// A cluster for queue-file tests and one read of a queue file against it:
// four load indices (r15s, r1m, ut, mem; the first two increasing), two
// consumable resources, one host model and two clusters. The read's
// records go with the next read or with the read itself.
#ifndef TESTS_QUEUE_READ_H
#define TESTS_QUEUE_READ_H

#include <stdio.h>
#include <string.h>

#include <string>

#include "lib.conf.h"
#include "test_support.h"
#include "zo.h"
#include "zuk.conf.h"
#include "zuk.h"

struct QueueCluster {
    struct resItem res[6] = {};
    struct zoInfo info = {};
    char *names[2] = {(char *)"c1", (char *)"c2"};
    struct sharedConf shared = {};
    struct clusterConf cluster = {};
    QueueCluster()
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

struct QueueRead {
    std::string log;
    int err = 0;
    struct queueConf *conf = nullptr;
    explicit QueueRead(const std::string &text, int options = 0)
    {
        static QueueCluster c;
        testsupport::TempDir dir;
        std::string file = dir.write("zuk.queues", text);
        struct condConf *doc = zo_getconf(file.c_str());
        struct sharedConf *saved = sConf;
        testsupport::spendLogRepeats();
        testsupport::LogCapture capture;
        conf = doc != NULL ? zuk_readqueue(doc, &c.info, options, &c.shared, &c.cluster) : NULL;
        err = zukerrno;
        log = capture.text();
        sConf = saved;
        zo_freeconf(doc);
    }
    ~QueueRead()
    {
        freeQConf(qConf, 1);
        freeWorkQueue(0);
    }
    QueueRead(const QueueRead &) = delete;
    QueueRead &operator=(const QueueRead &) = delete;
    const struct queueInfoEnt *queue(const char *name = "q") const
    {
        for (int i = 0; conf != nullptr && i < conf->numQueues; i++)
            if (strcmp(conf->queueInfo[i].queueName, name) == 0)
                return &conf->queueInfo[i];
        return nullptr;
    }
    bool has(const std::string &text) const { return log.find(text) != std::string::npos; }
};

#endif
