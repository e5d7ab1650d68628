// Making the libraries' allocations fail on purpose: the test binary is
// linked so that malloc, calloc, realloc and strdup called from our code go
// through a counter. Armed with n, the n-th allocation from then on fails
// (and only that one); disarmed, every allocation passes.
#ifndef ALLOC_FAIL_H
#define ALLOC_FAIL_H

#include <functional>

namespace allocfail {

void arm(long n);
void disarm();
// Allocations counted since the last arm (or disarm).
long counted();
// True when the armed failure was hit.
bool hit();

// Allocations made while one of these lives are neither counted nor failed
// (test set-up inside a run).
struct Paused {
    Paused();
    ~Paused();
};

// Runs body with its n-th allocation failed, for n = 1, 2, ... until a run
// that does not reach the n-th allocation; check(n, failed) runs after each
// run while still disarmed. Returns the number of allocations of a whole run.
long eachFailure(const std::function<void()> &body, const std::function<void(long)> &check);

}  // namespace allocfail

#endif
