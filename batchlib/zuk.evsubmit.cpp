// Submission parts shared by the job submission and modification records.
#include "zuk.evsubmit.h"
#include "lib.misc.h"
#include "zuk.evfield.h"

#include <limits.h>
#include <unordered_map>
#include <stdlib.h>
#include <string.h>

void evLimitsOut_(const int64_t *limits64, int *out)
{
    for (int i = 0; i < ZUK_RLIM_NLIMITS; i++) {
        int64_t v = limits64[i];
        out[i] = v > INT_MAX ? -1 : (int)(int32_t)(uint32_t)(uint64_t)v;
    }
}

int evEmptyStr_(char **field)
{
    *field = evStrdup_("");
    return *field == NULL ? ZUKE_NO_MEM : 0;
}

// The pairs go straight into a list sized by their count, a key already
// there getting the new value, so that many pairs are read in linear time.
int evReadSubmitExt_(char **cp, struct submit_ext **ext, enum evStrStep step)
{
    *ext = NULL;
    int count;
    if (evCount_(cp, &count, "%s offset[%d:%d] submitExt"))
        return ZUKE_EVENT_FORMAT;
    if (count < 1)
        return 0;
    struct submit_ext *list = (struct submit_ext *)evCalloc_(1, sizeof(*list));
    if (list == NULL)
        return ZUKE_NO_MEM;
    *ext = list;
    list->ids = (int *)evCalloc_((size_t)count, sizeof(int));
    list->values = (char **)evCalloc_((size_t)count, sizeof(char *));
    if (list->ids == NULL || list->values == NULL) {
        freeSubmitExt(ext);
        return ZUKE_NO_MEM;
    }
    std::unordered_map<int, int> slot;
    for (int i = 0; i < count; i++) {
        int key, rc;
        char *value = NULL;
        if (evInts_(cp, {&key}, "%s offset[%d:%d] key"))
            return ZUKE_EVENT_FORMAT;
        if ((rc = evHeapStr_(cp, &value, "value", step)))
            return rc;
        auto found = slot.find(key);
        if (found != slot.end()) {
            evFree_(list->values[found->second]);
            list->values[found->second] = value;
            continue;
        }
        slot[key] = list->count;
        list->ids[list->count] = key;
        list->values[list->count++] = value;
    }
    return 0;
}

int evPutSubmitExt_(evOut_ *fp, const struct submit_ext *ext)
{
    int count = ext != NULL ? ext->count : 0;
    if (evPutf_(fp, " %d", count))
        return ZUKE_SYS_CALL;
    for (int i = 0; i < count; i++) {
        int rc;
        if ((rc = evPutf_(fp, " %d", ext->ids[i])) || (rc = evPutStr_(fp, ext->values[i])))
            return rc;
    }
    return 0;
}

int evCompleteSubmit_(struct submit_ext *ext, char **projectName, const int *rLimits,
                      int64_t *rLimits64)
{
    const char *full = get_pairFromSubmit_ext(ext, SUBMIT_EXT_LONG_PROJECT);
    if (full != NULL) {
        char *copy = evStrdup_(full);
        if (copy == NULL)
            return ZUKE_NO_MEM;
        evFree_(*projectName);
        *projectName = copy;
    }
    for (int i = 0; i < ZUK_RLIM_NLIMITS; i++)
        rLimits64[i] = -1;
    const char *limits = get_pairFromSubmit_ext(ext, EV_EXT_LIMITS);
    // Only the value itself is read; numbers it lacks stay -1.
    for (int i = 0; limits != NULL && i < ZUK_RLIM_NLIMITS; i++) {
        long long v;
        if (!evTakeNum_(&limits, &v))
            break;
        rLimits64[i] = v;
    }
    for (int i = 0; i < ZUK_RLIM_NLIMITS; i++)
        if (rLimits64[i] == -1 && rLimits[i] >= 0)
            rLimits64[i] = rLimits[i];
    return 0;
}

int evPutProject_(evOut_ *fp, const char *name)
{
    if (name == NULL)
        return ZUKE_SYS_CALL;
    if (strlen(name) <= EV_PROJECT_FIELD)
        return evPutStr_(fp, name);
    char *cut = evStrndup_(name, EV_PROJECT_FIELD);
    if (cut == NULL)
        return ZUKE_NO_MEM;
    int rc = evPutStr_(fp, cut);
    evFree_(cut);
    return rc;
}

