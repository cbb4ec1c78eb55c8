#!/usr/bin/env bash
# The operator's roads through the built program, judged from its screen, at 1024x768 and
# 1600x1000 with a crowded tab (27 measurements), pictures of every step for a human to look at.
# Usage: scripts/operator-roads.sh [build-dir] [out-dir] [--timing] [more options of
# scripts/operator-roads.py]   (defaults: build, operator-roads)
# --timing also times each road (new tab, a measurement, tab switch, unit changes, wheel steps,
# delete, protocol, and a range drag on a 10^6-point trace: each move and the release) by the
# longest _NET_WM_PING gap of the window and the window thread's run and run-queue wait in it,
# with the 1-minute load. Needs Xvfb, openbox, xdotool, xwininfo and
# python3 (scripts/install-deps.sh installs them).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
OUT="${2:-$ROOT/operator-roads}"
shift $(($# < 2 ? $# : 2))
exec python3 "$ROOT/scripts/operator-roads.py" --build "$BUILD" --out "$OUT" "$@"
