#!/usr/bin/env bash
# Installs every dependency, checks the layers of README.md (scripts/check-layers.sh) and the
# formatting of the C++ files (scripts/check-format.sh), builds the
# threaded tests with ThreadSanitizer and runs them (ZN_TSAN=0 skips that step), then builds the
# project with warnings as errors and runs the whole test suite.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${ZN_JOBS:-$(nproc)}
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/check-layers.sh"
bash "$root/scripts/check-format.sh"

if [ "${ZN_TSAN:-1}" != "0" ]; then
  tsan=$root/build-tsan
  ZN_BUILD_DIR=$tsan ZN_TARGET=zn_thread_tests bash "$root/scripts/build.sh" \
    -DZN_SANITIZE=thread -DZN_BUILD_BENCH=OFF
  ctest --test-dir "$tsan" -L threads --output-on-failure
fi

# The test build has no benchmarks (scripts/build.sh alone builds them); a warning fails it.
bash "$root/scripts/build.sh" -DZN_BUILD_BENCH=OFF -DZN_WERROR=ON
build=${ZN_BUILD_DIR:-$root/build}
ctest --test-dir "$build" --output-on-failure -j "$jobs"