int evReadAllocHosts_(char **cp, struct allocHostInfo **hosts)
{
    *hosts = NULL;
    int count;
    if (evCount_(cp, &count, "%s offset[%d:%d] numAllocHosts"))
        return ZUKE_EVENT_FORMAT;
    if (count <= 0)
        return 0;
    struct allocHostInfo *list = (struct allocHostInfo *)evCalloc_(1, sizeof(*list));
    if (list == NULL)
        return ZUKE_NO_MEM;
    list->hostNames = (char **)evCalloc_((size_t)count, sizeof(char *));
    list->numSlots = (int *)evCalloc_((size_t)count, sizeof(int));
    if (list->hostNames == NULL || list->numSlots == NULL) {
        // Pieces of the reading function's arena, maybe: evFree_ knows them.
        evFree_(list->hostNames);
        evFree_(list->numSlots);
        evFree_(list);
        return ZUKE_NO_MEM;
    }
    list->numAllocHosts = count;
    *hosts = list;
    for (int i = 0; i < count; i++) {
        int rc = evElemStr_(cp, &list->hostNames[i], "allocHosts", i);
        if (rc != 0) {
            list->numAllocHosts = i;
            return rc;
        }
        if (evInts_(cp, {&list->numSlots[i]}, "%s offset[%d:%d]: allocHosts->numSlots[%d]", i))
            return ZUKE_EVENT_FORMAT;
    }
    return 0;
}

int evPutAllocHosts_(evOut_ *fp, const struct allocHostInfo *hosts)
{
    int count = hosts != NULL && hosts->hostNames != NULL && hosts->numSlots != NULL
                    ? hosts->numAllocHosts
                    : 0;
    if (evPutf_(fp, " %d", count))
        return ZUKE_SYS_CALL;
    for (int i = 0; i < count; i++) {
        int rc;
        if ((rc = evPutStr_(fp, hosts->hostNames[i])) ||
            (rc = evPutf_(fp, " %d", hosts->numSlots[i])))
            return rc;
    }
    return 0;
}

static void freeStinStrings(struct stinFile *f)
{
    evFree_(f->host);
    evFree_(f->name);
    evFree_(f->hash);
    f->host = f->name = f->hash = NULL;
}

int evReadStinFiles_(char **cp, int *count, struct stinFile **files, enum evStrStep step)
{
    static const char countLiteral[] = "%s offset[%d:%d] data staging options nStinFile";
    char *start = *cp;
    if (evCount_(cp, count, countLiteral))
        return ZUKE_EVENT_FORMAT;
    if (*count < 1) {
        // The writer writes an empty list as " 0"; a reader refuses it.
        *count = 0;
        evMessage_(countLiteral, evColumn_(start), 2);
        return ZUKE_EVENT_FORMAT;
    }
    *files = (struct stinFile *)evCalloc_((size_t)*count, sizeof(struct stinFile));
    if (*files == NULL) {
        *count = 0;
        return ZUKE_NO_MEM;
    }
    for (int i = 0; i < *count; i++) {
        struct stinFile *f = &(*files)[i];
        if (evInts_(cp, {&f->options}, "%s offset[%d:%d] data staging options stinFile[%d].options",
                    i))
            return ZUKE_EVENT_FORMAT;
        f->size = (uint64_t)-1;
        f->modifyTime = 0;
        static const char *const labels[3] = {"stinFile[%d].host", "stinFile[%d].name",
                                              "stinFile[%d].hash"};
        char **fields[3] = {&f->host, &f->name, &f->hash};
        for (int k = 0; k < 3; k++) {
            int rc = evHeapStrAt_(cp, fields[k], labels[k], i, step);
            if (rc == ZUKE_NO_MEM)
                evFreeStinFiles_(count, files);
            if (rc != 0)
                return rc;
        }
        const char *at = *cp;
        long long size = 0, mtime = 0;
        int got = evTakeNum_(&at, &size);
        if (got && evTakeNum_(&at, &mtime))
            got++;
        if (got == 2) {
            f->size = (uint64_t)size;
            f->modifyTime = (int)mtime;
        }
        if (evScanned_(cp, got, 2, (int)(at - *cp),
                       "%s offset[%d:%d] stinFile[%d].size stinFile[%d].modifyTime", i, i)) {
            freeStinStrings(f);
            *count = i;
            return ZUKE_EVENT_FORMAT;
        }
    }
    return 0;
}

int evPutStinFiles_(evOut_ *fp, int count, const struct stinFile *files)
{
    if (evPutf_(fp, " %d", count))
        return ZUKE_SYS_CALL;
    for (int i = 0; files != NULL && i < count; i++) {
        const struct stinFile *f = &files[i];
        int rc;
        if ((rc = evPutf_(fp, " %d", f->options)) || (rc = evPutStr_(fp, f->host)) ||
            (rc = evPutStr_(fp, f->name)) || (rc = evPutStr_(fp, f->hash)) ||
            (rc = evPutf_(fp, " %lld %d", (long long)f->size, (int)f->modifyTime)))
            return rc;
    }
    return 0;
}

