#!/usr/bin/env bash
# Edits the equaliser with the mouse in the standalone program, as a person would, under a
# virtual display with a scratch home folder: double-clicks into the curve to add a band,
# drags its handle, switches it off through its right-click menu, clicks band button 2, types
# "3.00 kHz" into band 2's Frequenz box and triple-clicks band 1's handle. Then closes the
# program through its window and checks in the state it saved that exactly those parameters
# changed, and that the window looks different afterwards.
#
#   MouseEditing.sh <standalone program> <state tool>
#
# The screenshots are kept in the working folder: mouse-editing-before.png,
# mouse-editing-menu.png and mouse-editing-after.png.
source "$(dirname "$0")/ShellTestKit.sh"
program="$1"; stateTool="$2"
pictures="$PWD"
scratch="$kit_scratch"

new_home
start_display
start_program
wait_for_window

locate_editor

# True once the screen looks as it did at the previous call (the program has caught up).
screen_settled()
{
    import -window root "$scratch/now.png"
    local previous="$scratch/previous.png"
    local same=1
    if [ -f "$previous" ] && [ "$(pixels_differing "$previous" "$scratch/now.png")" = "0" ]; then
        same=0
    fi
    mv "$scratch/now.png" "$previous"
    sleep 0.2
    return $same
}

# The pointer away from the window, so that no tooltip shows in the pictures.
xdotool mousemove 5 5
wait_until 20 screen_settled || fail "the window never stopped changing"
cp "$scratch/previous.png" "$scratch/before.png"

# Double click at 1000 Hz, +6 dB: band 1 comes in as a bell there.
add_band_with_mouse
x=$handleX; y=$handleY

# Drag its handle 100 px to the right (about 2180 Hz) and 50 px up (about +3.5 dB).
xdotool mousedown 1
for step in 20 40 60 80 100; do
    xdotool mousemove "$((x + step))" "$((y - step / 2))"
done
xdotool mouseup 1
x=$((x + 100)); y=$((y - 50))

# The middle rows (relative to the picture's top) of the runs of rows that hold anything
# other than the picture's commonest colour: one per menu item, separator or header.
ink_rows()
{
    convert "$1" -depth 8 txt:- | awk -F'[(),:]' '
        BEGIN { start = -1 }
        NR > 1 { colour[$2 "," $1] = $4 " " $5 " " $6; count[$4 " " $5 " " $6]++; if ($2 > last) last = $2; if ($1 > right) right = $1 }
        END {
            for (c in count) if (count[c] > most) { most = count[c]; background = c }
            split (background, b, " ")
            for (y = 0; y <= last; ++y) {
                ink = 0
                for (x = 0; x <= right; ++x) {
                    split (colour[y "," x], p, " ")
                    d = (p[1] - b[1]) ^ 2 + (p[2] - b[2]) ^ 2 + (p[3] - b[3]) ^ 2
                    if (d > 3600) { ink = 1; break }
                }
                if (ink && start < 0) start = y
                if (! ink && start >= 0) { print int ((start + y - 1) / 2); start = -1 }
            }
            if (start >= 0) print int ((start + last) / 2)
        }'
}

