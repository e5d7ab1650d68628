// The column table: the checks made on a table at start-up with their one
// message each, and the 115 rows of the job fields with the reply fields
// each one asks for, with and without the older-limit switch. Then format
// strings, the table line and JSON object of a job, and the command's -o
// and -json runs against the master-daemon peer.
#include <gtest/gtest.h>

#include <ctype.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <json-c/json.h>

#include "batchlib/jobinfo_bytes.h"
#include "zo.h"
#include "lib.table.h"
#include "tarvo.h"
#include "tarvo.flexibleoutput.h"
#include "tarvo.flexiblevalues.h"
#include "tarvo_support.h"
#include "test_support.h"

namespace {

// Marks nothing, so a row built on it passes the check for a null setFields while asking the
// master for no reply field.
void noFields(int *) {}
// Gives the empty value: a terminated empty text and length 0. The size test keeps it from writing
// to a buffer that has no room even for the terminator.
int noValue(const struct jobInfoEnt *, char *buf, int size)
{
    if (size > 0)
        buf[0] = '\0';
    return 0;
}

// Builds a row that passes each start-up check, so that a test can spoil one thing and know which
// check answered. The name pointer is stored as it is, not copied, so the text must live as long
// as the row is used.
struct columnDef goodRow(int id, const char *name)
{
    // The zeroes matter: a null entry ends the list of names, so names[1] onwards must be null,
    // and print stays null, which is allowed and leaves the default printing.
    struct columnDef r = {};
    r.fieldId = id;
    r.setFields = noFields;
    r.getValue = noValue;
    r.width = 10;
    r.names[0] = name;
    return r;
}

// Loads the table in a child; the message it printed on stderr and the
// result come back through the expectation.
void expectTable(std::vector<struct columnDef> rows, int result, const std::string &message)
{
    // Loading fills the process-wide keyword index. A child of its own gives every load an empty
    // index to start from and leaves the parent's index untouched for later tests.
    testsupport::expectInChild([&] {
        testing::internal::CaptureStderr();
        // With an empty vector this passes a count of 0, which is the case of no rows.
        int rc = init_flexibleoutput(rows.data(), (int)rows.size());
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(rc, result);
        EXPECT_EQ(err, message);
        // A failed load must also drop names from the good rows before the bad one, such as
        // "first" when the second row is refused. Since loadColumns takes an empty index to mean
        // "not loaded", a half-filled one would be mistaken for a loaded table.
        if (rc != 0) {
            EXPECT_EQ(HTAB_NUM_ELEMENTS(&_keywordsHT), 0);   // the index keeps nothing
        }
    });
}

// Spoils the middle one of three rows and compares the whole of stderr, so a second message would
// fail too. The cases also fix the order of the checks: a row with both a null setFields and a
// width of 0 reports the width alone.
TEST(ColumnTable, EachRuleGivesItsOneMessage)
{
    // Declared ahead of the cases because the rows keep c_str() pointers into these two strings.
    // They lie on the two sides of the limit: 64 characters are accepted and 65 refused.
    std::string name64(64, 'n'), name65(65, 'n');
    struct Case {
        const char *what;
        // A plain function pointer, which a lambda converts to only when it captures nothing. That
        // is why the two long names come in as arguments.
        void (*change)(struct columnDef *r, const std::string &a, const std::string &b);
        int result;
        // Null stands for the message that quotes the 65-character name. It is put together in the
        // loop, as it cannot be a literal here.
        const char *message;
    } cases[] = {
        {"width 4096", [](auto r, auto &, auto &) { r->width = 4096; }, 0, ""},
        {"width 4097", [](auto r, auto &, auto &) { r->width = 4097; }, -1,
         "Recomended width for second must be between 1 and 4096.\n"},
        {"width 0", [](auto r, auto &, auto &) { r->width = 0; }, -1,
         "Recomended width for second must be between 1 and 4096.\n"},
        {"no getValue", [](auto r, auto &, auto &) { r->getValue = NULL; }, -1,
         "Except print(), other callback functions of second cannot be NULL.\n"},
        {"no setFields, bad width too", [](auto r, auto &, auto &) { r->setFields = NULL; r->width = 0; }, -1,
         "Recomended width for second must be between 1 and 4096.\n"},
        {"eight names", [](auto r, auto &, auto &) {
             // Exactly the allowed eight names. The row already carries "second" as its first
             // name, and the list repeats it so that the row does not change its main name.
             static const char *n[] = {"second", "b", "c", "d", "e", "f", "g", "h"};
             for (int i = 0; i < 8; i++) r->names[i] = n[i];
         }, 0, ""},
        {"nine names", [](auto r, auto &, auto &) {
             static const char *n[] = {"second", "b", "c", "d", "e", "f", "g", "h", "ninth"};
             // Writes index 8, one name past the limit of eight. The message quotes the name that
             // went over, "ninth", and not the first name of the row.
             for (int i = 0; i < 9; i++) r->names[i] = n[i];
         }, -1, "Number of name(ninth) must be between 1 and 8.\n"},
        {"64 characters", [](auto r, auto &a, auto &) { r->names[1] = a.c_str(); }, 0, ""},
        {"65 characters", [](auto r, auto &, auto &b) { r->names[1] = b.c_str(); }, -1, nullptr},
        {"empty name", [](auto r, auto &, auto &) { r->names[1] = ""; }, -1,
         "Length of name() must be between 1 and 64.\n"},
        {"delimiter inside", [](auto r, auto &, auto &) { r->names[1] = "mydelimiters"; }, -1,
         "delimiter can not occur in keyword(mydelimiters).\n"},
        {"Delimiter capital", [](auto r, auto &, auto &) { r->names[1] = "Delimiter"; }, 0, ""},
        {"name of an earlier row", [](auto r, auto &, auto &) { r->names[1] = "first"; }, -1,
         "One name(first) can not be used twice.\n"},
        {"name twice in its row", [](auto r, auto &, auto &) { r->names[1] = "second"; }, -1,
         "One name(second) can not be used twice.\n"},
        {"no print callback", [](auto r, auto &, auto &) { r->print = NULL; }, 0, ""},
        {"no names", [](auto r, auto &, auto &) { r->names[0] = NULL; }, -1, "No.1 column has no name.\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh rows for every case, since a change made to one set must not reach the next. The
        // good row in front gives the duplicate-name case the name "first" to collide with.
        std::vector<struct columnDef> rows = {goodRow(0, "first"), goodRow(1, "second"), goodRow(2, "third")};
        c.change(&rows[1], name64, name65);
        std::string message = c.message != nullptr ? c.message
                                                   : "Length of name(" + name65 + ") must be between 1 and 64.\n";
        expectTable(rows, c.result, message);
    }
    // A failing row hides the rows after it.
    std::vector<struct columnDef> rows = {goodRow(0, "first"), goodRow(1, "first"), goodRow(2, "")};
    // The third row now has two faults of its own, an empty name and a width of 0, so any look
    // beyond the failing second row would add a message or change the one expected.
    rows[2].width = 0;
    expectTable(rows, -1, "One name(first) can not be used twice.\n");
    // No table or no rows: -1 without a message.
    expectTable({}, -1, "");
}

// The rows as the field table lists them: id, width, names, and the reply
// fields marked ("98*" only without the switch, "100/40" the first without
// it and the second with it).
struct ExpectedRow {
    // The field's number, which is not its position: the row after id 12 has id 62. Tests match
    // the rows by position and compare this number as a value.
    int id;
    int width;
    // Separated by blanks, the main name first and then the aliases in the order of the table. The
    // main name in capitals is the column's header, whichever name was asked for.
    const char *names;
    // The order of the numbers has no meaning, because expectedMarks turns them into a set before
    // they are compared.
    const char *fields;
};

// Must stay in the order of the command's own table, as row r here is held against column[r]. A
// column added to the table needs its line at the same place.
const ExpectedRow kRows[] = {
    {0, 7, "jobid id", "0"},
    {1, 5, "stat", "39 6 16 10 1"},
    {2, 7, "user", "2"},
    {3, 10, "queue", "3"},
    {4, 10, "job_name name", "3 0"},
    {5, 17, "job_description description", "38"},
    {6, 11, "proj_name proj project", "53"},
    {7, 13, "application app", "13"},
    {8, 13, "service_class sla", "59"},
    {9, 15, "user_group ugroup", "68"},
    {10, 10, "job_group group", "36"},
    {11, 12, "job_priority priority", "37"},
    {12, 15, "dependency", "19"},
    {62, 14, "aps", "66 1"},
    {63, 21, "immediate_orphan_term immed_orph_term", "44 47"},
    {69, 15, "exclusive", "44 74 21"},
    {70, 15, "interactive", "44"},
    {72, 9, "pendstate", "75"},
    {75, 60, "pend_reason", "78"},
    {76, 15, "plimit_remain", "79 77"},
    {77, 16, "eplimit_remain", "80 76 77"},
    {80, 50, "charged_saap saap", "82"},
    {85, 8, "jobindex", "86"},
    {94, 40, "rsvid", "92"},
    {13, 15, "command cmd", "15"},
    {14, 16, "pre_exec_command pre_cmd", "51"},
    {15, 17, "post_exec_command post_cmd", "50"},
    {16, 27, "resize_notification_command resize_cmd", "46 54"},
    {17, 20, "pids", "58"},
    {18, 10, "exit_code", "29 39 6 16 10 1"},
    {19, 50, "exit_reason", "28 1"},
    {20, 11, "from_host", "3"},
    {21, 11, "first_host", "5 4 11 39 6 16 10 1"},
    {22, 11, "exec_host", "5 4 11 39 6 16 10 1"},
    {23, 10, "nexec_host", "5 4 11 39 6 16 10 1"},
    {104, 30, "ask_hosts", "101 102"},
    {24, 12, "submit_time", "3"},
    {25, 12, "start_time", "62"},
    {26, 20, "estimated_start_time estart_time", "1 24"},
    {27, 20, "specified_start_time sstart_time", "60"},
    {28, 24, "specified_terminate_time sterminate_time", "61"},
    {29, 11, "time_left", "57 55 56 1 5 4 32 98*"},
    {30, 14, "finish_time", "57 62 22 55 56 1 5 4 32 98*"},
    {31, 11, "%complete", "57 55 56 1 5 4 32 98*"},
    {32, 15, "warning_action warn_act", "45 64"},
    {33, 19, "action_warning_time warn_time", "45 12"},
    {67, 24, "estimated_sim_start_time esstart_time", "1 72"},
    {68, 12, "pend_time", "22 1 77 3 62 73"},
    {73, 12, "ependtime", "76 77"},
    {74, 12, "ipendtime", "76"},
    {86, 20, "estimated_run_time ertime", "56 5 4 11 39 6 16 10 1"},
    {89, 12, "ru_utime", "58 1"},
    {90, 12, "ru_stime", "58 1"},
    {34, 10, "cpu_used", "33 32 5 4 58 1 17"},
    {35, 15, "run_time", "57"},
    {36, 11, "idle_factor", "34 1"},
    {37, 16, "exception_status except_stat", "25"},
    {38, 5, "slots", "5 4 11 1"},
    {39, 10, "mem", "1 58"},
    {40, 10, "max_mem", "1 17 100/40"},
    {41, 10, "avg_mem", "1 17 99/14"},
    {42, 10, "memlimit", "55 98*"},
    {43, 10, "swap", "1 58"},
    {44, 10, "swaplimit", "55 98*"},
    {45, 12, "min_req_proc", "41 42"},
    {46, 12, "max_req_proc", "41"},
    {47, 17, "effective_resreq eresreq", "21"},
    {48, 15, "network_req", "47 43"},
    {81, 20, "combined_resreq cresreq", "74"},
    {49, 10, "filelimit", "1 55 98*"},
    {50, 10, "corelimit", "55 98*"},
    {51, 10, "stacklimit", "55 98*"},
    {52, 12, "processlimit", "52"},
    {71, 12, "runtimelimit rtlimit", "90 32 5 4 1 55 98*"},
    {78, 18, "effective_plimit", "79"},
    {79, 19, "effective_eplimit", "80"},
    {87, 10, "plimit", "47 89"},
    {88, 10, "eplimit", "47 88"},
    {53, 10, "input_file", "45 44 35"},
    {54, 11, "output_file", "44 49"},
    {55, 10, "error_file", "44 23"},
    {56, 15, "output_dir", "48"},
    {57, 10, "sub_cwd", "67 63 18"},
    {58, 10, "exec_home", "27"},
    {59, 10, "exec_cwd", "26"},
    {60, 15, "forward_cluster fwd_cluster", "31 30"},
    {61, 12, "forward_time fwd_time", "30 31"},
    {93, 15, "source_cluster srcluster", "8"},
    {83, 8, "srcjobid", "0 84"},
    {84, 8, "dstjobid", "85"},
    {64, 10, "host_file", "47 69"},
    {65, 10, "nalloc_slot", "70 71"},
    {66, 20, "alloc_slot", "70 71"},
    {92, 50, "hrusage", "33 91 5 4 11 39 6 16 10 1"},
    {91, 10, "nthreads", "87"},
    {82, 20, "licproject", "83"},
    {95, 20, "mervot", "93"},
    {108, 20, "image", "105"},
    {109, 20, "ctxuser", "106"},
    {96, 50, "energy", "62 57 22 55 56 1 5 4 32 98* 11 39 6 16 10 44 74 21"},
    {97, 50, "vuskio", "39 6 16 10 1 3"},
    {98, 50, "kill_reason", "95"},
    {99, 10, "nreq_slot", "96"},
    {110, 50, "suspend_reason", "95"},
    {111, 50, "resume_reason", "95"},
    {112, 50, "kill_issue_host", "95"},
    {113, 50, "suspend_issue_host", "95"},
    {114, 50, "resume_issue_host", "95"},
    {100, 15, "j_exclusive j_excl", "97 94"},
    {101, 20, "gpu_mode gmode", "97 94"},
    {102, 10, "gpu_num gnum", "94"},
    {103, 30, "gpu_alloc galloc", "94"},
    {105, 30, "longjobid", "0"},
    {106, 30, "k8s", "103"},
    {107, 24, "plan_start_time pstart_time", "104"},
};

// Splits at any run of white space, so an empty text gives no words and repeated blanks give no
// empty ones.
std::vector<std::string> words(const char *text)
{
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// Turns one field list into the set expected for a setting of the switch. "1 17 100/40" gives 1,
// 17 and 100 without the switch and 1, 17 and 40 with it; "55 98*" gives 55 and 98, or 55 alone.
std::set<int> expectedMarks(const char *fields, bool norlimits64)
{
    std::set<int> marks;
    for (const std::string &w : words(fields)) {
        size_t slash = w.find('/');
        if (slash != std::string::npos)
            marks.insert(std::stoi(norlimits64 ? w.substr(slash + 1) : w.substr(0, slash)));
        else if (w.back() == '*') {
            // std::stoi stops at the first character that is no digit, so "98*" reads as 98
            // without cutting off the star.
            if (!norlimits64)
                marks.insert(std::stoi(w));
        } else
            marks.insert(std::stoi(w));
    }
    return marks;
}

// Runs a row's marking callback on a cleared array and returns the marked positions. A GPU column
// can end the process here instead of returning, which GpuColumnsNeedTheExtendedSyntax relies on.
std::set<int> markedBy(const struct columnDef &row)
{
    int marks[NUM_REPLY_FIELDS] = {};
    row.setFields(marks);
    std::set<int> out;
    // An entry is a flag, 0 or 1. Any other number is reported as a failure, because it would
    // otherwise look like a field that was not marked.
    for (int i = 0; i < NUM_REPLY_FIELDS; i++)
        if (marks[i] == 1)
            out.insert(i);
        else
            EXPECT_EQ(marks[i], 0);
    return out;
}

TEST(ColumnTable, RowsOfTheJobFields)
{
    // An assertion that ends the test, because the loop indexes both tables with the same r and
    // would run past the end of the shorter one.
    ASSERT_EQ(sizeof(kRows) / sizeof(kRows[0]), (size_t)NUM_JOB_COLUMNS);
    for (int r = 0; r < NUM_JOB_COLUMNS; r++) {
        SCOPED_TRACE("row " + std::to_string(r));
        const struct columnDef &row = column[r];
        EXPECT_EQ(row.fieldId, kRows[r].id);
        EXPECT_EQ(row.width, kRows[r].width);
        std::vector<std::string> names = words(kRows[r].names);
        // Runs one step beyond the last name on purpose: for "jobid id" it compares entries 0 and
        // 1 and then requires entry 2 to be null, the mark that ends the list.
        for (size_t n = 0; n <= names.size(); n++) {
            if (n == names.size())
                EXPECT_EQ(row.names[n], nullptr);
            else
                EXPECT_STREQ(row.names[n], names[n].c_str());
        }
        EXPECT_EQ(row.fixedHeader, nullptr);
        EXPECT_NE(row.getValue, nullptr);
    }
}

TEST(ColumnTable, EachRowMarksItsReplyFields)
{
    for (bool norlimits64 : {false, true}) {
        // The switch and the environment are process-wide, so each of the two settings gets its
        // own child and neither leaks into other tests.
        testsupport::expectInChild([&] {
            // With a value other than extend the GPU columns end the process instead of marking
            // fields, so a setting inherited from the caller's environment would break this loop.
            unsetenv("ZUK_GPU_NEW_SYNTAX");
            flag_o_field_norlimits64 = norlimits64;
            for (int r = 0; r < NUM_JOB_COLUMNS; r++) {
                SCOPED_TRACE(std::string(column[r].names[0]) + (norlimits64 ? " (older limits)" : ""));
                EXPECT_EQ(markedBy(column[r]), expectedMarks(kRows[r].fields, norlimits64));
            }
        });
    }
}

TEST(ColumnTable, TheCommandsTableLoadsAndIndexesEveryName)
{
    testsupport::expectInChild([] {
        ASSERT_EQ(init_flexibleoutput(column, NUM_JOB_COLUMNS), 0);
        int names = 0;
        for (const ExpectedRow &r : kRows)
            names += (int)words(r.names).size();
        // The index holds one entry per name, aliases included. The sum over the rows matches only
        // when no name occurs in two rows.
        EXPECT_EQ(HTAB_NUM_ELEMENTS(&_keywordsHT), names);
        hEnt *id = h_getEnt_(&_keywordsHT, "id");
        hEnt *jobid = h_getEnt_(&_keywordsHT, "jobid");
        ASSERT_NE(id, nullptr);
        ASSERT_NE(jobid, nullptr);
        // An alias leads to the very same row as the main name, so the data pointers are equal and
        // not merely the contents.
        EXPECT_EQ(id->data, jobid->data);
        EXPECT_EQ(h_getEnt_(&_keywordsHT, "proj")->data, h_getEnt_(&_keywordsHT, "project")->data);
        EXPECT_NE(h_getEnt_(&_keywordsHT, "%complete"), nullptr);
    });
}

// The parameter may be unset or "Extend"; the capital shows that case does not matter, as the
// message itself says "extend". With "yes" the marking callback prints its message and ends the
// process with 255.
TEST(ColumnTable, GpuColumnsNeedTheExtendedSyntax)
{
    struct Case {
        const char *syntax;
        bool runs;
    } cases[] = {{nullptr, true}, {"Extend", true}, {"yes", false}};
    for (const char *name : {"j_exclusive", "gpu_mode", "gpu_num", "gpu_alloc"}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(name) + " " + (c.syntax ? c.syntax : "unset"));
            const struct columnDef *row = nullptr;
            // Looks the row up by its main name, since the order of the table differs from the
            // short list of GPU columns.
            for (const struct columnDef &r : column)
                if (strcmp(r.names[0], name) == 0)
                    row = &r;
            ASSERT_NE(row, nullptr);
            testsupport::expectInChild([&] {
                // The table of parameters holds heap strings: the old one is released and the new
                // one made with strdup, so that a later free of the entry stays valid.
                free(zukParams[ZP_ZUK_GPU_NEW_SYNTAX].paramValue);
                zukParams[ZP_ZUK_GPU_NEW_SYNTAX].paramValue = c.syntax ? strdup(c.syntax) : nullptr;
                if (c.runs) {
                    EXPECT_FALSE(markedBy(*row).empty());
                } else {
                    // The death test forks once more, so this child lives on after the exit. The
                    // pattern is anchored at both ends, which means that stderr holds this one
                    // line and nothing else.
                    EXPECT_EXIT(markedBy(*row), testing::ExitedWithCode(255),
                                "^tarvo: You can use the -o option with " + std::string(name) +
                                    " only when the ZUK_GPU_NEW_SYNTAX parameter is extend.\n$");
                }
            });
        }
    }
}

/* ---- Format strings ------------------------------------------------------ */

void loadColumns()
{
    // May be called more than once in a process, because it loads only while the index is empty. A
    // failing ASSERT leaves this helper alone; the calling test goes on and then fails on its own
    // checks.
    if (HTAB_NUM_ELEMENTS(&_keywordsHT) == 0) {
        ASSERT_EQ(init_flexibleoutput(column, NUM_JOB_COLUMNS), 0);
    }
}

// What one call of parseFormatString gave: its return value, its text on stderr and the columns it
// filled in.
struct Parsed {
    int count;
    std::string err;
    std::vector<struct columnFormat> cols;
};

Parsed parse(const std::string &format, int noHeader = 0)
{
    Parsed p;
    // The parser fills an array of the caller's, so it gets room for the greatest number of
    // columns. The vector is cut to the returned count below, and to nothing when the count is -1.
    p.cols.resize(MAX_COLUMN_FORMATS);
    testing::internal::CaptureStderr();
    p.count = parseFormatString(format.c_str(), noHeader, p.cols.data());
    p.err = testing::internal::GetCapturedStderr();
    p.cols.resize(p.count > 0 ? (size_t)p.count : 0);
    return p;
}

// Each case fixes one rule of the format. A field without a colon has width 0, which means no
// padding; "user:" takes the table's width of 7; a minus sign gives align 2, right alignment; and
// "012" is read as decimal 12, not as octal.
TEST(FormatString, FieldsWidthsAlignmentAndDelimiter)
{
    testsupport::expectInChild([] {
        loadColumns();
        struct Case {
            const char *format;
            // name, header, width, align of each column
            std::vector<std::tuple<std::string, std::string, int, int>> cols;
            // There is one delimiter for the whole line. It may stand in front of, between or
            // behind the fields, and the loop requires it in every column; without one it is a
            // blank.
            char delimiter;
        } cases[] = {
            {"JOBID Stat", {{"JOBID", "JOBID", 0, 0}, {"Stat", "STAT", 0, 0}}, ' '},
            {"id", {{"id", "JOBID", 0, 0}}, ' '},
            {"user:", {{"user", "USER", 7, 0}}, ' '},
            {"user:-", {{"user", "USER", 7, 2}}, ' '},
            {"user:-12", {{"user", "USER", 12, 2}}, ' '},
            {"user:012\t\t stat", {{"user", "USER", 12, 0}, {"stat", "STAT", 0, 0}}, ' '},
            {"user:4096", {{"user", "USER", 4096, 0}}, ' '},
            {"delimiter=',' jobid stat", {{"jobid", "JOBID", 0, 0}, {"stat", "STAT", 0, 0}}, ','},
            {"jobid delimiter=\",\" stat", {{"jobid", "JOBID", 0, 0}, {"stat", "STAT", 0, 0}}, ','},
            {"jobid stat delimiter=','", {{"jobid", "JOBID", 0, 0}, {"stat", "STAT", 0, 0}}, ','},
            {"delimiter=''' jobid", {{"jobid", "JOBID", 0, 0}}, '\''},
            {"delimiter=' ' jobid", {{"jobid", "JOBID", 0, 0}}, ' '},
            {"stat stat", {{"stat", "STAT", 0, 0}, {"stat", "STAT", 0, 0}}, ' '},
            {"%COMPLETE", {{"%COMPLETE", "%COMPLETE", 0, 0}}, ' '},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.format);
            Parsed p = parse(c.format);
            EXPECT_EQ(p.err, "");
            ASSERT_EQ(p.count, (int)c.cols.size());
            for (size_t i = 0; i < c.cols.size(); i++) {
                // The name stays as the user typed it, while the header comes from the row: "id"
                // keeps its name and is headed JOBID. Unsupported-field messages use the typed
                // name.
                EXPECT_EQ(p.cols[i].name, std::get<0>(c.cols[i]));
                EXPECT_EQ(p.cols[i].header, std::get<1>(c.cols[i]));
                EXPECT_EQ(p.cols[i].width, std::get<2>(c.cols[i]));
                EXPECT_EQ(p.cols[i].align, std::get<3>(c.cols[i]));
                EXPECT_EQ(p.cols[i].delimiter, c.delimiter);
                EXPECT_EQ(p.cols[i].emptyChar, '-');
                EXPECT_STREQ(p.cols[i].unit, "");
            }
        }
        // Without headers, and the parser's own copy of the result.
        Parsed p = parse("user stat", 1);
        // An assertion, because the next line reads the first column, which exists only when
        // parsing succeeded.
        ASSERT_EQ(p.count, 2);
        EXPECT_STREQ(p.cols[0].header, "");
        EXPECT_EQ(_nColFmt, 2);
    });
}

