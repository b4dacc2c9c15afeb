#!/usr/bin/env bash
# The whole test suite from a fresh machine: packages, build, then every test (unit tests
# without a display, desktop tests each on their own Xvfb, and the checks of the install and
# the Debian package); then the same suite once more, built with AddressSanitizer and
# UndefinedBehaviorSanitizer, less the package checks, which belong to the plain build; then
# the Windows build's tests (the portable part, the Windows backends and the Windows meter on
# the desktop) under Wine.
# Arguments go to every ctest run; DIALORA_TEST_BUILDS names the passes to run, of "plain
# sanitized windows" (all three unless set). Every build treats compiler warnings as errors.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh" build test windows
source "$DIALORA_ROOT/scripts/wine-session.sh"

BUILDS=${DIALORA_TEST_BUILDS:-plain sanitized windows}

run_suite() {
    local dir=$1
    cd "$dir"
    ctest --output-on-failure -j"$(nproc)" "$@"
}

# The Windows build's tests, under Wine in a prefix made afresh for the run, on Wine's virtual
# desktop, with one wineserver kept up for the run: a test process then starts in about a
# tenth of the time. The wineserver, and every Wine process with it, ends with the pass,
# whatever its outcome. Run in a subshell: the traps are the pass's own.
run_windows() {
    cd "$DIALORA_ROOT"
    cmake --preset windows >/dev/null
    cmake --build --preset windows -j"$(nproc)"
    start_wine_session "$DIALORA_ROOT/build-windows/wineprefix" virtual-desktop
    ctest --preset windows -j"$(nproc)" "$@"
    # Every program a test starts ends with its test: none may outlive the tests (the EXIT trap
    # then ends it, but the run fails).
    local stray
    stray=$(wine_processes '(Dialora|ObrinRGX|_tests)\.exe')
    if [ -n "$stray" ]; then
        echo "Windows programs left running after the tests:" >&2
        ps -o pid=,args= -p "$(echo $stray)" >&2
        return 1
    fi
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
