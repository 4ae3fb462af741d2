#!/usr/bin/env bash
# The world-layer check on a copy of src/: it passes on the tree as it is, and each planted
# include against the ranks fails it with that line printed.
set -euo pipefail
root="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

fresh() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree"
  cp -r "$root/src" "$root/scripts" "$work/tree/"
}

fresh
bash "$work/tree/scripts/check-world-layers.sh" "$work/tree" >/dev/null || fail "the tree itself fails the check"

# file to plant in | include | what the check must say
cases=(
  "src/voxel/OVVoxelCarrier.cpp|actors/OVActor.h|an upper folder"
  "src/scene/OVSceneManager.cpp|camera/OVCameraManager.h|an upper folder"
  "src/actors/OVActorBase.h|src/effects/OVEffectManager.h|an upper folder"
  "src/effects/OVEffect.cpp|behaviour/OVStateMove.h|an upper folder"
  "src/behaviour/OVStateSkill.cpp|camera/OVInputManager.h|peers"
  "src/camera/OVCameraManager.cpp|behaviour/OVStateMove.h|peers"
  "src/world/OVWorld.h|core/OVLogManager.h|world/ includes only"
  "src/world/OVWorld.h|voxel/OVVoxelManager.h|world/ includes only"
  "src/voxel/OVVoxelManager.cpp|scriptapi/OVLuaVoxel.h|above the world"
  "src/arttools/GameCamera.cpp|actors/OVActor.h|peers"
  "src/arttools/GameCamera.cpp|effects/OVEffectManager.h|an upper folder"
  "src/effects/OVEffect.cpp|arttools/GameCamera.h|used by nothing of the world"
)
for c in "${cases[@]}"; do
  IFS='|' read -r file include says <<<"$c"
  fresh
  printf '#include "%s"\n' "$include" >>"$work/tree/$file"
  if out=$(bash "$work/tree/scripts/check-world-layers.sh" "$work/tree" 2>&1); then
    fail "$file including $include passes the check"
  fi
  grep -F "$says" <<<"$out" | grep -qF "$file:" || fail "$file including $include: expected '$says' and the line, got: $out"
done

# Downward includes and the framework base are allowed.
fresh
printf '#include "voxel/OVVoxelManager.h"\n#include "world/OVWorld.h"\n#include "core/OVLogManager.h"\n' \
  >>"$work/tree/src/effects/OVEffect.cpp"
bash "$work/tree/scripts/check-world-layers.sh" "$work/tree" >/dev/null || fail "a downward include fails the check"
echo "check-world-layers: all cases behave"
