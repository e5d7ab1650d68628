// Named lists: circular doubly linked lists of the callers' own records,
// closed by the header itself. Observers hear of every entry linked in or
// unlinked, after the links change and before the count does.
#include "zo.h"
#include "lib.misc.h"
#include "list.h"

#include <stdlib.h>
#include <string.h>

// Keeps callers' records in rings whose links are embedded in the records, so linking allocates
// nothing and the header's address serves as the end mark of a walk. Single insertions go through
// listInsertEntryBefore, removals through listRemoveEntry, and whole lists move through splice;
// these three keep links, events and numEnts in step. Observers are themselves entries of a second
// list hung on the header, so listAllowObservers has to run before listObserverAttach. An iterator
// holds just a list and a position in its ring. listerrno is process-wide and not reset on
// success, so it means something only after a call has failed.
int listerrno = 0;

// The values index listErrList directly, so a new code needs a row at the same position there, and
// LIST_ERR_LAST has to stay the highest for the range check in listStrError.
enum {
    LIST_ERR_NOERR = 0,
    LIST_ERR_BADARG = 1,
    LIST_ERR_NOMEM = 2,
    LIST_ERR_PERM = 3,
    LIST_ERR_LAST = 4
};

static const struct {
    const char *text;
    int catalogueId;
} listErrList[] = {
    {"No Error", 6510},
    {"Bad arguments", 6511},
    {"Memory allocation failed", 6512},
    {"Permission denied for attaching observers", 6513},
    {"Last Error (no error)", 0},
};

// The cast treats the header as one more entry of the ring, which holds only while listHeader
// begins with the same forw and back links as listEntry. A NULL list gives a NULL entry, and the
// iterator functions rely on that for a detached iterator.
static listEntry *headOf(listHeader *list)
{
    return (listEntry *)list;
}

// Logs a missing argument and optionally records it in listerrno.
static void nullArg(const char *fn, const char *role, bool setErr)
{
    zo_syslog(LOG_ERR, "%s: expected a non-null %s but got a null one", fn, role);
    if (setErr)
        listerrno = LIST_ERR_BADARG;
}

// A header set up by listInit has no name, so log lines need this substitute.
static const char *printedName(const listHeader *list)
{
    return list->name != NULL && list->name[0] != 0 ? list->name : "<NULL>";
}

// The name belongs to the list and is freed with it. If copying the name fails, the half-built
// header is released and both failures share one report and LIST_ERR_NOMEM.
listHeader *listCreate(const char *name)
{
    listHeader *list = (listHeader *)calloc(1, sizeof(listHeader));
    if (list != NULL && (list->name = putstr_(name)) == NULL) {
        free(list);
        list = NULL;
    }
    if (list == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", __func__, "calloc");
        listerrno = LIST_ERR_NOMEM;
        return NULL;
    }
    // An empty list is a header linked to itself, so insertion and removal need no special case
    // for the first or last entry.
    list->forw = list->back = headOf(list);
    return list;
}

// For a header in the caller's own storage. Whatever the header held before is overwritten without
// being released, so it must not be used on a list that still has entries, a name or observers.
void listInit(listHeader *list)
{
    memset(list, 0, sizeof(*list));
    list->forw = list->back = headOf(list);
}

// Gives listObserverDestroy the signature of a listDestroyFn, so that an observers list can be
// torn down by listDestroy like other lists.
void destroyObserverEntry_(listEntry *entry)
{
    listObserverDestroy((listObserver *)entry);
}

// Unlinks every entry from the front, handing each to destroy when given.
static void removeAll(listHeader *list, listDestroyFn destroy, bool release)
{
    while (list->forw != headOf(list)) {
        listEntry *entry = list->forw;
        // Unlinking comes before destroy, so observers are told while the record is still intact,
        // and the loop advances because the front entry changes each time.
        listRemoveEntry(list, entry);
        if (!release)
            continue;
        // Without a destroy function the record goes to free, so it must then be a single malloc
        // block that starts with its links.
        if (destroy != NULL)
            destroy(entry);
        else
            free(entry);
    }
}

