// The hosts file reader: the section loop over Host, HostGroup,
// ComputeUnit and HostPartition sections, the working host table with its
// index by short name, the Host section itself, the default host and its
// limits, and the result record built from the working tables.
#include <ctype.h>
#include <errno.h>
#include <limits.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <cmath>
#include <new>

#include <string>
#include <algorithm>
#include <vector>

#include "lib.conf.h"
#include "lib.host.h"
#include "lib.table.h"
#include "lib.words.h"
#include "zo.h"
#include "zuk.conf.h"
#include "zuk.h"

// Reads a hosts file into one result record, hConf, that stays valid until the next read.
// zuk_readhost resets the state of the earlier read, then hands each section to its reader; a Host
// line passes through resolveNames, readColumns and chooseTargets, and addHost stores a deep copy
// per target in the working table. buildHostResult then copies the working records flat into
// hConf, so both sides share the same strings. The next read relies on this: handleHostMem frees
// the strings through hConf first and drops the working tables without touching them. All of this
// state is global, so two reads must not overlap.
struct HostConf *hConf;
// Pointers to records inside the host blocks; the first numofhosts are filled and hostsize is the
// room. The array moves when it grows, but the records do not, so a record pointer outlives a
// growth.
struct batchHostInfo **hosts;
int numofhosts;
int hostsize;
// Bracketed HOST_NAME values of the current read, each followed by a blank. NULL until the first
// one is met; convertHostPatterns consumes and frees it.
char *batch_hosts_pattern;
// The expression made from batch_hosts_pattern, or NULL when there was none or it could not be
// converted. It is owned here and freed by freeHConf and before each new conversion.
char *re_hosts_pattern;

namespace {

const char readFn[] = "zuk_readhost";
// A power of two, so a float holds it exactly and the test r >= NO_THRESHOLD in readColumns is
// reliable. It marks a float limit as not set.
constexpr float NO_THRESHOLD = 2147483648.0f;
constexpr int HOST_TABLE_SLOTS = 43;
constexpr int JOBVM_TABLE_SLOTS = 1000;

// Limits of the default host line, kept apart from defaultHost. isSet covers userJobLimit alone:
// the exit rate is handed out without looking at it.
struct defHostLimits {
    int isSet;
    int userJobLimit;
    float maxJobExitRate;
} zuk_defHostLimits = {0, ZUK_NO_LIMIT, NO_THRESHOLD};

// Owned copy of the default line's record, or NULL while no default is known. It is set, read and
// cleared through assignHostDefaultValue.
struct batchHostInfo *defaultHost;

// Names in one open-addressed array (at most three quarters full, kept from
// one read to the next) of their hash and the place of their entry in one
// text of entries: a pair of table positions, then the key. A lookup thus
// touches one small slot and one entry instead of a node per name, the
// slots of a large cluster stay few enough cache lines for the random
// lookups of a read, and the whole table goes back in a few releases. Two
// tables of this kind serve the reader:
// - the working hosts by lower-case short name: the first and last table
//   position of each name, and per position (hostNext) the next one of the
//   same name, so that a lookup under equalHost_ compares only the hosts
//   that share the short name, in table order;
// - the HOST_NAME values a Host section accepted, as written, for its
//   check of names given twice.
struct nameSlot {
    // Kept in full so that growNames can place a slot without reading its key again, and so that
    // findName compares text only when the hashes agree.
    uint32_t hash;
    // An offset rather than a pointer, because text may move when it grows. The entry at offset 0
    // is stored as 1, which keeps 0 for a free slot.
    uint32_t at;  // 0: a free slot, else 1 + the offset of the entry in text
};
struct nameTable {
    bool folded;  // keys are lower-case short names, else names as written
    std::vector<nameSlot> slots;  // empty or a power of two long
    // Names entered. enterName grows the slots before this passes three quarters of them, which is
    // what lets the probe loop in findName end.
    size_t count;
    // With four-byte integers the key "hosta" takes 4 + 4 + 5 + 1 = 14 bytes, so an entry after it
    // starts at offset 14. Entries are therefore not aligned, and positions are read and written
    // with memcpy.
    std::string text;  // per name: first and last position, key, '\0'
};
constexpr nameSlot FREE_SLOT = {0, 0};
// Must be a power of two, since the hash is reduced with a mask. 64 slots hold 48 names; the 49th
// doubles them to 128.
constexpr size_t FIRST_NAME_SLOTS = 64;
constexpr uint32_t FNV_OFFSET = 2166136261u;
constexpr uint32_t FNV_PRIME = 16777619u;
// Where in an entry its first and last position lie, and its key.
constexpr size_t FIRST_POS = 0;
constexpr size_t LAST_POS = sizeof(int);
constexpr size_t ENTRY_KEY = 2 * sizeof(int);
nameTable hostIndex = {true, {}, 0, {}};
nameTable sectionNames = {false, {}, 0, {}};
// Indexed by table position; -1 ends a chain. Its length follows the number of hosts indexed, and
// it must be cleared together with hostIndex.
std::vector<int> hostNext;

// Stops at the first dot or the end: "node1.site" gives 5, and so does "node1". Both therefore
// have the same key in a folded table.
size_t shortLen(const char *name)
{
    size_t n = 0;
    while (name[n] != '\0' && name[n] != '.')
        n++;
    return n;
}

// The length of the key of name in t.
size_t keyLen(const nameTable &t, const char *name)
{
    return t.folded ? shortLen(name) : strlen(name);
}

char keyChar(const nameTable &t, char c)
{
    // The cast to unsigned char is needed because tolower is undefined for a negative char other
    // than EOF.
    return t.folded ? (char)tolower((unsigned char)c) : c;
}

// 32-bit FNV-1a over the folded characters; the multiplication wraps around by design. Hashing
// after folding is what makes names that differ in case or domain land on the same slot.
uint32_t keyHash(const nameTable &t, const char *name, size_t len)
{
    uint32_t h = FNV_OFFSET;
    for (size_t i = 0; i < len; i++)
        h = (h ^ (uint32_t)(unsigned char)keyChar(t, name[i])) * FNV_PRIME;
    return h;
}

// The position at field (FIRST_POS or LAST_POS) of the entry of slot c.
int slotPos(const nameTable &t, const nameSlot &c, size_t field)
{
    int pos;
    // c.at must not be 0 here: a free slot has no entry, and the subtraction would wrap.
    memcpy(&pos, t.text.data() + (c.at - 1) + field, sizeof(pos));
    return pos;
}

void setSlotPos(nameTable &t, const nameSlot &c, size_t field, int pos)
{
    memcpy(&t.text[(c.at - 1) + field], &pos, sizeof(pos));
}

bool slotKeyIs(const nameTable &t, const nameSlot &c, const char *name, size_t len)
{
    // The stored key may be shorter than len. The loop then stops at its '\0', since no character
    // of name before len is '\0', so nothing past the entry is read. The last test refuses a
    // stored key that is longer.
    const char *k = t.text.data() + (c.at - 1) + ENTRY_KEY;
    for (size_t i = 0; i < len; i++)
        if (k[i] != keyChar(t, name[i]))
            return false;
    return k[len] == '\0';
}

// The slot of the key of name, or the free slot where it goes.
nameSlot *findName(nameTable &t, const char *name, size_t len, uint32_t hash)
{
    // Without slots the mask below would wrap to all ones, so lookups in a table never filled end
    // here. Callers have to handle NULL as well as a free slot.
    if (t.slots.empty())
        return NULL;
    size_t mask = t.slots.size() - 1;
    // Linear probing that wraps at the end of the array. It ends because at least a quarter of the
    // slots are free; entries are not removed one by one, so no probe chain gets a hole.
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        nameSlot &c = t.slots[i];
        if (c.at == 0 || (c.hash == hash && slotKeyIs(t, c, name, len)))
            return &c;
    }
}

// Doubles the slots; throws when memory ran out, the table then as it was.
void growNames(nameTable &t)
{
    // The new array is built aside and swapped in at the end, so a failed allocation leaves t
    // untouched.
    std::vector<nameSlot> grown(t.slots.empty() ? FIRST_NAME_SLOTS : t.slots.size() * 2, FREE_SLOT);
    size_t mask = grown.size() - 1;
    for (const nameSlot &c : t.slots) {
        if (c.at == 0)
            continue;
        // The keys are known to differ, so a free slot is all that is looked for and no text is
        // compared.
        size_t i = c.hash & mask;
        while (grown[i].at != 0)
            i = (i + 1) & mask;
        grown[i] = c;
    }
    t.slots.swap(grown);
}

// The slot of the key of name, entered with the position pos when it was
// not there (*isNew then true); throws when memory ran out, the table then
// as it was.
nameSlot *enterName(nameTable &t, const char *name, int pos, bool *isNew)
{
    size_t len = keyLen(t, name);
    uint32_t hash = keyHash(t, name, len);
    // Growth has to come before findName: it would invalidate the slot pointer, and it ensures
    // that findName has slots to search. With 64 slots, count 47 gives 192 > 192, false; count 48
    // gives 196 > 192 and grows.
    if ((t.count + 1) * 4 > t.slots.size() * 3)
        growNames(t);
    nameSlot *c = findName(t, name, len, hash);
    *isNew = c->at == 0;
    // A known name keeps its entry unchanged; pos is not recorded. enterPosition links the new
    // position itself.
    if (!*isNew)
        return c;
    size_t at = t.text.size();
    size_t end = at + ENTRY_KEY + len + 1;
    // The offset plus one has to fit the 32-bit field of the slot, so a text that would reach that
    // limit counts as out of memory.
    if (end >= UINT32_MAX)
        throw std::bad_alloc();
    // Reserving the whole entry first means the appends below cannot fail halfway. The slot is
    // filled and counted last, so a throw leaves no slot that points at a partial entry.
    t.text.reserve(end);
    // First and last position start out the same; enterPosition moves the last one when the name
    // comes again.
    t.text.append((const char *)&pos, sizeof(pos));
    t.text.append((const char *)&pos, sizeof(pos));
    for (size_t i = 0; i < len; i++)
        t.text += keyChar(t, name[i]);
    t.text += '\0';
    *c = {hash, (uint32_t)at + 1};
    t.count++;
    return c;
}

