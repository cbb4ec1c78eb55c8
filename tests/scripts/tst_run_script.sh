#!/usr/bin/env bash
# Guards against the run script replacing a report template the operator changed in run/reports/
# (it used to copy reports/ over it at every start), and against it leaving a missing or updated
# template out. Runs scripts/run.sh --no-build on a small tree of its own (the current directory)
# whose "program" only records the folder it was started in.
set -uo pipefail
src=${ZN_SOURCE_DIR:?ZN_SOURCE_DIR is the source root}
tree=$PWD/tree
mkdir -p "$tree/scripts" "$tree/reports/imgs" "$tree/build"
cp "$src/scripts/run.sh" "$src/scripts/copy-reports.sh" "$src/scripts/foreground.py" "$tree/scripts/"
printf 'profile v1\n' > "$tree/reports/profile.md"
printf 'contour v1\n' > "$tree/reports/contour.md"
printf 'logo\n' > "$tree/reports/imgs/logo.txt"
printf '#!/usr/bin/env bash\npwd > "%s/started-in"\n' "$PWD" > "$tree/build/program"
chmod +x "$tree/build/program"
echo "$tree/build/program" > "$tree/build/zondaris.path"
run=$tree/run/reports
scratch=$PWD
failures=0

start() { (cd "$tree" && QT_QPA_PLATFORM=offscreen timeout 60 bash scripts/run.sh --no-build 2>"$scratch/stderr"); }
expect() {  # expect <case> <file under run/reports> <content>
  if [ "$(cat "$run/$2" 2>/dev/null)" != "$3" ]; then
    echo "FAIL: $1: run/reports/$2 holds \"$(cat "$run/$2" 2>/dev/null)\", expected \"$3\""
    failures=$((failures + 1))
  else
    echo "PASS: $1"
  fi
}

start || { echo "FAIL: the first start failed:"; cat stderr; exit 1; }
if [ "$(cat started-in)" = "$tree/run" ] && [ ! -s stderr ]; then
  echo "PASS: the program starts in the run folder, nothing said"
else
  echo "FAIL: started in $(cat started-in), said: $(cat stderr)"; failures=$((failures + 1))
fi
expect "first start copies every template" profile.md "profile v1"
expect "first start copies subfolders" imgs/logo.txt "logo"

# The operator adapts one template and deletes another; the sources get a new version of both.
printf 'profile edited\n' > "$run/profile.md"
rm "$run/contour.md"
printf 'profile v2\n' > "$tree/reports/profile.md"
printf 'logo v2\n' > "$tree/reports/imgs/logo.txt"
start
expect "an edited template is kept" profile.md "profile edited"
expect "a missing template is copied again" contour.md "contour v1"
expect "an unchanged copy follows the sources" imgs/logo.txt "logo v2"
if grep -q "run/reports/profile.md" stderr && ! grep -q "contour.md\|logo.txt" stderr; then
  echo "PASS: the kept template alone is named"
else
  echo "FAIL: the kept template alone must be named:"; cat stderr; failures=$((failures + 1))
fi
start
expect "an edited template stays kept at the next start" profile.md "profile edited"

# A run folder made by the old script (which kept nothing of what it copied): a copy equal to the
# sources follows later versions, one that differs is the operator's.
rm -r "$run/.copied.sha256" "$run/.copied"
printf 'contour v2\n' > "$tree/reports/contour.md"
start
expect "without a record a differing copy is kept" profile.md "profile edited"
expect "without a record a differing copy is kept (contour)" contour.md "contour v1"
printf 'contour v2\n' > "$run/contour.md"
start
printf 'contour v3\n' > "$tree/reports/contour.md"
start
expect "a copy equal to the sources is recorded and follows them" contour.md "contour v3"

# Damaged records: each case starts from a run folder where the operator edited profile.md and
# left contour.md and imgs/logo.txt as copied, damages what the script keeps, then brings new
# versions of every template. The untouched copies follow (unless nothing is left that knows
# them), the edited one stays, and the record is whole again: the next versions follow too.
version=10
bump() {
  version=$((version + 1))
  for name in profile contour; do printf '%s v%s\n' "$name" "$version" > "$tree/reports/$name.md"; done
  printf 'logo v%s\n' "$version" > "$tree/reports/imgs/logo.txt"
}
record=$run/.copied.sha256
damage_crlf() { sed -i 's/$/\r/' "$record"; }
damage_cut_in_checksum() { head -c 30 "$record" > "$record.cut" && mv "$record.cut" "$record"; }
damage_cut_in_path() { head -c 70 "$record" > "$record.cut" && mv "$record.cut" "$record"; }
damage_emptied() { : > "$record"; }
damage_lost_with_a_cut_line() { rm -r "$run/.copied" && head -c 40 "$record" > "$record.cut" && mv "$record.cut" "$record"; }
damage_folder() { rm "$record" && mkdir "$record" && printf 'note\n' > "$record/note.txt"; }
damage_folder_holding_records() { mkdir "$record.d" && mv "$record" "$record.d/.copied.abc123" && mv "$record.d" "$record" && rm -r "$run/.copied"; }
damage_originals_lost() { rm -r "$run/.copied"; }
damage_removed_and_re_added() {  # the template leaves the sources for one start
  mv "$tree/reports/contour.md" "$scratch/contour.md.away"
  start
  mv "$scratch/contour.md.away" "$tree/reports/contour.md"
}
for damage in crlf cut_in_checksum cut_in_path emptied lost_with_a_cut_line folder \
  folder_holding_records originals_lost removed_and_re_added; do
  rm -rf "$tree/run"
  bump
  start
  printf 'profile edited\n' > "$run/profile.md"
  "damage_$damage"
  bump
  start
  expect "$damage: an untouched copy follows the sources" contour.md "contour v$version"
  if [ "$damage" = lost_with_a_cut_line ]; then  # nothing is left that knows this copy
    expect "$damage: a copy nothing knows is kept" imgs/logo.txt "logo v$((version - 1))"
  else
    expect "$damage: an untouched copy in a subfolder follows the sources" imgs/logo.txt "logo v$version"
  fi
  expect "$damage: the edited copy is kept" profile.md "profile edited"
  bump
  start
  expect "$damage: the rebuilt record holds at the next start" contour.md "contour v$version"
  expect "$damage: the edited copy stays kept at the next start" profile.md "profile edited"
  if [ -f "$record" ] && ! grep -qv '^[0-9a-f]\{64\}  [^ ]' "$record"; then
    echo "PASS: $damage: the record is a file of whole entries"
  else
    echo "FAIL: $damage: the record is no file of whole entries"; failures=$((failures + 1))
  fi
