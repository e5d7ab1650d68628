// The values of the identity, text, flag, time and pending-time columns,
// each made from a job record built here, with the time texts checked
// against GNU date.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "tarvo.flexiblevalues.h"
#include "tarvo_support.h"
#include "test_support.h"

namespace {

typedef int (*valueFn)(const struct jobInfoEnt *, char *, int);

std::string valueOf(valueFn fn, const struct jobInfoEnt &job, int size = 4096)
{
    // The '#' filling shows whether the callback ended its text itself, which a zeroed buffer
    // would hide.
    std::vector<char> buf((size_t)size, '#');
    int n = fn(&job, buf.data(), size);
    EXPECT_GE(n, 0);
    return buf.data();
}

// Gives the text GNU date makes for a moment, without its final newline. UTC matches the zone
// inChild sets, and the C locale keeps month and day names in English; another zone on either side
// would shift the hours.
std::string dateOf(long t, const char *format)
{
    int status = 0;
    std::string d = testsupport::run("TZ=UTC LC_ALL=C date -d @" + std::to_string(t) + " '" + format + "'", &status);
    return d.substr(0, d.size() - 1);
}

// Builds a list of key and value pairs for a job's submitExt. The helper gets the address of the
// head pointer, so the first pair can start the list from NULL; an empty input returns NULL.
struct submit_ext *extOf(const std::vector<std::pair<int, std::string>> &pairs)
{
    struct submit_ext *ext = NULL;
    for (const auto &p : pairs)
        add_pair2submit_ext(&ext, p.first, p.second.c_str());
    return ext;
}

// Every case runs in a child: the callbacks read process-wide switches.
void inChild(const std::function<void()> &fn)
{
    testsupport::expectInChild([&] {
        // tzset makes the C library take up the new zone before the first conversion. Without it,
        // times could still be shown in the zone the parent process ran in.
        setenv("TZ", "UTC", 1);
        tzset();
        fn();
    });
}

// An id with every bit set stands for no id. It is shown as "-1" with index 0 instead of being
// split into halves, and the source and destination columns read it as an absent job.
const int64_t ALL_ONES = -1;

TEST(FlexibleValues, IdsNamesAndFiles)
{
    inChild([] {
        struct jobInfoEnt job = {};
        job.jobId = ALL_ONES;
        EXPECT_EQ(valueOf(getValue_jobId, job), "-1");
        EXPECT_EQ(valueOf(getValue_jobindex, job), "0");
        EXPECT_EQ(valueOf(getValue_longjobid, job), "-1");

        // An id holds the array index in its upper 32 bits and the job number in the lower 32:
        // index 3 and number 1234 make 12884903122, which only the long form shows whole.
        job.jobId = ((int64_t)3 << 32) | 1234;
        EXPECT_EQ(valueOf(getValue_jobId, job), "1234");
        EXPECT_EQ(valueOf(getValue_jobindex, job), "3");
        EXPECT_EQ(valueOf(getValue_longjobid, job), std::to_string(((int64_t)3 << 32) | 1234));
        // For an array element the range in brackets gives way to the element's own index,
        // "arr[3]". A job with index 0 keeps its name unchanged, even with a lone bracket.
        job.submit.jobName = (char *)"arr[1-10]";
        EXPECT_EQ(valueOf(getValue_name, job), "arr[3]");
        job.jobId = 1234;
        job.submit.jobName = (char *)"a[b";
        EXPECT_EQ(valueOf(getValue_name, job), "a[b");
        job.submit.jobName = NULL;
        EXPECT_EQ(valueOf(getValue_name, job), "");

        // A name wider than its column shows its end.
        struct columnFormat fmt = {};
        // Eight characters do not fit in 5, so a star marks the cut and the last four characters
        // follow.
        fmt.width = 5;
        fmt.emptyChar = '-';
        char name[] = "abcdefgh";
        testing::internal::CaptureStdout();
        print_name(name, &fmt);
        // Pushes what stdio still buffers into the capture before it is read.
        fflush(stdout);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "*efgh");

        // Files with %J and %I, expanded only on request.
        job.jobId = ((int64_t)5 << 32) | 1234;
        // Each file column depends on its own option bit: 0x10 for the output file, 0x20 for the
        // error file, and 0x80 in options2 for the input file. Without its bit a column stays
        // empty.
        job.submit.options = 0x10;
        job.submit.outFile = (char *)"out.%J.%I";
        EXPECT_EQ(valueOf(getValue_fileOutput, job), "out.%J.%I");
        zukParams[ZP_ZUK_TARVO_EXPAND_JOBID].paramValue = strdup("Y");
        EXPECT_EQ(valueOf(getValue_fileOutput, job), "out.1234.5");
        EXPECT_EQ(valueOf(getValue_fileError, job), "");   // no 0x20 option
        job.submit.options = 0;
        job.submit.options2 = 0x80;
        job.submit.inFile = (char *)"in.%J";
        EXPECT_EQ(valueOf(getValue_fileInput, job), "in.1234");

        // The expansion stays within the buffer's limit: what does not
        // fit is dropped.
        char text[32] = "%J-%J-%J";
        // The limit counts the terminator. Replacing the first %J would give "123456-%J-%J", 12
        // characters and a zero byte, one more than 12, so what follows the inserted number is
        // lost. With the limit 9 below, "123456-x" takes exactly 9 bytes and is kept whole.
        replaceString(text, "%J", "123456", 12);
        EXPECT_STREQ(text, "123456");
        char rest[32] = "%J-x";
        replaceString(rest, "%J", "123456", 9);
        EXPECT_STREQ(rest, "123456-x");
        char whole[32] = "a%Jb";
        replaceString(whole, "%J", "12", 32);
        EXPECT_STREQ(whole, "a12b");
    });
}

