#!/usr/bin/env bash
# Where a Ninja build's time went: the slowest steps and the summed time of compiles and links,
# read from the build folder's .ninja_log (the steps of the last build of each output).
# Usage: bash scripts/build-times.sh [build folder, default build/] [number of steps, default 25]
# Times are wall-clock per step: on a loaded machine they grow with the load, so compare two
# builds only at a like load (note `uptime` with them).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
top=${2:-25}
log=$build/.ninja_log
if [ ! -f "$log" ]; then
  echo "build-times: no $log (the folder was not built with Ninja)" >&2
  exit 1
fi
# Format v5: start end mtime output hash, times in ms; a rebuilt output appears again, the last
# line counts. One step with several outputs (moc, uic, a compile with its .dwo) writes a line per
# output, all with the step's start, end and command hash: such lines are one step, named by its
# main output.
awk -F'\t' 'function kindOf(o) {
    if (o ~ /\.o$/) return "compile"
    if (o ~ /\.a$/) return "archive"
    if (o ~ /(^|\/)(tst_|bench_)[^\/]*$/ || o ~ /(^|\/)zondaris$/) return "link"
    return "other"
  }
  NR > 1 { line[$4] = $0; if (!($4 in order)) order[$4] = NR }
  END {
    for (o in line) {
      split(line[o], f, "\t")
      step = f[1] SUBSEP f[2] SUBSEP f[5]
      k = kindOf(o)
      # A step is named and counted by its main output: the object, archive or program.
      if (!(step in name) || (kind[step] == "other" && k != "other") ||
          (k == kind[step] && order[o] < order[name[step]])) {
        name[step] = o; kind[step] = k
      }
      t[step] = (f[2] - f[1]) / 1000
    }
    for (s in name) {
      sum[kind[s]] += t[s]; n[kind[s]]++
      printf "%8.1f s  %s\n", t[s], name[s] | "sort -rn | head -'"$top"'"
    }
    close("sort -rn | head -'"$top"'")
    for (k in sum) printf "%-8s %4d steps %9.1f s\n", k, n[k], sum[k]
  }' "$log"
