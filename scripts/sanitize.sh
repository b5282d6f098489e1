#!/usr/bin/env bash
# Builds the engine tests and the state fuzzer with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-sanitize/, runs the tests, then fuzzes state loading
# for WBM_FUZZ_SECONDS (default 75) from the seed and regression cases. Findings of the
# fuzzer land in build-sanitize/fuzz-findings/. Extra arguments go to the CMake configure step.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-sanitize"
fuzzSeconds="${WBM_FUZZ_SECONDS:-75}"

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
cmake --build "$build" --parallel "$(nproc)" --target WellenbildmeisterTests WellenbildmeisterStateFuzzer

(cd "$build" && ctest --output-on-failure --parallel "$(nproc)")

corpus="$(mktemp -d)"
trap 'rm -rf "$corpus"' EXIT
cp "$root"/tests/fuzz/corpus/* "$root"/tests/fuzz/regressions/* "$corpus"/
findings="$build/fuzz-findings"
mkdir -p "$findings"
log="$build/fuzz.log"
echo "Fuzzing state loading for $fuzzSeconds s (log: $log)"
if ! ASAN_OPTIONS="$fuzzAsanOptions" "$build/tests/WellenbildmeisterStateFuzzer" -max_total_time="$fuzzSeconds" \
    -max_len=8192 -timeout=30 -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" > "$log" 2>&1; then
    tail -n 60 "$log"
    echo "The state fuzzer found a fault; the input is in $findings"
    exit 1
fi
grep "^stat::\|^Done" "$log"
echo "State fuzzing: no findings"
