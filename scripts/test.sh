#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs the tests: the tests of the two
# libraries as their whole binaries in the commit's shuffled order (ctest
# label "shuffled"), the command's tests one by one, and every kept fuzz
# input (label "fuzz"). Beside those tests, which leave cores idle while
# they wait on their peers, it makes the builds users make and checks them,
# each in a build directory and a log of its own:
#   - the default build (RelWithDebInfo) with the benchmarks and warnings
#     as errors, whose whole test suite runs as soon as it is built, each
#     test in a process of its own (the kept fuzz inputs replay in the
#     sanitized build, where they mean most; leaving their 72 programs out
#     here keeps CI short on two cores); it is then installed and packaged, and
#     both are checked (scripts/install_test.sh, scripts/package_test.sh;
#     PACKAGE_CHROOT=1 also installs the packages on a clean Debian 12), its
#     install also into one prefix with the Release build's, in either
#     order;
#   - a Release build of the command, the master-daemon peer program and the
#     event log's workload for the instruction-budget checks (ctest -L
#     budget): the budgets are counts of that build; it makes the libraries
#     as a plain configure does, the archives alone, and is then installed
#     and checked as well (scripts/install_test.sh);
#   - the libraries, the command and the fuzz targets as one unity build
#     with clang, unoptimised (the campaigns of scripts/fuzz.sh build them
#     with clang), and beside them the tests and their peers, file by file;
#     the tests then run there as in the sanitized build.
# The logs of the steps that failed are shown at the end, and every step's
# times. Any test failure, sanitizer report or compiler warning (of gcc or
# of clang) fails.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

BUILD=${BUILD_DIR:-build-asan}
JOBS=${JOBS:-$(nproc)}

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
# Runs a step with its output and its times in $logs/<name>.log and its
# exit status in $logs/<name>.rc.
step() {
  local name=$1 rc=0
  shift
  { TIMEFORMAT="$name: %0R s wall, %0U s user, %0S s system"; time "$@"; } >"$logs/$name.log" 2>&1 || rc=$?
  echo $rc >"$logs/$name.rc"
  return $rc
}

# Each step stops at its first failing command.
sanitizedBuild() {
  cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Debug -DTARVO_SANITIZE=ON -DTARVO_TESTS=ON -DTARVO_BENCH=OFF \
      -DTARVO_FUZZ_TARGETS=ON &&
    cmake --build "$BUILD" -j "$JOBS"
}
sanitizedTests() {
  ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1:strict_string_checks=1} \
  UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1} \
    ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" --timeout 600 -LE '^(zo_tests|zuk_tests)$'
}
# The builds beside the tests yield to them (nice): some of their peers keep
# time.
defaultBuild() {
  nice -n 10 cmake -S . -B "$BUILD-rel" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
      -DTARVO_TESTS=ON -DTARVO_BENCH=ON -DTARVO_FUZZ_TARGETS=OFF -DTARVO_SHARED_LIBS=ON &&
    nice -n 10 cmake --build "$BUILD-rel" -j "$JOBS"
}
defaultTests() {
  ctest --test-dir "$BUILD-rel" --output-on-failure -j "$JOBS" --timeout 600
}
# Waits for a step of the other chain to end, and says whether it passed.
passed() {
  until [ -s "$logs/$1.rc" ]; do sleep 1; done
  [ "$(cat "$logs/$1.rc")" = 0 ]
}
# The install is also checked over the Release build's tree of archives and
# under it, once the other chain has made and checked that tree.
installAndPackages() {
  bash scripts/package_test.sh "$BUILD-rel" ${PACKAGE_CHROOT:+--chroot} || return
  if passed install-archives; then
    bash scripts/install_test.sh "$BUILD-rel" "$BUILD-bench"
  else
    echo "install-archives failed: the default build's install is checked alone"
    bash scripts/install_test.sh "$BUILD-rel"
  fi
}
benchBuild() {
  nice -n 10 cmake -S . -B "$BUILD-bench" -DCMAKE_BUILD_TYPE=Release -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
      -DTARVO_TESTS=OFF -DTARVO_BENCH=ON -DTARVO_SHARED_LIBS=OFF &&
    nice -n 10 cmake --build "$BUILD-bench" -j "$JOBS" --target tarvo vorn_peer bench_joblisting_peer budget_full_reads budget_eventlog ||
    return
  # The instruction budgets count instructions, not time: the load beside
  # them does not move their figures.
  # grep reads the whole list: a grep -q that stops at the first line would
  # leave ctest writing into a closed pipe, and pipefail would take that
  # for no checks.
  if [ -n "$(ctest --test-dir "$BUILD-bench" -N -L budget 2>/dev/null | grep '^ *Test *#')" ]; then
    ctest --test-dir "$BUILD-bench" --output-on-failure -L budget
  else
    echo "no instruction-budget checks in this build"
  fi
}
# The Release build's tree of archives, checked with the peer programs of
# that build.
installArchives() {
  nice -n 10 cmake --build "$BUILD-bench" -j "$JOBS" --target installable batchd_peer &&
    bash scripts/install_test.sh "$BUILD-bench"
}
# Unoptimised, without debug information and without the shared libraries
# (the same sources once more): whether the sources build as one depends on
# none of these, and so it builds fastest. The tests and their peers build
# here file by file (tests/CMakeLists.txt says why); clang's warnings fail
# this build as gcc's fail the others.
unityBuild() {
  nice -n 10 cmake -S . -B "$BUILD-unity" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_BUILD_TYPE=None -DCMAKE_UNITY_BUILD=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DTARVO_TESTS=ON \
      -DTARVO_BENCH=OFF -DTARVO_SHARED_LIBS=OFF -DTARVO_FUZZ_TARGETS=ON &&
    nice -n 10 cmake --build "$BUILD-unity" -j "$JOBS"
}
# The clang build's tests in the sanitized run's form: the libraries' test
# binaries whole, in the commit's shuffled order, the command's tests one
# by one, and every kept fuzz input.
unityTests() {
  ctest --test-dir "$BUILD-unity" --output-on-failure -j "$JOBS" --timeout 600 -LE '^(zo_tests|zuk_tests)$'
}

