#!/usr/bin/env bash
# Installs what is missing, builds everything (plug-ins, tests, benchmarks) and runs the tests,
# under a virtual X display for the tests that open windows.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing_packages "${TEST_PACKAGES[@]}"
configure -DQUILLMOOR_TESTS=ON -DQUILLMOOR_BENCH=ON
build
cd "$BUILD_DIR"
with_temp_home xvfb-run -a -s "$XVFB_SERVER_ARGS" ctest --output-on-failure --parallel "$JOBS" "$@"
