#!/usr/bin/env bash
# What the editor's window costs while it is open: the real standalone program under a
# virtual display (Xvfb), on a JACK server with its dummy driver at 48 kHz / 512, with no
# band or eight bands in use and the analyser on "Beide", in silence and with pink noise
# played into it by a JACK client of our own, at 1100 x 760 and 2200 x 1520; beside it the
# window of LSP Para EQ x16 stereo in jalv.gtk3 on the same server and display. For each
# window it prints the process CPU of the program and of the X server over a fixed time, in
# per cent of one core: the median of RUNS runs. A measuring script, no test: run it on a
# quiet machine.
#
#   bench/run-editor-cpu.sh            (RUNS=3, MEASURE_SECONDS=8 by default)
#
# PROGRAM names another build of the standalone program to measure (an older one, say); the
# peer's row is then left out.
#
# Needs what the standalone tests need (Xvfb, xdotool, ImageMagick, jackd2) and, for the
# peer's row, Debian's jalv and lsp-plugins-lv2:
#   apt-get install -y --no-install-recommends jalv lsp-plugins-lv2
# Without them the peer's row is left out.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/tests/standalone/ShellTestKit.sh"

runs="${RUNS:-3}"
measureSeconds="${MEASURE_SECONDS:-8}"
settleSeconds=3
peerUri="http://lsp-plug.in/plugins/lv2/para_equalizer_x16_stereo"

WBM_BUILD_TARGETS="Wellenbildmeister_Standalone WellenbildmeisterStateTool WellenbildmeisterPinkNoise" \
    "$root/scripts/build.sh" > "$kit_scratch/build.log" 2>&1 || fail "the build failed: $(tail -20 "$kit_scratch/build.log")"
program="${PROGRAM:-$root/build/Wellenbildmeister_artefacts/Release/Standalone/$kit_title}"
stateTool="$root/build/tests/WellenbildmeisterStateTool"
noise="$root/build/bench/WellenbildmeisterPinkNoise"

withPeer=1
if ! command -v jalv.gtk3 > /dev/null || [ ! -d /usr/lib/lv2/lsp-plugins.lv2 ]; then
    echo "jalv.gtk3 or LSP's LV2 plug-ins are missing: no peer row (apt-get install -y jalv lsp-plugins-lv2)" >&2
    withPeer=0
fi

# Eight bands, one of them dynamic and acting on the noise.
eightBands=(
    b1_used=1 b1_type=3 b1_freq=30
    b2_used=1 b2_type=1 b2_freq=120 b2_gain=3
    b3_used=1 b3_type=0 b3_freq=400 b3_gain=-4 b3_q=1.2
    b4_used=1 b4_type=0 b4_freq=1000 b4_gain=2 b4_q=1 b4_range=-8 b4_thresh=-40
    b5_used=1 b5_type=5 b5_freq=3000 b5_q=6
    b6_used=1 b6_type=0 b6_freq=6000 b6_gain=4 b6_q=1.5
    b7_used=1 b7_type=2 b7_freq=12000 b7_gain=-3
    b8_used=1 b8_type=4 b8_freq=18000 b8_slope=1
)

# Clock ticks that a process has run so far, user and system.
cpu_ticks()
{
    awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"
}

# Per cent of one core that each of the processes given used over the measuring time,
# printed in their order.
measure()
{
    local pid before=() after=() hz
    hz="$(getconf CLK_TCK)"
    for pid in "$@"; do before+=("$(cpu_ticks "$pid")"); done
    sleep "$measureSeconds"
    for pid in "$@"; do after+=("$(cpu_ticks "$pid")"); done
    local i
    for i in "${!before[@]}"; do
        awk -v t="$((after[i] - before[i]))" -v hz="$hz" -v s="$measureSeconds" 'BEGIN { printf "%.1f ", 100 * t / hz / s }'
    done
    echo
}