// Walks through the ways a format string can be refused and requires one message for each. One
// good string, with the delimiter at its end, stands between the bad delimiters to show that the
// position itself is not the fault.
TEST(FormatString, EachRefusalGivesItsOneMessage)
{
    // The field is quoted as typed, "User" with its capital. Zero, 4097, trailing letters, a plus
    // sign, a doubled minus and a second colon all end in this one message.
    const std::string widthMessage = "The specified width of the <User> field in the format string is incorrect. The "
                                     "width must be an integer between 1 and 4096.\n";
    const std::string invalidDelimiter = "The delimiter in the format string is invalid.\n";
    struct Case {
        std::string format, err;
    } cases[] = {
        {"", "The length of format string must be an integer between 1 and 2048.\n"},
        {std::string(2049, 'a'), "The length of format string must be an integer between 1 and 2048.\n"},
        {" \t ", "You cannot specify just the space in the format string. Specify at least one field to display.\n"},
        {"delimiter=','", "You cannot specify just the delimiter in the format string. Specify at least one field "
                          "to display.\n"},
        {"jobid foo", "<foo> in the format string is not a valid field name.\n"},
        {"jobid FOO:5", "<FOO> in the format string is not a valid field name.\n"},
        {"User:0", widthMessage},
        {"User:4097", widthMessage},
        {"User:12x", widthMessage},
        {"User:+5", widthMessage},
        {"User:--5", widthMessage},
        {"User:5:6", widthMessage},
        {"delimiter=',' jobid delimiter=';'", "You cannot specify the delimiter more than once in the format "
                                              "string.\n"},
        {"delimiter=',,' jobid", invalidDelimiter},
        {"delimiter=, jobid", invalidDelimiter},
        {"jobid xdelimiter=','", invalidDelimiter},
        {"jobid delimiter=','x", invalidDelimiter},
        {"jobid delimiter=','", ""},
        {"jobid delimiter='", invalidDelimiter},
    };
    testsupport::expectInChild([&] {
        loadColumns();
        for (const Case &c : cases) {
            // One of the formats has 2049 characters, one more than allowed. The trace shows 40 at
            // most to keep a failure readable.
            SCOPED_TRACE(c.format.substr(0, 40));
            Parsed p = parse(c.format);
            EXPECT_EQ(p.err, c.err);
            // The one case without a message has a single column, so 1 is the right count for it;
            // a refused string returns -1.
            EXPECT_EQ(p.count, c.err.empty() ? 1 : -1);
        }
        // A failed field leaves -1 for the unsupported-field check.
        parse("jobid foo");
        EXPECT_EQ(_nColFmt, -1);
    });
    // Needs a process in which the table was not loaded. That holds because the tests load it
    // inside children and the parent's index stays empty.
    testsupport::expectInChild([] {
        EXPECT_EQ(parse("jobid").err, "Flexible output framework is not initialized.\n");
    });
}

