// Host-type and host-model lines of the Host section remembered for hosts
// that join later: the slot count per type or model, and whole host
// records under the type or model name. The tables live across reads.
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "zo.h"
#include "zuk.h"

namespace {

// Keeps three process-wide tables behind two functions that choose their work by an action number.
// handlePredefinedPtile stores name and slot-count pairs, one table for types and one for models,
// and hands them out as a C array. predefinedThresholdTypeModel stores copies of host records by
// name, finds them again, merges later settings into them and frees them. Entries stay until a
// clearing action runs (4 for slot counts, 3 for host records), so whatever an earlier read stored
// is still found before that.
constexpr int TYPE_FLAG = 0x200;
constexpr int MODEL_FLAG = 0x400;

struct slotEntry {
    std::string name;
    int slots;
};
std::vector<slotEntry> typeSlots, modelSlots;

struct templateEntry {
    std::string name;
    struct batchHostInfo host;
};
// The tables grow past the 128 types, 1026 models and 1154 templates the
// cluster allows, so that nothing is written past them.
std::vector<templateEntry> templates;

// Without MODEL_FLAG the type table is used, even when TYPE_FLAG is not set; with both flags the
// model table wins.
std::vector<slotEntry> &slotTable(int flags)
{
    return (flags & MODEL_FLAG) ? modelSlots : typeSlots;
}

// ZUK_NO_LIMIT itself is refused, so a stored count is a real number. Action 16 treats a count
// outside this range as a request to erase the entry.
bool validSlots(int n)
{
    return n >= 1 && n <= ZUK_NO_LIMIT - 1;
}

// Recognises the -2 and -3 markers despite float rounding. A real setting within 0.0001 of a
// marker is taken for the marker too.
bool floatEq(float a, float b)
{
    return fabsf(a - b) < 0.0001f;
}

}  // namespace

// The result is the size of the table that flags selects, or 0 when action 2 cannot build its list
// or the action is unknown.
int handlePredefinedPtile(struct predefinedPtile *entry, int action, int flags)
{
    static const char fn[] = "handlePredefinedPtile";
    std::vector<slotEntry> &table = slotTable(flags);
    switch (action) {
    // Appends without looking for the name, so a repeated name gets a second entry; action 16 is
    // the one that replaces.
    case 1:
        if (entry != NULL && entry->name != NULL && validSlots(entry->slots))
            table.push_back({entry->name, entry->slots});
        return (int)table.size();
    case 2: {
        // For this action the caller passes the address of a list pointer, cast to the entry type.
        // The array and each name in it become the caller's to free. When 0 is returned the
        // pointer is left untouched.
        struct predefinedPtile **out = (struct predefinedPtile **)entry;
        if (out == NULL || table.empty())
            return 0;
        struct predefinedPtile *list = (struct predefinedPtile *)calloc(table.size(), sizeof(*list));
        if (list == NULL)
            return 0;
        for (size_t i = 0; i < table.size(); i++) {
            if ((list[i].name = strdup(table[i].name.c_str())) == NULL) {
                for (size_t j = 0; j < i; j++)
                    free(list[j].name);
                free(list);
                return 0;
            }
            list[i].slots = table[i].slots;
        }
        *out = list;
        return (int)table.size();
    }
    case 4:
        // Both flags may be given together to empty both tables.
        if (flags & TYPE_FLAG)
            typeSlots.clear();
        if (flags & MODEL_FLAG)
            modelSlots.clear();
        return (int)table.size();
    case 16:
        if (entry == NULL || entry->name == NULL)
            return (int)table.size();
        for (size_t i = 0; i < table.size(); i++) {
            if (table[i].name != entry->name)
                continue;
            // A valid count replaces the first entry of that name and any other count erases it:
            // with 4 stored, a count of 8 makes it 8 and a count of 0 removes the entry. The loop
            // must end here, since erase shifts the entries that i counts.
            if (validSlots(entry->slots))
                table[i].slots = entry->slots;
            else
                table.erase(table.begin() + (long)i);
            return (int)table.size();
        }
        if (validSlots(entry->slots))
            table.push_back({entry->name, entry->slots});
        return (int)table.size();
    default:
        zo_syslog(LOG_DEBUG, "%s:Bad action(%d), ignored.", fn, action);
        return 0;
    }
}

