// The unit-aware format parser and printers on a small column table of
// their own (loaded in a child, as the framework keeps one table per
// process), and the auto-scaling of sizes and times.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <json-c/json.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tarvo.h"
#include "tarvo.flexibleoutput.h"
#include "test_support.h"

namespace {

// A column row needs a setFields callback, but the values here come from gValues and not from job
// fields, so this one leaves its argument untouched.
void noFields(int *) {}

// The record the unit printers fill: the fourth int is the column number.
struct unitRecord {
    int words[4];
};
// One entry per column position: a plain value, a dash, an empty string and a second value, which
// are the cases where the unit printers differ.
const char *const gValues[] = {"12", "-", "", "7"};

// Stands in for a job value callback. The job pointer is really a unitRecord, so the cast is valid
// only when the printers are handed one. The modulo wraps the column number, so column 3 gives "7"
// and a column 4 would give "12" again.
int columnValue(const struct jobInfoEnt *job, char *buf, int size)
{
    const struct unitRecord *r = (const struct unitRecord *)job;
    return snprintf(buf, (size_t)size, "%s", gValues[r->words[3] % 4]);
}

// The empty initialiser clears every member not set here, so the name slots after b stay NULL. The
// width of 9 is what "mem:" and "mem::G" fall back to when the format gives none.
struct columnDef row(const char *a, const char *b = NULL)
{
    struct columnDef r = {};
    r.setFields = noFields;
    r.getValue = columnValue;
    r.width = 9;
    r.names[0] = a;
    r.names[1] = b;
    return r;
}

// The table is static so that its rows outlive the init_flexibleoutput call that receives their
// address. The "#dynamic_resource" row serves all dynamic names and cannot be requested by its own
// name.
std::vector<struct columnDef> &rows()
{
    static std::vector<struct columnDef> table = {row("#dynamic_resource"), row("r15s"), row("mem"), row("swp"),
                                                  row("jobid", "id"), row("job_name")};
    return table;
}

// Only gpu_x is flagged numeric, which is why "gpu_x:S" is accepted and "lic:S" is refused.
struct unitResource gRes[] = {{(char *)"gpu_x", RSC_VALUE_NUMERIC}, {(char *)"lic", 0}};
struct unitResourceTable gResTable = {2, gRes};

// Loads the table and the dynamic names "gpu_x" and "lic" in this process.
void load()
{
    // The dynamic name table is created before names are added to it. A failed ASSERT here returns
    // from load() only, so the calling test body still goes on.
    ASSERT_EQ(init_flexibleoutput(rows().data(), (int)rows().size()), 0);
    init_DynamicResource_HashTab(4);
    ASSERT_EQ(AddDynamicResourceName("gpu_x"), 0);
    ASSERT_EQ(AddDynamicResourceName("lic"), 0);
}

struct Parsed {
    // The number of columns parsed, or -1 when the format is refused.
    int rc;
    std::string err;
    std::vector<struct columnFormat> cols;
};

// Runs one format through the parser and returns its result, its stderr text and copies of its
// columns. Every call starts again from the same static array.
Parsed parse(const char *format, int noHeader = 0)
{
    static struct columnFormat fixed[MAX_COLUMN_FORMATS];
    struct columnFormat *array = fixed;
    int capacity = MAX_COLUMN_FORMATS;
    Parsed p;
    testing::internal::CaptureStderr();
    p.rc = parseFormatStringForUnit(format, noHeader, &capacity, &array, &gResTable, 0);
    p.err = testing::internal::GetCapturedStderr();
    // The columns are copied out before the array can be freed. With rc at -1 the loop does not
    // run and cols stays empty.
    for (int i = 0; i < p.rc; i++)
        p.cols.push_back(array[i]);
    // The parser may have pointed array at a heap block. Only that block may be freed, never the
    // static one.
    if (array != fixed)
        free(array);
    return p;
}

}  // namespace

