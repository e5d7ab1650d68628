// Host allocation of reservations: which asked hosts can give slots in a
// window (or, for a host reservation, be held whole), the allocation
// vector built from them, and entering it into and out of the planners.
#include <stdlib.h>
#include <string.h>

#include "zuk.rsv.h"

namespace {

bool debugOn()
{
    return (logclass & (LC_TRACE | LC_ADVRSV)) != 0;
}

bool isHostUnit(int options, const char *unit)
{
    return !(options & RSV_OPT_SYSTEM) && unit != NULL && strcasecmp(unit, "host") == 0;
}

void enter(struct RsvTimeTbl *tbl, const char *host, const char *window, int recurring, ResPlannerOp op, int count,
           int insert, const struct RsvEnt *ent)
{
    listHeader *list = RsvTimeTbl_getPlannerList(tbl, host);
    ResPlannerList_map(list, tbl, host, window, recurring, op, &count, insert, ent);
}

}  // namespace

struct ResAlloc *ResAlloc_new(int n)
{
    return n > 0 ? (struct ResAlloc *)Rsv_alloc_((size_t)n, sizeof(struct ResAlloc), "ResAlloc_new") : NULL;
}

void RsvEnt_freeAllocVector(struct ResAlloc **vector, int n)
{
    if (vector == NULL || *vector == NULL)
        return;
    for (int i = 0; i < n; i++)
        free((*vector)[i].resName);
    free(*vector);
    *vector = NULL;
}

struct ResAlloc *RsvEnt_DupAllocVector(const struct RsvEnt *ent)
{
    if (ent == NULL || ent->numAlloc <= 0 || ent->alloc == NULL)
        return NULL;
    struct ResAlloc *copy = ResAlloc_new(ent->numAlloc);
    for (int i = 0; copy != NULL && i < ent->numAlloc; i++) {
        copy[i] = ent->alloc[i];
        copy[i].resName = NULL;
        if (ent->alloc[i].resName != NULL && (copy[i].resName = Rsv_copy_(ent->alloc[i].resName)) == NULL)
            RsvEnt_freeAllocVector(&copy, i);
    }
    return copy;
}

int Rsv_getNumSlotsReserved(const struct RsvEnt *ent)
{
    int sum = 0;
    for (int i = 0; ent != NULL && ent->alloc != NULL && i < ent->numAlloc; i++)
        sum += ent->alloc[i].count;
    return sum;
}

int RsvTimeTbl_getReservableAlloc(struct RsvTimeTbl *tbl, const struct addRsvRequest *req, int *numCand,
                                  struct ResAlloc **cand, const struct RsvEnt *ent)
{
    static const char fn[] = "RsvTimeTbl_getReservableAlloc";
    if (debugOn())
        zo_syslog(LOG_DEBUG, "%s: Entering this routine...", fn);
    if (tbl == NULL || req == NULL || numCand == NULL || cand == NULL) {
        zukerrno = ZUKE_BATCHLIB;
        return -1;
    }
    *numCand = 0;
    *cand = NULL;
    int n = req->askedHosts != NULL ? req->numAskedHosts : 0;
    if (n > 0 && (*cand = ResAlloc_new(n)) == NULL) {
        zukerrno = ZUKE_NO_MEM;
        return -1;
    }
    bool hostRsv = ent != NULL ? Rsv_isHostRsv(ent) : isHostUnit(req->options, req->rsvUnit);
    bool system = ((ent != NULL ? ent->options : req->options) & RSV_OPT_SYSTEM) != 0;
    const struct rsvMiscFuncs *f = Rsv_getHelperFuncs();
    int k = 0, total = 0;
    for (int i = 0; i < n; i++) {
        const char *asked = req->askedHosts[i];
        if (asked == NULL)
            continue;
        char *official = f->officialName != NULL ? f->officialName(asked) : Rsv_copy_(asked);
        struct rsvHostData *h = official != NULL && f->getHost != NULL ? f->getHost(asked) : NULL;
        if (h == NULL) {
            if (debugOn())
                zo_syslog(LOG_DEBUG, "%s: Cannot get hData for host <%s>", fn, asked);
            free(official);
            continue;
        }
        int max = 0;
        ResPlannerList_map(RsvTimeTbl_getPlannerList(tbl, official), tbl, official, req->timeWindow,
                           req->options & RSV_OPT_RECUR, ResPlannerEnt_getMaxRsv, &max, 0, ent);
        int eligible = Rsv_eligibleSlots(h);
        if (max != 0 && system) {
            free(official);
            RsvEnt_freeAllocVector(cand, k);
            zukerrno = ZUKE_RSV_NOT_ENOUGH;
            return -1;
        }
        if (max != 0 && hostRsv) {
            if (debugOn())
                zo_syslog(LOG_DEBUG, "%s: host <%s> nReservedSlots <%d> nEligibleSlots <%d> skip for host AR", fn,
                          official, max, eligible);
            free(official);
            continue;
        }
        struct ResAlloc *c = &(*cand)[k];
        if (hostRsv) {
            c->count = eligible;
            total += 1;
        } else {
            if (eligible < max) {
                free(official);
                continue;
            }
            c->count = eligible - max;
            if (req->minNumProcs > 0 && c->count > req->minNumProcs)
                c->count = req->minNumProcs;
            total += c->count;
        }
        c->resName = official;
        k++;
    }
    *numCand = k;
    return total;
}

