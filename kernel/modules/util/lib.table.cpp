// Hash tables keyed by zero-terminated strings. Each slot heads a ring of
// doubly linked entries in order of linking; the slot count comes from a
// list of primes and the table is rehashed once it holds 1.5 entries a slot.
// Tables on the C allocator keep each key in the block of its entry, so that
// a lookup, a rehash and a release touch one block per entry, not two.
#include "lib.table.h"

#include <stdlib.h>
#include <string.h>

static const int prime_array[] = {
    17, 37, 79, 163, 331, 673, 1361, 2729, 5471, 10949, 21911, 43853,
    87719, 175447, 350899, 701819, 1403641, 2807303, 5614657, 11229331,
    22458671, 44917381, 89834777, 179669557, 359339171, 718678369,
    1437356741, 2147483647
};

// Requests of 0 or less open the default table.
static const int HTAB_DEFAULT_REQUEST = 16;

void initList_(hLink *head)
{
    if (head == NULL)
        return;
    head->forw = head;
    head->back = head;
}

void insList_(hLink *node, hLink *head)
{
    if (node == NULL || head == NULL || node == head)
        return;
    node->forw = head;
    node->back = head->back;
    head->back->forw = node;
    head->back = node;
}

void remList_(hLink *node)
{
    if (node == NULL || node->back == node)
        return;
    node->back->forw = node->forw;
    node->forw->back = node->back;
}

int nextHTabSize(int request)
{
    for (int prime : prime_array)
        if (prime >= request)
            return prime;
    return prime_array[sizeof(prime_array) / sizeof(prime_array[0]) - 1];
}

static uint32_t hashKey(const char *key)
{
    uint32_t h = 5381;
    // Bytes count as signed chars, so 0x80..0xFF lower the sum.
    for (const signed char *p = (const signed char *)key; *p != 0; p++)
        h = h * 33u + (uint32_t)(int32_t)*p;
    return h;
}

int getAddr(hTab *tab, const char *key)
{
    return (int)(hashKey(key) % (uint32_t)tab->size);
}

// Allocates size empty chain heads with the table's allocator.
static hLink *newSlots(hTab *tab, int size)
{
    hLink *slots = (hLink *)tab->mallocFn((size_t)size * sizeof(hLink));
    if (slots == NULL)
        return NULL;
    for (int i = 0; i < size; i++)
        initList_(&slots[i]);
    return slots;
}

void h_initTab2_(hTab *tab, int request, void *(*callocFn)(size_t, size_t),
                 void *(*mallocFn)(size_t), void (*freeFn)(void *),
                 char *(*strdupFn)(const char *))
{
    tab->numEnts = 0;
    tab->callocFn = callocFn;
    tab->mallocFn = mallocFn;
    tab->freeFn = freeFn;
    tab->strdupFn = strdupFn;
    int size = nextHTabSize(request > 0 ? request : HTAB_DEFAULT_REQUEST);
    tab->slots = newSlots(tab, size);
    // Without a slot array the table stays uninitialised (h_tabReady_ 0).
    tab->size = tab->slots != NULL ? size : 0;
}

void h_initTab_(hTab *tab, int request)
{
    h_initTab2_(tab, request, calloc, malloc, free, strdup);
}

hEnt *h_findEnt(const char *key, hLink *chainHead)
{
    for (hLink *l = chainHead->back; l != chainHead; l = l->back) {
        hEnt *ent = (hEnt *)l;
        if (strcmp(ent->key, key) == 0)
            return ent;
    }
    return NULL;
}

hEnt *h_getEnt_(hTab *tab, const char *key)
{
    if (tab == NULL || tab->numEnts == 0 || tab->slots == NULL)
        return NULL;
    return h_findEnt(key, &tab->slots[getAddr(tab, key)]);
}

// Slot walks over a large table meet its entries in no order of memory:
// asking for the head entry of the slot this far ahead (the slot itself
// when it is empty) lets those misses overlap instead of coming one after
// the other.
static const int WALK_PREFETCH_SLOTS = 8;

