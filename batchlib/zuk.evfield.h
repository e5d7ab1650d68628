// The field toolkit of the event record readers and writers. A reader walks
// the text after the line header with one cursor that only moves forward and
// never past the line's NUL; each field is one call below, and a failure
// leaves its reason in zukEventErrMsg after the "TYPE time" prefix and gives
// the batch error number the reader returns (46 bad format, 55 no memory,
// 53 user lookup). A writer puts each field after one blank into the line
// buffer the dispatcher hands it (zuk.evout.h); zuk_puteventrec writes the
// line only when the writer succeeded, so a failed writer leaves nothing.
//
// Reading a record, the usual shape:
//     char *cp = line;
//     if (evNums_(&cp, "dd", {&rec->jobId, &rec->idx}, "%s offset[%d:%d]: jobId idx"))
//         return ZUKE_EVENT_FORMAT;
//     if ((rc = evHeapStr_(&cp, &rec->userName, "userName", EV_AFTER_QUOTE)))
//         return rc;
//     if (evAtLeast_(9.1)) ... else ...;   // version gates
// Every number is converted by hand, as sscanf would take it
// (lib.decimal.h), and each conversion reads no further than its own
// field, so a line of long lists is read in time linear in the line.
// Release and copy of the record are rows of the type table (zuk.evtype.cpp):
// a release frees each owned pointer only when set and clears it; a copy
// takes the whole record, clears every owned pointer of the copy and then
// duplicates them one by one, so a copy that fails half-way holds only its
// own data and freeLogRec on it never touches the source. A reader takes
// the members it leaves as zuk.evarena.cpp says.
#ifndef ZUK_EVFIELD_H
#define ZUK_EVFIELD_H

#include "zuk.h"
#include "zuk.evarena.h"
#include "zuk.evout.h"
#include "lib.decimal.h"

#include <initializer_list>
#include <locale.h>
#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

// Where a heap string read leaves the cursor: on the blank after the closing
// quote, or past that blank (as fixed fields and list elements always do).
enum evStrStep { EV_AFTER_QUOTE = 0, EV_AFTER_BLANK = 1 };

// Appends to zukEventErrMsg, bounded: the literal's leading "%s" stands for
// the text already there, the rest is formatted with the arguments.
void evMessage_(const char *literal, ...);

// Ends a scanned group: got is how many of its want fields were
// converted (a negative got counts as none) and consumed the characters
// they took. Success moves the cursor past the group and one
// blank and returns 0; else the literal "%s offset[%d:%d]..." is appended
// with the group's column and failing field and 46 returned. Up to six
// element indices fill further "%d" of the literal.
int evScanned_(char **cp, int got, int want, int consumed, const char *literal, int i1 = 0,
               int i2 = 0, int i3 = 0, int i4 = 0, int i5 = 0, int i6 = 0);

// One number as "%d" or "%lld" converts it (blanks, a sign, digits), the
// pointer moved past it; 0 and nothing moved when there is none. Linear in
// what it reads, unlike sscanf, which measures the rest of the line first.
inline int evTakeNum_(const char **p, long long *value)
{
    return takeWhole_(p, value);
}

// One blank-free word (an unquoted host name): its start and length, 0
// when there is none, the pointer moved past it. Linear in the word,
// unlike a "%s" scan.
size_t evTakeWord_(const char **p, const char **word);

// A scanned group of numbers through evTakeNum_, ended as evScanned_ ends
// one: evInts_(&cp, {&a, &b}, "%s offset[%d:%d]: a b").
int evInts_(char **cp, std::initializer_list<int *> fields, const char *literal, int i1 = 0,
            int i2 = 0, int i3 = 0, int i4 = 0, int i5 = 0, int i6 = 0);
// Numbers as sscanf(text, "%d%d...%n") takes them: how many were converted
// (each into its int as "%d" holds it), and, when all were, the characters
// consumed.
int evTakeInts_(const char *text, std::initializer_list<int *> fields, int *consumed);

// A scanned group of numbers of the kinds given, one letter a field: 'd'
// an int as "%d" holds it, 'f' a float as "%f", 'g' a double as "%lf";
// ended as evScanned_ ends one. No scanf: see lib.decimal.h.
int evNums_(char **cp, const char *kinds, std::initializer_list<void *> fields, const char *literal);
int evInt64_(char **cp, int64_t *field, const char *literal, int i1 = 0);
// A long number saturated to 32 bits, as the "%ld" numbers of the lines are
// held; evLongs_ is evInts_ with the numbers held so.
int evClampInt_(long long v);
int evLongs_(char **cp, std::initializer_list<int *> fields, const char *literal);

// The cursor's offset from the line start p0 (0 when no line start is
// known, as for a reader called on its own), and the message column of the
// cursor (counted from 1 at p0).
int evOffset_(const char *cp);
int evColumn_(const char *cp);

