// The wrapped sleep behind sleep_record.h; __real_millisleep_ is the
// libraries' own, which the linker's --wrap leaves under that name.
#include "sleep_record.h"

#include <sys/syscall.h>
#include <unistd.h>

// Passes a sleep on to the real one on other threads or while the realTime count is above zero;
// otherwise adds it to a running total and, while the recording count is nonzero, stores it and
// calls the hook.
extern "C" void __real_millisleep_(long msec);

namespace {
std::vector<long> recorded;
std::function<void(int)> hook;
int realTime;
int recording;
long total;

bool onMainThread()
{
    return syscall(SYS_gettid) == getpid();
}
}  // namespace

extern "C" void __wrap_millisleep_(long msec)
{
    if (realTime > 0 || !onMainThread()) {
        __real_millisleep_(msec);
        return;
    }
    // Counted even with no Record alive; a negative delay adds nothing.
    total += msec > 0 ? msec : 0;
    if (recording == 0)
        return;
    // Stored before the hook runs, so the first sleep is reported as 1.
    recorded.push_back(msec);
    if (hook)
        hook((int)recorded.size());
}

namespace sleeps {

Record::Record(std::function<void(int)> onSleep)
{
    recorded.clear();
    hook = std::move(onSleep);
    recording++;
}

Record::~Record()
{
    recording--;
    hook = nullptr;
    recorded.clear();
}

std::vector<long> Record::slept() const
{
    return recorded;
}

long sleptInAll()
{
    return total;
}

RealTime::RealTime()
{
    realTime++;
}

RealTime::~RealTime()
{
    realTime--;
}

}  // namespace sleeps
