// The external-scheduler option check on any text, with the switch on in a
// zor.conf of its own, and each section checker on the same text with its
// record handed out and released.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "zuk.h"

// Gives one text to the combined option check, then to the cpuset, pset, SLURM and Cray Linux
// checkers, each with a fresh record. Start-up first writes a zor.conf into a temporary directory
// and points ZOR_ENVDIR at it, so the switch is on before any input runs. The directory is removed
// at exit.
static char dir[] = "/tmp/extsched_fuzz.XXXXXX";
static std::string path;

static void removeConf(void)
{
    // The file goes first, since rmdir removes only an empty directory.
    remove(path.c_str());
    rmdir(dir);
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (mkdtemp(dir) == NULL)
        abort();
    path = std::string(dir) + "/zor.conf";
    atexit(removeConf);
    FILE *fp = fopen(path.c_str(), "w");
    if (fp == NULL)
        abort();
    fprintf(fp, "ZOR_CONFDIR=%s\nZOR_SERVERDIR=%s\nZOR_ENABLE_VOQ=N\n", dir, dir);
    fputs("ZOR_ENABLE_EXTSCHEDULER=y\nZUK_RMS_MAXNUMNODES=2048\nZUK_PSET_MAXPTILE=8\n", fp);
    fclose(fp);
    setenv("ZOR_ENVDIR", dir, 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text((const char *)data, size);
    // Cut at the first NUL, where C strings end: the five bytes "ab\0cd" leave "ab".
    text = text.substr(0, strnlen(text.c_str(), text.size()));

    // extSyntaxChk gets a writable copy, so the checkers below still see the text unchanged.
    std::string whole = text;
    extSyntaxChk(whole.data());
    (void)strlen(extStrError());

    cpusetExtSchedOpt *cpuset = createCpusetExtSchedOptObj();
    cpusetSyntaxCheck(text.c_str(), cpuset);
    freeCpusetExtSchedOptObj(cpuset);

    psetExtOptions pset = {};
    if (psetSyntaxCheck(text.c_str(), &pset, extSchedParams) == 1)
        free(pset.cellList);
    slurmExtOptions slurm = {};
    if (slurmSyntaxCheck(text.c_str(), &slurm) == 1)
        freeSlurmExtOptions(&slurm);
    crayLinuxExtOptions cray = {};
    if (craylinuxSyntaxCheck(text.c_str(), &cray, extSchedParams) == 1)
        free(cray.text);
    getExtSchedOptions(text.c_str(), "SLURM");
    return 0;
}
