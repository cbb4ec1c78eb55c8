#!/usr/bin/env bash
# A test keeps its settings in its own scratch folder: the file dialog's history (Qt's
# QtProject.conf) must not reach the user's home. Runs a test that opens a file dialog through
# tests/run_in_scratch.sh with HOME an empty folder, which must stay empty.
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
