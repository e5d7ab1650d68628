// Changing a reservation: a change text "start&end" ("null" keeps a side,
// "+n"/"-n" shifts it by minutes) becomes the new window, which is tried
// on a temporary copy of the planners before the real ones move; the
// other changes of a modify request are then applied to the entry.
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "lib.table.h"
#include "zuk.rsv.h"

namespace {

// One side of a change text; false when a shift leaves the range of a time.
bool side(const std::string &current, const std::string &change, std::string *out)
{
    if (change.compare(0, 4, "null") == 0) {
        *out = current;
        return true;
    }
    // Text without a sign replaces the side as it stands, even when it is empty. Its form is not
    // checked here.
    if (change.empty() || (change[0] != '+' && change[0] != '-')) {
        *out = change;
        return true;
    }
    // The shift is given in minutes and the current side in seconds: "+10" on 1000 gives 1000 +
    // 600 = 1600.
    long long minutes = strtoll(change.c_str(), NULL, 10), seconds = 0, moved = 0;
    // Both steps are checked, because a large shift can overflow in the multiplication by 60 or
    // only once the current time is added.
    if (__builtin_mul_overflow(minutes, 60LL, &seconds) ||
        __builtin_add_overflow(strtoll(current.c_str(), NULL, 10), seconds, &moved))
        return false;
    *out = std::to_string(moved);
    return true;
}

// Takes the reservation's counts out of, or puts them into, its hosts'
// planners over a window.
void moveCounts(struct RsvTimeTbl *tbl, struct RsvEnt *ent, const char *window, bool add, int insert)
{
    // Host reservations mark slots as exclusive, the others add to or subtract from a count.
    // Taking out and putting back must use the same pair of operations, so the kind of the
    // reservation must not change between the two calls.
    bool host = Rsv_isHostRsv(ent);
    for (int i = 0; ent->alloc != NULL && i < ent->numAlloc; i++) {
        int count = ent->alloc[i].count;
        ResPlannerOp op = host ? (add ? ResPlannerEnt_allocExcl : ResPlannerEnt_deallocExcl)
                               : (add ? ResPlannerEnt_incr : ResPlannerEnt_decr);
        Rsv_mapEntry_(tbl, ent, ent->alloc[i].resName, window, op, &count, insert);
    }
}

// The copy still shares the name pointer with the original, so the caller must clear it before the
// copy can go through ResPlanner_destroy. The links are reset because they would otherwise point
// into the original's list.
struct ResPlanner *copyPlanner(const struct ResPlanner *p)
{
    struct ResPlanner *c = (struct ResPlanner *)Rsv_alloc_(1, sizeof *c, "Rsv_dupTimeTbl4CurrRsv");
    if (c != NULL) {
        *c = *p;
        c->links.forw = c->links.back = NULL;
    }
    return c;
}

// execKeys[i] and execBits[i] describe the same setting, and keyIndex returns the index into both.
// A new setting needs the same position in each array, and the bound 5 in the loops and in carried
// has to grow with them.
const char *const execKeys[] = {"queues", "pre", "pretime", "post", "posttime"};
const int execBits[] = {RSV_OPT_QUEUES, RSV_OPT_PRE, RSV_OPT_PRETIME, RSV_OPT_POST, RSV_OPT_POSTTIME};

int keyIndex(const char *key)
{
    for (int i = 0; key != NULL && i < 5; i++)
        if (strcmp(key, execKeys[i]) == 0)
            return i;
    return -1;
}

// Builds the complete new set first and swaps it in at the end. Values in the request win,
// settings the request does not mention are taken from the old set, and the option bits of the
// entry follow.
void rebuildKeyValues(struct RsvEnt *ent, const struct modRsvRequest *req)
{
    const PKVPs *from = req->addReq.keyValues;
    int reqBits = req->addReq.options;
    PKVPs *fresh = (PKVPs *)calloc(1, sizeof(PKVPs));
    // Without memory the entry keeps its old key values and options.
    if (fresh == NULL || (fresh->name = strdup("")) == NULL) {
        free(fresh);
        return;
    }
    bool carried[5] = {false, false, false, false, false};
    for (int i = 0; from->param != NULL && i < from->num; i++) {
        RsvKv_add_(fresh, from->param[i].key, from->param[i].value);
        int k = keyIndex(from->param[i].key);
        if (k >= 0) {
            ent->options |= execBits[k];
            carried[k] = true;
        }
    }
    // A bit in the request without a value for its key removes the setting. With RSV_OPT_PRE set
    // but no "pre" given, the option is cleared here, and the loop below leaves the old "pre"
    // behind.
    for (int k = 0; k < 5; k++)
        if ((reqBits & execBits[k]) && !carried[k])
            ent->options &= ~execBits[k];
    const PKVPs *old = ent->keyValues;
    for (int i = 0; old != NULL && old->param != NULL && i < old->num; i++) {
        int k = keyIndex(old->param[i].key);
        if (k >= 0 && !(reqBits & execBits[k]))
            RsvKv_add_(fresh, old->param[i].key, old->param[i].value);
    }
    if (ent->keyValues != NULL) {
        free_PKVPs(ent->keyValues);
        free(ent->keyValues);
    }
    ent->keyValues = fresh;
}

}  // namespace

