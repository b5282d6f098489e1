#!/usr/bin/env bash
# Usage: source scripts/usage.sh "$@"   (in every script, before it does anything)
# With -h or --help as the first argument, prints the usage comment at the top of the script
# that was started and ends it with status 0, before it does anything else.
if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
    awk 'NR == 1 { next } /^#/ { sub(/^# ?/, ""); print; next } { exit }' "$0"
    exit 0
fi