# Plays pink noise into two ports until stopped; its process id is in noisePid.
start_noise()
{
    "$noise" "$1" "$2" > "$kit_scratch/noise.log" 2>&1 &
    noisePid=$!
    kit_pids+=($noisePid)
}

stop() { kill -INT "$1" 2> /dev/null || true; wait "$1" 2> /dev/null || true; }

# One start of our program; sets result to the figures "program X" in silence, then with
# noise. (No subshell: the kit's clean-up must know the processes it starts.)
measure_ours()
{
    local width="$1" height="$2"; shift 2
    new_home
    mkdir -p "$(dirname "$settings")"
    "$stateTool" state "$HOME/start.state" "$@"
    "$stateTool" put-state "$settings" "$HOME/start.state"
    "$stateTool" put "$settings" shouldMuteInput 0
    start_program
    wait_for_window
    if [ "$width" != 1100 ]; then
        # Made larger from outside, as a person dragging the corner: the frame keeps its size.
        xdotool windowsize "$windowId" $((width + windowWidth - 1100)) $((height + windowHeight - 760))
        wait_until 20 window_settled || fail "the window did not take its new size"
    fi
    sleep "$settleSeconds"
    local silence
    silence="$(measure "$programPid" "$xvfbPid")"
    start_noise "$kit_title:in_1" "$kit_title:in_2"
    sleep "$settleSeconds"
    result="$silence$(measure "$programPid" "$xvfbPid")"
    stop "$noisePid"
    stop "$programPid"
}

measure_peer()
{
    new_home
    jalv.gtk3 -n lsp "$peerUri" > "$HOME/jalv.log" 2>&1 &
    local peerPid=$!
    kit_pids+=($peerPid)
    wait_until 30 jack_lsp lsp:in_l || fail "jalv did not start: $(cat "$HOME/jalv.log")"
    sleep "$settleSeconds"
    local silence
    silence="$(measure "$peerPid" "$xvfbPid")"
    start_noise lsp:in_l lsp:in_r
    sleep "$settleSeconds"
    result="$silence$(measure "$peerPid" "$xvfbPid")"
    stop "$noisePid"
    stop "$peerPid"
}

start_display 2400x1700
xvfbPid="${kit_pids[-1]}"
kit_jack_period=512
start_jack

rows=("ours, no band in use|1100 x 760|1100 760"
      "ours, 8 bands in use, \"Beide\"|1100 x 760|1100 760 ${eightBands[*]}"
      "ours, no band in use|2200 x 1520|2200 1520"
      "ours, 8 bands in use, \"Beide\"|2200 x 1520|2200 1520 ${eightBands[*]}")
[ "$withPeer" = 0 ] || [ -n "${PROGRAM:-}" ] || rows+=("LSP Para EQ x16 stereo in jalv.gtk3, as it opens|about 930 x 730|peer")

declare -A figures
for run in $(seq 1 "$runs"); do
    for i in "${!rows[@]}"; do
        IFS='|' read -r _ _ arguments <<< "${rows[$i]}"
        if [ "$arguments" = peer ]; then
            measure_peer
        else
            # shellcheck disable=SC2086
            measure_ours $arguments
        fi
        figures[$i,$run]="$result"
    done
done

median()
{
    sort -g | awk '{ v[NR] = $1 } END { printf "%.1f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo "Process CPU in % of one core over ${measureSeconds} s, median of $runs runs; JACK dummy driver at 48 kHz / 512,"
echo "Xvfb. \"X\" is the X server's share while the window is open."
echo
echo "| window | size | silence | silence, X | pink noise | pink noise, X |"
echo "|---|---|---:|---:|---:|---:|"
for i in "${!rows[@]}"; do
    IFS='|' read -r name size _ <<< "${rows[$i]}"
    line="| $name | $size |"
    for column in 1 2 3 4; do
        value="$(for run in $(seq 1 "$runs"); do echo "${figures[$i,$run]}" | awk -v c="$column" '{ print $c }'; done | median)"
        line+=" $value |"
    done
    echo "$line"
done
