#!/usr/bin/env bash
# Times the README's test command as a newcomer meets it: in a fresh clone of this checkout's
# last commit (nothing built before counts), on two cores (taskset -c 0,1; ZN_CPUS sets others)
# and without a compiler cache (CCACHE_DISABLE=1). scripts/test.sh prints the time of each of
# its phases at its end; this adds the 1-minute load, read every 30 seconds, since a wall time
# says little without the load beside it.
# The machine's other work can be made here too: --load N starts N busy loops (a shell's empty
# loop each) on the cores outside ZN_CPUS (on all cores when there are no others), which raise
# the 1-minute load by about N, and ends them with the command.
# Usage: bash scripts/time-test.sh [--load N] [folder for the clone, which must not exist]
#   (default: a new folder under ${TMPDIR:-/tmp}; it is left in place for a look afterwards)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cpus=${ZN_CPUS:-0,1}
busy=0
if [ "${1:-}" = "--load" ]; then
  busy=${2:?--load needs the number of busy loops}
  [[ $busy =~ ^[0-9]+$ ]] || { echo "time-test: --load takes a number of busy loops, not '$busy'" >&2; exit 2; }
  shift 2
fi
clone=${1:-$(mktemp -u "${TMPDIR:-/tmp}/zn-time-test.XXXXXX")}
if [ -e "$clone" ]; then
  echo "time-test: $clone exists; name a new folder" >&2
  exit 2
fi
git clone -q "$root" "$clone"
echo "time-test: $(git -C "$clone" log -1 --format='%h %s') in $clone, cores $cpus"

# The cores outside ZN_CPUS, for the busy loops.
others=$(python3 -c '
import os, sys
def cores(text):
    out = set()
    for part in text.split(","):
        a, _, b = part.partition("-")
        out.update(range(int(a), int(b or a) + 1))
    return out
rest = sorted(os.sched_getaffinity(0) - cores(sys.argv[1]))
print(",".join(map(str, rest)))' "$cpus")
loops=()
stop_loops() { local p; for p in "${loops[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap stop_loops EXIT
if [ "$busy" -gt 0 ]; then
  for ((i = 0; i < busy; i++)); do
    taskset -c "${others:-$cpus}" bash -c 'while :; do :; done' &
    loops+=($!)
  done
  echo "time-test: $busy busy loops on cores ${others:-$cpus}"
fi

loads=$(mktemp "${TMPDIR:-/tmp}/zn-time-test-loads.XXXXXX")
(while :; do cut -d' ' -f1 /proc/loadavg >>"$loads"; sleep 30; done) &
sampler=$!
begin=$(date +%s)
status=0
cpu_before=$(awk '{ print $16 + $17 }' /proc/$$/stat)
CCACHE_DISABLE=1 taskset -c "$cpus" bash "$clone/scripts/test.sh" || status=$?
kill "$sampler" 2>/dev/null || true
wait "$sampler" 2>/dev/null || true
stop_loops
# The processor time of the command and everything it started (children reaped: user + system).
cpu=$(awk -v hz="$(getconf CLK_TCK)" -v before="$cpu_before" '{ printf "%d", ($16 + $17 - before) / hz }' /proc/$$/stat)
echo "time-test: $cpu s of processor time"
sort -n "$loads" | awk -v wall=$(($(date +%s) - begin)) -v status=$status '
  { l[NR] = $1 }
  END { printf "time-test: %d s wall, exit %d; 1-minute load min %s, median %s, max %s (%d readings)\n",
        wall, status, l[1], l[int((NR + 1) / 2)], l[NR], NR }'
rm -f "$loads"
exit "$status"
