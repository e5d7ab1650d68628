// The column table: the checks made on a table at start-up with their one
// message each, and the 115 rows of the job fields with the reply fields
// each one asks for, with and without the older-limit switch. Then format
// strings, the table line and JSON object of a job, and the command's -o
// and -json runs against the master-daemon peer.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <json-c/json.h>

#include "batchlib/jobinfo_bytes.h"
#include "zo.h"
#include "lib.table.h"
#include "tarvo.h"
#include "tarvo_support.h"
#include "test_support.h"

namespace {

void noFields(int *) {}
int noValue(const struct jobInfoEnt *, char *buf, int size)
{
    if (size > 0)
        buf[0] = '\0';
    return 0;
}

struct columnDef goodRow(int id, const char *name)
{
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
    testsupport::expectInChild([&] {
        testing::internal::CaptureStderr();
        int rc = init_flexibleoutput(rows.data(), (int)rows.size());
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(rc, result);
        EXPECT_EQ(err, message);
        if (rc != 0) {
            EXPECT_EQ(HTAB_NUM_ELEMENTS(&_keywordsHT), 0);   // the index keeps nothing
        }
    });
}

TEST(ColumnTable, EachRuleGivesItsOneMessage)
{
    std::string name64(64, 'n'), name65(65, 'n');
    struct Case {
        const char *what;
        void (*change)(struct columnDef *r, const std::string &a, const std::string &b);
        int result;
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
             static const char *n[] = {"second", "b", "c", "d", "e", "f", "g", "h"};
             for (int i = 0; i < 8; i++) r->names[i] = n[i];
         }, 0, ""},
        {"nine names", [](auto r, auto &, auto &) {
             static const char *n[] = {"second", "b", "c", "d", "e", "f", "g", "h", "ninth"};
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
        std::vector<struct columnDef> rows = {goodRow(0, "first"), goodRow(1, "second"), goodRow(2, "third")};
        c.change(&rows[1], name64, name65);
        std::string message = c.message != nullptr ? c.message
                                                   : "Length of name(" + name65 + ") must be between 1 and 64.\n";
        expectTable(rows, c.result, message);
    }
    // A failing row hides the rows after it.
    std::vector<struct columnDef> rows = {goodRow(0, "first"), goodRow(1, "first"), goodRow(2, "")};
    rows[2].width = 0;
    expectTable(rows, -1, "One name(first) can not be used twice.\n");
    // No table or no rows: -1 without a message.
    expectTable({}, -1, "");
}

// The rows as the field table lists them: id, width, names, and the reply
// fields marked ("98*" only without the switch, "100/40" the first without
// it and the second with it).
struct ExpectedRow {
    int id;
    int width;
    const char *names;
    const char *fields;
};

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

std::vector<std::string> words(const char *text)
{
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

std::set<int> expectedMarks(const char *fields, bool norlimits64)
{
    std::set<int> marks;
    for (const std::string &w : words(fields)) {
        size_t slash = w.find('/');
        if (slash != std::string::npos)
            marks.insert(std::stoi(norlimits64 ? w.substr(slash + 1) : w.substr(0, slash)));
        else if (w.back() == '*') {
            if (!norlimits64)
                marks.insert(std::stoi(w));
        } else
            marks.insert(std::stoi(w));
    }
    return marks;
}

std::set<int> markedBy(const struct columnDef &row)
{
    int marks[NUM_REPLY_FIELDS] = {};
    row.setFields(marks);
    std::set<int> out;
    for (int i = 0; i < NUM_REPLY_FIELDS; i++)
        if (marks[i] == 1)
            out.insert(i);
        else
            EXPECT_EQ(marks[i], 0);
    return out;
}

TEST(ColumnTable, RowsOfTheJobFields)
{
    ASSERT_EQ(sizeof(kRows) / sizeof(kRows[0]), (size_t)NUM_JOB_COLUMNS);
    for (int r = 0; r < NUM_JOB_COLUMNS; r++) {
        SCOPED_TRACE("row " + std::to_string(r));
        const struct columnDef &row = column[r];
        EXPECT_EQ(row.fieldId, kRows[r].id);
        EXPECT_EQ(row.width, kRows[r].width);
        std::vector<std::string> names = words(kRows[r].names);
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
        testsupport::expectInChild([&] {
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
        EXPECT_EQ(HTAB_NUM_ELEMENTS(&_keywordsHT), names);
        hEnt *id = h_getEnt_(&_keywordsHT, "id");
        hEnt *jobid = h_getEnt_(&_keywordsHT, "jobid");
        ASSERT_NE(id, nullptr);
        ASSERT_NE(jobid, nullptr);
        EXPECT_EQ(id->data, jobid->data);
        EXPECT_EQ(h_getEnt_(&_keywordsHT, "proj")->data, h_getEnt_(&_keywordsHT, "project")->data);
        EXPECT_NE(h_getEnt_(&_keywordsHT, "%complete"), nullptr);
    });
}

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
            for (const struct columnDef &r : column)
                if (strcmp(r.names[0], name) == 0)
                    row = &r;
            ASSERT_NE(row, nullptr);
            testsupport::expectInChild([&] {
                free(zukParams[ZP_ZUK_GPU_NEW_SYNTAX].paramValue);
                zukParams[ZP_ZUK_GPU_NEW_SYNTAX].paramValue = c.syntax ? strdup(c.syntax) : nullptr;
                if (c.runs) {
                    EXPECT_FALSE(markedBy(*row).empty());
                } else {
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
    if (HTAB_NUM_ELEMENTS(&_keywordsHT) == 0) {
        ASSERT_EQ(init_flexibleoutput(column, NUM_JOB_COLUMNS), 0);
    }
}

struct Parsed {
    int count;
    std::string err;
    std::vector<struct columnFormat> cols;
};

Parsed parse(const std::string &format, int noHeader = 0)
{
    Parsed p;
    p.cols.resize(MAX_COLUMN_FORMATS);
    testing::internal::CaptureStderr();
    p.count = parseFormatString(format.c_str(), noHeader, p.cols.data());
    p.err = testing::internal::GetCapturedStderr();
    p.cols.resize(p.count > 0 ? (size_t)p.count : 0);
    return p;
}

TEST(FormatString, FieldsWidthsAlignmentAndDelimiter)
{
    testsupport::expectInChild([] {
        loadColumns();
        struct Case {
            const char *format;
            // name, header, width, align of each column
            std::vector<std::tuple<std::string, std::string, int, int>> cols;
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
        ASSERT_EQ(p.count, 2);
        EXPECT_STREQ(p.cols[0].header, "");
        EXPECT_EQ(_nColFmt, 2);
    });
}

TEST(FormatString, EachRefusalGivesItsOneMessage)
{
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
            SCOPED_TRACE(c.format.substr(0, 40));
            Parsed p = parse(c.format);
            EXPECT_EQ(p.err, c.err);
            EXPECT_EQ(p.count, c.err.empty() ? 1 : -1);
        }
        // A failed field leaves -1 for the unsupported-field check.
        parse("jobid foo");
        EXPECT_EQ(_nColFmt, -1);
    });
    testsupport::expectInChild([] {
        EXPECT_EQ(parse("jobid").err, "Flexible output framework is not initialized.\n");
    });
}

/* ---- One job as a table line or a JSON object ----------------------------- */

// A column of its own whose value is given by the test.
std::string gValue;
int gCalls;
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

struct columnFormat formatOf(int width, int align, char delimiter = ' ')
{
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

std::string printed(const std::function<void()> &fn)
{
    testing::internal::CaptureStdout();
    fn();
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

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
        EXPECT_EQ(printed([&] { _displayHeaders(narrow.data(), 1); }), "PRO");
    });
    testsupport::expectInChild([] {
        // No header line under -noheader, and none before the first job.
        struct jobInfoEnt job = {};
        std::vector<struct columnFormat> cols = {formatOf(0, 0)};
        cols[0].header[0] = '\0';
        gValue = "x";
        EXPECT_EQ(printed([&] { display_flexibleOutput(&job, cols.data(), 1); }), "x\n");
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
        gValue = "<fail>";
        testing::internal::CaptureStderr();
        std::string out = printed([&] { display_flexibleOutput(&job, two.data(), 2); });
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "\ndisplay_flexibleOutput: Failed to get the value of probe: bad thing.\n");
        EXPECT_EQ(out, "");
        testing::internal::CaptureStderr();
        EXPECT_EQ(displayJobsWithJson(&job, two.data(), 2), nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "\ndisplayJobs_CJSON: Failed to get the value of probe: bad thing.\n");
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
        EXPECT_TRUE(json_object_equal(o, want)) << json_object_to_json_string(o);
        json_object_put(o);

        // Without headers the keys are the same.
        p = parse("jobid:10 stat jobid job_description", 1);
        o = displayJobsWithJson(&job, p.cols.data(), p.count);
        EXPECT_TRUE(json_object_equal(o, want)) << json_object_to_json_string(o);
        json_object_put(o);
        json_object_put(want);
    });
}

TEST(FlexibleOutput, UnsupportedFieldNames)
{
    testsupport::expectInChild([] {
        EXPECT_EQ(getUnsuptKeyword(98), nullptr);   // nothing parsed yet
        loadColumns();
        unsetenv("ZUK_GPU_NEW_SYNTAX");
        Parsed p = parse("jobid memlimit Ask_Hosts ask_hosts stat Ask_Hosts");
        ASSERT_EQ(p.count, 6);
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
            free(names);
        }
        EXPECT_TRUE(_isToken("ab cd", "ab cd" + 3, 2));
        EXPECT_FALSE(_isToken("abcd", "abcd" + 2, 2));
        EXPECT_FALSE(_isToken("ab", "ab", 0));
    });
}

