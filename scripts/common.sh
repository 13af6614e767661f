# Shared by the install and test scripts: dependencies, configuration and the build.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${QUILLMOOR_BUILD_DIR:-$ROOT/build}"
JOBS="${QUILLMOOR_JOBS:-$(nproc 2>/dev/null || echo 2)}"

# What the plug-ins need; the tests and the fuzz targets add theirs, so installing the product
# alone does not pull in test frameworks or a second compiler.
PACKAGES=(g++ cmake ninja-build ccache pkg-config juce-modules-source libglib2.0-dev libdeflate-dev)
TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth)
FUZZ_PACKAGES=(clang-14 libclang-rt-14-dev)

# One virtual display serves all test processes. Without -noreset it resets whenever its last
# client leaves and drops a client that connected in that moment, which killed a GUI test with
# SIGPIPE on a busy machine.
XVFB_SERVER_ARGS="-screen 0 1280x1024x24 -noreset"

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs PACKAGES and the packages given as arguments, those not yet installed.
install_missing_packages() {
    local missing=()
    for p in "${PACKAGES[@]}" "$@"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    if [ "${#missing[@]}" -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        as_root apt-get update
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
    fi
}

# The compiler cache stays in the real home; the build itself runs with HOME pointed at a
# throw-away folder, because JUCE's LV2 step constructs the processor, which writes presets.
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-time_macros}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$ROOT}"
REAL_HOME="$HOME"

with_temp_home() {
    local tmp rc
    tmp="$(mktemp -d "${TMPDIR:-/tmp}/quillmoor-build-home.XXXXXX")"
    set +e
    ( export HOME="$tmp"; unset XDG_DOCUMENTS_DIR XDG_CONFIG_HOME XDG_DATA_HOME; "$@" )
    rc=$?
    set -e
    rm -rf "$tmp"
    return $rc
}

configure() {
    cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
}

build() {
    with_temp_home cmake --build "$BUILD_DIR" --parallel "$JOBS" "$@"
}
