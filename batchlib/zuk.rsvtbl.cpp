// The master daemon's reservation time table: entries by id with their
// users, ids numbered per creator, the name table of placeholders, active
// state, the finish record, and the table and id files rewritten after
// every change that matters (through a temporary file, so a failed write
// leaves the old file whole).
#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lib.replace.h"
#include "lib.table.h"
#include "zuk.rsv.h"

namespace {

// Numbers for one creator run from 0 to 99999 and then start again at 0, so an id can come back
// once its earlier holder has left the table.
constexpr int ID_CYCLE_USER = 100000;
constexpr int LIMIT_DEFAULT = 100;
constexpr int LIMIT_MAX = 10000;

// Static storage starts zeroed, so before RsvMod_init the pointers are NULL. Code that calls a
// helper tests it first and falls back to a default or does without.
struct rsvMiscFuncs helpers;
hTab rsvIdTbl;
bool rsvIdTblReady = false;
// Stamps new counters with their order of creation. RsvId_reset leaves it running, so the numbers
// go on rising after a reset.
long rsvIdSeq = 0;

// A helper value outside 1 to 10000 is replaced by the default, not clamped: 20000 gives 100, and
// so does 0. The result serves both as the limit of reservations per user in RsvEnt_setUser and as
// the number cycle of system ids in RsvId_new.
int userLimit()
{
    int limit = helpers.rsvLimit != NULL ? helpers.rsvLimit() : LIMIT_DEFAULT;
    return limit < 1 || limit > LIMIT_MAX ? LIMIT_DEFAULT : limit;
}

// Builds the table on first use. RsvId_reset clears the ready flag, so the next call after it
// starts with an empty table; reach the table through here and not through rsvIdTbl directly.
hTab *idTable()
{
    if (!rsvIdTblReady) {
        h_initTab_(&rsvIdTbl, RSV_TAB_BUCKETS);
        rsvIdTblReady = true;
    }
    return &rsvIdTbl;
}

// Frees the list node alone. RsvEnt_destroy uses it for the job list as well as for the disabled
// durations.
void freeDisabled(listEntry *e)
{
    free(e);
}

// RsvEnt_destroy releases what the entry points to but not the struct, which is freed here. NULL
// is accepted, so callers may pass an empty data slot or a failed RsvEnt_new.
void freeEntry(void *data)
{
    struct RsvEnt *ent = (struct RsvEnt *)data;
    RsvEnt_destroy(ent);
    free(ent);
}

std::vector<std::string> words(const char *text)
{
    std::vector<std::string> out;
    std::string cur;
    for (const char *c = text; c != NULL && *c != '\0'; c++) {
        // Any white space ends a name, so that a name always stays one token of a record.
        if (isspace((unsigned char)*c)) {
            if (!cur.empty())
                out.push_back(cur);
            cur.clear();
        } else {
            cur += *c;
        }
    }
    if (!cur.empty())
        out.push_back(cur);
    return out;
}

// Builds the complete new array before it touches the old one, so running out of memory while
// copying the list leaves the entry's users as they were. With sortThem the list is sorted and
// ent->name becomes its first name; without it the given order and ent->name are kept.
bool setUsers(struct RsvEnt *ent, const std::vector<std::string> &names, bool sortThem)
{
    std::vector<std::string> list = names;
    if (sortThem && list.size() > 1)
        std::sort(list.begin(), list.end());
    char **users = list.empty() ? NULL : (char **)Rsv_alloc_(list.size(), sizeof(char *), "RsvEnt_setUser");
    if (!list.empty() && users == NULL)
        return false;
    for (size_t i = 0; i < list.size(); i++) {
        if ((users[i] = Rsv_copy_(list[i].c_str())) == NULL) {
            for (size_t j = 0; j < i; j++)
                free(users[j]);
            free(users);
            return false;
        }
    }
    for (int i = 0; ent->users != NULL && i < ent->numUsers; i++)
        free(ent->users[i]);
    free(ent->users);
    ent->users = users;
    ent->numUsers = (int)list.size();
    if (sortThem && !list.empty()) {
        char *first = Rsv_copy_(list[0].c_str());
        if (first == NULL)
            return false;
        free(ent->name);
        ent->name = first;
    }
    return true;
}

// Writes a whole file next to its final place and renames it over, so
// that a failed write leaves the old file as it was.
int writeWhole(const char *path, const std::string &text, const char *fn)
{
    std::string tmp;
    int fd = replaceOpenTemp_(path, tmp);
    if (fd < 0) {
        zo_syslog(LOG_ERR, "%s: failed to open %s for writing", fn, path);
        return -1;
    }
    size_t done = 0;
    bool ok = true;
    // write may take just part of the text, so the loop goes on from done. A call interrupted by a
    // signal is repeated; a return of 0 counts as failure, since otherwise the loop might not end.
    while (ok && done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += (size_t)n;
    }
    // The data is forced to disk before the rename, so that a crash cannot leave the final name on
    // a file whose contents were not yet written.
    ok = ok && fchmod(fd, 0644) == 0 && fsync(fd) == 0;
    // close stands first in the expression so that the descriptor is released even when an earlier
    // step failed. Its own failure counts too, because a write error may be reported that late.
    ok = close(fd) == 0 && ok;
    if (replaceInstall_(tmp, path, ok) == 0)
        return 0;
    zo_syslog(LOG_ERR, "%s: failed to write %s", fn, path);
    return -1;
}

}  // namespace