// Releases the header too, so it suits lists from listCreate and not headers that listInit
// prepared in other storage. Entries go first, while the observers are still there to hear of each
// removal; then the attached observers are destroyed along with their list.
void listDestroy(listHeader *list, listDestroyFn destroy)
{
    if (list == NULL) {
        nullArg(__func__, "list", false);
        return;
    }
    removeAll(list, destroy, true);
    if (list->allowObservers && list->observers != NULL)
        listDestroy(list->observers, destroyObserverEntry_);
    free(list->name);
    free(list);
}

// Frees the header and its name alone; the entries stay with their owner and are neither unlinked
// nor reported to observers.
void listHeaderDestroy(listHeader *list)
{
    if (list == NULL)
        return;
    free(list->name);
    free(list);
}

// Empties the list but leaves the records alive and owned by the caller; listSort uses this to
// relink the same records in a new order.
void listRemoveAllEntries(listHeader *list)
{
    if (list == NULL) {
        nullArg(__func__, "list", false);
        return;
    }
    removeAll(list, NULL, false);
}

// Releases the records but keeps the header, name and observers, so the list can be filled again.
void listDestroyAllEntries(listHeader *list, listDestroyFn destroy)
{
    if (list == NULL) {
        nullArg(__func__, "list", false);
        return;
    }
    removeAll(list, destroy, true);
}

static bool hasObservers(const listHeader *list)
{
    return list->allowObservers && list->observers != NULL && list->observers->numEnts > 0;
}

// The event lives on the stack, so a handler may use it only during the call. A NULL entry in it
// stands for a whole batch moved by splice.
static void notify(listHeader *list, int type, listEntry *entry)
{
    if (!hasObservers(list))
        return;
    listEvent event = {type, entry};
    listNotifyObservers(list, &event);
}

// All single insertions end here. The entry must not be linked anywhere at the time, because its
// links are overwritten. With the header as succ the entry goes to the back.
int listInsertEntryBefore(listHeader *list, listEntry *succ, listEntry *entry)
{
    const char *missing = list == NULL ? "list" : entry == NULL ? "entry"
                        : succ == NULL ? "successor" : NULL;
    if (missing != NULL) {
        nullArg(__func__, missing, true);
        return -1;
    }
    entry->forw = succ;
    // succ->back must be read here and in the next step before it is replaced, or the old
    // predecessor would be lost. In an empty list succ and succ->back are both the header, so the
    // header ends up pointing to the entry both ways.
    entry->back = succ->back;
    succ->back->forw = entry;
    succ->back = entry;
    notify(list, LIST_EV_INSERT, entry);
    list->numEnts++;
    return 0;
}

// A NULL pred is passed on as a NULL successor, so the shared check reports it under that role.
int listInsertEntryAfter(listHeader *list, listEntry *pred, listEntry *entry)
{
    return listInsertEntryBefore(list, pred != NULL ? pred->forw : NULL, entry);
}

// On an empty list forw is the header itself, so the entry lands between the header and the
// header.
int listInsertEntryAtFront(listHeader *list, listEntry *entry)
{
    return listInsertEntryBefore(list, list != NULL ? list->forw : NULL, entry);
}

int listInsertEntryAtBack(listHeader *list, listEntry *entry)
{
    return listInsertEntryBefore(list, headOf(list), entry);
}

// The entry's own links keep their old values afterwards, so a record may be removed only once for
// each insertion. It stays allocated and remains the caller's to release.
void listRemoveEntry(listHeader *list, listEntry *entry)
{
    if (list == NULL || entry == NULL) {
        nullArg(__func__, list == NULL ? "list" : "entry", false);
        return;
    }
    // A record that was never linked has NULL links.
    if (entry->forw == NULL || entry->back == NULL)
        return;
    entry->back->forw = entry->forw;
    entry->forw->back = entry->back;
    notify(list, LIST_EV_REMOVE, entry);
    list->numEnts--;
}

