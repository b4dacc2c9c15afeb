#!/usr/bin/env bash
# The Windows meter beside the Linux one, measured in one run: each in turn polls the same
# stand-in host, the Windows one (ObrinRGX.exe) under Wine, at the default rates with the
# host's drifting level, for DIALORA_SECONDS (15 unless set) per turn, in the order Windows,
# Linux, Linux, Windows. For each turn it prints the meter's CPU use (user + system time over
# wall time), the wineserver's, which does part of a Wine program's work, and the meter's
# peak memory; then the size of Dialora.exe. Each meter is measured alone: the two count
# each other's processes as copies of the meter.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh" build demo windows
source "$DIALORA_ROOT/scripts/desktop.sh"
source "$DIALORA_ROOT/scripts/wine-session.sh"

PORT=${DIALORA_PORT:-6971}
SECONDS_TO_RUN=${DIALORA_SECONDS:-15}
LINUX_BIN=$DIALORA_ROOT/build/bin
WINDOWS_BIN=$DIALORA_ROOT/build-windows/bin

build_tree "$DIALORA_ROOT/build"
cd "$DIALORA_ROOT"
cmake --preset windows >/dev/null
cmake --build --preset windows --target Dialora ObrinRGX >/dev/null

# cpu_ticks PID: the process's user and system time so far, in clock ticks.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# The Wine process of the Windows meter, once it runs.
windows_meter() {
    local pids
    pids=$(wine_processes 'Dialora\.exe')
    [ -n "$pids" ] && echo "${pids%%$'\n'*}"
}

# measure_turn NAME PID: the turn's line, after the meter has run for the time.
measure_turn() {
    local name=$1 pid=$2 server before serverBefore start after serverAfter end peak
    server=$(pgrep -x wineserver64 || pgrep -x wineserver)
    sleep 1 # start-up is not part of the steady state
    before=$(cpu_ticks "$pid")
    serverBefore=$(cpu_ticks "$server")
    start=$(date +%s.%N)
    sleep "$SECONDS_TO_RUN"
    after=$(cpu_ticks "$pid")
    serverAfter=$(cpu_ticks "$server")
    end=$(date +%s.%N)
    peak=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")
    awk -v name="$name" -v t="$(getconf CLK_TCK)" -v b="$before" -v a="$after" \
        -v sb="$serverBefore" -v sa="$serverAfter" -v s="$start" -v e="$end" -v peak="$peak" \
        'BEGIN { wall = e - s;
                 printf "%-22s %8.1f %% %12.1f %% %10.1f MiB\n", name,
                        100 * (a - b) / t / wall, 100 * (sa - sb) / t / wall, peak / 1024 }'
}

linux_turn() {
    APPDATA=$linuxAppData "$LINUX_BIN/Dialora" &
    local meter=$!
    measure_turn "Dialora (Linux)" "$meter"
    kill "$meter"
    wait "$meter" 2>/dev/null || true
}

windows_turn() {
    wine "$WINDOWS_BIN/Dialora.exe" &
    local loader=$! meter
    wait_until "Dialora.exe" 10 windows_meter >/dev/null
    meter=$(windows_meter)
    measure_turn "Dialora.exe (Wine)" "$meter"
    kill "$meter"
    wait "$loader" 2>/dev/null || true
}

(
    # No virtual desktop: there the host's window would be no X window, which the Linux meter
    # looks for.
    start_wine_session "$DIALORA_ROOT/build-windows/measure-prefix"
    trap 'stop_children; end_wine_session' EXIT

    export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
    linuxAppData=$(mktemp -d)
    use_demo_settings "$linuxAppData"
    windowsAppData=$(winepath -u "$(wine cmd /c echo %APPDATA% | tr -d '\r')")
    mkdir -p "$windowsAppData/Tarvik/Dialora"
    cp "$linuxAppData/Tarvik/Dialora/Dialora_Rx1.ini" "$windowsAppData/Tarvik/Dialora/"

    ready=$(mktemp)
    wine "$WINDOWS_BIN/ObrinRGX.exe" --port "$PORT" --geometry 300,200,480,300 >"$ready" 2>&1 &
    children+=($!)
    wait_until "the stand-in host ObrinRGX.exe on port $PORT" 30 grep -q listening "$ready"

    printf "%-22s %10s %14s %14s\n" "meter" "CPU" "wineserver" "peak memory"
    windows_turn
    linux_turn
    linux_turn
    windows_turn
)
# The build keeps its debugging information; an installed program goes without it.
stripped=$(mktemp)
x86_64-w64-mingw32-strip -o "$stripped" "$WINDOWS_BIN/Dialora.exe"
awk -v built="$(stat -c %s "$WINDOWS_BIN/Dialora.exe")" -v bare="$(stat -c %s "$stripped")" \
    'BEGIN { printf "Dialora.exe: %.2f MiB as built, %.2f MiB (%d bytes) stripped\n",
             built / 1048576, bare / 1048576, bare }'
rm -f "$stripped"
