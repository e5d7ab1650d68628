#include <gtest/gtest.h>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>
#include "zo.h"
#include "lib.eligible.h"
#include "lib.table.h"
#include "task_tables.h"
#include "test_support.h"

using testsupport::ScopedEnv;
using testsupport::TempDir;

namespace {

// What zo_eligible_wrap says of a command, and the requirement it hands out.
std::string verdict(const char *command, int mode)
{
    char *req = nullptr;
    int ok = zo_eligible_wrap(command, &req, "c1", mode);
    std::string s = std::to_string(ok) + (req != nullptr ? std::string(" ") + req : "");
    free(req);
    return s;
}

std::vector<std::string> listed(int (*list)(char ***, int))
{
    char **names = nullptr;
    int n = list(&names, 1);
    std::vector<std::string> v;
    for (int i = 0; i < n; i++)
        v.push_back(names[i]);
    return v;
}

// A configuration directory with zor.conf naming it as ZOR_CONFDIR and
// the given cluster task files, and a home directory holding .zortask.
struct TaskFiles {
    TempDir conf, home;
    TaskFiles(const std::string &cluster, const std::string &perCluster, const std::string &user)
    {
        conf.write("zor.conf", "ZOR_ENABLE_VOQ=N\nZOR_CONFDIR=" + conf.path() +
                                 "\nZOR_SERVERDIR=" + conf.path() + "\n");
        if (!cluster.empty())
            conf.write("zor.task", cluster);
        if (!perCluster.empty())
            conf.write("zor.task.c1", perCluster);
        if (!user.empty())
            home.write(".zortask", user);
    }
};

} // namespace

