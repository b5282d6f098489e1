#!/usr/bin/env bash
# Usage: scripts/tsan.sh [CMAKE-OPTION...]
# Builds the test that drives the plug-in from a host's audio thread, one of its own threads
# and the message thread at once, with clang and ThreadSanitizer into build-tsan/, and runs
# it: any data race outside the framework's own listed ones fails it. Extra arguments go to
# the CMake configure step.
source "$(dirname "${BASH_SOURCE[0]}")/usage.sh" "$@"
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-tsan"

# -O1 keeps the instrumented framework quick enough to paint the editor many times.
WBM_BUILD_DIR="$build" WBM_BUILD_TARGETS=WellenbildmeisterThreadTests "$root/scripts/build.sh" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
    -DWBM_SANITIZE=thread "$@"

(cd "$build" && ctest --output-on-failure --no-tests=error)