int Rsv_alloc(struct RsvTimeTbl *tbl, int numCand, struct ResAlloc *cand, const struct addRsvRequest *req,
              struct ResAlloc **vector, const char *policy)
{
    (void)policy;
    *vector = NULL;
    int sum = 0, hosts = 0;
    for (int i = 0; i < numCand && sum < req->minNumProcs; i++) {
        if (cand[i].count == 0)
            continue;
        sum += cand[i].count;
        hosts++;
    }
    int amount = sum < req->maxNumProcs ? sum : req->maxNumProcs;
    if (hosts == 0 || (*vector = ResAlloc_new(hosts)) == NULL)
        return 0;
    int k = 0;
    for (int i = 0; i < numCand && amount > 0 && k < hosts; i++) {
        if (cand[i].count == 0)
            continue;
        int give = cand[i].count < amount ? cand[i].count : amount;
        struct ResAlloc *a = &(*vector)[k++];
        a->resName = Rsv_copy_(cand[i].resName);
        a->count = give;
        amount -= give;
        enter(tbl, a->resName, req->timeWindow, req->options & RSV_OPT_RECUR, ResPlannerEnt_incr, give, 1, NULL);
    }
    return hosts;
}

int Rsv_allocHost(struct RsvTimeTbl *tbl, int numCand, struct ResAlloc *cand, const struct addRsvRequest *req,
                  struct ResAlloc **vector, const char *policy)
{
    (void)policy;
    *vector = NULL;
    // A host reservation asking for no hosts takes one.
    int want = req->minNumProcs > 0 ? req->minNumProcs : 1;
    int n = numCand < want ? numCand : want;
    if (n <= 0 || (*vector = ResAlloc_new(n)) == NULL)
        return 0;
    for (int i = 0; i < n; i++) {
        struct ResAlloc *a = &(*vector)[i];
        a->resName = Rsv_copy_(cand[i].resName);
        a->count = cand[i].count;
        enter(tbl, a->resName, req->timeWindow, req->options & RSV_OPT_RECUR, ResPlannerEnt_allocExcl, a->count, 1,
              NULL);
    }
    return n;
}

int Rsv_dealloc(struct RsvTimeTbl *tbl, struct RsvEnt *ent)
{
    if (tbl == NULL || ent == NULL) {
        zukerrno = ZUKE_BATCHLIB;
        return -1;
    }
    bool host = Rsv_isHostRsv(ent);
    for (int i = 0; ent->alloc != NULL && i < ent->numAlloc; i++)
        enter(tbl, ent->alloc[i].resName, ent->timeWindow, ent->options & RSV_OPT_RECUR,
              host ? ResPlannerEnt_deallocExcl : ResPlannerEnt_decr, ent->alloc[i].count, 0, ent);
    return 0;
}