TEST(TaskLists, FilesLoadInOrderAndTheUserFileOverrides)
{
    testsupport::expectInChild([] {
        TaskFiles f("# cluster tasks\nBegin RemoteTasks\nmake/type==any\n\"sort/mem>10 && swp>2\"\n"
                    "+ cc\nvi\nEnd RemoteTasks\nbegin localtasks\nls\n+ cat\nEND LOCALTASKS\n",
                    "Begin RemoteTasks\n+tar/ut<0.5\nEnd RemoteTasks\n",
                    "Begin RemoteTasks\n-vi\n- make\nEnd RemoteTasks\n"
                    "Begin LocalTasks\n-cat\nEnd LocalTasks\n");
        ScopedEnv env("ZOR_ENVDIR", f.conf.path().c_str());
        ScopedEnv home("HOME", f.home.path().c_str());
        ScopedEnv trs("ZOR_TRS", nullptr);

        struct Case {
            const char *command;
            int mode;
            const char *want;
        } cases[] = {
            {"make", 1, "0"},                    // removed by the user's file
            {"vi", 2, "1"},                      // removed remote task: mode 2 still runs it
            {"/usr/bin/sort", 1, "1 mem>10 && swp>2"},
            {"tar", 1, "1 ut<0.5"},
            {"cc", 1, "1"},
            {"ls", 2, "0"},                      // a local task
            {"cat", 2, "1"},                     // local task removed by the user
            {"unknown", 2, "1"},
            {"unknown", 1, "0"},
            {nullptr, 2, "0"},
        };
        for (const Case &c : cases)
            EXPECT_EQ(verdict(c.command, c.mode), c.want) << (c.command ? c.command : "NULL");
        char *req = zo_resreq("tar");
        ASSERT_NE(req, nullptr);
        EXPECT_STREQ(req, "ut<0.5");
        free(req);
        EXPECT_EQ(zo_resreq("cc"), nullptr);

        // Changed at run time, then written back in the task-file layout.
        EXPECT_EQ(zo_insertltask("vim"), 0);
        EXPECT_EQ(zo_insertltask("ls"), 0);
        EXPECT_EQ(zo_deletertask("cc"), 0);
        zoerrno = 0;
        EXPECT_EQ(zo_deletertask("cc"), -1);
        EXPECT_EQ(zoerrno, ZOE_BAD_ARGS);
        EXPECT_EQ(zo_insertrtask("tar"), 0);   // replaces the requirement
        EXPECT_EQ(verdict("tar", 1), "1");
        EXPECT_EQ(listed(zo_listltask), (std::vector<std::string>{"ls", "vim"}));
        EXPECT_EQ(listed(zo_listrtask),
                  (std::vector<std::string>{"sort/mem>10 && swp>2", "tar"}));

        hTab lrem, rrem;
        h_initTab_(&lrem, 0);
        h_initTab_(&rrem, 0);
        ASSERT_EQ(inserttask_("gone", &rrem), 0);
        std::string out = f.home.file("written.task");
        ASSERT_EQ(writetaskfile_(out.c_str(), &lrem, &rrem, &ltask_table, &rtask_table), 0);
        EXPECT_EQ(testsupport::readFile(out),
                  "Begin LocalTasks\n+ ls\n+ vim\nEnd LocalTasks\n\n"
                  "Begin RemoteTasks\n+ \"sort/mem>10 && swp>2\"\n+ \"tar\"\n- gone\n"
                  "End RemoteTasks\n\n");

        // The written file reads back into the same tables, and a removal
        // of a task it does not hold is recorded when asked.
        hTab local, remote, rrem2;
        h_initTab_(&local, 0);
        h_initTab_(&remote, 0);
        h_initTab_(&rrem2, 0);
        ASSERT_EQ(readtaskfile_(out.c_str(), nullptr, &rrem2, &local, &remote, 1), 0);
        EXPECT_EQ(HTAB_NUM_ELEMENTS(&local), 2);
        ASSERT_NE(h_getEnt_(&remote, "sort"), nullptr);
        EXPECT_STREQ((char *)h_getEnt_(&remote, "sort")->data, "mem>10 && swp>2");
        EXPECT_EQ(h_getEnt_(&remote, "tar")->data, nullptr);
        EXPECT_NE(h_getEnt_(&rrem2, "gone"), nullptr);
        for (hTab *t : {&lrem, &rrem, &local, &remote, &rrem2})
            h_freeTab_(t, HTAB_FREE_DATA);

        // A fresh load starts from the files again.
        ASSERT_EQ(inittasklists_("c1"), 0);
        EXPECT_EQ(verdict("cc", 1), "1");
        EXPECT_EQ(verdict("vim", 2), "1");
    });
}

TEST(TaskLists, SeparatorFromTheEnvironment)
{
    testsupport::expectInChild([] {
        TaskFiles f("Begin RemoteTasks\nmake:type==any\nmv/x\nEnd RemoteTasks\n", "", "");
        ScopedEnv env("ZOR_ENVDIR", f.conf.path().c_str());
        ScopedEnv home("HOME", f.home.path().c_str());
        ScopedEnv trs("ZOR_TRS", ":");
        EXPECT_EQ(verdict("make", 1), "1 type==any");
        EXPECT_EQ(verdict("/usr/bin/make", 1), "0");   // directory parts are kept
        EXPECT_EQ(verdict("mv/x", 1), "1");
        char **names = nullptr;
        ASSERT_EQ(zo_listrtask(&names, 1), 2);
        EXPECT_STREQ(names[0], "make:type==any");
        EXPECT_STREQ(names[1], "mv/x");
    });
}

