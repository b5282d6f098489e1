#!/usr/bin/env bash
# Starts the built standalone program under a virtual display with a scratch home folder,
# checks that its window appears with the product's title, ends it with SIGINT and checks
# that it exits cleanly and leaves its settings file behind.
set -euo pipefail

program="$1"
title="Divorarorez Odurodavodivuvuva"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch"

xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
    program="$1"; title="$2"
    "$program" > "$HOME/program.log" 2>&1 &
    pid=$!
    for _ in $(seq 1 100); do
        if xwininfo -root -tree 2>/dev/null | grep -q "\"$title\""; then
            break
        fi
        sleep 0.1
    done
    if ! xwininfo -root -tree | grep -q "\"$title\""; then
        echo "no window titled \"$title\" appeared"; cat "$HOME/program.log"; kill -9 $pid; exit 1
    fi
    kill -0 $pid
    kill -INT $pid
    status=0
    wait $pid || status=$?
    if [ $status -ne 0 ]; then
        echo "the program exited with status $status"; cat "$HOME/program.log"; exit 1
    fi
' _ "$program" "$title"

if [ ! -f "$HOME/.config/$title.settings" ]; then
    echo "no settings file written"
    exit 1
fi
echo "standalone program started, showed its window and exited cleanly"