// Splits the change at '&' and the current window at '-', then lets side() settle each half:
// "1000-2000" with "null&+5" becomes "1000-2300". The caller frees the result. NULL stands for a
// missing separator, an overflowing shift or lack of memory alike.
char *RsvMod_buildTimeWindow(const char *current, const char *change)
{
    if (rsvDebugOn_())
        zo_syslog(LOG_DEBUG, "%s: Entering...", "RsvMod_buildTimeWindow");
    if (current == NULL || change == NULL)
        return NULL;
    const char *amp = strchr(change, '&');
    if (amp == NULL)
        return NULL;
    std::string a(change, (size_t)(amp - change)), b(amp + 1);
    std::string out;
    // With no window yet there is nothing to keep or to shift, so both halves are taken as
    // written.
    if (*current == '\0') {
        out = a + "-" + b;
    } else {
        const char *dash = strchr(current, '-');
        if (dash == NULL)
            return NULL;
        std::string from, to;
        if (!side(std::string(current, (size_t)(dash - current)), a, &from) || !side(dash + 1, b, &to))
            return NULL;
        out = from + "-" + to;
    }
    char *text = (char *)Rsv_alloc_(out.size() + 1, 1, "RsvMod_buildTimeWindow");
    if (text != NULL)
        memcpy(text, out.c_str(), out.size() + 1);
    return text;
}

