# Helpers for the scripts that run the standalone program as a person would: a virtual
# display, a JACK server with its dummy driver, a scratch home folder, and the program's
# window found and clicked through xdotool. Sourced, not run.
#
# Everything a script starts here is stopped by its process id when the script exits.
# Display numbers and JACK server names are chosen per script run, so several scripts can
# run at once.

set -Eeuo pipefail
# A command that fails where none may ends the script; it says which, and where.
trap 'echo "FAILED at ${BASH_SOURCE[0]##*/}:$LINENO: $BASH_COMMAND" >&2' ERR

kit_title="Divorarorez Odurodavodivuvuva"
kit_pids=()

kit_cleanup()
{
    local pid
    for pid in "${kit_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${kit_pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    if [ -n "${kit_scratch:-}" ]; then
        rm -rf "$kit_scratch"
    fi
}
trap kit_cleanup EXIT

fail()
{
    echo "FAILED: $*" >&2
    exit 1
}

# Polls a command until it succeeds or the timeout (seconds, default 20) runs out.
wait_until()
{
    local timeout="$1"; shift
    local deadline=$((SECONDS + timeout))
    until "$@" > /dev/null 2>&1; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.1
    done
}

# A scratch folder for the run, and HOME inside it.
kit_scratch="$(mktemp -d)"
new_home()
{
    HOME="$(mktemp -d "$kit_scratch/home.XXXX")"
    export HOME
    settings="$HOME/.config/$kit_title.settings"
}

# Starts Xvfb on a free display (the server picks it) and exports DISPLAY; its process id is
# in displayPid.
start_display()
{
    local size="${1:-1600x1000}"
    local numberFile="$kit_scratch/display"
    rm -f "$numberFile"
    Xvfb -displayfd 9 -screen 0 "${size}x24" -nolisten tcp 9> "$numberFile" 2> "$kit_scratch/xvfb.log" &
    displayPid=$!
    kit_pids+=($displayPid)
    wait_until 20 test -s "$numberFile" || fail "Xvfb did not start: $(cat "$kit_scratch/xvfb.log")"
    export DISPLAY=":$(cat "$numberFile")"
    screenWidth="${size%x*}"
    screenHeight="${size#*x}"
}

# Starts a JACK server with the dummy driver and points clients at it. JACK keeps at most
# eight servers per machine in a registry, and frees the entry of a server that died
# without unregistering (killed by a test's timeout, say) only when a new server takes the
# same name: so the servers are named from a fixed set of eight, and one that is in use
# by another run is skipped. While all are taken, it tries again. kit_jack_period sets the
# period in frames (default 256).
start_jack()
{
    export JACK_NO_AUDIO_RESERVATION=1
    local deadline=$((SECONDS + 120)) slot jackPid
    while [ $SECONDS -lt $deadline ]; do
        for slot in 0 1 2 3 4 5 6 7; do
            # A slot is ours while this script holds its lock: two tests starting servers at
            # the same moment could otherwise both take the one server that came up.
            exec {kit_jack_lock}> "${TMPDIR:-/tmp}/wbm-test-jack-$slot.lock"
            if ! flock -n "$kit_jack_lock"; then
                exec {kit_jack_lock}>&-
                continue
            fi
            export JACK_DEFAULT_SERVER="wbm-test-$slot"
            if jack_running; then
                exec {kit_jack_lock}>&-
                continue
            fi
            # A generous client timeout: on a loaded machine a late client is no fault of ours.
            jackd --no-realtime -t 5000 -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p "${kit_jack_period:-256}" \
                > "$kit_scratch/jackd.log" 2>&1 &
            jackPid=$!
            local startDeadline=$((SECONDS + 20))
            while kill -0 "$jackPid" 2>/dev/null && ! jack_running && [ $SECONDS -lt $startDeadline ]; do
                sleep 0.1
            done
            if kill -0 "$jackPid" 2>/dev/null && jack_running; then
                kit_pids+=($jackPid)
                return 0
            fi
            kill "$jackPid" 2>/dev/null || true
            wait "$jackPid" 2>/dev/null || true
            exec {kit_jack_lock}>&-
        done
        sleep 1
    done
    fail "no JACK server could be started: $(cat "$kit_scratch/jackd.log")"
}

jack_running() { [ "$(jack_wait -c 2>/dev/null)" = "running" ]; }

# Starts the program in the background; its process id is in programPid, its output in
# $HOME/program.log.
start_program()
{
    "$program" > "$HOME/program.log" 2>&1 &
    programPid=$!
    kit_pids+=($programPid)
}

# The ids of the program's main windows (there is one per running instance).
program_windows()
{
    xdotool search --onlyvisible --name "^$kit_title\$"
}

windows_shown()
{
    [ "$(program_windows 2>/dev/null | wc -l)" -ge "$1" ]
}

