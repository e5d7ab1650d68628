// The reading function's own record of the cluster, forwarding,
// checkpoint and group lines lives in an arena that its next call drops: a
// copy made with cpEventRecord must own every member, so that it still
// reads as its line after the reader has gone on to the next one.
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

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

}  // namespace