// The result depends on the action: 2 gives an index or -1, 5 gives the number of records, and 1
// gives 0 even when it ignores an incomplete entry. Only action 2 uses first and second.
int predefinedThresholdTypeModel(struct predefinedTemplate *entry, int action, const char *first,
                                 const char *second)
{
    static const char fn[] = "predefinedThresholdTypeModel";
    switch (action) {
    case 1: {
        if (entry == NULL || entry->name == NULL || entry->host == NULL)
            return 0;
        templateEntry e{entry->name, {}};
        initHostInfo(&e.host);
        if (copyHostInfo(&e.host, entry->host) < 0) {
            zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", fn, "malloc", (int)sizeof(struct batchHostInfo));
            zukerrno = ZUKE_NO_MEM;
            return -1;
        }
        // The vector stores a plain member copy of e, pointers included, and so takes over what
        // copyHostInfo put there. templateEntry has no destructor of its own, which is why action
        // 3 calls freeHostInfo on each record.
        templates.push_back(e);
        return 0;
    }
    case 2:
        if (entry == NULL || (first == NULL && second == NULL))
            return -1;
        // Searches from the newest record back, so of two matching records the later one is
        // returned. Both names are tested in the same pass: position decides, not which argument
        // matched.
        for (size_t i = templates.size(); i-- > 0;) {
            const std::string &n = templates[i].name;
            if ((first != NULL && n == first) || (second != NULL && n == second)) {
                if ((entry->name = strdup(n.c_str())) == NULL || entry->host == NULL ||
                    copyHostInfo(entry->host, &templates[i].host) < 0) {
                    free(entry->name);
                    entry->name = NULL;
                    zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", fn, "malloc", (int)sizeof(struct batchHostInfo));
                    zukerrno = ZUKE_NO_MEM;
                    return -1;
                }
                return (int)i;
            }
        }
        return -1;
    case 3:
        for (templateEntry &t : templates)
            freeHostInfo(&t.host);
        templates.clear();
        return 0;
    case 4: {
        if (entry == NULL || entry->name == NULL || entry->host == NULL)
            return 0;
        struct batchHostInfo *h = entry->host;
        for (templateEntry &t : templates) {
            if (t.name != entry->name)
                continue;
            // -2 marks a setting that the caller left out. With maxJobs -2 and userJobLimit 4, the
            // stored maxJobs stays and userJobLimit becomes 4.
            if (h->maxJobs != -2)
                t.host.maxJobs = h->maxJobs;
            if (h->userJobLimit != -2)
                t.host.userJobLimit = h->userJobLimit;
            if (!floatEq(h->exitRate, -2.0f))
                t.host.exitRate = h->exitRate;
            // Stops at the smaller of the two index counts, as the records may have arrays of
            // different length. Both markers leave the stored threshold alone.
            for (int i = 0; i < h->nIdx && i < t.host.nIdx; i++) {
                if (h->loadSched != NULL && !floatEq(h->loadSched[i], -2.0f) && !floatEq(h->loadSched[i], -3.0f))
                    t.host.loadSched[i] = h->loadSched[i];
                if (h->loadStop != NULL && !floatEq(h->loadStop[i], -2.0f) && !floatEq(h->loadStop[i], -3.0f))
                    t.host.loadStop[i] = h->loadStop[i];
            }
            return 0;
        }
        // No record has this name yet, so the markers must become real defaults before the record
        // is stored. This changes the caller's own host record.
        if (h->maxJobs == -2)
            h->maxJobs = ZUK_NO_LIMIT;
        if (h->userJobLimit == -2)
            h->userJobLimit = ZUK_NO_LIMIT;
        if (floatEq(h->exitRate, -2.0f))
            h->exitRate = 2147483648.0f;
        for (int i = 0; i < h->nIdx; i++) {
            float *arrays[2] = {h->loadSched, h->loadStop};
            for (float *a : arrays) {
                if (a == NULL)
                    continue;
                if (floatEq(a[i], -2.0f))
                    a[i] = 2147483648.0f;
                else if (floatEq(a[i], -3.0f))
                    a[i] = -2147483648.0f;
            }
        }
        predefinedThresholdTypeModel(entry, 1, NULL, NULL);
        return 0;
    }
    case 5:
        return (int)templates.size();
    default:
        zo_syslog(LOG_DEBUG, "%s:Bad action(%d), ignored.", fn, action);
        return -1;
    }
}
