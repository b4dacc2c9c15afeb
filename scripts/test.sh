#!/usr/bin/env bash
# The whole test suite from a fresh machine: packages, build, then every test (unit tests
# without a display, desktop tests each on their own Xvfb).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

build_tree "$DIALORA_ROOT/build"
cd "$DIALORA_ROOT/build"
ctest --output-on-failure -j"$(nproc)" "$@"
