// Log-name printers: turn a class mask, a debug step or a timing level back
// into the configuration text it came from. Each replaces the caller's heap
// text with a new copy and leaves it alone for values it has no text for.
#include "zo.h"
#include "lib.misc.h"

#include <stdlib.h>

#include <string>

struct className {
    const char *name;
    int bit;
};

// Print order of the class names. LC_RESOURCE prints as LC_LOADINDX and
// LC_VARSK has no printed name; a shared bit prints both of its names.
static const struct className printedClasses[] = {
    {"LC_SCHED", LC_SCHED},       {"LC_EXEC", LC_EXEC},       {"LC_TRACE", LC_TRACE},
    {"LC_COMM", LC_COMM},         {"LC_XDR", LC_XDR},         {"LC_CHKPNT", LC_CHKPNT},
    {"LC_FILE", LC_FILE},         {"LC_AFS", LC_AFS},         {"LC_AUTH", LC_AUTH},
    {"LC_HANG", LC_HANG},         {"LC_MULTI", LC_MULTI},     {"LC_SIGNAL", LC_SIGNAL},
    {"LC_DCE", LC_DCE},           {"LC_FOSK", LC_FOSK},       {"LC_SYS", LC_SYS},
    {"LC_JLIMIT", LC_JLIMIT},     {"LC_FAIR", LC_FAIR},       {"LC_PREEMPT", LC_PREEMPT},
    {"LC_PEND", LC_PEND},         {"LC_SULNARD", LC_SULNARD}, {"LC_LOADINDX", LC_LOADINDX},
    {"LC_M_LOG", LC_M_LOG},       {"LC_PERFM", LC_PERFM},     {"LC_MPI", LC_MPI},
    {"LC_JGRP", LC_JGRP},         {"LC_HARVIS", LC_HARVIS},   {"LC_HPC", LC_HPC},
    {"LC_JARRAY", LC_JARRAY},     {"LC_DREVANIX", LC_DREVANIX}, {"LC_ADVRSV", LC_ADVRSV},
    {"LC_MEMORY", LC_MEMORY},     {"LC_RESREQ", LC_RESREQ},
};

static void replaceTextOrEmpty(char **text, const char *value)
{
    free(*text);
    *text = putstr_(value);
}

void putLogClass(int mask, char **text)
{
    if (mask < 0)
        return;
    std::string out;
    for (const struct className &c : printedClasses) {
        if (mask & c.bit) {
            out += c.name;
            out += ' ';
        }
    }
    replaceTextOrEmpty(text, out.c_str());
}

void _putMaskLevel(int step, char **text)
{
    static const char *const debugLevels[] = {"LOG_DEBUG", "LOG_DEBUG1", "LOG_DEBUG2", "LOG_DEBUG3"};

    if (step < 0 || step >= (int)(sizeof(debugLevels) / sizeof(debugLevels[0])))
        return;
    replaceTextOrEmpty(text, debugLevels[step]);
}

void putMaskLevel(int step, char **text)
{
    _putMaskLevel(step, text);
}

void putTimeLevel(int level, char **text)
{
    char buf[16];

    if (level < 1 || level > 5)
        return;
    snprintf(buf, sizeof(buf), "%d", level);
    replaceTextOrEmpty(text, buf);
}
