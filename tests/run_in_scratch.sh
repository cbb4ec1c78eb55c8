#!/usr/bin/env bash
# Runs one test executable in a fresh scratch directory that is removed afterwards.
set -u
scratch=$(mktemp -d "${TMPDIR:-/tmp}/zn-test.XXXXXX")
cd "$scratch" || exit 1
"$@"
rc=$?
cd / && rm -rf "$scratch"
exit $rc
