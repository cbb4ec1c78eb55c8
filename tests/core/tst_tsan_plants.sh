#!/usr/bin/env bash
# Shows that the ThreadSanitizer lane can fail on the project's own code: each race planted by
# tsan_plants (a pool task's lambda, a lambda capture's destructor, a capture destroyed after a
# call on another thread, a column freed by Qt) must end the program with TSan's exit code and a
# report naming the planted file and line, under the lane's own options (TSAN_OPTIONS,
# tests/tsan-qt.supp); the same hand-offs announced must run clean. Each plant runs three times,
# as a race the lane misses now and then is a missed race.
set -uo pipefail
plants=${ZN_TSAN_PLANTS:?ZN_TSAN_PLANTS is the planted program}
failures=0
for plant in task capture call column; do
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
  [ "$failures" -eq 0 ] && echo "PASS: $plant"
done
exit $((failures > 0))
