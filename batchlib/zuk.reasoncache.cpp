// Pending-reason caches of the classic reader: a map from job ids to value
// numbers that stores ascending ids as runs, and the tables that hold each
// distinct reason list and pending-reason block once. Lookups and additions
// cost a logarithm of what is held, whatever order the ids come in.
#include "zuk.reasoncache.h"
#include "zuk.util.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <new>

int idMapLookup_(const struct jobIdMap_ *m, int64_t id)
{
    if (!m->overlay.empty()) {
        auto over = m->overlay.find(id);
        if (over != m->overlay.end())
            return over->second;
    }
    if (m->runs.empty())
        return -1;
    // Ids mostly come in ascending order: at or past the last run's start.
    const jobIdMap_::run &last = m->runs.back();
    if (id >= last.first)
        return (uint64_t)id - (uint64_t)last.first < last.count ? last.value : -1;
    auto after = std::upper_bound(m->runs.begin(), m->runs.end(), id,
                                  [](int64_t v, const jobIdMap_::run &r) { return v < r.first; });
    if (after == m->runs.begin())
        return -1;
    --after;
    return (uint64_t)id - (uint64_t)after->first < after->count ? after->value : -1;
}

int idMapInsert_(struct jobIdMap_ *m, int64_t id, int value)
{
    try {
        // Above every run with no overlay: the next run, or the last one longer.
        if (id > m->top && m->overlay.empty()) {
            jobIdMap_::run *last = m->runs.empty() ? NULL : &m->runs.back();
            if (last != NULL && id - 1 == m->top && last->value == value && last->count < UINT32_MAX)
                last->count++;
            else
                m->runs.push_back({id, 1, value});
            m->top = id;
            return 0;
        }
        auto over = m->overlay.find(id);
        jobIdMap_::run *last = m->runs.empty() ? NULL : &m->runs.back();
        int64_t lastId = last != NULL ? (int64_t)((uint64_t)last->first + last->count - 1) : 0;
        if (over != m->overlay.end()) {
            over->second = value;
        } else if (last != NULL && id <= lastId) {
            m->overlay.emplace(id, value);
        } else if (last != NULL && id - 1 == lastId && last->value == value && last->count < UINT32_MAX) {
            last->count++;
            m->top = id;
        } else {
            m->runs.push_back({id, 1, value});
            m->top = id;
        }
        return 0;
    } catch (const std::bad_alloc &) {
        return -1;
    }
}

int idMapRemove_(struct jobIdMap_ *m, int64_t id)
{
    try {
        m->overlay[id] = -1;
        return 0;
    } catch (const std::bad_alloc &) {
        return -1;
    }
}

void idMapClear_(struct jobIdMap_ *m)
{
    std::deque<jobIdMap_::run>().swap(m->runs);
    m->overlay.clear();
    m->top = INT64_MIN;
}

int takeRecentSlot_(int *used, int *next, int slots)
{
    if (*used < slots)
        return (*used)++;
    int at = *next;
    *next = (*next + 1) % slots;
    return at;
}

static void keepRecent_(struct recentNumbers_ *r, int number)
{
    r->number[takeRecentSlot_(&r->used, &r->next, recentNumbers_::slots)] = number;
}

int findReasonList_(struct reasonLists_ *l, const int *codes, int n)
{
    size_t count = (size_t)(n > 0 ? n : 0);
    for (int i = 0; i < l->recent.used; i++) {
        const std::vector<int> &known = l->lists[(size_t)l->recent.number[i]];
        if (known.size() == count && (count == 0 || memcmp(known.data(), codes, sizeof(int) * count) == 0))
            return l->recent.number[i];
    }
    try {
        std::string key((const char *)codes, sizeof(int) * count);
        auto hit = l->byContent.find(key);
        if (hit != l->byContent.end()) {
            keepRecent_(&l->recent, hit->second);
            return hit->second;
        }
        l->lists.emplace_back(codes, codes + count);
        int number = (int)l->lists.size() - 1;
        l->byContent.emplace(std::move(key), number);
        keepRecent_(&l->recent, number);
        return number;
    } catch (const std::bad_alloc &) {
        return -1;
    }
}

void clearReasonLists_(struct reasonLists_ *l)
{
    std::vector<std::vector<int>>().swap(l->lists);
    std::unordered_map<std::string, int>().swap(l->byContent);
    l->recent.used = l->recent.next = 0;
    l->last = -1;
}

