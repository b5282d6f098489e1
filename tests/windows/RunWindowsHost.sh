#!/usr/bin/env bash
# Runs the Windows VST3 host on the built Windows module under Wine, against the Linux
# engine's output for the same input.
# Usage: RunWindowsHost.sh <engine reference program> <host .exe> <module .vst3 bundle>
set -euo pipefail

reference_program="$1"
host="$2"
bundle="$3"

source "$(dirname "${BASH_SOURCE[0]}")/WinePrefix.sh"

"$reference_program" "$wine_scratch/reference.bin"
"$wine" "$host" "$(windows_path "$bundle")" "$(windows_path "$wine_scratch/reference.bin")"