TEST(FlexibleValues, TextsAndFlags)
{
    inChild([] {
        struct jobInfoEnt job = {};
        // The submission directory comes from subcwd, or from cwd when that is null. A relative
        // path is put under $HOME and an empty one is $HOME itself, while paths starting with a
        // slash or a drive letter stay as they are. Bit 0x2 of the access mask hides the directory
        // altogether.
        struct Dir {
            const char *subcwd, *cwd;
            int acl;
            const char *shown;
        } dirs[] = {{"work", NULL, 0, "$HOME/work"},  {"C:\\tmp", NULL, 0, "C:\\tmp"}, {"/tmp", NULL, 0, "/tmp"},
                    {"", NULL, 0, "$HOME"},          {NULL, "w2", 0, "$HOME/w2"},    {NULL, NULL, 0, ""},
                    {"/tmp", NULL, 0x2, ""}};
        for (const Dir &d : dirs) {
            job.subcwd = (char *)d.subcwd;
            job.cwd = (char *)d.cwd;
            job.aclMask = d.acl;
            EXPECT_EQ(valueOf(getValue_dirSCwd, job), d.shown);
        }

        // The effective requirement decides when there is one: "cu[type=rack]" gives N although
        // the combined text asks for exclusive use. The value "-" counts as none and lets the
        // combined text decide. Option 0x40 gives Y without either text.
        struct Excl {
            int options;
            const char *effective, *combined;
            const char *shown;
        } excls[] = {{0, "span[hosts=1] cu[excl]", NULL, "Y"},
                     {0, "cu[type=rack]", "cu[excl]", "N"},
                     {0, "-", "affinity[core:exclusive=(core,alljobs)]", "Y"},
                     {0x40, NULL, NULL, "Y"},
                     {0, NULL, NULL, "N"}};
        for (const Excl &e : excls) {
            job.submit.options = e.options;
            job.effectiveResReq = (char *)e.effective;
            job.combinedResReq = (char *)e.combined;
            EXPECT_EQ(valueOf(getValue_exclusive, job), e.shown) << (e.effective ? e.effective : "");
        }

        // The two columns differ when their pair is missing: this one shows a dash, the other
        // nothing. Their texts come from keys 1060 and 1098.
        EXPECT_EQ(valueOf(getValue_mervotCmd, job), "-");
        EXPECT_EQ(valueOf(getValue_k8s, job), "");
        job.submit.submitExt = extOf({{1060, "esub -x"}, {1098, "pod"}});
        EXPECT_EQ(valueOf(getValue_mervotCmd, job), "esub -x");
        EXPECT_EQ(valueOf(getValue_k8s, job), "pod");
        job.submit.sla = (char *)"";
        EXPECT_EQ(valueOf(getValue_sla, job), "");

        // Set together these two bits give "Y"; with the first one cleared the column is empty,
        // even though the bit in options4 remains.
        job.submit.options = 0x20000;
        job.submit.options4 = 0x8000;
        EXPECT_EQ(valueOf(getValue_orphan, job), "Y");
        job.submit.options = 0;
        EXPECT_EQ(valueOf(getValue_orphan, job), "");
        EXPECT_EQ(valueOf(getValue_interactive, job), "N");
        EXPECT_EQ(valueOf(getValue_cmdResz, job), "");
        // With this option set but no command in the record, the column shows the word <NULL>
        // instead of staying empty.
        job.submit.options3 = 0x80000;
        EXPECT_EQ(valueOf(getValue_cmdResz, job), "<NULL>");

        // A key whose value is null and a key that is not in the list both give an empty column,
        // as the resume and suspend checks below show.
        struct keyVal kvs[] = {{(char *)"KILL_REASON", (char *)"by admin"}, {(char *)"RESUME_ISSUE_HOST", NULL}};
        job.ext.sigExt.numkvs = 2;
        job.ext.sigExt.kvs = kvs;
        EXPECT_EQ(valueOf(getValue_killReason, job), "by admin");
        EXPECT_EQ(valueOf(getValue_resumeFromHost, job), "");
        EXPECT_EQ(valueOf(getValue_suspendReason, job), "");

        // 0x86 is 0x80 + 0x4 + 0x2, three known exceptions, whose names are joined by single
        // spaces. Bit 0x1 has no name here and adds nothing.
        job.excptMask = 0x86;
        EXPECT_EQ(valueOf(getValue_excptStat, job), "overrun underrun idle");
        job.excptMask = 0x1;
        EXPECT_EQ(valueOf(getValue_excptStat, job), "");

        job.submit.numProcessors = 2;
        // A maximum below the minimum, 1 against 2, empties the minimum column instead of showing
        // a range that cannot be met.
        job.submit.maxNumProcessors = 1;
        EXPECT_EQ(valueOf(getValue_resreqMinProc, job), "");
        job.submit.maxNumProcessors = 4;
        EXPECT_EQ(valueOf(getValue_resreqMinProc, job), "2");
        EXPECT_EQ(valueOf(getValue_resreqMaxProc, job), "4");

        job.jobId = 1234;
        // Job 77 with index 2 is shown as "77[2]". Without a source id the column falls back to
        // the job's own number, 1234, while the destination column has no such fallback and stays
        // empty.
        job.srcJobId = ((int64_t)2 << 32) | 77;
        EXPECT_EQ(valueOf(getValue_srcjobid, job), "77[2]");
        job.srcJobId = ALL_ONES;
        EXPECT_EQ(valueOf(getValue_srcjobid, job), "1234");
        job.dstJobId = ALL_ONES;
        EXPECT_EQ(valueOf(getValue_dstjobid, job), "");
        the_local_cluster_name = (char *)"local1";
        EXPECT_EQ(valueOf(getValue_srcluster, job), "local1");
    });
}

