// Every event record type from a damaged or hostile file, through the
// public line reader: the first byte picks the type among all the names
// the type table knows and the second the version, the rest is the body
// after the line header. A record that reads is written; the line it
// writes must read again and write the same bytes; its copy is written too.
// The record is then released and the same record read once more, as the
// file readers reuse theirs, and the line goes twice through the readers
// that keep a record of their own.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "event_body.h"
#include "zuk.evtype.h"

namespace {

std::vector<const char *> typeNames()
{
    std::vector<const char *> names;
    for (int code = 1; code <= ZUK_EVENT_CODE_MAX; code++) {
        const eventTypeRow *row = eventTypeRow_(code);
        if (row != NULL && row->name != NULL)
            names.push_back(row->name);
    }
    return names;
}

// Every version gate of the readers after the user-name lookups of 4.0
// and older, so that no run waits on the user database.
const char *const VERSIONS[] = {"4.1",  "4.2", "5.0",  "5.1",  "6.0",  "6.1",   "6.2",  "7.0",
                                "7.01", "7.02", "7.03", "7.04", "7.05", "7.06",  "8.0",  "8.02",
                                "8.3",  "9.1",  "9.11", "9.111", "9.12", "9.13", "10.1", "10.108"};

// A broken round trip: what was read and what came of it, for the report.
[[noreturn]] void fail(const char *what, const std::string &from, const std::string &got)
{
    fprintf(stderr, "%s\n  from: %s\n  got:  %s\n", what, from.c_str(), got.c_str());
    abort();
}

// The line a record writes, without its line end; false when the writer
// refused it.
bool written(eventRec *rec, std::string *line)
{
    char *buf = NULL;
    size_t len = 0;
    FILE *fp = open_memstream(&buf, &len);
    if (fp == NULL)
        abort();
    int rc = zuk_puteventrec(fp, rec);
    fclose(fp);
    line->assign(buf != NULL ? buf : "", len);
    free(buf);
    if (rc != 0 || line->empty())
        return false;
    // One record is one line.
    if (line->find('\n') != line->size() - 1)
        fail("a record wrote more than one line", "", *line);
    line->pop_back();
    return true;
}

// True when a quoted text of the line begins with a count and '*', the
// form of a repeated host name: a name read from "1*1*x" is "1*x", which
// reads back as "x", so such a line is read again but not compared.
bool holdsRepeatForm(const std::string &line)
{
    for (size_t q = line.find('"'); q != std::string::npos; q = line.find('"', q + 1)) {
        size_t d = q + 1;
        while (d < line.size() && line[d] >= '0' && line[d] <= '9')
            d++;
        if (d > q + 1 && d < line.size() && line[d] == '*')
            return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::vector<const char *> TYPES = typeNames();
    std::string line;
    if (!fuzz::eventLineOf(fuzz::Input{data, size}, TYPES.data(), TYPES.size(), VERSIONS,
                           sizeof VERSIONS / sizeof VERSIONS[0], &line))
        return 0;
    std::string kept = line;
    eventRec rec;
    std::string once;
    if (zuk_readeventrecord(&line[0], &rec) == 0 && written(&rec, &once)) {
        std::string again = once, twice;
        eventRec back;
        if (zuk_readeventrecord(&again[0], &back) != 0)
            fail("the written line does not read", kept, once);
        if (!written(&back, &twice) || (twice != once && !holdsRepeatForm(once)))
            fail("the line read back writes another line", once, twice);
        freeLogRec(&back);
        // Some copies take the leading fields only: the copy is written
        // and released, not compared.
        eventRec copy{};
        std::string copied;
        if (cpEventRecord(&copy, &rec) == 0)
            written(&copy, &copied);
        freeLogRec(&copy);
    }
    freeLogRec(&rec);
    line = kept;
    zuk_readeventrecord(&line[0], &rec);
    freeLogRec(&rec);
    // The readers that renew a record of their own at each call.
    for (int round = 0; round < 2; round++) {
        line = kept;
        zuk_geteventrecbyline(&line[0], &rec);
        line = kept;
        zuk_getnewjob_from_string(&line[0]);
    }
    return 0;
}
