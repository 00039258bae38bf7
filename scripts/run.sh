#!/bin/bash
# Installs the packages, builds, puts the programs (and, when none is there, the initial
# database) into the data folder and starts the program through the launcher.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh
DATA_DIR="${TOLVA_DATA_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/TOLVACS2}"
mkdir -p "$DATA_DIR"
install -m 0755 build/bin/PATRONA2 "$DATA_DIR/PATRONA2"
install -m 0755 build/bin/libringscout.so "$DATA_DIR/libringscout.so"
# Copies the initial database only when none is there and generates this installation's
# administrator password.
./build/bin/tolva-makedb --install "$DATA_DIR"
# Until the launcher is built, the main program is started directly with the launcher's start
# token (one definition, app/common/StartToken.h).
START_TOKEN="$(sed -n 's/.*kStartToken\[\] = "\(.*\)";.*/\1/p' app/common/StartToken.h)"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "no desktop found: starting under xvfb-run"
  exec xvfb-run -a "$DATA_DIR/PATRONA2" "$START_TOKEN"
fi
exec "$DATA_DIR/PATRONA2" "$START_TOKEN"
