#!/usr/bin/env bash
# Configures and builds the project into build/ (or $ZN_BUILD_DIR).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZN_BUILD_DIR:-$root/build}
jobs=${ZN_JOBS:-$(nproc)}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$build" -j "$jobs"
