// The test binaries are linked with --wrap=millisleep_, so every sleep of
// the libraries lands here: on the process's main thread it returns at once,
// and the delay asked is recorded while a Record lives; other threads (the
// profiler's dump thread) and RealTime scopes sleep for real.
#ifndef SLEEP_RECORD_H
#define SLEEP_RECORD_H

#include <functional>
#include <vector>

namespace sleeps {

// Records the delays asked while it lives (in milliseconds, in order); when
// given, onSleep runs at each of them with the number of the sleep (1, 2,
// ...), standing for what happens in the world meanwhile.
class Record {
public:
    explicit Record(std::function<void(int)> onSleep = nullptr);
    ~Record();
    Record(const Record &) = delete;
    Record &operator=(const Record &) = delete;
    std::vector<long> slept() const;
};

// The whole delay the process's main thread has asked so far, in
// milliseconds: a clock that moves only when the libraries sleep.
long sleptInAll();

// Sleeps wait in real time while one lives: for loops that wait on the
// clock while a peer stalls.
class RealTime {
public:
    RealTime();
    ~RealTime();
    RealTime(const RealTime &) = delete;
    RealTime &operator=(const RealTime &) = delete;
};

}  // namespace sleeps

#endif
