// The start section of the long report: start wording, host lists with
// their clusters, execution environment and guaranteed resources.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>
#include <vector>

#include "stdout_capture.h"
#include "test_support.h"
#include "zuk.h"

using namespace testsupport;

namespace {

// The null check is needed because strdup must not be given a null pointer; passing NULL unsets
// the parameter.
void setParam(int row, const char *value)
{
    zukParams[row].paramValue = value != NULL ? strdup(value) : NULL;
}

// h1c3 carries its cluster in the name itself, for the test of which cluster wins.
char a[] = "a", b[] = "b", h1[] = "h1", h1c3[] = "h1@c3", c1[] = "c1", c2[] = "c2";

// A started job with two entries on a and one on b. job.execHosts points at the member array, so a
// copy of the struct would still refer to the original.
struct StartJob {
    jobInfoEnt job;
    char *hosts[3] = {a, a, b};
    StartJob()
    {
        memset(&job, 0, sizeof(job));
        reportInUtc();
        job.jobId = 101;
        job.submitTime = 1700000000;
        job.startTime = 1700000600;
        job.execHosts = hosts;
        job.numExecHosts = 3;
    }
    // The default pid gives "Started" and a pid of 0 "Dispatched". The cast is needed because
    // prtJobStart takes a non-const record while this method is const.
    std::string start(int pid = 42) const
    {
        return printed([&] { prtJobStart(const_cast<jobInfoEnt *>(&job), 1, pid, 0); });
    }
};

}  // namespace

TEST(StartSection, WordingCountAndHostsFollowTheSwitches)
{
    expectInChild([] {
        StartJob s;
        std::string date = utcDate(1700000600);
        setParam(ZP_ZUK_SHORT_HOSTLIST, "1");
        EXPECT_EQ(s.start(), date + ": Started on 3 Hosts/Processors <2*a> <1*b>;\n");
        setParam(ZP_ZUK_SHORT_HOSTLIST, NULL);
        EXPECT_EQ(s.start(), date + ": Started on 3 Hosts/Processors <a> <a> <b>;\n");
        EXPECT_EQ(s.start(0), date + ": Dispatched to 3 Hosts/Processors <a> <a> <b>;\n");

        // The array index is in the high 32 bits and the job number in the low 32. The index opens
        // the line here, so "started" loses its capital.
        s.job.jobId = (int64_t(5) << 32) | 101;
        EXPECT_EQ(s.start(), date + ": [5] started on 3 Hosts/Processors <a> <a> <b>;\n");
        // With the last argument 1 the line names the whole job, 101[5], and has no blank after
        // the date's colon.
        EXPECT_EQ(printed([&] { prtJobStart(&s.job, 1, 42, 1); }),
                  date + ":Job <101[5]> started on 3 Hosts/Processors <a> <a> <b>;\n");

        s.job.jobId = 101;
        s.job.numExecHosts = 1;
        EXPECT_EQ(s.start(), date + ": Started on <a>;\n") << "one host takes no count";
        setParam(ZP_ZUK_ENABLE_HPC_ALLOCATION, "y");
        // Under this parameter tasks and slots are counted separately and the count stays even for
        // one host. allocSlots is still unset, so the slot list is empty.
        EXPECT_EQ(s.start(0), date + ": Dispatched 1 Task(s) on Host(s) <a>, Allocated 0 Slot(s) on Host(s);\n");
        // Tasks take the first two execHosts entries, both a, while the slots added below take all
        // three of theirs.
        s.job.numExecHosts = 2;
        char *slots[] = {a, a, b};
        s.job.allocSlots = slots;
        s.job.numAllocSlots = 3;
        setParam(ZP_ZUK_SHORT_HOSTLIST, "1");
        EXPECT_EQ(s.start(0), date + ": Dispatched 2 Task(s) on Host(s) <2*a>, Allocated 3 Slot(s) on Host(s) "
                                     "<2*a> <1*b>;\n");

        // Back to the ordinary wording; the short host list stays on, so <2*a> is still condensed
        // below.
        setParam(ZP_ZUK_ENABLE_HPC_ALLOCATION, NULL);
        s.job.startTime = 0;
        EXPECT_EQ(s.start(), "") << "a job that never started has no start line";
        s.job.startTime = 1699999000;
        EXPECT_EQ(s.start(), utcDate(1700000000) + ": Started on 2 Hosts/Processors <2*a>;\n")
            << "a start before the submission shows the submission";
    });
}

