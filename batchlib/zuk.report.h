// Internal side of the long report's sections: the formatted item printer
// and the report's date text, shared by every section source.
#ifndef ZUK_REPORT_H
#define ZUK_REPORT_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include <string>

#include "lib.misc.h"

#include "zuk.util.h"

// Formats one item at any length and hands it to the line printer.
// Every caller passes a literal format: the parse of a format is kept by its
// address.
void prtLinef_(const char *format, ...) __attribute__((format(printf, 1, 2)));

// As snprintf, for the formats of the report.
int reportFormat_(char *buf, size_t size, const char *format, ...) __attribute__((format(printf, 3, 4)));

// Text of len bytes through the line printer, as prtLine prints it. Two
// texts print as their join does when the second opens with no blank or the
// first ends with a newline: a wrap drops only a blank that opens a text.
// A padded text has 16 bytes after it that may be read.
void prtRun_(const char *text, size_t len, bool padded);

// Items joined into one text with the start of each kept, printed in one
// pass of the line printer as they would print one by one: a wrap that
// falls on the start of an item drops the blank that opens it. A run keeps
// its room from job to job; a print empties it.
struct itemRun_ {
    char *text = NULL;
    size_t len = 0, size = 0;
    uint32_t *starts = NULL;
    size_t count = 0, room = 0;
};

void itemRunGrow_(itemRun_ &run, size_t n);
void itemRunGrowStarts_(itemRun_ &run);

inline void itemRunPut_(itemRun_ &run, const char *piece, size_t n)
{
    if (run.size - run.len < n)
        itemRunGrow_(run, n);
    copyShortRun_(run.text + run.len, piece, n);
    run.len += n;
}

// Opens the next item at the end of the text.
inline itemRun_ &itemRunOpen_(itemRun_ &run)
{
    if (run.count == run.room)
        itemRunGrowStarts_(run);
    run.starts[run.count++] = (uint32_t)run.len;
    return run;
}

// The run's end after it has room for n more bytes at at.
char *itemPenGrow_(itemRun_ &run, char *at, size_t n);
// The end of the number written at at, where the run's room ends at end.
char *itemPenDecimal_(itemRun_ &run, char *at, char *end, long value);

// A chain of pieces (run << a << b ...) writes through a pen that holds
// the run's end and room in registers until the chain's end: the bytes it
// copies may alias anything, the run's fields included, and would make
// every piece read them again. Nothing else may use the run before the
// chain's end.
struct itemPen_ {
    itemRun_ &run;
    char *at, *end;
    itemPen_(itemRun_ &r, const char *piece, size_t n)
        : run(r), at(r.text + r.len), end(r.text + r.size)
    {
        put(piece, n);
    }
    itemPen_(itemRun_ &r, long value) : run(r), at(r.text + r.len), end(r.text + r.size) { number(value); }
    itemPen_(const itemPen_ &) = delete;
    itemPen_ &operator=(const itemPen_ &) = delete;
    ~itemPen_() { run.len = (size_t)(at - run.text); }

    void put(const char *piece, size_t n)
    {
        if ((size_t)(end - at) < n) {
            at = itemPenGrow_(run, at, n);
            end = run.text + run.size;
        }
        copyShortRun_(at, piece, n);
        at += n;
    }
    // A number as "%d" and "%ld" write it. Counts, slots and priorities
    // of one or two digits are the common ones: written here.
    void number(long value)
    {
        if ((unsigned long)value < 100 && end - at >= 2) {
            if (value < 10) {
                *at++ = (char)('0' + value);
            } else {
                at[0] = (char)('0' + value / 10);
                at[1] = (char)('0' + value % 10);
                at += 2;
            }
            return;
        }
        at = itemPenDecimal_(run, at, end, value);
        end = run.text + run.size;
    }
};

inline itemPen_ &&operator<<(itemPen_ &&pen, const char *piece)
{
    pen.put(piece, strlen(piece));
    return static_cast<itemPen_ &&>(pen);
}

inline itemPen_ &&operator<<(itemPen_ &&pen, long value)
{
    pen.number(value);
    return static_cast<itemPen_ &&>(pen);
}

inline itemPen_ &&operator<<(itemPen_ &&pen, int value)
{
    pen.number(value);
    return static_cast<itemPen_ &&>(pen);
}

inline itemPen_ operator<<(itemRun_ &run, const char *piece)
{
    return itemPen_(run, piece, strlen(piece));
}

inline itemPen_ operator<<(itemRun_ &run, long value)
{
    return itemPen_(run, value);
}

inline itemPen_ operator<<(itemRun_ &run, int value)
{
    return itemPen_(run, (long)value);
}

// Prints the items (none prints nothing) and empties the run.
void itemRunPrint_(itemRun_ &run);

// A number as %W.Pf writes it (P 1 or 2, W below 10) at at, 24 bytes at
// most; the end of the text, or NULL for a value left to snprintf (not
// finite, or too large).
char *putFixed_(char *at, double value, int width, int precision);

