// The table under the long report's scheduling parameters: the job's
// scheduling and suspending thresholds per load index, the eleven
// built-in indices under a fixed header, then the site-defined ones in
// blocks that fit an 80-column line.
#include "zuk.h"

#include "lib.param.h"
#include "zuk.report.h"

#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>
#include <vector>

// Builds the load-threshold table of a job as one text and writes it out in one piece. Values
// first become text cells, each from a per-index format with its own text for unset values, in two
// shared buffers that grow with the index count. The text is then assembled from those cells,
// built-in columns first and named ones in blocks. Before any of this a byte key is made of the
// inputs; when one of the four kept tables has the same key, its text is printed and no cell is
// filled. fill_load offers the cell step alone, on a caller's buffer.
enum { IDX_TMP = 8, IDX_SWP = 9, IDX_MEM = 10, NBUILTIN = 11 };

// fill_load spells this size as 40 in its parameter, and the two must stay equal for its cells to
// pass on to fillCells.
static const size_t CELL = 40;
static const int LINE_WIDTH = 80;
// Width of the row label: " loadSched" and " loadStop " take ten characters each, as does the
// blank start of the name row.
static const int FIRST_COLUMN = 10;
static const int MIN_COLUMN = 7;
static const int LLU_COLUMN = 13;
// These are 2^31 and 2^63; a value at or beyond the bound that applies, in either direction,
// counts as unset.
static const double LIMIT32 = 2147483648.0;
static const double LIMIT64 = 9223372036854775808.0;

typedef char loadCell[CELL];

static loadCell *loadSchedVal;
static loadCell *loadStopVal;
// Number of cells in each of the two buffers. It only grows, and it changes together with both
// pointers.
static int nLoad;

struct cellFormat {
    const char *marked;
    const char *normal;
    const char *unset;
};

// Formats of the built-in indices, in load-index order.
static const struct cellFormat builtinFormats[NBUILTIN] = {
    {"*%4.1f ", "%5.1f ", "   -  "}, {"*%4.1f ", "%5.1f ", "   -  "}, {"*%4.1f ", "%5.1f ", "   -  "},
    {"*%2.2f ", " %3.2f ", "   - "},  {"*%6.1f ", "%7.1f ", "      - "}, {"*%4.0f ", "%5.0f ", "    - "},
    {"* %2.0f ", " %3.0f ", "   - "}, {"*%4.0f ", "%5.0f ", "    - "},  {"*%4.0fM ", "%5.0fM ", "    -  "},
    {"*%4.0fM ", "%5.0fM ", "    -  "}, {"*%4.0fM ", "%5.0fM ", "    -  "},
};
static const struct cellFormat tluFormat = {"*%6.0f", "%6.0f", "     - "};
static const struct cellFormat lluFormat = {"*%13.0f", "%12.0f", "     - "};
static const struct cellFormat extraFormat = {"*%6.1f", "%6.1f", "     - "};

static const char *resItemName(const struct resItem *table, int i)
{
    return table != NULL ? table[i].name : NULL;
}

static bool named(const char *name, const char *what)
{
    return name != NULL && strcasecmp(name, what) == 0;
}

static const struct cellFormat *formatOf(const struct resItem *table, int i)
{
    // Names are consulted only past the eleven built-in entries, so a site resource called tlu or
    // llu gets its own format while index 0 to 10 never depends on the table.
    if (i < NBUILTIN)
        return &builtinFormats[i];
    const char *name = resItemName(table, i);
    if (named(name, "tlu"))
        return &tluFormat;
    if (named(name, "llu"))
        return &lluFormat;
    return &extraFormat;
}

static bool notSet(int index, double v)
{
    double limit = g_kvd_support_3Thost && index >= IDX_TMP && index <= IDX_MEM ? LIMIT64 : LIMIT32;
    // Written as a negated range so that NaN, which fails both comparisons, counts as unset too.
    return !(v > -limit && v < limit);
}

int fillDefal(char *cell, const char *format, int index, float value)
{
    // The table supplies only the unset text here; a set value is printed with the caller's
    // format.
    const struct cellFormat *f = index < NBUILTIN ? &builtinFormats[index] : &extraFormat;
    if (notSet(index, value))
        return snprintf(cell, CELL, "%s", f->unset);
    // The result is the length the full text would need, so it can exceed the 39 characters that a
    // cell holds.
    return snprintf(cell, CELL, format, value);
}

