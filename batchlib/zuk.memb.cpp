// Member tables, hash tables used as sets of strings or of 64-bit integers
// kept as their decimal text, and sorted integer lists, ordered sets of
// ints in a ring behind a head node that holds the order.
#include "zuk.h"
#include "lib.table.h"

#include <stdlib.h>

static const int MEMBER_TABLE_SLOTS = 50;
// Room for the "%lld" text of any 64-bit value: 19 digits, a sign, a NUL.
static const size_t MEMBER_KEY_SIZE = 24;

void initTab(hTab *tab)
{
    if (tab != NULL)
        h_initTab_(tab, MEMBER_TABLE_SLOTS);
}

hEnt *addMembStr(hTab *tab, const char *member)
{
    if (tab == NULL || member == NULL)
        return NULL;
    int isNew = 0;
    hEnt *ent = h_addEnt_(tab, member, &isNew);
    return isNew ? ent : NULL;
}

int remvMembStr(hTab *tab, const char *member)
{
    if (tab == NULL || member == NULL)
        return 0;
    hEnt *ent = h_getEnt_(tab, member);
    if (ent == NULL)
        return 0;
    ent->data = NULL;
    h_delEnt_(tab, ent);
    return 1;
}

hEnt *chekMembStr(hTab *tab, const char *member)
{
    if (tab == NULL || member == NULL)
        return NULL;
    return h_getEnt_(tab, member);
}

struct memberKey {
    char text[MEMBER_KEY_SIZE];
    explicit memberKey(int64_t v) { snprintf(text, sizeof(text), "%lld", (long long)v); }
};

hEnt *addMemb(hTab *tab, int64_t member)
{
    return addMembStr(tab, memberKey(member).text);
}

int remvMemb(hTab *tab, int64_t member)
{
    return remvMembStr(tab, memberKey(member).text);
}

hEnt *chekMemb(hTab *tab, int64_t member)
{
    return chekMembStr(tab, memberKey(member).text);
}

struct sortIntList *initSortIntList(int ascending)
{
    struct sortIntList *head = (struct sortIntList *)malloc(sizeof(*head));
    if (head == NULL)
        return NULL;
    head->value = ascending;
    head->forw = head;
    head->back = head;
    return head;
}

int insertSortIntList(struct sortIntList *list, int value)
{
    struct sortIntList *stop = list->forw;
    for (; stop != list; stop = stop->forw) {
        if (stop->value == value)
            return 0;
        if (list->value ? stop->value > value : stop->value < value)
            break;
    }
    struct sortIntList *node = (struct sortIntList *)malloc(sizeof(*node));
    if (node == NULL)
        return -1;
    node->value = value;
    node->forw = stop;
    node->back = stop->back;
    stop->back->forw = node;
    stop->back = node;
    return 0;
}

struct sortIntList *getNextSortIntList(struct sortIntList *list, struct sortIntList *node, int *value)
{
    struct sortIntList *next = node->forw;
    if (next == list)
        return NULL;
    *value = next->value;
    return next;
}

void freeSortIntList(struct sortIntList *list)
{
    if (list == NULL)
        return;
    struct sortIntList *node = list->forw;
    while (node != list) {
        struct sortIntList *next = node->forw;
        free(node);
        node = next;
    }
    free(list);
}

int getMinSortIntList(struct sortIntList *list, int *value)
{
    if (list->forw == list)
        return -1;
    *value = list->value ? list->forw->value : list->back->value;
    return 0;
}

int getMaxSortIntList(struct sortIntList *list, int *value)
{
    if (list->forw == list)
        return -1;
    *value = list->value ? list->back->value : list->forw->value;
    return 0;
}

int getTotalSortIntList(struct sortIntList *list)
{
    int n = 0;
    for (struct sortIntList *node = list->forw; node != list; node = node->forw)
        n++;
    return n;
}