// Returns 0 when the new window is allowed, else the error code, and changes nothing. An active
// reservation must keep its start and end in the future; one that is not active may move both
// sides, within the limits checked below.
int isValidModTimeWindow(const char *newWindow, const struct RsvEnt *ent, int recurring)
{
    static const char fn[] = "isValidModTimeWindow";
    if (rsvDebugOn_())
        zo_syslog(LOG_DEBUG, "%s: Entering...", fn);
    const char *dash = newWindow != NULL ? strchr(newWindow, '-') : NULL;
    if (dash == NULL || ent == NULL || ent->timeWindow == NULL)
        return ZUKE_BAD_TIME;
    std::string ns(newWindow, (size_t)(dash - newWindow)), ne(dash + 1);
    bool active = isRsvActive(ent) != 0;
    time_t now = my_time(NULL);
    const char *cdash = strchr(ent->timeWindow, '-');
    // The current window has no dash, so there is no old start to compare with. A recurring window
    // is then accepted as it is, while a one-time window must consist of two plain numbers.
    if (cdash == NULL) {
        if (recurring)
            return 0;
        if (!Rsv_isDigits_(ns.c_str()) || !Rsv_isDigits_(ne.c_str()))
            return ZUKE_BAD_TIME;
        long long s = strtoll(ns.c_str(), NULL, 10), e = strtoll(ne.c_str(), NULL, 10);
        if (!active && s <= now)
            return ZUKE_RSV_START_PAST;
        if (!active && e <= now)
            return ZUKE_RSV_END_PAST;
        if (!active && e <= s)
            return ZUKE_RSV_END_BEFORE;
        return 0;
    }
    std::string cs(ent->timeWindow, (size_t)(cdash - ent->timeWindow)), ce(cdash + 1);
    // The starts of recurring windows are compared as text, so the same time written in another
    // way counts as a change.
    if (recurring)
        return !active || ns == cs ? 0 : ZUKE_RSV_ACTIVE_START;
    if (!Rsv_isDigits_(ns.c_str()) || !Rsv_isDigits_(ne.c_str()) || !Rsv_isDigits_(cs.c_str()) ||
        !Rsv_isDigits_(ce.c_str()))
        return ZUKE_BAD_TIME;
    long long s = strtoll(ns.c_str(), NULL, 10), e = strtoll(ne.c_str(), NULL, 10);
    long long curS = strtoll(cs.c_str(), NULL, 10);
    if (rsvDebugOn_())
        zo_syslog(LOG_DEBUG, "%s: curr = <%s>, modified <%s > (active = %d) time from <%s - %s> to <%s - %s>", fn,
                  ent->timeWindow, newWindow, active ? 1 : 0, cs.c_str(), ce.c_str(), ns.c_str(), ne.c_str());
    if (active) {
        if (s != curS)
            return ZUKE_RSV_ACTIVE_START;
        return e > now ? 0 : ZUKE_RSV_END_PAST;
    }
    // An unchanged start passes even when it has gone by, so that the end can be moved alone. With
    // now at 500 and a current start of 400, the window 400-900 is accepted, but 450-900 gives
    // ZUKE_RSV_START_PAST.
    if (s > now || s == curS) {
        if (e <= now)
            return ZUKE_RSV_END_PAST;
        if (e <= s)
            return ZUKE_RSV_END_BEFORE;
        return 0;
    }
    return ZUKE_RSV_START_PAST;
}

// On success the change text in the request is replaced by the finished window, which the request
// then owns; on failure the request stays as it was. A finished window has no '&' to split at, so
// running the same request through here again gives ZUKE_BAD_TIME.
int RsvMod_updateModReqTimeWindow(struct modRsvRequest *req, const struct RsvEnt *ent)
{
    if (rsvDebugOn_())
        zo_syslog(LOG_DEBUG, "%s: Entering...", "RsvMod_updateModReqTimeWindow");
    if (req == NULL || ent == NULL)
        return ZUKE_BATCHLIB;
    char *built = RsvMod_buildTimeWindow(ent->timeWindow, req->addReq.timeWindow);
    if (built == NULL)
        return ZUKE_BAD_TIME;
    // The window is checked as the kind the reservation is.
    int rc = isValidModTimeWindow(built, ent, ent->options & RSV_OPT_RECUR);
    if (rc == 0) {
        free(req->addReq.timeWindow);
        req->addReq.timeWindow = built;
        return 0;
    }
    free(built);
    return rc;
}

