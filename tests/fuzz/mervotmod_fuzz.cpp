// The site programs' answers on any text: the input is written as the
// modify file and then as the modify-environment file of one hook
// directory, and read into a record whose texts the reader may replace.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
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
    atexit(removeDir);
    if (hookDirMake_() < 0)
        abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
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
    writeFile(modifyEnvFilePath_(), data, size);
    saveMervotEnvContent();
    listHeader *list = NULL;
    mervotModifyEnv(&list, &rec);
    clearMervotEnvs(&list);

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
    freeSubmitExt(&rec.submitExt);
    return 0;
}
