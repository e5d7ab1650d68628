#include <gtest/gtest.h>

#include <stdint.h>

#include <map>
#include <vector>

#include "zuk.reasoncache.h"

namespace {

// One step of a walk over the map, checked against a plain std::map.
struct Step {
    char op;   // 'a' add (when absent), 'r' remove
    int64_t id;
    int value;
};

}  // namespace

// Runs of ascending ids, ids below the runs, ids inside a run, removals
// inside and outside runs and additions after a removal all read back as a
// plain map of the same steps says.
TEST(ReasonCache, IdMapAgreesWithAPlainMap)
{
    const std::vector<std::vector<Step>> walks = {
        {{'a', 1, 0}, {'a', 2, 0}, {'a', 3, 0}, {'a', 5, 0}, {'a', 6, 1}, {'a', 4, 0}},
        {{'a', 10, 2}, {'a', 9, 2}, {'a', 8, 2}, {'a', 11, 2}, {'a', 7, 3}},
        {{'a', 1, 0}, {'a', 2, 0}, {'a', 3, 0}, {'r', 2, 0}, {'a', 2, 4}, {'r', 3, 0}, {'a', 4, 0}},
        {{'r', 50, 0}, {'a', 50, 1}, {'a', 51, 1}, {'r', 51, 0}, {'a', 52, 1}, {'a', 51, 2}},
        {{'a', (int64_t)3 << 32 | 7, 0}, {'a', ((int64_t)3 << 32 | 7) + 1, 0}, {'a', 7, 1}, {'r', 7, 0}},
        {{'a', -3, 0}, {'a', INT64_MAX - 1, 0}, {'a', INT64_MAX, 0}, {'a', -2, 0}, {'a', INT64_MIN, 1}},
    };
    // Every id of the walks and its neighbours.
    std::vector<int64_t> probes;
    for (const auto &walk : walks)
        for (const Step &s : walk)
            for (int64_t d : {-1, 0, 1})
                if ((d < 0 && s.id > INT64_MIN) || d == 0 || (d > 0 && s.id < INT64_MAX))
                    probes.push_back(s.id + d);
    for (size_t w = 0; w < walks.size(); w++) {
        struct jobIdMap_ m;
        std::map<int64_t, int> plain;
        for (const Step &s : walks[w]) {
            if (s.op == 'a' && idMapFind_(&m, s.id) < 0) {
                ASSERT_EQ(idMapAdd_(&m, s.id, s.value), 0);
                plain[s.id] = s.value;
            } else if (s.op == 'r') {
                ASSERT_EQ(idMapRemove_(&m, s.id), 0);
                plain.erase(s.id);
            }
            for (int64_t probe : probes) {
                auto hit = plain.find(probe);
                EXPECT_EQ(idMapFind_(&m, probe), hit == plain.end() ? -1 : hit->second)
                    << "walk " << w << " after " << s.op << s.id << ", id " << probe;
            }
        }
        idMapClear_(&m);
        EXPECT_EQ(idMapFind_(&m, 1), -1);
    }
}

// Ascending ids of one value are one run, whatever their count.
TEST(ReasonCache, AscendingIdsOfOneValueStayOneRun)
{
    struct jobIdMap_ m;
    for (int64_t id = 1000; id < 101000; id++)
        ASSERT_EQ(idMapAdd_(&m, id, 0), 0);
    EXPECT_EQ(m.runs.size(), 1u);
    EXPECT_TRUE(m.overlay.empty());
    EXPECT_EQ(idMapFind_(&m, 100999), 0);
    EXPECT_EQ(idMapFind_(&m, 101000), -1);
}

