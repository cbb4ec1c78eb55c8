#!/usr/bin/env bash
# Brings the report templates of the sources into the run folder without losing an operator's
# change: copies each file of SOURCE that TARGET lacks, and a file that differs from TARGET's copy
# only while that copy is still byte for byte what was last copied there (recorded by checksum in
# TARGET/.copied.sha256). A copy changed in TARGET is kept, and named on stderr when the sources
# hold another version. A copy without a record that differs from the sources counts as changed:
# earlier versions of this step copied at every start, so the difference was made since.
# Usage: bash scripts/copy-reports.sh SOURCE TARGET
set -euo pipefail
src=${1:?source folder}
dst=${2:?target folder}
record=$dst/.copied.sha256
mkdir -p "$dst"

sum() { sha256sum < "$1" | cut -d' ' -f1; }

# The checksum last copied to a relative path (empty: none recorded).
declare -A copied=()
if [ -f "$record" ]; then
  while IFS= read -r line; do
    [ -n "$line" ] && copied["${line#*  }"]=${line%%  *}
  done < "$record"
fi

declare -A now=()
while IFS= read -r -d '' file; do
  rel=${file#"$src"/}
  want=$(sum "$file")
  target=$dst/$rel
  if [ ! -e "$target" ]; then
    mkdir -p "$(dirname "$target")"
    cp -p "$file" "$target"
    now["$rel"]=$want
    continue
  fi
  have=$(sum "$target")
  if [ "$have" = "$want" ]; then
    now["$rel"]=$want
  elif [ -n "${copied[$rel]:-}" ] && [ "${copied[$rel]}" = "$have" ]; then
    cp -p "$file" "$target"
    now["$rel"]=$want
  else
    # The operator's version stays; the record keeps what was copied, so it still counts as changed.
    [ -n "${copied[$rel]:-}" ] && now["$rel"]=${copied[$rel]}
    echo "run: $target was changed there and is kept; the sources' version is $file" >&2
  fi
done < <(find "$src" -type f -print0)

tmp=$(mktemp "$dst/.copied.XXXXXX")
for rel in "${!now[@]}"; do
  printf '%s  %s\n' "${now[$rel]}" "$rel"
done | sort -k2 > "$tmp"
mv "$tmp" "$record"
