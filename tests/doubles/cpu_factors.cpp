// Test doubles of the load-information client's CPU factor queries and of
// its daemon ping.
#include "doubles.h"

// Serves the factor queries from one answer and one call count, so failures are spread over
// whichever queries come first: with double_cpuFactorFailFirst at 2, calls 1 and 2 fail and call 3
// succeeds.
float double_cpuFactor = 1.5f;
int double_cpuFactorFailFirst = 0;
int double_cpuFactorError = ZOE_VORN_DOWN;
int double_cpuFactorCalls = 0;
int double_pingVornCalls = 0;

static float *answer(const char *name)
{
    // Callers get a pointer to this one variable, so a later successful query overwrites what they
    // hold.
    static float factor;
    double_cpuFactorCalls++;
    if (name == NULL || double_cpuFactorCalls <= double_cpuFactorFailFirst) {
        zoerrno = double_cpuFactorError;
        return NULL;
    }
    factor = double_cpuFactor;
    return &factor;
}

float *zo_gethostfactor(const char *host)
{
    return answer(host);
}

float *zo_getmodelfactor(const char *model)
{
    return answer(model);
}

int double_hostFactor4YaskelmResult = 0;

int zo_gethostfactor4Yaskelm(const char *host, float *factor)
{
    // A null host becomes an empty name here, so unlike the other two queries it does not fail for
    // that.
    float *f = answer(host != NULL ? host : "");
    if (f == NULL)
        return -1;
    if (double_hostFactor4YaskelmResult != 0)
        return double_hostFactor4YaskelmResult;
    *factor = *f;
    return 0;
}

int pingVorn(const char *)
{
    double_pingVornCalls++;
    return 0;
}
