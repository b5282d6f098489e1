#!/usr/bin/env bash
# Redraws the program's icons from the badge emblem (ImageMagick). The PNGs are committed;
# run this only after the badge changes.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
for size in 16 32 48 256; do
    convert -background none -density 600 "$root/resources/vorla-badge.svg" \
        -filter Lanczos -resize "${size}x${size}" -strip "PNG32:$root/resources/icons/icon-$size.png"
done
