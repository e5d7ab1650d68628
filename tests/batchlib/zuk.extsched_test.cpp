/*
 * Drives the checks for external scheduler option strings, from the whole-string entry point down
 * to the parser of each section, and pins return codes, message texts and parsed values. Tests
 * that depend on zor.conf write one into a temporary directory, point ZOR_ENVDIR at it and do the
 * checking in a child process, so what one of them loads doesn't reach the next. The section
 * parsers are called directly, with a parameter table as argument where they take one. Error texts
 * are read right after the call that set them, before another check can replace them.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "test_support.h"
#include "zuk.h"

using testsupport::expectInChild;
using testsupport::TempDir;

namespace {

// A configuration directory whose zor.conf holds the given lines; the
// process reading it must be a child, as the path is kept once found.
struct ExtConf {
    TempDir dir;
    explicit ExtConf(const std::string &lines)
    {
        // Both directory settings point back at the temporary directory, so a lookup through
        // either stays inside it. The caller's lines go last and must bring their own newlines, as
        // none is added here.
        dir.write("zor.conf", "ZOR_CONFDIR=" + dir.path() + "\nZOR_SERVERDIR=" + dir.path() +
                                  "\nZOR_ENABLE_VOQ=N\n" + lines);
    }
    // The last argument makes setenv replace an inherited value. Call this inside the child and
    // before its first check; the parent's environment then stays as it was.
    void use() const { setenv("ZOR_ENVDIR", dir.path().c_str(), 1); }
};

const char *const ENABLED = "ZOR_ENABLE_EXTSCHEDULER=y\n";

// Runs the whole-string check on a writable copy, because extSyntaxChk takes a plain char pointer
// while the case texts are still needed for the trace. The terminator is added by hand, since a
// vector built from begin() and end() has none.
int check(std::string s)
{
    std::vector<char> buf(s.begin(), s.end());
    buf.push_back('\0');
    return extSyntaxChk(buf.data());
}

// Gives the section parsers their parameters without a zor.conf. The rows are static, so a later
// call changes the table an earlier one returned: use the result before calling again. The text is
// stored by pointer and must outlive the check.
struct config_param *table(const char *nodes)
{
    static struct config_param rows[] = {{"ZOR_ENABLE_EXTSCHEDULER", NULL}, {"ZUK_RMS_MAXNUMRAILS", NULL},
                                         {"ZUK_RMS_MAXPTILE", NULL},        {"ZUK_RMS_MAXNUMNODES", NULL},
                                         {"ZUK_PSET_MAXPTILE", NULL},       {NULL, NULL}};
    // Index 3 is the ZUK_RMS_MAXNUMNODES row, so the order of the rows above can't change without
    // this line. NULL leaves the limit unset.
    rows[3].paramValue = const_cast<char *>(nodes);
    return rows;
}

}  // namespace

// Sends strings with one or several sections through the full path: quotes, brackets, then the
// section parsers, whose own message must come back through extStrError.
TEST(ExtSchedCheck, WholeStringWithTheSwitchOn)
{
    ExtConf conf(ENABLED);
    expectInChild([&] {
        conf.use();
        // Some rows turn on a detail. The lower-case cpuset_memory_mandatory gets past the option
        // names, yet doesn't meet the demand of CPUSET_POLICY_KILL. In "a]b[" the counts agree but
        // the order is wrong. The quoted text reaches the CPU_LIST check, so blanks and quotes
        // around it are gone by then. In the xPSET row the first part is no section, and the zero
        // in the second is what fails.
        struct {
            std::string text;
            int ok;
            std::string message;
        } cases[] = {
            {"", 1, ""},
            {"CPUSET[CPUSET_TYPE=static]", 0,
             "cpusetSyntaxCheck(): CPUSET_NAME parameter must be defined, if CPUSET_TYPE=static."},
            {"CPUSET[CPUSET_OPTIONS=CPUSET_POLICY_KILL|CPUSET_MEMORY_MANDATORY]", 1, ""},
            {"CPUSET[CPUSET_OPTIONS=CPUSET_POLICY_KILL|cpuset_memory_mandatory]", 0,
             "cpusetSyntaxCheck(): CPUSET_POLICY_PAGE or CPUSET_POLICY_KILL require CPUSET_MEMORY_MANDATORY."},
            {"a]b[", 0, "chkBrackets: \"[\" and \"]\" are not properly matched in \"a]b[\"."},
            {"  \"CPUSET[CPU_LIST=a]\"  ", 0, "checkCpuList(): The CPU ID must be a positive integer or 0"},
            {"RMS[RMS_SNODE; RMS_SLOAD]", 0,
             " rmsSyntaxCheck: Cannot have more than one RMS scheme option in -extsched/-ext. "},
            {"PSET[CELL_LIST=128]", 0, "Syntax error, cell id in PSET CELL_LIST must be between 0 and 127"},
            {"SLURM[nodes=4-2]", 0, "Syntax error, incorrect SLURM option for NODES"},
            {"X1[MSP; SSP]", 0,
             "Syntax error, you cannot specify both MSP and SSP in the X1 external scheduler option"},
            {"xPSET[CELLS=2]; PSET[CELLS=0]", 0, "Syntax error, value of PSET CELLS is not correct"},
            {"CPUSET[CPU_LIST=1]; RMS[RMS_SNODE; nodes=4]; PSET[CELLS=2]; SLURM[nodelist=a[1-3,5],b_2,c-d]; "
             "X1[MSP]; CRAYLINUX[anything at all]",
             1, ""},
        };
        for (auto &c : cases) {
            SCOPED_TRACE(c.text);
            EXPECT_EQ(check(c.text), c.ok);
            // Passing cases follow failing ones in the table, so the empty text expected here also
            // shows that a success clears the message left by an earlier failure.
            EXPECT_EQ(extStrError(), c.message);
        }
        // The length limit counts characters before anything else.
        std::string longest(EXTSCHED_MAX_LEN, 'x');
        // A run of x holds neither brackets nor a section, so nothing but its length can fail:
        // exactly EXTSCHED_MAX_LEN characters pass and one more is refused.
        EXPECT_EQ(check(longest), 1);
        EXPECT_EQ(check(longest + "x"), 0);
        EXPECT_STREQ(extStrError(), "extSyntaxChk: extsched option is too long.");
        // Messages that carry the user's text are cut to the buffer.
        EXPECT_EQ(check(std::string(2000, ']')), 0);
        // With the terminator this makes 512 bytes. The too-long message is far shorter, so the
        // length also proves that 2000 characters got past the length limit and into the bracket
        // message.
        EXPECT_EQ(strlen(extStrError()), 511u);
    });
}

// The switch is on for YES as well as for the y used elsewhere. With n, or with no such line, even
// a well-formed section is refused.
TEST(ExtSchedCheck, SwitchOffOrNoConfiguration)
{
    for (const char *lines : {"ZOR_ENABLE_EXTSCHEDULER=n\n", "", "ZOR_ENABLE_EXTSCHEDULER=YES\n"}) {
        SCOPED_TRACE(lines);
        ExtConf conf(lines);
        // One child for each setting, as a process that has already found one configuration would
        // not look for the next.
        expectInChild([&] {
            conf.use();
            bool on = strcmp(lines, "ZOR_ENABLE_EXTSCHEDULER=YES\n") == 0;
            EXPECT_EQ(check("CPUSET[CPU_LIST=1]"), on ? 1 : 0);
            EXPECT_STREQ(extStrError(),
                         on ? "" : "     extSyntaxChk: ZOR_ENABLE_EXTSCHEDULER not enabled in zor.conf.");
            // The values are the call's own.
            EXPECT_EQ(extSchedParams[EXTSCHED_ENABLE].paramValue, nullptr);
        });
    }
    TempDir empty;
    // The directory exists but holds no zor.conf. The check must then fail with a message rather
    // than pass, and just the function name in that message is pinned.
    expectInChild([&] {
        setenv("ZOR_ENVDIR", empty.path().c_str(), 1);
        EXPECT_EQ(check("CPUSET[CPU_LIST=1]"), 0);
        EXPECT_NE(strstr(extStrError(), "extSyntaxChk"), nullptr);
    });
}

// Shows that a limit set in zor.conf reaches the RMS parser through the whole-string check. 1025
// nodes are refused when no limit is set, as the RMS table further down shows, but pass under
// 2048; 2049 is the first value over it.
TEST(ExtSchedCheck, RmsLimitFromTheConfiguration)
{
    ExtConf conf(std::string(ENABLED) + "ZUK_RMS_MAXNUMNODES=2048\n");
    expectInChild([&] {
        conf.use();
        EXPECT_EQ(check("RMS[RMS_SNODE; nodes=1025]"), 1);
        EXPECT_EQ(check("RMS[RMS_SNODE; nodes=2049]"), 0);
        EXPECT_STREQ(extStrError(), "rmsSyntaxCheck: invalid value for nodes.");
    });
}

TEST(ExtSchedCheck, QuotesAndBrackets)
{
    // The opening quote goes when it is the first character after leading blanks, and the closing
    // one when only blanks follow it. So x"abc" stays whole, while "abc" def loses the first quote
    // and keeps the second.
    struct {
        const char *in, *out;
    } quotes[] = {
        {"  \"CPUSET[CPU_LIST=1]\"  ", "CPUSET[CPU_LIST=1]"},
        {"x\"abc\"", "x\"abc\""},
        {"\"abc\" def", "abc\" def"},
        {"\"abc", "abc"},
        {"no quotes", "no quotes"},
    };
    for (auto &q : quotes) {
        std::string s = q.in;
        // The edit is made in the string's own buffer, which the string object doesn't notice:
        // size() keeps the old length, so the comparison has to go through c_str().
        removeQuotes(s.data());
        EXPECT_STREQ(s.c_str(), q.out) << q.in;
    }
    // A missing closing bracket fails, while NULL passes as text with nothing to match.
    // matchBrackets follows the order too: a]b[ has one of each and still fails, as the closing
    // one comes first.
    EXPECT_EQ(chkBrackets("CPUSET[CPU_LIST=1", '[', ']'), 0);
    EXPECT_EQ(chkBrackets(NULL, '[', ']'), 1);
    EXPECT_EQ(matchBrackets("a[b[c]]", '[', ']'), 1);
    EXPECT_EQ(matchBrackets("a]b[", '[', ']'), 0);
}

// Covers the step before the syntax check: finding the option among the arguments, checking its
// value, and closing the gap it leaves in argv.
TEST(ExtSchedCheck, TakenOutOfTheCommandLine)
{
    ExtConf conf(ENABLED);
    expectInChild([&] {
        conf.use();
        char a0[] = "prog", a1[] = "-extsched", a2[] = "CPUSET[CPU_LIST=1]", a3[] = "job";
        char *argv[] = {a0, a1, a2, a3, NULL};
        int argc = 4;
        char *value = NULL;
        // The option and its value are two arguments, so four become two. "job" moves from index 3
        // to 1 and the terminating NULL to 2, which keeps argv usable for a caller that walks to
        // the NULL instead of counting.
        ASSERT_EQ(extOptHandle(&argc, argv, &value), 0);
        EXPECT_EQ(argc, 2);
        EXPECT_STREQ(argv[0], "prog");
        EXPECT_STREQ(argv[1], "job");
        EXPECT_EQ(argv[2], nullptr);
        EXPECT_STREQ(value, "CPUSET[CPU_LIST=1]");

        // The saved option is never cleared: a second one is refused.
        char b0[] = "prog", b1[] = "-extX1[MSP]", b2[] = "job";
        char *again[] = {b0, b1, b2, NULL};
        argc = 3;
        value = NULL;
        testing::internal::CaptureStderr();
        EXPECT_EQ(extOptHandle(&argc, again, &value), -1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  ". The -extsched/-ext option was used more than once. Job not submitted.\n");
    });
    // A second child is needed because the option saved in the first one would make the next use
    // there fail.
    expectInChild([&] {
        conf.use();
        // An attached value starts right after "-ext", so "-external" yields "ernal", which passes
        // since it names no section. As the last argument, -extsched stays in place with no value
        // and no error. Followed by another option such as -q, it is reported as missing its
        // definition. In the failing cases argc stays at 4, so nothing was taken out.
        struct {
            std::vector<std::string> args;
            int rc, argc;
            const char *value, *err;
        } cases[] = {
            {{"prog", "-extCPUSET[CPU_LIST=1]", "job"}, 0, 2, "CPUSET[CPU_LIST=1]", ""},
            {{"prog", "-external", "job"}, 0, 2, "ernal", ""},
            {{"prog", "-q", "-extsched"}, 0, 3, NULL, ""},
            {{"prog", "-ext", "-q", "job"},
             -1,
             4,
             NULL,
             ". -extsched/-ext: Missing external scheduling definition. Job not submitted..\n"},
            {{"prog", "-ext", "CPUSET[CPU_LIST=x]", "job"},
             -1,
             4,
             NULL,
             "checkCpuList(): The CPU ID must be a positive integer or 0\nExtsched option syntax error"},
        };
        for (auto &c : cases) {
            // The cases run in children of this child. Otherwise the option saved by the first
            // case would turn the following ones into a second use.
            expectInChild([&] {
                // The pointers lead into the strings of the case, which own the text. The call may
                // reorder the vector but must not free what its entries point to.
                std::vector<char *> argv;
                for (auto &a : c.args)
                    argv.push_back(a.data());
                argv.push_back(NULL);
                int argc = (int)c.args.size();
                char *value = NULL;
                testing::internal::CaptureStderr();
                EXPECT_EQ(extOptHandle(&argc, argv.data(), &value), c.rc);
                EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
                EXPECT_EQ(argc, c.argc);
                // EXPECT_STREQ takes two NULL pointers as equal, which is how the trailing
                // -extsched case, with no value, is covered.
                if (c.rc == 0) {
                    EXPECT_STREQ(value, c.value) << c.args[1];
                }
            });
        }
        // A value from the script file stays; the command line's option is
        // only named.
        char a0[] = "prog", a1[] = "-ext", a2[] = "X1[MSP]", a3[] = "job";
        char *argv[] = {a0, a1, a2, a3, NULL};
        int argc = 4;
        char script[] = "X1[SSP]";
        // No option has been saved in this process yet, as the cases above ran in their own
        // children. It is the value already set on entry that leads to the message below.
        char *value = script;
        testing::internal::CaptureStderr();
        EXPECT_EQ(extOptHandle(&argc, argv, &value), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "\"-extsched\" options are defined both in command line and script file. \"-extsched\" options "
                  "in the script file will be ignored.\n");
        EXPECT_EQ(argc, 4);
        // Compares addresses, not text, so another buffer with the same contents would fail too.
        EXPECT_EQ(value, script);
    });
}

// Checks how a section is found and cut out. Its name must stand at the start of the text or after
// a semicolon, and its content runs to the matching bracket.
TEST(ExtSchedSections, StartRuleAndExtraction)
{
    char *text = NULL;
    // The inner pair of a[1-3] is counted, so the content ends at the last bracket and not at the
    // first closing one. The text is allocated for the caller, who frees it.
    EXPECT_EQ(extractExtschedOptions(&text, "SLURM", "SLURM[nodelist=a[1-3]]"), 1);
    EXPECT_STREQ(text, "nodelist=a[1-3]");
    free(text);
    // Two brackets open and one closes. The result is -4 instead of a shortened content.
    EXPECT_EQ(extractExtschedOptions(&text, "SLURM", "SLURM[nodelist=a[1-3]"), -4);
    // xSLURM is passed over, and the search goes on to the section after the semicolon, so the
    // answer is b=2 and not a=1.
    EXPECT_EQ(extractExtschedOptions(&text, "SLURM", "xSLURM[a=1]; SLURM[b=2]"), 1);
    EXPECT_STREQ(text, "b=2");
    free(text);
    // Just a blank separates SLURM from the section before it, so it doesn't count as a start. 0
    // means not found, which is no error.
    EXPECT_EQ(extractExtschedOptions(&text, "SLURM", "RMS[x] SLURM[a=1]"), 0);
    EXPECT_EQ(extractExtschedOptions(NULL, "SLURM", "SLURM[]"), -3);
    EXPECT_STREQ(extschedStrError(-6),
                 "Syntax error, external scheduler option does not follow \"keyword=value\" format");
    // A code without a text of its own gives an empty string, so the result can be printed without
    // a NULL check.
    EXPECT_STREQ(extschedStrError(-7), "");

    // This lookup keeps to the same start rule and allows blanks after the semicolon. NULL means
    // the section is absent, an empty string that it is there with nothing in it.
    EXPECT_STREQ(getExtSchedOptions("PSET[CELLS=2]", "PSET"), "CELLS=2");
    EXPECT_EQ(getExtSchedOptions("PSET[CELLS=2]", "CPUSET"), nullptr);
    EXPECT_STREQ(getExtSchedOptions("X1[]", "X1"), "");
    EXPECT_STREQ(getExtSchedOptions("foo;  RMS[nodes=2]", "RMS"), "nodes=2");
    EXPECT_EQ(getExtSchedOptions("fooRMS[nodes=2]", "RMS"), nullptr);
}

// Covers the keywords inside CPUSET[...] and the older form that stands outside the brackets, one
// rule for each row where possible.
TEST(ExtSchedCpuset, SectionAndOldSyntax)
{
    // A keyword outside the brackets counts as a repeat of the same one inside:
    // CPUSET[CPU_LIST=1]; CPU_LIST=2 fails. MAX_CPU_PER_NODE=0 is refused inside but accepted
    // outside. NODE_EX=y passes beside a bare CPUSET_NAME, but not once CPUSET_TYPE=static is
    // written out. Empty entries between semicolons are skipped. SGI_CPUSET starts a section as
    // CPUSET does, so its CPU_LIST=a is an error, while XCPUSET is passed over unread.
    struct {
        const char *text;
        int rc;
        const char *message;
    } cases[] = {
        {"CPUSET[CPUSET_TYPE=static; CPUSET_NAME=myset]", 0, ""},
        {"CPUSET[CPUSET_NAME=myset; NODE_EX=y]", 0, ""},
        {"CPUSET[CPUSET_TYPE=static; CPUSET_NAME=myset; NODE_EX=y]", -1,
         "cpusetSyntaxCheck(): CPUSET_TYPE=static cannot coexist with CPU_LIST, CPUSET_OPTIONS, MAX_RADIUS, "
         "RESUME_OPTION, NODE_EX, MEM_LIST, and MAX_CPU_PER_NODE."},
        {"CPUSET[CPUSET_NAME=s; CPU_LIST=1]", -1,
         "cpusetSyntaxCheck(): CPUSET_NAME cannot coexist with CPU_LIST, CPUSET_OPTIONS, MAX_CPU_PER_NODE, "
         "MAX_RADIUS, MEM_LIST and RESUME_OPTION. "},
        {"CPUSET[CPUSET_TYPE=dynamic; CPUSET_NAME=s]", -1,
         "cpusetSyntaxCheck(): CPUSET_NAME parameter cannot coexist with CPUSET_TYPE=dynamic."},
        {"CPUSET[CPUSET_TYPE=none; MAX_RADIUS=1]", -1,
         "cpusetSyntaxCheck(): CPUSET_TYPE=none cannot coexist with other parameters."},
        {"CPUSET[CPU_LIST=3-1]", 0, ""},
        {"CPUSET[CPU_LIST=1-x]", -1, "checkCpuList(): The CPU ID after '-' must be a positive integer or 0"},
        {"CPUSET[MEM_LIST=z]", -1, "checkMemList(): The MEM NODE ID must be a positive integer or 0"},
        {"CPUSET[CPU_LIST=1]; CPU_LIST=2", -1, "checkOldSyntax(): syntax error, CPU_LIST has been previously defined."},
        {"CPUSET[CPUSET_TYPE=none; CPUSET_TYPE=dynamic]", -1,
         "checkNewSyntax(): syntax error, CPUSET_TYPE has been previously defined."},
        {"CPUSET[CPUSET_TYPE=odd]", -1, "checkCpusetType(): unknown CPUSET_TYPE odd."},
        {"CPUSET[CPUSET_OPTIONS=CPUSET_CPU_EXCLUSIVE| |CPUSET_MEMORY_LOCAL]", -1,
         "checkCpusetOptions(): empty option in front of '|'."},
        {"CPUSET[CPUSET_OPTIONS=A||B]", -1, "checkCpusetOptions(): A is not a valid CPUSET option"},
        {"CPUSET[MAX_CPU_PER_NODE=0]", -1,
         "checkNewSyntax(): syntax error, the value of MAX_CPU_PER_NODE should be a positive integer."},
        {"MAX_CPU_PER_NODE=0", 0, ""},
        {"MAX_CPU_PER_NODE=x", -1,
         "checkOldSyntax(): syntax error, the value of MAX_CPU_PER_NODE should be a positive integer or 0."},
        {"CPUSET[CPUSET_OPTIONS=CPUSET_MEMORY_MANDATORY; NODE_EX=n]", -1,
         "cpusetSyntaxCheck(): NODE_EX must be y|Y if CPUSET_MEMORY_MANDATORY is specified."},
        {"CPUSET[CPUSET_OPTIONS=CPUSET_MEMORY_MANDATORY; NODE_EX=y]", 0, ""},
        {"CPUSET[CPUSET_OPTIONS=CPUSET_MEMORY_MANDATORY]; MAX_CPU_PER_NODE=2", -1,
         "cpusetSyntaxCheck(): MAX_CPU_PER_NODE and CPUSET_MEMORY_MANDATORY cannot be used together."},
        {"CPUSET[NODE_EX=y; MAX_CPU_PER_NODE=2]", -1,
         "cpusetSyntaxCheck(): NODE_EX cannot coexist with MAX_CPU_PER_NODE."},
        {"CPUSET[RESUME_OPTION=LATER]", -1, "checkResumeOption(): unknown RESUME_OPTION LATER."},
        {"CPUSET[NODE_EX=maybe]", -1, "checkNodeexOption(): unknown NODE_EX maybe."},
        {"CPUSET[CPUSET_TYPE]", -1,
         "checkNewSyntax(): syntax error, CPUSET_TYPE does not follow 'keyword = value' format."},
        {"CPUSET[foo=1]", -1, "checkNewSyntax(): syntax error, unknown keyword foo."},
        {"CPUSET[ ; ;CPU_LIST=1]", 0, ""},
        {"CPUSET[", -1, "cpusetSyntaxCheck(): syntax error, [] are not matched in cpuset external scheduling option."},
        {"XCPUSET[CPU_LIST=a]", 0, ""},
        {"RMS[x] CPUSET[CPU_LIST=a]", 0, ""},
        {"SGI_CPUSET[CPU_LIST=a]", -1, "checkCpuList(): The CPU ID must be a positive integer or 0"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.text);
        cpusetExtSchedOpt *opt = createCpusetExtSchedOptObj();
        EXPECT_EQ(cpusetSyntaxCheck(c.text, opt), c.rc);
        // The passing rows expect an empty text, so the message of the failing row before them
        // must have been cleared.
        EXPECT_STREQ(cpusetStrError(), c.message);
        freeCpusetExtSchedOptObj(opt);
    }
    // The output object is required: the same text would pass with one.
    EXPECT_EQ(cpusetSyntaxCheck("CPUSET[CPU_LIST=1]", NULL), -1);
}

TEST(ExtSchedCpuset, OptionsHandedOut)
{
    cpusetExtSchedOpt *opt = createCpusetExtSchedOptObj();
    ASSERT_EQ(cpusetSyntaxCheck("CPUSET[CPUSET_NAME=myset]", opt), 0);
    // Only the name was given. It implies the static type, and the type bit is set as if it had
    // been written.
    EXPECT_EQ(opt->cpusetType, CPUSET_TYPE_STATIC);
    EXPECT_STREQ(opt->cpusetName, "myset");
    EXPECT_EQ(opt->specified, CPUSET_SPEC_TYPE | CPUSET_SPEC_NAME);

    // The same object is used again without a reset. The name bit is missing from the mask
    // expected below, so a check starts the mask afresh instead of adding to it.
    ASSERT_EQ(cpusetSyntaxCheck("CPUSET[CPUSET_TYPE=dynamic; CPU_LIST=0-3,8,; MAX_RADIUS=; "
                                "CPUSET_OPTIONS=CPUSET_CPU_EXCLUSIVE|CPUSET_MEMORY_LOCAL; RESUME_OPTION=orig_cpus]",
                                opt),
              0);
    EXPECT_EQ(opt->cpusetType, CPUSET_TYPE_DYNAMIC);
    // The empty entry after the last comma is dropped.
    EXPECT_STREQ(opt->cpuList, "0-3,8");
    // An empty value is allowed and stored as -1. Its bit is still set, so specified tells "given
    // without a value" from "not given".
    EXPECT_EQ(opt->maxRadius, -1);
    EXPECT_EQ(opt->cpusetOptions, 0x03);
    // The option was written in lower case, so its value is matched without regard to case.
    EXPECT_EQ(opt->resumeOption, CPUSET_RESUME_ORIG_CPUS);
    EXPECT_EQ(opt->specified, CPUSET_SPEC_TYPE | CPUSET_SPEC_CPU_LIST | CPUSET_SPEC_MAX_RADIUS |
                                  CPUSET_SPEC_OPTIONS | CPUSET_SPEC_RESUME_OPTION);
    freeCpusetExtSchedOptObj(opt);

    // Blanks around the digits are ignored, but a blank between them, or no digit at all, makes
    // the text non-numeric.
    EXPECT_EQ(isNumeric(" 12 "), 1);
    EXPECT_EQ(isNumeric("1 2"), 0);
    EXPECT_EQ(isNumeric(""), 0);
    EXPECT_STREQ(stripSpace("  a b  "), "a b");

    struct hostInfo host;
    memset(&host, 0, sizeof(host));
    char r0[] = "mg", r1[] = "cpuset";
    char *res[] = {r0, r1};
    host.nResources = 2;
    host.resources = res;
    // The search stops at nResources. With 2 it reaches "cpuset" at index 1; with 1 it sees just
    // "mg", though the array still holds both.
    EXPECT_EQ(checkCpusetBooleanRsrc(&host), 1);
    host.nResources = 1;
    EXPECT_EQ(checkCpusetBooleanRsrc(&host), 0);
    EXPECT_EQ(checkCpusetBooleanRsrc(NULL), 0);
}

// Results are 1 for a good section, 0 for no RMS section and a negative code for the rule that
// failed.
TEST(ExtSchedRms, SectionsLimitsAndOldSyntax)
{
    // Without brackets the text is read as RMS only if it begins with RMS_SNODE, so nodes=abc is
    // an error after it and ignored before it. Values may be hexadecimal: 0x10 is 16 and passes
    // for ptile, 0x21 is 33 and doesn't. A configured limit of "0" or "many" doesn't let 1025
    // through. A blank after RMS_SNODE makes it an unknown word, while a section of blanks passes.
    struct {
        const char *text;
        const char *nodes;
        int rc;
    } cases[] = {
        {"RMS[RMS_SNODE; nodes=4]", NULL, 1},
        {"RMS[RMS_SNODE; RMS_SLOAD]", NULL, -14},
        {"RMS[rails=2; railmask=3]", NULL, -3},
        {"RMS[nodes=2; ptile=2]", NULL, -2},
        {"RMS[nodes]", NULL, -8},
        {"RMS[nodes=0]", NULL, -4},
        {"RMS[nodes=4 x]", NULL, -4},
        {"RMS[ptile=0x10]", NULL, 1},
        {"RMS[ptile=0x21]", NULL, -5},
        {"RMS[railmask=-5]", NULL, 1},
        {"RMS[rails=33]", NULL, -6},
        {"RMS[nodes=1025]", NULL, -4},
        {"RMS[nodes=1025]", "2048", 1},
        {"RMS[nodes=1025]", "0", -4},
        {"RMS[nodes=1025]", "many", -4},
        {"RMS[]", NULL, 1},
        {"RMS[   ]", NULL, 1},
        {"RMS[foo=1]", NULL, -1},
        {"RMS[RMS_SNODE ]", NULL, -1},
        {"RMS[base]", NULL, -12},
        {"RMS_SNODE; nodes=abc", NULL, -4},
        {"nodes=abc; RMS_SNODE", NULL, 0},
        {"nodes=abc", NULL, 0},
        {"foo; RMS[nodes=2]", NULL, 1},
        {"fooRMS[nodes=2]", NULL, 0},
        {"RMS[  ", NULL, -22},
    };
    for (auto &c : cases) {
        // The same text appears under several limits, so the trace has to show the limit as well.
        SCOPED_TRACE(std::string(c.text) + " / " + (c.nodes ? c.nodes : "-"));
        EXPECT_EQ(rmsSyntaxCheck(c.text, table(c.nodes)), c.rc);
    }
    std::string base255 = "RMS[base=" + std::string(255, 'b') + "]";
    // 255 characters are the longest base accepted; the next length up gives -13.
    EXPECT_EQ(rmsSyntaxCheck(base255.c_str(), table(NULL)), 1);
    EXPECT_EQ(rmsSyntaxCheck(("RMS[base=" + std::string(256, 'b') + "]").c_str(), table(NULL)), -13);
    EXPECT_STREQ(getRmsErrStr(), "rmsSyntaxCheck: RMS base value is too long.");

    int n = 0;
    // The leading blank is skipped and the leading zero selects base 8, so -010 is -8 and not -10.
    EXPECT_EQ(verifyFieldWithDigits(" -010", -100, 100, &n), 1);
    EXPECT_EQ(n, -8);
    // This is 2 to the power 32, which would turn into 0 if cut to 32 bits. Getting -2 shows that
    // the range is tested on a wider value first.
    EXPECT_EQ(verifyFieldWithDigits("4294967296", INT32_MIN, INT32_MAX, &n), -2);
    EXPECT_EQ(verifyFieldWithDigits(NULL, 0, 1, &n), -1);
}

TEST(ExtSchedPsetX1CrayLinux, Codes)
{
    // An empty CELLS= doesn't clash with PTILE=4, although CELLS=2 does. An empty CELL_LIST= still
    // counts as its first use, so giving it again is a repeat. A reversed range such as 3-1 is an
    // error here, unlike in CPU_LIST. A missing bracket gives -2 when the text starts with PSET
    // and -100 when no proper section start was found.
    struct {
        const char *text;
        int rc;
    } pset[] = {
        {"PSET[CELLS=2]", 1},          {"PSET[CELLS=2; PTILE=4]", -5},   {"PSET[CELLS=; PTILE=4]", 1},
        {"PSET[CELLS=0]", -6},         {"PSET[PTILE=65]", -7},           {"PSET[CELLS]", -9},
        {"PSET[CELLS=1; CELLS=2]", -4}, {"PSET[FOO=1]", -8},             {"PSET[CELL_LIST=0-3,127]", 1},
        {"PSET[CELL_LIST=128]", -11},  {"PSET[CELL_LIST=3-1]", -10},     {"PSET[CELL_LIST=0x1f]", 1},
        {"PSET[CELL_LIST=; CELL_LIST=1]", -4}, {"PSET[CELL_LIST=a]", -10}, {"xPSET[CELLS=2]", 0},
        {"xPSET[CELLS=2", -100},       {"PSET[CELLS=2", -2},             {"PSET[CELLS=4294967297]", 1},
    };
    for (auto &c : pset) {
        SCOPED_TRACE(c.text);
        // With NULL for the output the text is checked and just the code comes back.
        EXPECT_EQ(psetSyntaxCheck(c.text, NULL, table(NULL)), c.rc);
    }
    psetExtOptions out = {};
    ASSERT_EQ(psetSyntaxCheck("PSET[CELL_LIST= 0-3 ; PTILE=64]", &out, table(NULL)), 1);
    EXPECT_STREQ(out.cellList, "0-3");
    EXPECT_EQ(out.ptile, 64);
    // The cell list was allocated for the caller, so it is released here.
    free(out.cellList);
    EXPECT_STREQ(psetStrError(-11), "Syntax error, cell id in PSET CELL_LIST must be between 0 and 127");
    EXPECT_STREQ(psetStrError(-12), "");

    // Keywords are matched without regard to case, so "MSP; msp" is a repeat (-4), while MSP with
    // SSP is a conflict (-7). An empty section is allowed.
    struct {
        const char *text;
        int rc;
    } x1[] = {{"X1[MSP]", 1}, {"X1[]", 1}, {"X1[MSP; SSP]", -7}, {"X1[MSP; msp]", -4},
              {"X1[MSP=1]", -6}, {"X1[VSP]", -5}, {"", 0}};
    for (auto &c : x1) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(crayX1SyntaxCheck(c.text, NULL, table(NULL)), c.rc);
    }
    crayX1ExtOptions mode = {};
    EXPECT_EQ(crayX1SyntaxCheck("X1[ssp]", &mode, table(NULL)), 1);
    EXPECT_EQ(mode.mode, CRAYX1_MODE_SSP);

    crayLinuxExtOptions cl = {};
    // The content is handed over as it stands: semicolons and equals signs have no meaning here.
    // Just the brackets are checked, as the next failing case shows.
    EXPECT_EQ(craylinuxSyntaxCheck("CRAYLINUX[any ; text=at all]", &cl, table(NULL)), 1);
    EXPECT_STREQ(cl.text, "any ; text=at all");
    free(cl.text);
    EXPECT_EQ(craylinuxSyntaxCheck("CRAYLINUX[", NULL, table(NULL)), -2);
    EXPECT_STREQ(craylinuxStrError(-9), "Syntax error, Unknown Error <-9>");
}

TEST(ExtSchedSlurm, OptionsAndNodeLists)
{
    // A zero mincpus doesn't count as set and may be given again; an empty one does count. Node
    // names must begin with a letter and may hold a hyphen. After brackets with a range, more text
    // is refused (a[1-3]x), but after a plain list it passes (a[1,2]x). A constraint may end in |
    // but not start with it, and a repeated constraint gives -57 instead of the general -52.
    struct {
        const char *text;
        int rc;
    } cases[] = {
        {"SLURM[] ", 1},
        {"SLURM[ ; ]", 1},
        {"no section", 0},
        {"SLURM[nodes=4-2]", -53},
        {"SLURM[nodes=x]", -53},
        {"SLURM[nodes=2; nodes=3]", -52},
        {"SLURM[mincpus=-1]", -54},
        {"SLURM[mincpus=; mincpus=4]", -52},
        {"SLURM[mincpus=0; mincpus=4]", 1},
        {"SLURM[mem=1x]", -55},
        {"SLURM[tmp=x]", -56},
        {"SLURM[nodelist=a[1-3,5],b_2,c-d]", 1},
        {"SLURM[nodelist=1a]", -58},
        {"SLURM[nodelist=a[1-3]x]", -58},
        {"SLURM[nodelist=a[1,b]]", -58},
        {"SLURM[nodelist=a[[1]]]", -58},
        {"SLURM[nodelist=a[3-1]]", -58},
        {"SLURM[nodelist=[1-3]]", -58},
        {"SLURM[nodelist=a[1,2]x]", 1},
        {"SLURM[exclude=node1; exclude=node2]", -52},
        {"SLURM[exclude=n!]", -59},
        {"SLURM[constraint=intel&gpu|bigmem]", 1},
        {"SLURM[constraint=intel|]", 1},
        {"SLURM[constraint=|intel]", -57},
        {"SLURM[constraint=a; constraint=b]", -57},
        {"SLURM[contiguous=maybe]", -60},
        {"SLURM[mincpus]", -6},
        {"SLURM[cpus=2]", -51},
        {"SLURM[nodelist=a[1-3]", -4},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(slurmSyntaxCheck(c.text, NULL), c.rc);
    }
    slurmExtOptions out = {};
    ASSERT_EQ(slurmSyntaxCheck("SLURM[nodes=2-4; mincpus=8; mem=1024; tmp=100; contiguous=yes; exclude=]", &out),
              1);
    EXPECT_EQ(out.nodesMin, 2);
    EXPECT_EQ(out.nodesMax, 4);
    EXPECT_EQ(out.mincpus, 8);
    EXPECT_EQ(out.contiguous, 1);
    // An option given without a value is stored as a marker text, while one not given stays NULL,
    // as nodelist does. Code that reads the result can tell the two apart.
    EXPECT_STREQ(out.exclude, EXTSCH_OPTION_DISABLE);
    EXPECT_EQ(out.nodelist, nullptr);
    freeSlurmExtOptions(&out);
    slurmExtOptions empty = {};
    ASSERT_EQ(slurmSyntaxCheck("SLURM[nodes=; contiguous=NO]", &empty), 1);
    // -1 stands for "given but empty" in both ends of the range and for NO in contiguous. The 0
    // from the initializer is left to mean "not given". Neither option stores text, so nothing has
    // to be released.
    EXPECT_EQ(empty.nodesMin, -1);
    EXPECT_EQ(empty.nodesMax, -1);
    EXPECT_EQ(empty.contiguous, -1);
    EXPECT_STREQ(extschedStrError(-58), "Syntax error, incorrect SLURM option for NODELIST");
}
