#!/usr/bin/env bash
# Shows that the ThreadSanitizer lane can fail on the project's own code: each race planted by
# tsan_plants (a pool task's lambda, a lambda capture's destructor, a capture destroyed after a
# call on another thread, a column freed by Qt) must end the program with TSan's exit code and a
# report naming the planted file and line, under the lane's own options (TSAN_OPTIONS,
# tests/tsan-qt.supp); the same hand-offs announced must run clean. Each plant runs three times,
# as a race the lane misses now and then is a missed race. Each is judged once more as the
# marked tests' second run judges them (tests/tsan_judge.py, Qt's own accesses seen too): also
# the races of ours that lie inside Qt's code (two threads of ours using one QString, a block
# Qt frees read by Qt's copy for us). The judge is then given reports of the shapes no plant
# makes at will (tsan-reports/): an event filter's 2-byte read that is no event's type, or in a
# block of ours, or after a free; a frame of ours without line information; a lost stack. Each
# must fail, and Qt's own queue and a posted event's type read must pass.
set -uo pipefail
plants=${ZN_TSAN_PLANTS:?ZN_TSAN_PLANTS is the planted program}
judge=${ZN_SOURCE_DIR:?ZN_SOURCE_DIR is the source root}/tests/tsan_judge.py
failures=0
for plant in task capture call column string freed; do
  for run in 1 2 3; do
    "$plants" "$plant" >out 2>&1
    rc=$?
    if [ "$rc" -ne 66 ]; then
      echo "FAIL: $plant (run $run): exit $rc, expected 66 (a report)"
      cat out
      failures=$((failures + 1))
    elif ! grep -Eq 'tsanplants\.cpp:[0-9]+' out; then
      echo "FAIL: $plant (run $run): the report names no file and line of the planted program"
      cat out
      failures=$((failures + 1))
    fi
    "$plants" "$plant" announced >out 2>&1
    rc=$?
    if [ "$rc" -ne 0 ]; then
      echo "FAIL: $plant announced (run $run): exit $rc, expected a clean run"
      cat out
      failures=$((failures + 1))
    fi
  done
  # Without the mark's option, as the marked tests run once more: the judge must fail the plant
  # and name its line, and let the announced hand-off pass.
  python3 "$judge" "$plants" "$plant" >out 2>&1
  rc=$?
  if [ "$rc" -ne 66 ] || ! grep -Eq '^tsan-judge: FAIL: .*tsanplants\.cpp:[0-9]+' out; then
    echo "FAIL: $plant judged: exit $rc, expected 66 and a FAIL naming tsanplants.cpp and a line"
    cat out
    failures=$((failures + 1))
  fi
  python3 "$judge" "$plants" "$plant" announced >out 2>&1
  rc=$?
  if [ "$rc" -ne 0 ]; then
    echo "FAIL: $plant announced, judged: exit $rc, expected a clean judgement"
    cat out
    failures=$((failures + 1))
  fi
  [ "$failures" -eq 0 ] && echo "PASS: $plant"
done

# Reports fed to the judge, their paths made this checkout's.
reports=$(dirname "${BASH_SOURCE[0]}")/tsan-reports
for report in event-other-field event-block-of-ours event-freed no-line lost-stack \
  event-type-read qt-queue; do
  sed "s#@SRC@#$ZN_SOURCE_DIR#g; s#@BIN@#${ZN_BINARY_DIR:-$ZN_SOURCE_DIR/build}#g" \
    "$reports/$report.txt" >"$report.txt"
  python3 "$judge" --judge "$report.txt" >out 2>&1
  rc=$?
  case $report in
    event-type-read | qt-queue) want=0 ;;
    *) want=66 ;;
  esac
  if [ "$rc" -ne "$want" ]; then
    echo "FAIL: the report $report judged: exit $rc, expected $want"
    cat out
    failures=$((failures + 1))
  else
    echo "PASS: the report $report judged ($rc)"
  fi
done

# No event class of ours (tests/tsan-qt.supp says why): a class deriving from QEvent.
src=${ZN_SOURCE_DIR:?ZN_SOURCE_DIR is the source root}
events=$(cd "$src" && grep -rnE --include='*.h' --include='*.cpp' \
  '(class|struct)[[:space:]]+[A-Za-z_][A-Za-z_0-9]*[^;{(]*:[^;{(]*\bQEvent\b' app tests || true)
if [ -n "$events" ]; then
  echo "FAIL: event classes of the project's own, which may be posted to another thread:"
  echo "$events"
  failures=$((failures + 1))
else
  echo "PASS: no event class of the project's own"
fi
exit $((failures > 0))
