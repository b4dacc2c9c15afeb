#!/usr/bin/env bash
# Checks of the installed meter and its Debian package, one per call:
#   check-package.sh CHECK BUILD WORK VERSION
# BUILD is the build folder, WORK a folder of the checks' own, VERSION the project's version.
# "stage" installs the build into WORK/stage (as a package would, under /usr), the stand-in
# host's component into WORK/devtools, and makes the package in WORK/deb; the other checks
# look at those. CMAKE and CPACK name the programs to use.
set -euo pipefail

check=$1 build=$2 work=$3 version=$4
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
app_id=org.dialora.Dialora
stage=$work/stage

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# The files and links under a tree, as paths relative to it, one a line and sorted.
files_under() {
    (cd "$1" && find . -type f -o -type l) | sed 's|^\./||' | LC_ALL=C sort
}

the_package() {
    local debs=("$work"/deb/dialora_*.deb)
    [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single package in $work/deb"
    echo "${debs[0]}"
}

# expect_same WHAT EXPECTED ACTUAL: fails with a diff when the two texts differ.
expect_same() {
    diff -u --label expected --label "$1" <(echo "$2") <(echo "$3") || fail "$1 differs"
}

stage() {
    rm -rf "$work"
    mkdir -p "$work"
    DESTDIR=$stage "$CMAKE" --install "$build" --prefix /usr >/dev/null
    DESTDIR=$work/devtools "$CMAKE" --install "$build" --prefix /usr --component devtools \
        >/dev/null
    (cd "$build" && "$CPACK" -G DEB -B "$work/deb" >"$work/cpack.log") \
        || { cat "$work/cpack.log"; fail "cpack"; }
}

# The default install, the package and the stand-in host's component each hold exactly
# their files.
file_list() {
    local expected package_files
    expected=$(cat "$here/installed-files.txt")
    expect_same "the staged install" "$expected" "$(files_under "$stage")"
    package_files=$(dpkg-deb --fsys-tarfile "$(the_package)" | tar -t | grep -v '/$' \
        | sed 's|^\./||' | LC_ALL=C sort)
    expect_same "the package's files" "$expected" "$package_files"
    expect_same "the devtools component" "usr/bin/ObrinRGX" "$(files_under "$work/devtools")"
}

# The control fields that the build computes or takes from the project.
control() {
    local deb depends
    deb=$(the_package)
    dpkg-deb -I "$deb"
    expect_same "Package" dialora "$(dpkg-deb -f "$deb" Package)"
    expect_same "Version" "$version" "$(dpkg-deb -f "$deb" Version)"
    expect_same "Section" hamradio "$(dpkg-deb -f "$deb" Section)"
    expect_same "the changelog's version" "$version" \
        "$(zcat "$stage/usr/share/doc/dialora/changelog.gz" | dpkg-parsechangelog -l - -S Version)"
    depends=$(dpkg-deb -f "$deb" Depends)
    # Qt's widgets library stands for what shlibdeps found; the fonts are named by hand.
    local needed
    for needed in libqt6widgets6 libc6 fonts-liberation fonts-wine; do
        [[ ",$depends," =~ [,\ ]$needed[\ ,] ]] || fail "Depends lacks $needed: $depends"
    done
}

desktop_entry() {
    local output
    output=$(desktop-file-validate "$stage/usr/share/applications/$app_id.desktop" 2>&1) \
        || { echo "$output"; fail "desktop-file-validate"; }
    echo "$output"
    # Hints are advice; errors and warnings are not.
    ! grep -E ': (error|warning):' <<<"$output" || fail "desktop-file-validate complained"
}

# --no-net: the screenshot's address is not fetched.
metainfo() {
    appstreamcli validate --no-net --pedantic \
        "$stage/usr/share/metainfo/$app_id.metainfo.xml" || fail "appstreamcli validate"
    # The tree as a whole: the launchable's desktop entry and the icon it names.
    appstreamcli validate-tree --no-net "$stage/usr" || fail "appstreamcli validate-tree"
    expect_same "the metainfo's release" "$version" \
        "$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' \
            "$stage/usr/share/metainfo/$app_id.metainfo.xml")"
}

# Warnings and notes are listed; an error fails.
lintian_check() {
    local deb
    deb=$(the_package)
    lintian --fail-on error --display-info "$deb" || fail "lintian reports errors"
    echo "lintian ran on $(basename "$deb")"
}

manual_page() {
    local page=$stage/usr/share/man/man1/Dialora.1.gz errors
    errors=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >"$work/Dialora.1.txt") \
        || fail "man -l failed: $errors"
    [ -z "$errors" ] || { echo "$errors"; fail "man reports warnings"; }
    grep -q 'EXIT STATUS' "$work/Dialora.1.txt" || fail "the page renders without its sections"
}

# The installed meter answers without a display.
version() {
    local output status=0
    output=$(env -u DISPLAY "$stage/usr/bin/Dialora" --version 2>"$work/version.err") || status=$?
    cat "$work/version.err" >&2
    [ "$status" -eq 0 ] || fail "Dialora --version exited with $status"
    expect_same "Dialora --version" "Dialora $version" "$output"
}

# Installs and removes the package in a throw-away root of its own, with no other package
# there (hence --force-depends); afterwards nothing of it may be left.
install_remove() {
    local root=$work/root deb left
    deb=$(the_package)
    rm -rf "$root"
    mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
    touch "$root/var/lib/dpkg/status"
    dpkg --root="$root" --force-depends --force-not-root -i "$deb"
    expect_same "the files in the throw-away root" "$(cat "$here/installed-files.txt")" \
        "$(files_under "$root" | grep -v '^var/lib/dpkg/')"
    dpkg --root="$root" --force-not-root -r dialora
    left=$(cd "$root" && find . -mindepth 1 -path ./var -prune -o -print)
    [ -z "$left" ] || fail "left after removal: $left"
}

case $check in
stage | file_list | control | desktop_entry | metainfo | manual_page | version | install_remove)
    "$check" ;;
lintian) lintian_check ;;
*) fail "unknown check $check" ;;
esac