// Fills tmp with this one reservation and copies of the planners of its hosts, so that counts can
// be moved there without touching the real planners. After -1 tmp may be partly filled and still
// has to be released by its owner.
int Rsv_dupTimeTbl4CurrRsv(struct RsvTimeTbl *tbl, const struct RsvEnt *ent, struct RsvTimeTbl *tmp)
{
    static const char fn[] = "Rsv_dupTimeTbl4CurrRsv";
    if (rsvDebugOn_())
        zo_syslog(LOG_DEBUG, "%s: Entering...", fn);
    if (tbl == NULL || ent == NULL || tmp == NULL || ent->rsvId == NULL)
        return -1;
    if (h_getEnt_(&tmp->rsvTab, ent->rsvId) != NULL) {
        if (rsvDebugOn_())
            zo_syslog(LOG_DEBUG, "%s: The rsvID <%s> is already in duplicated TimeTable", fn, ent->rsvId);
        return -1;
    }
    // Only the structure is copied. Its strings, its alloc array and its lists remain those of
    // ent, so ent must outlive tmp, and a write through the alloc array reaches the real
    // reservation.
    struct RsvEnt *shallow = (struct RsvEnt *)Rsv_alloc_(1, sizeof *shallow, fn);
    int isNew = 0;
    hEnt *h = shallow != NULL ? h_addEnt_(&tmp->rsvTab, ent->rsvId, &isNew) : NULL;
    if (h == NULL) {
        free(shallow);
        return -1;
    }
    *shallow = *ent;
    h->data = shallow;
    for (int i = 0; ent->alloc != NULL && i < ent->numAlloc; i++) {
        const char *host = ent->alloc[i].resName;
        listHeader *list = RsvTimeTbl_getPlannerList(tbl, host);
        ResPlannerList_trimOutdatedPlanners(list);
        // A host that appears twice in alloc ends up here, since its list was copied the first
        // time.
        if (h_getEnt_(&tmp->plannerTab, host) != NULL) {
            if (rsvDebugOn_())
                zo_syslog(LOG_DEBUG, "%s: cannot find the planner list of <%s>", fn, host);
            return -1;
        }
        listHeader *copy = list != NULL ? listCreate(list->name) : NULL;
        bool ok = copy != NULL;
        for (listEntry *e = list != NULL ? list->forw : NULL; ok && e != (listEntry *)list; e = e->forw) {
            struct ResPlanner *p = copyPlanner((struct ResPlanner *)e);
            ok = p != NULL && listInsertEntryAtBack(copy, &p->links) >= 0;
            // Plain free, because at this point p->name still points to the name of the real
            // planner.
            if (p != NULL && !ok)
                free(p);
            if (ok)
                p->name = NULL;   // the name stays the real planner's
        }
        hEnt *ph = ok ? h_addEnt_(&tmp->plannerTab, host, &isNew) : NULL;
        if (ph == NULL) {
            if (copy != NULL)
                listDestroy(copy, [](listEntry *e) { free(e); });
            if (rsvDebugOn_())
                zo_syslog(LOG_DEBUG, "%s: cannot duplicate the planner list of  <%s>", fn, host);
            return -1;
        }
        ph->data = copy;
    }
    return 0;
}

void RsvTimeTbl_freeTmpTable(struct RsvTimeTbl *tmp)
{
    if (tmp == NULL)
        return;
    // Planners made during the check own their names; copied ones do not.
    h_freeTab_(&tmp->plannerTab, freePlanner);
    h_freeTab_(&tmp->rsvTab, HTAB_FREE_DATA);
    free(tmp->rsvFile);
    free(tmp->idFile);
    free(tmp);
}