// NULL comes back for an empty list as well as for a missing one; only the missing list sets
// listerrno.
listEntry *listGetFrontEntry(listHeader *list)
{
    if (list == NULL) {
        nullArg(__func__, "list", true);
        return NULL;
    }
    return list->forw != headOf(list) ? list->forw : NULL;
}

listEntry *listGetBackEntry(listHeader *list)
{
    if (list == NULL) {
        nullArg(__func__, "list", true);
        return NULL;
    }
    return list->back != headOf(list) ? list->back : NULL;
}

// Moves all of from's entries, in order, between pred and pred->forw.
static void splice(listHeader *to, listEntry *pred, listHeader *from)
{
    // Both callers rule out an empty from, whose first and last would be its own header and would
    // tie that header into the other ring. succ is saved before pred->forw is overwritten.
    listEntry *first = from->forw, *last = from->back, *succ = pred->forw;
    pred->forw = first;
    first->back = pred;
    last->forw = succ;
    succ->back = last;
    // from becomes a valid empty ring before observers run, though its count is cleared only after
    // they return.
    from->forw = from->back = headOf(from);
    int moved = from->numEnts;
    // One event with a NULL entry covers the whole batch, so an insert handler has to accept a
    // NULL entry.
    notify(to, LIST_EV_INSERT, NULL);
    to->numEnts += moved;
    from->numEnts = 0;
}

// Appends list2 to the back of list1 and leaves list2 as an empty but usable list, whose header is
// still the caller's to release.
void listLinkTogether(listHeader *list1, listHeader *list2)
{
    if (list1 == NULL || list2 == NULL) {
        nullArg(__func__, list1 == NULL ? "list1" : "list2", false);
        return;
    }
    if (list2->forw == headOf(list2))
        return;
    splice(list1, list1->back, list2);
}

// pred must belong to list1; this is not checked. An empty list1 is refused because it has no
// entry to insert after.
void listInsertListAfter(listHeader *list1, listEntry *pred, listHeader *list2)
{
    const char *missing = list1 == NULL ? "list1" : list2 == NULL ? "list2"
                        : pred == NULL ? "pred"
                        : list1->forw == headOf(list1) ? "list1 empty" : NULL;
    if (missing != NULL) {
        nullArg(__func__, missing, false);
        return;
    }
    if (list2->forw == headOf(list2))
        return;
    splice(list1, pred, list2);
    // Sent after splice, so list2's observers already see an empty list with a count of 0.
    notify(list2, LIST_EV_REMOVE, NULL);
}

// Sorts an array of entry pointers and then relinks the records in that order. compare therefore
// receives pointers to listEntry pointers, as qsort passes them, not the entries themselves.
// Observers hear a removal and an insertion for each record. Entries that compare equal may change
// their relative order, since qsort is not stable.
int listSort(listHeader *list, int (*compare)(const void *, const void *))
{
    if (list == NULL || compare == NULL)
        return -1;
    if (list->numEnts <= 0)
        return 0;
    size_t n = (size_t)list->numEnts;
    listEntry **vector = (listEntry **)malloc(n * sizeof(listEntry *));
    if (vector == NULL)
        return -1;
    size_t i = 0;
    // The bound on i keeps the walk inside the vector, which was sized from numEnts and not from
    // the ring.
    for (listEntry *e = list->forw; e != headOf(list) && i < n; e = e->forw)
        vector[i++] = e;
    // Only the slots really filled are sorted and relinked; the rest of the vector is
    // uninitialised.
    n = i;
    qsort(vector, n, sizeof(listEntry *), compare);
    listRemoveAllEntries(list);
    for (i = 0; i < n; i++)
        listInsertEntryAtBack(list, vector[i]);
    free(vector);
    return 0;
}

