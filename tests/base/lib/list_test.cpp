#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zo.h"

namespace {

struct Item {
    listEntry link;
    int value;
    char text[8];
};

Item *newItem(int value)
{
    Item *it = (Item *)calloc(1, sizeof(Item));
    it->value = value;
    snprintf(it->text, sizeof(it->text), "%d", value);
    return it;
}

std::vector<int> values(listHeader *list)
{
    std::vector<int> out;
    for (listEntry *e = list->forw; e != (listEntry *)list; e = e->forw)
        out.push_back(((Item *)e)->value);
    return out;
}

// What an observer saw: event type, entry value (-1 for none), count then.
struct Seen {
    int type;
    int value;
    int count;
    bool operator==(const Seen &) const = default;
};

struct Recorder {
    std::vector<Seen> seen;
    static int record(void *subject, void *entity, void *event)
    {
        auto *ev = (listEvent *)event;
        ((Recorder *)entity)->seen.push_back(
            {ev->type, ev->entry != NULL ? ((Item *)ev->entry)->value : -1,
             ((listHeader *)subject)->numEnts});
        return 0;
    }
};

listObserver *recordingObserver(Recorder *r, listHeader *list)
{
    listObserver *obs = listObserverCreate("rec", r, NULL, LIST_EV_INSERT, &Recorder::record,
                                           LIST_EV_REMOVE, &Recorder::record, LIST_EV_END);
    EXPECT_EQ(listAllowObservers(list), 0);
    EXPECT_EQ(listObserverAttach(obs, list), 0);
    return obs;
}

} // namespace

TEST(List, LinkingOrderAndCounts)
{
    listHeader *list = listCreate("items");
    EXPECT_STREQ(list->name, "items");
    EXPECT_EQ(list->numEnts, 0);
    EXPECT_EQ(listGetFrontEntry(list), nullptr);
    EXPECT_EQ(listGetBackEntry(list), nullptr);
    listIterator *iter = listIteratorCreate("it");
    listIteratorAttach(iter, list);
    EXPECT_EQ(listIteratorIsEndOfList(iter), 1);

    Item *e1 = newItem(1), *e2 = newItem(2), *e3 = newItem(3), *e4 = newItem(4);
    listInsertEntryAtBack(list, &e1->link);
    listInsertEntryAtBack(list, &e2->link);
    listInsertEntryAtFront(list, &e3->link);
    EXPECT_EQ(values(list), (std::vector<int>{3, 1, 2}));
    listInsertEntryAfter(list, &e1->link, &e4->link);
    EXPECT_EQ(values(list), (std::vector<int>{3, 1, 4, 2}));
    EXPECT_EQ(list->numEnts, 4);
    EXPECT_EQ(listGetFrontEntry(list), &e3->link);
    EXPECT_EQ(listGetBackEntry(list), &e2->link);

    Item *loose = newItem(9);  // zeroed, never linked
    listRemoveEntry(list, &loose->link);
    EXPECT_EQ(list->numEnts, 4);
    free(loose);
    listRemoveEntry(list, &e4->link);
    EXPECT_EQ(values(list), (std::vector<int>{3, 1, 2}));
    free(e4);

    listerrno = 0;
    EXPECT_EQ(listInsertEntryAtBack(list, NULL), -1);
    EXPECT_EQ(listerrno, 1);
    listIteratorDestroy(iter);
    listDestroy(list, NULL);

    listHeader local;
    listInit(&local);
    EXPECT_EQ(local.forw, (listEntry *)&local);
    EXPECT_EQ(local.name, nullptr);
    EXPECT_EQ(local.allowObservers, 0);
}

TEST(List, ObserversSeeEachChangeInOrder)
{
    listHeader *list = listCreate("watched");
    Recorder r;
    recordingObserver(&r, list);
    Item *a = newItem(1), *b = newItem(2), *c = newItem(3);
    listInsertEntryAtBack(list, &a->link);
    listInsertEntryAtBack(list, &b->link);
    listInsertEntryAtFront(list, &c->link);
    listRemoveEntry(list, &b->link);
    free(b);
    listDestroy(list, NULL);  // also releases the observer
    // The count is the old one while a handler runs.
    EXPECT_EQ(r.seen, (std::vector<Seen>{{0, 1, 0}, {0, 2, 1}, {0, 3, 2}, {1, 2, 3},
                                          {1, 3, 2}, {1, 1, 1}}));
}

