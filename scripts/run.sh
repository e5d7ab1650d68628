#!/usr/bin/env bash
# Installs what is missing, builds the command and the two test peers,
# writes a zor.conf naming them, starts the peers on free 127.0.0.1 ports,
# runs a few tarvo queries against them and stops the peers again.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

BUILD=${BUILD_DIR:-build}
# The peers live with the tests; only the three programs are built.
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVO_TESTS=ON -DTARVO_BENCH=OFF
cmake --build "$BUILD" -j "${JOBS:-$(nproc)}" --target tarvo vorn_peer batchd_peer

RUN=$(mktemp -d)
PIDS=()
stop_peers() {
  for pid in "${PIDS[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$RUN"
}
trap stop_peers EXIT

source scripts/start-peer.sh
start_peer VORN_PORT "$RUN/vorn" "$BUILD/tests/vorn_peer" --master 127.0.0.1 --cluster cluster1
start_peer BATCHD_PORT "$RUN/batchd" "$BUILD/tests/batchd_peer" --user "$(id -un)"

cat >"$RUN/zor.conf" <<CONF
ZOR_CONFDIR=$RUN
ZOR_SERVERDIR=$RUN
ZOR_ENABLE_VOQ=N
ZUK_SHAREDIR=$RUN
ZOR_VORN_PORT=$VORN_PORT
ZUK_KVD_PORT=$BATCHD_PORT
ZUK_QUERY_PORT=$BATCHD_PORT
ZOR_API_RECVTIMEOUT=5
ZOR_API_CONNTIMEOUT=5
CONF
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