// Moves the cursor n characters on, stopping on the line's NUL (for the
// consumed counts that readArrayRange and its kind report).
void evAdvance_(char **cp, int n);

// A count field ("%d%n"): a count larger than the characters left on the
// line cannot be honest and is refused before anything is allocated (46,
// field number 2, count 0). Negative counts pass; callers allocate nothing.
int evCount_(char **cp, int *count, const char *literal);

// The quoted string of text at in, as stripQStr takes it (the first quote
// on, a doubled quote for one): the consumed count, its body after the
// opening quote and its length once unquoted, or -1 when it is not closed.
// evUnquote_ writes such a body of len bytes and a NUL to out.
int evQuotedSpan_(const char *in, const char **body, size_t *len);
void evUnquote_(const char *body, size_t len, char *out);

// Quoted strings. Fixed: into a char array of size bytes (nonEmpty refuses
// ""), cursor past the blank. Heap: a new copy owned by the record, taken
// with evMalloc_.
int evFixedStr_(char **cp, char *field, size_t size, const char *label, int nonEmpty);
// The heap string with a label of the form "name[%d]" printed with index,
// only when the field fails; a negative index takes the label as it stands.
int evHeapStrAt_(char **cp, char **field, const char *labelFormat, int index,
                 enum evStrStep step);
inline int evHeapStr_(char **cp, char **field, const char *label, enum evStrStep step)
{
    return evHeapStrAt_(cp, field, label, -1, step);
}

// A counted list of heap strings: the count (evCount_), then each element
// quoted, cursor past the blank after each. A bad element appends
// "%s offset[%d:1]: label[i]" and leaves the count at the elements read.
int evStrArray_(char **cp, int *count, char ***array, const char *countLiteral,
                const char *label);

// One quoted element of a list, read straight (no end-of-line test):
// cursor past the blank; a bad element appends "%s offset[%d:1]: label[i]".
int evElemStr_(char **cp, char **field, const char *label, int index);

// The elements of such a list whose count was read already: a count
// below 1 allocates nothing and gives 55 with the count 0.
int evStrElements_(char **cp, int *count, char ***array, const char *label);

// The count that goes with a list that is written or copied: the count as
// it stands (one below 1 has no items and stays as it was read), except 0
// for a positive count whose list is not there.
inline int evListCount_(int count, const void *items)
{
    return count > 0 && items == NULL ? 0 : count;
}

// Releases a counted list of owned strings and clears the pointer.
void evFreeList_(int count, char ***list);

// The C locale, in which every number of an event line is read and
// written: the dispatchers switch the thread to it around each reader and
// writer, so "%f" fields keep their decimal point whatever the program's
// own locale. (locale_t)0 when it cannot be had.
locale_t evCLocale_();

// Version gates on the record's version, with the tolerance that makes the
// float of "9.1" equal to 9.1. Inline: a line passes dozens of them. The
// forms with v test a version of the caller's (a writer's record).
inline int evVersionEquals_(double v, double x)
{
    return fabs(v - x) <= 1e-5 * fabs(v);
}

inline int evAtLeast_(double v, double x)
{
    return evVersionEquals_(v, x) || v > x;
}

inline int evVersionEquals_(double x)
{
    return evVersionEquals_((double)version, x);
}

inline int evAtLeast_(double x)
{
    return evAtLeast_((double)version, x);
}

inline int evAbove_(double x)
{
    return !evVersionEquals_(x) && (double)version > x;
}

// The user name of a record older than its name field, from its user id;
// 53 with one log line naming the reader when there is no such user.
int evUserName_(int uid, char *name, size_t size, const char *reader);

// Writers: 0, or 54 when the stream refuses the write. Strings are quoted
// with inner quotes doubled and line feeds dropped, so no field can end the
// line early; a null string is refused (54).
int evPutf_(FILE *fp, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
int evPutStr_(FILE *fp, const char *text);
// Several strings in turn, up to the first refused.
int evPutStrs_(FILE *fp, std::initializer_list<const char *> texts);
// The text when the bit is set, nothing otherwise.
inline int evPutIf_(FILE *fp, int bit, const char *text)
{
    return bit ? evPutStr_(fp, text) : 0;
}
// A host list as writeHostList writes it, ZUKE_SYS_CALL when that fails;
// evPutHosts_ writes a missing list or a negative count as an empty list.
inline int evPutHostList_(FILE *fp, int count, char **hosts)
{
    return writeHostList(fp, count, hosts) != 0 ? ZUKE_SYS_CALL : 0;
}
inline int evPutHosts_(FILE *fp, int count, char **hosts)
{
    return evPutHostList_(fp, hosts == NULL || count < 0 ? 0 : count, hosts);
}

// A copy of a text, NULL for none; ZUKE_NO_MEM when memory runs out.
inline int evCopyStr_(char **to, const char *from)
{
    *to = NULL;
    return from != NULL && (*to = strdup(from)) == NULL ? ZUKE_NO_MEM : 0;
}

#endif