// Rehashes into the next prime not below twice the size. Entries keep
// their addresses; when the new slot array cannot be had the table simply
// stays at its size, still correct.
static void growTab(hTab *tab)
{
    int64_t twice = 2 * (int64_t)tab->size;
    int newSize = nextHTabSize(twice > INT32_MAX ? INT32_MAX : (int)twice);
    if (newSize <= tab->size)
        return;
    hLink *slots = newSlots(tab, newSize);
    if (slots == NULL)
        return;
    hLink *old = tab->slots;
    int oldSize = tab->size;
    tab->slots = slots;
    tab->size = newSize;
    tab->numEnts = 0;
    for (int i = 0; i < oldSize; i++) {
        if (i + WALK_PREFETCH_SLOTS < oldSize)
            __builtin_prefetch(old[i + WALK_PREFETCH_SLOTS].back, 1);
        hLink *head = &old[i];
        while (head->back != head) {
            hEnt *ent = (hEnt *)head->back;
            remList_((hLink *)ent);
            insList_((hLink *)ent, &tab->slots[getAddr(tab, ent->key)]);
            tab->numEnts++;
        }
    }
    tab->freeFn(old);
}

// A table whose blocks all come from the C allocator keeps each key right
// behind its entry, in the entry's block.
static bool keysInline(const hTab *tab)
{
    return tab->mallocFn == malloc && tab->strdupFn == strdup && tab->freeFn == free;
}

// Releases the key of ent unless it lives in the entry's own block (a key
// the caller put in its place is released as before).
static void freeKey(hTab *tab, hEnt *ent)
{
    if (!keysInline(tab) || ent->key != (char *)(ent + 1))
        tab->freeFn(ent->key);
}

// Adds key unless present; grow selects whether the table may be rehashed.
static hEnt *addEnt(hTab *tab, const char *key, int *isNew, bool grow)
{
    if (tab == NULL || tab->slots == NULL)
        return NULL;
    if (key == NULL)
        key = "";
    int slot = getAddr(tab, key);
    hEnt *ent = h_findEnt(key, &tab->slots[slot]);
    if (ent != NULL) {
        if (isNew != NULL)
            *isNew = 0;
        return ent;
    }
    if (grow && (double)tab->numEnts >= 1.5 * (double)tab->size) {
        growTab(tab);
        slot = getAddr(tab, key);
    }
    if (keysInline(tab)) {
        size_t bytes = strlen(key) + 1;
        if ((ent = (hEnt *)malloc(sizeof(hEnt) + bytes)) == NULL)
            return NULL;
        ent->key = (char *)(ent + 1);
        memcpy(ent->key, key, bytes);
    } else {
        if ((ent = (hEnt *)tab->mallocFn(sizeof(hEnt))) == NULL)
            return NULL;
        if ((ent->key = tab->strdupFn(key)) == NULL) {
            tab->freeFn(ent);
            return NULL;
        }
    }
    ent->data = NULL;
    insList_((hLink *)ent, &tab->slots[slot]);
    tab->numEnts++;
    if (isNew != NULL)
        *isNew = 1;
    return ent;
}

hEnt *h_addEnt_(hTab *tab, const char *key, int *isNew)
{
    return addEnt(tab, key, isNew, true);
}

hEnt *lh_addEnt_(hTab *tab, const char *key, int *isNew)
{
    if (tab != NULL && tab->size > 1)
        tab->size = 1;
    return addEnt(tab, key, isNew, false);
}

// Room for the decimal digits of any 64-bit number.
struct numberKey {
    char text[24];
};

static numberKey formatNumber(uint64_t number)
{
    numberKey k;
    snprintf(k.text, sizeof(k.text), "%llu", (unsigned long long)number);
    return k;
}

hEnt *h_addEntByNumber(hTab *tab, uint64_t number, int *isNew)
{
    return h_addEnt_(tab, formatNumber(number).text, isNew);
}

hEnt *h_getEntByNumber(hTab *tab, uint64_t number)
{
    return h_getEnt_(tab, formatNumber(number).text);
}

// Unlinks and releases an entry and its key; the data is the caller's.
static void dropEnt(hTab *tab, hEnt *ent)
{
    remList_((hLink *)ent);
    freeKey(tab, ent);
    tab->freeFn(ent);
    tab->numEnts--;
}

