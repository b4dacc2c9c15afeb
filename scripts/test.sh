#!/usr/bin/env bash
# The whole test suite from a fresh machine: packages, build, then every test (unit tests
# without a display, desktop tests each on their own Xvfb, and the checks of the install and
# the Debian package); then the same suite once more, built with AddressSanitizer and
# UndefinedBehaviorSanitizer, less the package checks, which belong to the plain build.
# Arguments go to both ctest runs; DIALORA_TEST_BUILDS="plain" (or "sanitized") runs only one
# of them. Both builds treat compiler warnings as errors.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh" build test

BUILDS=${DIALORA_TEST_BUILDS:-plain sanitized}

run_suite() {
    local dir=$1
    cd "$dir"
    ctest --output-on-failure -j"$(nproc)" "$@"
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
