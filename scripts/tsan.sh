#!/usr/bin/env bash
# Builds the test that drives the plug-in from a host's audio thread, one of its own threads
# and the message thread at once, with clang and ThreadSanitizer into build-tsan/, and runs
# it: any data race outside the framework's own listed ones fails it. Extra arguments go to
# the CMake configure step.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-tsan"

export CCACHE_SLOPPINESS=time_macros
export CCACHE_NOHASHDIR=1
export CCACHE_BASEDIR="$root"

generator=()
if [ ! -f "$build/CMakeCache.txt" ]; then
    generator=(-G Ninja)
fi

# -O1 keeps the instrumented framework quick enough to paint the editor many times.
cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
    -DWBM_SANITIZE=thread "$@"
cmake --build "$build" --parallel "$(nproc)" --target WellenbildmeisterThreadTests

(cd "$build" && ctest --output-on-failure --no-tests=error)
