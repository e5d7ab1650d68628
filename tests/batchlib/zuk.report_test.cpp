// The report line printer, its column routines and the field builders.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <string>

#include "test_support.h"
#include "zuk.h"

using namespace testsupport;

namespace {

struct PrinterState {
    int year = zukDisplayYear, uf = unFormatSig, col = cursor;
    ~PrinterState()
    {
        zukDisplayYear = year;
        unFormatSig = uf;
        cursor = col;
    }
};

std::string printed(const std::function<void()> &fn)
{
    fflush(stdout);
    testing::internal::CaptureStdout();
    fn();
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

TEST(ReportPrinter, WrapsAtColumnEightyWithDateIndent)
{
    PrinterState keep;
    const std::string line = "\n" + std::string(79, 'a') + "x";
    struct {
        int year, uf;
        std::string want;
    } cases[] = {
        {0, 0, "\n" + std::string(79, 'a') + "\n" + std::string(21, ' ') + "x"},
        {1, 0, "\n" + std::string(79, 'a') + "\n" + std::string(26, ' ') + "x"},
        {0, 1, line},
    };
    for (const auto &c : cases) {
        zukDisplayYear = c.year;
        unFormatSig = c.uf;
        cursor = 5;
        EXPECT_EQ(printed([&] { prtLine(line.c_str()); }), c.want) << c.year << c.uf;
        EXPECT_EQ(cursor, c.uf ? 5 : (c.year ? 28 : 23));
    }
}

TEST(ReportPrinter, CounterCarriesAcrossCallsAndEdgeCharacters)
{
    PrinterState keep;
    zukDisplayYear = 0;
    unFormatSig = 0;
    std::string head = "\n" + std::string(79, 'b');
    // A leading blank at the wrap point is dropped; a newline there is not wrapped.
    EXPECT_EQ(printed([&] {
                  prtLine(head.c_str());
                  prtLine(" cd");
              }),
              head + "\n" + std::string(21, ' ') + "cd");
    EXPECT_EQ(printed([&] {
                  prtLine(head.c_str());
                  prtLine("\n");
              }),
              head + "\n");
    EXPECT_EQ(cursor, 1);
    // A blank later in the text is written after the indent.
    EXPECT_EQ(printed([&] {
                  prtLine(head.c_str());
                  prtLine("x y");
              }),
              head + "\n" + std::string(21, ' ') + "x y");
    // Past 80 by a tab nothing wraps until the next newline.
    std::string tabbed = "\n" + std::string(75, 'c') + "\t" + std::string(30, 'd');
    EXPECT_EQ(printed([&] { prtLine(tabbed.c_str()); }), tabbed);
    int before = cursor;
    EXPECT_EQ(printed([&] { prtLine(""); }), "");
    EXPECT_EQ(cursor, before);
    EXPECT_EQ(getBlankLen(), 22);
    zukDisplayYear = 1;
    EXPECT_EQ(getBlankLen(), 27);
}

TEST(ReportPrinter, ColumnRoutines)
{
    EXPECT_EQ(printed([] { prtWord(10, "abc", 1); }), "   abc     ");
    EXPECT_EQ(printed([] { prtWord(3, "abcdef", 0); }), "abc ");
    EXPECT_EQ(printed([] { prtWord(5, "abcdefg", -1); }), "abcde ");
    EXPECT_EQ(printed([] { prtWord(5, "ab", -1); }), "   ab ");
    EXPECT_EQ(printed([] { prtWord(2, "abc", 1); }), "ab ");
    EXPECT_EQ(printed([] { prtWordL(2, "abcd"); }), "abcd ");
    EXPECT_STREQ(prtValue(4, 7), "   7 ");
    EXPECT_STREQ(prtValue2(4, 7), "    7");
    EXPECT_STREQ(prtDash(3), "  - ");
    EXPECT_STREQ(prtDash2(3), "   -");
}

TEST(ReportPrinter, GetNames)
{
    char u1[] = "u1", u2[] = "u2", u1b[] = "u1", all[] = "all", def[] = "default", cmd[] = "cmd";
    char *v1[] = {cmd, u1, u2, u1b};
    char **names = nullptr;
    int allFlag = -1;
    EXPECT_EQ(getNames(4, v1, 1, &names, &allFlag, "user"), 2);
    EXPECT_EQ(allFlag, 0);
    EXPECT_STREQ(names[1], "u2");
    char *v2[] = {cmd, u1, all, u2};
    EXPECT_EQ(getNames(4, v2, 1, &names, &allFlag, "user"), 0);
    EXPECT_EQ(allFlag, 1);
    char *v3[] = {cmd, def};
    EXPECT_EQ(getNames(2, v3, 1, &names, &allFlag, "queue"), 1);
    EXPECT_EQ(allFlag, 1);
    char *v4[] = {cmd, all};
    EXPECT_EQ(getNames(2, v4, 1, &names, &allFlag, "queue"), 1);
    EXPECT_EQ(allFlag, 0);
    std::vector<std::string> many;
    std::vector<char *> argv{cmd};
    for (int i = 0; i < 40; i++)
        many.push_back("q" + std::to_string(i));
    for (auto &m : many)
        argv.push_back(m.data());
    EXPECT_EQ(getNames((int)argv.size(), argv.data(), 1, &names, &allFlag, "queue"), 40);
    EXPECT_STREQ(names[39], "q39");
}

jobInfoEnt runningJob(int runTime)
{
    jobInfoEnt job;
    memset(&job, 0, sizeof(job));
    job.status = 0x4;
    job.runTime = runTime;
    job.startTime = 1700000000;
    return job;
}

TEST(FieldBuilders, RunTimeTexts)
{
    int keep = time_format_change;
    char buf[64];
    struct {
        int status, run, e, l;
        const char *left, *pct;
    } cases[] = {
        {0x4, 600, 3600, -1, "0:50 E", "16.67% E"},
        {0x4, 900, 3600, -1, "0:45 E", "25.00% E"},
        {0x4, 4000, 3600, -1, "   -   ", "100.00% X"},
        {0x4, 0, 7200, 3720, "1:2 L", "0.00% L"},
        {0x4, 4000, 3600, 7200, "0:53 X", "55.56% X"},
        {0x1, 0, 3600, -1, "   -   ", "   -   "},
        {0x4 | 0x200, 10, 3600, -1, "   -   ", "   -   "},
        {0x4, -1, 3600, -1, "   -   ", "   -   "},
    };
    time_format_change = 0;
    for (const auto &c : cases) {
        jobInfoEnt job = runningJob(c.run);
        job.status = c.status;
        getTimeLeft(buf, c.e, c.l, &job);
        EXPECT_STREQ(buf, c.left) << c.run << " " << c.e << " " << c.l;
        getComPercentage(buf, c.e, c.l, &job);
        EXPECT_STREQ(buf, c.pct) << c.run << " " << c.e << " " << c.l;
    }
    time_format_change = 1;
    jobInfoEnt job = runningJob(600);
    getTimeLeft(buf, 3600 * 30 + 600, -1, &job);
    EXPECT_STREQ(buf, "30:00:00 E");
    time_format_change = keep;

    // An estimate of nothing against no run time yet divides by nothing.
    job = runningJob(0);
    getComPercentage(buf, 0, -1, &job);
    EXPECT_STREQ(buf, "   -   ");
}

TEST(FieldBuilders, DoneTimeAndConversion)
{
    expectInChild([] {
        setenv("TZ", "UTC", 1);
        tzset();
        char buf[64];
        jobInfoEnt job = runningJob(600);
        getDoneTime(buf, 3600, -1, &job);
        time_t t = 1700003600;
        EXPECT_EQ(std::string(buf), std::string(i18n_ctime(zo_catd, 4, &t)) + " E");
        job.status = 0x1;
        getDoneTime(buf, 3600, -1, &job);
        EXPECT_STREQ(buf, "   -   ");
        job.status = 0x40;
        job.endTime = 1700000000;
        getDoneTime(buf, -1, -1, &job);
        t = 1700000000;
        EXPECT_STREQ(buf, i18n_ctime(zo_catd, 4, &t));
        EXPECT_EQ(std::string(Time2String(1700000000)),
                  run("TZ=UTC date -d @1700000000 +%m/%d-%H:%M:%S").substr(0, 14));

        // Without execution hosts the figures stay; the job's own switch
        // turns normalising off.
        jobInfoEnt j2 = runningJob(10);
        j2.submit.runtimeEstimation = 3600;
        j2.submit.rLimits[9] = -5;
        int e = 0, l = 0;
        EXPECT_EQ(convertRunTime(&j2, &e, &l), 0);
        EXPECT_EQ(e, 3600);
        EXPECT_EQ(l, -1);
    });
    char t[16] = "x";
    convertTimeFormat(t, 3725, 0);
    EXPECT_STREQ(t, "x");
    convertTimeFormat(t, 3725, 1);
    EXPECT_STREQ(t, "01:02:05");
}

TEST(FieldBuilders, TruncateNumAndStrings)
{
    char buf[128];
    EXPECT_STREQ(truncateNum(123456, 4, buf, 0), "123*");
    EXPECT_STREQ(truncateNum(12345, 3, buf, 1), "12*");
    EXPECT_STREQ(truncateNum(7, 3, buf, 1), "  7");
    EXPECT_STREQ(truncateNum(7, 3, buf, 0), "7  ");
    EXPECT_EQ(truncateNum(0, 100, buf, 0), nullptr);
    EXPECT_STREQ(truncateNum(0, 72, buf, 0), (std::string("0") + std::string(71, ' ')).c_str());
    EXPECT_EQ(truncateNum(-1, 3, buf, 0), nullptr);
    EXPECT_EQ(truncateNum(1, 0, buf, 0), nullptr);

    char a[] = "a.b.c";
    EXPECT_EQ(stringReplace(a, ".", "_"), 1);
    EXPECT_STREQ(a, "a_b_c");
    char b[] = "abc";
    EXPECT_EQ(stringReplace(b, "b", "xy"), 0);
    EXPECT_STREQ(b, "abc");
    char c[] = " \t x y \n";
    EXPECT_STREQ(trim(c), "x y");

    char h1[] = "hostA@c1", h2[] = "hosta", h3[] = "hostB";
    char *names[] = {h1, h2, h3};
    EXPECT_EQ(countHostnameTimes("hostA", names, 3, 1), 2);
    EXPECT_STREQ(h1, "hostA@c1");
    EXPECT_EQ(countHostnameTimes_Forextern("hostA", names, 3, 0), 1);
}

TEST(FieldBuilders, ApsVisibilityAndOrdering)
{
    jobInfoEnt job = runningJob(0);
    job.status = 0x1;
    EXPECT_EQ(canDisplayAPS(&job), 1);
    job.status = 0x40;
    EXPECT_EQ(canDisplayAPS(&job), 0);
    job.status = 0x4;
    EXPECT_EQ(canDisplayAPS(&job), 0);
    job.resizeMinTasks = 1;
    job.resizeReqTime = 5;
    EXPECT_EQ(canDisplayAPS(&job), 1);
    int x[] = {3, 1};
    EXPECT_EQ(comp(&x[0], &x[1]), 1);
    EXPECT_EQ(comp(&x[1], &x[0]), -1);
    EXPECT_EQ(comp(&x[0], &x[0]), -1);
}

TEST(FieldBuilders, MapReduceMessage)
{
    mrStatusRec rec{};
    char piece[] = "ID=7 MAPDONE=3 MAPPROGRESS=40% MSGDONE=1 RUN=2";
    EXPECT_EQ(processOneMRExtMessage(piece, &rec), -1);
    EXPECT_STREQ(rec.id, "7");
    EXPECT_EQ(rec.mapDone, 3);
    EXPECT_EQ(rec.mapProgress, 40);
    EXPECT_EQ(rec.run, 0);
    char more[] = "REDUCEDONE=2 REDUCECANCEL=1 MAPERROR=4 UNKNOWN=9 REDUCEPROGRESS=5%";
    EXPECT_EQ(processOneMRExtMessage(more, &rec), 0);
    EXPECT_EQ(getMapFinish(&rec), 7);
    EXPECT_EQ(getTotalMap(&rec), 7);
    EXPECT_EQ(getReduceFinish(&rec), 3);
    EXPECT_EQ(getTotalReduce(&rec), 3);
    EXPECT_EQ(rec.reduceProgress, 5);
    EXPECT_EQ(getTotalMap(nullptr), 0);
    free(rec.id);
}

TEST(FieldBuilders, ExecHostLists)
{
    expectInChild([] {
        std::string longName(3000, 'h');
        char a[] = "a", b[] = "b";
        char *hosts[] = {a, a, b, longName.data()};
        jobInfoEnt job;
        memset(&job, 0, sizeof(job));
        job.execHosts = hosts;
        job.numExecHosts = 3;
        EXPECT_STREQ(getExecHostWideFormat(&job, "a", nullptr), "a:a:b");
        job.numExecHosts = 4;
        EXPECT_EQ(std::string(getExecHostWideFormat(&job, "a", nullptr)), "a:a:b:" + longName);
        job.numExecHosts = 0;
        EXPECT_STREQ(getExecHostWideFormat(&job, "", nullptr), "   -   ");

        zukParams[ZP_ZUK_SHORT_HOSTLIST].paramValue = strdup("1");
        job.numExecHosts = 3;
        nameList *list = zuk_compressStrList(hosts, 3);
        EXPECT_STREQ(getExecHostWideFormat(&job, "2*a", list), "2*a:1*b");
        job.allocSlots = hosts;
        job.numAllocSlots = 1;
        EXPECT_STREQ(getToHost4SlotsWideFormat(&job, "a", list), "a");
        zukParams[ZP_ZUK_SHORT_HOSTLIST].paramValue = strdup("2");
        EXPECT_STREQ(getExecHostWideFormat(&job, "a", list), "a:a:b");
    });
}

} // namespace