TEST(List, RemoveOnlyAndSelectingObservers)
{
    static int removes, counts[3], selected;
    removes = selected = 0;
    listHeader *list = listCreate("l");
    listAllowObservers(list);
    listAllowObservers(list);  // a second call keeps the same list
    listObserver *onlyRemove = listObserverCreate(
        "rm", NULL, NULL, LIST_EV_REMOVE,
        +[](void *subject, void *, void *) {
            counts[removes++] = ((listHeader *)subject)->numEnts;
            return 0;
        },
        LIST_EV_END);
    listObserver *refused = listObserverCreate(
        "never", NULL, +[](void *, void *) { return 0; }, LIST_EV_INSERT,
        +[](void *, void *, void *) {
            selected++;
            return 0;
        },
        LIST_EV_END);
    ASSERT_EQ(listObserverAttach(onlyRemove, list), 0);
    ASSERT_EQ(listObserverAttach(refused, list), 0);
    EXPECT_EQ(list->observers->numEnts, 2);
    for (int i = 0; i < 3; i++)
        listInsertEntryAtBack(list, &newItem(i)->link);
    EXPECT_EQ(removes, 0);
    listDestroy(list, NULL);
    EXPECT_EQ(removes, 3);
    EXPECT_EQ(counts[0], 3);
    EXPECT_EQ(counts[2], 1);
    EXPECT_EQ(selected, 0);
}

TEST(List, ObserverPermissionAndErrors)
{
    listHeader *list = listCreate("closed");
    listObserver *obs = listObserverCreate("o", NULL, NULL, LIST_EV_END);
    listerrno = 0;
    EXPECT_EQ(listObserverAttach(obs, list), -1);
    EXPECT_EQ(listerrno, 3);
    testing::internal::CaptureStderr();
    listPError("prog");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "prog: Permission denied for attaching observers\n");
    testing::internal::CaptureStderr();
    listPError(NULL);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Permission denied for attaching observers\n");

    listerrno = 0;
    EXPECT_EQ(listObserverCreate("bad", NULL, NULL, 7, NULL, LIST_EV_END), nullptr);
    EXPECT_EQ(listerrno, 1);

    // Detaching takes the observer off the subject's list.
    listAllowObservers(list);
    ASSERT_EQ(listObserverAttach(obs, list), 0);
    listObserverDetach(obs, list);
    EXPECT_EQ(obs->list, nullptr);
    EXPECT_EQ(list->observers->numEnts, 0);
    listObserverDestroy(obs);

    listEvent bogus = {5, NULL};
    Recorder r;
    recordingObserver(&r, list);
    listerrno = 0;
    EXPECT_EQ(listNotifyObservers(list, &bogus), -1);
    EXPECT_EQ(listerrno, 1);
    EXPECT_TRUE(r.seen.empty());
    EXPECT_EQ(listNotifyObservers(NULL, &bogus), -1);
    listDestroy(list, NULL);

    const struct { int num; const char *text; } texts[] = {
        {0, "No Error"}, {1, "Bad arguments"}, {2, "Memory allocation failed"},
        {3, "Permission denied for attaching observers"}, {4, "Last Error (no error)"},
        {5, "Unknown error number 5"}, {-1, "Unknown error number -1"},
    };
    for (const auto &t : texts)
        EXPECT_STREQ(listStrError(t.num), t.text);
}