/* ---- One job as a table line or a JSON object ----------------------------- */

// A column of its own whose value is given by the test.
std::string gValue;
// Counts the calls of testValue. A test sets it to 0 itself before the step it wants to measure.
int gCalls;
// Plays the value callback with the text in gValue. It returns the full length even when snprintf
// had to cut the text, which is how the caller learns that its buffer was too small. The text
// "<fail>" gives a failure: the reason goes into the buffer and the result is -1.
int testValue(const struct jobInfoEnt *, char *buf, int size)
{
    gCalls++;
    if (gValue == "<fail>") {
        snprintf(buf, (size_t)size, "bad thing");
        return -1;
    }
    snprintf(buf, (size_t)size, "%s", gValue.c_str());
    return (int)gValue.size();
}

// Makes a ready column without going through the format parser. Align is 0 for left, 1 for centre
// and 2 for right, and a width of 0 means the text as it is.
struct columnFormat formatOf(int width, int align, char delimiter = ' ')
{
    // One row is shared by the columns made here and outlives them, as a column holds just a
    // pointer to it. A test that needs another callback must point f.row to a row of its own
    // instead of changing this one.
    static struct columnDef row = [] {
        struct columnDef r = goodRow(0, "probe");
        r.getValue = testValue;
        return r;
    }();
    struct columnFormat f = {};
    snprintf(f.name, sizeof(f.name), "probe");
    snprintf(f.header, sizeof(f.header), "PROBE");
    f.width = width;
    f.align = align;
    f.emptyChar = '-';
    f.delimiter = delimiter;
    f.row = &row;
    return f;
}

// Runs fn and returns what it wrote to standard output. The calls cannot be nested, since gtest
// allows one capture of a stream at a time; a capture of stderr may run alongside.
std::string printed(const std::function<void()> &fn)
{
    testing::internal::CaptureStdout();
    fn();
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

// The padding is easiest to see in numbers. "ab" centred in 5 has 3 blanks to place, 1 in front
// and 2 behind. The dash for an empty value is centred whatever the alignment: in 10 it gets 4
// blanks in front and 5 behind. Text that is too long loses its end, also when right-aligned.
TEST(FlexibleOutput, PrintDefaultPlacesTextInItsColumn)
{
    struct Case {
        std::string text;
        int width, align;
        std::string out;
    } cases[] = {
        {"", 10, 0, "    -     "}, {"", 10, 2, "    -     "}, {"", 0, 0, "-"},
        {"abc", 6, 0, "abc   "},   {"abc", 6, 2, "   abc"},   {"abc", 0, 2, "abc"},
        {"abcdefgh", 5, 0, "abcde"}, {"abcdefgh", 5, 2, "abcde"}, {"ab", 5, 1, " ab  "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text + "/" + std::to_string(c.width) + "/" + std::to_string(c.align));
        struct columnFormat f = formatOf(c.width, c.align);
        // A copy for every case, because print_default takes a writable buffer and the case itself
        // is const.
        std::string text = c.text;
        EXPECT_EQ(printed([&] { print_default(text.data(), &f); }), c.out);
    }
}

TEST(FlexibleOutput, TableLinesWithOneHeaderLine)
{
    testsupport::expectInChild([] {
        struct jobInfoEnt job = {};
        std::vector<struct columnFormat> cols = {formatOf(6, 2, ','), formatOf(0, 0, ',')};
        gValue = "v1";
        // Four calls give three lines: the header comes before the first job only, and a null job
        // or a count of 0 prints nothing, not even an empty line.
        std::string out = printed([&] {
            display_flexibleOutput(&job, cols.data(), 2);
            display_flexibleOutput(&job, cols.data(), 2);
            display_flexibleOutput(NULL, cols.data(), 2);
            display_flexibleOutput(&job, cols.data(), 0);
        });
        // A right-aligned column has a right-aligned header.
        EXPECT_EQ(out, " PROBE,PROBE\n    v1,v1\n    v1,v1\n");

        // A header longer than its column is cut.
        std::vector<struct columnFormat> narrow = {formatOf(3, 0)};
        // The headers come without a line end, which the caller has to add. Here PROBE is cut to
        // the width of 3.
        EXPECT_EQ(printed([&] { _displayHeaders(narrow.data(), 1); }), "PRO");
    });
    // A second child is needed, as the header is printed once per process and the first child has
    // already had its own.
    testsupport::expectInChild([] {
        // No header line under -noheader, and none before the first job.
        struct jobInfoEnt job = {};
        std::vector<struct columnFormat> cols = {formatOf(0, 0)};
        cols[0].header[0] = '\0';
        gValue = "x";
        EXPECT_EQ(printed([&] { display_flexibleOutput(&job, cols.data(), 1); }), "x\n");
    });
}

// Standard output and standard error on one file, as on a terminal: what
// `fn` wrote there, with standard output set to `mode` (a full buffer of
// `size` bytes, 4096 at most, line buffering or none).
std::string onOneFile(int mode, size_t size, const std::function<void()> &fn)
{
    // Whatever was buffered before must reach the old destination; flushed later, it would land in
    // the file and be taken for output of fn.
    fflush(stdout);
    FILE *file = tmpfile();
    // The two descriptors are kept so that the real streams can be put back. Standard output and
    // standard error are then pointed at one open file and share its position, so their writes
    // follow each other as they would on a terminal.
    int savedOut = dup(1), savedErr = dup(2);
    dup2(fileno(file), 1);
    dup2(fileno(file), 2);
    // Standard output keeps the last buffer it was given: setvbuf cannot
    // hand it back one of its own, so the buffer lives as long as the
    // process does.
    static char buffer[4096];
    // The caller may name any size, but setvbuf must not be told of more room than the static
    // buffer has.
    size = std::min(size, sizeof buffer);
    setvbuf(stdout, mode == _IOFBF ? buffer : NULL, mode, size);
    fn();
    // Must come before the descriptors are restored, or the rest of the buffer would go to the
    // real standard output and be lacking in the file.
    fflush(stdout);
    setvbuf(stdout, NULL, _IOFBF, BUFSIZ);
    dup2(savedOut, 1);
    dup2(savedErr, 2);
    close(savedOut);
    close(savedErr);
    // Room for 4096 bytes; the resize below cuts the text to what was read. Longer output would be
    // cut off here, so fn has to stay short.
    std::string text(4096, '\0');
    // The shared position stands at the end after the writes, and a read from there would find
    // nothing.
    rewind(file);
    text.resize(fread(text.data(), 1, text.size(), file));
    fclose(file);
    return text;
}

// Table lines go into the stream's buffer where they fit: in every
// buffering the bytes, and their order with messages on standard error,
// are those of fputs of each whole line.
TEST(FlexibleOutput, TableLinesKeepTheStreamsOrder)
{
    testsupport::expectInChild([] {
        struct jobInfoEnt job = {};
        std::vector<struct columnFormat> cols = {formatOf(0, 0), formatOf(12, 2)};
        cols[0].header[0] = '\0';
        // The middle value has exactly 12 characters, the width of the second column, so it gets
        // no padding. Its line is 26 bytes long, and those of the one-letter values are 15.
        const char *values[] = {"a", "longer value", "c"};
        // Writes the same lines in two ways: through the function under test, or with one fputs
        // per line as the model. Both take the text from the same value, so a difference in the
        // file comes from the buffering.
        auto lines = [&](bool ours) {
            for (const char *value : values) {
                gValue = value;
                if (ours)
                    display_flexibleOutput(&job, cols.data(), 2);
                else
                    fputs((std::string(value) + " " + std::string(12 - strlen(value), ' ') + value + "\n").c_str(),
                          stdout);
                // Standard error is not buffered. The message therefore marks how much of standard
                // output had been written at that moment, which is what the comparison depends on.
                fputs("message\n", stderr);
            }
        };
        // The sizes are chosen against the line lengths: 8 bytes hold no line at all, 30 hold one
        // line but no two neighbouring ones, and 4096 hold them all. Line buffering and no
        // buffering need no size.
        struct Mode {
            int mode;
            size_t size;
        } modes[] = {{_IOFBF, 8}, {_IOFBF, 30}, {_IOFBF, 4096}, {_IOLBF, 0}, {_IONBF, 0}};
        for (const Mode &m : modes) {
            SCOPED_TRACE(std::to_string(m.mode) + "/" + std::to_string(m.size));
            std::string want = onOneFile(m.mode, m.size, [&] { lines(false); });
            EXPECT_EQ(onOneFile(m.mode, m.size, [&] { lines(true); }), want);
        }
    });
}

TEST(FlexibleOutput, LongAndFailedValues)
{
    testsupport::expectInChild([] {
        struct jobInfoEnt job = {};
        std::vector<struct columnFormat> cols = {formatOf(0, 0)};
        cols[0].header[0] = '\0';
        // 4096 characters do not fit the first buffer: asked twice, printed whole.
        gValue = std::string(4096, 'x');
        gCalls = 0;
        EXPECT_EQ(printed([&] { display_flexibleOutput(&job, cols.data(), 1); }), gValue + "\n");
        // The first call reports a length of 4096, which does not fit with its terminator; the
        // second has the room. The JSON side goes through the same two steps.
        EXPECT_EQ(gCalls, 2);
        gCalls = 0;
        struct json_object *o = displayJobsWithJson(&job, cols.data(), 1);
        EXPECT_EQ(gCalls, 2);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(json_object_get_string(json_object_object_get(o, "PROBE")), gValue);
        json_object_put(o);

        // A failed value leaves the line unfinished.
        std::vector<struct columnFormat> two = {formatOf(0, 0), formatOf(0, 0)};
        two[0].header[0] = '\0';
        // The callback now reports a failure. The table prints its message, which begins with a
        // line break, and sends nothing to standard output.
        gValue = "<fail>";
        testing::internal::CaptureStderr();
        std::string out = printed([&] { display_flexibleOutput(&job, two.data(), 2); });
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "\ndisplay_flexibleOutput: Failed to get the value of probe: bad thing.\n");
        EXPECT_EQ(out, "");
        testing::internal::CaptureStderr();
        // One failed value costs the whole record: the result is null and not an object with the
        // remaining members, so a caller has to test it before adding it to an array.
        EXPECT_EQ(displayJobsWithJson(&job, two.data(), 2), nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "\ndisplayJobs_CJSON: Failed to get the value of probe: bad thing.\n");
    });
}

// Values are written where the line shows them and then moved into their
// columns: each piece of a line of mixed columns comes out as printf would
// place it, also after a value too long for the first buffer and from a
// callback that answers 0 for the text it wrote.
TEST(FlexibleOutput, TableLineOfMixedColumns)
{
    testsupport::expectInChild([] {
        // Static, because the callbacks are plain function pointers made from lambdas without
        // captures, and such a lambda can reach a local object only when it is static.
        static std::string longText(5000, 'y');
        struct Column {
            int (*value)(const struct jobInfoEnt *, char *, int);
            int width, align;
            // Selects print_name in place of the default printing. It keeps the end of a text that
            // is too long and marks the cut with a star: "abcdefg" in 4 becomes "*efg", where the
            // default would give "abcd".
            bool nameCallback;
        } columns[] = {
            {[](const struct jobInfoEnt *, char *b, int n) { return snprintf(b, (size_t)n, "abc"); }, 6, 2, false},
            {[](const struct jobInfoEnt *, char *b, int n) { return snprintf(b, (size_t)n, "zero") * 0; }, 0, 0, false},
            {[](const struct jobInfoEnt *, char *b, int n) { return snprintf(b, (size_t)n, "%s", longText.c_str()); },
             0, 0, false},
            {[](const struct jobInfoEnt *, char *b, int n) { return snprintf(b, (size_t)n, "de"); }, 5, 0, false},
            {[](const struct jobInfoEnt *, char *b, int n) { return snprintf(b, (size_t)n, "%s", ""); }, 3, 0, false},
            {[](const struct jobInfoEnt *, char *b, int n) { return snprintf(b, (size_t)n, "abcdefg"); }, 4, 0, true},
            {[](const struct jobInfoEnt *, char *b, int n) { return snprintf(b, (size_t)n, "end"); }, 0, 0, false},
        };
        static std::vector<struct columnDef> rows;
        std::vector<struct columnFormat> cols;
        for (const Column &c : columns) {
            rows.push_back(goodRow(0, "probe"));
            rows.back().getValue = c.value;
            rows.back().print = c.nameCallback ? print_name : nullptr;
        }
        // A second loop, because the columns keep pointers to the rows. Taken during the first
        // loop they would dangle as soon as push_back moved the vector's storage.
        for (size_t i = 0; i < rows.size(); i++) {
            cols.push_back(formatOf(columns[i].width, columns[i].align, '|'));
            cols.back().header[0] = '\0';
            cols.back().row = &rows[i];
        }
        struct jobInfoEnt job = {};
        // The same line is printed twice, so that anything left over from the first, with its
        // 5000-character value, would show up in the second.
        std::string out = printed([&] {
            display_flexibleOutput(&job, cols.data(), (int)cols.size());
            display_flexibleOutput(&job, cols.data(), (int)cols.size());
        });
        char want[6000];
        // The expected line is written by printf itself. The two odd entries are spelled out: an
        // empty value in 3 is the centred dash, and the cut name is "*efg".
        snprintf(want, sizeof want, "%6s|%s|%s|%-5s|%s|%s|%s\n", "abc", "zero", longText.c_str(), "de", " - ", "*efg",
                 "end");
        EXPECT_EQ(out, std::string(want) + want);
    });
}