int evPutStrList_(evOut_ *fp, int count, char **names)
{
    if (evPutf_(fp, " %d", count))
        return ZUKE_SYS_CALL;
    for (int i = 0; i < count; i++) {
        int rc = evPutStr_(fp, names != NULL ? names[i] : NULL);
        if (rc != 0)
            return rc;
    }
    return 0;
}

void evFreeStrs_(int *count, char ***array)
{
    for (int i = 0; *array != NULL && i < *count; i++)
        evFree_((*array)[i]);
    evFree_(*array);
    *array = NULL;
    *count = 0;
}

void evFreeXf_(int *count, struct xFile **xf)
{
    for (int i = 0; *xf != NULL && i < *count; i++)
        freeXFile(&(*xf)[i]);
    evFree_(*xf);
    *xf = NULL;
    *count = 0;
}

void evFreeStinFiles_(int *count, struct stinFile **files)
{
    for (int i = 0; *files != NULL && i < *count; i++)
        freeStinStrings(&(*files)[i]);
    evFree_(*files);
    *files = NULL;
    *count = 0;
}

int evCopyStrs_(int count, char **src, char ***dst)
{
    *dst = NULL;
    if (count < 1 || src == NULL)
        return 0;
    *dst = dupStrArray(src, count);
    return *dst == NULL ? ZUKE_NO_MEM : 0;
}

static int dupInto(char **to, const char *from)
{
    *to = NULL;
    if (from == NULL)
        return 1;
    *to = evStrdup_(from);
    return *to != NULL;
}

int evCopyXf_(int count, const struct xFile *src, struct xFile **dst)
{
    *dst = NULL;
    if (count < 1 || src == NULL)
        return 0;
    *dst = (struct xFile *)evCalloc_((size_t)count, sizeof(struct xFile));
    if (*dst == NULL)
        return ZUKE_NO_MEM;
    int ok = 1;
    for (int i = 0; i < count; i++) {
        (*dst)[i].options = src[i].options;
        ok &= dupInto(&(*dst)[i].subFn, src[i].subFn);
        ok &= dupInto(&(*dst)[i].execFn, src[i].execFn);
    }
    return ok ? 0 : ZUKE_NO_MEM;
}

int evCopyStinFiles_(int count, const struct stinFile *src, struct stinFile **dst)
{
    *dst = NULL;
    if (count < 1 || src == NULL)
        return 0;
    *dst = (struct stinFile *)evCalloc_((size_t)count, sizeof(struct stinFile));
    if (*dst == NULL)
        return ZUKE_NO_MEM;
    int ok = 1;
    for (int i = 0; i < count; i++) {
        struct stinFile *to = &(*dst)[i];
        to->options = src[i].options;
        to->size = src[i].size;
        to->modifyTime = src[i].modifyTime;
        ok &= dupInto(&to->host, src[i].host);
        ok &= dupInto(&to->name, src[i].name);
        ok &= dupInto(&to->hash, src[i].hash);
    }
    return ok ? 0 : ZUKE_NO_MEM;
}

int evCopyAllocHosts_(const struct allocHostInfo *src, struct allocHostInfo **dst)
{
    *dst = NULL;
    if (src == NULL || src->numAllocHosts <= 0)
        return 0;
    copyAllocHostInfo(dst, src);
    return *dst == NULL ? ZUKE_NO_MEM : 0;
}

int evCopyExt_(const struct submit_ext *src, struct submit_ext **dst)
{
    *dst = NULL;
    if (src == NULL)
        return 0;
    *dst = copySubmitExt(src);
    return *dst == NULL ? ZUKE_NO_MEM : 0;
}

int evCopyNetwork_(const struct networkReq *src, struct networkReq *dst, int emptyForNull)
{
    *dst = *src;
    dst->protocols = NULL;
    const char *from = src->protocols;
    if (from == NULL && !emptyForNull)
        return 0;
    dst->protocols = evStrdup_(from != NULL ? from : "");
    return dst->protocols == NULL ? ZUKE_NO_MEM : 0;
}

// The stream forms: the fields made in a line buffer of the call's own.
int evPutSubmitExt_(FILE *fp, const struct submit_ext *ext)
{
    return evStreamForm_(fp, evPutSubmitExt_, ext);
}

int evPutProject_(FILE *fp, const char *name)
{
    return evStreamForm_(fp, evPutProject_, name);
}

int evPutAllocHosts_(FILE *fp, const struct allocHostInfo *hosts)
{
    return evStreamForm_(fp, evPutAllocHosts_, hosts);
}

int evPutStinFiles_(FILE *fp, int count, const struct stinFile *files)
{
    return evStreamForm_(fp, evPutStinFiles_, count, files);
}

int evPutStrList_(FILE *fp, int count, char **names)
{
    return evStreamForm_(fp, evPutStrList_, count, names);
}
