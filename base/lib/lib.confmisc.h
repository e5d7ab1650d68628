// Internal logical-line readers over streams, in-memory texts and buffered
// file handles. A returned line lives in the reader's own buffer until the
// reader's next call.
#ifndef LIB_CONFMISC_H
#define LIB_CONFMISC_H

#include <stdint.h>
#include <stdio.h>

char *getNextLineD2_(FILE *fp, int *lineNum, int confMode, char **rawLine, int wantRaw);
char *getNextLineD_(FILE *fp, int *lineNum, int confMode);
char *getNextLineC_(FILE *fp, int *lineNum, int confMode);
char *getNextLine_(FILE *fp, int confMode);
char *getBufNextLineD_(char **cursor, int *lineNum, int confMode);
char *getBufNextLineC_(char **cursor, int *lineNum, int confMode);
char *_getNextLine_(FILE *fp, int *lineNum, int confMode);
// The same non-blank lines in a buffer of the caller's (freed at the end of
// the input, and by the caller when it stops early): for readers that may
// run in the middle of another reader's line, such as the configuration
// read on first use, which must leave that line as it was.
struct growBuf_;
char *getNextLineOwn_(FILE *fp, int *lineNum, int confMode, growBuf_ *buf);
char *getBufNextLineOwn_(char **cursor, int *lineNum, int confMode, growBuf_ *buf);
void subNewLine_(char *text);

struct fileHandler *_openfile_(const char *path, const char *mode, int bufSize,
                               int64_t startOffset, int64_t endMark);
void _closefile_(struct fileHandler *fh);
void _freefilehandler_(struct fileHandler *fh);
char *_getNextLine3_(struct fileHandler *fh, int *lineNum, int confMode, int *eof);
int read3_(struct fileHandler *fh, char *buf, int count, int *lineNum, int *eof);
char *getNextWord3_(struct fileHandler *fh, char *buf, int size, int *lineNum, int *eof);

// Reads lines from next(arg) up to an End line and checks the name after
// End; the section skips of plain and conditional files share it.
void skipSectionLines_(char *(*next)(void *), void *arg, int *lineNum, const char *fname,
                       const char *sectionName, const char *caller);

#endif