// Empties t, keeping its room.
void clearNames(nameTable &t)
{
    // Slots and text must be emptied together, because a slot left behind would point into text
    // that is gone.
    std::fill(t.slots.begin(), t.slots.end(), FREE_SLOT);
    t.count = 0;
    t.text.clear();
}

// The working host records of a read come from blocks that only grow, so
// that the records lie side by side in table order and go back in a few
// releases at the end of the read instead of one per host. Most reads are
// of the file read before: a read that needed more than one block leaves
// the size of one that holds them all to the next, and a read that filled
// at least half of its only block leaves that block itself, so that a
// large table is neither given back nor sought again between two reads.
constexpr int FIRST_HOST_BLOCK = 64;
// Blocks are linked from the newest to the oldest. recs is never reallocated, since hosts points
// into it; a full block gets a new one beside it instead.
struct hostBlock {
    struct hostBlock *prev;
    int used, cap;
    struct batchHostInfo *recs;
};
struct hostBlock *lastHostBlock;
// The one block carried over between reads, with used set back to 0. While it is set it is not on
// the lastHostBlock chain.
struct hostBlock *keptHostBlock;
int nextHostBlockCap = FIRST_HOST_BLOCK;

void freeHostBlock(struct hostBlock *b)
{
    if (b != NULL)
        free(b->recs);
    free(b);
}

// The record is raw memory, fresh or left from an earlier read, and has to be initialised before
// use. NULL means no memory, with the chain as it was.
struct batchHostInfo *takeWorkHost(void)
{
    struct hostBlock *b = lastHostBlock;
    if (b == NULL && keptHostBlock != NULL) {
        lastHostBlock = b = keptHostBlock;
        keptHostBlock = NULL;
    }
    if (b == NULL || b->used == b->cap) {
        // Capacity doubles from block to block, 64, 128, 256 and so on, until doubling would
        // overflow an int; from then on it stays the same.
        int cap = b == NULL ? nextHostBlockCap : (b->cap < INT_MAX / 2 ? b->cap * 2 : b->cap);
        struct hostBlock *fresh = (struct hostBlock *)malloc(sizeof(*fresh));
        struct batchHostInfo *recs = (struct batchHostInfo *)malloc((size_t)cap * sizeof(*recs));
        if (fresh == NULL || recs == NULL) {
            // Either allocation may have succeeded alone; free accepts NULL for the other.
            free(fresh);
            free(recs);
            return NULL;
        }
        *fresh = {b, 0, cap, recs};
        lastHostBlock = b = fresh;
    }
    return &b->recs[b->used++];
}

// Gives back the record last taken.
void returnWorkHost(struct batchHostInfo *host)
{
    // A record that is not the newest one is left alone, since taking it back would leave a gap.
    // addHost meets this condition because it returns a record before it takes another.
    if (lastHostBlock != NULL && lastHostBlock->used > 0 && host == &lastHostBlock->recs[lastHostBlock->used - 1])
        lastHostBlock->used--;
}

// Gives back the records' memory but not the strings they own; freeWorkHost frees those first when
// they are still its own. After this call each pointer in hosts is stale.
void releaseWorkHosts(void)
{
    struct hostBlock *b = lastHostBlock;
    lastHostBlock = NULL;
    // With a capacity of 64, a read of 32 hosts keeps the block. One of 31 frees it and asks for
    // 31 + 64 = 95 next time, and blocks of 64 and 36 used records lead to 164.
    if (b != NULL && b->prev == NULL && b->used > 0 && b->used >= b->cap / 2) {
        b->used = 0;
        keptHostBlock = b;
        return;
    }
    // A kept block that was not taken since the last release goes back too, so a read without
    // hosts does not hold on to it.
    freeHostBlock(keptHostBlock);
    keptHostBlock = NULL;
    int64_t total = 0;
    while (b != NULL) {
        struct hostBlock *prev = b->prev;
        total += b->used;
        freeHostBlock(b);
        b = prev;
    }
    // a little room over the last count for the hosts added after a read
    total += FIRST_HOST_BLOCK;
    nextHostBlockCap = total < INT_MAX / 2 ? (int)total : INT_MAX / 2;
}

// The two extra bytes are the blank and the '\0': "h[1-3]" as the first pattern needs 6 + 2 = 8.
// When memory runs out the new pattern is dropped and the earlier ones stay.
void appendPattern(const char *pattern)
{
    size_t old = batch_hosts_pattern != NULL ? strlen(batch_hosts_pattern) : 0;
    size_t add = strlen(pattern);
    char *grown = (char *)realloc(batch_hosts_pattern, old + add + 2);
    if (grown == NULL)
        return;
    memcpy(grown + old, pattern, add);
    grown[old + add] = ' ';
    grown[old + add + 1] = '\0';
    batch_hosts_pattern = grown;
}

}  // namespace

// Overwrites the pointers without freeing them, so a record that owns memory has to go through
// freeHostInfo first. Afterwards the pointers are NULL and freeHostInfo may be called at once.
void initHostInfo(struct batchHostInfo *host)
{
    if (host == NULL)
        return;
    memset(host, 0, sizeof(*host));
    host->spareInt1 = ZUK_NO_LIMIT;
    host->cpuFactor = NO_THRESHOLD;
    host->userJobLimit = ZUK_NO_LIMIT;
    host->maxJobs = ZUK_NO_LIMIT;
    host->spareInt4 = host->spareInt5 = host->spareInt6 = host->spareInt7 = ZUK_NO_LIMIT;
    host->mig = ZUK_NO_LIMIT;
    host->attr = ZUK_NO_LIMIT;
    host->chkpnt = ZUK_NO_LIMIT;
    host->exitRate = NO_THRESHOLD;
}

// Frees what the record owns, not the record. The pointers are cleared, so a second call does
// nothing; borrowed pointers, such as a host name from the cluster, must be set to NULL before the
// call.
void freeHostInfo(struct batchHostInfo *host)
{
    if (host == NULL)
        return;
    free(host->host);
    free(host->loadSched);
    free(host->loadStop);
    free(host->windows);
    free(host->spareText);
    for (int i = 0; host->networks != NULL && i < host->numNetworks; i++)
        freeNetworkInfoEnt(&host->networks[i]);
    free(host->networks);
    free(host->affinity);
    host->host = host->spareText = host->windows = host->affinity = NULL;
    host->loadSched = host->loadStop = NULL;
    host->networks = NULL;
    host->numNetworks = 0;
}

// Makes a deep copy of name, thresholds, windows and affinity. dst is overwritten without being
// freed, so it must own nothing. On failure it returns -1 and dst owns nothing again.
int copyHostInfo(struct batchHostInfo *dst, const struct batchHostInfo *src)
{
    static const char fn[] = "copyHostInfo";
    *dst = *src;
    // The assignment above left the source's pointers in dst. They are cleared before the first
    // allocation so that the freeHostInfo on failure cannot free memory of src.
    dst->host = NULL;
    dst->loadSched = dst->loadStop = NULL;
    dst->windows = dst->affinity = NULL;
    // The network list and the spare text stay with the source.
    dst->spareText = NULL;
    dst->networks = NULL;
    dst->numNetworks = 0;
    const char *name = src->host != NULL ? src->host : "";
    if ((dst->host = strdup(name)) == NULL) {
        confNoMemory_(fn, "malloc", strlen(name) + 1);
        return -1;
    }
    bool failed = false;
    if (src->nIdx > 0) {
        // nIdx is the length of both threshold arrays. With 0 they stay NULL; with a source array
        // missing, each of its values becomes NO_THRESHOLD.
        size_t bytes = (size_t)src->nIdx * sizeof(float);
        dst->loadSched = (float *)malloc(bytes);
        dst->loadStop = (float *)malloc(bytes);
        failed = dst->loadSched == NULL || dst->loadStop == NULL;
        if (!failed) {
            for (int i = 0; i < src->nIdx; i++) {
                dst->loadSched[i] = src->loadSched != NULL ? src->loadSched[i] : NO_THRESHOLD;
                dst->loadStop[i] = src->loadStop != NULL ? src->loadStop[i] : NO_THRESHOLD;
            }
        }
    }
    if (!failed && src->windows != NULL)
        failed = (dst->windows = strdup(src->windows)) == NULL;
    if (!failed && src->affinity != NULL)
        failed = (dst->affinity = strdup(src->affinity)) == NULL;
    if (failed) {
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", fn, "malloc");
        zukerrno = ZUKE_NO_MEM;
        freeHostInfo(dst);
        return -1;
    }
    return 0;
}

// Looks up the short name, then lets equalHost_ decide among the hosts that share it, the lowest
// table position winning. The pointer leads into the working table and is stale after
// freeWorkHost.
struct batchHostInfo *getHostData(const char *name)
{
    if (name == NULL)
        return NULL;
    size_t len = shortLen(name);
    const nameSlot *c = findName(hostIndex, name, len, keyHash(hostIndex, name, len));
    if (c == NULL || c->at == 0)
        return NULL;
    // pos is checked against numofhosts as well as hostNext, because addHost indexes a host before
    // it counts it in the table.
    for (int pos = slotPos(hostIndex, *c, FIRST_POS); pos >= 0 && pos < (int)hostNext.size(); pos = hostNext[(size_t)pos])
        if (pos < numofhosts && hosts[pos]->host != NULL && equalHost_(hosts[pos]->host, name))
            return hosts[pos];
    return NULL;
}

