// The arena of a reading function's own event record and the allocators
// every record reader takes its members with; the rule of who takes, frees
// and keeps what opens zuk.evarena.cpp.
#ifndef ZUK_EVARENA_H
#define ZUK_EVARENA_H

#include "zuk.h"

#include <stddef.h>
#include <stdlib.h>
#include <string.h>

// A record's arena: its members taken one after another from a few large
// blocks, all released at once. Each piece is 8-byte aligned and carries its
// size before it, so that a grown list can be copied.
struct evArenaBlock_;
struct evArena_ {
    struct evArenaBlock_ *blocks;
    char *next;
    size_t left;
};
// Takes size bytes from a new block of the arena.
void *evArenaAllocBlock_(struct evArena_ *arena, size_t size);
inline void *evArenaAlloc_(struct evArena_ *arena, size_t size)
{
    size_t need = sizeof(size_t) + ((size + 7) & ~(size_t)7);
    if (need < size || need > arena->left)
        return evArenaAllocBlock_(arena, size);
    char *piece = arena->next;
    memcpy(piece, &size, sizeof(size));
    arena->next += need;
    arena->left -= need;
    return piece + sizeof(size_t);
}
int evArenaHolds_(const struct evArena_ *arena, const void *p);
// Keeps one block for the next record and releases the others.
void evArenaReset_(struct evArena_ *arena);

// A reading function's own record held with the arena of its members.
struct ownedEventRec_ {
    struct eventRec rec;
    struct evArena_ arena;
    int inArena;        // the members of rec are pieces of arena
    int listed;
    struct ownedEventRec_ *nextOwned;
    // The last line's version text and its number: a file's lines are
    // all of one version, mostly.
    char lastVersion[sizeof(((struct eventRec *)0)->version)];
    float lastVersionNumber;
};
// Drops what the previous call's record held and gives the record back
// zero-filled.
struct eventRec *renewOwnedRec_(struct ownedEventRec_ *own);
// The type's reader over the text after the header, into the arena of
// owned where the type reads into one (owned NULL: onto the heap).
void readOwnedRecord_(char *body, struct eventRec *logRec, struct ownedEventRec_ *owned);
// Whether rec is a reading function's own record held in its arena.
int ownedInArena_(const struct eventRec *rec);

// The read into arena, opened and closed around one reader: the only
// caller is readOwnedRecord_ (and tests of the field toolkit).
void evReadBegin_(struct evArena_ *arena);
void evReadEnd_(struct evArena_ *arena);

// The read that is open and the reading functions' own records, written in
// zuk.evarena.cpp only. evMalloc_ reads it inline, and takes a piece of a
// block inline: as a call, it costs the readers 224 instructions a line
// of the event log budget's file (+2.6 %, callgrind).
struct evReadState_ {
    struct evArena_ *arena;          // the open read's, NULL outside a read
    struct ownedEventRec_ *owned;    // every reading function's own record
};
extern struct evReadState_ evReadState;

// The members a reader allocates: from the arena of the open read, else
// from the heap. evFree_ leaves pieces of that arena alone and frees
// everything else; evRealloc_ moves an arena piece to a larger one of the
// same arena. evStrdup_ copies a null text as "".
inline void *evMalloc_(size_t size)
{
    return evReadState.arena == NULL ? malloc(size) : evArenaAlloc_(evReadState.arena, size);
}
void *evCalloc_(size_t count, size_t size);
char *evStrdup_(const char *text);
char *evStrndup_(const char *text, size_t len);
void *evRealloc_(void *p, size_t size);
void evFree_(void *p);

// Whether a member of the per-type record of rec is a piece of a reading
// function's arena (each pointer-sized word of typeData is looked at: the
// members themselves, not what they point to), for the assertions of the
// release and the copy.
int evRecordHoldsArenaPiece_(const struct eventRec *rec);

#endif
