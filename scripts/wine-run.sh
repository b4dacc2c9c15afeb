#!/bin/sh
# Runs a Windows program of the build under Wine: ctest's emulator for build-windows. Wine's
# debug channels stay quiet unless WINEDEBUG asks for them, and the prefix is WINEPREFIX
# (ctest --preset windows sets it to build-windows/wineprefix).
#
# Now and then Wine's loader fails an assertion of the system's dynamic linker while the
# process ends, after the program itself has finished ("Inconsistency detected by ld.so"):
# the program is then run once more, and that run's outcome counts.
export WINEDEBUG="${WINEDEBUG:--all}"
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
for attempt in 1 2; do
    wine "$@" >"$out" 2>"$err"
    status=$?
    if [ "$status" -eq 0 ] || ! grep -q "Inconsistency detected by ld.so" "$err"; then
        break
    fi
done
cat "$out"
cat "$err" >&2
exit "$status"
