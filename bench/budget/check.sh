#!/usr/bin/env bash
# The listing's instruction budget: counts with callgrind the instructions of
# whole tarvo runs in each listing form against the master-daemon peer
# program serving pre-encoded jobs, prints each count beside its budget and
# its limit, and fails when one is over its limit: the default table
# (table-fieldkeyed) may count at most 2 % more than its budget, every other
# form at most 5 % more. With --write it writes the counts as the new budgets
# instead (a deliberate speed-up lowers them so).
#
# A count depends only on the code: every form runs in a directory of the
# same length of name, with the same environment, argv and working
# directory, after one warm-up run that has the peer encode its records, and
# the command's socket reads are made whole (full_reads.cpp), so that the
# way a reply splits between reads does not follow the machine's load.
#   check.sh --tarvo BIN --vorn-peer BIN --batchd-peer BIN --full-reads LIB
#            --budget FILE [--write] [--runs N]
set -euo pipefail

JOBS=10000
runs=1
write=0
while [ $# -gt 0 ]; do
  case "$1" in
    --tarvo) tarvo=$2; shift 2 ;;
    --vorn-peer) vornPeer=$2; shift 2 ;;
    --batchd-peer) batchdPeer=$2; shift 2 ;;
    --full-reads) fullReads=$2; shift 2 ;;
    --budget) budget=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --write) write=1; shift ;;
    *) echo "check.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
for v in tarvo vornPeer batchdPeer fullReads budget; do
  [ -n "${!v:-}" ] || { echo "check.sh: --$v is missing" >&2; exit 2; }
  printf -v "$v" '%s' "$(realpath "${!v}")"
done
if ! command -v valgrind >/dev/null; then
  echo "check.sh: valgrind is not installed (bash scripts/install-deps.sh installs it)" >&2
  exit 1
fi

# The forms: name, whether the command asks with the classic query, and its
# arguments after tarvo.
EIGHT_COLUMNS="jobid user stat queue from_host exec_host job_name submit_time"
FORM_NAMES=(table-fieldkeyed table-classic columns-eight long-classic columns-json)
formArgs() {
  case "$1" in
    table-fieldkeyed|table-classic) ARGS=(-u all) ;;
    columns-eight) ARGS=(-u all -o "$EIGHT_COLUMNS") ;;
    long-classic) ARGS=(-u all -l) ;;
    columns-json) ARGS=(-u all -o "$EIGHT_COLUMNS" -json) ;;
  esac
  CLASSIC=()
  case "$1" in *-classic) CLASSIC=(ZUK_GD_TARVO_DISABLE_HV_NAME=y) ;; esac
}

# How many percent over its budget a form may count: the default table,
# which most users see, is held closer than the other forms.
slackOf() {
  case "$1" in
    table-fieldkeyed) echo 2 ;;
    *) echo 5 ;;
  esac
}

# Always under /tmp, whatever TMPDIR says: the length of the directory's
# name goes into the environment and the configuration.
WORK=$(mktemp -d /tmp/tarvo-budget.XXXXXX)
FORM_PIDS=()
cleanup() {
  for pid in "${FORM_PIDS[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

source "$(dirname "$0")/../../scripts/start-peer.sh"
source "$(dirname "$0")/budget_file.sh"

# One form in its own directory with peers of its own (the master-daemon
# peer answers one connection at a time): its counts, one a line, in
# $dir/counts.
measureForm() {
  local name=$2 dir="$WORK/f$1" vornPort batchdPort
  PIDS=()
  trap 'kill "${PIDS[@]}" 2>/dev/null || true' EXIT
  trap 'exit 1' TERM
  mkdir "$dir"
  start_peer vornPort "$dir/vorn" "$vornPeer" --master 127.0.0.1
  start_peer batchdPort "$dir/batchd" "$batchdPeer" --jobs "$JOBS" --user u0 --pre-encode 1
  cat >"$dir/zor.conf" <<CONF
ZOR_CONFDIR=$dir
ZOR_SERVERDIR=$dir
ZOR_ENABLE_VOQ=N
ZUK_SHAREDIR=$dir
ZUK_KVD_PORT=$batchdPort
ZOR_VORN_PORT=$vornPort
ZOR_API_RECVTIMEOUT=120
ZOR_API_CONNTIMEOUT=120
CONF
  ln -s "$tarvo" "$dir/tarvo"
  cp "$fullReads" "$dir/full_reads.so"
  formArgs "$name"
  local env=(env -i PATH=/usr/bin:/bin TZ=UTC LC_ALL=C "ZOR_ENVDIR=$dir" "${CLASSIC[@]}")
  cd "$dir"
  "${env[@]}" ./tarvo "${ARGS[@]}" >warm.out 2>warm.err ||
    { echo "check.sh: $name: the warm-up run failed:" >&2; cat warm.err >&2; return 1; }
  for run in $(seq "$runs"); do
    "${env[@]}" "LD_PRELOAD=$dir/full_reads.so" valgrind --tool=callgrind --dump-instr=no \
      --callgrind-out-file=callgrind.out --log-file=valgrind.log ./tarvo "${ARGS[@]}" >run.out 2>run.err ||
      { echo "check.sh: $name: the counted run failed:" >&2; cat run.err valgrind.log >&2; return 1; }
    cmp -s warm.out run.out ||
      { echo "check.sh: $name: the counted run printed other lines than the warm-up run" >&2; return 1; }
    awk '$1 == "summary:" { print $2 }' callgrind.out >>counts
  done
}

start=$(date +%s.%N)
for i in "${!FORM_NAMES[@]}"; do
  measureForm "$i" "${FORM_NAMES[$i]}" &
  FORM_PIDS+=($!)
done
failed=0
for pid in "${FORM_PIDS[@]}"; do
  wait "$pid" || failed=1
done
[ "$failed" = 0 ] || exit 1
seconds=$(awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { printf "%.1f", e - s }')


lines=()
over=0
for i in "${!FORM_NAMES[@]}"; do
  name=${FORM_NAMES[$i]}
  counts=$(tr '\n' ' ' <"$WORK/f$i/counts")
  count=$(sort -n "$WORK/f$i/counts" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
  lines+=("$name $count")
  [ "$write" = 1 ] && continue
  limit=$(budgetOf "$budget" "$name")
  if [ -z "$limit" ]; then
    echo "instruction budget, $name: $count instructions; no budget in $budget"
    over=1
    continue
  fi
  awk -v name="$name" -v c="$count" -v b="$limit" -v slack="$(slackOf "$name")" -v runs="$runs" -v all="$counts" 'BEGIN {
        pct = (c - b) * 100 / b; ok = pct <= slack
        printf "instruction budget, %s: %d instructions, budget %d (%+.2f %%, limit +%d %%)%s%s\n",
               name, c, b, pct, slack, (runs > 1 ? " from runs " all : ""), (ok ? "" : " OVER")
        exit ok ? 0 : 1 }' || over=1
done
echo "instruction budget: five forms at $JOBS jobs in $seconds s"

endBudget "$budget" "$write" "instruction budget" "$over" "${lines[@]}"
