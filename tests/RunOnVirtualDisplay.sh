#!/usr/bin/env bash
# Runs a test program on a virtual display of its own, for the tests that need real windows,
# and tells them so: with WBM_DISPLAY_PROMISED set, a display that cannot be reached fails
# them instead of skipping them.
#
#   RunOnVirtualDisplay.sh <program> [arguments...]
source "$(dirname "$0")/standalone/ShellTestKit.sh"

start_display
WBM_DISPLAY_PROMISED=1 "$@"
