#!/usr/bin/env bash
# Runs one test executable in a fresh scratch directory that is removed afterwards. The user's
# settings folder ($XDG_CONFIG_HOME, where Qt keeps QtProject.conf with the file dialog's
# history) is one inside the scratch directory, so a test never writes into the user's home.
set -u
scratch=$(mktemp -d "${TMPDIR:-/tmp}/zn-test.XXXXXX")
cd "$scratch" || exit 1
export XDG_CONFIG_HOME=$scratch/.config
"$@"
rc=$?
cd / && rm -rf "$scratch"
exit $rc