# Right click on the handle where it now is, and switch the band off: "Aktiv", the last but
# one item, found in a picture of the menu whatever its look makes the items' height.
xdotool mousemove "$x" "$y" click 3
wait_until 10 find_window "^menu\$" || fail "the band menu did not open"
menu="$(find_window "^menu\$")"
read_geometry "$menu"
menu_settled()
{
    import -window root -crop "$((geometryWidth - 16))x$((geometryHeight - 8))+$((geometryX + 8))+$((geometryY + 4))" +repage "$scratch/menu-now.png"
    local same=1
    if [ -f "$scratch/menu.png" ] && [ "$(pixels_differing "$scratch/menu.png" "$scratch/menu-now.png")" = "0" ]; then
        same=0
    fi
    mv "$scratch/menu-now.png" "$scratch/menu.png"
    sleep 0.1
    return $same
}
wait_until 10 menu_settled || fail "the band menu never stopped changing"
cp "$scratch/menu.png" "$pictures/mouse-editing-menu.png"
rows=($(ink_rows "$scratch/menu.png"))
[ ${#rows[@]} -ge 4 ] || fail "the band menu shows ${#rows[@]} rows"
echo "band menu rows at ${rows[*]}"
xdotool mousemove "$((geometryX + 40))" "$((geometryY + 4 + rows[${#rows[@]} - 2]))" click 1
wait_until 10 window_gone "$menu" || fail "the band menu did not close"

# Band button 2, at (30 + 33, 546) in the editor, 33 x 28: adds band 2 as it stands.
xdotool mousemove "$((editorX + 79))" "$((editorY + 560))" click 1

# Band 2's frequency typed as the Frequenz box shows values: the box runs along the bottom
# of the first knob, (336, 564) in the editor and 76 x 118.
xdotool mousemove "$((editorX + 374))" "$((editorY + 672))" click 1
xdotool key ctrl+a type "3.00 kHz"
xdotool key Return

# A triple click on band 1's handle: the first two clicks remove the band, the third does
# nothing more, and the band keeps its settings for when it comes back.
xdotool mousemove "$x" "$y" click --repeat 3 --delay 80 1

xdotool mousemove 5 5
rm -f "$scratch/previous.png"
wait_until 20 screen_settled || fail "the window never stopped changing"
cp "$scratch/previous.png" "$scratch/after.png"
cp "$scratch/before.png" "$pictures/mouse-editing-before.png"
cp "$scratch/after.png" "$pictures/mouse-editing-after.png"

# The band buttons show the new bands and the selection.
strip="264x28+$((editorX + 30))+$((editorY + 546))"
convert "$scratch/before.png" -crop "$strip" +repage "$scratch/strip-before.png"
convert "$scratch/after.png" -crop "$strip" +repage "$scratch/strip-after.png"
[ "$(pixels_differing "$scratch/strip-before.png" "$scratch/strip-after.png")" != "0" ] \
    || fail "the band buttons look as before"

click_close_button
wait_for_exit

# The saved state against the engine's defaults: exactly the parameters that the mouse changed.
"$stateTool" get-state "$settings" "$scratch/saved.state" || fail "no saved state in $settings"
"$stateTool" values "$scratch/saved.state" > "$scratch/saved.txt"
"$stateTool" state "$scratch/defaults.state"
"$stateTool" values "$scratch/defaults.state" > "$scratch/defaults.txt"
changed="$( (diff "$scratch/defaults.txt" "$scratch/saved.txt" || true) | sed -n 's/^> //p' | sort)"
echo "changed: $(echo $changed)"

value() { echo "$changed" | sed -n "s/^$1=//p"; }
# Band 1 is removed again (b1_used back at its default) with the rest of its settings kept.
expected="b1_freq b1_gain b1_on b1_q b2_freq b2_used"
[ "$(echo "$changed" | cut -d= -f1 | xargs)" = "$expected" ] || fail "changed: $(echo $changed); expected: $expected"
in_range() { awk -v v="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit ! (v >= lo && v <= hi) }'; }
in_range "$(value b1_freq)" 2100 2260 || fail "b1_freq $(value b1_freq), expected about 2180"
in_range "$(value b1_gain)" 9.2 9.8 || fail "b1_gain $(value b1_gain), expected about 9.5"
[ "$(value b1_q)" = "1" ] || fail "b1_q $(value b1_q), expected 1"
[ "$(value b1_on)" = "0" ] || fail "b1_on $(value b1_on), expected 0"
[ "$(value b2_used)" = "1" ] || fail "band 2 not in use"
in_range "$(value b2_freq)" 2999.5 3000.5 || fail "b2_freq $(value b2_freq), expected 3000"

echo "band 1 added, dragged, switched off and removed with its settings kept; band 2 added at 3.00 kHz; screenshots in $pictures"
