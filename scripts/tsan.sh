#!/usr/bin/env bash
# Builds and runs the tests of the threaded parts under ThreadSanitizer.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
dir="$OV_ROOT/build/tsan"
cmake -S "$OV_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug "${OV_DEBUG_FLAGS[@]}" -DOV_LIBRARY_KIND=SHARED -DOV_SANITIZE=thread -DOV_BUILD_TESTS=ON \
  -DOV_BUILD_BENCH=OFF > /dev/null
pattern='^test_(network[a-z_]*|update_download|update_zip|update_patch|core|core_upload)$'
targets=$(ninja -C "$dir" -t targets all | sed -n 's/^\(test_[a-z_]*\): phony$/\1/p' | grep -E "$pattern" || true)
if [ -z "$targets" ]; then
  echo "tsan: no threaded test executables to run"
  exit 0
fi
cmake --build "$dir" -j "$OV_JOBS" --target $targets
labels=$(echo $targets | tr ' ' '|')
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}"
(cd "$dir" && ctest -j "$OV_JOBS" --output-on-failure --timeout 300 -L "^(${labels})$")
