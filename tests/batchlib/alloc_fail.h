// Making the libraries' allocations fail on purpose: the test binary is
// linked so that malloc, calloc, realloc, strdup and free called from our
// code go through a counter. Armed with n, the n-th allocation from then on fails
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
// Blocks our code holds: those malloc, calloc, realloc and strdup gave it,
// less those it freed. Two readings around a piece of work that takes and
// gives back memory only through these count what it kept, block by block
// (a block libc or the C++ runtime allocated and our code freed reads as
// one less).
long liveBlocks();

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