// Callers rely on zeroed memory: RsvEnt_new leaves many fields unset, and
// RsvEnt_getUserNameAsString appends to the block with strcat. A helper put in place of calloc
// must therefore clear the block, and must return one that free() accepts.
void *Rsv_alloc_(size_t count, size_t size, const char *caller)
{
    return helpers.alloc != NULL ? helpers.alloc(count, size, caller) : calloc(count, size);
}

// NULL in gives NULL out, the same result as a failed copy. Callers that need to tell the two
// apart test the source first, as RsvEnt_new does with name.
char *Rsv_copy_(const char *text)
{
    if (text == NULL)
        return NULL;
    return helpers.copy != NULL ? helpers.copy(text) : strdup(text);
}

// The unit is compared without regard to case. The system option wins: an entry with that option
// is not a host reservation even if its unit is "host".
int Rsv_isHostRsv(const struct RsvEnt *ent)
{
    return ent != NULL && !(ent->options & RSV_OPT_SYSTEM) && ent->rsvUnit != NULL &&
           strcasecmp(ent->rsvUnit, "host") == 0;
}

// The job limit of the host decides, and the slot count stands in when the host has no such limit.
// A host with 8 slots and a limit of 6 offers 6; with the unlimited mark it offers 8.
int Rsv_eligibleSlots(const struct rsvHostData *host)
{
    if (host == NULL)
        return 0;
    return host->maxJobs == RSV_HOST_UNLIMITED ? host->numSlots : host->maxJobs;
}

// Copies the struct, so the caller's own may go away afterwards, though the functions in it must
// stay callable. NULL puts the built-in defaults back.
void RsvMod_init(const struct rsvMiscFuncs *funcs)
{
    if (funcs != NULL)
        helpers = *funcs;
    else
        memset(&helpers, 0, sizeof helpers);
}

// Points at the live struct, not at a snapshot: a later RsvMod_init changes what the holder of the
// pointer sees.
const struct rsvMiscFuncs *Rsv_getHelperFuncs(void)
{
    return &helpers;
}

struct RsvTimeTbl *RsvTimeTbl_new(const char *path)
{
    struct RsvTimeTbl *tbl = (struct RsvTimeTbl *)Rsv_alloc_(1, sizeof *tbl, "RsvTimeTbl_new");
    if (tbl == NULL)
        return NULL;
    // Both tables are set up before the first step that can fail with tbl allocated, because
    // RsvTimeTbl_destroy walks them when a path copy fails below.
    h_initTab_(&tbl->rsvTab, RSV_TAB_BUCKETS);
    h_initTab_(&tbl->plannerTab, RSV_TAB_BUCKETS);
    std::string file = path != NULL ? path : "", ids;
    // The id file takes the table file's path with the part after the last dot replaced:
    // "work/table.dat" gives "work/table.ids". Without a dot the id path is an empty string. A
    // NULL path becomes an empty one, and RsvTimeTbl_logStat then writes nothing.
    size_t dot = file.rfind('.');
    if (dot != std::string::npos)
        ids = file.substr(0, dot + 1) + "ids";
    tbl->rsvFile = strdup(file.c_str());
    tbl->idFile = strdup(ids.c_str());
    if (tbl->rsvFile == NULL || tbl->idFile == NULL) {
        RsvTimeTbl_destroy(tbl);
        return NULL;
    }
    return tbl;
}

// The table owns its entries, so pointers got from RsvTimeTbl_getEntry or RsvTimeTbl_addEntry are
// dead after this call.
void RsvTimeTbl_destroy(struct RsvTimeTbl *tbl)
{
    if (tbl == NULL)
        return;
    h_freeTab_(&tbl->rsvTab, freeEntry);
    h_freeTab_(&tbl->plannerTab, freePlanner);
    free(tbl->rsvFile);
    free(tbl->idFile);
    free(tbl);
}

// Makes an entry with no id, users or allocation; the caller fills those in. A NULL timeWindow is
// stored as an empty string, so later code can split it without a test, and gives a duration of 0.
// The caller owns the result until it goes into a table.
struct RsvEnt *RsvEnt_new(int options, const char *name, const char *timeWindow)
{
    struct RsvEnt *ent = (struct RsvEnt *)Rsv_alloc_(1, sizeof *ent, "RsvEnt_new");
    if (ent == NULL)
        return NULL;
    ent->version = Rsv_copy_(RSV_VERSION);
    ent->rsvReqTime = my_time(NULL);
    ent->options = options;
    ent->name = name != NULL ? Rsv_copy_(name) : NULL;
    ent->timeWindow = Rsv_copy_(timeWindow != NULL ? timeWindow : "");
    ent->nextInstance = Rsv_copy_("");
    ent->keyValues = (PKVPs *)calloc(1, sizeof(PKVPs));
    if (ent->keyValues != NULL)
        ent->keyValues->name = strdup("");
    // The single check covers the copies made above. RsvEnt_destroy copes with a half-filled entry
    // because fields not yet set are still NULL or 0. A NULL name is a legal argument and is not
    // mistaken for a failed copy.
    if (ent->version == NULL || (name != NULL && ent->name == NULL) || ent->timeWindow == NULL ||
        ent->nextInstance == NULL || ent->keyValues == NULL || ent->keyValues->name == NULL) {
        RsvEnt_destroy(ent);
        free(ent);
        return NULL;
    }
    // The length is worked out once and kept. Code that gives the entry another timeWindow must
    // set duration again, since RsvEnt_getDuration and RsvEnt_getNextInstance read the stored
    // value.
    ent->duration = RsvTimeWindow_toDuration(ent->timeWindow);
    return ent;
}

