#!/usr/bin/env bash
# Configures and builds the project into build/ (or $ZN_BUILD_DIR), benchmarks included. Extra
# arguments go to CMake and come last, so they win (-DZN_BUILD_BENCH=OFF leaves the benchmarks
# out); ZN_TARGET=<target> builds that target alone (default: everything).
# A new build folder uses Ninja when it is installed (scripts/install-deps.sh brings it): it
# starts the next step as soon as its inputs are there, where Make waits for each target's
# sub-make. A folder configured earlier keeps its generator.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZN_BUILD_DIR:-$root/build}
jobs=${ZN_JOBS:-$(nproc)}
generator=()
if [ ! -f "$build/CMakeCache.txt" ] && command -v ninja >/dev/null 2>&1; then
  generator=(-G Ninja)
fi
# The benchmark switch is passed every time: a cached OFF from an earlier test build would
# otherwise keep the benchmarks out of a plain build.
cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZN_BUILD_BENCH=ON "$@"
if [ -n "${ZN_TARGET:-}" ]; then
  cmake --build "$build" -j "$jobs" --target "$ZN_TARGET"
else
  cmake --build "$build" -j "$jobs"
fi
