// The report line printer, its column routines and the field builders.
#include <gtest/gtest.h>

#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <functional>
#include <string>
#include <vector>

#include "stdout_capture.h"
#include "test_support.h"
#include "zuk.h"
#include "zuk.init.h"
#include "zuk.report.h"

using namespace testsupport;

namespace {

// Restores the printer's three globals when a test ends. The destructor also runs when a failed
// ASSERT returns early, so a wrong column or mode does not leak into the next test.
struct PrinterState {
    int year = zukDisplayYear, uf = unFormatSig, col = cursor;
    ~PrinterState()
    {
        zukDisplayYear = year;
        unFormatSig = uf;
        cursor = col;
    }
};

// The wrapping rule one character at a time: what printing text from
// column col writes, col left where it ends.
std::string wrappedByCharacter(const std::string &text, int &col, int indent)
{
    // Serves as the reference for prtLine when unFormatSig is 0. Columns count from 1 after a
    // newline, so 79 characters bring col to 80 and the next one wraps. The indent is passed in:
    // 21 blanks for dates without the year, 26 with it.
    std::string out;
    if (!text.empty() && text[0] == '\n')
        col = 0;
    for (size_t i = 0; i < text.size(); i++) {
        char c = text[i];
        // The test is for exactly 80. A tab can jump over that value, for example from 76 to 84,
        // and then nothing wraps until a newline sets the column back to 1.
        if (col == 80 && c != '\n') {
            out += "\n" + std::string((size_t)indent, ' ');
            col = indent + 1;
            // Only a blank that opens the text is dropped at the wrap, and col stays at indent + 1
            // for it. This makes the result depend on where one text ends and the next begins, not
            // just on the joined characters.
            if (i == 0 && c == ' ')
                continue;
        }
        out += c;
        // A tab counts as a flat 8 columns, not as a move to the next tab stop.
        col = c == '\n' ? 1 : c == '\t' ? col + 8 : col + 1;
    }
    return out;
}


TEST(ReportPrinter, WrapsAtColumnEightyWithDateIndent)
{
    PrinterState keep;
    // The newline sets the column to 1 and the 79 letters take it to 80, so the x is the first
    // character to wrap.
    const std::string line = "\n" + std::string(79, 'a') + "x";
    struct {
        int year, uf;
        std::string want;
    } cases[] = {
        {0, 0, "\n" + std::string(79, 'a') + "\n" + std::string(21, ' ') + "x"},
        {1, 0, "\n" + std::string(79, 'a') + "\n" + std::string(26, ' ') + "x"},
        {0, 1, line},
    };
    for (const auto &c : cases) {
        zukDisplayYear = c.year;
        unFormatSig = c.uf;
        cursor = 5;
        EXPECT_EQ(printed([&] { prtLine(line.c_str()); }), c.want) << c.year << c.uf;
        // After the wrap the column is indent + 1 and the x adds one more: 21 + 1 + 1 = 23, or 26
        // + 1 + 1 = 28 with the year. Unformatted printing neither wraps nor touches the counter,
        // so it keeps its 5.
        EXPECT_EQ(cursor, c.uf ? 5 : (c.year ? 28 : 23));
    }
}

TEST(ReportPrinter, CounterCarriesAcrossCallsAndEdgeCharacters)
{
    PrinterState keep;
    zukDisplayYear = 0;
    unFormatSig = 0;
    // Leaves the counter at exactly 80 with nothing wrapped yet, so the next call decides what
    // happens at the wrap point. It opens with a newline, so the column left by the call before
    // does not matter.
    std::string head = "\n" + std::string(79, 'b');
    // A leading blank at the wrap point is dropped; a newline there is not wrapped.
    EXPECT_EQ(printed([&] {
                  prtLine(head.c_str());
                  prtLine(" cd");
              }),
              head + "\n" + std::string(21, ' ') + "cd");
    // A newline at column 80 ends the line by itself; a wrap as well would add an empty indented
    // line.
    EXPECT_EQ(printed([&] {
                  prtLine(head.c_str());
                  prtLine("\n");
              }),
              head + "\n");
    EXPECT_EQ(cursor, 1);
    // A blank later in the text is written after the indent.
    EXPECT_EQ(printed([&] {
                  prtLine(head.c_str());
                  prtLine("x y");
              }),
              head + "\n" + std::string(21, ' ') + "x y");
    // Past 80 by a tab nothing wraps until the next newline.
    std::string tabbed = "\n" + std::string(75, 'c') + "\t" + std::string(30, 'd');
    // The 75 letters reach column 76 and the tab moves to 84, past 80 without meeting it. The 30
    // letters that follow then stay on the same line and the text prints unchanged.
    EXPECT_EQ(printed([&] { prtLine(tabbed.c_str()); }), tabbed);
    int before = cursor;
    EXPECT_EQ(printed([&] { prtLine(""); }), "");
    EXPECT_EQ(cursor, before);
    // The length is the indent plus one, which is the column where printing goes on after a wrap:
    // 21 + 1 here and 26 + 1 with the year.
    EXPECT_EQ(getBlankLen(), 22);
    zukDisplayYear = 1;
    EXPECT_EQ(getBlankLen(), 27);
}

// The printer writes runs between wrap points; it must give what writing
// one character at a time under the wrapping rule gives, for texts mixing
// newlines, tabs and blanks at every place, from any starting column.
TEST(ReportPrinter, RunsAgreeWithCharacterByCharacterWrapping)
{
    PrinterState keep;
    unFormatSig = 0;
    auto model = wrappedByCharacter;
    // A fixed seed gives the same texts on each run, so a failing round number can be reproduced.
    unsigned seed = 7;
    auto next = [&seed] {
        // Unsigned arithmetic wraps by definition, so the product may overflow. The low 8 bits are
        // dropped because they repeat with short periods in this kind of generator, and the
        // results are used modulo small numbers.
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    // Texts with tabs, and long texts of many lines without them.
    const std::string alphabets[] = {"aaaaaaa \n\t", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa \n"};
    // Columns 79, 80 and 81 surround the wrap point, and 95 starts beyond it, where nothing wraps
    // before a newline.
    const int starts[] = {0, 1, 5, 60, 72, 79, 80, 81, 95};
    for (int round = 0; round < 3000; round++) {
        // The year flips every second round and the long-line alphabet comes every third, so six
        // rounds in a row go through each pairing of indent and alphabet.
        zukDisplayYear = round % 2;
        const std::string &pieces = alphabets[round % 3 == 0 ? 1 : 0];
        std::string text((size_t)(next() % 200), 'a');
        for (char &c : text)
            c = pieces[next() % pieces.size()];
        int start = starts[next() % (sizeof starts / sizeof starts[0])];
        // The model moves col along, while start keeps the first column so that the printer can
        // begin from the same place.
        int col = start;
        std::string want = model(text, col, zukDisplayYear ? 26 : 21);
        cursor = start;
        ASSERT_EQ(printed([&] { prtLine(text.c_str()); }), want) << round;
        // The column is checked besides the bytes, because a wrong count would not show until a
        // later text wrapped in the wrong place.
        ASSERT_EQ(cursor, col) << round;
    }
}

// A literal printed with the shape worked out as it compiles lands as the
// scanned text does, from every column, wrapping or not: short and long
// first lines, lines that fill the column, tabs, and none at all.
TEST(ReportPrinter, LiteralsPrintAsTheirScannedText)
{
    PrinterState keep;
    // The entries with digits come in pairs whose long line differs by one digit, with and without
    // a line after it. That covers a line ending on either side of the wrap and a literal that
    // stops right there.
    static const reportLiteral_ literals[] = {
        "",
        "\n",
        ";\n",
        "Done successfully.",
        "\n MEMORY USAGE:\n",
        "\n\n",
        " Resources:\n",
        ", waiting for re-scheduled",
        "Termination request issued; the job will be killed once the host is ok;",
        "ab\n0123456789012345678901234567890123456789012345678901234567890123456789012345678\nc",
        "ab\n01234567890123456789012345678901234567890123456789012345678901234567890123456789\nc",
        "ab\n0123456789012345678901234567890123456789012345678901234567890123456789012345678",
        "ab\n01234567890123456789012345678901234567890123456789012345678901234567890123456789",
        "\tx\n",
        "  x\n\t\n",
    };
    // Starting columns 0 to 100 include those past 80, where the first line of a literal does not
    // wrap but a later one still can.
    for (int uf = 0; uf < 2; uf++)
        for (int year = 0; year < 2; year++)
            for (const reportLiteral_ &literal : literals)
                for (int start = 0; start <= 100; start++) {
                    unFormatSig = uf;
                    zukDisplayYear = year;
                    std::string text(literal.text, literal.len);
                    cursor = start;
                    // prtLine, which looks through the text as it prints, supplies the expected
                    // output and column; the cursor is then put back so that prtLiteral_ starts
                    // level with it.
                    std::string want = printed([&] { prtLine(text.c_str()); });
                    int col = cursor;
                    cursor = start;
                    ASSERT_EQ(printed([&] { prtLiteral_(literal); }), want) << text << " from " << start;
                    ASSERT_EQ(cursor, col) << text << " from " << start;
                }
}

// Texts printed back to back fill standard output's buffer and make it
// flush at every place of a text and of a wrapped line: each must still
// print as the rule gives it, from a buffer of any fill, printed whole
// (prtLine), formatted in place (prtLinef_) or joined from items (a run
// prints as its items do one by one).
TEST(ReportPrinter, TextsAcrossTheStreamsFlushesAgreeWithTheRule)
{
    PrinterState keep;
    unFormatSig = 0;
    zukDisplayYear = 0;
    unsigned seed = 99;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    const std::string pieces = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa  \n\t";
    std::vector<std::string> texts;
    for (int i = 0; i < 600; i++) {
        std::string text((size_t)(next() % 500), 'a');
        // The tab is the last character of pieces, so taking one off the size leaves it out. Three
        // texts in four are free of tabs, and every fourth can contain them.
        for (char &c : text)
            c = pieces[next() % (i % 4 == 0 ? pieces.size() : pieces.size() - 1)];
        texts.push_back(text);
    }
    // The column is carried from one text to the next, as the printer's counter is, so all 600
    // texts form one continuous output starting at column 3.
    int col = 3;
    std::string want;
    for (const std::string &t : texts)
        want += wrappedByCharacter(t, col, 21);
    cursor = 3;
    EXPECT_EQ(printed([&] {
                  for (const std::string &t : texts)
                      prtLine(t.c_str());
              }),
              want);
    EXPECT_EQ(cursor, col);
    cursor = 3;
    EXPECT_EQ(printed([&] {
                  for (const std::string &t : texts)
                      prtLinef_("%s", t.c_str());
              }),
              want);
    EXPECT_EQ(cursor, col);
    // A text with spare bytes after it is read in place.
    cursor = 3;
    EXPECT_EQ(printed([&] {
                  for (const std::string &t : texts) {
                      // The 16 bytes after the text are tabs, so reading too far would not go
                      // unnoticed: a tab printed by mistake changes the output, and one merely
                      // counted moves the column by 8.
                      std::string padded = t + std::string(16, '\t');
                      prtRun_(padded.data(), t.size(), true);
                  }
              }),
              want);
    EXPECT_EQ(cursor, col);

    // Each text cut into items at random places, among them blanks.
    std::vector<std::vector<std::string>> items;
    for (const std::string &t : texts) {
        std::vector<std::string> cut;
        for (size_t at = 0; at < t.size();) {
            // Pieces are 1 to 40 characters long. The step may run past the end, where substr has
            // already shortened the last piece, and the loop then stops. An empty text yields no
            // pieces at all.
            size_t n = 1 + next() % 40;
            cut.push_back(t.substr(at, n));
            at += n;
        }
        items.push_back(cut);
    }
    cursor = 3;
    // The expected text is printed afresh instead of taken from want: each cut makes a new item,
    // and an item that opens with a blank loses it at a wrap, where a whole text would keep it.
    std::string oneByOne = printed([&] {
        for (const auto &cut : items)
            for (const std::string &item : cut)
                prtLine(item.c_str());
    });
    int end = cursor;
    cursor = 3;
    EXPECT_EQ(printed([&] {
                  // One run serves all the texts, so opening it again after a print must start
                  // from empty. Its two buffers belong to the caller and are freed once at the
                  // end.
                  itemRun_ run;
                  for (const auto &cut : items) {
                      for (const std::string &item : cut)
                          itemRunOpen_(run) << item.c_str();
                      itemRunPrint_(run);
                  }
                  free(run.text);
                  free(run.starts);
              }),
              oneByOne);
    EXPECT_EQ(cursor, end);
}

// On a terminal standard output is line-buffered: its bytes must all go
// through the stream, which flushes at each newline, and come out as they
// do from a fully buffered stream; no byte may land past the stream's small
// buffer.
TEST(ReportPrinter, LineBufferedOutputKeepsItsBytes)
{
    PrinterState keep;
    zukDisplayYear = 0;
    // Longer than several printed lines, so with wrapping on a single item wraps more than once,
    // and with it off the item goes out as one long stretch with no newline to flush at.
    const std::string longWord(300, 'w');
    auto report = [&] {
        for (int i = 0; i < 20; i++) {
            prtLinef_("\n%s <%d>, %s <%s>", "Job", i, "Command", longWord.c_str());
            prtLinef_(" %s: %s\n %s: %s\n", "Combined", "select[mem>1]", "Effective", "rusage[mem=2]");
            prtLine(";\n");
            prtLine(longWord.c_str());
        }
    };
    for (int uf = 0; uf <= 1; uf++) {
        unFormatSig = uf;
        cursor = 0;
        std::string want = printed(report);
        FILE *line = tmpfile();
        ASSERT_NE(line, nullptr);
        // The C standard allows setvbuf only before any other operation on the stream, so it
        // directly follows tmpfile.
        ASSERT_EQ(setvbuf(line, NULL, _IOLBF, 64), 0);
        FILE *saved = stdout;
        // Bytes still waiting in the real standard output are written before the swap. No
        // assertion sits between the swap and the restore, so an early return cannot leave stdout
        // pointing at the temporary file.
        fflush(stdout);
        stdout = line;
        // Both passes have to start from the same column, or the wraps would fall in different
        // places.
        cursor = 0;
        report();
        fflush(line);
        stdout = saved;
        std::string got;
        rewind(line);
        // fgetc returns an int so that the end of the file stays distinct from a byte of value
        // 255.
        for (int c; (c = fgetc(line)) != EOF;)
            got += (char)c;
        fclose(line);
        EXPECT_EQ(got, want) << uf;
    }
}

// A formatted item prints what vsnprintf makes of it, wrapped the same:
// the conversions written without stdio (NULL texts, the extreme numbers,
// a literal percent) and those left to it (widths, floats, an item longer
// than the item buffer).
TEST(ReportPrinter, FormattedItemsAsPrintfWritesThem)
{
    PrinterState keep;
    zukDisplayYear = 0;
    unFormatSig = 0;
    const std::string longText(5000, 'q');
    // Pairs a call that prints through prtLinef_ with the finished text that snprintf makes from
    // the same format and arguments. The loop prints that text through prtLine, so wrapping
    // applies to both sides.
    struct Case {
        const char *label;
        std::function<void()> formatted;
        std::string expected;
    };
    // The buffer has to hold the longest case, about 5,000 characters, or snprintf would cut the
    // expected text short.
    auto fmt = [](const char *format, auto... args) {
        char buf[8192];
        snprintf(buf, sizeof buf, format, args...);
        return std::string(buf);
    };
    const char *none = NULL;
    // In the wrapping case the newline and 70 letters reach column 71, nine of the 30 v's fill the
    // line to 80, and the other 21 follow the indent and end at column 43. The boundary falls
    // inside the second argument, not between arguments.
    const Case cases[] = {
        {"texts", [] { prtLinef_(", %s <%s>", "Queue", "normal"); }, fmt(", %s <%s>", "Queue", "normal")},
        {"null", [&] { prtLinef_(" <%s>", none); }, fmt(" <%s>", none)},
        {"ints", [] { prtLinef_("%d %d %d;", INT_MIN, 0, INT_MAX); }, fmt("%d %d %d;", INT_MIN, 0, INT_MAX)},
        {"longs", [] { prtLinef_("<%ld> <%ld>", LONG_MIN, LONG_MAX); }, fmt("<%ld> <%ld>", LONG_MIN, LONG_MAX)},
        {"percent", [] { prtLinef_("100%% of <%d>%%", 7); }, fmt("100%% of <%d>%%", 7)},
        {"width", [] { prtLinef_("%sHOST%61s%s", "a", "b", "c"); }, fmt("%sHOST%61s%s", "a", "b", "c")},
        {"float", [] { prtLinef_(", %s <%.2f>", "x", 1.005); }, fmt(", %s <%.2f>", "x", 1.005)},
        {"long item", [&] { prtLinef_("\n%s <%s>", "Command", longText.c_str()); },
         fmt("\n%s <%s>", "Command", longText.c_str())},
        {"wrapping", [] { prtLinef_("\n%s%s", std::string(70, 'w').c_str(), std::string(30, 'v').c_str()); },
         fmt("\n%s%s", std::string(70, 'w').c_str(), std::string(30, 'v').c_str())},
    };
    for (const Case &c : cases) {
        cursor = 3;
        std::string got = printed(c.formatted);
        // Saved before the second print resets the counter, so that the columns reached by the two
        // ways can be compared as well as their texts.
        int after = cursor;
        cursor = 3;
        EXPECT_EQ(got, printed([&] { prtLine(c.expected.c_str()); })) << c.label;
        EXPECT_EQ(after, cursor) << c.label;
    }
}

// Fixed-point items are written without stdio: each value must come out as
// snprintf writes it, at the ties of the rounding, on both sides of them,
// for negatives and zeros, up to the largest values written here and past
// them, and padded to the widths the report uses.
TEST(ReportPrinter, FixedPointItemsAsSnprintfWritesThem)
{
    // Values such as 0.125 and 0.375 are exact in binary, so two decimals meet a true tie, which
    // goes to the even digit: 0.12 and 0.38. Others, such as 1.005, are stored slightly below what
    // is written and give 1.00. Negative zero keeps its sign, and infinities and NaN print as
    // words.
    std::vector<double> values = {0.0, -0.0, 0.005, 0.015, 0.025, 0.125, 0.375, 2.675, 1.005, 0.05, 0.15, 0.25,
                                  0.35, -0.125, -0.005, -0.0049, 0.95, 9.995, 99.995, 999999.995, 1e14 + 0.005,
                                  999999999999999.9, 1e15, -1e15, 1e300, 5e-324, -5e-324, 2.2250738585072014e-308,
                                  INFINITY, -INFINITY, NAN, 4503599627370495.5, 0.75, 13.0, -7.25, 12345678901234.125,
                                  -12345678901234.375, 99999999999999.875, 0.0625, 0.1875};
    for (int k = -3000; k <= 3000; k++) {
        // Steps of 0.005 from -15 to 15 fall halfway between two hundredths at each odd k. For k =
        // 25 the tie is 0.125: it and the next double below print as 0.12, and the next one above
        // as 0.13.
        double tie = k / 200.0;
        values.push_back(tie);
        values.push_back(nextafter(tie, INFINITY));
        values.push_back(nextafter(tie, -INFINITY));
    }
    unsigned seed = 11;
    for (int i = 0; i < 2000; i++) {
        seed = seed * 1103515245u + 12345u;
        // The 28 bits left of the seed are centred on zero by taking off 2^27. The divisor is 3
        // when the low four bits are 0, which gives magnitudes up to about 44.7 million, and 1000
        // to 1255 otherwise.
        values.push_back(((double)(seed >> 4) - 134217728.0) / ((seed & 15) == 0 ? 3.0 : 1000.0 + (seed & 255)));
    }
    for (double v : values) {
        float f = (float)v;
        // Each pair runs the same format and arguments through both functions. Three of the
        // formats add literal text or another conversion, so a number is also checked next to
        // other output.
        struct {
            const char *label;
            std::function<int(char *, size_t)> fast, slow;
        } cases[] = {
            {"%.1f", [&](char *b, size_t n) { return reportFormat_(b, n, "%.1f", v); },
             [&](char *b, size_t n) { return snprintf(b, n, "%.1f", v); }},
            {"%.2f", [&](char *b, size_t n) { return reportFormat_(b, n, "%.2f", v); },
             [&](char *b, size_t n) { return snprintf(b, n, "%.2f", v); }},
            {"%6.2f", [&](char *b, size_t n) { return reportFormat_(b, n, "<%6.2f>", (double)f); },
             [&](char *b, size_t n) { return snprintf(b, n, "<%6.2f>", (double)f); }},
            {"%1.1f", [&](char *b, size_t n) { return reportFormat_(b, n, "%1.1f s", (double)f); },
             [&](char *b, size_t n) { return snprintf(b, n, "%1.1f s", (double)f); }},
            {"%9.2lf", [&](char *b, size_t n) { return reportFormat_(b, n, "%s %9.2lf", "x", v); },
             [&](char *b, size_t n) { return snprintf(b, n, "%s %9.2lf", "x", v); }},
        };
        for (const auto &c : cases) {
            // Room for 1e300 written out in full, which has 301 digits before the point.
            char got[512], want[512];
            int gotLen = c.fast(got, sizeof got), wantLen = c.slow(want, sizeof want);
            ASSERT_EQ(std::string(got), std::string(want)) << c.label << " " << v;
            // The returned length counts as much as the bytes: a caller that places the next piece
            // by it would go wrong even when the text itself is right.
            ASSERT_EQ(gotLen, wantLen) << c.label << " " << v;
        }
    }
}

// Decimals in items and in formatted items are written without stdio:
// each must come out as snprintf writes it, at every digit count and sign,
// and an item run must take one where its room is all but used up.
TEST(ReportPrinter, DecimalsAsSnprintfWritesThem)
{
    // LONG_MIN has no positive counterpart in a long, so negating it would overflow; it is listed
    // by hand, as LONG_MIN + 1, the negative of LONG_MAX, is.
    std::vector<long> values = {0, LONG_MIN, LONG_MAX, LONG_MIN + 1, INT_MIN, INT_MAX, 7, -7, 101, -101, 65536};
    // Each power of ten brings the numbers around a change of digit count: for p = 100 these are
    // 99, 100, 101 and 999, with both signs. Stopping at LONG_MAX / 10 keeps 10 * p within a long.
    for (long p = 1; p <= LONG_MAX / 10; p *= 10)
        for (long v : {p - 1, p, p + 1, 10 * p - 1})
            values.insert(values.end(), {v, -v});
    for (long v : values) {
        char want[64], got[64];
        // The int is the long cut down, so it is often a different number; both sides receive the
        // same one.
        snprintf(want, sizeof want, "<%ld> %d", v, (int)v);
        int len = reportFormat_(got, sizeof got, "<%ld> %d", v, (int)v);
        ASSERT_EQ(std::string(got), std::string(want)) << v;
        ASSERT_EQ(len, (int)strlen(want)) << v;

        // Four of the lengths lie just below 512, so the digits that follow start close to that
        // size, with a few bytes to spare or hardly any.
        for (size_t before : {(size_t)0, (size_t)487, (size_t)488, (size_t)489, (size_t)511}) {
            // A new run for each case, since a buffer already grown by an earlier one would have
            // room to spare and the edge would not be met.
            itemRun_ run;
            // A text of 0 to 3 bytes after the numbers, at the room's edge too.
            std::string tail(before % 5 % 4, 'y');
            // The temporary string is gone when this statement ends, while run.text is read later,
            // so the run has to hold its own copy of the characters.
            itemRunOpen_(run) << std::string(before, 'x').c_str();
            run << v << ";" << (int)v << tail.c_str();
            std::string wantRun = std::string(before, 'x') + std::to_string(v) + ";" + std::to_string((int)v) + tail;
            // The bytes are taken by run.len rather than up to a terminator, so a wrong length
            // shows even if the characters are right.
            ASSERT_EQ(std::string(run.text, run.len), wantRun) << v << " after " << before;
            free(run.text);
            free(run.starts);
        }
    }
}

TEST(ReportPrinter, ColumnRoutines)
{
    // Every word is followed by one blank beyond its width. Centring abc in 10 leaves 7 blanks, 3
    // before and 4 after, and the closing blank makes the 5 seen here.
    EXPECT_EQ(printed([] { prtWord(10, "abc", 1); }), "   abc     ");
    EXPECT_EQ(printed([] { prtWord(3, "abcdef", 0); }), "abc ");
    EXPECT_EQ(printed([] { prtWord(5, "abcdefg", -1); }), "abcde ");
    EXPECT_EQ(printed([] { prtWord(5, "ab", -1); }), "   ab ");
    // A word wider than its column cannot be centred; it is cut to the width, just as in the
    // left-aligned form.
    EXPECT_EQ(printed([] { prtWord(2, "abc", 1); }), "ab ");
    // Unlike prtWord, this one does not cut a word that is wider than its column.
    EXPECT_EQ(printed([] { prtWordL(2, "abcd"); }), "abcd ");
    // These return the text instead of printing it. The plain forms put the separating blank after
    // the column and the forms ending in 2 put it before, so both are one character wider than the
    // width asked for.
    EXPECT_STREQ(prtValue(4, 7), "   7 ");
    EXPECT_STREQ(prtValue2(4, 7), "    7");
    EXPECT_STREQ(prtDash(3), "  - ");
    EXPECT_STREQ(prtDash2(3), "   -");
}

// prtWord prints what printf prints with the format its alignment builds,
// and returns the count printf returns, over widths, lengths and all three
// alignments.
TEST(ReportPrinter, WordsMatchTheirPrintfFormats)
{
    // Lengths go up to 14 and widths to 12, so each width also meets empty words, exact fits and
    // words that have to be cut.
    for (int width = 1; width <= 12; width++)
        for (int len = 0; len <= 14; len++)
            for (int align : {-1, 0, 1}) {
                std::string text(std::string("abcdefghijklmnop").substr(0, (size_t)len));
                char format[64], want[64];
                if (align < 0) {
                    snprintf(format, sizeof format, "%%%d.%ds ", width, width);
                } else if (align > 0 && len < width) {
                    // The field holds the word plus half of the free space, and an odd blank goes
                    // to the right. For width 5 and length 2, left is 2 + 3 / 2 = 3 and the second
                    // field is 2, which gives one blank before the word and two after it, plus the
                    // closing one.
                    int left = len + (width - len) / 2;
                    snprintf(format, sizeof format, "%%%ds%%%ds ", left, width - left);
                } else {
                    snprintf(format, sizeof format, "%%-%d.%ds ", width, width);
                }
                // The extra blank argument fills the second field of the centred format. The other
                // two formats have a single conversion, and printf ignores arguments left over.
                int wantCount = snprintf(want, sizeof want, format, text.c_str(), " ");
                int count = 0;
                EXPECT_EQ(printed([&] { count = prtWord(width, text.c_str(), align); }), want)
                    << width << " " << len << " " << align;
                EXPECT_EQ(count, wantCount) << width << " " << len << " " << align;
            }
}

// A switch word compares as strcasecmp compares it: case folded for the
// letters only, any other byte as it is, and no prefix taken for the word.
TEST(ReportPrinter, SwitchWordsCompareAsStrcasecmp)
{
    // The parameter table is shared by the whole process, so the value found here is put back at
    // the end.
    char *saved = zukParams[ZP_ZUK_DISPLAY_SCHED_PARAMS].paramValue;
    // The list holds prefixes both ways, such as batch_q for batch_qo and yes for y. It also has
    // the characters next to the letters in ASCII (@ and [ for capitals, the backquote and { for
    // small ones), which must not be folded, and bytes above 127.
    const char *values[] = {"y", "Y", "yes", "YES", "yEs", "n", "N", "", "1", "10", "y ", " y", "\x9f", "\xff",
                            "Y\xff", "batch_qo", "BATCH_QO", "batch_q", "qo", "QO", "@", "[", "`", "{"};
    const char *words[] = {"y", "Y", "yes", "n", "N", "1", "qo", "batch_qo"};
    for (const char *v : values)
        for (const char *w : words) {
            zukParams[ZP_ZUK_DISPLAY_SCHED_PARAMS].paramValue = const_cast<char *>(v);
            EXPECT_EQ(zukParamIs_(ZP_ZUK_DISPLAY_SCHED_PARAMS, w), strcasecmp(v, w) == 0) << v << " " << w;
        }
    // A parameter without a value matches no word. strcasecmp must not be given null, so this case
    // stands outside the loop.
    zukParams[ZP_ZUK_DISPLAY_SCHED_PARAMS].paramValue = NULL;
    EXPECT_FALSE(zukParamIs_(ZP_ZUK_DISPLAY_SCHED_PARAMS, "y"));
    zukParams[ZP_ZUK_DISPLAY_SCHED_PARAMS].paramValue = saved;
}

TEST(ReportPrinter, GetNames)
{
    // u1 and u1b are separate arrays with equal text, so dropping the second shows that names are
    // compared by content and not by address.
    char u1[] = "u1", u2[] = "u2", u1b[] = "u1", all[] = "all", def[] = "default", cmd[] = "cmd";
    char *v1[] = {cmd, u1, u2, u1b};
    char **names = nullptr;
    // Begins at a value that is neither 0 nor 1, so the check for 0 proves that the call stored
    // it.
    int allFlag = -1;
    EXPECT_EQ(getNames(4, v1, 1, &names, &allFlag, "user"), 2);
    EXPECT_EQ(allFlag, 0);
    EXPECT_STREQ(names[1], "u2");
    // For users, all anywhere in the list cancels the names next to it: the count is 0 and the
    // flag is set.
    char *v2[] = {cmd, u1, all, u2};
    EXPECT_EQ(getNames(4, v2, 1, &names, &allFlag, "user"), 0);
    EXPECT_EQ(allFlag, 1);
    // For queues the word default sets the flag and still counts as one name, while all, in the
    // next case, is an ordinary queue name that leaves the flag at 0.
    char *v3[] = {cmd, def};
    EXPECT_EQ(getNames(2, v3, 1, &names, &allFlag, "queue"), 1);
    EXPECT_EQ(allFlag, 1);
    char *v4[] = {cmd, all};
    EXPECT_EQ(getNames(2, v4, 1, &names, &allFlag, "queue"), 1);
    EXPECT_EQ(allFlag, 0);
    std::vector<std::string> many;
    std::vector<char *> argv{cmd};
    for (int i = 0; i < 40; i++)
        many.push_back("q" + std::to_string(i));
    // The pointers are collected only after many has stopped growing. A push_back can move the
    // strings, and a short one keeps its characters inside the string object, so pointers taken
    // earlier could dangle.
    for (auto &m : many)
        argv.push_back(m.data());
    EXPECT_EQ(getNames((int)argv.size(), argv.data(), 1, &names, &allFlag, "queue"), 40);
    EXPECT_STREQ(names[39], "q39");
}

// Gives the field builders a job with status 0x4, which the status table further down reads as
// RUN, and a fixed start time. Everything else is zero, so a test sets just the members it is
// about.
jobInfoEnt runningJob(int runTime)
{
    jobInfoEnt job;
    memset(&job, 0, sizeof(job));
    job.status = 0x4;
    job.runTime = runTime;
    job.startTime = 1700000000;
    return job;
}

TEST(FieldBuilders, RunTimeTexts)
{
    int keep = time_format_change;
    char buf[64];
    // The columns e and l are the estimate and the limit in seconds, with -1 for none. A run of
    // 600 against 3600 leaves 3000 s, shown as 0:50 E. A limit of 3720 below the estimate of 7200
    // is used instead, as 1:2 L. Once 4000 has passed the estimate, a limit of 7200 takes over:
    // 3200 s left is 0:53 X, and 4000 / 7200 is 55.56%. Without a limit the time is blank and the
    // share stops at 100% X.
    struct {
        int status, run, e, l;
        const char *left, *pct;
    } cases[] = {
        {0x4, 600, 3600, -1, "0:50 E", "16.67% E"},
        {0x4, 900, 3600, -1, "0:45 E", "25.00% E"},
        {0x4, 4000, 3600, -1, "   -   ", "100.00% X"},
        {0x4, 0, 7200, 3720, "1:2 L", "0.00% L"},
        {0x4, 4000, 3600, 7200, "0:53 X", "55.56% X"},
        {0x1, 0, 3600, -1, "   -   ", "   -   "},
        {0x4 | 0x200, 10, 3600, -1, "   -   ", "   -   "},
        {0x4, -1, 3600, -1, "   -   ", "   -   "},
    };
    time_format_change = 0;
    for (const auto &c : cases) {
        jobInfoEnt job = runningJob(c.run);
        job.status = c.status;
        getTimeLeft(buf, c.e, c.l, &job);
        EXPECT_STREQ(buf, c.left) << c.run << " " << c.e << " " << c.l;
        getComPercentage(buf, c.e, c.l, &job);
        EXPECT_STREQ(buf, c.pct) << c.run << " " << c.e << " " << c.l;
    }
    time_format_change = 1;
    jobInfoEnt job = runningJob(600);
    // Taking off the 600 s already run leaves 108,000 s. The hours are not turned into days, so
    // this reads 30:00:00.
    getTimeLeft(buf, 3600 * 30 + 600, -1, &job);
    EXPECT_STREQ(buf, "30:00:00 E");
    time_format_change = keep;

    // An estimate of nothing against no run time yet divides by nothing.
    job = runningJob(0);
    getComPercentage(buf, 0, -1, &job);
    EXPECT_STREQ(buf, "   -   ");
}

TEST(FieldBuilders, DoneTimeAndConversion)
{
    expectInChild([] {
        // The C library reads TZ again at tzset, so both calls are needed before a time is
        // formatted.
        setenv("TZ", "UTC", 1);
        tzset();
        char buf[64];
        jobInfoEnt job = runningJob(600);
        getDoneTime(buf, 3600, -1, &job);
        // The start time of 1700000000 plus the estimate of 3600. The trailing E marks an estimate
        // here as well.
        time_t t = 1700003600;
        EXPECT_EQ(std::string(buf), std::string(i18n_ctime(zo_catd, 4, &t)) + " E");
        job.status = 0x1;
        getDoneTime(buf, 3600, -1, &job);
        EXPECT_STREQ(buf, "   -   ");
        // For this status the recorded end time is printed as it is, without a letter, and the
        // missing estimate and limit play no part.
        job.status = 0x40;
        job.endTime = 1700000000;
        getDoneTime(buf, -1, -1, &job);
        t = 1700000000;
        EXPECT_STREQ(buf, i18n_ctime(zo_catd, 4, &t));
        // The date command provides an independent answer, 11/14-22:13:20. Those are the 14
        // characters kept; the newline after them is cut off.
        EXPECT_EQ(std::string(Time2String(1700000000)),
                  run("TZ=UTC date -d @1700000000 +%m/%d-%H:%M:%S").substr(0, 14));

        // Without execution hosts the figures stay; the job's own switch
        // turns normalising off.
        jobInfoEnt j2 = runningJob(10);
        j2.submit.runtimeEstimation = 3600;
        // A negative limit comes back as -1, the value the other field builders take as no limit.
        j2.submit.rLimits[9] = -5;
        int e = 0, l = 0;
        EXPECT_EQ(convertRunTime(&j2, &e, &l), 0);
        EXPECT_EQ(e, 3600);
        EXPECT_EQ(l, -1);
    });
    char t[16] = "x";
    // With 0 as the last argument the buffer is left untouched. With 1 it gets the full form: 3725
    // s is one hour, two minutes and five seconds.
    convertTimeFormat(t, 3725, 0);
    EXPECT_STREQ(t, "x");
    convertTimeFormat(t, 3725, 1);
    EXPECT_STREQ(t, "01:02:05");
}

TEST(FieldBuilders, TruncateNumAndStrings)
{
    char buf[128];
    // A number too long for its width keeps its first width - 1 digits and ends in a star, so
    // 123456 in 4 becomes 123*. The last argument chooses the side of the padding: 1 puts it
    // before the number, 0 after.
    EXPECT_STREQ(truncateNum(123456, 4, buf, 0), "123*");
    EXPECT_STREQ(truncateNum(12345, 3, buf, 1), "12*");
    EXPECT_STREQ(truncateNum(7, 3, buf, 1), "  7");
    EXPECT_STREQ(truncateNum(7, 3, buf, 0), "7  ");
    // A width that is too large, a negative number and a width of 0 all give null instead of text,
    // so callers have to test the result before printing it. A width of 72 is still accepted.
    EXPECT_EQ(truncateNum(0, 100, buf, 0), nullptr);
    EXPECT_STREQ(truncateNum(0, 72, buf, 0), (std::string("0") + std::string(71, ' ')).c_str());
    EXPECT_EQ(truncateNum(-1, 3, buf, 0), nullptr);
    EXPECT_EQ(truncateNum(1, 0, buf, 0), nullptr);

    char a[] = "a.b.c";
    EXPECT_EQ(stringReplace(a, ".", "_"), 1);
    EXPECT_STREQ(a, "a_b_c");
    char b[] = "abc";
    // The replacement works inside the caller's array, so one of a different length is refused:
    // the result is 0 and the text stays as it was.
    EXPECT_EQ(stringReplace(b, "b", "xy"), 0);
    EXPECT_STREQ(b, "abc");
    char c[] = " \t x y \n";
    EXPECT_STREQ(trim(c), "x y");

    char h1[] = "hostA@c1", h2[] = "hosta", h3[] = "hostB";
    char *names[] = {h1, h2, h3};
    // hostA@c1 and hosta both match hostA, so the cluster suffix and the case of letters are
    // disregarded with this flag. The list must come out unchanged, suffix included.
    EXPECT_EQ(countHostnameTimes("hostA", names, 3, 1), 2);
    EXPECT_STREQ(h1, "hostA@c1");
    EXPECT_EQ(countHostnameTimes_Forextern("hostA", names, 3, 0), 1);
}

TEST(FieldBuilders, ApsVisibilityAndOrdering)
{
    jobInfoEnt job = runningJob(0);
    job.status = 0x1;
    EXPECT_EQ(canDisplayAPS(&job), 1);
    job.status = 0x40;
    EXPECT_EQ(canDisplayAPS(&job), 0);
    job.status = 0x4;
    EXPECT_EQ(canDisplayAPS(&job), 0);
    // A job with status 0x4 does not qualify by itself; with both resize members set it does.
    job.resizeMinTasks = 1;
    job.resizeReqTime = 5;
    EXPECT_EQ(canDisplayAPS(&job), 1);
    int x[] = {3, 1};
    EXPECT_EQ(comp(&x[0], &x[1]), 1);
    EXPECT_EQ(comp(&x[1], &x[0]), -1);
    EXPECT_EQ(comp(&x[0], &x[0]), -1);
}

TEST(FieldBuilders, MapReduceMessage)
{
    mrStatusRec rec{};
    // Reading stops at MSGDONE, and the call returns -1: the fields before it are stored, but
    // RUN=2 behind it is not, so rec.run stays 0.
    char piece[] = "ID=7 MAPDONE=3 MAPPROGRESS=40% MSGDONE=1 RUN=2";
    EXPECT_EQ(processOneMRExtMessage(piece, &rec), -1);
    EXPECT_STREQ(rec.id, "7");
    EXPECT_EQ(rec.mapDone, 3);
    EXPECT_EQ(rec.mapProgress, 40);
    EXPECT_EQ(rec.run, 0);
    // A second message adds to the same record. The unknown key is passed over and does not end
    // the reading, since the REDUCEPROGRESS after it is still stored.
    char more[] = "REDUCEDONE=2 REDUCECANCEL=1 MAPERROR=4 UNKNOWN=9 REDUCEPROGRESS=5%";
    EXPECT_EQ(processOneMRExtMessage(more, &rec), 0);
    // Failed and cancelled tasks count as finished too: 3 done and 4 in error make 7 maps, and 2
    // done and 1 cancelled make 3 reduces. The totals are the same because no task is pending or
    // running.
    EXPECT_EQ(getMapFinish(&rec), 7);
    EXPECT_EQ(getTotalMap(&rec), 7);
    EXPECT_EQ(getReduceFinish(&rec), 3);
    EXPECT_EQ(getTotalReduce(&rec), 3);
    EXPECT_EQ(rec.reduceProgress, 5);
    EXPECT_EQ(getTotalMap(nullptr), 0);
    // The id is a heap string that the record's user has to free.
    free(rec.id);
}

TEST(FieldBuilders, ExecHostLists)
{
    expectInChild([] {
        std::string longName(3000, 'h');
        char a[] = "a", b[] = "b";
        // The array has four names, and numExecHosts decides how many are read: 3 leaves the long
        // one out and 4 brings it in.
        char *hosts[] = {a, a, b, longName.data()};
        jobInfoEnt job;
        memset(&job, 0, sizeof(job));
        job.execHosts = hosts;
        job.numExecHosts = 3;
        EXPECT_STREQ(getExecHostWideFormat(&job, "a", nullptr), "a:a:b");
        job.numExecHosts = 4;
        EXPECT_EQ(std::string(getExecHostWideFormat(&job, "a", nullptr)), "a:a:b:" + longName);
        job.numExecHosts = 0;
        EXPECT_STREQ(getExecHostWideFormat(&job, "", nullptr), "   -   ");

        // With this value the condensed list is printed, each name with its count, so a, a, b
        // becomes 2*a:1*b.
        zukParams[ZP_ZUK_SHORT_HOSTLIST].paramValue = strdup("1");
        job.numExecHosts = 3;
        nameList *list = zuk_compressStrList(hosts, 3);
        EXPECT_STREQ(getExecHostWideFormat(&job, "2*a", list), "2*a:1*b");
        // A condensed piece holds a name of any length.
        job.numExecHosts = 4;
        list = zuk_compressStrList(hosts, 4);
        EXPECT_EQ(std::string(getExecHostWideFormat(&job, "2*a", list)), "2*a:1*b:1*" + longName);
        job.numExecHosts = 3;
        list = zuk_compressStrList(hosts, 3);
        job.allocSlots = hosts;
        job.numAllocSlots = 1;
        EXPECT_STREQ(getToHost4SlotsWideFormat(&job, "a", list), "a");
        // With the value 2 the names are written out one by one, even though a condensed list is
        // passed in.
        zukParams[ZP_ZUK_SHORT_HOSTLIST].paramValue = strdup("2");
        EXPECT_STREQ(getExecHostWideFormat(&job, "a", list), "a:a:b");
    });
}

TEST(ReportHeader, StatusWords)
{
    jobInfoEnt job;
    memset(&job, 0, sizeof(job));
    // Several rows set more than one bit to fix which word wins: 0x10400 is UNKWN though 0x400
    // alone is ERROR, and 0x204 is WAIT though 0x4 alone is RUN. A status of 0x20 depends on the
    // reasons, and 0x4 on the provisioning flag.
    struct {
        int status, reasons, prov;
        const char *word;
    } cases[] = {
        {0x20, 0x2, 0, "ZOMBI"}, {0x20, 0, 0, "EXIT"},   {0x20004, 0, 0, "PROV"}, {0x10400, 0, 0, "UNKWN"},
        {0x400, 0, 0, "ERROR"},  {0x4, 0, 1, "PROV"},    {0x4, 0, 0, "RUN"},      {0x240, 0, 0, "DONE"},
        {0x204, 0, 0, "WAIT"},   {0, 0, 0, "NULL"},      {0x2, 0, 0, "PSUSP"},    {0x44, 0, 0, "ERROR"},
    };
    for (const auto &c : cases) {
        job.status = c.status;
        job.reasons = c.reasons;
        job.isInProvisioning = c.prov;
        EXPECT_STREQ(get_status(&job), c.word) << std::hex << c.status;
    }
    // From here the word follows the counters, not the status, which still holds the 0x44 that
    // gave ERROR. With 5 in the first and last places the word is DONE, and a 1 in place 6 turns
    // that into EXIT.
    job.jType = 3;
    int done[8] = {5, 0, 0, 0, 0, 0, 0, 5};
    memcpy(job.counter, done, sizeof(done));
    EXPECT_STREQ(get_status(&job), "DONE");
    job.counter[6] = 1;
    EXPECT_STREQ(get_status(&job), "EXIT");
    // The 5 is split into 3 and 2 over two other places, so no single word fits and a dash is
    // printed.
    int mixed[8] = {5, 3, 0, 2, 0, 0, 0, 0};
    memcpy(job.counter, mixed, sizeof(mixed));
    EXPECT_STREQ(get_status(&job), "-");
}

TEST(ReportHeader, HeaderItems)
{
    expectInChild([] {
        unFormatSig = 1;
        char name[] = "sim[1-10]", user[] = "ann", queue[] = "normal", cmd[] = "sleep 1", a[] = "a", b[] = "b",
             empty[] = "", c[] = "c";
        char *groups[] = {a, empty, b, c};
        jobInfoEnt job;
        memset(&job, 0, sizeof(job));
        // The low 32 bits hold the job number and the high 32 bits the array index, so this prints
        // as 123[3], and the range in the job name is replaced by that index.
        job.jobId = (int64_t)3 << 32 | 123;
        job.status = 0x1;
        job.userName = user;
        job.submit.options = 0x1 | 0x4000000 | 0x8000000 | 0x10000000;
        job.submit.options3 = 0x10000;
        job.submit.jobName = name;
        job.submit.queue = queue;
        job.submit.command = cmd;
        // The empty name in the list is skipped without leaving a stray ~ or blank in the output.
        job.submit.excludeUsrGroups = groups;
        job.submit.numExcludeUsrGroups = 4;
        zukMode_ = 1;
        EXPECT_EQ(printed([&] { prtHeader(&job, 1, 0); }),
                  "\nJob <123[3]>, Job Name <sim[3]>, User <ann>, Project <>, User Group <~a ~b ~c> Status <PEND>, "
                  "Queue <normal>, Interactive pseudo-terminal shell with SSH mode, Command <sleep 1>\n");
        // The name with the index is made for printing only; the job's own string has to keep its
        // range.
        EXPECT_STREQ(job.submit.jobName, "sim[1-10]");
        // With the mode off the project is left out, as the expected texts show. The id now has no
        // index, so the job name keeps its range.
        zukMode_ = 0;
        job.jobId = 123;
        job.submit.options = 0x1;
        job.submit.options2 = 0x100;
        job.submit.userGroup = c;
        job.jobPriority = 7;
        EXPECT_EQ(printed([&] { prtHeader_ex(&job, 0, 0, 0); }),
                  "\nJob <123>, Job Name <sim[1-10]>, User <ann>, User Group <c>, Job Priority <7>, "
                  "Command(Spooled) <sleep 1>");
        // The command is far longer than the other items, and every character of it has to appear.
        // With the third argument set, the output starts at the user, without the line break, job
        // number and name.
        std::string longCmd(6000, 'z');
        job.submit.command = longCmd.data();
        EXPECT_TRUE(printed([&] { prtHeader_ex(&job, 0, 1, 0); }) ==
                  ", User <ann>, User Group <c>, Job Priority <7>, Command(Spooled) <" + longCmd + ">");
    });
}

// The header prints as its items would one by one, wherever the wrap falls:
// a blank that opens an item is dropped at the wrap, one inside is not.
TEST(ReportHeader, WrapsAsItemsPrintedOneByOne)
{
    expectInChild([] {
        unFormatSig = 0;
        zukMode_ = 1;
        char name[] = "sim[1-10]", queue[] = "normal", cmd[] = "sleep 1", a[] = "a", b[] = "b", c[] = "c";
        char *groups[] = {a, b, c};
        jobInfoEnt job;
        memset(&job, 0, sizeof(job));
        job.jobId = (int64_t)3 << 32 | 123;
        job.status = 0x1;
        job.submit.options = 0x1;
        job.submit.jobName = name;
        job.submit.queue = queue;
        job.submit.command = cmd;
        job.submit.excludeUsrGroups = groups;
        job.submit.numExcludeUsrGroups = 3;
        job.jobPriority = 7;
        for (int year = 0; year <= 1; year++) {
            zukDisplayYear = year;
            // Each extra letter in the user name shifts the later items by one column, so over 120
            // lengths the wrap falls at the boundaries between items as well as inside them. The
            // two years repeat this for indents of 21 and 26.
            for (size_t len = 1; len <= 120; len++) {
                std::string user(len, 'u');
                job.userName = user.data();
                // The cuts in this list carry meaning, not just the joined text: a blank that
                // opens an entry is dropped at a wrap, one inside or at the end is kept. The
                // groups are therefore separate entries, and Status and Queue share one.
                const std::vector<std::string> items = {
                    "\nJob <123[3]>,", " Job Name <sim[3]>,", " User <" + user + ">,", " Project <>,",
                    " User Group ", "<", "~a ", "~b ", "~c", ">", " Status <PEND>, Queue <normal>,",
                    " Job Priority <7>,", " Command <sleep 1>", "\n"};
                ASSERT_TRUE(printsAsItems([&] { prtHeader(&job, 1, 0); }, items, 0)) << year << " " << len;
            }
        }
    });
}

TEST(ReportHeader, TimeEvents)
{
    expectInChild([] {
        setenv("TZ", "UTC", 1);
        tzset();
        unFormatSig = 1;
        char expr[] = "ev";
        jobInfoEnt job;
        memset(&job, 0, sizeof(job));
        job.nextEventTime = 1700000000;
        job.eventRemainTime = 90;
        // A next event time alone prints nothing; the job also needs a time event expression.
        EXPECT_EQ(printed([&] { prtTimeEvent(&job); }), "");
        job.submit.timeEvent = expr;
        // LC_ALL=C fixes the English day and month names, and %e pads the day with a blank, as
        // ctime does. The 90 seconds remaining print as 1.50 minutes.
        std::string date = run("TZ=UTC LC_ALL=C date -d @1700000000 '+%a %b %e %H:%M:%S %Y'");
        date.erase(date.find_last_not_of("\n") + 1);
        EXPECT_EQ(printed([&] { prtTimeEvent(&job); }),
                  " Last time event <none>\n Remain <1.50> minutes\n Next time event <" + date + ">\n");
        job.nextEventTime = 0;
        EXPECT_EQ(printed([&] { prtTimeEvent(&job); }), "");
    });
}

// Asks the date command for the expected date so that the library's formatting is not checked
// against itself. If the command printed nothing, find_last_not_of would return npos and npos + 1
// is 0, so the erase still works and the result is empty.
std::string dateText(time_t t, bool year)
{
    std::string d = run("TZ=UTC LC_ALL=C date -d @" + std::to_string(t) +
                        (year ? " '+%a %b %e %H:%M:%S %Y'" : " '+%a %b %e %H:%M:%S'"));
    d.erase(d.find_last_not_of("\n") + 1);
    return d;
}

// A job submitted from hostA by userA to the queue normal, its dates in UTC.
struct SubmittedJob {
    // Each array has room for its text and the terminator. The job points into this object, so a
    // copy of the struct would still refer to the first one's arrays; the tests use it in place.
    char host[6] = "hostA", owner[6] = "userA", queue[7] = "normal";
    jobInfoEnt job;
    explicit SubmittedJob(int unformatted)
    {
        setenv("TZ", "UTC", 1);
        tzset();
        unFormatSig = unformatted;
        zukDisplayYear = 0;
        memset(&job, 0, sizeof(job));
        job.submitTime = 1700000000;
        job.fromHost = host;
        job.userName = owner;
        job.submit.queue = queue;
    }
};

TEST(ReportSubmission, SubmitLine)
{
    expectInChild([] {
        SubmittedJob s(1);
        jobInfoEnt &job = s.job;
        char host2[] = "hostA@c2", c1[] = "c1";
        std::string d = dateText(1700000000, false);
        EXPECT_EQ(printed([&] { prtJobSubmit(&job, 0, 0); }), d + ": Submitted from host <hostA>");
        // The cluster name is joined to a plain host name. A host that already has a suffix keeps
        // it, as hostA@c2 does below while clusterName is still c1.
        job.clusterName = c1;
        EXPECT_EQ(printed([&] { prtJobSubmit(&job, 0, 0); }), d + ": Submitted from host <hostA@c1>");
        job.fromHost = host2;
        zukDisplayYear = 1;
        add_pair2submit_ext(&job.submit.submitExt, 1096, "userB");
        job.submit.options2 = 0x1;
        job.submit.beginTime = 1700003600;
        job.jobId = 77;
        // The first flag adds the queue and the second the job number, which also changes
        // Submitted to submitted.
        EXPECT_EQ(printed([&] { prtJobSubmit(&job, 1, 1); }),
                  dateText(1700000000, true) + ": Job <77> submitted from host <hostA@c2> by <userB> with hold, "
                  "to Queue <normal>, Specified Start Time <" + dateText(1700003600, true) + ">");
        freeSubmitExt(&job.submit.submitExt);
        // The entry under 1096 is the name printed after by. Here it equals the job's owner, so no
        // by appears. The list was freed just before, so this entry is the only one.
        add_pair2submit_ext(&job.submit.submitExt, 1096, "userA");
        job.submit.options2 = 0;
        job.submit.beginTime = 0;
        EXPECT_EQ(printed([&] { prtJobSubmit(&job, 0, 0); }),
                  dateText(1700000000, true) + ": Submitted from host <hostA@c2>");
        freeSubmitExt(&job.submit.submitExt);
    });
}

// The submission line and the file names go out in one pass each: they
// must print as their items would one by one wherever the wraps fall, the
// blank that opens a copied file's item dropped at a wrap.
TEST(ReportSubmission, WrapsAsItemsPrintedOneByOne)
{
    expectInChild([] {
        SubmittedJob s(0);
        jobInfoEnt &job = s.job;
        char a[] = "a", b[] = "b";
        job.submit.options2 = 0x1;
        job.submit.options = 0x10;
        xFile xf[] = {{a, b, 0x1}, {b, a, 0x1}};
        job.submit.xf = xf;
        job.submit.nxf = 2;
        std::string d = dateText(1700000000, false);
        // Up to 90 letters, enough to push the text after the name past the wrap column one step
        // at a time. The list is freed in each round, or the names of earlier rounds would pile up
        // in it.
        for (size_t len = 1; len <= 90; len++) {
            std::string name(len, 'n');
            add_pair2submit_ext(&job.submit.submitExt, 1096, name.c_str());
            ASSERT_TRUE(printsAsItems([&] { prtJobSubmit(&job, 1, 0); },
                                      {d + ": Submitted from host <hostA>", " by <" + name + ">", " with hold",
                                       ", to Queue <normal>"},
                                      0))
                << len;
            freeSubmitExt(&job.submit.submitExt);
            job.cwd = name.data();
            job.submit.outFile = name.data();
            // CWD, output file and copied files are checked with the same name in two places, so
            // both grow together and the wrap moves through every part of the line.
            ASSERT_TRUE(printsAsItems([&] { prtFileNames(&job, 1); },
                                      {", CWD <$HOME/" + name + ">", ", Output File <" + name + ">", ", Copy Files",
                                       " \"a > b\"", " \"b > a\""},
                                      (int)len % 60))
                << len;
        }
    });
}

TEST(ReportSubmission, FileNames)
{
    expectInChild([] {
        unFormatSig = 1;
        char out[] = "out.%J.%I", proj[] = "proj", drive[] = "C:\\work", a[] = "a", b[] = "b", c[] = "c",
             d[] = "d";
        jobInfoEnt job;
        memset(&job, 0, sizeof(job));
        job.jobId = (int64_t)7 << 32 | 42;
        job.submit.options = 0x10;
        job.submit.outFile = out;
        job.subcwd = proj;
        job.cwd = drive;
        // The option bits choose the arrow: 0x1 gives > and 0xA, which is 0x2 with 0x8, gives <<.
        xFile xf[] = {{a, b, 0x1}, {c, d, 0xA}};
        job.submit.xf = xf;
        job.submit.nxf = 2;
        calledByTarvoFlag = 1;
        zukParams[ZP_ZUK_TARVO_EXPAND_JOBID].paramValue = strdup("Y");
        EXPECT_EQ(printed([&] { prtFileNames(&job, 1); }),
                  ", CWD <$HOME/proj>, Output File <out.42.7>, Copy Files \"a > b\" \"c << d\"");
        // This bit adds the job's cwd as a second item. A path with a drive letter is printed as
        // it stands, without $HOME in front.
        job.submit.options3 = 0x40;
        job.jobId = 42;
        EXPECT_EQ(printed([&] { prtFileNames(&job, 1); }),
                  ", CWD <$HOME/proj>, Specified CWD <C:\\work>, Output File <out.42.0>, Copy Files \"a > b\" "
                  "\"c << d\"");
        job.submit.nxf = 0;
        job.submit.options = 0;
        job.submit.options2 = 0x400000;
        EXPECT_EQ(printed([&] { prtFileNames(&job, 0); }), ", Output File (overwrite) <out.42.0>");
        calledByTarvoFlag = 0;
        EXPECT_EQ(printed([&] { prtFileNames(&job, 0); }), "");
        job.submit.options = 0x10;
        EXPECT_EQ(printed([&] { prtFileNames(&job, 0); }), ", Output File (overwrite) <out.%J.%I>");
    });
    // Adding 0x20 to 0x1 puts an @ in front of the arrow, and adding 0x4 doubles it.
    EXPECT_STREQ(strXfOptions(0x21), "@>");
    EXPECT_STREQ(strXfOptions(0x5), ">>");
    char text[4096] = "%J%J";
    EXPECT_STREQ(replaceString(text, "%J", "12"), "1212");
    std::string big(4000, 'x');
    // The text starts with 4,004 characters. Replacing the first %J takes off 2 and adds 60, which
    // makes 4,062; a second replacement would need 4,120, more than the 4,096 bytes of the buffer,
    // so the last %J stays as it is.
    snprintf(text, sizeof(text), "%s%%J%%J", big.c_str());
    replaceString(text, "%J", std::string(60, 'r').c_str());
    EXPECT_EQ(std::string(text), big + std::string(60, 'r') + "%J");
}

} // namespace
