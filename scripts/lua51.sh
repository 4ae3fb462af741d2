#!/usr/bin/env bash
# Builds and runs the script host's tests against Debian's Lua 5.1 built as C++,
# so the host stays on the plain 5.1 API and off LuaJIT's extensions.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
dir="$OV_ROOT/build/lua51"
cmake -S "$OV_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug "${OV_DEBUG_FLAGS[@]}" -DOV_LIBRARY_KIND=SHARED -DOV_SANITIZE=address,undefined -DOV_LUA=lua51 \
  -DOV_BUILD_TESTS=ON -DOV_BUILD_BENCH=OFF > /dev/null
pattern='^test_(script[a-z_]*|lualib[a-z_]*)$'
targets=$(ninja -C "$dir" -t targets all | sed -n 's/^\(test_[a-z_]*\): phony$/\1/p' | grep -E "$pattern" || true)
if [ -z "$targets" ]; then
  echo "lua51: no script test executables"
  exit 0
fi
cmake --build "$dir" -j "$OV_JOBS" --target $targets
labels=$(echo $targets | tr ' ' '|')
(cd "$dir" && ctest -j "$OV_JOBS" --output-on-failure --timeout 300 -L "^(${labels})$")
