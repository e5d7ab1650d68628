// The -env selection against the real process environment, in a child per
// test so that the variables set here go away with it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "lib.table.h"
#include "test_support.h"
#include "zo.h"
#include "zuk.h"
#include "zuk.mervot.h"

using testsupport::expectInChild;

namespace {

const char *entry(const char *name)
{
    hEnt *e = h_getEnt_(&processEnvVarTable, name);
    return e == NULL ? NULL : e->data != NULL ? (const char *)e->data : "";
}

TEST(SubmissionEnv, AllWithExclusionsAndSettings)
{
    expectInChild([] {
        setenv("KEEP_ME", "1", 1);
        ASSERT_EQ(saveProcessEnvVars(&subEnvVarTable), 0);
        ASSERT_EQ(processEnvVarRequest("all, ~PATH, X=1"), 0);
        EXPECT_EQ(entry("PATH"), nullptr);
        EXPECT_STREQ(entry("X"), "1");
        EXPECT_STREQ(entry("KEEP_ME"), "1");
        EXPECT_EQ(HTAB_NUM_ELEMENTS(&processEnvVarTable), HTAB_NUM_ELEMENTS(&subEnvVarTable));
    });
}

TEST(SubmissionEnv, NoneKeepsWhatChangedAndWhatTheProgramsSet)
{
    expectInChild([] {
        setenv("OLD_ONE", "abc", 1);
        setenv("CASE_ONLY", "abc", 1);
        setenv("BY_PROGRAM", "p", 1);
        ASSERT_EQ(saveProcessEnvVars(&subEnvVarTable), 0);
        setenv("NEW_ONE", "n", 1);
        setenv("CASE_ONLY", "ABC", 1);
        setenv("ZUK_TSJOB", "t", 1);
        char *names[] = {strdup("BY_PROGRAM"), NULL};
        savedMervotEnvs = (char **)calloc(2, sizeof(char *));
        savedMervotEnvs[0] = names[0];
        ASSERT_EQ(processEnvVarRequest("none"), 0);
        EXPECT_STREQ(entry("NEW_ONE"), "n");
        EXPECT_STREQ(entry("BY_PROGRAM"), "p");
        EXPECT_EQ(entry("OLD_ONE"), nullptr);
        EXPECT_EQ(entry("CASE_ONLY"), nullptr) << "values compare without case";
        EXPECT_EQ(entry("PATH"), nullptr);

        // An item for a variable the programs set is ignored.
        ASSERT_EQ(saveProcessEnvVars(&subEnvVarTable), 0);
        ASSERT_EQ(processEnvVarRequest("all, ~BY_PROGRAM, X='a, b'"), 0);
        EXPECT_STREQ(entry("BY_PROGRAM"), "p");
        EXPECT_STREQ(entry("X"), "a, b");
        clearMervotEnvs(NULL);
    });
}

TEST(SubmissionEnv, QuotedValueAndRefusals)
{
    expectInChild([] {
        unsetenv("FOO");
        ASSERT_EQ(saveProcessEnvVars(&subEnvVarTable), 0);
        ASSERT_EQ(processEnvVarRequest("X='a, b'"), 0);
        EXPECT_STREQ(entry("X"), "a, b");
        EXPECT_EQ(entry("PATH"), nullptr);
        for (const char *spec : {"all, FOO", "~FOO", "none, FOO", "FOO", "'", "X=", "~X=1", "all, none", "",
                                 " , ", "all=1"}) {
            zukerrno = 0;
            EXPECT_EQ(processEnvVarRequest(spec), -1) << spec;
            EXPECT_EQ(zukerrno, ZUKE_ENV_SYNTAX) << spec;
        }
        setenv("FOO", "f", 1);
        ASSERT_EQ(processEnvVarRequest("FOO"), 0);
        EXPECT_STREQ(entry("FOO"), "f");
    });
}

// The submission's debug line names the variables of -env, never a value.
TEST(SubmissionEnv, DebugLineNamesTheVariablesOnly)
{
    struct {
        const char *spec, *logged;
    } cases[] = {
        {"all, ~PATH, TOKEN=s3cret", "all, ~PATH, TOKEN"},
        {"X='a, b=c', Y", "X, Y"},
        {"~X=1,none", "~X,none"},
        {"=hidden", ""},
        {"A=", "A"},
    };
    for (const auto &c : cases) {
        testsupport::LogCapture log;
        logEnvSpec("zuk_submit", c.spec);
        std::string text = log.text();
        EXPECT_NE(text.find(std::string("zuk_submit: the paramemter for -env is: ") + c.logged + "\n"),
                  std::string::npos)
            << c.spec << ": " << text;
        const char *value = strchr(c.spec, '=');
        if (value != nullptr && value[1] != '\0') {
            EXPECT_EQ(text.find(value + 1), std::string::npos) << c.spec << ": " << text;
        }
    }
}

} // namespace
