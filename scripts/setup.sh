#!/usr/bin/env bash
# Usage: scripts/setup.sh [--tests] [PACKAGE...]
# Installs the Debian packages that building and running the program and the plug-in need
# (./run.sh), with --tests also those the test suite adds (./test.sh), and any PACKAGE named.
# Installs nothing when everything is already there.
source "$(dirname "${BASH_SOURCE[0]}")/usage.sh" "$@"
set -euo pipefail

# Building both deliverables (and the benchmarks), and what the program loads when it runs:
# libjack, ALSA and the X libraries come with their -dev packages; the framework's own text
# is drawn in DejaVu Sans, the editor's in Open Sans, built into the program.
buildAndRun=(
    g++ cmake ninja-build pkg-config ccache
    juce-modules-source
    libasound2-dev libjack-jackd2-dev libfreetype-dev libpng-dev libjpeg-dev
    libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev
    fonts-dejavu-core fonts-open-sans
)
# The test suite: GoogleTest; a virtual display and the tools that drive, inspect and
# photograph the program's window; a JACK server with its dummy driver; Ardour as a VST3
# host; clang with its sanitizer runtimes and symboliser; clang-format; chattr for settings
# that cannot be written; desktop-file-validate for the menu entry.
tests=(
    libgtest-dev libgmock-dev
    xvfb xdotool x11-utils imagemagick
    jackd2 ardour
    clang libclang-rt-14-dev llvm-14 clang-format
    e2fsprogs desktop-file-utils
)

packages=("${buildAndRun[@]}")
if [ "${1:-}" = "--tests" ]; then
    packages+=("${tests[@]}")
    shift
fi
packages+=("$@")

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
# Another apt run may hold the lock for a while; wait for it instead of failing.
$sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
# juce-modules-source pulls GTK and WebKit headers it does not need; without the
# recommendations it stays at about half the size.
$sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
