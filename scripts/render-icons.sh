#!/usr/bin/env bash
# Usage: scripts/render-icons.sh
# Redraws the program's icons from the badge emblem with ImageMagick, which reads the SVG
# through librsvg's rsvg-convert (both installed when missing). The PNGs are committed; run
# this only after the badge changes.
source "$(dirname "${BASH_SOURCE[0]}")/usage.sh" "$@"
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh" imagemagick librsvg2-bin
for size in 16 32 48 256; do
    convert -background none -density 600 "$root/resources/vorla-badge.svg" \
        -filter Lanczos -resize "${size}x${size}" -strip "PNG32:$root/resources/icons/icon-$size.png"
done