static bool unitScaled(int index)
{
    // Both 0 and -1 mean that no unified unit is in force. Otherwise swap and memory are scaled,
    // and tmp only when its parameter says y.
    if (unifiedUnit == 0 || unifiedUnit == -1)
        return false;
    if (index == IDX_SWP || index == IDX_MEM)
        return true;
    const char *tmpUnit = genParams_[GP_ZOR_ENABLE_TMP_UNIT].paramValue;
    return index == IDX_TMP && tmpUnit != NULL && strcasecmp(tmpUnit, "y") == 0;
}

static bool marked(const int *bits, int i)
{
    // One bit per index, 32 to an int: index 35 is bit 3 of word 1. A NULL array marks nothing.
    return bits != NULL && (bits[i / 32] & (1 << (i % 32)));
}

// A star before blanks moves right past them, so it stands by the number.
static void moveStar(char *cell)
{
    if (cell[0] != '*')
        return;
    // For "* 0.5 " the scan stops at i = 2, one blank moves to the front and the star lands at
    // position 1, giving " *0.5 ". The length stays the same, so columns do not shift.
    size_t i = 1;
    while (cell[i] == ' ')
        i++;
    memmove(cell, cell + 1, i - 1);
    cell[i - 1] = '*';
}

// A threshold cell as its format prints the value. Thresholds repeat from
// job to job (they come from the queue), so the last texts are kept by
// format and value.
static void formatCell(char *cell, const char *format, float v)
{
    static struct {
        const char *format;
        uint32_t value;
        char text[CELL];
    } recent[1 << 6];
    // The value is compared by its bits, so 0.0 and -0.0, which can print differently, do not
    // share an entry.
    uint32_t word;
    memcpy(&word, &v, sizeof word);
    // The high bits of a product: a float's low bits are mostly zero.
    uint32_t mixed = ((uint32_t)(uintptr_t)format * 31u + word) * 0x9E3779B1u;
    // The top 6 bits give a slot from 0 to 63, matching the 64 entries. Changing the size of
    // recent means changing this shift as well.
    size_t slot = mixed >> 26;
    // Formats are compared by address, which works because they are literals held in static
    // tables. An unused slot has a NULL format and so never matches. A collision simply overwrites
    // the older text.
    if (recent[slot].format != format || recent[slot].value != word) {
        snprintf(recent[slot].text, CELL, format, v);
        recent[slot].format = format;
        recent[slot].value = word;
    }
    memcpy(cell, recent[slot].text, CELL);
}

static void fillCell(char *cell, const float *values, const int *bits, int i, int n, const struct resItem *table)
{
    const struct cellFormat *f = formatOf(table, i);
    // Cells beyond the given values are filled with the unset text, which is how a job with fewer
    // than eleven indices still gets a full built-in row.
    if (values == NULL || i >= n) {
        mystrncpy(cell, f->unset, CELL);
        return;
    }
    float v = values[i];
    if (unitScaled(i)) {
        float scaled = 0;
        int unit = 0;
        adjScaledFloat2Float(v, unifiedUnit, &scaled, &unit);
        if (notSet(i, scaled)) {
            mystrncpy(cell, f->unset, CELL);
        } else if (marked(bits, i)) {
            snprintf(cell, CELL, "*%4g%c ", scaled, ZOR_UNIT_C[unit]);
        } else {
            // Eight bytes shorter than a cell, which leaves room for the unit letter, the blank
            // and the terminator added next.
            char number[CELL - 8];
            snprintf(number, sizeof(number), "%5g", scaled);
            snprintf(cell, CELL, "%s%c ", number, ZOR_UNIT_C[unit]);
        }
        return;
    }
    if (marked(bits, i) && !notSet(i, v))
        formatCell(cell, f->marked, v);
    else if (notSet(i, v))
        mystrncpy(cell, f->unset, CELL);
    else
        formatCell(cell, f->normal, v);
}

static void fillCells(const float *values, loadCell *cells, const int *bits, int n, int cells_n,
                      const struct resItem *table)
{
    for (int i = 0; i < cells_n; i++)
        fillCell(cells[i], values, bits, i, n, table);
    for (int i = 0; i < cells_n; i++)
        moveStar(cells[i]);
}

void fill_load(float *values, char (*cells)[40], int *bits, int n, struct resItem *table)
{
    // The same n counts values and cells, so the caller's buffer must hold n cells and no padding
    // is added.
    fillCells(values, cells, bits, n, n, table);
}