TEST(FlexibleOutput, JsonObjectOfOneJob)
{
    testsupport::expectInChild([] {
        loadColumns();
        Parsed p = parse("jobid:10 stat jobid job_description");
        struct jobInfoEnt job = {};
        job.jobId = 1234;
        job.status = 4;
        struct json_object *o = displayJobsWithJson(&job, p.cols.data(), p.count);
        ASSERT_NE(o, nullptr);
        // The same field twice is one member; an empty value is the empty
        // string; no width or padding.
        struct json_object *want = json_tokener_parse(R"({"JOBID":"1234","STAT":"RUN","JOB_DESCRIPTION":""})");
        // json-c compares objects member by member without regard to their order, so this checks
        // names and values; the order of the members is checked in the streamed document below.
        EXPECT_TRUE(json_object_equal(o, want)) << json_object_to_json_string(o);
        json_object_put(o);

        // Without headers the keys are the same.
        p = parse("jobid:10 stat jobid job_description", 1);
        o = displayJobsWithJson(&job, p.cols.data(), p.count);
        EXPECT_TRUE(json_object_equal(o, want)) << json_object_to_json_string(o);
        json_object_put(o);
        // Released last, as both comparisons read it.
        json_object_put(want);
    });
}

// Columns whose values the test gives, one text per column and job.
std::vector<std::string> gTexts(4);
// A value callback is not told which column it serves. One function is therefore made for each
// index K, and each of them reads its own entry of gTexts.
template <int K>
int textAt(const struct jobInfoEnt *, char *buf, int size)
{
    if (gTexts[K] == "<fail>") {
        snprintf(buf, (size_t)size, "bad thing");
        return -1;
    }
    snprintf(buf, (size_t)size, "%s", gTexts[K].c_str());
    return (int)gTexts[K].size();
}

// Makes column k, 0 to 3, with a header of its own choice, so that two columns may share one. The
// rows are static and reused: a second call with the same k gives a column on the same row.
struct columnFormat textColumn(int k, const char *header)
{
    static struct columnDef rows[4] = {goodRow(0, "probe"), goodRow(0, "probe"), goodRow(0, "probe"),
                                       goodRow(0, "probe")};
    static int (*const values[4])(const struct jobInfoEnt *, char *, int) = {textAt<0>, textAt<1>, textAt<2>,
                                                                             textAt<3>};
    rows[k].getValue = values[k];
    struct columnFormat f = formatOf(0, 0);
    snprintf(f.header, sizeof(f.header), "%s", header);
    f.row = &rows[k];
    return f;
}

struct DocJob {
    // The texts in the order of the columns. A shorter list is filled up with empty texts to the
    // four that the callbacks read.
    std::vector<std::string> texts;
    const char *hrusage;                // JSON text of the per-host usage, or null
    const char *errorAfter = nullptr;   // an error record added after the job, or null
};

// The document of these jobs and error records as the command streams it,
// and as json-c prints it held whole in memory with the records that
// displayJobsWithJson makes.
std::pair<std::string, std::string> streamedAndWhole(std::vector<struct columnFormat> cols,
                                                     const std::vector<DocJob> &jobs,
                                                     const std::vector<const char *> &errors)
{
    // Both forms are built in one pass over the jobs, so each job's two records are made from the
    // same texts and the same usage value. The streamed one is captured as it is printed, the
    // whole one collected in an array.
    struct tarvoOptions opt = {};
    opt.jsonOption = TARVO_JSON_OPTION;
    struct jobInfoEnt job = {};
    struct json_object *records = json_object_new_array();
    createJsonWrapper(&opt);
    // A failing value prints its message twice, once for each form. The text is caught here and
    // dropped below, since the comparison is about the document alone.
    testing::internal::CaptureStderr();
    std::string streamed = printed([&] {
        for (const DocJob &j : jobs) {
            gTexts = j.texts;
            gTexts.resize(4);
            // The usage is a global that this function owns during the run: the value of the job
            // before is released first, which json-c accepts for null too. While it is set, the
            // HRUSAGE column carries it in place of its text.
            json_object_put(json_hrusage);
            json_hrusage = j.hrusage != nullptr ? json_tokener_parse(j.hrusage) : nullptr;
            addJobJsonRecord(&job, cols.data(), (int)cols.size());
            struct json_object *o = displayJobsWithJson(&job, cols.data(), (int)cols.size());
            // A failed job gives a null record and leaves no trace in the array, just as the
            // stream has to skip it.
            if (o != nullptr)
                json_object_array_add(records, o);
            if (j.errorAfter != nullptr) {
                // The text is parsed twice because the array takes over the object it is given, so
                // the two documents cannot share one.
                addJsonRecord(json_tokener_parse(j.errorAfter));
                json_object_array_add(records, json_tokener_parse(j.errorAfter));
            }
        }
        for (const char *e : errors) {
            addJsonRecord(json_tokener_parse(e));
            json_object_array_add(records, json_tokener_parse(e));
        }
        // The count passed here is that of the jobs, failed ones included, and not that of the
        // records. The whole document below uses the same number for JOBS.
        EXPECT_EQ(printJsonWrapper(&opt, (int)jobs.size()), 0);
    });
    testing::internal::GetCapturedStderr();
    // Released and set to null, so that the next document does not start with a pointer to freed
    // memory.
    json_object_put(json_hrusage);
    json_hrusage = nullptr;
    struct json_object *wrapper = json_object_new_object();
    json_object_object_add(wrapper, "COMMAND", json_object_new_string("tarvo"));
    json_object_object_add(wrapper, "JOBS", json_object_new_int((int)jobs.size()));
    json_object_object_add(wrapper, "RECORDS", records);
    // The wrapper has taken over the array of records, so releasing it afterwards frees them as
    // well. The line end is added because the streamed document closes with one.
    std::string whole = std::string(json_object_to_json_string_ext(wrapper, JSON_C_TO_STRING_PRETTY)) + "\n";
    json_object_put(wrapper);
    return {streamed, whole};
}

// The streamed document, whose records are printed a batch at a time from
// records kept from job to job, has the bytes json-c prints for the whole
// document: escapes, empty and long values, a member that turns from text
// to a nested value and back, a key chosen twice, a failed job, error
// records (also among the jobs of several batches), no record, one record,
// and enough records to go through the temporary file or, without one,
// through memory.
TEST(FlexibleOutput, StreamedJsonDocumentHasTheBytesOfTheWholeOne)
{
    testsupport::expectInChild([] {
        // The first and the last column share the key JOBID. The later text wins but the member
        // keeps its first place: the job with "" and "2" has JOBID "2" in front, and the one with
        // "42" and "" ends up with an empty JOBID.
        std::vector<struct columnFormat> cols = {textColumn(0, "JOBID"), textColumn(1, "JOB_NAME"),
                                                 textColumn(2, "HRUSAGE"), textColumn(3, "JOBID")};
        const char *nested = R"([{"HOST_NAME":"h\/1","RESOURCE":{"PIDS":"1 2"}},{"HOST_NAME":"h2"}])";
        std::vector<DocJob> awkward = {
            {{"1001", "a/b \"q\" back\\slash", "", "1001"}, nullptr},
            {{"", "ctl\x01\t\n\x1f\x7f end", "x", "2"}, nested},
            {{"42", "non-ASCII \xc3\xa9 \xe6\x97\xa5", "", ""}, nullptr},
            {{"7", std::string(5000, 'w') + "/", "", "7"}, nested},
            {{"8", "<fail>", "", "8"}, nullptr},
            {{"9", "after the failed one", "", "-1.5e3"}, nullptr},
        };
        std::vector<const char *> errors = {R"({"JOBID":"77","JOBINDEX":"3","ERROR":"Job <77[3]> is not found"})"};
        // Small documents around the edges: no record at all, an error record alone, a single job,
        // and a nested value with an error record behind it.
        struct {
            std::vector<DocJob> jobs;
            std::vector<const char *> errors;
        } docs[] = {
            {awkward, errors}, {{}, {}}, {{}, errors}, {{awkward[0]}, {}}, {{awkward[1]}, errors},
        };
        for (auto &d : docs) {
            auto [streamed, whole] = streamedAndWhole(cols, d.jobs, d.errors);
            EXPECT_EQ(streamed, whole);
        }

        // Python's json reads the members back in order, each key once.
        testsupport::TempDir dir;
        std::string path = dir.write("doc.json", streamedAndWhole(cols, awkward, errors).first);
        // The hook keeps each object as a list of pairs, so order and repeated keys stay visible;
        // a dict would hide both. Record 5 is the error record: the failed job left none, so five
        // jobs and one error make six.
        EXPECT_EQ(testsupport::run("python3 -c 'import json,sys\n"
                                   "d=json.load(open(sys.argv[1]),object_pairs_hook=lambda p:p)\n"
                                   "r=d[2][1]\n"
                                   "print(d[:2],len(r))\n"
                                   "for i in (0,1,2,5): print(ascii(r[i]))' " +
                                   testsupport::shellQuote(path)),
                  R"([('COMMAND', 'tarvo'), ('JOBS', 6)] 6
[('JOBID', '1001'), ('JOB_NAME', 'a/b "q" back\\slash'), ('HRUSAGE', '')]
[('JOBID', '2'), ('JOB_NAME', 'ctl\x01\t\n\x1f\x7f end'), ('HRUSAGE', [[('HOST_NAME', 'h/1'), ('RESOURCE', [('PIDS', '1 2')])], [('HOST_NAME', 'h2')]])]
[('JOBID', ''), ('JOB_NAME', 'non-ASCII \xe9 \u65e5'), ('HRUSAGE', '')]
[('JOBID', '77'), ('JOBINDEX', '3'), ('ERROR', 'Job <77[3]> is not found')]
)");

        // 3000 records go through the temporary file; without a place for
        // it, through memory.
        std::vector<DocJob> many;
        // The names have up to 89 quotation marks and each of them is escaped, so the records
        // differ in length and the document grows well beyond the bound checked below.
        for (int i = 0; i < 3000; i++)
            many.push_back({{std::to_string(i), "name/" + std::string((size_t)(i % 90), '"'), "", ""},
                            i % 500 == 0 ? nested : nullptr});
        // Error records among the jobs keep their places.
        std::vector<DocJob> mixed;
        // The steps 11, 97 and 7 share no factor, so empty names, nested values and error records
        // meet in changing combinations and at changing places.
        for (int i = 0; i < 300; i++)
            mixed.push_back({{std::to_string(i), i % 11 == 0 ? "" : "n" + std::to_string(i), "", ""},
                             i % 97 == 0 ? nested : nullptr, i % 7 == 0 ? errors[0] : nullptr});
        auto [streamedMixed, wholeMixed] = streamedAndWhole(cols, mixed, {});
        EXPECT_EQ(streamedMixed, wholeMixed);
        // A record made again from the same slot gets texts of the length
        // it holds, which differ in one byte or not at all.
        std::vector<DocJob> similar;
        // Jobs 64 apart have names of equal length. Job 4 has "baaaa" and job 68 has "abaaa",
        // while job 0 and job 64 both have "b". A stale byte or a wrongly skipped update would
        // show as a difference.
        for (int i = 0; i < 640; i++) {
            size_t len = 1 + (size_t)(i % 64) % 30;
            std::string name(len, 'a');
            name[(size_t)(i / 64) % len] = 'b';
            similar.push_back({{std::to_string(i % 3), name, "", name}, nullptr});
        }
        auto [streamedSimilar, wholeSimilar] = streamedAndWhole(cols, similar, {});
        EXPECT_EQ(streamedSimilar, wholeSimilar);

        // The place for temporary files may change where the records wait, but not one byte of the
        // document.
        for (const char *tmp : {"", "/nonexistent-dir"}) {
            SCOPED_TRACE(tmp);
            setenv("TMPDIR", tmp, 1);
            auto [streamed, whole] = streamedAndWhole(cols, many, errors);
            // Guards the test itself: a document of less than 256 KiB would not be the large one
            // that this part is about.
            EXPECT_GT(streamed.size(), (size_t)(1 << 18));
            EXPECT_EQ(streamed, whole);
        }
    });
}

TEST(FlexibleOutput, UnsupportedFieldNames)
{
    testsupport::expectInChild([] {
        // Before any format was parsed there are no columns to name, and the result is null
        // instead of an empty text.
        EXPECT_EQ(getUnsuptKeyword(98), nullptr);   // nothing parsed yet
        loadColumns();
        unsetenv("ZUK_GPU_NEW_SYNTAX");
        // The same field appears in two spellings, one of them twice. Spellings are told apart and
        // each is named once, so the list has Ask_Hosts and ask_hosts but no second Ask_Hosts.
        Parsed p = parse("jobid memlimit Ask_Hosts ask_hosts stat Ask_Hosts");
        ASSERT_EQ(p.count, 6);
        // A column is named when it asks for a field whose number is not below the id. memlimit
        // needs 55 and 98, so it is listed for 98 and not for 99; ask_hosts needs 101 and 102 and
        // is listed for both. With 107 the list is empty, and 0 gives null.
        struct Case {
            int id;
            const char *names;
        } cases[] = {{98, "memlimit Ask_Hosts ask_hosts"}, {99, "Ask_Hosts ask_hosts"}, {107, ""}, {0, nullptr},
                     {1, "memlimit Ask_Hosts ask_hosts stat"}};
        for (const Case &c : cases) {
            SCOPED_TRACE(c.id);
            char *names = getUnsuptKeyword(c.id);
            if (c.names == nullptr)
                EXPECT_EQ(names, nullptr);
            else
                EXPECT_STREQ(names, c.names);
            // The caller owns the list and has to release it; for the null result this does
            // nothing.
            free(names);
        }
        const char spaced[] = "ab cd", joined[] = "abcd";
        // The arguments are the start of the text, the place of the word and its length. "cd"
        // counts as a word after a blank but not directly after "ab", and a length of 0 is no
        // word.
        EXPECT_TRUE(_isToken(spaced, spaced + 3, 2));
        EXPECT_FALSE(_isToken(joined, joined + 2, 2));
        EXPECT_FALSE(_isToken("ab", "ab", 0));
    });
}