TEST(UnitColumns, WidthsUnitsAndTheirRefusals)
{
    // A part starting with a letter is read as a unit and one starting with a digit as a width, so
    // "mem:MB" has width 0 while "mem:1x" is a bad width. A negative width sets the alignment: -12
    // becomes width 12 with align 2. In the refused rows unit, width and align are fillers that
    // are not compared.
    struct Case {
        const char *format;
        int rc;
        const char *err;
        const char *unit;
        int width, align;
    } cases[] = {
        {"mem:MB", 1, "", "MB", 0, 0},
        {"mem:", 1, "", "", 9, 0},
        {"mem:-12:KB", 1, "", "KB", 12, 2},
        {"mem::G", 1, "", "G", 9, 0},
        {"mem:S", 1, "", "S", 0, 0},
        {"gpu_x:S", 1, "", "S", 0, 0},
        {"r15s:S", -1, "Error in <r15s>: This built-in resource cannot use the specified unit \"S\".\n", "", 0, 0},
        {"mem:D", -1, "Error in <mem>: This built-in resource cannot use the specified unit \"D\".\n", "", 0, 0},
        {"lic:S", -1,
         "Error in <lic>: This field cannot use the specified unit \"S\" because it is not a numeric type.\n", "", 0, 0},
        {"mem:ABCD", -1, "Error in <mem>: The unit string must be between 1 and 3 characters wide.\n", "", 0, 0},
        {"mem:10:1B", -1, "Error in <mem>:  The first character in the unit string must be a letter.\n", "", 0, 0},
        {"mem:x!", -1, "Error in <mem>:  The second and third characters in the unit string must be alphanumeric.\n", "", 0, 0},
        {"mem:10:", -1, "Error in <mem>: The unit string must be between 1 and 3 characters wide.\n", "", 0, 0},
        {"mem:5000", -1,
         "Error in <mem>: The specified width in the format string must be an integer between 1 and 4096.\n", "", 0, 0},
        {"mem:1x", -1,
         "Error in <mem>: The specified width in the format string must be an integer between 1 and 4096.\n", "", 0, 0},
        {"nosuch", -1, "<nosuch> in the format string is not a valid field name.\n", "", 0, 0},
        {"#dynamic_resource", -1, "<#dynamic_resource> in the format string is not a valid field name.\n", "", 0, 0},
        {"a*b*", -1, "The <a*b*> field cannot contain more than one wildcard (*) character.\n", "", 0, 0},
        {"zz*", -1, "There are no output fields that match the specified output field string.\n", "", 0, 0},
    };
    testsupport::expectInChild([&] {
        load();
        for (const Case &c : cases) {
            Parsed p = parse(c.format);
            EXPECT_EQ(p.rc, c.rc) << c.format;
            EXPECT_EQ(p.err, c.err) << c.format;
            // EXPECT_EQ does not stop the test, so p.rc is tested again to keep cols[0] from being
            // read when nothing was parsed.
            if (c.rc == 1 && p.rc == 1) {
                EXPECT_STREQ(p.cols[0].unit, c.unit) << c.format;
                EXPECT_EQ(p.cols[0].width, c.width) << c.format;
                EXPECT_EQ(p.cols[0].align, c.align) << c.format;
            }
        }
    });
}

// Wildcards: a field's two names give one column, two fields two columns,
// a dynamic resource takes the special row with its own name and header.
TEST(UnitColumns, WildcardsAndDynamicResources)
{
    testsupport::expectInChild([&] {
        load();
        // The pattern matches both "jobid" and "id", which are names of the same row, so it yields
        // one column.
        Parsed p = parse("*id");
        ASSERT_EQ(p.rc, 1) << p.err;
        EXPECT_STREQ(p.cols[0].row->names[0], "jobid");
        p = parse("job*");
        ASSERT_EQ(p.rc, 2) << p.err;
        EXPECT_NE(p.cols[0].row, p.cols[1].row);
        // Dynamic names match regardless of case, and the column carries the registered spelling,
        // not the one typed in the format.
        p = parse("GPU_X lic");
        ASSERT_EQ(p.rc, 2) << p.err;
        EXPECT_STREQ(p.cols[0].row->names[0], "#dynamic_resource");
        EXPECT_STREQ(p.cols[0].name, "gpu_x");
        EXPECT_STREQ(p.cols[0].header, "gpu_x");
        EXPECT_STREQ(p.cols[1].header, "lic");
        // With noHeader set, the column is still produced but its header is empty.
        p = parse("mem", 1);
        ASSERT_EQ(p.rc, 1);
        EXPECT_STREQ(p.cols[0].header, "");
        // load() has already registered "lic", so adding it again must fail with a message.
        testing::internal::CaptureStderr();
        EXPECT_EQ(AddDynamicResourceName("lic"), -1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "One name(lic) can not be used twice.\n");
    });
}