// Equal contents share one value; a block's copy owns its lists and none
// of the original's cached text.
TEST(ReasonCache, EqualContentsAreHeldOnce)
{
    struct reasonLists_ lists;
    const int a[] = {7, 9}, b[] = {7, 8};
    int first = internReasonList_(&lists, a, 2);
    EXPECT_EQ(internReasonList_(&lists, a, 2), first);
    EXPECT_NE(internReasonList_(&lists, b, 2), first);
    EXPECT_NE(internReasonList_(&lists, a, 1), first);
    EXPECT_EQ(lists.lists[(size_t)first], std::vector<int>({7, 9}));
    clearReasonLists_(&lists);

    struct reasonBlocks_ blocks;
    int refs[] = {4, 5};
    struct reasonRefEntry entries[2] = {{refs, 2, 1, 2, 1303}, {NULL, 0, 3, 1, 1301}};
    char text[] = "cached";
    struct pendingReasonInfo info = {2, entries, 1, 0, 7, 0, text};
    int one = internReasonBlock_(&blocks, &info);
    ASSERT_GE(one, 0);
    EXPECT_EQ(internReasonBlock_(&blocks, &info), one);
    struct pendingReasonInfo *copy = blocks.blocks[(size_t)one];
    EXPECT_NE(copy->reasonRefs, entries);
    EXPECT_EQ(copy->reasonRefs[0].refs[1], 5);
    EXPECT_EQ(copy->reasonMsg, nullptr);
    refs[1] = 6;   // another block
    EXPECT_NE(internReasonBlock_(&blocks, &info), one);
    entries[1].code3 = 1302;
    EXPECT_EQ(blocks.blocks.size(), 2u);
    EXPECT_NE(internReasonBlock_(&blocks, &info), one);
    EXPECT_EQ(blocks.blocks.size(), 3u);
    clearReasonBlocks_(&blocks);
}

// Lists and blocks met again get the number of their first meeting,
// whether they repeat, alternate, differ in their last word, or come back
// after more distinct contents than the reader keeps at hand.
TEST(ReasonCache, RepeatedContentsKeepTheirFirstNumber)
{
    std::vector<std::vector<int>> seq;
    for (int k = 0; k < 12; k++)
        seq.push_back({3, 5, 100 + k});
    seq.push_back({3, 5});
    seq.push_back({});
    std::vector<size_t> order;
    for (size_t i = 0; i < seq.size(); i++)
        order.insert(order.end(), {i, i, 0, i});
    for (size_t i = seq.size(); i-- > 0;)
        order.push_back(i);

    struct reasonLists_ lists;
    struct reasonBlocks_ blocks;
    std::map<std::vector<int>, int> firstList, firstBlock;
    for (size_t step = 0; step < order.size(); step++) {
        const std::vector<int> &codes = seq[order[step]];
        int list = internReasonList_(&lists, codes.empty() ? NULL : codes.data(), (int)codes.size());
        auto known = firstList.emplace(codes, list).first;
        EXPECT_EQ(list, known->second) << step;
        EXPECT_EQ(lists.lists[(size_t)list], codes) << step;

        // The codes as the references of a block's one entry.
        std::vector<int> refs = codes;
        struct reasonRefEntry entry = {refs.empty() ? NULL : refs.data(), (int)refs.size(), 1, 2, 1303};
        struct pendingReasonInfo info = {1, &entry, 1, 0, 7, 0, NULL};
        int block = internReasonBlock_(&blocks, &info);
        ASSERT_GE(block, 0) << step;
        EXPECT_EQ(block, firstBlock.emplace(codes, block).first->second) << step;
        const struct pendingReasonInfo *copy = blocks.blocks[(size_t)block];
        ASSERT_EQ(copy->reasonRefs[0].numRefs, (int)codes.size()) << step;
        for (size_t k = 0; k < codes.size(); k++)
            EXPECT_EQ(copy->reasonRefs[0].refs[k], codes[k]) << step;
    }
    EXPECT_EQ(lists.lists.size(), seq.size());
    EXPECT_EQ(blocks.blocks.size(), seq.size());

    // Cleared, the first content is new again.
    clearReasonLists_(&lists);
    clearReasonBlocks_(&blocks);
    EXPECT_EQ(internReasonList_(&lists, seq[1].data(), 3), 0);
    EXPECT_EQ(lists.lists[0], seq[1]);
    clearReasonLists_(&lists);
}
