#!/usr/bin/env bash
# Every name of the names file (one a line, # starts a comment) is a
# function that one of the given archives or programs defines in its text:
# an inline function alone is none, since another program cannot link it.
# Arguments: the names file, then the archives and programs.
set -euo pipefail
NAMES=$1
shift

defined=$(nm -C --defined-only "$@" | awk '$2 == "T" { $1 = ""; $2 = ""; print }' |
  sed -E 's/^ +//; s/\(anonymous namespace\):://g; s/\(.*//; s/<.*//; s/.*:://' | sort -u)
wanted=$(sed 's/#.*//; s/[[:space:]]//g; /^$/d' "$NAMES" | sort -u)
missing=$(comm -23 <(echo "$wanted") <(echo "$defined"))
if [ -n "$missing" ]; then
  echo "named in $(basename "$NAMES") but defined by none of the programs and archives:"
  echo "$missing"
  exit 1
fi
echo "$(echo "$wanted" | wc -l) interface functions defined"
