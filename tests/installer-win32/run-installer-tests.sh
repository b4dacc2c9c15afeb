#!/usr/bin/env bash
# run-installer-tests.sh TESTS SETUP PREFIX: runs the installer's tests (the Windows program
# TESTS) on the setup program SETUP in a Wine prefix made afresh in PREFIX, with an X server
# and a wineserver of its own, and ends them, and every Wine process with them, however the
# tests end, and the prefix with them. Wine's own output goes to PREFIX.log and
# PREFIX.session.log; the tests' to standard output.
set -euo pipefail
tests=$1 setup=$2 prefix=$3
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$root/scripts/wine-session.sh"

# The session's services would keep the caller's output open until they end.
start_wine_session "$prefix" >"$prefix.session.log" 2>&1
# A prefix is about 700 MB: it goes with the session, whatever the outcome.
trap 'end_wine_session; rm -rf "$prefix"' EXIT
DIALORA_SETUP_PROGRAM=$(winepath -w "$setup")
export DIALORA_SETUP_PROGRAM
"$root/scripts/wine-run.sh" "$tests"