// Releases the contents and leaves the struct itself to the caller. Pointers and their counts are
// cleared along with the memory, so a second call finds nothing to free, and
// RsvTimeTbl_addNameEntry can refill the same struct at the same address.
void RsvEnt_destroy(struct RsvEnt *ent)
{
    if (ent == NULL)
        return;
    for (char **t : {&ent->version, &ent->rsvId, &ent->name, &ent->timeWindow, &ent->description,
                     &ent->nextInstance, &ent->rsvUnit}) {
        free(*t);
        *t = NULL;
    }
    RsvEnt_freeAllocVector(&ent->alloc, ent->numAlloc);
    ent->numAlloc = 0;
    if (ent->jobList != NULL)
        listDestroy(ent->jobList, freeDisabled);
    ent->jobList = NULL;
    ent->numRsvJobs = 0;
    zuk_freeRsvExecCmd(&ent->execCmd);
    if (ent->disabledDurations != NULL)
        listDestroy(ent->disabledDurations, freeDisabled);
    ent->disabledDurations = NULL;
    for (int i = 0; ent->users != NULL && i < ent->numUsers; i++)
        free(ent->users[i]);
    free(ent->users);
    ent->users = NULL;
    ent->numUsers = 0;
    if (ent->keyValues != NULL) {
        free_PKVPs(ent->keyValues);
        free(ent->keyValues);
        ent->keyValues = NULL;
    }
}

// qsort hands over the addresses of the array elements, which are themselves char pointers, hence
// the extra level of indirection.
int cmpString(const void *a, const void *b)
{
    return strcmp(*(const char *const *)a, *(const char *const *)b);
}

// Works out the new user list on a copy and puts it into the entry at the very end, so a refused
// change leaves the entry alone. For users a and b, adding "c" and removing "b" makes the working
// table a, b, c, then a, c; since c is new, the limit is checked for c and the result is stored
// sorted. Empty add and remove texts change nothing and return 0.
int RsvEnt_setUser(struct RsvTimeTbl *tbl, const char *addNames, const char *removeNames, struct RsvEnt *ent)
{
    static const char fn[] = "RsvEnt_setUser";
    if (ent == NULL)
        return ZUKE_BAD_ARG;
    std::vector<std::string> add = words(addNames), remove = words(removeNames);
    if (add.empty() && remove.empty())
        return 0;
    // The working table: names in order, true for a name new to the entry.
    std::vector<std::pair<std::string, bool>> work;
    for (int i = 0; ent->users != NULL && i < ent->numUsers; i++)
        work.push_back({ent->users[i], false});
    auto find = [&work](const std::string &n) {
        return std::find_if(work.begin(), work.end(), [&n](const auto &w) { return w.first == n; });
    };
    bool anyNew = false;
    for (const std::string &n : add) {
        // Names already in the working table are passed over, so a name given twice in addNames is
        // entered once.
        if (find(n) == work.end()) {
            work.push_back({n, true});
            anyNew = true;
        }
    }
    if (!add.empty() && !anyNew) {
        if (rsvDebugOn_())
            zo_syslog(LOG_DEBUG, "%s: all specified user/group names to be added are already in AR. Nothing to do",
                      fn);
        return 0;
    }
    if (!remove.empty()) {
        bool removedExisting = false;
        for (const std::string &n : remove) {
            auto it = find(n);
            if (it != work.end()) {
                // At least one removed name must have belonged to the entry before this call.
                // Taking out just a name added in the same call counts as removing a non-member.
                removedExisting = removedExisting || !it->second;
                work.erase(it);
            }
        }
        if (!removedExisting)
            return ZUKE_RSV_NOT_MEMBER;
    }
    // A change that would leave the entry with no users is refused.
    if (work.empty())
        return ZUKE_RSV_NO_USER;
    std::vector<std::string> names;
    for (const auto &w : work)
        names.push_back(w.first);
    if (anyNew) {
        // The limit applies to names new to the entry; users already in it are not counted again.
        // Without a table there is nothing to count against, and the check is skipped.
        if (tbl != NULL) {
            int limit = userLimit();
            for (const auto &w : work) {
                if (!w.second)
                    continue;
                int used = 0;
                hTabIter iter;
                for (hEnt *h = h_firstEnt_(&tbl->rsvTab, &iter); h != NULL; h = h_nextEnt_(&iter)) {
                    const struct RsvEnt *other = (const struct RsvEnt *)h->data;
                    // The entry being changed must not count against its own users. It is
                    // recognised by address and also by id, because ent may be a separate copy of
                    // the record held in the table. Keys with '@' are left out here just as
                    // RsvTimeTbl_logStat leaves them out of the file.
                    if (other == NULL || other == ent || strchr(h->key, '@') != NULL ||
                        (ent->rsvId != NULL && strcmp(h->key, ent->rsvId) == 0))
                        continue;
                    for (int i = 0; other->users != NULL && i < other->numUsers; i++)
                        if (w.first == other->users[i]) {
                            used++;
                            // One reservation counts once for a user, however its list looks.
                            break;
                        }
                }
                // The count covers the other reservations, so reaching the limit already refuses
                // this one: with a limit of 100, a user found in 99 others is accepted and one
                // found in 100 is not.
                if (used >= limit) {
                    zo_syslog(LOG_ERR,
                              "%s: Too many reservations for <%s> in the system; can't accept any new reservatoin "
                              "for the moment",
                              fn, w.first.c_str());
                    return ZUKE_RSV_ID_LIMIT;
                }
            }
        }
        // A list with a new name is stored sorted, and the entry's name follows its first user.
        return setUsers(ent, names, true) ? 0 : ZUKE_NO_MEM;
    }
    // No name was added here, so a shorter list means a removal. The remaining users keep their
    // order and ent->name is not changed.
    if ((int)names.size() < ent->numUsers)
        return setUsers(ent, names, false) ? 0 : ZUKE_NO_MEM;
    if (rsvDebugOn_())
        zo_syslog(LOG_DEBUG, "%s: specified names all are exist names. AR entry unchanged", fn);
    return 0;
}

