// The report line printer of the long job report, its fixed-width column
// routines, and the small field builders that the default table and the
// flexible output share. Also the display switches the command sets.
#include "zuk.h"
#include "zuk.conn.h"
#include "lib.host.h"
#include "lib.misc.h"
#include "lib.i18n.h"
#include "zuk.init.h"
#include "zuk.report.h"
#include "zuk.util.h"

#include <ctype.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <time.h>
#include <stdarg.h>
#include <float.h>
#include <math.h>
#include <algorithm>
#include <string>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

/* ---- Display switches, set by the job-status command ------------------- */
int bShowClusterName = 0;
int bShowData = 0;
int bShowEstResults = 0;
int bShowAffinity = 0;
int bShowAllocFile = 0;
int bShowGPU = 0;
int calledByTarvoFlag = 0;
float cpuFactor = -1.0f;
int idSpecified = 0;
int isServYaskelm = 0;
int time_format_change = 0;
int trackEligiblePendInfo = 0;
int unFormatSig = 0;

/* ---- Line printer -------------------------------------------------------- */
int cursor = 0;

static const int WRAP_COLUMN = 80;
static const int INDENT = 21;
static const int INDENT_YEAR = 26;

int getBlankLen(void)
{
    return zukDisplayYear ? INDENT_YEAR + 1 : INDENT + 1;
}

// Which of the n bytes at p (1 to 64) are newlines, a bit each, and
// (in tabs) which are tabs; the 16 bytes after them may be read. With to,
// the bytes are copied there as they are read, in whole blocks of 16: up to
// 15 bytes past the n may be written.
static inline uint64_t newlineBits_(const char *p, size_t n, uint64_t &tabs, char *to)
{
#if defined(__SSE2__)
    const __m128i nl = _mm_set1_epi8('\n'), tab = _mm_set1_epi8('\t');
    uint64_t bits = 0;
    __m128i anyTab = _mm_setzero_si128();
    auto block = [&](size_t b) {
        __m128i w = _mm_loadu_si128((const __m128i *)(p + b));
        if (to != NULL)
            _mm_storeu_si128((__m128i *)(to + b), w);
        bits |= (uint64_t)(unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(w, nl)) << b;
        anyTab = _mm_or_si128(anyTab, _mm_cmpeq_epi8(w, tab));
    };
    // Tabs are rare: only a block that shows one is looked at again, and
    // a tab in the bytes past the end is dropped there.
    auto tabBits = [&](size_t blocks) {
        tabs = 0;
        if (_mm_movemask_epi8(anyTab) == 0)
            return;
        for (size_t b = 0; b < blocks; b += 16)
            tabs |= (uint64_t)(unsigned)_mm_movemask_epi8(
                        _mm_cmpeq_epi8(_mm_loadu_si128((const __m128i *)(p + b)), tab))
                    << b;
    };
    if (n == 64) {
        block(0), block(16), block(32), block(48);
        tabBits(64);
        return bits;
    }
    // 1 to 63 bytes: blocks at fixed places, each shift a constant.
    block(0);
    if (n > 16)
        block(16);
    if (n > 32)
        block(32);
    if (n > 48)
        block(48);
    tabBits(n);
    uint64_t inside = (1ULL << n) - 1;
    tabs &= inside;
    return bits & inside;
#else
    uint64_t bits = 0;
    tabs = 0;
    for (size_t b = 0; b < n; b++) {
        if (to != NULL)
            to[b] = p[b];
        bits |= (uint64_t)(p[b] == '\n') << b;
        tabs |= (uint64_t)(p[b] == '\t') << b;
    }
    return bits;
#endif
}

// Where the printer, moving through the n bytes at p from column col,
// first wraps: the counter moves 8 for a tab and restarts after a newline,
// and a line wraps where it reaches the wrap column exactly, before any
// character but a newline (past the column by a tab nothing wraps until
// the next newline). The offset of the wrap, with col at the wrap column,
// or n with col where the bytes end. The 16 bytes after them may be read.
// With to, the bytes up to the wrap are copied there on the way, and up to
// 15 bytes past the n may be written (see newlineBits_).
static inline size_t wrapPoint_(const char *p, size_t n, int &col,
                                                               char *to = NULL)
{
    int c = col;
    // Where the run of plain characters being measured starts.
    size_t run = 0;
    auto wrap = [&] {
        col = WRAP_COLUMN;
        return run + (size_t)(WRAP_COLUMN - c);
    };
    for (size_t k = 0; k < n; k += 64) {
        size_t end = n - k < 64 ? n - k : 64;
        uint64_t tabs;
        uint64_t nls = newlineBits_(p + k, end, tabs, to != NULL ? to + k : NULL);
        if (tabs == 0) {
            // Between two newlines of 64 bytes no line is full: only the
            // run up to the first can wrap.
            if (nls != 0) {
                size_t first = k + (size_t)__builtin_ctzll(nls);
                if (c <= WRAP_COLUMN && (size_t)c + (first - run) > (size_t)WRAP_COLUMN)
                    return wrap();
                c = 1;
                run = k + (size_t)(64 - __builtin_clzll(nls));
            }
        } else {
            // Newlines and tabs in their order.
            for (uint64_t marks = nls | tabs; marks != 0; marks &= marks - 1) {
                unsigned bit = (unsigned)__builtin_ctzll(marks);
                size_t at = k + bit;
                bool newline = (nls >> bit) & 1;
                if (c <= WRAP_COLUMN && (size_t)c + (at - run) + (newline ? 0 : 1) > (size_t)WRAP_COLUMN)
                    return wrap();
                c = newline ? 1 : c + (int)(at - run) + 8;
                run = at + 1;
            }
        }
        // The run after the last newline or tab reaches the wrap point already.
        if (c <= WRAP_COLUMN && (size_t)c + (k + end - run) > (size_t)WRAP_COLUMN)
            return wrap();
    }
    col = c + (int)(n - run);
    return n;
}

static const char WRAP_BLANKS[] = "\n                          ";
static_assert(sizeof WRAP_BLANKS == INDENT_YEAR + 2, "a newline and the widest indent");

// Bytes the printer takes through a scan buffer of its own where the
// output buffer has little room left.
static const size_t SCAN_PIECE = 160;

// Whether one of the count ascending starts is at.
static bool itemOpensAt_(const uint32_t *starts, size_t count, size_t at)
{
    const uint32_t *end = starts + count;
    const uint32_t *p = std::lower_bound(starts, end, at, [](uint32_t s, size_t v) { return (size_t)s < v; });
    return p != end && (size_t)*p == at;
}

