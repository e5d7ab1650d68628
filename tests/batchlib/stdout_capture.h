// What a piece of report code writes to standard output.
#ifndef STDOUT_CAPTURE_H
#define STDOUT_CAPTURE_H

#include <gtest/gtest.h>

#include <stdio.h>

#include <functional>
#include <string>

inline std::string printed(const std::function<void()> &fn)
{
    fflush(stdout);
    testing::internal::CaptureStdout();
    fn();
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

#endif
