#!/usr/bin/env bash
# Usage: bench/run-side-by-side.sh ["NAME::COMMAND"...]
# Times the peer equalisers from Debian (in our LV2 host, WellenbildmeisterPeerHost) and the
# engine's five setups with one method, on one pinned core, in one run, and prints one
# table: the median of RUNS runs of each row. Builds both programs first. Needs the peers
# and lilv, which neither the build nor the tests need (it names the command that installs
# them). SECONDS_ (20), RUNS (3) and CPU (2; empty: not pinned) change the defaults; LANES
# picks the engine's lanes (sse2, avx2 or avx512; default the widest this processor runs).
# Each argument adds a row: a command that prints a RESULT line, e.g. an older benchmark.
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/usage.sh" "$@"
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${SECONDS_:-20}"
runs="${RUNS:-3}"
cpu="${CPU-2}"

missing=()
for package in liblilv-dev lsp-plugins-lv2 x42-plugins zam-plugins; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo "
    echo "The side-by-side benchmark needs ${missing[*]}; install them with:" >&2
    echo "  ${sudo}apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
fi

WBM_BUILD_TARGETS="WellenbildmeisterBenchmark WellenbildmeisterPeerHost" "$root/scripts/build.sh" > /dev/null
bench="$root/build/bench/WellenbildmeisterBenchmark"
host="$root/build/bench/WellenbildmeisterPeerHost"

lanes=()
[ -z "${LANES:-}" ] || lanes=(--lanes "$LANES")
# A short run asks the benchmark which lanes it takes (and refuses lanes this processor lacks).
ran="$("$bench" --lv2perf-method off -t 0.01 "${lanes[@]}" | sed -n 's/^lanes: //p')"
echo "Our rows: $ran lanes"
echo

# The peers' settings. LSP's gains are linear (10^(2/20) for +2 dB); its filter types 2 and 4
# are its low and high cuts, slope 3 its steepest (x4), mode 0 RLC (BT).
lsp=http://lsp-plug.in/plugins/lv2/para_equalizer_x16_stereo
frequencies=(60 150 400 1000 2500 6000 12000 18000)
bells=()
cuts=()
for band in "${!frequencies[@]}"; do
    bells+=(-c "ft_$band" 1 -c "fm_$band" 0 -c "f_$band" "${frequencies[$band]}" -c "g_$band" 1.258925 -c "q_$band" 1)
    cutType=2
    [ "$band" -lt 4 ] || cutType=4
    cuts+=(-c "ft_$band" $cutType -c "fm_$band" 0 -c "s_$band" 3 -c "f_$band" "${frequencies[$band]}")
done
fil4=(-c HighPass 1 -c LowPass 1 -c LSsec 1 -c LSgain 2 -c HSsec 1 -c HSgain 2
      -c sec1 1 -c gain1 2 -c sec2 1 -c gain2 2 -c sec3 1 -c gain3 2 -c sec4 1 -c gain4 2)

names=()
commands=()
row() { names+=("$1"); shift; commands+=("$(printf '%q ' "$@")"); }
row "harness only (copy)" "$host" -t "$seconds" --null
row "LSP x16 stereo, all off" "$host" -t "$seconds" "$lsp"
row "LSP x16 stereo, 8 bells" "$host" -t "$seconds" "${bells[@]}" "$lsp"
row "LSP x16 stereo, 4 + 4 cuts, slope x4" "$host" -t "$seconds" "${cuts[@]}" "$lsp"
row "x42 fil4 stereo, all sections on" "$host" -t "$seconds" "${fil4[@]}" "http://gareus.org/oss/lv2/fil4#stereo"
row "ZamDynamicEQ x8, stereo (dual mono)" "$host" -t "$seconds" -k 8 --dual-mono -c togglepeak 1 -c thr -40 urn:zamaudio:ZamDynamicEQ
ours() { row "ours ($ran), $1" "$bench" --lv2perf-method "$2" -t "$seconds" --lanes "$ran"; }
ours "no band in use" off
ours "8 static bells" bells
ours "8 dynamic bells" dynamic
ours "4 Low Cuts + 4 High Cuts, 48 dB/Okt" cuts
ours "x42 fil4's layout" fil4
for extra in "$@"; do
    names+=("${extra%%::*}")
    commands+=("${extra#*::}")
done

pin=()
[ -z "$cpu" ] || pin=(taskset -c "$cpu")
echo "| row | real-time factor | ns / stereo frame | output vs input | same checksum each run |"
echo "| --- | ---: | ---: | ---: | --- |"
for index in "${!names[@]}"; do
    for run in $(seq "$runs"); do
        eval "${pin[*]} ${commands[$index]}" | grep '^RESULT '
    done | awk -v name="${names[$index]}" '
        {
            for (field = 2; field <= NF; ++field) {
                split($field, pair, "=")
                value[NR, pair[1]] = pair[2]
            }
            order[NR] = NR
        }
        END {
            for (i = 1; i <= NR; ++i)
                for (j = i + 1; j <= NR; ++j)
                    if (value[order[j], "ns_per_frame"] + 0 < value[order[i], "ns_per_frame"] + 0) {
                        swap = order[i]; order[i] = order[j]; order[j] = swap
                    }
            median = order[int((NR + 1) / 2)]
            same = "yes"
            for (i = 2; i <= NR; ++i)
                if (value[i, "checksum"] != value[1, "checksum"])
                    same = "NO"
            printf "| %s | %.1f | %.2f | %+.2f dB | %s |\n", name, value[median, "rtf"], value[median, "ns_per_frame"],
                   value[median, "delta_db"], same
        }'
done
