#!/bin/bash
# Runs the random walk of calls, dialogs, drags, keys, typing, aimed clicks and minimised windows
# (customer_ctiwalk) over many seeds on both screen sizes, the user's 1366x768 and the tests'
# 1024x768, one walk per process with an X server of its own, and prints one line: seeds, steps, and for each rule the steps after which
# it was broken, with the walks (screen:seed) where it was.
#
#   scripts/cti-walk.sh [SEEDS] [STEPS] [build folder]     e.g. scripts/cti-walk.sh 50 100
#
# FIRST=n: the first seed (default 1); JOBS=n: walks at once (default 1); TOLVA_WALK_NEW_ACTS=1:
# the acts that meet the program's key gate too, and their rule (R13). Each walk's log is
# <build>/cti-walk/<size>-seed<n>.log; a broken rule there names its step and how to replay it.
set -euo pipefail
cd "$(dirname "$0")/.."
seeds="${1:-50}"
steps="${2:-100}"
build="${3:-build}"
first="${FIRST:-1}"
jobs="${JOBS:-1}"
exe="$build/app/customer/customer_ctiwalk"
if [ ! -x "$exe" ]; then
  echo "no $exe: build it first (scripts/build.sh customer_ctiwalk ringscout)" >&2
  exit 2
fi
logs="$build/cti-walk"
rm -rf "$logs"
mkdir -p "$logs"
export TOLVA_BINARY_DIR="$PWD/$build" TOLVA_SOURCE_DIR="$PWD" TOLVA_WALK_STEPS="$steps" TOLVA_WALK_KEEP_GOING=1
# A walk is one test row: Qt Test's own bound (5 minutes) is too short for a long one.
export QTEST_FUNCTION_TIMEOUT=$(((steps * 90 + 120) * 1000))
export exe logs
# Seed by seed on both screens, so that a run cut short has walked both.
for seed in $(seq "$first" $((first + seeds - 1))); do
  printf '%s %s\n' 1366x768 "$seed" 1024x768 "$seed"
done | xargs -P "$jobs" -L 1 bash -c \
  'TOLVA_XSERVER_SCREEN=$0 TOLVA_WALK_SEEDS=$1 "$exe" >"$logs/$0-seed$1.log" 2>&1 || true'
cat "$logs"/*.log | awk -v walks=$((seeds * 2)) -v seeds="$seeds" '
  /walk summary:/ {
    for (i = 1; i <= NF; ++i) {
      if ($i == "seed") seed = $(i + 1)
      if ($i == "screen") screen = $(i + 1)
      if ($i == "steps") done_steps += $(i + 1)
      if ($i ~ /^R[0-9]+=/) {
        split($i, kv, "=")
        count[kv[1]] += kv[2]
        if (kv[2] > 0) where[kv[1]] = where[kv[1]] " " screen ":" seed
      }
    }
    ++finished
  }
  END {
    line = sprintf("cti-walk: %d walks (%d seeds x 2 screens), %d finished, %d steps; steps breaking",
      walks, seeds, finished, done_steps)
    for (r = 1; r <= 13; ++r) {
      k = "R" r
      line = line sprintf(" %s %d%s", k, count[k] + 0, count[k] > 0 ? " (" substr(where[k], 2) ")" : "")
      line = line (r < 13 ? "," : "")
    }
    print line
  }'
