#!/usr/bin/env bash
# Installs every dependency, builds the project and runs the whole test suite.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
build=${ZN_BUILD_DIR:-$root/build}
ctest --test-dir "$build" --output-on-failure -j "${ZN_JOBS:-$(nproc)}"
