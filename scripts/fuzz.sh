#!/usr/bin/env bash
# Builds every fuzz target (tests/fuzz/<name>_fuzz.cpp) with clang and
# libFuzzer against a clang build of the libraries instrumented with
# AddressSanitizer and UndefinedBehaviorSanitizer, then runs each one.
#
#   scripts/fuzz.sh [LIMIT] [TARGET...]
#
# LIMIT is a number of executions (1000000) or seconds with an "s"
# suffix (30s); the default is 10s. TARGETs are names such as
# xdr_header_fuzz; the default is every target. Seeds come from
# tests/data/fuzz/<name>/ (name without "_fuzz") when that folder exists;
# new inputs go to a temporary corpus, crashes to $BUILD/fuzz-artifacts/.
# JOBS targets build and run at a time (4 by default), each with a log of
# its own. Any crash, leak or sanitizer report fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."

LIMIT=${1:-10s}
[ $# -gt 0 ] && shift
BUILD=${FUZZ_BUILD_DIR:-build-fuzz}
JOBS=${JOBS:-4}

cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DTARVO_FUZZ=ON -DTARVO_TESTS=OFF -DTARVO_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j "$JOBS"

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for src in tests/fuzz/*_fuzz.cpp; do
    [ -e "$src" ] && targets+=("$(basename "$src" .cpp)")
  done
fi

case "$LIMIT" in
  *s) limitArg="-max_total_time=${LIMIT%s}" ;;
  *)  limitArg="-runs=$LIMIT" ;;
esac

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
artifacts="$BUILD/fuzz-artifacts"
mkdir -p "$artifacts"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One target's run, its output in $work/<target>.log and its exit status
# in $work/<target>.rc.
runTarget() {
  local t=$1
  local corpus="$work/$t"
  mkdir -p "$corpus"
  local seeds="tests/data/fuzz/${t%_fuzz}"
  local dirs=("$corpus")
  [ -d "$seeds" ] && dirs+=("$seeds")
  local rc=0
  "$BUILD/fuzz/$t" "$limitArg" -print_final_stats=1 -artifact_prefix="$artifacts/$t-" \
    "${dirs[@]}" >"$work/$t.log" 2>&1 || rc=$?
  echo "$rc" >"$work/$t.rc"
}

# Up to JOBS targets at a time; the reports follow in the targets' order.
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do wait -n || true; done
  runTarget "$t" &
done
wait

failed=0
for t in "${targets[@]}"; do
  log="$work/$t.log"
  if [ "$(cat "$work/$t.rc" 2>/dev/null)" = 0 ]; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    echo "fuzz $t: ${runs:-?} executions, no crash"
  else
    echo "fuzz $t: FAILED (inputs in $artifacts)"
    tail -60 "$log"
    failed=1
  fi
done
exit $failed
