#!/usr/bin/env bash
# Usage: scripts/screenshot.sh
# Refreshes docs/editor.png, the README's picture of the editor: builds the test program,
# lets the session test render the whole editor at 1100 x 760 headless (four bands set
# through the host parameters, one of them dynamic, and both spectra of music-like audio
# played through the processor), and copies it.
source "$(dirname "${BASH_SOURCE[0]}")/usage.sh" "$@"
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh" --tests
WBM_BUILD_TARGETS=WellenbildmeisterEditorTests "$root/scripts/build.sh" > /dev/null

"$root/build/tests/WellenbildmeisterEditorTests" --gtest_filter='EqDisplayPainting.EditorShowsRealAudioAndTheBandsAHostSet' \
    --gtest_brief=1 > /dev/null
mkdir -p "$root/docs"
cp "$root/build/tests/editor-scene.png" "$root/docs/editor.png"
echo "docs/editor.png refreshed"
