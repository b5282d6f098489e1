#!/usr/bin/env bash
# Starts the built standalone program under a virtual display with a scratch home folder,
# checks that its window appears with the product's title, ends it with SIGINT and checks
# that it exits cleanly and leaves its settings file behind.
source "$(dirname "$0")/ShellTestKit.sh"
program="$1"

new_home
start_display
start_program
wait_for_window

kill -INT "$programPid"
wait_for_exit
[ -f "$settings" ] || fail "no settings file written"
echo "standalone program started, showed its window and exited cleanly"
