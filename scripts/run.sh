#!/usr/bin/env bash
# Installs what is missing, builds the libraries and the command, and runs
# tarvo against the local test peers once the command exists.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

BUILD=${BUILD_DIR:-build}
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVO_TESTS=OFF -DTARVO_BENCH=ON
cmake --build "$BUILD" -j "$(nproc)"

if [ ! -x "$BUILD/tarvo" ]; then
  echo "Built the base and batch client libraries; the tarvo command is not built yet."
  exit 0
fi
exec bash scripts/demo.sh "$BUILD" "$@"
