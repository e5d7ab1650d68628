/*
 * Runs the job submission option parser on small argument vectors and checks its return code, the
 * submit record it fills and the exact message it leaves. Call carries one such run: rec is the
 * record, buf the message buffer, and key reads a value from the record's extension. Setting
 * SUB_MODIFY in rec.options before run selects modification mode, where reset forms such as -qn
 * are recorded in the delOptions fields. The parser also works on process globals such as
 * optionFileName, additionMervotInfo, packMode and zukerrno, so tests that depend on one set it up
 * or put it back themselves.
 */
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "option_call.h"
#include "test_support.h"
#include "zuk.h"
#include "zuk.init.h"

using optcall::Call;

namespace {

// Death tests of this file re-run the binary for the child, restored after.
struct DeathStyle {
    // Member initializers run before the constructor body, so this holds the style from before the
    // change.
    std::string saved = GTEST_FLAG_GET(death_test_style);
    DeathStyle() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
    ~DeathStyle() { GTEST_FLAG_SET(death_test_style, saved); }
};

TEST(SetOptionLimits, TimeLimitsInSecondsWithHostSpec)
{
    // Arguments are minutes and the slot holds seconds, so 1:30 gives 90 * 60 = 5400. The big
    // values guard 32-bit arithmetic: 71582789 hours are 4294967340 minutes, which would wrap to
    // 44, and 35791395 minutes are 2147483700 seconds, just past INT_MAX. A slot of -1 means that
    // no limit was set.
    struct {
        const char *arg;
        int rc;
        int slot0;
        const char *hostSpec;
        const char *message;
    } cases[] = {
        {"90", 0, 5400, nullptr, ""},
        {"1:30/hostA", 0, 5400, "hostA", ""},
        {"1:30/", 0, 5400, nullptr, ""},
        {"71582789:0", -1, -1, nullptr, "71582789:0: CPULIMIT value is too big"},
        {"35791395", -1, -1, nullptr, "35791395: CPULIMIT value is too big"},
        {"1:x", -1, -1, nullptr, "1:x: Bad CPULIMIT specification"},
        {"-5", -1, -1, nullptr, "-5: Bad CPULIMIT specification"},
    };
    for (const auto &c : cases) {
        Call call;
        EXPECT_EQ(call.run({"-c", c.arg}), c.rc) << c.arg;
        EXPECT_EQ(call.rec.rLimits[0], c.slot0) << c.arg;
        EXPECT_STREQ(call.rec.hostSpec, c.hostSpec) << c.arg;
        EXPECT_STREQ(call.buf, c.message) << c.arg;
    }
    Call run;
    // The run limit does not take the empty host part that -c accepts above.
    EXPECT_EQ(run.run({"-W", "1:30/"}), -1);
    EXPECT_STREQ(run.buf, "1:30/: Bad RUNLIMIT specification");
}

// Each number of [hours:]minutes is a decimal integer of 0 or more: a
// negative one is refused as badly formed, whichever part and option it is.
TEST(SetOptionLimits, NegativeTimeNumbersAreBadSpecifications)
{
    struct {
        const char *option, *arg, *message;
    } cases[] = {
        {"-c", "1:-5", "1:-5: Bad CPULIMIT specification"},
        {"-W", "-1:30", "-1:30: Bad RUNLIMIT specification"},
        {"-We", "-5", "-5: Bad RUNTIME specification"},
        {"-We", "2:-1", "2:-1: Bad RUNTIME specification"},
    };
    for (const auto &c : cases) {
        Call call;
        EXPECT_EQ(call.run({c.option, c.arg}), -1) << c.option << " " << c.arg;
        EXPECT_STREQ(call.buf, c.message) << c.option << " " << c.arg;
    }
}

TEST(SetOptionLimits, FirstValueWinsAndResetFormsInModification)
{
    Call twice;
    // The second -W is ignored without an error, so the slot keeps 90 minutes in seconds.
    EXPECT_EQ(twice.run({"-W", "1:30", "-W", "2:00"}), 0);
    EXPECT_EQ(twice.rec.rLimits[9], 5400);

    Call mod;
    mod.rec.options = SUB_MODIFY;
    EXPECT_EQ(mod.run({"-Wn", "-W", "10"}), -1);
    EXPECT_STREQ(mod.buf, "You cannot modify and reset at the same time");
    // -2 is what -Wn left in the slot; the refused -W 10 did not replace it.
    EXPECT_EQ(mod.rec.rLimits[9], -2);
}

TEST(SetOptionLimits, SizeLimitsBySlotAndUnit)
{
    // Sizes are kept in KB, so 2G becomes 2 * 1024 * 1024 = 2097152. A value that does not fit an
    // int goes to rLimits64 and leaves rLimits at -1. Zero is valid for -C but not for -F, and the
    // refused -p 2147483647 still remains in its slot.
    struct {
        const char *opt, *arg;
        int slot;
        int value;
        long long value64;
        const char *message;
    } cases[] = {
        {"-F", "100", 1, 100, -1, ""},
        {"-F", "2G", 1, 2097152, -1, ""},
        {"-F", "3000000000", 1, -1, 3000000000LL, ""},
        {"-C", "0", 4, 0, -1, ""},
        {"-F", "0", 1, -1, -1,
         "FILELIMIT value <0> is not valid. Limit must be a positive integer. You can use the following units for "
         "the limit: KB (or K), MB (or M), GB (or G), TB (or T), PB (or P), EB (or E), ZB (or Z)"},
        {"-D", "lots", 2, -1, -1,
         "DATALIMIT value <lots> is not valid. Limit must be a positive integer. You can use the following units "
         "for the limit: KB (or K), MB (or M), GB (or G), TB (or T), PB (or P), EB (or E), ZB (or Z)"},
        {"-T", "0", 11, -1, -1, "0: THREADLIMIT value should be a positive integer\n"},
        {"-p", "x", 10, -1, -1, "x: PROCESSLIMIT value should be a positive integer"},
        {"-p", "2147483647", 10, 2147483647, -1, "2147483647: PROCESSLIMIT value is too big\n"},
    };
    for (const auto &c : cases) {
        Call call;
        // An empty expected message stands for success, so the table needs no column for the
        // return code.
        EXPECT_EQ(call.run({c.opt, c.arg}), c.message[0] == '\0' ? 0 : -1) << c.opt << c.arg;
        EXPECT_EQ(call.rec.rLimits[c.slot], c.value) << c.opt << c.arg;
        // Both arrays are checked in each case, to prove that a value lands in one of them and not
        // in both.
        EXPECT_EQ(call.rec.rLimits64[c.slot], c.value64) << c.opt << c.arg;
        EXPECT_STREQ(call.buf, c.message) << c.opt << c.arg;
    }
}

TEST(SetOptionLimits, HardMemoryLimitMark)
{
    Call hard;
    EXPECT_EQ(hard.run({"-M", "4G!"}), 0);
    EXPECT_EQ(hard.key(SUBMIT_EXT_HARD_MEMLIMIT), "Y");
    EXPECT_GT(hard.rec.rLimits[5], 0);
    Call soft;
    EXPECT_EQ(soft.run({"-M", "4G"}), 0);
    EXPECT_EQ(soft.key(SUBMIT_EXT_HARD_MEMLIMIT), "N");
    // The mark changes just the extension key; the size is read the same with and without it.
    EXPECT_EQ(soft.rec.rLimits[5], hard.rec.rLimits[5]);
}

TEST(SetOptionGrammars, RunTimeEstimatePercentages)
{
    // The whole percentage sits above bit 24 and the hundredths below it. A single decimal digit
    // therefore counts as tenths: 75.5 stores 50 and 75.05 stores 5.
    struct {
        const char *arg;
        int rc;
        int value;
        const char *message;
    } cases[] = {
        {"75.5", 0, (75 << 24) | 50, ""},
        {"75.05", 0, (75 << 24) | 5, ""},
        {"100", 0, 100 << 24, ""},
        {"0", -1, 0, "0: Completion percentage must be a value greater than 0 and less than or equal to 100"},
        {"100.01", -1, 0,
         "100.01: Completion percentage must be a value greater than 0 and less than or equal to 100"},
        {"75%", -1, 0, "75%: Do not include the '%' symbol when running kelvo -Wep"},
        {"7.123", -1, 0, "7.123: More than 2 digits after the decimal point"},
        {"50/hostA", -1, 0,
         "50/hostA: Host specification is not allowed for -We+ or -Wep. Execution host specification will be used"},
    };
    for (const auto &c : cases) {
        Call call;
        EXPECT_EQ(call.run({"-Wep", c.arg}), c.rc) << c.arg;
        EXPECT_EQ(call.rec.runtimeEstimation, c.value) << c.arg;
        EXPECT_STREQ(call.buf, c.message) << c.arg;
        // The bit is set for refused values as well, so it does not prove that an estimate was
        // stored.
        EXPECT_TRUE(call.rec.options3 & SUB3_RUNTIME_ESTIMATION_PERC);
    }
    Call mod;
    mod.rec.options = SUB_MODIFY;
    // -We 10 is stored first as 600 seconds. The conflict shows up at -We+, and the earlier value
    // stays in the record.
    EXPECT_EQ(mod.run({"-We", "10", "-We+", "20"}), -1);
    EXPECT_STREQ(mod.buf, "You must use only one of -We, -We+, or -Wep to modify estimated run time");
    EXPECT_EQ(mod.rec.runtimeEstimation, 600);
}

TEST(SetOptionGrammars, TaskCounts)
{
    // A missing minimum counts as 1, a single number sets both ends, and a slash separates like a
    // comma. For 8,4 both numbers are already stored when the order is refused, while a,4 leaves
    // the two fields at 0.
    struct {
        const char *arg;
        int rc, min, max;
        const char *message;
    } cases[] = {
        {",8", 0, 1, 8, ""},
        {"4", 0, 4, 4, ""},
        {"2/6", 0, 2, 6, ""},
        {"8,4", -1, 8, 4, "Bad argument for option -n"},
        {"a,4", -1, 0, 0, "Bad argument for option -n"},
        {"0", -1, 0, 0, "The number of processors must be a positive integer"},
    };
    for (const auto &c : cases) {
        Call call;
        EXPECT_EQ(call.run({"-n", c.arg}), c.rc) << c.arg;
        EXPECT_EQ(call.rec.numProcessors, c.min) << c.arg;
        EXPECT_EQ(call.rec.maxNumProcessors, c.max) << c.arg;
        EXPECT_STREQ(call.buf, c.message) << c.arg;
    }
}

TEST(SetOptionGrammars, CheckpointWords)
{
    // The parser hands the method over through this environment variable, so the test starts with
    // it unset and keeps its own change scoped.
    testsupport::ScopedEnv method("ZUK_WOLMEK_METHOD", nullptr);
    Call call;
    EXPECT_EQ(call.run({"-k", "/ckpt 30 init=10 method=mine"}), 0);
    EXPECT_STREQ(call.rec.chkpntDir, "/ckpt");
    // Both periods are given in minutes and stored in seconds: 30 becomes 1800 and init=10 becomes
    // 600.
    EXPECT_EQ(call.rec.chkpntPeriod, 1800);
    EXPECT_EQ(call.rec.initChkpntPeriod, 600);
    EXPECT_STREQ(getenv("ZUK_WOLMEK_METHOD"), "mine");
    EXPECT_EQ(call.rec.options & (SUB_CHKPNT_DIR | SUB_CHKPNT_PERIOD), SUB_CHKPNT_DIR | SUB_CHKPNT_PERIOD);
    EXPECT_TRUE(call.rec.options3 & SUB3_INIT_CHKPNT_PERIOD);

    struct {
        // Each message starts with the word at fault, not the whole argument. In the first case 10
        // is taken as the period, so the second bare number is the bad one.
        const char *arg, *message;
    } bad[] = {
        {"/c 10 20", "20: Bad checkpoint period value"},
        {"/c method=", "method=: Syntax error. Correct syntax is method=name of your checkpoint method"},
        {"/c init=", "init=: Syntax error. Specify a positive integer for initial checkpoint period: init=<minutes>"},
        {"/c init=0", "init=0: Incorrect initial checkpoint period value. Specify a positive integer"},
        {"/c fast",
         "fast: Syntax error. Correct syntax is mirt -k \"chkpnt_dir [init=<initial_checkpoint_period>] "
         "[<checkpoint_period>] [method=<checkpoint_method>]\""},
    };
    for (const auto &b : bad) {
        Call c;
        EXPECT_EQ(c.run({"-k", b.arg}), -1) << b.arg;
        EXPECT_STREQ(c.buf, b.message) << b.arg;
        // The directory word was fine in each case, but a later bad word keeps the option from
        // being marked as given.
        EXPECT_FALSE(c.rec.options & SUB_CHKPNT_DIR) << b.arg;
    }
}

TEST(SetOptionModify, ResetFormsAndTheirConflicts)
{
    Call both;
    both.rec.options = SUB_MODIFY;
    // The conflict is found although the two forms are separate options, because the reset looks
    // at what -q has already recorded.
    EXPECT_EQ(both.run({"-q", "a", "-qn"}), -1);
    EXPECT_STREQ(both.buf, "You cannot modify and reset at the same time");

    Call reset;
    reset.rec.options = SUB_MODIFY;
    EXPECT_EQ(reset.run({"-qn", "-Jn"}), 0);
    // A reset is recorded in delOptions alone; the matching bit in options stays clear, so setting
    // and resetting remain distinguishable.
    EXPECT_EQ(reset.rec.delOptions, SUB_QUEUE | SUB_JOB_NAME);
    EXPECT_FALSE(reset.rec.options & SUB_QUEUE);

    // -Hn resets the hold, not the job name.
    Call hold;
    hold.rec.options = SUB_MODIFY;
    EXPECT_EQ(hold.run({"-J", "job", "-Hn"}), 0);
    EXPECT_STREQ(hold.rec.jobName, "job");
    EXPECT_FALSE(hold.rec.delOptions & SUB_JOB_NAME);
    // The hold has its bit in the second reset word, apart from the queue and job name bits.
    EXPECT_TRUE(hold.rec.delOptions2 & SUB2_HOLD);
    Call held;
    held.rec.options = SUB_MODIFY;
    // Setting and resetting the hold conflict in the same way as for the queue above.
    EXPECT_EQ(held.run({"-H", "-Hn"}), -1);
    EXPECT_STREQ(held.buf, "You cannot modify and reset at the same time");

    // Outside modification mode a reset form is the option itself.
    Call plain;
    EXPECT_EQ(plain.run({"-Bn"}), 0);
    EXPECT_TRUE(plain.rec.options & SUB_NOTIFY_BEGIN);
    EXPECT_EQ(plain.rec.delOptions, 0);
}

TEST(SetOptionModify, RerunAndNotificationPairs)
{
    Call rerun;
    EXPECT_EQ(rerun.run({"-r", "-rn"}), -1);
    EXPECT_STREQ(rerun.buf, "You cannot set a job to be rerunnable and not-rerunnable at the same time");

    Call modRerun;
    modRerun.rec.options = SUB_MODIFY;
    EXPECT_EQ(modRerun.run({"-rn"}), 0);
    // In modification mode -rn means removing the rerunnable attribute, so it becomes a reset bit.
    EXPECT_TRUE(modRerun.rec.delOptions & SUB_RERUNNABLE);

    Call notify;
    EXPECT_EQ(notify.run({"-N", "-Ne"}), -1);
    EXPECT_STREQ(notify.buf, "Cannot specify -N and -Ne at the same time");
    Call notifyEnd;
    EXPECT_EQ(notifyEnd.run({"-Ne"}), 0);
    // -Ne has no bit in the options words tested here: it is bit 0 of a number kept in the
    // submission extension, and SUB_NOTIFY_END stays clear.
    EXPECT_EQ(getvalue4key(notifyEnd.rec.submitExt, SUBMIT_EXT_OPTIONS6) & 0x1, 0x1u);
    EXPECT_FALSE(notifyEnd.rec.options & SUB_NOTIFY_END);
}

TEST(SetOptionFiles, SameOutputAndErrorFileKeepsOnlyTheOutput)
{
    Call call;
    EXPECT_EQ(call.run({"-o", "x", "-e", "x"}), 0);
    EXPECT_STREQ(call.rec.outFile, "x");
    // The error file becomes an empty string, not a null pointer, and its option bit is cleared
    // with it.
    EXPECT_STREQ(call.rec.errFile, "");
    EXPECT_FALSE(call.rec.options & SUB_ERR_FILE);
    EXPECT_TRUE(call.rec.options & SUB_OUT_FILE);

    Call over;
    EXPECT_EQ(over.run({"-oo", "out", "-e", "err"}), 0);
    EXPECT_TRUE(over.rec.options2 & SUB2_OVERWRITE_OUT_FILE);
    // Overwriting is chosen per file, so -oo must not affect a plain -e.
    EXPECT_FALSE(over.rec.options2 & SUB2_OVERWRITE_ERR_FILE);
    EXPECT_STREQ(over.rec.errFile, "err");
}

TEST(SetOptionRules, TextsKeepTheLastValueAndMasksProtectTheCaller)
{
    Call last;
    EXPECT_EQ(last.run({"-q", "a", "-q", "b", "-n", "2", "-n", "3"}), 0);
    EXPECT_STREQ(last.rec.queue, "b");
    // Counts follow the opposite rule to texts: the first -n wins, as with the limits.
    EXPECT_EQ(last.rec.numProcessors, 2);

    // A clear mask bit skips the option, even with a bad argument; the
    // project's quote check still runs.
    Call masked;
    // The third argument of run is the mask for the first options word. Without the mask, /c fast
    // would be refused as a bad checkpoint word.
    EXPECT_EQ(masked.run({"-q", "x", "-k", "/c fast"}, true, ~(SUB_QUEUE | SUB_CHKPNT_DIR)), 0);
    EXPECT_EQ(masked.rec.queue, nullptr);
    Call quoted;
    EXPECT_EQ(quoted.run({"-P", "it's"}, true, ~SUB_PROJECT_NAME), -1);
    EXPECT_STREQ(quoted.buf, "it's: Project names cannot contain single quotes ('), or double quotes (\")");
}

TEST(SetOptionRules, OptionFileNameIsRefusedWhenTooLongAndMessagesStayBounded)
{
    // These globals outlive a test, so they are cleared before the first call to make the checks
    // below independent of test order.
    optionFlag = 0;
    optionFileName[0] = '\0';
    Call ok;
    EXPECT_EQ(ok.run({"-O", "opts"}), 0);
    EXPECT_EQ(optionFlag, 1);
    EXPECT_STREQ(optionFileName, "opts");

    Call longName;
    std::string name(40, 'f');
    EXPECT_EQ(longName.run({"-O", name}), -1);
    EXPECT_EQ(longName.buf, name + ": File name too long");
    // The refusal comes before any copying, so the name from the earlier call is still there.
    EXPECT_STREQ(optionFileName, "opts");

    // A quoted value far past the buffer is cut to fit; the heap buffer
    // has exactly the documented size, so ASan sees any overrun.
    struct submit rec;
    memset(&rec, 0, sizeof(rec));
    char *heapBuf = (char *)malloc(ZUK_OPT_MSG_LEN);
    heapBuf[0] = '\0';
    char *msg = heapBuf;
    // The single quote at the front is enough to have the project name refused, and the length
    // makes the message exceed the buffer.
    std::string big = "'" + std::string(10000, 'p');
    std::string list = optcall::optionList();
    char prog[] = "mirt", opt[] = "-P";
    char *argv[] = {prog, opt, &big[0], nullptr};
    // optind is the global scan position and still holds the end of the previous run. This direct
    // call bypasses Call, so the test itself has to restart the scan.
    optind = 1;
    // Masks of -1 have all bits set, so no option is skipped.
    EXPECT_EQ(setOption_(3, argv, &list[0], &rec, -1, -1, -1, -1, -1, -1, &msg), -1);
    // The cut text fills the buffer up to its last byte, which holds the terminator.
    EXPECT_EQ(strlen(heapBuf), (size_t)ZUK_OPT_MSG_LEN - 1);
    free(heapBuf);
    // The record is a plain struct here, so the extension that the parser allocated has to be
    // released by hand.
    freeSubmitExt(&rec.submitExt);
}

// A refused value that fills the whole buffer is cut, so that the
// message's own words after it always remain.
TEST(SetOptionRules, LongValuesAreCutBeforeTheMessageWords)
{
    // Each length is past what its option accepts, except for -c, which has no length rule here
    // and fails on the format instead.
    struct {
        const char *option;
        size_t length;
        const char *words;
    } cases[] = {
        {"-cwd", 4095, ": current working directory name too long"},
        {"-outdir", 4095, ": output directory name too long"},
        {"-o", 4096, ": File name too long"},
        {"-e", 4096, ": File name too long"},
        {"-i", 4096, ": File name too long"},
        {"-Z", 4096, ": File name too long"},
        {"-rnc", 4096, ": Notification command is too long"},
        {"-c", 8000, ": Bad CPULIMIT specification"},
    };
    for (const auto &c : cases) {
        Call call;
        // The leading slash makes the value an absolute path; it is included in the length.
        std::string value = "/" + std::string(c.length - 1, 'v');
        EXPECT_EQ(call.run({c.option, value}), -1) << c.option;
        std::string text = call.buf;
        // Room left for the value once the message words and the terminator are counted.
        size_t kept = ZUK_OPT_MSG_LEN - 1 - strlen(c.words);
        // This has to stop the test on failure, because substr throws when kept lies past the end
        // of the text.
        ASSERT_EQ(text.size(), kept + strlen(c.words)) << c.option;
        EXPECT_EQ(text.substr(kept), c.words) << c.option;
        EXPECT_TRUE(text.compare(0, kept, value, 0, kept) == 0) << c.option;
    }
}

TEST(SetOptionRules, VersionAndHelpEndTheProcessWithZero)
{
    // A fresh process for the child: the exit's leak check then scans only
    // what this test allocated.
    DeathStyle fresh;
    // The child has to end inside run: if the call returned, the statement would finish without an
    // exit and the test would fail. The empty pattern matches any standard error output.
    EXPECT_EXIT(
        {
            Call c;
            c.run({"-V"});
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            Call c;
            c.run({"-help"});
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(SetOptionRules, EndChecks)
{
    // Each of these options is valid alone; it is the combination, or the lack of a companion
    // option, that is refused.
    Call arrayInteractive;
    EXPECT_EQ(arrayInteractive.run({"-I", "-J", "a[1-3]"}), -1);
    EXPECT_STREQ(arrayInteractive.buf, "Interactive job not supported for job arrays");

    Call orphan;
    EXPECT_EQ(orphan.run({"-ti"}), -1);
    EXPECT_STREQ(orphan.buf, "Cannot specify -ti without -w");

    Call x11;
    // -XF brings in interactive mode by itself, without a separate -I.
    EXPECT_EQ(x11.run({"-XF"}), 0);
    EXPECT_TRUE(x11.rec.options & SUB_INTERACTIVE);
    EXPECT_TRUE(x11.rec.options3 & SUB3_XFJOB_EXCLUSIVE);
}

TEST(SetOptionResReq, SeveralOptionsMergeBySection)
{
    // Alternatives in rusage are combined pairwise, so two times two gives four. Select texts are
    // joined with && and put in parentheses, which keeps an inner || from changing the meaning. An
    // exclamation mark moves to the front of the merged order section, an empty section
    // disappears, and text outside any section becomes select.
    struct {
        std::vector<std::string> args;
        const char *resReq;
    } cases[] = {
        {{"-R", "rusage[mem=100||mem=200]", "-R", "rusage[swp=50||swp=60]"},
         " rusage[mem=100,swp=50||mem=200,swp=50||mem=100,swp=60||mem=200,swp=60]"},
        {{"-R", "rusage[mem=100||mem=200]", "-R", "rusage[swp=50]"}, " rusage[mem=100,swp=50||mem=200,swp=50]"},
        {{"-R", "order[mem]", "-R", "order[!ut]"}, " order[!mem:ut]"},
        {{"-R", "order[!ut]", "-R", "order[!mem]"}, " order[!ut:mem]"},
        {{"-R", "select[mem>100]", "-R", "select[swp>50]", "-R", "select[ut<1]"},
         " select[(mem>100)&&(swp>50)&&(ut<1)]"},
        {{"-R", "rusage[]", "-R", "rusage[mem=1]"}, " rusage[mem=1]"},
        {{"-R", "mem>1 rusage[mem=1]", "-R", "same[type]"}, " select[mem>1] rusage[mem=1] same[type]"},
        {{"-R", " - "}, "type == any"},
    };
    for (auto &c : cases) {
        Call call;
        EXPECT_EQ(call.run(c.args), 0) << c.resReq << call.buf;
        EXPECT_STREQ(call.rec.resReq, c.resReq);
        EXPECT_TRUE(call.rec.options & SUB_RES_REQ);
    }
}

TEST(SetOptionResReq, RefusedCombinations)
{
    Call span;
    testing::internal::CaptureStderr();
    // Repeating span is refused even if both texts are the same. The wording goes to standard
    // error although the call has a message buffer, so it is captured.
    EXPECT_EQ(span.run({"-R", "span[hosts=1]", "-R", "span[hosts=1]"}), -1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Syntax Error: Multiple -R resource requirement strings are not supported on \"span\""),
              std::string::npos);
    EXPECT_EQ(zukerrno, 95);

    Call compound;
    EXPECT_EQ(compound.run({"-R", "2*{select[a]}", "-R", "select[b]"}), -1);
    EXPECT_STREQ(compound.buf, "Compound and alternative resource requirement cannot work with multiple -R options");

    Call bang;
    EXPECT_EQ(bang.run({"-R", "order[a!b]"}), -1);
    EXPECT_STREQ(bang.buf, "Specify \"!\" at the start of the order[] section for resource requirement");

    Call slots;
    EXPECT_EQ(slots.run({"-R", "rusage[mem=1:slots=2]"}), -1);
    // Searching backwards from position 0 can match only there, so this tests the beginning of the
    // message and leaves the rest open.
    EXPECT_EQ(std::string(slots.buf).rfind("Built-in resource \"slots\" is not supported", 0), 0u);

    Call unclosed;
    EXPECT_EQ(unclosed.run({"-R", "rusage[mem=1"}), -1);
    // A missing bracket is reported through the same error number as the repeated span.
    EXPECT_EQ(zukerrno, 95);
}

// With more than one -R, a compound or multi-phase text is refused with a
// message that ends without a line end, in the buffer and on standard error.
TEST(SetOptionResReq, CombinationRefusalsEndWithoutALineEnd)
{
    // Each case runs twice, once with the message buffer and once without, because the same words
    // must reach both outputs.
    struct {
        std::vector<std::string> args;
        const char *message;
    } cases[] = {
        {{"-R", "2*{select[a]}", "-R", "select[b]"},
         "Compound and alternative resource requirement cannot work with multiple -R options"},
        {{"-R", "rusage[mem=(100 50):duration=(1 2)]", "-R", "select[b]"},
         "Multi-phase resource requirement cannot work with multiple -R options"},
    };
    for (const auto &c : cases) {
        Call inBuffer;
        EXPECT_EQ(inBuffer.run(c.args), -1);
        EXPECT_STREQ(inBuffer.buf, c.message);
        Call toStderr;
        // Capturing starts after the first run, so the comparison covers just what the run without
        // a buffer prints.
        testing::internal::CaptureStderr();
        EXPECT_EQ(toStderr.run(c.args, false), -1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    }
}

// -ext: a string the checker takes is stored and marked; a refused one
// gives the checker's text, then the setter's own, and sets nothing.
TEST(SetOptionFamilies, ExternalSchedulerOptionIsChecked)
{
    testsupport::TempDir dir;
    dir.write("zor.conf", "ZOR_CONFDIR=" + dir.path() + "\nZOR_SERVERDIR=" + dir.path() +
                              "\nZOR_ENABLE_VOQ=N\nZOR_ENABLE_EXTSCHEDULER=y\n");
    // The environment change and the configuration read from it stay in a child process and cannot
    // reach the other tests.
    testsupport::expectInChild([&] {
        setenv("ZOR_ENVDIR", dir.path().c_str(), 1);
        Call valid;
        EXPECT_EQ(valid.run({"-ext", "CPUSET[CPU_LIST=1]"}), 0) << valid.buf;
        EXPECT_STREQ(valid.rec.extsched, "CPUSET[CPU_LIST=1]");
        // Both bits have to be present, hence the comparison with the full mask and not a test for
        // nonzero.
        EXPECT_EQ(valid.rec.options2 & (SUB2_EXTSCHED | 0x800), SUB2_EXTSCHED | 0x800);

        Call refused;
        EXPECT_EQ(refused.run({"-extsched", "CPUSET[CPU_LIST=x]"}), -1);
        EXPECT_STREQ(refused.buf, "Extsched option syntax error");
        EXPECT_EQ(refused.rec.extsched, nullptr);
        EXPECT_EQ(refused.rec.options2 & SUB2_EXTSCHED, 0);
        // On standard error the setter's own words end without a line end.
        const struct {
            // The checker prints its own line first, ended by a newline, and the setter's words
            // follow directly.
            const char *value, *stderrText;
        } printedCases[] = {
            {"CPUSET[CPU_LIST=x]", "checkCpuList(): The CPU ID must be a positive integer or 0\nExtsched option syntax error"},
            {"X1[bogus=1]", "Syntax error, unknown X1 option\nExtsched option syntax error"},
        };
        for (const auto &p : printedCases) {
            Call printed;
            testing::internal::CaptureStderr();
            EXPECT_EQ(printed.run({"-ext", p.value}, false), -1);
            EXPECT_EQ(testing::internal::GetCapturedStderr(), p.stderrText);
            EXPECT_EQ(printed.rec.extsched, nullptr);
        }
    });
}

TEST(SetOptionGrammars, PendingLimitsFrequencyAndWarnings)
{
    Call call;
    // The pending limit 1:30 and the warning time 2 are stored in seconds, as 5400 and 120. The
    // frequency is scaled by a million, so 2.5 becomes 2500000, and the action name gets the SIG_
    // prefix.
    EXPECT_EQ(call.run({"-ptl", "1:30", "-freq", "2.5", "-wa", "CHKPNT", "-wt", "2"}), 0);
    EXPECT_EQ(call.key(1030), "5400");
    EXPECT_EQ(call.key(1012), "2500000");
    EXPECT_STREQ(call.rec.warningAction, "SIG_CHKPNT");
    EXPECT_EQ(call.rec.warningTimePeriod, 120);

    Call freq;
    EXPECT_EQ(freq.run({"-freq", "2000GHz"}), -1);
    EXPECT_EQ(std::string(freq.buf).rfind("CPU frequency <2000GHz> is not valid.", 0), 0u);

    Call smt;
    EXPECT_EQ(smt.run({"-smt", "-1"}), -1);
    // This message starts with the option name, where most others start with the refused value.
    EXPECT_STREQ(smt.buf, "-smt: This value must be a positive integer");
}

TEST(SetOptionGrammars, BadArgumentVectorRaisesTheException)
{
    // Gives the child a fresh process, so that the handler registered inside it never exists in
    // the test program itself.
    DeathStyle fresh;
    // Without a message pointer the usage handler ends the process.
    EXPECT_EXIT(
        {
            bExceptionTabInit();
            zuk_catch("ZUK_BAD_MIRTARGS", mySubUsage_);
            Call c;
            c.run({"-I", "-K"}, false);
        },
        ::testing::ExitedWithCode(255), "");
    Call c;
    // With a message buffer the same kind of conflict is returned to the caller as -1, and the
    // process goes on.
    EXPECT_EQ(c.run({"-I", "-Ip"}), -1);
    Call warn;
    EXPECT_EQ(warn.run({"-wa", "NOSUCH"}), -1);
    EXPECT_EQ(zukerrno, 224);
}

TEST(SetOptionFamilies, UserGroupsAndGpu)
{
    Call group;
    EXPECT_EQ(group.run({"-G", "grp"}), 0);
    EXPECT_STREQ(group.rec.userGroup, "grp");
    EXPECT_TRUE(group.rec.options & SUB_USER_GROUP);

    Call mod;
    mod.rec.options = SUB_MODIFY;
    EXPECT_EQ(mod.run({"-G", "a", "-G", "b"}), -1);
    EXPECT_STREQ(mod.buf, "You cannot modify and reset at the same time");
    // The first -G has already recorded its reset bit when the second one is refused.
    EXPECT_TRUE(mod.rec.delOptions4 & SUB4_EXCLUDE_USER_GROUPS);

    Call longName;
    std::string name(512, 'g');
    EXPECT_EQ(longName.run({"-G", name}), -1);
    // The name is refused at 512 characters but still fits the message buffer, so it appears
    // uncut.
    EXPECT_EQ(longName.buf, name + ":  user group name too long");

    Call gpu;
    // The output is captured to keep the test log quiet; its text is not part of the check.
    testing::internal::CaptureStderr();
    EXPECT_EQ(gpu.run({"-gpu", "-"}), 0);
    testing::internal::GetCapturedStderr();
    // A lone dash asks for the defaults, and these are written out as explicit keys, so a reader
    // of the extension finds values there and not gaps.
    EXPECT_EQ(gpu.key(1036), "-1");
    EXPECT_EQ(gpu.key(1037), "4");
    EXPECT_EQ(gpu.key(1038), "-1");
    EXPECT_EQ(gpu.key(1085), "-1");
    EXPECT_TRUE(gpu.rec.options4 & SUB4_GPU_REQ);
}

TEST(SetOptionFamilies, ExclusiveFilesHostFileAndPackRefusals)
{
    Call cmd;
    EXPECT_EQ(cmd.run({"-Zs", "s", "-Z", "c"}), -1);
    EXPECT_STREQ(cmd.buf, "Zsn|Zs|Z options are exclusive");
    Call in;
    EXPECT_EQ(in.run({"-i", "a", "-is", "b"}), -1);
    EXPECT_STREQ(in.buf, "is|i options are exclusive");
    // The first file name stays in the record after the refusal; only the return code and message
    // tell that the call failed.
    EXPECT_STREQ(in.rec.inFile, "a");

    Call hostFile;
    EXPECT_EQ(hostFile.run({"-hostfile", "/h", "-n", "2"}), -1);
    EXPECT_STREQ(hostFile.buf, "Cannot specify a candidate host list (-m option) or number of tasks for a job (-n "
                               "option) with a user-specified host file (-hostfile option)");

    // packMode is global and changes how every later call treats its options, so it goes back to 0
    // right after the run. -q comes before -I to show that options ahead of the refused one are
    // already stored.
    packMode = 1;
    Call pack;
    EXPECT_EQ(pack.run({"-q", "a", "-I"}), -1);
    packMode = 0;
    EXPECT_STREQ(pack.buf, "Option -I is not supported in -pack job submission file");
    EXPECT_STREQ(pack.rec.queue, "a");
}

TEST(SetOptionFamilies, MethodsAndAffinity)
{
    Call methods;
    EXPECT_EQ(methods.run({"-a", "m1(x) u1"}), 0);
    EXPECT_EQ(methods.key(1060), "m1(x) u1");
    // The argument is kept twice, in the extension and in this global, and the two differ once the
    // site adds methods of its own.
    EXPECT_STREQ(additionMervotInfo, "m1(x) u1");
    // The hook keeps earlier copies for their holders: give this one back
    // so that a later test replacing it leaks nothing.
    free(additionMervotInfo);
    additionMervotInfo = NULL;

    // The site's mandatory methods come first, with their own arguments; a
    // user method they name already is dropped.
    char *saved = zukParams[ZP_ZUK_MERVOT_METHOD].paramValue;
    char site[] = "M1(a b) M2";
    zukParams[ZP_ZUK_MERVOT_METHOD].paramValue = site;
    Call merged;
    EXPECT_EQ(merged.run({"-a", "M1(x) U1 U2(y)"}), 0);
    zukParams[ZP_ZUK_MERVOT_METHOD].paramValue = saved;
    // M1 keeps the site's arguments (a b), and the user's M1(x) is gone. U1 and U2(y) follow in
    // the order given.
    EXPECT_EQ(merged.key(1060), "M1(a b) M2 U1 U2(y)");
    // The global keeps the user's text unchanged, without the site's methods.
    EXPECT_STREQ(additionMervotInfo, "M1(x) U1 U2(y)");
    free(additionMervotInfo);
    additionMervotInfo = NULL;

    std::string many = "m(a";
    // The text already holds one argument, so 128 more make 129, one past the limit.
    for (int i = 0; i < 128; i++)
        many += ",a";
    many += ")";
    struct {
        std::string arg, message;
    } refused[] = {
        {"m(x", "m(x: Parentheses specifying mervot/hulmer arguments do not match"},
        {"m)x", "m)x: Parentheses specifying mervot/hulmer arguments do not match"},
        {"(x)", "(x): Incorrect use of mervot/hulmer argument parentheses"},
        {many, many + ": The number of mervot/hulmer arguments exceeds 128"},
        {"m(" + std::string(1025, 'z') + ")",
         "m(" + std::string(1025, 'z') + "): Mervot/Hulmer argument exceeds 1024 characters"},
    };
    for (const auto &r : refused) {
        Call bad;
        EXPECT_EQ(bad.run({"-a", r.arg.c_str()}), -1) << r.arg;
        // Long arguments may not fit the buffer, so the expected text is cut to the length that
        // buf can hold.
        EXPECT_EQ(std::string(bad.buf), r.message.substr(0, sizeof(bad.buf) - 1)) << r.arg;
        // A refused text must not reach the global. This relies on the reset to NULL after the
        // merged case above.
        EXPECT_EQ(additionMervotInfo, nullptr);
    }

    // A refused affinity goes to standard error also with a message pointer.
    Call aff;
    testing::internal::CaptureStderr();
    EXPECT_EQ(aff.run({"-jobaff", ""}), -1);
    std::string err = testing::internal::GetCapturedStderr();
    // Only the option name is looked for, so the exact wording can change without breaking this
    // test.
    EXPECT_NE(err.find("jobaff"), std::string::npos);
    EXPECT_STREQ(aff.buf, "");
}

} // namespace
