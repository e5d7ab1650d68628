#!/usr/bin/env bash
# Installs what is missing, builds the command, its libraries and the two
# test peers, writes a zor.conf naming the peers, starts them on free
# 127.0.0.1 ports, runs a few tarvo queries against them and stops the
# peers again.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

BUILD=${BUILD_DIR:-build}
# The peers live with the tests; only they and what `cmake --install`
# and cpack take (the command and both kinds of both libraries) are built.
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVO_TESTS=ON -DTARVO_BENCH=OFF \
  -DTARVO_SHARED_LIBS=ON
cmake --build "$BUILD" -j "${JOBS:-$(nproc)}" --target installable vorn_peer batchd_peer

source scripts/peers.sh
start_peers "$BUILD" --user "$(id -un)"
export ZOR_ENVDIR=$RUN

run() {
  echo "\$ tarvo $*"
  "$BUILD/tarvo" "$@" || echo "(exit code $?)"
  echo
}
run
run -u all -w
run -l 1000
run -o "jobid stat user" -json
echo "Requests the master-daemon peer decoded:"
cat "$RUN/batchd.log"