// Returns a new string that the caller frees, or NULL. A named request gets its own name, with no
// check here that it is free; RsvTimeTbl_addEntry makes that check beforehand. Other ids are
// "creator#number" or "system#number", numbered by a counter per creator.
char *RsvId_new(struct RsvTimeTbl *tbl, const struct addRsvRequest *req, const char *creator)
{
    if (tbl == NULL || req == NULL)
        return NULL;
    if ((req->options & RSV_OPT_NAMED) && req->rsvName != NULL)
        return Rsv_copy_(req->rsvName);
    bool system = (req->options & RSV_OPT_SYSTEM) != 0;
    if (!system && creator == NULL)
        return NULL;
    // System reservations share one counter under "-", whoever asks for them. RsvId_setCur must
    // map to the same key, or numbering would not carry on after a restore.
    const char *key = system ? "-" : creator;
    // For system ids the limit is the cycle itself: with the default of 100 the ids run from
    // system#0 to system#99, and a further request fails while those are all in use.
    int cycle = system ? userLimit() : ID_CYCLE_USER;
    int isNew = 0;
    hEnt *h = h_addEnt_(idTable(), key, &isNew);
    if (h == NULL)
        return NULL;
    struct rsvIdCounter_ *c = RsvId_counter_(h, isNew);
    if (c == NULL)
        return NULL;
    // Numbering goes on after the last number given, not at the lowest free one, so a freed id is
    // not reused at once. After bob#41 comes bob#42; after bob#99999 comes bob#0.
    int number = isNew ? 0 : (c->last + 1) % cycle;
    // Tries at most one full cycle, stepping over ids still in the table. If none is free the
    // counter keeps its old value and the result is NULL.
    for (int tries = 0; tries < cycle; tries++, number = (number + 1) % cycle) {
        char id[522];
        snprintf(id, sizeof id, "%s#%d", system ? "system" : creator, number);
        if (h_getEnt_(&tbl->rsvTab, id) != NULL)
            continue;
        c->last = number;
        return Rsv_copy_(id);
    }
    return NULL;
}

// Gives the counter held by h, or attaches a zeroed one. The table owns the counter. When memory
// runs out the key is deleted again, so that no key is left without a counter; h must not be used
// after a NULL result.
struct rsvIdCounter_ *RsvId_counter_(hEnt *h, int isNew)
{
    if (h == NULL)
        return NULL;
    if (!isNew && h->data != NULL)
        return (struct rsvIdCounter_ *)h->data;
    struct rsvIdCounter_ *c = (struct rsvIdCounter_ *)calloc(1, sizeof *c);
    if (c == NULL) {
        h_delEnt_(idTable(), h);
        return NULL;
    }
    c->seq = rsvIdSeq++;
    h->data = c;
    return c;
}

// Makes numbering continue after an id that already exists: "bob#42" sets bob's counter to 42, and
// RsvId_new tries 43 next. The last '#' is the separator, so a creator name may itself contain
// one. Ids without '#', such as chosen names, leave the counters alone.
void RsvId_setCur(const char *rsvId)
{
    const char *hash = rsvId != NULL ? strrchr(rsvId, '#') : NULL;
    if (hash == NULL)
        return;
    std::string key(rsvId, (size_t)(hash - rsvId));
    if (key == "system")
        key = "-";
    int isNew = 0;
    struct rsvIdCounter_ *c = RsvId_counter_(h_addEnt_(idTable(), key.c_str(), &isNew), isNew);
    if (c != NULL)
        c->last = atoi(hash + 1);
}

// Frees the counters with the table. Numbering then starts at 0 again for creators whose ids are
// not passed to RsvId_setCur.
void RsvId_reset(void)
{
    if (rsvIdTblReady)
        h_freeTab_(&rsvIdTbl, HTAB_FREE_DATA);
    rsvIdTblReady = false;
}

hTab *RsvId_table_(void)
{
    return idTable();
}

