// Keyword handlers of the Parameters section with rules of their own, read
// through the whole reader: switches, ranges, lists, times, paths, the
// section-ending values and the keywords whose outcome depends on another.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "params_read.h"
#include "test_support.h"
#include "zo.h"
#include "zuk.conf.h"
#include "zuk.h"

using paramsread::readParams;
using paramsread::ReadResult;
using paramsread::section;
using testsupport::TempDir;

namespace {

using Check = std::function<bool(const struct parameterInfo *)>;

// One row of a keyword table: a section body, a test of the values it leaves, the log text and the
// error code. Message and code are judged apart, because a value can be kept and still be
// reported, or logged with code 0, as the ESTIMATED_RUNTIME=90 row shows.
struct Case {
    const char *lines;
    // Gets the parameters of the read that was just made. It may also look at globals that the
    // handlers set, such as ParamadjustFactor.
    Check check;
    // Matched as a substring, so a row may give just the telling part of a message. NULL only
    // rules out the text do_Param: the VX_RES_RATIO row with a repeated c1 has NULL here and still
    // expects code 98.
    const char *message;  // a text the log must hold; NULL: nothing logged by the handler
    // Compared with the error code of the whole read, not of one keyword. 0 means nothing was
    // counted as an error; 98 goes with most refused values, and 36 appears for the extra seconds
    // in ACCT_ARCHIVE_TIME.
    int err;
};

// Compares two texts where either may be NULL, which strcmp does not allow. Two NULLs count as
// different, so a row that expects an unset text has to compare the field with NULL itself.
bool same(const char *a, const char *b)
{
    return a != NULL && b != NULL && strcmp(a, b) == 0;
}

// Reads each row as a section of its own, all in one temporary directory, and checks values, code
// and log in that order. Failed expectations carry the row's lines, since a failure inside this
// loop would not otherwise tell which row it came from.
void runCases(const Case *cases, size_t n)
{
    TempDir dir;
    for (size_t i = 0; i < n; i++) {
        const Case &c = cases[i];
        ReadResult r = readParams(dir, section(c.lines));
        // The next line dereferences conf, so a failed read must stop here. ASSERT returns from
        // this helper only: the remaining rows are skipped, but the calling test goes on with what
        // follows its runCases call.
        ASSERT_NE(r.conf, nullptr) << c.lines;
        EXPECT_TRUE(c.check(r.conf->param)) << c.lines;
        EXPECT_EQ(r.err, c.err) << c.lines << r.log;
        // A message is looked for anywhere in the log. Without one, the log is searched for the
        // handler's name, so lines logged by other functions do not fail the row.
        if (c.message != NULL)
            EXPECT_NE(r.log.find(c.message), std::string::npos) << c.lines << r.log;
        else
            EXPECT_EQ(r.log.find("do_Param"), std::string::npos) << c.lines << r.log;
    }
}

}  // namespace

// Covers keywords that lean on each other as well as plain switches. The two sections with
// KVD_USE_VOQ_MXJ show that such a dependency does not hang on line order: it is accepted although
// ENABLE_DEFAULT_VOQ_SLA comes after it, and refused when that keyword is absent.
TEST(ParamKeywords, FirstGroup)
{
    // MAX_EVENT_STREAM_SIZE is stored times 1048576: 2047 gives 2146435072, while 2048 would give
    // 2147483648, one more than an int holds, so it is refused. A bad ENABLE_DEFAULT_VOQ_SLA also
    // ends the section, which is why SLA_TIMER=5 after it stays at -1. VENDRA_MAX_RUNLIMIT writes
    // the same field as VENDRA_MAX_RUNTIME, so 200 replaces 100, but a bad value leaves the 100 in
    // place.
    const Case cases[] = {
        {"ENABLE_DEFAULT_VOQ_SLA=a/b\nSLA_TIMER=5\nZUK_MANAGER=x\n",
         [](const parameterInfo *p) { return p->SLA_TIMER == -1 && p->ENABLE_DEFAULT_VOQ_SLA == NULL; },
         "ENABLE_DEFAULT_VOQ_SLA contains illegal character '/', default SLA is not set.", 98},
        {"KVD_USE_VOQ_MXJ=Y\n", [](const parameterInfo *p) { return p->KVD_USE_VOQ_MXJ == 0; },
         "ENABLE_DEFAULT_VOQ_SLA is not defined, KVD_USE_VOQ_MXJ setting Y ignored", 98},
        {"KVD_USE_VOQ_MXJ=yes\nENABLE_DEFAULT_VOQ_SLA=gold\n",
         [](const parameterInfo *p) { return p->KVD_USE_VOQ_MXJ == 1 && same(p->ENABLE_DEFAULT_VOQ_SLA, "gold"); },
         NULL, 0},
        {"MAX_EVENT_STREAM_SIZE=2047\n",
         [](const parameterInfo *p) { return p->MAX_EVENT_STREAM_SIZE == 2146435072; }, NULL, 0},
        {"MAX_EVENT_STREAM_SIZE=2048\n",
         [](const parameterInfo *p) { return p->MAX_EVENT_STREAM_SIZE == 2147483647; },
         "MAX_EVENT_STREAM_SIZE value must be an integer greater than 0 and less than 2048. Ignored.", 98},
        {"ENABLE_EVENT_STREAM=yes\n", [](const parameterInfo *p) { return p->ENABLE_EVENT_STREAM == 0; },
         "ENABLE_EVENT_STREAM value <yes> unrecognizable; ignored", 98},
        {"ENABLE_EVENT_STREAM=y\n", [](const parameterInfo *p) { return p->ENABLE_EVENT_STREAM == 1; }, NULL, 0},
        {"PRIVILEGED_USER_FORCE_SKORV=N\nIGNORE_HOSTNAME_CHECK=maybe\nKVD_VOQ_RECLAIM_BY_QUEUE=maybe\n",
         [](const parameterInfo *p) {
             // These three switches take an unknown word as off without a message or an error,
             // unlike ENABLE_EVENT_STREAM above, which reports the word yes and sets code 98.
             return p->PRIVILEGED_USER_FORCE_SKORV == 0 && p->IGNORE_HOSTNAME_CHECK == 0 &&
                    p->KVD_VOQ_RECLAIM_BY_QUEUE == 0;
         },
         NULL, 0},
        {"ADAPTIVE_CHUNKING=maybe\n", [](const parameterInfo *p) { return p->ADAPTIVE_CHUNKING == -1; },
         " in the Parameters section ending at line 3: Value <maybe> for ADAPTIVE_CHUNKING is not valid. Ignoring "
         "ADAPTIVE_CHUNKING.",
         98},
        {"GD_JOB_DISPATCH_RETRY_NUM=0\nGD_TIMEOUT_WAITING_HVD_START=0\n",
         [](const parameterInfo *p) {
             // Zero is the lower edge for both keywords and has to be stored, not treated as unset
             // or out of range.
             return p->GD_JOB_DISPATCH_RETRY_NUM == 0 && p->GD_TIMEOUT_WAITING_HVD_START == 0;
         },
         NULL, 0},
        {"VENDRA_MAX_RUNTIME=100\nVENDRA_MAX_RUNLIMIT=200\n",
         [](const parameterInfo *p) { return p->VENDRA_MAX_RUNTIME == 200; }, NULL, 0},
        {"VENDRA_MAX_RUNTIME=100\nVENDRA_MAX_RUNLIMIT=x\n",
         [](const parameterInfo *p) { return p->VENDRA_MAX_RUNTIME == 100; },
         "Value <x> of VENDRA_MAX_RUNLIMIT must be an integer greater than or equal to 0 and less than 2147483647",
         98},
        {"DEFAULT_SLA_VELOCITY=0\n", [](const parameterInfo *p) { return p->DEFAULT_SLA_VELOCITY == 1; },
         "\tdo_Param: File ", 98},
        {"ESTIMATOR_CPUS=1 x 2\n", [](const parameterInfo *p) { return p->ESTIMATOR_CPUS == NULL; },
         "Value <1 x 2> of ESTIMATOR_CPUS must be a list of positive integers between 0 and 2147483646. Ignored...",
         98},
        {"ESTIMATOR_CPUS=1,2;3 4\n", [](const parameterInfo *p) { return same(p->ESTIMATOR_CPUS, "1,2;3 4"); }, NULL,
         0},
        {"KVD_QUERY_CPUS=0 1\n", [](const parameterInfo *p) { return same(p->KVD_QUERY_CPUS, "0 1"); },
         "you should not include CPU #0 in the CPU list", 98},
        {"FL_PLUGIN_SCHEDULE_ENHANCE=HIGH_QUEUE_PRIORITY\n",
         [](const parameterInfo *p) { return p->FL_SCHEDULING_ENHANCE == 6; },
         "COUNT_PREEMPTABLE is automatically set.", 98},
        {"FL_PLUGIN_SCHEDULE_ENHANCE=RESOURCE_ONLY COUNT_PREEMPTABLE\n",
         [](const parameterInfo *p) { return p->FL_SCHEDULING_ENHANCE == 0; },
         "RESOURCE_ONLY cannot be used with other FL_PLUGIN_SCHEDULE_ENHANCE settings. Line ignored.", 98},
        {"FL_PLUGIN_SCHEDULE_ENHANCE=COUNT_PREEMPTABLE FOO\n",
         [](const parameterInfo *p) { return p->FL_SCHEDULING_ENHANCE == 0; },
         "FL_PLUGIN_SCHEDULE_ENHANCE value <FOO> is not valid; Line ignored", 98},
        {"ENABLE_JOB_INFO_BY_ADMIN_ROLE=queue cluster\nSECURE_JOB_INFO_LEVEL=2\n",
         [](const parameterInfo *p) { return p->ENABLE_JOB_INFO_BY_ADMIN_ROLE == 3; }, NULL, 0},
        {"ENABLE_JOB_INFO_BY_ADMIN_ROLE=queue cluster\nSECURE_JOB_INFO_LEVEL=7\n",
         [](const parameterInfo *p) { return p->ENABLE_JOB_INFO_BY_ADMIN_ROLE == 0; },
         ": ENABLE_JOB_INFO_BY_ADMIN_ROLE cannot be defined without SECURE_JOB_INFO_LEVEL configuration", 98},
        {"EXPIRED_TIME=30\nENABLE_HIST_RUN_TIME=Y\nHIST_HOURS=0\n",
         [](const parameterInfo *p) { return p->EXPIRED_TIME == 30; }, NULL, 0},
        {"EXPIRED_TIME=30\nENABLE_HIST_RUN_TIME=Y\n", [](const parameterInfo *p) { return p->EXPIRED_TIME == -1; },
         "when ENABLE_HIST_RUN_TIME=n or HIST_HOURS!=0, EXPIRED_TIME is ignored.", 98},
        {"TARVO_RES_REQ_DISPLAY=FULL\n", [](const parameterInfo *p) { return same(p->TARVO_RES_REQ_DISPLAY, "full"); },
         NULL, 0},
        {"TARVO_RES_REQ_DISPLAY=\"brief\"\n",
         [](const parameterInfo *p) { return same(p->TARVO_RES_REQ_DISPLAY, "brief"); }, NULL, 0},
        {"GD_VM_MEMSIZE_STEP=100\nGD_VMJOB_MEM_REQ=100\n",
         [](const parameterInfo *p) { return p->GD_VM_MEMSIZE_STEP == 512 && p->GD_VMJOB_MEM_REQ == 1024; }, NULL,
         0},
    };
    // The count is worked out from the array, so a row can be added without touching this call. It
    // has to be taken here, because inside runCases the array is just a pointer.
    runCases(cases, sizeof(cases) / sizeof(cases[0]));
}