/* ---- The command's -o and -json runs -------------------------------------- */

using tarvotest::Result;
using tarvotest::Tarvo;
using namespace jobinfo_bytes;

std::string wireText(const Wire &w)
{
    // Built from the byte range, not from a C string, because the encoded data may contain zero
    // bytes.
    return std::string(w.bytes.begin(), w.bytes.end());
}

struct FlexJob {
    JobFixture job;
    SubmissionFixture sub;
};

// The id is 64 bits wide: the low half is the job number and the high half the index of an array
// element, 0 for a plain job. Status 4 is shown as RUN, 1 as PEND and 32 as EXIT.
FlexJob flexJob(int64_t id = 1234, int status = 4)
{
    FlexJob f;
    f.job.jobId = id;
    f.job.status = status;
    f.job.user = "u1";
    f.job.srcJobId = 0;
    f.job.srcCluster = "";
    return f;
}

// The answer to a field-keyed query: every job's packet holds the fields
// the command is expected to ask for.
peers::PeerAnswer flexAnswer(const std::vector<FlexJob> &jobs, const std::vector<int> &fields, int known = 107)
{
    // The head lists the job ids in the same order as the packets that follow it. The fields are
    // given by the test, not taken from the request, so a run that asks for others would not match
    // its packets; askedFields checks the request separately.
    HeadFixture head;
    std::vector<std::string> packets;
    for (const FlexJob &j : jobs) {
        head.jobIds.push_back(j.job.jobId);
        Wire w;
        EXPECT_TRUE(fieldPacketWire(j.job, j.sub, fields, &w));
        packets.push_back(wireText(w));
    }
    Wire h = headWire(head, 34);
    h.i(0);   // the host groups asked for
    return peers::fieldQueryAnswer(wireText(h), known, packets);
}

// The asked field ids of each field-keyed request.
std::vector<std::vector<int>> askedFields(peers::BatchdPeer &peer)
{
    std::vector<std::vector<int>> all;
    for (const peers::PeerRequest &r : peer.requests()) {
        std::vector<int> ids;
        // Requests of other kinds are passed over, so the result holds only the queries that list
        // fields, in the order in which they arrived.
        if (peers::readFieldQuery(r, &ids))
            all.push_back(ids);
    }
    return all;
}

// What "jobid stat" asks for, in ascending order: 0 for jobid and 1, 6, 10, 16 and 39 for stat.
// Fields 7 and 8 come on top, as they do for a run with jobid alone.
const std::vector<int> kStatFields = {0, 1, 6, 7, 8, 10, 16, 39};

// Runs the command against a scripted master and checks both sides, the printed table and the list
// of fields it asked for. In the second case the header is cut to JOB_DESCRI, and the dash sits in
// the middle of its 10 characters.
TEST(FlexibleRun, TablesOfChosenColumns)
{
    struct Case {
        const char *format;
        std::vector<int> fields;
        const char *out;
    } cases[] = {
        {"jobid stat", kStatFields, "JOBID STAT\n1234 RUN\n"},
        {"job_description:10 jobid", {0, 7, 8, 38}, "JOB_DESCRI JOBID\n    -      1234\n"},
        {"user:-12 stat delimiter=','", {0, 1, 2, 6, 7, 8, 10, 16, 39}, "        USER,STAT\n          u1,RUN\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        Tarvo t;
        t.peer.push(flexAnswer({flexJob()}, c.fields));
        Result r = t.run(std::string("-o \"") + c.format + "\"");
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, c.out);
        // Also fixes the number of queries: one list means that the command asked once.
        EXPECT_EQ(askedFields(t.peer), std::vector<std::vector<int>>{c.fields});
    }
    Tarvo t;
    Result r = t.run("-o foo");
    EXPECT_EQ(r.code, 255);
    EXPECT_EQ(r.err, "<foo> in the format string is not a valid field name.\n");
    EXPECT_EQ(r.out, "");
    // A wrong field name is refused before the master is contacted, so the peer has seen no
    // request at all.
    EXPECT_TRUE(t.peer.requests().empty());
}

// The document as Python's json reads it, written back in one canonical form.
std::string pythonJson(const std::string &text, const testsupport::TempDir &dir)
{
    // Each call writes to the same file name in the directory, so the text has to be used before
    // the next call, as it is here.
    std::string path = dir.write("doc.json", text);
    return testsupport::run("python3 -c 'import json,sys; print(json.dumps(json.load(open(sys.argv[1]))), end=\"\")' " +
                            testsupport::shellQuote(path));
}

TEST(FlexibleRun, JsonDocument)
{
    Tarvo t;
    t.peer.push(flexAnswer({flexJob(), flexJob(1235, 1)}, kStatFields));
    Result r = t.run("-o \"jobid stat\" -json");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(pythonJson(r.out, t.dir),
              R"({"COMMAND": "tarvo", "JOBS": 2, "RECORDS": [{"JOBID": "1234", "STAT": "RUN"}, )"
              R"({"JOBID": "1235", "STAT": "PEND"}]})");
    // Reading the text with Python removes the layout, so the indentation has to be looked for in
    // the raw output.
    EXPECT_NE(r.out.find("\n  "), std::string::npos) << "pretty-printed: " << r.out;

    // A requested job that is not there: an error record, nothing on stderr.
    t.peer.push(peers::codeAnswer(1));
    r = t.run("-o jobid -json 123");
    // The run ends with 0 though the job is missing, as the error is part of the document. When
    // one of two requested jobs is found, as below, the same kind of record comes with 255.
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(pythonJson(r.out, t.dir),
              R"({"COMMAND": "tarvo", "JOBS": 1, "RECORDS": [{"JOBID": "123", "ERROR": "Job <123> is not found"}]})");

    // One of two requested jobs found: its record, then the other's error.
    t.peer.push(flexAnswer({flexJob()}, {0, 7, 8}));
    r = t.run("-o jobid -json 1234 \"77[3]\"");
    EXPECT_EQ(r.code, 255) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(pythonJson(r.out, t.dir),
              R"({"COMMAND": "tarvo", "JOBS": 2, "RECORDS": [{"JOBID": "1234"}, )"
              R"({"JOBID": "77", "JOBINDEX": "3", "ERROR": "Job <77[3]> is not found"}]})");
}

TEST(FlexibleRun, FieldsAnOlderMasterDoesNotKnow)
{
    {
        // Without the mark the 64-bit limits are asked for; a master that
        // knows 98 fields makes the command run once more without them.
        Tarvo t;
        // Two answers for one run of the command: the first master reply knows 98 fields, numbers
        // 0 to 97, so field 98 is out of reach. The command starts itself again with the mark, and
        // the second process takes the second answer.
        t.peer.push(flexAnswer({flexJob()}, {0, 7, 8, 55, 98}, 98));
        t.peer.push(flexAnswer({flexJob()}, {0, 7, 8, 55}, 98));
        Result r = t.run("-o \"jobid memlimit\"");
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, "JOBID MEMLIMIT\n1234 -\n");
        EXPECT_EQ(askedFields(t.peer), (std::vector<std::vector<int>>{{0, 7, 8, 55, 98}, {0, 7, 8, 55}}));
    }
    {
        Tarvo t;
        // Still too old for the fields after the re-run: the records are
        // never read.
        t.peer.push(flexAnswer({flexJob()}, {0, 7, 8}, 99));
        // ask_hosts needs fields 101 and 102, which the switch for the older limits does not
        // remove. The second query is therefore the same as the first, and the command gives up
        // with the column's name.
        t.peer.push(flexAnswer({flexJob()}, {0, 7, 8}, 99));
        Result r = t.run("-o \"jobid ask_hosts\"");
        EXPECT_EQ(r.code, 255);
        EXPECT_EQ(r.err, "The master host is using an old version of ZOR that does not support the requested fields: "
                         "ask_hosts.\n");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(askedFields(t.peer), (std::vector<std::vector<int>>{{0, 7, 8, 101, 102}, {0, 7, 8, 101, 102}}));
    }
    {
        // A master that knows no field selection at all.
        Tarvo t;
        t.peer.push(flexAnswer({flexJob()}, {0, 7, 8}, 0));
        Result r = t.run("-o jobid");
        EXPECT_EQ(r.code, 255);
        EXPECT_EQ(r.err, "The master host is using an old version of ZOR that does not support customized tarvo "
                         "output.\n");
    }
    {
        Tarvo t;
        // No answer is prepared for the peer, because the column is refused while the fields are
        // being marked, before there is a query to send.
        Result r = t.run("-o gpu_num", "ZUK_GPU_NEW_SYNTAX=yes");
        EXPECT_EQ(r.code, 255);
        EXPECT_EQ(r.err, "tarvo: You can use the -o option with gpu_num only when the ZUK_GPU_NEW_SYNTAX parameter is "
                         "extend.\n");
    }
}

TEST(FlexibleRun, ValuesFromTheReply)
{
    Tarvo t;
    // Index 7 in the high half and job 1234 in the low half: jobid shows 1234 alone, and in the
    // name the index replaces the whole range, so "big[1-100]" becomes "big[7]".
    FlexJob big = flexJob(((int64_t)7 << 32) | 1234);
    big.sub.jobName = "big[1-100]";
    t.peer.push(flexAnswer({big}, {0, 3, 7, 8}));
    Result r = t.run("-o \"id name\"");
    EXPECT_EQ(r.out, "JOBID JOB_NAME\n1234 big[7]\n") << r.err;

    FlexJob out = flexJob(((int64_t)5 << 32) | 1234);
    out.sub.options = 0x10;
    out.sub.outFile = "out.%J.%I";
    t.peer.push(flexAnswer({out}, {0, 7, 8, 44, 49}));
    r = t.run("-o output_file -noheader", "ZUK_TARVO_EXPAND_JOBID=Y");
    EXPECT_EQ(r.out, "out.1234.5\n") << r.err;

    // The submission time as GNU date writes it.
    t.peer.push(flexAnswer({flexJob()}, {0, 3, 7, 8}));
    r = t.run("-o submit_time -noheader");
    int status = 0;
    // The expected text comes from the date program with the zone and the language fixed, so the
    // command's own formatting is not used to check itself.
    EXPECT_EQ(r.out, testsupport::run("TZ=UTC LC_ALL=C date -d @1700000000 '+%b %e %H:%M'", &status)) << r.err;
    t.peer.push(flexAnswer({flexJob()}, {0, 3, 7, 8}));
    r = t.run("-o submit_time -noheader", "ZUK_DISPLAY_YEAR=y");
    EXPECT_EQ(r.out, testsupport::run("TZ=UTC LC_ALL=C date -d @1700000000 '+%b %e %H:%M:%S %Y'", &status));

    FlexJob run = flexJob();
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds, hence 01:02:05 under -hms.
    run.job.runTime = 3725;
    t.peer.push(flexAnswer({run}, {0, 7, 8, 57}));
    r = t.run("-o run_time -hms -noheader");
    EXPECT_EQ(r.out, "01:02:05\n") << r.err;

    FlexJob pend = flexJob(1234, 1);
    // The limit of 600 seconds less the 700 already spent pending leaves -100. A limit that has
    // been passed stays negative, also under -hms, where 100 seconds become -00:01:40.
    pend.job.totalPendingTime = 700;
    pend.sub.ext = {{1032, "600"}};
    t.peer.push(flexAnswer({pend}, {0, 7, 8, 77, 79}));
    r = t.run("-o \"plimit_remain delimiter=';'\" -noheader");
    EXPECT_EQ(r.out, "-100\n") << r.err;
    t.peer.push(flexAnswer({pend}, {0, 7, 8, 77, 79}));
    r = t.run("-o plimit_remain -hms -noheader");
    EXPECT_EQ(r.out, "-00:01:40\n") << r.err;

    FlexJob exited = flexJob(1234, 32);
    // A wait status, not an exit code: the code is in the second byte, so 256 is shown as 1.
    exited.job.exitStatus = 256;
    t.peer.push(flexAnswer({exited}, {0, 1, 6, 7, 8, 10, 16, 29, 39}));
    r = t.run("-o exit_code -noheader");
    EXPECT_EQ(r.out, "1\n") << r.err;
}

