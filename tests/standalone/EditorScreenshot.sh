#!/usr/bin/env bash
# Starts the standalone program under a virtual display with a scratch home folder, takes
# screenshots of the whole screen and checks that the editor is really drawn in the window:
# the header's colour strip, the background, a panel outline and the lit analyser button,
# each at the position that the editor's scale gives, first at the design size and then
# after the window has been made smaller from outside.
source "$(dirname "$0")/ShellTestKit.sh"
program="$1"
keepFolder="${2:-}" # where to keep the screenshots for a person to look at, if given
scratch="$kit_scratch"

new_home
start_display
start_program

shot="$scratch/shot.png"

# Prints "id width height x y" of the program's window, or fails.
window_geometry()
{
    local id
    id="$(program_windows 2> /dev/null | tail -n 1)" && [ -n "$id" ] && read_geometry "$id" 2> /dev/null || return 1
    echo "$id $geometryWidth $geometryHeight $geometryX $geometryY"
}

# Prints "r g b" (0..255) of a pixel of the last screenshot.
pixel()
{
    convert "$shot" -crop "1x1+$1+$2" +repage -depth 8 txt:- | awk -F'[(),:]' 'NR == 2 { print $4, $5, $6 }'
}

# Succeeds when the pixel is within a tolerance of an RGB colour given as hex.
pixel_near()
{
    local x="$1" y="$2" hex="$3" tolerance="$4"
    local expected=($((16#${hex:0:2})) $((16#${hex:2:2})) $((16#${hex:4:2})))
    local actual
    read -r -a actual <<< "$(pixel "$x" "$y")"
    for i in 0 1 2; do
        local difference=$((actual[i] - expected[i]))
        [ ${difference#-} -le "$tolerance" ] || return 1
    done
}

expect_pixel()
{
    local what="$1"; shift
    pixel_near "$@" || fail "$what: pixel $1,$2 is $(pixel "$1" "$2"), expected #$3"
}

# Finds the editor in the window of the last screenshot: the top strip is the first orange
# row down the window's middle, and its yellow left end and blue right end give the
# editor's left edge and width. Sets editorX, editorY, editorWidth.
find_editor()
{
    local id width height x y
    read -r id width height x y <<< "$(window_geometry)"
    editorY=$(convert "$shot" -crop "1x${height}+$((x + width / 2))+${y}" +repage -depth 8 txt:- \
        | awk -F'[(),:]' -v top="$y" 'NR > 1 && $4 > 220 && $5 > 100 && $5 < 150 && $6 < 80 { print top + $2; exit }')
    [ -n "$editorY" ] || return 1
    local row
    row=$(convert "$shot" -crop "${width}x1+${x}+$((editorY + 1))" +repage -depth 8 txt:-)
    editorX=$(awk -F'[(),:]' -v left="$x" 'NR > 1 && $4 > 220 && $5 > 180 && $6 < 110 { print left + $1; exit }' <<< "$row")
    local right
    right=$(awk -F'[(),:]' -v left="$x" 'NR > 1 && $4 < 80 && $5 > 140 && $6 > 220 { last = left + $1 } END { print last }' <<< "$row")
    [ -n "$editorX" ] && [ -n "$right" ] || return 1
    editorWidth=$((right - editorX + 1))
}

# Screenshots until the editor shows up (the window is mapped before it is painted).
capture_editor()
{
    for _ in $(seq 1 100); do
        kill -0 "$programPid" 2> /dev/null || fail "the program ended: $(cat "$HOME/program.log")"
        if window_geometry > /dev/null && import -window root "$shot" 2> /dev/null && find_editor; then
            return 0
        fi
        sleep 0.2
    done
    fail "no editor drawn in the window"
}

# Checks the editor at its scale: design coordinates are multiplied by editorWidth / 1100.
check_editor()
{
    local expectedWidth="$1"
    local difference=$((editorWidth - expectedWidth))
    [ ${difference#-} -le 2 ] || fail "the editor is $editorWidth wide, expected $expectedWidth"
    at() { awk -v s="$editorWidth" -v o="$1" -v d="$2" 'BEGIN { printf "%d", o + d * s / 1100 + 0.5 }'; }

    expect_pixel "top strip, left end" "$editorX" "$((editorY + 1))" ffcf3f 12
    expect_pixel "top strip, middle" "$(at "$editorX" 550)" "$((editorY + 1))" ff7a2a 16
    expect_pixel "top strip, right end" "$((editorX + editorWidth - 1))" "$((editorY + 1))" 2aa7ff 12
    expect_pixel "background below the header" "$(at "$editorX" 3)" "$(at "$editorY" 300)" 061430 4
    expect_pixel "background at the top" "$(at "$editorX" 550)" "$(at "$editorY" 8)" 12386e 8
    expect_pixel "the BAND panel's outline" "$(at "$editorX" 16)" "$(at "$editorY" 640)" 1d3b66 14
    expect_pixel "the lit analyser button \"Beide\"" "$(at "$editorX" 1010)" "$(at "$editorY" 18)" 2aa7ff 28
}

capture_editor
[ -z "$keepFolder" ] || cp "$shot" "$keepFolder/standalone-editor-1100.png"
check_editor 1100
echo "editor drawn at $editorX,$editorY, 1100 wide"

# Made smaller from outside (a person dragging the corner): the editor keeps its aspect
# ratio and scales down.
read -r windowId windowWidth _ _ _ <<< "$(window_geometry)"
border=$((windowWidth - editorWidth))
xdotool windowsize "$windowId" $((825 + border)) 600
# The window may be shown once more at its old size before the editor is repainted smaller.
for _ in $(seq 1 50); do
    capture_editor
    difference=$((editorWidth - 825))
    [ ${difference#-} -le 2 ] && break
    sleep 0.2
done
[ -z "$keepFolder" ] || cp "$shot" "$keepFolder/standalone-editor-825.png"
check_editor 825
echo "editor drawn at $editorX,$editorY, 825 wide"

kill -INT "$programPid"
wait_for_exit
echo "the standalone program's window shows the editor at its design size and scaled down"
