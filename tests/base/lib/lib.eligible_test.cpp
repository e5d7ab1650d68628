#include <gtest/gtest.h>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>
#include <map>
#include <optional>
#include <set>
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

using Req = std::optional<std::string>;

// An entry as a table holds it; a NULL requirement is none.
struct Entry {
    const char *name;
    const char *req = nullptr;
    Req requirement() const { return req != nullptr ? Req(req) : std::nullopt; }
};

// The tables' entries, one list a table.
std::vector<TaskEntries> all(TaskTables &tables)
{
    std::vector<TaskEntries> v;
    for (hTab &x : tables.t)
        v.push_back(entriesOf(&x));
    return v;
}

// A file in memory, named by a path the readers open: the oracle below
// reads thousands of one-line files, which a disk would have to store.
struct MemFile {
    int fd = memfd_create("task", 0);
    std::string path = "/proc/self/fd/" + std::to_string(fd);
    ~MemFile() { close(fd); }
    MemFile() = default;
    MemFile(const MemFile &) = delete;
    MemFile &operator=(const MemFile &) = delete;
    void write(const std::string &text) const
    {
        ASSERT_EQ(ftruncate(fd, 0), 0);
        ASSERT_EQ(pwrite(fd, text.data(), text.size(), 0), (ssize_t)text.size());
    }
};

// Whether the one line, alone in the table's section, reads back to the
// entry: the file reads without an error and the table holds it.
bool carries(const MemFile &f, int table, const std::string &line, const std::string &name, const Req &req)
{
    const char *section = remoteTable(table) ? "RemoteTasks" : "LocalTasks";
    f.write(std::string("Begin ") + section + "\n" + line + "\nEnd " + section + "\n");
    TaskTables one;
    if (one.read(f.path) != 0)
        return false;
    TaskEntries got = entriesOf(&one.t[table]);
    auto it = got.find(name);
    return it != got.end() && it->second == req;
}

// The first of the lines "<s> <t>", "<s><t>", "<s> \"<t>\"", "<s>\"<t>\"",
// "\"<s><t>\"" and "\"<s> <t>\"" that carries the entry back (<s> the
// table's sign, <t> the name with the separator and requirement, and for
// an entry without a requirement also the name and the separator alone),
// or none.
std::optional<std::string> aCarryingLine(const MemFile &f, int table, char sep, const std::string &name,
                                         const Req &req)
{
    std::string s(1, signOf(table)), t = req ? name + sep + *req : name;
    std::vector<std::string> texts = {t};
    if (!req)
        texts.push_back(name + sep);
    for (const std::string &x : texts)
        for (const std::string &line : {s + " " + x, s + x, s + " \"" + x + "\"", s + "\"" + x + "\"",
                                        "\"" + s + x + "\"", "\"" + s + " " + x + "\""})
            if (carries(f, table, line, name, req))
                return line;
    return std::nullopt;
}

// What a write of the tables gave: the file and the writer's warnings.
struct Written {
    std::string file;
    std::multiset<std::string> warned;
};

// Writes the tables, reads the file back and checks what every entry
// became: each reads back as itself, from one line of its own, or is left
// out, named in a warning of its own, where no line carries it.
void writeAndReadBack(TaskTables &once, char sep, TaskTables &back, Written *w)
{
    MemFile out, oneLine;
    testsupport::LogCapture log;
    ASSERT_EQ(once.write(out.path), 0);
    w->warned = writerWarnings(log.text());
    w->file = testsupport::readFile(out.path);
    const std::string &file = w->file;
    ASSERT_EQ(back.read(out.path), 0) << file;
    std::multiset<std::string> missing;
    size_t entriesBack = 0;
    for (int i = 0; i < 4; i++) {
        TaskEntries written = entriesOf(&once.t[i]), read = entriesOf(&back.t[i]);
        entriesBack += read.size();
        for (const auto &[name, req] : read) {
            auto it = written.find(name);
            EXPECT_TRUE(it != written.end() && it->second == req) << "table " << i << " <" << name << ">\n" << file;
        }
        for (const auto &[name, req] : written)
            if (read.count(name) == 0) {
                missing.insert(leftOutWarning(i, name, req));
                std::optional<std::string> line = aCarryingLine(oneLine, i, sep, name, req);
                EXPECT_FALSE(line) << "table " << i << " <" << name << "> is left out, but " << *line
                                   << " carries it\n"
                                   << file;
            }
    }
    EXPECT_EQ(w->warned, missing) << file;
    // One line an entry, besides the two sections' four and their two
    // blank lines.
    EXPECT_EQ((size_t)std::count(file.begin(), file.end(), '\n'), entriesBack + 6) << file;
}

} // namespace

