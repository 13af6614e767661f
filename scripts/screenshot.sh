#!/usr/bin/env bash
# Pictures of the editor for people: builds the screenshot program, opens the editor in a window
# on a virtual X display (HOME at a temporary folder) and writes PNGs of the window at 1001 x 609
# and 2002 x 1218 with module order off, module order on and the preset browser open, into the given folder
# (build/screenshots by default). It writes nothing else: the README's picture, docs/editor.png, is
# a copy of editor-order-off.png that is made by hand.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

OUT="${1:-$BUILD_DIR/screenshots}"
mkdir -p "$OUT"
OUT="$(cd "$OUT" && pwd)"

install_missing_packages "${TEST_PACKAGES[@]}"
configure -DQUILLMOOR_TESTS=ON
build --target quillmoor_screenshot
with_temp_home xvfb-run -a -s "-screen 0 2560x1600x24" "$BUILD_DIR/tests/screenshot/quillmoor_screenshot" "$OUT"
