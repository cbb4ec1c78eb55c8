#!/usr/bin/env bash
# Installs every dependency, checks the layers of README.md (scripts/check-layers.sh) and the
# formatting of the C++ files (scripts/check-format.sh), builds the threaded tests with
# ThreadSanitizer (ZN_TSAN=0 skips that lane), then builds the project with warnings as errors
# and runs the whole test suite; the lane's tests run while the project builds, and their output
# follows once they are done. Ends with the time of each phase and, when a lane failed, the
# names of its failed tests. No test is retried: a test fails at its first run.
#   ZN_JOBS       compile jobs (default: the cores this process may use, `nproc`, which counts
#                 those `taskset` allows, not the machine's)
#   ZN_TEST_JOBS  tests run side by side (default: twice that, at most 8; a test mostly waits on
#                 its threads, its instrument or its program, so one core keeps two busy)
# A test's time limits grow with the machine's slowness, never its verdict
# (tests/run_in_scratch.sh: the sanitizer and the load per allowed core at the test's start).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${ZN_JOBS:-$(nproc)}
test_jobs=${ZN_TEST_JOBS:-$((2 * jobs > 8 ? 8 : 2 * jobs))}
build=${ZN_BUILD_DIR:-$root/build}
tsan=$root/build-tsan
times=$(mktemp "${TMPDIR:-/tmp}/zn-test-times.XXXXXX")
started=$(date +%s)

# phase <name> <command...>: runs the command and records its time.
phase() {
  local name=$1 begin status=0
  shift
  begin=$(date +%s)
  "$@" || status=$?
  printf '%s %s\n' "$name" "$(($(date +%s) - begin))" >>"$times"
  return "$status"
}
load() { cut -d' ' -f1 /proc/loadavg; }
# failed_tests <build folder>: the names of the tests that failed in its last ctest run.
failed_tests() {
  local log=$1/Testing/Temporary/LastTestsFailed.log
  [ -s "$log" ] && cut -d: -f2- "$log" | tr '\n' ' '
}
lane_status=0
suite_status=0
summary() {
  local status=$?
  echo "test: time of each phase (seconds; the lane's tests run beside the project's build):"
  while read -r name seconds; do printf 'test:   %-22s %5s\n' "$name" "$seconds"; done <"$times"
  printf 'test:   %-22s %5s  (1-minute load at the start %s, at the end %s; %s cores allowed of %s)\n' \
    total "$(($(date +%s) - started))" "$load_at_start" "$(load)" "$(nproc)" "$(nproc --all)"
  echo "test: no test was retried"
  if [ "$lane_status" -ne 0 ]; then
    echo "test: the ThreadSanitizer lane failed: $(failed_tests "$tsan")(output above, after the build, and in $tsan/lane.log)" >&2
  fi
  if [ "$suite_status" -ne 0 ]; then
    echo "test: the suite failed: $(failed_tests "$build")" >&2
  fi
  rm -f "$times"
  exit "$status"
}
load_at_start=$(load)
trap summary EXIT

phase install bash "$root/scripts/install-deps.sh"
phase check-layers bash "$root/scripts/check-layers.sh"
phase check-format bash "$root/scripts/check-format.sh"

lane=
if [ "${ZN_TSAN:-1}" != "0" ]; then
  # Only the lane's programs and the libraries they link are built (target zn_thread_tests).
  phase tsan-build env ZN_BUILD_DIR="$tsan" ZN_TARGET=zn_thread_tests bash "$root/scripts/build.sh" \
    -DZN_SANITIZE=thread -DZN_BUILD_BENCH=OFF
  lane_log=$tsan/lane.log
  phase tsan-tests ctest --test-dir "$tsan" -L threads -j "$test_jobs" --output-on-failure \
    >"$lane_log" 2>&1 &
  lane=$!
  echo "test: the ThreadSanitizer lane's tests run beside the build; their output: $lane_log"
fi

# The test build has no benchmarks (scripts/build.sh alone builds them); a warning fails it.
build_status=0
phase build env ZN_BUILD_DIR="$build" bash "$root/scripts/build.sh" -DZN_BUILD_BENCH=OFF \
  -DZN_WERROR=ON || build_status=$?
if [ -n "$lane" ]; then
  wait "$lane" || lane_status=$?
  echo "test: the ThreadSanitizer lane ($tsan):"
  cat "$lane_log"
fi
if [ "$build_status" -ne 0 ]; then
  echo "test: the build failed" >&2
  exit 1
fi
# A failed lane does not keep the suite from running: both verdicts are seen at once.
phase tests ctest --test-dir "$build" --output-on-failure -j "$test_jobs" || suite_status=$?
# The failed tests of either lane are named once more at the very end (summary).
if [ "$lane_status" -ne 0 ]; then
  exit 1
fi
exit "$suite_status"