# Waits for the program's main window to show as a person sees it: mapped, painted (its
# title bar is no longer the bare black of the screen) and no longer moving. Then sets
# windowId, windowX, windowY, windowWidth and windowHeight. On a loaded machine a click
# that comes sooner can be lost.
wait_for_window()
{
    await_window "${1:-1}" || fail "$reason; program output: $(cat "$HOME/program.log")"
}

# As wait_for_window, but returns 1 with the cause in reason instead of failing.
await_window()
{
    local count="${1:-1}"
    if ! wait_until 30 windows_shown "$count"; then
        reason="no window titled \"$kit_title\" appeared"
        return 1
    fi
    windowId="$(program_windows | tail -n 1)"
    lastGeometry=""
    if ! wait_until 30 window_settled; then
        reason="the program's window was never painted"
        return 1
    fi
    windowX=$geometryX; windowY=$geometryY; windowWidth=$geometryWidth; windowHeight=$geometryHeight
}

window_settled()
{
    local previous="$lastGeometry"
    read_geometry "$windowId" || return 1
    lastGeometry="$geometryX,$geometryY,$geometryWidth,$geometryHeight"
    [ "$lastGeometry" = "$previous" ] \
        && [ "$(pixel_colour "$((geometryX + geometryWidth / 2))" "$((geometryY + 3))")" != "#000000" ]
}

# Sets geometryX/Y/Width/Height of a window.
read_geometry()
{
    eval "$(xdotool getwindowgeometry --shell "$1")"
    geometryX=$X; geometryY=$Y; geometryWidth=$WIDTH; geometryHeight=$HEIGHT
}

# Clicks at a point given relative to the window's top left corner.
click_in_window()
{
    xdotool mousemove "$((windowX + $1))" "$((windowY + $2))" click 1
}

# The framework's title bar: "Options" at the top left, close at the top right.
click_close_button() { click_in_window "$((windowWidth - 12))" 12; }
# The pointer rests on "Options" a moment before the click, so that the button has seen it.
click_options_button()
{
    xdotool mousemove "$((windowX + 30))" "$((windowY + 12))"
    sleep 0.2
    xdotool click 1
}

# Chooses an item of the Options menu: 1 "Audio/MIDI Settings...", 2 "Save current state...",
# 3 "Load a saved state...", 4 "Reset to default state". The menu opens at the mouse; its
# items sit at fixed heights inside it (the framework's default look, separators after the
# first and the third item).
choose_options_item()
{
    local item="$1" menu attempt
    # A program still busy with a dialog that just closed can lose the click on the button:
    # it is made again while no menu has opened.
    for attempt in 1 2 3; do
        click_options_button
        wait_until 5 find_window "^menu\$" && break
    done
    find_window "^menu\$" > /dev/null || fail "the Options menu did not open"
    menu="$(find_window "^menu\$")"
    read_geometry "$menu"
    local offsets=(0 13 46 67 99)
    # The menu highlights an item only once it has seen the pointer over it; on a busy
    # machine a click that arrives first is ignored, so the click is repeated while the
    # menu stays open.
    xdotool mousemove "$((geometryX + 40))" "$((geometryY + ${offsets[$item]}))"
    for attempt in 1 2 3 4 5; do
        sleep 0.2
        xdotool click 1
        wait_until 4 window_gone "$menu" && return 0
    done
    fail "the Options menu did not close"
}

# The id of the visible window whose title matches the pattern; fails when there is none.
find_window()
{
    local ids
    ids="$(xdotool search --onlyvisible --name "$1" 2>/dev/null)" || return 1
    [ -n "$ids" ] || return 1
    echo "$ids" | tail -n 1
}

window_gone()
{
    ! xdotool getwindowname "$1" > /dev/null 2>&1 \
        || [ -z "$(xdotool search --onlyvisible --name "" 2>/dev/null | grep -x "$1")" ]
}

# The framework's "Audio input is muted to avoid feedback loop" bar below the title bar,
# seen by its colour.
muted_bar_shown()
{
    [ "$(pixel_colour "$((windowX + windowWidth - 120))" "$((windowY + 45))")" = "#FAFAD2" ]
}
muted_bar_hidden() { ! muted_bar_shown; }

# The colour (hex, e.g. #FAFAD2) of one screen pixel.
pixel_colour()
{
    import -window root -crop "1x1+$1+$2" -depth 8 txt:- | tail -n 1 | grep -o '#[0-9A-F]\{6\}'
}

# Keeps a picture of the whole screen in the working folder (build/tests under ctest).
screenshot()
{
    import -window root "$PWD/$1.png"
}

# Waits for the program to end and checks that it ended cleanly.
wait_for_exit()
{
    wait_for_end "${1:-30}"
    [ $programStatus -eq 0 ] || fail "the program ended with status $programStatus; output: $(cat "$HOME/program.log")"
}

