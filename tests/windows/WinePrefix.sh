# Sourced by the Wine tests: makes a fresh 64-bit Wine prefix in a temporary folder, boots
# it, and ends its Wine server and removes it when the test exits. Sets $wine_scratch (a
# folder for the test's own files) and $wine (the Wine loader).

# A step that fails says which one it was.
set -E
trap 'echo "FAILED at ${BASH_SOURCE[0]##*/}:$LINENO: $BASH_COMMAND" >&2' ERR

wine="$(command -v wine64 || echo /usr/lib/wine/wine64)"
wineserver="$(command -v wineserver || echo /usr/lib/wine/wineserver)"

wine_scratch="$(mktemp -d)"
export WINEPREFIX="$wine_scratch/prefix"
export WINEARCH=win64
export WINEDEBUG=-all
# No Mono or Gecko: nothing here needs them, and asking for them would open a dialog.
export WINEDLLOVERRIDES="mscoree,mshtml="

end_wine()
{
    "$wineserver" -k 2>/dev/null || true
    "$wineserver" -w 2>/dev/null || true
    rm -rf "$wine_scratch"
}
trap end_wine EXIT

# A Unix path as a Windows program under Wine sees it (Wine maps / to drive Z:).
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# The first boot failed once in many runs on a heavily loaded machine; one more try in a
# fresh prefix tells such a hiccup from a Wine that cannot boot at all.
boot_prefix()
{
    "$wine" wineboot --init > "$wine_scratch/wineboot.log" 2>&1 && "$wineserver" -w
}
if ! boot_prefix; then
    echo "the Wine prefix did not boot; trying once more:"
    cat "$wine_scratch/wineboot.log"
    "$wineserver" -k 2>/dev/null || true
    "$wineserver" -w 2>/dev/null || true
    rm -rf "$WINEPREFIX"
    if ! boot_prefix; then
        echo "FAILED: the Wine prefix did not boot"
        cat "$wine_scratch/wineboot.log"
        exit 1
    fi
fi