// Whatever the tables hold and whatever the separator, the file written of
// them reads back to the same tables, less the entries that no line can
// carry back, each named in a warning: a name holding the separator (the
// reader's name ends at the first), and under a separator the reader gives
// a meaning of its own (a continuation, a comment, white space), an empty
// local name. A task of an empty name without a requirement is written as
// its sign and the separator; a removal of a task the file also adds comes
// before the addition; a remote text that begins with white space keeps
// it inside the quotes, after the sign.
TEST(TaskLists, AWrittenFileReadsBackToTheSameTables)
{
    struct Case {
        const char *what;
        const char *trs;                      // ZOR_TRS, or unset
        const char *file;                     // read first into the tables, or none
        std::vector<const char *> tasks[4];   // then inserted: local, remote, removals of each
        std::vector<Entry> added[4];          // and added as they stand
        const char *line;                     // a line the written file holds
        std::vector<Entry> leftOut[4];        // the entries the file cannot carry
    } cases[] = {
        {"an empty local task", nullptr, nullptr, {{"", "vi"}, {"make/type==any"}, {}, {}}, {}, "\n+/\n", {}},
        {"an empty local task with a requirement", nullptr, nullptr, {{"/mem>1"}, {}, {}, {}}, {}, "\n+ /mem>1\n", {}},
        {"an empty remote task", nullptr, nullptr, {{}, {"/", "cc"}, {}, {}}, {}, "\n+ \"\"\n", {}},
        {"an empty remote task with a requirement", nullptr, nullptr, {{}, {"/mem>1"}, {}, {}}, {},
         "\n+ \"/mem>1\"\n", {}},
        {"empty removals", nullptr, nullptr, {{"ls"}, {"cc"}, {"/", "cat"}, {"", "gone/x"}}, {},
         "Begin LocalTasks\n+ ls\n-/\n- cat\nEnd LocalTasks\n\nBegin RemoteTasks\n+ \"cc\"\n-/\n- gone/x\n", {}},
        {"a file of /, vi, zsh and a remote task", nullptr,
         "Begin LocalTasks\n/\nvi\n+ zsh\nEnd LocalTasks\nBegin RemoteTasks\nmake/type==any\nEnd RemoteTasks\n",
         {{}, {}, {}, {}}, {}, "Begin LocalTasks\n+/\n+ vi\n+ zsh\nEnd LocalTasks\n", {}},
        {"empty names with another separator", ":", nullptr, {{":", "vi"}, {"", "mv/x"}, {}, {}}, {}, "\n+:\n", {}},
        {"empty removals with another separator", ":", nullptr, {{"ls"}, {}, {""}, {":"}}, {},
         "\n-:\nEnd LocalTasks\n\nBegin RemoteTasks\n-:\n", {}},
        // The separators the reader gives a meaning of its own, each with an
        // empty local task, empty removals and an empty remote task with a
        // requirement.
        {"a continuation for separator", "\\", nullptr,
         {{"", "vi", "zsh"}, {"cc", "\\type==any"}, {"", "cat"}, {"", "gone"}}, {},
         "Begin LocalTasks\n+ vi\n+ zsh\n- cat\nEnd LocalTasks\n\nBegin RemoteTasks\n- \"\"\n+ \"\\type==any\"\n"
         "+ \"cc\"\n- gone\n",
         {{{""}}, {}, {{""}}, {}}},
        {"a comment for separator", "#", nullptr, {{"", "vi"}, {"cc", "#type==any"}, {"", "cat"}, {"", "gone"}}, {},
         "Begin LocalTasks\n+ vi\n- cat\nEnd LocalTasks\n\nBegin RemoteTasks\n- \"\"\n+ \"#type==any\"\n+ \"cc\"\n",
         {{{""}}, {}, {{""}}, {}}},
        {"a quote for separator", "\"", nullptr, {{"", "vi"}, {"cc", "\"type==any"}, {"", "cat"}, {"", "gone"}}, {},
         "Begin LocalTasks\n-\"\n+\"\n+ vi\n- cat\nEnd LocalTasks\n\nBegin RemoteTasks\n-\"\n+\"type==any\n+ \"cc\"\n"
         "- gone\n",
         {}},
        {"a blank for separator", " ", nullptr, {{"", "vi"}, {"cc", " type==any"}, {"", "cat"}, {"", "gone"}}, {},
         "Begin LocalTasks\n+ vi\n- cat\nEnd LocalTasks\n\nBegin RemoteTasks\n- \"\"\n\"+ type==any\"\n+ \"cc\"\n"
         "- gone\n",
         {{{""}}, {}, {{""}}, {}}},
        {"a removal of an empty name with a requirement, a blank for separator", " ", nullptr, {}, {{}, {}, {}, {{"", "type==any"}}},
         "Begin RemoteTasks\n\"- type==any\"\nEnd RemoteTasks\n", {}},
        {"a tab for separator", "\t", nullptr, {{"", "vi"}, {"cc", "\ttype==any"}, {"", "cat"}, {"", "gone"}}, {},
         "Begin LocalTasks\n+ vi\n- cat\nEnd LocalTasks\n\nBegin RemoteTasks\n- \"\"\n+ \"cc\"\n- gone\n",
         {{{""}}, {{"", "type==any"}}, {{""}}, {}}},
        {"a name both a task and a removal", nullptr,
         "Begin LocalTasks\n- vi\n+ vi\n+ zsh\nEnd LocalTasks\nBegin RemoteTasks\n- cc\n+ cc/type==any\n- gone\n"
         "End RemoteTasks\n",
         {{}, {}, {}, {}}, {},
         "Begin LocalTasks\n- vi\n+ vi\n+ zsh\nEnd LocalTasks\n\nBegin RemoteTasks\n- cc\n+ \"cc/type==any\"\n- gone\n", {}},
        // Names holding the separator, made under another one or added as
        // they stand: each is left out alone, and the entry its text splits
        // into is written only where the table holds it.
        {"names holding the separator", nullptr, nullptr, {},
         {{{"vi"}, {"vi/"}}, {{"make", "x"}, {"make/x"}, {"cc/"}}, {{"gone/"}}, {{"a/b", "c"}}},
         "Begin LocalTasks\n+ vi\nEnd LocalTasks\n\nBegin RemoteTasks\n+ \"make/x\"\nEnd RemoteTasks\n",
         {{{"vi/"}}, {{"make/x"}, {"cc/"}}, {{"gone/"}}, {{"a/b", "c"}}}},
        {"two entries of one text", nullptr, nullptr, {}, {{{"a/b", "c"}, {"a", "b/c"}}, {}, {}, {}},
         "Begin LocalTasks\n+ a/b/c\nEnd LocalTasks\n", {{{"a/b", "c"}}, {}, {}, {}}},
        {"a name holding the default separator under another", ":", nullptr, {}, {{{"vi/"}, {"vi:"}}, {}, {}, {}},
         "Begin LocalTasks\n+ vi/\nEnd LocalTasks\n", {{{"vi:"}}, {}, {}, {}}},
        // A remote value in quotes loses its leading white space; after the
        // sign inside the quotes it keeps it.
        {"remote texts that begin with a blank", nullptr, nullptr, {},
         {{{" vi"}}, {{" vi"}, {" cc", "x"}}, {}, {{" gone"}}},
         "Begin RemoteTasks\n\"+ cc/x\"\n\"+ vi\"\n\"- gone\"\nEnd RemoteTasks\n", {{{" vi"}}, {}, {}, {}}},
    };
    TempDir d;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ScopedEnv trs("ZOR_TRS", c.trs);
        TaskTables once;
        if (c.file != nullptr) {
            ASSERT_EQ(once.read(d.write("in.task", c.file)), 0);
        }
        for (int i = 0; i < 4; i++) {
            for (const char *task : c.tasks[i])
                ASSERT_EQ(inserttask_(task, &once.t[i]), 0);
            for (const Entry &e : c.added[i])
                addEntry(&once.t[i], e.name, e.requirement());
        }
        TaskTables back;
        Written w;
        writeAndReadBack(once, c.trs != nullptr ? c.trs[0] : '/', back, &w);
        const std::string &file = w.file;
        EXPECT_NE(file.find(c.line), std::string::npos) << file;
        std::vector<TaskEntries> want = all(once);
        std::multiset<std::string> warnings;
        for (int i = 0; i < 4; i++)
            for (const Entry &e : c.leftOut[i]) {
                EXPECT_EQ(want[i].erase(e.name), 1u) << e.name;
                warnings.insert(leftOutWarning(i, e.name, e.requirement()));
            }
        EXPECT_EQ(all(back), want) << file;
        EXPECT_EQ(w.warned, warnings);
    }

    // Removals beside no table of tasks are written once.
    TaskTables removals;
    ASSERT_EQ(inserttask_("gone", &removals.t[2]), 0);
    std::string path = d.file("removals.task");
    ASSERT_EQ(writetaskfile_(path.c_str(), &removals.t[2], nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(testsupport::readFile(path),
              "Begin LocalTasks\n- gone\nEnd LocalTasks\n\nBegin RemoteTasks\nEnd RemoteTasks\n\n");

    // The line of an empty name keeps every other task of the file.
    TaskTables read;
    ASSERT_EQ(read.read(d.write("in.task", "Begin LocalTasks\n/\nvi\n+ zsh\n+/\nEnd LocalTasks\n"
                                           "Begin RemoteTasks\nmake/type==any\nEnd RemoteTasks\n")),
              0);
    EXPECT_EQ(all(read), (std::vector<TaskEntries>{{{"", std::nullopt}, {"vi", std::nullopt}, {"zsh", std::nullopt}},
                                                    {{"make", "type==any"}},
                                                    {},
                                                    {}}));
}

namespace {

// A generator of its own, so that every machine draws the same tables.
struct Draw {
    uint64_t state;
    unsigned below(size_t n)
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return (unsigned)(state % n);
    }
};

} // namespace

