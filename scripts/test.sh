#!/bin/bash
# Installs the packages, builds and runs every test (offscreen, isolated settings and data).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="$(mktemp -d)"
export XDG_CONFIG_HOME="$(mktemp -d)"
export TOLVA_DATA_DIR="$(mktemp -d)"
chmod 700 "$XDG_RUNTIME_DIR"
bash scripts/build.sh
ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 600