// 1023 columns fit the caller's array of 1024; the 1024th moves them all
// into a new array of 2048.
TEST(UnitColumns, TheCallersArrayIsReplacedAtItsLastSlot)
{
    // The two sizes sit on either side of the switch to a new array, and each gets its own child
    // because each needs a fresh name table.
    for (int names : {1023, 1024}) {
        testsupport::expectInChild([&] {
            ASSERT_EQ(init_flexibleoutput(rows().data(), (int)rows().size()), 0);
            init_DynamicResource_HashTab(names);
            // All names are built before the first is registered, so growth of the vector cannot
            // move a string whose c_str() has been handed over.
            std::vector<std::string> keep;
            for (int i = 0; i < names; i++)
                keep.push_back("d" + std::to_string(i));
            for (const std::string &k : keep)
                ASSERT_EQ(AddDynamicResourceName(k.c_str()), 0);
            static struct columnFormat fixed[MAX_COLUMN_FORMATS];
            struct columnFormat *array = fixed;
            int capacity = MAX_COLUMN_FORMATS;
            // No name in the column table starts with "d", so the wildcard picks up the dynamic
            // names alone. The format has no units, and no resource table is passed.
            ASSERT_EQ(parseFormatStringForUnit("d*", 0, &capacity, &array, NULL, 0), names);
            // capacity goes in as the array size and comes back as the number of columns, even
            // after the move to a larger array.
            EXPECT_EQ(capacity, names);
            EXPECT_EQ(array != fixed, names == 1024);
            std::vector<std::string> seen;
            for (int i = 0; i < names; i++)
                seen.push_back(array[i].name);
            // Sorting both lists makes the check independent of the order in which the wildcard
            // expands, while a lost or repeated name still shows. seen holds its own copies, so
            // reordering keep does not disturb it.
            std::sort(seen.begin(), seen.end());
            std::sort(keep.begin(), keep.end());
            EXPECT_EQ(seen, keep);
            if (array != fixed)
                free(array);
        });
    }
}

// The printers tell each value callback its column; units follow values
// but "-" and empty ones, and "S" never shows.
TEST(UnitColumns, PrintersAppendUnits)
{
    testsupport::expectInChild([&] {
        load();
        static struct columnFormat fixed[MAX_COLUMN_FORMATS];
        struct columnFormat *array = fixed;
        int capacity = MAX_COLUMN_FORMATS;
        ASSERT_EQ(parseFormatStringForUnit("mem:MB swp:MB r15s:KB gpu_x:S", 0, &capacity, &array, &gResTable, 0), 4);
        // The column number starts at -1, which is no index into gValues, so the expected output
        // depends on the printer storing the number before each callback.
        struct unitRecord rec = {{0, 0, 0, -1}};
        testing::internal::CaptureStdout();
        display_flexibleOutput_ForUnit(&rec, array, 4);
        // The second call shows that the header line is printed only once, ahead of the first
        // record.
        display_flexibleOutput_ForUnit(&rec, array, 4);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "mem swp r15s gpu_x\n12MB - - 7\n12MB - - 7\n");
        struct json_object *o = display_JSON_Records_ForUnit(&rec, array, 4);
        ASSERT_NE(o, nullptr);
        // An empty value prints as "-" in the text output, whereas in JSON both the dash and the
        // empty value become an empty string.
        EXPECT_STREQ(json_object_to_json_string_ext(o, JSON_C_TO_STRING_PLAIN),
                     "{\"mem\":\"12MB\",\"swp\":\"\",\"r15s\":\"\",\"gpu_x\":\"7\"}");
        // The string compared above belongs to the object, so the object is released only after
        // the check.
        json_object_put(o);
    });
}

TEST(UnitColumns, AutoScale)
{
    // start is the unit index the value is already in, and unit the index it ends in. Sizes step
    // by 1024: 1536 at index 1 becomes 1.5 at index 2. Times step by 60, 60 and 24: 86400 becomes
    // 1440, 24, then 1.0 at index 3. 30 at index 2 gives 1.25, rounded to 1.3. Negative values
    // stay as they are.
    struct Case {
        bool time;
        double value;
        int start;
        double scaled;
        int unit;
    } cases[] = {
        {false, 1536, 1, 1.5, 2},    {false, 1000, 0, 1000, 0},  {false, -5, 2, -5, 2},
        {false, 1e30, 0, 0, 7},
        {true, 86400, 0, 1.0, 3},    {true, 5400, 0, 1.5, 2},    {true, 59, 0, 59, 0},
        {true, 90, 0, 1.5, 1},       {true, 30, 2, 1.3, 3},      {true, -1, 0, -1, 0},
    };
    for (const Case &c : cases) {
        double scaled = 0;
        // No case expects -9, so a call that leaves the unit unset fails the check.
        int unit = -9;
        if (c.time)
            EXPECT_EQ(adjustTimeAutoScale(c.value, c.start, &scaled, &unit), 0);
        else
            EXPECT_EQ(adjustSizeAutoScale(c.value, c.start, &scaled, &unit), 0);
        EXPECT_EQ(unit, c.unit) << c.value;
        // For 1e30 only the unit is checked: scaling stops at index 7 although the value is still
        // far above 1024, and the 0 in its row is a filler.
        if (c.value < 1e20) {
            EXPECT_DOUBLE_EQ(scaled, c.scaled) << c.value;
        }
    }
}
