#!/usr/bin/env bash
# The Options menu's state items, in one run of the standalone program:
# "Save current state..." writes exactly the engine's state bytes; "Load a saved state..."
# restores them; a file that holds no state leaves the running state as it was; a file that
# cannot be written is reported with the framework's message; "Reset to default state"
# returns every parameter to its default and takes "filterState" out of the settings file
# until the program is closed, when the default state is stored.
#
# Arguments: <standalone program> <state tool> <JACK probe>
source "$(dirname "$0")/ShellTestKit.sh"
program="$1"; stateTool="$2"

save_state_to()
{
    choose_options_item 2
    answer_file_chooser "Save current state" "$1"
}

load_state_from()
{
    choose_options_item 3
    answer_file_chooser "Load a saved state" "$1"
}

# Saves the running state and compares it with a state file.
expect_running_state()
{
    local saved="$HOME/saved-$((++saves)).state"
    save_state_to "$saved"
    wait_until 10 test -f "$saved" || fail "\"Save current state...\" wrote no file"
    cmp -s "$1" "$saved" || fail "the running state is not $(basename "$1"): $(diff <("$stateTool" values "$1") <("$stateTool" values "$saved") | head -20)"
}

no_filter_state() { ! "$stateTool" get "$settings" filterState; }

start_display 1600x1000
start_jack
new_home
saves=0

"$stateTool" state "$HOME/first.state" output=-6 b1_used=1 b1_freq=200 b1_gain=3
"$stateTool" state "$HOME/second.state" output=3 b4_used=1 b4_type=5 b4_freq=2000 b7_used=1 b7_place=3
"$stateTool" state "$HOME/default.state"
echo "not a state" > "$HOME/not-a-state.txt"
mkdir -p "$(dirname "$settings")"
"$stateTool" put-state "$settings" "$HOME/first.state"

start_program
wait_for_window
expect_running_state "$HOME/first.state"

load_state_from "$HOME/second.state"
expect_running_state "$HOME/second.state"

load_state_from "$HOME/not-a-state.txt"
expect_running_state "$HOME/second.state"
! find_window "^Error whilst loading\$" > /dev/null || fail "a file without a state was reported as unreadable"

save_state_to "$HOME/missing-folder/third.state"
wait_until 10 find_window "^Error whilst saving\$" || fail "a failed save was not reported"
alert="$(find_window "^Error whilst saving\$")"
read_geometry "$alert"
screenshot standalone-save-error
xdotool mousemove "$((geometryX + geometryWidth / 2))" "$((geometryY + geometryHeight - 39))" click 1  # "OK"
wait_until 10 window_gone "$alert" || fail "the error message did not close"
[ ! -e "$HOME/missing-folder" ] || fail "the failed save left something behind"

choose_options_item 4
wait_until 15 no_filter_state || fail "\"filterState\" is still in the settings file after a reset"
expect_running_state "$HOME/default.state"

click_close_button
wait_for_exit
"$stateTool" get-state "$settings" "$HOME/closed.state" || fail "no \"filterState\" stored on close"
cmp -s "$HOME/default.state" "$HOME/closed.state" || fail "the state stored on close is not the default state"
echo "the Options menu's state items behave"
