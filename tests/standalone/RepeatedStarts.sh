#!/usr/bin/env bash
# Starts the standalone program again and again, each time with a fresh home folder, and
# ends it through the close button as soon as its window shows; every run must end cleanly.
# Reports every failed run (exit status, signal, output) and fails when there was one.
#
# Arguments: <standalone program> <state tool> <JACK probe> [number of starts=5]
source "$(dirname "$0")/ShellTestKit.sh"
program="$1"; starts="${4:-5}"

start_display 1600x1000
start_jack

# Ends the started program through its close button; sets reason when that fails.
close_once()
{
    await_window || return 1
    click_close_button
    if ! wait_until 30 program_ended; then
        if windows_shown 1; then
            reason="its window stayed open after the close button was clicked"
        else
            reason="its window closed but the program did not end"
        fi
        if command -v gdb > /dev/null; then
            reason="$reason; threads: $(gdb -p "$programPid" -batch -ex "thread apply all bt 8" 2>/dev/null | grep "^#")"
        fi
        return 1
    fi
    local status=0
    wait "$programPid" || status=$?
    if [ $status -ne 0 ]; then
        reason="the program ended with status $status"
        [ $status -le 128 ] || reason="$reason (signal $((status - 128)))"
        return 1
    fi
}

program_ended() { ! kill -0 "$programPid"; }

failures=0
begin=$SECONDS
for run in $(seq 1 "$starts"); do
    new_home
    start_program
    if ! close_once; then
        failures=$((failures + 1))
        echo "start $run failed: $reason; output: $(cat "$HOME/program.log")"
        kill -9 "$programPid" 2>/dev/null || true
        wait "$programPid" 2>/dev/null || true
    fi
done
echo "$starts starts in $((SECONDS - begin)) s, $failures failed"
[ $failures -eq 0 ]
