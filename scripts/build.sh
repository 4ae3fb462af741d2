#!/usr/bin/env bash
# Configures and builds one build folder.
#   scripts/build.sh release   -> build/release (optimised with line tables, no tests)
#   scripts/build.sh test      -> build/test (ASan+UBSan, tests and benchmarks)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
kind="${1:-release}"
case "$kind" in
  release) args=(-DCMAKE_BUILD_TYPE=Release -DOV_BUILD_TESTS=OFF -DOV_BUILD_BENCH=OFF) ;;
  test)    args=(-DCMAKE_BUILD_TYPE=Debug "${OV_DEBUG_FLAGS[@]}" -DOV_LIBRARY_KIND=SHARED -DOV_SANITIZE=address,undefined -DOV_BUILD_TESTS=ON -DOV_BUILD_BENCH=ON) ;;
  tsan)    args=(-DCMAKE_BUILD_TYPE=Debug "${OV_DEBUG_FLAGS[@]}" -DOV_SANITIZE=thread -DOV_BUILD_TESTS=ON -DOV_BUILD_BENCH=OFF) ;;
  bench)   args=(-DCMAKE_BUILD_TYPE=Release -DOV_BUILD_TESTS=OFF -DOV_BUILD_BENCH=ON) ;;
  *) echo "build.sh: unknown build kind '$kind' (release, test, tsan, bench)" >&2; exit 2 ;;
esac
cmake -S "$OV_ROOT" -B "$OV_ROOT/build/$kind" -G Ninja "${args[@]}"
cmake --build "$OV_ROOT/build/$kind" -j "$OV_JOBS"
