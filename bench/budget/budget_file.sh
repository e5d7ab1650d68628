# What the instruction budget checks share, sourced by them: a budget
# file's line for a name, and the end of a check, which writes the counts
# measured as the new budget file or prints its lines.

# The budget of name: its line "NAME COUNT" in the budget file.
budgetOf() {
  awk -v name="$2" '$1 == name { print $2 }' "$1"
}

# endBudget FILE WRITE LABEL OVER LINE...: with WRITE 1 the file gets the
# lines "NAME COUNT" given, under its comments and a "set-by" line naming
# the commit measured, and the check ends with 0; else the lines are
# printed and the check ends with OVER.
endBudget() {
  local budget=$1 write=$2 label=$3 over=$4
  shift 4
  local commit setBy
  commit=$(git -C "$(dirname "$budget")" rev-parse --short HEAD 2>/dev/null || echo unknown)
  if [ -n "$(git -C "$(dirname "$budget")" status --porcelain -- :/ ":!$(basename "$budget")" 2>/dev/null)" ]; then
    setBy="the commit after $commit"
  else
    setBy=$commit
  fi
  newBudget() {
    sed -n '/^#/p' "$budget"
    echo "set-by $setBy"
    printf '%s\n' "$@"
  }
  if [ "$write" = 1 ]; then
    newBudget "$@" >"$budget.new"
    mv "$budget.new" "$budget"
    echo "$label: wrote $budget:"
    cat "$budget"
    exit 0
  fi
  echo "$label: the lines of these counts, for $budget (or run with --write):"
  newBudget "$@" | grep -v '^#'
  exit "$over"
}