TEST(FlexibleValues, ExitCodeAndPriorityFigure)
{
    inChild([] {
        struct jobInfoEnt job = {};
        // The exit word has the layout wait() uses: 256 and 0x200 hold the codes 1 and 2 in their
        // second byte, and 9 holds a signal number in its low bits. A word of 0 shows nothing, and
        // a job in state 64 or 4 shows none whatever its word.
        struct Exit {
            int status, word;
            const char *shown;
        } exits[] = {{32, 256, "1"}, {32, 9, "9"}, {160, 0x200, "2"}, {32, 0, ""}, {64, 256, ""}, {4, 256, ""}};
        for (const Exit &e : exits) {
            job.status = e.status;
            job.exitStatus = e.word;
            EXPECT_EQ(valueOf(getValue_exCode, job), e.shown) << e.status << " " << e.word;
        }

        job.status = 1;
        // A system priority other than 0 replaces the computed value and is put in parentheses.
        // The system value 2^31 gives an empty column, and computed values too far from zero show
        // a bound instead of a figure.
        struct Aps {
            float value, system;
            const char *shown;
        } aps[] = {{3, 0, "3.00"}, {3, 10, "(10.00)"}, {3, 2147483648.0f, ""}, {3e10f, 0, "> max"}, {-3e10f, 0, "< min"}};
        for (const Aps &a : aps) {
            job.apsValue = a.value;
            job.apsSystemPriority = a.system;
            EXPECT_EQ(valueOf(getValue_aps, job), a.shown);
        }
    });
}