TEST(List, SplicingMovesEntriesAndTellsBothSides)
{
    listHeader *l1 = listCreate("one"), *l2 = listCreate("two");
    for (int i : {1, 2})
        listInsertEntryAtBack(l1, &newItem(i)->link);
    for (int i : {3, 4, 5})
        listInsertEntryAtBack(l2, &newItem(i)->link);
    Recorder r1, r2;
    recordingObserver(&r1, l1);
    recordingObserver(&r2, l2);
    listLinkTogether(l1, l2);
    EXPECT_EQ(values(l1), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(l1->numEnts, 5);
    EXPECT_EQ(l2->numEnts, 0);
    EXPECT_EQ(listGetFrontEntry(l2), nullptr);
    EXPECT_EQ(r1.seen, (std::vector<Seen>{{0, -1, 2}}));
    EXPECT_TRUE(r2.seen.empty());
    listLinkTogether(l1, l2);  // empty second list: nothing
    EXPECT_EQ(r1.seen.size(), 1u);

    for (int i : {7, 8})
        listInsertEntryAtBack(l2, &newItem(i)->link);
    r1.seen.clear();
    r2.seen.clear();
    listInsertListAfter(l1, l1->forw, l2);
    EXPECT_EQ(values(l1), (std::vector<int>{1, 7, 8, 2, 3, 4, 5}));
    EXPECT_EQ(l1->numEnts, 7);
    EXPECT_EQ(l2->numEnts, 0);
    EXPECT_EQ(r1.seen, (std::vector<Seen>{{0, -1, 5}}));
    EXPECT_EQ(r2.seen, (std::vector<Seen>{{1, -1, 0}}));

    listInsertEntryAtBack(l1, &newItem(9)->link);
    listHeader *empty = listCreate("empty");
    listDestroy(l2, NULL);
    l2 = listCreate("x");
    listInsertListAfter(empty, (listEntry *)empty, l2);
    listInsertEntryAtBack(l2, &newItem(10)->link);
    listInsertListAfter(empty, (listEntry *)empty, l2);  // refused: list1 empty
    EXPECT_EQ(l2->numEnts, 1);
    EXPECT_EQ(empty->numEnts, 0);
    listInsertListAfter(l1, (listEntry *)l1, l2);  // header as pred: at the front
    EXPECT_EQ(values(l1).front(), 10);
    listDestroy(l1, NULL);
    listDestroy(l2, NULL);
    listDestroy(empty, NULL);
}

TEST(List, SortSearchProcess)
{
    listHeader *list = listCreate("sort");
    for (int i : {5, 3, 9, 1, 7})
        listInsertEntryAtBack(list, &newItem(i)->link);
    Recorder r;
    recordingObserver(&r, list);
    auto byValue = [](const void *a, const void *b) {
        return (*(Item *const *)a)->value - (*(Item *const *)b)->value;
    };
    EXPECT_EQ(listSort(list, byValue), 0);
    EXPECT_EQ(values(list), (std::vector<int>{1, 3, 5, 7, 9}));
    EXPECT_EQ(list->numEnts, 5);
    ASSERT_EQ(r.seen.size(), 10u);
    EXPECT_EQ(r.seen[4].type, LIST_EV_REMOVE);
    EXPECT_EQ(r.seen[5], (Seen{0, 1, 0}));
    EXPECT_EQ(listSort(NULL, byValue), -1);
    EXPECT_EQ(listSort(list, NULL), -1);

    int want = 7;
    auto equal = [](listEntry *e, void *subject, int hint) {
        return ((Item *)e)->value == *(int *)subject ? hint : 0;
    };
    EXPECT_EQ(listSearchEntry(list, &want, equal, 1), list->back->back);
    EXPECT_EQ(listSearchEntry(list, &want, equal, 2), nullptr);  // only 1 matches
    listerrno = 0;
    EXPECT_EQ(listSearchEntry(list, NULL, equal, 1), nullptr);
    EXPECT_EQ(listerrno, 1);

    // The process function may release the entry it is given; a non-zero
    // result stops the walk.
    static listHeader *subject;
    subject = list;
    listProcessAllEntries(list, [](listEntry *e) {
        if (((Item *)e)->value == 7)
            return 1;
        listRemoveEntry(subject, e);
        free(e);
        return 0;
    });
    EXPECT_EQ(values(list), (std::vector<int>{7, 9}));
    listDestroy(list, NULL);

    listHeader *one = listCreate("one");
    listInsertEntryAtBack(one, &newItem(4)->link);
    Recorder r1;
    recordingObserver(&r1, one);
    listSort(one, byValue);
    EXPECT_EQ(r1.seen, (std::vector<Seen>{{1, 4, 1}, {0, 4, 0}}));
    listDestroy(one, NULL);
}

TEST(List, DirectionsVectorAndCat)
{
    listHeader *list = listCreate("d");
    for (int i : {1, 2, 3})
        listInsertEntryAtBack(list, &newItem(10 * i)->link);
    const struct { int direction; std::vector<int> want; } cases[] = {
        {0, {10, 20, 30}}, {1, {10, 20, 30}}, {2, {30, 20, 10}}, {3, {30}}, {4, {10}},
    };
    for (const auto &c : cases) {
        listEntry *vector[3] = {};
        list2Vector(list, c.direction, vector, NULL);
        std::vector<int> got;
        for (listEntry *e : vector)
            if (e != NULL)
                got.push_back(((Item *)e)->value);
        EXPECT_EQ(got, c.want) << c.direction;
    }

    auto text = [](listEntry *e, void *) { return (char *)((Item *)e)->text; };
    char buf[6];
    listCat(list, 1, buf, sizeof(buf), text, NULL);
    EXPECT_STREQ(buf, "1020");
    char big[16];
    listCat(list, 2, big, sizeof(big), text, NULL);
    EXPECT_STREQ(big, "302010");
    auto sometimesNull = [](listEntry *e, void *) {
        return ((Item *)e)->value == 20 ? (char *)NULL : (char *)((Item *)e)->text;
    };
    listCat(list, 1, big, sizeof(big), sometimesNull, NULL);
    EXPECT_STREQ(big, "1030");

    static std::string shown;
    shown.clear();
    listDisplay(list, 2, [](listEntry *e, void *hint) { shown += ((Item *)e)->text + std::string((char *)hint); },
                (void *)",");
    EXPECT_EQ(shown, "30,20,10,");
    listDestroy(list, NULL);
}

TEST(List, IteratorsWalkTheRing)
{
    listHeader *list = listCreate("ring");
    Item *items[3];
    for (int i = 0; i < 3; i++)
        listInsertEntryAtBack(list, &(items[i] = newItem(i))->link);
    listIterator *iter = listIteratorCreate("walker");
    ASSERT_EQ(listIteratorAttach(iter, list), 0);
    EXPECT_EQ(listIteratorGetSubjectList(iter), list);
    EXPECT_EQ(listIteratorGetCurEntry(iter), &items[0]->link);
    listEntry *e = NULL;
    listIteratorNext(iter, &e);
    EXPECT_EQ(e, &items[1]->link);
    listIteratorNext(iter, &e);
    listIteratorNext(iter, &e);
    EXPECT_EQ(e, nullptr);
    EXPECT_EQ(listIteratorIsEndOfList(iter), 1);
    listIteratorNext(iter, &e);
    EXPECT_EQ(e, &items[0]->link);
    listIteratorPrev(iter, &e);
    EXPECT_EQ(e, nullptr);
    listIteratorPrev(iter, &e);
    EXPECT_EQ(e, &items[2]->link);

    Item *stranger = newItem(99);
    listerrno = 0;
    EXPECT_EQ(listIteratorSetCurEntry(iter, &stranger->link, 1), -1);
    EXPECT_EQ(listerrno, 1);
    EXPECT_EQ(listIteratorGetCurEntry(iter), &items[2]->link);  // stays put
    EXPECT_EQ(listIteratorSetCurEntry(iter, &items[1]->link, 1), 0);
    EXPECT_EQ(listIteratorGetCurEntry(iter), &items[1]->link);
    free(stranger);

    listIteratorDetach(iter);
    EXPECT_EQ(listIteratorGetSubjectList(iter), nullptr);
    EXPECT_STREQ(iter->name, "walker");
    listIteratorDestroy(iter);

    listerrno = 0;
    listIteratorNext(NULL, &e);
    EXPECT_EQ(e, nullptr);
    EXPECT_EQ(listIteratorIsEndOfList(NULL), 1);
    EXPECT_EQ(listerrno, 1);
    listDestroy(list, NULL);
}

TEST(List, CopiesAndPlainRings)
{
    listHeader *list = listCreate("src");
    for (int i : {1, 2, 3})
        listInsertEntryAtBack(list, &newItem(i)->link);
    listHeader *copy = listDup(list, sizeof(Item));
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->name, "src");
    EXPECT_EQ(values(copy), values(list));
    EXPECT_NE(copy->forw, list->forw);
    listDestroy(copy, NULL);

    static int copies;
    copies = 0;
    auto copyItem = [](listEntry *e) {
        if (++copies == 3)
            return (listEntry *)NULL;
        Item *c = newItem(((Item *)e)->value);
        return &c->link;
    };
    EXPECT_EQ(listDup_Custom(list, copyItem, NULL), nullptr);  // partial copy freed
    copies = -10;
    copy = listDup_Custom(list, copyItem, NULL);
    EXPECT_EQ(values(copy), values(list));
    listDestroy(copy, NULL);
    listerrno = 0;
    EXPECT_EQ(listDup(NULL, sizeof(Item)), nullptr);
    EXPECT_EQ(listerrno, 1);
    listDestroy(list, NULL);

    listEntry *head = mkListHeader();
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->forw, head);
    EXPECT_EQ(((long *)head)[2], 0);
    listEntry a, b;
    inList(head, &a);
    inList(head, &b);
    EXPECT_EQ(head->forw, &a);
    EXPECT_EQ(head->back, &b);
    offList(&a);
    EXPECT_EQ(head->forw, &b);
    free(head);
}
