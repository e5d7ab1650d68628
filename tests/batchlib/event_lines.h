// One event line read into a record, and a record written as its line,
// for the tests of the record readers and writers.
#ifndef TESTS_EVENT_LINES_H
#define TESTS_EVENT_LINES_H

#include <cstdio>
#include <cstdlib>
#include <string>

#include "zuk.h"

namespace evlines {

// The line is copied first: the reader may write into its text.
inline int readLine(const std::string &text, eventRec *rec)
{
    std::string copy = text;
    return zuk_readeventrecord(copy.data(), rec);
}

// The whole line, or "(failed)" when the writer refused the record.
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

}  // namespace evlines

#endif