// text[from, len) printed from column col, at a wrap point when wrapped;
// the column where it ends. Each byte is scanned once, where it goes:
// a text with 16 bytes to spare after it (padded) is scanned in place and
// each run between two wrap points copied once into the buffer in front of
// standard output; any other is copied there and scanned there, what
// follows a wrap copied again after the indent. Where the buffer has little
// room left (or takes no piece, in front of a line-buffered stream), the
// bytes go through outSpill_.
// With starts (count of them, ascending), the text is the join of items
// that begin there, printed as they would be one by one: a wrap at the
// start of an item drops the blank that opens it. Without, the text is one
// item.
__attribute__((flatten)) static int printText_(const char *text, size_t len, size_t from, int col, bool wrapped, bool padded,
                      const uint32_t *starts, size_t count)
{
    outBuffer_ &out = stdoutBuffer_;
    size_t i = from;
    // Read once: the bytes written below may alias it.
    const int indent = zukDisplayYear ? INDENT_YEAR : INDENT;
    for (;;) {
        if (wrapped) {
            prtRaw_(WRAP_BLANKS, (size_t)indent + 1);
            col = indent + 1;
            // A wrap falls before the text's end. Most fall inside a word:
            // the item starts are looked up only under a blank.
            if (text[i] == ' ' && (starts == NULL ? i == 0 : itemOpensAt_(starts, count, i)))
                i++;
        }
        if (i == len)
            return col;
        size_t rest = len - i, room = outRoom_(out);
        size_t piece, placed;
        if (room >= 16 + rest || room >= 16 + SCAN_PIECE) {
            piece = room >= 16 + rest ? rest : room - 16;
            char *dst = out.at;
            if (padded) {
                placed = wrapPoint_(text + i, piece, col, dst);
            } else {
                copyShortRun_(dst, text + i, piece);
                placed = wrapPoint_(dst, piece, col);
            }
            out.at = dst + placed;
        } else {
            char scan[SCAN_PIECE + 16];
            piece = rest < SCAN_PIECE ? rest : SCAN_PIECE;
            copyShortRun_(scan, text + i, piece);
            placed = wrapPoint_(scan, piece, col);
            prtRaw_(text + i, placed);
        }
        i += placed;
        // A piece that ends before the text ends with no wrap.
        wrapped = placed < piece;
    }
}

// The text goes out in runs between wrap points. The output buffer is
// written out when a job's report ends (a flush per call costs a write per
// report item).
// Most texts fit the buffer's room and do not wrap: copied there and
// scanned in one pass (a padded text is read in place, any other is copied
// first and scanned where it lands) and kept.
__attribute__((flatten)) static inline void prtText_(const char *text, size_t len, bool padded = false, const uint32_t *starts = NULL,
                            size_t count = 0)
{
    outBuffer_ &out = stdoutBuffer_;
    if (unFormatSig) {
        prtRaw_(text, len);
        return;
    }
    size_t room = outRoom_(out);
    if (room < 16 || len > room - 16) {
        cursor = printText_(text, len, 0, cursor, false, padded, starts, count);
        return;
    }
    char *dst = out.at;
    int col = cursor;
    size_t placed;
    if (padded) {
        placed = wrapPoint_(text, len, col, dst);
    } else {
        copyShortRun_(dst, text, len);
        placed = wrapPoint_(dst, len, col);
    }
    out.at = dst + placed;
    cursor = placed == len ? col : printText_(text, len, placed, col, true, padded, starts, count);
}

void prtRun_(const char *text, size_t len, bool padded)
{
    prtText_(text, len, padded);
}

void prtLiteralScanned_(const reportLiteral_ &literal)
{
    prtText_(literal.text, literal.len);
}

void prtLine(const char *text)
{
    if (text != NULL)
        prtText_(text, strlen(text));
}

static int putWord(int width, const char *text, int align)
{
    char field[WORD_WIDTH_MAX + 1];
    prtRaw_(field, wordText_(field, width, text, strlen(text), align));
    return width + 1;
}

int prtWord(int width, const char *text, int align)
{
    if (width > 0 && width <= WORD_WIDTH_MAX)
        return putWord(width, text, align);
    char format[200];
    int len = (int)strlen(text);
    if (align < 0) {
        snprintf(format, sizeof(format), "%%%d.%ds ", width, width);
    } else if (align > 0 && len < width) {
        int left = len + (width - len) / 2;
        snprintf(format, sizeof(format), "%%%ds%%%ds ", left, width - left);
    } else {
        snprintf(format, sizeof(format), "%%-%d.%ds ", width, width);
    }
    return outPrintf_(stdoutBuffer_, format, text, " ");
}

int prtWordL(int width, const char *text)
{
    char format[200];
    snprintf(format, sizeof(format), "%%-%ds ", width);
    return outPrintf_(stdoutBuffer_, format, text);
}

// Builds the format from its pattern and the width, then formats the value
// with it into the caller's 100-byte buffer.
template <typename T> static char *columnText(char (&buf)[100], const char *pattern, int width, T value)
{
    char format[100];
    snprintf(format, sizeof(format), pattern, width);
    snprintf(buf, sizeof(buf), format, value);
    return buf;
}

char *prtValue(int width, int value)
{
    static char buf[100];
    return columnText(buf, "%%%dd ", width, value);
}

char *prtValue2(int width, int value)
{
    static char buf[100];
    return columnText(buf, " %%%dd", width, value);
}

char *prtDash(int width)
{
    static char buf[100];
    return columnText(buf, "%%%ds ", width, "-");
}

char *prtDash2(int width)
{
    static char buf[100];
    return columnText(buf, " %%%ds", width, "-");
}

int getNames(int argc, char **argv, int first, char ***names, int *all, const char *kind)
{
    static char **list = NULL;
    free(list);
    int room = 16;
    list = (char **)malloc((size_t)room * sizeof(char *));
    if (list == NULL)
        return 0;
    int n = 0;
    *all = 0;
    for (int i = first; i < argc; i++) {
        if (strcmp(kind, "host") == 0 && strcmp(argv[i], "myhostname") == 0) {
            *all = 1;
            list[0] = argv[i];
            n = 1;
            break;
        }
        if ((strcmp(kind, "hostC") == 0 || strcmp(kind, "queueC") == 0 || strcmp(kind, "user") == 0) &&
            strcmp(argv[i], "all") == 0) {
            *all = 1;
            n = 0;
            break;
        }
        if (repeatedName(argv[i], list, n))
            continue;
        if (n == room) {
            char **grown = (char **)realloc(list, (size_t)room * 2 * sizeof(char *));
            if (grown == NULL)
                break;
            list = grown;
            room *= 2;
        }
        list[n++] = argv[i];
    }
    if (n == 1 && strcmp(kind, "queue") == 0 && strcmp(list[0], "default") == 0)
        *all = 1;
    *names = list;
    return n;
}

