// Host allocation of reservations: which asked hosts can give slots in a
// window (or, for a host reservation, be held whole), the allocation
// vector built from them, and entering it into and out of the planners.
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "lib.table.h"
#include "zuk.rsv.h"
#include "zuk.util.h"

namespace {

// Settles the kind from a request when there is no entry yet. The unit's case does not matter, so
// "HOST" counts too, and a missing unit means slots.
bool isHostUnit(int options, const char *unit)
{
    return !(options & RSV_OPT_SYSTEM) && unit != NULL && strcasecmp(unit, "host") == 0;
}

// count is this function's own copy, and the operation gets its address, so an operation's writes
// to it are lost. An operation that reports a result has to go to ResPlannerList_map directly, as
// RsvTimeTbl_getReservableAlloc does.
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

// n covers the elements whose resName is set or null. Clearing the caller's pointer makes a second
// call do nothing.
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
        // Until its own copy exists the element must not share the entry's pointer, or freeing the
        // copy would free the entry's name. A null source name stays null.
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

// Walks the asked hosts and turns the peak already reserved in the window into what a host can
// still give. With 8 eligible slots, a peak of 3 and minNumProcs 4, a slot reservation finds 5 and
// offers 4; a host reservation skips that host, and a system reservation fails outright. Nothing
// is booked here; Rsv_alloc, Rsv_allocHost or Rsv_reallocwithAddHosts does that.
int RsvTimeTbl_getReservableAlloc(struct RsvTimeTbl *tbl, const struct addRsvRequest *req, int *numCand,
                                  struct ResAlloc **cand, const struct RsvEnt *ent)
{
    static const char fn[] = "RsvTimeTbl_getReservableAlloc";
    if (rsvDebugOn_())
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
        // From here on official is owned by this iteration: the paths that skip the host free it,
        // and the last step hands it to the candidate.
        char *official = f->officialName != NULL ? f->officialName(asked) : Rsv_copy_(asked);
        struct rsvHostData *h = official != NULL && f->getHost != NULL ? f->getHost(asked) : NULL;
        if (h == NULL) {
            if (rsvDebugOn_())
                zo_syslog(LOG_DEBUG, "%s: Cannot get hData for host <%s>", fn, asked);
            free(official);
            continue;
        }
        int max = 0;
        ResPlannerList_map(RsvTimeTbl_getPlannerList(tbl, official), tbl, official, req->timeWindow,
                           req->options & RSV_OPT_RECUR, ResPlannerEnt_getMaxRsv, &max, 0, ent);
        int eligible = Rsv_eligibleSlots(h);
        // A system reservation does not look for other hosts: one host with something reserved in
        // the window ends the request. The k candidates built so far are freed, so the caller gets
        // a null *cand.
        if (max != 0 && system) {
            free(official);
            RsvEnt_freeAllocVector(cand, k);
            zukerrno = ZUKE_RSV_NOT_ENOUGH;
            return -1;
        }
        if (max != 0 && hostRsv) {
            if (rsvDebugOn_())
                zo_syslog(LOG_DEBUG, "%s: host <%s> nReservedSlots <%d> nEligibleSlots <%d> skip for host AR", fn,
                          official, max, eligible);
            free(official);
            continue;
        }
        struct ResAlloc *c = &(*cand)[k];
        if (hostRsv) {
            // The whole host is taken, so count records what it can run while total goes up by one
            // host.
            c->count = eligible;
            total += 1;
        } else {
            // Equality passes: a full host stays a candidate with count 0, which the booking loops
            // step over. A peak above the eligible slots, as 6 against 4, would give a negative
            // count.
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

// Takes hosts in candidate order until the minimum is reached, then spreads what they hold, capped
// at the maximum. Counts 4, 4, 4 with minimum 6 and maximum 7 stop after two hosts with a sum of
// 8; amount becomes 7, shared as 4 and 3. policy is ignored.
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
        // As long as the maximum is not below the minimum, the last counted host gets at least one
        // slot, because the hosts before it did not reach the minimum.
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

// Takes the entry's hosts out of the planners but leaves the alloc vector as it is. A second call
// with no booking in between would release the same slots twice.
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

// ---- Adding and removing hosts of an existing reservation -----------------

namespace {

// A record that cannot be found is neither local nor remote, so "all" and "allremote" do not pick
// up such a host.
bool isLocalKind(const struct rsvHostData *h)
{
    return h != NULL && !(h->hStatus & RSV_HOST_LOCAL_KIND);
}

bool isRemoteKind(const struct rsvHostData *h)
{
    return h != NULL && (h->flags & RSV_HOST_REMOTE_KIND);
}

// Points into the table, so the caller can write the mark: 1 for a host asked for, 2 once it has
// been found in the reservation.
int *hostMark(hTab *tab, const char *host)
{
    hEnt *e = tab != NULL && host != NULL ? h_getEnt_(tab, host) : NULL;
    return e != NULL ? (int *)e->data : NULL;
}

}  // namespace

// Stores the official name, the form that allocation vectors hold, so later lookups by resName
// match even when the request used an alias.
int RsvMod_aHostInTab(hTab **tab, const char *host)
{
    if (tab == NULL || *tab == NULL || host == NULL)
        return -1;
    const struct rsvMiscFuncs *f = Rsv_getHelperFuncs();
    char *official = f->officialName != NULL ? f->officialName(host) : NULL;
    if (official == NULL)
        return failWith_(ZUKE_BAD_HOST);
    int isNew = 0;
    hEnt *e = h_addEnt_(*tab, official, &isNew);
    free(official);
    if (e == NULL)
        return failWith_(ZUKE_NO_MEM);
    if (isNew) {
        int *mark = (int *)malloc(sizeof(int));
        if (mark == NULL) {
            h_delEnt_(*tab, e);
            return failWith_(ZUKE_NO_MEM);
        }
        *mark = 1;
        e->data = mark;
    }
    return 0;
}

// Runs after the walk that sets marks to 2. It fails when not one named host was found; with three
// named and one found it returns 0, so unknown names among good ones are tolerated. An empty table
// passes too.
int Rsv_rmHosts_checkHostsInRsv(hTab *tab)
{
    if (rsvDebugOn_())
        zo_syslog(LOG_DEBUG, "%s: Entering this routine...", "Rsv_rmHosts_checkHostsInRsv");
    if (tab == NULL || h_TabEmpty_(tab)) {
        if (rsvDebugOn_())
            zo_syslog(LOG_DEBUG, "%s: empty task tab", "Rsv_rmHosts_checkHostsInRsv");
        return 0;
    }
    int notFound = 0;
    hTabIter iter;
    for (hEnt *e = h_firstEnt_(tab, &iter); e != NULL; e = h_nextEnt_(&iter))
        notFound += e->data == NULL || *(int *)e->data != 2;
    return notFound == HTAB_NUM_ELEMENTS(tab) ? -1 : 0;
}

// Builds the enlarged allocation. Host reservations append the new hosts; slot reservations may
// also raise the count of a host they already have, which needs its old share taken out of the
// planners and the combined one put in.
int Rsv_reallocwithAddHosts(struct RsvTimeTbl *tbl, int numCand, struct ResAlloc *cand,
                            const struct modRsvRequest *req, struct RsvEnt *ent, const char *policy)
{
    if (rsvDebugOn_())
        zo_syslog(LOG_DEBUG, "%s: Entering this routine...", "Rsv_reallocwithAddHosts");
    const struct addRsvRequest *add = &req->addReq;
    int recurring = add->options & RSV_OPT_RECUR;
    if (Rsv_isHostRsv(ent)) {
        struct ResAlloc *fresh = NULL;
        int n = Rsv_allocHost(tbl, numCand, cand, add, &fresh, policy);
        struct ResAlloc *grown =
            n > 0 ? (struct ResAlloc *)realloc(ent->alloc, (size_t)(ent->numAlloc + n) * sizeof *grown) : ent->alloc;
        if (n > 0 && grown == NULL) {
            // The new hosts leave the planners again.
            for (int i = 0; i < n; i++)
                enter(tbl, fresh[i].resName, add->timeWindow, recurring, ResPlannerEnt_deallocExcl, 0, 0, ent);
            RsvEnt_freeAllocVector(&fresh, n);
            zukerrno = ZUKE_NO_MEM;
            return ent->numAlloc;
        }
        for (int i = 0; i < n; i++)
            grown[ent->numAlloc + i] = fresh[i];
        // The structs were copied with their name pointers, so grown owns the names now and just
        // the array is freed.
        free(fresh);
        ent->alloc = grown;
        return ent->numAlloc + n;
    }
    int old = ent->numAlloc;
    // match gives, per candidate, the index of the reservation's own share on that host, or -1 for
    // a new host; merged marks the shares taken out of the planners.
    std::vector<int> match((size_t)numCand, -1);
    std::vector<bool> merged((size_t)(old > 0 ? old : 0), false);
    int sum = 0, newHosts = 0;
    for (int i = 0; i < numCand && sum < add->minNumProcs; i++) {
        if (cand[i].count == 0)
            continue;
        for (int j = 0; j < old; j++) {
            if (!merged[(size_t)j] && strcmp(ent->alloc[j].resName, cand[i].resName) == 0) {
                match[(size_t)i] = j;
                merged[(size_t)j] = true;
                // The old share leaves first because the later incr enters old and new slots as
                // one number. The window here comes from the request, so it has to cover the same
                // slots as the reservation's own.
                enter(tbl, ent->alloc[j].resName, add->timeWindow, recurring, ResPlannerEnt_decr, ent->alloc[j].count,
                      1, ent);
                break;
            }
        }
        sum += cand[i].count;
        newHosts += match[(size_t)i] < 0;
    }
    int amount = sum < add->maxNumProcs ? sum : add->maxNumProcs;
    // Room for the old hosts plus the new ones; a matched candidate takes the place of its old
    // share, so k cannot pass this size.
    struct ResAlloc *vec = ResAlloc_new(old + newHosts);
    if (vec == NULL) {
        zukerrno = ZUKE_NO_MEM;
        return old;
    }
    std::vector<bool> placed((size_t)(old > 0 ? old : 0), false);
    int k = 0;
    for (int i = 0; i < numCand && amount > 0; i++) {
        if (cand[i].count == 0 || (match[(size_t)i] < 0 && k >= old + newHosts))
            continue;
        int give = cand[i].count < amount ? cand[i].count : amount;
        amount -= give;
        struct ResAlloc *a = &vec[k++];
        a->resName = Rsv_copy_(cand[i].resName);
        a->count = give;
        if (match[(size_t)i] >= 0) {
            placed[(size_t)match[(size_t)i]] = true;
            const struct ResAlloc *was = &ent->alloc[match[(size_t)i]];
            // The old figures are carried over: 4 slots with 2 running plus 3 more give count 7
            // and numRun 2, and the planners see 4 go out and 7 come in.
            a->count += was->count;
            a->numRun = was->numRun;
            a->numSusp = was->numSusp;
        }
        enter(tbl, a->resName, add->timeWindow, recurring, ResPlannerEnt_incr, a->count, 1, ent);
    }
    for (int j = 0; j < old; j++) {
        if (placed[(size_t)j])
            continue;
        // A host taken out for merging but not reached keeps its old count.
        if (merged[(size_t)j])
            enter(tbl, ent->alloc[j].resName, add->timeWindow, recurring, ResPlannerEnt_incr, ent->alloc[j].count, 1,
                  ent);
        vec[k] = ent->alloc[j];
        vec[k++].resName = Rsv_copy_(ent->alloc[j].resName);
    }
    RsvEnt_freeAllocVector(&ent->alloc, old);
    ent->alloc = vec;
    return k;
}

int RsvTimeTbl_modEntrywithAddHosts(struct RsvTimeTbl *tbl, const struct modRsvRequest *req)
{
    static const char fn[] = "RsvTimeTbl_modEntrywithAddHosts";
    if (rsvDebugOn_())
        zo_syslog(LOG_DEBUG, "%s: Entering this routine...", fn);
    if (tbl == NULL || req == NULL)
        return failWith_(ZUKE_BATCHLIB);
    struct RsvEnt *ent = RsvTimeTbl_getEntry(tbl, req->rsvId);
    if (ent == NULL) {
        if (rsvDebugOn_())
            zo_syslog(LOG_DEBUG, "%s: reservation <%s> is not found", fn, req->rsvId != NULL ? req->rsvId : "");
        return failWith_(ZUKE_RSV_MOD_BAD_ID);
    }
    int numCand = 0;
    struct ResAlloc *cand = NULL;
    int total = RsvTimeTbl_getReservableAlloc(tbl, &req->addReq, &numCand, &cand, ent);
    if (total < 0)
        return -1;
    int rc = 0;
    // Both sides are hosts or both are slots, by the kind of reservation. total > 0 matters when
    // the minimum is 0, where the first test passes with nothing found.
    if (total >= req->addReq.minNumProcs && total > 0)
        ent->numAlloc = Rsv_reallocwithAddHosts(tbl, numCand, cand, req, ent, "just_enough");
    else
        rc = failWith_(Rsv_isHostRsv(ent) ? ZUKE_RSV_NOT_ENOUGH_HOSTS : ZUKE_RSV_NOT_ENOUGH);
    RsvEnt_freeAllocVector(&cand, numCand);
    return rc;
}

// Plans the removal first and applies it last: the walk fills one Work per allocation, the checks
// after it may refuse the request, and until they pass neither planners nor entry change. Marks in
// hosts do change on the way.
int RsvTimeTbl_modEntryWithRmHosts(struct RsvTimeTbl *tbl, const struct modRsvRequest *req, hTab *hosts, int modes)
{
    static const char fn[] = "RsvTimeTbl_modEntryWithRmHosts";
    if (rsvDebugOn_())
        zo_syslog(LOG_DEBUG, "%s: Entering this routine...", fn);
    if (tbl == NULL || req == NULL)
        return failWith_(ZUKE_BATCHLIB);
    struct RsvEnt *ent = RsvTimeTbl_getEntry(tbl, req->rsvId);
    if (ent == NULL)
        return failWith_(ZUKE_RSV_MOD_BAD_ID);
    if (ent->numAlloc <= 0 || ent->alloc == NULL)
        return failWith_((ent->options & RSV_OPT_EMPTY) ? ZUKE_RSV_HOST_NOT_IN : ZUKE_RSV_MOD_BAD_ID);
    if (Rsv_isHostRsv(ent))
        return RsvTimeTbl_modHostARWithRmHosts(tbl, req, hosts, modes, ent);
    const struct rsvMiscFuncs *f = Rsv_getHelperFuncs();
    bool named = modes & RSV_RM_HOSTS, counted = modes & RSV_RM_NUMBER;
    int min = 0, max = 0, reserved = Rsv_getNumSlotsReserved(ent), requested = 0;
    if (counted) {
        min = req->addReq.minNumProcs;
        max = req->addReq.maxNumProcs;
        if (min > 0 && min > reserved)
            return failWith_(ZUKE_RSV_NOT_ENOUGH);
        // The target is the maximum, cut to what is reserved, or the minimum when no maximum is
        // given. Minimum 2 and maximum 5 of 8 reserved aim for 5.
        requested = max > 0 ? (max < reserved ? max : reserved) : min;
    }
    struct Work {
        bool gone;
        int remaining, removed;
    };
    std::vector<Work> work((size_t)ent->numAlloc);
    int left = requested, used = 0, counts = 0;
    bool sawLocal = false, sawRemote = false, busy = false, anyFlagged = false;
    for (int i = 0; i < ent->numAlloc; i++) {
        struct ResAlloc *a = &ent->alloc[i];
        Work &w = work[(size_t)i];
        w = {false, a->count, 0};
        struct rsvHostData *h = f->getHost != NULL ? f->getHost(a->resName) : NULL;
        if (h == NULL) {
            zo_syslog(LOG_ERR, "%s: host <%s> reserved by reservation <%s> no longer exists. Configuration changed?", fn,
                      a->resName, ent->rsvId);
            continue;
        }
        if (named) {
            int *mark = hostMark(hosts, a->resName);
            if (mark != NULL) {
                *mark = 2;
            } else {
                bool local = isLocalKind(h), remote = isRemoteKind(h);
                // Noted just for hosts not named, so "all" needs a local host beyond the named
                // ones or the request fails below.
                sawLocal = sawLocal || local;
                sawRemote = sawRemote || remote;
                if ((local && !(modes & RSV_RM_ALL)) || (remote && !(modes & RSV_RM_ALLREMOTE))) {
                    if (rsvDebugOn_())
                        zo_syslog(LOG_DEBUG, "%s: skipping host <%s>, not requested", fn, a->resName);
                    continue;
                }
            }
        }
        // Comes after the marking, so a named host that is reached once the number is met still
        // counts as found in the reservation.
        if (counted && left <= 0)
            continue;
        if (counted || !named) {
            int free_ = a->count - a->numRun - a->numSusp;
            used += a->numRun + a->numSusp;
            counts += a->count;
            // With count 6, 2 running and 1 suspended, 3 are free; if 5 are left to find, 3 are
            // taken, 3 remain and 2 are still wanted. The host goes when its remaining count hits
            // 0, which needs it to be idle.
            if (free_ > 0) {
                int take = free_ < left ? free_ : left;
                w.removed = take;
                w.remaining -= take;
                left -= take;
                if (w.remaining == 0) {
                    w.gone = true;
                    anyFlagged = true;
                }
            }
        } else if (a->numRun == 0 && a->numSusp == 0) {
            // Without a number a named host goes whole or not at all; a busy one among them fails
            // the request later instead of being skipped.
            w.removed = a->count;
            w.remaining = 0;
            w.gone = anyFlagged = true;
        } else {
            busy = true;
        }
    }
    if (named) {
        if (Rsv_rmHosts_checkHostsInRsv(hosts) < 0 || ((modes & RSV_RM_ALLREMOTE) && !sawRemote) ||
            ((modes & RSV_RM_ALL) && !sawLocal))
            return failWith_(ZUKE_RSV_HOST_NOT_IN);
        if (!counted) {
            if ((modes & RSV_RM_ALL) && (modes & RSV_RM_ALLREMOTE))
                return failWith_(ZUKE_RSV_LAST_SLOT);
            if (busy)
                return failWith_(ZUKE_RSV_BUSY);
            if (!anyFlagged)
                return failWith_(ZUKE_RSV_HOST_NOT_IN);
        }
    }
    int result = 0;
    if (counted) {
        int removed = requested - left;
        // Tells busy from too few: the visited hosts hold enough slots, but jobs occupy some, so
        // the target is missed. Aiming for 5 on hosts with 8 slots, 4 of them used, finds 4 and
        // ends here, even if the minimum was 2.
        if (used > 0 && requested <= counts && (removed == 0 || removed < requested))
            return failWith_(ZUKE_RSV_BUSY);
        // A shortfall is accepted down to the minimum when the visited hosts hold fewer slots than
        // the target.
        if (removed >= 1 && (left == 0 || min <= 0 || removed >= min)) {
            if (removed >= reserved)
                return failWith_(ZUKE_RSV_LAST_SLOT);
        } else {
            if (rsvDebugOn_())
                zo_syslog(LOG_DEBUG, "%s: Not enough processors", fn);
            return failWith_(ZUKE_RSV_NOT_ENOUGH);
        }
        result = removed;
    } else {
        for (const Work &w : work)
            result += w.removed;
    }
    int keep = 0;
    for (const Work &w : work)
        keep += !w.gone;
    if (keep < 1)
        return failWith_(ZUKE_RSV_LAST_SLOT);
    // Allocated before the planners are touched, so running out of memory here leaves the
    // reservation unchanged.
    struct ResAlloc *vec = ResAlloc_new(keep);
    if (vec == NULL)
        return failWith_(ZUKE_NO_MEM);
    int k = 0;
    for (int i = 0; i < ent->numAlloc; i++) {
        const Work &w = work[(size_t)i];
        struct ResAlloc *a = &ent->alloc[i];
        if (w.removed > 0)
            enter(tbl, a->resName, ent->timeWindow, ent->options & RSV_OPT_RECUR, ResPlannerEnt_decr, w.removed, 0,
                  ent);
        if (w.gone)
            continue;
        vec[k] = *a;
        vec[k].count = w.remaining;
        vec[k++].resName = Rsv_copy_(a->resName);
    }
    // Still needs the old numAlloc, hence the new one is stored last.
    RsvEnt_freeAllocVector(&ent->alloc, ent->numAlloc);
    ent->alloc = vec;
    ent->numAlloc = k;
    return result;
}

// The counterpart for hosts held whole: minNumProcs is a number of hosts, and running or suspended
// work keeps a host from going. With N of 2 and hosts idle, busy, idle, idle, the walk takes the
// first and third and stops.
int RsvTimeTbl_modHostARWithRmHosts(struct RsvTimeTbl *tbl, const struct modRsvRequest *req, hTab *hosts, int modes,
                                    struct RsvEnt *ent)
{
    static const char fn[] = "RsvTimeTbl_modHostARWithRmHosts";
    if (rsvDebugOn_())
        zo_syslog(LOG_DEBUG, "%s: Entering... options = %d", fn, modes);
    auto leave = [&](int code) {
        if (rsvDebugOn_())
            zo_syslog(LOG_DEBUG, "%s: leaving with error <%d>", fn, code);
        return failWith_(code);
    };
    if (ent == NULL || req == NULL) {
        if (rsvDebugOn_())
            zo_syslog(LOG_DEBUG, "%s: leaving with bad args", fn);
        return failWith_(ZUKE_BAD_ARG);
    }
    const struct rsvMiscFuncs *f = Rsv_getHelperFuncs();
    bool named = modes & RSV_RM_HOSTS, counted = modes & RSV_RM_NUMBER;
    int N = req->addReq.minNumProcs;
    int inTab = hosts != NULL ? HTAB_NUM_ELEMENTS(hosts) : 0;
    if (counted) {
        if (named && !(modes & (RSV_RM_ALL | RSV_RM_ALLREMOTE)) && inTab < N)
            return leave(ZUKE_RSV_NOT_ENOUGH_HOSTS);
        if (ent->numAlloc < N)
            return leave(ZUKE_RSV_LAST_HOST);
    } else if (named && (modes & RSV_RM_ALL) && (modes & RSV_RM_ALLREMOTE)) {
        return leave(ZUKE_RSV_LAST_HOST);
    }
    std::vector<bool> chosen((size_t)ent->numAlloc, false);
    int nChosen = 0, nTaking = 0;
    bool sawLocal = false, sawRemote = false;
    for (int i = 0; i < ent->numAlloc && (!counted || nChosen < N); i++) {
        const struct ResAlloc *a = &ent->alloc[i];
        struct rsvHostData *h = f->getHost != NULL ? f->getHost(a->resName) : NULL;
        // Unlike in RsvTimeTbl_modEntryWithRmHosts, a vanished host can still be removed here, by
        // name or by number.
        if (h == NULL)
            zo_syslog(LOG_ERR, "%s: host <%s> reserved by reservation <%s> no longer exists. Configuration changed?", fn,
                      a->resName, ent->rsvId);
        bool idle = a->numRun == 0 && a->numSusp == 0;
        if (!named) {
            chosen[(size_t)i] = idle;
            nChosen += idle;
            continue;
        }
        if (hostMark(hosts, a->resName) == NULL) {
            bool local = (modes & RSV_RM_ALL) && isLocalKind(h), remote = (modes & RSV_RM_ALLREMOTE) && isRemoteKind(h);
            sawLocal = sawLocal || local;
            sawRemote = sawRemote || remote;
            if (!local && !remote)
                continue;
        }
        // Counts matches whether idle or not: zero means the named hosts are not in the
        // reservation, while matches with none idle mean busy.
        nTaking++;
        if (idle) {
            chosen[(size_t)i] = true;
            nChosen++;
        } else if (!counted) {
            // With a number the walk looks further for an idle host; without one a single busy
            // match refuses the whole request.
            return leave(ZUKE_RSV_BUSY);
        }
    }
    if (named && ((!counted && (((modes & RSV_RM_ALL) && !sawLocal) || ((modes & RSV_RM_ALLREMOTE) && !sawRemote))) ||
                  nTaking == 0))
        return leave(ZUKE_RSV_HOST_NOT_IN);
    if (nChosen == 0)
        return leave(ZUKE_RSV_BUSY);
    if (counted && nChosen < N)
        return leave(ZUKE_RSV_NOT_ENOUGH_HOSTS);
    // At least one host has to stay, which also keeps the new vector's size above 0: N of 3 on 3
    // idle hosts is refused.
    if (nChosen == ent->numAlloc)
        return leave(ZUKE_RSV_LAST_HOST);
    struct ResAlloc *vec = ResAlloc_new(ent->numAlloc - nChosen);
    if (vec == NULL)
        return leave(ZUKE_NO_MEM);
    int k = 0;
    for (int i = 0; i < ent->numAlloc; i++) {
        struct ResAlloc *a = &ent->alloc[i];
        if (chosen[(size_t)i]) {
            enter(tbl, a->resName, ent->timeWindow, ent->options & RSV_OPT_RECUR, ResPlannerEnt_deallocExcl, 0, 0, ent);
            continue;
        }
        vec[k] = *a;
        vec[k++].resName = Rsv_copy_(a->resName);
    }
    RsvEnt_freeAllocVector(&ent->alloc, ent->numAlloc);
    ent->alloc = vec;
    ent->numAlloc = k;
    return nChosen;
}

// alloc has to be an element of ent's own vector, since the window and options for the planners
// come from ent. A count of 0 is accepted; a negative one changes nothing.
void Rsv_updateAlloc4HostAR(struct RsvTimeTbl *tbl, struct RsvEnt *ent, struct ResAlloc *alloc, int count)
{
    static const char fn[] = "Rsv_updateAlloc4HostAR";
    if (ent == NULL || alloc == NULL)
        return;
    if (rsvDebugOn_())
        zo_syslog(LOG_DEBUG, "%s: entering...", fn);
    if (count < 0) {
        if (rsvDebugOn_())
            zo_syslog(LOG_DEBUG, "%s: new amount <%d> seems invalid. Don't update", fn, count);
        return;
    }
    alloc->count = count;
    enter(tbl, alloc->resName, ent->timeWindow, ent->options & RSV_OPT_RECUR, ResPlannerEnt_allocExcl, count, 0, ent);
}
