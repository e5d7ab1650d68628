// The scheduling-threshold table: built-in cells, placeholders that keep
// the columns, unit scaling and the blocks of site-defined indices.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "stdout_capture.h"
#include "test_support.h"
#include "zuk.h"

using namespace testsupport;

namespace {

// Runs printThresholds over a made-up resource table and compares the captured text with whole
// tables or parts of them. LoadTable owns the names and values a call reads; a test changes single
// cells between calls to its print, which also checks for a return value of 0. The unit comes from
// the global unifiedUnit, so each test sets it first and runs its body through expectInChild.
const char HEADER[] = "           r15s   r1m  r15m   ut      pg    io   ls    it    tmp    swp    mem\n";
// Far out of range, also once scaled to a larger unit.
const float UNSET = 1e30f;

// info.resTable points into rows, so rows must keep its size after construction, and a copied
// LoadTable would still refer to the names of the original.
struct LoadTable {
    std::vector<resItem> rows;
    zoInfo info;
    std::vector<float> sched, stop;
    explicit LoadTable(int extra)
    {
        static const char *const builtin[] = {"r15s", "r1m", "r15m", "ut", "pg", "io",
                                              "ls",   "it",  "tmp",  "swp", "mem"};
        // Indices 0 to 10 take the built-in names and later ones are named after their index, so
        // an extra of 30 gives x11 to x40.
        rows.resize(11 + (size_t)extra);
        memset(rows.data(), 0, rows.size() * sizeof(resItem));
        for (size_t i = 0; i < rows.size(); i++)
            snprintf(rows[i].name, sizeof(rows[i].name), "%s", i < 11 ? builtin[i] : ("x" + std::to_string(i)).c_str());
        memset(&info, 0, sizeof(info));
        info.nRes = (int)rows.size();
        info.resTable = rows.data();
        // Every cell starts without a value, so a test sets only the cells it wants to see as
        // numbers.
        sched.assign(rows.size(), UNSET);
        stop.assign(rows.size(), UNSET);
    }
    std::string print(bool withStop, int showAll = 0)
    {
        // Without withStop the stop pointer is NULL, and the expected text then has no loadStop
        // line at all rather than one of placeholders.
        return printed([&] {
            EXPECT_EQ(printThresholds(sched.data(), withStop ? stop.data() : NULL, NULL, NULL, (int)sched.size(),
                                      &info, showAll),
                      0);
        });
    }
};

}  // namespace

TEST(ThresholdTable, BuiltinCellsKeepTheirColumns)
{
    expectInChild([] {
        unifiedUnit = 0;
        LoadTable t(0);
        // Index 1 is r1m and 3 is ut: 2.5 shows with one decimal, while 0.5 under ut shows with
        // two, as 0.50.
        t.sched[1] = 2.5f;
        t.sched[3] = 0.5f;
        std::string text = t.print(false);
        EXPECT_EQ(text, std::string(HEADER) + " loadSched   -    2.5    -   0.50       -     -    -     -     -      -      -  \n");

        // With unit 2 the 2048 of mem becomes 2G, but 512 is less than one such unit and stays
        // 512M.
        unifiedUnit = 2;
        t.sched[1] = UNSET;
        t.sched[3] = UNSET;
        t.sched[10] = 2048;
        t.stop[10] = 512;
        EXPECT_EQ(t.print(true), std::string(HEADER) +
                                     " loadSched   -     -     -     -       -     -    -     -     -      -      2G \n"
                                     " loadStop    -     -     -     -       -     -    -     -     -      -    512M \n");
        unifiedUnit = 0;
    });
}

