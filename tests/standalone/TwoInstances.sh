#!/usr/bin/env bash
# Two instances of the standalone program at once with one home folder: both read the same
# settings file (both windows open at its stored position), both run as JACK clients of
# their own, both end cleanly through their close buttons, and the settings file they leave
# is readable and holds the state they started with.
#
# Arguments: <standalone program> <state tool> <JACK probe>
source "$(dirname "$0")/ShellTestKit.sh"
program="$1"; stateTool="$2"

start_display 1600x1000
start_jack
new_home

"$stateTool" state "$HOME/shared.state" output=-9 b3_used=1 b3_type=1
mkdir -p "$(dirname "$settings")"
"$stateTool" put-state "$settings" "$HOME/shared.state"
"$stateTool" put "$settings" windowX 120
"$stateTool" put "$settings" windowY 60

start_program
firstPid=$programPid
wait_for_window 1
start_program
secondPid=$programPid
wait_for_window 2

for id in $(program_windows); do
    read_geometry "$id"
    [ "$geometryX,$geometryY" = "120,60" ] || fail "a window opened at $geometryX,$geometryY instead of 120,60"
done
clients="$(jack_lsp | grep -c ":out_1\$" || true)" # grep fails when it counts none
[ "$clients" -eq 2 ] || fail "expected two JACK clients of the program, found $clients"

# The second window lies on top of the first; close it, then the first.
for pid in $secondPid $firstPid; do
    programPid=$pid
    wait_for_window 1
    click_close_button
    wait_for_exit
done

"$stateTool" get-state "$settings" "$HOME/closed.state" || fail "no readable settings file left"
cmp -s "$HOME/shared.state" "$HOME/closed.state" || fail "the stored state is not the one both instances started with"
echo "two instances share one settings file"