char *getPrtFmt(const char *name)
{
    // The result lives in this one buffer and is overwritten by the next call, so it has to be
    // used before another format is asked for.
    static char frmtStr[128];
    if (name == NULL || name[0] == '\0')
        return strcpy(frmtStr, "%s ");
    // The name sets the column width, with 7 as the least: "gpu" gives "%7s ", a name of ten
    // letters "%10s ", and llu has a fixed 13 for its long numbers.
    int width = named(name, "llu") ? LLU_COLUMN : (int)strlen(name);
    if (width < MIN_COLUMN)
        width = MIN_COLUMN;
    snprintf(frmtStr, sizeof(frmtStr), "%%%ds ", width);
    return frmtStr;
}

int getDispEnd(struct resItem *table, int first, int n, int *shown)
{
    if (table == NULL)
        return first;
    // Starting at 10 for the row label, each name of up to 7 letters adds 8. Eight of them reach
    // 74, a ninth would make 82, so the result is first + 8, one past the last index that fits.
    int width = FIRST_COLUMN;
    for (int i = first; i < n; i++) {
        // Hidden indices take no width but may lie inside the returned range, so the caller has to
        // skip them again.
        if (shown != NULL && !shown[i])
            continue;
        int len = (int)strlen(table[i].name);
        width += (len < MIN_COLUMN ? MIN_COLUMN : len) + 1;
        if (width > LINE_WIDTH)
            return i;
    }
    return n;
}

static bool cellHasValue(const char *cell)
{
    // The unset texts consist of dashes and blanks alone, so one other character means a value. A
    // threshold of 0.0 therefore counts as set.
    for (const char *c = cell; *c != '\0'; c++)
        if (*c != '-' && *c != ' ')
            return true;
    return false;
}

static void appendCells(std::string &out, loadCell *cells, int from, int to)
{
    for (int i = from; i < to; i++)
        out += cells[i];
}

static void appendFormatted(std::string &out, const char *format, ...) __attribute__((format(printf, 2, 3)));
static void appendFormatted(std::string &out, const char *format, ...)
{
    char piece[256];
    va_list ap;
    va_start(ap, format);
    int n = vsnprintf(piece, sizeof piece, format, ap);
    va_end(ap);
    if (n < 0)
        return;
    if ((size_t)n < sizeof piece) {
        out.append(piece, (size_t)n);
        return;
    }
    std::string big((size_t)n + 1, '\0');
    // The first vsnprintf has used up the argument list, so it must be started again for the
    // second try. The string has one extra byte for the terminator, which is not appended.
    va_start(ap, format);
    vsnprintf(big.data(), big.size(), format, ap);
    va_end(ap);
    out.append(big.data(), (size_t)n);
}

// The table's text from the thresholds, the marks and the index names.
static void thresholdText(std::string &out, float *loadSched, float *loadStop, int *markSched, int *markStop, int nIdx,
                          int cells, struct resItem *table, int showAll)
{
    out += "           r15s   r1m  r15m   ut      pg    io   ls    it    tmp    swp    mem\n";
    fillCells(loadSched, loadSchedVal, markSched, nIdx, cells, table);
    out += " loadSched";
    appendCells(out, loadSchedVal, 0, NBUILTIN);
    // Filled even when loadStop is NULL: the blocks below read loadStopVal for each site-defined
    // index and would otherwise show cells left from another job.
    fillCells(loadStop, loadStopVal, markStop, nIdx, cells, table);
    if (loadStop != NULL) {
        out += "\n loadStop ";
        appendCells(out, loadStopVal, 0, NBUILTIN);
    }
    out += "\n";
    if (nIdx < NBUILTIN + 1 || table == NULL)
        return;

    std::vector<int> shown((size_t)nIdx, 0);
    int remaining = 0;
    for (int i = NBUILTIN; i < nIdx; i++) {
        // Without showAll, a column needs a value in at least one of the two rows to appear.
        shown[(size_t)i] = showAll || cellHasValue(loadSchedVal[i]) || cellHasValue(loadStopVal[i]);
        remaining += shown[(size_t)i];
    }
    // remaining counts the columns still to print, so hidden indices at the end do not open an
    // empty block.
    for (int start = NBUILTIN; start < nIdx && remaining > 0;) {
        int end = getDispEnd(table, start, nIdx, showAll ? NULL : shown.data());
        if (end <= start)
            end = start + 1;  // a name wider than the line still gets its block
        out += "\n          ";
        for (int i = start; i < end; i++)
            if (shown[(size_t)i])
                appendFormatted(out, getPrtFmt(table[i].name), table[i].name);
        out += "\n loadSched";
        for (int i = start; i < end; i++)
            if (shown[(size_t)i])
                appendFormatted(out, getPrtFmt(table[i].name), loadSchedVal[i]);
        out += "\n loadStop ";
        for (int i = start; i < end; i++)
            if (shown[(size_t)i]) {
                appendFormatted(out, getPrtFmt(table[i].name), loadStopVal[i]);
                remaining--;
            }
        out += "\n";
        start = end;
    }
}

