// The modify-file reader on any text: the input is written as the modify
// file of one hook directory and read into a record whose texts the reader
// may replace, in the submission and in the switch mode.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <syslog.h>
#include <unistd.h>

#include <string>

#include "lib.initenv.h"
#include "zuk.h"
#include "zuk.mervot.h"

static char dir[] = "/tmp/mervotmod_fuzz.XXXXXX";

static void removeDir(void)
{
    hookDirRemove_();
    rmdir(dir);
}

static void writeFile(const char *path, const uint8_t *data, size_t size)
{
    FILE *fp = fopen(path, "w");
    if (fp == NULL)
        abort();
    fwrite(data, 1, size, fp);
    fclose(fp);
}

static void freeText(char **t)
{
    free(*t);
    *t = NULL;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (mkdtemp(dir) == NULL)
        abort();
    zoTmpDir_ = dir;
    // Every refused line is logged; the log itself is not under test.
    zo_setlogmask(LOG_UPTO(LOG_CRIT));
    atexit(removeDir);
    if (hookDirMake_() < 0)
        abort();
    return 0;
}

// The transfer count sizes an array the reader allocates whole; counts
// past a few thousand only measure the allocator.
static bool hugeTransferCount(const std::string &text)
{
    for (size_t at = text.find("OTHER_FILES"); at != std::string::npos; at = text.find("OTHER_FILES", at + 1)) {
        size_t p = text.find_first_not_of(" \t=", at + 11);
        size_t digits = p == std::string::npos ? 0 : text.find_first_not_of("0123456789", p);
        if (p != std::string::npos && (digits == std::string::npos ? text.size() : digits) - p > 4)
            return true;
    }
    return false;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (hugeTransferCount(std::string((const char *)data, size)))
        return 0;
    struct submit rec;
    memset(&rec, 0, sizeof(rec));
    for (int i = 0; i < ZUK_RLIM_NLIMITS; i++)
        rec.rLimits[i] = rec.rLimits64[i] = -1;
    rec.queue = strdup("q0");
    rec.jobName = strdup("j");
    rec.options = SUB_QUEUE | SUB_JOB_NAME;
    int mode = MERVOT_MODE_FREE | (size > 0 && (data[0] & 1) ? MERVOT_MODE_SWITCH : 0);
    writeFile(modifyFilePath_(), data, size);
    mervotModifyJobOption(&rec, mode);

    char **texts[] = {&rec.jobName, &rec.queue, &rec.inFile, &rec.outFile, &rec.errFile, &rec.userGroup,
                      &rec.chkpntDir, &rec.hostSpec, &rec.dependCond, &rec.resReq, &rec.preExecCmd,
                      &rec.loginShell, &rec.mailUser, &rec.projectName, &rec.timeEvent, &rec.exceptList,
                      &rec.warningAction, &rec.jobGroup, &rec.sla, &rec.licenseProject, &rec.app,
                      &rec.apsValue, &rec.postExecCmd, &rec.cwd, &rec.requeueEValues, &rec.rsvId,
                      &rec.notifyCmd, &rec.jobDescription, &rec.gdVmActions, &rec.gdTmpls, &rec.outdir,
                      &rec.networkReq, &rec.hostFile, &rec.subEnvVars, &rec.dataReq, &rec.dataGrp,
                      &rec.command, &rec.modCommand, &rec.extsched};
    for (char **t : texts)
        freeText(t);
    if (rec.askedHosts != NULL) {
        for (int i = 0; i < rec.numAskedHosts; i++)
            free(rec.askedHosts[i]);
        free(rec.askedHosts);
    }
    for (int i = 0; i < rec.nxf; i++) {
        free(rec.xf[i].subFn);
        free(rec.xf[i].execFn);
    }
    free(rec.xf);
    freeSubmitExt(&rec.submitExt);
    return 0;
}
