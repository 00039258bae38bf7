#!/bin/bash
# Compiles the Release configuration (-O3) into ./build-release with warnings as errors, as CI
# does after the tests: some warnings come only from the optimiser's analysis. Compile only:
# the tests run on the build of scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVA_WERROR=ON >/dev/null
cmake --build build-release -j"$(nproc)"