static void appendBytes(std::string &key, const void *p, size_t n)
{
    key.append((const char *)p, n);
}

// Everything the table's text depends on, as bytes.
static void thresholdKey(std::string &key, const float *loadSched, const float *loadStop, const int *markSched,
                         const int *markStop, int nIdx, const struct resItem *table, int showAll)
{
    key.clear();
    const char *tmpUnit = genParams_[GP_ZOR_ENABLE_TMP_UNIT].paramValue;
    // The flags for NULL arrays keep the key unambiguous, because an absent array adds no bytes
    // further down. A new setting that alters the cells must be added here, or a kept table with
    // outdated text would be printed.
    int settings[] = {nIdx, showAll, table != NULL, loadSched != NULL, loadStop != NULL, markSched != NULL,
                      markStop != NULL, unifiedUnit, g_kvd_support_3Thost,
                      tmpUnit != NULL && strcasecmp(tmpUnit, "y") == 0};
    appendBytes(key, settings, sizeof settings);
    // Mark words are rounded up: 11 indices need 1 word, 33 need 2.
    size_t n = nIdx > 0 ? (size_t)nIdx : 0, words = (n + 31) / 32;
    if (loadSched != NULL)
        appendBytes(key, loadSched, n * sizeof(float));
    if (loadStop != NULL)
        appendBytes(key, loadStop, n * sizeof(float));
    if (markSched != NULL)
        appendBytes(key, markSched, words * sizeof(int));
    if (markStop != NULL)
        appendBytes(key, markStop, words * sizeof(int));
    // Only the site-defined indices are shown by name.
    for (size_t i = NBUILTIN; table != NULL && i < n; i++) {
        key.append(table[i].name, strnlen(table[i].name, sizeof table[i].name));
        // The separator keeps the names "ab", "c" from giving the same bytes as "a", "bc".
        key += '\0';
    }
}

int printThresholds(float *loadSched, float *loadStop, int *markSched, int *markStop, int nIdx, struct zoInfo *info,
                    int showAll)
{
    // The built-in row is printed in full, so there are at least eleven cells even for a smaller
    // or negative nIdx.
    int cells = nIdx > NBUILTIN ? nIdx : NBUILTIN;
    if (cells > nLoad) {
        loadCell *sched = (loadCell *)calloc((size_t)cells, sizeof(loadCell));
        loadCell *stop = (loadCell *)calloc((size_t)cells, sizeof(loadCell));
        // Both new buffers must exist before the old ones are freed. On failure the old pair and
        // nLoad stay valid, and the caller gets -1. Old contents need no copy, since cells are
        // refilled before they are read.
        if (sched == NULL || stop == NULL) {
            free(sched);
            free(stop);
            outPrintf_(stdoutBuffer_, "%s: %s() failed.", "printThresholds", "calloc");
            return -1;
        }
        free(loadSchedVal);
        free(loadStopVal);
        loadSchedVal = sched;
        loadStopVal = stop;
        nLoad = cells;
    }
    struct resItem *table = info != NULL ? info->resTable : NULL;
    if (info != NULL && info->nRes < nIdx)
        table = NULL;  // names the indices cannot be matched with
    // Jobs of a queue share its thresholds: the last few tables are kept
    // with what they were made from.
    static struct {
        std::string key, text;
    } recent[4];
    static size_t next;
    static std::string key;
    thresholdKey(key, loadSched, loadStop, markSched, markStop, nIdx, table, showAll);
    size_t hit = 0;
    // An empty text marks a slot that has not been used; a finished table always has at least its
    // header line.
    while (hit < 4 && (recent[hit].text.empty() || recent[hit].key != key))
        hit++;
    if (hit == 4) {
        // The slots are replaced in turn, so the oldest table goes first whether or not it was
        // used lately.
        hit = next;
        next = (next + 1) % 4;
        // thresholdText only appends, so the replaced table has to be cleared first.
        recent[hit].text.clear();
        thresholdText(recent[hit].text, loadSched, loadStop, markSched, markStop, nIdx, cells, table, showAll);
        recent[hit].key = key;
    }
    prtRaw_(recent[hit].text.data(), recent[hit].text.size());
    return 0;
}
