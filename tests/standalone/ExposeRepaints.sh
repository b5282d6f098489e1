#!/usr/bin/env bash
# The standalone program's window covered and uncovered by another program's window, again
# and again, while the pointer stays still: every time, the uncovered part must be repainted
# within half a second. The covered part is the window's top, the framework's title bar and
# the editor's header, which do not change by themselves. A program with nothing else to do
# shows the fault most often, so no audio plays.
#
#   ExposeRepaints.sh <program> <expose probe> [<rounds>]
source "$(dirname "$0")/ShellTestKit.sh"
program="$1"
probe="$2"
rounds="${3:-200}"

new_home
start_display
start_program
wait_for_window
locate_editor

# From here on the pointer rests away from the window.
xdotool mousemove 0 0
sleep 1
"$probe" "$windowX" "$windowY" "$windowWidth" "$((editorY - windowY + 100))" "$rounds" \
    || fail "an uncovered part of the window was not repainted in time"
kill -0 "$programPid" 2> /dev/null || fail "the program ended: $(cat "$HOME/program.log")"
echo "every uncovered part repainted in time"