// Tests whether the reservation fits into newWindow and, with update set, moves its counts there.
// Failure is -1 with the reason in zukerrno. The entry keeps its old timeWindow even after an
// update, so RsvEnt_updateWithMod has to store the new one before anything else maps the entry by
// its window.
int Rsv_chkupdRsv4NewTimeWindow(struct RsvTimeTbl *tbl, struct RsvEnt *ent, const char *newWindow, int update)
{
    static const char fn[] = "Rsv_chkupdRsv4NewTimeWindow";
    if (rsvDebugOn_())
        zo_syslog(LOG_DEBUG, "%s: Entering...", fn);
    if (tbl == NULL || ent == NULL || newWindow == NULL) {
        zukerrno = ZUKE_BATCHLIB;
        return -1;
    }
    const struct rsvMiscFuncs *f = Rsv_getHelperFuncs();
    bool host = Rsv_isHostRsv(ent);
    bool system = (ent->options & RSV_OPT_SYSTEM) != 0;
    int recurring = ent->options & RSV_OPT_RECUR;
    // The reservation's own counts come out first. Otherwise it would compete with itself wherever
    // the old and the new window overlap.
    moveCounts(tbl, ent, ent->timeWindow, false, 0);
    int failure = 0;
    for (int i = 0; failure == 0 && ent->alloc != NULL && i < ent->numAlloc; i++) {
        const struct ResAlloc *a = &ent->alloc[i];
        struct rsvHostData *h = f->getHost != NULL ? f->getHost(a->resName) : NULL;
        if (h == NULL) {
            if (rsvDebugOn_())
                zo_syslog(LOG_DEBUG, "%s: failed to get hData for host <%s>", fn, a->resName);
            failure = ZUKE_BAD_HOST;
            break;
        }
        // The summary must start at zero, because Rsv_getPlannerSummary only adds to it.
        struct ResPlannerSummary summary = {0, 0, 0};
        Rsv_getPlannerSummary(tbl, a->resName, newWindow, recurring, ent, &summary);
        if (!host) {
            if (summary.numExclReserved > 0) {
                if (rsvDebugOn_())
                    zo_syslog(LOG_DEBUG, "%s: host <%s> is entirely reserved in the specified time window <%s>", fn,
                              a->resName, newWindow);
                failure = ZUKE_RSV_NOT_ENOUGH;
                break;
            }
            // The peak over all slots decides, since the reservation needs its count in each of
            // them.
            int max = 0;
            ResPlannerList_map(RsvTimeTbl_getPlannerList(tbl, a->resName), tbl, a->resName, newWindow, recurring,
                               ResPlannerEnt_getMaxRsv, &max, 0, ent);
            // With 8 eligible slots and a peak of 5, a count of 4 fails because only 3 are left. A
            // system reservation does not accept any other count in the window, however small.
            if ((system && max != 0) || Rsv_eligibleSlots(h) - max < a->count) {
                if (rsvDebugOn_())
                    zo_syslog(LOG_DEBUG,
                              "%s: host <%s> hData.maxJobs <%d> maxRsv <%d> alloc.count <%d> , less than what I want "
                              "and modification failed",
                              fn, a->resName, h->maxJobs, max, a->count);
                failure = ZUKE_RSV_NOT_ENOUGH;
            }
        } else if (summary.numNonExclReserved + summary.numExclReserved > 0) {
            if (rsvDebugOn_())
                zo_syslog(LOG_DEBUG,
                          "%s: host <%s> cannot be entirely reserved in time window <%s>: numNonExclReserved <%d> "
                          "numExclReserved <%d> numFree <%d>",
                          fn, a->resName, newWindow, summary.numNonExclReserved, summary.numExclReserved,
                          summary.numFree);
            failure = ZUKE_RSV_HOST_BUSY_WINDOW;
        }
    }
    if (failure != 0 || !update) {
        // The counts go back where they were, whether the check failed or only asked.
        moveCounts(tbl, ent, ent->timeWindow, true, 0);
        if (failure != 0) {
            zukerrno = failure;
            return -1;
        }
        if (rsvDebugOn_())
            zo_syslog(LOG_DEBUG, "%s: leave...", fn);
        return 0;
    }
    // From here the counts go in for good. The old ones are already out, and insert is 1 so that
    // weeks without a planner get a lasting one.
    for (int i = 0; ent->alloc != NULL && i < ent->numAlloc; i++) {
        struct ResAlloc *a = &ent->alloc[i];
        int count = a->count;
        if (host) {
            struct rsvHostData *h = f->getHost != NULL ? f->getHost(a->resName) : NULL;
            if (h == NULL) {
                zukerrno = ZUKE_BAD_HOST;
                return -1;
            }
            // A host reservation takes whatever the host offers now, which may differ from the
            // count stored earlier. The entry is brought into line, and RSV_MODFLAG_COUNT records
            // that it changed.
            count = Rsv_eligibleSlots(h);
            Rsv_mapEntry_(tbl, ent, a->resName, newWindow, ResPlannerEnt_allocExcl, &count, 1);
            if (count != a->count) {
                if (rsvDebugOn_())
                    zo_syslog(LOG_DEBUG,
                              "%s: host <%s> MXJ change. Update reservation <%s> on this host from <%d> to <%d>", fn,
                              a->resName, ent->rsvId, a->count, count);
                a->count = count;
                ent->modFlags |= RSV_MODFLAG_COUNT;
            }
        } else {
            Rsv_mapEntry_(tbl, ent, a->resName, newWindow, ResPlannerEnt_incr, &count, 1);
        }
    }
    if (rsvDebugOn_())
        zo_syslog(LOG_DEBUG, "%s: leave...", fn);
    return 0;
}

