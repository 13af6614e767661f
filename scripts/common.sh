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

# The instrumented builds, both with clang, which compiles them far faster than GCC, with line
# tables for the reports. build-asan: AddressSanitizer and UndefinedBehaviorSanitizer over the
# unit tests, the validation runner, the plug-ins it loads and the libFuzzer targets. build-tsan:
# ThreadSanitizer over the tests that drive several threads.
PLAIN_BUILD_DIR="$BUILD_DIR"
ASAN_BUILD_DIR="${QUILLMOOR_SANITIZE_BUILD_DIR:-$ROOT/build-asan}"
TSAN_BUILD_DIR="${QUILLMOOR_TSAN_BUILD_DIR:-$ROOT/build-tsan}"

# Configures an instrumented build: its folder, then CMake options. It optimises at -O1: on a
# cold two-core machine the builds are most of the time, and -O1 compiles far faster than JUCE's
# -O3 (which a Release build would add) while the tests run nearly as fast. It takes the images
# the plain build drew, and has them drawn there first if need be.
configure_instrumented() {
    local dir="$1"
    shift
    [ -f "$PLAIN_BUILD_DIR/build.ninja" ] ||
        BUILD_DIR="$PLAIN_BUILD_DIR" configure -DQUILLMOOR_TESTS=OFF -DQUILLMOOR_BENCH=OFF
    BUILD_DIR="$PLAIN_BUILD_DIR" build --target quillmoor_resources
    # A folder set up with another compiler (GCC, formerly) starts afresh: CMake would reset its
    # cache itself and drop the options given here.
    if [ -f "$dir/CMakeCache.txt" ] && ! grep -q "^CMAKE_CXX_COMPILER:.*[=/]clang++-14\$" "$dir/CMakeCache.txt"; then
        rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
    fi
    BUILD_DIR="$dir" configure -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
        -DQUILLMOOR_RESOURCES_FROM="$PLAIN_BUILD_DIR/resources" -DQUILLMOOR_TESTS=ON -DQUILLMOOR_BENCH=OFF "$@"
}

# The tests and the fuzz targets share one build.
configure_asan() { configure_instrumented "$ASAN_BUILD_DIR" -DQUILLMOOR_FUZZ=ON; }
configure_tsan() { configure_instrumented "$TSAN_BUILD_DIR" -DQUILLMOOR_TSAN=ON; }

# The names of the images a build of the generator embeds, one a line, sorted: the files its
# ResourcesData.cpp pulls in, so that a stale image left in that folder does not count.
embedded_image_names() {
    [ -f "$1/ResourcesData.cpp" ] || return 0
    { grep -oE '/img[0-9]+\.png\\"' "$1/ResourcesData.cpp" || true; } | sed -E 's|^/||; s|\\"$||' | sort -u
}

# Draws every image once more with the generator built with ThreadSanitizer, into a throw-away
# folder: a data race between its drawing workers fails the run (the threaded tests drive its
# text harder), and so does a run in which fewer than two workers drew, where no race could
# show, or one whose images differ from the plain build's, by name or by any byte.
check_resgen_under_tsan() {
    local out report workers failed=0 name
    out="$(mktemp -d "${TMPDIR:-/tmp}/quillmoor-resgen.XXXXXX")"
    echo "Drawing the interface images under ThreadSanitizer"
    if ! report="$(with_temp_home "$TSAN_BUILD_DIR/quillmoor_resgen" \
            generate "$out" "$ROOT/resources/fonts" --print-workers)"; then
        rm -rf "$out"
        return 1
    fi
    echo "$report"

    workers="$(sed -nE 's/^[0-9]+ images drawn by ([0-9]+) of [0-9]+ workers$/\1/p' <<< "$report")"
    if [ -z "$workers" ] || [ "$workers" -lt 2 ]; then
        echo "The generator under ThreadSanitizer drew on ${workers:-an unknown number of} workers, not two or more: no race between them could show" >&2
        failed=1
    fi

    local expected drawn
    expected="$(embedded_image_names "$PLAIN_BUILD_DIR/resources")"
    drawn="$(embedded_image_names "$out")"
    if [ -z "$expected" ]; then
        echo "The plain build embeds no images to compare with" >&2
        failed=1
    fi
    local missing extra
    missing="$(comm -23 <(echo "$expected") <(echo "$drawn") | tr '\n' ' ')"
    extra="$(comm -13 <(echo "$expected") <(echo "$drawn") | tr '\n' ' ')"
    [ -z "${missing// /}" ] ||
        { echo "The generator under ThreadSanitizer did not draw: $missing" >&2; failed=1; }
    [ -z "${extra// /}" ] ||
        { echo "The generator under ThreadSanitizer drew images the plain build does not embed: $extra" >&2; failed=1; }
    local different=()
    for name in $(comm -12 <(echo "$expected") <(echo "$drawn")); do
        cmp -s "$out/$name" "$PLAIN_BUILD_DIR/resources/$name" || different+=("$name")
    done
    [ "${#different[@]}" -eq 0 ] ||
        { echo "Images drawn under ThreadSanitizer that differ from the plain build's: ${different[*]}" >&2; failed=1; }

    rm -rf "$out"
    return "$failed"
}

# Any finding fails the run: UndefinedBehaviorSanitizer's reports are made fatal here, and the
# leak check is on.
export_sanitizer_options() {
    export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}"
    export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$ROOT/scripts/lsan.supp:print_suppressions=0}"
    export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1:suppressions=$ROOT/scripts/ubsan.supp}"
    export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$ROOT/scripts/tsan.supp}"
}