// Only a result of exactly 1 from equal counts as a match, so other nonzero values do not. Finding
// nothing returns NULL without touching listerrno.
listEntry *listSearchEntry(listHeader *list, void *subject,
                           int (*equal)(listEntry *, void *, int), int hint)
{
    const char *missing = list == NULL ? "list" : subject == NULL ? "subject"
                        : equal == NULL ? "equal-op" : NULL;
    if (missing != NULL) {
        nullArg(__func__, missing, true);
        return NULL;
    }
    for (listEntry *e = list->forw; e != headOf(list); e = e->forw)
        if (equal(e, subject, hint) == 1)
            return e;
    return NULL;
}

// A nonzero result from process ends the walk early, and the entry that returned it is not counted
// in the trace message.
void listProcessAllEntries(listHeader *list, int (*process)(listEntry *))
{
    if (list == NULL) {
        nullArg(__func__, "list", false);
        return;
    }
    if (process == NULL) {
        zo_syslog(LOG_WARNING, "%s: proc is NULL for list %s", __func__, printedName(list));
        return;
    }
    // Taken before the walk, because process may itself empty the list and the trace would then
    // report the wrong thing.
    bool empty = list->forw == headOf(list);
    int done = 0;
    for (listEntry *e = list->forw, *next; e != headOf(list); e = next) {
        next = e->forw;  // process may unlink or release e
        if (process(e) != 0)
            break;
        done++;
    }
    if (logclass & LC_TRACE) {
        if (empty)
            zo_syslog(LOG_DEBUG, "%s: list %s has nothing.", __func__, printedName(list));
        else
            zo_syslog(LOG_DEBUG, "%s: processed %d entries for list %s", __func__, done,
                      printedName(list));
    }
}

// Walks a list in a direction mask: bit 2 starts at the back, bit 1 steps
// forwards; 0 counts as 1. Calls visit for each entry until the header.
template <typename Visit>
static void walkDirection(listHeader *list, int direction, Visit visit)
{
    if (direction == 0)
        direction = 1;
    listEntry *head = headOf(list);
    // With entries A, B, C, direction 1 visits A, B, C and direction 2 visits C, B, A. Direction 3
    // starts at C and steps forwards onto the header, so it visits C alone.
    listEntry *e = (direction & 2) ? list->back : list->forw;
    for (int i = 0; e != head; i++) {
        // Read before the visit, so the callback may unlink or release the entry it is given.
        listEntry *next = (direction & 1) ? e->forw : e->back;
        if (!visit(e, i))
            return;
        e = next;
    }
}

// Indexes run from 0 in walking order. Without put the vector is filled with entry pointers and
// needs room for as many as are visited; the result of put is ignored.
void list2Vector(listHeader *list, int direction, void *vector,
                 int (*put)(void *vector, int index, listEntry *entry))
{
    if (list == NULL) {
        nullArg(__func__, "list", true);
        return;
    }
    walkDirection(list, direction, [&](listEntry *e, int i) {
        if (put != NULL)
            put(vector, i, e);
        else
            ((listEntry **)vector)[i] = e;
        return true;
    });
}

void listDisplay(listHeader *list, int direction,
                 void (*display)(listEntry *, void *), void *hint)
{
    if (list == NULL || display == NULL) {
        nullArg(__func__, list == NULL ? "list" : "displayFunc", false);
        return;
    }
    walkDirection(list, direction, [&](listEntry *e, int) {
        display(e, hint);
        return true;
    });
}

