// An AFS library for the tests of PAG creation: k_setpag answers what
// KOPENAFS_PEER_RESULT says (0 when unset) and counts its calls in
// KOPENAFS_PEER_CALLS. Built without KOPENAFS_PEER_SETPAG it lacks k_setpag.
#include <stdio.h>
#include <stdlib.h>

#ifdef KOPENAFS_PEER_SETPAG
extern "C" int k_setpag(void)
{
    const char *calls = getenv("KOPENAFS_PEER_CALLS");
    char text[16];
    snprintf(text, sizeof(text), "%d", calls != NULL ? atoi(calls) + 1 : 1);
    setenv("KOPENAFS_PEER_CALLS", text, 1);
    const char *result = getenv("KOPENAFS_PEER_RESULT");
    return result != NULL ? atoi(result) : 0;
}
#else
extern "C" int k_hasafs(void)
{
    return 0;
}
#endif