int isHostName(const char *name)
{
    if (getHostData(name) != NULL)
        return 1;
    zo_syslog(LOG_DEBUG3, "isHostName: <%s> is not a zukelto server host name", name != NULL ? name : "");
    return 0;
}

namespace {

// Enters name at table position pos (the next free one) into t, after the
// positions of the same key along next; false when memory ran out, t and
// next then as they were.
bool enterPosition(nameTable &t, std::vector<int> &next, const char *name, int pos)
{
    try {
        // Brings next to exactly pos elements, so that the -1 pushed below lands at index pos and
        // ends the chain.
        next.resize((size_t)pos);
        next.push_back(-1);
        bool isNew;
        nameSlot *c = enterName(t, name, pos, &isNew);
        if (!isNew) {
            // Appends at the tail in constant time: when positions 3 and 7 share a key, next[3]
            // becomes 7, the last position becomes 7 and next[7] stays -1.
            next[(size_t)slotPos(t, *c, LAST_POS)] = pos;
            setSlotPos(t, *c, LAST_POS, pos);
        }
        return true;
    } catch (...) {
        next.resize((size_t)pos);
        return false;
    }
}

}  // namespace

// Enters the host at table position pos (the next free one) into the
// index; false when memory ran out, the index then as it was.
static bool indexHost(const char *name, int pos)
{
    return enterPosition(hostIndex, hostNext, name, pos);
}

// Stores a deep copy of host under its own name, or the cluster host's name when it has none.
// Returns 1 when the host is in the table afterwards, including an existing entry kept because
// override is 0, and 0 for a NULL host or a failure. The caller keeps ownership of host.
int addHost(struct batchHostInfo *host, struct hostInfo *clusterHost, int override)
{
    static const char fn[] = "addHost";
    if (host == NULL)
        return 0;
    if (numofhosts >= hostsize || hosts == NULL) {
        // Room grows 5, 10, 20 and so on. hosts can be NULL while hostsize is still positive,
        // because freeWorkHost does not reset hostsize; the array is then allocated anew.
        int want = hostsize <= 0 ? 5 : hostsize * 2;
        if (hosts == NULL)
            want = want < 5 ? 5 : want;
        size_t bytes = (size_t)want * sizeof(*hosts);
        struct batchHostInfo **grown = (struct batchHostInfo **)realloc(hosts, bytes);
        if (grown == NULL) {
            zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", fn, "realloc", (int)bytes);
            zukerrno = ZUKE_NO_MEM;
            // the record stays the caller's, who releases it
            return 0;
        }
        hosts = grown;
        hostsize = want;
    }
    bool vnode = clusterHost != NULL && isVNode(clusterHost) != 0;
    const char *key = host->host == NULL && clusterHost != NULL ? clusterHost->hostName : host->host;
    struct batchHostInfo *entry = getHostData(key);
    bool fresh = entry == NULL;
    if (!fresh) {
        // The flag is set on an existing entry even when the rest of it is kept.
        if (vnode)
            entry->attr |= BHOST_ATTR_VNODE;
        if (!override)
            return 1;
        // The record is refilled in place, so its position in hosts and in the index stays valid
        // and need not be entered again.
        freeHostInfo(entry);
    } else if ((entry = takeWorkHost()) == NULL) {
        confNoMemory_(fn, "malloc", sizeof(*entry));
        return 0;
    }
    initHostInfo(entry);
    if (copyHostInfo(entry, host) < 0) {
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", fn, "copyHostInfo");
        if (fresh)
            returnWorkHost(entry);
        // A reused entry stays in its slot, emptied and named again so that
        // the table keeps no record without a name.
        else
            entry->host = strdup(key != NULL ? key : "");
        return 0;
    }
    // Comes after the copy, which overwrote both fields. A maxJobs from the configuration line is
    // thus replaced by -1 for such a host.
    if (vnode) {
        entry->attr |= BHOST_ATTR_VNODE;
        entry->maxJobs = -1;
    }
    if (!fresh)
        return 1;
    // The index entry is made before the host is counted, at the position the host is about to
    // take. If it fails, strings and record are given back and the table looks as if the host had
    // not come.
    if (!indexHost(entry->host, numofhosts)) {
        confNoMemory_(fn, "malloc", sizeof(int));
        freeHostInfo(entry);
        returnWorkHost(entry);
        return 0;
    }
    // The host index answers every host-name lookup, so the temporary
    // host-name table is left as it is.
    hosts[numofhosts++] = entry;
    return 1;
}

// Mode 1 replaces the stored default with a copy of host, or clears it when host is NULL. Any
// other mode copies the default into host, whose own pointers are overwritten unfreed, and returns
// -1 when there is no default.
int assignHostDefaultValue(struct batchHostInfo *host, int mode)
{
    if (mode == 1) {
        if (defaultHost == NULL) {
            if ((defaultHost = (struct batchHostInfo *)malloc(sizeof(*defaultHost))) == NULL) {
                confNoMemory_("addHost", "malloc", sizeof(*defaultHost));
                return -1;
            }
        } else {
            freeHostInfo(defaultHost);
        }
        if (host == NULL) {
            free(defaultHost);
            defaultHost = NULL;
            return 0;
        }
        initHostInfo(defaultHost);
        if (copyHostInfo(defaultHost, host) < 0) {
            zo_syslog(LOG_ERR, "%s: %s() failed, %m.", "assignHostDefaultValue", "copyHostInfo");
            // copyHostInfo has already released what it allocated, so just the record itself is
            // left to free.
            free(defaultHost);
            defaultHost = NULL;
            return -1;
        }
        return 0;
    }
    if (defaultHost == NULL)
        return -1;
    if (host == NULL)
        return 0;
    if (copyHostInfo(host, defaultHost) < 0) {
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", "assignHostDefaultValue", "copyHostInfo");
        // A failed copy also drops the stored default, so later calls in this mode return -1 until
        // a new one is set.
        freeHostInfo(defaultHost);
        free(defaultHost);
        defaultHost = NULL;
        return -1;
    }
    return 0;
}

void initDefHostLimits(void)
{
    zuk_defHostLimits = {0, ZUK_NO_LIMIT, NO_THRESHOLD};
}

void setUJLtoDefHost(int limit)
{
    zuk_defHostLimits.isSet = 1;
    zuk_defHostLimits.userJobLimit = limit;
}

void setMaxJERtoDefHost(float rate)
{
    zuk_defHostLimits.maxJobExitRate = rate;
}

int getUJLfromDefHost(void)
{
    // Without a default line the answer is -1, not ZUK_NO_LIMIT, so the caller can tell the two
    // apart.
    return zuk_defHostLimits.isSet == 1 ? zuk_defHostLimits.userJobLimit : -1;
}

float getMaxJERfromDefHost(void)
{
    return zuk_defHostLimits.maxJobExitRate;
}

int defHostIsSet(void)
{
    return zuk_defHostLimits.isSet;
}

