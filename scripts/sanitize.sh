#!/usr/bin/env bash
# Builds the unit and validation tests (and the plug-ins the validation loads) with
# AddressSanitizer and UndefinedBehaviorSanitizer in a separate build folder, and runs them.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

BUILD_DIR="${QUILLMOOR_SANITIZE_BUILD_DIR:-$ROOT/build-asan}"

install_missing_packages
configure -DQUILLMOOR_SANITIZE=ON -DQUILLMOOR_TESTS=ON -DQUILLMOOR_BENCH=OFF
build --target quillmoor_tests quillmoor_validation

# Any finding fails the run; UBSan reports are made fatal too.
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$ROOT/scripts/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"

cd "$BUILD_DIR"
with_temp_home ctest --output-on-failure --parallel "$JOBS" "$@"
