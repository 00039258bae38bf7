#!/bin/bash
# Installs the packages, builds, puts the programs (and, when none is there, the initial
# database) into the data folder and starts the launcher, which starts the main program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
# Only what the start needs: the two programs, the caller-ID library and the database maker with
# the initial database. The tests and benchmarks are built by scripts/test.sh.
if [ ! -x build/bin/PATRONA2 ]; then
  echo "building the programs (the first time takes a while; see the README)"
fi
bash scripts/build.sh PATRONA2 PATRONAGATE ringscout tolva-makedb shipped-database
DATA_DIR="${TOLVA_DATA_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/TOLVACS2}"
mkdir -p "$DATA_DIR"
install -m 0755 build/bin/PATRONA2 "$DATA_DIR/PATRONA2"
install -m 0755 build/bin/libringscout.so "$DATA_DIR/libringscout.so"
# Copies the initial database only when none is there and generates this installation's
# administrator password.
./build/bin/tolva-makedb --install "$DATA_DIR"
# The user starts the launcher: it checks the update server (when one is configured in
# SETUP/UPDATE_URL) and starts the main program of the data folder with the start token.
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "no desktop found: starting under xvfb-run"
  # The display lives as long as the launcher and the main program it started.
  exec xvfb-run -a sh -c '"$0"; while pidof PATRONA2 >/dev/null; do sleep 1; done' \
    ./build/bin/PATRONAGATE
fi
exec ./build/bin/PATRONAGATE
