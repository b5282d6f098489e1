#!/usr/bin/env bash
# The standalone program started on damaged settings files, one start per case: it still
# starts with its default settings (input muted, engine at its defaults), ends cleanly and
# writes a good settings file; an unreadable file is kept beside it as
# "<name>.settings.unreadable", byte for byte, instead of being overwritten.
#
# Arguments: <standalone program> <state tool> <JACK probe>
source "$(dirname "$0")/ShellTestKit.sh"
program="$1"; stateTool="$2"

start_display 1600x1000
start_jack
"$stateTool" state "$kit_scratch/default.state"
"$stateTool" state "$kit_scratch/chosen.state" output=-3 b5_used=1

# Writes the damaged settings file of one case.
damage()
{
    mkdir -p "$(dirname "$settings")"
    case "$1" in
        truncated)
            "$stateTool" put-state "$settings" "$kit_scratch/chosen.state"
            "$stateTool" put "$settings" shouldMuteInput 0
            head -c "$(( $(stat -c %s "$settings") / 2 ))" "$settings" > "$settings.part"
            mv "$settings.part" "$settings" ;;
        garbage)
            head -c 3000 /dev/urandom > "$settings" ;;
        empty)
            : > "$settings" ;;
        state-not-decodable)
            "$stateTool" put "$settings" filterState "not base-64 at all" ;;
        state-not-a-state)
            "$stateTool" put "$settings" filterState "12.AAAAAAAAAAAAAAAA" ;;
    esac
}

#    case                 kept as .unreadable
for entry in "truncated yes" "garbage yes" "empty no" "state-not-decodable no" "state-not-a-state no"; do
    read -r name kept <<< "$entry"
    new_home
    damage "$name"
    cp "$settings" "$HOME/original"

    start_program
    wait_for_window
    wait_until 10 muted_bar_shown || fail "$name: the program did not start with its input muted"
    click_close_button
    wait_for_exit

    "$stateTool" get-state "$settings" "$HOME/closed.state" || fail "$name: no good settings file written"
    cmp -s "$kit_scratch/default.state" "$HOME/closed.state" || fail "$name: the engine did not start at its defaults"
    [ "$("$stateTool" get "$settings" shouldMuteInput)" = 1 ] || fail "$name: the muting is not the default"
    if [ "$kept" = yes ]; then
        cmp -s "$HOME/original" "$settings.unreadable" || fail "$name: the unreadable file was not kept"
        grep -q "could not be read" "$HOME/program.log" || fail "$name: the program did not say that it kept the file"
    else
        [ ! -e "$settings.unreadable" ] || fail "$name: a readable or empty file was moved aside"
    fi
done
echo "damaged settings files behave"
