#!/usr/bin/env bash
# Configures and builds the project into build/ (or $ZN_BUILD_DIR). Extra arguments go to CMake;
# ZN_TARGET=<target> builds that target alone (default: everything).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZN_BUILD_DIR:-$root/build}
jobs=${ZN_JOBS:-$(nproc)}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
if [ -n "${ZN_TARGET:-}" ]; then
  cmake --build "$build" -j "$jobs" --target "$ZN_TARGET"
else
  cmake --build "$build" -j "$jobs"
fi
