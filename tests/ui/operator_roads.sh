#!/usr/bin/env bash
# The lean part of the operator's roads (scripts/operator-roads.py): the built program under
# Xvfb with openbox at 1024x768, a new tab's curve drawn without input, a few measurements whose
# labels are clear of other strokes and keep their pixels at a tab switch and at one more
# measurement far away, a unit change drawn on the axes, labels and tree, mm -> µm -> mm
# showing the same view, and a wheel step in and out giving the view back. The script's children (display, window manager, program) end with it,
# also when the test's time-out ends this shell; a failed run's pictures are kept in the build
# folder (Testing/operator-roads-failed). Exit 77 (skipped) without Xvfb, openbox or xdotool
# outside CI.
set -u
exec python3 "$ZN_SOURCE_DIR/scripts/operator-roads.py" --lean --deadline 540 --build "$ZN_BINARY_DIR" \
  --out "$PWD/operator-roads" --keep-failed "$ZN_BINARY_DIR/Testing/operator-roads-failed"