// Joins whole pieces only: the first one that does not fit ends the walk, and the text gathered so
// far stays terminated. An entry whose text is NULL is logged and skipped.
void listCat(listHeader *list, int direction, char *buffer, size_t bufferSize,
             char *(*text)(listEntry *, void *), void *hint)
{
    if (list == NULL || text == NULL) {
        nullArg(__func__, list == NULL ? "list" : "catFunc", false);
        return;
    }
    if (buffer == NULL || bufferSize == 0)
        return;
    // Leaves an empty string when the list has no entries or the first piece is already too long.
    buffer[0] = 0;
    size_t used = 0;
    walkDirection(list, direction, [&](listEntry *e, int) {
        const char *piece = text(e, hint);
        if (piece == NULL) {
            zo_syslog(LOG_ERR, "%s: catFunc returned NULL string", "listCat");
            return true;
        }
        size_t len = strlen(piece);
        // One byte is kept for the terminator. With a bufferSize of 8, "abc" and "defg" fit
        // exactly, as 3 + 4 is 7, and one more character would be refused.
        if (used + len > bufferSize - 1) {
            zo_syslog(LOG_ERR, "%s: the provided buffer is not big enough", "listCat");
            return false;
        }
        // The extra byte copies the terminator, which the next piece then overwrites.
        memcpy(buffer + used, piece, len + 1);
        used += len;
        return true;
    });
}

// The new, empty list of a copy, named as the original.
static listHeader *dupHeader(listHeader *list, const char *fn)
{
    if (list == NULL) {
        zo_syslog(LOG_ERR, "%s: expect a non-NULL list but get a NULL one", fn);
        listerrno = LIST_ERR_BADARG;
        return NULL;
    }
    listHeader *copy = listCreate(list->name);
    if (copy == NULL)
        zo_syslog(LOG_ERR, "%s: %s() failed, %s.", fn, "listCreate", listStrError(listerrno));
    return copy;
}

// Makes a bytewise copy of each record, so pointers inside the records are shared with the
// originals. entrySize must not exceed the real size of a record.
listHeader *listDup(listHeader *list, size_t entrySize)
{
    listHeader *copy = dupHeader(list, __func__);
    if (copy == NULL)
        return NULL;
    // Room for the links even when the caller's size is smaller.
    size_t room = entrySize > sizeof(listEntry) ? entrySize : sizeof(listEntry);
    for (listEntry *e = list->forw; e != headOf(list); e = e->forw) {
        listEntry *c = (listEntry *)malloc(room);
        if (c == NULL) {
            zo_syslog(LOG_ERR, "%s: %s() failed, %m.", __func__, "malloc");
            listDestroy(copy, NULL);
            listerrno = LIST_ERR_NOMEM;
            return NULL;
        }
        // This copies the original's links too, if entrySize covers them; the insertion that
        // follows replaces them.
        memcpy(c, e, entrySize);
        listInsertEntryAtBack(copy, c);
    }
    return copy;
}

// For records that a bytewise copy cannot duplicate. copyFn returns a new record whose links are
// overwritten on insertion. If it returns NULL, the partial copy is torn down with destroy, or
// with free when destroy is NULL.
listHeader *listDup_Custom(listHeader *list, listEntry *(*copyFn)(listEntry *),
                           listDestroyFn destroy)
{
    listHeader *copy = dupHeader(list, __func__);
    if (copy == NULL)
        return NULL;
    for (listEntry *e = list->forw; e != headOf(list); e = e->forw) {
        listEntry *c = copyFn(e);
        if (c == NULL) {
            listDestroy(copy, destroy);
            zo_syslog(LOG_ERR, "No enough memory.\n");
            return NULL;
        }
        listInsertEntryAtBack(copy, c);
    }
    return copy;
}

void listDump(listHeader *list)
{
    if (list == NULL || !(logclass & LC_TRACE))
        return;
    zo_syslog(LOG_DEBUG, "%s: Attaching iterator to the list <%s> numEnts=%d", __func__,
              list->name != NULL ? list->name : "", list->numEnts);
    for (listEntry *e = list->forw; e != headOf(list); e = e->forw)
        zo_syslog(LOG_DEBUG, "%s: Entry=<%p> is in list=<%s>", __func__, (void *)e,
                  list->name != NULL ? list->name : "");
}

