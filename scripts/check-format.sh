#!/usr/bin/env bash
# Usage: scripts/check-format.sh [--fix]
# Checks that the product's C++ sources are formatted as .clang-format says; lists the files
# that are not. `scripts/check-format.sh --fix` formats them in place.
source "$(dirname "${BASH_SOURCE[0]}")/usage.sh" "$@"
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

mapfile -t files < <(git ls-files 'engine/*' 'editor/*' 'standalone/*' 'vst3/*' 'bench/*' 'tests/*' |
    grep -E '\.(cpp|h)$')

if [ "${1:-}" = "--fix" ]; then
    clang-format -i "${files[@]}"
    exit 0
fi

log="$(mktemp)"
trap 'rm -f "$log"' EXIT
if ! clang-format --dry-run --Werror "${files[@]}" 2> "$log"; then
    grep -o '^[^:]*\.\(cpp\|h\):' "$log" | sort -u | sed 's/:$//; s/^/  not formatted: /'
    echo "Run scripts/check-format.sh --fix and commit the result."
    exit 1
fi
echo "Formatting: all ${#files[@]} sources as .clang-format says"
