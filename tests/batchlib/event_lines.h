// Event lines in tests: a line read into a record through the library's
// line reader, and a record written back as the line the writer makes.
#ifndef EVENT_LINES_H
#define EVENT_LINES_H

#include <stdio.h>
#include <stdlib.h>

#include <string>

#include <gtest/gtest.h>

#include "alloc_fail.h"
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

}  // namespace evlines

#endif