// Mostly numbers and formatted values: where a range begins and ends, which unit a number is
// stored in, and what is left of a value when just a part of it is bad.
TEST(ParamKeywords, SecondGroup)
{
    // Word lists add up bits and skip unknown words: GROUP_MAX foo BUSY gives 129, which is 128 +
    // 1, and still reports foo. Times are padded, so 7:5 becomes 07:05 and a bare 7 becomes 07:00.
    // MAX_JOBID ends at 999999 for both 999998 and 999999; the log and the code are what tell the
    // refused value from the accepted one. DB_SELECT_LOAD with a count of 0 leaves an empty text,
    // not NULL.
    const Case cases[] = {
        {"SUB_TRY_INTERVAL = 0\n", [](const parameterInfo *p) { return p->SUB_TRY_INTERVAL == 60; },
         "Value <0> of SUB_TRY_INTERVAL is not a positive integer between 1 and 2147483646; ignored", 98},
        {"MAX_CONCURRENT_JOB_QUERY = 1001\n",
         [](const parameterInfo *p) { return p->MAX_CONCURRENT_JOB_QUERY == 2147483647; },
         "is not a positive integer between 1 and 1000; ignored", 98},
        {"PREEMPTION_WAIT_TIME = 299\n", [](const parameterInfo *p) { return p->PREEMPTION_WAIT_TIME == 300; },
         "use the default value 300 ", 98},
        {"EVENT_UPDATE_INTERVAL = 1\nKB_RECV_TIMEOUT = 1\n",
         [](const parameterInfo *p) { return p->EVENT_UPDATE_INTERVAL == -1 && p->KB_RECV_TIMEOUT == 0; }, NULL, 0},
        {"MAX_PEND_SLOTS = 0\n", [](const parameterInfo *) { return true; },
         "                        do_Param: File ", 98},
        {"AR_ACCESS_CHECK=maybe\nAR_RUNLIMIT_CHECK=maybe\n",
         [](const parameterInfo *p) { return p->AR_ACCESS_CHECK == 1 && p->AR_RUNLIMIT_CHECK == 0; },
         "AR_ACCESS_CHECK value <maybe> unrecognizable; ignored", 98},
        {"PREEMPT_FOR = GROUP_MAX foo BUSY\n", [](const parameterInfo *p) { return p->PREEMPT_FOR == 129; },
         "PREEMPT_FOR value <foo> unrecognizable; ignored", 98},
        {"PREEMPT_FOR = MINI_JOB OPTIMAL_MINI_JOB\n", [](const parameterInfo *p) { return p->PREEMPT_FOR == 64; },
         "MINI_JOB and OPTIMAL_MINI_JOB cannot be defined at the same time", 98},
        {"NO_PREEMPT_RUN_TIME = 50%\n",
         [](const parameterInfo *p) { return p->NO_PREEMPT_RUN_TIME_PERCENT == 50 && p->NO_PREEMPT_RUN_TIME == -1; },
         NULL, 0},
        {"NO_PREEMPT_RUN_TIME = 100%\n",
         [](const parameterInfo *p) { return p->NO_PREEMPT_RUN_TIME_PERCENT == -1 && p->NO_PREEMPT_RUN_TIME == -1; },
         "or a percentage between 1% and 99%; ignored", 98},
        {"AR_AVAILABLE_STATUS = 'up'  \"down\"\n",
         [](const parameterInfo *p) { return same(p->AR_AVAILABLE_STATUS, "up down "); }, NULL, 0},
        {"ACCT_ARCHIVE_TIME = 7:5\n", [](const parameterInfo *p) { return same(p->ACCT_ARCHIVE_TIME, "07:05"); },
         NULL, 0},
        {"ACCT_ARCHIVE_TIME = 7\n", [](const parameterInfo *p) { return same(p->ACCT_ARCHIVE_TIME, "07:00"); }, NULL,
         0},
        {"ACCT_ARCHIVE_TIME = 7::30\n", [](const parameterInfo *p) { return same(p->ACCT_ARCHIVE_TIME, "07:30"); },
         NULL, 0},
        {"ACCT_ARCHIVE_TIME = 07:05:30\n",
         [](const parameterInfo *p) { return same(p->ACCT_ARCHIVE_TIME, "07:05"); },
         "format. 30 in ACCT_ARCHIVE_TIME is ignored.", 36},
        {"ACCT_ARCHIVE_TIME = 24:00\nABS_RUNLIMIT=Y\n",
         [](const parameterInfo *p) { return p->ACCT_ARCHIVE_TIME == NULL && p->ABS_RUNLIMIT == 0; },
         "Value <24:00> of ACCT_ARCHIVE_TIME is illegal and ignored.", 98},  // no section read
        {"ACCT_ARCHIVE_TIME = :30\n", [](const parameterInfo *p) { return p->ACCT_ARCHIVE_TIME == NULL; },
         "is illegal and ignored", 98},
        {"JOB_ACCEPT_INTERVAL = 5m\n",
         [](const parameterInfo *p) { return p->JOB_ACCEPT_INTERVAL == 5 && p->JOB_ACCEPT_INTERVAL_UNIT == 2; },
         NULL, 0},
        {"JOB_ACCEPT_INTERVAL = 5h\n", [](const parameterInfo *p) { return p->JOB_ACCEPT_INTERVAL == 2147483647; },
         "Incorrect JOB_ACCEPT_INTERVAL value <5h>.", 98},
        {"DB_SELECT_LOAD = 2 a b c\n", [](const parameterInfo *p) { return same(p->DB_SELECT_LOAD, "a b "); },
         "has more than <2> load indices; the first <2> <a b > is used", 98},
        {"DB_SELECT_LOAD = 0 a\n", [](const parameterInfo *p) { return same(p->DB_SELECT_LOAD, ""); },
         "has more than <0> load indices", 98},
        {"JOB_PRIORITY_OVER_TIME = 10/60\nMAX_USER_PRIORITY = 100\n",
         [](const parameterInfo *p) {
             // Accepted because the same section sets MAX_USER_PRIORITY, even though it does so on
             // a later line. The fourth group has the same 10/60 without it and expects -1 with a
             // message.
             return p->JOB_PRIORITY_OVER_TIME_VALUE == 10 && p->JOB_PRIORITY_OVER_TIME_MINUTES == 60;
         },
         NULL, 0},
        {"JOB_PRIORITY_OVER_TIME = 0/60\n",
         [](const parameterInfo *p) { return p->JOB_PRIORITY_OVER_TIME_VALUE == -1; },
         "is not in format value/time (time in minutes) or value is not positive; ignored", 98},
        {"MAX_JOBID=999998\n", [](const parameterInfo *p) { return p->MAX_JOBID == 999999; },
         "maxJobId value 999998 not in [999999, 2147483646], use default value 999999;", 98},
        {"MAX_JOBID=999999\n", [](const parameterInfo *p) { return p->MAX_JOBID == 999999; }, NULL, 0},
        {"SLOT_RESOURCE_RESERVE = Y\nRESOURCE_RESERVE_PER_TASK = N\n",
         [](const parameterInfo *p) { return p->RESOURCE_RESERVE_PER_TASK == 1; }, NULL, 0},
        {"RUV_VALID_SMT = 1 2 2 3\n",
         [](const parameterInfo *p) {
             // The repeated 2 is dropped and the rest keeps its order, so 1 2 2 3 leaves three
             // values with 3 at index 2. The repeat still counts as an error, whereas a negative
             // number, as in the next row, throws the whole list away.
             return p->RUV_VALID_SMT.count == 3 && p->RUV_VALID_SMT.values[0] == 1 &&
                    p->RUV_VALID_SMT.values[2] == 3;
         },
         "duplicate values <1 2 2 3> of <RUV_VALID_SMT> : duplicates ignored;", 98},
        {"RUV_VALID_SMT = 1 -2\n",
         [](const parameterInfo *p) { return p->RUV_VALID_SMT.count == 0 && p->RUV_VALID_SMT.values == NULL; },
         "invalid value <1 -2> of <RUV_VALID_SMT> : ignored;", 98},
        {"JOB_SCHEDULING_INTERVAL = 5 10\n",
         [](const parameterInfo *p) {
             // The two numbers are stored in different units: the first is multiplied by 1000, so
             // 5 becomes 5000, and the second stays 10 as written. With the suffix ms the first is
             // stored unchanged, as the 500ms row shows.
             return p->JOB_SCHEDULING_INTERVAL == 5000 && p->MAX_JOB_SCHEDULING_INTERVAL == 10;
         },
         NULL, 0},
        {"JOB_SCHEDULING_INTERVAL = 500ms\n",
         [](const parameterInfo *p) { return p->JOB_SCHEDULING_INTERVAL == 500; }, NULL, 0},
        {"JOB_SCHEDULING_INTERVAL = 5 x\n",
         [](const parameterInfo *p) {
             // A bad second word costs just that word: the 5 is still stored as 5000 and the
             // maximum is 45. The next row fails on size instead, since 2147484 * 1000 is
             // 2147484000, above the int limit of 2147483647.
             return p->JOB_SCHEDULING_INTERVAL == 5000 && p->MAX_JOB_SCHEDULING_INTERVAL == 45;
         },
         "value <5 x> of JOB_SCHEDULING_INTERVAL format error; ignored <x> ", 98},
        {"JOB_SCHEDULING_INTERVAL = 2147484\n",
         [](const parameterInfo *p) { return p->JOB_SCHEDULING_INTERVAL == 2147483647; },
         "value <2147484> of JOB_SCHEDULING_INTERVAL format error; ignored", 98},
        {"FAIRSHARE_ADJUSTMENT_FACTOR = 0.5\n",
         [](const parameterInfo *p) {
             // One keyword fills three places: its own field, FWD_PEND_JOB_FACTOR and the global
             // ParamadjustFactor. Comparing floats with == works here because 0.5 has an exact
             // binary form.
             return p->FAIRSHARE_ADJUSTMENT_FACTOR == 0.5f && p->FWD_PEND_JOB_FACTOR == 0.5f &&
                    ParamadjustFactor == 0.5f;
         },
         NULL, 0},
        {"FAIRSHARE_ADJUSTMENT_FACTOR = 0.5\nFWD_JOB_FACTOR = 2\n",
         [](const parameterInfo *p) {
             // When both factors are given, FWD_JOB_FACTOR wins: its 2 also replaces the 0.5 in
             // FAIRSHARE_ADJUSTMENT_FACTOR, and the 0.5 is reported as not compatible.
             return p->FAIRSHARE_ADJUSTMENT_FACTOR == 2.0f && p->FWD_JOB_FACTOR == 2.0f && ParamfwdJobFactor == 2.0f;
         },
         "Value <0.5> of FAIRSHARE_ADJUSTMENT_FACTOR is not compatible with FWD_JOB_FACTOR; ignored", 98},
        {"HIST_HOURS = 24.5\n", [](const parameterInfo *p) { return p->HIST_HOURS == 2147483648.0f; },
         "Value <24.5> of HIST_HOURS is not a positive integer; ignored", 98},
        {"CONDENSE_PENDING_REASONS = PARTIAL\n",
         [](const parameterInfo *p) { return p->CONDENSE_PENDING_REASONS == 0; },
         "value PARTIAL in parameter CONDENSE_PENDING_REASONS is obsolete; parameter ignored", 98},
        {"ENABLE_AUTOADJUST = Y\n", [](const parameterInfo *p) { return p->ENABLE_AUTOADJUST == 0; },
         "ENABLE_AUTOADJUST is obsolete. This parameter will be ignored.", 98},
        {"DEFAULT_JOBGROUP = a//b\n", [](const parameterInfo *p) { return p->DEFAULT_JOBGROUP == NULL; },
         "DEFAULT_JOBGROUP value <a//b> is bad Job Group name; ignored", 98},
        {"JOB_SPOOL_DIR = rel/x\n", [](const parameterInfo *p) { return p->JOB_SPOOL_DIR == NULL; }, "Invalid JOB_SPOOL_DIR!",
         98},
    };
    runCases(cases, sizeof(cases) / sizeof(cases[0]));
}

