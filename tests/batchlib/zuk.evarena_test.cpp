// The reading function's own record lives in an arena that its next call
// drops. A copy made with cpEventRecord must own every member, so that it
// still reads as its line after the reader has gone on to the next one;
// and every reading function gives back what it took, block for block.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "alloc_fail.h"
#include "event_lines.h"
#include "lib.confmisc.h"
#include "test_support.h"
#include "zuk.evtype.h"
#include "zuk.h"

namespace {

struct ArenaCase {
    const char *name;
    // The line with each "@" standing for a text member.
    const char *line;
    std::vector<const char *> (*texts)(const eventRec &);
};

const ArenaCase CASES[] = {
    {"JOB_ACCEPT", "\"JOB_ACCEPT\" \"10.108\" 50 12 7 \"@\" 4 9 \"@\" 3",
     [](const eventRec &r) {
         const jobAcceptLog &l = r.typeData.jobAcceptLog;
         return std::vector<const char *>{l.cluster, l.dstCluster};
     }},
    {"LOAD_INDEX", "\"LOAD_INDEX\" \"10.108\" 50 2 \"@\" \"@\"",
     [](const eventRec &r) {
         const loadIndexLog &l = r.typeData.loadIndexLog;
         return std::vector<const char *>{l.name[0], l.name[1]};
     }},
    {"CHKPNT", "\"CHKPNT\" \"10.108\" 50 1 2 3 4 5 6 \"@\" 7 \"@\" 8",
     [](const eventRec &r) {
         const chkpntLog &l = r.typeData.chkpntLog;
         return std::vector<const char *>{l.srcCluster, l.dstCluster};
     }},
    {"MIG", "\"MIG\" \"10.108\" 50 1 2 \"@\" \"@\" 3 4 \"u\" 5 6 \"@\" 7 \"@\" 8 \"@\"",
     [](const eventRec &r) {
         const migJobLog &l = r.typeData.migJobLog;
         return std::vector<const char *>{l.askedHosts[0], l.askedHosts[1], l.srcCluster,
                                          l.dstCluster, l.gkActionStr};
     }},
    {"JOB_FORWARD", "\"JOB_FORWARD\" \"10.108\" 5 4 2 \"@\" \"@\" \"@\" 2 3 \"@\" 6 7 \"@\" 8",
     [](const eventRec &r) {
         const jobForwardLog &l = r.typeData.jobForwardLog;
         return std::vector<const char *>{l.cluster, l.reserHosts[0], l.reserHosts[1],
                                          l.srcCluster, l.effectiveResReq};
     }},
    {"JOB_ACCEPTACK", "\"JOB_ACCEPTACK\" \"10.108\" 5 1 2 3 \"@\" 4 \"@\" 5",
     [](const eventRec &r) {
         const jobAcceptAckLog &l = r.typeData.jobAcceptackLog;
         return std::vector<const char *>{l.srcCluster, l.dstCluster};
     }},
    {"JOB_STAT_ACK", "\"JOB_STAT_ACK\" \"10.108\" 5 1 2 3 \"@\" 4 \"@\" 5",
     [](const eventRec &r) {
         const statusAckLog &l = r.typeData.jobStatAckLog;
         return std::vector<const char *>{l.srcCluster, l.dstCluster};
     }},
    {"GRP_ADD", "\"GRP_ADD\" \"10.108\" 50 500 1 0 \"@\" \"@\" \"u\" \"@\" \"@\" 0 0 \"@\" 1 1",
     [](const eventRec &r) {
         const jgrpNewLog &l = r.typeData.grpAddLog;
         return std::vector<const char *>{l.groupSpec, l.descSpec, l.depCond, l.timeEvent, l.sla};
     }},
    {"GRP_MOD", "\"GRP_MOD\" \"10.108\" 50 500 1 0 \"@\" \"@\" \"u\" \"@\" \"@\" 0 0 \"@\" 1 1",
     [](const eventRec &r) {
         const jgrpNewLog &l = r.typeData.grpModLog;
         return std::vector<const char *>{l.groupSpec, l.descSpec, l.depCond, l.timeEvent, l.sla};
     }},
    {"GRP_CTRL", "\"GRP_CTRL\" \"10.108\" 50 1 2 3 \"@\" \"u\"",
     [](const eventRec &r) { return std::vector<const char *>{r.typeData.grpCtrlLog.groupSpec}; }},
    {"GRP_STATUS", "\"GRP_STATUS\" \"10.108\" 50 \"@\" 1 2",
     [](const eventRec &r) { return std::vector<const char *>{r.typeData.grpStatusLog.groupSpec}; }},
};

std::string filled(const char *line, const std::string &text)
{
    std::string out;
    for (const char *p = line; *p != '\0'; p++)
        out += *p == '@' ? text : std::string(1, *p);
    return out + "\n";
}

void expectTexts(const std::vector<const char *> &texts, const char *want, const char *what)
{
    for (size_t i = 0; i < texts.size(); i++) {
        ASSERT_NE(texts[i], nullptr) << what << " text " << i;
        EXPECT_STREQ(texts[i], want) << what << " text " << i;
    }
}

TEST(EventArena, CopyOutlivesTheReadersNextLine)
{
    for (const ArenaCase &c : CASES) {
        SCOPED_TRACE(c.name);
        FILE *fp = tmpfile();
        ASSERT_NE(fp, nullptr);
        // The second line's texts are longer, so that they take the first
        // one's place in the dropped arena and more.
        fputs((filled(c.line, "first") + filled(c.line, "second-line-text")).c_str(), fp);
        rewind(fp);
        int lineNum = 0;
        eventRec *r = zuk_geteventrec(fp, &lineNum);
        ASSERT_NE(r, nullptr) << zukEventErrMsg;
        eventRec kept{};
        ASSERT_EQ(cpEventRecord(&kept, r), 0);
        r = zuk_geteventrec(fp, &lineNum);
        ASSERT_NE(r, nullptr) << zukEventErrMsg;
        expectTexts(c.texts(*r), "second-line-text", "read");
        expectTexts(c.texts(kept), "first", "copy");
        freeLogRec(&kept);
        fclose(fp);
    }
}

// The reading functions that own their record, each over every line: a
// pass hands each record it reads to a visitor, before the next read.
typedef std::function<void(eventRec *)> recordVisitor;

// Each record a reader gives, up to the end of its input.
void untilEnd(const std::function<eventRec *(int *)> &next, const recordVisitor &visit)
{
    int lineNum = 0;
    for (;;) {
        if (eventRec *rec = next(&lineNum))
            visit(rec);
        else if (zukerrno == ZUKE_EOF)
            break;
    }
}

// The lines as a file through a stream reader (a file with a descriptor:
// zuk_geteventrecord reads the descriptor).
void throughStream(const std::string &bytes, const std::function<eventRec *(FILE *, int *)> &next,
                   const recordVisitor &visit)
{
    FILE *fp = tmpfile();
    ASSERT_NE(fp, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), fp);
    rewind(fp);
    untilEnd([&](int *lineNum) { return next(fp, lineNum); }, visit);
    fclose(fp);
}