/* ---- Field builders ------------------------------------------------------- */
static const char NO_VALUE[] = "   -   ";
static const size_t HOSTLIST_STEP = 512;


[[noreturn]] static void outOfMemory(const char *fn, const char *call)
{
    fprintf(stderr, "%s: %s() failed.", fn, call);
    exit(255);
}

struct growText {
    char *buf;
    size_t size;
};

// Appends piece, growing the buffer until it holds the text and its end.
static void appendPiece(struct growText *t, size_t *len, const char *piece, const char *fn)
{
    size_t plen = strlen(piece);
    size_t need = *len + plen;
    if (need >= t->size) {
        // Doubling keeps a list of many hosts linear to build.
        size_t size = t->size;
        while (need >= size)
            size *= 2;
        char *grown = (char *)realloc(t->buf, size);
        if (grown == NULL)
            outOfMemory(fn, "realloc");
        t->buf = grown;
        t->size = size;
    }
    memcpy(t->buf + *len, piece, plen + 1);
    *len = need;
}

static char *joinHosts(struct growText *t, char **hosts, int n, const char *first, struct nameList *list,
                       const char *fn)
{
    if (t->buf == NULL) {
        t->buf = (char *)calloc(HOSTLIST_STEP, 1);
        if (t->buf == NULL)
            outOfMemory(fn, "malloc");
        t->size = HOSTLIST_STEP;
    }
    t->buf[0] = '\0';
    size_t len = 0;
    appendPiece(t, &len, first ? first : "", fn);
    const char *shortList = zukParams[ZP_ZUK_SHORT_HOSTLIST].paramValue;
    if (shortList != NULL && strcmp(shortList, "1") == 0 && n > 1 && list != NULL) {
        for (int i = 1; i < list->count; i++) {
            std::string piece = ":" + std::to_string(list->counts[i]) + "*" + (list->names[i] ? list->names[i] : "");
            appendPiece(t, &len, piece.c_str(), fn);
        }
    } else {
        for (int i = 1; i < n; i++) {
            appendPiece(t, &len, ":", fn);
            appendPiece(t, &len, hosts[i], fn);
        }
    }
    if (t->buf[0] == '\0')
        return (char *)NO_VALUE;
    return t->buf;
}

char *getExecHostWideFormat(struct jobInfoEnt *job, const char *first, struct nameList *list)
{
    static struct growText execHostList;
    return joinHosts(&execHostList, job->execHosts, job->numExecHosts, first, list, "getExecHostWideFormat");
}

char *getToHost4SlotsWideFormat(struct jobInfoEnt *job, const char *first, struct nameList *list)
{
    static struct growText execHostList;
    return joinHosts(&execHostList, job->allocSlots, job->numAllocSlots, first, list,
                     "getToHost4SlotsWideFormat");
}

int stringReplace(char *text, const char *from, const char *to)
{
    if (text == NULL || from == NULL || to == NULL || from[0] == '\0' || strlen(from) != strlen(to))
        return 0;
    if (strcmp(from, to) == 0)
        return 1;
    size_t n = strlen(from);
    for (char *p = strstr(text, from); p != NULL; p = strstr(p + n, from))
        memcpy(p, to, n);
    return 1;
}

void rtrim(char *text)
{
    if (text == NULL)
        return;
    size_t n = strlen(text);
    while (n > 0 && isspace((unsigned char)text[n - 1]))
        text[--n] = '\0';
}

char *ltrim(char *text)
{
    if (text == NULL)
        return text;
    size_t skip = 0;
    while (text[skip] != '\0' && isspace((unsigned char)text[skip]))
        skip++;
    if (skip > 0)
        memmove(text, text + skip, strlen(text + skip) + 1);
    return text;
}

char *trim(char *text)
{
    rtrim(text);
    return ltrim(text);
}

int countHostnameTimes(const char *host, char **names, int n, int cut)
{
    int count = 0;
    for (int i = 0; i < n; i++) {
        char *at = cut == 1 ? vyd_strchr(names[i], '@') : NULL;
        if (at != NULL)
            *at = '\0';
        if (equalHost_(host, names[i]))
            count++;
        if (at != NULL)
            *at = '@';
    }
    return count;
}

int countHostnameTimes_Forextern(const char *host, char **names, int n, int cut)
{
    return countHostnameTimes(host, names, n, cut);
}

char *truncateNum(int number, int width, char *buf, int right)
{
    if (buf == NULL || width < 1 || number < 0)
        return NULL;
    char digits[16];
    int len = snprintf(digits, sizeof(digits), "%d", number);
    if (len > width) {
        memcpy(buf, digits, (size_t)width - 1);
        buf[width - 1] = '*';
        buf[width] = '\0';
        return buf;
    }
    int pad = width - len;
    if (pad >= 72)
        return NULL;
    if (right)
        sprintf(buf, "%*s%s", pad, "", digits);
    else
        sprintf(buf, "%s%*s", digits, pad, "");
    return buf;
}

char *Time2String(time_t t)
{
    static char TimeStr[20];
    memset(TimeStr, 0, sizeof(TimeStr));
    struct tm tm;
    if (localtime_r(&t, &tm) == NULL)
        return TimeStr;
    strftime(TimeStr, sizeof(TimeStr), "%m/%d-%H:%M:%S", &tm);
    return TimeStr;
}

