#!/usr/bin/env bash
# A test keeps its settings in its own scratch folder: the file dialog's history (Qt's
# QtProject.conf) must not reach the user's home. Runs a test that opens a file dialog through
# tests/run_in_scratch.sh with HOME an empty folder, which must stay empty. Then a test that runs
# out of its time: it is ended with what it started, and its scratch folder goes.
set -uo pipefail
src=${ZN_SOURCE_DIR:?ZN_SOURCE_DIR is the source root}
program=${ZN_BINARY_DIR:?ZN_BINARY_DIR is the build folder}/tests/panels/tst_keyboardcontrol
home=$PWD/home
mkdir "$home"
if ! HOME=$home XDG_CONFIG_HOME= QT_QPA_PLATFORM=offscreen ZONDARIS_PORTS=none \
     bash "$src/tests/run_in_scratch.sh" "$program" fileDialogKeepsItsKeys >out 2>&1; then
  echo "FAIL: the file dialog's test failed:"; cat out; exit 1
fi
left=$(cd "$home" && find . -mindepth 1)
if [ -n "$left" ]; then
  echo "FAIL: the test wrote into HOME: $left"; exit 1
fi
echo "PASS: the file dialog's test left HOME empty"

# A test that runs out of its time is ended with what it started (a stand-in for an Xvfb, in
# its process group), and its scratch folder goes; its output says why. The scratch folders are
# made under TMPDIR, here a folder of this test's own.
tmp=$PWD/tmp
mkdir "$tmp"
cat >hangs.sh <<'HANG'
#!/usr/bin/env bash
sleep 1000 &
echo $! > "$1/child.pid"
touch left-here
sleep 1000
HANG
TMPDIR=$tmp ZN_TEST_TIMEOUT=2 ZN_TEST_TIME_SCALE=1 bash "$src/tests/run_in_scratch.sh" bash "$PWD/hangs.sh" "$PWD" >out 2>&1
rc=$?
child=$(cat child.pid 2>/dev/null)
failures=0
if [ "$rc" -eq 0 ] || ! grep -q "ran out of its time, 2 s" out; then
  echo "FAIL: a test out of time must fail and say so (exit $rc):"; cat out; failures=1
fi
# Ended, it may stay a moment as a zombie until it is reaped.
running() { [ -n "$1" ] && [ -n "$(ps -o stat= -p "$1" 2>/dev/null | grep -v Z)" ]; }
for _ in $(seq 50); do running "$child" || break; sleep 0.1; done
if running "$child"; then
  echo "FAIL: the process the test started still runs ($child)"; kill "$child"; failures=1
fi
if [ -n "$(find "$tmp" -mindepth 1)" ]; then
  echo "FAIL: the scratch folder stays: $(find "$tmp" -mindepth 1)"; failures=1
fi
# The time grows with the machine's slowness: the same test, given a scale, has more of it.
TMPDIR=$tmp ZN_TEST_TIMEOUT=2 ZN_TEST_TIME_SCALE=2.5 bash "$src/tests/run_in_scratch.sh" \
  bash -c 'echo "scale $ZN_TEST_TIME_SCALE"; sleep 3' >out 2>&1 ||
  { echo "FAIL: a test within its scaled time (5 s) was ended:"; cat out; failures=1; }
[ "$failures" -eq 0 ] && echo "PASS: a test out of time is ended with its processes and scratch folder"
exit "$failures"
