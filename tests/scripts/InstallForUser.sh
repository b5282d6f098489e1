#!/usr/bin/env bash
# scripts/install.sh into a scratch home folder: the VST3 bundle with its icons in ~/.vst3,
# the program's icons at their sizes in the user's icon theme, and a desktop entry whose
# command is the built program and whose icon is one of those.
#
# Argument: the build's artefacts folder.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
artefacts="$1"
name="Divorarorez Odurodavodivuvuva"

fail() { echo "FAILED: $*" >&2; exit 1; }

HOME="$(mktemp -d)"
export HOME
trap 'rm -rf "$HOME"' EXIT
unset XDG_DATA_HOME

"$root/scripts/install.sh" "$artefacts" > /dev/null

bundle="$HOME/.vst3/$name.vst3/Contents"
[ -f "$bundle/x86_64-linux/$name.so" ] || fail "no VST3 module in ~/.vst3"
entry="$HOME/.local/share/applications/divorarorez-odurodavodivuvuva.desktop"
[ -f "$entry" ] || fail "no desktop entry"

icon="$(sed -n 's/^Icon=//p' "$entry")"
for size in 16 32 48 256; do
    for png in "$HOME/.local/share/icons/hicolor/${size}x${size}/apps/$icon.png" "$bundle/Resources/icon-$size.png"; do
        [ "$(identify -format "%wx%h" "$png" 2>/dev/null)" = "${size}x${size}" ] || fail "no ${size} px icon at $png"
    done
done

command="$(sed -n 's/^Exec="\(.*\)"$/\1/p' "$entry")"
[ -x "$command" ] || fail "the desktop entry's command \"$command\" is not the built program"
grep -qx "StartupWMClass=$name" "$entry" || fail "the desktop entry does not name the program's window class"
grep -qx "Type=Application" "$entry" && grep -q "^Name=$name\$" "$entry" || fail "the desktop entry is incomplete"
echo "install.sh installs the plug-in, the menu entry and the icons"
