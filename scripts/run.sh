#!/usr/bin/env bash
# The meter beside the stand-in host. On a desktop both open on it and the script waits
# until the meter is closed; without a display both run for a few seconds on a virtual X
# server and the script prints the path of a screenshot.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

build_tree "$DIALORA_ROOT/build"
BIN="$DIALORA_ROOT/build/bin"
PORT=${DIALORA_PORT:-6969}
SHOT=${DIALORA_SCREENSHOT:-$DIALORA_ROOT/build/dialora-screenshot.png}
children=()
cleanup() {
    local pid
    for pid in "${children[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
}
trap cleanup EXIT

start_virtual_display() {
    local fdfile
    fdfile=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fdfile" 2>/dev/null &
    children+=($!)
    for _ in $(seq 100); do [ -s "$fdfile" ] && break; sleep 0.05; done
    export DISPLAY=":$(tr -d '\n' <"$fdfile")"
    rm -f "$fdfile"
    openbox --sm-disable >/dev/null 2>&1 &
    children+=($!)
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.05
    done
}

start_host() {
    local ready
    ready=$(mktemp)
    "$BIN/ObrinRGX" --port "$PORT" --geometry 300,200,480,300 >"$ready" 2>&1 &
    children+=($!)
    for _ in $(seq 100); do grep -q listening "$ready" && break; sleep 0.05; done
    rm -f "$ready"
}

headless=0
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
    headless=1
    start_virtual_display
fi

start_host
if [ "$headless" -eq 1 ]; then
    "$BIN/Dialora" &
    children+=($!)
    sleep "${DIALORA_SECONDS:-4}"
    import -window root "$SHOT"
    echo "Screenshot: $SHOT"
else
    "$BIN/Dialora"
fi
