#!/usr/bin/env bash
# Builds and runs the tests of the threaded parts under ThreadSanitizer: every
# test folder tests/CMakeLists.txt marks as threaded (the label `threaded`, the
# target threaded_tests), so a new folder with a server or a thread is included
# without being named here.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
dir="$OV_ROOT/build/tsan"
cmake -S "$OV_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug "${OV_DEBUG_FLAGS[@]}" -DOV_SANITIZE=thread -DOV_BUILD_TESTS=ON \
  -DOV_BUILD_BENCH=OFF > /dev/null
cmake --build "$dir" -j "$OV_JOBS" --target threaded_tests
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}"
if [ "$(cd "$dir" && ctest -N -L '^threaded$' | sed -n 's/^Total Tests: //p')" = "0" ]; then
  echo "tsan: no threaded tests to run"
  exit 0
fi
(cd "$dir" && ctest -j "$OV_JOBS" --output-on-failure --timeout 300 -L '^threaded$')