std::string joinedLines(const std::vector<std::string> &lines)
{
    std::string all;
    for (const std::string &line : lines)
        all += line + "\n";
    return all;
}

std::deque<std::string> servicePages;

char *serveServicePage(int *capacity, const char *)
{
    if (servicePages.empty())
        return nullptr;
    std::string page = servicePages.front();
    servicePages.pop_front();
    *capacity = (int)page.size() + 1;
    return strdup(page.c_str());
}

// The lines as the analytics service's pages, one a page, then its end.
void throughService(const std::vector<std::string> &lines, const std::function<eventRec *(int *)> &next,
                    const recordVisitor &visit)
{
    servicePages.clear();
    for (const std::string &line : lines)
        servicePages.push_back("record_number=1\n" + line + "\n");
    servicePages.push_back("record_number=0\n");
    char *(*was)(int *, const char *) = klGetDataFunc;
    klGetDataFunc = serveServicePage;
    untilEnd(next, visit);
    klGetDataFunc = was;
}

void eachLine(const std::vector<std::string> &lines, const std::function<eventRec *(char *)> &read,
              const recordVisitor &visit)
{
    for (const std::string &line : lines) {
        std::string text = line;
        if (eventRec *rec = read(text.data()))
            visit(rec);
    }
}

struct OwningReader {
    const char *name;
    std::function<void(const std::vector<std::string> &, const recordVisitor &)> pass;
};