/* ---- The command's -o and -json runs -------------------------------------- */

using tarvotest::Result;
using tarvotest::Tarvo;
using namespace jobinfo_bytes;

std::string wireText(const Wire &w)
{
    return std::string(w.bytes.begin(), w.bytes.end());
}

struct FlexJob {
    JobFixture job;
    SubmissionFixture sub;
};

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

// The asked field ids of each field-keyed request, read with libtirpc.
std::vector<std::vector<int>> askedFields(peers::BatchdPeer &peer)
{
    std::vector<std::vector<int>> all;
    for (const peers::PeerRequest &r : peer.requests()) {
        peers::PeerAuth auth;
        if (r.header.opcode != peers::BATCHD_JOB_INFO_QUERY || !peers::parseAuth(r.body, &auth))
            continue;
        std::string body = r.body.substr(auth.size);
        XDR x;
        xdrmem_create(&x, body.data(), (u_int)body.size(), XDR_DECODE);
        int n = 0;
        std::vector<int> ids;
        if (xdr_int(&x, &n))
            for (int k = 0, id = 0; k < n && xdr_int(&x, &id); k++)
                ids.push_back(id);
        xdr_destroy(&x);
        all.push_back(ids);
    }
    return all;
}

const std::vector<int> kStatFields = {0, 1, 6, 7, 8, 10, 16, 39};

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
        EXPECT_EQ(askedFields(t.peer), std::vector<std::vector<int>>{c.fields});
    }
    Tarvo t;
    Result r = t.run("-o foo");
    EXPECT_EQ(r.code, 255);
    EXPECT_EQ(r.err, "<foo> in the format string is not a valid field name.\n");
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(t.peer.requests().empty());
}

