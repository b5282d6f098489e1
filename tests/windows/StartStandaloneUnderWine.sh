#!/usr/bin/env bash
# Starts the Windows standalone program under Wine on a virtual display, checks that its
# window shows the editor as the Linux program shows it (same background, not blank), ends
# it through its close button and checks that it stored its state in the settings file in
# the Wine user's application-data folder.
# Usage: StartStandaloneUnderWine.sh <Windows .exe> <Linux standalone program> <folder for the screenshots>
set -euo pipefail

windows_program="$1"
linux_program="$2"
screenshots="$3"
title="Divorarorez Odurodavodivuvuva"
timeout_seconds=180

source "$(dirname "${BASH_SOURCE[0]}")/WinePrefix.sh"

# A display of our own: the server picks a free number and reports it.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3> "$wine_scratch/display" 2> "$wine_scratch/xvfb.log" &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; end_wine' EXIT

wait_for() # seconds, description, command...
{
    local seconds="$1" what="$2"
    shift 2
    for _ in $(seq 1 $((seconds * 10))); do
        if "$@"; then
            return 0
        fi
        sleep 0.1
    done
    echo "FAILED: timed out waiting for $what"
    return 1
}

wait_for 30 "the virtual display" test -s "$wine_scratch/display"
export DISPLAY=":$(cat "$wine_scratch/display")"

# Pipes read to their end: a reader that stops early (head) may fail the pipe with SIGPIPE.
find_window() { xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | awk 'NR == 1'; }
window_found() { [ -n "$(find_window)" ]; }

# Screenshot of the editor: the window's inside below its title bar and the input muting bar
# (30 pixels each), within its 4-pixel frame.
capture_editor() # output file
{
    local WINDOW X Y WIDTH HEIGHT SCREEN
    eval "$(xdotool getwindowgeometry --shell "$(find_window)")"
    import -window root "$wine_scratch/screen.png"
    convert "$wine_scratch/screen.png" -crop "$((WIDTH - 8))x$((HEIGHT - 64))+$((X + 4))+$((Y + 60))" +repage "$1"
}

colour_count() { convert "$1" -format %k info:; }
dominant_colour()
{
    convert "$1" -format %c histogram:info:- | sort -rn |
        awk 'NR == 1 { for (i = 1; i <= NF; ++i) if ($i ~ /^#[0-9A-Fa-f]+$/) colour = substr($i, 1, 7) } END { print colour }'
}

# Waits until the window shows more than a plain background, then captures it.
capture_painted_editor() # output file
{
    painted() { capture_editor "$1" && [ "$(colour_count "$1")" -gt 20 ]; }
    wait_for 60 "the editor to be painted" painted "$1"
}

mkdir -p "$screenshots"

# The Linux program first, for the editor as it looks there.
export HOME="$wine_scratch/linux-home"
mkdir -p "$HOME"
"$linux_program" > "$wine_scratch/linux.log" 2>&1 &
linux_pid=$!
wait_for 60 "the Linux program's window" window_found
capture_painted_editor "$screenshots/linux-standalone-editor.png"
kill -INT "$linux_pid"
wait "$linux_pid" || true
wait_for 30 "the Linux window to close" bash -c "! xdotool search --onlyvisible --name '^$title\$' > /dev/null 2>&1"

# Now the Windows program.
"$wine" "$windows_program" > "$wine_scratch/windows.log" 2>&1 &
windows_pid=$!
if ! wait_for "$timeout_seconds" "the Windows program's window" window_found; then
    import -window root "$screenshots/windows-standalone-screen.png" || true
    cat "$wine_scratch/windows.log"
    exit 1
fi
capture_painted_editor "$screenshots/windows-standalone-editor.png"
import -window root "$screenshots/windows-standalone-screen.png"

linux_colour="$(dominant_colour "$screenshots/linux-standalone-editor.png")"
windows_colour="$(dominant_colour "$screenshots/windows-standalone-editor.png")"
windows_colours="$(colour_count "$screenshots/windows-standalone-editor.png")"
echo "editor background: Linux $linux_colour, Windows $windows_colour; $windows_colours colours in the Windows editor"
difference="$(compare -metric AE -fuzz 10% "$screenshots/linux-standalone-editor.png" "$screenshots/windows-standalone-editor.png" \
              "$screenshots/linux-windows-difference.png" 2>&1 || true)"
echo "pixels that differ by more than 10% between the Linux and the Windows editor: $difference"

failed=0
if [ "$windows_colour" != "$linux_colour" ]; then
    echo "FAILED: the Windows editor's background $windows_colour is not the Linux editor's $linux_colour"
    failed=1
fi
if [ "$windows_colour" = "#000000" ]; then
    echo "FAILED: the Windows editor is black"
    failed=1
fi

# The close button sits at the right end of the title bar that the window draws itself.
eval "$(xdotool getwindowgeometry --shell "$(find_window)")"
xdotool mousemove $((X + WIDTH - 15)) $((Y + 12)) click 1
exited() { ! kill -0 "$windows_pid" 2>/dev/null; }
if ! wait_for 60 "the Windows program to end after its close button was clicked" exited; then
    import -window root "$screenshots/windows-standalone-after-close.png" || true
    kill -9 "$windows_pid" 2>/dev/null || true
    exit 1
fi
status=0
wait "$windows_pid" || status=$?
if [ $status -ne 0 ]; then
    echo "FAILED: the Windows program exited with status $status"
    cat "$wine_scratch/windows.log"
    failed=1
fi

settings=("$WINEPREFIX"/drive_c/users/*/AppData/Roaming/"$title/$title.settings")
if [ ! -f "${settings[0]}" ]; then
    echo "FAILED: no settings file in the Wine user's application-data folder"
    find "$WINEPREFIX/drive_c/users" -name "*.settings"
    exit 1
fi
echo "settings file: ${settings[0]#"$WINEPREFIX/"}, keys: $(grep -o 'name="[^"]*"' "${settings[0]}" | cut -d'"' -f2 | xargs)"
if ! grep -q '<VALUE name="filterState" val="[0-9][0-9]*\.[^"]' "${settings[0]}"; then
    echo "FAILED: the settings file holds no filterState"
    cat "${settings[0]}"
    failed=1
fi

[ $failed -eq 0 ] && echo "Windows standalone program showed its editor, ended through its close button and stored its state"
exit $failed
