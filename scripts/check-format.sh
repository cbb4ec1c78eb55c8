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
# One clang-format process checks a batch of files (--dry-run: nothing is written; each place
# that would change is a "code should be clang-formatted" error naming its file), the batches
# running side by side: starting a process per file cost more than the formatting itself.
existing() { while IFS= read -r -d '' f; do if [ -f "$f" ]; then printf '%s\0' "$f"; fi; done; }
out=$(list | existing | xargs -0 -r -n 48 -P "$(nproc)" clang-format --style=file --dry-run --Werror 2>&1) || status=$?
differ=$(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' <<<"$out" | sort -u)
if [ -z "$differ" ] && [ "${status:-0}" -ne 0 ]; then
  echo "$out" >&2
  echo "check-format: clang-format failed (exit ${status})" >&2
  exit 2
fi
if [ -n "$differ" ]; then
  echo "check-format: these files differ from .clang-format (clang-format -i <file> formats one):" >&2
  echo "$differ" >&2
  echo "check-format: $(echo "$differ" | wc -l) file(s) to format" >&2
  exit 1
fi
echo "check-format: every C++ file follows .clang-format"
