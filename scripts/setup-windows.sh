#!/usr/bin/env bash
# Usage: scripts/setup-windows.sh
# Installs what the Windows cross build and its tests under Wine need on top of the Linux
# build's packages: MinGW-w64 with its zlib, Wine, apt's source tools for libjpeg-turbo and
# libpng, and xdotool, which drives the program. Installs nothing when all is there.
source "$(dirname "${BASH_SOURCE[0]}")/usage.sh" "$@"
set -euo pipefail

exec "$(dirname "${BASH_SOURCE[0]}")/setup.sh" \
    g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine64 dpkg-dev xdotool
