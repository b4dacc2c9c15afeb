#!/bin/sh
# Runs a Windows program of the build under Wine: ctest's emulator for build-windows. Wine's
# debug channels stay quiet unless WINEDEBUG asks for them, and the prefix is WINEPREFIX
# (ctest --preset windows sets it to build-windows/wineprefix).
export WINEDEBUG="${WINEDEBUG:--all}"
exec wine "$@"
