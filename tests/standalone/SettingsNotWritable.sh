#!/usr/bin/env bash
# The standalone program with settings that cannot be written, one start per case: the
# settings file immutable, ~/.config that takes no new files, a home folder that takes none
# (so ~/.config cannot be made), and a folder where the settings file belongs. The program
# says so at once, on stderr and in a message box, while the user can still keep the state
# elsewhere; after a band was added with the mouse and the window closed, it says that the
# session was lost and ends with a non-zero status. With writable settings it says nothing
# and ends with status 0.
#
# The immutable flag stands for what the file system refuses; it needs root (as CI runs),
# since root passes over mere permission bits.
#
# Arguments: <standalone program> <state tool> <JACK probe>
source "$(dirname "$0")/ShellTestKit.sh"
program="$1"; stateTool="$2"

trap 'chattr -R -i "$kit_scratch" 2> /dev/null; kit_cleanup' EXIT
touch "$kit_scratch/flag-test"
chattr +i "$kit_scratch/flag-test" 2> /dev/null \
    || fail "the immutable flag cannot be set in $kit_scratch (this test needs root on a file system that has it)"
chattr -i "$kit_scratch/flag-test"

start_display 1600x1000
start_jack

warning_title="^Einstellungen k.*nnen nicht gespeichert werden\$"

# Makes the case's settings unwritable.
spoil()
{
    case "$1" in
        immutable-file)
            "$stateTool" put "$settings" shouldMuteInput 1
            chattr +i "$settings" ;;
        config-read-only)
            mkdir -p "$HOME/.config"
            chattr +i "$HOME/.config" ;;
        home-read-only)
            chattr +i "$HOME" ;;
        folder-in-place)
            mkdir -p "$settings" ;;
    esac
}

for name in immutable-file config-read-only home-read-only folder-in-place writable; do
    new_home
    : > "$HOME/program.log" # the program's log, made while the home folder still takes files
    spoil "$name"

    start_program
    wait_for_window
    if [ "$name" = writable ]; then
        locate_editor
        add_band_with_mouse
        ! find_window "$warning_title" > /dev/null || fail "$name: a warning about the settings appeared"
    else
        wait_until 10 find_window "$warning_title" || fail "$name: no message box says that the settings are not kept"
        grep -q "The settings cannot be saved" "$HOME/program.log" || fail "$name: nothing said on stderr at the start"
        [ "$name" != immutable-file ] || screenshot settings-not-writable
        warning="$(find_window "$warning_title")"
        read_geometry "$warning"
        xdotool mousemove "$((geometryX + geometryWidth / 2))" "$((geometryY + geometryHeight - 40))" click 1 # OK
        wait_until 10 window_gone "$warning" || fail "$name: the message box did not close on OK"
        locate_editor
        add_band_with_mouse
    fi

    click_close_button
    wait_for_end
    if [ "$name" = writable ]; then
        [ $programStatus -eq 0 ] || fail "$name: the program ended with status $programStatus"
        ! grep -Eq "The settings (cannot|could not) be saved" "$HOME/program.log" || fail "$name: the program warned about its settings"
        echo "$name: nothing said, status 0"
    else
        [ $programStatus -ne 0 ] || fail "$name: the program ended with status 0 although nothing was saved"
        grep -q "The settings could not be saved" "$HOME/program.log" || fail "$name: the lost session was not reported on stderr"
        echo "$name: warned at the start and at the end, status $programStatus"
    fi
done
