#!/usr/bin/env bash
# The standalone program started where no X server can be reached, with DISPLAY naming none
# or a display number that no server has: it says so in one line on stderr and ends with
# status 1, instead of crashing in the framework's window creation.
#
# Arguments: <standalone program>
source "$(dirname "$0")/ShellTestKit.sh"
program="$1"

new_home
for display in no-display ":5917"; do
    status=0
    DISPLAY="$display" timeout 60 "$program" > "$HOME/out.txt" 2> "$HOME/err.txt" || status=$?
    [ $status -eq 1 ] || fail "DISPLAY=$display: status $status; stderr: $(cat "$HOME/err.txt")"
    [ "$(wc -l < "$HOME/err.txt")" -eq 1 ] && grep -q "cannot open the X display \"$display\"" "$HOME/err.txt" \
        || fail "DISPLAY=$display: stderr is not the one line expected: $(cat "$HOME/err.txt")"
    [ ! -s "$HOME/out.txt" ] || fail "DISPLAY=$display: printed on stdout: $(cat "$HOME/out.txt")"
    echo "DISPLAY=$display: $(cat "$HOME/err.txt")"
done
