#!/usr/bin/env bash
# Usage: ./build-windows.sh [CMAKE-OPTION...]
# Installs what is missing and cross-builds the Windows x86-64 deliverables with MinGW-w64
# into build-windows/: the VST3 module, the standalone program and the Windows host program
# that the tests under Wine drive. Extra arguments go to the CMake configure step.
source "$(dirname "${BASH_SOURCE[0]}")/scripts/usage.sh" "$@"
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$root/build-windows"
"$root/scripts/setup-windows.sh"
deps="$("$root/scripts/build-windows-deps.sh" | tail -n 1)"

# JUCE stamps build dates into its sources; these settings let ccache hit across clones.
export CCACHE_SLOPPINESS=time_macros
export CCACHE_NOHASHDIR=1
export CCACHE_BASEDIR="$root"
# JUCE's packaging of a plug-in with an icon runs the Windows command attrib.
export PATH="$root/cmake/mingw/bin:$PATH"

generator=()
if [ ! -f "$build/CMakeCache.txt" ]; then
    generator=(-G Ninja)
fi

cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/MinGW-w64.cmake" -DWBM_WINDOWS_DEPS="$deps" -DWBM_BUILD_TESTS=OFF "$@"
cmake --build "$build" --parallel "$(nproc)" \
    --target Wellenbildmeister_VST3 Wellenbildmeister_Standalone WellenbildmeisterWindowsHost

artefacts="$build/Wellenbildmeister_artefacts/Release"
echo "VST3 module:        $artefacts/VST3/Divorarorez Odurodavodivuvuva.vst3"
echo "standalone program: $artefacts/Standalone/Divorarorez Odurodavodivuvuva.exe"
