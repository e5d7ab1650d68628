#!/usr/bin/env bash
# Generates one expression parser: byacc with its symbol prefix, then lets
# the parser take a state's most common reduction on an unexpected token
# before reporting the error, as classic yacc tables do, so that a whole
# expression is reduced (and handed over) before trailing text fails.
set -euo pipefail
byacc=$1 prefix=$2 name=$3 grammar=$4 out=$5
# The grammars declare their conflicts with %expect; byacc fails on others.
rc=0
msgs=$("$byacc" -p "$prefix" -b "$name" -o "$out.tmp" "$grammar" 2>&1) || rc=$?
printf '%s\n' "$msgs" | grep -v 'byacc: [0-9]* shift/reduce conflicts\.$' | grep . >&2 || true
[ "$rc" = 0 ] || exit "$rc"
hook='    if (yyerrflag != 0) goto yyinrecovery;'
[ "$(grep -cxF "$hook" "$out.tmp")" = 1 ] || { echo "byacc-gen: unexpected skeleton" >&2; exit 1; }
sed -i "s/^    if (yyerrflag != 0) goto yyinrecovery;\$/    if (yyerrflag == 0 \&\& (yyn = yyDefaultReduction(yystate)) != 0) goto yyreduce;\n&/" "$out.tmp"
mv "$out.tmp" "$out"
