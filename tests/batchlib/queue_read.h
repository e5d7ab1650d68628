// One read of a queue file against the queue tests' cluster; the read's
// records go with the next read or with the read itself.
#ifndef TESTS_QUEUE_READ_H
#define TESTS_QUEUE_READ_H

#include <stdio.h>
#include <string.h>

#include <string>

#include "lib.conf.h"
#include "queue_cluster.h"
#include "test_support.h"
#include "zo.h"
#include "zuk.conf.h"
#include "zuk.h"

// Parses one queue file text in the constructor and keeps what a test wants to look at: the
// returned records, the error number and the captured log. The text travels through a temporary
// file and zo_getconf into zuk_readqueue. The destructor frees the global qConf rather than conf,
// so pointers from queue() must not be used once the object is gone.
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
        // The global sConf is put back below, so nothing the read leaves there outlasts the
        // constructor.
        struct sharedConf *saved = sConf;
        testsupport::spendLogRepeats();
        testsupport::LogCapture capture;
        conf = doc != NULL ? zuk_readqueue(doc, &c.info, options, &c.shared, &c.cluster) : NULL;
        // Copied before the clean-up calls below, which could change the global.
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
        // A failed read leaves conf null, so the loop is skipped and the lookup gives nullptr.
        for (int i = 0; conf != nullptr && i < conf->numQueues; i++)
            if (strcmp(conf->queueInfo[i].queueName, name) == 0)
                return &conf->queueInfo[i];
        return nullptr;
    }
    bool has(const std::string &text) const { return log.find(text) != std::string::npos; }
};

#endif
