#!/usr/bin/env bash
# Usage: ./test.sh   (WBM_WINDOWS=0 leaves the Windows build and its tests out)
# Installs what is missing, checks the sources' formatting, builds, and runs the whole test
# suite: every test of the release build, then the engine tests under AddressSanitizer and UndefinedBehaviorSanitizer with
# bounded runs of the state and host session fuzzers (scripts/sanitize.sh), the plug-in driven
# from a host's threads at once under ThreadSanitizer (scripts/tsan.sh), then, unless
# WBM_WINDOWS=0, the Windows deliverables cross-built by ./build-windows.sh and tested under
# Wine. Ends with a summary of all.
source "$(dirname "${BASH_SOURCE[0]}")/scripts/usage.sh" "$@"
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/scripts/setup.sh" --tests || exit 1

# Warnings in our own code fail the suite here just as in CI.
werror=ON

windows_build=""
if [ "${WBM_WINDOWS:-1}" != "0" ]; then
    windows_build="$root/build-windows"
fi

summary=()
failed=0

step() {
    local name="$1"
    shift
    local start=$SECONDS
    if "$@"; then
        summary+=("passed  $name ($((SECONDS - start)) s)")
    else
        summary+=("FAILED  $name ($((SECONDS - start)) s)")
        failed=1
    fi
}

release_tests() {
    "$root/scripts/build.sh" -DWBM_WARNINGS_AS_ERRORS=$werror -DWBM_WINDOWS_BUILD="$windows_build" &&
        (cd "$root/build" && ctest --output-on-failure --no-tests=error --parallel "$(nproc)" --label-exclude windows)
}

# The tests under Wine are registered in build/ (tests/windows) and use its Linux programs.
windows_tests() {
    "$root/build-windows.sh" -DWBM_WARNINGS_AS_ERRORS=$werror &&
        (cd "$root/build" && ctest --output-on-failure --no-tests=error --parallel "$(nproc)" --label-regex windows)
}

step "source formatting (scripts/check-format.sh)" "$root/scripts/check-format.sh"
step "release build and tests (build/)" release_tests
step "sanitizer build, engine tests and fuzzing (build-sanitize/)" \
    "$root/scripts/sanitize.sh" -DWBM_WARNINGS_AS_ERRORS=$werror
step "ThreadSanitizer build and the host threads test (build-tsan/)" \
    "$root/scripts/tsan.sh" -DWBM_WARNINGS_AS_ERRORS=$werror
if [ -n "$windows_build" ]; then
    step "Windows build (build-windows/) and its tests under Wine" windows_tests
fi

echo
echo "Summary:"
printf '  %s\n' "${summary[@]}"
exit $failed
