#!/bin/bash
# Installs the packages, builds into ./build-asan with AddressSanitizer, UndefinedBehavior
# Sanitizer and LeakSanitizer, and runs every test there (offscreen, isolated settings and data).
# A report fails its test.
#
#   scripts/test-sanitizers.sh [ctest arguments ...]   JOBS=n sets the build's -j (default: cores),
#                                                       TEST_JOBS=n ctest's -j (default: 3)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="$(mktemp -d)"
export XDG_CONFIG_HOME="$(mktemp -d)"
export TOLVA_DATA_DIR="$(mktemp -d)"
chmod 700 "$XDG_RUNTIME_DIR"
flags="-fsanitize=address,undefined"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS="$flags -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_SHARED_LINKER_FLAGS="$flags" >/dev/null
cmake --build build-asan -j"${JOBS:-$(nproc)}"
# Each tool is told to fail the process on a report (UBSan alone would only print it).
export ASAN_OPTIONS="detect_leaks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
ctest --test-dir build-asan --output-on-failure -j"${TEST_JOBS:-3}" --timeout 1200 "$@"
