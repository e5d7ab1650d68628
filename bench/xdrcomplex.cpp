// XDR engine: encoding, decoding and releasing a 64-field record through
// its descriptor, against a hand-written codec of the same record, in the
// same run. The engine's cost includes its metadata on both sides.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <stddef.h>
#include <vector>

#include "lib.xdrcomplex.h"

namespace {

const int N_INT = 40, N_DOUBLE = 8, N_LONG = 8, N_STRING = 8;

struct Rec64 {
    int i[N_INT];
    double d[N_DOUBLE];
    int64_t l[N_LONG];
    char *s[N_STRING];
};

structinfo rec64Info[N_INT + N_DOUBLE + N_LONG + N_STRING + 1];

void describe()
{
    int row = 0;
    auto add = [&row](int offset, const xdr_prim *prim) {
        rec64Info[row] = {row, "f", offset, FIELDTYPE_ELEM, prim, NULL};
        row++;
    };
    for (int k = 0; k < N_INT; k++)
        add((int)(offsetof(Rec64, i) + k * sizeof(int)), &xdr_prim_int);
    for (int k = 0; k < N_DOUBLE; k++)
        add((int)(offsetof(Rec64, d) + k * sizeof(double)), &xdr_prim_double);
    for (int k = 0; k < N_LONG; k++)
        add((int)(offsetof(Rec64, l) + k * sizeof(int64_t)), &xdr_prim_long);
    for (int k = 0; k < N_STRING; k++)
        add((int)(offsetof(Rec64, s) + k * sizeof(char *)), &xdr_prim_string);
    rec64Info[row] = STRUCTINFO_END(Rec64);
}

Rec64 sample()
{
    static char texts[N_STRING][32];
    Rec64 r = {};
    for (int k = 0; k < N_INT; k++)
        r.i[k] = k * 7919;
    for (int k = 0; k < N_DOUBLE; k++)
        r.d[k] = k * 0.5;
    for (int k = 0; k < N_LONG; k++)
        r.l[k] = (int64_t)k << 40;
    for (int k = 0; k < N_STRING; k++) {
        snprintf(texts[k], sizeof(texts[k]), "host%02d.cluster.example", k);
        r.s[k] = texts[k];
    }
    return r;
}

// The hand-written codec: every field in order, with the engine's own
// string and 64-bit primitives.
bool_t xdr_rec64(XDR *x, Rec64 *r)
{
    for (int k = 0; k < N_INT; k++)
        if (!xdr_int(x, &r->i[k]))
            return FALSE;
    for (int k = 0; k < N_DOUBLE; k++)
        if (!xdr_double(x, &r->d[k]))
            return FALSE;
    for (int k = 0; k < N_LONG; k++)
        if (!xdr_prim_long.xdrFunc(x, &r->l[k], 0))
            return FALSE;
    for (int k = 0; k < N_STRING; k++)
        if (!xdr_STRING_(x, &r->s[k]))
            return FALSE;
    return TRUE;
}

void freeRec64(Rec64 *r)
{
    for (int k = 0; k < N_STRING; k++) {
        free(r->s[k]);
        r->s[k] = NULL;
    }
}

std::vector<char> buffer(4096);

// One round: encode, decode into a fresh record, release it.
void roundHand(Rec64 *src)
{
    XDR x;
    xdrmem_create(&x, buffer.data(), (u_int)buffer.size(), XDR_ENCODE);
    bool ok = xdr_rec64(&x, src);
    xdr_destroy(&x);
    Rec64 out = {};
    xdrmem_create(&x, buffer.data(), (u_int)buffer.size(), XDR_DECODE);
    ok = ok && xdr_rec64(&x, &out);
    xdr_destroy(&x);
    benchmark::DoNotOptimize(ok);
    freeRec64(&out);
}

void roundEngine(Rec64 *src)
{
    XDR x;
    xdrmem_create(&x, buffer.data(), (u_int)buffer.size(), XDR_ENCODE);
    bool ok = xdr_complex(&x, src, rec64Info);
    xdr_destroy(&x);
    Rec64 out = {};
    xdrmem_create(&x, buffer.data(), (u_int)buffer.size(), XDR_DECODE);
    ok = ok && xdr_complex(&x, &out, rec64Info);
    xdr_destroy(&x);
    benchmark::DoNotOptimize(ok);
    xdrfree_complex(&out, rec64Info);
}

void BM_Rec64_Hand(benchmark::State &state)
{
    Rec64 r = sample();
    for (auto _ : state)
        roundHand(&r);
}

void BM_Rec64_Engine(benchmark::State &state)
{
    Rec64 r = sample();
    for (auto _ : state)
        roundEngine(&r);
}

double timeRounds(void (*round)(Rec64 *), int n)
{
    Rec64 r = sample();
    auto t0 = std::chrono::steady_clock::now();
    for (int k = 0; k < n; k++)
        round(&r);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace

BENCHMARK(BM_Rec64_Hand);
BENCHMARK(BM_Rec64_Engine);

int main(int argc, char **argv)
{
    describe();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Alternating rounds so that both see the same machine load.
    const int n = 20000;
    double hand = 0, engine = 0;
    for (int round = 0; round < 5; round++) {
        hand += timeRounds(roundHand, n);
        engine += timeRounds(roundEngine, n);
    }
    printf("engine / hand-written encode+decode+free of a 64-field record: %.0f ns / %.0f ns = %.2f\n",
           engine / (5.0 * n) * 1e9, hand / (5.0 * n) * 1e9, engine / hand);
    return 0;
}