done

# Links and non-files where the script keeps its things. Outside the run folder, outside/ holds
# what the links point to: nothing may be written there. Each case starts from a run folder made
# by a clean start, places its link or folder, then brings new versions of the templates.
outside=$scratch/outside
check() {  # check <case> <condition...>
  local name=$1
  shift
  if "$@"; then echo "PASS: $name"; else echo "FAIL: $name"; cat "$scratch/stderr"; failures=$((failures + 1)); fi
}
unchanged_outside() { [ "$(cd "$outside" && find . -printf '%p %s %y\n' | sort)" = "$before" ] &&
  [ "$(cat "$outside"/* "$outside"/*/* 2>/dev/null | sha256sum)" = "$before_bytes" ]; }
a_file() { [ -f "$1" ] && [ ! -L "$1" ] && [ ! -L "$(dirname "$1")" ]; }
said() { grep -q "$1" "$scratch/stderr"; }
damage_link_copy() { ln -sf "$outside/shared.md" "$run/contour.md"; }
damage_link_original() { ln -sf "$outside/shared.md" "$run/.copied/contour.md"; }
damage_link_originals() { rm -r "$run/.copied" && ln -s "$outside/folder" "$run/.copied"; }
damage_link_record() { rm "$record" && ln -s "$outside/shared.md" "$record"; }
damage_link_subfolder() { rm -r "$run/imgs" && ln -s "$outside/folder" "$run/imgs"; }
damage_link_reports() { rm -r "$run" && ln -s "$outside/folder" "$run"; }
damage_folder_copy() { rm "$run/contour.md" && mkdir "$run/contour.md" && printf 'mine\n' > "$run/contour.md/note"; }
damage_pipe_copy() { rm "$run/contour.md" && mkfifo "$run/contour.md"; }
damage_folder_original() { rm "$run/.copied/contour.md" && mkdir "$run/.copied/contour.md"; }
for damage in link_copy link_original link_originals link_record link_subfolder link_reports folder_copy \
  pipe_copy folder_original; do
  rm -rf "$tree/run" "$outside"
  mkdir -p "$outside/folder"
  bump
  start
  cp "$run/contour.md" "$outside/shared.md"  # the last copied version
  printf 'kept\n' > "$outside/folder/keep.txt"
  "damage_$damage"
  before=$(cd "$outside" && find . -printf '%p %s %y\n' | sort)
  before_bytes=$(cat "$outside"/* "$outside"/*/* 2>/dev/null | sha256sum)
  bump
  rm -f started-in
  start
  check "$damage: the program starts" [ "$(cat started-in 2>/dev/null)" = "$tree/run" ]
  check "$damage: nothing is written outside the run folder" unchanged_outside
  case $damage in
    link_copy)
      check "$damage: the link is kept and named" [ -L "$run/contour.md" ]
      check "$damage: the link is named" said "$run/contour.md is a symbolic link"
      ;;
    link_subfolder)
      check "$damage: the link is kept" [ -L "$run/imgs" ]
      check "$damage: the link is named" said "$run/imgs is a symbolic link"
      expect "$damage: the other copies follow" contour.md "contour v$version"
      ;;
    link_reports)
      check "$damage: the link is kept" [ -L "$run" ]
      check "$damage: the link is named" said "$run is a symbolic link"
      ;;
    link_record)
      check "$damage: the record is a file again" a_file "$record"
      check "$damage: the link is set aside and named" said "$record should be"
      expect "$damage: the copies follow" contour.md "contour v$version"
      ;;
    *)
      expect "$damage: the copy follows the sources" contour.md "contour v$version"
      check "$damage: what stood there is set aside and named" said "should be"
      check "$damage: .copied/ is a folder with the original" a_file "$run/.copied/contour.md"
      ;;
  esac
  if [ "$damage" = folder_copy ]; then
    check "$damage: the folder set aside keeps its content" [ "$(cat "$run"/contour.md.set-aside.*/note)" = mine ]
  fi
  bump
  start
  check "$damage: the next start is quiet but for what is kept" \
    [ "$(grep -vc "symbolic link" "$scratch/stderr")" = 0 ]
done
exit $((failures > 0))
