// A stand-in libkrb5 that lacks one optional function (the renewal through
// krb5_get_renewed_creds): every other function the loader looks up jumps
// straight into the system's libkrb5, which this library opens privately,
// so that looking a name up in this library's handle never finds the
// missing one behind it. x86-64 only: each function is a single jump.
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>

#include "lib.krb.h"

#define PARTIAL_TARGET(name) extern "C" __attribute__((visibility("hidden"))) void *real_##name;
KRB_FUNCTIONS(PARTIAL_TARGET)

#define PARTIAL_JUMP(name)                                                                                    \
    asm(".text\n.globl " #name "\n.type " #name ", @function\n" #name ":\n\tjmp *real_" #name "(%rip)\n"      \
        ".size " #name ", .-" #name "\n");
KRB_FUNCTIONS(PARTIAL_JUMP)
// The one left out: not among the library's exported names.
asm(".hidden krb5_get_renewed_creds\n");

#define PARTIAL_DEFINE(name) void *real_##name;
KRB_FUNCTIONS(PARTIAL_DEFINE)

__attribute__((constructor)) static void bindToTheSystemLibrary(void)
{
    void *real = dlopen(KRB5_SYSTEM_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (real == NULL) {
        fprintf(stderr, "krb5_partial: %s\n", dlerror());
        abort();
    }
#define PARTIAL_BIND(name)                                                                                    \
    if ((real_##name = dlsym(real, #name)) == NULL)                                                           \
        abort();
    KRB_FUNCTIONS(PARTIAL_BIND)
}
