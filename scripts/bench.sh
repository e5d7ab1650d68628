#!/usr/bin/env bash
# Builds the benchmarks without sanitizers and runs each one.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD=${BUILD_DIR:-build-bench}
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DTARVO_TESTS=OFF -DTARVO_BENCH=ON
cmake --build "$BUILD" -j "$(nproc)"
echo "== machine: $(nproc) cores"
# Every benchmark runs, also after one that missed a goal; the script
# fails at the end when any did.
failed=0
for b in "$BUILD"/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" "$@" || { rc=$?; echo "== $(basename "$b") exited $rc"; failed=1; }
done
exit "$failed"
