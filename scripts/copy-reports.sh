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
# Nothing is ever written through a symbolic link: TARGET itself a link (a run/reports/ that
# points elsewhere) is the operator's, named, and nothing is copied into it; a link where a copy
# stands (or on the way to one) is the operator's and is kept and named; a link where the record, .copied/ or one of its
# entries belongs is set aside. Anything else that is no file where a copy or an original belongs
# (a folder, a pipe) is set aside too and named, and a copy replaces the entry itself: it is written
# to a temporary file in the same folder and renamed over it.
# The checksums of every file of SOURCE and TARGET are taken by one process at the start, so a
# start with the templates unchanged runs a handful of processes, not several per template.
# Usage: bash scripts/copy-reports.sh SOURCE TARGET
set -euo pipefail
src=${1:?source folder}
dst=${2:?target folder}
record=$dst/.copied.sha256
originals=$dst/.copied
if [ -L "$dst" ]; then
  echo "run: $dst is a symbolic link and is kept; nothing is written through it, so no template is copied (the sources' versions are in $src)" >&2
  exit 0
fi
mkdir -p "$dst"

# Every file's checksum by its path ("$src/…", "$dst/…"), from one sha256sum; sum_of sets REPLY
# (a file this script placed since, or one the first look missed, is summed then).
declare -A sums=()
while IFS= read -r -d '' line; do
  sums["${line:66}"]=${line:0:64}
done < <(find "$src" "$dst" -type f -print0 | xargs -0 -r sha256sum --zero)
sum_of() {
  if [ -n "${sums[$1]+set}" ]; then
    REPLY=${sums[$1]}
  else
    REPLY=$(sha256sum < "$1" | cut -d' ' -f1)
    sums["$1"]=$REPLY
  fi
}

# Moves a file or folder that stands where this script keeps its own kind of thing out of the way
# (it may hold something of the operator's), and says so.
# Something set aside from .copied/ goes to TARGET, beside the record: inside .copied/ it would
# count as an original.
set_aside() {  # set_aside <path> <what it should be> [folder to move it to]
  local aside
  aside=$(mktemp -u "${3:-$(dirname "$1")}/$(basename "$1").set-aside.XXXXXX")
  mv -T "$1" "$aside"
  echo "run: $1 should be $2 and was not; moved to $aside" >&2
}

# The first part of BASE/RELATIVE below BASE that is a symbolic link, or that stands where a
# folder is needed and is none; nothing printed (status 1) when the way is clear.
blocked_part() {  # blocked_part <base> <relative path>
  local part=$1 rest=$2 piece
  while :; do
    piece=${rest%%/*}
    part=$part/$piece
    if [ -L "$part" ]; then echo "$part"; return 0; fi
    [ "$piece" = "$rest" ] && return 1
    rest=${rest#*/}
    if [ -e "$part" ] && [ ! -d "$part" ]; then echo "$part"; return 0; fi
  done
}

# Puts a copy of FILE at PATH: written to a temporary file in PATH's folder, then renamed over the
# entry, so a link or a file there is replaced, never written into.
place() {  # place <file> <path>
  local tmp
  mkdir -p "$(dirname "$2")"
  tmp=$(mktemp "$(dirname "$2")/.copy.XXXXXX")
  cp -p "$1" "$tmp"
  mv -T "$tmp" "$2"
  unset 'sums[$2]'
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

if [ -L "$record" ]; then
  set_aside "$record" "the record of copied templates (a file, not a link)"
elif [ -e "$record" ] && [ ! -f "$record" ]; then
  # A folder here once swallowed the records written into it: they still say what was copied.
  if [ -d "$record" ]; then
    while IFS= read -r -d '' old; do read_record "$old"; done \
      < <(find "$record" -maxdepth 1 -type f -name '.copied.*' -print0)
  fi
  set_aside "$record" "the record of copied templates (a file)"
fi
[ -f "$record" ] && read_record "$record"
if [ -L "$originals" ] || { [ -e "$originals" ] && [ ! -d "$originals" ]; }; then
  set_aside "$originals" "the folder of copied templates' originals (a folder, not a link)"
fi
if [ -d "$originals" ]; then
  while IFS= read -r -d '' kept; do
    sum_of "$kept"
    remember "${kept#"$originals"/}" "$REPLY"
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
  local blocked
  if [ "$3" != "$4" ]; then place "$1" "$dst/$2"; fi
  # .copied/ is this script's own: whatever blocks the way there is set aside.
  while blocked=$(blocked_part "$originals" "$2"); do
    set_aside "$blocked" "a folder or a file of copied templates' originals" "$dst"
  done
  if [ -e "$originals/$2" ] && [ ! -f "$originals/$2" ]; then
    set_aside "$originals/$2" "a copied template's original (a file)" "$dst"
  fi
  # An original that is already these bytes (a file, no link) stays as it is.
  if [ -L "$originals/$2" ] || [ ! -f "$originals/$2" ] || { sum_of "$originals/$2" && [ "$REPLY" != "$3" ]; }; then
    place "$1" "$originals/$2"
  fi
  now["$2"]=$3
}

# A copy the operator keeps: what was last copied stays recorded, so it still counts as changed.
keep() {  # keep <relative path>
  local last
  last=$(last_copied "$1")
  if [ -n "$last" ]; then now["$1"]=$last; fi
}

declare -A seen=()
blocked=
while IFS= read -r -d '' file; do
  rel=${file#"$src"/}
  seen["$rel"]=1
  sum_of "$file"
  want=$REPLY
  target=$dst/$rel
  # A link on the way or in place of the copy is the operator's: it is kept and not written
  # through; a file where a folder of the way belongs is kept too.
  if blocked=$(blocked_part "$dst" "$rel"); then
    keep "$rel"
    if [ -L "$blocked" ]; then
      echo "run: $blocked is a symbolic link and is kept; nothing is written through it (the sources' version is $file)" >&2
    else
      echo "run: $blocked is no folder and is kept; the sources' version $file is not copied" >&2
    fi
    continue
  fi
  if [ -e "$target" ] && [ ! -f "$target" ]; then
    set_aside "$target" "a copy of the template $file (a file)"
  fi
  if [ ! -e "$target" ]; then
    take "$file" "$rel" "$want" ""
    continue
  fi
  sum_of "$target"
  have=$REPLY
  if [ "$have" = "$want" ] || made_here "$rel" "$have"; then
    take "$file" "$rel" "$want" "$have"
  else
    # The operator's version stays; what was last copied is kept, so it still counts as changed.
    keep "$rel"
    echo "run: $target was changed there and is kept; the sources' version is $file (to take it, delete $target)" >&2
  fi
done < <(find "$src" -type f -print0)

# A template gone from the sources keeps its entry while its copy is there, so that the copy
# still counts as this script's when the template comes back.
for rel in "${!copied[@]}"; do
  [ -n "${seen[$rel]:-}" ] && continue
  if [ -f "$dst/$rel" ] || [ -L "$dst/$rel" ]; then
    now["$rel"]=$(last_copied "$rel")
  elif ! blocked_part "$originals" "$rel" >/dev/null && { [ -L "$originals/$rel" ] || [ ! -d "$originals/$rel" ]; }; then
    rm -f "$originals/$rel"
  fi
done

tmp=$(mktemp "$dst/.copied.XXXXXX")
for rel in "${!now[@]}"; do
  printf '%s  %s\n' "${now[$rel]}" "$rel"
done | sort -k2 > "$tmp"
mv -T "$tmp" "$record"