// Carries the request over into the entry. For several changes the option bits double as a record
// of what this request touched, so those bits are cleared again when the request does not carry
// them.
void RsvEnt_updateWithMod(struct RsvEnt *ent, const struct modRsvRequest *req)
{
    if (rsvDebugOn_())
        zo_syslog(LOG_DEBUG, "%s: Entering...", "RsvEnt_updateWithMod");
    if (ent == NULL || req == NULL)
        return;
    int r = req->addReq.options;
    // e refers to ent->options itself, so the bits that rebuildKeyValues sets or clears through
    // ent are seen by the lines after it.
    int &e = ent->options;
    // The old user and group bits are cleared first, so that only those of the request are left
    // once they are added below.
    if (r & RSV_OPT_USERCHANGED)
        e = (e | RSV_OPT_USERCHANGED) & ~(RSV_OPT_USER | RSV_OPT_GROUP);
    else
        e &= ~RSV_OPT_USERCHANGED;
    if (r & RSV_OPT_USERCHANGED)
        e |= r & (RSV_OPT_USER | RSV_OPT_GROUP);
    if ((r & (RSV_OPT_QUEUES | RSV_OPT_PRE | RSV_OPT_PRETIME | RSV_OPT_POST | RSV_OPT_POSTTIME)) &&
        req->addReq.keyValues != NULL)
        rebuildKeyValues(ent, req);
    // The two flags exclude each other, and RSV_OPT_FLAG2 wins when the request has both.
    if (r & RSV_OPT_FLAG2)
        e = (e & ~RSV_OPT_FLAG1) | RSV_OPT_FLAG2;
    else if (r & RSV_OPT_FLAG1)
        e = (e & ~RSV_OPT_FLAG2) | RSV_OPT_FLAG1;
    if ((r & RSV_OPT_TWCHANGED) && req->addReq.timeWindow != NULL) {
        // The new text is copied before the old one is freed, and the duration is derived again at
        // once so that it keeps matching the window.
        char *tw = Rsv_copy_(req->addReq.timeWindow);
        if (tw != NULL) {
            free(ent->timeWindow);
            ent->timeWindow = tw;
            ent->duration = RsvTimeWindow_toDuration(tw);
        }
        e |= RSV_OPT_TWCHANGED;
    } else if (!(r & RSV_OPT_TWCHANGED)) {
        e &= ~RSV_OPT_TWCHANGED;
    }
    if (r & RSV_OPT_SWITCHED) {
        e |= RSV_OPT_SWITCHED;
        // A switch without RSV_OPT_CLOSED means open, so after a switch exactly one of the two
        // bits is set.
        if (r & RSV_OPT_CLOSED)
            e = (e & ~RSV_OPT_OPEN) | RSV_OPT_CLOSED;
        else
            e = (e & ~RSV_OPT_CLOSED) | RSV_OPT_OPEN;
    } else {
        e &= ~RSV_OPT_SWITCHED;
    }
    if ((r & RSV_OPT_DESC) && req->addReq.desc != NULL) {
        char *d = Rsv_copy_(req->addReq.desc);
        if (d != NULL) {
            free(ent->description);
            ent->description = d;
        }
    }
    // These three bits mirror the request exactly, so whatever an earlier request left in them is
    // dropped.
    e = (e & ~(RSV_OPT_DISABLE | RSV_OPT_ADDRES | RSV_OPT_RMRES)) | (r & (RSV_OPT_DISABLE | RSV_OPT_ADDRES | RSV_OPT_RMRES));
    // This comes after the window has been stored, because the entry stops being empty only when
    // it has both a window and hosts.
    if ((e & RSV_OPT_EMPTY) && ent->timeWindow != NULL && *ent->timeWindow != '\0' && ent->numAlloc > 0)
        e &= ~RSV_OPT_EMPTY;
}

void RsvEnt_cleanModOptFlag(struct RsvEnt *ent)
{
    if (rsvDebugOn_())
        zo_syslog(LOG_DEBUG, "%s: enter...", "RsvEnt_cleanModOptFlag");
    // Resets the mark that Rsv_chkupdRsv4NewTimeWindow sets when a host's count changed; other
    // bits of modFlags stay.
    if (ent != NULL)
        ent->modFlags &= ~RSV_MODFLAG_COUNT;
}