// The words that say what a block holds: its count and values, then each
// entry's head and references. Two blocks are alike when their words are.
// The walk stops at the first word visit refuses.
template <typename Visit>
static bool visitBlockWords(const struct pendingReasonInfo *info, Visit visit)
{
    int n = info->reasonRefs != NULL ? info->numReasonRefs : 0;
    if (!visit(n) || !visit(info->pendVal1) || !visit(info->pendVal2) || !visit(info->pendVal3)
        || !visit(info->pendVal4))
        return false;
    for (int i = 0; i < n; i++) {
        const struct reasonRefEntry &e = info->reasonRefs[i];
        int refs = e.refs != NULL && e.numRefs > 0 ? e.numRefs : 0;
        if (!visit(e.numRefs) || !visit(e.code1) || !visit(e.code2) || !visit(e.code3) || !visit(refs))
            return false;
        for (int k = 0; k < refs; k++)
            if (!visit(e.refs[k]))
                return false;
    }
    return true;
}

// Every job of a pending listing is looked up here: the block is hashed
// and compared where it lies, with no key built for it.
static bool blockIs_(const struct reasonBlocks_ *b, int number, const struct pendingReasonInfo *info)
{
    const int *at = b->words.data() + b->start[(size_t)number];
    const int *end = b->words.data() + b->start[(size_t)number + 1];
    bool alike = visitBlockWords(info, [&at, end](int w) { return at < end && *at++ == w; });
    return alike && at == end;
}

// A block met lately is not hashed: the search past the recent numbers
// keeps its own call.
// noinline: one of seven functions of the listing kept out of line (what
// that buys: cutForceRunMark_, zuk.jobconv.cpp).
__attribute__((noinline)) static int addReasonBlock_(struct reasonBlocks_ *b, const struct pendingReasonInfo *info)
{
    size_t had = b->words.size();
    try {
        uint64_t hash = 14695981039346656037ULL;
        visitBlockWords(info, [&hash](int w) {
            hash = (hash ^ (uint32_t)w) * 1099511628211ULL;
            return true;
        });
        auto same = b->byHash.equal_range(hash);
        for (auto it = same.first; it != same.second; ++it) {
            if (blockIs_(b, it->second, info)) {
                keepRecent_(&b->recent, it->second);
                return it->second;
            }
        }
        if (b->start.empty())
            b->start.push_back(0);
        b->blocks.reserve(b->blocks.size() + 1);
        b->start.reserve(b->start.size() + 1);
        visitBlockWords(info, [b](int w) {
            b->words.push_back(w);
            return true;
        });
        int number = (int)b->blocks.size();
        auto entry = b->byHash.emplace(hash, number);
        struct pendingReasonInfo *copy = (struct pendingReasonInfo *)calloc(1, sizeof *copy);
        if (copy == NULL)
            zo_syslog(LOG_ERR, failedSysMsg_, "zuk_readjobinfo_cond", "calloc");
        if (copy == NULL || copyReasonInfo(copy, info) != 0) {   // copy is released
            b->byHash.erase(entry);
            b->words.resize(had);
            return -1;
        }
        // The text cached in a block belongs to that block alone.
        copy->reasonMsg = NULL;
        b->blocks.push_back(copy);
        b->start.push_back(b->words.size());
        keepRecent_(&b->recent, number);
        return number;
    } catch (const std::bad_alloc &) {
        b->words.resize(had);
        return -1;
    }
}

int internReasonBlock_(struct reasonBlocks_ *b, const struct pendingReasonInfo *info)
{
    for (int i = 0; i < b->recent.used; i++)
        if (blockIs_(b, b->recent.number[i], info))
            return b->recent.number[i];
    return addReasonBlock_(b, info);
}

void clearReasonBlocks_(struct reasonBlocks_ *b)
{
    for (struct pendingReasonInfo *info : b->blocks)
        freeReasonInfo(info);
    std::vector<struct pendingReasonInfo *>().swap(b->blocks);
    std::vector<int>().swap(b->words);
    std::vector<size_t>().swap(b->start);
    std::unordered_multimap<uint64_t, int>().swap(b->byHash);
    b->recent.used = b->recent.next = 0;
}
