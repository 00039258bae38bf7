#!/bin/bash
# Configures (once) and builds into ./build: the given targets, or everything.
#
#   scripts/build.sh [target ...]
#
# The run and test commands share this folder and its flags (warnings are errors, as the tests
# and CI have them), so a test run after the first start compiles only the tests and what
# changed, never the programs again.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVA_WERROR=ON >/dev/null
fi
# A folder configured before the flags were shared gets them now (a one-time rebuild).
cmake -S . -B build -DTOLVA_WERROR=ON >/dev/null
if [ "$#" -gt 0 ]; then
  targets=()
  for t in "$@"; do targets+=(--target "$t"); done
  cmake --build build -j"$(nproc)" "${targets[@]}"
else
  cmake --build build -j"$(nproc)"
fi
