#!/usr/bin/env bash
# Brings the report templates of the sources into the run folder without losing an operator's
# change: copies each file of SOURCE that TARGET lacks, and a file that differs from TARGET's copy
# only while that copy is still byte for byte a copy this script made there. A copy changed in
# TARGET is kept, and named on stderr when the sources hold another version.
#
# What was copied is known twice: by checksum in TARGET/.copied.sha256 (the record) and as the
# bytes themselves in TARGET/.copied/ (the copies' originals). A record damaged by hand or by a
# crash (CRLF line ends, a cut-off line, lines lost, a folder in its place) is rebuilt from what
# survives of both, and a copy of a template removed from the sources keeps its entry, so the
# template can come back. A copy that differs from the sources and of which neither knows
# anything counts as changed: earlier versions of this step copied at every start without
# keeping either, so the difference was made since.
# Usage: bash scripts/copy-reports.sh SOURCE TARGET
set -euo pipefail
src=${1:?source folder}
dst=${2:?target folder}
record=$dst/.copied.sha256
originals=$dst/.copied
mkdir -p "$dst"

sum() { sha256sum < "$1" | cut -d' ' -f1; }

# Moves a file or folder that stands where this script keeps its own kind of thing out of the way
# (it may hold something of the operator's), and says so.
set_aside() {  # set_aside <path> <what it should be>
  local aside
  aside=$(mktemp -u "$1.set-aside.XXXXXX")
  mv "$1" "$aside"
  echo "run: $1 should be $2 and was not; moved to $aside" >&2
}

# Every checksum this script is known to have copied to a relative path (space separated), and
# the checksums (or leading parts of one, 16 hex digits at least) of damaged record lines, whose
# path is lost: a copy whose checksum one of them names was made by this script.
declare -A copied=()
declare -a orphans=()
remember() { copied["$1"]="${copied[$1]:-} $2"; }

read_record() {  # read_record <file>
  local line hash path
  while IFS= read -r line || [ -n "$line" ]; do
    line=${line%$'\r'}
    if [[ $line =~ ^([0-9a-f]{64})\ \ (.+)$ ]]; then
      hash=${BASH_REMATCH[1]} path=${BASH_REMATCH[2]}
      if [[ $path != /* && /$path/ != */../* ]] && { [ -e "$src/$path" ] || [ -e "$dst/$path" ]; }; then
        remember "$path" "$hash"
      else
        orphans+=("$hash")  # a path cut short
      fi
    elif [[ $line =~ ^([0-9a-f]{16,64}) ]]; then
      orphans+=("${BASH_REMATCH[1]}")  # a checksum cut short, or without its path
    fi
  done < "$1"
}

if [ -e "$record" ] && [ ! -f "$record" ]; then
  # A folder here once swallowed the records written into it: they still say what was copied.
  if [ -d "$record" ]; then
    while IFS= read -r -d '' old; do read_record "$old"; done \
      < <(find "$record" -maxdepth 1 -type f -name '.copied.*' -print0)
  fi
  set_aside "$record" "the record of copied templates (a file)"
fi
[ -f "$record" ] && read_record "$record"
if [ -e "$originals" ] && [ ! -d "$originals" ]; then
  set_aside "$originals" "the folder of copied templates' originals"
fi
if [ -d "$originals" ]; then
  while IFS= read -r -d '' kept; do
    remember "${kept#"$originals"/}" "$(sum "$kept")"
  done < <(find "$originals" -type f -print0)
fi

made_here() {  # made_here <relative path> <checksum of the copy>
  local known
  for known in ${copied[$1]:-}; do [ "$known" = "$2" ] && return 0; done
  for known in "${orphans[@]}"; do [[ $2 == "$known"* ]] && return 0; done
  return 1
}

last_copied() { local known last=; for known in ${copied[$1]:-}; do last=$known; done; echo "$last"; }

# Copies (when the copy differs) or records a template as this script's copy of it.
declare -A now=()
take() {  # take <source file> <relative path> <its checksum> <the copy's checksum, empty: none>
  if [ "$3" != "$4" ]; then
    mkdir -p "$(dirname "$dst/$2")"
    cp -p "$1" "$dst/$2"
  fi
  mkdir -p "$(dirname "$originals/$2")"
  cp -p "$1" "$originals/$2"
  now["$2"]=$3
}

declare -A seen=()
while IFS= read -r -d '' file; do
  rel=${file#"$src"/}
  seen["$rel"]=1
  want=$(sum "$file")
  target=$dst/$rel
  if [ ! -e "$target" ]; then
    take "$file" "$rel" "$want" ""
    continue
  fi
  have=$(sum "$target")
  if [ "$have" = "$want" ] || made_here "$rel" "$have"; then
    take "$file" "$rel" "$want" "$have"
  else
    # The operator's version stays; what was last copied is kept, so it still counts as changed.
    last=$(last_copied "$rel")
    [ -n "$last" ] && now["$rel"]=$last
    echo "run: $target was changed there and is kept; the sources' version is $file (to take it, delete $target)" >&2
  fi
done < <(find "$src" -type f -print0)

# A template gone from the sources keeps its entry while its copy is there, so that the copy
# still counts as this script's when the template comes back.
for rel in "${!copied[@]}"; do
  [ -n "${seen[$rel]:-}" ] && continue
  if [ -f "$dst/$rel" ]; then
    now["$rel"]=$(last_copied "$rel")
  else
    rm -f "$originals/$rel"
  fi
done

tmp=$(mktemp "$dst/.copied.XXXXXX")
for rel in "${!now[@]}"; do
  printf '%s  %s\n' "${now[$rel]}" "$rel"
done | sort -k2 > "$tmp"
mv -T "$tmp" "$record"
