#!/bin/bash
# Configures (once) and builds everything into ./build.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
# Warnings are errors (the option TOLVA_WERROR) only when TOLVA_WERROR=ON is set, as
# scripts/test.sh does.
cmake -S . -B build -DTOLVA_WERROR="${TOLVA_WERROR:-OFF}" >/dev/null
cmake --build build -j"$(nproc)"
