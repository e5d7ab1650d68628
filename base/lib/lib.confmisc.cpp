// Configuration line reader: turns raw text from a stream, an in-memory
// text or a buffered file handle into logical lines (comments removed,
// continuations joined, white space made blanks, trailing blanks trimmed),
// and checks the #include lines of section files. The section toolkit
// below reads Begin/End sections of those files into key lists.
#include "zo.h"
#include "lib.confmisc.h"
#include "lib.words.h"
#include "lib.id.h"

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <fcntl.h>
#include <pwd.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

static const size_t LINE_BUF_START = 4352;
static const size_t LINE_BUF_STEP = 512;
static const int FILE_BUF_DEFAULT = 32768;

// A reader's line buffer is kept between calls and reused, so the line it
// returns is valid until that reader's next call.
static int startBuf(growBuf_ *b)
{
    return b->data != NULL ? 0 : growBufTo_(b, LINE_BUF_START);
}

// The six ASCII white-space bytes: tab, newline, vertical tab, form feed
// and carriage return are 9 to 13.
static inline int isWhiteByte(int c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Bytes that the logical-line rules look at; everything else is text.
enum byteClass : unsigned char { BC_TEXT, BC_WHITE, BC_NEWLINE, BC_QUOTE, BC_HASH, BC_BACKSLASH };

// The bytes that the rules act on in configuration mode, with their
// classes; outside it they are text. The block scan looks for these beside
// the control bytes, so a rule byte is added here (and its rule where the
// readers switch on the classes).
struct ruleByte {
    unsigned char byte;
    byteClass cls;
};
static constexpr ruleByte ruleBytes[] = {{'"', BC_QUOTE}, {'#', BC_HASH}, {'\\', BC_BACKSLASH}};

struct byteClassTable {
    unsigned char of[256];
    constexpr byteClassTable() : of(), run(), plainRun()
    {
        of[(unsigned char)' '] = of[(unsigned char)'\t'] = of[(unsigned char)'\v'] = BC_WHITE;
        of[(unsigned char)'\f'] = of[(unsigned char)'\r'] = BC_WHITE;
        of[(unsigned char)'\n'] = BC_NEWLINE;
        for (const ruleByte &r : ruleBytes)
            of[r.byte] = r.cls;
        for (int c = 0; c < 256; c++)
            run[c] = of[c] == BC_TEXT ? (char)c : of[c] == BC_WHITE ? ' ' : '\0';
        run[0] = '\0';
        for (int c = 0; c < 256; c++)
            plainRun[c] = of[c] >= BC_QUOTE ? (char)c : run[c];
    }
    // What a byte becomes in a run of plain text: white space a blank;
    // 0 for the bytes that end a run (rule bytes and the terminator).
    char run[256];
    // The same outside configuration mode, where quotes, hashes and
    // backslashes are text.
    char plainRun[256];
};
static constexpr byteClassTable byteClasses;

// The bytes of a block equal to any rule byte, with the block form's own
// compare: one compare a rule byte, joined.
template <class Equal, size_t... I>
static inline auto anyRuleByte(Equal equal, std::index_sequence<I...>)
{
    return (equal(ruleBytes[I].byte) | ...);
}
static constexpr auto ruleByteIndexes = std::make_index_sequence<sizeof(ruleBytes) / sizeof(ruleBytes[0])>();

// Both readers take text in blocks: copyScanBlock copies one whole and gives
// the bytes in it that need a look (the control bytes, which hold the
// terminator and the line end, and in configuration mode the rule bytes)
// as a mask in the bytes' order, each flag exact; firstLook is the offset
// of the first flagged byte. Sixteen-byte blocks with SSE2, in place of
// the eight-byte and byte loops alone, take the reader from 8.4 to 4.8
// instructions a byte of bench_confreader's file (callgrind); elsewhere a
// block is eight bytes in a word.
#ifdef __SSE2__
static const size_t SCAN_BLOCK = 16;
typedef unsigned blockLooks;

template <int confMode>
static inline blockLooks copyScanBlock(const unsigned char *p, char *out)
{
    __m128i x = _mm_loadu_si128((const __m128i *)p);
    _mm_storeu_si128((__m128i *)out, x);
    // A control byte, less the largest control byte, saturates to 0.
    __m128i look = _mm_cmpeq_epi8(_mm_subs_epu8(x, _mm_set1_epi8(' ' - 1)), _mm_setzero_si128());
    if (confMode) {
        auto equal = [x](unsigned char c) { return _mm_cmpeq_epi8(x, _mm_set1_epi8((char)c)); };
        look = _mm_or_si128(look, anyRuleByte(equal, ruleByteIndexes));
    }
    return (unsigned)_mm_movemask_epi8(look);
}

static inline size_t firstLook(blockLooks looks)
{
    return (size_t)__builtin_ctz(looks);
}
#else
static const size_t SCAN_BLOCK = 8;
typedef uint64_t blockLooks;

// Each byte's flag is its high bit, and no sum carries into the next byte:
// a byte's low seven bits plus at most 0x7f stay below 0x100.
template <int confMode>
static inline blockLooks copyScanBlock(const unsigned char *p, char *out)
{
    const uint64_t ones = 0x0101010101010101ULL, lows = ones * 0x7f, highs = ones * 0x80;
    uint64_t x;
    memcpy(&x, p, sizeof(x));
    memcpy(out, &x, sizeof(x));
    if (std::endian::native == std::endian::big)
        x = __builtin_bswap64(x);  // the first byte in the lowest bits
    // Bytes from a blank up reach the high bit with 0x80 - ' ' added.
    uint64_t look = ~(((x & lows) + ones * (0x80 - ' ')) | x) & highs;
    if (confMode) {
        auto equal = [=](unsigned char c) {
            uint64_t d = x ^ (ones * c);  // 0 in the bytes equal to c
            return ~(((d & lows) + lows) | d) & highs;
        };
        look |= anyRuleByte(equal, ruleByteIndexes);
    }
    return look;
}

static inline size_t firstLook(blockLooks looks)
{
    return (size_t)__builtin_ctzll(looks) >> 3;
}
#endif

// Copies the whole blocks of p[0, len) to out at the same offsets and
// calls look(at) for each flagged byte in order until it returns false;
// the offset of that byte, or the length of the whole blocks when look
// never stopped. Nothing past the last whole block is loaded or stored.
template <int confMode, class Look>
static inline size_t scanBlocks(const unsigned char *p, char *out, size_t len, Look look)
{
    size_t whole = len - len % SCAN_BLOCK;
    for (size_t off = 0; off < whole; off += SCAN_BLOCK)
        for (blockLooks looks = copyScanBlock<confMode>(p + off, out + off); looks != 0; looks &= looks - 1) {
            size_t at = off + firstLook(looks);
            if (!look(at))
                return at;
        }
    return whole;
}

// The bytes of p from offset n into out, made what runOf makes them, up to
// the first that ends a run or offset max; the offset reached.
static inline size_t runByBytes(const unsigned char *p, char *out, size_t n, size_t max, const char *runOf)
{
    for (char m; n < max && (m = runOf[p[n]]) != '\0'; n++)
        out[n] = m;
    return n;
}

// The physical lines of a stream reader: each is taken whole with getdelim
// into this buffer, and no byte of the stream waits in it between two
// calls of a reader, so that the stream stands just past the last line end
// read and other readers of the same stream (fgets, getc, ftell and fseek)
// go on from there.
struct physicalLineBuf {
    char *data;
    size_t room;
};
// The memory is kept from call to call for getdelim to reuse, and this
// file static is its one home: the stream readers' signatures are fixed
// and carry no place for it. It is all the static holds; what the one-line
// path hands to the full reader goes through their arguments.
static physicalLineBuf physical;

// A physical line that the one-line path leaves to the full reader: the
// bytes of the logical line already in place and the quote flag there, and
// the rest of the physical line, still in the getdelim buffer, which the
// full reader takes up (the one-line path has put the bytes before it into
// the line).
struct lineHandOver {
    size_t n;
    int inQuote;
    const unsigned char *p, *end;
};

// Plain text and white space of p up to end into out, at most room bytes,
// up to the first byte that needs a look; p moves past what was taken.
// Outside configuration mode only control bytes end a run: event lines,
// full of quotes, then go over in long runs (the stream reader from 4,400
// to 900 instructions a line of bench_eventread's file, callgrind).
template <int confMode>
static inline size_t takeRunIn(const unsigned char *&cursor, const unsigned char *end, char *out, size_t room)
{
    // A local cursor: stores of text bytes could otherwise alias the
    // caller's and force it to be reread for every byte.
    const unsigned char *p = cursor;
    const char *runOf = confMode ? byteClasses.run : byteClasses.plainRun;
    // The run moves through the buffer and the room alike.
    size_t limit = room < (size_t)(end - p) ? room : (size_t)(end - p);
    // A flagged byte that the run table lets through (white space but the
    // newline becomes a blank) is mended in place and the run goes on.
    size_t n = scanBlocks<confMode>(p, out, limit, [&](size_t at) {
        char m = runOf[p[at]];
        if (m == '\0')
            return false;
        out[at] = m;
        return true;
    });
    n = runByBytes(p, out, n, limit, runOf);
    cursor = p + n;
    return n;
}

static inline size_t takeRunFrom(const unsigned char *&cursor, const unsigned char *end, char *out,
                                 size_t room, int confMode)
{
    return confMode ? takeRunIn<1>(cursor, end, out, room) : takeRunIn<0>(cursor, end, out, room);
}

// Byte sources of the reader family: get() gives a byte as an unsigned
// value or a negative end code; unget() gives back the byte just read.
// begin() and finish() bracket one line: a source may keep its position in
// locals meanwhile, since the reader holds it by value. begin() takes up a
// physical line that the one-line path handed over, if any.
struct streamOrigin {
    FILE *fp;
    physicalLineBuf *lines;
};

struct streamSource {
    streamOrigin from;
    const unsigned char *p = nullptr, *end = nullptr;
    void begin(const lineHandOver *handOver)
    {
        if (handOver != nullptr) {
            p = handOver->p;
            end = handOver->end;
        }
    }
    // Bytes of the line taken but not used (a line cut short when the
    // buffer cannot grow) go back to the stream.
    void finish()
    {
        if (p < end)
            fseek(from.fp, -(long)(end - p), SEEK_CUR);
        p = end = nullptr;
    }
    int get()
    {
        if (p < end)
            return *p++;
        ssize_t n = getdelim(&from.lines->data, &from.lines->room, '\n', from.fp);
        if (n <= 0) {
            p = end = nullptr;
            return EOF;
        }
        p = (const unsigned char *)from.lines->data;
        end = p + n;
        return *p++;
    }
    void unget(int) { p--; }
    size_t takeRun(char *out, size_t room, int confMode) { return takeRunFrom(p, end, out, room, confMode); }
    int skipLine()
    {
        // A physical line runs to its line end: the rest of it is here.
        const unsigned char *nl = (const unsigned char *)memchr(p, '\n', (size_t)(end - p));
        if (nl != NULL) {
            p = nl + 1;
            return '\n';
        }
        p = end;
        return get();
    }
};

struct textSource {
    char **cursor;
    const char *p = nullptr;
    void begin(const lineHandOver *) { p = *cursor; }
    void finish() { *cursor = const_cast<char *>(p); }
    int get() { return *p ? (unsigned char)*p++ : -1; }
    void unget(int) { p--; }
    size_t takeRun(char *out, size_t room, int confMode)
    {
        // The terminator ends every run, so no end is needed.
        size_t n = runByBytes((const unsigned char *)p, out, 0, room,
                              confMode ? byteClasses.run : byteClasses.plainRun);
        p += n;
        return n;
    }
    int skipLine()
    {
        const char *nl = strchr(p, '\n');
        p = nl ? nl + 1 : p + strlen(p);
        return nl ? '\n' : -1;
    }
};

// Skips through the next newline one byte at a time; the newline, or the
// source's end code.
template <class Source>
static int skipByBytes(Source &src)
{
    int c;
    while ((c = src.get()) >= 0 && c != '\n')
        ;
    return c;
}

// The event-stream reader's buffer belongs to the process, not the stream.
static char sharedReadBuf[32768];
static int sharedReadPos;
static int sharedReadLen;

struct sharedSource {
    FILE *fp;
    void begin(const lineHandOver *) {}
    void finish() {}
    int get() { return getc2(fp); }
    void unget(int) { sharedReadPos--; }
    size_t takeRun(char *out, size_t room, int confMode)
    {
        const unsigned char *p = (const unsigned char *)sharedReadBuf + sharedReadPos;
        size_t n = takeRunFrom(p, (const unsigned char *)sharedReadBuf + sharedReadLen, out, room, confMode);
        sharedReadPos = (int)(p - (const unsigned char *)sharedReadBuf);
        return n;
    }
    int skipLine() { return skipByBytes(*this); }
};

struct handleSource {
    fileHandler *fh;
    void begin(const lineHandOver *) {}
    void finish() {}
    int get() { return _getc3(fh); }
    void unget(int)
    {
        fh->pos--;
        fh->consumed--;
    }
    size_t takeRun(char *, size_t, int) { return 0; }
    int skipLine() { return skipByBytes(*this); }
};

enum lineEnd { LINE_NEWLINE, LINE_CUT, LINE_INPUT_END };

// Makes room for two more bytes and the terminator in the line (and the
// raw copy); -1 when a buffer cannot grow.
template <bool WithRaw>
static int growLine(growBuf_ *line, growBuf_ *raw, size_t n, size_t rn)
{
    if (n + 2 >= line->size && growBufStep_(line, LINE_BUF_STEP) < 0)
        return -1;
    if (WithRaw && rn + 2 >= raw->size && growBufStep_(raw, LINE_BUF_STEP) < 0)
        return -1;
    return 0;
}

// Reads one logical line into line (and the raw copy into raw when WithRaw).
// Returns 1 with a line, 0 when the input ended with nothing but blanks
// pending; *endCode receives the source's end code at the end of input.
// A line that the one-line path handed over is taken up where it stopped.
// The source is made here from what it reads (its first member): one made
// by the caller and copied in would cost a stall for every line, its
// pointers stored and loaded back in pieces of other sizes.
template <bool WithRaw, class Source, class Origin>
static int readLogical(Origin origin, growBuf_ *line, growBuf_ *raw, int *lineNum, int confMode,
                       int countFinal, int *endCode, const lineHandOver *handOver = nullptr)
{
    Source src = {origin};
    // The buffer is held in locals: stores of text bytes could otherwise
    // alias the buffer record and force it to be reread for every byte.
    char *out = line->data;
    size_t cap = line->size;
    size_t n = handOver != nullptr ? handOver->n : 0, rn = 0;
    int inQuote = handOver != nullptr ? handOver->inQuote : 0;
    lineEnd how = LINE_NEWLINE;
    *endCode = 0;
    src.begin(handOver);
    for (;;) {
        // Plain text and white space go over in runs; rule bytes one by one.
        if (!WithRaw && n + 1 < cap)
            n += src.takeRun(out + n, cap - 1 - n, confMode);
        int c = src.get();
        if (c < 0) {
            *endCode = c;
            how = LINE_INPUT_END;
            break;
        }
        unsigned cls = byteClasses.of[c];
        if (cls > BC_WHITE) {
            if (cls == BC_NEWLINE) {
                (*lineNum)++;
                break;
            }
            if (cls == BC_QUOTE) {
                inQuote = !inQuote;
            } else if (confMode && cls == BC_HASH && !inQuote) {
                c = src.skipLine();
                if (c == '\n') {
                    (*lineNum)++;
                } else {
                    *endCode = c;
                    how = LINE_INPUT_END;
                }
                break;
            } else if (confMode && cls == BC_BACKSLASH) {
                int d = src.get();
                if (d < 0) {
                    *endCode = d;
                    how = LINE_INPUT_END;
                    break;
                }
                if (d == '\n') {
                    (*lineNum)++;
                } else if (!isWhiteByte(d)) {
                    // Not a continuation: the backslash stays in the text.
                    if (n + 2 >= cap || (WithRaw && rn + 2 >= raw->size)) {
                        if (growLine<WithRaw>(line, raw, n, rn) < 0) {
                            src.unget(d);
                            how = LINE_CUT;
                            break;
                        }
                        out = line->data;
                        cap = line->size;
                    }
                    out[n++] = '\\';
                    if (WithRaw)
                        raw->data[rn++] = '\\';
                }
                c = d;
            }
        }
        if (n + 1 >= cap || (WithRaw && rn + 1 >= raw->size)) {
            if (growLine<WithRaw>(line, raw, n, rn) < 0) {
                src.unget(c);
                how = LINE_CUT;
                break;
            }
            out = line->data;
            cap = line->size;
        }
        if (WithRaw)
            raw->data[rn++] = (char)c;
        out[n++] = isWhiteByte(c) ? ' ' : (char)c;
    }
    src.finish();

    size_t kept = n;
    while (kept > 0 && out[kept - 1] == ' ')
        kept--;
    if (how == LINE_INPUT_END && kept == 0)
        return 0;
    if (kept == 0 && n > 0)
        kept = 1;  // a line of blanks comes back as one blank
    out[kept] = '\0';
    if (WithRaw)
        raw->data[rn] = '\0';
    if (how == LINE_INPUT_END && countFinal)
        (*lineNum)++;
    return 1;
}

int getbufc(char **cursor)
{
    if (cursor == NULL || *cursor == NULL || **cursor == '\0')
        return -1;
    return (unsigned char)*(*cursor)++;
}

int getc2(FILE *fp)
{
    if (sharedReadPos >= sharedReadLen) {
        ssize_t n = fp ? read(fileno(fp), sharedReadBuf, sizeof(sharedReadBuf)) : -1;
        if (n <= 0) {
            sharedReadPos = sharedReadLen = 0;
            return -1;
        }
        sharedReadPos = 0;
        sharedReadLen = (int)n;
    }
    return (unsigned char)sharedReadBuf[sharedReadPos++];
}

static growBuf_ streamLine;
static growBuf_ streamRaw;

// Leaves the physical line just taken, from its byte at on, to the full
// reader, with n bytes of the logical line in place.
static int handOverAt(lineHandOver *handOver, const physicalLineBuf *lines, size_t len, size_t at, size_t n,
                      int inQuote)
{
    handOver->n = n;
    handOver->inQuote = inQuote;
    handOver->p = (const unsigned char *)lines->data + at;
    handOver->end = (const unsigned char *)lines->data + len;
    return -1;
}

// One logical line straight into line, as readLogical would read it, for
// lines whose only backslashes are continuations at a line's end: most
// lines are such, and this takes each physical line in blocks, each stored
// whole and then mended at the bytes a rule applies to (white space made a
// blank, a quote toggling the quote flag, a comment's hash cutting the
// line, a continuation's backslash and line end making the joint blank).
// Both buffers are made to hold whole blocks, so that the last one needs
// no byte loop. -1 when a physical line holds another backslash
// (configuration mode) or cannot be held: the line is then handed over to
// the full reader, taken up where this stopped. Against a run up to the
// first rule byte and the full reader from the line's start for lines with
// quotes or continuations, this takes the reader and word scanner over 5 MB
// of bench_confreader's lines from 98.9 to 88.9 million instructions
// (callgrind).
// The rule bytes are looked for only in configuration mode; event lines
// look for control bytes alone, which takes bench_eventread's line reading
// from 1,047 to 719 instructions a line (callgrind).
template <int confMode>
static int plainStreamLine(streamOrigin from, growBuf_ *line, int *lineNum, lineHandOver *handOver)
{
    physicalLineBuf *lines = from.lines;
    // Where the physical line's bytes go in the logical line.
    size_t base = 0;
    int inQuote = 0, newline;
    size_t n;
    for (;;) {
        ssize_t got = getdelim(&lines->data, &lines->room, '\n', from.fp);
        if (got <= 0) {
            if (base == 0)
                return 0;
            // The input ends after a continuation.
            newline = 0;
            n = base;
            break;
        }
        size_t len = (size_t)got;
        newline = lines->data[len - 1] == '\n';
        size_t body = len - (size_t)newline;
        n = base + body;
        size_t blocks = (body + SCAN_BLOCK - 1) & ~(SCAN_BLOCK - 1);
        if (lines->room < blocks) {
            char *d = (char *)realloc(lines->data, blocks);
            if (d == NULL)
                return handOverAt(handOver, lines, len, 0, base, inQuote);
            lines->data = d;
            lines->room = blocks;
        }
        if (line->size < base + blocks + 1 && growBufTo_(line, base + blocks + 1) < 0)
            return handOverAt(handOver, lines, len, 0, base, inQuote);
        const unsigned char *p = (const unsigned char *)lines->data;
        char *out = line->data + base;
        enum { LINE_SCANNED, COMMENT, CONTINUED, OTHER_BACKSLASH } stop = LINE_SCANNED;
        size_t stopAt = scanBlocks<confMode>(p, out, blocks, [&](size_t at) {
            // The bytes past the line's end are not the line's.
            if (at >= body)
                return false;
            switch (byteClasses.of[p[at]]) {
            case BC_WHITE:
                out[at] = ' ';
                return true;
            case BC_QUOTE:
                inQuote = !inQuote;
                return true;
            case BC_HASH:
                if (inQuote)
                    return true;
                stop = COMMENT;
                return false;
            case BC_BACKSLASH:
                stop = at + 1 == body && newline ? CONTINUED : OTHER_BACKSLASH;
                return false;
            default:
                return true;  // other control bytes are text
            }
        });
        if (stop == COMMENT) {
            n = base + stopAt;  // the rest of the line is the comment
            break;
        }
        if (stop == OTHER_BACKSLASH)
            return handOverAt(handOver, lines, len, stopAt, base + stopAt, inQuote);
        if (stop == LINE_SCANNED)
            break;
        // A continuation: its line end is counted and makes the joint
        // blank in the backslash's place.
        (*lineNum)++;
        out[stopAt] = ' ';
        base += body;
    }
    char *out = line->data;
    size_t kept = n;
    while (kept > 0 && out[kept - 1] == ' ')
        kept--;
    if (!newline && kept == 0)
        return 0;
    if (kept == 0 && n > 0)
        kept = 1;  // a line of blanks comes back as one blank
    out[kept] = '\0';
    // A line end counts a line; so does the input's end after a last line.
    (*lineNum)++;
    return 1;
}

// One logical line of the stream into line (and its raw copy into raw):
// the body of every stream reader, whichever buffers it owns.
static char *streamLineInto(streamOrigin from, int *lineNum, int confMode, growBuf_ *line, growBuf_ *raw,
                            char **rawLine)
{
    zoerrno = ZOE_NO_ERR;
    int scratchNum = 0;
    if (lineNum == NULL)
        lineNum = &scratchNum;
    if (startBuf(line) < 0 || (raw != NULL && startBuf(raw) < 0)) {
        zoerrno = ZOE_NO_MEM;
        return NULL;
    }
    if (from.fp == NULL)
        return NULL;
    int end;
    lineHandOver handOver;
    int got = raw != NULL ? readLogical<true, streamSource>(from, line, raw, lineNum, confMode, 1, &end)
                          : confMode ? plainStreamLine<1>(from, line, lineNum, &handOver)
                                     : plainStreamLine<0>(from, line, lineNum, &handOver);
    if (got < 0)
        got = readLogical<false, streamSource>(from, line, NULL, lineNum, confMode, 1, &end, &handOver);
    if (!got) {
        growBufFree_(line);
        if (raw != NULL)
            growBufFree_(raw);
        return NULL;
    }
    if (raw != NULL && rawLine != NULL)
        *rawLine = raw->data;
    return line->data;
}

char *getNextLineD2_(FILE *fp, int *lineNum, int confMode, char **rawLine, int wantRaw)
{
    return streamLineInto({fp, &physical}, lineNum, confMode, &streamLine, wantRaw ? &streamRaw : NULL,
                          rawLine);
}

char *getNextLineD_(FILE *fp, int *lineNum, int confMode)
{
    return getNextLineD2_(fp, lineNum, confMode, NULL, 0);
}

static int isBlankLine(const char *line)
{
    return line[0] == '\0' || (line[0] == ' ' && line[1] == '\0');
}

char *getNextLineC_(FILE *fp, int *lineNum, int confMode)
{
    char *line;
    while ((line = getNextLineD_(fp, lineNum, confMode)) != NULL && isBlankLine(line))
        ;
    return line;
}

char *getNextLineOwn_(FILE *fp, int *lineNum, int confMode, growBuf_ *buf)
{
    char *line;
    while ((line = streamLineInto({fp, &physical}, lineNum, confMode, buf, NULL, NULL)) != NULL &&
           isBlankLine(line))
        ;
    return line;
}

char *getNextLine_(FILE *fp, int confMode)
{
    int lineNum = 0;
    return getNextLineC_(fp, &lineNum, confMode);
}

static growBuf_ textLine;

static char *textLineInto(char **cursor, int *lineNum, int confMode, growBuf_ *line)
{
    zoerrno = ZOE_NO_ERR;
    // No text reads as a text at its end, as with the word readers.
    if (cursor == NULL || *cursor == NULL)
        return NULL;
    int scratchNum = 0;
    if (lineNum == NULL)
        lineNum = &scratchNum;
    if (startBuf(line) < 0) {
        zoerrno = ZOE_NO_MEM;
        return NULL;
    }
    int end;
    if (!readLogical<false, textSource>(cursor, line, NULL, lineNum, confMode, 0, &end)) {
        growBufFree_(line);
        return NULL;
    }
    return line->data;
}

char *getBufNextLineD_(char **cursor, int *lineNum, int confMode)
{
    return textLineInto(cursor, lineNum, confMode, &textLine);
}

char *getBufNextLineC_(char **cursor, int *lineNum, int confMode)
{
    char *line;
    while ((line = getBufNextLineD_(cursor, lineNum, confMode)) != NULL && isBlankLine(line))
        ;
    return line;
}

char *getBufNextLineOwn_(char **cursor, int *lineNum, int confMode, growBuf_ *buf)
{
    char *line;
    while ((line = textLineInto(cursor, lineNum, confMode, buf)) != NULL && isBlankLine(line))
        ;
    return line;
}

static growBuf_ sharedLine;

char *_getNextLine_(FILE *fp, int *lineNum, int confMode)
{
    zoerrno = ZOE_NO_ERR;
    if (fp == NULL) {
        growBufFree_(&sharedLine);
        return NULL;
    }
    int scratchNum = 0;
    if (lineNum == NULL)
        lineNum = &scratchNum;
    if (startBuf(&sharedLine) < 0) {
        zoerrno = ZOE_NO_MEM;
        return NULL;
    }
    int end;
    if (!readLogical<false, sharedSource>(fp, &sharedLine, NULL, lineNum, confMode, 0, &end)) {
        growBufFree_(&sharedLine);
        return NULL;
    }
    return sharedLine.data;
}

void subNewLine_(char *text)
{
    if (text == NULL)
        return;
    char *out = text;
    for (const char *p = text; *p; p++)
        if (*p != '\n')
            *out++ = *p;
    *out = '\0';
}

int checkLineFeed(const char *text)
{
    if (text == NULL)
        return 0;
    for (const char *p = strchr(text, '\\'); p != NULL; p = strchr(p + 1, '\\'))
        if (p[1] == '\0' || p[1] == '\r')
            return 1;
    return 0;
}

int isRelativePath(const char *path)
{
    return path == NULL || path[0] != '/';
}

static growBuf_ spliced;

char *spliceLine(const char *line, FILE *fp, int *lineNum)
{
    growBufFree_(&spliced);
    if (growBufTo_(&spliced, 4096) < 0) {
        zoerrno = ZOE_NO_MEM;
        return NULL;
    }
    size_t n = 0;
    for (const char *p = line ? line : ""; *p;) {
        char c = *p++;
        if (c == '\\' && (*p == '\0' || *p == '\r')) {
            // The next physical line continues this one after one blank.
            p = getNextLineC_(fp, lineNum, 0);
            if (p == NULL)
                break;
            c = ' ';
        }
        if (n + 1 >= spliced.size && growBufTo_(&spliced, spliced.size * 2) < 0)
            break;
        spliced.data[n++] = c;
    }
    spliced.data[n] = '\0';
    return spliced.data;
}

static const char filterName[] = "getNextLineFilterInclude()";

char *getNextLineFilterInclude(FILE *fp, int *lineNum, const char *fname, int confMode,
                               int *included, int *warned)
{
    // The mode is only carried along: section lines are read raw here.
    (void)confMode;
    int scratchNum = 0;
    if (lineNum == NULL)
        lineNum = &scratchNum;
    for (char *line; (line = getNextLineC_(fp, lineNum, 0)) != NULL;) {
        char *p = spliceLine(line, fp, lineNum);
        if (p == NULL)
            return NULL;
        while (*p == ' ' || *p == '\t')
            p++;
        if (*p == '\0')
            continue;
        if (*p == '#') {
            char *cur = p;
            char *word = getNextWord_(&cur);
            if (word != NULL && strcasecmp(word, "#include") == 0) {
                if (included != NULL && *included == 1)
                    zo_syslog(LOG_ERR, "%s: %s around line %d: Cannot use #include syntax in a file "
                              "that is already included in configuration. #include line ignored.",
                              filterName, fname ? fname : "", *lineNum);
                else
                    zo_syslog(LOG_ERR, "%s: %s around line %d: All configuration #include lines "
                              "must come before any sections in the configuration file. #include "
                              "line ignored.", filterName, fname ? fname : "", *lineNum);
                if (warned != NULL)
                    *warned = 1;
            }
            continue;
        }
        char *hash = vyd_strchr(p, '#');
        if (hash != NULL)
            *hash = '\0';
        return p;
    }
    return NULL;
}

static const char includeName[] = "getIncludeFileName()";

int getIncludeFileName(char **cursor, char *path, const char *fname, int lineNum)
{
    if (fname == NULL)
        fname = "";
    if (cursor == NULL || *cursor == NULL || path == NULL)
        return 0;
    const char *p = *cursor;
    while (isWhiteByte((unsigned char)*p))
        p++;
    if (*p == '\0') {
        zo_syslog(LOG_ERR, "%s: %s around line %d: There is nothing after #include. Specify a "
                  "valid absolute file path enclosed by double quotes. #include line ignored.",
                  includeName, fname, lineNum);
        return 0;
    }
    const char *notQuoted = "%s: %s around line %d: File path must be enclosed by double quotes. "
                            "#include line ignored.";
    if (*p != '"') {
        zo_syslog(LOG_ERR, notQuoted, includeName, fname, lineNum);
        return 0;
    }
    if (checkLineFeed(p)) {
        zo_syslog(LOG_ERR, "%s: %s around line %d: Include file path cannot contain a line feed "
                  "character (\"\\\"). #include line ignored.", includeName, fname, lineNum);
        return 0;
    }
    const char *start = p + 1;
    const char *end = vyd_strchr(start, '#');
    if (end == NULL)
        end = start + strlen(start);
    while (end > start && isWhiteByte((unsigned char)end[-1]))
        end--;
    if (end == start || end[-1] != '"') {
        zo_syslog(LOG_ERR, notQuoted, includeName, fname, lineNum);
        return 0;
    }
    size_t len = (size_t)(end - 1 - start);
    if (len > ZO_INCLUDE_PATH_MAX - 1) {
        zo_syslog(LOG_ERR, "%s: %s(%d): The file path cannot be longer that 4096 characters. "
                  "#include line ignored.", includeName, fname, lineNum);
        return 0;
    }
    memcpy(path, start, len);
    path[len] = '\0';
    *cursor = const_cast<char *>(end);
    return 1;
}

int checkFilePathAndPermission(const char *fname, const char *path, int lineNum)
{
    static const char name[] = "checkFilePathAndPermission()";
    if (fname == NULL)
        fname = "";
    if (path == NULL || path[0] == '\0') {
        zo_syslog(LOG_ERR, "%s: %s around line %d: You must specify a valid absolute file path "
                  "enclosed by double quotes. #include line ignored.", name, fname, lineNum);
        return -1;
    }
    struct stat st;
    if (isRelativePath(path) || stat(path, &st) < 0) {
        zo_syslog(LOG_ERR, "%s: %s around line %d: File path <%s> is not valid or does not exist. "
                  "Specify a valid absolute file path enclosed by double quotes. #include line "
                  "ignored.", name, fname, lineNum, path);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        zo_syslog(LOG_ERR, "%s: %s around line %d: Include file <%s> is not a regular file or a "
                  "link to regular file. Specify a valid absolute file path enclosed by double "
                  "quotes. #include line ignored.", name, fname, lineNum, path);
        return -1;
    }
    return 0;
}

// ---- Buffered file handle ----

fileHandler *_openfile_(const char *path, const char *mode, int bufSize, int64_t startOffset,
                        int64_t endMark)
{
    if (path == NULL || mode == NULL || bufSize < 0)
        return NULL;
    fileHandler *fh = (fileHandler *)calloc(1, sizeof(*fh));
    if (fh == NULL)
        return NULL;
    fh->fp = fopen(path, mode);
    fh->fileName = strdup(path);
    fh->bufSize = bufSize ? bufSize : FILE_BUF_DEFAULT;
    fh->buf = fh->fp && fh->fileName ? (char *)calloc(1, (size_t)fh->bufSize) : NULL;
    if (fh->buf == NULL) {
        _closefile_(fh);
        return NULL;
    }
    if (startOffset > 0)
        (void)lseek(fileno(fh->fp), (off_t)startOffset, SEEK_SET);
    fh->startOffset = startOffset;
    fh->endMark = endMark;
    return fh;
}

void _freefilehandler_(fileHandler *fh)
{
    if (fh == NULL)
        return;
    free(fh->buf);
    free(fh->fileName);
    free(fh->lineBuf);
    free(fh);
}

void _closefile_(fileHandler *fh)
{
    if (fh == NULL)
        return;
    if (fh->fp != NULL)
        fclose(fh->fp);
    _freefilehandler_(fh);
}

// Refills the handle's buffer; NUL bytes at the ends of a chunk are never
// delivered (a file padded with NULs ends where its text does).
static int refill3(fileHandler *fh)
{
    memset(fh->buf, 0, (size_t)fh->bufSize);
    ssize_t prev = 0;
    ssize_t n;
    for (;;) {
        n = read(fileno(fh->fp), fh->buf, (size_t)fh->bufSize);
        if (n <= 0) {
            fh->pos = fh->len = 0;
            return -1;
        }
        fh->consumed += prev;
        prev = n;
        while (n > 0 && fh->buf[n - 1] == '\0')
            n--;
        if (n > 0)
            break;
    }
    fh->len = (int)n;
    fh->pos = 0;
    while (fh->buf[fh->pos] == '\0') {
        fh->pos++;
        fh->consumed++;
    }
    return 0;
}

int _getc3(fileHandler *fh)
{
    if (fh == NULL || fh->fp == NULL)
        return ZO_GETC3_EOF;
    if (fh->pos >= fh->len && refill3(fh) < 0)
        return ZO_GETC3_EOF;
    int c = (unsigned char)fh->buf[fh->pos++];
    fh->consumed++;
    if (fh->endMark > 0 && fh->consumed > fh->endMark) {
        // The byte stays for a later call.
        fh->pos--;
        fh->consumed--;
        return ZO_GETC3_MARK;
    }
    return c;
}

char *_getNextLine3_(fileHandler *fh, int *lineNum, int confMode, int *eof)
{
    zoerrno = ZOE_NO_ERR;
    if (fh == NULL)
        return NULL;
    int scratchNum = 0;
    if (lineNum == NULL)
        lineNum = &scratchNum;
    growBuf_ line = {fh->lineBuf, fh->lineBufSize};
    if (startBuf(&line) < 0) {
        zoerrno = ZOE_NO_MEM;
        return NULL;
    }
    int end;
    int got = readLogical<false, handleSource>(fh, &line, NULL, lineNum, confMode, 0, &end);
    fh->lineBuf = line.data;
    fh->lineBufSize = line.size;
    if (got)
        return fh->lineBuf;
    if (end == ZO_GETC3_EOF && eof != NULL)
        *eof = 1;
    return NULL;
}

int read3_(fileHandler *fh, char *buf, int count, int *lineNum, int *eof)
{
    if (eof != NULL)
        *eof = 0;
    if (count <= 0 || buf == NULL || lineNum == NULL || fh == NULL || fh->fp == NULL)
        return -1;
    int copied = 0;
    while (copied < count) {
        if (fh->pos >= fh->len) {
            ssize_t n = read(fileno(fh->fp), fh->buf, (size_t)fh->bufSize);
            if (n <= 0) {
                fh->pos = fh->len = 0;
                if (copied == 0 && eof != NULL)
                    *eof = 1;
                break;
            }
            fh->pos = 0;
            fh->len = (int)n;
        }
        int take = fh->len - fh->pos;
        if (take > count - copied)
            take = count - copied;
        const char *from = fh->buf + fh->pos;
        memcpy(buf + copied, from, (size_t)take);
        for (const char *nl = (const char *)memchr(from, '\n', (size_t)take); nl != NULL;
             nl = (const char *)memchr(nl + 1, '\n', (size_t)(from + take - nl - 1)))
            (*lineNum)++;
        fh->pos += take;
        fh->consumed += take;
        copied += take;
    }
    return copied;
}

char *getNextWord3_(fileHandler *fh, char *buf, int size, int *lineNum, int *eof)
{
    if (eof != NULL)
        *eof = 0;
    if (size < 2 || fh == NULL || buf == NULL || lineNum == NULL)
        return NULL;
    int c;
    while ((c = _getc3(fh)) == ' ' || c == '\t' || c == '\n')
        if (c == '\n')
            (*lineNum)++;
    if (c < 0) {
        if (c == ZO_GETC3_EOF && eof != NULL)
            *eof = 1;
        return NULL;
    }
    int n = 0;
    for (;;) {
        if (c == ' ' || c == '\t' || c == '\n' || c < 0) {
            if (c == '\n')
                (*lineNum)++;
            break;
        }
        // A word too long for the buffer is cut; the byte at the cut is consumed.
        if (n == size - 1)
            break;
        buf[n++] = (char)c;
        c = _getc3(fh);
    }
    buf[n] = '\0';
    return buf;
}

// ---- Section toolkit ----
// Begin/End sections of every configuration file but the main one: finding
// a section, mapping a vertical header to columns and data lines to values,
// horizontal keyword = value sections, skips and the closing checks.

static void confWarning()
{
    putEnv("ZOR_CONF_WARNING", "y");
}

// The first word of a line, or NULL; the cursor moves past it.
static char *firstWord(char **cursor)
{
    return getNextWord_(cursor);
}

static int isWord(const char *word, const char *name)
{
    return word != NULL && strcasecmp(word, name) == 0;
}

int LiC_checkKeywords(struct keymap *keyList, const char *key)
{
    if (keyList == NULL || key == NULL)
        return -1;
    for (int i = 0; keyList[i].key != NULL; i++)
        if (strcasecmp(keyList[i].key, key) == 0)
            return i;
    return -1;
}

// Stores a copy of a value in a row; "-" is the empty value. A failed copy
// leaves the row without a value.
static void setRowValue(struct keymap *row, const char *value)
{
    free(row->value);
    row->value = strdup(strcmp(value, "-") == 0 ? "" : value);
}

int putValue(struct keymap *keyList, const char *key, const char *value)
{
    int i = LiC_checkKeywords(keyList, key);
    if (i < 0)
        return -1;
    setRowValue(&keyList[i], value ? value : "");
    return 0;
}

void freekeyval(struct keymap *keyList)
{
    if (keyList == NULL)
        return;
    for (int i = 0; keyList[i].key != NULL; i++) {
        free(keyList[i].value);
        keyList[i].value = NULL;
    }
}

void freeKeyList(struct keymap *keyList)
{
    if (keyList == NULL)
        return;
    for (int i = 0; keyList[i].key != NULL; i++) {
        if (keyList[i].position == -1)
            continue;
        free(keyList[i].value);
        keyList[i].value = NULL;
    }
}

int keyMatch(struct keymap *keyList, char *line, int exact)
{
    if (keyList == NULL)
        return 0;
    for (int i = 0; keyList[i].key != NULL; i++)
        keyList[i].position = -1;
    int column = 0;
    for (char *word; (word = getNextWord_(&line)) != NULL; column++) {
        int i = LiC_checkKeywords(keyList, word);
        if (i < 0 || keyList[i].position != -1)
            return 0;
        keyList[i].position = column;
    }
    if (exact)
        for (int i = 0; keyList[i].key != NULL; i++)
            if (keyList[i].position == -1)
                return 0;
    return 1;
}

int isSectionEnd(char *line, const char *fname, int *lineNum, const char *sectionName)
{
    char *cur = line;
    if (!isWord(firstWord(&cur), "End"))
        return 0;
    const char *sec = sectionName ? sectionName : "";
    const char *file = fname ? fname : "";
    int num = lineNum ? *lineNum : 0;
    char *word = getNextWord_(&cur);
    if (word == NULL) {
        zo_syslog(LOG_ERR, "%s(%d): section %s ended without section name. Section should end "
                  "with 'End %s'. Missing section name ignored, creating %s", file, num, sec, sec,
                  sec);
        confWarning();
    } else if (strcasecmp(word, sec) != 0) {
        zo_syslog(LOG_ERR, "%s(%d): section %s ended with wrong section name, %s. Section should "
                  "end with 'End %s'. Incorrect section name ignored, creating %s.", file, num,
                  sec, word, sec, sec);
        confWarning();
    }
    return 1;
}

char *getBeginLine(FILE *fp, int *lineNum)
{
    for (char *line; (line = getNextLineC_(fp, lineNum, 1)) != NULL;) {
        char *cur = line;
        if (isWord(firstWord(&cur), "Begin"))
            return cur;
    }
    return NULL;
}

char *getBeginLineWarning(FILE *fp, int *lineNum, const char *fname)
{
    int scratch = 0;
    if (lineNum == NULL)
        lineNum = &scratch;
    for (char *line; (line = getNextLineC_(fp, lineNum, 1)) != NULL;) {
        char *cur = line;
        char *word = firstWord(&cur);
        if (isWord(word, "Begin"))
            return cur;
        if (word != NULL && word[0] != '#')
            zo_syslog(LOG_WARNING, "%s: line %d at file %s: section begin expected, ignore line.",
                      "getBeginLineWarning", *lineNum, fname ? fname : "");
    }
    return NULL;
}

char *getBeginLineFilterInclude(FILE *fp, int *lineNum, int *sectionBegun, const char *fname,
                                int *included, int *warned)
{
    static const char name[] = "getBeginLineFilterInclude()";
    int scratch = 0;
    if (lineNum == NULL)
        lineNum = &scratch;
    const char *file = fname ? fname : "";
    for (char *line; (line = getNextLineC_(fp, lineNum, 0)) != NULL;) {
        char *cur = line;
        char *word = firstWord(&cur);
        if (isWord(word, "#include")) {
            if (included != NULL && *included) {
                zo_syslog(LOG_ERR, "%s: %s around line %d: Cannot use #include syntax in a file "
                          "that is already included in configuration. #include line ignored.",
                          name, file, *lineNum);
            } else if (sectionBegun != NULL && *sectionBegun) {
                zo_syslog(LOG_ERR, "%s: %s around line %d: All configuration #include lines must "
                          "come before any sections in the configuration file. #include line "
                          "ignored.", name, file, *lineNum);
            } else {
                return line + strspn(line, " \t\n\v\f\r");
            }
            if (warned != NULL)
                *warned = 1;
            continue;
        }
        char *spliced = spliceLine(line, fp, lineNum);
        if (spliced == NULL)
            return NULL;
        char *hash = vyd_strchr(spliced, '#');
        if (hash != NULL)
            *hash = '\0';
        cur = spliced;
        if (isWord(firstWord(&cur), "Begin")) {
            if (sectionBegun != NULL)
                *sectionBegun = 1;
            return cur;
        }
    }
    return NULL;
}

int readHvalues(struct keymap *keyList, char *line, FILE *fp, const char *fname, int *lineNum,
                int exact, const char *sectionName)
{
    static const char name[] = "readHvalues";
    int scratch = 0;
    if (lineNum == NULL)
        lineNum = &scratch;
    const char *file = fname ? fname : "";
    const char *sec = sectionName ? sectionName : "";
    while (line != NULL) {
        char *cur = line;
        char *word = firstWord(&cur);
        char key[4096];
        key[0] = '\0';
        if (word != NULL) {
            sstrncpy(key, word, sizeof(key));
            char *eq = vyd_strchr(key, '=');
            if (eq != NULL)
                *eq = '\0';
        }
        char *value = vyd_strchr(line, '=');
        if (value == NULL) {
            zo_syslog(LOG_ERR, "%s: %s(%d): missing '=' after keyword %s, section %s ignoring "
                      "the line", name, file, *lineNum, key, sec);
            confWarning();
        } else {
            value++;
            value += strspn(value, " \t\n\v\f\r");
            if (*value == '\0') {
                zo_syslog(LOG_ERR, "%s: %s(%d): null value after keyword %s, section %s "
                          "ignoring the line", name, file, *lineNum, key, sec);
                confWarning();
            } else {
                if (*value == '(') {
                    value++;
                    char *close = vyd_strrchr(value, ')');
                    if (close != NULL)
                        *close = '\0';
                }
                if (putValue(keyList, key, value) < 0) {
                    zo_syslog(LOG_ERR, "%s: %s(%d): bad keyword %s in section %s, ignoring the "
                              "line", name, file, *lineNum, key, sec);
                    confWarning();
                }
            }
        }
        line = getNextLineC_(fp, lineNum, 1);
        if (line == NULL) {
            zo_syslog(LOG_ERR, "%s: %s(%d): Premature EOF in section %s", name, file, *lineNum,
                      sec);
            return -1;
        }
        if (isSectionEnd(line, fname, lineNum, sectionName)) {
            if (!exact)
                return 0;
            int missing = 0;
            for (int i = 0; keyList != NULL && keyList[i].key != NULL; i++) {
                if (keyList[i].value != NULL)
                    continue;
                zo_syslog(LOG_ERR, "%s: %s(%d): required keyword %s is missing in section %s, "
                          "ignoring the section", name, file, *lineNum, keyList[i].key, sec);
                missing = 1;
            }
            if (missing) {
                freekeyval(keyList);
                return -1;
            }
            return 0;
        }
    }
    return -1;
}

char *getNextValue(char **line)
{
    return getNextValueQ_(line, '(', ')');
}

// Spreads the values of a data line over the columns that keyMatch set;
// a line with a value too many or too few, or one that does not scan,
// leaves the list without values.
static int spreadValues(struct keymap *keyList, char *line, char *(*next)(char **))
{
    if (keyList == NULL)
        return -1;
    int columns = 0;
    for (int i = 0; keyList[i].key != NULL; i++)
        if (keyList[i].position != -1)
            columns++;
    int n = 0;
    zoerrno = ZOE_NO_ERR;
    for (char *value; (value = next(&line)) != NULL; n++) {
        int row = -1;
        for (int i = 0; keyList[i].key != NULL && row < 0; i++)
            if (keyList[i].position == n)
                row = i;
        if (row < 0)
            goto fail;
        setRowValue(&keyList[row], value);
    }
    // An unclosed parenthesis ends the scan with an error, not the line.
    if (n == columns && zoerrno != ZOE_CONF_SYNTAX)
        return 0;
fail:
    freekeyval(keyList);
    return -1;
}

int mapValues(struct keymap *keyList, char *line)
{
    freekeyval(keyList);
    return spreadValues(keyList, line, getNextValue);
}

int mapValuesNoStrip(struct keymap *keyList, char *line)
{
    // The caller has freed or taken the values already.
    for (int i = 0; keyList != NULL && keyList[i].key != NULL; i++)
        keyList[i].value = NULL;
    return spreadValues(keyList, line, [](char **c) { return getNextValueQLong_(c, '(', ')'); });
}

void skipSectionLines_(char *(*next)(void *), void *arg, int *lineNum, const char *fname,
                       const char *sectionName, const char *caller)
{
    const char *file = fname ? fname : "";
    const char *sec = sectionName ? sectionName : "";
    for (char *line; (line = next(arg)) != NULL;) {
        char *cur = line;
        if (!isWord(firstWord(&cur), "End"))
            continue;
        char *word = getNextWord_(&cur);
        if (word == NULL)
            zo_syslog(LOG_ERR, "%s(%d): Section ended without section name, ignored", file,
                      *lineNum);
        else if (strcasecmp(word, sec) != 0)
            zo_syslog(LOG_ERR, "%s(%d): Section %s ended with wrong section name: %s, ignored",
                      file, *lineNum, sec, word);
        return;
    }
    zo_syslog(LOG_ERR, "%s: %s(%d): Premature EOF in section %s", caller, file, *lineNum, sec);
}

struct streamLines {
    FILE *fp;
    int *lineNum;
};

static char *nextStreamLine(void *arg)
{
    streamLines *s = (streamLines *)arg;
    return getNextLineC_(s->fp, s->lineNum, 1);
}

void doSkipSection(FILE *fp, int *lineNum, const char *fname, const char *sectionName)
{
    int scratch = 0;
    if (lineNum == NULL)
        lineNum = &scratch;
    streamLines src = {fp, lineNum};
    skipSectionLines_(nextStreamLine, &src, lineNum, fname, sectionName, "doSkipSection");
}

int checkSectionIntegrity(FILE *fp, int *lineNum, char **sectionName)
{
    if (fp == NULL || lineNum == NULL || sectionName == NULL)
        return 1;
    *sectionName = NULL;
    char open[4096] = "";
    const char *offender = NULL;
    for (char *line; offender == NULL && (line = getNextLineC_(fp, lineNum, 1)) != NULL;) {
        char *cur = line;
        char *word = firstWord(&cur);
        int begin = isWord(word, "Begin");
        if (!begin && !isWord(word, "End"))
            continue;
        if (begin && open[0] != '\0') {
            offender = open;
            break;
        }
        char *name = getNextWord_(&cur);
        if (name == NULL)
            continue;
        if (begin)
            sstrncpy(open, name, sizeof(open));
        else if (open[0] == '\0')
            offender = name;
        else if (strcasecmp(name, open) != 0)
            offender = open;
        else
            open[0] = '\0';
    }
    if (offender == NULL && open[0] != '\0')
        offender = open;
    if (offender == NULL)
        return 1;
    *sectionName = strdup(offender);
    return 0;
}

int isInlist(char **names, const char *name, int count)
{
    if (names == NULL || name == NULL)
        return 0;
    for (int i = 0; i < count; i++)
        if (names[i] != NULL && strcmp(names[i], name) == 0)
            return 1;
    return 0;
}

// Empties an administrator list after its arrays could not grow.
static void dropAdmins(struct admins *admins)
{
    for (int i = 0; admins->names != NULL && i < admins->count; i++)
        free(admins->names[i]);
    free(admins->names);
    free(admins->uids);
    free(admins->gids);
    admins->names = NULL;
    admins->uids = admins->gids = NULL;
    admins->count = 0;
}

// Doubles the room of an administrator list; on failure empties it.
static int growAdmins(struct admins *admins, int *capacity)
{
    size_t room = *capacity > 0 ? (size_t)*capacity * 2 : 4;
    int *uids = (int *)realloc(admins->uids, room * sizeof(int));
    if (uids != NULL)
        admins->uids = uids;
    int *gids = uids ? (int *)realloc(admins->gids, room * sizeof(int)) : NULL;
    if (gids != NULL)
        admins->gids = gids;
    char **names = gids ? (char **)realloc(admins->names, room * sizeof(char *)) : NULL;
    if (names == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", "putInLists", "realloc");
        dropAdmins(admins);
        zoerrno = ZOE_NO_MEM;
        return -1;
    }
    admins->names = names;
    *capacity = (int)room;
    return 0;
}

int putInLists(const char *user, struct admins *admins, int *capacity, const char *phrase)
{
    static const char name[] = "putInLists";
    if (user == NULL || admins == NULL || capacity == NULL)
        return 0;
    struct passwd *pw = getpwzoruser_(user);
    if (pw == NULL && (logclass & LC_TRACE))
        zo_syslog(LOG_DEBUG, "%s: <%s> is not a valid user on this host", name, user);
    if (isInlist(admins->names, user, admins->count)) {
        zo_syslog(LOG_WARNING, "%s: Duplicate user name <%s> %s; ignored", name, user,
                  phrase ? phrase : "");
        return 0;
    }
    int uid = pw != NULL ? (int)pw->pw_uid : -1;
    int gid = pw != NULL ? (int)pw->pw_gid : -1;
    // A caller that gave no room at all gets some before the first entry.
    if (admins->count >= *capacity && growAdmins(admins, capacity) < 0)
        return -1;
    char *copy = strdup(user);
    if (copy == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", name, "malloc");
        dropAdmins(admins);
        zoerrno = ZOE_NO_MEM;
        return -1;
    }
    int n = admins->count;
    admins->uids[n] = uid;
    admins->gids[n] = gid;
    admins->names[n] = copy;
    admins->count++;
    if (admins->count == *capacity && growAdmins(admins, capacity) < 0)
        return -1;
    return 0;
}