TEST(FlexibleValues, TimesAndDurations)
{
    inChild([] {
        const int T = 1700000000;
        struct jobInfoEnt job = {};
        job.submitTime = T;
        EXPECT_EQ(valueOf(getValue_timeSub, job), dateOf(T, "+%b %e %H:%M"));
        // The longer form adds the seconds and the year; the short one stops at the minutes.
        zukDisplayYear = 1;
        EXPECT_EQ(valueOf(getValue_timeSub, job), dateOf(T, "+%b %e %H:%M:%S %Y"));
        zukDisplayYear = 0;
        EXPECT_EQ(valueOf(getValue_timeStart, job), "");

        job.eStartTime = T + 60;
        job.status = 1;
        EXPECT_EQ(valueOf(getValue_timeEStart, job), dateOf(T + 60, "+%b %e %H:%M"));
        // An estimated start is shown only while the job is pending. Once it runs the column is
        // empty, though the estimate is still in the record.
        job.status = 4;
        EXPECT_EQ(valueOf(getValue_timeEStart, job), "");

        job.ext.flag = 1;
        job.ext.futureAlloc.allocStartTime = T;
        EXPECT_EQ(valueOf(getValue_timePStart, job), dateOf(T, "+%a %b %d %T %Y"));

        // Minutes are cut, not rounded: 90 s shows as "1 minute(s)". In clock form 3725 s is 1 h,
        // 2 min and 5 s, and hours go on past a day, so 360000 s is 100:00:00. A negative run time
        // shows as 0.
        struct Duration {
            int runTime, warn;
            int hms;
            const char *run, *warning;
        } durations[] = {{0, 90, 0, "0 second(s)", "1 minute(s)"},
                         {0, 90, 1, "00:00:00", "00:01:30"},
                         {3725, 0, 1, "01:02:05", "00:00:00"},
                         {360000, 0, 1, "100:00:00", "00:00:00"},
                         {-5, 0, 0, "0 second(s)", "0 minute(s)"}};
        job.submit.options2 = 0x2000;
        for (const Duration &d : durations) {
            time_format_change = d.hms;
            job.runTime = d.runTime;
            job.submit.warningTimePeriod = d.warn;
            EXPECT_EQ(valueOf(getValue_runTime, job), d.run);
            EXPECT_EQ(valueOf(getValue_warnActTime, job), d.warning);
        }
        time_format_change = 0;
        // The last row left a warning period of 0, which showed as "0 minute(s)" with the option
        // on. The empty value now comes from the cleared option, not from the 0.
        job.submit.options2 = 0;
        EXPECT_EQ(valueOf(getValue_warnActTime, job), "");

        char buf[32];
        // A small fraction such as .05 is dropped, while .5 moves to the next second; at 59.5 that
        // carries over into the minute. With 0 as the last argument the buffer is left alone,
        // which "kept" shows.
        convertTimeFormat_float(buf, 12.05f, 1);
        EXPECT_STREQ(buf, "00:00:12");
        convertTimeFormat_float(buf, 12.5f, 1);
        EXPECT_STREQ(buf, "00:00:13");
        convertTimeFormat_float(buf, 59.5f, 1);
        EXPECT_STREQ(buf, "00:01:00");
        strcpy(buf, "kept");
        convertTimeFormat_float(buf, 59.5f, 0);
        EXPECT_STREQ(buf, "kept");

        job.submit.runtimeEstimation = -1;
        EXPECT_EQ(valueOf(getValue_estimatedruntime, job), "");
        job.submit.runtimeEstimation = 600;
        EXPECT_EQ(valueOf(getValue_estimatedruntime, job), "600");
    });
}

