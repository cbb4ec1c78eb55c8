#!/usr/bin/env bash
# Guards against the format check passing a C++ file that differs from .clang-format, or failing
# without naming it. Runs scripts/check-format.sh on a small tree of its own (the current directory).
set -uo pipefail
src=${ZN_SOURCE_DIR:?ZN_SOURCE_DIR is the source root}
mkdir -p tree/scripts tree/app/core tree/tests tree/bench
cp "$src/.clang-format" tree/
cp "$src/scripts/check-format.sh" tree/scripts/
printf 'int twice(int x)\n{\n    return 2 * x;\n}\n' > tree/app/core/good.cpp
printf 'int  thrice( int x ) { return 3*x; }\n' > tree/tests/bad.cpp
(cd tree && clang-format -i --style=file app/core/good.cpp)
failures=0

out=$(cd tree && bash scripts/check-format.sh 2>&1); rc=$?
if [ "$rc" -ne 1 ] || ! grep -qx 'tests/bad.cpp' <<<"$out" || grep -q 'good.cpp' <<<"$out"; then
  echo "FAIL: an unformatted file: exit $rc (expected 1), it alone listed:"; echo "$out"
  failures=$((failures + 1))
else
  echo "PASS: an unformatted file"
fi

(cd tree && clang-format -i --style=file tests/bad.cpp)
out=$(cd tree && bash scripts/check-format.sh 2>&1); rc=$?
if [ "$rc" -ne 0 ]; then
  echo "FAIL: every file formatted: exit $rc (expected 0):"; echo "$out"
  failures=$((failures + 1))
else
  echo "PASS: every file formatted"
fi
exit $((failures > 0))
