// Shared-object loading for plug-ins. This build loads no plug-in: every
// library is reported absent, so callers always fall back to their built-in
// behaviour.
#include <errno.h>

#include "lib.so.h"

void *soOpen_(const char *path)
{
    (void)path;
    errno = ENOENT;
    return nullptr;
}

void *soSym_(void *handle, const char *symbol)
{
    (void)handle;
    (void)symbol;
    return nullptr;
}

void soClose_(void *handle)
{
    (void)handle;
}
