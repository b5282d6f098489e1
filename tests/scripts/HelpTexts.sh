#!/usr/bin/env bash
# Every script of the project, asked for --help or -h: prints its usage (a text starting with
# "Usage: ") on stdout, nothing on stderr, ends with status 0 and does nothing else: the
# commands that would do its work (package tools, compilers, copies, displays...) are
# stand-ins here that note each call, and the home folder must stay empty.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

mkdir "$scratch/bin" "$scratch/home"
for command in apt-get sudo dpkg-query cmake ninja ccache clang clang++ clang-format g++ convert rsvg-convert \
    cp mv rm mkdir install ln chmod git Xvfb xdotool jackd wine64 wineserver taskset find sha256sum; do
    printf '#!/bin/sh\necho "%s $*" >> "%s"\nexit 1\n' "$command" "$scratch/calls" > "$scratch/bin/$command"
    chmod +x "$scratch/bin/$command"
done

failures=0
for script in "$root"/scripts/*.sh "$root"/run.sh "$root"/test.sh "$root"/build-windows.sh "$root"/bench/run-side-by-side.sh; do
    for option in --help -h; do
        name="${script#"$root"/} $option"
        : > "$scratch/calls"
        status=0
        (cd "$scratch" && HOME="$scratch/home" PATH="$scratch/bin:$PATH" "$script" "$option" \
            > "$scratch/out" 2> "$scratch/err") || status=$?
        problem=""
        [ $status -eq 0 ] || problem="status $status"
        head -n 1 "$scratch/out" | grep -q "^Usage: " || problem="$problem; no usage text"
        [ ! -s "$scratch/err" ] || problem="$problem; stderr: $(cat "$scratch/err")"
        [ ! -s "$scratch/calls" ] || problem="$problem; it ran: $(tr '\n' ';' < "$scratch/calls")"
        [ -z "$(ls -A "$scratch/home")" ] || problem="$problem; it wrote into the home folder"
        if [ -n "$problem" ]; then
            echo "FAILED: $name: ${problem#; }"
            failures=$((failures + 1))
        fi
    done
done
[ $failures -eq 0 ] || exit 1
echo "every script prints its usage for --help and -h and does nothing else"
