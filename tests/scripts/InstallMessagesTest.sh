#!/usr/bin/env bash
# Runs scripts/install.sh as a newcomer without a display does, from a checkout whose path holds
# spaces and characters that a shell treats specially, with the package check and the build
# stubbed: every path it prints must read back, pasted into a shell, as the file it names.
set -euo pipefail

ROOT="$1"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/quillmoor-install-test.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT

CHECKOUT="$WORK/my projects/\$HOME \"q\" \`x\`"
ARTEFACTS="$CHECKOUT/build/K480Quillmoor_artefacts/Release"
mkdir -p "$CHECKOUT/scripts" "$WORK/bin" "$WORK/home" "$ARTEFACTS/VST3/K480 Quillmoor.vst3" \
    "$ARTEFACTS/LV2/K480 Quillmoor.lv2" "$ARTEFACTS/Standalone"
touch "$ARTEFACTS/Standalone/K480 Quillmoor"
cp "$ROOT/scripts/install.sh" "$ROOT/scripts/common.sh" "$CHECKOUT/scripts/"
printf '#!/bin/sh\nexit 0\n' > "$WORK/bin/cmake"
printf '#!/bin/sh\necho "install ok installed"\n' > "$WORK/bin/dpkg-query"
chmod +x "$WORK/bin/cmake" "$WORK/bin/dpkg-query"

output="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QUILLMOOR_BUILD_DIR HOME="$WORK/home" PATH="$WORK/bin:$PATH" \
    bash "$CHECKOUT/scripts/install.sh")"
echo "$output"

failures=0
expect_words() { # the line as a shell reads it, then the words expected
    local line="$1"; shift
    local expected=("$@")
    eval "set -- $line"
    if [ "$#" -ne "${#expected[@]}" ]; then
        echo "FAILED: '$line' reads as $# words, not ${#expected[@]}"; failures=$((failures + 1)); return
    fi
    local i=0
    for word in "$@"; do
        if [ "$word" != "${expected[$i]}" ]; then
            echo "FAILED: '$line' reads '$word' where '${expected[$i]}' was expected"; failures=$((failures + 1))
        fi
        i=$((i + 1))
    done
}

installed="$(grep '^Installed ' <<< "$output")"
expect_words "$installed" Installed "$WORK/home/.vst3/K480 Quillmoor.vst3" and "$WORK/home/.lv2/K480 Quillmoor.lv2"
# The line after the notice is the command that starts the Standalone.
command="$(grep -A1 '^No display' <<< "$output" | tail -n 1)"
expect_words "$command" "$ARTEFACTS/Standalone/K480 Quillmoor"

[ "$failures" -eq 0 ] && echo "install messages: every path reads back"
exit "$failures"
