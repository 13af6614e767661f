#!/usr/bin/env bash
# Installs what is missing, builds everything (plug-ins, tests, benchmarks) and runs the tests.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing_packages
configure -DQUILLMOOR_TESTS=ON -DQUILLMOOR_BENCH=ON
build
cd "$BUILD_DIR"
with_temp_home ctest --output-on-failure --parallel "$JOBS" "$@"