// Calls the path and list checkers directly, without a section around them. They take writable
// text, and checkJobAttaDir changes it in place, so the paths are passed as copies or local
// strings and not as literals.
TEST(ParamChecks, SpoolPathsAndDirectories)
{
    struct {
        // At most one bar is allowed, with a Unix path before it and a Windows path after it:
        // /a|c:\w passes, /a|b|c has a bar too many, and /a|rel fails on its second part. The part
        // after the bar may be empty. %H and %JG may stand at the start, but %X may not.
        const char *path;
        // 0 accepts the path and -1 refuses it.
        int result;
    } forms[] = {
        {"", 0},           {"/a|c:\\w", 0},   {"/var/spool", 0}, {"%H/x", 0},  {"%JG/x", 0}, {"\\\\srv\\share", 0},
        {"c:\\tmp", 0},    {"/|", 0},         {"rel/x", -1},     {"%X/y", -1}, {"/a|b|c", -1}, {"/a|rel", -1},
        {"ab|c:\\w", -1},
    };
    for (const auto &f : forms) {
        // A copy, because the checker wants a char pointer that is not const. For the empty row
        // &text[0] is the string's terminator, so the checker sees a valid empty text.
        std::string text = f.path;
        EXPECT_EQ(checkSpoolDir(&text[0]), f.result) << f.path;
    }
    // The longest accepted path has 4094 characters: the slash and 4093 letters. One more letter
    // makes 4095, which is refused.
    std::string lengthy = "/" + std::string(4093, 'a');
    EXPECT_EQ(checkSpoolDir(&lengthy[0]), 0);
    lengthy += "a";
    EXPECT_EQ(checkSpoolDir(&lengthy[0]), -1);

    TempDir atta;
    // The slash at the end is there to be cut off. The checker writes into the buffer without the
    // string knowing, so dir.size() still counts the slash and the result has to be compared
    // through c_str().
    std::string dir = atta.path() + "/";
    // The answers run the other way from checkSpoolDir: here 1 is the good result and 0 is the
    // refusal.
    EXPECT_EQ(checkJobAttaDir(&dir[0]), 1);
    EXPECT_STREQ(dir.c_str(), atta.path().c_str());
    std::string missing = atta.file("none");
    EXPECT_EQ(checkJobAttaDir(&missing[0]), 0);
    // After C++ escaping this is two backslashes and a server name with no share behind it, which
    // is not enough to name a directory.
    std::string unc = "\\\\server";
    EXPECT_EQ(checkJobAttaDir(&unc[0]), 0);

    // Start values that no successful call leaves behind, so the checks below prove that both were
    // written.
    int count = -1, *values = NULL;
    // 01 does not count as a repeat of 1 although both read as the number 1, so two entries
    // remain. Compare 1 2 2 3 in the second group, where the same spelling comes twice and is
    // dropped.
    EXPECT_EQ(checkRuvValidSmt("1 01", &count, &values), 0);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(values[1], 1);
    // The array belongs to the caller once the call has succeeded.
    free(values);
    // Blanks alone are a valid empty list. values still holds the address freed just above, so the
    // NULL expected here shows that the call resets the pointer instead of leaving it alone.
    EXPECT_EQ(checkRuvValidSmt("   ", &count, &values), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(values, nullptr);
}

// Switches and single numbers, followed by a timeout that lives in a global and not in the
// parameter record.
TEST(ParamKeywords, ThirdGroupSwitchesAndNumbers)
{
    // A value below its minimum can be replaced in different ways: SCHED_METRIC_SAMPLE_PERIOD=30
    // becomes 60, while ADVRSV_USER_LIMIT=0 becomes 100. DEP_JOBS_EVAL and EVALUATE_JOB_DEPENDENCY
    // share one field, so the later 7 replaces the 5 and nothing is logged.
    const Case cases[] = {
        {"JOB_GROUP_CLEAN=all\n", [](const parameterInfo *p) { return p->JOB_GROUP_CLEAN == 2; }, NULL, 0},
        {"JOB_DISTRIBUTE_ON_HOST=spread\n", [](const parameterInfo *p) { return p->JOB_DISTRIBUTE_ON_HOST == 1; },
         "value <spread> for keyword JOB_DISTRIBUTE_ON_HOST not recognized. Default value \"any\" is used", 98},
        {"SIMPLIFIED_GUARANTEE=x\n", [](const parameterInfo *p) { return p->SIMPLIFIED_GUARANTEE == 0; },
         "SIMPLIFIED_GUARANTEE value <x> unrecognizable; ignored", 98},
        {"RELEASE_MEM_FOR_SUSP_JOBS=N\nZUK_STOP_ASKING_LICENSES_TO_DX=x\n",
         [](const parameterInfo *p) {
             // N turns the first switch off, but the unknown x leaves the second one on, again
             // without a message. An unknown word therefore does not mean off for every switch.
             return p->RELEASE_MEM_FOR_SUSP_JOBS == 0 && p->ZUK_STOP_ASKING_LICENSES_TO_DX == 1;
         },
         NULL, 0},
        {"SCHED_METRIC_SAMPLE_PERIOD=30\n", [](const parameterInfo *p) { return p->SCHED_METRIC_SAMPLE_PERIOD == 60; },
         "ending at line 3:  Value <30> of SCHED_METRIC_SAMPLE_PERIOD is less than 60 seconds", 98},
        {"ADVRSV_USER_LIMIT=0\n", [](const parameterInfo *p) { return p->ADVRSV_USER_LIMIT == 100; },
         "ignored. Default value 100 will be used.", 98},
        {"PEND_REASON_MAX_JOBS=5\n", [](const parameterInfo *p) { return p->PEND_REASON_MAX_JOBS == -1; },
         "PEND_REASON_MAX_JOBS is obsolete, ignoring the line", 98},
        {"GLOBAL_EXIT_RATE=0\n", [](const parameterInfo *p) { return p->GLOBAL_EXIT_RATE == 2147483648.0f; },
         " at line 3: Invalid value <0> for key <GLOBAL_EXIT_RATE>; no global job exit rate threshold is assumed", 98},
        {"ENABLE_DIAGNOSE=\"query\"\n", [](const parameterInfo *p) { return same(p->ENABLE_DIAGNOSE, "query"); },
         NULL, 0},
        {"DEP_JOBS_EVAL=5\nEVALUATE_JOB_DEPENDENCY=7\n", [](const parameterInfo *p) { return p->DEP_JOBS_EVAL == 7; },
         NULL, 0},
        {"JOB_CWD_TTL=x\n", [](const parameterInfo *p) { return p->JOB_CWD_TTL == -1; },
         "do_Param: JOB_CWD_TTL must be a non-negative integer between 0 and 2147483647; ignored", 98},
    };
    runCases(cases, sizeof(cases) / sizeof(cases[0]));

    TempDir dir;
    // 720 is the first value that is not taken: the global reads 0 and, unlike most refused values
    // here, the read reports no error. 719, read next, is stored as it stands.
    ReadResult r = readParams(dir, section("ZUK_CLEAN_PDONE_TIMEOUT=720\n"));
    EXPECT_EQ(cleanTimeoutJobWait4PDone, 0);
    EXPECT_EQ(r.err, 0) << r.log;
    r = readParams(dir, section("ZUK_CLEAN_PDONE_TIMEOUT=719\n"));
    EXPECT_EQ(cleanTimeoutJobWait4PDone, 719);
}

// Lists whose words can repeat, exclude each other or need another keyword, plus the power
// commands, which are accepted or dropped as a set.
TEST(ParamKeywords, ThirdGroupLists)
{
    // EXIT_RATE_TYPE drops repeats silently and puts a blank after each word it keeps; the default
    // it falls back to has no such blank. Words are case sensitive, so jobexit is not known. When
    // JOBEXIT and JOBEXIT_NONZOR are both given, the latter stays in either order. VX_RES_RATIO
    // needs a plain ratio first: 2/c1 alone is refused, and a second entry for c1 is cut while the
    // first one stays.
    const Case cases[] = {
        {"EXIT_RATE_TYPE = JOBINIT JOBINIT HPCINIT\n",
         [](const parameterInfo *p) { return same(p->EXIT_RATE_TYPE, "JOBINIT HPCINIT "); }, NULL, 0},
        {"EXIT_RATE_TYPE = JOBEXIT_NONZOR JOBEXIT\n",
         [](const parameterInfo *p) { return same(p->EXIT_RATE_TYPE, "JOBEXIT_NONZOR "); },
         "Both <JOBEXIT> and <JOBEXIT_NONZOR> are defined", 98},
        {"EXIT_RATE_TYPE = JOBEXIT JOBEXIT_NONZOR\n",
         [](const parameterInfo *p) { return same(p->EXIT_RATE_TYPE, "JOBEXIT_NONZOR "); },
         "Both <JOBEXIT> and <JOBEXIT_NONZOR> are defined for the keyword EXIT_RATE_TYPE ; ignoring <JOBEXIT>.", 98},
        {"EXIT_RATE_TYPE = jobexit\n", [](const parameterInfo *p) { return same(p->EXIT_RATE_TYPE, "JOBEXIT_NONZOR"); },
         "No valid exit rate type defined. Using the default type <JOBEXIT_NONZOR>", 98},
        {"VX_RES_RATIO = 1.5 2/c1 3/c1\n", [](const parameterInfo *p) { return same(p->VX_RES_RATIO, "1.5 2/c1"); },
         NULL, 98},
        {"VX_RES_RATIO = 2/c1\n", [](const parameterInfo *p) { return p->VX_RES_RATIO == NULL; },
         "ending line 3: value <2/c1> of VX_RES_RATIO format error. parameter ignored", 98},
        {"PREEMPT_JOBTYPE = EXCLUSIVEX BACKFILL\n", [](const parameterInfo *p) { return p->PREEMPT_JOBTYPE == 2; },
         "the value <EXCLUSIVEX> for keyword <PREEMPT_JOBTYPE> is not valid.  Value ignored.", 98},
        {"RUNTIME_LOG_INTERVAL = 5\nENABLE_EVENT_STREAM=N\n",
         [](const parameterInfo *p) { return p->RUNTIME_LOG_INTERVAL == -1; },
         "Value of RUNTIME_LOG_INTERVAL will not take effect until ENABLE_EVENT_STREAM is enabled.", 98},
        {"RUNTIME_LOG_INTERVAL = 61\nENABLE_EVENT_STREAM=Y\n",
         [](const parameterInfo *p) { return p->RUNTIME_LOG_INTERVAL == -1; },
         "isn't a positive integer between 5 and 60; ignored", 98},
        {"ALLOW_EVENT_TYPE = JOB_NEW BOGUS\nENABLE_EVENT_STREAM=Y\n",
         [](const parameterInfo *p) { return p->ALLOW_EVENT_TYPE == NULL; },
         "Value <JOB_NEW BOGUS> of <ALLOW_EVENT_TYPE> contains unrecognized event <BOGUS>. Ignored.", 98},
        {"REMOVE_HUNG_JOBS_FOR = runlimit,wait_time=3:host_unavail\n",
         [](const parameterInfo *p) { return same(p->REMOVE_HUNG_JOBS_FOR_STR, "runlimit,wait_time=3:host_unavail"); },
         NULL, 0},
        {"REMOVE_HUNG_JOBS_FOR = runlimit:runlimit\n",
         [](const parameterInfo *p) { return p->REMOVE_HUNG_JOBS_FOR_STR == NULL; },
         "Incorrect syntax for REMOVE_HUNG_JOBS_FOR value <runlimit:runlimit>. Ignored.", 98},
        {"TUNDEL_UPDATE_INTERVAL = 30m\n",
         [](const parameterInfo *p) { return p->TUNDEL_UPDATE_INTERVAL == 30 && p->TUNDEL_UPDATE_INTERVAL_UNIT == 1; },
         NULL, 0},
        {"TUNDEL_UPDATE_INTERVAL = 30M\n",
         [](const parameterInfo *p) { return p->TUNDEL_UPDATE_INTERVAL == -1 && p->TUNDEL_UPDATE_INTERVAL_UNIT == 0; },
         "When specifying hours, the value <30M>", 98},
        {"DEFAULT_JOB_OUTDIR = \"/out\"\n", [](const parameterInfo *p) { return same(p->DEFAULT_JOB_OUTDIR, "/out"); },
         NULL, 0},
        {"POWER_SUSPEND_CMD = \"\"\n", [](const parameterInfo *p) { return p->POWER_SUSPEND_CMD == NULL; },
         "POWER_SUSPEND_CMD is empty; ignored", 98},
        {"POWER_SUSPEND_CMD = /bin/sleep\nPOWER_RESET_CMD = /bin/reset\n",
         [](const parameterInfo *p) {
             // A suspend command without a resume command disables the whole group, so even the
             // valid reset command is cleared.
             return p->POWER_SUSPEND_CMD == NULL && p->POWER_RESUME_CMD == NULL && p->POWER_RESET_CMD == NULL;
         },
         "do_Param: File", 98},
        {"POWER_SUSPEND_CMD = \" a b \"\nPOWER_RESUME_CMD = up\n",
         [](const parameterInfo *p) { return same(p->POWER_SUSPEND_CMD, "a b") && same(p->POWER_RESUME_CMD, "up"); },
         NULL, 0},
        {"PREEXEC_EXCLUDE_EXIT_VALUES = 1 2\n",
         [](const parameterInfo *p) { return p->PREEXEC_EXCLUDE_HOST_EXIT_VALUES != NULL; }, NULL, 0},
    };
    runCases(cases, sizeof(cases) / sizeof(cases[0]));

    TempDir dir;
    // Reads the section of the power row above once more, because the full message contains the
    // file's path, which is known only after the read and so cannot stand in the table. There is
    // no blank between File and the path in the expected text.
    ReadResult r = readParams(dir, section("POWER_SUSPEND_CMD = /bin/sleep\nPOWER_RESET_CMD = /bin/reset\n"));
    EXPECT_NE(r.log.find("do_Param: File" + r.file +
                         " in section Parameters : POWER_RESUME_CMD must be set when POWER_SUSPEND_CMD is defined in "
                         "zuk.params: WEV power control feature disabled"),
              std::string::npos)
        << r.log;
}

// Adds checks that need the whole section, made once its keywords are known: a default taken from
// another keyword, a limit set by another keyword, or a feature that depends on one.
TEST(ParamKeywords, FourthGroupAndChecksAfterSection)
{
    // ATTR_TTL is kept in minutes and a bare number counts as hours: 2 gives 120, 30m gives 30,
    // and 200 is cut to 100 hours, which is 6000. ROUNDUP_DIGITS puts names in capitals and joins
    // swp [3] into SWP[3]; a bad entry leaves Y. In ATTR_CREATE_USERS the word all swallows the
    // names after it, but none followed by a name is an error.
    const Case cases[] = {
        {"ESTIMATED_RUNTIME=90\nDEFAULT_HOST_SPEC=hostA\n",
         [](const parameterInfo *p) {
             // Stored in seconds: 90 * 60 = 5400. No host was given with the number, so
             // DEFAULT_HOST_SPEC supplies it; that is logged but is not an error. The limit of
             // 35791394 in the next row's message follows from the same factor, as 35791394 * 60 =
             // 2147483640 just fits an int.
             return p->ESTIMATED_RUNTIME == 5400 && same(p->HOSTSPEC_ESTIMATED_RUNTIME, "hostA");
         },
         "The value <90> for ESTIMATED_RUNTIME does not specify a hostspec. Using the value <hostA> configured for "
         "DEFAULT_HOST_SPEC.",
         0},
        {"ESTIMATED_RUNTIME=35791394:0\n",
         [](const parameterInfo *p) { return p->ESTIMATED_RUNTIME == -1 && p->HOSTSPEC_ESTIMATED_RUNTIME == NULL; },
         "must be a positive integer between 0 and 35791394. Ignoring this parameter.", 98},
        {"ESTIMATED_RUNTIME=90/hostB extra\n", [](const parameterInfo *p) { return p->ESTIMATED_RUNTIME == -1; },
         "has extra parameters: extra. Ignoring this parameter.", 98},
        {"ROUNDUP_DIGITS = mem[2] swp [3]\n",
         [](const parameterInfo *p) { return same(p->ROUNDUP_DIGITS, "MEM[2] SWP[3] "); }, NULL, 0},
        {"ROUNDUP_DIGITS = mem[11]\n", [](const parameterInfo *p) { return same(p->ROUNDUP_DIGITS, "Y"); },
         "Valid values are Y|N, <attribute>[n] where n is a positive integer between 1 and 10. Ignoring.", 98},
        {"ROUNDUP_DIGITS = mem[2\n", [](const parameterInfo *p) { return same(p->ROUNDUP_DIGITS, "Y"); },
         "for the keyword ROUNDUP_DIGITS.", 98},
        {"ATTR_TTL = 0\n", [](const parameterInfo *p) { return p->ATTR_TTL == 10; },
         "Value <0> of <ATTR_TTL> below minimum allowed value. Setting to 10 minutes.", 98},
        {"ATTR_TTL = 2\n", [](const parameterInfo *p) { return p->ATTR_TTL == 120; }, NULL, 0},
        {"ATTR_TTL = 30m\n", [](const parameterInfo *p) { return p->ATTR_TTL == 30; }, NULL, 0},
        {"ATTR_TTL = 200\n", [](const parameterInfo *p) { return p->ATTR_TTL == 6000; },
         "exceeds maximum allowed value, Setting to 100 hours.", 98},
        {"ATTR_CREATE_USERS = all user1\n", [](const parameterInfo *p) { return same(p->ATTR_CREATE_USERS, "all"); },
         NULL, 0},
        {"ATTR_CREATE_USERS = none user1\n", [](const parameterInfo *p) { return p->ATTR_CREATE_USERS == NULL; },
         "Valid syntax is \"none |(users user_groups ...)|(all)\". Ignoring line.", 98},
        {"ATTR_CREATE_USERS = user1 user1\n", [](const parameterInfo *p) { return p->ATTR_CREATE_USERS == NULL; },
         "Value <user1> of <ATTR_CREATE_USERS> is specified multiple times. Ignoring line.", 98},
        {"SECURE_INFODIR_USER_ACCESS = g\n", [](const parameterInfo *p) { return p->SECURE_INFODIR_USER_ACCESS == 2; },
         NULL, 0},
        {"EVALUATE_JOB_DEPENDENCY_TIMEOUT = 500 ms\nEVALUATE_WAIT_CONDITION_TIMEOUT = 500\n",
         [](const parameterInfo *p) {
             // Both timeouts are held in milliseconds: 500 ms stays 500, and a bare 500 is taken
             // as seconds and becomes 500000.
             return p->EVALUATE_JOB_DEPENDENCY_TIMEOUT == 500 && p->EVALUATE_WAIT_CONDITION_TIMEOUT == 500000;
         },
         NULL, 0},
        {"ESTIMATOR_SIM_START_INTERVAL = 20\n",
         [](const parameterInfo *p) {
             // With no prediction limit of its own in the section, the limit follows the interval,
             // 20. The next row sets just the limit: 40 is above the interval of 30 that then
             // applies, so it is refused.
             return p->ESTIMATOR_SIM_START_INTERVAL == 20 && p->ESTIMATOR_MAX_RUNTIME_PREDICTION == 20;
         },
         NULL, 0},
        {"ESTIMATOR_MAX_RUNTIME_PREDICTION = 40\n",
         [](const parameterInfo *p) { return p->ESTIMATOR_MAX_RUNTIME_PREDICTION == -1; },
         "cannot be larger than the value of ESTIMATOR_SIM_START_INTERVAL <30>.", 98},
        {"ALLOCATION_PLANNER = window[10] max_time[60]\n",
         [](const parameterInfo *p) {
             // Giving settings is enough to switch the planner on; no separate Y is needed. A
             // setting out of range, as in the next row, leaves it off.
             return p->ALLOCATION_PLANNER == 1 && p->ALLOC_PLANNER_WINDOW == 10 && p->ALLOC_PLANNER_MAX_TIME == 60;
         },
         NULL, 0},
        {"ALLOCATION_PLANNER = window[0]\n",
         [](const parameterInfo *p) { return p->ALLOCATION_PLANNER == 0 && p->ALLOC_PLANNER_WINDOW == -1; },
         "and n is in between 1 and  35791394 respectively. Ignoring.", 98},
        {"PLAN = Y\n", [](const parameterInfo *p) { return p->ENABLE_RESERVE == 0; },
         "but ALLOCATION_PLANNER is not enabled. Ignoring.", 98},
        {"PLAN = delay[10] max_jobs[5]\nALLOCATION_PLANNER = Y\n",
         [](const parameterInfo *p) {
             // PLAN stands before ALLOCATION_PLANNER and is still accepted, so the need for the
             // planner is judged after both lines are read. The setting that is not given stays at
             // 2147483647. PLAN = Y alone, in the row above, is turned off.
             return p->ENABLE_RESERVE == 1 && p->PLAN_DELAY == 10 && p->PLAN_MAX_JOBS == 5 &&
                    p->PLAN_RSCHED_TIME == 2147483647;
         },
         NULL, 0},
        {"KILL_JOBS_OVER_RUNLIMIT = 60:x\n",
         [](const parameterInfo *p) {
             // The two halves are judged apart: 60 is kept as the interval and just the bad wait
             // time falls back to 10.
             return p->KILL_JOBS_OVER_RUNLIMIT_INTERVAL == 60 && p->KILL_JOBS_OVER_RUNLIMIT_WAITTIME == 10;
         },
         "must be a positive integer. Set to the default value (10).", 98},
        {"KILL_JOBS_OVER_RUNLIMIT = 20\n", [](const parameterInfo *p) { return p->KILL_JOBS_OVER_RUNLIMIT_INTERVAL == -1; },
         "Failed to parse KILL_JOBS_OVER_RUNLIMIT=20. Ignoring.", 98},
        {"RELAX_JOB_DISPATCH_ORDER = ALLOC_REUSE_DURATION[5 1 2] SHARE[project]\n",
         [](const parameterInfo *p) {
             // Three numbers are one too many for the duration, so the feature stays off, yet the
             // share value 2 from the valid SHARE part is still stored. A share value that is set
             // therefore does not tell whether the feature is on.
             return p->RELAX_JOB_DISPATCH_ORDER == 0 && p->MAX_ALLOC_REUSE_TIME == -1 &&
                    p->RELAX_JOB_DISPATCH_ORDER_SHARE == 2;
         },
         "does not consist of 1 or 2 positive integers", 98},
        {"RELAX_JOB_DISPATCH_ORDER = SHARE[user group]\n",
         [](const parameterInfo *p) {
             // Share words add up as bits: user and group together give 5, and project alone gave
             // 2 in the row above. SHARE without a duration is enough to switch the feature on.
             return p->RELAX_JOB_DISPATCH_ORDER == 2 && p->RELAX_JOB_DISPATCH_ORDER_SHARE == 5;
         },
         NULL, 0},
        {"RESCHED_UPON_RUV_SETUP_ERROR = 5-5\n",
         [](const parameterInfo *p) { return p->RESCHED_UPON_RUV_SETUP_ERROR == NULL; },
         "Configured value <5-5> for the keyword REQUEUE_SETUP_RUV_API_ERROR; Error parsing <5-5> expecting the "
         "start of a range to be smaller than the end; feature disabled",
         98},
        {"RESCHED_UPON_RUV_SETUP_ERROR = 3 1-2\n",
         [](const parameterInfo *p) { return same(p->RESCHED_UPON_RUV_SETUP_ERROR, "1-3 "); }, NULL, 0},
        {"JOB_PRIORITY_OVER_TIME = 10/60\n",
         [](const parameterInfo *p) { return p->JOB_PRIORITY_OVER_TIME_VALUE == -1; },
         "MAX_USER_PRIORITY should be defined first so that JOB_PRIORITY_OVER_TIME can be used", 98},
        {"RUN_JOB_FACTOR = 3\n", [](const parameterInfo *p) { return p->FWD_PEND_JOB_FACTOR == 3.0f; }, NULL, 0},
        {"MAX_CONCURRENT_QUERY = 1001\n", [](const parameterInfo *p) { return p->MAX_CONCURRENT_QUERY == 2147483647; },
         "is not a positive integer between 1 and 1000; ignored", 98},
        {"JOB_DISPATCH_PACK_SIZE = x\n", [](const parameterInfo *p) { return p->JOB_DISPATCH_PACK_SIZE == 300; },
         "JOB_DISPATCH_PACK_SIZE value <x> is not an integer between 0 and 2147483646; use the default value 300.", 98},
        {"LOCAL_MAX_PREEXEC_RETRY_ACTION = exit\n",
         [](const parameterInfo *p) { return p->LOCAL_MAX_PREEXEC_RETRY_ACTION == 1; }, NULL, 0},
    };
    runCases(cases, sizeof(cases) / sizeof(cases[0]));

    TempDir dir;
    // Both DEFAULT_RESREQ_ORDER reads below are made with the new parser switched off, so the
    // switch has to be set before the first of them.
    setNewParserEnabled(0);
    // Brackets with nothing but blanks leave the global order unset without ending the section:
    // ATTR_TTL on the next line is still read, and its 2 hours become 120.
    ReadResult r = readParams(dir, section("DEFAULT_RESREQ_ORDER = (   )\nATTR_TTL=2\n"));
    EXPECT_EQ(config_resreq_order, nullptr);
    EXPECT_EQ(r.conf->param->ATTR_TTL, 120);
    r = readParams(dir, section("DEFAULT_RESREQ_ORDER = r1m:pg\n"));
    // The configured order goes into the global, while the field of the same keyword holds
    // r15s:pg. Code that needs the order as it was written has to look at the global.
    EXPECT_STREQ(config_resreq_order, "r1m:pg");
    EXPECT_STREQ(r.conf->param->DEFAULT_RESREQ_ORDER, "r15s:pg");
}

// Calls the helpers behind the keywords directly, to pin down return values, texts changed in
// place and ownership that a section read does not show.
TEST(ParamParsers, ValueParsers)
{
    // Set by the checker to a new text on success and to an error text on failure. The caller
    // frees it in both cases, before the next call overwrites the pointer.
    char *text = NULL;
    EXPECT_EQ(checkRequeueSetupRuvApiError("1-5 7 ~3", &text), 0);
    ASSERT_NE(text, nullptr);
    std::string form = text;
    free(text);
    // The order of the items in the result is left open. Each one is looked for, and the length
    // check after the loop, 4 + 2 + 3 = 9 characters, rules out anything extra.
    for (const char *item : {"1-5 ", "7 ", "~3 "})
        EXPECT_NE(form.find(item), std::string::npos) << form;
    EXPECT_EQ(form.size(), strlen("1-5 7 ~3 "));
    EXPECT_EQ(isRequeueSetupRuvApiError("1-5 7 ~3", 7), 1);
    // An exclusion beats a range: 3 lies in 1-5 but ~3 takes it out, while 4 still matches.
    EXPECT_EQ(isRequeueSetupRuvApiError("1-5 7 ~3", 3), 0);
    EXPECT_EQ(isRequeueSetupRuvApiError("1-5 7 ~3", 4), 1);
    // One bad word spoils the whole list, so 2 does not match although 1-5 contains it.
    EXPECT_EQ(isRequeueSetupRuvApiError("1-5 x", 2), 0);
    EXPECT_EQ(checkRequeueSetupRuvApiError("5-5", &text), -1);
    EXPECT_STREQ(text, "Error parsing <5-5> expecting the start of a range to be smaller than the end;");
    free(text);
    // Well formed but without effect, since ~1-10 takes away the 5. It gets an answer of its own,
    // 1, apart from the -1 for a syntax error.
    EXPECT_EQ(checkRequeueSetupRuvApiError("~1-10 5", &text), 1);
    EXPECT_STREQ(text, "There are no effective requeue values configured;");
    free(text);
    // Ranges that touch are merged: 6 follows 5 directly, so one range, 1-8, is left. In the next
    // call 6 is missing between 5 and 7, so two ranges stay.
    EXPECT_EQ(checkRequeueSetupRuvApiError("1-5 6-8", &text), 0);
    EXPECT_STREQ(text, "1-8 ");
    free(text);
    EXPECT_EQ(checkRequeueSetupRuvApiError("1-5 7-8", &text), 0);
    EXPECT_EQ(strlen(text), strlen("1-5 7-8 "));
    free(text);
    const struct {
        const char *word;
        // A text that is not freed here, unlike the messages of checkRequeueSetupRuvApiError
        // above.
        const char *reason;
    } bad[] = {{"0", "expecting an integer greater than zero"},
               {"~x", "expecting a digit"},
               {"x", "expecting a digit or tilde (~)"},
               {"5-", "expecting an integer (<= 2147483647) to end a range"}};
    for (const auto &b : bad) {
        // Left without values because each word in this table fails to parse, and just the reason
        // is looked at afterwards.
        int ex, lo, hi;
        // Reset for each word, so that a reason left over from the word before cannot satisfy the
        // check.
        const char *reason = NULL;
        EXPECT_EQ(parseRequeueSetupRuvApiError(b.word, &ex, &lo, &hi, &reason), -1) << b.word;
        EXPECT_STREQ(reason, b.reason) << b.word;
    }

    const struct {
        const char *value;
        // 0 accepts the list. -1 stands for a ratio below 1, whether plain or for a cluster; 1.0
        // itself is allowed. -2 is a word of the wrong form, including a second plain ratio, and
        // -3 is a slash with no name after it.
        int result;
        // What the buffer holds after an accepted call, or NULL where it is not looked at. In the
        // second row 4/c1 goes because c1 already has its 2; c10 is a different name and stays.
        const char *form;
    } factors[] = {{"1.5", 0, "1.5"}, {"1.5 2/c1 3/c10 4/c1", 0, "1.5 2/c1 3/c10"}, {"1.5 2/", -3, NULL},
                   {"0.5", -1, NULL}, {"1.5 0.9/c1", -1, NULL}, {"1.5 2", -2, NULL}, {"x", -2, NULL}, {"1.0", 0, "1.0"}};
    for (const auto &f : factors) {
        std::string v = f.value;
        // The checker shortens the text inside v without changing v.size(), which is why the
        // result is compared through c_str() below.
        EXPECT_EQ(checkPerClusSlotFactor(&v[0]), f.result) << f.value;
        if (f.form != NULL) {
            EXPECT_STREQ(v.c_str(), f.form);
        }
    }
    // The test is for the characters used, not for a well-formed number: signs may stand in the
    // middle and a lone point passes. A second point, a letter, an exponent or an empty text
    // fails.
    for (const char *ok : {"12", "+5", ".5", "-1.5", "1-2", "7+.5", "5-3", "."})
        EXPECT_EQ(isFloat(ok), 1) << ok;
    for (const char *no : {"", "1.2.3", "1e5", "abc"})
        EXPECT_EQ(isFloat(no), 0) << no;

    // The keyword all with a wait time sets both timeouts to 5. The second argument is 1 in the
    // two calls whose globals are read afterwards, and 0 where just the return value counts.
    EXPECT_EQ(parseRemoveHungJob("all,wait_time=5", 1), 0);
    EXPECT_EQ(forceKillRunLimitTimeout, 5);
    EXPECT_EQ(removeJobHostUnavailableTimeout, 5);
    // Each condition carries its own wait time: runlimit gets 3, and host_unavail, given without
    // one, gets 10 and not the 5 left by the call before.
    EXPECT_EQ(parseRemoveHungJob("runlimit,wait_time=3:host_unavail", 1), 0);
    EXPECT_EQ(forceKillRunLimitTimeout, 3);
    EXPECT_EQ(removeJobHostUnavailableTimeout, 10);
    // Refused in turn: a repeated condition, all together with another one, an unknown name, a
    // misspelt option and a wait time of zero. The empty text has its own code, 35.
    for (const char *no : {"runlimit:runlimit", "all:runlimit", "foo", "runlimit,wait=5", "runlimit,wait_time=0"})
        EXPECT_EQ(parseRemoveHungJob(no, 0), 98) << no;
    EXPECT_EQ(parseRemoveHungJob("", 0), 35);

    const struct {
        const char *path;
        // As with the spool directory, 0 accepts and -1 refuses. The Windows part needs a letter
        // as its drive, so 1:\w fails, and a second bar is refused here too.
        int result;
    } cwd[] = {{"/a|c:\\w", 0}, {"a|c:\\w", 0}, {"ab|c:\\w", -1}, {"/a|\\\\srv", 0}, {"/a|1:\\w", -1}, {"/a|b|c", -1}};
    for (const auto &c : cwd) {
        std::string v = c.path;
        EXPECT_EQ(checkJobCwdDir(&v[0], "DEFAULT_JOB_CWD"), c.result) << c.path;
    }
    // Leading blanks are removed in place. The relative path itself is fine here, while
    // checkSpoolDir refuses rel/x.
    std::string lead = "  rel/dir";
    EXPECT_EQ(checkJobCwdDir(&lead[0], "DEFAULT_JOB_CWD"), 0);
    EXPECT_STREQ(lead.c_str(), "rel/dir");

    // Arrays, not literals, because the unit is cut off in place. Index 3 is where the m stands in
    // this text; the blank before it goes as well.
    char unit[] = "10 m";
    EXPECT_EQ(checkParamTimeUnit(unit, 3), 0);
    EXPECT_STREQ(unit, "10");
    char ms[] = "500 ms";
    EXPECT_EQ(getTimeConfigUnit(ms), 1);
    EXPECT_STREQ(ms, "500");
    // Just the blanks outside go, while the quotes stay, both the outer pair and the inner one.
    // The result is a new text that the caller frees.
    char *cmd = dupStringCommand(" \"a \"b\" c\" ");
    EXPECT_STREQ(cmd, "\"a \"b\" c\"");
    free(cmd);

    int delay, jobs, rsched;
    // The closing bracket may be missing: the 5 is still read and the call succeeds.
    EXPECT_EQ(validatePlanSettings("delay[5", &delay, &jobs, &rsched), 1);
    EXPECT_EQ(delay, 5);
    // Out of range, so the call fails and sets delay back to -1; the 5 from the call before does
    // not survive.
    EXPECT_EQ(validatePlanSettings("delay[525601]", &delay, &jobs, &rsched), -1);
    EXPECT_EQ(delay, -1);
    // Filled by the call with the text between the brackets, without the brackets. The two parts
    // may come in either order, as SHARE stands first here.
    char dur[512] = "", share[512] = "";
    EXPECT_EQ(checkRelaxJobDispatchOrderStr("SHARE[user] ALLOC_REUSE_DURATION[10 20]", dur, share), 0);
    EXPECT_STREQ(dur, "10 20");
    EXPECT_STREQ(share, "user");
    EXPECT_EQ(checkRelaxJobDispatchOrderStr("SHARE user", dur, share), -1);

    TempDir dir;
    testsupport::LogCapture log;
    // NULL is the good answer, as no unknown event was found. Repeats do not make the value bad;
    // each repeated name is listed once in the log.
    EXPECT_EQ(checkEventTypes("\"JOB_NEW JOB_NEW JOB_START JOB_START\"", "f", NULL), nullptr);
    EXPECT_NE(log.text().find("contains duplicate events < JOB_NEW JOB_START>. Ignoring duplicate events."),
              std::string::npos)
        << log.text();
    // An unknown event is handed back by name, so that the caller can put it into its message.
    EXPECT_STREQ(checkEventTypes("JOB_NEW BOGUS JOB_NEW", "f", NULL), "BOGUS");
}

// Sets the three function pointers through which the reader asks for memory sizes, then checks how
// their answers and the values they write end up in the parameters and the log.
TEST(ParamChecks, MemorySizesThroughTheDaemonHooks)
{
    TempDir dir;
    pt2getGkConfClusterXmlPathFunc = [] { return (char *)"gd.xml"; };
    // Writes a size and returns a code at the same time. The reader keeps the 256 even though the
    // code makes it report the configured 100 as ignored.
    pt2validateMemsizeRoundupUnitFunc = [](const char *, int *field) {
        *field = 256;
        return -4;
    };
    pt2validateDefaultMemsizeFunc = [](const char *value, int *field) {
        *field = 2048;
        // Two codes for two paths: q gives -4 and anything else gives -7, which leads to the
        // message about the closest larger size. Both write 2048 first.
        return strcmp(value, "q") == 0 ? -4 : -7;
    };
    ReadResult r = readParams(dir, section("GD_VM_MEMSIZE_STEP=100\nGD_VMJOB_MEM_REQ=1500\n"));
    EXPECT_EQ(r.err, 98);
    EXPECT_EQ(r.conf->param->GD_VM_MEMSIZE_STEP, 256);
    EXPECT_EQ(r.conf->param->GD_VMJOB_MEM_REQ, 2048);
    EXPECT_NE(r.log.find("setMemsizeRoundupUnit: File " + r.file +
                         " in section Parameters ending at line 4: GD_VM_MEMSIZE_STEP cannot be configured when "
                         "GD_VM_MEMSIZE_DEFINED is configured in gd.xml; Ignored."),
              std::string::npos)
        << r.log;
    EXPECT_NE(r.log.find("Value <1500> of GD_VMJOB_MEM_REQ is not found in GD_VM_MEMSIZE_DEFINED configured in "
                         "gd.xml; setting to 2048 which is the closest value greater than or equal to 1500."),
              std::string::npos)
        << r.log;
    r = readParams(dir, section("GD_VMJOB_MEM_REQ=q\n"));
    EXPECT_EQ(r.err, 98);
    // The -4 for this keyword sets the error code, but nothing is logged under
    // setVmJobDefaultMemsize, unlike the step size above, whose -4 does bring a message.
    EXPECT_EQ(r.log.find("setVmJobDefaultMemsize"), std::string::npos) << r.log;
    // The pointers are global and outlive this test. Left set, they would change later reads: the
    // first group expects 512 and 1024 from the same two keywords, not 256 and 2048.
    pt2getGkConfClusterXmlPathFunc = NULL;
    pt2validateMemsizeRoundupUnitFunc = NULL;
    pt2validateDefaultMemsizeFunc = NULL;
}
