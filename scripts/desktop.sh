#!/usr/bin/env bash
# Shared by run.sh, measure.sh and measure-mouse.sh: a virtual display when there is none,
# the stand-in host, and a settings folder that points the meter at it. Expects BIN and PORT
# to be set.

children=()
# Newest first, so that the programs go before the display they are on.
stop_children() {
    local i
    for ((i = ${#children[@]} - 1; i >= 0; i--)); do kill "${children[i]}" 2>/dev/null || true; done
    # Only these: a caller may have other processes in the background that stay.
    ((${#children[@]} == 0)) || wait "${children[@]}" 2>/dev/null || true
}

# wait_until WHAT SECONDS COMMAND...: runs COMMAND every 0.05 s until it succeeds; when it
# has not within SECONDS, says that WHAT did not come up and fails.
wait_until() {
    local what=$1 seconds=$2 tries
    shift 2
    for ((tries = seconds * 20; tries > 0; tries--)); do
        "$@" && return 0
        sleep 0.05
    done
    echo "$what did not come up within $seconds s" >&2
    return 1
}

have_display() {
    [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1
}

# Xvfb with openbox; exports DISPLAY and sets xserver to the pid of Xvfb.
start_virtual_display() {
    local fdfile
    fdfile=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fdfile" 2>/dev/null &
    xserver=$!
    children+=($xserver)
    wait_until "the virtual X server (Xvfb)" 5 test -s "$fdfile" || { rm -f "$fdfile"; return 1; }
    export DISPLAY=":$(tr -d '\n' <"$fdfile")"
    rm -f "$fdfile"
    export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
    openbox --sm-disable --startup "touch $fdfile" >/dev/null 2>&1 &
    children+=($!)
    wait_until "the window manager (openbox) on the virtual display $DISPLAY" 5 test -e "$fdfile" \
        || return 1
    rm -f "$fdfile"
}

# The stand-in host with its window at 300,200; extra arguments go to it.
start_host() {
    local ready
    ready=$(mktemp)
    "$BIN/ObrinRGX" --port "$PORT" --geometry 300,200,480,300 "$@" >"$ready" 2>&1 &
    children+=($!)
    wait_until "the stand-in host ObrinRGX on port $PORT" 5 grep -q listening "$ready" \
        || { cat "$ready" >&2; rm -f "$ready"; return 1; }
    rm -f "$ready"
}

# A settings folder for the first meter: the host on 127.0.0.1:$PORT and the meter just
# right of the host's window. Exports APPDATA.
use_demo_settings() {
    export APPDATA=$1
    mkdir -p "$APPDATA/Tarvik/Dialora"
    cat >"$APPDATA/Tarvik/Dialora/Dialora_Rx1.ini" <<INI
[Rx1]
Idx=1
[Needles]
PeakActive=1
[Form]
RGX_SM_offset_X=-492
RGX_SM_offset_Y=0
StayOnTop=1
[RGXIpData]
IpAddress=127.0.0.1
IpPort=$PORT
INI
}

# Sets BIN to the programs to measure or run: those in DIALORA_BIN when given (an older
# build, say), else the tree's own build in DIALORA_BUILD (build/ unless set), brought up to
# date. The mouse load tool always comes from the tree's build, as LOAD.
use_binaries() {
    local build=${DIALORA_BUILD:-$DIALORA_ROOT/build}
    if [ -n "${DIALORA_BIN:-}" ]; then
        build_targets "$build" dialora_mouse_load >/dev/null
        BIN=$DIALORA_BIN
    else
        build_tree "$build"
        BIN=$build/bin
    fi
    LOAD=$build/bin/dialora_mouse_load
}
