#!/usr/bin/env bash
# Usage: scripts/install.sh [ARTEFACTS]   install for the current user
#        scripts/install.sh --uninstall   remove exactly what install put there
# ARTEFACTS is a build's artefacts folder (default build/Wellenbildmeister_artefacts/Release).
# Installs the standalone program as ~/.local/bin/divorarorez-odurodavodivuvuva, its menu
# entry and icons under ~/.local/share (or $XDG_DATA_HOME), and the VST3 bundle into ~/.vst3.
# Everything is copied under a temporary name first and swapped in once all is copied, so
# a failed install keeps what was installed before. Folders it made are left in place.
source "$(dirname "${BASH_SOURCE[0]}")/usage.sh" "$@"
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
name="Divorarorez Odurodavodivuvuva"
id="divorarorez-odurodavodivuvuva"
data="${XDG_DATA_HOME:-$HOME/.local/share}"
iconSizes=(16 32 48 256)

program="$HOME/.local/bin/$id"
bundle="$HOME/.vst3/$name.vst3"
entry="$data/applications/$id.desktop"
icons=()
for size in "${iconSizes[@]}"; do
    icons+=("$data/icons/hicolor/${size}x${size}/apps/$id.png")
done
installed=("$program" "$entry" "${icons[@]}" "$bundle")

# Desktops that keep an icon cache of the user's theme see the icons change.
refresh_icon_cache()
{
    if command -v gtk-update-icon-cache > /dev/null && [ -f "$data/icons/hicolor/index.theme" ]; then
        gtk-update-icon-cache -q "$data/icons/hicolor" || true
    fi
}

if [ "${1:-}" = "--uninstall" ]; then
    removed=0
    for path in "${installed[@]}"; do
        if [ -e "$path" ] || [ -L "$path" ]; then
            rm -rf -- "$path"
            echo "Removed: $path"
            removed=$((removed + 1))
        fi
    done
    refresh_icon_cache
    [ $removed -gt 0 ] || echo "Nothing to remove: $name is not installed for this user."
    exit 0
fi

artefacts="${1:-$root/build/Wellenbildmeister_artefacts/Release}"
builtProgram="$artefacts/Standalone/$name"
builtBundle="$artefacts/VST3/$name.vst3"
if [ ! -x "$builtProgram" ] || [ ! -f "$builtBundle/Contents/x86_64-linux/$name.so" ]; then
    echo "scripts/install.sh: $artefacts holds no build of $name" \
        "(it needs Standalone/$name and VST3/$name.vst3; scripts/build.sh makes them)." \
        "Nothing was installed or changed." >&2
    exit 1
fi

# Each new file is first made beside its place under a temporary name that no host or
# desktop looks at; the names are removed again when anything fails.
staged() { echo "$(dirname "$1")/.$(basename "$1").installing"; }
replaced="$HOME/.vst3/.$name.vst3.replaced"
temporary=("$replaced")
trap 'rm -rf -- "${temporary[@]}"' EXIT
for path in "${installed[@]}"; do
    temporary+=("$(staged "$path")")
    mkdir -p "$(dirname "$path")"
    rm -rf -- "$(staged "$path")"
done
rm -rf -- "$replaced"

cp -R "$builtBundle" "$(staged "$bundle")"
cp "$builtProgram" "$(staged "$program")"
for index in "${!iconSizes[@]}"; do
    cp "$root/resources/icons/icon-${iconSizes[$index]}.png" "$(staged "${icons[$index]}")"
done

# The command as a desktop entry quotes it: inside the quotes \ " ` $ take a backslash, each
# backslash doubled again by the entry's string escapes, and % is written %%.
quotedProgram="$(printf '%s' "$program" | sed 's/\\/\\\\\\\\/g; s/["`$]/\\\\&/g; s/%/%%/g')"
# The window's class is the program's name, which ties its windows to this entry.
cat > "$(staged "$entry")" <<ENTRY
[Desktop Entry]
Type=Application
Name=$name
Comment=Eight-band dynamic stereo equaliser
Comment[de]=Dynamischer Achtband-Stereo-Equalizer
Exec="$quotedProgram"
Icon=$id
Terminal=false
Categories=AudioVideo;Audio;
StartupWMClass=$name
ENTRY

# Everything is copied: now each takes its place. A bundle is a folder, which a rename cannot
# put over an old one, so the old one is moved aside first (and back, should the new one
# not take its place).
for path in "$program" "$entry" "${icons[@]}"; do
    mv -fT -- "$(staged "$path")" "$path"
done
if [ -e "$bundle" ] || [ -L "$bundle" ]; then
    mv -T -- "$bundle" "$replaced"
fi
if ! mv -T -- "$(staged "$bundle")" "$bundle"; then
    if [ -e "$replaced" ] || [ -L "$replaced" ]; then
        mv -T -- "$replaced" "$bundle"
    fi
    exit 1
fi

refresh_icon_cache
echo "Installed the program:      $program"
echo "Installed the menu entry:   $entry, its icons in $data/icons/hicolor"
echo "Installed the VST3 plug-in: $bundle"
echo "scripts/install.sh --uninstall removes them."
