#!/usr/bin/env bash
# The Windows build of the launcher client cannot run here, but it must still compile: this
# checks the named-pipe transport and the code around it with the MinGW-w64 cross compiler.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
cd "$OV_ROOT"
CXX_WIN="${CXX_WIN:-x86_64-w64-mingw32-g++-posix}"
if ! command -v "$CXX_WIN" >/dev/null 2>&1; then
  echo "check-windows: $CXX_WIN not found (scripts/install-deps.sh installs it)" >&2
  exit 1
fi
files=(src/platform/LpcProxyWin32.cpp src/platform/LpcProxy.cpp src/platform/LpcClient.cpp src/platform/LaunchStub.cpp
       tools/ovlpc.cpp)
for f in "${files[@]}"; do
  "$CXX_WIN" -std=c++20 -fsyntax-only -Wall -Wextra -Werror -I src -I . "$f"
done
echo "check-windows: the launcher client compiles for Windows"
