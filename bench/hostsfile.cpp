// The hosts file reader over 10,000 hosts and 1,000 host groups against
// 1,000 hosts and 100 groups, with the temporary lookup tables the daemon
// keeps around its reads, host names taken as written. Prints the time ratio.
#include "conf_bench.h"

static std::string hostsFile(int hosts)
{
    int groups = hosts / 10;
    std::string path = confBenchDir() + "/zuk.hosts." + std::to_string(hosts);
    FILE *fp = fopen(path.c_str(), "w");
    if (fp == NULL) {
        perror(path.c_str());
        exit(1);
    }
    fprintf(fp, "Begin Host\nHOST_NAME MXJ JL/U DISPATCH_WINDOW AFFINITY\ndefault 4 2 - -\n");
    for (int h = 0; h < hosts; h++)
        fprintf(fp, "bh%05d.example %d - 8:00-18:00 Y\n", h, h % 16 + 1);
    fprintf(fp, "End Host\n\nBegin HostGroup\nGROUP_NAME GROUP_MEMBER\n");
    for (int g = 0; g < groups; g++) {
        fprintf(fp, "hg%04d (", g);
        for (int h = g; h < hosts; h += groups)
            fprintf(fp, " bh%05d.example", h);
        fprintf(fp, ")\n");
    }
    fprintf(fp, "End HostGroup\n");
    fclose(fp);
    return path;
}

static struct HostConf *readHosts(struct condConf *doc)
{
    static struct zoInfo info;
    return zuk_readhost(doc, &info, 0, NULL);
}

static void BM_readHosts(benchmark::State &state)
{
    benchConfRead(state, hostsFile((int)state.range(0)), readHosts);
}

static void warmUp(int hosts)
{
    warmConfRead(hostsFile(hosts), readHosts);
}

BENCHMARK(BM_readHosts)->Apply(confBenchRuns);

// The hosts are made up: take their names as written, never ask DNS.
static void takeNamesAsWritten(void)
{
    ns_setIgnoreHostNameCheck();
}

int main(int argc, char **argv)
{
    return confBenchMain(argc, argv, "bench_hostsfile",
                         "10,000 hosts in 1,000 host groups / 1,000 hosts in 100 groups", warmUp,
                         takeNamesAsWritten);
}
