// The submission hooks with real shell scripts as the site programs in a
// temporary server directory: parameter file, verdict, modify files, method
// lists, the post-submission check and the job switch.
#include <gtest/gtest.h>
#include <dirent.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "lib.initenv.h"
#include "lib.param.h"
#include "test_support.h"
#include "zo.h"
#include "zuk.h"
#include "zuk.mervot.h"

using testsupport::expectInChild;
using testsupport::LogCapture;
using testsupport::readFile;
using testsupport::run;
using testsupport::shellQuote;
using testsupport::TempDir;

namespace {

struct submit blankRecord()
{
    struct submit r;
    memset(&r, 0, sizeof(r));
    for (int i = 0; i < ZUK_RLIM_NLIMITS; i++) {
        r.rLimits[i] = -1;
        r.rLimits64[i] = -1;
    }
    return r;
}

// A server directory and a temporary directory for one test, set as the
// library's; the site program gaskol is a shell script. What the site
// programs write for the test to read goes to out, beside tmp, whose
// entries are the library's alone.
struct HookSite {
    TempDir server;
    TempDir tmp;
    TempDir out;
    HookSite()
    {
        genParams_[GP_ZOR_SERVERDIR].paramValue = strdup(server.path().c_str());
        zukParams[ZP_ZOR_SERVERDIR].paramValue = strdup(server.path().c_str());
        zoTmpDir_ = strdup(tmp.path().c_str());
    }
    void gaskol(const std::string &body) const
    {
        std::string path = server.write("gaskol", "#!/bin/sh\n" + body);
        chmod(path.c_str(), 0755);
    }
    std::vector<std::string> leftovers() const
    {
        std::vector<std::string> names;
        if (DIR *d = opendir(tmp.path().c_str())) {
            while (struct dirent *e = readdir(d))
                if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
                    names.push_back(e->d_name);
            closedir(d);
        }
        return names;
    }
};

std::string outputText(const struct lenData &out)
{
    return out.data != NULL ? std::string(out.data, (size_t)out.len) : std::string();
}

TEST(MervotParmFile, JobNameQuotedAndReadBackByTheShell)
{
    expectInChild([] {
        HookSite site;
        std::string copy = site.out.file("parm.copy");
        setenv("OUT", copy.c_str(), 1);
        site.gaskol("cp \"$ZUK_SUB_PARM_FILE\" \"$OUT\"\n"
                    "stat -c %a \"$ZUK_SUB_PARM_FILE\" \"$(dirname \"$ZUK_SUB_PARM_FILE\")\" > \"$OUT.modes\"\n"
                    "printf hello\n");
        umask(077);
        struct submit rec = blankRecord();
        rec.options = SUB_JOB_NAME;
        rec.jobName = (char *)"a\"b\"c";
        struct lenData out = {0, NULL};
        ASSERT_EQ(runBatchMervot(&out, &rec, MERVOT_MODE_SUBMIT), 0);
        EXPECT_EQ(out.len, 5);
        EXPECT_EQ(outputText(out), "hello");
        free(out.data);
        std::string parm = readFile(copy);
        EXPECT_NE(parm.find("ZUK_SUB_JOB_NAME=\"a\\\"b\\\"c\"\n"), std::string::npos) << parm;
        EXPECT_EQ(run("sh -c '. " + shellQuote(copy) + "; printf %s \"$ZUK_SUB_JOB_NAME\"'"), "a\"b\"c");
        EXPECT_EQ(readFile(copy + ".modes"), "644\n700\n");
        EXPECT_TRUE(site.leftovers().empty());
    });
}

TEST(MervotParmFile, RowsOfOptionWordsLimitsAndSwitch)
{
    expectInChild([] {
        HookSite site;
        std::string copy = site.out.file("parm2.copy");
        setenv("OUT", copy.c_str(), 1);
        site.gaskol("cp \"$ZUK_SUB_PARM_FILE\" \"$OUT\"\n");
        zukParams[ZP_ZUK_MERVOT_SINGLE_QUOTE].paramValue = strdup("Y");
        struct submit rec = blankRecord();
        rec.options = SUB_RERUNNABLE | SUB_PROJECT_NAME | SUB_JOB_NAME;
        rec.delOptions = SUB_QUEUE;
        rec.options3 = SUB3_NOT_RERUNNABLE;
        rec.projectName = (char *)"p1";
        rec.jobName = (char *)"j";
        rec.numProcessors = 4;
        rec.rLimits[ZUK_RLIM_RSS] = 1000;
        add_pair2submit_ext(&rec.submitExt, SUBMIT_EXT_HARD_MEMLIMIT, "Y");
        rec.options4 = SUB4_GPU_REQ;
        setbit4options5(&rec.submitExt, 0x8);
        add_pair2submit_ext(&rec.submitExt, 1049, "y");
        setbit4options5(&rec.submitExt, 0x8000000);   // core isolation reset
        struct lenData out = {0, NULL};
        ASSERT_EQ(runBatchMervot(&out, &rec, MERVOT_MODE_SUBMIT), 0);
        std::string parm = readFile(copy);
        for (const char *line : {"ZUK_SUB_JOB_NAME=\"j\"\n", "ZUK_SUB_QUEUE=SUB_RESET\n",
                                 "ZUK_SUB_RERUNNABLE=Y\nZUK_SUB_RERUNNABLE=N\n", "ZUK_SUB_PROJECT_NAME='p1'\n",
                                 "ZUK_SUB_RLIMIT_RSS=1000!\n", "ZUK_SUB_NUM_PROCESSORS=4\n", "ZUK_SUB_NUM_TASKS=4\n",
                                 "ZUK_SUB5_KIB=Y\n", "ZUK_SUB5_CORE_ISOLATION=SUB_RESET\n",
                                 "ZUK_SUB4_GPU_REQ=\"num=1:mode=shared:mps=no:j_exclusive=no\"\n"})
            EXPECT_NE(parm.find(line), std::string::npos) << line << "\n" << parm;
        EXPECT_EQ(parm.find("MAX_NUM_PROCESSORS"), std::string::npos);
        EXPECT_EQ(parm.find("ZUK_SWITCH"), std::string::npos);
        freeSubmitExt(&rec.submitExt);

        // A switch record: queue, switch mark and job, no limits.
        struct submit sw = blankRecord();
        sw.queue = (char *)"q2";
        add_pair2submit_ext(&sw.submitExt, SUBMIT_EXT_JOBIDS, "123[1-4]");
        ASSERT_EQ(runBatchMervot(&out, &sw, MERVOT_MODE_SWITCH), 0);
        EXPECT_EQ(readFile(copy), "ZUK_SWITCH_QUEUE=\"q2\"\nZUK_SWITCH=Y\nZUK_SWITCH_JOB=\"123[1-4]\"\n");
        freeSubmitExt(&sw.submitExt);
    });
}

TEST(MervotParmFile, RefusalAndMissingProgram)
{
    expectInChild([] {
        HookSite site;
        struct submit rec = blankRecord();
        struct lenData out = {0, NULL};
        // No program: nothing written, nothing run.
        EXPECT_EQ(runBatchMervot(&out, &rec, MERVOT_MODE_SUBMIT), 0);
        EXPECT_TRUE(site.leftovers().empty());

        site.gaskol("echo 'ZUK_SUB_QUEUE=\"q9\"' > \"$ZUK_SUB_MODIFY_FILE\"\n"
                    "echo 'X=1' > \"$ZUK_SUB_MODIFY_ENVFILE\"\nexit 97\n");
        makeCleanToRunMervot();
        EXPECT_STREQ(getenv("ZUK_SUB_POST"), "N");
        EXPECT_EQ(runBatchMervot(&out, &rec, MERVOT_MODE_SUBMIT), -1);
        EXPECT_EQ(zukerrno, ZUKE_MERVOT_ABORT);
        EXPECT_EQ(access(modifyFilePath_(), F_OK), -1);
        EXPECT_EQ(access(modifyEnvFilePath_(), F_OK), -1);
        makeCleanToRunHulmer("-1", "");
        EXPECT_TRUE(site.leftovers().empty());
        EXPECT_STREQ(getenv("ZUK_SUB_JOB_ID"), "-1");
        EXPECT_STREQ(getenv("ZUK_SUB_JOB_QUEUE"), "");
        EXPECT_STREQ(getenv("ZUK_SUB_JOB_ERR"), "120");
        EXPECT_STREQ(getenv("ZUK_SUB_MODIFY_FILE"), "");
    });
}

TEST(MervotParmFile, CommandNameAndLineWhenConfigured)
{
    expectInChild([] {
        HookSite site;
        TempDir env;
        env.write("zor.conf", "ZUK_SUB_COMMANDNAME=y\n");
        setenv("ZOR_ENVDIR", env.path().c_str(), 1);
        std::string copy = site.out.file("parm3.copy");
        setenv("OUT", copy.c_str(), 1);
        site.gaskol("cp \"$ZUK_SUB_PARM_FILE\" \"$OUT\"\n");
        struct submit rec = blankRecord();
        rec.command = strdup(wrapCommandLine("#!/bin/sh\n# comment\nmyprog -x"));
        struct lenData out = {0, NULL};
        ASSERT_EQ(runBatchMervot(&out, &rec, MERVOT_MODE_SUBMIT), 0);
        std::string parm = readFile(copy);
        EXPECT_NE(parm.find("ZUK_SUB_COMMANDNAME=\"myprog\"\n"), std::string::npos) << parm;
        EXPECT_NE(parm.find("ZUK_SUB_COMMAND_LINE=\"#!/bin/sh;# comment;myprog -x  \"\n"), std::string::npos)
            << parm;
        free(rec.command);
    });
}

TEST(MervotText, CommandLineWrapAndUnwrap)
{
    char *wrapped = strdup(wrapCommandLine("#!/bin/sh\n# comment\nmyprog -x"));
    EXPECT_STREQ(unwrapCommandLine(wrapped), "#!/bin/sh;# comment;myprog -x  ");
    free(wrapped);
    EXPECT_STREQ(addBackSlashs("a\"$`\\b"), "a\\\"\\$\\`\\\\b");
    EXPECT_EQ(my_ceilf(100.2f), 101);
    EXPECT_EQ(my_ceilf(3.0f), 3);
    EXPECT_EQ(my_ceilf(-1.0f), 0);
}

// ---- modify file ----

struct ModifyCase {
    const char *line;
    const char *queue;        // expected queue
    const char *log;          // expected part of the log, or NULL
};

void writeModify(const std::string &text)
{
    testsupport::writeFile(modifyFilePath_(), text);
}

TEST(MervotModify, QueueLimitsAndRefusals)
{
    expectInChild([] {
        HookSite site;
        const ModifyCase cases[] = {
            {"ZUK_SUB_QUEUE=\"q1\"\n", "q1", NULL},
            {"ZUK_SUB_QUEUE=q1\n", "q0",
             "mervotModifyJobOption: Bad value(q1) read from $ZUK_SUB_MODIFY_FILE for parameter ZUK_SUB_QUEUE, the "
             "setting will be ignored."},
            {"ZUK_SUB_QUEUE\n", "q0",
             "mervotModifyJobOption: The value of parameter ZUK_SUB_QUEUE is empty, the setting will be ignored."},
            {"ZUK_SWITCH_QUEUE=\"q3\"\n", "q0",
             "Bad parameter variable name(ZUK_SWITCH_QUEUE) read from $ZUK_SUB_MODIFY_FILE"},
            {"ZUK_NO_SUCH=\"x\"\n", "q0", "Bad parameter variable name(ZUK_NO_SUCH)"},
        };
        for (const ModifyCase &c : cases) {
            makeCleanToRunMervot();
            writeModify(c.line);
            struct submit rec = blankRecord();
            rec.queue = (char *)"q0";
            LogCapture log;
            mervotModifyJobOption(&rec, MERVOT_MODE_SUBMIT);
            std::string text = log.text();
            EXPECT_STREQ(rec.queue, c.queue) << c.line;
            if (c.log != NULL) {
                EXPECT_NE(text.find(c.log), std::string::npos) << c.line << text;
            }
            EXPECT_EQ(access(modifyFilePath_(), F_OK), -1) << "read files are removed";
            if (rec.queue != c.queue && strcmp(c.queue, "q0") != 0)
                free(rec.queue);
        }

        makeCleanToRunMervot();
        writeModify("ZUK_SUB_RLIMIT_RSS=4G!\nZUK_SUB_EXCLUSIVE=Y\nZUK_SUB_NUM_PROCESSORS=8\n");
        struct submit rec = blankRecord();
        rec.maxNumProcessors = 4;
        mervotModifyJobOption(&rec, MERVOT_MODE_SUBMIT);
        EXPECT_EQ(rec.rLimits[ZUK_RLIM_RSS], 4194304);
        EXPECT_STREQ(get_pairFromSubmit_ext(rec.submitExt, SUBMIT_EXT_HARD_MEMLIMIT), "Y");
        EXPECT_TRUE(rec.options & SUB_EXCLUSIVE);
        EXPECT_EQ(rec.numProcessors, 8);
        EXPECT_EQ(rec.maxNumProcessors, 8);

        writeModify("ZUK_SUB_RLIMIT_RSS=1000!\nZUK_SUB_RLIMIT_RUN=10m\nZUK_SUB_EXCLUSIVE=SUB_RESET\n");
        LogCapture log;
        mervotModifyJobOption(&rec, MERVOT_MODE_SUBMIT);
        std::string text = log.text();
        EXPECT_EQ(rec.rLimits[ZUK_RLIM_RSS], 4194304);
        EXPECT_EQ(rec.rLimits[ZUK_RLIM_RUN], -1);
        EXPECT_NE(text.find("Bad value(1000!)"), std::string::npos) << text;
        EXPECT_NE(text.find("Bad value(10m)"), std::string::npos) << text;
        EXPECT_FALSE(rec.options & SUB_EXCLUSIVE);
        EXPECT_TRUE(rec.delOptions & SUB_EXCLUSIVE);

        writeModify("ZUK_SUB_RLIMIT_RSS=1000\n");
        mervotModifyJobOption(&rec, MERVOT_MODE_SUBMIT);
        EXPECT_EQ(rec.rLimits[ZUK_RLIM_RSS], 1000);
        EXPECT_STREQ(get_pairFromSubmit_ext(rec.submitExt, SUBMIT_EXT_HARD_MEMLIMIT), "N");
        freeSubmitExt(&rec.submitExt);
        makeCleanToRunHulmer("1", "q");
    });
}

TEST(MervotModify, PlantedFilesAndLinksChangeNothing)
{
    expectInChild([] {
        HookSite site;
        TempDir other;
        std::string planted = other.write("answer", "ZUK_SUB_QUEUE=\"evil\"\n");
        char host[256] = "";
        const char *h = zo_getmyhostname2();
        if (h != NULL)
            snprintf(host, sizeof(host), ".%s", h);
        // The old fixed names in the temporary directory: a file and a link.
        std::string oldParm = site.tmp.file(".zuksubdeltaparm." + std::to_string(getpid()) + "." +
                                            std::to_string(getuid()) + host);
        std::string oldEnv = site.tmp.file(".zuksubdeltaenv." + std::to_string(getpid()) + "." +
                                           std::to_string(getuid()) + host);
        testsupport::writeFile(oldParm, "ZUK_SUB_QUEUE=\"evil\"\n");
        ASSERT_EQ(symlink(planted.c_str(), oldEnv.c_str()), 0);
        makeCleanToRunMervot();
        EXPECT_STRNE(modifyFilePath_(), oldParm.c_str());
        struct submit rec = blankRecord();
        rec.queue = (char *)"q0";
        mervotModifyJobOption(&rec, MERVOT_MODE_SUBMIT);
        mervotModifyEnv(NULL, &rec);
        EXPECT_STREQ(rec.queue, "q0");
        EXPECT_EQ(readFile(oldParm), "ZUK_SUB_QUEUE=\"evil\"\n");

        // In the hook directory: a link and a file of another account.
        ASSERT_EQ(symlink(planted.c_str(), modifyFilePath_()), 0);
        mervotModifyJobOption(&rec, MERVOT_MODE_SUBMIT);
        EXPECT_STREQ(rec.queue, "q0");
        EXPECT_EQ(readFile(planted), "ZUK_SUB_QUEUE=\"evil\"\n");
        if (getuid() == 0) {
            writeModify("ZUK_SUB_QUEUE=\"evil\"\n");
            ASSERT_EQ(chown(modifyFilePath_(), 65534, 65534), 0);
            mervotModifyJobOption(&rec, MERVOT_MODE_SUBMIT);
            EXPECT_STREQ(rec.queue, "q0");
        }
        makeCleanToRunHulmer("1", "q0");
        freeSubmitExt(&rec.submitExt);
        unlink(oldParm.c_str());
        unlink(oldEnv.c_str());
    });
}

TEST(MervotModify, EnvironmentFileSetsVariablesWithoutLoggingValues)
{
    expectInChild([] {
        HookSite site;
        makeCleanToRunMervot();
        testsupport::writeFile(modifyEnvFilePath_(), "SECRET_TOKEN=\"s3cr3t value\"\nZUK_JOBAFF_REQ=\"a\"\n");
        EXPECT_EQ(saveMervotEnvContent(), 0);
        ASSERT_NE(savedMervotEnvs, nullptr);
        EXPECT_STREQ(savedMervotEnvs[0], "SECRET_TOKEN");
        EXPECT_STREQ(savedMervotEnvs[1], "ZUK_JOBAFF_REQ");
        EXPECT_EQ(savedMervotEnvs[2], nullptr);
        struct submit rec = blankRecord();
        listHeader *list = NULL;
        logclass = -1;
        LogCapture log;
        mervotModifyEnv(&list, &rec);
        std::string text = log.text();
        logclass = 0;
        EXPECT_STREQ(getenv("SECRET_TOKEN"), "s3cr3t value");
        EXPECT_STREQ(get_pairFromSubmit_ext(rec.submitExt, 1104), "a");
        EXPECT_EQ(text.find("s3cr3t"), std::string::npos) << text;
        EXPECT_EQ(access(modifyEnvFilePath_(), F_OK), -1);
        clearMervotEnvs(&list);
        EXPECT_EQ(getenv("SECRET_TOKEN"), nullptr);
        EXPECT_EQ(savedMervotEnvs, nullptr);
        freeSubmitExt(&rec.submitExt);
        makeCleanToRunHulmer("1", "q");
    });
}

// ---- method lists ----

std::vector<std::string> nodes(listHeader *list)
{
    std::vector<std::string> out;
    for (listEntry *e = list->forw; e != (listEntry *)list; e = e->forw) {
        struct mervotNode *n = (struct mervotNode *)e;
        out.push_back(std::string(n->name) + "|" + (n->args ? n->args : "NULL") + "|" +
                      (n->argText ? n->argText : "NULL"));
    }
    return out;
}

TEST(MervotList, NodesQuotingAndCodes)
{
    listHeader *list = NULL;
    ASSERT_EQ(parseMervotNameAndArgs("m1 m2(a, b) m3()", &list), 0);
    EXPECT_EQ(nodes(list), (std::vector<std::string>{"m1|NULL|NULL", "m2|'a' 'b'|a, b", "m3|''|"}));
    freeMervotList(list);
    ASSERT_EQ(parseMervotNameAndArgs("m1 m2 m1(x)", &list), 0);
    EXPECT_EQ(nodes(list), (std::vector<std::string>{"m1|'x'|x", "m2|NULL|NULL"}));
    freeMervotList(list);
    ASSERT_EQ(parseMervotNameAndArgs("m1(a\\,b) m2(a b ) m3(a\\ ) m4 (z)", &list), 0);
    EXPECT_EQ(nodes(list), (std::vector<std::string>{"m1|'a,b'|a\\,b", "m2|'a b'|a b ", "m3|'a '|a\\ ",
                                                     "m4|'z'|z"}));
    freeMervotList(list);

    // The shell gives a quoted argument back as one word.
    ASSERT_EQ(parseMervotNameAndArgs("m(it's, x y)", &list), 0);
    std::string joined = ((struct mervotNode *)list->forw)->args;
    EXPECT_EQ(joined, "'it'\\''s' 'x y'");
    EXPECT_EQ(run("sh -c " + shellQuote("eval \"set -- " + joined + "\"; printf '%s|' \"$@\"")), "it's|x y|");
    freeMervotList(list);

    std::string many = "m(";
    for (int i = 0; i < 129; i++)
        many += i ? ",a" : "a";
    std::string longArg = "m(" + std::string(1025, 'x') + ")";
    std::string maxArg = "m(" + std::string(1024, 'x') + ")";
    const struct {
        std::string text;
        int rc;
    } codes[] = {{"(a)", 2}, {"m1(a)(b)", 2}, {"m1)", 1}, {"m1(a", 1}, {"m1(a(b))", 1},
                 {many + ")", 3}, {longArg, 4}, {maxArg, 0}, {"", 0}};
    for (const auto &c : codes)
        EXPECT_EQ(parseMervotNameAndArgs(c.text.c_str(), NULL), c.rc) << c.text.substr(0, 20);
}

TEST(MervotList, GaskolNeededAndMethodsDeduplicated)
{
    expectInChild([] {
        HookSite site;
        struct submit rec = blankRecord();
        EXPECT_EQ(needInvokeGaskol(&rec, 0), 0);
        zukParams[ZP_ZUK_MERVOT_METHOD].paramValue = strdup("a b a c b");
        EXPECT_EQ(needInvokeGaskol(&rec, 0), 1);
        EXPECT_STREQ(get_pairFromSubmit_ext(rec.submitExt, SUBMIT_EXT_MERVOT_METHOD), "a b c");
        zukParams[ZP_ZUK_MERVOT_METHOD].paramValue = NULL;
        site.server.write("hulmer", "");
        EXPECT_EQ(needInvokeGaskol(&rec, 1), 1);
        EXPECT_EQ(needInvokeGaskol(&rec, 0), 0);
        freeSubmitExt(&rec.submitExt);
    });
}

// ---- post-submission and switch ----

TEST(MervotPost, SuccessExitValues)
{
    const struct {
        const char *text;
        int rc;
        int err;
        const char *stderrText;
    } cases[] = {{"0 1 255", 0, 0, ""},
                 {"0 256", -1, ZUKE_SUCCESS_EVALUE, "256: "},
                 {"3 x", -1, ZUKE_SUCCESS_EVALUE, "x: "},
                 {"3 3", -1, ZUKE_SUCCESS_EVALUE_REPEATED, "3: "},
                 {"   ", -1, ZUKE_SUCCESS_EVALUE_NONE, "   : "}};
    for (const auto &c : cases) {
        zukerrno = 0;
        testing::internal::CaptureStderr();
        int rc = checkSuccessEValues(c.text);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(rc, c.rc) << c.text;
        EXPECT_EQ(zukerrno, c.err) << c.text;
        EXPECT_EQ(err, c.stderrText) << c.text;
    }
    EXPECT_EQ(checkSuccessEValues(NULL), -1);
}

TEST(MervotPost, HulmerSeesTheOutcome)
{
    expectInChild([] {
        HookSite site;
        struct submit rec = blankRecord();
        EXPECT_EQ(runHulmer(&rec), 0) << "nothing configured: nothing runs";
        std::string seen = site.out.file("post");
        setenv("OUT", seen.c_str(), 1);
        site.server.write("hulmer", "");
        site.gaskol("printf '%s %s %s %s' \"$ZUK_SUB_POST\" \"$ZUK_SUB_JOB_ID\" \"$ZUK_SUB_JOB_QUEUE\" "
                    "\"$ZUK_SUB_MODIFY_FILE\" > \"$OUT\"\n");
        zukerrno = 0;
        makeCleanToRunHulmer("42", "normal");
        EXPECT_EQ(runHulmer(&rec), 0);
        EXPECT_EQ(readFile(seen), "Y 42 normal ");
        site.gaskol("exit 97\n");
        EXPECT_EQ(runHulmer(&rec), -1);
    });
}

TEST(MervotSwitch, QueueChosenByTheProgram)
{
    expectInChild([] {
        HookSite site;
        struct switchJobReq req = {42, NULL, (char *)"q2"};
        char *queue = NULL;
        EXPECT_EQ(runSelkor(&req, &queue), 1) << "nothing configured";

        site.server.write("selkor", "");
        site.gaskol("[ \"$ZUK_SWITCH\" = Y ] && echo 'ZUK_SWITCH_QUEUE=\"q3\"' > \"$ZUK_SWITCH_MODIFY_FILE\"\n");
        ASSERT_EQ(runSelkor(&req, &queue), 0);
        EXPECT_STREQ(queue, "q3");
        free(queue);

        site.gaskol("echo 'ZUK_SUB_QUEUE=\"q3\"' > \"$ZUK_SWITCH_MODIFY_FILE\"\n");
        LogCapture log;
        ASSERT_EQ(runSelkor(&req, &queue), 0);
        std::string text = log.text();
        EXPECT_STREQ(queue, "q2");
        free(queue);
        EXPECT_NE(text.find("Bad parameter variable name(ZUK_SUB_QUEUE) read from $ZUK_SWITCH_MODIFY_FILE"),
                  std::string::npos)
            << text;

        site.gaskol("exit 97\n");
        EXPECT_EQ(runSelkor(&req, &queue), -1);
        EXPECT_EQ(zukerrno, ZUKE_MERVOT_ABORT);
        EXPECT_TRUE(site.leftovers().empty());
    });
}

TEST(MervotSwitch, JobTextAndMethodMessages)
{
    int start[] = {1, 15}, end[] = {10, 15}, step[] = {2, 1};
    struct jobArray2Str a = {123, 2, start, end, step};
    char *s = cmd_jobArray2Str(&a);
    EXPECT_STREQ(s, "123[1-10:2, 15]");
    free(s);
    EXPECT_EQ(cmd_jobArray2Str(NULL), nullptr);

    char buf[ZUK_SUB_MSG_LEN] = "";
    char *msg = buf;
    optarg = (char *)"m1(a)(b)";
    EXPECT_EQ(parseSelkorNameAndArgs(optarg, &msg), -1);
    EXPECT_STREQ(buf, "m1(a)(b): Incorrect use of selkor argument parentheses");
    optarg = (char *)"m1(a)";
    EXPECT_EQ(parseSelkorNameAndArgs(optarg, &msg), 0);
    EXPECT_STREQ(additionSelkorInfo, "m1(a)");
    free(additionSelkorInfo);
    additionSelkorInfo = NULL;
    unsetenv("ZUK_SWITCH_ADDITIONAL");
    optarg = NULL;
}

} // namespace