namespace {

// Offsets of the columns behind the load-index rows of the key list. The order must match
// hostColumns, since both are indexed by the same value.
enum hostColumn { HC_NAME, HC_MXJ, HC_RUN_WINDOW, HC_MIG, HC_CHKPNT, HC_JLU, HC_EXIT_RATE, HC_DISPATCH_WINDOW,
                  HC_AFFINITY, HC_COUNT };
const char *const hostColumns[HC_COUNT] = {"HOST_NAME", "MXJ",        "RUN_WINDOW",      "MIG",     "CHKPNT",
                                           "JL/U",      "EXIT_RATE", "DISPATCH_WINDOW", "AFFINITY"};
// Separate bits, because the names on one line may set both; later code tests the two together.
constexpr int TYPE_FLAG = 0x200;
constexpr int MODEL_FLAG = 0x400;
constexpr int MIG_LIMIT = 35791394;

// Set by do_Hosts when the cluster has a host that isVNode accepts, and cleared by the first
// checked line that reaches the server loop in chooseTargets.
bool needToAddVNode;

bool keyGiven(const struct keymap &k)
{
    // A position of -1 means the keyword line did not name the column, so its value is not looked
    // at.
    return k.position >= 0 && k.value != NULL && k.value[0] != '\0';
}

// A slot-type integer 0 to 2147483646; false when refused.
bool slotValue(const char *v, int *out)
{
    int n = my_atoi(v, ZUK_NO_LIMIT, -1);
    if (n == ZO_ATOI_MARKER)
        return false;
    *out = n;
    return true;
}

// One host to enter. name is borrowed from the line's names or from the cluster, so a target is
// valid only while its line is being read.
struct target {
    struct hostInfo *cluster;
    const char *name;
    // Passed on to addHost: false leaves an entry that is already there as it is.
    bool override;
};

// State of one section, built once by do_Hosts and passed to each line. It borrows the key list,
// which must not be resized while the section is read.
struct lineState {
    struct condConf *conf;
    const char *fname;
    int *lineNum;
    struct zoInfo *info;
    int options;
    struct keymap *keys;  // load-index rows, then the columns
    int nIdx;
    // chooseTargets fills this for lines that name hosts, and type or model lines pass over the
    // hosts found in it, so a more specific line wins whichever comes first.
    hTab configured;      // hosts entered by explicit lines, when checked
    // One line's names and targets, emptied for each line but keeping
    // their room, so that a section of many hosts allocates them once.
    std::vector<std::string> written, names;
    std::vector<struct hostInfo *> servers;
    std::vector<target> targets;
    bool clusterIndexed;  // clusterIndex holds the cluster's hosts
};

// Enters name among the HOST_NAME values the section accepted; false when
// it was given before. When memory runs out the name counts as new, so
// that the line is kept as it would be without the check.
bool firstMention(const char *name)
{
    bool isNew = true;
    try {
        // The position 0 is a filler: this table is used for its keys alone.
        enterName(sectionNames, name, 0, &isNew);
    } catch (...) {
        isNew = true;
    }
    return isNew;
}

// The names the section accepted as a table of the same keys, for the
// job-VM hosts' check; false when memory ran out.
bool sectionNameTable(hTab *tab)
{
    // The table is initialised before any return, because do_Hosts frees it whatever the outcome.
    h_initTab_(tab, HOST_TABLE_SLOTS);
    if (!h_tabReady_(tab))
        return false;
    const std::string &text = sectionNames.text;
    // Steps from entry to entry by their length, 14 bytes for "hosta" with four-byte integers,
    // which gives the names in the order they were accepted.
    for (size_t at = 0; at < text.size();) {
        const char *key = text.data() + at + ENTRY_KEY;
        if (h_addEnt_(tab, key, NULL) == NULL)
            return false;
        at += ENTRY_KEY + strlen(key) + 1;
    }
    return true;
}

// The checks against the cluster are asked for by the caller's options;
// the mark of a later Host section alone asks for none.
bool checked(const lineState &s)
{
    return (s.options & ~RDOPT_LATER_HOST_SECTION) != 0;
}

struct keymap &col(lineState &s, int c)
{
    // With 11 load indices the columns start at row 11, so MXJ is row 12.
    return s.keys[s.nIdx + c];
}

void badValue(lineState &s, int c, const char *tail)
{
    zo_syslog(LOG_ERR, "%s: File %s at line %d: Invalid value <%s> for key <%s>%s", "do_Hosts", s.fname, *s.lineNum,
              col(s, c).value, col(s, c).key, tail);
    zukerrno = ZUKE_CONF_WARNING;
}

// Both window columns end up in h->windows, and readColumns handles RUN_WINDOW first, so a
// DISPATCH_WINDOW given on the same line replaces it. An empty or absent column leaves the earlier
// text.
void readWindow(lineState &s, int c, struct batchHostInfo *h)
{
    if (!keyGiven(col(s, c)))
        return;
    int before = zoerrno;
    // Cleared so that a non-zero value after the call can only come from parsewindow; the caller's
    // value is put back on both paths.
    zoerrno = 0;
    char *w = parsewindow(col(s, c).value, s.fname, s.lineNum, "Host");
    if (zoerrno != 0) {
        zoerrno = before;
        zukerrno = ZUKE_CONF_WARNING;
    } else {
        zoerrno = before;
    }
    free(h->windows);
    h->windows = w;
}

// The columns of one line into its record, in the order the section's
// later columns rely on.
void readColumns(lineState &s, struct batchHostInfo *h, bool isDefault, int flags)
{
    // "!" becomes -1, a number is stored as it is, and a refused value goes back to ZUK_NO_LIMIT
    // with a warning, so a bad column does not cost the line.
    if (keyGiven(col(s, HC_MXJ))) {
        if (strcmp(col(s, HC_MXJ).value, "!") == 0)
            h->maxJobs = -1;
        else if (!slotValue(col(s, HC_MXJ).value, &h->maxJobs)) {
            h->maxJobs = ZUK_NO_LIMIT;
            badValue(s, HC_MXJ, "; ignored.");
        } else if (flags & (TYPE_FLAG | MODEL_FLAG)) {
            // A line for a host type or model also registers its slot count under the name as
            // written, besides the hosts it is entered for.
            struct predefinedPtile slots = {col(s, HC_NAME).value, h->maxJobs};
            handlePredefinedPtile(&slots, 1, flags & (TYPE_FLAG | MODEL_FLAG));
        }
    }
    if (keyGiven(col(s, HC_JLU)) && !slotValue(col(s, HC_JLU).value, &h->userJobLimit)) {
        h->userJobLimit = ZUK_NO_LIMIT;
        badValue(s, HC_JLU, "; ignored.");
    }
    readWindow(s, HC_RUN_WINDOW, h);
    readWindow(s, HC_DISPATCH_WINDOW, h);
    if (keyGiven(col(s, HC_CHKPNT))) {
        if (strcmp(col(s, HC_CHKPNT).value, "C") == 0)
            h->chkpnt = BHOST_CHKPNT_C;
        else
            badValue(s, HC_CHKPNT, "");
    }
    if (keyGiven(col(s, HC_MIG))) {
        int m = my_atoi(col(s, HC_MIG).value, MIG_LIMIT, -1);
        if (m == ZO_ATOI_MARKER)
            badValue(s, HC_MIG, "; no MIG threshold is assumed");
        else
            h->mig = m;
    }
    if (keyGiven(col(s, HC_EXIT_RATE))) {
        // my_atof gets NO_THRESHOLD as its upper bound, and a result at or above it is treated as
        // refused.
        float r = my_atof(col(s, HC_EXIT_RATE).value, NO_THRESHOLD, 0.0f);
        if (r >= NO_THRESHOLD)
            badValue(s, HC_EXIT_RATE, "; no job exit rate threshold is assumed");
        else
            h->exitRate = r;
    }
    if (keyGiven(col(s, HC_AFFINITY))) {
        int before = zoerrno;
        zoerrno = 0;
        h->affinity = validateAffinityColumn(col(s, HC_AFFINITY).value, s.fname, s.lineNum, "Host");
        if (zoerrno != 0)
            zukerrno = ZUKE_CONF_WARNING;
        zoerrno = before;
    }
    // The default line's limits are also kept for getUJLfromDefHost and getMaxJERfromDefHost,
    // refused values having been replaced by the no-limit ones above.
    if (isDefault) {
        setUJLtoDefHost(h->userJobLimit);
        setMaxJERtoDefHost(h->exitRate);
    }
}

bool isModel(const struct zoInfo *info, const char *name)
{
    for (int i = 0; i < info->nModels; i++)
        if (strcmp(info->hostModels[i], name) == 0)
            return true;
    return false;
}

bool isType(const struct zoInfo *info, const char *name)
{
    for (int i = 0; i < info->nTypes; i++)
        if (strcmp(info->hostTypes[i], name) == 0)
            return true;
    return false;
}

void collectServers(std::vector<struct hostInfo *> &out, const char *name)
{
    // The list is emptied on each call, so with several type or model names on one line the
    // servers of the last one remain. The pointers lead into cConf->hosts.
    out.clear();
    for (int i = 0; cConf != NULL && i < cConf->numHosts; i++) {
        struct hostInfo *c = &cConf->hosts[i];
        if (c->isServer == 1 && ((c->hostType != NULL && strcmp(c->hostType, name) == 0) ||
                                 (c->hostModel != NULL && strcmp(c->hostModel, name) == 0)))
            out.push_back(c);
    }
}

void multiplySpecified(lineState &s, const char *name)
{
    zo_syslog(LOG_ERR, "%s: File %s at line %d: Host name <%s> multiply specified; ignoring line", "do_Hosts",
              s.fname, *s.lineNum, name);
    zukerrno = ZUKE_CONF_WARNING;
}

void badHostName(lineState &s, const char *name)
{
    zo_syslog(LOG_ERR, "%s: File %s at line %d: Invalid host/type/model name <%s>; ignoring line", "do_Hosts",
              s.fname, *s.lineNum, name);
    zukerrno = ZUKE_CONF_WARNING;
}

// HOST_NAME into the names the line applies to; false drops the line.
bool resolveNames(lineState &s, std::vector<std::string> &names, int *flags, std::vector<struct hostInfo *> &servers)
{
    const char *value = col(s, HC_NAME).value != NULL ? col(s, HC_NAME).value : "";
    if (strcmp(value, "default") == 0) {
        // "default" shares the table of accepted names, so a second default line in the same
        // section is dropped as a whole.
        if (!firstMention("default")) {
            multiplySpecified(s, value);
            return false;
        }
        names.push_back("default");
        return true;
    }
    std::vector<std::string> &written = s.written;
    if (strchr(value, '[') == NULL) {
        written.push_back(value);
    } else {
        int count = 0, result = 0;
        // The expansion may change zukerrno. The saved value is put back on success so that an
        // earlier warning is not lost.
        int before = zukerrno;
        char **expanded = expandCondensedHosts(value, &count, INT_MAX, &result);
        if (expanded == NULL) {
            badHostName(s, value);
            if (logclass & LC_TRACE)
                zo_syslog(LOG_DEBUG, "%s: expand %s failed, zukerrno=%d, result=%d", s.fname, value, zukerrno,
                          result);
            zukerrno = ZUKE_CONF_WARNING;
            return false;
        }
        zukerrno = before;
        for (int i = 0; i < count; i++) {
            written.push_back(expanded[i]);
            free(expanded[i]);
        }
        free(expanded);
        int parts = 0;
        // A value with more than one bracket, such as "a[1-2]b[3-4]", is split into patterns with
        // a single range each. With one bracket, or when the split fails, the value goes into the
        // pattern text as written.
        char **single = strchr(strchr(value, '[') + 1, '[') != NULL
                            ? multi_range_to_single_range(value, &parts, INT_MAX, &result)
                            : NULL;
        if (single != NULL) {
            for (int i = 0; i < parts; i++) {
                appendPattern(single[i]);
                free(single[i]);
            }
            free(single);
        } else {
            zukerrno = before;
            appendPattern(value);
        }
    }
    bool noCheck = ns_getIgnoreHostNameCheck() != 0;
    for (const std::string &w : written) {
        const char *name = w.c_str();
        // With the name check switched off, types and models are recognised here, before the
        // lookup below, so a name that also resolves as a host still sets the flag.
        if (noCheck && s.info != NULL) {
            if (isModel(s.info, name)) {
                *flags |= MODEL_FLAG;
                collectServers(servers, name);
            } else if (isType(s.info, name)) {
                *flags |= TYPE_FLAG;
                collectServers(servers, name);
            }
        }
        char official[OFFICIAL_NAME_LEN];
        const char *found = ns_getHostNameByName_(name, official, sizeof(official));
        // A name that does not resolve is refused only when the section is checked against the
        // cluster; otherwise it is taken as written.
        if (found == NULL && checked(s)) {
            bool model = s.info != NULL && isModel(s.info, name);
            bool type = s.info != NULL && isType(s.info, name);
            if (model || type) {
                *flags |= model ? MODEL_FLAG : TYPE_FLAG;
                collectServers(servers, name);
            } else {
                badHostName(s, name);
                continue;
            }
        }
        // The official name is what counts for duplicates, so two spellings of one host on
        // different lines are recognised as the same.
        const char *keep = found != NULL ? found : name;
        if (!firstMention(keep)) {
            multiplySpecified(s, keep);
            // Only the repeated name is left out; the other names of an expanded line stay. The
            // line is dropped when none is left.
            continue;
        }
        names.push_back(keep);
    }
    return !names.empty();
}

float modelFactor(const struct zoInfo *info, const struct hostInfo *c, float current)
{
    // Without a model or a match the factor passed in is returned, so the record keeps what it
    // had.
    if (info == NULL || c->hostModel == NULL)
        return current;
    for (int i = 0; i < info->nModels; i++)
        if (strcmp(info->hostModels[i], c->hostModel) == 0)
            return info->cpuFactor[i];
    return current;
}

// The cluster's hosts by lower-case short name for a section checked
// against the cluster, so that each of its names finds its host without a
// pass over the whole cluster; per cluster position the next one of the
// same short name, so that the first host equal to a name still wins.
nameTable clusterIndex = {true, {}, 0, {}};
// Parallel to cConf->hosts, with -1 at the end of each chain, in the same way as hostNext.
std::vector<int> clusterNext;

// false when memory ran out; the names are then looked for by passes
bool indexCluster(void)
{
    // Built anew for each checked section, because the positions are worth something only for the
    // cConf in force.
    clearNames(clusterIndex);
    clusterNext.clear();
    for (int i = 0; cConf != NULL && i < cConf->numHosts; i++)
        if (!enterPosition(clusterIndex, clusterNext, cConf->hosts[i].hostName, i))
            return false;
    return true;
}

// The first cluster host equal to name under equalHost_, or NULL.
struct hostInfo *clusterHost(const char *name, bool indexed)
{
    if (cConf == NULL)
        return NULL;
    // Slower but with the same answer as the index: both go in cluster order, so the first equal
    // host is returned either way.
    if (!indexed) {
        for (int i = 0; i < cConf->numHosts; i++)
            if (equalHost_(cConf->hosts[i].hostName, name))
                return &cConf->hosts[i];
        return NULL;
    }
    size_t len = shortLen(name);
    const nameSlot *c = findName(clusterIndex, name, len, keyHash(clusterIndex, name, len));
    if (c == NULL || c->at == 0)
        return NULL;
    // The chain narrows the search to hosts with the same short name; equalHost_ still has the
    // final word on domains.
    for (int i = slotPos(clusterIndex, *c, FIRST_POS); i >= 0 && i < cConf->numHosts; i = clusterNext[(size_t)i])
        if (equalHost_(cConf->hosts[i].hostName, name))
            return &cConf->hosts[i];
    return NULL;
}

bool isJobvm(const char *name)
{
    return jobvmHostsTab != NULL && isGkConfEnabled() && h_getEnt_(jobvmHostsTab, name) != NULL;
}

// The hosts a line is entered for; the line's record loses its windows,
// thresholds and affinity after a name that is no known server.
void chooseTargets(lineState &s, const std::vector<std::string> &names, int flags, bool isDefault,
                   std::vector<struct hostInfo *> &servers, struct batchHostInfo *h, std::vector<target> &out)
{
    // Only the checks against the cluster ask which hosts were configured.
    if (!checked(s)) {
        // names is not changed again before the line is finished, so the c_str pointer stays good
        // until addHost has copied it.
        out.push_back({NULL, names[0].c_str(), true});
        return;
    }
    // Each cluster server that is no job VM is entered without override, so hosts configured by
    // earlier lines keep their values; a later line for one of them replaces the values given
    // here.
    if (isDefault || needToAddVNode) {
        needToAddVNode = false;
        for (int i = 0; cConf != NULL && i < cConf->numHosts; i++) {
            struct hostInfo *c = &cConf->hosts[i];
            if (c->isServer == 1 && !isJobvm(c->hostName))
                out.push_back({c, c->hostName, false});
        }
        return;
    }
    if (flags & (TYPE_FLAG | MODEL_FLAG)) {
        // These targets do override, so a type or model line replaces values taken from the
        // default line, but not those of hosts named on a line of their own.
        for (struct hostInfo *c : servers)
            if (h_getEnt_(&s.configured, c->hostName) == NULL)
                out.push_back({c, c->hostName, true});
        return;
    }
    for (const std::string &n : names) {
        struct hostInfo *found = clusterHost(n.c_str(), s.clusterIndexed);
        if (found == NULL || found->isServer != 1) {
            zo_syslog(LOG_ERR,
                      found == NULL ? "%s: File %s at line %d: Can't find the information of host <%s>"
                                    : "%s: File %s at line %d: Host <%s> is not a server;ignoring",
                      "do_Hosts", s.fname, *s.lineNum, n.c_str());
            zukerrno = ZUKE_CONF_WARNING;
            free(h->windows);
            free(h->affinity);
            h->windows = h->affinity = NULL;
            // The later targets of the line get the no-threshold values.
            if (h->loadSched != NULL)
                initThresholds(s.info, h->loadSched, h->loadStop);
            continue;
        }
        int isNew;
        h_addEnt_(&s.configured, found->hostName, &isNew);
        // The cluster's spelling of the name is used, not the one on the line, so the working
        // table and the cluster agree.
        out.push_back({found, found->hostName, true});
    }
}

// 1 when the line was used or dropped, 0 on a failure that ends the read.
int readHostLine(lineState &s)
{
    // Collects the line's values and owns what it points to until the freeHostInfo at each exit.
    // addHost copies from it, so it can be freed once the targets are entered.
    struct batchHostInfo h;
    initHostInfo(&h);
    // Comes before anything is allocated for the line, so returning needs no clean-up. Such hosts
    // are added by gk_addJobvmHost after the section instead.
    if (isGkConfEnabled() && col(s, HC_NAME).value != NULL && isJobvm(col(s, HC_NAME).value)) {
        zo_syslog(LOG_WARNING, "%s: File %s at line %d: jobvm <%s> cannot be specified. Ignoring line.", "do_Hosts",
                  s.fname, *s.lineNum, col(s, HC_NAME).value);
        zukerrno = ZUKE_CONF_WARNING;
        return 1;
    }
    std::vector<std::string> &names = s.names;
    std::vector<struct hostInfo *> &servers = s.servers;
    std::vector<target> &targets = s.targets;
    names.clear();
    servers.clear();
    targets.clear();
    s.written.clear();
    int flags = 0;
    if (!resolveNames(s, names, &flags, servers))
        return 1;
    bool isDefault = names[0] == "default";
    readColumns(s, &h, isDefault, flags);
    if (s.nIdx > 0) {
        size_t bytes = (size_t)s.nIdx * sizeof(float);
        h.loadSched = (float *)malloc(bytes);
        h.loadStop = (float *)malloc(bytes);
        if (h.loadSched == NULL || h.loadStop == NULL) {
            confNoMemory_("do_Hosts", "malloc", bytes);
            freeHostInfo(&h);
            return 0;
        }
        getThresh(s.info, s.keys, h.loadSched, h.loadStop, s.fname, s.lineNum, " in section Host ending");
    }
    // copyHostInfo takes this as the length of the threshold arrays, so it has to match what was
    // allocated above.
    h.nIdx = s.nIdx;
    chooseTargets(s, names, flags, isDefault, servers, &h, targets);
    if (isDefault) {
        // A later section must not replace the default of an earlier one. The line is dropped
        // before its targets are entered, so no host picks up its values.
        if ((s.options & RDOPT_LATER_HOST_SECTION) && defaultHost != NULL) {
            multiplySpecified(s, "default");
            freeHostInfo(&h);
            return 1;
        }
        // assignHostDefaultValue copies the name, and h.host is set back to NULL right after,
        // because freeHostInfo must not be given a string literal.
        h.host = checked(s) ? NULL : (char *)"default";
        int rc = assignHostDefaultValue(&h, 1);
        h.host = NULL;
        if (rc < 0) {
            freeHostInfo(&h);
            return 0;
        }
    }
    int ok = 1;
    for (const target &t : targets) {
        // A flat copy that shares the strings of h. addHost makes its own, so this one is never
        // freed; the name is borrowed from the target in the same way.
        struct batchHostInfo one = h;
        one.host = (char *)t.name;
        float factor = one.cpuFactor;
        // The factor is looked up per target, since one line may cover hosts of different models.
        if (t.cluster != NULL)
            one.cpuFactor = modelFactor(s.info, t.cluster, factor);
        if (!addHost(&one, t.cluster, t.override ? 1 : 0)) {
            ok = 0;
            // Hosts entered before the failure stay in the table; the caller decides whether the
            // whole read is given up.
            break;
        }
    }
    if (ok && (flags & (TYPE_FLAG | MODEL_FLAG))) {
        // Has to come before h is freed, because the template points to it. A refusal other than
        // lack of memory does not end the read.
        struct predefinedTemplate tmpl = {col(s, HC_NAME).value, &h};
        if (predefinedThresholdTypeModel(&tmpl, 1, NULL, NULL) < 0 && zukerrno == ZUKE_NO_MEM)
            ok = 0;
    }
    freeHostInfo(&h);
    return ok;
}

void skipSection(struct condConf *conf, int *lineNum, const char *fname)
{
    // Skips to the end of the section so that zuk_readhost finds the next section header instead
    // of taking the leftover lines for one.
    zukerrno = ZUKE_CONF_WARNING;
    doSkipSection_conf(conf, lineNum, fname, "host");
}

}  // namespace

