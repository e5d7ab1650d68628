// The -aff and -hostfile tables of the long report: columns, cut host
// names, continuation lines of further ids, placeholders and the count
// column's title.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "stdout_capture.h"
#include "test_support.h"
#include "zuk.h"

using namespace testsupport;

namespace {

std::string blanks(size_t n)
{
    return std::string(n, ' ');
}

// One cell of the given width, padded on the right.
std::string cell(const std::string &s, size_t width)
{
    // A string already at or over the width comes back whole, never cut. Without that test the
    // unsigned subtraction would wrap and ask for a huge run of blanks.
    return s.size() >= width ? s : s + blanks(width - s.size());
}

const std::string kAffinityHead = "\n AFFINITY:\n"
                                  "                     CPU BINDING                          MEMORY BINDING\n"
                                  "                     ------------------------             --------------------\n"
                                  " HOST                TYPE   LEVEL  EXCL   IDS             POL   NUMA SIZE\n";

char ids3[] = "/0/0/0,/0/0/1,/0/0/2", ids1[] = "/1", empty[] = "";

// The records point into the object itself: job at host, host at name and tasks. A copy would
// still point at the original's members, so build it in place and keep it alive while printing.
struct AffinityJob {
    jobInfoEnt job;
    hostAffinityAlloc host;
    taskAffinityAlloc tasks[3];
    char name[64];
    explicit AffinityJob(const char *hostName)
    {
        memset(&job, 0, sizeof(job));
        memset(&host, 0, sizeof(host));
        memset(tasks, 0, sizeof(tasks));
        snprintf(name, sizeof(name), "%s", hostName);
        // Between them the tasks cover three shapes: several ids with a memory binding, one id
        // with no memory binding, and an empty id list. The expected table has no row for the last
        // one.
        tasks[0] = {4, ids3, 0, 1, 0, 4};
        tasks[1] = {9, ids1, 3, 0, -1, 5};
        tasks[2] = {4, empty, 0, 0, 0, 0};
        host = {name, 3, 100.0f, tasks};
        job.numAffinityAlloc = 1;
        job.affinityAlloc = &host;
    }
};

}  // namespace

TEST(AffinityTable, RowsContinuationsAndPlaceholders)
{
    expectInChild([] {
        reportInUtc();
        unifiedUnit = 0;
        AffinityJob a("node1@clusterA");
        std::string out = printed([&] { prtJobAffinity(&a.job, 1, 0, 0); });
        // Further ids line up under IDS: 1 leading space, 20 columns for HOST and 7 each for TYPE,
        // LEVEL and EXCL make 42.
        std::string idIndent = blanks(1 + 20 + 7 + 7 + 7);
        std::string expected = kAffinityHead + " " + cell("node1", 19) + " core   core   -      " +
                               cell("/0/0/0", 14) + "  local 0    100.0MB\n" + idIndent + cell("/0/0/1", 14) +
                               "\n" + idIndent + cell("/0/0/2", 14) + "\n" + " " + cell("node1", 19) +
                               " -      thread socket " + cell("/1", 14) + "  -     -    -\n";
        EXPECT_EQ(out, expected);

        // Cluster names shown: the name stays whole.
        out = printed([&] { prtJobAffinity(&a.job, 1, 1, 0); });
        EXPECT_NE(out.find(" node1@clusterA      core"), std::string::npos) << out;
        // The first call printed node1 without its cluster, so this checks that the shortening
        // left the caller's record alone.
        EXPECT_STREQ(a.host.host, "node1@clusterA");

        // A configured unit scales the size: 2048 MB in unit M is 2.0 GB.
        unifiedUnit = 2;
        a.host.memSize = 2048.0f;
        out = printed([&] { prtJobAffinity(&a.job, 1, 0, 0); });
        EXPECT_NE(out.find("local 0    2.0GB\n"), std::string::npos) << out;

        // With no allocation even the title and column heads must be missing, not just the rows.
        a.job.numAffinityAlloc = 0;
        EXPECT_EQ(printed([&] { prtJobAffinity(&a.job, 1, 0, 0); }), "");
    });
}

TEST(AffinityTable, LongHostNamesAreCutOnlyWhenFormatted)
{
    expectInChild([] {
        reportInUtc();
        AffinityJob a("abcdefghijklmnopqrstuvwxy");
        // Only the first task is kept, as one row is enough to see the name column.
        a.host.numTasks = 1;
        // The 25-letter name is cut to 19, which leaves one blank in the 20-wide column. The
        // second argument is 0 here, so the row starts right after the newline with no leading
        // space.
        std::string cut = printed([&] { prtJobAffinity(&a.job, 0, 0, 0); });
        EXPECT_NE(cut.find("\nabcdefghijklmnopqrs core"), std::string::npos) << cut;
        std::string whole = printed([&] { prtJobAffinity(&a.job, 0, 0, 1); });
        EXPECT_NE(whole.find("\nabcdefghijklmnopqrstuvwxy core"), std::string::npos) << whole;
    });
}

TEST(HostFileTable, SlotsOrTasksPerHost)
{
    expectInChild([] {
        reportInUtc();
        char h1[] = "h1", h2[] = "h2";
        char *names[] = {h1, h2};
        int slots[] = {4, 8};
        allocHostInfo file = {2, names, slots};
        jobInfoEnt job;
        memset(&job, 0, sizeof(job));
        job.allocHostFile = &file;
        // The host cell is 64 wide and a space follows it, 65 in all. That equals HOST plus 61
        // blanks, so the counts stand under their title.
        auto rows = [](const std::string &indent) {
            return indent + cell("h1", 64) + " 4      \n" + indent + cell("h2", 64) + " 8      \n";
        };
        zukParams[ZP_ZUK_ENABLE_HPC_ALLOCATION].paramValue = NULL;
        EXPECT_EQ(printed([&] { prtJobAllocFile(&job, 1); }),
                  "\n USER-SPECIFIED HOST FILE:\n HOST" + blanks(61) + "SLOTS\n" + rows(" "));
        // The counts stay 4 and 8; the parameter changes only the column title, from SLOTS to
        // TASKS.
        zukParams[ZP_ZUK_ENABLE_HPC_ALLOCATION].paramValue = strdup("y");
        EXPECT_EQ(printed([&] { prtJobAllocFile(&job, 0); }),
                  "\nUSER-SPECIFIED HOST FILE:\nHOST" + blanks(61) + "TASKS\n" + rows(""));
        file.numAllocHosts = 0;
        EXPECT_EQ(printed([&] { prtJobAllocFile(&job, 1); }), "");
    });
}
