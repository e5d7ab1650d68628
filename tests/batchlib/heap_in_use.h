// Bytes the process holds on the heap right now: the sanitizer allocator's
// own count under AddressSanitizer (malloc's statistics do not see its
// heap), malloc's otherwise. Tests compare two readings to show that a
// loop holds its memory flat.
#ifndef HEAP_IN_USE_H
#define HEAP_IN_USE_H

#include <malloc.h>
#include <stddef.h>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's own count (its header is not always installed).
extern "C" size_t __sanitizer_get_current_allocated_bytes(void);
#endif

// Whether two readings can be compared to the byte: under AddressSanitizer.
// malloc's statistics count the chunks its caches keep for reuse as in use,
// so there a loop that frees all it takes can read a few hundred bytes more;
// tests of an exact balance skip elsewhere.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool heapCountIsExact = true;
#else
constexpr bool heapCountIsExact = false;
#endif
constexpr const char *heapCountNotExact = "the heap in use is counted to the byte only under AddressSanitizer";

inline size_t heapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

#endif
