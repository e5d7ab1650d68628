// The line header parser shared by every event line reader: type name,
// version text and event time, then the type's reader.
#ifndef ZUK_EVLINE_H
#define ZUK_EVLINE_H

#include "zuk.h"
#include "zuk.evarena.h"
#include "zuk.evfield.h"

// Where a line failed; HEADER_OK when its record is complete, HEADER_SKIP
// when the caller passes it over.
enum headerStage {
    HEADER_OK = 0,
    HEADER_NAME,
    HEADER_VERSION,
    HEADER_VERSION_VALUE,
    HEADER_TIME,
    HEADER_TYPE,
    HEADER_READER,
    HEADER_SKIP
};

// The texts a failure of the name, the version text, the version's value
// and the time leaves in zukEventErrMsg; NULL leaves what stands there.
struct headerTexts {
    const char *name, *version, *value, *time;
};

// How a caller's line headers are taken: the header parser is one, and
// its callers differ only in these.
struct headerRules {
    struct headerTexts texts;
    int needRest;       // a quoted name or version must be followed by text
    int timeFirst;      // read the time before judging the version's value
    // The name is looked up as soon as it is read and stands in
    // zukEventErrMsg from then on; a line of an unknown name or of no job
    // is passed over (HEADER_SKIP).
    int jobEventsOnly;
    const char *name;   // caller named in the trace line before the reader
    int traceLevel;
};

// The rules of each reading function, side by side in zuk.evline.cpp.
extern const struct headerRules plainHeader_, decryptHeader_, serviceHeader_, streamHeader_,
    rangeHeader_, memoryHeader_, stringHeader_, walkHeader_;

// Parses the header of line (type name, version text, event time) into
// the record (not cleared here) and sets version, p0 and zukEventErrMsg;
// *body is then the text after the header. On failure the batch error
// number holds the reason. owned: the reading function's record that
// logRec is (its last version's number is kept there), or NULL.
enum headerStage parseEventHeader_(char *line, struct eventRec *logRec,
                                   const struct headerRules *rules,
                                   struct ownedEventRec_ *owned, char **body);
// The header, the trace line and the type's reader: the whole record, its
// members in owned's arena when owned is given.
enum headerStage parseEventLine_(char *line, struct eventRec *logRec,
                                 const struct headerRules *rules,
                                 struct ownedEventRec_ *owned = NULL);

// The number of a version text, kept with owned's last one (owned may be
// NULL).
float evVersionNumber_(const char *text, struct ownedEventRec_ *owned);
// Sets zukEventErrMsg to the "TYPE time" prefix of every failure text of
// a line's reader.
void evMessagePrefix_(const char *name, int eventTime);

// Positions a newly opened live event file at the byte offset its first
// "#" line gives, numbering lines from there; without such a line it logs
// oldText (fn, path) at oldLevel and reads from the start.
void seekLiveFile_(FILE *fp, const char *path, int *lineNum, const char *fn, int oldLevel,
                   const char *oldText);

#endif
