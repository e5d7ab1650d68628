// Event lines in tests: a line read into a record through the library's
// line reader, and a record written back as the line the writer makes.
#ifndef EVENT_LINES_H
#define EVENT_LINES_H

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "alloc_fail.h"
#include "test_support.h"
#include "zuk.h"

namespace evlines {

inline int readLine(const std::string &text, eventRec *rec)
{
    std::string copy = text;
    return zuk_readeventrecord(copy.data(), rec);
}

// The written line, or "(failed)" when the writer refused the record.
inline std::string writeLine(eventRec *rec)
{
    char *buf = nullptr;
    size_t len = 0;
    FILE *fp = open_memstream(&buf, &len);
    int rc = zuk_puteventrec(fp, rec);
    fclose(fp);
    std::string out = rc == 0 ? std::string(buf, len) : "(failed)";
    free(buf);
    return out;
}

// A counted list of names as "a,b,c", "<null>" for a missing entry.
inline std::string joined(int n, char **list)
{
    std::string out;
    for (int i = 0; list != nullptr && i < n; i++)
        out += std::string(i ? "," : "") + (list[i] != nullptr ? list[i] : "<null>");
    return out;
}

// A record of the type with the version text, ready to be filled.
inline eventRec blankRecord(int type, const char *ver = "10.108", int time = 1000)
{
    eventRec rec{};
    rec.type = type;
    rec.eventTime = time;
    snprintf(rec.version, sizeof(rec.version), "%s", ver);
    return rec;
}

// Reads the line with each of its allocations failed in turn (55 when the
// failure is hit, else 0), then copies the record the same way; every
// record is released after its run.
inline void readAndCopyUnderEachFailure(const char *line)
{
    allocfail::eachFailure(
        [&] {
            eventRec rec;
            int rc = readLine(line, &rec);
            EXPECT_EQ(allocfail::hit() ? zukerrno : rc, allocfail::hit() ? ZUKE_NO_MEM : 0) << line;
            freeLogRec(&rec);
        },
        [](long) {});
    eventRec src;
    ASSERT_EQ(readLine(line, &src), 0) << line;
    allocfail::eachFailure(
        [&] {
            eventRec dst{};
            int rc = cpEventRecord(&dst, &src);
            // Types that are not copied give -1 and take nothing.
            if (rc != -1) {
                EXPECT_EQ(rc, allocfail::hit() ? ZUKE_NO_MEM : 0) << line;
            }
            freeLogRec(&dst);
        },
        [](long) {});
    freeLogRec(&src);
}

// What an oracle under tests/data/events prints for the command (its name
// and arguments). -B: the oracles import oracle_lines from the source
// tree, which must get no compiled copy of it.
inline std::string oracleOutput(const std::string &command)
{
    return testsupport::run(std::string("python3 -B ") + TEST_DATA_DIR + "/events/" + command);
}

// The rows of a line oracle under tests/data/events ("line<TAB>want"): each
// line is read and written back as want; a record that copies writes want
// too. The count of rows, and of rows whose line is already its want.
inline void oracleRoundTrips(const std::string &command, int *rows, int *same)
{
    std::istringstream in(oracleOutput(command));
    std::string row;
    *rows = *same = 0;
    while (std::getline(in, row)) {
        size_t tab = row.find('\t');
        ASSERT_NE(tab, std::string::npos) << row;
        std::string line = row.substr(0, tab), want = row.substr(tab + 1);
        eventRec rec;
        ASSERT_EQ(readLine(line, &rec), 0) << line << ": " << zukEventErrMsg;
        EXPECT_EQ(writeLine(&rec), want + "\n") << line;
        eventRec copy{};
        // Types whose copy is the header only, or a part of the record, are
        // left out.
        static const int partial[] = {EVENT_MIG_TIMEOUT, EVENT_JOB_PROV_HOST, EVENT_JOB_DATA_STAGE,
                                      EVENT_JOB_PROVISION_START, EVENT_JOB_PROVISION_END,
                                      EVENT_JOB_FANOUT_INFO, EVENT_HVD_JOB_STATUS};
        bool whole = std::find(std::begin(partial), std::end(partial), rec.type) == std::end(partial);
        if (cpEventRecord(&copy, &rec) == 0 && getEventKind(rec.type) == 1 && whole) {
            EXPECT_EQ(writeLine(&copy), want + "\n") << "copy of " << line;
        }
        freeLogRec(&copy);
        freeLogRec(&rec);
        ++*rows;
        *same += line == want;
    }
}

// The lines of the event line oracles of tests/data/events: the first
// column of the tabbed ones, the "L " lines of the job oracle; every type
// with a record is among them at its gate versions.
inline std::vector<std::string> oracleLines()
{
    static const char *const runs[] = {"event_oracle.py 46", "jobact_oracle.py 50", "record_oracle.py 51",
                                       "stage_oracle.py 52", "job_oracle.py 47"};
    std::vector<std::string> lines;
    for (const char *run : runs) {
        std::istringstream in(oracleOutput(std::string(run) + " 2>/dev/null"));
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("L \"", 0) == 0)
                lines.push_back(line.substr(2));
            else if (line[0] == '"')
                lines.push_back(line.substr(0, line.find('\t')));
        }
    }
    return lines;
}

}  // namespace evlines

#endif
