#!/usr/bin/env bash
# The engine layer and the Lua modules know nothing of the framework: neither may include a
# header of src/. Both export the project root as an include folder, so such an include would
# compile; this check is what keeps the layers apart.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
cd "$OV_ROOT"
framework_dirs=$(find src -mindepth 1 -maxdepth 1 -type d -printf '%f\n' | paste -sd'|')
hits=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"](src/)?(${framework_dirs})/" engine lualib \
  --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.inc' || true)
if [ -n "$hits" ]; then
  echo "check-layers: engine/ and lualib/ must not include the framework (src/):" >&2
  echo "$hits" >&2
  exit 1
fi
echo "check-layers: engine/ and lualib/ include nothing of src/"
