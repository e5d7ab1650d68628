#!/usr/bin/env bash
# The event log's instruction budget: counts with callgrind the instructions
# spent in zuk_puteventrec while it writes a fixed mixed event file of
# 25,000 lines (eventlog.cpp), and in each of the two readers,
# zuk_geteventrec and zuk_geteventrecord, while they read it back. Prints
# each count beside its budget and its limit, and fails when one is more
# than 5 % over its budget. With --write it writes the counts as the new
# budgets instead.
#
# A count depends only on the code: the file's content is fixed by its
# length, every run has the same environment, arguments and working
# directory (a name of the same length each time), and callgrind collects
# only inside the counted function (--toggle-collect).
#   eventlog_check.sh --program BIN --budget FILE [--write]
set -euo pipefail

LINES=25000
SLACK=5
write=0
while [ $# -gt 0 ]; do
  case "$1" in
    --program) program=$2; shift 2 ;;
    --budget) budget=$2; shift 2 ;;
    --write) write=1; shift ;;
    *) echo "eventlog_check.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
for v in program budget; do
  [ -n "${!v:-}" ] || { echo "eventlog_check.sh: --$v is missing" >&2; exit 2; }
  printf -v "$v" '%s' "$(realpath "${!v}")"
done
if ! command -v valgrind >/dev/null; then
  echo "eventlog_check.sh: valgrind is not installed (bash scripts/install-deps.sh installs it)" >&2
  exit 1
fi

source "$(dirname "$0")/budget_file.sh"

WORK=$(mktemp -d /tmp/tarvo-evbudget.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
ENV=(env -i PATH=/usr/bin:/bin TZ=UTC LC_ALL=C)

# The instructions of one workload inside the function named.
count() {
  local workload=$1 function=$2
  "${ENV[@]}" valgrind --tool=callgrind --dump-instr=no --toggle-collect="$function(*" \
    --callgrind-out-file="$WORK/$workload.out" --log-file="$WORK/$workload.log" \
    "$program" "$workload" "$WORK/events" "$LINES" >"$WORK/$workload.err" 2>&1 ||
    { echo "eventlog_check.sh: the $workload run failed:" >&2; cat "$WORK/$workload.err" "$WORK/$workload.log" >&2; return 1; }
  awk '$1 == "summary:" { print $2 }' "$WORK/$workload.out"
}

# Written once more outside callgrind first: the counted write then runs on
# a file that exists, as each reader's run does.
"${ENV[@]}" "$program" write "$WORK/events" "$LINES"
NAMES=(write-puteventrec read-geteventrec read-geteventrecord)
counts=("$(count write zuk_puteventrec)" "$(count geteventrec zuk_geteventrec)"
        "$(count geteventrecord zuk_geteventrecord)")

lines=()
over=0
for i in "${!NAMES[@]}"; do
  name=${NAMES[$i]} c=${counts[$i]}
  lines+=("$name $c")
  [ "$write" = 1 ] && continue
  limit=$(budgetOf "$budget" "$name")
  if [ -z "$limit" ]; then
    echo "event log budget, $name: $c instructions; no budget in $budget"
    over=1
    continue
  fi
  awk -v name="$name" -v c="$c" -v b="$limit" -v slack="$SLACK" -v n="$LINES" 'BEGIN {
        pct = (c - b) * 100 / b; ok = pct <= slack
        printf "event log budget, %s: %d instructions (%d a line), budget %d (%+.2f %%, limit +%d %%)%s\n",
               name, c, c / n, b, pct, slack, (ok ? "" : " OVER")
        exit ok ? 0 : 1 }' || over=1
done

endBudget "$budget" "$write" "event log budget" "$over" "${lines[@]}"
