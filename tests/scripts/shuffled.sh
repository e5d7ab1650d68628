#!/usr/bin/env bash
# Runs a test binary whole, or one shard of it, as one process, in the shuffled order that the
# commit under test fixes: the seed comes from the source tree's HEAD when
# the test runs, so that one commit gives one order in CI and on every
# developer's machine. TARVO_SHUFFLE_SEED (1-99999) overrides it; a tree
# that is no git checkout takes a fixed seed. A failure says how to repeat
# the order.
# A shard of the binary (GTEST_TOTAL_SHARDS, GTEST_SHARD_INDEX) is named in
# what it prints.
# Arguments: source tree, test binary, further arguments for the binary.
set -uo pipefail
SRC=$1 BIN=$2
shift 2

MAX_SEED=99999     # the largest seed the test framework takes
UNVERSIONED_SEED=1

if [ -n "${TARVO_SHUFFLE_SEED:-}" ]; then
  if ! [[ $TARVO_SHUFFLE_SEED =~ ^[0-9]+$ ]] || [ "$TARVO_SHUFFLE_SEED" -lt 1 ] ||
     [ "$TARVO_SHUFFLE_SEED" -gt $MAX_SEED ]; then
    echo "TARVO_SHUFFLE_SEED must be a number from 1 to $MAX_SEED, not '$TARVO_SHUFFLE_SEED'" >&2
    exit 2
  fi
  seed=$((10#$TARVO_SHUFFLE_SEED))
  origin="TARVO_SHUFFLE_SEED"
elif top=$(git -C "$SRC" rev-parse --show-toplevel 2>/dev/null) &&
     [ "$(cd "$top" && pwd -P)" = "$(cd "$SRC" && pwd -P)" ] &&
     head=$(git -C "$SRC" rev-parse HEAD 2>/dev/null); then
  seed=$((16#${head:0:8} % MAX_SEED + 1))
  origin="commit $head"
else
  seed=$UNVERSIONED_SEED
  origin="no git checkout"
fi

shard=""
if [ -n "${GTEST_TOTAL_SHARDS:-}" ]; then
  shard="GTEST_TOTAL_SHARDS=$GTEST_TOTAL_SHARDS GTEST_SHARD_INDEX=${GTEST_SHARD_INDEX:-0} "
fi
echo "shuffle seed $seed ($origin)${shard:+, shard ${shard% }}"
"$BIN" --gtest_shuffle --gtest_random_seed="$seed" "$@"
rc=$?
if [ $rc -ne 0 ]; then
  echo "$(basename "$BIN") failed in the order of seed $seed; repeat it with"
  echo "  $shard$BIN --gtest_shuffle --gtest_random_seed=$seed"
  echo "or, through ctest, with TARVO_SHUFFLE_SEED=$seed in the environment."
fi
exit $rc
