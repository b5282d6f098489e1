#!/usr/bin/env bash
# Installs the built deliverables for the current user: the VST3 bundle into ~/.vst3, and a
# desktop entry with the program's icons under ~/.local/share, so that the standalone
# program appears in the desktop's application menu. Argument: the build's artefacts folder
# (default build/Wellenbildmeister_artefacts/Release).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
artefacts="$(cd "${1:-$root/build/Wellenbildmeister_artefacts/Release}" && pwd)"
name="Divorarorez Odurodavodivuvuva"
id="divorarorez-odurodavodivuvuva"
data="${XDG_DATA_HOME:-$HOME/.local/share}"

mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/$name.vst3"
cp -R "$artefacts/VST3/$name.vst3" "$HOME/.vst3/"
echo "VST3 plug-in installed: $HOME/.vst3/$name.vst3"

for size in 16 32 48 256; do
    install -D -m 644 "$root/resources/icons/icon-$size.png" "$data/icons/hicolor/${size}x${size}/apps/$id.png"
done

# The window's class is the program's name, which ties its windows to this entry.
mkdir -p "$data/applications"
cat > "$data/applications/$id.desktop" <<ENTRY
[Desktop Entry]
Type=Application
Name=$name
Comment=Eight-band dynamic stereo equaliser
Comment[de]=Dynamischer Achtband-Stereo-Equalizer
Exec="$artefacts/Standalone/$name"
Icon=$id
Terminal=false
Categories=AudioVideo;Audio;
StartupWMClass=$name
ENTRY

if command -v update-desktop-database > /dev/null; then
    update-desktop-database -q "$data/applications" || true
fi
if command -v gtk-update-icon-cache > /dev/null && [ -f "$data/icons/hicolor/index.theme" ]; then
    gtk-update-icon-cache -q "$data/icons/hicolor" || true
fi
echo "Menu entry installed: $data/applications/$id.desktop"
