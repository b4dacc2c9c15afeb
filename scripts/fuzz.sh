#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, with the address and undefined-behaviour sanitizers)
# into build-fuzz/ and runs each for a bounded time, DIALORA_FUZZ_SECONDS (default 60) each,
# on one core. Each target starts from its seeds in fuzz/corpus/<target>; what it adds goes to
# build-fuzz/corpus/<target>, so the committed seeds stay small. Names of targets given as
# arguments run only those. Exits non-zero when a target finds a crash, a leak or a sanitizer
# report; the input that caused it is left in build-fuzz/findings/.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh" build fuzz

FUZZ_BUILD="$DIALORA_ROOT/build-fuzz"
FUZZ_SECONDS=${DIALORA_FUZZ_SECONDS:-60}
TARGETS=("$@")
[ ${#TARGETS[@]} -gt 0 ] || TARGETS=(receive settings ip_string convert_str level_frequency)

CC=clang CXX=clang++ cmake -S "$DIALORA_ROOT" -B "$FUZZ_BUILD" -G Ninja -DDIALORA_FUZZ=ON \
    -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$FUZZ_BUILD" -j"$(nproc)" --target dialora_fuzzers

export QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS="suppressions=$DIALORA_ROOT/scripts/lsan.supp"

# run_target NAME: runs fuzz_NAME; prints its execution count; fails on a find.
run_target() {
    local name=$1
    local corpus="$FUZZ_BUILD/corpus/$name"
    local findings="$FUZZ_BUILD/findings/$name"
    local log="$FUZZ_BUILD/fuzz-$name.log"
    mkdir -p "$corpus" "$findings"
    cp -n "$DIALORA_ROOT/fuzz/corpus/$name/"* "$corpus/"
    local status=0
    # -max_len: the receive path needs streams beyond its 4096-byte limit on unfinished replies.
    "$FUZZ_BUILD/bin/fuzz_$name" "$corpus" -max_total_time="$FUZZ_SECONDS" -max_len=8192 \
        -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$findings/" >"$log" 2>&1 || status=$?
    local runs
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "fuzz_$name: ${runs:-?} executions in ${FUZZ_SECONDS} s (log: $log)"
    if [ "$status" -ne 0 ]; then
        echo "fuzz_$name found a fault:"
        grep -E 'ERROR|SUMMARY|Property failed|Test unit written' "$log" || tail -n 20 "$log"
        return 1
    fi
}

failed=0
for name in "${TARGETS[@]}"; do
    run_target "$name" || failed=1
done
exit $failed
