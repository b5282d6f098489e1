#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running need; installs nothing
# when everything is already there.
set -euo pipefail

packages=(
    g++ cmake ninja-build pkg-config ccache
    juce-modules-source
    libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxrandr-dev
    libxinerama-dev libxcursor-dev libxext-dev libpng-dev libjpeg-dev
    libgtest-dev libgmock-dev
    xvfb xauth imagemagick fonts-dejavu-core fonts-open-sans x11-utils xdotool
    clang libclang-rt-14-dev llvm-14 clang-format
    jackd2 libjack-jackd2-dev
    ardour
)
# Callers may name more (scripts/setup-windows.sh does).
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
