#!/usr/bin/env bash
# Builds every fuzz target (tests/fuzz/<name>_fuzz.cpp) with clang and
# libFuzzer against a clang build of the libraries instrumented with
# AddressSanitizer and UndefinedBehaviorSanitizer, then runs them.
#
#   scripts/fuzz.sh [LIMIT] [TARGET...]
#   scripts/fuzz.sh --campaign [LIMIT] [TARGET...]
#
# LIMIT is a number of executions per target (1000000) or seconds with an
# "s" suffix (30s). TARGETs are names such as xdr_header_fuzz; the default
# is every target. Kept inputs live in tests/data/fuzz/<name>/ (name
# without "_fuzz"). Crashes go to $BUILD/fuzz-artifacts/; any crash, leak
# or sanitizer report fails the script. PARALLEL targets run at a time
# (default JOBS).
#
# Plain mode (LIMIT defaults to 10s): every kept input of every target
# is replayed first, then each target gets a short run of new inputs from
# a throw-away corpus. CI runs neither mode: it replays every kept input
# once, as the tests fuzz.<name>_fuzz (the targets linked with
# tests/fuzz/replay_main.cpp) of its sanitized gcc build and of its clang
# build; new inputs come only from campaigns run by hand.
#
# Campaign mode (LIMIT defaults to 10000000): each target grows its corpus
# in $CAMPAIGN_DIR/<name>/ (default $BUILD/campaign), kept between
# campaigns, then merges what adds coverage into tests/data/fuzz/<name>/
# (-merge=1, so the committed corpus stays minimal and keeps every input it
# had). A summary line per target gives its executions, findings and the
# kept corpus (also appended to $CAMPAIGN_DIR/summary as each target
# ends). WORKERS processes (default 1) share a target's corpus and its
# executions, for a slow target. TIME_CAP (seconds) also ends each campaign run at that time
# when the executions take longer. An input that runs longer than
# TIMEOUT seconds (default 10) is a finding.
set -euo pipefail
cd "$(dirname "$0")/.."

campaign=0
if [ "${1:-}" = "--campaign" ]; then
  campaign=1
  shift
fi
if [ $campaign = 1 ]; then LIMIT=${1:-10000000}; else LIMIT=${1:-10s}; fi
[ $# -gt 0 ] && shift
BUILD=${FUZZ_BUILD_DIR:-build-fuzz}
JOBS=${JOBS:-4}
PARALLEL=${PARALLEL:-$JOBS}
WORKERS=${WORKERS:-1}
CAMPAIGN_DIR=${CAMPAIGN_DIR:-$BUILD/campaign}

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
capArg=()
[ $campaign = 1 ] && [ -n "${TIME_CAP:-}" ] && capArg=("-max_total_time=$TIME_CAP")
[ $campaign = 1 ] && capArg+=("-timeout=${TIMEOUT:-10}")

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
artifacts="$BUILD/fuzz-artifacts"
mkdir -p "$artifacts"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

kept() { echo "tests/data/fuzz/${1%_fuzz}"; }

# Every kept input once, no mutation.
replay() {
  local t=$1 seeds
  seeds=$(kept "$t")
  [ -d "$seeds" ] || return 0
  if "$BUILD/fuzz/$t" -runs=0 -artifact_prefix="$artifacts/$t-" "$seeds" >"$work/$t.replay" 2>&1; then
    echo "replay $t: $(find "$seeds" -type f | wc -l) kept inputs, clean"
  else
    echo "replay $t: FAILED"
    tail -60 "$work/$t.replay"
    return 1
  fi
}

# A short run from a throw-away corpus seeded with the kept inputs.
smoke() {
  local t=$1 seeds corpus log runs
  seeds=$(kept "$t")
  corpus="$work/$t"
  log="$work/$t.log"
  mkdir -p "$corpus"
  local dirs=("$corpus")
  [ -d "$seeds" ] && dirs+=("$seeds")
  if "$BUILD/fuzz/$t" "$limitArg" -print_final_stats=1 -artifact_prefix="$artifacts/$t-" \
       "${dirs[@]}" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    echo "fuzz $t: ${runs:-?} executions, no crash"
  else
    echo "fuzz $t: FAILED (inputs in $artifacts)"
    tail -60 "$log"
    return 1
  fi
}

# A long run on the kept campaign corpus, then the merge of what it found
# into the committed inputs.
campaignRun() {
  local t=$1 seeds corpus log runs findings=0 rc=0
  seeds=$(kept "$t")
  corpus="$CAMPAIGN_DIR/$t"
  log="$CAMPAIGN_DIR/$t.log"
  mkdir -p "$corpus" "$seeds"
  local before w n
  before=$(ls "$artifacts" | grep -c "^$t-" || true)
  # WORKERS processes share the corpus, each with its share of the limit.
  local share=$limitArg
  case "$limitArg" in -runs=*) share="-runs=$(( (${limitArg#-runs=} + WORKERS - 1) / WORKERS ))" ;; esac
  for w in $(seq 1 "$WORKERS"); do
    "$BUILD/fuzz/$t" "$share" "${capArg[@]}" -print_final_stats=1 -artifact_prefix="$artifacts/$t-" \
      "$corpus" "$seeds" >"$log.$w" 2>&1 &
  done
  for w in $(seq 1 "$WORKERS"); do
    wait -n || rc=$?
  done
  runs=0
  for w in $(seq 1 "$WORKERS"); do
    n=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log.$w" | tail -1)
    # A crash ends a run before the final statistics.
    [ -z "$n" ] && n=$(grep -o '^#[0-9]*' "$log.$w" | tail -1 | tr -d '#')
    runs=$((runs + ${n:-0}))
  done
  cat "$log".[0-9]* >"$log"
  findings=$(( $(ls "$artifacts" | grep -c "^$t-" || true) - before ))
  [ $rc -ne 0 ] && [ $findings -eq 0 ] && findings=1
  "$BUILD/fuzz/$t" -merge=1 "$seeds" "$corpus" >"$log.merge" 2>&1 || true
  local files bytes
  files=$(find "$seeds" -type f | wc -l)
  bytes=$(du -sb "$seeds" | cut -f1)
  local line="campaign $t: ${runs:-0} executions, $findings findings, kept corpus $files inputs ($bytes bytes)"
  echo "$line"
  # Also as it happens, so that a campaign cut short keeps what it did.
  echo "$line" >>"$CAMPAIGN_DIR/summary"
  [ $findings -eq 0 ]
}

# Runs "$1 target" for every target, PARALLEL at a time, printing each
# result in target order; fails when any failed.
each() {
  local step=$1 failed=0 t
  for t in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$PARALLEL" ]; do
      wait -n || true
    done
    ( if "$step" "$t" >"$work/$t.$step.out" 2>&1; then echo 0; else echo 1; fi >"$work/$t.$step.rc" ) &
  done
  wait
  for t in "${targets[@]}"; do
    cat "$work/$t.$step.out"
    [ "$(cat "$work/$t.$step.rc")" = 0 ] || failed=1
  done
  return $failed
}

if [ $campaign = 1 ]; then
  mkdir -p "$CAMPAIGN_DIR"
  status=0
  each campaignRun | tee "$work/summary" || status=1
  awk '/^campaign / { n++; runs += $3; found += $5; if ($3 < least || n == 1) least = $3 }
       END { printf "campaign total: %d targets, %d executions (least %d), %d findings\n", n, runs, least, found }' \
    "$work/summary"
  exit $status
fi
status=0
each replay || status=1
each smoke || status=1
exit $status