# Waits for the program to end; its exit status is then in programStatus.
wait_for_end()
{
    local deadline=$((SECONDS + ${1:-30}))
    while kill -0 "$programPid" 2>/dev/null; do
        [ $SECONDS -lt $deadline ] || fail "the program did not end; output: $(cat "$HOME/program.log")"
        sleep 0.1
    done
    programStatus=0
    wait "$programPid" || programStatus=$?
}

# The editor (1100 x 760) fills the window below the framework's title bar and notice, inside
# an equal border on the left, right and bottom; the EQ display sits at (16, 112) in it. Sets
# editorX/Y and displayX/Y on the screen, and waits until the display is painted.
locate_editor()
{
    local border=$(((windowWidth - 1100) / 2))
    editorX=$((windowX + border))
    editorY=$((windowY + windowHeight - border - 760))
    displayX=$((editorX + 16))
    displayY=$((editorY + 112))
    wait_until 20 display_shown || fail "no EQ display where the editor places it"
}

# True when a pixel's colour (#RRGGBB) lies within 3 of another in each channel.
near_colour()
{
    local a="$1" b="$2" i
    for i in 1 3 5; do
        local difference=$((16#${a:$i:2} - 16#${b:$i:2}))
        [ ${difference#-} -le 3 ] || return 1
    done
}

# The display's left frame edge, painted.
display_shown() { near_colour "$(pixel_colour "$displayX" "$((displayY + 196))")" "#1D3B66"; }

# Display coordinates of a frequency and gain at the display's size (plot 1026 x 370, +-12 dB).
display_x() { awk -v f="$1" 'BEGIN { printf "%d", log (f / 10) / log (3000) * 1026 + 1 + 0.5 }'; }
display_y() { awk -v g="$1" 'BEGIN { printf "%d", 186 - g / 12 * 171 + 0.5 }'; }

# Number of pixels in which two pictures differ.
pixels_differing() { compare -metric AE "$1" "$2" null: 2>&1 || true; }

# Adds band 1 as a person does, with a double click into the display at 1000 Hz and +6 dB,
# and waits until its handle is drawn there (the parameters are set by then). Sets handleX/Y.
add_band_with_mouse()
{
    handleX=$((displayX + $(display_x 1000))); handleY=$((displayY + $(display_y 6)))
    local region="24x24+$((handleX - 12))+$((handleY - 12))"
    import -window root -crop "$region" +repage "$kit_scratch/without-band.png"
    xdotool mousemove "$handleX" "$handleY" click --repeat 2 --delay 80 1
    band_drawn()
    {
        import -window root -crop "$region" +repage "$kit_scratch/with-band.png"
        [ "$(pixels_differing "$kit_scratch/without-band.png" "$kit_scratch/with-band.png")" != 0 ]
    }
    wait_until 10 band_drawn || fail "no band handle appeared where the mouse added a band"
}

# Answers the framework's own file chooser ("Save current state", "Load a saved state") as
# a person using the keyboard would: types the full path into its "file:" box and presses
# Return twice (the first goes to the file's folder, the second chooses the file).
answer_file_chooser()
{
    local title="$1" path="$2" chooser
    wait_until 10 find_window "^$title\$" || fail "the file chooser \"$title\" did not open"
    chooser="$(find_window "^$title\$")"
    read_geometry "$chooser"
    xdotool mousemove "$((geometryX + 300))" "$((geometryY + geometryHeight - 63))" click 1 \
        key ctrl+a type --delay 5 "$path"
    xdotool key Return key Return
    wait_until 10 window_gone "$chooser" || fail "the file chooser \"$title\" did not close"
}

# Checks the gain in dB that the JACK probe ($probe) measures through the program on both
# channels: within 0.1 dB of the expected value, or "-inf" for silence. Failure messages
# start with the case, when one is given.
expect_gain()
{
    local expected="$1" prefix="${2:+$2: }" measured value
    measured="$("$probe" "$kit_title")" || fail "${prefix}the probe could not measure the program's audio"
    for value in $measured; do
        if [ "$expected" = "-inf" ]; then
            [ "$value" = "-inf" ] || fail "${prefix}expected silence, measured $measured dB"
        else
            awk -v v="$value" -v e="$expected" 'BEGIN { exit !(v != "-inf" && v - e < 0.1 && e - v < 0.1) }' \
                || fail "${prefix}expected a gain of $expected dB, measured $measured dB"
        fi
    done
}

# Checks what a quit stored in the settings file: a state with band 1 in use, the device
# setup, and the input muting as expected (0 or 1). Failure messages start with the case.
expect_session_stored()
{
    local case="$1" muting="$2"
    "$stateTool" get-state "$settings" "$HOME/saved.state" || fail "$case: no \"filterState\" stored in $settings"
    "$stateTool" values "$HOME/saved.state" | grep -qx "b1_used=1" || fail "$case: the stored state lacks band 1"
    "$stateTool" get "$settings" audioSetup > /dev/null || fail "$case: the device setup was not stored"
    [ "$("$stateTool" get "$settings" shouldMuteInput)" = "$muting" ] || fail "$case: the input muting was not stored"
}
