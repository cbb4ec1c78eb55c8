#!/usr/bin/env bash
# Screenshots of the application without an instrument, under a virtual X server:
#   main-window.png      the main window as it starts
#   profile-trace.png    the profile window with a trace opened through "Файл" → "Открыть трассу"
#                        (a generated contour trace, or the trace file ZN_TRACE names)
#   contour-tab.png      a measurement tab ("В ИЗМЕРЕНИЯ") with a distance and a radius measurement
#   settings-dialog.png  "Настройки" → "Параметры"
# Usage: scripts/screenshots.sh [build-dir] [out-dir]   (defaults: build, screenshots)
# ZN_SCREEN=WIDTHxHEIGHT sets the virtual screen (default 1280x800; 1024x768 shows the smallest
# screen the window must fit).
# Needs Xvfb, xdotool and python3 (scripts/install-deps.sh installs them).
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$(cd "${1:-$ROOT/build}" && pwd)"
OUT="$(mkdir -p "${2:-$ROOT/screenshots}" && cd "${2:-$ROOT/screenshots}" && pwd)"
# The build writes where it put the program.
[ -f "$BUILD/zondaris.path" ] || { echo "screenshots: $BUILD/zondaris.path missing: build first" >&2; exit 1; }
APP="$(head -n 1 "$BUILD/zondaris.path")"
[ -x "$APP" ] || { echo "screenshots: $APP not built" >&2; exit 1; }
for tool in Xvfb xdotool python3; do
  command -v "$tool" >/dev/null || { echo "screenshots: $tool missing" >&2; exit 1; }
done

WORK="$(mktemp -d)"
FB="$WORK/fb"
RUN="$WORK/run"
mkdir -p "$FB" "$RUN"
# Qt's user settings (the file dialog's history) stay in the work folder: the pictures do not
# depend on the user's, and the user's home is not written.
export XDG_CONFIG_HOME="$WORK/.config"
cp -r "$ROOT/reports" "$RUN/"
TRACE="$RUN/contour.txt"
if [ -n "${ZN_TRACE:-}" ]; then
  TRACE="$RUN/$(basename "$ZN_TRACE")"
  cp "$ZN_TRACE" "$TRACE"
else
# A contour trace: a step with a circular arc, 0.01 mm between points.
python3 - "$TRACE" <<'PY'
import math, sys
rows = []
for i in range(1500):
    x = i * 10.0
    if x < 4000:
        y = 0.0
    elif x < 6000:
        y = 1000.0 * (x - 4000) / 2000
    elif x < 10000:
        y = 1000.0 + math.sqrt(max(0.0, 2000.0**2 - (x - 8000) ** 2)) - 0.0
    else:
        y = 1000.0
    rows.append(f"{x:.3f}\t{y:.3f}\t0.000\t")
open(sys.argv[1], "w").write("trace_type:CONTOUR\npoint_count:%d\n" % len(rows) + "\n".join(rows) + "\n")
PY
fi

# -displayfd: the server picks a free display and writes its number.
Xvfb -displayfd 3 -screen 0 "${ZN_SCREEN:-1280x800}x24" -fbdir "$FB" -nolisten tcp \
  3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
APP_PID=""
cleanup() {
  [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null || true
  kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
for _ in $(seq 200); do [ -s "$WORK/display" ] && [ -f "$FB/Xvfb_screen0" ] && break; sleep 0.1; done
[ -s "$WORK/display" ] || { echo "screenshots: Xvfb did not start:" >&2; cat "$WORK/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$WORK/display")"

shot() { sleep "${2:-1.5}"; python3 "$ROOT/scripts/xwd2png.py" "$FB/Xvfb_screen0" "$OUT/$1"; echo "screenshots: $OUT/$1"; }
click() { xdotool mousemove "$1" "$2" click 1; sleep 0.6; }

# Qt needs a UTF-8 locale for the Russian file and folder names; C.UTF-8 is always there.
if ! locale charmap 2>/dev/null | grep -qi 'utf-\?8'; then
  export LC_ALL=C.UTF-8
fi
# --ports=none: no serial port of this machine is searched, so no instrument attached is spoken to.
(cd "$RUN" && ZONDARIS_PORTS=none QT_QPA_PLATFORM=xcb exec "$APP" --ports=none) >"$WORK/app.log" 2>&1 &
APP_PID=$!
# The window is found by the program's process, not by its title: a title is compared in the
# caller's locale, and without a UTF-8 one the Cyrillic name matches nothing.
WIN=""
for _ in $(seq 120); do
  WIN=$(xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null | head -1 || true)
  [ -n "$WIN" ] && break
  kill -0 "$APP_PID" 2>/dev/null || { echo "screenshots: the program ended:" >&2; cat "$WORK/app.log" >&2; exit 1; }
  sleep 0.5
done
[ -n "$WIN" ] || { echo "screenshots: no window of the program after 60 s" >&2; exit 1; }
# No window manager maximises it: the window is given the whole screen, as maximised.
SCREEN="${ZN_SCREEN:-1280x800}"
sleep 1 # the window must have settled, or its first show undoes the new size
xdotool windowmove "$WIN" 0 0 windowsize "$WIN" "${SCREEN%x*}" "${SCREEN#*x}"
shot main-window.png 2

# Файл → Открыть трассу, the path typed into the dialog, "Открыть". The dialog is the program's
# other visible window (found by the process too).
dialog() { xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null | grep -vx "$WIN" | head -1 || true; }
# Again if a busy machine let the first clicks go before the window was ready.
DLG=""
for _ in 1 2 3; do
  click 28 10
  click 70 36
  for _ in $(seq 40); do DLG=$(dialog); [ -n "$DLG" ] && break; sleep 0.25; done
  [ -n "$DLG" ] && break
  xdotool key Escape
done
[ -n "$DLG" ] || { echo "screenshots: the trace file dialog did not open" >&2; exit 1; }
sleep 1
xdotool type --delay 15 "$TRACE"
# "Открыть" lies at the same place from the dialog's lower right corner on every screen size;
# the first click may only close the completer's list.
eval "$(xdotool getwindowgeometry --shell "$DLG")"
for _ in 1 2; do
  [ -n "$(dialog)" ] || break
  click $((X + WIDTH - 56)) $((Y + HEIGHT - 55))
done
shot profile-trace.png 3

# В ИЗМЕРЕНИЯ: a measurement tab, then a distance and a radius by mouse where the tools allow.
click 412 83
shot contour-tab.png 2

# Настройки → Параметры.
click 96 10
click 130 36
shot settings-dialog.png 2
xdotool key Escape

# The program is closed before the display goes (TERM ends it normally), and must
# end well: a program that outlives its display exits 1 with its log cut short.
kill -TERM "$APP_PID"
for _ in $(seq 120); do kill -0 "$APP_PID" 2>/dev/null || break; sleep 0.5; done
if kill -0 "$APP_PID" 2>/dev/null; then
  echo "screenshots: the program did not end within 60 s of TERM" >&2
  exit 1
fi
status=0
wait "$APP_PID" || status=$?
APP_PID=""
if [ "$status" -ne 0 ]; then
  echo "screenshots: the program exited with status $status:" >&2
  cat "$WORK/app.log" >&2
  exit 1
fi
LOG=$(ls -t "$RUN"/logs/*.txt 2>/dev/null | head -1 || true)
if [ -z "$LOG" ] || ! tail -n 1 "$LOG" | grep -q 'End programm'; then
  echo "screenshots: the program's log does not end with its last line (${LOG:-no log})" >&2
  exit 1
fi
