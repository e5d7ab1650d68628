// Reading a users file text in a test: the record, the error number and
// what the reader logged; and the clean-up that leaves no working table
// behind for the next test.
#ifndef TESTS_USERS_READ_H
#define TESTS_USERS_READ_H

#include <gtest/gtest.h>

#include <string>

#include "lib.conf.h"
#include "test_support.h"
#include "zo.h"
#include "zuk.conf.h"
#include "zuk.h"

namespace usersread {

struct ReadResult {
    std::string log;
    std::string file;
    int err = 0;
    struct UserConf *conf = nullptr;
};

inline ReadResult readUsersWith(const testsupport::TempDir &dir, const std::string &text, int options,
                                struct clusterConf *cluster, struct sharedConf *shared)
{
    ReadResult r;
    r.file = dir.write("zuk.users", text);
    struct condConf *doc = zo_getconf(r.file.c_str());
    EXPECT_NE(doc, nullptr);
    struct sharedConf *saved = sConf;
    testsupport::spendLogRepeats();
    testsupport::LogCapture log;
    r.conf = zuk_readuser_ex(doc, options, cluster, shared);
    r.err = zukerrno;
    r.log = log.text();
    sConf = saved;
    zo_freeconf(doc);
    return r;
}

inline bool has(const std::string &log, const std::string &text)
{
    return log.find(text) != std::string::npos;
}

struct Cleanup {
    ~Cleanup()
    {
        if (uConf != NULL)
            handleUserMem();
    }
};

}  // namespace usersread

#endif
