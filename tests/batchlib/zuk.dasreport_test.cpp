// The data sections of the reports: records in the long form and in both
// tables, tags, and the stage requirement lines.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "stdout_capture.h"
#include "zuk.dasreport.h"
#include "zuk.h"

namespace {

struct stinFile file(const char *host, const char *name, int64_t size, time_t when, int options = 1)
{
    struct stinFile f;
    memset(&f, 0, sizeof f);
    f.options = options;
    f.host = const_cast<char *>(host);
    f.name = const_cast<char *>(name);
    f.hash = const_cast<char *>("");
    f.size = (uint64_t)size;
    f.modifyTime = when;
    return f;
}

TEST(DataSections, LongForm)
{
    reportInUtc();
    std::vector<struct stinFile> files = {file("hostA", "/p/a.dat", 1536, 1700000000),
                                          file(NULL, "/p/b.dat", -1, 0)};
    std::string out = printed([&] { prtJobDataStagingInfo(files.data(), 2, 1, 1); });
    EXPECT_EQ(out, "\n DATA REQUIREMENTS:\n"
                   "\n FILE: hostA:/p/a.dat\n SIZE: 1.5 KB\n MODIFIED: " +
                       utcDate(1700000000) +
                       "\n"
                       "\n FILE: /p/b.dat\n SIZE: -\n MODIFIED: -\n");
    EXPECT_EQ(printed([] { prtJobDataStagingInfo(NULL, 0, 1, 1); }), "\n DATA REQUIREMENTS: -\n");
    std::vector<struct stinFile> tags = {file("", "A", -1, 0, 2), file("", "B", -1, 0, 2)};
    EXPECT_EQ(printed([&] { prtJobDataStagingInfo(tags.data(), 2, 1, 1); }),
              "\n DATA REQUIREMENTS:\n TAG: A\n TAG: B\n");
}

TEST(DataSections, Tables)
{
    reportInUtc();
    std::string longName = "/" + std::string(51, 'd') + "/x.dat"; // with the host: 60 characters
    std::string host = "h";
    std::vector<struct stinFile> files = {file("hostA", "/p/a.dat", 1536, 0),
                                          file(host.c_str(), longName.c_str(), 10, 0)};
    std::string column = host + ":" + longName;
    ASSERT_EQ(column.size(), 60u);
    std::string head = " " + std::string("FILE") + std::string(48, ' ') + " SIZE         MODIFIED    \n";
    char row1[128], row2[128], wide2[128];
    snprintf(row1, sizeof row1, " %-52.52s %-12.12s %-12.12s\n", "hostA:/p/a.dat", "1.5 KB", "-");
    std::string cut = "*" + column.substr(column.size() - 51);
    snprintf(row2, sizeof row2, " %-52.52s %-12.12s %-12.12s\n", cut.c_str(), "10 B", "-");
    snprintf(wide2, sizeof wide2, " %-52s %-12s %-12s\n", column.c_str(), "10 B", "-");
    EXPECT_EQ(printed([&] { prtJobDataStagingInfo(files.data(), 2, 0, 0); }),
              "\n" + head + row1 + row2 + "\n");
    reportInUtc(0);
    std::string wide = printed([&] { prtJobDataStagingInfo(files.data(), 2, 0, 2); });
    EXPECT_NE(wide.find(wide2), std::string::npos) << wide;

    std::string longTag = std::string(80, 't');
    std::vector<struct stinFile> tags = {file("", longTag.c_str(), -1, 0, 2)};
    reportInUtc();
    EXPECT_EQ(printed([&] { prtJobDataStagingInfo(tags.data(), 1, 0, 0); }),
              "\n TAG\n *" + longTag.substr(3) + "\n");
}

TEST(DataSections, StageRequirement)
{
    reportInUtc();
    EXPECT_EQ(printed([] { prtJobStageReq("storage=10,20:in=/s/in.sh", 1, 1); }),
              " STAGE REQUIREMENTS:\n STORAGE: 10, 20\n STAGE-IN: /s/in.sh\n STAGE-OUT: -\n");
    EXPECT_EQ(printed([] { prtJobStageReq("storage=10", 0, 1); }), " STORAGE: 10\n STAGE-IN: -\n STAGE-OUT: -\n");
    EXPECT_EQ(printed([] { prtJobStageReq("in=/s/in.sh", 0, 0); }),
              " STORAGE: -\n STAGE-IN: /s/in.sh\n STAGE-OUT: -\n\n");
    EXPECT_EQ(printed([] { prtJobStageReq("storage=5,3", 1, 1); }), "");
    EXPECT_EQ(printed([] { prtJobStageReq(NULL, 1, 1); }), "");
    std::string in = "/" + std::string(80, 'i');
    EXPECT_EQ(printed([&] { prtJobStageReq(("in=" + in).c_str(), 0, 0); }),
              " STORAGE: -\n STAGE-IN: *" + in.substr(in.size() - 67) + "\n STAGE-OUT: -\n\n");
}

TEST(DataSections, JobPlacement)
{
    reportInUtc();
    struct jobInfoEnt job;
    memset(&job, 0, sizeof job);
    std::vector<struct stinFile> files = {file("", "/p/a.dat", -1, 0)};
    job.submit.options4 = 0x200000 | 0x40000000;
    job.stinFile = files.data();
    job.numStinFile = 1;
    add_pair2submit_ext(&job.submit.submitExt, 1063, "storage=5");
    EXPECT_EQ(printed([&] { prtJobDataSections_(&job); }),
              "\n DATA REQUIREMENTS:\n\n FILE: /p/a.dat\n SIZE: -\n MODIFIED: -\n\n STAGE REQUIREMENTS:\n"
              " STORAGE: 5\n STAGE-IN: -\n STAGE-OUT: -\n");
    job.submit.options4 = 0;
    EXPECT_EQ(printed([&] { prtJobDataLines_(&job, 0); }), "\n");
    freeSubmitExt(&job.submit.submitExt);
}

} // namespace