// The document as Python's json reads it, written back in one canonical form.
std::string pythonJson(const std::string &text, const testsupport::TempDir &dir)
{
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
    EXPECT_NE(r.out.find("\n  "), std::string::npos) << "pretty-printed: " << r.out;

    // A requested job that is not there: an error record, nothing on stderr.
    t.peer.push(peers::codeAnswer(1));
    r = t.run("-o jobid -json 123");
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
        Result r = t.run("-o gpu_num", "ZUK_GPU_NEW_SYNTAX=yes");
        EXPECT_EQ(r.code, 255);
        EXPECT_EQ(r.err, "tarvo: You can use the -o option with gpu_num only when the ZUK_GPU_NEW_SYNTAX parameter is "
                         "extend.\n");
    }
}

TEST(FlexibleRun, ValuesFromTheReply)
{
    Tarvo t;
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
    EXPECT_EQ(r.out, testsupport::run("TZ=UTC LC_ALL=C date -d @1700000000 '+%b %e %H:%M'", &status)) << r.err;
    t.peer.push(flexAnswer({flexJob()}, {0, 3, 7, 8}));
    r = t.run("-o submit_time -noheader", "ZUK_DISPLAY_YEAR=y");
    EXPECT_EQ(r.out, testsupport::run("TZ=UTC LC_ALL=C date -d @1700000000 '+%b %e %H:%M:%S %Y'", &status));

    FlexJob run = flexJob();
    run.job.runTime = 3725;
    t.peer.push(flexAnswer({run}, {0, 7, 8, 57}));
    r = t.run("-o run_time -hms -noheader");
    EXPECT_EQ(r.out, "01:02:05\n") << r.err;

    FlexJob pend = flexJob(1234, 1);
    pend.job.totalPendingTime = 700;
    pend.sub.ext = {{1032, "600"}};
    t.peer.push(flexAnswer({pend}, {0, 7, 8, 77, 79}));
    r = t.run("-o \"plimit_remain delimiter=';'\" -noheader");
    EXPECT_EQ(r.out, "-100\n") << r.err;
    t.peer.push(flexAnswer({pend}, {0, 7, 8, 77, 79}));
    r = t.run("-o plimit_remain -hms -noheader");
    EXPECT_EQ(r.out, "-00:01:40\n") << r.err;

    FlexJob exited = flexJob(1234, 32);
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
    EXPECT_EQ(r.out.substr(0, 34), "JOBID    STAT\n1000     RUN\n1001   ");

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
