// Reading a parameters file text in a test: the record (kept in pConf until
// the next read), the error number and what the reader logged.
#ifndef TESTS_PARAMS_READ_H
#define TESTS_PARAMS_READ_H

#include <gtest/gtest.h>

#include <string>

#include "test_support.h"
#include "zo.h"
#include "zuk.conf.h"
#include "zuk.h"

namespace paramsread {

struct ReadResult {
    std::string log;
    std::string file;
    int err = 0;
    struct ParamConf *conf = nullptr;
};

inline ReadResult readParams(const testsupport::TempDir &dir, const std::string &text)
{
    ReadResult r;
    r.file = dir.write("zuk.params", text);
    struct condConf *doc = zo_getconf(r.file.c_str());
    EXPECT_NE(doc, nullptr);
    testsupport::spendLogRepeats();
    testsupport::LogCapture log;
    r.conf = zuk_readparam(doc);
    r.err = zukerrno;
    r.log = log.text();
    zo_freeconf(doc);
    return r;
}

inline std::string section(const std::string &lines)
{
    return "Begin Parameters\n" + lines + "End Parameters\n";
}

}  // namespace paramsread

#endif
