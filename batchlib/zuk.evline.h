// The line header parser shared by every event line reader: type name,
// version text and event time, then the type's reader.
#ifndef ZUK_EVLINE_H
#define ZUK_EVLINE_H

#include "zuk.h"
#include "zuk.evfield.h"

// How a caller's lines are taken; the readers differ only in these.
struct headerRules {
    int failTexts;      // leave "bad eventName" and the like in zukEventErrMsg
    int needRest;       // a quoted name or version must be followed by text
    int timeFirst;      // read the time before judging the version's value
    int emptyFails;     // an empty line fails before the name is looked for
    const char *name;   // caller named in the trace line
    int traceLevel;
};

// Where a line failed; HEADER_OK when its record is complete.
enum headerStage {
    HEADER_OK = 0,
    HEADER_NAME,
    HEADER_VERSION,
    HEADER_VERSION_VALUE,
    HEADER_TIME,
    HEADER_TYPE,
    HEADER_READER
};

// Parses the line into the record (not cleared here) and sets version, p0
// and zukEventErrMsg; on failure the batch error number holds the reason.
struct ownedEventRec_;
// owned: the reading function's record that logRec is, whose members of
// the usual job and queue lines are then pieces of its arena.
enum headerStage parseEventLine_(char *line, struct eventRec *logRec,
                                 const struct headerRules *rules,
                                 struct ownedEventRec_ *owned = NULL);

// A reading function's own record held with the arena of its members: the
// next call drops the whole arena at once (keeping a block), and
// freeLogRec leaves such a record alone, as its reader releases it.
struct ownedEventRec_ {
    struct eventRec rec;
    struct evArena_ arena;
    int inArena;
    int listed;
    struct ownedEventRec_ *nextOwned;
    // The last line's version text and its number: a file's lines are
    // all of one version, mostly.
    char lastVersion[sizeof(((struct eventRec *)0)->version)];
    float lastVersionNumber;
};
struct eventRec *renewOwnedRec_(struct ownedEventRec_ *own);
// The type's reader over the text after the header, into the arena of
// owned where the type reads into one (owned NULL: onto the heap).
void readOwnedRecord_(char *body, struct eventRec *logRec, struct ownedEventRec_ *owned);
// The number of a version text, kept with owned's last one (owned may be
// NULL).
float evVersionNumber_(const char *text, struct ownedEventRec_ *owned);
// Sets zukEventErrMsg to the "TYPE time" prefix of every failure text of
// a line's reader.
void evMessagePrefix_(const char *name, int eventTime);
int ownedInArena_(const struct eventRec *rec);

// Positions a newly opened live event file at the byte offset its first
// "#" line gives, numbering lines from there; without such a line it logs
// oldText (fn, path) at oldLevel and reads from the start.
void seekLiveFile_(FILE *fp, const char *path, int *lineNum, const char *fn, int oldLevel,
                   const char *oldText);

#endif
