#!/bin/bash
# Starts PATRONA2 for trying it by hand: its own X server (Xvfb :N, 1366x768) with openbox,
# a temporary data folder with the initial database and temporary settings that map COM1 to a
# simulated caller-ID adapter (tools/cidsim). Lines typed here go to the adapter:
# "call 0312345678", "status", "quit" (ends everything).
#
#   scripts/hand-run.sh [N]     (display number, default 77)
set -euo pipefail
cd "$(dirname "$0")/.."
n="${1:-77}"
bash scripts/build.sh PATRONA2 ringscout tolva-makedb shipped-database tolva-cidsim
work="$(mktemp -d)"
export DISPLAY=":$n" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" TOLVA_DATA_DIR="$work/data"
mkdir -m 700 -p "$XDG_CONFIG_HOME/TOLVA_VINTRA2" "$XDG_RUNTIME_DIR" "$TOLVA_DATA_DIR"
./build/bin/tolva-makedb --install "$TOLVA_DATA_DIR" >/dev/null
password="$(cat "$TOLVA_DATA_DIR/.CORA-CustData.initial")" # the first login removes the file
printf '[RINGSCOUT]\nCOM1=%s\nCOM1_LINES=%s\n' "$work/ttyCID" "$work/ttyCID.lines" \
  >"$XDG_CONFIG_HOME/TOLVA_VINTRA2/TOLVA_VINTRA2.ini"
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; wait; rm -rf "$work"' EXIT
[ ! -e "/tmp/.X11-unix/X$n" ] || { echo "display $DISPLAY is taken: give another number" >&2; exit 1; }
Xvfb "$DISPLAY" -screen 0 1366x768x24 -nolisten tcp & pids+=($!)
until [ -S "/tmp/.X11-unix/X$n" ]; do kill -0 "${pids[0]}"; sleep 0.1; done
# openbox runs its start-up command once it manages windows.
openbox --sm-disable --startup "touch $work/wm-ready" & pids+=($!)
until [ -e "$work/wm-ready" ]; do sleep 0.1; done
token="$(sed -n 's/.*kStartToken\[\] = "\(.*\)";/\1/p' app/common/StartToken.h)"
./build/bin/PATRONA2 "$token" & pids+=($!)
echo "display $DISPLAY; log in with ID 1, password $password"
./build/bin/tolva-cidsim "$work"