TEST(TaskLists, BadFilesAndMissingFiles)
{
    TempDir d;
    struct Case {
        const char *text;
        int rc, err;
        const char *kept;   // a task read before the error, or NULL
    } cases[] = {
        {"Begin RemoteTasks\nmake\nEnd RemoteTasks\n", 0, 0, "make"},
        {"make\n", -1, ZOE_BAD_TASKF, nullptr},
        {"Begin Tasks\nmake\nEnd Tasks\n", -1, ZOE_BAD_TASKF, nullptr},
        {"Begin RemoteTasks\nmake\nEnd LocalTasks\n", -1, ZOE_BAD_RESREQ, "make"},
        {"Begin RemoteTasks\nmake\n+\n", -1, ZOE_BAD_RESREQ, "make"},
        {"Begin RemoteTasks\nmake\n\"cc/x\n", -1, ZOE_BAD_RESREQ, "make"},
        {"Begin RemoteTasks\nmake\n", -1, ZOE_BAD_TASKF, "make"},
    };
    for (const Case &c : cases) {
        std::string path = d.write("t.task", c.text);
        hTab local, remote;
        h_initTab_(&local, 0);
        h_initTab_(&remote, 0);
        zoerrno = 0;
        EXPECT_EQ(readtaskfile_(path.c_str(), nullptr, nullptr, &local, &remote, 0), c.rc)
            << c.text;
        EXPECT_EQ(zoerrno, c.err) << c.text;
        if (c.kept != nullptr) {
            EXPECT_NE(h_getEnt_(&remote, c.kept), nullptr) << c.text;
        }
        h_freeTab_(&local, HTAB_FREE_DATA);
        h_freeTab_(&remote, HTAB_FREE_DATA);
    }
    hTab t;
    h_initTab_(&t, 0);
    EXPECT_EQ(readtaskfile_(d.file("none").c_str(), nullptr, nullptr, &t, &t, 0), -1);
    EXPECT_EQ(zoerrno, ZOE_FILE_SYS);
    EXPECT_EQ(writetaskfile_(d.file("no/dir").c_str(), nullptr, nullptr, &t, &t), -1);
    EXPECT_EQ(zoerrno, ZOE_FILE_SYS);
    h_freeTab_(&t, HTAB_FREE_DATA);

    // No readable task file at all.
    testsupport::expectInChild([] {
        TaskFiles f("", "", "");
        ScopedEnv env("ZOR_ENVDIR", f.conf.path().c_str());
        ScopedEnv home("HOME", f.home.path().c_str());
        EXPECT_EQ(inittasklists_("c1"), -1);
        EXPECT_EQ(zoerrno, ZOE_BAD_TASKF);
        EXPECT_EQ(verdict("make", 2), "0");
    });

    // The scratch buffer of the listing grows past its first size.
    char *buf = (char *)malloc(4);
    int size = 4, offset = 0;
    std::string longText(9000, 'x');
    EXPECT_EQ(safeCopyStr(&buf, &size, &offset, "ab"), 2);
    EXPECT_EQ(safeCopyStr(&buf, &size, &offset, longText.c_str()), 9000);
    EXPECT_EQ(safeCopyStr(&buf, &size, &offset, nullptr), 0);
    EXPECT_EQ(offset, 9002);
    EXPECT_EQ(std::string(buf), "ab" + longText);
    free(buf);
}

// A requirement that compares with a text holds double quotes: the task
// is written as the word it was read from, so that it reads back whole.
TEST(TaskLists, QuotesInARequirementSurviveAWrite)
{
    TempDir d;
    std::string in = d.write("in.task", "Begin RemoteTasks\ncc/select[type==\"LINUX\"]\n\"my tool\"\nEnd RemoteTasks\n");
    std::string out = d.file("out.task");
    hTab local, remote;
    h_initTab_(&local, 0);
    h_initTab_(&remote, 0);
    ASSERT_EQ(readtaskfile_(in.c_str(), nullptr, nullptr, &local, &remote, 0), 0);
    ASSERT_EQ(writetaskfile_(out.c_str(), nullptr, nullptr, &local, &remote), 0);
    EXPECT_EQ(testsupport::readFile(out), "Begin LocalTasks\nEnd LocalTasks\n\nBegin RemoteTasks\n"
                                          "+ cc/select[type==\"LINUX\"]\n+ \"my tool\"\nEnd RemoteTasks\n\n");
    h_freeTab_(&remote, HTAB_FREE_DATA);
    h_initTab_(&remote, 0);
    ASSERT_EQ(readtaskfile_(out.c_str(), nullptr, nullptr, &local, &remote, 0), 0);
    ASSERT_NE(h_getEnt_(&remote, "cc"), nullptr);
    EXPECT_STREQ((char *)h_getEnt_(&remote, "cc")->data, "select[type==\"LINUX\"]");
    EXPECT_NE(h_getEnt_(&remote, "my tool"), nullptr);
    h_freeTab_(&local, HTAB_FREE_DATA);
    h_freeTab_(&remote, HTAB_FREE_DATA);
}

