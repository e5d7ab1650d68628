#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "lib.table.h"
#include "test_support.h"
#include "zuk.mervot.h"
#include "zuk.subparams.h"
#include "zuk.subuser.h"

extern char **environ;

using testsupport::TempDir;

namespace {

// Builds the job file with the given entries as the whole process
// environment; the text before the NUL and the bytes after it.
struct JobFile {
    lenData jf = {0, nullptr};
    int rc = -1;
    std::string text, tail, host;   // host: the local name as seen with env
    JobFile(submit &sub, std::vector<std::string> env)
    {
        std::vector<char *> entries;
        for (std::string &e : env)
            entries.push_back(e.data());
        entries.push_back(nullptr);
        char **saved = environ;
        environ = entries.data();
        rc = createJobInfoFile(&sub, &jf);
        const char *me = zo_getmyhostname2();
        host = me != nullptr ? me : "";
        environ = saved;
        if (rc == 0) {
            text = jf.data;
            tail.assign(jf.data + text.size() + 1, (size_t)jf.len - text.size() - 1);
        }
    }
    ~JobFile() { free(jf.data); }
    JobFile(const JobFile &) = delete;
    JobFile &operator=(const JobFile &) = delete;
};

bool has(const std::string &text, const std::string &piece)
{
    return text.find(piece) != std::string::npos;
}

}  // namespace

TEST(JobFile, ScriptRunsUnderShell)
{
    TempDir dir;
    submit sub = {};
    std::string cmd = "printf '%s' \"$F\" > " + dir.file("f.out") + "; (exit 5)";
    sub.command = cmd.data();
    ed = {0, nullptr};
    JobFile f(sub, {"FOO=x", "HOME=/h", "ZUK_SUB_X=1", "TERM=t", "ZOR_ENCODED_TGT_DATA=AB",
                    "F=it's $(touch " + dir.file("z") + ")"});
    ASSERT_EQ(f.rc, 0);
    const std::string &t = f.text;
    EXPECT_EQ(t.rfind("#! /bin/sh\n\nZOR_VERSION='34'; export ZOR_VERSION\n", 0), 0u) << t;
    EXPECT_TRUE(has(t, "FOO='x'; export FOO\n"));
    // The command and F's value hold the temporary folder, whose name may
    // hold any of these letters: a skipped entry is looked for as the line
    // it would have been, its name opening a line or its value quoted.
    for (const char *gone : {"HOME", "ZUK_SUB_X", "TERM", "ZOR_ENCODED_TGT_DATA"})
        EXPECT_FALSE(has(t, std::string("\n") + gone + "=")) << gone << "\n" << t;
    EXPECT_FALSE(has(t, "='AB'")) << t;
    EXPECT_TRUE(has(t, "# ZUKELTO: User input\n" + cmd + "\nExitStat=$?\nwait\n# ZUKELTO: End user input\ntrue\n"
                       "exit `expr $? \"|\" $ExitStat`\n"));
    EXPECT_EQ(t.substr(t.size() - 19), "# ZUKELTO: edata\n0\n");
    EXPECT_EQ(f.jf.len, (int)t.size() + 1);
    EXPECT_EQ(f.jf.data[f.jf.len - 1], '\0');

    std::string script = dir.file("job");
    FILE *fp = fopen(script.c_str(), "wb");
    ASSERT_NE(fp, nullptr);
    fwrite(f.jf.data, 1, (size_t)f.jf.len, fp);
    fclose(fp);
    int status = 0;
    testsupport::run("cd " + dir.path() + " && sh " + script, &status);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 5);
    EXPECT_EQ(testsupport::readFile(dir.file("f.out")), "it's $(touch " + dir.file("z") + ")");
    struct stat st;
    EXPECT_NE(stat(dir.file("z").c_str(), &st), 0);
}

