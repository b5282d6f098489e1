#!/usr/bin/env bash
# Usage: ./run.sh
# Installs the packages that building and running need (scripts/setup.sh), builds the VST3
# plug-in and the standalone program in Release, installs both for the current user
# (scripts/install.sh) and starts the installed program. Without a display the program runs
# without a window; Ctrl+C or SIGTERM ends it, and its state is kept.
source "$(dirname "${BASH_SOURCE[0]}")/scripts/usage.sh" "$@"
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/scripts/setup.sh"
WBM_BUILD_TARGETS="Wellenbildmeister_VST3 Wellenbildmeister_Standalone" "$root/scripts/build.sh"
"$root/scripts/install.sh" "$root/build/Wellenbildmeister_artefacts/Release"

exec "$HOME/.local/bin/divorarorez-odurodavodivuvuva"
