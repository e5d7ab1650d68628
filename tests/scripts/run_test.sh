#!/usr/bin/env bash
# scripts/run.sh on programs already built: stand-ins for cmake and
# dpkg-query on PATH skip its install and build steps, and a build directory
# of links leads it to the built command and peers. After a good run, and
# after a run whose master-daemon peer never reports its port, no process
# started from that directory may be left.
# Arguments: source tree, tarvo, vorn_peer, batchd_peer.
set -euo pipefail
SRC=$1 TARVO=$2 VORN=$3 BATCHD=$4
WORK=$(mktemp -d)

# Processes whose command line names a program under the directory (by
# default $WORK): the pid and the command line, one a line.
left() {
  local d cmd under=${1:-$WORK}/
  for d in /proc/[0-9]*; do
    cmd=$(tr "\0" " " 2>/dev/null <"$d/cmdline") || continue
    case $cmd in *"$under"*) echo "${d#/proc/} $cmd" ;; esac
  done
}
cleanup() {
  local pid rest
  left | while read -r pid rest; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT

mkdir -p "$WORK/bin"
printf '#!/bin/sh\nexit 0\n' >"$WORK/bin/cmake"
printf '#!/bin/sh\necho "install ok installed"\n' >"$WORK/bin/dpkg-query"
chmod +x "$WORK/bin/cmake" "$WORK/bin/dpkg-query"

# A build directory whose master-daemon peer is the given program.
build_dir() {
  local dir=$WORK/$1
  mkdir -p "$dir/tests"
  ln -s "$TARVO" "$dir/tarvo"
  ln -s "$VORN" "$dir/tests/vorn_peer"
  ln -s "$2" "$dir/tests/batchd_peer"
  echo "$dir"
}

failed=0
check_none_left() {
  local procs
  procs=$(left "$1")
  if [ -n "$procs" ]; then
    echo "FAIL: $2: left running:" >&2
    echo "$procs" >&2
    failed=1
  fi
}

good=$(build_dir good "$BATCHD")
if ! PATH="$WORK/bin:$PATH" BUILD_DIR=$good bash "$SRC/scripts/run.sh" >"$WORK/good.out" 2>"$WORK/good.err"; then
  echo "FAIL: run.sh failed:" >&2
  cat "$WORK/good.err" >&2
  failed=1
fi
grep -q '^\$ tarvo -u all -w$' "$WORK/good.out" || { echo "FAIL: no tarvo run shown" >&2; failed=1; }
check_none_left "$good" "after a good run"

# A master-daemon peer that starts but never tells its port.
printf '#!/usr/bin/env python3\nimport time\ntime.sleep(60)\n' >"$WORK/silent_peer"
chmod +x "$WORK/silent_peer"
silent=$(build_dir silent "$WORK/silent_peer")
if PATH="$WORK/bin:$PATH" BUILD_DIR=$silent bash "$SRC/scripts/run.sh" >"$WORK/silent.out" 2>"$WORK/silent.err"; then
  echo "FAIL: run.sh succeeded without its master-daemon peer" >&2
  failed=1
fi
grep -q 'run.sh: batchd did not start' "$WORK/silent.err" || { echo "FAIL: no start failure reported" >&2; failed=1; }
check_none_left "$silent" "after a peer failed to start"
exit $failed
