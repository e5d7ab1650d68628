// Captures what zo_syslog writes while the object lives: the log goes to
// standard error at every level, and text() gives back what was written.
#ifndef TEST_LOG_CAPTURE_H
#define TEST_LOG_CAPTURE_H

#include <gtest/gtest.h>
#include <string>

#include "zo.h"

class StderrLog {
public:
    StderrLog() : mask_(logmask), dest_(getLog_dest())
    {
        setLog_dest(ZO_LOGDEST_STDERR);
        logmask = 0x7ff;
        testing::internal::CaptureStderr();
    }
    ~StderrLog()
    {
        if (!done_)
            text();
    }
    StderrLog(const StderrLog &) = delete;
    StderrLog &operator=(const StderrLog &) = delete;
    // Everything logged since the start; ends the capture.
    std::string text()
    {
        if (!done_) {
            text_ = testing::internal::GetCapturedStderr();
            logmask = mask_;
            setLog_dest(dest_);
            done_ = true;
        }
        return text_;
    }
private:
    int mask_;
    int dest_;
    bool done_ = false;
    std::string text_;
};

// True when the text holds the part.
inline bool holds(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

#endif
