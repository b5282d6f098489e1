#!/usr/bin/env bash
# What the standalone program prints when it starts: nothing of the JACK library's when no
# JACK server runs, with a window or without a display, only its own messages when it has
# something to say, and, with a server running, nothing either while it still finds the
# server and becomes its client.
#
# Arguments: <standalone program>
source "$(dirname "$0")/ShellTestKit.sh"
program="$1"

start_display

# Ends the program as a quit signal does and fails unless every line it printed matches the
# pattern (an empty pattern: it printed nothing).
expect_output()
{
    local case="$1" pattern="$2"
    kill -TERM "$programPid"
    wait_for_end
    local unexpected
    if [ -z "$pattern" ]; then
        unexpected="$(cat "$HOME/program.log")"
    else
        grep -q . "$HOME/program.log" || fail "$case: the program said nothing"
        unexpected="$(grep -v -- "$pattern" "$HOME/program.log" || true)"
    fi
    [ -z "$unexpected" ] || fail "$case: the program printed lines not its own:"$'\n'"$unexpected"
}

# No server: the library is asked for one under a name that no server has.
export JACK_DEFAULT_SERVER="wbm-no-server-$$"
new_home
start_program
wait_for_window
expect_output "no JACK server" ""

# The program's own message that its settings cannot be saved (a folder where the file belongs).
new_home
mkdir -p "$settings"
start_program
wait_for_window
expect_output "no JACK server, settings not writable" "^The settings c"

# Without a display the program says on which device it plays and how to end it.
new_home
display="$DISPLAY"
unset DISPLAY
start_program
export DISPLAY="$display"
wait_until 20 grep -q "runs without a window" "$HOME/program.log" || fail "no display: the program did not say it runs"
expect_output "no JACK server, no display" "^$kit_title \|^The audio input"

# A running server is found and used.
start_jack
new_home
start_program
wait_for_window
program_is_client() { jack_lsp | grep -qx "$kit_title:out_1"; }
wait_until 20 program_is_client || fail "the program did not become a client of the running JACK server"
expect_output "JACK server running" ""
echo "the program starts quietly, with and without a JACK server, and keeps its own messages"