TEST(ThresholdTable, ExtraIndicesInBlocksOfEight)
{
    expectInChild([] {
        unifiedUnit = 0;
        // The 30 extra indices make blocks of 8, 8, 8 and 6, hence the four name lines expected
        // below; the last one runs from x35 to x40.
        LoadTable t(30);
        std::string none = t.print(true);
        EXPECT_EQ(none.find("x11"), std::string::npos) << "indices without a value are left out";

        std::string all = t.print(true, 1);
        std::vector<std::string> nameLines;
        for (size_t at = all.find("\n              x"); at != std::string::npos;
             at = all.find("\n              x", at + 1))
            nameLines.push_back(all.substr(at + 1, all.find('\n', at + 1) - at - 1));
        ASSERT_EQ(nameLines.size(), 4u) << all;
        EXPECT_EQ(nameLines[0], "              x11     x12     x13     x14     x15     x16     x17     x18 ");
        EXPECT_LE(nameLines[0].size(), 80u);
        EXPECT_NE(nameLines[3].find("x40"), std::string::npos);

        // A value in sched alone is enough to list x20, and its loadStop cell then holds a
        // placeholder.
        t.sched[20] = 1.5f;
        std::string one = t.print(true);
        EXPECT_NE(one.find("\n              x20 \n loadSched    1.5 \n loadStop      -  \n"), std::string::npos) << one;
    });
}

// Cells of the same values print the same wherever they come in a long
// run of other values, and a value shows as its own text, not another's.
TEST(ThresholdTable, RepeatedValuesPrintAsTheFirstTime)
{
    expectInChild([] {
        unifiedUnit = 0;
        LoadTable t(0);
        // Sched values step by 0.25 and rounds start 11 steps apart with 8 cells each, so no two
        // rounds share a sched value. tmp, swp and mem stay unset.
        auto fill = [&](int k) {
            for (size_t i = 0; i < 8; i++) {
                t.sched[i] = (float)(k * 11 + (int)i) * 0.25f;
                t.stop[i] = (float)k + 0.5f;
            }
        };
        std::vector<std::string> first;
        for (int k = 0; k < 100; k++) {
            fill(k);
            first.push_back(t.print(true));
        }
        fill(3);
        EXPECT_NE(first[3].find(" 8.2 "), std::string::npos) << first[3];   // 33 * 0.25, as %5.1f rounds it
        // Going backwards asks for the latest table first and the oldest last, after the most
        // other tables have come between.
        for (int k = 99; k >= 0; k--) {
            fill(k);
            EXPECT_EQ(t.print(true), first[(size_t)k]) << k;
        }
    });
}

// Tables are kept by what they were made from: a name renamed in place, a
// mark, a changed value or a switched unit each give the table anew, and
// going back gives the first text again.
TEST(ThresholdTable, KeptTablesFollowEveryInput)
{
    expectInChild([] {
        unifiedUnit = 0;
        LoadTable t(1);
        t.sched[11] = 1.5f;
        std::string first = t.print(true);
        EXPECT_NE(first.find(" x11 "), std::string::npos) << first;

        // The row keeps its address and only the bytes of its name change, so comparing pointers
        // would not notice the new name.
        snprintf(t.rows[11].name, sizeof(t.rows[11].name), "y11");
        std::string renamed = t.print(true);
        EXPECT_NE(renamed.find(" y11 "), std::string::npos) << renamed;

        // Bit 1 of the first mark word stands for index 1, r1m, whose 2.5 then prints as *2.5.
        int marks[1] = {1 << 1};
        t.sched[1] = 2.5f;
        std::string plain = t.print(true);
        std::string marked = printed([&] {
            EXPECT_EQ(printThresholds(t.sched.data(), t.stop.data(), marks, NULL, (int)t.sched.size(), &t.info, 0), 0);
        });
        EXPECT_NE(plain, marked);
        EXPECT_NE(marked.find("*2.5"), std::string::npos) << marked;

        t.sched[10] = 2048;
        std::string mb = t.print(true);
        unifiedUnit = 2;
        std::string gb = t.print(true);
        EXPECT_NE(gb.find("2G"), std::string::npos) << gb;
        unifiedUnit = 0;
        EXPECT_EQ(t.print(true), mb);
        // Cells 10 and 1 and the old name are all put back, since the first text can only return
        // when every input matches again.
        t.sched[10] = UNSET;
        t.sched[1] = UNSET;
        snprintf(t.rows[11].name, sizeof(t.rows[11].name), "x11");
        EXPECT_EQ(t.print(true), first);
    });
}
