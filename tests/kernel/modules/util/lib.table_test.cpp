/*
 * Checks a chained hash table with string keys: slot choice, growth, walking, release, copying and
 * refused allocations. Expected slots come from a separate hash, djb(), and walk() turns a table
 * into a list of keys for comparison. Entries carry a bare data pointer, so each test must choose
 * a way of release that fits who owns the data. The Counting functions stand in for the allocator
 * to find leaks and force failures, and a long random run compares the table with
 * std::unordered_map at the end.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "lib.table.h"

namespace {

// The table's own slot arithmetic, recomputed here from the documented
// multiplier so that the test does not lean on getAddr alone.
uint32_t djb(const std::string &s)
{
    uint32_t h = 5381;
    // Bytes count as signed, so those from 0x80 up subtract. For "\xE9", 5381 * 33 = 177573, and
    // the byte adds -23, which gives 177550. The unsigned sum wraps modulo 2^32.
    for (unsigned char c : s)
        h = h * 33u + (uint32_t)(int32_t)(signed char)c;
    return h;
}

// Releases the slots and entries at the end of a test but not the data, so what a test attaches
// here must be owned elsewhere, such as a local variable.
struct Table {
    hTab tab{};
    explicit Table(int request = 0) { h_initTab_(&tab, request); }
    ~Table() { h_freeTab_(&tab, HTAB_KEEP_DATA); }
};

std::vector<std::string> walk(hTab *tab)
{
    std::vector<std::string> keys;
    // h_firstEnt_ sets up the iterator, and h_nextEnt_ gets nothing but it, so the first call has
    // to come before the others.
    hTabIter it;
    for (hEnt *e = h_firstEnt_(tab, &it); e != NULL; e = h_nextEnt_(&it))
        keys.push_back(e->key);
    return keys;
}

// Keys that all hash to one slot of a table of the given size.
std::vector<std::string> sameSlotKeys(int size, size_t n)
{
    std::vector<std::string> keys;
    // The slot is taken from "k0", the first key tried, so that key is in the result whenever n is
    // above 0, and the rest follow in counting order.
    uint32_t want = djb("k0") % (uint32_t)size;
    for (int i = 0; keys.size() < n; i++) {
        std::string k = "k" + std::to_string(i);
        if (djb(k) % (uint32_t)size == want)
            keys.push_back(k);
    }
    return keys;
}

} // namespace

TEST(HashTable, HashAndSlots)
{
    Table t;
    ASSERT_EQ(t.tab.size, 17);
    EXPECT_EQ(djb("abc"), 193485963u);
    // 193485963 % 17 is 4. The empty key hashes to the start value, and 5381 % 17 is 9.
    EXPECT_EQ(getAddr(&t.tab, "abc"), 4);
    EXPECT_EQ(getAddr(&t.tab, ""), 9);
    EXPECT_EQ(djb("\xE9"), 177550u);
    EXPECT_EQ(getAddr(&t.tab, "\xE9"), (int)(177550u % 17));
}

TEST(HashTable, SlotCountFromRequest)
{
    // A request is raised to the next size in the table's list: 17 stays 17, 18 becomes 37. Past
    // the last smaller step the answer is the largest int, so the result does not overflow.
    const struct { int request, size; } cases[] = {
        {0, 17}, {-5, 17}, {16, 17}, {17, 17}, {18, 37}, {50, 79},
        {10000, 10949}, {1437356742, 2147483647}, {2147483647, 2147483647},
    };
    for (const auto &c : cases)
        EXPECT_EQ(nextHTabSize(c.request), c.size) << c.request;
    for (int request : {0, -5, 16, 17, 18, 50, 10000}) {
        Table t(request);
        // h_initTab_ treats a request of 0 or less as 16, which comes to 17 slots.
        EXPECT_EQ(t.tab.size, nextHTabSize(request > 0 ? request : 16));
        EXPECT_EQ(t.tab.numEnts, 0);
        EXPECT_EQ(h_tabReady_(&t.tab), 1);
    }
}

TEST(HashTable, GrowsAtOneAndAHalfPerSlot)
{
    Table t;
    int isNew = -1;
    // 17 slots carry up to 25.5 entries, and the count before the addition decides. The 26th key
    // still finds 25 and fits; the 27th finds 26 and makes the table grow.
    for (int i = 0; i < 26; i++)
        h_addEnt_(&t.tab, ("g" + std::to_string(i)).c_str(), &isNew);
    EXPECT_EQ(t.tab.size, 17);
    h_addEnt_(&t.tab, "g0", &isNew);  // re-adding never grows
    EXPECT_EQ(isNew, 0);
    EXPECT_EQ(t.tab.size, 17);
    h_addEnt_(&t.tab, "g26", &isNew);
    EXPECT_EQ(t.tab.size, 37);
    for (int i = 27; i < 56; i++)
        h_addEnt_(&t.tab, ("g" + std::to_string(i)).c_str(), NULL);
    // The same rule at 37 slots: the limit is 55.5, so 56 entries stay and the 57th brings 79
    // slots.
    EXPECT_EQ(t.tab.numEnts, 56);
    EXPECT_EQ(t.tab.size, 37);
    h_addEnt_(&t.tab, "g56", NULL);
    EXPECT_EQ(t.tab.size, 79);
    // Both growths moved the entries to new slots, so each key is looked up once more.
    for (int i = 0; i < 57; i++)
        ASSERT_NE(h_getEnt_(&t.tab, ("g" + std::to_string(i)).c_str()), nullptr);
}

TEST(HashTable, AddFindAndNumberKeys)
{
    Table t;
    int isNew = -1;
    EXPECT_EQ(h_getEnt_(&t.tab, "x"), nullptr);
    hEnt *e = h_addEnt_(&t.tab, "x", &isNew);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(isNew, 1);
    // A new entry starts with null data, so the caller can fill it in when isNew says 1. Adding
    // the same key again returns the same entry with its data untouched.
    EXPECT_EQ(e->data, nullptr);
    int datum = 7;
    e->data = &datum;
    EXPECT_EQ(h_addEnt_(&t.tab, "x", &isNew), e);
    EXPECT_EQ(isNew, 0);
    EXPECT_EQ(e->data, &datum);
    EXPECT_EQ(h_addEnt_(&t.tab, "x", NULL), e);

    hEnt *empty = h_addEnt_(&t.tab, NULL, &isNew);  // NULL is the empty key
    EXPECT_EQ(isNew, 1);
    EXPECT_STREQ(empty->key, "");
    EXPECT_EQ(h_getEnt_(&t.tab, ""), empty);

    // A number is stored as its decimal text, so the entry can also be found by the string. The
    // largest 64-bit value needs 20 digits.
    hEnt *n = h_addEntByNumber(&t.tab, 12345678901ULL, &isNew);
    EXPECT_STREQ(n->key, "12345678901");
    EXPECT_EQ(h_getEntByNumber(&t.tab, 12345678901ULL), n);
    EXPECT_EQ(h_getEnt_(&t.tab, "12345678901"), n);
    EXPECT_STREQ(h_addEntByNumber(&t.tab, 0, NULL)->key, "0");
    EXPECT_STREQ(h_addEntByNumber(&t.tab, UINT64_MAX, NULL)->key, "18446744073709551615");
    EXPECT_EQ(h_getEnt_(NULL, "x"), nullptr);
    EXPECT_EQ(h_getEntByNumber(NULL, 1), nullptr);
}

TEST(HashTable, WalkOrderAndRemovalWhileWalking)
{
    Table t;
    std::vector<std::string> keys = sameSlotKeys(17, 3);
    for (const auto &k : keys)
        h_addEnt_(&t.tab, k.c_str(), NULL);
    // Within one slot the walk gives the newest entry first.
    EXPECT_EQ(walk(&t.tab), (std::vector<std::string>{keys[2], keys[1], keys[0]}));

    for (int i = 0; i < 200; i++)
        h_addEnt_(&t.tab, ("w" + std::to_string(i)).c_str(), NULL);
    // A multiset keeps repeats, so a total of 203 and 203 distinct keys together prove that no
    // entry was skipped or visited twice.
    std::multiset<std::string> seen;
    hTabIter it;
    for (hEnt *e = h_firstEnt_(&t.tab, &it); e != NULL; e = h_nextEnt_(&it)) {
        seen.insert(e->key);
        // The entry just returned may be removed during the walk, so the iterator must not need it
        // to find the next one. The key is copied into seen first because it goes with the entry.
        h_rmEnt_(&t.tab, e);
    }
    EXPECT_EQ(seen.size(), 203u);
    EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()).size(), 203u);
    EXPECT_EQ(t.tab.numEnts, 0);
    EXPECT_EQ(h_TabEmpty_(&t.tab), 1);
    EXPECT_TRUE(walk(&t.tab).empty());
}

TEST(HashTable, GrowthReversesEntriesSharingOldAndNewSlot)
{
    // Keys in one slot of 17 and of 37 come out of the rehash reversed.
    std::vector<std::string> keys;
    // "r0" meets both conditions itself and so comes first; the search goes on until two more keys
    // share its slot in both sizes.
    for (int i = 0; keys.size() < 3; i++) {
        std::string k = "r" + std::to_string(i);
        if (djb(k) % 17 == djb("r0") % 17 && djb(k) % 37 == djb("r0") % 37)
            keys.push_back(k);
    }
    Table t;
    for (const auto &k : keys)
        h_addEnt_(&t.tab, k.c_str(), NULL);
    for (int i = 0; t.tab.size == 17; i++)
        h_addEnt_(&t.tab, ("f" + std::to_string(i)).c_str(), NULL);
    // The slot's head is a link of the ring and no entry: it ends the loop and must not be cast to
    // hEnt. Filler keys may share the slot, so only the three chosen keys are collected.
    hLink *head = &t.tab.slots[djb(keys[0]) % 37];
    std::vector<std::string> ring;
    for (hLink *l = head->forw; l != head; l = l->forw)
        if (std::find(keys.begin(), keys.end(), ((hEnt *)l)->key) != keys.end())
            ring.push_back(((hEnt *)l)->key);
    EXPECT_EQ(ring, (std::vector<std::string>{keys[2], keys[1], keys[0]}));
}

TEST(HashTable, ReleaseModes)
{
    // Static, because the release function is a plain function pointer and a lambda that captures
    // cannot become one. It is reset below so that a repeated run starts from 0.
    static int calls;
    calls = 0;
    hTab t{};
    h_initTab_(&t, 0);
    for (int i = 0; i < 40; i++) {
        hEnt *e = h_addEnt_(&t, ("m" + std::to_string(i)).c_str(), NULL);
        // Every second entry gets data. The count of 20 for 40 entries shows that the release
        // function is not called for null data.
        if (i % 2 == 0)
            e->data = malloc(8);
    }
    h_freeTab_(&t, [](void *p) { calls++; free(p); });
    EXPECT_EQ(calls, 20);
    EXPECT_EQ(h_getEnt_(&t, "m0"), nullptr);
    EXPECT_EQ(h_TabEmpty_(&t), 1);
    EXPECT_EQ(h_tabReady_(&t), 0);
    EXPECT_EQ(t.size, 0);
    EXPECT_EQ(t.slots, nullptr);
    h_freeTab_(&t, HTAB_FREE_DATA);  // released table is left alone

    h_initTab_(&t, 0);
    // This data lies on the stack, so the table has to be released with HTAB_KEEP_DATA; freeing it
    // would be invalid.
    char keep[4][8];
    for (int i = 0; i < 4; i++)
        h_addEnt_(&t, ("k" + std::to_string(i)).c_str(), NULL)->data = keep[i];
    h_freeTab_(&t, HTAB_KEEP_DATA);
    EXPECT_EQ(h_tabReady_(&t), 0);

    h_initTab_(&t, 0);
    h_addEnt_(&t, "a", NULL)->data = strdup("owned");
    hEnt *b = h_addEnt_(&t, "b", NULL);
    b->data = strdup("gone");
    // b owns heap data, which goes with the entry. c points into the stack array, so it is taken
    // out with h_delRef_, which leaves the data alone. Only "a" is left then.
    h_delEnt_(&t, b);
    h_delEnt_(&t, NULL);
    hEnt *c = h_addEnt_(&t, "c", NULL);
    c->data = keep[0];
    h_delRef_(&t, c);
    EXPECT_EQ(t.numEnts, 1);
    h_delTab_(&t);
    EXPECT_EQ(h_tabReady_(NULL), 0);
    h_freeTab_(NULL, HTAB_FREE_DATA);
}

TEST(HashTable, OneChainKeepsOrderOfAddition)
{
    Table t;
    for (const char *k : {"one", "two", "three", "four"})
        lh_addEnt_(&t.tab, k, NULL);
    for (int i = 0; i < 100; i++)
        lh_addEnt_(&t.tab, ("n" + std::to_string(i)).c_str(), NULL);
    // The table began with 17 slots, so lh_addEnt_ has cut it to one, and 104 entries do not make
    // it grow.
    EXPECT_EQ(t.tab.size, 1);
    EXPECT_EQ(t.tab.numEnts, 104);
    std::vector<std::string> keys = walk(&t.tab);
    ASSERT_EQ(keys.size(), 104u);
    // The walk starts with the newest entry, so the first key added comes last and "four" stands
    // fourth from the end.
    EXPECT_EQ(keys.back(), "one");
    EXPECT_EQ(keys[keys.size() - 4], "four");
    EXPECT_NE(h_getEnt_(&t.tab, "three"), nullptr);
}

namespace {

// Counts the blocks that the table asks for and gives back, and can be
// told to refuse the n-th request.
struct Counting {
    static inline long live = 0;
    static inline long failAt = -1;
    static void *mallocFn(size_t n)
    {
        // failAt counts the requests still to be let through: 0 refuses the next one, 1 the one
        // after it, -1 none. A refusal sets it back to -1, so it strikes once.
        if (failAt == 0) {
            failAt = -1;
            return NULL;
        }
        if (failAt > 0)
            failAt--;
        live++;
        return malloc(n);
    }
    static void *callocFn(size_t n, size_t size)
    {
        live++;
        return calloc(n, size);
    }
    static void freeFn(void *p)
    {
        // Freeing null gives no block back, so it must not lower the count.
        if (p != NULL)
            live--;
        free(p);
    }
    static char *strdupFn(const char *s)
    {
        // Goes through mallocFn so that string copies are counted and can be refused too.
        char *p = (char *)mallocFn(strlen(s) + 1);
        return p != NULL ? strcpy(p, s) : NULL;
    }
};

} // namespace

TEST(HashTable, DupIntoNewAndExistingTables)
{
    Counting::live = 0;
    hTab src{};
    h_initTab2_(&src, 0, Counting::callocFn, Counting::mallocFn, Counting::freeFn,
                Counting::strdupFn);
    for (const char *k : {"a", "b", "c"})
        h_addEnt_(&src, k, NULL)->data = Counting::strdupFn(k);

    hTab *dup = NULL;
    // With a null target a new table is made, which takes over the allocation functions of src.
    // The copy function gives each entry data of its own.
    h_dupTab_(&dup, &src, [](void *d) { return (void *)Counting::strdupFn((char *)d); });
    ASSERT_NE(dup, nullptr);
    EXPECT_EQ(dup->size, 17);
    EXPECT_EQ(dup->mallocFn, &Counting::mallocFn);
    EXPECT_EQ(dup->freeFn, &Counting::freeFn);
    EXPECT_EQ(dup->numEnts, 3);
    hEnt *b = h_getEnt_(dup, "b");
    EXPECT_STREQ((char *)b->data, "b");
    EXPECT_NE(b->data, h_getEnt_(&src, "b")->data);

    // A repeated key gives its old data back to the table's freeFn.
    long before = Counting::live;
    // Copying again into a filled table replaces the data of all three keys: three new blocks,
    // three given back, so live does not change.
    h_dupTab_(&dup, &src, [](void *d) { return (void *)Counting::strdupFn((char *)d); });
    EXPECT_EQ(Counting::live, before);
    EXPECT_EQ(dup->numEnts, 3);

    hTab shared{};
    h_initTab2_(&shared, 0, Counting::callocFn, Counting::mallocFn, Counting::freeFn,
                Counting::strdupFn);
    hTab *to = &shared;
    // Without a copy function both tables point to the same data. src stays its owner, and shared
    // must later be released with HTAB_KEEP_DATA to avoid a double free.
    h_dupTab_(&to, &src, NULL);
    EXPECT_EQ(h_getEnt_(&shared, "c")->data, h_getEnt_(&src, "c")->data);
    h_dupTab_(NULL, &src, NULL);
    h_dupTab_(&to, NULL, NULL);

    // An entry without data stays without data: the copy function, which
    // may not take NULL (strdup here), is not called for it.
    h_addEnt_(&src, "keyOnly", NULL);
    h_dupTab_(&dup, &src, [](void *d) { return (void *)Counting::strdupFn((char *)d); });
    ASSERT_NE(h_getEnt_(dup, "keyOnly"), nullptr);
    EXPECT_EQ(h_getEnt_(dup, "keyOnly")->data, nullptr);

    h_freeTab_(&shared, HTAB_KEEP_DATA);
    // h_delTab_ releases the contents but not the hTab itself. h_dupTab_ allocated that one, so it
    // needs a freeFn call of its own to bring live down to 0.
    h_delTab_(dup);
    Counting::freeFn(dup);
    h_delTab_(&src);
    EXPECT_EQ(Counting::live, 0);
}

TEST(HashTable, AllocationFailureLeavesTableAsItWas)
{
    Counting::live = 0;
    hTab t{};
    h_initTab2_(&t, 0, Counting::callocFn, Counting::mallocFn, Counting::freeFn,
                Counting::strdupFn);
    h_addEnt_(&t, "kept", NULL);
    for (long failAt : {0L, 1L}) {  // the entry, then its key copy
        Counting::failAt = failAt;
        // In the second round the entry was already allocated when its key copy failed. It has to
        // be given back, or live would not reach 0 at the end.
        EXPECT_EQ(h_addEnt_(&t, "lost", NULL), nullptr);
        EXPECT_EQ(t.numEnts, 1);
        EXPECT_EQ(h_getEnt_(&t, "lost"), nullptr);
    }
    // Growth that cannot get a new slot array keeps the old one.
    for (int i = 0; i < 25; i++)
        h_addEnt_(&t, ("s" + std::to_string(i)).c_str(), NULL);
    // The table holds 26 entries, so the next addition tries to grow first. The one refusal hits
    // the slot array, and the entry's own requests then succeed: 27 entries in 17 slots.
    Counting::failAt = 0;
    ASSERT_NE(h_addEnt_(&t, "over", NULL), nullptr);
    EXPECT_EQ(t.size, 17);
    EXPECT_EQ(t.numEnts, 27);
    // Growth is tried again at the next addition, and the entry added in the crowded state
    // survives the move.
    h_addEnt_(&t, "next", NULL);
    EXPECT_EQ(t.size, 37);
    EXPECT_NE(h_getEnt_(&t, "over"), nullptr);

    hTab bad{};
    Counting::failAt = 0;
    h_initTab2_(&bad, 0, Counting::callocFn, Counting::mallocFn, Counting::freeFn,
                Counting::strdupFn);
    // A table whose first slot array was refused counts as not ready, and adding to it returns
    // null.
    EXPECT_EQ(h_tabReady_(&bad), 0);
    EXPECT_EQ(h_addEnt_(&bad, "x", NULL), nullptr);
    h_delTab_(&t);
    EXPECT_EQ(Counting::live, 0);
}

TEST(HashTable, DifferentialAgainstUnorderedMap)
{
    // The fixed seed makes each run take the same steps, so a failure can be repeated.
    std::mt19937 rng(4);
    hTab t{};
    h_initTab_(&t, 0);
    std::unordered_map<std::string, intptr_t> ref;
    auto randomKey = [&] {
        // Short keys collide often; a few carry high bytes.
        std::string k = std::to_string(rng() % 6000);
        if (rng() % 8 == 0)
            k += (char)(0x80 + rng() % 0x80);
        return k;
    };
    auto check = [&] {
        ASSERT_EQ(t.numEnts, (int)ref.size());
        // A size from the list maps to itself, so this catches any slot count outside it.
        ASSERT_EQ(t.size, nextHTabSize(t.size));
        size_t seen = 0;
        hTabIter it;
        for (hEnt *e = h_firstEnt_(&t, &it); e != NULL; e = h_nextEnt_(&it)) {
            seen++;
            auto r = ref.find(e->key);
            ASSERT_NE(r, ref.end());
            ASSERT_EQ((intptr_t)e->data, r->second);
            // While an entry is being visited, the iterator must name the head of the very slot
            // that its key hashes to.
            ASSERT_EQ(it.chainHead, &t.slots[djb(e->key) % (uint32_t)t.size]);
        }
        ASSERT_EQ(seen, ref.size());
    };
    for (int step = 0; step < 60000; step++) {
        std::string k = randomKey();
        // Additions are drawn twice as often as lookups or removals, so the table fills up and
        // grows during the run.
        switch (rng() % 4) {
        case 0:
        case 1: {
            int isNew = -1;
            hEnt *e = h_addEnt_(&t, k.c_str(), &isNew);
            bool fresh = ref.find(k) == ref.end();
            ASSERT_EQ(isNew, fresh ? 1 : 0);
            if (fresh) {
                ASSERT_EQ(e->data, nullptr);
                // The step number is stored as if it were a pointer and must not be followed or
                // freed, hence HTAB_KEEP_DATA below. Adding 1 keeps step 0 from looking like an
                // entry without data.
                e->data = (void *)(intptr_t)(step + 1);
                ref[k] = step + 1;
            }
            break;
        }
        case 2: {
            hEnt *e = h_getEnt_(&t, k.c_str());
            auto r = ref.find(k);
            ASSERT_EQ(e != NULL, r != ref.end());
            if (e != NULL) {
                ASSERT_EQ((intptr_t)e->data, r->second);
            }
            break;
        }
        case 3:
            if (hEnt *e = h_getEnt_(&t, k.c_str())) {
                h_rmEnt_(&t, e);
                ref.erase(k);
            }
            break;
        }
        if (step % 5000 == 0)
            check();
    }
    check();
    // Proves that the run went through several growths, starting from 17 slots.
    EXPECT_GE(t.size, 1361);

    hTab *copy = NULL;
    h_dupTab_(&copy, &t, NULL);
    std::vector<std::string> a = walk(&t), b = walk(copy);
    // Compared as sets, because the order of a walk depends on how each table was filled.
    EXPECT_EQ(std::set<std::string>(a.begin(), a.end()), std::set<std::string>(b.begin(), b.end()));
    for (const auto &kv : ref)
        ASSERT_EQ((intptr_t)h_getEnt_(copy, kv.first.c_str())->data, kv.second);
    h_freeTab_(copy, HTAB_KEEP_DATA);
    // h_freeTab_ leaves the hTab block itself, which h_dupTab_ allocated for the null target.
    free(copy);
    h_freeTab_(&t, HTAB_KEEP_DATA);
}