// Returns 1 when the section was read, even if the file ended inside it, and 0 when it was empty,
// refused or failed. Bad lines are skipped with a warning. The caller tells a fatal failure from a
// refused section by zukerrno.
int do_Hosts(struct condConf *conf, const char *fname, int *lineNum, struct zoInfo *info, int options)
{
    static const char fn[] = "do_Hosts";
    if (conf == NULL)
        return 0;
    int nIdx = info != NULL ? info->numIndx : 0;
    // Load-index rows, nine columns and a terminating row with a NULL key: with 11 indices that
    // makes 21.
    std::vector<struct keymap> keys((size_t)nIdx + HC_COUNT + 1);
    std::vector<int> positions((size_t)nIdx + 1);
    initkeylist(keys.data(), positions.data(), nIdx + 1, nIdx + HC_COUNT + 1, info);
    for (int c = 0; c < HC_COUNT; c++)
        keys[(size_t)nIdx + c] = {hostColumns[c], NULL, -1};
    keys[(size_t)nIdx + HC_COUNT] = {NULL, NULL, -1};
    needToAddVNode = false;
    for (int i = 0; cConf != NULL && i < cConf->numHosts; i++)
        if (isVNode(&cConf->hosts[i]))
            needToAddVNode = true;

    char *line = getNextLineC_conf(conf, lineNum, 1);
    if (line == NULL) {
        zo_syslog(LOG_ERR, "%s: File %s at line %d, premature EOF", fn, fname, *lineNum);
        zukerrno = ZUKE_CONF_WARNING;
        return 0;
    }
    if (isSectionEnd(line, fname, lineNum, "host")) {
        zo_syslog(LOG_WARNING, "%s: File %s at line %d: Empty %s section", fn, fname, *lineNum, "host");
        zukerrno = ZUKE_CONF_WARNING;
        return 0;
    }
    // The first line must be the keyword line of a vertical section; an '=' in it marks the other
    // layout.
    if (strchr(line, '=') != NULL) {
        zo_syslog(LOG_ERR,
                  "%s: File %s at line %d: Horizontal %s section not implemented yet; use vertical format; section "
                  "ignored",
                  fn, fname, *lineNum, "host");
        skipSection(conf, lineNum, fname);
        return 0;
    }
    if (!keyMatch(keys.data(), line, 0)) {
        zo_syslog(LOG_ERR, "%s: File %s at line %d: Keyword line format error for Host section; ignoring section", fn,
                  fname, *lineNum);
        skipSection(conf, lineNum, fname);
        return 0;
    }
    // keyMatch accepted the line, but without HOST_NAME no value line could be assigned to a host.
    if (keys[(size_t)nIdx + HC_NAME].position < 0) {
        zo_syslog(LOG_ERR, "%s: File %s at line %d: Hostname required for Host section; ignoring section", fn, fname,
                  *lineNum);
        skipSection(conf, lineNum, fname);
        return 0;
    }
    lineState s{conf, fname, lineNum, info, options, keys.data(), nIdx, {}, {}, {}, {}, {}, false};
    // A failed index is no error: the flag stays false and clusterHost searches the whole cluster.
    s.clusterIndexed = checked(s) && indexCluster();
    h_initTab_(&s.configured, HOST_TABLE_SLOTS);
    // Cleared per section, so a host named in two Host sections is no duplicate; the later line
    // overrides the earlier one.
    clearNames(sectionNames);
    int result = 1;
    for (;;) {
        line = getNextLineC_conf(conf, lineNum, 1);
        if (line == NULL) {
            zo_syslog(LOG_ERR, "%s: File %s at line %d, premature EOF", fn, fname, *lineNum);
            zukerrno = ZUKE_CONF_WARNING;
            break;
        }
        if (isSectionEnd(line, fname, lineNum, "host")) {
            break;
        }
        if (mapValues(keys.data(), line) < 0) {
            zo_syslog(LOG_ERR, "%s: File %s at line %d: Values do not match keys in Host section; ignoring line", fn,
                      fname, *lineNum);
            zukerrno = ZUKE_CONF_WARNING;
            continue;
        }
        int ok = readHostLine(s);
        // The values of a line are owned by the key list and freed before the next line fills it.
        // The terminating row is left out.
        for (size_t k = 0; k + 1 < keys.size(); k++) {
            free(keys[k].value);
            keys[k].value = NULL;
        }
        if (!ok) {
            result = 0;
            break;
        }
    }
    // Needs the names of the whole section, so it runs after the loop, and not when the file ended
    // too early.
    if (result && line != NULL && isGkConfEnabled()) {
        hTab listed;
        if (!sectionNameTable(&listed)) {
            confNoMemory_(fn, "malloc", sizeof(hEnt));
            result = 0;
        } else if (gk_addJobvmHost(info, &listed) < 0) {
            result = 0;
        }
        h_freeTab_(&listed, HTAB_KEEP_DATA);
    }
    h_freeTab_(&s.configured, HTAB_KEEP_DATA);
    return result;
}

