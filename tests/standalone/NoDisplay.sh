#!/usr/bin/env bash
# The standalone program started where it can have no window, on a JACK server with its
# dummy driver: DISPLAY unset, naming a display number that no server has, or naming none.
# It runs without a window: two lines on stderr say so, on which device, whether the input is
# muted and how to end it; its JACK ports appear.
#
# first start, no settings file: the input is muted and passes silence; SIGTERM stores the
# engine's default state and the muting.
#
# with a band (a +6 dB bell at 1 kHz) and the input unmuted in the settings file: a sine at
# 1 kHz comes out 6 dB louder, and SIGTERM, SIGINT and SIGHUP each end the program with
# status 0 after storing the state with the band, the device setup and the muting.
#
# with a folder where the settings file belongs: said at the start, said again at the end,
# and a non-zero status.
#
# Arguments: <standalone program> <state tool> <JACK probe>
source "$(dirname "$0")/ShellTestKit.sh"
program="$1"; stateTool="$2"; probe="$3"

start_jack

# Starts the program with DISPLAY as the case says ("unset" for none).
start_windowless()
{
    if [ "$1" = unset ]; then
        env -u DISPLAY "$program" > "$HOME/program.log" 2>&1 &
    else
        DISPLAY="$1" "$program" > "$HOME/program.log" 2>&1 &
    fi
    programPid=$!
    kit_pids+=($programPid)
}

# The program's own lines on stderr: the JACK library's messages about servers it probed for
# are not the program's.
program_lines() { grep -v -e "^Cannot connect to server" -e "^jack server is not running" -e "^JackShm" "$HOME/program.log" || true; }

ports_shown()
{
    local ports
    ports="$(jack_lsp)"
    for port in in_1 in_2 out_1 out_2; do
        grep -qx "$kit_title:$port" <<< "$ports" || return 1
    done
}

# Waits until the program runs as a JACK client and has said how it runs, then checks what
# it said: "muted" or "not muted".
expect_running()
{
    local case="$1" input="$2"
    wait_until 20 ports_shown || fail "$case: the program's JACK ports did not appear; output: $(cat "$HOME/program.log")"
    wait_until 10 test "$(program_lines | wc -l)" -ge 2 || fail "$case: the program said: $(program_lines)"
    local said
    said="$(program_lines)"
    [ "$(wc -l <<< "$said")" -eq 2 ] || fail "$case: expected two lines on stderr, got: $said"
    grep -q "runs without a window" <<< "$said" && grep -q "on the audio device \"system\" (JACK)" <<< "$said" \
        && grep -q "SIGTERM" <<< "$said" || fail "$case: stderr does not say how the program runs: $said"
    if [ "$input" = muted ]; then
        grep -q "input is muted" <<< "$said" && grep -q "Mute audio input" <<< "$said" \
            || fail "$case: stderr does not say that the input is muted and how to change it: $said"
    else
        grep -q "input is not muted" <<< "$said" || fail "$case: stderr does not say that the input is not muted: $said"
    fi
}

# First start.
new_home
start_windowless unset
expect_running "first start" muted
expect_gain -inf "first start"
kill -TERM "$programPid"
wait_for_exit
"$stateTool" state "$HOME/default.state"
"$stateTool" get-state "$settings" "$HOME/saved.state" || fail "first start: no \"filterState\" stored"
cmp -s "$HOME/default.state" "$HOME/saved.state" || fail "first start: \"filterState\" is not the engine's default state"
[ "$("$stateTool" get "$settings" shouldMuteInput)" = 1 ] || fail "first start: the muting was not stored"
echo "first start: said it runs without a window with the input muted, passed silence, stored the defaults"

# With a band and the input unmuted, ended by each quit signal.
"$stateTool" state "$kit_scratch/band.state" b1_used=1 b1_freq=1000 b1_gain=6
#    signal  DISPLAY
for entry in "TERM unset" "INT :5917" "HUP no-display"; do
    read -r signal display <<< "$entry"
    case="SIG$signal, DISPLAY $display"
    new_home
    "$stateTool" put-state "$settings" "$kit_scratch/band.state"
    "$stateTool" put "$settings" shouldMuteInput 0
    start_windowless "$display"
    expect_running "$case" "not muted"
    expect_gain 6.00 "$case"

    kill -"$signal" "$programPid"
    wait_for_exit
    expect_session_stored "$case" 0
    echo "$case: the band's +6 dB measured; state, device setup and muting stored, status 0"
done

# Settings that cannot be written.
new_home
mkdir -p "$settings"
start_windowless unset
wait_until 20 ports_shown || fail "settings not writable: the program's JACK ports did not appear; output: $(cat "$HOME/program.log")"
wait_until 10 grep -q "The settings cannot be saved" "$HOME/program.log" \
    || fail "settings not writable: nothing said at the start: $(program_lines)"
kill -TERM "$programPid"
wait_for_end
[ $programStatus -ne 0 ] || fail "settings not writable: the program ended with status 0 although nothing was saved"
grep -q "The settings could not be saved" "$HOME/program.log" || fail "settings not writable: the lost session was not reported"
echo "settings not writable: warned at the start and at the end, status $programStatus"
