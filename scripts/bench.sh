#!/usr/bin/env bash
# Builds the benchmarks without sanitizers and runs each one (BENCHES="a b"
# runs only bench_a and bench_b). A benchmark exits 1 when it misses a goal
# it prints; the script then fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD=${BUILD_DIR:-build-bench}
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DTARVO_TESTS=OFF -DTARVO_BENCH=ON
cmake --build "$BUILD" -j "${JOBS:-$(nproc)}"
echo "== machine: $(nproc) cores"
# Every benchmark runs, also after one that missed a goal; the script
# fails at the end when any did.
failed=0
# The configuration readers' time ratios are goals over seven runs: their
# median at most 12, and no run above 13.2. The first run prints in full,
# the others their ratio line.
RATIO_RUNS=7
ratioGoals() {
  awk -v name="$1" -v runs="$RATIO_RUNS" '
    /time ratio \(/ { n++; match($0, /: [0-9.]+ by real time, [0-9.]+ by CPU time/)
                    split(substr($0, RSTART + 2, RLENGTH - 2), w, " "); real[n] = w[1]; cpu[n] = w[5] }
    function med(a,   i, j, t, b) { for (i = 1; i <= n; i++) b[i] = a[i]
      for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (b[j] < b[i]) { t = b[i]; b[i] = b[j]; b[j] = t }
      return b[int((n + 1) / 2)] }
    function top(a,   i, m) { m = a[1]; for (i = 2; i <= n; i++) if (a[i] > m) m = a[i]; return m }
    END { if (n != runs) { printf "== %s: %d of %d runs printed a ratio\n", name, n, runs; exit 1 }
          mr = med(real); mc = med(cpu); tr = top(real); tc = top(cpu)
          ok = mr <= 12 && mc <= 12 && tr <= 13.2 && tc <= 13.2
          printf "== %s: median of %d runs %.2f by real time, %.2f by CPU time (goal <= 12); highest %.2f, %.2f (goal <= 13.2)%s\n",
                 name, n, mr, mc, tr, tc, ok ? "" : " MISSED"
          exit ok ? 0 : 1 }'
}
for b in "$BUILD"/bench/bench_*; do
  [ -x "$b" ] || continue
  name=$(basename "$b")
  if [ -n "${BENCHES:-}" ] && ! [[ " $BENCHES " == *" ${name#bench_} "* ]]; then
    continue
  fi
  echo "== $name"
  case "$name" in
    bench_hostsfile|bench_liveconf|bench_usersfile)
      out=$(mktemp)
      for i in $(seq "$RATIO_RUNS"); do
        if [ "$i" = 1 ]; then "$b" "$@" | tee -a "$out"; else "$b" "$@" | grep 'time ratio (' | tee -a "$out"; fi \
          || { echo "== $name exited in run $i"; failed=1; }
      done
      ratioGoals "$name" < "$out" || failed=1
      rm -f "$out"
      ;;
    *)
      "$b" "$@" || { rc=$?; echo "== $name exited $rc"; failed=1; }
      ;;
  esac
done
exit "$failed"
