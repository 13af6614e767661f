#!/usr/bin/env bash
# Builds and runs the tests under the sanitizers, each build in its own folder and with only the
# runners it needs: AddressSanitizer and UndefinedBehaviorSanitizer over the unit and validation
# tests (and the plug-ins the validation loads) in build-asan, then ThreadSanitizer over the
# tests that drive the processor and its units from several threads in build-tsan; last, the
# libFuzzer targets for a fixed number of inputs each (scripts/fuzz.sh, build-fuzz).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ASAN_BUILD_DIR="${QUILLMOOR_SANITIZE_BUILD_DIR:-$ROOT/build-asan}"
TSAN_BUILD_DIR="${QUILLMOOR_TSAN_BUILD_DIR:-$ROOT/build-tsan}"

# Tests that run several threads carry "Threads" in their suite's name.
THREAD_TESTS="*Threads.*"

install_missing_packages "${TEST_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"

# Both sanitizer builds optimise at -O1: on a cold two-core machine the build is most of the
# step's time, and -O1 compiles far faster than JUCE's -O3 while the tests run nearly as fast.
# (A Release build would get JUCE's -O3 on top of any flags given here.)
BUILD_DIR="$ASAN_BUILD_DIR"
configure -DQUILLMOOR_SANITIZE=ON -DQUILLMOOR_TESTS=ON -DQUILLMOOR_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -DNDEBUG"
build --target quillmoor_tests quillmoor_validation

BUILD_DIR="$TSAN_BUILD_DIR"
configure -DQUILLMOOR_TSAN=ON -DQUILLMOOR_TESTS=ON -DQUILLMOOR_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -DNDEBUG"
build --target quillmoor_tests

# Any finding fails the run; UBSan reports are made fatal too.
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$ROOT/scripts/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1:suppressions=$ROOT/scripts/ubsan.supp}"
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$ROOT/scripts/tsan.supp}"

( cd "$ASAN_BUILD_DIR" && with_temp_home xvfb-run -a -s "$XVFB_SERVER_ARGS" ctest --output-on-failure --parallel "$JOBS" "$@" )
with_temp_home "$TSAN_BUILD_DIR/tests/quillmoor_tests" --gtest_filter="$THREAD_TESTS"

# The readers of outside bytes under libFuzzer: a fixed number of inputs per target from a fixed
# seed, on the seeds and the inputs that once broke a reader (scripts/fuzz.sh).
bash "$ROOT/scripts/fuzz.sh" --runs "${QUILLMOOR_FUZZ_RUNS:-300}"