TEST(StartSection, HostsCarryTheirClusterAndTheEnvironmentFollows)
{
    expectInChild([] {
        StartJob s;
        std::string date = utcDate(1700000600);
        char *one[] = {h1};
        s.job.execHosts = one;
        s.job.numExecHosts = 1;
        // Both clusters are set to show the order: the destination wins, the job's own cluster is
        // used when there is none, and a name that already contains "@" keeps what it has.
        s.job.clusterName = c1;
        s.job.dstCluster = c2;
        EXPECT_EQ(s.start(), date + ": Started on <h1@c2>;\n");
        s.job.dstCluster = NULL;
        EXPECT_EQ(s.start(), date + ": Started on <h1@c1>;\n");
        char *named[] = {h1c3};
        s.job.execHosts = named;
        EXPECT_EQ(s.start(), date + ": Started on <h1@c3>;\n");
        s.job.clusterName = NULL;

        char user[] = "ann", home[] = "/home/ann", cwd[] = "/tmp/w", out[] = "/out", ru[] = "mem=10";
        s.job.userName = user;
        // Same text as userName, so no user name clause is expected; the later "bob" differs and
        // gets one.
        s.job.execUsername = user;
        s.job.execHome = home;
        s.job.execCwd = cwd;
        s.job.outputDir = out;
        s.job.execRusage = ru;
        EXPECT_EQ(s.start(), date + ": Started on <h1@c3>, Execution Home </home/ann>, Execution CWD </tmp/w>, "
                                    "Output directory </out>, Execution rusage <mem=10>;\n")
            << "the user's own name is not repeated";
        char other[] = "bob";
        s.job.execUsername = other;
        // Cleared so that only the user name clause is left before the second line is added.
        s.job.execHome = s.job.execCwd = s.job.outputDir = s.job.execRusage = NULL;
        char net[] = "n1", more[] = "see below";
        // The network name and its window count, in that order. These follow additionalInfo on a
        // line that repeats the start date.
        networkAlloc nets[] = {{net, 2}};
        s.job.networkAlloc = nets;
        s.job.numNetworkAlloc = 1;
        s.job.additionalInfo = more;
        EXPECT_EQ(s.start(), date + ": Started on <h1@c3>, Execution user name <bob>;\n" + date +
                                 ": see below, KY Network ID <n1> used <2> window(s) per network per task;\n");
    });
}

TEST(StartSection, ProvisioningAndHostChangeLines)
{
    expectInChild([] {
        StartJob s;
        std::string date = utcDate(1700000600);
        char req[] = "r9";
        gkInfo gk = {};
        // With 0x20 added to 0x1 the line waits for machines to start and leaves reqId out; with
        // 0x1 alone it waits for provisioning and names the request.
        gk.flag = 0x1 | 0x20;
        gk.reqId = req;
        s.job.gkinfo = &gk;
        EXPECT_EQ(s.start(), date + ": Will start on 3 Hosts/Processors <a> <a> <b>, waiting for machine(s) "
                                    "starting up;\n");
        gk.flag = 0x1;
        EXPECT_EQ(s.start(), date + ": Will start on 3 Hosts/Processors <a> <a> <b>, waiting for machine "
                                    "provisioning, provision request <r9>;\n");

        char *vms[] = {h1, h1};
        gk.flag = 0;
        gk.vmHosts = vms;
        gk.numVmHosts = 2;
        s.job.numExecHosts = 0;
        EXPECT_EQ(s.start(), date + ": Running on virtual machines 0 Hosts/Processors <h1> <h1>;\n")
            << "the virtual-machine line keeps the start time without execution hosts";

        // Dropped so that the virtual-machine wording does not take over the two lines tested
        // next.
        s.job.gkinfo = NULL;
        s.job.numExecHosts = 3;
        char *first[] = {b};
        // startHosts supplies the first line and execHosts the second, which carries
        // hostChangeTime as its own date.
        s.job.startHosts = first;
        s.job.startNumHosts = 1;
        s.job.hostChangeTime = 1700003600;
        EXPECT_EQ(s.start(), date + ": Started on <b>;\n" + utcDate(1700003600) +
                                 ": Running on 3 Hosts/Processors <a> <a> <b>;\n");
        // With this flag the host-change line is held back although hostChangeTime is still set.
        // numVmHosts goes to 0 with it, so that the machines of the earlier case are not named.
        gk.flag = 0x80;
        gk.numVmHosts = 0;
        s.job.gkinfo = &gk;
        EXPECT_EQ(s.start(), date + ": Started on <b>;\n");
    });
}

