#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz in build-asan (clang; the whole product library
# instrumented for coverage, AddressSanitizer and UndefinedBehaviorSanitizer, the build the
# sanitizer step's tests share) and runs every target on its corpus: `scripts/fuzz.sh [seconds]`
# runs each for that long (default 180), `scripts/fuzz.sh --runs N` runs each for N inputs from a
# fixed seed (CI). An input that breaks a reader is kept in tests/fuzz/crashes/<target>/, where
# the unit tests replay it, and fails the run. Each target's output goes to
# build-asan/work/<target>.log.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

FUZZ_BUILD_DIR="$ASAN_BUILD_DIR"
CRASHES="$ROOT/tests/fuzz/crashes"

if [ "${1:-}" = "--runs" ]; then
    limit=(-runs="${2:?--runs needs a count}" -seed=1)
else
    limit=(-max_total_time="${1:-180}")
fi

install_missing_packages "${TEST_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"

configure_asan
BUILD_DIR="$FUZZ_BUILD_DIR" build --target quillmoor_fuzz

work="$FUZZ_BUILD_DIR/work"
rm -rf "$work"
mkdir -p "$work/tmp"
# Every program makes its own throw-away HOME in here.
export TMPDIR="$work/tmp"
export_sanitizer_options

"$FUZZ_BUILD_DIR/tests/fuzz/quillmoor_fuzz_seeds" "$work/seeds"

dictionary_of() {
    case "$1" in
        state | default_preset | preset_file) echo "$ROOT/tests/fuzz/blob.dict" ;;
        *) echo "$ROOT/tests/fuzz/$1.dict" ;;
    esac
}

failed=()
while read -r target; do
    exe="$FUZZ_BUILD_DIR/tests/fuzz/fuzz_$target"
    corpus="$FUZZ_BUILD_DIR/corpus/$target"
    artifacts="$work/artifacts/$target"
    log="$work/$target.log"
    mkdir -p "$corpus" "$artifacts"

    options=("${limit[@]}" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 -artifact_prefix="$artifacts/")
    dictionary="$(dictionary_of "$target")"
    [ -f "$dictionary" ] && options+=(-dict="$dictionary")

    inputs=("$corpus" "$work/seeds/$target")
    [ -d "$CRASHES/$target" ] && inputs+=("$CRASHES/$target")

    echo "== fuzz_$target"
    if "$exe" "${options[@]}" "${inputs[@]}" >"$log" 2>&1; then
        grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$log" || true
    else
        failed+=("$target")
        if compgen -G "$artifacts/*" >/dev/null; then
            mkdir -p "$CRASHES/$target"
            cp "$artifacts"/* "$CRASHES/$target/"
        fi
        grep -a -E 'rule broken|ERROR|SUMMARY|runtime error' "$log" | head -20 || true
        echo "fuzz_$target found an input that breaks its reader: kept in tests/fuzz/crashes/$target (log: $log)"
    fi
done <"$FUZZ_BUILD_DIR/tests/fuzz/targets.txt"

rm -rf "$work/tmp"

if [ "${#failed[@]}" -gt 0 ]; then
    echo "Findings in: ${failed[*]}"
    exit 1
fi
echo "Every fuzz target ran without a finding."
