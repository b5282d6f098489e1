#!/usr/bin/env bash
# Checks the Windows deliverables without running them: they import only DLLs that every
# Windows system has (the compiler runtime is linked in), both carry the product's version
# block, the program is a GUI program entered through WinMain, and the module exports the
# VST3 entry points beside its DllMain.
# Usage: CheckWindowsBinaries.sh <module .vst3 bundle> <standalone .exe>
set -euo pipefail

bundle="$1"
program="$2"
module="$bundle/Contents/x86_64-win/$(basename "$bundle")"
objdump=x86_64-w64-mingw32-objdump
nm=x86_64-w64-mingw32-nm
strings=x86_64-w64-mingw32-strings

system_dlls=" advapi32 comctl32 comdlg32 crypt32 d2d1 dwmapi dwrite dxgi gdi32 imm32 kernel32 msvcrt ole32 "
system_dlls+=" oleaut32 opengl32 rpcrt4 setupapi shell32 shlwapi user32 uxtheme version winhttp wininet winmm "
system_dlls+=" ws2_32 wsock32 "

failed=0
fail() { echo "FAILED: $*"; failed=1; }

for binary in "$module" "$program"; do
    [ -f "$binary" ] || { fail "missing $binary"; continue; }
    while read -r dll; do
        name="$(echo "${dll%.dll}" | tr '[:upper:]' '[:lower:]')"
        case "$system_dlls" in
            *" $name "*) ;;
            *) fail "$(basename "$binary") imports $dll, which is no Windows system library" ;;
        esac
    done < <("$objdump" -p "$binary" | awk '/DLL Name:/ { print $3 }')
done

# The version block's texts are UTF-16, each value right after its key.
for binary in "$module" "$program"; do
    [ -f "$binary" ] || continue
    texts="$("$strings" -el "$binary")"
    while IFS='=' read -r key expected; do
        value="$(grep -A1 -x "$key" <<< "$texts" | sed -n 2p || true)"
        [ "$value" = "$expected" ] || fail "$(basename "$binary") version block: $key is \"$value\", expected \"$expected\""
    done <<VERSION
CompanyName=Ruvod Iziz
FileDescription=Divorarorez Odurodavodivuvuva
ProductName=Divorarorez Odurodavodivuvuva
FileVersion=1.0.0
ProductVersion=1.0.0
VERSION
done

# Captured first: grep -q would end the pipe early.
program_headers="$("$objdump" -p "$program")"
program_symbols="$("$nm" "$program")"
module_symbols="$("$nm" "$module")"
exports="$("$objdump" -p "$module" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p')"
grep -q "Subsystem.*(Windows GUI)" <<< "$program_headers" || fail "the program is not a Windows GUI program"
grep -qw "T WinMain" <<< "$program_symbols" || fail "the program has no WinMain"
grep -qw "T DllMain" <<< "$module_symbols" || fail "the module has no DllMain"
for export in GetPluginFactory InitDll ExitDll; do
    grep -qw "$export" <<< "$exports" || fail "the module does not export $export"
done

[ $failed -eq 0 ] && echo "Windows deliverables import only system libraries, carry their version block and have their entry points"
exit $failed
