#!/usr/bin/env bash
# What desktop mouse events cost. On a virtual display of its own under openbox, with 40
# load windows and the stand-in host, moves the pointer over the load windows (relative
# motion, 500 events/s for 10 s unless DIALORA_MOUSE_RATE and DIALORA_MOUSE_SECONDS say
# otherwise) once without the meter and once with it, and reports per event the meter's CPU
# above its rest rate and the X server's CPU above what the same motion costs it without
# the meter. The windows and the pointer keep to the lower part of the screen, away from
# the host's window and the meter beside it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh" build demo
source "$DIALORA_ROOT/scripts/desktop.sh"

use_binaries
PORT=${DIALORA_PORT:-6971}
RATE=${DIALORA_MOUSE_RATE:-500}
SPAN=${DIALORA_MOUSE_SECONDS:-10}
SETTLE_LIMIT=${DIALORA_MOUSE_SETTLE_LIMIT:-300}
LOAD_WINDOWS=40
trap stop_children EXIT

meter=
cpu_ticks() { if [ -n "$1" ]; then awk '{print $14 + $15}' "/proc/$1/stat"; else echo 0; fi; }

# span NAME COMMAND...: runs COMMAND and sets NAME_wall (s), NAME_xserver and NAME_meter (CPU
# ticks of each meanwhile) and NAME_events (the motion events COMMAND reported, if any).
span() {
    local name=$1 x0 m0 t0 output
    shift
    output=$(mktemp)
    x0=$(cpu_ticks "$xserver") m0=$(cpu_ticks "$meter") t0=$(date +%s.%N)
    "$@" >"$output"
    printf -v "${name}_xserver" %s $(($(cpu_ticks "$xserver") - x0))
    printf -v "${name}_meter" %s $(($(cpu_ticks "$meter") - m0))
    printf -v "${name}_wall" %s "$(awk -v s="$t0" -v e="$(date +%s.%N)" 'BEGIN {print e - s}')"
    printf -v "${name}_events" %s "$(awk '/^motion events:/ {print $3}' "$output")"
    rm -f "$output"
}

rest() { sleep "$SPAN"; }

# Moves the pointer, then waits until the meter and the X server are back at their rest
# rates (given in ticks per second), since the meter may work off a backlog of events long
# after the motion; the wait is part of what the motion costs. Sets settled_after (s).
move_pointer() {
    local limit_meter limit_xserver m0 x0 waited=0
    "$LOAD" --windows 0 --rate "$RATE" --seconds "$SPAN"
    limit_meter=$(awk -v r="$1" 'BEGIN {print int(r * 2 * 1.25 + 4)}')
    limit_xserver=$(awk -v r="$2" 'BEGIN {print int(r * 2 * 1.25 + 4)}')
    while [ "$waited" -lt "$SETTLE_LIMIT" ]; do
        m0=$(cpu_ticks "$meter") x0=$(cpu_ticks "$xserver")
        sleep 2
        waited=$((waited + 2))
        [ $(($(cpu_ticks "$meter") - m0)) -le "$limit_meter" ] \
            && [ $(($(cpu_ticks "$xserver") - x0)) -le "$limit_xserver" ] && break
    done
    settled_after=$waited
    [ "$waited" -lt "$SETTLE_LIMIT" ] \
        || echo "still busy ${waited} s after the motion: the figures are too low" >&2
}

# rest_rate NAME WHO: the CPU ticks per second WHO (meter or xserver) used in the span NAME.
rest_rate() {
    local ticks=${1}_$2 wall=${1}_wall
    awk -v n="${!ticks}" -v w="${!wall}" 'BEGIN {print n / w}'
}

start_load_windows() {
    local ready
    ready=$(mktemp)
    "$LOAD" --windows "$LOAD_WINDOWS" --seconds 0 --stay >"$ready" &
    children+=($!)
    wait_until "the $LOAD_WINDOWS load windows" 10 grep -q windows "$ready" \
        || { rm -f "$ready"; return 1; }
    rm -f "$ready"
}

use_demo_settings "$(mktemp -d)"
# The meter asks the host for a reading once an hour here: linked, so it watches the mouse,
# but with no replies to paint, its rest is its 10 ms tick alone and the mouse's cost stands
# out from it instead of drowning in the noise of fifty repaints a second.
sed -i '/^\[Needles\]/a TickReadFromRgx=3600000' "$APPDATA/Tarvik/Dialora/Dialora_Rx1.ini"
start_virtual_display
start_host
start_load_windows
sleep 1 # let the window manager settle

span rest_alone rest
span moving_alone move_pointer 0 "$(rest_rate rest_alone xserver)"
settled_alone=$settled_after

"$BIN/Dialora" &
meter=$!
children+=($meter)
sleep 2 # start-up is not part of the steady state

span rest_with_meter rest
span moving_with_meter move_pointer "$(rest_rate rest_with_meter meter)" \
    "$(rest_rate rest_with_meter xserver)"

[ -n "$moving_alone_events" ] && [ -n "$moving_with_meter_events" ] \
    || { echo "the pointer could not be moved" >&2; exit 1; }

# A process's CPU from the start of the motion until it settled, less what it would have
# used at rest in the same time.
awk -v t="$(getconf CLK_TCK)" -v windows="$LOAD_WINDOWS" -v rate="$RATE" \
    -v settled_alone="$settled_alone" -v settled_with="$settled_after" \
    -v ra_w="$rest_alone_wall" -v ra_x="$rest_alone_xserver" \
    -v ma_w="$moving_alone_wall" -v ma_x="$moving_alone_xserver" -v ma_n="$moving_alone_events" \
    -v rm_w="$rest_with_meter_wall" -v rm_x="$rest_with_meter_xserver" \
    -v rm_m="$rest_with_meter_meter" \
    -v mm_w="$moving_with_meter_wall" -v mm_x="$moving_with_meter_xserver" \
    -v mm_m="$moving_with_meter_meter" -v mm_n="$moving_with_meter_events" '
function above_rest(moving, wall, rest, rest_wall) {
    return (moving - rest * wall / rest_wall) / t;
}
BEGIN {
    meter = above_rest(mm_m, mm_w, rm_m, rm_w) / mm_n;
    xserver_alone = above_rest(ma_x, ma_w, ra_x, ra_w) / ma_n;
    xserver_with_meter = above_rest(mm_x, mm_w, rm_x, rm_w) / mm_n;
    printf "mouse load: %d windows, %d motion events at %d/s; back at rest %d s after them " \
        "without the meter, %d s with it\n", windows, mm_n, rate, settled_alone, settled_with;
    printf "meter CPU at rest beside the load windows: %.1f %%\n", 100 * rm_m / t / rm_w;
    printf "X server CPU at rest: %.1f %% without the meter, %.1f %% with it\n", \
        100 * ra_x / t / ra_w, 100 * rm_x / t / rm_w;
    printf "X server CPU per mouse event without the meter: %.1f µs\n", 1e6 * xserver_alone;
    printf "meter CPU per mouse event: %.1f µs (above rest)\n", 1e6 * meter;
    printf "X server CPU per mouse event: %.1f µs (above the same motion without the meter)\n", \
        1e6 * (xserver_with_meter - xserver_alone);
}'
