#!/usr/bin/env bash
# Installs what is missing, builds, installs the VST3 plug-in into ~/.vst3 and the program's
# menu entry and icons under ~/.local/share, and starts the standalone program.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/scripts/setup.sh"
WBM_BUILD_TARGETS="Wellenbildmeister_VST3 Wellenbildmeister_Standalone" "$root/scripts/build.sh"

name="Divorarorez Odurodavodivuvuva"
artefacts="$root/build/Wellenbildmeister_artefacts/Release"

"$root/scripts/install.sh" "$artefacts"

program="$artefacts/Standalone/$name"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found, so the standalone program was not started."
    echo "Start it under a virtual display with:"
    echo "  xvfb-run -a \"$program\""
    exit 0
fi

exec "$program"
