#!/usr/bin/env bash
# The whole test suite from a fresh machine: packages, build, then every test (unit tests
# without a display, desktop tests each on their own Xvfb, and the checks of the install and
# the Debian package); then the same suite once more, built with AddressSanitizer and
# UndefinedBehaviorSanitizer, less the package checks, which belong to the plain build; then
# the portable part's tests, built for Windows and run under Wine.
# Arguments go to every ctest run; DIALORA_TEST_BUILDS names the passes to run, of "plain
# sanitized windows" (all three unless set). Every build treats compiler warnings as errors.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh" build test windows

BUILDS=${DIALORA_TEST_BUILDS:-plain sanitized windows}

run_suite() {
    local dir=$1
    cd "$dir"
    ctest --output-on-failure -j"$(nproc)" "$@"
}

# The Windows build's tests, under Wine in a prefix made afresh for the run, with one
# wineserver kept up for the run: a test process then starts in about a tenth of the time. The
# wineserver, and every Wine process with it, ends with the pass, whatever its outcome. Run in
# a subshell: the traps are the pass's own.
run_windows() {
    cd "$DIALORA_ROOT"
    cmake --preset windows >/dev/null
    cmake --build --preset windows -j"$(nproc)"
    export WINEPREFIX=$DIALORA_ROOT/build-windows/wineprefix WINEDEBUG=-all
    # No Mono or Gecko: the tests need neither, and the prefix is made without asking for them.
    export WINEDLLOVERRIDES="mscoree,mshtml="
    # A run killed outright (SIGKILL) left its wineserver up: end it with its prefix.
    wineserver -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    trap 'exit 130' INT
    trap 'exit 143' TERM
    # The desktop services' tests make windows: the pass brings its own X server, and Xvfb
    # writes the number of the display it took to descriptor 3.
    local displayFile=$DIALORA_ROOT/build-windows/xvfb-display
    : >"$displayFile"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 3>"$displayFile" >/dev/null 2>&1 &
    local xvfb=$!
    trap "wineserver -k 2>/dev/null || true; wineserver -w; kill $xvfb 2>/dev/null || true" EXIT
    until [ -s "$displayFile" ]; do
        kill -0 "$xvfb" 2>/dev/null || { echo "Xvfb did not start" >&2; return 1; }
        sleep 0.1
    done
    export DISPLAY=:$(cat "$displayFile")
    wineserver -p
    # wineboot starts Wine's own services in this server's session before any test does: a
    # test that started them itself hung at its end when ctest ran two at once.
    local log=$DIALORA_ROOT/build-windows/wineboot.log
    wineboot -i >"$log" 2>&1 || { cat "$log" >&2; return 1; }
    # Wine lacks Arial, Times New Roman and Microsoft Sans Serif (GDI+'s sans-serif), and GDI+
    # then draws no text: the Liberation faces take their place with their metrics. Tahoma is
    # Wine's own.
    local face
    for face in "Arial=Liberation Sans" "Times New Roman=Liberation Serif" \
        "Microsoft Sans Serif=Liberation Sans"; do
        wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "${face%%=*}" \
            /d "${face#*=}" /f >>"$log" 2>&1 || { cat "$log" >&2; return 1; }
    done
    ctest --preset windows -j"$(nproc)" "$@"
}

if [[ " $BUILDS " == *" plain "* ]]; then
    build_tree "$DIALORA_ROOT/build" -DDIALORA_WERROR=ON
    (run_suite "$DIALORA_ROOT/build" "$@")
fi

if [[ " $BUILDS " == *" sanitized "* ]]; then
    build_tree "$DIALORA_ROOT/build-asan" -DDIALORA_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DDIALORA_WERROR=ON
    # Every process the tests start inherits these: a report ends it with a failure, and the
    # run below looks for reports of processes whose end no test checks.
    export ASAN_OPTIONS="detect_leaks=1"
    export LSAN_OPTIONS="suppressions=$DIALORA_ROOT/scripts/lsan.supp"
    export UBSAN_OPTIONS="print_stacktrace=1"
    (run_suite "$DIALORA_ROOT/build-asan" "$@")
    if grep -E -n 'ERROR: (Address|Leak)Sanitizer|runtime error:' \
        "$DIALORA_ROOT/build-asan/Testing/Temporary/LastTest.log"; then
        echo "sanitizer reports found (build-asan/Testing/Temporary/LastTest.log)" >&2
        exit 1
    fi
fi

if [[ " $BUILDS " == *" windows "* ]]; then
    (run_windows "$@")
fi
