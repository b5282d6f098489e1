#!/usr/bin/env bash
# The standalone program ended by a signal, as a desktop session that ends, `kill` or a
# service manager, Ctrl+C or a closed terminal end it: SIGTERM, SIGINT and SIGHUP, each after
# a band was added with the mouse, once with the band menu still open. Each time the program
# ends with status 0 and its settings file holds the state with the new band, as after the
# close button.
#
# Arguments: <standalone program> <state tool> <JACK probe>
source "$(dirname "$0")/ShellTestKit.sh"
program="$1"; stateTool="$2"

start_display
start_jack

#    signal  band menu open
for entry in "TERM no" "INT no" "HUP yes"; do
    read -r signal menu <<< "$entry"
    new_home
    start_program
    wait_for_window
    locate_editor
    add_band_with_mouse
    if [ "$menu" = yes ]; then
        xdotool mousemove "$handleX" "$handleY" click 3
        wait_until 10 find_window "^menu\$" || fail "SIG$signal: the band menu did not open"
    fi

    kill -"$signal" "$programPid"
    wait_for_exit
    "$stateTool" get-state "$settings" "$HOME/saved.state" || fail "SIG$signal: no state stored in $settings"
    "$stateTool" values "$HOME/saved.state" > "$HOME/saved.txt"
    grep -qx "b1_used=1" "$HOME/saved.txt" || fail "SIG$signal: the stored state lacks the band added with the mouse"
    echo "SIG$signal (band menu open: $menu): the state with the new band was stored, status 0"
done