// A string literal with what printing it does to the column, worked out as
// it compiles: the offset of its first newline (its length without one) and
// the length of its last line. Only a literal with no tab whose lines after
// the first cannot reach the wrap column is shaped: printed from a column
// where its first line does not wrap, it needs no scan.
struct reportLiteral_ {
    const char *text;
    size_t len, first, tail;
    bool lines, shaped;
    template <size_t N>
    consteval reportLiteral_(const char (&t)[N])
        : text(t), len(N - 1), first(N - 1), tail(0), lines(false), shaped(true)
    {
        size_t line = 0;
        for (size_t i = 0; i < len; i++) {
            if (t[i] == '\t')
                shaped = false;
            if (t[i] != '\n')
                continue;
            if (!lines)
                first = i;
            else if (i - line > LITERAL_LINE_MAX)
                shaped = false;
            lines = true;
            line = i + 1;
        }
        tail = len - line;
        if (lines && tail > LITERAL_LINE_MAX)
            shaped = false;
    }
    // A line of this length from the first column ends just before the wrap column.
    static const size_t LITERAL_LINE_MAX = 79;
};

// Room at the end of standard output's buffer for bytes put there directly.
// A line-buffered or unbuffered stream keeps its write end at or before its
// write position, so that every byte goes through the stream's own routines
// (which flush at a newline): it has none.
inline size_t stdoutRoom_(const FILE *out)
{
    return out->_IO_write_end > out->_IO_write_ptr ? (size_t)(out->_IO_write_end - out->_IO_write_ptr) : 0;
}

// Bytes for standard output as they are: no wrapping, no column kept.
// They go straight into the stream's buffer when they fit, as putc_unlocked
// does; a full, line-buffered or unbuffered stream (whose write end is at or
// before its write position) takes them through fwrite_unlocked. The report
// is single-threaded: no stream lock.
inline void prtRaw_(const char *text, size_t n)
{
    FILE *out = stdout;
    if (stdoutRoom_(out) >= n) {
        copyShortRun_(out->_IO_write_ptr, text, n);
        out->_IO_write_ptr += n;
        return;
    }
    fwrite_unlocked(text, 1, n, out);
}

// A literal that may wrap, or any in an unformatted report, through the
// line printer.
void prtLiteralScanned_(const reportLiteral_ &literal);

// A string literal through the line printer as prtLine prints it. Its shape
// is known as it compiles: one that cannot wrap from the column is copied
// out as it is.
inline void prtLiteral_(const reportLiteral_ &literal)
{
    int col = cursor;
    if (unFormatSig || !literal.shaped || (col <= 80 && (size_t)col + literal.first > 80)) {
        prtLiteralScanned_(literal);
        return;
    }
    prtRaw_(literal.text, literal.len);
    cursor = literal.lines ? 1 + (int)literal.tail : col + (int)literal.len;
}

// The field as prtWord prints it, written at to: the text (len bytes) cut
// to the width and placed in it, then one blank; width + 1 bytes, for widths
// 1 to WORD_WIDTH_MAX.
static const int WORD_WIDTH_MAX = 199;
// Inline: the widths are constants where the report calls it.
inline size_t wordText_(char *to, int width, const char *text, size_t len, int align)
{
    size_t w = (size_t)width;
    size_t shown = len < w ? len : w;
    size_t before = 0;
    if (align < 0 || (align > 0 && len < w))
        before = align < 0 ? w - shown : (len + (w - len) / 2) - len;
    // Report fields are narrow: blanks over the whole field, then the text.
    static const char blanks[] = "                                                                ";
    if (w + 1 < sizeof blanks)
        copyShortRun_(to, blanks, w + 1);
    else
        memset(to, ' ', w + 1);
    copyShortRun_(to + before, text, shown);
    return w + 1;
}

// A date of the report, held in place with its length.
struct reportDateText_ {
    char text[80];
    size_t len;
    const char *c_str() const { return text; }
};

inline itemPen_ &&operator<<(itemPen_ &&pen, const reportDateText_ &date)
{
    pen.put(date.text, date.len);
    return static_cast<itemPen_ &&>(pen);
}

inline itemPen_ operator<<(itemRun_ &run, const reportDateText_ &date)
{
    return itemPen_(run, date.text, date.len);
}

// A date of the report: with the year when the display asks for it.
reportDateText_ reportDate_(time_t t);

// Status bits of a job record and flags of its provisioning record, as the
// report sections test them.
enum {
    ST_PEND = 0x1,
    ST_PSUSP = 0x2,
    ST_RUN = 0x4,
    ST_SSUSP = 0x8,
    ST_USUSP = 0x10,
    ST_EXIT = 0x20,
    ST_DONE = 0x40,
    ST_PDONE = 0x80,
    ST_WAIT = 0x200,
    ST_PROVISION = 0x20000,
};
enum {
    GK_PROVISIONING = 0x1,
    GK_PREDISPATCHED = 0x2,
    GK_IMAGE_SAVED = 0x8,
    GK_RESTORING = 0x10,
    GK_MIGRATING = 0x80,
    GK_CHKPNT_STARTING = 0x200,
    GK_CHKPNT_RESTORING = 0x800,
    GK_RESTART_SHUTDOWN = 0x2000,
};

// The run-time limit flag of a hard memory limit, and the CPU time below
// which a job counts as having used none.
enum { FLAG_HARD_MEM = 0x2 };
constexpr double CPU_TIME_MIN = 0.0001;

struct nameList;

// Switches of the report's host lists: condensed into counted names,
// hypervisor names replaced by the virtual machines, HPC wording.
bool shortHostList_(void);
bool hypervisorsHidden_(void);
bool hpcWording_(void);

// A host list condensed into distinct names with counts; the process ends
// with status 99 when that fails. The second result lets the virtual
// machines stand beside the hosts.
struct nameList *condensedHosts_(char **names, int n, bool second);

#endif