failed=0
# The sanitized build and tests report as they run.
TIMEFORMAT="sanitized-build: %0R s wall, %0U s user, %0S s system"
{ time sanitizedBuild 2>&3; } 3>&2 2>"$logs/sanitized-build.time" || exit 1

# Two builds at a time beside the tests: the default build (whose tests
# then start, and which is then installed and packaged); and the budget's
# Release build (then installed), then the unity build with clang (whose
# tests then run).
besides=(default-build default-tests install bench install-archives unity unity-tests)
(
  if step default-build defaultBuild; then
    step default-tests defaultTests &
    step install installAndPackages
  fi
  wait
) &
(
  step bench benchBuild
  step install-archives installArchives
  if step unity unityBuild; then
    step unity-tests unityTests
  fi
) &

TIMEFORMAT="sanitized-tests: %0R s wall, %0U s user, %0S s system"
{ time sanitizedTests 2>&3; } 3>&2 2>"$logs/sanitized-tests.time" || failed=1
wait

for s in "${besides[@]}"; do
  if [ ! -e "$logs/$s.rc" ]; then
    echo "== $s: not run"
  elif [ "$(cat "$logs/$s.rc")" = 0 ]; then
    echo "== $s: passed"
    case $s in
      default-tests) sed -n '/tests passed\|tests failed/,/^Total Test time/p' "$logs/$s.log" ;;
      unity-tests) grep -E 'tests passed|tests failed' "$logs/$s.log" || true ;;
      bench) grep -E 'tests passed|tests failed|no instruction-budget' "$logs/$s.log" || true ;;
    esac
  else
    echo "== $s: FAILED"
    # A test run's failures (the framework's and the sanitizers' reports)
    # with what precedes them, then the log's end.
    awk '{ last[NR % 8] = $0 }
         /: Failure$|^\[  FAILED|runtime error|ERROR: AddressSanitizer|\*\*\*(Failed|Timeout|Exception)/ {
           if (left == 0) for (i = NR - 7; i < NR; i++) if (i > 0) print last[i % 8]
           left = 30 }
         left > 0 && shown++ < 3000 { print; left-- }' "$logs/$s.log"
    tail -100 "$logs/$s.log"
    failed=1
  fi
done
echo "== times"
cat "$logs/sanitized-build.time" "$logs/sanitized-tests.time"
for s in "${besides[@]}"; do
  if [ -e "$logs/$s.log" ]; then tail -1 "$logs/$s.log"; fi
done
exit $failed
