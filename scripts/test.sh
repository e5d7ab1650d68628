#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test; compiles the libraries
# and the command once more optimised, with warnings as errors; then builds
# the fuzz targets with clang and gives each a short bounded run
# (FUZZ_SMOKE, 3s by default, several targets at a time). Any sanitizer
# report, compiler warning or fuzz crash fails.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

BUILD=${BUILD_DIR:-build-asan}
JOBS=${JOBS:-$(nproc)}

cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Debug -DTARVO_SANITIZE=ON -DTARVO_TESTS=ON -DTARVO_BENCH=ON
cmake --build "$BUILD" -j "$JOBS"

cmake -S . -B "$BUILD-O2" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DTARVO_TESTS=OFF -DTARVO_BENCH=OFF >/dev/null
cmake --build "$BUILD-O2" -j "$JOBS"

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" --timeout 600

FUZZ_BUILD_DIR=${FUZZ_BUILD_DIR:-$BUILD-fuzz} JOBS=$JOBS bash scripts/fuzz.sh "${FUZZ_SMOKE:-3s}"
