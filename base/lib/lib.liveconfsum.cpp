// Control sums of the configuration files the engine depends on: size and
// modification time of each file as read or last written by the engine. A
// file changed, vanished or made unwritable behind the engine's back
// disables live reconfiguration before a stale working copy can overwrite it.
#include <stdlib.h>
#include <string.h>
#include <syslog.h>
#include <sys/stat.h>

#include "lib.liveconfinit.h"
#include "lib.misc.h"
#include "lib.table.h"

namespace {

// The host's path of the file it read for a base name, copied at once.
bool readPathOf(const char *fileName, char *path, size_t size)
{
    if (LiC_Psis_whichFileReading == NULL || fileName == NULL)
        return false;
    const char *p = LiC_Psis_whichFileReading(fileName);
    // An empty path from the host is treated like none, and the callers then skip the file.
    if (p == NULL || p[0] == '\0')
        return false;
    return composePath_(path, size, "%s", p) == 0;
}

// Checks one recorded file; 0 when it is as recorded, else the failure code
// with the path it names in failPath.
int checkOne(const char *path, const confControlSum *sum, char *failPath, size_t size)
{
    static const char fn[] = "LiC_CheckObjectConfControlSum()";
    // A missing file is acceptable only if it was recorded with size 0, which is also what a
    // failed stat leaves in the record.
    if (!LiC_isFileExist(path)) {
        if (sum->status.st_size == 0)
            return LIC_PF_NONE;
        composePath_(failPath, size, "%s", path);
        return LIC_PF_MANUAL_CHANGE;
    }
    // The file was read from outside the working directory and the engine has not dumped it. A
    // copy of the same name now found there was therefore put there by someone else and counts as
    // a manual change.
    if (!sum->inWorkingDir && !sum->backedUp && LiC_Psis_confWorkingDir != NULL) {
        char work[LIC_NAME_BUF_LEN];
        if (composePath_(work, sizeof(work), "%s/%s", LiC_Psis_confWorkingDir, sum->fileName) == 0 &&
            LiC_isFileExist(work)) {
            composePath_(failPath, size, "%s", work);
            return LIC_PF_MANUAL_CHANGE;
        }
    }
    if (sum->inWorkingDir && !LiC_isFileWritable(path)) {
        composePath_(failPath, size, "%s", path);
        return LIC_PF_ACCESS;
    }
    struct stat st;
    if (stat(path, &st) == 0) {
        // Contents are not compared. A size going from 100 to 120, or the same size with another
        // modification time, is enough.
        if (st.st_size != sum->status.st_size || st.st_mtime != sum->status.st_mtime) {
            composePath_(failPath, size, "%s", path);
            return LIC_PF_MANUAL_CHANGE;
        }
        return LIC_PF_NONE;
    }
    if (sum->status.st_size == 0)
        return LIC_PF_NONE;
    zo_syslog(LOG_ERR, "%s: %s(%s) failed.", fn, "stat", path);
    composePath_(failPath, size, "%s", path);
    return LIC_PF_ACCESS;
}

} // namespace

void LiC_CreateObjectConfControlSum(void)
{
    confMappingFile *map = LiC_Psis_confMappingFile;
    if (map == NULL || LiC_ConfCheckSum == NULL || LiC_Psis_persistCheckMode)
        return;
    // The host is switched to its manager user for the file accesses and back afterwards. Leave
    // the loop only by its end, or the switch back is missed.
    LiC_toManager_();
    for (listEntry *e = map->listOfOperationTable->forw; e != (listEntry *)map->listOfOperationTable;
         e = e->forw) {
        operationEntry *op = (operationEntry *)e;
        if (op->fileName == NULL)
            continue;
        // In the LIC_ROLE_KVD role, files such as "zor.cluster.a" get no record and are therefore
        // not checked later.
        if (Lic_flagCaller == LIC_ROLE_KVD &&
            strncmp(op->fileName, LIC_CLUSTER_FILE_PREFIX, strlen(LIC_CLUSTER_FILE_PREFIX)) == 0)
            continue;
        char path[LIC_NAME_BUF_LEN];
        if (!readPathOf(op->fileName, path, sizeof(path)) || !LiC_isFileExist(path))
            continue;
        LiC_CreateAConfControlSum(path, op->fileName, 0);
    }
    LiC_toBatch_();
}