// The new iterator belongs to no list, and both its list and position are NULL until
// listIteratorAttach sets them.
listIterator *listIteratorCreate(const char *name)
{
    listIterator *iter = (listIterator *)calloc(1, sizeof(listIterator));
    if (iter != NULL && (iter->name = putstr_(name)) == NULL) {
        free(iter);
        iter = NULL;
    }
    if (iter == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", __func__, "calloc");
        listerrno = LIST_ERR_NOMEM;
    }
    return iter;
}

void listIteratorDestroy(listIterator *iter)
{
    if (iter == NULL) {
        nullArg(__func__, "iterator", false);
        return;
    }
    free(iter->name);
    free(iter);
}

// Starts at the first entry, or on the header if the list is empty, which reads as the end at
// once. The list keeps no record of its iterators, so an iterator must be moved off an entry
// before that entry is released.
int listIteratorAttach(listIterator *iter, listHeader *list)
{
    if (iter == NULL || list == NULL) {
        nullArg(__func__, iter == NULL ? "iterator" : "list", true);
        return -1;
    }
    iter->list = list;
    iter->curEnt = list->forw;
    return 0;
}

void listIteratorDetach(listIterator *iter)
{
    if (iter == NULL) {
        nullArg(__func__, "iterator", false);
        return;
    }
    iter->list = NULL;
    iter->curEnt = NULL;
}

listHeader *listIteratorGetSubjectList(listIterator *iter)
{
    if (iter == NULL) {
        nullArg(__func__, "iterator", true);
        return NULL;
    }
    return iter->list;
}

listEntry *listIteratorGetCurEntry(listIterator *iter)
{
    if (iter == NULL) {
        nullArg(__func__, "iterator", true);
        return NULL;
    }
    // In a detached iterator both sides are NULL and the result is NULL, so no separate test is
    // needed.
    return iter->curEnt != headOf(iter->list) ? iter->curEnt : NULL;
}

// With check set, the entry is looked up by walking the list, and an iterator without a list
// fails. With check 0 the entry is taken as given, so the caller must know that it is in the list.
int listIteratorSetCurEntry(listIterator *iter, listEntry *entry, int check)
{
    if (iter == NULL || entry == NULL) {
        nullArg(__func__, iter == NULL ? "iterator" : "entry", true);
        return -1;
    }
    if (check) {
        listHeader *list = iter->list;
        listEntry *e = list != NULL ? list->forw : NULL;
        while (e != NULL && e != headOf(list) && e != entry)
            e = e->forw;
        if (e != entry) {
            zo_syslog(LOG_ERR, "%s: failed to find the entry in list: %s", __func__,
                      list != NULL && list->name != NULL ? list->name : "");
            listerrno = LIST_ERR_BADARG;
            return -1;
        }
    }
    iter->curEnt = entry;
    return 0;
}

// Steps the iterator along forw or back; the ring closes through the header.
static void stepIterator(listIterator *iter, listEntry **entry, bool forwards, const char *fn)
{
    if (iter == NULL) {
        nullArg(fn, "iterator", true);
        if (entry != NULL)
            *entry = NULL;
        return;
    }
    // Stepping past an end lands on the header and yields NULL; another step wraps round. In a
    // list of A and B, going forwards from B gives NULL and then A.
    if (iter->curEnt != NULL)
        iter->curEnt = forwards ? iter->curEnt->forw : iter->curEnt->back;
    if (entry != NULL)
        *entry = iter->curEnt != headOf(iter->list) ? iter->curEnt : NULL;
}

void listIteratorNext(listIterator *iter, listEntry **entry)
{
    stepIterator(iter, entry, true, __func__);
}

void listIteratorPrev(listIterator *iter, listEntry **entry)
{
    stepIterator(iter, entry, false, __func__);
}

// A missing iterator and a detached one both count as being at the end, so a loop that tests this
// stops.
int listIteratorIsEndOfList(listIterator *iter)
{
    if (iter == NULL) {
        nullArg(__func__, "iterator", true);
        return 1;
    }
    return iter->curEnt == headOf(iter->list);
}

