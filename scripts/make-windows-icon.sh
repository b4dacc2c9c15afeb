#!/usr/bin/env bash
# Makes src/win32/Dialora.ico, the Windows program's icon, from the same drawing as
# packaging/org.dialora.Dialora.svg (repeated here in ImageMagick's drawing language, which
# needs no SVG renderer). Run it after changing the icon; needs ImageMagick.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mvg=$(mktemp --suffix=.mvg)
png=$(mktemp --suffix=.png)
trap 'rm -f "$mvg" "$png"' EXIT

tick() { # angle, inner radius end y, stroke width
    printf 'push graphic-context\n translate 64,100 rotate %s translate -64,-100\n' "$1"
    printf ' stroke #202020 stroke-width %s line 64,46 64,%s\npop graphic-context\n' "$3" "$2"
}
{
    echo 'viewbox 0 0 256 256'
    echo 'affine 2 0 0 2 0 0'
    echo 'stroke-linecap round'
    echo 'fill #3a3e44 roundrectangle 6,14 122,114 14,14'
    echo 'fill #f3ead0 roundrectangle 14,22 114,106 8,8'
    echo "fill none stroke #202020 stroke-width 3 path 'M 22.6 65.3 A 54 54 0 0 1 82.5 49.3'"
    echo "stroke #d01c1c stroke-width 6 path 'M 82.5 49.3 A 54 54 0 0 1 105.4 65.3'"
    for angle in -50 -30 -10 10 20 35 50; do tick "$angle" 39 2.5; done
    for angle in -40 -20 0; do tick "$angle" 42 2; done
    printf 'push graphic-context\n translate 64,100 rotate 14 translate -64,-100\n'
    printf ' stroke #c00000 stroke-width 3 line 64,100 64,42\npop graphic-context\n'
    echo 'stroke none fill #2a2a2a circle 64,100 71,100'
} >"$mvg"
convert -size 256x256 xc:none -draw "$(cat "$mvg")" "$png"
convert "$png" -define icon:auto-resize=256,64,48,32,24,16 "$root/src/win32/Dialora.ico"