void convertTimeFormat(char *buf, long seconds, int on)
{
    if (!on)
        return;
    // Callers' buffers hold at least 16 bytes; hours are not bounded.
    char text[64];
    int n = snprintf(text, sizeof(text), "%02ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    size_t len = n < 0 ? 0 : n > 15 ? 15 : (size_t)n;
    memcpy(buf, text, len);
    buf[len] = '\0';
}

static const int RLIMIT_RUN_ENTRY = 9;

int convertRunTime(struct jobInfoEnt *job, int *estimate, int *limit)
{
    float factor = 1.0f;
    if (job->numExecHosts > 0 && job->execHosts != NULL && job->execHosts[0] != NULL &&
        strcmp(job->execHosts[0], "lost_and_found") != 0 && !(job->status & (ST_PEND | ST_PSUSP))) {
        char host[514];
        snprintf(host, sizeof(host), "%s", job->execHosts[0]);
        char *at = strchr(host, '@');
        if (at != NULL) {
            if (job->submit.hostSpec != NULL && strcmp(host, job->submit.hostSpec) == 0)
                *at = '\0';
            float *f = getCpuFactor(host, 1);
            factor = f != NULL ? *f : 1.0f;
        }
    }
    const char *noNormalize = get_pairFromSubmit_ext(job->submit.submitExt, SUBMIT_EXT_ABS_RUNLIMIT);
    if (noNormalize != NULL && strcmp(noNormalize, "Y") == 0)
        factor = 1.0f;
    if (factor == 0.0f)
        return 0;
    int e = job->submit.runtimeEstimation;
    int l = job->submit.rLimits[RLIMIT_RUN_ENTRY];
    *estimate = e < 0 ? -1 : (int)((float)e / factor);
    *limit = l < 0 ? -1 : (int)((float)l / factor);
    return 0;
}

static bool notStarted(const struct jobInfoEnt *job)
{
    return (job->status & (ST_PEND | ST_PSUSP | ST_WAIT)) != 0;
}

int getTimeLeft(char *buf, int e, int l, struct jobInfoEnt *job)
{
    int r = job->runTime;
    strcpy(buf, NO_VALUE);
    if (notStarted(job) || r < 0)
        return 0;
    int left;
    const char *mark;
    if (e >= r && e >= 0 && (l < 0 || e < l)) {
        left = e - r;
        mark = " E";
    } else if (l >= r && (e < 0 || e >= l)) {
        left = l - r;
        mark = " L";
    } else if (e < r && r <= l && e >= 0) {
        left = l - r;
        mark = " X";
    } else {
        return 0;
    }
    if (time_format_change) {
        convertTimeFormat(buf, left, 1);
        strcat(buf, mark);
    } else {
        sprintf(buf, "%d:%d%s", left / 3600, left / 60 % 60, mark);
    }
    return 0;
}

int getDoneTime(char *buf, int e, int l, struct jobInfoEnt *job)
{
    int r = job->runTime;
    time_t t = 0;
    if (job->status & (ST_DONE | ST_EXIT)) {
        t = job->endTime;
    } else if ((job->status & ST_RUN) && !(job->status & ST_WAIT)) {
        if (e > 0 && (l < 0 || e <= l))
            t = (time_t)job->startTime + e;
        else if (l > 0)
            t = (time_t)job->startTime + l;
    }
    if (t <= 0) {
        strcpy(buf, NO_VALUE);
        return 0;
    }
    const char *text = i18n_ctime(zo_catd, 4, &t);
    const char *mark = "";
    if ((e > 0 || l > 0) && r >= 0) {
        if (e >= r && (l < 0 || e < l))
            mark = " E";
        else if (l >= r && (e < 0 || e >= l))
            mark = " L";
        else if (e > 0 && e < r)
            mark = " X";
    }
    sprintf(buf, "%s%s", text ? text : "", mark);
    return 0;
}

static float ratio(int r, int of)
{
    return (float)(100.0 * (double)(float)r / (double)of);
}

int getComPercentage(char *buf, int e, int l, struct jobInfoEnt *job)
{
    int r = job->runTime;
    strcpy(buf, NO_VALUE);
    if (notStarted(job) || r < 0)
        return 0;
    if (e >= r && (l < 0 || e < l)) {
        if (e > 0)
            sprintf(buf, "%.2f%% E", ratio(r, e));
    } else if (l >= r && (e < 0 || e >= l)) {
        if (l > 0)
            sprintf(buf, "%.2f%% L", ratio(r, l));
    } else if (e < r && r <= l) {
        sprintf(buf, "%.2f%% X", ratio(r, l));
    } else if (e < r && l < 0 && e >= 0) {
        sprintf(buf, "100.00%% X");
    }
    return 0;
}

int canDisplayAPS(struct jobInfoEnt *job)
{
    if (job->status & (ST_PEND | ST_PSUSP))
        return 1;
    if (job->status & (ST_DONE | ST_EXIT))
        return 0;
    return job->resizeMinTasks >= 1 && job->resizeReqTime != 0;
}

int comp(const void *a, const void *b)
{
    return *(const int *)a > *(const int *)b ? 1 : -1;
}

/* ---- Map-reduce status messages ------------------------------------------ */
static const size_t MR_WORD = 100;

int processOneMRExtMessage(char *piece, struct mrStatusRec *rec)
{
    static const struct {
        const char *key;
        size_t offset;
    } COUNTERS[] = {
        {"PEND", offsetof(mrStatusRec, pend)},
        {"RUN", offsetof(mrStatusRec, run)},
        {"DONE", offsetof(mrStatusRec, done)},
        {"ERROR", offsetof(mrStatusRec, error)},
        {"MAPPEND", offsetof(mrStatusRec, mapPend)},
        {"MAPRUN", offsetof(mrStatusRec, mapRun)},
        {"MAPDONE", offsetof(mrStatusRec, mapDone)},
        {"MAPERROR", offsetof(mrStatusRec, mapError)},
        {"MAPCANCEL", offsetof(mrStatusRec, mapCancel)},
        {"REDUCEPEND", offsetof(mrStatusRec, reducePend)},
        {"REDUCERUN", offsetof(mrStatusRec, reduceRun)},
        {"REDUCEDONE", offsetof(mrStatusRec, reduceDone)},
        {"REDUCEERROR", offsetof(mrStatusRec, reduceError)},
        {"REDUCECANCEL", offsetof(mrStatusRec, reduceCancel)},
    };
    char *word = piece;
    while (word != NULL && *word != '\0') {
        char *next = NULL;
        char *blank = word[0] != '\0' ? strchr(word + 1, ' ') : NULL;
        if (blank != NULL) {
            *blank = '\0';
            next = blank + 1;
        }
        char key[MR_WORD], value[MR_WORD];
        const char *eq = strchr(word, '=');
        size_t klen = eq ? (size_t)(eq - word) : strlen(word);
        snprintf(key, sizeof(key), "%.*s", (int)(klen < MR_WORD - 1 ? klen : MR_WORD - 1), word);
        snprintf(value, sizeof(value), "%s", eq ? eq + 1 : "");
        if (strcmp(key, "ID") == 0) {
            free(rec->id);
            rec->id = strdup(value);
        } else if (strcmp(key, "MAPPROGRESS") == 0) {
            sscanf(value, "%d%%", &rec->mapProgress);
        } else if (strcmp(key, "REDUCEPROGRESS") == 0) {
            sscanf(value, "%d%%", &rec->reduceProgress);
        } else if (strcmp(key, "MSGDONE") == 0) {
            return -1;
        } else {
            for (const auto &c : COUNTERS)
                if (strcmp(key, c.key) == 0)
                    *(int *)((char *)rec + c.offset) = atoi(value);
        }
        word = next;
    }
    return 0;
}

int getTotalMap(struct mrStatusRec *r)
{
    return r ? r->mapPend + r->mapRun + r->mapDone + r->mapError + r->mapCancel : 0;
}

int getTotalReduce(struct mrStatusRec *r)
{
    return r ? r->reducePend + r->reduceRun + r->reduceDone + r->reduceError + r->reduceCancel : 0;
}

int getMapFinish(struct mrStatusRec *r)
{
    return r ? r->mapDone + r->mapError + r->mapCancel : 0;
}

int getReduceFinish(struct mrStatusRec *r)
{
    return r ? r->reduceDone + r->reduceError + r->reduceCancel : 0;
}

/* ---- Report header and status words -------------------------------------- */
static const size_t HEADER_ITEM = 4224;

// With the exited state, this suspending-reason bit marks a zombie job.
static const int SUSP_REASON_ZOMBIE = 0x2;

const char *get_status(struct jobInfoEnt *job)
{
    if (job->jType == 3) {
        const int *c = job->counter;
        if (c[6] >= 1)
            return "EXIT";
        static const struct {
            int index;
            const char *word;
        } ORDER[] = {{1, "PEND"}, {7, "DONE"}, {3, "RUN"}, {4, "SSUSP"}, {5, "USUSP"}, {2, "PSUSP"}};
        for (const auto &o : ORDER)
            if (c[0] == c[o.index])
                return o.word;
        return "-";
    }
    // Exact status words and their names; anything else is unknown or an error.
    static const struct {
        int status;
        const char *word;
    } WORDS[] = {
        {0, "NULL"},
        {JST_PEND, "PEND"},
        {JST_PSUSP, "PSUSP"},
        {JST_RUN, "RUN"},
        {JST_SSUSP, "SSUSP"},
        {JST_USUSP, "USUSP"},
        {JST_EXIT, "EXIT"},
        {JST_DONE, "DONE"},
        {JST_DONE | JST_FINISH_A, "DONE"},
        {JST_DONE | JST_FINISH_B, "DONE"},
        {JST_DONE | JST_WAIT, "DONE"},
        {JST_RUN | JST_WAIT, "WAIT"},
        {JST_RUN | JST_PROV, "PROV"},
    };
    if (job->status == JST_RUN && job->isInProvisioning)
        return "PROV";
    if (job->status == JST_EXIT && (job->reasons & SUSP_REASON_ZOMBIE))
        return "ZOMBI";
    for (const auto &w : WORDS)
        if (job->status == w.status)
            return w.word;
    return (job->status & JST_UNKWN) ? "UNKWN" : "ERROR";
}


// A format of the report, taken apart once: literal runs of the format,
// each followed by a conversion. Items use %s, %d, %ld and %% nearly
// always; those are written here as vsnprintf writes them.
enum { CONV_END, CONV_TEXT, CONV_INT, CONV_LONG, CONV_FIXED, CONV_NONE };
static const int FORMAT_PIECES = 12;
struct formatPiece_ {
    uint16_t at, len;
    uint8_t conv;
    // Of %W.Pf (and %W.Plf) with P 1 or 2: the width and the precision.
    uint8_t width, precision;
};
struct parsedFormat_ {
    const char *format;
    // False when the format has another conversion or too many pieces:
    // vsnprintf writes it.
    bool plain;
    uint8_t count;
    uint16_t literal;
    formatPiece_ pieces[FORMAT_PIECES];
};

static void parseFormat_(const char *format, parsedFormat_ *p)
{
    p->format = format;
    p->plain = false;
    p->count = 0;
    p->literal = 0;
    size_t at = 0;
    for (;;) {
        size_t end = at;
        while (format[end] != '%' && format[end] != '\0')
            end++;
        if (p->count == FORMAT_PIECES || end > UINT16_MAX)
            return;
        formatPiece_ &piece = p->pieces[p->count++];
        piece.at = (uint16_t)at;
        piece.len = (uint16_t)(end - at);
        p->literal = (uint16_t)(p->literal + piece.len < UINT16_MAX ? p->literal + piece.len : UINT16_MAX);
        if (format[end] == '\0') {
            piece.conv = CONV_END;
            p->plain = true;
            return;
        }
        const char *f = format + end + 1;
        if (f[0] == '%') {
            // The literal percent opens the next run.
            piece.conv = CONV_NONE;
            at = end + 1;
            continue;
        }
        piece.width = 0;
        piece.precision = 0;
        if (f[0] == 's') {
            piece.conv = CONV_TEXT;
            f++;
        } else if (f[0] == 'd') {
            piece.conv = CONV_INT;
            f++;
        } else if (f[0] == 'l' && f[1] == 'd') {
            piece.conv = CONV_LONG;
            f += 2;
        } else {
            // A fixed-point number: an optional width of one digit, then .1 or .2.
            if (f[0] >= '1' && f[0] <= '9')
                piece.width = (uint8_t)(*f++ - '0');
            if (f[0] != '.' || (f[1] != '1' && f[1] != '2'))
                return;
            piece.precision = (uint8_t)(f[1] - '0');
            f += 2;
            f += f[0] == 'l';
            if (f[0] != 'f')
                return;
            piece.conv = CONV_FIXED;
            f++;
        }
        at = (size_t)(f - format);
    }
}

// Every caller passes a literal: its address names the format for the run.
static const parsedFormat_ *formatOf_(const char *format, parsedFormat_ *scratch)
{
    static parsedFormat_ known[512];
    size_t slot = (size_t)(((uintptr_t)format * 0x9E3779B97F4A7C15ULL) >> 55);
    for (size_t probe = 0; probe < 8; probe++) {
        parsedFormat_ *p = &known[(slot + probe) % 512];
        if (p->format == format)
            return p;
        if (p->format == NULL) {
            parseFormat_(format, p);
            return p;
        }
    }
    parseFormat_(format, scratch);
    return scratch;
}

static_assert(LDBL_MANT_DIG >= 64, "a double times 100 is exact in a long double");

// A number as %W.Pf writes it, P being 1 or 2, or NULL for values left to
// vsnprintf (not finite, or too large). A double times 10 or 100 is exact in
// a long double, and so is what its integer part leaves, so the product is
// rounded to the nearest integer, ties to even, as vsnprintf rounds in the
// default mode (the report never sets another), without a call.
char *putFixed_(char *at, double value, int width, int precision)
{
    if (!(fabs(value) < 1e15))
        return NULL;
    long double scaled = (long double)fabs(value) * (precision == 1 ? 10.0L : 100.0L);
    unsigned long long v = (unsigned long long)scaled;
    long double rest = scaled - (long double)v;
    if (rest > 0.5L || (rest == 0.5L && (v & 1) != 0))
        v++;
    char digits[24];
    int n = 0;
    for (int i = 0; i < precision; i++, v /= 10)
        digits[n++] = (char)('0' + v % 10);
    digits[n++] = '.';
    do {
        digits[n++] = (char)('0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (signbit(value))
        digits[n++] = '-';
    for (int pad = width - n; pad > 0; pad--)
        *at++ = ' ';
    while (n > 0)
        *at++ = digits[--n];
    return at;
}

// The item's length, or -1 when it does not fit the buffer with 16 bytes to spare.
static inline long formatPlain_(char *buf, size_t size, const parsedFormat_ *p, va_list ap)
{
    // The literal runs always fit; room is kept for the longest decimal and
    // for the printer's reads past the end.
    size_t kept = p->literal + (size_t)24 * p->count + 16;
    if (kept >= size)
        return -1;
    char *at = buf;
    size_t room = size - kept;
    for (const formatPiece_ *piece = p->pieces;; piece++) {
        copyShortRun_(at, p->format + piece->at, piece->len);
        at += piece->len;
        switch (piece->conv) {
        case CONV_END:
            *at = '\0';
            return at - buf;
        case CONV_TEXT: {
            const char *text = va_arg(ap, const char *);
            if (text == NULL)
                text = "(null)";
            size_t len = strlen(text);
            if (len >= room)
                return -1;
            room -= len;
            copyShortRun_(at, text, len);
            at += len;
            break;
        }
        case CONV_INT:
            at = putDecimal_(at, va_arg(ap, int));
            break;
        case CONV_LONG:
            at = putDecimal_(at, va_arg(ap, long));
            break;
        case CONV_FIXED:
            at = putFixed_(at, va_arg(ap, double), piece->width, piece->precision);
            if (at == NULL)
                return -1;
            break;
        default:
            break;
        }
    }
}

int reportFormat_(char *buf, size_t size, const char *format, ...)
{
    va_list ap;
    parsedFormat_ scratch;
    const parsedFormat_ *parsed = formatOf_(format, &scratch);
    if (parsed->plain) {
        va_start(ap, format);
        long fast = formatPlain_(buf, size, parsed, ap);
        va_end(ap);
        if (fast >= 0)
            return (int)fast;
    }
    va_start(ap, format);
    int n = vsnprintf(buf, size, format, ap);
    va_end(ap);
    return n;
}

__attribute__((flatten)) void prtLinef_(const char *format, ...)
{
    char buf[HEADER_ITEM];
    va_list ap;
    parsedFormat_ scratch;
    const parsedFormat_ *parsed = formatOf_(format, &scratch);
    if (parsed->plain) {
        // Formatted in place at the end of the output buffer; an item
        // that is long or wraps is moved out and printed from there.
        outBuffer_ &out = stdoutBuffer_;
        char *dst = out.at;
        size_t room = outRoom_(out);
        if (room >= 256) {
            va_start(ap, format);
            long fast = formatPlain_(dst, room < sizeof buf ? room : sizeof buf, parsed, ap);
            va_end(ap);
            if (fast >= 0) {
                size_t len = (size_t)fast;
                if (unFormatSig) {
                    out.at = dst + len;
                    return;
                }
                // What precedes the first wrap stays where it is.
                int col = cursor;
                size_t placed = wrapPoint_(dst, len, col);
                out.at = dst + placed;
                if (placed < len) {
                    memcpy(buf + placed, dst + placed, len - placed);
                    col = printText_(buf, len, placed, col, true, true, NULL, 0);
                }
                cursor = col;
                return;
            }
        }
        va_start(ap, format);
        long fast = formatPlain_(buf, sizeof buf, parsed, ap);
        va_end(ap);
        if (fast >= 0) {
            prtText_(buf, (size_t)fast, true);
            return;
        }
    }
    va_start(ap, format);
    int n = vsnprintf(buf, sizeof(buf), format, ap);
    va_end(ap);
    if (n < 0)
        return;
    if (n < (int)sizeof(buf)) {
        prtText_(buf, (size_t)n, (size_t)n + 16 <= sizeof buf);
        return;
    }
    // Longer than the fixed buffer: print it whole.
    std::string big((size_t)n + 1, '\0');
    va_start(ap, format);
    vsnprintf(big.data(), big.size(), format, ap);
    va_end(ap);
    prtText_(big.data(), (size_t)n);
}

void itemRunGrow_(itemRun_ &run, size_t n)
{
    size_t size = run.size < 512 ? 512 : run.size;
    while (size < run.len + n)
        size *= 2;
    char *text = (char *)realloc(run.text, size);
    if (text == NULL)
        outOfMemory("prtLine", "realloc");
    run.text = text;
    run.size = size;
}

void itemRunGrowStarts_(itemRun_ &run)
{
    size_t room = run.room < 64 ? 64 : run.room * 2;
    uint32_t *starts = (uint32_t *)realloc(run.starts, room * sizeof *starts);
    if (starts == NULL)
        outOfMemory("prtLine", "realloc");
    run.starts = starts;
    run.room = room;
}

char *itemPenGrow_(itemRun_ &run, char *at, size_t n)
{
    run.len = (size_t)(at - run.text);
    itemRunGrow_(run, n);
    return run.text + run.len;
}

char *itemPenDecimal_(itemRun_ &run, char *at, char *end, long value)
{
    // Written in place: a long takes at most 20 characters with its sign.
    if ((size_t)(end - at) < 24)
        at = itemPenGrow_(run, at, 24);
    return putDecimal_(at, value);
}

void itemRunPrint_(itemRun_ &run)
{
    if (run.count != 0)
        prtText_(run.text, run.len, run.size - run.len >= 16, run.starts, run.count);
    run.len = 0;
    run.count = 0;
}

__attribute__((flatten)) void prtHeader_ex(struct jobInfoEnt *job, int showStatus, int continued, int endLine)
{
    static itemRun_ run;
    auto item = [](void) -> itemRun_ & { return itemRunOpen_(run); };
    auto orBlank = [](const char *text) { return text != NULL ? text : ""; };
    struct submit *s = &job->submit;
    if (!continued) {
        // The job id as its text form writes it: "%d", or "%d[%d]" with an index.
        int index = zuk_jobid_index(job->jobId);
        item() << "\nJob <" << zuk_jobid_number(job->jobId);
        if (index > 0)
            run << "[" << index << "]";
        run << ">,";
        if (s->options & SUB_JOB_NAME) {
            const char *name = orBlank(s->jobName);
            const char *bracket = strchr(name, '[');
            if (bracket != NULL && index != 0) {
                item() << " Job Name <";
                itemRunPut_(run, name, (size_t)(bracket - name));
                run << "[" << index << "]>,";
            } else {
                item() << " Job Name <" << name << ">,";
            }
        }
    } else {
        item() << ",";
    }
    item() << " User <" << orBlank(job->userName) << ">,";
    if (present_(s->rsvId))
        item() << " Reservation <" << s->rsvId << ">,";
    if (zukMode_ & ZUK_MODE_BATCH)
        item() << " Project <" << orBlank(s->projectName) << ">,";
    if (present_(s->licenseProject))
        item() << " License Project <" << s->licenseProject << ">,";
    if (present_(s->app))
        item() << " Application <" << s->app << ">,";
    if (present_(s->jobGroup))
        item() << " Job Group <" << s->jobGroup << ">,";
    if (present_(s->sla))
        item() << " Service Class <" << s->sla << ">,";
    if (present_(s->userGroup)) {
        item() << " User Group <" << s->userGroup << ">,";
    } else if (s->numExcludeUsrGroups > 0 && s->excludeUsrGroups != NULL && present_(s->excludeUsrGroups[0])) {
        item() << " User Group ";
        item() << "<";
        for (int i = 0; i < s->numExcludeUsrGroups; i++) {
            if (!present_(s->excludeUsrGroups[i]))
                continue;
            item() << "~" << s->excludeUsrGroups[i] << (i + 1 < s->numExcludeUsrGroups ? " " : "");
        }
        item() << ">";
    }
    if (s->options & SUB_MAIL_USER)
        item() << " Mail <" << orBlank(s->mailUser) << ">,";
    if (showStatus)
        item() << " Status <" << get_status(job) << ">, Queue <" << orBlank(s->queue) << ">,";
    if ((s->options & SUB_INTERACTIVE) && !(s->options3 & SUB3_XFJOB_EXCLUSIVE)) {
        item() << " Interactive";
        if (s->options & SUB_PTY) {
            run << " pseudo-terminal";
            if (s->options & SUB_PTY_SHELL)
                run << " shell";
        }
        if (s->options3 & SUB3_XJOB_SSH)
            run << " x-application";
        if (s->options3 & SUB3_INTERACTIVE_SSH)
            run << " with SSH";
        if ((s->options3 & SUB3_INTERACTIVE_TTY) && (s->options & (SUB_OUT_FILE | SUB_ERR_FILE)))
            run << " tty";
        run << " mode,";
    }
    if (s->options2 & SUB2_BLOCK)
        item() << " Synchronous Execution,";
    if (s->options3 & (SUB3_XFJOB | SUB3_XFJOB_EXCLUSIVE))
        item() << " ssh X11 forwarding mode,";
    if (job->jobPriority > 0)
        item() << " Job Priority <" << job->jobPriority << ">,";
    if ((s->options2 & SUB2_EXTSCHED) && s->extsched != NULL)
        item() << " Extsched <" << s->extsched << ">,";
    const char *freq = get_pairFromSubmit_ext(s->submitExt, SUBMIT_EXT_FREQUENCY);
    if (freq != NULL) {
        char *text = convertFrequency(freq);
        item() << " Specified CPU Frequency <" << orBlank(text) << ">,";
        free(text);
    }
    const char *command = orBlank(s->command);
    if (s->options2 & SUB2_JOB_CMD_SPOOL)
        item() << " Command(Spooled) <" << command << ">";
    else
        item() << " Command <" << command << ">";
    if (s->options3 & SUB3_ABSOLUTE_PRIORITY) {
        char number[256];
        if (job->apsSystemPriority != 0.0f) {
            reportFormat_(number, sizeof number, "%.2f", job->apsSystemPriority);
            item() << ", System APS priority <" << number << ">";
        }
        if (job->apsAdminFactor != 0.0f) {
            reportFormat_(number, sizeof number, "%.2f", job->apsAdminFactor);
            item() << ", APS Admin factor <" << number << ">";
        }
    }
    if (present_(job->chargeGroup))
        item() << ", Share group charged <" << job->chargeGroup << ">";
    if (present_(s->jobDescription))
        item() << ", Job Description <" << s->jobDescription << ">";
    const char *note = get_pairFromSubmit_ext(s->submitExt, SUBMIT_EXT_MERVOT_METHOD);
    if (present_(note))
        item() << ", Mervot <" << note << ">";
    if (endLine)
        item() << "\n";
    itemRunPrint_(run);
}

void prtHeader(struct jobInfoEnt *job, int showStatus, int continued)
{
    prtHeader_ex(job, showStatus, continued, 1);
}

void prtTimeEvent(struct jobInfoEnt *job)
{
    if (!present_(job->submit.timeEvent) || (job->lastEventTime == 0 && job->nextEventTime == 0))
        return;
    if (job->lastEventTime != 0) {
        time_t t = job->lastEventTime;
        prtLinef_(" Last time event <%s>", i18n_ctime(zo_catd, 1, &t));
    } else {
        prtLiteral_(" Last time event <none>");
    }
    if (job->eventRemainTime > 0)
        prtLinef_("\n Remain <%.2f> minutes", job->eventRemainTime / 60.0);
    if (job->nextEventTime != 0) {
        time_t t = job->nextEventTime;
        prtLinef_("\n %s <%s>\n", "Next time event", i18n_ctime(zo_catd, 1, &t));
    } else {
        prtLinef_("\n %s\n", "Next time event <none>");
    }
}

/* ---- Submission section --------------------------------------------------- */
static const size_t FILE_NAME_SIZE = 4096;

reportDateText_ reportDate_(time_t t)
{
    reportDateText_ date;
    date.len = ctimeLayoutText_(zukDisplayYear ? 1 : 3, &t, date.text, (int)sizeof date.text);
    return date;
}

static reportDateText_ fullDate(time_t t)
{
    reportDateText_ date;
    date.len = ctimeLayoutText_(1, &t, date.text, (int)sizeof date.text);
    return date;
}

static void putBTTime(itemRun_ &run, const struct jobInfoEnt *job)
{
    if (job->submit.beginTime > 0)
        itemRunOpen_(run) << ", Specified Start Time <" << fullDate(job->submit.beginTime) << ">";
    if (job->submit.termTime > 0)
        itemRunOpen_(run) << ", Specified Termination Time <" << fullDate(job->submit.termTime) << ">";
}

void prtBTTime(struct jobInfoEnt *job)
{
    static itemRun_ run;
    putBTTime(run, job);
    itemRunPrint_(run);
}

// The line's items go out in one pass.
void prtJobSubmit(struct jobInfoEnt *job, int showQueue, int showJobId)
{
    static itemRun_ run;
    reportDateText_ date = reportDate_(job->submitTime);
    const char *host = job->fromHost ? job->fromHost : "";
    if (showJobId)
        itemRunOpen_(run) << date << ": Job <" << zuk_jobid2str(job->jobId) << "> submitted from host <"
                          << host;
    else
        itemRunOpen_(run) << date << ": Submitted from host <" << host;
    // The cluster of a host that names none: "@" and the name, at most 80 bytes in all.
    if (strchr(host, '@') == NULL && present_(job->clusterName)) {
        const char *cluster = present_(job->srcCluster) ? job->srcCluster : job->clusterName;
        run << "@";
        itemRunPut_(run, cluster, strnlen(cluster, 79));
    }
    run << ">";
    const char *by = get_pairFromSubmit_ext(job->submit.submitExt, SUBMIT_EXT_USER);
    if (by != NULL && (job->userName == NULL || strcmp(by, job->userName) != 0))
        itemRunOpen_(run) << " by <" << by << ">";
    if (job->submit.options2 & SUB2_HOLD)
        itemRunOpen_(run) << " with hold";
    if (showQueue)
        itemRunOpen_(run) << ", to Queue <" << (job->submit.queue ? job->submit.queue : "") << ">";
    putBTTime(run, job);
    itemRunPrint_(run);
}

char *replaceString(char *text, const char *pattern, const char *replacement)
{
    std::string result;
    size_t count = 0, plen = strlen(pattern), rlen = strlen(replacement);
    const char *from = text;
    for (const char *hit = strstr(from, pattern); hit != NULL; hit = strstr(from, pattern)) {
        size_t add = (size_t)(hit - from) + rlen;
        if (count + add + 1 > FILE_NAME_SIZE)
            break;
        count += add;
        result.append(from, (size_t)(hit - from));
        result.append(replacement);
        from = hit + plen;
    }
    if (count + strlen(from) < FILE_NAME_SIZE)
        result.append(from);
    memcpy(text, result.c_str(), result.size() + 1);
    return text;
}

char *strXfOptions(int bits)
{
    static char text[6];
    static const struct {
        int bit;
        char mark;
    } MARKS[] = {{XF_OP_AT, '@'}, {XF_OP_SUB2EXEC, '>'}, {XF_OP_SUB2EXEC_APPEND, '>'}, {XF_OP_EXEC2SUB, '<'},
                 {XF_OP_EXEC2SUB_APPEND, '<'}};
    size_t n = 0;
    for (const auto &m : MARKS)
        if (bits & m.bit)
            text[n++] = m.mark;
    text[n] = '\0';
    return text;
}

static bool looksAbsolute(const char *p)
{
    return p[0] == '/' || p[0] == '\\' || (p[0] != '\0' && p[1] == ':');
}

// Inline: the labels are literals, their lengths known where it is called.
static inline void putDirectory(itemRun_ &run, const char *label, const char *dir)
{
    itemRunOpen_(run) << ", " << label;
    if (looksAbsolute(dir))
        run << " <" << dir << ">";
    else if (dir[0] != '\0')
        run << " <$HOME/" << dir << ">";
    else
        run << " <$HOME>";
}

// The file name with %J and %I replaced by the job's number and index.
static std::string expandedName(const struct jobInfoEnt *job, const char *name)
{
    char buf[FILE_NAME_SIZE];
    snprintf(buf, sizeof(buf), "%s", name ? name : "");
    char number[16];
    snprintf(number, sizeof(number), "%d", zuk_jobid_number(job->jobId));
    replaceString(buf, "%J", number);
    snprintf(number, sizeof(number), "%d", zuk_jobid_index(job->jobId));
    replaceString(buf, "%I", number);
    return buf;
}

bool zukParamIs_(int row, const char *text)
{
    // The report asks for a switch several times a job. The words are plain
    // ASCII, where strcasecmp folds only the 26 letters.
    const unsigned char *v = (const unsigned char *)zukParams[row].paramValue;
    if (v == NULL)
        return false;
    for (const unsigned char *t = (const unsigned char *)text;; v++, t++) {
        unsigned a = *v, b = *t;
        a += a - 'A' < 26u ? 32u : 0u;
        b += b - 'A' < 26u ? 32u : 0u;
        if (a != b)
            return false;
        if (a == 0)
            return true;
    }
}

static bool expandJobIds(void)
{
    return zukParamIs_(ZP_ZUK_TARVO_EXPAND_JOBID, "y") && calledByTarvoFlag;
}

// The items go out in one pass.
void prtFileNames(struct jobInfoEnt *job, int showDirs)
{
    static itemRun_ run;
    struct submit *s = &job->submit;
    if (showDirs == 1) {
        const char *cwd = job->cwd ? job->cwd : "";
        if (job->subcwd == NULL) {
            putDirectory(run, "CWD", cwd);
        } else {
            putDirectory(run, "CWD", job->subcwd);
            if (s->options3 & SUB3_CWD)
                putDirectory(run, "Specified CWD", cwd);
        }
    }
    auto file = [](const char *label, const char *name) {
        itemRunOpen_(run) << ", " << label << " <" << (name ? name : "") << ">";
    };
    const char *outLabel = (s->options2 & SUB2_OVERWRITE_OUT_FILE) ? "Output File (overwrite)" : "Output File";
    const char *errLabel = (s->options2 & SUB2_OVERWRITE_ERR_FILE) ? "Error File (overwrite)" : "Error File";
    if (expandJobIds()) {
        if ((s->options & SUB_IN_FILE) || (s->options2 & SUB2_IN_FILE_SPOOL))
            file((s->options & SUB_IN_FILE) ? "Input File" : "Input File(Spooled)", expandedName(job, s->inFile).c_str());
        if ((s->options & SUB_OUT_FILE) || (s->options2 & SUB2_OVERWRITE_OUT_FILE))
            file(outLabel, expandedName(job, s->outFile).c_str());
        if ((s->options & SUB_ERR_FILE) || (s->options2 & SUB2_OVERWRITE_ERR_FILE))
            file(errLabel, expandedName(job, s->errFile).c_str());
    } else {
        if (s->options & SUB_IN_FILE)
            file("Input File", s->inFile);
        if (s->options2 & SUB2_IN_FILE_SPOOL)
            file("Input File(Spooled)", s->inFile);
        if (s->options & SUB_OUT_FILE)
            file(outLabel, s->outFile);
        if (s->options & SUB_ERR_FILE)
            file(errLabel, s->errFile);
    }
    if (showDirs == 1 && present_(s->outdir))
        file("Outdir", s->outdir);
    if (s->nxf != 0 && s->xf != NULL) {
        itemRunOpen_(run) << ", Copy Files";
        for (int i = 0; i < s->nxf; i++)
            itemRunOpen_(run) << " \"" << (s->xf[i].subFn ? s->xf[i].subFn : "") << " "
                              << strXfOptions(s->xf[i].options) << " " << (s->xf[i].execFn ? s->xf[i].execFn : "")
                              << "\"";
    }
    if ((s->options4 & SUB4_HOST_FILE) && present_(job->hostFile))
        file("Host file", job->hostFile);
    itemRunPrint_(run);
}