// Calling it again is harmless and keeps the observers already attached.
int listAllowObservers(listHeader *list)
{
    if (list == NULL) {
        nullArg(__func__, "list", true);
        return -1;
    }
    if (list->allowObservers)
        return 0;
    list->observers = listCreate("Observer list");
    if (list->observers == NULL)
        return -1;
    // Set only once the observers list exists, so a failed call leaves the list as it was.
    list->allowObservers = 1;
    return 0;
}

// Builds an observer from pairs of event type and handler, ended by LIST_EV_END. The caller owns
// ap and must call va_end. reason is written only when NULL is returned. If a type is given twice,
// the later handler wins.
listObserver *newObserver_(const char *fn, const char *name, void *entity,
                           listSelectFn select, va_list ap, int *reason)
{
    listObserver *obs = (listObserver *)calloc(1, sizeof(listObserver));
    if (obs == NULL) {
        *reason = OBSERVER_NO_RECORD;
        return NULL;
    }
    if ((obs->name = putstr_(name)) == NULL) {
        free(obs);
        *reason = OBSERVER_NO_NAME;
        return NULL;
    }
    obs->entity = entity;
    obs->selectFn = select;
    for (int type = va_arg(ap, int); type != LIST_EV_END; type = va_arg(ap, int)) {
        if (type != LIST_EV_INSERT && type != LIST_EV_REMOVE) {
            zo_syslog(LOG_ERR, "%s: invalid event ID (%d) from the invoker", fn, type);
            free(obs->name);
            free(obs);
            *reason = OBSERVER_BAD_EVENT;
            return NULL;
        }
        // Each type must be followed by a handler of exactly this type, since va_arg cannot check
        // it.
        listEventFn handler = va_arg(ap, listEventFn);
        if (type == LIST_EV_INSERT)
            obs->onInsert = handler;
        else
            obs->onRemove = handler;
    }
    return obs;
}

listObserver *listObserverCreate(const char *name, void *entity, listSelectFn select, ...)
{
    va_list ap;
    va_start(ap, select);
    int reason = 0;
    listObserver *obs = newObserver_(__func__, name, entity, select, ap, &reason);
    va_end(ap);
    // A bad event type has already been logged by newObserver_, so only allocation failures are
    // logged here.
    if (obs == NULL && reason == OBSERVER_BAD_EVENT) {
        listerrno = LIST_ERR_BADARG;
    } else if (obs == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", __func__, "calloc");
        listerrno = LIST_ERR_NOMEM;
    }
    return obs;
}

// Does not unlink the observer, so an attached one has to be detached first; listDestroy does its
// own unlinking before it gets here.
void listObserverDestroy(listObserver *observer)
{
    if (observer == NULL) {
        nullArg(__func__, "observer", false);
        return;
    }
    free(observer->name);
    free(observer);
}

// Once attached, the observer is released by listDestroy together with the list. It has one pair
// of links, so it can be on only one observers list at a time.
int listObserverAttach(listObserver *observer, listHeader *list)
{
    if (list == NULL || observer == NULL) {
        nullArg(__func__, list == NULL ? "list" : "observer", true);
        return -1;
    }
    if (!list->allowObservers || list->observers == NULL) {
        zo_syslog(LOG_ERR, "%s: list does not accept observers: \"%s\"", __func__,
                  list->name != NULL ? list->name : "");
        listerrno = LIST_ERR_PERM;
        return -1;
    }
    int rc = listInsertEntryBefore(list->observers, headOf(list->observers),
                                   (listEntry *)observer);
    if (rc == 0)
        observer->list = list;
    return rc;
}