// The peer program's fixture of 36 jobs, as a table and as JSON, and the
// re-run against it when it announces fewer fields.
TEST(FlexibleRun, AgainstThePeerProgram)
{
    tarvotest::PeerProgram program({"--user", "u1"});
    // The tests from here on need a port to connect to, so the test stops when the program did not
    // provide one.
    ASSERT_NE(program.port, 0);
    Tarvo t("", program.port);
    Result r = t.run("-u all -a -o \"jobid stat user queue job_name\" -json");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::string path = t.dir.write("doc.json", r.out);
    std::string summary = testsupport::run(
        "python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); r=d[\"RECORDS\"]; "
        "print(d[\"COMMAND\"], d[\"JOBS\"], len(r)); print(json.dumps(r[0])); print(json.dumps(r[5]))' " +
        testsupport::shellQuote(path));
    EXPECT_EQ(summary, "tarvo 36 36\n"
                       R"({"JOBID": "1000", "STAT": "RUN", "USER": "u1", "QUEUE": "normal", "JOB_NAME": "job0"})"
                       "\n"
                       R"({"JOBID": "900", "STAT": "EXIT", "USER": "u1", "QUEUE": "short", "JOB_NAME": "arr[2]"})"
                       "\n");

    r = t.run("-u all -a -o \"jobid:8 stat\"");
    EXPECT_EQ(r.code, 0) << r.err;
    // The first 34 characters are the header, the line of job 1000 and the start of the line of
    // job 1001. The id is padded to 8 characters and followed by the blank that separates the
    // columns.
    EXPECT_EQ(r.out.substr(0, 34), "JOBID    STAT\n1000     RUN\n1001   ");

    // Memory, limit and GPU columns of the fixture's first jobs: running
    // on one host, running on two, pending with a limit.
    struct {
        const char *format;
        std::vector<std::string> lines;
    } columns[] = {
        {"jobid mem max_mem memlimit",
         {"1000 1024 Kbytes 2 Mbytes -", "1002 - - 1048576 K", "1010 1 Mbytes 2929688 Mbytes -",
          "1012 - - 4294967296 K"}},
        {"jobid gpu_alloc nexec_host", {"1000 hA:0,1 1", "1001 - 2", "1002 - -", "1010 hA:0,1;hB:3,4 2"}},
        {"jobid pend_reason",
         {"1000 -", "1002 Not enough job slot(s): hA, hB;", "1003 Closed by ZOR administrator: hC;"}},
    };
    for (const auto &c : columns) {
        r = t.run(std::string("-u all -a -noheader -o \"") + c.format + "\"");
        EXPECT_EQ(r.code, 0) << c.format;
        EXPECT_EQ(r.err, "") << c.format;
        // Line breaks are put around both texts, so that a line matches as a whole, the first one
        // included. Otherwise "1001 - 2" could match inside a longer line.
        for (const std::string &line : c.lines)
            EXPECT_NE(("\n" + r.out).find("\n" + line + "\n"), std::string::npos) << line << "\n" << r.out;
        r = t.run(std::string("-u all -a -json -o \"") + c.format + "\"");
        EXPECT_EQ(r.code, 0) << c.format;
        EXPECT_EQ(r.err, "") << c.format;
        EXPECT_EQ(pythonJson(r.out, t.dir).substr(0, 29), R"({"COMMAND": "tarvo", "JOBS": )") << r.out;
    }

    // This master announces 98 fields. The query for memlimit succeeds after the re-run without
    // the 64-bit limits, while ask_hosts fails in the second round too.
    tarvotest::PeerProgram older({"--user", "u1", "--fields", "98"});
    ASSERT_NE(older.port, 0);
    Tarvo o("", older.port);
    r = o.run("-u all -a -o \"jobid memlimit\" -noheader");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, 14), "1000 -\n1001 -\n");
    r = o.run("-u all -a -o \"jobid ask_hosts\"");
    EXPECT_EQ(r.code, 255);
    EXPECT_EQ(r.err, "The master host is using an old version of ZOR that does not support the requested fields: "
                     "ask_hosts.\n");
}

}  // namespace

/* ---- Every column through the command ------------------------------------ */

