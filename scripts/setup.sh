#!/usr/bin/env bash
# Installs the Debian packages of the groups a script needs (those missing only) and offers
# build_tree and build_targets to configure and build a tree. Each script names its groups as
# it sources this:
#     source scripts/setup.sh build test
# Run by itself, `scripts/setup.sh GROUP...` installs those groups. Safe to run again. The
# groups:
#   build          compilers, CMake, Qt, XCB and the test and benchmark libraries
#   demo           a virtual X server with a window manager, screenshots, and the fonts the
#                  meter's face names: the meter beside the stand-in host (run.sh, measure.sh)
#   test           what the tests use beside the build: demo's desktop, a Wayland compositor
#                  that runs nested in it, the tools the desktop tests drive them with, the
#                  style check, and package-check (test.sh)
#   package-check  the Debian tools that check the install rules and the package
#   fuzz           clang and its sanitizer runtimes (fuzz.sh)
#   windows        the mingw-w64 cross compiler, Wine to run its programs, GoogleTest's
#                  sources to build it for Windows (test.sh's Windows pass), and NSIS for
#                  the setup program
set -euo pipefail

DIALORA_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Each group's packages; "@name" stands for the packages of the group name.
packages_build=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev libgl-dev libxcb1-dev libxcb-randr0-dev libxcb-res0-dev libxcb-record0-dev libsimpleini-dev
    libxcb-xtest0-dev # the mouse load tool of scripts/measure-mouse.sh
    libgtest-dev libbenchmark-dev
)
packages_demo=(
    xvfb openbox x11-utils imagemagick
    fonts-liberation fonts-wine # the meter's face names sans, serif and Tahoma
    strace # measure.sh counts system calls
)
packages_test=(
    @demo
    xdotool # input
    x11-xserver-utils # monitor layouts
    xclip # the primary selection that a middle-click pastes
    mutter xwayland dbus-daemon # a Wayland desktop, nested in the virtual X server
    clang-format # the house style
    @package-check
)
packages_package_check=(
    desktop-file-utils appstream lintian man-db groff-base
    dpkg-dev file # CPack's shlibdeps: dpkg-shlibdeps, and file to find the binaries
)
packages_fuzz=(clang libclang-rt-14-dev)
packages_windows=(
    cmake ninja-build
    g++-mingw-w64-x86-64-posix # posix threads: GoogleTest needs std::thread
    wine wine64
    xvfb # the desktop services' tests make windows
    googletest # sources only: Debian has no mingw build of it
    nsis # the setup program
)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# add_group NAME: appends the packages of the group NAME to `wanted`.
add_group() {
    local list="packages_${1//-/_}[@]"
    declare -p "packages_${1//-/_}" >/dev/null 2>&1 || {
        echo "setup.sh: no group \"$1\" (build, demo, test, package-check, fuzz, windows)" >&2
        return 1
    }
    local package
    for package in "${!list}"; do
        if [[ $package == @* ]]; then
            add_group "${package#@}" || return 1
        else
            wanted+=("$package")
        fi
    done
}

# install_groups GROUP...: installs the groups' packages that are missing.
install_groups() {
    local wanted=() missing=() group package
    for group in "$@"; do add_group "$group" || return 1; done
    for package in "${wanted[@]}"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' \
            || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
}

# build_tree DIR [extra cmake options...]: configures DIR and builds everything in it.
build_tree() {
    local dir=$1
    shift
    cmake -S "$DIALORA_ROOT" -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" -j"$(nproc)"
}

# build_targets DIR TARGET...: configures DIR and builds only the targets named, for a script
# that runs just those: the tests and benchmarks are most of the build.
build_targets() {
    local dir=$1
    shift
    cmake -S "$DIALORA_ROOT" -B "$dir" -G Ninja >/dev/null
    cmake --build "$dir" -j"$(nproc)" --target "$@"
}

install_groups "$@"
