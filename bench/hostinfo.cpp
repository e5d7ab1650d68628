// Host information from the load-information vornDaemon: the cost of one
// zo_gethostinfo answered by the test peer, and of decoding and expanding
// the reply alone, for 1,000 and 10,000 hosts. Both stay linear.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "lib.info.h"
#include "lib.xdrvorn.h"
#include "../tests/peers/vorn_peer.h"

namespace {

peers::VornFixture hosts(size_t n)
{
    peers::VornFixture f;
    f.masterName = "localhost";
    for (size_t i = 0; i < n; i++) {
        peers::VornHost h;
        h.name = "node" + std::to_string(i) + ".bench.invalid";
        h.resClass = 1;
        h.busy = {1.0f, 2.0f, 3.0f};
        f.hosts.push_back(h);
    }
    return f;
}

std::unique_ptr<peers::VornPeer> vornDaemon;
char confDir[] = "/tmp/bench_hostinfo.XXXXXX";

void startDaemon()
{
    vornDaemon = std::make_unique<peers::VornPeer>(hosts(0));
    if (mkdtemp(confDir) == NULL)
        abort();
    std::string conf = std::string(confDir) + "/zor.conf";
    FILE *fp = fopen(conf.c_str(), "w");
    fprintf(fp, "ZOR_CONFDIR=%s\nZOR_SERVERDIR=%s\nZOR_ENABLE_VOQ=N\n%s", confDir, confDir,
            peers::vornConfLines(vornDaemon->port()).c_str());
    fclose(fp);
    setenv("ZOR_ENVDIR", confDir, 1);
    setenv("VIRTUAL_HOSTNAME", "localhost", 1);
}

void BM_HostInfoFromDaemon(benchmark::State &state)
{
    vornDaemon->setFixture(hosts((size_t)state.range(0)));
    for (auto _ : state) {
        int n = 0;
        struct hostInfo *h = zo_gethostinfo(NULL, &n, NULL, 0, 0);
        if (h == NULL || n != state.range(0))
            state.SkipWithError(("no host information: " + std::to_string(zoerrno)).c_str());
        benchmark::DoNotOptimize(h);
    }
}

// One decode and expansion of a reply of n hosts.
struct Reply {
    std::string body;
    explicit Reply(size_t n)
    {
        vornDaemon->setFixture(hosts(n));
        body = vornDaemon->replyBody(6, std::string(4, '\0'));
    }
    void decode() const
    {
        static struct shortZoInfo table;
        static struct hostInfoReply reply;
        reply.shortZoInfo = &table;
        ZORHeader hdr;
        memset(&hdr, 0, sizeof(hdr));
        hdr.version = ZOR_HEADER_VERSION;
        XDR x;
        xdrmem_create(&x, (char *)body.data(), (u_int)body.size(), XDR_DECODE);
        if (!xdr_hostInfoReply(&x, &reply, &hdr) || expandSHinfo(&reply) == NULL)
            abort();
        xdr_destroy(&x);
    }
};

void BM_DecodeHostInfo(benchmark::State &state)
{
    Reply reply((size_t)state.range(0));
    for (auto _ : state)
        reply.decode();
}

// The best of 21 runs: a busy machine only ever adds to a run's time.
template <typename F> double bestMs(F fn)
{
    double best = 0;
    for (int i = 0; i < 21; i++) {
        auto t0 = std::chrono::steady_clock::now();
        fn();
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (i == 0 || ms < best)
            best = ms;
    }
    return best;
}

double callMs(size_t n)
{
    vornDaemon->setFixture(hosts(n));
    return bestMs([] {
        int count = 0;
        if (zo_gethostinfo(NULL, &count, NULL, 0, 0) == NULL)
            abort();
    });
}

double decodeMs(size_t n)
{
    Reply reply(n);
    return bestMs([&] { reply.decode(); });
}

} // namespace

BENCHMARK(BM_HostInfoFromDaemon)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeHostInfo)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    startDaemon();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    double small = callMs(1000), big = callMs(10000);
    printf("zo_gethostinfo best: %.2f ms for 1,000 hosts, %.2f ms for 10,000 hosts; ratio 10,000/1,000 = %.2f\n",
           small, big, big / small);
    small = decodeMs(1000);
    big = decodeMs(10000);
    printf("reply decode and expansion best: %.2f ms for 1,000 hosts, %.2f ms for 10,000 hosts; "
           "ratio 10,000/1,000 = %.2f\n",
           small, big, big / small);
    vornDaemon.reset();
    std::string rm = std::string("rm -rf ") + confDir;
    return system(rm.c_str()) == 0 ? 0 : 1;
}