// Checks the request, looks for candidates, builds the entry, takes an id, books the slots and at
// last enters the record and rewrites the file. Failures give NULL. On success the table owns the
// entry and the returned pointer is borrowed.
struct RsvEnt *RsvTimeTbl_addEntry(struct RsvTimeTbl *tbl, struct addRsvRequest *req, const char *creator, int uid)
{
    static const char fn[] = "RsvTimeTbl_addrsvEntry";
    if (rsvDebugOn_())
        zo_syslog(LOG_DEBUG, "%s: rsvEntering this routine...", fn);
    if (tbl == NULL || req == NULL) {
        zukerrno = ZUKE_BATCHLIB;
        return NULL;
    }
    // The name and its terminating null must fit in RSV_CREATOR_LEN bytes. An overlong name is
    // refused rather than cut, since a cut name could match another creator.
    if (creator != NULL && strlen(creator) >= RSV_CREATOR_LEN) {
        zukerrno = ZUKE_BAD_ARG;
        return NULL;
    }
    // Tested before anything is allocated or booked; h_addEnt_ further down would otherwise hand
    // back the existing entry, whose data would be overwritten.
    if ((req->options & RSV_OPT_NAMED) && req->rsvName != NULL && h_getEnt_(&tbl->rsvTab, req->rsvName) != NULL) {
        zukerrno = ZUKE_RSV_NAME_EXISTS;
        return NULL;
    }
    bool hostRsv = !(req->options & RSV_OPT_SYSTEM) && req->rsvUnit != NULL && strcasecmp(req->rsvUnit, "host") == 0;
    bool empty = (req->options & RSV_OPT_EMPTY) != 0;
    int numCand = 0;
    struct ResAlloc *cand = NULL;
    if (!empty) {
        int total = RsvTimeTbl_getReservableAlloc(tbl, req, &numCand, &cand, NULL);
        if (total < 0)
            return NULL;
        // No slots at all is a refusal even when the request's minimum is 0.
        if (total < req->minNumProcs || total == 0) {
            RsvEnt_freeAllocVector(&cand, numCand);
            zukerrno = hostRsv ? ZUKE_RSV_NOT_ENOUGH_HOSTS : ZUKE_RSV_NOT_ENOUGH;
            return NULL;
        }
        // A system reservation takes whatever was found. The caller's request is changed here, and
        // the allocation below reads it.
        if (req->options & RSV_OPT_SYSTEM)
            req->minNumProcs = req->maxNumProcs = total;
    }
    int failure = ZUKE_NO_MEM;
    bool allocated = false;
    // No name is passed because RsvEnt_setUser sets it to the first of the sorted users.
    struct RsvEnt *ent = RsvEnt_new(req->options, NULL, req->timeWindow);
    bool ok = ent != NULL;
    if (ok) {
        ent->uid = uid;
        snprintf(ent->creator, sizeof ent->creator, "%s", creator != NULL ? creator : "");
        ok = req->rsvUnit == NULL || (ent->rsvUnit = Rsv_copy_(req->rsvUnit)) != NULL;
    }
    if (ok && RsvEnt_setUser(tbl, req->name, NULL, ent) != 0) {
        failure = ZUKE_RSV_ID_LIMIT;
        ok = false;
    }
    if (ok) {
        ent->rsvId = (req->options & RSV_OPT_NAMED) && req->rsvName != NULL ? Rsv_copy_(req->rsvName)
                                                                             : RsvId_new(tbl, req, creator);
        if (ent->rsvId == NULL) {
            failure = ZUKE_RSV_ID_LIMIT;
            ok = false;
        }
    }
    // Booking comes after the user check and the id, so those failures have no counts to give
    // back. Later steps can still fail, which is why allocated is remembered.
    if (ok && !empty) {
        ent->numAlloc = hostRsv ? Rsv_allocHost(tbl, numCand, cand, req, &ent->alloc, "just_enough")
                                : Rsv_alloc(tbl, numCand, cand, req, &ent->alloc, "just_enough");
        allocated = true;
    }
    if (ok && req->desc != NULL && *req->desc != '\0')
        ok = (ent->description = Rsv_copy_(req->desc)) != NULL;
    if (ok && req->keyValues != NULL)
        ok = dup_PKVPs(ent->keyValues, req->keyValues) != 0;
    int isNew = 0;
    hEnt *h = ok ? h_addEnt_(&tbl->rsvTab, ent->rsvId, &isNew) : NULL;
    // The candidates are scratch data for the allocation step and are released on success and
    // failure alike.
    RsvEnt_freeAllocVector(&cand, numCand);
    if (h == NULL) {
        // Counts already entered are taken back with the entry.
        if (allocated)
            Rsv_dealloc(tbl, ent);
        if (ent != NULL) {
            RsvEnt_destroy(ent);
            free(ent);
        }
        zukerrno = failure;
        return NULL;
    }
    h->data = ent;
    RsvTimeTbl_logStat(tbl);
    return ent;
}

// The pointer is borrowed from the table and ends with the removal or replacement of the entry.
// NULL stands for an unknown id and also for a NULL argument.
struct RsvEnt *RsvTimeTbl_getEntry(struct RsvTimeTbl *tbl, const char *rsvId)
{
    hEnt *h = tbl != NULL && rsvId != NULL ? h_getEnt_(&tbl->rsvTab, rsvId) : NULL;
    return h != NULL ? (struct RsvEnt *)h->data : NULL;
}

// On success the table takes over ent and frees the old record, unless both are the same object.
// On -1 the caller still owns ent. Neither the planner counts nor the file are touched, so a
// caller that changes the allocation has to see to them.
int RsvTimeTbl_replaceEntry(struct RsvTimeTbl *tbl, const char *rsvId, struct RsvEnt *ent)
{
    hEnt *h = tbl != NULL && rsvId != NULL ? h_getEnt_(&tbl->rsvTab, rsvId) : NULL;
    if (h == NULL)
        return -1;
    if (h->data != ent)
        freeEntry(h->data);
    h->data = ent;
    return 0;
}

