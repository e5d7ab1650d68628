#!/usr/bin/env bash
# Builds the benchmarks without sanitizers and runs each one (BENCHES="a b"
# runs only bench_a and bench_b), then counts the size ratios' instructions.
# A benchmark exits 1 when it misses a goal it prints, the count when a
# ratio misses its goal; the script then fails.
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
for b in "$BUILD"/bench/bench_*; do
  [ -x "$b" ] || continue
  name=$(basename "$b")
  if [ -n "${BENCHES:-}" ] && ! [[ " $BENCHES " == *" ${name#bench_} "* ]]; then
    continue
  fi
  echo "== $name"
  "$b" "$@" || { rc=$?; echo "== $name exited $rc"; failed=1; }
done
# How the work grows with the input: the size ratios of bench/counted_ratios.txt
# in instructions counted under callgrind, which the machine's load does not
# move. The runs go side by side.
echo "== counted size ratios"
python3 bench/counted_ratios.py "$BUILD/bench" || failed=1
exit "$failed"
