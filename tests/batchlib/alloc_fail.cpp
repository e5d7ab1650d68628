// The allocation counter behind alloc_fail.h; the __real_ functions are the
// ones the linker's --wrap leaves (the sanitizers' own allocator).
#include "alloc_fail.h"

#include <errno.h>
#include <stddef.h>

extern "C" {
void *__real_malloc(size_t size);
void *__real_calloc(size_t n, size_t size);
void *__real_realloc(void *p, size_t size);
char *__real_strdup(const char *s);
void __real_free(void *p);
}

namespace {
long failAt;        // 0: disarmed
long seen;
bool failed;
int paused;
long live;   // blocks taken through the wrappers and not given back

bool failNow()
{
    if (paused > 0)
        return false;
    seen++;
    if (failAt != 0 && seen == failAt) {
        failed = true;
        errno = ENOMEM;
        return true;
    }
    return false;
}

template <typename T> T *taken(T *p)
{
    if (p != nullptr)
        live++;
    return p;
}
}  // namespace

extern "C" {
void *__wrap_malloc(size_t size)
{
    return failNow() ? nullptr : taken(__real_malloc(size));
}

void *__wrap_calloc(size_t n, size_t size)
{
    return failNow() ? nullptr : taken(__real_calloc(n, size));
}

void *__wrap_realloc(void *p, size_t size)
{
    if (failNow())
        return nullptr;
    void *q = __real_realloc(p, size);
    if (p == nullptr)
        taken(q);
    else if (q == nullptr && size == 0)
        live--;
    return q;
}

char *__wrap_strdup(const char *s)
{
    return failNow() ? nullptr : taken(__real_strdup(s));
}

void __wrap_free(void *p)
{
    if (p != nullptr)
        live--;
    __real_free(p);
}
}

namespace allocfail {

Paused::Paused()
{
    paused++;
}

Paused::~Paused()
{
    paused--;
}

void arm(long n)
{
    failAt = n;
    seen = 0;
    failed = false;
}

void disarm()
{
    failAt = 0;
    seen = 0;
    failed = false;
}

long counted()
{
    return seen;
}

bool hit()
{
    return failed;
}

long liveBlocks()
{
    return live;
}

long eachFailure(const std::function<void()> &body, const std::function<void(long)> &check)
{
    disarm();
    body();
    long total = seen;
    for (long n = 1; n <= total; n++) {
        arm(n);
        body();
        bool reached = failed;
        disarm();
        if (!reached)
            break;
        check(n);
    }
    disarm();
    return total;
}

}  // namespace allocfail