// Brings an existing record back into the running state: its slots are marked in the planners
// again, the entry goes into the table, and the id counter moves on so that new ids follow it. The
// file is not rewritten here.
void RsvTimeTbl_restoreEntry(struct RsvTimeTbl *tbl, struct RsvEnt *ent)
{
    static const char fn[] = "RsvTimeTbl_restoreEntry";
    if (tbl == NULL || ent == NULL) {
        if (rsvDebugOn_())
            zo_syslog(LOG_DEBUG, "%s: input parameters are NULL", fn);
        return;
    }
    bool host = helpers.getHost != NULL && Rsv_isHostRsv(ent);
    for (int i = 0; ent->alloc != NULL && i < ent->numAlloc; i++) {
        struct ResAlloc *a = &ent->alloc[i];
        if (host) {
            struct rsvHostData *h = helpers.getHost(a->resName);
            // The host's present size replaces the stored one: an entry saved with 4 slots on a
            // host that now offers 6 is restored with 6. A host that is no longer known keeps the
            // stored count.
            int count = h != NULL ? Rsv_eligibleSlots(h) : a->count;
            if (count != a->count) {
                if (rsvDebugOn_())
                    zo_syslog(LOG_DEBUG,
                              "%s: host <%s> MXJ changed. Update AR <%s> alloc on this host from <%d> slots to new "
                              "number <%d>",
                              fn, a->resName, ent->rsvId, a->count, count);
                a->count = count;
            }
        }
        // The planner call takes the count by address, so it gets a local copy and not the field
        // of the record.
        int count = a->count;
        Rsv_mapEntry_(tbl, ent, a->resName, ent->timeWindow, host ? ResPlannerEnt_allocExcl : ResPlannerEnt_incr,
                      &count, 1);
    }
    // A record without an allocation is entered just when it was made empty on purpose. An older
    // record under the same id is freed and replaced.
    if (ent->numAlloc > 0 || (ent->options & RSV_OPT_EMPTY)) {
        int isNew = 0;
        hEnt *h = h_addEnt_(&tbl->rsvTab, ent->rsvId, &isNew);
        if (h != NULL) {
            if (!isNew && h->data != ent)
                freeEntry(h->data);
            h->data = ent;
        }
    }
    RsvId_setCur(ent->rsvId);
}

// Takes the booked slots back while the record still exists, because Rsv_dealloc needs its
// allocation, then drops the placeholder, the record and the key, and rewrites the file. Pointers
// to the entry are dead afterwards.
int RsvTimeTbl_removeEntry(struct RsvTimeTbl *tbl, const char *rsvId)
{
    if (rsvDebugOn_())
        zo_syslog(LOG_DEBUG, "%s: entering...", "RsvTimeTbl_removeEntry");
    hEnt *h = tbl != NULL && rsvId != NULL ? h_getEnt_(&tbl->rsvTab, rsvId) : NULL;
    if (h == NULL)
        return ZUKE_RSV_BAD_ID;
    struct RsvEnt *ent = (struct RsvEnt *)h->data;
    if (ent != NULL)
        Rsv_dealloc(tbl, ent);
    std::string id = rsvId;
    if (helpers.nameTable != NULL)
        RsvTimeTbl_removeNameEntry(helpers.nameTable(), id.c_str());
    freeEntry(ent);
    // The slot is cleared before the key is deleted, so that the table does not hold a pointer to
    // freed memory in between.
    h->data = NULL;
    h_delEnt_(&tbl->rsvTab, h);
    RsvTimeTbl_logStat(tbl);
    return 0;
}

// Enters a placeholder for a named reservation, with an empty time window and the name as its id.
// The new record is complete before the name table is touched, so a failure leaves an existing
// placeholder unchanged.
int RsvTimeTbl_addNameEntry(hTab *nameTab, const char *rsvName)
{
    if (rsvDebugOn_())
        zo_syslog(LOG_DEBUG, "%s: Entering this routine... ( rsvId: <%s> )", "RsvTimeTbl_addNameEntry",
                  rsvName != NULL ? rsvName : "");
    if (nameTab == NULL || rsvName == NULL)
        return -1;
    struct RsvEnt *fresh = RsvEnt_new(RSV_OPT_NAMED, rsvName, "");
    if (fresh == NULL || (fresh->rsvId = Rsv_copy_(rsvName)) == NULL) {
        freeEntry(fresh);
        zukerrno = ZUKE_NO_MEM;
        return -1;
    }
    int isNew = 0;
    hEnt *h = h_addEnt_(nameTab, rsvName, &isNew);
    if (h == NULL) {
        freeEntry(fresh);
        zukerrno = ZUKE_NO_MEM;
        return -1;
    }
    if (!isNew && h->data != NULL) {
        // The record jobs may point at stays; it takes the new data.
        struct RsvEnt *kept = (struct RsvEnt *)h->data;
        // The old contents are released and the struct copy takes over the new pointers at the old
        // address. After that just the shell of fresh is freed; RsvEnt_destroy on it would free
        // the strings kept now owns.
        RsvEnt_destroy(kept);
        *kept = *fresh;
        free(fresh);
    } else {
        h->data = fresh;
    }
    return 0;
}