// With full set it also frees what the records own; 0 is for the case that the working tables
// still own it or have freed it. conf itself is emptied but not freed, and the pattern goes even
// when conf is NULL.
void freeHConf(struct HostConf *conf, int full)
{
    if (conf != NULL) {
        for (int i = 0; full && conf->hosts != NULL && i < conf->numHosts; i++)
            freeHostInfo(&conf->hosts[i]);
        for (int i = 0; full && conf->hparts != NULL && i < conf->numHparts; i++)
            freeHostPartInfo(&conf->hparts[i]);
        for (int i = 0; full && conf->hgroups != NULL && i < conf->numHgroups; i++)
            freeGroupInfo(&conf->hgroups[i]);
        free(conf->hosts);
        free(conf->hparts);
        free(conf->hgroups);
        resetHConf(conf);
    }
    free(re_hosts_pattern);
    re_hosts_pattern = NULL;
}

void resetHConf(struct HostConf *conf)
{
    if (conf != NULL)
        memset(conf, 0, sizeof(*conf));
}

// full says who owns the strings: 0 after a completed read, when hConf has them, and non-zero when
// the read is given up. With the wrong value they are freed twice or lost.
void freeWorkHost(int full)
{
    for (int i = 0; full && hosts != NULL && i < numofhosts; i++)
        freeHostInfo(hosts[i]);
    releaseWorkHosts();
    for (int i = 0; hostparts != NULL && i < numofhparts; i++)
        if (full)
            freeHostPartInfo(&hostparts[i]);
    for (int i = 0; i < numofhgroups; i++) {
        if (hostgroups[i] == NULL)
            continue;
        if (full) {
            // Must come before freeGroupInfo, because the index refers to the group by strings
            // that this frees.
            rmGrpInfoCache(hostgroups[i]);
            freeGroupInfo(hostgroups[i]);
        }
        // The group structures are allocated one by one and hConf holds copies of them, so they go
        // back in either case.
        free(hostgroups[i]);
        hostgroups[i] = NULL;
    }
    free(hosts);
    free(hostparts);
    hosts = NULL;
    hostparts = NULL;
    numofhosts = numofhparts = numofhgroups = 0;
    // The index holds positions in hosts, so it has to be emptied together with the table.
    clearNames(hostIndex);
    hostNext.clear();
    free(batch_hosts_pattern);
    batch_hosts_pattern = NULL;
}

// Prepares for a new read and ends the life of the previous result. The order matters: group index
// first, then the strings through hConf, then the working tables without their strings.
int handleHostMem(void)
{
    if (hConf == NULL) {
        if ((hConf = (struct HostConf *)calloc(1, sizeof(*hConf))) == NULL) {
            zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", "handleHostMem", "malloc", (int)sizeof(*hConf));
            zukerrno = ZUKE_CONF_FATAL;
            return -1;
        }
    } else {
        // The group index names the working groups by the strings hConf owns.
        for (int i = 0; i < numofhgroups; i++)
            rmGrpInfoCache(hostgroups[i]);
        freeHConf(hConf, 1);
    }
    releaseTakenHostParts();
    freeWorkHost(0);
    for (int i = 0; i < MAX_GROUPS; i++)
        hostgroups[i] = NULL;
    hostsize = 0;
    return 0;
}

// Builds a user table holding just "default" for a checked read that comes without one. It returns
// -1 when memory runs out here or in handleUserMem; a refused addUser returns 0 and leaves uConf
// without the copy.
int setDefaultUser(void)
{
    static const char fn[] = "setDefaultUser";
    if (handleUserMem() < 0)
        return -1;
    if (!addUser("default", ZUK_NO_LIMIT, NO_THRESHOLD, ZUK_NO_LIMIT, ZUK_NO_LIMIT, fn, 0, ZUK_NO_LIMIT))
        return 0;
    size_t bytes = (size_t)numofusers * sizeof(struct userInfoEnt);
    struct userInfoEnt *copy = (struct userInfoEnt *)malloc(bytes);
    if (copy == NULL) {
        zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", fn, "malloc", (int)bytes);
        zukerrno = ZUKE_CONF_FATAL;
        // The working table is freed with its strings; uConf is then released without them, since
        // it may not free them again.
        freeWorkUser(1);
        freeUConf(uConf, 0);
        return -1;
    }
    // A flat copy: uConf and the working users share their strings from here on, as with hosts and
    // hConf.
    for (int i = 0; i < numofusers; i++)
        copy[i] = *users[i];
    uConf->users = copy;
    uConf->numUsers = numofusers;
    return 0;
}

