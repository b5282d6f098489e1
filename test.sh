#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite: every test of the release
# build, then the engine tests under AddressSanitizer and UndefinedBehaviorSanitizer with a
# bounded fuzzing run of state loading (scripts/sanitize.sh). Ends with a summary of both.
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/scripts/setup.sh" || exit 1

werror=OFF
if [ "${CI:-}" = "true" ]; then
    werror=ON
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
    "$root/scripts/build.sh" -DWBM_WARNINGS_AS_ERRORS=$werror &&
        (cd "$root/build" && ctest --output-on-failure --parallel "$(nproc)")
}

step "release build and tests (build/)" release_tests
step "sanitizer build, engine tests and state fuzzing (build-sanitize/)" \
    "$root/scripts/sanitize.sh" -DWBM_WARNINGS_AS_ERRORS=$werror

echo
echo "Summary:"
printf '  %s\n' "${summary[@]}"
exit $failed
