#!/usr/bin/env bash
# Times the peer equalisers from Debian and the engine's five setups with one method, on one
# pinned core, in one run, and prints one table (the peer benchmark's run-peers.sh does the
# timing). The peers are a speed yardstick only: neither the build nor the tests need them.
#   apt-get install -y liblilv-dev lsp-plugins-lv2 x42-plugins zam-plugins
# PEER_BENCH  the peer benchmark's folder (default: ../shared/peer-bench beside the project)
# SECONDS_, RUNS, CPU  as run-peers.sh takes them (20 s, 3 runs, core 2)
# LANES  the engine's lanes: sse2, avx2 or avx512 (default: the widest this processor runs);
#        the table's heading line and our rows name the lanes that ran
# Further arguments are extra rows, "NAME::COMMAND", e.g. an older build of the benchmark.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
peers="${PEER_BENCH:-$root/../shared/peer-bench}"
bench="$root/build/bench/WellenbildmeisterBenchmark"
seconds="${SECONDS_:-20}"
lanes=()
[ -n "${LANES:-}" ] && lanes=(--lanes "$LANES")

WBM_BUILD_TARGETS=WellenbildmeisterBenchmark "$root/scripts/build.sh" > /dev/null
"$peers/build.sh" "$root/build/peer-bench" > /dev/null

# A short run asks the benchmark which lanes it takes (and refuses lanes this processor lacks).
ran="$("$bench" --lv2perf-method off -t 0.01 "${lanes[@]}" | sed -n 's/^lanes: //p')"
echo "Our rows: $ran lanes"
echo

ours() { echo "ours ($ran), $1::$bench --lv2perf-method $2 -t $seconds --lanes $ran"; }

cd "$root"
LV2PERF="$root/build/peer-bench/lv2perf" SECONDS_="$seconds" "$peers/run-peers.sh" \
    "$(ours "no band in use" off)" \
    "$(ours "8 static bells" bells)" \
    "$(ours "8 dynamic bells" dynamic)" \
    "$(ours "4 Low Cuts + 4 High Cuts, 48 dB/Okt" cuts)" \
    "$(ours "x42 fil4's layout" fil4)" \
    "$@"
