// What the JOB_NEW/JOB_MODIFY and JOB_MODIFY2 lines share: limits
// written from their 64-bit values, the extension pairs and the completion
// they drive (full project name, 64-bit limits), allocated hosts, data-staging
// files, and the release and copy of their lists.
#ifndef ZUK_EVSUBMIT_H
#define ZUK_EVSUBMIT_H

#include "zuk.h"
#include "zuk.evfield.h"

#include <stdio.h>
#include <stdlib.h>

// The project name field holds this many characters; a longer name
// travels whole as extension pair 1062.
enum { EV_PROJECT_FIELD = 59, EV_EXT_LIMITS = 1086 };

// The twelve limits as the line carries them: 0 to 2147483647 as they are,
// larger ones -1, negative ones their low 32 bits.
void evLimitsOut_(const int64_t *limits64, int *out);

// A heap copy of "" (55 when it cannot be had).
int evEmptyStr_(char **field);

int evReadSubmitExt_(char **cp, struct submit_ext **ext, enum evStrStep step);
int evPutSubmitExt_(FILE *fp, const struct submit_ext *ext);
int evPutSubmitExt_(struct evOut_ *out, const struct submit_ext *ext);
// After the extension pairs are read: pair 1062 replaces the project name,
// pair 1086 gives the 64-bit limits (missing numbers -1), and a -1 there
// takes the line's limit when that is 0 or more.
int evCompleteSubmit_(struct submit_ext *ext, char **projectName, const int *rLimits,
                      int64_t *rLimits64);
int evPutProject_(FILE *fp, const char *name);
int evPutProject_(struct evOut_ *out, const char *name);

int evReadAllocHosts_(char **cp, struct allocHostInfo **hosts);
int evPutAllocHosts_(FILE *fp, const struct allocHostInfo *hosts);
int evPutAllocHosts_(struct evOut_ *out, const struct allocHostInfo *hosts);
int evReadStinFiles_(char **cp, int *count, struct stinFile **files, enum evStrStep step);
int evPutStinFiles_(FILE *fp, int count, const struct stinFile *files);
int evPutStinFiles_(struct evOut_ *out, int count, const struct stinFile *files);
int evPutStrList_(FILE *fp, int count, char **names);
int evPutStrList_(struct evOut_ *out, int count, char **names);

void evFreeStrs_(int *count, char ***array);
void evFreeXf_(int *count, struct xFile **xf);
void evFreeStinFiles_(int *count, struct stinFile **files);

// Copies for the record copies: 0, or 55 with what was made kept in dst.
int evCopyStrs_(int count, char **src, char ***dst);
int evCopyXf_(int count, const struct xFile *src, struct xFile **dst);
int evCopyStinFiles_(int count, const struct stinFile *src, struct stinFile **dst);
int evCopyAllocHosts_(const struct allocHostInfo *src, struct allocHostInfo **dst);
int evCopyExt_(const struct submit_ext *src, struct submit_ext **dst);
int evCopyNetwork_(const struct networkReq *src, struct networkReq *dst, int emptyForNull);

// Release and copy of the lists that the submission and modification
// records both hold (member names alike); strings are each record's own.
template <typename R> void evFreeSubmitLists_(R *rec)
{
    evFreeStrs_(&rec->numAskedHosts, &rec->askedHosts);
    evFreeStrs_(&rec->numAskedClusters, &rec->askedClusters);
    evFreeStrs_(&rec->numExcludeUsrGroups, &rec->excludeUsrGroups);
    evFreeXf_(&rec->nxf, &rec->xf);
    evFreeStinFiles_(&rec->nStinFile, &rec->stinFile);
    free(rec->network.protocols);
    rec->network.protocols = NULL;
    freeSubmitExt(&rec->submitExt);
    freeAllocHostInfo(&rec->allocHosts);
}

// dst holds a plain copy of src: its lists are cleared, then duplicated;
// 1 when all were had, 0 when memory ran out (what was made stays).
template <typename R> int evCopySubmitLists_(R *dst, const R *src)
{
    dst->askedHosts = dst->askedClusters = dst->excludeUsrGroups = NULL;
    dst->numAskedHosts = dst->numAskedClusters = dst->numExcludeUsrGroups = 0;
    dst->xf = NULL;
    dst->nxf = 0;
    dst->stinFile = NULL;
    dst->nStinFile = 0;
    dst->network.protocols = NULL;
    dst->submitExt = NULL;
    dst->allocHosts = NULL;
    int ok = evCopyStrs_(src->numAskedHosts, src->askedHosts, &dst->askedHosts) == 0;
    dst->numAskedHosts = dst->askedHosts != NULL ? src->numAskedHosts : 0;
    ok &= evCopyStrs_(src->numAskedClusters, src->askedClusters, &dst->askedClusters) == 0;
    dst->numAskedClusters = dst->askedClusters != NULL ? src->numAskedClusters : 0;
    ok &= evCopyStrs_(src->numExcludeUsrGroups, src->excludeUsrGroups, &dst->excludeUsrGroups) == 0;
    dst->numExcludeUsrGroups = dst->excludeUsrGroups != NULL ? src->numExcludeUsrGroups : 0;
    ok &= evCopyXf_(src->nxf, src->xf, &dst->xf) == 0;
    dst->nxf = dst->xf != NULL ? src->nxf : 0;
    ok &= evCopyStinFiles_(src->nStinFile, src->stinFile, &dst->stinFile) == 0;
    dst->nStinFile = dst->stinFile != NULL ? src->nStinFile : 0;
    ok &= evCopyNetwork_(&src->network, &dst->network, 1) == 0;
    ok &= evCopyExt_(src->submitExt, &dst->submitExt) == 0;
    ok &= evCopyAllocHosts_(src->allocHosts, &dst->allocHosts) == 0;
    return ok;
}

#endif
