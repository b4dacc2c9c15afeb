#!/usr/bin/env bash
# Runs the meter against the stand-in host at the default rates for a while (20 s unless
# DIALORA_SECONDS says otherwise) and reports the meter's CPU use (user + system time over
# wall time) and its peak memory. Uses a virtual display when there is none. Then measures
# what desktop mouse events cost (scripts/measure-mouse.sh) unless DIALORA_MOUSE_SECONDS is
# 0. DIALORA_BIN names other binaries to measure (see use_binaries in desktop.sh).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh" build demo
source "$DIALORA_ROOT/scripts/desktop.sh"

use_binaries
PORT=${DIALORA_PORT:-6970}
SECONDS_TO_RUN=${DIALORA_SECONDS:-20}
trap stop_children EXIT

use_demo_settings "$(mktemp -d)"
have_display || start_virtual_display
start_host
"$BIN/Dialora" &
meter=$!
children+=($meter)
sleep 1 # start-up is not part of the steady state

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$meter/stat"; }
before=$(cpu_ticks)
start=$(date +%s.%N)
sleep "$SECONDS_TO_RUN"
after=$(cpu_ticks)
end=$(date +%s.%N)
peak_kib=$(awk '/^VmHWM:/ {print $2}' "/proc/$meter/status")
rss_kib=$(awk '/^VmRSS:/ {print $2}' "/proc/$meter/status")

awk -v t="$ticks" -v b="$before" -v a="$after" -v s="$start" -v e="$end" \
    -v peak="$peak_kib" -v rss="$rss_kib" 'BEGIN {
    wall = e - s; cpu = (a - b) / t;
    printf "wall time:   %.1f s\n", wall;
    printf "CPU time:    %.2f s (user + system)\n", cpu;
    printf "CPU use:     %.1f %%\n", 100 * cpu / wall;
    printf "peak memory: %.1f MiB (resident now %.1f MiB)\n", peak / 1024, rss / 1024;
}'

# The mouse phase runs apart: it needs a display of its own under openbox, and no other copy
# of the meter may be running beside the one it measures.
[ "${DIALORA_MOUSE_SECONDS:-10}" = 0 ] && exit 0
stop_children
children=()
"$DIALORA_ROOT/scripts/measure-mouse.sh"
