// The classic reader's pending-reason caches: job ids map to reason lists
// and pending-reason blocks that are held once per distinct content, so a
// query of many jobs with the same reasons keeps a few values, not one per
// job.
#ifndef ZUK_REASONCACHE_H
#define ZUK_REASONCACHE_H

#include <stdint.h>

#include <algorithm>
#include <deque>
#include <map>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "zuk.h"

// Job ids to value numbers. Ids that arrive in ascending order are held as
// runs of consecutive ids with one value, in blocks that grow without
// moving what they hold; any other id, and the removal of an id, goes to an
// overlay that takes precedence (-1 there: removed).
struct jobIdMap_ {
    struct run {
        int64_t first;
        uint32_t count;
        int value;
    };
    std::deque<run> runs;
    std::map<int64_t, int> overlay;
    // The highest id of the runs (the lowest id with none): a listing's
    // next job lies above it, and with no overlay is not held.
    int64_t top = INT64_MIN;
};

// The numbers met last, tried before the hash: records of a listing
// repeat a few reason lists and blocks, often alternating.
struct recentNumbers_ {
    static constexpr int slots = 8;
    int number[slots];
    int used = 0, next = 0;
};

// The slot of a table of recent values of slots entries, used of them
// filled: the next free one, then the oldest in turn (next).
int takeRecentSlot_(int *used, int *next, int slots);

// Reason lists, each distinct list once.
struct reasonLists_ {
    std::vector<std::vector<int>> lists;
    std::unordered_map<std::string, int> byContent;
    struct recentNumbers_ recent;
    int last = -1;   // the number handed out last
};

// Pending-reason blocks, each distinct block once (the library's copies).
// Block i's content words are words[start[i]] up to words[start[i + 1]];
// blocks are found by the hash of those words.
struct reasonBlocks_ {
    std::vector<struct pendingReasonInfo *> blocks;
    std::vector<int> words;
    std::vector<size_t> start;
    std::unordered_multimap<uint64_t, int> byHash;
    struct recentNumbers_ recent;
};

// The value of the id, or -1.
int idMapLookup_(const struct jobIdMap_ *m, int64_t id);
// Gives the id, which is not in the map, a value; removes an id. -1 when
// memory runs out.
int idMapInsert_(struct jobIdMap_ *m, int64_t id, int value);
int idMapRemove_(struct jobIdMap_ *m, int64_t id);

// The classic reader asks for every job of a listing and adds most of
// them, in ascending order: an id above the runs with no overlay is
// answered and added here, without a call.
inline int idMapFind_(const struct jobIdMap_ *m, int64_t id)
{
    if (id > m->top && m->overlay.empty())
        return -1;
    return idMapLookup_(m, id);
}

inline int idMapAdd_(struct jobIdMap_ *m, int64_t id, int value)
{
    if (id > m->top && m->overlay.empty() && !m->runs.empty()) {
        jobIdMap_::run &last = m->runs.back();
        if (id - 1 == m->top && last.value == value && last.count < UINT32_MAX) {
            last.count++;
            m->top = id;
            return 0;
        }
        // Jobs in a row with values that alternate start a run each.
        try {
            m->runs.push_back({id, 1, value});
        } catch (const std::bad_alloc &) {
            return -1;
        }
        m->top = id;
        return 0;
    }
    return idMapInsert_(m, id, value);
}
void idMapClear_(struct jobIdMap_ *m);

// The number of the list of these n codes, made when new; -1 when memory
// runs out. Records in a row mostly repeat their reasons: the list handed
// out last is tried first, without a call.
int findReasonList_(struct reasonLists_ *l, const int *codes, int n);
inline int internReasonList_(struct reasonLists_ *l, const int *codes, int n)
{
    if (l->last >= 0) {
        const std::vector<int> &known = l->lists[(size_t)l->last];
        size_t count = (size_t)(n > 0 ? n : 0);
        if (known.size() == count && std::equal(known.begin(), known.end(), codes))
            return l->last;
    }
    return l->last = findReasonList_(l, codes, n);
}
void clearReasonLists_(struct reasonLists_ *l);

// The number of a library copy of the block, made when new; -1 when
// memory runs out.
int internReasonBlock_(struct reasonBlocks_ *b, const struct pendingReasonInfo *info);
void clearReasonBlocks_(struct reasonBlocks_ *b);

#endif
