// Job spooling tests run where this machine is host a.x (private /etc);
// hostD is another host (its server peer listens on 127.0.0.1 as well) and
// hostA that peer's mount host. The batch clock can stand at 999 plus the
// seconds the library has slept since startClock.
#ifndef TESTS_SPOOL_HOST_H
#define TESTS_SPOOL_HOST_H

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "peers/batchd_param_text.h"
#include "peers/batchd_peer.h"
#include "sleep_record.h"
#include "test_support.h"
#include "transport_support.h"
#include "zo.h"
#include "zuk.h"

namespace spoolhost {

inline bool onHostAx()
{
    if (!testsupport::inPrivateEtc()) {
        EXPECT_TRUE(testsupport::rerunInPrivateEtc());
        return false;
    }
    char me[256] = {0};
    gethostname(me, sizeof(me) - 1);
    testsupport::writeFile("/etc/nsswitch.conf", "hosts: files\npasswd: files\ngroup: files\n");
    testsupport::writeFile("/etc/hosts", "127.0.0.1 a.x " + std::string(me) + " localhost\n"
                                         "127.0.0.2 hostA.example.com hostA\n"
                                         "127.0.0.1 hostD.example.com hostD\n");
    return true;
}

// Runs a spooling case in a child of its own on host a.x.
template <class Body> void inSpoolHostChild(Body body)
{
    if (!onHostAx())
        return;
    testsupport::expectInChild(body);
}

// The same as process pid of a pid namespace of its own, so that the
// process id in spool names is the one the case expects.
template <class Body> void inSpoolHostProcess(pid_t pid, Body body)
{
    if (!onHostAx())
        return;
    EXPECT_TRUE(testsupport::passesAsPid(pid, body)) << "the child's failures are printed above";
}

// A master batch daemon peer whose parameter replies name spoolDir as the
// cluster's job spool directory, and the batch library started against it.
struct SpoolCluster {
    peers::BatchdPeer peer;
    std::unique_ptr<transport::Conf> conf;
    explicit SpoolCluster(const std::string &spoolDir)
    {
        peers::setParamRowText(20, spoolDir);
        for (int i = 0; i < 8; i++)
            peer.push(peers::paramInfoAnswer(34, {}));
        conf = std::make_unique<transport::Conf>(transport::portLine("ZUK_KVD_PORT", peer.port()));
        conf->start();
    }
};

// The library's clock in these tests: 999 plus offset at startClock, moved
// on by the seconds the library has slept since.
inline long clockStart;
inline time_t clockOffset = 0;

inline time_t spoolClock(void)
{
    return 999 + clockOffset + (sleeps::sleptInAll() - clockStart) / 1000;
}

inline void startClock(time_t offset = 0)
{
    umask(022);
    clockOffset = offset;
    clockStart = sleeps::sleptInAll();
    setBatchEstimatorMode(ZO_ESTIMATOR_MODE);
    setBatchNow(spoolClock);
}

} // namespace spoolhost

#endif
