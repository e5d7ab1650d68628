// Test double of the log opening: remembers what it was asked.
#include "conf_doubles.h"

#include <string>

std::string double_openlogIdent, double_openlogDir, double_openlogMask;
int double_openlogStderr = -1;

int _zo_openlog(const char *ident, const char *logdir, int toStderr, const char *maskName)
{
    double_openlogIdent = ident != nullptr ? ident : "";
    double_openlogDir = logdir != nullptr ? logdir : "";
    double_openlogMask = maskName != nullptr ? maskName : "";
    double_openlogStderr = toStderr;
    return 0;
}