// A placeholder that still has jobs stays, because they may point at it, and the result is 0 all
// the same. A missing or empty name table also gives 0; an unknown id in a filled table is an
// error.
int RsvTimeTbl_removeNameEntry(hTab *nameTab, const char *rsvId)
{
    if (nameTab == NULL || rsvId == NULL || h_TabEmpty_(nameTab))
        return 0;
    if (rsvDebugOn_())
        zo_syslog(LOG_DEBUG, "%s: remove rsvId <%s> from rsvNameTbl", "RsvTimeTbl_removeNameEntry", rsvId);
    hEnt *h = h_getEnt_(nameTab, rsvId);
    if (h == NULL)
        return ZUKE_RSV_BAD_ID;
    struct RsvEnt *ent = (struct RsvEnt *)h->data;
    if (ent == NULL || ent->numRsvJobs == 0) {
        freeEntry(ent);
        h->data = NULL;
        h_delEnt_(nameTab, h);
    }
    return 0;
}

void setRsvActive(struct RsvTimeTbl *tbl, struct RsvEnt *ent)
{
    if (ent == NULL)
        return;
    ent->state = RSV_STATE_ACTIVE;
    // Repeated calls keep the first activation time and do not rewrite the file. fillRsvFinishLog
    // measures the active time from this value.
    if (ent->activeTime == 0) {
        ent->activeTime = my_time(NULL);
        RsvTimeTbl_logStat(tbl);
    }
}

// Clears the activation time, after which fillRsvFinishLog reports a duration of 0. The finish
// record must therefore be filled before this call.
void setRsvInactive(struct RsvTimeTbl *tbl, struct RsvEnt *ent)
{
    if (ent == NULL)
        return;
    ent->state = RSV_STATE_INACTIVE;
    if (ent->activeTime != 0) {
        ent->activeTime = 0;
        RsvTimeTbl_logStat(tbl);
    }
}

int isRsvActive(const struct RsvEnt *ent)
{
    return ent != NULL && ent->state == RSV_STATE_ACTIVE;
}

// Nonzero which sets the active flag and zero the inactive one. The flag is added to those already
// set. An unknown job is ignored.
void setJobRsvInActive(int low, int high, int which)
{
    struct rsvJobData *job = helpers.getJob != NULL ? helpers.getJob(low, high) : NULL;
    if (job != NULL)
        job->flags |= which ? RSV_JOB_FLAG_ACTIVE : RSV_JOB_FLAG_INACTIVE;
}

// Writes the table as one record per line, after the whole text has been built in memory. An empty
// path or batch estimator mode turns it off, and the id file with it.
void RsvTimeTbl_logStat(struct RsvTimeTbl *tbl)
{
    static const char fn[] = "RsvTimeTbl_logStat";
    if (rsvDebugOn_())
        zo_syslog(LOG_DEBUG, "%s: Entering...", fn);
    if (tbl == NULL || tbl->rsvFile == NULL || *tbl->rsvFile == '\0')
        return;
    if (getBatchEstimatorMode()) {
        if (rsvDebugOn_())
            zo_syslog(LOG_DEBUG, "%s: batch estimator mode, no file written", fn);
        return;
    }
    std::string text;
    hTabIter iter;
    for (hEnt *h = h_firstEnt_(&tbl->rsvTab, &iter); h != NULL; h = h_nextEnt_(&iter)) {
        if (h->data == NULL || strchr(h->key, '@') != NULL)
            continue;
        char *record = RsvEnt_ToString((struct RsvEnt *)h->data);
        if (record == NULL)
            return;   // the old file stays rather than one missing a record
        text += record;
        text += '\n';
        free(record);
    }
    // The id file follows after the table file is in place, so a failed table write leaves both
    // files at their previous state.
    if (writeWhole(tbl->rsvFile, text, fn) == 0)
        RsvTimeTbl_logId(tbl);
}

// Makes the file-local writer available to other source files.
int RsvFile_writeWhole_(const char *path, const std::string &text, const char *fn)
{
    return writeWhole(path, text, fn);
}

// Reports problems to the log and changes nothing: first the reserved hosts that cannot be found,
// then the hosts with more slots reserved than they allow.
void RsvTimeTbl_checkEntries(struct RsvTimeTbl *tbl)
{
    if (tbl == NULL)
        return;
    hTabIter iter;
    for (hEnt *h = h_firstEnt_(&tbl->rsvTab, &iter); h != NULL; h = h_nextEnt_(&iter)) {
        const struct RsvEnt *ent = (const struct RsvEnt *)h->data;
        for (int i = 0; ent != NULL && ent->alloc != NULL && i < ent->numAlloc; i++)
            if (helpers.getHost == NULL || helpers.getHost(ent->alloc[i].resName) == NULL)
                zo_syslog(LOG_ERR, "%s: host <%s> reserved by reservation <%s> not longer exists. Configuration changed?",
                          "RsvTimeTbl_checkEntries", ent->alloc[i].resName, h->key);
    }
    // The host names are copied first, so that the checks, which look into the same table, run
    // after the walk over it has ended.
    std::vector<std::string> hosts;
    for (hEnt *h = h_firstEnt_(&tbl->plannerTab, &iter); h != NULL; h = h_nextEnt_(&iter))
        hosts.push_back(h->key);
    for (const std::string &host : hosts)
        RsvTimeTbl_checkHost(tbl, host.c_str());
}