namespace {

// A table's entries: each name with its requirement, or none.
using Entries = std::map<std::string, std::optional<std::string>>;

Entries entries(hTab *table)
{
    Entries e;
    hTabIter iter;
    for (hEnt *x = h_firstEnt_(table, &iter); x != nullptr; x = h_nextEnt_(&iter))
        e[x->key] = x->data != nullptr ? std::optional<std::string>((const char *)x->data) : std::nullopt;
    return e;
}

// The tables' entries, one list a table.
std::vector<Entries> all(TaskTables &tables)
{
    std::vector<Entries> v;
    for (hTab &x : tables.t)
        v.push_back(entries(&x));
    return v;
}

} // namespace

// Whatever the tables hold and whatever the separator, the file written of
// them reads back to the same tables, less the entries that no line can
// carry back (an empty local name where the separator is a continuation, a
// comment or white space), which are left out alone. A task of an empty
// name without a requirement is written as its sign and the separator; a
// removal of a task the file also adds comes before the addition.
TEST(TaskLists, AWrittenFileReadsBackToTheSameTables)
{
    struct Case {
        const char *what;
        const char *trs;                      // ZOR_TRS, or unset
        const char *file;                     // read first into the tables, or none
        std::vector<const char *> tasks[4];   // then inserted: local, remote, removals of each
        const char *line;                     // a line the written file holds
        std::vector<const char *> leftOut[4]; // the entries the file cannot carry
    } cases[] = {
        {"an empty local task", nullptr, nullptr, {{"", "vi"}, {"make/type==any"}, {}, {}}, "\n+/\n", {}},
        {"an empty local task with a requirement", nullptr, nullptr, {{"/mem>1"}, {}, {}, {}}, "\n+ /mem>1\n", {}},
        {"an empty remote task", nullptr, nullptr, {{}, {"/", "cc"}, {}, {}}, "\n+ \"\"\n", {}},
        {"an empty remote task with a requirement", nullptr, nullptr, {{}, {"/mem>1"}, {}, {}}, "\n+ \"/mem>1\"\n", {}},
        {"empty removals", nullptr, nullptr, {{"ls"}, {"cc"}, {"/", "cat"}, {"", "gone/x"}},
         "Begin LocalTasks\n+ ls\n-/\n- cat\nEnd LocalTasks\n\nBegin RemoteTasks\n+ \"cc\"\n-/\n- gone/x\n", {}},
        {"a file of /, vi, zsh and a remote task", nullptr,
         "Begin LocalTasks\n/\nvi\n+ zsh\nEnd LocalTasks\nBegin RemoteTasks\nmake/type==any\nEnd RemoteTasks\n",
         {{}, {}, {}, {}}, "Begin LocalTasks\n+/\n+ vi\n+ zsh\nEnd LocalTasks\n", {}},
        {"empty names with another separator", ":", nullptr, {{":", "vi"}, {"", "mv/x"}, {}, {}}, "\n+:\n", {}},
        {"empty removals with another separator", ":", nullptr, {{"ls"}, {}, {""}, {":"}},
         "\n-:\nEnd LocalTasks\n\nBegin RemoteTasks\n-:\n", {}},
        // The separators the reader gives a meaning of its own, each with an
        // empty local task, empty removals and an empty remote task with a
        // requirement.
        {"a continuation for separator", "\\", nullptr, {{"", "vi", "zsh"}, {"cc", "\\type==any"}, {"", "cat"}, {"", "gone"}},
         "Begin LocalTasks\n+ vi\n+ zsh\n- cat\nEnd LocalTasks\n\nBegin RemoteTasks\n- \"\"\n+ \"\\type==any\"\n"
         "+ \"cc\"\n- gone\n",
         {{""}, {}, {""}, {}}},
        {"a comment for separator", "#", nullptr, {{"", "vi"}, {"cc", "#type==any"}, {"", "cat"}, {"", "gone"}},
         "Begin LocalTasks\n+ vi\n- cat\nEnd LocalTasks\n\nBegin RemoteTasks\n- \"\"\n+ \"#type==any\"\n+ \"cc\"\n",
         {{""}, {}, {""}, {}}},
        {"a quote for separator", "\"", nullptr, {{"", "vi"}, {"cc", "\"type==any"}, {"", "cat"}, {"", "gone"}},
         "Begin LocalTasks\n-\"\n+\"\n+ vi\n- cat\nEnd LocalTasks\n\nBegin RemoteTasks\n-\"\n+\"type==any\n+ \"cc\"\n- gone\n", {}},
        {"a blank for separator", " ", nullptr, {{"", "vi"}, {"cc", " type==any"}, {"", "cat"}, {"", "gone"}},
         "Begin LocalTasks\n+ vi\n- cat\nEnd LocalTasks\n\nBegin RemoteTasks\n- \"\"\n+ \"cc\"\n- gone\n",
         {{""}, {" type==any"}, {""}, {}}},
        {"a tab for separator", "\t", nullptr, {{"", "vi"}, {"cc", "\ttype==any"}, {"", "cat"}, {"", "gone"}},
         "Begin LocalTasks\n+ vi\n- cat\nEnd LocalTasks\n\nBegin RemoteTasks\n- \"\"\n+ \"cc\"\n- gone\n",
         {{""}, {"\ttype==any"}, {""}, {}}},
        {"a name both a task and a removal", nullptr,
         "Begin LocalTasks\n- vi\n+ vi\n+ zsh\nEnd LocalTasks\nBegin RemoteTasks\n- cc\n+ cc/type==any\n- gone\n"
         "End RemoteTasks\n",
         {{}, {}, {}, {}},
         "Begin LocalTasks\n- vi\n+ vi\n+ zsh\nEnd LocalTasks\n\nBegin RemoteTasks\n- cc\n+ \"cc/type==any\"\n- gone\n", {}},
    };
    TempDir d;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ScopedEnv trs("ZOR_TRS", c.trs);
        TaskTables once;
        if (c.file != nullptr) {
            ASSERT_EQ(once.read(d.write("in.task", c.file)), 0);
        }
        for (int i = 0; i < 4; i++)
            for (const char *task : c.tasks[i])
                ASSERT_EQ(inserttask_(task, &once.t[i]), 0);
        std::string out = d.file("out.task");
        ASSERT_EQ(once.write(out), 0);
        EXPECT_NE(testsupport::readFile(out).find(c.line), std::string::npos) << testsupport::readFile(out);
        for (int i = 0; i < 4; i++)
            for (const char *task : c.leftOut[i])
                ASSERT_EQ(deletetask_(task, &once.t[i]), 0) << task;
        TaskTables back;
        EXPECT_EQ(back.read(out), 0) << testsupport::readFile(out);
        EXPECT_EQ(all(back), all(once)) << testsupport::readFile(out);
    }

    // The line of an empty name keeps every other task of the file.
    TaskTables read;
    ASSERT_EQ(read.read(d.write("in.task", "Begin LocalTasks\n/\nvi\n+ zsh\n+/\nEnd LocalTasks\n"
                                           "Begin RemoteTasks\nmake/type==any\nEnd RemoteTasks\n")),
              0);
    EXPECT_EQ(all(read), (std::vector<Entries>{{{"", std::nullopt}, {"vi", std::nullopt}, {"zsh", std::nullopt}},
                                                {{"make", "type==any"}},
                                                {},
                                                {}}));
}