// The time texts are made from the last day shown: each must be the
// library's own text, in zones whose offset changes by an hour, half an
// hour or at a quarter past, across every rollover, a leap second, far
// dates and a change of zone between two times.
TEST(FlexibleValues, TimeTextsAreTheLibrarys)
{
    inChild([] {
        struct Zone {
            const char *tz;
            long from;   // around a change of offset or date
        } zones[] = {{"UTC", 1704067170},                  // new year 2024
                     {"UTC", 1709164790},                  // 2024-02-29
                     {"Europe/Berlin", 1711846800},        // spring forward
                     {"Europe/Berlin", 1729990800},        // fall back
                     {"America/New_York", 1699164000},     // fall back
                     {"Australia/Lord_Howe", 1712415600},  // half an hour back
                     {"Pacific/Chatham", 1727535600},      // forward at 2:45
                     {"Asia/Kathmandu", 1700000000},       // +05:45
                     {"right/UTC", 1483228800 + 26},       // 23:59:60
                     {"Europe/Berlin", -300000000},        // before 1970
                     {"UTC", (long)1 << 42}};              // far from today
        // Carries the last time of one zone into the next. The first conversion after the change
        // of zone then asks for the same moment again, where a day remembered from the old zone
        // would give the wrong text.
        long last = 0;
        for (int year = 0; year < 2; year++) {
            zukDisplayYear = year;
            for (const Zone &z : zones) {
                setenv("TZ", z.tz, 1);
                tzset();
                // The last time of the zone before, then seconds next to the
                // change, then strides over two days each way, going back and
                // forth between days.
                std::vector<long> times = {last};
                for (long d = -3; d <= 3; d++)
                    times.push_back(z.from + d);
                // A stride one second short of half an hour makes the samples drift through the
                // hour, so they do not all fall on the same minute and second: 193 times over the
                // four days.
                for (long d = -2 * 86400; d <= 2 * 86400; d += 1799)
                    times.push_back(z.from + d);
                // Each step jumps to the other side of the change, +4001, -8002, +12003 and so on
                // up to about 1.8 days. Neighbouring times thus often lie on different days, and
                // the remembered day must be replaced going backwards as well as forwards.
                for (long d = 0; d < 40; d++)
                    times.push_back(z.from + (d % 2 ? 1 : -1) * d * 4001);
                for (long t : times) {
                    time_t tt = (time_t)t;
                    // The reference is made by the library's own conversion, in format 2 with the
                    // year and format 4 without it.
                    std::string library = i18n_ctime(zo_catd, year ? 2 : 4, &tt);
                    ASSERT_EQ(_timeFmt4FlexibleOutput(tt), library) << z.tz << " " << t << " " << year;
                    last = t;
                }
            }
        }
        zukDisplayYear = 0;
    });
}

