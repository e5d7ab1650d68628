// Sorted integer sets: ascending singly linked lists of day numbers and the
// like, combined by merges that consume their operands. Elements are never
// given back to the allocator but kept in a process-wide pool for reuse.
#include "zo.h"

#include <stdlib.h>

// Pool of free elements: taken from the head, released sets appended whole.
static listSet *FreeSet = NULL;
// Last element of the pool, kept so that listSetFree can append without walking the pool. It is
// NULL exactly when FreeSet is NULL; each function that empties or fills the pool has to update
// both.
static listSet *FreeSetTail = NULL;

listSet *listSetAlloc(int value)
{
    // A pooled element still carries its old value and link, so both fields are overwritten below
    // for either source.
    listSet *e = FreeSet;
    if (e != NULL) {
        FreeSet = e->next;
        if (FreeSet == NULL)
            FreeSetTail = NULL;
    } else {
        e = (listSet *) safe_calloc(1, sizeof(listSet));
        if (e == NULL)
            return NULL;
    }
    e->value = value;
    e->next = NULL;
    return e;
}

// Hands over the whole chain from set onward, not just one element, so a caller releasing a single
// element must clear its next first. Releasing a chain that is already in the pool would tie the
// pool into a loop.
void listSetFree(listSet *set)
{
    if (set == NULL)
        return;
    listSet *last = set;
    while (last->next != NULL)
        last = last->next;
    if (FreeSetTail != NULL)
        FreeSetTail->next = set;
    else
        FreeSet = set;
    FreeSetTail = last;
}

void collectFreeSet(void)
{
    while (FreeSet != NULL) {
        listSet *next = FreeSet->next;
        free(FreeSet);
        FreeSet = next;
    }
    // A stale tail would make the next listSetFree write into freed memory.
    FreeSetTail = NULL;
}

// Returns the head to use from now on, which changes when value is the smallest. A value already
// present leaves the set as it was. NULL means no element could be had; the old set is then
// untouched and still the caller's.
listSet *listSetInsert(int value, listSet *set)
{
    listSet *prev = NULL;
    listSet *cur = set;
    while (cur != NULL && cur->value < value) {
        prev = cur;
        cur = cur->next;
    }
    if (cur != NULL && cur->value == value)
        return set;
    listSet *e = listSetAlloc(value);
    if (e == NULL)
        return NULL;
    e->next = cur;
    if (prev == NULL)
        return e;
    prev->next = e;
    return set;
}

listSet *listSetDel(int value, listSet *set)
{
    listSet *prev = NULL;
    for (listSet *cur = set; cur != NULL; prev = cur, cur = cur->next) {
        if (cur->value != value)
            continue;
        if (prev == NULL)
            set = cur->next;
        else
            prev->next = cur->next;
        // Cut off first, or listSetFree would take the rest of the set along into the pool.
        cur->next = NULL;
        listSetFree(cur);
        break;
    }
    return set;
}

int listSetMember(int value, listSet *set)
{
    for (; set != NULL; set = set->next)
        if (set->value == value)
            return 1;
    return 0;
}

int listSetNumEle(listSet *set)
{
    int n = 0;
    for (; set != NULL; set = set->next)
        n++;
    return n;
}

// Positions count from 1: in {4, 8}, n = 2 gives 8. A position outside the set gives 0, which
// looks the same as a stored 0.
int listSetGetEle(int n, listSet *set)
{
    if (n < 1)
        return 0;
    for (int i = 1; set != NULL; set = set->next, i++)
        if (i == n)
            return set->value;
    return 0;
}

int listSetEqual(listSet *a, listSet *b)
{
    while (a != NULL && b != NULL) {
        if (a->value != b->value)
            return 0;
        a = a->next;
        b = b->next;
    }
    return a == NULL && b == NULL;
}

// NULL stands for an empty source as well as for a failed allocation, so a caller that must tell
// them apart checks set first.
listSet *listSetDuplicate(listSet *set)
{
    listSet *head = NULL;
    listSet **tail = &head;
    for (; set != NULL; set = set->next) {
        listSet *e = listSetAlloc(set->value);
        if (e == NULL) {
            listSetFree(head);
            return NULL;
        }
        *tail = e;
        // Pointing at the link to fill next spares a special case for the first element.
        tail = &e->next;
    }
    return head;
}