char *get_re_hosts_pattern(void)
{
    return re_hosts_pattern;
}

int haveCondHostGroup(void)
{
    return haveCondHG;
}

// Cuts a trailing '!' off word in place and returns 1: "hosta!" becomes "hosta". maybeGroup is set
// to 0 when the rest contains '@' or is a known host, and is otherwise left as the caller set it.
int chkFirstHost(char *word, int *maybeGroup)
{
    size_t len = word != NULL ? strlen(word) : 0;
    // The length test also covers NULL and the empty string, for which word[len - 1] would lie
    // outside the string.
    if (len == 0 || word[len - 1] != '!')
        return 0;
    word[len - 1] = '\0';
    if (maybeGroup != NULL && (strchr(word, '@') != NULL || getHostData(word) != NULL))
        *maybeGroup = 0;
    return 1;
}

// Overwrites working groups of the same name with a flat copy, so they share grp's pointers
// afterwards. grp itself is passed over in case it is one of the working groups.
int updateHGConf(struct groupInfoEnt *grp)
{
    for (int i = 0; grp != NULL && i < numofhgroups; i++)
        if (hostgroups[i] != NULL && hostgroups[i] != grp && strcmp(hostgroups[i]->group, grp->group) == 0)
            *hostgroups[i] = *grp;
    return 0;
}

// cConf becomes a flat copy, so it shares the host array with the caller's cluster, which has to
// live as long as cConf is used.
void updateClusterConf(struct clusterConf *cluster)
{
    if (cluster == NULL || cluster == cConf)
        return;
    if (cConf == NULL && (cConf = (struct clusterConf *)calloc(1, sizeof(*cConf))) == NULL)
        return;
    *cConf = *cluster;
}

namespace {

// info with its dynamic resources first, so that the first rows of a
// section's key list are the load indices.
bool reorderedInfo(const struct zoInfo *info, struct zoInfo *out)
{
    *out = *info;
    // Cleared before any return, so the caller can free it on each path. It is the one pointer in
    // out that is not shared with info.
    out->resTable = NULL;
    if (info->nRes <= 0 || info->resTable == NULL)
        return true;
    size_t bytes = (size_t)info->nRes * sizeof(struct resItem);
    if ((out->resTable = (struct resItem *)malloc(bytes)) == NULL) {
        zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", readFn, "malloc", (int)bytes);
        zukerrno = ZUKE_CONF_FATAL;
        return false;
    }
    int n = 0;
    // Two passes keep the order within each group: with r1 and r3 dynamic, r0 r1 r2 r3 becomes r1
    // r3 r0 r2.
    for (int pass = 0; pass < 2; pass++)
        for (int i = 0; i < info->nRes; i++)
            if (((info->resTable[i].flags & RESF_DYNAMIC) != 0) == (pass == 0))
                out->resTable[n++] = info->resTable[i];
    return true;
}

template <typename Fn> int timedSection(const char *label, int *site, Fn fn)
{
    // Filled in by timedConfCall and divided by 1000 for the log line, which is written only from
    // timing level 2 on and when clockticks is known.
    double t[3] = {0, 0, 0};
    int ok = timedConfCall(site, label, t, fn);
    if (timinglevel >= 2 && clockticks > 0)
        zo_syslog(LOG_INFO, "L%d %s rtime %.2f ms, utime %.2f ms, stime %.2f ms", 1, label, t[0] / 1000.0,
                  t[1] / 1000.0, t[2] / 1000.0);
    return ok;
}

// The working tables are freed with their strings first. hConf may already hold flat copies of the
// same records, so just its arrays go; freeing it in full would free the strings twice.
void abandonHostRead(struct zoInfo *copy)
{
    zukerrno = ZUKE_CONF_FATAL;
    freeWorkHost(1);
    freeHConf(hConf, 0);
    free(copy->resTable);
}

// Copies the records flat, so hConf takes over their strings. Each count is set after its array is
// filled, so after a failure halfway freeHConf meets no count without an array.
bool buildHostResult(void)
{
    size_t bytes;
    if (numofhosts > 0) {
        bytes = (size_t)numofhosts * sizeof(struct batchHostInfo);
        if ((hConf->hosts = (struct batchHostInfo *)malloc(bytes)) == NULL)
            goto fail;
        for (int i = 0; i < numofhosts; i++)
            hConf->hosts[i] = *hosts[i];
        hConf->numHosts = numofhosts;
    }
    if (numofhparts > 0) {
        bytes = (size_t)numofhparts * sizeof(struct hostPartInfoEnt);
        if ((hConf->hparts = (struct hostPartInfoEnt *)malloc(bytes)) == NULL)
            goto fail;
        for (int i = 0; i < numofhparts; i++)
            hConf->hparts[i] = hostparts[i];
        hConf->numHparts = numofhparts;
    }
    if (numofhgroups > 0) {
        bytes = (size_t)numofhgroups * sizeof(struct groupInfoEnt);
        if ((hConf->hgroups = (struct groupInfoEnt *)malloc(bytes)) == NULL)
            goto fail;
        for (int i = 0; i < numofhgroups; i++)
            hConf->hgroups[i] = *hostgroups[i];
        hConf->numHgroups = numofhgroups;
    }
    return true;
fail:
    zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", readFn, "malloc", (int)bytes);
    return false;
}

// The host-name patterns of the Host sections into one expression.
void convertHostPatterns(const char *fname, int lineNum)
{
    if (batch_hosts_pattern == NULL)
        return;
    // The conversion works with zukerrno itself. The old value comes back at the end if zukerrno
    // is 0 by then, so an earlier warning survives and a new one is not hidden.
    int saved = zukerrno;
    if (logclass & (LC_EXEC | LC_TRACE))
        zo_syslog(LOG_DEBUG, "%s,%d: batch_hosts_pattern: %s.", __FILE__, 11819, batch_hosts_pattern);
    char *pos = NULL, *neg = NULL;
    int rc = handleRegMember(batch_hosts_pattern, &pos, &neg);
    // A pattern refused as it stands gets a second try in rewritten form. zukerrno is cleared
    // first so that the test after that try sees its own outcome, and the parts from the first try
    // are freed.
    if (rc >= 0 && zukerrno == ZUKE_BAD_REGEXP) {
        zukerrno = 0;
        free(pos);
        free(neg);
        pos = neg = NULL;
        char *rewritten = NULL;
        bool kept = false;
        if (preprocess_reg_exp(batch_hosts_pattern, &rewritten) >= 0 && rewritten != NULL) {
            if (handleRegMember(rewritten, &pos, &neg) >= 0 && zukerrno != ZUKE_BAD_REGEXP && pos != NULL) {
                re_hosts_pattern = strdup(pos);
                kept = true;
            }
        }
        // The warning is given when there was nothing to retry or the rewritten form was refused
        // too. The read goes on, with re_hosts_pattern left NULL.
        if (!kept && (rewritten == NULL || zukerrno == ZUKE_BAD_REGEXP)) {
            zo_syslog(LOG_WARNING, "%s: File %s at line %d: Invalid regular expression <%s>; ignoring line", readFn,
                      fname, lineNum, batch_hosts_pattern);
            zukerrno = ZUKE_CONF_WARNING;
        }
        free(rewritten);
    } else if (rc >= 0 && pos != NULL) {
        re_hosts_pattern = strdup(pos);
    }
    // pos was duplicated where it was used, and the other half of the result is not used here, so
    // both are freed on each path.
    free(pos);
    free(neg);
    free(batch_hosts_pattern);
    batch_hosts_pattern = NULL;
    if (zukerrno == 0)
        zukerrno = saved;
}

}  // namespace

// Rebuilds the table of cluster hosts that list the resource "jobvm". It is allocated at the first
// such host, so NULL means there is none. The entries point into cluster->hosts, which must
// outlive the table.
int init_jobvmHostsTab(struct clusterConf *cluster)
{
    fini_jobvmHostsTab();
    if (!isGkConfEnabled())
        return 0;
    if (cluster == NULL)
        return -1;
    for (int i = 0; i < cluster->numHosts && cluster->hosts != NULL; i++) {
        struct hostInfo *h = &cluster->hosts[i];
        bool jobvm = false;
        for (int r = 0; r < h->nResources && !jobvm; r++)
            jobvm = h->resources[r] != NULL && strcmp(h->resources[r], "jobvm") == 0;
        if (!jobvm)
            continue;
        if (jobvmHostsTab == NULL) {
            if ((jobvmHostsTab = (hTab *)calloc(1, sizeof(hTab))) == NULL) {
                zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", "init_jobvmHostsTab", "calloc", (int)sizeof(hTab));
                zukerrno = ZUKE_CONF_FATAL;
                return -1;
            }
            h_initTab_(jobvmHostsTab, JOBVM_TABLE_SLOTS);
        }
        int isNew = 0;
        hEnt *ent = h_addEnt_(jobvmHostsTab, h->hostName, &isNew);
        // When a name occurs twice the first host stays.
        if (ent != NULL && isNew)
            ent->data = h;
    }
    return 0;
}

