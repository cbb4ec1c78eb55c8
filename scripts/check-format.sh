#!/usr/bin/env bash
# Fails, listing them, when C++ files of app/, tests/ and bench/ differ from what clang-format
# (the distribution's, which scripts/install-deps.sh installs) makes of them with the repository's
# .clang-format. Run from the repository root without arguments; nothing is changed.
# `clang-format -i <file>` formats a listed file.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
if ! command -v clang-format >/dev/null 2>&1; then
  echo "check-format: clang-format is not installed (bash scripts/install-deps.sh)" >&2
  exit 2
fi
# Tracked files when this is a git checkout, else every C++ file of the three folders.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  list() { git ls-files -z -- 'app/*.h' 'app/*.cpp' 'tests/*.h' 'tests/*.cpp' 'bench/*.h' 'bench/*.cpp'; }
else
  list() { find app tests bench \( -name '*.h' -o -name '*.cpp' \) -print0; }
fi
differ=$(list | xargs -0 -r -n 16 -P "$(nproc)" sh -c '
  for f; do
    if [ -f "$f" ] && ! clang-format --style=file "$f" | cmp -s - "$f"; then echo "$f"; fi
  done' sh | sort)
if [ -n "$differ" ]; then
  echo "check-format: these files differ from .clang-format (clang-format -i <file> formats one):" >&2
  echo "$differ" >&2
  echo "check-format: $(echo "$differ" | wc -l) file(s) to format" >&2
  exit 1
fi
echo "check-format: every C++ file follows .clang-format"
