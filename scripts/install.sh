#!/usr/bin/env bash
# Installs what is missing, builds in Release, installs the VST3 and LV2 into the user's
# plug-in folders and starts the Standalone.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# A path as a shell reads it back when pasted: in double quotes, with the four characters that
# keep a meaning there escaped.
shell_quoted() {
    local s="$1"
    s="${s//\\/\\\\}"
    s="${s//\"/\\\"}"
    s="${s//\$/\\\$}"
    s="${s//\`/\\\`}"
    printf '"%s"' "$s"
}

install_missing_packages
configure -DQUILLMOOR_TESTS=OFF -DQUILLMOOR_BENCH=OFF
build --target K480Quillmoor_VST3 K480Quillmoor_LV2 K480Quillmoor_Standalone

ARTEFACTS="$BUILD_DIR/K480Quillmoor_artefacts/Release"
mkdir -p "$REAL_HOME/.vst3" "$REAL_HOME/.lv2"
rm -rf "$REAL_HOME/.vst3/K480 Quillmoor.vst3" "$REAL_HOME/.lv2/K480 Quillmoor.lv2"
cp -r "$ARTEFACTS/VST3/K480 Quillmoor.vst3" "$REAL_HOME/.vst3/"
cp -r "$ARTEFACTS/LV2/K480 Quillmoor.lv2" "$REAL_HOME/.lv2/"
echo "Installed $(shell_quoted "$REAL_HOME/.vst3/K480 Quillmoor.vst3") and $(shell_quoted "$REAL_HOME/.lv2/K480 Quillmoor.lv2")"

STANDALONE="$ARTEFACTS/Standalone/K480 Quillmoor"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    echo "Starting the Standalone: $(shell_quoted "$STANDALONE")"
    exec "$STANDALONE"
else
    echo "No display: the Standalone was built but not started. Start it with:"
    echo "  $(shell_quoted "$STANDALONE")"
fi
