// The live reconfiguration engine over a hosts file of 10,000 hosts against
// one of 1,000: set-up, the file read into the line model, one host updated
// and the working copy written back, release. Prints the time ratio.
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "conf_bench.h"
#include "lib.liveconfinit.h"
#include "zuk.liveengine.h"

static std::string readPath;

static char *whichFile(const char *name)
{
    return name != nullptr ? readPath.data() : nullptr;
}

static std::vector<std::string> hostsLines(int hosts)
{
    std::vector<std::string> lines = {"# hosts of the cluster", "Begin Host",
                                      "HOST_NAME MXJ JL/U   DISPATCH_WINDOW  # windows", "default   4   2 -"};
    for (int h = 0; h < hosts; h++)
        lines.push_back("bh" + std::to_string(100000 + h) + ".example\t" + std::to_string(h % 16 + 1) +
                        "   -  (8:00-18:00)");
    lines.push_back("End Host");
    lines.push_back("");
    lines.push_back("Begin HostGroup");
    lines.push_back("GROUP_NAME GROUP_MEMBER");
    for (int g = 0; g < hosts / 10; g++) {
        std::string row = "hg" + std::to_string(g) + " (";
        for (int h = g; h < hosts; h += hosts / 10)
            row += " bh" + std::to_string(100000 + h) + ".example";
        lines.push_back(row + ")");
    }
    lines.push_back("End HostGroup");
    return lines;
}

struct liveInput {
    std::vector<std::string> lines;
    std::string work, target;
};

// Writes the hosts file of the given size where whichFile finds it.
static liveInput liveSetUp(int hosts)
{
    liveInput in = {hostsLines(hosts), confBenchDir() + "/live",
                    "bh" + std::to_string(100000 + hosts / 2) + ".example"};
    readPath = confBenchDir() + "/zuk.hosts";
    std::ofstream out(readPath);
    for (const std::string &l : in.lines)
        out << l << "\n";
    return in;
}

// The file read into the line model, one host updated and the working copy
// written back, release; false when the update failed.
static bool liveRound(const liveInput &in)
{
    LiC_registerwhichFileReadingFunc(whichFile);
    LiC_confMappingInit(in.work.c_str(), 0, "kvd");
    LiC_registerLineList(1, listCreate("zuk.hosts"));
    operationEntry *op = (operationEntry *)calloc(1, sizeof(*op));
    op->objectType = LIC_OBJ_HOST;
    op->sectionName = strdup("Host");
    op->fileId = 1;
    op->fileName = strdup("zuk.hosts");
    LiC_registerOperation(op);
    for (const std::string &l : in.lines)
        LiC_lineListenerFunc(1, l.c_str(), 1);
    LiC_flushReader_();
    LiC_CreateObjectConfControlSum();
    struct keymap keys[] = {{"HOST_NAME", (char *)in.target.c_str(), 0}, {"MXJ", (char *)"9", 0}, {NULL, NULL, 0}};
    struct liveConfRequest req = {};
    req.actions = LIC_ACT_UPDATE;
    req.object_type = LIC_OBJ_HOST;
    req.identity = (char *)in.target.c_str();
    bool ok = LiC_confMappingReq(keys, NULL, &req, 0, LIC_MODE_EDIT_ONLY) == 0;
    LiC_confMappingFree();
    return ok;
}

// The next round writes its working copy and backup anew.
static void liveCleanUp(const liveInput &in)
{
    unlink((in.work + "/zuk.hosts").c_str());
    unlink((in.work + "/zuk.hosts.bak").c_str());
}

static void liveTearDown(const liveInput &in)
{
    unlink(readPath.c_str());
    rmdir(in.work.c_str());
}

static void BM_liveHosts(benchmark::State &state)
{
    liveInput in = liveSetUp((int)state.range(0));
    for (auto _ : state) {
        if (!liveRound(in))
            state.SkipWithError("update");
        state.PauseTiming();
        liveCleanUp(in);
        state.ResumeTiming();
    }
    liveTearDown(in);
}

static void warmUp(int hosts)
{
    liveInput in = liveSetUp(hosts);
    liveRound(in);
    liveCleanUp(in);
    liveTearDown(in);
}

BENCHMARK(BM_liveHosts)->Apply(confBenchRuns);

// The hosts are made up: take their names as written, never ask DNS.
static void takeNamesAsWritten(void)
{
    ns_setIgnoreHostNameCheck();
}

int main(int argc, char **argv)
{
    return confBenchMain(argc, argv, "bench_liveconf",
                         "10,000-host zuk.hosts read and one update written back / 1,000 hosts", warmUp,
                         takeNamesAsWritten);
}
