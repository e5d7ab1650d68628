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

int idMapFind_(const struct jobIdMap_ *m, int64_t id)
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

int idMapAdd_(struct jobIdMap_ *m, int64_t id, int value)
{
    try {
        auto over = m->overlay.find(id);
        jobIdMap_::run *last = m->runs.empty() ? NULL : &m->runs.back();
        int64_t lastId = last != NULL ? (int64_t)((uint64_t)last->first + last->count - 1) : 0;
        if (over != m->overlay.end())
            over->second = value;
        else if (last != NULL && id <= lastId)
            m->overlay.emplace(id, value);
        else if (last != NULL && id - 1 == lastId && last->value == value && last->count < UINT32_MAX)
            last->count++;
        else
            m->runs.push_back({id, 1, value});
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
}

int internReasonList_(struct reasonLists_ *l, const int *codes, int n)
{
    try {
        std::string key((const char *)codes, sizeof(int) * (size_t)(n > 0 ? n : 0));
        auto hit = l->byContent.find(key);
        if (hit != l->byContent.end())
            return hit->second;
        l->lists.emplace_back(codes, codes + (n > 0 ? n : 0));
        int number = (int)l->lists.size() - 1;
        l->byContent.emplace(std::move(key), number);
        return number;
    } catch (const std::bad_alloc &) {
        return -1;
    }
}

void clearReasonLists_(struct reasonLists_ *l)
{
    std::vector<std::vector<int>>().swap(l->lists);
    std::unordered_map<std::string, int>().swap(l->byContent);
}

// What the block says, as bytes: its counts and words and each entry's.
static std::string blockContent(const struct pendingReasonInfo *info)
{
    int words[5] = {info->reasonRefs != NULL ? info->numReasonRefs : 0, info->pendVal1, info->pendVal2,
                    info->pendVal3, info->pendVal4};
    std::string key((const char *)words, sizeof words);
    for (int i = 0; i < words[0]; i++) {
        const struct reasonRefEntry &e = info->reasonRefs[i];
        int n = e.refs != NULL && e.numRefs > 0 ? e.numRefs : 0;
        int head[5] = {e.numRefs, e.code1, e.code2, e.code3, n};
        key.append((const char *)head, sizeof head);
        key.append((const char *)e.refs, sizeof(int) * (size_t)n);
    }
    return key;
}

int internReasonBlock_(struct reasonBlocks_ *b, const struct pendingReasonInfo *info)
{
    try {
        std::string key = blockContent(info);
        auto hit = b->byContent.find(key);
        if (hit != b->byContent.end())
            return hit->second;
        b->blocks.reserve(b->blocks.size() + 1);
        struct pendingReasonInfo *copy = (struct pendingReasonInfo *)calloc(1, sizeof *copy);
        if (copy == NULL) {
            zo_syslog(LOG_ERR, failedSysMsg_, "zuk_readjobinfo_cond", "calloc");
            return -1;
        }
        if (copyReasonInfo(copy, info) != 0)   // copy is released
            return -1;
        // The text cached in a block belongs to that block alone.
        copy->reasonMsg = NULL;
        b->blocks.push_back(copy);
        int number = (int)b->blocks.size() - 1;
        b->byContent.emplace(std::move(key), number);
        return number;
    } catch (const std::bad_alloc &) {
        return -1;
    }
}

void clearReasonBlocks_(struct reasonBlocks_ *b)
{
    for (struct pendingReasonInfo *info : b->blocks)
        freeReasonInfo(info);
    std::vector<struct pendingReasonInfo *>().swap(b->blocks);
    std::unordered_map<std::string, int>().swap(b->byContent);
}