TEST(FlexibleValues, FinishTimeMarkers)
{
    inChild([] {
        const int S = 1700000000;
        // An estimate gives start + estimate marked E, or X once the run time has passed it, as
        // 700 has passed 600. With no estimate the run limit gives the time, marked L. A finished
        // job shows its real end without a mark, and a pending one shows nothing.
        struct Case {
            int status, estimate, limit, runTime;
            long shownAt;   // 0: the empty value
            const char *marker;
        } cases[] = {
            {4, 600, -1, 100, S + 600, " E"},  {4, 600, -1, 700, S + 600, " X"}, {4, -1, 300, 100, S + 300, " L"},
            {64, -1, -1, 100, S + 9000, ""},   {1, 600, -1, 0, 0, ""},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(std::to_string(c.status) + " " + std::to_string(c.runTime));
            struct jobInfoEnt job = {};
            job.status = c.status;
            job.startTime = c.status == 1 ? 0 : S;
            job.endTime = c.status == 64 ? S + 9000 : 0;
            job.runTime = c.runTime;
            job.submit.runtimeEstimation = c.estimate;
            // Clears each limit to -1 first, since the record starts with zeros and only the run
            // limit in slot 9 is meant to vary.
            for (int &l : job.submit.rLimits)
                l = -1;
            job.submit.rLimits[9] = c.limit;
            std::string want = c.shownAt != 0 ? dateOf(c.shownAt, "+%b %e %H:%M") + c.marker : "";
            EXPECT_EQ(valueOf(getValue_timeFinish, job), want);
        }
    });
}

TEST(FlexibleValues, PendingTimes)
{
    inChild([] {
        // Must live until the columns have asked their question; it also counts the requests for
        // the check below.
        tarvotest::Li li;   // a master that tracks no eligible pending time
        struct jobInfoEnt job = {};
        job.totalPendingTime = 95;
        job.pendIneligibleTime = 15;
        EXPECT_EQ(valueOf(getValue_timePend, job), "95");
        time_format_change = 1;
        EXPECT_EQ(valueOf(getValue_timePend, job), "00:01:35");
        time_format_change = 0;

        // Without eligibility tracking those columns are empty.
        EXPECT_EQ(valueOf(getValue_eligiblePendingTime, job), "");
        EXPECT_EQ(valueOf(getValue_ineligiblePendingTime, job), "");
        EXPECT_EQ(valueOf(getValue_pendState, job), "");
        // Three columns needed the answer, but only the first one asked. The answer is kept for
        // the process, including the answer that nothing is tracked.
        EXPECT_EQ(li.master.requests().size(), 1u);   // asked once
        // Turns tracking on by hand, without another request. The eligible time is then the rest
        // of the total, 95 - 15 = 80.
        trackEligiblePendInfo = 1;
        EXPECT_EQ(valueOf(getValue_eligiblePendingTime, job), "80");
        EXPECT_EQ(valueOf(getValue_ineligiblePendingTime, job), "15");
        job.pendState = -1;
        EXPECT_EQ(valueOf(getValue_pendState, job), "NOTPEND");
        job.pendState = 0;
        EXPECT_EQ(valueOf(getValue_pendState, job), "EPEND");
        EXPECT_STREQ(get_pendStateString(NULL), "");

        job.totalPendingTime = 700;
        EXPECT_EQ(valueOf(getValue_ptlRemain, job), "");
        // The limits are in seconds. The first remaining time is 600 - 700 = -100, already
        // overrun. The eligible one leaves out the 15 s that do not count: 1000 - (700 - 15) =
        // 315. The value under key 1030 shows only once its option bit is set.
        job.submit.submitExt = extOf({{1030, "300"}, {1032, "600"}, {1033, "1000"}});
        EXPECT_EQ(valueOf(getValue_ptlRemain, job), "-100");
        EXPECT_EQ(valueOf(getValue_eptlRemain, job), "315");
        EXPECT_EQ(valueOf(getValue_plimit, job), "");   // not asked for
        EXPECT_EQ(valueOf(getValue_lmtEffectivePendTime, job), "600");
        job.submit.options4 = 0x2000000;
        EXPECT_EQ(valueOf(getValue_plimit, job), "300");
        time_format_change = 1;
        // The minus sign stands before the whole clock text, which is made from the size of the
        // figure: 100 s is 00:01:40.
        EXPECT_EQ(valueOf(getValue_ptlRemain, job), "-00:01:40");
        EXPECT_EQ(valueOf(getValue_eptlRemain, job), "00:05:15");

        EXPECT_EQ(valueOf(getValue_singlePendingReason, job), "");
    });
}

