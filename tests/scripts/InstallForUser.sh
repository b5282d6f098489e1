#!/usr/bin/env bash
# scripts/install.sh into a scratch home folder that already holds files of other programs:
# - install from a copy of the build's artefacts adds exactly the program, the menu entry, its
#   four icons and the VST3 bundle (with its icons); the entry passes desktop-file-validate
#   and starts the installed program, which runs from there once the copy is gone;
# - an install from a folder without a build, or one whose copying fails part-way, fails
#   with a message and leaves the installed files as they were, with nothing left over;
# - --uninstall removes exactly what install added and says so; a second one finds nothing;
# - install again gives the same files as the first install.
#
# Argument: the build's artefacts folder.
source "$(dirname "$0")/../standalone/ShellTestKit.sh"
root="$(cd "$(dirname "$0")/../.." && pwd)"
artefacts="$1"
name="Divorarorez Odurodavodivuvuva"
id="divorarorez-odurodavodivuvuva"
install="$root/scripts/install.sh"

new_home
unset XDG_DATA_HOME
# Files of other programs, which install and uninstall must leave alone.
mkdir -p "$HOME/.vst3/Other.vst3/Contents/x86_64-linux" "$HOME/.local/bin" "$HOME/.local/share/applications" \
    "$HOME/.local/share/icons/hicolor/48x48/apps"
echo other > "$HOME/.vst3/Other.vst3/Contents/x86_64-linux/Other.so"
echo other > "$HOME/.local/bin/other-tool"
echo other > "$HOME/.local/share/applications/other.desktop"
echo other > "$HOME/.local/share/icons/hicolor/48x48/apps/other.png"

# Every file and link under the home folder, with a checksum of its content; not those the
# program writes when it runs (its settings, caches, its output in program.log).
home_files()
{
    (cd "$HOME" && find . \( -path ./.config -o -path ./.cache -o -path ./program.log \) -prune -o ! -type d -print0 \
        | sort -z | xargs -0 sha256sum)
}
home_files > "$kit_scratch/before"

# The copy of the artefacts that install takes, deleted afterwards.
copy="$kit_scratch/artefacts-copy"
mkdir -p "$copy/Standalone" "$copy/VST3"
cp "$artefacts/Standalone/$name" "$copy/Standalone/"
cp -R "$artefacts/VST3/$name.vst3" "$copy/VST3/"

# What install must add: its paths, each with the checksum of the file it copies.
expected="$kit_scratch/expected"
{
    cat "$kit_scratch/before"
    (cd "$copy/VST3" && find "$name.vst3" ! -type d -print0 | xargs -0 sha256sum | sed 's|  |  ./.vst3/|')
    (cd "$copy/Standalone" && sha256sum "$name" | sed "s|  .*|  ./.local/bin/$id|")
    for size in 16 32 48 256; do
        sha256sum < "$root/resources/icons/icon-$size.png" \
            | sed "s|  -|  ./.local/share/icons/hicolor/${size}x${size}/apps/$id.png|"
    done
} > "$expected.partial"

"$install" "$copy" > "$kit_scratch/install.log" || fail "install failed: $(cat "$kit_scratch/install.log")"
rm -rf "$copy"

entry="$HOME/.local/share/applications/$id.desktop"
[ -f "$entry" ] || fail "no menu entry at $entry"
echo "$(sha256sum < "$entry" | cut -d ' ' -f 1)  ./.local/share/applications/$id.desktop" >> "$expected.partial"
sort -k 2 "$expected.partial" > "$expected"
home_files | sort -k 2 > "$kit_scratch/installed"
diff "$expected" "$kit_scratch/installed" > "$kit_scratch/diff" \
    || fail "install did not add exactly the expected files:"$'\n'"$(cat "$kit_scratch/diff")"

validation="$(desktop-file-validate "$entry" 2>&1)" || fail "the menu entry is not valid: $validation"
[ -z "$validation" ] || fail "desktop-file-validate warns about the menu entry: $validation"
grep -qx "StartupWMClass=$name" "$entry" || fail "the menu entry does not name the program's window class"
grep -qx "Icon=$id" "$entry" || fail "the menu entry does not name the installed icons"
command="$(sed -n 's/^Exec="\(.*\)"$/\1/p' "$entry")"
[ "$command" = "$HOME/.local/bin/$id" ] || fail "the menu entry starts \"$command\", not the installed program"
for size in 16 32 48 256; do
    png="$HOME/.vst3/$name.vst3/Contents/Resources/icon-$size.png"
    [ "$(identify -format "%wx%h" "$png" 2>/dev/null)" = "${size}x${size}" ] || fail "no ${size} px icon at $png"
done

# The installed program, started as the menu entry starts it, with its copy gone.
start_display
program="$command"
start_program
wait_for_window
kill -TERM "$programPid"
wait_for_exit

# A folder without a build, and a copy that fails part-way (a full disk, say): both fail
# with a message and change nothing.
home_files > "$kit_scratch/installed"
empty="$kit_scratch/empty"
mkdir "$empty"
if "$install" "$empty" > "$kit_scratch/failed.log" 2>&1; then
    fail "install from an empty folder succeeded"
fi
grep -q "holds no build of $name" "$kit_scratch/failed.log" \
    || fail "install from an empty folder gave no clear message: $(cat "$kit_scratch/failed.log")"

failingCopy="$kit_scratch/failing-copy"
mkdir -p "$failingCopy"
cat > "$failingCopy/cp" <<'STUB'
#!/bin/sh
# Copies the first file of a bundle, then fails as a full disk would.
for destination; do :; done
mkdir -p "$destination/Contents" && echo partial > "$destination/Contents/partial"
echo "cp: error writing '$destination': No space left on device" >&2
exit 1
STUB
chmod +x "$failingCopy/cp"
if PATH="$failingCopy:$PATH" "$install" "$artefacts" > "$kit_scratch/failed.log" 2>&1; then
    fail "install succeeded although its copy failed"
fi
home_files | diff "$kit_scratch/installed" - > "$kit_scratch/diff" \
    || fail "a failed install changed the installed files:"$'\n'"$(cat "$kit_scratch/diff")"
leftovers="$(cd "$HOME" && find . -name '.*.installing' -o -name '.*.replaced')"
[ -z "$leftovers" ] || fail "a failed install left temporary files: $leftovers"

# Uninstall, twice, then install again.
"$install" --uninstall > "$kit_scratch/uninstall.log"
home_files | diff "$kit_scratch/before" - > "$kit_scratch/diff" \
    || fail "uninstall did not remove exactly what install added:"$'\n'"$(cat "$kit_scratch/diff")"
[ "$(grep -c "^Removed: " "$kit_scratch/uninstall.log")" = 7 ] \
    || fail "uninstall did not name the seven paths it removed: $(cat "$kit_scratch/uninstall.log")"
grep -qF "Removed: $HOME/.vst3/$name.vst3" "$kit_scratch/uninstall.log" \
    || fail "uninstall did not name the bundle: $(cat "$kit_scratch/uninstall.log")"
"$install" --uninstall > "$kit_scratch/uninstall.log"
grep -q "^Nothing to remove" "$kit_scratch/uninstall.log" \
    || fail "a second uninstall did not say that nothing was installed: $(cat "$kit_scratch/uninstall.log")"

"$install" "$artefacts" > /dev/null
home_files | sort -k 2 | diff "$expected" - > "$kit_scratch/diff" \
    || fail "install after uninstall gave other files:"$'\n'"$(cat "$kit_scratch/diff")"
echo "install.sh installs, fails safely, uninstalls exactly what it installed, and installs again"