const OwningReader OWNING_READERS[] = {
    {"zuk_geteventrec",
     [](const std::vector<std::string> &lines, const recordVisitor &visit) {
         throughStream(joinedLines(lines), zuk_geteventrec, visit);
     }},
    {"zuk_geteventrec_decrypt",
     [](const std::vector<std::string> &lines, const recordVisitor &visit) {
         throughStream(joinedLines(lines), zuk_geteventrec_decrypt, visit);
     }},
    {"zuk_geteventrecordEx",
     [](const std::vector<std::string> &lines, const recordVisitor &visit) {
         char *raw = nullptr;
         throughStream(
             joinedLines(lines), [&raw](FILE *fp, int *n) { return zuk_geteventrecordEx(fp, n, &raw); },
             visit);
         free(raw);
     }},
    {"zuk_geteventrecord2",
     [](const std::vector<std::string> &lines, const recordVisitor &visit) {
         testsupport::TempDir dir;
         std::string path = dir.write("events", joinedLines(lines));
         fileHandler *fh = _openfile_(path.c_str(), "r", 0, 0, 0);
         ASSERT_NE(fh, nullptr);
         untilEnd([fh](int *lineNum) { return zuk_geteventrecord2(fh, lineNum); }, visit);
         _closefile_(fh);
     }},
    {"zuk_geteventrecbyline",
     [](const std::vector<std::string> &lines, const recordVisitor &visit) {
         // The caller's record shares the members of the function's own,
         // which its next call drops.
         eventRec mine;
         eachLine(
             lines, [&mine](char *line) { return zuk_geteventrecbyline(line, &mine) == 0 ? &mine : nullptr; },
             visit);
     }},
    {"zuk_getnewjob_from_string",
     [](const std::vector<std::string> &lines, const recordVisitor &visit) {
         eachLine(lines, zuk_getnewjob_from_string, visit);
     }},
    {"zukGetNextJobRecFromFile",
     [](const std::vector<std::string> &lines, const recordVisitor &visit) {
         throughStream(
             joinedLines(lines),
             [](FILE *fp, int *n) { return zukGetNextJobRecFromFile(fp, n, 0, NULL, NULL, NULL, NULL); },
             visit);
     }},
    {"zuk_geteventrecKL",
     [](const std::vector<std::string> &lines, const recordVisitor &visit) {
         throughService(lines, [](int *n) { return zuk_geteventrecKL(3, n, NULL); }, visit);
     }},
    {"zukGetNextJobRecFromKL",
     [](const std::vector<std::string> &lines, const recordVisitor &visit) {
         throughService(lines, [](int *n) { return zukGetNextJobRecFromKL(3, n, 0, NULL, NULL, NULL, NULL); },
                        visit);
     }},
};

// The oracles' lines, a JOB_ACCEPT line, and a JOB_MODIFY line, which is a
// JOB_NEW line by another name.
std::vector<std::string> everyTypesLines()
{
    std::vector<std::string> lines = evlines::oracleLines();
    auto jobNew = std::find_if(lines.begin(), lines.end(),
                               [](const std::string &line) { return line.rfind("\"JOB_NEW\" ", 0) == 0; });
    std::string modify = jobNew != lines.end() ? "\"JOB_MODIFY\"" + jobNew->substr(strlen("\"JOB_NEW\"")) : "";
    std::string accept = filled(CASES[0].line, "west");
    lines.push_back(accept.substr(0, accept.size() - 1));
    lines.push_back(modify);
    return lines;
}

// What each reading function takes from the heap over every line, copies
// of its records made and released among them, it gives back: the second
// pass over the same lines ends with as many blocks live as the first (the
// first also fills what the readers keep from call to call). A member a
// reader takes with plain malloc is left behind by the next call's drop of
// the arena, and an arena piece handed to free is a block given back that
// was never taken (when glibc lets it pass at all): either is a count that
// differs, in the default build as in the sanitized one.
TEST(EventArena, EveryOwningReaderGivesBackEveryBlock)
{
    std::vector<std::string> lines = everyTypesLines();
    std::set<int> wanted;
    for (int code = 1; code <= ZUK_EVENT_CODE_MAX; code++) {
        const eventTypeRow *row = eventTypeRow_(code);
        if (row != NULL && row->read != NULL)
            wanted.insert(code);
    }
    for (const OwningReader &reader : OWNING_READERS) {
        SCOPED_TRACE(reader.name);
        std::set<int> read;
        int seen = 0;
        long copies = 0;
        recordVisitor copySome = [&](eventRec *rec) {
            read.insert(rec->type);
            if (seen++ % 3 != 0)
                return;
            eventRec copy{};
            if (cpEventRecord(&copy, rec) == 0)
                copies++;
            freeLogRec(&copy);
        };
        long live[2];
        for (long &after : live) {
            reader.pass(lines, copySome);
            after = allocfail::liveBlocks();
        }
        EXPECT_EQ(live[1], live[0]);
        EXPECT_GT(copies, 0);
        if (strcmp(reader.name, "zuk_geteventrec") == 0) {
            for (int code : wanted)
                EXPECT_TRUE(read.count(code)) << "no line of type " << eventTypeRow_(code)->name << " read";
        }
    }
}

}  // namespace