#!/usr/bin/env bash
# Refreshes docs/editor.png, the README's picture of the editor: builds the test program,
# lets the painting test render the whole editor at 1100 x 760 headless, and copies it.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
WBM_BUILD_TARGETS=WellenbildmeisterTests "$root/scripts/build.sh" > /dev/null

"$root/build/tests/WellenbildmeisterTests" --gtest_filter='EditorContent.PaintsTheFrameAroundTheControls' \
    --gtest_brief=1 > /dev/null
mkdir -p "$root/docs"
cp "$root/build/tests/editor.png" "$root/docs/editor.png"
echo "docs/editor.png refreshed"
