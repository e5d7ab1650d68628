// Event lines paged from the analytics data service: control lines, the
// scroll id carried to the next page, the end of the records, and the job
// filter over the pages.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <deque>
#include <string>
#include <vector>

#include "job_lines.h"
#include "test_support.h"
#include "zuk.h"

using joblines::jobLine;
using testsupport::expectInChild;

namespace {

std::deque<std::string> pages;
std::vector<std::string> asked;

char *servePage(int *capacity, const char *scrollId)
{
    asked.push_back(scrollId != nullptr ? scrollId : "<none>");
    if (pages.empty())
        return nullptr;
    std::string page = pages.front();
    pages.pop_front();
    *capacity = (int)page.size() + 1;
    return strdup(page.c_str());
}

void serve(std::deque<std::string> p)
{
    pages = std::move(p);
    asked.clear();
    klGetDataFunc = servePage;
}

}  // namespace

TEST(ServicePages, ControlLinesAndTheScrollId)
{
    joblines::oracleLine("JOB_NEW");   // the oracle runs once, before the children
    expectInChild([] {
        std::string longLine = "x" + std::string(120, 'r') + " record_number";
        serve({"scroll_id=abc\nrecord_number=2\nline one\nline two\n",
               "record_number=1\nscroll_id=def\n", longLine + "\n", "record_number=0\n"});
        std::vector<std::string> got;
        for (char *line; (line = getNextLineKL(3)) != nullptr;)
            got.push_back(line);
        EXPECT_EQ(got, (std::vector<std::string>{"line one", "line two", longLine}));
        EXPECT_EQ(asked, (std::vector<std::string>{"<none>", "abc", "def", "def"}));
        // The next call asks again with the last scroll id.
        serve({});
        EXPECT_EQ(getNextLineKL(3), nullptr);
        EXPECT_EQ(asked, (std::vector<std::string>{"def"}));
    });
}

TEST(ServicePages, RecordsOfAnyTypeThenTheEnd)
{
    joblines::oracleLine("JOB_NEW");   // the oracle runs once, before the children
    expectInChild([] {
        std::string status = jobLine("JOB_STATUS", 12);
        serve({"scroll_id=abc\nrecord_number=2\n# comment\n" + status +
                   "\"UNFULFILL\" \"10.108\" 1700000000 5 0 0 0 0 0 0 0\n",
               "record_number=0\n"});
        int lineNum = 0;
        char raw[8192];
        eventRec *rec = zuk_geteventrecKL(3, &lineNum, raw);
        ASSERT_NE(rec, nullptr) << zukerrno << " " << zukEventErrMsg;
        EXPECT_EQ(rec->type, EVENT_JOB_STATUS);
        EXPECT_EQ(std::string(raw) + "\n", status);
        rec = zuk_geteventrecKL(3, &lineNum, nullptr);
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(rec->type, EVENT_UNFULFILL);
        EXPECT_EQ(zuk_geteventrecKL(3, &lineNum, nullptr), nullptr);
        EXPECT_EQ(zukerrno, ZUKE_EOF);
        EXPECT_EQ(lineNum, 3);
        // A page that fails (a closed connection) ends the records too.
        serve({});
        EXPECT_EQ(zuk_geteventrecKL(3, &lineNum, nullptr), nullptr);
        EXPECT_EQ(zukerrno, ZUKE_EOF);
        serve({"\"JOB_STATUS\" \"10.108\" x\n"});
        EXPECT_EQ(zuk_geteventrecKL(3, &lineNum, nullptr), nullptr);
        EXPECT_EQ(zukerrno, ZUKE_EVENT_FORMAT);
    });
}

TEST(ServicePages, JobWalkTakesThePagesWhenConnected)
{
    joblines::oracleLine("JOB_NEW");   // the oracle runs once, before the children
    expectInChild([] {
        std::string scrambledFinish = joblines::scrambled(jobLine("JOB_FINISH", 8));
        serve({"record_number=3\n" + jobLine("JOB_START", 9) + jobLine("JOB_START", 8),
               "_not scrambled at all\n" + scrambledFinish + "record_number=0\n"});
        kelvaneFd = 3;
        elogHandle h{};
        int lineNum = 0;
        int64_t ids[] = {8};
        eventRec *got = zukGetNextJobEvent(&h, &lineNum, 1, ids, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->type, EVENT_JOB_START);
        EXPECT_EQ(got->typeData.jobStartLog.jobId, 8);
        // A scrambled line that does not unscramble is a bad record, consumed.
        EXPECT_EQ(zukGetNextJobEvent(&h, &lineNum, 1, ids, nullptr, nullptr, nullptr, nullptr), nullptr);
        EXPECT_EQ(zukerrno, ZUKE_EVENT_FORMAT);
        got = zukGetNextJobEvent(&h, &lineNum, 1, ids, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(got, nullptr) << zukerrno;
        EXPECT_EQ(got->type, EVENT_JOB_FINISH);
        EXPECT_EQ(got->typeData.jobFinishLog.jobId, 8);
        EXPECT_EQ(zukGetNextJobEvent(&h, &lineNum, 1, ids, nullptr, nullptr, nullptr, nullptr), nullptr);
        EXPECT_EQ(zukerrno, ZUKE_EOF);
        EXPECT_EQ(lineNum, 5);
    });
}
