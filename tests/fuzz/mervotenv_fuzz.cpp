// The environment-change file of the master submission programs on any
// text: the input is written as that file, its names are saved, and each
// line becomes a process variable (and, for the image and affinity keys, a
// submission extension), with the list of set names or without. After each
// input the process environment is put back as it was at start-up, so that
// inputs do not pile variables up or see each other's.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <syslog.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "lib.initenv.h"
#include "zuk.h"
#include "zuk.mervot.h"

extern char **environ;

static char dir[] = "/tmp/mervotenv_fuzz.XXXXXX";
static std::map<std::string, std::string> startEnv;

static void removeDir(void)
{
    hookDirRemove_();
    rmdir(dir);
}

static std::map<std::string, std::string> currentEnv(void)
{
    std::map<std::string, std::string> env;
    for (char **e = environ; e != NULL && *e != NULL; e++) {
        const char *eq = strchr(*e, '=');
        if (eq != NULL)
            env.emplace(std::string(*e, (size_t)(eq - *e)), eq + 1);
    }
    return env;
}

static void restoreEnv(void)
{
    for (const auto &[name, value] : currentEnv()) {
        auto was = startEnv.find(name);
        if (was == startEnv.end())
            unsetenv(name.c_str());
        else if (was->second != value)
            setenv(name.c_str(), was->second.c_str(), 1);
    }
    for (const auto &[name, value] : startEnv)
        if (getenv(name.c_str()) == NULL)
            setenv(name.c_str(), value.c_str(), 1);
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (mkdtemp(dir) == NULL)
        abort();
    zoTmpDir_ = dir;
    zo_setlogmask(LOG_UPTO(LOG_CRIT));
    atexit(removeDir);
    if (hookDirMake_() < 0)
        abort();
    startEnv = currentEnv();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    bool withList = size > 0 && (data[0] & 1);
    FILE *fp = fopen(modifyEnvFilePath_(), "w");
    if (fp == NULL)
        abort();
    fwrite(data, 1, size, fp);
    fclose(fp);

    struct submit rec;
    memset(&rec, 0, sizeof(rec));
    saveMervotEnvContent();
    listHeader *list = NULL;
    mervotModifyEnv(withList ? &list : NULL, &rec);
    if (access(modifyEnvFilePath_(), F_OK) == 0)
        abort();   // the file is used up
    clearMervotEnvs(withList ? &list : NULL);
    freeSubmitExt(&rec.submitExt);
    restoreEnv();
    return 0;
}