void h_delEnt_(hTab *tab, hEnt *ent)
{
    if (tab == NULL || ent == NULL)
        return;
    if (ent->data != NULL)
        tab->freeFn(ent->data);
    dropEnt(tab, ent);
}

void h_rmEnt_(hTab *tab, hEnt *ent)
{
    if (tab == NULL || ent == NULL)
        return;
    dropEnt(tab, ent);
}

void h_delRef_(hTab *tab, hEnt *ent)
{
    h_rmEnt_(tab, ent);
}

hEnt *h_nextEnt_(hTabIter *iter)
{
    hEnt *ent = NULL;
    if (iter->next != NULL && (hLink *)iter->next != iter->chainHead) {
        ent = iter->next;
    } else {
        hTab *tab = iter->tab;
        while (iter->slotIndex < tab->size) {
            hLink *head = &tab->slots[iter->slotIndex++];
            if (head->back != head) {
                iter->chainHead = head;
                ent = (hEnt *)head->back;
                break;
            }
        }
        if (ent == NULL)
            return NULL;
    }
    // Taken before the caller sees ent, so ent itself may be released.
    iter->next = (hEnt *)ent->back;
    return ent;
}

hEnt *h_firstEnt_(hTab *tab, hTabIter *iter)
{
    iter->tab = tab;
    iter->slotIndex = 0;
    iter->next = NULL;
    iter->chainHead = NULL;
    if (tab == NULL || tab->slots == NULL)
        return NULL;
    return h_nextEnt_(iter);
}

void h_freeTab_(hTab *tab, hTabFreeFn mode)
{
    if (tab == NULL || tab->slots == NULL)
        return;
    for (int i = 0; i < tab->size; i++) {
        if (i + WALK_PREFETCH_SLOTS < tab->size)
            __builtin_prefetch(tab->slots[i + WALK_PREFETCH_SLOTS].back, 1);
        hLink *head = &tab->slots[i];
        while (head->back != head) {
            hEnt *ent = (hEnt *)head->back;
            remList_((hLink *)ent);
            freeKey(tab, ent);
            if (ent->data != NULL) {
                if (mode == HTAB_FREE_DATA) {
                    tab->freeFn(ent->data);
                    ent->data = NULL;
                } else if (mode != HTAB_KEEP_DATA) {
                    mode(ent->data);
                }
            }
            tab->freeFn(ent);
        }
    }
    tab->freeFn(tab->slots);
    tab->slots = NULL;
    tab->numEnts = 0;
    tab->size = 0;
}

void h_delTab_(hTab *tab)
{
    h_freeTab_(tab, HTAB_FREE_DATA);
}

void h_freeRefTab_(hTab *tab)
{
    h_freeTab_(tab, HTAB_KEEP_DATA);
}

int h_TabEmpty_(hTab *tab)
{
    return tab == NULL || tab->numEnts == 0;
}

int h_tabReady_(hTab *tab)
{
    return tab != NULL && tab->slots != NULL;
}

void h_dupTab_(hTab **dest, hTab *src, void *(*copyFn)(void *))
{
    if (dest == NULL || src == NULL)
        return;
    if (*dest == NULL) {
        hTab *tab = (hTab *)src->callocFn(1, sizeof(hTab));
        if (tab == NULL)
            return;
        h_initTab2_(tab, 0, src->callocFn, src->mallocFn, src->freeFn, src->strdupFn);
        if (tab->slots == NULL) {
            src->freeFn(tab);
            return;
        }
        *dest = tab;
    }
    hTab *to = *dest;
    hTabIter iter;
    for (hEnt *ent = h_firstEnt_(src, &iter); ent != NULL; ent = h_nextEnt_(&iter)) {
        int isNew = 0;
        hEnt *copy = h_addEnt_(to, ent->key, &isNew);
        if (copy == NULL)
            continue;
        if (!isNew) {
            to->freeFn(copy->data);
            copy->data = NULL;
        }
        if (copyFn == NULL)
            copy->data = ent->data;
        else if (ent->data != NULL)
            copy->data = copyFn(ent->data);
    }
}
