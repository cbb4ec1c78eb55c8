#!/usr/bin/env bash
# Installs every dependency, builds the application and starts it from the run folder
# run/, which holds reports/ (settings.ini, logs/, reports/ and the automatic trace copies in
# Профили/ are all kept in the current directory).
# Usage: bash scripts/run.sh [--no-build] [application arguments...]
#   --no-build      skip the install and build steps (the build in $ZN_BUILD_DIR, default build/,
#                   must be current) and only start the program
#   ZN_BUILD_DIR    the build folder (default build/)
#   ZN_RUN_DIR      the run folder (default run/)
# The program needs a display (an X server); without one, install and build first (this command
# does, then says there is no display), and start it under a virtual display:
#   xvfb-run -a bash scripts/run.sh --no-build
# It ends when its window is closed, on Ctrl+C in the terminal, or on an INT or TERM sent to this
# script: the program ends first (its log complete), and only then does a virtual display started
# around this script go, so the script exits with the program's status.
# The report templates live in reports/ of the sources; the program reads its own copies in
# run/reports/. Each start copies a template there that is missing, and a newer one over a copy
# still as last copied; a copy changed in run/reports/ is kept (and named on the terminal).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZN_BUILD_DIR:-$root/build}
rundir=${ZN_RUN_DIR:-$root/run}

if [ "${1:-}" = "--no-build" ]; then
  shift
else
  bash "$root/scripts/install-deps.sh"
  # The application alone: no tests, no benchmarks.
  ZN_BUILD_DIR=$build ZN_TARGET=zondaris bash "$root/scripts/build.sh"
fi

# The build writes where it put the program.
pathfile=$build/zondaris.path
if [ ! -f "$pathfile" ]; then
  echo "run: $pathfile missing: build the application first (bash scripts/run.sh)" >&2
  exit 1
fi
app=$(head -n 1 "$pathfile")
if [ ! -x "$app" ]; then
  echo "run: the program $app is not built: build the application first (bash scripts/run.sh)" >&2
  exit 1
fi

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run: no display (DISPLAY is not set). On a machine without an X server start the program" >&2
  echo "run: under a virtual display: xvfb-run -a bash scripts/run.sh --no-build" >&2
  exit 1
fi

# Qt needs a UTF-8 locale for the Russian file and folder names; C.UTF-8 is always there.
if ! locale charmap 2>/dev/null | grep -qi 'utf-\?8'; then
  export LC_ALL=C.UTF-8
fi

bash "$root/scripts/copy-reports.sh" "$root/reports" "$rundir/reports"
cd "$rundir"

# Ctrl+C reaches every process of the terminal's foreground group, a virtual X server started
# by xvfb-run among them: it would close at once and break the program's connection before the
# program has ended (exit 1, the log's last line missing). On a terminal the program runs in a
# process group of its own that holds the terminal, so Ctrl+C reaches it alone, and this process
# (foreground.py in its place) passes an INT or TERM sent to it on to the program; the program
# ends normally, and the script ends with its status.
set +e
if [ -t 0 ] && command -v python3 >/dev/null 2>&1; then
  exec python3 "$root/scripts/foreground.py" "$app" "$@"
fi
# Without python3 the shell's job control gives the program the terminal, but a TERM sent to
# the script then ends the script alone.
if [ -t 0 ] && { set -m; } 2>/dev/null && [[ $- == *m* ]]; then
  "$app" "$@"
  exit $?
fi
# No terminal: an INT or TERM sent to this script is passed on to the program, which is waited
# for.
"$app" "$@" &
pid=$!
trap 'kill -TERM "$pid" 2>/dev/null' INT TERM
while :; do
  wait "$pid"
  status=$?
  kill -0 "$pid" 2>/dev/null || exit "$status"
done
