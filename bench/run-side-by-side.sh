#!/usr/bin/env bash
# Times the peer equalisers from Debian and the engine's five setups with one method, on one
# pinned core, in one run, and prints one table (the peer benchmark's run-peers.sh does the
# timing). The peers are a speed yardstick only: neither the build nor the tests need them.
#   apt-get install -y liblilv-dev lsp-plugins-lv2 x42-plugins zam-plugins
# PEER_BENCH  the peer benchmark's folder (default: ../shared/peer-bench beside the project)
# SECONDS_, RUNS, CPU  as run-peers.sh takes them (20 s, 3 runs, core 2)
# Further arguments are extra rows, "NAME::COMMAND", e.g. an older build of the benchmark.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
peers="${PEER_BENCH:-$root/../shared/peer-bench}"
bench="$root/build/bench/WellenbildmeisterBenchmark"
seconds="${SECONDS_:-20}"

WBM_BUILD_TARGETS=WellenbildmeisterBenchmark "$root/scripts/build.sh" > /dev/null
"$peers/build.sh" "$root/build/peer-bench" > /dev/null

ours() { echo "$1::$bench --lv2perf-method $2 -t $seconds"; }

cd "$root"
LV2PERF="$root/build/peer-bench/lv2perf" SECONDS_="$seconds" "$peers/run-peers.sh" \
    "$(ours "ours, no band in use" off)" \
    "$(ours "ours, 8 static bells" bells)" \
    "$(ours "ours, 8 dynamic bells" dynamic)" \
    "$(ours "ours, 4 Low Cuts + 4 High Cuts, 48 dB/Okt" cuts)" \
    "$(ours "ours, x42 fil4's layout" fil4)" \
    "$@"
