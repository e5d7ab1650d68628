// The column table: the checks made on a table at start-up with their one
// message each, and the 115 rows of the job fields with the reply fields
// each one asks for, with and without the older-limit switch.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "doubles/doubles.h"
#include "lib.table.h"
#include "tarvo.h"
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

}  // namespace
