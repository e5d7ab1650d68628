# Sourced by the scripts that run programs against the test peers of a build
# directory: makes the run directory RUN, which goes on exit with the peers
# stopped (KEEP=1 keeps it to look at), starts the load-information and
# master-daemon peers on free 127.0.0.1 ports and writes a zor.conf naming
# them into RUN. A check that fails says so with fail, which sets failed.
RUN=$(mktemp -d)
PIDS=()
failed=0
trap 'stop_peers; [ -n "${KEEP:-}" ] || rm -rf "$RUN"' EXIT
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

stop_peers() {
  local pid
  for pid in "${PIDS[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  PIDS=()
}

source "$(dirname "${BASH_SOURCE[0]}")/start-peer.sh"

# start_peers BUILD_DIR [master-daemon peer options...]: both peers of the
# build directory, and $RUN/zor.conf for them.
start_peers() {
  local build=$1
  shift
  start_peer VORN_PORT "$RUN/vorn" "$build/tests/vorn_peer" --master 127.0.0.1 --cluster cluster1
  start_peer BATCHD_PORT "$RUN/batchd" "$build/tests/batchd_peer" "$@"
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
}