namespace columns {

// The main name of each column in the order of the command's table. EveryColumnAsTableAndJson
// requires 115 names and at least one case for each, so a new column has to be added here and in
// cases().
const char *const kAllColumns =
    "jobid stat user queue job_name job_description proj_name application service_class user_group job_group "
    "job_priority dependency aps immediate_orphan_term exclusive interactive pendstate pend_reason plimit_remain "
    "eplimit_remain charged_saap jobindex rsvid command pre_exec_command post_exec_command "
    "resize_notification_command pids exit_code exit_reason from_host first_host exec_host nexec_host ask_hosts "
    "submit_time start_time estimated_start_time specified_start_time specified_terminate_time time_left "
    "finish_time %complete warning_action action_warning_time estimated_sim_start_time pend_time ependtime "
    "ipendtime estimated_run_time ru_utime ru_stime cpu_used run_time idle_factor exception_status slots mem "
    "max_mem avg_mem memlimit swap swaplimit min_req_proc max_req_proc effective_resreq network_req "
    "combined_resreq filelimit corelimit stacklimit processlimit runtimelimit effective_plimit effective_eplimit "
    "plimit eplimit input_file output_file error_file output_dir sub_cwd exec_home exec_cwd forward_cluster "
    "forward_time source_cluster srcjobid dstjobid host_file nalloc_slot alloc_slot hrusage nthreads licproject "
    "mervot image ctxuser energy vuskio kill_reason nreq_slot suspend_reason resume_reason kill_issue_host "
    "suspend_issue_host resume_issue_host j_exclusive gpu_mode gpu_num gpu_alloc longjobid k8s plan_start_time";

// Splits at one character. Blanks are treated as in a list of words, where empty pieces are
// dropped; for any other separator they are kept, so "a^^b" has three pieces and the columns stay
// in step.
std::vector<std::string> words(const std::string &text, char sep = ' ')
{
    std::vector<std::string> out;
    size_t from = 0;
    // The comparison includes the end of the text, so a separator in last place gives one more
    // empty piece. Callers that split at line ends have to skip that piece.
    while (from <= text.size()) {
        size_t end = text.find(sep, from);
        if (end == std::string::npos)
            end = text.size();
        if (sep != ' ' || end > from)
            out.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    return out;
}

// Positions in the vector that fixtureJobs returns, and so also the positions of the rows and
// records in the output. The two must be changed together.
enum { RUN = 0, PEND = 1, EXITED = 2 };

// Three jobs that between them reach every column's rule: an array
// element running on two hosts with GPUs, limits, usage and an extended
// block; a pending job with reasons and pending-time limits; an exited job.
std::vector<FlexJob> fixtureJobs()
{
    // Index 3 and job 2001. jobid shows 2001, jobindex 3, and longjobid the whole number: 3 times
    // 4294967296 plus 2001 is 12884903889.
    FlexJob r = flexJob(((int64_t)3 << 32) | 2001, 4);
    JobFixture &j = r.job;
    SubmissionFixture &s = r.sub;
    s.jobName = "arr[1-10]";
    s.jobDescription = "desc";
    s.projectName = "proj";
    s.app = "app1";
    s.sla = "sla1";
    s.userGroup = "ug";
    s.jobGroup = "/g1";
    s.dependCond = "done(1)";
    s.command = "sleep 100";
    s.preExecCmd = "pre";
    s.postExecCmd = "post";
    s.notifyCmd = "/bin/resize";
    s.options = 0x8 | 0x10 | 0x20 | 0x20000 | 0x4000000;
    s.options2 = 0x2000 | 0x4000;
    s.options3 = 0x80000;
    s.options4 = 0x8000 | 0x10000;
    s.inFile = "in.txt";
    s.outFile = "out.%J.%I";
    s.errFile = "err.txt";
    s.warningAction = "URG";
    // 90 seconds are shown as "1 minute(s)": whole minutes, with the rest dropped.
    s.warningTimePeriod = 90;
    s.beginTime = 1700000050;
    s.termTime = 1700090000;
    s.numProcessors = 2;
    s.maxNumProcessors = 4;
    // A relative directory, which the column shows below the home directory as $HOME/work.
    s.subcwd = "work";
    s.askedHosts = {"a", "bb", "ccc"};
    s.allocHostfilePath = "/tmp/hf";
    s.licenseProject = "lp";
    s.rsvId = "rsv1";
    // The estimate drives three columns. The start at 1700000100 plus 600 gives the finish at
    // 1700000700; 100 of 600 seconds are 16.67 percent; and the 500 seconds left are shown as 0:8.
    // All three carry the E.
    s.runtimeEstimation = 600;
    s.rLimits64[3] = 8192;
    // Two limits of zero with different results: corelimit is expected as "0 K" and filelimit as
    // empty.
    s.rLimits64[4] = 0;
    s.rLimits64[1] = 0;
    // Above 2147483647, the largest signed 32-bit number. ColumnsWithUnitsAndWithoutTheLongFields
    // uses this to show that the value disappears when only the older field is asked for.
    s.rLimits64[5] = 3000000000LL;   // no 32-bit form
    s.rLimits64[8] = 1048576;
    s.rLimits64[9] = 3600;
    s.rLimits64[10] = 16;
    s.ext = {{1042, "num=2:mode=exclusive_process:j_exclusive=yes"}, {1098, "pod1"}};
    j.user = "u1";
    j.jobpriority = 50;
    // Three slots on two hosts. exec_host repeats hA for its second slot, slots counts 3, and
    // nexec_host counts each host once and gives 2.
    j.toHosts = {"hA", "hA", "hB"};
    j.allocslot = {"hA", "hB"};
    j.effectiveResReq = "span[hosts=1] cu[excl]";
    j.combinedResReq = "select[mem>1]";
    j.srcJobId = ((int64_t)2 << 32) | 77;
    j.dstJobId = 88;
    j.srcCluster = "src";
    j.dstCluster = "dst";
    j.fwdtime = 1700000500;
    j.execHome = "/home/u1";
    j.execCwd = "/home/u1/w";
    j.outputdir = "/out";
    j.chargeGroup = "cg";
    j.ctnerimage = "img:1";
    j.runTime = 100;
    j.mem = 2048;
    j.swap = 512;
    j.utime = 10;
    j.stime = 5;
    j.pids = {101, 202};
    j.nthreads = 4;
    j.idleFactor = 0.75f;
    j.excptMask = 0x86;
    // 3000000000 Kbytes divided by 1024 are 2929687.5, shown as 2929688 Mbytes. Like the memory
    // limit it has no 32-bit form, so it is empty without the long fields.
    j.maxMem = 3000000000LL;
    j.avgMem = 1000;
    j.totalPendingTime = 60;
    j.pendIneligibleTime = 5;
    j.pendState = -1;
    // Usage for hA only. The text column therefore names just hA, while the JSON value also has
    // hB, brought in by its GPU and without a RESOURCE member.
    j.hostUsage = {{"hA", 1024, 2048, 7, 3, {{"PIDs", "101"}}}};
    j.msgs = {{"hA:gpus=0,1;hB:gpus=3;", 0, 1001, 8, 1700000150, 0, "u1"}};
    j.ext.present = true;
    j.ext.flag = 0x1;
    j.ext.allocStartTime = 1700003600;
    j.ext.gpus = {{"hA", {{0, 1}}}, {"hB", {{3}}}};
    j.ext.sigExt = {{"KILL_REASON", "by admin"},    {"KILL_ISSUE_HOST", "hK"},   {"SUSPEND_REASON", "load"},
                    {"SUSPEND_ISSUE_HOST", "hS"},   {"RESUME_REASON", "quiet"},  {"RESUME_ISSUE_HOST", "hR"},
                    {"HARD_RLIMITS_RSS", "Y"}};
    j.ext.numReqSlot = 3;

    FlexJob p = flexJob(2002, 1);
    p.sub.jobName = "pjob";
    p.sub.options4 = 0x2000000 | 0x4000000;
    p.sub.rLimits64[5] = 8388608;
    // The limits of the pending job as text: 900 and 800 are plimit and eplimit, 600 and 650 the
    // effective ones. The columns for what remains are worked out from the effective pair.
    p.sub.ext = {{1030, "900"}, {1031, "800"}, {1032, "600"}, {1033, "650"}, {1060, "sub -q x"}};
    p.job.toHosts = {};
    p.job.allocslot = {};
    p.job.startTime = 0;
    p.job.runTime = 0;
    p.job.eStartTime = 1700005000;
    p.job.estFlag = 1;
    p.job.estJobStartTime = p.job.estStartTime = 1700006000;
    // 700 seconds pending, 100 of them not eligible, leave 600 eligible. So plimit_remain is 600 -
    // 700 = -100 and eplimit_remain is 650 - 600 = 50.
    p.job.totalPendingTime = 700;
    p.job.pendIneligibleTime = 100;
    p.job.pendState = 1;
    p.job.aps[0] = 3.0f;
    p.job.aps[1] = p.job.aps[2] = 0.0f;
    p.job.ctxuser = "cu";
    // Slots too few on both hosts that the master considered; the host
    // names are strings 1 and 2 of table 7 in the head.
    // The first line only, the reason of entries 0 and 2; hC (string 3) is
    // closed.
    p.job.reasonRefs = {{{}, -1, 1, 1303}, {{}, -1, 3, 1301}, {{}, -1, 2, 1303}};
    p.job.pendVals = {3, 0, 7, 0};

    FlexJob x = flexJob(2003, 32);
    x.sub.jobName = "xjob";
    x.job.toHosts = {"hC"};
    x.job.exitStatus = 256;
    x.job.exitInfo = 14;
    x.job.cpuTime = 12.34f;
    x.job.endTime = 1700009000;
    x.job.runTime = 3725;
    // Together with the line below it shows where the unit changes: 1024 is still given as "1024
    // Kbytes", while 1536 becomes 1.5 and is rounded to "2 Mbytes".
    x.job.maxMem = 1536;
    x.job.avgMem = 1024;
    x.job.msgs = {};
    // The GPU text is taken apart at '#' after the GPU's number and at '!' between the figures,
    // and blanks in their names become underscores: "Energy Consumed: 5 J" turns into
    // "Energy_Consumed". It shows up only in the JSON value; the table column stays empty.
    x.job.hostUsage = {{"hC", 100, 0, 1, 1,
                        {{"HOST_GPU_USAGE", "GPU: 0#Total Execution Time: 100 s!Energy Consumed: 5 J;"}}}};
    return {r, p, x};
}

// A master that answers each field-keyed query with these jobs, every
// packet holding exactly the fields that the request lists.
peers::PeerAnswer jobsAnswer(const std::vector<FlexJob> &jobs, const peers::PeerRequest &request)
{
    std::vector<int> fields;
    int options = 0;
    // Any request that is not a query by fields gets a plain code in return, so the responder can
    // be used for all the command sends.
    if (!peers::readFieldQuery(request, &fields, &options))
        return peers::codeAnswer(0);
    // Reading the fields from the request keeps packets and query in step, whichever columns a run
    // chooses. A fixed list would have to be changed with every format.
    HeadFixture head;
    head.hosts = {"hA", "hB", "hC"};
    head.refTables = {{7, {{1, "hA"}, {2, "hB"}, {3, "hC"}}}};
    std::vector<std::string> packets;
    std::vector<uint16_t> flags;
    for (const FlexJob &j : jobs) {
        head.jobIds.push_back(j.job.jobId);
        Wire w;
        unsigned f = 0;
        EXPECT_TRUE(fieldPacketWire(j.job, j.sub, fields, &w, &f));
        packets.push_back(wireText(w));
        // The flags belong to the packets by position, so one is added for each packet and in the
        // same order.
        flags.push_back((uint16_t)f);
    }
    Wire h = headWire(head, 34);
    // The extra number is part of the head only when the request's option bit asks for it. Sent
    // without being asked for, it would stand where the reader expects something else.
    if (options & 0x200000)
        h.i(0);   // the host groups asked for
    return peers::fieldQueryAnswer(wireText(h), 107, packets, 34, flags);
}

peers::PeerAnswer fixtureAnswer(const peers::PeerRequest &request)
{
    return jobsAnswer(fixtureJobs(), request);
}

// Lets the date program write the time in UTC and takes off the line end it prints. The format
// goes between single quotes in a shell command and must not contain one.
std::string dateText(long t, const char *format)
{
    int status = 0;
    std::string d = testsupport::run("TZ=UTC LC_ALL=C date -d @" + std::to_string(t) + " '+" + format + "'", &status);
    return d.substr(0, d.size() - 1);
}

struct Case {
    const char *column;
    // One of RUN, PEND and EXITED.
    int job;
    std::string value;   // "" is the empty value
    // Left empty when the JSON text equals the table's value. It is needed where the two differ,
    // as for hrusage, which is one line of text in the table and an array in JSON.
    std::string json;    // the JSON value when it is not the text itself
};

// The expected value for each column, at least one case per column and often a second one for the
// job that has no value. For image, ctxuser and mervot the missing value is written "-": in JSON
// these columns give the dash itself, where others give an empty text.
std::vector<Case> cases()
{
    // The short form of a time, without year and seconds. A few columns use longer forms:
    // finish_time adds the E of an estimate, and plan_start_time has the weekday and the year.
    auto at = [](long t) { return dateText(t, "%b %d %H:%M"); };
    return {
        {"jobid", RUN, "2001", ""},
        {"jobid", PEND, "2002", ""},
        {"stat", RUN, "RUN", ""},
        {"stat", PEND, "PEND", ""},
        {"stat", EXITED, "EXIT", ""},
        {"user", RUN, "u1", ""},
        {"queue", RUN, "normal", ""},
        {"job_name", RUN, "arr[3]", ""},
        {"job_name", PEND, "pjob", ""},
        {"job_description", RUN, "desc", ""},
        {"proj_name", RUN, "proj", ""},
        {"application", RUN, "app1", ""},
        {"service_class", RUN, "sla1", ""},
        {"user_group", RUN, "ug", ""},
        {"job_group", RUN, "/g1", ""},
        {"job_priority", RUN, "50", ""},
        {"dependency", RUN, "done(1)", ""},
        {"dependency", PEND, "", ""},
        {"aps", PEND, "3.00", ""},
        {"aps", EXITED, "", ""},
        {"immediate_orphan_term", RUN, "Y", ""},
        {"immediate_orphan_term", PEND, "", ""},
        {"exclusive", RUN, "Y", ""},
        {"exclusive", PEND, "N", ""},
        {"interactive", RUN, "Y", ""},
        {"interactive", PEND, "N", ""},
        {"pendstate", RUN, "NOTPEND", ""},
        {"pendstate", PEND, "IPEND", ""},
        {"pend_reason", PEND, "Not enough job slot(s): hA, hB;", ""},
        {"pend_reason", RUN, "", ""},
        {"plimit_remain", PEND, "-100", ""},
        {"eplimit_remain", PEND, "50", ""},
        {"plimit_remain", RUN, "", ""},
        {"charged_saap", RUN, "cg", ""},
        {"jobindex", RUN, "3", ""},
        {"jobindex", PEND, "0", ""},
        {"rsvid", RUN, "rsv1", ""},
        {"command", RUN, "sleep 100", ""},
        {"pre_exec_command", RUN, "pre", ""},
        {"post_exec_command", RUN, "post", ""},
        {"resize_notification_command", RUN, "/bin/resize", ""},
        {"resize_notification_command", PEND, "", ""},
        {"pids", RUN, "101,202", ""},
        {"pids", PEND, "", ""},
        {"exit_code", EXITED, "1", ""},
        {"exit_code", RUN, "", ""},
        {"exit_reason", EXITED, "TERM_OWNER: job killed by owner", ""},
        {"exit_reason", RUN, "", ""},
        {"from_host", RUN, "hostS", ""},
        {"first_host", RUN, "hA", ""},
        {"first_host", PEND, "", ""},
        {"exec_host", RUN, "hA:hA:hB", ""},
        {"exec_host", PEND, "", ""},
        {"nexec_host", RUN, "2", ""},
        {"nexec_host", PEND, "", ""},
        {"ask_hosts", RUN, "a bb ccc", ""},
        {"ask_hosts", PEND, "", ""},
        {"submit_time", RUN, at(1700000000), ""},
        {"start_time", RUN, at(1700000100), ""},
        {"start_time", PEND, "", ""},
        {"estimated_start_time", PEND, at(1700005000), ""},
        {"estimated_start_time", RUN, "", ""},
        {"specified_start_time", RUN, at(1700000050), ""},
        {"specified_start_time", PEND, "", ""},
        {"specified_terminate_time", RUN, at(1700090000), ""},
        {"time_left", RUN, "0:8 E", ""},
        {"time_left", PEND, "", ""},
        {"finish_time", RUN, at(1700000700) + " E", ""},
        {"finish_time", EXITED, at(1700009000), ""},
        {"finish_time", PEND, "", ""},
        {"%complete", RUN, "16.67% E", ""},
        {"%complete", PEND, "", ""},
        {"warning_action", RUN, "URG", ""},
        {"warning_action", PEND, "", ""},
        {"action_warning_time", RUN, "1 minute(s)", ""},
        {"action_warning_time", PEND, "", ""},
        {"estimated_sim_start_time", PEND, at(1700006000), ""},
        {"estimated_sim_start_time", RUN, "", ""},
        {"pend_time", PEND, "700", ""},
        {"pend_time", RUN, "60", ""},
        {"ependtime", PEND, "600", ""},
        {"ipendtime", PEND, "100", ""},
        {"estimated_run_time", RUN, "600", ""},
        {"estimated_run_time", PEND, "", ""},
        {"ru_utime", RUN, "10", ""},
        {"ru_stime", RUN, "5", ""},
        {"ru_utime", PEND, "", ""},
        {"cpu_used", RUN, "15 second(s)", ""},
        {"cpu_used", EXITED, "12.3 second(s)", ""},
        {"cpu_used", PEND, "", ""},
        {"run_time", RUN, "100 second(s)", ""},
        {"run_time", PEND, "0 second(s)", ""},
        {"run_time", EXITED, "3725 second(s)", ""},
        {"idle_factor", RUN, "0.75", ""},
        {"idle_factor", EXITED, "", ""},
        {"exception_status", RUN, "overrun underrun idle", ""},
        {"exception_status", PEND, "", ""},
        {"slots", RUN, "3", ""},
        {"slots", PEND, "", ""},
        {"mem", RUN, "2 Mbytes", ""},
        {"mem", EXITED, "", ""},
        {"max_mem", RUN, "2929688 Mbytes", ""},
        {"max_mem", EXITED, "2 Mbytes", ""},
        {"max_mem", PEND, "", ""},
        {"avg_mem", RUN, "1000 Kbytes", ""},
        {"avg_mem", EXITED, "1024 Kbytes", ""},
        {"memlimit", RUN, "3000000000 K!", ""},
        {"memlimit", PEND, "8388608 K", ""},
        {"memlimit", EXITED, "", ""},
        {"swap", RUN, "512 Kbytes", ""},
        {"swap", PEND, "", ""},
        {"swaplimit", RUN, "1048576 K", ""},
        {"swaplimit", PEND, "", ""},
        {"min_req_proc", RUN, "2", ""},
        {"min_req_proc", PEND, "", ""},
        {"max_req_proc", RUN, "4", ""},
        {"max_req_proc", PEND, "", ""},
        {"effective_resreq", RUN, "span[hosts=1] cu[excl]", ""},
        {"network_req", RUN, "", ""},
        {"combined_resreq", RUN, "select[mem>1]", ""},
        {"filelimit", RUN, "", ""},
        {"corelimit", RUN, "0 K", ""},
        {"corelimit", PEND, "", ""},
        {"stacklimit", RUN, "8192 K", ""},
        {"stacklimit", PEND, "", ""},
        {"processlimit", RUN, "16", ""},
        {"processlimit", PEND, "", ""},
        {"runtimelimit", RUN, "60.0", ""},
        {"runtimelimit", PEND, "", ""},
        {"effective_plimit", PEND, "600", ""},
        {"effective_eplimit", PEND, "650", ""},
        {"effective_plimit", RUN, "", ""},
        // The job after the pending one carries none of its limits.
        {"effective_plimit", EXITED, "", ""},
        {"effective_eplimit", EXITED, "", ""},
        {"mervot", EXITED, "-", ""},
        {"plimit", PEND, "900", ""},
        {"eplimit", PEND, "800", ""},
        {"plimit", RUN, "", ""},
        {"input_file", RUN, "in.txt", ""},
        {"input_file", PEND, "", ""},
        {"output_file", RUN, "out.2001.3", ""},
        {"output_file", PEND, "", ""},
        {"error_file", RUN, "err.txt", ""},
        {"output_dir", RUN, "/out", ""},
        {"sub_cwd", RUN, "$HOME/work", ""},
        {"exec_home", RUN, "/home/u1", ""},
        {"exec_cwd", RUN, "/home/u1/w", ""},
        {"forward_cluster", RUN, "dst", ""},
        {"forward_time", RUN, at(1700000500), ""},
        {"source_cluster", RUN, "src", ""},
        {"source_cluster", PEND, "cluster1", ""},
        {"srcjobid", RUN, "77[2]", ""},
        {"dstjobid", RUN, "88", ""},
        {"host_file", RUN, "/tmp/hf", ""},
        {"host_file", PEND, "", ""},
        {"nalloc_slot", RUN, "2", ""},
        {"nalloc_slot", PEND, "0", ""},
        {"alloc_slot", RUN, "hA:hB", ""},
        {"alloc_slot", PEND, "", ""},
        {"hrusage", RUN,
         "HOST_NAME(hA) SLOT_NUM(2) RU_UTIME(7) RU_STIME(3) MEM_USAGE(1024 Kbytes) SWAP_USAGE(2 Mbytes) PIDS(101);",
         R"([{"HOST_NAME": "hA", "RESOURCE": {"SLOT_NUM": "2", "RU_UTIME": "7", "RU_STIME": "3", )"
         R"("MEM_USAGE": "1024 Kbytes", "SWAP_USAGE": "2 Mbytes", "PIDS": "101"}, )"
         R"("GPU": [{"GPU_ID": "0", "GPU_USAGE": {}}, {"GPU_ID": "1", "GPU_USAGE": {}}]}, )"
         R"({"HOST_NAME": "hB", "GPU": [{"GPU_ID": "3", "GPU_USAGE": {}}]}])"},
        {"hrusage", EXITED, "",
         R"([{"HOST_NAME": "hC", "GPU": [{"GPU_ID": "0", "GPU_USAGE": )"
         R"({"Total_Execution_Time": "100 s", "Energy_Consumed": "5 J"}}]}])"},
        {"hrusage", PEND, "", "[]"},
        {"nthreads", RUN, "4", ""},
        {"licproject", RUN, "lp", ""},
        {"mervot", PEND, "sub -q x", ""},
        {"mervot", RUN, "-", ""},
        {"image", RUN, "img:1", ""},
        {"image", PEND, "-", ""},
        {"ctxuser", PEND, "cu", ""},
        {"ctxuser", RUN, "-", ""},
        {"energy", RUN, "", ""},
        {"vuskio", RUN, "", ""},
        {"kill_reason", RUN, "by admin", ""},
        {"kill_reason", PEND, "", ""},
        {"nreq_slot", RUN, "3", ""},
        {"nreq_slot", PEND, "", ""},
        {"suspend_reason", RUN, "load", ""},
        {"resume_reason", RUN, "quiet", ""},
        {"kill_issue_host", RUN, "hK", ""},
        {"suspend_issue_host", RUN, "hS", ""},
        {"resume_issue_host", RUN, "hR", ""},
        {"j_exclusive", RUN, "yes", ""},
        {"j_exclusive", PEND, "", ""},
        {"gpu_mode", RUN, "exclusive_process", ""},
        {"gpu_mode", PEND, "", ""},
        {"gpu_num", RUN, "3", ""},
        {"gpu_num", PEND, "", ""},
        {"gpu_alloc", RUN, "hA:0,1;hB:3", ""},
        {"gpu_alloc", PEND, "", ""},
        {"longjobid", RUN, "12884903889", ""},
        {"k8s", RUN, "pod1", ""},
        {"k8s", PEND, "", ""},
        {"plan_start_time", RUN, dateText(1700003600, "%a %b %d %T %Y"), ""},
        {"plan_start_time", PEND, "", ""},
    };
}

// The JSON records as Python's json reads them: one line per member, the
// record's number, the member and its value (a text as it is, anything
// else in JSON).
std::vector<std::map<std::string, std::string>> jsonRecords(const std::string &text, const testsupport::TempDir &dir,
                                                            std::string *head)
{
    std::string path = dir.write("columns.json", text);
    // One line per member with tabs between the parts. A value that contains a tab or a line end
    // would fall apart here, so the fixture must not use such texts.
    std::string lines = testsupport::run(
        "python3 -c 'import json,sys\n"
        "d=json.load(open(sys.argv[1]))\n"
        "print(d[\"COMMAND\"], d[\"JOBS\"], len(d[\"RECORDS\"]))\n"
        "for i,r in enumerate(d[\"RECORDS\"]):\n"
        "  for k,v in r.items(): print(i, k, v if isinstance(v,str) else json.dumps(v), sep=\"\\t\")' " +
        testsupport::shellQuote(path));
    std::vector<std::map<std::string, std::string>> records;
    std::vector<std::string> rows = words(lines, '\n');
    if (!rows.empty())
        *head = rows[0];
    for (size_t k = 1; k < rows.size(); k++) {
        std::vector<std::string> f = words(rows[k], '\t');
        // Passes over the empty piece behind the last line end, and any line that does not have
        // its three parts.
        if (f.size() != 3)
            continue;
        size_t i = (size_t)atoi(f[0].c_str());
        // The records are found by their number, so the vector grows as the numbers appear.
        if (records.size() <= i)
            records.resize(i + 1);
        records[i][f[1]] = f[2];
    }
    return records;
}

std::string upper(std::string s)
{
    // The cast is needed because toupper is defined only for values of unsigned char and EOF; a
    // plain char may be negative.
    for (char &c : s)
        c = (char)toupper((unsigned char)c);
    return s;
}

}  // namespace columns

namespace columns {

// The columns' values of each job, from one table run (values split at
// the delimiter, "" for the empty-value mark) and one JSON run; both runs
// must end with 0 and print nothing on standard error.
struct Values {
    std::vector<std::map<std::string, std::string>> table, json;
};

Values runColumns(Tarvo &t, const std::vector<std::string> &names, const std::string &env = "",
                  const std::string &args = "")
{
    std::string format;
    for (const std::string &n : names)
        format += (format.empty() ? "" : " ") + n;
    Values v;
    // The delimiter is a character that no value of the fixture contains. The values have blanks,
    // commas, colons and semicolons of their own, at which the line could not be split.
    Result table = t.run(args + " -u all -a -noheader -o \"" + format + " delimiter='^'\"", env);
    EXPECT_EQ(table.code, 0);
    EXPECT_EQ(table.err, "");
    for (const std::string &line : words(table.out, '\n')) {
        std::vector<std::string> values = words(line, '^');
        if (line.empty())
            continue;
        // Reported but not fatal, so the loop below stops at the shorter of the two lists.
        EXPECT_EQ(values.size(), names.size()) << line;
        std::map<std::string, std::string> row;
        for (size_t k = 0; k < values.size() && k < names.size(); k++)
            row[upper(names[k])] = values[k] == "-" ? "" : values[k];
        // The dash has become an empty text by now, so an empty value and a value that is a dash
        // look alike in the table. The JSON run tells them apart.
        v.table.push_back(row);
    }
    Result json = t.run(args + " -u all -a -json -o \"" + format + "\"", env);
    EXPECT_EQ(json.code, 0);
    EXPECT_EQ(json.err, "");
    std::string head;
    v.json = jsonRecords(json.out, t.dir, &head);
    std::string n = std::to_string(v.table.size());
    // The first number counts the jobs and the second the records. Both must equal the number of
    // table lines, so neither run may lose a job.
    EXPECT_EQ(head, "tarvo " + n + " " + n);
    return v;
}

// Checks one column of one job in both forms. The expected table text gets the same change from
// dash to empty that runColumns made, while the JSON text is compared as it is.
void expectValue(const Values &v, const char *column, int job, const std::string &table, const std::string &json)
{
    SCOPED_TRACE(std::string(column) + " of job " + std::to_string(job));
    // Assertions, since the lines below index both vectors and follow the iterators.
    ASSERT_GT(v.table.size(), (size_t)job);
    ASSERT_GT(v.json.size(), (size_t)job);
    auto cell = v.table[(size_t)job].find(upper(column));
    ASSERT_NE(cell, v.table[(size_t)job].end());
    EXPECT_EQ(cell->second, table == "-" ? "" : table);
    auto member = v.json[(size_t)job].find(upper(column));
    ASSERT_NE(member, v.json[(size_t)job].end());
    EXPECT_EQ(member->second, json);
}

}  // namespace columns

// Each of the 115 columns, in one table run and one JSON run against a
// master that serves every reply field: exit 0, nothing on standard error,
// and the value that the column's rule gives for the fixture.
TEST(FlexibleRun, EveryColumnAsTableAndJson)
{
    using namespace columns;
    std::vector<std::string> names = words(kAllColumns);
    ASSERT_EQ(names.size(), 115u);
    Tarvo t;
    // A standing answer, because the table run and the JSON run each may ask for the parameters.
    t.peer.setStandingAnswer(peers::BATCHD_PARAMETER_INFO, tarvotest::trackingAnswer(true));
    t.peer.setResponder(fixtureAnswer);
    Values v = runColumns(t, names);
    std::set<std::string> covered;
    for (const Case &c : cases()) {
        ASSERT_NE(std::find(names.begin(), names.end(), c.column), names.end()) << c.column;
        covered.insert(c.column);
        expectValue(v, c.column, c.job, c.value, c.json.empty() ? c.value : c.json);
    }
    // The names were checked against the list one by one, so equal sizes mean that no column is
    // without a case.
    EXPECT_EQ(covered.size(), names.size());
}

// The same master with a unit for limits, and with the 64-bit limits and
// memory figures switched off as the command's re-run does.
TEST(FlexibleRun, ColumnsWithUnitsAndWithoutTheLongFields)
{
    using namespace columns;
    struct Case {
        const char *column;
        int job;
        const char *value;
    };
    // With MB as the unit the same numbers are read as megabytes: 2048 is 2 Gbytes and 8388608 is
    // 8 T. The largest memory, 3000000000, is divided by 1024 three times to about 2.79 and shown
    // as 2.7, cut off and not rounded, while the limit of the same size is "3 P".
    const Case units[] = {
        {"mem", RUN, "2 Gbytes"},          {"swap", RUN, "512 Mbytes"},      {"max_mem", RUN, "2.7 Pbytes"},
        {"max_mem", EXITED, "1.5 Gbytes"}, {"avg_mem", RUN, "1000 Mbytes"},  {"memlimit", RUN, "3 P!"},
        {"memlimit", PEND, "8 T"},         {"swaplimit", RUN, "1 T"},        {"stacklimit", RUN, "8 G"},
        {"corelimit", RUN, "0 M"},         {"filelimit", RUN, ""},           {"processlimit", RUN, "16"},
        {"hrusage", RUN, "HOST_NAME(hA) SLOT_NUM(2) RU_UTIME(7) RU_STIME(3) MEM_USAGE(1G bytes) SWAP_USAGE(2G bytes) "
                         "PIDS(101);"},
    };
    // Without the long fields the two values of 3000000000 are gone, and the smaller ones read the
    // same as before.
    const Case narrow[] = {
        {"max_mem", RUN, ""},     {"max_mem", EXITED, "2 Mbytes"}, {"avg_mem", RUN, "1000 Kbytes"},
        {"memlimit", RUN, ""},    {"memlimit", PEND, "8388608 K"}, {"swaplimit", RUN, "1048576 K"},
        {"runtimelimit", RUN, "60.0"},
    };
    const char *const kUnitUsageJson =
        R"([{"HOST_NAME": "hA", "RESOURCE": {"SLOT_NUM": "2", "RU_UTIME": "7", "RU_STIME": "3", )"
        R"("MEM_USAGE": "1G bytes", "SWAP_USAGE": "2G bytes", "PIDS": "101"}, )"
        R"("GPU": [{"GPU_ID": "0", "GPU_USAGE": {}}, {"GPU_ID": "1", "GPU_USAGE": {}}]}, )"
        R"({"HOST_NAME": "hB", "GPU": [{"GPU_ID": "3", "GPU_USAGE": {}}]}])";
    // The first pass sets the unit in the configuration, the second sets the environment mark
    // instead. Each has its own master, so the requests examined at the end belong to the second
    // pass alone.
    for (int pass = 0; pass < 2; pass++) {
        Tarvo t(pass == 0 ? "ZOR_UNIT_FOR_LIMITS=MB\n" : "");
        t.peer.setResponder(fixtureAnswer);
        std::vector<Case> list = pass == 0 ? std::vector<Case>(std::begin(units), std::end(units))
                                           : std::vector<Case>(std::begin(narrow), std::end(narrow));
        std::vector<std::string> names;
        // A column may have cases for several jobs, as max_mem has, but is asked for once. The
        // order of first appearance is kept.
        for (const Case &c : list)
            if (std::find(names.begin(), names.end(), c.column) == names.end())
                names.push_back(c.column);
        Values v = runColumns(t, names, pass == 0 ? "" : "ZOR_INTERNAL_TARVO_O_FIELD_NORLIMITS64=y");
        for (const Case &c : list)
            expectValue(v, c.column, c.job, c.value, std::string(c.column) != "hrusage" ? c.value : kUnitUsageJson);
        if (pass == 1) {
            // Only the 32-bit fields were asked for.
            for (const std::vector<int> &asked : askedFields(t.peer))
                for (int id : asked)
                    EXPECT_TRUE(id != 98 && id != 99 && id != 100) << id;
        }
    }
}

// -N: the CPU factor by number or by host name, the execution hosts'
// factors from the load-information daemon (one host per question), the
// per-host usage summed with each host's own factor, the normalised run
// limit and estimated run time.
TEST(FlexibleRun, CpuFactorOfTheNOption)
{
    // The files under /etc written below must be touched only after this call has answered true;
    // otherwise the test ends here.
    if (!testsupport::privateEtcOrRerun())
        return;
    // Host names are looked up in the hosts file alone, so the result does not depend on a name
    // server. hA and hB are listed there, hX is not.
    testsupport::writeFile("/etc/nsswitch.conf", "hosts: files\n");
    testsupport::writeFile("/etc/hosts", "127.0.0.1 localhost\n10.7.0.1 hA\n10.7.0.2 hB\n");
    using namespace columns;
    peers::VornFixture hosts = tarvotest::fixture();
    // Models and factors go together by position: mA has 2.0 and mB has 4.0. The loop gives hA the
    // first of these and hB the second, so the two execution hosts differ in speed.
    hosts.models = {"X86_64", "mA", "mB"};
    hosts.factors = {2.5f, 2.0f, 4.0f};
    for (int m = 1; m <= 2; m++) {
        peers::VornHost h;
        h.name = m == 1 ? "hA" : "hB";
        h.model = m;
        hosts.hosts.push_back(h);
    }
    FlexJob done = flexJob(3001, 64);
    done.job.toHosts = {"hA"};
    done.sub.hostSpec = "hA";
    done.job.cpuTime = 12.34f;
    // hX is no host of the cluster: its usage takes the job's own factor.
    done.job.hostUsage = {{"hA", 0, 0, 100, 20, {}}, {"hB", 0, 0, 10, 10, {}}, {"hX", 0, 0, 7, 3, {}}};
    done.sub.runtimeEstimation = 600;
    done.sub.rLimits64[9] = 3600;
    // Only this job carries the key, and its run limit is expected with "/hA" behind it. The next
    // job names the same host specification without the key and shows a plain 60.0.
    done.sub.ext = {{1021, "N"}};
    // No key 1021 of its own, and no field that brings the whole
    // submission record: the done job's key must not carry over to it.
    FlexJob run = flexJob(3002, 4);
    run.job.toHosts = {"hB", "hB"};
    run.sub.hostSpec = "hA";
    run.sub.runtimeEstimation = 600;
    run.sub.rLimits64[9] = 3600;
    FlexJob pend = flexJob(3003, 1);
    pend.job.toHosts = {};
    pend.sub.runtimeEstimation = 600;
    pend.sub.rLimits64[9] = 3600;
    std::vector<FlexJob> jobs = {done, run, pend};

    Tarvo t("", 0, hosts);
    // The jobs are copied into the responder, which the peer calls during the later runs. It
    // answers with the fields of each request, so one setting serves all the cases.
    t.peer.setResponder([jobs](const peers::PeerRequest &r) { return jobsAnswer(jobs, r); });
    const std::vector<std::string> names = {"cpu_used", "runtimelimit", "estimated_run_time"};
    // For the first job under -N 4.0 the sums are 50 + 10 + 10 + 10 + 3 + 1 = 84. Its limit of 60
    // minutes becomes 60 * 2.0 / 4.0 = 30, and its estimate of 600 seconds becomes 300. "-N hB"
    // has to give the same table, as the factor of hB is 4.0.
    struct Case {
        const char *args;
        std::vector<std::vector<const char *>> rows;   // per job, the three columns
    } cases[] = {
        {"", {{"12.3 second(s)", "60.0/hA", "600"}, {"13 second(s)", "60.0", "600"}, {"", "60.0", "600"}}},
        // 100 and 20 on hA (2.0 of 4.0) give 50 and 10, 10 and 10 on hB
        // (4.0) stay, 7 and 3 on hX (the job's 2.0) give 3 and 1.
        {"-N 4.0", {{"84.0 second(s)", "30.0/hA", "300"}, {"13 second(s)", "60.0", "150"}, {"", "60.0", "600"}}},
        {"-N hB", {{"84.0 second(s)", "30.0/hA", "300"}, {"13 second(s)", "60.0", "150"}, {"", "60.0", "600"}}},
        {"-N 4 -hms",
         {{"00:01:24", "00:30:00/hA", "00:05:00"}, {"00:00:13", "01:00:00", "00:02:30"},
          {"", "01:00:00", "00:10:00"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args);
        Values v = runColumns(t, names, "", c.args);
        // Not fatal, which is why the loop below also stops at the number of rows that came back.
        EXPECT_EQ(v.table.size(), c.rows.size());
        for (size_t k = 0; k < c.rows.size() && k < v.table.size(); k++)
            for (size_t col = 0; col < names.size(); col++)
                expectValue(v, names[col].c_str(), (int)k, c.rows[k][col], c.rows[k][col]);
    }
    // hZ is neither a number nor known to the cluster as a model or a host. The run ends with a
    // message that lists the three things -N accepts.
    Result r = t.run("-N hZ -o cpu_used");
    EXPECT_EQ(r.code, 255);
    EXPECT_EQ(r.err, "<hZ> is neither a host model, nor a host name, nor a CPU factor\n");
}