confControlSum *LiC_CreateAConfControlSum(const char *path, const char *fileName, int fromDump)
{
    static const char fn[] = "LiC_CreateAConfControlSum()";
    if (LiC_ConfCheckSum == NULL || path == NULL)
        return NULL;
    // Records are keyed by full path and an existing one is returned as it stands, without a new
    // stat. The table owns the record, so callers must not free it.
    hEnt *ent = h_getEnt_(LiC_ConfCheckSum, path);
    if (ent != NULL && ent->data != NULL)
        return (confControlSum *)ent->data;
    int isNew = 0;
    ent = h_addEnt_(LiC_ConfCheckSum, path, &isNew);
    if (ent == NULL) {
        zo_syslog(LOG_ERR, "%s: %s(%s) failed.", fn, "h_addEnt_", path);
        return NULL;
    }
    confControlSum *sum = (confControlSum *)calloc(1, sizeof(*sum));
    if (sum != NULL)
        sum->fileName = strdup(fileName != NULL ? fileName : "");
    if (sum == NULL || sum->fileName == NULL) {
        free(sum);
        if (LiC_debugOn_())
            zo_syslog(LOG_ERR, "%s: can not create a check sum for <%s>", fn, path);
        // The table entry was added before the record could be allocated, so it is removed again
        // to leave no entry without data.
        h_rmEnt_(LiC_ConfCheckSum, ent);
        return NULL;
    }
    if (stat(path, &sum->status) != 0) {
        zo_syslog(LOG_ERR, "%s: %s(%s) failed.", fn, "stat", path);
        // The record is kept with size 0, which checkOne accepts for a file that does not exist.
        memset(&sum->status, 0, sizeof(sum->status));
    }
    // A dumped file is marked as both backed up and in the working directory. checkOne then skips
    // its search for a foreign copy but requires the file to be writable.
    sum->backedUp = fromDump;
    if (fromDump)
        sum->inWorkingDir = 1;
    else
        sum->inWorkingDir = LiC_Psis_confWorkingDir != NULL && strstr(path, LiC_Psis_confWorkingDir) != NULL;
    ent->data = sum;
    return sum;
}

int LiC_CheckObjectConfControlSum(void)
{
    static const char fn[] = "LiC_CheckObjectConfControlSum()";
    int code = LIC_PF_NONE;
    char failPath[LIC_NAME_BUF_LEN] = "";
    LiC_toManager_();
    if (LiC_ConfCheckSum != NULL) {
        hTabIter iter;
        // The walk stops at the first failure, so failPath and code describe the same file.
        for (hEnt *ent = h_firstEnt_(LiC_ConfCheckSum, &iter); ent != NULL && code == LIC_PF_NONE;
             ent = h_nextEnt_(&iter)) {
            if (ent->data != NULL)
                code = checkOne(ent->key, (const confControlSum *)ent->data, failPath, sizeof(failPath));
        }
    }
    LiC_toBatch_();
    // The outcome is recorded after switching back to the batch user. With no table or no records
    // the check passes.
    if (code != LIC_PF_NONE) {
        LiC_setPersistFail(code, failPath);
        zo_syslog(LOG_DEBUG, "%s: %s", fn, LiC_Psis_persistFailMsg);
        return -1;
    }
    LiC_setPersistFail(LIC_PF_NONE, NULL);
    return 0;
}

// Takes void * so that h_freeTab_ can call it for each entry's data.
void LiC_freeACheckSum(void *data)
{
    confControlSum *sum = (confControlSum *)data;
    if (sum == NULL)
        return;
    free(sum->fileName);
    free(sum);
}

void LiC_freeConfCheckSum(void)
{
    if (LiC_ConfCheckSum == NULL)
        return;
    h_freeTab_(LiC_ConfCheckSum, LiC_freeACheckSum);
    free(LiC_ConfCheckSum);
    // Clearing the pointer makes a second release harmless and turns later record creation into a
    // no-op.
    LiC_ConfCheckSum = NULL;
}