TEST(JobFile, EnvironmentEntries)
{
    submit sub = {};
    char cmd[] = "true";
    sub.command = cmd;
    ed = {0, nullptr};
    JobFile f(sub, {"DISPLAY=:0.0", "NOEQ", "A-B=1", "1X=2", "ZUK_CONTAINER_IMAGE=img:1", "TERMCAP=tc", "PWD=/p",
                    "USER=u", "ZUK_SUB_QUEUE=q", "KEEP=a=b"});
    ASSERT_EQ(f.rc, 0);
    EXPECT_TRUE(has(f.text, "DISPLAY='" + f.host + ":0.0'; export DISPLAY\n")) << f.text;
    EXPECT_FALSE(f.host.empty());
    EXPECT_TRUE(has(f.text, "NOEQ=''; export NOEQ\n"));
    EXPECT_TRUE(has(f.text, "KEEP='a=b'; export KEEP\n"));
    for (const char *gone : {"A-B", "1X", "TERMCAP", "PWD", "USER", "ZUK_SUB_QUEUE"})
        EXPECT_FALSE(has(f.text, std::string("\n") + gone)) << gone;
    EXPECT_TRUE(has(f.text, "ZUK_CONTAINER_IMAGE='img:1'; export ZUK_CONTAINER_IMAGE\n"));
    EXPECT_STREQ(get_pairFromSubmit_ext(sub.submitExt, 1083), "img:1");
    freeSubmitExt(&sub.submitExt);

    // An interactive job keeps its terminal; a remote display stays.
    sub.options = SUB_INTERACTIVE;
    JobFile g(sub, {"TERM=xterm", "TERMCAP=tc", "DISPLAY=remote:0"});
    ASSERT_EQ(g.rc, 0);
    EXPECT_TRUE(has(g.text, "TERM='xterm'; export TERM\n"));
    EXPECT_TRUE(has(g.text, "TERMCAP='tc'; export TERMCAP\n"));
    EXPECT_TRUE(has(g.text, "DISPLAY='remote:0'; export DISPLAY\n"));
}

TEST(JobFile, SelectedVariablesFromTheTable)
{
    submit sub = {};
    char cmd[] = "true", envItems[] = "X";
    sub.command = cmd;
    sub.subEnvVars = envItems;
    ed = {0, nullptr};
    h_initTab_(&processEnvVarTable, 8);
    int isNew = 0;
    h_addEnt_(&processEnvVarTable, "SEL", &isNew)->data = strdup("v");
    h_addEnt_(&processEnvVarTable, "BARE", &isNew)->data = nullptr;
    h_addEnt_(&processEnvVarTable, "HOME", &isNew)->data = strdup("/h");
    JobFile f(sub, {"OUTSIDE=1"});
    h_freeTab_(&processEnvVarTable, HTAB_FREE_DATA);
    ASSERT_EQ(f.rc, 0);
    EXPECT_TRUE(has(f.text, "SEL='v'; export SEL\n"));
    EXPECT_TRUE(has(f.text, "BARE=''; export BARE\n"));
    EXPECT_FALSE(has(f.text, "OUTSIDE"));
    EXPECT_FALSE(has(f.text, "HOME"));
}

TEST(JobFile, AccountMapEditedCommandAndData)
{
    submit sub = {};
    char cmd[] = "original";
    sub.command = cmd;
    add_pair2submit_ext(&sub.submitExt, 1077, "edited cmd");
    useracctmap = strdup("hostA u'1 ");
    static char block[] = {'e', '\0', 'd', '\n'};
    ed = {4, block};
    JobFile f(sub, {});
    ASSERT_EQ(f.rc, 0);
    EXPECT_TRUE(has(f.text, "#! /bin/sh\n\nZUK_ACCT_MAP='hostA u'\\''1 '; export ZUK_ACCT_MAP\nZOR_VERSION="));
    EXPECT_TRUE(has(f.text, "# ZUKELTO: User input\nedited cmd\n"));
    EXPECT_FALSE(has(f.text, "original"));
    EXPECT_EQ(get_pairFromSubmit_ext(sub.submitExt, 1077), nullptr);
    EXPECT_EQ(useracctmap, nullptr);
    EXPECT_EQ(f.text.substr(f.text.size() - 19), "# ZUKELTO: edata\n4\n");
    EXPECT_EQ(f.tail, std::string(block, 4));
    EXPECT_EQ(f.jf.len, (int)f.text.size() + 1 + 4);

    // The map was consumed: the next file has no map line.
    JobFile g(sub, {});
    ASSERT_EQ(g.rc, 0);
    EXPECT_FALSE(has(g.text, "ZUK_ACCT_MAP"));
    EXPECT_TRUE(has(g.text, "User input\noriginal\n"));
    ed = {0, nullptr};
    freeSubmitExt(&sub.submitExt);
}