// A text that does not fit reports the length it needs.
TEST(FlexibleValues, ShortBuffersGetTheNeededLength)
{
    inChild([] {
        struct jobInfoEnt job = {};
        job.submit.command = (char *)"sleep 1000";
        char buf[4];
        // Four bytes hold three characters and the terminator; the answer is still the full 10, so
        // a caller can see the cut and ask again with more room.
        EXPECT_EQ(getValue_cmd(&job, buf, sizeof(buf)), 10);
        EXPECT_STREQ(buf, "sle");
        job.runTime = 3725;
        // The whole text is "3725 second(s)", 14 characters.
        EXPECT_EQ(getValue_runTime(&job, buf, sizeof(buf)), 14);
        EXPECT_STREQ(buf, "372");

        // Each callback answers its whole text's length, in a short buffer
        // as in a long one.
        job.jobId = 123456;
        job.submitTime = 1700000000;
        job.excptMask = JOB_EXCEPT_OVERRUN | JOB_EXCEPT_IDLE;
        struct {
            valueFn fn;
            std::string whole;
        } whole[] = {{getValue_jobId, "123456"},
                     {getValue_timeSub, dateOf(1700000000, "+%b %e %H:%M")},
                     {getValue_excptStat, "overrun idle"}};
        for (const auto &w : whole) {
            for (int size : {4, 4096}) {
                std::vector<char> room((size_t)size, '#');
                EXPECT_EQ(w.fn(&job, room.data(), size), (int)w.whole.size()) << w.whole;
                // substr stops at the end of a shorter text, so one expression serves both the cut
                // and the uncut case.
                EXPECT_EQ(std::string(room.data()), w.whole.substr(0, (size_t)size - 1));
            }
        }

        // A text is cut as snprintf cuts it, on either side of the short
        // texts copied a byte at a time.
        const std::string texts[] = {"", "q", "ab", "RUN", "PEND", "normal", "PSUSP07", "abcdefgh",
                                     std::string(15, 'a'), std::string(16, 'b'),
                                     std::string(17, 'c'), "h\xc3\xa9llo \x01\t\"w\\\xe2\x82\xac x",
                                     std::string(5000, 'd')};
        for (const std::string &text : texts) {
            for (int size : {1, 2, 3, 4, 5, 8, 9, 16, 17, 18, 4096, 6000}) {
                SCOPED_TRACE(std::to_string(text.size()) + " in " + std::to_string(size));
                job.submit.queue = (char *)text.c_str();
                std::vector<char> got((size_t)size, '#'), want((size_t)size, '#');
                int wantLength = snprintf(want.data(), (size_t)size, "%s", text.c_str());
                EXPECT_EQ(getValue_queue(&job, got.data(), size), wantLength);
                // Compares the whole buffers, not only the strings, so a callback that wrote past
                // its terminator would disturb the '#' filling and fail.
                EXPECT_EQ(got, want);
            }
        }

        // The user's name is cut to 511 characters, whatever the buffer.
        std::string longName(600, 'u');
        // The cut to 511 comes before the length is counted: a name of 600 answers 511 even when
        // the buffer holds only three characters of it, and a 4096-byte buffer gets no more than
        // 511.
        struct {
            const char *name;
            int size, length;
            std::string text;
        } users[] = {
            {"abcdef", 4, 6, "abc"},
            {"abcdef", 4096, 6, "abcdef"},
            {longName.c_str(), 4, 511, "uuu"},
            {longName.c_str(), 600, 511, std::string(511, 'u')},
            {longName.c_str(), 4096, 511, std::string(511, 'u')},
        };
        for (const auto &u : users) {
            SCOPED_TRACE(std::to_string(strlen(u.name)) + " in " + std::to_string(u.size));
            job.userName = (char *)u.name;
            std::vector<char> room((size_t)u.size);
            EXPECT_EQ(getValue_user(&job, room.data(), u.size), u.length);
            EXPECT_EQ(std::string(room.data()), u.text);
        }
    });
}

}  // namespace
