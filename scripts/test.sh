#!/usr/bin/env bash
# Installs what the build needs, builds the sanitizer test build and runs every
# test; then runs the threaded parts again under ThreadSanitizer.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
bash "$OV_ROOT/scripts/install-deps.sh"
bash "$OV_ROOT/scripts/check-layers.sh"
bash "$OV_ROOT/scripts/check-world-layers.sh"
bash "$OV_ROOT/scripts/check-windows.sh"
bash "$OV_ROOT/scripts/build.sh" test
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
(cd "$OV_ROOT/build/test" && ctest -j "$OV_JOBS" --output-on-failure --timeout 300)
bash "$OV_ROOT/scripts/check-release-stacktrace.sh"

# The parts with worker threads: sockets, downloads and unzip, logging.
bash "$OV_ROOT/scripts/tsan.sh"

# The script host against plain Lua 5.1.
bash "$OV_ROOT/scripts/lua51.sh"

# Every fuzz target for a short while, side by side: a reader that regresses fails the build.
bash "$OV_ROOT/scripts/fuzz.sh" 20
