// Job records: decoding one typical version 34 record (its submission
// included, a few hundred wire items) into the same reply record job after
// job, as the job query does, against a plain copy of the same bytes.
// Prints the median per job over several rounds and its ratio to memcpy.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <time.h>
#include <cstdio>
#include <vector>

#include "../tests/batchlib/jobinfo_bytes.h"
#include "zuk.xdrjob.h"

namespace {

std::vector<char> message = jobinfo_bytes::jobReplyWire(jobinfo_bytes::JobFixture(), 34, JOBREPLY_PEER_FLAGS).bytes;
ZORHeader header = hdrOf(34, JOBREPLY_PEER_FLAGS);

jobInfoReply newRecord()
{
    jobInfoReply r = {};
    r.userName = (char *)calloc(1, JOBINFO_USER_NAME_LEN);
    submitReq *b = (submitReq *)calloc(1, sizeof *b);
    for (char **p : {&b->fromHost, &b->jobFile, &b->inFile, &b->outFile, &b->errFile, &b->inFileSpool,
                     &b->commandSpool, &b->hostSpec, &b->cwd, &b->subHomeDir})
        *p = (char *)calloc(1, SUBREQ_BUF_LEN);
    b->chkpntDir = (char *)calloc(1, SUBREQ_CHKPNTDIR_LEN);
    r.jobBill = b;
    return r;
}

bool decodeOne(jobInfoReply *r)
{
    XDR x;
    xdrmem_create(&x, message.data(), (u_int)message.size(), XDR_DECODE);
    bool ok = xdr_jobInfoReply(&x, r, &header);
    xdr_destroy(&x);
    return ok;
}

std::vector<char> sink(message.size());

void copyOne()
{
    memcpy(sink.data(), message.data(), message.size());
    benchmark::ClobberMemory();
}

void BM_DecodeJobReply(benchmark::State &state)
{
    jobInfoReply r = newRecord();
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeOne(&r));
    freeJobInfoReply(&r);
}

void BM_MemcpyJobReply(benchmark::State &state)
{
    for (auto _ : state)
        copyOne();
}

// Thread CPU time: the machine is shared, and waiting for a core is not
// the decoder's cost.
double cpuNow()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

BENCHMARK(BM_DecodeJobReply);
BENCHMARK(BM_MemcpyJobReply);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const int n = 20000;
    std::vector<double> decode, copy;
    jobInfoReply r = newRecord();
    if (!decodeOne(&r)) {
        fprintf(stderr, "job record does not decode\n");
        return 1;
    }
    for (int round = 0; round < 9; round++) {
        double t0 = cpuNow();
        for (int k = 0; k < n; k++)
            benchmark::DoNotOptimize(decodeOne(&r));
        double t1 = cpuNow();
        for (int k = 0; k < n; k++)
            copyOne();
        double t2 = cpuNow();
        decode.push_back((t1 - t0) / n);
        copy.push_back((t2 - t1) / n);
    }
    freeJobInfoReply(&r);
    double d = median(decode), c = median(copy);
    printf("job record of %zu bytes (%zu wire words), median CPU time per job: decode %.0f ns (target 3000), "
           "memcpy %.1f ns, ratio %.0f\n",
           message.size(), message.size() / 4, d * 1e9, c * 1e9, d / c);
    return d <= 3e-6 ? 0 : 1;
}
