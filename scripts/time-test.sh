#!/usr/bin/env bash
# Times the README's test command as a newcomer meets it: in a fresh clone of this checkout's
# last commit (nothing built before counts), on two cores (taskset -c 0,1; ZN_CPUS sets others)
# and without a compiler cache (CCACHE_DISABLE=1). scripts/test.sh prints the time of each of
# its phases at its end; this adds the 1-minute load, read every 30 seconds, since a wall time
# says little without the load beside it.
# Usage: bash scripts/time-test.sh [folder for the clone, which must not exist]
#   (default: a new folder under ${TMPDIR:-/tmp}; it is left in place for a look afterwards)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cpus=${ZN_CPUS:-0,1}
clone=${1:-$(mktemp -u "${TMPDIR:-/tmp}/zn-time-test.XXXXXX")}
if [ -e "$clone" ]; then
  echo "time-test: $clone exists; name a new folder" >&2
  exit 2
fi
git clone -q "$root" "$clone"
echo "time-test: $(git -C "$clone" log -1 --format='%h %s') in $clone, cores $cpus"

loads=$(mktemp "${TMPDIR:-/tmp}/zn-time-test-loads.XXXXXX")
(while :; do cut -d' ' -f1 /proc/loadavg >>"$loads"; sleep 30; done) &
sampler=$!
begin=$(date +%s)
status=0
CCACHE_DISABLE=1 taskset -c "$cpus" bash "$clone/scripts/test.sh" || status=$?
kill "$sampler" 2>/dev/null || true
wait "$sampler" 2>/dev/null || true
sort -n "$loads" | awk -v wall=$(($(date +%s) - begin)) -v status=$status '
  { l[NR] = $1 }
  END { printf "time-test: %d s wall, exit %d; 1-minute load min %s, median %s, max %s (%d readings)\n",
        wall, status, l[1], l[int((NR + 1) / 2)], l[NR], NR }'
rm -f "$loads"
exit "$status"
