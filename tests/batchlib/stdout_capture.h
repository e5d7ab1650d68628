// What a piece of report code writes to standard output.
#ifndef STDOUT_CAPTURE_H
#define STDOUT_CAPTURE_H

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <functional>
#include <string>
#include <vector>

#include "test_support.h"
#include "zo.h"
#include "zuk.h"
#include "zuk.outbuf.h"

// Printed as the command prints: through the buffer in front of standard
// output, opened for the call.
inline std::string printed(const std::function<void()> &fn)
{
    fflush(stdout);
    testing::internal::CaptureStdout();
    outOpen_(stdoutBuffer_, stdout);
    fn();
    outOpen_(stdoutBuffer_, NULL);
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

// Report code that joins items into one pass of the line printer must
// print what the items print one by one from the same column, and leave
// the column where they leave it.
inline testing::AssertionResult printsAsItems(const std::function<void()> &fn, const std::vector<std::string> &items,
                                              int from)
{
    cursor = from;
    std::string want = printed([&] {
        for (const std::string &item : items)
            prtLine(item.c_str());
    });
    int col = cursor;
    cursor = from;
    std::string got = printed(fn);
    if (got != want)
        return testing::AssertionFailure() << "printed\n" << got << "\ninstead of\n" << want;
    if (cursor != col)
        return testing::AssertionFailure() << "left the column at " << cursor << ", not " << col;
    return testing::AssertionSuccess();
}

// What GNU date writes for a time in UTC; by default the report's date
// without the year.
inline std::string utcDate(time_t t, const char *format = "%a %b %e %H:%M:%S")
{
    std::string d = testsupport::run("TZ=UTC LC_ALL=C date -d @" + std::to_string(t) + " '+" + format + "'");
    d.erase(d.find_last_not_of("\n") + 1);
    return d;
}

// Report code under test reads its times in UTC, shows dates without the
// year and prints unwrapped unless a test says otherwise.
inline void reportInUtc(int unformatted = 1)
{
    setenv("TZ", "UTC", 1);
    tzset();
    unFormatSig = unformatted;
    zukDisplayYear = 0;
}

#endif