TEST(StartSection, GuaranteedResourceUsage)
{
    expectInChild([] {
        StartJob s;
        char pool1[] = "pool1", pool2[] = "pool2", pool3[] = "pool3";
        // The third field decides how a pool is shown: 1 gives slots only, 4 gives slots and
        // memory, and the pool with 3 is left out although nPool counts it.
        guarPoolForJob pools[] = {{pool1, 0, 1, 0, 4}, {pool2, 0, 4, 0, 4}, {pool3, 0, 3, 0, 9}};
        s.job.ext.guarPool = pools;
        s.job.ext.nPool = 3;
        s.job.ext.isLoaningGSLA = 1;
        EXPECT_EQ(printed([&] { prtGSLAUtilization(&s.job, 1); }),
                  "\n GUARANTEED RESOURCE USAGE:\n Job has started through loaning\n pool1: 4 Slots\n"
                  " pool2: 4 Slots, 0 Mem\n");
        s.job.ext.isLoaningGSLA = 0;
        // With a last argument of 0 the pools are put on one line, each in angle brackets, without
        // header or newlines.
        EXPECT_EQ(printed([&] { prtGSLAUtilization(&s.job, 0); }), " <pool1: 4 Slots> <pool2: 4 Slots, 0 Mem>");
        // Without pools the header goes too, even in the long form.
        s.job.ext.nPool = 0;
        EXPECT_EQ(printed([&] { prtGSLAUtilization(&s.job, 1); }), "");
    });
}

// The start and host-change lines go out in one pass each: they must print
// as their items would one by one wherever the wraps fall, a blank that
// opens an item dropped at a wrap, one inside an item kept.
TEST(StartSection, WrapsAsItemsPrintedOneByOne)
{
    expectInChild([] {
        StartJob s;
        // Brings back the line wrapping that the constructor had turned off.
        reportInUtc(0);
        char req[] = "r9";
        gkInfo gk = {};
        gk.reqId = req;
        char *first[] = {b};
        // Start hosts that differ from execHosts, together with a change time, make each call
        // print two lines, so both are checked for wraps.
        s.job.startHosts = first;
        s.job.startNumHosts = 1;
        s.job.hostChangeTime = 1700003600;
        s.job.gkinfo = &gk;
        // The year adds five characters to each date and moves everything after it by as much.
        for (int year = 0; year <= 1; year++) {
            zukDisplayYear = year;
            std::string date = utcDate(1700000600, year ? "%a %b %e %H:%M:%S %Y" : "%a %b %e %H:%M:%S");
            std::string change = utcDate(1700003600, year ? "%a %b %e %H:%M:%S %Y" : "%a %b %e %H:%M:%S");
            for (size_t len = 1; len <= 90; len++) {
                // The name and the home path are strings of this pass and the record keeps only
                // their pointers, so both are set again each time round.
                std::string host(len, 'h');
                char *hosts[] = {host.data(), host.data(), b};
                s.job.execHosts = hosts;
                // The path grows with the name, so a single item can outgrow the space left on a
                // line. The blanks inside ", Execution Home <" must survive that.
                std::string home = "/home/" + host;
                s.job.execHome = home.data();
                for (int flag : {0x1 | 0x20, 0x1}) {
                    gk.flag = flag;
                    std::vector<std::string> items = {date + ": Will start on", " <b>", ", Execution Home <" + home + ">"};
                    // The two forms divide differently: " starting up" is an item of its own and
                    // may lose its blank at a wrap, while the provisioning text is one item and
                    // keeps its blanks.
                    if (flag & 0x20) {
                        items.push_back(", waiting for machine(s)");
                        items.push_back(" starting up");
                    } else {
                        items.push_back(", waiting for machine provisioning, provision request <r9>");
                    }
                    // Closes the start line and adds the whole host-change line. The explicit
                    // std::string wrappers are needed because a braced list in a range-for must
                    // have a single element type.
                    for (const std::string &item : {std::string(";\n"), change + ": Running on",
                                                    std::string(" 3 Hosts/Processors"), " <" + host + ">",
                                                    " <" + host + ">", std::string(" <b>"), std::string(";\n")})
                        items.push_back(item);
                    ASSERT_TRUE(printsAsItems([&] { prtJobStart(&s.job, 1, 42, 0); }, items, 60))
                        << year << " " << len << " " << flag;
                }
            }
        }
    });
}
