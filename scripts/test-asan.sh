#!/usr/bin/env bash
# The AddressSanitizer lane: installs every dependency, builds the whole project with
# AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer into build-asan/ (or
# $ZN_BUILD_DIR; a long build, not part of scripts/test.sh) and runs the whole suite there, the
# end-to-end run of the real executable included. ZN_JOBS sets the build's and the tests'
# parallelism (default: the number of cores for the build, 2 for the tests); arguments go to CMake
# (-DCMAKE_CXX_COMPILER_LAUNCHER=ccache).
# It sets what it needs itself, so it also runs from an empty environment (env -i).
set -euo pipefail
export PATH=${PATH:-/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin}
export HOME=${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
build=${ZN_BUILD_DIR:-$root/build-asan}
ZN_BUILD_DIR=$build bash "$root/scripts/build.sh" -DZN_SANITIZE=address -DZN_BUILD_BENCH=OFF "$@"
ctest --test-dir "$build" --output-on-failure -j "${ZN_JOBS:-2}"