// Enters the job VM hosts that the Host section did not name, with no thresholds and maxJobs -1.
// It returns -1 when memory runs out or a host cannot be added, and do_Hosts then reports failure.
int gk_addJobvmHost(struct zoInfo *info, hTab *listed)
{
    if (!isGkConfEnabled() || jobvmHostsTab == NULL)
        return 0;
    struct batchHostInfo tmpl;
    initHostInfo(&tmpl);
    tmpl.nIdx = info != NULL ? info->numIndx : 0;
    // Asks for at least one float, because malloc(0) may return NULL and would look like a
    // failure.
    size_t bytes = (size_t)(tmpl.nIdx > 0 ? tmpl.nIdx : 1) * sizeof(float);
    tmpl.loadSched = (float *)malloc(bytes);
    tmpl.loadStop = (float *)malloc(bytes);
    int rc = 0;
    if (tmpl.loadSched == NULL || tmpl.loadStop == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", "gk_addJobvmHost", "malloc");
        zukerrno = ZUKE_NO_MEM;
        rc = -1;
    } else {
        initThresholds(info, tmpl.loadSched, tmpl.loadStop);
        hTabIter iter;
        for (hEnt *ent = h_firstEnt_(jobvmHostsTab, &iter); ent != NULL; ent = h_nextEnt_(&iter)) {
            struct hostInfo *cluster = (struct hostInfo *)ent->data;
            if (cluster == NULL || (listed != NULL && h_getEnt_(listed, ent->key) != NULL))
                continue;
            // Borrowed from the table entry; it is set to NULL after the loop so that freeHostInfo
            // does not free the key.
            tmpl.host = ent->key;
            tmpl.cpuFactor = cluster->cpuFactor;
            tmpl.maxJobs = -1;
            // Override is 0, so a host already in the table keeps its values.
            if (!addHost(&tmpl, cluster, 0)) {
                rc = -1;
                break;
            }
        }
        tmpl.host = NULL;
    }
    freeHostInfo(&tmpl);
    return rc;
}

// Returns hConf, which the library keeps and the next read reuses, or NULL on a fatal error. A
// result together with ZUKE_CONF_WARNING means that parts of the file were skipped.
struct HostConf *zuk_readhost(struct condConf *conf, struct zoInfo *info, int options, struct clusterConf *cluster)
{
    zukerrno = ZUKE_NO_ERROR;
    haveCondHG = 0;
    sConf = NULL;
    // A NULL host in mode 1 clears the default left by the previous read, which would otherwise
    // make a default line in a later section count as given twice.
    assignHostDefaultValue(NULL, 1);
    initDefHostLimits();
    initCU_info();
    init_jobvmHostsTab(cluster);
    if (info == NULL || (options != 0 && cluster == NULL)) {
        zo_syslog(LOG_ERR, "%s: %s is Null", readFn, info == NULL ? "zoinfo" : "clusterConf");
        zukerrno = ZUKE_CONF_FATAL;
        return NULL;
    }
    if (options != 0 && uConf == NULL) {
        zo_syslog(LOG_INFO, "%s: default user will be used.", readFn);
        if (setDefaultUser() < 0) {
            zo_syslog(LOG_ERR, "%s: %s() failed.", readFn, "setDefaultUser");
            return NULL;
        }
    }
    struct zoInfo ordered;
    if (!reorderedInfo(info, &ordered))
        return NULL;
    // Must come before the sections are read, since the checks and the type and model lists work
    // on cConf.
    updateClusterConf(cluster);
    if (conf == NULL || conf->confhandle == NULL) {
        zo_syslog(LOG_ERR, "%s: %s is Null", readFn, conf == NULL ? "conf" : "confhandle");
        zukerrno = ZUKE_CONF_FATAL;
        free(ordered.resTable);
        return NULL;
    }
    // Comes after the argument checks, so a call refused above leaves the previous hConf in place.
    // From here on the earlier result is gone.
    if (handleHostMem() < 0) {
        free(ordered.resTable);
        return NULL;
    }
    const char *fname = conf->confhandle->fileName != NULL ? conf->confhandle->fileName : "";
    rewindConf(conf);
    int lineNum = 0;
    bool hostSeen = false, hostReached = false;
    static int hostSite, groupSite, cuSite;
    for (char *word; (word = nextSectionName(conf, &lineNum, fname, readFn)) != NULL;) {
        int ok = 1;
        if (strcasecmp(word, "host") == 0) {
            // The mark depends on a Host section having been reached, not on its success, so a
            // second section counts as later even when the first was refused.
            int opts = options | (hostReached ? RDOPT_LATER_HOST_SECTION : 0);
            hostReached = true;
            ok = timedSection("zuk_readhost/do_Hosts", &hostSite,
                              [&] { return do_Hosts(conf, fname, &lineNum, &ordered, opts); });
            if (ok)
                hostSeen = true;
        } else if (strcasecmp(word, "hostgroup") == 0) {
            ok = timedSection("zuk_readhost/do_Groups", &groupSite, [&] {
                return (int)do_Groups(hostgroups, conf, fname, &lineNum, &numofhgroups, options);
            });
        } else if (strcmp(word, "ComputeUnit") == 0) {
            // Compute units go into the same group table and count as host groups; the added
            // option is what tells them apart.
            ok = timedSection("zuk_readhost/do_CUs", &cuSite, [&] {
                return (int)do_Groups(hostgroups, conf, fname, &lineNum, &numofhgroups, options | RDOPT_COMPUTE_UNIT);
            });
        } else if (strcasecmp(word, "hostpartition") == 0) {
            ok = do_hPartition(conf, fname, &lineNum, options);
        } else {
            char name[MAX_GROUP_NAME_LEN + 1];
            snprintf(name, sizeof(name), "%s", word);
            zo_syslog(LOG_ERR, "%s: File %s at line %d: Invalid section name <%s>; ignoring section", readFn, fname,
                      lineNum, name);
            zukerrno = ZUKE_CONF_WARNING;
            doSkipSection_conf(conf, &lineNum, fname, name);
        }
        // Lack of memory ends the read. After any other failure the reader goes on with the next
        // section, so one bad section does not cost the rest.
        if (!ok && zukerrno == ZUKE_NO_MEM) {
            abandonHostRead(&ordered);
            return NULL;
        }
    }
    if (!hostSeen) {
        zo_syslog(LOG_ERR, "%s: Host section missing or invalid.", readFn);
        zukerrno = ZUKE_CONF_WARNING;
    }
    // Runs after the last section, because it copies the tables as they stand at that moment.
    if (!buildHostResult()) {
        abandonHostRead(&ordered);
        return NULL;
    }
    free(ordered.resTable);
    // Drops the expression of an earlier read even when this file has no bracketed names;
    // convertHostPatterns then leaves it NULL.
    free(re_hosts_pattern);
    re_hosts_pattern = NULL;
    convertHostPatterns(fname, lineNum);
    return hConf;
}

// Flags kept with the reader's state for the embedding program and the
// queue reader.
int isFreqEnabled;
int absoluteRunLimit;
// A request that setMaxHostSpec carries out once and clears.
int needMaxHostSpec;

int getnumofugroups(void)
{
    return numofugroups;
}

int getSchMetricsSamplePeriod(void)
{
    return pConf != NULL && pConf->param != NULL ? pConf->param->SCHED_METRIC_SAMPLE_PERIOD : 0;
}

int isAbsoluteRunLimitSet(void)
{
    return absoluteRunLimit;
}

void setFrequencyFlag4Lib(int flag)
{
    isFreqEnabled = flag;
}

int getFrequencyFlag4Lib(void)
{
    return isFreqEnabled;
}

int limit_checkClusterName(const char *name, int unused)
{
    return checkClusterName(name, unused);
}

// Stores the name of the host with the highest cpuFactor as HOSTSPEC_ESTIMATED_RUNTIME. The first
// of equals wins: factors 1.0, 2.5, 2.5 pick the second host. With no factor above 0 the name is
// empty.
int setMaxHostSpec(void)
{
    if (!needMaxHostSpec)
        return 0;
    const char *best = "";
    float factor = 0.0f;
    for (int i = 0; hConf != NULL && i < hConf->numHosts; i++) {
        if (hConf->hosts[i].cpuFactor > factor) {
            factor = hConf->hosts[i].cpuFactor;
            best = hConf->hosts[i].host != NULL ? hConf->hosts[i].host : "";
        }
    }
    char *copy = strdup(best);
    // The request stays set, so a later call can try again.
    if (copy == NULL)
        return 0;
    if (pConf != NULL && pConf->param != NULL) {
        free(pConf->param->HOSTSPEC_ESTIMATED_RUNTIME);
        // The parameter record takes ownership of the copy, which is why the old value is freed
        // just before.
        pConf->param->HOSTSPEC_ESTIMATED_RUNTIME = copy;
    } else {
        free(copy);
    }
    needMaxHostSpec = 0;
    return 1;
}

// Pairs the groups by index, which holds as long as conf lists them in the order buildHostResult
// copied them. The member lists are shared, not copied, and the old pointers are not freed.
int updateLocalHostGroups(struct HostConf *conf)
{
    for (int i = 0; conf != NULL && i < numofhgroups && i < conf->numHgroups; i++)
        if (hostgroups[i] != NULL)
            hostgroups[i]->memberList = conf->hgroups[i].memberList;
    return 1;
}

// Gives working groups with the same name grp's member list. The pointer is shared, so the list
// must later be freed through one owner only.
int updateLocalHGInfoEnt(struct groupInfoEnt *grp)
{
    for (int i = 0; grp != NULL && i < numofhgroups; i++)
        if (hostgroups[i] != NULL && hostgroups[i] != grp && strcmp(hostgroups[i]->group, grp->group) == 0)
            hostgroups[i]->memberList = grp->memberList;
    return 1;
}

// Does the same for the working groups and for the result in hConf, so that both show the new
// list. Call it after replacing a member list, or one side keeps the old pointer.
int syncupMemberList(struct groupInfoEnt *grp)
{
    updateLocalHGInfoEnt(grp);
    for (int i = 0; grp != NULL && hConf != NULL && i < hConf->numHgroups; i++)
        if (&hConf->hgroups[i] != grp && strcmp(hConf->hgroups[i].group, grp->group) == 0)
            hConf->hgroups[i].memberList = grp->memberList;
    return 1;
}
