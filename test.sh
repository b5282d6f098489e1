#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/scripts/setup.sh"

werror=OFF
if [ "${CI:-}" = "true" ]; then
    werror=ON
fi
"$root/scripts/build.sh" -DWBM_WARNINGS_AS_ERRORS=$werror

cd "$root/build"
ctest --output-on-failure --parallel "$(nproc)"
