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
# line counts.
awk -F'\t' 'NR > 1 { t[$4] = ($2 - $1) / 1000 }
  END {
    for (o in t) {
      kind = "other"
      if (o ~ /\.o$/) kind = "compile"
      else if (o ~ /\.a$/) kind = "archive"
      else if (o ~ /(^|\/)(tst_|bench_)[^\/]*$/ || o ~ /(^|\/)zondaris$/) kind = "link"
      sum[kind] += t[o]; n[kind]++
      printf "%8.1f s  %s\n", t[o], o | "sort -rn | head -'"$top"'"
    }
    close("sort -rn | head -'"$top"'")
    for (k in sum) printf "%-8s %4d steps %9.1f s\n", k, n[k], sum[k]
  }' "$log"
