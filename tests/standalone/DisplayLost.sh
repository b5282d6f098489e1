#!/usr/bin/env bash
# The X server ends under the running standalone program, as when a desktop session ends or
# a Ctrl+C reaches `xvfb-run` first: after a band was added with the mouse, the virtual
# display is killed, once with the Audio/MIDI settings dialog still open. The program still
# stores the state with the band, the device setup and the muting, says on stderr that the
# display went away and that the session was kept, and ends with status 0, as a JACK client
# that has left the server. With a folder where the settings file belongs, killed while its
# warning about that is still open, it says that the session was lost and ends with a
# non-zero status.
#
# Arguments: <standalone program> <state tool> <JACK probe>
source "$(dirname "$0")/ShellTestKit.sh"
program="$1"; stateTool="$2"

start_jack

program_client_gone() { ! jack_lsp | grep -q "^$kit_title:"; }

#   open when the display goes         settings
for entry in "window writable" "settings-dialog writable" "warning folder-in-place"; do
    read -r open kind <<< "$entry"
    case="$open open, settings $kind"
    new_home
    [ "$kind" = writable ] || mkdir -p "$settings"
    start_display
    start_program
    if [ "$open" = warning ]; then
        wait_until 30 find_window "^Einstellungen k.*nnen nicht gespeichert werden\$" \
            || fail "$case: no warning that the settings cannot be saved"
    else
        wait_for_window
        locate_editor
        add_band_with_mouse
    fi
    if [ "$open" = settings-dialog ]; then
        choose_options_item 1
        wait_until 10 find_window "^Audio/MIDI Settings\$" || fail "$case: the settings dialog did not open"
    fi

    kill "$displayPid"
    wait_for_end
    wait_until 10 program_client_gone || fail "$case: the program's JACK client is still there after it ended"
    if [ "$kind" = writable ]; then
        [ $programStatus -eq 0 ] || fail "$case: the program ended with status $programStatus; output: $(cat "$HOME/program.log")"
        grep -q "the display went away; the session was kept in \"$settings\"" "$HOME/program.log" \
            || fail "$case: stderr does not say that the session was kept: $(cat "$HOME/program.log")"
        expect_session_stored "$case" 1
        echo "$case: the state with the new band, the device setup and the muting were stored, status 0"
    else
        [ $programStatus -ne 0 ] || fail "$case: the program ended with status 0 although nothing was saved"
        grep -q "the display went away; the session was lost" "$HOME/program.log" \
            || fail "$case: stderr does not say that the session was lost: $(cat "$HOME/program.log")"
        echo "$case: said that the session was lost, status $programStatus"
    fi
done
