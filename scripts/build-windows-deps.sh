#!/usr/bin/env bash
# Usage: scripts/build-windows-deps.sh
# Builds the static Windows libraries that JUCE's image code needs and Debian ships no
# MinGW package of (libjpeg-turbo, libpng), from Debian's own source packages, with the
# project's MinGW-w64 toolchain. The result is cached outside the clone, one folder per
# source version, and reused by later runs. Prints the install prefix as its last line.
source "$(dirname "${BASH_SOURCE[0]}")/usage.sh" "$@"
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
toolchain="$root/cmake/MinGW-w64.cmake"
cache="${WBM_WINDOWS_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/wellenbildmeister/mingw-deps}"
mkdir -p "$cache"

# A private sources list and package state, so the system's apt configuration stays as it is.
apt_dir="$cache/apt"
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial"
cat > "$apt_dir/sources.list.d/debian-src.sources" <<SOURCES
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
apt_options=(-o Dir::Etc::SourceList=/dev/null
             -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
             -o "Dir::State::Lists=$apt_dir/lists"
             -o "Dir::Cache=$apt_dir/cache")
mkdir -p "$apt_dir/cache/archives/partial"

lists_updated=false
update_lists()
{
    if [ "$lists_updated" = false ]; then
        apt-get "${apt_options[@]}" update -qq >&2
        lists_updated=true
    fi
}

# Unpacks the newest served source version of a package into $2 (falling back to older
# versions when the newest upload cannot be fetched) and echoes the version.
fetch_source()
{
    local package="$1" destination="$2"
    update_lists
    local versions
    versions="$(apt-cache "${apt_options[@]}" showsrc "$package" | awk '/^Version:/ { print $2 }' | sort -u -r -V)"
    for version in $versions; do
        rm -rf "$destination" && mkdir -p "$destination"
        if (cd "$destination" && apt-get "${apt_options[@]}" source -qq "$package=$version" >&2); then
            echo "$version"
            return 0
        fi
        echo "source $package $version could not be fetched; trying an older one" >&2
    done
    echo "no source version of $package could be fetched" >&2
    return 1
}

jobs="$(nproc)"
# A change to how the libraries are built gives them a new folder.
recipe="$(sha256sum < "${BASH_SOURCE[0]}" | cut -c 1-8)"
stamp_file="$cache/current-$recipe"
if [ -f "$stamp_file" ] && [ -f "$(cat "$stamp_file")/lib/libpng.a" ] && [ -z "${WBM_WINDOWS_DEPS_REFRESH:-}" ]; then
    cat "$stamp_file"
    exit 0
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

jpeg_version="$(fetch_source libjpeg-turbo "$work/jpeg")"
png_version="$(fetch_source libpng1.6 "$work/png")"
prefix="$cache/jpeg-${jpeg_version//:/_}-png-${png_version//:/_}-$recipe"

if [ ! -f "$prefix/lib/libpng.a" ]; then
    rm -rf "$prefix"
    jpeg_source="$(find "$work/jpeg" -mindepth 1 -maxdepth 1 -type d -print -quit)"
    png_source="$(find "$work/png" -mindepth 1 -maxdepth 1 -type d -print -quit)"

    # No SIMD: its assembly would need nasm, and decoding speed does not matter here.
    cmake -Wno-dev -S "$jpeg_source" -B "$work/jpeg-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF >&2
    cmake --build "$work/jpeg-build" --parallel "$jobs" >&2
    cmake --install "$work/jpeg-build" >&2
    # JUCE's JPEG reader includes libjpeg's internal header as well.
    cp "$jpeg_source/jpegint.h" "$prefix/include/"

    cmake -Wno-dev -S "$png_source" -B "$work/png-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
        -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include \
        -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a >&2
    cmake --build "$work/png-build" --parallel "$jobs" >&2
    cmake --install "$work/png-build" >&2
fi

echo "$prefix" > "$stamp_file"
echo "$prefix"
