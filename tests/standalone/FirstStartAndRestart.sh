#!/usr/bin/env bash
# The standalone program's first start and a restart, on a JACK server with its dummy driver:
#
# first start, no settings file: the window is centred, shows the program's icon and the
# "input muted" bar; the program is a JACK client wired to the system ports and passes
# silence while the input is muted. Unmuting in the Audio/MIDI settings dialog hides the
# bar, and the sine sent in comes out unchanged (all parameters at their defaults).
# Closing through the title bar's close button ends the program cleanly and stores the
# engine's default state bytes, the muting and the window position.
#
# restart, with a state and a window position written into the settings file: the window
# opens there, the input stays unmuted, the audio comes out 12 dB lower as the restored
# output gain asks, and the state bytes come back unchanged on close.
#
# Arguments: <standalone program> <state tool> <JACK probe>
source "$(dirname "$0")/ShellTestKit.sh"
program="$1"; stateTool="$2"; probe="$3"

start_display 1600x1000
start_jack
new_home

# First start.
start_program
wait_for_window
[ ! -e "$settings" ] || fail "a settings file existed before the first start"
centreX=$(( (screenWidth - windowWidth) / 2 )); centreY=$(( (screenHeight - windowHeight) / 2 ))
[ ${windowX#-} -ge 0 ] && [ $((windowX - centreX)) -le 8 ] && [ $((centreX - windowX)) -le 8 ] \
    && [ $((windowY - centreY)) -le 8 ] && [ $((centreY - windowY)) -le 8 ] \
    || fail "the window is at $windowX,$windowY, not centred at $centreX,$centreY"
# The program sets its icon just after the window appears: on a busy machine, a moment later.
window_has_icon() { xprop -id "$windowId" _NET_WM_ICON 2>/dev/null | grep -q "Icon (48 x 48)"; }
wait_until 10 window_has_icon || fail "the window has no icon"
wait_until 10 muted_bar_shown || fail "the \"input muted\" bar is not shown"
screenshot standalone-first-start

connections="$(jack_lsp -c)"
for channel in 1 2; do
    grep -A1 -x "system:capture_$channel" <<< "$connections" | grep -q "$kit_title:in_$channel" \
        || fail "input $channel is not connected to the system's capture port: $connections"
    grep -A1 -x "system:playback_$channel" <<< "$connections" | grep -q "$kit_title:out_$channel" \
        || fail "output $channel is not connected to the system's playback port: $connections"
done
expect_gain -inf

choose_options_item 1
wait_until 10 find_window "^Audio/MIDI Settings\$" || fail "the Audio/MIDI settings dialog did not open"
dialog="$(find_window "^Audio/MIDI Settings\$")"
read_geometry "$dialog"
screenshot standalone-settings-dialog
# "Mute audio input". On a busy machine the dialog's window can be mapped before it is drawn
# and before it takes clicks: the click waits for its background and follows the pointer, and
# is made once more if the bar has not gone after a while.
dialog_drawn() { [ "$(pixel_colour "$((geometryX + 10))" "$((geometryY + 10))")" = "#323E44" ]; }
wait_until 10 dialog_drawn || fail "the Audio/MIDI settings dialog is not drawn"
xdotool mousemove "$((geometryX + 186))" "$((geometryY + 23))"
sleep 0.3
xdotool click 1
if ! wait_until 8 muted_bar_hidden; then
    xdotool click 1
    wait_until 10 muted_bar_hidden || fail "the \"input muted\" bar stays after unmuting"
fi
xdotool key Escape
wait_until 10 window_gone "$dialog" || fail "Escape did not close the settings dialog"
expect_gain 0.00

click_close_button
wait_for_exit
"$stateTool" state "$HOME/default.state"
"$stateTool" get-state "$settings" "$HOME/saved.state" || fail "no \"filterState\" stored on close"
cmp -s "$HOME/default.state" "$HOME/saved.state" || fail "\"filterState\" is not the engine's default state"
[ "$("$stateTool" get "$settings" shouldMuteInput)" = 0 ] || fail "the unmuted input was not stored"
[ "$("$stateTool" get "$settings" windowX)" = "$windowX" ] && [ "$("$stateTool" get "$settings" windowY)" = "$windowY" ] \
    || fail "the window position was not stored"

# Restart with a state and a window position of our own.
"$stateTool" state "$HOME/restart.state" output=-12 b2_used=1 b2_type=3 b2_freq=30
"$stateTool" put-state "$settings" "$HOME/restart.state"
"$stateTool" put "$settings" windowX 100
"$stateTool" put "$settings" windowY 80

start_program
wait_for_window
[ "$windowX,$windowY" = "100,80" ] || fail "the window opened at $windowX,$windowY instead of 100,80"
muted_bar_hidden || fail "the input is muted again after a restart"
expect_gain -12.00

click_close_button
wait_for_exit
"$stateTool" get-state "$settings" "$HOME/saved.state" || fail "no \"filterState\" stored on close"
cmp -s "$HOME/restart.state" "$HOME/saved.state" || fail "the restored state did not come back unchanged"
echo "first start and restart behave"