// The list to leave is the one recorded in the observer by listObserverAttach; the list argument
// is only checked for NULL. An observer that was never attached passes through unchanged.
void listObserverDetach(listObserver *observer, listHeader *list)
{
    if (observer == NULL || list == NULL) {
        nullArg(__func__, observer == NULL ? "observer" : "list", false);
        return;
    }
    listHeader *subject = (listHeader *)observer->list;
    if (subject != NULL && subject->observers != NULL)
        listRemoveEntry(subject->observers, (listEntry *)observer);
    observer->list = NULL;
}

// Walks an observers list telling each one of the event; shared with the
// bit sets, whose observers are the same records.
int notifyObservers_(const char *fn, listHeader *observers, void *subject, int type,
                     void *event)
{
    for (listEntry *e = observers->forw, *next; e != headOf(observers); e = next) {
        next = e->forw;  // a handler may detach itself
        listObserver *obs = (listObserver *)e;
        if (logclass & LC_TRACE)
            zo_syslog(LOG_DEBUG3, "%s: Notifying observer \"%s\" of the event <%d>", fn,
                      obs->name != NULL ? obs->name : "", type);
        // A selector that returns 0 makes this observer miss the event; without a selector it
        // hears every event it has a handler for.
        if (obs->selectFn != NULL && obs->selectFn(obs->entity, event) == 0)
            continue;
        if (type == LIST_EV_INSERT) {
            if (obs->onInsert != NULL)
                obs->onInsert(subject, obs->entity, event);
        } else if (type == LIST_EV_REMOVE) {
            if (obs->onRemove != NULL)
                obs->onRemove(subject, obs->entity, event);
        } else {
            // The type is examined only for an observer that gets past its selector, so with no
            // such observer an unknown type still returns 0.
            zo_syslog(LOG_ERR, "%s: invalide event type (%d)", fn, type);
            return -1;
        }
    }
    return 0;
}

int listNotifyObservers(listHeader *list, listEvent *event)
{
    if (list == NULL || event == NULL) {
        nullArg(__func__, list == NULL ? "list" : "event", true);
        return -1;
    }
    if (list->observers == NULL)
        return 0;
    if (notifyObservers_(__func__, list->observers, list, event->type, event) < 0) {
        listerrno = LIST_ERR_BADARG;
        return -1;
    }
    return 0;
}

// The result points to one static buffer that the next call overwrites, so copy it if it has to
// last.
const char *listStrError(int errnum)
{
    static char text[128];
    if (errnum >= LIST_ERR_NOERR && errnum <= LIST_ERR_LAST) {
        if (listErrList[errnum].catalogueId < 0)
            snprintf(text, sizeof(text), "Unknown error ID %d", listErrList[errnum].catalogueId);
        else
            mystrncpy(text, listErrList[errnum].text, sizeof(text));
    } else {
        snprintf(text, sizeof(text), "Unknown error number %d", errnum);
    }
    return text;
}

void listPError(const char *prefix)
{
    if (prefix != NULL)
        fprintf(stderr, "%s: ", prefix);
    fprintf(stderr, "%s\n", listStrError(listerrno));
}

// Adds the entry at the back of a bare ring, just before head. Nothing is counted, reported or
// checked for NULL, so these rings must not be mixed with listHeader lists, whose numEnts would go
// wrong.
void inList(listEntry *head, listEntry *entry)
{
    entry->forw = head;
    entry->back = head->back;
    head->back->forw = entry;
    head->back = entry;
}

// The entry keeps its old links and its memory; only its neighbours are joined.
void offList(listEntry *entry)
{
    entry->back->forw = entry->forw;
    entry->forw->back = entry->back;
}

listEntry *mkListHeader(void)
{
    // Two links and a spare zero word.
    struct ringHead {
        listEntry links;
        long word;
    };
    ringHead *head = (ringHead *)calloc(1, sizeof(ringHead));
    if (head == NULL)
        return NULL;
    head->links.forw = head->links.back = &head->links;
    // links is the first member, so this is also the address calloc returned, and the caller can
    // pass it to free.
    return &head->links;
}
