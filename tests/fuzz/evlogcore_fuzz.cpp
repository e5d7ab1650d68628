// The outside inputs of the history walks, from a damaged or hostile
// source: the first byte picks a scrambled event line (unscrambled, then
// read by its type's reader), a job-id index file read section by section
// (the second byte gives its section count), analytics-service pages (split
// at form feeds) read as records and as one job's records, or a
// live-reconfiguration history line.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <deque>
#include <string>

#include "fuzz_support.h"
#include "zuk.evindex.h"
#include "zuk.evscramble.h"
#include "zuk.evtype.h"
#include "zuk.h"

namespace {

std::deque<std::string> pages;

char *servePage(int *capacity, const char *)
{
    if (pages.empty())
        return nullptr;
    std::string page = pages.front();
    pages.pop_front();
    *capacity = (int)page.size() + 1;
    return strdup(page.c_str());
}

void scrambledLine(const std::string &text)
{
    std::string line = "_" + text;
    char *cp = &line[0];
    eventRec rec;
    memset(&rec, 0, sizeof rec);
    if (decryptLine(&cp, &rec) == 1)
        readEventRecord(cp, &rec);
    freeLogRec(&rec);
}

void indexFile(fuzz::Input in)
{
    int numFiles = in.take() % 8;
    std::string text((const char *)in.data, in.size);
    FILE *fp = fmemopen(&text[0], text.size() + 1, "r");
    if (fp == nullptr)
        return;
    jobIdIndexReader r;
    memset(&r, 0, sizeof r);
    r.fp = fp;
    r.numFiles = numFiles;
    int64_t ids[] = {1, 1234, 2147483647, -1, 7LL << 32 | 9};
    for (int i = 0; i < 10 && getNextFileNumFromIndexS(&r, 5, ids, nullptr) > 0; i++)
        ;
    if (r.fp != nullptr)
        fclose(r.fp);
    free(r.jobIds);
}

void servicePages(const std::string &text, int jobWalk)
{
    pages.clear();
    size_t start = 0;
    for (size_t ff; (ff = text.find('\f', start)) != std::string::npos; start = ff + 1)
        pages.push_back(text.substr(start, ff - start));
    pages.push_back(text.substr(start));
    klGetDataFunc = servePage;
    int lineNum = 0;
    int64_t ids[] = {1234, 7};
    for (int i = 0; i < 64; i++) {
        eventRec *rec = jobWalk ? zukGetNextJobRecFromKL(3, &lineNum, 2, ids, nullptr, nullptr, nullptr)
                                : zuk_geteventrecKL(3, &lineNum, nullptr);
        if (rec == nullptr && zukerrno == ZUKE_EOF)
            break;
    }
    // What the pages left unread is dropped with the service's next answer.
    pages.clear();
    while (getNextLineKL(3) != nullptr)
        ;
}

void historyLine(const std::string &text)
{
    std::string line = text;
    sarvelHistRec *rec = nullptr;
    char msg[LIC_MSG_LEN] = "";
    if (readSarvelHistRecord(&line[0], &rec, msg) == 0) {
        LiC_clearLogRec(rec);
        free(rec);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in{data, size};
    int mode = in.take() % 5;
    std::string rest((const char *)in.data, in.size);
    if (rest.find('\0') != std::string::npos)
        rest.resize(rest.find('\0'));
    switch (mode) {
    case 0: scrambledLine(rest); break;
    case 1: indexFile(in); break;
    case 2: servicePages(rest, 0); break;
    case 3: servicePages(rest, 1); break;
    default: historyLine(rest); break;
    }
    return 0;
}
