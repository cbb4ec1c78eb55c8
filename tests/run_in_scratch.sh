#!/usr/bin/env bash
# Runs one test executable in a fresh scratch directory that is removed afterwards. The user's
# settings folder ($XDG_CONFIG_HOME, where Qt keeps QtProject.conf with the file dialog's
# history) is one inside the scratch directory, so a test never writes into the user's home.
#
# The test's time grows with the machine's slowness, never its verdict: ZN_TEST_TIME_SCALE (set
# here unless given) is the sanitizer's factor (ZN_TEST_SANITIZER_SCALE, cmake/ZnTesting.cmake)
# times 1 + the 1-minute load per core this process may use, the load part at most
# ZN_TEST_LOAD_SCALE_MAX. The waits inside the test take their limits from it
# (tests/support/testtime.h), and the test may run ZN_TEST_TIMEOUT seconds (its limit on a quiet
# machine) times it. A test that runs out of that time is ended with every process it started
# (an Xvfb, the real program; they share its process group), and so is anything it left running
# when it ends on its own; the scratch directory goes in every case, also when CTest or an
# operator stops this script.
set -u
scratch=$(mktemp -d "${TMPDIR:-/tmp}/zn-test.XXXXXX")
cd "$scratch" || exit 1
export XDG_CONFIG_HOME=$scratch/.config

if [ -z "${ZN_TEST_TIME_SCALE:-}" ]; then
  ZN_TEST_TIME_SCALE=$(awk -v load="$(cut -d' ' -f1 /proc/loadavg)" -v cores="$(nproc)" \
    -v san="${ZN_TEST_SANITIZER_SCALE:-1}" -v most="${ZN_TEST_LOAD_SCALE_MAX:-4}" \
    'BEGIN { l = 1 + load / cores; if (l > most) l = most; printf "%.2f", san * l }')
fi
export ZN_TEST_TIME_SCALE
limit=
if [ -n "${ZN_TEST_TIMEOUT:-}" ]; then
  limit=$(awk -v t="$ZN_TEST_TIMEOUT" -v s="$ZN_TEST_TIME_SCALE" 'BEGIN { printf "%d", t * s + 0.5 }')
  # QtTest's own watchdog names the test function that hangs; it fires a little before this
  # script's limit.
  export QTEST_FUNCTION_TIMEOUT=${QTEST_FUNCTION_TIMEOUT:-$(((limit > 20 ? limit - 10 : limit) * 1000))}
fi

# timeout(1) runs the test in a process group of its own (pid = group id) and, on expiry, sends
# TERM to the whole group, KILL 10 seconds later.
pid=
finish() {
  local rc=$1
  [ -n "$pid" ] && kill -KILL -- "-$pid" 2>/dev/null
  cd / && rm -rf "$scratch"
  exit "$rc"
}
trap 'finish 143' TERM
trap 'finish 130' INT
trap 'finish 129' HUP
if [ -n "$limit" ]; then
  timeout -k 10 "$limit" "$@" &
else
  "$@" &
fi
pid=$!
wait "$pid"
rc=$?
if [ -n "$limit" ] && { [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; }; then
  echo "run_in_scratch: $(basename "$1") ran out of its time, ${limit} s" \
    "(${ZN_TEST_TIMEOUT} s × ${ZN_TEST_TIME_SCALE}, the machine's slowness); ended with every" \
    "process it started, and its scratch folder removed" >&2
fi
finish "$rc"
