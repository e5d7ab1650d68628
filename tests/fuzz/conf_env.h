// Shared by the targets of configuration readers: the base library's
// environment loaded once from a zor.conf of the target's own, naming
// its directory as the configuration and server directory, with host
// names taken as written (the system resolver stays out).
#ifndef FUZZ_CONF_ENV_H
#define FUZZ_CONF_ENV_H

#include <stdlib.h>

#include <string>

#include "fuzz_support.h"
#include "lib.initenv.h"

namespace fuzz {

inline void confEnvironment(const std::string &dir)
{
    writeFile(dir + "/zor.conf", "ZOR_CONFDIR=" + dir + "\nZOR_SERVERDIR=" + dir + "\nZOR_ENABLE_VOQ=N\n");
    setenv("ZOR_ENVDIR", dir.c_str(), 1);
    setenv("DISABLE_HNAME_SERVER", "1", 1);
    if (initenv_(NULL, NULL) < 0)
        abort();
}

}  // namespace fuzz

#endif
