#!/usr/bin/env bash
# Starts the built standalone program under a virtual display with a scratch home folder,
# checks that its window appears with the product's title, ends it with SIGINT and checks
# that it exits cleanly and leaves its settings file behind.
set -euo pipefail

program="$1"
title="Divorarorez Odurodavodivuvuva"

scratch="$(mktemp -d)"
xvfbPid=""
programPid=""
cleanUp() {
    [ -n "$programPid" ] && kill -9 "$programPid" 2>/dev/null || true
    [ -n "$xvfbPid" ] && kill "$xvfbPid" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanUp EXIT
export HOME="$scratch"

# The server picks a free display itself and reports it (several tests may start servers at
# once; choosing a number beforehand races).
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3> "$scratch/display" 2> "$scratch/xvfb.log" &
xvfbPid=$!
for _ in $(seq 1 300); do
    [ -s "$scratch/display" ] && break
    sleep 0.1
done
if [ ! -s "$scratch/display" ]; then
    echo "the virtual display did not start"; cat "$scratch/xvfb.log"; exit 1
fi
export DISPLAY=":$(head -n 1 "$scratch/display")"

"$program" > "$scratch/program.log" 2>&1 &
programPid=$!

# Listing the window tree races windows that come and go while the program starts (the
# listing then fails with BadWindow), so a failed listing is only a reason to look again.
# The program may take long to start on a busy machine: look for up to a minute.
found=0
for _ in $(seq 1 600); do
    if ! kill -0 "$programPid" 2>/dev/null; then
        break
    fi
    if xwininfo -root -tree 2>/dev/null | grep -qF "\"$title\""; then
        found=1
        break
    fi
    sleep 0.1
done
if [ $found -ne 1 ]; then
    echo "no window titled \"$title\" appeared"; cat "$scratch/program.log"; exit 1
fi

kill -INT "$programPid"
status=0
wait "$programPid" || status=$?
programPid=""
if [ $status -ne 0 ]; then
    echo "the program exited with status $status"; cat "$scratch/program.log"; exit 1
fi

if [ ! -f "$HOME/.config/$title.settings" ]; then
    echo "no settings file written"
    exit 1
fi
echo "standalone program started, showed its window and exited cleanly"
