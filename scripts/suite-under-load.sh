#!/bin/bash
# Runs the whole test suite N times (default 20) while every core is kept busy by a busy loop
# per core, as on a loaded CI machine, and counts the rounds that failed.
#
#   scripts/suite-under-load.sh [N] [build folder]     JOBS=n sets ctest's -j (default: cores)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds="${1:-20}"
build="${2:-build}"
jobs="${JOBS:-$(nproc)}"
export QT_QPA_PLATFORM=offscreen
loaders=()
stop_load() {
  for p in "${loaders[@]}"; do kill "$p" 2>/dev/null || true; done
}
trap stop_load EXIT
for _ in $(seq "$(nproc)"); do
  (while :; do :; done) &
  loaders+=("$!")
done
failed=0
for i in $(seq "$rounds"); do
  echo "round $i of $rounds (load average $(cut -d' ' -f1 /proc/loadavg))"
  ctest --test-dir "$build" -j"$jobs" --timeout 600 --output-on-failure || failed=$((failed + 1))
done
echo "$failed of $rounds rounds failed"
[ "$failed" -eq 0 ]
