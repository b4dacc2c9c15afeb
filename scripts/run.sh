#!/usr/bin/env bash
# The meter beside the stand-in host. On a desktop both open on it and the script waits
# until the meter is closed; without a display both run for a few seconds on a virtual X
# server and the script prints the path of a screenshot.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh" build demo
source "$DIALORA_ROOT/scripts/desktop.sh"

build_targets "$DIALORA_ROOT/build" Dialora ObrinRGX
BIN="$DIALORA_ROOT/build/bin"
PORT=${DIALORA_PORT:-6969}
SHOT=${DIALORA_SCREENSHOT:-$DIALORA_ROOT/build/dialora-screenshot.png}
trap stop_children EXIT

# The demo keeps its settings apart from the user's own.
use_demo_settings "$DIALORA_ROOT/build/demo-appdata"

if have_display; then
    start_host
    "$BIN/Dialora"
else
    start_virtual_display
    start_host
    "$BIN/Dialora" &
    children+=($!)
    sleep "${DIALORA_SECONDS:-4}"
    import -window root "$SHOT"
    echo "Screenshot: $SHOT"
fi
