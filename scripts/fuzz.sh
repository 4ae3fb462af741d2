#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ (build/fuzz: clang-19, libFuzzer, AddressSanitizer and
# UndefinedBehaviourSanitizer) and runs every target for SECONDS (default 60) on its seeds in
# fuzz/corpus/<target>/, the targets side by side.
#   scripts/fuzz.sh [SECONDS] [TARGET...]     e.g. scripts/fuzz.sh 600 fuzz_unzip
# Any finding (a crash, a sanitizer report, a failed oracle, a leak, an input running over 10 s or
# over 2 GB) fails the run; the input is kept as build/fuzz/findings/<target>/crash-* (or leak-,
# timeout-, oom-) with the log in build/fuzz/logs/<target>.log. Re-run one with
# build/fuzz/fuzz/<target> <input>. New inputs found go to build/fuzz/work/<target>/ and seed the
# next run; the committed seeds are never touched (fuzz/make_seeds.py rewrites them).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
seconds="${1:-60}"
shift || true
dir="$OV_ROOT/build/fuzz"

cmake -S "$OV_ROOT" -B "$dir" -G Ninja -DCMAKE_C_COMPILER=clang-19 -DCMAKE_CXX_COMPILER=clang++-19 \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
  -DOV_FUZZ=ON -DOV_BUILD_TESTS=OFF -DOV_BUILD_BENCH=OFF > /dev/null
cmake --build "$dir" -j "$OV_JOBS" --target ov_fuzz

if [ $# -gt 0 ]; then
  targets=("$@")
else
  mapfile -t targets < <(cd "$dir/fuzz" && ls fuzz_* | grep -v '\.' || true)
fi
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz: no fuzz targets built" >&2
  exit 1
fi

symbolizer="$(command -v llvm-symbolizer-19 || command -v llvm-symbolizer || true)"
export ASAN_SYMBOLIZER_PATH="$symbolizer"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
mkdir -p "$dir/logs" "$dir/findings" "$dir/work"

run_one() {
  local dir="$1" seconds="$2" name="$3" seeds="$4"
  local short="${name#fuzz_}"
  mkdir -p "$dir/findings/$name" "$dir/work/$name"
  if "$dir/fuzz/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$dir/findings/$name/" "$dir/work/$name" "$seeds/$short" > "$dir/logs/$name.log" 2>&1; then
    echo "fuzz: $name $(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/logs/$name.log") runs, no finding"
  else
    echo "fuzz: $name FAILED, see $dir/logs/$name.log; input in $dir/findings/$name/"
    grep -m1 -E 'ERROR: |runtime error|finding: ' "$dir/logs/$name.log" || true
    return 1
  fi
}
export -f run_one

status=0
printf '%s\n' "${targets[@]}" |
  xargs -P "$OV_JOBS" -I{} bash -c 'run_one "$@"' _ "$dir" "$seconds" {} "$OV_ROOT/fuzz/corpus" || status=1
exit $status