void RsvTimeTbl_checkHost(struct RsvTimeTbl *tbl, const char *host)
{
    static const char fn[] = "RsvTimeTbl_checkHost";
    struct rsvHostData *h = tbl != NULL && host != NULL && helpers.getHost != NULL ? helpers.getHost(host) : NULL;
    hEnt *lists = h != NULL ? h_getEnt_(&tbl->plannerTab, host) : NULL;
    if (lists == NULL || lists->data == NULL)
        return;
    int max = 0;
    listHeader *list = (listHeader *)lists->data;
    // The list is a ring whose header closes it, so the walk stops on coming back to the header.
    // max is handed through the planners of the host and is compared once at the end.
    for (listEntry *e = list->forw; e != (listEntry *)list; e = e->forw)
        ResPlanner_map((struct ResPlanner *)e, "0:0:0-0:0:0", ResPlannerEnt_getMaxRsv, &max, NULL);
    if (h->maxJobs >= max)
        return;
    // Either mark is enough to call the host unavailable. It decides which warning is logged, not
    // whether there is one.
    bool unavail = (h->hStatus & RSV_HOST_UNAVAIL) || (h->extra != NULL && (h->extra[0] & RSV_HOST_EXTRA_UNAVAIL));
    if (unavail)
        zo_syslog(LOG_WARNING,
                  "%s: More slots reserved in advance reservation than are available because the host <%s> status is "
                  "UNAVAIL. Current MXJ is <%d> and the number of reserved slots is <%d> \n",
                  fn, host, h->maxJobs, max);
    else
        zo_syslog(LOG_WARNING,
                  "%s: host <%s> has been over-reserved by advance reservations, some jobs may not be able to start.  "
                  "Use nalvos(1) command to check the reservations\n",
                  fn, host);
}

// Joins the users with blanks: "al" and "bo" give "al bo". The caller frees the text. An entry
// without users gives NULL and not an empty string.
char *RsvEnt_getUserNameAsString(const struct RsvEnt *ent)
{
    if (ent == NULL)
        return NULL;
    size_t len = 0;
    // One extra byte per name pays for the blank after it or, for the last one, the terminating
    // null.
    for (int i = 0; ent->users != NULL && i < ent->numUsers; i++)
        len += strlen(ent->users[i]) + 1;
    if (len < 1)
        return NULL;
    char *text = (char *)Rsv_alloc_(len + 10, 1, "RsvEnt_getUserNameAsString");
    if (text == NULL)
        return NULL;
    for (int i = 0; i < ent->numUsers; i++) {
        if (i > 0)
            strcat(text, " ");
        strcat(text, ent->users[i]);
    }
    return text;
}

// Fills the record with copies of the entry's strings, so it stays valid after the entry is
// removed, and the caller has to free them. An unknown id gives -1 and leaves rec untouched.
int fillRsvFinishLog(struct rsvFinishLog *rec, struct RsvTimeTbl *tbl, const char *rsvId)
{
    struct RsvEnt *ent = RsvTimeTbl_getEntry(tbl, rsvId);
    if (rec == NULL || ent == NULL)
        return -1;
    // Sorts the users inside the entry itself, so this call changes their stored order. The first
    // name in sort order then becomes rec->name.
    if (ent->numUsers > 1)
        qsort(ent->users, (size_t)ent->numUsers, sizeof(char *), cmpString);
    // Old contents are overwritten without being freed, so rec must not own memory on entry.
    memset(rec, 0, sizeof *rec);
    rec->rsvReqTime = (int)ent->rsvReqTime;
    rec->options = ent->options;
    rec->uid = ent->uid;
    rec->rsvId = strdup(rsvId);
    rec->name = ent->numUsers > 0 ? strdup(ent->users[0]) : NULL;
    rec->numReses = ent->numAlloc;
    if (ent->numAlloc > 0) {
        rec->alloc = (struct rsvAllocEntry *)calloc((size_t)ent->numAlloc, sizeof *rec->alloc);
        if (rec->alloc == NULL)
            return -1;
        for (int i = 0; i < ent->numAlloc; i++) {
            rec->alloc[i].resName = strdup(ent->alloc[i].resName != NULL ? ent->alloc[i].resName : "");
            rec->alloc[i].count = ent->alloc[i].count;
        }
    }
    rec->timeWindow = strdup(ent->timeWindow != NULL ? ent->timeWindow : "");
    rec->duration = 0;
    if (ent->activeTime != 0) {
        time_t end = 0;
        RsvEnt_getCurrentInstanceAtTime(ent, 0, ent->activeTime, NULL, &end);
        time_t now = my_time(NULL);
        // The active time ends at the end of the instance, even if the record is filled later.
        // Activated at 1000 with an end at 4600, it gives 1000 when filled at 2000 and 3600 when
        // filled at 5000.
        rec->duration = (int)((now < end ? now : end) - ent->activeTime);
    }
    rec->creator = strdup(ent->creator);
    rec->rsvUnit = strdup(ent->rsvUnit != NULL ? ent->rsvUnit : "");
    rec->users = RsvEnt_getUserNameAsString(ent);
    return 0;
}

int jobListRsvId_equal(listEntry *ent, void *key, int unused)
{
    (void)unused;
    // The key is a pair of ints, low half of the job id first. Id 4294967301, which is 2^32 + 5,
    // matches the words 5 and 1. Going through unsigned types keeps the sign bit out of the shift.
    const int *words = (const int *)key;
    int64_t id = ((const struct rsvJobEnt *)ent)->jobId;
    return (int)(uint32_t)id == words[0] && (int)(uint32_t)((uint64_t)id >> 32) == words[1];
}