// Random tables under the separator unset and under every byte but the
// line feed, of names and requirements made of letters, white space,
// quotes, '#', '\', the signs and the separator, empty names among them,
// and removals that name tasks of their own section: every entry reads
// back as itself, or is left out, with its warning, where no line carries
// it.
TEST(TaskLists, RandomTablesUnderEverySeparator)
{
    Draw draw{0x2545f4914f6cdd1dull};
    for (int sep = 0; sep < 256; sep++) {
        if (sep == '\n')
            continue;
        char trs[2] = {(char)sep, '\0'};
        ScopedEnv env("ZOR_TRS", sep == 0 ? nullptr : trs);
        char s = sep == 0 ? '/' : (char)sep;
        const std::string alphabet = std::string("ab \t\"#\\+-") + s;
        auto text = [&](size_t most) {
            std::string t;
            for (unsigned n = draw.below(most + 1); n > 0; n--)
                t += alphabet[draw.below(alphabet.size())];
            return t;
        };
        for (int round = 0; round < 12; round++) {
            SCOPED_TRACE("separator " + std::to_string(sep) + ", round " + std::to_string(round));
            TaskTables once;
            for (int i = 0; i < 4; i++)
                for (unsigned n = draw.below(5); n > 0; n--) {
                    std::string name = text(3);
                    TaskEntries tasks = i >= 2 ? entriesOf(&once.t[i - 2]) : TaskEntries{};
                    if (!tasks.empty() && draw.below(2) == 0) {
                        auto it = tasks.begin();
                        std::advance(it, draw.below(tasks.size()));
                        name = it->first;
                    }
                    std::string req = text(3);
                    addEntry(&once.t[i], name, !req.empty() ? Req(req) : std::nullopt);
                }
            TaskTables back;
            Written w;
            writeAndReadBack(once, s, back, &w);
            if (HasFailure())
                return;
        }
    }
}
