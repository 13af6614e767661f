#!/usr/bin/env bash
# Builds and runs the tests under the sanitizers, with clang, each build with only the runners it
# needs: AddressSanitizer and UndefinedBehaviorSanitizer over the unit and validation tests (and
# the plug-ins the validation loads) in build-asan, where the libFuzzer targets are built too;
# ThreadSanitizer over the tests that drive several threads (the *ThreadsTest.cpp files, in a
# runner of their own) and over the image generator, which draws on several threads, in
# build-tsan; last, each libFuzzer target for a fixed number of inputs
# (scripts/fuzz.sh). Both builds take the images drawn by the plain build in build/.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing_packages "${TEST_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"

configure_asan
BUILD_DIR="$ASAN_BUILD_DIR" build --target quillmoor_tests quillmoor_validation quillmoor_fuzz

configure_tsan
BUILD_DIR="$TSAN_BUILD_DIR" build --target quillmoor_threads_tests quillmoor_resgen

export_sanitizer_options
( cd "$ASAN_BUILD_DIR" && with_temp_home xvfb-run -a -s "$XVFB_SERVER_ARGS" ctest --output-on-failure --parallel "$JOBS" "$@" )
with_temp_home xvfb-run -a -s "$XVFB_SERVER_ARGS" "$TSAN_BUILD_DIR/tests/quillmoor_threads_tests"
check_resgen_under_tsan

# The readers of outside bytes under libFuzzer: a fixed number of inputs per target from a fixed
# seed, on the seeds and the inputs that once broke a reader (scripts/fuzz.sh).
bash "$ROOT/scripts/fuzz.sh" --runs "${QUILLMOOR_FUZZ_RUNS:-300}"
