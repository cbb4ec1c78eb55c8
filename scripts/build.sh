#!/usr/bin/env bash
# Configures and builds the project into build/ (or $ZN_BUILD_DIR), benchmarks included. Extra
# arguments go to CMake and come last, so they win (-DZN_BUILD_BENCH=OFF leaves the benchmarks
# out); ZN_TARGET=<target> builds that target alone (default: everything).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZN_BUILD_DIR:-$root/build}
jobs=${ZN_JOBS:-$(nproc)}
# The benchmark switch is passed every time: a cached OFF from an earlier test build would
# otherwise keep the benchmarks out of a plain build.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZN_BUILD_BENCH=ON "$@"
if [ -n "${ZN_TARGET:-}" ]; then
  cmake --build "$build" -j "$jobs" --target "$ZN_TARGET"
else
  cmake --build "$build" -j "$jobs"
fi
