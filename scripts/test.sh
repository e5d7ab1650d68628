#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test. Beside the tests, which
# leave cores idle while they wait on their peers, it compiles the libraries,
# the command and the benchmarks once more optimised with warnings as errors
# (the benchmarks only there: their figures mean nothing under the
# sanitizers, and their sanitized binaries would take a gigabyte), and builds
# the fuzz targets with clang and gives each a short bounded run
# (FUZZ_SMOKE, 3s by default, several targets at a time); each of the two
# writes a log of its own, shown when the tests are done. The optimised
# build is then installed and packaged, and both are checked
# (scripts/install_test.sh, scripts/package_test.sh; PACKAGE_CHROOT=1 also
# installs the packages on a clean Debian 12). Any sanitizer report,
# compiler warning or fuzz crash fails.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

BUILD=${BUILD_DIR:-build-asan}
JOBS=${JOBS:-$(nproc)}

cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Debug -DTARVO_SANITIZE=ON -DTARVO_TESTS=ON -DTARVO_BENCH=OFF
cmake --build "$BUILD" -j "$JOBS"

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

# The two builds yield to the tests (nice), some of whose peers keep time.
{
  nice -n 10 cmake -S . -B "$BUILD-O2" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" \
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DTARVO_TESTS=OFF -DTARVO_BENCH=ON
  nice -n 10 cmake --build "$BUILD-O2" -j "$JOBS"
} >"$logs/O2.log" 2>&1 &
optimised=$!
FUZZ_BUILD_DIR=${FUZZ_BUILD_DIR:-$BUILD-fuzz} JOBS=$JOBS nice -n 10 bash scripts/fuzz.sh "${FUZZ_SMOKE:-3s}" \
  >"$logs/fuzz.log" 2>&1 &
fuzz=$!

failed=0
ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" --timeout 600 || failed=1

if wait "$optimised"; then
  echo "optimised build with warnings as errors: passed"
else
  echo "optimised build with warnings as errors: FAILED"
  tail -100 "$logs/O2.log"
  failed=1
fi
# The optimised build installed into a temporary prefix and packaged, each
# checked as its users would use it.
if bash scripts/install_test.sh "$BUILD-O2" && bash scripts/package_test.sh "$BUILD-O2" ${PACKAGE_CHROOT:+--chroot}; then
  echo "install and packages: passed"
else
  echo "install and packages: FAILED"
  failed=1
fi
if wait "$fuzz"; then
  grep -E '^(replay|fuzz) ' "$logs/fuzz.log"
else
  cat "$logs/fuzz.log"
  failed=1
fi
exit $failed