// Relinks the elements of a and b instead of copying them, so neither may be used afterwards, even
// when the result is NULL. {1, 3} and {3, 5} give 1, 3, 3, 5.
listSet *listSetUnion(listSet *a, listSet *b)
{
    listSet *head = listSetAlloc(-1);
    if (head == NULL) {
        listSetFree(a);
        listSetFree(b);
        return NULL;
    }
    // Equal values keep both elements, the one of a first.
    listSet *tail = head;
    while (a != NULL && b != NULL) {
        if (a->value <= b->value) {
            tail->next = a;
            a = a->next;
        } else {
            tail->next = b;
            b = b->next;
        }
        tail = tail->next;
    }
    tail->next = (a != NULL) ? a : b;
    listSet *result = head->next;
    // Detaches the placeholder from the merged list, which would otherwise be released with it.
    head->next = NULL;
    listSetFree(head);
    return result;
}

// Unlinks every negative (marked) element of a set into the pool.
static listSet *dropMarked(listSet *set)
{
    // link addresses the pointer that leads to the current element, so removing the head needs no
    // separate case.
    listSet **link = &set;
    while (*link != NULL) {
        listSet *cur = *link;
        if (cur->value < 0) {
            *link = cur->next;
            cur->next = NULL;
            listSetFree(cur);
        } else {
            link = &cur->next;
        }
    }
    return set;
}

// Walks a against b in step and drops from a the elements that b lacks
// (intersection) or holds (difference); consumes both.
static listSet *walkAgainst(listSet *a, listSet *b, bool keepCommon)
{
    listSet *pa = a;
    listSet *pb = b;
    while (pa != NULL) {
        if (pb == NULL || pa->value < pb->value) {
            if (keepCommon)
                pa->value = -1;
            // Only pa moves on, since the current element of b may still match a later one of a.
            pa = pa->next;
        } else if (pa->value == pb->value) {
            if (!keepCommon)
                pa->value = -1;
            pa = pa->next;
            pb = pb->next;
        } else {
            pb = pb->next;
        }
    }
    listSetFree(b);
    return dropMarked(a);
}

listSet *listSetIntersect(listSet *a, listSet *b)
{
    return walkAgainst(a, b, true);
}

listSet *listSetSub(listSet *a, listSet *b)
{
    // Nothing to take away, so a comes back without a walk.
    if (b == NULL)
        return a;
    return walkAgainst(a, b, false);
}

listSet *listSetSelect(int low, int high, listSet *set)
{
    if (low > high) {
        listSetFree(set);
        return NULL;
    }
    listSet *lastBelow = NULL;   // last element below low
    listSet *lastIn = NULL;      // last element not above high
    // The order lets the scan stop at the first value above high. With 3 to 7 on {1, 3, 5, 9},
    // lastBelow ends at 1 and lastIn at 5; 9 is released as the rest, then 1, leaving 3, 5.
    for (listSet *cur = set; cur != NULL && cur->value <= high; cur = cur->next) {
        if (cur->value < low)
            lastBelow = cur;
        lastIn = cur;
    }
    if (lastIn == NULL) {
        listSetFree(set);
        return NULL;
    }
    listSet *rest = lastIn->next;
    lastIn->next = NULL;
    listSetFree(rest);
    if (lastBelow == NULL)
        return set;
    // NULL when every element kept so far lies below low; the result is then the empty set.
    listSet *middle = lastBelow->next;
    lastBelow->next = NULL;
    listSetFree(set);
    return middle;
}

listSetIterator *listSetIteratorCreate(void)
{
    return (listSetIterator *) calloc(1, sizeof(listSetIterator));
}

void listSetIteratorAttach(listSet *set, listSetIterator *iter)
{
    iter->pos = set;
}

// Does not rewind: it returns whatever comes next, so a second pass needs listSetIteratorAttach
// again.
listSet *listSetIteratorBegin(listSetIterator *iter)
{
    return listSetIteratorGetNext(iter);
}

listSet *listSetIteratorGetNext(listSetIterator *iter)
{
    listSet *cur = iter->pos;
    // Moves on before handing out cur, so the caller may remove cur from the set without losing
    // the place.
    if (cur != NULL)
        iter->pos = cur->next;
    return cur;
}

listSet *listSetIteratorEnd(listSetIterator *)
{
    return NULL;
}

void listSetIteratorDetach(listSetIterator *iter)
{
    iter->pos = NULL;
}

// Releases the iterator alone; the set it was attached to stays with its owner.
void listSetIteratorDestroy(listSetIterator *iter)
{
    if (iter == NULL)
        return;
    listSetIteratorDetach(iter);
    free(iter);
}
