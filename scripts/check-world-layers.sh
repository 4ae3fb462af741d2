#!/usr/bin/env bash
# The world folders of src/ depend downward only (docs/ARCHITECTURE.md, World layering):
#   world (0) < voxel (1) < scene (2) < actors (3) < effects (4) < behaviour, camera (5)
# A world folder includes its own folder, lower ranks, world/ and the framework base; camera/
# and behaviour/ are peers and do not include each other; world/ includes nothing of the
# framework (only the engine and the standard library); no world folder includes scriptapi/,
# which sits above the world. The art tools (arttools/) stand on scene/ and below, at the rank of
# actors/ but beside the world's chain: no world folder includes them. Each offending line is
# printed.
#
#   scripts/check-world-layers.sh [ROOT]    (ROOT defaults to the project root)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
root="${1:-$OV_ROOT}"
cd "$root"

declare -A rank=([world]=0 [voxel]=1 [scene]=2 [actors]=3 [effects]=4 [behaviour]=5 [camera]=5 [arttools]=3)
framework_dirs=$(find src -mindepth 1 -maxdepth 1 -type d -printf '%f\n' | sort | paste -sd'|')
include_re="^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"](src/)?(${framework_dirs})/"

fail=0
report() {
  echo "check-world-layers: $1" >&2
  fail=1
}

for folder in "${!rank[@]}"; do
  [ -d "src/$folder" ] || continue
  while IFS= read -r hit; do
    [ -n "$hit" ] || continue
    target=$(sed -E 's/^[^:]+:[0-9]+:[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](src\/)?([a-z_]+)\/.*/\2/' <<<"$hit")
    [ "$target" = "$folder" ] && continue
    if [ "$folder" = world ]; then
      report "world/ includes only the engine and the standard library: $hit"
    elif [ "$target" = scriptapi ]; then
      report "scriptapi/ sits above the world: $hit"
    elif [ "$target" = arttools ]; then
      report "arttools/ is used by nothing of the world: $hit"
    elif [ -n "${rank[$target]+x}" ]; then
      if [ "${rank[$target]}" -gt "${rank[$folder]}" ]; then
        report "$folder/ (rank ${rank[$folder]}) includes $target/ (rank ${rank[$target]}), an upper folder: $hit"
      elif [ "${rank[$target]}" -eq "${rank[$folder]}" ]; then
        report "$folder/ and $target/ are peers and do not include each other: $hit"
      fi
    fi
  done < <(grep -rnE "$include_re" "src/$folder" --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.inc' || true)
done

if [ "$fail" -ne 0 ]; then
  echo "check-world-layers: reach an upper manager through world/OVWorld.h (docs/ARCHITECTURE.md, World layering)" >&2
  exit 1
fi
echo "check-world-layers: the world folders include downward only"
