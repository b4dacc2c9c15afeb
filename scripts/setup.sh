#!/usr/bin/env bash
# Installs the Debian packages the project needs (only those missing), then configures and
# builds into build/. Sourced by run.sh and test.sh; safe to run again.
set -euo pipefail

DIALORA_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

DIALORA_PACKAGES=(
    # build
    cmake ninja-build g++ pkg-config
    qt6-base-dev libgl-dev libxcb1-dev libxcb-randr0-dev libxcb-res0-dev libxcb-record0-dev libsimpleini-dev
    libxcb-xtest0-dev # the mouse load tool of scripts/measure-mouse.sh
    libgtest-dev libbenchmark-dev
    # fuzzing (scripts/fuzz.sh)
    clang libclang-rt-14-dev
    # desktop: virtual X server, window manager, input, window inspection, screenshots,
    # monitor layouts
    xvfb openbox xdotool x11-utils imagemagick x11-xserver-utils
    xclip # the primary selection that a middle-click pastes
    # fonts the meter's face names (sans, serif and Tahoma)
    fonts-liberation fonts-wine
)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_missing_packages() {
    local missing=()
    local package
    for package in "${DIALORA_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' \
            || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
}

# build_tree DIR [extra cmake options...]
build_tree() {
    local dir=$1
    shift
    cmake -S "$DIALORA_ROOT" -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" -j"$(nproc)"
}

install_missing_packages
