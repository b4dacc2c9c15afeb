#!/usr/bin/env bash
# What the meter costs at rest, against the floor of the work it must do, measured in one
# sitting: the meter at the default rates against the stand-in host, and beside it, each in
# turn against the same host, the bare references of bench/references: a client that does only
# the link's work (bare_poll_client) and a window of the meter's size that shows a ready picture
# (bare_repaint_window), idle and at the meter's paint rate. Both with the host's drifting level
# and with a constant one. Each program runs alone for DIALORA_SECONDS (10) after a second to
# settle, in DIALORA_REPEATS (4) interleaved rounds; the medians are printed with the ratio
# meter / (client + window), the window idle for the constant level and repainting at the
# meter's paint rate (DIALORA_PAINT_RATE, 20 a second: a needle step every 50 ms) for the
# drifting one. Then the system calls a second of the meter and of the client
# (DIALORA_SYSCALL_SECONDS, 5; 0 leaves them out), the peak memory of the meter and of the
# window, and what desktop mouse events cost (scripts/measure-mouse.sh) unless
# DIALORA_MOUSE_SECONDS is 0. DIALORA_BIN names other binaries to measure (see use_binaries in
# desktop.sh); the references come from the build.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh" build demo
source "$DIALORA_ROOT/scripts/desktop.sh"

use_binaries
build=${DIALORA_BUILD:-$DIALORA_ROOT/build}
build_targets "$build" bare_poll_client bare_repaint_window >/dev/null
REFERENCES=$build/bin
PORT=${DIALORA_PORT:-6970}
SECONDS_TO_RUN=${DIALORA_SECONDS:-10}
REPEATS=${DIALORA_REPEATS:-4}
PAINT_RATE=${DIALORA_PAINT_RATE:-20}
SYSCALL_SECONDS=${DIALORA_SYSCALL_SECONDS:-5}
trap stop_children EXIT

use_demo_settings "$(mktemp -d)"
have_display || start_virtual_display
results=$(mktemp)
ticks=$(getconf CLK_TCK)

# measure NAME LEVEL COMMAND...: runs COMMAND alone for the measured time and appends
# "NAME LEVEL CPU_PERCENT PEAK_KIB" to the results.
measure() {
    local name=$1 level=$2
    shift 2
    "$@" >/dev/null 2>&1 &
    local pid=$!
    children+=($pid)
    sleep 1 # start-up is not part of the steady state
    local before after start end peak
    before=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    start=$(date +%s.%N)
    sleep "$SECONDS_TO_RUN"
    after=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    end=$(date +%s.%N)
    peak=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    awk -v n="$name" -v l="$level" -v t="$ticks" -v b="$before" -v a="$after" -v s="$start" \
        -v e="$end" -v p="$peak" 'BEGIN { printf "%s %s %.3f %d\n", n, l, 100 * (a - b) / t / (e - s), p }' \
        >>"$results"
}

# syscalls_per_second COMMAND...: the system calls a second of COMMAND, all its threads,
# counted by strace over the syscall time.
syscalls_per_second() {
    "$@" >/dev/null 2>&1 &
    local pid=$! counts
    children+=($pid)
    sleep 1
    counts=$(mktemp)
    timeout -s INT "$SYSCALL_SECONDS" strace -f -c -p "$pid" -o "$counts" 2>/dev/null || true
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    # The total line: % time, seconds, usecs/call, calls, [errors,] "total".
    awk -v s="$SYSCALL_SECONDS" '$NF == "total" {printf "%.0f", $4 / s}' "$counts"
    rm -f "$counts"
}

for level in drifting constant; do
    host_options=()
    [ "$level" = constant ] && host_options=(--level -73.0)
    start_host "${host_options[@]}"
    host=${children[-1]}
    for ((round = 1; round <= REPEATS; round++)); do
        measure meter "$level" "$BIN/Dialora"
        measure client "$level" "$REFERENCES/bare_poll_client" "$PORT"
        measure idle-window "$level" "$REFERENCES/bare_repaint_window" 0
        measure painting-window "$level" "$REFERENCES/bare_repaint_window" "$PAINT_RATE"
    done
    if [ "$level" = drifting ] && [ "$SYSCALL_SECONDS" != 0 ]; then
        meter_calls=$(syscalls_per_second "$BIN/Dialora")
        client_calls=$(syscalls_per_second "$REFERENCES/bare_poll_client" "$PORT")
    fi
    kill "$host"
    wait "$host" 2>/dev/null || true
done

# The median of column 3 (CPU) or 4 (peak) of one program at one level.
median() {
    awk -v n="$1" -v l="$2" -v c="$3" '$1 == n && $2 == l {print $c}' "$results" | sort -g \
        | awk '{v[NR] = $1} END {print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}

echo "CPU use, % of one core (medians of $REPEATS runs of ${SECONDS_TO_RUN} s):"
printf '  %-9s %7s %7s %12s %16s %7s %7s\n' level meter client idle-window \
    "window@${PAINT_RATE}/s" floor ratio
for level in drifting constant; do
    meter=$(median meter "$level" 3)
    client=$(median client "$level" 3)
    idle=$(median idle-window "$level" 3)
    painting=$(median painting-window "$level" 3)
    awk -v l="$level" -v m="$meter" -v c="$client" -v i="$idle" -v p="$painting" 'BEGIN {
        floor = c + (l == "drifting" ? p : i);
        printf "  %-9s %7.2f %7.2f %12.2f %16.2f %7.2f %6.2fx\n", l, m, c, i, p, floor, m / floor;
    }'
done
awk -v m="$(median meter drifting 4)" -v w="$(median painting-window drifting 4)" 'BEGIN {
    printf "peak memory: meter %.1f MiB, bare window %.1f MiB (+%.1f MiB)\n", m / 1024, w / 1024, (m - w) / 1024;
}'
if [ -n "${meter_calls:-}" ]; then
    awk -v m="$meter_calls" -v c="$client_calls" 'BEGIN {
        printf "system calls a second (drifting level): meter %d, bare client %d (%.2fx)\n", m, c, m / c;
    }'
fi
rm -f "$results"

# The mouse phase runs apart: it needs a display of its own under openbox, and no other copy
# of the meter may be running beside the one it measures.
[ "${DIALORA_MOUSE_SECONDS:-10}" = 0 ] && exit 0
stop_children
children=()
"$DIALORA_ROOT/scripts/measure-mouse.sh"
