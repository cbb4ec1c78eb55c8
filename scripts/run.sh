#!/usr/bin/env bash
# Installs every dependency, builds the application and starts it from the run folder
# run/, which holds reports/ (settings.ini, logs/, reports/ and the automatic trace copies in
# Профили/ are all kept in the current directory).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
# The application alone: no tests, no benchmarks.
ZN_TARGET=zondaris bash "$root/scripts/build.sh"
build=${ZN_BUILD_DIR:-$root/build}
mkdir -p "$root/run/reports"
cp -r "$root/reports/." "$root/run/reports/"
cd "$root/run"
exec "$build/zondaris" "$@"
