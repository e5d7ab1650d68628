// What a piece of report code writes to standard output.
#ifndef STDOUT_CAPTURE_H
#define STDOUT_CAPTURE_H

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <functional>
#include <string>

#include "test_support.h"
#include "zo.h"
#include "zuk.h"

inline std::string printed(const std::function<void()> &fn)
{
    fflush(stdout);
    testing::internal::CaptureStdout();
    fn();
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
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
