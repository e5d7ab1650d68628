// The arena of a reading function's own event record. The rule, stated
// here once:
// - A reading function that owns its record (zuk_geteventrec and its kin,
//   zuk_geteventrecord and its kin, zuk_geteventrecbyline,
//   zuk_getnewjob_from_string, the job walks, the service readers) reads
//   each line into an arena of that record. readOwnedRecord_ opens the read
//   for the type's reader and closes it when the reader returns: one read
//   at a time, never nested, closed on every path.
// - While a read is open, every member a reader leaves is taken with
//   evMalloc_, evCalloc_, evStrdup_, evStrndup_ or evRealloc_, and a member
//   a reader drops goes to evFree_, which leaves a piece of that arena
//   alone. No arena piece is ever handed to free.
// - Outside a read the same calls are plain heap calls: a record the caller
//   owns (zuk_readeventrecord's, a cpEventRecord copy, zuk_geteventrec2's)
//   never holds an arena piece, and freeLogRec releases it.
// - The record lives until its reading function's next call, which drops
//   the whole arena at once and keeps one block for the next line;
//   freeLogRec leaves such a record alone. A caller that keeps the record
//   longer copies it with cpEventRecord. The copy zuk_geteventrecbyline
//   hands its caller shares the members and is released by nobody.
// - The occupy request reads onto the heap even into an owned record: its
//   requests live in the base library's queue, which allocates them
//   itself. Its record is released with freeLogRec at the next call.
// The read's arena is process-wide because the readers' fixed signatures
// leave it no other way in; nothing here reads two lines at once. Debug
// builds assert each point of the rule where it can break.
#include "zuk.evarena.h"
#include "zuk.evtype.h"

#include <assert.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

struct evArenaBlock_ {
    struct evArenaBlock_ *next;
    size_t size;
    alignas(8) char data[];
};

// Big enough for the members of the longest lines of a usual log at once.
static const size_t evArenaBlockSize = 16384;

void *evArenaAllocBlock_(struct evArena_ *arena, size_t size)
{
    size_t need = sizeof(size_t) + ((size + 7) & ~(size_t)7);
    if (need < size)
        return NULL;
    size_t room = need > evArenaBlockSize ? need : evArenaBlockSize;
    struct evArenaBlock_ *block = (struct evArenaBlock_ *)malloc(sizeof(struct evArenaBlock_) + room);
    if (block == NULL)
        return NULL;
    block->next = arena->blocks;
    block->size = room;
    arena->blocks = block;
    arena->next = block->data;
    arena->left = room;
    return evArenaAlloc_(arena, size);
}

int evArenaHolds_(const struct evArena_ *arena, const void *p)
{
    const char *at = (const char *)p;
    for (const struct evArenaBlock_ *b = arena->blocks; b != NULL; b = b->next)
        if (at >= b->data && at < b->data + b->size)
            return 1;
    return 0;
}

void evArenaReset_(struct evArena_ *arena)
{
    struct evArenaBlock_ *keep = arena->blocks;
    if (keep == NULL)
        return;
    for (struct evArenaBlock_ *b = keep->next, *next; b != NULL; b = next) {
        next = b->next;
        free(b);
    }
    keep->next = NULL;
    arena->next = keep->data;
    arena->left = keep->size;
}

// The reading functions' own records are listed for freeLogRec to tell
// them, and for the assertions to know every arena.
struct evReadState_ evReadState;

void evReadBegin_(struct evArena_ *arena)
{
    assert(arena != NULL && evReadState.arena == NULL);
    evReadState.arena = arena;
}

void evReadEnd_(struct evArena_ *arena)
{
    assert(evReadState.arena == arena);
    (void)arena;
    evReadState.arena = NULL;
}

// Whether p is a piece of any reading function's arena.
static int readersHold(const void *p)
{
    for (const struct ownedEventRec_ *own = evReadState.owned; own != NULL; own = own->nextOwned)
        if (evArenaHolds_(&own->arena, p))
            return 1;
    return 0;
}

int evRecordHoldsArenaPiece_(const struct eventRec *rec)
{
    const unsigned char *bytes = (const unsigned char *)&rec->typeData;
    for (size_t at = 0; at + sizeof(void *) <= sizeof(rec->typeData); at += alignof(void *)) {
        const void *word;
        memcpy(&word, bytes + at, sizeof(word));
        if (word != NULL && readersHold(word))
            return 1;
    }
    return 0;
}

// Every reader takes the members it leaves through the allocators below
// but the occupy request's; types without a reader leave none.
static int readsIntoArena(int type)
{
    return type != EVENT_JOB_OCCUPY_REQ;
}

void readOwnedRecord_(char *body, struct eventRec *logRec, struct ownedEventRec_ *owned)
{
    if (owned == NULL || !readsIntoArena(logRec->type)) {
        assert(evReadState.arena == NULL);
        readEventRecord(body, logRec);
        return;
    }
    owned->inArena = 1;
    evReadBegin_(&owned->arena);
    readEventRecord(body, logRec);
    evReadEnd_(&owned->arena);
}

struct eventRec *renewOwnedRec_(struct ownedEventRec_ *own)
{
    // A reading function never starts inside another's read.
    assert(evReadState.arena == NULL);
    if (!own->listed) {
        own->nextOwned = evReadState.owned;
        evReadState.owned = own;
        own->listed = 1;
    }
    if (own->inArena)
        evArenaReset_(&own->arena);
    else
        freeLogRec(&own->rec);
    memset(&own->rec, 0, sizeof(own->rec));
    own->inArena = 0;
    return &own->rec;
}

int ownedInArena_(const struct eventRec *rec)
{
    for (const struct ownedEventRec_ *own = evReadState.owned; own != NULL; own = own->nextOwned)
        if (rec == &own->rec)
            return own->inArena;
    return 0;
}

void *evCalloc_(size_t count, size_t size)
{
    if (evReadState.arena == NULL)
        return calloc(count, size);
    if (size != 0 && count > (size_t)-1 / size)
        return NULL;
    void *p = evArenaAlloc_(evReadState.arena, count * size);
    if (p != NULL)
        memset(p, 0, count * size);
    return p;
}

char *evStrdup_(const char *text)
{
    if (text == NULL)
        text = "";
    size_t len = strlen(text);
    char *copy = (char *)evMalloc_(len + 1);
    if (copy != NULL)
        memcpy(copy, text, len + 1);
    return copy;
}

char *evStrndup_(const char *text, size_t len)
{
    len = strnlen(text, len);
    char *copy = (char *)evMalloc_(len + 1);
    if (copy != NULL) {
        memcpy(copy, text, len);
        copy[len] = '\0';
    }
    return copy;
}

void *evRealloc_(void *p, size_t size)
{
    if (evReadState.arena == NULL || p == NULL || !evArenaHolds_(evReadState.arena, p)) {
        assert(p == NULL || !readersHold(p));
        return p == NULL ? evMalloc_(size) : realloc(p, size);
    }
    size_t old;
    memcpy(&old, (char *)p - sizeof(size_t), sizeof(old));
    void *grown = evArenaAlloc_(evReadState.arena, size);
    if (grown != NULL)
        memcpy(grown, p, old < size ? old : size);
    return grown;
}

void evFree_(void *p)
{
    if (p == NULL || (evReadState.arena != NULL && evArenaHolds_(evReadState.arena, p)))
        return;
    assert(!readersHold(p));
    free(p);
}
