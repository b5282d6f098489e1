#!/usr/bin/env bash
# Usage: scripts/build.sh [CMAKE-OPTION...]   (WBM_BUILD_TARGETS="TARGET..." builds only those)
# Configures and builds in Release into build/ (or the folder WBM_BUILD_DIR names):
# everything (plug-in, standalone program, tests, benchmark), or only the targets named in
# WBM_BUILD_TARGETS. Extra arguments go to the CMake configure step, after the defaults.
source "$(dirname "${BASH_SOURCE[0]}")/usage.sh" "$@"
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${WBM_BUILD_DIR:-$root/build}"

# JUCE stamps build dates into its sources; these settings let ccache hit across clones.
export CCACHE_SLOPPINESS=time_macros
export CCACHE_NOHASHDIR=1
export CCACHE_BASEDIR="$root"

generator=()
if [ ! -f "$build/CMakeCache.txt" ]; then
    generator=(-G Ninja)
fi

cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release "$@"
targets=()
for target in ${WBM_BUILD_TARGETS:-}; do
    targets+=(--target "$target")
done
cmake --build "$build" --parallel "$(nproc)" "${targets[@]}"
