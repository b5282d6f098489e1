#!/usr/bin/env bash
# Usage: scripts/sanitize.sh [CMAKE-OPTION...]
# Builds the engine tests and the two fuzzers with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-sanitize/, runs the tests, then runs each fuzzer for
# WBM_FUZZ_SECONDS (default 60) from its seed and regression cases: the state fuzzer loads
# state bytes, the host session fuzzer plays host calls. Findings land in
# build-sanitize/fuzz-findings/. Extra arguments go to the CMake configure step.
source "$(dirname "${BASH_SOURCE[0]}")/usage.sh" "$@"
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-sanitize"
fuzzSeconds="${WBM_FUZZ_SECONDS:-60}"

export CCACHE_SLOPPINESS=time_macros
export CCACHE_NOHASHDIR=1
export CCACHE_BASEDIR="$root"
export ASAN_OPTIONS="abort_on_error=1:detect_stack_use_after_return=1"
fuzzAsanOptions="abort_on_error=1" # the fuzzer runs twice as fast without the stack check
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ASAN_SYMBOLIZER_PATH="$(command -v llvm-symbolizer || command -v llvm-symbolizer-14 || true)"
export ASAN_SYMBOLIZER_PATH

generator=()
if [ ! -f "$build/CMakeCache.txt" ]; then
    generator=(-G Ninja)
fi

# -O1 keeps the sanitized framework quick to compile and still quick enough to fuzz.
cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
    -DWBM_SANITIZE=ON "$@"
cmake --build "$build" --parallel "$(nproc)" \
    --target WellenbildmeisterEngineTests WellenbildmeisterStateFuzzer WellenbildmeisterHostSessionFuzzer

(cd "$build" && ctest --output-on-failure --no-tests=error --parallel "$(nproc)")

findings="$build/fuzz-findings"
mkdir -p "$findings"
workFolders=()
trap 'rm -rf "${workFolders[@]}"' EXIT

# fuzz NAME PROGRAM MAX_LEN SEEDS...: one fuzzer's run from a copy of its seed folders.
fuzz() {
    local name="$1" program="$2" maxLen="$3"
    shift 3
    local corpus log="$build/fuzz-$name.log"
    corpus="$(mktemp -d)"
    workFolders+=("$corpus")
    for seeds in "$@"; do
        if [ ! -d "$seeds" ]; then
            echo "The $name fuzzer's seed folder $seeds is missing" >&2
            exit 1
        fi
        find "$seeds" -type f -exec cp {} "$corpus"/ \;
    done
    echo "Fuzzing $name for $fuzzSeconds s (log: $log)"
    if ! ASAN_OPTIONS="$fuzzAsanOptions" "$program" -max_total_time="$fuzzSeconds" \
        -max_len="$maxLen" -timeout=30 -print_final_stats=1 -artifact_prefix="$findings/$name-" "$corpus" > "$log" 2>&1; then
        tail -n 60 "$log"
        echo "The $name fuzzer found a fault; the input is in $findings"
        exit 1
    fi
    grep "^stat::\|^Done" "$log"
    echo "Fuzzing $name: no findings"
}

fuzz state "$build/tests/WellenbildmeisterStateFuzzer" 8192 "$root"/tests/fuzz/corpus "$root"/tests/fuzz/regressions
fuzz host-session "$build/tests/WellenbildmeisterHostSessionFuzzer" 2048 "$root"/tests/fuzz/host-corpus "$root"/tests/fuzz/host-regressions
